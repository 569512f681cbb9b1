// What the table's painters put on screen, probed pixel by pixel: the row
// indicator's images and the footer's top edge under each look.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DerivedViewGrid.h"
#include "TableJobListFixture.h"
#include "platform/graphics/ImgList.h"
#include "ui/foundation/vlLookAndFeelPainters.h"
#include "ui/grid/vlGridTableViewInfoGroupRows.h"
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

// A skin whose headers are one flat colour, framed as the standard look.
struct FlatHeaderSkin : TvlStandardLookAndFeelPainter {
    static constexpr TColor Face = clFuchsia;
    void DrawHeader(TvlCanvas* ACanvas, const TRect& R, const TRect&, TvlBorders, TvlBorders, TvlButtonState,
                    TAlignment, TvlAlignmentVert, bool, bool, const String&, const TFont*, TColor, TColor,
                    const TvlDrawBackgroundEvent&) const override
    {
        ACanvas->FillRectByColor(R, Face);
    }
};

// The footer and the indicator's item beside it: one separator line against
// the rows, then the look's own frame of the band below it (raised for the
// standard and flat looks; only right and bottom lines for the flat ones).
// Under a skin the item is an empty header of the skin's, the footer's edge
// drawn over it.
TEST_F(TableJobList, TheFootersTopEdgeIsOneSeparatorLineThenTheLooksFrame)
{
    f.view->OptionsView()->SetFooter(true);
    f.view->OptionsView()->SetIndicator(true);
    addJobs(2);
    static const FlatHeaderSkin skin;
    ASSERT_NE(GetSkinPainterRegistry(), nullptr);
    struct Registered {
        Registered() { GetSkinPainterRegistry()->Add(entry.get()); }
        ~Registered() { GetSkinPainterRegistry()->Remove(entry.get()); }
        std::unique_ptr<TvlExtendedStylePainter> entry =
            std::make_unique<TvlExtendedStylePainter>(QStringLiteral("FlatHeaders"), &skin);
    } registered;
    struct Case {
        TvlLookAndFeelKind Kind;
        const char* Skin;
        bool Raised;  // a highlight frame all round, else right and bottom lines only
    };
    for (const Case c : {Case{lfStandard, "", true}, Case{lfFlat, "", true}, Case{lfUltraFlat, "", false},
                         Case{lfOffice11, "", false}, Case{lfUltraFlat, "FlatHeaders", true}}) {
        SCOPED_TRACE(std::to_string(int(c.Kind)) + c.Skin);
        f.grid->LookAndFeel()->SetNativeStyle(false);
        f.grid->LookAndFeel()->SetKind(c.Kind);
        f.grid->LookAndFeel()->SetSkinName(QString::fromLatin1(c.Skin));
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
            if (part == 1) {
                EXPECT_EQ(background == rgb(FlatHeaderSkin::Face), *c.Skin != 0);
            }
        }
    }
    f.grid->LookAndFeel()->SetSkinName(String());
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

// Paints its part as one block of that colour, which the view's background
// then leaves alone.
class FillingPainter : public TvlCustomGridCellPainter {
public:
    using TvlCustomGridCellPainter::TvlCustomGridCellPainter;
    void Paint() override { Canvas()->FillRectByColor(ViewInfo()->Bounds, clFuchsia); }
    bool NeedsExcludeFromClipping() override { return true; }
};

// A part of a derived class: it draws itself as the filling painter does.
template <class Part>
class FilledPart : public Part {
public:
    using Part::Part;
    TvlGridCellPainterClass GetPainterClass() override
    {
        return &vlGridCreate<FillingPainter, TvlCustomGridCellPainter, TvlCanvas*, TvlCustomGridCellViewInfo*>;
    }
};

// The class of that part, as a layout's class operation gives it.
template <class Part>
TvlGridClass<Part, TvlGridTableViewInfo*> filledPartClass()
{
    return &vlGridCreate<FilledPart<Part>, Part, TvlGridTableViewInfo*>;
}

enum class OwnPart { GroupByBox, Header, Footer, Indicator, FooterPainter };

class PartSwappingView;

// A layout that names its own class for the one part its view says.
class PartSwappingViewInfo : public TvlGridTableViewInfo {
public:
    using TvlGridTableViewInfo::TvlGridTableViewInfo;
    TGroupByBoxClass GetGroupByBoxViewInfoClass() const override
    {
        return swaps(OwnPart::GroupByBox) ? filledPartClass<TvlGridGroupByBoxViewInfo>()
                                          : TvlGridTableViewInfo::GetGroupByBoxViewInfoClass();
    }
    THeaderClass GetHeaderViewInfoClass() const override
    {
        return swaps(OwnPart::Header) ? filledPartClass<TvlGridHeaderViewInfo>()
                                      : TvlGridTableViewInfo::GetHeaderViewInfoClass();
    }
    TFooterClass GetFooterViewInfoClass() const override
    {
        return swaps(OwnPart::Footer) ? filledPartClass<TvlGridFooterViewInfo>()
                                      : TvlGridTableViewInfo::GetFooterViewInfoClass();
    }
    TIndicatorClass GetIndicatorViewInfoClass() const override
    {
        return swaps(OwnPart::Indicator) ? filledPartClass<TvlGridIndicatorViewInfo>()
                                         : TvlGridTableViewInfo::GetIndicatorViewInfoClass();
    }
    TvlGridCellPainterClass GetFooterPainterClass() const override
    {
        if (!swaps(OwnPart::FooterPainter))
            return TvlGridTableViewInfo::GetFooterPainterClass();
        return &vlGridCreate<MarkingFooterPainter, TvlCustomGridCellPainter, TvlCanvas*, TvlCustomGridCellViewInfo*>;
    }

private:
    bool swaps(OwnPart APart) const;
};

class PartSwappingView : public TvlGridTableView {
public:
    using TvlGridTableView::TvlGridTableView;
    OwnPart Swapped = OwnPart::GroupByBox;

protected:
    TViewInfoClass GetViewInfoClass() const override
    {
        return &vlGridCreate<PartSwappingViewInfo, TvlCustomGridViewInfo, TvlCustomGridView*>;
    }
};

bool PartSwappingViewInfo::swaps(OwnPart APart) const
{
    return static_cast<const PartSwappingView*>(GridView())->Swapped == APart;
}

using DerivedLayouts = TControlUnitFixture;

// A layout of a derived class chooses each of its parts, and what draws its
// footer: the part it names is the one drawn, the others stay the grid's own.
TEST_F(DerivedLayouts, EachPartIsMadeAndDrawnByTheClassItsLayoutNames)
{
    DerivedViewGrid<PartSwappingView> g(Form.get(), {"Name", "Size"});
    g.view->OptionsView()->SetGroupByBox(true);
    g.view->OptionsView()->SetFooter(true);
    g.view->OptionsView()->SetIndicator(true);
    const QRgb mark = qRgb(255, 0, 255);
    for (OwnPart own :
         {OwnPart::GroupByBox, OwnPart::Header, OwnPart::Footer, OwnPart::Indicator, OwnPart::FooterPainter}) {
        SCOPED_TRACE(int(own));
        g.view->Swapped = own;
        g.grid->LayoutChanged();
        TvlGridTableViewInfo* info = g.info();
        TRect separator;
        info->FooterLayout()->SeparatorRect(separator);
        const struct {
            OwnPart Part;
            TRect Bounds;
        } parts[] = {{OwnPart::GroupByBox, info->GroupByBoxLayout()->Bounds},
                     {OwnPart::Header, info->HeaderLayout()->Bounds},
                     {OwnPart::Footer, info->FooterLayout()->Bounds},
                     {OwnPart::Indicator, info->IndicatorLayout()->Bounds},
                     {OwnPart::FooterPainter, separator}};
        QImage image(g.site()->Width(), g.site()->Height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        g.site()->PaintTo(image);
        for (const auto& part : parts) {
            SCOPED_TRACE(int(part.Part));
            ASSERT_FALSE(part.Bounds.IsEmpty());
            // The middle of a part away from the indicator beside it.
            const int x = part.Part == OwnPart::Indicator ? (part.Bounds.Left + part.Bounds.Right) / 2
                                                          : part.Bounds.Right - 10;
            // The footer's separator is inside the footer.
            const bool marked = part.Part == own || (part.Part == OwnPart::FooterPainter && own == OwnPart::Footer);
            EXPECT_EQ(image.pixel(x, (part.Bounds.Top + part.Bounds.Bottom) / 2) == mark, marked);
        }
    }
}

}  // namespace

namespace {

// A layout that keeps the view's group summary layout and its footers'
// stacked summaries from taking effect, when told so.
class SummaryLimitingViewInfo : public TvlGridTableViewInfo {
public:
    using TvlGridTableViewInfo::TvlGridTableViewInfo;
    bool AllowsGroupSummaryLayout() override { return allows(); }
    bool AllowsMultiSummaries() override { return allows(); }

private:
    bool allows() const;
};

class SummaryLimitingView : public TvlGridTableView {
public:
    using TvlGridTableView::TvlGridTableView;
    bool Allows = true;

protected:
    TViewInfoClass GetViewInfoClass() const override
    {
        return &vlGridCreate<SummaryLimitingViewInfo, TvlCustomGridViewInfo, TvlCustomGridView*>;
    }
};

bool SummaryLimitingViewInfo::allows() const { return static_cast<const SummaryLimitingView*>(GridView())->Allows; }

// The view's summary layout and stacking options count only where its
// layout allows them; a derived layout may keep every summary standard.
TEST_F(DerivedLayouts, ALayoutDecidesWhetherTheSummaryLayoutAndStackingOptionsCount)
{
    DerivedViewGrid<SummaryLimitingView> g(Form.get(), {"Name", "Size"});
    TvlGridColumn* name = g.view->Columns(0);
    TvlGridColumn* size = g.view->Columns(1);
    TvlGridDataController* data = g.view->DataController();
    g.view->BeginUpdate();
    for (int i = 0; i < 3; ++i) {
        const int r = data->AppendRecord();
        data->SetValue(r, 0, Variant(QStringLiteral("clip%1").arg(i)));
        data->SetValue(r, 1, Variant(QStringLiteral("1 MB")));
    }
    g.view->EndUpdate();
    size->SetGroupIndex(0);
    data->Summary()->FooterSummaryItems()->Add(name, spFooter, String(), skCount);
    data->Summary()->FooterSummaryItems()->Add(name, spFooter, String(), skCount);
    data->Summary()->DefaultGroupSummaryItems()->Add(name, spGroup, String(), skCount);
    g.view->OptionsView()->SetFooter(true);
    g.view->OptionsView()->SetFooterMultiSummaries(true);
    g.view->OptionsView()->SetGroupSummaryLayout(gslAlignWithColumns);
    for (const bool allows : {true, false}) {
        SCOPED_TRACE(allows);
        g.view->Allows = allows;
        g.grid->LayoutChanged();
        EXPECT_EQ(g.info()->FooterLayout()->ShowsMultiSummaries(), allows);
        auto* group = dynamic_cast<TvlGridGroupRowViewInfo*>(g.info()->RowsLayout()->GetItem(0));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GroupSummaryLayout(), allows ? gslAlignWithColumns : gslStandard);
    }
}

}  // namespace

namespace {

// A skin that fills footers with one colour of its own.
struct FooterFillSkin : TvlStandardLookAndFeelPainter {
    static constexpr TColor Fill = clFuchsia;
    void DrawFooterContent(TvlCanvas* ACanvas, const TRect& R, const TvlViewParams&) const override
    {
        ACanvas->FillRectByColor(R, Fill);
    }
};

// The footer's background is the look's to fill: a skin that fills it its
// own way is seen in the empty footer.
TEST_F(TableJobList, TheLookFillsTheFootersBackground)
{
    f.view->OptionsView()->SetFooter(true);
    addJobs(2);
    static const FooterFillSkin skin;
    struct Registered {
        Registered() { GetSkinPainterRegistry()->Add(entry.get()); }
        ~Registered() { GetSkinPainterRegistry()->Remove(entry.get()); }
        std::unique_ptr<TvlExtendedStylePainter> entry =
            std::make_unique<TvlExtendedStylePainter>(QStringLiteral("FooterFill"), &skin);
    } registered;
    for (const char* name : {"", "FooterFill"}) {
        SCOPED_TRACE(name);
        f.grid->LookAndFeel()->SetNativeStyle(false);
        f.grid->LookAndFeel()->SetSkinName(QString::fromLatin1(name));
        f.grid->LayoutChanged();
        TRect band;
        info()->FooterLayout()->BandRect(band);
        ASSERT_FALSE(band.IsEmpty());
        const QRgb inside = render().pixel(band.Left + band.Width() / 2, band.Top + band.Height() / 2);
        const TColor expected = *name != 0 ? FooterFillSkin::Fill : info()->FooterLayout()->Params.Color;
        EXPECT_EQ(inside, rgb(ColorToRGB(expected)));
    }
}

}  // namespace
