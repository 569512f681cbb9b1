// FuzzContainers.h - small media container files made byte by byte, whole
// and cut, in each container the cut report reads: the starting corpus of
// its fuzz target and the heads its tests mutate.
#pragma once
#include <QByteArray>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

inline QByteArray FuzzBytes(std::initializer_list<int> AValues)
{
    QByteArray bytes;
    for (const int value : AValues)
        bytes.append(char(uint8_t(value)));
    return bytes;
}

// A Matroska head: the EBML header (its size in one byte, then as many
// bytes of content), then the segment's identifier and its size as given.
inline QByteArray FuzzMkvHead(const QByteArray& ASegmentSize, int AHeaderContent = 4)
{
    return FuzzBytes({0x1A, 0x45, 0xDF, 0xA3, 0x80 | AHeaderContent}) + QByteArray(AHeaderContent, '\x42') +
           FuzzBytes({0x18, 0x53, 0x80, 0x67}) + ASegmentSize;
}

// A Matroska size in eight bytes.
inline QByteArray FuzzMkvSize8(uint64_t AValue)
{
    QByteArray bytes = FuzzBytes({0x01});
    for (int shift = 48; shift >= 0; shift -= 8)
        bytes.append(char((AValue >> shift) & 0xFF));
    return bytes;
}

// A RIFF chunk's header of an AVI: its length, then its kind.
inline QByteArray FuzzRiff(uint32_t ALength, const char* AKind = "AVI ")
{
    return QByteArray("RIFF") +
           FuzzBytes({int(ALength & 0xFF), int(ALength >> 8 & 0xFF), int(ALength >> 16 & 0xFF), int(ALength >> 24)}) +
           QByteArray(AKind);
}

// `ACount` transport packets of `APacket` bytes, each with its sync byte.
inline QByteArray FuzzTsPackets(int APacket, int ACount)
{
    QByteArray bytes;
    for (int i = 0; i < ACount; ++i) {
        QByteArray packet(APacket, '\x11');
        packet[APacket == 192 ? 4 : 0] = '\x47';
        bytes += packet;
    }
    return bytes;
}

// An MP4 box of the type holding the content (boxes, as a rule).
inline QByteArray FuzzBoxOf(const char* AType, const QByteArray& AContent)
{
    const int length = int(AContent.size()) + 8;
    return FuzzBytes({0, 0, length >> 8 & 0xFF, length & 0xFF}) + QByteArray(AType, 4) + AContent;
}

// An MP4 box of the type with as many bytes of content; a 64-bit size
// when ALarge.
inline QByteArray FuzzBox(const char* AType, int AContent, bool ALarge = false)
{
    if (!ALarge)
        return FuzzBoxOf(AType, QByteArray(AContent, '\x22'));
    const int length = AContent + 16;
    return FuzzBytes({0, 0, 0, 1}) + QByteArray(AType, 4) +
           FuzzBytes({0, 0, 0, 0, 0, 0, length >> 8 & 0xFF, length & 0xFF}) + QByteArray(AContent, '\x22');
}

// A program stream pack: its header (MPEG-2 with `AStuffing` bytes, or
// MPEG-1), then a packet of each stream identifier with that many bytes.
inline QByteArray FuzzPack(bool AMpeg2, int AStuffing, std::initializer_list<std::pair<int, int>> APackets)
{
    QByteArray bytes = AMpeg2 ? FuzzBytes({0, 0, 1, 0xBA, 0x44, 0, 0x04, 0, 0x04, 0x01, 0x01, 0x89, 0xC3,
                                           0xF8 | AStuffing}) + QByteArray(AStuffing, '\xFF')
                              : FuzzBytes({0, 0, 1, 0xBA, 0x21, 0, 0x01, 0, 0x01, 0x80, 0x01, 0x01});
    for (const auto& [id, length] : APackets)
        bytes += FuzzBytes({0, 0, 1, id, length >> 8 & 0xFF, length & 0xFF}) + QByteArray(length, '\x33');
    return bytes;
}

// The tag a tagger appends to a file's end (ID3 version 1): 128 bytes,
// "TAG", then the title and the rest, padded with zeros.
inline QByteArray FuzzTagAtEnd(const char* ATitle)
{
    QByteArray tag = QByteArray("TAG") + QByteArray(ATitle).leftJustified(30, '\0', true);
    return tag.leftJustified(128, '\0');
}

struct FuzzContainerFile {
    const char* Name;
    const char* Format;  // the demuxer's name, as the cut report is given it
    QByteArray Bytes;
    bool Cut;  // what the cut report says of it
};

// A whole file of each container the cut report reads, and the same cut.
inline std::vector<FuzzContainerFile> FuzzContainerFiles()
{
    const QByteArray mkv = FuzzMkvHead(FuzzMkvSize8(40)) + QByteArray(40, '\x33');
    const QByteArray avi = FuzzRiff(36) + QByteArray(32, '\x44') + FuzzRiff(36, "AVIX") + QByteArray(32, '\x55');
    const QByteArray mp4 = FuzzBox("ftyp", 8) + FuzzBox("moov", 16) + FuzzBox("mdat", 40, true);
    const QByteArray indexLast = FuzzBox("ftyp", 8) + FuzzBox("mdat", 40) +
                                 FuzzBoxOf("moov", FuzzBox("mvhd", 12) + FuzzBoxOf("trak", FuzzBox("tkhd", 12)));
    const QByteArray fragments = FuzzBox("ftyp", 8) + FuzzBoxOf("moov", FuzzBox("mvhd", 12) + FuzzBox("mvex", 8)) +
                                 FuzzBox("moof", 12) + FuzzBox("mdat", 30) + FuzzBox("moof", 12) +
                                 FuzzBox("mdat", 30);
    const QByteArray ps = FuzzPack(true, 2, {{0xBB, 12}, {0xE0, 40}, {0xC0, 20}}) +
                          FuzzPack(true, 0, {{0xE0, 30}, {0xBE, 10}}) + FuzzPack(true, 0, {{0xC0, 24}});
    const QByteArray mpeg1 = FuzzPack(false, 0, {{0xBB, 12}, {0xE0, 40}}) + FuzzPack(false, 0, {{0xC0, 24}});
    const char* const movName = "mov,mp4,m4a,3gp,3g2,mj2";
    return {
        {"mkv", "matroska,webm", mkv, false},
        {"mkv-cut", "matroska,webm", mkv.left(mkv.size() - 10), true},
        {"avi", "avi", avi, false},
        {"avi-cut", "avi", avi.left(avi.size() - 10), true},
        {"mp4", movName, mp4, false},
        {"mp4-cut", movName, mp4.left(mp4.size() - 10), true},
        {"mp4-index-last", movName, indexLast, false},
        {"mp4-index-last-trailed", movName, indexLast + FuzzBytes({0, 0, 0, 0}), false},
        {"mp4-tagged", movName, mp4 + FuzzTagAtEnd("Holiday clip"), false},
        {"mp4-index-last-text", movName, indexLast + QByteArray("made on the old camera\n"), false},
        {"mp4-fragments", movName, fragments, false},
        {"mp4-fragments-cut", movName, fragments.left(fragments.size() - 10), true},
        {"mp4-fragments-cut-in-header", movName, fragments + FuzzBox("moof", 12).left(5), true},
        {"ts", "mpegts", FuzzTsPackets(188, 5), false},
        {"ts-cut", "mpegts", FuzzTsPackets(188, 5).left(5 * 188 - 94), true},
        {"ts-padded", "mpegts", FuzzTsPackets(188, 5) + QByteArray(100, '\0'), false},
        {"m2ts", "mpegts", FuzzTsPackets(192, 5), false},
        {"m2ts-cut", "mpegts", FuzzTsPackets(192, 5).left(5 * 192 - 94), true},
        {"ps", "mpeg", ps, false},
        {"ps-cut", "mpeg", ps.left(ps.size() - 10), true},
        {"ps-mpeg1", "mpeg", mpeg1, false},
        {"ps-mpeg1-cut", "mpeg", mpeg1.left(mpeg1.size() - 10), true},
        {"ps-zeros", "mpeg", ps + FuzzBytes({0, 0}), false},
        {"ps-mpeg1-zero", "mpeg", mpeg1 + FuzzBytes({0}), false},
    };
}
