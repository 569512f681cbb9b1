// What the table's painters put on screen, probed pixel by pixel: the row
// indicator's images and the footer's top edge under each look.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DerivedViewGrid.h"
#include "TableJobListFixture.h"
#include "platform/graphics/ImgList.h"
#include "ui/foundation/vlLookAndFeelPainters.h"
#include "ui/grid/vlGridTableViewSummary.h"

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

// A column's own drawing of its header and footer cell comes first; when
// it is done, the view's handler is not asked and its pixels stay.
TEST_F(TableJobList, AColumnsOwnHeaderAndFooterDrawingComeBeforeTheViews)
{
    f.view->OptionsView()->SetFooter(true);
    addJobs(2);
    TvlGridColumn* fps = f.columns[JobListFixture::colFPS];
    fps->Summary()->SetFooterKind(skCount);
    f.grid->LayoutChanged();
    std::vector<std::string> calls;
    bool columnDone = true;
    auto handler = [&](const char* AWho, TColor AColor, bool* ADone) {
        return TvlGridColumnCustomDrawHeaderEvent::FromFunction(
            [&calls, AWho, AColor, ADone](TvlGridTableView*, TvlCanvas* ACanvas, TvlGridColumnHeaderViewInfo* AViewInfo,
                                          bool& done) {
                if (AViewInfo->Column()->Caption() != QStringLiteral("FPS"))
                    return;
                calls.emplace_back(AWho);
                ACanvas->FillRectByColor(AViewInfo->Bounds, AColor);
                done = ADone != nullptr && *ADone;
            });
    };
    fps->SetOnCustomDrawHeader(handler("column header", clRed, &columnDone));
    fps->SetOnCustomDrawFooterCell(handler("column footer", clLime, &columnDone));
    f.view->SetOnCustomDrawColumnHeader(handler("view header", clBlue, nullptr));
    f.view->SetOnCustomDrawFooterCell(handler("view footer", clBlue, nullptr));
    f.grid->LayoutChanged();
    QImage image = render();
    EXPECT_EQ(calls, (std::vector<std::string>{"column header", "column footer"}));
    const TRect h = header()->Items(fps->VisibleIndex())->Bounds;
    const TRect c = info()->FooterLayout()->Items(0)->Bounds;
    EXPECT_EQ(image.pixel((h.Left + h.Right) / 2, (h.Top + h.Bottom) / 2), rgb(clRed));
    EXPECT_EQ(image.pixel((c.Left + c.Right) / 2, (c.Top + c.Bottom) / 2), rgb(clLime));

    calls.clear();
    columnDone = false;
    image = render();
    EXPECT_EQ(calls, (std::vector<std::string>{"column header", "view header", "column footer", "view footer"}));
}

// The footer and the indicator's item beside it: one separator line against
// the rows, then the look's own frame of the band below it (raised for the
// standard and flat looks; only right and bottom lines for the flat ones).
TEST_F(TableJobList, TheFootersTopEdgeIsOneSeparatorLineThenTheLooksFrame)
{
    f.view->OptionsView()->SetFooter(true);
    f.view->OptionsView()->SetIndicator(true);
    addJobs(2);
    struct Case {
        TvlLookAndFeelKind Kind;
        bool Raised;  // a highlight frame all round, else right and bottom lines only
    };
    for (const Case c : {Case{lfStandard, true}, Case{lfFlat, true}, Case{lfUltraFlat, false}, Case{lfOffice11, false}}) {
        SCOPED_TRACE(int(c.Kind));
        f.grid->LookAndFeel()->SetNativeStyle(false);
        f.grid->LookAndFeel()->SetKind(c.Kind);
        f.grid->LayoutChanged();
        const TvlCustomLookAndFeelPainter* painter = f.view->GetLookAndFeelPainter();
        const QImage image = render();
        TvlGridFooterViewInfo* footer = info()->FooterLayout();
        TvlGridIndicatorFooterItemViewInfo* item = nullptr;
        for (int i = 0; i < info()->IndicatorLayout()->Count(); ++i)
            if (auto* found = dynamic_cast<TvlGridIndicatorFooterItemViewInfo*>(info()->IndicatorLayout()->Items(i)))
                item = found;
        ASSERT_NE(item, nullptr);
        TRect separators[2], bands[2];
        footer->SeparatorRect(separators[0]);
        footer->BandRect(bands[0]);
        item->SeparatorRect(separators[1]);
        item->BandRect(bands[1]);
        const QRgb separator = rgb(ColorToRGB(painter->FooterSeparatorColor()));
        for (int part = 0; part < 2; ++part) {
            SCOPED_TRACE(part == 0 ? "footer" : "indicator item");
            const TRect band = bands[part];
            ASSERT_EQ(separators[part].Height(), 1);
            ASSERT_EQ(band.Top, separators[part].Bottom);
            const int middle = (band.Left + band.Right) / 2;
            const QRgb background = image.pixel(middle, (band.Top + band.Bottom) / 2);
            EXPECT_EQ(image.pixel(middle, separators[part].Top), separator);
            EXPECT_EQ(image.pixel(band.Left, (band.Top + band.Bottom) / 2),
                      c.Raised ? rgb(ColorToRGB(clBtnHighlight)) : background);
            EXPECT_EQ(image.pixel(middle, band.Top), c.Raised ? rgb(ColorToRGB(clBtnHighlight)) : background);
            EXPECT_NE(image.pixel(middle, band.Top), separator);
            EXPECT_NE(image.pixel(band.Right - 1, (band.Top + band.Bottom) / 2), background);
        }
    }
}

// A footer painter of a derived layout: its separator in a colour the grid
// never uses.
class MarkingFooterPainter : public TvlGridFooterPainter {
public:
    using TvlGridFooterPainter::TvlGridFooterPainter;
    void DrawSeparator() override
    {
        TRect r;
        ViewInfo()->SeparatorRect(r);
        Canvas()->FillRectByColor(r, clFuchsia);
    }
};

class MarkingFooterViewInfo : public TvlGridTableViewInfo {
public:
    using TvlGridTableViewInfo::TvlGridTableViewInfo;
    TvlGridCellPainterClass GetFooterPainterClass() const override
    {
        return &vlGridCreate<MarkingFooterPainter, TvlCustomGridCellPainter, TvlCanvas*, TvlCustomGridCellViewInfo*>;
    }
};

class MarkingFooterView : public TvlGridTableView {
public:
    using TvlGridTableView::TvlGridTableView;

protected:
    TViewInfoClass GetViewInfoClass() const override
    {
        return &vlGridCreate<MarkingFooterViewInfo, TvlCustomGridViewInfo, TvlCustomGridView*>;
    }
};

using DerivedLayouts = TControlUnitFixture;

// A layout of a derived class chooses what draws its footer.
TEST_F(DerivedLayouts, TheFooterIsDrawnByThePainterItsLayoutNames)
{
    DerivedViewGrid<MarkingFooterView> g(Form.get(), {"Name", "Size"});
    g.view->OptionsView()->SetFooter(true);
    g.grid->LayoutChanged();
    TvlGridFooterViewInfo* footer = g.info()->FooterLayout();
    ASSERT_TRUE(footer->GetVisible());
    TRect separator;
    footer->SeparatorRect(separator);
    ASSERT_FALSE(separator.IsEmpty());
    QImage image(g.site()->Width(), g.site()->Height(), QImage::Format_RGB32);
    g.site()->PaintTo(image);
    EXPECT_EQ(image.pixel((separator.Left + separator.Right) / 2, separator.Top), qRgb(255, 0, 255));
}

}  // namespace
