// Skin image drawing, pixel by pixel: 9-slices, bars, frames, key-colour
// transparency, regions and painting the parent under a control.
#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <QWindow>
#include <QImage>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMenu>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Messages.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImgList.h"
#include "platform/graphics/SysMetrics.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"
#include "tools/skinpack/SkinPack.h"

namespace {

constexpr TColor sentinel = 0x123456;

// A bitmap whose every pixel tells where it came from.
std::unique_ptr<TBitmap> coded(int w, int h)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(w, h);
    // Red carries the column and green the row, each cut to a byte, so positions stay distinct
    // only while neither side passes 256; the widest bitmap asked for here is 100. The constant
    // blue of 77 keeps a coded pixel from matching the key colour, whose blue is 255, or the
    // sentinel, whose blue is 0x12.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap->SetPixels(x, y, RGB(uint8_t(x), uint8_t(y), 77));
    return bitmap;
}

// A 30 x 15 frame in nine flat zones: edge columns 10 wide, edge rows 5 high.
std::unique_ptr<TBitmap> zoned(int frames = 1)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(30 * frames, 15);
    // Integer division turns a position into its zone: x = 25 lies in column 2 and gives red 160,
    // y = 7 lies in row 1 and gives green 80. Blue is the frame's place in the strip counted from
    // 0, so the first frame has blue 0. The steps of 80 keep neighbouring zones far apart, so a
    // blended or misplaced pixel does not pass for a zone colour.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 30 * frames; ++x)
            bitmap->SetPixels(x, y, RGB(uint8_t((x % 30) / 10 * 80), uint8_t(y / 5 * 80), uint8_t(x / 30)));
    return bitmap;
}

// Gives the colour that zoned() painted for a zone, for use as the expected value. The frame
// counts from 0 here, while the drawing functions count their frames from 1, so frame 1 of a
// drawing call matches the default argument.
TColor zone(int column, int row, int frame = 0)
{
    return RGB(uint8_t(column * 80), uint8_t(row * 80), uint8_t(frame));
}

// A target image with a device context drawing straight into it. The image is declared before the
// context because members are built in that order and the context takes the image's address; it is
// also destroyed after it. A copied Surface would hold a context that still points at the first
// one's image, so surfaces are made in place and passed by pointer.
struct Surface {
    explicit Surface(int w, int h) : image(w, h, QImage::Format_RGB32), dc(&image)
    {
        // The same colour as the sentinel: TColor keeps red in its low byte, so 0x123456 is red
        // 0x56, green 0x34 and blue 0x12. A pixel that still reads as the sentinel was not drawn
        // on.
        image.fill(QColor(0x56, 0x34, 0x12));
    }
    TColor at(int x, int y) const
    {
        // Qt keeps red in the high colour byte and TColor in the low one, so the channels are
        // taken apart and packed again. Without this a comparison with RGB() or the sentinel would
        // see red and blue swapped.
        const QRgb p = image.pixel(x, y);
        return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
    }
    QImage image;
    TDeviceContext dc;
};

// Four widths held in a rectangle, not two corners: left 10, top 5, right 10, bottom 5. They match
// the zones of zoned(), so with these margins a nine-slice cuts its source exactly on the zone
// borders.
const TRect margins{10, 5, 10, 5};

}  // namespace

TEST(SknFormTest, NineSliceKeepsCornersAndStretchesTheRest)
{
    // Frame 2 of a three-frame strip of coded pixels, 30 x 15 each.
    const auto strip = coded(90, 15);
    // The two flags after the margins choose stacked frames and a tiled centre; both are off, so
    // the frames lie side by side and the centre is stretched. The last two arguments are the
    // frame count and the frame wanted, counted from 1: 90 / 3 makes frames of 30 columns, and
    // frame 2 begins at column 30, the offset src adds.
    const auto image = BuildSkinImage({0, 0, 40, 20}, strip.get(), margins, false, false, 3, 2);
    ASSERT_EQ(image->Width(), 40);
    ASSERT_EQ(image->Height(), 20);
    auto src = [](int x, int y) { return RGB(uint8_t(30 + x), uint8_t(y), 77); };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) {
            // Corners are copied one to one. In the 40 x 20 target the right column begins at 40 -
            // 10 = 30 and the bottom row at 20 - 5 = 15; in the 30 x 15 source they begin at 20
            // and 10. Hence the pairs 30 to 20 and 15 to 10 in the four checks.
            EXPECT_EQ(image->Pixels(x, y), src(x, y));
            EXPECT_EQ(image->Pixels(30 + x, y), src(20 + x, y));
            EXPECT_EQ(image->Pixels(x, 15 + y), src(x, 10 + y));
            EXPECT_EQ(image->Pixels(30 + x, 15 + y), src(20 + x, 10 + y));
        }
    // Edges and centre twice as large as their 10 x 5 source parts.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 5; ++j) {
            // The target centre is 40 - 20 = 20 by 20 - 10 = 10 pixels, twice the source's 10 x 5
            // both ways. Just the even target pixels are compared: i = 3, j = 1 reads target (16,
            // 7) and expects source (13, 6).
            EXPECT_EQ(image->Pixels(10 + 2 * i, 5 + 2 * j), src(10 + i, 5 + j));
            EXPECT_EQ(image->Pixels(10 + 2 * i, j), src(10 + i, j));
            // The left edge keeps its width and doubles its height, so here j runs across without
            // scaling while i runs down the 10 target rows and i / 2 picks one of the 5 source
            // rows. The check before it is the mirror case, the top edge, scaled across and not
            // down.
            EXPECT_EQ(image->Pixels(j, 5 + i), src(j, 5 + i / 2));
        }
}

TEST(SknFormTest, NarrowTargetDropsTheEdgeColumns)
{
    const auto frame = zoned();
    // 15 wide, less than 10 + 10: the whole frame width is stretched across,
    // the top and bottom rows stay.
    const auto image = BuildSkinImage({0, 0, 15, 20}, frame.get(), margins, false, false, 1, 1);
    // Thirty source columns go into 15, so target column x comes from about source column 2x: 7
    // reads near 14, in the middle zone, and 14 reads near 28, in the right one. Down the image
    // nothing is dropped: 20 rows leave room for 5 at the top, 5 at the bottom and a stretched
    // middle from 5 to 14.
    EXPECT_EQ(image->Pixels(0, 0), zone(0, 0));
    EXPECT_EQ(image->Pixels(14, 0), zone(2, 0));
    EXPECT_EQ(image->Pixels(0, 10), zone(0, 1));
    EXPECT_EQ(image->Pixels(7, 10), zone(1, 1));
    EXPECT_EQ(image->Pixels(14, 10), zone(2, 1));
    EXPECT_EQ(image->Pixels(7, 19), zone(1, 2));
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(image->Pixels(7, y), zone(1, 0));
    // Exactly 10 + 10 wide keeps the edges with an empty centre.
    const auto exact = BuildSkinImage({0, 0, 20, 20}, frame.get(), margins, false, false, 1, 1);
    // The switch to squeezing comes below the sum of the two edges, not at it. With 20 columns the
    // left edge fills 0 to 9 and the right edge 10 to 19, so these two neighbours show the seam
    // with no centre column between them.
    EXPECT_EQ(exact->Pixels(9, 10), zone(0, 1));
    EXPECT_EQ(exact->Pixels(10, 10), zone(2, 1));
}

TEST(SknFormTest, TiledCentreIsCoveredByTheRightAndBottomEdges)
{
    auto frame = zoned();
    // A centre with its own pattern, so tiles can be told apart.
    for (int y = 5; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            frame->SetPixels(x, y, RGB(uint8_t(x), uint8_t(y), 200));
    // The centre is 45 - 20 = 25 wide and 22 - 10 = 12 high, neither a multiple of the 10 x 5
    // tile. The third tile across would run to column 40 and the third one down to row 20, past
    // the places where the right edge (35) and the bottom edge (17) begin. The edges have to win
    // there.
    const auto image = BuildSkinImage({0, 0, 45, 22}, frame.get(), margins, false, true, 1, 1);
    // Tiles start at the centre's own corner, not at the corner of the image, so the offset is
    // taken off before the remainder: target (34, 16) expects source column 10 + 24 % 10 = 14 and
    // row 5 + 11 % 5 = 6. The assertion ends the test at the first wrong pixel, which the message
    // names.
    for (int y = 5; y < 17; ++y)
        for (int x = 10; x < 35; ++x)
            ASSERT_EQ(image->Pixels(x, y), RGB(uint8_t(10 + (x - 10) % 10), uint8_t(5 + (y - 5) % 5), 200)) << x << "," << y;
    // Columns 35 to 44 must be pure right edge. Had the partial third tile been drawn after the
    // edge, columns 35 to 39 would show the centre's blue of 200 instead.
    for (int y = 5; y < 17; ++y)
        for (int x = 35; x < 45; ++x)
            ASSERT_EQ(image->Pixels(x, y), zone(2, 1)) << x << "," << y;
    for (int y = 17; y < 22; ++y)
        for (int x = 10; x < 35; ++x)
            ASSERT_EQ(image->Pixels(x, y), zone(1, 2)) << x << "," << y;
}

TEST(SknFormTest, FramesAreCutFromTheStrip)
{
    const auto strip = coded(100, 10);
    struct Case {
        int index;
        int firstColumn;
    };
    // Frame 2 of 5 is columns 20-39; indices outside 1..5 go to the nearest end.
    for (const Case c : {Case{2, 20}, Case{5, 80}, Case{9, 80}, Case{0, 0}, Case{-3, 0}}) {
        SCOPED_TRACE(c.index);
        Surface s(20, 10);
        // The target is as large as one frame, 100 / 5 = 20 columns, so nothing is scaled and
        // target column x must be firstColumn + x of the strip. Index 9 is taken as 5 and lands on
        // (5 - 1) * 20 = 80; 0 and -3 are taken as 1 and land on column 0.
        DrawSkinFrame(&s.dc, {0, 0, 20, 10}, strip.get(), 5, c.index, false);
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(s.at(x, 3), RGB(uint8_t(c.firstColumn + x), 3, 77));
    }
    // A frame count of 0 is one frame: the whole strip.
    Surface whole(100, 10);
    // The frame width comes from dividing by the count, so 0 has to be replaced before that
    // division. Taken as 1, the frame is all 100 columns and the last one arrives unscaled at
    // column 99.
    DrawSkinFrame(&whole.dc, {0, 0, 100, 10}, strip.get(), 0, 1, false);
    EXPECT_EQ(whole.at(99, 0), RGB(99, 0, 77));
    // Vertical strips stack their frames.
    const auto stacked = coded(10, 40);
    // With the first flag set the height is divided instead: 40 / 4 = 10 rows for each frame, so
    // frame 2 begins at row 10, which shows as green 10. The empty margins leave no edges to keep,
    // and the target has the frame's own size.
    const auto second = BuildSkinImage({0, 0, 10, 10}, stacked.get(), {}, true, false, 4, 2);
    EXPECT_EQ(second->Pixels(3, 0), RGB(3, 10, 77));
}

// An icon with soft edges goes onto the key colour without blending: each
// pixel is either the key (cut out later) or the icon's own colour, so the
// caption shows no fringe of the key colour round the icon.
TEST(SknFormTest, AnIconOnTheKeyColourLeavesNoFringe)
{
    QImage soft(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int d = std::max(std::abs(2 * x - 15), std::abs(2 * y - 15));  // 1 at the centre, 15 at the edge
            // d takes odd values only. Up to 7 the alpha is clamped to a full 255; then it falls
            // to 191 at 9, 127 at 11 and 63 at 13, and at 15 the -1 is clamped to 0. The icon thus
            // has a solid middle, three rings of partial alpha and a fully clear rim.
            soft.setPixel(x, y, qRgba(0, 0x80, 0, std::clamp(255 - (d - 7) * 32, 0, 255)));
        }
    TIcon icon;
    icon.AddImage(soft);
    Surface surface(16, 16);
    TCanvas canvas;
    canvas.SetHandle(&surface.dc);
    canvas.Brush()->SetColor(SkinKeyColor);
    canvas.FillRect(Rect(0, 0, 16, 16));
    // The ground is already the key colour, so ordinary alpha blending would mix green with
    // magenta in the three soft rings, and those mixed pixels would no longer equal the key and
    // would stay visible. The loop below accepts the two pure colours and nothing between.
    DrawIconOnKey(&icon, &canvas, Rect(0, 0, 16, 16));
    // The canvas just borrows the surface's context. It is detached once drawing is over, before
    // the surface's pixels are read, and the other tests do the same before they hand a canvas the
    // next surface.
    canvas.SetHandle(nullptr);
    int key = 0, green = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const TColor c = surface.at(x, y);
            ASSERT_TRUE(c == SkinKeyColor || c == RGB(0, 0x80, 0)) << x << "," << y << " " << std::hex << c;
            (c == SkinKeyColor ? key : green)++;
        }
    // Both counts are needed because the loop alone would also accept a call that drew nothing,
    // leaving all key, or one that filled the whole square with green.
    EXPECT_GT(key, 0);   // the soft edge is cut out
    EXPECT_GT(green, 0);
}

TEST(SknFormTest, TransparentDrawingKeepsTheDestination)
{
    auto frame = coded(20, 10);
    for (int x = 0; x < 20; x += 2)
        frame->SetPixels(x, 4, clFuchsia);
    Surface image(20, 10);
    // The same picture goes through three routes, each told in its own way to leave out the key: a
    // flag for the nine-slice and for the bar, the colour itself for the plain bitmap. Target and
    // frame are both 20 x 10, so no scaling can mix a key pixel with its neighbour and make it
    // miss the comparison.
    DrawSkinImage(&image.dc, {0, 0, 20, 10}, frame.get(), {}, false, false, true, 1, 1);
    Surface bar(20, 10);
    TCanvas canvas;
    canvas.SetHandle(&bar.dc);
    DrawSkinBar(&canvas, {0, 0, 20, 10}, frame.get(), {5, 0, 5, 0}, false, true, 1, 1);
    canvas.SetHandle(nullptr);
    Surface direct(20, 10);
    DrawTransparentBitmap(&direct.dc, {0, 0, 20, 10}, frame.get(), SkinKeyColor);
    for (Surface* s : {&image, &bar, &direct})
        for (int x = 0; x < 20; ++x) {
            // In row 4 the even columns were set to the key, so there the sentinel must show
            // through, while column 7, for instance, must hold RGB(7, 4, 77). Row 3 has no key
            // pixel and shows that the rest of the picture arrives complete.
            EXPECT_EQ(s->at(x, 4), x % 2 == 0 ? sentinel : RGB(uint8_t(x), 4, 77)) << x;
            EXPECT_EQ(s->at(x, 3), RGB(uint8_t(x), 3, 77)) << x;
        }
    // Opaque, the key colour is drawn like any other.
    Surface opaque(20, 10);
    DrawSkinImage(&opaque.dc, {0, 0, 20, 10}, frame.get(), {}, false, false, false, 1, 1);
    EXPECT_EQ(opaque.at(0, 4), clFuchsia);
}

TEST(SknFormTest, BarsAndCentredFrames)
{
    const auto frame = zoned();
    // Caps that leave no middle: the caps only, and the call returns.
    Surface capsOnly(40, 15);
    TCanvas canvas;
    canvas.SetHandle(&capsOnly.dc);
    // The caps take 16 + 16 = 32 of a 30-column frame, which would make the middle tile -2 columns
    // wide; stepping along by such a width would never reach the right cap. The checks read the
    // outermost columns, where the caps must still stand.
    DrawSkinBar(&canvas, {0, 0, 40, 15}, frame.get(), {16, 0, 16, 0}, false, false, 1, 1);
    canvas.SetHandle(nullptr);
    EXPECT_EQ(capsOnly.at(0, 7), zone(0, 1));
    EXPECT_EQ(capsOnly.at(39, 7), zone(2, 1));
    // A bar's middle is tiled at full frame height.
    Surface tiled(50, 15);
    canvas.SetHandle(&tiled.dc);
    // The caps fill columns 0 to 9 and 40 to 49, and the 10-column middle is repeated three times
    // between them. Column 25 is in the second tile and column 45 in the right cap.
    DrawSkinBar(&canvas, {0, 0, 50, 15}, frame.get(), {10, 0, 10, 0}, false, false, 1, 1);
    canvas.SetHandle(nullptr);
    EXPECT_EQ(tiled.at(25, 7), zone(1, 1));
    EXPECT_EQ(tiled.at(45, 7), zone(2, 1));
    // A frame wider than the target is squeezed whole into it.
    Surface squeezed(15, 15);
    // At 15 columns the target is half the frame, so column 14 reads near source column 28 and
    // still shows the right zone. In the 50-column case below, the edges keep their 10 columns and
    // the middle fills 10 to 39, which is why 9, 30 and 40 are probed.
    DrawSkinImageH(&squeezed.dc, {0, 0, 15, 15}, frame.get(), margins, false, 1, 1);
    EXPECT_EQ(squeezed.at(0, 7), zone(0, 1));
    EXPECT_EQ(squeezed.at(14, 7), zone(2, 1));
    Surface wide(50, 15);
    DrawSkinImageH(&wide.dc, {0, 0, 50, 15}, frame.get(), margins, false, 1, 1);
    EXPECT_EQ(wide.at(9, 7), zone(0, 1));
    EXPECT_EQ(wide.at(30, 7), zone(1, 1));
    EXPECT_EQ(wide.at(40, 7), zone(2, 1));
    // Centred, unscaled; an inverted rectangle draws nothing.
    Surface centred(50, 25);
    // The free room is halved: (50 - 30) / 2 = 10 columns and (25 - 15) / 2 = 5 rows. The frame
    // therefore covers columns 10 to 39 and rows 5 to 19, and the four probes sit just inside and
    // just outside two opposite corners.
    DrawSkinFrameCentred(&centred.dc, {0, 0, 50, 25}, frame.get(), 1, 1, false);
    EXPECT_EQ(centred.at(9, 4), sentinel);
    EXPECT_EQ(centred.at(10, 5), zone(0, 0));
    EXPECT_EQ(centred.at(39, 19), zone(2, 2));
    EXPECT_EQ(centred.at(40, 19), sentinel);
    Surface inverted(20, 20);
    // The first rectangle is inverted across (right 5, left 10) and the second one down (bottom 5,
    // top 10), so each direction is tried once. A negative size must end the call before any
    // scaling is worked out from it, and the whole surface is then searched for a changed pixel.
    DrawSkinImage(&inverted.dc, {10, 10, 5, 20}, frame.get(), margins, false, false, false, 1, 1);
    DrawSkinFrame(&inverted.dc, {10, 10, 20, 5}, frame.get(), 1, 1, false);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(inverted.at(x, y), sentinel);
}

TEST(SknFormTest, RegionFromOpaquePixels)
{
    TBitmap allKey;
    allKey.SetPixelFormat(pf24bit);
    allKey.SetSize(12, 7);
    allKey.Canvas()->Brush()->SetColor(clFuchsia);
    allKey.Canvas()->FillRect({0, 0, 12, 7});
    // With the whole bitmap in the key colour there is no run of solid pixels to collect, and the
    // result must be an empty region, not a failure or a full rectangle.
    EXPECT_TRUE(CreateRegionFromBitmap(&allKey, 0, 0, 1, 1, 1, SkinKeyColor).Region().isEmpty());

    TBitmap row;
    row.SetPixelFormat(pf24bit);
    row.SetSize(5, 1);
    // Columns 0 and 1 are plainly solid. The tolerance reaches upward from the key and not
    // downward: green 1 against the key's 0 is within one step and is cut, while red 254 lies
    // under the key's 255 and stays. The last pixel is the key itself.
    const TColor pixels[] = {clRed, clBlue, RGB(255, 1, 255), RGB(254, 0, 255), clFuchsia};
    for (int x = 0; x < 5; ++x)
        row.SetPixels(x, 0, pixels[x]);
    // (255, 1, 255) is within the tolerance of 1; (254, 0, 255) lies below the key.
    const QRegion region = CreateRegionFromBitmap(&row, 10, 20, 1, 1, 1, SkinKeyColor).Region();
    const std::vector<QRect> rects(region.begin(), region.end());
    ASSERT_EQ(rects.size(), 2u);
    // Solid neighbours join into one rectangle, so columns 0 and 1 become a single run of width 2,
    // and column 3 stands alone. The arguments 10 and 20 shift the region, which is how a border
    // image's shape can be placed inside a window: column 3 turns into x = 13.
    EXPECT_EQ(rects[0], QRect(10, 20, 2, 1));
    EXPECT_EQ(rects[1], QRect(13, 20, 1, 1));

    // More rectangles than one batch holds: every other pixel of 100 rows.
    TBitmap stripes;
    stripes.SetPixelFormat(pf24bit);
    stripes.SetSize(60, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 60; x += 2)
            stripes.SetPixels(x, y, clFuchsia);
    // Thirty single-pixel runs in each of 100 rows make 3000 rectangles. The point (59, 99)
    // belongs to the very last run, so it would be the one missing if the final, partly filled
    // batch were not joined to the others. The bounds start at 1 because column 0 is cut in each
    // row.
    const QRegion many = CreateRegionFromBitmap(&stripes, 0, 0, 0, 0, 0, SkinKeyColor).Region();
    EXPECT_TRUE(many.contains(QPoint(59, 99)));
    EXPECT_FALSE(many.contains(QPoint(58, 99)));
    EXPECT_EQ(many.boundingRect(), QRect(1, 0, 59, 100));
}

namespace {

// A parent that paints a known picture through its messages, and counts them.
class TPaintedParent : public TWinControl {
public:
    TPaintedParent() : TWinControl(nullptr) {}
    int Erased = 0;
    int Painted = 0;
    bool Fail = false;

protected:
    // Only an erase or paint message that carries a device context in WParam is answered and
    // counted here. The same messages without one go to the base class, so the window's ordinary
    // repainting does not disturb the counts the test reads.
    void WndProc(TMessage& Message) override
    {
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        if (Message.Msg == WM_ERASEBKGND && dc != nullptr) {
            ++Erased;
            const TDCBrush red{clRed, dbsSolid};
            // The fill is given in the parent's own client coordinates and covers all of it.
            // Whoever sends the message has to shift and clip the context so that the right part
            // reaches the child's surface.
            FillRect(dc, {0, 0, 100, 100}, &red);
            return;
        }
        if (Message.Msg == WM_PAINT && dc != nullptr) {
            // Counted before the possible throw, so a painting that fails still shows up in the
            // count; the test relies on this when it expects 2 at its end.
            ++Painted;
            if (Fail)
                throw Exception("paint failed");
            SetPixel(dc, 30, 20, clBlue);
            return;
        }
        TWinControl::WndProc(Message);
    }
};

}  // namespace

TEST(SknFormTest, ParentBackgroundIsPaintedUnderTheControl)
{
    TPaintedParent parent;
    parent.SetBounds(0, 0, 100, 100);
    TWinControl child(nullptr);
    child.SetBounds(25, 15, 10, 10);
    child.SetParent(&parent);

    Surface s(20, 20);
    // The child lies at (25, 15) in the parent, so the parent's origin must fall at (-25, -15) of
    // the surface while it paints. Its blue pixel at (30, 20) then lands on (30 - 25, 20 - 15) =
    // (5, 5). Erase comes before paint, or the red fill would cover that pixel.
    DrawParentBackground(&child, &s.dc);
    EXPECT_EQ(parent.Erased, 1);
    EXPECT_EQ(parent.Painted, 1);
    EXPECT_EQ(s.at(5, 5), clBlue);   // the parent's (30, 20)
    EXPECT_EQ(s.at(0, 0), clRed);
    // The parent's fill reaches far beyond this point, so the clip to the child's 10 x 10 area
    // alone keeps it untouched.
    EXPECT_EQ(s.at(12, 12), sentinel);  // outside the control's client area
    // The DC is as it was.
    TPoint origin;
    // The caller goes on drawing the control with the same context. A shift or clip left behind
    // would move or cut everything drawn after the background, so both are checked, here and again
    // after the failing paint.
    GetViewportOrgEx(&s.dc, origin);
    EXPECT_EQ(origin, (TPoint{0, 0}));
    EXPECT_FALSE(s.dc.HasClip());

    parent.Fail = true;
    // The exception has to pass through to the caller, and the clip has to be undone on that way
    // out as well, not just on the normal return.
    EXPECT_THROW(DrawParentBackground(&child, &s.dc), Exception);
    EXPECT_FALSE(s.dc.HasClip());
    child.SetParent(nullptr);
    DrawParentBackground(&child, &s.dc);  // no parent: nothing
    // One painting from the first call and one from the failed call. The call without a parent
    // adds none, since there is nobody to send the messages to.
    EXPECT_EQ(parent.Painted, 2);
}

TEST(SknFormTest, WorkBitmapLivesBetweenStartAndEnd)
{
    SknFormInitialization();
    // The bitmap is one shared object behind a function: initialization makes it, finalization
    // frees it and clears the pointer. Sizing it shows it can be used in between, and the null
    // afterwards shows that no stale pointer is handed out.
    ASSERT_NE(SkinWorkBitmap(), nullptr);
    SkinWorkBitmap()->SetSize(4, 4);
    SknFormFinalization();
    EXPECT_EQ(SkinWorkBitmap(), nullptr);
}

// ---- the skinned frame and its caption buttons -------------------------------

namespace {

QRgb codedFrame(int seed, int k)
{
    // Red names the image by its seed, green and blue name the frame k, counted from 1: seed 10,
    // frame 2 gives (10, 80, 140). One probed pixel thus tells both which picture was drawn and
    // which of its frames. Blue stays below 255 for these frames, so none of them is taken for the
    // key colour.
    return qRgb(seed, 40 * k, 200 - 30 * k);
}

// A strip of flat frames, each w x h; Key puts a magenta pixel at each
// frame's top-left.
QByteArray frameStrip(int w, int h, int frames, int seed, bool stacked, bool key = false)
{
    // The frames either follow one another down the image or lie side by side, so the frame count
    // multiplies one side and the other stays as given. With two frames of 8 x 60 side by side the
    // image is 16 x 60.
    QImage image(stacked ? w : w * frames, stacked ? h * frames : h, QImage::Format_RGB32);
    for (int k = 1; k <= frames; ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(stacked ? x : (k - 1) * w + x, stacked ? (k - 1) * h + y : y,
                               key && x == 0 && y == 0   ? qRgb(255, 0, 255)
                               : key && x == 1 && y == 0 ? qRgb(255, 1, 255)  // one step from the key
                                                         : codedFrame(seed, k));
    return skinpack::WriteBmp(image);
}

TColor colourOf(QRgb p)
{
    return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

// Top 278 x 42 with two frames (21 high), Left and Right 16 x 60 with two
// frames (8 wide), Bottom 20 x 8 with two frames (4 high).
QByteArray frameSkin(bool trans)
{
    // Tests find these buttons by their Action number: 0, 57, 1 and 12. Align 1 counts Xcoord from
    // the right end of the window and Align 0 from the left, and all four use the same 48 x 21
    // picture of three frames. TextShift 30 and TextRightClip 90 return as plain numbers in the
    // caption tests.
    QByteArray description =
        "[Personality]\n"
        "Left=left.bmp\nLeftFrame=2\nRight=right.bmp\nRightFrame=2\n"
        "Top=top.bmp\nTopFrame=2\nTopTopHeight=4\nTopBotHeight=4\nBottom=bottom.bmp\nBottomFrame=2\n"
        "TextShift=30\nTextShiftVert=0\nTextRightClip=90\nTextAlignment=0\n"
        "[Colours]\nTitleTextActive=255 255 255\nTitleTextNoActive=0 0 0\n"
        "[BUTTON1]\nAction=0\nAlign=1\nXcoord=70\nYcoord=0\nButtonImage=close.bmp\n"
        "[BUTTON2]\nAction=57\nAlign=0\nXcoord=40\nYcoord=2\nButtonImage=close.bmp\n"
        "[BUTTON3]\nAction=1\nAlign=1\nXcoord=120\nYcoord=0\nVisibility=1\nButtonImage=close.bmp\n"
        "[BUTTON4]\nAction=12\nAlign=0\nXcoord=4\nYcoord=2\nButtonImage=close.bmp\n";
    // With trans off, a Trans=0 entry is put after each border's frame count. replace edits the
    // description in place and returns it, and the conditional runs it for that branch alone.
    // Without these entries the borders count as see-through. The top image has its two key pixels
    // in both variants, so the setting alone makes the difference.
    std::vector<skinpack::SkinEntry> bitmaps{
        {"skin.ini", trans ? description : description.replace("LeftFrame=2\n", "LeftFrame=2\nLeftTrans=0\n")
                                                          .replace("RightFrame=2\n", "RightFrame=2\nRightTrans=0\n")
                                                          .replace("TopFrame=2\n", "TopFrame=2\nTopTrans=0\n")
                                                          .replace("BottomFrame=2\n", "BottomFrame=2\nBottomTrans=0\n")},
        {"left.bmp", frameStrip(8, 60, 2, 10, false)},
        {"right.bmp", frameStrip(8, 60, 2, 20, false)},
        {"top.bmp", frameStrip(278, 21, 2, 30, true, true)},
        {"bottom.bmp", frameStrip(20, 4, 2, 40, true)},
        {"close.bmp", frameStrip(16, 21, 3, 50, false)},
    };
    return skinpack::PackSkinFile(skinpack::WriteContainer(bitmaps));
}

// Brings up a skin, a form and a skinner attached to it, but neither shows the form nor sends the
// finish message, so the skinner's state stays 0. Tests can then call its measuring, layout and
// painting methods directly and read the results from an off-screen bitmap.
class SkinnedFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeSkinManager();
        // An application object is made only when there is none yet. If one existed already, app
        // stays empty and TearDown leaves that one alone.
        if (Application == nullptr)
            app = std::make_unique<TApplication>(nullptr);
        data = std::make_unique<TSkinData>(nullptr);
        data->Loading();
        // The fatal assertion ends SetUp when the skin cannot be read, and the test body is then
        // not run, so the tests need not check the data again.
        ASSERT_TRUE(data->LoadSkin(frameSkin(true)));
        data->Loaded();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(50, 60, 400, 300);
        skinner = new TSknForm(form.get());
        attach();
    }
    void TearDown() override
    {
        // The form goes first because it owns the skinner, and the skinner holds a pointer to the
        // skin data. The data follows, then the manager, and the application last, as the others
        // were built while it existed.
        form.reset();
        data.reset();
        FreeSkinManager();
        app.reset();
    }
    void attach()
    {
        // The order matters: attaching links form and data, ReadStyles takes over the form's
        // border style and icons, and the metrics are worked out from both. A test that changes
        // the border or loads another skin has to repeat the later steps, because the skinner
        // keeps what it read.
        skinner->AttachForm(form.get(), data.get());
        skinner->ReadStyles();
        skinner->ComputeFrameMetrics();
    }
    QImage paint(int w = 400, int h = 300)
    {
        TBitmap target;
        target.SetPixelFormat(pf24bit);
        target.SetSize(w, h);
        // The frame is painted as for a window of w x h, whatever size the form has, so nothing
        // needs to be on screen. Painting also settles where the caption text goes, so
        // CaptionTextRect is read after a call to this.
        skinner->PaintNC(target.Canvas(), w, h);
        return target.Image();
    }
    // Returns the first caption button whose skin entry has this action, or null when the skin has
    // none. Most callers use the result at once, which holds for the four actions of frameSkin.
    TWinSysButton* button(int action) const
    {
        for (const auto& b : skinner->CaptionButtons())
            if (b->SkinButton->Action == action)
                return b.get();
        return nullptr;
    }
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TSkinData> data;
    std::unique_ptr<TForm> form;
    TSknForm* skinner = nullptr;  // owned by the form
};

}  // namespace

TEST_F(SkinnedFrame, MetricsComeFromTheBorderImagesAndPlaceTheClient)
{
    EXPECT_TRUE(skinner->FrameSkinning());
    // Each size is an image side divided by its frame count: Top 42 / 2 = 21 rows, Left and Right
    // 16 / 2 = 8 columns, Bottom 8 / 2 = 4 rows. The client rectangle is the window's moved in by
    // these: 100 + 8, 100 + 21, 500 - 8 and 400 - 4.
    EXPECT_EQ(skinner->TopHeight(), 21);
    EXPECT_EQ(skinner->LeftWidth(), 8);
    EXPECT_EQ(skinner->RightWidth(), 8);
    EXPECT_EQ(skinner->BottomHeight(), 4);
    EXPECT_EQ(skinner->MenuHeight(), 0);
    EXPECT_EQ(skinner->ClientInWindow(TRect{100, 100, 500, 400}), (TRect{108, 121, 492, 396}));

    // A window without caption keeps its whole area.
    form->SetBorderStyle(bsNone);
    skinner->ReadStyles();
    skinner->ComputeFrameMetrics();
    EXPECT_EQ(skinner->TopHeight(), 0);
    EXPECT_EQ(skinner->ClientInWindow(TRect{100, 100, 500, 400}), (TRect{100, 100, 500, 400}));
}

TEST_F(SkinnedFrame, HitTestGivesTheCaptionAndLeavesBordersAndClient)
{
    // The previous value is the answer found before the skinner is asked. It is replaced only
    // inside the caption: (200, 10) becomes HTCAPTION even from HTNOWHERE. At (200, 2), close to
    // the top edge, the earlier answer stands, so a sizing edge there is not lost to the caption.
    const struct {
        TPoint p;
        LRESULT previous, expected;
    } cases[] = {
        {{200, 2}, HTNOWHERE, HTNOWHERE},  {{200, 10}, HTNOWHERE, HTCAPTION}, {{200, 10}, HTCAPTION, HTCAPTION},
        {{200, 2}, HTTOP, HTTOP},          {{2, 100}, HTLEFT, HTLEFT},        {{398, 100}, HTRIGHT, HTRIGHT},
        {{200, 298}, HTBOTTOM, HTBOTTOM},  {{1, 1}, HTTOPLEFT, HTTOPLEFT},    {{398, 1}, HTTOPRIGHT, HTTOPRIGHT},
        {{1, 298}, HTBOTTOMLEFT, HTBOTTOMLEFT}, {{398, 298}, HTBOTTOMRIGHT, HTBOTTOMRIGHT},
        {{200, 150}, HTCLIENT, HTCLIENT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(skinner->HitTest(c.p, c.previous), c.expected) << c.p.X << "," << c.p.Y << " " << c.previous;
}

TEST_F(SkinnedFrame, BordersShowFrameOneActiveAndFrameTwoInactive)
{
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active);
        skinner->SetActiveFlag(active);
        const QImage shot = paint();
        const int k = active ? 1 : 2;
        // The probes lie inside the borders of a 400 x 300 window: the left one covers columns 0
        // to 7, the right one 392 to 399, the bottom one rows 296 to 299. (250, 12) is a stretch
        // of caption that no visible button covers.
        EXPECT_EQ(colourOf(shot.pixel(3, 150)), colourOf(codedFrame(10, k)));    // left
        EXPECT_EQ(colourOf(shot.pixel(396, 150)), colourOf(codedFrame(20, k)));  // right
        EXPECT_EQ(colourOf(shot.pixel(200, 298)), colourOf(codedFrame(40, k)));  // bottom
        EXPECT_EQ(colourOf(shot.pixel(250, 12)), colourOf(codedFrame(30, k)));   // caption
    }
}

TEST_F(SkinnedFrame, RegionCutsTheKeyCornersOnlyWhenABorderIsTrans)
{
    const QRegion region = skinner->WindowRegion(400, 300).Region();
    // The top image lies between the side borders, so it begins at column 8 and its two marked
    // pixels fall on (8, 0) and (9, 0). They lie inside the outline, and the bounds still span the
    // full 400 x 300.
    EXPECT_FALSE(region.contains(QPoint(8, 0)));  // the Top image's magenta corner
    EXPECT_FALSE(region.contains(QPoint(9, 0)));  // within the tolerance of one step
    EXPECT_TRUE(region.contains(QPoint(10, 0)));
    EXPECT_TRUE(region.contains(QPoint(8, 1)));
    EXPECT_TRUE(region.contains(QPoint(0, 0)));   // the Left border has no key pixel
    EXPECT_TRUE(region.contains(QPoint(200, 150)));
    EXPECT_TRUE(region.contains(QPoint(399, 299)));
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 400, 300));

    ASSERT_TRUE(data->LoadSkin(frameSkin(false)));
    // The skin data was replaced under a skinner that is already attached, so its metrics have to
    // be taken again before it is asked for a shape.
    skinner->ComputeFrameMetrics();
    EXPECT_TRUE(skinner->WindowRegion(400, 300).Region().isEmpty());  // no shape: the whole window
}

// Each visibility code, in either column, for the window facts it reads.
struct VisibilityCase {
    // The code is tried first as Visibility and then as Visibility1, with the other set to 0,
    // which shows the button. first and second are the answers expected for those two tries; the
    // flags between describe the window.
    int code;
    bool maximised, active, minBox, maxBox, help, sysMenu, dialog;
    bool first, second;
};

class CaptionButtonVisibility : public SkinnedFrame, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(CaptionButtonVisibility, FollowsTheTable)
{
    const VisibilityCase c = GetParam();
    TBorderIcons icons;
    if (c.minBox)
        icons.Include(biMinimize);
    if (c.maxBox)
        icons.Include(biMaximize);
    if (c.help)
        icons.Include(biHelp);
    if (c.sysMenu)
        icons.Include(biSystemMenu);
    form->SetBorderIcons(icons);
    form->SetBorderStyle(c.dialog ? bsDialog : bsSizeable);
    // ReadStyles has to follow the changes to icons and border, since the skinner answers from
    // what it last read. The maximised and active states are set on the skinner directly, so the
    // form need not be shown, activated or really maximised.
    skinner->ReadStyles();
    skinner->SetWindowStateKind(c.maximised ? wkMaximized : wkNormal);
    skinner->SetActiveFlag(c.active);
    // Action 57 is used because the standard actions have window rules of their own, as
    // ActionsHideOrDisableTheirButtons shows for 0, 1 and 12. With this one the visibility codes
    // alone decide.
    TDataSkinSysButton* sb = button(57)->SkinButton;
    // IsCaptionButtonVisible wants a position in the button list, not a button, so the position is
    // looked up through the shared skin entry. The list's order then does not matter to the test.
    const int index = int(std::find_if(skinner->CaptionButtons().begin(), skinner->CaptionButtons().end(),
                                       [&](const auto& b) { return b->SkinButton == sb; }) -
                          skinner->CaptionButtons().begin());
    sb->Visibility = c.code;
    sb->Visibility1 = 0;
    EXPECT_EQ(skinner->IsCaptionButtonVisible(index), c.first) << "Visibility " << c.code;
    sb->Visibility = 0;
    sb->Visibility1 = c.code;
    EXPECT_EQ(skinner->IsCaptionButtonVisible(index), c.second) << "Visibility1 " << c.code;
}

// Many codes have rows that differ in one fact, such as code 1 with the window maximised and then
// not. The two columns disagree in four rows: codes 6 and 8 with just a maximise box, code 10 with
// a minimise box beside the help box, and code 100. There the code hides the button as Visibility
// and shows it as Visibility1.
INSTANTIATE_TEST_SUITE_P(
    Codes, CaptionButtonVisibility,
    ::testing::Values(
        // code max  act  min  maxb help sys  dlg   first  second
        VisibilityCase{-1, false, true, true, true, false, true, false, false, false},
        VisibilityCase{0, false, true, true, true, false, true, false, true, true},
        VisibilityCase{1, true, true, true, true, false, true, false, true, true},
        VisibilityCase{1, false, true, true, true, false, true, false, false, false},
        VisibilityCase{2, false, true, true, true, false, true, false, true, true},
        VisibilityCase{2, true, true, true, true, false, true, false, false, false},
        VisibilityCase{3, false, true, true, true, false, true, false, true, true},
        VisibilityCase{3, false, false, true, true, false, true, false, false, false},
        VisibilityCase{4, false, false, true, true, false, true, false, true, true},
        VisibilityCase{4, false, true, true, true, false, true, false, false, false},
        VisibilityCase{5, false, true, true, true, false, true, false, false, false},
        VisibilityCase{6, false, true, true, false, false, true, false, true, true},
        VisibilityCase{6, false, true, false, true, false, false, false, false, true},
        VisibilityCase{6, false, true, false, false, false, true, false, false, false},
        VisibilityCase{8, false, true, false, true, false, false, false, false, true},
        VisibilityCase{7, false, true, true, false, false, true, false, true, true},
        VisibilityCase{7, false, true, true, true, false, true, false, false, false},
        VisibilityCase{9, false, true, false, true, false, true, false, true, true},
        VisibilityCase{9, false, true, true, true, false, true, false, false, false},
        VisibilityCase{10, false, true, false, false, true, true, false, true, true},
        VisibilityCase{10, false, true, true, false, true, true, false, false, true},
        VisibilityCase{10, false, true, false, false, false, true, false, false, false},
        VisibilityCase{100, false, true, true, true, false, true, false, false, true},
        VisibilityCase{200, false, true, true, true, false, true, true, true, true},
        VisibilityCase{200, false, true, true, true, false, true, false, false, false},
        VisibilityCase{201, false, true, true, true, false, true, false, true, true},
        VisibilityCase{999, false, true, true, true, false, true, false, true, true},
        VisibilityCase{3000, false, true, true, true, false, true, false, false, false}));

TEST_F(SkinnedFrame, ActionsHideOrDisableTheirButtons)
{
    // A dialog frame shows no system-menu button; close needs a system menu.
    skinner->LayoutCaptionButtons(400);
    EXPECT_TRUE(button(12)->Visible);
    EXPECT_TRUE(button(0)->Visible);
    EXPECT_FALSE(button(1)->Visible);  // Visibility 1: only while maximised
    form->SetBorderStyle(bsDialog);
    form->SetBorderIcons(TBorderIcons{});
    skinner->ReadStyles();
    skinner->LayoutCaptionButtons(400);
    // Both buttons have visibility codes that would show them, so it is the rule tied to their
    // action that hides them: 12 goes with the dialog border, 0 with the empty set of border
    // icons.
    EXPECT_FALSE(button(12)->Visible);
    EXPECT_FALSE(button(0)->Visible);
    // Maximise is shown while maximised but disabled without its box.
    form->SetBorderStyle(bsSizeable);
    // The maximise icon is left out on purpose. Layout decides two things apart: Visibility 1
    // shows the button because the window is maximised, and the missing icon then turns Enabled
    // off.
    form->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
    skinner->ReadStyles();
    skinner->SetWindowStateKind(wkMaximized);
    skinner->LayoutCaptionButtons(400);
    EXPECT_TRUE(button(1)->Visible);
    EXPECT_FALSE(button(1)->Enabled);
    // A button whose visibility code is -1 is never shown.
    button(57)->SkinButton->Visibility = -1;
    skinner->LayoutCaptionButtons(400);
    EXPECT_FALSE(button(57)->Visible);
}

TEST_F(SkinnedFrame, RightAlignedButtonSitsAtWidthMinusXCoordAndAFrameWide)
{
    skinner->LayoutCaptionButtons(400);
    // The left side is 400 - 70 = 330 and the width one frame, 48 / 3 = 16, so it ends at 346. The
    // button with Align 0 takes its Xcoord of 40 directly, and its Ycoord of 2 moves top and
    // bottom to 2 and 23.
    EXPECT_EQ(button(0)->Rect, (TRect{330, 0, 346, 21}));  // 48 x 21 in three frames
    EXPECT_EQ(button(57)->Rect, (TRect{40, 2, 56, 23}));
    EXPECT_EQ(skinner->CaptionButtonAt(TPoint{335, 5}), button(0));
    EXPECT_EQ(skinner->CaptionButtonAt(TPoint{300, 5}), nullptr);
}

TEST_F(SkinnedFrame, HoverAndPressPickTheirFramesAndOnlyAReleaseOnTheButtonActs)
{
    form->Show();
    std::vector<std::pair<UINT, WPARAM>> posted;
    TWndMethod old = form->WindowProc;
    // The form's message procedure is wrapped: commands are noted, and each message still goes on
    // to the old procedure. The lambda refers to locals of this test, so the old procedure has to
    // be put back before the test ends, as the form is destroyed later, in TearDown.
    form->WindowProc = TWndMethod::FromFunction([&](TMessage& M) {
        if (M.Msg == SKIN_CUSTOM_ACTION || M.Msg == WM_SYSCOMMAND)
            posted.emplace_back(M.Msg, M.WParam);
        old(M);
    });
    // Paints the whole frame anew and reads the middle of the 16 x 21 button. The result therefore
    // shows what the next repaint would draw, not something left over from an earlier one.
    auto frameAt = [&](TWinSysButton* b) {
        const QImage shot = paint();
        return colourOf(shot.pixel(b->Rect.Left + 8, b->Rect.Top + 10));
    };
    TWinSysButton* custom = button(57);
    EXPECT_EQ(frameAt(custom), colourOf(codedFrame(50, 1)));
    custom->MouseMove();
    EXPECT_EQ(skinner->MouseObject(), custom);
    // The state numbers are the frame numbers of the button strip: 1 idle, 2 pressed, 3 under the
    // pointer.
    EXPECT_EQ(custom->State, 3);
    EXPECT_EQ(frameAt(custom), colourOf(codedFrame(50, 3)));
    custom->MouseDown();
    EXPECT_EQ(frameAt(custom), colourOf(codedFrame(50, 2)));
    // Released elsewhere: no button there, nothing runs.
    EXPECT_EQ(skinner->CaptionButtonAt(TPoint{200, 100}), nullptr);
    // Commands are posted, not sent, so the event loop has to run before the list can be trusted,
    // both to find it empty here and to find one entry after the real release.
    QApplication::processEvents();
    EXPECT_TRUE(posted.empty());
    // Any paint keeps the object under the mouse, in the frame of its
    // state: only the pointer's leaving forgets it. Press again.
    EXPECT_EQ(skinner->MouseObject(), custom);
    EXPECT_EQ(frameAt(custom), colourOf(codedFrame(50, 2)));
    EXPECT_EQ(skinner->MouseObject(), custom);
    custom->MouseDown();
    custom->MouseUp();
    skinner->ExecuteCaptionButton(custom->Rect.Left, custom->Rect.Top);
    QApplication::processEvents();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (std::pair<UINT, WPARAM>{SKIN_CUSTOM_ACTION, 57}));
    custom->MouseLeave();
    EXPECT_EQ(skinner->MouseObject(), nullptr);
    EXPECT_EQ(custom->State, 1);

    // Close closes.
    button(0)->MouseMove();
    // The coordinates lie nowhere near the close button, and still it acts: the button run is the
    // one under the mouse, set by the MouseMove before. The command then travels on to the old
    // procedure and hides the form.
    skinner->ExecuteCaptionButton(0, 0);
    QApplication::processEvents();
    EXPECT_EQ(posted.back(), (std::pair<UINT, WPARAM>{WM_SYSCOMMAND, SC_CLOSE}));
    EXPECT_FALSE(form->Visible());
    form->WindowProc = old;
}

TEST_F(SkinnedFrame, CaptionTextStaysInsideItsRectangle)
{
    form->SetCaption(QString(60, QChar('W')));
    skinner->LayoutCaptionButtons(400);
    // Sixty wide letters need more room than the caption has, so the text meets both limits. The
    // painting is what works out the rectangle read next, and it has to be repeated after the
    // caption or the direction changes.
    paint();
    const TRect text = skinner->CaptionTextRect();
    EXPECT_EQ(text.Left, 30);             // TextShift
    EXPECT_EQ(text.Right, 400 - 90);      // clipped at TextRightClip
    form->SetCaption(QStringLiteral("Hi"));
    skinner->SetRightToLeft(true);
    paint();
    const TRect rtl = skinner->CaptionTextRect();
    // Right-aligned before the right-aligned buttons (the largest XCoord
    // of the visible ones, 70 here), then 10 pixels to the right.
    EXPECT_EQ(rtl.Right, 400 - 70 + 10);
    EXPECT_GT(rtl.Left, 200);
}

// A preview's caption (a tool window with its close button only) shows the
// picture's time: its text may run where the buttons it never has would
// stand, up to the one it shows, and the width the skin asks for shows it
// whole; a window with a maximise box keeps the skin's clip.
TEST_F(SkinnedFrame, AToolWindowsCaptionTakesTheRoomOfTheButtonsItNeverShows)
{
    // The maximise box only on a window that has one, as skins give it.
    button(1)->SkinButton->Visibility1 = 6;
    const String time = QStringLiteral("00:00:12.345");
    form->SetCaption(time);
    const int framed = skinner->CaptionWidthFor(time);
    form->SetBorderStyle(bsToolWindow);
    form->SetBorderIcons(TBorderIcons{biSystemMenu});
    skinner->ReadStyles();
    const int width = skinner->CaptionWidthFor(time);
    // The text starts at the same place in both windows and just the right limit differs. The
    // framed window keeps the skin's clip of 90, while the tool window's text may run up to the
    // close button at 70, so it needs 20 pixels less for the same caption.
    EXPECT_EQ(framed - width, 90 - 70);
    TBitmap measure;
    measure.SetSize(1, 1);
    if (data->CaptionFont() != nullptr)
        measure.Canvas()->Font()->Assign(data->CaptionFont());
    TRect needed{0, 0, 0, 0};
    // Measured with the blanks the caption is drawn with, two before and one behind, and in the
    // caption's font where the skin has one. DT_CALCRECT makes the call size the rectangle instead
    // of drawing, so the 1 x 1 bitmap is enough.
    measure.Canvas()->TextRect(needed, String::fromLatin1("  ") + time + u' ', DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    // Trying the answer and one pixel less shows that the width is the smallest that fits: at
    // width - 1 the text must already be too long. In both cases it has to end before the close
    // button begins.
    for (const int w : {width, width - 1}) {
        SCOPED_TRACE(w);
        skinner->LayoutCaptionButtons(w);
        paint(w, 100);
        const TRect text = skinner->CaptionTextRect();
        EXPECT_EQ(text.Width() >= needed.Width(), w == width) << text.Width() << " of " << needed.Width();
        EXPECT_LE(text.Right, button(0)->Rect.Left);
    }
}

// The hint text needs no form, skin or skinner, so this is a plain test. It carries its own suite
// name because GoogleTest does not let tests with and without a fixture share one.
TEST(SkinnedFrameHints, HintTextsByAction)
{
    const struct {
        int action;
        const char* text;
    } cases[] = {{0, "Close"},    {9, "Close"},    {62, "Close"},    {1, "Maximize"}, {22, "Maximize"},
                 {2, "Minimize"}, {7, "Minimize"}, {23, "Minimize"}, {60, "Minimize"}, {8, "Restore"},
                 {61, "Restore"}, {3, ""},         {57, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TSknForm::CaptionButtonHint(c.action), QString::fromLatin1(c.text)) << c.action;
}

namespace {
// A window point of the skinned form in screen coordinates.
LPARAM screenAt(TSknForm* skinner, TForm* form, TPoint p)
{
    // ClientToScreen gives the place of the client's corner, which in window coordinates is
    // (LeftWidth, TopHeight); taking these off turns a window point into a screen point. The
    // window point (250, 10) ends up 242 right of the client's corner and 11 above it. This holds
    // while the window has no menu bar between caption and client.
    const TPoint origin = form->ClientToScreen(TPoint{0, 0});
    return MakeLParam(origin.X + p.X - skinner->LeftWidth(), origin.Y + p.Y - skinner->TopHeight());
}
}  // namespace

TEST_F(SkinnedFrame, FrameMessagesWaitForFinishThenReachTheSkinner)
{
    form->Show();
    EXPECT_EQ(skinner->State(), 0);
    // Before the finish message the skinner leaves frame messages alone: the answer is 0 and its
    // active flag does not move. The same message further down returns 1 and does clear the flag.
    EXPECT_EQ(form->Perform(WM_NCACTIVATE, 0), 0);  // not before finishing
    EXPECT_TRUE(skinner->Active());
    int afterSkin = 0;
    TWndMethod old = form->WindowProc;
    form->WindowProc = TWndMethod::FromFunction([&](TMessage& M) {
        if (M.Msg == SKIN_AFTER_SKIN && M.LParam == 16802)
            ++afterSkin;
        old(M);
    });
    // Takes the state from 0 to 1 and announces it to the form once. The wrapper has to be in
    // place before this, or the announcement would go by uncounted.
    form->Perform(SKIN_FINISH, 0, 1000);
    EXPECT_EQ(skinner->State(), 1);
    EXPECT_EQ(afterSkin, 1);

    // With WParam 1 the parameter block works both ways: rgrc[0] goes in as the window's rectangle
    // and comes back as the client's, moved in by 8, 21, 8 and 4. The second rectangle is filled
    // with the same client area, as the WVR_VALIDRECTS answer calls for.
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = TRect{100, 100, 500, 400};
    EXPECT_EQ(form->Perform(WM_NCCALCSIZE, 1, LPARAM(&params)), WVR_VALIDRECTS);
    EXPECT_EQ(params.rgrc[0], (TRect{108, 121, 492, 396}));
    EXPECT_EQ(params.rgrc[1], params.rgrc[0]);

    EXPECT_EQ(form->Perform(WM_NCACTIVATE, 0), 1);
    EXPECT_FALSE(skinner->Active());
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(form->Width(), form->Height());
    // WParam carries a device context here, so the frame goes into the bitmap and can be read
    // without a screen. A change of activation shows from the next painting on, which is why each
    // WM_NCACTIVATE is followed by one.
    form->Perform(WM_NCPAINT, WPARAM(target.Canvas()->Handle()));
    EXPECT_EQ(target.Canvas()->Pixels(3, 150), colourOf(codedFrame(10, 2)));
    form->Perform(WM_NCACTIVATE, 1);
    form->Perform(WM_NCPAINT, WPARAM(target.Canvas()->Handle()));
    EXPECT_EQ(target.Canvas()->Pixels(3, 150), colourOf(codedFrame(10, 1)));
    form->WindowProc = old;
}

TEST_F(SkinnedFrame, CaptionMouseMessagesPressReleaseAndDoubleClick)
{
    form->Show();
    form->Perform(SKIN_FINISH, 0, 1000);
    skinner->LayoutCaptionButtons(form->Width());
    std::vector<WPARAM> commands;
    TWndMethod old = form->WindowProc;
    form->WindowProc = TWndMethod::FromFunction([&](TMessage& M) {
        if (M.Msg == WM_SYSCOMMAND)
            commands.push_back(M.WParam);
        // The close command is noted but not passed on. The form would otherwise hide at the first
        // click, and the double clicks further down need it open.
        if (M.Msg != WM_SYSCOMMAND || M.WParam != SC_CLOSE)
            old(M);
    });
    TWinSysButton* close = button(0);
    const LPARAM onClose = screenAt(skinner, form.get(), TPoint{close->Rect.Left + 4, 5});
    const LPARAM onCaption = screenAt(skinner, form.get(), TPoint{250, 10});
    // The frame messages take screen positions, and the hit code says caption even over a button.
    // The skinner has to find the button from the position: moving there gives state 3, pressing
    // gives state 2.
    form->Perform(WM_NCMOUSEMOVE, HTCAPTION, onClose);
    EXPECT_EQ(skinner->MouseObject(), close);
    EXPECT_EQ(close->State, 3);
    form->Perform(WM_NCLBUTTONDOWN, HTCAPTION, onClose);
    EXPECT_EQ(close->State, 2);
    form->Perform(WM_NCLBUTTONUP, HTCAPTION, onCaption);  // released elsewhere
    QApplication::processEvents();
    EXPECT_TRUE(commands.empty());
    form->Perform(WM_NCLBUTTONUP, HTCAPTION, onClose);
    QApplication::processEvents();
    EXPECT_EQ(commands, std::vector<WPARAM>{SC_CLOSE});

    // A double click on the caption maximises, and another restores.
    commands.clear();
    form->Perform(WM_NCLBUTTONDBLCLK, HTCAPTION, onCaption);
    QApplication::processEvents();
    EXPECT_EQ(commands, std::vector<WPARAM>{SC_MAXIMIZE});
    EXPECT_EQ(skinner->WindowStateKind(), wkMaximized);
    // The same message does the opposite now because the window is maximised. commands.back() is
    // read since the list still holds the SC_MAXIMIZE of the first double click.
    form->Perform(WM_NCLBUTTONDBLCLK, HTCAPTION, onCaption);
    QApplication::processEvents();
    EXPECT_EQ(commands.back(), WPARAM(SC_RESTORE));
    EXPECT_EQ(skinner->WindowStateKind(), wkNormal);
    form->WindowProc = old;
}

TEST_F(SkinnedFrame, HoverHintAppearsAfterTwiceTheHintPause)
{
    form->Show();
    form->Perform(SKIN_FINISH, 0, 1000);
    skinner->LayoutCaptionButtons(form->Width());
    Application->SetHintPause(500);
    Application->SetHintHidePause(2500);
    TWinSysButton* close = button(0);
    const LPARAM at = screenAt(skinner, form.get(), TPoint{close->Rect.Left + 4, 5});
    form->Perform(WM_NCMOUSEMOVE, HTCAPTION, at);
    ASSERT_EQ(skinner->MouseObject(), close);
    const TPoint pointer = PointFromLParam(at);
    int ticks = 0;
    // The hover step is called by hand, so the test counts steps instead of waiting. The limit of
    // 100 ends the loop when no hint comes, and as both loops share the counter, 100 steps have to
    // cover the whole 1000 + 2500 = 3500 milliseconds.
    while (!data->HintShown() && ticks < 100) {
        skinner->HoverTick(pointer);
        ++ticks;
    }
    // The hint comes after twice the pause, 2 * 500 = 1000 milliseconds of steps, not after the
    // pause itself. The hide pause is then counted from that moment, which gives the total of 3500
    // checked below.
    EXPECT_EQ(ticks * TSknForm::HoverInterval, 2 * 500);
    EXPECT_EQ(data->CaptionHintWindow()->Caption(), QStringLiteral("Close"));
    EXPECT_EQ(data->CaptionHintWindow()->Top(), pointer.Y + 24);
    while (data->HintShown() && ticks < 100) {
        skinner->HoverTick(pointer);
        ++ticks;
    }
    EXPECT_EQ(ticks * TSknForm::HoverInterval, 2 * 500 + 2500);
    // Leaving the button forgets it and resets the time.
    skinner->HoverTick(TPoint{pointer.X - 200, pointer.Y + 100});
    EXPECT_EQ(skinner->MouseObject(), nullptr);
    EXPECT_EQ(close->State, 1);
    EXPECT_EQ(data->HintTime, 0);
}

// ---- skinned forms on screen: the form's own frame, grabbed --------------

namespace {

// Empty when the images are the same; else where they first differ.
std::string firstDifference(const QImage& A, const QImage& B)
{
    // Sizes are compared first because reading a pixel outside the smaller image is not valid. The
    // answer is text, so that a failed comparison with "" prints the position of the first
    // differing pixel, searched row by row.
    if (A.size() != B.size())
        return "sizes differ";
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x)
            if (A.pixel(x, y) != B.pixel(x, y))
                return std::to_string(x) + "," + std::to_string(y);
    return std::string();
}

// A form as the program shows it, skinned to the end (the finish message).
class SkinnedForm : public SkinnedFrame {
protected:
    void SetUp() override
    {
        SkinnedFrame::SetUp();
        // The form's own colour first, then the skinner that keeps it.
        skinner->Unskin(false);
        delete skinner;
        form->SetCaption(QStringLiteral("Skinned"));
        form->SetColor(clWhite);
        skinner = new TSknForm(form.get());
        attach();
        // Client sizes are set with the skinner attached but not finished. The tests then expect
        // the finished frame to lie around these 400 x 300 pixels instead of taking its room from
        // them.
        form->SetClientWidth(400);
        form->SetClientHeight(300);
        panel = new TWinControl(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(20, 30, 100, 50);
        panel->SetColor(clNavy);
    }
    void finish()
    {
        // The form is shown before the finish message, and pending events are then handled so that
        // sizes and paintings have settled. SkinnedX11 does these two steps the other way round.
        form->Show();
        form->Perform(SKIN_FINISH, 0, 1000);
        QApplication::processEvents();
    }
    QImage grab()
    {
        QApplication::processEvents();
        // Converted to one fixed format, so that images grabbed at different moments can be
        // compared with == and by pixel value.
        return form->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // A mouse event on the form's window at a point of the window.
    void mouse(QEvent::Type Type, TPoint WindowPoint, Qt::MouseButtons Buttons, TPoint Global)
    {
        // A move event names no button of its own but still reports the ones held, hence the two
        // separate values. The global point is given on its own because a drag is followed by it:
        // the window moves under the pointer, and the local point may stay the same.
        QMouseEvent e(Type, QPointF(WindowPoint.X, WindowPoint.Y), QPointF(Global.X, Global.Y),
                      Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons, Qt::NoModifier);
        QApplication::sendEvent(form->Widget(), &e);
    }
    TPoint screenOf(TPoint WindowPoint)
    {
        const QPoint g = form->Widget()->mapToGlobal(QPoint(WindowPoint.X, WindowPoint.Y));
        return TPoint{g.x(), g.y()};
    }
    TWinControl* panel = nullptr;  // owned by the form
};

}  // namespace

TEST_F(SkinnedForm, FrameSurroundsTheClientAtItsSizeAndFollowsActivation)
{
    finish();
    ASSERT_TRUE(form->CustomFrame());
    EXPECT_EQ(form->ClientWidth(), 400);
    EXPECT_EQ(form->ClientHeight(), 300);
    // The frame is added around the client: 400 + 8 + 8 = 416 and 300 + 21 + 4 = 325. The right
    // border therefore starts at column 408 and the bottom one at row 321, where the probes 412
    // and 323 lie.
    EXPECT_EQ(form->Width(), 416);
    EXPECT_EQ(form->Height(), 325);
    EXPECT_EQ(form->NonClientMargins(), (TRect{8, 21, 8, 4}));
    // The client sits at (left, top + menu) inside the window.
    EXPECT_EQ(panel->Widget()->geometry(), QRect(8 + 20, 21 + 30, 100, 50));
    EXPECT_EQ(form->ClientToScreen(TPoint{0, 0}), screenOf(TPoint{8, 21}));

    QImage shot = grab();
    ASSERT_EQ(shot.size(), QSize(416, 325));
    EXPECT_EQ(colourOf(shot.pixel(3, 150)), colourOf(codedFrame(10, 1)));
    EXPECT_EQ(colourOf(shot.pixel(412, 150)), colourOf(codedFrame(20, 1)));
    EXPECT_EQ(colourOf(shot.pixel(200, 323)), colourOf(codedFrame(40, 1)));
    EXPECT_EQ(colourOf(shot.pixel(250, 12)), colourOf(codedFrame(30, 1)));
    // The form was set to white, but while skinned its client shows the skin's button face colour.
    // The panel keeps the navy it was given, though the frame has shifted it by (8, 21) in the
    // window.
    EXPECT_EQ(colourOf(shot.pixel(8 + 5, 21 + 5)), ColorToRGB(data->Colors[scButtonFace].Color));
    EXPECT_EQ(colourOf(shot.pixel(8 + 20 + 50, 21 + 30 + 25)), clNavy);

    form->Perform(WM_NCACTIVATE, 0, 0);
    shot = grab();
    EXPECT_EQ(colourOf(shot.pixel(3, 150)), colourOf(codedFrame(10, 2)));
    EXPECT_EQ(colourOf(shot.pixel(412, 150)), colourOf(codedFrame(20, 2)));
    EXPECT_EQ(colourOf(shot.pixel(200, 323)), colourOf(codedFrame(40, 2)));
    EXPECT_EQ(colourOf(shot.pixel(250, 12)), colourOf(codedFrame(30, 2)));
}

TEST_F(SkinnedForm, SkinUnskinAndReskinKeepTheClientAndTheLook)
{
    // The fixture's skinner is taken off first, so that the bounds and the picture noted here are
    // those of the plain form. They are the yardstick for the unskinning below.
    skinner->Unskin(false);
    delete skinner;
    form->Show();
    const TRect before = form->BoundsRect();
    const QImage unskinned = grab();
    skinner = new TSknForm(form.get());
    attach();
    finish();
    // The offscreen window system is slow to tell of activation: the frame
    // is told to be active here.
    form->Perform(WM_NCACTIVATE, 1, 0);
    const QImage skinned = grab();
    EXPECT_EQ(form->ClientWidth(), 400);

    skinner->Unskin(true);
    EXPECT_FALSE(form->CustomFrame());
    EXPECT_FALSE(form->HasWindowRegion());
    // Position, size, child placement and each pixel must come back. A frame margin left in the
    // bounds, or a child still shifted by (8, 21), would show in one of these checks.
    EXPECT_EQ(form->BoundsRect(), before);
    EXPECT_EQ(panel->Widget()->geometry(), QRect(20, 30, 100, 50));
    EXPECT_EQ(firstDifference(grab(), unskinned), "");

    skinner = new TSknForm(form.get());
    attach();
    form->Perform(SKIN_FINISH, 0, 1000);
    EXPECT_EQ(form->ClientWidth(), 400);
    EXPECT_EQ(form->ClientHeight(), 300);
    form->Perform(WM_NCACTIVATE, 1, 0);
    EXPECT_EQ(firstDifference(grab(), skinned), "");
}

TEST_F(SkinnedForm, ShapeCutsExactlyTheKeyPixelsOfTheFrame)
{
    finish();
    ASSERT_TRUE(form->HasWindowRegion());
    const QRegion mask = form->Widget()->mask();
    const QImage shot = grab();
    int cut = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            // The key colour, or one step above it in green (the frame's tolerance).
            const QRgb p = shot.pixel(x, y);
            // The grabbed picture still shows the key pixels that the mask hides, so picture and
            // mask can be compared point by point. The comparison goes both ways: a key pixel
            // inside the mask fails, and so does an ordinary pixel cut from it.
            const bool key = qRed(p) == 255 && qGreen(p) <= 1 && qBlue(p) == 255;
            cut += key ? 1 : 0;
            ASSERT_EQ(mask.contains(QPoint(x, y)), !key) << x << "," << y;
        }
    // Without a single key pixel the loop would also pass for a mask that covers the whole window.
    EXPECT_GT(cut, 0);

    // A size change gives the window the shape of its new size.
    form->SetWidth(500);
    EXPECT_EQ(form->Widget()->mask().boundingRect(), QRect(0, 0, 500, 325));

    // A skin whose borders are not Trans leaves the window unshaped.
    skinner->Unskin(true);
    // The new skin is loaded while the form is unskinned, and a new skinner then reads it from the
    // start. The frame must appear as before, but with no window region at all, which differs from
    // a region that covers everything.
    ASSERT_TRUE(data->LoadSkin(frameSkin(false)));
    skinner = new TSknForm(form.get());
    attach();
    form->Perform(SKIN_FINISH, 0, 1000);
    EXPECT_TRUE(form->CustomFrame());
    EXPECT_FALSE(form->HasWindowRegion());
}

TEST_F(SkinnedForm, HitTestOfTheFrame)
{
    finish();
    const int w = form->Width(), h = form->Height();
    const struct {
        TPoint p;
        LRESULT expected;
    } cases[] = {
        {{200, 10}, HTCAPTION},     {{2, 150}, HTLEFT},           {{w - 2, 150}, HTRIGHT},
        {{200, 1}, HTTOP},          {{200, h - 2}, HTBOTTOM},     {{1, 1}, HTTOPLEFT},
        {{w - 2, 1}, HTTOPRIGHT},   {{1, h - 2}, HTBOTTOMLEFT},   {{w - 2, h - 2}, HTBOTTOMRIGHT},
        {{200, 150}, HTCLIENT},
    };
    for (const auto& c : cases) {
        // WM_NCHITTEST takes a screen position, so the window point is converted first. The probes
        // sit one or two pixels from the edges, well inside the borders, and the three corners on
        // the far sides are taken from the current width and height.
        const TPoint s = screenOf(c.p);
        EXPECT_EQ(form->Perform(WM_NCHITTEST, 0, MakeLParam(s.X, s.Y)), c.expected) << c.p.X << "," << c.p.Y;
    }
    // A fixed frame has no edges to size by.
    form->SetBorderStyle(bsSingle);
    const TPoint s = screenOf(TPoint{2, 150});
    EXPECT_EQ(form->Perform(WM_NCHITTEST, 0, MakeLParam(s.X, s.Y)), HTBORDER);
}

TEST_F(SkinnedForm, WithoutAWindowManagerTheFormFollowsThePointer)
{
    // Of the four limits just the third is set. The corner drag below runs into it at a width of
    // 600, and the zeros stand for no limit.
    form->SetConstraints(TSizeConstraints{0, 0, 600, 0});
    finish();
    // The caption moves the window by the pointer's delta, once the pointer
    // moves: a press alone may be the first of a double click.
    const TRect start = form->BoundsRect();
    TPoint g = screenOf(TPoint{200, 10});
    mouse(QEvent::MouseButtonPress, TPoint{200, 10}, Qt::LeftButton, g);
    EXPECT_FALSE(form->MovingOrSizing());
    // One pixel is still too little to count as a drag, so neither the state nor the bounds may
    // change. The move by (30, 20) that follows passes the threshold and starts it.
    mouse(QEvent::MouseMove, TPoint{201, 11}, Qt::LeftButton, TPoint{g.X + 1, g.Y + 1});
    EXPECT_FALSE(form->MovingOrSizing());
    EXPECT_EQ(form->BoundsRect(), start);
    mouse(QEvent::MouseMove, TPoint{230, 30}, Qt::LeftButton, TPoint{g.X + 30, g.Y + 20});
    EXPECT_TRUE(form->MovingOrSizing());
    mouse(QEvent::MouseButtonRelease, TPoint{230, 30}, Qt::NoButton, TPoint{g.X + 35, g.Y + 25});
    EXPECT_FALSE(form->MovingOrSizing());
    // The release point counts too: the last move was at (30, 20), the release at (35, 25), and
    // the window ends at the latter. The shift is measured from the press, not added up from event
    // to event.
    EXPECT_EQ(form->BoundsRect(), (TRect{start.Left + 35, start.Top + 25, start.Right + 35, start.Bottom + 25}));

    // The bottom-right corner sizes it, within its constraints.
    const TRect moved = form->BoundsRect();
    const TPoint corner{moved.Width() - 2, moved.Height() - 2};
    g = screenOf(corner);
    mouse(QEvent::MouseButtonPress, corner, Qt::LeftButton, g);
    // The local point stays at the old corner while the global one moves, and the sizing follows
    // the global one: 416 + 40 = 456 wide, which leaves 440 for the client.
    mouse(QEvent::MouseMove, corner, Qt::LeftButton, TPoint{g.X + 40, g.Y + 30});
    EXPECT_EQ(form->Width(), moved.Width() + 40);
    EXPECT_EQ(form->Height(), moved.Height() + 30);
    EXPECT_EQ(form->ClientWidth(), 440);
    mouse(QEvent::MouseMove, corner, Qt::LeftButton, TPoint{g.X + 400, g.Y + 30});
    mouse(QEvent::MouseButtonRelease, corner, Qt::NoButton, TPoint{g.X + 400, g.Y + 30});
    // The pointer asks for 416 + 400 = 816 columns and the limit holds it at 600. The left side
    // must not give way when the width is capped.
    EXPECT_EQ(form->Width(), 600);
    EXPECT_EQ(form->Left(), moved.Left);

    // The left edge keeps the right edge where it is.
    const TRect sized = form->BoundsRect();
    g = screenOf(TPoint{2, 150});
    mouse(QEvent::MouseButtonPress, TPoint{2, 150}, Qt::LeftButton, g);
    // There is no move event between press and release, so the release alone has to apply the 50
    // pixels. The left side moves by 50 and the width shrinks by as much, which keeps the right
    // side in place.
    mouse(QEvent::MouseButtonRelease, TPoint{2, 150}, Qt::NoButton, TPoint{g.X + 50, g.Y});
    EXPECT_EQ(form->Left(), sized.Left + 50);
    EXPECT_EQ(form->BoundsRect().Right, sized.Right);
}

TEST_F(SkinnedForm, MaximiseFillsTheScreenAndRestoreComesBack)
{
    finish();
    const TRect normal = form->BoundsRect();
    form->Perform(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    EXPECT_EQ(skinner->WindowStateKind(), wkMaximized);
    EXPECT_EQ(form->BoundsRect(), form->MaximizedBounds());
    // A maximised window is not dragged by its caption.
    const TPoint g = screenOf(TPoint{200, 10});
    // The press is answered while maximised but starts no drag. It is released again so that no
    // button counts as held in the steps that follow.
    mouse(QEvent::MouseButtonPress, TPoint{200, 10}, Qt::LeftButton, g);
    EXPECT_FALSE(form->MovingOrSizing());
    mouse(QEvent::MouseButtonRelease, TPoint{200, 10}, Qt::NoButton, g);
    form->Perform(WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(form->WindowState(), wsNormal);
    // The bounds come from before the maximising, so the form must have kept its normal rectangle
    // apart from the maximised one. The same rectangle is expected again after the minimising.
    EXPECT_EQ(form->BoundsRect(), normal);

    // Minimised, the window comes back at the first press on it.
    form->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(form->WindowState(), wsMinimized);
    mouse(QEvent::MouseButtonPress, TPoint{200, 100}, Qt::LeftButton, screenOf(TPoint{200, 100}));
    mouse(QEvent::MouseButtonRelease, TPoint{200, 100}, Qt::NoButton, screenOf(TPoint{200, 100}));
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_EQ(form->BoundsRect(), normal);
}

TEST_F(SkinnedForm, SystemMenuCopiesTheFormsMenu)
{
    finish();
    skinner->BuildSystemMenu();
    TPopupMenu* menu = skinner->SystemPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Tag(), TSknForm::SystemMenuTag);
    const std::vector<TSystemMenuItem> model = form->SystemMenu();
    ASSERT_EQ(menu->Items()->Count(), int(model.size()));
    struct Expected {
        WPARAM command;
        bool enabled;
        int image;
    };
    // The rows are in the order of the menu. The command is what an item carries in its Tag, 0
    // marks the separator, and the last number is the picture's index, with -1 for an item without
    // one. Restore is off because the window is in its normal state.
    const Expected expected[] = {{SC_RESTORE, false, 0}, {SC_MOVE, true, -1},    {SC_SIZE, true, -1},
                                 {SC_MINIMIZE, true, 2}, {SC_MAXIMIZE, true, 1}, {0, true, -1},
                                 {SC_CLOSE, true, 3}};
    ASSERT_EQ(model.size(), std::size(expected));
    for (size_t i = 0; i < model.size(); ++i) {
        TMenuItem* item = menu->Items()->Items(int(i));
        EXPECT_EQ(WPARAM(item->Tag()), expected[i].command) << i;
        EXPECT_EQ(item->Enabled(), expected[i].enabled) << i;
        EXPECT_EQ(item->ImageIndex(), expected[i].image) << i;
    }
    EXPECT_EQ(menu->Items()->Items(5)->Caption(), QStringLiteral("-"));

    // Maximised: restore on, move, size and maximise off; a click posts the command.
    form->Perform(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    // The items' states are fixed when the menu is built, so after maximising it has to be built
    // again, and the pointer is fetched anew in case the old menu was replaced.
    skinner->BuildSystemMenu();
    menu = skinner->SystemPopupMenu();
    EXPECT_TRUE(menu->Items()->Items(0)->Enabled());
    EXPECT_FALSE(menu->Items()->Items(1)->Enabled());
    EXPECT_FALSE(menu->Items()->Items(4)->Enabled());
    menu->Items()->Items(0)->Click();
    QApplication::processEvents();
    EXPECT_EQ(form->WindowState(), wsNormal);

    // A dialog's menu holds move and close only.
    form->SetBorderStyle(bsDialog);
    std::vector<WPARAM> commands;
    for (const TSystemMenuItem& item : form->SystemMenu())
        commands.push_back(item.Command);
    EXPECT_EQ(commands, (std::vector<WPARAM>{SC_MOVE, 0, SC_CLOSE}));
}

namespace {
class TMessageForm : public TForm {
public:
    using TForm::TForm;
    String ClassName() const override { return String::fromLatin1("TMessageForm"); }
};
}  // namespace

TEST_F(SkinnedForm, DialogWidensToFitItsCaption)
{
    TMessageForm dialog(nullptr);
    dialog.SetBorderStyle(bsDialog);
    dialog.SetCaption(QStringLiteral("A rather long caption for so small a dialog box"));
    dialog.SetClientWidth(120);
    dialog.SetClientHeight(60);
    auto* button = new TWinControl(&dialog);
    button->SetParent(&dialog);
    button->SetBounds(10, 10, 50, 20);
    auto* dialogSkinner = new TSknForm(&dialog);
    // The dialog lives on the stack and owns both the button and the skinner, so they go with it
    // at the end of the test, while the skin data of the fixture is still there.
    dialogSkinner->AttachForm(&dialog, data.get());
    ASSERT_TRUE(dialogSkinner->DialogBox());
    dialog.Show();
    dialog.Perform(SKIN_FINISH, 0, 1000);

    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(data->CaptionFont());
    // The caption needs the skin's TextShift of 30 in front, the text with its two leading blanks
    // and one trailing, and the TextRightClip of 90 behind it.
    const int need = 30 + measure.Canvas()->TextWidth(QStringLiteral("  ") + dialog.Caption() + u' ') + 90;
    // The unwidened dialog is 120 + 16 = 136 pixels with its side borders. The caption has to need
    // more than that, or the dialog would have no reason to widen and the next check would prove
    // nothing.
    ASSERT_GT(need, 120 + 16);
    EXPECT_EQ(dialog.Width(), need);
    EXPECT_EQ(dialog.ClientHeight(), 60);
    // The added width is split in two so that the contents stay centred: for a need of 400, for
    // example, (400 - 136) / 2 = 132 and the button moves from 10 to 142. The client height is not
    // touched.
    EXPECT_EQ(button->Left(), 10 + (need - 136) / 2);
}

TEST_F(SkinnedForm, CaptionChangeRepaintsTheFrame)
{
    finish();
    const QImage first = grab();
    form->SetCaption(QStringLiteral("Another caption entirely"));
    const QImage second = grab();
    // Just the 21 caption rows may change. The next 300 rows, the client with its side borders,
    // must stay identical, so the new caption may not disturb what lies below it.
    EXPECT_FALSE(first.copy(0, 0, form->Width(), 21) == second.copy(0, 0, form->Width(), 21));
    EXPECT_TRUE(first.copy(0, 21, form->Width(), 300) == second.copy(0, 21, form->Width(), 300));
}

// ---- a real X server, with and without a window manager, driven by real input

namespace {

// Runs only under an X server (the xvfb test of this folder) with the
// xdotool program at hand; skipped elsewhere.
class SkinnedX11 : public SkinnedForm {
protected:
    void SetUp() override
    {
        // The check comes before the base SetUp, so nothing is built on a machine without an X
        // server. GTEST_SKIP returns from here, and TearDown still runs, finding its pointers
        // empty.
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        SkinnedForm::SetUp();
        // Skinned before it is shown, as the skin manager does it: the
        // window maps once, framed, at its place.
        form->Perform(SKIN_FINISH, 0, 1000);
        form->Show();
        // A window is mapped some time after Show returns, and the pointer can act on it only once
        // it is exposed. If that never happens, the fatal assertion keeps the test body from
        // running.
        ASSERT_TRUE(waitFor([&] { return form->Widget()->windowHandle()->isExposed(); }));
    }
    template <class F>
    bool waitFor(F Condition)
    {
        // The X server and a window manager answer in their own time, so a result is asked for
        // again and again until it holds or the helper gives up. A single processEvents, as in the
        // off-screen tests, would be too early.
        return xpointer::WaitFor(Condition);
    }
    void moveTo(TPoint Screen) { ASSERT_TRUE(xpointer::MoveTo(QPoint(Screen.X, Screen.Y))); }
    // Presses at From (window coordinates), moves by Delta and releases.
    void drag(TPoint From, TPoint Delta)
    {
        // The screen point is worked out before the press, because the window moves under the
        // pointer afterwards and the same window point would then lie elsewhere.
        const TPoint s = screenOf(From);
        moveTo(s);
        ASSERT_TRUE(xpointer::Press());
        // The window manager moves or sizes the window when there is one;
        // the form follows the pointer itself otherwise.
        moveTo(TPoint{s.X + Delta.X / 2, s.Y + Delta.Y / 2});
        moveTo(TPoint{s.X + Delta.X, s.Y + Delta.Y});
        ASSERT_TRUE(xpointer::Release());
        ASSERT_TRUE(waitFor([&] { return !form->MovingOrSizing(); }));
    }
    void doubleClick(TPoint At)
    {
        moveTo(screenOf(At));
        ASSERT_TRUE(xpointer::DoubleClick());
    }
};

}  // namespace

TEST_F(SkinnedX11, CaptionDragMovesAndCornerDragSizes)
{
    const TRect start = form->BoundsRect();
    drag(TPoint{200, 10}, TPoint{60, 45});
    EXPECT_TRUE(waitFor([&] { return form->Left() == start.Left + 60 && form->Top() == start.Top + 45; }))
        << form->Left() << "," << form->Top();
    EXPECT_EQ(form->Width(), start.Width());
    // The native window must lie where the form believes it is, at the same size. A decoration
    // added around it, or bounds that were updated in the form alone, would make the two differ.
    EXPECT_EQ(form->Widget()->geometry(), QRect(start.Left + 60, start.Top + 45, start.Width(), start.Height()));

    const TRect moved = form->BoundsRect();
    drag(TPoint{moved.Width() - 2, moved.Height() - 2}, TPoint{50, 40});
    EXPECT_TRUE(waitFor([&] { return form->Width() == moved.Width() + 50; })) << form->Width();
    EXPECT_EQ(form->Height(), moved.Height() + 40);
    EXPECT_EQ(form->Left(), moved.Left);
    // The width grew by 50 from 416, and the side borders still take 16, so 450 remain for the
    // client. The window's shape has to follow the new size too, or the added strip would be cut
    // off.
    EXPECT_EQ(form->ClientWidth(), 450);
    EXPECT_EQ(form->Widget()->mask().boundingRect(), QRect(0, 0, form->Width(), form->Height()));
}

TEST_F(SkinnedX11, DoubleClickMaximisesAndRestoresAndCloseCloses)
{
    const TRect normal = form->BoundsRect();
    doubleClick(TPoint{200, 10});
    // A window manager gives the maximised size a moment after the state.
    ASSERT_TRUE(waitFor([&] { return form->WindowState() == wsMaximized; }));
    EXPECT_TRUE(waitFor([&] { return form->BoundsRect() == form->MaximizedBounds(); }));
    EXPECT_TRUE(waitFor([&] { return form->Widget()->geometry().size() == QSize(form->Width(), form->Height()); }));

    doubleClick(TPoint{200, 10});
    ASSERT_TRUE(waitFor([&] { return form->WindowState() == wsNormal; }));
    EXPECT_EQ(form->BoundsRect(), normal);

    TWinSysButton* close = button(0);
    ASSERT_NE(close, nullptr);
    // The window has changed its size twice since the buttons were last placed, and right-aligned
    // buttons depend on the width, so they are laid out again before the pointer is sent to the
    // middle of one.
    skinner->LayoutCaptionButtons(form->Width());
    moveTo(screenOf(TPoint{close->Rect.Left + 8, close->Rect.Top + 10}));
    ASSERT_TRUE(xpointer::Click());
    EXPECT_TRUE(waitFor([&] { return !form->Visible(); }));
}

// The close button's hint belongs to its window: a quick move onto the
// button and a click close the window before the hint's pause is over, and
// no hint comes up after it; a hint showing goes when the window is freed.
TEST_F(SkinnedX11, TheCloseButtonsHintGoesWithItsWindow)
{
    // A hint is due after twice this pause, about a tenth of a second, which the quick click
    // further down has to beat. The long hide pause keeps a hint that did appear from vanishing by
    // itself before the check sees it.
    Application->SetHintPause(50);
    Application->SetHintHidePause(60000);
    // The hint window belongs to the skin data, not to the form, so it can still be asked about
    // after the form is freed.
    THintWindow* hint = data->CaptionHintWindow();
    // As the X server shows it (the toolkit may have made a new native
    // window for the hint since its widget was made: the window's own id).
    const xview::TXServer server;
    ASSERT_TRUE(server.Unavailable().isEmpty()) << server.Unavailable().toStdString();
    const auto hintOnScreen = [&] {
        return hint->HandleAllocated() && hint->Widget()->windowHandle() != nullptr &&
               server.Window(uint32_t(hint->Widget()->windowHandle()->winId())).Viewable;
    };
    // Only a step of the hover timer over a caption button brings the hint
    // up: once the window has let go of the button, none can; a hint that
    // came first stays and fails the check.
    const auto pastThePause = [&] {
        EXPECT_TRUE(waitFor([&] { return skinner->MouseObject() == nullptr || hintOnScreen(); }));
        EXPECT_TRUE(xpointer::Drain());
    };
    skinner->LayoutCaptionButtons(form->Width());
    const TWinSysButton* close = button(0);
    ASSERT_NE(close, nullptr);
    const TPoint onClose = screenOf(TPoint{close->Rect.Left + 8, close->Rect.Top + 10});

    // The hint shows while the pointer rests on the button of the active window.
    const auto activate = [&] {
        moveTo(form->ClientToScreen(TPoint{form->ClientWidth() / 2, form->ClientHeight() / 2}));
        ASSERT_TRUE(xpointer::Click());
        ASSERT_TRUE(waitFor([&] { return form->Widget()->isActiveWindow(); }));
    };
    activate();
    moveTo(onClose);
    ASSERT_TRUE(waitFor(hintOnScreen));
    // The pointer leaves the button, and the hint has to go before the rounds begin. Otherwise the
    // first round would find the old hint and fail for the wrong reason.
    moveTo(TPoint{onClose.X - 150, onClose.Y + 120});
    ASSERT_TRUE(waitFor([&] { return !hintOnScreen(); }));

    for (const char* how : {"hidden", "freed"}) {
        SCOPED_TRACE(how);
        if (!form->Visible()) {
            form->Show();
            ASSERT_TRUE(waitFor([&] { return form->Widget()->windowHandle()->isExposed(); }));
            activate();
        }
        // Onto the button and clicked at once.
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("mousemove"), QString::number(onClose.X),
                                       QString::number(onClose.Y), QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(waitFor([&] { return !form->Visible(); }));
        // This waits on the skinner, which the form owns, so it has to come before the form is
        // freed in the second round. After that the checks touch just the hint window and the
        // server.
        pastThePause();
        if (std::string(how) == "freed") {
            form.reset();
            EXPECT_TRUE(xpointer::Drain());
        }
        EXPECT_FALSE(hintOnScreen()) << "a hint without its window";
        if (!form)
            break;
    }
}

TEST_F(SkinnedForm, MissingBordersGiveAFrameOfNothing)
{
    const std::vector<skinpack::SkinEntry> entries{{"skin.ini", "[Personality]\nTopFrame=0\nLeftFrame=-3\n"}};
    // The skin names no border pictures and gives frame counts of 0 and -3. Neither may be used as
    // a divisor or turn into a negative size: the borders come out as 0 wide and the window is
    // exactly its client.
    ASSERT_TRUE(data->LoadSkin(skinpack::PackSkinFile(skinpack::WriteContainer(entries))));
    skinner->ComputeFrameMetrics();
    EXPECT_EQ(skinner->TopHeight(), 0);
    EXPECT_EQ(skinner->LeftWidth(), 0);
    finish();
    EXPECT_EQ(form->NonClientMargins(), (TRect{0, 0, 0, 0}));
    EXPECT_EQ(form->ClientWidth(), 400);
    EXPECT_EQ(grab().size(), QSize(400, 300));
}

// ---- skinned menus: popup windows, owner-drawn items, the bar, tool bars ------

namespace {

TColor coded64(int x, int y)
{
    // The colour the tiled background has at a place in a menu window. The picture repeats after
    // 64 pixels, so x = 70 gives the red of column 6, 18. The factor 3 spreads the values and
    // still fits a byte, as 63 * 3 is 189.
    return RGB(uint8_t((x % 64) * 3), uint8_t((y % 64) * 3), 90);
}

QByteArray solidStrip(int w, int h, const std::vector<QRgb>& frames)
{
    QImage image(w * int(frames.size()), h, QImage::Format_RGB32);
    for (size_t k = 0; k < frames.size(); ++k)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(int(k) * w + x, y, frames[k]);
    return skinpack::WriteBmp(image);
}

// The same values as in the text and pictures of menuSkin, so a change there has to be made here
// too. None of them has the background's blue of 90, which keeps a drawn part from being mistaken
// for background showing through.
const TColor separatorColour = RGB(10, 220, 10), selectedColour = RGB(220, 10, 10);
const TColor menuColour = RGB(200, 100, 0), barColour = RGB(40, 40, 160), hilightColour = RGB(250, 250, 0);

// Borders as the frame skin has them; a tiled, position-coded
// MenuBackground; a MenuItem strip of five 20 x 6 frames (1 see-through,
// 2 the separator, 4 the selected item); a two-frame menu bar; five-frame
// Buttons coded by frame.
QByteArray menuSkin(bool barObject)
{
    QImage background(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            background.setPixel(x, y, qRgb(x * 3, y * 3, 90));
    auto rgb = [](TColor c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); };
    QByteArray description =
        "[Personality]\n"
        "Left=left.bmp\nLeftFrame=2\nRight=right.bmp\nRightFrame=2\n"
        "Top=top.bmp\nTopFrame=2\nBottom=bottom.bmp\nBottomFrame=2\n"
        "[MenuItem]\nImage=menuitem.bmp\nLeftWidth=4\nRightWidth=2\nTrans=1\n"
        "[MenuBackground]\nImage=menubg.bmp\nTile=1\n"
        "[Buttons]\nBitmap=buttons.bmp\nNormalColour2=1 2 3\n"
        "[Colours]\nMenu=200 100 0\nMenuText=0 0 0\nHilightText=255 255 255\nButtonShadow=0 0 0\n"
        "Hilight=0 0 128\nMenubar=30 30 30\nMenuBarText=250 250 250\nButtonHilight=250 250 0\n";
    // The bar object is optional because the bar's margin depends on it: with it the first button
    // starts from its edge width of 5, without it from a fixed distance. The picture itself is
    // packed in both cases, and just the entry naming it is left out.
    if (barObject)
        description.replace("[Personality]\n", "[Personality]\nmenuBar=menubar.bmp\nTileLeftMenu=5\nTileRightMenu=5\n");
    const std::vector<skinpack::SkinEntry> entries{
        {"skin.ini", description},
        {"left.bmp", frameStrip(8, 60, 2, 10, false)},
        {"right.bmp", frameStrip(8, 60, 2, 20, false)},
        {"top.bmp", frameStrip(278, 21, 2, 30, true)},
        {"bottom.bmp", frameStrip(20, 4, 2, 40, true)},
        {"menubg.bmp", skinpack::WriteBmp(background)},
        {"menuitem.bmp", solidStrip(20, 6, {qRgb(255, 0, 255), rgb(separatorColour), qRgb(1, 1, 1),
                                            rgb(selectedColour), qRgb(2, 2, 2)})},
        {"menubar.bmp", solidStrip(20, 19, {rgb(barColour), qRgb(40, 160, 40)})},
        {"buttons.bmp", frameStrip(10, 10, 5, 70, false)},
    };
    return skinpack::PackSkinFile(skinpack::WriteContainer(entries));
}

TMenuItem* addItem(TMenuItem* Parent, const char* Caption)
{
    auto* item = new TMenuItem(nullptr);  // freed by its parent
    item->SetCaption(QString::fromUtf8(Caption));
    Parent->Add(item);
    return item;
}

// Holds a form with a main menu and two popup menus, none of them skinned yet. A test can grab
// their plain look first and call skin() when it is ready. The skinner comes from the manager
// here, not from the test, so it is null until then.
class SkinnedMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeSkinManager();
        app = std::make_unique<TApplication>(nullptr);
        app->Initialize();
        data = std::make_unique<TSkinData>(nullptr);
        data->Loading();
        ASSERT_TRUE(data->LoadSkin(menuSkin(true)));
        data->Loaded();
        data->SetSkinControls(TSkinControlTypes{xcMainMenu, xcPopupMenu, xcSystemMenu, xcToolbar});
        manager = SkinManager();
        ASSERT_NE(manager, nullptr);
        manager->SetOn(false);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(50, 60, 400, 300);
        popup1 = new TPopupMenu(form.get());
        addItem(popup1->Items(), "One");
        addItem(popup1->Items(), "-");
        addItem(popup1->Items(), "&Three")->SetChecked(true);
        addItem(popup1->Items(), "Off")->SetEnabled(false);
        popup2 = new TPopupMenu(form.get());
        // The tag tells the skin to leave this menu alone, so popup2 serves as the plain menu
        // beside the skinned popup1.
        popup2->SetTag(data->DisableTag());
        addItem(popup2->Items(), "Plain");
        addItem(popup2->Items(), "-");
        main = new TMainMenu(form.get());
        // The tests go by these positions: 0 File with a submenu, 1 an item with an empty caption,
        // 2 Help with a click and no submenu, 3 Edit with a submenu. addItem returns the new item,
        // so the inner call makes the top item and the outer one fills it.
        addItem(addItem(main->Items(), "&File"), "Open");
        addItem(main->Items(), "");
        help = addItem(main->Items(), "&Help");
        help->OnClick = TNotifyEvent::FromFunction([this](TObject*) { ++helpClicks; });
        addItem(addItem(main->Items(), "&Edit"), "Copy");
        form->SetMenu(main);
    }
    void TearDown() override
    {
        // Open menus are closed while the form that owns them is still alive. A popup may be null,
        // since one test deletes it, and its window may be null when it was never opened.
        for (TPopupMenu* p : {popup1, popup2})
            if (p != nullptr)
                if (QMenu* m = menuOf(p->Items()))
                    m->close();
        form.reset();
        data.reset();
        FreeSkinManager();
        app.reset();
    }
    void skin()
    {
        // The manager has to be on before it is given the window, and the skinning is completed
        // through the event loop. Only then can the finished skinner be looked up, and its state
        // of 1 confirms that the finish message has arrived.
        manager->SetOn(true);
        form->Show();
        manager->SkinWindow(form.get());
        QApplication::processEvents();
        skinner = manager->FindSkinner(form.get());
        ASSERT_NE(skinner, nullptr);
        ASSERT_EQ(skinner->State(), 1);
    }
    static QMenu* menuOf(const TMenuItem* Item)
    {
        // An item has a window only after its menu was opened, so null is an ordinary answer here
        // and callers that cannot be sure of an open menu test for it.
        return Item->MenuWindow() != nullptr ? Item->MenuWindow()->Menu() : nullptr;
    }
    QImage open(TPopupMenu* Menu)
    {
        Menu->Popup(100, 100);
        QApplication::processEvents();
        return grabMenu(Menu->Items());
    }
    static QImage grabMenu(const TMenuItem* Item)
    {
        return menuOf(Item)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QRect itemRect(const TMenuItem* Parent, int Index)
    {
        QMenu* m = menuOf(Parent);
        // The menu's actions are taken to match the items one to one, separators included, so an
        // item's index finds its rectangle.
        return m->actionGeometry(m->actions().at(Index));
    }
    static TColor at(const QImage& Image, int X, int Y) { return colourOf(Image.pixel(X, Y)); }
    // Bar menus now open (visible submenus of the main menu's items).
    int openBarMenus() const
    {
        int n = 0;
        for (int i = 0; i < main->Items()->Count(); ++i)
            if (QMenu* m = menuOf(main->Items()->Items(i)); m != nullptr && m->isVisible())
                ++n;
        return n;
    }
    void key(QMenu* Menu, int Key)
    {
        // The key goes straight to the open menu, where a popup receives its keys. Events are
        // handled afterwards because a switch to another menu happens later, not inside the key
        // event.
        QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
        QApplication::sendEvent(Menu, &press);
        QApplication::processEvents();
    }

    std::unique_ptr<TApplication> app;
    std::unique_ptr<TSkinData> data;
    std::unique_ptr<TForm> form;
    TSkinManage* manager = nullptr;
    TSknForm* skinner = nullptr;
    TPopupMenu* popup1 = nullptr;  // owned by the form
    TPopupMenu* popup2 = nullptr;
    TMainMenu* main = nullptr;
    TMenuItem* help = nullptr;
    int helpClicks = 0;
};

}  // namespace

TEST_F(SkinnedMenus, PopupWindowShowsTheBackgroundAndItemsFromTheSkin)
{
    skin();
    QImage shot = open(popup1);
    QMenu* m = menuOf(popup1->Items());
    ASSERT_EQ(manager->PopupSkinners().size(), 1u);
    EXPECT_TRUE(popup1->OwnerDraw());
    const int w = shot.width(), h = shot.height();
    // MenuBackground at the corners.
    EXPECT_EQ(at(shot, 0, 0), coded64(0, 0));
    EXPECT_EQ(at(shot, w - 1, h - 1), coded64(w - 1, h - 1));
    EXPECT_EQ(at(shot, w - 1, 0), coded64(w - 1, 0));
    // An idle item: its background taken from the cache where it lies (the
    // MenuItem frame 1 is see-through), away from its text.
    const QRect one = itemRect(popup1->Items(), 0);
    // The probe sits near the right side, clear of the text. Frame 1 of the item strip is all key
    // colour, so the background must show, and with the phase it has in the whole window: a
    // background started anew at the item's corner would give other colours here.
    EXPECT_EQ(at(shot, one.right() - 2, one.top() + 1), coded64(one.right() - 2, one.top() + 1));
    EXPECT_EQ(at(shot, one.right() - 2, one.bottom()), coded64(one.right() - 2, one.bottom()));
    // The separator: the frame's 6 rows at the bottom of its 8, the two
    // above them left to the background.
    const QRect line = itemRect(popup1->Items(), 1);
    ASSERT_EQ(line.height(), 8);
    EXPECT_EQ(at(shot, line.center().x(), line.top()), coded64(line.center().x(), line.top()));
    EXPECT_EQ(at(shot, line.center().x(), line.top() + 1), coded64(line.center().x(), line.top() + 1));
    for (int y = line.top() + 2; y <= line.bottom(); ++y)
        EXPECT_EQ(at(shot, line.center().x(), y), separatorColour) << y;
    // The selected item in MenuItem frame 4.
    m->setActiveAction(m->actions().at(0));
    shot = grabMenu(popup1->Items());
    EXPECT_EQ(at(shot, one.right() - 2, one.top() + 1), selectedColour);
    EXPECT_EQ(at(shot, one.left() + 1, one.bottom()), selectedColour);
}

TEST_F(SkinnedMenus, ItemBackgroundBeyondTheCacheIsTheMenuColour)
{
    skin();
    open(popup1);
    const QImage shot = grabMenu(popup1->Items());
    TMenuItem* one = popup1->Items()->Items(0);
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(40, 10);
    // Client coordinates reaching 20 pixels past the window's right edge.
    const int left = shot.width() - 3 - 20;
    // The viewport origin is shifted so that client column left falls on column 0 of the small
    // bitmap. The handler can then be given true client coordinates, which it needs to find its
    // place in the background.
    SetViewportOrgEx(target.Canvas()->Handle(), -left, 0);
    skinner->DrawMenuItemHandler(one, target.Canvas(), TRect{left, 0, left + 40, 10}, false);
    const QImage drawn = target.Image();
    EXPECT_EQ(colourOf(drawn.pixel(19, 8)), coded64(left + 19 + 3, 8 + 3));
    EXPECT_EQ(colourOf(drawn.pixel(20, 8)), menuColour);
    EXPECT_EQ(colourOf(drawn.pixel(39, 8)), menuColour);
    // A separator taller than the frame below the window: its rows come from
    // the frame only, the rest stays the Menu colour.
    TMenuItem* line = popup1->Items()->Items(1);
    TBitmap tall;
    tall.SetPixelFormat(pf24bit);
    tall.SetSize(30, 20);
    SetViewportOrgEx(tall.Canvas()->Handle(), 0, -shot.height());
    // The separator frame has 6 rows and sits at the bottom of the 20, so it fills rows 14 to 19.
    // Row 13 is above it and, being below the window, has no background to show either.
    skinner->DrawMenuItemHandler(line, tall.Canvas(), TRect{0, shot.height(), 30, shot.height() + 20}, false);
    const QImage line20 = tall.Image();
    EXPECT_EQ(colourOf(line20.pixel(15, 13)), menuColour);
    EXPECT_EQ(colourOf(line20.pixel(15, 14)), separatorColour);
    EXPECT_EQ(colourOf(line20.pixel(15, 19)), separatorColour);
}

TEST_F(SkinnedMenus, PlainPopupsAndTheSkinOffLookUnskinned)
{
    // Both menus are grabbed before any skinning, and each is closed again at once. These pictures
    // decide later whether a menu is really plain, to the pixel.
    const QImage before1 = open(popup1);
    menuOf(popup1->Items())->close();
    const QImage before2 = open(popup2);
    menuOf(popup2->Items())->close();
    skin();
    // DisableTag: neither its items nor its window are skinned.
    EXPECT_FALSE(popup2->OwnerDraw());
    EXPECT_EQ(open(popup2), before2);
    EXPECT_TRUE(manager->PopupSkinners().empty());
    menuOf(popup2->Items())->close();
    EXPECT_NE(open(popup1), before1);
    menuOf(popup1->Items())->close();
    // Skin off: both look as before, pixel for pixel.
    skinner->Unskin(true);
    manager->SetOn(false);
    EXPECT_FALSE(popup1->OwnerDraw());
    EXPECT_FALSE(popup1->Items()->Items(0)->OnDrawItem);
    EXPECT_EQ(open(popup1), before1);
    menuOf(popup1->Items())->close();
    EXPECT_EQ(open(popup2), before2);
}

TEST_F(SkinnedMenus, MeasuresAddTheSkinsRoom)
{
    skin();
    TBitmap measure;
    measure.SetSize(1, 1);
    TImageList images(nullptr);
    images.SetWidth(16);
    images.SetHeight(16);
    // Each row adds three parts: a fixed 12 for popup items or 10 for main menu items, 23 or 25
    // for the mark when the menu has no pictures, and the skin's left width of 4. A popup item
    // without pictures thus grows by 12 + 23 + 4 = 39.
    const int leftWidth = data->MenuItem->LeftWidth;
    const struct {
        bool main, withImages;
        int extra;
    } cases[] = {
        {false, false, 12 + 23 + leftWidth}, {false, true, 12 + leftWidth},
        {true, false, 10 + 25 + leftWidth},  {true, true, 10 + leftWidth},
    };
    for (const auto& c : cases) {
        TPopupMenu menu(nullptr);
        TMenuItem* item = addItem(menu.Items(), "Measured");
        menu.SetImages(c.withImages ? &images : nullptr);
        int w0 = 0, h0 = 0;
        // Measured without a handler first, with the same picture list, so w0 is the plain width
        // and the difference is just what the handler adds. The height has to stay the same.
        item->MeasureItem(measure.Canvas(), w0, h0);
        item->OnMeasureItem = c.main ? TMenuMeasureItemEvent(skinner, &TSknForm::MeasureMainMenuItem)
                                     : TMenuMeasureItemEvent(skinner, &TSknForm::MeasurePopupMenuItem);
        int w = 0, h = 0;
        item->MeasureItem(measure.Canvas(), w, h);
        EXPECT_EQ(w, w0 + c.extra) << c.main << c.withImages;
        EXPECT_EQ(h, h0);
    }
}

TEST_F(SkinnedMenus, ItemContentFollowsStateAndDirection)
{
    skin();
    TPopupMenu menu(nullptr);
    TMenuItem* item = addItem(menu.Items(), "Text");
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(200, 20);
    TCanvas* c = target.Canvas();
    auto clear = [&] {
        c->Brush()->SetColor(clWhite);
        c->FillRect(TRect{0, 0, 200, 20});
    };
    auto count = [&](TColor colour, int fromX = 0, int toX = 200) {
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = fromX; x < toX; ++x)
                n += c->Pixels(x, y) == ColorToRGB(colour);
        return n;
    };
    // "&" alone measures one line high.
    TRect r{0, 0, 100, 0};
    DrawMenuItemText(skinner, item, c, DT_SINGLELINE | DT_CALCRECT, false, r, QStringLiteral("&"));
    EXPECT_EQ(r.Height(), c->TextHeight(QStringLiteral("X")));
    // Disabled with ButtonShadow = MenuText: the system's shadow colour.
    item->SetEnabled(false);
    clear();
    // The skin gives MenuText and ButtonShadow the same black, so a disabled item drawn from them
    // would look enabled. The absence of black shows that the replacement colour was really used.
    DrawMenuItem(skinner, item, c, false, TRect{0, 0, 200, 20});
    EXPECT_GT(count(clBtnShadow), 0);
    EXPECT_EQ(count(clBlack), 0);
    item->SetEnabled(true);
    // Checked without a picture: the check mark in the glyph cell.
    item->SetChecked(true);
    clear();
    DrawMenuItem(skinner, item, c, false, TRect{0, 0, 200, 20});
    const int leftWidth = data->MenuItem->LeftWidth;
    // The 7-pixel mark is centred in the 16-pixel cell behind the left width: across 1 + 4 + 4 + 1
    // = 10, down 6 + 1 = 7, both divisions rounding down. The point 6 columns further right is the
    // tip of the mark.
    const int markX = 1 + leftWidth + (16 - 7) / 2 + 1, markY = (20 - 7) / 2 + 1;
    EXPECT_EQ(count(clBtnText, 0, 1 + leftWidth + 16), 21);  // the mark's pixels
    EXPECT_EQ(c->Pixels(markX + 6, markY), ColorToRGB(clBtnText));
    // Checked with a picture: the picture on a dithered, sunken cell.
    TImageList images(nullptr);
    images.SetWidth(16);
    images.SetHeight(16);
    TBitmap dot;
    dot.SetSize(16, 16);
    dot.Canvas()->Brush()->SetColor(clWhite);
    dot.Canvas()->FillRect(TRect{0, 0, 16, 16});
    dot.Canvas()->Brush()->SetColor(clRed);
    dot.Canvas()->FillRect(TRect{6, 6, 10, 10});
    // White is the mask colour, so only the red 4 x 4 square in the middle is drawn. The cell
    // shows around it, which lets the test look at the dither and the sunken edge.
    images.AddMasked(&dot, clWhite);
    menu.SetImages(&images);
    item->SetImageIndex(0);
    clear();
    DrawMenuItem(skinner, item, c, false, TRect{0, 0, 200, 20});
    const int cellX = 1 + leftWidth, cellY = (20 - 16) / 2;
    EXPECT_EQ(c->Pixels(cellX + 8, cellY + 8), ColorToRGB(clRed));
    EXPECT_NE(c->Pixels(cellX + 3, cellY + 3), c->Pixels(cellX + 4, cellY + 3));  // dithered
    EXPECT_EQ(c->Pixels(cellX, cellY + 8), ColorToRGB(cl3DDkShadow));             // sunken left edge
    // Right to left: the cell at the right edge, the shortcut at the left.
    menu.SetImages(nullptr);
    item->SetImageIndex(-1);
    item->SetShortCut(ShortCut('S', false, true, false));
    menu.SetRightToLeft(true);
    clear();
    // The glyph cell moves to the last 1 + 4 + 16 = 21 columns, where the same 21 mark pixels are
    // expected. The shortcut's text takes the other end and must leave the first 11 columns free.
    DrawMenuItem(skinner, item, c, false, TRect{0, 0, 200, 20});
    EXPECT_EQ(count(clBtnText, 200 - 1 - leftWidth - 16, 200), 21);
    EXPECT_GT(count(clBlack, 11, 60), 0);
    EXPECT_EQ(count(clBlack, 0, 11), 0);
}

TEST_F(SkinnedMenus, BarButtonsLayOutFromTheMarginAndTakeTheFormsBar)
{
    skin();
    TSknMenu* bar = skinner->MenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(main->BarAttached());
    EXPECT_EQ(skinner->MenuHeight(), GetSystemMetrics(SM_CYMENU));
    ASSERT_EQ(bar->ButtonCount(), 4);
    TBitmap measure;
    measure.SetSize(1, 1);
    auto textWidth = [&](const char* caption) {
        TRect r{0, 0, 0, 0};
        measure.Canvas()->TextRect(r, QString::fromLatin1(caption), DT_SINGLELINE | DT_CALCRECT);
        return r.Width();
    };
    bar->Layout();
    // With this skin that is 8 + 5 + 4 = 17. A button is its caption's width plus 10, and the
    // buttons follow one another without a gap.
    const int left = skinner->LeftWidth() + 5 + 4;  // the bar object's LeftWidth + 4
    EXPECT_EQ(bar->Buttons(0)->Rect.Left, left);
    EXPECT_EQ(bar->Buttons(0)->Rect.Width(), textWidth("&File") + 10);
    EXPECT_EQ(bar->Buttons(1)->Rect.Width(), 0);
    EXPECT_EQ(bar->Buttons(2)->Rect.Left, bar->Buttons(0)->Rect.Right);
    EXPECT_EQ(bar->Buttons(0)->Rect.Height(), skinner->MenuHeight() - 1);
    // The item with the empty caption has a button of no width, so it shares its left side with
    // the next one. The search must not stop at it, or Help could not be reached at its first
    // column.
    EXPECT_EQ(bar->ButtonAt(TPoint{bar->Buttons(1)->Rect.Left, bar->Buttons(1)->Rect.Top + 2}), bar->Buttons(2));
    EXPECT_EQ(bar->ButtonAt(TPoint{left + 2, skinner->TopHeight() + 2}), bar->Buttons(0));
    // The bar's colour from frame 1 of its object, behind the captions.
    const QImage shot = form->Widget()->grab().toImage();
    EXPECT_EQ(colourOf(shot.pixel(form->Width() - skinner->RightWidth() - 20, skinner->TopHeight() + 2)), barColour);
    // Without a bar object: 6 pixels.
    data->MenuBar.reset();
    bar->Layout();
    EXPECT_EQ(bar->Buttons(0)->Rect.Left, skinner->LeftWidth() + 6);
    // Unskinned, the form has its own bar back.
    skinner->Unskin(false);
    EXPECT_TRUE(main->BarAttached());
}

TEST_F(SkinnedMenus, BarButtonsOpenTheirMenusAndSwitchByKeysAndPointer)
{
    skin();
    TSknMenu* bar = skinner->MenuBar();
    TMenuItem* file = main->Items()->Items(0);
    TMenuItem* edit = main->Items()->Items(3);
    // An item without sub-items runs its click and opens nothing.
    EXPECT_FALSE(skinner->ShowMenuButton(bar->Buttons(2)));
    EXPECT_EQ(helpClicks, 1);
    EXPECT_FALSE(skinner->BarMenuOpen());
    EXPECT_EQ(openBarMenus(), 0);

    ASSERT_TRUE(skinner->ShowMenuButton(bar->Buttons(0)));
    QApplication::processEvents();
    EXPECT_TRUE(menuOf(file)->isVisible());
    EXPECT_TRUE(manager->MenuBarOpen());
    EXPECT_EQ(manager->PopupSkinners().size(), 1u);
    EXPECT_TRUE(main->OwnerDraw());  // its items drawn from the skin
    // A second open while one is open opens nothing.
    EXPECT_FALSE(skinner->ShowMenuButton(bar->Buttons(3)));
    EXPECT_EQ(openBarMenus(), 1);
    // Left on the first wraps to the last.
    key(menuOf(file), Qt::Key_Left);
    EXPECT_EQ(skinner->TrackedButton(), 3);
    EXPECT_TRUE(menuOf(edit)->isVisible());
    EXPECT_EQ(openBarMenus(), 1);
    // Right on an item without sub-items wraps from the last to the first.
    key(menuOf(edit), Qt::Key_Right);
    EXPECT_EQ(skinner->TrackedButton(), 0);
    EXPECT_EQ(openBarMenus(), 1);
    // The pointer onto another button switches to it.
    const TRect r = bar->Buttons(3)->Rect;
    const QPoint g = form->Widget()->mapToGlobal(QPoint(r.Left + 3, r.Top + 3));
    // While a popup is open it receives the mouse events, even those outside it. The move is
    // therefore sent to the File menu with a local point outside it, and the global point is what
    // finds the Edit button.
    QMouseEvent move(QEvent::MouseMove, QPointF(-5, -5), QPointF(g), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(menuOf(file), &move);
    QApplication::processEvents();
    EXPECT_EQ(skinner->TrackedButton(), 3);
    EXPECT_EQ(openBarMenus(), 1);
    // Switches that arrive before the menu closed open one menu: the last asked.
    skinner->SwitchToMenuButton(bar->Buttons(0));
    skinner->SwitchToMenuButton(bar->Buttons(2));
    skinner->SwitchToMenuButton(bar->Buttons(0));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(skinner->TrackedButton(), 0);
    EXPECT_EQ(openBarMenus(), 1);
    // Escape closes it; the bar menu counts as closed.
    menuOf(file)->close();
    QApplication::processEvents();
    EXPECT_FALSE(skinner->BarMenuOpen());
    EXPECT_FALSE(manager->MenuBarOpen());
    EXPECT_EQ(openBarMenus(), 0);
}

TEST_F(SkinnedMenus, AltKeysOpenButtonsAndTheSystemMenu)
{
    skin();
    const LPARAM alt = KF_ALTDOWN_LPARAM, ctrlAlt = KF_ALTDOWN_LPARAM | (LPARAM(1) << 27);
    // The same key with the control mark set is not a menu key: the answer is 0 and nothing opens.
    // With alt alone the 'e' finds the mnemonic of &Edit and the answer is 1, so the key counts as
    // used.
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'e', ctrlAlt), 0);
    QApplication::processEvents();
    EXPECT_EQ(openBarMenus(), 0);
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'e', alt), 1);
    QApplication::processEvents();
    EXPECT_EQ(skinner->TrackedButton(), 3);
    menuOf(main->Items()->Items(3))->close();
    QApplication::processEvents();
    // F10 or Alt alone: the first button.
    form->Perform(WM_SYSCOMMAND, SC_KEYMENU, 0);
    QApplication::processEvents();
    EXPECT_EQ(skinner->TrackedButton(), 0);
    menuOf(main->Items()->Items(0))->close();
    QApplication::processEvents();
    // The same from the keyboard: Alt+E, then Alt pressed and released alone.
    auto press = [&](int Key, Qt::KeyboardModifiers Mods, QEvent::Type Type = QEvent::KeyPress) {
        QKeyEvent e(Type, Key, Mods);
        QApplication::sendEvent(form->Widget(), &e);
        QApplication::processEvents();
    };
    press(Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(skinner->TrackedButton(), 3);
    menuOf(main->Items()->Items(3))->close();
    QApplication::processEvents();
    // Alt opens the bar on its release and only when no other key came between, so both events are
    // sent. In Alt+E above, the letter opens the menu by itself.
    press(Qt::Key_Alt, Qt::AltModifier);
    press(Qt::Key_Alt, Qt::NoModifier, QEvent::KeyRelease);
    EXPECT_EQ(skinner->TrackedButton(), 0);
    menuOf(main->Items()->Items(0))->close();
    QApplication::processEvents();
    // Alt+Space: the skinned system menu at the client's top-left.
    form->Perform(WM_SYSCOMMAND, SC_KEYMENU, ' ');
    QApplication::processEvents();
    ASSERT_NE(skinner->SystemPopupMenu(), nullptr);
    QMenu* system = menuOf(skinner->SystemPopupMenu()->Items());
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->isVisible());
    EXPECT_EQ(manager->PopupSkinners().size(), 1u);
    system->close();
}

TEST_F(SkinnedMenus, ToolBarButtonFramesFollowTheDrawState)
{
    skin();
    auto* toolbar = new TToolBar(form.get());
    toolbar->SetParent(form.get());
    auto* button = new TToolButton(form.get());
    button->SetParent(toolbar);
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(toolbar->Width(), toolbar->Height());
    // Three pixels inside the button, past the one-pixel margin the frame leaves free and clear of
    // its edges, so the probe reads the flat colour of the frame.
    const TPoint probe{button->Left() + 3, button->Top() + 3};
    const struct {
        TCustomDrawState state;
        int frame;  // 0: no skin
    } cases[] = {
        {TCustomDrawState{cdsSelected, cdsHot}, 2}, {TCustomDrawState{cdsFocused}, 4}, {TCustomDrawState{cdsHot}, 4},
        {TCustomDrawState{cdsGrayed}, 0},          {TCustomDrawState{cdsDisabled}, 0}, {TCustomDrawState{cdsDefault}, 1},
        {TCustomDrawState{}, 0},
    };
    for (const auto& c : cases) {
        target.Canvas()->Brush()->SetColor(clWhite);
        target.Canvas()->FillRect(TRect{0, 0, target.Width(), target.Height()});
        // The drawing goes through the tool bar's own canvas, so that canvas is pointed at the
        // bitmap for the call and let go afterwards. The bitmap is wiped to white first, which is
        // what a state without a frame must leave behind.
        toolbar->Canvas()->SetHandle(target.Canvas()->Handle());
        bool defaultDraw = true;
        DrawToolButtonSkin(skinner, toolbar, button, c.state, defaultDraw);
        toolbar->Canvas()->SetHandle(nullptr);
        // Stays true in each case, so the tool bar still draws the caption and picture itself, on
        // top of the skin's frame.
        EXPECT_TRUE(defaultDraw);
        const QRgb expected = c.frame == 0 ? qRgb(255, 255, 255) : codedFrame(70, c.frame);
        EXPECT_EQ(target.Canvas()->Pixels(probe.X, probe.Y), colourOf(expected)) << c.frame;
        // The frame keeps one pixel clear around the button.
        EXPECT_EQ(target.Canvas()->Pixels(button->Left(), button->Top()), clWhite);
    }
    // Frame 1 gives the caption the skin's NormalColour2.
    bool defaultDraw = true;
    toolbar->Canvas()->SetHandle(target.Canvas()->Handle());
    DrawToolButtonSkin(skinner, toolbar, button, TCustomDrawState{cdsDefault}, defaultDraw);
    // The colour is read before the handle is taken away, while the canvas is as the drawing left
    // it. It is the NormalColour2 entry of the Buttons section, 1 2 3.
    EXPECT_EQ(toolbar->Canvas()->Font()->Color(), RGB(1, 2, 3));
    toolbar->Canvas()->SetHandle(nullptr);
    // xoToolbarButton leaves tool bars alone.
    data->SetOptions(TSkinOptions{xoToolbarButton});
    target.Canvas()->FillRect(TRect{0, 0, target.Width(), target.Height()});
    toolbar->Canvas()->SetHandle(target.Canvas()->Handle());
    // The hot state gave frame 4 in the loop above, so a probe that stays white can only come from
    // the option.
    DrawToolButtonSkin(skinner, toolbar, button, TCustomDrawState{cdsHot}, defaultDraw);
    toolbar->Canvas()->SetHandle(nullptr);
    EXPECT_EQ(target.Canvas()->Pixels(probe.X, probe.Y), clWhite);
}

TEST_F(SkinnedMenus, AMenuFreedWhileOpenTakesItsSkinnerWithIt)
{
    skin();
    open(popup1);
    ASSERT_EQ(manager->PopupSkinners().size(), 1u);
    delete popup1;
    // Set to null so that TearDown does not ask the deleted menu for its window. The skinner of
    // the open popup has to leave the manager's list with the menu, because the unskinning that
    // follows would otherwise reach for a window that is gone.
    popup1 = nullptr;
    EXPECT_TRUE(manager->PopupSkinners().empty());
    // Unskinning afterwards touches nothing of it.
    skinner->Unskin(true);
}

// ---- which skinner each control gets ----------------------------------------------

#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/RadioGroup.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "skin/SknSubClass.h"

namespace {

// Attaches a skinner straight to a form and skins its controls on request, with the manager left
// out. The tests add controls first, then call skinAll and read the class of the skinner each one
// got.
class SkinnerAssignment : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeSkinManager();
        app = std::make_unique<TApplication>(nullptr);
        app->Initialize();
        data = std::make_unique<TSkinData>(nullptr);
        data->Loading();
        ASSERT_TRUE(data->LoadSkin(menuSkin(false)));
        data->Loaded();
        data->SetSkinControls(TSkinControlTypes{xcButton, xcBitBtn, xcCheckBox, xcRadioButton, xcSpeedButton});
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(50, 60, 400, 300);
        skinner = new TSknForm(form.get());  // the form owns it
        skinner->AttachForm(form.get(), data.get());
    }
    void TearDown() override
    {
        form.reset();
        data.reset();
        FreeSkinManager();
        app.reset();
    }
    template <class T>
    T* add(TWinControl* Parent, const char* Name = nullptr)
    {
        // The form owns the control and frees it, while Parent only decides where it is shown. The
        // two differ for controls inside a panel or group.
        auto* c = new T(form.get());  // the form owns it
        c->SetParent(Parent);
        if (Name != nullptr)
            c->SetName(QString::fromLatin1(Name));
        return c;
    }
    String skinnerOf(TControl* C) const
    {
        // A control without a skinner reads as "-", so the plain case can be compared like any
        // class name.
        TSkinControl* s = skinner->FindControlSkinner(C);
        return s != nullptr ? s->ClassName() : String::fromLatin1("-");
    }
    void skinAll()
    {
        // The form is shown and its events handled before the controls are skinned, so they are
        // skinned as controls of a window that is already on screen.
        form->Show();
        QApplication::processEvents();
        skinner->SkinChildControls();
    }
    std::unique_ptr<TApplication> app;
    std::unique_ptr<TSkinData> data;
    std::unique_ptr<TForm> form;
    TSknForm* skinner = nullptr;
};

// A panel of another library, named in the Skin3rd map.
class TOtherPanel : public TPanel {
public:
    using TPanel::TPanel;
    String ClassName() const override { return String::fromLatin1("TOtherPanel"); }
};

class TOtherButton : public TButton {
public:
    using TButton::TButton;
    String ClassName() const override { return String::fromLatin1("TOtherButton"); }
};

// A form that publishes whether it scrolls.
class TScrollingForm : public TForm {
public:
    using TForm::TForm;
    String ClassName() const override { return String::fromLatin1("TScrollingForm"); }
    // AutoScroll belongs to this class alone and the skinner does not know the class. It can reach
    // the property by name through this description, which also names the parent's, so inherited
    // properties stay available.
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        using C = TScrollingForm;
        static const TClassInfo info = TClassInfoBuilder<C>("TScrollingForm", &TCustomForm::StaticClassInfo())
                                           .Bool("AutoScroll", &C::AutoScroll, &C::SetAutoScroll, true)
                                           .Build();
        return info;
    }
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool Value) { FAutoScroll = Value; }

private:
    bool FAutoScroll = true;
};

}  // namespace

TEST_F(SkinnerAssignment, BuiltInTableByClassAndKind)
{
    auto* button = add<TButton>(form.get());
    auto* bit = add<TBitBtn>(form.get());
    auto* check = add<TCheckBox>(form.get());
    auto* radio = add<TRadioButton>(form.get());
    auto* speed = add<TSpeedButton>(form.get());
    auto* edit = add<TEdit>(form.get());
    auto* group = add<TRadioGroup>(form.get());
    // The group makes its radio buttons from the strings. They are controls of their own inside
    // the group, and each must get a skinner although the test never added it to the form.
    group->Items()->Add(QStringLiteral("a"));
    group->Items()->Add(QStringLiteral("b"));
    skinAll();
    EXPECT_EQ(skinnerOf(button), QStringLiteral("TSkinButton"));
    EXPECT_EQ(skinnerOf(bit), QStringLiteral("TSkinBitButton"));
    EXPECT_EQ(skinnerOf(check), QStringLiteral("TSkinCheckBox"));
    EXPECT_EQ(skinnerOf(radio), QStringLiteral("TSkinRadioButton"));
    EXPECT_EQ(skinnerOf(speed), QStringLiteral("TSkinSpeedButton"));
    EXPECT_EQ(skinnerOf(edit), QStringLiteral("-"));  // xcEdit is off
    EXPECT_EQ(skinnerOf(group->Buttons(0)), QStringLiteral("TSkinRadioButton"));
    EXPECT_EQ(skinnerOf(group->Buttons(1)), QStringLiteral("TSkinRadioButton"));
    // Asked again, nothing is attached twice.
    const size_t count = skinner->ControlSkinners().size();
    // Skinning runs again whenever controls may have been added, so it has to pass over those that
    // already have a skinner. A second one would change the count.
    skinner->SkinChildControls();
    EXPECT_EQ(skinner->ControlSkinners().size(), count);
}

TEST_F(SkinnerAssignment, BitButtonWithoutItsKindStaysPlainEvenWithButtons)
{
    // Just the kind for plain buttons is on. A bit button is asked for by its own kind and must
    // not slip in with the plain ones.
    data->SetSkinControls(TSkinControlTypes{xcButton});
    auto* bit = add<TBitBtn>(form.get());
    auto* button = add<TButton>(form.get());
    skinAll();
    EXPECT_EQ(skinnerOf(bit), QStringLiteral("-"));
    EXPECT_EQ(skinnerOf(button), QStringLiteral("TSkinButton"));
}

TEST_F(SkinnerAssignment, DisableTagKeepsControlsAndAGroupsButtonsPlain)
{
    auto* button = add<TButton>(form.get());
    button->SetTag(data->DisableTag());
    auto* group = add<TRadioGroup>(form.get());
    group->Items()->Add(QStringLiteral("a"));
    // The tag is set on the group alone. Its inner button has to end up with the same tag, as the
    // last check shows, or it would be skinned inside a plain group.
    group->SetTag(data->DisableTag());
    skinAll();
    EXPECT_EQ(skinnerOf(button), QStringLiteral("-"));
    EXPECT_EQ(skinnerOf(group->Buttons(0)), QStringLiteral("-"));
    EXPECT_EQ(group->Buttons(0)->Tag(), data->DisableTag());
}

TEST_F(SkinnerAssignment, ApplicationDecidesFirst)
{
    auto* mine = add<TButton>(form.get());
    auto* none = add<TButton>(form.get());
    auto* other = add<TButton>(form.get());
    TComponent* stranger = new TComponent(form.get());  // the form owns it
    std::vector<String> classes;
    // The handler's last parameter is the answer. Left null, the built-in rules go on; a control
    // skinner is taken as it is; any other component keeps the control plain. The test has one
    // button for each of the three answers.
    data->OnSkinControl = TOnSkinControl::FromFunction(
        [&](TComponent*, TSkinData*, TControl*, TControl* Control, String ControlClass, TComponent*& Skinned) {
            classes.push_back(ControlClass);
            if (Control == mine)
                Skinned = std::make_unique<TSkinCheckBox>(Control).release();  // the control owns it
            else if (Control == other)
                Skinned = stranger;
        });
    skinAll();
    EXPECT_EQ(skinnerOf(mine), QStringLiteral("TSkinCheckBox"));
    EXPECT_EQ(skinnerOf(none), QStringLiteral("TSkinButton"));  // nil: the built-in rules
    EXPECT_EQ(skinnerOf(other), QStringLiteral("-"));           // not a skinner: left plain
    // The class name reaches the handler in capitals, so a handler that compares names has to do
    // so in capitals too.
    EXPECT_NE(std::find(classes.begin(), classes.end(), QStringLiteral("TBUTTON")), classes.end());
}

TEST_F(SkinnerAssignment, Skin3rdFirstMatchWinsAndNilKeepsPlain)
{
    data->SetSkinControls(TSkinControlTypes{xcButton, xcPanel, xcCheckBox});
    TStringList map;
    // Two entries fit the button, as names are compared without regard to case, and the first one
    // decides. TOtherPanelX is a longer name that must not be taken for TOtherPanel, and nil means
    // that the control is known and stays plain.
    map.Add(QStringLiteral("TOtherButton=checkbox"));
    map.Add(QStringLiteral("totherbutton=button"));
    map.Add(QStringLiteral("TOtherPanel=nil"));
    map.Add(QStringLiteral("TOtherPanelX=panel"));
    data->SetSkin3rd(&map);
    auto* button = add<TOtherButton>(form.get());
    auto* panel = add<TOtherPanel>(form.get());
    auto* inside = add<TCheckBox>(panel);
    skinAll();
    EXPECT_EQ(skinnerOf(button), QStringLiteral("TSkinCheckBox"));
    EXPECT_EQ(skinnerOf(panel), QStringLiteral("-"));
    // Its children are reached on their own (in tab order).
    EXPECT_EQ(skinnerOf(inside), QStringLiteral("TSkinCheckBox"));
    // True says that the map has an entry for the class, and nil counts as one, so no built-in
    // rule is tried after it. False leaves the control to those rules.
    EXPECT_TRUE(skinner->MapBySkin3rd(QStringLiteral("TOTHERPANEL"), panel));
    EXPECT_FALSE(skinner->MapBySkin3rd(QStringLiteral("TNOTLISTED"), panel));
}

// Owner-drawn menu items go with a form that does not scroll: a form that
// publishes AutoScroll stops scrolling when the skin draws its menu items,
// and keeps it otherwise.
TEST_F(SkinnerAssignment, AFormStopsScrollingOnlyForOwnerDrawnMenuItems)
{
    for (const bool menuItems : {true, false}) {
        SCOPED_TRACE(menuItems);
        // The kinds are set before the skinner is attached, because attaching is the moment at
        // which scrolling is turned off. The form starts each round with AutoScroll true and is
        // neither shown nor finished.
        data->SetSkinControls(menuItems ? TSkinControlTypes{xcMenuItem, xcButton} : TSkinControlTypes{xcButton});
        TScrollingForm scrolling(nullptr);
        auto* s = new TSknForm(&scrolling);  // the form owns it
        s->AttachForm(&scrolling, data.get());
        EXPECT_EQ(scrolling.AutoScroll(), !menuItems);
    }
}

// Controls put into the window after its controls were skinned, also inside
// a part of it, are skinned once the event loop comes round.
TEST_F(SkinnerAssignment, ControlsAddedLaterAreSkinnedToo)
{
    auto* panel = add<TPanel>(form.get());
    skinAll();
    auto* direct = add<TButton>(form.get());
    auto* inside = add<TRadioButton>(panel);
    // New controls are not skinned inside SetParent but from the event loop, which gives the
    // program time to set them up first. One goes directly into the form and one into a panel, so
    // additions are noticed at both depths.
    QApplication::processEvents();
    EXPECT_EQ(skinnerOf(direct), QStringLiteral("TSkinButton"));
    EXPECT_EQ(skinnerOf(inside), QStringLiteral("TSkinRadioButton"));
}

TEST_F(SkinnerAssignment, UnskinGivesEveryControlItsLookBack)
{
    auto* button = add<TButton>(form.get());
    button->SetBounds(10, 10, 80, 25);
    form->Show();
    QApplication::processEvents();
    // The plain picture has to be taken before the controls are skinned, on a shown form. The
    // check that the skinned picture differs from it keeps the final comparison from passing when
    // the skin never drew anything.
    const QImage plain = button->Widget()->grab().toImage();
    skinner->SkinChildControls();
    QApplication::processEvents();
    EXPECT_NE(button->Widget()->grab().toImage(), plain);
    skinner->Unskin(true);
    QApplication::processEvents();
    EXPECT_TRUE(skinner->ControlSkinners().empty());
    // A skinned control would answer this question through its skinner. The 0 shows that the
    // control's messages no longer pass through one, beyond the list being empty.
    EXPECT_EQ(button->Perform(SKIN_QUERY_SKINNED), 0);
    EXPECT_EQ(button->Widget()->grab().toImage(), plain);
}
