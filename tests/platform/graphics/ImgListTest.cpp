#include <gtest/gtest.h>
#include <memory>

#include "platform/graphics/ImgList.h"

namespace {

// A strip of Count 4x4 cells: a fuchsia background with one coloured pixel
// at (1,1) of each cell.
std::unique_ptr<TBitmap> strip(int count, TColor dot = clBlue)
{
    auto b = std::make_unique<TBitmap>();
    b->SetSize(4 * count, 4);
    b->Canvas()->Brush()->SetColor(clFuchsia);
    b->Canvas()->FillRect(Rect(0, 0, 4 * count, 4));
    for (int i = 0; i < count; ++i)
        b->SetPixels(4 * i + 1, 1, dot);
    return b;
}

std::unique_ptr<TBitmap> greenCanvas()
{
    auto target = std::make_unique<TBitmap>();
    target->SetSize(12, 12);
    target->Canvas()->Brush()->SetColor(clLime);
    target->Canvas()->FillRect(Rect(0, 0, 12, 12));
    return target;
}

TEST(ImgListTest, AddMaskedSplitsStripsAndLeavesTheMaskColourOut)
{
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(4);
    const auto images = strip(3);
    EXPECT_EQ(list.AddMasked(images.get(), clFuchsia), 0);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.AddMasked(images.get(), clDefault), 3);  // bottom-left pixel: fuchsia too
    EXPECT_EQ(list.Count(), 6);

    auto target = greenCanvas();
    list.Draw(target->Canvas(), 2, 2, 4);
    EXPECT_EQ(target->Pixels(3, 3), clBlue);
    EXPECT_EQ(target->Pixels(2, 2), clLime);
    EXPECT_EQ(target->Pixels(5, 5), clLime);

    list.Draw(target->Canvas(), 0, 0, 6);  // out of range: nothing
    list.Draw(target->Canvas(), 0, 0, -1);
    EXPECT_EQ(target->Pixels(0, 0), clLime);

    TBitmap mask;
    ASSERT_TRUE(list.GetMask(0, &mask));
    EXPECT_EQ(mask.Pixels(1, 1), clBlack);
    EXPECT_EQ(mask.Pixels(0, 0), clWhite);
    EXPECT_FALSE(list.GetMask(9, &mask));
}

TEST(ImgListTest, AddUsesAMaskBitmapOrDrawsEverything)
{
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(4);
    const auto image = strip(1, clRed);
    TBitmap mask;
    mask.SetSize(4, 4);  // white: not drawn
    mask.SetPixels(0, 0, clBlack);
    EXPECT_EQ(list.Add(image.get(), &mask), 0);
    EXPECT_EQ(list.Add(image.get(), nullptr), 1);
    EXPECT_EQ(list.Add(nullptr, nullptr), -1);

    auto target = greenCanvas();
    list.Draw(target->Canvas(), 0, 0, 0);
    EXPECT_EQ(target->Pixels(0, 0), clFuchsia);
    EXPECT_EQ(target->Pixels(1, 1), clLime);
    list.Draw(target->Canvas(), 4, 4, 1);
    EXPECT_EQ(target->Pixels(4, 4), clFuchsia);
    EXPECT_EQ(target->Pixels(5, 5), clRed);

    // Without masking every pixel is drawn.
    TImageList plain(nullptr);
    plain.SetWidth(4);
    plain.SetHeight(4);
    plain.SetMasked(false);
    plain.Add(image.get(), &mask);
    auto t2 = greenCanvas();
    plain.Draw(t2->Canvas(), 0, 0, 0);
    EXPECT_EQ(t2->Pixels(2, 2), clFuchsia);
}

TEST(ImgListTest, EditingKeepsOrderAndChecksIndexes)
{
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(4);
    const auto red = strip(1, clRed), blue = strip(1, clBlue), lime = strip(1, clLime);
    list.AddMasked(red.get(), clFuchsia);
    list.AddMasked(blue.get(), clFuchsia);
    list.InsertMasked(0, lime.get(), clFuchsia);
    const auto dotAt = [&](int i) {
        TBitmap b;
        list.GetBitmap(i, &b);
        return b.Pixels(1, 1);
    };
    EXPECT_EQ(dotAt(0), clLime);
    EXPECT_EQ(dotAt(1), clRed);
    list.Move(0, 2);
    EXPECT_EQ(dotAt(2), clLime);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(dotAt(0), clBlue);
    try {
        list.Delete(2);
        FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid ImageList Index"));
    }
    EXPECT_THROW(list.SetWidth(0), EInvalidOperation);
    list.SetWidth(8);  // a new size empties the list
    EXPECT_EQ(list.Count(), 0);
}

TEST(ImgListTest, DisabledDrawingGreysTheImage)
{
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(4);
    const auto image = strip(1, clBlack);
    list.AddMasked(image.get(), clFuchsia);
    auto target = greenCanvas();
    list.Draw(target->Canvas(), 0, 0, 0, false);
    EXPECT_EQ(target->Pixels(1, 1), ColorToRGB(clBtnShadow));
    EXPECT_EQ(target->Pixels(2, 2), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(target->Pixels(3, 3), clLime);
}

// On a canvas at 200 % an image with a sharp rendition is drawn from it,
// pixel for pixel, and so is its greyed look (the highlight one pixel of
// 96 DPI off, two of the screen's); an image without one is enlarged. The
// rendition goes with its image as the list is edited; a replaced image
// has none.
TEST(ImgListTest, ASharpRenditionIsDrawnAtTheCanvasPixels)
{
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(4);
    const auto red = strip(1, clRed), blue = strip(1, clBlue);
    list.AddMasked(red.get(), clFuchsia);
    list.AddMasked(blue.get(), clFuchsia);
    // The blue dot's rendition: the lower right quarter of pixel (1,1).
    QImage sharp(8, 8, QImage::Format_ARGB32);
    sharp.fill(Qt::transparent);
    sharp.setPixel(3, 3, qRgb(0, 0, 255));
    sharp.setDevicePixelRatio(2.0);
    list.SetSharpImage(1, sharp);

    QImage buffer = DeviceBuffer(QSize(8, 8), 2.0, QImage::Format_RGB32);
    TDeviceContext dc(&buffer);
    TCanvas canvas;
    canvas.SetHandle(&dc);
    const QRgb lime = qRgb(0, 255, 0);
    const auto draw = [&](int Index, bool Enabled) {
        buffer.fill(lime);
        list.Draw(&canvas, 0, 0, Index, Enabled);
        return buffer;
    };
    const auto rgb = [](TColor c) {
        const TColor v = ColorToRGB(c);
        return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
    };
    QImage drawn = draw(1, true);
    EXPECT_EQ(drawn.pixel(3, 3), qRgb(0, 0, 255));
    EXPECT_EQ(drawn.pixel(2, 2), lime) << "drawn enlarged";
    drawn = draw(1, false);
    EXPECT_EQ(drawn.pixel(3, 3), rgb(clBtnShadow));
    EXPECT_EQ(drawn.pixel(2, 2), lime) << "greyed enlarged";
    EXPECT_EQ(drawn.pixel(5, 5), rgb(clBtnHighlight));
    EXPECT_EQ(drawn.pixel(4, 4), lime);
    drawn = draw(0, true);
    EXPECT_EQ(drawn.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(drawn.pixel(3, 3), qRgb(255, 0, 0));

    list.Move(1, 0);
    EXPECT_EQ(draw(0, true).pixel(2, 2), lime);
    EXPECT_EQ(draw(1, true).pixel(2, 2), qRgb(255, 0, 0));
    list.ReplaceMasked(0, blue.get(), clFuchsia);
    EXPECT_EQ(draw(0, true).pixel(2, 2), qRgb(0, 0, 255));
    list.SetSharpImage(1, sharp);
    list.Delete(0);
    EXPECT_EQ(draw(0, true).pixel(2, 2), lime);
    canvas.SetHandle(nullptr);
}

// The list's own style and type are what Draw without them uses: focus and
// selection blend a quarter and a half of BlendColor in (or let the
// destination through without one), and itMask draws the masks.
TEST(ImgListTest, DrawingStyleBlendColourAndImageTypeShapeTheDrawing)
{
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(4);
    const auto image = strip(1, clBlue);  // (0, 0, 255) at (1, 1)
    list.AddMasked(image.get(), clFuchsia);
    const struct {
        TDrawingStyle style;
        TColor blend;
        TImageType type;
        TColor dot, around;
    } cases[] = {
        {dsNormal, clRed, itImage, clBlue, clLime},
        {dsFocus, clRed, itImage, TColor(RGB(64, 0, 191)), clLime},
        {dsSelected, clRed, itImage, TColor(RGB(128, 0, 127)), clLime},
        {dsSelected, clNone, itImage, TColor(RGB(0, 127, 128)), clLime},  // the lime destination shows
        {dsNormal, clNone, itMask, clBlack, clWhite},
    };
    for (const auto& c : cases) {
        list.SetDrawingStyle(c.style);
        list.SetBlendColor(c.blend);
        list.SetImageType(c.type);
        auto target = greenCanvas();
        list.Draw(target->Canvas(), 0, 0, 0);
        const TColor dot = target->Pixels(1, 1);
        EXPECT_NEAR(GetRValue(dot), GetRValue(c.dot), 2) << int(c.style) << " " << int(c.type);
        EXPECT_NEAR(GetGValue(dot), GetGValue(c.dot), 2) << int(c.style) << " " << int(c.type);
        EXPECT_NEAR(GetBValue(dot), GetBValue(c.dot), 2) << int(c.style) << " " << int(c.type);
        EXPECT_EQ(target->Pixels(2, 2), c.around) << int(c.style) << " " << int(c.type);
    }
    TImageList copy(nullptr);
    list.SetShareImages(true);
    copy.Assign(&list);
    EXPECT_EQ(copy.DrawingStyle(), dsNormal);
    EXPECT_EQ(copy.BlendColor(), clNone);
    EXPECT_EQ(copy.ImageType(), itMask);
    EXPECT_TRUE(copy.ShareImages());
}

}  // namespace

namespace {

TEST(ImgListChangeLink, LinksHearChangesAndForgetAListThatGoesAway)
{
    struct Counter : TObject {
        int Count = 0;
        TObject* Last = nullptr;
        void changed(TObject* Sender) { ++Count; Last = Sender; }
    } counter;
    TChangeLink link;
    link.OnChange = TNotifyEvent(&counter, &Counter::changed);
    {
        TImageList list(nullptr);
        list.RegisterChanges(&link);
        list.RegisterChanges(&link);  // once only
        EXPECT_EQ(link.Sender(), &list);
        TBitmap b;
        b.SetSize(16, 16);
        list.Add(&b, nullptr);
        EXPECT_EQ(counter.Count, 1);
        EXPECT_EQ(counter.Last, &list);
        list.UnRegisterChanges(&link);
        list.Clear();
        EXPECT_EQ(counter.Count, 1);
        list.RegisterChanges(&link);
    }
    EXPECT_EQ(link.Sender(), nullptr);
}

// A link serves one list; a list that goes away lets its links go before
// its owner's components hear of it and unregister them.
TEST(ImgListChangeLink, ALinkMovedToAnotherListAndAListFreedUnderItsUsers)
{
    TChangeLink link;
    auto first = std::make_unique<TImageList>(nullptr);
    TImageList second(nullptr);
    first->RegisterChanges(&link);
    second.RegisterChanges(&link);
    EXPECT_EQ(link.Sender(), &second);
    first.reset();  // would tell a link it no longer holds
    EXPECT_EQ(link.Sender(), &second);

    struct User : TComponent {
        using TComponent::TComponent;
        TImageList* List = nullptr;
        TChangeLink Link;
        void Notification(TComponent* C, TOperation Op) override
        {
            TComponent::Notification(C, Op);
            // The list being freed has let its links go already and is
            // no image list any more: only a list that still holds the
            // link is asked to drop it.
            if (Op == opRemove && C == List) {
                if (Link.Sender() == List)
                    List->UnRegisterChanges(&Link);
                List = nullptr;
            }
        }
    } user(nullptr);
    {
        TComponent owner(nullptr);
        user.List = new TImageList(&owner);
        user.List->RegisterChanges(&user.Link);
        user.List->FreeNotification(&user);
    }
    EXPECT_EQ(user.List, nullptr);
    EXPECT_EQ(user.Link.Sender(), nullptr);
}

}  // namespace
