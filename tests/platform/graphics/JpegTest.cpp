#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QFile>

extern "C" {
#include <jpeglib.h>
}

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"

namespace {

// A bitmap with a red left half and a blue right half.
std::unique_ptr<TBitmap> halves(int w, int h)
{
    auto b = std::make_unique<TBitmap>();
    b->SetSize(w, h);
    b->Canvas()->Brush()->SetColor(clRed);
    b->Canvas()->FillRect(Rect(0, 0, w / 2, h));
    b->Canvas()->Brush()->SetColor(clBlue);
    b->Canvas()->FillRect(Rect(w / 2, 0, w, h));
    return b;
}

void expectNear(QRgb actual, int r, int g, int b, int tolerance)
{
    EXPECT_NEAR(qRed(actual), r, tolerance);
    EXPECT_NEAR(qGreen(actual), g, tolerance);
    EXPECT_NEAR(qBlue(actual), b, tolerance);
}

// A JPEG file of a smooth picture (red growing to the right, green
// downwards, blue 96), written line by line by the library as a camera or
// an editor writes one, so that no picture of its size is held in memory
// (but for a progressive file's coefficients). LumaH x LumaV is the
// brightness's sampling against the colours': 2x1 is 4:2:2, 1x1 is 4:4:4.
QByteArray jpegFile(int Width, int Height, int LumaH, int LumaV, bool Progressive)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(Width);
    cinfo.image_height = JDIMENSION(Height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    cinfo.comp_info[0].h_samp_factor = LumaH;
    cinfo.comp_info[0].v_samp_factor = LumaV;
    for (int c = 1; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (Progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> line(size_t(Width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < Width; ++x) {
            line[size_t(x) * 3] = JSAMPLE(x * 255 / (Width - 1));
            line[size_t(x) * 3 + 1] = JSAMPLE(y * 255 / (Height - 1));
            line[size_t(x) * 3 + 2] = 96;
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray file(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return file;
}

// A stream whose writes fail after a few bytes.
class TFailingStream : public TMemoryStream {
public:
    int64_t Write(const void* Buffer, int64_t Count) override
    {
        if (Size() + Count > 100)
            return 0;
        return TMemoryStream::Write(Buffer, Count);
    }
};

TEST(JpegTest, RoundTripThroughAStreamKeepsSizeAndColours)
{
    const auto source = halves(64, 48);
    TJPEGImage jpeg;
    jpeg.Assign(source.get());
    jpeg.SetCompressionQuality(90);
    TMemoryStream stream;
    stream.WriteAnsiString("prefix");  // the image need not start the stream
    const int64_t start = stream.Position();
    jpeg.SaveToStream(&stream);
    const int64_t end = stream.Position();
    stream.WriteAnsiString("after");

    stream.SetPosition(start);
    TJPEGImage back;
    back.LoadFromStream(&stream);
    EXPECT_EQ(stream.Position(), end);  // stands right after the image
    EXPECT_EQ(back.Width(), 64);
    EXPECT_EQ(back.Height(), 48);
    const QImage image = back.ToImage();
    expectNear(image.pixel(8, 24), 255, 0, 0, 24);
    expectNear(image.pixel(56, 24), 0, 0, 255, 24);

    TBitmap asBitmap;
    asBitmap.Assign(&back);
    EXPECT_EQ(asBitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(asBitmap.Width(), 64);
}

TEST(JpegTest, QualityGreyAndScaleShapeTheOutput)
{
    const auto source = halves(64, 48);
    TJPEGImage jpeg;
    jpeg.Assign(source.get());
    TMemoryStream low, high;
    jpeg.SetCompressionQuality(5);
    jpeg.SaveToStream(&low);
    jpeg.SetCompressionQuality(250);  // clamped to 100
    EXPECT_EQ(jpeg.CompressionQuality(), 100);
    jpeg.SaveToStream(&high);
    EXPECT_LT(low.Size(), high.Size());

    high.SetPosition(0);
    TJPEGImage half;
    half.SetScale(jsHalf);
    half.SetGrayscale(true);
    half.LoadFromStream(&high);
    EXPECT_EQ(half.Width(), 32);
    EXPECT_EQ(half.Height(), 24);
    const QRgb p = half.ToImage().pixel(4, 12);
    EXPECT_EQ(qRed(p), qGreen(p));
    EXPECT_EQ(qGreen(p), qBlue(p));
}

TEST(JpegTest, DamagedOrMissingDataRaisesAndKeepsTheImage)
{
    const auto source = halves(16, 16);
    TJPEGImage jpeg;
    jpeg.Assign(source.get());
    TMemoryStream good;
    jpeg.SaveToStream(&good);

    TMemoryStream empty;
    EXPECT_THROW(jpeg.LoadFromStream(&empty), EJPEG);
    TMemoryStream garbage;
    garbage.WriteAnsiString("this is not a JPEG file at all");
    garbage.SetPosition(0);
    try {
        jpeg.LoadFromStream(&garbage);
        FAIL() << "no exception";
    } catch (const EJPEG& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("JPEG error #"))) << e.Message().toStdString();
    }
    EXPECT_EQ(jpeg.Width(), 16);

    // A truncated file still decodes what is there.
    TMemoryStream truncated;
    good.SetPosition(0);
    truncated.CopyFrom(&good, good.Size() - 40);  // inside the scan data
    truncated.SetPosition(0);
    TJPEGImage partial;
    partial.LoadFromStream(&truncated);
    EXPECT_EQ(partial.Width(), 16);

    TJPEGImage none;
    TMemoryStream out;
    EXPECT_THROW(none.SaveToStream(&out), EJPEG);
    EXPECT_THROW(none.SetWidth(3), EInvalidGraphicOperation);
}

// A header of a few hundred bytes may declare a picture of hundreds of
// megabytes (this one, found by the picture value's fuzz target, 1536 x
// 64259 with next to no data): it is refused before it is decoded, while a
// photograph of 24 megapixels still reads. The limit is the one every
// picture reader keeps, taken as the decoded picture will be; a progressive
// picture is refused as well when the coefficients it is read through
// would take more than any picture within the limit needs, at whatever
// scale it is read.
TEST(JpegTest, APictureLargerThanTheReadingLimitIsRefusedAndALargePhotographReads)
{
    QFile file(QStringLiteral(VORLANE_FUZZ_CORPUS_DIR "/vlimage/huge-declared-jpeg.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray value = file.readAll();
    ASSERT_EQ(value.size(), 684);
    TMemoryStream huge;
    huge.WriteBuffer(value.constData() + 8, value.size() - 8);  // after the picture value's header
    huge.SetPosition(0);
    const auto source = halves(16, 16);
    TJPEGImage jpeg;
    jpeg.Assign(source.get());
    try {
        jpeg.LoadFromStream(&huge);
        FAIL() << "read as " << jpeg.Width() << "x" << jpeg.Height();
    } catch (const EJPEG& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("JPEG error #"))) << e.Message().toStdString();
    }
    EXPECT_EQ(jpeg.Width(), 16);
    EXPECT_EQ(jpeg.Height(), 16);

    // The same header made progressive (its scan the first of the DC
    // coefficients) and 8192 x 40000: an eighth of it is 20 MB of pixels,
    // its coefficients would be 983 MB.
    QByteArray progressive = value.mid(8);
    ASSERT_EQ(progressive.mid(158, 2), QByteArray("\xFF\xC0"));
    ASSERT_EQ(progressive.mid(609, 2), QByteArray("\xFF\xDA"));
    progressive[159] = char(0xC2);
    progressive.replace(163, 4, QByteArray("\x9C\x40\x20\x00", 4));  // height, width
    progressive[621] = 0;  // the scan's last coefficient
    TMemoryStream declared;
    declared.WriteBuffer(progressive.constData(), progressive.size());
    declared.SetPosition(0);
    jpeg.SetScale(jsEighth);
    EXPECT_THROW(jpeg.LoadFromStream(&declared), EJPEG);
    EXPECT_EQ(jpeg.Width(), 16);

    const auto photograph = halves(6000, 4000);
    TJPEGImage large;
    large.Assign(photograph.get());
    large.SetCompressionQuality(50);
    TMemoryStream stream;
    large.SaveToStream(&stream);
    stream.SetPosition(0);
    TJPEGImage back;
    back.LoadFromStream(&stream);
    EXPECT_EQ(back.Width(), 6000);
    EXPECT_EQ(back.Height(), 4000);
    expectNear(back.ToImage().pixel(5000, 2000), 0, 0, 255, 24);

    // A picture over the limit (9000 x 8000, 288 MB decoded) is refused,
    // and read at a quarter of its size (18 MB) it fits.
    const QByteArray over = jpegFile(9000, 8000, 2, 2, false);
    TMemoryStream overStream;
    overStream.WriteBuffer(over.constData(), over.size());
    overStream.SetPosition(0);
    EXPECT_THROW(back.LoadFromStream(&overStream), EJPEG);
    EXPECT_EQ(back.Width(), 6000);
    overStream.SetPosition(0);
    back.SetScale(jsQuarter);
    EXPECT_NO_THROW(back.LoadFromStream(&overStream));
    EXPECT_EQ(back.Width(), 2250);
    EXPECT_EQ(back.Height(), 2000);
}

// The photographs of today's cameras and editors read whole: a
// 36-megapixel one as cameras write it (baseline, 4:2:2; 138 MB decoded),
// and one of 25 megapixels as editors save at high quality (progressive,
// 4:4:4), whose coefficients take more memory while it is read than its
// decoded pixels.
TEST(JpegTest, LargeCameraAndEditorPhotographsRead)
{
    struct Case {
        const char* Name;
        int Width, Height, LumaH, LumaV;
        bool Progressive;
    };
    const Case cases[] = {
        {"7360x4912 baseline 4:2:2", 7360, 4912, 2, 1, false},
        {"5000x5000 progressive 4:4:4", 5000, 5000, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream stream;
        {
            const QByteArray file = jpegFile(c.Width, c.Height, c.LumaH, c.LumaV, c.Progressive);
            stream.WriteBuffer(file.constData(), file.size());
        }
        stream.SetPosition(0);
        TJPEGImage photo;
        try {
            photo.LoadFromStream(&stream);
        } catch (const EJPEG& e) {
            ADD_FAILURE() << e.Message().toStdString();
            continue;
        }
        EXPECT_EQ(photo.Width(), c.Width);
        EXPECT_EQ(photo.Height(), c.Height);
        if (photo.Width() != c.Width || photo.Height() != c.Height)
            continue;
        const QImage image = photo.ToImage();
        for (const QPoint at : {QPoint(0, 0), QPoint(c.Width - 1, c.Height - 1), QPoint(c.Width / 3, c.Height / 2)})
            expectNear(image.pixel(at), at.x() * 255 / (c.Width - 1), at.y() * 255 / (c.Height - 1), 96, 12);
    }
}

TEST(JpegTest, AStreamWriteFailureReachesTheCaller)
{
    const auto source = halves(64, 64);
    TJPEGImage jpeg;
    jpeg.Assign(source.get());
    TFailingStream stream;
    EXPECT_THROW(jpeg.SaveToStream(&stream), EWriteError);
}

}  // namespace
