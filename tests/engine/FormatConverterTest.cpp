/*
 * Checks that TFormatConverter turns pictures into bitmaps of a chosen depth and back without
 * losing colours or writing outside its buffer. A typical case picks a depth with SetBitsPixel,
 * hands a picture to FromPicture and inspects Current, Buffer or Bitmap; the round trip then goes
 * through CopyFromBitmap and ToPicture. Packed inputs live in memory owned by the test, so pointer
 * comparisons show whether a picture was used in place or converted. The FFmpeg libraries come
 * from the loader behind FFLoader(), which the fixture fills before each test and one test partly
 * unloads and refills.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/AVUtilStubs.h"
#include "engine/FFDecode.h"
#include "engine/FFLoad.h"
#include "engine/FormatConverter.h"
#include "engine/MyUtils.h"
#include "tests/engine/GuardedAllocations.h"

namespace {

class FormatConverterTest : public ::testing::Test {
protected:
    // Runs before each test body. A fatal failure here makes googletest skip the body, so no test
    // calls into a library that did not load.
    void SetUp() override
    {
        ASSERT_TRUE(FFLoader()->LoadLibs(DecoderLibraries)) << FFLoader()->LastError().toStdString();
    }
};

// A packed picture in memory the test owns, with room for a vector past
// its last row, where the scaler's reads of whole vectors reach.
struct TPackedPicture {
    std::vector<uint8_t> bytes;
    TAVPicture picture;

    // data[0] points into the vector's heap block, so the picture is valid only while this
    // object's bytes live and are not resized. Moving the struct keeps the block and the pointer;
    // a copy would still point at the source's bytes.
    TPackedPicture(int rowBytes, int height) : bytes(size_t(rowBytes) * size_t(height) + 64)
    {
        picture.data[0] = bytes.data();
        picture.linesize[0] = rowBytes;
    }
    uint8_t* Pixel(int x, int y, int bytesPerPixel) { return bytes.data() + y * picture.linesize[0] + x * bytesPerPixel; }
};

// Bars of 8 pixels: red, green, blue, white, black, as B,G,R bytes.
TPackedPicture bgrBars(int height)
{
    // x / 8 picks the entry, so x = 19 falls in bar 2, blue. The order must match barColours,
    // which states the same colours as RGB values for comparison with bitmap pixels.
    const uint8_t colours[5][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {0, 0, 0}};
    TPackedPicture p(40 * 3, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 40; ++x)
            std::memcpy(p.Pixel(x, y, 3), colours[x / 8], 3);
    // Returned by elision or move, never by copy, which keeps picture.data[0] pointing at the
    // returned object's own bytes.
    return p;
}

const TColor barColours[5] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0)};

TEST_F(FormatConverterTest, DepthsSelectTheBitmapsOwnLayouts)
{
    struct Case { int depth; TPixelFormat format; int bits; AVPixelFormat av; };
    // bits is the storage size, so depth 15 expects 16. Depth 15 comes again after 32 to show that
    // a depth can be returned to after others were used.
    const Case cases[] = {
        {8, pf8bit, 8, AV_PIX_FMT_BGR8},          {15, pf15bit, 16, AV_PIX_FMT_RGB555LE},
        {16, pf16bit, 16, AV_PIX_FMT_RGB565LE},   {24, pf24bit, 24, AV_PIX_FMT_BGR24},
        {32, pf32bit, 32, AV_PIX_FMT_BGRA},       {15, pf15bit, 16, AV_PIX_FMT_RGB555LE},
    };
    TFormatConverter converter;
    EXPECT_EQ(converter.PixelFormat(), pf24bit);
    EXPECT_EQ(converter.AVPixelFormat(), AV_PIX_FMT_BGR24);
    for (const Case& c : cases) {
        converter.SetBitsPixel(c.depth);
        EXPECT_EQ(converter.PixelFormat(), c.format) << c.depth;
        EXPECT_EQ(converter.BitsPerPixel(), c.bits) << c.depth;
        EXPECT_EQ(converter.AVPixelFormat(), c.av) << c.depth;
        EXPECT_EQ(converter.Bitmap()->PixelFormat(), c.format) << c.depth;
    }
}

TEST_F(FormatConverterTest, AnUnknownDepthRaisesAndChangesNothing)
{
    TFormatConverter converter;
    converter.SetBitsPixel(16);
    try {
        // 12 is not among the accepted depths. Depth 16 was set first because it differs from the
        // default of 24, so the checks below can tell an untouched converter from one that was
        // reset.
        converter.SetBitsPixel(12);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid BitsPixel 12"));
    }
    EXPECT_EQ(converter.PixelFormat(), pf16bit);
    EXPECT_EQ(converter.AVPixelFormat(), AV_PIX_FMT_RGB565LE);
}

TEST_F(FormatConverterTest, TheSameDepthAgainKeepsThePictureAnotherResetsIt)
{
    TFormatConverter converter;
    TPackedPicture p = bgrBars(4);
    ASSERT_TRUE(converter.FromPicture(p.picture, AV_PIX_FMT_BGR24, 40, 4, false));
    converter.SetBitsPixel(24);
    EXPECT_NE(converter.Current(), nullptr);
    // A real change of depth drops the current picture, and both copy calls then raise until
    // FromPicture succeeds again.
    converter.SetBitsPixel(32);
    EXPECT_EQ(converter.Current(), nullptr);
    EXPECT_EQ(converter.BitmapInfo().bmBits, nullptr);
    EXPECT_THROW(converter.CopyToBitmap(), EAssertionFailed);
    EXPECT_THROW(converter.CopyFromBitmap(), EAssertionFailed);
}

TEST_F(FormatConverterTest, ABitmapShapedPictureIsUsedAsItStands)
{
    TFormatConverter converter;
    // 320 pixels of 3 bytes make 960, a multiple of four, so the rows already have a bitmap's
    // stride. That is why the caller's memory is expected as Current and the converter's own
    // buffer stays at size 0.
    TPackedPicture p(960, 240);
    for (size_t i = 0; i < p.bytes.size(); ++i)
        p.bytes[i] = uint8_t(i * 7);
    ASSERT_TRUE(converter.FromPicture(p.picture, AV_PIX_FMT_BGR24, 320, 240, true));
    ASSERT_NE(converter.Current(), nullptr);
    EXPECT_EQ(converter.Current()->data[0], p.bytes.data());
    EXPECT_EQ(converter.BufferSize(), 0);
    const TBitmapInfo& info = converter.BitmapInfo();
    EXPECT_EQ(info.bmWidth, 320);
    EXPECT_EQ(info.bmHeight, 240);
    EXPECT_EQ(info.bmWidthBytes, 960);
    EXPECT_EQ(info.bmBitsPixel, 24);
    EXPECT_EQ(info.bmBits, p.bytes.data());
    EXPECT_EQ(std::memcmp(converter.Bitmap()->ScanLine(239), p.Pixel(0, 239, 3), 960), 0);

    // The bitmap's edits go back into the caller's picture.
    converter.Bitmap()->SetPixels(5, 7, RGB(1, 2, 3));
    converter.CopyFromBitmap();
    // Bytes lie in B,G,R order, so RGB(1, 2, 3) leaves 3 in the first byte and 1 in the third.
    EXPECT_EQ(p.Pixel(5, 7, 3)[0], 3);
    EXPECT_EQ(p.Pixel(5, 7, 3)[2], 1);
}

TEST_F(FormatConverterTest, AnOddWidthIsConvertedRowForRow)
{
    TFormatConverter converter;
    // 321 pixels take 963 bytes, but bitmap rows are padded to four bytes and take 964. The
    // strides differ, so the picture has to go through the converter's buffer; the comparison
    // covers 963 bytes and leaves the padding out.
    TPackedPicture p(963, 5);
    for (size_t i = 0; i < p.bytes.size(); ++i)
        p.bytes[i] = uint8_t(i * 13 + 1);
    ASSERT_TRUE(converter.FromPicture(p.picture, AV_PIX_FMT_BGR24, 321, 5, true));
    EXPECT_EQ(converter.Current()->data[0], converter.Picture()->data[0]);
    EXPECT_NE(converter.Current()->data[0], p.bytes.data());
    EXPECT_EQ(converter.Bitmap()->BytesPerScanLine(), 964);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(std::memcmp(converter.Bitmap()->ScanLine(y), p.Pixel(0, y, 3), 963), 0) << "row " << y;
}

TEST_F(FormatConverterTest, TheBufferIsKeptForSmallerPicturesAndReplacedForLarger)
{
    TFormatConverter converter;
    // All three widths are odd, giving rows of 963, 483 and 1923 bytes. None is a multiple of
    // four, so every call needs the buffer rather than using the picture in place.
    TPackedPicture big(321 * 3, 241);
    ASSERT_TRUE(converter.FromPicture(big.picture, AV_PIX_FMT_BGR24, 321, 241, false));
    const uint8_t* buffer = converter.Buffer();
    const int size = converter.BufferSize();
    EXPECT_GE(size, 321 * 3 * 241);

    TPackedPicture small(161 * 3, 121);
    ASSERT_TRUE(converter.FromPicture(small.picture, AV_PIX_FMT_BGR24, 161, 121, false));
    EXPECT_EQ(converter.Buffer(), buffer);
    EXPECT_EQ(converter.BufferSize(), size);

    TPackedPicture larger(641 * 3, 481);
    ASSERT_TRUE(converter.FromPicture(larger.picture, AV_PIX_FMT_BGR24, 641, 481, false));
    EXPECT_GE(converter.BufferSize(), 641 * 3 * 481);
    EXPECT_GT(converter.BufferSize(), size);
}

// Red must stay red at every depth: 15 and 16-bit bitmaps hold RGB words.
TEST_F(FormatConverterTest, ColoursSurviveEveryDepthAndTheWayBack)
{
    for (int depth : {8, 15, 16, 24, 32}) {
        TFormatConverter converter;
        converter.SetBitsPixel(depth);
        TPackedPicture bars = bgrBars(4);
        ASSERT_TRUE(converter.FromPicture(bars.picture, AV_PIX_FMT_BGR24, 40, 4, true)) << depth;
        // bar * 8 + 3 samples inside a bar, away from its edges, where a neighbouring colour could
        // mix in. The colours use only 0 and 255 per channel, so even the 8-bit layout is expected
        // to hold them exactly.
        for (int bar = 0; bar < 5; ++bar)
            EXPECT_EQ(converter.Bitmap()->Pixels(bar * 8 + 3, 2), barColours[bar]) << depth << " bar " << bar;

        // A hook that changes nothing writes the same colours back.
        converter.CopyFromBitmap();
        TPackedPicture back(40 * 3, 4);
        ASSERT_TRUE(converter.ToPicture(back.picture, AV_PIX_FMT_BGR24, 40, 4)) << depth;
        for (int bar = 0; bar < 5; ++bar)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(back.Pixel(bar * 8 + 3, 2, 3)[c], bars.Pixel(bar * 8 + 3, 2, 3)[c], 8)
                    << depth << " bar " << bar << " channel " << c;
    }
}

TEST_F(FormatConverterTest, NoScalerForAFormatIsAResultNotACrash)
{
    TFormatConverter converter;
    TPackedPicture p(64 * 3, 4);
    // VAAPI frames are hardware surfaces, which swscale cannot read or write. The refusal comes
    // back as false with LastError set, not as an exception.
    EXPECT_FALSE(converter.FromPicture(p.picture, AV_PIX_FMT_VAAPI, 64, 4, true));
    EXPECT_EQ(converter.LastError(), QStringLiteral("Cannot initialize the toRGB conversion context"));
    EXPECT_EQ(converter.Current(), nullptr);

    // The same converter must still work after the refusal, and ToPicture now has a picture to
    // send, so its failure below comes from the target format.
    ASSERT_TRUE(converter.FromPicture(p.picture, AV_PIX_FMT_BGR24, 64, 4, true));
    TPackedPicture out(64 * 3, 4);
    EXPECT_FALSE(converter.ToPicture(out.picture, AV_PIX_FMT_VAAPI, 64, 4));
    EXPECT_EQ(converter.LastError(), QStringLiteral("Cannot initialize the fromRGB conversion context"));
}

TEST_F(FormatConverterTest, WithoutTheScalerLibraryItRaisesTheLoadersText)
{
    TFormatConverter converter;
    // 63 pixels make rows of 189 bytes, not a multiple of four, which forces a conversion. With 64
    // the rows would be 192 bytes, the picture could be used in place and the missing scaler might
    // go unnoticed.
    TPackedPicture p(63 * 3, 4);
    FFLoader()->UnloadLib(libSwScale);
    try {
        converter.FromPicture(p.picture, AV_PIX_FMT_BGR24, 63, 4, true);
        // ADD_FAILURE records the failure and carries on, so the library is still loaded again
        // below; FAIL would return at once.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Library swscale not loaded."));
    }
    ASSERT_TRUE(FFLoader()->LoadLibs(DecoderLibraries));
    EXPECT_TRUE(converter.FromPicture(p.picture, AV_PIX_FMT_BGR24, 63, 4, true));
}

// Decoded pictures of every width from 16 to 1024, a few heights (odd ones
// among them, which take the scaler's other path) and both chroma layouts
// decoders give, turned into bitmaps of every depth: the scaler writes
// whole vector blocks of pixels, and nothing of it may land past the end of
// the converter's buffer, where the heap's next block lies.
TEST_F(FormatConverterTest, NoPictureIsWrittenPastTheConvertersBuffer)
{
    // Declared outside the guarded block so that the reports outlive it and are judged after it
    // ends.
    std::vector<std::string> overruns;
    int cases = 0;
    {
        vorlane::test::TGuardedAllocations guarded(256);
        for (const AVPixelFormat source : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P})
            for (const int height : {2, 9, 32})
                for (const int depth : {8, 15, 16, 24, 32})
                    for (int width = 16; width <= 1024; ++width) {
                        TFramePtr frame(ff::av_frame_alloc());
                        // av_frame_get_buffer sizes the planes from format, width and height, so
                        // these must be set first.
                        frame->format = source;
                        frame->width = width;
                        frame->height = height;
                        ASSERT_GE(ff::av_frame_get_buffer(frame.get(), 0), 0);
                        for (int plane = 0; plane < 3; ++plane)
                            for (int y = 0; y < (plane == 0 || source == AV_PIX_FMT_YUV422P ? height : (height + 1) / 2); ++y)
                                std::memset(frame->data[plane] + y * frame->linesize[plane], 40 + 60 * plane + y,
                                            size_t(frame->linesize[plane]));
                        TFormatConverter converter;
                        converter.SetBitsPixel(depth);
                        ASSERT_TRUE(converter.FromPicture(PictureOf(frame.get()), source, width, height, true));
                        ++cases;
                        // Read while the converter and its buffer still exist, and within the
                        // iteration, so each report can be labelled with the picture just
                        // converted.
                        for (const std::string& said : guarded.Overruns())
                            overruns.push_back(std::string(ff::av_get_pix_fmt_name(source)) + " " + std::to_string(width) + "x"
                                               + std::to_string(height) + " into " + std::to_string(depth) + " bits: " + said);
                    }
    }
    std::string first;
    // Only the first eight reports are printed, as the loops make 2 * 3 * 5 * 1009 = 30270
    // conversions and one fault could show up in many of them.
    for (size_t i = 0; i < overruns.size() && i < 8; ++i)
        first += "\n  " + overruns[i];
    EXPECT_TRUE(overruns.empty()) << overruns.size() << " of " << cases << " conversions wrote past the buffer, such as"
                                  << first;
}

}  // namespace
