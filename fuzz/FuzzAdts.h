// FuzzAdts.h - frames of AAC sound with headers of their own, made byte by
// byte (the payload is filler): the starting corpus of the frame counter's
// fuzz target, and the cases its tests build around one header.
#pragma once
#include <QByteArray>

// One frame of `ALength` bytes as its header states it (the field holds 13
// bits); its payload fills whatever the header leaves, when anything.
// With a checksum the header is 9 bytes, else 7.
inline QByteArray FuzzAdtsFrame(int ALength, bool AChecksum = false)
{
    QByteArray frame(7, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(AChecksum ? 0xF0 : 0xF1);  // MPEG-4, layer 0, protection absent unless checksummed
    frame[2] = char(0x50);                     // low complexity, 44100 Hz
    frame[3] = char(0x80 | ((ALength >> 11) & 3));  // two channels
    frame[4] = char((ALength >> 3) & 0xFF);
    frame[5] = char(((ALength & 7) << 5) | 0x1F);  // buffer fullness: variable
    frame[6] = char(0xFC);
    if (AChecksum)
        frame += QByteArray(2, '\x5A');
    for (int i = int(frame.size()); i < ALength; ++i)
        frame.append(char(i * 37 & 0xFF));
    return frame;
}
