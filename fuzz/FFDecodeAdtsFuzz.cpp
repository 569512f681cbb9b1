// The clock reading of a file counts the frames of sound in each of its
// packets from their own headers: no bytes may make the count read outside
// the packet, walk without end, or count a frame the packet does not hold
// whole. A packet it counts is exactly its frames, so the packet twice over
// holds twice as many.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/FFDecodeAdts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(INT_MAX / 2))
        return 0;
    const int frames = adtsFrames(data, int(size));
    // A header alone takes 7 bytes.
    if (frames < 0 || size_t(frames) * 7 > size)
        std::abort();
    if (frames > 0) {
        std::vector<uint8_t> twice(data, data + size);
        twice.insert(twice.end(), data, data + size);
        if (adtsFrames(twice.data(), int(twice.size())) != 2 * frames)
            std::abort();
    }
    return 0;
}
