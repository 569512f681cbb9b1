// The frame headers read here come from a packet of any origin: a stated
// length is checked against the header it must hold and the bytes left
// before it moves the walk, so that no length can make it stand still,
// step past the packet or wrap.
#include "engine/FFDecodeAdts.h"

namespace {

// A header is 7 bytes, 9 with the checksum that follows when the
// protection flag (bit 0 of its second byte) is clear.
constexpr int HeaderBytes = 7;
constexpr int ChecksumBytes = 2;

}  // namespace

int adtsFrames(const uint8_t* data, int size)
{
    int frames = 0;
    for (int at = 0; at < size;) {
        const int left = size - at;
        if (left < HeaderBytes || data[at] != 0xFF || (data[at + 1] & 0xF6) != 0xF0)
            return 0;
        const int header = HeaderBytes + ((data[at + 1] & 1) == 0 ? ChecksumBytes : 0);
        const int length = ((data[at + 3] & 3) << 11) | (data[at + 4] << 3) | (data[at + 5] >> 5);
        // A frame the packet does not hold whole counts as nothing the
        // packet lasts: the decoder cannot use it.
        if (length < header || length > left)
            return 0;
        at += length;
        ++frames;
    }
    return frames;
}
