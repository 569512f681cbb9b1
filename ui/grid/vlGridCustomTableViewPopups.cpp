// The record view's drop-downs: filter values, recent filters and the quick
// customization of its items.
#include "ui/grid/vlGridCustomTableViewPopups.h"

#include <algorithm>

#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomTableViewInfo.h"
#include "ui/grid/vlGridCustomTableViewFilterMRU.h"
#include "ui/grid/vlGridStrs.h"

// ---- the filter drop-down's list ------------------------------------------------------------

TvlGridFilterPopupListBox::TvlGridFilterPopupListBox(TvlGridFilterPopup* APopup) : TvlGridPopupListBox(APopup) {}

// The cast holds because the constructor accepts nothing but a TvlGridFilterPopup.
TvlGridFilterPopup* TvlGridFilterPopupListBox::FilterPopup() const { return static_cast<TvlGridFilterPopup*>(Popup()); }

namespace {

// Rows of the list box and entries of the value list share their indexes. An index outside the
// list counts as fviAll, so the callers treat it as an ordinary row and not as a separator.
TvlFilterValueItemKind entryKind(TvlGridFilterPopup* APopup, int AIndex)
{
    const TvlGridFilterValueList* list = APopup->ValueList();
    return AIndex >= 0 && AIndex < list->GetCount() ? list->GetItem(AIndex).Kind : fviAll;
}

}  // namespace

// Entries that cannot be checked still count as having a check area; the separator is the one kind
// without it. ItemIsCheckable decides about the check itself.
bool TvlGridFilterPopupListBox::ItemHasCheckArea(int AIndex)
{
    return ShowChecks() && entryKind(FilterPopup(), AIndex) != fviMRUSeparator;
}

// Uses the popup's rule, the same one that GetCheckedValueIndexes applies, so the list and the
// initial checks agree on which entries can be checked.
bool TvlGridFilterPopupListBox::ItemIsCheckable(int AIndex) { return FilterPopup()->IsCheckableValue(AIndex); }

void TvlGridFilterPopupListBox::DrawItemContent(TvlCanvas* ACanvas, int AIndex, TOwnerDrawState AState,
                                                const TRect& ARect)
{
    if (entryKind(FilterPopup(), AIndex) != fviMRUSeparator) {
        TvlGridPopupListBox::DrawItemContent(ACanvas, AIndex, AState, ARect);
        return;
    }
    ACanvas->FillRect(ARect);
    // Centres two lines with a gap between them, 3 pixels in all. In a row from 0 to 17, y is 7:
    // the lines lie at 7 and 9, with 7 free pixels above and below.
    const int y = (ARect.Top + ARect.Bottom - 3) / 2;
    for (const int line : {y, y + 2})
        ACanvas->FillRectByColor(TRect{ARect.Left, line, ARect.Right, line + 1}, clBtnShadow);
}

// ---- the filter drop-down -------------------------------------------------------------------

TvlGridFilterPopup::TvlGridFilterPopup(TvlCustomGridView* AGridView)
    : TvlCustomGridPopup(AGridView), FValueTexts(std::make_unique<TStringList>())
{
    // The right edge at the owner's, which is the whole header's.
    AlignHorz = phaRight;
    FValueList = TableView()->ViewData()->CreateFilterValueList();
    FListBox = new TvlGridFilterPopupListBox(this);
    FListBox->OnItemClick = TvlGridPopupListBoxItemClickEvent(this, &TvlGridFilterPopup::listItemClick);
    FApplyButton = new TvlButton(this);
    FApplyButton->SetCaption(LoadResString(svlGridFilterApplyButtonCaption));
    // The button follows the grid's look and feel; a view without a control leaves it with its
    // own.
    if (TvlCustomGrid* control = AGridView->Control())
        FApplyButton->LookAndFeel()->SetMasterLookAndFeel(control->LookAndFeel());
    FApplyButton->SetParentFont(true);
    UpdateApplyButtonEnabled();
    FApplyButton->OnClick = TNotifyEvent(this, &TvlGridFilterPopup::applyClick);
}

// Releases the value list and the texts. The list box and the button were created with this popup
// as their owner and are not deleted here.
TvlGridFilterPopup::~TvlGridFilterPopup()
{
    FValueList.reset();
    FValueTexts.reset();
}

TvlCustomGridTableView* TvlGridFilterPopup::TableView() const
{
    return static_cast<TvlCustomGridTableView*>(GridView());
}

void TvlGridFilterPopup::InitPopup()
{
    auto* owner = dynamic_cast<IvlGridFilterPopupOwner*>(PopupOwner());
    // Set anew at each opening, since the popup is kept and serves different items. It must come
    // before InitValues, whose steps read FItem.
    FItem = owner != nullptr ? owner->GetItem() : nullptr;
    ShowHourglassCursor();
    // Loading the values may throw, so the hourglass is taken down on both ways out.
    try {
        TvlCustomGridPopup::InitPopup();
        InitValues();
        // Comes after InitValues, because the button sits below the list and needs its final size.
        // The modified flag is reset last, so filling in the checks does not count as a change by
        // the user.
        PlaceApplyButton();
        setChecksModified(false);
    } catch (...) {
        HideHourglassCursor();
        throw;
    }
    HideHourglassCursor();
}

// Clears and fills both lists together, so that a row's index also finds its entry in FValueList.
void TvlGridFilterPopup::LoadValues()
{
    FValueTexts->Clear();
    FValueList->ClearEntries();
    if (FItem != nullptr)
        FItem->DataBinding()->GetFilterStrings(FValueTexts.get(), FValueList.get());
}

void TvlGridFilterPopup::InitListBox()
{
    const TvlGridItemFilterPopupOptions* options = TableView()->Filtering()->ItemPopup();
    FListBox->MaxVisibleItemCount = options->MaxDropDownItemCount();
    FListBox->MaxWidth = options->DropDownWidth();
    FListBox->SetShowChecks(UseChecks());
    // The limits and the checks are set before this call, so they are known when the size is
    // worked out. The texts are passed in because the rows are assigned to the list later, in
    // InitValues.
    FListBox->AdjustBounds(FValueTexts.get());
}

void TvlGridFilterPopup::InitValues()
{
    LoadValues();
    InitListBox();
    FListBox->Items()->Assign(FValueTexts.get());
    // Stays empty when checks are not in use, and the current row then comes from the item's
    // filter condition.
    TvlGridIndexes checked;
    if (FListBox->ShowChecks())
        GetCheckedValueIndexes(checked);
    // The entry of the item's current filter is the current row, unless
    // checks show it.
    FListBox->SetItemIndex(checked.empty() ? GetFocusedValueIndex() : -1);
    // Called with an empty set too: the checks outlive CloseUp, so those of the last opening must
    // be replaced here.
    FListBox->SetCheckedIndexes(checked);
}

void TvlGridFilterPopup::PlaceApplyButton()
{
    if (!ShowApplyButton()) {
        // Without a parent the button is not part of the popup's window and takes no space in it.
        FApplyButton->SetParent(nullptr);
        return;
    }
    FApplyButton->SetParent(this);
    const TSize size = FApplyButton->GetOptimalSize();
    // Directly below the list and as wide as it, with the button's own best height: a list at 1
    // with a height of 200 puts the button at 201.
    FApplyButton->SetBounds(FListBox->Left(), FListBox->Top() + FListBox->Height(), FListBox->Width(), size.cy);
}

void TvlGridFilterPopup::ApplyCheckedValues(const TvlGridIndexes& AIndexes)
{
    FItem->DataBinding()->ApplyCheckedFilterValues(FValueList.get(), AIndexes);
}

// Applies a single entry and then records the resulting filter as a recent one, except for entries
// of the kinds fviCustom and fviSpecial. The index must be that of an existing entry.
void TvlGridFilterPopup::ApplyValue(int AIndex)
{
    FItem->DataBinding()->ApplyFilterValue(FValueList.get(), AIndex, true, true, nullptr);
    const TvlFilterValueItemKind kind = FValueList->GetItem(AIndex).Kind;
    if (kind != fviCustom && kind != fviSpecial)
        TableView()->Filtering()->AddFilterToMRUItems();
}

bool TvlGridFilterPopup::ApplyChangesImmediately()
{
    return TableView()->Filtering()->ItemPopup()->ApplyMultiSelectChanges() == fpacImmediately;
}

// Drops the indexes of entries that cannot carry a check. If the binding reports 0, 3 and 5 and
// entry 0 is of the kind fviAll, the result is 3 and 5.
void TvlGridFilterPopup::GetCheckedValueIndexes(TvlGridIndexes& AIndexes)
{
    AIndexes.clear();
    for (const int index : FItem->DataBinding()->GetCheckedFilterValueIndexes(FValueList.get()))
        if (IsCheckableValue(index))
            AIndexes.push_back(index);
}

int TvlGridFilterPopup::GetFocusedValueIndex()
{
    return FValueList->GetIndexByCriteriaItem(FItem->DataBinding()->GetFilterCondition());
}

// The button is needed when checks are used and their changes wait; in the immediate mode each
// click has already been applied.
bool TvlGridFilterPopup::ShowApplyButton() { return UseChecks() && !ApplyChangesImmediately(); }

// An index outside the list is not checkable. Of the entries inside it, blanks, plain values and
// date filters are; the rest act as commands when clicked.
bool TvlGridFilterPopup::IsCheckableValue(int AIndex)
{
    if (AIndex < 0 || AIndex >= FValueList->GetCount())
        return false;
    const TvlFilterValueItemKind kind = FValueList->GetItem(AIndex).Kind;
    return kind == fviBlanks || kind == fviValue || kind == fviDateFilter;
}

bool TvlGridFilterPopup::UseChecks() { return FItem != nullptr && FItem->CanFilterUsingChecks(); }

void TvlGridFilterPopup::UpdateApplyButtonEnabled() { FApplyButton->SetEnabled(FChecksModified); }

// The flag and the button's enabled state change together here, so they cannot drift apart.
void TvlGridFilterPopup::setChecksModified(bool AValue)
{
    FChecksModified = AValue;
    UpdateApplyButtonEnabled();
}

// An entry with a check applies the whole checked set at once in the immediate mode, or else waits
// for the button. The flag is set in both cases: it enables the button, and in the immediate mode
// it tells CloseUp that there is a filter to record. An entry without a check is applied on its
// own.
void TvlGridFilterPopup::listItemClick(TvlGridPopupListBox*, int AIndex)
{
    if (FListBox->HasCheck(AIndex)) {
        if (ApplyChangesImmediately())
            ApplyCheckedValues(FListBox->GetCheckedIndexes());
        setChecksModified(true);
    } else
        ApplyValue(AIndex);
}

// The popup closes before the filter is applied. CloseUp records a recent filter only in the
// immediate mode, where this button is not shown, so the new filter is recorded here, after it has
// been applied.
void TvlGridFilterPopup::applyClick(TObject*)
{
    CloseUp();
    ApplyCheckedValues(FListBox->GetCheckedIndexes());
    TableView()->Filtering()->AddFilterToMRUItems();
}

void TvlGridFilterPopup::CloseUp()
{
    // Closing a closed drop-down adds nothing to the recent filters.
    const bool wasOpen = IsVisible();
    // The visibility is read before this call, which would otherwise make the popup look closed
    // already.
    TvlCustomGridPopup::CloseUp();
    // The rows go; the checks stay for the apply handler, which reads them
    // after closing.
    FListBox->Items()->Clear();
    // In the immediate mode every click changes the filter. Recording it at closing puts the final
    // choice among the recent filters and not each step towards it: after three checks, one entry
    // is added.
    if (wasOpen && FChecksModified && ApplyChangesImmediately())
        TableView()->Filtering()->AddFilterToMRUItems();
}

// ---- the recent filters' drop-down ----------------------------------------------------------

TvlGridFilterMRUItemsPopup::TvlGridFilterMRUItemsPopup(TvlCustomGridView* AGridView) : TvlCustomGridPopup(AGridView)
{
    FListBox = new TvlGridPopupListBox(this);
    FListBox->OnItemClick = TvlGridPopupListBoxItemClickEvent(this, &TvlGridFilterMRUItemsPopup::listItemClick);
}

TvlCustomGridTableView* TvlGridFilterMRUItemsPopup::TableView() const
{
    return static_cast<TvlCustomGridTableView*>(GridView());
}

// The rows are filled in before AdjustBounds, which gets no texts here and so has to measure the
// list's own rows.
void TvlGridFilterMRUItemsPopup::InitPopup()
{
    TvlCustomGridPopup::InitPopup();
    FListBox->TextMarginVert = 2;
    FListBox->MaxVisibleItemCount = TableView()->FilterBox()->MRUItemsListDropDownCount();
    FillItems(FListBox->Items());
    FListBox->AdjustBounds();
}

// Each row carries a pointer to its recent filter, so ApplyItem needs no lookup by caption. The
// entries still belong to MRUItems, and the rows are rebuilt at each opening. EndUpdate is called
// on the failing path too, or the list would stay locked.
void TvlGridFilterMRUItemsPopup::FillItems(TStrings* AItems)
{
    const TvlGridFilterMRUItems* recent = TableView()->Filtering()->MRUItems();
    AItems->BeginUpdate();
    try {
        AItems->Clear();
        for (int i = 0; i < recent->VisibleCount(); ++i)
            AItems->AddObject(recent->VisibleItems(i)->GetCaption(), recent->VisibleItems(i));
    } catch (...) {
        AItems->EndUpdate();
        throw;
    }
    AItems->EndUpdate();
}

// Copies the chosen filter into the data controller's filter and then records it as recent. The
// entry is not touched after that second call, which may change the list it belongs to.
void TvlGridFilterMRUItemsPopup::ApplyItem(int AIndex)
{
    const auto* entry = static_cast<const TvlGridFilterMRUItem*>(FListBox->Items()->Objects(AIndex));
    TableView()->DataController()->Filter()->Assign(entry->Filter());
    TableView()->Filtering()->AddFilterToMRUItems();
}

void TvlGridFilterMRUItemsPopup::listItemClick(TvlGridPopupListBox*, int AIndex) { ApplyItem(AIndex); }

// ---- quick customization of the items -------------------------------------------------------

TvlCustomGridTableView* TvlCustomGridItemsCustomizationPopup::TableView() const
{
    return static_cast<TvlCustomGridTableView*>(GridView());
}

void TvlCustomGridItemsCustomizationPopup::AddItems()
{
    TvlCheckListBoxItems* entries = CheckListBox()->Items();
    TvlCustomGridTableView* view = TableView();
    // Entries that are already in the list do not stand for items of this view, so the loop that
    // sets the checks starts behind them: with 2 present, it begins at 2.
    const int first = entries->Count();
    entries->BeginUpdate();
    try {
        for (int i = 0; i < view->ItemCount(); ++i) {
            TvlCustomGridTableItem* item = view->Items(i);
            // Skipped items make the rows differ from the view's indexes. If the second of three
            // items is skipped, row 1 stands for item 2, so the object stored with the entry is
            // the way back to its item.
            if (!item->IsVisibleInCustomizationForm())
                continue;
            if (TvlCheckListBoxItem* entry = entries->Add(item->GetAlternateCaption()))
                entry->SetItemObject(item);
        }
    } catch (...) {
        entries->EndUpdate();
        throw;
    }
    entries->EndUpdate();
    // The list takes its checks from its value when an update ends: the
    // items' visibility is set afterwards, so that it becomes the value.
    for (int i = first; i < entries->Count(); ++i) {
        const auto* item = static_cast<const TvlCustomGridTableItem*>(entries->Items(i)->ItemObject());
        entries->Items(i)->SetChecked(item->GetVisible());
    }
}

int TvlCustomGridItemsCustomizationPopup::GetDropDownCount()
{
    return TableView()->OptionsCustomize()->ItemsQuickCustomizationMaxDropDownCount();
}

bool TvlCustomGridItemsCustomizationPopup::SupportsReordering()
{
    return TableView()->OptionsCustomize()->SupportsItemsQuickCustomizationReordering();
}

// There is no form designer to tell of the change.
void TvlCustomGridItemsCustomizationPopup::SetItemChecked(TObject* AItem, bool AChecked)
{
    // The cast relies on AddItems, which stores table items as the entries' objects.
    static_cast<TvlCustomGridTableItem*>(AItem)->SetVisible(AChecked);
}

// The position among the view's items, which may differ from the row in the list.
int TvlCustomGridItemsCustomizationPopup::GetItemIndex(TObject* AItem)
{
    return static_cast<TvlCustomGridTableItem*>(AItem)->Index();
}

// AIndex is the place to insert before, counted while the item is still in its old position. An
// item at 2 dropped at 5 goes to 4, since its own place closes up; an item at 5 dropped at 2 goes
// to 2.
void TvlCustomGridItemsCustomizationPopup::SetItemIndex(TObject* AItem, int AIndex)
{
    auto* item = static_cast<TvlCustomGridTableItem*>(AItem);
    // Moving down passes the item's own old place.
    item->SetIndex(item->Index() < AIndex ? AIndex - 1 : AIndex);
}

// ---- the controller's drop-downs ------------------------------------------------------------

TvlGridClass<TvlGridFilterPopup, TvlCustomGridView*> TvlCustomGridTableController::GetFilterPopupClass() const
{
    // Returns a factory and creates nothing yet; FilterPopup() calls it on first use.
    return &vlGridCreate<TvlGridFilterPopup, TvlGridFilterPopup, TvlCustomGridView*>;
}

TvlGridClass<TvlGridFilterMRUItemsPopup, TvlCustomGridView*>
TvlCustomGridTableController::GetFilterMRUItemsPopupClass() const
{
    return &vlGridCreate<TvlGridFilterMRUItemsPopup, TvlGridFilterMRUItemsPopup, TvlCustomGridView*>;
}

TvlGridClass<TvlCustomGridItemsCustomizationPopup, TvlCustomGridView*>
TvlCustomGridTableController::GetItemsCustomizationPopupClass() const
{
    return &vlGridCreate<TvlCustomGridItemsCustomizationPopup, TvlCustomGridItemsCustomizationPopup,
                         TvlCustomGridView*>;
}

// Created at the first request and kept by the controller afterwards. Callers get a plain pointer
// and must not delete it.
TvlGridFilterPopup* TvlCustomGridTableController::FilterPopup()
{
    if (FFilterPopup == nullptr)
        FFilterPopup = GetFilterPopupClass()(GridView());
    return FFilterPopup.get();
}

TvlGridFilterMRUItemsPopup* TvlCustomGridTableController::FilterMRUItemsPopup()
{
    if (FFilterMRUItemsPopup == nullptr)
        FFilterMRUItemsPopup = GetFilterMRUItemsPopupClass()(GridView());
    return FFilterMRUItemsPopup.get();
}

TvlCustomGridItemsCustomizationPopup* TvlCustomGridTableController::ItemsCustomizationPopup()
{
    if (FItemsCustomizationPopup == nullptr)
        FItemsCustomizationPopup = GetItemsCustomizationPopupClass()(GridView());
    return FItemsCustomizationPopup.get();
}

// Each call makes a new list tied to the data controller's filter, and the caller owns it.
std::unique_ptr<TvlGridFilterValueList> TvlCustomGridTableViewData::CreateFilterValueList() const
{
    return std::make_unique<TvlGridFilterValueList>(DataController()->Filter());
}

// ---- the filter box's drop-down button as the recent filters' owner -------------------------

namespace {

// An unchecked cast, so the view passed in must have a table controller.
TvlCustomGridTableController* recordController(TvlCustomGridView* AView)
{
    return static_cast<TvlCustomGridTableController*>(AView->Controller());
}

}  // namespace

bool TvlGridFilterDropDownButtonViewInfo::IsPopupOwner() { return recordController(GridView())->HasFilterMRUItemsPopup(); }

TvlCustomGridPopup* TvlGridFilterDropDownButtonViewInfo::GetPopup()
{
    return recordController(GridView())->FilterMRUItemsPopup();
}

// Keeps the button's top, bottom and right edge but moves the left edge so that the rows' text
// starts below the box's text. With the text at 91, a border of 1 and a text offset of 4, the left
// edge is 86. Asking for the popup here creates it if need be.
void TvlGridFilterDropDownButtonViewInfo::GetOwnerBounds(TRect& R)
{
    R = Bounds;
    TRect text;
    FilterViewInfo()->GetTextAreaBounds(text);
    TvlGridFilterMRUItemsPopup* popup = recordController(GridView())->FilterMRUItemsPopup();
    R.Left = text.Left - popup->GetBorderWidth(0) - popup->GetTextOffsetHorz();
}
