// The edit and combo box skinners on a colour-coded skin.
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "platform/controls/StdCtrls.h"
#include "platform/graphics/SysMetrics.h"
#include "platform/rtl/Startup.h"
#include "tests/harness/XPointer.h"
#include "tests/skin/SkinnerFixture.h"
#include "tests/ui/foundation/ControlFixtures.h"
#include "ui/controls/vlDateEdit.h"
#include "ui/editors/vlEdit.h"
#include "ui/editors/vlFilterControlUtils.h"
#include "ui/foundation/vlContainer.h"

using namespace skintest;

namespace {

TColor comboFrame(int k) { return RGB(uint8_t(50 * k), 10, 200); }
TColor sunkFrame(int k) { return RGB(10, uint8_t(50 * k), 10); }
const TColor shadow = RGB(20, 40, 60);

// With a SunkEdge the loader composes the whole box into one image
// (Style 2) and the edge image into its mirror.
QByteArray editSkin(int ComboStyle, bool SunkEdge)
{
    QByteArray ini = "[Colours]\nButtonFace=90 90 90\nButtonShadow=20 40 60\n"
                     "[ComboButton]\nImage=combo.bmp\nStyle=" + QByteArray::number(ComboStyle) + "\n";
    if (SunkEdge)
        ini += "[SunkEdge]\nImage=sunk.bmp\nLeftWidth=2\nRightWidth=2\nTopHeight=2\nBottomHeight=2\n";
    return packSkin({{"skin.ini", ini},
                     {"combo.bmp", strip(8, 8, 4, comboFrame)},
                     {"sunk.bmp", strip(8, 8, 4, sunkFrame)}});
}

class EditSkinners : public SkinnerTest {
protected:
    void SetUp() override
    {
        SkinnerTest::SetUp();
        loadSkin(editSkin(2, true));
    }
};

}  // namespace

TEST_F(EditSkinners, FlatBorderAndNoneForABorderlessEdit)
{
    auto* edit = control<TEdit>(10, 10, 120, 21);
    auto* bare = control<TEdit>(10, 40, 120, 21);
    bare->SetHasBorder(false);
    EXPECT_EQ(GetEnumPropByName(bare, QStringLiteral("BorderStyle")), QStringLiteral("bsNone"));
    show();
    const QImage plainBare = grab(bare);
    skin<TSkinEdit>(edit);
    skin<TSkinEdit>(bare);
    edit->Repaint();
    bare->Repaint();
    const QImage shot = grab(edit);
    EXPECT_EQ(colourAt(shot, 0, 10), shadow);
    EXPECT_EQ(colourAt(shot, 119, 10), shadow);
    EXPECT_EQ(colourAt(shot, 60, 0), shadow);
    EXPECT_EQ(colourAt(shot, 1, 10), ColorToRGB(clWhite));
    EXPECT_EQ(colourAt(shot, 2, 10), ColorToRGB(clWhite));
    EXPECT_EQ(colourAt(shot, 60, 19), ColorToRGB(clWhite));
    EXPECT_EQ(grab(bare), plainBare);
}

// Printed into a DC of its own, a skinned edit gets its border there; the
// engine's "paint into this DC" request is answered 16802. A borderless
// edit prints without rings.
TEST_F(EditSkinners, APrintOfTheClientCarriesTheSkinnedBorder)
{
    auto* edit = control<TEdit>(10, 10, 120, 21);
    auto* bare = control<TEdit>(10, 40, 120, 21);
    bare->SetHasBorder(false);
    show();
    skin<TSkinEdit>(edit);
    skin<TSkinEdit>(bare);
    const auto printed = [](TWinControl* Control) {
        QImage image(Control->Width(), Control->Height(), QImage::Format_RGB32);
        image.fill(Qt::black);
        TDeviceContext dc(&image);
        Control->PrintClient(&dc);
        return image;
    };
    const QImage shot = printed(edit);
    EXPECT_EQ(colourAt(shot, 0, 10), shadow);
    EXPECT_EQ(colourAt(shot, 60, 0), shadow);
    EXPECT_EQ(colourAt(shot, 1, 10), ColorToRGB(clWhite));
    const QImage plain = printed(bare);
    EXPECT_NE(colourAt(plain, 0, 10), shadow);

    QImage image(edit->Width(), edit->Height(), QImage::Format_RGB32);
    TDeviceContext dc(&image);
    EXPECT_EQ(edit->Perform(SKIN_FORM_4A, reinterpret_cast<WPARAM>(&dc), 16802), 16802);
    EXPECT_EQ(edit->Perform(SKIN_FORM_4A, 0, 16802), 16802);
}

namespace {

// The skinned edit on a real X server, typed into by the user.
class EditSkinnersX11 : public EditSkinners {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        EditSkinners::SetUp();
    }
    // Pixels of A and B that differ within R.
    static int differing(const QImage& A, const QImage& B, const QRect& R)
    {
        int n = 0;
        for (int y = R.top(); y <= R.bottom(); ++y)
            for (int x = R.left(); x <= R.right(); ++x)
                n += A.pixel(x, y) != B.pixel(x, y);
        return n;
    }
};

}  // namespace

// What the user typed is in a print of the skinned edit and in its answer
// to the request to paint into a DC, as the X server shows it; the request
// for its frame, a number of its own, paints nothing of the client.
TEST_F(EditSkinnersX11, APrintAndAPaintIntoADCShowWhatWasTyped)
{
    auto* edit = control<TEdit>(10, 10, 120, 21);
    auto* other = control<TEdit>(10, 50, 120, 21);
    show();
    skin<TSkinEdit>(edit);
    ASSERT_TRUE(xpointer::WaitFor([&] { return form->Widget()->windowHandle()->isExposed(); }));
    ASSERT_TRUE(xpointer::WaitPlaced(form->Widget()));
    const auto centre = [](TWinControl* C) { return C->Widget()->mapToGlobal(QPoint(C->Width() / 2, C->Height() / 2)); };
    ASSERT_TRUE(xpointer::MoveTo(centre(edit)));
    ASSERT_TRUE(xpointer::Click());
    ASSERT_TRUE(xpointer::WaitFor([&] { return edit->Focused(); }));
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("type"), QStringLiteral("MMMMMMMMMMMM")}));
    ASSERT_TRUE(xpointer::WaitFor([&] { return edit->Text() == QStringLiteral("MMMMMMMMMMMM"); }));
    // The caret leaves with the focus, so the screen holds still.
    ASSERT_TRUE(xpointer::MoveTo(centre(other)));
    ASSERT_TRUE(xpointer::Click());
    ASSERT_TRUE(xpointer::WaitFor([&] { return other->Focused(); }));
    edit->Repaint();
    ASSERT_TRUE(xpointer::Drain());  // the paint is on the server
    const QPoint at = edit->Widget()->mapToGlobal(QPoint(0, 0));
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, at.x(), at.y(), edit->Width(), edit->Height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QRect whole(0, 0, edit->Width(), edit->Height()), inside = whole.adjusted(2, 2, -2, -2);
    int ink = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ink += qGray(screen.pixel(x, y)) < 100;
    ASSERT_GT(ink, 60) << "the typed text on the screen";

    QImage print(edit->Width(), edit->Height(), QImage::Format_RGB32);
    print.fill(Qt::black);
    {
        TDeviceContext dc(&print);
        edit->PrintClient(&dc);
    }
    EXPECT_EQ(differing(print, screen, whole), 0);

    QImage painted(edit->Width(), edit->Height(), QImage::Format_RGB32);
    painted.fill(Qt::black);
    {
        TDeviceContext dc(&painted);
        EXPECT_EQ(edit->Perform(SKIN_FORM_4A, reinterpret_cast<WPARAM>(&dc), 16802), 16802);
    }
    EXPECT_EQ(differing(painted, screen, inside), 0);

    QImage frame(edit->Width(), edit->Height(), QImage::Format_RGB32);
    frame.fill(Qt::black);
    {
        TDeviceContext dc(&frame);
        EXPECT_NE(edit->Perform(SKIN_FORM_4B, reinterpret_cast<WPARAM>(&dc), 16802), 16802);
    }
    QImage black(frame.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(differing(frame, black, whole), 0);
}

TEST_F(EditSkinners, ComboWholeBoxFramesHotAndMirrored)
{
    auto* edit = control<TEdit>(10, 100, 60, 21);
    auto* combo = control<TComboBox>(10, 10, 145, 21);
    combo->SetStyle(csDropDownList);
    show();
    edit->SetFocus();
    const QImage plain = grab(combo);
    auto* s = skin<TSkinComBox>(combo);
    combo->Repaint();
    auto at = [&](int x, int y) { return colourAt(grab(combo), x, y); };
    // The box: the edge round the text (whose middle stays the box's own),
    // the button at the right.
    EXPECT_EQ(at(0, 10), sunkFrame(1));
    EXPECT_EQ(at(60, 0), sunkFrame(1));
    EXPECT_EQ(at(135, 10), comboFrame(1));
    EXPECT_EQ(at(60, 10), colourAt(plain, 60, 10));
    // Onto the button: hot (frame 4) until the pointer leaves the box.
    const TRect button = s->ButtonRect;
    ASSERT_GT(button.Width(), 4);
    const LPARAM inside = MakeLParam((button.Left + button.Right) / 2, 10);
    combo->Perform(WM_MOUSEMOVE, 0, inside);
    EXPECT_EQ(at(135, 10), comboFrame(4));
    EXPECT_EQ(at(0, 10), sunkFrame(4));
    combo->Perform(WM_MOUSEMOVE, 0, MakeLParam(30, 10));
    EXPECT_EQ(at(135, 10), comboFrame(1));
    combo->Perform(WM_MOUSEMOVE, 0, inside);
    combo->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(at(135, 10), comboFrame(1));
    combo->Perform(WM_LBUTTONDOWN, MK_LBUTTON, inside);
    EXPECT_EQ(at(135, 10), comboFrame(2));
    combo->Perform(WM_LBUTTONUP, 0, inside);
    combo->SetDroppedDown(false);
    EXPECT_FALSE(s->DroppedDown);
    combo->SetEnabled(false);
    combo->Repaint();
    EXPECT_EQ(at(135, 10), comboFrame(3));
    combo->SetEnabled(true);

    // Right to left: the mirrored box, its button on the left, in the
    // frame the state asks for.
    combo->Widget()->setLayoutDirection(Qt::RightToLeft);
    combo->Repaint();
    EXPECT_EQ(at(8, 10), comboFrame(1));
    EXPECT_EQ(at(144, 10), sunkFrame(1));
}

TEST_F(EditSkinners, ComboEdgeAndFlatStyles)
{
    auto* edit = control<TEdit>(10, 100, 60, 21);
    auto* combo = control<TComboBox>(10, 10, 145, 21);
    auto* flat = control<TComboBox>(10, 50, 145, 21);
    combo->SetStyle(csDropDownList);
    flat->SetStyle(csDropDownList);
    show();
    edit->SetFocus();
    const int b = GetSystemMetrics(SM_CXHSCROLL);
    // Style 0 without an edge image: the button b + 2 wide at the edge.
    loadSkin(editSkin(0, false));
    auto* s = skin<TSkinComBox>(combo);
    combo->Repaint();
    EXPECT_EQ(s->ButtonRect, (TRect{145 - b - 2, 0, 145, 21}));
    EXPECT_EQ(colourAt(grab(combo), 145 - b, 10), comboFrame(1));
    combo->Widget()->setLayoutDirection(Qt::RightToLeft);
    combo->Repaint();
    EXPECT_EQ(s->ButtonRect, (TRect{0, 0, b + 2, 21}));
    EXPECT_EQ(colourAt(grab(combo), 3, 10), comboFrame(1));
    s->Unskin();

    // Style 1: a shadow ring and the button frame inside the right edge.
    loadSkin(editSkin(1, false));
    auto* f = skin<TSkinComBox>(flat);
    flat->Repaint();
    const QImage shot = grab(flat);
    EXPECT_EQ(colourAt(shot, 0, 10), shadow);
    EXPECT_EQ(f->ButtonRect, (TRect{145 - 2 - 8, 2, 145 - 2, 10}));
    EXPECT_EQ(colourAt(shot, 145 - 5, 5), comboFrame(1));
}

namespace {

// A picker of another library: the class map names it a date-time picker.
class TTestDatePicker : public TEdit {
public:
    using TEdit::TEdit;
    String ClassName() const override { return String::fromLatin1("TTestDatePicker"); }
};

}  // namespace

TEST_F(EditSkinners, DateTimePickerNamedInTheClassMap)
{
    loadSkin(editSkin(0, false));
    TStringList map;
    map.Add(QStringLiteral("TTestDatePicker=datetimepicker"));
    data->SetSkin3rd(&map);
    auto* picker = control<TTestDatePicker>(10, 10, 120, 21);
    show();
    formSkinner->AttachForm(form.get(), data.get());
    formSkinner->SkinChildControls();
    QApplication::processEvents();
    auto* s = dynamic_cast<TSkinDateTime*>(formSkinner->FindControlSkinner(picker));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->Arrow, nullptr);
    const int b = GetSystemMetrics(SM_CXHSCROLL);
    EXPECT_EQ(s->Arrow->Left(), 120 - b - 4);
    picker->Repaint();
    auto at = [&](int x, int y) {
        QApplication::processEvents();
        return colourAt(grab(picker), x, y);
    };
    // The flat border and the arrow from the combo button strip.
    EXPECT_EQ(at(0, 10), shadow);
    EXPECT_EQ(at(120 - 4 - b / 2, 8), comboFrame(1));
    s->Arrow->Perform(CM_MOUSEENTER);
    EXPECT_EQ(at(120 - 4 - b / 2, 8), comboFrame(4));
    s->Arrow->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(at(120 - 4 - b / 2, 8), comboFrame(1));
    // Resized: the arrow keeps to the right edge.
    picker->SetWidth(160);
    EXPECT_EQ(s->Arrow->Left(), 160 - b - 4);
    // Unskinned: the arrow goes.
    const int children = picker->ControlCount();
    s->Unskin();
    EXPECT_EQ(s->Arrow, nullptr);
    EXPECT_EQ(picker->ControlCount(), children - 1);
}

namespace {

// The date editor on a form with the units it stands on running, the
// look-and-feel's timers on a clock that only moves by hand.
class DateEditSkinner : public EditSkinners {
protected:
    void SetUp() override
    {
        AddvlLookAndFeelsUnit(units);
        AddvlControlsUnit(units);
        AddvlContainerUnit(units);
        AddvlEditUnit(units);
        AddvlFilterControlUtilsUnit(units);
        AddvlDateEditUnit(units);
        units.Initialize();
        EditSkinners::SetUp();
    }
    void TearDown() override
    {
        EditSkinners::TearDown();
        units.Finalize();
    }
    TStartupList units;
    TFakeTimerClock clock;
};

}  // namespace

TEST_F(DateEditSkinner, OurDateEditorMappedAsAPickerOpensItsCalendarFromTheArrow)
{
    loadSkin(editSkin(0, false));
    TStringList map;
    map.Add(QStringLiteral("TvlDateEdit=datetimepicker"));
    data->SetSkin3rd(&map);
    auto* other = control<TEdit>(10, 60, 60, 21);
    auto* edit = TvlCustomEdit::Create<TvlDateEdit>(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 140, 21);
    edit->HandleNeeded();
    // The offscreen platform would close the calendar as it deactivates.
    edit->PopupWindow()->LockDeactivate(true);
    // Skinned before it shows, so that the window shown is the skinned one
    // and can become the active window.
    formSkinner->AttachForm(form.get(), data.get());
    formSkinner->SkinChildControls();
    show();
    form->Widget()->activateWindow();
    QApplication::processEvents();
    other->SetFocus();
    QApplication::processEvents();
    auto* s = dynamic_cast<TSkinDateTime*>(formSkinner->FindControlSkinner(edit));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->Arrow, nullptr);
    const int b = GetSystemMetrics(SM_CXHSCROLL);
    EXPECT_EQ(s->Arrow->Left(), 140 - b - 4);
    edit->Repaint();
    QApplication::processEvents();
    const QImage shot = grab(edit);
    EXPECT_EQ(colourAt(shot, 0, 10), shadow);
    EXPECT_EQ(colourAt(shot, 140 - 4 - b / 2, 8), comboFrame(1));
    // A click on the arrow reaches the editor as a press on its own
    // button: the calendar drops down and the focus stays in the editor.
    ASSERT_FALSE(edit->DroppedDown());
    ASSERT_TRUE(other->Focused());
    const LPARAM centre = MakeLParam(uint16_t(b / 2), 8);
    s->Arrow->Perform(WM_LBUTTONDOWN, MK_LBUTTON, centre);
    s->Arrow->Perform(WM_LBUTTONUP, 0, centre);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(edit->DroppedDown());
    EXPECT_TRUE(edit->Focused());
    edit->SetDroppedDown(false);
}
