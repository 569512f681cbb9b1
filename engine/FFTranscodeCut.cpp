// The container peeks of the cut report. They read bytes of an input of any
// origin: every size and count in them is checked against the file's size
// before it is used, so that no stated number can make them read outside
// the file, wrap a position or walk for ever.
#include "engine/FFTranscodeCut.h"

#include <algorithm>

namespace {

// A chain of RIFF chunks longer than this is no AVI: a writer starts a new
// chunk after a gigabyte.
constexpr int MaxRiffChunks = 1 << 16;

// Reads the bytes when they lie wholly inside the file.
bool readInside(const TCutReadAt& readAt, int64_t size, int64_t pos, uint8_t* data, int count)
{
    return pos >= 0 && count > 0 && pos <= size - count && readAt(pos, data, count);
}

// An element number of the variable length the Matroska format uses, at pos,
// which moves past it. The size "unknown" (all value bits set) gives -1;
// a number that cannot be read gives -2.
int64_t ebmlNumber(const TCutReadAt& readAt, int64_t size, int64_t& pos, bool isSize)
{
    uint8_t bytes[8];
    if (!readInside(readAt, size, pos, bytes, 1) || !bytes[0])
        return -2;
    int length = 1;
    while (!(bytes[0] & (0x80 >> (length - 1))))
        ++length;
    if (length > 1 && !readInside(readAt, size, pos + 1, bytes + 1, length - 1))
        return -2;
    uint64_t value = isSize ? bytes[0] & (0xFF >> length) : bytes[0];
    for (int i = 1; i < length; ++i)
        value = value << 8 | bytes[i];
    pos += length;
    if (isSize && value == (uint64_t(1) << (7 * length)) - 1)
        return -1;
    return int64_t(value);
}

}  // namespace

// A Matroska segment states its size, unless it was written where the
// writer could not go back to fill it in: its end past the file's end
// tells a cut file.
bool segmentPastEnd(const TCutReadAt& readAt, int64_t size)
{
    int64_t pos = 0;
    if (ebmlNumber(readAt, size, pos, false) != 0x1A45DFA3)
        return false;
    const int64_t headerSize = ebmlNumber(readAt, size, pos, true);
    // A header of unknown size, or one past the end, hides the segment.
    if (headerSize < 0 || headerSize > size - pos)
        return false;
    pos += headerSize;
    if (ebmlNumber(readAt, size, pos, false) != 0x18538067)
        return false;
    const int64_t segmentSize = ebmlNumber(readAt, size, pos, true);
    return segmentSize >= 0 && segmentSize > size - pos;
}

// The RIFF chunks of an AVI (one, or more past a gigabyte) state their
// sizes: one reaching past the file's end tells a cut file.
bool riffPastEnd(const TCutReadAt& readAt, int64_t size)
{
    int64_t pos = 0;
    uint8_t chunk[8];
    for (int n = 0; n < MaxRiffChunks && readInside(readAt, size, pos, chunk, 8) && std::equal(chunk, chunk + 4, "RIFF");
         ++n) {
        const int64_t length = int64_t(chunk[4]) | int64_t(chunk[5]) << 8 | int64_t(chunk[6]) << 16 |
                               int64_t(chunk[7]) << 24;
        pos += 8 + length + (length & 1);
        if (pos > size)
            return true;
    }
    return false;
}

// A transport stream is a run of fixed-size packets; a file that does not
// end on a whole one was cut in the middle of its last. (A cut that falls
// on a packet's edge cannot be told.)
bool lastPacketCut(const TCutReadAt& readAt, int64_t size)
{
    for (const int packet : {188, 192, 204}) {
        // A 192-byte packet starts with a 4-byte time code before its sync.
        const int sync = packet == 192 ? 4 : 0;
        uint8_t last = 0, before = 0;
        if (size < 2 * packet || !readInside(readAt, size, size - packet + sync, &last, 1) ||
            !readInside(readAt, size, size - 2 * packet + sync, &before, 1))
            return false;
        if (last == 0x47 && before == 0x47)
            return false;
    }
    return true;
}

bool containerPastEnd(std::string_view format, const TCutReadAt& readAt, int64_t size)
{
    if (size <= 0)
        return false;
    if (format.starts_with("matroska"))
        return segmentPastEnd(readAt, size);
    if (format == "avi")
        return riffPastEnd(readAt, size);
    if (format == "mpegts")
        return lastPacketCut(readAt, size);
    return false;
}
