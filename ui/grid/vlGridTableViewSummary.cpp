// The table view's summary items and the column's summary shortcut.
#include "ui/grid/vlGridTableViewSummary.h"

#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"

namespace {

// The key under which items and group links keep their column in a stored layout. Writing and
// reading both compare with it, so a changed text would leave the columns of older layouts unread.
const String columnProperty = String::fromLatin1("Column");

TvlGridTableView* viewOf(const TvlCustomDataController* AController)
{
    // Both casts may fail, and a null pointer passes through a dynamic_cast as null, so a missing
    // controller, one of another kind and one whose view is not a table view all give nullptr.
    const auto* dc = dynamic_cast<const TvlGridDataController*>(AController);
    return dc != nullptr ? dynamic_cast<TvlGridTableView*>(dc->GridView()) : nullptr;
}

TvlGridColumn* columnByStoredName(TvlGridTableView* AView, const String& AName)
{
    if (AView == nullptr || AName.isEmpty())
        return nullptr;
    // An item found under the name that is not a TvlGridColumn counts as not found.
    return dynamic_cast<TvlGridColumn*>(AView->FindItemByObjectName(AName));
}

// The stored layout names the column by its stored name; a name no column
// bears leaves the item without one.
bool storedColumnProperties(TStrings* AProperties)
{
    AProperties->Add(columnProperty);
    return true;
}

void getStoredColumn(const TvlCustomDataSummaryItem* AItem, const String& AName, Variant& AValue)
{
    // AValue stays as the caller passed it when the name is some other property's.
    if (AName != columnProperty)
        return;
    TvlGridColumn* column = vlGridSummaryColumn(AItem);
    // An item without a column is written as an empty string, which setStoredColumn turns back
    // into no column, so the unbound state survives a round trip.
    AValue = Variant(column != nullptr ? column->GetStoredObjectName() : String());
}

void setStoredColumn(TvlCustomDataSummaryItem* AItem, const String& AName, const Variant& AValue)
{
    if (AName != columnProperty)
        return;
    const String name = VarIsNull(AValue) || VarIsEmpty(AValue) ? String() : AValue.AsString();
    // The name is resolved at once against the view's present columns and is not remembered. The
    // columns must therefore exist and bear their stored names before the summary items are
    // restored; otherwise the link is set to nullptr, replacing any earlier one.
    AItem->SetItemLink(columnByStoredName(viewOf(AItem->GetDataController()), name));
}

}  // namespace

TvlGridColumn* vlGridSummaryColumn(const TvlCustomDataSummaryItem* AItem)
{
    // An item link that is no column also gives nullptr, so callers need just one check.
    return AItem != nullptr ? dynamic_cast<TvlGridColumn*>(AItem->ItemLink()) : nullptr;
}

// ---- summary items ---------------------------------------------------------------------------------

TvlGridTableSummaryItem::TvlGridTableSummaryItem(TCollection* ACollection) : TvlDataSummaryItem(ACollection) {}

const TClassInfo* TvlGridTableSummaryItem::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlGridTableSummaryItem::StaticClassInfo()
{
    // Extends the list of TvlDataSummaryItem. The column is not added here; the layout carries it
    // by name through the stored property methods below.
    static const TClassInfo info =
        TClassInfoBuilder<TvlGridTableSummaryItem>("TvlGridTableSummaryItem", &TvlDataSummaryItem::StaticClassInfo())
            .Str("DisplayText", &TvlGridTableSummaryItem::DisplayText, &TvlGridTableSummaryItem::SetDisplayText)
            .Bool("Sorted", &TvlGridTableSummaryItem::Sorted, &TvlGridTableSummaryItem::SetSorted, false)
            .Bool("VisibleForCustomization", &TvlGridTableSummaryItem::VisibleForCustomization,
                  &TvlGridTableSummaryItem::SetVisibleForCustomization, true)
            .Build();
    return info;
}

void TvlGridTableSummaryItem::Assign(const TPersistent* Source)
{
    // The base class copies its part first and is handed any kind of source. The two values below
    // exist only in this class, so a plain TvlDataSummaryItem as source leaves them unchanged.
    TvlDataSummaryItem::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlGridTableSummaryItem*>(Source)) {
        SetDisplayText(source->FDisplayText);
        SetVisibleForCustomization(source->FVisibleForCustomization);
    }
}

TvlGridTableView* TvlGridTableSummaryItem::GridView() const { return viewOf(GetDataController()); }

TvlGridColumn* TvlGridTableSummaryItem::Column() const { return vlGridSummaryColumn(this); }

void TvlGridTableSummaryItem::SetColumn(TvlGridColumn* Value) { SetItemLink(Value); }

void TvlGridTableSummaryItem::viewChanged()
{
    // An item whose data controller belongs to no table view changes silently.
    if (TvlGridTableView* view = GridView())
        view->Changed(vckProperty);
}

void TvlGridTableSummaryItem::SetDisplayText(const String& Value)
{
    if (FDisplayText == Value)
        return;
    FDisplayText = Value;
    viewChanged();
}

void TvlGridTableSummaryItem::SetVisibleForCustomization(bool Value)
{
    if (FVisibleForCustomization == Value)
        return;
    FVisibleForCustomization = Value;
    viewChanged();
}

bool TvlGridTableSummaryItem::GetStoredProperties(TStrings* AProperties)
{
    // The helper's result is dropped: a summary item answers false, while a group link passes on
    // the helper's true.
    storedColumnProperties(AProperties);
    return false;
}

void TvlGridTableSummaryItem::GetStoredPropertyValue(const String& AName, Variant& AValue)
{
    getStoredColumn(this, AName, AValue);
}

void TvlGridTableSummaryItem::SetStoredPropertyValue(const String& AName, const Variant& AValue)
{
    setStoredColumn(this, AName, AValue);
}

TvlGridColumn* TvlGridTableSummaryGroupItemLink::Column() const { return vlGridSummaryColumn(this); }

void TvlGridTableSummaryGroupItemLink::SetColumn(TvlGridColumn* Value) { SetItemLink(Value); }

bool TvlGridTableSummaryGroupItemLink::GetStoredProperties(TStrings* AProperties)
{
    return storedColumnProperties(AProperties);
}

void TvlGridTableSummaryGroupItemLink::GetStoredPropertyValue(const String& AName, Variant& AValue)
{
    getStoredColumn(this, AName, AValue);
}

void TvlGridTableSummaryGroupItemLink::SetStoredPropertyValue(const String& AName, const Variant& AValue)
{
    setStoredColumn(this, AName, AValue);
}

// ---- the column's summary shortcut ---------------------------------------------------------------------

TvlDataSummaryItems* TvlGridColumnSummary::itemsOf(int AIndex) const
{
    // Asked anew on each call, since the column may have joined or left a view in between. Without
    // a view or a summary the result is nullptr; the getters then answer skNone, an empty string
    // or false, and the setters drop the value.
    TvlCustomGridTableView* view = GetGridView();
    TvlDataSummary* summary = view != nullptr ? view->DataController()->Summary() : nullptr;
    if (summary == nullptr)
        return nullptr;
    if (AIndex == 0)
        return summary->FooterSummaryItems();
    // Group footers (1) and group rows (2) share this one list; positionOf tells their items
    // apart.
    return summary->DefaultGroupSummaryItems();
}

namespace {

// Gives spFooter for 0 and 1 and spGroup for 2. Index 1 thus means the group list with the footer
// position, and index 0 the footer list with that same position.
TvlSummaryPosition positionOf(int AIndex) { return AIndex == 2 ? spGroup : spFooter; }

}  // namespace

TvlSummaryKind TvlGridColumnSummary::GetKind(int AIndex) const
{
    TvlDataSummaryItems* items = itemsOf(AIndex);
    // The column is identified by its current index in the view, not by a pointer, so the index
    // must be read at the moment of the call and not kept.
    return items != nullptr ? items->GetDataItemKind(Item()->Index(), positionOf(AIndex)) : skNone;
}

void TvlGridColumnSummary::SetKind(int AIndex, TvlSummaryKind Value)
{
    if (TvlDataSummaryItems* items = itemsOf(AIndex))
        items->SetDataItemKind(Item()->Index(), positionOf(AIndex), Value);
}

String TvlGridColumnSummary::GetFormat(int AIndex) const
{
    TvlDataSummaryItems* items = itemsOf(AIndex);
    return items != nullptr ? items->GetDataItemFormat(Item()->Index(), positionOf(AIndex)) : String();
}

void TvlGridColumnSummary::SetFormat(int AIndex, const String& Value)
{
    if (TvlDataSummaryItems* items = itemsOf(AIndex))
        items->SetDataItemFormat(Item()->Index(), positionOf(AIndex), Value);
}

bool TvlGridColumnSummary::GetSorted(int AIndex) const
{
    TvlDataSummaryItems* items = itemsOf(AIndex);
    return items != nullptr && items->GetDataItemSorted(Item()->Index(), positionOf(AIndex));
}

void TvlGridColumnSummary::SetSorted(int AIndex, bool Value)
{
    if (TvlDataSummaryItems* items = itemsOf(AIndex))
        items->SetDataItemSorted(Item()->Index(), positionOf(AIndex), Value);
}

void TvlGridColumnSummary::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlGridColumnSummary*>(Source);
    if (source == nullptr) {
        TvlCustomGridTableItemCustomOptions::Assign(Source);
        return;
    }
    // Values are read from the source column's controller and written to this column's. A source
    // that is in no view reads as skNone with an empty format, and these overwrite what this
    // column had.
    for (int i = 0; i <= 2; ++i) {
        SetFormat(i, source->GetFormat(i));
        SetKind(i, source->GetKind(i));
    }
    // Sorting is copied for 1 and 2 only, as the footer (0) has no sort property in this class.
    SetSortByGroupFooterSummary(source->SortByGroupFooterSummary());
    SetSortByGroupSummary(source->SortByGroupSummary());
}

// ---- the grid data controller's published summary ----------------------------------------------------

const TClassInfo* TvlGridDataController::ClassInfo() const { return &StaticClassInfo(); }

namespace {

// As with the other name lists, no values are given, so the position ties a name to its option; a
// new option has to be inserted at the place it has in the enumeration.
const char* const dataControllerOptionNames[] = {
    "dcoAnsiSort",     "dcoCaseInsensitive",          "dcoAssignGroupingValues", "dcoAssignMasterDetailKeys",
    "dcoSaveExpanding", "dcoSortByDisplayText",       "dcoFocusTopRowAfterSorting", "dcoGroupsAlwaysExpanded",
    "dcoImmediatePost", "dcoInsertOnNewItemRowFocusing"};
constexpr TEnumInfo dataControllerOptionInfo{"TvlDataControllerOption", dataControllerOptionNames};

}  // namespace

const TClassInfo& TvlGridDataController::StaticClassInfo()
{
    // Summary is the stored home of the column summaries, which the column itself publishes as
    // never stored. The default of Options lists three flags, so a set that lacks one of them
    // differs from the default just as one with an extra flag does. Data has no default and relies
    // on IsDataStored.
    static const TClassInfo info = TClassInfoBuilder<TvlGridDataController>("TvlGridDataController")
                                       .Object("Filter", &TvlCustomDataController::Filter,
                                               &TvlCustomDataController::SetFilter)
                                       .Set("Options", dataControllerOptionInfo, &TvlCustomDataController::Options,
                                            &TvlCustomDataController::SetOptions,
                                            TvlDataControllerOptions{dcoAssignGroupingValues,
                                                                     dcoAssignMasterDetailKeys, dcoSaveExpanding})
                                       .Object("Summary", &TvlCustomDataController::Summary,
                                               &TvlCustomDataController::SetSummary)
                                       .Binary("Data", &TvlGridDataController::Data, &TvlGridDataController::SetData)
                                       .Stored(&TvlGridDataController::IsDataStored)
                                       .Build();
    return info;
}

// ---- the view's classes ------------------------------------------------------------------------------

TCollectionItemClass TvlGridTableView::GetSummaryItemClass() const { return ItemClassOf<TvlGridTableSummaryItem>(); }

TCollectionItemClass TvlGridTableView::GetSummaryGroupItemLinkClass() const
{
    // Links of this class know their column and can keep it in a stored layout.
    return ItemClassOf<TvlGridTableSummaryGroupItemLink>();
}

TvlGridColumnSummary* TvlGridColumn::Summary() const
{
    // Made on first use and owned by the column, so later calls return the same object and the
    // pointer is valid no longer than the column. The const_cast is needed because the shortcut
    // also writes through the column.
    if (!FSummary)
        FSummary = std::make_unique<TvlGridColumnSummary>(const_cast<TvlGridColumn*>(this));
    return FSummary.get();
}

// Copies the values and keeps no pointer to Value, which still belongs to the caller.
void TvlGridColumn::SetSummary(const TvlGridColumnSummary* Value) { Summary()->Assign(Value); }
