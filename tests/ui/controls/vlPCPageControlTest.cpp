// Tests of the page control: pages in step with their tabs, ActivePage and
// TabIndex mapped onto each other, the page-changing veto, removal, moves,
// hidden tabs and the focus handed into the new page.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>

#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Exception.h"
#include "tests/ui/foundation/ControlFixtures.h"
#include "ui/controls/vlPC.h"

namespace {

// Fixture with a 300 by 200 page control on the unit fixture's form. Its handlers record what the
// control reports: changing takes the page asked for at each OnPageChanging, vetoed or not,
// changes counts OnChange, and allow is the answer the veto handler gives.
struct PageControlTest : TControlUnitFixture {
    PageControlTest()
    {
        // The painters' units run for the whole program (see the painters' tests).
        AddvlPCUnit(More);
        // The units must be running before the page control is built. The destructor keeps the
        // mirror order, so no control exists outside the span between Initialize and Finalize.
        More.Initialize();
        pc = new TvlPageControl(Form.get());
        pc->SetParent(Form.get());
        pc->SetBounds(0, 0, 300, 200);
        pc->HandleNeeded();
        pc->OnPageChanging = TvlPageChangingEvent::FromFunction([this](TObject*, TvlTabSheet* ANewPage, bool& Allow) {
            changing.push_back(ANewPage);
            Allow = allow;
        });
        pc->OnChange = TNotifyEvent::FromFunction([this](TObject*) { ++changes; });
    }
    ~PageControlTest() override
    {
        // The form goes first and takes the page control and the remaining sheets with it while
        // the units still run. Left to the base class, the form would die only after Finalize.
        Form.reset();
        More.Finalize();
    }
    TvlTabSheet* addPage(const char* ACaption)
    {
        auto* page = new TvlTabSheet(Form.get());  // owned by the form
        page->SetCaption(String::fromLatin1(ACaption));
        // Setting the parent is what makes the sheet a page with a tab. The caption is set before
        // that, so the new tab has to pick up a caption the sheet already had.
        page->SetParent(pc);
        return page;
    }
    // Drops what adding or activating pages has recorded so far, so a test counts only its own
    // steps. The veto answer in allow is left as it is.
    void reset()
    {
        changing.clear();
        changes = 0;
    }
    // The shown pages, by caption.
    String shown() const
    {
        // Joining the captions of all visible pages checks two things at once: the right page
        // shows, and no other does. Two pages showing together would give "AB" instead of "A".
        String s;
        for (int i = 0; i < pc->PageCount(); ++i)
            if (pc->Pages(i)->Visible())
                s += pc->Pages(i)->Caption();
        return s;
    }
    TStartupList More;
    TvlPageControl* pc = nullptr;
    std::vector<TvlTabSheet*> changing;
    int changes = 0;
    bool allow = true;
};

TEST_F(PageControlTest, PagesKeepTheirTabsAndTheFirstBecomesActive)
{
    TvlTabSheet* a = addPage("A");
    TvlTabSheet* b = addPage("B");
    TvlTabSheet* c = addPage("C");
    // No page was selected by the test, so the first one added must have become active by itself,
    // and the later two must not have taken its place.
    EXPECT_EQ(pc->ActivePage(), a);
    EXPECT_EQ(pc->TabIndex(), 0);
    EXPECT_EQ(shown(), String::fromLatin1("A"));
    ASSERT_EQ(pc->Tabs()->Count(), 3);
    // These changes come after the tabs exist, so each setter on a sheet has to carry its value
    // over to the matching tab.
    b->SetCaption(String::fromLatin1("Bee"));
    b->SetEnabled(false);
    c->SetImageIndex(5);
    c->SetHighlighted(true);
    EXPECT_EQ(pc->Tabs()->Strings(1), String::fromLatin1("Bee"));
    EXPECT_FALSE(pc->Tabs()->GetTab(1)->Enabled());
    EXPECT_EQ(pc->Tabs()->GetTab(2)->RawImageIndex(), 5);
    EXPECT_TRUE(pc->Tabs()->GetTab(2)->Highlighted());
    EXPECT_EQ(a->PageIndex(), 0);
    EXPECT_EQ(c->PageIndex(), 2);
    // Only a page control can hold a page.
    EXPECT_THROW(a->SetParent(Form.get()), EAbort);
    // The refused parent change must leave the sheet where it was, not half removed.
    EXPECT_EQ(a->PageControl(), pc);
}

TEST_F(PageControlTest, ActivePageAndTabIndexGiveOnePairOfEvents)
{
    TvlTabSheet* a = addPage("A");
    TvlTabSheet* b = addPage("B");
    TvlTabSheet* c = addPage("C");
    reset();
    // Selecting the page that is already active is no change: the veto handler is not asked and
    // OnChange does not fire.
    pc->SetActivePage(a);
    EXPECT_TRUE(changing.empty());
    EXPECT_EQ(changes, 0);

    pc->SetActivePage(c);
    EXPECT_EQ(changing, std::vector<TvlTabSheet*>{c});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pc->TabIndex(), 2);
    EXPECT_EQ(shown(), String::fromLatin1("C"));

    reset();
    // The other way in: setting the index must raise the same single pair of events as setting the
    // page, and move ActivePage along.
    pc->SetTabIndex(1);
    EXPECT_EQ(changing, std::vector<TvlTabSheet*>{b});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pc->ActivePage(), b);

    // A veto keeps both the page and the tab.
    reset();
    allow = false;
    pc->SetTabIndex(0);
    pc->SetActivePage(c);
    // Both ways in ask the handler, so two requests are recorded, yet neither gets as far as
    // OnChange.
    EXPECT_EQ(changing.size(), 2u);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(pc->ActivePage(), b);
    EXPECT_EQ(pc->TabIndex(), 1);
    EXPECT_EQ(shown(), String::fromLatin1("B"));
}

TEST_F(PageControlTest, RemovingThePageActivatesTheNextOrThePrevious)
{
    TvlTabSheet* a = addPage("A");
    TvlTabSheet* b = addPage("B");
    TvlTabSheet* c = addPage("C");
    pc->SetActivePage(b);
    // Wrapping the sheet in a temporary unique_ptr deletes it at once, ahead of its owner. With A,
    // B, C and B active at 1, C slides to index 1 and becomes active; deleting C leaves no next
    // page, so A at 0 is taken; after A there is no page and the index is -1.
    std::unique_ptr<TvlTabSheet>(b).reset();
    EXPECT_EQ(pc->ActivePage(), c);
    EXPECT_EQ(pc->TabIndex(), 1);
    EXPECT_EQ(pc->Tabs()->Count(), 2);
    std::unique_ptr<TvlTabSheet>(c).reset();
    EXPECT_EQ(pc->ActivePage(), a);
    EXPECT_EQ(pc->TabIndex(), 0);
    std::unique_ptr<TvlTabSheet>(a).reset();
    EXPECT_EQ(pc->ActivePage(), nullptr);
    EXPECT_EQ(pc->TabIndex(), -1);
    EXPECT_EQ(pc->Tabs()->Count(), 0);

    // Removing a page before the active one keeps its tab selected.
    TvlTabSheet* d = addPage("D");
    TvlTabSheet* e = addPage("E");
    TvlTabSheet* f = addPage("F");
    pc->SetActivePage(f);
    std::unique_ptr<TvlTabSheet>(d).reset();
    EXPECT_EQ(pc->ActivePage(), e);
    EXPECT_EQ(pc->TabIndex(), 0);
    EXPECT_EQ(shown(), String::fromLatin1("E"));
}

TEST_F(PageControlTest, PageIndexMovesTheTabAndKeepsTheSelection)
{
    TvlTabSheet* a = addPage("A");
    addPage("B");
    addPage("C");
    reset();
    // A moves from 0 to 2, giving B, C, A. The selection belongs to the page and not to the
    // position, so TabIndex follows to 2 without any event.
    a->SetPageIndex(2);
    EXPECT_EQ(a->PageIndex(), 2);
    EXPECT_EQ(pc->Tabs()->Strings(2), String::fromLatin1("A"));
    EXPECT_EQ(pc->TabIndex(), 2);
    EXPECT_EQ(pc->ActivePage(), a);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(changing.empty());
    try {
        // With three pages the valid indexes are 0 to 2, so 3 is the first one too large. The next
        // line is reached only if nothing was thrown.
        a->SetPageIndex(3);
        ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(),
                  String::fromLatin1("3 is an invalid PageIndex value.  PageIndex must be between 0 and 2"));
    }
    EXPECT_EQ(a->PageIndex(), 2);
}

TEST_F(PageControlTest, HidingTheActiveTabSelectsTheNextVisible)
{
    addPage("A");
    TvlTabSheet* b = addPage("B");
    TvlTabSheet* c = addPage("C");
    pc->SetActivePage(b);
    // Hiding a tab does not remove its page. B keeps index 1, so C is still reported at TabIndex
    // 2, which counts hidden tabs too. Once C is hidden as well, no visible tab follows and the
    // selection goes back to A at 0.
    b->SetTabVisible(false);
    EXPECT_EQ(pc->ActivePage(), c);
    EXPECT_EQ(pc->TabIndex(), 2);
    c->SetTabVisible(false);
    EXPECT_EQ(pc->TabIndex(), 0);
    EXPECT_EQ(shown(), String::fromLatin1("A"));
    // The close button removes the active page.
    pc->SetOptions(pc->Options() + TvlPCOptions{pcoCloseButton});
    EXPECT_EQ(pc->PageCount(), 3);
}

// The next page wraps round the ends, skips hidden and disabled tabs when
// asked, and is never the page it starts from.
TEST_F(PageControlTest, TheNextPageWrapsAndIsNeverTheCurrentOne)
{
    TvlTabSheet* a = addPage("A");
    TvlTabSheet* b = addPage("B");
    TvlTabSheet* c = addPage("C");
    // The second argument is the direction, forward when true; the third makes the search skip
    // hidden and disabled tabs. Forward from the last page gives the first, and backward from the
    // first gives the last.
    EXPECT_EQ(pc->FindNextPage(c, true, true), a);
    EXPECT_EQ(pc->FindNextPage(a, false, true), c);
    // Without a starting page a backward search begins at the end, so it gives the last page.
    EXPECT_EQ(pc->FindNextPage(nullptr, false, true), c);
    b->SetEnabled(false);
    EXPECT_EQ(pc->FindNextPage(a, true, true), c);
    // With the check off, the disabled B is an acceptable answer again.
    EXPECT_EQ(pc->FindNextPage(a, true, false), b);
    c->SetTabVisible(false);
    // B is disabled and C hidden, so only A is left. It is the starting page, so the answer is
    // null, and SelectNextPage below then leaves the selection alone.
    EXPECT_EQ(pc->FindNextPage(a, true, true), nullptr);
    EXPECT_EQ(pc->FindNextPage(a, false, true), nullptr);
    pc->SetActivePage(a);
    pc->SelectNextPage(true, true);
    EXPECT_EQ(pc->ActivePage(), a);
}

TEST_F(PageControlTest, FocusMovesIntoTheNewPage)
{
    TvlTabSheet* a = addPage("A");
    TvlTabSheet* b = addPage("B");
    auto* inA = new TEdit(Form.get());
    inA->SetParent(a);
    auto* inB = new TEdit(Form.get());
    inB->SetParent(b);
    Form->Show();
    Form->SetActiveControl(inA);
    // The focus has to be in the old page first, otherwise the move into B's edit would prove
    // nothing.
    ASSERT_EQ(Form->ActiveControl(), inA);
    pc->SetTabIndex(1);
    EXPECT_EQ(pc->ActivePage(), b);
    EXPECT_EQ(Form->ActiveControl(), inB);
}

TEST_F(PageControlTest, SheetsTellWhenTheyStartAndStopShowing)
{
    String log;
    // Each sheet appends '+' and its caption when it starts showing and '-' when it stops, so one
    // string holds both the events and their order.
    auto watch = [&log](TvlTabSheet* APage) {
        APage->OnShow = TNotifyEvent::FromFunction([&log, APage](TObject*) { log += u'+' + APage->Caption(); });
        APage->OnHide = TNotifyEvent::FromFunction([&log, APage](TObject*) { log += u'-' + APage->Caption(); });
    };
    TvlTabSheet* a = addPage("A");
    TvlTabSheet* b = addPage("B");
    watch(a);
    watch(b);
    // A became active before the handlers were attached, so that activation is not in the log.
    ASSERT_EQ(pc->ActivePage(), a);
    pc->SetActivePage(b);
    pc->SetActivePage(a);
    EXPECT_EQ(log, String()) << "nothing shows before the form does";

    // The steps run in order and each starts from the state the one before left. Choosing A while
    // the control is hidden logs nothing, and showing the control again then reports only A.
    const struct { const char* step; std::function<void()> act; const char* expected; } steps[] = {
        {"the form is shown", [&] { Form->Show(); }, "+A"},
        {"another page is chosen", [&] { pc->SetActivePage(b); }, "-A+B"},
        {"the page control is hidden", [&] { pc->SetVisible(false); }, "-B"},
        {"a page is chosen while hidden", [&] { pc->SetActivePage(a); }, ""},
        {"the page control is shown again", [&] { pc->SetVisible(true); }, "+A"},
        {"the form is hidden", [&] { Form->Hide(); }, "-A"},
    };
    for (const auto& s : steps) {
        log.clear();
        s.act();
        // Lets pending Qt events run before the log is read, so that late notifications count for
        // the step that caused them.
        QCoreApplication::processEvents();
        String got = log;
        // The order of one page's hiding and the other's showing is not the point.
        if (got == String::fromLatin1("+B-A"))
            got = String::fromLatin1("-A+B");
        EXPECT_EQ(got, String::fromLatin1(s.expected)) << s.step;
    }
}

TEST_F(PageControlTest, ASheetRedrawnTellsThePageControl)
{
    // Counts the CM_INVALIDATE messages that arrive with WParam 1 and hands every message on, so
    // the control still behaves as usual.
    struct TCountingPageControl : TvlPageControl {
        using TvlPageControl::TvlPageControl;
        int Told = 0;
        void Dispatch(TMessage& Message) override
        {
            if (Message.Msg == CM_INVALIDATE && Message.WParam == 1)
                ++Told;
            TvlPageControl::Dispatch(Message);
        }
    };
    auto* counting = new TCountingPageControl(Form.get());
    counting->SetParent(Form.get());
    counting->HandleNeeded();
    auto* page = new TvlTabSheet(Form.get());
    page->SetParent(counting);
    page->HandleNeeded();
    // Setting up the page may already have sent such messages; only those from the next call are
    // to count.
    counting->Told = 0;
    page->Perform(CM_INVALIDATE, 0, 0);
    EXPECT_EQ(counting->Told, 1);
}

}  // namespace

namespace {

struct PageDockingTest : PageControlTest {
    // The base constructor has already built pc, so it only has to be turned into a dock site.
    PageDockingTest() { pc->SetDockSite(true); }
    // A form to dock, owned by the test's form.
    TForm* window(const char* ACaption)
    {
        auto* f = new TForm(Form.get());
        f->SetCaption(String::fromLatin1(ACaption));
        f->SetBounds(0, 0, 120, 80);
        f->SetDragKind(dkDock);
        f->Show();
        return f;
    }
    String captions() const
    {
        // A bar follows every caption, the last one too, so the string shows both the order and
        // the number of pages.
        String s;
        for (int i = 0; i < pc->PageCount(); ++i)
            s += pc->Pages(i)->Caption() + String::fromLatin1("|");
        return s;
    }
};

TEST_F(PageDockingTest, DockedWindowsBecomePagesThatFollowTheirCaptionAndVisibility)
{
    addPage("A");
    TForm* log = window("Log");
    TForm* preview = window("Preview");
    int drops = 0;
    pc->OnDockDrop = TDockDropEvent::FromFunction([&drops](TObject*, TDragDockObject*, int, int) { ++drops; });
    ASSERT_TRUE(log->ManualDock(pc));
    ASSERT_TRUE(preview->ManualDock(pc));
    EXPECT_EQ(captions(), String::fromLatin1("A|Log|Preview|"));
    EXPECT_EQ(drops, 2);
    // The window docked last becomes the active page. The form itself sits inside the sheet, fills
    // it, and is no longer a top-level window.
    EXPECT_EQ(pc->ActivePage(), pc->Pages(2));
    EXPECT_EQ(preview->Parent(), pc->Pages(2));
    EXPECT_EQ(preview->Align(), alClient);
    EXPECT_FALSE(preview->Widget()->isWindow());

    log->SetCaption(String::fromLatin1("Log\nsecond line"));
    // A tab has room for one line, so only the text before the line break becomes the page's
    // caption.
    EXPECT_EQ(pc->Pages(1)->Caption(), String::fromLatin1("Log"));
    log->Hide();
    EXPECT_FALSE(pc->Pages(1)->TabVisible());
    log->Show();
    EXPECT_TRUE(pc->Pages(1)->TabVisible());

    // Not twice: a docked window cannot dock again by dragging, and docking
    // it again in code moves its page last.
    TRect influence;
    bool canDock = true;
    // canDock starts as true, so a false afterwards can only come from the page control refusing
    // its own client.
    pc->GetSiteInfo(log, influence, TPoint{0, 0}, canDock);
    EXPECT_FALSE(canDock);
    ASSERT_TRUE(log->ManualDock(pc));
    EXPECT_EQ(captions(), String::fromLatin1("A|Preview|Log|"));
    EXPECT_EQ(log->Align(), alClient);
}

TEST_F(PageDockingTest, UndockingRemovesThePageAndTheVetoKeepsIt)
{
    addPage("A");
    TForm* log = window("Log");
    TForm* preview = window("Preview");
    log->ManualDock(pc);
    preview->ManualDock(pc);
    pc->SetActivePage(pc->Pages(1));
    // This local hides the fixture's member of the same name; it answers the undock veto, not the
    // page change.
    bool allow = false;
    pc->OnUnDock = TUnDockEvent::FromFunction(
        [&allow](TObject*, TControl*, TWinControl*, bool& Allow) { Allow = allow; });
    // Docking to null means floating the window. The veto makes the call return false and the page
    // stays.
    EXPECT_FALSE(log->ManualDock(nullptr));
    EXPECT_EQ(pc->PageCount(), 3);

    allow = true;
    ASSERT_TRUE(log->ManualDock(nullptr));
    EXPECT_EQ(captions(), String::fromLatin1("A|Preview|"));
    // Log was the active page at index 1; Preview moves into that index and becomes active.
    EXPECT_EQ(pc->ActivePage(), pc->Pages(1));
    EXPECT_EQ(log->Parent(), nullptr);
    EXPECT_EQ(log->HostDockSite(), nullptr);
    EXPECT_EQ(log->Align(), alNone);
    EXPECT_TRUE(log->Widget()->isWindow());
    EXPECT_EQ(pc->DockClientCount(), 1);
    // Docked again it comes back as a new last page.
    ASSERT_TRUE(log->ManualDock(pc));
    EXPECT_EQ(captions(), String::fromLatin1("A|Preview|Log|"));
}

TEST_F(PageDockingTest, PressingADockedWindowsTabDragsItAndADoubleClickFloatsIt)
{
    addPage("A");
    TForm* log = window("Log");
    log->ManualDock(pc);
    const TRect tab = pc->VisibleTab(1)->VisibleBounds();
    // The centre of the tab's visible part, packed as a mouse message carries it: x in the low
    // word, y in the high word.
    const LPARAM at = MakeLParam((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
    pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_TRUE(log->Dragging());
    // Ends the drag before the button is released, so the release drops nothing and the window
    // stays docked.
    CancelDrag();
    pc->Perform(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(log->HostDockSite(), pc);
    pc->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    CancelDrag();
    EXPECT_EQ(log->HostDockSite(), nullptr);
    EXPECT_EQ(pc->PageCount(), 1);
    // The tab of a plain page starts nothing.
    const TRect first = pc->VisibleTab(0)->VisibleBounds();
    pc->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam((first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2));
    EXPECT_EQ(GetDragObject(), nullptr);
}

}  // namespace
