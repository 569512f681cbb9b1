// The frame headers read here come from a packet of any origin.
#include "engine/FFDecodeAdts.h"

int adtsFrames(const uint8_t* data, int size)
{
    int frames = 0;
    for (int at = 0; at < size;) {
        if (size - at < 7 || data[at] != 0xFF || (data[at + 1] & 0xF6) != 0xF0)
            return 0;
        const int length = ((data[at + 3] & 3) << 11) | (data[at + 4] << 3) | (data[at + 5] >> 5);
        if (length < 7)
            return 0;
        at += length;
        ++frames;
    }
    return frames;
}
