/*
 * Exercises fonts, pens, brushes, canvases, bitmaps, pictures and icons by setting properties or
 * drawing, then reading back property values, handle records, pixels or streamed images. The tests
 * share no objects, so they can run in any order. Drawing goes to in-memory images, reached
 * through a bitmap's own canvas or a device context attached to a canvas, and is checked pixel by
 * pixel. Stream tests write, rewind to position 0 and read into a fresh object, so nothing left in
 * the writer can satisfy a check. Fonts rest on Qt, which needs a QGuiApplication to exist before
 * fonts are used.
 */
#include <QFontMetrics>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/PngImage.h"

namespace {

// Receives change events and counts them. The event is bound to the counter's address, so the
// tests declare the counter before the object that notifies it, and it is destroyed after that
// object.
struct ChangeCounter : TObject {
    int Count = 0;
    void Changed(TObject*) { ++Count; }
};

TEST(GraphicsTest, FontSizeAndHeightAreTiedAt96Dpi)
{
    struct Case {
        int Size;
        int Height;
    };
    // The height is the size in points times 96/72, rounded and negated: 8 points give 10.67, so
    // -11, and 10 points give 13.33, so -13.
    const Case cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {18, -24}};
    for (const Case& c : cases) {
        TFont f;
        f.SetSize(c.Size);
        EXPECT_EQ(f.Height(), c.Height) << c.Size;
        // Going back multiplies by 72/96 and has to round as well: 11 pixels are 8.25 points, read
        // as 8, and 13 pixels are 9.75, read as 10.
        f.SetHeight(c.Height);
        EXPECT_EQ(f.Size(), c.Size) << c.Size;
        EXPECT_EQ(f.QtFont().pixelSize(), -c.Height) << c.Size;
    }
    // A positive height is the cell: ascent plus descent.
    TFont cell;
    cell.SetHeight(20);
    EXPECT_NEAR(QFontMetrics(cell.QtFont()).height(), 20, 1);
}

TEST(GraphicsTest, FontDefaultsAndQtFontFollowTheProperties)
{
    TFont f;
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Color(), clWindowText);
    EXPECT_EQ(f.Name(), QStringLiteral("DejaVu Sans"));
    // The strategy is a set of flags, so only the one bit is tested; others may be set beside it.
    EXPECT_EQ(f.QtFont().styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
    f.SetStyle(TFontStyles{fsBold, fsUnderline});
    const QFont q = f.QtFont();
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.italic());
    f.SetQuality(fqAntialiased);
    EXPECT_EQ(f.QtFont().styleStrategy() & QFont::NoAntialias, 0);
}

TEST(GraphicsTest, ChangeEventsFireOncePerRealChange)
{
    ChangeCounter counter;
    TFont font;
    font.OnChange = TNotifyEvent(&counter, &ChangeCounter::Changed);
    font.SetSize(8);  // already -11
    EXPECT_EQ(counter.Count, 0);
    font.SetHeight(-20);
    font.SetName(QStringLiteral("DejaVu Sans Mono"));
    font.SetStyle(TFontStyles{fsItalic});
    font.SetColor(clRed);
    font.SetColor(clRed);
    // The four are the height, the name, the style and the first clRed; setting the same colour
    // again is silent.
    EXPECT_EQ(counter.Count, 4);
    TFont other;
    other.SetHeight(-30);
    // Assign changes several properties but notifies once. The colour falls back to clWindowText
    // because the source font still has its default.
    font.Assign(&other);
    EXPECT_EQ(counter.Count, 5);
    EXPECT_EQ(font.Height(), -30);
    EXPECT_EQ(font.Color(), clWindowText);

    ChangeCounter brushCount;
    TBrush brush;
    brush.OnChange = TNotifyEvent(&brushCount, &ChangeCounter::Changed);
    brush.SetStyle(bsClear);
    brush.SetColor(clWhite);  // same colour, yet it makes the brush solid again
    EXPECT_EQ(brush.Style(), bsSolid);
    EXPECT_EQ(brushCount.Count, 2);

    ChangeCounter penCount;
    TPen pen;
    pen.OnChange = TNotifyEvent(&penCount, &ChangeCounter::Changed);
    pen.SetWidth(0);  // stored as 1: no change
    EXPECT_EQ(pen.Width(), 1);
    pen.SetMode(pmXor);
    EXPECT_EQ(penCount.Count, 1);
}

TEST(GraphicsTest, FontPropertiesAreReachableByName)
{
    TFont f;
    // The lower-case spelling is deliberate in what it checks: the lookup ignores case. The setter
    // takes the same path as SetSize, so the height follows, 10 points giving -13.
    const TPropInfo* size = TFont::StaticClassInfo().FindProp(QStringLiteral("size"));
    ASSERT_NE(size, nullptr);
    size->Setter(&f, TPropValue(int64_t(10)));
    EXPECT_EQ(f.Height(), -13);
    const TPropInfo* style = TFont::StaticClassInfo().FindProp(QStringLiteral("Style"));
    ASSERT_NE(style, nullptr);
    // A set property travels as an integer holding its bits, one for each member.
    style->Setter(&f, TPropValue(int64_t(TFontStyles{fsBold}.Bits())));
    EXPECT_TRUE(f.Style().Contains(fsBold));
}

TEST(GraphicsTest, HandlesDescribeTheirObjectAsItIsAndNameNothingOnceItHasGone)
{
    LOGFONTW lf;
    {
        TFont font;
        font.SetName(QStringLiteral("A face name longer than thirty-one characters"));
        font.SetHeight(-13);
        font.SetStyle({fsBold, fsUnderline});
        font.SetOrientation(900);
        font.SetPitch(fpFixed);
        font.SetCharset(204);
        const HFONT handle = font.Handle();
        EXPECT_EQ(font.Handle(), handle);  // one handle for the object's life
        ASSERT_TRUE(GetObject(handle, lf));
        EXPECT_EQ(lf.lfHeight, -13);
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
        EXPECT_EQ(lf.lfItalic, 0);
        EXPECT_EQ(lf.lfUnderline, 1);
        // Windows counts this angle in tenths of a degree, so 900 is a quarter turn.
        EXPECT_EQ(lf.lfEscapement, 900);
        EXPECT_EQ(lf.lfCharSet, 204);
        EXPECT_EQ(lf.lfPitchAndFamily, FIXED_PITCH);
        // The record's face name has room for 32 UTF-16 units including the final zero, so 31
        // characters of the name remain, ending with the hyphen.
        EXPECT_EQ(String::fromUtf16(lf.lfFaceName), QStringLiteral("A face name longer than thirty-"));
        font.SetStyle({});
        ASSERT_TRUE(GetObject(handle, lf));  // read when asked, not when made
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        // A handle of one kind names nothing of another.
        LOGPEN lp;
        // A marker value: a refused GetObject must leave the caller's record untouched.
        lp.lopnColor = 0x123456;
        // The cast gets past the compiler's type check, so the refusal has to come from the lookup
        // at run time.
        EXPECT_FALSE(GetObject(reinterpret_cast<HPEN>(handle), lp));
        EXPECT_EQ(lp.lopnColor, TColor(0x123456));
        // The font goes; its handle names nothing and the record stays.
        lf.lfHeight = 77;
        // This font lives on the heap so that it can be destroyed while its handle value is still
        // at hand.
        std::unique_ptr<TFont> gone = std::make_unique<TFont>();
        const HFONT stale = gone->Handle();
        gone.reset();
        EXPECT_FALSE(GetObject(stale, lf));
        EXPECT_EQ(lf.lfHeight, 77);
    }

    TPen pen;
    pen.SetColor(clBtnFace);
    pen.SetWidth(3);
    pen.SetStyle(psDashDot);
    LOGPEN lp;
    ASSERT_TRUE(GetObject(pen.Handle(), lp));
    EXPECT_EQ(lp.lopnStyle, PS_DASHDOT);
    EXPECT_EQ(lp.lopnWidth.X, 3);
    // clBtnFace names a system colour; the record holds the actual RGB value it resolves to.
    EXPECT_EQ(lp.lopnColor, ColorToRGB(clBtnFace));

    // The hatch field matters only for BS_HATCHED; solid and clear brushes report 0 there.
    const struct {
        TBrushStyle style;
        uint32_t lbStyle;
        uintptr_t hatch;
    } brushes[] = {
        {bsSolid, BS_SOLID, 0}, {bsClear, BS_NULL, 0}, {bsHorizontal, BS_HATCHED, HS_HORIZONTAL},
        {bsFDiagonal, BS_HATCHED, HS_FDIAGONAL}, {bsDiagCross, BS_HATCHED, HS_DIAGCROSS},
    };
    for (const auto& c : brushes) {
        TBrush brush;
        // The colour must be set before the style. Setting a colour makes a clear brush solid
        // again, so in the other order the bsClear case would report BS_SOLID.
        brush.SetColor(clRed);
        brush.SetStyle(c.style);
        LOGBRUSH lb;
        ASSERT_TRUE(GetObject(brush.Handle(), lb));
        EXPECT_EQ(lb.lbStyle, c.lbStyle) << c.style;
        EXPECT_EQ(lb.lbHatch, c.hatch) << c.style;
        // A TColor keeps red in its lowest byte, so 0x0000FF is clRed. The clear brush reports its
        // colour too.
        EXPECT_EQ(lb.lbColor, TColor(0x0000FF));
    }
    TBrush patterned;
    TBitmap tile;
    tile.SetSize(8, 8);
    patterned.SetBitmap(&tile);
    LOGBRUSH lb;
    ASSERT_TRUE(GetObject(patterned.Handle(), lb));
    EXPECT_EQ(lb.lbStyle, BS_PATTERN);
}

TEST(GraphicsTest, CanvasWithoutHandleRefusesToDraw)
{
    TCanvas canvas;
    EXPECT_FALSE(canvas.HandleAllocated());
    EXPECT_THROW(canvas.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
}

TEST(GraphicsTest, CanvasDrawsWithItsObjectsOnAnAttachedContext)
{
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    TDeviceContext dc(&image);
    TCanvas canvas;
    canvas.SetHandle(&dc);
    canvas.Brush()->SetColor(clYellow);
    canvas.Pen()->SetColor(clBlue);
    // The right and bottom edges are exclusive: the outline covers 0 to 9, so (10, 10) keeps the
    // white of the image.
    canvas.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.Pixels(5, 5), clYellow);

    // Text is drawn in the font colour over the brush, or over nothing.
    canvas.Font()->SetColor(clRed);
    canvas.Brush()->SetColor(clLime);
    canvas.TextOut(20, 0, QStringLiteral("M"));
    // The corner of the text cell holds no ink, so it shows the brush colour filled in behind the
    // letter.
    EXPECT_EQ(canvas.Pixels(20, 0), clLime);
    const TSize ext = canvas.TextExtent(QStringLiteral("M"));
    // Where the ink falls depends on the font, so one pure red pixel anywhere in the cell is
    // enough. An exact match can be expected because fonts are not antialiased by default.
    bool red = false;
    for (int y = 0; y < ext.cy; ++y)
        for (int x = 20; x < 20 + ext.cx; ++x)
            red = red || canvas.Pixels(x, y) == clRed;
    EXPECT_TRUE(red);
    canvas.Brush()->SetStyle(bsClear);
    canvas.TextOut(40, 0, QStringLiteral("M"));
    EXPECT_EQ(canvas.Pixels(40, 0), clWhite);

    TRect clip = canvas.ClipRect();
    EXPECT_EQ(clip, Rect(0, 0, 60, 30));
    // Detaches the canvas while the device context and the image still exist.
    canvas.SetHandle(nullptr);
    EXPECT_FALSE(canvas.HandleAllocated());
}

TEST(GraphicsTest, CanvasLockIsRecursive)
{
    TCanvas canvas;
    canvas.Lock();
    canvas.Lock();
    EXPECT_EQ(canvas.LockCount(), 2);
    // The thread already holding the lock gets it a third time, which is why three Unlock calls
    // follow.
    EXPECT_TRUE(canvas.TryLock());
    canvas.Unlock();
    canvas.Unlock();
    canvas.Unlock();
    EXPECT_EQ(canvas.LockCount(), 0);
}

TEST(GraphicsTest, BitmapCanvasDrawsOnTheBitmapAcrossResizes)
{
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    bitmap.Canvas()->Brush()->SetColor(clRed);
    bitmap.Canvas()->FillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(bitmap.Pixels(4, 4), clRed);
    EXPECT_EQ(bitmap.Pixels(5, 5), clWhite);
    bitmap.SetSize(20, 20);
    // The brush is not set again: the canvas keeps its red brush across the resize, and the bitmap
    // keeps its earlier pixels.
    bitmap.Canvas()->FillRect(Rect(15, 15, 20, 20));
    EXPECT_EQ(bitmap.Pixels(19, 19), clRed);
    EXPECT_EQ(bitmap.Pixels(4, 4), clRed);
}

TEST(GraphicsTest, TransparentBitmapLeavesItsTransparentColourOut)
{
    TBitmap sprite;
    sprite.SetSize(4, 4);
    sprite.Canvas()->Brush()->SetColor(clFuchsia);
    sprite.Canvas()->FillRect(Rect(0, 0, 4, 4));
    // The bottom-left pixel is (0, 3), so this dot leaves the automatic transparent colour at
    // fuchsia.
    sprite.SetPixels(1, 1, clBlue);
    EXPECT_EQ(sprite.TransparentColor(), clFuchsia);  // bottom-left pixel
    sprite.SetTransparent(true);

    TBitmap target;
    target.SetSize(8, 8);
    target.Canvas()->Brush()->SetColor(clLime);
    target.Canvas()->FillRect(Rect(0, 0, 8, 8));
    target.Canvas()->Draw(2, 2, &sprite);
    // Drawn at (2, 2), the sprite's (1, 1) lands on (3, 3). Its fuchsia corners (0, 0) and (3, 3)
    // would land on (2, 2) and (5, 5), where the lime must remain.
    EXPECT_EQ(target.Pixels(3, 3), clBlue);
    EXPECT_EQ(target.Pixels(2, 2), clLime);
    EXPECT_EQ(target.Pixels(5, 5), clLime);

    // Opaque again: every pixel is copied.
    sprite.SetTransparent(false);
    target.Canvas()->Draw(2, 2, &sprite);
    EXPECT_EQ(target.Pixels(2, 2), clFuchsia);

    // A fixed transparent colour.
    sprite.SetTransparentColor(clBlue);
    EXPECT_EQ(sprite.TransparentMode(), tmFixed);
    sprite.SetTransparent(true);
    target.Canvas()->FillRect(Rect(0, 0, 8, 8));
    target.Canvas()->StretchDraw(Rect(0, 0, 8, 8), &sprite);
    EXPECT_EQ(target.Pixels(0, 0), clFuchsia);
    // Stretching 4 to 8 doubles each pixel, so the blue (1, 1) covers 2 to 3 in both directions.
    EXPECT_EQ(target.Pixels(2, 2), clLime);  // the stretched blue pixel
}

TEST(GraphicsTest, CopyRectUsesTheCopyMode)
{
    TBitmap a;
    a.SetSize(4, 4);
    a.Canvas()->Brush()->SetColor(RGB(0x0F, 0x0F, 0x0F));
    a.Canvas()->FillRect(Rect(0, 0, 4, 4));
    TBitmap b;
    b.SetSize(4, 4);
    b.Canvas()->Brush()->SetColor(RGB(0xF0, 0x00, 0x00));
    b.Canvas()->FillRect(Rect(0, 0, 4, 4));
    // The mode of the destination canvas counts. cmSrcPaint ORs source and destination: 0x0F |
    // 0xF0 gives 0xFF for red, and 0x0F | 0x00 gives 0x0F for green and blue.
    b.Canvas()->SetCopyMode(cmSrcPaint);
    b.Canvas()->CopyRect(Rect(0, 0, 2, 2), a.Canvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(b.Pixels(0, 0), RGB(0xFF, 0x0F, 0x0F));
    EXPECT_EQ(b.Pixels(3, 3), RGB(0xF0, 0x00, 0x00));
}

TEST(GraphicsTest, PictureLoadsAndSavesBmpAndPngByExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TBitmap source;
    source.SetPixelFormat(pf24bit);
    source.SetSize(6, 3);
    // Marks in opposite corners expose rows or columns read in the wrong order. Six 24-bit pixels
    // take 18 bytes, which BMP pads to 20, so row padding is covered as well.
    source.SetPixels(0, 0, clRed);
    source.SetPixels(5, 2, clBlue);

    TPicture picture;
    picture.SetGraphic(&source);
    const String bmp = dir.filePath(QStringLiteral("a.bmp"));
    picture.SaveToFile(bmp);
    TPicture loaded;
    loaded.LoadFromFile(bmp);
    ASSERT_NE(dynamic_cast<TBitmap*>(loaded.Graphic()), nullptr);
    EXPECT_EQ(loaded.Width(), 6);
    EXPECT_EQ(loaded.Bitmap()->PixelFormat(), pf24bit);
    EXPECT_EQ(loaded.Bitmap()->Pixels(0, 0), clRed);
    EXPECT_EQ(loaded.Bitmap()->Pixels(5, 2), clBlue);

    // PNG keeps alpha; the extension picks the class, case-insensitively.
    QImage alpha(3, 2, QImage::Format_ARGB32);
    alpha.fill(qRgba(0, 255, 0, 255));
    alpha.setPixel(1, 1, qRgba(0, 0, 0, 0));
    TPngImage png;
    png.SetImage(alpha);
    const String pngFile = dir.filePath(QStringLiteral("b.PNG"));
    png.SaveToFile(pngFile);
    TPicture p2;
    p2.LoadFromFile(pngFile);
    auto* reread = dynamic_cast<TPngImage*>(p2.Graphic());
    ASSERT_NE(reread, nullptr);
    EXPECT_TRUE(reread->Transparent());
    EXPECT_EQ(qAlpha(reread->ToImage().pixel(1, 1)), 0);
    EXPECT_EQ(reread->ToImage().pixel(0, 0), qRgba(0, 255, 0, 255));

    // Asking for a bitmap converts, keeping the pixels.
    TBitmap* asBitmap = p2.Bitmap();
    EXPECT_EQ(asBitmap->Width(), 3);
    EXPECT_EQ(asBitmap->Pixels(0, 0), clLime);

    // Caught by hand rather than with EXPECT_THROW because the message is checked too.
    try {
        loaded.LoadFromFile(dir.filePath(QStringLiteral("c.xyz")));
        FAIL() << "no exception";
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown picture file extension (.xyz)"));
    }
    EXPECT_EQ(loaded.Width(), 6);  // unchanged by the failed load
}

TEST(GraphicsTest, PictureStreamsRecogniseTheFormatAndStopAtItsEnd)
{
    TBitmap bmp;
    bmp.SetSize(2, 2);
    bmp.SetPixels(1, 1, clNavy);
    TPngImage png;
    png.Assign(&bmp);

    TMemoryStream stream;
    bmp.SaveToStream(&stream);
    png.SaveToStream(&stream);
    stream.WriteByte(0x42);  // trailing data that belongs to someone else
    stream.SetPosition(0);

    TPicture picture;
    // The first load must stop exactly at the end of the BMP, or the second would not find the PNG
    // signature.
    picture.LoadFromStream(&stream);
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Bitmap()->Pixels(1, 1), clNavy);
    picture.LoadFromStream(&stream);
    ASSERT_NE(dynamic_cast<TPngImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Bitmap()->Pixels(1, 1), clNavy);
    // Reading the marker byte next shows that the PNG reader took nothing beyond its own data.
    EXPECT_EQ(stream.ReadByte(), 0x42);

    TMemoryStream junk;
    junk.WriteAnsiString("hello, world");
    junk.SetPosition(0);
    EXPECT_THROW(picture.LoadFromStream(&junk), EInvalidGraphic);
}

TEST(GraphicsTest, PictureNotifiesWhenItsGraphicChanges)
{
    ChangeCounter counter;
    TPicture picture;
    picture.OnChange = TNotifyEvent(&counter, &ChangeCounter::Changed);
    TBitmap bmp;
    bmp.SetSize(2, 2);
    picture.SetGraphic(&bmp);
    EXPECT_EQ(counter.Count, 1);
    // The change is made to the graphic, not the picture; the picture passes it on through its own
    // OnChange.
    picture.Bitmap()->SetTransparent(true);
    EXPECT_EQ(counter.Count, 2);
    picture.Assign(nullptr);
    EXPECT_EQ(picture.Graphic(), nullptr);
    EXPECT_EQ(counter.Count, 3);
}

// A small scene rendered, stored as PNG and read back: what must be where.
TEST(GraphicsTest, RenderedSceneSurvivesAPngRoundTrip)
{
    TBitmap scene;
    scene.SetSize(100, 40);
    TCanvas* c = scene.Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(Rect(0, 0, 100, 40));
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(clBlack);
    TRect r = Rect(0, 0, 100, 40);
    c->TextRect(r, QStringLiteral("OK"), DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    TPngImage png;
    png.Assign(&scene);
    TMemoryStream stream;
    png.SaveToStream(&stream);
    stream.SetPosition(0);
    TPngImage back;
    back.LoadFromStream(&stream);
    const QImage image = back.ToImage();
    ASSERT_EQ(image.size(), QSize(100, 40));
    // The bounds start inverted, so if no dark pixel is found maxX stays -1 and the assertion
    // after the loops stops the test.
    int minX = 100, maxX = -1, minY = 40, maxY = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (qGray(image.pixel(x, y)) < 64) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    // The middle of the ink: with columns 40 to 59 it is (40 + 59 + 1) / 2 = 50. The tolerance
    // allows for the shapes of the letters.
    EXPECT_NEAR((minX + maxX + 1) / 2, 50, 2);
    EXPECT_NEAR((minY + maxY + 1) / 2, 20, 3);
    const TColor face = ColorToRGB(clBtnFace);
    EXPECT_EQ(image.pixel(0, 0) | 0xFF000000, qRgb(GetRValue(face), GetGValue(face), GetBValue(face)));
}

// A chunk whose length runs past the stream is refused before any memory
// is taken for it.
TEST(GraphicsTest, PngChunkLongerThanTheStreamIsRefused)
{
    TMemoryStream s;
    // The 20 bytes are the 8-byte signature, a big-endian length of 0x7FFFFF00 (2147483392), the
    // type IHDR and only four bytes of data. The size is passed explicitly because the text
    // contains a zero byte.
    s.WriteBuffer("\x89PNG\r\n\x1a\n\x7f\xff\xff\x00IHDRjjjj", 20);
    s.SetPosition(0);
    TPngImage png;
    EXPECT_THROW(png.LoadFromStream(&s), EInvalidGraphic);
}

// A PNG of a 36-megapixel photograph's size (138 MB decoded) reads, as the
// JPEG of it does: every picture reader keeps the same limit.
TEST(GraphicsTest, PngOfACameraPhotographsSizeReads)
{
    TMemoryStream stream;
    {
        // At four bytes a pixel this is 7360 * 4912 * 4 = 144609280 bytes. The enclosing block
        // frees the source image before the decoded copy is allocated.
        QImage photo(7360, 4912, QImage::Format_RGB32);
        photo.fill(qRgb(40, 160, 220));
        TPngImage png;
        png.SetImage(photo);
        png.SaveToStream(&stream);
    }
    stream.SetPosition(0);
    TPngImage back;
    try {
        back.LoadFromStream(&stream);
    } catch (const EInvalidGraphic& e) {
        FAIL() << e.Message().toStdString();
    }
    EXPECT_EQ(back.Width(), 7360);
    EXPECT_EQ(back.Height(), 4912);
    // The last pixel of the last row shows that decoding reached the end.
    EXPECT_EQ(back.ToImage().pixel(7359, 4911) | 0xFF000000, qRgb(40, 160, 220));
}

}  // namespace

// An icon keeps one picture per size and draws the size nearest to the target.
TEST(GraphicsTest, IconPicksTheNearestSizeAndStreamsEverySize)
{
    TIcon icon;
    int changes = 0;
    icon.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    EXPECT_TRUE(icon.Empty());
    EXPECT_TRUE(icon.ImageForSize(16, 16).isNull());
    QImage big(32, 32, QImage::Format_ARGB32);
    // QImage pixels are 0xAARRGGBB, so this is opaque blue and the small picture's 0xFFFF0000 is
    // red, the reverse of TColor's byte order.
    big.fill(0xFF0000FF);
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(0xFFFF0000);
    icon.AddImage(big);
    icon.AddImage(small);
    icon.AddImage(small);  // the same size replaces
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(icon.ImageCount(), 2);
    EXPECT_EQ(icon.Width(), 32);
    EXPECT_EQ(icon.ImageForSize(16, 16).pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(icon.ImageForSize(24, 24).size(), QSize(24, 24));
    // 24 lies equally far from 16 and 32, and the tie goes to the larger picture, scaled down to
    // the size asked for.
    EXPECT_EQ(icon.ImageForSize(24, 24).pixel(12, 12), 0xFF0000FFu);  // from the larger one
    EXPECT_EQ(icon.ImageForSize(48, 48).pixel(1, 1), 0xFF0000FFu);
    // The width comes from the pictures held, so it cannot be set.
    EXPECT_THROW(icon.SetWidth(8), EInvalidGraphicOperation);

    TBitmap target;
    target.SetSize(16, 16);
    icon.Draw(target.Canvas(), Rect(0, 0, 16, 16));
    EXPECT_EQ(target.Canvas()->Pixels(8, 8), TColor(0x0000FF));  // the small, red picture

    TMemoryStream stream;
    icon.SaveToStream(&stream);
    stream.SetPosition(0);
    TIcon read;
    read.LoadFromStream(&stream);
    ASSERT_EQ(read.ImageCount(), 2);
    // Index 0 holds the small picture here, yet the width is 32: it is not simply that of the
    // first picture.
    EXPECT_EQ(read.Width(), 32);
    EXPECT_EQ(read.ImageAt(0).pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(read.ImageAt(1).pixel(31, 0), 0xFF0000FFu);
    // The reader consumes the whole icon and leaves the stream just behind it.
    EXPECT_EQ(stream.Position(), stream.Size());
    TIcon copy;
    copy.Assign(&icon);
    EXPECT_EQ(copy.ImageCount(), 2);
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
}
