// The text layout engine with a fixed-width measurer (7 pixels a character,
// rows 13 high), so the cases are exact; then a few renders on a real font.
#include <QImage>
#include <cmath>
#include <utility>
#include <gtest/gtest.h>

#include "platform/graphics/Graphics.h"
#include "ui/foundation/vlDrawTextUtils.h"

namespace {

// Every character counts 7 pixels and the device context is ignored, which is why the layout calls
// below can pass nullptr for it. "abc" measures 21 by 13 whatever fonts the machine has.
void fixedWidth(HDC, const String&, int, int ALength, TSize& ASize, bool) { ASize = {7 * ALength, 13}; }

// CalculateTextParams gets no device context here, so the row heights are overwritten with the
// measurer's 13. The two must agree, or the height limits in the table below would no longer match
// the expected row counts.
TvlTextParams paramsFor(uint32_t flags)
{
    TvlTextParams p;
    CalculateTextParams(nullptr, flags, p);
    p.RowHeight = p.FullRowHeight = 13;
    return p;
}

// A row holds an offset and a length into rows.Text rather than a string of its own. The caller's
// count bounds the loop because the storage has more entries than rows in use.
std::vector<String> rowTexts(const TvlTextRows& rows, int count)
{
    std::vector<String> out;
    for (int i = 0; i < count; ++i)
        out.push_back(rows.Text.mid(rows[i].Text, rows[i].TextLength));
    return out;
}

TEST(vlDrawTextUtils, RowBreakingTable)
{
    using V = std::vector<String>;
    // The width and height span a rectangle from the origin, and the rows are the exact pieces of
    // text expected, blanks included.
    struct Case { const char* name; String text; uint32_t flags; int width, height; V rows; };
    // A width of 30 holds four characters (28 pixels) but not five (35). "abc def" therefore
    // breaks after the blank, which stays on a left-aligned row and is dropped from a
    // right-aligned one. In the U+3002 case four characters fit, but the full stop would then
    // start the second row, so the character before it moves down too. A height of 32 holds two
    // whole rows of 13 and part of a third: the edit control drops the partial row, plain text
    // keeps it.
    const Case cases[] = {
        {"two words, left", QStringLiteral("abc def"), vltoWordBreak, 30, 100, V{"abc ", "def"}},
        {"two words, right", QStringLiteral("abc def"), vltoWordBreak | vltoRight, 30, 100, V{"abc", "def"}},
        {"character break", QStringLiteral("abcdefgh"), vltoWordBreak | vltoCharBreak, 30, 100, V{"abcd", "efgh"}},
        {"no character break", QStringLiteral("abcdefgh"), vltoWordBreak, 30, 100, V{"abcdefgh"}},
        {"full width keeps U+3002", QString::fromUtf16(u"abc\u4E2D\u3002"), vltoWordBreak, 28, 100,
         V{"abc", QString::fromUtf16(u"\u4E2D\u3002")}},
        {"every line end once", QStringLiteral("a\r\nb\n\rc\rd\ne"), 0, 200, 100, V{"a", "b", "c", "d", "e"}},
        {"edit control, 2.5 rows", QStringLiteral("a\nb\nc\nd"), vltoEditControl, 200, 32, V{"a", "b"}},
        {"plain, 2.5 rows", QStringLiteral("a\nb\nc\nd"), 0, 200, 32, V{"a", "b", "c"}},
        {"single line", QStringLiteral("a\nb"), vltoSingleLine, 200, 100, V{"a"}},
    };
    for (const Case& c : cases) {
        TvlTextRows rows;
        int count = 0;
        // The rows and their count are both outputs. The names in the failure message tell the
        // cases apart, since they share one assertion.
        MakeTextRows(nullptr, c.text, Rect(0, 0, c.width, c.height), paramsFor(c.flags), rows, count, 0, fixedWidth);
        EXPECT_EQ(rowTexts(rows, count), c.rows) << c.name;
    }
}

TEST(vlDrawTextUtils, DistributedRowsSpreadTheRemainderFromTheTop)
{
    // Three rows of 10 in a height of 45 leave 15 pixels for two gaps, 7 each and one over. The
    // first gap takes the extra pixel, so the rows start at 0, 10 + 8 = 18 and 18 + 10 + 7 = 35,
    // and the last one ends exactly at 45.
    TvlTextParams p = paramsFor(vltoDistributeVert);
    p.RowHeight = p.FullRowHeight = 10;
    TvlTextRows rows;
    int count = 0;
    MakeTextRows(nullptr, QStringLiteral("a\nb\nc"), Rect(0, 0, 100, 45), p, rows, count, 0, fixedWidth);
    ASSERT_EQ(count, 3);
    // Placing comes after breaking: it takes the count and the rows that MakeTextRows filled in
    // and sets their origins.
    PlaceTextRows(nullptr, Rect(0, 0, 100, 45), p, count, rows);
    EXPECT_EQ(rows[0].TextOriginY, 0);
    EXPECT_EQ(rows[1].TextOriginY, 18);
    EXPECT_EQ(rows[2].TextOriginY, 35);
}

// More rows than the 32 held in place: every row lands in storage that exists.
TEST(vlDrawTextUtils, FortyRowsGrowTheTail)
{
    String text;
    // Each of the 40 lines ends in a line feed, the last one too, and the count below is still 40:
    // a final line end opens no empty row.
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("r%1\n").arg(i);
    TvlTextRows rows;
    int count = 0;
    EXPECT_TRUE(MakeTextRows(nullptr, text, Rect(0, 0, 100, 10000), paramsFor(0), rows, count, 0, fixedWidth));
    ASSERT_EQ(count, 40);
    // The capacity stays at least one entry above the row count, so an index equal to the count
    // still falls in existing storage.
    EXPECT_GE(rows.Capacity(), 41);
    EXPECT_EQ(rowTexts(rows, count)[39], QStringLiteral("r39"));
    // The counts from 30 to 44 step across the limit of 32 one at a time, so an off-by-one at the
    // change from in-place storage to the tail would show.
    for (int n = 30; n < 45; ++n) {
        rows.SetCount(n);
        EXPECT_GT(rows.Capacity(), n) << n;
    }
}

// The device context paints on Image, so Image has to be declared first: members are constructed
// in declaration order. Antialiasing is turned off because the tests compare exact pixel colours,
// and blended edges would blur the line between ink and background.
struct Surface {
    Surface() : Image(120, 60, QImage::Format_RGB32), DC(&Image)
    {
        Image.fill(Qt::white);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(11);
        f.setStyleStrategy(QFont::NoAntialias);
        DC.SetFont(f);
    }
    QImage Image;
    TDeviceContext DC;
};

// The text has five lines, but the last argument limits the layout to two, so the widths of "x",
// "y" and "z" and their rows must not count. The rectangle is input and output: it goes in as 100
// by 100 and comes back shrunk to the text.
TEST(vlDrawTextUtils, CalcRectWithTwoLinesMeasuresTheWiderOfThem)
{
    Surface s;
    TRect r = Rect(0, 0, 100, 100);
    const int h = DrawFormattedText(&s.DC, QStringLiteral("ab\nabcdef\nx\ny\nz"), r, vltoCalcRect, 0, 0, nullptr,
                                    clHighlight, clHighlightText, 2);
    TSize wide, row;
    GetTextExtentPoint32(&s.DC, QStringLiteral("abcdef"), wide);
    TTextMetric tm;
    GetTextMetrics(&s.DC, tm);
    EXPECT_EQ(r, Rect(0, 0, wide.cx, 2 * tm.tmHeight));
    EXPECT_EQ(h, 2 * tm.tmHeight);
    EXPECT_EQ(s.Image.pixel(1, 1), qRgb(255, 255, 255));  // nothing drawn
}

TEST(vlDrawTextUtils, SelectionColourOnlyInsideTheSelectedSpan)
{
    Surface s;
    const String text = QStringLiteral("abcdefgh");
    TRect r = Rect(0, 0, 120, 20);
    // The selection starts at index 2 and is 3 characters long, so it covers "cde". Red is its
    // background colour and appears nowhere else in the picture, which makes the span easy to
    // find.
    DrawFormattedText(&s.DC, text, r, 0, 2, 3, nullptr, clRed, clWhite);
    std::vector<int> dx;
    TSize size;
    // The dx entries are running widths: dx[i] is the width of the first i + 1 characters. So
    // dx[1] is where "c" begins, and dx[4] is the first column after "e", hence the -1 in the
    // check below.
    GetTextExtentExPoint(&s.DC, text, 0, nullptr, &dx, size);
    // The start values lie outside the 120 by 60 image, so if no red pixel is found both
    // comparisons fail instead of passing by chance.
    int minX = 999, maxX = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            if (s.Image.pixel(x, y) == qRgb(255, 0, 0)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    EXPECT_EQ(minX, dx[1]);
    EXPECT_EQ(maxX, dx[4] - 1);

    // A selection that starts at 20 lies beyond the 8 characters and must colour nothing.
    Surface past;
    r = Rect(0, 0, 120, 20);
    DrawFormattedText(&past.DC, text, r, 0, 20, 3, nullptr, clRed, clWhite);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_NE(past.Image.pixel(x, y), qRgb(255, 0, 0));
}

// The leftmost and rightmost columns holding a pixel that is not white, in
// the rows Top..Bottom-1; (-1, -1) for none.
std::pair<int, int> inkColumns(const QImage& Image, int Top, int Bottom)
{
    int first = -1, last = -1;
    for (int x = 0; x < Image.width(); ++x)
        for (int y = Top; y < Bottom; ++y)
            if (Image.pixel(x, y) != qRgb(255, 255, 255)) {
                if (first < 0)
                    first = x;
                // Columns are visited from left to right, so the latest inked column is the
                // rightmost so far. One inked pixel settles a column, and the scan moves on to the
                // next.
                last = x;
                break;
            }
    return {first, last};
}

TEST(vlDrawTextUtils, AnEllipsisEndsTheLastRowInsideTheRectangle)
{
    Surface s;
    const String text = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    TSize whole, dots;
    GetTextExtentPoint32(&s.DC, text, whole);
    GetTextExtentPoint32(&s.DC, QStringLiteral("..."), dots);
    // Half the measured width guarantees on any font that the text does not fit and has to be
    // shortened.
    const int width = whole.cx / 2;
    TRect r = Rect(0, 0, width, 20);
    DrawFormattedText(&s.DC, text, r, vltoEndEllipsis | vltoSingleLine);
    // The shortened text and its dots fill the rectangle and go no further.
    const auto [first, last] = inkColumns(s.Image, 0, 20);
    EXPECT_GE(first, 0);
    EXPECT_LT(last, width);
    // The lower bound is loose because the first character that did not fit leaves a gap at the
    // right.
    EXPECT_GT(last, width - dots.cx - 8);
    // The text is drawn up to the last character that fits before the dots,
    // and the dots follow it.
    int fit = 0;
    TSize size;
    // This asks how many characters fit once the width of the dots is set aside, which gives an
    // expected cut independent of the layout code.
    GetTextExtentExPoint(&s.DC, text, width - dots.cx, &fit, nullptr, size);
    ASSERT_GT(fit, 0);
    TSize kept;
    GetTextExtentPoint32(&s.DC, text.left(fit), kept);
    Surface cut;
    TRect cr = Rect(0, 0, 120, 20);
    DrawFormattedText(&cut.DC, text.left(fit), cr, vltoSingleLine);
    // The shortened text must match a plain drawing of the same characters pixel for pixel. The
    // comparison ends one column early and the search for the dots begins one column late, so the
    // seam between them decides neither check.
    EXPECT_EQ(s.Image.copy(0, 0, kept.cx - 1, 20), cut.Image.copy(0, 0, kept.cx - 1, 20));
    EXPECT_GE(inkColumns(s.Image.copy(kept.cx + 1, 0, width - kept.cx - 1, 20), 0, 20).first, 0);

    // Text that fits keeps every character and gets no dots.
    Surface fits;
    TRect fr = Rect(0, 0, 120, 20);
    DrawFormattedText(&fits.DC, QStringLiteral("abc"), fr, vltoEndEllipsis | vltoSingleLine);
    Surface plain;
    TRect pr = Rect(0, 0, 120, 20);
    DrawFormattedText(&plain.DC, QStringLiteral("abc"), pr, vltoSingleLine);
    EXPECT_EQ(fits.Image, plain.Image);
}

TEST(vlDrawTextUtils, JustifiedRowsReachTheRightEdgeButTheLastRowDoesNot)
{
    Surface s;
    const String text = QStringLiteral("ab cd ef gh ij kl mn op");
    TRect r = Rect(0, 0, 100, 60);
    // At this width the text wraps, so the first row is not the last one and gets stretched.
    DrawFormattedText(&s.DC, text, r, vltoWordBreak | vltoJustify);
    TTextMetric tm;
    GetTextMetrics(&s.DC, tm);
    // The first row is spread to the rectangle's right edge (the last
    // character's ink ends within a few pixels of it).
    const auto [first, last] = inkColumns(s.Image, 0, tm.tmHeight);
    EXPECT_LE(first, 1);
    EXPECT_GE(last, 100 - 4);
    EXPECT_LT(last, 100);
    // The same first row drawn flush left ends well before.
    Surface left;
    TRect lr = Rect(0, 0, 100, 60);
    DrawFormattedText(&left.DC, text, lr, vltoWordBreak);
    // The flush-left drawing is the control: without it, a first row that happened to fill the
    // width would pass as justified. The margin of 3 pixels rules out a mere rounding difference.
    EXPECT_LT(inkColumns(left.Image, 0, tm.tmHeight).second, last - 3);
}

TEST(vlDrawTextUtils, PatternedRowsFillTheirFullHeightSolidOnlyFromWeight700)
{
    // The two weights sit on either side of the limit: DemiBold gives a fill with gaps, Bold a
    // solid one.
    for (const auto& [weight, solid] : {std::pair{QFont::DemiBold, false}, std::pair{QFont::Bold, true}}) {
        SCOPED_TRACE(int(weight));
        Surface s;
        QFont f = s.DC.Font();
        f.setPixelSize(4);
        f.setWeight(weight);
        s.DC.SetFont(f);
        TTextMetric tm;
        GetTextMetrics(&s.DC, tm);
        // The case needs a font less than 6 pixels high, so it stops here if the machine's font
        // comes out taller.
        ASSERT_LT(tm.tmHeight, 6);
        TRect r = Rect(0, 0, 120, 60);
        DrawFormattedText(&s.DC, QStringLiteral("abcdefghij"), r, vltoPatternedText, 0, 0, nullptr, clHighlight,
                          clHighlightText, 0, 0, 0, clDefault, 3.0);
        // The last argument of the call multiplies the row height. With a font height of 5 the
        // full height is 15, so rows 1 to 13 are filled and row 14 stays white.
        const int full = int(std::lround(tm.tmHeight * 3.0));
        // The fill runs from one pixel below the row's top to one above its
        // full height, past the plain row height.
        int dark = 0, light = 0;
        for (int y = 1; y < full - 1; ++y)
            for (int x = 0; x < 8; ++x)
                (s.Image.pixel(x, y) == qRgb(0, 0, 0) ? dark : light)++;
        EXPECT_GT(dark, 0);
        // The fill is solid exactly when no light pixel was counted. In the lowest filled row a
        // pattern with gaps may begin at column 0 or 1, which is why the next check allows both.
        EXPECT_EQ(light == 0, solid);
        EXPECT_LE(inkColumns(s.Image, full - 2, full - 1).first, 1);
        EXPECT_GE(inkColumns(s.Image, full - 2, full - 1).first, 0);
        EXPECT_EQ(inkColumns(s.Image, full - 1, full).first, -1);
    }
}

TEST(vlDrawTextUtils, TheCallersTextAngleSurvivesTheLayout)
{
    // Turned a quarter: text drawn afterwards runs upward, taller than wide.
    Surface s;
    // The angle is in tenths of a degree, so 900 is a quarter turn. The layout must leave it set
    // on the device context.
    s.DC.SetEscapement(900);
    TRect r = Rect(0, 0, 120, 20);
    DrawFormattedText(&s.DC, QStringLiteral("ab"), r, vltoSingleLine);
    // The layout's own output is wiped, so the extents below measure the TextOut call alone. That
    // text starts at y = 55 of 60 to leave room to run upward.
    s.Image.fill(Qt::white);
    TextOut(&s.DC, 20, 55, QStringLiteral("WWWWWW"));
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    for (int y = 0; y < s.Image.height(); ++y)
        for (int x = 0; x < s.Image.width(); ++x)
            if (s.Image.pixel(x, y) != qRgb(255, 255, 255)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0);
    EXPECT_GT(maxY - minY, maxX - minX);
}

}  // namespace
