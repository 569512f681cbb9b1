// The customization form and its item list boxes, and the controller's
// side of them: making, placing, showing and freeing the form.
#include <QWindow>

#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomViewCustomization.h"
#include "ui/grid/vlGridCustomViewPopups.h"
#include "ui/grid/vlGridStrs.h"

namespace {

// The form's timer runs at this interval, so a hidden or minimised grid window is noticed at the
// next tick, not at once.
constexpr int visibilityCheckInterval = 100;

}  // namespace

// ---- the controller's side ------------------------------------------------------------------

TvlCustomGridCustomizationFormClass TvlCustomGridController::GetCustomizationFormClass() const
{
    // Gives a creating function, not an object; CustomizationChanged calls it with the controller.
    return &vlGridCreate<TvlCustomGridCustomizationForm, TvlCustomGridCustomizationForm, TvlCustomGridController*>;
}

void TvlCustomGridController::CustomizationChanged()
{
    // The form is stored in the field only after it has been built and placed. If Initialize or
    // the placing throws, the unique_ptr frees it, and its destructor's report is ignored because
    // the field does not hold it yet.
    if (FCustomization && FCustomizationForm == nullptr) {
        std::unique_ptr<TvlCustomGridCustomizationForm> form = GetCustomizationFormClass()(this);
        form->Initialize();
        form->SetBoundsRect(GetCustomizationFormPlacement());
        FCustomizationForm = form.release();  // owned by the view as a component
        FCustomizationForm->ShowWithoutActivation();
    } else if (!FCustomization && FCustomizationForm != nullptr) {
        // The form may be the one asking (its own timer tick or close): it
        // is let go now and freed once the message being handled is done.
        TvlCustomGridCustomizationForm* form = std::exchange(FCustomizationForm, nullptr);
        // Detaching keeps the later destructor from reporting back, which would switch
        // customization off a second time.
        form->detachController();
        form->Release();
    }
    // Fires after the form has been made or let go, so a handler finds the controller in its new
    // state.
    if (GridView()->OnCustomization.Assigned())
        GridView()->OnCustomization(GridView());
}

void TvlCustomGridController::CustomizationFormDestroyed(TvlCustomGridCustomizationForm* AForm)
{
    // Ignores a form that the controller has already let go or has not stored yet.
    if (FCustomizationForm != AForm)
        return;
    FCustomizationForm = nullptr;
    // A view being destroyed (freeing the forms it owns) fires no event.
    if (GridView()->IsDestroying()) {
        // The field is written directly, since SetCustomization would lead to the event.
        FCustomization = false;
        return;
    }
    // The pointer is already null, so this finds no form to release and only clears the flag and
    // fires the event.
    SetCustomization(false);
}

// Frees the form at once, unlike CustomizationChanged, which waits for the current message to end.
// It must therefore not be called from within the form's own handlers. FCustomization stays as it
// is and no event fires.
void TvlCustomGridController::destroyCustomizationForm()
{
    if (FCustomizationForm == nullptr)
        return;
    TvlCustomGridCustomizationForm* form = std::exchange(FCustomizationForm, nullptr);
    form->detachController();
    delete form;
}

void TvlCustomGridController::RefreshCustomizationForm()
{
    if (FCustomizationForm != nullptr)
        FCustomizationForm->RefreshData();
}

void TvlCustomGridController::RefreshCustomizationFormItems()
{
    if (FCustomizationForm != nullptr)
        FCustomizationForm->RefreshItems();
}

// ---- the form -------------------------------------------------------------------------------

TvlCustomGridCustomizationForm::TvlCustomGridCustomizationForm(TvlCustomGridController* AController)
    : TForm(AController->GridView()), FController(AController)
{
    SetCaption(LoadResString(svlGridCustomizationFormCaption));
    SetBorderStyle(bsSizeToolWin);
    // The font has to be in place before Initialize, because CalculateConsts measures it.
    if (TvlCustomGrid* grid = AController->Control())
        Font()->Assign(grid->Font());
    FVisibilityTimer = std::make_unique<TvlTimer>(nullptr);
    FVisibilityTimer->SetInterval(visibilityCheckInterval);
    FVisibilityTimer->SetOnTimer(TNotifyEvent(this, &TvlCustomGridCustomizationForm::VisibilityTimerTick));
    // Stays off until DoShow, so no tick arrives while the form is still being built.
    FVisibilityTimer->SetEnabled(false);
}

TvlCustomGridCustomizationForm::~TvlCustomGridCustomizationForm()
{
    // The timer goes first, so that it cannot tick into a form being destroyed. The controller is
    // then told only if it has not detached itself, and the field is emptied before the call.
    FVisibilityTimer.reset();
    if (TvlCustomGridController* controller = std::exchange(FController, nullptr))
        controller->CustomizationFormDestroyed(this);
}

void TvlCustomGridCustomizationForm::Initialize()
{
    // The offset must be known before the controls are made, as the page control's bounds are
    // derived from it.
    CalculateConsts();
    CreateControls();
}

TvlCustomGridView* TvlCustomGridCustomizationForm::GridView() const
{
    // Null once the controller has let the form go, although the form may live on until its
    // message is done.
    return FController != nullptr ? FController->GridView() : nullptr;
}

void TvlCustomGridCustomizationForm::detachController()
{
    FController = nullptr;
    // A detached form has nothing left to check, so the timer rests until it is freed.
    FVisibilityTimer->SetEnabled(false);
}

void TvlCustomGridCustomizationForm::CalculateConsts()
{
    // Whole-number division: a text height of 18 gives an offset of 3, and 17 gives 2.
    FContentOffset = TextHeightForFont(Font(), String::fromLatin1("Qq")) / 6;
}

void TvlCustomGridCustomizationForm::CreateControls()
{
    FPageControl = new TvlPageControl(this);
    TRect r;
    GetPageControlBounds(r);
    FPageControl->SetBoundsRect(r);
    FPageControl->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    FPageControl->SetFocusable(false);
    FPageControl->SetHotTrack(true);
    // The form's tabs are drawn as the grid they belong to is.
    if (FController != nullptr)
        if (TvlCustomGrid* grid = FController->GridView()->Control())
            FPageControl->LookAndFeel()->SetMasterLookAndFeel(grid->LookAndFeel());
    FPageControl->SetParent(this);
    // Comes last, so that an override can add pages to a page control that already has its size,
    // look and parent.
    InitPageControl();
}

void TvlCustomGridCustomizationForm::GetContentBounds(TRect& R)
{
    R = ClientRect();
    // With an offset of 3, a client area of 200 by 300 leaves the rectangle from 3, 3 to 197, 297.
    InflateRect(R, -FContentOffset, -FContentOffset);
}

// The form owns the sheet, so the caller must not delete the result. FPageControl has to exist
// already, which makes InitPageControl the earliest place to call this.
TvlTabSheet* TvlCustomGridCustomizationForm::CreatePage(const String& ACaption, bool AVisible)
{
    auto* sheet = new TvlTabSheet(this);
    sheet->SetCaption(ACaption);
    sheet->SetTabVisible(AVisible);
    sheet->SetPageControl(FPageControl);
    return sheet;
}

void TvlCustomGridCustomizationForm::ActivatePage(TvlTabSheet* ASheet)
{
    // A null sheet or one with a hidden tab is ignored and the current page stays.
    if (ASheet != nullptr && ASheet->TabVisible())
        FPageControl->SetActivePage(ASheet);
}

std::unique_ptr<QWidget> TvlCustomGridCustomizationForm::CreateWidget(QWidget* ParentWidget)
{
    std::unique_ptr<QWidget> w = TForm::CreateWidget(ParentWidget);
    // Set on the widget itself, so it holds for every later show as well, including the one from
    // the timer after the grid's window is restored.
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    return w;
}

void TvlCustomGridCustomizationForm::ShowWithoutActivation()
{
    // The form is shown before its window handle is asked for, because Qt has none until the
    // native window is made.
    Show();
    // Kept above the grid's window, which does not own it (the form must
    // outlive nothing of the site's window).
    TvlGridSite* site = FController != nullptr ? FController->Site() : nullptr;
    if (site != nullptr && site->HandleAllocated() && HandleAllocated())
        if (QWindow* own = Widget()->windowHandle())
            if (QWindow* owner = site->Widget()->window()->windowHandle(); owner != nullptr && owner != own)
                own->setTransientParent(owner);
}

void TvlCustomGridCustomizationForm::DoShow()
{
    TForm::DoShow();
    // A form already detached from its controller can still be shown, but is not watched.
    FVisibilityTimer->SetEnabled(FController != nullptr);
}

void TvlCustomGridCustomizationForm::DoClose(TCloseAction& Action)
{
    TForm::DoClose(Action);
    // Closing by the caption button frees the form after the message.
    FVisibilityTimer->SetEnabled(false);
    // Replaces whatever action the base call left. Freeing the form runs its destructor, which
    // reports to the controller and so switches customization off.
    Action = caFree;
}

void TvlCustomGridCustomizationForm::VisibilityTimerTick(TObject*)
{
    TvlGridSite* site = FController != nullptr ? FController->Site() : nullptr;
    if (site == nullptr)
        return;
    QWidget* gridWindow = site->HandleAllocated() ? site->Widget()->window() : nullptr;
    // Minimising only hides the form. Customization stays on and the timer keeps running, so a
    // later tick can show the form again.
    if (gridWindow != nullptr && gridWindow->isMinimized()) {
        Hide();
        return;
    }
    // A missing grid window or a hidden site ends customization altogether, where minimising
    // merely suspends it.
    if (gridWindow == nullptr || !site->Widget()->isVisible()) {
        // Switching customization off lets this form go; nothing of it is
        // touched afterwards.
        FController->SetCustomization(false);
        return;
    }
    // The grid is visible here, so a form hidden by an earlier tick comes back without taking the
    // activation.
    if (!Visible())
        ShowWithoutActivation();
}

// ---- the items list box ---------------------------------------------------------------------

TvlCustomGridItemsListBox::TvlCustomGridItemsListBox(TComponent* AOwner, TvlCustomGridView* AGridView)
    : TvlListBox(AOwner), FGridView(AGridView)
{
    SetSorted(true);
    // A plain list inside the form's page, drawn as its grid is.
    StyleListBoxAsGrid(this, FGridView != nullptr ? FGridView->Control() : nullptr);
    takeColourFromLook();
}

// The list is a panel of header buttons: the space around them has the
// header face of the grid's look.
void TvlCustomGridItemsListBox::takeColourFromLook() { GetStyle()->SetColor(LookAndFeelPainter()->DefaultHeaderColor()); }

TObject* TvlCustomGridItemsListBox::SelectedItem() const
{
    const int index = ItemIndex();
    // The index may be -1 with nothing selected, so both ends of the range are checked before the
    // object is read.
    return index >= 0 && index < Count() ? Items()->Objects(index) : nullptr;
}

int TvlCustomGridItemsListBox::IndexOfItem(TObject* AItem) const { return Items()->IndexOfObject(AItem); }

void TvlCustomGridItemsListBox::RefreshItems()
{
    SetItemHeight(CalcItemHeight());
    // Both positions are read before the entries are rebuilt, since the rebuild may reset them.
    const int top = TopIndex();
    const int selected = ItemIndex();
    Items()->BeginUpdate();
    try {
        RefreshItemsList();
    } catch (...) {
        // Ends the update on failure too; otherwise the list would stay locked against repainting.
        Items()->EndUpdate();
        throw;
    }
    Items()->EndUpdate();
    SetTopIndex(top);
    // The selection is kept by position, not by item. With entry 7 selected and 5 entries left,
    // entry 4 is selected; a value of -1 stays -1.
    if (Count() > 0)
        SetItemIndex(std::min(selected, Count() - 1));
}

void TvlCustomGridItemsListBox::InitControl()
{
    TvlListBox::InitControl();
    SetItemHeight(CalcItemHeight());
}

void TvlCustomGridItemsListBox::LookAndFeelChanged(TvlLookAndFeel* Sender, TvlLookAndFeelValues AChangedValues)
{
    TvlListBox::LookAndFeelChanged(Sender, AChangedValues);
    // During destruction only the base call runs, since measuring and colouring a dying control
    // would be pointless.
    if (!ComponentState().Contains(csDestroying)) {
        SetItemHeight(CalcItemHeight());
        takeColourFromLook();
    }
}

void TvlCustomGridItemsListBox::GetBorderExtent(TRect& R) { R = TRect{1, 1, 1, 1}; }

void TvlCustomGridItemsListBox::Paint()
{
    // The entries are painted first and the frame last, along the outer edge that GetBorderExtent
    // keeps free.
    TvlListBox::Paint();
    const TRect r = Rect(0, 0, Width(), Height());
    if (LookAndFeelPainter()->BorderSize() > 1)
        Canvas()->FrameRect(r, clWindowFrame);
    else if (TvlLookAndFeelPainterClass skin = LookAndFeel()->SkinPainter())
        skin->DrawBorder(Canvas(), r);
    else
        Canvas()->DrawEdge(r, true, true);
}

// A text height of 16 gives rows of 20. DrawItem centres the text vertically, which spreads the
// extra 4 above and below it.
int TvlCustomGridItemsListBox::CalcItemHeight() { return TextHeightForFont(Font(), String::fromLatin1("Qq")) + 4; }

void TvlCustomGridItemsListBox::PaintItem(TvlCanvas* ACanvas, const TRect& R, TObject* AItem)
{
    // Lets an entry be drawn into another canvas or rectangle by its object. An object not in the
    // list draws nothing.
    const int index = IndexOfItem(AItem);
    if (index != -1)
        DrawItem(ACanvas, R, false, index);
}

void TvlCustomGridItemsListBox::DrawItem(TvlCanvas* ACanvas, const TRect& R, bool ASelected, int AIndex)
{
    (void)ASelected;
    ACanvas->FillRect(R);
    ACanvas->DrawText(Items()->Strings(AIndex), R, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

bool TvlCustomGridItemsListBox::DoDrawItem(TvlCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect)
{
    // The focused state, not the selected one, is what DrawItem receives as ASelected. The focus
    // rectangle follows afterwards, so an override of DrawItem cannot paint over it.
    DrawItem(ACanvas, ARect, AState.Contains(odFocused), AIndex);
    if (AState.Contains(odFocused))
        ACanvas->DrawFocusRect(ARect);
    return true;
}

void TvlCustomGridItemsListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlListBox::MouseDown(Button, Shift, X, Y);
    // Only a left press on an existing entry arms a drag. Another button, or a press below the
    // last entry, gives -1, and MouseMove then does nothing extra.
    FPressedIndex = Button == mbLeft ? ItemAtPos(TPoint{X, Y}, true) : -1;
    FPressPoint = TPoint{X, Y};
}

void TvlCustomGridItemsListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TvlListBox::MouseMove(Shift, X, Y);
    if (FPressedIndex == -1)
        return;
    // The drag waits only while the pointer is both near the press point and on the pressed entry.
    // A move of a single pixel that crosses into the next entry is thus enough to start it.
    if (IsPointInDragDetectArea(FPressPoint, X, Y) && ItemAtPos(TPoint{X, Y}, true) == FPressedIndex)
        return;
    // The pressed entry is selected first, because GetDragAndDropHitTest describes the selected
    // one.
    SetItemIndex(FPressedIndex);
    // Cleared before the drag begins, so that further mouse moves do not start a second one.
    FPressedIndex = -1;
    startDragging();
}

void TvlCustomGridItemsListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FPressedIndex = -1;
    TvlListBox::MouseUp(Button, Shift, X, Y);
}

void TvlCustomGridItemsListBox::Dispatch(TMessage& Message)
{
    // A cancelled mouse operation forgets the press, so a later move does not start a drag. The
    // message still goes on to the base.
    if (Message.Msg == WM_CANCELMODE)
        FPressedIndex = -1;
    TvlListBox::Dispatch(Message);
}

void TvlCustomGridItemsListBox::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // Escape pressed in the list cancels a drag running on the grid's site. The key is then set to
    // 0 so that it has no further effect.
    if (Key == VK_ESCAPE && FGridView->Controller() != nullptr && FGridView->Controller()->IsDragging()) {
        if (TvlGridSite* site = FGridView->Controller()->Site())
            site->FinishDragAndDrop(false);
        Key = 0;
        return;
    }
    TvlListBoxContainer::KeyDown(Key, Shift);
}

void TvlCustomGridItemsListBox::startDragging()
{
    TvlCustomGridController* controller = FGridView->Controller();
    TvlGridSite* site = controller != nullptr ? controller->Site() : nullptr;
    // The drag is run by the grid's site, not by this list, so without a window there it cannot
    // start.
    if (site == nullptr || !site->HandleAllocated())
        return;
    const std::unique_ptr<TvlCustomGridHitTest> hitTest = GetDragAndDropHitTest();
    if (hitTest == nullptr || hitTest->DragAndDropObjectClass() == nullptr)
        return;
    // The press point is turned from list to screen to site coordinates. A press at 10, 5 in a
    // list at 500, 200 on the screen, with the site at 100, 100, becomes 410, 105. The press point
    // is used, not the present mouse position, so the drag starts where the user took hold.
    const TPoint p = site->ScreenToClient(ClientToScreen(FPressPoint));
    site->SetGridDragAndDropObjectClass(hitTest->DragAndDropObjectClass());
    if (auto* object = dynamic_cast<TvlCustomGridDragAndDropObject*>(site->GetDragAndDropObject()))
        object->Init(p, hitTest.get());
    // The mouse was pressed in the list, so the site is told explicitly to begin, after the object
    // has its starting point.
    site->BeginGridDragAndDrop();
}
