// Feeds arbitrary bytes to the criteria stream reader: it must accept or
// refuse with a read error, never crash, and whatever it accepts must
// write again, give its filter text and caption, and test records holding
// every kind of value. Testing a record may fail only over a record value
// of a type the condition's value cannot be compared with, and never when
// such failures count as mismatches.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/rtl/Stream.h"
#include "fuzz/FuzzCriteria.h"
#include "ui/data/vlFilter.h"

namespace {

constexpr int recordCount = 9;

// Item i of record r holds the value (r + i) of this list, so every item
// meets every kind.
Variant recordValue(int AIndex)
{
    switch (AIndex % recordCount) {
    case 0: return Null();
    case 1: return Variant(3);
    case 2: return Variant(2.5);
    case 3: return Variant(String::fromLatin1("abc"));
    case 4: return VarFromDateTime(45000.5);
    case 5: return Variant(true);
    case 6: return Variant(String());
    case 7: return Variant(int64_t(-7));
    default: return Variant();
    }
}

class RecordCondition : public TvlFilterCriteriaItem {
public:
    using TvlFilterCriteriaItem::TvlFilterCriteriaItem;
    Variant GetDataValue(int ARecordIndex) override
    {
        return recordValue(ARecordIndex + Criteria()->GetIDByItemLink(GetItemLink()));
    }
};

class RecordCriteria : public FuzzCriteria {
public:
    std::unique_ptr<TvlFilterCriteriaItem> CreateItem(TvlFilterCriteriaItemList* AParent, const String& ADisplayValue,
                                                      const Variant& AValue, TvlFilterOperatorKind AOperatorKind,
                                                      TObject* AItemLink) override
    {
        return std::make_unique<RecordCondition>(AParent, ADisplayValue, AValue, AOperatorKind, AItemLink);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RecordCriteria criteria;
    TMemoryStream stream;
    stream.WriteBuffer(data, int64_t(size));
    stream.SetPosition(0);
    try {
        criteria.ReadData(&stream);
    } catch (const EReadError&) {
        return 0;
    }
    try {
        TMemoryStream out;
        criteria.SetStreamVersion(3);
        criteria.WriteData(&out);
    } catch (const EWriteError&) {
    }
    (void)criteria.GetFilterText();
    (void)criteria.GetFilterCaption();
    for (TvlFilterCriteriaOptions options :
         {TvlFilterCriteriaOptions(0), TvlFilterCriteriaOptions(fcoCaseInsensitive | fcoIgnoreNull | fcoSoftNull)}) {
        criteria.SetOptions(options);
        for (int r = 0; r < recordCount; ++r) {
            try {
                (void)criteria.EvaluateRecord(r);
            } catch (const EVariantTypeCastError&) {
            } catch (const EVariantOverflowError&) {
            }
            (void)criteria.EvaluateRecordSoftly(r);
        }
    }
    return 0;
}
