/*
 * Exercises a bitmap from two sides: raw row bytes are written and colours read back, then colours
 * are written and the bytes checked. The same pixels are then carried through resizing, format and
 * palette changes, assignment, Qt images, streams and files to see what survives and which
 * exception refuses bad input. Three small helpers do the shared work: one builds a bitmap of a
 * given format and size, the others read its rows through a const reference. Rows count from the
 * top, and fresh pixels are expected to be white, so an untouched pixel tells whether a write
 * strayed.
 */
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The format is set while the bitmap is still empty, so the pixels are made in it and no
// conversion takes part in the test.
std::unique_ptr<TBitmap> makeBitmap(TPixelFormat format, int width, int height)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    return bitmap;
}

// The const reference picks the const overload of ScanLine. The pointer leads into the bitmap's
// own storage, so it must not outlive the bitmap or a change of its size or format.
const uint8_t* rowBytes(const TBitmap& bitmap, int row)
{
    return static_cast<const uint8_t*>(bitmap.ScanLine(row));
}

// Copies the bytes out, so the result keeps its value when the bitmap changes later. It serves
// only formats of whole bytes per pixel: x = 2 with size 3 starts at byte 6 of the row.
Bytes pixelBytes(const TBitmap& bitmap, int x, int y, size_t size)
{
    const uint8_t* p = rowBytes(bitmap, y) + size_t(x) * size;
    return Bytes(p, p + size);
}

// One way a pixel can lie in memory. The colour holds red in its lowest byte: 16360823 is
// 0xF9A577, thus blue F9, green A5, red 77, and the 24-bit bytes run blue, green, red. The 16-bit
// and 15-bit pixels are words with the low byte first, so red 0xF800 is stored as 00 F8.
struct LayoutCase {
    const char* name;
    TPixelFormat format;
    Bytes bytes;
    TColor color;
    // What an untouched pixel holds. It differs from plain FF bytes in two formats: 15-bit white
    // leaves the top bit clear (0x7FFF), and new 32-bit pixels have 0 in the fourth byte.
    Bytes white;
};

// Bytes as the pixel lies in memory, and the colour it stands for.
const LayoutCase layoutCases[] = {
    {"pf24bit", pf24bit, {0xF9, 0xA5, 0x77}, 16360823, {0xFF, 0xFF, 0xFF}},
    {"pf32bit", pf32bit, {0xF9, 0xA5, 0x77, 0xFF}, 16360823, {0xFF, 0xFF, 0xFF, 0x00}},
    {"pf16bit red", pf16bit, {0x00, 0xF8}, clRed, {0xFF, 0xFF}},
    {"pf16bit green", pf16bit, {0xE0, 0x07}, clLime, {0xFF, 0xFF}},
    {"pf16bit blue", pf16bit, {0x1F, 0x00}, clBlue, {0xFF, 0xFF}},
    {"pf15bit red", pf15bit, {0x00, 0x7C}, clRed, {0xFF, 0x7F}},
    {"pf15bit green", pf15bit, {0xE0, 0x03}, clLime, {0xFF, 0x7F}},
    {"pf15bit blue", pf15bit, {0x1F, 0x00}, clBlue, {0xFF, 0x7F}},
};

TEST(BitmapTest, ScanLineBytesMatchPixelColours)
{
    for (const LayoutCase& c : layoutCases) {
        SCOPED_TRACE(c.name);
        auto bitmap = makeBitmap(c.format, 3, 2);
        ASSERT_EQ(bitmap->PixelFormat(), c.format);
        // The length of the byte list doubles as the size of a pixel, so adding it to the row
        // pointer below lands on pixel 1.
        const size_t size = c.bytes.size();

        // Bytes in, colour out; row 0 is the top row.
        std::memcpy(static_cast<uint8_t*>(bitmap->ScanLine(0)) + size, c.bytes.data(), size);
        EXPECT_EQ(bitmap->Pixels(1, 0), c.color);
        EXPECT_EQ(bitmap->Pixels(1, 1), clWhite);

        // Colour in, bytes out.
        bitmap->SetPixels(2, 1, c.color);
        // For 32 bits this also pins the fourth byte: SetPixels leaves 0xFF there, while a new
        // pixel has 0.
        EXPECT_EQ(pixelBytes(*bitmap, 2, 1, size), c.bytes);
        EXPECT_EQ(pixelBytes(*bitmap, 2, 0, size), c.white) << "the other row stays white";
    }
}

// The handle goes with the bitmap object rather than with one set of pixels: it is null before the
// first pixels, names nothing while the bitmap is emptied, and is the same again once pixels
// return.
TEST(BitmapTest, HandleTellsSizeRowBytesAndDepthWhileThereArePixels)
{
    const struct {
        TPixelFormat format;
        // Row sizes for a width of 5, rounded up to four bytes: 5 bits take 4, 5 bytes take 8, 10
        // take 12, 15 take 16, and 20 fit as they are.
        int bits, rowBytes;
    } cases[] = {{pf1bit, 1, 4}, {pf8bit, 8, 8}, {pf16bit, 16, 12}, {pf24bit, 24, 16}, {pf32bit, 32, 20}};
    for (const auto& c : cases) {
        TBitmap bitmap;
        EXPECT_EQ(bitmap.Handle(), nullptr);  // empty: no pixels to name
        bitmap.SetPixelFormat(c.format);
        bitmap.SetSize(5, 3);
        BITMAP info;
        ASSERT_TRUE(GetObject(bitmap.Handle(), info)) << c.bits;
        EXPECT_EQ(info.bmWidth, 5);
        EXPECT_EQ(info.bmHeight, 3);
        EXPECT_EQ(info.bmBitsPixel, c.bits);
        EXPECT_EQ(info.bmWidthBytes, c.rowBytes) << c.bits;
        EXPECT_EQ(info.bmPlanes, 1);
    }
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(2, 2);
    const HBITMAP handle = bitmap->Handle();
    bitmap->SetSize(0, 0);
    BITMAP info;
    // A marker value: a failed GetObject must leave the structure alone, which the last line of
    // the test checks after two failures.
    info.bmWidth = 9;
    EXPECT_FALSE(GetObject(handle, info));  // emptied
    bitmap->SetSize(4, 1);
    EXPECT_EQ(bitmap->Handle(), handle);
    bitmap.reset();
    EXPECT_FALSE(GetObject(handle, info));  // gone
    EXPECT_EQ(info.bmWidth, 9);
}

TEST(BitmapTest, FourthByteOfA32BitPixelIsIgnoredUnlessAlphaIsDefined)
{
    auto bitmap = makeBitmap(pf32bit, 2, 1);
    // Fourth byte 0 would mean fully transparent if it counted as alpha, so the 255 expected below
    // shows that it is ignored.
    const uint8_t pixel[4] = {0xF9, 0xA5, 0x77, 0x00};
    std::memcpy(bitmap->ScanLine(0), pixel, 4);
    EXPECT_EQ(bitmap->Pixels(0, 0), 16360823);
    EXPECT_EQ(bitmap->Image().pixelColor(0, 0).alpha(), 255);

    // Going from ignored to defined only changes how the fourth byte is read. The bytes stay, and
    // the same pixel turns from opaque to transparent.
    bitmap->SetAlphaFormat(afDefined);
    EXPECT_EQ(pixelBytes(*bitmap, 0, 0, 4), Bytes({0xF9, 0xA5, 0x77, 0x00}));
    EXPECT_EQ(bitmap->Image().pixelColor(0, 0).alpha(), 0);

    // Converting drops the fourth byte rather than fading the colour.
    bitmap->SetPixelFormat(pf24bit);
    EXPECT_EQ(bitmap->Pixels(0, 0), 16360823);
}

// The rule of 32-bit device-independent bitmaps: new pixels and pixels the
// canvas draws hold 0 in the fourth byte; a byte written by hand stays
// until the canvas draws over it.
TEST(BitmapTest, CanvasDrawingLeavesTheFourthByteZero)
{
    auto bitmap = makeBitmap(pf32bit, 3, 1);
    EXPECT_EQ(pixelBytes(*bitmap, 0, 0, 4), Bytes({0xFF, 0xFF, 0xFF, 0x00}));
    const uint8_t opaque[4] = {1, 2, 3, 0xFF};
    std::memcpy(bitmap->ScanLine(0), opaque, 4);
    // Byte 8 is pixel 2, which lies outside the rectangle filled next: the right edge of a Rect is
    // exclusive, so 0 to 2 covers pixels 0 and 1 only.
    std::memcpy(static_cast<uint8_t*>(bitmap->ScanLine(0)) + 8, opaque, 4);
    bitmap->Canvas()->Brush()->SetColor(clBlue);
    bitmap->Canvas()->FillRect(Rect(0, 0, 2, 1));
    EXPECT_EQ(pixelBytes(*bitmap, 0, 0, 4), Bytes({0xFF, 0x00, 0x00, 0x00}));
    EXPECT_EQ(pixelBytes(*bitmap, 1, 0, 4), Bytes({0xFF, 0x00, 0x00, 0x00}));
    EXPECT_EQ(pixelBytes(*bitmap, 2, 0, 4), Bytes({1, 2, 3, 0xFF}));
}

TEST(BitmapTest, PremultiplyingRewritesColourBytes)
{
    auto bitmap = makeBitmap(pf32bit, 1, 1);
    bitmap->SetAlphaFormat(afDefined);
    const uint8_t pixel[4] = {200, 100, 50, 128};
    std::memcpy(bitmap->ScanLine(0), pixel, 4);
    // Each colour byte is scaled by alpha / 255: 200 * 128 / 255 is about 100, 100 becomes 50 and
    // 50 becomes 25. Alpha itself stays.
    bitmap->SetAlphaFormat(afPremultiplied);
    const Bytes premultiplied = pixelBytes(*bitmap, 0, 0, 4);
    EXPECT_NEAR(premultiplied[0], 100, 1);
    EXPECT_NEAR(premultiplied[1], 50, 1);
    EXPECT_NEAR(premultiplied[2], 25, 1);
    EXPECT_EQ(premultiplied[3], 128);
    // Dividing by the alpha again cannot restore what rounding lost, hence the wider tolerance of
    // 2: 100 * 255 / 128 gives 199, not 200.
    bitmap->SetAlphaFormat(afDefined);
    const Bytes back = pixelBytes(*bitmap, 0, 0, 4);
    EXPECT_NEAR(back[0], 200, 2);
    EXPECT_NEAR(back[1], 100, 2);
    EXPECT_NEAR(back[2], 50, 2);
    EXPECT_EQ(back[3], 128);
}

TEST(BitmapTest, EightBitPixelsIndexThePalette)
{
    auto bitmap = makeBitmap(pf8bit, 4, 2);
    // A new 8-bit bitmap starts with a grey ramp in which entry i is the grey of level i, so an
    // index can be read as a brightness.
    const std::vector<TColor> ramp = bitmap->ColorTable();
    ASSERT_EQ(ramp.size(), 256u);
    EXPECT_EQ(ramp[0], clBlack);
    EXPECT_EQ(ramp[128], RGB(128, 128, 128));
    EXPECT_EQ(ramp[255], clWhite);
    EXPECT_EQ(rowBytes(*bitmap, 1)[3], 255) << "new pixels are white";

    static_cast<uint8_t*>(bitmap->ScanLine(0))[1] = 0x80;
    EXPECT_EQ(bitmap->Pixels(1, 0), RGB(128, 128, 128));

    // Pixels keep their indexes when the palette changes.
    bitmap->SetColorTable({clRed, clLime, clBlue, clWhite});
    // A shorter palette is filled up with black to 256 entries, so each possible byte value still
    // names a colour.
    ASSERT_EQ(bitmap->ColorTable().size(), 256u);
    EXPECT_EQ(bitmap->ColorTable()[4], clBlack);
    static_cast<uint8_t*>(bitmap->ScanLine(0))[2] = 2;
    EXPECT_EQ(bitmap->Pixels(2, 0), clBlue);
    EXPECT_EQ(bitmap->Pixels(1, 0), clBlack);  // index 0x80, padding entry

    bitmap->SetPixels(3, 1, RGB(10, 240, 20));  // nearest entry: clLime
    EXPECT_EQ(rowBytes(*bitmap, 1)[3], 1);
    bitmap->SetPixels(0, 1, clBtnFace);
    EXPECT_EQ(bitmap->Pixels(0, 1), clWhite) << "system colours are resolved first, then matched";
}

TEST(BitmapTest, OneBitPixelsAreMostSignificantBitFirst)
{
    auto bitmap = makeBitmap(pf1bit, 10, 2);
    EXPECT_EQ(bitmap->ColorTable(), std::vector<TColor>({clBlack, clWhite}));
    auto* row = static_cast<uint8_t*>(bitmap->ScanLine(0));
    // 0x40 is binary 01000000: the highest bit is pixel 0, so only pixel 1 is set. Pixels 8 and 9
    // are the two top bits of the second byte.
    row[0] = 0x40;
    row[1] = 0x00;
    EXPECT_EQ(bitmap->Pixels(0, 0), clBlack);
    EXPECT_EQ(bitmap->Pixels(1, 0), clWhite);
    EXPECT_EQ(bitmap->Pixels(9, 0), clBlack);

    row[0] = 0x00;
    bitmap->SetPixels(2, 0, clWhite);
    // Not quite white, so it is matched to the nearer of the two entries. Pixel 8 is the top bit
    // of byte 1, giving 0x80, as pixel 2 gives 0x80 >> 2 = 0x20 in byte 0.
    bitmap->SetPixels(8, 0, RGB(250, 250, 250));
    EXPECT_EQ(rowBytes(*bitmap, 0)[0], 0x20);
    EXPECT_EQ(rowBytes(*bitmap, 0)[1], 0x80);
}

TEST(BitmapTest, RowsAreFourByteAligned)
{
    const struct {
        TPixelFormat format;
        int width;
        int bits;
        // Bytes per row, the bits rounded up to a multiple of 32: 33 one-bit pixels need two
        // words, so 8 bytes. A 15-bit pixel occupies 16 bits, so three of them take 48 bits and
        // also 8 bytes.
        int stride;
    } cases[] = {
        {pf1bit, 1, 1, 4},    {pf1bit, 33, 1, 8},   {pf8bit, 5, 8, 8},   {pf8bit, 8, 8, 8},
        {pf15bit, 3, 16, 8},  {pf16bit, 2, 16, 4},  {pf24bit, 1, 24, 4}, {pf24bit, 3, 24, 12},
        {pf24bit, 5, 24, 16}, {pf32bit, 3, 32, 12},
    };
    for (const auto& c : cases) {
        auto bitmap = makeBitmap(c.format, c.width, 3);
        EXPECT_EQ(bitmap->BytesPerScanLine(), c.stride) << "format " << c.format << " width " << c.width;
        EXPECT_EQ(BytesPerScanline(c.width, c.bits, 32), c.stride);
        // The difference is positive: rows follow each other downwards in memory, with no
        // bottom-up order as in a bitmap file.
        EXPECT_EQ(rowBytes(*bitmap, 2) - rowBytes(*bitmap, 1), c.stride);
    }
    // The last argument is the alignment in bits: 3 * 24 = 72 bits round up to 80, which is 10
    // bytes.
    EXPECT_EQ(BytesPerScanline(3, 24, 16), 10);
    EXPECT_EQ(TBitmap().BytesPerScanLine(), 0);
}

TEST(BitmapTest, ResizingKeepsSharedPixelsAndPaintsNewOnesWhite)
{
    auto bitmap = makeBitmap(pf24bit, 2, 2);
    bitmap->SetPixels(0, 0, clRed);
    bitmap->SetPixels(1, 1, clBlue);
    // Width and height change one after the other, so the pixels have to survive two separate
    // resizes.
    bitmap->SetWidth(4);
    bitmap->SetHeight(3);
    EXPECT_EQ(bitmap->Width(), 4);
    EXPECT_EQ(bitmap->Height(), 3);
    EXPECT_EQ(bitmap->Pixels(0, 0), clRed);
    EXPECT_EQ(bitmap->Pixels(1, 1), clBlue);
    EXPECT_EQ(bitmap->Pixels(3, 1), clWhite);
    EXPECT_EQ(bitmap->Pixels(0, 2), clWhite);

    bitmap->SetSize(1, 1);
    EXPECT_EQ(bitmap->Pixels(0, 0), clRed);
    // Reading a pixel outside the bitmap answers -1 instead of raising, unlike ScanLine.
    EXPECT_EQ(bitmap->Pixels(1, 0), -1);

    // One side of 0 is enough to make the bitmap empty, yet the format is remembered for the next
    // size.
    bitmap->SetHeight(0);
    EXPECT_TRUE(bitmap->Empty());
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
}

TEST(BitmapTest, WideningAOneBitBitmapDoesNotRevealPaddingBits)
{
    auto bitmap = makeBitmap(pf1bit, 3, 1);
    // Three pixels use the top three bits; the other five are padding. After widening, pixels 3 to
    // 7 fall on those bits and must be painted white rather than show the zeros left there.
    static_cast<uint8_t*>(bitmap->ScanLine(0))[0] = 0x00;  // pixels and padding black
    bitmap->SetWidth(10);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(bitmap->Pixels(x, 0), clBlack) << x;
    for (int x = 3; x < 10; ++x)
        EXPECT_EQ(bitmap->Pixels(x, 0), clWhite) << x;
}

TEST(BitmapTest, ConvertingPixelFormatKeepsColours)
{
    // Each channel is 0 or 255, values that survive the cut to five or six bits. A shade in
    // between could come back changed and would not suit the exact comparison.
    const TColor colors[] = {clBlack, clWhite, clRed, clLime, clBlue, clYellow, clFuchsia};
    const int count = int(std::size(colors));
    for (TPixelFormat target : {pf15bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
        auto bitmap = makeBitmap(pf24bit, count, 1);
        for (int x = 0; x < count; ++x)
            bitmap->SetPixels(x, 0, colors[x]);
        bitmap->SetPixelFormat(target);
        // The device format is not kept as such: the bitmap reports 32 bits afterwards.
        EXPECT_EQ(bitmap->PixelFormat(), target == pfDevice ? pf32bit : target);
        for (int x = 0; x < count; ++x)
            EXPECT_EQ(bitmap->Pixels(x, 0), colors[x]) << "format " << target << " pixel " << x;
        bitmap->SetPixelFormat(pf24bit);
        for (int x = 0; x < count; ++x)
            EXPECT_EQ(bitmap->Pixels(x, 0), colors[x]) << "back from format " << target << " pixel " << x;
    }
}

TEST(BitmapTest, ConvertingToAndFromIndexedFormats)
{
    auto bitmap = makeBitmap(pf24bit, 4, 1);
    bitmap->SetPixels(0, 0, RGB(17, 17, 17));
    bitmap->SetPixels(1, 0, RGB(100, 102, 98));  // nearest grey: 100
    bitmap->SetPixels(2, 0, clWhite);
    bitmap->SetPixels(3, 0, clBlack);
    bitmap->SetPixelFormat(pf8bit);
    // With the grey ramp the index equals the grey level, so the bytes can be compared with the
    // brightness directly.
    EXPECT_EQ(Bytes(rowBytes(*bitmap, 0), rowBytes(*bitmap, 0) + 4), Bytes({17, 100, 255, 0}));

    bitmap->SetColorTable({clBlack, clWhite, clRed, RGB(17, 17, 17)});
    static_cast<uint8_t*>(bitmap->ScanLine(0))[0] = 2;
    static_cast<uint8_t*>(bitmap->ScanLine(0))[1] = 3;
    // The colours are looked up in the palette set above, not in the grey ramp: index 2 gives red
    // and index 3 the dark grey.
    bitmap->SetPixelFormat(pf32bit);
    EXPECT_EQ(bitmap->Pixels(0, 0), clRed);
    EXPECT_EQ(bitmap->Pixels(1, 0), RGB(17, 17, 17));

    bitmap->SetPixelFormat(pf1bit);
    // By squared distance red is 255² from black but twice that from white, since two channels
    // differ.
    EXPECT_EQ(bitmap->Pixels(0, 0), clBlack);  // red is closer to black than to white
    bitmap->SetPixelFormat(pf8bit);
    EXPECT_EQ(bitmap->ColorTable()[200], RGB(200, 200, 200)) << "a new indexed bitmap starts from the grey ramp";
    EXPECT_EQ(rowBytes(*bitmap, 0)[0], 0);
}

TEST(BitmapTest, UnsupportedPixelFormatsAreRejected)
{
    auto bitmap = makeBitmap(pf16bit, 2, 2);
    for (TPixelFormat format : {pf4bit, pfCustom}) {
        try {
            // The refusal has to come before anything is changed, as the format and width are
            // checked again after the exception.
            bitmap->SetPixelFormat(format);
            ADD_FAILURE() << "format " << format << " accepted";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid pixel format"));
        }
        EXPECT_EQ(bitmap->PixelFormat(), pf16bit);
        EXPECT_EQ(bitmap->Width(), 2);
    }
}

TEST(BitmapTest, ScanLineOutsideTheBitmapRaises)
{
    auto bitmap = makeBitmap(pf24bit, 2, 3);
    // A const reference reaches the other overload of ScanLine, which must check its bounds too.
    const TBitmap& constBitmap = *bitmap;
    EXPECT_THROW(bitmap->ScanLine(-1), EInvalidGraphicOperation);
    EXPECT_THROW(bitmap->ScanLine(3), EInvalidGraphicOperation);
    EXPECT_THROW(constBitmap.ScanLine(3), EInvalidGraphicOperation);
    EXPECT_NO_THROW(constBitmap.ScanLine(2));
    EXPECT_THROW(TBitmap().ScanLine(0), EInvalidGraphicOperation);
    EXPECT_EQ(bitmap->Pixels(-1, 0), -1);
    EXPECT_EQ(bitmap->Pixels(0, 3), -1);
    bitmap->SetPixels(2, 0, clRed);  // ignored, not a crash
}

TEST(BitmapTest, AssignCopiesDeeply)
{
    auto source = makeBitmap(pf8bit, 3, 2);
    source->SetColorTable({clRed, clLime});
    static_cast<uint8_t*>(source->ScanLine(0))[0] = 1;
    // Taken before Assign on purpose: if the two bitmaps shared storage, a later write through
    // this pointer would show up in the copy as well.
    auto* sourceRow = static_cast<uint8_t*>(source->ScanLine(1));

    TBitmap copy;
    copy.Assign(source.get());
    EXPECT_EQ(copy.PixelFormat(), pf8bit);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.Pixels(0, 0), clLime);
    EXPECT_EQ(copy.ColorTable(), source->ColorTable());

    // A row pointer taken before the copy still writes only the source.
    sourceRow[0] = 1;
    EXPECT_EQ(source->Pixels(0, 1), clLime);
    // The untouched pixel still has index 255, white in the ramp but a black padding entry in the
    // two-colour palette.
    EXPECT_EQ(copy.Pixels(0, 1), clBlack);
    static_cast<uint8_t*>(copy.ScanLine(0))[1] = 0;
    EXPECT_EQ(source->Pixels(1, 0), clBlack);
    EXPECT_EQ(copy.Pixels(1, 0), clRed);

    // Assigning null is a way to clear the bitmap, while an object of an unrelated class raises a
    // conversion error.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());

    TPersistent other;
    EXPECT_THROW(copy.Assign(&other), EConvertError);
}

TEST(BitmapTest, QtImagesMapToTheNearestPixelFormat)
{
    // RGB888 stores red first, the reverse of the 24-bit row order, so it becomes 32-bit. BGR888
    // has the matching order and stays 24-bit.
    QImage rgb(2, 1, QImage::Format_RGB888);
    rgb.setPixelColor(0, 0, QColor(0x77, 0xA5, 0xF9));
    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.fill(0);
    grey.scanLine(0)[1] = 77;
    QImage bgr(2, 1, QImage::Format_BGR888);
    bgr.setPixelColor(0, 0, QColor(0x77, 0xA5, 0xF9));
    // An alpha channel in the source makes the alpha format defined; the colour must still read as
    // 1, 2, 3 and not be faded by the alpha of 4.
    QImage rgba(2, 1, QImage::Format_RGBA8888);
    rgba.fill(QColor(1, 2, 3, 4));

    const struct {
        const char* name;
        QImage image;
        TPixelFormat format;
        TAlphaFormat alpha;
        TColor pixel;
    } cases[] = {
        {"RGB888", rgb, pf32bit, afIgnored, 16360823},
        {"Grayscale8", grey, pf8bit, afIgnored, clBlack},
        {"BGR888", bgr, pf24bit, afIgnored, 16360823},
        {"RGBA8888", rgba, pf32bit, afDefined, RGB(1, 2, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        bitmap.SetImage(c.image);
        EXPECT_EQ(bitmap.PixelFormat(), c.format);
        EXPECT_EQ(bitmap.AlphaFormat(), c.alpha);
        EXPECT_EQ(bitmap.Pixels(0, 0), c.pixel);
    }
    TBitmap fromGrey;
    fromGrey.SetImage(grey);
    // Grey levels are taken over as palette indexes, so level 77 is stored as byte 77.
    EXPECT_EQ(rowBytes(fromGrey, 0)[1], 77);
    EXPECT_EQ(fromGrey.Pixels(1, 0), RGB(77, 77, 77));

    // The image handed out is a copy.
    QImage out = fromGrey.Image();
    out.setPixel(1, 0, 5);
    EXPECT_EQ(rowBytes(fromGrey, 0)[1], 77);
}

TEST(BitmapTest, SetImageDoesNotKeepTheCallersBuffer)
{
    std::vector<uchar> buffer(12, 0x10);
    TBitmap bitmap;
    // A QImage built over a buffer does not copy it, so SetImage has to make its own copy of the
    // three 4-byte pixels.
    bitmap.SetImage(QImage(buffer.data(), 3, 1, 12, QImage::Format_RGB32));
    // Assigning the same number of bytes reuses the vector's memory, so this really overwrites
    // what the QImage pointed at.
    buffer.assign(12, 0xEE);
    EXPECT_EQ(bitmap.Pixels(0, 0), RGB(0x10, 0x10, 0x10));
}

TEST(BitmapTest, FilesKeepPixelFormatPaletteAndPixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (TPixelFormat format : {pf1bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        auto bitmap = makeBitmap(format, 5, 3);
        if (format == pf8bit)
            bitmap->SetColorTable({clBlack, clWhite, clRed, clLime, clBlue});
        bitmap->SetPixels(0, 0, clBlack);
        // A 1-bit bitmap can hold only black and white, so it gets those. The 8-bit palette above
        // contains the colours used here, so nothing is rounded to a neighbour.
        bitmap->SetPixels(4, 0, format == pf1bit ? clWhite : clRed);
        bitmap->SetPixels(1, 2, format == pf1bit ? clBlack : clBlue);
        const String path = dir.filePath(QStringLiteral("image.bmp"));
        bitmap->SaveToFile(path);

        TBitmap loaded;
        loaded.LoadFromFile(path);
        // This also tells 15 from 16 bits, though both take two bytes per pixel.
        EXPECT_EQ(loaded.PixelFormat(), format);
        EXPECT_EQ(loaded.Width(), 5);
        EXPECT_EQ(loaded.Height(), 3);
        if (format == pf8bit) {
            EXPECT_EQ(loaded.ColorTable(), bitmap->ColorTable());
        }
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(loaded.Pixels(x, y), bitmap->Pixels(x, y)) << x << "," << y;
        }
    }
}

TEST(BitmapTest, LoadingFailures)
{
    QTemporaryDir dir;
    TBitmap bitmap;
    EXPECT_THROW(bitmap.LoadFromFile(dir.filePath(QStringLiteral("missing.bmp"))), EFOpenError);

    const String garbage = dir.filePath(QStringLiteral("garbage.bmp"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The signature is right and the rest is not, so the load gets past opening the file and fails
    // on its contents, with a different exception from a missing file.
    file.write(QByteArray("BM") + QByteArray(100, '\x7f'));
    file.close();
    EXPECT_THROW(bitmap.LoadFromFile(garbage), EInvalidGraphic);

    EXPECT_THROW(makeBitmap(pf24bit, 1, 1)->SaveToFile(dir.filePath(QStringLiteral("no/such/dir.bmp"))), EFCreateError);
}

// Damaged files are refused rather than loaded with pixels from the wrong
// place or never read; a damaged file leaves the bitmap as it was.
TEST(BitmapTest, DamagedFilesAreRefused)
{
    const auto source = makeBitmap(pf24bit, 5, 4);
    source->SetPixels(0, 0, clRed);
    TMemoryStream saved;
    source->SaveToStream(&saved);
    const QByteArray good(static_cast<const char*>(saved.Memory()), qsizetype(saved.Size()));
    // Takes the data by value, so each case damages its own copy. The offsets are those of the
    // bitmap file header: 10 pixel offset, 18 width, 22 height, 28 bit count. The bit count has
    // only two bytes; the upper half of the number puts zeros in the start of the compression
    // field.
    auto withInt = [](QByteArray data, int at, int32_t value) {
        qToLittleEndian(value, data.data() + at);
        return data;
    };
    struct Case {
        const char* what;
        QByteArray data;
    };
    const Case cases[] = {
        {"rows cut short", good.left(good.size() - 3)},
        {"pixel offset past the end", withInt(good, 10, 100000)},
        {"negative width", withInt(good, 18, -5)},
        {"huge size", withInt(withInt(good, 18, 100000), 22, 100000)},
        // Rows whose total size does not fit in 64 bits.
        {"huge size past 64 bits", withInt(withInt(good, 18, INT32_MAX), 22, INT32_MAX)},
        {"huge 32-bit size past 64 bits", withInt(withInt(withInt(good, 28, 32), 18, INT32_MAX), 22, -INT32_MAX)},
        {"header cut", good.left(30)},
        {"bit count 7", withInt(good, 28, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBitmap bitmap;
        // Gives the bitmap a size that differs from the file's 5 by 4, so a load that failed
        // halfway would show in the width.
        bitmap.SetSize(2, 2);
        TMemoryStream stream;
        stream.WriteBuffer(c.data.constData(), c.data.size());
        // Writing leaves the position at the end; without going back the load would find no data
        // at all and fail for the wrong reason.
        stream.SetPosition(0);
        EXPECT_THROW(bitmap.LoadFromStream(&stream), EInvalidGraphic);
        EXPECT_EQ(bitmap.Width(), 2);
    }
    // Top-down rows (a negative height) load the right way up.
    TMemoryStream topDown;
    QByteArray flipped = withInt(good, 22, -4);
    // Five pixels of three bytes are 15, rounded up to 16.
    const int stride = 16;
    // The saved file holds the bottom row first, so the rows are swapped to match the negative
    // height: row 0 is taken from offset 54 + 3 * 16 = 102, the top row with the red pixel.
    for (int row = 0; row < 4; ++row)
        flipped.replace(54 + row * stride, stride, good.mid(54 + (3 - row) * stride, stride));
    topDown.WriteBuffer(flipped.constData(), flipped.size());
    topDown.SetPosition(0);
    TBitmap loaded;
    loaded.LoadFromStream(&topDown);
    EXPECT_EQ(loaded.Pixels(0, 0), clRed);
}

}  // namespace

namespace {

// A video frame drawn letterboxed into a smaller preview, as the options
// dialog draws each frame: rows written by our code, converted and scaled
// by Qt (which shares large conversions and wide fills out to its worker
// threads).
TEST(BitmapTest, AFrameDrawnScaledDownKeepsItsHalves)
{
    auto frame = makeBitmap(pf24bit, 640, 480);
    // The pointer is fetched anew for each row, so the loop does not depend on how rows are
    // padded.
    for (int y = 0; y < 480; ++y) {
        auto* row = static_cast<uint8_t*>(frame->ScanLine(y));
        for (int x = 0; x < 640; ++x) {
            const bool left = x < 320;
            row[3 * x] = left ? 0x00 : 0xCC;      // blue
            row[3 * x + 1] = left ? 0x00 : 0x66;  // green
            row[3 * x + 2] = left ? 0xCC : 0x33;  // red
        }
    }
    auto preview = makeBitmap(pf24bit, 228, 159);
    preview->Canvas()->Brush()->SetColor(clBlack);
    preview->Canvas()->FillRect(Rect(0, 0, 228, 159));
    // The frame keeps its 4:3 shape: 159 rows high makes 212 wide, from column 8 up to but not
    // including 220, which leaves 8 black columns on each side of 228.
    preview->Canvas()->StretchDraw(Rect(8, 0, 220, 159), frame.get());
    // The top, a middle and the last row, so a band of rows left undrawn at either end would be
    // noticed.
    for (int y : {0, 80, 158}) {
        EXPECT_EQ(preview->Canvas()->Pixels(7, y), clBlack) << y;
        // Columns 8 and 219 are the outermost of the frame and 7 and 220 their black neighbours,
        // so a shift by one column or a blend with the bar fails. Red is the lowest byte of a
        // TColor: 0x0000CC is the red left half, 0xCC6633 the bluish right one.
        EXPECT_EQ(preview->Canvas()->Pixels(8, y), TColor(0x0000CC)) << y;
        EXPECT_EQ(preview->Canvas()->Pixels(219, y), TColor(0xCC6633)) << y;
        EXPECT_EQ(preview->Canvas()->Pixels(220, y), clBlack) << y;
    }
}

}  // namespace
