// Tests of the PNG picture format: registration with picture loading, round
// trips, BMP sniffing, pixel equality and drawing with a constant alpha.
#include <gtest/gtest.h>

#include "platform/rtl/Startup.h"
#include "tests/harness/Mutation.h"
#include "ui/foundation/vxGDIPlusAPI.h"
#include "ui/foundation/vxGDIPlusClasses.h"

namespace {

// The two units started for the test's lifetime.
struct Units {
    // Tests declare this object before their pictures, so that it is destroyed after them and the
    // units are still running while the images are released.
    Units()
    {
        AddvxGDIPlusAPIUnit(List);
        AddvxGDIPlusClassesUnit(List);
        List.Initialize();
    }
    // Finalizing in the destructor also covers a test that a failed ASSERT leaves early.
    ~Units() { List.Finalize(); }
    TStartupList List;
};

std::unique_ptr<TvxPNGImage> sample()
{
    TRGBColors bits;
    for (int i = 0; i < 12; ++i) {
        // Alpha runs from 15 to 235 in steps of 20, so it fits a byte. In premultiplied pixels no
        // colour may exceed alpha, which the divisions and the remainder by a + 1 ensure: for i =
        // 3, alpha is 75 and the colours are 37, 25 and 225 % 76 = 73.
        const uint32_t a = uint32_t(i * 20 + 15);
        bits.push_back(a << 24 | (a / 2) << 16 | (a / 3) << 8 | (a * i % (a + 1)));  // premultiplied
    }
    auto png = std::make_unique<TvxPNGImage>();
    png->SetImage(TvxGPImage::CreateFromBits(4, 3, bits, true));
    return png;
}

TEST(vxPNGImage, PictureLoadingRoundTrip)
{
    const Units units;
    const auto original = sample();
    TMemoryStream stream;
    original->SaveToStream(&stream);
    stream.SetPosition(0);
    TPicture picture;
    picture.LoadFromStream(&stream);
    // The picture chooses the graphic class from the stream's content; the cast succeeds only if
    // it chose the PNG class.
    auto* loaded = dynamic_cast<TvxPNGImage*>(picture.Graphic());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(original.get()));
    EXPECT_TRUE(loaded->Transparent());
    // The size belongs to the loaded image, so both setters are without effect and the 4 x 3
    // pixels stay as they are.
    loaded->SetWidth(50);
    loaded->SetHeight(1);
    EXPECT_EQ(loaded->Width(), 4);
    EXPECT_EQ(loaded->Height(), 3);

    // One alpha byte differs.
    TRGBColors bits;
    original->Image()->GetBitmapBits(bits);
    // Subtracting 1 << 24 lowers the top byte by one and leaves the three colour bytes alone, so
    // equality has to take alpha into account.
    bits[5] -= 0x01000000;
    TvxPNGImage other;
    other.SetImage(TvxGPImage::CreateFromBits(4, 3, bits, true));
    EXPECT_FALSE(other.IsEqual(original.get()));
}

// What a destination does not know how to take, the image gives it itself:
// a copy to another image, its pixels with alpha to a bitmap, else the error.
TEST(vxPNGImage, AssignsItselfToImagesAndBitmaps)
{
    // The using-declaration makes AssignTo public here, so that the test can call it directly and
    // not through the destination's Assign.
    struct TGiving : TvxPNGImage {
        using TvxPNGImage::AssignTo;
    };
    const Units units;
    TGiving png;
    // The temporary source is destroyed at the end of this statement, so everything checked below
    // relies on what png itself keeps.
    png.Assign(sample().get());
    TvxPNGImage copy;
    png.AssignTo(&copy);
    EXPECT_TRUE(copy.IsEqual(&png));
    TBitmap bitmap;
    png.AssignTo(&bitmap);
    ASSERT_EQ(bitmap.Width(), 4);
    ASSERT_EQ(bitmap.Height(), 3);
    const QImage expected = png.GetAsBitmap()->ToImage();
    EXPECT_EQ(bitmap.ToImage(), expected);
    TPersistent other;
    EXPECT_THROW(png.AssignTo(&other), EConvertError);
}

TEST(vxPNGImage, BitmapStreamsAndShortStreams)
{
    const Units units;
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(5, 2);
    bitmap.Canvas()->Brush()->SetColor(RGB(1, 2, 3));
    bitmap.Canvas()->FillRect(Rect(0, 0, 5, 2));
    TMemoryStream stream;
    bitmap.SaveToStream(&stream);
    stream.SetPosition(0);
    TvxPNGImage png;
    // The PNG class also accepts a stream that holds a BMP file, and takes its size and pixels
    // from it.
    png.LoadFromStream(&stream);
    ASSERT_EQ(png.Width(), 5);
    EXPECT_EQ(png.Image()->Image().pixel(4, 1), 0xFF010203u);  // without alpha: opaque

    TMemoryStream shortStream;
    // These are the 8 signature bytes of a PNG and 5 zeros. The explicit length is needed because
    // the zeros would end a C string.
    shortStream.WriteBuffer("\x89PNG\r\n\x1a\n\0\0\0\0\0", 13);
    shortStream.SetPosition(0);
    png.LoadFromStream(&shortStream);
    // A stream this short raises nothing but drops the 5 x 2 image loaded before, whereas the
    // longer garbage below raises.
    EXPECT_TRUE(png.Empty());

    TMemoryStream garbage;
    garbage.WriteBuffer("not a picture at all", 20);
    garbage.SetPosition(0);
    try {
        png.LoadFromStream(&garbage);
        // This is reached only when nothing was thrown; without it a silent load would pass the
        // test.
        FAIL();
    } catch (const EvxGdipException& e) {
        EXPECT_EQ(e.Status(), 2);
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid operation in GDI+ (Code: 2)"));
    }
}

TEST(vxPNGImage, DrawsWithAConstantAlpha)
{
    TRGBColors white(4, 0xFFFFFFFFu);
    const auto image = TvxGPImage::CreateFromBits(2, 2, white, true);
    TBitmap target;
    target.SetSize(4, 4);
    target.Canvas()->Brush()->SetColor(clBlack);
    target.Canvas()->FillRect(Rect(0, 0, 4, 4));
    // Source and target are both 2 x 2, so no scaling blurs the result. White at alpha 128 over
    // black gives 255 * 128 / 255 = 128, with 1 allowed for rounding. The right and bottom edges
    // are exclusive, which is why pixel (3, 3) stays black.
    image->Draw(target.Canvas()->Handle(), Rect(1, 1, 3, 3), 128, Rect(0, 0, 2, 2));
    EXPECT_NEAR(GetRValue(target.Pixels(1, 1)), 128, 1);
    EXPECT_EQ(target.Pixels(0, 0), clBlack);
    EXPECT_EQ(target.Pixels(3, 3), clBlack);
    // A rectangle clipped away draws nothing and raises nothing.
    EXPECT_NO_THROW(image->Draw(target.Canvas()->Handle(), Rect(10, 10, 12, 12), 255, Rect(0, 0, 2, 2)));
}

TEST(vxUnitsLoader, FinalizersRunLastFirst)
{
    TvxUnitsLoader loader;
    std::vector<int> order;
    loader.RegisterUnit(QStringLiteral("a"), [&] { order.push_back(1); }, [&] { order.push_back(-1); });
    loader.RegisterUnit(QStringLiteral("b"), [&] { order.push_back(2); }, [&] { order.push_back(-2); });
    // An empty initializer is allowed; this unit adds nothing to the order until its finalizer
    // runs.
    loader.RegisterUnit(QStringLiteral("c"), {}, [&] { order.push_back(-3); });
    loader.UnregisterUnit(QStringLiteral("b"));
    loader.RunFinalizers();
    // The -2 stands before -3 because UnregisterUnit runs the finalizer at once. RunFinalizers
    // then handles the two units left, c before a.
    EXPECT_EQ(order, (std::vector<int>{1, 2, -2, -3, -1}));
    // The list is emptied as well, so no finalizer stays registered that refers to order, which is
    // destroyed before loader.
    EXPECT_EQ(loader.Count(), 0);
}

TEST(vxPNGImageMutation, PictureLoadingTakesAnyBytes)
{
    const Units units;
    TMemoryStream png;
    sample()->SaveToStream(&png);
    TMemoryStream bmp;
    TBitmap b;
    b.SetSize(3, 2);
    b.SaveToStream(&bmp);
    // QByteArray copies the memory, so the seeds do not depend on the two streams.
    const std::vector<QByteArray> seeds = {
        QByteArray(static_cast<const char*>(png.Memory()), qsizetype(png.Size())),
        QByteArray(static_cast<const char*>(bmp.Memory()), qsizetype(bmp.Size()))};
    // Failing with an Exception is an accepted outcome here; anything else that is thrown leaves
    // the lambda and fails the test.
    auto check = [](const QByteArray& in) {
        TMemoryStream s;
        s.WriteBuffer(in.constData(), in.size());
        try {
            s.SetPosition(0);
            TPicture picture;
            picture.LoadFromStream(&s);
        } catch (const Exception&) {
        }
        // The second reader has its own try block and goes back to the start, so it sees the whole
        // input even if the first one threw halfway.
        try {
            s.SetPosition(0);
            TvxPNGImage image;
            image.LoadFromStream(&s);
        } catch (const Exception&) {
        }
    };
    vorlane::test::ForEachMutation(seeds, 104, 200, check);
    vorlane::test::ForEachTruncation(seeds[0], check);
}

}  // namespace
