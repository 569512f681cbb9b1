// Tests of the tab styles: the registry's choices, the metric tables, the
// navigator buttons and offscreen pixel probes of a three-tab control.
#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Startup.h"
#include "tests/ui/controls/vlPCTestControl.h"
#include "ui/controls/vlPCPainters.h"
#include "ui/foundation/vlLookAndFeels.h"
#include "ui/foundation/vxCore.h"
#include "ui/foundation/vxOffice11.h"

namespace {

// The units the painters stand on, started once for the file.
class Units : public ::testing::Environment {
public:
    // Runs once before the first test of the program. TearDown finalizes the same list after the
    // last one, so every test here finds the units started.
    void SetUp() override
    {
        AddvxCoreUnit(FUnits);
        AddvlLookAndFeelsUnit(FUnits);
        AddvlPCPaintersUnit(FUnits);
        FUnits.Initialize();
    }
    void TearDown() override { FUnits.Finalize(); }

private:
    TStartupList FUnits;
};
// The call runs while statics are initialised, before main starts the tests. GoogleTest takes
// ownership of the environment and deletes it, so the pointer is kept only to give the call a
// place.
const auto* const units = ::testing::AddGlobalTestEnvironment(new Units);

// A look whose tab painter is a skin's.
class SkinPainter : public TvlCustomLookAndFeelPainter {
public:
    // One shared instance, created on first use, is enough: a painter class is passed around here
    // as a pointer to such an object.
    static const SkinPainter* Get() { static const SkinPainter p; return &p; }
};
class SkinLook : public TvlLookAndFeel {
public:
    SkinLook() : TvlLookAndFeel(nullptr) {}
protected:
    // Claims a painter for whatever skin name it is asked about, so naming any skin on this look
    // is enough to bring the skin's painter in.
    bool FindSkinPainter(const TvxSkinName&, TvlLookAndFeelPainterClass& APainter) const override
    {
        APainter = SkinPainter::Get();
        return true;
    }
};

// Builds a test control and gives it a painter of the wanted style: the id finds the class in the
// registry, and the factory makes an instance tied to this control. The painter is in place before
// a test adds tabs, so they are measured with that style from the start.
std::unique_ptr<TestControl> control(TvlPCStyleID AStyle, int AWidth = 200, int AHeight = 120)
{
    auto c = std::make_unique<TestControl>(AWidth, AHeight);
    c->SetPainter(PaintersFactory()->GetPainterInstance(PaintersFactory()->GetPainterClass(AStyle), c.get()));
    return c;
}

// ---- registry -------------------------------------------------------------------

TEST(vlPCPainters, RegistryFindsStylesByIdAndLook)
{
    TvlPCPaintersFactory* f = PaintersFactory();
    ASSERT_NE(f, nullptr);
    // Ids 0 and 4 have no style. The lookup answers null for them and does not throw, so a caller
    // has to check before using the class.
    EXPECT_EQ(f->GetPainterClass(0), nullptr);
    EXPECT_EQ(f->GetPainterClass(4), nullptr);
    EXPECT_EQ(f->GetPainterClass(1)->GetStyleName(), String::fromLatin1("Tabs"));
    EXPECT_EQ(f->GetPainterClass(3)->GetStyleName(), String::fromLatin1("FlatButtons"));

    TvlLookAndFeel look(nullptr);
    struct Case { TvlLookAndFeelKind kind; TvlPCStyleID style; };
    // Each kind of look maps to one style id, and the same look object is switched between kinds,
    // so the answer must follow the current kind.
    for (const Case k : {Case{lfStandard, 1}, Case{lfFlat, 7}, Case{lfUltraFlat, 6}, Case{lfOffice11, 8}}) {
        look.SetKind(k.kind);
        EXPECT_EQ(f->GetStyleIDByLookAndFeel(&look), k.style) << int(k.kind);
    }
    SkinLook skin;
    skin.SetSkinName(String::fromLatin1("Ours"));
    // The skin's painter matches no registered tab style, hence -1. GetDefaultStyleID still has to
    // give a usable style: 7 with the native flag on and 1 with it off.
    EXPECT_EQ(f->GetStyleIDByLookAndFeel(&skin), -1);
    skin.SetNativeStyle(true);
    EXPECT_EQ(f->GetDefaultStyleID(&skin), 7);
    skin.SetNativeStyle(false);
    EXPECT_EQ(f->GetDefaultStyleID(&skin), 1);
    // A null class is reported by an exception that names the method, before the null control
    // could matter.
    EXPECT_EQ(raisedMessage([&] { f->GetPainterInstance(nullptr, nullptr); }),
              String::fromLatin1("TvlPCPaintersFactory.GetPainterInstance: PCPainterClass is nil"));
}

TEST(vlPCPainters, ClassAnswersFollowTheStandardStyle)
{
    struct Case { TvlPCStyleID id; bool tabStyle, multiSelect, buttonStyle; };
    // Only the two button styles, 2 and 3, allow several selected tabs, and they are the ones that
    // are not tab styles. Id 4 is left out because it has no class.
    for (const Case k : {Case{1, true, false, false}, Case{2, false, true, true}, Case{3, false, true, true},
                         Case{5, true, false, false}, Case{6, true, false, false}, Case{7, true, false, false},
                         Case{8, true, false, false}, Case{9, true, false, false}, Case{10, true, false, false}}) {
        TvlPCPainterClass c = PaintersFactory()->GetPainterClass(k.id);
        EXPECT_EQ(c->IsTabStyle(), k.tabStyle) << k.id;
        EXPECT_EQ(c->AllowMultiSelect(), k.multiSelect) << k.id;
        EXPECT_EQ(c->IsButtonStyle(), k.buttonStyle) << k.id;
        EXPECT_TRUE(c->IsStandardPainter());
    }
}

// ---- metrics ------------------------------------------------------------------------

TEST(vlPCPainters, TabWidthsAndHeights)
{
    auto c = control(2);
    c->addTabs({""});
    // An empty caption still gives a tab 42 pixels wide in this style. A width set explicitly
    // wins, even when smaller, as the 10 below shows.
    EXPECT_EQ(c->VisibleTab(0)->NormalWidth(), 42);
    c->SetTabWidth(10);
    // The new width shows in the tabs only after the layout is computed again; the height changes
    // further down need the same call.
    c->RecalculateLayout();
    EXPECT_EQ(c->VisibleTab(0)->NormalWidth(), 10);
    const int computed = c->Tabs()->TabNormalHeight();
    // The height follows the font, eight pixels more than the text, but never less than 20: text
    // 11 high gives 19 and so 20, text 15 high gives 23.
    EXPECT_EQ(computed, std::max(20, c->Canvas()->TextHeight(String::fromLatin1("Zg")) + 8));
    // A set height can only raise the tab. Five below the computed height is ignored, five above
    // is taken as given.
    c->SetTabHeight(computed - 5);
    c->RecalculateLayout();
    EXPECT_EQ(c->Tabs()->TabNormalHeight(), computed);
    c->SetTabHeight(computed + 5);
    c->RecalculateLayout();
    EXPECT_EQ(c->Tabs()->TabNormalHeight(), computed + 5);
}

// The accelerator's '&' is drawn as an underline: a caption is as wide as its
// text without it, and its text rectangle as wide as what is drawn.
TEST(vlPCPainters, CaptionsAreMeasuredWithoutTheAcceleratorMark)
{
    // Wide enough for both tabs, so the widths come from the captions and not from a lack of room.
    auto plain = control(1, 400), marked = control(1, 400);
    plain->addTabs({"One", "Two"});
    marked->addTabs({"&One", "T&wo"});
    for (auto* c : {plain.get(), marked.get()}) {
        // These three calls belong together and in this order: choose the index, let it become the
        // main tab, then lay out. The selected tab gets larger bounds in some styles, so the
        // layout has to know which one it is.
        c->SetTabIndexDirect(0);
        c->Tabs()->UpdateMainTab();
        c->RecalculateLayout();
    }
    for (int v = 0; v < 2; ++v) {
        EXPECT_EQ(marked->VisibleTab(v)->NormalWidth(), plain->VisibleTab(v)->NormalWidth()) << v;
        // ContentLayout takes no tab index: it holds the result for the tab calculated last. Both
        // painters are therefore asked for the same tab right before the comparison.
        plain->Painter()->CalculateTabContentRects(v);
        marked->Painter()->CalculateTabContentRects(v);
        EXPECT_EQ(marked->Painter()->ContentLayout().TextRect, plain->Painter()->ContentLayout().TextRect) << v;
    }
}

TEST(vlPCPainters, MetricTablesPerStyle)
{
    struct Case { TvlPCStyleID id; TPoint distance; int frame; std::array<int, 2> margins; };
    // Each row gives the space between tabs along and across the rows, the width of the page
    // frame, and the text margins. Style 3 keeps 10 pixels between its tabs, which leaves room for
    // a separator.
    for (const Case k : {Case{1, Point(0, 0), 2, {3, 2}}, Case{2, Point(3, 3), 2, {4, 4}},
                         Case{3, Point(10, 3), 2, {4, 4}}, Case{7, Point(0, 0), 1, {3, 2}},
                         Case{5, Point(1, 6), 1, {2, 2}}, Case{6, Point(1, 6), 1, {2, 2}},
                         Case{8, Point(2, 4), 1, {2, 2}}}) {
        auto c = control(k.id);
        c->addTabs({"One", "Two"});
        // Tab 0 is made the main tab so that the margins asked for tab 1 below are those of an
        // unselected tab.
        c->SetMainTabDirect(0);
        TPoint d;
        c->Painter()->GetTabsDistance(d);
        EXPECT_EQ(d, k.distance) << k.id;
        EXPECT_EQ(c->Painter()->GetFrameWidth(), k.frame) << k.id;
        std::array<int, 2> m{};
        c->Painter()->GetTabTextMargins(1, m);
        EXPECT_EQ(m, k.margins) << k.id;
    }
}

TEST(vlPCPainters, NavigatorOrderFollowsItsPosition)
{
    // The three captions are too long for 200 pixels, so the two scroll arrows are needed beside
    // the dialog and close buttons.
    auto c = control(1, 200, 100);
    c->SetOptions(c->Options() + TvlPCOptions{pcoCloseButton, pcoGoDialog});
    c->addTabs({"A long caption", "Another long one", "And a third"});
    // The button positions belong to the standard painter and not to the general painter type;
    // style 1 is such a painter, so the cast holds.
    auto* p = static_cast<TvlPCStandardPainter*>(c->Painter());
    // Reads the positions afresh at each call, so it can be used again after every new layout.
    auto order = [&] {
        std::vector<TvlPCNavigatorButton> r;
        for (const auto& b : p->NavigatorButtonPositions())
            r.push_back(b.Button);
        return r;
    };
    EXPECT_EQ(order(), (std::vector<TvlPCNavigatorButton>{nbGoDialog, nbTopLeft, nbBottomRight, nbClose}));
    // Right-aligned: go dialog 12, arrows and close 20 wide, 20 high.
    EXPECT_EQ(p->NavigatorButtonsRect(), Rect(200 - 72, 0, 200, 20));
    // The group is 12 + 20 + 20 + 20 = 72 wide and ends at 200, so it starts at 128. The dialog
    // button takes 128 to 140 and the first arrow follows at 140.
    EXPECT_EQ(p->NavigatorButtonPositions()[1].Bounds, Rect(140, 0, 160, 20));
    c->SetNavigatorPosition(npLeftTop);
    c->RecalculateLayout();
    // At the left end the order is mirrored, so the close button is again at the outer edge and
    // the dialog button next to the tabs.
    EXPECT_EQ(order(), (std::vector<TvlPCNavigatorButton>{nbClose, nbTopLeft, nbBottomRight, nbGoDialog}));
    EXPECT_EQ(p->NavigatorButtonsRect().Left, 0);
    // The tabs now start after the 72 pixels of buttons and a gap of two.
    EXPECT_EQ(c->TabsArea().RowsRect.Left, 72 + 2);
    TvlPCNavigatorButton b;
    // The close button covers 0 to 20 and the first arrow 20 to 40, so x = 30 hits the arrow.
    ASSERT_TRUE(c->Painter()->GetNavigatorButtonAt(30, 5, b));
    EXPECT_EQ(b, nbTopLeft);
    c->SetTabPosition(tpLeft);
    c->SetNavigatorPosition(npLeftBottom);
    c->RecalculateLayout();
    EXPECT_EQ(order(), (std::vector<TvlPCNavigatorButton>{nbGoDialog, nbTopLeft, nbBottomRight, nbClose}));
    // On a side the buttons form a column 20 wide that ends at the control's bottom. It is 73
    // long, one more than the row was, so it runs from 27 to 100.
    EXPECT_EQ(p->NavigatorButtonsRect(), Rect(0, 100 - 73, 20, 100));
}

TEST(vlPCPainters, ColourArithmetic)
{
    // SetSysColors changes the colour for the whole program, so the old face colour is kept here
    // and put back below. Later tests compare pixels with it.
    const TColor face = ColorToRGB(clBtnFace);
    const int element = COLOR_BTNFACE;
    const TColor custom = RGB(240, 100, 10);
    SetSysColors(std::span<const int>(&element, 1), std::span<const TColor>(&custom, 1));
    // The row colour is computed from the button face only when this is called, so it must follow
    // every change of the system colour, the restoring one too.
    PrepareExtraFlatRowColor();
    // Every channel gains 20 and stops at 255: 240 becomes 255 rather than 260, 100 becomes 120
    // and 10 becomes 30.
    EXPECT_EQ(ExtraFlatRowColor(), RGB(255, 120, 30));
    SetSysColors(std::span<const int>(&element, 1), std::span<const TColor>(&face, 1));
    PrepareExtraFlatRowColor();
    struct Case { TColor in; int percent; TColor out; };
    // Each channel grows by the percentage of its own value and stops at 255: 100 at 20 percent
    // gives 120, while 200 at 85 percent would be 370 and gives 255. Black stays black, because a
    // share of zero is zero.
    for (const Case k : {Case{RGB(100, 50, 0), 20, RGB(120, 60, 0)}, Case{RGB(200, 200, 200), 85, RGB(255, 255, 255)},
                         Case{RGB(0, 0, 0), 50, RGB(0, 0, 0)}, Case{RGB(128, 64, 64), 0, RGB(128, 64, 64)},
                         Case{RGB(10, 20, 40), 100, RGB(20, 40, 80)}}) {
        EXPECT_EQ(BrightenColor(k.in, k.percent), k.out) << std::hex << k.in;
    }
}

// ---- pixels ----------------------------------------------------------------------

TEST(vlPCPainters, ClassicTabsOpenTheSelectedTabOntoTheFrame)
{
    auto c = control(1);
    c->addTabs({"One", "Two", "Three"});
    c->SetTabIndexDirect(1);
    c->Tabs()->UpdateMainTab();
    c->RecalculateLayout();
    const TRect main = c->VisibleTab(1)->Bounds(), other = c->VisibleTab(0)->Bounds();
    // The selected tab is drawn larger than its normal size, four pixels wider and three taller
    // than its neighbour, so it covers part of what lies around it.
    EXPECT_EQ(main.Width(), c->VisibleTab(1)->NormalWidth() + 4);
    EXPECT_EQ(main.Height(), other.Height() + 3);
    c->paint();
    // The page frame is there without ShowFrame: two lines each side.
    TRect f;
    c->Painter()->GetFrameArea(f);
    // Half way down the frame, well away from the tabs and the corners, where only the frame's
    // side lines are met.
    const int y = (f.Top + f.Bottom) / 2;
    EXPECT_EQ(c->pixel(f.Left, y), TestControl::rgb(clBtnHighlight));
    EXPECT_EQ(c->pixel(f.Left + 1, y), TestControl::rgb(cl3DLight));
    EXPECT_EQ(c->pixel(f.Right - 1, y), TestControl::rgb(cl3DDkShadow));
    EXPECT_EQ(c->pixel(f.Right - 2, y), TestControl::rgb(clBtnShadow));
    EXPECT_EQ(c->pixel(f.Left + 10, f.Bottom - 1), TestControl::rgb(cl3DDkShadow));
    // The selected tab hides the frame below itself; its neighbour does not.
    const int cx = (main.Left + main.Right) / 2;
    // The face colour in the frame's top row shows that the selected tab and the page run into
    // each other without a line between them.
    EXPECT_EQ(c->pixel(cx, f.Top), TestControl::rgb(clBtnFace));
    EXPECT_EQ(c->pixel((other.Left + other.Right) / 2, f.Top), TestControl::rgb(clBtnHighlight));
    // Outline of the selected tab: highlight left and top, dark shadow right.
    EXPECT_EQ(c->pixel(main.Left, main.Top + 5), TestControl::rgb(clBtnHighlight));
    EXPECT_EQ(c->pixel(cx, main.Top), TestControl::rgb(clBtnHighlight));
    EXPECT_EQ(c->pixel(main.Right - 1, main.Top + 5), TestControl::rgb(cl3DDkShadow));
    // Nothing is left unpainted.
    for (int x = 0; x < c->W; x += 7)
        for (int yy = 0; yy < c->H; yy += 5)
            ASSERT_NE(c->pixel(x, yy), qRgb(255, 0, 255) & 0xFFFFFF) << x << "," << yy;
}

// Where the selected tab touches the control's edge, the row it opens onto
// keeps the frame's colours at that end: highlight and light at the leading
// end, dark shadow and shadow at the trailing end.
TEST(vlPCPainters, ClassicTabsKeepTheFramesEdgeWhereTheSelectedTabTouchesIt)
{
    for (const TvlTabPosition side : {tpTop, tpBottom}) {
        for (const bool last : {false, true}) {
            SCOPED_TRACE(std::to_string(int(side)) + (last ? " last" : " first"));
            auto c = control(1, 200, 200);
            c->SetTabPosition(side);
            c->SetMultiLine(true);
            c->SetRaggedRight(false);
            // Rows stretched to the whole side: the first and last tabs touch its ends.
            c->addTabs({"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"});
            // With a single row there would be nothing to stretch, and the last tab need not reach
            // the far end.
            ASSERT_GT(c->RowCount(), 1);
            c->SetTabIndexDirect(last ? 7 : 0);
            c->Tabs()->UpdateMainTab();
            c->RecalculateLayout();
            c->paint();
            TRect f;
            c->Painter()->GetFrameArea(f);
            const TRect main = c->VisibleTab(last ? 7 : 0)->Bounds();
            // Turns the rectangle's sides into positions along and across the tab row, so the
            // checks below are written once for every side.
            const bool horizontal = side == tpTop || side == tpBottom;
            // The row (or column) of the frame the tab opens onto.
            const int line = side == tpTop ? f.Top : side == tpBottom ? f.Bottom - 1 : side == tpLeft ? f.Left : f.Right - 1;
            auto at = [&](int along) { return horizontal ? c->pixel(along, line) : c->pixel(line, along); };
            const int lead = horizontal ? f.Left : f.Top, trail = horizontal ? f.Right : f.Bottom;
            const int tabLead = horizontal ? main.Left : main.Top, tabTrail = horizontal ? main.Right : main.Bottom;
            if (!last) {
                // The case is only worth testing if the tab really covers the corner; otherwise
                // the frame's colours there would be no surprise.
                ASSERT_LE(tabLead, lead + 1);
                EXPECT_EQ(at(lead), TestControl::rgb(clBtnHighlight));
                EXPECT_EQ(at(lead + 1), TestControl::rgb(cl3DLight));
            } else {
                ASSERT_GE(tabTrail, trail - 1);
                EXPECT_EQ(at(trail - 1), TestControl::rgb(cl3DDkShadow));
                EXPECT_EQ(at(trail - 2), TestControl::rgb(clBtnShadow));
            }
        }
    }
}

TEST(vlPCPainters, ButtonStylesFrameTheirTabs)
{
    auto c = control(2);
    c->addTabs({"One", "Two", "Three"});
    c->SetTabIndexDirect(0);
    c->Tabs()->UpdateMainTab();
    c->RecalculateLayout();
    c->paint();
    // Tab 0 is selected and so pressed, tab 1 is raised. The two have the same edge colours with
    // the sides exchanged: dark on the left and light on the right when pressed.
    const TRect pressed = c->VisibleTab(0)->Bounds(), raised = c->VisibleTab(1)->Bounds();
    EXPECT_EQ(c->pixel(pressed.Left, pressed.Top + 4), TestControl::rgb(cl3DDkShadow));
    EXPECT_EQ(c->pixel(pressed.Right - 1, pressed.Top + 4), TestControl::rgb(clBtnHighlight));
    EXPECT_EQ(c->pixel(raised.Left, raised.Top + 4), TestControl::rgb(clBtnHighlight));
    EXPECT_EQ(c->pixel(raised.Right - 1, raised.Top + 4), TestControl::rgb(cl3DDkShadow));
    // The pressed tab's face is the highlight colour.
    EXPECT_EQ(c->pixel(pressed.Left + 3, pressed.Bottom - 3), TestControl::rgb(clBtnHighlight));
    // The three pixels of this style's distance between tabs appear unchanged in the layout, as
    // neither button grows when selected.
    EXPECT_EQ(raised.Left - pressed.Right, 3);
    EXPECT_EQ(c->pixel(raised.Left + 3, raised.Bottom - 3), TestControl::rgb(clBtnFace));

    // A tracked tab is pressed in every respect: frame, face, offsets.
    std::array<int, 4> before{};
    // The offsets are taken before tracking starts, to compare with the pressed ones below.
    c->Painter()->GetTabImageOffsets(1, before);
    // Tracking changes the look but not the size, so a repaint is enough and the rectangles read
    // earlier remain valid.
    c->SetTrackingTabDirect(1);
    c->paint();
    EXPECT_EQ(c->pixel(raised.Left, raised.Top + 4), TestControl::rgb(cl3DDkShadow));
    EXPECT_EQ(c->pixel(raised.Left + 3, raised.Bottom - 3), TestControl::rgb(clBtnHighlight));
    std::array<int, 4> tracked{};
    c->Painter()->GetTabImageOffsets(1, tracked);
    // The image moves one pixel with the pressed face, as the first offset shows.
    EXPECT_EQ(tracked[0], before[0] + 1);
}

TEST(vlPCPainters, FlatButtonsSeparateTabsInARow)
{
    auto c = control(3);
    c->addTabs({"One", "Two", "Three"});
    c->RecalculateLayout();
    c->paint();
    const TRect a = c->VisibleTab(0)->Bounds(), b = c->VisibleTab(1)->Bounds(), last = c->VisibleTab(2)->Bounds();
    EXPECT_EQ(b.Left - a.Right, 10);
    const int y = a.Top + 5;
    // The separator is two lines wide, shadow then highlight, in the middle of the 10 pixel gap:
    // four pixels on either side of it stay in the face colour.
    EXPECT_EQ(c->pixel(a.Right + 4, y), TestControl::rgb(clBtnShadow));
    EXPECT_EQ(c->pixel(a.Right + 5, y), TestControl::rgb(clBtnHighlight));
    EXPECT_EQ(c->pixel(a.Right + 1, y), TestControl::rgb(clBtnFace));
    // None after the last tab.
    EXPECT_NE(c->pixel(last.Right + 4, y), TestControl::rgb(clBtnShadow));

    // Turned tabs of one row have no tab at their place in a next row: no
    // separator, neither beside them nor below them.
    auto turned = control(3, 300, 160);
    turned->addTabs({"One", "Two", "Three"});
    turned->SetRotate(true);
    turned->RecalculateLayout();
    turned->paint();
    // The scan below assumes one row. If the tabs wrapped, a line between rows would be rightly
    // there.
    ASSERT_EQ(turned->VisibleTab(0)->Row(), turned->VisibleTab(2)->Row());
    int separators = 0;
    for (int v = 0; v < 3; ++v) {
        const TRect t = turned->VisibleTab(v)->Bounds();
        // Looks through the four pixels below each tab, cut off at the control's bottom so that no
        // pixel outside the image is read.
        for (int yy = t.Bottom; yy < std::min(t.Bottom + 4, turned->H); ++yy)
            for (int xx = t.Left; xx < t.Right; ++xx)
                separators += turned->pixel(xx, yy) == TestControl::rgb(clBtnShadow);
        // The last tab has no neighbour, so only two gaps are searched for a line beside the tabs.
        if (v < 2)
            for (int xx = t.Right; xx < turned->VisibleTab(v + 1)->Bounds().Left; ++xx)
                separators += turned->pixel(xx, t.Top + 5) == TestControl::rgb(clBtnShadow);
    }
    EXPECT_EQ(separators, 0);
}

TEST(vlPCPainters, FlatStyleDrawsOneLineFrames)
{
    auto c = control(7);
    c->addTabs({"One", "Two", "Three"});
    // Selecting the last tab keeps the enlarged selected tab away from tab 0, whose own edges are
    // probed below.
    c->SetTabIndexDirect(2);
    c->Tabs()->UpdateMainTab();
    c->RecalculateLayout();
    c->paint();
    TRect f;
    c->Painter()->GetFrameArea(f);
    const int y = (f.Top + f.Bottom) / 2;
    EXPECT_EQ(c->pixel(f.Left, y), TestControl::rgb(clBtnHighlight));
    EXPECT_EQ(c->pixel(f.Right - 1, y), TestControl::rgb(clBtnShadow));
    // The pixel next to the left line is already the page's face, so the frame is one line wide
    // and not two.
    EXPECT_EQ(c->pixel(f.Left + 1, y), TestControl::rgb(clBtnFace));
    const TRect t = c->VisibleTab(0)->Bounds();
    // An unselected tab has a lighter face than the page: the button face brightened by 85
    // percent.
    EXPECT_EQ(c->pixel(t.Left + 1, t.Top + 6), TestControl::rgb(BrightenColor(clBtnFace, 85)));
    // The cut corner at the top right ends the top line; the right line starts below it.
    EXPECT_EQ(c->pixel(t.Right - 2, t.Top + 1), TestControl::rgb(clBtnHighlight));
    EXPECT_EQ(c->pixel(t.Right - 1, t.Top + 2), TestControl::rgb(clBtnShadow));
}

TEST(vlPCPainters, ExtraFlatTabHeightAndSeparators)
{
    auto c = control(5, 260);
    c->addTabs({"One", "Two", "Three", "Four"});
    const int computed = c->Tabs()->TabNormalHeight();
    // 17 is the lowest height this style accepts, and it bounds the computed height too.
    EXPECT_GE(computed, 17);
    c->SetTabHeight(20);  // 20 - 4 is below 17: ignored
    c->RecalculateLayout();
    EXPECT_EQ(c->Tabs()->TabNormalHeight(), computed);
    c->SetTabHeight(30);
    c->RecalculateLayout();
    // Four pixels of the set height do not go to the tab: 30 leaves 26, which counts unless the
    // computed height is larger.
    EXPECT_EQ(c->Tabs()->TabNormalHeight(), std::max(computed, 26));
    c->SetTabHeight(0);
    c->SetTabIndexDirect(1);
    c->Tabs()->UpdateMainTab();
    c->RecalculateLayout();
    c->paint();
    // Reads the first pixel column after a tab, since a rectangle's Right lies just outside it.
    // The separator stands there if there is one.
    auto separatorAfter = [&](int v) {
        const TRect b = c->VisibleTab(v)->NormalBounds();
        return c->pixel(b.Right, b.Top + 6) == TestControl::rgb(clBtnShadow);
    };
    EXPECT_FALSE(separatorAfter(0));  // next to the selected tab
    EXPECT_FALSE(separatorAfter(1));
    // Tab 2 is the only one here with an unselected neighbour on its right, so it alone has a
    // separator.
    EXPECT_TRUE(separatorAfter(2));
    EXPECT_FALSE(separatorAfter(3));  // the last of its row
    // The row is the light face; the selected tab stands on the page strip.
    const TRect last = c->VisibleTab(3)->NormalBounds();
    // Twenty pixels past the last tab there is only the empty row, so its own colour shows.
    EXPECT_EQ(c->pixel(last.Right + 20, last.Top + 6), TestControl::rgb(ExtraFlatRowColor()));
    const TRect main = c->VisibleTab(1)->Bounds();
    EXPECT_EQ(c->pixel(main.Left, main.Top + 4), TestControl::rgb(clWhite));
    EXPECT_EQ(c->pixel(main.Right - 1, main.Top + 4), TestControl::rgb(clBlack));
    // main.Bottom is the first row of pixels below the selected tab, so this probes the page strip
    // it stands on.
    EXPECT_EQ(c->pixel(main.Left + 4, main.Bottom), TestControl::rgb(clBtnFace));
}

TEST(vlPCPainters, UltraFlatNavigatorButtons)
{
    // Narrow enough that the captions do not fit and the two arrows appear beside the dialog
    // button, three buttons in all.
    auto c = control(6, 120);
    c->SetOptions(c->Options() + TvlPCOptions{pcoGoDialog});
    c->addTabs({"A long caption", "Another long one", "And a third"});
    auto* p = static_cast<TvlPCStandardPainter*>(c->Painter());
    const auto& b = p->NavigatorButtonPositions();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].Button, nbGoDialog);
    EXPECT_EQ(b[0].Bounds.Width(), 11);
    EXPECT_EQ(b[1].Bounds.Left - b[0].Bounds.Right, 1);
    EXPECT_EQ(b[1].Bounds.Height(), 15);
    EXPECT_EQ(b[0].Bounds.Top, 3);
}

// On a disabled control the flat styles' navigator glyphs are embossed: a
// highlight copy one pixel down and right of the shadow-coloured glyph.
TEST(vlPCPainters, DisabledFlatNavigatorGlyphsAreEmbossed)
{
    for (TvlPCStyleID id : {6, 8}) {
        for (bool enabled : {true, false}) {
            auto c = control(id, 120);
            c->IsEnabled = enabled;
            c->addTabs({"A long caption", "Another long one", "And a third"});
            c->RecalculateLayout();
            c->paint();
            const auto& buttons = static_cast<TvlPCStandardPainter*>(c->Painter())->NavigatorButtonPositions();
            // Without any button the count would be zero, and the enabled case would pass without
            // testing anything.
            ASSERT_FALSE(buttons.empty());
            // Counts highlight pixels inside each button, leaving out a border of one pixel so
            // that a frame is not mistaken for a glyph. An enabled button must have none.
            int highlight = 0;
            for (const auto& b : buttons)
                for (int y = b.Bounds.Top + 1; y < b.Bounds.Bottom - 1; ++y)
                    for (int x = b.Bounds.Left + 1; x < b.Bounds.Right - 1; ++x)
                        highlight += c->pixel(x, y) == TestControl::rgb(clBtnHighlight);
            if (enabled)
                EXPECT_EQ(highlight, 0) << id;
            else
                EXPECT_GT(highlight, 0) << id;
        }
    }
}

TEST(vlPCPainters, Office11WithoutGradientUsesTheMixes)
{
    auto c = control(8, 260);
    c->SetOptions(c->Options() - TvlPCOptions{pcoGradient});
    c->addTabs({"One", "Two", "Three"});
    c->SetTabIndexDirect(0);
    c->Tabs()->UpdateMainTab();
    c->RecalculateLayout();
    c->paint();
    // Without the gradient the row is filled with one colour, the even mix of the gradient's two
    // ends.
    const TColor rowMix = vxOffice11::MixColors(Office11GradientLightColor, Office11GradientDarkColor, 50);
    const TRect last = c->VisibleTab(2)->NormalBounds();
    // Three depths are probed because a gradient could match the mix at one of them by chance, but
    // not at all three.
    for (int dy : {4, 6, 8})
        EXPECT_EQ(c->pixel(last.Right + 20, last.Top + dy), TestControl::rgb(rowMix)) << dy;
    // A tab of the default colour shows the row's plain colour behind its caption.
    EXPECT_EQ(c->pixel(last.Left + 2, last.Top + 6), TestControl::rgb(rowMix));
    const TRect main = c->VisibleTab(0)->Bounds();
    // The selected tab follows the same rule with its own pair of colours, again mixed half and
    // half.
    EXPECT_EQ(c->pixel(main.Left + 2, main.Top + 4),
              TestControl::rgb(vxOffice11::MixColors(Office11HotFaceColor, Office11HotFaceDarkColor, 50)));
}

// Every style covers the whole control, on every side, one row or several,
// also as a tabs container (the grid's level tabs).
TEST(vlPCPainters, EveryStylePaintsTheWholeControl)
{
    // Magenta left in the image counts as not painted. The mask removes the alpha byte that qRgb
    // sets, so the value can be compared with what pixel returns.
    const QRgb unpainted = qRgb(255, 0, 255) & 0xFFFFFF;
    // Two container states, nine styles, four sides and two row modes give 144 controls. Each is
    // built anew, so no state carries over from one combination to the next.
    for (bool container : {false, true})
    for (TvlPCStyleID id : {1, 2, 3, 5, 6, 7, 8, 9, 10}) {
        for (TvlTabPosition pos : {tpTop, tpBottom, tpLeft, tpRight}) {
            for (bool multiLine : {false, true}) {
                auto c = control(id, 180, 160);
                c->SetIsTabsContainer(container);
                c->SetTabPosition(pos);
                c->SetMultiLine(multiLine);
                // The dialog and close buttons are asked for as well, so the area around them is
                // part of the check.
                c->SetOptions(c->Options() + TvlPCOptions{pcoGoDialog, pcoCloseButton});
                c->addTabs({"One", "Two", "Three", "Four", "Five", "Six"});
                c->SetTabIndexDirect(4);
                c->Tabs()->UpdateMainTab();
                c->RecalculateLayout();
                c->paint();
                // The holes are counted first and checked once per control, so a failure gives one
                // message with its size and the combination instead of one for each pixel.
                int holes = 0;
                for (int y = 0; y < c->H; ++y)
                    for (int x = 0; x < c->W; ++x)
                        holes += c->pixel(x, y) == unpainted;
                EXPECT_EQ(holes, 0) << "style " << id << " side " << int(pos) << " multi " << multiLine
                                    << " container " << container;
            }
        }
    }
}

// A caption turned on a side tab sits on the tab's own gradient: the band
// along the caption's edges, where the text leaves no ink, has the colours
// of the tab just beyond the caption at the same place across the tab.
TEST(vlPCPainters, VerticalCaptionsSitOnTheTabsGradient)
{
    for (TvlPCStyleID id : {8, 9, 10}) {
        for (TvlTabPosition pos : {tpLeft, tpRight}) {
            auto c = control(id, 200, 240);
            c->SetTabPosition(pos);
            c->addTabs({"One", "Two"});
            // A tab whose caption the selected tab's overlapping end leaves free.
            TRect text;
            // Selects one tab and measures the other, number 1 - main. The loop stops as soon as
            // the caption's rectangle does not meet the selected tab, and the control stays laid
            // out for that choice when it is painted.
            for (int main : {0, 1}) {
                c->SetTabIndexDirect(main);
                c->Tabs()->UpdateMainTab();
                c->RecalculateLayout();
                c->Painter()->CalculateTabContentRects(1 - main);
                text = c->Painter()->ContentLayout().TextRect;
                TRect overlap;
                if (!IntersectRect(overlap, text, c->VisibleTab(main)->Bounds()))
                    break;
            }
            c->paint();
            ASSERT_FALSE(text.IsEmpty()) << id;
            // A turned caption is taller than it is wide. An upright one would make the comparison
            // along the height meaningless.
            ASSERT_GT(text.Height(), text.Width()) << id << ": the caption is not turned";
            // The gradient runs across the tab, so it differs between the caption's two edges.
            const int outside = text.Top - 1;
            // If both edges had the same colour, a caption on a plain background would pass too,
            // so the gradient has to be visible first.
            EXPECT_NE(c->pixel(text.Left, outside), c->pixel(text.Right - 1, outside)) << id;
            // A slanted tab's shape may cut the caption's corner: only its inside counts.
            auto* slanted = dynamic_cast<TvlPCSlantedPainter*>(c->Painter());
            // The tab that is not selected, the same one whose caption was measured in the loop
            // above.
            const int v = c->MainTabVisibleIndex() == 0 ? 1 : 0;
            // Painters without slants give no region, and then every pixel counts. For slanted
            // ones the inner region is taken, which leaves the outline's own pixels out.
            const auto region = slanted != nullptr ? slanted->GetTabRegion(v, true) : nullptr;
            for (int x : {text.Left, text.Right - 1})
                for (int y = text.Top; y < text.Bottom; ++y)
                    if (region == nullptr || region->PtInRegion(Point(x, y))) {
                        // The gradient changes only across the tab, so at a fixed x every pixel
                        // beside the text must equal the one just above the caption.
                        ASSERT_EQ(c->pixel(x, y), c->pixel(x, outside))
                            << "style " << id << " side " << int(pos) << " at " << x - text.Left << "," << y - text.Top;
                    }
        }
    }
}

TEST(vlPCPainters, SlantedOutlinesOverlapAndTheSelectedTabOwnsTheOverlap)
{
    auto c = control(9, 260);
    c->addTabs({"One", "Two", "Three"});
    c->SetTabIndexDirect(1);
    c->Tabs()->UpdateMainTab();
    c->RecalculateLayout();
    auto* p = static_cast<TvlPCSlantedPainter*>(c->Painter());
    const int H = c->Tabs()->TabNormalHeight();
    // The slant goes up one pixel for each pixel it goes right, so its length follows the tab's
    // height.
    EXPECT_EQ(p->CutValue(), H - 1);
    const TRect a = c->VisibleTab(0)->Bounds(), b = c->VisibleTab(1)->Bounds();
    // Neighbours overlap by half the cut: with tabs 20 high the cut is 19 and the second tab
    // starts 9 pixels before the first one ends.
    EXPECT_EQ(b.Left, a.Right - (H - 1) / 2);
    TPoints pts;
    TLinePositions lps;
    p->GetTabOutlinePoints(0, pts, lps);
    const int L = a.Left, T = a.Top, B = a.Bottom, W = a.Width();
    // Five points from the lower left end over the top to the lower right end. For a tab at 0,0
    // that is 60 wide and 20 high they are (0,19), (19,0), (57,0), (59,2) and (59,19): the slant,
    // the top, a corner cut by two pixels, and the right side.
    EXPECT_EQ(pts, (TPoints{Point(L, B - 1), Point(L + H - 1, T), Point(L + W - 3, T), Point(L + W - 1, T + 2),
                            Point(L + W - 1, B - 1)}));
    // One position for each line between two points, so there are four for five points. The side
    // towards the page has no line.
    EXPECT_EQ(lps, (TLinePositions{lpLT, lpT, lpRT, lpR}));
    // The outer region takes in the right outline pixels; the inner one leaves the outline out. The
    // open side towards the page closes the polygon, so the bottom row stays out.
    auto outer = p->GetTabRegion(0, false), inner = p->GetTabRegion(0, true);
    struct Probe { TPoint at; bool inOuter, inInner; };
    // The probes sit on the borders where the regions differ: the right line and the slant's upper
    // end belong to the outer region only, the two corners cut off by the slant and the bevel to
    // neither, and a point well inside to both.
    for (const Probe k : {Probe{Point(L + W - 1, B - 2), true, false}, Probe{Point(L + 5, B - 1), false, false}, Probe{Point(L + W - 1, T + 5), true, false},
                          Probe{Point(L + 2, T), false, false}, Probe{Point(L + H, T + 3), true, true},
                          Probe{Point(L + W - 2, T), false, false}, Probe{Point(L + H - 1, T), true, false}}) {
        EXPECT_EQ(outer->PtInRegion(k.at), k.inOuter) << k.at.X - L << "," << k.at.Y - T;
        EXPECT_EQ(inner->PtInRegion(k.at), k.inInner) << k.at.X - L << "," << k.at.Y - T;
    }
    // A click where the first tab and the selected one overlap selects the selected one.
    const TPoint overlap = Point(b.Left + 2, B - 2);
    // The point must lie in the first tab's rectangle as well, otherwise the click would not have
    // to choose between two tabs.
    ASSERT_TRUE(PtInRect(a, overlap));
    EXPECT_EQ(c->GetTabVisibleIndexAt(overlap.X, overlap.Y), 1);
    // Near the lower left end only the first tab is present, so it is still the one found there.
    EXPECT_EQ(c->GetTabVisibleIndexAt(a.Left + 3, B - 2), 0);
    c->paint();
    const TRect last = c->VisibleTab(2)->Bounds();
    EXPECT_EQ(c->pixel(last.Right - 1, last.Top + 6), TestControl::rgb(clBtnShadow));
    // A point on the slant: it starts at the bottom row, one above Bottom, and climbs one pixel
    // per column, so three columns in it is at Bottom - 4.
    EXPECT_EQ(c->pixel(a.Left + 3, a.Bottom - 4), TestControl::rgb(clBtnShadow));
    // The selected tab's mark along its outer edge.
    EXPECT_EQ(c->pixel((b.Left + b.Right) / 2, b.Top + 2), TestControl::rgb(clHighlight));
}

TEST(vlPCPainters, CutCornerSlants)
{
    auto c = control(9, 260);
    c->TabSlants()->SetKind(skCutCorner);
    // With no slanted positions both ends are plain, and the corner is cut by only the usual two
    // pixels.
    c->TabSlants()->SetPositions({});
    c->addTabs({"One", "Two"});
    auto* p = static_cast<TvlPCSlantedPainter*>(c->Painter());
    TPoints pts;
    TLinePositions lps;
    p->GetTabOutlinePoints(0, pts, lps);
    TRect a = c->VisibleTab(0)->Bounds();
    EXPECT_EQ(pts[1], Point(a.Left, a.Top + 2));
    EXPECT_EQ(pts[2], Point(a.Left + 2, a.Top));
    c->TabSlants()->SetPositions({spLeft, spRight});
    c->RecalculateLayout();
    // The new slants change the layout, so the rectangle is read again before the outline is
    // compared with it.
    a = c->VisibleTab(0)->Bounds();
    p->GetTabOutlinePoints(0, pts, lps);
    // A cut corner takes six pixels at each chosen end. The outline is then symmetrical, and point
    // 4 is the lower end of the right cut.
    EXPECT_EQ(pts[1], Point(a.Left, a.Top + 6));
    EXPECT_EQ(pts[4], Point(a.Right - 1, a.Top + 6));
    // Cut corners leave no long slant to share, so the tabs do not overlap but stand one pixel
    // apart.
    EXPECT_EQ(c->VisibleTab(1)->Bounds().Left - a.Right, 1);
}

// Rows stack like sheets: at each slanted end the control's edge is closed from a row's base line
// to the base line of the row outside it; the outermost row stays open there.
TEST(vlPCPainters, SlantedRowsCloseTheirSlantedEnds)
{
    struct Case { TvlTabPosition pos; TvlTabSlantPositions slants; };
    // The cases cover all four sides, with a slant at one end or at both, because each side turns
    // the ends and the direction away from the page differently.
    for (const Case k : {Case{tpTop, {spLeft}}, Case{tpTop, {spLeft, spRight}}, Case{tpBottom, {spRight}},
                         Case{tpLeft, {spLeft}}, Case{tpRight, {spLeft, spRight}}}) {
        auto c = control(9, 180, 160);
        c->SetTabPosition(k.pos);
        c->SetMultiLine(true);
        c->TabSlants()->SetPositions(k.slants);
        c->addTabs({"One", "Two", "Three", "Four", "Five", "Six", "Seven"});
        c->SetTabIndexDirect(4);
        c->Tabs()->UpdateMainTab();
        c->RecalculateLayout();
        c->paint();
        // Visible rows below lead lie before the page, at the top or left; the rest lie after it.
        // The row count must be at least two, since a single row is its own outermost row.
        const int rows = c->RowCount(), lead = c->LeadingRowCount();
        ASSERT_GE(rows, 2) << int(k.pos);
        const bool sides = k.pos == tpLeft || k.pos == tpRight;
        // The along-row positions of the slanted ends; along a side the spLeft end is the lower one.
        std::vector<int> edges;
        if (k.slants.Contains(sides ? spRight : spLeft))
            edges.push_back(0);
        if (k.slants.Contains(sides ? spLeft : spRight))
            edges.push_back((sides ? c->H : c->W) - 1);
        auto at = [&](int along, int across) { return sides ? c->pixel(across, along) : c->pixel(along, across); };
        for (int vr = 0; vr < rows; ++vr) {
            // All tabs of a row share its extent across the rows, so it does not matter which of
            // them supplies the rectangle.
            TRect r;
            for (int v = 0; v < c->VisibleTabList()->Count(); ++v)
                if (c->VisibleTab(v)->VisibleRow() == vr)
                    r = c->VisibleTab(v)->NormalBounds();
            const bool leading = vr < lead;
            // The edge away from the page and the one towards it. Right and Bottom lie just
            // outside a rectangle, hence the - 1 wherever one of them is used.
            const int outerEdge = sides ? (leading ? r.Left : r.Right - 1) : (leading ? r.Top : r.Bottom - 1);
            const int pageEdge = sides ? (leading ? r.Right - 1 : r.Left) : (leading ? r.Bottom - 1 : r.Top);
            // One step away from the page: towards smaller coordinates for the leading rows,
            // towards larger ones for the others.
            const int out = leading ? -1 : 1;
            const bool outermost = leading ? vr == 0 : vr == rows - 1;
            for (int e : edges) {
                const String where = String::fromLatin1("side %1 row %2 end %3").arg(int(k.pos)).arg(vr).arg(e);
                if (outermost) {
                    // No row lies outside this one, so there is nothing to close the edge against.
                    // Half way across the row the edge must be free of the line.
                    EXPECT_NE(at(e, (outerEdge + pageEdge) / 2), TestControl::rgb(clBtnShadow)) << where.toStdString();
                    continue;
                }
                // From the base line one pixel beyond the row to the outer row's, three pixels inside it.
                int length = 0, drawn = 0;
                // For a leading row from 20 to 40 the edges are 20 and 39 and the step is -1, so
                // the walk starts at 40 and ends at 23, which makes 18 pixels.
                for (int across = pageEdge - out; across != outerEdge - 2 * out; across += out, ++length)
                    drawn += at(e, across) == TestControl::rgb(clBtnShadow);
                // Equal counts mean that the line has no gap anywhere between the two base lines.
                EXPECT_EQ(drawn, length) << where.toStdString();
            }
        }
    }
}

TEST(vlPCPainters, NotebookStyle)
{
    auto c = control(10, 260);
    // This style refuses turned tabs altogether, unlike a style that only leaves them unturned by
    // default.
    EXPECT_FALSE(c->Painter()->AllowRotate());
    c->addTabs({"One", "Two", "Three"});
    c->SetTabIndexDirect(0);
    c->Tabs()->UpdateMainTab();
    c->RecalculateLayout();
    auto* p = static_cast<TvlPCSlantedPainter*>(c->Painter());
    // The cut is longer than the tab is high, so this slant is flatter than style 9's.
    EXPECT_EQ(p->CutValue(), c->Tabs()->TabNormalHeight() + 2);
    const TRect a = c->VisibleTab(0)->Bounds(), b = c->VisibleTab(1)->Bounds();
    // The result is negative, so the tabs overlap: with a height of 20 the cut is 22 and the
    // second tab starts 17 pixels before the first one ends.
    EXPECT_EQ(b.Left - a.Right, 5 - p->CutValue());
    auto outer = p->GetTabRegion(1, false);
    EXPECT_TRUE(outer->PtInRegion(b.Right - 2, b.Bottom - 1));
    // The upper left corner lies inside the tab's rectangle but above its slant, so it does not
    // belong to the tab.
    EXPECT_FALSE(outer->PtInRegion(b.Left + 1, b.Top + 1));
    // The first tab is selected and comes first: it keeps the overlap.
    const TPoint overlap = Point(b.Left + 8, b.Bottom - 3);
    ASSERT_TRUE(outer->PtInRegion(overlap) || PtInRect(a, overlap));
    EXPECT_EQ(c->GetTabVisibleIndexAt(overlap.X, overlap.Y), 0);
    // Near its right end the second tab is clear of the first one and can be hit.
    EXPECT_EQ(c->GetTabVisibleIndexAt(b.Right - 6, b.Top + 5), 1);
    c->paint();
    EXPECT_EQ(c->pixel(b.Right - 1, b.Bottom - 4), TestControl::rgb(OneNoteColor(2)));
}

}  // namespace
