// Tests of the tool bar on the offscreen platform: the states a button shows
// (disabled, hot, pressed, down) and the width its caption and picture need.
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/TypInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"

namespace {

// Resolves system colours such as clBtnFace to plain RGB, so that they can be compared with pixels
// read back from a grabbed image.
QColor rgb(TColor C) { return ColorToQColor(ColorToRGB(C)); }

// A tool bar on a form that SetUp leaves hidden: each test adds its buttons first and then shows
// the form. The tests send mouse events to the bar's widget and judge the result by the buttons'
// state and by the pixels of a fresh grab.
class ComCtrlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<TApplication>(nullptr);
        app->Initialize();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 120);
        bar = new TToolBar(form.get());
        bar->SetParent(form.get());
        bar->SetHeight(66);
        bar->SetButtonWidth(80);
        bar->SetButtonHeight(62);
        bar->SetShowCaptions(true);
        bar->Font()->SetName(QStringLiteral("DejaVu Sans"));
        // Smoothed text would blend its edges with the background; without smoothing the caption's
        // pixels have exactly the text colour and can be counted.
        bar->Font()->SetQuality(fqNonAntialiased);
        // One picture: a black 16x16 square.
        images = new TImageList(form.get());
        images->SetWidth(16);
        images->SetHeight(16);
        TBitmap square;
        square.SetSize(16, 16);
        square.Canvas()->Brush()->SetColor(clBlack);
        square.Canvas()->FillRect(Rect(0, 0, 16, 16));
        // White is the mask colour and the square holds none of it, so all 256 of its pixels are
        // drawn.
        images->AddMasked(&square, clWhite);
        bar->SetImages(images);
    }
    void TearDown() override
    {
        // The form goes before the application. It owns the bar, the buttons and the image list,
        // so the plain pointers to them are dead after this line.
        form.reset();
        app.reset();
    }
    TToolButton* addButton(const char* caption)
    {
        auto* b = new TToolButton(form.get());
        b->SetParent(bar);
        b->SetCaption(QString::fromLatin1(caption));
        // Every button shows the same picture, so an enabled one has 256 black pixels before its
        // caption adds any.
        b->SetImageIndex(0);
        return b;
    }
    QImage shot() { return form->Widget()->grab().toImage(); }
    // The button's area in a shot of the form.
    static QImage area(const QImage& Shot, const TControl* C)
    {
        // Left and Top count from the bar's corner but are used here as form coordinates; that
        // holds as long as the bar lies at the form's top left corner.
        return Shot.copy(C->Left(), C->Top(), C->Width(), C->Height());
    }
    static int count(const QImage& Image, const QColor& Color)
    {
        int n = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                n += QColor(Image.pixel(x, y)) == Color;
        // The comparison yields 0 or 1, so n grows by one for each pixel of exactly this colour;
        // near shades do not count.
        return n;
    }
    // P is in the bar's coordinates. Button is the one that changed and Buttons are those held
    // afterwards: left and left for a press, left and none for a release, none and left for a
    // drag.
    void send(QEvent::Type Type, QPoint P, Qt::MouseButton Button, Qt::MouseButtons Buttons)
    {
        QMouseEvent e(Type, QPointF(P), bar->Widget()->mapToGlobal(QPointF(P)), Button, Buttons, Qt::NoModifier);
        // The event goes to the bar, which has to find the button under P itself. sendEvent
        // returns after the handling, so the state can be checked on the next line.
        QApplication::sendEvent(bar->Widget(), &e);
    }
    static QPoint centre(const TControl* C) { return {C->Left() + C->Width() / 2, C->Top() + C->Height() / 2}; }

    // Declared before the form, so that member destruction in reverse order would also take the
    // form down first.
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TForm> form;
    TToolBar* bar = nullptr;
    TImageList* images = nullptr;
};

TEST_F(ComCtrlsTest, DisabledButtonGreysItsCaptionAndPicture)
{
    TToolButton* on = addButton("Add");
    TToolButton* off = addButton("Add");
    off->SetEnabled(false);
    form->Show();
    const QImage s = shot();
    const QImage enabled = area(s, on), disabled = area(s, off);
    // Enabled: black picture and caption; disabled: nothing black, both in
    // the shadow colour over a highlight copy.
    EXPECT_GT(count(enabled, rgb(clBtnText)), 16 * 16);
    EXPECT_EQ(count(disabled, rgb(clBtnText)), 0);
    // The picture alone has 256 pixels, so a count above that needs grey pixels from the caption
    // as well.
    EXPECT_GT(count(disabled, rgb(clBtnShadow)), 16 * 16);
    EXPECT_GT(count(disabled, rgb(clBtnHighlight)), 0);
    EXPECT_EQ(count(enabled, rgb(clBtnShadow)), 0);
    // A click on a disabled button does nothing.
    int clicks = 0;
    // The handler is set on the disabled button itself, so a count of 0 means the bar held the
    // click back, not that nobody listened.
    off->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    send(QEvent::MouseButtonPress, centre(off), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, centre(off), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ComCtrlsTest, HotPressedAndDownStatesShowInTheFrame)
{
    TToolButton* b = addButton("Go");
    TToolButton* other = addButton("Other");
    form->Show();
    const QPoint edge(b->Left(), b->Top() + b->Height() / 2);  // the left edge, half way down
    // Two pixels in from the corner is past the frame line and still clear of the picture and
    // caption, so only the button's background shows there.
    const QPoint inner(b->Left() + 2, b->Top() + 2);
    // Each call of shot() paints the form anew, so the one edge pixel tells the frame's present
    // state: face for flat, highlight for raised, shadow for sunken.
    EXPECT_EQ(QColor(shot().pixel(edge)), rgb(clBtnFace)) << "flat when idle";

    send(QEvent::MouseMove, centre(b), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(b->Hot());
    EXPECT_EQ(QColor(shot().pixel(edge)), rgb(clBtnHighlight)) << "raised under the pointer";

    send(QEvent::MouseButtonPress, centre(b), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(b->Pressed());
    EXPECT_EQ(QColor(shot().pixel(edge)), rgb(clBtnShadow)) << "sunken while pressed";
    // Dragged off while held: shown released, and no click on release.
    int clicks = 0;
    b->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    // The left button is still held in this move, which makes it a drag and not a plain hover.
    send(QEvent::MouseMove, centre(other), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(b->Pressed());
    send(QEvent::MouseButtonRelease, centre(other), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 0);

    // Moving to the other button moves the hot state with it.
    send(QEvent::MouseMove, centre(other), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(b->Hot());
    EXPECT_TRUE(other->Hot());
    EXPECT_EQ(QColor(shot().pixel(edge)), rgb(clBtnFace));
    // No real pointer leaves the widget in this test, so the leave event is sent by hand.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar->Widget(), &leave);
    EXPECT_FALSE(other->Hot());

    // Down (a checked button): sunken over a dither of face and highlight.
    b->SetStyle(tbsCheck);
    send(QEvent::MouseButtonPress, centre(b), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, centre(b), Qt::LeftButton, Qt::NoButton);
    // The pointer moves away first, so that the sunken frame below comes from the down state and
    // not from hovering or pressing.
    send(QEvent::MouseMove, centre(other), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(b->Down());
    const QImage down = shot();
    EXPECT_EQ(QColor(down.pixel(edge)), rgb(clBtnShadow));
    // Two neighbours in one row of the dither must differ. Which of the two colours comes first
    // depends on the button's position, so both orders are accepted.
    const QColor a(down.pixel(inner)), c(down.pixel(inner + QPoint(1, 0)));
    EXPECT_NE(a, c);
    EXPECT_TRUE((a == rgb(clBtnHighlight) && c == rgb(clBtnFace)) || (a == rgb(clBtnFace) && c == rgb(clBtnHighlight)));
}

TEST_F(ComCtrlsTest, ButtonIsAsWideAsItsCaptionNeeds)
{
    TToolButton* narrow = addButton("Exit");
    TToolButton* wide = addButton("Help && Settings && Everything Else");
    TToolButton* drop = addButton("Help && Settings && Everything Else");
    drop->SetStyle(tbsDropDown);
    form->Show();
    // In a caption "&&" stands for one drawn ampersand, so the text measured here has single ones.
    const int textWidth = QFontMetrics(wide->Font()->QtFont()).horizontalAdvance(QStringLiteral("Help & Settings & Everything Else"));
    // The short caption fits, so the button keeps the bar's set width of 80: that width is a
    // minimum which longer captions exceed.
    EXPECT_EQ(narrow->Width(), 80);
    EXPECT_GE(wide->Width(), textWidth + 4);
    EXPECT_EQ(wide->Left(), narrow->Left() + narrow->Width());
    // The same caption in the drop-down style needs the same width plus the part for the arrow.
    EXPECT_EQ(drop->Width(), wide->Width() + TToolButton::DropDownWidth);
    // The whole caption is drawn inside the button: its first and last
    // columns of text lie within the button, clear of its edges.
    const QImage s = area(shot(), wide);
    // The scan starts at row 20, below the 16 pixel picture whose black would pass for text. first
    // and last become the outermost columns with a text pixel; if no text is drawn, first stays -1
    // and the check against 1 fails.
    int first = -1, last = -1;
    for (int x = 0; x < s.width(); ++x)
        for (int y = 16 + 4; y < s.height(); ++y)
            if (QColor(s.pixel(x, y)) == rgb(clBtnText)) {
                if (first < 0)
                    first = x;
                last = x;
            }
    EXPECT_GT(first, 1);
    EXPECT_LT(last, s.width() - 2);
    // The measured advance includes blank space beside the outer letters, so the drawn columns may
    // fall short of it by up to 4.
    EXPECT_GE(last - first + 1, textWidth - 4);
}

// ------------------------------------------------------------ page control

class PageControlTest : public ::testing::Test {
protected:
    // Builds three pages with an edit on each and a button beside the page control, and shows the
    // form at once. The form owns all of them; the sheets and edits are only parented elsewhere,
    // which lets a sheet survive its page control.
    void SetUp() override
    {
        app = std::make_unique<TApplication>(nullptr);
        app->Initialize();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 360, 260);
        pages = new TPageControl(form.get());
        pages->SetParent(form.get());
        pages->SetBounds(8, 8, 340, 200);
        for (const char* caption : {"Program", "Log Level", "Thread Priority"}) {
            auto* sheet = new TTabSheet(form.get());
            sheet->SetPageControl(pages);
            sheet->SetCaption(QString::fromLatin1(caption));
            auto* edit = new TEdit(form.get());
            edit->SetParent(sheet);
            edit->SetBounds(10, 10, 100, 21);
            edits.push_back(edit);
        }
        outside = new TButton(form.get());
        outside->SetParent(form.get());
        // The page control ends at y = 208, so at 220 this button is in the same window but
        // outside the pages.
        outside->SetBounds(270, 220, 75, 25);
        pages->OnChange = TNotifyEvent::FromFunction([this](TObject*) { ++changes; });
        form->Show();
    }
    void TearDown() override
    {
        form.reset();
        app.reset();
    }
    void key(TWinControl* Target, Qt::Key Key, Qt::KeyboardModifiers Mods)
    {
        // The focus moves first, because the key is meant to arrive at a control that really has
        // it. For an edit this needs its page to be the one shown.
        Target->SetFocus();
        QKeyEvent e(QEvent::KeyPress, Key, Mods);
        QApplication::sendEvent(Target->Widget(), &e);
    }
    void clickTab(int Index)
    {
        // TabRect is in the page control's own coordinates, the same ones its widget expects in a
        // mouse event, so the middle of the tab needs no conversion.
        const TRect r = pages->TabRect(Index);
        const QPointF p(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, p, pages->Widget()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, pages->Widget()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pages->Widget(), &press);
        QApplication::sendEvent(pages->Widget(), &release);
    }
    // One flag per page in page order, so that a single comparison shows both which sheet is
    // visible and that the others are not.
    std::vector<bool> shown() const
    {
        std::vector<bool> v;
        for (int i = 0; i < pages->PageCount(); ++i)
            v.push_back(pages->Pages(i)->Visible());
        return v;
    }

    std::unique_ptr<TApplication> app;
    std::unique_ptr<TForm> form;
    TPageControl* pages = nullptr;
    std::vector<TEdit*> edits;
    TButton* outside = nullptr;
    int changes = 0;
};

TEST_F(PageControlTest, ShowsOnePageInsideTheFrameUnderTheTabs)
{
    ASSERT_EQ(pages->PageCount(), 3);
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    // The frame takes 4 pixels at the left, right and bottom, which gives 336 and 196 for a
    // control of 340 by 200. The top depends on the height of the tabs and is checked only against
    // them.
    const TRect display = pages->DisplayRect();
    EXPECT_EQ(display.Left, 4);
    EXPECT_EQ(display.Right, 340 - 4);
    EXPECT_EQ(display.Bottom, 200 - 4);
    for (int i = 0; i < 3; ++i) {
        // Hidden sheets are laid out too, so a page already has its size when it comes to the
        // front.
        EXPECT_EQ(pages->Pages(i)->BoundsRect(), display);
        EXPECT_EQ(pages->Pages(i)->PageIndex(), i);
        // Tabs side by side above the sheets, each as wide as its caption needs.
        const TRect tab = pages->TabRect(i);
        EXPECT_LE(tab.Bottom, display.Top);
        EXPECT_GE(tab.Width(), QFontMetrics(pages->Font()->QtFont()).horizontalAdvance(pages->Pages(i)->Caption()));
        if (i > 0) {
            EXPECT_EQ(tab.Left, pages->TabRect(i - 1).Right);
        }
    }
    // The shown page is painted where the sheet lies; the tabs carry captions.
    const QImage shot = form->Widget()->grab().toImage();
    // The tab's rectangle counts from the page control, which lies at 8,8 on the form; hence the 8
    // added to both coordinates below. Two columns at each side are left out so that the tab's
    // border is not counted as text.
    const TRect tab = pages->TabRect(1);
    int dark = 0;
    for (int y = tab.Top; y < tab.Bottom; ++y)
        for (int x = tab.Left + 2; x < tab.Right - 2; ++x)
            dark += QColor(shot.pixel(8 + x, 8 + y)) == QColor(Qt::black);
    EXPECT_GT(dark, 10);
}

TEST_F(PageControlTest, ClickOnATabSelectsItsPageUnlessOnChangingRefuses)
{
    // OnChanging has no handler yet, so nothing can refuse this click.
    clickTab(2);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pages->IndexOfTabAt(pages->Width() - 3, 3), -1);  // beside the last tab
    bool allow = false;
    // The handler reads the local variable by reference, so changing allow later changes its
    // answer without setting a new handler.
    pages->OnChanging = TTabChangingEvent::FromFunction([&](TObject*, bool& Allow) { Allow = allow; });
    clickTab(0);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    allow = true;
    clickTab(0);
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    // One change from the first click and one from the last; the refused click between them must
    // not raise OnChange.
    EXPECT_EQ(changes, 2);
}

TEST_F(PageControlTest, CtrlTabSwitchesPagesFromAnywhereInTheWindow)
{
    key(edits[0], Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_EQ(changes, 1);
    // Each key goes to the edit of the page now in front, since the edit used before is on a
    // hidden sheet.
    key(edits[1], Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    key(edits[2], Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages->ActivePageIndex(), 0) << "wraps round";
    key(edits[0], Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pages->ActivePageIndex(), 2) << "Ctrl+Shift+Tab goes back";
    // From a control outside the page control, and skipping a hidden tab.
    pages->Pages(0)->SetTabVisible(false);
    key(outside, Qt::Key_Tab, Qt::ControlModifier);
    // Page 2 was active, so the next would be page 0 after wrapping; its tab is hidden and page 1
    // is taken.
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    // TabIndex counts only the tabs that are shown: with page 0 hidden, page 1 has the first tab.
    EXPECT_EQ(pages->Pages(1)->TabIndex(), 0);
    // Arrow keys when the tabs have the focus.
    key(pages, Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    key(pages, Qt::Key_Left, Qt::NoModifier);
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    // Four switches from the edits, one from the outside button and two by arrow key. Hiding the
    // tab of a page that was not active adds none.
    EXPECT_EQ(changes, 7);
}

TEST_F(PageControlTest, PagesLeaveAndAreFreedCleanly)
{
    TTabSheet* first = pages->Pages(0);
    // The page leaves while it is the active one, so the control has to choose another. The sheet
    // itself lives on, owned by the form.
    first->SetPageControl(nullptr);
    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->ActivePage(), pages->Pages(0));
    EXPECT_TRUE(pages->ActivePage()->Visible());
    // Freeing the active sheet must take it out of the page list as well, with the last page left
    // becoming active.
    delete pages->ActivePage();
    EXPECT_EQ(pages->PageCount(), 1);
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    first->SetPageControl(pages);
    // Moves the returned sheet to the front, whatever place it was given when it joined.
    first->SetPageIndex(0);
    EXPECT_EQ(pages->Pages(0), first);
    EXPECT_EQ(first->PageIndex(), 0);
    // The sheet must be told of the deletion, or it would keep a pointer to a freed control.
    delete pages;  // the sheets outlive it
    EXPECT_EQ(first->PageControl(), nullptr);
}

TEST_F(PageControlTest, PropertiesAreReadAndWrittenByName)
{
    EXPECT_TRUE(IsPublishedProp(pages, QStringLiteral("ActivePageIndex")));
    // Writing by name has to act like the setter: the page changes, not just a stored number.
    SetOrdProp(pages, QStringLiteral("ActivePageIndex"), 2);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    EXPECT_EQ(GetOrdProp(pages, QStringLiteral("ActivePageIndex")), 2);
    EXPECT_EQ(GetStrProp(pages->Pages(1), QStringLiteral("Caption")), QStringLiteral("Log Level"));
    SetOrdProp(pages->Pages(1), QStringLiteral("TabVisible"), 0);
    EXPECT_FALSE(pages->Pages(1)->TabVisible());
    EXPECT_FALSE(IsStoredProp(pages->Pages(1), QStringLiteral("PageIndex")));
}

// A tab control without pages: its tabs are the lines of a string list. The form is shown and
// pending events are handled before each test, so the tab rectangles are settled when they are
// read.
class StdTabControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<TApplication>(nullptr);
        app->Initialize();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 360, 260);
        tabs = new TTabControl(form.get());
        tabs->SetParent(form.get());
        tabs->SetBounds(8, 8, 300, 200);
        for (const char* caption : {"One", "Two", "Three"})
            tabs->Tabs()->Add(QString::fromLatin1(caption));
        // The tests count their steps from the first tab, so the selection is set and not left to
        // a default.
        tabs->SetTabIndex(0);
        form->Show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        app.reset();
    }
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TForm> form;
    TTabControl* tabs = nullptr;
};

TEST_F(StdTabControlTest, TabsLieAlongTheirEdgeOutsideTheDisplayAreaAndAnswerTheTabMessages)
{
    struct Case {
        const char* Position;
        TTabPosition Value;
    };
    for (const Case c : {Case{"tpTop", TTabPosition::tpTop}, Case{"tpBottom", TTabPosition::tpBottom}, Case{"tpLeft", TTabPosition::tpLeft},
                         Case{"tpRight", TTabPosition::tpRight}}) {
        SCOPED_TRACE(c.Position);
        // The position is written by its enum name and read back as a value, which checks the
        // published property along with the layout.
        SetEnumProp(tabs, QStringLiteral("TabPosition"), QString::fromLatin1(c.Position));
        ASSERT_EQ(tabs->TabPosition(), c.Value);
        const TRect display = tabs->DisplayRect();
        // The message works in place: the whole control's rectangle goes in and the display area
        // comes out, for a WPARAM of 0.
        TRect asked{0, 0, tabs->Width(), tabs->Height()};
        tabs->Perform(TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&asked));
        EXPECT_EQ(asked, display);
        for (int i = 0; i < 3; ++i) {
            TRect r;
            ASSERT_NE(tabs->Perform(TCM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)), 0);
            EXPECT_EQ(r, tabs->TabRect(i));
            // The row must lie wholly on its own side of the display area; touching it is allowed,
            // overlapping is not.
            switch (c.Value) {
            case TTabPosition::tpTop: EXPECT_LE(r.Bottom, display.Top); break;
            case TTabPosition::tpBottom: EXPECT_GE(r.Top, display.Bottom); break;
            case TTabPosition::tpLeft: EXPECT_LE(r.Right, display.Left); break;
            case TTabPosition::tpRight: EXPECT_GE(r.Left, display.Right); break;
            }
            // Each tab where the pointer finds it.
            EXPECT_EQ(tabs->IndexOfTabAt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), i);
        }
        // The middle of the display area belongs to no tab, wherever the row is.
        EXPECT_EQ(tabs->IndexOfTabAt((display.Left + display.Right) / 2, (display.Top + display.Bottom) / 2), -1);
    }
    EXPECT_EQ(tabs->Perform(TCM_GETITEMCOUNT), 3);
    TCITEM item;
    ASSERT_NE(tabs->Perform(TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_EQ(item.Text, QStringLiteral("Two"));
    // No image is set in this test, and the tab then reports its own index as the image number.
    EXPECT_EQ(item.iImage, 1);
    // The valid indexes are 0 to 2; a request past the end answers 0 for failure.
    EXPECT_EQ(tabs->Perform(TCM_GETITEM, 3, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_EQ(GetEnumProp(tabs, QStringLiteral("Style")), QStringLiteral("tsTabs"));
}

TEST_F(StdTabControlTest, ChoosingATabAsksOnChangingAndTheArrowKeysFollowTheRow)
{
    bool allow = false;
    int changes = 0;
    tabs->OnChanging = TTabChangingEvent::FromFunction([&](TObject*, bool& Allow) { Allow = allow; });
    tabs->OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    const TRect third = tabs->TabRect(2);
    // The message carries x and y packed as two 16 bit halves of one value, hence the casts.
    const LPARAM at = MakeLParam(uint16_t((third.Left + third.Right) / 2), uint16_t((third.Top + third.Bottom) / 2));
    tabs->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    tabs->Perform(WM_LBUTTONUP, 0, at);
    // The refused press leaves both the selection and the OnChange count alone.
    EXPECT_EQ(tabs->TabIndex(), 0);
    EXPECT_EQ(changes, 0);
    allow = true;
    tabs->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    tabs->Perform(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(tabs->TabIndex(), 2);
    EXPECT_EQ(changes, 1);
    // Right wraps round to the first tab; a side row steps with up and down.
    tabs->Perform(WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(tabs->TabIndex(), 0);
    tabs->SetTabPosition(TTabPosition::tpLeft);
    tabs->Perform(WM_KEYDOWN, VK_UP);
    // Up from tab 0 wraps to the last tab, as Right wrapped from the last to the first.
    EXPECT_EQ(tabs->TabIndex(), 2);
    // One change each from the accepted click, Right and Up; turning the row to the left side
    // raises none.
    EXPECT_EQ(changes, 3);
    // Lines taken out take the selection with them when it was past the end.
    tabs->Tabs()->Delete(2);
    // The selected tab 2 is gone, so the selection falls back to 1, the last one left.
    EXPECT_EQ(tabs->TabIndex(), 1);
}

TEST_F(StdTabControlTest, ARowLongerThanTheControlScrollsWithArrowsAtItsEnd)
{
    // The arrows may not have been created yet or may merely be hidden; either is right while
    // three tabs fit.
    EXPECT_TRUE(tabs->Scroller() == nullptr || !tabs->Scroller()->Visible());
    for (int i = 0; i < 12; ++i)
        tabs->Tabs()->Add(QStringLiteral("More tabs %1").arg(i));
    // Fetched only now, since the control may create the arrows when the row first outgrows its
    // width of 300.
    TUpDown* arrows = tabs->Scroller();
    ASSERT_NE(arrows, nullptr);
    ASSERT_TRUE(arrows->Visible());
    EXPECT_EQ(arrows->Left() + arrows->Width(), tabs->Width());
    EXPECT_LE(arrows->Top() + arrows->Height(), tabs->DisplayRect().Top);
    // Under the arrows there is no tab to click.
    EXPECT_EQ(tabs->IndexOfTabAt(arrows->Left() + 2, arrows->Top() + 2), -1);
    // The right arrow moves the row on by one tab.
    const int firstWidth = tabs->TabRect(0).Width();
    // Taken before the scroll, because TabRect follows the scrolled row and would give other
    // positions afterwards.
    const TRect second = tabs->TabRect(1);
    // Three pixels from the right end lies in the right one of the two arrows.
    arrows->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(uint16_t(arrows->Width() - 3), 3));
    arrows->Perform(WM_LBUTTONUP, 0, MakeLParam(uint16_t(arrows->Width() - 3), 3));
    EXPECT_EQ(tabs->FirstVisibleTab(), 1);
    // The row shifts by the width of tab 0, which puts tab 1 where tab 0 began.
    EXPECT_EQ(tabs->TabRect(1).Left, second.Left - firstWidth);
    // Tab 0 still has a rectangle, now left of the row's start, but the pointer must no longer
    // find it there.
    EXPECT_EQ(tabs->IndexOfTabAt(tabs->TabRect(0).Right - 2, tabs->TabRect(0).Top + 3), -1);
    // Short again: the arrows go and the row starts at its first tab.
    while (tabs->Tabs()->Count() > 2)
        tabs->Tabs()->Delete(tabs->Tabs()->Count() - 1);
    EXPECT_FALSE(arrows->Visible());
    EXPECT_EQ(tabs->FirstVisibleTab(), 0);
}

}  // namespace

TEST_F(ComCtrlsTest, CustomDrawSeesEachButtonsStateInToolBarCoordinates)
{
    TToolButton* plain = addButton("A");
    TToolButton* off = addButton("B");
    off->SetEnabled(false);
    TToolButton* down = addButton("C");
    down->SetStyle(tbsCheck);
    down->SetDown(true);
    // Holds the state from the latest painting only, since each call overwrites the last; a new
    // shot() has to come before each look at it.
    std::map<TToolButton*, TCustomDrawState> seen;
    bool backgroundAsked = false;
    bar->OnCustomDraw = TTBCustomDrawEvent::FromFunction([&](TToolBar*, const TRect& R, bool&) {
        backgroundAsked = R.Width() == bar->Width();
    });
    bar->OnCustomDrawButton =
        TTBCustomDrawBtnEvent::FromFunction([&](TToolBar* Sender, TToolButton* Button, TCustomDrawState S, bool& Def) {
            seen[Button] = S;
            // A red square over the button's bounds, given in the bar's coordinates.
            Sender->Canvas()->Brush()->SetColor(clRed);
            Sender->Canvas()->FillRect(Button->BoundsRect());
            // Default drawing is turned off for the first button alone. It follows the handler, so
            // the other buttons get their picture and caption on top of the red.
            Def = Button != plain;
        });
    form->Show();
    QImage s = shot();
    EXPECT_TRUE(backgroundAsked);
    EXPECT_TRUE(seen[plain].Empty());
    EXPECT_TRUE(seen[off].Contains(cdsDisabled) && seen[off].Contains(cdsGrayed));
    EXPECT_TRUE(seen[down].Contains(cdsSelected) && seen[down].Contains(cdsChecked));
    // Without the default drawing the button is only what the handler drew;
    // with it, its picture and caption come over.
    EXPECT_EQ(count(area(s, plain), rgb(clRed)), plain->Width() * plain->Height());
    EXPECT_GT(count(area(s, down), rgb(clBtnText)), 16 * 16);
    send(QEvent::MouseMove, centre(plain), Qt::NoButton, Qt::NoButton);
    // The picture is not needed; the grab makes the bar paint, which calls the handler with the
    // new state.
    shot();
    // Compared as a whole set: hovering adds the hot state and nothing else.
    EXPECT_EQ(seen[plain], TCustomDrawState{cdsHot});
    send(QEvent::MouseButtonPress, centre(plain), Qt::LeftButton, Qt::LeftButton);
    shot();
    EXPECT_TRUE(seen[plain].Contains(cdsSelected));
    // Lets go of the button, so that the test does not end in the middle of a press.
    send(QEvent::MouseButtonRelease, centre(plain), Qt::LeftButton, Qt::NoButton);
}

TEST_F(ComCtrlsTest, NonFlatButtonsStandRaisedAndMenuItemsOpenOrClick)
{
    TToolButton* b = addButton("Go");
    form->Show();
    const QPoint edge(b->Left(), b->Top() + b->Height() / 2);
    EXPECT_EQ(QColor(shot().pixel(edge)), rgb(clBtnFace));
    // The pointer is not over the button, so the highlight edge can only come from the bar no
    // longer being flat.
    bar->SetFlat(false);
    EXPECT_EQ(QColor(shot().pixel(edge)), rgb(clBtnHighlight));

    TMenuItem item(nullptr);
    item.SetCaption(QStringLiteral("&File"));
    int clicks = 0;
    item.OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    // Linking the item gives the button its caption and sends the button's click on to the item's
    // OnClick.
    b->SetMenuItem(&item);
    EXPECT_EQ(b->Caption(), QStringLiteral("&File"));
    send(QEvent::MouseButtonPress, centre(b), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, centre(b), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    // With sub-items the click opens them instead, below the button.
    auto* sub = new TMenuItem(nullptr);
    sub->SetCaption(QStringLiteral("Open"));
    item.Add(sub);
    send(QEvent::MouseButtonPress, centre(b), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, centre(b), Qt::LeftButton, Qt::NoButton);
    // Still the one click from before: an item with sub-items opens them and does not run its
    // handler.
    EXPECT_EQ(clicks, 1);
    // An assertion that stops the test, because the next line uses the pointer.
    ASSERT_NE(item.MenuWindow(), nullptr);
    QMenu* menu = item.MenuWindow()->Menu();
    EXPECT_TRUE(menu->isVisible());
    // The button's lower left corner in screen coordinates, which is where the menu's own corner
    // has to be.
    const TPoint below = b->ClientToScreen({0, b->Height()});
    EXPECT_EQ(menu->pos(), QPoint(below.X, below.Y));
    // The click returned with the menu still open, so the test closes it before the item it shows
    // goes out of scope.
    menu->close();
}
