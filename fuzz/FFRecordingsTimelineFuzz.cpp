// The recordings' timeline reads the times of damaged and joined files and
// counts pictures and frames of sound in their packets' bytes: no bytes may
// make a count read outside the packet or exceed what it holds, nor make a
// stream's placed decoding times go back (a muxer refuses them).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzTimeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzTimelineRun(data, size).empty())
        std::abort();
    return 0;
}
