// Tests of the library's image list: strips, Insert/Move/Delete in both
// stores, change batching, the copy-out of any list, the stored form and
// drawing through DrawImage.
#include <gtest/gtest.h>

#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"

#include "tests/harness/Mutation.h"
#include "ui/foundation/vlImageList.h"

namespace {

// A strip of n 16 x 16 cells, cell i filled with colour RGB(i * 40, 1, 2).
struct strip : TvlBitmap {
    // The red value is cast to a byte: cells 0 to 6 give 0 to 240, and cell 7 would wrap from 280
    // to 24.
    explicit strip(int n) : TvlBitmap(16 * n, 16, pf24bit)
    {
        for (int i = 0; i < n; ++i) {
            Canvas()->Brush()->SetColor(RGB(uint8_t(i * 40), 1, 2));
            Canvas()->FillRect(Rect(16 * i, 0, 16 * i + 16, 16));
        }
    }
};

// Reads the image as drawn from the list's own cells, while itemColour reads the picture kept in
// ImageInfo. Comparing both at one index shows whether the two stores agree.
TColor cellColour(TvlImageList& list, int index)
{
    TBitmap image;
    TvlImageList::GetImageInfo(&list, index, &image, nullptr);
    return image.Pixels(3, 3);
}

TColor itemColour(TvlImageList& list, int index) { return list.ImageInfo()->Items(index)->Image()->Pixels(3, 3); }

TEST(vlImageList, StripsSplitIntoItems)
{
    TvlImageList list(nullptr);
    const strip three(3);
    EXPECT_EQ(list.Add(&three, nullptr), 0);
    EXPECT_EQ(list.Count(), 3);
    ASSERT_EQ(list.ImageInfo()->Count(), 3);
    EXPECT_EQ(list.ImageInfo()->Items(2)->Image()->Width(), 16);
    EXPECT_EQ(itemColour(list, 2), RGB(80, 1, 2));
    const TvlBitmap odd(20, 16);
    // A width of 20 is no multiple of the 16-pixel cell, so the bitmap is taken as one image. Its
    // item keeps the original 20 pixels although the list gives it one cell.
    list.Add(&odd, nullptr);
    EXPECT_EQ(list.ImageInfo()->Count(), 4);
    EXPECT_EQ(list.ImageInfo()->Items(3)->Image()->Width(), 20);
    EXPECT_EQ(CountStripImages(&three, 16, 16), 3);
    EXPECT_EQ(CountStripImages(&odd, 16, 16), 1);

    // The whole strip comes out with index -1.
    TBitmap whole, mask;
    TvlImageList::GetImageInfo(&list, -1, &whole, &mask);
    EXPECT_EQ(whole.Width(), 16 * 4);
    // Column 16 + 3 lies in the second cell, whose red is 1 * 40.
    EXPECT_EQ(whole.Pixels(16 + 3, 3), RGB(40, 1, 2));
    EXPECT_EQ(mask.PixelFormat(), pf1bit);
    EXPECT_EQ(mask.Pixels(3, 3), clBlack);  // drawn
}

TEST(vlImageList, InsertMoveAndDeleteKeepBothStoresInStep)
{
    TvlImageList list(nullptr);
    const strip four(4);
    list.Add(&four, nullptr);
    const strip one(1);
    // An index past Count() is refused without a change, whereas Count() itself, used further
    // down, appends.
    list.Insert(list.Count() + 1, &one, nullptr);
    EXPECT_EQ(list.Count(), 4);
    list.Move(0, 3);  // a b c d -> b c d a
    for (int i = 0; i < 4; ++i) {
        // After the move position i holds what was at i + 1, and the last position wraps round to
        // the first image: i = 3 gives (3 + 1) % 4 = 0.
        const TColor expected = RGB(uint8_t(((i + 1) % 4) * 40), 1, 2);
        EXPECT_EQ(cellColour(list, i), expected) << i;
        EXPECT_EQ(itemColour(list, i), expected) << i;
    }
    list.Insert(list.Count(), &one, nullptr);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(itemColour(list, 4), RGB(0, 1, 2));
    // The reds were 40, 80, 120, 0, 0. Four images put in at 1 give 40, 0, 40, 80, 120, 80 and so
    // on, so index 4 is the strip's last cell and index 5 the old second image.
    list.Insert(1, &four, nullptr);
    ASSERT_EQ(list.Count(), 9);
    EXPECT_EQ(list.ImageInfo()->Count(), 9);
    EXPECT_EQ(cellColour(list, 4), RGB(120, 1, 2));
    EXPECT_EQ(itemColour(list, 4), RGB(120, 1, 2));
    EXPECT_EQ(cellColour(list, 5), RGB(80, 1, 2));  // the old second image
    list.Delete(0);
    EXPECT_EQ(list.ImageInfo()->Count(), 8);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ImageInfo()->Count(), 0);
}

// Add and Move inside two nested updates must not report by themselves. Only the outermost
// EndUpdate fires OnChange, once for both.
TEST(vlImageList, NestedUpdatesChangeOnce)
{
    TvlImageList list(nullptr);
    int changes = 0;
    struct Counter {
        int* N;
        void Changed(TObject*) { ++*N; }
    } counter{&changes};
    list.OnChange = TNotifyEvent(&counter, &Counter::Changed);
    const strip two(2);
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add(&two, nullptr);
    list.Move(0, 1);
    list.EndUpdate();
    EXPECT_EQ(changes, 0);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
}

TEST(vlImageList, AssignAndStoredFormRoundTrip)
{
    TvlImageList list(nullptr);
    const strip three(3);
    list.AddMasked(&three, RGB(40, 1, 2));  // the second cell becomes see-through
    TvlBitmap32 alpha(16, 16, true);
    // One half-transparent pixel in an otherwise empty picture: if the stored form lost alpha or
    // altered a channel, the read-back below would differ.
    static_cast<uint32_t*>(alpha.ScanLine(5))[5] = 0x80402010;
    list.Add(&alpha, nullptr);
    list.SetCompressData(true);
    const QByteArray stored = GetBinaryProp(&list, QStringLiteral("ImageInfo"));
    EXPECT_EQ(GetOrdProp(&list, QStringLiteral("FormatVersion")), 1);

    TvlImageList copy(nullptr);
    SetBinaryProp(&copy, QStringLiteral("ImageInfo"), stored);
    ASSERT_EQ(copy.Count(), 4);
    // The compressed data must rebuild images, masks and mask colours alike; the item's mask
    // colour is checked apart because it belongs to ImageInfo.
    EXPECT_TRUE(ImageListsEqual(&list, &copy));
    EXPECT_EQ(copy.ImageInfo()->Items(1)->MaskColor(), RGB(40, 1, 2));
    TvlBitmap32 out(16, 16, true);
    copy.GetItemImageInfo(3, &out, nullptr);
    EXPECT_EQ(static_cast<uint32_t*>(out.ScanLine(5))[5], 0x80402010u);

    TvlImageList assigned(nullptr);
    assigned.Assign(&list);
    EXPECT_TRUE(ImageListsEqual(&list, &assigned));
    TImageList plain(nullptr);
    // The way through a plain TImageList must still end with one item per image in the library's
    // own list.
    plain.Assign(&list);
    TvlImageList fromPlain(nullptr);
    fromPlain.Assign(&plain);
    EXPECT_EQ(fromPlain.ImageInfo()->Count(), 4);
    TImageList empty1(nullptr), empty2(nullptr);
    EXPECT_TRUE(ImageListsEqual(&empty1, &empty2));
    // No images: nothing stored.
    EXPECT_FALSE(GetPropInfo(&empty1, QStringLiteral("ImageInfo")) != nullptr &&
                 GetPropInfo(&empty1, QStringLiteral("ImageInfo"))->StoredFn(&empty1));
    TvlImageList none(nullptr);
    EXPECT_FALSE(GetPropInfo(&none, QStringLiteral("ImageInfo"))->StoredFn(&none));

    // Damaged data changes nothing.
    EXPECT_THROW(SetBinaryProp(&copy, QStringLiteral("ImageInfo"), stored.left(stored.size() - 3)), EInvalidGraphic);
    EXPECT_EQ(copy.Count(), 4);
}

// The copy is not told the size beforehand. Width, height and background colour have to come from
// the stream along with the images, or 24 x 20 pictures could not be compared equal.
TEST(vlImageList, AStreamedListComesBackAtItsOwnSize)
{
    TvlImageList list(nullptr);
    list.SetWidth(24);
    list.SetHeight(20);
    list.SetBkColor(clRed);
    TvlBitmap32 picture(24, 20, true);
    static_cast<uint32_t*>(picture.ScanLine(3))[7] = 0xFF102030;
    list.Add(&picture, nullptr);
    list.Add(&picture, nullptr);
    TMemoryStream stream;
    WriteComponent(&stream, &list);

    TvlImageList copy(nullptr);
    // Writing leaves the position at the end, so reading needs the rewind.
    stream.SetPosition(0);
    ReadComponent(&stream, &copy);
    EXPECT_EQ(copy.Width(), 24);
    EXPECT_EQ(copy.Height(), 20);
    EXPECT_EQ(copy.BkColor(), clRed);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_TRUE(ImageListsEqual(&list, &copy));
}

TEST(vlImageListMutation, StoredImageInfoTakesAnyBytes)
{
    TvlImageList list(nullptr);
    const strip two(2);
    list.Add(&two, nullptr);
    const QByteArray plain = list.ImageInfoData();
    list.SetCompressData(true);
    const QByteArray packed = list.ImageInfoData();
    // The contract under damaged input: loading either succeeds or throws Exception with the
    // target still empty. Any other exception type escapes this handler and fails the test.
    auto check = [](const QByteArray& in) {
        TvlImageList target(nullptr);
        try {
            target.SetImageInfoData(in);
        } catch (const Exception&) {
            EXPECT_EQ(target.Count(), 0);
        }
    };
    // Both the plain and the compressed form serve as starting points, so damage reaches the image
    // data itself and not just the unpacking.
    vorlane::test::ForEachMutation({plain, packed}, 110, 250, check);
    vorlane::test::ForEachTruncation(packed, check);
}

TEST(vlImageList, DisabledDrawingGoesThroughDrawImage)
{
    TvlImageList list(nullptr);
    TvlBitmap32 image(16, 16, true);
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 10; ++x)
            static_cast<uint32_t*>(image.ScanLine(y))[x] = 0xFF0000C0;
    list.Add(&image, nullptr);
    TvlBitmap32 viaList(20, 20, true), direct(20, 20, true);
    // The list's own disabled drawing and a direct DrawImage call with the same cell rectangle, 2
    // to 18 both ways, must give identical bytes, alpha included.
    list.Draw(viaList.Canvas(), 2, 2, 0, false);
    DrawImage(direct.Canvas()->Handle(), Rect(2, 2, 18, 18), Rect(2, 2, 18, 18), nullptr, &list, 0, idmDisabled);
    EXPECT_EQ(viaList.Data(), direct.Data());
    // Disabled with alpha: greyed and blended at 151 over black.
    EXPECT_EQ(viaList.Canvas()->Pixels(6, 6) & 0xFF, (viaList.Canvas()->Pixels(6, 6) >> 8) & 0xFF);
    // Without this a picture left black would also pass the grey check, because equal channels of
    // zero are grey too.
    EXPECT_NE(viaList.Canvas()->Pixels(6, 6), clBlack);
}

}  // namespace
