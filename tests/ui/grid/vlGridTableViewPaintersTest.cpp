// What the table's painters put on screen, probed pixel by pixel: the row
// indicator's images.
#include <algorithm>

#include <gtest/gtest.h>

#include "TableJobListFixture.h"
#include "platform/graphics/ImgList.h"
#include "ui/foundation/vlLookAndFeelPainters.h"

using namespace gridtest;

namespace {

// One indicator image where the painter centres it in ABounds: its
// square and its dark pixels.
struct Glyph {
    TRect Square;
    std::vector<TPoint> Dark;
};

Glyph glyphAt(TvlIndicatorKind AKind, const TRect& ABounds)
{
    Glyph result;
    TImageList* images = GetLibraryImageList();
    if (images == nullptr)
        return result;
    TBitmap glyph;
    glyph.SetSize(images->Width(), images->Height());
    glyph.Canvas()->Brush()->SetColor(clWhite);
    glyph.Canvas()->FillRect(TRect{0, 0, images->Width(), images->Height()});
    images->Draw(glyph.Canvas(), 0, 0, int(AKind) - 1);
    const int left = ABounds.Left + (ABounds.Width() - images->Width()) / 2;
    const int top = ABounds.Top + (ABounds.Height() - images->Height()) / 2;
    result.Square = TRect{left, top, left + images->Width(), top + images->Height()};
    for (int y = 0; y < images->Height(); ++y)
        for (int x = 0; x < images->Width(); ++x)
            if ((glyph.Pixels(x, y) & 0xFFFFFF) != 0xFFFFFF)
                result.Dark.push_back(TPoint{left + x, top + y});
    return result;
}

TEST_F(TableJobList, EachIndicatorKindShowsItsImageCentredInItsRowsItem)
{
    f.view->OptionsView()->SetIndicator(true);
    f.view->FilterRow()->SetVisible(true);
    f.view->NewItemRow()->SetVisible(true);
    addJobs(3);
    f.view->DataController()->SetFocusedRowIndex(1);
    f.grid->LayoutChanged();
    ASSERT_NE(GetLibraryImageList(), nullptr) << "the grid's units load the indicator images";
    const QImage image = render();
    struct Case {
        const char* Name;
        TvlGridIndicatorRowItemViewInfo* Item;
        TvlIndicatorKind Kind;
    };
    const Case cases[] = {
        {"filter row", rows()->FilterRowLayout()->IndicatorCell, ikFilter},
        {"new-item row", rows()->NewItemRowLayout()->IndicatorCell, ikInsert},
        {"focused row", row(1)->IndicatorCell, ikArrow},
    };
    std::vector<std::vector<TPoint>> shown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(c.Item, nullptr);
        ASSERT_EQ(c.Item->IndicatorKind(), c.Kind);
        const Glyph glyph = glyphAt(c.Kind, c.Item->Bounds);
        ASSERT_GT(glyph.Dark.size(), 4u);
        // The image's strokes in black, and between them, inside the item's
        // frame, the item's own background.
        const TRect inside{c.Item->Bounds.Left + 2, c.Item->Bounds.Top + 2, c.Item->Bounds.Right - 2,
                           c.Item->Bounds.Bottom - 2};
        for (int y = glyph.Square.Top; y < glyph.Square.Bottom; ++y) {
            for (int x = glyph.Square.Left; x < glyph.Square.Right; ++x) {
                const bool stroke = std::find(glyph.Dark.begin(), glyph.Dark.end(), TPoint{x, y}) != glyph.Dark.end();
                if (stroke || inside.Contains(TPoint{x, y})) {
                    EXPECT_EQ(image.pixel(x, y) == rgb(clBlack), stroke) << x << "," << y;
                }
            }
        }
        shown.push_back(glyph.Dark);
    }
    // The three images differ from one another.
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    // A row that is neither focused nor selected shows no image.
    const TRect plain = row(0)->IndicatorCell->Bounds;
    int dark = 0;
    for (int y = plain.Top + 2; y < plain.Bottom - 2; ++y)
        for (int x = plain.Left + 2; x < plain.Right - 2; ++x)
            dark += image.pixel(x, y) == rgb(clBlack);
    EXPECT_EQ(dark, 0);
}

}  // namespace
