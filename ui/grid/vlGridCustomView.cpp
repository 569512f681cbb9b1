/*
 * Holds the common behaviour of a grid's views, each of which joins options, styles, a data
 * controller, a controller, a painter and view info, and attaches them to a grid. Initialize
 * builds these parts through virtual class getters, and DestroyView takes them down again. A
 * changed property goes through Changed, which locks updates, posts a change object to the grid,
 * turns to the clones and then tells the controller. BeginUpdate and EndUpdate have to be paired,
 * since they lock the grid, the view and the data controller together. Listener links tell their
 * holders that the view is gone.
 */
#include "ui/grid/vlGridCustomView.h"

#include <algorithm>
#include <cassert>

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Startup.h"
#include "ui/data/vlData.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridLevel.h"

namespace {

// The holder is made on first use, but the registry in it is set by the startup entry at the end
// and reset by its shutdown part. Outside that span the pointer is null.
std::unique_ptr<TvlGridRegisteredViews>& registeredViews()
{
    static std::unique_ptr<TvlGridRegisteredViews> views;
    return views;
}

bool startsWithDB(const String& S) { return S.startsWith(QLatin1String("DB")); }

}  // namespace

// ---- handlers ------------------------------------------------------------------------------

TvlGridViewHandler::TvlGridViewHandler(TvlCustomGridView* AGridView) : TvlInterfacedPersistent(nullptr), FGridView(AGridView) {}

// These calls ask the view each time and keep no copy, since SetControl can move the view to
// another grid while its handlers live on.
TvlCustomGrid* TvlGridViewHandler::Control() const { return FGridView->Control(); }
TvlCustomDataController* TvlGridViewHandler::DataController() const { return FGridView->DataController(); }
TvlLookAndFeelPainterClass TvlGridViewHandler::LookAndFeelPainter() const { return FGridView->GetLookAndFeelPainter(); }
void TvlGridViewHandler::BeginUpdate() { FGridView->BeginUpdate(); }
void TvlGridViewHandler::EndUpdate() { FGridView->EndUpdate(); }

void TvlCustomGridController::ControlFocusChanged()
{
    GridView()->Changed(std::make_unique<TvlGridControlFocusChange>(GridView()));
}

// ---- options -------------------------------------------------------------------------------

TvlCustomGridOptions::TvlCustomGridOptions(TvlCustomGridView* AGridView) : TvlInterfacedPersistent(nullptr), FGridView(AGridView)
{
    // The view keeps a bare pointer for passing on notifications. The object is still under
    // construction at this point, so AddOptions may store the pointer but not call through it.
    FGridView->AddOptions(this);
}

// Reaches into the view, so the options have to be destroyed before the view's list is.
TvlCustomGridOptions::~TvlCustomGridOptions() { FGridView->RemoveOptions(this); }

void TvlCustomGridOptions::Changed(TvlViewChangeKind AChangeKind) { FGridView->Changed(AChangeKind); }

TvlLookAndFeelPainterClass TvlCustomGridOptions::GetLookAndFeelPainter() const { return FGridView->GetLookAndFeelPainter(); }

void TvlCustomGridOptions::Assign(const TPersistent* Source)
{
    // Derived classes copy their own values and then call up to here. For a source that is itself
    // an options object the chain ends, and just a foreign source goes to the inherited Assign.
    if (dynamic_cast<const TvlCustomGridOptions*>(Source) != nullptr)
        return;
    TvlInterfacedPersistent::Assign(Source);
}

// A clone answers with the value of its pattern, so its own field has no effect while it is linked
// to one.
bool TvlCustomGridOptionsBehavior::PostponedSynchronization() const
{
    if (TvlCustomGridView* pattern = GridView()->PatternGridView())
        return pattern->OptionsBehavior()->PostponedSynchronization();
    return FPostponedSynchronization;
}

void TvlCustomGridOptionsBehavior::Assign(const TPersistent* Source)
{
    // Asks the getter, not the field, so that a source which is a clone hands over the value of
    // its pattern.
    if (const auto* source = dynamic_cast<const TvlCustomGridOptionsBehavior*>(Source))
        FPostponedSynchronization = source->PostponedSynchronization();
    TvlCustomGridOptions::Assign(Source);
}

// The value is not kept in the options; it is read from the view, where SetScrollBars puts it.
TScrollStyle TvlCustomGridOptionsView::ScrollBars() const { return GridView()->SiteScrollBars(); }

void TvlCustomGridOptionsView::SetScrollBars(TScrollStyle Value)
{
    // Assigning the present value must not cost a new layout.
    if (Value == ScrollBars())
        return;
    GridView()->SetSiteScrollBars(Value);
    Changed(vckLayout);
}

void TvlCustomGridOptionsView::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlCustomGridOptionsView*>(Source))
        SetScrollBars(source->ScrollBars());
    TvlCustomGridOptions::Assign(Source);
}

TvlCustomGridBackgroundBitmaps::~TvlCustomGridBackgroundBitmaps()
{
    // The handlers are disconnected first, because a bitmap reporting a change while it goes would
    // call into options that are already being destroyed.
    for (auto& bitmap : FBitmaps)
        if (bitmap != nullptr)
            bitmap->OnChange = nullptr;
}

// Makes the bitmap on first request, so a caller can fill it in place. Index 3 on an empty list
// grows it to four slots, of which 0 to 2 stay null. The list holds pointers, so growing it does
// not move a bitmap that was handed out earlier.
TBitmap* TvlCustomGridBackgroundBitmaps::GetByIndex(int Index)
{
    if (Index < 0)
        return nullptr;
    if (size_t(Index) >= FBitmaps.size())
        FBitmaps.resize(size_t(Index) + 1);
    auto& bitmap = FBitmaps[size_t(Index)];
    if (bitmap == nullptr) {
        bitmap = std::make_unique<TBitmap>();
        // Editing the returned bitmap directly then leads to a new layout as well, without passing
        // through SetByIndex.
        bitmap->OnChange = TNotifyEvent(this, &TvlCustomGridBackgroundBitmaps::bitmapChanged);
    }
    return bitmap.get();
}

void TvlCustomGridBackgroundBitmaps::SetByIndex(int Index, const TBitmap* Value)
{
    // The slot keeps its bitmap object and takes over the content, so the change handler and
    // pointers from GetByIndex stay valid.
    if (TBitmap* bitmap = GetByIndex(Index))
        bitmap->Assign(Value);
}

// Looks at the slots directly, because GetByIndex would create the bitmap whose presence is being
// asked about.
bool TvlCustomGridBackgroundBitmaps::IsBitmapStored(int Index) const
{
    return Index >= 0 && size_t(Index) < FBitmaps.size() && FBitmaps[size_t(Index)] != nullptr &&
           !FBitmaps[size_t(Index)]->Empty();
}

void TvlCustomGridBackgroundBitmaps::bitmapChanged(TObject*) { Changed(vckLayout); }

const TBitmap* TvlCustomGridBackgroundBitmaps::GetStyleBitmap(int Index) const
{
    // A negative style index means that this bitmap has no counterpart in the styles.
    const int styleIndex = GetBitmapStyleIndex(Index);
    return styleIndex < 0 ? nullptr : GridView()->Styles()->BackgroundBitmap(styleIndex);
}

// The view's own bitmap wins, and an empty one counts as not set and lets the style decide. The
// lookup may create the empty slot, so the method is not const.
const TBitmap* TvlCustomGridBackgroundBitmaps::GetBitmap(int Index)
{
    const TBitmap* own = GetByIndex(Index);
    return own != nullptr && !own->Empty() ? own : GetStyleBitmap(Index);
}

void TvlCustomGridBackgroundBitmaps::Assign(const TPersistent* Source)
{
    if (auto* source = dynamic_cast<const TvlCustomGridBackgroundBitmaps*>(Source)) {
        const TBitmap* background = size_t(0) < source->FBitmaps.size() ? source->FBitmaps[0].get() : nullptr;
        // A source without a bitmap object clears the background here, but only if there is one to
        // clear; otherwise no bitmap is created and no change is raised.
        if (background != nullptr)
            SetBackground(background);
        else if (!FBitmaps.empty() && FBitmaps[0] != nullptr && !FBitmaps[0]->Empty()) {
            const TBitmap empty;
            SetBackground(&empty);
        }
    }
    TvlCustomGridOptions::Assign(Source);
}

// ---- styles --------------------------------------------------------------------------------

void TvlCustomGridStyles::ValueChanged(int Index)
{
    TvlStyles::ValueChanged(Index);
    // Posted as a size change and not as a mere repaint, since a style can bring another font and
    // with it other measurements.
    if (TvlCustomGridView* view = GetGridView())
        view->Changed(vckSize);
}

void TvlCustomGridStyles::DefaultViewParams(int Index, TObject* AData, TvlViewParams& AParams)
{
    TvlStyles::DefaultViewParams(Index, AData, AParams);
    TvlCustomGridView* view = GetGridView();
    if (view == nullptr)
        return;
    // The font of the grid is the default. A view without a grid falls back to the canvas font of
    // its painter, and with neither the inherited font stays.
    if (view->Control() != nullptr)
        AParams.Font = view->Control()->Font();
    else if (view->Painter() != nullptr)
        AParams.Font = view->Painter()->CanvasFont();
}

// Collects the owners of the styles in use, each once, leaving out the view's own owner. Example:
// two styles in a data module and one on the view's form give just the data module. Each style
// item must have its Style set.
std::vector<TComponent*> TvlCustomGridStyles::GetFakeComponentLinks() const
{
    std::vector<TComponent*> result;
    const TvlCustomGridView* view = GetGridView();
    const TComponent* viewOwner = view != nullptr ? view->Owner() : nullptr;
    for (int i = 0; i < ItemCount(); ++i) {
        TComponent* owner = Items(i)->Style->Owner();
        if (owner != nullptr && owner != viewOwner && std::find(result.begin(), result.end(), owner) == result.end())
            result.push_back(owner);
    }
    return result;
}

TvlCustomGridView* TvlCustomGridViewStyles::GetGridView() const
{
    // Gives null when the owner is no view; the callers in these classes test for that.
    return dynamic_cast<TvlCustomGridView*>(GetOwner());
}

void TvlCustomGridViewStyles::DefaultViewParams(int Index, TObject* AData, TvlViewParams& AParams)
{
    TvlCustomGridStyles::DefaultViewParams(Index, AData, AParams);
    // Replaces the colours after the inherited call, so the font chosen there is kept. Without a
    // view there is no painter to ask, and the window colour serves.
    if (Index == vsBackground) {
        TvlCustomGridView* view = GetGridView();
        AParams.Color = view != nullptr ? view->GetLookAndFeelPainter()->DefaultContentColor() : clWindow;
        AParams.TextColor = clGrayText;
    }
}

void TvlCustomGridViewStyles::Assign(const TPersistent* Source)
{
    TvlCustomGridStyles::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlCustomGridViewStyles*>(Source))
        SetBackground(source->Background());
}

// ---- listener links ------------------------------------------------------------------------

TvlGridListenerLink::~TvlGridListenerLink()
{
    // DestroyView sets this pointer to null, so a link may outlive its view and then has nothing
    // to leave.
    if (FGridView != nullptr)
        FGridView->FListenerLinks.erase(std::remove(FGridView->FListenerLinks.begin(), FGridView->FListenerLinks.end(), this),
                                        FGridView->FListenerLinks.end());
}

// ---- the view --------------------------------------------------------------------------------

TvlCustomGridView::TvlCustomGridView(TComponent* AOwner) : TvlControlChildComponent(AOwner) {}

// Virtual calls made from here no longer reach a derived class. A derived destructor can call
// DestroyView itself while its overrides still work; this second call then returns at once.
TvlCustomGridView::~TvlCustomGridView() { DestroyView(); }

void TvlCustomGridView::DestroyView()
{
    if (FViewDestroyed)
        return;
    // Set before the work starts, so that a call coming back in during destruction does nothing.
    FViewDestroyed = true;
    Destroying();
    DestroyItems();
    if (FInitialized) {
        // The focus is given up while the grid is still known; once the control is null,
        // SetFocused has nobody to tell.
        SetFocused(false);
        if (FPatternGridView != nullptr)
            FPatternGridView->RemoveClone(this);
        // The clones are unlinked, not deleted. They live on without a pattern and then answer
        // Synchronization from their own field.
        for (TvlCustomGridView* clone : std::vector<TvlCustomGridView*>(FClones))
            clone->FPatternGridView = nullptr;
        if (FLevel != nullptr && FLevel->GridView() == this)
            FLevel->SetGridView(nullptr);
    }
    // Leave the grid while still a view, so that its list forgets this one.
    SetControl(nullptr);
    if (FInitialized) {
        // Handlers go before options, the reverse of Initialize, so options and styles still exist
        // while the handlers are destroyed.
        DestroyHandlers();
        DestroyOptions();
    }
    // Code further up the call stack may still hold a link. It learns here that the view is gone,
    // and the link will not touch the list again.
    for (TvlGridListenerLink* link : FListenerLinks)
        link->FGridView = nullptr;
    FListenerLinks.clear();
}

// Kept apart from the constructor because the class getters are virtual: called during
// construction they would not reach a derived view. It has to run before the options, styles or
// handlers are used, and a second call does nothing.
void TvlCustomGridView::Initialize()
{
    if (FInitialized)
        return;
    FSynchronization = true;
    CreateOptions();
    CreateHandlers();
    // Set last, so a view whose creation failed halfway does not count as initialized.
    FInitialized = true;
}

void TvlCustomGridView::CreateOptions()
{
    // The factories return the base of the options, and the result is narrowed to the type of the
    // field. An override of a getter must therefore name a class derived from the one expected
    // here.
    FBackgroundBitmaps = vlGridDowncast<TvlCustomGridBackgroundBitmaps>(GetBackgroundBitmapsClass()(this));
    FOptionsBehavior = vlGridDowncast<TvlCustomGridOptionsBehavior>(GetOptionsBehaviorClass()(this));
    FOptionsData = vlGridDowncast<TvlCustomGridOptionsData>(GetOptionsDataClass()(this));
    FOptionsSelection = vlGridDowncast<TvlCustomGridOptionsSelection>(GetOptionsSelectionClass()(this));
    FOptionsView = vlGridDowncast<TvlCustomGridOptionsView>(GetOptionsViewClass()(this));
    FStyles = GetStylesClass()(this);
}

void TvlCustomGridView::DestroyOptions()
{
    // The grid must not keep a listener that is about to be deleted. On the way through
    // DestroyView the control is already null and SetControl has done this.
    if (Control() != nullptr && FStyles != nullptr)
        Control()->RemoveFontListener(FStyles.get());
    // Destroyed in the reverse order of their creation.
    FStyles.reset();
    FOptionsView.reset();
    FOptionsSelection.reset();
    FOptionsData.reset();
    FOptionsBehavior.reset();
    FBackgroundBitmaps.reset();
    FOptionsList.clear();
}

// Builds the data controller and connects it before the painter, view data and view info, so these
// find it in place.
void TvlCustomGridView::CreateHandlers()
{
    FController = GetControllerClass()(this);
    FDataController = GetDataControllerClass()(this);
    // Called separately, once the object is complete, so that virtual methods reach its real
    // class. The view info below is treated the same way.
    FDataController->AfterConstruction();
    ConnectDataController();
    FPainter = GetPainterClass()(this);
    FViewData = GetViewDataClass()(this);
    FViewInfo = GetViewInfoClass()(this);
    FViewInfo->AfterConstruction();
    // The cache is optional: a view whose getter returns null works without one.
    if (TViewInfoCacheClass cacheClass = GetViewInfoCacheClass())
        FViewInfoCache = cacheClass(this);
}

void TvlCustomGridView::DestroyHandlers()
{
    // The data controller goes first. From here on IsPattern answers false and MasterGridView
    // null, since both test this pointer.
    FDataController.reset();
    // Told while it is still whole and while view data, painter and controller exist.
    if (FViewInfo != nullptr)
        FViewInfo->BeforeDestruction();
    FViewInfo.reset();
    FViewInfoCache.reset();
    FViewData.reset();
    FPainter.reset();
    FController.reset();
}

// The class getters return a pointer to a creating function. Its template arguments are the class
// to make, the base it is returned as and the parameter of its constructor. A derived view
// overrides the getter to put its own class in place.
TvlCustomGridView::TControllerClass TvlCustomGridView::GetControllerClass() const
{
    return &vlGridCreate<TvlCustomGridController, TvlCustomGridController, TvlCustomGridView*>;
}

// The data controller knows the view as its IvlDataControllerOwner. MasterGridView takes the way
// back, from a controller's owner to the view.
TvlCustomGridView::TDataControllerClass TvlCustomGridView::GetDataControllerClass() const
{
    return &vlGridCreate<TvlDataController, TvlCustomDataController, IvlDataControllerOwner*>;
}

TvlCustomGridView::TPainterClass TvlCustomGridView::GetPainterClass() const
{
    return &vlGridCreate<TvlCustomGridPainter, TvlCustomGridPainter, TvlCustomGridView*>;
}

TvlCustomGridView::TViewDataClass TvlCustomGridView::GetViewDataClass() const
{
    return &vlGridCreate<TvlCustomGridViewData, TvlCustomGridViewData, TvlCustomGridView*>;
}

TvlCustomGridView::TViewInfoClass TvlCustomGridView::GetViewInfoClass() const
{
    return &vlGridCreate<TvlCustomGridViewInfo, TvlCustomGridViewInfo, TvlCustomGridView*>;
}

TvlCustomGridView::TBackgroundBitmapsClass TvlCustomGridView::GetBackgroundBitmapsClass() const
{
    return &vlGridCreate<TvlCustomGridBackgroundBitmaps, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridView::TOptionsClass TvlCustomGridView::GetOptionsBehaviorClass() const
{
    return &vlGridCreate<TvlCustomGridOptionsBehavior, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridView::TOptionsClass TvlCustomGridView::GetOptionsDataClass() const
{
    return &vlGridCreate<TvlCustomGridOptionsData, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridView::TOptionsClass TvlCustomGridView::GetOptionsSelectionClass() const
{
    return &vlGridCreate<TvlCustomGridOptionsSelection, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridView::TOptionsClass TvlCustomGridView::GetOptionsViewClass() const
{
    return &vlGridCreate<TvlCustomGridOptionsView, TvlCustomGridOptions, TvlCustomGridView*>;
}

// Styles take any persistent object as owner, which is why TvlCustomGridViewStyles finds its view
// by a cast that can fail.
TvlCustomGridView::TStylesClass TvlCustomGridView::GetStylesClass() const
{
    return &vlGridCreate<TvlCustomGridViewStyles, TvlCustomGridViewStyles, TPersistent*>;
}

void TvlCustomGridView::AddOptions(TvlCustomGridOptions* AOptions) { FOptionsList.push_back(AOptions); }

void TvlCustomGridView::RemoveOptions(TvlCustomGridOptions* AOptions)
{
    FOptionsList.erase(std::remove(FOptionsList.begin(), FOptionsList.end(), AOptions), FOptionsList.end());
}

void TvlCustomGridView::Notification(TComponent* AComponent, TOperation Operation)
{
    TvlControlChildComponent::Notification(AComponent, Operation);
    // Runs over a copy, so that an options object added or removed during the notification does
    // not disturb the loop.
    for (TvlCustomGridOptions* options : std::vector<TvlCustomGridOptions*>(FOptionsList))
        options->Notification(AComponent, Operation);
}

TvlCustomGrid* TvlCustomGridView::Control() const
{
    // The unchecked cast holds because SetControl lets in nothing but a grid or null.
    return static_cast<TvlCustomGrid*>(TvlControlChildComponent::Control());
}

void TvlCustomGridView::SetControl(TvlControl* Value)
{
    // A view shows only inside a grid.
    auto* grid = dynamic_cast<TvlCustomGrid*>(Value);
    // A control that is no grid is ignored without an error, and the view stays where it was.
    if (grid == Control() || (Value != nullptr && grid == nullptr))
        return;
    TvlCustomGrid* old = Control();
    // The styles listen to the font of one grid at a time: they leave the old one before the
    // control changes and join the new one after it.
    if (old != nullptr && FStyles != nullptr)
        old->RemoveFontListener(FStyles.get());
    // The new control is stored before the lists are updated. When the grid's AddChildComponent
    // calls SetControl again, the test above finds no change and the recursion ends.
    TvlControlChildComponent::SetControl(grid);
    if (grid != nullptr) {
        // Remembers the first grid the view was given; moving to another grid later does not
        // replace it.
        if (FStorageControl == nullptr)
            FStorageControl = grid;
        if (FStyles != nullptr)
            grid->AddFontListener(FStyles.get());
    }
    // The grids keep their view lists; attaching through a grid's
    // AddChildComponent arrives here as well.
    if (old != nullptr)
        old->RemoveChildComponent(this);
    if (grid != nullptr)
        grid->AddChildComponent(this);
}

void TvlCustomGridView::SetLevel(TvlGridLevel* Value)
{
    if (FLevel == Value)
        return;
    // The controller hears of it while FLevel still names the level being left.
    if (FLevel != nullptr && FController != nullptr)
        FController->VisibilityChanged(false);
    FLevel = Value;
}

// Ties both ends together; RemoveClone undoes both. The list does not own the clones.
void TvlCustomGridView::AddClone(TvlCustomGridView* AClone)
{
    FClones.push_back(AClone);
    AClone->FPatternGridView = this;
}

void TvlCustomGridView::RemoveClone(TvlCustomGridView* AClone)
{
    FClones.erase(std::remove(FClones.begin(), FClones.end(), AClone), FClones.end());
    // The clone may belong to another pattern by now, and that link must stay.
    if (AClone->FPatternGridView == this)
        AClone->FPatternGridView = nullptr;
}

// The data controller decides, so the answer is false before Initialize and after the handlers are
// gone.
bool TvlCustomGridView::IsPattern() const { return FDataController != nullptr && FDataController->IsPattern(); }

// A clone follows its pattern; its own flag counts only without one.
bool TvlCustomGridView::Synchronization() const
{
    return FPatternGridView != nullptr ? FPatternGridView->Synchronization() : FSynchronization;
}

// Has no effect on a view that is not a pattern. Switching on brings the clones up to date at
// once, and switching off drops a synchronization still waiting for EndUpdate.
void TvlCustomGridView::SetSynchronization(bool Value)
{
    if (!IsPattern() || FSynchronization == Value)
        return;
    FSynchronization = Value;
    if (Value)
        synchronizeClones(true);
    else
        FSynchronizationNeeded = false;
}

TComponent* TvlCustomGridView::PopupMenu() const
{
    // The menu is kept by the site, not by the view, so without a site there is none.
    return FViewInfo != nullptr && FViewInfo->Site() != nullptr ? FViewInfo->Site()->PopupMenu() : nullptr;
}

void TvlCustomGridView::SetPopupMenu(TComponent* Value)
{
    // Without a site the value has nowhere to go and is dropped.
    if (Value == PopupMenu() || FViewInfo == nullptr || FViewInfo->Site() == nullptr)
        return;
    FViewInfo->Site()->SetPopupMenu(Value);
    Changed(vckProperty);
}

TDragMode TvlCustomGridView::DragMode() const
{
    // Read from the site in the same way, with dmManual as the answer while there is no site.
    return FViewInfo != nullptr && FViewInfo->Site() != nullptr ? FViewInfo->Site()->DragMode() : dmManual;
}

void TvlCustomGridView::SetDragMode(TDragMode Value)
{
    if (Value == DragMode() || FViewInfo == nullptr || FViewInfo->Site() == nullptr)
        return;
    FViewInfo->Site()->SetDragMode(Value);
    Changed(vckProperty);
}

// In the designer the clones follow even when Synchronization is off.
bool TvlCustomGridView::canSynchronize() const { return Synchronization() || ComponentState().Contains(csDesigning); }

// ---- update lock -----------------------------------------------------------------------------

void TvlCustomGridView::BeginUpdate()
{
    // The grid is locked first and released last, so changes posted while the inner locks open are
    // still gathered by it.
    if (Control() != nullptr)
        Control()->BeginUpdate();
    ++FLockCount;
    if (FDataController != nullptr)
        FDataController->BeginUpdate();
}

void TvlCustomGridView::EndUpdate()
{
    // An EndUpdate without its BeginUpdate must not reach the data
    // controller, whose count would go below its balance and hold every
    // later notification back.
    const bool wasLocked = FLockCount > 0;
    // Tells the handler below whether the count has already been lowered. A failure in
    // UpdateUnlocked comes after that, and lowering it again would upset an outer BeginUpdate.
    bool released = false;
    try {
        if (wasLocked && FDataController != nullptr)
            FDataController->EndUpdate();
        if (wasLocked) {
            // On the outermost release the clones are synchronized while the count is still 1, so
            // the view remains locked during that work.
            if (FLockCount == 1 && FSynchronizationNeeded)
                synchronizeClones(false);
            --FLockCount;
            released = true;
            if (FLockCount == 0)
                UpdateUnlocked();
        }
    } catch (...) {
        // A failure of the data controller's own release (a change handler
        // that refuses) must not leave the view locked for good.
        if (wasLocked && !released)
            --FLockCount;
        // The lock on the grid is released on the failing path as well, before the exception goes
        // on.
        if (wasLocked && Control() != nullptr)
            Control()->EndUpdate();
        throw;
    }
    if (wasLocked && Control() != nullptr)
        Control()->EndUpdate();
}

// Leaves the lock without the closing work of EndUpdate: a waiting synchronization is dropped on
// the last level and UpdateUnlocked is not called. The data controller still gets a normal
// EndUpdate to keep its count balanced.
void TvlCustomGridView::CancelUpdate()
{
    if (FLockCount <= 0)
        return;
    if (FDataController != nullptr)
        FDataController->EndUpdate();
    --FLockCount;
    if (FLockCount == 0)
        FSynchronizationNeeded = false;
    if (Control() != nullptr)
        Control()->CancelUpdate();
}

void TvlCustomGridView::UpdateUnlocked()
{
    if (FOptionsChangedPending) {
        // Cleared before the refresh runs, so that a new request raised during it is kept for the
        // next unlock.
        FOptionsChangedPending = false;
        if (FController != nullptr)
            FController->RefreshCustomizationForm();
    }
    if (FCustomizationFormItemsPending) {
        FCustomizationFormItemsPending = false;
        if (FController != nullptr)
            FController->RefreshCustomizationFormItems();
    }
}

// ---- change posting ----------------------------------------------------------------------------

bool TvlCustomGridView::Changed(std::unique_ptr<TvlCustomGridChange> AChange)
{
    // While the view loads, is destroyed or calculates, the change is dropped and not queued.
    // False tells the caller so.
    if (IsLoading() || IsDestroying() || FViewInfo == nullptr || FViewInfo->IsCalculating())
        return false;
    // A grid takes over the change object and decides when to run it. A view without a grid runs
    // it at once, and it is destroyed on return.
    if (Control() != nullptr)
        Control()->AddChange(std::move(AChange));
    else
        AChange->Execute();
    return true;
}

void TvlCustomGridView::Changed(TvlViewChangeKind AChangeKind)
{
    // With the data frozen, neither the view, its clones nor the controller hear of the change.
    if (FDataController != nullptr && FDataController->IsDataFrozen())
        return;
    // The lock joins the view's own change and that of its clones into one update.
    BeginUpdate();
    try {
        // A kind such as vckProperty posts nothing here; it still reaches the clones and the
        // controller.
        if (AChangeKind == vckLayout)
            LayoutChanged(true);
        else if (AChangeKind == vckSize)
            SizeChanged();
        synchronizeClones(true);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Told after the release, so the customization form is refreshed at once unless an outer lock
    // is still open.
    NotifyController(AChangeKind);
}

void TvlCustomGridView::LayoutChanged(bool AViewOnly)
{
    // Null in place of the view asks for more than this view's own layout.
    Changed(std::make_unique<TvlGridLayoutChange>(AViewOnly ? this : nullptr));
}

void TvlCustomGridView::PostSizeChange(bool AUpdateGridViewOnly, bool AKeepMaster)
{
    // Without a grid there is nothing beyond the view to resize, so the change is limited to it.
    Changed(std::make_unique<TvlGridSizeChange>(this, AUpdateGridViewOnly || Control() == nullptr, AKeepMaster));
}

void TvlCustomGridView::Invalidate() { Changed(std::make_unique<TvlGridViewChange>(this)); }

void TvlCustomGridView::InvalidateRect(const TRect& R)
{
    // An empty rectangle posts nothing, so it does not turn into a repaint of the whole view.
    if (!R.IsEmpty())
        Changed(std::make_unique<TvlGridViewChange>(this, R));
}

void TvlCustomGridView::ContentChanged(bool AUpdateGridViewOnly, bool AKeepMaster)
{
    // Where the layout depends on the width, new content can change sizes, so a size change is
    // posted. AKeepMaster matters just in that case.
    if (DependsOnWidth())
        PostSizeChange(AUpdateGridViewOnly, AKeepMaster);
    else
        LayoutChanged(AUpdateGridViewOnly);
}

void TvlCustomGridView::NotifyController(TvlViewChangeKind)
{
    // Under a lock only a flag is set. Ten property changes between BeginUpdate and EndUpdate thus
    // end in one refresh, made by UpdateUnlocked.
    if (IsUpdateLocked())
        FOptionsChangedPending = true;
    else if (FController != nullptr)
        FController->RefreshCustomizationForm();
}

void TvlCustomGridView::RefreshCustomizationFormItems()
{
    // Works like NotifyController but with a flag of its own, so waiting for one refresh does not
    // cause the other.
    if (IsUpdateLocked())
        FCustomizationFormItemsPending = true;
    else if (FController != nullptr)
        FController->RefreshCustomizationFormItems();
}

void TvlCustomGridView::RefreshTree(bool ARecalculate)
{
    // A pattern is not shown itself, as CalculateVisible says, so the request goes to the clones
    // made from it.
    if (IsPattern()) {
        for (TvlCustomGridView* clone : std::vector<TvlCustomGridView*>(FClones))
            clone->RefreshTree(ARecalculate);
    } else if (ARecalculate) {
        LayoutChanged(true);
    } else {
        Invalidate();
    }
}

// ---- focus and visibility ------------------------------------------------------------------------

bool TvlCustomGridView::IsFocused() const { return Control() != nullptr && Control()->FocusedView() == this; }

void TvlCustomGridView::SetFocused(bool Value)
{
    // The grid holds the focus. Passing false does nothing unless this view has it, so a view
    // cannot take the focus away from another one.
    if (Value == IsFocused() || Control() == nullptr)
        return;
    Control()->SetFocusedView(Value ? this : nullptr);
}

// Makes an additional view info that the caller owns; FViewInfo is not touched. The flag is set
// before AfterConstruction, which can then already see it.
std::unique_ptr<TvlCustomGridViewInfo> TvlCustomGridView::CreateViewInfo()
{
    std::unique_ptr<TvlCustomGridViewInfo> result = GetViewInfoClass()(this);
    result->IsInternalUseFlag = true;
    result->AfterConstruction();
    return result;
}

void TvlCustomGridView::FocusChanged(bool AFocused)
{
    if (FController == nullptr)
        return;
    // A detail taking the focus tells its master, which focuses the record
    // the detail belongs to.
    if (AFocused)
        FController->SetFocus(true);
    else
        FController->RemoveFocus();
}

// The link between detail and master exists between their data controllers; the view is found as
// the owner of the master's controller. A top view gives null.
TvlCustomGridView* TvlCustomGridView::MasterGridView() const
{
    if (FDataController == nullptr)
        return nullptr;
    TvlCustomDataController* master = FDataController->GetMasterDataController();
    return master != nullptr ? dynamic_cast<TvlCustomGridView*>(master->Owner()) : nullptr;
}

// The walk starts at the master of AView, so a view is not its own master. With A over B over C it
// visits B and then A for C. Null gives false.
bool TvlCustomGridView::IsMasterOf(const TvlCustomGridView* AView) const
{
    for (const TvlCustomGridView* v = AView != nullptr ? AView->MasterGridView() : nullptr; v != nullptr; v = v->MasterGridView())
        if (v == this)
            return true;
    return false;
}

int TvlCustomGridView::MasterRecordIndex() const
{
    return FDataController != nullptr && IsDetail() ? FDataController->GetMasterRecordIndex() : -1;
}

// A detail shows only if its master is visible and shows this detail. The master asks the same of
// its own master, so one hidden view further up hides what is below it. A pattern is not visible.
bool TvlCustomGridView::CalculateVisible(bool ALevelShown) const
{
    if (!ALevelShown || IsPattern())
        return false;
    const TvlCustomGridView* master = MasterGridView();
    if (master == nullptr)
        return true;
    return master->IsVisible() && master->IsDetailVisible(this);
}

// Differs from IsVisible in the test of the level, the visible chain here against the shown level
// there, and does not ask whether the view is being destroyed.
bool TvlCustomGridView::CanFocus() const { return CalculateVisible(FLevel != nullptr && FLevel->IsVisibleChain()); }

bool TvlCustomGridView::IsVisible() const { return !IsDestroying() && CalculateVisible(FLevel != nullptr && FLevel->IsShown()); }

// A pattern may be calculated although it is not visible, but not without a grid.
bool TvlCustomGridView::CanCalculate() const { return (IsVisible() || IsPattern()) && Control() != nullptr; }

bool TvlCustomGridView::IsControlFocused() const { return Control() != nullptr && Control()->IsFocused(); }

bool TvlCustomGridView::CanTabStop() const { return Control() != nullptr && Control()->TabStop(); }

void TvlCustomGridView::SetSiteTabStop(bool Value)
{
    // The site becomes a tab stop only if the grid itself is one.
    if (FViewInfo != nullptr && FViewInfo->Site() != nullptr)
        FViewInfo->Site()->SetTabStop(Value && CanTabStop());
}

bool TvlCustomGridView::IsDestroying() const
{
    if (TvlControlChildComponent::IsDestroying())
        return true;
    // A detail counts as going as soon as its master does, and through the recursion a master
    // further up counts too. Changed then refuses work for it.
    const TvlCustomGridView* master = MasterGridView();
    return master != nullptr && master->IsDestroying();
}

void TvlCustomGridView::LookAndFeelChanged()
{
    for (TvlCustomGridView* clone : std::vector<TvlCustomGridView*>(FClones))
        clone->LookAndFeelChanged();
}

TvlLookAndFeelPainterClass TvlCustomGridView::GetLookAndFeelPainter() const
{
    // The standard painter steps in when there is no grid or the grid has none, so views outside a
    // grid can be drawn too.
    if (Control() != nullptr && Control()->LookAndFeelPainter() != nullptr)
        return Control()->LookAndFeelPainter();
    return TvlStandardLookAndFeelPainter::Instance();
}

std::unique_ptr<TvlCustomGridHitTest> TvlCustomGridView::GetHitTest(const TPoint& P) const
{
    // Callers get a test that hits nothing instead of null while the view has no view info.
    return FViewInfo != nullptr ? FViewInfo->GetHitTest(P) : vlGridHitTest<TvlGridNoneHitTest>(P);
}

TRect TvlCustomGridView::GetSiteBounds() const { return FViewInfo != nullptr ? FViewInfo->GetSiteBounds() : TRect(); }

// ---- data ----------------------------------------------------------------------------------------

void TvlCustomGridView::DataChanged(TvlUpdateControlInfo* AInfo)
{
    // Passes on nothing but real data changes of a view that shows data; other kinds of update
    // information end here.
    if (IsLoading() || IsDestroying() || IsPattern() || dynamic_cast<TvlDataChangedInfo*>(AInfo) == nullptr)
        return;
    // A detail reports to its master and not to the grid. While the master or its data controller
    // is locked the report is left out.
    if (TvlCustomGridView* master = MasterGridView()) {
        if (master->IsUpdateLocked() || master->DataController()->GetUpdateLockCount() != 0)
            return;
        // The detail must still be listed by its pattern. A clone that is not yet added, or
        // already removed, is not reported.
        if (FPatternGridView != nullptr &&
            std::find(FPatternGridView->FClones.begin(), FPatternGridView->FClones.end(), this) != FPatternGridView->FClones.end())
            master->DetailDataChanged(this);
        return;
    }
    if (Control() != nullptr)
        Control()->ViewDataChanged(this);
}

// ---- assignment, loading, links --------------------------------------------------------------------

void TvlCustomGridView::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomGridView*>(Source);
    if (source == nullptr) {
        TvlControlChildComponent::Assign(Source);
        return;
    }
    // Held over the three steps, so the many setters below lead to one update.
    BeginUpdate();
    try {
        BeforeAssign(source);
        DoAssign(source);
        AfterAssign(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TvlCustomGridView::BeforeAssign(const TvlCustomGridView* Source)
{
    if (FDataController != nullptr && Source->FDataController != nullptr)
        FDataController->Assign(Source->FDataController.get());
}

// Assigns the data controller a second time, now that DoAssign has put options, styles and events
// in place.
void TvlCustomGridView::AfterAssign(const TvlCustomGridView* Source) { BeforeAssign(Source); }

// Both views have to be initialized, since options and styles are used here without a test for
// null.
void TvlCustomGridView::DoAssign(const TvlCustomGridView* Source)
{
    FBackgroundBitmaps->Assign(Source->FBackgroundBitmaps.get());
    // Goes through the setter because the value lives on the site; the popup menu below does the
    // same.
    SetDragMode(Source->DragMode());
    FOptionsBehavior->Assign(Source->FOptionsBehavior.get());
    FOptionsData->Assign(Source->FOptionsData.get());
    FOptionsSelection->Assign(Source->FOptionsSelection.get());
    FOptionsView->Assign(Source->FOptionsView.get());
    SetPopupMenu(Source->PopupMenu());
    FStyles->Assign(Source->FStyles.get());
    // The field is written directly, because the setter ignores a view that is not a pattern and
    // would synchronize the clones at once.
    FSynchronization = Source->FSynchronization;
    OnCustomization = Source->OnCustomization;
    SetOnDblClick(Source->OnDblClick());
    SetOnDragDrop(Source->OnDragDrop());
    SetOnDragOver(Source->OnDragOver());
    SetOnEndDrag(Source->OnEndDrag());
    SetOnKeyDown(Source->OnKeyDown());
    SetOnKeyPress(Source->OnKeyPress());
    SetOnKeyUp(Source->OnKeyUp());
    SetOnMouseDown(Source->OnMouseDown());
    SetOnMouseEnter(Source->OnMouseEnter());
    SetOnMouseLeave(Source->OnMouseLeave());
    SetOnMouseMove(Source->OnMouseMove());
    SetOnMouseUp(Source->OnMouseUp());
    SetOnMouseWheel(Source->OnMouseWheel());
    SetOnMouseWheelDown(Source->OnMouseWheelDown());
    SetOnMouseWheelUp(Source->OnMouseWheelUp());
    SetOnStartDrag(Source->OnStartDrag());
    OnGetStoredProperties = Source->OnGetStoredProperties;
    OnGetStoredPropertyValue = Source->OnGetStoredPropertyValue;
    OnSetStoredPropertyValue = Source->OnSetStoredPropertyValue;
    RefreshState();
}

void TvlCustomGridView::AssignPattern(const TvlCustomGridView* Source)
{
    // The earlier value is put back, not just false, so a nested call leaves the flag set for the
    // outer one.
    const bool was = FAssigningPattern;
    FAssigningPattern = true;
    try {
        Assign(Source);
    } catch (...) {
        FAssigningPattern = was;
        throw;
    }
    FAssigningPattern = was;
}

void TvlCustomGridView::Loaded()
{
    // The inherited call ends the loading state. It has to come first, because Changed drops the
    // size change below while the view is loading.
    TvlControlChildComponent::Loaded();
    SizeChanged();
    if (FDataController != nullptr)
        FDataController->Loaded();
    RefreshState();
}

// The caller owns the link and the view keeps a bare pointer, which the link's destructor removes.
// A caller that ignores the result ends the link at once.
std::unique_ptr<TvlGridListenerLink> TvlCustomGridView::AddListenerLink()
{
    auto link = std::make_unique<TvlGridListenerLink>(this);
    FListenerLinks.push_back(link.get());
    return link;
}

// ---- the registry of view classes --------------------------------------------------------------------

int TvlGridRegisteredViews::CompareItems(int AIndex1, int AIndex2) const
{
    const bool db1 = startsWithDB(GetDescription(AIndex1));
    const bool db2 = startsWithDB(GetDescription(AIndex2));
    // Views whose description starts with "DB" come after the others: "DB Table" against "Table"
    // gives 1. Two of the same kind are ordered by the inherited comparison.
    if (db1 != db2)
        return db1 ? 1 : -1;
    return TvlRegisteredClasses::CompareItems(AIndex1, AIndex2);
}

// Null until the startup entry below has run, so callers in other startup entries have to come
// after it.
TvlGridRegisteredViews* GridRegisteredViews() { return registeredViews().get(); }

// Adds a pair of functions to the startup list, one to create the registry and one to reset it.
// Nothing is created by this call itself.
void AddvlGridCustomViewUnit(TStartupList& AList)
{
    AList.Add(
        String::fromLatin1("vlGridCustomView"),
        [] {
            registeredViews() = std::make_unique<TvlGridRegisteredViews>();
            // Stored forms name their levels by class; like every streamed
            // class it stays known to the end.
            RegisterClass(&TvlGridLevel::StaticClassInfo(),
                          [](TComponent* AOwner) -> TPersistent* { return new TvlGridLevel(AOwner); });
        },
        [] { registeredViews().reset(); });
}
