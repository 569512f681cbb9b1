// vlGridCustomTableViewItems.cpp - the items of a record view: caption,
// editor properties (own, repository, default) with their listeners,
// capabilities, width rules, visibility, sorting and grouping forwarding,
// the shared cell style, stored layout; and the item options and styles.
#include <algorithm>

#include "platform/rtl/StringList.h"
#include "ui/data/vlDataStorage.h"
#include "ui/editors/vlTextEdit.h"
#include "ui/foundation/vlControls.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomTableView.h"
#include "ui/grid/vlGridCustomTableViewDateRanges.h"
#include "ui/grid/vlGridCustomTableViewFilterMRU.h"
#include "ui/grid/vlGridCustomTableViewInfo.h"

namespace {

// Shows the hourglass for its lifetime (also when an exception leaves).
class THourglass {
public:
    THourglass() { ShowHourglassCursor(); }
    ~THourglass() { HideHourglassCursor(); }
    // A copy would hide the cursor a second time for one showing, so copying is ruled out.
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

// While a view assigns items, sort and group positions wait in its lists.
// A position no view can hold (a damaged layout's) never sizes the list:
// one below zero is passed over, one past the items goes after the others.
void putPending(std::vector<TvlCustomGridTableItem*>& AList, int APosition, TvlCustomGridTableItem* AItem)
{
    // Callers pass -1 on to the real change themselves and come here only for other values, so
    // this catches other negative positions.
    if (APosition < 0)
        return;
    // The item must already belong to a view here; SetSortIndex and SetGroupIndex check for one
    // before they call.
    const int itemCount = AItem->GridView()->ItemCount();
    // With 5 items and an empty list, position 9 becomes max(0, 5) = 5 and the list grows to 6
    // entries. A second position past the items then gets max(6, 5) = 6, so such items line up in
    // the order they arrive instead of overwriting each other.
    if (APosition >= itemCount)
        APosition = std::max(int(AList.size()), itemCount);
    // Growing fills the gap with nulls: position 2 in an empty list leaves entries 0 and 1 null
    // until their items arrive, so whoever reads the list must expect holes.
    if (size_t(APosition) >= AList.size())
        AList.resize(size_t(APosition) + 1, nullptr);
    // Two items that name the same position within the item count share one slot, and the later
    // one replaces the earlier.
    AList[size_t(APosition)] = AItem;
}

// A null editor supports nothing. Since getPropertiesValue yields null for an item without a view,
// the capability tests that begin with this call stop here before they reach the view's options.
bool supports(TvlCustomEditProperties* AProperties, uint32_t AOperation)
{
    return AProperties != nullptr && (AProperties->GetSupportedOperations() & AOperation) != 0;
}

}  // namespace

// ---- item options ------------------------------------------------------------------------------

TvlCustomGridTableView* TvlCustomGridTableItemCustomOptions::GetGridView() const { return FItem->GridView(); }

void TvlCustomGridTableItemCustomOptions::Changed(TvlViewChangeKind AKind) { FItem->Changed(AKind); }

TPersistent* TvlCustomGridTableItemCustomOptions::GetOwner() const { return FItem; }

// Options of any descent end quietly here, because the derived Assign has already copied what it
// knows. Only a source of another kind goes on to TPersistent::Assign. Without the test, even a
// successful copy would end up there.
void TvlCustomGridTableItemCustomOptions::Assign(const TPersistent* Source)
{
    if (dynamic_cast<const TvlCustomGridTableItemCustomOptions*>(Source) != nullptr)
        return;
    TPersistent::Assign(Source);
}

// Turning the option off also closes an editor that is open on this item. The flag is stored
// before that, so code that runs during the closing already sees editing as disallowed.
void TvlCustomGridTableItemOptions::SetEditing(bool Value)
{
    if (FEditing == Value)
        return;
    FEditing = Value;
    if (!Value && Item()->Editing())
        Item()->SetEditing(false);
    Changed(vckLayout);
}

// The view keeps a list of filterable items, so it is refreshed before the layout change is
// reported.
void TvlCustomGridTableItemOptions::SetFiltering(bool Value)
{
    if (FFiltering == Value)
        return;
    FFiltering = Value;
    Item()->filterableItemsChanged();
    Changed(vckLayout);
}

void TvlCustomGridTableItemOptions::SetFilteringFilteredItemsList(bool Value)
{
    vlGridSetOption(this, FFilteringFilteredItemsList, Value, vckProperty);
}
void TvlCustomGridTableItemOptions::SetFilteringMRUItemsList(bool Value)
{
    vlGridSetOption(this, FFilteringMRUItemsList, Value, vckProperty);
}
void TvlCustomGridTableItemOptions::SetFilteringPopup(bool Value) { vlGridSetOption(this, FFilteringPopup, Value, vckSize); }
void TvlCustomGridTableItemOptions::SetFilteringPopupMultiSelect(bool Value)
{
    vlGridSetOption(this, FFilteringPopupMultiSelect, Value, vckProperty);
}

// Focus is given up after the flag is stored, so CanFocus already answers false for this item
// while SetFocused looks for a successor.
void TvlCustomGridTableItemOptions::SetFocusing(bool Value)
{
    if (FFocusing == Value)
        return;
    FFocusing = Value;
    if (!Value)
        Item()->SetFocused(false);
    Changed(vckProperty);
}

void TvlCustomGridTableItemOptions::SetGrouping(bool Value) { vlGridSetOption(this, FGrouping, Value, vckProperty); }

// The option affects how the data is filtered and not just how it is drawn, so the data controller
// refreshes instead of the view being told of a change. An item without a view just keeps the
// flag.
void TvlCustomGridTableItemOptions::SetIgnoreTimeForFiltering(bool Value)
{
    if (FIgnoreTimeForFiltering == Value)
        return;
    FIgnoreTimeForFiltering = Value;
    if (TvlCustomDataController* controller = Item()->dataControllerOfView())
        controller->Refresh();
}

// A running search is cancelled while the option is still on; the flag falls only afterwards, so
// the cancelling code works in the state in which the search was started.
void TvlCustomGridTableItemOptions::SetIncSearch(bool Value)
{
    if (FIncSearch == Value)
        return;
    if (!Value)
        Item()->cancelIncSearching();
    FIncSearch = Value;
    Changed(vckProperty);
}

void TvlCustomGridTableItemOptions::SetMoving(bool Value) { vlGridSetOption(this, FMoving, Value, vckProperty); }

void TvlCustomGridTableItemOptions::SetShowCaption(bool Value)
{
    if (FShowCaption == Value)
        return;
    // Runs before the flag changes, so whatever reacts to it can still read the old state through
    // ShowCaption().
    ShowCaptionChanging();
    FShowCaption = Value;
    Changed(vckSize);
}

void TvlCustomGridTableItemOptions::SetShowEditButtons(TvlGridItemShowEditButtons Value)
{
    vlGridSetOption(this, FShowEditButtons, Value, vckSize);
}

// Sorting may have to compare other values now, text instead of stored values or the reverse, so
// the controller refreshes its data. Item's IsSortingByDisplayText turns this setting into the
// answer.
void TvlCustomGridTableItemOptions::SetSortByDisplayText(TvlGridItemSortByDisplayText Value)
{
    if (FSortByDisplayText == Value)
        return;
    FSortByDisplayText = Value;
    if (TvlCustomDataController* controller = Item()->dataControllerOfView())
        controller->Refresh();
}

void TvlCustomGridTableItemOptions::SetSorting(bool Value) { vlGridSetOption(this, FSorting, Value, vckProperty); }

// Each value goes through its setter, so the side effects happen too: an editor closes, focus
// moves on, a search is cancelled, and options that stay the same report nothing.
void TvlCustomGridTableItemOptions::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlCustomGridTableItemOptions*>(Source)) {
        SetEditing(source->Editing());
        SetFiltering(source->Filtering());
        SetFilteringFilteredItemsList(source->FilteringFilteredItemsList());
        SetFilteringMRUItemsList(source->FilteringMRUItemsList());
        SetFilteringPopup(source->FilteringPopup());
        SetFilteringPopupMultiSelect(source->FilteringPopupMultiSelect());
        SetFocusing(source->Focusing());
        SetGrouping(source->Grouping());
        SetIgnoreTimeForFiltering(source->IgnoreTimeForFiltering());
        SetIncSearch(source->IncSearch());
        SetMoving(source->Moving());
        SetShowCaption(source->ShowCaption());
        SetShowEditButtons(source->ShowEditButtons());
        SetSortByDisplayText(source->SortByDisplayText());
        SetSorting(source->Sorting());
    }
    TvlCustomGridTableItemCustomOptions::Assign(Source);
}

// ---- item styles ---------------------------------------------------------------------------------

TvlCustomGridTableItemStyles::TvlCustomGridTableItemStyles(TvlCustomGridTableItem* AItem) : TvlCustomGridStyles(AItem), FItem(AItem) {}

TvlCustomGridView* TvlCustomGridTableItemStyles::GetGridView() const { return FItem->gridViewBase(); }

void TvlCustomGridTableItemStyles::SetOnGetContentStyle(const TvlGridGetCellStyleEvent& Value)
{
    if (FOnGetContentStyle == Value)
        return;
    FOnGetContentStyle = Value;
    FItem->Changed(vckProperty);
}

// The base part is copied first; the content style and its event follow only when the source is an
// item's styles as well.
void TvlCustomGridTableItemStyles::Assign(const TPersistent* Source)
{
    TvlCustomGridStyles::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlCustomGridTableItemStyles*>(Source)) {
        SetContent(source->Content());
        SetOnGetContentStyle(source->OnGetContentStyle());
    }
}

// ---- item -----------------------------------------------------------------------------------------

TvlCustomGridTableItem::TvlCustomGridTableItem(TComponent* AOwner) : TvlComponent(AOwner) { CreateSubObjects(); }

// The order matters. Destroying() comes first, so the steps after it find IsDestroying() true:
// getRepositoryItemValue attaches to no default editor, RecalculatePropertiesValue refreshes no
// data and PropertiesChanged reports nothing. The item then stops observing both repository items
// before it leaves the view.
TvlCustomGridTableItem::~TvlCustomGridTableItem()
{
    Destroying();
    SetRepositoryItem(nullptr);
    forgetLastDefaultRepositoryItem();
    leaveView();
    DestroySubObjects();
    FSharedEditViewData.reset();
    FCellStyle.reset();
}

// What is returned is a factory function, which CreateSubObjects calls with the item. A derived
// item can name another options class this way without changing the creation code.
TvlCustomGridTableItem::TOptionsClass TvlCustomGridTableItem::GetOptionsClass() const
{
    return &vlGridCreate<TvlCustomGridTableItemOptions, TvlCustomGridTableItemOptions, TvlCustomGridTableItem*>;
}

TvlCustomGridTableItem::TStylesClass TvlCustomGridTableItem::GetStylesClass() const
{
    return &vlGridCreate<TvlCustomGridTableItemStyles, TvlCustomGridTableItemStyles, TvlCustomGridTableItem*>;
}

void TvlCustomGridTableItem::CreateSubObjects()
{
    FFilteringDateRanges = std::make_unique<TvlGridFilteringDateRanges>();
    FGroupingDateRanges = std::make_unique<TvlGridGroupingDateRanges>();
    FOptions = GetOptionsClass()(this);
    FStyles = GetStylesClass()(this);
}

void TvlCustomGridTableItem::DestroySubObjects()
{
    FProperties.reset();
    FStyles.reset();
    FOptions.reset();
    FGroupingDateRanges.reset();
    FFilteringDateRanges.reset();
}

void TvlCustomGridTableItem::recreateSubObjects()
{
    DestroySubObjects();
    CreateSubObjects();
}

bool TvlCustomGridTableItem::IsDestroying() const { return ComponentState().Contains(csDestroying); }

// An item also counts as loading while its view loads. FIgnoreLoadingStatus overrides both, which
// makes SetWidth and SetMinWidth act at once even during a load.
bool TvlCustomGridTableItem::IsLoading() const
{
    if (FIgnoreLoadingStatus)
        return false;
    return ComponentState().Contains(csLoading) || (FGridView != nullptr && gridViewBase()->IsLoading());
}

// An item without a view has nobody to tell, so setters may call this at any time.
void TvlCustomGridTableItem::Changed(TvlViewChangeKind AKind)
{
    if (FGridView != nullptr)
        gridViewBase()->Changed(AKind);
}

// ---- caption

String TvlCustomGridTableItem::Caption() const { return FIsCaptionAssigned ? FCaption : GetDefaultCaption(); }

// Setting the text that already shows changes nothing. In particular, giving an unassigned caption
// its own default text leaves it unassigned, so it keeps following the default; with default
// "Name", SetCaption("Name") does not freeze it, while SetCaption("Title") does.
void TvlCustomGridTableItem::SetCaption(const String& Value)
{
    if (Value == Caption() && (FIsCaptionAssigned || Value == GetDefaultCaption()))
        return;
    FCaption = Value;
    FIsCaptionAssigned = true;
    CaptionChanged();
}

// An assigned caption equal to the default is not worth storing: after "Title" is set back to the
// default "Name" the flag is still true, yet this answers false.
bool TvlCustomGridTableItem::IsCaptionStored() const { return FIsCaptionAssigned && FCaption != GetDefaultCaption(); }

void TvlCustomGridTableItem::SetAlternateCaption(const String& Value)
{
    if (FAlternateCaption == Value)
        return;
    FAlternateCaption = Value;
    CaptionChanged();
}

// An empty alternate caption means none was given, so an empty text cannot be forced;
// GetCaptionForAlternate answers instead.
String TvlCustomGridTableItem::GetAlternateCaption() const
{
    return FAlternateCaption.isEmpty() ? GetCaptionForAlternate() : FAlternateCaption;
}

void TvlCustomGridTableItem::SetTag(int Value)
{
    if (FTag == Value)
        return;
    FTag = Value;
    Changed(vckProperty);
}

// ---- editor properties

String TvlCustomGridTableItem::PropertiesClassName() const
{
    return FPropertiesClass != nullptr ? FPropertiesClass->ClassName : String();
}

void TvlCustomGridTableItem::SetPropertiesClassName(const String& Value)
{
    SetPropertiesClass(GetRegisteredEditProperties()->FindByClassName(Value));
}

// Replaces the item's own editor properties with a fresh object of the given class, or with none
// for null. Settings of the former object are lost, and the same class again is ignored, so this
// cannot serve to reset the properties.
void TvlCustomGridTableItem::SetPropertiesClass(TvlClass Value)
{
    if (FPropertiesClass == Value)
        return;
    // An in-place editor built on the old properties has to go while they still exist, because the
    // editing controller finds it by that pointer.
    if (FProperties != nullptr)
        releaseInplaceEditor(FProperties.get());
    FPropertiesClass = Value;
    FProperties.reset();
    if (Value != nullptr) {
        FProperties = CreateEditProperties(Value, this);
        if (FProperties != nullptr)
            FProperties->OnPropertiesChanged = TNotifyEvent(this, &TvlCustomGridTableItem::propertiesChangedHandler);
    }
    // FPropertiesValue may still point to the object released above. It has to be worked out anew
    // before PropertiesChanged and its listeners can look at it.
    RecalculatePropertiesValue();
    PropertiesChanged();
}

// Copies settings only into properties that exist. SetPropertiesClass has to come first, otherwise
// the call does nothing.
void TvlCustomGridTableItem::SetProperties(const TvlCustomEditProperties* Value)
{
    if (FProperties != nullptr && Value != nullptr)
        FProperties->Assign(Value);
}

// Called when the item's own properties change. In a pattern with clones the change is not passed
// on from here.
void TvlCustomGridTableItem::propertiesChangedHandler(TObject*)
{
    if (!isPatternView())
        PropertiesChanged();
}

// Moves the item from one shared editor to another. The item stops observing the old one and drops
// an in-place editor made from it before the pointer changes, then observes the new one. Null
// returns the item to its own properties or, failing those, to the default editor.
void TvlCustomGridTableItem::SetRepositoryItem(TvlEditRepositoryItem* Value)
{
    if (FRepositoryItem == Value)
        return;
    if (FRepositoryItem != nullptr) {
        FRepositoryItem->DetachObserver(this);
        releaseInplaceEditor(FRepositoryItem->Properties());
    }
    FRepositoryItem = Value;
    if (FRepositoryItem != nullptr)
        FRepositoryItem->AttachObserver(this);
    RecalculatePropertiesValue();
    PropertiesChanged();
}

// The default editor is tested first: losing it means the value is worked out again, while losing
// the assigned one is the same as assigning null. In both cases no pointer to the freed item is
// kept in that field.
void TvlCustomGridTableItem::RepositoryItemFreed(TvlEditRepositoryItem* AItem)
{
    if (AItem == FLastUsedDefaultRepositoryItem) {
        forgetLastDefaultRepositoryItem();
        RecalculatePropertiesValue();
    } else if (AItem == FRepositoryItem)
        SetRepositoryItem(nullptr);
}

void TvlCustomGridTableItem::ItemPropertiesChanged(TvlEditRepositoryItem*)
{
    if (!isPatternView())
        PropertiesChanged();
}

void TvlCustomGridTableItem::forgetLastDefaultRepositoryItem()
{
    if (FLastUsedDefaultRepositoryItem == nullptr)
        return;
    // The assigned repository item and the last default can be the same object. The item must then
    // stay its observer for the sake of FRepositoryItem, so only the second pointer is cleared.
    if (FLastUsedDefaultRepositoryItem != FRepositoryItem)
        FLastUsedDefaultRepositoryItem->DetachObserver(this);
    FLastUsedDefaultRepositoryItem = nullptr;
}

// The assigned repository item wins; otherwise the data binding's default is used, and the item
// observes it to hear of changes and of its end. The caller must have run
// forgetLastDefaultRepositoryItem first, or the registration with the former default would be left
// behind.
TvlCustomEditProperties* TvlCustomGridTableItem::getRepositoryItemValue()
{
    if (FRepositoryItem != nullptr)
        return FRepositoryItem->Properties();
    // An item on its way out must not register as an observer again, since nothing would take that
    // registration back.
    if (IsDestroying())
        return nullptr;
    TvlEditRepositoryItem* defaultItem = defaultRepositoryItem();
    if (defaultItem == nullptr)
        return nullptr;
    defaultItem->AttachObserver(this);
    FLastUsedDefaultRepositoryItem = defaultItem;
    return defaultItem->Properties();
}

// Chooses the editor in this order: the repository item, the item's own properties, the binding's
// default. With both a repository item and own properties set, the repository item is used and the
// own ones wait until it is removed. Without a view there is no editor at all.
TvlCustomEditProperties* TvlCustomGridTableItem::getPropertiesValue()
{
    forgetLastDefaultRepositoryItem();
    if (FGridView == nullptr)
        return nullptr;
    if (FRepositoryItem == nullptr && FProperties != nullptr)
        return FProperties.get();
    return getRepositoryItemValue();
}

// Stores the choice in FPropertiesValue, which the capability tests and measuring read. Call it
// after anything that takes part in the choice changes: the view, the own class, the repository
// item or the value type.
void TvlCustomGridTableItem::RecalculatePropertiesValue()
{
    FPropertiesValue = getPropertiesValue();
    if (!IsDestroying() && FPropertiesValue != nullptr)
        if (TvlCustomDataController* controller = dataControllerOfView())
            controller->Refresh();
}

// Tells the view that the editor behaves differently now. The filterable items are renewed first,
// because support for filtering comes from the editor.
void TvlCustomGridTableItem::PropertiesChanged()
{
    if (FGridView == nullptr || viewIgnoresPropertiesChanges())
        return;
    if (!IsDestroying())
        filterableItemsChanged();
    if (IsDestroying())
        return;
    TvlCustomDataController* controller = dataControllerOfView();
    // If the item is sorted, its order may depend on the editor's texts, so the controller
    // refreshes and no separate size change is reported. Otherwise the view only needs to measure
    // again.
    if (controller == nullptr || !controller->RefreshIfItemSorted(FIndex))
        Changed(vckSize);
}

// One shared repository editor can serve several items, each with its own data binding. The
// provider is therefore set again each time properties are handed out, and not once when they are
// chosen.
void TvlCustomGridTableItem::InitProperties(TvlCustomEditProperties* AProperties)
{
    if (AProperties == nullptr)
        return;
    AProperties->LockUpdate(true);
    AProperties->SetDefaultValuesProvider(defaultValuesProvider());
    AProperties->LockUpdate(false);
}

TvlCustomEditProperties* TvlCustomGridTableItem::GetProperties()
{
    InitProperties(FPropertiesValue);
    return FPropertiesValue;
}

// The OnGetProperties handler starts from the item's usual editor and may swap it for this record.
// The result is not prepared yet and may be null; GetRecordProperties adds the provider.
TvlCustomEditProperties* TvlCustomGridTableItem::DoGetProperties(TvlCustomGridRecord* ARecord)
{
    TvlCustomEditProperties* result = FPropertiesValue;
    if (FOnGetProperties.Assigned())
        FOnGetProperties(this, ARecord, result);
    return result;
}

TvlCustomEditProperties* TvlCustomGridTableItem::GetRecordProperties(TvlCustomGridRecord* ARecord)
{
    TvlCustomEditProperties* result = DoGetProperties(ARecord);
    InitProperties(result);
    return result;
}

void TvlCustomGridTableItem::DoGetPropertiesForEdit(TvlCustomGridRecord* ARecord, TvlCustomEditProperties*& AProperties)
{
    if (FOnGetPropertiesForEdit.Assigned())
        FOnGetPropertiesForEdit(this, ARecord, AProperties);
}

// An explicit option decides alone. By default a data text handler means sorting by text, since
// the stored value is then not what the user sees; after that the editor is asked, but only when
// ACheckProperties is true.
bool TvlCustomGridTableItem::IsSortingByDisplayText(bool ACheckProperties)
{
    switch (FOptions->SortByDisplayText()) {
    case isbtOn:
        return true;
    case isbtOff:
        return false;
    default:
        if (FOnGetDataText.Assigned())
            return true;
        return ACheckProperties && supports(FPropertiesValue, vlesoSortingByDisplayText);
    }
}

// ---- capabilities

bool TvlCustomGridTableItem::CanAutoHeight() { return supports(FPropertiesValue, vlesoAutoHeight); }

// Without AVisually this answers whether the item can be filtered at all. With it, the view's
// customizing option and the item's popup option must also allow the user to do it, so an item can
// be filterable by code and yet offer no button.
bool TvlCustomGridTableItem::CanFilter(bool AVisually)
{
    if (!supports(FPropertiesValue, vlesoFiltering) || !FOptions->Filtering())
        return false;
    return !AVisually || (viewOptionsCustomize()->ItemFiltering() && FOptions->FilteringPopup());
}

// Grouping asks the editor for sorting support, because there is no separate grouping bit tested
// here. The view's and the item's options must both agree.
bool TvlCustomGridTableItem::CanGroup()
{
    return supports(FPropertiesValue, vlesoSorting) && viewOptionsCustomize()->ItemGrouping() && FOptions->Grouping();
}

// An item that is first and last at once is the only one left, and hiding it would leave no items
// showing. For the others the right to hide is the right to move.
bool TvlCustomGridTableItem::CanHide() { return !(IsFirst() && IsLast()) && CanMove(); }

bool TvlCustomGridTableItem::CanHorzSize() const { return !HasFixedWidth(); }

bool TvlCustomGridTableItem::CanIncSearch()
{
    return supports(FPropertiesValue, vlesoIncSearch) && viewOptionsBehavior()->IncSearch() && FOptions->IncSearch();
}

// At design time the options are passed over, so the item can be moved even when users may not do
// so. At run time the view's options are read, so the item must have a view.
bool TvlCustomGridTableItem::CanMove() const
{
    return ComponentState().Contains(csDesigning) || (viewOptionsCustomize()->ItemMoving() && FOptions->Moving());
}

bool TvlCustomGridTableItem::CanSort()
{
    return supports(FPropertiesValue, vlesoSorting) && viewOptionsCustomize()->ItemSorting() && FOptions->Sorting();
}

bool TvlCustomGridTableItem::CanInitEditing()
{
    TvlCustomDataController* controller = dataControllerOfView();
    return controller != nullptr && controller->CanInitEditing(FIndex);
}

bool TvlCustomGridTableItem::IsEditingAllowed() const
{
    return viewOptionsData()->Editing() && FOptions->Editing();
}

// The item's own setting goes first and the view's setting applies only when the item leaves it
// open. In that last case the item must belong to a view.
bool TvlCustomGridTableItem::ShowButtons(bool AIsFocusedRecord) const
{
    switch (FOptions->ShowEditButtons()) {
    case isebAlways:
        return true;
    case isebNever:
        return false;
    default:
        switch (viewOptionsView()->ShowEditButtons()) {
        case gsebAlways:
            return true;
        case gsebForFocusedRecord:
            return AIsFocusedRecord;
        default:
            return false;
        }
    }
}

// ---- width

void TvlCustomGridTableItem::CheckWidthValue(int& Value) const
{
    Value = std::max(Value, GetMinWidth());
}

int TvlCustomGridTableItem::Width() const { return FIsWidthAssigned ? FWidth : GetDefaultWidth(); }

// After loading, a width equal to the current one is ignored, so an item still on its default
// stays unassigned: with default 64, SetWidth(64) changes nothing. During loading the same 64 is
// kept as an assigned width, and no change is reported.
void TvlCustomGridTableItem::SetWidth(int Value)
{
    CheckWidthValue(Value);
    const bool loading = IsLoading();
    if (!loading && Value == Width())
        return;
    FWidth = Value;
    FIsWidthAssigned = true;
    if (!loading)
        Changed(vckSize);
}

// An item of fixed width cannot get narrower than it is, so its width is its minimum. The stored
// FMinWidth is left alone and counts again once the width is no longer fixed.
int TvlCustomGridTableItem::MinWidth() const { return HasFixedWidth() ? Width() : FMinWidth; }

// Negative values count as 0. Once loaded, an item narrower than the new minimum is widened: at
// width 64, a minimum of 100 calls SetWidth(100), which reports the change itself. If the width is
// enough, only the size change is reported.
void TvlCustomGridTableItem::SetMinWidth(int Value)
{
    Value = std::max(Value, 0);
    if (FMinWidth == Value)
        return;
    FMinWidth = Value;
    // During loading the width may not have been read yet, so it is not corrected against the new
    // minimum here.
    if (IsLoading())
        return;
    if (Width() < GetMinWidth())
        SetWidth(GetMinWidth());
    else
        Changed(vckSize);
}

void TvlCustomGridTableItem::SetBestFitMaxWidth(int Value)
{
    Value = std::max(Value, 0);
    if (FBestFitMaxWidth == Value)
        return;
    FBestFitMaxWidth = Value;
    Changed(vckProperty);
}

void TvlCustomGridTableItem::SetHeaderAlignmentHorz(TAlignment Value)
{
    if (FHeaderAlignmentHorz == Value)
        return;
    FHeaderAlignmentHorz = Value;
    FIsHeaderAlignmentHorzAssigned = true;
    Changed(vckLayout);
}

void TvlCustomGridTableItem::SetHeaderAlignmentVert(TvlAlignmentVert Value)
{
    if (FHeaderAlignmentVert == Value)
        return;
    FHeaderAlignmentVert = Value;
    FIsHeaderAlignmentVertAssigned = true;
    Changed(vckLayout);
}

// Only the flags are cleared. FCaption and FWidth keep their old contents, but Caption() and
// Width() no longer look at them and answer with the defaults.
void TvlCustomGridTableItem::RestoreDefaults()
{
    FIsCaptionAssigned = false;
    FIsHeaderAlignmentHorzAssigned = false;
    FIsHeaderAlignmentVertAssigned = false;
    FIsWidthAssigned = false;
    Changed(vckSize);
}

// A maximum of 0 means no limit. Otherwise the measured width is cut: 250 with a maximum of 120
// gives 120, while 90 stays 90.
int TvlCustomGridTableItem::GetBestFitWidth()
{
    const int result = CalculateBestFitWidth();
    return FBestFitMaxWidth != 0 ? std::min(result, FBestFitMaxWidth) : result;
}

// ---- visibility

void TvlCustomGridTableItem::SetVisibleForCustomization(bool Value)
{
    if (Value == GetVisibleForCustomization())
        return;
    FVisibleForCustomization = Value;
    VisibleForCustomizationChanged();
}

// ---- date-time grouping

void TvlCustomGridTableItem::SetDateTimeGrouping(TvlGridDateTimeGrouping Value)
{
    if (FDateTimeGrouping == Value)
        return;
    FDateTimeGrouping = Value;
    DateTimeGroupingChanged();
}

// ---- events

#define VL_ITEM_EVENT_SETTER(Name, Type, Kind)                         \
    void TvlCustomGridTableItem::Set##Name(const Type& Value)          \
    {                                                                  \
        F##Name = Value;                                               \
        Changed(Kind);                                                 \
    }

// These setters do not compare with the old handler, so each assignment reports a change.
// OnGetProperties reports a layout change where the others report a property change, because it
// can give records other editors.
VL_ITEM_EVENT_SETTER(OnCustomDrawCell, TvlGridTableDataCellCustomDrawEvent, vckProperty)
VL_ITEM_EVENT_SETTER(OnGetCellHint, TvlGridGetCellHintEvent, vckProperty)
VL_ITEM_EVENT_SETTER(OnGetDataText, TvlGridGetDataTextEvent, vckProperty)
VL_ITEM_EVENT_SETTER(OnGetDisplayText, TvlGridGetDisplayTextEvent, vckProperty)
VL_ITEM_EVENT_SETTER(OnGetFilterDisplayText, TvlGridGetFilterDisplayTextEvent, vckProperty)
VL_ITEM_EVENT_SETTER(OnGetFilterValues, TvlGridGetFilterValuesEvent, vckProperty)
VL_ITEM_EVENT_SETTER(OnGetProperties, TvlGridGetPropertiesEvent, vckLayout)
VL_ITEM_EVENT_SETTER(OnGetPropertiesForEdit, TvlGridGetPropertiesEvent, vckProperty)
VL_ITEM_EVENT_SETTER(OnGetStoredProperties, TvlGridTableItemGetStoredPropertiesEvent, vckProperty)
VL_ITEM_EVENT_SETTER(OnGetStoredPropertyValue, TvlGridTableItemGetStoredPropertyValueEvent, vckProperty)
VL_ITEM_EVENT_SETTER(OnSetStoredPropertyValue, TvlGridTableItemSetStoredPropertyValueEvent, vckProperty)
VL_ITEM_EVENT_SETTER(OnUserFiltering, TvlGridUserFilteringEvent, vckProperty)
VL_ITEM_EVENT_SETTER(OnInitFilteringDateRanges, TvlGridInitDateRangesEvent, vckProperty)
VL_ITEM_EVENT_SETTER(OnInitGroupingDateRanges, TvlGridInitDateRangesEvent, vckProperty)

#undef VL_ITEM_EVENT_SETTER

void TvlCustomGridTableItem::DoCustomDrawCell(TvlCanvas* ACanvas, TvlGridTableDataCellViewInfo* AViewInfo, bool& ADone)
{
    if (FOnCustomDrawCell.Assigned())
        FOnCustomDrawCell(FGridView, ACanvas, AViewInfo, ADone);
}

void TvlCustomGridTableItem::DoGetDataText(int ARecordIndex, String& AText)
{
    if (FOnGetDataText.Assigned())
        FOnGetDataText(this, ARecordIndex, AText);
}

void TvlCustomGridTableItem::DoGetDisplayText(TvlCustomGridRecord* ARecord, String& AText)
{
    if (FOnGetDisplayText.Assigned())
        FOnGetDisplayText(this, ARecord, AText);
}

// ---- cells

TvlCustomEditStyle* TvlCustomGridTableItem::GetCellStyle()
{
    if (FCellStyleUseCount == 0 && FCellStyle == nullptr)
        FCellStyle = CreateCellStyle();
    ++FCellStyleUseCount;
    return FCellStyle.get();
}

// The style goes with its last user. A call without a matching GetCellStyle is ignored, so the
// count cannot fall below zero.
void TvlCustomGridTableItem::ReleaseCellStyle()
{
    if (FCellStyleUseCount == 0)
        return;
    if (--FCellStyleUseCount == 0)
        FCellStyle.reset();
}

std::unique_ptr<TvlCustomEditStyle> TvlCustomGridTableItem::CreateCellStyle()
{
    auto result = std::make_unique<TvlEditStyle>(nullptr, csNormal, nullptr, true);
    // With the control's look and feel as master, cells follow the appearance of the grid. An item
    // without a view or control keeps the style's own.
    if (FGridView != nullptr && gridViewBase()->Control() != nullptr)
        result->LookAndFeel()->SetMasterLookAndFeel(gridViewBase()->Control()->LookAndFeel());
    return result;
}

// Loads one cell's colours and font into the style. The style is shared, so this has to be called
// again for each record before drawing or measuring with it.
void TvlCustomGridTableItem::InitStyle(TvlCustomEditStyle* AStyle, const TvlViewParams& AParams, bool AIsFocusedRecord)
{
    AStyle->SetColor(AParams.Color);
    AStyle->SetFont(AParams.Font);
    AStyle->SetTextColor(AParams.TextColor);
    AStyle->SetButtonTransparency(ShowButtons(AIsFocusedRecord) ? ebtNone : ebtHideInactive);
    AStyle->SetHotTrack(true);
}

// ---- stored layout

String TvlCustomGridTableItem::GetStoredObjectName() const
{
    if (FGridView != nullptr && viewStoresByID())
        return String::number(FID);
    return Name();
}

// Lists the names to be stored. Each built-in name here needs its branch in GetStoredPropertyValue
// and SetStoredPropertyValue; names added by the handler need the handlers called at the end of
// those two.
bool TvlCustomGridTableItem::GetStoredProperties(TStrings* AProperties)
{
    if (FPropertiesValue != nullptr)
        AProperties->Add(QStringLiteral("AlignmentHorz"));
    AProperties->Add(QStringLiteral("Index"));
    AProperties->Add(QStringLiteral("Visible"));
    AProperties->Add(QStringLiteral("SortOrder"));
    AProperties->Add(QStringLiteral("SortIndex"));
    AProperties->Add(QStringLiteral("WasVisibleBeforeGrouping"));
    if (FOnGetStoredProperties.Assigned())
        FOnGetStoredProperties(this, AProperties);
    return true;
}

// Enumerations are stored as small numbers, so their order of declaration is part of the stored
// layout. A name not known here goes to the handler, and without one AValue stays as it came in.
void TvlCustomGridTableItem::GetStoredPropertyValue(const String& AName, Variant& AValue)
{
    if (AName == QLatin1String("AlignmentHorz")) {
        if (FPropertiesValue != nullptr)
            AValue = static_cast<unsigned char>(FPropertiesValue->Alignment()->Horz());
    } else if (AName == QLatin1String("Index"))
        AValue = FIndex;
    else if (AName == QLatin1String("Visible"))
        AValue = Visible();
    else if (AName == QLatin1String("SortOrder"))
        AValue = static_cast<unsigned char>(SortOrder());
    else if (AName == QLatin1String("SortIndex"))
        AValue = SortIndex();
    else if (AName == QLatin1String("WasVisibleBeforeGrouping"))
        AValue = FWasVisibleBeforeGrouping;
    else if (FOnGetStoredPropertyValue.Assigned())
        FOnGetStoredPropertyValue(this, AName, AValue);
}

void TvlCustomGridTableItem::SetStoredPropertyValue(const String& AName, const Variant& AValue)
{
    if (AName == QLatin1String("AlignmentHorz")) {
        // The number is checked before the cast, because a stored layout can hold any integer and
        // the enumeration only the alignments between these two bounds.
        const int horz = AValue.AsInteger();
        if (horz < taLeftJustify || horz > taCenter)
            return;  // no alignment a layout can hold
        const auto alignment = TAlignment(horz);
        if (FPropertiesValue == nullptr || alignment == FPropertiesValue->Alignment()->Horz())
            return;
        // A repository or default editor is shared by other items and
        // editors: the item takes its own properties of that class and the
        // alignment goes there, never into the shared editor.
        if (FProperties == nullptr)
            SetPropertiesClass(FPropertiesValue->ClassInfo());
        if (FProperties != nullptr)
            FProperties->Alignment()->SetHorz(alignment);
    } else if (AName == QLatin1String("Index"))
        SetIndex(AValue.AsInteger());
    else if (AName == QLatin1String("Visible"))
        SetVisible(AValue.AsBoolean());
    else if (AName == QLatin1String("SortOrder")) {
        const int order = AValue.AsInteger();
        if (order < soNone || order > soDescending)
            return;
        // While the view restores its items, sort orders are queued as SetIndex queues positions.
        // SetSortOrder addresses the controller by FIndex, which the waiting positions may still
        // change.
        if (FGridView != nullptr && FGridView->IsRestoringItems())
            FGridView->FRestoringSortOrders.emplace_back(this, TvlDataSortOrder(order));
        else
            SetSortOrder(TvlDataSortOrder(order));
    }
    else if (AName == QLatin1String("SortIndex"))
        SetSortIndex(AValue.AsInteger());
    else if (AName == QLatin1String("WasVisibleBeforeGrouping"))
        FWasVisibleBeforeGrouping = AValue.AsBoolean();
    else if (FOnSetStoredPropertyValue.Assigned())
        FOnSetStoredPropertyValue(this, AName, AValue);
}

// ---- assignment

void TvlCustomGridTableItem::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomGridTableItem*>(Source);
    if (source == nullptr) {
        TvlComponent::Assign(Source);
        return;
    }
    SetAlternateCaption(source->AlternateCaption());
    SetBestFitMaxWidth(source->BestFitMaxWidth());
    // A source outside a view has no data binding. The item then keeps its own instead of being
    // cleared.
    if (source->DataBinding() != nullptr)
        SetDataBinding(source->DataBinding());
    // The flag is copied along with the text, so a caption that follows its default in the source
    // follows this item's default too. Going through SetCaption would have turned it into an
    // assigned one.
    FIsCaptionAssigned = source->FIsCaptionAssigned;
    FCaption = source->FCaption;
    CaptionChanged();
    SetDateTimeGrouping(source->DateTimeGrouping());
    SetGroupIndex(source->GroupIndex());
    FIsHeaderAlignmentHorzAssigned = source->FIsHeaderAlignmentHorzAssigned;
    SetHeaderAlignmentHorz(source->HeaderAlignmentHorz());
    FIsHeaderAlignmentVertAssigned = source->FIsHeaderAlignmentVertAssigned;
    SetHeaderAlignmentVert(source->HeaderAlignmentVert());
    // The field is read directly, because MinWidth() answers with the whole width when the source
    // has a fixed width.
    SetMinWidth(source->FMinWidth);
    FOptions->Assign(source->Options());
    // The class has to be set before the settings: SetProperties copies into an existing object
    // only. If the source has no own properties, both steps leave this item without any.
    SetPropertiesClass(source->PropertiesClass());
    SetProperties(source->Properties());
    SetRepositoryItem(source->RepositoryItem());
    // While the view assigns items, SetSortIndex and the SetGroupIndex call above leave the item
    // in the view's pending lists, as its neighbours may not be there yet.
    SetSortOrder(source->SortOrder());
    SetSortIndex(source->SortIndex());
    FStyles->Assign(source->Styles());
    SetTag(source->Tag());
    SetVisible(source->Visible());
    SetVisibleForCustomization(source->VisibleForCustomization());
    // Without an assigned width in the source the flag alone is enough, and Width() falls back to
    // the default. Otherwise SetWidth applies this item's own minimum, which was copied before.
    FIsWidthAssigned = source->FIsWidthAssigned;
    if (FIsWidthAssigned)
        SetWidth(source->FWidth);
    // The handlers are copied straight into the fields, so no change is reported for each of them
    // as their setters would do.
    FOnCustomDrawCell = source->FOnCustomDrawCell;
    FOnGetCellHint = source->FOnGetCellHint;
    FOnGetDataText = source->FOnGetDataText;
    FOnGetDisplayText = source->FOnGetDisplayText;
    FOnGetFilterDisplayText = source->FOnGetFilterDisplayText;
    FOnGetFilterValues = source->FOnGetFilterValues;
    FOnGetProperties = source->FOnGetProperties;
    FOnGetPropertiesForEdit = source->FOnGetPropertiesForEdit;
    FOnGetStoredProperties = source->FOnGetStoredProperties;
    FOnGetStoredPropertyValue = source->FOnGetStoredPropertyValue;
    FOnSetStoredPropertyValue = source->FOnSetStoredPropertyValue;
    FOnUserFiltering = source->FOnUserFiltering;
    FOnInitFilteringDateRanges = source->FOnInitFilteringDateRanges;
    FOnInitGroupingDateRanges = source->FOnInitGroupingDateRanges;
}

// ---- the view's side -------------------------------------------------------------------------------

TvlCustomGridTableView* TvlCustomGridTableItemStyles::GridView() const { return FItem->GridView(); }

// Content that the item's own style leaves open is taken from the view's styles, which get the
// record and the item. Other indexes, and items without a view, use the base class.
void TvlCustomGridTableItemStyles::DefaultViewParams(int Index, TObject* AData, TvlViewParams& AParams)
{
    if (Index == isContent && GridView() != nullptr)
        GridView()->Styles()->GetContentParams(static_cast<TvlCustomGridRecord*>(AData), FItem, AParams);
    else
        TvlCustomGridStyles::DefaultViewParams(Index, AData, AParams);
}

// The handler is asked only for a real record. With a null record, as best-fit measuring uses for
// the frame, the general content look is worked out without it.
void TvlCustomGridTableItemStyles::GetContentParams(TvlCustomGridRecord* ARecord, TvlViewParams& AParams)
{
    TvlStyle* style = nullptr;
    if (ARecord != nullptr && FOnGetContentStyle.Assigned())
        FOnGetContentStyle(GridView(), ARecord, FItem, style);
    ResolveViewParams(isContent, ARecord, style, AParams);
}

TvlCustomGridView* TvlCustomGridTableItem::gridViewBase() const { return FGridView; }

TvlGridDataController* TvlCustomGridTableItem::DataController() const
{
    return FGridView != nullptr ? FGridView->DataController() : nullptr;
}

TvlCustomDataController* TvlCustomGridTableItem::dataControllerOfView() const { return DataController(); }

TvlCustomGridTableOptionsBehavior* TvlCustomGridTableItem::viewOptionsBehavior() const { return FGridView->OptionsBehavior(); }
TvlCustomGridTableOptionsCustomize* TvlCustomGridTableItem::viewOptionsCustomize() const { return FGridView->OptionsCustomize(); }
TvlCustomGridTableOptionsData* TvlCustomGridTableItem::viewOptionsData() const { return FGridView->OptionsData(); }
TvlCustomGridTableOptionsView* TvlCustomGridTableItem::viewOptionsView() const { return FGridView->OptionsView(); }

// A pattern without clones counts as an ordinary view here, so its items react to changes
// themselves.
bool TvlCustomGridTableItem::isPatternView() const { return FGridView != nullptr && FGridView->IsPattern() && FGridView->CloneCount() > 0; }

// Changes of the properties of a pattern's items reach the clones through
// the pattern's synchronization; the pattern itself ignores them.
bool TvlCustomGridTableItem::viewIgnoresPropertiesChanges() const
{
    // For a clone the state of its pattern decides, so the clones' items stay quiet as well while
    // the pattern is being destroyed. The item must have a view; PropertiesChanged checks that
    // first.
    const TvlCustomGridView* view = FGridView;
    if (view->PatternGridView() != nullptr)
        view = view->PatternGridView();
    return view->IsDestroying();
}

bool TvlCustomGridTableItem::viewStoresByID() const { return FGridView->IsStoringNameMode(); }

void TvlCustomGridTableItem::filterableItemsChanged()
{
    if (FGridView != nullptr && !FGridView->IsDestroying())
        FGridView->RefreshFilterableItemsList();
}

void TvlCustomGridTableItem::releaseInplaceEditor(TvlCustomEditProperties* AProperties)
{
    if (auto* controller = FGridView != nullptr ? dynamic_cast<TvlCustomGridTableController*>(FGridView->Controller()) : nullptr)
        controller->EditingController()->RemoveEdit(AProperties);
}

TvlEditRepositoryItem* TvlCustomGridTableItem::defaultRepositoryItem() const
{
    return FDataBinding != nullptr ? FDataBinding->GetDefaultRepositoryItem() : nullptr;
}

IvlEditDefaultValuesProvider* TvlCustomGridTableItem::defaultValuesProvider() const
{
    return FDataBinding != nullptr ? FDataBinding->GetDefaultValuesProvider() : nullptr;
}

void TvlCustomGridTableItem::leaveView()
{
    if (FGridView != nullptr)
        FGridView->RemoveItem(this);
}

// Called with the new view or with null. The binding is created or dropped before the editor is
// worked out, since the default editor comes from the binding. The grouping ranges follow last and
// only for a view.
void TvlCustomGridTableItem::SetGridView(TvlCustomGridTableView* Value)
{
    FGridView = Value;
    if (Value != nullptr)
        CreateDataBinding();
    else
        DestroyDataBinding();
    RecalculatePropertiesValue();
    if (Value != nullptr)
        InitGroupingDateRanges();
}

// FGridView must be set already, because the view names the binding's class. The default value
// type is put in place at once, so the binding has a type from the start.
void TvlCustomGridTableItem::CreateDataBinding()
{
    FDataBinding = FGridView->GetItemDataBindingClass()(this);
    FDataBinding->SetValueTypeClass(FDataBinding->GetDefaultValueTypeClass());
}

void TvlCustomGridTableItem::DestroyDataBinding() { FDataBinding.reset(); }

// The binding object itself is not replaced, only filled from the given one. Without a view there
// is no binding and the call does nothing.
void TvlCustomGridTableItem::SetDataBinding(const TvlGridItemDataBinding* Value)
{
    if (FDataBinding != nullptr)
        FDataBinding->Assign(Value);
}

TComponent* TvlCustomGridTableItem::GetParentComponent() const { return FGridView; }

// A parent that is not a table view is ignored. Otherwise AddItem does the joining, so the view's
// list and the item's pointer are not set separately here.
void TvlCustomGridTableItem::SetParentComponent(TComponent* AParent)
{
    if (auto* view = dynamic_cast<TvlCustomGridTableView*>(AParent))
        view->AddItem(this);
}

String TvlCustomGridTableItem::GetDefaultCaption() const
{
    return FDataBinding != nullptr ? FDataBinding->GetDefaultCaption() : String();
}

// 64 is the width of an item that has no binding and so no field to ask.
int TvlCustomGridTableItem::GetDefaultWidth() const
{
    return FDataBinding != nullptr ? FDataBinding->GetDefaultWidth(true) : 64;
}

// While a layout is being restored the position only waits in the view's list: moving items one at
// a time would shift those already placed. Without a view there is no position to change, and
// FIndex stays as it is.
void TvlCustomGridTableItem::SetIndex(int Value)
{
    if (FGridView != nullptr && FGridView->IsRestoringItems()) {
        FGridView->FRestoringItems.emplace_back(this, Value);
        return;
    }
    if (FGridView != nullptr)
        FGridView->ChangeItemIndex(this, Value);
}

// A hidden item has a visible index below zero and is not the last one. With 4 visible items, only
// index 3 satisfies 3 + 1 == 4.
bool TvlCustomGridTableItem::IsLast() const
{
    return FGridView != nullptr && FVisibleIndex >= 0 && FVisibleIndex + 1 == FGridView->VisibleItemCount();
}

// Changing one item can change whether others actually show. The method therefore notes the actual
// visibility of all items, changes the flag, and reports each item whose state differs from the
// note.
void TvlCustomGridTableItem::SetVisible(bool Value)
{
    if (Value == GetVisible())
        return;
    if (FGridView == nullptr) {
        FVisible = Value;
        VisibleChanged();
        return;
    }
    // This has to be taken before FVisible changes; afterwards the old states could no longer be
    // told.
    std::vector<std::pair<TvlCustomGridTableItem*, bool>> before;
    for (int i = 0; i < FGridView->ItemCount(); ++i)
        before.emplace_back(FGridView->Items(i), FGridView->Items(i)->GetActuallyVisible());
    FVisible = Value;
    VisibleChanged();
    // The reports are bundled in one update, and the catch block makes sure that the update ends
    // even when a listener throws, since an open one would hold the view back for good.
    FGridView->BeginUpdate();
    try {
        // Only items whose state flipped get here, so the new state is the opposite of the noted
        // one and need not be asked again.
        for (const auto& [item, wasVisible] : before)
            if (item->GetActuallyVisible() != wasVisible)
                FGridView->ItemVisibilityChanged(item, !wasVisible);
    } catch (...) {
        FGridView->EndUpdate();
        throw;
    }
    FGridView->EndUpdate();
    if (FGridView->Controller() != nullptr)
        FGridView->Controller()->RefreshCustomizationForm();
}

void TvlCustomGridTableItem::VisibleForCustomizationChanged()
{
    if (FGridView != nullptr && FGridView->Controller() != nullptr)
        FGridView->Controller()->RefreshCustomizationForm();
    Changed(vckProperty);
}

void TvlCustomGridTableItem::CaptionChanged()
{
    if (FGridView != nullptr)
        FGridView->ItemCaptionChanged(this);
}

void TvlCustomGridTableItem::DataChanged()
{
    if (FDataBinding != nullptr)
        FDataBinding->Init();
}

// The ranges are rebuilt first, because the refresh that follows groups the records with them.
void TvlCustomGridTableItem::DateTimeGroupingChanged()
{
    InitGroupingDateRanges();
    if (TvlCustomDataController* controller = dataControllerOfView())
        controller->Refresh();
}

// Called after the binding gets another value type. The binding is set up again and then the
// editor is chosen anew, since the default editor comes from the binding.
void TvlCustomGridTableItem::ValueTypeClassChanged()
{
    if (FDataBinding != nullptr) {
        // Values of the former type mean nothing to the new one.
        FDataBinding->FilterMRUValueItems()->Clear();
        FDataBinding->Init();
    }
    RecalculatePropertiesValue();
    if (FProperties != nullptr)
        FProperties->Changed();
}

TvlGridDateTimeFilters TvlCustomGridTableItem::GetDateTimeFilters() const
{
    return FGridView != nullptr ? FGridView->DateTimeHandling()->Filters() : TvlGridDateTimeFilters();
}

// The default setting means that the view decides. Without a view the item's own setting is
// returned, even if it is the default.
TvlGridDateTimeGrouping TvlCustomGridTableItem::GetDateTimeGrouping() const
{
    if (FDateTimeGrouping != dtgDefault || FGridView == nullptr)
        return FDateTimeGrouping;
    return FGridView->DateTimeHandling()->Grouping();
}

// The binding test also covers the view: SetGridView creates a binding only together with a view
// and drops it when the view is gone.
bool TvlCustomGridTableItem::CanIgnoreTimeForFiltering() const
{
    return FDataBinding != nullptr && IsDateTimeValueTypeClass(FDataBinding->GetValueTypeClass()) &&
           FGridView->DateTimeHandling()->IgnoreTimeForFiltering() && FOptions->IgnoreTimeForFiltering();
}

bool TvlCustomGridTableItem::CanFilterUsingChecks() const
{
    return FGridView != nullptr && FGridView->Filtering()->ItemPopup()->MultiSelect() && FOptions->FilteringPopupMultiSelect();
}

// A list with check boxes has no recently used values, so the test for checks rules them out even
// when both options allow them.
bool TvlCustomGridTableItem::CanFilterMRUValueItems() const
{
    return FGridView != nullptr && FGridView->Filtering()->ItemMRUItemsList() && FOptions->FilteringMRUItemsList() &&
           !CanFilterUsingChecks();
}

bool TvlCustomGridTableItem::UseFilteredValuesForFilterList() const
{
    return FGridView != nullptr && FGridView->Filtering()->ItemFilteredItemsList() && FOptions->FilteringFilteredItemsList();
}

// Null stands for no particular record, and then the view's cell selection option decides. For a
// record, the record itself is asked.
bool TvlCustomGridTableItem::CanFocus(TvlCustomGridRecord* ARecord)
{
    if (!GetActuallyVisible() || !FOptions->Focusing() || FGridView == nullptr)
        return false;
    return ARecord == nullptr ? FGridView->OptionsSelection()->CellSelect() : ARecord->CanFocusCells();
}

// ---- focus and editing

TvlCustomGridRecord* TvlCustomGridTableItem::focusedRecord() const
{
    if (FGridView == nullptr || FGridView->ViewData() == nullptr)
        return nullptr;
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(FGridView->Controller()))
        return controller->GetFocusedRecord();
    return FGridView->ViewData()->GetRecordByIndex(FGridView->DataController()->GetFocusedRowIndex());
}

bool TvlCustomGridTableItem::Focused() const { return FGridView != nullptr && FGridView->FocusedItem() == this; }

// True takes the focus. False gives it up only if this item has it, so turning it off for another
// item does not disturb the focused one.
void TvlCustomGridTableItem::SetFocused(bool Value)
{
    if (FGridView == nullptr)
        return;
    // Through the controller: it draws the cells the focus leaves and
    // reaches, and closes an editor left behind.
    auto* controller = dynamic_cast<TvlCustomGridTableController*>(FGridView->Controller());
    const auto focus = [this, controller](TvlCustomGridTableItem* AItem) {
        if (controller != nullptr)
            controller->SetFocusedItem(AItem);
        else
            FGridView->SetFocusedItem(AItem);
    };
    if (Value) {
        focus(this);
        return;
    }
    if (!Focused())
        return;
    // The focus moves on to the next item of the record that takes it.
    const int count = FGridView->VisibleItemCount();
    TvlCustomGridRecord* record = focusedRecord();
    // The search goes round the visible items once and leaves out this one. With 4 visible items
    // and this one at index 2, it tries 3, 0 and 1.
    for (int i = 1; i < count; ++i) {
        TvlCustomGridTableItem* candidate = FGridView->VisibleItems((std::max(FVisibleIndex, 0) + i) % count);
        if (candidate->CanFocus(record)) {
            focus(candidate);
            // The controller may refuse the move, so the result is checked and the next candidate
            // tried if the focus did not arrive.
            if (FGridView->FocusedItem() == candidate)
                return;
        }
    }
    // No other item took the focus, so the record is left without a focused item.
    focus(nullptr);
}

// In-place editing comes with the editing controller: until it exists no
// item is being edited.
bool TvlCustomGridTableItem::Editing() const
{
    auto* controller = FGridView != nullptr ? dynamic_cast<TvlCustomGridTableController*>(FGridView->Controller()) : nullptr;
    return controller != nullptr && controller->EditingItem() == this;
}

// Closing is tied to this item: false does nothing while another item is being edited. Without a
// table controller the call has no effect.
void TvlCustomGridTableItem::SetEditing(bool Value)
{
    auto* controller = FGridView != nullptr ? dynamic_cast<TvlCustomGridTableController*>(FGridView->Controller()) : nullptr;
    if (controller == nullptr)
        return;
    if (Value)
        controller->EditingController()->SetEditItem(this);
    else if (Editing())
        controller->EditingController()->SetEditItem(nullptr);
}

// The order of the tests matters. CanFocus answers false for an item without a view, and only
// after it does IsEditingAllowed read the view's options. A cell on screen for the focused record
// is needed too, and the data source must permit edits.
bool TvlCustomGridTableItem::CanEdit()
{
    TvlGridDataController* controller = DataController();
    return controller != nullptr && CanFocus(focusedRecord()) && IsEditingAllowed() && GetFocusedCellViewInfo() != nullptr &&
           controller->GetEditOperations().Contains(deoEdit);
}

// Null means that there is no focused record or that it has no view info at the moment, for
// example because it is not on screen.
TvlCustomGridCellViewInfo* TvlCustomGridTableItem::GetFocusedCellViewInfo()
{
    TvlCustomGridRecord* record = focusedRecord();
    if (record == nullptr || record->ViewInfo() == nullptr)
        return nullptr;
    return record->ViewInfo()->GetCellViewInfoByItem(this);
}

// The cell is cut with the client area; if anything was taken off, the result differs from the
// cell's own bounds. A cell of 90 to 130 in a client area ending at 100 leaves 90 to 100 and
// counts as clipped.
bool TvlCustomGridTableItem::IsFocusedCellClipped()
{
    if (!CanScroll() || FGridView == nullptr || FGridView->ViewInfo() == nullptr)
        return false;
    TvlCustomGridCellViewInfo* cell = GetFocusedCellViewInfo();
    if (cell == nullptr)
        return false;
    TRect client;
    FGridView->ViewInfo()->ClientBounds(client);
    TRect shown;
    IntersectRect(shown, cell->Bounds, client);
    return shown != cell->Bounds;
}

// Only with an OnGetProperties handler can records differ, so the record is looked up just in that
// case. A record index the view does not show gets the item's general editor.
TvlCustomEditProperties* TvlCustomGridTableItem::GetPropertiesForRecordIndex(int ARecordIndex)
{
    if (FOnGetProperties.Assigned() && FGridView != nullptr)
        if (TvlCustomGridRecord* record = FGridView->ViewData()->GetRecordByRecordIndex(ARecordIndex))
            return GetRecordProperties(record);
    return GetProperties();
}

TvlCustomEditProperties* TvlCustomGridTableItem::GetPropertiesForEdit()
{
    TvlCustomGridRecord* record = focusedRecord();
    TvlCustomEditProperties* result = GetRecordProperties(record);
    DoGetPropertiesForEdit(record, result);
    // The handler for editing may have put in other properties than those prepared by
    // GetRecordProperties, so the final choice is prepared again.
    InitProperties(result);
    return result;
}

TvlCustomEditProperties* TvlCustomGridTableItem::GetEditingProperties()
{
    // An open editor over this item reads and writes with the properties
    // it was made with (a handler may have given the focused record
    // others since).
    if (FGridView != nullptr)
        if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(FGridView->Controller()))
            if (TvlGridEditingController* editing = controller->EditingController();
                editing != nullptr && editing->IsEditing() && editing->EditItem() == this && editing->Edit() != nullptr)
                return editing->Edit()->ActiveProperties();
    return GetPropertiesForEdit();
}

// Null without a focused record. The editor says which kind of value it works on, and 0 is passed
// when there is no editor; SetEditValue asks in the same way, so reading and writing use the same
// source.
Variant TvlCustomGridTableItem::GetEditValue()
{
    TvlGridDataController* controller = DataController();
    if (controller == nullptr || controller->GetFocusedRecordIndex() < 0)
        return Null();
    TvlCustomEditProperties* properties = GetEditingProperties();
    return controller->GetEditValue(FIndex, properties != nullptr ? properties->GetEditValueSource(true) : 0);
}

void TvlCustomGridTableItem::SetEditValue(const Variant& AValue)
{
    TvlGridDataController* controller = DataController();
    if (controller == nullptr)
        return;
    TvlCustomEditProperties* properties = GetEditingProperties();
    controller->SetEditValue(FIndex, AValue, properties != nullptr ? properties->GetEditValueSource(true) : 0);
}

// ---- sorting and grouping

int TvlCustomGridTableItem::SortIndex() const
{
    const TvlCustomDataController* controller = dataControllerOfView();
    return controller != nullptr && FIndex >= 0 ? controller->GetItemSortingIndex(FIndex) : -1;
}

TvlDataSortOrder TvlCustomGridTableItem::SortOrder() const
{
    const TvlCustomDataController* controller = dataControllerOfView();
    return controller != nullptr && FIndex >= 0 ? controller->GetItemSortOrder(FIndex) : soNone;
}

// The hourglass appears only after the test for a real change, because the controller may have to
// sort all records anew.
void TvlCustomGridTableItem::SetSortOrder(TvlDataSortOrder Value)
{
    TvlCustomDataController* controller = dataControllerOfView();
    if (controller == nullptr || FIndex < 0 || Value == SortOrder())
        return;
    THourglass hourglass;
    controller->SetItemSortOrder(FIndex, Value);
}

// While items are being assigned, a position waits in the view's list until the others are there.
// -1, which means not sorted, needs no place among others and takes effect at once.
void TvlCustomGridTableItem::SetSortIndex(int Value)
{
    if (FGridView != nullptr && FGridView->IsAssigningItems() && Value != -1) {
        putPending(FGridView->FAssigningSortedItems, Value, this);
        return;
    }
    ChangeSortIndex(Value);
}

void TvlCustomGridTableItem::ChangeSortIndex(int Value)
{
    TvlCustomDataController* controller = dataControllerOfView();
    if (controller == nullptr || FIndex < 0 || Value == SortIndex())
        return;
    THourglass hourglass;
    controller->SetItemSortingIndex(FIndex, Value);
}

int TvlCustomGridTableItem::GroupIndex() const
{
    const TvlCustomDataController* controller = dataControllerOfView();
    return controller != nullptr && FIndex >= 0 ? controller->Groups()->GetItemGroupIndex(FIndex) : -1;
}

void TvlCustomGridTableItem::SetGroupIndex(int Value)
{
    if (FGridView != nullptr && FGridView->IsAssigningItems() && Value != -1) {
        putPending(FGridView->FAssigningGroupedItems, Value, this);
        return;
    }
    ChangeGroupIndex(Value);
}

void TvlCustomGridTableItem::ChangeGroupIndex(int Value)
{
    TvlCustomDataController* controller = dataControllerOfView();
    if (controller == nullptr || FIndex < 0 || Value == GroupIndex())
        return;
    THourglass hourglass;
    // The visibility is noted only when the item goes from ungrouped to grouped. Moving it from
    // group 0 to group 1 must not overwrite the note, as grouping may have hidden the item by
    // then. Right after assigning items the flag already holds the value that was copied or
    // stored.
    if (GroupIndex() == -1 && !FGridView->IsAfterAssigningItems())
        FWasVisibleBeforeGrouping = GetVisible();
    controller->Groups()->ChangeGroupIndex(FIndex, Value);
}

// ---- width by the user

bool TvlCustomGridTableItem::IsWidthFixed() const { return FSizing || HasFixedWidth(); }

// FSizing makes IsWidthFixed answer true during the change, so a layout that reacts to it treats
// this width as given. It is cleared on an exception too, or the item would stay fixed.
void TvlCustomGridTableItem::ForceWidth(int Value)
{
    FSizing = true;
    try {
        SetWidth(Value);
    } catch (...) {
        FSizing = false;
        throw;
    }
    FSizing = false;
}

void TvlCustomGridTableItem::ApplyBestFit(bool ACheckSizingAbility, bool AFireEvents)
{
    if (isPatternView() || (ACheckSizingAbility && !CanHorzSize()))
        return;
    THourglass hourglass;
    ForceWidth(GetBestFitWidth());
    // SetWidth reports nothing when the width stays the same, so the size change is reported here
    // in either case.
    Changed(vckSize);
    BestFitApplied(AFireEvents);
}

// ---- measuring -------------------------------------------------------------------------------------

std::unique_ptr<TvlCustomEditViewData> TvlCustomGridTableItem::CreateEditViewData(TvlCustomEditProperties* AProperties)
{
    if (AProperties == nullptr)
        return nullptr;
    std::unique_ptr<TvlCustomEditViewData> result = AProperties->CreateViewData(GetCellStyle(), true);
    // The item's OnGetDisplayText decides what a data cell shows: it is told
    // the record of the cell being calculated, or none.
    TvlCustomEditViewData* viewData = result.get();
    // Data holds either a record, as in best-fit measuring, or a cell's view info that leads to
    // its record. The raw pointer is sound because these functions are stored in the view data
    // itself and go with it.
    auto record = [viewData]() -> TvlCustomGridRecord* {
        if (auto* bound = dynamic_cast<TvlCustomGridRecord*>(viewData->Data))
            return bound;
        auto* cell = dynamic_cast<TvlGridTableCellViewInfo*>(viewData->Data);
        return cell != nullptr ? cell->GridRecord() : nullptr;
    };
    viewData->OnDisplayTextRequest = [this, record](TObject*, String& AText) { DoGetDisplayText(record(), AText); };
    if (auto* textViewData = dynamic_cast<TvlCustomTextEditViewData*>(viewData))
        textViewData->OnGetDisplayText = [this, record](String& AText) { DoGetDisplayText(record(), AText); };
    return result;
}

// The view data works with the cell style, so it is deleted before its use of the style is
// released. Null is accepted and releases nothing, which keeps the count right for creations that
// gave nothing.
void TvlCustomGridTableItem::DestroyEditViewData(std::unique_ptr<TvlCustomEditViewData>& AEditViewData)
{
    if (AEditViewData == nullptr)
        return;
    AEditViewData.reset();
    ReleaseCellStyle();
}

void TvlCustomGridTableItem::CreateSharedEditViewData()
{
    if (FSharedEditViewData == nullptr)
        FSharedEditViewData = CreateEditViewData(GetProperties());
}

void TvlCustomGridTableItem::DestroySharedEditViewData() { DestroyEditViewData(FSharedEditViewData); }

// The shared view data serves only when no handler can vary the editor and when it was made for
// the same properties. Otherwise a new one is created, owned by ALocal. The caller passes ALocal
// to DestroyEditViewData in both cases, since it stays null for the shared one.
TvlCustomEditViewData* TvlCustomGridTableItem::GetEditViewData(TvlCustomEditProperties* AProperties,
                                                               std::unique_ptr<TvlCustomEditViewData>& ALocal)
{
    if (!FOnGetProperties.Assigned() && FSharedEditViewData != nullptr &&
        FSharedEditViewData->Properties() == AProperties)
        return FSharedEditViewData.get();
    ALocal = CreateEditViewData(AProperties);
    return ALocal.get();
}

int TvlCustomGridTableItem::CalculateDefaultCellHeight(TvlCanvas* ACanvas, TFont* AFont)
{
    TvlCustomEditProperties* properties = GetProperties();
    std::unique_ptr<TvlCustomEditViewData> viewData = CreateEditViewData(properties);
    if (viewData == nullptr)
        return 0;
    // CreateEditViewData has taken a use of the style, so FCellStyle exists here and the view data
    // measures with this font.
    FCellStyle->SetFont(AFont);
    TSize size{0, 0};
    viewData->GetEditSize(ACanvas, Null(), TvlEditMeasureParams{}, size, nullptr);
    DestroyEditViewData(viewData);
    // An editor height of 20 gives a cell of 22. 0 is kept as it is, so the caller can tell that
    // nothing was measured.
    return size.cy != 0 ? size.cy + 2 : 0;
}

// Measures the widest content among the chosen records, then adds the editor's fixed parts. No
// view or no editor gives 0. The cell style and Data are set for each record before it is
// measured.
int TvlCustomGridTableItem::CalculateBestFitWidth()
{
    TvlCustomEditProperties* properties = GetProperties();
    if (FGridView == nullptr || properties == nullptr)
        return 0;
    TvlCanvas* canvas = GetScreenCanvas();
    std::unique_ptr<TvlCustomEditViewData> viewData = CreateEditViewData(properties);
    if (viewData == nullptr)
        return 0;
    TvlEditMeasureParams params;
    if (FGridView->OptionsView()->CellAutoHeight() && CanAutoHeight())
        params.MaxLineCount = FGridView->OptionsView()->CellTextMaxLineCount();
    // A source of 0 means that the editor works from the stored value; any other source is
    // measured by the display text.
    const bool byValue = properties->GetEditValueSource(false) == 0;

    // The records measured: N from the top record on screen, or all of them.
    TvlCustomGridTableViewData* records = FGridView->ViewData();
    const int count = records->RecordCount();
    const int maxCount = FGridView->OptionsBehavior()->BestFitMaxRecordCount();
    int first = 0;
    // Without a table controller there is no top record, so a limited measurement starts at the
    // first one. The clamp keeps an empty or shortened record list within range.
    if (maxCount > 0)
        if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(FGridView->Controller()))
            first = std::clamp(controller->TopRecordIndex(), 0, count);
    // With 100 records, a limit of 10 and the top record at 95, records 95 to 99 are measured; the
    // range does not wrap to the start. A limit of 0 or less measures them all.
    const int last = maxCount > 0 ? std::min(first + maxCount, count) : count;
    int widest = 0;
    for (int i = first; i < last; ++i) {
        TvlCustomGridRecord* record = records->Records(i);
        if (!record->GetHasCells())
            continue;
        TvlViewParams viewParams;
        FStyles->GetContentParams(record, viewParams);
        // The record counts as focused here, so buttons that show only in the focused record are
        // included and the width still suffices when focus arrives.
        InitStyle(FCellStyle.get(), viewParams, true);
        const Variant value = byValue ? record->GetValue(FIndex) : Variant(record->GetDisplayText(FIndex));
        viewData->Data = record;
        widest = std::max(widest, viewData->MeasureContentCore(canvas, value, params).cx);
    }
    // The last record is taken out before the fixed parts are measured, so a display text handler
    // called now gets no record instead of the wrong one.
    viewData->Data = nullptr;
    TvlViewParams viewParams;
    FStyles->GetContentParams(nullptr, viewParams);
    InitStyle(FCellStyle.get(), viewParams, true);
    // The frame and buttons; their glyphs and captions may ask for more
    // room than any value takes.
    TSize constant{0, 0};
    TSize minContent{0, 0};
    viewData->MeasureConstantPart(canvas, params, constant, nullptr, minContent);
    DestroyEditViewData(viewData);
    // With a widest value of 80, a minimum content of 30 and fixed parts of 12, the result is 92
    // and 94 is returned. If the values take only 10, the minimum wins: 30 + 12 + 2 = 44.
    const int result = std::max(widest, int(minContent.cx)) + constant.cx;
    return result != 0 ? result + 2 : 0;
}
