// FuzzData.h - the record holders the data fuzz targets read into and
// their seeds are written from: a storage with one field of every value
// type, texts kept, and a data controller with a String column keeping
// texts, an Integer and a Float column.
#pragma once
#include <memory>
#include <vector>

#include "ui/data/vlData.h"
#include "ui/data/vlDataStorage.h"

inline std::vector<TvlValueDef*> AddEveryValueType(TvlDataStorage& AStorage)
{
    const TvlValueTypeClass types[] = {
        TvlStringValueType::Instance(),   TvlWideStringValueType::Instance(), TvlSmallintValueType::Instance(),
        TvlIntegerValueType::Instance(),  TvlWordValueType::Instance(),       TvlBooleanValueType::Instance(),
        TvlFloatValueType::Instance(),    TvlCurrencyValueType::Instance(),   TvlDateTimeValueType::Instance(),
        TvlLargeIntValueType::Instance(), TvlFMTBcdValueType::Instance(),     TvlSQLTimeStampValueType::Instance(),
        TvlVariantValueType::Instance(),  TvlObjectValueType::Instance(),
    };
    std::vector<TvlValueDef*> defs;
    for (TvlValueTypeClass type : types)
        defs.push_back(AStorage.ValueDefs()->AddDefinition(type, true, nullptr, true));
    return defs;
}

class FuzzDataTable : public IvlDataControllerOwner {
public:
    FuzzDataTable()
    {
        const TvlValueTypeClass types[] = {TvlStringValueType::Instance(), TvlIntegerValueType::Instance(),
                                           TvlFloatValueType::Instance()};
        for (TvlValueTypeClass type : types) {
            FItems.push_back(std::make_unique<TObject>());
            TvlCustomDataField* field = Controller.AddItem(FItems.back().get());
            field->SetValueTypeClass(type);
            field->SetTextStored(type == TvlStringValueType::Instance());
        }
        Controller.UpdateItemIndexes();
    }
    int GetDataItemCount() const override { return int(FItems.size()); }
    TObject* GetDataItem(int AIndex) const override { return FItems.at(size_t(AIndex)).get(); }
    TComponentState GetDataOwnerState() const override { return {}; }
    void UpdateDataControl(TvlUpdateControlInfo*) override {}

private:
    std::vector<std::unique_ptr<TObject>> FItems;

public:
    TvlDataController Controller{this};
};
