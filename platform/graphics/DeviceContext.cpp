/*
 * Draws in the manner of Win32 on a QImage: a context holds origins, clip, pen, brush, font and
 * text settings, and the free functions reach them through TDCAccess and st(). A drawing call
 * opens a DCPainter, which starts a QPainter with the context's origin and clip and, when
 * destroyed, puts back fourth bytes or the palette format. Between BeginPath and EndPath, lines
 * and several shapes are recorded instead of painted. Coordinates count pixels of 96 DPI, and the
 * stored clip already includes the origin. Raster operations that Qt cannot compose are computed
 * in softwareBlit.
 */
#include "platform/graphics/DeviceContext.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// A window's buffer is made at the screen's device pixel ratio (two at
// 200 %), so that what is drawn on it is sharp; the context counts in
// pixels of 96 DPI. Drawing through a painter is scaled by the toolkit;
// the work done pixel by pixel scales its areas here.
QRect logicalRect(const QImage& Image)
{
    // A buffer has ceil(size x ratio) pixels: its size is the whole part of
    // their count over the ratio (rounded, 127 pixels at 125 % would make a
    // buffer of 101 one of 102).
    const qreal ratio = Image.devicePixelRatio() > 0.0 ? Image.devicePixelRatio() : 1.0;
    // The 1e-6 guards the floor: a quotient that should be a whole number but comes out a hair
    // below it would otherwise lose a pixel. 127 pixels at 1.25 give 101.6 and so 101, the size
    // the buffer was made for.
    return QRect(0, 0, int(std::floor(Image.width() / ratio + 1e-6)), int(std::floor(Image.height() / ratio + 1e-6)));
}

// Rounds outwards, so that each device pixel the rectangle touches is covered: at 1.25 the
// one-pixel QRect(1, 0, 1, 1) spans 1.25 to 2.5 and becomes columns 1 and 2. Scaled neighbours can
// therefore share a device pixel. The + 1 is there because QRect's right and bottom are inclusive.
QRect toDevice(const QRect& R, qreal Scale)
{
    // An empty rectangle must leave here unscaled: with no width at x = 1 and a scale of 1.25,
    // floor gives 1 and ceil gives 2, which would make it one pixel wide.
    if (Scale == 1.0 || R.isEmpty())
        return R;
    const int left = int(std::floor(R.left() * Scale)), top = int(std::floor(R.top() * Scale));
    const int right = int(std::ceil((R.right() + 1) * Scale)), bottom = int(std::ceil((R.bottom() + 1) * Scale));
    return QRect(left, top, right - left, bottom - top);
}

// Scales rectangle by rectangle; where outward rounding makes two parts overlap, the union absorbs
// it, so the result still holds a pixel once.
QRegion toDevice(const QRegion& R, qreal Scale)
{
    if (Scale == 1.0)
        return R;
    QRegion out;
    for (const QRect& r : R)
        out += toDevice(r, Scale);
    return out;
}

// The part Area (in pixels of 96 DPI) of Image, at the image's own ratio.
QImage copyLogical(const QImage& Image, const QRect& Area)
{
    const qreal scale = Image.devicePixelRatio();
    if (scale == 1.0)
        return Image.copy(Area);
    // QImage::copy returns an image of the requested size even when the area leaves the source;
    // the pixels outside are 0. MaskBlt and scaled blits can ask for such areas.
    QImage part = Image.copy(toDevice(Area, scale));
    part.setDevicePixelRatio(scale);
    return part;
}

}  // namespace

// Grants the free functions below access to a context's state, as the
// Win32 functions reach into a DC.
class TDCAccess {
public:
    // Hands out a live reference, so a change through it takes effect at once. There is no null
    // check here: callers test the HDC first.
    static TDeviceContext::TState& state(HDC dc) { return dc->FState; }
    static std::vector<TDeviceContext::TState>& saved(HDC dc) { return dc->FSaved; }
    static bool recording(HDC dc) { return dc != nullptr && dc->FPathOpen; }
    static QPainterPath& path(HDC dc)
    {
        // The path is created on first use, so merely asking for it makes it exist. hasPath is the
        // test that does not create one.
        if (dc->FPath == nullptr)
            dc->FPath = std::make_unique<QPainterPath>();
        return *dc->FPath;
    }
    static void setRecording(HDC dc, bool on) { dc->FPathOpen = on; }
    static void dropPath(HDC dc)
    {
        dc->FPath.reset();
        dc->FPathOpen = false;
    }
    static bool hasPath(HDC dc) { return dc->FPath != nullptr; }
};

TDeviceContext::TDeviceContext(QImage* Image) : FImage(Image)
{
    FState.Font = QFont(QStringLiteral("DejaVu Sans"));
    // The size is given in pixels, not points, so text measures the same whatever resolution the
    // screen reports.
    FState.Font.setPixelSize(11);
    FState.Font.setStyleStrategy(QFont::NoAntialias);
}

// Defined here because FPath deletes a QPainterPath, which needs the complete type.
TDeviceContext::~TDeviceContext() = default;

// What is added to a logical coordinate to place it on the image. With a viewport origin of 10 and
// a window origin of 3 the offset is 7, so logical x 5 lands at 12.
TPoint TDeviceContext::Offset() const
{
    return {FState.ViewportOrg.X - FState.WindowOrg.X, FState.ViewportOrg.Y - FState.WindowOrg.Y};
}

// The area drawing may touch, in pixels of 96 DPI with the origin already added. A clip that was
// set is returned as it is, not cut to the image, so code that writes scan lines must intersect
// with the image itself.
QRegion TDeviceContext::DeviceClip() const
{
    if (FState.HasClip)
        return FState.Clip;
    if (FImage == nullptr)
        return QRegion();
    return QRegion(logicalRect(*FImage));
}

int TRegion::Kind() const
{
    if (FRegion.isEmpty())
        return NULLREGION;
    return FRegion.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

namespace {

// TRect's right and bottom are exclusive while QRect's corners are inclusive: {0, 0, 10, 5}
// becomes columns 0 to 9 and rows 0 to 4. trect is the way back.
QRect qrect(const TRect& r)
{
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

TRect trect(const QRect& r)
{
    // An empty rectangle loses its position and becomes all zeros, so callers compare against one
    // form of empty.
    if (r.isEmpty())
        return TRect{};
    return TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// Puts the corners in order, so that the shape and region calls accept them either way round, as
// Win32 does.
TRect normalized(int l, int t, int r, int b)
{
    return TRect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// System colours are resolved at the moment of drawing. clNone is not treated as transparent here:
// ColorToRGB passes it through and its low three bytes give white.
QColor qcolor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

int kindOf(const QRegion& r)
{
    return TRegion(r).Kind();
}

TDeviceContext::TState& st(HDC dc)
{
    return TDCAccess::state(dc);
}

// Begins a painter on the context's image with its origin and clip. Indexed
// images cannot be painted by Qt: they are painted as RGB32 and converted
// back to their palette afterwards.
class DCPainter {
public:
    // Sets the painter up in a fixed order. The palette conversion and hideAlpha come before
    // begin, since both work on the image directly and must not do so while a painter is open on
    // it. If there is no image or begin fails, the object stays inactive, and callers must ask
    // active() before drawing.
    explicit DCPainter(HDC dc)
    {
        if (dc == nullptr || dc->Image() == nullptr || dc->Image()->isNull())
            return;
        FImage = dc->Image();
        QImage* target = FImage;
        const QImage::Format f = FImage->format();
        if (f == QImage::Format_Mono || f == QImage::Format_MonoLSB || f == QImage::Format_Indexed8) {
            FTemp = FImage->convertToFormat(QImage::Format_RGB32);
            target = &FTemp;
            FIndexed = true;
        }
        // The byte is only hidden for a context that wants zero alpha on an RGB32 image; elsewhere
        // Qt's 0xFF may stay.
        if (dc->ZeroAlpha() && f == QImage::Format_RGB32)
            hideAlpha(dc);
        if (!FPainter.begin(target))
            return;
        FPainter.setRenderHint(QPainter::Antialiasing, false);
        FPainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const TPoint o = dc->Offset();
        FPainter.translate(o.X, o.Y);
        // The clip is stored with the origin included, but the painter has already been translated
        // and reads a clip in logical units. Shifting it back cancels that: with an offset of 7, a
        // clip starting at 10 is passed as 3 and lands at 10 again.
        if (st(dc).HasClip)
            FPainter.setClipRegion(st(dc).Clip.translated(-o.X, -o.Y));
        FActive = true;
    }
    // The order matters: the painter must have ended before the scan lines are edited or FTemp is
    // read. restoreAlpha runs even when begin failed, because hideAlpha had cleared the bytes by
    // then; the palette conversion needs a painter that really ran.
    ~DCPainter()
    {
        if (FPainter.isActive())
            FPainter.end();
        if (!FArea.isEmpty())
            restoreAlpha();
        if (!FActive)
            return;
        // Maps the painted pixels back onto the image's own colour table. ThresholdDither picks
        // the closest entry, so a flat colour stays flat instead of turning into a dot pattern.
        if (FIndexed)
            *FImage = FTemp.convertToFormat(FImage->format(), FImage->colorTable(),
                                            Qt::ThresholdDither | Qt::AvoidDither);
    }
    DCPainter(const DCPainter&) = delete;
    DCPainter& operator=(const DCPainter&) = delete;

    bool active() const { return FActive; }
    QPainter* operator->() { return &FPainter; }
    QPainter& painter() { return FPainter; }

private:
    // Zeroes the fourth byte of the paintable area and keeps the old values:
    // Qt writes 0xFF (or a blend of it) wherever it paints an RGB32 image,
    // so afterwards a non-zero byte marks a written pixel. Written pixels
    // get 0, as the device-independent bitmaps' rule wants; the others get
    // their old byte back.
    void hideAlpha(HDC dc)
    {
        // Only the clip's bounding box inside the image is saved, as the painter cannot write
        // beyond it; a small clip on a large bitmap then costs little.
        QRect area = FImage->rect();
        // The clip is in pixels of 96 DPI, the buffer's lines in its own.
        if (st(dc).HasClip)
            area &= toDevice(st(dc).Clip.boundingRect(), FImage->devicePixelRatio());
        FArea = area;
        if (area.isEmpty())
            return;
        // One byte a pixel, row by row from the top left. restoreAlpha must walk the same area in
        // the same order, since the index is the only link between a byte and its pixel.
        FAlpha.resize(size_t(area.width()) * size_t(area.height()));
        size_t i = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(FImage->scanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                FAlpha[i++] = uint8_t(line[x] >> 24);
                line[x] &= 0x00FFFFFFu;
            }
        }
    }
    void restoreAlpha()
    {
        size_t i = 0;
        for (int y = FArea.top(); y <= FArea.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(FImage->scanLine(y));
            // A pixel 0x80112233 was saved as 0x80 and hidden as 0x00112233. Left unpainted, it
            // gets 0x80 back; painted red it reads 0xFFFF0000 and is stored as 0x00FF0000.
            for (int x = FArea.left(); x <= FArea.right(); ++x, ++i)
                line[x] = (line[x] >> 24) != 0 ? (line[x] & 0x00FFFFFFu) : (line[x] | (QRgb(FAlpha[i]) << 24));
        }
    }

    QImage* FImage = nullptr;
    // The RGB32 copy painted in place of an indexed image; unused for other formats.
    QImage FTemp;
    QPainter FPainter;
    bool FIndexed = false;
    bool FActive = false;
    // The saved area in the buffer's own pixels. Empty means that no bytes were hidden, which is
    // what the destructor tests.
    QRect FArea;
    std::vector<uint8_t> FAlpha;
};

// The composition for a pen or brush raster operation; false for R2_NOP.
// Black and white are drawn as colours in copy mode by the caller.
bool applyRop2(QPainter& p, int rop)
{
    using CM = QPainter::CompositionMode;
    // Operations not listed, such as plain copy, black and white, keep this mode, and ropColor
    // supplies the fixed colour for the last two. The mode stays set on the painter, so callers
    // wrap the call in save and restore.
    CM mode = QPainter::CompositionMode_SourceOver;
    switch (rop) {
    case R2_NOP:
        return false;
    case R2_NOT: mode = QPainter::RasterOp_NotDestination; break;
    case R2_XORPEN: mode = QPainter::RasterOp_SourceXorDestination; break;
    case R2_NOTXORPEN: mode = QPainter::RasterOp_NotSourceXorDestination; break;
    case R2_MERGEPEN: mode = QPainter::RasterOp_SourceOrDestination; break;
    case R2_MASKPEN: mode = QPainter::RasterOp_SourceAndDestination; break;
    case R2_NOTCOPYPEN: mode = QPainter::RasterOp_NotSource; break;
    case R2_NOTMERGEPEN: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case R2_NOTMASKPEN: mode = QPainter::RasterOp_NotSourceOrNotDestination; break;
    case R2_MASKPENNOT: mode = QPainter::RasterOp_SourceAndNotDestination; break;
    case R2_MASKNOTPEN: mode = QPainter::RasterOp_NotSourceAndDestination; break;
    case R2_MERGEPENNOT: mode = QPainter::RasterOp_SourceOrNotDestination; break;
    case R2_MERGENOTPEN: mode = QPainter::RasterOp_NotSourceOrDestination; break;
    default: break;
    }
    p.setCompositionMode(mode);
    return true;
}

// The other half of applyRop2: black and white ignore the pen's colour, so the colour is replaced
// here instead of the composition.
QColor ropColor(int rop, TColor c)
{
    if (rop == R2_BLACK)
        return Qt::black;
    if (rop == R2_WHITE)
        return Qt::white;
    return qcolor(c);
}

Qt::BrushStyle hatchOf(TDCBrushStyle s)
{
    switch (s) {
    case dbsHorizontal: return Qt::HorPattern;
    case dbsVertical: return Qt::VerPattern;
    case dbsFDiagonal: return Qt::BDiagPattern;  // Qt names the slope the other way
    case dbsBDiagonal: return Qt::FDiagPattern;
    case dbsCross: return Qt::CrossPattern;
    case dbsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// Fills a path or rectangle with a brush: hatches over the background colour
// in OPAQUE mode.
template <class Fill>
void fillWith(HDC dc, QPainter& p, const TDCBrush& brush, Fill fill)
{
    // The caller's fill draws the shape with whatever brush has been set on the painter, and must
    // not set its own. It can run twice, once for the background and once for the hatch, so it has
    // to draw the same shape each time.
    if (brush.Style == dbsNull)
        return;
    p.setPen(Qt::NoPen);
    if (brush.Style == dbsPattern) {
        if (brush.Pattern.isNull())
            return;
        // Anchored at device (0, 0): the painter works in logical units.
        const TPoint o = dc->Offset();
        // The origin is given in logical units, so minus the offset puts the pattern's corner at
        // image pixel (0, 0). Shapes drawn under different origins then continue one pattern
        // without a seam.
        p.setBrushOrigin(-o.X, -o.Y);
        p.setBrush(QBrush(brush.Pattern));
        fill();
        return;
    }
    // Hatch lines leave gaps. In OPAQUE mode these take the background colour through a first
    // solid pass; in TRANSPARENT mode what was there shows through.
    if (brush.Style != dbsSolid && st(dc).BkMode == OPAQUE) {
        p.setBrush(qcolor(st(dc).BkColor));
        fill();
    }
    p.setBrush(QBrush(qcolor(brush.Color), hatchOf(brush.Style)));
    fill();
}

// The pixels of a one-pixel line from a to b, b excluded (Bresenham).
void linePixels(TPoint a, TPoint b, std::vector<QPoint>& out)
{
    // dy is kept negative, so err compares both axes in one sum. From (0, 0) to (4, 2), dx is 4,
    // dy is -2 and err starts at 2, giving (0, 0), (1, 1), (2, 1) and (3, 2). Leaving the end out
    // lets chained segments share a corner that is drawn once, which matters for XOR pens. Equal
    // points give no pixels.
    int x = a.X, y = a.Y;
    const int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
    const int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    int err = dx + dy;
    while (x != b.X || y != b.Y) {
        out.emplace_back(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// On/off run lengths of the cosmetic dash styles.
std::vector<int> dashPattern(TDCPenStyle s)
{
    // Entries alternate between drawn and gap, starting with drawn, so a list must have an even
    // length for the pattern to repeat cleanly. An empty list means a solid line.
    switch (s) {
    case dpsDash: return {18, 6};
    case dpsDot: return {3, 3};
    case dpsDashDot: return {9, 6, 3, 6};
    case dpsDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// Draws a polyline with the selected pen; the last point is excluded.
void strokePolyline(HDC dc, QPainter& p, std::span<const TPoint> pts, bool closed)
{
    const TDCPen& pen = st(dc).Pen;
    if (pen.Style == dpsNull || pts.empty())
        return;
    const int rop = st(dc).Rop2;
    p.save();
    if (!applyRop2(p, rop)) {
        p.restore();
        return;
    }
    const QColor color = ropColor(rop, pen.Color);
    // Pens wider than one pixel are left to Qt as solid lines with round ends and joins, whatever
    // their dash style. Only narrow pens take the pixel-exact route below.
    if (pen.Width > 1) {
        QPolygon poly;
        for (const TPoint& pt : pts)
            poly << QPoint(pt.X, pt.Y);
        p.setPen(QPen(color, pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        if (closed)
            p.drawPolygon(poly);
        else
            p.drawPolyline(poly);
        p.restore();
        return;
    }
    std::vector<QPoint> pixels;
    // All segments go into one pixel list, so the dash pattern runs on round corners instead of
    // starting again at each point. Writing i + 1 < size also keeps the unsigned arithmetic right
    // for a single point.
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        linePixels(pts[i], pts[i + 1], pixels);
    if (closed && pts.size() > 1)
        linePixels(pts.back(), pts.front(), pixels);
    const std::vector<int> dash = dashPattern(pen.Style);
    if (dash.empty()) {
        p.setPen(QPen(color, 0));
        p.drawPoints(pixels.data(), int(pixels.size()));
    } else {
        std::vector<QPoint> on, off;
        int period = 0;
        for (int d : dash)
            period += d;
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Finds the run the pixel falls in: for the pattern 18, 6 the pixel 20 has phase 20,
            // which passes the first run and leaves 2 in run 1. Odd runs are gaps, so it goes to
            // off.
            int phase = int(i % size_t(period));
            size_t k = 0;
            while (phase >= dash[k]) {
                phase -= dash[k];
                ++k;
            }
            (k % 2 == 0 ? on : off).push_back(pixels[i]);
        }
        p.setPen(QPen(color, 0));
        p.drawPoints(on.data(), int(on.size()));
        // Gaps are coloured only in OPAQUE mode, with the background colour; otherwise they are
        // not touched.
        if (st(dc).BkMode == OPAQUE) {
            p.setPen(QPen(qcolor(st(dc).BkColor), 0));
            p.drawPoints(off.data(), int(off.size()));
        }
    }
    p.restore();
}

// The outline of a rectangle (Right/Bottom exclusive) drawn as a band of the
// pen's width.
void strokeRect(HDC dc, QPainter& p, const TRect& r)
{
    const TDCPen& pen = st(dc).Pen;
    if (pen.Style == dpsNull)
        return;
    // Narrow dashed pens need the pixel list of strokePolyline. The corners passed are the last
    // pixels inside the rectangle, since Right and Bottom are exclusive.
    if (pen.Width <= 1 && pen.Style != dpsSolid && pen.Style != dpsInsideFrame) {
        const TPoint pts[] = {{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}};
        strokePolyline(dc, p, pts, true);
        return;
    }
    const int w = std::max(1, pen.Width);
    QRect outer = qrect(r);
    // A wide pen is centred on the edge pixel: width 3 moves the outer side out by 1, so the band
    // covers the pixels -1, 0 and 1 around a left edge at 0. An inside-frame pen is not moved out
    // and stays within the rectangle.
    if (pen.Style != dpsInsideFrame)
        outer.adjust(-(w - 1) / 2, -(w - 1) / 2, (w - 1) / 2, (w - 1) / 2);
    p.save();
    if (!applyRop2(p, st(dc).Rop2)) {
        p.restore();
        return;
    }
    // The outline is built as a region because its rectangles do not overlap: each corner is
    // painted once, so an inverting pen does not cancel itself there. When the rectangle is too
    // small to have an interior, the inner region is empty and the whole area is filled.
    QRegion band(outer);
    band -= QRegion(outer.adjusted(w, w, -w, -w));
    p.setPen(Qt::NoPen);
    p.setBrush(ropColor(st(dc).Rop2, pen.Color));
    for (const QRect& part : band)
        p.drawRect(part);
    p.restore();
}

QFontMetrics metricsOf(HDC dc)
{
    return QFontMetrics(st(dc).Font);
}

}  // namespace

// ---- regions ---------------------------------------------------------------

TRegion CreateRectRgn(int Left, int Top, int Right, int Bottom)
{
    const TRect r = normalized(Left, Top, Right, Bottom);
    return TRegion(r.IsEmpty() ? QRegion() : QRegion(qrect(r)));
}

TRegion CreateRectRgnIndirect(const TRect& R)
{
    return CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
}

TRegion CreateEllipticRgn(int Left, int Top, int Right, int Bottom)
{
    const TRect r = normalized(Left, Top, Right, Bottom);
    if (r.IsEmpty())
        return TRegion();
    return TRegion(QRegion(qrect(r), QRegion::Ellipse));
}

TRegion CreateEllipticRgnIndirect(const TRect& R)
{
    return CreateEllipticRgn(R.Left, R.Top, R.Right, R.Bottom);
}

// WidthEllipse and HeightEllipse are the full size of the corner ellipse, while Qt wants radii,
// hence the halves. The curve is flattened to a polygon of whole pixels before it becomes a
// region.
TRegion CreateRoundRectRgn(int Left, int Top, int Right, int Bottom, int WidthEllipse, int HeightEllipse)
{
    const TRect r = normalized(Left, Top, Right, Bottom);
    if (r.IsEmpty())
        return TRegion();
    QPainterPath path;
    path.addRoundedRect(QRectF(r.Left, r.Top, r.Width(), r.Height()), WidthEllipse / 2.0, HeightEllipse / 2.0);
    return TRegion(QRegion(path.toFillPolygon().toPolygon(), Qt::OddEvenFill));
}

TRegion CreatePolygonRgn(std::span<const TPoint> Points, int FillMode)
{
    QPolygon poly;
    for (const TPoint& pt : Points)
        poly << QPoint(pt.X, pt.Y);
    // Only WINDING selects the winding rule; other values of FillMode fall back to odd-even.
    return TRegion(QRegion(poly, FillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

int CombineRgn(TRegion& Dest, const TRegion& Src1, const TRegion& Src2, int Mode)
{
    // The result is built apart from Dest, so Dest may be one of the sources. With an unknown mode
    // Dest keeps its contents; RGN_COPY ignores Src2.
    QRegion r;
    switch (Mode) {
    case RGN_AND: r = Src1.Region() & Src2.Region(); break;
    case RGN_OR: r = Src1.Region() | Src2.Region(); break;
    case RGN_XOR: r = Src1.Region() ^ Src2.Region(); break;
    case RGN_DIFF: r = Src1.Region() - Src2.Region(); break;
    case RGN_COPY: r = Src1.Region(); break;
    default: return RGN_ERROR;
    }
    Dest.Region() = r;
    return Dest.Kind();
}

int OffsetRgn(TRegion& Rgn, int DX, int DY)
{
    Rgn.Region().translate(DX, DY);
    return Rgn.Kind();
}

bool PtInRegion(const TRegion& Rgn, int X, int Y)
{
    return Rgn.Region().contains(QPoint(X, Y));
}

bool RectInRegion(const TRegion& Rgn, const TRect& R)
{
    return !R.IsEmpty() && Rgn.Region().intersects(qrect(R));
}

bool EqualRgn(const TRegion& A, const TRegion& B)
{
    return A == B;
}

int GetRgnBox(const TRegion& Rgn, TRect& R)
{
    R = trect(Rgn.Region().boundingRect());
    return Rgn.Kind();
}

// ---- state -----------------------------------------------------------------

int SaveDC(HDC DC)
{
    if (DC == nullptr)
        return 0;
    // Copies the whole state, pen position and clip included, and returns the new depth, so the
    // first save gives 1. A path being recorded is not part of the state and is unaffected by save
    // and restore.
    TDCAccess::saved(DC).push_back(st(DC));
    return int(TDCAccess::saved(DC).size());
}

bool RestoreDC(HDC DC, int SavedDC)
{
    if (DC == nullptr)
        return false;
    auto& saved = TDCAccess::saved(DC);
    const int depth = int(saved.size());
    // A negative number counts back from the newest save: at depth 3, -1 means level 3 and -2
    // means level 2. A positive one names the level SaveDC returned, and 0 is refused by the test
    // below.
    const int target = SavedDC < 0 ? depth + SavedDC + 1 : SavedDC;
    if (target < 1 || target > depth)
        return false;
    st(DC) = saved[size_t(target - 1)];
    // Restoring a level discards it together with the ones saved after it: going back to 2 of 3
    // leaves one.
    saved.resize(size_t(target - 1));
    return true;
}

namespace {
QRegion deviceRect(HDC dc, int l, int t, int r, int b)
{
    const TRect n = normalized(l, t, r, b);
    if (n.IsEmpty())
        return QRegion();
    const TPoint o = dc->Offset();
    return QRegion(qrect(n).translated(o.X, o.Y));
}

void setClip(HDC dc, const QRegion& clip)
{
    // An empty region is a valid clip that lets nothing through. It differs from having no clip,
    // which is why HasClip is kept apart from Clip.
    st(dc).Clip = clip;
    st(dc).HasClip = true;
}
}  // namespace

int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom)
{
    if (DC == nullptr)
        return RGN_ERROR;
    // Without a clip the cut starts from the whole image, as DeviceClip supplies it.
    setClip(DC, DC->DeviceClip() - deviceRect(DC, Left, Top, Right, Bottom));
    return kindOf(st(DC).Clip);
}

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom)
{
    if (DC == nullptr)
        return RGN_ERROR;
    // With no clip set, the rectangle itself becomes the clip rather than its overlap with the
    // image. This works on a context without an image too, and the clip may reach beyond the
    // image's edges.
    const QRegion base = st(DC).HasClip ? st(DC).Clip : deviceRect(DC, Left, Top, Right, Bottom);
    setClip(DC, base & deviceRect(DC, Left, Top, Right, Bottom));
    return kindOf(st(DC).Clip);
}

int SelectClipRgn(HDC DC, const TRegion* Rgn)
{
    return ExtSelectClipRgn(DC, Rgn, RGN_COPY);
}

int ExtSelectClipRgn(HDC DC, const TRegion* Rgn, int Mode)
{
    if (DC == nullptr)
        return RGN_ERROR;
    // A null region with RGN_COPY removes the clip, and the answer then describes the whole image.
    // With other modes it is an error and nothing changes.
    if (Rgn == nullptr) {
        if (Mode != RGN_COPY)
            return RGN_ERROR;
        st(DC).HasClip = false;
        st(DC).Clip = QRegion();
        return DC->Image() != nullptr ? kindOf(QRegion(logicalRect(*DC->Image()))) : NULLREGION;
    }
    // Rgn is taken as it stands, with the origin not added, unlike the rectangles of
    // ExcludeClipRect and IntersectClipRect, which are logical.
    const QRegion cur = DC->DeviceClip();
    QRegion r;
    switch (Mode) {
    case RGN_COPY: r = Rgn->Region(); break;
    case RGN_AND: r = cur & Rgn->Region(); break;
    case RGN_OR: r = cur | Rgn->Region(); break;
    case RGN_XOR: r = cur ^ Rgn->Region(); break;
    case RGN_DIFF: r = cur - Rgn->Region(); break;
    default: return RGN_ERROR;
    }
    setClip(DC, r);
    return kindOf(r);
}

// Returns -1 for no context, 0 for no clip and 1 when Rgn has been filled; in the first two cases
// Rgn is left alone. The region comes back as stored, with the origin included.
int GetClipRgn(HDC DC, TRegion& Rgn)
{
    if (DC == nullptr)
        return -1;
    if (!st(DC).HasClip)
        return 0;
    Rgn = TRegion(st(DC).Clip);
    return 1;
}

int GetClipBox(HDC DC, TRect& R)
{
    if (DC == nullptr)
        return RGN_ERROR;
    const QRegion clip = DC->DeviceClip();
    const TPoint o = DC->Offset();
    R = trect(clip.boundingRect());
    // The box is converted to logical units, but an empty one stays at zero: shifting it would
    // give an empty rectangle a misleading position.
    if (!clip.isEmpty())
        OffsetRect(R, -o.X, -o.Y);
    return kindOf(clip);
}

bool PtVisible(HDC DC, int X, int Y)
{
    if (DC == nullptr)
        return false;
    const TPoint o = DC->Offset();
    return DC->DeviceClip().contains(QPoint(X + o.X, Y + o.Y));
}

bool RectVisible(HDC DC, const TRect& R)
{
    if (DC == nullptr || R.IsEmpty())
        return false;
    const TPoint o = DC->Offset();
    return DC->DeviceClip().intersects(qrect(R).translated(o.X, o.Y));
}

bool SetViewportOrgEx(HDC DC, int X, int Y, TPoint* Old)
{
    if (DC == nullptr)
        return false;
    if (Old != nullptr)
        *Old = st(DC).ViewportOrg;
    // Moving the origin does not move the clip, which was stored with the earlier origin already
    // added. This holds for the window origin as well.
    st(DC).ViewportOrg = {X, Y};
    return true;
}

bool GetViewportOrgEx(HDC DC, TPoint& P)
{
    if (DC == nullptr)
        return false;
    P = st(DC).ViewportOrg;
    return true;
}

bool OffsetViewportOrgEx(HDC DC, int DX, int DY, TPoint* Old)
{
    if (DC == nullptr)
        return false;
    const TPoint cur = st(DC).ViewportOrg;
    return SetViewportOrgEx(DC, cur.X + DX, cur.Y + DY, Old);
}

bool SetWindowOrgEx(HDC DC, int X, int Y, TPoint* Old)
{
    if (DC == nullptr)
        return false;
    if (Old != nullptr)
        *Old = st(DC).WindowOrg;
    st(DC).WindowOrg = {X, Y};
    return true;
}

bool GetWindowOrgEx(HDC DC, TPoint& P)
{
    if (DC == nullptr)
        return false;
    P = st(DC).WindowOrg;
    return true;
}

void MoveWindowOrg(HDC DC, int DX, int DY)
{
    if (DC == nullptr)
        return;
    // The window origin is subtracted in Offset, so lowering it by DX moves later drawing DX to
    // the right.
    const TPoint cur = st(DC).WindowOrg;
    SetWindowOrgEx(DC, cur.X - DX, cur.Y - DY);
}

bool DPtoLP(HDC DC, TPoint& P)
{
    if (DC == nullptr)
        return false;
    const TPoint o = DC->Offset();
    P = {P.X - o.X, P.Y - o.Y};
    return true;
}

bool LPtoDP(HDC DC, TPoint& P)
{
    if (DC == nullptr)
        return false;
    const TPoint o = DC->Offset();
    P = {P.X + o.X, P.Y + o.Y};
    return true;
}

TColor SetTextColor(HDC DC, TColor Color)
{
    if (DC == nullptr)
        return -1;
    // The system colour is resolved when it is set, so a later change of the system colour table
    // does not alter text colours already selected. The previous colour is returned, for the
    // caller to put back.
    return std::exchange(st(DC).TextColor, ColorToRGB(Color));
}

TColor GetTextColor(HDC DC)
{
    return DC != nullptr ? st(DC).TextColor : -1;
}

TColor SetBkColor(HDC DC, TColor Color)
{
    if (DC == nullptr)
        return -1;
    return std::exchange(st(DC).BkColor, ColorToRGB(Color));
}

TColor GetBkColor(HDC DC)
{
    return DC != nullptr ? st(DC).BkColor : -1;
}

int SetBkMode(HDC DC, int Mode)
{
    // An unknown mode is refused with 0 and the old one stays, so the tests against OPAQUE
    // elsewhere deal with two cases.
    if (DC == nullptr || (Mode != TRANSPARENT && Mode != OPAQUE))
        return 0;
    return std::exchange(st(DC).BkMode, Mode);
}

int GetBkMode(HDC DC)
{
    return DC != nullptr ? st(DC).BkMode : 0;
}

int SetROP2(HDC DC, int Mode)
{
    if (DC == nullptr || Mode < R2_BLACK || Mode > R2_WHITE)
        return 0;
    return std::exchange(st(DC).Rop2, Mode);
}

int GetROP2(HDC DC)
{
    return DC != nullptr ? st(DC).Rop2 : 0;
}

uint32_t SetTextAlign(HDC DC, uint32_t Align)
{
    if (DC == nullptr)
        return 0xFFFFFFFF;
    return std::exchange(st(DC).TextAlign, Align);
}

int GetDeviceCaps(HDC DC, int Index)
{
    // The resolution is 96 even on a scaled screen, because callers count in pixels of 96 DPI, and
    // the size is reported in the same units. The fixed answers do not need a context.
    switch (Index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case HORZRES: return DC != nullptr && DC->Image() != nullptr ? logicalRect(*DC->Image()).width() : 0;
    case VERTRES: return DC != nullptr && DC->Image() != nullptr ? logicalRect(*DC->Image()).height() : 0;
    default: return 0;
    }
}

// ---- pixels and shapes -------------------------------------------------------

TColor GetPixel(HDC DC, int X, int Y)
{
    if (DC == nullptr || DC->Image() == nullptr)
        return -1;
    const TPoint o = DC->Offset();
    const QPoint d(X + o.X, Y + o.Y);
    // Both tests are needed: the clip may reach beyond the image, and the image may reach beyond
    // the clip. Either way the answer is -1.
    if (!logicalRect(*DC->Image()).contains(d) || !DC->DeviceClip().contains(d))
        return -1;
    const qreal scale = DC->Image()->devicePixelRatio();
    // One logical pixel can cover several of the buffer's; the top left one is read. At 200 % the
    // pixel (3, 4) is read at (6, 8).
    const QRgb p = DC->Image()->pixel(scale == 1.0 ? d : toDevice(QRect(d, QSize(1, 1)), scale).topLeft());
    return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

TColor SetPixel(HDC DC, int X, int Y, TColor Color)
{
    if (DC == nullptr || DC->Image() == nullptr)
        return -1;
    const TPoint o = DC->Offset();
    const QPoint d(X + o.X, Y + o.Y);
    if (!logicalRect(*DC->Image()).contains(d) || !DC->DeviceClip().contains(d))
        return -1;
    {
        // The inner scope ends the painter before GetPixel reads. Its destructor is what writes an
        // indexed image back and restores the fourth bytes, so the returned colour is the one
        // really stored, such as the closest palette entry.
        DCPainter p(DC);
        if (!p.active())
            return -1;
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->fillRect(QRect(X, Y, 1, 1), qcolor(Color));
    }
    return GetPixel(DC, X, Y);
}

namespace {

QPointF devicePoint(HDC dc, int x, int y)
{
    // Paths are kept with the origin already added, so a change of origin between two recorded
    // calls does not move earlier points, and PathToRegion yields a region that fits the clip
    // calls.
    const TPoint o = dc->Offset();
    return QPointF(x + o.X, y + o.Y);
}

void recordFigure(HDC dc, std::span<const TPoint> pts, bool closed)
{
    // Reads pts[0] without a test, so at least one point is required; the callers pass two or
    // more.
    QPainterPath& path = TDCAccess::path(dc);
    path.moveTo(devicePoint(dc, pts[0].X, pts[0].Y));
    for (size_t i = 1; i < pts.size(); ++i)
        path.lineTo(devicePoint(dc, pts[i].X, pts[i].Y));
    if (closed)
        path.closeSubpath();
}

}  // namespace

bool BeginPath(HDC DC)
{
    if (DC == nullptr)
        return false;
    // Drops an older path first, then asks for a new one so that it exists even if nothing is
    // recorded. PathToRegion then succeeds with an empty region.
    TDCAccess::dropPath(DC);
    TDCAccess::path(DC);
    TDCAccess::setRecording(DC, true);
    return true;
}

bool EndPath(HDC DC)
{
    if (!TDCAccess::recording(DC))
        return false;
    TDCAccess::setRecording(DC, false);
    return true;
}

bool AbortPath(HDC DC)
{
    if (DC == nullptr)
        return false;
    TDCAccess::dropPath(DC);
    return true;
}

bool PathToRegion(HDC DC, TRegion& Rgn)
{
    // A path must have been closed with EndPath, and it can be converted once: afterwards it is
    // gone. On failure Rgn is unchanged.
    if (DC == nullptr || TDCAccess::recording(DC) || !TDCAccess::hasPath(DC))
        return false;
    // A copy is taken because path() returns a reference to the object that dropPath deletes.
    QPainterPath path = TDCAccess::path(DC);
    TDCAccess::dropPath(DC);
    path.setFillRule(Qt::OddEvenFill);
    QRegion region;
    // XOR carries the odd-even rule across separate polygons: where a second one lies over a
    // first, the shared area becomes a hole.
    for (const QPolygonF& poly : path.toFillPolygons())
        region = region.xored(QRegion(poly.toPolygon(), Qt::OddEvenFill));
    Rgn = TRegion(region);
    return true;
}

bool MoveToEx(HDC DC, int X, int Y, TPoint* Old)
{
    if (DC == nullptr)
        return false;
    if (Old != nullptr)
        *Old = st(DC).PenPos;
    st(DC).PenPos = {X, Y};
    if (TDCAccess::recording(DC))
        TDCAccess::path(DC).moveTo(devicePoint(DC, X, Y));
    return true;
}

bool LineTo(HDC DC, int X, int Y)
{
    if (DC == nullptr)
        return false;
    // The old pen position has to be read before the next line replaces it, as it is the start of
    // the line. The position moves even when there is no image to draw on.
    const TPoint pts[] = {st(DC).PenPos, {X, Y}};
    st(DC).PenPos = {X, Y};
    if (TDCAccess::recording(DC)) {
        QPainterPath& path = TDCAccess::path(DC);
        // The path may have been begun after the last MoveToEx, which was then not recorded; an
        // empty path therefore starts at the current pen position.
        if (path.elementCount() == 0)
            path.moveTo(devicePoint(DC, pts[0].X, pts[0].Y));
        path.lineTo(devicePoint(DC, X, Y));
        return true;
    }
    DCPainter p(DC);
    if (p.active())
        strokePolyline(DC, p.painter(), pts, false);
    return true;
}

bool Polyline(HDC DC, std::span<const TPoint> Points)
{
    if (DC == nullptr || Points.size() < 2)
        return false;
    if (TDCAccess::recording(DC)) {
        recordFigure(DC, Points, false);
        return true;
    }
    DCPainter p(DC);
    if (p.active())
        strokePolyline(DC, p.painter(), Points, false);
    return true;
}

bool Rectangle(HDC DC, int Left, int Top, int Right, int Bottom)
{
    if (DC == nullptr)
        return false;
    TRect r = normalized(Left, Top, Right, Bottom);
    if (TDCAccess::recording(DC)) {
        // The path takes the exclusive corners themselves: an outline from Left to Right encloses
        // exactly the pixels Left to Right - 1.
        const TPoint pts[] = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
        recordFigure(DC, pts, true);
        return true;
    }
    DCPainter p(DC);
    if (!p.active())
        return true;
    // Without a pen the filled area loses its last column and row, as in Win32: a rectangle 0, 0,
    // 10, 10 fills 9 by 9 pixels. With a pen the fill covers the full area and the outline is then
    // painted over its edge.
    const bool nullPen = st(DC).Pen.Style == dpsNull;
    TRect fill = r;
    if (nullPen) {
        fill.Right -= 1;
        fill.Bottom -= 1;
    }
    if (!fill.IsEmpty())
        fillWith(DC, p.painter(), st(DC).Brush, [&] { p->drawRect(QRect(fill.Left, fill.Top, fill.Width(), fill.Height())); });
    if (!nullPen && !r.IsEmpty())
        strokeRect(DC, p.painter(), r);
    return true;
}

namespace {

// The pen of a shape's outline Width pixels of 96 DPI wide. A one-pixel
// outline is one of the screen's pixels at 96 DPI, and a whole pixel of 96
// DPI on a scaled screen: one of the buffer's pixels there is a fraction of
// it, which a compositor that scales the buffer down to a fractional scale
// (a 200 % buffer shown at 150 %) can drop whole columns and rows of.
QPen outlinePen(const QColor& Color, int Width, const QPainter& Painter)
{
    if (Width > 1)
        return QPen(Color, Width);
    // Whole device pixels: at a fractional ratio drawn at its own scale
    // (125 %, 150 % on X) a pen of a fraction more than one would come out
    // one or two pixels wide by where it falls.
    const QPaintDevice* device = Painter.device();
    // The width is in device pixels since the pen is cosmetic: ratios of 1.25 and 1.5 give 1, and
    // 2.0 gives 2.
    const qreal ratio = device != nullptr ? device->devicePixelRatioF() : 1.0;
    QPen pen(Color, std::max(1.0, std::floor(ratio)));
    pen.setCosmetic(true);
    return pen;
}

}  // namespace

bool Ellipse(HDC DC, int Left, int Top, int Right, int Bottom)
{
    if (DC == nullptr)
        return false;
    TRect r = normalized(Left, Top, Right, Bottom);
    if (TDCAccess::recording(DC)) {
        const TPoint o = DC->Offset();
        TDCAccess::path(DC).addEllipse(QRectF(r.Left + o.X, r.Top + o.Y, r.Width(), r.Height()));
        return true;
    }
    const bool nullPen = st(DC).Pen.Style == dpsNull;
    if (nullPen) {
        r.Right -= 1;
        r.Bottom -= 1;
    }
    if (r.IsEmpty())
        return true;
    DCPainter p(DC);
    if (!p.active())
        return true;
    fillWith(DC, p.painter(), st(DC).Brush, [&] { p->drawEllipse(QRectF(r.Left, r.Top, r.Width(), r.Height())); });
    if (!nullPen) {
        p->save();
        if (applyRop2(p.painter(), st(DC).Rop2)) {
            p->setPen(outlinePen(ropColor(st(DC).Rop2, st(DC).Pen.Color), st(DC).Pen.Width, p.painter()));
            p->setBrush(Qt::NoBrush);
            // The outline is one pixel smaller than the fill because a pen is centred on its path:
            // for ten columns, the path from 0 to 9 already colours columns 0 and 9.
            p->drawEllipse(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
        }
        p->restore();
    }
    return true;
}

bool RoundRect(HDC DC, int Left, int Top, int Right, int Bottom, int Width, int Height)
{
    if (DC == nullptr)
        return false;
    TRect r = normalized(Left, Top, Right, Bottom);
    const bool nullPen = st(DC).Pen.Style == dpsNull;
    if (nullPen) {
        r.Right -= 1;
        r.Bottom -= 1;
    }
    if (r.IsEmpty())
        return true;
    DCPainter p(DC);
    if (!p.active())
        return true;
    // Width and Height are the full size of the corner ellipse, so the radii are half of them.
    const qreal rx = Width / 2.0, ry = Height / 2.0;
    fillWith(DC, p.painter(), st(DC).Brush,
             [&] { p->drawRoundedRect(QRectF(r.Left, r.Top, r.Width(), r.Height()), rx, ry); });
    if (!nullPen) {
        p->save();
        if (applyRop2(p.painter(), st(DC).Rop2)) {
            p->setPen(outlinePen(ropColor(st(DC).Rop2, st(DC).Pen.Color), st(DC).Pen.Width, p.painter()));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1), rx, ry);
        }
        p->restore();
    }
    return true;
}

bool Polygon(HDC DC, std::span<const TPoint> Points)
{
    if (DC == nullptr || Points.size() < 2)
        return false;
    if (TDCAccess::recording(DC)) {
        recordFigure(DC, Points, true);
        return true;
    }
    DCPainter p(DC);
    if (!p.active())
        return true;
    QPolygon poly;
    for (const TPoint& pt : Points)
        poly << QPoint(pt.X, pt.Y);
    fillWith(DC, p.painter(), st(DC).Brush, [&] { p->drawPolygon(poly, Qt::OddEvenFill); });
    // strokePolyline closes the figure itself, so Points need not repeat the first point at the
    // end.
    strokePolyline(DC, p.painter(), Points, true);
    return true;
}

bool FillRect(HDC DC, const TRect& R, const TDCBrush* Brush)
{
    if (DC == nullptr)
        return false;
    // A null Brush means the one selected in the context. Unlike Rectangle, no pen is involved and
    // the full area is filled.
    const TDCBrush& brush = Brush != nullptr ? *Brush : st(DC).Brush;
    if (R.IsEmpty() || brush.Style == dbsNull)
        return true;
    DCPainter p(DC);
    if (p.active())
        fillWith(DC, p.painter(), brush, [&] { p->drawRect(QRect(R.Left, R.Top, R.Width(), R.Height())); });
    return true;
}

bool FrameRect(HDC DC, const TRect& R, const TDCBrush& Brush)
{
    if (DC == nullptr)
        return false;
    if (R.IsEmpty() || Brush.Style == dbsNull)
        return true;
    // A ring one pixel thick made as a region, so its corners are painted once. A rectangle one or
    // two pixels wide has no interior and is filled whole.
    QRegion band(qrect(R));
    band -= QRegion(qrect(R).adjusted(1, 1, -1, -1));
    DCPainter p(DC);
    if (p.active())
        fillWith(DC, p.painter(), Brush, [&] {
            for (const QRect& part : band)
                p->drawRect(part);
        });
    return true;
}

bool FillRgn(HDC DC, const TRegion& Rgn, const TDCBrush& Brush)
{
    if (DC == nullptr)
        return false;
    DCPainter p(DC);
    if (p.active())
        fillWith(DC, p.painter(), Brush, [&] {
            // The region is read in logical units here, since the painter adds the origin; the
            // clip calls take theirs with the origin included.
            for (const QRect& part : Rgn.Region())
                p->drawRect(part);
        });
    return true;
}

bool FrameRgn(HDC DC, const TRegion& Rgn, const TDCBrush& Brush, int Width, int Height)
{
    if (DC == nullptr)
        return false;
    // The border is the region minus itself moved inwards from every side.
    QRegion inner = Rgn.Region();
    // Each axis takes the shifts -Width, 0 and Width, so a 10 by 10 square with a border of 1
    // keeps an inner 8 by 8. The step of at least 1 is what ends the loop when the width is 0.
    for (int dx = -Width; dx <= Width; dx += std::max(1, Width))
        for (int dy = -Height; dy <= Height; dy += std::max(1, Height))
            inner &= Rgn.Region().translated(dx, dy);
    return FillRgn(DC, TRegion(Rgn.Region() - inner), Brush);
}

bool DrawFocusRect(HDC DC, const TRect& R)
{
    if (DC == nullptr)
        return false;
    if (R.IsEmpty())
        return true;
    std::vector<QPoint> dots;
    // Every second pixel, chosen by its logical coordinates. The dots are inverted, so each may
    // occur once only: the loop over the sides leaves out the top and bottom rows, and the tests
    // for a height or width of one keep an edge from being added twice.
    auto add = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            dots.emplace_back(x, y);
    };
    for (int x = R.Left; x < R.Right; ++x) {
        add(x, R.Top);
        if (R.Bottom - 1 > R.Top)
            add(x, R.Bottom - 1);
    }
    for (int y = R.Top + 1; y < R.Bottom - 1; ++y) {
        add(R.Left, y);
        if (R.Right - 1 > R.Left)
            add(R.Right - 1, y);
    }
    DCPainter p(DC);
    if (p.active()) {
        // XOR with white inverts the colour, so drawing the same rectangle a second time removes
        // it.
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->setPen(QPen(Qt::white, 0));
        p->drawPoints(dots.data(), int(dots.size()));
    }
    return true;
}

bool PatBlt(HDC DC, int X, int Y, int Width, int Height, uint32_t Rop)
{
    if (DC == nullptr)
        return false;
    // A negative size extends to the left or upwards: X 10 with Width -5 covers 5 to 9.
    const TRect r = normalized(X, Y, X + Width, Y + Height);
    if (r.IsEmpty())
        return true;
    DCPainter p(DC);
    if (!p.active())
        return true;
    const QRect q(r.Left, r.Top, r.Width(), r.Height());
    switch (Rop) {
    case BLACKNESS: p->fillRect(q, Qt::black); break;
    case WHITENESS: p->fillRect(q, Qt::white); break;
    case DSTINVERT:
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(q, Qt::black);
        break;
    case PATINVERT:
        // fillWith sets brush and pen but not the composition, so the mode chosen here applies to
        // the brush fill. Codes without a case of their own are plain fills with the brush.
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        fillWith(DC, p.painter(), st(DC).Brush, [&] { p->drawRect(q); });
        break;
    default: fillWith(DC, p.painter(), st(DC).Brush, [&] { p->drawRect(q); }); break;
    }
    return true;
}

// ---- text --------------------------------------------------------------------

namespace {

// The extra pixels SetTextJustification gives the i-th blank.
int breakExtra(HDC dc, int i)
{
    const TDeviceContext::TState& s = st(dc);
    if (s.BreakExtra <= 0 || s.BreakCount <= 0 || i >= s.BreakCount)
        return 0;
    // Shares the extra out evenly, the remainder going one pixel each to the first blanks: 7 over
    // 3 blanks gives 3, 2 and 2. Blanks after the counted ones get nothing.
    return s.BreakExtra / s.BreakCount + (i < s.BreakExtra % s.BreakCount ? 1 : 0);
}

int textWidth(HDC dc, const QFontMetrics& fm, const String& text)
{
    int w = fm.horizontalAdvance(text);
    // Blanks are counted from the start of this string, just as drawTextRun does, so the measured
    // and the drawn width agree.
    if (st(dc).BreakCount > 0) {
        int blanks = 0;
        for (QChar c : text)
            if (c == u' ')
                w += breakExtra(dc, blanks++);
    }
    return w;
}

void drawTextRun(HDC dc, QPainter& p, int x, int y, const String& text)
{
    const QFontMetrics fm(st(dc).Font);
    p.setFont(st(dc).Font);
    p.setPen(qcolor(st(dc).TextColor));
    p.save();
    // The origin moves to the text position first, so that the rotation turns the text about that
    // point. Escapement counts tenths of a degree anticlockwise, while Qt turns clockwise, hence
    // the minus sign.
    p.translate(x, y);
    if (st(dc).Escapement != 0)
        p.rotate(-st(dc).Escapement / 10.0);
    if (st(dc).BreakCount <= 0 || st(dc).BreakExtra <= 0) {
        p.drawText(QPoint(0, fm.ascent()), text);
    } else {
        // Word by word, each blank widened by its share of the extra.
        int pos = 0, blanks = 0, start = 0;
        // Runs one step past the end so that the last word is drawn too. A piece includes the
        // blank after it: "a b" is drawn as "a " and "b", and the extra is added to the position
        // after the first.
        for (int i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != u' ')
                continue;
            const String piece = text.mid(start, i - start + (i < text.size() ? 1 : 0));
            p.drawText(QPoint(pos, fm.ascent()), piece);
            pos += fm.horizontalAdvance(piece);
            if (i < text.size())
                pos += breakExtra(dc, blanks++);
            start = i + 1;
        }
    }
    p.restore();
}

}  // namespace

bool ExtTextOut(HDC DC, int X, int Y, uint32_t Options, const TRect* R, const String& Text)
{
    if (DC == nullptr)
        return false;
    const QFontMetrics fm = metricsOf(DC);
    const int w = textWidth(DC, fm, Text);
    const int h = fm.height();
    const uint32_t align = st(DC).TextAlign;
    // In this mode X and Y from the caller are ignored and the text starts at the pen position.
    if (align & TA_UPDATECP) {
        X = st(DC).PenPos.X;
        Y = st(DC).PenPos.Y;
    }
    // TA_CENTER contains the TA_RIGHT bit and TA_BASELINE the TA_BOTTOM bit, so the larger value
    // has to be compared in full and tested first; otherwise centred text would be taken as
    // right-aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        X -= w / 2;
    else if (align & TA_RIGHT)
        X -= w;
    if ((align & TA_BASELINE) == TA_BASELINE)
        Y -= fm.ascent();
    else if (align & TA_BOTTOM)
        Y -= h;
    // Left-aligned text leaves the pen at its end, right-aligned text at its start, and centred
    // text does not move it. This comes before the painter is opened, so the pen advances even
    // without an image.
    if (align & TA_UPDATECP)
        st(DC).PenPos.X = ((align & TA_CENTER) == TA_CENTER) ? st(DC).PenPos.X : (align & TA_RIGHT) ? X : X + w;
    DCPainter p(DC);
    if (!p.active())
        return true;
    // The clip narrows the one already set, and comes before the fills so that they keep to it as
    // well.
    if (R != nullptr && (Options & ETO_CLIPPED))
        p->setClipRect(QRect(R->Left, R->Top, R->Width(), R->Height()), Qt::IntersectClip);
    if (R != nullptr && (Options & ETO_OPAQUE) && !R->IsEmpty())
        p->fillRect(QRect(R->Left, R->Top, R->Width(), R->Height()), qcolor(st(DC).BkColor));
    // The background box is upright and would not fit under rotated text, so it is left out when
    // there is an escapement.
    if (st(DC).BkMode == OPAQUE && w > 0 && st(DC).Escapement == 0)
        p->fillRect(QRect(X, Y, w, h), qcolor(st(DC).BkColor));
    drawTextRun(DC, p.painter(), X, Y, Text);
    return true;
}

bool TextOut(HDC DC, int X, int Y, const String& Text)
{
    return ExtTextOut(DC, X, Y, 0, nullptr, Text);
}

bool GetTextExtentPoint32(HDC DC, const String& Text, TSize& Size)
{
    if (DC == nullptr)
        return false;
    const QFontMetrics fm = metricsOf(DC);
    Size = {textWidth(DC, fm, Text), fm.height()};
    return true;
}

bool GetTextExtentExPoint(HDC DC, const String& Text, int MaxExtent, int* Fit, std::vector<int>* Dx, TSize& Size)
{
    if (DC == nullptr)
        return false;
    const QFontMetrics fm = metricsOf(DC);
    if (Dx != nullptr)
        Dx->assign(size_t(Text.size()), 0);
    // The row is shaped once; each partial extent is where the caret
    // stands after that character. Finding the caret walks the glyphs from
    // the start of its line, so the row is laid out in lines of a few
    // hundred characters (shaped together all the same) and each line's
    // carets are counted from where the line before it ended: the cost
    // grows with the length, not with its square.
    constexpr int charactersPerLine = 256;
    const int length = int(Text.size());
    QTextLayout layout(Text, st(DC).Font);
    QTextOption option;
    // Lines end after their count of characters wherever that falls, and a
    // line's blanks at its end count in its width.
    option.setWrapMode(QTextOption::WrapAnywhere);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int from = 0; from < length;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setNumColumns(std::min(charactersPerLine, length - from));
        // A line that takes no characters would leave from unchanged and the loop would not end.
        if (line.textLength() <= 0)
            break;
        from = line.textStart() + line.textLength();
    }
    layout.endLayout();
    int fit = 0;
    int blanks = 0;
    int extra = 0;
    int lineIndex = 0;
    qreal lineOrigin = 0;  // the row's x where the current line starts
    for (int i = 1; i <= length; ++i) {
        if (Text[i - 1] == u' ')
            extra += breakExtra(DC, blanks++);
        // The line holding character i - 1.
        while (lineIndex < layout.lineCount()) {
            // Moves on when character i - 1 lies past the current line, adding that line's width
            // to the origin. For 300 characters, i = 256 still belongs to the first line and i =
            // 257 is measured from the end of it.
            const QTextLine l = layout.lineAt(lineIndex);
            if (i <= l.textStart() + l.textLength())
                break;
            lineOrigin += l.cursorToX(l.textStart() + l.textLength()) - l.cursorToX(l.textStart());
            ++lineIndex;
        }
        int w;
        if (lineIndex < layout.lineCount()) {
            const QTextLine l = layout.lineAt(lineIndex);
            w = qRound(lineOrigin + l.cursorToX(i) - l.cursorToX(l.textStart()));
        } else {
            // Reached when the layout ended before the text did; the start of the string is then
            // measured on its own.
            w = fm.horizontalAdvance(Text.left(i));
        }
        w += extra;
        if (Dx != nullptr)
            (*Dx)[size_t(i - 1)] = w;
        // fit grows by one only from the character before, so it counts an unbroken start of the
        // text and stops at the first character that is too wide. Dx and Size are not limited by
        // MaxExtent.
        if (w <= MaxExtent && fit == i - 1)
            fit = i;
    }
    if (Fit != nullptr)
        *Fit = fit;
    Size = {textWidth(DC, fm, Text), fm.height()};
    return true;
}

namespace {

// The x of the next tab stop after x (both relative to the tab origin).
int nextTabStop(int x, std::span<const int> stops, int defaultStep)
{
    // Takes the first stop greater than x, so the stops are expected in rising order. Past the
    // last one its distance from the one before repeats: with 50 and 80, x = 90 gives step 30,
    // base 80 and the stop 110. A single stop of 40 repeats at 80, 120 and so on. The step is kept
    // at 1 or more because it divides.
    for (int stop : stops)
        if (stop > x)
            return stop;
    const int step = !stops.empty() ? std::max(1, stops.back() - (stops.size() > 1 ? stops[stops.size() - 2] : 0))
                                    : std::max(1, defaultStep);
    const int base = stops.empty() ? 0 : stops.back();
    return base + ((x - base) / step + 1) * step;
}

// Lays the tab-separated pieces out from 0; calls out(piece, x) for each.
template <class Out>
int tabbedLayout(HDC dc, const QFontMetrics& fm, const String& text, std::span<const int> stops, int origin,
                 Out out)
{
    const int step = 8 * std::max(1, fm.averageCharWidth());
    int x = 0;
    int start = 0;
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\t')
            continue;
        const String piece = text.mid(start, i - start);
        out(piece, x);
        x += textWidth(dc, fm, piece);
        // The stops count from the tab origin but x from the start of the text, so the difference
        // is added and taken off again. With origin 80 and stops 50 and 100, x = 10 looks for a
        // stop past 90, finds 100 and returns 20.
        if (i < text.size())
            x = nextTabStop(x + origin, stops, step) - origin;
        start = i + 1;
    }
    return x;
}

}  // namespace

TSize GetTabbedTextExtent(HDC DC, const String& Text, std::span<const int> TabStops)
{
    if (DC == nullptr)
        return {};
    const QFontMetrics fm = metricsOf(DC);
    const int w = tabbedLayout(DC, fm, Text, TabStops, 0, [](const String&, int) {});
    return {w, fm.height()};
}

TSize TabbedTextOut(HDC DC, int X, int Y, const String& Text, std::span<const int> TabStops, int TabOrigin)
{
    if (DC == nullptr)
        return {};
    // The text is cut at 4096 characters, so the returned width covers the part that is drawn.
    const String text = Text.left(4096);
    const QFontMetrics fm = metricsOf(DC);
    const int w = tabbedLayout(DC, fm, text, TabStops, X - TabOrigin, [&](const String& piece, int x) {
        if (!piece.isEmpty())
            ExtTextOut(DC, X + x, Y, 0, nullptr, piece);
    });
    return {w, fm.height()};
}

bool SetTextJustification(HDC DC, int BreakExtra, int BreakCount)
{
    if (DC == nullptr)
        return false;
    // Each value is dropped when the other is not positive, so both are set or both are 0. Passing
    // 0 for either turns justification off.
    st(DC).BreakExtra = BreakCount > 0 ? std::max(0, BreakExtra) : 0;
    st(DC).BreakCount = BreakExtra > 0 ? std::max(0, BreakCount) : 0;
    return true;
}

bool GetTextMetrics(HDC DC, TTextMetric& TM)
{
    if (DC == nullptr)
        return false;
    const QFontMetrics fm = metricsOf(DC);
    TM.tmAscent = fm.ascent();
    TM.tmDescent = fm.descent();
    TM.tmHeight = fm.height();
    // QFont reports -1 here when the font was sized in points; the internal leading is then given
    // as 0.
    const int em = st(DC).Font.pixelSize();
    TM.tmInternalLeading = em > 0 ? std::max(0, TM.tmHeight - em) : 0;
    TM.tmExternalLeading = std::max(0, fm.leading());
    TM.tmAveCharWidth = fm.averageCharWidth();
    TM.tmMaxCharWidth = fm.maxWidth();
    return true;
}

namespace {

// A line with its prefix characters already removed. The indexes must follow each cut of Text,
// which sub takes care of.
struct TextLine {
    String Text;
    std::vector<int> Underline;  // indexes into Text
};

const String ellipsisText = QStringLiteral("...");

class TextLayout {
public:
    // tabChars: the tab stop in average character widths.
    TextLayout(const QFontMetrics& fm, uint32_t fmt, int tabChars) : FM(fm), Fmt(fmt)
    {
        // At least 1, because width divides by it.
        TabWidth = std::max(1, tabChars * fm.averageCharWidth());
    }

    int width(const String& s) const
    {
        if (!(Fmt & DT_EXPANDTABS) || !s.contains(QLatin1Char('\t')))
            return FM.horizontalAdvance(s);
        // A tab moves to the next multiple of TabWidth and always moves forward: with stops each
        // 40 pixels, a piece ending at 45 goes to 80, and so does one ending exactly at 40.
        int x = 0;
        const auto parts = s.split(QLatin1Char('\t'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            x += FM.horizontalAdvance(parts[i]);
            if (i + 1 < parts.size())
                x = (x / TabWidth + 1) * TabWidth;
        }
        return x;
    }

    // The x of character index i within s.
    int offset(const String& s, int i) const { return width(s.left(i)); }

    // Held by reference, so the metrics have to outlive the layout; DrawText keeps both as locals,
    // the metrics declared first.
    const QFontMetrics& FM;
    uint32_t Fmt;
    int TabWidth = 8;
};

TextLine stripPrefix(const String& s, uint32_t fmt)
{
    TextLine line;
    if (fmt & DT_NOPREFIX) {
        line.Text = s;
        return line;
    }
    line.Text.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // "&File" becomes "File" with index 0 underlined. A doubled '&' gives one plain '&'
        // without an underline, so "Save && E&xit" reads "Save & Exit" with index 8. The index is
        // the length before the character is appended.
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
            ++i;
            if (s[i] != QLatin1Char('&'))
                line.Underline.push_back(int(line.Text.size()));
        } else if (s[i] == QLatin1Char('&')) {
            continue;  // a trailing single '&' shows nothing
        }
        line.Text.append(s[i]);
    }
    return line;
}

TextLine sub(const TextLine& l, int from, int count)
{
    TextLine r;
    r.Text = l.Text.mid(from, count);
    // Tests against the length really cut, as mid may return fewer characters than asked for, and
    // renumbers the kept indexes from the new start.
    for (int u : l.Underline)
        if (u >= from && u < from + int(r.Text.size()))
            r.Underline.push_back(u - from);
    return r;
}

// Greedy word wrap at spaces; a word wider than the width stays whole
// unless DT_EDITCONTROL, which breaks it between characters.
void wrap(const TextLine& para, int width, const TextLayout& lay, std::vector<TextLine>& out)
{
    const String& t = para.Text;
    const int n = int(t.size());
    // An empty paragraph still takes up a line, so blank lines keep their height.
    if (n == 0) {
        out.push_back(para);
        return;
    }
    int start = 0;
    while (start < n) {
        int end = start;      // end of the text that fits
        int lastBreak = -1;   // index of a space where a break may happen
        while (end < n) {
            if (t[end] == QLatin1Char(' '))
                lastBreak = end;
            // A blank does not trigger the break, so blanks may hang over the edge. With
            // characters 10 wide and a width of 50, "ab cdef" overflows at the 'e'; the last blank
            // is at 2, so "ab" is the line and the next starts at 'c'.
            if (lay.width(t.mid(start, end - start + 1)) > width && t[end] != QLatin1Char(' '))
                break;
            ++end;
        }
        if (end >= n) {
            out.push_back(sub(para, start, n - start));
            break;
        }
        int lineEnd;
        int next;
        if (lastBreak >= start) {
            lineEnd = lastBreak;
            next = lastBreak + 1;
        } else if (lay.Fmt & DT_EDITCONTROL) {
            // Takes at least one character even when none fits, since otherwise start would not
            // advance and the loop would not end.
            lineEnd = std::max(end, start + 1);
            next = lineEnd;
        } else {
            // An over-long word: keep it whole up to the next space.
            lineEnd = end;
            while (lineEnd < n && t[lineEnd] != QLatin1Char(' '))
                ++lineEnd;
            next = lineEnd + 1;
        }
        // Blanks around the break are dropped on both sides: those before it do not count in the
        // line's width, and those after it do not indent the next line.
        int trimmed = lineEnd;
        while (trimmed > start && t[trimmed - 1] == QLatin1Char(' '))
            --trimmed;
        out.push_back(sub(para, start, trimmed - start));
        while (next < n && t[next] == QLatin1Char(' '))
            ++next;
        start = next;
    }
}

void endEllipsis(TextLine& l, int width, const TextLayout& lay)
{
    if (lay.width(l.Text) <= width)
        return;
    int keep = int(l.Text.size());
    // Shortens by a character at a time and measures the text together with the dots. When nothing
    // fits, the dots alone remain, even if they are wider than the space.
    while (keep > 0 && lay.width(l.Text.left(keep) + ellipsisText) > width)
        --keep;
    l = sub(l, 0, keep);
    l.Text += ellipsisText;
}

void wordEllipsis(TextLine& l, int width, const TextLayout& lay)
{
    if (lay.width(l.Text) <= width)
        return;
    int keep = int(l.Text.size());
    while (keep > 0) {
        // Only cuts at the end of a word qualify, which means that the next character is a blank.
        // A single word that is too wide is reduced to the dots.
        const bool atWordEnd = keep == int(l.Text.size()) || l.Text[keep] == QLatin1Char(' ');
        if (atWordEnd && lay.width(l.Text.left(keep) + ellipsisText) <= width)
            break;
        --keep;
    }
    l = sub(l, 0, keep);
    l.Text += ellipsisText;
}

void pathEllipsis(TextLine& l, int width, const TextLayout& lay)
{
    if (lay.width(l.Text) <= width)
        return;
    // Keeps the part from the last separator of either kind and shortens what lies before it, so a
    // file name survives longest. Text without a separator is cut at its end.
    const int sep = int(std::max(l.Text.lastIndexOf(QLatin1Char('\\')), l.Text.lastIndexOf(QLatin1Char('/'))));
    if (sep < 0) {
        endEllipsis(l, width, lay);
        return;
    }
    const String tail = l.Text.mid(sep);
    int keep = sep;
    while (keep > 0 && lay.width(l.Text.left(keep) + ellipsisText + tail) > width)
        --keep;
    TextLine r = sub(l, 0, keep);
    r.Text += ellipsisText + tail;
    l = r;
    // With nothing left before the dots the name itself may be too wide; endEllipsis then cuts it
    // and does nothing if it fits.
    if (keep == 0)
        endEllipsis(l, width, lay);
}

}  // namespace

int DrawText(HDC DC, const String& Text, TRect& R, uint32_t Format, String* Modified)
{
    if (DC == nullptr)
        return 0;
    uint32_t fmt = Format;
    int tabChars = 8;
    if (fmt & DT_TABSTOP) {
        tabChars = int((fmt >> 8) & 0xFF);  // that byte is the tab size, not flags
        fmt &= ~uint32_t(0xFF00);
    }
    const QFontMetrics fm = metricsOf(DC);
    const TextLayout lay(fm, fmt, tabChars);
    const bool single = (fmt & DT_SINGLELINE) != 0;
    const int lineH = fm.height() + ((fmt & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);

    String text = Text;
    if (!(fmt & DT_EXPANDTABS))
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    QStringList paras;
    if (single) {
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
        paras << text;
    } else {
        // The pair must be replaced before the lone carriage return; the other way round one line
        // end would count as two.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        paras = text.split(QLatin1Char('\n'));
    }

    const int width = R.Width();
    std::vector<TextLine> lines;
    for (const String& p : paras) {
        // Prefixes are removed before measuring and wrapping, since an '&' that is not shown must
        // not take up width.
        const TextLine line = stripPrefix(p, fmt);
        if ((fmt & DT_WORDBREAK) && !single)
            wrap(line, width, lay, lines);
        else
            lines.push_back(line);
    }
    // Splitting an empty string still gives one empty paragraph, which would add a line's height;
    // empty text has to measure 0.
    if (Text.isEmpty())
        lines.clear();

    // The last line that fits takes the ellipsis when word-wrapped text of
    // an edit control overflows the rectangle.
    if ((fmt & DT_WORDBREAK) && (fmt & DT_EDITCONTROL) && (fmt & DT_END_ELLIPSIS) && !single && lineH > 0 &&
        !(fmt & DT_CALCRECT)) {
        // At least one line is kept, even when the rectangle is lower than a line. A height of 50
        // with lines of 12 keeps 4.
        const size_t fit = size_t(std::max(1, R.Height() / lineH));
        if (lines.size() > fit) {
            lines.resize(fit);
            TextLine& last = lines.back();
            last.Text += ellipsisText;
            while (!last.Text.isEmpty() && lay.width(last.Text) > width && last.Text.size() > ellipsisText.size()) {
                // Removes the character just before the dots until the line fits, so the dots
                // themselves are preserved.
                last.Text.remove(last.Text.size() - ellipsisText.size() - 1, 1);
            }
        }
    }
    for (TextLine& l : lines) {
        if (fmt & DT_PATH_ELLIPSIS)
            pathEllipsis(l, width, lay);
        else if (fmt & DT_END_ELLIPSIS)
            endEllipsis(l, width, lay);
        else if (fmt & DT_WORD_ELLIPSIS)
            wordEllipsis(l, width, lay);
    }
    // Runs after the ellipsis step, so the caller receives the shortened text. Only the first line
    // is handed back.
    if ((fmt & DT_MODIFYSTRING) && Modified != nullptr && !lines.empty())
        *Modified = lines.front().Text;

    const int total = int(lines.size()) * lineH;
    // Measuring changes only Right and Bottom and returns before a painter is opened, so it works
    // on a context without an image. The width is that of the widest line after any ellipsis.
    if (fmt & DT_CALCRECT) {
        int maxW = 0;
        for (const TextLine& l : lines)
            maxW = std::max(maxW, lay.width(l.Text));
        R.Right = R.Left + maxW;
        R.Bottom = R.Top + total;
        return total;
    }

    int y = R.Top;
    if (single && (fmt & DT_VCENTER))
        y = (R.Top + R.Bottom - lineH) / 2;
    else if (single && (fmt & DT_BOTTOM))
        y = R.Bottom - lineH;
    // For centred or bottom text the result is the distance from the top of the rectangle to the
    // bottom of the text. With a height of 30 and a line of 12, centring starts at 9 and returns
    // 21.
    const int result = (single && (fmt & (DT_VCENTER | DT_BOTTOM))) ? y - R.Top + lineH : total;

    DCPainter p(DC);
    if (!p.active())
        return result;
    if (!(fmt & DT_NOCLIP))
        p->setClipRect(QRect(R.Left, R.Top, std::max(0, R.Width()), std::max(0, R.Height())), Qt::IntersectClip);
    p->setFont(st(DC).Font);
    const QColor textColor = qcolor(st(DC).TextColor);
    for (const TextLine& l : lines) {
        const int w = lay.width(l.Text);
        int x = R.Left;
        if (fmt & DT_CENTER)
            x = (R.Left + R.Right - w) / 2;
        else if (fmt & DT_RIGHT)
            x = R.Right - w;
        if (!(fmt & DT_PREFIXONLY)) {
            if (st(DC).BkMode == OPAQUE && w > 0)
                p->fillRect(QRect(x, y, w, lineH), qcolor(st(DC).BkColor));
            p->setPen(textColor);
            if ((fmt & DT_EXPANDTABS) && l.Text.contains(QLatin1Char('\t'))) {
                int from = 0;
                for (int i = 0; i <= int(l.Text.size()); ++i) {
                    if (i == int(l.Text.size()) || l.Text[i] == QLatin1Char('\t')) {
                        // Each piece starts at the offset of its first character, which counts the
                        // tabs before it, so it stands where width assumed it would.
                        p->drawText(QPoint(x + lay.offset(l.Text, from), y + fm.ascent()), l.Text.mid(from, i - from));
                        from = i + 1;
                    }
                }
            } else {
                p->drawText(QPoint(x, y + fm.ascent()), l.Text);
            }
        }
        // Stands outside the test for DT_PREFIXONLY, so in that mode the underline is drawn
        // without the text.
        if (!(fmt & DT_HIDEPREFIX)) {
            const int thickness = std::max(1, fm.lineWidth());
            for (int u : l.Underline) {
                const int ux = x + lay.offset(l.Text, u);
                const int uw = lay.width(l.Text.mid(u, 1));
                p->fillRect(QRect(ux, y + fm.ascent() + std::max(1, fm.underlinePos()), uw, thickness), textColor);
            }
        }
        y += lineH;
    }
    return result;
}

// ---- edges -------------------------------------------------------------------

namespace {

// Draws one ring and shrinks r by the sides drawn, so a second call with the same rectangle draws
// the next ring inside. Where top meets right and left meets bottom, the top and left lines stop a
// pixel short, so those corners keep the bottom-right colour.
void edgeLines(QPainter& p, TRect& r, uint32_t flags, QColor topLeft, QColor bottomRight)
{
    if (r.IsEmpty())
        return;
    if (flags & BF_BOTTOM)
        p.fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), bottomRight);
    if (flags & BF_RIGHT)
        p.fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), bottomRight);
    if (flags & BF_TOP)
        p.fillRect(QRect(r.Left, r.Top, r.Width() - ((flags & BF_RIGHT) ? 1 : 0), 1), topLeft);
    if (flags & BF_LEFT)
        p.fillRect(QRect(r.Left, r.Top, 1, r.Height() - ((flags & BF_BOTTOM) ? 1 : 0)), topLeft);
    if (flags & BF_LEFT)
        ++r.Left;
    if (flags & BF_TOP)
        ++r.Top;
    if (flags & BF_RIGHT)
        --r.Right;
    if (flags & BF_BOTTOM)
        --r.Bottom;
}

}  // namespace

bool DrawEdge(HDC DC, TRect& R, uint32_t Edge, uint32_t Flags)
{
    if (DC == nullptr)
        return false;
    TRect r = R;
    {
        DCPainter p(DC);
        QColor outerTL, outerBR, innerTL, innerBR;
        const bool outer = (Edge & BDR_OUTER) != 0, inner = (Edge & BDR_INNER) != 0;
        if (Flags & BF_MONO) {
            outerTL = outerBR = qcolor(clWindowFrame);
            innerTL = innerBR = qcolor(clWindow);
        } else if (Flags & BF_FLAT) {
            outerTL = outerBR = qcolor(clBtnShadow);
            innerTL = innerBR = qcolor(clBtnFace);
        } else {
            // EDGE_RAISED gives light and dark shadow outside, highlight and shadow inside; a
            // sunken edge swaps the roles so that the light seems to fall into it.
            outerTL = qcolor((Edge & BDR_RAISEDOUTER) ? cl3DLight : clBtnShadow);
            outerBR = qcolor((Edge & BDR_RAISEDOUTER) ? cl3DDkShadow : clBtnHighlight);
            innerTL = qcolor((Edge & BDR_RAISEDINNER) ? clBtnHighlight : cl3DDkShadow);
            innerBR = qcolor((Edge & BDR_RAISEDINNER) ? clBtnShadow : cl3DLight);
        }
        if (p.active()) {
            if (outer)
                edgeLines(p.painter(), r, Flags, outerTL, outerBR);
            if (inner)
                edgeLines(p.painter(), r, Flags, innerTL, innerBR);
            if ((Flags & BF_MIDDLE) && !r.IsEmpty())
                p->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()),
                            qcolor((Flags & BF_MONO) ? clWindow : clBtnFace));
        }
    }
    // Computed from the flags and not from what was painted, so the caller gets the same interior
    // when there is no image to draw on.
    if (Flags & BF_ADJUST) {
        // The interior is what is left inside the edges drawn.
        const int n = ((Edge & BDR_OUTER) ? 1 : 0) + ((Edge & BDR_INNER) ? 1 : 0);
        if (Flags & BF_LEFT)
            R.Left += n;
        if (Flags & BF_TOP)
            R.Top += n;
        if (Flags & BF_RIGHT)
            R.Right -= n;
        if (Flags & BF_BOTTOM)
            R.Bottom -= n;
    }
    return true;
}

namespace {

// Our radio glyph: a 12 x 12 circle given as the first and last column of
// each row.
constexpr int radioSpans[12][2] = {{4, 7}, {2, 9}, {1, 10}, {1, 10}, {0, 11}, {0, 11},
                                   {0, 11}, {0, 11}, {1, 10}, {1, 10}, {2, 9}, {4, 7}};
// The check dot, rows 4 to 7.
constexpr int radioDotSpans[4][2] = {{5, 6}, {4, 7}, {4, 7}, {5, 6}};

bool inRadioCircle(int X, int Y)
{
    // Y is tested first because it indexes the table. Coordinates outside the glyph simply count
    // as outside the circle, which the edge test relies on.
    return Y >= 0 && Y < 12 && X >= radioSpans[Y][0] && X <= radioSpans[Y][1];
}

void drawRadioGlyph(HDC DC, const TRect& R, uint32_t State)
{
    // The mask covers the whole rectangle, black inside the circle and white around it. The image
    // part below writes the circle's pixels only and leaves the surroundings alone.
    if (State & DFCS_BUTTONRADIOMASK) {
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                SetPixel(DC, x, y, inRadioCircle(x - R.Left, y - R.Top) ? clBlack : clWhite);
        return;
    }
    const TColor face = GetSysColor((State & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_BTNFACE : COLOR_WINDOW);
    const TColor dot = GetSysColor((State & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
    for (int y = 0; y < 12 && R.Top + y < R.Bottom; ++y)
        for (int x = radioSpans[y][0]; x <= radioSpans[y][1] && R.Left + x < R.Right; ++x) {
            // A pixel is on the rim when one of its four neighbours is outside. The whole top row
            // qualifies, as there is nothing above it; in row 1 the pixel 3 does, since row 0
            // starts at 4, and pixel 4 does not.
            const bool edge = !inRadioCircle(x - 1, y) || !inRadioCircle(x + 1, y) || !inRadioCircle(x, y - 1) ||
                              !inRadioCircle(x, y + 1);
            TColor c = edge ? GetSysColor(COLOR_BTNSHADOW) : face;
            if ((State & DFCS_CHECKED) && y >= 4 && y < 8 && x >= radioDotSpans[y - 4][0] &&
                x <= radioDotSpans[y - 4][1])
                c = dot;
            SetPixel(DC, R.Left + x, R.Top + y, c);
        }
}

}  // namespace

bool DrawFrameControl(HDC DC, const TRect& R, uint32_t Type, uint32_t State)
{
    if (DC == nullptr)
        return false;
    TRect r = R;
    const bool pushed = (State & DFCS_PUSHED) != 0;
    const bool flat = (State & DFCS_FLAT) != 0;
    const uint32_t flatFlag = flat ? uint32_t(BF_FLAT) : 0u;
    const QColor glyph = qcolor((State & DFCS_INACTIVE) ? clBtnShadow : clBtnText);
    // Has to come before the check box branch, which recognises a check box by ruling out push and
    // radio buttons and would take these two as well.
    if (Type == DFC_BUTTON && (State & (DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) != 0) {
        drawRadioGlyph(DC, R, State);
        return true;
    }
    if (Type == DFC_BUTTON && (State & 0xFF) != DFCS_BUTTONPUSH && (State & DFCS_BUTTONRADIO) == 0) {
        // A check box: a sunken white square with a tick. The third state
        // (0x8, the three-state flag) checked is the mixed look: a grey
        // tick on the button face.
        const bool mixed = (State & 0x8) != 0 && (State & DFCS_CHECKED) != 0;
        // DrawEdge opens and closes its own painter, so it must finish before the next line opens
        // one: Qt allows one painter on an image at a time. It also shrinks r to the interior.
        DrawEdge(DC, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | flatFlag);
        DCPainter p(DC);
        if (!p.active())
            return true;
        p->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()),
                    qcolor((mixed || (State & (DFCS_PUSHED | DFCS_INACTIVE))) ? clBtnFace : clWindow));
        if (State & DFCS_CHECKED) {
            const int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
            p->setPen(QPen(mixed ? qcolor(clBtnShadow) : glyph, 0));
            // The same two strokes drawn three times, each a pixel lower, make the tick three
            // pixels thick.
            for (int k = 0; k < 3; ++k) {
                p->drawLine(cx - 3, cy - 1 + k, cx - 1, cy + 1 + k);
                p->drawLine(cx - 1, cy + 1 + k, cx + 3, cy - 3 + k);
            }
        }
        return true;
    }
    if (Type == DFC_BUTTON && (State & DFCS_BUTTONRADIO)) {
        DCPainter p(DC);
        if (!p.active())
            return true;
        const QRect q(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
        p->setPen(QPen(qcolor(clBtnShadow), 0));
        p->setBrush(qcolor((State & DFCS_INACTIVE) ? clBtnFace : clWindow));
        p->drawEllipse(q);
        if (State & DFCS_CHECKED) {
            const int d = std::max(2, r.Width() / 3);
            p->setPen(Qt::NoPen);
            p->setBrush(glyph);
            p->drawEllipse(QRect(r.Left + (r.Width() - d) / 2, r.Top + (r.Height() - d) / 2, d, d));
        }
        return true;
    }
    // Push buttons, scroll arrows and caption buttons share the raised face.
    if (Type == DFC_SCROLL && (State & 0xFF) == DFCS_SCROLLSIZEGRIP) {
        DCPainter p(DC);
        if (!p.active())
            return true;
        p->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), qcolor(clBtnFace));
        // Three diagonal ridges four pixels apart, each a highlight line followed by two shadow
        // lines closer to the corner.
        for (int k = 0; k < 3; ++k) {
            const int off = 4 * k + 2;
            p->setPen(QPen(qcolor(clBtnHighlight), 0));
            p->drawLine(r.Right - 1 - off - 2, r.Bottom - 1, r.Right - 1, r.Bottom - 1 - off - 2);
            p->setPen(QPen(qcolor(clBtnShadow), 0));
            p->drawLine(r.Right - 1 - off - 1, r.Bottom - 1, r.Right - 1, r.Bottom - 1 - off - 1);
            p->drawLine(r.Right - 1 - off, r.Bottom - 1, r.Right - 1, r.Bottom - 1 - off);
        }
        return true;
    }
    DrawEdge(DC, r, pushed ? (flat ? BDR_SUNKENOUTER : EDGE_SUNKEN) : EDGE_RAISED,
             BF_RECT | BF_ADJUST | BF_MIDDLE | flatFlag);
    if (Type == DFC_BUTTON)
        return true;
    DCPainter p(DC);
    if (!p.active())
        return true;
    // A pushed button's glyph moves a pixel right and down, so that it seems to go in with the
    // face.
    const int shift = pushed ? 1 : 0;
    const int cx = r.Left + r.Width() / 2 + shift, cy = r.Top + r.Height() / 2 + shift;
    const int n = std::max(1, std::min(r.Width(), r.Height()) / 4);
    p->setPen(QPen(glyph, 0));
    if (Type == DFC_SCROLL) {
        const uint32_t dir = State & 0x3;
        // The arrow is stacked from lines that widen by two pixels a step: 1, 3, 5 and so on up to
        // 2n + 1, starting at the tip.
        for (int k = 0; k < n + 1; ++k) {
            switch (dir) {
            case DFCS_SCROLLUP: p->drawLine(cx - k, cy - n / 2 + k, cx + k, cy - n / 2 + k); break;
            case DFCS_SCROLLDOWN: p->drawLine(cx - k, cy + n / 2 - k, cx + k, cy + n / 2 - k); break;
            case DFCS_SCROLLLEFT: p->drawLine(cx - n / 2 + k, cy - k, cx - n / 2 + k, cy + k); break;
            default: p->drawLine(cx + n / 2 - k, cy - k, cx + n / 2 - k, cy + k); break;
            }
        }
    } else if (Type == DFC_CAPTION) {
        switch (State & 0xFF) {
        case DFCS_CAPTIONCLOSE:
            for (int k = 0; k < 2; ++k) {
                p->drawLine(cx - n + k, cy - n, cx + n - 1 + k, cy + n - 1);
                p->drawLine(cx - n + k, cy + n - 1, cx + n - 1 + k, cy - n);
            }
            break;
        case DFCS_CAPTIONMIN: p->fillRect(QRect(cx - n, cy + n - 2, 2 * n, 2), glyph); break;
        case DFCS_CAPTIONMAX:
            p->drawRect(QRect(cx - n, cy - n, 2 * n, 2 * n));
            p->drawLine(cx - n, cy - n + 1, cx + n, cy - n + 1);
            break;
        default:
            p->drawRect(QRect(cx - n + 2, cy - n, 2 * n - 2, 2 * n - 2));
            p->drawRect(QRect(cx - n, cy - n + 2, 2 * n - 2, 2 * n - 2));
            break;
        }
    }
    return true;
}

// ---- blits ---------------------------------------------------------------------

namespace {

// The composition for a source raster operation; fill colour for the ones
// that ignore the source. False: not drawn.
bool blitMode(uint32_t rop, QPainter::CompositionMode& mode)
{
    switch (rop) {
    case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; return true;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; return true;
    case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; return true;
    case SRCERASE: mode = QPainter::RasterOp_SourceAndNotDestination; return true;
    case NOTSRCCOPY: mode = QPainter::RasterOp_NotSource; return true;
    case NOTSRCERASE: mode = QPainter::RasterOp_NotSourceAndNotDestination; return true;
    case MERGEPAINT: mode = QPainter::RasterOp_NotSourceOrDestination; return true;
    case 0x00220326: mode = QPainter::RasterOp_NotSourceAndDestination; return true;
    case SRCCOPY: mode = QPainter::CompositionMode_Source; return true;
    // For codes not listed the caller computes the result itself where the format allows; the mode
    // is still set, so a painter used after that makes a plain copy.
    default: mode = QPainter::CompositionMode_Source; return false;
    }
}

// A ternary raster operation on whole pixels: bit i of the code (P the
// brush, S the source, D the destination; i = 4P + 2S + D) says whether
// that combination gives 1.
uint32_t rop3(uint32_t rop, uint32_t P, uint32_t S, uint32_t D)
{
    // For SRCINVERT the code is 0x66, with bits 1, 2, 5 and 6 set: these are the cases where S and
    // D differ, whatever P is, and so an XOR. Each set bit adds its combination for all 32 bits of
    // the pixel at once.
    const uint32_t code = (rop >> 16) & 0xFF;
    uint32_t r = 0;
    for (uint32_t i = 0; i < 8; ++i)
        if (code & (1u << i))
            r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
    return r;
}

QRgb brushPixel(const TDCBrush& brush, int deviceX, int deviceY)
{
    if (brush.Style == dbsPattern && !brush.Pattern.isNull()) {
        const int w = brush.Pattern.width(), h = brush.Pattern.height();
        // The second modulo brings negative coordinates into range: -1 % 8 is -1 in C++, and
        // adding 8 gives 7, so the pattern continues to the left of zero.
        return brush.Pattern.pixel(((deviceX % w) + w) % w, ((deviceY % h) + h) % h);
    }
    if (brush.Style == dbsNull)
        return 0;
    return qcolor(brush.Color).rgb();
}

// The blit computed pixel by pixel, for codes Qt has no composition for.
void softwareBlit(HDC dest, const QRect& dstRect, const QImage& source, uint32_t rop, bool whole = false)
{
    // source must be a 32-bit image as large as dstRect. With whole set, the fourth byte is
    // computed like the colours; otherwise it is replaced by a fixed value.
    QImage* image = dest->Image();
    const TPoint o = dest->Offset();
    const qreal scale = image->devicePixelRatio();
    const QRect device = toDevice(dstRect.translated(o.X, o.Y), scale);
    // Limited to the image as well as to the clip, since the clip may reach further and the loop
    // below writes scan lines directly.
    const QRegion area =
        toDevice(dest->DeviceClip() & QRegion(logicalRect(*image)), scale) & QRegion(device) & QRegion(image->rect());
    // On a scaled buffer the source is stretched to the device rectangle, so one source pixel
    // stands for one buffer pixel and the same offset serves both.
    const QImage scaledSource = scale == 1.0 ? QImage() : source.scaled(device.size());
    const QImage& pixels = scale == 1.0 ? source : scaledSource;
    const bool rgb32 = image->format() == QImage::Format_RGB32;
    const QRgb alpha = rgb32 && dest->ZeroAlpha() ? 0 : 0xFF000000u;
    const TDCBrush& brush = st(dest).Brush;
    for (const QRect& part : area) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
            const auto* src = reinterpret_cast<const QRgb*>(pixels.constScanLine(y - device.top()));
            for (int x = part.left(); x <= part.right(); ++x) {
                // The brush's pattern lies on the pixels of 96 DPI.
                const int bx = scale == 1.0 ? x : int(std::floor(x / scale));
                const int by = scale == 1.0 ? y : int(std::floor(y / scale));
                if (whole) {
                    line[x] = rop3(rop, brushPixel(brush, bx, by) & 0x00FFFFFFu, src[x - device.left()], line[x]);
                    continue;
                }
                const uint32_t r = rop3(rop, brushPixel(brush, bx, by), src[x - device.left()], line[x]);
                line[x] = (r & 0x00FFFFFFu) | alpha;
            }
        }
    }
}

}  // namespace

bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int SrcWidth,
                int SrcHeight, uint32_t Rop)
{
    if (Dest == nullptr)
        return false;
    switch (Rop) {
    case BLACKNESS:
    case WHITENESS:
    case DSTINVERT:
    case PATCOPY:
    case PATINVERT:
        // These operations do not use the source, so they are handed on before Src is tested and
        // work with a null one.
        return PatBlt(Dest, X, Y, Width, Height, Rop);
    default: break;
    }
    // An empty or missing source image is not an error: there is nothing to copy, and only a null
    // Src returns false.
    if (Src == nullptr || Src->Image() == nullptr || Src->Image()->isNull() || Width == 0 || Height == 0 ||
        SrcWidth == 0 || SrcHeight == 0)
        return Src != nullptr;
    const TPoint so = Src->Offset();
    QRect srcRect(XSrc + so.X, YSrc + so.Y, SrcWidth, SrcHeight);
    QRect dstRect(X, Y, Width, Height);
    // A negative size on one side mirrors the picture; on both sides the two cancel out. The
    // rectangles are put in order afterwards, so the signs have to be read here.
    const bool mirrorX = (SrcWidth < 0) != (Width < 0), mirrorY = (SrcHeight < 0) != (Height < 0);
    srcRect = srcRect.normalized();
    dstRect = dstRect.normalized();
    if (srcRect.size() == dstRect.size() && !mirrorX && !mirrorY) {
        // Unscaled: keep only the part of the source that exists.
        const QRect inside = srcRect & logicalRect(*Src->Image());
        if (inside.isEmpty())
            return true;
        // The target moves by as much as was cut off: a source starting at -5 with a width of 20
        // on an image of 15 or more keeps columns 0 to 14, and the target starts 5 further right.
        dstRect = QRect(dstRect.topLeft() + (inside.topLeft() - srcRect.topLeft()), inside.size());
        srcRect = inside;
    }
    if (Rop == SRCCOPY && Dest->ZeroAlpha() && Dest->Image() != nullptr && srcRect.size() == dstRect.size() &&
        !mirrorX && !mirrorY && Dest->Image()->format() == QImage::Format_RGB32 &&
        Src->Image()->format() == QImage::Format_RGB32 && Dest->Image()->devicePixelRatio() == 1.0 &&
        Src->Image()->devicePixelRatio() == 1.0) {
        // Between 32-bit device-independent bitmaps a copy moves whole
        // pixels, the fourth byte included (the alpha of stored glyphs).
        const TPoint o = Dest->Offset();
        const QRect device = dstRect.translated(o.X, o.Y);
        const QRegion area = Dest->DeviceClip() & QRegion(device) & QRegion(Dest->Image()->rect());
        // The copy is taken before the first row is written, so overlapping areas of one bitmap do
        // not read pixels already replaced.
        const QImage source = Src->Image()->copy(srcRect);  // Src may be Dest
        for (const QRect& r : area)
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::memcpy(Dest->Image()->scanLine(y) + size_t(r.left()) * 4,
                            source.constScanLine(y - device.top()) + size_t(r.left() - device.left()) * 4,
                            size_t(r.width()) * 4);
        return true;
    }
    QImage part = copyLogical(*Src->Image(), srcRect);
    if (part.format() != QImage::Format_ARGB32 && part.format() != QImage::Format_ARGB32_Premultiplied)
        part = part.convertToFormat(QImage::Format_RGB32);
    // A target without alpha takes the colours only; the source's alpha must not enter the
    // composition there.
    if (Dest->Image() != nullptr && !Dest->Image()->hasAlphaChannel() && part.hasAlphaChannel())
        part = part.convertToFormat(QImage::Format_RGB32);
    if (mirrorX || mirrorY)
        part = part.mirrored(mirrorX, mirrorY);
    QPainter::CompositionMode mode;
    const bool composed = blitMode(Rop, mode);
    if (Rop != SRCCOPY && Dest->ZeroAlpha() && Dest->Image() != nullptr &&
        Dest->Image()->format() == QImage::Format_RGB32) {
        // Raster operations on a 32-bit device-independent bitmap work on
        // whole pixels: the fourth bytes take part (those of other source
        // formats and of the brush are 0).
        const bool rawSource = Src->Image()->format() == QImage::Format_RGB32;
        QImage source = rawSource ? copyLogical(*Src->Image(), srcRect) : part.convertToFormat(QImage::Format_RGB32);
        if (mirrorX || mirrorY)
            source = source.mirrored(mirrorX && rawSource, mirrorY && rawSource);
        if (source.size() != dstRect.size())
            source = source.scaled(dstRect.size());
        if (!rawSource)
            for (int y = 0; y < source.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
                for (int x = 0; x < source.width(); ++x)
                    line[x] &= 0x00FFFFFFu;
            }
        softwareBlit(Dest, dstRect, source, Rop, true);
        return true;
    }
    // Only these two formats can be worked on as 32-bit lines. Others go on to the painter with
    // the plain copy that blitMode left in mode.
    if (!composed && Dest->Image() != nullptr &&
        (Dest->Image()->format() == QImage::Format_RGB32 || Dest->Image()->format() == QImage::Format_ARGB32)) {
        if (part.size() != dstRect.size())
            part = part.scaled(dstRect.size());
        softwareBlit(Dest, dstRect, part.convertToFormat(QImage::Format_RGB32), Rop);
        return true;
    }
    DCPainter p(Dest);
    if (!p.active())
        return true;
    p->setCompositionMode(mode);
    p->drawImage(dstRect, part);
    return true;
}

bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, uint32_t Rop)
{
    return StretchBlt(Dest, X, Y, Width, Height, Src, XSrc, YSrc, Width, Height, Rop);
}

void DrawImage(HDC DC, const TRect& R, const QImage& Image)
{
    if (DC == nullptr || Image.isNull() || R.IsEmpty())
        return;
    DCPainter p(DC);
    // Drawn with the painter's normal blending, so transparent parts of Image leave the target as
    // it was; the picture is stretched to R.
    if (p.active())
        p->drawImage(QRect(R.Left, R.Top, R.Width(), R.Height()), Image);
}

bool MaskBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, const QImage& Mask,
             int XMask, int YMask, uint32_t Rop)
{
    if (Dest == nullptr || Src == nullptr || Src->Image() == nullptr || Src->Image()->isNull() || Width <= 0 ||
        Height <= 0)
        return Dest != nullptr && Src != nullptr;
    const TPoint so = Src->Offset();
    QImage source = copyLogical(*Src->Image(), QRect(XSrc + so.X, YSrc + so.Y, Width, Height))
                        .convertToFormat(QImage::Format_ARGB32);
    // The mask is read one pixel per pixel of 96 DPI, so a source from a scaled buffer is first
    // brought to that size.
    if (source.devicePixelRatio() != 1.0) {
        source = source.scaled(Width, Height);
        source.setDevicePixelRatio(1.0);
    }
    // The top byte applies where the mask is black and the one below it where the mask is white:
    // 0xAACC0020 keeps the target under black and copies the source under white.
    const int codes[2] = {int((Rop >> 24) & 0xFF), int((Rop >> 16) & 0xFF)};  // mask black, mask white
    QImage composed(Width, Height, QImage::Format_ARGB32);
    for (int y = 0; y < Height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(composed.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < Width; ++x) {
            // Positions outside the mask count as black. Grey is decided at the middle, so 128 is
            // already white.
            const bool white = Mask.valid(XMask + x, YMask + y) && qGray(Mask.pixel(XMask + x, YMask + y)) > 127;
            switch (codes[white ? 1 : 0]) {
            // A fully transparent pixel: the blending at the end leaves the target unchanged
            // there. Codes without a case of their own show the source, made opaque.
            case 0xAA: out[x] = 0; break;
            case 0x00: out[x] = qRgb(0, 0, 0); break;
            case 0xFF: out[x] = qRgb(255, 255, 255); break;
            default: out[x] = in[x] | 0xFF000000u; break;
            }
        }
    }
    DCPainter p(Dest);
    if (p.active())
        p->drawImage(X, Y, composed);
    return true;
}

QImage DeviceBuffer(const QSize& Size, qreal Ratio, QImage::Format Format)
{
    if (Ratio <= 0.0)
        Ratio = 1.0;
    // The size is rounded up: 101 at 1.25 gives 126.25 and so 127 pixels, which logicalRect turns
    // back into 101. The pixels are not initialised, so the buffer has to be filled before it is
    // read.
    QImage image(toDevice(QRect(QPoint(0, 0), Size), Ratio).size(), Format);
    image.setDevicePixelRatio(Ratio);
    return image;
}

void MakeOpaque(QImage& Buffer, const QRect& Area)
{
    if (Buffer.format() != QImage::Format_RGB32)
        return;
    // Area is in pixels of 96 DPI; it is rounded outwards and cut to the buffer, so a rectangle
    // that reaches beyond the edges is accepted. An empty one leaves the loop without a pass.
    const QRect device = toDevice(Area, Buffer.devicePixelRatio()) & Buffer.rect();
    for (int y = device.top(); y <= device.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(Buffer.scanLine(y));
        for (int x = device.left(); x <= device.right(); ++x)
            line[x] |= 0xFF000000u;
    }
}
