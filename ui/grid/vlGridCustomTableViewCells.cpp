// Record cells and data cells: a data cell measures, lays out and draws its
// value through the item's editor, takes its colours from the view's
// styles, and turns presses into focus moves and editor activations. A
// press may rebuild the layout and free the pressed cell, so every press
// runs under the view info's guard list and a listener link on the view.
#include "ui/editors/vlTextEdit.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomTableViewInfo.h"

namespace {

// Asked on both press and release: with either key held, the press does not open the editor at
// once, and the release neither opens it nor starts the timer.
bool shiftOrCtrl(TShiftState AShift) { return AShift.Contains(ssShift) || AShift.Contains(ssCtrl); }

// Keeps a cell on its view info's guard list while a call that may free it
// runs; the list is left only while the view still exists.
class TCellPressGuard {
public:
    // The listener link is taken before the cell joins the list, so from the first guarded moment
    // there is something that can tell whether the view has gone.
    TCellPressGuard(TvlCustomGridView* AView, TvlCustomGridViewInfo* AViewInfo, TvlCustomGridCellViewInfo* ACell)
        : FLink(AView->AddListenerLink()), FViewInfo(AViewInfo), FCell(ACell)
    {
        FViewInfo->AddGuardedCell(FCell);
    }
    // The view info goes with the view, so the link is asked first; without that test this would
    // reach into a freed view info.
    ~TCellPressGuard()
    {
        if (ViewAlive())
            FViewInfo->RemoveGuardedCell(FCell, false);
    }
    // One guard stands for one entry on the list; a copy would take the same entry off twice.
    TCellPressGuard(const TCellPressGuard&) = delete;
    TCellPressGuard& operator=(const TCellPressGuard&) = delete;
    bool ViewAlive() const { return FLink->GridView() != nullptr; }
    // The order of the two tests matters: the view info may be used only once the link has shown
    // that the view is there.
    bool CellAlive() const { return ViewAlive() && FViewInfo->IsCellAlive(FCell); }

private:
    std::unique_ptr<TvlGridListenerLink> FLink;
    TvlCustomGridViewInfo* FViewInfo;       // lives as long as the view
    TvlCustomGridCellViewInfo* FCell;  // compared only, never used
};

}  // namespace

// ---- record cell --------------------------------------------------------------------------------

TvlGridTableCellViewInfo::TvlGridTableCellViewInfo(TvlCustomGridRecordViewInfo* ARecordViewInfo)
    : TvlCustomGridViewCellViewInfo(ARecordViewInfo->RecordGridViewInfo()), FRecordViewInfo(ARecordViewInfo)
{
}

TvlCanvas* TvlGridTableCellViewInfo::GetCanvas() { return GridViewInfo()->Canvas(); }

TvlGridHitTestClass TvlGridTableCellViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridRecordHitTest>(); }

bool TvlGridTableCellViewInfo::IsTransparent() { return FRecordViewInfo->CellUsesRowBitmap(this); }

void TvlGridTableCellViewInfo::InitHitTest(TvlCustomGridHitTest* AHitTest)
{
    TvlCustomGridViewCellViewInfo::InitHitTest(AHitTest);
    if (auto* recordHitTest = dynamic_cast<TvlGridRecordHitTest*>(AHitTest))
        recordHitTest->SetRecord(GridView()->ViewData(), GridRecord());
}

void TvlGridTableCellViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Dropped before the base lays the cell out, so that IsSelected asks the view afresh during
    // this layout and the answer then holds until the next one.
    FSelectedCalculated = false;
    TvlCustomGridViewCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
}

// The base handling of a press, kept apart so that MouseDown can let the record go first and run
// this part only when the record has taken the press.
bool TvlGridTableCellViewInfo::cellMouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    return TvlCustomGridViewCellViewInfo::MouseDown(AHitTest, AButton, AShift);
}

// The record decides: its answer is what the caller gets, and the result of cellMouseDown is
// ignored. A data cell's press already guards the same cell when it arrives here, so two guards
// nest and this inner one is released first.
bool TvlGridTableCellViewInfo::MouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    const TCellPressGuard guard(GridView(), GridViewInfo(), this);
    const bool result = FRecordViewInfo->MouseDown(AHitTest, AButton, AShift);
    if (!guard.ViewAlive())
        return false;
    // The record may have rebuilt the layout: nothing of this cell is used
    // unless it is still on the guard list, and a press whose cell went
    // reports that it was not taken.
    if (!guard.CellAlive())
        return false;
    // After this call only the local result is read, because the cell's own handling runs last and
    // nothing of the cell is needed any more.
    if (result)
        cellMouseDown(AHitTest, AButton, AShift);
    return result;
}

bool TvlGridTableCellViewInfo::CalculateSelected() { return GridView()->DrawCellSelected(GridRecord(), nullptr, this, true); }

TvlCustomGridTableViewInfoCacheItem* TvlGridTableCellViewInfo::CacheItem() const { return FRecordViewInfo->CacheItem(); }

// Gives null when the view's controller is not a table controller, which is why BeforeDestruction,
// IsEditing and the editor updates test the result.
TvlCustomGridTableController* TvlGridTableCellViewInfo::Controller() const
{
    return dynamic_cast<TvlCustomGridTableController*>(TvlCustomGridViewCellViewInfo::Controller());
}

TvlCustomGridTableView* TvlGridTableCellViewInfo::GridView() const { return FRecordViewInfo->GridView(); }

TvlCustomGridRecord* TvlGridTableCellViewInfo::GridRecord() const { return FRecordViewInfo->GridRecord(); }

// Worked out on first use and cached. A change of selection therefore shows only after Calculate
// has cleared the flag; a plain Update(false) does not clear it here.
bool TvlGridTableCellViewInfo::IsSelected()
{
    if (!FSelectedCalculated) {
        FSelected = CalculateSelected();
        FSelectedCalculated = true;
    }
    return FSelected;
}

TvlCustomGridTableViewInfo* TvlGridTableCellViewInfo::RecordGridViewInfo() const { return FRecordViewInfo->RecordGridViewInfo(); }

// ---- data cell -----------------------------------------------------------------------------------

TvlGridTableDataCellViewInfo::TvlGridTableDataCellViewInfo(TvlCustomGridRecordViewInfo* ARecordViewInfo,
                                                           TvlCustomGridTableItem* AItem)
    : TvlGridTableCellViewInfo(ARecordViewInfo), FItem(AItem)
{
    // The properties must be known before CreateEditViewInfo, which builds the editor's view info
    // from them and leaves it null when there are none.
    FProperties = FItem->GetRecordProperties(GridRecord());
    CreateEditViewInfo();
    // Takes one use of the item's cell style. It is given back once, by BeforeDestruction or else
    // by the destructor, and a non-null FStyle means it is still owed.
    FStyle = FItem->GetCellStyle();
}

// Once BeforeDestruction has run, FStyle is null and the test ends there, without asking the view
// anything.
TvlGridTableDataCellViewInfo::~TvlGridTableDataCellViewInfo()
{
    // A cell freed without its BeforeDestruction still gives its use back.
    if (FStyle != nullptr && !GridView()->IsDestroying())
        FItem->ReleaseCellStyle();
}

void TvlGridTableDataCellViewInfo::BeforeDestruction()
{
    // MouseUp recognises a click by comparing the pressed cell with itself. A pointer left behind
    // here would dangle, and could match a new cell created at the same address.
    if (TvlCustomGridTableController* controller = Controller())
        if (controller->PressedCellViewInfo() == this)
            controller->SetPressedCellViewInfo(nullptr);
    if (FStyle != nullptr && !GridView()->IsDestroying())
        FItem->ReleaseCellStyle();
    // Marks the use as returned, so the destructor does not release it a second time, and turns
    // InitStyle into a no-op for the rest of the teardown.
    FStyle = nullptr;
    TvlGridTableCellViewInfo::BeforeDestruction();
}

void TvlGridTableDataCellViewInfo::MouseLeave()
{
    TvlGridTableCellViewInfo::MouseLeave();
    // Probes the corner just past the cell, since the right and bottom edges lie outside it: for
    // bounds 10, 20, 110, 40 the point is (110, 40). No part can be hot there, so a hot one is
    // switched off.
    if (UsesMouseStates())
        UpdateEditHotTrack(TPoint{Bounds.Right, Bounds.Bottom});
}

// The reverse of WriteParamsToCanvas: colours and font set on the canvas are carried into the
// editor's view info, where its painting can use them. Font and text colour are passed on for text
// editors only.
void TvlGridTableDataCellViewInfo::ReadParamsFromCanvas(TvlCanvas* ACanvas)
{
    if (FEditViewInfo == nullptr)
        return;
    FEditViewInfo->SetBackgroundColor(ACanvas->Brush()->Color());
    if (dynamic_cast<TvlCustomTextEditViewInfo*>(FEditViewInfo.get()) != nullptr) {
        // The pointer is taken, not a copy of the font, so later changes to the canvas font show
        // in the editor until Font is set again.
        FEditViewInfo->Font = ACanvas->Font();
        FEditViewInfo->TextColor = ACanvas->Font()->Color();
    }
}

void TvlGridTableDataCellViewInfo::WriteParamsToCanvas(TvlCanvas* ACanvas)
{
    if (FEditViewInfo == nullptr)
        return;
    ACanvas->SetBrushColor(FEditViewInfo->BackgroundColor());
    if (dynamic_cast<TvlCustomTextEditViewInfo*>(FEditViewInfo.get()) != nullptr) {
        if (FEditViewInfo->Font != nullptr)
            ACanvas->SetFont(FEditViewInfo->Font);
        // Set after the font, because TextColor is kept apart from Font and must win over the
        // colour the font brings along.
        ACanvas->Font()->SetColor(FEditViewInfo->TextColor);
    }
}

// With auto height the item's editor measures the display value at the text width; otherwise the
// item's default height is used. Either way the view may still change the figure at the end.
int TvlGridTableDataCellViewInfo::CalculateHeight()
{
    // Params.Font is read just below and is only filled in once the parameters have been
    // calculated.
    CalculateParams();
    TvlCanvas* canvas = GetCanvas();
    TFont* font = const_cast<TFont*>(Params.Font);
    int height = 0;
    if (FItem->CanAutoHeight() && IsAutoHeight()) {
        BeginEditViewData();
        try {
            if (FEditViewData != nullptr) {
                FEditViewData->ContentOffset = TRect();
                // This flag stays behind in view data that may be shared; CalculateEditViewInfo
                // starts from zero options, so it does not carry over into drawing.
                FEditViewData->PaintOptions |= vlepoAllowZeroHeight;
                TRect textArea;
                GetTextAreaBounds(textArea);
                // A text area 96 wide is measured at 98. Measuring is skipped only when the sum
                // falls below 1, that is for an area of width -2 or less, and height then stays 0.
                const int width = textArea.Width() + 2;
                if (width >= 1) {
                    TvlEditMeasureParams request;
                    request.MaxWidth = width;
                    request.MaxHeight = -1;
                    request.MaxLineCount = GetMaxLineCount();
                    Variant value;
                    // The same value that CalculateEditViewInfo lays out, so the row is measured
                    // for what will be drawn.
                    GetDisplayValue(value);
                    TSize size{0, 0};
                    FEditViewData->GetEditSize(canvas, value, request, size, nullptr);
                    height = size.cy;
                }
            }
        } catch (...) {
            EndEditViewData();
            throw;
        }
        EndEditViewData();
        // A measured 26 becomes 28. Zero means there was no view data, no usable width or nothing
        // to show; it stands if the cell may have zero height, else the default height replaces
        // it.
        if (height != 0)
            height += 2;
        else if (!CanHaveZeroHeight())
            height = FItem->CalculateDefaultCellHeight(canvas, font);
    } else {
        height = FItem->CalculateDefaultCellHeight(canvas, font);
    }
    // Called for measured and default heights alike, so the view has the last word on both.
    GridView()->DoGetCellHeight(GridRecord(), FItem, this, height);
    return height;
}

// Handlers are asked in order, base, item, view, and the first to report the cell as drawn stops
// the rest.
bool TvlGridTableDataCellViewInfo::DoCustomDraw(TvlCanvas* ACanvas)
{
    if (TvlGridTableCellViewInfo::DoCustomDraw(ACanvas))
        return true;
    bool done = false;
    FItem->DoCustomDrawCell(ACanvas, this, done);
    return done || GridView()->DoCustomDrawCell(ACanvas, this);
}

void TvlGridTableDataCellViewInfo::DoCalculateParams()
{
    TvlGridTableCellViewInfo::DoCalculateParams();
    // Works on Params, so it has to follow the base call that fills them.
    InitStyle();
}

void TvlGridTableDataCellViewInfo::GetVisibleArea(TRect& R) { RecordViewInfo()->RecordsViewInfo()->GetCellVisibleArea(this, R); }

TvlGridHitTestClass TvlGridTableDataCellViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridRecordCellHitTest>(); }

// Editors do not yet tell the grid per item and record that they want
// mouse states; the properties' hot-track flag decides.
bool TvlGridTableDataCellViewInfo::UsesMouseStates()
{
    TvlCustomEditProperties* properties = GetProperties();
    if (properties == nullptr || (properties->GetSupportedOperations() & vlesoAlwaysHotTrack) == 0)
        return false;
    // Even an editor that supports hot tracking reacts to the mouse only under ImmediateEditor or
    // in the focused cell. The answer can therefore change when a press moves the focus.
    return GridView()->OptionsBehavior()->ImmediateEditor() || IsFocusedCell();
}

bool TvlGridTableDataCellViewInfo::CalculateMultiLine() { return RecordViewInfo()->RecordsViewInfo()->MultiLineOf(FItem); }

TvlGridCellPainterClass TvlGridTableDataCellViewInfo::GetPainterClass()
{
    // Pairs this cell class with its painter; the static cast in the painter's ViewInfo relies on
    // that pairing.
    return &vlGridCreate<TvlGridTableDataCellPainter, TvlCustomGridCellPainter, TvlCanvas*, TvlCustomGridCellViewInfo*>;
}

bool TvlGridTableDataCellViewInfo::ShowEndEllipsis() { return GridView()->OptionsView()->CellEndEllipsis(); }

// The text comes from the laid-out editor, not from the record, so it is current only after
// CalculateEditViewInfo. Editors that are not text editors give an empty string.
void TvlGridTableDataCellViewInfo::GetText(String& S)
{
    if (auto* textViewInfo = dynamic_cast<TvlCustomTextEditViewInfo*>(FEditViewInfo.get()))
        S = textViewInfo->Text;
    else
        S.clear();
}

void TvlGridTableDataCellViewInfo::GetViewParams(TvlViewParams& AParams)
{
    GridView()->Styles()->GetCellParams(GridRecord(), FItem, false, this, true, AParams);
}

// Has to cover the same item and view handlers that DoCustomDraw calls.
bool TvlGridTableDataCellViewInfo::HasCustomDraw()
{
    return FItem->HasCustomDrawCell() || GridView()->OnCustomDrawCell().Assigned();
}

void TvlGridTableDataCellViewInfo::InitHitTest(TvlCustomGridHitTest* AHitTest)
{
    TvlGridTableCellViewInfo::InitHitTest(AHitTest);
    if (auto* cellHitTest = dynamic_cast<TvlGridRecordCellHitTest*>(AHitTest))
        cellHitTest->CellItem = FItem;
}

// The editor's view info holds its own coordinates; if it were not moved along, the content would
// be painted and hit-tested at the old place.
void TvlGridTableDataCellViewInfo::DoOffset(int DX, int DY)
{
    TvlGridTableCellViewInfo::DoOffset(DX, DY);
    if (FEditViewInfo != nullptr)
        FEditViewInfo->Offset(DX, DY);
}

// Puts back what SaveParams stored. Without an editor view info SaveParams leaves the record
// untouched and this ignores it, so the pair stays in step.
void TvlGridTableDataCellViewInfo::RestoreParams(const TvlViewParams& ASaved)
{
    if (FEditViewInfo == nullptr)
        return;
    FEditViewInfo->SetBackgroundColor(ASaved.Color);
    if (dynamic_cast<TvlCustomTextEditViewInfo*>(FEditViewInfo.get()) != nullptr) {
        FEditViewInfo->Font = ASaved.Font;
        FEditViewInfo->TextColor = ASaved.TextColor;
    }
}

void TvlGridTableDataCellViewInfo::SaveParams(TvlViewParams& ASaved)
{
    if (FEditViewInfo == nullptr)
        return;
    ASaved.Color = FEditViewInfo->BackgroundColor();
    ASaved.Font = const_cast<TFont*>(FEditViewInfo->Font);
    ASaved.TextColor = FEditViewInfo->TextColor;
}

void TvlGridTableDataCellViewInfo::StateChanged(TvlGridCellMouseState APrevState)
{
    TvlGridTableCellViewInfo::StateChanged(APrevState);
    // Update returns early on a cell being destroyed, but UpdateEditorAfterHotTrack would still go
    // on to the controller, so the case is stopped here.
    if (State() == gcmsNormal && !IsDestroying())
        UpdateEditorAfterHotTrack();
}

void TvlGridTableDataCellViewInfo::BeforeRecalculation()
{
    // Calculate lays the editor out at the stored mouse position, which must be fresh before the
    // layout starts or the wrong part could show as hot.
    RecordGridViewInfo()->UpdateMousePos();
    TvlGridTableCellViewInfo::BeforeRecalculation();
}

// The steps depend on each other: the base sets the bounds and clears the cached selection, the
// editor is laid out inside them, the text is read from that editor, and an open editor is moved
// last.
void TvlGridTableDataCellViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    TvlGridTableCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    // Laid out under the pointer, so that a hot part shows at once.
    if (FEditViewInfo != nullptr)
        CalculateEditViewInfo(FEditViewInfo.get(), GetMousePos());
    GetText(Text);
    if (!RecordGridViewInfo()->IsInternal() && IsEditing())
        UpdateEditorBounds();
}

// Runs the base press, focuses the item, then opens the editor now or leaves that to MouseUp.
// Whatever is needed after the base call is held in locals, since the cell may be gone by then.
bool TvlGridTableDataCellViewInfo::MouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    TvlCustomGridTableView* view = GridView();
    TvlCustomGridTableController* controller = Controller();
    TvlCustomGridTableItem* item = FItem;  // items outlive the layout
    const TPoint point = AHitTest->HitPoint;
    // Taken before the press moves the focus. MouseUp uses it to tell a click that only focused
    // the cell from one on a cell that already had the focus.
    FWasFocusedBeforeClick = IsFocusedCell();
    // Also asked before the focus moves. Without AlwaysShowEditor or ImmediateEditor, a press on
    // an unfocused cell gives false here, even over a part that would be hot once the cell is
    // focused.
    const bool showOnPress = CanShowEditorOnMouseDown(AHitTest, AButton, AShift);
    const bool withMouse = UsesMouseStates();
    const bool allowCheckEdit = controller->AllowCheckEdit;
    // Kept off while the focus moves and put back by restore on every way out, exceptions
    // included, as long as the view exists.
    controller->AllowCheckEdit = false;
    // Clears a request left by an earlier press whose release never used it.
    controller->EditorShowOnMouseUp = false;
    bool postponeCheckEdit = false;
    bool result = false;
    {
        const TCellPressGuard guard(view, RecordGridViewInfo(), this);
        // Must be called while the guard is in scope. If the view has gone it does nothing,
        // because the controller can no longer be used.
        auto restore = [&] {
            if (!guard.ViewAlive())
                return;
            controller->AllowCheckEdit = allowCheckEdit;
            if (postponeCheckEdit)
                controller->PostponeCheckEdit();
        };
        try {
            if (AShift.Contains(ssDouble)) {
                const bool handled = view->DoCellDblClick(this, AButton, AShift);
                if (handled || !guard.CellAlive()) {
                    restore();
                    // A double click that was handled, or that freed the cell, ends the press
                    // here: no focus move, no editor and no pressed cell.
                    return false;
                }
            }
            result = TvlGridTableCellViewInfo::MouseDown(AHitTest, AButton, AShift);
            // Skipped when an editor is already on its way, for instance because the base press
            // moved the focus; otherwise a second showing would start inside the first.
            if (result && guard.ViewAlive() && !controller->EditingController()->IsEditShowing()) {
                item->SetFocused(true);
                // Focusing can run code that closes the view or refuses the focus, so both are
                // checked before an editor is asked for.
                if (guard.ViewAlive() && item->Focused()) {
                    // For example, a plain left press under AlwaysShowEditor on an editable cell
                    // opens the editor now, while one under ImmediateEditor away from any hot part
                    // waits for the release.
                    if (AButton != mbLeft || shiftOrCtrl(AShift) || !showOnPress) {
                        controller->EditorShowOnMouseUp = true;
                    } else if (withMouse) {
                        controller->EditingController()->ShowEditByMouse(item, AShift, point.X, point.Y);
                    } else {
                        controller->EditingController()->ShowEdit(item);
                    }
                } else {
                    // The item did not get the focus. The postponed check is requested in restore,
                    // after AllowCheckEdit has its old value again.
                    postponeCheckEdit = true;
                }
            }
            // Remembered even when the record did not take the press, but not while the item is
            // being edited. MouseUp reports a click only for the cell stored here.
            if (guard.CellAlive() && controller->EditingItem() != item)
                controller->SetPressedCellViewInfo(this);
        } catch (...) {
            restore();
            throw;
        }
        restore();
    }
    return result;
}

bool TvlGridTableDataCellViewInfo::MouseMove(TvlCustomGridHitTest* AHitTest, TShiftState AShift)
{
    const bool result = TvlGridTableCellViewInfo::MouseMove(AHitTest, AShift);
    if (UsesMouseStates())
        UpdateEditHotTrack(AHitTest->HitPoint);
    return result;
}

bool TvlGridTableDataCellViewInfo::MouseUp(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift)
{
    TvlCustomGridTableView* view = GridView();
    TvlCustomGridTableController* controller = Controller();
    TvlCustomGridTableItem* item = FItem;
    const TPoint point = AHitTest->HitPoint;
    const TCellPressGuard guard(view, RecordGridViewInfo(), this);
    // The base result is dropped: what the release returns depends on the click handler and the
    // editor checks below.
    TvlGridTableCellViewInfo::MouseUp(AHitTest, AButton, AShift);
    if (!guard.CellAlive())
        return false;
    // A click needs press and release on the same cell, so a release after dragging in from
    // another cell is not reported.
    if (controller->PressedCellViewInfo() == this) {
        // Cleared before the handler runs, because the handler may free this cell.
        controller->SetPressedCellViewInfo(nullptr);
        // A handler that takes the click also keeps the editor from opening.
        if (view->DoCellClick(this, AButton, AShift))
            return true;
        if (!guard.CellAlive())
            return false;
    }
    if (AButton != mbLeft || shiftOrCtrl(AShift))
        return false;
    if (!IsFocusedCell() || !CanShowEditor())
        return false;
    if (IsEditing())
        return true;
    // ImmediateEditor opens on this release if the press asked for it, and uses the request up.
    // Otherwise the first click only focuses the cell, and a later single click on it starts the
    // timer that shows the editor.
    if (view->OptionsBehavior()->ImmediateEditor()) {
        if (controller->EditorShowOnMouseUp) {
            controller->EditorShowOnMouseUp = false;
            controller->EditingController()->ShowEditByMouse(item, AShift, point.X, point.Y);
        }
    } else if (FWasFocusedBeforeClick && !AShift.Contains(ssDouble) && !controller->IsDblClick()) {
        // The release of a double click carries no double flag: the press
        // it belongs to tells.
        controller->EditingController()->StartEditShowingTimer(item);
    }
    return true;
}

bool TvlGridTableDataCellViewInfo::HasHint()
{
    if (!HintForEditor() && !HasItemHint())
        return false;
    return !IsEditing();
}

// The editor is asked first, if cell hints are on, then the item's handler may adjust or supply
// the hint. For a text editor at Left 100, Top 40, the pointer (130, 45) is passed on as (30, 5).
bool TvlGridTableDataCellViewInfo::NeedShowHint(const TPoint& P, String& AText, TRect& ATextRect, bool& AIsMultiLine)
{
    bool result = false;
    if (HintForEditor()) {
        if (UseBaseHint()) {
            result = TvlGridTableCellViewInfo::NeedShowHint(P, AText, ATextRect, AIsMultiLine);
        } else if (FEditViewInfo != nullptr) {
            TRect area;
            GetHintAreaBounds(area);
            result = FEditViewInfo->NeedShowHintInBounds(GetCanvas(), P, ATextRect, AIsMultiLine, AText, area);
            // A text editor answers for its cut text through its own form,
            // which takes the point in the view info's coordinates.
            if (!result)
                if (const auto* text = dynamic_cast<const TvlCustomTextEditViewInfo*>(FEditViewInfo.get()))
                    result = text->NeedShowHintInBounds(TPoint{P.X - text->Left, P.Y - text->Top}, ATextRect,
                                                        AIsMultiLine, AText, area.IsEmpty() ? nullptr : &area);
        }
    }
    if (!HasItemHint())
        return result;
    // When the editor has no hint and the pointer is not on a hint point, the handler is not
    // called at all.
    if (!result && !IsHintPoint(P))
        return false;
    // Gives the handler defined starting values where the editor supplied none.
    if (!result) {
        AText.clear();
        AIsMultiLine = false;
        GetHintTextRect(P, ATextRect);
    }
    FItem->OnGetCellHint()(FItem, GridRecord(), this, P, AText, AIsMultiLine, ATextRect);
    // A hint the editor asked for is shown even if the handler empties its text; otherwise the
    // handler must have set some text.
    return result || !AText.isEmpty();
}

bool TvlGridTableDataCellViewInfo::CalculateSelected() { return GridView()->DrawCellSelected(GridRecord(), FItem, this, true); }

void TvlGridTableDataCellViewInfo::Update() { Update(false); }

void TvlGridTableDataCellViewInfo::Update(bool ARecalculate)
{
    if (IsDestroying())
        return;
    if (ARecalculate)
        Recalculate();
    TvlGridTableCellViewInfo::Update();
}

// Fills whichever view info it is given: the cell's own one during layout, or the throwaway probe
// of UpdateEditHotTrack. It must therefore not assume that the target is FEditViewInfo.
void TvlGridTableDataCellViewInfo::CalculateEditViewInfo(TvlCustomEditViewInfo* AEditViewInfo, const TPoint& AMousePos)
{
    InitStyle();
    BeginEditViewData();
    // A shared view data is never left taken, whatever the editor raises.
    try {
        if (FEditViewData != nullptr) {
            // The view data may have served another cell before, so its options are reset, not
            // added to.
            FEditViewData->PaintOptions = 0;
            GetEditContentOffset(FEditViewData->ContentOffset);
            if (IsAutoHeight() || MultiLine) {
                FEditViewData->PaintOptions |= vlepoAutoHeight;
                FEditViewData->MaxLineCount = GetMaxLineCount();
            }
            if (ShowEndEllipsis())
                FEditViewData->PaintOptions |= vlepoShowEndEllipsis;
            FEditViewData->Selected = IsSelected();
            AEditViewInfo->Transparent = IsTransparent();
            InitIncSearchSelection();
            GetCellPos(FEditViewData->InplaceEditParams);
            // The value first: what the editor lays out depends on it (a
            // progress bar's fill on its position).
            Variant value;
            GetDisplayValue(value);
            FEditViewData->EditValueToDrawValue(value, AEditViewInfo);
            TRect r;
            GetEditBounds(r);
            FEditViewData->Calculate(GetCanvas(), r, AMousePos, cxmbNone, TShiftState(), AEditViewInfo, false);
            AEditViewInfo->Value = value;
            AEditViewInfo->ShowEndEllipsis = ShowEndEllipsis();
        }
    } catch (...) {
        EndEditViewData();
        throw;
    }
    EndEditViewData();
}

bool TvlGridTableDataCellViewInfo::CanShowEditorOnMouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton,
                                                            TShiftState AShift)
{
    (void)AShift;
    // Modifier keys are left out here because MouseDown tests them itself.
    return CanShowEditor() && AButton == mbLeft && IsEditorHotSpot(AHitTest);
}

bool TvlGridTableDataCellViewInfo::IsEditorHotSpot(TvlCustomGridHitTest* AHitTest)
{
    if (GridView()->OptionsBehavior()->AlwaysShowEditor())
        return true;
    return UsesMouseStates() && FEditViewInfo != nullptr && FEditViewInfo->IsHotTrackAt(AHitTest->HitPoint);
}

bool TvlGridTableDataCellViewInfo::IsAutoHeight() { return RecordViewInfo()->RecordsViewInfo()->CellsAutoHeight(); }

// No record gives Null; properties that name an edit value source get the display text, others the
// raw value. Measuring and drawing both use this, so they agree.
void TvlGridTableDataCellViewInfo::GetDisplayValue(Variant& V)
{
    TvlCustomGridRecord* record = GridRecord();
    TvlCustomEditProperties* properties = GetProperties();
    if (record == nullptr)
        V = Null();
    else if (properties != nullptr && properties->GetEditValueSource(false) != 0)
        V = Variant(record->GetDisplayText(FItem->Index()));
    else
        V = record->GetValue(FItem->Index());
}

void TvlGridTableDataCellViewInfo::GetEditBoundsForHint(TRect& R)
{
    GetEditBounds(R);
    // Takes one pixel off each side: bounds of 100 by 20 become 98 by 18.
    InflateRect(R, -1, -1);
}

// The last test matters when more than one view info exists for the same item and record: only the
// one the item itself names counts as focused.
bool TvlGridTableDataCellViewInfo::IsFocusedCell()
{
    return FItem->Focused() && GridView()->DrawRecordFocused(GridRecord()) && FItem->GetFocusedCellViewInfo() == this;
}

int TvlGridTableDataCellViewInfo::GetMaxLineCount() { return GridView()->OptionsView()->CellTextMaxLineCount(); }

void TvlGridTableDataCellViewInfo::GetValue(Variant& V)
{
    TvlCustomGridRecord* record = GridRecord();
    V = record != nullptr ? record->GetValue(FItem->Index()) : Null();
}

bool TvlGridTableDataCellViewInfo::ShowFocusRect()
{
    return !GridView()->OptionsSelection()->InvertSelect() && !IsEditing();
}

void TvlGridTableDataCellViewInfo::InitIncSearchSelection()
{
    if (FEditViewData == nullptr)
        return;
    TvlCustomGridTableController* controller = Controller();
    if (controller == nullptr || !IsIncSearchCell()) {
        // The view data may be shared, so a highlight left by the searched cell has to be cleared
        // for the others.
        FEditViewData->SelLength = 0;
        return;
    }
    FEditViewData->SelStart = 0;
    // The highlight covers the typed text from the start of the value: searching for "ab" gives
    // start 0 and length 2.
    FEditViewData->SelLength = int(controller->IncSearchingText().size());
    TvlViewParams params;
    GridView()->Styles()->ResolveViewParams(TvlCustomGridTableViewStyles::vsIncSearch, GridRecord(), nullptr, params);
    FEditViewData->SelBackgroundColor = params.Color;
    FEditViewData->SelTextColor = params.TextColor;
}

bool TvlGridTableDataCellViewInfo::IsIncSearchCell() { return RecordViewInfo()->RecordsViewInfo()->GetIncSearchingCell() == this; }

bool TvlGridTableDataCellViewInfo::HintForEditor() { return GridView()->OptionsBehavior()->CellHints(); }

bool TvlGridTableDataCellViewInfo::HasItemHint() { return FItem->OnGetCellHint().Assigned(); }

void TvlGridTableDataCellViewInfo::InitStyle()
{
    if (FStyle != nullptr)
        FItem->InitStyle(FStyle, Params, GridView()->DrawRecordFocused(GridRecord()));
}

bool TvlGridTableDataCellViewInfo::IsEditing()
{
    TvlCustomGridTableController* controller = Controller();
    // The controller knows only the item being edited, and every record has a cell for that item;
    // the focus test narrows it to one.
    return controller != nullptr && controller->EditingItem() == FItem && IsFocusedCell();
}

TPoint TvlGridTableDataCellViewInfo::GetMousePos() const { return GridViewInfo()->MousePos(); }

// The item refreshes FProperties on each call, so code that then uses the field directly, as
// UpdateEditHotTrack does, must have called this first.
TvlCustomEditProperties* TvlGridTableDataCellViewInfo::GetProperties()
{
    FItem->InitProperties(FProperties);
    return FProperties;
}

bool TvlGridTableDataCellViewInfo::IsFocusedRecordCell() { return GridView()->DrawRecordFocused(GridRecord()); }

void TvlGridTableDataCellViewInfo::CreateEditViewInfo()
{
    FEditViewInfo = FProperties != nullptr ? FProperties->CreateViewInfo() : nullptr;
}

// Each call needs a matching EndEditViewData, also when an exception passes. The item either
// returns view data of its own or fills FLocalEditViewData with a copy for this cell, which the
// flag records.
void TvlGridTableDataCellViewInfo::BeginEditViewData()
{
    FEditViewData = FItem->GetEditViewData(GetProperties(), FLocalEditViewData);
    FIsLocalCopyOfEditViewData = FLocalEditViewData != nullptr;
    if (FEditViewData != nullptr)
        FEditViewData->Data = this;
}

void TvlGridTableDataCellViewInfo::EndEditViewData()
{
    // Unlinked before the local copy is destroyed, because FEditViewData may point to that very
    // copy.
    if (FEditViewData != nullptr)
        FEditViewData->Data = nullptr;
    FEditViewData = nullptr;
    if (FIsLocalCopyOfEditViewData)
        FItem->DestroyEditViewData(FLocalEditViewData);
    FIsLocalCopyOfEditViewData = false;
}

void TvlGridTableDataCellViewInfo::UpdateEditorBounds()
{
    if (RecordGridViewInfo()->IsInternal())
        return;
    if (TvlCustomGridTableController* controller = Controller())
        controller->EditingController()->PlaceEdit();
}

void TvlGridTableDataCellViewInfo::GetCellPos(TvlInplaceEditParams& APos)
{
    APos.Item = FItem;
    // A cell without a record passes -1 as the index.
    APos.RecordIndex = GridRecord() != nullptr ? GridRecord()->RecordIndex() : -1;
}

// Lays out a temporary view info at P and compares it with the current one, so the cell is
// recalculated only when it turns hot or stops being hot, not on every mouse move.
void TvlGridTableDataCellViewInfo::UpdateEditHotTrack(const TPoint& P)
{
    if (!GridView()->IsVisible() || FEditViewInfo == nullptr || GetProperties() == nullptr)
        return;
    const std::unique_ptr<TvlCustomEditViewInfo> probe = FProperties->CreateViewInfo();
    CalculateEditViewInfo(probe.get(), P);
    if (FEditViewInfo->IsHotTrack() != probe->IsHotTrack())
        UpdateEditorAfterHotTrack();
}

void TvlGridTableDataCellViewInfo::UpdateEditorAfterHotTrack()
{
    // The cell is laid out again first, so that the controller's editor update finds the new
    // state. That update is left out while an editor is just being shown.
    Update(true);
    TvlCustomGridTableController* controller = Controller();
    if (controller != nullptr && !controller->EditingController()->IsEditShowing())
        controller->EditingController()->UpdateEdit();
}

// ---- data cell painter -------------------------------------------------------------------------------

TvlGridTableDataCellViewInfo* TvlGridTableDataCellPainter::ViewInfo() const
{
    return static_cast<TvlGridTableDataCellViewInfo*>(TvlCustomGridCellPainter::ViewInfo());
}

void TvlGridTableDataCellPainter::DrawContent()
{
    TvlGridTableDataCellViewInfo* viewInfo = ViewInfo();
    // The background is drawn here only for a transparent cell with a bitmap, and before the
    // editor content, which would otherwise be covered.
    if (viewInfo->IsTransparent() && viewInfo->GetBackgroundBitmap() != nullptr)
        DrawBackground();
    if (viewInfo->EditViewInfo() != nullptr)
        viewInfo->EditViewInfo()->Paint(Canvas());
}

void TvlGridTableDataCellPainter::Paint()
{
    TvlCustomGridCellPainter::Paint();
    // Drawn last so that the frame lies over the content.
    DrawFocusRect();
}

void TvlGridTableDataCellPainter::DrawFocusRect()
{
    TvlGridTableDataCellViewInfo* viewInfo = ViewInfo();
    // A copy of the cell on another canvas gets no focus frame.
    if (!IsCellCanvas() || !viewInfo->IsFocusedCell() || !viewInfo->ShowFocusRect())
        return;
    viewInfo->GridView()->Painter()->DrawFocusRect(viewInfo->ContentBounds(),
                                                   viewInfo->GridView()->OptionsSelection()->HideFocusRectOnExit());
}
