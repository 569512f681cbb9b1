// Recently used filters of a record view, and recently chosen filter values
// of an item. Both are most-recently-used lists: newest first, an entry
// added again moves to the front.
#pragma once
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"
#include "ui/foundation/vlClasses.h"
#include "ui/grid/vlGridCustomTableView.h"

class TvlFilterCriteria;
class TvlDataFilterCriteria;
class TvlFilterValueList;

// ---- the view's recent filters

// One recent filter: a copy of the criteria it was made from, kept by the
// data controller (so that a removed item leaves it too) and freed with
// the entry.
class TvlGridFilterMRUItem : public TvlMRUItem {
public:
    // The copy is made by ADataController and filled from ACriteria.
    TvlGridFilterMRUItem(TvlCustomDataController* ADataController, TvlFilterCriteria* ACriteria);
    ~TvlGridFilterMRUItem() override;
    TvlGridFilterMRUItem(const TvlGridFilterMRUItem&) = delete;
    TvlGridFilterMRUItem& operator=(const TvlGridFilterMRUItem&) = delete;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterMRUItem"); }

    TvlDataFilterCriteria* Filter() const { return FFilter; }
    // The filter's display text.
    String GetCaption() const;
    // Equal when both filters write the same bytes.
    bool Equals(const TvlMRUItem* AItem) const override;
    // Whether this entry holds the same filter as ACriteria.
    bool HoldsFilter(TvlFilterCriteria* ACriteria) const;

private:
    TvlCustomDataController* FDataController;
    TvlDataFilterCriteria* FFilter;
};

// The recent filters of a view's filtering options. The list keeps the
// current filter too, but never offers it: the visible entries are all the
// others.
class TvlGridFilterMRUItems : public TvlMRUItems {
public:
    explicit TvlGridFilterMRUItems(TvlCustomGridTableFiltering* AFiltering);
    String ClassName() const override { return String::fromLatin1("TvlGridFilterMRUItems"); }
    TvlCustomGridTableFiltering* Filtering() const { return FFiltering; }

    TvlGridFilterMRUItem* Items(int AIndex) const { return static_cast<TvlGridFilterMRUItem*>(TvlMRUItems::Items(AIndex)); }
    // A copy of ACriteria in front (an equal entry moves there instead);
    // the list is cut to MaxCount and the visible entries refreshed.
    void Add(TvlFilterCriteria* ACriteria);
    // Removing entries or the room for them refreshes the visible entries.
    void Clear();
    void Delete(int AIndex);
    void SetMaxCount(int Value);
    // Removes every entry whose filter is empty, the last first.
    void DeleteEmptyItems();
    // Rebuilds the visible entries; a changed count is reported to the
    // filtering options.
    void RefreshVisibleItems();
    int VisibleCount() const { return int(FVisibleItems.size()); }
    TvlGridFilterMRUItem* VisibleItems(int AIndex) const { return FVisibleItems.at(size_t(AIndex)); }

private:
    TvlCustomDataController* dataController() const;
    TvlCustomGridTableFiltering* FFiltering;
    std::vector<TvlGridFilterMRUItem*> FVisibleItems;  // not owned
};

// ---- an item's recent filter values

// A value chosen recently from an item's filter drop-down.
class TvlGridFilterMRUValueItem : public TvlMRUItem {
public:
    TvlGridFilterMRUValueItem(const Variant& AValue, const String& ADisplayText)
        : Value(AValue), DisplayText(ADisplayText)
    {
    }
    String ClassName() const override { return String::fromLatin1("TvlGridFilterMRUValueItem"); }
    // Equal when the values compare equal.
    bool Equals(const TvlMRUItem* AItem) const override;

    Variant Value;
    String DisplayText;
};

// The recent values of one item, owned by its data binding; MaxCount comes
// from the view's filtering options.
class TvlGridFilterMRUValueItems : public TvlMRUItems {
public:
    String ClassName() const override { return String::fromLatin1("TvlGridFilterMRUValueItems"); }
    TvlGridFilterMRUValueItem* Items(int AIndex) const
    {
        return static_cast<TvlGridFilterMRUValueItem*>(TvlMRUItems::Items(AIndex));
    }
    void Add(const Variant& AValue, const String& ADisplayText);
    // Every value, newest first, as recent-value entries of AValueList (in
    // front of a separator the list makes with the first of them).
    void AddToValueList(TvlFilterValueList* AValueList) const;
};
