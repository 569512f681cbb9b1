// Feeds arbitrary bytes to the grid data controller's stored "Data" block:
// the block must be refused (its count beyond its bytes) or read when the
// view has loaded; a refusal or a failed read leaves the records as they
// were, and the kept block is gone either way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzGridView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzGridWorld world;
    static FuzzGridView grid;
    TvlGridDataController* controller = grid.View->DataController();
    const QByteArray before = controller->Data();
    try {
        controller->SetData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        grid.View->Loaded();
    } catch (const Exception&) {
        if (controller->HasLoadedData() || controller->Data() != before)
            std::abort();
    }
    return 0;
}
