// Tests of the painters' canvas: bitmap tiling from the rectangle's corner
// inside the rectangle only, and the sunken border of the standard look.
#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "platform/controls/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "tests/ui/foundation/SentinelSurface.h"
#include "ui/foundation/vlGraphics.h"
#include "ui/foundation/vlLookAndFeelPainters.h"

namespace {

// Checks the drawing canvas and the graphics services around it by painting into small in-memory
// images and comparing pixels. Canvas tests draw through the Vl canvas of a Surface, whose pixels
// start as the sentinel colour, then read one pixel with at() or the region holding one colour
// with of(); an untouched pixel is thus as visible as a wrong one. Drawing takes TColor and images
// hold QRgb, so expected colours pass through rgbOf first. Services that need real controls use
// Painted, which counts its paints, and TransparentScene, which fixes the overlap and order of a
// parent and three children.
QRgb rgbOf(TColor c) { return ColorToQColor(c).rgb(); }

// Regions compared as pixel sets.
::testing::AssertionResult samePixels(const QRegion& a, const QRegion& b)
{
    // The symmetric difference is empty exactly when both regions cover the same pixels, however
    // each was put together.
    if (a.xored(b).isEmpty())
        return ::testing::AssertionSuccess();
    // The reported point is the top-left corner of the difference's bounding rectangle; it narrows
    // the search but need not itself be a differing pixel.
    return ::testing::AssertionFailure() << "regions differ at " << a.xored(b).boundingRect().x() << ","
                                         << a.xored(b).boundingRect().y();
}

// Width 3 with left and top borders must give a 3 x 10 and a 10 x 3 strip. Width 20 exceeds the
// 10-pixel rectangle, so the strips cover it whole and must stop at its edge, leaving column 10
// untouched.
TEST(vlCanvas, FrameStripsLieInsideAndWideOnesCoverAll)
{
    Surface s(12, 12);
    s.Vl.FrameRect(Rect(0, 0, 10, 10), clRed, 3, TvlBorders{bLeft, bTop});
    EXPECT_TRUE(samePixels(s.of(rgbOf(clRed)), QRegion(0, 0, 3, 10) + QRegion(0, 0, 10, 3)));
    s.Vl.FrameRect(Rect(0, 0, 10, 10), clBlue, 20);
    EXPECT_TRUE(samePixels(s.of(rgbOf(clBlue)), QRegion(0, 0, 10, 10)));
    EXPECT_EQ(s.at(10, 0), sentinel);
}

// The frame is two pixels wide, so the strips share 2 x 2 corners. Pixel (9,0) belongs to both top
// and right, (7,0) to the top alone; the colours found there fix the drawing order.
TEST(vlCanvas, ComplexFrameLaterStripsOverwriteCorners)
{
    Surface s(12, 12);
    s.Vl.DrawComplexFrame(Rect(0, 0, 10, 10), clRed, clBlue, vlBordersAll, 2);
    EXPECT_EQ(s.at(9, 0), rgbOf(clBlue));  // the right strip over the top one
    EXPECT_EQ(s.at(7, 0), rgbOf(clRed));
    EXPECT_EQ(s.at(0, 9), rgbOf(clBlue));  // the bottom strip over the left one
    EXPECT_TRUE(samePixels(s.of(rgbOf(clBlue)), QRegion(8, 0, 2, 10) + QRegion(0, 8, 10, 2)));
}

TEST(vlCanvas, TilesAreAnchoredAtTheLogicalOrigin)
{
    // Every tile pixel tells its own position: red = x, green = y.
    TBitmap tile;
    tile.SetPixelFormat(pf24bit);
    tile.SetSize(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            tile.SetPixels(x, y, RGB(uint8_t(x * 10), uint8_t(y * 10), 200));
    Surface s(48, 30);
    // The rectangle spans columns 10 to 39 and rows 10 to 19. Tile boundaries at x = 16, x = 32
    // and y = 16 cut it into three by two pieces, and pixel (10,10) shows tile pixel (10,10), not
    // (0,0).
    s.Vl.FillRect(Rect(10, 10, 40, 20), &tile);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 48; ++x) {
            const bool inside = x >= 10 && x < 40 && y >= 10 && y < 20;
            const QRgb expected = inside ? qRgb((x % 16) * 10, (y % 16) * 10, 200) : sentinel;
            ASSERT_EQ(s.at(x, y), expected) << x << "," << y;
        }
    // The last of the six pieces: the tile's (0,0)-(8,4) at (32,16).
    EXPECT_EQ(s.at(32, 16), qRgb(0, 0, 200));
}

// clNone must return before the brush is touched, so green survives. A real colour is left in the
// brush afterwards, which callers can observe.
TEST(vlCanvas, NoneDrawsNothingAndKeepsTheBrush)
{
    Surface s(8, 8);
    s.Vl.Brush()->SetColor(clGreen);
    s.Vl.FillRectByColor(Rect(0, 0, 8, 8), clNone);
    EXPECT_EQ(s.Vl.Brush()->Color(), clGreen);
    EXPECT_TRUE(samePixels(s.of(sentinel), QRegion(0, 0, 8, 8)));
    s.Vl.FillRectByColor(Rect(0, 0, 2, 2), clRed);
    EXPECT_EQ(s.Vl.Brush()->Color(), clRed);
}

// The final false asks for disabled text: a highlight copy and a shadow copy replace the font's
// red, which must be back in the font when the call returns.
TEST(vlCanvas, DisabledTextIsEmbossedAndTheColourComesBack)
{
    Surface s(60, 24);
    s.Vl.Font()->SetColor(clRed);
    s.Vl.Brush()->SetStyle(bsClear);
    s.Vl.DrawText(QStringLiteral("IH"), Rect(0, 0, 60, 24), vltfSingleLine, false);
    EXPECT_EQ(s.Vl.Font()->Color(), clRed);
    const QRegion shadow = s.of(rgbOf(clBtnShadow));
    const QRegion light = s.of(rgbOf(clBtnHighlight));
    ASSERT_FALSE(shadow.isEmpty());
    ASSERT_FALSE(light.isEmpty());
    // Where the shadow does not cover it, the highlight is the shadow moved (1,1).
    EXPECT_TRUE(samePixels(light, shadow.translated(1, 1) - shadow));
}

TEST(vlCanvas, ClipRegionsStatesAndStacks)
{
    Surface s(20, 20);
    // Logical x = 5 now falls on device column 0. Regions below are in logical coordinates while
    // at() reads device pixels, so at(2, 2) is logical (7,2).
    SetWindowOrgEx(&s.DC, 5, 0);
    auto none = s.Vl.GetClipRegion();
    EXPECT_EQ(none->Handle().Region(), QRegion(5, 0, 30000, 30000));

    s.Vl.SaveDC();
    s.Vl.SetClipRegion(std::make_unique<TvlRegion>(Rect(5, 0, 10, 10)), roSet);
    s.Vl.SaveClipRegion();
    // Columns 5 to 9 intersected with 5 to 6 leave a region two wide; RestoreClipRegion must then
    // bring back the width of 5 held at SaveClipRegion.
    s.Vl.SetClipRegion(std::make_unique<TvlRegion>(Rect(5, 0, 7, 10)), roIntersect);
    EXPECT_EQ(s.Vl.GetClipRegion()->Handle().Region(), QRegion(5, 0, 2, 10));
    s.Vl.RestoreClipRegion();
    EXPECT_EQ(s.Vl.GetClipRegion()->Handle().Region(), QRegion(5, 0, 5, 10));
    s.Vl.RestoreDC();
    EXPECT_FALSE(s.DC.HasClip());
    s.Vl.RestoreDC();         // nothing to restore: harmless
    s.Vl.RestoreClipRegion(); // likewise

    // A fill that excludes itself keeps later fills out.
    s.Vl.Brush()->SetColor(clRed);
    // The last argument takes the filled rectangle out of the clip. The blue fill over logical 5
    // to 14 therefore lands on 10 to 14 only, which is device 5 to 9.
    s.Vl.FillRect(Rect(5, 0, 10, 5), nullptr, true);
    s.Vl.FillRectByColor(Rect(5, 0, 15, 5), clBlue);
    EXPECT_EQ(s.at(2, 2), rgbOf(clRed));
    EXPECT_EQ(s.at(7, 2), rgbOf(clBlue));

    // With zero corner radii the region still starts at (1,1) and measures 9 x 9, not the full 10
    // x 10 of the rectangle.
    auto round = TvlRegion::CreateRoundCorners(Rect(0, 0, 10, 10), 0, 0);
    EXPECT_EQ(round->Handle().Region(), QRegion(1, 1, 9, 9));
}

// Painting on a second context inside a first must not leak its brush into the outer one. The
// inner EndPaint has to restore the handle together with brush and font.
TEST(vlPaintCanvas, NestedPaintsGiveTheFirstContextItsObjectsBack)
{
    QImage a(10, 10, QImage::Format_RGB32), b(10, 10, QImage::Format_RGB32);
    TDeviceContext first(&a), second(&b);
    TvlPaintCanvas* paint = GetPaintCanvas();
    ASSERT_NE(paint, nullptr);
    paint->BeginPaint(&first);
    paint->Brush()->SetColor(clRed);
    paint->Font()->SetColor(clGreen);
    paint->BeginPaint(&second);
    paint->Brush()->SetColor(clBlue);
    EXPECT_EQ(paint->Canvas()->Handle(), &second);
    paint->EndPaint();
    EXPECT_EQ(paint->Canvas()->Handle(), &first);
    EXPECT_EQ(paint->Brush()->Color(), clRed);
    EXPECT_EQ(paint->Font()->Color(), clGreen);
    paint->EndPaint();
    paint->EndPaint();  // depth 0: nothing
    EXPECT_EQ(paint->Depth(), 0);
}

// Two differently coloured pixels are enough to tell the turns apart: A B in a row becomes B above
// A after plus 90, and minus 90 undoes it.
TEST(vlCanvas, RotateBitmapQuarterTurnAndMirrors)
{
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(2, 1);
    b.SetPixels(0, 0, clRed);   // A
    b.SetPixels(1, 0, clBlue);  // B
    TvlCanvas::RotateBitmap(&b, raPlus90);
    ASSERT_EQ(b.Width(), 1);
    ASSERT_EQ(b.Height(), 2);
    EXPECT_EQ(b.Pixels(0, 0), clBlue);  // B on top
    EXPECT_EQ(b.Pixels(0, 1), clRed);
    TvlCanvas::RotateBitmap(&b, raMinus90);
    EXPECT_EQ(b.Pixels(0, 0), clRed);
    TvlCanvas::RotateBitmap(&b, ra180, true);  // left to right
    EXPECT_EQ(b.Pixels(0, 0), clBlue);
}

TEST(vlStandardPainter, HeaderTextIsAlignedInItsArea)
{
    QImage image(120, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    TDeviceContext dc(&image);
    TCanvas canvas;
    canvas.SetHandle(&dc);
    TvlCanvas vc(&canvas);
    TvlStandardLookAndFeelPainter::Instance()->DrawHeader(&vc, Rect(0, 0, 120, 24), Rect(4, 2, 116, 22), {},
                                                          vlBordersAll, vlbsNormal, taRightJustify, vaCenter, false,
                                                          false, QStringLiteral("III"), nullptr, clBlack, 0xF3F3F3);
    canvas.SetHandle(nullptr);
    // The limits start beyond any possible pixel, so a picture without black leaves maxX at -1 and
    // the assertion below stops the test.
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            if (image.pixel(x, y) == qRgb(0, 0, 0)) {
                minX = std::min(minX, x); maxX = std::max(maxX, x);
                minY = std::min(minY, y); maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    // The text area ends before column 116; right-justified ink must therefore finish between 110
    // and 115.
    EXPECT_GE(maxX, 110);
    EXPECT_LT(maxX, 116);
    // Rows 2 to 21 are the text area. The gaps above and below the ink may differ by three pixels,
    // since a font's ascent and descent are rarely equal.
    EXPECT_LE(std::abs((minY - 2) - (21 - maxY)), 3);
    EXPECT_EQ(image.pixel(60, 4), qRgb(0xF3, 0xF3, 0xF3));
}

}  // namespace

#include "platform/controls/Controls.h"

namespace {

// The narrowest width for two rows: one pixel less needs three.
TEST(vlGraphicsServices, TextRectOnDCIsTheNarrowestForItsRows)
{
    QImage image(10, 10, QImage::Format_RGB32);
    TDeviceContext dc(&image);
    const String text = QStringLiteral("one two six ten red big cat dog sun top");
    // DT_CALCRECT only measures: the rectangle grows to the wrapped height, which divided by one
    // line's height gives the number of rows at that width.
    auto rows = [&](int width) {
        TRect r = Rect(0, 0, width, 1);
        DrawTextOnDC(&dc, text, r, DT_CALCRECT | DT_WORDBREAK | DT_NOFULLWIDTHCHARBREAK);
        return r.Height() / TextSizeOnDC(&dc, QStringLiteral("Wg")).cy;
    };
    const TRect two = GetTextRectOnDC(&dc, text, 2);
    EXPECT_EQ(rows(two.Width()), 2);
    EXPECT_EQ(rows(two.Width() - 1), 3);
    // A row count of 0 sets no limit on rows, so the narrowest usable width is that of the widest
    // single word.
    const TRect any = GetTextRectOnDC(&dc, text, 0);
    int widest = 0;
    for (const String& word : text.split(u' '))
        widest = std::max(widest, GetTextRectOnDC(&dc, word, 1).Width());
    EXPECT_EQ(any.Width(), widest);
    EXPECT_TRUE(GetTextRectOnDC(&dc, String(), 1).IsEmpty());
}

TEST(vlGraphicsServices, LightColoursAndImageListAssignment)
{
    // With a white button face the hot colour is the plain highlight, not the mixture checked
    // further down.
    const int face[] = {COLOR_BTNFACE};
    const TColor white[] = {clWhite};
    SetSysColors(face, white);
    EXPECT_EQ(LightHotColor(), ColorToRGB(clHighlight));
    ResetSysColors();
    // -2% face + 30% highlight + 72% window, per channel, clamped.
    const TColor f = ColorToRGB(clBtnFace), h = ColorToRGB(clHighlight), w = ColorToRGB(clWindow);
    // MulDiv rounds each term by itself, so the test must too. Face 0, highlight 255 and window
    // 255 give 0 + 77 + 184 = 261, which the clamp brings to 255 instead of wrapping.
    auto mix = [](int a, int b, int c) { return std::clamp(MulDiv(a, -2, 100) + MulDiv(b, 30, 100) + MulDiv(c, 72, 100), 0, 255); };
    EXPECT_EQ(LightHotColor(), RGB(uint8_t(mix(GetRValue(f), GetRValue(h), GetRValue(w))),
                                   uint8_t(mix(GetGValue(f), GetGValue(h), GetGValue(w))),
                                   uint8_t(mix(GetBValue(f), GetBValue(h), GetBValue(w)))));

    struct Counter : TObject {
        int Count = 0;
        void changed(TObject*) { ++Count; }
    } counter;
    TChangeLink link;
    link.OnChange = TNotifyEvent(&counter, &Counter::changed);
    TImageList list(nullptr);
    TImageList* field = nullptr;
    AssignImageList(nullptr, field, &link, nullptr);  // the same value: nothing, not even Change
    EXPECT_EQ(counter.Count, 0);
    AssignImageList(&list, field, &link, nullptr);
    EXPECT_EQ(field, &list);
    EXPECT_EQ(counter.Count, 1);
    TBitmap glyph;
    glyph.SetSize(16, 16);
    // A change made through the list itself must reach the link as well, which proves that the
    // assignment registered it.
    list.Add(&glyph, nullptr);
    EXPECT_EQ(counter.Count, 2);
    AssignImageList(nullptr, field, &link, nullptr);  // Change also for nullptr
    EXPECT_EQ(counter.Count, 3);
    list.Add(&glyph, nullptr);  // no longer linked
    EXPECT_EQ(counter.Count, 3);
}

// Fills itself with one colour and puts a 2 x 2 lime mark at (12,12), so a picture of it reveals
// both who painted and at what offset.
class Painted : public TCustomControl {
public:
    Painted(TComponent* AOwner, TColor AColor) : TCustomControl(AOwner), FColor(AColor) {}
    int Paints = 0;
    int CopyPaints = 0;  // paints with csPaintCopy set

protected:
    void Paint() override
    {
        ++Paints;
        CopyPaints += ControlState().Contains(csPaintCopy);
        Canvas()->Brush()->SetColor(FColor);
        Canvas()->FillRect(Rect(0, 0, Width(), Height()));
        Canvas()->Brush()->SetColor(clLime);
        Canvas()->FillRect(Rect(12, 12, 14, 14));
    }

private:
    TColor FColor;
};

// A red parent with a yellow sibling below the transparent black child and
// a blue one above it, and a buffer the child's background is painted into.
struct TransparentScene {
    // The children are added in the order Earlier, Child, Later, which is also their stacking
    // order. Child begins at (10,10); Earlier overlaps its first two columns and rows, Later its
    // right half from column 15.
    TransparentScene()
    {
        Parent.SetBounds(0, 0, 40, 40);
        auto add = [&](TColor colour, TRect bounds) {
            auto* c = new Painted(&Parent, colour);
            c->SetParent(&Parent);
            c->SetBoundsRect(bounds);
            return c;
        };
        Earlier = add(clYellow, Rect(0, 0, 12, 12));
        Child = add(clBlack, Rect(10, 10, 20, 20));
        Later = add(clBlue, Rect(15, 10, 25, 20));
        Buffer.fill(0xFF123456);
    }
    // Paints what lies behind the child into the buffer through either of the two entry points.
    // Buffer pixel (x,y) corresponds to parent pixel (10 + x, 10 + y) for the scene's Child.
    void paintBehindChild(TWinControl* child, bool APlainCanvas = false)
    {
        TCanvas canvas;
        canvas.SetHandle(&DC);
        if (APlainCanvas)
            DrawTransparentControlBackgroundOnCanvas(child, &canvas, Rect(0, 0, 10, 10), true);
        else {
            TvlCanvas vl(&canvas);
            DrawTransparentControlBackground(child, &vl, Rect(0, 0, 10, 10), true);
        }
        canvas.SetHandle(nullptr);
    }
    Painted Parent{nullptr, clRed};
    Painted* Earlier;
    Painted* Child;
    Painted* Later;
    QImage Buffer{10, 10, QImage::Format_RGB32};
    TDeviceContext DC{&Buffer};
};

// Buffer (2,2) is parent (12,12), beyond the 12 x 12 earlier sibling, so lime can only be the
// parent's mark. Buffer (7,5) is parent (17,15), where the later sibling lies but must not show.
TEST(vlGraphicsServices, TransparentChildShowsItsParentAndEarlierSiblingsOnly)
{
    for (const bool plainCanvas : {false, true}) {
        SCOPED_TRACE(plainCanvas);
        TransparentScene s;
        s.paintBehindChild(s.Child, plainCanvas);
        EXPECT_EQ(s.Buffer.pixel(2, 2), qRgb(0, 255, 0));    // the parent's mark at (12,12)
        EXPECT_EQ(s.Buffer.pixel(1, 1), qRgb(255, 255, 0));  // the earlier sibling
        EXPECT_EQ(s.Buffer.pixel(7, 5), qRgb(255, 0, 0));    // not the later sibling
        EXPECT_FALSE(s.DC.HasClip());                        // the context as it was
    }
}

TEST(vlGraphicsServices, ControlsPaintedBehindATransparentOneKnowTheyPaintACopy)
{
    TransparentScene s;
    Painted& parent = s.Parent;
    Painted* earlier = s.Earlier;
    // A control already painting as a copy keeps the flag afterwards.
    earlier->SetControlState(earlier->ControlState().Include(csPaintCopy));
    s.paintBehindChild(s.Child);
    EXPECT_EQ(parent.Paints, 1);
    EXPECT_EQ(parent.CopyPaints, 1);
    EXPECT_EQ(earlier->CopyPaints, 1);
    EXPECT_EQ(s.Later->Paints, 0);
    EXPECT_EQ(s.Child->Paints, 0);
    EXPECT_FALSE(parent.ControlState().Contains(csPaintCopy));
    EXPECT_TRUE(earlier->ControlState().Contains(csPaintCopy));

    // A paint of its own is no copy.
    QImage own(40, 40, QImage::Format_RGB32);
    // Painting the parent directly raises Paints but not CopyPaints, so the flag has to be gone
    // after the background call.
    parent.PaintTo(own);
    EXPECT_EQ(parent.Paints, 2);
    EXPECT_EQ(parent.CopyPaints, 1);

    // The flag goes also when a paint throws.
    class Throwing : public TCustomControl {
    public:
        using TCustomControl::TCustomControl;

    protected:
        void Paint() override { throw Exception(QStringLiteral("paint failed")); }
    };
    Throwing throwing(nullptr);
    throwing.SetBounds(0, 0, 40, 40);
    auto* inner = new Painted(&throwing, clBlack);
    inner->SetParent(&throwing);
    inner->SetBounds(5, 5, 10, 10);
    // The parent's Paint throws in the middle of the background call. The exception must pass
    // through, yet the flag and the clip have to be undone on the way.
    EXPECT_THROW(s.paintBehindChild(inner), Exception);
    EXPECT_FALSE(throwing.ControlState().Contains(csPaintCopy));
    EXPECT_FALSE(s.DC.HasClip());
}

TEST(vlGraphicsServices, HandleRecordsAndWindowInvalidation)
{
    // The canvas font turned a quarter reads back with its escapement.
    Surface s;
    s.Vl.SetFontAngle(90);
    LOGFONTW lf;
    ASSERT_TRUE(GetLogFontData(s.Canvas.Font()->Handle(), lf));
    // LOGFONT counts escapement in tenths of a degree, hence 900 for 90.
    EXPECT_EQ(lf.lfEscapement, 900);
    TBitmap bitmap;
    BITMAP info;
    // A bitmap without a size has nothing to describe, so the query reports false until SetSize
    // has run.
    EXPECT_FALSE(QueryBitmapData(bitmap.Handle(), info));
    bitmap.SetSize(3, 2);
    ASSERT_TRUE(QueryBitmapData(bitmap.Handle(), info));
    EXPECT_EQ(info.bmWidth, 3);
    LOGBRUSH lb;
    s.Canvas.Brush()->SetStyle(bsCross);
    ASSERT_TRUE(QueryBrushData(s.Canvas.Brush()->Handle(), lb));
    EXPECT_EQ(lb.lbHatch, HS_CROSS);
    LOGPEN lp;
    s.Canvas.Pen()->SetWidth(4);
    ASSERT_TRUE(QueryPenData(s.Canvas.Pen()->Handle(), lp));
    EXPECT_EQ(lp.lopnWidth.X, 4);

    // Marking a part of a window without erase repaints that part only.
    TApplication app(nullptr);
    app.Initialize();
    TForm form(nullptr);
    form.SetBounds(0, 0, 60, 60);
    auto* control = new Painted(&form, clRed);
    control->SetParent(&form);
    control->SetBounds(0, 0, 40, 40);
    int erases = 0;
    const TWndMethod old = control->WindowProc;
    // Counts erase messages and hands each message on to the previous procedure, so the control
    // behaves as before.
    control->WindowProc = TWndMethod::FromFunction([&](TMessage& m) {
        erases += m.Msg == WM_ERASEBKGND;
        old(m);
    });
    form.Show();
    // Handling one event may post another, so the queue is run several times before anything is
    // counted.
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    settle();
    // Showing the form may paint any number of times; the checks count from this baseline.
    const int paints = control->Paints;
    erases = 0;
    InvalidateWindowRect(control->Handle(), Rect(2, 2, 8, 8), false);
    settle();
    EXPECT_EQ(control->Paints, paints + 1);
    EXPECT_EQ(erases, 0);
    InvalidateWindow(control->Handle(), true);
    settle();
    EXPECT_EQ(control->Paints, paints + 2);
    EXPECT_EQ(erases, 1);
    // The hook refers to erases and old, which are destroyed before the form. Left in place, a
    // message sent during the form's teardown would reach dead variables.
    control->WindowProc = old;
}

}  // namespace
