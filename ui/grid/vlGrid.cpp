/*
 * Ties the grid control together: a tree of levels, the views they show, and a controller, painter
 * and view info that take over input, drawing and layout. Property setters do not lay out anything
 * themselves; they add change objects, which run at once or wait while updates are locked, and the
 * outermost EndUpdate merges and runs the waiting ones. Each calculation rebuilds the details
 * site's view info, and hit tests are answered from the latest one. Initialize has to follow
 * construction, since it creates the levels and the three helpers. The active level and the
 * focused view are kept in step by SetActiveLevel and SetFocusedView.
 */
#include "ui/grid/vlGrid.h"

#include <algorithm>

#include "platform/controls/Forms.h"
#include "ui/grid/vlGridLevelTabs.h"

// ---- level tabs -------------------------------------------------------------------------------

TvlGridLevelTabs::TvlGridLevelTabs(TvlCustomGrid* AGrid) : FGrid(AGrid), FSlants(std::make_unique<TvlTabSlants>(this))
{
    // The slants are an object of their own, so edits inside them reach the tabs through this
    // event.
    FSlants->OnChange = TNotifyEvent(this, &TvlGridLevelTabs::slantsChanged);
}

// Tab settings alter the space left for the view, so they ask for a size change, which is ignored
// during loading and may wait in the queue.
void TvlGridLevelTabs::changed() { FGrid->SizeChanged(); }

void TvlGridLevelTabs::SetCaptionAlignment(TAlignment Value)
{
    if (FCaptionAlignment == Value)
        return;
    FCaptionAlignment = Value;
    changed();
}

void TvlGridLevelTabs::SetImageBorder(int Value)
{
    // Clamped before the comparison, so setting -5 on a border of 0 counts as no change.
    Value = std::max(0, Value);
    if (FImageBorder == Value)
        return;
    FImageBorder = Value;
    changed();
}

void TvlGridLevelTabs::SetImages(TComponent* Value)
{
    if (FImages == Value)
        return;
    // The grid is registered in place of the tabs, and its Notification clears FImages when the
    // list is freed. The old list must let go first, or its end would still be reported here.
    if (FImages != nullptr)
        FImages->RemoveFreeNotification(FGrid);
    FImages = Value;
    if (FImages != nullptr)
        FImages->FreeNotification(FGrid);
    changed();
}

void TvlGridLevelTabs::SetStyle(TvlPCStyleID Value)
{
    if (FStyle == Value)
        return;
    FStyle = Value;
    changed();
}

void TvlGridLevelTabs::Assign(const TPersistent* Source)
{
    // Goes through the setters so that the grid also registers with the new image list.
    if (const auto* source = dynamic_cast<const TvlGridLevelTabs*>(Source)) {
        SetCaptionAlignment(source->FCaptionAlignment);
        SetImageBorder(source->FImageBorder);
        SetImages(source->FImages);
        SetSlants(source->FSlants.get());
        SetStyle(source->FStyle);
        return;
    }
    TPersistent::Assign(Source);
}

// ---- drag opening -------------------------------------------------------------------------------

bool TvlGridDragOpenInfoTab::Equals(const TvlCustomGridDragOpenInfo* AInfo) const
{
    // The base comparison runs first, and the cast is reached only if it holds.
    return TvlCustomGridDragOpenInfo::Equals(AInfo) && static_cast<const TvlGridDragOpenInfoTab*>(AInfo)->Level == Level;
}

void TvlGridDragOpenInfoTab::Run() { Level->SetActive(true); }

TvlGridController::TvlGridController(TvlCustomGrid* AGrid) : TvlCustomGridHandler(AGrid) {}

TvlGridController::~TvlGridController() = default;

void TvlGridController::CancelMouseOperations()
{
    if (TvlCustomGridView* view = Grid()->ActiveView())
        view->Controller()->CancelMouseOperations();
}

void TvlGridController::FocusChanged()
{
    if (TvlCustomGridView* view = Grid()->ActiveView())
        view->Controller()->ControlFocusChanged();
}

void TvlGridController::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    (void)Source;
    (void)Accept;
    // Accept is left alone: opening a tab under the mouse does not depend on whether a drop would
    // be accepted there.
    if (!Grid()->DragOpening())
        return;
    const std::unique_ptr<TvlCustomGridHitTest> hitTest = Grid()->ViewInfo()->GetHitTest(X, Y);
    // Leaving the grid gives no info, just like a spot that is not a tab, and both end the wait.
    std::unique_ptr<TvlCustomGridDragOpenInfo> info = State == dsDragLeave ? nullptr : CreateDragOpenInfo(hitTest.get());
    if (info != nullptr)
        StartDragOpen(std::move(info));
    else
        StopDragOpen();
}

void TvlGridController::EndDrag(TObject* Target, int X, int Y)
{
    (void)Target;
    (void)X;
    (void)Y;
    // However the drag ended, a pending opening must not fire afterwards.
    StopDragOpen();
}

std::unique_ptr<TvlCustomGridDragOpenInfo> TvlGridController::CreateDragOpenInfo(const TvlCustomGridHitTest* AHitTest) const
{
    // Only a level tab opens.
    const auto* tab = dynamic_cast<const TvlGridDetailsSiteTabHitTest*>(AHitTest);
    if (tab == nullptr || tab->Level == nullptr)
        return nullptr;
    return std::make_unique<TvlGridDragOpenInfoTab>(tab->Level);
}

void TvlGridController::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const std::unique_ptr<TvlCustomGridHitTest> hitTest = Grid()->ViewInfo()->GetHitTest(X, Y);
    // The hit test is kept in a local for the whole call, because the cell receives a pointer to
    // it.
    if (TvlCustomGridCellViewInfo* cell = hitTest->CellViewInfo())
        cell->MouseDown(hitTest.get(), Button, Shift);
}

void TvlGridController::MouseMove(TShiftState Shift, int X, int Y)
{
    const std::unique_ptr<TvlCustomGridHitTest> hitTest = Grid()->ViewInfo()->GetHitTest(X, Y);
    if (TvlCustomGridCellViewInfo* cell = hitTest->CellViewInfo())
        cell->MouseMove(hitTest.get(), Shift);
}

void TvlGridController::StartDragOpen(std::unique_ptr<TvlCustomGridDragOpenInfo> AInfo)
{
    // The mouse is still on the same tab, so the running wait goes on; restarting it with each
    // move would keep the tab from opening.
    if (FDragOpenInfo != nullptr && FDragOpenInfo->Equals(AInfo.get()))
        return;
    FDragOpenInfo = std::move(AInfo);
    // The info holds a plain pointer to the level, so the grid asks to be told when the level is
    // freed; ComponentRemoved then drops the info.
    if (auto* tab = dynamic_cast<TvlGridDragOpenInfoTab*>(FDragOpenInfo.get()))
        tab->Level->FreeNotification(Grid());
    if (FDragOpenTimer != nullptr) {
        // An existing timer is reused: off, current waiting time, on again, so that the new tab
        // gets a wait of its own.
        FDragOpenTimer->SetEnabled(false);
        FDragOpenTimer->SetInterval(unsigned(Grid()->DragOpeningWaitTime()));
        FDragOpenTimer->SetEnabled(true);
        return;
    }
    FDragOpenTimer = std::make_unique<TvlTimer>(nullptr);
    FDragOpenTimer->SetInterval(unsigned(Grid()->DragOpeningWaitTime()));
    FDragOpenTimer->SetOnTimer(TNotifyEvent(this, &TvlGridController::dragOpenTimerFired));
    FDragOpenTimer->SetEnabled(true);
}

void TvlGridController::ComponentRemoved(TComponent* AComponent)
{
    // Without this the next tick would activate a level that no longer exists.
    if (const auto* tab = dynamic_cast<const TvlGridDragOpenInfoTab*>(FDragOpenInfo.get()); tab != nullptr && tab->Level == AComponent)
        StopDragOpen();
}

void TvlGridController::StopDragOpen()
{
    // The target is forgotten even when the timer has to stay, so a leftover timer has nothing to
    // run.
    FDragOpenInfo.reset();
    if (FDragOpenTimer == nullptr)
        return;
    FDragOpenTimer->SetEnabled(false);
    // A timer is never freed inside its own tick; the next stop or the
    // controller frees it.
    if (!FInDragOpenTick)
        FDragOpenTimer.reset();
}

void TvlGridController::dragOpenTimerFired(TObject*)
{
    // Raised before Run, because activating a level can lead back to StopDragOpen, which must then
    // leave the timer object alive.
    FInDragOpenTick = true;
    // One tick opens one tab; switching off first also keeps a second tick from coming in while
    // Run is at work.
    FDragOpenTimer->SetEnabled(false);
    try {
        if (FDragOpenInfo != nullptr)
            FDragOpenInfo->Run();
    } catch (...) {
        // Stopped while the flag is still up, as this code is still running inside the timer's own
        // call.
        StopDragOpen();
        FInDragOpenTick = false;
        throw;
    }
    StopDragOpen();
    FInDragOpenTick = false;
}

// ---- painter ------------------------------------------------------------------------------------

void TvlGridPainter::PaintDetails()
{
    // There is no site before the first calculation.
    TvlGridTopDetailsSiteViewInfo* site = Grid()->ViewInfo()->DetailsSiteViewInfo();
    if (site != nullptr && site->GetVisible())
        site->Paint(Grid()->Canvas());
}

void TvlGridPainter::Invalidate(bool AHard)
{
    // The views are repainted from their present layout. A hard request also goes to each site
    // directly, as the sites are child controls with a surface of their own.
    Grid()->RefreshViews(false);
    if (!AHard)
        return;
    for (int i = 0; i < Grid()->ControlCount(); ++i)
        if (auto* site = dynamic_cast<TvlGridSite*>(Grid()->Controls(i)))
            site->Invalidate();
}

void TvlGridPainter::InvalidateRect(const TRect& R) { Grid()->InvalidateRect(R, false); }

// ---- the grid's view info -------------------------------------------------------------------------

TvlGridTopDetailsSiteViewInfo::TvlGridTopDetailsSiteViewInfo(TvlCustomGrid* AGrid, TvlGridLevel* ALevel)
    : TvlCustomGridDetailsSiteViewInfo(ALevel), FGrid(AGrid)
{
}

int TvlGridTopDetailsSiteViewInfo::GetMaxHeight() const { return FGrid->GetClientBounds().Height(); }
int TvlGridTopDetailsSiteViewInfo::GetMaxWidth() const { return FGrid->GetClientBounds().Width(); }
TvlCustomGridView* TvlGridTopDetailsSiteViewInfo::GetActiveGridViewValue() const { return FGrid->ActiveView(); }
TvlGridLevel* TvlGridTopDetailsSiteViewInfo::GetActiveLevel() const { return FGrid->ActiveLevel(); }

TvlLookAndFeelPainterClass TvlGridTopDetailsSiteViewInfo::GetLookAndFeelPainter() const
{
    // The grid may have no painter of its own, and the callers get the standard one then.
    return FGrid->LookAndFeelPainter() != nullptr ? FGrid->LookAndFeelPainter() : TvlStandardLookAndFeelPainter::Instance();
}

void TvlGridTopDetailsSiteViewInfo::ActivateLevel(TvlGridLevel* ALevel, bool) { FGrid->SetActiveLevel(ALevel); }

TvlCanvas* TvlGridTopDetailsSiteViewInfo::GetCanvas() const { return FGrid->Canvas(); }

TWinControl* TvlGridTopDetailsSiteViewInfo::GetContainer() const { return FGrid; }

void TvlGridTopDetailsSiteViewInfo::InitTabHitTest(TvlGridDetailsSiteTabHitTest* AHitTest) { AHitTest->Grid = FGrid; }

bool TvlGridTopDetailsSiteViewInfo::HasData(TvlGridLevel* ALevel) const
{
    return ALevel->GridView() != nullptr && ALevel->GridView()->ViewData()->HasRecords();
}

void TvlGridTopDetailsSiteViewInfo::CheckActiveViewSiteVisibility(bool Value)
{
    // While the grid is being destroyed its views are on their way out, so their sites are not
    // shown or hidden any more.
    if (!FGrid->IsDestroying())
        TvlCustomGridDetailsSiteViewInfo::CheckActiveViewSiteVisibility(Value);
}

TvlGridViewInfo::~TvlGridViewInfo() = default;

void TvlGridViewInfo::CreateViewInfos()
{
    FDetailsSiteViewInfo = std::make_unique<TvlGridTopDetailsSiteViewInfo>(Grid(), Grid()->RootLevel());
    FDetailsSiteViewInfo->AfterConstruction();
    // The site's view info lives only until the next calculation; what it has to carry over comes
    // from the copy saved by DestroyViewInfos.
    if (FCachedInfo != nullptr)
        FDetailsSiteViewInfo->RestoreCachedInfo(FCachedInfo);
}

void TvlGridViewInfo::DestroyViewInfos()
{
    if (FDetailsSiteViewInfo == nullptr)
        return;
    // Saved before the reset, since the state lives in the object about to be freed.
    FCachedInfo = FDetailsSiteViewInfo->SaveCachedInfo();
    FDetailsSiteViewInfo.reset();
}

void TvlGridViewInfo::Calculate()
{
    // Everything is built anew, so a pointer to the site's view info must not be kept across a
    // calculation.
    DestroyViewInfos();
    CreateViewInfos();
    ++FCalculationCount;
    const TRect client = Grid()->GetClientBounds();
    // A hidden site exists but is not laid out, so users test GetVisible besides null.
    if (FDetailsSiteViewInfo->GetVisible())
        FDetailsSiteViewInfo->Calculate(client.Left, client.Top);
}

void TvlGridViewInfo::MainCalculate()
{
    // The former value is put back instead of false, so a nested call does not lower the flag for
    // the outer one. BoundsChanged reads the flag to avoid asking for a layout from within a
    // layout.
    const bool was = FIsCalculating;
    FIsCalculating = true;
    try {
        Calculate();
    } catch (...) {
        FIsCalculating = was;
        throw;
    }
    FIsCalculating = was;
}

std::unique_ptr<TvlCustomGridHitTest> TvlGridViewInfo::GetHitTest(int X, int Y) const
{
    if (FDetailsSiteViewInfo != nullptr)
        if (auto result = FDetailsSiteViewInfo->GetHitTest(TPoint{X, Y}))
            return result;
    // A point that hits nothing still gets an object; MouseDown and MouseMove use the result
    // without a null test.
    return vlGridHitTest<TvlGridNoneHitTest>(TPoint{X, Y});
}

// ---- the grid ---------------------------------------------------------------------------------------

TvlCustomGrid::TvlCustomGrid(TComponent* AOwner) : TvlControl(AOwner)
{
    // Only the control's own defaults are set here. The helpers do not exist before Initialize,
    // which is why Paint, BoundsChanged and the mouse methods test them for null.
    SetBorderStyle(vlcbsDefault);
    SetTabStop(true);
    SetWidth(250);
    SetHeight(200);
}

TvlCustomGrid::~TvlCustomGrid()
{
    // Set before anything is freed, so that changes and focus moves requested by the dying parts
    // are dropped.
    FDestroying = true;
    Destroying();
    // The view info refers to the levels and the views, so the helpers go before both.
    DestroyHandlers();
    FRootLevel.reset();
    // The list is read afresh in each round, so a view that takes others along with it does no
    // harm.
    while (!FViews.empty())
        delete FViews.back();  // it leaves the grid (and its owner) as it goes
    FChanges.clear();
    // The image list can outlive the grid and would otherwise notify a freed object.
    if (FLevelTabs != nullptr && FLevelTabs->FImages != nullptr)
        FLevelTabs->FImages->RemoveFreeNotification(this);
}

void TvlCustomGrid::Initialize()
{
    // The root level marks the work as done, so a second call changes nothing.
    if (FRootLevel != nullptr)
        return;
    FLevelTabs = GetLevelTabsClass()(this);
    FRootLevel = GetRootLevelClass()(nullptr);
    FRootLevel->setControl(this);
    FRootLevel->Initialize();
    // The helpers come last because a calculation starts from the root level.
    CreateHandlers();
}

TCursor TvlCustomGrid::GetCurrentCursor(int X, int Y) const
{
    // The controller has the first say; crDefault means it has no wish, and the control decides.
    if (FController != nullptr)
        if (const TCursor cursor = FController->GetCursor(X, Y); cursor != crDefault)
            return cursor;
    return TvlControl::GetCurrentCursor(X, Y);
}

void TvlCustomGrid::CreateHandlers()
{
    // Each getter returns a creator function, which is called with this grid and yields the
    // helper.
    FController = GetControllerClass()(this);
    FPainter = GetPainterClass()(this);
    FViewInfo = GetViewInfoClass()(this);
}

void TvlCustomGrid::DestroyHandlers()
{
    // The reverse of the creation order: the controller and the painter reach the layout through
    // the grid's view info, not the other way round.
    FViewInfo.reset();
    FPainter.reset();
    FController.reset();
}

TvlCustomGrid::TControllerClass TvlCustomGrid::GetControllerClass() const
{
    return &vlGridCreate<TvlGridController, TvlGridController, TvlCustomGrid*>;
}

TvlCustomGrid::TPainterClass TvlCustomGrid::GetPainterClass() const
{
    return &vlGridCreate<TvlGridPainter, TvlGridPainter, TvlCustomGrid*>;
}

TvlCustomGrid::TViewInfoClass TvlCustomGrid::GetViewInfoClass() const
{
    return &vlGridCreate<TvlGridViewInfo, TvlGridViewInfo, TvlCustomGrid*>;
}

TvlCustomGrid::TLevelTabsClass TvlCustomGrid::GetLevelTabsClass() const
{
    return &vlGridCreate<TvlGridLevelTabs, TvlGridLevelTabs, TvlCustomGrid*>;
}

TvlCustomGrid::TRootLevelClass TvlCustomGrid::GetRootLevelClass() const
{
    return &vlGridCreate<TvlGridRootLevel, TvlGridRootLevel, TComponent*>;
}

TvlCustomGridView* TvlCustomGrid::ActiveView() const { return FActiveLevel != nullptr ? FActiveLevel->GridView() : nullptr; }

void TvlCustomGrid::AddChildComponent(TvlControlChildComponent* AComponent)
{
    TvlControl::AddChildComponent(AComponent);
    auto* view = dynamic_cast<TvlCustomGridView*>(AComponent);
    if (view != nullptr && view->Control() == this)
        ViewAdded(view);
}

void TvlCustomGrid::RemoveChildComponent(TvlControlChildComponent* AComponent)
{
    // A view that already moved to another grid keeps its new one.
    if (AComponent->Control() == this)
        TvlControl::RemoveChildComponent(AComponent);
    // Done even for a view that has moved on, so this grid's list, queue and focus all forget it.
    if (auto* view = dynamic_cast<TvlCustomGridView*>(AComponent))
        ViewRemoved(view);
}

void TvlCustomGrid::ViewAdded(TvlCustomGridView* AView)
{
    // A view can be reported more than once but is listed once.
    if (std::find(FViews.begin(), FViews.end(), AView) != FViews.end())
        return;
    FViews.push_back(AView);
    if (AView->DataController() != nullptr)
        AView->DataController()->SetMasterMode(nullptr, true);
}

void TvlCustomGrid::ViewRemoved(TvlCustomGridView* AView)
{
    FViews.erase(std::remove(FViews.begin(), FViews.end(), AView), FViews.end());
    // Queued changes point to the view and would run on a freed object.
    RemoveViewChanges(AView);
    // Cleared directly and not through SetFocusedView, so no focus call goes to a view that is
    // leaving.
    if (FFocusedView == AView)
        FFocusedView = nullptr;
}

// ---- the change queue ------------------------------------------------------------------------------------

void TvlCustomGrid::BeginUpdate() { ++FLockCount; }

void TvlCustomGrid::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the count does not go below zero.
    if (FLockCount <= 0)
        return;
    // Only the outermost call runs the queue: after two BeginUpdate calls the first EndUpdate goes
    // from 2 to 1, the second from 1 to 0.
    if (--FLockCount == 0)
        processChanges();
}

void TvlCustomGrid::CancelUpdate()
{
    if (FLockCount <= 0)
        return;
    // Inside another lock nothing is discarded here; the queue then waits for the outer EndUpdate.
    if (--FLockCount == 0)
        FChanges.clear();
}

void TvlCustomGrid::AddChange(std::unique_ptr<TvlCustomGridChange> AChange)
{
    // A change that cannot be queued runs at once, even under a lock.
    if (AChange->CanQueue() && IsUpdateLocked())
        FChanges.push_back(std::move(AChange));
    else
        RunChange(std::move(AChange));
}

void TvlCustomGrid::RunChange(std::unique_ptr<TvlCustomGridChange> AChange)
{
    if (IsDestroying())
        return;
    // The control is set at the time of running; the change is owned here and freed on return.
    AChange->SetControl(this);
    AChange->Execute();
}

void TvlCustomGrid::RemoveViewChanges(const TvlCustomGridView* AView)
{
    // Walks backwards so that erasing does not shift entries still to be visited. Changes for the
    // whole grid have another view or none and stay.
    for (size_t i = FChanges.size(); i > 0; --i) {
        const auto* change = dynamic_cast<const TvlCustomGridViewChange*>(FChanges[i - 1].get());
        if (change != nullptr && change->GridView() == AView)
            FChanges.erase(FChanges.begin() + std::ptrdiff_t(i - 1));
    }
}

void TvlCustomGrid::processChanges()
{
    std::vector<std::unique_ptr<TvlCustomGridChange>> batch;
    // The first of equal changes is kept. Moving it to the batch leaves a null in the queue, which
    // is cleared before anything runs, so changes added later start a new queue.
    for (auto& change : FChanges) {
        const bool duplicate = change->CanMergeDuplicates() &&
                               std::any_of(batch.begin(), batch.end(), [&](const auto& kept) { return kept->SameAs(change.get()); });
        if (!duplicate)
            batch.push_back(std::move(change));
    }
    FChanges.clear();
    // Drop what a later change covers, then what an earlier one covers.
    for (size_t i = 0; i < batch.size();) {
        // With a batch of A, B, C where C covers A, A is erased and the index stays at 0, where B
        // now stands. Of two changes that cover each other the earlier goes, and the later is
        // kept.
        bool covered = false;
        for (size_t j = i + 1; j < batch.size() && !covered; ++j)
            covered = batch[i]->IsCoveredBy(batch[j].get());
        if (covered)
            batch.erase(batch.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    // From the end backwards, each change is compared with those before it: in G, V with V covered
    // by G, index 1 is erased and G remains.
    for (size_t b = batch.size(); b > 0; --b)
        for (size_t a = b - 1; a > 0; --a)
            if (batch[b - 1]->IsCoveredBy(batch[a - 1].get())) {
                batch.erase(batch.begin() + std::ptrdiff_t(b - 1));
                // The inner loop must stop, as the erased index now belongs to another element or
                // to none.
                break;
            }
    if (batch.empty())
        return;
    // Two or more changes run under a lock, so that what they request in turn is collected and
    // merged. A single one runs without it, and its follow-up requests run at once.
    const bool locking = batch.size() >= 2;
    // Tells whether the lock taken here is still in place, so that each BeginUpdate gets exactly
    // one EndUpdate.
    bool held = false;
    if (locking) {
        BeginUpdate();
        held = true;
    }
    try {
        for (auto& change : batch) {
            if (held && !change->CanRunLocked()) {
                // Lowered before the call: EndUpdate runs the queue and may throw, and the handler
                // below must not release the lock a second time.
                held = false;
                EndUpdate();
            }
            RunChange(std::move(change));
            // Takes the lock again for the remaining changes if it was given up for this one.
            if (locking && !IsUpdateLocked()) {
                BeginUpdate();
                held = true;
            }
        }
    } catch (...) {
        // The changes not run yet are freed with the batch; one layout of
        // the whole grid stands for whatever they would have shown, so the
        // display does not stay stale.
        batch.clear();
        // With the lock still held the layout is queued and run by EndUpdate; otherwise AddChange
        // runs it right away.
        try {
            if (!IsDestroying())
                AddChange(std::make_unique<TvlGridLayoutChange>(nullptr));
            if (held)
                EndUpdate();
        } catch (...) {
            // The first failure is the one the caller hears of.
        }
        // The inner handler is finished here, so this passes on the exception of the failed
        // change.
        throw;
    }
    // Releasing the lock runs whatever the changes have queued, through a nested call of this
    // method.
    if (held)
        EndUpdate();
}

void TvlCustomGrid::LayoutChanged()
{
    // Requests during loading are dropped, as Loaded asks for one layout at the end.
    if (!IsLoading())
        AddChange(std::make_unique<TvlGridLayoutChange>(nullptr));
}

void TvlCustomGrid::SizeChanged()
{
    if (!IsLoading())
        AddChange(std::make_unique<TvlGridSizeChange>(nullptr, false, false));
}

namespace {

void refreshLevelViews(TvlGridLevel* ALevel, bool ARecalculate)
{
    for (int i = 0; i < ALevel->VisibleCount(); ++i) {
        TvlGridLevel* child = ALevel->VisibleItems(i);
        // A level without a view is no end point; the levels below it are still visited.
        if (child->GridView() != nullptr)
            child->GridView()->RefreshTree(ARecalculate);
        refreshLevelViews(child, ARecalculate);
    }
}

}  // namespace

void TvlCustomGrid::RefreshViews(bool ARecalculate)
{
    if (IsDestroying())
        return;
    if (ARecalculate)
        LayoutChanged();
    else
        Invalidate();
    // Only the active level's branch is walked, as the views of the other root levels are not on
    // display.
    if (TvlCustomGridView* view = ActiveView()) {
        view->RefreshTree(ARecalculate);
        refreshLevelViews(FActiveLevel, ARecalculate);
    }
}

// ---- focus and activation ---------------------------------------------------------------------------------

void TvlCustomGrid::SetActiveLevel(TvlGridLevel* Value)
{
    // Null passes even when no level is active, because it asks for a replacement to be found.
    if (Value == FActiveLevel && Value != nullptr)
        return;
    // Null picks the first visible level below the root: with A hidden and B visible the result is
    // B. While the grid is being destroyed it stays null.
    if (Value == nullptr) {
        if (!IsDestroying())
            for (int i = 0; i < FRootLevel->VisibleCount() && Value == nullptr; ++i)
                Value = FRootLevel->VisibleItems(i);
        if (Value == FActiveLevel)
            return;
    } else if (!Value->Visible()) {
        // A hidden level cannot become active, and the present one stays.
        return;
    }
    FActiveLevel = Value;
    SizeChanged();
    if (!IsLoading() && FActiveLevel != nullptr)
        ActiveTabChanged(FActiveLevel);
    // Comes after FActiveLevel is set, since SetFocusedView reads it to decide whether the focus
    // may become empty.
    SetFocusedView(FActiveLevel != nullptr ? FActiveLevel->GridView() : nullptr);
}

TvlCustomGridView* TvlCustomGrid::replacementFocusedView() const
{
    // The nearest master that is not being destroyed is preferred, so closing a detail leads back
    // to the view it belongs to.
    for (TvlCustomGridView* master = FFocusedView != nullptr ? FFocusedView->MasterGridView() : nullptr; master != nullptr;
         master = master->MasterGridView())
        if (!master->IsDestroying())
            return master;
    // Failing that, the first usable view directly below the root is taken; whether it can take
    // the focus is left to the caller to test.
    for (int i = 0; i < FRootLevel->Count(); ++i) {
        TvlCustomGridView* view = FRootLevel->Items(i)->GridView();
        if (view != nullptr && !view->IsDestroying())
            return view;
    }
    return nullptr;
}

void TvlCustomGrid::SetFocusedView(TvlCustomGridView* Value)
{
    // A view that cannot take the focus is refused, and the present one keeps it.
    if (Value != nullptr && !Value->CanFocus())
        return;
    if (Value == FFocusedView)
        return;
    TvlCustomGridView* previous = FFocusedView;
    if (!IsDestroying() && !ComponentState().Contains(csDesigning)) {
        const bool activeHasView = FActiveLevel != nullptr && FActiveLevel->GridView() != nullptr;
        // A replacement is sought in two cases: the focus would become empty although the active
        // level has a view, or the requested view is being destroyed. At design time the request
        // is taken as it is.
        if ((Value == nullptr && activeHasView) || (Value != nullptr && Value->IsDestroying())) {
            Value = replacementFocusedView();
            // If the search ends at the present view, nothing changes; a replacement that cannot
            // take the focus counts as none.
            if (Value != nullptr && (Value == previous || !Value->CanFocus()))
                Value = Value == previous ? previous : nullptr;
            if (Value == previous)
                return;
        }
    }
    FFocusedView = Value;
    if (previous != nullptr && !previous->IsDestroying()) {
        // Remembered before the call, because the leaving view may give up the keyboard focus,
        // which the grid then takes back so that it does not wander to another control.
        const bool wasFocused = IsFocused();
        try {
            previous->FocusChanged(false);
        } catch (...) {
            // The leaving view can object by throwing; the field is then restored, and the focus
            // stays where it was.
            FFocusedView = previous;
            throw;
        }
        if (wasFocused && !IsFocused() && CanFocus())
            SetFocus();
    }
    // The field is read here and not Value, so a focus move made by the leaving view's handlers
    // counts.
    if (FFocusedView != nullptr) {
        FFocusedView->FocusChanged(true);
        // The focused view's level is made active, so the tab on display matches the focus.
        if (FFocusedView->Level() != nullptr)
            FFocusedView->Level()->SetActive(true);
    } else if (Focused() && CanFocus()) {
        SetFocus();
    }
    FocusedViewChanged(previous, FFocusedView);
}

void TvlCustomGrid::ValidateFocusedView()
{
    if (FFocusedView == nullptr || FFocusedView->CanFocus())
        return;
    // The active level's view comes first; passing null lets SetFocusedView search for a
    // replacement itself.
    if (TvlCustomGridView* active = ActiveView(); active != nullptr && active->CanFocus())
        SetFocusedView(active);
    else
        SetFocusedView(nullptr);
}

// ---- events and hooks -----------------------------------------------------------------------------------------

void TvlCustomGrid::ActiveTabChanged(TvlGridLevel* ALevel)
{
    if (OnActiveTabChanged)
        OnActiveTabChanged(this, ALevel);
}

void TvlCustomGrid::DoLayoutChanged(TvlCustomGridView* AView)
{
    if (OnLayoutChanged)
        OnLayoutChanged(this, AView);
}

void TvlCustomGrid::FocusedViewChanged(TvlCustomGridView* APrevView, TvlCustomGridView* AView)
{
    // Nobody is told while the grid is being destroyed, as the views passed along may already be
    // half gone.
    if (IsDestroying())
        return;
    FNavigatorNotifier.RefreshNavigatorButtons();
    if (OnFocusedViewChanged)
        OnFocusedViewChanged(this, APrevView, AView);
}

bool TvlCustomGrid::HidesTabsOfEmptyDetails() const
{
    // Only with tabs on display and hidden for empty details does the presence of records decide
    // which tabs appear; ViewDataChanged needs a new layout just for that case.
    return RootLevelOptions()->DetailTabsPosition() != dtpNone && !RootLevelOptions()->TabsForEmptyDetails();
}

void TvlCustomGrid::ViewDataChanged(TvlCustomGridView*)
{
    if (HidesTabsOfEmptyDetails())
        LayoutChanged();
}

void TvlCustomGrid::SetSiteFocused(bool AFocused)
{
    if (IsDestroying())
        return;
    // Gaining counts once, while FFocused is still false. Losing counts only if no control inside
    // the grid holds the focus, so a move from one site to another is not a loss.
    if ((AFocused && !FFocused) || (!AFocused && !IsFocused())) {
        FFocused = AFocused;
        FController->FocusChanged();
    }
}

namespace {

// Whether the focus sits on a control inside AParent (a view's site, a
// detail's site inside its master's, a cell's editor). The controls are
// asked, not the form: the form's active control is only what the program
// last set as such, and a click or a key moves the focus without it.
bool holdsFocusedControl(const TWinControl* AParent)
{
    for (int i = 0; i < AParent->ControlCount(); ++i)
        if (const auto* child = dynamic_cast<const TWinControl*>(AParent->Controls(i)))
            if (child->Focused() || holdsFocusedControl(child))
                return true;
    return false;
}

}  // namespace

bool TvlCustomGrid::IsFocused() const
{
    // Focus on a child, such as a site or an editor, counts as focus of the grid.
    return TvlControl::IsFocused() || holdsFocusedControl(this);
}

void TvlCustomGrid::Loaded()
{
    // The base goes first, because LayoutChanged does nothing while the grid counts as loading.
    TvlControl::Loaded();
    BeginUpdate();
    try {
        LayoutChanged();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::vector<TvlGridLevel*> TvlCustomGrid::NamedLevels() const
{
    std::vector<TvlGridLevel*> result;
    // An explicit stack walks parents before children. Pushing in reverse keeps the order: A with
    // A1 and A2, followed by B, gives A, A1, A2, B.
    std::vector<TvlGridLevel*> stack;
    for (int i = FRootLevel->Count() - 1; i >= 0; --i)
        stack.push_back(FRootLevel->Items(i));
    while (!stack.empty()) {
        TvlGridLevel* level = stack.back();
        stack.pop_back();
        // An unnamed level is left out, but its children are still visited.
        if (!level->Name().isEmpty())
            result.push_back(level);
        for (int i = level->Count() - 1; i >= 0; --i)
            stack.push_back(level->Items(i));
    }
    return result;
}

void TvlCustomGrid::SetName(const String& NewName)
{
    const String oldName = Name();
    TvlControl::SetName(NewName);
    // A first name has no old prefix to replace, and an unchanged name needs no work.
    if (oldName == Name() || oldName.isEmpty())
        return;
    RenameSubComponents(
        this, Owner(), Name(), [](TComponent* AGrid, int AIndex) -> TComponent* { return static_cast<TvlCustomGrid*>(AGrid)->Views(AIndex); },
        ViewCount(), oldName);
    // Collected once before the renaming, so the indexes stay fixed while the names change.
    const std::vector<TvlGridLevel*> levels = NamedLevels();
    RenameSubComponents(
        this, Owner(), Name(), [&levels](TComponent*, int AIndex) -> TComponent* { return levels.at(size_t(AIndex)); },
        int(levels.size()), oldName);
}

void TvlCustomGrid::Paint()
{
    TvlControl::Paint();
    if (FPainter != nullptr)
        FPainter->Paint();
}

void TvlCustomGrid::BoundsChanged(bool Moved, bool Resized)
{
    // A resize during a calculation comes from the layout itself; asking for another would start
    // it over and over.
    if (FViewInfo != nullptr && !FViewInfo->IsCalculating())
        SizeChanged();
    TvlControl::BoundsChanged(Moved, Resized);
}

void TvlCustomGrid::LookAndFeelChanged(TvlLookAndFeel* Sender, TvlLookAndFeelValues AChangedValues)
{
    TvlControl::LookAndFeelChanged(Sender, AChangedValues);
    // Works on a copy, because a view's reaction could alter the list during the loop.
    for (TvlCustomGridView* view : std::vector<TvlCustomGridView*>(FViews))
        view->LookAndFeelChanged();
    SizeChanged();
}

void TvlCustomGrid::FocusChanged()
{
    TvlControl::FocusChanged();
    // Keyboard focus that lands on the grid itself is handed on to the focused view.
    if (!IsDestroying() && Focused() && FFocusedView != nullptr)
        FFocusedView->FocusChanged(true);
}

void TvlCustomGrid::FocusNextControl(bool GoForward)
{
    TCustomForm* form = GetParentForm(this);
    if (form == nullptr)
        return;
    // Posted and not sent, so the focus moves after the current message is done. A first parameter
    // of 0 means the next control, 1 the previous one.
    if (Focused() || holdsFocusedControl(this))
        PostMessage(form->Handle(), WM_NEXTDLGCTL, GoForward ? 0 : 1, 0);
}

void TvlCustomGrid::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    TvlControl::DragOver(Source, X, Y, State, Accept);
    if (FController != nullptr)
        FController->DragOver(Source, X, Y, State, Accept);
}

void TvlCustomGrid::DoStartDrag(TDragObject*& DragObject)
{
    TvlControl::DoStartDrag(DragObject);
    if (FController != nullptr)
        FController->StartDrag(DragObject);
}

void TvlCustomGrid::DoEndDrag(TObject* Target, int X, int Y)
{
    // The controller goes before the base, so the opening timer is stopped before anything reacts
    // to the end of the drag.
    if (FController != nullptr)
        FController->EndDrag(Target, X, Y);
    TvlControl::DoEndDrag(Target, X, Y);
}

void TvlCustomGrid::CancelMouseOperations()
{
    TvlControl::CancelMouseOperations();
    if (FController != nullptr)
        FController->CancelMouseOperations();
}

void TvlCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlControl::MouseDown(Button, Shift, X, Y);
    if (FController != nullptr)
        FController->MouseDown(Button, Shift, X, Y);
}

void TvlCustomGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    TvlControl::MouseMove(Shift, X, Y);
    if (FController != nullptr)
        FController->MouseMove(Shift, X, Y);
}

void TvlCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlControl::MouseUp(Button, Shift, X, Y);
    if (FController != nullptr)
        FController->MouseUp(Button, Shift, X, Y);
}

void TvlCustomGrid::Dispatch(TMessage& Message)
{
    // An accelerator character is first offered to the level tabs. A result of 1 marks it as used,
    // and the base then does not see it.
    if (Message.Msg == CM_DIALOGCHAR && FViewInfo != nullptr && FViewInfo->DetailsSiteViewInfo() != nullptr &&
        FViewInfo->DetailsSiteViewInfo()->ProcessDialogChar(QChar(char16_t(Message.WParam)))) {
        Message.Result = 1;
        return;
    }
    TvlControl::Dispatch(Message);
}

void TvlCustomGrid::Notification(TComponent* AComponent, TOperation Operation)
{
    TvlControl::Notification(AComponent, Operation);
    // Each removed component is passed on, so a pending opening of a freed level is dropped.
    if (Operation == opRemove && FController != nullptr)
        FController->ComponentRemoved(AComponent);
    if (Operation == opRemove && FLevelTabs != nullptr && AComponent == FLevelTabs->FImages) {
        // Written directly, as SetImages would call RemoveFreeNotification on the component that
        // is just being freed.
        FLevelTabs->FImages = nullptr;
        FLevelTabs->changed();
    }
}
