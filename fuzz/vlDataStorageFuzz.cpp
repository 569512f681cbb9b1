// Feeds arbitrary bytes to the record reader of a storage with one field of
// every value type, texts kept and ids on: accept or refuse with a read
// error, never crash.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzData.h"
#include "platform/rtl/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TvlDataStorage storage;
    AddEveryValueType(storage);
    storage.SetWithRecordIds(size > 0 && (data[0] & 1) != 0);
    storage.AddRecord();
    TMemoryStream stream;
    stream.WriteBuffer(data, int64_t(size));
    stream.SetPosition(0);
    try {
        storage.ReadRecordFromStream(0, &stream);
        TMemoryStream out;
        storage.WriteRecordToStream(0, &out);
    } catch (const EReadError&) {
    }
    return 0;
}
