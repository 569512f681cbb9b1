// vlGridCustomTableViewInfo.h - the layout of the record views: record cells
// and data cells drawn through their editors, records and the records area
// that scrolls by whole records, the parts along the edges (filter box), the
// navigator strip, and the record view's layout object and painter.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "ui/grid/vlGridCustomTableView.h"

class TvlCustomGridTableController;
class TvlCustomGridTableViewInfo;
class TvlCustomGridRecordsViewInfo;
class TvlCustomGridRecordViewInfo;
class TvlGridTableDataCellViewInfo;
class TvlGridFilterViewInfo;
class TvlGridFilterButtonsViewInfo;
class TvlNavigatorSiteViewInfo;
class TvlCustomGridPartViewInfo;
class TvlGridFilterPopup;
class TvlGridFilterMRUItemsPopup;
class TvlCustomGridItemsCustomizationPopup;
class TvlCustomGridDragOpenInfo;

// What a filter drop-down's owner cell adds to being a popup owner: the
// item whose values it filters by.
class IvlGridFilterPopupOwner {
public:
    virtual ~IvlGridFilterPopupOwner() = default;
    virtual TvlCustomGridTableItem* GetItem() = 0;
};

// ---- controllers ---------------------------------------------------------------------------

// Shows, places and removes the in-place editors of a record view: one
// editor per properties class is kept and reused, laid over the edited cell
// (or parked off-screen while the cell is out of view, keeping its value
// and the focus), loaded from the focused record and written back to it.
class TvlGridEditingController : public TObject {
public:
    explicit TvlGridEditingController(TvlCustomGridTableController* AController);
    ~TvlGridEditingController() override;
    String ClassName() const override { return String::fromLatin1("TvlGridEditingController"); }
    TvlCustomGridTableController* Controller() const { return FController; }
    TvlCustomGridTableView* GridView() const;
    TvlInplaceEditList* EditList() const { return FEditList.get(); }
    // The shown editor, nullptr when none.
    TvlCustomEdit* Edit() const { return FEdit; }
    bool IsEditing() const { return FEditingItem != nullptr; }
    TvlCustomGridTableItem* EditingItem() const { return FEditingItem; }
    TvlCustomGridTableItem* EditItem() const { return FEditingItem; }
    void SetEditItem(TvlCustomGridTableItem* Value);
    TvlCustomEditProperties* EditingProperties() const;
    // An editor is being made ready right now.
    bool IsEditShowing() const { return FPreparing; }
    // Leaving the editor failed and the focus went back to it.
    bool EditExitError() const { return FEditExitError; }
    // SetEditItem is switching the edited item.
    bool IsItemSetting() const { return FItemSetting; }
    // The item leaves its view: its editor and a pending showing go.
    void ItemRemoved(TvlCustomGridTableItem* AItem);

    // nullptr means the focused item. (Virtual so that tests can watch
    // what the cells ask for.)
    virtual void ShowEdit(TvlCustomGridTableItem* AItem = nullptr);
    virtual void ShowEditByKey(TvlCustomGridTableItem* AItem, QChar AKey);
    virtual void ShowEditByMouse(TvlCustomGridTableItem* AItem, TShiftState AShift, int X, int Y);
    // The delayed activation of a second click on a focused cell: after
    // the double-click time, so that a double click does not open it.
    virtual void StartEditShowingTimer(TvlCustomGridTableItem* AItem);
    void StopEditShowingTimer();
    TvlTimer* EditShowingTimer() const { return FEditShowingTimer.get(); }
    void PlaceEdit();
    void UpdateEdit();
    void UpdateEditIfNeeded();
    void UpdateEditValue();
    void UpdateValue();
    void CheckEdit();
    void CommitAndHide();

    // ---- the layout around the editor
    virtual void AfterViewInfoCalculate();
    virtual void BeforeViewInfoCalculate() { FPlaced = false; }
    // ---- questions
    virtual bool CanInitEditing();
    virtual bool CanRemoveEditFocus() const;
    virtual bool CanUpdateEditValue() const;
    virtual bool CanHideEditOnExit() const { return true; }
    virtual bool IsHideEditOnFocusedRecordChange() const;
    // ---- hiding and removing
    virtual void HideEdit(bool AAccept);
    // The properties go away: their editor with them.
    virtual void RemoveEdit(TvlCustomEditProperties* AProperties);

    // ---- the editor's events
    void EditAfterKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void EditChanged(TObject* Sender);
    void EditCanStartEditing(TObject* Sender, bool& Allow);
    void EditExit(TObject* Sender);
    void EditFocusChanged(TObject* Sender);
    void EditKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void EditKeyPress(TObject* Sender, QChar& Key);
    void EditKeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void EditPostEditValue(TObject* Sender);
    void EditValueChanged(TObject* Sender);

protected:
    virtual void DoEditChanged() {}
    virtual void DoEditKeyDown(uint16_t& Key, TShiftState Shift);
    virtual void InitEdit();
    virtual void UninitEdit() { UnassignEditEvents(); }
    virtual void PostEditValue();
    virtual bool PrepareEdit(TvlCustomGridTableItem* AItem, bool AIsMouseEvent);
    virtual void AssignEditEvents();
    virtual void UnassignEditEvents();
    // Where the edited value comes from and goes to: the item's value in
    // the focused record.
    virtual Variant ReadEditValue();
    virtual void WriteEditValue(const Variant& AValue);
    // The edit value is not reloaded while this is above 0.
    bool IsInitiating() const { return FInitiating; }
    bool IsHiding() const { return FHiding; }

private:
    void editShowingTimerTick(TObject* Sender);
    // The edited cell in the focused record, nullptr when it has none.
    TvlGridTableDataCellViewInfo* editCell() const;
    bool isCellFullyVisible(TvlGridTableDataCellViewInfo* ACell) const;
    // The shown editor's activation data, kept per editor between showings.
    TvlCustomEditData*& editData();
    void keepEditData();

    TvlCustomGridTableController* FController;  // not owned: it owns this
    TvlCustomEdit* FEdit = nullptr;             // one of the edit list's
    TvlCustomEditProperties* FEditProperties = nullptr;  // what FEdit was taken for
    std::map<TvlCustomEdit*, std::unique_ptr<TvlCustomEditData>> FEditDatas;
    TvlCustomEditData* FEditDataSlot = nullptr;
    bool FHiding = false;
    TvlCustomGridTableItem* FEditingItem = nullptr;  // not owned
    bool FItemSetting = false;
    std::unique_ptr<TvlInplaceEditList> FEditList;
    bool FPreparing = false;
    std::unique_ptr<TvlTimer> FEditShowingTimer;
    TvlCustomGridTableItem* FEditShowingTimerItem = nullptr;  // not owned
    bool FInEditShowingTimerTick = false;
    bool FUpdateNeeded = false;
    bool FInitiating = false;
    bool FPlaced = false;
    bool FEditExitError = false;
    TNotifyEvent FPrevEditOnChange;
    TNotifyEvent FPrevEditOnEditValueChanged;
};

using TvlGridEditingControllerClass = TvlGridClass<TvlGridEditingController, TvlCustomGridTableController*>;

// The controller of a record view: the focused record and item, the top
// record and scrolling, navigation between records and cells, the key
// table, the routing of presses and a single selection that follows the
// focus. Its layout objects ask it for the top record and the pressed cell.
// Moves between a master record and its details.
// The first record a move into the details of row ARowIndex reaches.
TvlCustomGridRecord* vlGridFirstDetailRecordOf(TvlCustomGridTableView* AView, int ARowIndex);
// The deepest last record of the expanded details of row ARowIndex.
TvlCustomGridRecord* vlGridLastDetailRecordOf(TvlCustomGridTableView* AView, int ARowIndex);
// Focuses ARecord in its own view, which becomes the grid's focused view.
bool vlGridFocusRecordOfAnyView(TvlCustomGridRecord* ARecord);
// Leaves the detail AView past its end: on to the master's next record, or
// back to the master record itself.
bool vlGridFocusOutOfDetail(TvlCustomGridTableView* AView, bool AGoForward);

class TvlCustomGridTableController : public TvlCustomGridController {
public:
    explicit TvlCustomGridTableController(TvlCustomGridView* AGridView);
    ~TvlCustomGridTableController() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridTableController"); }
    TvlCustomGridTableView* GridView() const;
    TvlGridEditingController* EditingController() const { return FEditingController.get(); }
    TvlCustomGridTableItem* EditingItem() const { return FEditingController->EditingItem(); }
    bool IsEditing() const { return FEditingController->IsEditing(); }

    // ---- the top record
    int TopRecordIndex() const { return FTopRecordIndex; }
    // Clamped to 0 .. the largest top index that still fills a page.
    void SetTopRecordIndex(int Value);
    virtual void CheckTopRecordIndex(int& Value);
    virtual int GetMaxTopRecordIndex();
    // The records one page shows from AFirstRecordIndex downward or upward;
    // with unequal heights a temporary layout counts them.
    virtual int GetPageRecordCount(int AFirstRecordIndex, bool ACalculateDown);
    virtual bool IsRecordsScrollHorizontal() const { return false; }
    virtual int GetScrollBarPos();
    virtual int GetScrollBarRecordCount();
    // Always clamped: the bar's range may be older than the records.
    virtual void SetScrollBarPos(int Value);
    virtual void ScrollPage(bool AForward);
    virtual void ScrollRecords(bool AForward, int ACount);
    virtual void ScrollPageDown() { SetTopRecordIndex(FTopRecordIndex + VisibleRecordCount()); }
    virtual void ScrollPageUp() { SetTopRecordIndex(FTopRecordIndex - VisibleRecordCount()); }
    virtual void MakeRecordVisible(TvlCustomGridRecord* ARecord);
    void MakeFocusedRecordVisible() override { MakeRecordVisible(GetFocusedRecord()); }
    virtual void MakeItemVisible(TvlCustomGridTableItem* AItem) { (void)AItem; }
    void MakeFocusedItemVisible() { MakeItemVisible(FocusedItem()); }
    bool IsDataFullyVisible() const override;
    int VisibleRecordCount() const;

    // ---- timed data scrolling
    virtual bool CanScrollData(TvlDirection ADirection) { (void)ADirection; return false; }
    virtual void ScrollData(TvlDirection ADirection) { (void)ADirection; }
    virtual int GetScrollDataTimeInterval(TvlDirection ADirection) const { (void)ADirection; return 35; }
    TvlDirection ScrollDirection() const { return FScrollDirection; }
    void SetScrollDirection(TvlDirection Value);
    TvlTimer* ScrollTimer() const { return FScrollTimer.get(); }
    // One tick of the timed scrolling (the timer's handler).
    void ScrollTimerTick(TObject* Sender);
    virtual void CheckScrolling(const TPoint& P) { (void)P; }

    // ---- focus
    virtual TvlCustomGridRecord* GetFocusedRecord() const;
    virtual void SetFocusedRecord(TvlCustomGridRecord* ARecord);
    int FocusedRecordIndex() const;
    void SetFocusedRecordIndex(int Value);
    TvlCustomGridTableItem* FocusedItem() const;
    void SetFocusedItem(TvlCustomGridTableItem* Value);
    int FocusedItemIndex() const;
    void FocusedRecordChanged(int APrevFocusedRecordIndex, int AFocusedRecordIndex) override;
    virtual void FocusedItemChanged(TvlCustomGridTableItem* APrevFocusedItem);
    virtual bool ShowsRecordAsFocused(TvlCustomGridRecord* ARecord) const { return ARecord == GetFocusedRecord(); }
    void FocusChanged() override;
    void RemoveFocus() override;
    void DoCheckCoordinates() override { SetTopRecordIndex(FTopRecordIndex); }
    void CancelMouseOperations() override;
    // An accelerator goes to the focused record's layout first (the level
    // tabs of an expanded master row); a detail's to its master record's.
    bool ProcessDialogChar(uint16_t ACharCode) override;
    bool ProcessDetailDialogChar(TvlCustomGridView* ADetail, uint16_t ACharCode) override;

    // ---- navigation
    // Moving past the last record may append one; moves that must not
    // append switch it off for their duration.
    bool AllowAppend() const { return FAllowAppend; }
    void SetAllowAppend(bool Value) { FAllowAppend = Value; }
    virtual bool CanAppend(bool ACheckOptions) const;
    virtual bool CanDelete(bool ACheckOptions) const;
    virtual bool CanEdit() const;
    // The horizontal bar stays (disabled) beside a shown navigator.
    virtual bool CanHScrollBarHide() const;
    virtual bool CanInsert(bool ACheckOptions) const;
    virtual void CheckEdit();
    bool GoToFirst(bool ASyncSelection = true);
    bool GoToLast(bool AGoIntoDetail = false, bool ASyncSelection = true);
    bool GoToNext(bool AGoIntoDetail = false, bool ASyncSelection = true);
    bool GoToPrev(bool AGoIntoDetail = false, bool ASyncSelection = true);
    bool IsStart() const;
    bool IsFinish() const;
    bool FocusNextRecord(int AFromIndex, bool AGoForward, bool AGoIntoDetail, bool AGoOutOfDetail, bool AFromEnd);
    // The next focusable record from AFromIndex, -1 when none.
    int FindNextRecord(int AFromIndex, bool AGoForward, bool AFromEnd, bool& ACycled) const;
    virtual int FindNextItem(int AFromIndex, bool AGoForward, bool AGoOnCycle, TvlCustomGridRecord* ARecord,
                             bool& ACycled) const;
    bool FocusNextItem(int AFromIndex, bool AGoForward, bool AGoOnCycle, bool AGoToNextRecordOnCycle);
    bool FocusNextCell(bool AGoForward);
    bool FocusFirstItem() { return FocusNextItem(-1, true, true, false); }
    virtual void FocusNextPage(bool ASyncSelection);
    virtual void FocusPrevPage(bool ASyncSelection);
    void FocusRecordAndSync(int AIndex, bool ASyncSelection);
    virtual bool IsKeyForController(uint16_t AKey, TShiftState AShift) const;

    // ---- selection
    bool MultiSelect() const;
    virtual bool CanProcessMultiSelect(bool ACheckFocused) const;
    virtual void SelectOnlyFocusedRecord();
    virtual void ClearSelection();
    virtual void SelectAll();
    void SyncSelection();
    int SelectedRecordCount() const;
    TvlCustomGridRecord* SelectedRecords(int AIndex) const;
    void SetSelectionAnchor(int ARowIndex);
    void InvalidateFocusedRecord();
    void InvalidateSelection();

    // ---- multiple selection by keys and presses
    void SetSelectionAnchorToFocused(bool ASelectOnly);
    void SelectFromAnchorToFocused(bool AClearSelection);
    void ToggleFocusedRecordSelection();
    virtual bool CanPostponeRecordSelection(TShiftState AShift) const;
    // A press on the focused record that the selection rules take.
    virtual bool IsClickSelecting(TvlCustomGridHitTest* AHitTest, TShiftState AShift) const;
    virtual bool CanProcessKeySelection(uint16_t AKey, TShiftState AShift, bool AFocusedRecordChanged) const;
    virtual bool IsKeyForMultiSelect(uint16_t AKey, TShiftState AShift, bool AFocusedRecordChanged) const;
    // The hit test under the mouse, nullptr when keys drive them.
    virtual void DoNormalSelection(TvlCustomGridHitTest* AHitTest);
    virtual void DoRangeSelection(bool AClearSelection, TvlCustomGridHitTest* AHitTest);
    virtual void MultiSelectKeyDown(uint16_t& Key, TShiftState Shift);
    virtual void MultiSelectMouseDown(TvlCustomGridHitTest* AHitTest, TShiftState AShift);
    virtual void MultiSelectMouseUp(TvlCustomGridHitTest* AHitTest, TShiftState AShift);
    virtual bool SupportsAdditiveRangeSelection() const { return true; }
    virtual bool SupportsRecordSelectionToggling() const { return true; }
    virtual void CancelPostponedSelection() { FPostponedSelection = false; }
    // A press on a selected record changes the selection on its release.
    bool IsSelectionPostponed() const { return FPostponedSelection; }

    // ---- pull focusing: the focus follows the mouse with the button down
    virtual bool SupportsPullFocusing() const;
    virtual void StartPullFocusing(TvlCustomGridHitTest* AHitTest);
    virtual void PullFocusingMouseMove(TvlCustomGridHitTest* AHitTest);
    virtual void PullFocusingScrolling(TvlDirection ADirection);
    // Where the pull scrolls when the mouse left the records; false when
    // it did not.
    virtual bool GetPullFocusingScrollingDirection(int X, int Y, TvlDirection& ADirection);
    void StopPullFocusing();
    bool IsPullFocusing() const { return FPullFocusing; }
    TvlDirection PullFocusingScrollingDirection() const { return FPullFocusingScrollingDirection; }
    // One tick of the pull scrolling (the timer's handler).
    void PullFocusingScrollingTick(TObject* Sender);

    // ---- records
    virtual void CreateNewRecord(bool AAtEnd);
    virtual void DeleteSelection();

    // ---- keys and the mouse
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void DoKeyDown(uint16_t& Key, TShiftState Shift) override;
    // A typed character, Backspace, Ctrl+V or Ctrl+X opens the focused
    // cell's editor with that key; the character after Ctrl+Space is eaten.
    void KeyPress(QChar& Key) override;
    // Composed input arrives as input-method events, never as keys: the
    // first one opens the focused cell's editor (true when it did).
    bool StartEditingByInputMethod() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool CanFocusOnClick(int X, int Y) const override;
    bool MayFocus() const override;
    // ---- focus and the editor
    void DoSetFocus(bool ANotifyMaster) override;
    // A detail of this view took the focus: its master record becomes the
    // focused record here, without taking the focus back from the detail.
    void DetailFocused(TvlCustomGridView* ADetail) override;
    void BeforeKillFocus() override;
    void DoEnter() override;
    void DoExit() override;
    bool HasFocusedControls() const override;
    void BeforePaint() override;
    virtual bool IsCancelOnExitNeeded() const;
    // Drops a postponed check of the always-shown editor.
    void CancelPostponedCheckEdit() { FEditorShowingPostponed = false; }
    // Set while the editing controller hands Enter on.
    bool IsProcessingEnter = false;

    // ---- incremental search: typed characters find the first record whose
    // text in the search item starts with them
    virtual bool IsIncSearching() const;
    virtual TvlCustomGridTableItem* IncSearchingItem() const;
    virtual String IncSearchingText() const;
    // The focused item with cell selection, else the behaviour option's
    // item or the first visible one.
    virtual TvlCustomGridTableItem* GetIncSearchingItem() const;
    virtual void SetIncSearchingText(const String& Value);
    virtual void CancelIncSearching();
    // Backspace, Esc, Ctrl+Up and Ctrl+Down while a search runs.
    virtual void ProcessIncSearchKeyDown(uint16_t& Key, TShiftState Shift);
    // The editor check runs after the next paint instead of now.
    virtual void PostponeCheckEdit() { FEditorShowingPostponed = true; }
    void AfterPaint() override;
    // The horizontal scroll position of the rows, in pixels.
    virtual int LeftPos() const { return 0; }
    // The row height changed: in grid mode the data controller's record
    // buffer is resized after the next completed layout (a 1 ms timer
    // waits for it; requests until then come to one).
    virtual void RequestGridModeBufferRefresh();
    bool GridModeBufferUpdatePending() const { return FGridModeBufferUpdatePending; }
    TvlTimer* GridModeBufferTimer() const { return FGridModeBufferTimer.get(); }
    // One tick of that timer (its handler).
    void GridModeBufferTimerTick(TObject* Sender);
    virtual void BeforeViewInfoCalculate() { FEditingController->BeforeViewInfoCalculate(); }
    virtual void AfterViewInfoCalculate();

    // The data cell a press went to, until its release or its destruction.
    TvlGridTableDataCellViewInfo* PressedCellViewInfo() const { return FPressedCellViewInfo; }
    void SetPressedCellViewInfo(TvlGridTableDataCellViewInfo* Value) { FPressedCellViewInfo = Value; }
    // A press asked for the editor on its release.
    bool EditorShowOnMouseUp = false;
    // Off while a cell's press runs: the always-shown editor is not checked.
    bool AllowCheckEdit = true;

    // ---- dragging records to other controls (the site's own drag)
    // Only from a place that acts on a record.
    bool CanDrag(int X, int Y) const override;
    // A record being edited is posted when changed, else its editing ends.
    void BeforeStartDrag() override;
    void StartDrag(TDragObject*& DragObject) override;
    // Over the view: drag scrolling, drag opening, highlighting and
    // focusing, as the behaviour options ask.
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    void EndDrag(TObject* Target, int X, int Y) override;
    bool HasDragImages() const override { return true; }
    // The drag text's size plus its frame; nothing without a text.
    TPoint GetDragImagesSize() const override;
    void DrawDragImage(TvlCanvas* ACanvas, const TRect& R) override;
    virtual void GetDragDropText(TDragObject* ADragObject, String& AText);
    virtual void GetDragImageViewParams(TvlViewParams& AParams) const;
    // What the running drag shows (taken when it starts).
    const String& DragText() const { return FDragText; }
    // The first and the last record of the page scroll a drag.
    virtual TvlDirection GetDragScrollDirection(int X, int Y);
    virtual int GetDragScrollInterval() const { return 20; }
    virtual bool IsFirstPageRecord(TvlCustomGridRecord* ARecord) const;
    virtual bool IsLastPageRecord(TvlCustomGridRecord* ARecord) const;
    // What a drag resting at AHitTest opens (an expand button's record).
    virtual std::unique_ptr<TvlCustomGridDragOpenInfo> GetDragOpenInfo(const TvlCustomGridHitTest* AHitTest) const;
    TvlDirection DragScrollDirection() const { return FDragScrollDirection; }
    // Made for the first drag scrolling and kept; it runs while a
    // direction is set.
    TvlTimer* DragScrollTimer() const { return FDragScrollTimer.get(); }
    void DragScrollTimerTick(TObject* Sender);
    // The record a drag is over, drawn active and selected.
    TvlCustomGridRecord* DragHighlightedRecord() const { return FDragHighlightedRecord; }
    void SetDragHighlightedRecord(TvlCustomGridRecord* Value);
    // The view data is about to free its records: nothing may keep them.
    void RecordsRebuilding();
    // The grid's own drags (sizing, moving): the editor closes with its
    // value kept, and comes back when the drag ends.
    void BeginDragAndDrop() override;
    void EndDragAndDrop(bool Accepted) override;

    // ---- the view's drop-downs: made on first use, kept with the controller
    TvlGridFilterPopup* FilterPopup();
    TvlGridFilterMRUItemsPopup* FilterMRUItemsPopup();
    TvlCustomGridItemsCustomizationPopup* ItemsCustomizationPopup();
    bool HasFilterPopup() const { return FFilterPopup != nullptr; }
    bool HasFilterMRUItemsPopup() const { return FFilterMRUItemsPopup != nullptr; }
    bool HasItemsCustomizationPopup() const { return FItemsCustomizationPopup != nullptr; }
    virtual TvlGridClass<TvlGridFilterPopup, TvlCustomGridView*> GetFilterPopupClass() const;
    virtual TvlGridClass<TvlGridFilterMRUItemsPopup, TvlCustomGridView*> GetFilterMRUItemsPopupClass() const;
    virtual TvlGridClass<TvlCustomGridItemsCustomizationPopup, TvlCustomGridView*> GetItemsCustomizationPopupClass() const;

protected:
    virtual TvlGridEditingControllerClass GetEditingControllerClass() const;
    // A descendant whose getter names another class calls it from its
    // constructor.
    void recreateEditingController();
    // Sets the top record without a check: for a layout that scrolled
    // itself.
    void StoreTopRecordIndex(int Value) { FTopRecordIndex = Value; }
    // Stores a checked top record and scrolls the layout to it.
    virtual void InternalSetTopRecordIndex(int Value);
    // The delete prompt; true lets the deletion go on.
    virtual bool ConfirmDelete(bool AMany);

private:
    int recordCount() const;
    // FocusNextRecord without its selection hand-over between views.
    bool moveFocusToNextRecord(int AFromIndex, bool AGoForward, bool AGoIntoDetail, bool AGoOutOfDetail, bool AFromEnd);
    std::unique_ptr<TvlGridEditingController> FEditingController;
    TvlGridTableDataCellViewInfo* FPressedCellViewInfo = nullptr;  // not owned
    std::unique_ptr<TvlTimer> FScrollTimer;
    std::unique_ptr<TvlTimer> FDragScrollTimer;
    TvlDirection FDragScrollDirection = dirNone;
    TvlCustomGridRecord* FDragHighlightedRecord = nullptr;  // not owned
    String FDragText;
    void setDragScrollDirection(TvlDirection Value);
    void dragFocus(const TvlCustomGridHitTest* AHitTest);
    std::unique_ptr<TvlTimer> FGridModeBufferTimer;
    bool FGridModeBufferUpdatePending = false;
    TvlDirection FScrollDirection = dirNone;
    int FTopRecordIndex = 0;
    bool FAllowAppend = true;
    bool FCheckingTopRecordIndex = false;
    bool FEditorShowingPostponed = false;
    bool FRecordFocusingFocusesView = true;
    // Multiple selection and pull focusing.
    void setPullFocusingScrollingDirection(TvlDirection Value);
    void pullFocusTo(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem);
    bool FSwallowNextKeyPress = false;
    bool FPostponedSelection = false;
    int FPostponedSelectionRecordIndex = -1;
    bool FPullFocusing = false;
    TPoint FPullFocusingPos;
    int FPullFocusingRecordIndex = -1;  // the record index the pull focused last
    TvlCustomGridTableItem* FPullFocusingItem = nullptr;  // not owned
    TvlDirection FPullFocusingScrollingDirection = dirNone;
    std::unique_ptr<TvlTimer> FPullFocusingTimer;
    std::unique_ptr<TvlGridFilterPopup> FFilterPopup;
    std::unique_ptr<TvlGridFilterMRUItemsPopup> FFilterMRUItemsPopup;
    std::unique_ptr<TvlCustomGridItemsCustomizationPopup> FItemsCustomizationPopup;
};

// ---- record cells and data cells -----------------------------------------------------------

// A cell of a record: the record's data cells and, in the table view, its
// expand button, group and details cells.
class TvlGridTableCellViewInfo : public TvlCustomGridViewCellViewInfo {
public:
    explicit TvlGridTableCellViewInfo(TvlCustomGridRecordViewInfo* ARecordViewInfo);
    String ClassName() const override { return String::fromLatin1("TvlGridTableCellViewInfo"); }
    TvlCustomGridRecordViewInfo* RecordViewInfo() const { return FRecordViewInfo; }

    TvlCanvas* GetCanvas() override;
    TvlGridHitTestClass GetHitTestClass() override;
    bool IsTransparent() override;
    void InitHitTest(TvlCustomGridHitTest* AHitTest) override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    // The record takes the press first (it may focus the record and rebuild
    // the layout); the cell's own press runs only while it still lives.
    bool MouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;

    virtual bool CalculateSelected();
    virtual bool SelectedWithRecord() { return false; }
    virtual bool CanBeSelected() { return false; }

    TvlCustomGridTableViewInfoCacheItem* CacheItem() const;
    TvlCustomGridTableController* Controller() const;
    TvlCustomGridTableView* GridView() const;
    TvlCustomGridRecord* GridRecord() const;
    bool IsSelected();
    TvlCustomGridTableViewInfo* RecordGridViewInfo() const;

protected:
    // The cell's own press, without its record's.
    bool cellMouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift);

private:
    TvlCustomGridRecordViewInfo* FRecordViewInfo;  // not owned: it owns the cell
    bool FSelected = false;
    bool FSelectedCalculated = false;
};

// The value of one item in one record, laid out, measured and drawn by the
// item's editor; colours and font come from the view's styles.
class TvlGridTableDataCellViewInfo : public TvlGridTableCellViewInfo {
public:
    TvlGridTableDataCellViewInfo(TvlCustomGridRecordViewInfo* ARecordViewInfo, TvlCustomGridTableItem* AItem);
    ~TvlGridTableDataCellViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridTableDataCellViewInfo"); }
    void BeforeDestruction() override;

    TvlCustomGridTableItem* Item() const { return FItem; }
    TvlCustomEditViewInfo* EditViewInfo() const { return FEditViewInfo.get(); }
    // Exists only inside a calculation bracket.
    TvlCustomEditViewData* EditViewData() const { return FEditViewData; }
    bool IsLocalCopyOfEditViewData() const { return FIsLocalCopyOfEditViewData; }
    bool WasFocusedBeforeClick() const { return FWasFocusedBeforeClick; }

    void MouseLeave() override;
    void ReadParamsFromCanvas(TvlCanvas* ACanvas) override;
    void WriteParamsToCanvas(TvlCanvas* ACanvas) override;
    int CalculateHeight() override;
    bool DoCustomDraw(TvlCanvas* ACanvas) override;
    void DoCalculateParams() override;
    void GetVisibleArea(TRect& R) override;
    TvlGridHitTestClass GetHitTestClass() override;
    bool UsesMouseStates() override;
    bool CalculateMultiLine() override;
    TvlGridCellPainterClass GetPainterClass() override;
    bool ShowEndEllipsis() override;
    void GetText(String& S) override;
    void GetViewParams(TvlViewParams& AParams) override;
    bool HasCustomDraw() override;
    void InitHitTest(TvlCustomGridHitTest* AHitTest) override;
    bool InvalidateOnStateChange() override { return false; }
    void DoOffset(int DX, int DY) override;
    void RestoreParams(const TvlViewParams& ASaved) override;
    void SaveParams(TvlViewParams& ASaved) override;
    void StateChanged(TvlGridCellMouseState APrevState) override;
    void BeforeRecalculation() override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    bool MouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    bool MouseMove(TvlCustomGridHitTest* AHitTest, TShiftState AShift) override;
    bool MouseUp(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    bool HasHint() override;
    void GetHintTextAreaBounds(TRect& R) override { R = ContentBounds(); }
    bool NeedShowHint(const TPoint& P, String& AText, TRect& ATextRect, bool& AIsMultiLine) override;
    bool CalculateSelected() override;
    bool CanBeSelected() override { return true; }
    void Update() override;
    // With ARecalculate the cell is laid out again before it is repainted.
    void Update(bool ARecalculate);

    virtual void CalculateEditViewInfo(TvlCustomEditViewInfo* AEditViewInfo, const TPoint& AMousePos);
    virtual bool CanShowEditorOnMouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift);
    virtual bool IsEditorHotSpot(TvlCustomGridHitTest* AHitTest);
    virtual bool CanShowEditor() { return true; }
    virtual bool IsAutoHeight();
    virtual void GetDisplayValue(Variant& V);
    virtual void GetEditBoundsForHint(TRect& R);
    virtual void GetEditBounds(TRect& R) { R = ContentBounds(); }
    virtual void GetEditContentOffset(TRect& R) { R = TRect{1, 1, 1, 1}; }
    virtual bool IsFocusedCell();
    virtual int GetMaxLineCount();
    virtual void GetValue(Variant& V);
    virtual bool ShowFocusRect();
    virtual void InitIncSearchSelection();
    virtual bool IsIncSearchCell();
    virtual bool CanHaveZeroHeight() { return false; }
    virtual bool HintForEditor();
    virtual bool HasItemHint();
    virtual bool UseBaseHint() { return false; }
    virtual void InitStyle();

    bool IsEditing();
    TPoint GetMousePos() const;
    TvlCustomEditProperties* GetProperties();
    bool IsFocusedRecordCell();
    void CreateEditViewInfo();
    void BeginEditViewData();
    void EndEditViewData();
    void UpdateEditorBounds();
    void GetCellPos(TvlInplaceEditParams& APos);
    void UpdateEditHotTrack(const TPoint& P);
    void UpdateEditorAfterHotTrack();

private:
    TvlCustomGridTableItem* FItem;                     // not owned
    TvlCustomEditProperties* FProperties = nullptr;    // not owned
    std::unique_ptr<TvlCustomEditViewInfo> FEditViewInfo;
    TvlCustomEditStyle* FStyle = nullptr;               // the item's, one use counted
    TvlCustomEditViewData* FEditViewData = nullptr;    // the item's shared one, or FLocalEditViewData
    std::unique_ptr<TvlCustomEditViewData> FLocalEditViewData;
    bool FIsLocalCopyOfEditViewData = false;
    bool FWasFocusedBeforeClick = false;
};

// Draws a data cell through its editor, then the focused cell's frame.
class TvlGridTableDataCellPainter : public TvlCustomGridCellPainter {
public:
    using TvlCustomGridCellPainter::TvlCustomGridCellPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridTableDataCellPainter"); }
    TvlGridTableDataCellViewInfo* ViewInfo() const;
    void DrawContent() override;
    void Paint() override;
    using TvlCustomGridCellPainter::DrawFocusRect;
    virtual void DrawFocusRect();
};

// ---- records and the records area ------------------------------------------------------------

// The layout of one record: its bounds, its expand button and its cells.
class TvlCustomGridRecordViewInfo : public TvlCustomGridViewCellViewInfo {
public:
    TvlCustomGridRecordViewInfo(TvlCustomGridRecordsViewInfo* ARecordsViewInfo, TvlCustomGridRecord* ARecord);
    ~TvlCustomGridRecordViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridRecordViewInfo"); }

    TvlCustomGridRecordsViewInfo* RecordsViewInfo() const { return FRecordsViewInfo; }
    TvlCustomGridRecord* GridRecord() const { return FRecord; }
    TRect ExpandButtonBounds;
    bool IsRecordViewInfoAssigned() const { return FIsRecordViewInfoAssigned; }

    const TBitmap* GetBackgroundBitmap() override;
    TvlCanvas* GetCanvas() override;
    TvlGridHitTestClass GetHitTestClass() override;
    bool GetVisible() override;
    void InitHitTest(TvlCustomGridHitTest* AHitTest) override;
    void DoOffset(int DX, int DY) override;
    void BeforeRecalculation() override;
    int GetHeight() override;
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P) override;
    bool MouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    TvlGridCellPainterClass GetPainterClass() override;

    virtual void PlaceExpandButton(TRect& R) = 0;
    virtual bool CalculateSelected();
    virtual bool HasExpandButtonHitTest() { return true; }
    virtual void VisibilityChanged(bool AVisible) { (void)AVisible; }
    virtual bool IsAutoHeight() { return false; }
    virtual void BackgroundBitmapRect(TRect& R) { BitmapRect(R); }
    virtual bool CellUsesRowBitmap(TvlGridTableCellViewInfo* ACell) { (void)ACell; return IsTransparent(); }
    virtual void BitmapRect(TRect& R) { R = Bounds; }
    virtual void GetExpandButtonAreaBounds(TRect& R) { R = TRect(); }
    virtual void FocusFrameRect(TRect& R) { R = Bounds; }
    virtual bool IsFullyVisible();
    virtual bool HideFocusRectOnExit();
    virtual bool ShowFocusRect();
    virtual bool IsRecordHitTest(TvlCustomGridHitTest* AHitTest);
    virtual bool ShowsDetailView(TvlCustomGridView* AView) { (void)AView; return false; }
    virtual void DetailsNotification(int AParam) { (void)AParam; }
    virtual bool HandleClick(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift);
    virtual void InvalidationRect(TvlCustomGridTableItem* AItem, TRect& R);
    virtual void CellInvalidationRect(TvlCustomGridTableItem* AItem, TRect& R) { (void)AItem; R = TRect(); }
    virtual void CalculateAt(int ALeft, int ATop);
    virtual bool ProcessDialogChar(QChar AKey) { (void)AKey; return false; }
    // The data cell of AItem, when the record has one.
    virtual TvlGridTableDataCellViewInfo* GetCellViewInfoByItem(TvlCustomGridTableItem* AItem) { (void)AItem; return nullptr; }

    TvlCustomGridTableViewInfoCacheItem* CacheItem();
    bool IsExpanded();
    bool IsRecordFocused();
    TvlCustomGridTableView* GridView() const;
    TvlCustomGridTableViewInfo* RecordGridViewInfo() const;
    int Index() const;
    bool IsSelected();
    void ResetSelected() { FSelectedCalculated = false; }

private:
    TvlCustomGridRecordsViewInfo* FRecordsViewInfo;  // not owned: its owner
    TvlCustomGridRecord* FRecord;                     // not owned
    bool FExpanded = false;
    bool FExpandedCalculated = false;
    bool FSelected = false;
    bool FSelectedCalculated = false;
    bool FIsRecordViewInfoAssigned = false;
};

class TvlCustomGridRecordsViewInfo;
using TvlCustomGridRecordsViewInfoClass = TvlGridClass<TvlCustomGridRecordsViewInfo, TvlCustomGridTableViewInfo*>;
class TvlCustomGridRecordsPainter;
using TvlCustomGridRecordsPainterClass =
    TvlGridClass<TvlCustomGridRecordsPainter, TvlCanvas*, TvlCustomGridRecordsViewInfo*>;

// The records area: one record layout per displayed record, from the first
// displayed one on, made on demand; scrolling by records keeps the layouts
// of the records that stay.
class TvlCustomGridRecordsViewInfo : public TObject {
public:
    explicit TvlCustomGridRecordsViewInfo(TvlCustomGridTableViewInfo* AGridViewInfo);
    ~TvlCustomGridRecordsViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridRecordsViewInfo"); }

    const TBitmap* BackgroundBitmap() const { return FBackgroundBitmap; }
    TRect Bounds;
    TRect ContentBounds;
    TvlCustomGridTableViewInfo* GridViewInfo() const { return FGridViewInfo; }
    int ItemsOffset() const { return FItemsOffset; }
    int VisibleCount = 0;

    virtual void AfterComputing();
    virtual void BeforeComputing();
    virtual void BeforeItemRecalculation();
    virtual void AfterScrolling() {}
    virtual void ResetIncSearchingCell() { FIsIncSearchingCellViewInfoCalculated = false; }
    virtual void ComputeLayout();
    virtual void ComputeAreaRect(TRect& R);
    virtual void ComputeContentRect(TRect& R) { R = Bounds; }
    virtual TvlGridTableDataCellViewInfo* FindIncSearchingCell();
    virtual void CountVisibleRows() { VisibleCount = 0; }
    virtual void GetCellVisibleArea(TvlGridTableDataCellViewInfo* ACell, TRect& R);
    virtual bool RowsFollowCellHeights() { return CellsAutoHeight(); }
    virtual bool RecordsAutoHeight() { return RowsFollowCellHeights(); }
    virtual bool CellsAutoHeight();
    // The item's multi-line setting for its cells.
    virtual bool MultiLineOf(TvlCustomGridTableItem* AItem) { (void)AItem; return RowHeightsFixed(); }
    virtual const TBitmap* GetBackgroundBitmap();
    virtual int RowLeft(int AIndex) = 0;
    virtual int RowsShift(int ACount) = 0;
    virtual int RowTop(int AIndex) = 0;
    virtual bool IsEmpty() { return FItems.empty(); }
    virtual void ShiftRow(int AIndex, int DY) = 0;
    virtual void VisibilityChanged(bool AVisible);
    virtual void DetailsNotification(int AParam);
    virtual TvlCustomGridRecordsPainterClass PainterClass() const;
    virtual bool CanScrollBy(int ACount);
    virtual int AddGridLineToHeight(int AHeight) { return AHeight; }
    virtual std::unique_ptr<TvlCustomGridHitTest> HitTestAt(const TPoint& P);
    virtual TvlCustomGridRecordViewInfo* RowLayoutOf(TvlCustomGridRecord* ARecord);
    virtual bool RowHeightsFixed() { return false; }
    virtual void MainCalculate();
    virtual void ScrollBy(int ACount);
    virtual void ShiftContent(int DX, int DY);

    TvlCanvas* Canvas() const;
    TvlCustomGridTableController* Controller() const;
    int ItemCount() const { return int(FItems.size()); }
    int FirstRecordIndex() const;
    TvlCustomGridTableView* GridView() const;
    TvlGridTableDataCellViewInfo* GetIncSearchingCell();
    // Made on demand at or past the end; nullptr for an item without record.
    TvlCustomGridRecordViewInfo* GetItem(int AIndex);
    int MaxItemCount() const;
    TvlCustomGridTableViewData* ViewData() const;
    // Every layout that points at a record goes (the records are about to).
    virtual void DestroyItems();
    TvlGridCellViewInfoPtr<TvlCustomGridRecordViewInfo> CreateItem(int AIndex);
    int GetRecordIndex(int AIndex) const;
    int GetItemIndex(int ARecordIndex) const;
    // The position of a record layout among the items; -1 when not there.
    int IndexOfItem(const TvlCustomGridRecordViewInfo* AItem) const;
    // On ACanvas, by default the view info's.
    void Paint(TvlCanvas* ACanvas = nullptr);

private:
    TvlCustomGridTableViewInfo* FGridViewInfo;  // not owned: its owner
    const TBitmap* FBackgroundBitmap = nullptr;  // the view's
    TvlGridTableDataCellViewInfo* FIncSearchingCellViewInfo = nullptr;  // not owned
    bool FIsIncSearchingCellViewInfoCalculated = false;
    std::vector<TvlGridCellViewInfoPtr<TvlCustomGridRecordViewInfo>> FItems;
    int FItemsOffset = 0;
};

// A record draws nothing itself: its cells do. It adds its background
// bitmap, its expand button and its focus frame.
class TvlCustomGridRecordPainter : public TvlCustomGridCellPainter {
public:
    using TvlCustomGridCellPainter::TvlCustomGridCellPainter;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridRecordPainter"); }
    TvlCustomGridRecordViewInfo* ViewInfo() const;
    void AfterPaint() override;
    void BeforePaint() override;
    void DrawBackground() override;
    void Paint() override {}
    virtual void DrawExpandButton();
    virtual bool DrawExpandButtonBeforePaint() { return false; }
    using TvlCustomGridCellPainter::DrawFocusRect;
    virtual void DrawFocusRect();
};

class TvlCustomGridRecordsPainter : public TObject {
public:
    TvlCustomGridRecordsPainter(TvlCanvas* ACanvas, TvlCustomGridRecordsViewInfo* AViewInfo)
        : FCanvas(ACanvas), FViewInfo(AViewInfo)
    {
    }
    String ClassName() const override { return String::fromLatin1("TvlCustomGridRecordsPainter"); }
    TvlCanvas* Canvas() const { return FCanvas; }
    TvlCustomGridRecordsViewInfo* ViewInfo() const { return FViewInfo; }
    virtual void MainPaint();

private:
    TvlCanvas* FCanvas;                          // not owned
    TvlCustomGridRecordsViewInfo* FViewInfo;     // not owned
};

// ---- parts, filter box and navigator site -----------------------------------------------------

enum TvlGridPartAlignment { gpaTop, gpaBottom };

// A band along the top or bottom edge of a record view; it registers with
// the view's layout object, which stacks the bands and takes their heights
// off the client area.
class TvlCustomGridPartViewInfo : public TvlCustomGridViewCellViewInfo {
public:
    explicit TvlCustomGridPartViewInfo(TvlCustomGridTableViewInfo* AGridViewInfo);
    String ClassName() const override { return String::fromLatin1("TvlCustomGridPartViewInfo"); }
    // Registers the part: the class's answer is known only now.
    void AfterConstruction() override;
    void BeforeDestruction() override;
    int Height = 0;

    bool DoCustomDrawBackground(TvlCanvas* ACanvas) override;
    bool HasCustomDrawBackground() override;
    void InitHitTest(TvlCustomGridHitTest* AHitTest) override;
    TvlGridCellPainterClass GetPainterClass() override;

    virtual void GetPartBounds(TRect& R);
    virtual void CalculateWhenHidden();
    virtual void CalculateWhenVisible();
    virtual TvlGridPartAlignment PartAlignment() = 0;
    virtual bool IsFullWidth() = 0;
    virtual bool IsRegisteredPart() { return true; }
    virtual bool MovesWithHorzScroll() = 0;

    TvlCustomGridTableView* GridView() const;
    TvlCustomGridTableViewInfo* GridViewInfo() const;
    int PartIndex() const;
    void SetPartIndex(int Value);
    void CalculatePart();

private:
    bool FRegistered = false;
};

class TvlCustomGridPartPainter : public TvlCustomGridCellPainter {
public:
    using TvlCustomGridCellPainter::TvlCustomGridCellPainter;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridPartPainter"); }
};

// One of the filter box's buttons.
class TvlCustomGridFilterButtonViewInfo : public TvlCustomGridViewCellViewInfo {
public:
    explicit TvlCustomGridFilterButtonViewInfo(TvlGridFilterButtonsViewInfo* AContainer);
    String ClassName() const override { return String::fromLatin1("TvlCustomGridFilterButtonViewInfo"); }
    TvlGridFilterButtonsViewInfo* Container() const { return FContainer; }
    TvlGridFilterViewInfo* FilterViewInfo() const;
    bool CaptureMouseOnPress() override { return true; }
    TvlCanvas* GetCanvas() override;
    bool UsesMouseStates() override { return true; }
    bool GetVisible() override;
    // Placed from the right end of the box.
    virtual bool AlignsRight() { return false; }

protected:
    TvlDataFilterCriteria* criteria() const;

private:
    TvlGridFilterButtonsViewInfo* FContainer;  // not owned: its owner
};

// Clears the whole filter.
class TvlGridFilterCloseButtonViewInfo : public TvlCustomGridFilterButtonViewInfo {
public:
    using TvlCustomGridFilterButtonViewInfo::TvlCustomGridFilterButtonViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterCloseButtonViewInfo"); }
    int CalculateWidth() override;
    int CalculateHeight() override;
    TvlGridHitTestClass GetHitTestClass() override;
    TvlGridCellPainterClass GetPainterClass() override;
    void Click() override;
};

// Switches the filter off and on, keeping its conditions.
class TvlGridFilterActivateButtonViewInfo : public TvlCustomGridFilterButtonViewInfo {
public:
    using TvlCustomGridFilterButtonViewInfo::TvlCustomGridFilterButtonViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterActivateButtonViewInfo"); }
    int CalculateWidth() override;
    int CalculateHeight() override;
    TvlGridHitTestClass GetHitTestClass() override;
    TvlGridCellPainterClass GetPainterClass() override;
    void Click() override;
};

// Opens the filter dialog.
class TvlGridFilterCustomizeButtonViewInfo : public TvlCustomGridFilterButtonViewInfo {
public:
    using TvlCustomGridFilterButtonViewInfo::TvlCustomGridFilterButtonViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterCustomizeButtonViewInfo"); }
    bool GetVisible() override;
    bool AlignsRight() override { return true; }
    void GetText(String& S) override;
    TAlignment GetAlignmentHorz() override { return taCenter; }
    TvlAlignmentVert GetAlignmentVert() override { return vaCenter; }
    TvlBorders GetBorders() override;
    int GetBorderWidth(TvlBorder ASide) override;
    void GetViewParams(TvlViewParams& AParams) override;
    int CalculateWidth() override;
    int CalculateHeight() override;
    TvlGridHitTestClass GetHitTestClass() override;
    TvlGridCellPainterClass GetPainterClass() override;
    void Click() override;
};

// Opens the list of recently used filters.
class TvlGridFilterDropDownButtonViewInfo : public TvlCustomGridFilterButtonViewInfo {
public:
    using TvlCustomGridFilterButtonViewInfo::TvlCustomGridFilterButtonViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterDropDownButtonViewInfo"); }
    bool GetVisible() override;
    bool AlignsRight() override { return true; }
    bool CaptureMouseOnPress() override { return false; }
    void BeforeStateChange() override;
    int CalculateWidth() override;
    int CalculateHeight() override;
    // Never left of the filter text's end + 9.
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    TvlGridHitTestClass GetHitTestClass() override;
    TvlGridCellPainterClass GetPainterClass() override;
    // The controller's recent filters drop-down, whose texts open under
    // the filter box's text.
    bool IsPopupOwner() override;
    TvlCustomGridPopup* GetPopup() override;
    void GetOwnerBounds(TRect& R) override;
};

using TvlGridFilterButtonViewInfoPtr = TvlGridCellViewInfoPtr<TvlCustomGridFilterButtonViewInfo>;

// The filter box's buttons, in the order close, activate, customize and
// drop-down.
class TvlGridFilterButtonsViewInfo : public TObject {
public:
    explicit TvlGridFilterButtonsViewInfo(TvlGridFilterViewInfo* AFilterViewInfo);
    ~TvlGridFilterButtonsViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterButtonsViewInfo"); }
    TvlGridFilterViewInfo* FilterViewInfo() const { return FFilterViewInfo; }
    TvlGridFilterDropDownButtonViewInfo* DropDownButtonViewInfo() const { return FDropDownButtonViewInfo; }

    virtual void CreateItems();
    virtual void DestroyItems();
    virtual void Calculate(const TRect& R);
    virtual std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P);

    int Count() const { return int(FItems.size()); }
    TvlCustomGridFilterButtonViewInfo* Items(int Index) const { return FItems.at(size_t(Index)).get(); }
    int Height();
    int LeftSideWidth();
    int RightSideWidth();

private:
    int sideWidth(bool ARight);
    TvlGridFilterViewInfo* FFilterViewInfo;  // not owned: its owner
    std::vector<TvlGridFilterButtonViewInfoPtr> FItems;
    TvlGridFilterDropDownButtonViewInfo* FDropDownButtonViewInfo = nullptr;  // one of the items
};

using TvlGridFilterButtonsViewInfoClass = TvlGridClass<TvlGridFilterButtonsViewInfo, TvlGridFilterViewInfo*>;

// The band that shows the text of the view's filter, with its buttons.
class TvlGridFilterViewInfo : public TvlCustomGridPartViewInfo {
public:
    explicit TvlGridFilterViewInfo(TvlCustomGridTableViewInfo* AGridViewInfo);
    ~TvlGridFilterViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterViewInfo"); }
    void AfterConstruction() override;
    TvlGridFilterButtonsViewInfo* ButtonsViewInfo() const { return FButtonsViewInfo.get(); }

    int CalculateHeight() override;
    int CalculateWidth() override;
    TvlAlignmentVert GetAlignmentVert() override { return vaCenter; }
    const TBitmap* GetBackgroundBitmap() override;
    TvlGridHitTestClass GetHitTestClass() override;
    bool UsesMouseStates() override;
    bool HasPopup() override { return true; }
    TvlGridCellPainterClass GetPainterClass() override;
    void GetText(String& S) override;
    void GetTextAreaBounds(TRect& R) override;
    void GetViewParams(TvlViewParams& AParams) override;
    bool GetVisible() override;
    bool HasHitTestPoint(const TPoint& P) override;
    bool InvalidateOnStateChange() override { return false; }
    void StateChanged(TvlGridCellMouseState APrevState) override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P) override;
    TvlGridPartAlignment PartAlignment() override;
    bool IsFullWidth() override { return true; }
    bool MovesWithHorzScroll() override { return false; }

    virtual void GetButtonsAreaBounds(TRect& R) { R = Bounds; }
    virtual TvlGridFilterButtonsViewInfoClass GetButtonsViewInfoClass() const;

    TvlDataFilterCriteria* Criteria() const;
    TvlCustomGridTableFiltering* Filtering() const;
    // The list of recently used filters can be opened.
    bool IsMRUItemsListAvailable() const;

private:
    std::unique_ptr<TvlGridFilterButtonsViewInfo> FButtonsViewInfo;
};

// The filter box's buttons are drawn by the look-and-feel painter.
class TvlCustomGridFilterButtonPainter : public TvlCustomGridCellPainter {
public:
    using TvlCustomGridCellPainter::TvlCustomGridCellPainter;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridFilterButtonPainter"); }
    TvlCustomGridFilterButtonViewInfo* ViewInfo() const;
    bool NeedsExcludeFromClipping() override { return true; }
};

class TvlGridFilterCloseButtonPainter : public TvlCustomGridFilterButtonPainter {
public:
    using TvlCustomGridFilterButtonPainter::TvlCustomGridFilterButtonPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterCloseButtonPainter"); }
    void Paint() override;
};

class TvlGridFilterActivateButtonPainter : public TvlCustomGridFilterButtonPainter {
public:
    using TvlCustomGridFilterButtonPainter::TvlCustomGridFilterButtonPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterActivateButtonPainter"); }
    void Paint() override;
};

class TvlGridFilterDropDownButtonPainter : public TvlCustomGridFilterButtonPainter {
public:
    using TvlCustomGridFilterButtonPainter::TvlCustomGridFilterButtonPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterDropDownButtonPainter"); }
    void Paint() override;
};

class TvlGridFilterCustomizeButtonPainter : public TvlCustomGridFilterButtonPainter {
public:
    using TvlCustomGridFilterButtonPainter::TvlCustomGridFilterButtonPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterCustomizeButtonPainter"); }
    void Paint() override;
};

class TvlGridFilterPainter : public TvlCustomGridPartPainter {
public:
    using TvlCustomGridPartPainter::TvlCustomGridPartPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterPainter"); }
    TvlGridFilterViewInfo* ViewInfo() const;
    void DrawBackgroundRect(const TRect& R) override;
    void Paint() override;
    void PrepareCanvasForDrawText() override;
    void UnprepareCanvasForDrawText() override;
    bool NeedsExcludeFromClipping() override { return true; }
    virtual void DrawButtons();
    bool TextWasUnderlined() const { return FTextWasUnderlined; }

private:
    bool FTextWasUnderlined = false;
};

// The strip at the bottom of a view in which the data navigator is drawn.
class TvlNavigatorSiteViewInfo : public TvlCustomGridViewCellViewInfo {
public:
    explicit TvlNavigatorSiteViewInfo(TvlCustomGridTableViewInfo* AGridViewInfo);
    String ClassName() const override { return String::fromLatin1("TvlNavigatorSiteViewInfo"); }
    void BeforeDestruction() override;
    void MouseLeave() override;
    int CalculateHeight() override { return GetHeight(); }
    int GetHeight() override;
    int CalculateWidth() override { return GetWidth(); }
    int GetWidth() override;
    TvlGridHitTestClass GetHitTestClass() override;
    bool UsesMouseStates() override { return true; }
    TvlGridCellPainterClass GetPainterClass() override;
    void GetViewParams(TvlViewParams& AParams) override;
    bool GetVisible() override;
    bool MouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    bool MouseMove(TvlCustomGridHitTest* AHitTest, TShiftState AShift) override;
    bool MouseUp(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    TvlCustomGridTableViewInfo* TableViewInfo() const;

private:
    TvlNavigatorViewInfo* navigator() const;
};

class TvlNavigatorSitePainter : public TvlCustomGridCellPainter {
public:
    using TvlCustomGridCellPainter::TvlCustomGridCellPainter;
    String ClassName() const override { return String::fromLatin1("TvlNavigatorSitePainter"); }
    bool NeedsExcludeFromClipping() override { return true; }
};

// ---- the record view's layout and painter -------------------------------------------------------

using TvlGridFilterViewInfoClass = TvlGridClass<TvlGridFilterViewInfo, TvlCustomGridTableViewInfo*>;
using TvlNavigatorSiteViewInfoClass = TvlGridClass<TvlNavigatorSiteViewInfo, TvlCustomGridTableViewInfo*>;
using TvlNavigatorViewInfoClass = TvlGridClass<TvlNavigatorViewInfo, IvlNavigatorOwner*, bool>;

// The layout of a record view: the parts along its edges, the records
// area, the filter box, the navigator strip with its navigator, and the
// text shown over an empty records area. It lays a scroll out first and
// lets the painter move the window content when nothing prevents it.
class TvlCustomGridTableViewInfo : public TvlCustomGridViewInfo, public IvlNavigatorOwner {
public:
    explicit TvlCustomGridTableViewInfo(TvlCustomGridView* AGridView);
    ~TvlCustomGridTableViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridTableViewInfo"); }

    bool CalculateDown = true;
    int FirstRecordIndex = -1;
    TvlGridFilterViewInfo* FilterViewInfo() const { return FFilterViewInfo.get(); }
    const TPoint& NavigatorSize() const { return FNavigatorSize; }
    TvlNavigatorSiteViewInfo* NavigatorSiteViewInfo() const { return FNavigatorSiteViewInfo.get(); }
    TvlNavigatorViewInfo* NavigatorViewInfo() const { return FNavigatorViewInfo.get(); }
    TvlCustomGridRecordsViewInfo* RecordsViewInfo() const { return FRecordsViewInfo.get(); }

    // ---- IvlNavigatorOwner
    void NavigatorChanged(int AChangeType) override;
    TRect GetNavigatorBounds() const override;
    TvlCustomNavigatorButtons* GetNavigatorButtons() const override;
    TCanvas* GetNavigatorCanvas() const override;
    TWinControl* GetNavigatorControl() const override;
    bool GetNavigatorFocused() const override { return false; }
    TvlLookAndFeel* GetNavigatorLookAndFeel() const override;
    TComponent* GetNavigatorOwner() const override;
    bool GetNavigatorShowHint() const override;
    bool GetNavigatorTabStop() const override { return false; }
    void RefreshNavigator() override;
    void NavigatorStateChanged() override;

    // ---- the view info base
    void CreateViewInfos() override;
    void DestroyViewInfos(bool AIsRecreating) override;
    void AdjustClientBounds(TRect& R) override;
    void AfterCalculate() override;
    void Calculate() override;
    void GetDefaultClientBounds(TRect& R) override;
    void CalculateNaturalHeight(const TSize& AAvailableSize, int& AHeight, bool& AFullyVisible) override;
    void VisibilityChanged(bool AVisible) override;
    std::unique_ptr<TvlCustomGridHitTest> GetNoneHitTest(const TPoint& P) override;
    void AdjustHScrollBarBounds(TRect& R) override;
    bool IsInternalUse() override;
    void UpdateSiteVisibility(bool AVisible) override;

    virtual void AfterScrolling();
    virtual void BeforeScrolling();
    virtual void PartRect(TvlCustomGridPartViewInfo* APart, TRect& R);
    virtual int WholeRowCapacity() { return -1; }
    virtual int GridModeBufferSize() { return 0; }
    virtual TvlGridFilterViewInfoClass GetFilterViewInfoClass() const;
    virtual int GetNavigatorOffset() const;
    virtual void GetNavigatorSiteBounds(TRect& R) const;
    virtual TvlNavigatorSiteViewInfoClass GetNavigatorSiteViewInfoClass() const;
    virtual TvlNavigatorViewInfoClass GetNavigatorViewInfoClass() const;
    virtual void GetNoDataToDisplayText(String& S);
    virtual void GetNoDataToDisplayTextBounds(TRect& R);
    virtual void GetNoDataToDisplayParams(TvlViewParams& AParams);
    virtual bool IsNoDataToDisplayTextVisible();
    virtual int EdgePartsHeight(bool AAddScrollBarAndNavigator);
    virtual TvlCustomGridRecordsViewInfoClass GetRecordsViewInfoClass() const = 0;
    virtual void GetCellsAreaBounds(TRect& R) { ClientBounds(R); }
    virtual void GetEditingAreaBounds(TRect& R) { GetCellsAreaBounds(R); }
    virtual void HorzScrollBand(TRect& R) { GetCellsAreaBounds(R); }
    virtual void VertScrollBand(TRect& R) { GetCellsAreaBounds(R); }
    virtual void ScrollRecords(int ACount);
    virtual void ShiftContent(int DX, int DY);
    virtual bool CanOffset(int ARecordCount, int DX, int DY)
    {
        (void)ARecordCount; (void)DX; (void)DY;
        return true;
    }
    virtual bool CanScrollBy(int ACount);
    virtual void Offset(int ARecordCount, int DX, int DY);
    virtual int FitHeightToRows(int AHeight, int AExtraRows) { (void)AExtraRows; return AHeight; }
    virtual int HeightOfRows(int ACount) { (void)ACount; return 0; }

    TvlCustomGridTableController* Controller() const;
    TvlCustomGridTableView* GridView() const;
    TvlCustomGridTableViewData* ViewData() const;
    int ExpandButtonExtent() const;
    int GetFirstRecordIndex() const;
    bool IsFirstRecordIndexAssigned() const { return FirstRecordIndex != -1; }
    int PartCount() const { return int(FParts.size()); }
    TvlCustomGridPartViewInfo* PartItems(int Index) const { return FParts.at(size_t(Index)); }
    int TopPartsHeight() const;
    int BottomPartsHeight() const;
    int HorzScrollBandWidth();
    int VisibleRecordCount() const;
    void AddPart(TvlCustomGridPartViewInfo* APart);
    void RemovePart(TvlCustomGridPartViewInfo* APart);
    // Moves APart to AIndex of the parts list.
    void MovePart(TvlCustomGridPartViewInfo* APart, int AIndex);

private:
    int partsHeight(TvlGridPartAlignment AAlignment) const;
    bool isNavigatorSiteVisible() const;
    std::vector<TvlCustomGridPartViewInfo*> FParts;  // owned by the fields that made them
    TvlGridCellViewInfoPtr<TvlGridFilterViewInfo> FFilterViewInfo;
    TPoint FNavigatorSize{0, 0};
    TvlGridCellViewInfoPtr<TvlNavigatorSiteViewInfo> FNavigatorSiteViewInfo;
    std::unique_ptr<TvlNavigatorViewInfo> FNavigatorViewInfo;
    std::unique_ptr<TvlCustomGridRecordsViewInfo> FRecordsViewInfo;
};

// Paints a record view: the navigator strip first, the records, then the
// background with the no-data text over it; scrolls move window content
// unless a background bitmap or the no-data text would come out wrong.
class TvlCustomGridTablePainter : public TvlCustomGridPainter {
public:
    using TvlCustomGridPainter::TvlCustomGridPainter;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridTablePainter"); }
    TvlCustomGridTableViewInfo* ViewInfo() const;
    void DrawBackground() override;
    void BeforePaint() override;
    void PaintContent() override;
    void DrawFocusRect(const TRect& R, bool AHideFocusRect) override;

    virtual bool CanOffset(int ARecordCount, int DX, int DY);
    virtual void DrawFilterBox();
    virtual void DrawNoDataToDisplayText();
    virtual void DrawNavigator();
    virtual void DrawRecords();
    virtual void OffsetRecords(int APixels);
    virtual void OffsetContent(int DX, int DY);
    void Offset(int APixels, int DX, int DY);
};
