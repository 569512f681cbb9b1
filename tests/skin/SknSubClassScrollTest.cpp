// The scroll-bar skinners on a colour-coded skin: a memo's bar painted from
// the skin at the bar's geometry, its hot and pressed parts, the thickness
// rules, the border rings, the corner, and giving everything back.
#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "platform/controls/ScrollBars.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/ToolkitWidget.h"
#include "platform/graphics/SysMetrics.h"
#include "tests/skin/SkinnerFixture.h"

using namespace skintest;

namespace {

TColor arrowFrame(int k) { return RGB(uint8_t(10 * k), 30, 220); }
TColor trackFrame(int k) { return RGB(30, uint8_t(50 * k), 40); }
TColor thumbFrame(int k) { return RGB(220, uint8_t(60 * k), 90); }
const TColor face = RGB(90, 90, 90);
const TColor shadow = RGB(20, 40, 60);

// StripHeight: the Scrollbar image's height (the bar's thickness when it is
// within 2 pixels of the system's).
QByteArray scrollSkin(int StripHeight)
{
    const QByteArray ini = "[Colours]\nButtonFace=90 90 90\nButtonShadow=20 40 60\n"
                           "[Scrollbar]\nImage=sb.bmp\n[VertScroll]\nImage=vs.bmp\n[HorzScroll]\nImage=hs.bmp\n"
                           "[VertScrollThumb]\nImage=vt.bmp\nFrameCount=3\n"
                           "[HorzScrollThumb]\nImage=ht.bmp\nFrameCount=3\n";
    return packSkin({{"skin.ini", ini},
                     {"sb.bmp", strip(StripHeight, StripHeight, 23, arrowFrame)},
                     {"vs.bmp", strip(8, 8, 4, trackFrame)},
                     {"hs.bmp", strip(8, 8, 4, trackFrame)},
                     {"vt.bmp", strip(8, 8, 3, thumbFrame)},
                     {"ht.bmp", strip(8, 8, 3, thumbFrame)}});
}

class ScrollSkinners : public SkinnerTest {
protected:
    TMemo* memo(int Lines, int Height = 200)
    {
        auto* m = control<TMemo>(10, 10, 200, Height);
        m->SetReadOnly(true);
        for (int i = 0; i < Lines; ++i)
            m->Lines()->Add(QStringLiteral("line %1").arg(i));
        return m;
    }
    // The test skin on M, its bar at the top.
    TSkinScrollbar* skinnedFromTheTop(TMemo* M)
    {
        loadSkin(scrollSkin(17));
        show();
        vbar(M)->setValue(0);
        auto* s = skin<TSkinScrollbar>(M);
        M->Repaint();
        return s;
    }
    static QScrollBar* vbar(TWinControl* C) { return static_cast<QAbstractScrollArea*>(C->Widget())->verticalScrollBar(); }
    static SCROLLBARINFO info(TWinControl* C)
    {
        SCROLLBARINFO i;
        EXPECT_TRUE(GetScrollBarInfo(C->Handle(), OBJID_VSCROLL, i));
        return i;
    }
    // What the vertical bar shows, from its top-left.
    QImage barShot(TSkinScrollbar* S)
    {
        QApplication::processEvents();
        return grab(static_cast<TWinControl*>(S->Control)).copy(QRectF(
            S->VertBar->BarClientRect.Left, S->VertBar->BarClientRect.Top, S->VertBar->BarClientRect.Width(),
            S->VertBar->BarClientRect.Height()).toRect());
    }
    static void mouse(QScrollBar* Bar, QEvent::Type Type, int Y, bool Held)
    {
        const QPoint p(5, Y);
        QMouseEvent e(Type, p, Bar->mapToGlobal(p), Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      Held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Bar, &e);
    }
};

}  // namespace

TEST_F(ScrollSkinners, MemoBarAtTheBarGeometryAndItsEnd)
{
    TMemo* m = memo(200);
    auto* s = skinnedFromTheTop(m);
    const int a = GetSystemMetrics(SM_CXHSCROLL);
    ASSERT_TRUE(s->VertBar->BarVisible);
    EXPECT_FALSE(s->HorzBar->BarVisible);
    QImage shot = barShot(s);
    const int length = shot.height();
    SCROLLBARINFO i = info(m);
    EXPECT_EQ(colourAt(shot, 8, 3), arrowFrame(9));
    EXPECT_EQ(colourAt(shot, 8, length - 3), arrowFrame(13));
    EXPECT_EQ(colourAt(shot, 8, (i.xyThumbTop + i.xyThumbBottom) / 2), thumbFrame(1));
    EXPECT_EQ(colourAt(shot, 8, length - a - 3), trackFrame(1));
    // A thumb shorter than the grip gets none.
    ASSERT_LT(i.xyThumbBottom - i.xyThumbTop + 2, 17);
    // The last position puts the thumb against the second arrow.
    vbar(m)->setValue(vbar(m)->maximum());
    shot = barShot(s);
    i = info(m);
    EXPECT_EQ(i.xyThumbBottom, length - a);
    EXPECT_EQ(colourAt(shot, 8, length - a - 2), thumbFrame(1));
    EXPECT_EQ(colourAt(shot, 8, a + 3), trackFrame(1));
}

TEST_F(ScrollSkinners, GripHotArrowAndAClampedPressedDrag)
{
    TMemo* m = memo(30);
    auto* s = skinnedFromTheTop(m);
    QScrollBar* bar = vbar(m);
    const SCROLLBARINFO start = info(m);
    const int mid = (start.xyThumbTop + start.xyThumbBottom) / 2;
    ASSERT_GT(start.xyThumbBottom - start.xyThumbTop + 2, 17);
    EXPECT_EQ(colourAt(barShot(s), 8, mid), arrowFrame(20));
    EXPECT_EQ(colourAt(barShot(s), 8, start.xyThumbTop + 1), thumbFrame(1));
    // Over the second arrow: hot (frame 16) until the pointer leaves.
    const int length = start.rcScrollBar.Height();
    mouse(bar, QEvent::MouseMove, length - 4, false);
    EXPECT_EQ(s->VertBar->HotPart, int(SB_LINEDOWN));
    EXPECT_EQ(colourAt(barShot(s), 8, length - 3), arrowFrame(16));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_EQ(colourAt(barShot(s), 8, length - 3), arrowFrame(13));
    // A drag far past the end: the thumb pressed, grip pressed, clamped
    // against the second arrow.
    mouse(bar, QEvent::MouseMove, mid, false);
    mouse(bar, QEvent::MouseButtonPress, mid, true);
    mouse(bar, QEvent::MouseMove, mid + 5000, true);
    EXPECT_TRUE(s->VertBar->Tracking);
    QImage shot = barShot(s);
    const int a = GetSystemMetrics(SM_CXHSCROLL);
    EXPECT_EQ(s->VertBar->ThumbEnd, length - a);
    EXPECT_EQ(colourAt(shot, 8, s->VertBar->ThumbEnd - 1), thumbFrame(2));
    EXPECT_EQ(colourAt(shot, 8, (s->VertBar->ThumbStart + s->VertBar->ThumbEnd) / 2), arrowFrame(21));
    EXPECT_EQ(colourAt(shot, 8, length - 3), arrowFrame(13));
    mouse(bar, QEvent::MouseButtonRelease, mid + 5000, false);
    EXPECT_FALSE(s->VertBar->Tracking);
    EXPECT_EQ(s->VertBar->HotPart, int(SB_ENDSCROLL));
}

TEST_F(ScrollSkinners, ArrowPressedWhileHeldAndDisabledBar)
{
    TMemo* m = memo(200);
    auto* s = skinnedFromTheTop(m);
    const int length = info(m).rcScrollBar.Height();
    mouse(vbar(m), QEvent::MouseButtonPress, length - 4, true);
    EXPECT_EQ(colourAt(barShot(s), 8, length - 3), arrowFrame(14));
    mouse(vbar(m), QEvent::MouseButtonRelease, length - 4, false);
    EXPECT_EQ(colourAt(barShot(s), 8, length - 3), arrowFrame(13));
    // Disabled: the track in frame 3, normal arrows, no thumb.
    vbar(m)->setValue(0);
    m->SetEnabled(false);
    m->Repaint();
    const QImage shot = barShot(s);
    EXPECT_EQ(colourAt(shot, 8, 20), trackFrame(3));
    EXPECT_EQ(colourAt(shot, 8, 3), arrowFrame(9));
    EXPECT_EQ(colourAt(shot, 8, length - 3), arrowFrame(13));
}

TEST_F(ScrollSkinners, ThicknessRulesAndHalvedArrows)
{
    const int a = GetSystemMetrics(SM_CXHSCROLL);
    struct Case {
        int StripHeight;
        int Thickness;
    };
    for (const Case c : {Case{15, 15}, Case{19, a}, Case{10, a}}) {
        SCOPED_TRACE(c.StripHeight);
        loadSkin(scrollSkin(c.StripHeight));
        TMemo* m = memo(200);
        show();
        auto* s = skin<TSkinScrollbar>(m);
        m->Repaint();
        const QImage shot = barShot(s);
        EXPECT_EQ(colourAt(shot, c.Thickness - 1, 3), arrowFrame(9));
        if (c.Thickness < shot.width()) {
            EXPECT_EQ(colourAt(shot, c.Thickness, 3), face);
        }
        delete m;
    }
    // A bar shorter than two arrows: two half-length arrows.
    loadSkin(scrollSkin(17));
    TMemo* low = memo(200, 28);
    show();
    auto* s = skin<TSkinScrollbar>(low);
    low->Repaint();
    const QImage shot = barShot(s);
    const int length = shot.height();
    ASSERT_LT(length, 2 * a);
    EXPECT_EQ(colourAt(shot, 8, length / 2 - 1), arrowFrame(9));
    EXPECT_EQ(colourAt(shot, 8, length - length / 2), arrowFrame(13));
}

TEST_F(ScrollSkinners, BorderRingsCornerAndGivingBack)
{
    loadSkin(scrollSkin(17));
    TMemo* m = memo(200);
    auto* list = control<TListBox>(220, 10, 90, 120);
    for (int i = 0; i < 40; ++i)
        list->Items()->Add(QStringLiteral("a rather long item that needs a horizontal bar %1").arg(i));
    TMemo* single = memo(200);
    single->SetLeft(10);
    single->SetTop(215);
    single->SetHeight(20);
    show();
    const QImage plainMemo = grab(m);
    const QImage plainList = grab(list);
    auto* s = skin<TSkinScrollbar>(m);
    auto* l = skin<TSkinScrollbar>(list);
    auto* one = std::make_unique<TSkinScrollbar>(single).release();  // the control owns it
    one->Mode = 1;
    one->HookControl(formSkinner.get(), data.get(), false, nullptr);
    m->Repaint();
    list->Repaint();
    single->Repaint();
    // Memo: the shadow ring outside, the face ring inside it.
    const QImage shot = grab(m);
    EXPECT_TRUE(s->DrawBorder);
    EXPECT_EQ(colourAt(shot, 0, 100), shadow);
    EXPECT_EQ(colourAt(shot, 1, 100), face);
    EXPECT_EQ(colourAt(shot, 100, 199), shadow);
    // Single-bar mode: no rings.
    EXPECT_FALSE(one->DrawBorder);
    EXPECT_NE(colourAt(grab(single), 0, 10), shadow);
    // The list shows both bars: the corner between them in the face colour.
    ASSERT_TRUE(l->VertBar->BarVisible);
    ASSERT_TRUE(l->HorzBar->BarVisible);
    const TRect v = l->VertBar->BarClientRect, h = l->HorzBar->BarClientRect;
    EXPECT_EQ(colourAt(grab(list), (v.Left + v.Right) / 2, (h.Top + h.Bottom) / 2), face);
    EXPECT_EQ(colourAt(grab(list), (h.Left + h.Right) / 2, h.Top + 3), trackFrame(1));
    // Skinning off for one control, then unskinned: the plain look again.
    m->Perform(SKIN_ON_OFF, 0, 0);
    QApplication::processEvents();
    EXPECT_EQ(grab(m), plainMemo);
    l->Unskin();
    QApplication::processEvents();
    EXPECT_EQ(grab(list), plainList);
}

TEST_F(ScrollSkinners, AWindowKnownByItsHandle)
{
    loadSkin(scrollSkin(17));
    auto* list = control<TListBox>(10, 10, 120, 120);
    for (int i = 0; i < 40; ++i)
        list->Items()->Add(QStringLiteral("item %1").arg(i));
    show();
    const QImage plain = grab(list);
    auto* s = std::make_unique<TSkinScrollbarH>(list).release();  // the control owns it
    s->HookWindow(list->Handle(), data.get(), formSkinner.get(), nullptr);
    EXPECT_EQ(s->Control, nullptr);
    ASSERT_TRUE(s->VertBar->BarVisible);
    EXPECT_FALSE(s->HorzBar->BarVisible);
    list->Repaint();
    QApplication::processEvents();
    const TRect v = s->VertBar->BarClientRect;
    EXPECT_EQ(colourAt(grab(list), v.Left + 8, v.Top + 3), arrowFrame(9));
    // The bar's own notifications light its parts.
    list->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    QApplication::processEvents();
    EXPECT_EQ(colourAt(grab(list), v.Left + 8, v.Bottom - 3), arrowFrame(16));
    s->Unskin();
    QApplication::processEvents();
    EXPECT_EQ(grab(list), plain);
}

namespace {

// A text view of a kind the skin's table does not name, with the control
// scroll bars a memo has.
class TTextView : public TWinControl {
public:
    using TWinControl::TWinControl;
    String ClassName() const override { return String::fromLatin1("TTextView"); }
    void SetLines(int Count)
    {
        QStringList lines;
        for (int i = 0; i < Count; ++i)
            lines << QStringLiteral("line %1").arg(i);
        static_cast<QPlainTextEdit*>(Widget())->setPlainText(lines.join(QLatin1Char('\n')));
    }

protected:
    std::unique_ptr<QWidget> CreateWidget(QWidget* ParentWidget) override
    {
        auto w = std::make_unique<TToolkitWidget<QPlainTextEdit>>(this, ParentWidget);
        InstallControlScrollBars(this, w.get());
        return w;
    }
    bool ToolkitPaints() const override { return true; }
};

}  // namespace

// The form's skinner gives a control of any kind whose window shows a
// scroll bar the scroll-bar skinner, and its bar the skin's look; one that
// shows no bar stays as it is.
TEST_F(ScrollSkinners, AnyControlShowingABarGetsTheSkinsBar)
{
    loadSkin(scrollSkin(17));
    data->SetSkinControls(TSkinControlTypes{xcScrollbar});
    auto* tall = control<TTextView>(10, 10, 200, 150);
    auto* brief = control<TTextView>(220, 10, 90, 150);
    show();
    tall->SetLines(200);
    brief->SetLines(1);
    QApplication::processEvents();
    ASSERT_NE(GetWindowLong(tall->Handle(), GWL_STYLE) & WS_VSCROLL, 0u);
    ASSERT_EQ(GetWindowLong(brief->Handle(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0u);
    const QImage plainBrief = grab(brief);
    auto* skinner = new TSknForm(form.get());  // the form owns it
    skinner->AttachForm(form.get(), data.get());
    skinner->SkinChildControls();
    auto* s = dynamic_cast<TSkinScrollbar*>(skinner->FindControlSkinner(tall));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(skinner->FindControlSkinner(brief), nullptr);
    vbar(tall)->setValue(0);
    tall->Repaint();
    const QImage shot = barShot(s);
    EXPECT_EQ(colourAt(shot, 8, 3), arrowFrame(9));
    EXPECT_EQ(colourAt(shot, 8, shot.height() - 3), arrowFrame(13));
    brief->Repaint();
    QApplication::processEvents();
    EXPECT_EQ(grab(brief), plainBrief);
}

TEST_F(ScrollSkinners, ComboDropListBarIsSkinnedAndOnlyItsThumbIsTheSkinnersToDrag)
{
    loadSkin(scrollSkin(17));
    auto* combo = control<TComboBox>(10, 10, 145, 21);
    combo->SetStyle(csDropDownList);
    for (int i = 0; i < 25; ++i)
        combo->Items()->Add(QStringLiteral("item %1").arg(i));
    show();
    auto* s = skin<TSkinComBox>(combo);
    ASSERT_NE(s->DropListScrollBar, nullptr);
    TComboListWindow* list = combo->ListWindow();
    ASSERT_NE(list, nullptr);
    combo->SetDroppedDown(true);
    QApplication::processEvents();
    ASSERT_TRUE(IsWindowVisible(list->Handle()));
    TControlScrollBar* bar = FindControlScrollBar(list->Handle(), SB_VERT);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->BarVisible());
    QScrollBar* widget = vbar(list);
    const int a = GetSystemMetrics(SM_CXHSCROLL);
    const int length = bar->Length();
    auto shot = [&] {
        QApplication::processEvents();
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // The list's bar from the skin, in normal frames only.
    QImage bars = shot();
    EXPECT_EQ(colourAt(bars, 8, a / 2), arrowFrame(9));
    EXPECT_EQ(colourAt(bars, 8, length - a / 2), arrowFrame(13));
    SCROLLBARINFO i = info(list);
    // The thumb in frame 1 round its grip in the normal frame (20).
    const int centre = (i.xyThumbTop + i.xyThumbBottom) / 2;
    EXPECT_EQ(colourAt(bars, 8, centre), arrowFrame(20));
    ASSERT_GT(i.xyThumbBottom - i.xyThumbTop, 17 + 2);
    EXPECT_EQ(colourAt(bars, 1, i.xyThumbTop), thumbFrame(1));
    EXPECT_EQ(colourAt(bars, 8, length - a - 2), trackFrame(1));

    // What the list is asked and told.
    std::vector<std::pair<int, int>> heard;
    const TWndMethod listProc = list->WindowProc;
    list->WindowProc = TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == WM_VSCROLL)
            heard.emplace_back(LoWord(m.WParam), HiWord(m.WParam));
        listProc(m);
    });
    auto send = [&](UINT Msg, int Y, bool Held) {
        TMessage m{Msg, Held ? WPARAM(MK_LBUTTON) : WPARAM(0), MakeLParam(5, uint16_t(Y)), 0};
        bar->WindowProc(m);
    };
    // The down arrow is the list's own: one line on.
    send(WM_LBUTTONDOWN, length - 3, true);
    send(WM_LBUTTONUP, length - 3, false);
    EXPECT_FALSE(s->DropListScrollBar->Dragging);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(list->Handle(), SB_VERT, si));
    EXPECT_EQ(si.nPos, 1);
    // A press on the thumb and a release without moving: the position the
    // list had, then the end of the scroll.
    heard.clear();
    i = info(list);
    send(WM_LBUTTONDOWN, i.xyThumbTop + 2, true);
    EXPECT_TRUE(s->DropListScrollBar->Dragging);
    send(WM_LBUTTONUP, i.xyThumbTop + 2, false);
    QApplication::processEvents();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard.front(), (std::pair{int(SB_THUMBPOSITION), 1}));
    EXPECT_EQ(heard.back().first, int(SB_ENDSCROLL));
    // Dragged past the end: the last position, nMax - nPage + 1.
    heard.clear();
    send(WM_LBUTTONDOWN, i.xyThumbTop + 2, true);
    send(WM_MOUSEMOVE, i.xyThumbTop + 40, true);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front().first, int(SB_THUMBTRACK));
    send(WM_MOUSEMOVE, length + 200, true);
    send(WM_LBUTTONUP, length + 200, false);
    ASSERT_TRUE(GetScrollInfo(list->Handle(), SB_VERT, si));
    EXPECT_EQ(si.nPos, si.nMax - int(si.nPage) + 1);
    EXPECT_EQ(heard.back(), (std::pair{int(SB_THUMBPOSITION), si.nPos}));
    // The thumb the skin draws follows the list to the end.
    bars = shot();
    i = info(list);
    EXPECT_EQ(i.xyThumbBottom, length - a);
    EXPECT_EQ(colourAt(bars, 1, i.xyThumbBottom - 1), thumbFrame(1));
    // Losing the pointer ends a drag where it stands, without a final position.
    heard.clear();
    send(WM_LBUTTONDOWN, i.xyThumbTop + 2, true);
    send(WM_MOUSEMOVE, i.xyThumbTop - 30, true);
    send(WM_CANCELMODE, 0, false);
    EXPECT_FALSE(s->DropListScrollBar->Dragging);
    QApplication::processEvents();
    for (const auto& h : heard)
        EXPECT_NE(h.first, int(SB_THUMBPOSITION));
    list->WindowProc = listProc;

    // Unskinned: the list's bar looks as it did.
    combo->SetDroppedDown(false);
    s->Unskin();
    EXPECT_EQ(s->DropListScrollBar, nullptr);
    combo->SetDroppedDown(true);
    EXPECT_NE(colourAt(shot(), 8, a / 2), arrowFrame(9));
    combo->SetDroppedDown(false);
}
