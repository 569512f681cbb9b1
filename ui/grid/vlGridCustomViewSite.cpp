// The window of a view, the controller's handling of what the window hands
// it, and the drop-down popups the cells of a view open.
#include <QApplication>
#include <QInputMethodEvent>
#include <QWidget>

#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomView.h"
#include "ui/grid/vlGridLevel.h"

namespace {

// Composed input comes as input-method events, never as keys: the first
// one opens the focused cell's editor and goes on to it, so that the
// composition continues there.
class TSiteInputMethodStart : public QObject {
public:
    TSiteInputMethodStart(TvlGridSite* ASite, QObject* AParent) : QObject(AParent), FSite(ASite) {}
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        // Returning false hands the event on to the widget as usual. That is the answer for
        // everything but input-method events, and also when no editor opens.
        if (AEvent->type() != QEvent::InputMethod)
            return false;
        const auto* event = static_cast<QInputMethodEvent*>(AEvent);
        // An event with neither committed nor preedit text carries no input, for instance when a
        // composition is reset, so it must not open an editor.
        if (event->commitString().isEmpty() && event->preeditString().isEmpty())
            return false;
        // An exception must not travel out through Qt's event delivery, which does not support
        // that, so it ends here and goes to the common handler.
        try {
            TvlCustomGridController* controller = FSite->Controller();
            if (controller == nullptr || !controller->StartEditingByInputMethod())
                return false;
            // If the opened editor has taken the focus, the same event is sent on to it and the
            // first composed character is not lost. If the focus is still on the watched widget
            // nothing is sent, because the event would only come back to this filter.
            QWidget* target = QApplication::focusWidget();
            if (target != nullptr && target != AWatched)
                QApplication::sendEvent(target, AEvent);
        } catch (...) {
            HandleCurrentException();
        }
        // Once editing has started, or an exception was handled, the event counts as consumed and
        // the site's own widget does not process it a second time.
        return true;
    }

private:
    TvlGridSite* FSite;  // owns the widget that owns this
};

// The size-change handler of a view: the view and, for a detail, its
// master are laid out again.
void viewSizeChanged(TvlCustomGridView* AView, bool AUpdateGridViewOnly, bool AKeepMaster)
{
    AView->PostSizeChange(AUpdateGridViewOnly, AKeepMaster);
}

}  // namespace

// ---- controller -----------------------------------------------------------------------------

TvlCustomGridController::~TvlCustomGridController()
{
    // Both calls need a controller that still has its members, so they stand in the destructor's
    // body, which runs before the members are destroyed.
    HideHint();
    destroyCustomizationForm();
}

// crDefault also means that the controller has no cursor of its own to offer:
// TvlGridSite::GetCurrentCursor then falls back to the base control's cursor.
TCursor TvlCustomGridController::GetCursor(int X, int Y)
{
    const std::unique_ptr<TvlCustomGridHitTest> hitTest = hitTestAt(X, Y);
    return hitTest != nullptr && CanHandleHitTest(hitTest.get()) ? hitTest->Cursor() : crDefault;
}

// A hit test that is not tied to a view passes, and one tied to a view passes only for this
// controller's own view. A null pointer passes as well, since the cast of null gives null, so a
// caller has to test for null itself, as GetCursor does.
bool TvlCustomGridController::CanHandleHitTest(const TvlCustomGridHitTest* AHitTest) const
{
    const auto* viewHitTest = dynamic_cast<const TvlCustomGridViewHitTest*>(AHitTest);
    return viewHitTest == nullptr || viewHitTest->View == GridView();
}

// The caller owns the result and has to keep it while a cell works with the raw pointer. It is
// null when the view has no view info or nothing is found at the point.
std::unique_ptr<TvlCustomGridHitTest> TvlCustomGridController::hitTestAt(int X, int Y) const
{
    TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
    return viewInfo != nullptr ? viewInfo->GetHitTestXY(X, Y) : nullptr;
}

void TvlCustomGridController::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Set anew at each press and before the cell's handler runs, so that the handler can already
    // tell a double click from a single one.
    FIsDblClick = Shift.Contains(ssDouble);
    std::unique_ptr<TvlCustomGridHitTest> hitTest = hitTestAt(X, Y);
    if (hitTest != nullptr && hitTest->CellViewInfo() != nullptr)
        hitTest->CellViewInfo()->MouseDown(hitTest.get(), Button, Shift);
}

void TvlCustomGridController::MouseMove(TShiftState Shift, int X, int Y)
{
    std::unique_ptr<TvlCustomGridHitTest> hitTest = hitTestAt(X, Y);
    // A cell that holds the mouse capture gets the moves wherever the pointer is. The hit test
    // then describes the place under the pointer, not that cell, and may be null, so a capturing
    // cell must cope with null.
    if (TvlCustomGridCellViewInfo* captured = MouseCaptureCellViewInfo())
        captured->MouseMove(hitTest.get(), Shift);
    else if (hitTest != nullptr && hitTest->CellViewInfo() != nullptr)
        hitTest->CellViewInfo()->MouseMove(hitTest.get(), Shift);
}

void TvlCustomGridController::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    std::unique_ptr<TvlCustomGridHitTest> hitTest = hitTestAt(X, Y);
    // The capturing cell comes first here too: it has to learn of the release even when the
    // pointer has left it, and again the hit test may be null.
    if (TvlCustomGridCellViewInfo* captured = MouseCaptureCellViewInfo())
        captured->MouseUp(hitTest.get(), Button, Shift);
    else if (hitTest != nullptr && hitTest->CellViewInfo() != nullptr)
        hitTest->CellViewInfo()->MouseUp(hitTest.get(), Button, Shift);
}

// AForced reaches the site through its ForceUpdateScrollBars field, which lets
// TvlGridSite::UpdateScrollBars work while the grid is locked. Even a forced update does nothing
// while the view info is calculating or the view is invisible.
void TvlCustomGridController::UpdateScrollBars(bool AForced)
{
    TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
    TvlGridSite* site = viewInfo != nullptr ? viewInfo->Site() : nullptr;
    if (site == nullptr)
        return;
    const bool saved = site->ForceUpdateScrollBars;
    site->ForceUpdateScrollBars = AForced;
    try {
        site->UpdateScrollBars();
    } catch (...) {
        // The old value is put back on failure too. A flag left at true would let later ordinary
        // updates through while the grid is locked.
        site->ForceUpdateScrollBars = saved;
        throw;
    }
    site->ForceUpdateScrollBars = saved;
}

void TvlCustomGridController::CheckCoordinates()
{
    // The previous value is kept instead of clearing the flag at the end, so a nested call does
    // not switch it off while the outer check is still running.
    const bool saved = FCheckingCoordinates;
    FCheckingCoordinates = true;
    try {
        DoCheckCoordinates();
    } catch (...) {
        FCheckingCoordinates = saved;
        throw;
    }
    FCheckingCoordinates = saved;
}

TvlCustomGridCellViewInfo* TvlCustomGridController::MouseCaptureCellViewInfo() const
{
    TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
    TvlGridSite* site = viewInfo != nullptr ? viewInfo->Site() : nullptr;
    // The capture may belong to an object that is not a grid cell. The cast then gives null, and
    // the mouse handlers go by the hit test instead.
    return site != nullptr ? dynamic_cast<TvlCustomGridCellViewInfo*>(site->MouseCaptureObject()) : nullptr;
}

// ---- popup ----------------------------------------------------------------------------------

namespace {

// The view's site is preferred, and the grid control stands in while there is no site. The
// constructor and InitPopup both ask, because the answer can change between creating the popup and
// opening it.
TWinControl* popupOwnerControl(TvlCustomGridView* AGridView)
{
    if (AGridView->ViewInfo() != nullptr && AGridView->ViewInfo()->Site() != nullptr)
        return AGridView->ViewInfo()->Site();
    return AGridView->Control();
}

}  // namespace

TvlCustomGridPopup::TvlCustomGridPopup(TvlCustomGridView* AGridView)
    : TvlCustomPopupWindow(popupOwnerControl(AGridView)), FGridView(AGridView)
{
    SetColor(clWindow);
    SetIsTopMost(true);
    // The grid's own message loop serves the popup: opening it returns at
    // once, so the cell that opened it goes on with its press.
    SetModalMode(false);
}

// The field is cleared directly, because SetPopupOwner(nullptr) could call CloseUp on a popup that
// is already being destroyed.
TvlCustomGridPopup::~TvlCustomGridPopup() { FPopupOwner = nullptr; }

void TvlCustomGridPopup::SetPopupOwner(IvlCustomGridPopupOwner* Value)
{
    if (Value == FPopupOwner)
        return;
    // The previous owner decides whether losing it closes the popup. The field is changed before
    // CloseUp runs, so CloseUp finds no owner and does not send PopupClosed to the one that has
    // just let go.
    IvlCustomGridPopupOwner* previous = FPopupOwner;
    FPopupOwner = Value;
    if (Value == nullptr && previous != nullptr && previous->ClosePopupWhenNilOwner())
        CloseUp();
}

void TvlCustomGridPopup::GetOwnerBounds(TRect& R)
{
    if (FPopupOwner != nullptr)
        FPopupOwner->GetOwnerBounds(R);
    else
        R = TRect();
}

int TvlCustomGridPopup::GetMinWidth()
{
    TRect r;
    GetOwnerBounds(r);
    // The inner width at which the popup with its two side borders is as wide as its owner: an
    // owner of 100 with borders of 1 gives 98. Without an owner the bounds are empty and the
    // result is not positive.
    return r.Width() - GetBorderWidth(0) - GetBorderWidth(2);
}

void TvlCustomGridPopup::InitPopup()
{
    // The frame style, font, parent and owner bounds are read again at each initialization, so a
    // popup that is kept and reused follows changes made to the grid since it was last shown.
    TvlCustomPopupWindow::InitPopup();
    TvlCustomGrid* control = FGridView->Control();
    const TvlLookAndFeelPainterClass painter =
        control != nullptr ? control->LookAndFeelPainter() : TvlStandardLookAndFeelPainter::Instance();
    SetPopupBorderStyle(painter->DefaultPopupBorderStyle());
    if (control != nullptr)
        SetFont(control->Font());
    OwnerParent = popupOwnerControl(FGridView);
    GetOwnerBounds(OwnerBounds);
}

void TvlCustomGridPopup::PaintWindow(HDC DC)
{
    // The plain popup's frame and fill, not the container popup's look.
    TvlPopupWindow::PaintWindow(DC);
    PaintControls(DC);
}

void TvlCustomGridPopup::Paint()
{
    TRect r;
    GetClientBounds(r);
    PopupCanvas()->FillRectByColor(r, Color());
}

void TvlCustomGridPopup::ShowPopup()
{
    // The control whose press opens the popup may still hold the mouse capture. It is released
    // first, or mouse input would keep going to that control instead of the popup.
    SetCaptureControl(nullptr);
    // The focus goes to the first child in tab order that can take it once
    // the popup shows, else to the popup.
    std::vector<TWinControl*> order;
    GetTabOrderList(order);
    PopupWithFocus(order.empty() ? nullptr : order.front());
}

void TvlCustomGridPopup::CloseUp()
{
    // Read before the base class closes the window, since afterwards the popup is no longer
    // visible. The owner is told only of a real closing: calling CloseUp on a closed popup reports
    // nothing.
    const bool wasOpen = IsVisible();
    TvlCustomPopupWindow::CloseUp();
    if (wasOpen && FPopupOwner != nullptr)
        FPopupOwner->PopupClosed();
}

// ---- site -----------------------------------------------------------------------------------

TvlGridSite::TvlGridSite(TvlCustomGridViewInfo* AViewInfo) : TvlControl(nullptr), FViewInfo(AViewInfo)
{
    SetControlStyle(ControlStyle() + TControlStyle{csNoDesignVisible});
    SetKeys(TvlControlKeys{kArrows, kChars});
    SetParentColor(false);
}

// A pending tick would call RetrySizeChange on this site, so the timer has to go before the site
// does.
TvlGridSite::~TvlGridSite() { FreeSizeChangeTimer(); }

// The site reaches everything through its view info, so FViewInfo and its view are used unchecked
// and must be there as long as the site is in use. The controller, painter and grid may be
// missing, and the methods below test for that.
TvlCustomGridView* TvlGridSite::GridView() const { return FViewInfo->GridView(); }
TvlCustomGridController* TvlGridSite::Controller() const { return GridView()->Controller(); }
TvlCustomGridPainter* TvlGridSite::Painter() const { return GridView()->Painter(); }
TvlCustomGrid* TvlGridSite::GridControl() const { return GridView()->Control(); }

namespace {

// Whether the control or one inside it (an in-place editor, a detail's site)
// has the keyboard focus.
bool holdsFocus(const TWinControl* AControl)
{
    if (AControl->Focused())
        return true;
    for (int i = 0; i < AControl->ControlCount(); ++i)
        if (const auto* child = dynamic_cast<const TWinControl*>(AControl->Controls(i)))
            if (holdsFocus(child))
                return true;
    return false;
}

}  // namespace

void TvlGridSite::SetParent(TWinControl* AParent)
{
    if (AParent == Parent())
        return;
    if (AParent != nullptr)
        LookAndFeel()->SetMasterLookAndFeel(GridView()->Control() != nullptr ? GridView()->Control()->LookAndFeel() : nullptr);
    UpdateTabStop(AParent);
    TvlCustomGrid* grid = GridControl();
    // Kept here because Parent() no longer gives it after the base call. For the same reason the
    // decision about the focus is made before the site is taken out.
    TWinControl* oldParent = Parent();
    // The focus must not leave with the window; a focus elsewhere on the
    // form stays where it is. The parent takes it once the site is out:
    // before, the grid would hand it straight back to its focused view's
    // site, the one leaving.
    const bool refocusParent = AParent == nullptr && grid != nullptr && grid->FocusedView() == GridView() &&
                               holdsFocus(this) && oldParent != nullptr &&
                               !oldParent->ComponentState().Contains(csDestroying);
    TvlControl::SetParent(AParent);
    if (refocusParent && oldParent->CanFocus())
        oldParent->SetFocus();
}

void TvlGridSite::WndProc(TMessage& Message)
{
    // The controller sees each message first, and the control processes it afterwards in any case.
    if (TvlCustomGridController* controller = Controller())
        controller->WndProc(Message);
    TvlControl::WndProc(Message);
}

void TvlGridSite::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Compared before the base call overwrites the old size. A plain move leaves the remembered
    // client size alone.
    const bool resized = AWidth != Width() || AHeight != Height();
    TvlControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (resized)
        UpdateLastClientSize();
}

void TvlGridSite::SetFocus()
{
    TvlCustomGrid* grid = GridControl();
    // BeforeKillFocus runs code of another view, which may end in the destruction of this site, so
    // the base call is made only if the site is still there. The other view is told while it still
    // is the grid's focused view.
    const TvlObjectGuard guard(this);
    if (grid != nullptr && grid->FocusedView() != GridView())
        if (TvlCustomGridView* focused = grid->FocusedView())
            if (focused->Controller() != nullptr)
                focused->Controller()->BeforeKillFocus();
    if (!guard.Destroyed())
        TvlControl::SetFocus();
}

TRect TvlGridSite::GetClientBounds() const
{
    // The view info trims the base area, so the client size that BoundsChanged compares is the
    // size left for the view, not the whole window.
    TRect r = TvlControl::GetClientBounds();
    FViewInfo->AdjustClientBounds(r);
    return r;
}

TRect TvlGridSite::GetHScrollBarBounds() const
{
    TRect r = TvlControl::GetHScrollBarBounds();
    FViewInfo->AdjustHScrollBarBounds(r);
    return r;
}

void TvlGridSite::UpdateScrollBars()
{
    // During a calculation the sizes the bars depend on are not final, and an invisible view needs
    // no bars. This test comes before the forced case and holds for it too.
    if (FViewInfo->IsCalculating() || !GridView()->IsVisible())
        return;
    TvlCustomGrid* grid = GridControl();
    // While the grid is locked the bars wait for the forced update that
    // follows every layout.
    if (ForceUpdateScrollBars || (grid != nullptr && !grid->IsUpdateLocked()))
        TvlControl::UpdateScrollBars();
}

bool TvlGridSite::IsFocused() const
{
    if (TvlControl::IsFocused())
        return true;
    TvlCustomGridController* controller = Controller();
    // A control the controller answers for, such as an open editor, counts as the site's focus.
    // Without this, FocusChanged would report the site as unfocused as soon as the focus went into
    // such a control.
    return controller != nullptr && controller->HasFocusedControls();
}

// An action the site does not handle itself goes to the data of the view
// the user works in.
bool TvlGridSite::ExecuteAction(TBasicAction* Action)
{
    if (TvlControl::ExecuteAction(Action))
        return true;
    TvlCustomGrid* grid = GridControl();
    return grid != nullptr && grid->FocusedView() == GridView() && GridView()->DataController()->ExecuteAction(Action);
}

bool TvlGridSite::UpdateAction(TBasicAction* Action)
{
    if (TvlControl::UpdateAction(Action))
        return true;
    TvlCustomGrid* grid = GridControl();
    return grid != nullptr && grid->FocusedView() == GridView() && GridView()->DataController()->UpdateAction(Action);
}

bool TvlGridSite::IsDesigning() const
{
    // Inside a grid the grid's state decides. The view's own state counts only when it has no
    // grid.
    if (TvlCustomGrid* grid = GridControl())
        return grid->ComponentState().Contains(csDesigning);
    return GridView()->ComponentState().Contains(csDesigning);
}

bool TvlGridSite::MayFocus() const
{
    TvlCustomGridController* controller = Controller();
    // The controller can refuse the focus only for a site that has a parent; without a parent or a
    // controller the answer is yes.
    return Parent() == nullptr || controller == nullptr || controller->MayFocus();
}

void TvlGridSite::Paint()
{
    // While the view is locked or being calculated its cells may be out of date or half built, so
    // nothing is drawn from them.
    if (GridView()->IsUpdateLocked() || FViewInfo->IsCalculating() || IsParked())
        return;
    TvlControl::Paint();
    if (TvlCustomGridPainter* painter = Painter())
        painter->Paint(nullptr, nullptr);
}

void TvlGridSite::BeforeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlControl::BeforeMouseDown(Button, Shift, X, Y);
    // The base call can cost the site its window, so the handle is tested after it and before the
    // controller gets the press.
    if (HandleAllocated())
        if (TvlCustomGridController* controller = Controller())
            controller->MouseDown(Button, Shift, X, Y);
}

TCursor TvlGridSite::GetCurrentCursor(int X, int Y) const
{
    TvlCustomGridController* controller = Controller();
    const TCursor cursor = controller != nullptr ? controller->GetCursor(X, Y) : crDefault;
    return cursor != crDefault ? cursor : TvlControl::GetCurrentCursor(X, Y);
}

TvlMouseWheelScrollingKind TvlGridSite::GetMouseWheelScrollingKind() const
{
    TvlCustomGridController* controller = Controller();
    return controller != nullptr ? controller->GetMouseWheelScrollingKind() : mwskNone;
}

// The general handler is asked first, and the one for the direction only if that left the event
// unhandled: a delta of -120 calls OnMouseWheelDown, 120 calls OnMouseWheelUp, 0 calls neither. If
// a handler destroys the site the result is true, so that nothing here touches it again.
bool TvlGridSite::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    bool handled = false;
    const TvlObjectGuard guard(this);
    if (OnMouseWheel)
        OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (!handled && !guard.Destroyed()) {
        if (WheelDelta < 0 && OnMouseWheelDown)
            OnMouseWheelDown(this, Shift, MousePos, handled);
        else if (WheelDelta > 0 && OnMouseWheelUp)
            OnMouseWheelUp(this, Shift, MousePos, handled);
    }
    if (handled || guard.Destroyed())
        return true;
    return TvlControl::DoMouseWheel(Shift, WheelDelta, MousePos);
}

bool TvlGridSite::CanFocusOnClick() const
{
    // Asked without a press: the point is where the pointer is now.
    const TPoint p = HandleAllocated() ? ScreenToClient(Mouse->CursorPos()) : TPoint{0, 0};
    return CanFocusOnClickAt(p.X, p.Y);
}

bool TvlGridSite::CanFocusOnClickAt(int X, int Y) const
{
    // The base class can refuse on its own. The controller is asked only after its consent and can
    // only narrow it.
    if (!TvlControl::CanFocusOnClick())
        return false;
    TvlCustomGridController* controller = Controller();
    return controller == nullptr || controller->CanFocusOnClick(X, Y);
}

void TvlGridSite::InitScrollBarsParameters()
{
    if (TvlCustomGridController* controller = Controller())
        controller->InitScrollBarsParameters();
}

bool TvlGridSite::IsPixelScrollBar(TScrollBarKind AKind) const
{
    TvlCustomGridController* controller = Controller();
    return controller != nullptr && controller->IsPixelScrollBar(AKind);
}

void TvlGridSite::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos)
{
    if (TvlCustomGridController* controller = Controller())
        controller->Scroll(AScrollBarKind, AScrollCode, AScrollPos);
}

bool TvlGridSite::AllowAutoDragAndDropAtDesignTime(int X, int Y, TShiftState Shift) const
{
    (void)X;
    (void)Y;
    (void)Shift;
    return false;
}

void TvlGridSite::DrawDragImage(TvlCanvas* ACanvas, const TRect& R)
{
    if (TvlCustomGridController* controller = Controller())
        controller->DrawDragImage(ACanvas, R);
}

TPoint TvlGridSite::GetDragImagesSize() const
{
    TvlCustomGridController* controller = Controller();
    return controller != nullptr ? controller->GetDragImagesSize() : TPoint{0, 0};
}

bool TvlGridSite::HasDragImages() const
{
    TvlCustomGridController* controller = Controller();
    return controller != nullptr && controller->HasDragImages();
}

bool TvlGridSite::AllowMouseDownWithoutFocus() const { return TvlControl::AllowMouseDownWithoutFocus(); }

void TvlGridSite::BoundsChanged()
{
    // Taken before the update overwrites them. A site that grows from 0 by 0 to 400 by 300 is
    // getting its first size and causes no new layout here, while a change from 400 by 300 to 400
    // by 280 does.
    const int prevWidth = FLastClientWidth, prevHeight = FLastClientHeight;
    UpdateLastClientSize();
    if (!FViewInfo->IsUpdatingSiteVisibility()) {
        const bool wasEmpty = prevWidth == 0 && prevHeight == 0;
        if (!wasEmpty && (prevWidth != FLastClientWidth || prevHeight != FLastClientHeight)) {
            bool canCalculate = true;
            // A detail's size change lays out its masters too, so the view and every master above
            // it must be able to calculate now. A single one that cannot stops the walk and the
            // immediate layout.
            for (TvlCustomGridView* view = GridView(); view != nullptr && canCalculate; view = view->MasterGridView())
                canCalculate = view->ViewInfo() == nullptr || view->ViewInfo()->CanCalculateNow();
            // When the layout has to wait and the change came from updating the scroll bars, the
            // timer tries again later. A postponed change with another cause starts no timer here.
            if (canCalculate)
                viewSizeChanged(GridView(), true, false);
            else if (IsUpdatingScrollBars())
                StartSizeChangeTimer();
        }
    }
    TvlControl::BoundsChanged();
}

bool TvlGridSite::CanDrag(int X, int Y) const
{
    TvlCustomGridController* controller = Controller();
    return TvlControl::CanDrag(X, Y) && (controller == nullptr || controller->CanDrag(X, Y));
}

void TvlGridSite::CancelMouseOperations()
{
    TvlControl::CancelMouseOperations();
    if (TvlCustomGridController* controller = Controller())
        controller->CancelMouseOperations();
}

void TvlGridSite::DoEnter()
{
    TvlControl::DoEnter();
    if (TvlCustomGridController* controller = Controller())
        controller->DoEnter();
}

void TvlGridSite::DoExit()
{
    // The controller is left out once the view is being destroyed. Otherwise it goes before the
    // base class, the reverse of DoEnter.
    if (!GridView()->IsDestroying())
        if (TvlCustomGridController* controller = Controller())
            controller->DoExit();
    TvlControl::DoExit();
}

void TvlGridSite::FocusChanged()
{
    const TvlObjectGuard guard(this);
    TvlControl::FocusChanged();
    if (guard.Destroyed())
        return;
    // Only gaining the focus is passed to the view; losing it does not unfocus the view here. The
    // grid is told both ways below. Each step can run code that destroys the site, hence the
    // repeated test of the guard.
    if (IsFocused())
        GridView()->SetFocused(true);
    if (guard.Destroyed())
        return;
    if (TvlCustomGrid* grid = GridControl())
        grid->SetSiteFocused(IsFocused());
}

void TvlGridSite::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TvlControl::KeyDown(Key, Shift);
    TvlCustomGridController* controller = Controller();
    if (controller == nullptr)
        return;
    // Read before the controller runs, because the key may destroy the site. The range tested
    // below covers the codes 33 to 40, from Page Up through End, Home and the arrows: Right (39)
    // is cleared for a detail, while Enter (13) goes on to the parent.
    const bool detail = GridView()->IsDetail();
    const TvlObjectGuard guard(this);
    controller->KeyDown(Key, Shift);
    // A detail's site lies inside its master's, and a key left over goes on
    // to the parent window: a moving key has already moved the detail's
    // focus (or left the detail) and must not move the master's as well.
    if (!guard.Destroyed() && detail && Key >= VK_PRIOR && Key <= VK_DOWN)
        Key = 0;
}

void TvlGridSite::KeyPress(QChar& Key)
{
    TvlControl::KeyPress(Key);
    if (TvlCustomGridController* controller = Controller())
        controller->KeyPress(Key);
}

void TvlGridSite::KeyUp(uint16_t& Key, TShiftState Shift)
{
    TvlControl::KeyUp(Key, Shift);
    if (TvlCustomGridController* controller = Controller())
        controller->KeyUp(Key, Shift);
}

void TvlGridSite::MouseLeave(TControl* AControl)
{
    // The base class hears of the leave in any case; only the controller is spared a false one.
    TvlControl::MouseLeave(AControl);
    // A hint shown under the pointer makes the toolkit report a leave while
    // the pointer still rests on the site: that is no leave.
    if (HandleAllocated() && Mouse != nullptr && Widget()->rect().contains(Widget()->mapFromGlobal(
                                                     QPoint(Mouse->CursorPos().X, Mouse->CursorPos().Y))))
        return;
    if (TvlCustomGridController* controller = Controller())
        controller->MouseLeave();
}

void TvlGridSite::MouseMove(TShiftState Shift, int X, int Y)
{
    TvlControl::MouseMove(Shift, X, Y);
    // While a drag and drop runs the controller follows the pointer through DragAndDrop, so plain
    // moves are held back from it.
    if (DragAndDropState() != ddsRunning)
        if (TvlCustomGridController* controller = Controller())
            controller->MouseMove(Shift, X, Y);
}

void TvlGridSite::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const TvlObjectGuard guard(this);
    // While a drag and drop runs the base class gets the release first and the controller second;
    // otherwise the order is reversed. Either call may destroy the site, so the guard is tested
    // before the second one.
    if (DragAndDropState() == ddsRunning) {
        TvlControl::MouseUp(Button, Shift, X, Y);
        if (!guard.Destroyed())
            if (TvlCustomGridController* controller = Controller())
                controller->MouseUp(Button, Shift, X, Y);
    } else {
        if (TvlCustomGridController* controller = Controller())
            controller->MouseUp(Button, Shift, X, Y);
        if (!guard.Destroyed())
            TvlControl::MouseUp(Button, Shift, X, Y);
    }
}

void TvlGridSite::DoEndDrag(TObject* Target, int X, int Y)
{
    if (TvlCustomGridController* controller = Controller())
        controller->EndDrag(Target, X, Y);
    TvlControl::DoEndDrag(Target, X, Y);
}

void TvlGridSite::DoStartDrag(TDragObject*& DragObject)
{
    // The controller takes part twice: before the base class starts the drag, and afterwards with
    // the drag object as the base call left it.
    TvlCustomGridController* controller = Controller();
    if (controller != nullptr)
        controller->BeforeStartDrag();
    TvlControl::DoStartDrag(DragObject);
    if (controller != nullptr)
        controller->StartDrag(DragObject);
}

void TvlGridSite::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    // The base class goes first, so the controller is handed Accept as the base class has set it.
    TvlControl::DragOver(Source, X, Y, State, Accept);
    if (TvlCustomGridController* controller = Controller())
        controller->DragOver(Source, X, Y, State, Accept);
}

void TvlGridSite::DragDrop(TObject* Source, int X, int Y)
{
    if (TvlCustomGridController* controller = Controller())
        controller->DragDrop(Source, X, Y);
    TvlControl::DragDrop(Source, X, Y);
}

void TvlGridSite::BeginDragAndDrop()
{
    if (TvlCustomGridController* controller = Controller())
        controller->BeginDragAndDrop();
    TvlControl::BeginDragAndDrop();
}

void TvlGridSite::DragAndDrop(const TPoint& P, bool& Accepted)
{
    // Here the base class goes first, unlike at the beginning and the end of the operation, so
    // that the controller receives the Accepted it has set.
    TvlControl::DragAndDrop(P, Accepted);
    if (TvlCustomGridController* controller = Controller())
        controller->DragAndDrop(P, Accepted);
}

void TvlGridSite::EndDragAndDrop(bool Accepted)
{
    if (TvlCustomGridController* controller = Controller())
        controller->EndDragAndDrop(Accepted);
    TvlControl::EndDragAndDrop(Accepted);
}

std::unique_ptr<TvlDragAndDropObject> TvlGridSite::CreateDragAndDropObject()
{
    // The field holds a function that makes the drag object for the view. While it is null the
    // base class supplies the object.
    if (FGridDragAndDropObjectClass != nullptr)
        return FGridDragAndDropObjectClass(GridView());
    return TvlControl::CreateDragAndDropObject();
}

bool TvlGridSite::StartDragAndDrop(const TPoint& P)
{
    TvlCustomGridController* controller = Controller();
    return controller != nullptr && controller->StartDragAndDrop(P);
}

std::unique_ptr<QWidget> TvlGridSite::CreateWidget(QWidget* ParentWidget)
{
    std::unique_ptr<QWidget> widget = TvlControl::CreateWidget(ParentWidget);
    // Without this attribute Qt sends the widget no input-method events, and the filter installed
    // below would have nothing to react to.
    widget->setAttribute(Qt::WA_InputMethodEnabled);
    widget->installEventFilter(new TSiteInputMethodStart(this, widget.get()));  // a child of the widget
    return widget;
}

void TvlGridSite::DestroyWidget()
{
    // An in-place editor lives inside this window, so its value is committed while the window
    // still exists.
    GridView()->CommitEditing();
    TvlControl::DestroyWidget();
}

void TvlGridSite::RetrySizeChange(TObject* Sender)
{
    (void)Sender;
    // Stopped, not freed: this runs inside the timer's own tick.
    FSizeChangeTimer->SetEnabled(false);
    // The timer is already off at this point, so if this layout has to be put off again,
    // StartSizeChangeTimer can switch it on for another try. Stopping it after the layout would
    // cancel that try.
    viewSizeChanged(GridView(), false, false);
}

void TvlGridSite::UpdateTabStop(TWinControl* AParent)
{
    // Taking the site out of its parent, or having no level, leaves the tab stop as it is.
    if (AParent == nullptr || GridView()->Level() == nullptr)
        return;
    // Only top-level views are reached by Tab.
    GridView()->SetSiteTabStop(GridView()->Level()->IsTop());
}

void TvlGridSite::StartSizeChangeTimer()
{
    // A timer left from an earlier retry is switched on again. Several requests before the next
    // tick end in one layout, as RetrySizeChange stops the timer.
    if (FSizeChangeTimer != nullptr) {
        FSizeChangeTimer->SetEnabled(true);
        return;
    }
    FSizeChangeTimer = std::make_unique<TvlTimer>(nullptr);
    // One millisecond is no real wait: the tick comes from the message loop, and so after the code
    // that is running now has returned to it.
    FSizeChangeTimer->SetInterval(1);
    FSizeChangeTimer->SetOnTimer(TNotifyEvent(this, &TvlGridSite::RetrySizeChange));
}

void TvlGridSite::UpdateLastClientSize()
{
    const TRect r = GetClientBounds();
    // The right and bottom edges are stored, not the width and height: an area from 10 to 400 is
    // remembered as 400.
    FLastClientWidth = r.Right;
    FLastClientHeight = r.Bottom;
}
