// The cut report reads the heads and tails of input files of any origin:
// no bytes may make its container peeks read outside the file, wrap a
// position or walk without end. The input is the file; its first eight
// bytes, when there are more, also stretch it to a stated size far past
// its bytes (the rest read as repeats of them), as a cut file of gigabytes
// looks to the peeks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/FFTranscodeCut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const bool stretched : {false, true}) {
        const uint8_t* bytes = data;
        size_t count = size;
        int64_t fileSize = int64_t(size);
        if (stretched) {
            if (size <= 8)
                break;
            uint64_t stated = 0;
            std::memcpy(&stated, data, 8);
            bytes = data + 8;
            count = size - 8;
            fileSize = int64_t(stated >> 2);  // up to 2^62
        }
        int reads = 0;
        const TCutReadAt readAt = [&](int64_t pos, uint8_t* out, int n) {
            // A peek asks only inside the file, for a few bytes, a bounded
            // number of times.
            if (pos < 0 || n <= 0 || n > 8 || pos > fileSize - n || ++reads > (1 << 20))
                std::abort();
            for (int i = 0; i < n; ++i) {
                const uint64_t at = uint64_t(pos) + uint64_t(i);
                out[i] = bytes[at % count];
            }
            return true;
        };
        for (const char* format : {"matroska,webm", "avi", "mpegts", "mpeg", "mov,mp4,m4a,3gp,3g2,mj2"})
            containerPastEnd(format, readAt, fileSize);
        mp4InFragments(readAt, fileSize);
    }
    return 0;
}
