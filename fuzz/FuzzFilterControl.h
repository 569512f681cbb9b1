// FuzzFilterControl.h - the link the filter builder's fuzz target and its
// seeds use: three items with ids 0-2 and the names "A" to "C", the second
// holding integers.
#pragma once
#include <memory>

#include "platform/rtl/Component.h"
#include "ui/controls/vlFilterControl.h"
#include "ui/data/vlDataStorage.h"
#include "ui/editors/vlTextEdit.h"

// The link answers every question about an item from its index alone: names are computed, while
// item objects and edit properties come from two arrays filled in the constructor. Those arrays
// own their objects, so the pointers handed out are good only while the link lives. No index is
// checked, so callers must stay within 0 to GetCount() - 1.
class FuzzFilterLink : public TComponent, public IvlFilterControl {
public:
    FuzzFilterLink() : TComponent(nullptr)
    {
        for (auto& item : FItems)
            item = std::make_unique<TObject>();
        for (auto& p : FProperties)
            p = std::make_unique<TvlTextEditProperties>(nullptr);
    }
    // Index 0 gives "A" and 2 gives "C"; the link name and field name reuse this, so all three
    // agree.
    String GetCaption(int AIndex) override { return String(QChar(u'A' + AIndex)); }
    int GetCount() override { return 3; }
    TvlFilterCriteria* GetCriteria() override { return nullptr; }
    TObject* GetItemLink(int AIndex) override { return FItems[AIndex].get(); }
    int GetItemLinkID(int AIndex) override { return AIndex; }
    String GetItemLinkName(int AIndex) override { return GetCaption(AIndex); }
    String GetFieldName(int AIndex) override { return GetCaption(AIndex); }
    TvlCustomEditProperties* GetProperties(int AIndex) override { return FProperties[AIndex].get(); }
    TvlValueTypeClass GetValueType(int AIndex) override
    {
        // The casts bring both branches to one type, which the conditional operator needs.
        return AIndex == 1 ? TvlValueTypeClass(TvlIntegerValueType::Instance())
                           : TvlValueTypeClass(TvlStringValueType::Instance());
    }

private:
    std::unique_ptr<TObject> FItems[3];
    std::unique_ptr<TvlCustomEditProperties> FProperties[3];
};
