// The view controller's focus, customization, drag-and-drop start and
// dialog-character handling, and the base of the grid's internal
// drag-and-drop objects.
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomView.h"

// Null when the view has no view info, so callers test the result before using it.
TvlGridSite* TvlCustomGridController::Site() const
{
    TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
    return viewInfo != nullptr ? viewInfo->Site() : nullptr;
}

// ---- focus ----------------------------------------------------------------------------------

void TvlCustomGridController::SetFocus(bool ANotifyMaster)
{
    // The flag is up exactly while DoSetFocus runs, and comes down on an exception too; otherwise
    // the controller would seem to be focusing for good.
    FFocusing = true;
    try {
        DoSetFocus(ANotifyMaster);
    } catch (...) {
        FFocusing = false;
        throw;
    }
    FFocusing = false;
}

void TvlCustomGridController::DoSetFocus(bool ANotifyMaster)
{
    TvlCustomGridView* view = GridView();
    view->SetSiteTabStop(true);
    // The keys go where the focus is drawn: while the grid holds the input
    // focus, the newly focused view's site takes it (a detail entered by
    // Down gets the next key, not its master).
    TvlGridSite* site = Site();
    if (TvlCustomGrid* grid = view->Control(); grid != nullptr && site != nullptr && grid->IsFocused() &&
                                               !site->Focused() && site->CanFocus())
        site->SetFocus();
    // The master learns of the focused detail only when the caller asks for it. A view without a
    // master skips this.
    if (ANotifyMaster)
        if (TvlCustomGridView* master = view->MasterGridView())
            if (master->Controller() != nullptr)
                master->Controller()->DetailFocused(view);
}

void TvlCustomGridController::RemoveFocus()
{
    // Comes first, while the site is still a tab stop and still has its parent.
    BeforeKillFocus();
    TvlCustomGridView* view = GridView();
    view->SetSiteTabStop(false);
    // The site of a view that is no longer visible is taken off its parent once the focus has left
    // it. A visible view keeps its site in place.
    if (!view->IsVisible())
        if (TvlCustomGridViewInfo* viewInfo = view->ViewInfo(); viewInfo != nullptr && viewInfo->Site() != nullptr)
            viewInfo->Site()->SetParent(nullptr);
}

void TvlCustomGridController::VisibilityChanged(bool AVisible)
{
    // Hiding ends customization, but showing the view again does not bring it back.
    if (!AVisible)
        SetCustomization(false);
}

// ---- customization --------------------------------------------------------------------------

void TvlCustomGridController::SetCustomization(bool Value)
{
    // Switching on is silently refused for a pattern and for a view whose site has no window.
    // Switching off skips these checks, so it works even after the window is gone.
    if (Value) {
        TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
        const bool hasWindow = viewInfo != nullptr && viewInfo->Site() != nullptr && viewInfo->Site()->HandleAllocated();
        if (GridView()->IsPattern())
            return;
        if (!hasWindow)
            return;
    }
    // An unchanged value stops here, so the form is not made twice and the event does not fire
    // again.
    if (Value == FCustomization)
        return;
    // Stored first, because CustomizationChanged reads the field to decide whether to make or
    // release the form.
    FCustomization = Value;
    CustomizationChanged();
}

TRect TvlCustomGridController::GetCustomizationFormPlacement()
{
    // Remembered bounds take precedence over the computed default.
    if (!FCustomizationFormBounds.IsEmpty())
        return FCustomizationFormBounds;
    TRect r;
    TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
    if (viewInfo != nullptr && viewInfo->Site() != nullptr) {
        TvlGridSite* site = viewInfo->Site();
        const TRect client = site->ClientRect();
        // By default the form sits in the lower right corner of the site. With that corner at
        // 1000, 700 on the screen and a default size of 200 by 300, Left becomes 800 and Top 400.
        const TPoint corner = site->ClientToScreen(client.BottomRight());
        r.Right = corner.X;
        r.Bottom = corner.Y;
    }
    r.Left = r.Right - GetCustomizationFormDefaultWidth();
    r.Top = r.Bottom - GetCustomizationFormDefaultHeight();
    CheckCustomizationFormBounds(r);
    return r;
}

// ---- drag and drop --------------------------------------------------------------------------

TvlCustomGridDragAndDropObject* TvlCustomGridController::DragAndDropObject() const
{
    TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
    TvlGridSite* site = viewInfo != nullptr ? viewInfo->Site() : nullptr;
    // In the idle state the answer is null without asking the site for its object. A drag-and-drop
    // object of a class foreign to the grid also gives null, through the cast below.
    if (site == nullptr || site->DragAndDropState() == ddsIdle)
        return nullptr;
    return dynamic_cast<TvlCustomGridDragAndDropObject*>(site->GetDragAndDropObject());
}

bool TvlCustomGridController::IsDragging() const
{
    TvlCustomGridViewInfo* viewInfo = GridView()->ViewInfo();
    // Narrower than DragAndDropObject, which answers in any state but idle: this is true only once
    // the drag is running.
    return viewInfo != nullptr && viewInfo->Site() != nullptr && viewInfo->Site()->DragAndDropState() == ddsRunning;
}

bool TvlCustomGridController::StartDragAndDrop(const TPoint& P)
{
    // The hit test lives only until this method returns, so the drag object must take what it
    // needs from it during Init.
    const std::unique_ptr<TvlCustomGridHitTest> hitTest = hitTestAt(P.X, P.Y);
    if (hitTest == nullptr || !CanHandleHitTest(hitTest.get()))
        return false;
    const TvlGridDragAndDropObjectClass objectClass = hitTest->DragAndDropObjectClass();
    if (objectClass == nullptr)
        return false;
    HideHint();
    TvlGridSite* site = GridView()->ViewInfo()->Site();
    // The class is set before the object is fetched, so that the object initialised next belongs
    // to this drag and not to an earlier one.
    site->SetGridDragAndDropObjectClass(objectClass);
    if (auto* object = dynamic_cast<TvlCustomGridDragAndDropObject*>(site->GetDragAndDropObject()))
        object->Init(P, hitTest.get());
    return true;
}

void TvlCustomGridController::BeforePaint()
{
    // The object can exist before the drag is running, hence the second test: paint hooks are
    // called only during a running drag.
    if (TvlCustomGridDragAndDropObject* object = DragAndDropObject(); object != nullptr && IsDragging())
        object->BeforePaint();
}

void TvlCustomGridController::AfterPaint()
{
    if (TvlCustomGridDragAndDropObject* object = DragAndDropObject(); object != nullptr && IsDragging())
        object->AfterPaint();
}

// ---- dialog characters ----------------------------------------------------------------------

bool TvlCustomGridController::ProcessDialogChar(uint16_t ACharCode)
{
    // A detail leaves the character to its master's controller, telling it which detail asked. A
    // view without a master takes nothing.
    if (TvlCustomGridView* master = GridView()->MasterGridView())
        if (master->Controller() != nullptr)
            return master->Controller()->ProcessDetailDialogChar(GridView(), ACharCode);
    return false;
}

void TvlCustomGridController::WndProc(TMessage& Message)
{
    if (Message.Msg == CN_SYSCHAR && ProcessDialogChar(uint16_t(Message.WParam))) {
        // With the number cleared, code that handles the message later no longer recognises it.
        Message.Msg = 0;
        Message.Result = 1;  // taken: the form does not offer it to others
    }
}

// ---- the grid's drag-and-drop objects ---------------------------------------------------------

TvlCustomGridDragAndDropObject::TvlCustomGridDragAndDropObject(TvlCustomGridView* AGridView)
    : TvlDragAndDropObject(AGridView->Controller()->Site()), FGridView(AGridView)
{
}

TvlCustomGridController* TvlCustomGridDragAndDropObject::Controller() const { return FGridView->Controller(); }

TvlCustomGridViewInfo* TvlCustomGridDragAndDropObject::ViewInfo() const { return FGridView->ViewInfo(); }

// P is in the site's client coordinates. The base keeps only the point; a derived object that
// needs the hit test must read it here, as both callers free it soon after.
void TvlCustomGridDragAndDropObject::Init(const TPoint& P, const TvlCustomGridHitTest* AHitTest)
{
    (void)AHitTest;
    FSourcePoint = P;
}
