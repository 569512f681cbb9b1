// Tests of the group box: the caption's place for every alignment, the band
// its children leave free, the frames and the caption's gap in them, the
// disabled style and the accelerator.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Messages.h"
#include "platform/controls/StdCtrls.h"
#include "tests/harness/EventSeen.h"
#include "tests/harness/XPointer.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlGroupBox.h"
#include "ui/controls/vlRadioGroup.h"
#include "ui/foundation/vlLookAndFeelPainters.h"
#include "ui/foundation/vxOffice11.h"

namespace {

TEST(GroupBoxCaption, RectanglesForAllAlignments)
{
    // A 185 x 105 box with a 3-pixel shadow and a 40 x 13 caption.
    const TSize text{40, 13};
    struct Case {
        TvlCaptionAlignment Alignment;
        TRect Expected;
    } cases[] = {
        {alTopLeft, {8, 0, 48, 13}},
        {alTopCenter, {(185 - 3 - 40) / 2, 0, (185 - 3 - 40) / 2 + 40, 13}},
        {alTopRight, {185 - 8 - 3 - 40, 0, 185 - 8 - 3, 13}},
        {alBottomLeft, {8, 105 - 13, 48, 105}},
        {alBottomCenter, {(185 - 40) / 2, 92, (185 - 40) / 2 + 40, 105}},  // no shadow below
        {alBottomRight, {185 - 8 - 40, 92, 185 - 8, 105}},
        {alLeftTop, {0, 8, 13, 49}},
        {alLeftCenter, {0, 102 - (102 - 40) / 2 - 41, 13, 102 - (102 - 40) / 2}},
        {alLeftBottom, {0, 105 - 3 - 8 - 41, 13, 105 - 3 - 8}},
        {alRightTop, {185 - 13, 8, 185, 48}},
        {alRightCenter, {185 - 13, (105 - 40) / 2, 185, (105 - 40) / 2 + 40}},
        {alRightBottom, {185 - 13, 105 - 8 - 40, 185, 105 - 8}},
        {alCenterCenter, {(185 - 40) / 2, (105 - 13) / 2, (185 - 40) / 2 + 40, (105 - 13) / 2 + 13}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalculateGroupBoxCaptionRect(c.Alignment, 185, 105, 3, text), c.Expected) << int(c.Alignment);
    }
    EXPECT_TRUE(IsRectEmpty(CalculateGroupBoxCaptionRect(alTopLeft, 185, 105, 0, TSize{0, 13})));
    EXPECT_EQ(GroupBoxCaptionSide(alRightBottom), 3);
    EXPECT_EQ(GroupBoxCaptionSide(alCenterCenter), 4);
}

struct GroupBoxControl : TEditControlFixture {
    TvlCustomGroupBox* make(const char* ACaption = "Options")
    {
        auto* box = TvlCustomEdit::Create<TvlCustomGroupBox>(Form.get());
        box->SetParent(Form.get());
        box->SetBounds(10, 10, 185, 105);
        box->SetCaption(String::fromUtf8(ACaption));
        box->HandleNeeded();
        QApplication::processEvents();
        return box;
    }
    QImage render(TvlCustomGroupBox* ABox)
    {
        QImage image(ABox->Width(), ABox->Height(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        ABox->PaintTo(image);
        return image;
    }
    static QRgb rgb(TColor AColor)
    {
        const TColor v = ColorToRGB(AColor);
        return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
    }
    int wgHeight(TvlCustomGroupBox* ABox)
    {
        GetScreenCanvas()->SetFont(ABox->CaptionFont());
        return GetScreenCanvas()->TextHeight(String::fromLatin1("Wg"));
    }
};

TEST_F(GroupBoxControl, ChildrenStartBelowTheCaptionBand)
{
    TvlCustomGroupBox* box = make();
    const int topBefore = [&] {
        TRect r;
        box->AdjustClientRect(r);
        return r.Top;
    }();
    auto* child = new TEdit(box);
    child->SetParent(box);
    child->SetAlign(alClient);
    box->Realign();
    EXPECT_EQ(child->Top(), topBefore);
    // The base border extent plus the caption's text height and 3.
    box->SetAlignment(alCenterCenter);
    TRect centre;
    box->AdjustClientRect(centre);
    EXPECT_EQ(topBefore - centre.Top, wgHeight(box) + 3);
    EXPECT_EQ(child->Top(), centre.Top);
    box->SetAlignment(alLeftTop);
    TRect left;
    box->AdjustClientRect(left);
    EXPECT_EQ(left.Left - centre.Left, wgHeight(box) + 3);
    EXPECT_EQ(left.Top, centre.Top);
}

TEST_F(GroupBoxControl, FramesBreakAtTheCaption)
{
    TvlCustomGroupBox* box = make();
    box->Style()->SetBorderStyle(ebsSingle);
    box->Style()->SetBorderColor(clRed);
    box->Style()->SetShadow(false);
    QApplication::processEvents();
    auto* vi = static_cast<TvlGroupBoxViewInfo*>(box->EditViewInfo());
    const TRect frame = vi->GetFrameRect();
    EXPECT_EQ(frame.Top, wgHeight(box) / 2 + 1 - 1);
    QImage img = render(box);
    const int midY = (frame.Top + frame.Bottom) / 2;
    EXPECT_EQ(img.pixel(frame.Left, midY), rgb(clRed));
    EXPECT_EQ(img.pixel(frame.Right - 1, midY), rgb(clRed));
    EXPECT_EQ(img.pixel(frame.Right - 5, frame.Top), rgb(clRed));
    EXPECT_EQ(vi->CaptionRect.Left, 8);
    EXPECT_EQ(vi->CaptionRect.Top, 0);
    // The gap: no frame pixel across the caption.
    for (int x = vi->CaptionRect.Left; x < vi->CaptionRect.Right; ++x)
        ASSERT_NE(img.pixel(x, frame.Top), rgb(clRed)) << x;

    box->Style()->SetBorderStyle(ebs3D);
    QApplication::processEvents();
    const TRect frame3D = vi->GetFrameRect();
    EXPECT_EQ(frame3D.Top, wgHeight(box) / 2 + 1 - 2);
    img = render(box);
    const int y3 = (frame3D.Top + frame3D.Bottom) / 2;
    EXPECT_EQ(img.pixel(frame3D.Left, y3), rgb(clBtnShadow));
    EXPECT_EQ(img.pixel(frame3D.Left + 1, y3), rgb(clBtnHighlight));
    EXPECT_NE(img.pixel(vi->CaptionRect.Left + 2, frame3D.Top), rgb(clBtnShadow));

    box->Style()->SetBorderStyle(ebsFlat);
    QApplication::processEvents();
    img = render(box);
    const TRect flat = vi->GetFrameRect();
    EXPECT_EQ(img.pixel(flat.Left, (flat.Top + flat.Bottom) / 2), rgb(clBtnShadow));
    EXPECT_EQ(img.pixel(flat.Left + 1, (flat.Top + flat.Bottom) / 2), rgb(clBtnHighlight));
}

TEST_F(GroupBoxControl, ShadowOnlyForTopAndLeftCaptions)
{
    TvlCustomGroupBox* box = make();
    box->Style()->SetShadow(true);
    QApplication::processEvents();
    EXPECT_TRUE(box->HasShadow());
    box->SetAlignment(alBottomRight);
    EXPECT_FALSE(box->HasShadow());
    auto* vi = static_cast<TvlGroupBoxViewInfo*>(box->EditViewInfo());
    EXPECT_EQ(vi->CaptionRect.Right, 185 - 8);
    box->SetAlignment(alLeftCenter);
    EXPECT_TRUE(box->HasShadow());
}

TEST_F(GroupBoxControl, PanelModePlacesTheCaptionInside)
{
    TvlCustomGroupBox* box = make();
    box->Style()->SetBorderStyle(ebsSingle);
    box->Style()->SetShadow(false);
    box->PanelStyle()->SetActive(true);
    box->PanelStyle()->SetCaptionIndent(10);
    QApplication::processEvents();
    auto* vi = static_cast<TvlGroupBoxViewInfo*>(box->EditViewInfo());
    EXPECT_EQ(vi->CaptionRect.Left, 10 + 1);
    EXPECT_EQ(vi->CaptionRect.Top, 10 + 1);
    box->PanelStyle()->SetCaptionIndent(0);
    EXPECT_EQ(box->PanelStyle()->CaptionIndent(), 2);
    box->SetAlignment(alBottomRight);
    EXPECT_EQ(box->GetCaptionTextFlags(), uint32_t(DT_RIGHT | DT_BOTTOM | DT_SINGLELINE));
}

// The panel keeps the room its layout reserves for the shadow, and the
// shadow is drawn there; under the Office 11 look the panel takes its own
// background by OfficeBackgroundKind instead.
TEST_F(GroupBoxControl, PanelShadowAndOffice11Backgrounds)
{
    TvlCustomGroupBox* box = make();
    box->Style()->SetBorderStyle(ebsSingle);
    box->Style()->SetShadow(true);
    box->PanelStyle()->SetActive(true);
    QApplication::processEvents();
    ASSERT_TRUE(box->HasShadow());
    QImage image = render(box);
    const QRgb face = image.pixel(40, 60);
    // The shadow runs below the panel, a few pixels in from its left end.
    EXPECT_NE(image.pixel(100, 105 - 2), face);
    EXPECT_NE(image.pixel(185 - 2, 60), face);

    box->Style()->SetShadow(false);
    box->Style()->LookAndFeel()->SetKind(lfOffice11);
    struct Case { TvlPanelOffice11BackgroundKind kind; QRgb top, bottom; };
    const QRgb mix = rgb(vxOffice11::MixColors(Office11GradientLightColor, Office11GradientDarkColor, 50));
    for (const Case k : {Case{pobkOffice11Color, mix, mix},
                         Case{pobkGradient, rgb(Office11GradientLightColor), rgb(Office11GradientDarkColor)},
                         Case{pobkStyleColor, rgb(box->Style()->GetVisibleColor()), rgb(box->Style()->GetVisibleColor())}}) {
        box->PanelStyle()->SetOfficeBackgroundKind(k.kind);
        QApplication::processEvents();
        image = render(box);
        EXPECT_EQ(image.pixel(150, 2), k.top) << int(k.kind);
        EXPECT_EQ(image.pixel(150, 105 - 3), k.bottom) << int(k.kind);
    }
}

TEST_F(GroupBoxControl, DisabledUsesTheDisabledStyleEvenWhenHot)
{
    TvlCustomGroupBox* box = make();
    box->SetEnabled(false);
    QWidget* w = box->Widget();
    Mouse(w, QEvent::MouseMove, QPoint(50, 50), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(box->GetActiveStyle(), box->GetStyleDisabled());
    box->SetEnabled(true);
    Mouse(w, QEvent::MouseMove, QPoint(50, 50), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(box->GetActiveStyle(), box->GetStyle());
}

TEST_F(GroupBoxControl, AcceleratorFocusesTheFirstChild)
{
    TvlCustomGroupBox* box = make("&Group");
    auto* first = new TEdit(box);
    first->SetParent(box);
    first->SetBounds(10, 30, 60, 21);
    auto* second = new TEdit(box);
    second->SetParent(box);
    second->SetBounds(10, 60, 60, 21);
    Unfocus();
    EXPECT_EQ(box->Perform(CM_DIALOGCHAR, WPARAM(u'g'), 0), 1);
    EXPECT_TRUE(first->Focused());
    EXPECT_FALSE(box->Focused());
    EXPECT_EQ(box->Perform(CM_DIALOGCHAR, WPARAM(u'x'), 0), 0);
}

}  // namespace

namespace {

// Side captions stand on end: the left one reads upwards, the right one
// downwards, each inside its caption rectangle.
TEST_F(GroupBoxControl, SideCaptionsAreDrawnRotated)
{
    TvlCustomGroupBox* box = make("Wiiiiiii");
    box->SetBounds(10, 10, 185, 150);
    box->Style()->SetTextColor(clBlack);
    box->Style()->SetColor(clWhite);
    struct Case {
        TvlCaptionAlignment Alignment;
        bool WideLetterAtBottom;
    };
    for (const Case c : {Case{alLeftTop, true}, Case{alRightTop, false}}) {
        SCOPED_TRACE(int(c.Alignment));
        box->SetAlignment(c.Alignment);
        QApplication::processEvents();
        const QImage img = render(box);
        const TRect caption = static_cast<TvlGroupBoxViewInfo*>(box->EditViewInfo())->CaptionRect;
        // Rows of the caption rectangle that carry ink.
        std::vector<bool> inked(size_t(img.height()), false);
        int minX = img.width(), maxX = -1, minY = img.height(), maxY = -1;
        for (int y = caption.Top; y < caption.Bottom; ++y)
            for (int x = caption.Left; x < caption.Right; ++x)
                if (qGray(img.pixel(x, y)) < 96) {
                    inked[size_t(y)] = true;
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        ASSERT_GE(maxY, 0) << "no caption drawn";
        EXPECT_GT(maxY - minY, 2 * (maxX - minX)) << "the text runs along the side";
        // The W is the longest unbroken run of inked rows; the thin letters
        // leave gaps between them.
        int bestStart = 0, bestLength = 0;
        for (int y = minY; y <= maxY;) {
            int end = y;
            while (end <= maxY && inked[size_t(end)])
                ++end;
            if (end - y > bestLength)
                bestStart = y, bestLength = end - y;
            y = std::max(end, y + 1);
        }
        const bool atBottom = bestStart + bestLength / 2 > (minY + maxY) / 2;
        EXPECT_EQ(atBottom, c.WideLetterAtBottom);
    }
}

}  // namespace

namespace {

// The caption's ink as the form shows it: the box's window region decides
// what reaches the form.
int captionInk(TForm* AForm, TvlCustomGroupBox* ABox)
{
    QApplication::processEvents();
    const QImage image = AForm->Widget()->grab().toImage();
    const TRect caption = static_cast<TvlGroupBoxViewInfo*>(ABox->EditViewInfo())->CaptionRect;
    int ink = 0;
    for (int y = caption.Top; y < caption.Bottom; ++y)
        for (int x = caption.Left; x < caption.Right; ++x)
            if (qGray(image.pixel(ABox->Left() + x, ABox->Top() + y)) < 100)
                ++ink;
    return ink;
}

}  // namespace

// A shadow style keeps the caption on the form, on every frame style, for the
// group box and the radio group built on it; the shadow is still there.
TEST_F(GroupBoxControl, AShadowStyleKeepsTheCaption)
{
    TStartupList units;
    AddvlRadioGroupUnit(units);
    units.Initialize();
    TvlCustomGroupBox* boxes[] = {make(), TvlCustomEdit::Create<TvlRadioGroup>(Form.get())};
    boxes[1]->SetParent(Form.get());
    boxes[1]->SetBounds(210, 10, 185, 105);
    boxes[1]->SetCaption(QStringLiteral("Options"));
    for (TvlCustomGroupBox* box : boxes) {
        for (const TvlEditBorderStyle border : {ebs3D, ebsSingle, ebsFlat}) {
            SCOPED_TRACE(box->ClassName().toStdString() + " " + std::to_string(int(border)));
            box->Style()->SetBorderStyle(border);
            box->Style()->SetShadow(false);
            const int plain = captionInk(Form.get(), box);
            ASSERT_GT(plain, 20);
            box->Style()->SetShadow(true);
            ASSERT_TRUE(box->HasShadow());
            EXPECT_EQ(captionInk(Form.get(), box), plain);
            const QImage image = Form->Widget()->grab().toImage();
            const QRgb form = image.pixel(box->Left() + 2, box->Top() + box->Height() - 1);
            const QRgb shadow = image.pixel(box->Left() + 100, box->Top() + box->Height() - 2);
            EXPECT_NE(shadow, form);
        }
    }
    delete boxes[1];
    units.Finalize();
}

namespace {

// A skin that draws its group box parts in flat colours of their own and
// says which parts were asked of it.
struct GroupBoxSkin : TvlStandardLookAndFeelPainter {
    static constexpr TColor Box = clFuchsia, Caption = clLime, Background = clAqua, Panel = clYellow, Text = clBlue;
    mutable std::vector<std::string> Calls;
    void DrawGroupBox(TvlCanvas* ACanvas, const TRect& R, int ASide, TvlBorders) const override
    {
        Calls.push_back("box " + std::to_string(ASide));
        ACanvas->FillRectByColor(R, Box);
    }
    void DrawGroupBoxCaption(TvlCanvas* ACanvas, const TRect& R) const override
    {
        Calls.push_back("caption");
        ACanvas->FillRectByColor(R, Caption);
    }
    void DrawGroupBoxBackground(TvlCanvas* ACanvas, TWinControl*, const TRect& R, TColor, TColor) const override
    {
        Calls.push_back("background");
        ACanvas->FillRectByColor(R, Background);
    }
    void DrawGroupBoxPanel(TvlCanvas* ACanvas, const TRect& R, bool) const override
    {
        Calls.push_back("panel");
        ACanvas->FillRectByColor(R, Panel);
    }
    // A caption band 2 pixels wider than the text above and below it; a frame of 3 inside.
    void GroupBoxBorderSize(bool AHasCaption, int, TRect& AResult) const override
    {
        Calls.push_back(AHasCaption ? "caption size" : "frame size");
        AResult = AHasCaption ? TRect{0, 2, 0, 2} : TRect{3, 3, 3, 3};
    }
    TColor GroupBoxCaptionTextColor(bool) const override { return Text; }
    bool asked(const char* ACall) const { return std::find(Calls.begin(), Calls.end(), ACall) != Calls.end(); }
};

}  // namespace

// Under a registered skin the box asks the skin for its caption band, frame
// margins, box, caption and colours and draws them; the control's events
// may draw the background or size the band instead.
TEST_F(GroupBoxControl, ARegisteredSkinDrawsTheBoxAndItsCaption)
{
    static GroupBoxSkin skin;
    TStartupList units;
    if (GetSkinPainterRegistry() == nullptr) {
        AddvlLookAndFeelPaintersUnit(units);
        units.Initialize();
    }
    ASSERT_NE(GetSkinPainterRegistry(), nullptr);
    struct Registered {
        Registered() { GetSkinPainterRegistry()->Add(entry.get()); }
        ~Registered() { GetSkinPainterRegistry()->Remove(entry.get()); }
        std::unique_ptr<TvlExtendedStylePainter> entry =
            std::make_unique<TvlExtendedStylePainter>(QStringLiteral("GroupBoxes"), &skin);
    } registered;
    TvlCustomGroupBox* box = make();
    TRect plain;
    box->AdjustClientRect(plain);
    skin.Calls.clear();
    box->Style()->LookAndFeel()->SetSkinName(QStringLiteral("GroupBoxes"));
    QApplication::processEvents();
    ASSERT_EQ(GetLookAndFeelSkinPainter(box->Style()->LookAndFeel()), &skin);
    EXPECT_FALSE(box->HasShadow());
    QImage image = render(box);
    EXPECT_TRUE(skin.asked("box 0"));
    EXPECT_TRUE(skin.asked("caption"));
    EXPECT_TRUE(skin.asked("caption size"));
    auto* vi = static_cast<TvlGroupBoxViewInfo*>(box->EditViewInfo());
    // The band: the text's height and the skin's 2 + 2, whose 4 lie in the
    // window's frame, above the client area (client coordinates below 0).
    ASSERT_EQ(box->NonClientMargins(), (TRect{0, 4, 0, 0}));
    EXPECT_EQ(vi->CaptionRect.Top, -4);
    EXPECT_GE(vi->TextRect.Height(), wgHeight(box));
    EXPECT_EQ(vi->CaptionRect.Height(), vi->TextRect.Height() + 4);
    EXPECT_EQ(vi->TextRect.Top, vi->CaptionRect.Top + 2);
    // The picture is the whole window, frame and all.
    EXPECT_EQ(image.pixel(100, 60), rgb(GroupBoxSkin::Box));
    EXPECT_EQ(image.pixel(vi->CaptionRect.Right - 2, 1), rgb(GroupBoxSkin::Caption));
    int textInk = 0;
    for (int y = vi->TextRect.Top + 4; y < vi->TextRect.Bottom + 4; ++y)
        for (int x = vi->TextRect.Left; x < vi->TextRect.Right; ++x)
            textInk += qBlue(image.pixel(x, y)) > qGreen(image.pixel(x, y));  // the skin's blue on its green
    EXPECT_GT(textInk, 10);
    // Children start below the band, inside the skin's frame margins; the
    // band's part in the frame is not the client's.
    TRect client;
    box->AdjustClientRect(client);
    EXPECT_EQ(client.Top, plain.Top - 3 + 3);
    EXPECT_EQ(client.Left, plain.Left + 3);

    // Without a border the skin draws a background.
    box->Style()->SetBorderStyle(ebsNone);
    QApplication::processEvents();
    skin.Calls.clear();
    image = render(box);
    EXPECT_TRUE(skin.asked("background"));
    EXPECT_FALSE(skin.asked("box 0"));
    EXPECT_EQ(image.pixel(100, 60), rgb(GroupBoxSkin::Background));
    box->Style()->SetBorderStyle(ebs3D);

    // The control's events: the background drawn by the program, the band's height measured by it.
    int backgrounds = 0;
    box->OnCustomDrawContentBackground = [&](TObject*, TCanvas*, const TRect&, const TvlCustomLookAndFeelPainter* APainter,
                                             bool& ADone) {
        ++backgrounds;
        EXPECT_EQ(APainter, &skin);
        ADone = true;
    };
    box->OnMeasureCaptionHeight = [](TObject*, const TvlCustomLookAndFeelPainter*, int& AHeight) { AHeight = 30; };
    box->LayoutChanged();
    QApplication::processEvents();
    skin.Calls.clear();
    render(box);
    EXPECT_GT(backgrounds, 0);
    EXPECT_FALSE(skin.asked("box 0"));
    EXPECT_EQ(vi->CaptionRect.Height(), 30);
    box->OnCustomDrawContentBackground = nullptr;
    box->OnMeasureCaptionHeight = nullptr;

    // A panel is the skin's panel.
    box->PanelStyle()->SetActive(true);
    QApplication::processEvents();
    skin.Calls.clear();
    image = render(box);
    EXPECT_TRUE(skin.asked("panel"));
    EXPECT_EQ(image.pixel(100, 60), rgb(GroupBoxSkin::Panel));
    box->PanelStyle()->SetActive(false);
    box->Style()->LookAndFeel()->SetSkinName(String());
    Form.reset();
}

// Under the same skin a radio group's buttons show the group's own picture
// round their glyph and caption, not a plain fill of their colour.
TEST_F(GroupBoxControl, UnderASkinRadioButtonsShowTheGroupBehindThem)
{
    static GroupBoxSkin skin;
    TStartupList units;
    if (GetSkinPainterRegistry() == nullptr)
        AddvlLookAndFeelPaintersUnit(units);
    AddvlRadioGroupUnit(units);
    units.Initialize();
    const auto entry = std::make_unique<TvlExtendedStylePainter>(QStringLiteral("GroupBoxes"), &skin);
    GetSkinPainterRegistry()->Add(entry.get());
    auto* group = TvlCustomEdit::Create<TvlRadioGroup>(Form.get());
    group->SetParent(Form.get());
    group->SetBounds(10, 10, 185, 105);
    for (const char* caption : {"One", "Two"})
        group->Properties()->Items()->Add()->SetCaption(String::fromLatin1(caption));
    group->HandleNeeded();
    group->Style()->LookAndFeel()->SetSkinName(QStringLiteral("GroupBoxes"));
    QApplication::processEvents();
    TvlCustomRadioGroupButton* button = group->RadioButton(0);
    ASSERT_NE(button->LookAndFeel()->SkinPainter(), nullptr);
    QImage image(button->Width(), button->Height(), QImage::Format_RGB32);
    image.fill(Qt::black);
    button->PaintTo(image);
    // Right of the caption: the group's box as the skin draws it.
    EXPECT_EQ(image.pixel(button->Width() - 3, button->Height() / 2), rgb(GroupBoxSkin::Box));
    EXPECT_EQ(image.pixel(button->Width() - 3, 1), rgb(GroupBoxSkin::Box));
    // The glyph and the caption are there too.
    int other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            other += image.pixel(x, y) != rgb(GroupBoxSkin::Box);
    EXPECT_GT(other, 30);
    group->Style()->LookAndFeel()->SetSkinName(String());
    Form.reset();
    GetSkinPainterRegistry()->Remove(entry.get());
    units.Finalize();
}

TEST(GroupBoxCaption, TheNonClientUpdateMessageIsRegisteredOnce)
{
    const UINT message = GroupBoxUpdateNonClientAreaMessage();
    EXPECT_GE(message, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("WM_VXUPDATENONCLIENTAREA")), message);
    EXPECT_NE(RegisterWindowMessage(QStringLiteral("another message")), message);
    EXPECT_EQ(GroupBoxUpdateNonClientAreaMessage(), message);
}

namespace {

// The shadowed group box and radio group on a real X server: what the
// server shows holds the caption, as it does without the shadow.
struct GroupBoxX11 : GroupBoxControl {
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    // Dark pixels of the caption as the screen shows them.
    static int screenInk(TvlCustomGroupBox* ABox)
    {
        EXPECT_TRUE(xpointer::Drain());  // what was painted is on the server
        const TRect caption = static_cast<TvlGroupBoxViewInfo*>(ABox->EditViewInfo())->CaptionRect;
        const QPoint at = ABox->Widget()->mapToGlobal(QPoint(caption.Left, caption.Top));
        const QImage image = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, at.x(), at.y(), caption.Width(), caption.Height())
                                 .toImage();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 100;
        return ink;
    }
};

TEST_F(GroupBoxX11, AShadowedBoxShowsItsCaptionOnScreen)
{
    TStartupList units;
    AddvlRadioGroupUnit(units);
    units.Initialize();
    TvlCustomGroupBox* boxes[] = {make(), TvlCustomEdit::Create<TvlRadioGroup>(Form.get())};
    boxes[1]->SetParent(Form.get());
    boxes[1]->SetBounds(210, 10, 185, 105);
    boxes[1]->SetCaption(QStringLiteral("Options"));
    Form->Show();
    ASSERT_TRUE(xpointer::WaitFor([&] { return Form->Widget()->windowHandle()->isExposed(); }));
    ASSERT_TRUE(xpointer::WaitPlaced(Form->Widget()));
    for (TvlCustomGroupBox* box : boxes) {
        SCOPED_TRACE(box->ClassName().toStdString());
        box->Style()->SetShadow(false);
        const int plain = screenInk(box);
        ASSERT_GT(plain, 20);
        // The screen is read once the box has painted itself with the shadow.
        {
            const xpointer::TEventSeen paints(box->Widget(), QEvent::Paint);
            box->Style()->SetShadow(true);
            ASSERT_TRUE(box->HasShadow());
            ASSERT_TRUE(xpointer::WaitFor([&] { return paints.Seen; })) << "the shadow was never painted";
        }
        EXPECT_EQ(screenInk(box), plain);
    }
    Form->Hide();
    delete boxes[1];
    units.Finalize();
}

// Under a skin the caption's margins lie in the box's frame, above its
// client area, as the X server shows it: a child put at the client's top
// leaves the caption's band whole above it, and a click just below the
// band reaches the child at its own coordinates, one in the band does not.
TEST_F(GroupBoxX11, ASkinsCaptionMarginsLieInTheFrameAboveTheChildren)
{
    static GroupBoxSkin skin;
    TStartupList units;
    if (GetSkinPainterRegistry() == nullptr) {
        AddvlLookAndFeelPaintersUnit(units);
        units.Initialize();
    }
    const auto entry = std::make_unique<TvlExtendedStylePainter>(QStringLiteral("GroupBoxes"), &skin);
    GetSkinPainterRegistry()->Add(entry.get());
    TvlCustomGroupBox* box = make();
    box->Style()->LookAndFeel()->SetSkinName(QStringLiteral("GroupBoxes"));
    auto* child = new TPaintBox(box);
    child->SetParent(box);
    child->SetBounds(0, 0, 120, 30);
    child->OnPaint = TNotifyEvent::FromFunction([child](TObject*) {
        child->Canvas()->Brush()->SetColor(clRed);
        child->Canvas()->FillRect(child->ClientRect());
    });
    std::vector<TPoint> presses;
    child->OnMouseDown = TMouseEvent::FromFunction(
        [&presses](TObject*, TMouseButton, TShiftState, int X, int Y) { presses.push_back(TPoint{X, Y}); });
    Form->Show();
    ASSERT_TRUE(xpointer::WaitFor([&] { return Form->Widget()->windowHandle()->isExposed(); }));
    ASSERT_TRUE(xpointer::WaitPlaced(Form->Widget()));

    // The skin's caption margins (2 above the text, 2 below) are the frame.
    constexpr int band = 4;
    EXPECT_TRUE(box->HasNonClientCaption());
    EXPECT_EQ(box->NonClientMargins(), (TRect{0, band, 0, 0}));
    EXPECT_EQ(box->ClientHeight(), 105 - band);
    const QPoint origin = box->Widget()->mapToGlobal(QPoint(0, 0));
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), 185, 105).toImage();
    const QRgb red = rgb(clRed), caption = rgb(GroupBoxSkin::Caption);
    for (int x : {1, 60, 119, 170}) {
        for (int y = 0; y < band; ++y)
            EXPECT_EQ(shot.pixel(x, y), caption) << x << "," << y;
    }
    for (int x : {1, 60, 119})
        EXPECT_EQ(shot.pixel(x, band), red) << x;
    EXPECT_EQ(shot.pixel(60, band + 29), red);
    EXPECT_NE(shot.pixel(60, band + 30), red);

    ASSERT_TRUE(xpointer::MoveTo(origin + QPoint(40, 1)));
    ASSERT_TRUE(xpointer::Click());
    ASSERT_TRUE(xpointer::MoveTo(origin + QPoint(40, band + 10)));
    ASSERT_TRUE(xpointer::Click());
    ASSERT_TRUE(xpointer::WaitFor([&] { return !presses.empty(); }));
    ASSERT_TRUE(xpointer::Drain());  // both clicks' events are handled
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], (TPoint{40, 10}));

    // Without a caption the frame goes and the client is the whole box.
    box->SetCaption(String());
    QApplication::processEvents();
    EXPECT_EQ(box->NonClientMargins(), (TRect{0, 0, 0, 0}));
    EXPECT_EQ(box->ClientHeight(), 105);
    Form->Hide();
    box->Style()->LookAndFeel()->SetSkinName(String());
    Form.reset();
    GetSkinPainterRegistry()->Remove(entry.get());
}

}  // namespace
