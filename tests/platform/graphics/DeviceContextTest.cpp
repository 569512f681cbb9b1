/*
 * Draws on small in-memory images through the device context functions and reads the pixels back,
 * so the exact edges of shapes, clips, text and blits are pinned down. Most tests build a Surface,
 * a white image with its own context and a fixed font, call the functions on its DC and then probe
 * single pixels or the bounding box of what became dark. Text expectations are computed from
 * QFontMetrics of the same font instead of fixed widths. The later groups set up bare images where
 * pixel values, the fourth byte or the scale matter.
 */
#include <QFontMetrics>
#include <QImage>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "platform/graphics/DeviceContext.h"

namespace {

// Has its alpha byte set to FF to match what Surface::at returns.
constexpr QRgb white = 0xFFFFFFFF;

// A white surface with a context and a black, non-antialiased 11-pixel font.
struct Surface {
    explicit Surface(int w = 200, int h = 60) : Image(w, h, QImage::Format_RGB32), DC(&Image)
    {
        // The order matters little here, but all three settings do: a white ground, glyphs without
        // grey edge pixels so that dark() is clear-cut, and a transparent background so that only
        // the glyphs themselves mark the image.
        Image.fill(Qt::white);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(11);
        f.setStyleStrategy(QFont::NoAntialias);
        DC.SetFont(f);
        SetBkMode(&DC, TRANSPARENT);
    }
    // Forces the alpha byte to FF, so results compare directly with qRgb() values whatever the
    // fourth byte holds.
    QRgb at(int x, int y) const { return Image.pixel(x, y) | 0xFF000000; }
    // qGray weights the channels, so pure red (87) and pure blue (39) count as dark too; darkBox
    // therefore also finds fills made with redBrush and blueBrush.
    bool dark(int x, int y) const { return qGray(Image.pixel(x, y)) < 128; }
    // The bounding box of the dark pixels in area (empty when none).
    TRect darkBox(const TRect& area) const
    {
        // Starts inside out, with Left at the right edge and Right at the left, so the first dark
        // pixel sets all four sides. If none is found the box stays inverted, counts as empty and
        // is returned as TRect{}.
        TRect box{area.Right, area.Bottom, area.Left, area.Top};
        // The area is cut to the image, so callers may pass rectangles that reach beyond it.
        for (int y = std::max(0, area.Top); y < std::min(Image.height(), area.Bottom); ++y)
            for (int x = std::max(0, area.Left); x < std::min(Image.width(), area.Right); ++x)
                if (dark(x, y)) {
                    box.Left = std::min(box.Left, x);
                    box.Top = std::min(box.Top, y);
                    // Right and Bottom are exclusive: a single dark pixel at (3,4) gives the box
                    // (3,4,4,5).
                    box.Right = std::max(box.Right, x + 1);
                    box.Bottom = std::max(box.Bottom, y + 1);
                }
        return box.IsEmpty() ? TRect{} : box;
    }
    TRect darkBox() const { return darkBox({0, 0, Image.width(), Image.height()}); }
    int lineHeight() const { return QFontMetrics(DC.Font()).height(); }

    // Must stay declared before DC, which is constructed with a pointer to it; members are built
    // in this order and destroyed in reverse.
    QImage Image;
    TDeviceContext DC;
};

const TDCBrush redBrush{clRed, dbsSolid};
const TDCBrush blueBrush{clBlue, dbsSolid};

TEST(DeviceContextTest, ShapesExcludeRightAndBottomEdges)
{
    Surface s(20, 20);
    // Covers x from 2 to 6 and y from 3 to 8, so (6,8) is the last red pixel and 7 and 9 are the
    // first untouched column and row.
    FillRect(&s.DC, Rect(2, 3, 7, 9), &redBrush);
    EXPECT_EQ(s.at(2, 3), qRgb(255, 0, 0));
    EXPECT_EQ(s.at(6, 8), qRgb(255, 0, 0));
    EXPECT_EQ(s.at(7, 8), white);
    EXPECT_EQ(s.at(6, 9), white);
    EXPECT_EQ(s.at(1, 3), white);

    // Outline on the outermost pixels, brush inside, nothing at Right/Bottom.
    Surface r(20, 20);
    r.DC.SetPen({clRed, 1, dpsSolid});
    r.DC.SetBrush(blueBrush);
    // The outline runs along 2 and 7 and leaves 3 to 6 for the brush.
    Rectangle(&r.DC, 2, 2, 8, 8);
    EXPECT_EQ(r.at(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(r.at(7, 7), qRgb(255, 0, 0));
    EXPECT_EQ(r.at(7, 4), qRgb(255, 0, 0));
    EXPECT_EQ(r.at(3, 3), qRgb(0, 0, 255));
    EXPECT_EQ(r.at(6, 6), qRgb(0, 0, 255));
    EXPECT_EQ(r.at(8, 8), white);
    EXPECT_EQ(r.at(8, 4), white);

    // A polygon's outline covers its vertices; its fill the inside.
    Surface g(20, 20);
    g.DC.SetBrush(blueBrush);
    // The long side lies on x + y = 18, so (5,5) with sum 10 is inside and (12,12) with sum 24 is
    // outside.
    const TPoint tri[] = {{2, 2}, {16, 2}, {2, 16}};
    Polygon(&g.DC, tri);
    EXPECT_TRUE(g.dark(16, 2));
    EXPECT_TRUE(g.dark(2, 16));
    EXPECT_EQ(g.at(5, 5), qRgb(0, 0, 255));
    EXPECT_EQ(g.at(12, 12), white);

    // A null pen fills one pixel less each way.
    Surface n(20, 20);
    n.DC.SetPen({clBlack, 1, dpsNull});
    n.DC.SetBrush(blueBrush);
    // The same call as with the red pen, but the brush now covers only 2 to 6, and column 7 stays
    // white instead of taking an outline.
    Rectangle(&n.DC, 2, 2, 8, 8);
    EXPECT_EQ(n.at(6, 6), qRgb(0, 0, 255));
    EXPECT_EQ(n.at(7, 7), white);
    EXPECT_EQ(n.at(7, 3), white);
}

TEST(DeviceContextTest, LinesExcludeTheirEndPointAndMoveThePen)
{
    Surface s(20, 20);
    MoveToEx(&s.DC, 0, 5);
    // Draws x from 0 to 9 and leaves the pen at (10,5), the point it did not paint.
    LineTo(&s.DC, 10, 5);
    EXPECT_TRUE(s.dark(0, 5));
    EXPECT_TRUE(s.dark(9, 5));
    EXPECT_FALSE(s.dark(10, 5));
    LineTo(&s.DC, 10, 15);  // continues from the end point, which it now covers
    EXPECT_TRUE(s.dark(10, 5));
    EXPECT_TRUE(s.dark(10, 14));
    EXPECT_FALSE(s.dark(10, 15));
    EXPECT_EQ(s.DC.PenPos(), Point(10, 15));

    Surface d(20, 20);
    MoveToEx(&d.DC, 0, 0);
    LineTo(&d.DC, 6, 6);
    EXPECT_TRUE(d.dark(5, 5));
    EXPECT_FALSE(d.dark(6, 6));
    // Six pixels, (0,0) to (5,5), give an exclusive box ending at 6.
    EXPECT_EQ(d.darkBox(), Rect(0, 0, 6, 6));
}

TEST(DeviceContextTest, SaveAndRestoreTheClip)
{
    Surface s(20, 20);
    // SaveDC returns the level it stored: level 1 holds the state without a clip, level 2 the 5x5
    // clip.
    EXPECT_EQ(SaveDC(&s.DC), 1);
    EXPECT_EQ(IntersectClipRect(&s.DC, 0, 0, 5, 5), SIMPLEREGION);
    EXPECT_EQ(SaveDC(&s.DC), 2);
    // Cutting a corner from the 5x5 square leaves an L shape, which is no longer a single
    // rectangle.
    EXPECT_EQ(ExcludeClipRect(&s.DC, 0, 0, 2, 2), COMPLEXREGION);
    FillRect(&s.DC, Rect(0, 0, 20, 20), &redBrush);
    EXPECT_EQ(s.at(1, 1), white);
    EXPECT_EQ(s.at(4, 4), qRgb(255, 0, 0));
    EXPECT_EQ(s.at(5, 5), white);

    // A negative level counts back from the latest save, so -1 restores level 2 and drops it from
    // the stack.
    EXPECT_TRUE(RestoreDC(&s.DC, -1));  // back to the 5x5 clip
    TRect box;
    EXPECT_EQ(GetClipBox(&s.DC, box), SIMPLEREGION);
    EXPECT_EQ(box, Rect(0, 0, 5, 5));
    FillRect(&s.DC, Rect(0, 0, 20, 20), &blueBrush);
    EXPECT_EQ(s.at(1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(s.at(5, 5), white);

    EXPECT_FALSE(RestoreDC(&s.DC, 2));  // that level is gone
    // Restoring level 1 empties the stack, which is why the last RestoreDC in this test has to
    // fail.
    EXPECT_TRUE(RestoreDC(&s.DC, 1));   // no clip at all
    TRegion rgn;
    // 0 means that no clip region is set, which differs from a clip that is empty.
    EXPECT_EQ(GetClipRgn(&s.DC, rgn), 0);
    FillRect(&s.DC, Rect(0, 0, 20, 20), &redBrush);
    EXPECT_EQ(s.at(19, 19), qRgb(255, 0, 0));
    EXPECT_FALSE(RestoreDC(&s.DC, -1));
}

TEST(DeviceContextTest, ExcludedHoleStaysUntouchedByEveryKindOfDrawing)
{
    Surface s(30, 30);
    // The hole covers 10 to 19 in both directions. It is cut although no clip was set before, so
    // the rest of the surface stays drawable.
    ExcludeClipRect(&s.DC, 10, 10, 20, 20);
    s.DC.SetBrush(redBrush);
    s.DC.SetPen({clBlack, 1, dpsSolid});
    FillRect(&s.DC, Rect(0, 0, 30, 30));
    Rectangle(&s.DC, 5, 5, 25, 25);
    Ellipse(&s.DC, 0, 0, 30, 30);
    MoveToEx(&s.DC, 0, 15);
    LineTo(&s.DC, 30, 15);
    // With an opaque background the text also fills its cell with lime, so the hole is tested
    // against that fill as well as the glyphs.
    SetBkMode(&s.DC, OPAQUE);
    SetBkColor(&s.DC, clLime);
    TextOut(&s.DC, 8, 8, QStringLiteral("WWW"));
    SetPixel(&s.DC, 15, 15, clBlack);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            ASSERT_EQ(s.at(x, y), white) << x << "," << y;
    // Pixels diagonally next to the hole must have changed; otherwise the loop above would also
    // pass if nothing had been drawn.
    EXPECT_NE(s.at(9, 9), white);
    EXPECT_NE(s.at(20, 20), white);
    EXPECT_EQ(GetPixel(&s.DC, 15, 15), -1);  // outside the clip reads as invalid
    EXPECT_FALSE(PtVisible(&s.DC, 15, 15));
    EXPECT_TRUE(PtVisible(&s.DC, 20, 15));
}

TEST(DeviceContextTest, ClipStaysInDeviceSpaceWhenTheOriginMoves)
{
    Surface s(40, 40);
    IntersectClipRect(&s.DC, 0, 0, 10, 10);
    MoveWindowOrg(&s.DC, 20, 20);  // logical (0,0) is now device (20,20)
    // Lands on device 20 to 29, entirely outside the clip, which still covers device 0 to 9.
    FillRect(&s.DC, Rect(0, 0, 10, 10), &redBrush);
    EXPECT_EQ(s.darkBox(), TRect{});
    EXPECT_EQ(s.at(25, 25), white);
    // Logical -20 to -16 is device 0 to 4, so (0,0) turns red and (5,5) does not, although it is
    // inside the clip.
    FillRect(&s.DC, Rect(-20, -20, -15, -15), &redBrush);
    EXPECT_EQ(s.at(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(s.at(5, 5), white);
    TRect box;
    // The box is reported in logical coordinates: device 0 to 10 less the origin of 20 gives -20
    // to -10.
    GetClipBox(&s.DC, box);
    EXPECT_EQ(box, Rect(-20, -20, -10, -10));

    // A region selected in device coordinates, then removed.
    Surface r(40, 40);
    TRegion rgn = CreateRectRgn(0, 0, 10, 10);
    // The target is also the first operand, so the combination has to work in place.
    CombineRgn(rgn, rgn, CreateRectRgn(30, 30, 40, 40), RGN_OR);
    EXPECT_EQ(SelectClipRgn(&r.DC, &rgn), COMPLEXREGION);
    FillRect(&r.DC, Rect(0, 0, 40, 40), &redBrush);
    EXPECT_EQ(r.at(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(r.at(35, 35), qRgb(255, 0, 0));
    EXPECT_EQ(r.at(20, 20), white);
    // A null region removes the clip, so the next fill reaches (20,20), between the two squares.
    SelectClipRgn(&r.DC, nullptr);
    FillRect(&r.DC, Rect(0, 0, 40, 40), &blueBrush);
    EXPECT_EQ(r.at(20, 20), qRgb(0, 0, 255));
}

TEST(DeviceContextTest, RegionsCombineAndTestPoints)
{
    TRegion a = CreateRectRgn(0, 0, 10, 10);
    EXPECT_TRUE(PtInRegion(a, 9, 9));
    EXPECT_FALSE(PtInRegion(a, 10, 9));
    struct Case {
        int Mode;
        int Kind;
        TRect Box;
    };
    // The operands are the squares 0 to 10 and 5 to 15. RGN_DIFF leaves an L shape whose box is
    // still the whole first square, and RGN_COPY ignores the second operand.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, Rect(5, 5, 10, 10)},  {RGN_OR, COMPLEXREGION, Rect(0, 0, 15, 15)},
        {RGN_XOR, COMPLEXREGION, Rect(0, 0, 15, 15)}, {RGN_DIFF, COMPLEXREGION, Rect(0, 0, 10, 10)},
        {RGN_COPY, SIMPLEREGION, Rect(0, 0, 10, 10)},
    };
    for (const Case& c : cases) {
        TRegion d;
        EXPECT_EQ(CombineRgn(d, a, CreateRectRgn(5, 5, 15, 15), c.Mode), c.Kind) << c.Mode;
        TRect box;
        GetRgnBox(d, box);
        EXPECT_EQ(box, c.Box) << c.Mode;
    }
    TRegion d;
    // An unknown mode is reported as an error, while subtracting a region from itself is a valid,
    // empty result.
    EXPECT_EQ(CombineRgn(d, a, a, 99), RGN_ERROR);
    EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
    // Moves the region itself, so from here on it covers (100,50) to (110,60).
    OffsetRgn(a, 100, 50);
    EXPECT_TRUE(PtInRegion(a, 100, 50));
    EXPECT_FALSE(PtInRegion(a, 99, 50));
    EXPECT_TRUE(EqualRgn(a, CreateRectRgn(110, 60, 100, 50)));  // corners in any order
    TRegion ellipse = CreateEllipticRgn(0, 0, 20, 20);
    EXPECT_TRUE(PtInRegion(ellipse, 10, 10));
    EXPECT_FALSE(PtInRegion(ellipse, 0, 0));
    TRegion round = CreateRoundRectRgn(0, 0, 20, 20, 8, 8);
    // The rounding cuts off the corner pixel, while the middle of the left edge stays inside.
    EXPECT_FALSE(PtInRegion(round, 0, 0));
    EXPECT_TRUE(PtInRegion(round, 0, 10));
}

TEST(DeviceContextTest, DrawTextAlignsWithinTheRectangle)
{
    const TRect R = Rect(10, 5, 190, 55);
    struct Case {
        uint32_t Flags;
        int ExpectLeft;    // -1: do not check
        int ExpectRight;   // -1: do not check
        int ExpectCenterX; // -1: do not check
        bool VCenter;
        bool Bottom;
    };
    const Case cases[] = {
        {DT_LEFT | DT_SINGLELINE, 10, -1, -1, false, false},
        {DT_RIGHT | DT_SINGLELINE, -1, 190, -1, false, false},
        {DT_CENTER | DT_SINGLELINE, -1, -1, 100, false, false},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, -1, -1, 100, true, false},
        {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, -1, 190, -1, false, true},
    };
    for (const Case& c : cases) {
        Surface s;
        // DrawText takes the rectangle by reference and may change it, so each case works on a
        // copy and R stays the yardstick.
        TRect r = R;
        const int h = DrawText(&s.DC, QStringLiteral("HHHH"), r, c.Flags);
        const TRect box = s.darkBox();
        ASSERT_FALSE(box.IsEmpty()) << c.Flags;
        // The glyph "H" has at most a pixel or two of side bearing.
        if (c.ExpectLeft >= 0) {
            EXPECT_NEAR(box.Left, c.ExpectLeft, 2) << c.Flags;
        }
        if (c.ExpectRight >= 0) {
            EXPECT_NEAR(box.Right, c.ExpectRight, 2) << c.Flags;
        }
        if (c.ExpectCenterX >= 0) {
            EXPECT_NEAR((box.Left + box.Right) / 2, c.ExpectCenterX, 2) << c.Flags;
        }
        const int lh = s.lineHeight();
        if (c.VCenter) {
            EXPECT_GT(box.Top, R.Top + (R.Height() - lh) / 2 - 1) << c.Flags;
            EXPECT_LT(box.Bottom, R.Top + (R.Height() + lh) / 2 + 1) << c.Flags;
            // The returned height runs from the top of the rectangle to the bottom of the text,
            // not just over the line. For a line height of 13 it is (60 - 13) / 2 = 23, less 5,
            // plus 13, so 31. The halving must round the same way as here.
            EXPECT_EQ(h, (R.Top + R.Bottom - lh) / 2 - R.Top + lh);
        } else if (c.Bottom) {
            EXPECT_GE(box.Top, R.Bottom - lh) << c.Flags;
            // Text on the bottom edge ends at R.Bottom, so the height is that of the whole
            // rectangle, 50.
            EXPECT_EQ(h, R.Height());
        } else {
            EXPECT_LT(box.Bottom, R.Top + lh + 1) << c.Flags;
            EXPECT_EQ(h, lh);
        }
    }
}

TEST(DeviceContextTest, DrawTextCalcRectMeasuresWithoutDrawing)
{
    Surface s;
    const int lh = s.lineHeight();
    TSize ext;
    GetTextExtentPoint32(&s.DC, QStringLiteral("Hello"), ext);

    TRect r = Rect(5, 5, 6, 6);
    EXPECT_EQ(DrawText(&s.DC, QStringLiteral("Hello"), r, DT_CALCRECT | DT_SINGLELINE), lh);
    // Left and Top stay put; only Right and Bottom move to fit the text, although the rectangle
    // was one pixel in size.
    EXPECT_EQ(r, Rect(5, 5, 5 + ext.cx, 5 + lh));

    r = Rect(0, 0, 1, 1);
    DrawText(&s.DC, QStringLiteral("a\r\nHello\nb"), r, DT_CALCRECT);
    // "\r\n" counts as one break and "\n" as another, giving three lines; the width is that of the
    // longest, "Hello".
    EXPECT_EQ(r, Rect(0, 0, ext.cx, 3 * lh));

    // Word break keeps the width and grows the height line by line.
    TSize word;
    GetTextExtentPoint32(&s.DC, QStringLiteral("Hello Hello"), word);
    // One pixel too narrow for two words, so each word takes its own line and Right comes back as
    // the width of a single "Hello".
    r = Rect(0, 0, word.cx - 1, 0);
    DrawText(&s.DC, QStringLiteral("Hello Hello Hello"), r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(r.Bottom, 3 * lh);
    EXPECT_EQ(r.Right, ext.cx);

    r = Rect(3, 3, 50, 50);
    // Empty text has no height at all, not one line, and the rectangle collapses onto its top left
    // corner.
    EXPECT_EQ(DrawText(&s.DC, String(), r, DT_CALCRECT), 0);
    EXPECT_EQ(r, Rect(3, 3, 3, 3));
    EXPECT_EQ(s.darkBox(), TRect{});
}

TEST(DeviceContextTest, DrawTextExpandsTabsToStops)
{
    Surface s;
    const QFontMetrics fm(s.DC.Font());
    const int stop = 8 * fm.averageCharWidth();
    TRect r = Rect(0, 0, 1, 1);
    DrawText(&s.DC, QStringLiteral("ab\tc"), r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    // "ab" ends before the first stop, so "c" begins exactly there and the text before the tab
    // adds nothing to the width.
    EXPECT_EQ(r.Width(), stop + fm.horizontalAdvance(QLatin1Char('c')));
    // DT_TABSTOP takes the stop in characters from the second byte (which
    // is why it cannot be combined with the flags living there).
    Surface t;
    r = Rect(0, 0, 200, 20);
    DrawText(&t.DC, QStringLiteral("\tH"), r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4u << 8));
    // The tolerance allows for the side bearing of the "H"; a tab at the start of the text moves
    // it a full stop to the right.
    EXPECT_NEAR(t.darkBox().Left, 4 * fm.averageCharWidth(), 2);
    Surface u;
    r = Rect(0, 0, 200, 20);
    DrawText(&u.DC, QStringLiteral("\tH"), r, DT_SINGLELINE | DT_EXPANDTABS);
    EXPECT_NEAR(u.darkBox().Left, stop, 2);
    // Without the flag a tab is a space.
    r = Rect(0, 0, 1, 1);
    DrawText(&s.DC, QStringLiteral("ab\tc"), r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.Width(), fm.horizontalAdvance(QStringLiteral("ab c")));
}

TEST(DeviceContextTest, DrawTextWordBreakPutsWordsOnNewLines)
{
    Surface s(200, 80);
    const int lh = s.lineHeight();
    TSize one;
    GetTextExtentPoint32(&s.DC, QStringLiteral("MMM"), one);
    // Four pixels of slack fit one word but not a second with its blank.
    TRect r = Rect(0, 0, one.cx + 4, 80);
    EXPECT_EQ(DrawText(&s.DC, QStringLiteral("MMM MMM"), r, DT_WORDBREAK), 2 * lh);
    EXPECT_FALSE(s.darkBox(Rect(0, 0, 200, lh)).IsEmpty());
    EXPECT_FALSE(s.darkBox(Rect(0, lh, 200, 2 * lh)).IsEmpty());
    EXPECT_TRUE(s.darkBox(Rect(one.cx + 4, 0, 200, 80)).IsEmpty());

    // Without the flag the second word runs past the rectangle and is clipped.
    Surface t(200, 80);
    r = Rect(0, 0, one.cx + 4, 80);
    EXPECT_EQ(DrawText(&t.DC, QStringLiteral("MMM MMM"), r, 0), lh);
    EXPECT_TRUE(t.darkBox(Rect(0, lh, 200, 80)).IsEmpty());
}

TEST(DeviceContextTest, DrawTextEllipsesShortenToTheWidth)
{
    const String longText = QStringLiteral("A rather long caption that cannot fit");
    {
        Surface s;
        TRect r = Rect(0, 0, 80, 20);
        String shown;
        // DT_NOCLIP matters here: it makes the check on the right edge prove that the text was
        // shortened, not merely cut off by the clip. The shortened text comes back in shown.
        DrawText(&s.DC, longText, r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP | DT_MODIFYSTRING, &shown);
        EXPECT_TRUE(shown.endsWith(QStringLiteral("...")));
        // Taking off the three dots must leave an unchanged beginning of the caption.
        EXPECT_TRUE(longText.startsWith(shown.left(shown.size() - 3)));
        EXPECT_LE(s.darkBox().Right, 80);  // drawn unclipped, yet inside
    }
    {
        Surface s;
        TRect r = Rect(0, 0, 80, 20);
        // The counterpart without the ellipsis flag shows that this text really runs past 80
        // pixels.
        DrawText(&s.DC, longText, r, DT_SINGLELINE | DT_NOCLIP);
        EXPECT_GT(s.darkBox().Right, 80);
    }
    {
        Surface s;
        const String path = QStringLiteral("/home/user/videos/holiday/file.avi");
        TRect r = Rect(0, 0, 120, 20);
        String shown;
        DrawText(&s.DC, path, r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING, &shown);
        // The cut is made in the middle: the last part of the path stays whole and the dots
        // replace what comes before its slash.
        EXPECT_TRUE(shown.endsWith(QStringLiteral(".../file.avi"))) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("/h")));
        TSize ext;
        GetTextExtentPoint32(&s.DC, shown, ext);
        EXPECT_LE(ext.cx, 120);
        // Short enough: unchanged.
        DrawText(&s.DC, QStringLiteral("/a/b.avi"), r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING, &shown);
        // The string is written even when nothing was cut, replacing the shortened path left from
        // the call before.
        EXPECT_EQ(shown, QStringLiteral("/a/b.avi"));
    }
}

TEST(DeviceContextTest, DrawTextPrefixUnderlinesTheMarkedCharacter)
{
    Surface s;
    const QFontMetrics fm(s.DC.Font());
    TRect r = Rect(10, 10, 190, 50);
    DrawText(&s.DC, QStringLiteral("&File"), r, DT_SINGLELINE);
    // The line sits below the baseline by the font's underline position, but by at least one
    // pixel. None of the letters in "File" reaches below the baseline, so this row holds the
    // underline alone.
    const int underlineY = 10 + fm.ascent() + std::max(1, fm.underlinePos());
    const int fWidth = fm.horizontalAdvance(QLatin1Char('F'));
    const TRect under = s.darkBox(Rect(0, underlineY, 200, underlineY + 1));
    // Starts at the left of the rectangle and is exactly as wide as the "F", so the "&" itself
    // takes no room.
    EXPECT_EQ(under, Rect(10, underlineY, 10 + fWidth, underlineY + 1));

    // "&&" is a literal ampersand, DT_NOPREFIX shows the '&', DT_HIDEPREFIX hides the line.
    struct Case {
        const char* Text;
        uint32_t Flags;
        const char* Measured;
    };
    const Case cases[] = {
        {"&File", DT_SINGLELINE, "File"},
        {"&File", DT_SINGLELINE | DT_NOPREFIX, "&File"},
        {"A&&B", DT_SINGLELINE, "A&B"},
        {"AB&", DT_SINGLELINE, "AB"},
    };
    // Measuring shows how the prefix is treated without drawing; a single "&" at the end of the
    // text simply disappears.
    for (const Case& c : cases) {
        TRect m = Rect(0, 0, 1, 1);
        DrawText(&s.DC, QString::fromLatin1(c.Text), m, c.Flags | DT_CALCRECT);
        EXPECT_EQ(m.Width(), fm.horizontalAdvance(QString::fromLatin1(c.Measured))) << c.Text;
    }
    Surface h;
    r = Rect(10, 10, 190, 50);
    DrawText(&h.DC, QStringLiteral("&File"), r, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_TRUE(h.darkBox(Rect(0, underlineY, 200, underlineY + 1)).IsEmpty());
}

TEST(DeviceContextTest, TextBackgroundFollowsTheMode)
{
    Surface s;
    SetBkColor(&s.DC, clLime);
    SetBkMode(&s.DC, OPAQUE);
    TextOut(&s.DC, 0, 0, QStringLiteral("x"));
    EXPECT_EQ(s.at(0, 0), qRgb(0, 255, 0));
    Surface t;
    // The mode is not set here because Surface already chose TRANSPARENT, so the background colour
    // must have no effect.
    SetBkColor(&t.DC, clLime);
    TextOut(&t.DC, 0, 0, QStringLiteral("x"));
    EXPECT_EQ(t.at(0, 0), white);
    EXPECT_FALSE(t.darkBox().IsEmpty());
}

TEST(DeviceContextTest, XorOperationsUndoThemselves)
{
    Surface s(40, 40);
    s.DC.SetBrush(redBrush);
    Ellipse(&s.DC, 5, 5, 30, 30);
    // copy() gives the image its own pixels, so later drawing cannot change what is compared
    // against.
    const QImage before = s.Image.copy();
    DrawFocusRect(&s.DC, Rect(2, 2, 35, 35));
    EXPECT_NE(s.Image, before);
    DrawFocusRect(&s.DC, Rect(2, 2, 35, 35));
    EXPECT_EQ(s.Image, before);

    Surface src(40, 40);
    FillRect(&src.DC, Rect(0, 0, 20, 40), &blueBrush);
    // Source pixels are white on the right half, which inverts the destination there, and blue on
    // the left, which flips only the blue channel. Applying the same source again flips the same
    // bits back.
    BitBlt(&s.DC, 0, 0, 40, 40, &src.DC, 0, 0, SRCINVERT);
    EXPECT_NE(s.Image, before);
    BitBlt(&s.DC, 0, 0, 40, 40, &src.DC, 0, 0, SRCINVERT);
    EXPECT_EQ(s.Image, before);

    // Inverts what is already there whatever the pen colour, so the white row 0 turns black.
    SetROP2(&s.DC, R2_NOT);
    MoveToEx(&s.DC, 0, 0);
    LineTo(&s.DC, 40, 0);
    EXPECT_EQ(s.at(3, 0), qRgb(0, 0, 0));
    // LineTo moved the pen to the end of the row, so it must go back before the same pixels can be
    // inverted again.
    MoveToEx(&s.DC, 0, 0);
    LineTo(&s.DC, 40, 0);
    EXPECT_EQ(s.Image, before);
}

TEST(DeviceContextTest, BlitsCopyWithinOneSurfaceAndStretch)
{
    Surface s(40, 20);
    FillRect(&s.DC, Rect(0, 0, 10, 10), &redBrush);
    FillRect(&s.DC, Rect(0, 10, 10, 20), &blueBrush);
    // Overlapping source and destination on the same surface.
    BitBlt(&s.DC, 5, 0, 10, 20, &s.DC, 0, 0, SRCCOPY);
    // The copy covers x from 5 to 14; pixel 14 comes from source column 9 and column 15 is the
    // first one past it.
    EXPECT_EQ(s.at(14, 0), qRgb(255, 0, 0));
    EXPECT_EQ(s.at(14, 19), qRgb(0, 0, 255));
    EXPECT_EQ(s.at(15, 0), white);

    // Doubles the width and halves the height: the ten red rows become rows 0 to 4 and the ten
    // blue ones rows 5 to 9, so row 12 is beyond the copy.
    StretchBlt(&s.DC, 20, 0, 20, 10, &s.DC, 0, 0, 10, 20, SRCCOPY);
    EXPECT_EQ(s.at(30, 2), qRgb(255, 0, 0));
    EXPECT_EQ(s.at(30, 8), qRgb(0, 0, 255));
    EXPECT_EQ(s.at(30, 12), white);

    // A source partly outside its image draws only what exists.
    Surface d(20, 20);
    // The source is 40 wide, so only its columns 30 to 39 exist. (5,2) reads column 35, while
    // (15,2) would need column 45 and stays white.
    BitBlt(&d.DC, 0, 0, 20, 20, &s.DC, 30, 0, SRCCOPY);
    EXPECT_EQ(d.at(5, 2), qRgb(255, 0, 0));
    EXPECT_EQ(d.at(15, 2), white);
}

TEST(DeviceContextTest, EdgesUseTheSystemColoursAndAdjust)
{
    Surface s(20, 20);
    TRect r = Rect(0, 0, 20, 20);
    DrawEdge(&s.DC, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // The edge is two pixels thick on each side, and BF_ADJUST hands back the room left inside it.
    EXPECT_EQ(r, Rect(2, 2, 18, 18));
    // Resolves a system colour first and then reorders its bytes, since TColor keeps blue in the
    // high byte and QRgb keeps red there.
    const auto rgbOf = [](TColor c) {
        const TColor v = ColorToRGB(c);
        return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
    };
    EXPECT_EQ(s.at(0, 0), rgbOf(clBtnShadow));
    EXPECT_EQ(s.at(19, 19), rgbOf(clBtnHighlight));
    EXPECT_EQ(s.at(1, 1), rgbOf(cl3DDkShadow));
    EXPECT_EQ(s.at(18, 18), rgbOf(cl3DLight));
    EXPECT_EQ(s.at(10, 10), white);
}

TEST(DeviceContextTest, DrawingOnAnIndexedImageKeepsItsPalette)
{
    QImage image(10, 10, QImage::Format_Indexed8);
    QList<QRgb> table;
    // A grey ramp in which entry i is grey level i, so a pixel's index can be read directly as its
    // brightness.
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, i, i);
    image.setColorTable(table);
    image.fill(255);
    TDeviceContext dc(&image);
    const TDCBrush grey{RGB(100, 100, 100), dbsSolid};
    FillRect(&dc, Rect(0, 0, 5, 5), &grey);
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    // Grey 100 exists in the table, so it must be stored as index 100 without turning the image
    // into a true colour format.
    EXPECT_EQ(image.pixelIndex(2, 2), 100);
    EXPECT_EQ(image.pixelIndex(7, 7), 255);
}

TEST(DeviceContextTest, NoImageMeansNoDrawingButMeasuring)
{
    TDeviceContext dc(nullptr);
    // Without an image the fill still reports success, and text is measured as usual; only reading
    // a pixel gives the invalid value -1.
    EXPECT_TRUE(FillRect(&dc, Rect(0, 0, 5, 5), &redBrush));
    TSize ext;
    EXPECT_TRUE(GetTextExtentPoint32(&dc, QStringLiteral("abc"), ext));
    EXPECT_GT(ext.cx, 0);
    EXPECT_EQ(GetPixel(&dc, 0, 0), -1);
    EXPECT_EQ(GetDeviceCaps(&dc, LOGPIXELSY), 96);
}

}  // namespace

// ---- software raster operations, pattern brushes, paths, text extents ----------

namespace {

// Every ternary code computed on whole pixels: the brush-mixing DPSnaa
// (D and P and not S), which Qt has no composition for, against the formula.
TEST(DeviceContextRop3, BrushMixingCodesFollowTheirTruthTable)
{
    QImage src(2, 2, QImage::Format_RGB32), dst(2, 2, QImage::Format_RGB32);
    const QRgb s[] = {0xFF0F0F0F, 0xFFFFFFFF, 0xFF000000, 0xFF336699};
    const QRgb d[] = {0xFFFFFFFF, 0xFFF0F0F0, 0xFF123456, 0xFFFF00FF};
    for (int i = 0; i < 4; ++i) {
        src.setPixel(i % 2, i / 2, s[i]);
        dst.setPixel(i % 2, i / 2, d[i]);
    }
    // Pairs a raster code with the same formula written out for one pixel, where P is the brush, S
    // the source and D the destination.
    struct Case { uint32_t rop; QRgb (*f)(QRgb P, QRgb S, QRgb D); };
    const Case cases[] = {
        {0x00200F09, [](QRgb P, QRgb S, QRgb D) { return D & P & ~S; }},
        {MERGECOPY, [](QRgb P, QRgb S, QRgb) { return P & S; }},
        {PATPAINT, [](QRgb P, QRgb S, QRgb D) { return P | ~S | D; }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, because the blit overwrites its destination.
        QImage target = dst.copy();
        TDeviceContext dest(&target), source(&src);
        TDCBrush brush{RGB(0xAA, 0x55, 0xCC), dbsSolid, QImage()};
        dest.SetBrush(brush);
        BitBlt(&dest, 0, 0, 2, 2, &source, 0, 0, c.rop);
        const QRgb P = qRgb(0xAA, 0x55, 0xCC);
        // Only the colour bits are compared, as inverting S in the formulas also changes the
        // fourth byte. For the first code and pixel 0, AA55CC and the inverse of 0F0F0F on a white
        // destination give A050C0.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(target.pixel(i % 2, i / 2) & 0xFFFFFF, c.f(P, s[i], d[i]) & 0xFFFFFF)
                << std::hex << c.rop << " pixel " << i;
    }
}

TEST(DeviceContextBrush, PatternIsAnchoredAtTheDeviceOrigin)
{
    QImage pattern(2, 2, QImage::Format_RGB32);
    pattern.fill(Qt::white);
    pattern.setPixel(0, 0, qRgb(255, 0, 0));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    TDeviceContext dc(&image);
    SetWindowOrgEx(&dc, 3, 5);  // logical (3,5) is device (0,0)
    const TDCBrush brush{clWhite, dbsPattern, pattern};
    FillRect(&dc, Rect(4, 6, 10, 12), &brush);  // device (1,1)-(7,7)
    // The red cells sit at even device coordinates, whatever the origin.
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(4, 6), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(3, 2), qRgb(255, 255, 255));
    // The corner of the filled rectangle is white: had the pattern started at that corner instead
    // of device (0,0), this pixel would be red.
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(DeviceContextAlpha, DrawingZeroesTheFourthByteOnlyWhereItWrites)
{
    QImage image(4, 1, QImage::Format_RGB32);
    // 7F in the fourth byte marks pixels that no drawing has touched.
    std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(0)), 4, QRgb(0x7F102030u));
    TDeviceContext dc(&image);
    dc.SetZeroAlpha(true);
    const TDCBrush brush{clRed, dbsSolid, QImage()};
    FillRect(&dc, Rect(1, 0, 3, 1), &brush);
    // Reads the raw memory, because QImage::pixel reports every RGB32 pixel as opaque and would
    // hide the fourth byte.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(0));
    EXPECT_EQ(line[0], 0x7F102030u);
    EXPECT_EQ(line[1], 0x00FF0000u);
    EXPECT_EQ(line[2], 0x00FF0000u);
    EXPECT_EQ(line[3], 0x7F102030u);
}

// A buffer drawn at a desktop's scale counts its lines in the screen's
// pixels, its clip in pixels of 96 DPI: at 125 % a width of 101 is 127 of
// the screen's, and comes back as 101; at 200 % the fourth byte is zeroed
// where the clipped drawing wrote and nowhere else.
TEST(DeviceContextScaled, ABufferAtTheScreensScaleKeepsItsSizeAndTheFourthByteRule)
{
    const QImage quarter = DeviceBuffer(QSize(101, 37), 1.25, QImage::Format_RGB32);
    // Both sides round up: 101 * 1.25 = 126.25 becomes 127 and 37 * 1.25 = 46.25 becomes 47.
    ASSERT_EQ(quarter.size(), QSize(127, 47));
    QImage sized = quarter;
    TDeviceContext measured(&sized);
    TRect box{};
    GetClipBox(&measured, box);
    // Going back drops the fraction: 127 / 1.25 = 101.6 gives 101 and 47 / 1.25 = 37.6 gives 37.
    EXPECT_EQ(QSize(box.Right - box.Left, box.Bottom - box.Top), QSize(101, 37));

    QImage image = DeviceBuffer(QSize(8, 2), 2.0, QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(16, 4));
    for (int y = 0; y < image.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), image.width(), QRgb(0x7F102030u));
    TDeviceContext dc(&image);
    dc.SetZeroAlpha(true);
    // At scale 2 the clip from 2 to 6 covers image columns 4 to 11 and all four rows, which is the
    // range the loop below expects to be red.
    IntersectClipRect(&dc, 2, 0, 6, 2);
    const TDCBrush brush{clRed, dbsSolid, QImage()};
    FillRect(&dc, Rect(0, 0, 8, 2), &brush);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb want = x >= 4 && x < 12 ? 0x00FF0000u : 0x7F102030u;
            EXPECT_EQ(line[x], want) << "at " << x << "," << y;
        }
    }
}

TEST(DeviceContextPath, ClosedFiguresBecomeARegionInDeviceCoordinates)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    TDeviceContext dc(&image);
    // Logical x = 0 becomes device x = 2, so a region that ignored the origin would start at 0 and
    // fail the comparison.
    SetWindowOrgEx(&dc, -2, 0);
    TRegion rgn;
    EXPECT_FALSE(PathToRegion(&dc, rgn));  // no path yet
    BeginPath(&dc);
    // While the path is open the rectangle is recorded instead of drawn.
    Rectangle(&dc, 0, 0, 4, 3);
    EXPECT_FALSE(PathToRegion(&dc, rgn));  // still open
    EndPath(&dc);
    ASSERT_TRUE(PathToRegion(&dc, rgn));
    EXPECT_EQ(rgn.Region(), QRegion(2, 0, 4, 3));
    EXPECT_EQ(image.pixel(3, 1), qRgb(255, 255, 255));  // nothing was drawn
    EXPECT_FALSE(PathToRegion(&dc, rgn));               // the path is used up
}

TEST(DeviceContextText, PartialExtentsTabsAndJustification)
{
    Surface s;
    const QFontMetrics fm(s.DC.Font());
    std::vector<int> dx;
    int fit = -1;
    TSize size;
    const String text = QStringLiteral("abc de");
    // The limit is exactly the width of "abc", so fit must include a character that ends right on
    // it. dx holds running widths, one for each character, and covers the whole text even past the
    // limit.
    ASSERT_TRUE(GetTextExtentExPoint(&s.DC, text, fm.horizontalAdvance(QStringLiteral("abc")), &fit, &dx, size));
    ASSERT_EQ(dx.size(), 6u);
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(dx[2], fm.horizontalAdvance(QStringLiteral("abc")));
    EXPECT_EQ(dx[5], size.cx);

    // Default stops every 8 average widths; explicit stops repeat their last step.
    const int step = 8 * fm.averageCharWidth();
    // "a" ends before the first default stop, so "b" starts at that stop.
    EXPECT_EQ(GetTabbedTextExtent(&s.DC, QStringLiteral("a\tb"), {}).cx, step + fm.horizontalAdvance(u'b'));
    const int stops[] = {30};
    // The single stop at 30 repeats in steps of 30, so the second tab leads to 60.
    EXPECT_EQ(GetTabbedTextExtent(&s.DC, QStringLiteral("a\t\tb"), stops).cx, 60 + fm.horizontalAdvance(u'b'));

    // Seven extra pixels over two blanks: 4 then 3.
    const TSize plain = [&] { TSize t; GetTextExtentPoint32(&s.DC, QStringLiteral("a b c"), t); return t; }();
    SetTextJustification(&s.DC, 7, 2);
    TSize wide;
    GetTextExtentPoint32(&s.DC, QStringLiteral("a b c"), wide);
    EXPECT_EQ(wide.cx, plain.cx + 7);
    // The fit pointer may be null when only the partial widths are wanted.
    GetTextExtentExPoint(&s.DC, QStringLiteral("a b c"), 1000, nullptr, &dx, size);
    // Index 1 is the first blank, which already includes its 4 extra pixels; index 3 is the second
    // blank, where all 7 have been added.
    EXPECT_EQ(dx[1], fm.horizontalAdvance(QStringLiteral("a ")) + 4);
    EXPECT_EQ(dx[3], fm.horizontalAdvance(QStringLiteral("a b ")) + 7);
    // The extra width stays in effect on the context until it is cleared.
    SetTextJustification(&s.DC, 0, 0);
    GetTextExtentPoint32(&s.DC, QStringLiteral("a b c"), wide);
    EXPECT_EQ(wide.cx, plain.cx);
}

// A row longer than the pieces the extents are measured in: every partial
// extent is where the caret stands after that character in the whole
// shaped row, also where blanks or a kerned pair meet a piece's end.
TEST(DeviceContextText, LongRowsHaveTheirPartialExtentsWhereTheCaretStands)
{
    Surface s(60, 60);
    String text;
    // Mixes kerned pairs, runs of blanks and words with numbers of growing length, so that
    // characters of many kinds meet at any given position.
    for (int i = 0; text.size() < 1200; ++i)
        text += i % 3 == 0 ? QStringLiteral("AVATAR   ") : QStringLiteral("word%1 ").arg(i);
    // Puts blanks at fixed places around 256 and 512, whatever the loop above left there.
    for (const int cut : {255, 256, 257, 511, 512})
        text[cut] = u' ';
    // The reference lays out the whole text as one unwrapped line, so shaping and kerning run
    // across its full length. The line must be created between beginLayout and endLayout.
    QTextLayout whole(text, s.DC.Font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    whole.setTextOption(option);
    whole.beginLayout();
    QTextLine line = whole.createLine();
    line.setNumColumns(int(text.size()));
    whole.endLayout();
    std::vector<int> dx;
    TSize size;
    int fit = -1;
    // The limit is far wider than the text, so every character must be reported as fitting.
    ASSERT_TRUE(GetTextExtentExPoint(&s.DC, text, 1 << 30, &fit, &dx, size));
    ASSERT_EQ(dx.size(), size_t(text.size()));
    EXPECT_EQ(fit, int(text.size()));
    // dx counts from the first character, so entry i - 1 matches the caret position after i
    // characters; one pixel is allowed for rounding.
    for (int i = 1; i <= int(text.size()); ++i)
        ASSERT_NEAR(dx[size_t(i - 1)], line.cursorToX(i), 1) << "after character " << i;
    EXPECT_NEAR(dx.back(), size.cx, 1);
}

TEST(DeviceContextText, EscapementTurnsTheTextCounterClockwise)
{
    Surface s(60, 60);
    // The angle is in tenths of a degree, so 900 is a quarter turn.
    s.DC.SetEscapement(900);
    TextOut(&s.DC, 20, 50, QStringLiteral("WWWW"));
    const TRect box = s.darkBox();
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_GT(box.Height(), box.Width());  // drawn upwards
    // The text starts at y = 50 and runs up, so row 50 is the lowest it may touch.
    EXPECT_LE(box.Bottom, 51);
}

}  // namespace
