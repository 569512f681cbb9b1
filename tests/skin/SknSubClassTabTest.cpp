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

namespace {

// Tab-set frames: the upper half of each frame in one colour, the lower in
// another, so that turning the strip upside down shows.
TColor setTop(int k, int shade = 0) { return RGB(uint8_t(40 * k), 60, uint8_t(200 - shade)); }
TColor setFoot(int k, int shade = 0) { return RGB(uint8_t(40 * k), 200, uint8_t(60 - shade)); }

QByteArray tabSetSkin(int shade)
{
    QImage image(10 * 5, 10, QImage::Format_RGB32);
    for (int k = 1; k <= 5; ++k)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                image.setPixel((k - 1) * 10 + x, y, rgbOf(y < 5 ? setTop(k, shade) : setFoot(k, shade)));
    const QByteArray ini = "[Colours]\nButtonFace=90 90 90\n"
                           "[Tabs]\nImage=tabs.bmp\nNormalColour2=0 0 0\nMouseOverColour2=0 0 0\n"
                           "[UpDown.Horz]\nImage=updown.bmp\n";
    return packSkin({{"skin.ini", ini}, {"tabs.bmp", skinpack::WriteBmp(image)}, {"updown.bmp", strip(6, 6, 8, arrowFrame)}});
}

// A tab set of another library: its tabs along the bottom, read through
// its published properties; made with a scroll control (an up-down pair,
// its first component) when asked.
class TTestTabSet : public TCustomControl {
public:
    TTestTabSet(TComponent* AOwner, bool AScroller) : TCustomControl(AOwner)
    {
        if (AScroller) {
            scroller = new TUpDown(this);  // the tab set owns it
            scroller->SetParent(this);
            scroller->SetOrientation(udHorizontal);
        }
    }
    explicit TTestTabSet(TComponent* AOwner) : TTestTabSet(AOwner, false) {}
    String ClassName() const override { return String::fromLatin1("TTabSet"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        using C = TTestTabSet;
        static const TClassInfo info = TClassInfoBuilder<C>("TTabSet", &TControl::StaticClassInfo())
            .Object("Tabs", &C::Tabs)
            .Int("TabIndex", &C::TabIndex, &C::SetTabIndex)
            .Int("StartMargin", &C::StartMargin, &C::SetStartMargin)
            .Int("EndMargin", &C::EndMargin, &C::SetEndMargin)
            .Int("FirstIndex", &C::FirstIndex, &C::SetFirstIndex)
            .Build();
        return info;
    }
    TStringList* Tabs() const { return FTabs.get(); }
    int TabIndex() const { return FTabIndex; }
    void SetTabIndex(int Value) { FTabIndex = Value; }
    int StartMargin() const { return FStart; }
    void SetStartMargin(int Value) { FStart = Value; }
    int EndMargin() const { return FEnd; }
    void SetEndMargin(int Value) { FEnd = Value; }
    int FirstIndex() const { return FFirst; }
    void SetFirstIndex(int Value) { FFirst = Value; }
    TUpDown* scroller = nullptr;

protected:
    // Its own look: plain white, which the skin must cover.
    void Paint() override
    {
        Canvas()->Brush()->SetColor(clWhite);
        Canvas()->FillRect(ClientRect());
    }

private:
    std::unique_ptr<TStringList> FTabs = std::make_unique<TStringList>();
    int FTabIndex = 0, FStart = 5, FEnd = 0, FFirst = 0;
};

// A page control of another library that draws its tabs from two bitmaps.
class TTestAdvPage : public TCustomControl {
public:
    explicit TTestAdvPage(TComponent* AOwner) : TCustomControl(AOwner) {}
    String ClassName() const override { return String::fromLatin1("TAdvPageControl"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        using C = TTestAdvPage;
        static const TClassInfo info = TClassInfoBuilder<C>("TAdvPageControl", &TControl::StaticClassInfo())
            .Object("TabBackGround", &C::TabBackGround)
            .Object("TabBackGroundActive", &C::TabBackGroundActive)
            .Build();
        return info;
    }
    TBitmap* TabBackGround() const { return FNormal.get(); }
    TBitmap* TabBackGroundActive() const { return FActive.get(); }

private:
    std::unique_ptr<TBitmap> FNormal = std::make_unique<TBitmap>(), FActive = std::make_unique<TBitmap>();
};

class TabSetSkinners : public SkinnerTest {
protected:
    void SetUp() override
    {
        SkinnerTest::SetUp();
        loadSkin(tabSetSkin(0));
    }
    TTestTabSet* tabSet(int w, bool withScroller, std::initializer_list<const char*> texts)
    {
        auto* set = new TTestTabSet(form.get(), withScroller);  // the form owns it
        set->SetParent(form.get());
        set->SetBounds(10, 10, w, 24);
        set->Font()->SetName(QStringLiteral("DejaVu Sans"));
        for (const char* t : texts)
            set->Tabs()->Add(QString::fromLatin1(t));
        if (set->scroller != nullptr)
            set->scroller->SetBounds(w - 20, 2, 20, 20);
        return set;
    }
    // The width a tab takes: its text in the set's font plus 9.
    static int tabWidth(TTestTabSet* set, int i)
    {
        TBitmap probe;
        probe.SetSize(1, 1);
        probe.Canvas()->Font()->Assign(set->Font());
        return probe.Canvas()->TextWidth(set->Tabs()->Strings(i)) + 9;
    }
    TSkinTab31* skinAll(TTestTabSet* set)
    {
        formSkinner->AttachForm(form.get(), data.get());
        formSkinner->SkinChildControls();
        show();
        auto* s = dynamic_cast<TSkinTab31*>(formSkinner->FindControlSkinner(set));
        if (s != nullptr) {
            set->Repaint();
            QApplication::processEvents();
        }
        return s;
    }
};

}  // namespace

TEST_F(TabSetSkinners, RowFromTheUpsideDownImageAfterTheSetsOwnPaint)
{
    auto* set = tabSet(300, false, {"One", "Two", "Three"});
    set->SetTabIndex(1);
    TSkinTab31* s = skinAll(set);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Scroller, nullptr);
    const QImage shot = grab(set);
    int x = 5;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int frame = i == 1 ? 2 : 1;
        // Turned over: the frame's lower half on top.
        EXPECT_EQ(colourAt(shot, x + 1, 2), setFoot(frame));
        EXPECT_EQ(colourAt(shot, x + 1, 21), setTop(frame));
        x += tabWidth(set, i);
    }
    // Beyond the last tab: the face colour, not the set's own white.
    EXPECT_EQ(colourAt(shot, x + 5, 12), face);
    EXPECT_EQ(set->Perform(WM_ERASEBKGND), 1);
    // The first visible tab leads the row at the start margin.
    set->SetFirstIndex(1);
    set->Repaint();
    EXPECT_EQ(colourAt(grab(set), 6, 2), setFoot(2));
    // A new skin turns the new image over.
    loadSkin(tabSetSkin(40));
    s->SkinData = data.get();
    s->SkinChanged();
    set->Repaint();
    EXPECT_EQ(colourAt(grab(set), 6, 2), setFoot(2, 40));
}

TEST_F(TabSetSkinners, TabsThatDoNotFitAreLeftOutAndVisibleArrowsNeedRoom)
{
    // The second tab fits with 9 pixels to spare, not with the arrows' 21.
    auto* probe = tabSet(400, false, {"One", "Two"});
    const int fitting = 5 + tabWidth(probe, 0) + tabWidth(probe, 1);
    delete probe;
    auto* set = tabSet(fitting + 10, true, {"One", "Two"});
    TSkinTab31* s = skinAll(set);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Scroller, set->scroller);
    ASSERT_NE(s->UpDown, nullptr);
    EXPECT_TRUE(s->UpDown->Horizontal);
    EXPECT_EQ(set->scroller->Perform(SKIN_QUERY_SKINNED), 1);
    const int second = 5 + tabWidth(set, 0);
    EXPECT_EQ(colourAt(grab(set), 6, 2), setFoot(2));
    EXPECT_EQ(colourAt(grab(set), second + 1, 2), face);
    // Arrows hidden: the second tab has room.
    set->scroller->Hide();
    set->Repaint();
    EXPECT_EQ(colourAt(grab(set), second + 1, 2), setFoot(1));
    // An end margin takes the room again.
    set->SetEndMargin(11);
    set->Repaint();
    EXPECT_EQ(colourAt(grab(set), second + 1, 2), face);
    // The scroll control gone, the skinner forgets it.
    delete set->scroller;
    EXPECT_EQ(s->Scroller, nullptr);
    EXPECT_EQ(s->UpDown, nullptr);
}

TEST_F(TabSetSkinners, OtherLibrarysPageControlGetsTabBitmapsAndItsArrowsSkinned)
{
    TStringList map;
    map.Add(QStringLiteral("TAdvPageControl=advpagecontrol"));
    data->SetSkin3rd(&map);
    auto* pages = control<TTestAdvPage>(10, 10, 200, 120);
    const TColor own = RGB(10, 200, 10);
    pages->SetColor(own);
    auto* arrows = control<TUpDown>(160, 2, 30, 18, pages);
    formSkinner->AttachForm(form.get(), data.get());
    formSkinner->SkinChildControls();
    auto* s = dynamic_cast<TSkinAdvPage*>(formSkinner->FindControlSkinner(pages));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Kind, 4);
    ASSERT_EQ(pages->TabBackGround()->Width(), 100);
    ASSERT_EQ(pages->TabBackGround()->Height(), 21);
    EXPECT_EQ(pages->TabBackGround()->Pixels(50, 2), setTop(1));
    EXPECT_EQ(pages->TabBackGround()->Pixels(50, 18), setFoot(1));
    EXPECT_EQ(pages->TabBackGroundActive()->Pixels(50, 2), setTop(2));
    EXPECT_EQ(pages->Color(), face);
    // A paint finds the arrows: one skinner for them, however they got it.
    show();
    pages->Repaint();
    ASSERT_NE(s->UpDown, nullptr);
    EXPECT_EQ(formSkinner->FindControlSkinner(arrows), s->UpDown);
    EXPECT_EQ(arrows->Perform(SKIN_QUERY_SKINNED), 1);
    const size_t skinners = formSkinner->ControlSkinners().size();
    pages->Repaint();
    EXPECT_EQ(formSkinner->ControlSkinners().size(), skinners);
    // A new skin, new bitmaps.
    loadSkin(tabSetSkin(40));
    s->SkinData = data.get();
    s->SkinChanged();
    EXPECT_EQ(pages->TabBackGround()->Pixels(50, 2), setTop(1, 40));
    // Unskinned: no bitmaps, the control's own colour.
    s->Unskin();
    EXPECT_TRUE(pages->TabBackGround()->Empty());
    EXPECT_TRUE(pages->TabBackGroundActive()->Empty());
    EXPECT_EQ(pages->Color(), own);
}

TEST_F(TabSkinners, ControlsOnASheetWearTheSheetsFaceColourUntilUnskinned)
{
    // A label on a group box on a page follows its parents' colour: it
    // must show the colour the sheet is painted in, not a box of its own.
    auto* p = pages(1);
    TTabSheet* sheet = p->Pages(0);
    const TColor own = sheet->Color();
    ASSERT_NE(own, face);
    auto* group = control<TGroupBox>(8, 6, 200, 100, sheet);
    auto* label = control<TLabel>(10, 60, 120, 13, group);
    label->SetCaption(QStringLiteral("Number of Threads"));
    show();
    formSkinner->AttachForm(form.get(), data.get());
    formSkinner->SkinChildControls();
    EXPECT_EQ(sheet->Color(), face);
    EXPECT_EQ(group->Color(), face);
    EXPECT_EQ(label->Color(), face);
    formSkinner->Unskin(true);
    EXPECT_EQ(sheet->Color(), own);
    EXPECT_EQ(label->Color(), own);
}
