// The record view's editing controller: one reused in-place editor per
// properties class laid over the edited cell, its value loaded from and
// written to the focused record, its keys handed back to the controller,
// and the delayed showing of a second click on a focused cell.
#include <QApplication>

#include "ui/controls/vlImage.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomTableViewInfo.h"

namespace {

// An editor counts as focused when its inner edit holds the focus too.
bool editFocused(const TvlCustomEdit* AEdit)
{
    if (AEdit == nullptr)
        return false;
    if (AEdit->Focused())
        return true;
    // The inner edit is a control of its own, so the outer editor can report no focus while the
    // user is typing in it. A null editor counts as unfocused, which lets callers skip their own
    // check.
    IvlCustomInnerEdit* inner = AEdit->InnerEdit();
    return inner != nullptr && inner->GetControl() != nullptr && inner->GetControl()->Focused();
}

bool siteFocused(TvlCustomGridTableView* AView)
{
    TvlCustomGridViewInfo* viewInfo = AView->ViewInfo();
    return viewInfo != nullptr && viewInfo->Site() != nullptr && viewInfo->Site()->Focused();
}

// Where an editor waits while its cell is out of view: it keeps its value
// and the focus there.
constexpr int ParkedEditLeft = 30000;

}  // namespace

TvlGridEditingController::TvlGridEditingController(TvlCustomGridTableController* AController)
    : FController(AController), FEditList(std::make_unique<TvlInplaceEditList>(nullptr))
{
}

TvlGridEditingController::~TvlGridEditingController()
{
    // The timer goes first, so that no tick can reach SetEditItem during the teardown. The events
    // come off while FEdit still points to a live editor, and the list that owns the editors is
    // freed last.
    FEditShowingTimer.reset();
    // The editors go with the list: none of them may call back into a
    // controller that is half gone.
    if (FEdit != nullptr)
        UnassignEditEvents();
    FEdit = nullptr;
    FEditingItem = nullptr;
    FEditList.reset();
}

TvlCustomGridTableView* TvlGridEditingController::GridView() const { return FController->GridView(); }

TvlCustomEditProperties* TvlGridEditingController::EditingProperties() const
{
    return FEditingItem != nullptr ? FEditingItem->GetEditingProperties() : nullptr;
}

// The cell is looked up anew on each call and not kept. It is null when nothing is edited, when
// the focused record has no cell view info for the item, or when that is of another class.
TvlGridTableDataCellViewInfo* TvlGridEditingController::editCell() const
{
    if (FEditingItem == nullptr)
        return nullptr;
    return dynamic_cast<TvlGridTableDataCellViewInfo*>(FEditingItem->GetFocusedCellViewInfo());
}

bool TvlGridEditingController::isCellFullyVisible(TvlGridTableDataCellViewInfo* ACell) const
{
    if (ACell == nullptr || ACell->Bounds.IsEmpty())
        return false;
    // The area the cell may show in: the records area, clipped by what
    // scrolls under the fixed parts.
    TRect visible;
    ACell->GetVisibleArea(visible);
    const TRect& r = ACell->Bounds;
    // Touching edges still count as visible: with a visible area that ends at 200, a cell whose
    // right edge is 200 passes and one at 201 fails.
    return r.Left >= visible.Left && r.Top >= visible.Top && r.Right <= visible.Right && r.Bottom <= visible.Bottom;
}

// ---- starting and ending -----------------------------------------------------------------------

void TvlGridEditingController::SetEditItem(TvlCustomGridTableItem* Value)
{
    // FItemSetting stops a nested change of the item while one is under way. PrepareEdit relies on
    // the first test as well: called from ShowEdit below, it asks for the item that is already set
    // and gets straight back.
    if (Value == FEditingItem || FItemSetting)
        return;
    const TvlEditRestore<bool> setting(FItemSetting, true);
    if (Value != nullptr) {
        if (!Value->CanEdit() || !GridView()->DoEditing(Value))
            return;
        // Editing follows the focus, since the value is read from and written to the focused
        // record's cell. If the focus does not arrive at the item, the editor shown before stays
        // as it is.
        FController->SetFocusedItem(Value);
        if (FController->FocusedItem() != Value)
            return;
    }
    // The former editor is closed without being validated or posted here. FEditingItem is set only
    // afterwards, because HideEdit clears it.
    HideEdit(false);
    FEditingItem = Value;
    // Asked by PrepareEdit, which makes the editor itself.
    if (Value == nullptr || FPreparing)
        return;
    try {
        // FItemSetting is still true here, so PrepareEdit skips its branch for an item already
        // edited and goes on to make the editor.
        ShowEdit(Value);
    } catch (...) {
        FEditingItem = nullptr;
        throw;
    }
    // PrepareEdit may have made no editor, for instance because the site has no focus or the cell
    // is cut off. The item is then dropped, so that it is not left marked as edited with no
    // editor.
    if (FEdit == nullptr)
        FEditingItem = nullptr;
}

// Returns true when FEdit is ready for one of the Activate calls. The three ShowEdit methods all
// come through here and do nothing on false.
bool TvlGridEditingController::PrepareEdit(TvlCustomGridTableItem* AItem, bool AIsMouseEvent)
{
    FController->CancelPostponedCheckEdit();
    // Preparing and hiding both move the focus and change the item, which can lead back here; the
    // two flags turn such nested calls away. Without a focused record there is no value to load.
    if (FPreparing || FHiding || AItem == nullptr || FController->GetFocusedRecord() == nullptr)
        return false;
    bool result = false;
    {
        const TvlEditRestore<bool> preparing(FPreparing, true);
        TvlCustomGridTableView* view = GridView();
        if (AItem == FEditingItem && !FItemSetting) {
            // The item already has its editor, so nothing is rebuilt. A mouse click activates it
            // again in any case; any other request does so only when the focus has gone back to
            // the site, which leaves an editor in use undisturbed.
            result = FEdit != nullptr && (AIsMouseEvent || (siteFocused(view) && !editFocused(FEdit)));
            if (result)
                if (TvlGridTableDataCellViewInfo* cell = editCell())
                    cell->Update(true);
        } else if (siteFocused(view)) {
            // With FPreparing set, this call only checks the item, focuses it and records it; the
            // editor is made below. The item is compared afterwards because SetEditItem can refuse
            // without an error.
            SetEditItem(AItem);
            if (FEditingItem == AItem) {
                TvlGridTableDataCellViewInfo* cell = editCell();
                if (isCellFullyVisible(cell)) {
                    try {
                        TvlCustomEditProperties* properties = AItem->GetEditingProperties();
                        FEdit = properties != nullptr ? FEditList->GetEdit(properties) : nullptr;
                        // The properties are remembered next to the editor because the item may
                        // answer with others later, while RemoveEdit has to know which ones this
                        // editor was made for.
                        FEditProperties = properties;
                        if (FEdit != nullptr) {
                            TvlEditRepositoryItem* repositoryItem = AItem->RepositoryItem();
                            // The repository item is handed over only if the editor really runs on
                            // its properties. Otherwise the link is cleared, as a reused editor
                            // could still carry an earlier one.
                            FEdit->SetRepositoryItem(repositoryItem != nullptr && repositoryItem->Properties() == properties
                                                         ? repositoryItem
                                                         : nullptr);
                        }
                    } catch (...) {
                        // A failure while the editor is being fetched must not leave half a state:
                        // editor, properties and item are cleared together before the error goes
                        // on.
                        FEdit = nullptr;
                        FEditProperties = nullptr;
                        FEditingItem = nullptr;
                        throw;
                    }
                    if (FEdit != nullptr) {
                        cell->Update(true);
                        // This has to run while FPreparing is still set, since PlaceEdit then
                        // positions the editor at once and does not wait for the next paint.
                        InitEdit();
                        result = true;
                    }
                } else {
                    // A cell cut by the view's edge is not edited: the
                    // editor would cover what lies beyond it.
                    if (FItemSetting)
                        FEdit = nullptr;
                    else
                        SetEditItem(nullptr);
                }
            }
        }
    }
    // While an editor is up, the site is no tab stop of its own. HideEdit turns this back on if
    // the view is focused.
    if (result)
        GridView()->SetSiteTabStop(false);
    return result;
}

// Gives the activation data kept for the current editor, null on its first use. Each call must be
// followed by keepEditData while FEdit is still the same editor, or a newly made object has no
// owner.
TvlCustomEditData*& TvlGridEditingController::editData()
{
    std::unique_ptr<TvlCustomEditData>& data = FEditDatas[FEdit];
    // Activate hands a new one back through the raw pointer; it is taken
    // into the map right after.
    FEditDataSlot = data.get();
    return FEditDataSlot;
}

void TvlGridEditingController::keepEditData()
{
    std::unique_ptr<TvlCustomEditData>& data = FEditDatas[FEdit];
    // The comparison is needed: resetting a unique_ptr to the pointer it already holds would
    // delete the object and keep a dangling pointer. A different pointer replaces the old data,
    // which is freed.
    if (data.get() != FEditDataSlot)
        data.reset(FEditDataSlot);
    FEditDataSlot = nullptr;
}

void TvlGridEditingController::ShowEdit(TvlCustomGridTableItem* AItem)
{
    // No item means the focused one. The other two ShowEdit methods follow the same rule.
    if (AItem == nullptr)
        AItem = FController->FocusedItem();
    if (!PrepareEdit(AItem, false))
        return;
    FEdit->Activate(editData());
    keepEditData();
}

void TvlGridEditingController::ShowEditByKey(TvlCustomGridTableItem* AItem, QChar AKey)
{
    if (AItem == nullptr)
        AItem = FController->FocusedItem();
    if (!PrepareEdit(AItem, false))
        return;
    // The key that opened the editor is passed on, so that the first typed character is not lost.
    FEdit->ActivateByKey(AKey, editData());
    keepEditData();
}

void TvlGridEditingController::ShowEditByMouse(TvlCustomGridTableItem* AItem, TShiftState AShift, int X, int Y)
{
    if (AItem == nullptr)
        AItem = FController->FocusedItem();
    if (!PrepareEdit(AItem, true))
        return;
    FEdit->ActivateByMouse(AShift, X, Y, editData());
    keepEditData();
}

void TvlGridEditingController::InitEdit()
{
    TvlCustomEditProperties* properties = FEdit->Properties();
    // The properties' own handlers are put aside and emptied before the value is loaded, so
    // loading does not reach them. AssignEditEvents comes last and puts the controller's handlers
    // in their place; EditChanged and EditValueChanged call the saved ones.
    FPrevEditOnChange = properties->OnChange;
    FPrevEditOnEditValueChanged = properties->OnEditValueChanged;
    properties->OnChange = TNotifyEvent();
    properties->OnEditValueChanged = TNotifyEvent();
    FEdit->SetParent(GridView()->ViewInfo()->Site());
    PlaceEdit();
    UpdateEditValue();
    AssignEditEvents();
}

void TvlGridEditingController::HideEdit(bool AAccept)
{
    // These three steps come before the early return on purpose: even with no editor open, a
    // queued check, a pending placement or a delayed showing must not bring one up after a hide.
    FController->CancelPostponedCheckEdit();
    FUpdateNeeded = false;
    StopEditShowingTimer();
    if (FHiding || !IsEditing())
        return;
    const TvlEditRestore<bool> hiding(FHiding, true);
    TvlCustomGridTableView* view = GridView();
    if (AAccept && FEdit != nullptr) {
        // An invalid value keeps the editor where it is; its validation
        // has told the user already.
        if (!FEdit->Deactivate())
            throw EAbort(String());
        // Reached only after Deactivate has accepted the value. The abort above leaves before any
        // state is changed, so the item and the editor stay in place and only FHiding is restored.
        PostEditValue();
    }
    // The item, and below it FEdit, are cleared before the focus moves. Code run by the focus
    // change then finds nothing being edited and cannot start a second hide; the local pointer
    // serves for the rest.
    FEditingItem = nullptr;
    if (view->IsFocused())
        view->SetSiteTabStop(true);
    if (TvlCustomEdit* edit = FEdit) {
        UninitEdit();
        FEdit = nullptr;
        FEditProperties = nullptr;
        // The focus is moved to the site only if this editor held it. If it is already elsewhere,
        // taking it back would pull the user out of another control.
        if (editFocused(edit) && view->IsFocused()) {
            edit->SetEditModified(false);
            if (!view->IsDestroying()) {
                // The always-shown editor must not come straight back.
                const TvlEditRestore<bool> noCheck(FController->AllowCheckEdit, false);
                if (TvlGridSite* site = view->ViewInfo() != nullptr ? view->ViewInfo()->Site() : nullptr)
                    site->SetFocus();
            }
        } else {
            FController->InvalidateFocusedRecord();
        }
        // The editor is only detached, not freed: it stays in FEditList for the next cell with the
        // same properties. Parent, repository item and cell position are dropped so that nothing
        // of this cell stays on it.
        edit->SetVisible(false);
        edit->SetParent(nullptr);
        edit->SetRepositoryItem(nullptr);
        if (auto* cell = dynamic_cast<TvlInplacePictureCell*>(edit))
            cell->SetInplacePosition(nullptr, -1);
    }
    FController->InvalidateFocusedRecord();
    FEditExitError = false;
}

void TvlGridEditingController::RemoveEdit(TvlCustomEditProperties* AProperties)
{
    if (FEdit != nullptr && FEditProperties == AProperties)
        HideEdit(false);
    // The list frees the editor of these properties: its data goes first.
    std::vector<TvlCustomEdit*> before;
    // The pointers are noted before the removal, so that the editor that has gone can be told by
    // its absence from the list. Only addresses are compared, and no noted editor is dereferenced.
    for (int i = 0; i < FEditList->Count(); ++i)
        before.push_back(FEditList->EditAt(i));
    FEditList->RemoveItem(AProperties);
    for (TvlCustomEdit* edit : before) {
        bool kept = false;
        for (int i = 0; i < FEditList->Count() && !kept; ++i)
            kept = FEditList->EditAt(i) == edit;
        // FEditDatas is keyed by the editor's address. An entry left behind could be taken for the
        // data of a new editor that happens to be allocated at the same address.
        if (!kept)
            FEditDatas.erase(edit);
    }
}

void TvlGridEditingController::ItemRemoved(TvlCustomGridTableItem* AItem)
{
    // Both the waiting and the edited item are plain pointers, so each has to be let go when its
    // item is removed. The editor closes without posting.
    if (FEditShowingTimerItem == AItem)
        StopEditShowingTimer();
    if (FEditingItem == AItem)
        HideEdit(false);
}

void TvlGridEditingController::CheckEdit()
{
    if (!IsEditing())
        return;
    // An editor whose cell is no longer laid out is closed. Otherwise ShowEdit sorts out the rest:
    // it moves on to a newly focused item, activates an editor that lost the focus to the site, or
    // leaves a focused one alone.
    if (editCell() == nullptr)
        HideEdit(false);
    else
        ShowEdit(FController->FocusedItem());
}

void TvlGridEditingController::CommitAndHide()
{
    if (!IsEditing())
        return;
    // The value is written to the record, but the record is not posted, unlike with
    // HideEdit(true). If the validation throws, the hide is not reached and the editor stays open.
    UpdateValue();
    HideEdit(false);
}

// ---- delayed showing ---------------------------------------------------------------------------

void TvlGridEditingController::StartEditShowingTimer(TvlCustomGridTableItem* AItem)
{
    // A new start replaces a pending one. The item is stored after the stop, because the stop
    // clears it. The timer object survives the stop only when this is called from within its own
    // tick, and is then used again.
    StopEditShowingTimer();
    FEditShowingTimerItem = AItem;
    if (FEditShowingTimer == nullptr)
        FEditShowingTimer = std::make_unique<TvlTimer>(nullptr);
    FEditShowingTimer->SetEnabled(false);
    // Waiting for the double-click interval gives a double click the time to arrive before the
    // editor opens. The interval is kept at 1 ms or more.
    FEditShowingTimer->SetInterval(unsigned(std::max(1, QApplication::doubleClickInterval())));
    FEditShowingTimer->SetOnTimer(TNotifyEvent(this, &TvlGridEditingController::editShowingTimerTick));
    FEditShowingTimer->SetEnabled(true);
}

void TvlGridEditingController::StopEditShowingTimer()
{
    FEditShowingTimerItem = nullptr;
    if (FEditShowingTimer == nullptr)
        return;
    // Inside its own tick the timer is still running its handler: it is
    // only stopped here and freed by a later stop or with the controller.
    if (FInEditShowingTimerTick)
        FEditShowingTimer->SetEnabled(false);
    else
        FEditShowingTimer.reset();
}

void TvlGridEditingController::editShowingTimerTick(TObject* Sender)
{
    (void)Sender;
    const TvlEditRestore<bool> inTick(FInEditShowingTimerTick, true);
    // One showing per start: the timer is disabled before anything else. The item is copied out
    // and its field cleared first, since SetEditItem can lead to HideEdit, which stops the timer
    // again.
    FEditShowingTimer->SetEnabled(false);
    TvlCustomGridTableItem* item = FEditShowingTimerItem;
    FEditShowingTimerItem = nullptr;
    if (item != nullptr)
        SetEditItem(item);
}

// ---- placing -----------------------------------------------------------------------------------

void TvlGridEditingController::AfterViewInfoCalculate()
{
    if (!IsEditing() || FEdit == nullptr)
        return;
    if (FPlaced && isCellFullyVisible(editCell()))
        return;
    // The cell is out of view or the editor was not placed yet, so a pending placement is dropped
    // and the editor parked. During PrepareEdit it is not moved, as that places the editor itself.
    FUpdateNeeded = false;
    if (!FPreparing)
        FEdit->SetLeft(ParkedEditLeft);
}

void TvlGridEditingController::PlaceEdit()
{
    TvlGridTableDataCellViewInfo* cell = editCell();
    if (FEdit == nullptr || cell == nullptr || cell->Bounds.IsEmpty())
        return;
    // Only PrepareEdit, and not while the editor asks whether it may start, places the editor at
    // once. In the other cases the flag is set and BeforePaint does the work through
    // UpdateEditIfNeeded.
    if (FInitiating || !FPreparing)
        FUpdateNeeded = true;
    else
        UpdateEdit();
    FPlaced = true;
}

void TvlGridEditingController::UpdateEdit()
{
    // Cleared before the visibility test, so a cell that cannot take the editor now does not cause
    // a new attempt at each paint.
    FUpdateNeeded = false;
    TvlGridTableDataCellViewInfo* cell = editCell();
    if (FEdit == nullptr || !isCellFullyVisible(cell))
        return;
    TRect r;
    cell->GetEditBounds(r);
    FEdit->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    if (TvlCustomEditStyle* style = FEditingItem->GetCellStyle()) {
        FEdit->Style()->Assign(style);
        // The style is borrowed from the item: it is given back only after Assign has read it, and
        // only if one was obtained.
        FEditingItem->ReleaseCellStyle();
    }
    // Called last, so that what the view sets on the editor here is not overwritten by the bounds
    // or the style above.
    GridView()->DoInitEdit(FEditingItem, FEdit);
}

void TvlGridEditingController::UpdateEditIfNeeded()
{
    if (FUpdateNeeded)
        UpdateEdit();
}

// ---- values ------------------------------------------------------------------------------------

bool TvlGridEditingController::CanUpdateEditValue() const
{
    // Loading would overwrite what the user typed, so it is refused while the editor is posting,
    // hiding or starting. The lock on change events is the one UpdateEditValue takes, which keeps
    // a nested call from loading again.
    return !GridView()->IsPattern() && IsEditing() && FEdit != nullptr && !FHiding && !FInitiating &&
           !FEdit->IsPosting() && !FEdit->AreChangeEventsLocked();
}

void TvlGridEditingController::UpdateEditValue()
{
    if (!CanUpdateEditValue())
        return;
    // Picture editors choose how to read a value by its cell.
    if (auto* cell = dynamic_cast<TvlInplacePictureCell*>(FEdit)) {
        TvlCustomGridRecord* record = FController->GetFocusedRecord();
        cell->SetInplacePosition(FEditingItem, record != nullptr ? record->RecordIndex() : -1);
    }
    // A value that is loaded is no change by the user, so the change events are locked around it.
    // The lock is released on the error path too; otherwise the editor would stay silent from then
    // on.
    FEdit->LockChangeEvents(true);
    try {
        Variant value = ReadEditValue();
        GridView()->DoInitEditValue(FEditingItem, FEdit, value);
        FEdit->SetEditValue(value);
    } catch (...) {
        FEdit->LockChangeEvents(false, false);
        throw;
    }
    FEdit->LockChangeEvents(false, false);
    FEdit->SelectAll();
}

void TvlGridEditingController::UpdateValue()
{
    // An editor that was merely shown writes nothing, so moving through cells does not touch the
    // record. The value is validated before it is written, and an error there leaves the record as
    // it was.
    if (!IsEditing() || FEdit == nullptr || !FEdit->EditModified())
        return;
    FEdit->ValidateEdit(true);
    WriteEditValue(FEdit->EditValue());
    FEdit->SetModifiedAfterEnter(false);
}

Variant TvlGridEditingController::ReadEditValue() { return FEditingItem->GetEditValue(); }

void TvlGridEditingController::WriteEditValue(const Variant& AValue) { FEditingItem->SetEditValue(AValue); }

void TvlGridEditingController::PostEditValue() { GridView()->DataController()->PostEditingData(); }

// ---- questions ---------------------------------------------------------------------------------

bool TvlGridEditingController::CanInitEditing()
{
    return FEditingItem != nullptr && FEditingItem->CanInitEditing();
}

bool TvlGridEditingController::CanRemoveEditFocus() const
{
    // DoSetFocus asks this so that focusing the view does not take the focus from its own editor.
    // While hiding the answer is yes, because HideEdit has to move the focus to the site.
    return !(FEdit != nullptr && editFocused(FEdit) && !FHiding);
}

bool TvlGridEditingController::IsHideEditOnFocusedRecordChange() const
{
    if (!GridView()->OptionsBehavior()->AlwaysShowEditor() || FEditingItem == nullptr)
        return true;
    // A fresh editor per record: the item's properties or buttons may
    // differ from record to record, or the application sets up each one.
    return FEditingItem->OnGetProperties().Assigned() || FEditingItem->OnGetPropertiesForEdit().Assigned() ||
           FEditingItem->ShowButtons(false) != FEditingItem->ShowButtons(true) ||
           GridView()->OnInitEdit().Assigned() || GridView()->OnInitEditValue().Assigned();
}

// ---- the editor's events -----------------------------------------------------------------------

void TvlGridEditingController::AssignEditEvents()
{
    FEdit->OnAfterKeyDown = TKeyEvent(this, &TvlGridEditingController::EditAfterKeyDown);
    FEdit->OnEditing = TvlEditEditingEvent(this, &TvlGridEditingController::EditCanStartEditing);
    FEdit->OnValuePosted = TNotifyEvent(this, &TvlGridEditingController::EditPostEditValue);
    FEdit->OnExit = TNotifyEvent(this, &TvlGridEditingController::EditExit);
    FEdit->OnFocusChanged = TNotifyEvent(this, &TvlGridEditingController::EditFocusChanged);
    FEdit->OnKeyDown = TKeyEvent(this, &TvlGridEditingController::EditKeyDown);
    FEdit->OnKeyPress = TKeyPressEvent(this, &TvlGridEditingController::EditKeyPress);
    FEdit->OnKeyUp = TKeyEvent(this, &TvlGridEditingController::EditKeyUp);
    // These two events sit on the properties and not on the editor, so they replace the handlers
    // saved by InitEdit and must be put back when editing ends.
    FEdit->Properties()->OnChange = TNotifyEvent(this, &TvlGridEditingController::EditChanged);
    FEdit->Properties()->OnEditValueChanged = TNotifyEvent(this, &TvlGridEditingController::EditValueChanged);
}

void TvlGridEditingController::UnassignEditEvents()
{
    FEdit->OnAfterKeyDown = TKeyEvent();
    FEdit->OnEditing = TvlEditEditingEvent();
    FEdit->OnValuePosted = TNotifyEvent();
    FEdit->OnExit = TNotifyEvent();
    FEdit->OnFocusChanged = TNotifyEvent();
    FEdit->OnKeyDown = TKeyEvent();
    FEdit->OnKeyPress = TKeyPressEvent();
    FEdit->OnKeyUp = TKeyEvent();
    // The saved handlers are right only for the properties InitEdit read them from, so this must
    // run while FEdit is still that editor.
    FEdit->Properties()->OnChange = FPrevEditOnChange;
    FEdit->Properties()->OnEditValueChanged = FPrevEditOnEditValueChanged;
}

void TvlGridEditingController::EditAfterKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift)
{
    (void)Sender;
    if (FController->IsKeyForController(Key, Shift))
        FController->KeyDown(Key, Shift);
}

void TvlGridEditingController::EditChanged(TObject* Sender)
{
    // The item is copied first, because the handlers called next may end the editing and clear
    // FEditingItem; the view is still told which item changed.
    TvlCustomGridTableItem* item = FEditingItem;
    DoEditChanged();
    if (FPrevEditOnChange)
        FPrevEditOnChange(Sender);
    if (item != nullptr)
        GridView()->DoEditChanged(item);
}

void TvlGridEditingController::EditCanStartEditing(TObject* Sender, bool& Allow)
{
    (void)Sender;
    // While FInitiating is set, CanUpdateEditValue refuses to reload the value and PlaceEdit only
    // marks the placement as needed, so the question itself does not disturb the editor.
    const TvlEditRestore<bool> initiating(FInitiating, true);
    Allow = CanInitEditing();
}

void TvlGridEditingController::EditExit(TObject* Sender)
{
    (void)Sender;
    if (!CanHideEditOnExit())
        return;
    try {
        // Leaving the editor accepts its value, except for a new record that has not been touched
        // and is to be cancelled on exit.
        HideEdit(!FController->IsCancelOnExitNeeded());
    } catch (...) {
        // The focus goes back to the editor, and the focused record stays
        // until the user mends the value.
        if (FEdit != nullptr && FEdit->CanFocus())
            FEdit->SetFocus();
        FEditExitError = true;
        throw;
    }
}

void TvlGridEditingController::EditFocusChanged(TObject* Sender)
{
    (void)Sender;
    FController->FocusChanged();
}

void TvlGridEditingController::EditKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift)
{
    (void)Sender;
    // Shift, Ctrl and Alt pressed alone do not scroll the view back to the item; any other key
    // does.
    if (Key != VK_SHIFT && Key != VK_CONTROL && Key != VK_MENU)
        FController->MakeFocusedItemVisible();
    DoEditKeyDown(Key, Shift);
}

void TvlGridEditingController::EditKeyPress(TObject* Sender, QChar& Key)
{
    (void)Sender;
    if (FEditingItem != nullptr)
        GridView()->DoEditKeyPress(FEditingItem, FEdit, Key);
}

void TvlGridEditingController::EditKeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift)
{
    (void)Sender;
    if (FEditingItem != nullptr)
        GridView()->DoEditKeyUp(FEditingItem, FEdit, Key, Shift);
}

void TvlGridEditingController::EditPostEditValue(TObject* Sender)
{
    (void)Sender;
    UpdateValue();
}

void TvlGridEditingController::EditValueChanged(TObject* Sender)
{
    TvlCustomGridTableItem* item = FEditingItem;
    if (FPrevEditOnEditValueChanged)
        FPrevEditOnEditValueChanged(Sender);
    if (item != nullptr)
        GridView()->DoEditValueChanged(item);
}

void TvlGridEditingController::DoEditKeyDown(uint16_t& Key, TShiftState Shift)
{
    // The view sees the key first and by reference. If it sets Key to 0, the switch below finds no
    // match and the controller does nothing with it.
    if (FEditingItem != nullptr)
        GridView()->DoEditKeyDown(FEditingItem, FEdit, Key, Shift);
    switch (Key) {
    case VK_RETURN: {
        // An invalid value throws here, so neither the move to the next cell nor the clearing of
        // the key takes place, and the editor stays.
        HideEdit(true);
        if (GridView()->OptionsBehavior()->GoToNextCellOnEnter()) {
            {
                const TvlEditRestore<bool> enter(FController->IsProcessingEnter, true);
                FController->KeyDown(Key, Shift);
            }
            ShowEdit(FController->FocusedItem());
        } else {
            FController->CheckEdit();
        }
        Key = 0;
        break;
    }
    case VK_ESCAPE: {
        // Read before the hide, which clears FEdit and may reset the editor's modified state.
        const bool modified = FEdit != nullptr && FEdit->EditModified();
        HideEdit(false);
        FController->CheckEdit();
        // Esc on an unchanged editor is the controller's: it cancels the
        // record's changes. The hidden editor sees the key no more.
        if (!modified)
            FController->KeyDown(Key, Shift);
        Key = 0;
        break;
    }
    case VK_DELETE:
        // Exactly Ctrl is required: Delete alone or with Ctrl+Shift stays with the editor.
        if (Shift == TShiftState{ssCtrl})
            FController->KeyDown(Key, Shift);
        break;
    default:
        break;
    }
}

// ---- the view's side ---------------------------------------------------------------------------

void TvlCustomGridTableView::UpdateRecordData()
{
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(Controller()))
        controller->EditingController()->UpdateValue();
}

void TvlCustomGridTableView::editingItemRemoved(TvlCustomGridTableItem* AItem)
{
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(Controller()))
        controller->EditingController()->ItemRemoved(AItem);
}

// ---- the record view controller's editing paths -----------------------------------------------

bool TvlCustomGridTableController::IsCancelOnExitNeeded() const
{
    TvlGridDataController* dataController = GridView()->DataController();
    const TvlDataEditStates state = dataController->GetEditState();
    // True only for an inserted record nobody has changed: a state of desInserting alone gives
    // true, desInserting with desModified gives false, and that record is posted.
    return GridView()->OptionsData()->CancelOnExit() && state.Contains(desInserting) && !state.Contains(desChanging) &&
           !state.Contains(desModified);
}

void TvlCustomGridTableController::KeyPress(QChar& Key)
{
    // The space typed with Ctrl+Space only toggled the selection.
    if (FSwallowNextKeyPress) {
        FSwallowNextKeyPress = false;
        Key = QChar();
        return;
    }
    const char16_t code = Key.unicode();
    // A character or Backspace goes to the incremental search when its item
    // allows one and no record is being edited.
    if (Key.isPrint() || code == 8) {
        TvlCustomGridTableItem* searchItem = GetIncSearchingItem();
        if (searchItem != nullptr && searchItem->CanIncSearch() && !GridView()->DataController()->IsEditing()) {
            if (code != 8)
                SetIncSearchingText(IncSearchingText() + Key);
            Key = QChar(0);
            return;
        }
    }
    // Apart from printable characters only the codes 8, 22 and 24 open the editor. Any other code,
    // 13 for example, leaves with Key unchanged.
    const bool startsEditing = Key.isPrint() || code == 8 || code == 22 || code == 24;
    if (!startsEditing)
        return;
    TvlCustomGridRecord* record = GetFocusedRecord();
    TvlCustomGridTableItem* item = FocusedItem();
    if (record == nullptr || !record->GetHasCells() || item == nullptr)
        return;
    FEditingController->ShowEditByKey(item, Key);
    // The character has been handed to ShowEditByKey, so it is cleared here and not handled a
    // second time.
    Key = QChar(0);
}

bool TvlCustomGridTableController::StartEditingByInputMethod()
{
    TvlCustomGridRecord* record = GetFocusedRecord();
    TvlCustomGridTableItem* item = FocusedItem();
    if (IsEditing() || record == nullptr || !record->GetHasCells() || item == nullptr)
        return false;
    item->SetEditing(true);
    // The request can be refused on the way, so the state is asked again instead of assuming
    // success. Editing that was already under way gives false above.
    return IsEditing();
}

void TvlCustomGridTableController::DoSetFocus(bool ANotifyMaster)
{
    if (!FEditingController->CanRemoveEditFocus())
        return;
    TvlCustomGridController::DoSetFocus(ANotifyMaster);
    InvalidateFocusedRecord();
    PostponeCheckEdit();
}

void TvlCustomGridTableController::BeforeKillFocus()
{
    TvlCustomGridController::BeforeKillFocus();
    // The value is accepted before the focus leaves, and an invalid one aborts from here. A view
    // being destroyed only closes its editor, without validating or posting.
    FEditingController->HideEdit(!GridView()->IsDestroying());
}

void TvlCustomGridTableController::DoEnter()
{
    TvlCustomGridController::DoEnter();
    PostponeCheckEdit();
}

void TvlCustomGridTableController::DoExit()
{
    TvlCustomGridController::DoExit();
    // The focus went to the view's own editor: the grid is not left.
    if (HasFocusedControls())
        return;
    TvlGridDataController* dataController = GridView()->DataController();
    // An untouched new record is thrown away; in every other case leaving the grid posts the
    // pending data.
    if (IsCancelOnExitNeeded())
        dataController->Cancel();
    else
        dataController->PostEditingData();
}

bool TvlCustomGridTableController::HasFocusedControls() const
{
    TvlCustomEdit* edit = FEditingController->Edit();
    return edit != nullptr && editFocused(edit);
}

void TvlCustomGridTableController::BeforePaint()
{
    TvlCustomGridController::BeforePaint();
    // Placements put off by PlaceEdit are carried out here, before the view is painted.
    FEditingController->UpdateEditIfNeeded();
}
