// Feeds arbitrary bytes to the component stream reader: it must accept or
// refuse with a read error, never crash or allocate beyond the input, and
// whatever it accepts must write again.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzFiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFilerHolder holder;
    TMemoryStream stream;
    stream.WriteBuffer(data, int64_t(size));
    stream.SetPosition(0);
    try {
        ReadComponent(&stream, &holder);
    } catch (const EReadError&) {
        return 0;
    }
    TMemoryStream out;
    WriteComponent(&out, &holder);
    return 0;
}
