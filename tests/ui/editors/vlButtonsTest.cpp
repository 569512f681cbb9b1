// Tests of the look-and-feel button: colour fallbacks, glyph strips and the
// shared image cache, the glyph and caption layout, the painted states, the
// drop-down menu, button groups, and the dialog keys through the form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <memory>

#include "platform/controls/Forms.h"
#include "platform/rtl/TypInfo.h"
#include "ui/editors/vlButtons.h"

namespace {

// System colours are resolved to plain RGB first. The result has an alpha of 0xFF, which is why
// the tests OR 0xFF000000 into the pixels they compare with it.
QRgb rgbOf(TColor AColor)
{
    const TColor c = ColorToRGB(AColor);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A bitmap strip of AWidth x AHeight whose images (AHeight wide) are filled
// with the given colours in turn, on a white corner pixel (the transparent one).
std::unique_ptr<TBitmap> strip(int AWidth, int AHeight, const std::vector<TColor>& AColors = {})
{
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(AWidth, AHeight);
    b->Canvas()->Brush()->SetColor(clWhite);
    b->Canvas()->FillRect(Rect(0, 0, AWidth, AHeight));
    // Each image keeps a white border of two pixels. With a height of 16, image 1 is filled over x
    // 18 to 29 and y 2 to 13, so its centre has the given colour and its corner stays white.
    for (size_t i = 0; i < AColors.size(); ++i) {
        b->Canvas()->Brush()->SetColor(AColors[i]);
        b->Canvas()->FillRect(Rect(int(i) * AHeight + 2, 2, int(i + 1) * AHeight - 2, AHeight - 2));
    }
    return b;
}

// This program makes no TApplication: the toolkit's queue is served as it is.
void processEvents()
{
    // Serving one event can post another or start a zero timer, as the menu tests do, so the queue
    // is served more than once.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

struct FormFixture : ::testing::Test {
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(50, 50, 320, 200);
        form->Show();
        QApplication::setActiveWindow(form->Widget());
    }
    // The form owns the button, so tests do not delete it. The default size of 75 x 23 is what the
    // pixel positions in the tests below count on.
    TvlButton* button(int ALeft = 10, int AWidth = 75)
    {
        auto* b = new TvlButton(form.get());
        b->SetParent(form.get());
        b->SetBounds(ALeft, 10, AWidth, 23);
        b->SetCaption(QStringLiteral("OK"));
        return b;
    }
    // The button painted alone, as its window would be.
    static QImage paint(TvlButton* AButton)
    {
        QImage image(AButton->Width(), AButton->Height(), QImage::Format_RGB32);
        // A new QImage holds uninitialized memory. The fill gives a pixel that the button leaves
        // unpainted a fixed value.
        image.fill(0xFF123456);
        AButton->PaintTo(image);
        return image;
    }
    static void mouse(TvlButton* AButton, UINT AMsg, int X, WPARAM AKeys = 0)
    {
        // Y is fixed at 10, within the button's 23 pixels of height, so a test picks only the X.
        // Perform hands the message straight to the control, without the event queue.
        AButton->Perform(AMsg, AKeys, MakeLParam(X, 10));
    }
    static void click(TvlButton* AButton, int X)
    {
        // The move comes first, as with a real pointer. The release passes no keys, since the left
        // button is no longer held by then.
        mouse(AButton, WM_MOUSEMOVE, X);
        mouse(AButton, WM_LBUTTONDOWN, X, MK_LBUTTON);
        mouse(AButton, WM_LBUTTONUP, X);
    }
    std::unique_ptr<TForm> form;
};

}  // namespace

// ---------------------------------------------------------------- colours

TEST(vlButtonColors, UnassignedStatesFallBackOnDefaultOrNormal)
{
    TvlButton b(nullptr);
    TvlButtonColors* colors = b.Colors();
    colors->SetDefault(clRed);
    // Only Default: the normal state shows it, the others the (unset) Normal colour.
    EXPECT_EQ(colors->GetColor(vlbsNormal), clRed);
    EXPECT_EQ(colors->GetColor(vlbsDefault), clRed);
    EXPECT_EQ(colors->GetColor(vlbsHot), clDefault);
    EXPECT_EQ(colors->GetColor(vlbsPressed), clDefault);
    colors->SetNormal(clBlue);
    colors->SetHot(clLime);
    // Once Normal is assigned, it wins over Default for the normal state.
    EXPECT_EQ(colors->GetColor(vlbsNormal), clBlue);
    EXPECT_EQ(colors->GetColor(vlbsHot), clLime);
    EXPECT_EQ(colors->GetColor(vlbsDisabled), clBlue);
    colors->SetDefaultText(clYellow);
    // Text colours follow the same rule as the face colours: with only DefaultText set, the normal
    // state shows it, until NormalText is assigned.
    EXPECT_EQ(colors->GetTextColor(vlbsNormal), clYellow);
    colors->SetNormalText(clNavy);
    EXPECT_EQ(colors->GetTextColor(vlbsNormal), clNavy);
    EXPECT_EQ(colors->GetTextColor(vlbsPressed), clNavy);
    EXPECT_EQ(colors->GetTextColor(vlbsDefault), clYellow);

    // clNone forgets a colour; the assigned set cannot be changed at run time.
    colors->SetHot(clNone);
    EXPECT_FALSE(colors->AssignedColors().Contains(vlbcHot));
    EXPECT_EQ(colors->GetColor(vlbsHot), clBlue);
    colors->SetAssignedColors({});
    EXPECT_TRUE(colors->AssignedColors().Contains(vlbcNormal));
    EXPECT_EQ(colors->Normal(), clBlue);

    TvlButton other(nullptr);
    other.SetColors(colors);
    EXPECT_EQ(other.Colors()->AssignedColors(), colors->AssignedColors());
    // HotText was never set, so navy here means that NormalText was copied and the fallback works
    // in the copy too.
    EXPECT_EQ(other.Colors()->GetTextColor(vlbsHot), clNavy);
}

TEST(vlButtonColors, OnlyAssignedColoursAreStored)
{
    TvlButton b(nullptr);
    // A property counts as stored when it is registered and has either no StoredFn or one that
    // returns true. An unknown name gives false.
    const auto stored = [](const TObject* AObject, const char* AName) {
        const TPropInfo* p = GetPropInfo(AObject, String::fromLatin1(AName));
        return p != nullptr && (!p->StoredFn || p->StoredFn(AObject));
    };
    EXPECT_FALSE(stored(&b, "Colors"));
    // Set by name through the type information, as a form loader would do it. Assigning one colour
    // is enough to make the button's whole Colors property stored, as checked below.
    SetOrdProp(b.Colors(), QStringLiteral("HotText"), clRed);
    EXPECT_EQ(b.Colors()->HotText(), clRed);
    EXPECT_TRUE(stored(b.Colors(), "HotText"));
    EXPECT_FALSE(stored(b.Colors(), "Hot"));
    EXPECT_FALSE(stored(b.Colors(), "AssignedColors"));
    EXPECT_TRUE(stored(&b, "Colors"));
    EXPECT_FALSE(stored(&b, "Down"));
}

// ------------------------------------------------------------------ glyph

TEST(vlButtonGlyph, NumGlyphsFollowsTheStrip)
{
    // The count is width / height where that is a whole number from 1 to 4, and 1 otherwise: 64 /
    // 16 gives 4, 80 / 16 would be 5 and gives 1, 48 / 20 is not whole and gives 1.
    struct Case {
        int width, height, numGlyphs;
    } cases[] = {{64, 16, 4}, {80, 16, 1}, {48, 20, 1}, {32, 16, 2}, {48, 16, 3}, {16, 16, 1}, {8, 16, 1}};
    TvlButton b(nullptr);
    for (const Case& c : cases) {
        // The strip is freed at the end of this statement, so the button must have taken what it
        // needs of it by then.
        b.SetGlyph(strip(c.width, c.height).get());
        EXPECT_EQ(b.NumGlyphs(), c.numGlyphs) << c.width << "x" << c.height;
    }
    // Values set directly are held to the range 1 to 4, whatever the strip: 0 becomes 1 and 9
    // becomes 4.
    b.SetNumGlyphs(0);
    EXPECT_EQ(b.NumGlyphs(), 1);
    b.SetNumGlyphs(9);
    EXPECT_EQ(b.NumGlyphs(), 4);
}

TEST(vlButtonGlyph, StateImagesComeFromTheirPlaceInTheStrip)
{
    TvlButton b(nullptr);
    TvlButtonGlyph* glyph = b.ButtonGlyph();
    // CreateButtonGlyph returns an index into the glyph list, and (8, 8) is the middle of a 16 x
    // 16 image, inside the coloured part that strip() fills. The alpha is forced to opaque to
    // match rgbOf.
    const auto centre = [&](TvlButtonState AState) {
        const int index = glyph->CreateButtonGlyph(AState);
        return glyph->GlyphList()->ImageAt(index).pixel(8, 8) | 0xFF000000;
    };

    b.SetGlyph(strip(32, 16, {clRed, clBlue}).get());
    EXPECT_EQ(centre(vlbsNormal), rgbOf(clRed));
    EXPECT_EQ(centre(vlbsPressed), rgbOf(clRed)) << "two images: pressed uses the up image";
    EXPECT_EQ(centre(vlbsDisabled), rgbOf(clBlue));
    // Hot has no image of its own in a strip of two, so it yields the very index of the normal
    // state rather than a second copy.
    EXPECT_EQ(glyph->CreateButtonGlyph(vlbsHot), glyph->CreateButtonGlyph(vlbsNormal));

    b.SetGlyph(strip(48, 16, {clRed, clBlue, clLime}).get());
    // With three images, pressed takes the third, where it had to share the first in the strip of
    // two.
    EXPECT_EQ(centre(vlbsPressed), rgbOf(clLime));

    // One image: the disabled look is made from it.
    b.SetGlyph(strip(16, 16, {clRed}).get());
    EXPECT_EQ(centre(vlbsNormal), rgbOf(clRed));
    EXPECT_NE(centre(vlbsDisabled), rgbOf(clRed));
    // The white corner is transparent in the mask.
    EXPECT_EQ(qAlpha(glyph->GlyphList()->ImageAt(glyph->CreateButtonGlyph(vlbsNormal)).pixel(0, 0)), 0);
}

TEST(vlButtonGlyph, GlyphsOfOneSizeShareOneListUntilTheLastGoes)
{
    {
        // The inner block bounds the buttons' lifetime: a is reset by hand and b goes at the
        // closing brace, after which the cache itself must be gone.
        auto a = std::make_unique<TvlButton>(nullptr);
        auto b = std::make_unique<TvlButton>(nullptr);
        a->SetGlyph(strip(16, 16, {clRed}).get());
        b->SetGlyph(strip(16, 16, {clBlue}).get());
        const int ia = a->ButtonGlyph()->CreateButtonGlyph(vlbsNormal);
        const int ib = b->ButtonGlyph()->CreateButtonGlyph(vlbsNormal);
        ASSERT_NE(a->ButtonGlyph()->GlyphList(), nullptr);
        EXPECT_EQ(a->ButtonGlyph()->GlyphList(), b->ButtonGlyph()->GlyphList());
        EXPECT_NE(ia, ib);
        ASSERT_NE(GetGlyphCache(), nullptr);
        // The count is of lists, not images: two glyphs of 16 x 16 share one list at different
        // indexes.
        EXPECT_EQ(GetGlyphCache()->Count(), 1);

        // A changed glyph frees its place, which the next image takes.
        a->SetGlyph(strip(16, 16, {clLime}).get());
        // Only b's image is still in use, because a's new glyph gets its place when
        // CreateButtonGlyph is next called. That call then returns the freed index ia.
        EXPECT_EQ(b->ButtonGlyph()->GlyphList()->UsedCount(), 1);
        EXPECT_EQ(a->ButtonGlyph()->CreateButtonGlyph(vlbsNormal), ia);
        a.reset();
        EXPECT_EQ(GetGlyphCache()->Count(), 1);
    }
    EXPECT_EQ(GetGlyphCache(), nullptr);
}

// The glyph and caption layout in a 75 x 23 client with a 16 x 16 glyph:
// margin and spacing as measured from the result, against the rules for
// automatic values.
TEST(vlButtonGlyph, CalcButtonLayoutPlacesGlyphAndCaption)
{
    TvlButton b(nullptr);
    b.SetCaption(QStringLiteral("OK"));
    b.SetGlyph(strip(16, 16, {clRed}).get());
    TvlScreenCanvas screen;
    TCanvas* canvas = screen.Canvas();
    const TSize text = canvas->TextExtent(QStringLiteral("OK"));
    const int W = 75, H = 23, g = 16;
    // The client does not start at zero, and an offset of (1, 1) is passed as well. Both must show
    // up in the result, and the loop takes them off again: 3 from X and 2 from Y.
    const TRect client = Rect(2, 1, 2 + W, 1 + H);

    // The effective field is the layout expected after mirroring: DT_RIGHT swaps left and right,
    // as in the last two cases, and leaves the others as given.
    struct Case {
        TButtonLayout layout;
        int margin, spacing;
        uint32_t bidi;
        TButtonLayout effective;
    } cases[] = {
        {blGlyphLeft, -1, -1, 0, blGlyphLeft},     {blGlyphLeft, -1, 4, 0, blGlyphLeft},
        {blGlyphLeft, 3, -1, 0, blGlyphLeft},      {blGlyphLeft, 3, 2, 0, blGlyphLeft},
        {blGlyphRight, -1, -1, 0, blGlyphRight},   {blGlyphRight, -1, 4, 0, blGlyphRight},
        {blGlyphRight, 3, -1, 0, blGlyphRight},    {blGlyphTop, -1, -1, 0, blGlyphTop},
        {blGlyphTop, -1, 1, 0, blGlyphTop},        {blGlyphTop, 0, -1, 0, blGlyphTop},
        {blGlyphBottom, -1, 1, 0, blGlyphBottom},  {blGlyphBottom, 0, 0, 0, blGlyphBottom},
        {blGlyphLeft, -1, 4, DT_RIGHT, blGlyphRight}, {blGlyphRight, 3, 2, DT_RIGHT, blGlyphLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " margin " << c.margin << " spacing "
                                        << c.spacing << " bidi " << c.bidi);
        TPoint glyph;
        TRect bounds;
        b.ButtonGlyph()->CalcButtonLayout(canvas, client, TPoint{1, 1}, b.Caption(), c.layout, c.margin,
                                          c.spacing, glyph, bounds, c.bidi, false);
        glyph.X -= client.Left + 1;
        glyph.Y -= client.Top + 1;
        OffsetRect(bounds, -(client.Left + 1), -(client.Top + 1));
        EXPECT_EQ(bounds.Width(), text.cx);
        const bool horizontal = c.effective == blGlyphLeft || c.effective == blGlyphRight;
        // Side by side, the glyph and caption share the width; stacked, they share the height, so
        // the text's height counts instead of its width.
        const int room = horizontal ? W : H;
        const int gs = g, ts = horizontal ? text.cx : text.cy;
        int margin = c.margin, spacing = c.spacing;
        // -1 means automatic. With a caption 17 wide, both automatic give (75 - 16 - 17) / 3 = 14
        // for each gap. Margin alone with spacing 4 gives (75 - 16 - 4 - 17) / 2 = 19. Spacing
        // alone with margin 3 gives (75 - 3 - 16 - 17) / 2 = 19, which centres the caption in the
        // room left.
        if (margin == -1 && spacing == -1)
            margin = spacing = (room - gs - ts) / 3;
        else if (margin == -1)
            margin = (room - gs - spacing - ts) / 2;
        else if (spacing == -1)
            spacing = (room - margin - gs - ts) / 2;
        switch (c.effective) {
        case blGlyphLeft:
            EXPECT_EQ(glyph.X, margin);
            EXPECT_EQ(bounds.Left, margin + g + spacing);
            break;
        case blGlyphRight:
            // The margin counts from the edge the glyph is on, here the right one: margin 3 puts
            // the glyph at 75 - 3 - 16 = 56, and the caption ends one spacing before it.
            EXPECT_EQ(glyph.X, W - margin - g);
            EXPECT_EQ(bounds.Right, W - margin - g - spacing);
            break;
        case blGlyphTop:
            EXPECT_EQ(glyph.Y, margin);
            EXPECT_EQ(bounds.Top, margin + g + spacing);
            break;
        case blGlyphBottom:
            EXPECT_EQ(glyph.Y, H - margin - g);
            EXPECT_EQ(bounds.Bottom, H - margin - g - spacing);
            break;
        }
        // Across the layout's direction the glyph is centred whatever the margin: at (23 - 16) / 2
        // = 3 when beside the caption, at (75 - 16) / 2 = 29 when above or below it.
        if (horizontal)
            EXPECT_EQ(glyph.Y, (H - g) / 2);
        else
            EXPECT_EQ(glyph.X, (W - g) / 2);
    }

    // Without glyph the caption is measured with one pixel before it and
    // two after it, and centred with them.
    b.SetPaintStyle(bpsCaption);
    TPoint glyph;
    TRect bounds;
    b.ButtonGlyph()->CalcButtonLayout(canvas, Rect(0, 0, W, H), TPoint{0, 0}, b.Caption(), blGlyphLeft, -1, 4,
                                      glyph, bounds, 0, false);
    // For a caption 17 wide the measured width is 20, so it starts at (75 - 20) / 2 + 1 = 28. The
    // bounds returned still have the bare text width.
    EXPECT_EQ(bounds.Left, (W - (text.cx + 3)) / 2 + 1);
    EXPECT_EQ(bounds.Width(), text.cx);
}

// ------------------------------------------------------------- the button

TEST_F(FormFixture, EachStatePaintsItsFaceColour)
{
    TvlButton* b = button();
    const TvlLookAndFeelPainterClass painter = b->GetPainter();
    // Pixel (2, 11) lies just inside the left border at mid-height, clear of the centred caption,
    // so it shows the face colour alone.
    const auto face = [&] { return paint(b).pixel(2, 11) | 0xFF000000; };

    EXPECT_EQ(face(), rgbOf(painter->ButtonFaceColor(vlbsNormal)));
    b->Perform(CM_MOUSEENTER);
    ASSERT_TRUE(painter->IsButtonHotTrack());
    EXPECT_EQ(face(), rgbOf(painter->ButtonFaceColor(vlbsHot)));
    mouse(b, WM_LBUTTONDOWN, 20, MK_LBUTTON);
    EXPECT_EQ(face(), rgbOf(painter->ButtonFaceColor(vlbsPressed)));
    // Guards the check above: if the painter used one colour for both states, that check could not
    // tell pressed from hot.
    EXPECT_NE(painter->ButtonFaceColor(vlbsPressed), painter->ButtonFaceColor(vlbsHot));
    mouse(b, WM_LBUTTONUP, 20);
    EXPECT_FALSE(HasMouseCapture(b));
    // The pointer leaves before the button is disabled, so hot tracking does not carry over into
    // the later checks of the normal state.
    b->Perform(CM_MOUSELEAVE);
    b->SetEnabled(false);
    EXPECT_EQ(face(), rgbOf(painter->ButtonFaceColor(vlbsDisabled)));
    b->SetEnabled(true);

    // Own colours: only Default shows in the normal state; hot takes Normal.
    b->Colors()->SetDefault(clRed);
    EXPECT_EQ(face(), rgbOf(clRed));
    b->Colors()->SetNormal(clBlue);
    b->Perform(CM_MOUSEENTER);
    EXPECT_EQ(face(), rgbOf(clBlue));
    b->Perform(CM_MOUSELEAVE);

    // A draw-parameters handler has the last word.
    b->OnGetDrawParams = TvlButtonGetDrawParamsEvent::FromFunction(
        [](TvlCustomButton*, TvlButtonState, TColor& AColor, TFont*) { AColor = clLime; });
    EXPECT_EQ(face(), rgbOf(clLime));
}

TEST_F(FormFixture, AFlatSpeedButtonShowsItsBorderOnlyWhileHot)
{
    TvlButton* b = button();
    b->SetCanBeFocused(false);
    b->SpeedButtonOptions()->SetFlat(true);
    // The corner belongs to the border and (2, 11) to the face. Equal colours mean that no border
    // is drawn.
    const auto corner = [&] { return paint(b).pixel(0, 0) | 0xFF000000; };
    const auto inside = [&] { return paint(b).pixel(2, 11) | 0xFF000000; };
    EXPECT_EQ(corner(), inside());
    b->Perform(CM_MOUSEENTER);
    EXPECT_NE(corner(), inside());
    b->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(corner(), inside());
    int clicks = 0;
    b->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    click(b, 20);
    EXPECT_EQ(clicks, 1);
    // A button that cannot be focused still fires OnClick, but the click leaves the focus where it
    // was.
    EXPECT_FALSE(b->Focused());
}

TEST_F(FormFixture, TheDefaultButtonIsTheOneReturnClicks)
{
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 60, 100, 21);
    TvlButton* ok = button(10);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    TvlButton* cancel = button(100);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    TvlButton* other = button(190);
    int otherClicks = 0;
    other->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++otherClicks; });

    // The button is painted before its state is read, so the state compared is one that a paint
    // has just gone through.
    const auto stateOf = [](TvlButton* B) {
        B->Invalidate();
        paint(B);
        return B->GetButtonState();
    };
    edit->SetFocus();
    EXPECT_EQ(stateOf(ok), vlbsDefault);
    // The key goes to the edit, not to the button: Return must travel from the focused control
    // through the form to the default button, and Escape below likewise to the cancel button.
    edit->Perform(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(form->ModalResult(), mrOk);
    // Cleared between keys, so that each result can only come from the key just sent.
    form->SetModalResult(mrNone);
    edit->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(form->ModalResult(), mrCancel);
    form->SetModalResult(mrNone);

    // Another button with the focus takes Return, and the default look.
    other->SetFocus();
    EXPECT_EQ(stateOf(ok), vlbsNormal);
    EXPECT_EQ(stateOf(other), vlbsDefault);
    other->Perform(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(otherClicks, 1);
    // Return was taken by the focused button alone; had ok been clicked as well, the result would
    // be mrOk.
    EXPECT_EQ(form->ModalResult(), mrNone);
    edit->SetFocus();
    EXPECT_EQ(stateOf(ok), vlbsDefault);
}

TEST_F(FormFixture, TheAcceleratorClicksWithoutToggling)
{
    TvlButton* b = button();
    b->SetCaption(QStringLiteral("&Open"));
    // A group index other than 0 lets the button stay down, which is what the accelerator must not
    // cause.
    b->SetGroupIndex(1);
    int clicks = 0;
    b->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 60, 100, 21);
    edit->SetFocus();
    // Alt+O is sent to the focused edit with the Alt bit set in the message's data, and has to
    // find the button through the form.
    edit->Perform(WM_SYSKEYDOWN, 'O', KF_ALTDOWN_LPARAM);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->Down());
    click(b, 20);  // a click of a focusable grouped button toggles it
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(b->Down());
}

TEST_F(FormFixture, ArrowPartOpensTheMenuAndTheClosingClickDoesNotReopenIt)
{
    TvlButton* b = button(10, 75);
    b->SetKind(vlbkDropDownButton);
    auto* menu = new TPopupMenu(form.get());
    auto* item = new TMenuItem(form.get());
    item->SetCaption(QStringLiteral("Item"));
    menu->Items()->Add(item);
    b->SetDropDownMenu(menu);
    int clicks = 0, popups = 0;
    bool openWhileShown = false;
    b->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    // Once shown, the menu is closed by a press on the arrow, as the next
    // click of the user would do.
    menu->OnPopup = TNotifyEvent::FromFunction([&](TObject*) {
        ++popups;
        // The zero timer fires only when events are next served, by which time the menu is the
        // active popup. The locals are captured by reference, so the timer must run before the
        // test returns; processEvents sees to that. A failed ASSERT_NE leaves the lambda only.
        QTimer::singleShot(0, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            openWhileShown = b->IsMenuOpen();
            // X 68 lies within the arrow part. The press is delivered to the popup, so the point
            // is translated into its coordinates, while the global position still falls on the
            // button.
            const QPointF global = b->Widget()->mapToGlobal(QPointF(68, 10));
            QMouseEvent press(QEvent::MouseButtonPress, popup->mapFromGlobal(global), global, Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(popup, &press);
        });
    });

    // 60 and 74 are the first and last pixels of the arrow part: it takes the right 15 of the
    // button's 75 pixels. X 59, clicked after the loop, already belongs to the main part.
    for (int x : {60, 74}) {
        SCOPED_TRACE(x);
        popups = 0;
        click(b, x);
        processEvents();
        EXPECT_EQ(popups, 1);
        EXPECT_TRUE(openWhileShown);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_FALSE(b->IsMenuOpen());
        // The closing click's release reaches the button: nothing opens.
        mouse(b, WM_LBUTTONUP, 68);
        processEvents();
        EXPECT_EQ(popups, 1);
        // Presses on the arrow part open the menu and never count as a click of the button.
        EXPECT_EQ(clicks, 0);
    }

    // The main part clicks; Alt+Down opens the menu from the keyboard.
    click(b, 59);
    processEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(popups, 1);
    b->SetFocus();
    b->Perform(WM_SYSKEYDOWN, VK_DOWN, KF_ALTDOWN_LPARAM);
    processEvents();
    EXPECT_EQ(popups, 2);

    // A handler that takes the menu away suppresses it.
    b->OnDropDownMenuPopup = TvlButtonDropDownMenuPopupEvent::FromFunction(
        [](TObject*, TPopupMenu*& AMenu, bool&) { AMenu = nullptr; });
    // The handler gets the menu by reference and clears it, so this click on the arrow part leaves
    // the count at 2.
    click(b, 65);
    processEvents();
    EXPECT_EQ(popups, 2);
}

TEST_F(FormFixture, AMenuWithoutRoomBelowOpensAbove)
{
    TvlButton* b = button();
    b->SetKind(vlbkDropDown);
    auto* menu = new TPopupMenu(form.get());
    for (int i = 0; i < 3; ++i) {
        auto* item = new TMenuItem(form.get());
        item->SetCaption(QStringLiteral("Item"));
        menu->Items()->Add(item);
    }
    b->SetDropDownMenu(menu);
    int menuTop = 0;
    menu->OnPopup = TNotifyEvent::FromFunction([&](TObject*) {
        QTimer::singleShot(0, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            menuTop = popup->geometry().top();
            popup->hide();
        });
    });
    TRect work;
    GetDesktopWorkArea(b->ClientToScreen(TPoint{0, 0}), work);
    // Puts the form's bottom edge 10 pixels below the work area, and the next line puts the button
    // at the bottom of the client area, which leaves no room for the menu underneath.
    form->SetTop(work.Bottom - form->Height() + 10);
    b->SetTop(form->ClientHeight() - b->Height());
    const TPoint top = b->ClientToScreen(TPoint{0, 0});
    // A precondition rather than the result: if the menu did fit below the button, the check of
    // menuTop would not be testing the case.
    ASSERT_LT(work.Bottom, top.Y + b->Height() + GetPopupMenuHeight(menu));
    click(b, 20);
    processEvents();
    EXPECT_LT(menuTop, top.Y);
    EXPECT_FALSE(b->IsMenuOpen());
}

// A menu handler that frees the button: nothing touches it afterwards.
TEST_F(FormFixture, AMenuHandlerMayFreeTheButton)
{
    TvlButton* b = button();
    b->SetKind(vlbkDropDown);
    auto* menu = new TPopupMenu(form.get());
    auto* item = new TMenuItem(form.get());
    item->SetCaption(QStringLiteral("Close"));
    menu->Items()->Add(item);
    b->SetDropDownMenu(menu);
    bool freed = false;
    item->OnClick = TNotifyEvent::FromFunction([&](TObject*) {
        // The form owns the button, and deleting it also takes it off the form, which the control
        // count of 0 at the end confirms.
        delete b;
        freed = true;
    });
    menu->OnPopup = TNotifyEvent::FromFunction([&](TObject*) {
        QTimer::singleShot(0, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr);
            // The menu is hidden first and its one action triggered after that, which runs
            // item->OnClick and frees the button from within the menu's handling.
            popup->hide();
            popup->actions().first()->trigger();
        });
    });
    click(b, 20);
    processEvents();
    EXPECT_TRUE(freed);
    EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(FormFixture, AGroupKeepsAtMostOneButtonDown)
{
    TvlButton* b[3] = {button(10), button(90), button(170)};
    for (TvlButton* x : b) {
        x->SetCanBeFocused(false);
        x->SetGroupIndex(1);
    }
    // One character for each button from left to right, so "--D" means that only the third is
    // down.
    const auto downs = [&] { return std::string{b[0]->Down() ? 'D' : '-', b[1]->Down() ? 'D' : '-', b[2]->Down() ? 'D' : '-'}; };

    click(b[0], 20);
    EXPECT_EQ(downs(), "D--");
    click(b[2], 20);
    EXPECT_EQ(downs(), "--D");
    click(b[2], 20);
    EXPECT_EQ(downs(), "--D") << "the down button stays down without AllowAllUp";
    EXPECT_FALSE(b[2]->Focused());
    b[2]->SetAllowAllUp(true);  // the group follows
    EXPECT_TRUE(b[0]->AllowAllUp());
    // With AllowAllUp on, a click on the button that is down releases it, and the group may be
    // left with none down.
    click(b[2], 20);
    EXPECT_EQ(downs(), "---");

    b[1]->SetDown(true);
    // Leaving the group releases the button, and with group index 0 it cannot be put down again:
    // SetDown(true) has no effect.
    b[1]->SetGroupIndex(0);
    EXPECT_EQ(downs(), "---");
    b[1]->SetDown(true);
    EXPECT_FALSE(b[1]->Down());

    // Assigning options copies them all, through their setters.
    TvlButton copy(nullptr);
    // Flat is set to the opposite of the source's value first, so finding it true afterwards shows
    // that it was copied.
    copy.SpeedButtonOptions()->SetFlat(false);
    b[0]->SpeedButtonOptions()->SetFlat(true);
    b[0]->SpeedButtonOptions()->SetTransparent(true);
    b[0]->SetDown(true);
    copy.SetSpeedButtonOptions(b[0]->SpeedButtonOptions());
    EXPECT_EQ(copy.GroupIndex(), 1);
    EXPECT_TRUE(copy.AllowAllUp());
    EXPECT_FALSE(copy.CanBeFocused());
    EXPECT_TRUE(copy.Down());
    EXPECT_TRUE(copy.SpeedButtonOptions()->Flat());
    EXPECT_TRUE(copy.SpeedButtonOptions()->Transparent());
}

TEST_F(FormFixture, AutoSizeFitsTheCaptionWithoutItsAccelerator)
{
    TvlButton* b = button();
    b->SetCaption(QStringLiteral("&Open"));
    b->SetAutoSize(true);
    TvlScreenCanvas screen;
    // Text is measured in the button's own font; with the canvas's default font the expected sizes
    // could differ.
    screen.SetFont(b->Font());
    TCanvas* c = screen.Canvas();
    // The width is that of the caption without its "&", plus three times the width of an "R" as
    // padding.
    EXPECT_EQ(b->Width(), c->TextWidth(QStringLiteral("Open")) + 3 * c->TextWidth(QStringLiteral("R")));
    // The height is 14/8 of the text height, rounded to the nearest by MulDiv: a text height of 13
    // gives 22.75, so 23.
    EXPECT_EQ(b->Height(), MulDiv(c->TextHeight(QStringLiteral("Wg")), 14, 8));
    // While AutoSize is on, a width set from outside gives way to the fitted one.
    b->SetBounds(0, 0, 200, 200);
    EXPECT_EQ(b->Width(), c->TextWidth(QStringLiteral("Open")) + 3 * c->TextWidth(QStringLiteral("R")));

    // Only menus are taken as the popup menu.
    TComponent notAMenu(nullptr);
    b->SetPopupMenu(&notAMenu);
    EXPECT_EQ(b->PopupMenu(), nullptr);
    {
        // The menu is destroyed at the end of this block while the button still refers to it. The
        // button must drop the reference by itself, which the check after the block shows.
        TPopupMenu menu(nullptr);
        b->SetPopupMenu(&menu);
        EXPECT_EQ(b->PopupMenu(), &menu);
    }
    EXPECT_EQ(b->PopupMenu(), nullptr);
}

TEST_F(FormFixture, TheLinkedActionGivesItsCaptionImageAndHandler)
{
    TvlButton* b = button();
    auto* images = new TImageList(form.get());
    auto* list = new TActionList(form.get());
    list->SetImages(images);
    auto* action = new TAction(form.get());
    // The image list reaches the button by way of the action's list, so the action must belong to
    // one that has images.
    action->SetActionList(list);
    action->SetCaption(QStringLiteral("Go"));
    action->SetImageIndex(2);
    int executed = 0;
    action->OnExecute = TNotifyEvent::FromFunction([&](TObject*) { ++executed; });
    b->SetAction(action);
    EXPECT_EQ(b->Caption(), QStringLiteral("Go"));
    EXPECT_EQ(b->ButtonGlyph()->Images(), images);
    EXPECT_EQ(b->ButtonGlyph()->ImageIndex(), 2);
    // The link stays live: a later change of the action is passed on without setting it on the
    // button again.
    action->SetImageIndex(3);
    EXPECT_EQ(b->ButtonGlyph()->ImageIndex(), 3);
    click(b, 20);
    EXPECT_EQ(executed, 1);

    // A group that releases the button unchecks its action.
    TvlButton* other = button(90);
    for (TvlButton* x : {b, other}) {
        x->SetCanBeFocused(false);
        x->SetGroupIndex(1);
    }
    // The action is checked and the button put down before the other button takes over. Its
    // SetDown then releases b through the group, and that release is what unchecks the action.
    action->SetChecked(true);
    b->SetDown(true);
    other->SetDown(true);
    EXPECT_FALSE(b->Down());
    EXPECT_FALSE(action->Checked());

    // Unlinked, the glyph shows nothing of the action's.
    b->SetAction(nullptr);
    EXPECT_EQ(b->ButtonGlyph()->Images(), nullptr);
    EXPECT_EQ(b->ButtonGlyph()->ImageIndex(), -1);
}
