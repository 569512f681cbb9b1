/*
 * Shows a strip of tabs for a details site, one per detail level, and turns a tab choice into the
 * activation of that level. The layout object makes the tab control, fills and styles it in
 * Initialize, and places it in the site's container in Calculate; the tab control passes mouse,
 * wheel and drag input on to that container. A tab carries its level as a plain pointer, so levels
 * report their destruction and the tab goes with them. The counter FBusy, raised while a handler
 * runs, decides whether the control is freed at once with its layout object or retired and freed
 * later by a posted message.
 */
#include "ui/grid/vlGridLevelTabs.h"

#include <algorithm>

#include "platform/controls/Menus.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/grid/vlGrid.h"

namespace {

// The container's own handlers, reached from the tab control that lies on
// it (they are protected members of every control).
struct ControlAccess : TControl {
    // Naming the protected handler through the derived struct passes the access check, while the
    // resulting member pointer belongs to the class that declares it and so fits any TControl. A
    // virtual handler still dispatches to the container's own override.
    static void mouseDown(TControl* C, TMouseButton Button, TShiftState Shift, int X, int Y)
    {
        (C->*&ControlAccess::MouseDown)(Button, Shift, X, Y);
    }
    static void mouseMove(TControl* C, TShiftState Shift, int X, int Y) { (C->*&ControlAccess::MouseMove)(Shift, X, Y); }
    static void mouseUp(TControl* C, TMouseButton Button, TShiftState Shift, int X, int Y)
    {
        (C->*&ControlAccess::MouseUp)(Button, Shift, X, Y);
    }
    static void dblClick(TControl* C) { (C->*&ControlAccess::DblClick)(); }
};

struct VlControlAccess : TvlControl {
    static bool mouseWheel(TvlControl* C, TShiftState Shift, int WheelDelta, TPoint MousePos)
    {
        // Unlike the handlers above, this one is reached from TvlControl and reports whether the
        // turn was used, so the caller has to cast its parent first.
        return (C->*&VlControlAccess::DoMouseWheel)(Shift, WheelDelta, MousePos);
    }
};

}  // namespace

// ---- hit test ---------------------------------------------------------------------------------

void TvlGridDetailsSiteTabHitTest::Assign(const TvlCustomGridHitTest* Source)
{
    TvlCustomGridHitTest::Assign(Source);
    // A source of another hit kind supplies just the common part; Level, Grid and Record then keep
    // what they held.
    if (const auto* source = dynamic_cast<const TvlGridDetailsSiteTabHitTest*>(Source)) {
        Level = source->Level;
        Grid = source->Grid;
        Record = source->Record;
    }
}

// ---- tab control --------------------------------------------------------------------------------

TvlGridLevelTabControl::TvlGridLevelTabControl(TvlCustomGridDetailsSiteViewInfo* ASite) : TvlTabControl(nullptr), FSite(ASite)
{
    SetFocusable(false);
    SetIsTabsContainer(true);
    // The options are changed in a copy and written back, so those already set stay.
    TvlPCOptions options = Options();
    options.Include(pcoFixedTabWidthWhenRotated);
    SetOptions(options);
}

TvlGridLevelTabControl::~TvlGridLevelTabControl()
{
    // Undoes the registrations made by AddTab, so that a level freed later does not notify a dead
    // control. It has to happen while the tabs still exist, because they hold the levels.
    for (int i = 0; i < Tabs()->Count(); ++i)
        if (TvlGridLevel* level = TabLevel(i))
            level->RemoveFreeNotification(this);
}

TvlGridLevel* TvlGridLevelTabControl::TabLevel(int ATabIndex) const
{
    // An index outside the strip, -1 included, gives null, which lets Change and GetHitTest pass
    // on their indexes unchecked.
    if (ATabIndex < 0 || ATabIndex >= Tabs()->Count())
        return nullptr;
    // The cast is not checked: whatever is put on a tab as its object must be a TvlGridLevel, as
    // AddTab does.
    return static_cast<TvlGridLevel*>(Tabs()->GetTab(ATabIndex)->Object());
}

String TvlGridLevelTabControl::GetTabCaption(const TvlGridLevel* ALevel) const
{
    if (FShowAccelerators)
        return ALevel->Caption();
    // Without accelerators every ampersand left must show as itself.
    String caption = ALevel->GetDisplayCaption();
    // A display caption of "R&D" becomes "R&&D", which the tab shows as "R&D" with no letter
    // underlined.
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

void TvlGridLevelTabControl::AddTab(TvlGridLevel* ALevel)
{
    const int index = Tabs()->AddObject(GetTabCaption(ALevel), ALevel);
    Tabs()->GetTab(index)->SetImageIndex(ALevel->ImageIndex());
    // From here on the level's destruction reaches Notification, which deletes the tab before its
    // pointer goes stale.
    ALevel->FreeNotification(this);
}

void TvlGridLevelTabControl::refreshCaptions()
{
    // Captions are made anew from the levels and not from the present tab texts, so turning
    // accelerators off and on again loses no ampersand.
    for (int i = 0; i < Tabs()->Count(); ++i)
        if (TvlGridLevel* level = TabLevel(i))
            Tabs()->Put(i, GetTabCaption(level));
}

void TvlGridLevelTabControl::SetShowAccelerators(bool Value)
{
    if (FShowAccelerators == Value)
        return;
    // The flag must change before the refresh, since GetTabCaption reads it.
    FShowAccelerators = Value;
    refreshCaptions();
}

void TvlGridLevelTabControl::SelectLevel(TvlGridLevel* ALevel)
{
    // Zero stands for a level that has no tab. The count check further down keeps an empty strip
    // from being given that index.
    int index = 0;
    for (int i = 0; i < Tabs()->Count(); ++i)
        if (TabLevel(i) == ALevel) {
            index = i;
            break;
        }
    if (Tabs()->Count() > 0)
        SetTabIndex(index);
}

void TvlGridLevelTabControl::Change()
{
    TvlTabControl::Change();
    // A retired control has no site any more, so a late tab change ends here.
    if (FSite == nullptr)
        return;
    // Activation may re-create the site and retire this control, so nothing of the control is read
    // after the call. FFocusView is true only while ProcessDialogChar selects a tab for a focused
    // view; a click passes false.
    if (TvlGridLevel* level = TabLevel(TabIndex()))
        FSite->ActivateLevel(level, FFocusView);
}

void TvlGridLevelTabControl::Retire()
{
    // The site is forgotten before the control hides, so a handler that hiding sets off cannot
    // reach a site that is being destroyed.
    FSite = nullptr;
    FRetired = true;
    Hide();
    // The message is posted, not sent: the deletion in Dispatch then happens outside this call,
    // which itself runs inside one of the control's handlers.
    PostMessage(Handle(), CM_RELEASE, 0, 0);
}

bool TvlGridLevelTabControl::ProcessDialogChar(QChar ACharCode)
{
    if (FSite == nullptr)
        return false;
    // Selecting a tab below may destroy the layout object that owns this control. The raised
    // counter makes that destructor retire the control instead of freeing it, so FFocusView can
    // still be restored at the end.
    const TvlEditRestore<int> busy(FBusy, FBusy + 1);
    TvlCustomGridView* view = FSite->GetActiveGridView();
    // The focus is read before the tab changes, because activating another level may replace the
    // active view.
    const bool focusView = view != nullptr && view->IsFocused();
    const bool previous = FFocusView;
    FFocusView = focusView;
    // The strip never takes the focus itself, so an accelerator asks only
    // that the strip can be used (shown and enabled), not that it can be
    // focused.
    bool handled = false;
    // The class name in the call switches off virtual dispatch, so TWinControl's own test is used
    // whatever a descendant overrides.
    if (TWinControl::CanFocus())
        for (int i = 0; i < Tabs()->Count() && !handled; ++i)
            if (IsAccel(ACharCode, Tabs()->GetTab(i)->Caption()) && CanSelectTab(i)) {
                // A matching tab that cannot be selected does not end the search; a later tab with
                // the same accelerator may still take the key.
                SetTabIndex(i);
                handled = true;
            }
    FFocusView = previous;
    return handled;
}

void TvlGridLevelTabControl::PrepareTabCanvasFont(TvlTab* ATab, TvlCanvas* ACanvas)
{
    TvlTabControl::PrepareTabCanvasFont(ATab, ACanvas);
    auto* level = static_cast<TvlGridLevel*>(ATab->Object());
    // With a skin painter in use, the font and colour prepared by the base class stay and the
    // level's style is not applied.
    if (level == nullptr || FSite == nullptr || (LookAndFeel() != nullptr && LookAndFeel()->SkinPainter() != nullptr))
        return;
    TvlViewParams params;
    FSite->GetTabParams(level, params);
    if (params.Font != nullptr)
        ACanvas->SetFont(params.Font);
    // The colour is set after the font, so that the level's text colour wins over the one the font
    // brings along.
    ACanvas->Font()->SetColor(params.TextColor);
}

std::unique_ptr<TvlCustomGridHitTest> TvlGridLevelTabControl::GetHitTest(const TPoint& P)
{
    // P is in the tab control's own coordinates. A point beside the tabs, or a control that has
    // lost its site, gives no hit.
    TvlGridLevel* level = TabLevel(GetTabIndexAt(P.X, P.Y));
    if (level == nullptr || FSite == nullptr)
        return nullptr;
    auto hitTest = vlGridHitTest<TvlGridDetailsSiteTabHitTest>(P);
    hitTest->Level = level;
    FSite->InitTabHitTest(hitTest.get());
    return hitTest;
}

// With the control at Left 4 and Top 20, its point (10, 5) is (14, 25) in the container.
TPoint TvlGridLevelTabControl::toParent(int X, int Y) const { return TPoint{X + Left(), Y + Top()}; }

void TvlGridLevelTabControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The base handler may choose a tab and so re-create the site; the counter raised in Dispatch
    // keeps this object alive for the forwarding that follows.
    TvlTabControl::MouseDown(Button, Shift, X, Y);
    if (TControl* parent = Parent()) {
        const TPoint p = toParent(X, Y);
        ControlAccess::mouseDown(parent, Button, Shift, p.X, p.Y);
    }
}

void TvlGridLevelTabControl::MouseMove(TShiftState Shift, int X, int Y)
{
    TvlTabControl::MouseMove(Shift, X, Y);
    if (TControl* parent = Parent()) {
        const TPoint p = toParent(X, Y);
        ControlAccess::mouseMove(parent, Shift, p.X, p.Y);
    }
}

void TvlGridLevelTabControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlTabControl::MouseUp(Button, Shift, X, Y);
    if (TControl* parent = Parent()) {
        const TPoint p = toParent(X, Y);
        ControlAccess::mouseUp(parent, Button, Shift, p.X, p.Y);
    }
}

void TvlGridLevelTabControl::DblClick()
{
    TvlTabControl::DblClick();
    if (TControl* parent = Parent())
        ControlAccess::dblClick(parent);
}

bool TvlGridLevelTabControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    // The strip has the first say, and the container is asked just when the turn was not used. A
    // parent that is no TvlControl counts as not handling it.
    if (TvlTabControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    auto* parent = dynamic_cast<TvlControl*>(Parent());
    return parent != nullptr && VlControlAccess::mouseWheel(parent, Shift, WheelDelta, MousePos);
}

void TvlGridLevelTabControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    // The base class is not called, so the container alone decides on Accept; without a parent
    // Accept keeps the caller's value.
    if (TControl* parent = Parent()) {
        const TPoint p = toParent(X, Y);
        parent->DragOver(Source, p.X, p.Y, State, Accept);
    }
}

void TvlGridLevelTabControl::DragDrop(TObject* Source, int X, int Y)
{
    if (TControl* parent = Parent()) {
        const TPoint p = toParent(X, Y);
        parent->DragDrop(Source, p.X, p.Y);
    }
}

void TvlGridLevelTabControl::Dispatch(TMessage& Message)
{
    // Accelerators reach the tabs through the container's site only.
    if (Message.Msg == CM_DIALOGCHAR)
        return;
    // The FRetired test keeps a release message that Retire did not post from deleting a control
    // still owned by its layout object.
    if (Message.Msg == CM_RELEASE && FRetired) {
        delete this;  // nothing of the control is read after this
        return;
    }
    // The guard comes after the release branch because it writes FBusy when it goes out of scope,
    // which must not happen on a deleted control.
    const TvlEditRestore<int> busy(FBusy, FBusy + 1);
    TvlTabControl::Dispatch(Message);
}

void TvlGridLevelTabControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TvlTabControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // Going backwards keeps the indexes still to be visited valid when a tab is deleted. The
    // pointers are compared without a cast, as the component is already being destroyed.
    for (int i = Tabs()->Count() - 1; i >= 0; --i)
        if (Tabs()->GetTab(i)->Object() == AComponent)
            Tabs()->Delete(i);
}

// ---- tabs layout --------------------------------------------------------------------------------

TvlCustomGridDetailsSiteTabsViewInfo::TvlCustomGridDetailsSiteTabsViewInfo(TvlCustomGridDetailsSiteViewInfo* ASite)
    : FSite(ASite)
{
    FTabControl = GetTabControlClass()(ASite);
}

TvlCustomGridDetailsSiteTabsViewInfo::~TvlCustomGridDetailsSiteTabsViewInfo()
{
    if (FTabControl == nullptr)
        return;
    // A tab choice re-creates the site from inside the tab control's own
    // handler: the control may not be freed under it.
    if (FTabControl->IsBusy()) {
        // Ownership is given up before Retire, so the smart pointer does not free the control a
        // second time.
        FTabControl.release()->Retire();
        return;
    }
    // The control leaves the container here and is freed by its smart pointer after this body.
    FTabControl->SetParent(nullptr);
}

TvlCustomGridDetailsSiteTabsViewInfo::TTabControlClass TvlCustomGridDetailsSiteTabsViewInfo::GetTabControlClass() const
{
    return &vlGridCreate<TvlGridLevelTabControl, TvlGridLevelTabControl, TvlCustomGridDetailsSiteViewInfo*>;
}

TvlCustomGridDetailsSiteTabsViewInfo::TPainterClass TvlCustomGridDetailsSiteTabsViewInfo::GetPainterClass() const
{
    // The address of a factory function stands for the class, so a descendant can override this to
    // make Paint use another painter.
    return &vlGridCreate<TvlGridDetailsSiteTabsPainter, TvlGridDetailsSiteTabsPainter, TvlCanvas*,
                         TvlCustomGridDetailsSiteTabsViewInfo*>;
}

int TvlCustomGridDetailsSiteTabsViewInfo::Height()
{
    // A negative value means not measured yet. The first result is kept for good, so the tabs must
    // be made and styled before the height or width is asked for.
    if (FHeight < 0)
        FHeight = CalculateHeight();
    return FHeight;
}

int TvlCustomGridDetailsSiteTabsViewInfo::Width()
{
    if (FWidth < 0)
        FWidth = CalculateWidth();
    return FWidth;
}

TColor TvlCustomGridDetailsSiteTabsViewInfo::GetBackgroundColor() const
{
    TvlViewParams params;
    FSite->Level()->Styles()->ResolveViewParams(TvlGridLevelStyles::lsTabsBackground, nullptr,
                                                 FSite->Level()->Styles()->TabsBackground(), params);
    return params.Color;
}

int TvlCustomGridDetailsSiteTabsViewInfo::GetFirstVisibleTab() const { return FTabControl->FirstVisibleTab(); }

void TvlCustomGridDetailsSiteTabsViewInfo::SetFirstVisibleTab(int Value)
{
    if (Value < 0 || Value >= FTabControl->VisibleTabList()->Count() || Value == FTabControl->FirstVisibleTab())
        return;
    // The control scrolls by a difference: going to 3 from 1 scrolls by 2. A negative first tab
    // counts as 0, so 3 then scrolls by 3.
    FTabControl->ScrollTabsBy(Value - std::max(0, FTabControl->FirstVisibleTab()));
}

void TvlCustomGridDetailsSiteTabsViewInfo::Initialize()
{
    // Captions are built with the accelerator flag, so it is settled before the tabs are made; the
    // colours set in ApplySettings need the tabs to be there.
    UpdateAccelerators();
    CreateTabs();
    UpdateTabPosition();
    ApplySettings();
}

void TvlCustomGridDetailsSiteTabsViewInfo::CreateTabs()
{
    TvlGridLevel* level = FSite->Level();
    TvlGridLevel* active = FSite->GetActiveLevel();
    FTabControl->Tabs()->BeginUpdate();
    for (int i = 0; i < level->VisibleCount(); ++i) {
        TvlGridLevel* child = level->VisibleItems(i);
        // The active level gets its tab even when the site would hide it, so that the selection
        // below has a tab to land on.
        if (child == active || FSite->IsTabVisible(child))
            FTabControl->AddTab(child);
    }
    FTabControl->Tabs()->EndUpdate();
    // Selecting while the tabs are made must not activate anything.
    FTabControl->LockChangeEvents(true);
    FTabControl->SelectLevel(active);
    FTabControl->LockChangeEvents(false);
}

void TvlCustomGridDetailsSiteTabsViewInfo::UpdateAccelerators()
{
    FTabControl->SetShowAccelerators(FSite->SupportsTabAccelerators());
}

void TvlCustomGridDetailsSiteTabsViewInfo::UpdateTabPosition()
{
    FTabControl->SetRotate(GetRotate());
    FTabControl->SetTabPosition(GetTabPosition());
}

void TvlCustomGridDetailsSiteTabsViewInfo::ApplySettings()
{
    if (const TColor color = GetBackgroundColor(); color != clDefault)
        FTabControl->SetColor(color);
    if (TvlCustomGrid* grid = FSite->Level()->Control()) {
        TvlGridLevelTabs* tabs = grid->LevelTabs();
        FTabControl->SetImageBorder(tabs->ImageBorder());
        // An image list of another type casts to null, and the tabs then get no images.
        FTabControl->SetImages(dynamic_cast<TImageList*>(tabs->Images()));
        FTabControl->SetTabCaptionAlignment(tabs->CaptionAlignment());
        FTabControl->SetStyle(tabs->Style());
        FTabControl->SetTabSlants(tabs->Slants());
        FTabControl->Font()->Assign(grid->Font());
        FTabControl->LookAndFeel()->SetMasterLookAndFeel(grid->LookAndFeel());
    }
    UpdateTabColors();
}

void TvlCustomGridDetailsSiteTabsViewInfo::UpdateTabColors()
{
    TvlViewParams defaults;
    FSite->GetDefaultTabParams(defaults);
    for (int i = 0; i < FTabControl->Tabs()->Count(); ++i) {
        TvlGridLevel* level = FTabControl->TabLevel(i);
        if (level == nullptr)
            continue;
        TvlViewParams params;
        FSite->GetTabParams(level, params);
        // Only a colour that differs from the site's default is put on the tab; other tabs are
        // left to the control's own colouring.
        if (params.Color != defaults.Color)
            FTabControl->Tabs()->GetTab(i)->SetColor(params.Color);
    }
}

void TvlCustomGridDetailsSiteTabsViewInfo::Calculate(const TRect& ABounds)
{
    FBounds = ABounds;
    // The given room is cut down to the strip: for left tabs 24 wide, a room from 0 to 300 becomes
    // 0 to 24.
    CalculateBounds(FBounds);
    TRect bounds;
    GetBounds(bounds);
    // The position is set before the parent, so the control does not first appear in the container
    // at an old place.
    FTabControl->SetBoundsRect(bounds);
    FTabControl->SetParent(FSite->GetContainer());
}

std::unique_ptr<TvlCustomGridHitTest> TvlCustomGridDetailsSiteTabsViewInfo::GetHitTest(const TPoint& P)
{
    // Until Calculate has run the control has no parent, and its position means nothing to the
    // caller.
    if (FTabControl->Parent() == nullptr)
        return nullptr;
    std::unique_ptr<TvlCustomGridHitTest> hitTest = FTabControl->GetHitTest(TPoint{P.X - FTabControl->Left(), P.Y - FTabControl->Top()});
    // Whoever asked the site speaks in the container's coordinates.
    if (hitTest != nullptr)
        hitTest->HitPoint = P;
    return hitTest;
}

bool TvlCustomGridDetailsSiteTabsViewInfo::ProcessDialogChar(QChar AKey) { return FTabControl->ProcessDialogChar(AKey); }

void TvlCustomGridDetailsSiteTabsViewInfo::Paint(TvlCanvas* ACanvas)
{
    std::unique_ptr<TvlGridDetailsSiteTabsPainter> painter = GetPainterClass()(ACanvas, this);
    painter->Paint();
}

void TvlGridDetailsSiteLeftTabsViewInfo::CalculateBounds(TRect& R) { R.Right = std::min(R.Left + Width(), R.Right); }

int TvlGridDetailsSiteLeftTabsViewInfo::CalculateHeight() { return TabControl()->GetTabsFitLength(); }

// The strip is as thick as the distance from the control's edge to its display area; its length is
// what the tabs need to fit.
int TvlGridDetailsSiteLeftTabsViewInfo::CalculateWidth() { return TabControl()->GetDisplayRect().Left; }

// The site grows until the tabs fit: a site of 80 beside tabs needing 120 becomes 120, while one
// of 200 stays.
void TvlGridDetailsSiteLeftTabsViewInfo::AdjustSiteHeight(int& AHeight) { AHeight = std::max(AHeight, Height()); }

void TvlGridDetailsSiteLeftTabsViewInfo::AdjustClientBounds(TRect& R) { R.Left += Width(); }

// The strip never reaches beyond the room it was given, even when the tabs would need more height.
void TvlGridDetailsSiteTopTabsViewInfo::CalculateBounds(TRect& R) { R.Bottom = std::min(R.Top + Height(), R.Bottom); }

int TvlGridDetailsSiteTopTabsViewInfo::CalculateHeight() { return TabControl()->GetDisplayRect().Top; }

int TvlGridDetailsSiteTopTabsViewInfo::CalculateWidth() { return TabControl()->GetTabsFitLength(); }

void TvlGridDetailsSiteTopTabsViewInfo::AdjustSiteWidth(int& AWidth) { AWidth = std::max(AWidth, Width()); }

void TvlGridDetailsSiteTopTabsViewInfo::AdjustClientBounds(TRect& R) { R.Top += Height(); }

// ---- painter ------------------------------------------------------------------------------------

void TvlGridDetailsSiteTabsPainter::Paint()
{
    // The tab control paints its own window: the strip has nothing of its
    // own to draw on the site's canvas.
}
