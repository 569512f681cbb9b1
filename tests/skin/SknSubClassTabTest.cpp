// The tab skinners: page controls with their pages, close squares, tabs on
// the left, and a plain tab control whose row scrolls.
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "tests/skin/SkinnerFixture.h"

using namespace skintest;

namespace {

TColor tabFrame(int k) { return RGB(uint8_t(40 * k), 180, 60); }
const TColor paneColour = RGB(120, 20, 160);
const TColor face = RGB(90, 90, 90);

TColor arrowFrame(int k) { return RGB(230, uint8_t(25 * k), 30); }

QByteArray tabSkin()
{
    const QByteArray ini = "[Colours]\nButtonFace=90 90 90\n"
                           "[Tabs]\nImage=tabs.bmp\nBorder=pane.bmp\nNormalColour2=0 0 0\nMouseOverColour2=0 0 0\n"
                           "[UpDown.Horz]\nImage=updown.bmp\n";
    return packSkin({{"skin.ini", ini},
                     {"tabs.bmp", strip(10, 10, 5, tabFrame)},
                     {"pane.bmp", strip(12, 12, 1, [](int) { return paneColour; })},
                     {"updown.bmp", strip(6, 6, 8, arrowFrame)}});
}

class TabSkinners : public SkinnerTest {
protected:
    void SetUp() override
    {
        SkinnerTest::SetUp();
        loadSkin(tabSkin());
    }
    TPageControl* pages(int count)
    {
        auto* p = control<TPageControl>(10, 10, 260, 160);
        for (int i = 0; i < count; ++i) {
            auto* sheet = new TTabSheet(form.get());  // the form owns it
            sheet->SetPageControl(p);
            sheet->SetCaption(QStringLiteral("Page %1").arg(i));
        }
        p->SetActivePageIndex(0);
        return p;
    }
};

}  // namespace

TEST_F(TabSkinners, FocusedTabFrameTwoPaneAndFaceColouredSheets)
{
    auto* p = pages(3);
    auto* label = control<TLabel>(10, 10, 50, 15, p->Pages(0));
    label->SetCaption(QStringLiteral("on the page"));
    show();
    skin<TSkinTab>(p);
    for (int i = 0; i < p->PageCount(); ++i)
        skin<TSkinTabSheet>(p->Pages(i));
    p->Repaint();
    p->Pages(0)->Repaint();
    const QImage shot = grab(p);
    const TRect first = p->TabRect(0), second = p->TabRect(1);
    EXPECT_EQ(colourAt(shot, first.Left + 3, first.Top + 4), tabFrame(2));
    EXPECT_EQ(colourAt(shot, second.Left + 3, second.Top + 4), tabFrame(1));
    const TRect page = p->DisplayRect();
    EXPECT_EQ(colourAt(shot, page.Left - 2, page.Top + 20), paneColour);
    // The sheet: the face colour, its label on top.
    const QImage sheet = grab(p->Pages(0));
    EXPECT_EQ(colourAt(sheet, 100, 100), face);
    bool ink = false;
    for (int y = 10; y < 25; ++y)
        for (int x = 10; x < 60; ++x)
            ink |= colourAt(sheet, x, y) != face;
    EXPECT_TRUE(ink);
    // A selection change repaints the frames.
    p->SetActivePageIndex(1);
    p->Repaint();
    EXPECT_EQ(colourAt(grab(p), second.Left + 3, second.Top + 4), tabFrame(2));
}

TEST_F(TabSkinners, LeftTabsAreTurnedToReadUpwards)
{
    auto* tabs = control<TTabControl>(10, 10, 200, 150);
    tabs->SetTabPosition(TTabPosition::tpLeft);
    tabs->Tabs()->Add(QStringLiteral("Mmmm"));
    tabs->Tabs()->Add(QStringLiteral("Mmmm"));
    tabs->SetTabIndex(0);
    show();
    skin<TSkinTab>(tabs);
    tabs->Repaint();
    const QImage shot = grab(tabs);
    const TRect first = tabs->TabRect(0), second = tabs->TabRect(1);
    EXPECT_EQ(colourAt(shot, first.Left + 1, first.Top + 2), tabFrame(2));
    EXPECT_EQ(colourAt(shot, second.Left + 1, second.Top + 2), tabFrame(1));
    const TRect page = tabs->DisplayRect();
    EXPECT_EQ(colourAt(shot, (page.Left + page.Right) / 2, (page.Top + page.Bottom) / 2), paneColour);
    // The caption of the second tab stands upright: taller than wide.
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int y = second.Top; y < second.Bottom; ++y)
        for (int x = second.Left; x < second.Right; ++x)
            if (colourAt(shot, x, y) == RGB(0, 0, 0)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0);
    EXPECT_GT(bottom - top, right - left);
}

TEST_F(TabSkinners, CloseSquaresAskTheFormFirst)
{
    auto* p = pages(3);
    p->SetTag(7777);
    show();
    formSkinner->AttachForm(form.get(), data.get());
    int asked = 0;
    LRESULT answer = 1;
    const TWndMethod formProc = form->WindowProc;
    form->WindowProc = TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == SKIN_CLOSE_TAB) {
            ++asked;
            m.Result = answer;
            return;
        }
        formProc(m);
    });
    auto* s = skin<TSkinTab>(p);
    ASSERT_TRUE(s->ShowClose);
    show();
    grab(p);
    ASSERT_EQ(s->CloseRects.size(), 3u);
    const TRect close = s->CloseRects[1];
    ASSERT_GT(close.Width(), 0);
    // Page 1's square: the form says no, the page stays.
    p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(close.Left + 2, close.Top + 2));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(p->PageCount(), 3);
    answer = 0;
    p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(close.Left + 2, close.Top + 2));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(p->PageCount(), 2);
    // A press beside the squares selects as before.
    const TRect tab = p->TabRect(1);
    p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(tab.Left + 3, tab.Bottom - 3));
    EXPECT_EQ(asked, 2);
    form->WindowProc = formProc;
}

TEST_F(TabSkinners, PlainTabControlPaintsItsChildrenAndItsScrolledRowStopsAtTheArrows)
{
    auto* tabs = control<TTabControl>(10, 10, 220, 140);
    for (int i = 0; i < 9; ++i)
        tabs->Tabs()->Add(QStringLiteral("Tab %1").arg(i));
    tabs->SetTabIndex(0);
    auto* label = control<TLabel>(30, 70, 80, 15, tabs);
    label->SetCaption(QStringLiteral("inside"));
    // The form's table gives a tab control that is no page control the
    // skinner in the mode that paints the control's children too.
    formSkinner->AttachForm(form.get(), data.get());
    formSkinner->SkinChildControls();
    show();
    auto* s = dynamic_cast<TSkinTab*>(formSkinner->FindControlSkinner(tabs));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Mode, 2);
    TUpDown* arrows = tabs->Scroller();
    ASSERT_NE(arrows, nullptr);
    ASSERT_TRUE(arrows->Visible());
    ASSERT_NE(s->UpDown, nullptr);
    tabs->Repaint();
    arrows->Repaint();
    QImage shot = grab(tabs);
    const TRect first = tabs->TabRect(0), second = tabs->TabRect(1);
    EXPECT_EQ(colourAt(shot, first.Left + 3, first.Top + 4), tabFrame(2));
    EXPECT_EQ(colourAt(shot, second.Left + 3, second.Top + 4), tabFrame(1));
    bool ink = false;
    for (int y = 70; y < 85; ++y)
        for (int x = 30; x < 110; ++x)
            ink |= colourAt(shot, x, y) == RGB(0, 0, 0);
    EXPECT_TRUE(ink);
    // The arrows show their own skin, not the strip under them.
    const int ax = arrows->Left() + 3, ay = arrows->Top() + arrows->Height() / 2;
    EXPECT_EQ(colourAt(shot, ax, ay), arrowFrame(1));
    EXPECT_EQ(colourAt(shot, arrows->Left() + arrows->Width() - 3, ay), arrowFrame(5));
    // Scrolled on by one: the second tab leads the row in the strip.
    arrows->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(uint16_t(arrows->Width() - 3), 3));
    arrows->Perform(WM_LBUTTONUP, 0, MakeLParam(uint16_t(arrows->Width() - 3), 3));
    ASSERT_EQ(tabs->FirstVisibleTab(), 1);
    tabs->Repaint();
    shot = grab(tabs);
    const TRect lead = tabs->TabRect(1);
    EXPECT_EQ(lead.Left, first.Left);
    EXPECT_EQ(colourAt(shot, lead.Left + 3, lead.Top + 4), tabFrame(1));
}
