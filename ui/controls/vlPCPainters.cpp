/*
 * Measures and draws the tabs, navigator buttons and page surroundings of a tab control in nine
 * styles built on one common painter. Layout comes first: CalculateTabsArea places the tab rows
 * and stores the button rectangles that painting and hit testing read later. Painting then runs
 * front to back, with finished buttons, tabs and rows taken out of the clip region so that the
 * backgrounds filled afterwards cannot cover them. The shape code works on a tab as if it stood on
 * top of the page and turns the points to the real side at the end. The shared colours are set up
 * by RegisterPCPainters, which also hands the nine styles to the factory.
 */
#include "ui/controls/vlPCPainters.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Startup.h"
#include "ui/foundation/vxOffice11.h"

using vxOffice11::DarkenColor;
using vxOffice11::MixColors;

namespace {

// Holds the plain button face until PrepareExtraFlatRowColor has run.
TColor GExtraFlatRowColor = clBtnFace;

// The rectangle, in top-tab form, that MapPointsToTabPosition turns into P
// on ASide.
TRect topFormRect(const TRect& P, TvlTabPosition ASide)
{
    // The tab's long side becomes the width, and the corner next to the page and the lower end
    // stays fixed. A left tab (0,0,20,60), 20 wide and 60 high, gives (-40,40,20,60), which is 60
    // wide and 20 high; the same tab on the right gives (0,40,60,60). Top and bottom tabs keep
    // their rectangle because a mirror does not change its size.
    switch (ASide) {
    case tpLeft: return Rect(P.Right - P.Height(), P.Bottom - P.Width(), P.Right, P.Bottom);
    case tpRight: return Rect(P.Left, P.Bottom - P.Width(), P.Left + P.Height(), P.Bottom);
    default: return P;
    }
}

// R moved by ADelta towards the page of a tab on ASide.
TRect extendTowardsPage(TRect R, TvlTabPosition ASide, int ADelta)
{
    // One edge moves and the opposite one stays, so the rectangle grows by ADelta. A top tab
    // (10,0,60,20) with a delta of 1 becomes (10,0,60,21).
    switch (ASide) {
    case tpTop: R.Bottom += ADelta; break;
    case tpBottom: R.Top -= ADelta; break;
    case tpLeft: R.Right += ADelta; break;
    case tpRight: R.Left -= ADelta; break;
    }
    return R;
}

// R moved by ADelta towards the tabs on ASide (away from the page).
TRect extendTowardsTabs(const TRect& R, TvlTabPosition ASide, int ADelta)
{
    // Asking for the page side of the opposite tab position moves the far edge. Applied to a page
    // rectangle, this stretches it in under the tabs.
    return extendTowardsPage(R, ASide == tpTop ? tpBottom : ASide == tpBottom ? tpTop : ASide == tpLeft ? tpRight : tpLeft,
                             ADelta);
}

// The strip of R, AWidth thick, on the page side of a tab on ASide.
TRect pageSideStrip(const TRect& R, TvlTabPosition ASide, int AWidth)
{
    // The strip lies inside R. To get the pixel row just beyond a tab, callers first extend the
    // tab by 1 and then take a strip of 1: a top tab ending at 20 gives rows 20 to 21.
    switch (ASide) {
    case tpTop: return Rect(R.Left, R.Bottom - AWidth, R.Right, R.Bottom);
    case tpBottom: return Rect(R.Left, R.Top, R.Right, R.Top + AWidth);
    case tpLeft: return Rect(R.Right - AWidth, R.Top, R.Right, R.Bottom);
    default: return Rect(R.Left, R.Top, R.Left + AWidth, R.Bottom);
    }
}

// Whether a segment of the top-tab form (left side, top, right side) faces
// left or up once it is turned to ASide.
bool facesLeftOrUp(int ASegment, TvlTabPosition ASide)
{
    // The enum value of the side picks the row, so the rows must keep the order of TvlTabPosition.
    // On a left tab, for example, the left side of the top form turns into the bottom, hence
    // false, while its right side turns into the top, hence true.
    static constexpr bool table[4][3] = {
        {true, true, false},    // top
        {true, false, false},   // bottom
        {false, true, true},    // left
        {false, false, true}};  // right
    return table[ASide][ASegment];
}

}  // namespace

TColor ExtraFlatRowColor()
{
    return GExtraFlatRowColor;
}

void PrepareExtraFlatRowColor()
{
    // The system colour has to be resolved to real channel values before arithmetic can be done on
    // it.
    const TColor c = ColorToRGB(clBtnFace);
    // The cap comes before the narrowing to a byte, which would otherwise wrap: 200 becomes 220,
    // but 240 becomes 255 and not 4.
    auto up = [](int v) { return uint8_t(std::min(v + 20, 255)); };
    GExtraFlatRowColor = RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}

TColor BrightenColor(TColor AColor, int APercent)
{
    // Works in hue, saturation and value and raises the value alone, by APercent of itself.
    // RGB(100,50,50) with 20 has saturation 50% and value 100, which grows to 120, so the result
    // is RGB(120,60,60).
    const TColor c = ColorToRGB(AColor);
    const double r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    // Black has no value to scale, and the saturation below divides by mx.
    if (mx == 0)
        return c;
    double v = mx * 100.0 / 255.0;
    const double s = 100.0 - mn * 100.0 / mx;
    double h = 0;
    // For a grey the hue is undefined and the division would be by zero. Hue 0 does no harm there,
    // because the saturation is 0 as well.
    if (mx != mn) {
        if (mx == r)
            h = 60.0 * (g - b) / (mx - mn);
        else if (mx == g)
            h = 60.0 * (b - r) / (mx - mn) + 120.0;
        else
            h = 60.0 * (r - g) / (mx - mn) + 240.0;
        // Happens when red is the largest channel and blue exceeds green: RGB(200,0,100) gives
        // -30, which becomes 330. The sector switch below needs a hue that is not negative.
        if (h < 0)
            h += 360.0;
    }
    // The cap acts on the value and not on the single channels, so a colour that reaches full
    // brightness keeps its hue and saturation.
    v = std::min(100.0, v * (100.0 + APercent) / 100.0);
    // Back with the same hue and saturation.
    const double V = v * 255.0 / 100.0, S = s / 100.0;
    // C is the spread between the largest and the smallest channel, X the middle channel's share
    // of it, and m the amount added to all three. The switch hands C and X to two channels
    // according to the 60-degree sector of the hue.
    const double C = V * S;
    const double X = C * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
    const double m = V - C;
    double rr = 0, gg = 0, bb = 0;
    switch (int(h / 60.0) % 6) {
    case 0: rr = C; gg = X; break;
    case 1: rr = X; gg = C; break;
    case 2: gg = C; bb = X; break;
    case 3: gg = X; bb = C; break;
    case 4: rr = X; bb = C; break;
    default: rr = C; bb = X; break;
    }
    auto ch = [&](double x) { return uint8_t(std::clamp(std::lround(x + m), 0L, 255L)); };
    return RGB(ch(rr), ch(gg), ch(bb));
}

// ---- TvlPCStandardPainter ----------------------------------------------------------

int TvlPCStandardPainter::GetTabContentWOffset(int AVisibleIndex)
{
    // The width a tab needs besides its caption. Index -1 asks for no particular tab and counts
    // the image. A turned tab reserves the image room even when it shows none of its own. A
    // 16-pixel image without border gives 16 + 18 = 34, against 12 without images.
    if (!HasImages() || (AVisibleIndex != -1 && !ShowsImage(AVisibleIndex) && !rotate()))
        return 12;
    return GetImageSize().cx + 2 * ParentControl()->ImageBorder() + 18;
}

int TvlPCStandardPainter::GetMinTabWidth(int AVisibleIndex)
{
    return std::max(GetTabContentWOffset(AVisibleIndex), GetMinTabNormalWidth());
}

int TvlPCStandardPainter::CalculateTabNormalWidth(TvlTab* ATab)
{
    // A width set on the control wins outright, even over the minimum width below.
    if (ParentControl()->TabWidth() > 0)
        return ParentControl()->TabWidth();
    const int v = ATab->VisibleIndex();
    int w = GetTabContentWOffset(v);
    if (!ATab->Caption().isEmpty()) {
        // TextWidth measures with the font that is on the canvas, so the tab's own font has to be
        // selected first. The accelerator marks are taken out because they are not drawn as
        // characters.
        ParentControl()->PrepareTabCanvasFont(ATab, canvas());
        w += canvas()->TextWidth(RemoveAccelChars(ATab->Caption()));
    }
    return std::max(w, GetMinTabWidth(v));
}

int TvlPCStandardPainter::GetTabContentHeight()
{
    // The larger of caption plus 8 and image with both borders plus 6. A 13-pixel caption gives 21
    // and a 16-pixel image without border 22, so the tab takes 22.
    int h = GetMaxCaptionHeight() + 8;
    if (HasImages())
        h = std::max(h, GetImageSize().cy + 2 * ParentControl()->ImageBorder() + 6);
    return h;
}

int TvlPCStandardPainter::GetMinTabNormalHeight()
{
    return GetStandardStyle() == tsTabs ? 18 : 20;
}

int TvlPCStandardPainter::CalculateTabNormalHeight()
{
    int h = std::max(GetTabContentHeight(), GetMinTabNormalHeight());
    // On a turned tab the space left over beside the image is made even, so that the image can be
    // centred to the pixel. With height 21 and a 16-pixel image, 5 is left over and the height
    // becomes 22.
    if (rotate() && HasImages() && (h - GetImageSize().cy) % 2 != 0)
        ++h;
    // The height asked for on the control is a lower bound here, unlike TabWidth, which replaces
    // the computed width. It is applied after the parity step and is not rounded itself.
    return std::max(h, ParentControl()->TabHeight());
}

void TvlPCStandardPainter::GetTabsDistance(TPoint& ADistance)
{
    // X is the gap between neighbours in a row and Y the one between rows, which CalculateTabsArea
    // passes on as the least distance of the bands. The 10 pixels between flat buttons are where
    // TvlPCFlatButtonsPainter::PaintTab draws its separator.
    switch (GetStandardStyle()) {
    case tsButtons: ADistance = Point(3, 3); break;
    case tsFlatButtons: ADistance = Point(10, 3); break;
    default: ADistance = Point(0, 0); break;
    }
}

void TvlPCStandardPainter::GetTabImageOffsets(int AVisibleIndex, std::array<int, 4>& AOffsets)
{
    const bool main = IsMainTab(AVisibleIndex);
    if (GetStandardStyle() == tsTabs)
        AOffsets = main ? std::array<int, 4>{8, 1, 0, 3} : std::array<int, 4>{6, 1, 0, 0};
    else
        AOffsets = main ? std::array<int, 4>{7, -1, 0, 1} : std::array<int, 4>{6, -1, 0, 1};
}

void TvlPCStandardPainter::GetTabTextOffsets(int AVisibleIndex, std::array<int, 4>& AOffsets)
{
    if (GetStandardStyle() == tsTabs)
        AOffsets = IsMainTab(AVisibleIndex) ? std::array<int, 4>{5, 1, 5, 2} : std::array<int, 4>{5, 1, 5, -1};
    else
        AOffsets = {6, 0, 4, 1};
}

void TvlPCStandardPainter::GetTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins)
{
    const bool main = IsMainTab(AVisibleIndex);
    switch (GetStandardStyle()) {
    case tsButtons: AMargins = {3, 3}; break;
    case tsFlatButtons: AMargins = main ? std::array<int, 2>{4, 2} : std::array<int, 2>{2, 2}; break;
    default: AMargins = main ? std::array<int, 2>{4, 4} : std::array<int, 2>{2, 2}; break;
    }
}

void TvlPCStandardPainter::GetCompactTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins)
{
    // Flat buttons alone have compact margins of their own: a main tab gets 3 instead of 4 in
    // front, and the rest is unchanged.
    if (GetStandardStyle() == tsFlatButtons)
        AMargins = IsMainTab(AVisibleIndex) ? std::array<int, 2>{3, 2} : std::array<int, 2>{2, 2};
    else
        GetTabTextMargins(AVisibleIndex, AMargins);
}

TColor TvlPCStandardPainter::GetTabBodyColor(int AVisibleIndex)
{
    // Order of precedence: highlighting beats the tab's own colour, and that beats the style's
    // colour. clDefault stands for a tab without a colour of its own.
    if (tab(AVisibleIndex)->Highlighted())
        return clHighlight;
    const TColor c = GetTabColor(AVisibleIndex);
    return c == clDefault ? clBtnFace : c;
}

TColor TvlPCStandardPainter::GetTabsAreaColor()
{
    return ParentControl()->Color();
}

TColor TvlPCStandardPainter::GetNavigatorButtonGlyphColor(TvlPCNavigatorButtonState AState)
{
    return AState == nbsHot ? clHotLight : clBtnText;
}

int TvlPCStandardPainter::GetNavigatorButtonWidth(TvlPCNavigatorButton AButton)
{
    if (AButton == nbGoDialog)
        return sideTabs() ? 13 : 12;
    return 20;
}

std::vector<TvlPCNavigatorButton> TvlPCStandardPainter::GetNavigatorButtonsOrder()
{
    const TvlPCNavigatorPosition p = ParentControl()->NavigatorPosition();
    // Puts the close button at the outer end of the row in both cases. With the buttons at the
    // left end the list runs from the outer edge inwards, so close comes first; at the right end
    // it runs from the tabs outwards, so close comes last. Along a side, top and bottom take the
    // place of left and right.
    const bool closeFirst = sideTabs() ? (p == npLeftTop || p == npRightTop) : (p == npLeftTop || p == npLeftBottom);
    std::vector<TvlPCNavigatorButton> order = closeFirst
                                                  ? std::vector<TvlPCNavigatorButton>{nbClose, nbTopLeft, nbBottomRight, nbGoDialog}
                                                  : std::vector<TvlPCNavigatorButton>{nbGoDialog, nbTopLeft, nbBottomRight, nbClose};
    const TvlPCNavigatorButtons shown = ParentControl()->NavigatorButtons();
    // Taking out the hidden buttons keeps the order of the others. The list may end up empty,
    // which callers have to allow for.
    std::erase_if(order, [&](TvlPCNavigatorButton b) { return !shown.Contains(b); });
    return order;
}

void TvlPCStandardPainter::CalculateNavigatorButtonsRect()
{
    const std::vector<TvlPCNavigatorButton> order = GetNavigatorButtonsOrder();
    const int h = GetNavigatorButtonHeight();
    int len = 0;
    // A gap is counted between two neighbours and not after the last button.
    // CalculateNavigatorButtonPositions must walk the list by the same rule, or the buttons would
    // not end on the edge of this rectangle.
    for (size_t i = 0; i < order.size(); ++i) {
        len += GetNavigatorButtonWidth(order[i]);
        if (i + 1 < order.size())
            len += GetNavigatorButtonsDistance(order[i], order[i + 1]);
    }
    const TvlPCNavigatorPosition p = ParentControl()->NavigatorPosition();
    const int W = ParentControl()->Width(), H = ParentControl()->Height();
    // The block is anchored at the chosen end of the row and on the side where the tabs are. For
    // tabs along a side, length and thickness change places: the block is h wide and len high.
    if (!sideTabs()) {
        const int left = (p == npRightTop || p == npRightBottom) ? W - len - GetNavigatorEdgeOffset()
                                                                 : GetNavigatorEdgeOffset();
        const int top = tabPosition() == tpBottom ? H - h - GetNavigatorRowOffset() : GetNavigatorRowOffset();
        FNavigatorButtonsRect = Bounds(left, top, len, h);
    } else {
        const int left = tabPosition() == tpLeft ? GetNavigatorRowOffset() : W - h - GetNavigatorRowOffset();
        const int top = (p == npLeftBottom || p == npRightBottom) ? H - len - GetNavigatorEdgeOffset()
                                                                  : GetNavigatorEdgeOffset();
        FNavigatorButtonsRect = Bounds(left, top, h, len);
    }
}

void TvlPCStandardPainter::CalculateNavigatorButtonPositions()
{
    // Cleared before the test for an empty order, so that hit testing and painting find nothing
    // once the last button is hidden. FNavigatorButtonsRect keeps its old value in that case, so
    // code that uses it has to look at this list first, as RepaintNavigatorButtons does.
    FNavigatorButtonPositions.clear();
    const std::vector<TvlPCNavigatorButton> order = GetNavigatorButtonsOrder();
    if (order.empty())
        return;
    // Has to run before the walk, which starts from the left or top edge of the rectangle it sets.
    CalculateNavigatorButtonsRect();
    const int h = GetNavigatorButtonHeight();
    int pos = sideTabs() ? FNavigatorButtonsRect.Top : FNavigatorButtonsRect.Left;
    for (size_t i = 0; i < order.size(); ++i) {
        const int w = GetNavigatorButtonWidth(order[i]);
        const TRect r = sideTabs() ? Bounds(FNavigatorButtonsRect.Left, pos, h, w)
                                   : Bounds(pos, FNavigatorButtonsRect.Top, w, h);
        FNavigatorButtonPositions.push_back({order[i], r});
        pos += w;
        if (i + 1 < order.size())
            pos += GetNavigatorButtonsDistance(order[i], order[i + 1]);
    }
}

int TvlPCStandardPainter::GetNavigatorButtonsAreaWidth()
{
    const std::vector<TvlPCNavigatorButton> order = GetNavigatorButtonsOrder();
    // Without buttons the edge offset and the indent towards the tabs are dropped too, so the tabs
    // get the full row.
    if (order.empty())
        return 0;
    int len = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        len += GetNavigatorButtonWidth(order[i]);
        if (i + 1 < order.size())
            len += GetNavigatorButtonsDistance(order[i], order[i + 1]);
    }
    return len + GetNavigatorEdgeOffset() + GetNavigatorTabsIndent();
}

bool TvlPCStandardPainter::navigatorAtRowEnd() const
{
    // Tells which end of the row loses the button area. Along a side, the end of the row is its
    // lower one.
    const TvlPCNavigatorPosition p = ParentControl()->NavigatorPosition();
    return sideTabs() ? (p == npLeftBottom || p == npRightBottom) : (p == npRightTop || p == npRightBottom);
}

void TvlPCStandardPainter::applyTabsAreaInsets(TRect& R, int ALeading, int ATabSide, int ATrailing, int AOpposite)
{
    // Takes the insets in terms of the row, not of the screen: where it begins, the tab side,
    // where it ends, and the side opposite the tabs. For left tabs the insets 6, 3, 6, 0 take 3
    // from the left and 6 from top and bottom. Negative values make the rectangle larger.
    switch (tabPosition()) {
    case tpTop: R = Rect(R.Left + ALeading, R.Top + ATabSide, R.Right - ATrailing, R.Bottom - AOpposite); break;
    case tpBottom: R = Rect(R.Left + ALeading, R.Top + AOpposite, R.Right - ATrailing, R.Bottom - ATabSide); break;
    case tpLeft: R = Rect(R.Left + ATabSide, R.Top + ALeading, R.Right - AOpposite, R.Bottom - ATrailing); break;
    case tpRight: R = Rect(R.Left + AOpposite, R.Top + ALeading, R.Right - ATabSide, R.Bottom - ATrailing); break;
    }
}

void TvlPCStandardPainter::CalculateTabsArea(TvlPCNavigatorButtons AButtons, TvlPCTabsArea& AArea)
{
    TRect r = Rect(0, 0, ParentControl()->Width(), ParentControl()->Height());
    // The margins and the container offsets use Left as the leading, Top as the tab-side, Right as
    // the trailing and Bottom as the opposite inset, whatever side the tabs are on.
    TRect m;
    GetTabsAreaMargins(m);
    applyTabsAreaInsets(r, m.Left, m.Top, m.Right, m.Bottom);
    TRect o;
    if (isTabsContainer())
        GetTabsContainerOffsets(o);
    // At the end where the buttons stand, their area takes the place of the container offset and
    // is not added to it, since its width already includes an edge offset and an indent. The inset
    // opposite the tabs is 0 in this case.
    if (!AButtons.Empty()) {
        const int nav = GetNavigatorButtonsAreaWidth();
        if (navigatorAtRowEnd())
            applyTabsAreaInsets(r, o.Left, o.Top, nav, 0);
        else
            applyTabsAreaInsets(r, nav, o.Top, o.Right, 0);
    } else
        applyTabsAreaInsets(r, o.Left, o.Top, o.Right, o.Bottom);
    AArea.BandsRect = r;
    AArea.RowsRect = r;
    // Measured along the row, so it is the height for tabs on a side.
    AArea.RowLength = sideTabs() ? r.Height() : r.Width();
    AArea.LeadingBandInnerOffset = 0;
    AArea.TrailingBandInnerOffset = 0;
    TPoint d;
    GetTabsDistance(d);
    AArea.MinBandsDistance = d.Y;
    // The button rectangles are refreshed together with the tab layout. Painting, hit testing and
    // the popup position read the stored ones, so a change of size or of the shown buttons has to
    // come through here.
    CalculateNavigatorButtonPositions();
}

TPoint TvlPCStandardPainter::GetGoDialogPopupPosition(const TSize& ASize)
{
    // The popup opens away from the tab edge. With bottom tabs, a button at y 300 and a popup 120
    // high, it starts at 180; otherwise it starts at the button's lower edge. If the button is not
    // shown, the rectangle is empty and the position is worked out from that.
    TRect r;
    GetGoDialogButtonBounds(r);
    return Point(r.Left, tabPosition() == tpBottom ? r.Top - ASize.cy : r.Bottom);
}

bool TvlPCStandardPainter::GetNavigatorButtonAt(int X, int Y, TvlPCNavigatorButton& AButton)
{
    // AButton is written on a hit alone, so callers must look at the result before they use it.
    for (const auto& p : FNavigatorButtonPositions)
        if (PtInRect(p.Bounds, Point(X, Y))) {
            AButton = p.Button;
            return true;
        }
    return false;
}

void TvlPCStandardPainter::GetGoDialogButtonBounds(TRect& R)
{
    // Emptied first, so that the caller gets an empty rectangle when the button is not among the
    // shown ones.
    R = TRect();
    for (const auto& p : FNavigatorButtonPositions)
        if (p.Button == nbGoDialog)
            R = p.Bounds;
}

bool TvlPCStandardPainter::IsMainTab(int AVisibleIndex)
{
    return tab(AVisibleIndex)->IsMain();
}

void TvlPCStandardPainter::SetTabContentRects(int AVisibleIndex, const TRect& AImageRect, const TRect& ATextRect)
{
    // The record holds one tab at a time and the next call overwrites it. Code that needs it after
    // another tab has been painted must take a copy, as TvlPCExtraFlatPainter::PaintTabs does.
    FContentLayout.VisibleIndex = AVisibleIndex;
    FContentLayout.ImageRect = AImageRect;
    FContentLayout.TextRect = ATextRect;
}

void TvlPCStandardPainter::Paint()
{
    // The background comes last. Buttons and tabs have cut themselves out of the clip region by
    // then, so one fill over the whole control reaches what they left free and does not erase
    // them.
    TvlPCCustomPainter::Paint();
    canvas()->FillRectByColor(Rect(0, 0, ParentControl()->Width(), ParentControl()->Height()), GetTabsAreaColor());
}

void TvlPCStandardPainter::PaintNavigatorButtons()
{
    for (const auto& p : FNavigatorButtonPositions) {
        // The restore below belongs to a successful ClipToRect; a button that is clipped away
        // completely is skipped without one.
        if (!ClipToRect(p.Bounds))
            continue;
        DrawNavigatorButton(p.Button, p.Bounds);
        RestoreClipRegion();
        // Must follow RestoreClipRegion, which would undo the exclusion. It keeps tabs and
        // background from painting over the button.
        canvas()->ExcludeClipRect(p.Bounds);
    }
}

void TvlPCStandardPainter::PaintFrame()
{
    TRect r;
    GetPageArea(r);
    // The frame area is what the frame goes round.
    GetFrameArea(r);
    // In a very small control the frame area can shrink to nothing or turn inside out. Keeping the
    // right and bottom edges at least minSize past the left and top ones leaves DrawPageFrame a
    // proper rectangle.
    const int minSize = GetMinPageAreaSize();
    r.Right = std::max(r.Right, r.Left + minSize);
    r.Bottom = std::max(r.Bottom, r.Top + minSize);
    DrawPageFrame(r);
}

void TvlPCStandardPainter::PaintTabs()
{
    const int n = ParentControl()->VisibleTabList()->Count();
    // In a multi-line control every visible tab is painted. In a single line, tabs scrolled out of
    // range are left out.
    for (int v = 0; v < n; ++v)
        if (ParentControl()->MultiLine() || ParentControl()->IsTabVisibleInRange(v))
            PaintTab(v);
}

void TvlPCStandardPainter::PaintTab(int AVisibleIndex)
{
    // Paints one tab inside its own clip region and then takes it out of the region for whatever
    // is painted next. Styles change the shape through GetTabClipRegion, the way it is combined
    // through GetTabClipOperation, and the look through DrawTab.
    TvlTab* t = tab(AVisibleIndex);
    SaveClipRegion();
    {
        std::unique_ptr<TvlRegion> region = GetTabClipRegion(AVisibleIndex);
        canvas()->SetClipRegion(*region, GetTabClipOperation(AVisibleIndex));
    }
    // An owner-draw handler may decline a tab by returning false, and the normal drawing then goes
    // ahead.
    bool drawnByHandler = false;
    if (IsOwnerDrawTab())
        drawnByHandler = DoDrawTab(AVisibleIndex);
    if (!drawnByHandler) {
        // The bitmap exists just for the drawing calls that follow and is destroyed before the
        // clip region is restored.
        t->CreatePaintBitmap();
        if (IsNativePainting())
            DrawNativeTab(t, AVisibleIndex);
        // Content comes before the body: DrawTab fills the tab's whole body, so the content has to
        // be drawn, and out of the clip region, by then.
        DrawTabContent(t, AVisibleIndex);
        DrawTab(t, AVisibleIndex);
        t->DestroyPaintBitmap();
    }
    RestoreClipRegion();
    // Must come after the restore, or the subtraction would be lost with the saved region. In the
    // usual case the whole tab is taken out. A style that paints the background of a row in one
    // piece takes out the content alone, and its PaintTabs has to call DoAfterPaintTab itself.
    if (drawnByHandler || !ExcludesOnlyTabContent(AVisibleIndex)) {
        // Called while the tab's area can still be drawn on; after the subtraction below, its
        // drawing would be clipped away.
        DoAfterPaintTab(AVisibleIndex);
        std::unique_ptr<TvlRegion> region = GetTabClipRegion(AVisibleIndex);
        canvas()->SetClipRegion(*region, roSubtract);
    } else
        ExcludeTabContent(AVisibleIndex);
}

void TvlPCStandardPainter::RepaintNavigatorButton(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState)
{
    // The state passed in is not needed, because DrawNavigatorButton asks the control for the
    // current one when it paints. A button that is not shown has no entry, and nothing is
    // invalidated.
    for (const auto& p : FNavigatorButtonPositions)
        if (p.Button == AButton)
            InvalidateRect(p.Bounds);
}

void TvlPCStandardPainter::RepaintNavigatorButtons()
{
    // An empty list means that the rectangle may be left over from an earlier layout.
    if (!FNavigatorButtonPositions.empty())
        InvalidateRect(FNavigatorButtonsRect);
}

void TvlPCStandardPainter::RepaintTab(int AVisibleIndex, TvlPCTabChangeKind)
{
    // A vertical caption is kept as a ready-made bitmap, which would show the old state if it were
    // not dropped before the repaint.
    if (isVerticalText())
        tab(AVisibleIndex)->DropCaptionBitmap();
    InvalidateTab(AVisibleIndex);
}

void TvlPCStandardPainter::DrawTabFocusRect(int AVisibleIndex, const TRect& R)
{
    TvlTab* t = tab(AVisibleIndex);
    // The focus frame belongs to the main tab of a focused control, and a disabled tab gets none.
    if (!t->IsMain() || !t->IsEnabled() || !ParentControl()->Focused())
        return;
    const TRect visible = t->VisibleBounds();
    if (visible.IsEmpty())
        return;
    SaveClipRegion();
    TvlRegion region(visible);
    // Replaces the current region instead of narrowing it: the content and parts of the tab may be
    // excluded already, and the frame has to run across them. The tab's visible bounds still keep
    // it off scrolled-out parts.
    canvas()->SetClipRegion(region, roSet);
    TRect r = R;
    // Takes one pixel off each side, so callers pass a rectangle one pixel larger than the frame
    // they want to see.
    InflateRect(r, -1, -1);
    canvas()->DrawFocusRect(r);
    RestoreClipRegion();
}

void TvlPCStandardPainter::DrawButtonFrame(TRect R, bool APressed, bool AFlat)
{
    const int L = R.Left, T = R.Top, Rr = R.Right, B = R.Bottom;
    if (AFlat) {
        // A pressed button swaps the two colours, so that the light seems to come from the other
        // side.
        const TColor lt = APressed ? cl3DDkShadow : cl3DLight, rb = APressed ? cl3DLight : cl3DDkShadow;
        DrawPolyline({Point(L, B - 2), Point(L, T), Point(Rr - 2, T)}, nullptr, lt);
        DrawPolyline({Point(L, B - 1), Point(Rr - 1, B - 1), Point(Rr - 1, T)}, nullptr, rb);
        return;
    }
    // Outer left-top, inner left-top, outer right-bottom, inner right-bottom. When pressed, the
    // left-top lines get dark colours and the right-bottom lines light ones. The left-top lines
    // begin one pixel higher than the bottom lines, which leaves the lower left corners to the
    // latter.
    const TColor c[4] = {APressed ? clBtnShadow : cl3DLight, APressed ? cl3DDkShadow : clBtnHighlight,
                         APressed ? clBtnHighlight : cl3DDkShadow, APressed ? cl3DLight : clBtnShadow};
    DrawPolyline({Point(L, B - 2), Point(L, T), Point(Rr - 2, T)}, nullptr, c[0]);
    DrawPolyline({Point(L + 1, B - 3), Point(L + 1, T + 1), Point(Rr - 3, T + 1)}, nullptr, c[1]);
    DrawPolyline({Point(L, B - 1), Point(Rr - 1, B - 1), Point(Rr - 1, T)}, nullptr, c[2]);
    DrawPolyline({Point(L + 1, B - 2), Point(Rr - 2, B - 2), Point(Rr - 2, T + 1)}, nullptr, c[3]);
}

void TvlPCStandardPainter::DrawNavigatorButtonBorder(TRect& R, TvlPCNavigatorButtonState AState)
{
    // The two frame lines are taken off R afterwards, and R is passed by reference, so the fill
    // that follows stays inside the border.
    DrawButtonFrame(R, AState == nbsPressed, false);
    InflateRect(R, -2, -2);
}

void TvlPCStandardPainter::FillNavigatorButton(TRect& R, TvlPCNavigatorButtonState AState)
{
    canvas()->FillRectByColor(R, GetNavigatorButtonColor(AState));
}

void TvlPCStandardPainter::GetNavigatorButtonGlyphInfo(TvlPCNavigatorButton, TvlPCNavigatorButtonState AState,
                                                       TvlPCNavigatorButtonGlyphInfo& AInfo)
{
    AInfo.BrushColor = AInfo.PenColor = GetNavigatorButtonGlyphColor(AState);
    // A disabled control makes its buttons look disabled whatever their own state. Enabled being
    // false makes DrawNavigatorButton draw the glyph twice, as an engraved shape.
    AInfo.Enabled = ParentControl()->Enabled() && AState != nbsDisabled;
    AInfo.SmallCross = false;
}

TPoint TvlPCStandardPainter::GetNavigatorButtonGlyphOffset(TvlPCNavigatorButton AButton,
                                                           TvlPCNavigatorButtonState AState)
{
    // Sizes of the shapes drawGlyph draws. The arrows are 5 by 9 when they point left or right and
    // 9 by 5 when they point up or down, so a change to the shapes has to be repeated here or they
    // sit off centre.
    TSize glyph = AButton == nbClose ? TSize{8, 7} : AButton == nbGoDialog ? TSize{7, 4} : TSize{5, 9};
    if (sideTabs() && (AButton == nbTopLeft || AButton == nbBottomRight))
        glyph = TSize{9, 5};
    // Along a side the button stands upright, so its two measures change places before the glyph
    // is centred. A close glyph 8 wide on a button 20 wide starts at (20 - 8) / 2 = 6.
    TSize button{GetNavigatorButtonWidth(AButton), GetNavigatorButtonHeight()};
    if (sideTabs())
        std::swap(button.cx, button.cy);
    TPoint p = Point((button.cx - glyph.cx) / 2, (button.cy - glyph.cy) / 2);
    if (AButton == nbGoDialog)
        ++p.Y;
    // A pressed glyph moves one pixel down and to the right, except the nbGoDialog arrow, which
    // moves down only.
    if (AState == nbsPressed) {
        if (AButton != nbGoDialog)
            ++p.X;
        ++p.Y;
    }
    return p;
}

TPoint TvlPCStandardPainter::GetGlyphOffsetByTable(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState)
{
    // Fixed positions for styles that do not centre the glyph by its size. A pressed glyph moves
    // by one pixel in both directions, here for nbGoDialog too.
    TPoint p;
    switch (AButton) {
    case nbTopLeft: p = sideTabs() ? Point(5, 7) : Point(6, 5); break;
    case nbBottomRight: p = sideTabs() ? Point(5, 7) : Point(8, 5); break;
    case nbGoDialog: p = sideTabs() ? Point(6, 4) : Point(2, 8); break;
    case nbClose: p = Point(5, 5); break;
    }
    if (AState == nbsPressed) {
        ++p.X;
        ++p.Y;
    }
    return p;
}

void TvlPCStandardPainter::drawGlyph(TvlPCNavigatorButton AButton, const TPoint& AAt, TColor AColor, bool ASmallCross,
                                     TColor ABrushColor)
{
    TvlCanvas* cv = canvas();
    // The cross is made of lines, so the brush colour plays no part in it. Parallel strokes next
    // to each other give the diagonals their thickness.
    if (AButton == nbClose) {
        cv->Pen()->SetColor(AColor);
        auto line = [&](int x1, int y1, int x2, int y2) {
            cv->MoveTo(AAt.X + x1, AAt.Y + y1);
            cv->LineTo(AAt.X + x2, AAt.Y + y2);
        };
        // A line's end pixel is left out, as the system's lines do: each
        // diagonal is drawn one pixel further.
        if (!ASmallCross) {
            line(1, 0, 9, 8); line(0, 0, 9, 9); line(0, 1, 8, 9);
            line(0, 7, 8, -1); line(0, 8, 9, -1); line(1, 8, 9, 0);
        } else if (!sideTabs()) {
            line(1, 0, 8, 7); line(0, 0, 7, 7); line(0, 6, 7, -1); line(1, 6, 8, -1);
        } else {
            line(0, 0, 7, 7); line(0, 1, 7, 8); line(0, 6, 7, -1); line(0, 7, 7, 0);
        }
        return;
    }
    enum { up, down, left, right } dir;
    if (AButton == nbGoDialog)
        dir = down;
    else if (AButton == nbTopLeft)
        dir = sideTabs() ? up : left;
    else
        dir = sideTabs() ? down : right;
    // The number of pixels along half the arrow's base, less one: 3 for nbGoDialog and 4 for the
    // others. The unit triangle times k gives the corners. For a downward arrow with k = 3 these
    // are (0,0), (6,0) and (3,3), which covers 7 by 4 pixels with the pen line.
    const int k = (AButton == nbGoDialog ? 4 : 5) - 1;
    // One triangle for each direction, in the order of the enum above.
    static constexpr TPoint unit[4][3] = {{{0, 1}, {1, 0}, {2, 1}},
                                          {{0, 0}, {2, 0}, {1, 1}},
                                          {{0, 1}, {1, 0}, {1, 2}},
                                          {{0, 0}, {1, 1}, {0, 2}}};
    std::array<TPoint, 3> pts;
    for (int i = 0; i < 3; ++i)
        pts[size_t(i)] = Point(AAt.X + unit[dir][i].X * k, AAt.Y + unit[dir][i].Y * k);
    cv->Pen()->SetColor(AColor);
    // clDefault asks for a solid glyph. A different brush colour gives a hollow one with an
    // outline in the pen's colour.
    cv->Brush()->SetColor(ABrushColor == clDefault ? AColor : ABrushColor);
    cv->Polygon(pts);
}

void TvlPCStandardPainter::DrawNavigatorButton(TvlPCNavigatorButton AButton, const TRect& ABounds)
{
    // The state is read at the time of painting, so a repaint shows the latest one without
    // anything being passed along.
    const TvlPCNavigatorButtonState state = ParentControl()->NavigatorButtonState(AButton);
    TRect r = ABounds;
    // The border shrinks r and the fill uses what is left, so these two calls must keep their
    // order. The glyph is placed from ABounds and does not depend on the border's thickness.
    DrawNavigatorButtonBorder(r, state);
    FillNavigatorButton(r, state);
    TvlPCNavigatorButtonGlyphInfo info;
    GetNavigatorButtonGlyphInfo(AButton, state, info);
    const TPoint offset = GetNavigatorButtonGlyphOffset(AButton, state);
    const TPoint at = Point(ABounds.Left + offset.X, ABounds.Top + offset.Y);
    // The engraved look: a light copy one pixel down and to the right, with the shadow-coloured
    // glyph on top of it.
    if (!info.Enabled) {
        drawGlyph(AButton, Point(at.X + 1, at.Y + 1), clBtnHighlight, info.SmallCross);
        drawGlyph(AButton, at, clBtnShadow, info.SmallCross);
    } else
        drawGlyph(AButton, at, info.PenColor, info.SmallCross, info.BrushColor);
}

void TvlPCStandardPainter::solidGlyphInfo(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState,
                                          TvlPCNavigatorButtonGlyphInfo& AInfo)
{
    // For styles without the engraved look. Enabled is set in any state, so a disabled button
    // differs by its glyph colour alone.
    AInfo.BrushColor = AInfo.PenColor = GetNavigatorButtonGlyphColor(AState);
    AInfo.Enabled = true;
    AInfo.SmallCross = AButton == nbClose;
}

void TvlPCStandardPainter::darkWhenActiveBorder(TRect& R, TvlPCNavigatorButtonState AState)
{
    canvas()->FrameRect(R, (AState == nbsPressed || AState == nbsHot) ? clBlack : clBtnShadow);
    InflateRect(R, -1, -1);
}

void TvlPCStandardPainter::DrawPageFrame(const TRect& R)
{
    // Two frames, one inside the other, make up a raised edge two pixels wide.
    canvas()->DrawComplexFrame(R, clBtnHighlight, cl3DDkShadow);
    TRect r = R;
    InflateRect(r, -1, -1);
    canvas()->DrawComplexFrame(r, cl3DLight, clBtnShadow);
}

// ---- button styles -----------------------------------------------------------------

void TvlPCButtonedPainter::GetTabsAreaExtents(TRect& AExtents)
{
    TvlPCStandardPainter::GetTabsAreaExtents(AExtents);
    if (ParentControl()->RowCount() > 0 && !ParentControl()->HideTabs())
        AExtents.Top += 2;
}

TColor TvlPCButtonedPainter::GetTabBodyColor(int AVisibleIndex)
{
    // Like the inherited version, but a main tab without a colour of its own takes the light
    // highlight colour and stands out from the button face of the others.
    if (tab(AVisibleIndex)->Highlighted())
        return clHighlight;
    const TColor c = GetTabColor(AVisibleIndex);
    if (c != clDefault)
        return c;
    return IsMainTab(AVisibleIndex) ? clBtnHighlight : clBtnFace;
}

void TvlPCButtonedPainter::GetTabTextMargins(int, std::array<int, 2>& AMargins)
{
    AMargins = HasImages() ? std::array<int, 2>{3, 4} : std::array<int, 2>{4, 4};
}

void TvlPCButtonedPainter::GetCompactTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins)
{
    GetTabTextMargins(AVisibleIndex, AMargins);
}

bool TvlPCButtonedPainter::IsMainTab(int AVisibleIndex)
{
    const TvlTab* t = tab(AVisibleIndex);
    // In these styles the main look means pressed in. A tab counts as such when it is pressed,
    // selected or active, but not while it is being tracked.
    return !t->IsTracking() && (t->IsPressed() || t->Selected() || t->IsMain());
}

const TvlPCButtonsPainter::ClassInfo& TvlPCButtonsPainter::Class()
{
    // One object for the whole program. Registering and unregistering both pass its address, so it
    // has to stay the same.
    static const ClassInfo c;
    return c;
}

bool TvlPCButtonsPainter::IsMainTab(int AVisibleIndex)
{
    // Adds tracked tabs back, so a button looks pressed during tracking, while a flat button shows
    // its hot frame then.
    return tab(AVisibleIndex)->IsTracking() || TvlPCButtonedPainter::IsMainTab(AVisibleIndex);
}

void TvlPCButtonsPainter::DrawTab(TvlTab* ATab, int AVisibleIndex)
{
    const bool pressed = IsMainTab(AVisibleIndex);
    TRect r = ATab->Bounds();
    // The same two frames for both states with the light and dark colours exchanged. Either way r
    // ends up two pixels further in, and the fill below covers just the inside.
    if (pressed) {
        canvas()->DrawComplexFrame(r, cl3DDkShadow, clBtnHighlight);
        InflateRect(r, -1, -1);
        canvas()->DrawComplexFrame(r, clBtnShadow, cl3DLight);
    } else {
        canvas()->DrawComplexFrame(r, clBtnHighlight, cl3DDkShadow);
        InflateRect(r, -1, -1);
        canvas()->DrawComplexFrame(r, cl3DLight, clBtnShadow);
    }
    InflateRect(r, -1, -1);
    canvas()->FillRectByColor(r, GetTabBodyColor(AVisibleIndex));
    // One pixel in from the bounds here and one more in DrawTabFocusRect, so the frame lies
    // directly inside the two border lines.
    TRect focus = ATab->Bounds();
    InflateRect(focus, -1, -1);
    DrawTabFocusRect(AVisibleIndex, focus);
}

const TvlPCFlatButtonsPainter::ClassInfo& TvlPCFlatButtonsPainter::Class()
{
    static const ClassInfo c;
    return c;
}

bool TvlPCFlatButtonsPainter::IsMainTab(int AVisibleIndex)
{
    return TvlPCButtonedPainter::IsMainTab(AVisibleIndex);
}

void TvlPCFlatButtonsPainter::DrawTab(TvlTab* ATab, int AVisibleIndex)
{
    TRect r = ATab->Bounds();
    // The border is two pixels wide when pressed, one when hot or tracked and absent otherwise. r
    // follows it, so the fill meets the border and a resting button is filled right up to its
    // bounds.
    if (IsMainTab(AVisibleIndex)) {
        DrawButtonFrame(r, true, false);
        InflateRect(r, -2, -2);
    } else if (ATab->IsHot() || ATab->IsTracking()) {
        canvas()->DrawComplexFrame(r, clBtnHighlight, clBtnShadow);
        InflateRect(r, -1, -1);
    }
    canvas()->FillRectByColor(r, GetTabBodyColor(AVisibleIndex));
    TRect focus = ATab->Bounds();
    InflateRect(focus, -1, -1);
    DrawTabFocusRect(AVisibleIndex, focus);
}

void TvlPCFlatButtonsPainter::PaintTab(int AVisibleIndex)
{
    // The separator is drawn after the tab, when the tab's own clip region is gone; it lies
    // outside the tab and would have been cut off before.
    TvlPCButtonedPainter::PaintTab(AVisibleIndex);
    const int n = ParentControl()->VisibleTabList()->Count();
    if (AVisibleIndex + 1 >= n)
        return;
    TvlTab* t = tab(AVisibleIndex);
    TPoint d;
    GetTabsDistance(d);
    const int gap = d.X;
    const TRect b = t->Bounds();
    TRect strip;
    bool across = false;  // the line runs along the tab's width
    // Tabs that are not turned have their separator towards the next tab in the same row, and the
    // last tab of a row gets none. In a reversed row the next tab lies to the left or above, so
    // the strip goes on that side.
    if (!rotate()) {
        if (tab(AVisibleIndex + 1)->Row() != t->Row())
            return;
        const bool reversed = ParentControl()->isReversedRow();
        across = isVerticalText();
        if (!across)
            strip = reversed ? Rect(b.Left - gap, b.Top, b.Left, b.Bottom) : Rect(b.Right, b.Top, b.Right + gap, b.Bottom);
        else
            strip = reversed ? Rect(b.Left, b.Top - gap, b.Right, b.Top) : Rect(b.Left, b.Bottom, b.Right, b.Bottom + gap);
    } else {
        // Turned tabs stand side by side in successive rows: the separator
        // follows a tab that has one at its place in the next row, in the
        // gap between the two.
        int place = 0;
        // Counts the tabs that come before this one in its row. Adding the comparison adds 1 for
        // each match.
        for (int v = 0; v < AVisibleIndex; ++v)
            place += tab(v)->Row() == t->Row();
        TvlTab* next = nullptr;
        // Looks for the tab at the same place in the next row. The second tab of row 0 is paired
        // with the second tab of row 1, and if that row is shorter, nothing is drawn.
        for (int v = 0, k = 0; v < n && next == nullptr; ++v) {
            if (tab(v)->Row() != t->Row() + 1)
                continue;
            if (k++ == place)
                next = tab(v);
        }
        if (next == nullptr)
            return;
        const TRect nb = next->Bounds();
        // Takes the strip from where the two tabs really lie, left, right, above or below, so it
        // also holds when the rows run the other way.
        if (nb.Left >= b.Right)
            strip = Rect(b.Right, b.Top, nb.Left, b.Bottom);
        else if (nb.Right <= b.Left)
            strip = Rect(nb.Right, b.Top, b.Left, b.Bottom);
        else {
            across = true;
            strip = nb.Top >= b.Bottom ? Rect(b.Left, b.Bottom, b.Right, nb.Top) : Rect(b.Left, nb.Bottom, b.Right, b.Top);
        }
    }
    const int stripGap = across ? strip.Height() : strip.Width();
    // The separator is two lines wide, and in a narrower gap it would run into the tabs.
    if (stripGap < 2)
        return;
    canvas()->FillRectByColor(strip, ParentControl()->Color());
    if (!across) {
        // Centres the pair of lines: in a gap of 10 the dark one is at offset 4 and the light one
        // at 5.
        const int x = strip.Left + (stripGap - 2) / 2;
        DrawPolyline({Point(x, b.Top + 1), Point(x, b.Bottom - 3)}, nullptr, clBtnShadow);
        DrawPolyline({Point(x + 1, b.Top + 1), Point(x + 1, b.Bottom - 3)}, nullptr, clBtnHighlight);
    } else {
        const int y = strip.Top + (stripGap - 2) / 2;
        DrawPolyline({Point(b.Left + 1, y), Point(b.Right - 3, y)}, nullptr, clBtnShadow);
        DrawPolyline({Point(b.Left + 1, y + 1), Point(b.Right - 3, y + 1)}, nullptr, clBtnHighlight);
    }
    // Keeps the background, which is filled later, from covering the separator.
    canvas()->ExcludeClipRect(strip);
}

// ---- "Tabs" ----------------------------------------------------------------------

const TvlPCTabsPainter::ClassInfo& TvlPCTabsPainter::Class()
{
    static const ClassInfo c;
    return c;
}

bool TvlPCTabsPainter::ClassInfo::HasLookAndFeel(const TvlLookAndFeel* ALookAndFeel) const
{
    // A look and feel with a skin painter for tabs is left to that one, so two painters do not
    // claim it.
    if (HasSkinTabPainter(ALookAndFeel))
        return false;
    const TvlLookAndFeelStyle s = GetTabLookAndFeelStyle(ALookAndFeel);
    return s == lfsStandard || s == lfsNative;
}

bool TvlPCTabsPainter::ClassInfo::IsDefault(const TvlLookAndFeel* ALookAndFeel) const
{
    return ALookAndFeel->NativeStyle();
}

void TvlPCTabsPainter::GetTabCorrection(int AVisibleIndex, TvlPCTabBoundsCorrection& C)
{
    // Reset first, so that a tab other than the main one gets no correction and the caller's old
    // values do not stay in place.
    C = TvlPCTabBoundsCorrection();
    if (!IsMainTab(AVisibleIndex))
        return;
    // The main tab grows by two pixels away from the page and at both ends, and by one towards the
    // page. CalculateTabsArea keeps the matching two pixels free around the rows.
    switch (tab(AVisibleIndex)->Side()) {
    case tpTop: C = {-2, -2, 2, 1}; break;
    case tpBottom: C = {-2, -1, 2, 2}; break;
    case tpLeft: C = {-2, -2, 1, 2}; break;
    case tpRight: C = {-1, -2, 2, 2}; break;
    }
}

void TvlPCTabsPainter::GetPageAreaExtents(TRect& AExtents)
{
    TvlPCStandardPainter::GetPageAreaExtents(AExtents);
    if (isTabsContainer())
        AExtents.Top += 3 - GetFrameWidth();
}

void TvlPCTabsPainter::GetTabsAreaExtents(TRect& AExtents)
{
    TvlPCStandardPainter::GetTabsAreaExtents(AExtents);
    // Lets the tab area overlap by one pixel, into which the main tab reaches. Without shown rows
    // nothing has to be joined.
    if (!ParentControl()->HideTabs() && ParentControl()->RowCount() > 0)
        --AExtents.Top;
}

void TvlPCTabsPainter::GetTabImageOffsets(int AVisibleIndex, std::array<int, 4>& AOffsets)
{
    TvlPCStandardPainter::GetTabImageOffsets(AVisibleIndex, AOffsets);
    const int o = tab(AVisibleIndex)->Orientation();
    // GetTabTextOffsets tests the same three orientation values, so that image and caption are
    // shifted together; a change here belongs there too.
    if (o == 5 || o == 7 || o == 10)
        ++AOffsets[3];
}

void TvlPCTabsPainter::GetTabTextOffsets(int AVisibleIndex, std::array<int, 4>& AOffsets)
{
    TvlPCStandardPainter::GetTabTextOffsets(AVisibleIndex, AOffsets);
    const int o = tab(AVisibleIndex)->Orientation();
    if (o == 5 || o == 7 || o == 10)
        ++AOffsets[3];
    if (IsMainTab(AVisibleIndex) && !HasImages())
        AOffsets[0] += 2;
}

void TvlPCTabsPainter::GetTabImageOnlyOffsets(int AVisibleIndex, std::array<int, 2>& AOffsets)
{
    if (rotate() && IsMainTab(AVisibleIndex)) {
        const int o = tab(AVisibleIndex)->Orientation();
        AOffsets = (o == 3 || o == 6 || o == 11) ? std::array<int, 2>{2, 1} : std::array<int, 2>{1, 2};
    } else
        TvlPCStandardPainter::GetTabImageOnlyOffsets(AVisibleIndex, AOffsets);
}

void TvlPCTabsPainter::GetTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins)
{
    if (IsMainTab(AVisibleIndex))
        AMargins = rotate() ? std::array<int, 2>{4, 5} : std::array<int, 2>{5, 5};
    else
        AMargins = rotate() ? std::array<int, 2>{3, 3} : std::array<int, 2>{3, 2};
    // For these orientations the two margins change places: a turned main tab gets 5 and 4 instead
    // of 4 and 5.
    const int o = tab(AVisibleIndex)->Orientation();
    if (o == 3 || o == 6 || o == 11)
        std::swap(AMargins[0], AMargins[1]);
}

TColor TvlPCTabsPainter::GetTabBodyColor(int AVisibleIndex)
{
    return TvlPCStandardPainter::GetTabBodyColor(AVisibleIndex);
}

std::unique_ptr<TvlRegion> TvlPCTabsPainter::GetTabClipRegion(int AVisibleIndex)
{
    TvlTab* t = tab(AVisibleIndex);
    // DrawTab paints one pixel row past the main tab to open it towards the page, so the region
    // has to include it. An empty rectangle is not extended, since a tab that cannot be seen would
    // then gain a region.
    TRect r = t->VisibleBounds();
    if (IsMainTab(AVisibleIndex) && !r.IsEmpty())
        r = extendTowardsPage(r, t->Side(), 1);
    return std::make_unique<TvlRegion>(r);
}

TvlRegionOperation TvlPCTabsPainter::GetTabClipOperation(int AVisibleIndex)
{
    // The main tab replaces the clip region so that it gets its full overlap with whatever is
    // around it. The other tabs narrow the region and thereby respect what the main tab has
    // already taken out.
    return IsMainTab(AVisibleIndex) ? roSet : roIntersect;
}

void TvlPCTabsPainter::GetTabThemeState(int AVisibleIndex, int& APart, int& AState)
{
    TvlTab* t = tab(AVisibleIndex);
    const bool main = IsMainTab(AVisibleIndex);
    int place = 1;  // 0 left edge, 1 middle, 2 right edge
    if (!isTabsContainer()) {
        const int n = ParentControl()->VisibleTabList()->Count();
        const bool firstInRow = AVisibleIndex == 0 || tab(AVisibleIndex - 1)->Row() != t->Row();
        const bool lastInRow = AVisibleIndex == n - 1 || tab(AVisibleIndex + 1)->Row() != t->Row();
        // Where rows are not stretched to full width, the right-edge form goes to the very last
        // tab alone, and not when it is the main one. In stretched rows the last tab of every row
        // gets it, and a tab alone in its row counts as last, not as first.
        if (!ParentControl()->MultiLine() || ParentControl()->RaggedRight()) {
            place = firstInRow ? 0 : (AVisibleIndex == n - 1 ? 2 : 1);
            if (main && place == 2)
                place = 1;
        } else
            place = lastInRow ? 2 : (firstInRow ? 0 : 1);
    }
    // Indexed by main or not, then by place. A main tab in the middle of a row gives part 5 and
    // state 3, a resting one at the left edge part 2 and state 1.
    static constexpr int parts[2][3] = {{2, 1, 3}, {6, 5, 7}};
    APart = parts[main ? 1 : 0][place];
    AState = main ? 3 : (t->IsHot() ? 2 : 1);
}

void TvlPCTabsPainter::CalculateTabsArea(TvlPCNavigatorButtons AButtons, TvlPCTabsArea& AArea)
{
    TvlPCStandardPainter::CalculateTabsArea(AButtons, AArea);
    // Room for the main tab, which grows by two at each end and on the tab side.
    applyTabsAreaInsets(AArea.RowsRect, 2, 2, 2, 0);
    AArea.RowLength = sideTabs() ? AArea.RowsRect.Height() : AArea.RowsRect.Width();
    AArea.LeadingBandInnerOffset = (tabPosition() == tpTop || tabPosition() == tpLeft) ? 1 : 0;
    AArea.TrailingBandInnerOffset = (tabPosition() == tpBottom || tabPosition() == tpRight) ? -1 : 0;
    AArea.MinBandsDistance = 0;
}

int TvlPCTabsPainter::GetTabContentHeight()
{
    // The tab is lower than in the common painter by 3 pixels, or by 2 when turned: a height of 21
    // becomes 18 or 19.
    return TvlPCStandardPainter::GetTabContentHeight() - 2 - (rotate() ? 0 : 1);
}

int TvlPCTabsPainter::GetMinPageAreaSize()
{
    return isTabsContainer() ? GetFrameWidth() + 3 : TvlPCStandardPainter::GetMinPageAreaSize();
}

void TvlPCTabsPainter::InvalidateTab(int AVisibleIndex)
{
    TvlTab* t = tab(AVisibleIndex);
    // Includes the row beyond the tab that DrawTab fills for the main tab; it would keep its old
    // pixels otherwise.
    InvalidateRect(extendTowardsPage(t->VisibleBounds(), t->Side(), 1));
}

void TvlPCTabsPainter::PaintTabs()
{
    const int main = ParentControl()->MainTabVisibleIndex();
    const bool multi = ParentControl()->MultiLine();
    // The main tab overlaps its neighbours, so it is painted first. PaintTab then removes it from
    // the clip region, and the neighbours cannot draw over it. The loop below skips it, so it is
    // not painted twice.
    if (main != -1 && (multi || ParentControl()->IsTabVisibleInRange(main)))
        PaintTab(main);
    const int n = ParentControl()->VisibleTabList()->Count();
    for (int v = 0; v < n; ++v)
        if (v != main && (multi || ParentControl()->IsTabVisibleInRange(v)))
            PaintTab(v);
}

void TvlPCTabsPainter::PaintFrame()
{
    TvlPCStandardPainter::PaintFrame();
    if (isTabsContainer()) {
        // The page area starts 3 pixels in on the tab side, past the frame's
        // own lines: the whole inside of the frame is filled, so no row is
        // left to the pixels of an earlier layout.
        TRect r;
        // The frame's own lines are taken off on all sides, and in a control too small for that
        // nothing is left to fill.
        GetFrameArea(r);
        InflateRect(r, -GetFrameWidth(), -GetFrameWidth());
        if (!IsRectEmpty(r))
            canvas()->FillRectByColor(r, clBtnFace);
    }
}

void TvlPCTabsPainter::RepaintTab(int AVisibleIndex, TvlPCTabChangeKind AKind)
{
    if (AKind == tckMainTab && !IsMainTab(AVisibleIndex))
        InvalidateRect(tab(AVisibleIndex)->Bounds());
    else
        TvlPCStandardPainter::RepaintTab(AVisibleIndex, AKind);
}

TRect TvlPCTabsPainter::GetFocusFrameRect(int AVisibleIndex)
{
    TRect r = tab(AVisibleIndex)->Bounds();
    InflateRect(r, -2, -2);
    return r;
}

TRect TvlPCTabsPainter::bodyRect(int AVisibleIndex)
{
    TvlTab* t = tab(AVisibleIndex);
    TRect r = t->Bounds();
    // Two pixels are left on three sides for the two outline rings and given back on the page
    // side, which stays open. A top tab (10,0,60,20) gives the body (12,2,58,20).
    InflateRect(r, -2, -2);
    return extendTowardsPage(r, t->Side(), 2);
}

void TvlPCTabsPainter::drawOutlineRing(const TRect& P, TvlTabPosition ASide, int AInset, TColor ALeadColor,
                                       TColor ATrailColor)
{
    // The points are set out for a top tab and turned by DrawMappedPolyline, so one set of
    // coordinates does for the four sides.
    const TRect R = topFormRect(P, ASide);
    const int L = R.Left, T = R.Top, Rr = R.Right, B = R.Bottom;
    // Left side with its corner, the top, and the right side with its corner;
    // the inner ring's corners are one pixel shorter.
    const std::vector<TPoint> outer[3] = {{Point(L, B - 1), Point(L, T + 2), Point(L + 1, T + 1)},
                                          {Point(L + 2, T), Point(Rr - 3, T)},
                                          {Point(Rr - 2, T + 1), Point(Rr - 1, T + 2), Point(Rr - 1, B - 1)}};
    const std::vector<TPoint> inner[3] = {{Point(L + 1, B - 1), Point(L + 1, T + 2)},
                                          {Point(L + 2, T + 1), Point(Rr - 3, T + 1)},
                                          {Point(Rr - 2, T + 2), Point(Rr - 2, B - 1)}};
    const auto& segments = AInset == 0 ? outer : inner;
    // The colour goes by where a segment faces after turning, so the light comes from the upper
    // left on any side of the page.
    for (int s = 0; s < 3; ++s)
        DrawMappedPolyline(R, segments[s], facesLeftOrUp(s, ASide) ? ALeadColor : ATrailColor, ASide);
}

void TvlPCTabsPainter::DrawTabOutline(int AVisibleIndex, const TRect& R)
{
    const TvlTabPosition side = tab(AVisibleIndex)->Side();
    drawOutlineRing(R, side, 0, clBtnHighlight, cl3DDkShadow);
    drawOutlineRing(R, side, 1, cl3DLight, clBtnShadow);
}

void TvlPCTabsPainter::GetTabCornerColors(int AVisibleIndex, TColor& ALeading, TColor& ATrailing)
{
    TvlTab* t = tab(AVisibleIndex);
    // Behind the corners of the outermost row lies the control itself, behind those of an inner
    // row the next row of tabs. Visible rows count from the top or left, so for bottom and right
    // tabs the outermost one has the highest number.
    const bool outerRow = ParentControl()->RowCount() == 1 ? true
                          : (t->Side() == tpTop || t->Side() == tpLeft) ? t->VisibleRow() == 0
                                                                        : t->VisibleRow() == ParentControl()->RowCount() - 1;
    ALeading = ATrailing = outerRow ? ParentControl()->Color() : clBtnFace;
    const int main = ParentControl()->MainTabVisibleIndex();
    // At the two ends of the main tab's row the control's colour shows instead, even when the row
    // is an inner one.
    if (!rotate() && main != -1 && t->Row() == tab(main)->Row()) {
        const int n = ParentControl()->VisibleTabList()->Count();
        if (AVisibleIndex == 0 || tab(AVisibleIndex - 1)->Row() != t->Row())
            ALeading = ParentControl()->Color();
        if (AVisibleIndex == n - 1 || tab(AVisibleIndex + 1)->Row() != t->Row())
            ATrailing = ParentControl()->Color();
    }
}

void TvlPCTabsPainter::DrawTabCorners(int AVisibleIndex, const TRect& P)
{
    TColor lead, trail;
    GetTabCornerColors(AVisibleIndex, lead, trail);
    const TvlTabPosition side = tab(AVisibleIndex)->Side();
    const TRect R = topFormRect(P, side);
    const int L = R.Left, T = R.Top, Rr = R.Right;
    // The three pixels at each upper corner that the rounded outline leaves free. The outline
    // begins at (L+2, T) and (L, T+2) with (L+1, T+1) between them, so these are the ones still
    // showing something else.
    std::vector<TPoint> left{Point(L, T), Point(L + 1, T), Point(L, T + 1)};
    std::vector<TPoint> right{Point(Rr - 2, T), Point(Rr - 1, T), Point(Rr - 1, T + 1)};
    MapPointsToTabPosition(R, left, side);
    MapPointsToTabPosition(R, right, side);
    for (const TPoint& p : left)
        canvas()->SetPixel(p.X, p.Y, lead);
    for (const TPoint& p : right)
        canvas()->SetPixel(p.X, p.Y, trail);
}

void TvlPCTabsPainter::DrawTab(TvlTab* ATab, int AVisibleIndex)
{
    const TvlTabPosition side = ATab->Side();
    const TRect body = bodyRect(AVisibleIndex);
    const TColor bodyColor = GetTabBodyColor(AVisibleIndex);
    // The body is filled first, the outline is drawn over its edges, and the corner pixels come
    // last, so later steps correct what earlier ones covered.
    canvas()->FillRectByColor(body, bodyColor);
    const bool main = IsMainTab(AVisibleIndex);
    if (main) {
        // Open towards the page: the row beyond the tab takes the body colour.
        canvas()->FillRectByColor(pageSideStrip(extendTowardsPage(body, side, 1), side, 1), bodyColor);
        DrawTabFocusRect(AVisibleIndex, extendTowardsPage(body, side, 1));
    } else
        canvas()->FillRectByColor(pageSideStrip(ATab->Bounds(), side, 2), ParentControl()->Color());
    // The selected tab's sides run on into the frame below it.
    DrawTabOutline(AVisibleIndex, main ? extendTowardsPage(ATab->Bounds(), side, 1) : ATab->Bounds());
    DrawTabCorners(AVisibleIndex, ATab->Bounds());
}

// ---- "Flat" ----------------------------------------------------------------------

const TvlPCFlatPainter::ClassInfo& TvlPCFlatPainter::Class()
{
    static const ClassInfo c;
    return c;
}

bool TvlPCFlatPainter::ClassInfo::HasLookAndFeel(const TvlLookAndFeel* ALookAndFeel) const
{
    return !HasSkinTabPainter(ALookAndFeel) && GetTabLookAndFeelStyle(ALookAndFeel) == lfsFlat;
}

TPoint TvlPCFlatPainter::GetNavigatorButtonGlyphOffset(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState)
{
    // The table minus one pixel in both directions, whether the button is pressed or not.
    TPoint p = GetGlyphOffsetByTable(AButton, AState);
    return Point(p.X - 1, p.Y - 1);
}

void TvlPCFlatPainter::DrawNavigatorButtonBorder(TRect& R, TvlPCNavigatorButtonState AState)
{
    const bool pressed = AState == nbsPressed;
    canvas()->DrawComplexFrame(R, pressed ? clBtnShadow : clBtnHighlight, pressed ? clBtnHighlight : clBtnShadow);
    InflateRect(R, -1, -1);
}

void TvlPCFlatPainter::DrawPageFrame(const TRect& R)
{
    canvas()->DrawComplexFrame(R, clBtnHighlight, clBtnShadow);
}

std::unique_ptr<TvlRegion> TvlPCFlatPainter::GetTabClipRegion(int AVisibleIndex)
{
    // Without the extra row towards the page that the "Tabs" style allows. DrawTab still paints
    // that row for the main tab, and this region cuts it off.
    return std::make_unique<TvlRegion>(tab(AVisibleIndex)->VisibleBounds());
}

void TvlPCFlatPainter::DrawTabOutline(int AVisibleIndex, const TRect& P)
{
    const TvlTabPosition side = tab(AVisibleIndex)->Side();
    drawOutlineRing(P, side, 0, clBtnHighlight, clBtnShadow);
    // The flat outline's cut corner away from the page belongs to the line
    // along the tab's outer side, in that line's colour.
    const TRect R = topFormRect(P, side);
    std::vector<TPoint> corner{Point(R.Right - 2, R.Top + 1)};
    // The corner is given in the top form like the outline and has to be mapped with the same R;
    // segment 1 is the tab's outer side.
    MapPointsToTabPosition(R, corner, side);
    canvas()->SetPixel(corner[0].X, corner[0].Y, facesLeftOrUp(1, side) ? clBtnHighlight : clBtnShadow);
    // The inner ring is a lighter shade of the tab's own body colour, so it follows tabs with a
    // colour of their own. The brightness stops at its maximum, which light colours soon reach.
    const TColor light = BrightenColor(GetTabBodyColor(AVisibleIndex), 85);
    drawOutlineRing(P, side, 1, light, side == tpBottom ? clBtnFace : light);
}

// ---- "ExtraFlat" -------------------------------------------------------------------

namespace {

// The shown tabs, row by row, in visible-index order.
std::vector<std::vector<int>> shownRows(TvlPCTabControlCore* c)
{
    // Indexed by row number while it is filled. A negative count would turn into a huge size,
    // hence the lower limit of 0.
    std::vector<std::vector<int>> rows(size_t(std::max(c->RowCount(), 0)));
    const int n = c->VisibleTabList()->Count();
    for (int v = 0; v < n; ++v) {
        // Tabs scrolled out of a single-line control do not count as shown.
        if (!c->MultiLine() && !c->IsTabVisibleInRange(v))
            continue;
        const int r = c->VisibleTab(v)->Row();
        if (r >= 0 && r < int(rows.size()))
            rows[size_t(r)].push_back(v);
    }
    // Callers read front() of each row, which needs at least one tab. From here on, the index in
    // the list is no longer the row number.
    std::erase_if(rows, [](const std::vector<int>& r) { return r.empty(); });
    return rows;
}

// Lines one pixel wide on the page side of R (a tab on ASide), the first on
// the edge; R loses each line.
void takeLine(TRect& R, TvlTabPosition ASide, TRect& ALine)
{
    // R gives up the line it hands out, so repeated calls move away from the page. With a top
    // tab's R ending at 20, the first line covers 19 to 20 and the second 18 to 19.
    switch (ASide) {
    case tpTop: ALine = Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom); --R.Bottom; break;
    case tpBottom: ALine = Rect(R.Left, R.Top, R.Right, R.Top + 1); ++R.Top; break;
    case tpLeft: ALine = Rect(R.Right - 1, R.Top, R.Right, R.Bottom); --R.Right; break;
    case tpRight: ALine = Rect(R.Left, R.Top, R.Left + 1, R.Bottom); ++R.Left; break;
    }
}

// R less AAway on the side away from the page and ATowards on the page side.
TRect insetAcross(TRect R, TvlTabPosition ASide, int AAway, int ATowards)
{
    // Changes R across the row alone; its extent along the row stays as it is.
    switch (ASide) {
    case tpTop: R.Top += AAway; R.Bottom -= ATowards; break;
    case tpBottom: R.Bottom -= AAway; R.Top += ATowards; break;
    case tpLeft: R.Left += AAway; R.Right -= ATowards; break;
    case tpRight: R.Right -= AAway; R.Left += ATowards; break;
    }
    return R;
}

}  // namespace

const TvlPCExtraFlatPainter::ClassInfo& TvlPCExtraFlatPainter::Class()
{
    static const ClassInfo c;
    return c;
}

void TvlPCExtraFlatPainter::GetTabCorrection(int AVisibleIndex, TvlPCTabBoundsCorrection& C)
{
    C = IsMainTab(AVisibleIndex) ? TvlPCTabBoundsCorrection{-1, -1, 1, 1} : TvlPCTabBoundsCorrection();
}

void TvlPCExtraFlatPainter::GetTabImageOffsets(int AVisibleIndex, std::array<int, 4>& AOffsets)
{
    AOffsets = IsMainTab(AVisibleIndex) ? std::array<int, 4>{3, 0, 0, 0} : std::array<int, 4>{2, 0, 0, 0};
}

void TvlPCExtraFlatPainter::GetTabTextOffsets(int AVisibleIndex, std::array<int, 4>& AOffsets)
{
    const bool main = IsMainTab(AVisibleIndex);
    AOffsets = main ? std::array<int, 4>{6, 2, 3, 0} : std::array<int, 4>{5, 2, 3, 0};
    const int o = tab(AVisibleIndex)->Orientation();
    if (o == 5 || o == 7 || o == 10)
        AOffsets[1] = AOffsets[3] = 0;
    // With images, both kinds of tab end up with a first offset of 7, from 6 + 1 and from 5 + 2,
    // so the caption does not shift when a tab becomes the main one.
    if (HasImages())
        AOffsets[0] += main ? 1 : 2;
}

void TvlPCExtraFlatPainter::GetTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins)
{
    AMargins = IsMainTab(AVisibleIndex) ? std::array<int, 2>{3, 3} : std::array<int, 2>{2, 2};
}

void TvlPCExtraFlatPainter::GetTabsDistance(TPoint& ADistance)
{
    // The 3 pixels in Y are those that GetTabBodyRect and getRowRect leave free on the outer side
    // of a row. For turned tabs the two directions are exchanged.
    ADistance = Point(GetTabSeparatorWidth(), GetRowBorderWidth() + 3);
    if (rotate())
        std::swap(ADistance.X, ADistance.Y);
}

int TvlPCExtraFlatPainter::GetTabContentWOffset(int AVisibleIndex)
{
    // Nothing is added here for the caption's own margins; CalculateTabNormalWidth adds those
    // itself, 9 for a caption or 12 for an empty one.
    if (!HasImages() || (AVisibleIndex != -1 && !ShowsImage(AVisibleIndex) && !rotate()))
        return 0;
    return GetImageSize().cx + 2 * ParentControl()->ImageBorder() + 4;
}

int TvlPCExtraFlatPainter::GetNavigatorButtonsDistance(TvlPCNavigatorButton A, TvlPCNavigatorButton B)
{
    // nbGoDialog stands directly next to an arrow without a gap; other pairs are 3 pixels apart,
    // the two arrows included.
    const bool arrow = A == nbTopLeft || A == nbBottomRight || B == nbTopLeft || B == nbBottomRight;
    return ((A == nbGoDialog || B == nbGoDialog) && arrow) ? 0 : 3;
}

TPoint TvlPCExtraFlatPainter::GetNavigatorButtonGlyphOffset(TvlPCNavigatorButton AButton,
                                                            TvlPCNavigatorButtonState AState)
{
    // Fixed positions, with no shift when pressed except for nbGoDialog, which moves down by one.
    switch (AButton) {
    case nbTopLeft: return sideTabs() ? Point(2, 5) : Point(5, 2);
    case nbBottomRight: return sideTabs() ? Point(2, 3) : Point(3, 2);
    case nbClose: return sideTabs() ? Point(3, 2) : Point(2, 3);
    default: return Point(3, AState == nbsPressed ? 5 : 4);
    }
}

TColor TvlPCExtraFlatPainter::GetNavigatorButtonColor(TvlPCNavigatorButtonState AState)
{
    return (AState == nbsPressed || AState == nbsHot) ? clBtnFace : GetRowColor();
}

TColor TvlPCExtraFlatPainter::GetNavigatorButtonGlyphColor(TvlPCNavigatorButtonState AState)
{
    if (ParentControl()->Enabled() && AState != nbsDisabled)
        return AState == nbsPressed ? clBtnHighlight : clBtnText;
    return clBtnShadow;
}

void TvlPCExtraFlatPainter::GetNavigatorButtonGlyphInfo(TvlPCNavigatorButton AButton,
                                                        TvlPCNavigatorButtonState AState,
                                                        TvlPCNavigatorButtonGlyphInfo& AInfo)
{
    AInfo.BrushColor = AInfo.PenColor = GetNavigatorButtonGlyphColor(AState);
    AInfo.Enabled = true;
    AInfo.SmallCross = false;
    const bool disabled = !ParentControl()->Enabled() || AState == nbsDisabled;
    // A disabled arrow is filled with the row's colour and keeps its shadow-coloured outline, so
    // it looks hollow. Enabled stays true to avoid the engraved double drawing. SmallCross matters
    // to the close glyph alone.
    if (AButton == nbClose || disabled) {
        AInfo.SmallCross = true;
        if (disabled)
            AInfo.BrushColor = ExtraFlatRowColor();
    }
}

void TvlPCExtraFlatPainter::DrawNavigatorButtonBorder(TRect& R, TvlPCNavigatorButtonState AState)
{
    // A resting button has no border, and R is left as it is, so the fill covers the button
    // completely.
    if (AState != nbsPressed && AState != nbsHot)
        return;
    DrawButtonFrame(R, AState == nbsPressed, true);
    InflateRect(R, -1, -1);
}

int TvlPCExtraFlatPainter::CalculateTabNormalWidth(TvlTab* ATab)
{
    if (ParentControl()->TabWidth() >= 1)
        return ParentControl()->TabWidth();
    const int v = ATab->VisibleIndex();
    int w = GetTabContentWOffset(v);
    // An empty tab still gets 12 pixels. With a caption 40 wide and a 16-pixel image without
    // border the width is 20 + 40 + 9 = 69, unless the minimum is larger.
    if (ATab->Caption().isEmpty())
        w += 12;
    else {
        ParentControl()->PrepareTabCanvasFont(ATab, canvas());
        w += canvas()->TextWidth(RemoveAccelChars(ATab->Caption())) + 9;
    }
    return std::max(w, GetMinTabWidth(v));
}

int TvlPCExtraFlatPainter::CalculateTabNormalHeight()
{
    int h = std::max(GetTabContentHeight(), 17);
    if (rotate() && HasImages() && (h - GetImageSize().cy) % 2 != 0)
        ++h;
    // The control's TabHeight includes 4 pixels that are not counted in this height. Small
    // requests are ignored: 25 asks for 21, while 20 would give 16 and has no effect.
    const int asked = ParentControl()->TabHeight() - 4;
    if (asked >= 17)
        h = std::max(h, asked);
    return h;
}

void TvlPCExtraFlatPainter::CorrectPageAreaExtents(TRect& AExtents)
{
    // With a frame, page and tabs share one line, so one pixel less is needed.
    if (HasFrame() && ParentControl()->RowCount() > 0 && !ParentControl()->HideTabs())
        --AExtents.Top;
}

void TvlPCExtraFlatPainter::GetPageAreaExtents(TRect& AExtents)
{
    TvlPCStandardPainter::GetPageAreaExtents(AExtents);
    // Room for the strip that GetPageStripRect returns. It is two pixels thick there as well, and
    // the two have to change together.
    if (!ParentControl()->HideTabs() && ParentControl()->RowCount() > 0)
        AExtents.Top += 2;
    CorrectPageAreaExtents(AExtents);
}

TColor TvlPCExtraFlatPainter::GetDefaultPageColor()
{
    return ParentControl()->ActivePage() != nullptr ? ParentControl()->Color() : GetTabsAreaColor();
}

void TvlPCExtraFlatPainter::GetTabsAreaExtents(TRect& AExtents)
{
    TvlPCStandardPainter::GetTabsAreaExtents(AExtents);
    // Extra room at the far side of the control when rows stand on both sides of the page.
    if (ParentControl()->HasOppositeRows() && ParentControl()->LeadingRowCount() > 0)
        AExtents.Bottom += 3;
}

TColor TvlPCExtraFlatPainter::GetTabBodyColor(int AVisibleIndex)
{
    if (tab(AVisibleIndex)->Highlighted())
        return clHighlight;
    const TColor c = GetTabColor(AVisibleIndex);
    if (c != clDefault)
        return c;
    if (IsMainTab(AVisibleIndex))
        return clBtnFace;
    // The same colour as GetRowColor, so a tab without a colour of its own blends into its row.
    return isTabsContainer() ? ParentControl()->Color() : ExtraFlatRowColor();
}

std::unique_ptr<TvlRegion> TvlPCExtraFlatPainter::GetTabClipRegion(int AVisibleIndex)
{
    TRect r = tab(AVisibleIndex)->VisibleBounds();
    // Tabs in the background are clipped to their body, which leaves the row's border and outer
    // margin to the row painting. If nothing of the body can be seen, the region is empty and
    // nothing is drawn. The main tab needs its full bounds for its frame.
    if (!IsMainTab(AVisibleIndex) && !IntersectRect(r, r, GetTabBodyRect(AVisibleIndex, false)))
        r = TRect();
    return std::make_unique<TvlRegion>(r);
}

TColor TvlPCExtraFlatPainter::GetRowColor()
{
    return isTabsContainer() ? ParentControl()->Color() : ExtraFlatRowColor();
}

void TvlPCExtraFlatPainter::CalculateTabsArea(TvlPCNavigatorButtons AButtons, TvlPCTabsArea& AArea)
{
    TRect r = Rect(0, 0, ParentControl()->Width(), ParentControl()->Height());
    // The 3 pixels match the free strip on the outer side of the tabs; a frame round the row comes
    // on top.
    const int tabSide = 3 + (HasRowFrame() ? GetFrameWidth() : 0);
    applyTabsAreaInsets(r, 6, tabSide, 6, 0);
    const int nav = AButtons.Empty() ? 0 : GetNavigatorButtonsAreaWidth();
    if (navigatorAtRowEnd())
        applyTabsAreaInsets(r, 0, 0, nav, 0);
    else
        applyTabsAreaInsets(r, nav, 0, 0, 0);
    AArea.RowsRect = r;
    // The 12 are the 6 pixels at either end. A control 300 wide with 60 for the buttons has 228
    // left for tabs.
    AArea.RowLength = (sideTabs() ? ParentControl()->Height() : ParentControl()->Width()) - nav - 12;
    // Negative insets make the band one pixel larger at both ends and on the tab side, which is
    // the amount the main tab grows by.
    applyTabsAreaInsets(r, -1, -1, -1, 0);
    AArea.BandsRect = r;
    AArea.LeadingBandInnerOffset = (tabPosition() == tpTop || tabPosition() == tpLeft) ? 1 : 0;
    AArea.TrailingBandInnerOffset = (tabPosition() == tpBottom || tabPosition() == tpRight) ? -1 : 0;
    TPoint d;
    GetTabsDistance(d);
    AArea.MinBandsDistance = d.Y - 1;
    CalculateNavigatorButtonPositions();
}

TRect TvlPCExtraFlatPainter::GetPageStripRect()
{
    // Empty when no tabs are shown, since there is nothing to join the page to. fillPageStrip
    // tests for this before it fills.
    if (ParentControl()->RowCount() == 0 || ParentControl()->HideTabs())
        return TRect();
    TRect f;
    GetFrameArea(f);
    // The two pixel lines of the frame area that lie next to the tabs.
    switch (tabPosition()) {
    case tpTop: return Rect(f.Left, f.Top, f.Right, f.Top + 2);
    case tpBottom: return Rect(f.Left, f.Bottom - 2, f.Right, f.Bottom);
    case tpLeft: return Rect(f.Left, f.Top, f.Left + 2, f.Bottom);
    default: return Rect(f.Right - 2, f.Top, f.Right, f.Bottom);
    }
}

TColor TvlPCExtraFlatPainter::GetPageStripColor()
{
    // The strip takes the main tab's own colour, so tab and strip look like one piece. For that
    // reason RepaintTab invalidates the strip along with the main tab.
    const int main = ParentControl()->MainTabVisibleIndex();
    if (main != -1) {
        const TColor c = GetTabColor(main);
        if (c != clDefault)
            return c;
    }
    return clBtnFace;
}

void TvlPCExtraFlatPainter::fillPageStrip()
{
    const TRect r = GetPageStripRect();
    if (!r.IsEmpty())
        canvas()->FillRectByColor(r, GetPageStripColor());
}

void TvlPCExtraFlatPainter::PaintParts()
{
    // Page, then buttons, then tabs. The buttons leave the clip region as they are drawn, so tabs
    // that reach under them are cut off there.
    PaintPageArea();
    if (!ParentControl()->HideTabs()) {
        PaintNavigatorButtons();
        PaintTabs();
    }
}

void TvlPCExtraFlatPainter::PaintPageArea()
{
    // Before the inherited painting, which may claim parts of this area for itself.
    fillPageStrip();
    TvlPCStandardPainter::PaintPageArea();
}

void TvlPCExtraFlatPainter::drawPageFrameLines(TColor ALeftTop, TColor ARightBottom)
{
    TRect r;
    GetFrameArea(r);
    if (ParentControl()->HideTabs() || ParentControl()->RowCount() == 0) {
        canvas()->DrawComplexFrame(r, ALeftTop, ARightBottom);
        return;
    }
    // The side facing the tabs stays open, because the strip and the borders of the rows close the
    // page there. Without shown tabs the frame is drawn on four sides, above.
    TvlBorders sides = vlBordersAll;
    switch (tabPosition()) {
    case tpTop: sides -= TvlBorders{bTop}; break;
    case tpBottom: sides -= TvlBorders{bBottom}; break;
    case tpLeft: sides -= TvlBorders{bLeft}; break;
    case tpRight: sides -= TvlBorders{bRight}; break;
    }
    canvas()->DrawComplexFrame(r, ALeftTop, ARightBottom, sides);
}

void TvlPCExtraFlatPainter::PaintFrame()
{
    drawPageFrameLines(clBtnHighlight, clBtnShadow);
}

TRect TvlPCExtraFlatPainter::GetTabBodyRect(int AVisibleIndex, bool AWholeRow)
{
    TvlTab* t = tab(AVisibleIndex);
    const TvlTabPosition side = t->Side();
    // Built on NormalBounds, the place in the row without the main tab's growth, so AWholeRow
    // gives the same line across for the main tab as for its neighbours.
    if (AWholeRow || !IsMainTab(AVisibleIndex))
        return insetAcross(t->NormalBounds(), side, 3, GetRowBorderWidth());
    TRect r = t->Bounds();
    // The main tab loses one pixel for its frame on three sides. On the page side there is no
    // frame, and the body runs through to the edge.
    switch (side) {
    case tpTop: r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom); break;
    case tpBottom: r = Rect(r.Left + 1, r.Top, r.Right - 1, r.Bottom - 1); break;
    case tpLeft: r = Rect(r.Left + 1, r.Top + 1, r.Right, r.Bottom - 1); break;
    case tpRight: r = Rect(r.Left, r.Top + 1, r.Right - 1, r.Bottom - 1); break;
    }
    return r;
}

TRect TvlPCExtraFlatPainter::GetMainTabFocusRect(int AVisibleIndex)
{
    TRect r = tab(AVisibleIndex)->Bounds();
    // Allows for the pixel that DrawTabFocusRect takes off each side. A top tab (10,0,60,20) gives
    // (10,0,59,21), and the frame is drawn at (11,1,58,20).
    switch (tab(AVisibleIndex)->Side()) {
    case tpTop: r.Right -= 1; r.Bottom += 1; break;
    case tpBottom: r.Left += 1; r.Top -= 1; r.Right -= 1; r.Bottom -= 1; break;
    case tpLeft: r.Right += 1; r.Bottom -= 1; break;
    case tpRight: r.Left -= 1; r.Top += 1; r.Right -= 1; r.Bottom -= 1; break;
    }
    return r;
}

TRect TvlPCExtraFlatPainter::getRowRect(int AFirstVisibleIndex)
{
    // The body less its border, with the border's strip back on the page side.
    TvlTab* t = tab(AFirstVisibleIndex);
    TRect r = insetAcross(t->NormalBounds(), t->Side(), 3, 0);
    // With a frame round the row, the rectangle reaches one pixel past the control at both ends,
    // so the row's ends lie outside what can be seen.
    const int extra = HasRowFrame() ? 1 : 0;
    if (sideTabs()) {
        r.Top = -extra;
        r.Bottom = ParentControl()->Height() + extra;
    } else {
        r.Left = -extra;
        r.Right = ParentControl()->Width() + extra;
    }
    return r;
}

void TvlPCExtraFlatPainter::drawRowBorderLines(TRect R, TvlTabPosition ASide, std::initializer_list<TColor> AColors)
{
    // R is a copy that takeLine eats away, so the colours in the list run from the page outwards,
    // one pixel line each.
    for (TColor c : AColors) {
        TRect line;
        takeLine(R, ASide, line);
        canvas()->FillRectByColor(line, c);
    }
}

void TvlPCExtraFlatPainter::DrawRowBorder(TRect R, int ARowVisibleRow)
{
    // Rows numbered below LeadingRowCount stand on the leading side, top or left, and the rest on
    // the opposite one. The side has to come from the row, because a control can have both.
    const TvlTabPosition side = (ARowVisibleRow < ParentControl()->LeadingRowCount())
                                    ? (sideTabs() ? tpLeft : tpTop)
                                    : (sideTabs() ? tpRight : tpBottom);
    // The line furthest from the page is light for rows above or to the left of it and dark for
    // the others, as if lit from the upper left.
    const TColor last = (side == tpTop || side == tpLeft) ? clWhite : clBlack;
    drawRowBorderLines(R, side, {clBtnFace, clBtnFace, last});
}

void TvlPCExtraFlatPainter::DrawTabBackground(const TRect& R, int AVisibleIndex)
{
    // Index -1 means the row itself with no tab on it.
    if (AVisibleIndex == -1) {
        canvas()->FillRectByColor(R, GetRowColor());
        return;
    }
    TRect r = R;
    // A tab in the background gets a rim one pixel wide in the row's colour, which sets a coloured
    // tab off from the row.
    if (!IsMainTab(AVisibleIndex)) {
        canvas()->FrameRect(r, GetRowColor());
        InflateRect(r, -1, -1);
    }
    canvas()->FillRectByColor(r, GetTabBodyColor(AVisibleIndex));
}

void TvlPCExtraFlatPainter::drawMainTabFrame(TRect& R, TvlTabPosition ASide, TColor AFirst, TColor ASecond)
{
    // The frame is left open where the tab meets the page.
    TvlBorders sides = vlBordersAll;
    switch (ASide) {
    case tpTop: sides -= TvlBorders{bBottom}; break;
    case tpBottom: sides -= TvlBorders{bTop}; break;
    case tpLeft: sides -= TvlBorders{bRight}; break;
    case tpRight: sides -= TvlBorders{bLeft}; break;
    }
    canvas()->DrawComplexFrame(R, AFirst, ASecond, sides);
    // For bottom and right tabs the frame begins where the page's lines end, so the joining pixel
    // just before it is set here.
    if (ASide == tpBottom)
        canvas()->SetPixel(R.Left - 1, R.Top, ASecond);
    else if (ASide == tpRight)
        canvas()->SetPixel(R.Left, R.Top - 1, ASecond);
    // R gives up a pixel just where a line was drawn and so comes back as the area inside the
    // frame.
    if (sides.Contains(bLeft)) ++R.Left;
    if (sides.Contains(bTop)) ++R.Top;
    if (sides.Contains(bRight)) --R.Right;
    if (sides.Contains(bBottom)) --R.Bottom;
}

void TvlPCExtraFlatPainter::DrawMainTabFrame(int AVisibleIndex, TRect& R)
{
    drawMainTabFrame(R, tab(AVisibleIndex)->Side(), clWhite, clBlack);
}

void TvlPCExtraFlatPainter::DrawTab(TvlTab* ATab, int AVisibleIndex)
{
    const bool main = IsMainTab(AVisibleIndex);
    if (main) {
        // The copy takes the shrinking; GetTabBodyRect works out the inside once more below.
        TRect r = ATab->Bounds();
        DrawMainTabFrame(AVisibleIndex, r);
    }
    // Such a tab has no background of its own here: PaintTabs fills it together with the row, so a
    // gradient runs on without a break.
    if (ExcludesOnlyTabContent(AVisibleIndex))
        return;
    DrawTabBackground(GetTabBodyRect(AVisibleIndex, false), AVisibleIndex);
    if (main)
        DrawTabFocusRect(AVisibleIndex, GetMainTabFocusRect(AVisibleIndex));
}

void TvlPCExtraFlatPainter::DrawTabSeparator(const TRect& R)
{
    canvas()->FillRectByColor(R, clBtnShadow);
    canvas()->ExcludeClipRect(R);
}

void TvlPCExtraFlatPainter::PaintTabs()
{
    for (const std::vector<int>& row : shownRows(ParentControl())) {
        // What the tabs exclude applies within this row. Restoring the region later makes the
        // row's area open again for the after-paint step.
        SaveClipRegion();
        std::vector<std::pair<int, TvlPCTabContentLayout>> layouts;
        for (size_t i = 0; i < row.size(); ++i) {
            const int v = row[i];
            PaintTab(v);
            // FContentLayout describes the tab just painted and is overwritten by the next, so a
            // copy is kept for the loop at the end of the row.
            layouts.emplace_back(v, FContentLayout);
            // A separator stands between two background tabs. Next to the main tab its frame
            // already divides them.
            if (i + 1 < row.size() && !IsMainTab(v) && !IsMainTab(row[i + 1])) {
                int start, end;
                GetTabSeparatorInsets(start, end);
                const TRect b = tab(v)->NormalBounds();
                const int w = GetTabSeparatorWidth();
                // In a reversed row the next tab follows to the left or above, so the separator
                // changes sides. The insets shorten it across the row, and a negative end inset
                // makes it longer.
                const bool reversed = ParentControl()->isReversedRow();
                TRect sep;
                if (!isVerticalText())
                    sep = reversed ? Rect(b.Left - w, b.Top + start, b.Left, b.Bottom - end)
                                   : Rect(b.Right, b.Top + start, b.Right + w, b.Bottom - end);
                else
                    sep = reversed ? Rect(b.Left + start, b.Top - w, b.Right - end, b.Top)
                                   : Rect(b.Left + start, b.Bottom, b.Right - end, b.Bottom + w);
                DrawTabSeparator(sep);
            }
        }
        const TRect rowRect = getRowRect(row.front());
        DrawRowBorder(rowRect, tab(row.front())->VisibleRow());
        TRect rest = rowRect;
        const TvlTabPosition side = tab(row.front())->Side();
        // Takes the border's lines off the rectangle without drawing them, so the count must match
        // the number of lines DrawRowBorder paints.
        for (int i = 0; i < GetRowBorderWidth(); ++i) {
            TRect line;
            takeLine(rest, side, line);
        }
        // Fills what tabs and separators have left free, and also the background of the tabs that
        // excluded just their content.
        DrawTabBackground(rest, -1);
        RestoreClipRegion();
        // The after-paint call for these tabs was put off until their background existed, and the
        // layout is put back first so that it describes the right tab.
        for (const auto& [v, layout] : layouts)
            if (ExcludesOnlyTabContent(v)) {
                FContentLayout = layout;
                DoAfterPaintTab(v);
            }
        // After the restore, so that the exclusion lasts. Later rows and the control's background
        // then leave the finished row alone.
        canvas()->ExcludeClipRect(rowRect);
    }
}

void TvlPCExtraFlatPainter::RepaintTab(int AVisibleIndex, TvlPCTabChangeKind AKind)
{
    if (isVerticalText())
        tab(AVisibleIndex)->DropCaptionBitmap();
    // A tab that has just stopped being the main one is invalidated with its bounds as they now
    // stand.
    if (AKind == tckMainTab && !IsMainTab(AVisibleIndex))
        InvalidateRect(tab(AVisibleIndex)->Bounds());
    else
        InvalidateTab(AVisibleIndex);
    if (IsMainTab(AVisibleIndex))
        InvalidateRect(GetPageStripRect());
}

// ---- "UltraFlat" ----------------------------------------------------------------------

const TvlPCUltraFlatPainter::ClassInfo& TvlPCUltraFlatPainter::Class()
{
    static const ClassInfo c;
    return c;
}

bool TvlPCUltraFlatPainter::ClassInfo::HasLookAndFeel(const TvlLookAndFeel* ALookAndFeel) const
{
    return !HasSkinTabPainter(ALookAndFeel) && GetTabLookAndFeelStyle(ALookAndFeel) == lfsUltraFlat;
}

int TvlPCUltraFlatPainter::GetNavigatorButtonWidth(TvlPCNavigatorButton AButton)
{
    switch (AButton) {
    case nbGoDialog: return 11;
    case nbClose: return 14;
    default: return 15;
    }
}

int TvlPCUltraFlatPainter::GetNavigatorButtonsDistance(TvlPCNavigatorButton A, TvlPCNavigatorButton B)
{
    // In the order nbGoDialog, nbTopLeft, nbBottomRight, nbClose the gaps are 1, 1 and 3. With the
    // widths 11, 15, 15 and 14 the buttons take up 55 + 5 = 60 pixels.
    return (A == nbClose || B == nbClose) ? 3 : 1;
}

TColor TvlPCUltraFlatPainter::GetNavigatorButtonColor(TvlPCNavigatorButtonState AState)
{
    switch (AState) {
    case nbsHot: return clBtnFace;
    case nbsPressed: return clBtnShadow;
    default: return ExtraFlatRowColor();
    }
}

TRect TvlPCUltraFlatPainter::GetMainTabFocusRect(int AVisibleIndex)
{
    // The body itself, without the correction of the extra-flat style; the frame is drawn one
    // pixel inside it.
    return GetTabBodyRect(AVisibleIndex, false);
}

void TvlPCUltraFlatPainter::DrawMainTabFrame(int AVisibleIndex, TRect& R)
{
    drawMainTabFrame(R, tab(AVisibleIndex)->Side(), clBlack, clBlack);
}

void TvlPCUltraFlatPainter::DrawRowBorder(TRect R, int ARowVisibleRow)
{
    const TvlPCTabControlCore* c = ParentControl();
    const bool leading = ARowVisibleRow < c->LeadingRowCount();
    const TvlTabPosition side = leading ? (sideTabs() ? tpLeft : tpTop) : (sideTabs() ? tpRight : tpBottom);
    // The row next to the page: the main tab's, else the innermost of its band.
    bool nextToPage;
    // With a main tab, its row counts as the one next to the page. Without one it is the innermost
    // row of either band: for two leading rows out of four, rows 1 and 2.
    const int main = c->MainTabVisibleIndex();
    if (main != -1)
        nextToPage = tab(main)->VisibleRow() == ARowVisibleRow;
    else
        nextToPage = leading ? ARowVisibleRow == c->LeadingRowCount() - 1 : ARowVisibleRow == c->LeadingRowCount();
    // The colours run from the page outwards. The row next to the page has its black line third,
    // and the other rows have it in the middle.
    if (nextToPage)
        drawRowBorderLines(R, side, {clBtnFace, clBtnFace, clBlack});
    else
        drawRowBorderLines(R, side, {clBtnFace, clBlack, clBtnFace});
}

// ---- "Office11" ----------------------------------------------------------------------

const TvlPCOffice11Painter::ClassInfo& TvlPCOffice11Painter::Class()
{
    static const ClassInfo c;
    return c;
}

bool TvlPCOffice11Painter::ClassInfo::HasLookAndFeel(const TvlLookAndFeel* ALookAndFeel) const
{
    return !HasSkinTabPainter(ALookAndFeel) && GetTabLookAndFeelStyle(ALookAndFeel) == lfsOffice11;
}

TColor TvlPCOffice11Painter::GetBorderColor()
{
    return Office11BorderColor;
}

void TvlPCOffice11Painter::GetTabSeparatorInsets(int& AStart, int& AEnd)
{
    // The end inset of -1 makes the separator one pixel longer on bottom and right tabs.
    // DrawTabSeparator then splits it into a dark and a light line.
    if (tabPosition() == tpTop || tabPosition() == tpLeft) {
        AStart = 0;
        AEnd = 2;
    } else {
        AStart = 3;
        AEnd = -1;
    }
}

TColor TvlPCOffice11Painter::GetTabBodyColor(int AVisibleIndex)
{
    if (tab(AVisibleIndex)->Highlighted())
        return clHighlight;
    // Unlike the inherited versions this may return clDefault, which here means the style's
    // gradient. It must not be passed to a fill without a test.
    return GetTabColor(AVisibleIndex);
}

void TvlPCOffice11Painter::fillPair(HDC ADC, const TRect& R, TColor AFirst, TColor ASecond)
{
    // With gradients off, the two colours are mixed half and half into one flat colour, so callers
    // hand over the same pair in both cases.
    if (options().Contains(pcoGradient))
        vxOffice11::FillGradientRect(ADC, R, AFirst, ASecond, sideTabs());
    else
        vxOffice11::FillRectByColor(ADC, R, MixColors(AFirst, ASecond, 50));
}

void TvlPCOffice11Painter::fillTabGradient(HDC ADC, const TRect& R, int AVisibleIndex)
{
    TColor a = Office11GradientLightColor, b = Office11GradientDarkColor;
    if (AVisibleIndex != -1 && IsMainTab(AVisibleIndex)) {
        a = Office11HotFaceColor;
        b = Office11HotFaceDarkColor;
    }
    // The row as a whole has no tab to ask and goes by the control's tab position.
    const TvlTabPosition side = AVisibleIndex != -1 ? tab(AVisibleIndex)->Side() : tabPosition();
    // The pair is mirrored for tabs below or to the right of the page. For the flat colour the
    // order makes no difference.
    if (options().Contains(pcoGradient) && (side == tpBottom || side == tpRight))
        std::swap(a, b);
    fillPair(ADC, R, a, b);
}

void TvlPCOffice11Painter::DrawTabBackground(const TRect& R, int AVisibleIndex)
{
    if (AVisibleIndex == -1 || GetTabBodyColor(AVisibleIndex) == clDefault) {
        fillTabGradient(canvas()->Handle(), R, AVisibleIndex);
        return;
    }
    // A tab of its own colour keeps one line of the pair on its outer side.
    TRect r = R;
    // Passing the opposite side makes takeLine cut from the edge away from the page. That line
    // gets the gradient pair, and the tab's own colour fills the rest.
    TRect line;
    takeLine(r, tab(AVisibleIndex)->Side() == tpTop ? tpBottom
                : tab(AVisibleIndex)->Side() == tpBottom ? tpTop
                : tab(AVisibleIndex)->Side() == tpLeft ? tpRight : tpLeft, line);
    fillTabGradient(canvas()->Handle(), line, AVisibleIndex);
    canvas()->FillRectByColor(r, GetTabBodyColor(AVisibleIndex));
}

bool TvlPCOffice11Painter::ExcludesOnlyTabContent(int AVisibleIndex)
{
    // Background tabs without a colour of their own are filled with their row in one stroke. The
    // main tab and coloured tabs paint their body themselves and are taken out completely.
    return !IsMainTab(AVisibleIndex) && GetTabBodyColor(AVisibleIndex) == clDefault;
}

bool TvlPCOffice11Painter::NeedRedrawOnResize()
{
    // A gradient over the page depends on its size, so parts that are already painted become wrong
    // when the size changes.
    return options().Contains(pcoGradient) && options().Contains(pcoGradientClientArea);
}

void TvlPCOffice11Painter::FillPageArea()
{
    TRect r;
    GetPageArea(r);
    TControl* page = ParentControl()->ActivePage();
    // A page that does not take its parent's colour wins over the style's own filling.
    if (page != nullptr && !page->ParentColor()) {
        canvas()->FillRectByColor(r, page->Color());
        return;
    }
    if (options().Contains(pcoGradient) && options().Contains(pcoGradientClientArea))
        vxOffice11::FillGradientRect(canvas()->Handle(), r, Office11GradientLightColor, Office11GradientDarkColor,
                                     sideTabs());
    else
        canvas()->FillRectByColor(r, MixColors(Office11GradientLightColor, Office11GradientDarkColor, 50));
}

TColor TvlPCOffice11Painter::GetPageStripColor()
{
    // The main tab's own colour comes first. Otherwise the strip takes one of the two hot colours
    // according to the tab position, or their mixture when gradients are off, as fillPair does for
    // the tab.
    const int main = ParentControl()->MainTabVisibleIndex();
    if (main != -1 && GetTabColor(main) != clDefault)
        return GetTabColor(main);
    if (!options().Contains(pcoGradient))
        return MixColors(Office11HotFaceColor, Office11HotFaceDarkColor, 50);
    return (tabPosition() == tpBottom || tabPosition() == tpRight) ? Office11HotFaceColor : Office11HotFaceDarkColor;
}

void TvlPCOffice11Painter::PaintFrame()
{
    TRect r;
    GetPageArea(r);
    InflateRect(r, 1, 1);
    canvas()->FrameRect(r, GetBorderColor());
}

void TvlPCOffice11Painter::DrawMainTabFrame(int AVisibleIndex, TRect& R)
{
    drawMainTabFrame(R, tab(AVisibleIndex)->Side(), GetBorderColor(), GetBorderColor());
}

void TvlPCOffice11Painter::DrawRowBorder(TRect R, int ARowVisibleRow)
{
    const TvlTabPosition side = (ARowVisibleRow < ParentControl()->LeadingRowCount())
                                    ? (sideTabs() ? tpLeft : tpTop)
                                    : (sideTabs() ? tpRight : tpBottom);
    drawRowBorderLines(R, side, {GetBorderColor()});
}

void TvlPCOffice11Painter::DrawTabSeparator(const TRect& R)
{
    TRect a = R;
    // Splits the separator into two lines that are set off by one pixel. From (10,0,12,16) the
    // dark one gets (10,0,11,15) and the light one (11,1,12,16).
    --a.Right;
    --a.Bottom;
    canvas()->FillRectByColor(a, Office11SeparatorDarkColor);
    canvas()->ExcludeClipRect(a);
    OffsetRect(a, 1, 1);
    canvas()->FillRectByColor(a, Office11SeparatorLightColor);
    // The two corners the lines leave free show the row behind them.
    canvas()->ExcludeClipRect(a);
}

void TvlPCOffice11Painter::PaintPageArea()
{
    // Without a frame, nothing divides the page from the rows on its far side, so one line is
    // drawn there. GetPageAreaExtents keeps the pixel for it under the same condition.
    if (!HasFrame() && ParentControl()->HasOppositeRows() && ParentControl()->LeadingRowCount() > 0) {
        TRect r;
        GetPageArea(r);
        TRect line;
        // takeLine cuts on the page side of a tab. Given the page's rectangle and the control's
        // own position, that is the edge facing the opposite rows.
        takeLine(r, tabPosition() == tpTop ? tpTop : tabPosition() == tpBottom ? tpBottom
                    : tabPosition() == tpLeft ? tpLeft : tpRight, line);
        canvas()->FillRectByColor(line, GetBorderColor());
    }
    TvlPCUltraFlatPainter::PaintPageArea();
}

void TvlPCOffice11Painter::GetPageAreaExtents(TRect& AExtents)
{
    // Calls the common painter directly and so passes over the one-pixel correction that the
    // extra-flat style makes for its frame.
    TvlPCStandardPainter::GetPageAreaExtents(AExtents);
    if (!ParentControl()->HideTabs() && ParentControl()->RowCount() > 0)
        AExtents.Top += 2;
    if (!HasFrame() && ParentControl()->HasOppositeRows() && ParentControl()->LeadingRowCount() > 0)
        ++AExtents.Bottom;
}

void TvlPCOffice11Painter::FillNavigatorButton(TRect& R, TvlPCNavigatorButtonState AState)
{
    // The row's background continues under the button.
    SaveClipRegion();
    // The rectangle filled below is as long as the control, so the clip region has to hold it to
    // the button.
    TvlRegion clip(R);
    canvas()->SetClipRegion(clip, roIntersect);
    TRect row = R;
    if (sideTabs()) {
        row.Top = 0;
        row.Bottom = ParentControl()->Height();
    } else {
        row.Left = 0;
        row.Right = ParentControl()->Width();
    }
    // Pressed and hot buttons have colour pairs of their own; in other states the row's pair is
    // used, and the button merges with its row.
    if (AState == nbsPressed)
        fillPair(canvas()->Handle(), row, Office11PressedFaceColor, Office11PressedFaceDarkColor);
    else if (AState == nbsHot)
        fillPair(canvas()->Handle(), row, Office11HotFaceColor, Office11HotFaceDarkColor);
    else
        fillTabGradient(canvas()->Handle(), row, -1);
    RestoreClipRegion();
}

void TvlPCOffice11Painter::DrawNavigatorButtonBorder(TRect& R, TvlPCNavigatorButtonState AState)
{
    const bool disabled = AState == nbsDisabled || !ParentControl()->Enabled();
    canvas()->FrameRect(R, disabled ? Office11DisabledGlyphColor : GetBorderColor());
    InflateRect(R, -1, -1);
}

TColor TvlPCOffice11Painter::GetNavigatorButtonGlyphColor(TvlPCNavigatorButtonState AState)
{
    return (AState == nbsDisabled || !ParentControl()->Enabled()) ? Office11DisabledGlyphColor : Office11GlyphColor;
}

void TvlPCOffice11Painter::PrepareTabContentBitmap(TBitmap* ABitmap, const TRect& R, int AVisibleIndex)
{
    // The tab's gradient, lined up with where the content sits on the tab.
    auto* b = dynamic_cast<TvlBitmap*>(ABitmap);
    // A tab with a colour of its own needs no gradient behind its content, and a bitmap of another
    // class offers no canvas for it.
    if (b == nullptr || GetTabBodyColor(AVisibleIndex) != clDefault)
        return;
    TRect body = GetTabBodyRect(AVisibleIndex, false);
    // Moves the tab's body into the bitmap's coordinates, in which the corner of R is the origin.
    // A body (10,0,60,20) with the content at (16,4) becomes (-6,-4,44,16), and the gradient runs
    // on over the bitmap's edge without a step.
    OffsetRect(body, -R.Left, -R.Top);
    fillTabGradient(b->vlCanvas()->Handle(), body, AVisibleIndex);
}

// ---- slanted outlines ---------------------------------------------------------------

TRegion GetOutlineRegion(TPoints P, const TLinePositions& LP, bool AInner)
{
    // LP[i] names the direction of the segment from P[i] to P[i+1], so P has one point more than
    // LP. The points must run clockwise, because the steps below treat the start and the end of a
    // segment differently.
    auto has = [&](TLinePosition p) { return std::find(LP.begin(), LP.end(), p) != LP.end(); };
    for (size_t i = 0; i < LP.size() && i + 1 < P.size(); ++i) {
        const TLinePosition pos = LP[i];
        // A polygon region leaves out the pixels on its right and lower border. The outer region
        // moves those segments out by one to include the outline. The inner one moves the left and
        // upper segments in by one to leave it out.
        const bool moves = AInner ? (pos == lpL || pos == lpLT || pos == lpT || pos == lpLB)
                                  : (pos == lpRT || pos == lpR || pos == lpRB || pos == lpB);
        if (!moves)
            continue;
        // Neighbouring segments share a point, so the shifts of both add up there. For the outline
        // (0,9), (0,0), (9,0), (9,9) the inner points become (1,9), (1,1), (9,1), (9,9), and the
        // outer ones (0,9), (0,0), (10,0), (10,9).
        TPoint& S = P[i];
        TPoint& E = P[i + 1];
        switch (pos) {
        case lpL:
            ++S.X; ++E.X;
            // The shift along the line is made just where a diagonal follows, so that the slope
            // keeps its angle. At a square corner the neighbouring segment does the rest.
            if (has(lpLB)) ++S.Y;
            if (has(lpLT)) --E.Y;
            break;
        case lpLT:
            if (has(lpL)) ++S.Y; else ++S.X;
            if (has(lpT)) ++E.X; else ++E.Y;
            break;
        case lpT:
            ++S.Y; ++E.Y;
            if (has(lpLT)) --S.X;
            if (has(lpRT)) ++E.X;
            break;
        case lpLB:
            if (has(lpB)) ++S.X; else --S.Y;
            if (has(lpL)) --E.Y; else ++E.X;
            break;
        case lpRT:
            if (has(lpT)) ++S.X; else --S.Y;
            if (has(lpR)) --E.Y; else ++E.X;
            break;
        case lpR:
            ++S.X; ++E.X;
            if (has(lpRT)) ++S.Y;
            if (has(lpRB)) --E.Y;
            break;
        case lpRB:
            if (has(lpR)) ++S.Y; else ++S.X;
            if (has(lpB)) ++E.X; else ++E.Y;
            break;
        case lpB:
            ++S.Y; ++E.Y;
            if (has(lpRB)) --S.X;
            if (has(lpLB)) ++E.X;
            break;
        }
    }
    return CreatePolygonRgn(P, WINDING);
}

namespace {
std::array<TColor, 6> GOneNoteColors{};
std::unique_ptr<TvlSystemPaletteChangedNotifier> GPaletteChangedNotifier;
}  // namespace

TColor OneNoteColor(int AIndex)
{
    // Counts from 1. The checked access throws for a number outside 1 to 6; 0 turns into a very
    // large index and throws as well.
    return GOneNoteColors.at(size_t(AIndex - 1));
}

void PrepareOneNoteColors()
{
    // Colours 3 and 5 belong to other users of the set; this style reads 1, 2, 4 and 6.
    switch (vxOffice11::GetOffice11Scheme()) {
    case 1:
        GOneNoteColors = {RGB(59, 97, 156), RGB(0, 53, 154), clBtnShadow, RGB(0, 0, 128), clBtnShadow,
                          RGB(117, 166, 241)};
        break;
    case 2:
        GOneNoteColors = {RGB(96, 128, 88), RGB(96, 119, 107), clBtnShadow, RGB(63, 93, 56), clBtnShadow,
                          RGB(176, 194, 140)};
        break;
    case 3:
        GOneNoteColors = {RGB(124, 124, 148), RGB(118, 116, 146), clBtnShadow, RGB(75, 75, 111), clBtnShadow,
                          RGB(186, 185, 206)};
        break;
    default:
        // Outside the three schemes above, system colours are used except for number 4, the hot
        // outline.
        GOneNoteColors = {clBtnShadow, clBtnShadow, clBtnShadow, RGB(10, 36, 106), clBtnShadow, clBtnFace};
        break;
    }
}

const TvlPCSlantedPainter::ClassInfo& TvlPCSlantedPainter::Class()
{
    static const ClassInfo c;
    return c;
}

TvlTabSlantPositions TvlPCSlantedPainter::GetSlantedSides()
{
    const TvlTabSlants* s = ParentControl()->TabSlants();
    // Slants in the narrower sense: cut corners do not count, and turned tabs have none. Code that
    // means cut corners as well reads Positions() directly.
    return (s->Kind() == skSlant && !rotate()) ? s->Positions() : TvlTabSlantPositions();
}

int TvlPCSlantedPainter::slantedSideCount()
{
    const TvlTabSlantPositions p = GetSlantedSides();
    return int(p.Contains(spLeft)) + int(p.Contains(spRight));
}

int TvlPCSlantedPainter::CalculateCutValue()
{
    // The slope climbs one pixel for each pixel across, so its width is the tab's height less one:
    // 19 for a height of 20. Cut corners take a fixed 6, the same number GetTabOutlinePoints uses.
    // The offsets behind that height do not read FCutValue, which would make the calculation
    // circular.
    return ParentControl()->TabSlants()->Kind() == skSlant ? CalculateTabNormalHeight() - 1 : 6;
}

void TvlPCSlantedPainter::GetTabImageOffsets(int, std::array<int, 4>& AOffsets)
{
    const int fw = GetFrameWidth();
    if (!rotate()) {
        AOffsets = {0, fw + 3, 0, 1};
        return;
    }
    const TvlTabSlants* s = ParentControl()->TabSlants();
    // Cut corners on a turned tab cost the image one more pixel at both edges.
    const int v = (s->Kind() == skCutCorner && !s->Positions().Empty()) ? fw + 2 : fw + 1;
    AOffsets = {0, v, 0, v};
}

void TvlPCSlantedPainter::GetTabTextOffsets(int, std::array<int, 4>& AOffsets)
{
    const int fw = GetFrameWidth();
    AOffsets = rotate() ? std::array<int, 4>{0, fw + 3, 0, fw + 1} : std::array<int, 4>{0, fw + 4, 0, 1};
}

void TvlPCSlantedPainter::GetTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins)
{
    const int fw = GetFrameWidth();
    const TvlTabSlants* s = ParentControl()->TabSlants();
    const int kind = captionKind();
    if (!rotate()) {
        // On a slanted side the caption keeps clear of the full slope, on a cut corner of 6
        // pixels, and on a straight side of the frame plus 2.
        const int slanted = s->Kind() == skSlant ? FCutValue : 6;
        AMargins = {s->Positions().Contains(spLeft) ? slanted : fw + 2,
                    s->Positions().Contains(spRight) ? slanted : fw + 2};
        if (kind == 2)
            std::swap(AMargins[0], AMargins[1]);
        return;
    }
    AMargins = {2, fw + 5 + ((s->Kind() == skCutCorner && !s->Positions().Empty()) ? 1 : 0)};
    // Without a particular tab the control's own position decides. The swap moves the wide margin
    // to the other end where the caption runs in the opposite direction.
    const TvlTabPosition side = AVisibleIndex >= 0 ? tab(AVisibleIndex)->Side() : tabPosition();
    if ((side == tpTop && kind == 2) || (side == tpBottom && kind == 1) || side == tpLeft)
        std::swap(AMargins[0], AMargins[1]);
}

void TvlPCSlantedPainter::GetTabsDistance(TPoint& ADistance)
{
    const int sides = slantedSideCount();
    // Slanted tabs overlap by half a slope for each slanted side: with a cut of 19 and two slanted
    // sides the distance is -(19 / 2) * 2 = -18. Straight ones stand one pixel apart. The -3 lets
    // rows overlap, and PaintTabs depends on its painting order for that.
    ADistance = Point(sides > 0 ? -(FCutValue / 2) * sides : 1, -3);
    if (rotate())
        std::swap(ADistance.X, ADistance.Y);
}

void TvlPCSlantedPainter::GetTabsAreaMargins(TRect& AMargins)
{
    const TvlTabSlantPositions p = GetSlantedSides();
    // One pixel is kept free at a slanted end of the row.
    AMargins = Rect(p.Contains(spLeft) ? 1 : 0, 0, p.Contains(spRight) ? 1 : 0, 0);
}

void TvlPCSlantedPainter::GetTabsContainerOffsets(TRect& AOffsets)
{
    if (!isTabsContainer()) {
        AOffsets = TRect();
        return;
    }
    const TvlTabSlantPositions p = GetSlantedSides();
    AOffsets = Rect(p.Contains(spLeft) ? 1 : 2, 2, p.Contains(spRight) ? 1 : 2, 0);
}

int TvlPCSlantedPainter::GetMinTabContentWidth()
{
    if (rotate())
        return 0;
    const TvlTabSlants* s = ParentControl()->TabSlants();
    // Counts cut corners too, which GetSlantedSides would leave out.
    const int sides = int(s->Positions().Contains(spLeft)) + int(s->Positions().Contains(spRight));
    if (sides == 0)
        return 8;
    if (s->Kind() == skSlant)
        return FCutValue * sides - 2 * sides + 8;
    return FCutValue * sides + GetFrameWidth() * (2 - sides) + 4;
}

int TvlPCSlantedPainter::GetImageSizeWithBorders()
{
    return GetImageSize().cx + 2 * ParentControl()->ImageBorder();
}

int TvlPCSlantedPainter::GetTabContentWOffset(int AVisibleIndex)
{
    std::array<int, 2> m{};
    GetTabTextMargins(AVisibleIndex, m);
    int w = m[0] + m[1];
    // The distance between image and caption is not included; CalculateTabNormalWidth adds it.
    if (HasImages() && (AVisibleIndex == -1 || ShowsImage(AVisibleIndex) || rotate()))
        w += GetImageSizeWithBorders();
    return std::max(GetMinTabContentWidth(), w);
}

int TvlPCSlantedPainter::CalculateTabNormalWidth(TvlTab* ATab)
{
    // A hidden tab takes no room, not even a width set on the control.
    if (!ATab->Visible())
        return 0;
    if (ParentControl()->TabWidth() >= 1)
        return ParentControl()->TabWidth();
    const int v = ATab->VisibleIndex();
    int w = GetTabContentWOffset(v);
    if (!ATab->Caption().isEmpty()) {
        ParentControl()->PrepareTabCanvasFont(ATab, canvas());
        w += canvas()->TextWidth(RemoveAccelChars(ATab->Caption()));
    }
    if (ShowsImage(v) || (HasImages() && rotate()))
        w += GetImageTextDistance(v);
    return std::max(w, GetMinTabWidth(v));
}

int TvlPCSlantedPainter::GetTabContentHeight()
{
    std::array<int, 4> t{}, i{};
    // Index -1 stands for no particular tab. Elements 1 and 3 are the offsets above and below, and
    // those are the ones that count for the height.
    GetTabTextOffsets(-1, t);
    GetTabImageOffsets(-1, i);
    int h = GetMaxCaptionHeight() + t[1] + t[3];
    if (HasImages())
        h = std::max(h, GetImageSize().cy + 2 * ParentControl()->ImageBorder() + i[1] + i[3]);
    return h;
}

int TvlPCSlantedPainter::GetNavigatorButtonWidth(TvlPCNavigatorButton AButton)
{
    switch (AButton) {
    case nbGoDialog: return 13;
    case nbClose: return 16;
    default: return 17;
    }
}

TColor TvlPCSlantedPainter::GetNavigatorButtonColor(TvlPCNavigatorButtonState AState)
{
    switch (AState) {
    case nbsHot: return MixColors(clBtnFace, clWhite, 35);
    case nbsPressed: return MixColors(clBtnFace, clBlack, 90);
    default: return clBtnFace;
    }
}

TColor TvlPCSlantedPainter::GetNavigatorButtonGlyphColor(TvlPCNavigatorButtonState AState)
{
    // A disabled control makes its buttons look disabled whatever their own state.
    if (AState == nbsDisabled || !ParentControl()->Enabled())
        return clBtnShadow;
    return AState == nbsPressed ? MixColors(ParentControl()->Color(), clWhite, 10) : clBtnText;
}

TColor TvlPCSlantedPainter::GetTabBodyColor(int AVisibleIndex)
{
    if (tab(AVisibleIndex)->Highlighted())
        return clHighlight;
    const TColor c = GetTabColor(AVisibleIndex);
    if (c != clDefault)
        return c;
    return isTabsContainer() ? clBtnFace : ParentControl()->Color();
}

TColor TvlPCSlantedPainter::GetPageColor()
{
    const int main = ParentControl()->MainTabVisibleIndex();
    // In a container the page takes the colour of the main tab, so both look like one sheet.
    if (isTabsContainer() && main != -1) {
        const TColor c = GetTabColor(main);
        return c == clDefault ? clBtnFace : c;
    }
    return TvlPCStandardPainter::GetPageColor();
}

void TvlPCSlantedPainter::FillPageArea()
{
    TRect r;
    GetPageArea(r);
    // Fills the two pixels between page and tabs that GetPageAreaExtents sets aside in a
    // container. PaintFrame stretches its frame by the same amount, so the three numbers belong
    // together.
    if (isTabsContainer())
        r = extendTowardsTabs(r, tabPosition(), 2);
    canvas()->FillRectByColor(r, GetPageColor());
}

void TvlPCSlantedPainter::GetPageAreaExtents(TRect& AExtents)
{
    TvlPCStandardPainter::GetPageAreaExtents(AExtents);
    const bool rows = ParentControl()->RowCount() > 0 && !ParentControl()->HideTabs();
    if (isTabsContainer() && rows)
        AExtents.Top += 2;
    // Without a frame one pixel is still needed for the base line that PaintTabs draws under the
    // row, and another at the far side when rows stand there too.
    if (!HasFrame() && rows) {
        AExtents.Top += 1;
        if (ParentControl()->HasOppositeRows() && ParentControl()->LeadingRowCount() > 0)
            AExtents.Bottom += 1;
    }
}

void TvlPCSlantedPainter::PaintFrame()
{
    TRect r;
    GetPageArea(r);
    // The frame lies just outside the page area, one pixel all round.
    InflateRect(r, 1, 1);
    if (isTabsContainer())
        r = extendTowardsTabs(r, tabPosition(), 2);
    canvas()->FrameRect(r, GetOutlineColor());
}

void TvlPCSlantedPainter::GetTabOutlinePoints(int AVisibleIndex, TPoints& P, TLinePositions& LP)
{
    TvlTab* t = tab(AVisibleIndex);
    const TvlTabPosition side = t->Side();
    // The outline is set out as on a top tab, from the lower left corner over the top to the lower
    // right one, and turned to the real side at the end. Its points are pixels on the line, hence
    // the right edge at W - 1 and the lower one at B - 1.
    const TRect R = topFormRect(t->Bounds(), side);
    const TvlTabSlants* s = ParentControl()->TabSlants();
    const bool cutCorner = s->Kind() == skCutCorner;
    const bool anyPosition = !s->Positions().Empty();
    // A turned tab ignores the slant and falls through to the small corners of two pixels; cut
    // corners stay possible.
    const bool slantAllowed = !(rotate() && s->Kind() == skSlant);
    const bool leftSlanted = s->Positions().Contains(spLeft) && slantAllowed;
    const bool rightSlanted = s->Positions().Contains(spRight) && slantAllowed;
    const int L = R.Left, B = R.Bottom, W = R.Width(), H = R.Height(), T = B - H;
    P = {Point(L, B - 1)};
    LP.clear();
    if (leftSlanted && !cutCorner) {
        // One pixel across for each pixel up. A tab 60 wide and 20 high with both sides slanted
        // has the points (0,19), (19,0), (40,0) and (59,19).
        P.push_back(Point(L + H - 1, T));
        LP.push_back(lpLT);
    } else if (leftSlanted) {
        P.insert(P.end(), {Point(L, T + 6), Point(L + 6, T)});
        LP.insert(LP.end(), {lpL, lpLT});
    } else if (cutCorner && anyPosition) {
        // With cut corners switched on for the other side alone, this side stays square.
        P.push_back(Point(L, T));
        LP.push_back(lpL);
    } else {
        P.insert(P.end(), {Point(L, T + 2), Point(L + 2, T)});
        LP.insert(LP.end(), {lpL, lpLT});
    }
    if (rightSlanted && !cutCorner) {
        P.insert(P.end(), {Point(L + W - H, T), Point(L + W - 1, B - 1)});
        LP.insert(LP.end(), {lpT, lpRT});
    } else if (rightSlanted) {
        P.insert(P.end(), {Point(L + W - 7, T), Point(L + W - 1, T + 6), Point(L + W - 1, B - 1)});
        LP.insert(LP.end(), {lpT, lpRT, lpR});
    } else if (cutCorner && anyPosition) {
        P.insert(P.end(), {Point(L + W - 1, T), Point(L + W - 1, B - 1)});
        LP.insert(LP.end(), {lpT, lpR});
    } else {
        P.insert(P.end(), {Point(L + W - 3, T), Point(L + W - 1, T + 2), Point(L + W - 1, B - 1)});
        LP.insert(LP.end(), {lpT, lpRT, lpR});
    }
    MapPointsToTabPosition(R, P, side);
    if (side == tpBottom || side == tpRight) {
        // The mapping to these two sides mirrors the shape, so the points would run anticlockwise.
        // Turning both lists round restores the direction GetOutlineRegion needs and keeps each
        // name with its segment.
        std::reverse(P.begin(), P.end());
        std::reverse(LP.begin(), LP.end());
    }
    // Renames the segments for where they lie after turning: the left side of a left tab's top
    // form, for example, is now its bottom. Names that do not change fall through to the last
    // branch.
    for (TLinePosition& lp : LP) {
        switch (side) {
        case tpBottom:
            lp = lp == lpLT ? lpLB : lp == lpT ? lpB : lp == lpRT ? lpRB : lp;
            break;
        case tpLeft:
            lp = lp == lpL ? lpB : lp == lpLT ? lpLB : lp == lpT ? lpL : lp == lpRT ? lpLT : lp == lpR ? lpT : lp;
            break;
        case tpRight:
            lp = lp == lpL ? lpB : lp == lpLT ? lpRB : lp == lpT ? lpR : lp == lpR ? lpT : lp;
            break;
        default: break;
        }
    }
}

std::unique_ptr<TvlRegion> TvlPCSlantedPainter::GetTabRegion(int AVisibleIndex, bool AInner)
{
    TPoints p;
    TLinePositions lp;
    GetTabOutlinePoints(AVisibleIndex, p, lp);
    return std::make_unique<TvlRegion>(GetOutlineRegion(p, lp, AInner));
}

TRect TvlPCSlantedPainter::pageJoinRect(int AVisibleIndex)
{
    TvlTab* t = tab(AVisibleIndex);
    // The row of pixels just beyond the tab, where it meets the page.
    return pageSideStrip(extendTowardsPage(t->Bounds(), t->Side(), 1), t->Side(), 1);
}

std::unique_ptr<TvlRegion> TvlPCSlantedPainter::GetTabClipRegion(int AVisibleIndex)
{
    std::unique_ptr<TvlRegion> r = GetTabRegion(AVisibleIndex, false);
    // The slanted shape may reach out of the range in which tabs are shown, so it is cut to the
    // visible part.
    r->Combine(TvlRegion(tab(AVisibleIndex)->VisibleBounds()), roIntersect);
    if (tab(AVisibleIndex)->IsMain())
        r->Combine(TvlRegion(pageJoinRect(AVisibleIndex)), roAdd);
    return r;
}

bool TvlPCSlantedPainter::IsPointInTab(int AVisibleIndex, int X, int Y)
{
    // Tests the slanted shape and not the rectangle, so a click beside the slope does not hit this
    // tab.
    if (!GetTabRegion(AVisibleIndex, false)->PtInRegion(X, Y))
        return false;
    // The selected tab owns the overlap with its left neighbour.
    const int next = AVisibleIndex + 1;
    if (next < ParentControl()->VisibleTabList()->Count() && tab(next)->IsMain())
        return !GetTabRegion(next, false)->PtInRegion(X, Y);
    return true;
}

void TvlPCSlantedPainter::GetTabGradientColors(int AVisibleIndex, TColor& AFirst, TColor& ASecond)
{
    const TColor c = GetTabBodyColor(AVisibleIndex);
    if (tab(AVisibleIndex)->IsHot()) {
        AFirst = BrightenColor(c, 20);
        ASecond = c;
    } else {
        AFirst = BrightenColor(c, 13);
        ASecond = DarkenColor(c, 90);
    }
}

void TvlPCSlantedPainter::FillTabBackground(TvlCanvas* ACanvas, const TRect& R, bool AMirrored, bool AHorizontal,
                                            int AVisibleIndex)
{
    TvlTab* t = tab(AVisibleIndex);
    // The main tab is filled flat so that it matches the page. It gets a gradient just while it is
    // hot and the control tracks the main tab too.
    const bool hotMain = t->IsMain() && t->IsHot() && HotTrackMainTab();
    if ((!t->IsMain() || hotMain) && options().Contains(pcoGradient)) {
        TColor a, b;
        GetTabGradientColors(AVisibleIndex, a, b);
        // Both callers pass AMirrored for bottom and right tabs, so a hot main tab is swapped
        // twice there and shows its colours in the same order as on top. Other tabs are swapped
        // once.
        if (hotMain && (t->Side() == tpBottom || t->Side() == tpRight))
            std::swap(a, b);
        if (AMirrored)
            std::swap(a, b);
        vxOffice11::FillGradientRect(ACanvas->Handle(), R, a, b, AHorizontal);
    } else
        ACanvas->FillRectByColor(R, GetTabBodyColor(AVisibleIndex));
}

void TvlPCSlantedPainter::PrepareTabContentBitmap(TBitmap* ABitmap, const TRect& R, int AVisibleIndex)
{
    auto* b = dynamic_cast<TvlBitmap*>(ABitmap);
    if (b == nullptr || AVisibleIndex < 0)
        return;
    TvlTab* t = tab(AVisibleIndex);
    // The bitmap stands as R does on the screen, also under a turned caption.
    TRect body = t->Bounds();
    // Shifts the tab into the bitmap's coordinates. The fill then gets the same arguments as in
    // DrawTab, so no edge shows between content and tab.
    OffsetRect(body, -R.Left, -R.Top);
    FillTabBackground(b->vlCanvas(), body, t->Side() == tpBottom || t->Side() == tpRight, sideTabs(),
                      AVisibleIndex);
}

void TvlPCSlantedPainter::DrawTabOutline(int AVisibleIndex, const TRect&)
{
    TPoints p;
    TLinePositions lp;
    GetTabOutlinePoints(AVisibleIndex, p, lp);
    DrawPolyline(p, nullptr, GetOutlineColor());
}

void TvlPCSlantedPainter::DrawTabMark(int AVisibleIndex)
{
    TvlTab* t = tab(AVisibleIndex);
    // The bar along the outer edge marks hot and main tabs; others have none.
    if (!t->IsHot() && !t->IsMain())
        return;
    const int w = GetFrameWidth() + 3;
    const TRect b = t->Bounds();
    TRect bar;
    switch (t->Side()) {
    case tpTop: bar = Rect(b.Left, b.Top, b.Right, b.Top + w); break;
    case tpBottom: bar = Rect(b.Left, b.Bottom - w, b.Right, b.Bottom); break;
    case tpLeft: bar = Rect(b.Left, b.Top, b.Left + w, b.Bottom); break;
    case tpRight: bar = Rect(b.Right - w, b.Top, b.Right, b.Bottom); break;
    }
    canvas()->FillRectByColor(bar, clHighlight);
    // DrawTab fills the background afterwards, and without the exclusion it would cover the bar.
    canvas()->ExcludeClipRect(bar);
}

void TvlPCSlantedPainter::DrawPageJoin(int AVisibleIndex)
{
    const TRect r = pageJoinRect(AVisibleIndex);
    // The row beyond the tab takes the body's colour, which opens the tab towards the page.
    canvas()->FillRectByColor(r, GetTabBodyColor(AVisibleIndex));
    const TvlTabSlantPositions slanted = GetSlantedSides();
    const bool along = !sideTabs();
    // On a straight side the outline runs on through this row by one pixel. For side tabs the
    // spLeft end is the lower one.
    if (!slanted.Contains(spLeft)) {
        const TPoint p = along ? Point(r.Left, r.Top) : Point(r.Left, r.Bottom - 1);
        canvas()->SetPixel(p.X, p.Y, GetOutlineColor());
    }
    if (!slanted.Contains(spRight)) {
        const TPoint p = along ? Point(r.Right - 1, r.Top) : Point(r.Left, r.Top);
        canvas()->SetPixel(p.X, p.Y, GetOutlineColor());
    }
}

void TvlPCSlantedPainter::DrawTab(TvlTab* ATab, int AVisibleIndex)
{
    SaveClipRegion();
    // The outline is drawn before the region is narrowed to the inside. After that, neither the
    // bar nor the background can touch it.
    DrawTabOutline(AVisibleIndex, ATab->Bounds());
    {
        std::unique_ptr<TvlRegion> inner = GetTabRegion(AVisibleIndex, true);
        canvas()->SetClipRegion(*inner, roIntersect);
    }
    DrawTabMark(AVisibleIndex);
    FillTabBackground(canvas(), ATab->Bounds(), ATab->Side() == tpBottom || ATab->Side() == tpRight, sideTabs(),
                      AVisibleIndex);
    RestoreClipRegion();
    // Outside the inner region, hence after the restore.
    if (ATab->IsMain())
        DrawPageJoin(AVisibleIndex);
    // The caption's place, as recorded while this tab's content was drawn. It is empty without a
    // caption, and then no focus frame is drawn.
    TRect focus = FContentLayout.TextRect;
    if (!focus.IsEmpty()) {
        // Wider along the text than across it. DrawTabFocusRect takes one pixel back, so 2 and 1
        // pixels are left.
        if (isVerticalText())
            InflateRect(focus, 2, 3);
        else
            InflateRect(focus, 3, 2);
        DrawTabFocusRect(AVisibleIndex, focus);
    }
}

void TvlPCSlantedPainter::PaintTabs()
{
    TvlPCTabControlCore* c = ParentControl();
    const int n = c->VisibleTabList()->Count();
    const int main = c->MainTabVisibleIndex();
    auto shown = [&](int v) { return c->MultiLine() || c->IsTabVisibleInRange(v); };
    // The main tab comes first and leaves the clip region afterwards, so overlapping neighbours
    // end at its slope.
    if (main != -1 && shown(main))
        PaintTab(main);
    const int rows = c->RowCount(), k = c->LeadingRowCount();
    // The first and last shown tab of every row.
    std::vector<std::pair<int, int>> ends(std::max(rows, 0), {-1, -1});
    for (int v = 0; v < n; ++v) {
        const int vr = tab(v)->VisibleRow();
        if (!shown(v) || vr < 0 || vr >= rows)
            continue;
        if (ends[vr].first == -1)
            ends[vr].first = v;
        ends[vr].second = v;
    }
    const bool sides = sideTabs();
    const int along = sides ? c->Height() : c->Width();
    // Along a side the spLeft end of a row is its lower one.
    const TvlTabSlantPositions slanted = GetSlantedSides();
    const bool lowSlanted = slanted.Contains(sides ? spRight : spLeft);
    const bool highSlanted = slanted.Contains(sides ? spLeft : spRight);
    // A row's base line lies one pixel beyond the row on its page side.
    auto baseLine = [&](int vr) {
        // A leading row that ends at 20 has its line at 20, the first pixel after it; a row on the
        // other side that starts at 200 has it at 199.
        const TRect a = tab(ends[vr].first)->NormalBounds();
        if (vr < k)
            return sides ? a.Right : a.Bottom;
        return (sides ? a.Left : a.Top) - 1;
    };
    auto drawLine = [&](int alongFrom, int alongTo, int acrossFrom, int acrossTo) {
        const TRect r = sides ? Rect(acrossFrom, alongFrom, acrossTo, alongTo) : Rect(alongFrom, acrossFrom, alongTo, acrossTo);
        canvas()->FillRectByColor(r, GetOutlineColor());
        // The lines leave the clip region too, so the tabs of rows painted later go under them.
        canvas()->ExcludeClipRect(r);
    };
    std::vector<int> order;
    // From the page outwards in both bands: with two leading rows out of four the order is 1, 0,
    // 2, 3. Rows overlap, and what is painted first stays on top, so the inner row covers the
    // outer one.
    for (int r = k - 1; r >= 0; --r)
        order.push_back(r);
    for (int r = k; r < rows; ++r)
        order.push_back(r);
    for (int vr : order) {
        const auto [first, last] = ends[vr];
        if (first == -1)
            continue;
        // The range between first and last can contain tabs of other rows, hence the test of the
        // row.
        for (int v = first; v <= last; ++v)
            if (v != main && shown(v) && tab(v)->VisibleRow() == vr)
                PaintTab(v);
        const TRect a = tab(first)->NormalBounds(), b = tab(last)->NormalBounds();
        const bool nextToPage = vr == k - 1 || vr == k;
        // Taken from both ends with min and max, because in a reversed row the first tab is the
        // right or lower one.
        int from = sides ? std::min(a.Top, b.Top) : std::min(a.Left, b.Left);
        int to = sides ? std::max(a.Bottom, b.Bottom) : std::max(a.Right, b.Right);
        // The line next to the page runs along the whole control. Further out it reaches the
        // control's edge just at a slanted end and otherwise stops with the tabs.
        if (nextToPage || lowSlanted)
            from = 0;
        if (nextToPage || highSlanted)
            to = along;
        const int base = baseLine(vr);
        drawLine(from, to, base, base + 1);
        // A row with another one outside it: at each slanted end the control's edge is closed
        // from this row's base line to the outer row's, so the rows stack like sheets.
        const int outer = vr < k ? vr - 1 : vr + 1;
        if (outer < 0 || outer >= rows || ends[outer].first == -1)
            continue;
        const int outerBase = baseLine(outer);
        // Both base lines are included, hence the + 1 at the upper end: lines at 20 and 37 give a
        // stroke from 20 to 38.
        const int lo = std::min(base, outerBase), hi = std::max(base, outerBase) + 1;
        if (lowSlanted)
            drawLine(0, 1, lo, hi);
        if (highSlanted)
            drawLine(along - 1, along, lo, hi);
    }
}

// ---- "OneNote" --------------------------------------------------------------------------

const TvlPCOneNotePainter::ClassInfo& TvlPCOneNotePainter::Class()
{
    static const ClassInfo c;
    return c;
}

void TvlPCOneNotePainter::GetTabsDistance(TPoint& ADistance)
{
    // Neighbours overlap by the slope less 5 pixels: a cut of 19 gives -14.
    ADistance = Point(5 - FCutValue, -3);
}

void TvlPCOneNotePainter::GetTabTextMargins(int, std::array<int, 2>& AMargins)
{
    AMargins = {FCutValue, 4};
    if (captionKind() == 1)
        std::swap(AMargins[0], AMargins[1]);
}

std::unique_ptr<TvlRegion> TvlPCOneNotePainter::GetTabRegion(int AVisibleIndex, bool AInner)
{
    TvlTab* t = tab(AVisibleIndex);
    const TvlTabPosition side = t->Side();
    TRect phys = t->Bounds();
    TPoints p;
    TRect R;
    if (!AInner) {
        // One pixel larger all round than the tab, so the region covers the outline with its
        // softened ends. The point lists differ by side because a polygon drops its right and
        // lower border pixels, and turning the shape changes which of its edges those are.
        InflateRect(phys, 1, 1);
        R = topFormRect(phys, side);
        const int L = R.Left, B = R.Bottom, W = R.Width(), H = R.Height();
        if (side == tpRight)
            p = {Point(L - 1, B - 1), Point(L - 1, B - 3), Point(L + 2, B - 3), Point(L + H - 2, B - H + 2),
                 Point(L + H + 2, B - H), Point(L + W - 4, B - H), Point(L + W - 1, B - H + 3), Point(L + W - 1, B - 1)};
        else if (side == tpLeft)
            p = {Point(L, B - 2), Point(L + 1, B - 2), Point(L + H - 3, B - H + 3), Point(L + H + 2, B - H),
                 Point(L + W - 5, B - H), Point(L + W - 1, B - H + 4), Point(L + W - 1, B - 1)};
        else
            p = {Point(L, B - 2), Point(L + 1, B - 2), Point(L + H - 3, B - H + 3), Point(L + H + 2, B - H),
                 Point(L + W - 4, B - H), Point(L + W - 1, B - H + 3), Point(L + W - 1, B - 1)};
    } else {
        // The inside is shifted by a pixel according to the side, for the same reason.
        switch (side) {
        case tpTop: OffsetRect(phys, 0, 1); break;
        case tpBottom: ++phys.Left; break;
        case tpLeft: OffsetRect(phys, 1, 0); ++phys.Top; break;
        case tpRight: ++phys.Top; break;
        }
        R = topFormRect(phys, side);
        const int L = R.Left, T = R.Top, Rr = R.Right, B = R.Bottom, W = R.Width(), H = R.Height();
        switch (side) {
        case tpTop:
            p = {Point(L + 2, B - 1), Point(L + H - 2, T + 3), Point(L + H + 2, T + 1), Point(Rr - 2, T + 1), Point(Rr - 2, B - 1)};
            break;
        case tpBottom:
            p = {Point(L + 2, B - 1), Point(L + H - 3, T + 4), Point(L + H + 2, T + 1), Point(Rr - 2, T + 1), Point(Rr - 2, B - 1)};
            break;
        case tpLeft:
            p = {Point(L + 2, B - 1), Point(L + H - 2, B - H + 3), Point(L + H + 2, B - H + 1), Point(L + W - 2, B - H + 1),
                 Point(L + W - 2, B - 1)};
            break;
        case tpRight:
            p = {Point(L + 2, B - 1), Point(L + H - 1, B - H + 3), Point(L + H + 3, B - H + 1), Point(L + W - 2, B - H + 1),
                 Point(L + W - 2, B - 1)};
            break;
        }
    }
    // The points have to be turned with the same R they were set out in, here the enlarged or
    // shifted one and not the tab's bounds.
    MapPointsToTabPosition(R, p, side);
    // The closed path's region: the polygon with the winding rule.
    return std::make_unique<TvlRegion>(CreatePolygonRgn(p, WINDING));
}

TColor TvlPCOneNotePainter::colourBehind(const TPoint& P)
{
    const int n = ParentControl()->VisibleTabList()->Count();
    // Goes by the tabs' rectangles, not their slanted shape, and the first match in index order
    // counts. Where there is no tab, the control itself shows.
    for (int v = 0; v < n; ++v)
        if (PtInRect(tab(v)->VisibleBounds(), P))
            return GetTabBodyColor(v);
    return ParentControl()->Color();
}

void TvlPCOneNotePainter::DrawTabOutline(int AVisibleIndex, const TRect&)
{
    TvlTab* t = tab(AVisibleIndex);
    const TvlTabPosition side = t->Side();
    const TRect R = topFormRect(t->Bounds(), side);
    const TColor body = GetTabBodyColor(AVisibleIndex);
    TColor outline, highlight, inner;
    // Hot wins over main, and then the three lines share one colour. Otherwise the two inner lines
    // are mixed with the body colour and so follow tabs with a colour of their own.
    if (t->IsHot())
        outline = highlight = inner = OneNoteColor(4);
    else if (t->IsMain()) {
        outline = OneNoteColor(1);
        highlight = MixColors(clWhite, body, 60);
        inner = MixColors(highlight, body, 70);
    } else {
        outline = OneNoteColor(2);
        highlight = MixColors(MixColors(clWhite, OneNoteColor(6), 50), body, 50);
        inner = MixColors(OneNoteColor(6), body, 50);
    }
    const int L = R.Left, T = R.Top, B = R.Bottom, W = R.Width(), H = R.Height();
    auto mapped = [&](TPoint p) {
        MapPointToTabPosition(R, p, side);
        return p;
    };
    auto pixel = [&](TPoint p, TColor c) {
        p = mapped(p);
        canvas()->SetPixel(p.X, p.Y, c);
    };
    // The first pixel of the slope is mixed with what lies beside it, so the line fades in instead
    // of ending in a hard step. The neighbour is looked up at its turned position.
    pixel(Point(L, B - 1), MixColors(outline, colourBehind(mapped(Point(L - 1, B - 1))), 25));
    // The slope rises evenly and then flattens towards the top. With L = 0 and a height of 20 it
    // goes from (1,19) to (17,3) and on to (22,0).
    DrawMappedPolyline(R, {Point(L + 1, B - 1), Point(L + H - 3, B - H + 3), Point(L + H + 2, B - H), Point(L + W - 3, B - H),
                           Point(L + W - 1, B - H + 2), Point(L + W - 1, B - 1)},
                       outline, side);
    pixel(Point(L + H + 2, T), MixColors(outline, colourBehind(mapped(Point(L + H + 1, T))), 60));
    // The highlight follows the outline one pixel further in, along the slope and the top; the
    // right side gets the inner colour.
    DrawMappedPolyline(R, {Point(L + 2, B - 1), Point(L + H - 3, B - H + 4), Point(L + H + 2, B - H + 1), Point(L + W - 4, B - H + 1)},
                       highlight, side);
    DrawMappedPolyline(R, {Point(L + W - 3, B - H + 1), Point(L + W - 2, B - H + 2), Point(L + W - 2, B - 1)}, inner, side);
}

void TvlPCOneNotePainter::DrawPageJoin(int AVisibleIndex)
{
    TvlTab* t = tab(AVisibleIndex);
    // The main tab opens towards the page, while for other tabs this row is a closing line in the
    // outline's colour.
    const TColor c = t->IsMain() ? GetTabBodyColor(AVisibleIndex) : GetOutlineColor();
    const TRect r = pageJoinRect(AVisibleIndex);
    canvas()->FillRectByColor(r, c);
    // The pixel at the foot of the slope, which is the lower end for side tabs. It is mixed half
    // and half to carry on the soft line.
    const TPoint first = sideTabs() ? Point(r.Left, r.Bottom - 1) : Point(r.Left, r.Top);
    canvas()->SetPixel(first.X, first.Y, MixColors(GetOutlineColor(), c, 50));
}

// ---- registration ---------------------------------------------------------------

namespace {
std::vector<TvlPCPainterClass> builtInPainters()
{
    // One list for registering and unregistering, so the two cannot drift apart when a style is
    // added.
    return {&TvlPCTabsPainter::Class(),        &TvlPCButtonsPainter::Class(), &TvlPCFlatButtonsPainter::Class(),
            &TvlPCExtraFlatPainter::Class(),   &TvlPCUltraFlatPainter::Class(), &TvlPCFlatPainter::Class(),
            &TvlPCOffice11Painter::Class(),    &TvlPCSlantedPainter::Class(), &TvlPCOneNotePainter::Class()};
}
}  // namespace

void RegisterPCPainters()
{
    // The colours must be ready before a painter of these styles draws for the first time.
    PrepareExtraFlatRowColor();
    PrepareOneNoteColors();
    GPaletteChangedNotifier = std::make_unique<TvlSystemPaletteChangedNotifier>(true);
    // The OneNote set is worked out again when the system colours change, because its values
    // depend on the current scheme. The handler holds no reference to an object and cannot outlive
    // one.
    GPaletteChangedNotifier->OnSysColorsChanged = TNotifyEvent::FromFunction([](TObject*) { PrepareOneNoteColors(); });
    for (TvlPCPainterClass c : builtInPainters())
        RegisterPCPainterClass(c);
}

void UnregisterPCPainters()
{
    for (TvlPCPainterClass c : builtInPainters())
        UnregisterPCPainterClass(c);
    // The classes are taken out of the register first, and the factory is freed after that.
    FreePaintersFactory();
    // Ends the colour notifications; the handler does not run once the notifier is gone.
    GPaletteChangedNotifier.reset();
}

void AddvlPCPaintersUnit(TStartupList& AList)
{
    // Puts the pair of functions on the start-up list under this unit's name; no painter is
    // registered by the call itself.
    AList.Add(QStringLiteral("vlPCPainters"), &RegisterPCPainters, &UnregisterPCPainters);
}
