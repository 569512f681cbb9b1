// The rows of the table view and its view data, which picks the row class
// of each row and keeps the filter row.
#include "ui/grid/vlGridTableView.h"

#include "ui/grid/vlGridLevel.h"
#include "ui/grid/vlGridTableViewController.h"

namespace {

constexpr uint16_t vkEscape = 27;
constexpr uint16_t vkLeft = 37;
constexpr uint16_t vkRight = 39;
constexpr uint16_t vkMultiply = 106;

// Every instance has the same signature whatever row class it builds, so its address can serve as
// a TvlCustomGridRecordClass value.
template <class T>
std::unique_ptr<TvlCustomGridRecord> createRow(TvlCustomGridTableViewData* AViewData, const TvlRowInfo& AInfo, int AIndex)
{
    return std::make_unique<T>(AViewData, AInfo, AIndex);
}

// A view without a level counts as having no details.
bool hasVisibleDetails(const TvlCustomGridView* AView)
{
    return AView->Level() != nullptr && AView->Level()->VisibleCount() > 0;
}

}  // namespace

// ---- rows -------------------------------------------------------------------------------------

TvlGridTableView* TvlCustomGridRow::GridView() const { return static_cast<TvlGridTableView*>(ViewData()->GridView()); }

// The inherited handler goes first, and a key it sets to zero matches no case here. A key is
// zeroed only when it acted: Left on a collapsed row keeps its value, so the caller can still use
// it.
void TvlCustomGridRow::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TvlCustomGridRecord::KeyDown(Key, Shift);
    switch (Key) {
    case vkLeft:
        if (GetExpandable() && GetExpanded()) {
            Collapse(false);
            Key = 0;
        }
        break;
    case vkRight:
        if (GetExpandable() && !GetExpanded()) {
            Expand(false);
            Key = 0;
        }
        break;
    case vkMultiply:
        // Unlike Right, this does not ask whether the row is already expanded, since rows below it
        // may still be collapsed.
        if (GetExpandable()) {
            Expand(true);
            Key = 0;
        }
        break;
    default:
        break;
    }
}

// Writes the field directly, so destruction makes none of the controller calls that SetSelected
// would.
TvlGridFilterRow::~TvlGridFilterRow() { FSelected = false; }

void TvlGridFilterRow::RefreshRecordInfo()
{
    FRecordInfo.Expanded = false;
    FRecordInfo.Level = 0;
    // No data record stands behind this row, hence the index -1.
    FRecordInfo.RecordIndex = -1;
}

// The controller is called on both sides of the change: FilterRowFocusChanging sees the old state
// and FilterRowFocusChanged the new one. Setting the present value again does nothing.
void TvlGridFilterRow::SetSelected(bool Value)
{
    if (FSelected == Value)
        return;
    // A view that goes frees its filter row without asking its controller.
    auto* controller = GridView()->IsDestroying() ? nullptr : dynamic_cast<TvlGridTableController*>(Controller());
    if (controller != nullptr)
        controller->FilterRowFocusChanging(Value);
    FSelected = Value;
    Invalidate();
    if (controller != nullptr)
        controller->FilterRowFocusChanged();
}

// The getters and SetDisplayText all go through this lookup. It gives null for an index out of
// range, a column without a condition, or a condition this row cannot show, so those cells read as
// empty.
TvlFilterCriteriaItem* TvlGridFilterRow::GetFilterCondition(int AIndex) const
{
    TvlGridTableView* view = const_cast<TvlGridFilterRow*>(this)->GridView();
    if (AIndex < 0 || AIndex >= view->ItemCount())
        return nullptr;
    TvlFilterCriteriaItem* condition = view->Items(AIndex)->DataBinding()->GetFilterCondition();
    if (condition == nullptr || !IsConditionSupported(condition->OperatorKind(), condition->Value()))
        return nullptr;
    return condition;
}

String TvlGridFilterRow::GetDisplayText(int AIndex) const
{
    TvlFilterCriteriaItem* condition = GetFilterCondition(AIndex);
    return condition != nullptr ? condition->DisplayValue() : String();
}

Variant TvlGridFilterRow::GetValue(int AIndex) const
{
    TvlFilterCriteriaItem* condition = GetFilterCondition(AIndex);
    return condition != nullptr ? condition->Value() : Null();
}

// Changes only the text of an existing condition; with none, the call has no effect. SetValue is
// what creates one.
void TvlGridFilterRow::SetDisplayText(int AIndex, const String& Value)
{
    if (TvlFilterCriteriaItem* condition = GetFilterCondition(AIndex))
        condition->SetDisplayValue(Value);
}

// A soft null value removes the column's condition; any other value switches the filter on and
// adds a condition for the column. An index out of range is ignored.
void TvlGridFilterRow::SetValue(int AIndex, const Variant& Value)
{
    TvlGridTableView* view = GridView();
    if (AIndex < 0 || AIndex >= view->ItemCount())
        return;
    TvlCustomGridTableItem* item = view->Items(AIndex);
    auto* controller = dynamic_cast<TvlGridTableController*>(Controller());
    // The rebuilt filter must not take the focus away from this row.
    struct Applying {
        TvlGridTableController* Controller;
        // Holds the flag as it was before, so a nested call does not clear it for the outer one.
        bool Saved;
        explicit Applying(TvlGridTableController* AController)
            : Controller(AController), Saved(AController != nullptr && AController->IsFilterRowApplying())
        {
            if (Controller != nullptr)
                Controller->SetIsFilterRowApplying(true);
        }
        // Runs on every way out, including the early return for a null value and an exception.
        ~Applying()
        {
            if (Controller != nullptr)
                Controller->SetIsFilterRowApplying(Saved);
        }
    } applying(controller);
    if (VarIsSoftNull(Value)) {
        item->DataBinding()->SetFiltered(false);
        return;
    }
    TvlDataFilterCriteria* filter = DataController()->Filter();
    // Groups the activation and the new condition into one update. Both the normal path and the
    // catch block must call EndUpdate, or the filter would stay locked.
    filter->BeginUpdate();
    try {
        filter->SetActive(true);
        ViewData()->AddItemFilterCondition(nullptr, item, true, GetDisplayTextForValue(AIndex, Value), Value,
                                           GetOperatorForValue(Value, true));
    } catch (...) {
        filter->EndUpdate();
        throw;
    }
    filter->EndUpdate();
}

String TvlGridFilterRow::GetDisplayTextForValue(int AIndex, const Variant& AValue) const
{
    TvlCustomGridTableItem* item = const_cast<TvlGridFilterRow*>(this)->GridView()->Items(AIndex);
    TvlCustomEditProperties* properties = item->GetRecordProperties(const_cast<TvlGridFilterRow*>(this));
    return properties != nullptr ? properties->GetDisplayText(AValue, true) : VarToStr(AValue);
}

// Values that are not strings always compare with foEqual. With the wildcard check, text holding
// either wildcard gives foLike and plain text foEqual; if the percent wildcard is '%', "Ab%" gives
// foLike and "Abc" foEqual. Without the check, any string gives foLike.
TvlFilterOperatorKind TvlGridFilterRow::GetOperatorForValue(const Variant& AValue, bool ACheckWildcards) const
{
    if (!VarIsStr(AValue))
        return foEqual;
    if (!ACheckWildcards)
        return foLike;
    const TvlDataFilterCriteria* filter = DataController()->Filter();
    const String text = VarToStr(AValue);
    return text.contains(filter->PercentWildcard()) || text.contains(filter->UnderscoreWildcard()) ? foLike : foEqual;
}

// Passing false accepts foLike for any string, with or without wildcards, next to foEqual. For a
// number only foEqual passes, so a condition such as "greater than" is not shown in the row.
bool TvlGridFilterRow::IsConditionSupported(TvlFilterOperatorKind AOperator, const Variant& AValue) const
{
    return AOperator == foEqual || AOperator == GetOperatorForValue(AValue, false);
}

void TvlGridFilterRow::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TvlGridNewItemRow::KeyDown(Key, Shift);
    // Reached with Escape only if the inherited handler left the key unchanged.
    if (Key == vkEscape) {
        SetFocused(false);
        Key = 0;
    }
}

void TvlGridGroupRow::DoCollapse(bool ARecurse)
{
    // A recursive call goes ahead even if this row is already collapsed, because groups beneath it
    // may still be open. DoExpand mirrors this.
    if (ARecurse || GetExpanded())
        DataController()->Groups()->ChangeExpanding(Index(), false, ARecurse);
}

void TvlGridGroupRow::DoExpand(bool ARecurse)
{
    if (ARecurse || !GetExpanded())
        DataController()->Groups()->ChangeExpanding(Index(), true, ARecurse);
}

bool TvlGridGroupRow::GetExpandable() const { return !DataController()->Options().Contains(dcoGroupsAlwaysExpanded); }

// GetRecordClass uses the same comparison to choose a group row.
bool TvlGridGroupRow::GetHasChildren() const { return Level() < DataController()->Groups()->GetGroupingItemCount(); }

// The row's level is the position among the grouping items, so a row at level 0 belongs to the
// first grouped column.
TvlCustomGridTableItem* TvlGridGroupRow::GroupedItem() const { return GridView()->GetGroupingItem(Level()); }

TvlDataGroupSummaryItems* TvlGridGroupRow::GroupSummaryItems() const
{
    return DataController()->Summary()->GetGroupSummaryItems(Level());
}

bool TvlGridGroupRow::GetGroupSummaryInfo(TvlDataGroupSummaryItems*& AItems, Variant*& AValues) const
{
    return DataController()->Summary()->GetGroupSummaryInfo(Index(), AItems, AValues);
}

// A caption "Country" and the value "Spain" give "Country : Spain". An empty caption drops the
// separator too, and without a grouped item the text is read from column 0.
String TvlGridGroupRow::GetGroupCaptionText() const
{
    TvlCustomGridTableItem* item = GroupedItem();
    String result = item != nullptr ? item->GetAlternateCaption() : String();
    if (!result.isEmpty())
        result += String::fromLatin1(" : ");
    return result + GetDisplayText(item != nullptr ? item->Index() : 0);
}

String TvlGridGroupRow::GetGroupCaptionTextWithSummary() const
{
    String result = GetGroupCaptionText();
    const String summary = DataController()->Summary()->GetGroupSummaryText(Index());
    if (!summary.isEmpty())
        result += u' ' + summary;
    return result;
}

// With date ranges the text names the range, not the row's own date. If there are no ranges, or no
// range text can be had, the inherited text is used.
String TvlGridGroupRow::GetDisplayText(int AIndex) const
{
    TvlCustomGridTableItem* item = GroupedItem();
    String text;
    if (item != nullptr && ViewData()->HasDateRanges(item, dvpGrouping) &&
        ViewData()->GetGroupDisplayText(RecordIndex(), item->Index(), text, dvpGrouping))
        return text;
    return TvlCustomGridRow::GetDisplayText(AIndex);
}

// Follows the same date range test as GetDisplayText, so the value is that of the range and
// matches the caption.
Variant TvlGridGroupRow::GetGroupValue() const
{
    TvlCustomGridTableItem* item = GroupedItem();
    const Variant value = GetValue(item != nullptr ? item->Index() : 0);
    if (item != nullptr && ViewData()->HasDateRanges(item, dvpGrouping))
        return ViewData()->TransformValue(item, value, dvpGrouping);
    return value;
}

// ---- the table view data ------------------------------------------------------------------------

TvlGridViewData::~TvlGridViewData() { DestroyFilterRow(); }

TvlGridTableView* TvlGridViewData::GridView() const { return static_cast<TvlGridTableView*>(TvlCustomGridTableViewData::GridView()); }

// Levels below the number of grouping items are groups. With two grouped columns, levels 0 and 1
// give group rows and level 2 a data row, which becomes a master row if the view has visible
// detail levels.
TvlCustomGridRecordClass TvlGridViewData::GetRecordClass(const TvlRowInfo& ARecordInfo) const
{
    if (ARecordInfo.Level < DataController()->Groups()->GetGroupingItemCount())
        return &createRow<TvlGridGroupRow>;
    if (hasVisibleDetails(GridView()))
        return &createRow<TvlGridMasterDataRow>;
    return &createRow<TvlGridDataRow>;
}

// Kind 2 stands for the filter row here and in GetRecordKind; the two must agree. The result is
// null while no filter row exists.
TvlCustomGridRecord* TvlGridViewData::GetRecordByKind(int AKind, int AIndex) const
{
    if (AKind == 2)
        return FFilterRow.get();
    return TvlCustomGridTableViewData::GetRecordByKind(AKind, AIndex);
}

int TvlGridViewData::GetRecordKind(const TvlCustomGridRecord* ARecord) const
{
    // The null test matters: without a filter row, a null record would otherwise equal the empty
    // pointer and be reported as kind 2.
    if (ARecord != nullptr && ARecord == FFilterRow.get())
        return 2;
    return TvlCustomGridTableViewData::GetRecordKind(ARecord);
}

TvlCustomGridRecordClass TvlGridViewData::GetNewItemRecordClass() const { return &createRow<TvlGridNewItemRow>; }

bool TvlGridViewData::HasNewItemRecord() const { return GridView()->NewItemRow() != nullptr && GridView()->NewItemRow()->Visible(); }

TvlCustomGridRecordClass TvlGridViewData::GetFilterRowClass() const { return &createRow<TvlGridFilterRow>; }

bool TvlGridViewData::HasFilterRow() const { return GridView()->FilterRow() != nullptr && GridView()->FilterRow()->Visible(); }

// The factory returns the base type, so the row is kept only if it really is a filter row;
// otherwise it is freed here and FFilterRow stays as it was.
void TvlGridViewData::CreateFilterRow()
{
    std::unique_ptr<TvlCustomGridRecord> row = GetFilterRowClass()(this, TvlRowInfo{}, -1);
    auto* filterRow = dynamic_cast<TvlGridFilterRow*>(row.get());
    if (filterRow == nullptr)
        return;
    // Ownership passes from the local pointer to FFilterRow; without the release both would free
    // the row.
    row.release();
    FFilterRow.reset(filterRow);
    FFilterRow->RefreshRecordInfo();
}

void TvlGridViewData::DestroyFilterRow()
{
    // Deselecting first lets the controller learn of the lost focus while the row still exists.
    // SetSelected leaves the controller out when the view itself is being destroyed.
    if (FFilterRow != nullptr)
        FFilterRow->SetSelected(false);
    FFilterRow.reset();
}

// Brings the row in line with HasFilterRow. Repeated calls are harmless, as an existing row is
// kept and a missing one is not destroyed again.
void TvlGridViewData::CheckFilterRow()
{
    if (HasFilterRow()) {
        if (FFilterRow == nullptr)
            CreateFilterRow();
    } else if (FFilterRow != nullptr) {
        // Must come before the row is freed, so that the records on screen are let go while it is
        // still alive.
        releaseRecordsOnScreen();
        DestroyFilterRow();
    }
}
