// vlGridTableViewSummary.h - the table view's summary items (footer totals,
// group footer totals, summaries in group rows) with their column, display
// text and place in the stored layout, and the column's shortcut to them.
#pragma once
#include "ui/grid/vlGridTableView.h"

class TvlGridTableSummaryItem : public TvlDataSummaryItem, public IvlLayoutStoredObject {
public:
    explicit TvlGridTableSummaryItem(TCollection* ACollection);
    String ClassName() const override { return String::fromLatin1("TvlGridTableSummaryItem"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    // The item link seen as a column.
    TvlGridColumn* Column() const;
    void SetColumn(TvlGridColumn* Value);
    const String& DisplayText() const { return FDisplayText; }
    void SetDisplayText(const String& Value);
    bool VisibleForCustomization() const { return FVisibleForCustomization; }
    void SetVisibleForCustomization(bool Value);
    // The text the grid shows for the item where it names it.
    String GetDisplayText() const { return FDisplayText; }
    TvlGridTableView* GridView() const;

    bool GetStoredProperties(TStrings* AProperties) override;
    void GetStoredPropertyValue(const String& AName, Variant& AValue) override;
    void SetStoredPropertyValue(const String& AName, const Variant& AValue) override;

private:
    void viewChanged();
    String FDisplayText;
    bool FVisibleForCustomization = true;
};

class TvlGridTableSummaryGroupItemLink : public TvlDataSummaryGroupItemLink, public IvlLayoutStoredObject {
public:
    using TvlDataSummaryGroupItemLink::TvlDataSummaryGroupItemLink;
    String ClassName() const override { return String::fromLatin1("TvlGridTableSummaryGroupItemLink"); }
    TvlGridColumn* Column() const;
    void SetColumn(TvlGridColumn* Value);

    bool GetStoredProperties(TStrings* AProperties) override;
    void GetStoredPropertyValue(const String& AName, Variant& AValue) override;
    void SetStoredPropertyValue(const String& AName, const Variant& AValue) override;
};

// A column's window onto the data controller's summary items of that
// column; it keeps nothing itself.
class TvlGridColumnSummary : public TvlCustomGridTableItemCustomOptions {
public:
    using TvlCustomGridTableItemCustomOptions::TvlCustomGridTableItemCustomOptions;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnSummary"); }
    void Assign(const TPersistent* Source) override;

    // Index 0 the footer, 1 the group footers, 2 the group rows.
    TvlSummaryKind GetKind(int AIndex) const;
    void SetKind(int AIndex, TvlSummaryKind Value);
    String GetFormat(int AIndex) const;
    void SetFormat(int AIndex, const String& Value);
    bool GetSorted(int AIndex) const;
    void SetSorted(int AIndex, bool Value);

    TvlSummaryKind FooterKind() const { return GetKind(0); }
    void SetFooterKind(TvlSummaryKind Value) { SetKind(0, Value); }
    String FooterFormat() const { return GetFormat(0); }
    void SetFooterFormat(const String& Value) { SetFormat(0, Value); }
    TvlSummaryKind GroupFooterKind() const { return GetKind(1); }
    void SetGroupFooterKind(TvlSummaryKind Value) { SetKind(1, Value); }
    String GroupFooterFormat() const { return GetFormat(1); }
    void SetGroupFooterFormat(const String& Value) { SetFormat(1, Value); }
    TvlSummaryKind GroupKind() const { return GetKind(2); }
    void SetGroupKind(TvlSummaryKind Value) { SetKind(2, Value); }
    String GroupFormat() const { return GetFormat(2); }
    void SetGroupFormat(const String& Value) { SetFormat(2, Value); }
    bool SortByGroupFooterSummary() const { return GetSorted(1); }
    void SetSortByGroupFooterSummary(bool Value) { SetSorted(1, Value); }
    bool SortByGroupSummary() const { return GetSorted(2); }
    void SetSortByGroupSummary(bool Value) { SetSorted(2, Value); }

private:
    // Null while the column is in no view.
    TvlDataSummaryItems* itemsOf(int AIndex) const;
};

// The column a summary item or link is bound to, or nullptr.
TvlGridColumn* vlGridSummaryColumn(const TvlCustomDataSummaryItem* AItem);
