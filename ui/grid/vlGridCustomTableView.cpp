// The record view: its items and their IDs, the data controller's notices,
// drawing rules, events, assignment, copying and navigator operations.
#include "ui/grid/vlGridCustomTableView.h"

#include <algorithm>

#include "platform/controls/Clipbrd.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomTableViewFilterMRU.h"
#include "ui/grid/vlGridCustomTableViewInfo.h"

namespace {

// An editor kept open over the focused cell shows what that cell holds
// now: after the focus moved to another record, or the data changed under
// it, its old text would otherwise be written into the record on posting.
// A change of the data leaves alone an editor whose text the user has typed
// and not yet written (Enter then writes what was typed, not the value the
// program set meanwhile), and one over another record than the one that
// changed. AChangedRecordIndex -1: the change may have touched any record.
void refreshOpenEditor(TvlCustomGridTableView* AView, bool AFocusMoved, int AChangedRecordIndex = -1)
{
    // A controller of another class gives a null editing controller, so the one test below covers
    // both that case and a view with no editor open.
    auto* controller = dynamic_cast<TvlCustomGridTableController*>(AView->Controller());
    TvlGridEditingController* editing = controller != nullptr ? controller->EditingController() : nullptr;
    if (editing == nullptr || !editing->IsEditing())
        return;
    if (!AFocusMoved) {
        if (editing->Edit() != nullptr && editing->Edit()->ModifiedAfterEnter())
            return;
        // With 7 as the changed record and the focus on record 3 the editor is left as it is. With
        // -1 the comparison is skipped and the editor is refreshed whichever record has the focus.
        if (AChangedRecordIndex >= 0) {
            TvlCustomGridRecord* focused = controller->GetFocusedRecord();
            if (focused == nullptr || focused->RecordIndex() != AChangedRecordIndex)
                return;
        }
    }
    editing->UpdateEditValue();
    // Only a focus move puts the editor over another cell, so only then is it placed again. The
    // value has been updated by this time, so the editor arrives with the new record's content.
    if (AFocusMoved)
        editing->PlaceEdit();
}

// A tab or a line break inside a cell would split the cell or the row when
// the text is pasted: each becomes a space.
String copyCellText(String AText)
{
    // Each character is replaced one for one, so the length stays the same and a "\r\n" inside a
    // cell turns into two spaces. The text is taken by value, which leaves the caller's string as
    // it was.
    for (QChar& c : AText)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return AText;
}

// Ends every line of the copied text and is also what GetCopyText looks for and cuts off at the
// end, so both uses have to share this one constant.
const String copyLineBreak = String::fromLatin1("\r\n");

}  // namespace

// ---- creation and the handlers ---------------------------------------------------------------

TvlCustomGridTableView::TvlCustomGridTableView(TComponent* AOwner) : TvlCustomGridView(AOwner) {}

// A virtual call made while a destructor runs goes no further down than that destructor's own
// class. DestroyView is therefore called here, where this class's overrides and members still
// exist; from the base destructor they would be out of reach.
TvlCustomGridTableView::~TvlCustomGridTableView() { DestroyView(); }

// Takes the view's items down when the view itself goes. References to items are dropped first
// (the focused item, the record layouts with their cells), then the items are deleted from the
// last to the first, and the two derived lists are emptied at the end because they still hold the
// deleted pointers.
void TvlCustomGridTableView::DestroyItems()
{
    // The grid outlives the view: a drag wait on one of its records ends.
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(Controller()))
        controller->RecordsRebuilding();
    FFocusedItem = nullptr;
    dropRecordLayouts();
    // The items belong to the form, but not without their view. The grid
    // is not locked here: its pending changes must not run against a view
    // that is half gone.
    while (!FItems.empty()) {
        // The item leaves the list before anything else happens to it. Should its destruction lead
        // back to RemoveItem, IndexOfItem no longer finds it and that call returns at once instead
        // of removing it a second time.
        TvlCustomGridTableItem* item = FItems.back();
        FItems.pop_back();
        if (DataController() != nullptr)
            DataController()->RemoveItem(item);
        // The item is detached from the view and its indexes are reset before the delete, so that
        // its destructor does not see a position in a list it has already left.
        item->SetGridView(nullptr);
        item->FIndex = -1;
        item->FVisibleIndex = -1;
        delete item;
    }
    FVisibleItems.clear();
    FFilterableItems.clear();
}

void TvlCustomGridTableView::CreateOptions()
{
    // The base makes its options first, then this class adds its own. Each class getter returns a
    // function, which is called with this view to make the object; vlGridDowncast then narrows the
    // result to the type the member keeps. A descendant that overrides a getter has to return a
    // class derived from that type.
    TvlCustomGridView::CreateOptions();
    FDateTimeHandling = vlGridDowncast<TvlCustomGridTableDateTimeHandling>(GetDateTimeHandlingClass()(this));
    FFilterBox = vlGridDowncast<TvlGridFilterBox>(GetFilterBoxClass()(this));
    FFiltering = vlGridDowncast<TvlCustomGridTableFiltering>(GetFilteringClass()(this));
    FOptionsCustomize = vlGridDowncast<TvlCustomGridTableOptionsCustomize>(GetOptionsCustomizeClass()(this));
}

void TvlCustomGridTableView::DestroyOptions()
{
    // Exactly the reverse of CreateOptions: the objects this class added go first, the last made
    // being the first released, and the base's options go after them.
    FOptionsCustomize.reset();
    FFiltering.reset();
    FFilterBox.reset();
    FDateTimeHandling.reset();
    TvlCustomGridView::DestroyOptions();
}

void TvlCustomGridTableView::CreateHandlers()
{
    // The lists start empty and the notifier exists before the base makes its handlers. The
    // navigator buttons are made after the base call because their constructor is given
    // ViewInfo(); if that object does not implement IvlNavigatorOwner, the cast hands them a null
    // owner.
    FItems.clear();
    FVisibleItems.clear();
    FFilterableItems.clear();
    FNavigatorNotifier = std::make_unique<TvlNavigatorControlNotifier>();
    TvlCustomGridView::CreateHandlers();
    // The layout object hosts the view's navigator; the buttons act on the
    // view.
    FNavigatorButtons = std::make_unique<TvlNavigatorControlButtons>(dynamic_cast<IvlNavigatorOwner*>(ViewInfo()));
    FNavigatorButtons->OnGetControl = TvlNavigatorGetControlEvent::FromFunction([this] { return static_cast<IvlNavigator*>(this); });
    // The delete button ends in DoAction, where DeleteSelection asks for confirmation itself. With
    // the buttons confirming as well, the user would be asked twice.
    FNavigatorButtons->SetConfirmDelete(false);
}

void TvlCustomGridTableView::DestroyHandlers()
{
    // The buttons were constructed with the view info as their owner, so they go before the base
    // destroys its handlers. The notifier was made before the base call in CreateHandlers and
    // accordingly goes after it here.
    FNavigatorButtons.reset();
    TvlCustomGridView::DestroyHandlers();
    FNavigatorNotifier.reset();
}

TvlCustomGridView::TControllerClass TvlCustomGridTableView::GetControllerClass() const
{
    // The getters from here on work alike: the first template argument is the class to make, the
    // second the base class it is returned as, the third the constructor's parameter. They only
    // return a function; nothing is made until the function is called. A descendant substitutes
    // its own class by overriding the getter.
    return &vlGridCreate<TvlCustomGridTableController, TvlCustomGridController, TvlCustomGridView*>;
}

TvlCustomGridView::TDataControllerClass TvlCustomGridTableView::GetDataControllerClass() const
{
    return &vlGridCreate<TvlGridDataController, TvlCustomDataController, IvlDataControllerOwner*>;
}

TvlCustomGridView::TOptionsClass TvlCustomGridTableView::GetOptionsBehaviorClass() const
{
    return &vlGridCreate<TvlCustomGridTableOptionsBehavior, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridView::TOptionsClass TvlCustomGridTableView::GetOptionsDataClass() const
{
    return &vlGridCreate<TvlCustomGridTableOptionsData, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridView::TOptionsClass TvlCustomGridTableView::GetOptionsSelectionClass() const
{
    return &vlGridCreate<TvlCustomGridTableOptionsSelection, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridView::TOptionsClass TvlCustomGridTableView::GetOptionsViewClass() const
{
    return &vlGridCreate<TvlCustomGridTableOptionsView, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridView::TStylesClass TvlCustomGridTableView::GetStylesClass() const
{
    return &vlGridCreate<TvlCustomGridTableViewStyles, TvlCustomGridViewStyles, TPersistent*>;
}

TvlCustomGridTableView::TOptionsObjectClass TvlCustomGridTableView::GetDateTimeHandlingClass() const
{
    return &vlGridCreate<TvlCustomGridTableDateTimeHandling, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridTableView::TOptionsObjectClass TvlCustomGridTableView::GetFilterBoxClass() const
{
    return &vlGridCreate<TvlGridFilterBox, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridTableView::TOptionsObjectClass TvlCustomGridTableView::GetFilteringClass() const
{
    return &vlGridCreate<TvlCustomGridTableFiltering, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridTableView::TOptionsObjectClass TvlCustomGridTableView::GetOptionsCustomizeClass() const
{
    return &vlGridCreate<TvlCustomGridTableOptionsCustomize, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlGridDataController* TvlCustomGridTableView::DataController() const
{
    // An unchecked cast that relies on GetDataControllerClass: an override must return a class
    // derived from TvlGridDataController, or every use of this accessor is undefined behaviour.
    // Before the controller is made and after it is gone the result is null, which DestroyItems
    // tests for.
    return static_cast<TvlGridDataController*>(TvlCustomGridView::DataController());
}

TvlCustomGridTableViewData* TvlCustomGridTableView::ViewData() const
{
    return static_cast<TvlCustomGridTableViewData*>(TvlCustomGridView::ViewData());
}

TvlCustomGridTableOptionsBehavior* TvlCustomGridTableView::OptionsBehavior() const
{
    // This accessor and the ones for the other options and the styles narrow the base's pointer
    // without a check, just as DataController does. Whoever overrides one of the matching class
    // getters has to stay within the class that is cast to here.
    return static_cast<TvlCustomGridTableOptionsBehavior*>(TvlCustomGridView::OptionsBehavior());
}

TvlCustomGridTableOptionsData* TvlCustomGridTableView::OptionsData() const
{
    return static_cast<TvlCustomGridTableOptionsData*>(TvlCustomGridView::OptionsData());
}

TvlCustomGridTableOptionsSelection* TvlCustomGridTableView::OptionsSelection() const
{
    return static_cast<TvlCustomGridTableOptionsSelection*>(TvlCustomGridView::OptionsSelection());
}

TvlCustomGridTableOptionsView* TvlCustomGridTableView::OptionsView() const
{
    return static_cast<TvlCustomGridTableOptionsView*>(TvlCustomGridView::OptionsView());
}

TvlCustomGridTableViewStyles* TvlCustomGridTableView::Styles() const
{
    return static_cast<TvlCustomGridTableViewStyles*>(TvlCustomGridView::Styles());
}

// ---- items ------------------------------------------------------------------------------------

TObject* TvlCustomGridTableView::GetDataItem(int AIndex) const
{
    // An index out of range gives null instead of an error. GetGroupingItem, GetSortingItem and
    // FocusItemByIndex lean on this, so they can pass on an index of -1 without testing it first.
    return AIndex >= 0 && AIndex < ItemCount() ? FItems[size_t(AIndex)] : nullptr;
}

TvlCustomGridTableItem* TvlCustomGridTableView::GetItemByID(int AID) const
{
    // An ID stays with its item when the item is moved, while the index changes with the position.
    // That is why DoAssign pairs the items of two views by ID.
    for (TvlCustomGridTableItem* item : FItems)
        if (item->ID() == AID)
            return item;
    return nullptr;
}

int TvlCustomGridTableView::IndexOfItem(const TvlCustomGridTableItem* AItem) const
{
    // Searches by address and does not touch the item, so a pointer that is not in the list may be
    // asked about; the answer is then -1. Several methods use that as their test of whether an
    // item belongs to this view.
    const auto it = std::find(FItems.begin(), FItems.end(), AItem);
    return it != FItems.end() ? int(it - FItems.begin()) : -1;
}

TvlCustomGridTableItem* TvlCustomGridTableView::CreateItem()
{
    // The item belongs to the view's owner, as a form's items do.
    std::unique_ptr<TvlCustomGridTableItem> item = GetItemClass()(Owner() != nullptr ? Owner() : this);
    // From here on no smart pointer holds the item, so the handler below has to delete it when
    // AddItem throws, for instance because the data controller refuses the item.
    TvlCustomGridTableItem* result = item.release();
    try {
        AddItem(result);
    } catch (...) {
        delete result;
        throw;
    }
    return result;
}

void TvlCustomGridTableView::ClearItems()
{
    // BeginUpdate and EndUpdate must balance, or the view would stay locked. The methods here that
    // lock therefore call EndUpdate both in the handler that rethrows and on the normal way out.
    BeginUpdate();
    try {
        // RemoveItem takes the item off the list but leaves the object alone, so the delete is up
        // to this loop. Going from the back means that no remaining item has to change its index.
        while (!FItems.empty()) {
            TvlCustomGridTableItem* item = FItems.back();
            RemoveItem(item);
            delete item;
        }
        // With no items left no ID is in use, so the numbering can start again at 0.
        FNextID = 0;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TvlCustomGridTableView::RestoreDefaults()
{
    BeginUpdate();
    try {
        for (TvlCustomGridTableItem* item : FItems)
            item->RestoreDefaults();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TvlCustomGridTableView::GetGroupingItemCount() const { return DataController()->Groups()->GetGroupingItemCount(); }

TvlCustomGridTableItem* TvlCustomGridTableView::GetGroupingItem(int ALevel) const
{
    // FItems holds nothing but TvlCustomGridTableItem objects, so the cast back from TObject is
    // exact. A level without a valid item index comes out as null.
    return static_cast<TvlCustomGridTableItem*>(GetDataItem(DataController()->Groups()->GetGroupingItemIndex(ALevel)));
}

int TvlCustomGridTableView::GetSortingItemCount() const { return DataController()->GetSortingItemCount(); }

TvlCustomGridTableItem* TvlCustomGridTableView::GetSortingItem(int AIndex) const
{
    return static_cast<TvlCustomGridTableItem*>(GetDataItem(DataController()->GetSortingItemIndex(AIndex)));
}

void TvlCustomGridTableView::AddItem(TvlCustomGridTableItem* AItem)
{
    // The data controller refuses an item it already has ("Item already
    // exists") before the view lists it twice.
    DataController()->AddItem(AItem);
    FItems.push_back(AItem);
    RefreshItemIndexes();
    // IDs count upwards in the order of adding and do not depend on the position. The item has its
    // index and its ID before SetGridView attaches it to the view, and it is made visible only
    // once it is attached.
    AItem->FID = FNextID++;
    AItem->SetGridView(this);
    AItem->SetVisible(true);
    RefreshFilterableItemsList();
}

void TvlCustomGridTableView::RemoveItem(TvlCustomGridTableItem* AItem)
{
    // An item the view does not list is ignored, so a repeated call does nothing. For a listed
    // item the method undoes what AddItem did but does not free the object: the caller deletes it
    // afterwards, as ClearItems and DoAssign do.
    if (IndexOfItem(AItem) < 0)
        return;
    // Runs while the item is still listed, still has its index and is still known to the data
    // controller.
    editingItemRemoved(AItem);
    BeginUpdate();
    try {
        // The incremental search and the focus both point at the item. Either pointer would dangle
        // once the caller deletes it, and so would whatever the record layouts keep of it, so all
        // three are dropped first.
        if (OptionsBehavior() != nullptr && OptionsBehavior()->IncSearchItem() == AItem)
            OptionsBehavior()->SetIncSearchItem(nullptr);
        if (FFocusedItem == AItem)
            FFocusedItem = nullptr;
        dropRecordLayouts();
        if (!IsDestroying())
            AItem->SetVisible(false);
        FItems.erase(std::remove(FItems.begin(), FItems.end(), AItem), FItems.end());
        AItem->FIndex = -1;
        AItem->FVisibleIndex = -1;
        // The remaining items get their new indexes before the data controller is told to update
        // its own. With items A, B, C and B removed, C already answers 1 when UpdateItemIndexes
        // runs.
        RefreshItemIndexes();
        DataController()->RemoveItem(AItem);
        DataController()->UpdateItemIndexes();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // The item keeps its view until the data controller has let go of it and the update lock is
    // released; only then is the link cut.
    AItem->SetGridView(nullptr);
    // Conditions on the item left the recent filters with its field.
    FFiltering->MRUItems()->DeleteEmptyItems();
    // Only the newest ID is given back. With IDs 0, 1 and 2, removing 2 makes the next item 2
    // again; removing 1 leaves the counter at 3, so 1 is not handed out a second time while 2 is
    // in use.
    if (AItem->FID == FNextID - 1)
        --FNextID;
    // The derived lists still contain the item until they are rebuilt here. This has to happen
    // before the method returns, because the caller may delete the item straight after.
    RefreshVisibleItemsList();
    RefreshFilterableItemsList();
    RefreshCustomizationFormItems();
    SynchronizeClones(true);
}

void TvlCustomGridTableView::ChangeItemIndex(TvlCustomGridTableItem* AItem, int AIndex)
{
    const int current = IndexOfItem(AItem);
    if (current < 0)
        return;
    // With five items an index of 9 becomes 4 and -3 becomes 0. The item was found above, so there
    // is at least one item and the upper bound cannot fall below the lower.
    AIndex = std::clamp(AIndex, 0, ItemCount() - 1);
    if (AIndex == current)
        return;
    // After the erase, inserting at AIndex puts the item at exactly that final position in either
    // direction. Moving A to 2 in A, B, C, D gives B, C, D and then B, C, A, D.
    FItems.erase(FItems.begin() + current);
    FItems.insert(FItems.begin() + AIndex, AItem);
    RefreshItemIndexes();
    // Moving a hidden item does not change the order of the visible ones, so their list can stay.
    // The data controller is told either way, since its item indexes follow the full list.
    if (AItem->GetActuallyVisible())
        RefreshVisibleItemsList();
    DataController()->UpdateItemIndexes();
}

void TvlCustomGridTableView::RefreshItemIndexes()
{
    // FIndex is a stored copy of the position in FItems. Whatever adds, removes or moves an item
    // has to call this before anyone relies on Index() again.
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->FIndex = int(i);
}

void TvlCustomGridTableView::ItemVisibilityChanged(TvlCustomGridTableItem* AItem, bool Value)
{
    if (!Value && FFocusedItem == AItem) {
        // The focus goes to the next visible item, else to none.
        TvlCustomGridTableItem* next = nullptr;
        // The visible list has not been rebuilt yet and still shows the old order. With A, B, C, D
        // visible and B being hidden, C is tried and then D; A is not, as the search only goes
        // forward. No record is named in the question, so the answer is only a first guess.
        for (int i = AItem->VisibleIndex() + 1; i < VisibleItemCount() && next == nullptr; ++i)
            if (VisibleItems(i) != AItem && VisibleItems(i)->CanFocus(nullptr))
                next = VisibleItems(i);
        SetFocusedItem(next);
        // SetFocusedItem asks again with the real focused record and may turn the candidate down,
        // leaving the old item in place. An item on its way to being hidden must not keep the
        // focus, so it is cleared here.
        if (FFocusedItem == AItem)
            FFocusedItem = nullptr;
    }
    RefreshVisibleItemsList();
    SizeChanged();
}

void TvlCustomGridTableView::RefreshVisibleItemsList()
{
    // Visible indexes count only the items shown: if the second of three items is hidden, they are
    // 0, -1 and 1. The order is that of FItems, so the list has to be rebuilt after a visible item
    // moves as well as after a change of visibility.
    FVisibleItems.clear();
    for (TvlCustomGridTableItem* item : FItems) {
        if (item->GetActuallyVisible()) {
            item->FVisibleIndex = int(FVisibleItems.size());
            FVisibleItems.push_back(item);
        } else {
            item->FVisibleIndex = -1;
        }
    }
}

void TvlCustomGridTableView::RefreshFilterableItemsList()
{
    // A view being destroyed takes its items apart, so they are no longer asked whether they can
    // be filtered; DestroyItems empties the list itself.
    if (IsDestroying())
        return;
    FFilterableItems.clear();
    for (TvlCustomGridTableItem* item : FItems)
        if (item->IsFilterable())
            FFilterableItems.push_back(item);
}

void TvlCustomGridTableView::ItemCaptionChanged(TvlCustomGridTableItem* AItem)
{
    // A caption can take up room even when the item's own cells are hidden, namely while the view
    // is grouped or filtered by it. Then the sizes are worked out again; otherwise a property
    // change is enough. A null item stands for no particular one and counts as shown.
    const bool shown = AItem == nullptr || AItem->GetActuallyVisible() || AItem->GroupIndex() != -1 ||
                       (AItem->DataBinding() != nullptr && AItem->DataBinding()->GetFiltered());
    Changed(shown ? vckSize : vckProperty);
    RefreshCustomizationFormItems();
}

void TvlCustomGridTableView::ItemValueTypeClassChanged(int AItemIndex)
{
    if (AItemIndex >= 0 && AItemIndex < ItemCount())
        Items(AItemIndex)->ValueTypeClassChanged();
}

TvlGridItemDataBindingClass TvlCustomGridTableView::GetItemDataBindingClass() const
{
    return DataController()->GetItemDataBindingClass();
}

// Null is always accepted and takes the focus away. Another item must belong to this view and
// agree to be focused on the current record; if it does not, the focus silently stays where it
// was. Callers that need to know the outcome compare afterwards, as FocusItemByIndex does.
void TvlCustomGridTableView::SetFocusedItem(TvlCustomGridTableItem* Value)
{
    if (Value == FFocusedItem)
        return;
    if (Value != nullptr) {
        // The controller's focused record: a special row counts too.
        auto* controller = dynamic_cast<TvlCustomGridTableController*>(Controller());
        TvlCustomGridRecord* focused = controller != nullptr
                                           ? controller->GetFocusedRecord()
                                           : ViewData()->GetRecordByIndex(DataController()->GetFocusedRowIndex());
        if (IndexOfItem(Value) < 0 || !Value->CanFocus(focused))
            return;
    }
    TvlCustomGridTableItem* previous = FFocusedItem;
    // The field changes before the event fires, so a handler that asks the view already sees the
    // new item and gets the old one only as an argument.
    FFocusedItem = Value;
    Invalidate();
    DoFocusedItemChanged(previous, FFocusedItem);
}

bool TvlCustomGridTableView::FocusItemByIndex(int AIndex, bool& AFocused)
{
    TvlCustomGridTableItem* item = static_cast<TvlCustomGridTableItem*>(GetDataItem(AIndex));
    if (item != nullptr)
        SetFocusedItem(item);
    // Tells whether the item has the focus now, not whether this call moved it: an item that was
    // focused before also gives true, one that refused the focus gives false. The return value and
    // AFocused are the same.
    AFocused = item != nullptr && FFocusedItem == item;
    return AFocused;
}

TvlCustomGridTableItem* TvlCustomGridTableView::FindItemByObjectName(const String& AObjectName) const
{
    // While names are being stored an item goes by its ID written as a number, so "12" finds the
    // item with ID 12 and a text that is no number finds nothing. Otherwise the stored object
    // names are compared, and an empty name matches no item, not even one that has no name itself.
    if (IsStoringNameMode()) {
        bool ok = false;
        const int id = AObjectName.toInt(&ok);
        return ok ? GetItemByID(id) : nullptr;
    }
    for (TvlCustomGridTableItem* item : FItems)
        if (item->GetStoredObjectName() == AObjectName && !AObjectName.isEmpty())
            return item;
    return nullptr;
}

// ---- questions of the data controller -----------------------------------------------------------

bool TvlCustomGridTableView::CanSelectRecord(int ARecordIndex)
{
    // Without a handler the answer is yes straight away, and no record object has to be fetched
    // for the question. A handler must be ready for a null record.
    if (!FOnCanSelectRecord)
        return true;
    bool allow = true;
    TvlCustomGridRecord* record = ViewData() != nullptr ? ViewData()->GetRecordByIndex(ARecordIndex) : nullptr;
    FOnCanSelectRecord(this, record, allow);
    return allow;
}

bool TvlCustomGridTableView::CanFocusRecord(TvlCustomGridRecord* ARecord)
{
    bool allow = true;
    if (FOnCanFocusRecord)
        FOnCanFocusRecord(this, ARecord, allow);
    return allow;
}

int TvlCustomGridTableView::GetDefaultActiveDetailIndex() const
{
    // Looks for the first visible child of the view's level: with the children hidden, visible,
    // visible the result is 1. It is -1 when the view has no level, when the grid is being
    // destroyed or when no child is visible.
    TvlGridLevel* level = Level();
    if (level == nullptr || (Control() != nullptr && Control()->IsDestroying()))
        return -1;
    for (int i = 0; i < level->Count(); ++i)
        if (level->Items(i)->Visible())
            return i;
    return -1;
}

bool TvlCustomGridTableView::IsEqualHeightRecords() const { return true; }

bool TvlCustomGridTableView::NeedsRecordRepaintOnFocus() const
{
    // When rows may differ in height and only the focused record shows its edit buttons, a focus
    // move can change the layout of rows. FocusedRecordChanged then lays the view out again
    // instead of redrawing two records.
    return !IsEqualHeightRecords() && OptionsView()->ShowEditButtons() == gsebForFocusedRecord;
}

bool TvlCustomGridTableView::IsRecordHeightDependingOnData() const
{
    if (OptionsView()->CellAutoHeight() || FOnGetCellHeight.Assigned())
        return true;
    for (TvlCustomGridTableItem* item : FItems)
        if (item->GetActuallyVisible() && item->CanAutoHeight() && OptionsView()->CellAutoHeight())
            return true;
    return false;
}

void TvlCustomGridTableView::FilterChanged()
{
    FFiltering->FilterChanged();
    Changed(vckProperty);
}

void TvlCustomGridTableView::ApplyBestFit(TvlCustomGridTableItem* AItem, bool ACheckSizingAbility, bool AFireEvents)
{
    BeginUpdate();
    try {
        if (AItem != nullptr) {
            AItem->ApplyBestFit(ACheckSizingAbility, AFireEvents);
        } else {
            // Goes over a copy, since a fit may lead to RefreshVisibleItemsList, which empties and
            // refills the member and would invalidate the iteration. Without an item given, every
            // visible one is fitted.
            for (TvlCustomGridTableItem* item : std::vector<TvlCustomGridTableItem*>(FVisibleItems))
                item->ApplyBestFit(ACheckSizingAbility, AFireEvents);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ---- the data controller's notices ----------------------------------------------------------------

void TvlCustomGridTableView::DataChanged(TvlUpdateControlInfo* AInfo)
{
    // The entry point for what the data controller reports. The view first does its own work on
    // the notice, then refreshes the navigators unless the notice is about a coming change of
    // grouping, and hands the notice on to the base last.
    if (IsDestroying() || ViewData() == nullptr)
        return;
    dispatchDataChange(AInfo);
    if (dynamic_cast<TvlGroupingChangingInfo*>(AInfo) == nullptr)
        RefreshNavigators();
    TvlCustomGridView::DataChanged(AInfo);
}

namespace {

// A new value in one record that can neither move nor hide a row nor
// change a total: the record is drawn again where it is, instead of the
// whole view being rebuilt (a job's progress cells change many times a
// second).
bool changesOneRecordInPlace(const TvlDataChangedInfo* AInfo, TvlGridDataController* AController)
{
    if ((AInfo->Kind != dckItem && AInfo->Kind != dckRecord) || AInfo->RecordIndex < 0 ||
        AInfo->RecordIndex >= AController->GetRecordCount())
        return false;
    // A new value may move its record to another row when the view is sorted, to another group
    // when it is grouped, and out of the view when it is filtered. Only when none of these applies
    // does the record surely stay in its row.
    if (AController->GetSortingItemCount() != 0 || AController->Groups()->GetGroupingItemCount() != 0 ||
        AController->Filter()->IsFiltering() || AController->HasIncrementalFilter())
        return false;
    // Any footer or group summary may depend on the changed value, so there must be none. Having
    // no summary object at all counts as having no totals.
    const TvlDataSummary* summary = AController->Summary();
    return summary == nullptr || (summary->FooterSummaryItems()->Count() == 0 &&
                                  summary->DefaultGroupSummaryItems()->Count() == 0 && summary->SummaryGroups()->Count() == 0);
}

// Whether a record is laid out on screen now; no record object is made to
// find out (records off screen are made only when they are needed).
bool recordOnScreen(TvlCustomGridTableView* AView, int ARecordIndex)
{
    // As long as the layout has not been calculated nothing counts as on screen. The comparison
    // uses the record index, because the notice names a record of the data and not a row of the
    // view.
    auto* viewInfo = dynamic_cast<TvlCustomGridTableViewInfo*>(AView->ViewInfo());
    if (viewInfo == nullptr || viewInfo->RecordsViewInfo() == nullptr || !viewInfo->IsCalculated())
        return false;
    TvlCustomGridRecordsViewInfo* records = viewInfo->RecordsViewInfo();
    for (int i = 0; i < records->ItemCount(); ++i)
        if (TvlCustomGridRecordViewInfo* layout = records->GetItem(i))
            if (layout->GridRecord() != nullptr && layout->GridRecord()->RecordIndex() == ARecordIndex)
                return true;
    return false;
}

}  // namespace

void TvlCustomGridTableView::dispatchDataChange(TvlUpdateControlInfo* AInfo)
{
    if (auto* data = dynamic_cast<TvlDataChangedInfo*>(AInfo)) {
        // A data change takes one of three ways. Everything is processed when rows may move, when
        // heights depend on the data or when cells are drawn across records. Otherwise a record on
        // screen is redrawn alone. A record off screen needs no drawing, but an editor may still
        // be open over it if the focused row was scrolled away, so the editor is refreshed.
        if (!changesOneRecordInPlace(data, DataController()) || IsRecordHeightDependingOnData() ||
            DrawsCellsAcrossRecords())
            ProcessDataChanged();
        else if (recordOnScreen(this, data->RecordIndex))
            ProcessRecordChanged(data->RecordIndex);
        else
            refreshOpenEditor(this, false, data->RecordIndex);
    } else if (dynamic_cast<TvlLayoutChangedInfo*>(AInfo) != nullptr) {
        ProcessLayoutChanged();
    } else if (auto* focused = dynamic_cast<TvlFocusedRecordChangedInfo*>(AInfo)) {
        // The controller hears of the move before the view does. It is given record indexes of the
        // data, while the view's method takes the row indexes first and the record indexes after
        // them; all are plain ints, so a mix-up would compile.
        Controller()->FocusedRecordChanged(focused->PrevFocusedRecordIndex, focused->FocusedRecordIndex);
        FocusedRecordChanged(focused->PrevFocusedRowIndex, focused->FocusedRowIndex, focused->PrevFocusedRecordIndex,
                             focused->FocusedRecordIndex, focused->NewItemRowFocusingChanged);
    } else if (auto* selection = dynamic_cast<TvlSelectionChangedInfo*>(AInfo)) {
        SelectionChanged(selection);
    } else if (dynamic_cast<TvlSearchChangedInfo*>(AInfo) != nullptr) {
        SearchChanged();
    } else if (auto* record = dynamic_cast<TvlUpdateRecordInfo*>(AInfo)) {
        ProcessRecordChanged(record->RecordIndex);
    } else if (dynamic_cast<TvlGroupingChangingInfo*>(AInfo) != nullptr) {
        GroupingChanging();
    }
}

void TvlCustomGridTableView::ProcessDataChanged()
{
    // The highlighted record is kept as a pointer to a record object, which may not survive the
    // rebuilding that follows, so it is dropped before anything else.
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(Controller()))
        controller->SetDragHighlightedRecord(nullptr);
    // Walks a copy of the list, so the loop stays valid even if an item's reaction adds, removes
    // or moves items.
    for (TvlCustomGridTableItem* item : std::vector<TvlCustomGridTableItem*>(FItems))
        item->DataChanged();
    Changed(std::make_unique<TvlGridDataChange>(this));
    // The editor is refreshed after the change has been passed on. No record index is given,
    // because any record may have changed; text the user has typed is kept all the same.
    refreshOpenEditor(this, false);
    synchronizeAfterNotice();
}

void TvlCustomGridTableView::ProcessLayoutChanged()
{
    // The records are brought up to date before the sizes, so that the new layout is worked out
    // from the rows as they are now.
    ViewData()->RefreshRecords();
    SizeChanged();
    refreshOpenEditor(this, false);
    synchronizeAfterNotice();
}

void TvlCustomGridTableView::synchronizeAfterNotice()
{
    // A clone's sorting or grouping changes through its data: the pattern
    // and the other clones take it on. A view without clones or pattern
    // has no one to tell.
    if (PatternGridView() != nullptr || CloneCount() > 0)
        SynchronizeClones(true);
}

// Does as little as the view's kind allows. Heights that depend on the data need new sizes, cells
// that reach across records need a new layout, and otherwise just the one record is redrawn. If no
// record object is found for the index, the view falls back to a layout update. The editor comes
// last in every case and is left alone when it is over a different record.
void TvlCustomGridTableView::ProcessRecordChanged(int ARecordIndex)
{
    ViewData()->AssignEditingRecord();
    if (IsRecordHeightDependingOnData())
        SizeChanged();
    else if (DrawsCellsAcrossRecords())
        LayoutChanged();
    else if (TvlCustomGridRecord* record = ViewData()->GetRecordByRecordIndex(ARecordIndex))
        record->Invalidate();
    else
        LayoutChanged(true);
    refreshOpenEditor(this, false, ARecordIndex);
}

void TvlCustomGridTableView::SearchChanged()
{
    // An incremental search shows in one cell only, that of the searched item in the focused
    // record, so no more than that is redrawn.
    TvlCustomGridRecord* record = ViewData()->GetRecordByIndex(DataController()->GetFocusedRowIndex());
    if (record != nullptr)
        record->Invalidate(OptionsBehavior()->IncSearchItem());
}

void TvlCustomGridTableView::SelectionChanged(TvlSelectionChangedInfo* AInfo)
{
    // An empty list does not say which rows changed, so the whole view is updated. Otherwise only
    // the rows named are redrawn, and a row index that is no longer valid is passed over.
    if (AInfo->GetCount() == 0) {
        LayoutChanged(true);
    } else {
        for (int i = 0; i < AInfo->GetCount(); ++i) {
            const int row = AInfo->GetRowIndex(i);
            if (ViewData()->IsRecordIndexValid(row))
                ViewData()->Records(row)->Invalidate();
        }
    }
    // Selection changes that come from loading the view are not reported to the application.
    if (!IsLoading())
        DoSelectionChanged();
}

void TvlCustomGridTableView::GroupingChanging()
{
    for (TvlCustomGridTableItem* item : FItems)
        item->DateTimeGroupingChanged();
}

void TvlCustomGridTableView::FocusedRecordChanged(int APrevFocusedRecordIndex, int AFocusedRecordIndex,
                                                  int APrevFocusedDataRecordIndex, int AFocusedDataRecordIndex,
                                                  bool ANewItemRecordFocusingChanged)
{
    // The change object takes the new index before the old one and the data's record indexes
    // before the row indexes, the reverse of this method's own parameters. The compiler cannot
    // tell the four ints apart, so keep the order when changing either side.
    auto change = std::make_unique<TvlGridFocusedRecordChange>(this, ANewItemRecordFocusingChanged, AFocusedDataRecordIndex,
                                                               APrevFocusedDataRecordIndex, AFocusedRecordIndex,
                                                               APrevFocusedRecordIndex);
    Changed(std::move(change));
}

void TvlCustomGridTableView::FocusedRecordChanged(const TvlGridFocusedRecordChange& AChange)
{
    // A record the keys or the application moved the focus to is brought
    // into view.
    if (AChange.OldIndex != AChange.NewIndex || AChange.NewItemRowFocusChanged)
        Controller()->MakeFocusedRecordVisible();
    if (NeedsRecordRepaintOnFocus()) {
        LayoutChanged();
    } else {
        // The two records change their look (focus frame, selection
        // colour); the rest of the view stays as it is.
        for (const int index : {AChange.OldIndex, AChange.NewIndex})
            if (ViewData()->IsRecordIndexValid(index))
                ViewData()->Records(index)->Invalidate();
        if (AChange.NewItemRowFocusChanged)
            if (TvlCustomGridRecord* newItem = ViewData()->NewItemRecord())
                newItem->Invalidate();
    }
    // Comes after the focused record was scrolled into view, so the editor is placed where the row
    // has ended up. The application's handler runs last and finds the editor already showing the
    // new record.
    refreshOpenEditor(this, true);
    DoFocusedRecordChanged(AChange.OldIndex, AChange.NewIndex, AChange.OldDataIndex, AChange.NewDataIndex,
                           AChange.NewItemRowFocusChanged);
}

void TvlCustomGridTableView::RecordCountChanged()
{
    // The cached layout state (a master row's detail sizes and first tab)
    // is kept by row index: once rows come and go, an index may name
    // another record, which must not take over the state of the old one.
    if (TvlCustomGridViewInfoCache* cache = ViewInfoCache())
        cache->SetCount(DataController()->GetRowCount());
    // The records are rebuilt for the new number of rows only after the cache has been set to it,
    // so no new record can pick up an old row's state. Without a grid there is no content to lay
    // out again.
    ViewData()->Refresh(DataController()->GetRowCount());
    if (Control() != nullptr)
        ContentChanged();
}

void TvlCustomGridTableView::RecordChanged(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem)
{
    // A record on screen is laid out again first: its colours (selected, a
    // drag over it) are taken when it is laid out. The record is only
    // compared with the layouts, never read: it may have gone meanwhile.
    auto* viewInfo = dynamic_cast<TvlCustomGridTableViewInfo*>(ViewInfo());
    if (viewInfo == nullptr || viewInfo->RecordsViewInfo() == nullptr || !viewInfo->IsCalculated() ||
        viewInfo->IsCalculating()) {
        // No layout to compare with yet: the coming one draws everything.
        Invalidate();
        return;
    }
    // An item on its way out (its editor closing as it goes) cannot be laid
    // out any more: the layout after its removal draws the row.
    for (int i = 0; i < ItemCount(); ++i)
        if (Items(i)->ComponentState().Contains(csDestroying)) {
            Invalidate();
            return;
        }
    TvlCustomGridRecordViewInfo* layout = viewInfo->RecordsViewInfo()->RowLayoutOf(ARecord);
    if (layout == nullptr)
        return;  // not on screen
    if (AItem != nullptr && layout->GetCellViewInfoByItem(AItem) == nullptr)
        return;  // the item is not shown
    if (!IsVisible())
        return;
    // The rectangle is asked for after the recalculation, so it matches the layout that will be
    // painted and not the one before the change.
    layout->Recalculate();
    // Only what changed is drawn again: a progress cell of a long list
    // costs one row, not the whole list.
    TRect r;
    layout->InvalidationRect(AItem, r);
    InvalidateRect(r);
}

void TvlCustomGridTableView::Loaded()
{
    // The lists are built once more when the base has finished loading, because properties read
    // from the form decide whether an item is visible or can be filtered.
    TvlCustomGridView::Loaded();
    RefreshVisibleItemsList();
    RefreshFilterableItemsList();
}

// ---- copying -----------------------------------------------------------------------------------------

void TvlCustomGridTableView::GetItemsForCopy(std::vector<TvlCustomGridTableItem*>& AList, bool ACopyAll)
{
    (void)ACopyAll;
    // The visible items are taken whether all records or only the selected ones are copied; the
    // flag is there for a descendant that wants to tell the two apart.
    GetVisibleItemsList(AList);
}

void TvlCustomGridTableView::GetVisibleItemsList(std::vector<TvlCustomGridTableItem*>& AList) const
{
    // Adds to the end of the caller's list without clearing it, so a caller that wants only these
    // items has to pass an empty one.
    AList.insert(AList.end(), FVisibleItems.begin(), FVisibleItems.end());
}

// Builds text that pastes as a table: tabs between cells, a line break between rows and none after
// the last. With the captions on, the items Name and Qty and one row give "Name\tQty\r\nBolt\t5".
// The items come from GetItemsForCopy, which also fixes the order of the cells, so captions and
// values line up.
String TvlCustomGridTableView::GetCopyText(bool ACopyAll)
{
    std::vector<TvlCustomGridTableItem*> items;
    GetItemsForCopy(items, ACopyAll);
    // Without items there is nothing to copy: no caption line, no rows.
    if (items.empty())
        return String();
    String text;
    if (OptionsBehavior()->CopyCaptionsToClipboard()) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\t');
            text += copyCellText(items[i]->GetAlternateCaption());
        }
        text += copyLineBreak;
    }
    TvlGridDataController* controller = DataController();
    // The first argument is the opposite of ACopyAll: copying everything turns the restriction to
    // the selected rows off.
    controller->ForEachRow(!ACopyAll, [&](int, const TvlRowInfo& ARowInfo) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\t');
            int itemIndex = items[i]->Index();
            text += copyCellText(controller->GetRowDisplayText(ARowInfo, itemIndex));
        }
        text += copyLineBreak;
    });
    // Every line was ended with a break, including the last, so exactly one is cut off. If there
    // are captions but no rows, the caption line alone remains; an empty text stays empty.
    if (text.endsWith(copyLineBreak))
        text.chop(copyLineBreak.size());
    return text;
}

void TvlCustomGridTableView::CopyToClipboard(bool ACopyAll)
{
    // The whole grid, not just this view, is locked while the rows are read. The clipboard is
    // written only after the lock is released and only if the text was completed: an exception
    // leaves its former content in place.
    TvlCustomGrid* grid = Control();
    if (grid != nullptr)
        grid->BeginUpdate();
    String text;
    try {
        text = GetCopyText(ACopyAll);
        // In grid mode reading all the rows may move the data away from the focused record, so
        // that record is brought back into view before the grid is unlocked.
        if (DataController()->IsGridMode())
            Controller()->MakeFocusedRecordVisible();
    } catch (...) {
        if (grid != nullptr)
            grid->EndUpdate();
        throw;
    }
    if (grid != nullptr)
        grid->EndUpdate();
    Clipboard()->SetAsText(text);
}

// ---- drawing rules -----------------------------------------------------------------------------------

namespace {

// The record a drag is over is drawn active and selected.
TvlCustomGridRecord* dragHighlightedRecord(const TvlCustomGridTableView* AView)
{
    const auto* controller = dynamic_cast<const TvlCustomGridTableController*>(AView->Controller());
    return controller != nullptr ? controller->DragHighlightedRecord() : nullptr;
}

}  // namespace

bool TvlCustomGridTableView::DrawRecordActive(TvlCustomGridRecord* ARecord) const
{
    // The null test matters: with no drag going on the highlighted record is null too, and a
    // missing record would otherwise compare equal to it.
    return IsControlFocused() || (ARecord != nullptr && ARecord == dragHighlightedRecord(this));
}

bool TvlCustomGridTableView::DrawRecordFocused(TvlCustomGridRecord* ARecord) const
{
    return ARecord != nullptr && ARecord->Focused() && IsFocused();
}

bool TvlCustomGridTableView::DrawRecordSelected(TvlCustomGridRecord* ARecord) const
{
    // With single selection the selected record is shown as such only while this view has the
    // focus; with multi-selection it keeps the look when the focus goes elsewhere. A record with a
    // drag over it is drawn selected in either case, although its own state does not change.
    return ARecord != nullptr && ((ARecord->GetSelected() && (IsFocused() || OptionsSelection()->MultiSelect())) ||
                                  ARecord == dragHighlightedRecord(this));
}

// A grid without the focus still shows its selection unless HideSelection is set.
bool TvlCustomGridTableView::DrawSelection() const { return IsControlFocused() || !OptionsSelection()->HideSelection(); }

bool TvlCustomGridTableView::DrawCellSelected(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem,
                                              TvlGridTableCellViewInfo* ACellViewInfo, bool AUseRecordViewInfo)
{
    // The questions go from the general to the particular: whether the cell can be selected at
    // all, whether its record is selected, and then whether this cell takes part. A cell that goes
    // with its whole record skips the rule for data cells. DrawSelection has the last word in both
    // cases, so a hidden selection hides everywhere.
    if (ACellViewInfo != nullptr && !ACellViewInfo->CanBeSelected())
        return false;
    if (ARecord == nullptr)
        return false;
    // A cell drawn with its record's layout follows what that layout says
    // of the record (a layout class may answer for its kind of row).
    TvlCustomGridRecordViewInfo* recordLayout =
        AUseRecordViewInfo && ACellViewInfo != nullptr ? ACellViewInfo->RecordViewInfo() : nullptr;
    if (!(recordLayout != nullptr ? recordLayout->CalculateSelected() : DrawRecordSelected(ARecord)))
        return false;
    if (ACellViewInfo != nullptr && ACellViewInfo->SelectedWithRecord())
        return DrawSelection();
    return DrawDataCellSelected(ARecord, AItem, dynamic_cast<TvlGridTableDataCellViewInfo*>(ACellViewInfo),
                                AUseRecordViewInfo) &&
           DrawSelection();
}

bool TvlCustomGridTableView::DrawDataCellSelected(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem,
                                                  TvlGridTableDataCellViewInfo* ACellViewInfo, bool AUseRecordViewInfo)
{
    (void)ACellViewInfo;
    (void)AUseRecordViewInfo;
    // Reached from DrawCellSelected only once the record counts as selected; what is left to
    // decide is which of its cells take the colour. Without cell selection, or in a record that
    // has no cells, it is all of them.
    if (ARecord == nullptr || !ARecord->GetHasCells() || !OptionsSelection()->CellSelect())
        return true;
    const bool focusedCell = AItem != nullptr && AItem == FFocusedItem && DrawRecordFocused(ARecord);
    // The focused cell is left out so that it stands out from its row: with four items and the
    // third focused, the first, second and fourth are coloured.
    if (OptionsSelection()->InvertSelect())
        return !focusedCell;
    // With single selection only the focused cell is coloured. With multi-selection all the cells
    // of each selected record are, apart from the one being edited.
    if (!OptionsSelection()->MultiSelect() && !focusedCell)
        return false;
    // The cell whose editor is open shows the editor, not the selection.
    return !(focusedCell && AItem->Editing());
}

// ---- scrolling ----------------------------------------------------------------------------------

void TvlCustomGridTableView::dropRecordLayouts()
{
    // The layouts hold cells that belong to items, so they are destroyed before items go. A view
    // info of another class, or one without a records layout, has nothing to drop.
    if (auto* viewInfo = dynamic_cast<TvlCustomGridTableViewInfo*>(ViewInfo()))
        if (viewInfo->RecordsViewInfo() != nullptr)
            viewInfo->RecordsViewInfo()->DestroyItems();
}

bool TvlCustomGridTableView::CanOffsetRecords(int ARecordDelta)
{
    auto* viewInfo = dynamic_cast<TvlCustomGridTableViewInfo*>(ViewInfo());
    // The picture can be shifted only if the layout is calculated and matches what is on screen.
    // While updates are locked that is not certain, so the answer is no and the caller has to take
    // another way.
    return viewInfo != nullptr && viewInfo->IsCalculated() && viewInfo->CanScrollBy(ARecordDelta) && !IsUpdateLocked();
}

void TvlCustomGridTableView::OffsetRecords(int ARecordCount, int DX, int DY)
{
    auto* viewInfo = dynamic_cast<TvlCustomGridTableViewInfo*>(ViewInfo());
    if (viewInfo == nullptr)
        return;
    // The layout moves first and the picture follows. For a step by records the distance is read
    // from the records layout after it has moved, as the heights of the rows decide it; DX and DY
    // serve only when no records are stepped over. Without a suitable painter the whole view is
    // drawn again.
    viewInfo->Offset(ARecordCount, DX, DY);
    auto* painter = dynamic_cast<TvlCustomGridTablePainter*>(Painter());
    if (painter == nullptr)
        Invalidate();
    else if (ARecordCount != 0)
        painter->Offset(viewInfo->RecordsViewInfo()->ItemsOffset(), 0, 0);
    else
        painter->Offset(0, DX, DY);
}

// ---- the navigator ------------------------------------------------------------------------------------

bool TvlCustomGridTableView::IsBof() const { return DataController()->IsBOF(); }

bool TvlCustomGridTableView::IsEof() const { return DataController()->IsEOF(); }

bool TvlCustomGridTableView::CanAppend() const
{
    // Both sides must agree here and in the three methods that follow: the view's option and the
    // operations the data controller offers. An option alone cannot make read-only data editable.
    return OptionsData()->Appending() && DataController()->GetEditOperations().Contains(deoAppend);
}

bool TvlCustomGridTableView::CanDelete() const
{
    // Deleting also needs at least one record to delete.
    return OptionsData()->Deleting() && DataController()->GetEditOperations().Contains(deoDelete) &&
           DataController()->GetRecordCount() > 0;
}

bool TvlCustomGridTableView::CanEdit() const
{
    return OptionsData()->Editing() && DataController()->GetEditOperations().Contains(deoEdit);
}

bool TvlCustomGridTableView::CanInsert() const
{
    return OptionsData()->Inserting() && DataController()->GetEditOperations().Contains(deoInsert);
}

bool TvlCustomGridTableView::IsBookmarkAvailable() const { return DataController()->IsBookmarkAvailable(); }

bool TvlCustomGridTableView::IsEditing() const { return DataController()->IsEditing(); }

void TvlCustomGridTableView::ClearBookmark() { DataController()->ClearBookmark(); }

namespace {

// A navigator's move never appends a record: neither in the view nor in a
// master, where a move past a detail's last record goes on.
class TAppendingSwitchedOff {
public:
    explicit TAppendingSwitchedOff(TvlCustomGridView* AView)
    {
        // Goes from this view up through its masters to the outermost one. Each former setting is
        // saved before it is switched off, since the views need not have the same one; a view
        // whose controller is of another class is passed over.
        for (TvlCustomGridView* view = AView; view != nullptr; view = view->MasterGridView())
            if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(view->Controller())) {
                FSaved.push_back({view->AddListenerLink(), controller->AllowAppend()});
                controller->SetAllowAppend(false);
            }
    }
    ~TAppendingSwitchedOff()
    {
        // A view the move freed took its controller along.
        for (const TSaved& saved : FSaved)
            if (TvlCustomGridView* view = saved.Link->GridView())
                if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(view->Controller()))
                    controller->SetAllowAppend(saved.Allowed);
    }
    // A copy would write the saved settings back twice, the second time perhaps over a newer
    // value, so copying is ruled out.
    TAppendingSwitchedOff(const TAppendingSwitchedOff&) = delete;
    TAppendingSwitchedOff& operator=(const TAppendingSwitchedOff&) = delete;

private:
    struct TSaved {
        std::unique_ptr<TvlGridListenerLink> Link;
        bool Allowed;
    };
    std::vector<TSaved> FSaved;
};

}  // namespace

// Carries out a button of the navigator. Moves, inserting and deleting go through the table
// controller and do nothing if the view has a controller of another class; posting, cancelling,
// refreshing and the bookmark go straight to the data controller. A button index not listed is
// ignored.
void TvlCustomGridTableView::DoAction(int AButtonIndex)
{
    TvlGridDataController* controller = DataController();
    auto* tableController = dynamic_cast<TvlCustomGridTableController*>(Controller());
    switch (AButtonIndex) {
    // The record steps are the controller's, as the keys take them: into
    // an expanded master record's details and out past a detail's ends,
    // the grid's focused view following the focused record.
    case NBDI_FIRST:
        if (tableController != nullptr)
            tableController->GoToFirst(true);
        break;
    case NBDI_PRIORPAGE:
    case NBDI_NEXTPAGE:
        // A page is what the records layout shows: its controller moves by it.
        if (tableController != nullptr) {
            if (AButtonIndex == NBDI_NEXTPAGE)
                tableController->FocusNextPage(true);
            else
                tableController->FocusPrevPage(true);
        }
        break;
    case NBDI_PRIOR:
        if (tableController != nullptr)
            tableController->GoToPrev(true, true);
        break;
    case NBDI_NEXT:
        if (tableController != nullptr) {
            // The guard lives until the end of this block, so appending is allowed again as soon
            // as the step is done, even if the step throws.
            const TAppendingSwitchedOff noAppending(this);
            tableController->GoToNext(true, true);
        }
        break;
    case NBDI_LAST:
        if (tableController != nullptr)
            tableController->GoToLast(true, true);
        break;
    case NBDI_INSERT:
    case NBDI_APPEND:
        // The table controller inserts as a key does: the new record is
        // selected and its first cell focused as the options say.
        if (tableController != nullptr && (AButtonIndex == NBDI_APPEND ? CanAppend() : CanInsert()))
            tableController->CreateNewRecord(AButtonIndex == NBDI_APPEND);
        break;
    case NBDI_DELETE:
        // With the view's own confirmation.
        if (tableController != nullptr)
            tableController->DeleteSelection();
        break;
    case NBDI_EDIT:
        if (CanEdit()) {
            // The data controller enters edit mode before the focused item opens its editor.
            // Without a focused item the record is in edit mode but no editor appears.
            controller->Edit();
            if (FFocusedItem != nullptr)
                FFocusedItem->SetEditing(true);
        }
        break;
    case NBDI_POST:
        // What the open editor holds has to reach the record before it is posted; the other way
        // round the last input would miss the post.
        UpdateRecordData();
        controller->Post();
        break;
    case NBDI_CANCEL:
        controller->Cancel();
        break;
    case NBDI_REFRESH:
        controller->Refresh();
        break;
    case NBDI_SAVEBOOKMARK:
        controller->SaveBookmark();
        break;
    case NBDI_GOTOBOOKMARK:
        controller->GotoBookmark();
        break;
    case NBDI_FILTER:
        FFiltering->RunCustomizeDialog(nullptr);
        break;
    default:
        break;
    }
}

void TvlCustomGridTableView::RefreshNavigators()
{
    // Navigators can be in three places: the view's own one, refreshed only while it is visible;
    // outside ones attached through the notifier; and those of the grid, which follow the focused
    // view and so change only if this is the one. The notifier is tested because it exists only
    // between CreateHandlers and DestroyHandlers.
    if (auto* viewInfo = dynamic_cast<TvlCustomGridTableViewInfo*>(ViewInfo()))
        if (viewInfo->NavigatorSiteViewInfo() != nullptr && viewInfo->NavigatorSiteViewInfo()->GetVisible())
            viewInfo->RefreshNavigator();
    if (FNavigatorNotifier != nullptr)
        FNavigatorNotifier->RefreshNavigatorButtons();
    if (Control() != nullptr && Control()->FocusedView() == this)
        Control()->RefreshNavigators();
}

// ---- assignment ---------------------------------------------------------------------------------------

void TvlCustomGridTableView::BeforeAssignItems()
{
    // From here until AfterAssignItems the grouping and sorting positions the items receive are
    // collected in the two lists instead of being applied one by one. Every call needs its
    // AfterAssignItems, also when an exception passes through, or the view would go on collecting.
    FIsAssigningItems = true;
    FAssigningGroupedItems.clear();
    FAssigningSortedItems.clear();
}

void TvlCustomGridTableView::AfterAssignItems()
{
    // Marks the second phase, in which the collected positions are applied: grouping first, then
    // sorting. The flags and lists are reset even if applying them fails, and the error is passed
    // on.
    FIsAfterAssigningItems = true;
    try {
        applyAssignedGrouping();
        applyAssignedSorting();
    } catch (...) {
        endAssigningItems();
        throw;
    }
    endAssigningItems();
}

void TvlCustomGridTableView::applyAssignedGrouping()
{
    // The positions go to the data controller now: through the setters
    // they would only be collected again.
    int index = 0;
    // Works on a copy, as a change of position may touch the member list. Empty places are skipped
    // without using up a number, so the levels have no gaps: B, null, A puts B at 0 and A at 1.
    for (TvlCustomGridTableItem* item : std::vector<TvlCustomGridTableItem*>(FAssigningGroupedItems))
        if (item != nullptr)
            item->ChangeGroupIndex(index++);
}

void TvlCustomGridTableView::applyAssignedSorting()
{
    int index = 0;
    // Follows the same pattern as the grouping, with positions numbered from 0 in the order they
    // were collected.
    for (TvlCustomGridTableItem* item : std::vector<TvlCustomGridTableItem*>(FAssigningSortedItems))
        if (item != nullptr)
            item->ChangeSortIndex(index++);
}

void TvlCustomGridTableView::endAssigningItems()
{
    FAssigningGroupedItems.clear();
    FAssigningSortedItems.clear();
    FIsAfterAssigningItems = false;
    FIsAssigningItems = false;
}

void TvlCustomGridTableView::AssignLayout(TvlCustomGridTableView* ASource)
{
    BeginUpdate();
    try {
        DoAssignLayout(ASource);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Takes the layout back from a view whose items each refer, through their binding's Data, to the
// item of this view they stand for. The pairing does not use IDs or names, so the source's items
// may be in any order.
void TvlCustomGridTableView::DoAssignLayout(TvlCustomGridTableView* ASource)
{
    BeforeAssignItems();
    try {
        for (int i = 0; i < ASource->ItemCount(); ++i) {
            TvlCustomGridTableItem* source = ASource->Items(i);
            auto* item = source->DataBinding() != nullptr ? dynamic_cast<TvlCustomGridTableItem*>(source->DataBinding()->Data())
                                                         : nullptr;
            // A source item without a counterpart, or with one in some other view, is left out;
            // nothing is created or removed here.
            if (item == nullptr || item->GridView() != this)
                continue;
            // Assign copies the tag along with the rest, but the tag belongs to the application's
            // own item, so it is saved and put back.
            const int tag = item->Tag();
            item->Assign(source);
            item->SetTag(tag);
            ChangeItemIndex(item, source->Index());
        }
    } catch (...) {
        AfterAssignItems();
        throw;
    }
    AfterAssignItems();
}

void TvlCustomGridTableView::SetName(const String& NewName)
{
    // The old name has to be read before the base replaces it, because the renaming below needs
    // both. Nothing is renamed when the view gets its first name or when the name stays the same.
    const String oldName = Name();
    TvlCustomGridView::SetName(NewName);
    if (oldName == Name() || oldName.isEmpty())
        return;
    RenameSubComponents(
        this, Owner(), Name(),
        [](TComponent* AView, int AIndex) -> TComponent* { return static_cast<TvlCustomGridTableView*>(AView)->Items(AIndex); },
        ItemCount(), oldName);
}

void TvlCustomGridTableView::DoAssign(const TvlCustomGridView* Source)
{
    // Null if the source is a view of another kind. The base then still copies what all views
    // share, and everything that needs a table view is left out.
    const auto* source = dynamic_cast<const TvlCustomGridTableView*>(Source);
    // A clone's items are its pattern's: it takes them when it is made and
    // whenever it is synchronized, and gives its own back to the pattern.
    const bool clone = IsTransient() || (source != nullptr && source->IsTransient());
    if (source != nullptr && (!IsAssigningPattern() || clone)) {
        BeforeAssignItems();
        try {
            for (int i = 0; i < source->ItemCount(); ++i) {
                TvlCustomGridTableItem* sourceItem = source->Items(i);
                // Items are paired by ID, and missing ones are created. If the source has the IDs
                // 3, 1 and this view 1, 2, then 3 is created and moved to the front, 1 stays
                // second, and 2 ends up behind them.
                TvlCustomGridTableItem* item = GetItemByID(sourceItem->ID());
                if (item == nullptr) {
                    item = CreateItem();
                    // The new item takes the source's ID; the counter
                    // follows the source below.
                    item->FID = sourceItem->ID();
                }
                ChangeItemIndex(item, i);
                item->Assign(sourceItem);
            }
            // After the loop the first places match the source one for one, so whatever is surplus
            // is at the end. In the example above that is item 2.
            while (ItemCount() > source->ItemCount()) {
                TvlCustomGridTableItem* item = FItems.back();
                RemoveItem(item);
                delete item;
            }
            // Creating and removing items moved the counter. Taking over the source's value keeps
            // the numbering of both views in step, so later items do not collide with an ID in
            // use.
            FNextID = source->FNextID;
        } catch (...) {
            AfterAssignItems();
            throw;
        }
        AfterAssignItems();
    }
    TvlCustomGridView::DoAssign(Source);
    if (source == nullptr)
        return;
    FDateTimeHandling->Assign(source->FDateTimeHandling.get());
    FFilterBox->Assign(source->FFilterBox.get());
    FFiltering->Assign(source->FFiltering.get());
    FOptionsCustomize->Assign(source->FOptionsCustomize.get());
    // The handlers are copied one by one. An event added to the class needs its own line here, or
    // assigned views and clones will not fire it.
    FOnCanFocusRecord = source->FOnCanFocusRecord;
    FOnCanSelectRecord = source->FOnCanSelectRecord;
    FOnCellClick = source->FOnCellClick;
    FOnCellDblClick = source->FOnCellDblClick;
    FOnCustomDrawCell = source->FOnCustomDrawCell;
    FOnCustomDrawPartBackground = source->FOnCustomDrawPartBackground;
    FOnEditing = source->FOnEditing;
    FOnEditChanged = source->FOnEditChanged;
    FOnEditValueChanged = source->FOnEditValueChanged;
    FOnEditKeyDown = source->FOnEditKeyDown;
    FOnEditKeyUp = source->FOnEditKeyUp;
    FOnEditKeyPress = source->FOnEditKeyPress;
    FOnFilterControlDialogShow = source->FOnFilterControlDialogShow;
    FOnFilterCustomization = source->FOnFilterCustomization;
    FOnFilterDialogShow = source->FOnFilterDialogShow;
    FOnFocusedItemChanged = source->FOnFocusedItemChanged;
    FOnFocusedRecordChanged = source->FOnFocusedRecordChanged;
    FOnGetCellHeight = source->FOnGetCellHeight;
    FOnGetDragDropText = source->FOnGetDragDropText;
    FOnInitEdit = source->FOnInitEdit;
    FOnInitEditValue = source->FOnInitEditValue;
    FOnInitFilteringDateRanges = source->FOnInitFilteringDateRanges;
    FOnInitGroupingDateRanges = source->FOnInitGroupingDateRanges;
    FOnInitStoredObject = source->FOnInitStoredObject;
    FOnSelectionChanged = source->FOnSelectionChanged;
    FOnTopRecordIndexChanged = source->FOnTopRecordIndexChanged;
}

// ---- events ---------------------------------------------------------------------------------------------

bool TvlCustomGridTableView::DoCellClick(TvlCustomGridCellViewInfo* ACellViewInfo, TMouseButton AButton, TShiftState AShift)
{
    // Stays false without a handler, which tells the caller that nobody has dealt with the click.
    // The double click works the same way.
    bool handled = false;
    if (FOnCellClick)
        FOnCellClick(this, ACellViewInfo, AButton, AShift, handled);
    return handled;
}

bool TvlCustomGridTableView::DoCellDblClick(TvlCustomGridCellViewInfo* ACellViewInfo, TMouseButton AButton, TShiftState AShift)
{
    bool handled = false;
    if (FOnCellDblClick)
        FOnCellDblClick(this, ACellViewInfo, AButton, AShift, handled);
    return handled;
}

bool TvlCustomGridTableView::DoEditing(TvlCustomGridTableItem* AItem)
{
    // Editing is allowed unless a handler says otherwise.
    bool allow = true;
    if (FOnEditing)
        FOnEditing(this, AItem, allow);
    return allow;
}

void TvlCustomGridTableView::DoTopRecordIndexChanged()
{
    if (FOnTopRecordIndexChanged)
        FOnTopRecordIndexChanged(this);
}

void TvlCustomGridTableView::DoFocusedItemChanged(TvlCustomGridTableItem* APrevFocusedItem, TvlCustomGridTableItem* AFocusedItem)
{
    if (FOnFocusedItemChanged)
        FOnFocusedItemChanged(this, APrevFocusedItem, AFocusedItem);
}

void TvlCustomGridTableView::DoFocusedRecordChanged(int APrevFocusedRecordIndex, int AFocusedRecordIndex,
                                                    int APrevFocusedDataRecordIndex, int AFocusedDataRecordIndex,
                                                    bool ANewItemRecordFocusingChanged)
{
    // The navigators are refreshed whether or not the application listens, so this has to stay
    // ahead of the early return.
    if (Control() != nullptr)
        Control()->RefreshNavigators();
    if (!FOnFocusedRecordChanged)
        return;
    TvlCustomGridRecord* focused = ViewData()->GetRecordByIndex(AFocusedRecordIndex);
    // When the data record is the same and only its row has changed, say from 2 to 7 after
    // sorting, the old row index now names a different record. The focused record is therefore
    // passed as the previous one too.
    TvlCustomGridRecord* previous = APrevFocusedDataRecordIndex == AFocusedDataRecordIndex
                                        ? focused
                                        : ViewData()->GetRecordByIndex(APrevFocusedRecordIndex);
    FOnFocusedRecordChanged(this, previous, focused, ANewItemRecordFocusingChanged);
}

bool TvlCustomGridTableView::DoCustomDrawCell(TvlCanvas* ACanvas, TvlGridTableDataCellViewInfo* AViewInfo)
{
    // The flag starts as false, so without a handler the caller draws the cell itself. The part
    // background below follows the same convention.
    bool done = false;
    if (FOnCustomDrawCell)
        FOnCustomDrawCell(this, ACanvas, AViewInfo, done);
    return done;
}

bool TvlCustomGridTableView::DoCustomDrawPartBackground(TvlCanvas* ACanvas, TvlCustomGridCellViewInfo* AViewInfo)
{
    bool done = false;
    if (FOnCustomDrawPartBackground)
        FOnCustomDrawPartBackground(this, ACanvas, AViewInfo, done);
    return done;
}

void TvlCustomGridTableView::DoEditChanged(TvlCustomGridTableItem* AItem)
{
    if (FOnEditChanged)
        FOnEditChanged(this, AItem);
}

void TvlCustomGridTableView::DoEditKeyDown(TvlCustomGridTableItem* AItem, TvlCustomEdit* AEdit, uint16_t& Key, TShiftState Shift)
{
    // The key is passed by reference, so a handler can change it and the caller goes on with the
    // changed value. This holds for the key press and key up events as well.
    if (FOnEditKeyDown)
        FOnEditKeyDown(this, AItem, AEdit, Key, Shift);
}

void TvlCustomGridTableView::DoEditKeyPress(TvlCustomGridTableItem* AItem, TvlCustomEdit* AEdit, QChar& Key)
{
    if (FOnEditKeyPress)
        FOnEditKeyPress(this, AItem, AEdit, Key);
}

void TvlCustomGridTableView::DoEditKeyUp(TvlCustomGridTableItem* AItem, TvlCustomEdit* AEdit, uint16_t& Key, TShiftState Shift)
{
    if (FOnEditKeyUp)
        FOnEditKeyUp(this, AItem, AEdit, Key, Shift);
}

void TvlCustomGridTableView::DoEditValueChanged(TvlCustomGridTableItem* AItem)
{
    if (FOnEditValueChanged)
        FOnEditValueChanged(this, AItem);
}

bool TvlCustomGridTableView::DoFilterCustomization()
{
    // False without a handler, so the caller goes on as usual; the same applies to the filter
    // dialog below.
    bool done = false;
    if (FOnFilterCustomization)
        FOnFilterCustomization(this, done);
    return done;
}

bool TvlCustomGridTableView::DoFilterDialogShow(TvlCustomGridTableItem* AItem)
{
    bool done = false;
    if (FOnFilterDialogShow)
        FOnFilterDialogShow(this, AItem, done);
    return done;
}

void TvlCustomGridTableView::DoGetCellHeight(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem,
                                             TvlGridTableDataCellViewInfo* ACellViewInfo, int& AHeight)
{
    // AHeight comes in with the height worked out so far and keeps it unless a handler changes it.
    // Merely assigning a handler makes IsRecordHeightDependingOnData true, so a data change then
    // costs a full update instead of one row.
    if (FOnGetCellHeight)
        FOnGetCellHeight(this, ARecord, AItem, ACellViewInfo, AHeight);
}

void TvlCustomGridTableView::DoGetDragDropText(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem, String& AText)
{
    // The text is set before the event, so a handler starts from the cell's display text and may
    // replace it. Without a record or an item the text is empty, whatever the caller passed in.
    AText = ARecord != nullptr && AItem != nullptr ? ARecord->GetDisplayText(AItem->Index()) : String();
    if (FOnGetDragDropText)
        FOnGetDragDropText(this, ARecord, AItem, AText);
}

void TvlCustomGridTableView::DoInitEdit(TvlCustomGridTableItem* AItem, TvlCustomEdit* AEdit)
{
    if (FOnInitEdit)
        FOnInitEdit(this, AItem, AEdit);
}

void TvlCustomGridTableView::DoInitEditValue(TvlCustomGridTableItem* AItem, TvlCustomEdit* AEdit, Variant& AValue)
{
    // The value is passed by reference, so a handler can put another one into the editor than the
    // record holds.
    if (FOnInitEditValue)
        FOnInitEditValue(this, AItem, AEdit, AValue);
}

void TvlCustomGridTableView::DoInitFilteringDateRanges(TvlCustomGridTableItem* AItem, TvlGridDateRanges* ADateRanges)
{
    // Unlike the other events here, this one and the one for grouping ranges pass the item as the
    // sender and not the view.
    if (FOnInitFilteringDateRanges)
        FOnInitFilteringDateRanges(AItem, ADateRanges);
}

void TvlCustomGridTableView::DoInitGroupingDateRanges(TvlCustomGridTableItem* AItem, TvlGridDateRanges* ADateRanges)
{
    if (FOnInitGroupingDateRanges)
        FOnInitGroupingDateRanges(AItem, ADateRanges);
}

void TvlCustomGridTableView::DoSelectionChanged()
{
    if (FOnSelectionChanged)
        FOnSelectionChanged(this);
}
