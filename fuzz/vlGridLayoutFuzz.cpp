// Feeds arbitrary bytes to a table view as a stored layout, as a kept
// setting would reach it: it must restore or be refused with a read error
// that changed nothing, never crash, and what it takes must leave a view
// that stores its layout again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzGridView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzGridWorld world;
    FuzzGridView grid;
    TvlGridTableView* view = grid.View;
    TMemoryStream before;
    view->StoreToStream(&before);
    TMemoryStream stream;
    stream.WriteBuffer(data, int64_t(size));
    stream.SetPosition(0);
    // The first byte's low bits choose whether children are made and dropped.
    const bool creating = size > 0 && (data[0] & 1) != 0;
    const bool deleting = size > 0 && (data[0] & 2) != 0;
    try {
        view->RestoreFromStream(&stream, creating, deleting);
    } catch (const EReadError&) {
        TMemoryStream after;
        view->StoreToStream(&after);
        if (after.Size() != before.Size() || std::memcmp(after.Memory(), before.Memory(), size_t(after.Size())) != 0)
            std::abort();
        return 0;
    }
    TMemoryStream again;
    view->StoreToStream(&again);
    return 0;
}
