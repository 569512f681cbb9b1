// Feeds arbitrary bytes to the data controller stream reader of a controller
// with a String column keeping texts, an Integer and a Float column: load or
// refuse with "Invalid stream format" or a read error, never crash; a load
// that fails leaves the records it had.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzData.h"
#include "platform/rtl/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzDataTable table;
    TvlDataController& dc = table.Controller;
    dc.DataStorage()->SetWithRecordIds(size > 0 && (data[size - 1] & 1) != 0);
    dc.AppendRecord();
    TMemoryStream stream;
    stream.WriteBuffer(data, int64_t(size));
    stream.SetPosition(0);
    try {
        dc.LoadFromStream(&stream);
    } catch (const EReadError&) {
        if (dc.GetRecordCount() != 1)
            std::abort();
        return 0;
    } catch (const EvlInvalidDataControllerOperation&) {
        if (dc.GetRecordCount() != 1)
            std::abort();
        return 0;
    }
    for (int r = 0; r < dc.GetRecordCount(); ++r)
        for (int i = 0; i < dc.GetItemCount(); ++i)
            (void)dc.GetDisplayText(r, i);
    TMemoryStream out;
    dc.SaveToStream(&out);
    return 0;
}
