// Tests of the tab model, the layout and the painter's shared machinery,
// on a window-less test control and a painter with fixed metrics.
#include <QImage>
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "tests/ui/controls/vlPCTestControl.h"
#include "ui/controls/vlPC.h"

namespace {

// A tab is as long as its caption's number; every tab is 20 high.
class TestPainter : public TvlPCCustomPainter {
public:
    // Ties the painter to the registry: a holder of this object can build a TestPainter for a
    // control without naming the type.
    struct Class : TvlPCPainterClassInfo {
        std::unique_ptr<TvlPCCustomPainter> Create(TvlPCTabControlCore* AParent) const override
        { return std::make_unique<TestPainter>(AParent); }
    };
    // One shared static object stands for the class, so its address serves as identity.
    // PainterClass() returns it, and the registry test compares pointers against it.
    static const Class& Instance() { static const Class c; return c; }
    using TvlPCCustomPainter::TvlPCCustomPainter;
    TvlPCPainterClass PainterClass() const override { return &Instance(); }

    // The control's TabWidth wins when it is above zero. Otherwise the caption is parsed as a
    // number, and a caption that is not a number yields 0, so tests with real words set TabWidth
    // first.
    int CalculateTabNormalWidth(TvlTab* ATab) override
    {
        return ParentControl()->TabWidth() > 0 ? ParentControl()->TabWidth() : ATab->Caption().toInt();
    }
    int CalculateTabNormalHeight() override { return 20; }
    // Rows lie inside a margin on all four sides. With the default margin a 220 wide control
    // offers 220 - 20 = 200 along the row, or 160 once buttons are requested. Tabs at the left or
    // right run along the height instead. RowsRect is not reduced for the buttons; only RowLength
    // is.
    void CalculateTabsArea(TvlPCNavigatorButtons AButtons, TvlPCTabsArea& AArea) override
    {
        const int w = ParentControl()->Width(), h = ParentControl()->Height();
        AArea.BandsRect = Rect(0, 0, w, h);
        AArea.RowsRect = Rect(Margin, Margin, w - Margin, h - Margin);
        const bool sides = tabPosition() == tpLeft || tabPosition() == tpRight;
        AArea.RowLength = (sides ? h : w) - 2 * Margin - (AButtons.Empty() ? 0 : ButtonsWidth);
        AArea.MinBandsDistance = 4;
    }
    void GetTabsDistance(TPoint& D) override { D = Distance; }
    // A fixed extent is given as Top whatever side the tabs are on, and the caller turns it to the
    // real side. A negative FixedExtent falls through to the base calculation.
    void GetTabsAreaExtents(TRect& E) override
    {
        if (FixedExtent >= 0)
            E = Rect(0, FixedExtent, 0, 0);
        else
            TvlPCCustomPainter::GetTabsAreaExtents(E);
    }
    int GetFrameWidth() override { return 2; }
    void GetTabImageOffsets(int, std::array<int, 4>& O) override { O = {0, 2, 0, 2}; }
    void GetTabImageOnlyOffsets(int, std::array<int, 2>& O) override { O = {0, 0}; }
    void GetTabTextOffsets(int, std::array<int, 4>& O) override { O = {0, 1, 0, 1}; }
    TPoint GetGoDialogPopupPosition(const TSize&) override { return TPoint(); }
    int GetImageTextDistance(int) override { return 6; }
    int GetMinTabWidth(int) override { return MinTabWidth; }
    void GetAuxiliaryOffsets(std::array<int, 2>& P) override { P = {0, 0}; }
    TColor GetTabBodyColor(int) override { return clBtnFace; }
    void GetTabTextMargins(int, std::array<int, 2>& M) override { M = {Margin1, 4}; }
    void GetCompactTabTextMargins(int, std::array<int, 2>& M) override { M = {2, 2}; }
    // Nothing is painted here. The rectangles are only stored, so a test can read them back
    // through ContentLayout() after CalculateTabContentRects().
    void SetTabContentRects(int AVisibleIndex, const TRect& I, const TRect& T) override
    {
        FContentLayout.VisibleIndex = AVisibleIndex;
        FContentLayout.ImageRect = I;
        FContentLayout.TextRect = T;
    }
    bool GetNavigatorButtonAt(int, int, TvlPCNavigatorButton&) override { return false; }
    // Records the request instead of drawing, which lets a test tell a repaint of one tab from a
    // full layout.
    void RepaintTab(int AVisibleIndex, TvlPCTabChangeKind AKind) override { Repaints.push_back({AVisibleIndex, AKind}); }
    std::vector<std::pair<int, TvlPCTabChangeKind>> Repaints;
    bool IsMainTab(int AVisibleIndex) override { return tab(AVisibleIndex)->IsMain(); }
    void PaintNavigatorButtons() override {}
    void PaintFrame() override {}
    void PaintTabs() override {}
    void GetGoDialogButtonBounds(TRect& R) override { R = TRect(); }

    int Margin = 10;
    int ButtonsWidth = 40;
    int MinTabWidth = 10;
    int Margin1 = 4;
    // A value of -1 means that the base class computes the extents; 0 is already a valid fixed
    // extent.
    int FixedExtent = -1;
    TPoint Distance;
};

// The fixture control with the fixed-metrics painter; tabs are added by length.
class LayoutControl : public TestControl {
public:
    explicit LayoutControl(int AWidth = 220, int AHeight = 200) : TestControl(AWidth, AHeight)
    {
        // Every LayoutControl gets a TestPainter here, and the unchecked cast in painter() relies
        // on that. Giving the control another kind of painter would break the cast.
        SetPainter(std::make_unique<TestPainter>(this));
    }
    TestPainter* painter() const { return static_cast<TestPainter*>(Painter()); }
    // Counts each run before passing it on, whether a test calls it directly or the control
    // triggers it after a change. Tests therefore compare against a saved count, not against zero.
    void RecalculateLayout() override
    {
        ++Layouts;
        TestControl::RecalculateLayout();
    }
    // Switches on page control behaviour, in which hiding the selected tab has to move the
    // selection to another tab.
    bool NeedsVisibleSelection() const override { return PageControl; }
    int Layouts = 0;
    bool PageControl = false;
    void addTabs(std::initializer_list<int> ALengths)
    {
        // The adds are bracketed as one update. The tabs are usable as soon as EndUpdate()
        // returns, and tests read the layout straight after this call.
        Tabs()->BeginUpdate();
        for (int l : ALengths)
            Tabs()->Add(String::number(l));
        Tabs()->EndUpdate();
    }
    // Counts visible tabs by Row(), not by VisibleRow(), so moving rows about on screen does not
    // alter the result. Each Row() must be below RowCount(), since it indexes the vector directly;
    // call it on a finished layout.
    std::vector<int> rowSizes() const
    {
        std::vector<int> sizes(size_t(RowCount()), 0);
        for (int v = 0; v < VisibleTabList()->Count(); ++v)
            ++sizes[size_t(VisibleTab(v)->Row())];
        return sizes;
    }
    // Reads NormalWidth() in visible order. For rotated tabs this is the size across the row, so
    // stretching along the row does not show here.
    std::vector<int> widths() const
    {
        std::vector<int> w;
        for (int v = 0; v < VisibleTabList()->Count(); ++v)
            w.push_back(VisibleTab(v)->NormalWidth());
        return w;
    }
};

// ---- model --------------------------------------------------------------------------

TEST(vlPC, VisibleTabListFindsByBisection)
{
    LayoutControl c;
    // The list must be ascending for the search to work. On a miss the position is where the value
    // would be inserted: 6 falls between 5 and 9 and gives 2, while 10 is past the end and gives
    // 3.
    c.VisibleTabList()->SetItems({2, 5, 9});
    struct Case { int value; bool found; int position; };
    for (const Case k : {Case{5, true, 1}, Case{6, false, 2}, Case{1, false, 0}, Case{10, false, 3},
                         Case{2, true, 0}, Case{9, true, 2}, Case{3, false, 1}}) {
        // The odd starting value shows up if Find() leaves the position unset, which matters most
        // for misses and for the empty list.
        int p = -7;
        EXPECT_EQ(c.VisibleTabList()->Find(k.value, p), k.found) << k.value;
        EXPECT_EQ(p, k.position) << k.value;
    }
    c.VisibleTabList()->SetItems({});
    int p = -7;
    EXPECT_FALSE(c.VisibleTabList()->Find(4, p));
    EXPECT_EQ(p, 0);
}

TEST(vlPC, ImageIndexFollowsCreationIndexAndTabsRenumber)
{
    LayoutControl c;
    c.addTabs({10, 11, 12, 13, 14});
    TvlTab* moved = c.Tabs()->GetTab(2);
    // A new tab takes its creation position as image index. While the two numbers agree there is
    // nothing worth storing, so ImageIndexStored() is false.
    EXPECT_EQ(moved->RawImageIndex(), 2);
    EXPECT_FALSE(moved->ImageIndexStored());
    // Captions now read 10, 11, 13, 14, 12. The moved tab gets index 4 but keeps image 2, and the
    // difference makes the image index a stored value.
    c.Tabs()->Move(2, 4);
    EXPECT_EQ(c.Tabs()->GetTab(4), moved);
    EXPECT_EQ(moved->Index(), 4);
    EXPECT_EQ(moved->RawImageIndex(), 2);
    EXPECT_TRUE(moved->ImageIndexStored());
    EXPECT_EQ(c.Tabs()->GetTab(2)->Index(), 2);
    // Inserting in front shifts the moved tab from 4 to 5. Deleting index 1 then removes caption
    // 10, which leaves 30, 11, 13, 14, 12 and brings the tab back to 4.
    c.Tabs()->Insert(0, String::fromLatin1("30"));
    EXPECT_EQ(moved->Index(), 5);
    EXPECT_EQ(c.Tabs()->GetTab(0)->RawImageIndex(), 0);
    c.Tabs()->Delete(1);
    EXPECT_EQ(moved->Index(), 4);
    EXPECT_EQ(c.Tabs()->Strings(1), String::fromLatin1("11"));
    // Any negative image index tried here is reduced to -1, the value for no image.
    moved->SetImageIndex(-5);
    EXPECT_EQ(moved->RawImageIndex(), -1);
    // Destroying a tab directly takes it out of the list once.
    const int before = c.Tabs()->Count();
    c.SetTrackingTabDirect(2);
    delete c.Tabs()->GetTab(0);
    EXPECT_EQ(c.Tabs()->Count(), before - 1);
    EXPECT_EQ(moved->Index(), 3);
    EXPECT_EQ(c.TrackingTab(), 2);  // another tab's mark stays
    // The tracking number is 2 at this point, so destroying the tab at 2 resets it to -1.
    // Destroying tab 0 earlier left the number as it was.
    delete c.Tabs()->GetTab(2);
    EXPECT_EQ(c.TrackingTab(), -1);
}

TEST(vlPC, FirstTabSelectsItselfAndHiddenTabsLeaveTheVisibleList)
{
    LayoutControl c;
    c.Tabs()->Add(String::fromLatin1("50"));
    EXPECT_EQ(c.TabIndex(), 0);
    c.addTabs({50, 50, 50});
    // The visible list now holds tabs 0, 2 and 3, so tab 2 moves up to visible position 1. The
    // hidden tab keeps its place in the full list and reports -1 as its visible index.
    c.Tabs()->GetTab(1)->SetVisible(false);
    EXPECT_EQ(c.VisibleTabList()->Count(), 3);
    EXPECT_EQ(c.VisibleTabList()->IndexOf(2), 1);
    EXPECT_EQ(c.Tabs()->GetTab(1)->VisibleIndex(), -1);
    // A non-multi-select style ignores selecting any tab but the current one.
    c.Tabs()->GetTab(2)->SetSelected(true);
    EXPECT_FALSE(c.Tabs()->GetTab(2)->Selected());
    c.Tabs()->GetTab(0)->SetSelected(true);
    EXPECT_TRUE(c.Tabs()->GetTab(0)->Selected());
}

TEST(vlPC, ChangesRelayoutOrRepaintOneTab)
{
    LayoutControl c;
    c.addTabs({50, 60});
    c.SetTabWidth(70);  // every caption gives the same width
    c.RecalculateLayout();
    // The count is saved after the explicit layout, so only what follows is measured.
    const int layouts = c.Layouts;
    c.Tabs()->GetTab(1)->SetCaption(String::fromLatin1("61"));
    EXPECT_EQ(c.Layouts, layouts);
    // The new caption leaves the width at 70, so no bounds can move and repainting that one tab is
    // enough.
    ASSERT_EQ(c.painter()->Repaints.size(), 1u);
    EXPECT_EQ(c.painter()->Repaints[0], std::make_pair(1, tckContent));
    c.SetTabWidth(0);
    c.RecalculateLayout();
    c.Tabs()->GetTab(1)->SetCaption(String::fromLatin1("80"));
    // One run is the explicit call above and the other comes from the caption change, as the width
    // goes from 61 to 80. SetTabWidth() adds none, which is why tests call RecalculateLayout()
    // after it.
    EXPECT_EQ(c.Layouts, layouts + 2);
    EXPECT_EQ(c.VisibleTab(1)->NormalWidth(), 80);
    c.Tabs()->GetTab(0)->SetColor(clRed);
    EXPECT_EQ(c.painter()->Repaints.back(), std::make_pair(0, tckColor));
}

TEST(vlPC, HidingTheSelectedTabOfAPageControlSelectsTheNextOne)
{
    LayoutControl c;
    c.PageControl = true;
    c.addTabs({40, 40, 40});
    // The direct setter changes the index alone, so UpdateMainTab() has to follow before the
    // hiding is tried.
    c.SetTabIndexDirect(1);
    c.Tabs()->UpdateMainTab();
    c.Tabs()->GetTab(1)->SetVisible(false);
    EXPECT_EQ(c.TabIndex(), 2);
    c.Tabs()->UpdateMainTab();
    // No visible tab follows tab 2 and tab 1 is already hidden, so the search turns back and ends
    // at tab 0.
    c.Tabs()->GetTab(2)->SetVisible(false);
    EXPECT_EQ(c.TabIndex(), 0);
}

TEST(vlPC, ErrorsCarryTheirTexts)
{
    LayoutControl c;
    c.addTabs({10, 20});
    EXPECT_EQ(raisedMessage([&] { c.Tabs()->GetTab(5); }), String::fromLatin1("TvlTabs.GetTab: Tab's index (5) out of bounds"));
    EXPECT_EQ(raisedMessage([&] { c.Tabs()->Strings(-1); }), String::fromLatin1("TvlTabs.Get: Tab's index (-1) out of bounds"));
    EXPECT_EQ(raisedMessage([&] { c.Tabs()->Insert(3, String()); }),
              String::fromLatin1("TvlTabs.Insert: Tab's index (3) out of bounds"));
    EXPECT_EQ(raisedMessage([&] { c.Tabs()->Delete(2); }), String::fromLatin1("TvlTabs.Delete: Tab's index (2) out of bounds"));
    // Two visible tabs give the range 0 to 1 in the text. The upper bound is the count less one.
    EXPECT_EQ(raisedMessage([&] { c.VisibleTabList()->GetTab(2); }),
              String::fromLatin1("TvlVisibleTabList.GetTab: TabVisibleIndex (2) must be between 0 and 1"));
    EXPECT_EQ(raisedMessage([&] { GetVisibleTab(c.Tabs(), -1); }),
              String::fromLatin1("TvlTabs.GetVisibleTab: TabVisibleIndex (-1) must be between 0 and 1"));
    // With no tabs left a range would read 0 to -1, so the empty list has a message of its own.
    c.Tabs()->Clear();
    EXPECT_EQ(raisedMessage([&] { c.VisibleTabList()->GetTab(0); }),
              String::fromLatin1("TvlVisibleTabList.GetTab: There are no visible tabs"));
}

TEST(vlPC, SlantsReportOnlyChanges)
{
    TvlTabSlants s;
    int changes = 0;
    s.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    // These two values equal the defaults, so neither setter has anything to report.
    s.SetKind(skSlant);
    s.SetPositions({spLeft});
    EXPECT_EQ(changes, 0);
    TvlTabSlants other;
    other.SetKind(skCutCorner);
    other.SetPositions({spLeft, spRight});
    // Kind and positions both differ from the source, and each reports its own change, hence 2.
    // The source has no handler, so its own setters are not counted.
    s.Assign(&other);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(s.Kind(), skCutCorner);
}

// ---- layout -------------------------------------------------------------------------

TEST(vlPC, RowsAreBalancedThenStretched)
{
    LayoutControl c;  // rows of 200
    c.SetMultiLine(true);
    c.addTabs({60, 60, 60, 60, 60, 60, 60, 60, 60, 60});
    // Three tabs of 60 fit in 200, so ten need four rows. Plain filling would give 3, 3, 3, 1;
    // balancing keeps the row count and evens it out to 3, 3, 2, 2.
    EXPECT_EQ(c.rowSizes(), (std::vector<int>{3, 3, 2, 2}));
    // Stretching divides the row evenly and gives the remainder to the last tab: 200 / 3 is 66,
    // with 2 left over, so the third becomes 68. Rows of two divide exactly into 100 each.
    EXPECT_EQ(c.widths(), (std::vector<int>{66, 66, 68, 66, 66, 68, 100, 100, 100, 100}));
    // The rows are laid end to end from the start of the rows rectangle.
    EXPECT_EQ(c.VisibleTab(1)->NormalBounds().Left, 76);
    // The row ends at margin 10 + 200. This holds only if the rounding remainder is handed out.
    EXPECT_EQ(c.VisibleTab(2)->NormalBounds().Right, 210);

    // Ragged rows skip the stretching but, unlike rotated ones, are still balanced.
    c.SetRaggedRight(true);
    c.RecalculateLayout();
    EXPECT_EQ(c.rowSizes(), (std::vector<int>{3, 3, 2, 2}));
    EXPECT_EQ(c.widths(), std::vector<int>(10, 60));

    c.SetRotate(true);  // rotated: lengths are the tab height (20), rows of 200
    c.SetTabWidth(0);
    c.RecalculateLayout();
    // Ten tabs of 20 fill exactly 200, which still counts as fitting.
    EXPECT_EQ(c.RowCount(), 1);
}

TEST(vlPC, RotatedRaggedRowsAreNeitherBalancedNorStretched)
{
    LayoutControl c(80, 200);  // with Rotate every tab is 20 long: three per row of 60
    c.SetMultiLine(true);
    c.SetRotate(true);
    c.SetRaggedRight(true);
    c.addTabs({30, 45, 30, 30});
    // Three tabs of 20 fill the 60 and the fourth wraps. Without balancing the single tab stays
    // alone in its row.
    EXPECT_EQ(c.rowSizes(), (std::vector<int>{3, 1}));
    EXPECT_EQ(c.RowHeight(), 45);  // the widest tab
    c.SetRaggedRight(false);
    c.RecalculateLayout();
    EXPECT_EQ(c.rowSizes(), (std::vector<int>{2, 2}));
    // The widths lie across the row here, so they keep their caption values and are not evened out
    // to the row height of 45.
    EXPECT_EQ(c.widths(), (std::vector<int>{30, 45, 30, 30}));
}

TEST(vlPC, OversizeTabStandsAloneCutToTheRow)
{
    LayoutControl c;
    c.SetMultiLine(true);
    c.addTabs({60, 60, 250, 60});
    // The 250 tab cannot share a row of 200. It closes the row before it and forces the last tab
    // into a new one.
    EXPECT_EQ(c.rowSizes(), (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(c.VisibleTab(2)->NormalWidth(), 200);
    // A minimum width at or above the row keeps the tab's own width.
    c.painter()->MinTabWidth = 200;
    // Setting a painter field notifies nobody, so the layout has to be run again by hand.
    c.RecalculateLayout();
    EXPECT_EQ(c.VisibleTab(2)->NormalWidth(), 250);
}

TEST(vlPC, SelectedRowGoesNextToThePage)
{
    LayoutControl c;
    c.SetMultiLine(true);
    c.addTabs({100, 100, 100, 100, 100, 100});  // three rows of two
    c.SetMainTabDirect(4);
    c.RecalculateLayout();
    // Tab 4 is in the third row, which already borders the page, so the rows keep their order and
    // its top is margin 10 plus two rows of 20.
    EXPECT_EQ(c.VisibleTab(4)->VisibleRow(), 2);
    EXPECT_EQ(c.VisibleTab(0)->VisibleRow(), 0);
    EXPECT_EQ(c.VisibleTab(2)->VisibleRow(), 1);
    EXPECT_EQ(c.LeadingRowCount(), 3);
    EXPECT_EQ(c.VisibleTab(4)->NormalBounds().Top, 10 + 2 * 20);

    c.SetMainTabDirect(2);
    c.SetScrollOpposite(true);
    c.RecalculateLayout();
    // Tab 2 is in the second row, so the first two rows stay at the top and the row after the
    // selected one goes to the opposite side.
    EXPECT_EQ(c.LeadingRowCount(), 2);
    EXPECT_TRUE(c.HasOppositeRows());
    EXPECT_EQ(c.VisibleTab(4)->Side(), tpBottom);
    EXPECT_EQ(c.VisibleTab(4)->NormalBounds().Bottom, 190);
    // The leading band covers the margin and two rows, 10 + 40 = 50. The trailing band covers one
    // row and the margin at the bottom, 200 - 30 = 170. Both span the full control width.
    EXPECT_EQ(c.LeadingBandRect(), Rect(0, 0, 220, 50));
    EXPECT_EQ(c.TrailingBandRect(), Rect(0, 170, 220, 200));
}

TEST(vlPC, SingleRowScrollsAndFillsFromTheEnd)
{
    LayoutControl c;  // 200 without buttons, 160 with them
    c.addTabs({50, 50, 50, 50, 50});
    // Five tabs of 50 need 250, more than 200, so buttons appear and shorten the row to 160. Three
    // tabs fit whole and the fourth shows only 10, yet it still counts as the last visible tab.
    EXPECT_TRUE(c.NavigatorButtons().Contains(nbTopLeft));
    EXPECT_EQ(c.FirstVisibleTab(), 0);
    EXPECT_EQ(c.LastVisibleTab(), 3);
    EXPECT_FALSE(c.IsLastTabFullyVisible());
    EXPECT_EQ(c.NavigatorButtonState(nbTopLeft), nbsDisabled);
    c.SetFirstVisibleTabDirect(4);
    c.RecalculateLayout();
    // Starting at tab 4 would leave most of the row empty, so earlier tabs are pulled in while
    // they fit whole. Tabs 2 to 4 take 150 of 160; a fourth would need 200.
    EXPECT_EQ(c.FirstVisibleTab(), 2);
    EXPECT_EQ(c.LastVisibleTab(), 4);
    EXPECT_EQ(c.VisibleTab(4)->NormalBounds().Right, 10 + 150);
    EXPECT_EQ(c.NavigatorButtonState(nbBottomRight), nbsDisabled);
    // Tabs scrolled off before the first visible one get an empty rectangle, so they cannot be
    // hit.
    EXPECT_EQ(c.VisibleTab(0)->VisibleBounds(), TRect());

    c.SetOptions(c.Options() + TvlPCOptions{pcoNoArrows});
    c.RecalculateLayout();
    EXPECT_FALSE(c.NavigatorButtons().Contains(nbTopLeft));

    // Too small: no tabs, no bands.
    c.W = 15;
    // The width of 15 is less than the two margins of 10, which leaves no positive row length.
    c.RecalculateLayout();
    EXPECT_TRUE(c.LeadingBandRect().IsEmpty());
    EXPECT_EQ(c.GetTabVisibleIndexAt(12, 12), -1);
}

TEST(vlPC, MakeTabVisibleAndHitTest)
{
    LayoutControl c;
    c.addTabs({50, 50, 50, 50, 50});
    c.MakeTabVisible(4);
    EXPECT_EQ(c.FirstVisibleTab(), 2);
    c.RecalculateLayout();
    // Tab 2 is now the first in the row and covers 10 to 60 across and 10 to 30 down. The point at
    // 35 is below it and hits nothing.
    EXPECT_EQ(c.GetTabVisibleIndexAt(15, 15), 2);
    EXPECT_EQ(c.GetTabVisibleIndexAt(15, 35), -1);
    c.MakeTabVisible(0);
    EXPECT_EQ(c.FirstVisibleTab(), 0);
}

TEST(vlPC, FitLengthCountsTheSpareRoom)
{
    LayoutControl c(500, 100);  // the row offers 480
    c.painter()->Distance = Point(10, 0);
    c.addTabs({100, 100, 100, 90});  // 390 + 3 gaps = 420
    // The result is the length the control would need: tabs and gaps of 420 plus margins of 20.
    // With the fifth tab it is 530 + 20 = 550, more than the 500 available, and the room for
    // buttons is not counted.
    EXPECT_EQ(c.GetTabsFitLength(), 440);
    EXPECT_TRUE(c.IsLastTabFullyVisible());
    c.Tabs()->Add(String::fromLatin1("100"));
    EXPECT_EQ(c.GetTabsFitLength(), 550);
    EXPECT_FALSE(c.IsLastTabFullyVisible());
}

TEST(vlPC, ReversedRowsAndSidesOfLeftTabs)
{
    LayoutControl c(200, 220);
    c.SetTabPosition(tpLeft);  // vertical captions reading upwards: reversed row
    c.addTabs({60, 60});
    EXPECT_TRUE(c.isReversedRow());
    EXPECT_EQ(c.captionKind(), 1);
    // A reversed row starts at the bottom margin, 220 - 10 = 210, and runs upwards, so the first
    // tab covers 150 to 210 and the second ends where the first begins.
    EXPECT_EQ(c.VisibleTab(0)->NormalBounds(), Rect(10, 150, 30, 210));
    EXPECT_EQ(c.VisibleTab(1)->NormalBounds(), Rect(10, 90, 30, 150));
    EXPECT_EQ(c.VisibleTab(0)->Orientation(), 4);
    c.SetOptions(c.Options() + TvlPCOptions{pcoTopToBottomText});
    c.RecalculateLayout();
    EXPECT_FALSE(c.isReversedRow());
    EXPECT_EQ(c.VisibleTab(0)->NormalBounds(), Rect(10, 10, 30, 70));
    EXPECT_EQ(c.VisibleTab(0)->Orientation(), 5);
    c.SetTabPosition(tpRight);
    c.RecalculateLayout();
    // The row keeps its direction from the top, but its depth of 20 is measured from the right
    // margin: 200 - 10 = 190, less 20 gives 170.
    EXPECT_EQ(c.VisibleTab(0)->NormalBounds(), Rect(170, 10, 190, 70));
    EXPECT_EQ(c.VisibleTab(0)->Orientation(), 8);
}

TEST(vlPC, RotateExtentsAndPointMapping)
{
    // Four different numbers make each move traceable. The top extent, 2, ends up on the side
    // where the tabs are: Bottom for tpBottom, Left for tpLeft, Right for tpRight.
    const TRect e = Rect(1, 2, 3, 4);
    EXPECT_EQ(RotateExtents(e, tpTop), e);
    EXPECT_EQ(RotateExtents(e, tpBottom), Rect(3, 4, 1, 2));
    EXPECT_EQ(RotateExtents(e, tpLeft), Rect(2, 3, 4, 1));
    EXPECT_EQ(RotateExtents(e, tpRight), Rect(4, 1, 2, 3));
    // Points are mirrored on the last pixel inside the rectangle, not on its edge. For tpBottom, y
    // 21 is 1 below the top and becomes 29 - 1 = 28. For the sides the axes swap as well: x offset
    // 2 gives y 29 - 2 = 27.
    const TRect r = Rect(10, 20, 50, 30);
    struct Case { TvlTabPosition pos; TPoint expected; };
    for (const Case k : {Case{tpTop, Point(12, 21)}, Case{tpBottom, Point(12, 28)}, Case{tpLeft, Point(41, 27)},
                         Case{tpRight, Point(18, 27)}}) {
        TPoint p = Point(12, 21);
        TvlPCCustomPainter::MapPointToTabPosition(r, p, k.pos);
        EXPECT_EQ(p, k.expected) << int(k.pos);
    }
}

// ---- painter machinery ------------------------------------------------------------

TEST(vlPC, PageAreaFollowsTheTabExtents)
{
    LayoutControl c;
    c.addTabs({50});
    c.painter()->FixedExtent = 24;
    TRect r;
    c.Painter()->GetPageArea(r);
    EXPECT_EQ(r.Top, 24);
    c.SetShowFrame(true);
    c.Painter()->GetPageArea(r);
    // The frame of 2 is taken off on every side after the tab extent, so the top is 24 + 2 and the
    // right is 220 - 2.
    EXPECT_EQ(r, Rect(2, 26, 218, 198));
    c.SetTabPosition(tpLeft);
    c.Painter()->GetPageArea(r);
    // The same fixed extent now applies to the left side, which shows that it is turned to the tab
    // position afterwards.
    EXPECT_EQ(r.Left, 26);
    // The base extents come from the leading band.
    c.painter()->FixedExtent = -1;
    c.SetShowFrame(false);
    c.SetTabPosition(tpTop);
    // The band bounds come from a stored layout, unlike the fixed extent, so they must be renewed
    // before GetPageArea() reads them. One row gives 10 + 20 = 30.
    c.RecalculateLayout();
    c.Painter()->GetPageArea(r);
    EXPECT_EQ(r.Top, c.LeadingBandRect().Bottom);
    EXPECT_EQ(r.Top, 30);
}

TEST(vlPC, WithoutAPainterThePageIsTheWholeControl)
{
    TestControl c(220, 200);  // no style has given it a painter
    c.Tabs()->Add(QStringLiteral("one"));
    // Both queries must cope with a missing painter, even when tabs have been added: the page
    // takes all the room and the fit length is 0.
    EXPECT_EQ(c.GetDisplayRect(), Rect(0, 0, 220, 200));
    EXPECT_EQ(c.GetTabsFitLength(), 0);
}

TEST(vlPC, ContentRectanglesPlaceImageAndCaption)
{
    LayoutControl c(400, 100);
    TImageList images(nullptr);
    TBitmap strip;
    strip.SetSize(48, 16);
    images.Add(&strip, nullptr);
    c.ImageList()->SetBaseImages(&images);
    c.SetImageBorder(2);
    // The caption is not a number, so without a fixed width the tab would have length 0.
    c.SetTabWidth(150);
    c.Tabs()->Add(String::fromLatin1("Caption text"));
    c.SetTabCaptionAlignment(taLeftJustify);
    c.Painter()->CalculateTabContentRects(0);
    // A reference to the painter's own record, so the checks further down see the results of each
    // later calculation.
    const TvlPCTabContentLayout& l = c.Painter()->ContentLayout();
    const int textWidth = c.Canvas()->TextWidth(String::fromLatin1("Caption text"));
    // The image takes 16 plus a border of 2 on both sides, and the distance to the text adds 6,
    // which makes 26.
    const int content = 26 + textWidth;
    const int start = 10 + 4 + (150 - 8 - content) / 2;  // tab left, first margin, centred
    EXPECT_EQ(l.ImageRect, Rect(start + 2, 12, start + 18, 28));
    EXPECT_EQ(l.TextRect.Left, start + 26);
    EXPECT_EQ(l.TextRect.Width(), textWidth);

    // Too narrow: compact margins and an ellipsis.
    c.SetTabWidth(70);
    c.RecalculateLayout();
    c.Painter()->CalculateTabContentRects(0);
    // The normal margins leave 70 - 8 - 26 = 36 for the text, so the compact margins of 2 are used
    // and leave 40. The image starts at tab left, compact margin and border.
    EXPECT_EQ(l.ImageRect.Left, 10 + 2 + 2);
    EXPECT_LE(l.TextRect.Width(), 70 - 4 - 26);
    EXPECT_GT(l.TextRect.Width(), 0);
    EXPECT_EQ(l.TextRect.Left, 10 + 2 + 26);
    // No room for a single character: an empty caption rectangle.
    c.SetTabWidth(32);
    c.RecalculateLayout();
    c.Painter()->CalculateTabContentRects(0);
    // After margins of 4 and the image part of 26, only 2 of the 32 remain.
    EXPECT_EQ(l.TextRect.Width(), 0);
    c.ImageList()->SetBaseImages(nullptr);
}

TEST(vlPC, ImageListRaisesAndCachesTurnedImages)
{
    LayoutControl c;
    TImageList images(nullptr);
    EXPECT_EQ(raisedMessage([&] { c.ImageList()->Draw(c.Canvas(), 0, 0, true, clRed, 0); }),
              String::fromLatin1("TvlPCImageList.Draw: BaseImages is not assigned"));
    TBitmap strip;
    strip.SetSize(48, 16);
    images.Add(&strip, nullptr);
    c.ImageList()->SetBaseImages(&images);
    // A strip of 48 by 16 is split into three images of 16, so the valid indexes are 0 to 2.
    EXPECT_EQ(raisedMessage([&] { c.ImageList()->Draw(c.Canvas(), 0, 0, true, clRed, 5); }),
              String::fromLatin1("TvlPCImageList.Draw: Index (5) must be between 0 and 2"));
    EXPECT_EQ(raisedMessage([&] { c.ImageList()->Draw(c.Canvas(), 0, 0, true, clRed, -1); }),
              String::fromLatin1("TvlPCImageList.Draw: Index (-1) must be between 0 and 2"));
    c.ImageList()->SetRotationAngle(raPlus90);
    EXPECT_EQ(c.ImageList()->GetRotatedImageSize().cx, 16);
    c.ImageList()->Draw(c.Canvas(), 0, 0, true, clBlue, 2);
    c.ImageList()->Draw(c.Canvas(), 0, 0, true, clBlue, 2);
    // The second identical draw reuses the turned image from the first, so only one rendering is
    // counted.
    EXPECT_EQ(c.ImageList()->RenderCount(), 1);
    c.ImageList()->Draw(c.Canvas(), 0, 0, true, clRed, 2);
    c.ImageList()->Draw(c.Canvas(), 0, 0, false, clRed, 2);
    // A different colour and a different fourth argument each need their own rendering, so both
    // belong to what identifies a cached image.
    EXPECT_EQ(c.ImageList()->RenderCount(), 3);
    c.ImageList()->SetBaseImages(nullptr);
    EXPECT_EQ(c.ImageList()->GetImageSize().cx, 0);

    // The tab control may outlive its images.
    auto gone = std::make_unique<TImageList>(nullptr);
    gone->Add(&strip, nullptr);
    c.ImageList()->SetBaseImages(gone.get());
    // The images are destroyed while still attached. The list has to drop its pointer by itself,
    // and drawing then fails just as if none had been set.
    gone.reset();
    EXPECT_EQ(c.ImageList()->BaseImages(), nullptr);
    EXPECT_EQ(raisedMessage([&] { c.ImageList()->Draw(c.Canvas(), 0, 0, true, clRed, 0); }),
              String::fromLatin1("TvlPCImageList.Draw: BaseImages is not assigned"));
}

// ---- registry ---------------------------------------------------------------------

TEST(vlPC, RegistryKeepsEachClassOnceAndFreesItselfWhenEmpty)
{
    // Overrides only the style number, so the registry holds two distinct entries. The plain test
    // class is found under -1.
    struct Other : TestPainter::Class {
        TvlPCStyleID GetStyleID() const override { return 42; }
    };
    static const Other other;
    TvlPCPainterClass test = &TestPainter::Instance();
    // Other painters may already be registered in the same program, so the checks compare with
    // this count, and a factory that does not exist yet counts as 0.
    const int before = PaintersFactory() != nullptr ? PaintersFactory()->GetPainterClassCount() : 0;
    RegisterPCPainterClass(test);
    RegisterPCPainterClass(&other);
    RegisterPCPainterClass(test);
    ASSERT_NE(PaintersFactory(), nullptr);
    // Three registrations add two entries, as repeating a class has no effect.
    EXPECT_EQ(PaintersFactory()->GetPainterClassCount(), before + 2);
    EXPECT_EQ(PaintersFactory()->GetPainterClass(42), &other);
    EXPECT_EQ(PaintersFactory()->GetPainterClass(-1), test);
    UnregisterPCPainterClass(test);
    // Removing a class a second time must do nothing; in particular it must not take out the entry
    // that is still registered.
    UnregisterPCPainterClass(test);
    UnregisterPCPainterClass(&other);
    // The shared factory disappears only when its last class goes, so the expected end state
    // depends on whether it was empty at the start.
    if (before == 0)
        EXPECT_EQ(PaintersFactory(), nullptr);
    else
        EXPECT_EQ(PaintersFactory()->GetPainterClassCount(), before);

    // A separate local factory is empty whatever the shared one holds, which makes the missing
    // style certain.
    TvlPCPaintersFactory empty;
    TvlLookAndFeel look(nullptr);
    EXPECT_EQ(raisedMessage([&] { empty.GetDefaultStyleID(&look); }),
              String::fromLatin1("TvlPCPaintersFactory.GetDefaultStyleID: There are no styles registered"));
}

}  // namespace
