// The container peeks of the cut report. They read bytes of an input of any
// origin: every size and count in them is checked against the file's size
// before it is used, so that no stated number can make them read outside
// the file, wrap a position or walk for ever.
#include "engine/FFTranscodeCut.h"

#include <algorithm>
#include <array>
#include <functional>

namespace {

// A chain of RIFF chunks longer than this is no AVI: a writer starts a new
// chunk after a gigabyte.
constexpr int MaxRiffChunks = 1 << 16;
// A chain of more boxes than this is left unread: each box costs a read
// of the file, and an MP4 written in that many fragments tells a cut one
// by its last packet, which comes short.
constexpr int MaxBoxes = 1 << 10;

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

// How far from the end the transport and program stream peeks look for
// their last packet: far more than a pack or a recorder's padding.
constexpr int64_t TailWindow = 1 << 16;
// The sync bytes a packet apart that mark where transport packets start
// (as many of them as the file holds): two alone are found in payloads.
constexpr int TsSyncRun = 4;
constexpr uint8_t SyncByte = 0x47;
constexpr uint8_t StartCode[3] = {0x00, 0x00, 0x01};

// The last position in [from, to) holding `value` for which `fits` holds,
// or -1. Read forward, eight bytes at a time, as files are read fastest.
int64_t lastByteOf(const TCutReadAt& readAt, int64_t size, int64_t from, int64_t to, uint8_t value,
                   const std::function<bool(int64_t)>& fits)
{
    int64_t last = -1;
    for (int64_t pos = from; pos < to;) {
        const int n = int(std::min<int64_t>(8, to - pos));
        uint8_t chunk[8];
        if (!readInside(readAt, size, pos, chunk, n))
            return -1;
        for (int i = 0; i < n; ++i)
            if (chunk[i] == value && fits(pos + i))
                last = pos + i;
        pos += n;
    }
    return last;
}

// Whether the sync byte stands at `at` and at the packets before it, as
// many of `count` as the file holds, two at least.
bool syncsBefore(const TCutReadAt& readAt, int64_t size, int64_t at, int packet, int count)
{
    int found = 0;
    for (int64_t pos = at; found < count && pos >= 0; pos -= packet) {
        uint8_t byte = 0;
        if (!readInside(readAt, size, pos, &byte, 1) || byte != SyncByte)
            return false;
        ++found;
    }
    return found >= 2;
}

// The length of the program stream pack header at pos (MPEG-1 or MPEG-2,
// with its stuffing); 0 when the bytes there are none; -1 when the file
// ends inside it.
int64_t packHeaderAt(const TCutReadAt& readAt, int64_t size, int64_t pos)
{
    uint8_t head[8];
    const int64_t left = size - pos;
    if (pos < 0 || left < 5 || !readInside(readAt, size, pos, head, int(std::min<int64_t>(left, 8))) ||
        !std::equal(head, head + 3, StartCode) || head[3] != 0xBA)
        return 0;
    // The bits fixed in the clock reference tell its version.
    const bool mpeg2 = (head[4] & 0xC4) == 0x44;
    const bool mpeg1 = (head[4] & 0xF1) == 0x21;
    if (!mpeg1 && !mpeg2)
        return 0;
    const int fixedLength = mpeg2 ? 14 : 12;
    if (left < fixedLength)
        return -1;
    uint8_t rest[6];
    if (!readInside(readAt, size, pos + 8, rest, fixedLength - 8))
        return 0;
    if (mpeg1) {
        // Marker bits in the clock reference and the mux rate.
        if (!(head[6] & 0x01) || !(rest[0] & 0x01) || !(rest[1] & 0x80) || !(rest[3] & 0x01))
            return 0;
        return fixedLength;
    }
    if (!(head[6] & 0x04) || !(rest[0] & 0x04) || !(rest[1] & 0x01) || (rest[4] & 0x03) != 0x03)
        return 0;
    const int64_t length = fixedLength + (rest[5] & 0x07);
    return left < length ? -1 : length;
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

namespace {

// Box types are four letters, digits or spaces.
bool isBoxType(const uint8_t* type)
{
    return std::all_of(type, type + 4, [](uint8_t c) {
        return c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

bool hasType(const uint8_t* type, const char* name)
{
    return std::equal(type, type + 4, name);
}

int64_t bigEndian32(const uint8_t* bytes)
{
    return int64_t(bytes[0]) << 24 | int64_t(bytes[1]) << 16 | int64_t(bytes[2]) << 8 | bytes[3];
}

// How a walk of an MP4's top-level boxes ended.
enum class TBoxWalkEnd {
    Whole,         // on the file's end, after a whole box
    Stopped,       // where the visitor asked
    InHeader,      // with the file ending in a box's header
    PastEnd,       // at a box that reaches past the file's end
    NotUnderstood  // at bytes that are no box, a box sized to the end, or too many boxes
};

// Where a walk of the boxes ended, and the type of the box it ended at
// when that one reaches past the file's end.
struct TBoxWalk {
    TBoxWalkEnd End;
    std::array<uint8_t, 4> PastEndType{};
};

// Walks the MP4's top-level boxes from the file's start, handing the
// visitor each box that lies wholly inside the file: its type, where it
// starts, the length of its header and its whole length. The visitor
// returns false to stop the walk.
TBoxWalk walkBoxes(const TCutReadAt& readAt, int64_t size,
                   const std::function<bool(const uint8_t* type, int64_t pos, int header, int64_t length)>& visit)
{
    int64_t pos = 0;
    for (int n = 0; n < MaxBoxes && pos < size; ++n) {
        uint8_t box[8];
        if (!readInside(readAt, size, pos, box, 8))
            return {n > 0 ? TBoxWalkEnd::InHeader : TBoxWalkEnd::NotUnderstood};
        if (!isBoxType(box + 4))
            return {TBoxWalkEnd::NotUnderstood};
        const TBoxWalk pastEnd{TBoxWalkEnd::PastEnd, {box[4], box[5], box[6], box[7]}};
        int64_t length = bigEndian32(box);
        int header = 8;
        if (length == 0)  // to the end
            return {TBoxWalkEnd::NotUnderstood};
        if (length == 1) {
            // A 64-bit size follows the type.
            uint8_t large[8];
            if (!readInside(readAt, size, pos + 8, large, 8))
                return pastEnd;
            uint64_t value = 0;
            for (const uint8_t byte : large)
                value = value << 8 | byte;
            if (value < 16)
                return {TBoxWalkEnd::NotUnderstood};
            if (value > uint64_t(size - pos))
                return pastEnd;
            length = int64_t(value);
            header = 16;
        } else if (length < 8) {
            return {TBoxWalkEnd::NotUnderstood};
        }
        if (length > size - pos)
            return pastEnd;
        if (!visit(box + 4, pos, header, length))
            return {TBoxWalkEnd::Stopped};
        pos += length;
    }
    return {pos == size ? TBoxWalkEnd::Whole : TBoxWalkEnd::NotUnderstood};
}

// Whether the movie box of that length at pos, wholly inside the file,
// announces fragments (holds an mvex box): its own sample index then
// covers at most their start.
bool announcesFragments(const TCutReadAt& readAt, int64_t size, int64_t pos, int header, int64_t length)
{
    const int64_t end = pos + length;
    pos += header;
    // Every step moves at least eight bytes on, inside the box.
    while (pos <= end - 8) {
        uint8_t box[8];
        if (!readInside(readAt, size, pos, box, 8) || !isBoxType(box + 4))
            return false;
        if (hasType(box + 4, "mvex"))
            return true;
        // Writers size the boxes inside the movie box in 32 bits.
        const int64_t child = bigEndian32(box);
        if (child < 8 || child > end - pos)
            return false;
        pos += child;
    }
    return false;
}

}  // namespace

// An MP4 is a chain of boxes that state their sizes (the last may reach
// to the end unsized): one holding samples or their index (a media data,
// movie or fragment box) reaching past the file's end tells a cut file,
// whether its index came first or it was written in fragments. Bytes
// after the last whole box that only look like a box's header (a line of
// text, a tag a tagger appended) state a size of their own making: the
// samples are all there. A file that ends in a box's header was cut,
// unless a movie box that indexes every sample came before: what follows
// its boxes then is too short to be one, and the samples are all there
// (their places in the index are checked apart).
bool boxPastEnd(const TCutReadAt& readAt, int64_t size)
{
    int64_t moovAt = -1, moovLength = 0;
    int moovHeader = 0;
    bool fragments = false;
    const TBoxWalk walk = walkBoxes(readAt, size, [&](const uint8_t* type, int64_t pos, int header, int64_t length) {
        if (hasType(type, "moof"))
            fragments = true;
        if (hasType(type, "moov")) {
            moovAt = pos;
            moovHeader = header;
            moovLength = length;
        }
        return true;
    });
    if (walk.End == TBoxWalkEnd::InHeader)
        return moovAt < 0 || fragments || announcesFragments(readAt, size, moovAt, moovHeader, moovLength);
    const uint8_t* type = walk.PastEndType.data();
    return walk.End == TBoxWalkEnd::PastEnd &&
           (hasType(type, "mdat") || hasType(type, "moov") || hasType(type, "moof"));
}

bool mp4InFragments(const TCutReadAt& readAt, int64_t size)
{
    bool fragments = false;
    walkBoxes(readAt, size, [&](const uint8_t* type, int64_t pos, int header, int64_t length) {
        if (hasType(type, "moof"))
            fragments = true;
        else if (hasType(type, "moov"))
            fragments = announcesFragments(readAt, size, pos, header, length);
        else
            return true;
        return false;
    });
    return fragments;
}

// A transport stream is a run of fixed-size packets (of 188, 192 or 204
// bytes). A file that ends on a whole packet is whole; otherwise its last
// packet is found from the end, the last sync byte with syncs packets
// before it: when that packet reaches past the end the file was cut in the
// middle of it, and when it ends inside the file what follows is padding
// some recorders add. (A cut that falls on a packet's edge cannot be told.)
bool lastPacketCut(const TCutReadAt& readAt, int64_t size)
{
    bool cut = false;
    for (const int packet : {188, 192, 204}) {
        // A 192-byte packet starts with a 4-byte time code before its sync.
        const int sync = packet == 192 ? 4 : 0;
        if (syncsBefore(readAt, size, size - packet + sync, packet, TsSyncRun))
            return false;
    }
    for (const int packet : {188, 192, 204}) {
        const int sync = packet == 192 ? 4 : 0;
        const int64_t last = lastByteOf(readAt, size, std::max<int64_t>(0, size - TailWindow), size, SyncByte,
                                        [&](int64_t at) { return syncsBefore(readAt, size, at, packet, TsSyncRun); });
        if (last < 0)
            continue;
        // Bytes after a whole packet too few to hold the next one's sync
        // are its time code, cut.
        const int64_t after = size - (last - sync + packet);
        if (after == 0 || after > sync)
            return false;
        cut = true;
    }
    return cut;
}

// A program stream is a run of packs, each a pack header and the packets
// after it, every one of them starting with a start code and stating its
// length. The walk starts at the last pack header near the end: a file
// whose last pack or packet reaches past its end was cut. A walk that
// meets bytes that are no start code knows nothing. (A cut that falls on a
// packet's edge cannot be told.)
bool packPastEnd(const TCutReadAt& readAt, int64_t size)
{
    // The pack header's code ends in 0xBA; its start is three bytes before.
    const int64_t code = lastByteOf(readAt, size, std::max<int64_t>(3, size - TailWindow), size, 0xBA,
                                    [&](int64_t at) { return packHeaderAt(readAt, size, at - 3) > 0; });
    if (code < 0)
        return false;
    int64_t pos = code - 3;
    // Every step moves at least four bytes on, inside the window.
    while (pos < size) {
        const int64_t left = size - pos;
        uint8_t head[6];
        const int have = int(std::min<int64_t>(left, 6));
        if (!readInside(readAt, size, pos, head, have))
            return false;
        // A whole start code, and the file ends: cut in the packet's id.
        // One or two zero bytes are the start of one no more than they are
        // a writer's padding: nothing of a packet is there, as in a cut on
        // the packet's edge.
        if (have < 4)
            return have == 3 && std::equal(head, head + 3, StartCode);
        if (!std::equal(head, head + 3, StartCode))
            return false;
        const uint8_t id = head[3];
        int64_t length;
        if (id == 0xB9)  // the program's end: what follows is not its
            return false;
        if (id == 0xBA) {
            if (left < 5)
                return true;
            length = packHeaderAt(readAt, size, pos);
            // A header whose marker bits are wrong, or one cut short.
            if (length == 0)
                return false;
            if (length < 0)
                return true;
        } else if (id > 0xBA) {
            if (have < 6)
                return true;
            length = 6 + (int64_t(head[4]) << 8 | head[5]);
        } else {
            return false;
        }
        pos += length;
    }
    return pos > size;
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
    if (format == "mpeg")
        return packPastEnd(readAt, size);
    if (format.starts_with("mov,"))
        return boxPastEnd(readAt, size);
    return false;
}
