// Menus on the offscreen platform: shortcut and accelerator texts, owner
// drawing and measuring through the menu window, the menu window's own
// procedure around its frame, and a main menu's bar taken off its form.
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"

// Checks menu behaviour from plain text up to rendered pixels. The first two tests create no
// application and work on strings, a small bitmap and bare items. The fixture tests share a popup
// of three items, which they open and then inspect through the live Qt menu, mostly by comparing
// grabbed images, sample pixels or the messages its window receives. The popup has to be opened
// before its Qt menu can be used, and handlers or window procedures are swapped between openings
// to show what changes. The last test builds its own application and form, because it follows a
// menu bar as it is detached and reattached.
TEST(MenusText, ShortCutsAndAccelerators)
{
    // The flags after the key are Shift, Ctrl and Alt, and the text names them in that order.
    // Function keys count up from VK_F1, so VK_F1 + 4 gives F5. The last case expects an empty
    // text, not a dangling "Ctrl+", when the key has no text of its own.
    const struct {
        TShortCut shortcut;
        const char* text;
    } cases[] = {
        {ShortCut('S', false, true, false), "Ctrl+S"}, {ShortCut(VK_DELETE, true, false, false), "Shift+Del"},
        {ShortCut(VK_F1 + 4, false, false, false), "F5"}, {ShortCut('X', true, true, true), "Shift+Ctrl+Alt+X"},
        {ShortCut(0x92, false, true, false), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortCutToText(c.shortcut), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(GetHotkey(QStringLiteral("&File")), QChar(u'F'));
    // A doubled ampersand is a literal one, so the search goes on past "&&" and finds the x,
    // returned in the case it was written in.
    EXPECT_EQ(GetHotkey(QStringLiteral("Save && E&xit")), QChar(u'x'));
    EXPECT_TRUE(GetHotkey(QStringLiteral("A && B")).isNull());
    // An ampersand with nothing after it marks no key.
    EXPECT_TRUE(GetHotkey(QStringLiteral("Trailing&")).isNull());
    // The match ignores case: X is accepted for the marked x, while the unmarked first letter in
    // the next check is not.
    EXPECT_TRUE(IsAccel(u'X', QStringLiteral("E&xit")));
    EXPECT_FALSE(IsAccel(u'E', QStringLiteral("E&xit")));
    // "&&" shrinks to one ampersand, and single ones vanish, even at the very end.
    EXPECT_EQ(StripHotkey(QStringLiteral("Save && E&xit&")), QStringLiteral("Save & Exit"));
}

TEST(MenusText, DitherAlternatesAndCommandsAreUnique)
{
    const auto dither = AllocPatternBitmap(clRed, clBlue);
    EXPECT_EQ(dither->Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(dither->Canvas()->Pixels(1, 0), clBlue);
    // Colours follow the parity of x + y: (0,0) and (1,1) are even and red, (1,0) is odd and blue.
    EXPECT_EQ(dither->Canvas()->Pixels(1, 1), clRed);
    TMenuItem a(nullptr), b(nullptr);
    EXPECT_NE(a.Command(), b.Command());
    auto* child = new TMenuItem(nullptr);
    a.Add(child);
    EXPECT_EQ(a.Find(child->Command()), child);
    // The lookup covers only the items below a, so the command of the unrelated b gives null
    // although b exists.
    EXPECT_EQ(a.Find(b.Command()), nullptr);
}

namespace {

// Holds an application and a popup with the items "One", "-" and "Three" at indexes 0 to 2; each
// test gets a fresh pair.
class MenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<TApplication>(nullptr);
        app->Initialize();
        menu = std::make_unique<TPopupMenu>(nullptr);
        for (const char* caption : {"One", "-", "Three"}) {
            auto* item = new TMenuItem(nullptr);
            item->SetCaption(QString::fromLatin1(caption));
            menu->Items()->Add(item);
        }
    }
    void TearDown() override
    {
        // An open popup is closed while the menu still exists, since shown() reads through it; the
        // application goes last.
        if (QMenu* m = shown())
            m->close();
        menu.reset();
        app.reset();
    }
    // Null as long as the root item has no menu window, so tests that dereference the result call
    // open() or PopupAt() first.
    QMenu* shown() const
    {
        return menu->Items()->MenuWindow() != nullptr ? menu->Items()->MenuWindow()->Menu() : nullptr;
    }
    // Events are processed so that the popup is laid out before it is grabbed. The fixed RGB32
    // format lets images from separate openings be compared directly. Grabbing paints the menu, so
    // draw handlers run here too.
    QImage open()
    {
        menu->Popup(100, 100);
        QApplication::processEvents();
        return shown()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    TMenuItem* item(int i) const { return menu->Items()->Items(i); }
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TPopupMenu> menu;
};

}  // namespace

TEST_F(MenusTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheirEvents)
{
    const QImage plain = open();
    shown()->close();

    std::vector<TRect> rects;
    for (int i = 0; i < 3; ++i) {
        // The width arrives with a proposed value and is widened by 100, while the height is
        // simply replaced. The check on the width below relies on that proposal covering the text.
        item(i)->OnMeasureItem = TMenuMeasureItemEvent::FromFunction([](TObject*, TCanvas*, int& W, int& H) {
            W += 100;
            H = 20;
        });
        item(i)->OnDrawItem = TMenuDrawItemEvent::FromFunction([&rects](TObject*, TCanvas* C, TRect R, bool) {
            rects.push_back(R);
            C->Brush()->SetColor(clLime);
            C->FillRect(R);
        });
    }
    // Events count only while the menu is owner-drawn.
    EXPECT_EQ(open().size(), plain.size());
    EXPECT_TRUE(rects.empty());
    shown()->close();

    menu->SetOwnerDraw(true);
    const QImage drawn = open();
    // More than one paint may have happened, so there can be more than three rectangles; the first
    // three belong to items 0, 1 and 2.
    ASSERT_GE(rects.size(), 3u);
    // Client coordinates: the first item at the top-left of the inside of
    // the 3-pixel frame, one under the other, 20 high, as wide as the
    // inside of the frame and no less than the widest measure.
    EXPECT_EQ(shown()->height(), 60 + 2 * 3);
    EXPECT_EQ(rects[0].Width(), shown()->width() - 2 * 3);
    EXPECT_GE(rects[0].Width(), 100 + QFontMetrics(shown()->font()).horizontalAdvance(QStringLiteral("Three")));
    EXPECT_EQ(rects[0].Left, 0);
    EXPECT_EQ(rects[0].Top, 0);
    EXPECT_EQ(rects[1].Top, 20);
    EXPECT_EQ(rects[2].Height(), 20);
    EXPECT_EQ(QColor(drawn.pixel(3, 3)), QColor(Qt::green));
    // The bottom right pixel of the last item: row 3 + 59 = 62, with rows 63 to 65 left to the
    // frame.
    EXPECT_EQ(QColor(drawn.pixel(3 + rects[2].Width() - 1, 3 + 59)), QColor(Qt::green));
    EXPECT_NE(QColor(drawn.pixel(1, 1)), QColor(Qt::green));
}

TEST_F(MenusTest, TheWindowProcedurePaintsTheFrameAndHearsTheClose)
{
    const QImage plain = open();
    TMenuWindow* window = menu->Items()->MenuWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(MenuWindowOf(shown()), window);
    std::vector<UINT> seen;
    // Kept both for the handler below to pass messages on and for putting the normal look back at
    // the end.
    const TWndMethod previous = window->WindowProc;
    window->WindowProc = TWndMethod::FromFunction([&](TMessage& M) {
        seen.push_back(M.Msg);
        // For this form of the message LParam carries a device context to paint on. The whole
        // window is filled, not only the border, and returning early keeps the previous procedure
        // from painting its own frame over it.
        if (M.Msg == WM_NCPAINT && M.WParam == 1) {
            TCanvas c;
            c.SetHandle(reinterpret_cast<HDC>(M.LParam));
            c.Brush()->SetColor(clFuchsia);
            c.FillRect(TRect{0, 0, shown()->width(), shown()->height()});
            // The canvas only borrows the handle, so it lets go of it before being destroyed.
            c.SetHandle(nullptr);
            return;
        }
        if (M.Msg == WM_ERASEBKGND)
            return;  // the frame's paint stays under the items
        previous(M);
    });
    shown()->update();
    const QImage framed = shown()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QColor(framed.pixel(0, 0)), QColor(Qt::magenta));
    EXPECT_EQ(QColor(framed.pixel(framed.width() - 1, framed.height() - 1)), QColor(Qt::magenta));
    EXPECT_NE(std::find(seen.begin(), seen.end(), UINT(WM_ERASEBKGND)), seen.end());
    // A print goes the same way.
    QImage printed;
    window->PrintTo(printed);
    EXPECT_EQ(QColor(printed.pixel(0, 0)), QColor(Qt::magenta));
    shown()->close();
    // The close reaches the replaced procedure too, and WM_DESTROY is the last message it records.
    EXPECT_EQ(seen.back(), UINT(WM_DESTROY));
    // The previous procedure back: the toolkit's look, pixel for pixel.
    window->WindowProc = previous;
    EXPECT_EQ(open(), plain);
}

TEST_F(MenusTest, RightToLeftMenusMirrorAndOpenRightAligned)
{
    menu->SetRightToLeft(true);
    EXPECT_TRUE(item(0)->IsRightToLeft());
    menu->Items()->PopupAt(TPoint{500, 100}, true);
    QApplication::processEvents();
    EXPECT_EQ(shown()->layoutDirection(), Qt::RightToLeft);
    // QRect's right() is the last column inside, so one is added to get the edge that must meet x
    // = 500.
    EXPECT_EQ(shown()->geometry().right() + 1, 500);
}

// An item's picture on a desktop at 200 % comes from its list's rendition
// at the screen's pixels where the list has one (a dot of a quarter of a
// pixel of 96 DPI shows whole), else from the list's image.
TEST_F(MenusTest, AnItemsPictureComesFromItsListsSharpRendition)
{
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(4);
    // Two pictures of 4 by 4 side by side, each with one blue dot: x = 1 and x = 5 are both column
    // 1 of their own picture. Fuchsia is the mask colour and turns transparent.
    TBitmap strip;
    strip.SetSize(8, 4);
    strip.Canvas()->Brush()->SetColor(clFuchsia);
    strip.Canvas()->FillRect(Rect(0, 0, 8, 4));
    strip.SetPixels(1, 1, clBlue);
    strip.SetPixels(5, 1, clBlue);
    list.AddMasked(&strip, clFuchsia);
    QImage sharp(8, 8, QImage::Format_ARGB32);
    sharp.fill(Qt::transparent);
    sharp.setPixel(3, 3, qRgb(0, 0, 255));
    // At a ratio of 2 the 8 by 8 pixels stand for a 4 by 4 picture. Only picture 0 gets such a
    // rendition, so picture 1 shows the fallback.
    sharp.setDevicePixelRatio(2.0);
    list.SetSharpImage(0, sharp);
    menu->SetImages(&list);
    item(0)->SetImageIndex(0);
    item(2)->SetImageIndex(1);
    // Asks for 4 by 4 logical units at a ratio of 2, thus up to 8 by 8 pixels.
    const auto shown = [&](int Index) {
        return item(Index)->Action()->icon().pixmap(QSize(4, 4), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage sharpShown = shown(0), enlarged = shown(2);
    ASSERT_EQ(sharpShown.size(), QSize(8, 8));
    EXPECT_EQ(sharpShown.pixel(3, 3), qRgb(0, 0, 255));
    // Doubling the dot at (1,1) would cover (2,2) to (3,3); a clear (2,2) therefore proves that
    // the rendition was used.
    EXPECT_EQ(qAlpha(sharpShown.pixel(2, 2)), 0) << "the picture of 96 DPI enlarged";
    // The toolkit enlarges it as it draws it.
    ASSERT_EQ(enlarged.size(), QSize(4, 4));
    EXPECT_EQ(enlarged.pixel(1, 1), qRgb(0, 0, 255));
    // The list is local and dies before the fixture's menu, so the menu must drop it first.
    menu->SetImages(nullptr);
}

TEST(MainMenuBar, DetachesFromItsFormAndReportsChanges)
{
    auto app = std::make_unique<TApplication>(nullptr);
    app->Initialize();
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* main = new TMainMenu(&form);
    auto* file = new TMenuItem(nullptr);
    file->SetCaption(QStringLiteral("&File"));
    main->Items()->Add(file);
    int changes = 0;
    const TWndMethod previous = form.WindowProc;
    form.WindowProc = TWndMethod::FromFunction([&](TMessage& M) {
        // The comparison adds 1 for a match and 0 otherwise; every message still goes on to the
        // form.
        changes += M.Msg == CM_MENUCHANGED;
        previous(M);
    });
    form.SetMenu(main);
    form.Show();
    // Setting the menu and showing the form together announce one change, not two.
    EXPECT_EQ(changes, 1);
    EXPECT_GT(main->BarHeight(), 0);
    EXPECT_TRUE(main->MenuBar()->isVisible());
    // Detaching hides the bar and takes its height to 0, but the bar object stays reachable
    // through MenuBar().
    main->DetachBar();
    EXPECT_FALSE(main->BarAttached());
    EXPECT_EQ(main->BarHeight(), 0);
    EXPECT_FALSE(main->MenuBar()->isVisible());
    main->Rebuild();  // still detached after a change
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(main->MenuBar()->isVisible());
    main->ReattachBar();
    EXPECT_TRUE(main->MenuBar()->isVisible());
    EXPECT_GT(main->BarHeight(), 0);
    // The handler refers to locals that are destroyed before the form, so it must be gone before
    // the form's own teardown sends messages.
    form.WindowProc = previous;
}
