// vlPCPageControl.cpp - the page control: one page window per tab, the
// active page in step with the selected tab, and the keyboard focus moved
// out of a page that is hidden.
#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/rtl/Exception.h"
#include "ui/controls/vlPC.h"
#include "ui/controls/vlPCConsts.h"
#include "ui/foundation/vlClasses.h"

// ---- TvlTabSheet -------------------------------------------------------------------

const TClassInfo& TvlTabSheet::StaticClassInfo()
{
    using C = TvlTabSheet;
    // Built on the first call and shared by later ones. The parent's info is fetched through its
    // own function, so it exists before this one is built whatever the order of first use.
    static const TClassInfo info = TClassInfoBuilder<C>("TvlTabSheet", &TControl::StaticClassInfo())
                                       .Str("Caption", &C::Caption, &C::SetCaption)
                                       .Bool("Highlighted", &C::Highlighted, &C::SetHighlighted, false)
                                       .Int("ImageIndex", &C::ImageIndex, &C::SetImageIndex, -1)
                                       // The pages' order is that of their creation.
                                       .Int("PageIndex", &C::PageIndex, &C::SetPageIndex)
                                       .Stored(false)
                                       .Bool("TabVisible", &C::TabVisible, &C::SetTabVisible, true)
                                       .Build();
    return info;
}

TvlTabSheet::TvlTabSheet(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetAlign(alClient);
    FControlStyle += TControlStyle{csAcceptsControls, csNoDesignVisible};
    // A page starts hidden. changeActivePage makes it visible when it becomes the active one, so
    // at creation it must not show over the current page.
    SetVisible(false);
    SetTabStop(false);
}

// Takes the page out of its page control, which drops its tab and picks another page. If the page
// control was destroyed first, its destructor has already set FPageControl to null and nothing is
// called here.
TvlTabSheet::~TvlTabSheet()
{
    if (FPageControl != nullptr)
        FPageControl->removePage(this);
}

// Only a page control or null is accepted as parent. A change of page control runs in a fixed
// order: leave the old one, change the window parent, then join the new one at the end of its
// list.
void TvlTabSheet::SetParent(TWinControl* AParent)
{
    // The cast also gives null for a null AParent, so the check below tells detaching, which is
    // allowed, from a parent of the wrong type, which is refused before anything has changed.
    auto* pageControl = dynamic_cast<TvlPageControl*>(AParent);
    if (AParent != nullptr && pageControl == nullptr)
        throw EAbort(String());
    // Already registered with this page control: inserting again would list the page twice and
    // give it a second tab.
    if (pageControl != nullptr && pageControl == FPageControl) {
        TCustomControl::SetParent(AParent);
        return;
    }
    // Must come before the parent changes: removePage hides the page and deletes its tab while it
    // still belongs to the old control, and ends by clearing FPageControl.
    if (FPageControl != nullptr)
        FPageControl->removePage(this);
    TCustomControl::SetParent(AParent);
    // Done once the parent is set, because insertPage may activate the page at once and so show it
    // inside its new parent.
    if (pageControl != nullptr)
        pageControl->insertPage(this);
}

void TvlTabSheet::SetPageControl(TvlPageControl* Value)
{
    SetParent(Value);
}

// Searches the list on each call, as no index is stored in the page. The result is -1 without a
// page control or when the page is not in its list.
int TvlTabSheet::PageIndex() const
{
    if (FPageControl == nullptr)
        return -1;
    const auto& pages = FPageControl->FPages;
    const auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : int(it - pages.begin());
}

void TvlTabSheet::SetPageIndex(int Value)
{
    if (FPageControl == nullptr)
        return;
    // The valid range is 0 to last. With three pages last is 2, so a Value of 3 raises the error
    // with 3 and 2 in its text. movePage relies on this check, as it uses the index without one of
    // its own.
    const int last = FPageControl->PageCount() - 1;
    if (Value > last)
        throw EListError(Format(GetResourceString(vlPCConsts::svlPCPageIndexError), {Value, last}));
    if (Value < 0)
        throw EListError(Format(String::fromLatin1("List index out of bounds (%d)"), {Value}));
    FPageControl->movePage(this, Value);
}

// Hiding the tab does not hide or deactivate the page: an active page stays active, and updateTab
// sets the selected tab to -1.
void TvlTabSheet::SetTabVisible(bool Value)
{
    if (FTabVisible == Value)
        return;
    FTabVisible = Value;
    updateTab();
    // insertPage does not activate a page whose tab is hidden. When that page is the only one and
    // its tab appears, it is activated here.
    if (Value && FPageControl != nullptr && FPageControl->PageCount() == 1 && FPageControl->ActivePage() == nullptr)
        FPageControl->SetActivePage(this);
}

void TvlTabSheet::SetHighlighted(bool Value)
{
    if (FHighlighted == Value)
        return;
    FHighlighted = Value;
    updateTab();
}

void TvlTabSheet::SetImageIndex(int Value)
{
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    updateTab();
}

// The setters store the new value first and then call this, because the page control reads the
// values back from the page.
void TvlTabSheet::updateTab()
{
    if (FPageControl != nullptr)
        FPageControl->updateTab(this);
}

void TvlTabSheet::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    // The inherited handling runs first, then the new caption or enabled state is copied to the
    // tab.
    case CM_TEXTCHANGED: case CM_ENABLEDCHANGED:
        TCustomControl::Dispatch(Message);
        updateTab();
        return;
    case CM_SHOWINGCHANGED: {
        TCustomControl::Dispatch(Message);
        // The sheet starts or stops showing: its own Visible, the page
        // control's or the form's being shown or hidden.
        const TNotifyEvent& handler = Message.WParam != 0 ? OnShow : OnHide;
        if (handler) {
            // An exception from OnShow or OnHide is handed to Application and goes no further, so
            // the change of visibility that sent the message can run to its end.
            try {
                handler(this);
            } catch (...) {
                if (Application != nullptr)
                    Application->HandleException(this);
            }
        }
        return;
    }
    case CM_INVALIDATE:
        // Redrawn as a control of the page control's kind: the parent hears
        // of it, and transparent children follow when the page control
        // redraws on resizing.
        if (HandleAllocated() && !ComponentState().Contains(csDestroying))
            TvlControl::InvalidateControl(this, Message.WParam == 0,
                                          FPageControl != nullptr && FPageControl->NeedsRedrawOnResize());
        return;
    case CM_COLORCHANGED: case CM_PARENTCOLORCHANGED:
        TCustomControl::Dispatch(Message);
        // Tab colours may follow the page colour.
        if (FTab != nullptr)
            FTab->NotifyChanged(tckLayout);
        Invalidate();
        return;
    default: break;
    }
    TCustomControl::Dispatch(Message);
}

void TvlTabSheet::EraseBackground(HDC DC)
{
    // The page shows exactly the page control's background behind it.
    if (FPageControl == nullptr) {
        TCustomControl::EraseBackground(DC);
        return;
    }
    TPoint old;
    // Shifts the origin so that the page control's drawing lines up with the page. For a page at
    // Left 4 and Top 24, the page control's point (4, 24) lands on the page's own (0, 0). The old
    // origin is put back afterwards, as the caller goes on using the DC.
    SetWindowOrgEx(DC, Left(), Top(), &old);
    FPageControl->PaintOnDC(DC);
    SetWindowOrgEx(DC, old.X, old.Y, nullptr);
}

// ---- TvlPageControl ----------------------------------------------------------------

const TClassInfo& TvlPageControl::StaticClassInfo()
{
    using C = TvlPageControl;
    static const TClassInfo info = TClassInfoBuilder<C>("TvlPageControl", &TvlCustomTabControl::StaticClassInfo())
                                       .Object("ActivePage", &C::ActivePage, &C::SetActivePage)
                                       .Build();
    return info;
}

TvlPageControl::TvlPageControl(TComponent* AOwner) : TvlCustomTabControl(AOwner) {}

// Lets the pages go without deleting them. Their back pointers are cleared so that a page
// destroyed later does not call into this control.
TvlPageControl::~TvlPageControl()
{
    // Set before the pages are touched, so that the methods testing IsDestroying do nothing more
    // with pages and tabs.
    Destroying();
    for (TvlTabSheet* page : FPages) {
        page->FPageControl = nullptr;
        page->FTab = nullptr;
    }
    FPages.clear();
    FActivePage = nullptr;
}

// Relies on page i and tab i belonging together. insertPage, removePage and movePage each change
// FPages and Tabs() at the same position to keep this true.
TControl* TvlPageControl::GetTabPage(int ATabIndex) const
{
    return ATabIndex >= 0 && ATabIndex < PageCount() ? FPages[size_t(ATabIndex)] : nullptr;
}

// At design time a page counts as selectable even if its tab is hidden or it is disabled.
bool TvlPageControl::pageSelectable(const TvlTabSheet* APage) const
{
    return IsDesigning() || (APage->TabVisible() && APage->Enabled());
}

void TvlPageControl::insertPage(TvlTabSheet* APage)
{
    // Adding a tab can call back before FTab is assigned. While FInserting is set, updateTab and
    // ImageListChanged leave the tabs alone; the full copy follows in updateTab below.
    FInserting = true;
    try {
        FPages.push_back(APage);
        APage->FPageControl = this;
        Tabs()->Add(APage->Caption());
        APage->FTab = Tabs()->GetTab(Tabs()->Count() - 1);
    } catch (...) {
        FInserting = false;
        throw;
    }
    FInserting = false;
    updateTab(APage);
    // The first page with a visible tab becomes active by itself. While loading, no page is chosen
    // here.
    if (!IsLoading() && FActivePage == nullptr && APage->TabVisible())
        SetActivePage(APage);
}

// Looks in one direction only and stops at the end of the list. With pages A, B and C, going
// forward from C gives null; removePage then tries backward and gets B if it is selectable.
TvlTabSheet* TvlPageControl::findNextPageNoWrap(TvlTabSheet* APage, bool AGoForward) const
{
    const auto it = std::find(FPages.begin(), FPages.end(), APage);
    if (it == FPages.end())
        return nullptr;
    const int step = AGoForward ? 1 : -1;
    for (int i = int(it - FPages.begin()) + step; i >= 0 && i < PageCount(); i += step)
        if (pageSelectable(FPages[size_t(i)]))
            return FPages[size_t(i)];
    return nullptr;
}

void TvlPageControl::removePage(TvlTabSheet* APage)
{
    // The page is going away, so DoRemoveDockClient must not find it here and delete it again.
    if (FUndockingPage == APage)
        FUndockingPage = nullptr;
    if (IsDestroying()) {
        // Going down with its owner: the pages are only let go.
        std::erase(FPages, APage);
        if (FActivePage == APage)
            FActivePage = nullptr;
        APage->FTab = nullptr;
        APage->FPageControl = nullptr;
        return;
    }
    // The successor is sought before the page is erased, because the search starts from its
    // position. Pages after it are preferred to those before it.
    TvlTabSheet* next = findNextPageNoWrap(APage, true);
    if (next == nullptr)
        next = findNextPageNoWrap(APage, false);
    const auto it = std::find(FPages.begin(), FPages.end(), APage);
    if (it == FPages.end())
        return;
    const int index = int(it - FPages.begin());
    FPages.erase(it);
    if (APage->FTab != nullptr)
        Tabs()->Delete(index);
    APage->FTab = nullptr;
    // Tabs behind the deleted one have moved down by one, so the old index may now mean another
    // tab. The selection is cleared and set anew below.
    SetTabIndexDirect(-1);
    SetMainTabDirect(-1);
    // FActivePage is cleared before the page is hidden, so the change to the next page no longer
    // treats the removed one as the page to leave.
    if (FActivePage == APage) {
        // The removed page is hidden with no events of its own.
        FActivePage = nullptr;
        APage->SetVisible(false);
    }
    SetActivePage(next);
    // Removing a page behind the active one keeps that page selected.
    if (FActivePage != nullptr && FActivePage->TabVisible() && TabIndex() == -1) {
        // Reached when the call above left the selection at -1, for example because the change was
        // refused. FChanging keeps SetActivePage from acting on this tab change, and the lock
        // keeps the change events silent.
        FChanging = true;
        LockChangeEvents(true);
        SetTabIndex(FActivePage->FTab->Index());
        LockChangeEvents(false);
        FChanging = false;
    }
    APage->FPageControl = nullptr;
}

// ANewIndex is the position the page has afterwards. Moving A to 2 in A, B, C, D erases it first,
// giving B, C, D, and inserting at 2 gives B, C, A, D.
void TvlPageControl::movePage(TvlTabSheet* APage, int ANewIndex)
{
    const int current = APage->PageIndex();
    if (current == ANewIndex)
        return;
    FPages.erase(FPages.begin() + current);
    FPages.insert(FPages.begin() + ANewIndex, APage);
    Tabs()->Move(current, ANewIndex);
    // The tab is fetched again from its new position, so FTab matches it whatever Move does with
    // the tab objects.
    APage->FTab = Tabs()->GetTab(ANewIndex);
    updateTab(APage);
    LockChangeEvents(true);
    // The active page's index can change even when another page was moved: in the example above, C
    // goes from 2 to 1. The active page itself stays the same, so no change events are raised.
    SetTabIndex(FActivePage != nullptr && FActivePage->TabVisible() ? FActivePage->PageIndex() : -1);
    LockChangeEvents(false);
}

// Copies the page's state to its tab, never the other way. Calls during loading are ignored, and
// Loaded makes up for them.
void TvlPageControl::updateTab(TvlTabSheet* APage)
{
    if (IsLoading() || IsDestroying() || APage->FTab == nullptr || FInserting)
        return;
    TvlTab* tab = APage->FTab;
    tab->SetCaption(APage->Caption());
    tab->SetEnabled(APage->Enabled());
    tab->SetImageIndex(APage->ImageIndex());
    tab->SetHighlighted(APage->Highlighted());
    tab->SetVisible(APage->TabVisible());
    // Showing or hiding the active page's tab changes the selected index but not the active page,
    // so SetActivePage is blocked and the events are locked meanwhile.
    if (APage == FActivePage) {
        FChanging = true;
        LockChangeEvents(true);
        SetTabIndex(APage->TabVisible() ? APage->FTab->Index() : -1);
        LockChangeEvents(false);
        FChanging = false;
    }
}

// Goes round the ends of the list. Unlike findNextPageNoWrap, ACheckTabVisible applies the same
// test at design time as at run time.
TvlTabSheet* TvlPageControl::FindNextPage(TvlTabSheet* ACurrentPage, bool AGoForward, bool ACheckTabVisible) const
{
    const int n = PageCount();
    if (n == 0)
        return nullptr;
    const auto it = std::find(FPages.begin(), FPages.end(), ACurrentPage);
    int start;
    // Without a current page in the list the search starts at the first page going forward, or the
    // last going backward, and tries all n pages.
    if (it == FPages.end())
        start = AGoForward ? 0 : n - 1;
    else
        start = (int(it - FPages.begin()) + (AGoForward ? 1 : -1) + n) % n;
    // Only the other pages are candidates: the current one is never the answer.
    const int candidates = it == FPages.end() ? n : n - 1;
    // Adding n before the remainder keeps the index from going negative. With three pages, forward
    // from 2 gives (2 + 1 + 3) % 3 = 0, and backward from 0 gives (0 - 1 + 3) % 3 = 2.
    int i = start;
    for (int tries = 0; tries < candidates; ++tries) {
        TvlTabSheet* p = FPages[size_t(i)];
        if (!ACheckTabVisible || (p->TabVisible() && p->Enabled()))
            return p;
        i = (i + (AGoForward ? 1 : -1) + n) % n;
    }
    return nullptr;
}

void TvlPageControl::SelectNextPage(bool AGoForward, bool ACheckTabVisible)
{
    TvlTabSheet* page = FindNextPage(FActivePage, AGoForward, ACheckTabVisible);
    if (page != nullptr && page != FActivePage)
        SetActivePage(page);
}

// The answer is yes unless an OnPageChanging handler clears it. While events are locked or the
// control is loading, the handler is not asked.
bool TvlPageControl::CanChangePage(TvlTabSheet* ANewPage)
{
    bool allow = true;
    if (!ChangeEventsLocked() && !IsLoading() && OnPageChanging.Assigned())
        OnPageChanging(this, ANewPage, allow);
    return allow;
}

void TvlPageControl::PageChanged()
{
    if (!ChangeEventsLocked() && !IsLoading() && OnChange)
        OnChange(this);
}

// Changes the page first and then brings the selected tab in line. Calls that come back while the
// tab is being set are stopped by FChanging, and a page of another control is ignored.
void TvlPageControl::SetActivePage(TvlTabSheet* Value)
{
    if (FChanging || IsDestroying() || (Value != nullptr && Value->FPageControl != this))
        return;
    changeActivePage(Value);
    // If the change was refused, FActivePage differs from Value and the tab is left as it is. An
    // accepted page with a hidden tab is active with a selected index of -1.
    if (Value == FActivePage) {
        FChanging = true;
        LockChangeEvents(true);
        SetTabIndex(Value != nullptr && Value->TabVisible() ? Value->FTab->Index() : -1);
        LockChangeEvents(false);
        FChanging = false;
    }
}

void TvlPageControl::changeActivePage(TvlTabSheet* APage)
{
    if (FActivePage == APage || !CanChangePage(APage))
        return;
    TCustomForm* form = GetParentForm(this);
    auto inside = [](const TControl* AControl, const TControl* AParent) {
        for (const TControl* c = AControl; c != nullptr; c = c->Parent())
            if (c == AParent)
                return true;
        return false;
    };
    // The focus is first moved from a control inside the old page to the page itself. If the form
    // does not go along, the focused control has not let go: the old page stays active and its tab
    // is selected again.
    if (form != nullptr && FActivePage != nullptr && form->ActiveControl() != nullptr &&
        inside(form->ActiveControl(), FActivePage)) {
        form->SetActiveControl(FActivePage);
        if (form->ActiveControl() != FActivePage) {
            FChanging = true;
            LockChangeEvents(true);
            SetTabIndex(FActivePage->FTab != nullptr ? FActivePage->FTab->Index() : -1);
            LockChangeEvents(false);
            FChanging = false;
            return;
        }
    }
    // Only a focus held by the old page is carried over; one elsewhere on the form stays where it
    // is. The target is settled before the old page is hidden, while ActiveControl still tells who
    // had it. If the new page cannot take the focus, the page control does.
    TWinControl* focusTo = nullptr;
    if (APage != nullptr && form != nullptr && FActivePage != nullptr && form->ActiveControl() == FActivePage)
        focusTo = APage->Enabled() && Visible() && Enabled() && Parent() != nullptr && Parent()->CanFocus()
                      ? static_cast<TWinControl*>(APage)
                      : this;
    if (FActivePage != nullptr)
        FActivePage->SetVisible(false);
    if (APage != nullptr) {
        APage->BringToFront();
        APage->SetVisible(true);
        APage->Invalidate();
    }
    // Waits until the new page is visible, as a hidden window cannot take the focus.
    if (focusTo != nullptr)
        form->SetActiveControl(focusTo);
    // Set before PageChanged, so an OnChange handler already sees the new page. Handlers run by
    // the hiding and showing above still see the old one.
    FActivePage = APage;
    PageChanged();
    // If the page itself now has the focus, it goes on to the first control in tab order that is a
    // tab stop and can be focused. With no such control it stays on the page.
    if (form != nullptr && APage != nullptr && form->ActiveControl() == APage) {
        std::vector<TWinControl*> list;
        APage->GetTabOrderList(list);
        for (TWinControl* c : list)
            if (c->TabStop() && c->CanFocus()) {
                form->SetActiveControl(c);
                break;
            }
    }
}

bool TvlPageControl::CanChange(int ANewTabIndex)
{
    // An index of -1 means no selection, so there is no page to ask about. The inherited check
    // comes first, and when it refuses, OnPageChanging is not called.
    return TvlCustomTabControl::CanChange(ANewTabIndex) &&
           (ANewTabIndex == -1 || CanChangePage(FPages.at(size_t(ANewTabIndex))));
}

void TvlPageControl::UpdateActivePage()
{
    // The way from tab to page: a changed tab index is turned into the active page, while
    // SetActivePage sets the index from the page.
    SetActivePage(TabIndex() == -1 ? nullptr : FPages.at(size_t(TabIndex())));
}

void TvlPageControl::Change()
{
    // With the events locked, following the tab neither asks OnPageChanging nor raises OnChange
    // from PageChanged. The lock is off again before the inherited Change runs.
    LockChangeEvents(true);
    UpdateActivePage();
    LockChangeEvents(false);
    TvlCustomTabControl::Change();
}

void TvlPageControl::DoClose()
{
    // Closing a page destroys it; its removal activates the next page.
    if (FActivePage != nullptr)
        std::unique_ptr<TvlTabSheet>(FActivePage).reset();
}

void TvlPageControl::ImageListChanged()
{
    // The image index is set again on each tab from its page. Skipped during an insertion, when
    // the new page has no tab yet.
    if (!FInserting && !IsDestroying())
        for (TvlTabSheet* page : FPages)
            if (page->FTab != nullptr)
                page->FTab->SetImageIndex(page->ImageIndex());
    TvlCustomTabControl::ImageListChanged();
}

void TvlPageControl::Loaded()
{
    TvlCustomTabControl::Loaded();
    // updateTab did nothing while loading, so the streamed captions, images and states reach the
    // tabs here, after the inherited call has ended the loading state.
    for (TvlTabSheet* page : FPages)
        updateTab(page);
    // At run time a disabled page is not kept active after loading; the control then starts with
    // no page.
    if (!IsDesigning() && FActivePage != nullptr && !FActivePage->Enabled())
        SetActivePage(nullptr);
}

// ---- docking -----------------------------------------------------------------------

TvlTabSheet* TvlPageControl::dockPageOf(const TControl* Client) const
{
    // Gives the page holding a docked window, or null. The window must be docked to this control
    // and lie directly on one of its pages; one merely placed on a page does not count.
    if (Client == nullptr || Client->HostDockSite() != this)
        return nullptr;
    auto* page = dynamic_cast<TvlTabSheet*>(Client->Parent());
    return page != nullptr && page->FPageControl == this ? page : nullptr;
}

TControl* TvlPageControl::dockClientAt(int X, int Y)
{
    const int visibleIndex = GetTabVisibleIndexAt(X, Y);
    if (visibleIndex < 0)
        return nullptr;
    // The hit test counts visible tabs only, so its result is turned into the tab's real index.
    // With tab 0 hidden, the first visible tab has visible index 0 but Index 1.
    auto* page = dynamic_cast<TvlTabSheet*>(GetTabPage(VisibleTab(visibleIndex)->Index()));
    if (page == nullptr || page->ControlCount() == 0)
        return nullptr;
    TControl* client = page->Controls(0);
    return dockPageOf(client) == page ? client : nullptr;
}

void TvlPageControl::GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock)
{
    // A window already docked on one of the pages is not offered this control as a new site.
    CanDock = dockPageOf(Client) == nullptr;
    TvlCustomTabControl::GetSiteInfo(Client, InfluenceRect, MousePos, CanDock);
}

void TvlPageControl::DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    // The dock rectangle is in screen coordinates and covers the whole control, since a dropped
    // window gets a page and not a part of one.
    const TPoint origin = ClientToScreen(TPoint{0, 0});
    Source->SetDockRect(Bounds(origin.X, origin.Y, Width(), Height()));
    TvlCustomTabControl::DockOver(Source, X, Y, State, Accept);
}

void TvlPageControl::DockDrop(TDragDockObject* Source, int X, int Y)
{
    DoDockDrop(Source);
    if (OnDockDrop)
        OnDockDrop(this, Source, X, Y);
}

// Returns 1 when a window was newly docked and 0 otherwise. A new page is made for the window, and
// the docking call places the window on it through DoAddDockClient.
int TvlPageControl::DoDockDrop(TDragDockObject* Source)
{
    TControl* client = Source->Control();
    if (client == nullptr)
        return 0;
    // Dropping a window whose page is already here only moves that page to the end: with three
    // pages it goes to index 2.
    auto* holder = dynamic_cast<TvlTabSheet*>(client->Parent());
    if (holder != nullptr && holder->FPageControl == this) {
        holder->SetPageIndex(PageCount() - 1);
        return 0;
    }
    // Owned by the page control, so it goes with it at the latest.
    auto* page = new TvlTabSheet(this);
    // Tells DoAddDockClient, which runs inside the Dock call, which page to use. It is cleared on
    // both ways out, so a later docking cannot pick up an old page.
    FNewDockSheet = page;
    try {
        page->SetPageControl(this);
        if (auto* form = dynamic_cast<TCustomForm*>(client))
            page->SetCaption(form->Caption());
        client->Dock(this, Source->DockRect());
    } catch (...) {
        FNewDockSheet = nullptr;
        // Deleting the page also takes it and its tab out of the control, through its destructor
        // and removePage.
        delete page;
        throw;
    }
    FNewDockSheet = nullptr;
    // The tab follows the window's visibility from the start, and later through
    // CM_DOCKNOTIFICATION. A hidden window gets a page with a hidden tab and is not activated
    // here.
    page->SetTabVisible(client->Visible());
    if (client->Visible())
        SetActivePage(page);
    client->SetAlign(alClient);
    return 1;
}

void TvlPageControl::DoAddDockClient(TControl* Client, const TRect& ARect)
{
    if (FNewDockSheet != nullptr)
        Client->SetParent(FNewDockSheet);
    else
        TvlCustomTabControl::DoAddDockClient(Client, ARect);
}

bool TvlPageControl::DoUnDock(TWinControl* NewTarget, TControl* Client)
{
    const bool allow = TvlCustomTabControl::DoUnDock(NewTarget, Client);
    if (allow)
        DoUnDockClient(NewTarget, Client);
    return allow;
}

bool TvlPageControl::DoUnDockClient(TWinControl*, TControl* Client)
{
    // Noted now, while the window still lies on its page. DoRemoveDockClient needs the page later
    // and cannot find it by the window's parent once that has changed.
    FUndockingPage = dockPageOf(Client);
    Client->SetAlign(alNone);
    return true;
}

void TvlPageControl::DoRemoveDockClient(TControl*)
{
    if (IsDestroying())
        return;
    // Moves on to another page before the emptied one is deleted, so that one is usually no longer
    // active when it goes.
    SelectNextPage(true);
    // The pointer is copied and cleared before the delete, because the page's destructor comes
    // back into removePage.
    if (FUndockingPage != nullptr) {
        TvlTabSheet* page = FUndockingPage;
        FUndockingPage = nullptr;
        delete page;
    }
}

void TvlPageControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    // Keeps the tab in step with the window docked on its page: its caption and its visibility.
    // The message goes on to the inherited handling in either case.
    case CM_DOCKNOTIFICATION: {
        const auto* client = reinterpret_cast<const TControl*>(Message.WParam);
        const auto* notify = reinterpret_cast<const TDockNotifyRec*>(Message.LParam);
        TvlTabSheet* page = dockPageOf(client);
        if (page == nullptr || notify == nullptr)
            break;
        if (notify->ClientMsg == WM_SETTEXT && notify->MsgLParam != 0) {
            // A tab shows one line of the docked window's caption.
            String text = *reinterpret_cast<const String*>(notify->MsgLParam);
            // The text is cut at the first line break: "Report\r\nDraft" becomes "Report". The
            // copy is cut, not the sender's string.
            for (qsizetype i = 0; i < text.size(); ++i)
                if (text[i] == QChar(u'\r') || text[i] == QChar(u'\n')) {
                    text.truncate(i);
                    break;
                }
            page->SetCaption(text);
        } else if (notify->ClientMsg == CM_VISIBLECHANGED)
            page->SetTabVisible(notify->MsgWParam != 0);
        break;
    }
    case CM_UNDOCKCLIENT:
        DoUnDockClient(reinterpret_cast<TWinControl*>(Message.WParam), reinterpret_cast<TControl*>(Message.LParam));
        break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: {
        // The press may select a page whose handlers free this control.
        const TvlObjectGuard guard(this);
        TvlCustomTabControl::Dispatch(Message);
        if (guard.Destroyed())
            return;
        const TPoint p = PointFromLParam(Message.LParam);
        // Looked up after the inherited handling, which may have changed the pages or tabs during
        // the press.
        TControl* client = dockClientAt(p.X, p.Y);
        if (client == nullptr)
            return;
        // Pressing the tab of a docked window starts dragging the window; a
        // double click sets it free.
        if (Message.Msg == WM_LBUTTONDOWN)
            client->BeginDrag(false, -1);
        else
            client->ManualDock(nullptr, nullptr, alNone);
        return;
    }
    default: break;
    }
    TvlCustomTabControl::Dispatch(Message);
}
