// The record view's controller turning keys and presses into focus moves,
// copies, record insertion and deletion.
#include "platform/controls/Dialogs.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomTableViewInfo.h"
#include "ui/grid/vlGridCustomTableViewKeys.h"
#include "ui/grid/vlGridStrs.h"

// Handles keyboard input for the view: KeyDown passes the key to incremental search, then to
// DoKeyDown, then to the multiple selection, and afterwards turns a few keys into characters for
// KeyPress. DoKeyDown offers the key to the focused record before its own switch. A Key set to 0
// counts as consumed, and the later steps read that same variable. A listener link held as a local
// tells whether the view survived a step; when it did not, the method returns at once. Insertion
// and deletion are checked here and carried out by the data controller.
TShiftState vlGridKeyShift(TShiftState AShift)
{
    TShiftState result;
    for (TShiftStateItem item : {ssShift, ssAlt, ssCtrl})
        if (AShift.Contains(item))
            result.Include(item);
    return result;
}

bool vlGridIsShift(TShiftState AShift, std::initializer_list<TShiftStateItem> AItems)
{
    // Only the held state is reduced, not AItems. With {ssCtrl} asked for, a held {ssCtrl,
    // ssDouble} matches and {ssCtrl, ssShift} does not; an item other than Shift, Alt and Ctrl in
    // AItems could never match. An empty list means that none of the three is held.
    TShiftState expected;
    for (TShiftStateItem item : AItems)
        expected.Include(item);
    return vlGridKeyShift(AShift) == expected;
}

namespace {

bool isShift(TShiftState AShift, std::initializer_list<TShiftStateItem> AItems) { return vlGridIsShift(AShift, AItems); }

}  // namespace

void TvlCustomGridTableController::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // Kept to find out at the end whether the key scrolled the view.
    const int top = TopRecordIndex();
    // An application event may free the view under the key.
    const std::unique_ptr<TvlGridListenerLink> link = GridView()->AddListenerLink();
    if (IsIncSearching())
        ProcessIncSearchKeyDown(Key, Shift);
    // Read after incremental search had the key, so only a move made by DoKeyDown counts as a
    // focus change for the selection below.
    const int focusedRow = FocusedRecordIndex();
    DoKeyDown(Key, Shift);
    // The link is a local and can still be asked when the view is gone. Key is cleared so that the
    // caller does not go on with it.
    if (link->GridView() == nullptr) {
        Key = 0;
        return;
    }
    if (CanProcessKeySelection(Key, Shift, FocusedRecordIndex() != focusedRow))
        MultiSelectKeyDown(Key, Shift);
    if (link->GridView() == nullptr) {
        Key = 0;
        return;
    }
    // The platform makes characters of printable keys only: Backspace,
    // Ctrl+V and Ctrl+X reach KeyPress from here, as they start editing.
    if (Key != 0 && !IsEditing()) {
        QChar ch;
        // Control characters are numbered by letter: V is the 22nd and X the 24th, so Ctrl+V gives
        // 22 and Ctrl+X gives 24. Other keys leave ch null and skip KeyPress.
        if (Key == VK_BACK && isShift(Shift, {}))
            ch = QChar(8);
        else if ((Key == 'V' || Key == 'X') && isShift(Shift, {ssCtrl}))
            ch = QChar(Key == 'V' ? 22 : 24);
        if (!ch.isNull()) {
            KeyPress(ch);
            // A ch that is null after KeyPress was used up there, so the key is used up too.
            if (link->GridView() == nullptr || ch.isNull())
                Key = 0;
            if (link->GridView() == nullptr)
                return;
        }
    }
    if (TopRecordIndex() != top)
        if (TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo(); viewInfo != nullptr && viewInfo->Site() != nullptr)
            viewInfo->Site()->Update();
}

void TvlCustomGridTableController::DoKeyDown(uint16_t& Key, TShiftState Shift)
{
    // The record gets the key first and may clear it, in which case no case of the switch below
    // matches.
    if (!IsProcessingEnter)
        if (TvlCustomGridRecord* record = GetFocusedRecord()) {
            const std::unique_ptr<TvlGridListenerLink> link = GridView()->AddListenerLink();
            record->KeyDown(Key, Shift);
            if (link->GridView() == nullptr) {
                Key = 0;
                return;
            }
        }
    TvlCustomGridTableView* view = GridView();
    TvlCustomGridTableOptionsBehavior* behavior = view->OptionsBehavior();
    switch (Key) {
    case VK_TAB:
        if (!behavior->FocusCellOnTab())
            break;
        if (isShift(Shift, {}) || isShift(Shift, {ssShift})) {
            const bool forward = !Shift.Contains(ssShift);
            // When there is no further cell and no editor is open, Tab leaves the grid. The
            // message is posted, so the focus moves after this key has been dealt with; its first
            // parameter is 0 for the next control and 1 for the previous one.
            if (FocusNextCell(forward)) {
                Key = 0;
            } else if (!IsEditing()) {
                TvlCustomGrid* grid = view->Control();
                if (grid != nullptr && grid->IsFocused())
                    if (TCustomForm* form = GetParentForm(grid))
                        PostMessage(form->Handle(), WM_NEXTDLGCTL, forward ? 0 : 1, 0);
            }
        } else if (isShift(Shift, {ssCtrl}) || isShift(Shift, {ssCtrl, ssShift})) {
            if (TCustomForm* form = view->Control() != nullptr ? GetParentForm(view->Control()) : nullptr)
                PostMessage(form->Handle(), WM_NEXTDLGCTL, Shift.Contains(ssShift) ? 1 : 0, 0);
        }
        break;
    case VK_RETURN:
        // Enter is consumed even when FocusNextCell finds no cell to go to. With Ctrl or Alt held
        // it is left alone.
        if (behavior->GoToNextCellOnEnter() && (isShift(Shift, {}) || isShift(Shift, {ssShift}))) {
            FocusNextCell(!Shift.Contains(ssShift));
            Key = 0;
        }
        break;
    case VK_ESCAPE: {
        TvlGridDataController* dataController = view->DataController();
        if (dataController->IsEditing()) {
            dataController->Cancel();
            // The record is selected again only if the cancel really ended the edit. Escape is
            // consumed only when there was an edit to cancel, so otherwise it stays available to
            // the caller.
            if (!dataController->IsEditing() && MultiSelect())
                if (TvlCustomGridRecord* record = GetFocusedRecord())
                    record->SetSelected(true);
            Key = 0;
        }
        break;
    }
    case VK_PRIOR:
        FocusPrevPage(false);
        break;
    case VK_NEXT:
        FocusNextPage(false);
        break;
    case VK_INSERT:
        if (isShift(Shift, {})) {
            if (CanInsert(true))
                CreateNewRecord(false);
        } else if (isShift(Shift, {ssCtrl}) && !IsEditing()) {
            view->CopyToClipboard(false);
        }
        break;
    case VK_DELETE:
        if ((isShift(Shift, {}) || isShift(Shift, {ssCtrl})) && CanDelete(true)) {
            DeleteSelection();
            // Cleared whether or not the user confirmed the deletion.
            Key = 0;
        }
        break;
    case 'A':
        if (isShift(Shift, {ssCtrl}))
            SelectAll();
        break;
    case 'C':
        if (isShift(Shift, {ssCtrl}) && !IsEditing())
            view->CopyToClipboard(false);
        break;
    default:
        break;
    }
}


bool TvlCustomGridTableController::CanFocusOnClick(int X, int Y) const
{
    TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
    TvlGridSite* site = viewInfo != nullptr ? viewInfo->Site() : nullptr;
    // Only a press made during editing in a focused site is looked at here; other presses go
    // straight to the base class.
    if (site != nullptr && site->Focused() && IsEditing()) {
        const std::unique_ptr<TvlCustomGridHitTest> hitTest = hitTestAt(X, Y);
        if (hitTest != nullptr && hitTest->HitTestCode() == 1)
            return false;
    }
    return TvlCustomGridController::CanFocusOnClick(X, Y);
}

bool TvlCustomGridTableController::MayFocus() const
{
    TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
    TvlGridSite* site = viewInfo != nullptr ? viewInfo->Site() : nullptr;
    // Without a focused site and an open editor there is no input to validate.
    if (site == nullptr || !site->Focused() || !IsEditing())
        return true;
    TvlCustomEdit* edit = FEditingController->Edit();
    return !GridView()->OptionsBehavior()->AlwaysShowEditor() && (edit == nullptr || edit->ValidateEdit(false));
}

// ---- records ----------------------------------------------------------------------------------

void TvlCustomGridTableController::CreateNewRecord(bool AAtEnd)
{
    TvlCustomGridTableView* view = GridView();
    view->SetFocused(true);
    // A user typing into a cell who inserts a record goes on typing there.
    const bool wasEditing = IsEditing();
    TvlGridDataController* dataController = view->DataController();
    if (AAtEnd) {
        if (CanAppend(false))
            dataController->Append();
    } else if (CanInsert(false)) {
        dataController->Insert();
        if (MultiSelect())
            if (TvlCustomGridRecord* record = GetFocusedRecord())
                record->SetSelected(true);
    }
    // The state is asked of the data controller because the insertion may have been refused above;
    // the focus then stays where it is.
    if (dataController->GetEditState().Contains(desInserting) && view->OptionsBehavior()->FocusFirstCellOnNewRecord()) {
        FocusFirstItem();
        // Reopens the editor only if one was open before and the insertion or the focus move
        // closed it.
        if (wasEditing && !IsEditing())
            FEditingController->ShowEdit();
    }
}

bool TvlCustomGridTableController::ConfirmDelete(bool AMany)
{
    const String text =
        LoadResString(AMany ? svlGridDeletingSelectedConfirmationText : svlGridDeletingFocusedConfirmationText);
    return MessageBox(text, LoadResString(svlGridDeletingConfirmationCaption), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void TvlCustomGridTableController::DeleteSelection()
{
    if (!CanDelete(false))
        return;
    TvlGridDataController* dataController = GridView()->DataController();
    const int selected = dataController->GetSelectedCount();
    // True when the rows to delete are not simply the focused one. With row 4 selected and row 7
    // focused, many is true and row 4 goes; with row 4 both selected and focused, it is false and
    // DeleteFocused runs. The test for selected > 0 must come first, as GetSelectedRowIndex(0)
    // needs a selected row.
    const bool many = MultiSelect() && selected > 0 &&
                      (selected > 1 || dataController->GetSelectedRowIndex(0) != dataController->GetFocusedRowIndex());
    if (GridView()->OptionsData()->DeletingConfirmation() && !ConfirmDelete(many))
        return;
    if (many)
        dataController->DeleteSelection();
    else
        dataController->DeleteFocused();
}
