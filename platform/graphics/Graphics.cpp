/*
 * Implements the font, pen and brush objects, the canvas that draws with them, and the icon and
 * picture classes that load, hold and save images. The tools only store values and report changes;
 * the canvas translates them into device-context settings just before it draws, and wraps drawing
 * in Changing and Changed. A picture owns one graphic, chosen by file extension or by the leading
 * bytes of a stream, and passes that graphic's change events on as its own. An icon keeps several
 * images sorted by area, an order its size queries and its drawing rely on. Tools can also be
 * looked up by numeric handle through one locked table that threads share.
 */
#include "platform/graphics/Graphics.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/Format.h"

namespace {
// The position of a name is the ordinal of its enum value, here and in the tables below, so a
// reordered enum needs its table reordered with it.
constexpr const char* fontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
constexpr const char* fontPitchNames[] = {"fpDefault", "fpVariable", "fpFixed"};
constexpr const char* fontQualityNames[] = {"fqDefault", "fqDraft", "fqProof", "fqNonAntialiased",
                                            "fqAntialiased", "fqClearType", "fqClearTypeNatural"};
constexpr const char* penStyleNames[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear",
                                         "psInsideFrame"};
constexpr const char* penModeNames[] = {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy",
                                        "pmMergePenNot", "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen",
                                        "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor"};
constexpr const char* brushStyleNames[] = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                           "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
}  // namespace

const TEnumInfo TFontStyleInfo{"TFontStyle", fontStyleNames};
const TEnumInfo TFontPitchInfo{"TFontPitch", fontPitchNames};
const TEnumInfo TFontQualityInfo{"TFontQuality", fontQualityNames};
const TEnumInfo TPenStyleInfo{"TPenStyle", penStyleNames};
const TEnumInfo TPenModeInfo{"TPenMode", penModeNames};
const TEnumInfo TBrushStyleInfo{"TBrushStyle", brushStyleNames};

// The setters call this after the new value is stored, so a listener that reads the object sees
// the new state.
void TGraphicsObject::Changed()
{
    if (OnChange.Assigned())
        OnChange(this);
}

// ---- handles --------------------------------------------------------------------

namespace {

// The live handles of graphics objects. Bitmaps are made and freed in the
// engine's threads too, so the table is locked.
struct TGdiHandleTable {
    std::mutex Lock;
    // Maps a handle to its object without owning it; the entry goes away in the destructor of
    // TGdiHandle.
    std::unordered_map<uintptr_t, const TPersistent*> Objects;
    // Raised by 4 before use, so the first handle given out is 0x2004. Zero is never the start
    // value, which lets FId == 0 mean that no handle was asked for yet.
    uintptr_t NextId = 0x2000;
};

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
TGdiHandleTable& gdiHandles()
{
    static TGdiHandleTable instance;
    return instance;
}

}  // namespace

TGdiHandle::~TGdiHandle()
{
    // Most objects are never asked for a handle: they take no lock. (Asking
    // while another thread frees the object is the caller's fault anyway.)
    if (FId == 0)
        return;
    auto& t = gdiHandles();
    const std::lock_guard guard(t.Lock);
    t.Objects.erase(FId);
}

// Gives the object its number on the first call and returns the same one afterwards. FId is tested
// under the lock, so two threads asking at once cannot register the object twice.
uintptr_t TGdiHandle::Get() const
{
    auto& t = gdiHandles();
    const std::lock_guard guard(t.Lock);
    if (FId == 0) {
        t.NextId += 4;
        FId = t.NextId;
        t.Objects.emplace(FId, FObject);
    }
    return FId;
}

// Looks the handle up and runs AFill while the table is still locked, so the entry cannot be
// removed in the meantime. AFill must not ask for a handle or call this again: the mutex is not
// recursive and the thread would block on itself. An unknown handle gives false without calling
// AFill.
bool WithGdiObject(uintptr_t AHandle, const std::function<bool(const TPersistent&)>& AFill)
{
    auto& t = gdiHandles();
    const std::lock_guard guard(t.Lock);
    const auto it = t.Objects.find(AHandle);
    return it != t.Objects.end() && AFill(*it->second);
}

namespace {

// Fill with the object the handle names when it is a T.
template <class T, class F>
bool withObjectOf(const void* handle, F fill)
{
    // The handle is a table key dressed up as a pointer; it is turned back into a number here and
    // never dereferenced.
    return WithGdiObject(reinterpret_cast<uintptr_t>(handle), [&](const TPersistent& object) {
        // The table mixes fonts, pens and brushes, so the type is tested at run time. A pen handle
        // passed where a font is wanted yields false and leaves the caller's structure untouched.
        const auto* typed = dynamic_cast<const T*>(&object);
        if (typed == nullptr)
            return false;
        fill(*typed);
        return true;
    });
}

}  // namespace

bool GetObject(HFONT Font, LOGFONTW& LogFont)
{
    return withObjectOf<TFont>(Font, [&](const TFont& f) {
        const TFont* font = &f;
        // Filled locally and copied out in one go at the end.
        LOGFONTW lf;
        lf.lfHeight = font->Height();
        lf.lfEscapement = font->Orientation();
        lf.lfOrientation = font->Orientation();
        lf.lfWeight = font->Style().Contains(fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = font->Style().Contains(fsItalic) ? 1 : 0;
        lf.lfUnderline = font->Style().Contains(fsUnderline) ? 1 : 0;
        lf.lfStrikeOut = font->Style().Contains(fsStrikeOut) ? 1 : 0;
        lf.lfCharSet = font->Charset();
        lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
        lf.lfQuality = uint8_t(font->Quality());  // the same order as the QUALITY values
        // Indexed by the ordinal of the pitch, so it has to follow the order fpDefault,
        // fpVariable, fpFixed.
        static constexpr uint8_t pitches[] = {DEFAULT_PITCH, VARIABLE_PITCH, FIXED_PITCH};
        lf.lfPitchAndFamily = pitches[font->Pitch()];
        const String& name = font->Name();
        // Longer names are cut so that the last element of the array is never written by the loop.
        const qsizetype n = std::min<qsizetype>(name.size(), std::size(lf.lfFaceName) - 1);
        for (qsizetype i = 0; i < n; ++i)
            lf.lfFaceName[i] = name[i].unicode();
        LogFont = lf;
    });
}

bool GetObject(HPEN Pen, LOGPEN& LogPen)
{
    return withObjectOf<TPen>(Pen, [&](const TPen& pen) {
        LogPen.lopnStyle = uint32_t(pen.Style());  // the same order as the PS_ values
        // The width travels in the X part of a point; Y is set to zero.
        LogPen.lopnWidth = TPoint{pen.Width(), 0};
        LogPen.lopnColor = ColorToRGB(pen.Color());
    });
}

bool GetObject(HBRUSH Brush, LOGBRUSH& LogBrush)
{
    // A bitmap wins over the style, as it does in DCBrush, so a brush with a pattern reports
    // BS_PATTERN even if its style is bsSolid or bsClear.
    return withObjectOf<TBrush>(Brush, [&](const TBrush& b) {
        const TBrush* brush = &b;
        LOGBRUSH lb;
        lb.lbColor = ColorToRGB(brush->Color());
        if (brush->HasBitmap())
            lb.lbStyle = BS_PATTERN;
        else if (brush->Style() == bsSolid)
            lb.lbStyle = BS_SOLID;
        else if (brush->Style() == bsClear)
            lb.lbStyle = BS_NULL;
        else {
            lb.lbStyle = BS_HATCHED;
            // Hatch numbers count from the first hatched style: bsHorizontal gives 0, bsVertical 1
            // and bsDiagCross 5. This needs the hatched styles to stay together and in order
            // within the enum.
            lb.lbHatch = uintptr_t(brush->Style() - bsHorizontal);
        }
        LogBrush = lb;
    });
}

// ---- TFont -------------------------------------------------------------------

const TClassInfo* TFont::ClassInfo() const
{
    return &StaticClassInfo();
}

const TClassInfo& TFont::StaticClassInfo()
{
    // Height and Size are both listed but share the one field FHeight, so setting either changes
    // what the other reads back.
    static const TClassInfo info = TClassInfoBuilder<TFont>("TFont")
                                       .Int("Charset", &TFont::Charset, &TFont::SetCharset, DEFAULT_CHARSET)
                                       .Int("Color", &TFont::Color, &TFont::SetColor, clWindowText)
                                       .Int("Height", &TFont::Height, &TFont::SetHeight)
                                       .Str("Name", &TFont::Name, &TFont::SetName)
                                       .Int("Orientation", &TFont::Orientation, &TFont::SetOrientation, 0)
                                       .Enum("Pitch", TFontPitchInfo, &TFont::Pitch, &TFont::SetPitch, fpDefault)
                                       .Enum("Quality", TFontQualityInfo, &TFont::Quality, &TFont::SetQuality,
                                             fqDefault)
                                       .Int("Size", &TFont::Size, &TFont::SetSize)
                                       .Set("Style", TFontStyleInfo, &TFont::Style, &TFont::SetStyle,
                                            TFontStyles{})
                                       .Build();
    return info;
}

// Copies the fields directly instead of through the setters, so listeners hear of one change and
// not one for each property. Assigning a font to itself is silent, the receiver keeps its own
// OnChange, and a source of another type is left to the base class.
void TFont::Assign(const TPersistent* Source)
{
    if (const auto* f = dynamic_cast<const TFont*>(Source)) {
        if (f == this)
            return;
        FName = f->FName;
        FHeight = f->FHeight;
        FStyle = f->FStyle;
        FColor = f->FColor;
        FPitch = f->FPitch;
        FCharset = f->FCharset;
        FQuality = f->FQuality;
        FOrientation = f->FOrientation;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TFont::SetHeight(int Value)
{
    if (Value == FHeight)
        return;
    FHeight = Value;
    Changed();
}

// Points from pixels, with the sign turned round: at 96 pixels per inch a Height of -12 is a Size
// of 9. A positive Height, which means a cell height, comes out as a negative Size.
int TFont::Size() const
{
    return -MulDiv(FHeight, 72, PixelsPerInch());
}

// The inverse of Size, stored as a negative height: Size 9 at 96 pixels per inch becomes Height
// -12. The change test and the notification are those of SetHeight.
void TFont::SetSize(int Value)
{
    SetHeight(-MulDiv(Value, PixelsPerInch(), 72));
}

void TFont::SetName(const String& Value)
{
    // An empty name is ignored, so the font keeps the face it had.
    if (Value == FName || Value.isEmpty())
        return;
    FName = Value;
    Changed();
}

void TFont::SetStyle(TFontStyles Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    Changed();
}

void TFont::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Changed();
}

void TFont::SetPitch(TFontPitch Value)
{
    if (Value == FPitch)
        return;
    FPitch = Value;
    Changed();
}

void TFont::SetCharset(TFontCharset Value)
{
    if (Value == FCharset)
        return;
    FCharset = Value;
    Changed();
}

void TFont::SetQuality(TFontQuality Value)
{
    if (Value == FQuality)
        return;
    FQuality = Value;
    Changed();
}

void TFont::SetOrientation(int Value)
{
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    Changed();
}

// Builds a new QFont from the fields on each call; nothing is cached, so a changed property shows
// up in the next call.
QFont TFont::QtFont() const
{
    QFont f(FName);
    f.setBold(FStyle.Contains(fsBold));
    f.setItalic(FStyle.Contains(fsItalic));
    f.setUnderline(FStyle.Contains(fsUnderline));
    f.setStrikeOut(FStyle.Contains(fsStrikeOut));
    // The style hint steers Qt to a typewriter face when the named family is not installed.
    if (FPitch == fpFixed) {
        f.setFixedPitch(true);
        f.setStyleHint(QFont::TypeWriter);
    }
    // Only these four qualities ask for smoothing; fqDefault, fqDraft and fqNonAntialiased turn it
    // off.
    const bool smooth = FQuality == fqAntialiased || FQuality == fqClearType || FQuality == fqClearTypeNatural ||
                        FQuality == fqProof;
    f.setStyleStrategy(smooth ? QFont::PreferAntialias : QFont::NoAntialias);
    // Stays in force when FHeight is 0, the one case neither branch below handles.
    int px = 11;
    // A negative height is already the em size in pixels, so only the sign is dropped.
    if (FHeight < 0) {
        px = -FHeight;
    } else if (FHeight > 0) {
        // A cell height: scale the em size so that ascent + descent match.
        f.setPixelSize(FHeight);
        // Measures the font at pixel size FHeight, then scales by wanted over measured. With
        // FHeight 16 and a measured height of 20, 16 * 16 / 20 = 12.8 rounds to 13 pixels.
        const int cell = QFontMetrics(f).height();
        px = cell > 0 ? int(std::lround(double(FHeight) * FHeight / cell)) : FHeight;
    }
    // Qt requires a pixel size above zero, and the scaling above can round a small height down to
    // nothing.
    f.setPixelSize(std::max(1, px));
    return f;
}

// ---- TPen / TBrush -------------------------------------------------------------

const TClassInfo* TPen::ClassInfo() const
{
    return &StaticClassInfo();
}

const TClassInfo& TPen::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TPen>("TPen")
                                       .Int("Color", &TPen::Color, &TPen::SetColor, clBlack)
                                       .Enum("Mode", TPenModeInfo, &TPen::Mode, &TPen::SetMode, pmCopy)
                                       .Enum("Style", TPenStyleInfo, &TPen::Style, &TPen::SetStyle, psSolid)
                                       .Int("Width", &TPen::Width, &TPen::SetWidth, 1)
                                       .Build();
    return info;
}

// Works as TFont::Assign does: direct copies, a single notification, and silence when the source
// is the pen itself.
void TPen::Assign(const TPersistent* Source)
{
    if (const auto* p = dynamic_cast<const TPen*>(Source)) {
        if (p == this)
            return;
        FColor = p->FColor;
        FWidth = p->FWidth;
        FStyle = p->FStyle;
        FMode = p->FMode;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TPen::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Changed();
}

void TPen::SetWidth(int Value)
{
    // Clamped before the comparison, so setting 0 on a pen of width 1 counts as no change and
    // notifies nobody.
    Value = std::max(1, Value);
    if (Value == FWidth)
        return;
    FWidth = Value;
    Changed();
}

void TPen::SetStyle(TPenStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    Changed();
}

void TPen::SetMode(TPenMode Value)
{
    if (Value == FMode)
        return;
    FMode = Value;
    Changed();
}

TDCPen TPen::DCPen() const
{
    // Indexed by the ordinal of the pen style, so its order must match TPenStyle; psClear maps to
    // the null pen. The pen's mode is not part of the result: the canvas sets it separately in
    // requireHandle.
    static constexpr TDCPenStyle styles[] = {dpsSolid, dpsDash, dpsDot, dpsDashDot, dpsDashDotDot, dpsNull,
                                             dpsInsideFrame};
    return TDCPen{ColorToRGB(FColor), FWidth, styles[FStyle]};
}

const TClassInfo* TBrush::ClassInfo() const
{
    return &StaticClassInfo();
}

const TClassInfo& TBrush::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TBrush>("TBrush")
                                       .Int("Color", &TBrush::Color, &TBrush::SetColor, clWhite)
                                       .Enum("Style", TBrushStyleInfo, &TBrush::Style, &TBrush::SetStyle, bsSolid)
                                       .Build();
    return info;
}

// The pattern is copied along with colour and style, so the receiver no longer depends on the
// source or on the bitmap it came from.
void TBrush::Assign(const TPersistent* Source)
{
    if (const auto* b = dynamic_cast<const TBrush*>(Source)) {
        if (b == this)
            return;
        FColor = b->FColor;
        FStyle = b->FStyle;
        FPattern = b->FPattern;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

// Keeps its own picture of the bitmap, so the caller may change or free Value afterwards. Null or
// an empty bitmap removes the pattern. There is no comparison with the old pattern, so each call
// notifies.
void TBrush::SetBitmap(const TBitmap* Value)
{
    FPattern = Value == nullptr || Value->Empty() ? QImage() : Value->ToImage().convertToFormat(QImage::Format_RGB32);
    Changed();
}

// Giving a clear brush a colour also makes it solid. That is why the early return asks for a style
// other than bsClear: setting white on a clear brush that is already white still has to change the
// style.
void TBrush::SetColor(TColor Value)
{
    if (Value == FColor && FStyle != bsClear)
        return;
    FColor = Value;
    if (FStyle == bsClear)
        FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    Changed();
}

TDCBrush TBrush::DCBrush() const
{
    static constexpr TDCBrushStyle styles[] = {dbsSolid, dbsNull, dbsHorizontal, dbsVertical,
                                               dbsFDiagonal, dbsBDiagonal, dbsCross, dbsDiagCross};
    // A pattern takes precedence over the style. The colour is passed along in both cases.
    if (!FPattern.isNull())
        return TDCBrush{ColorToRGB(FColor), dbsPattern, FPattern};
    return TDCBrush{ColorToRGB(FColor), styles[FStyle], QImage()};
}

// ---- TCanvas -------------------------------------------------------------------

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
}

TCanvas::~TCanvas() = default;

// Creates the device context on first need. CreateHandle has to leave FHandle set; if it does not,
// this throws, so callers can use the result without testing for null.
HDC TCanvas::Handle()
{
    if (FHandle == nullptr)
        CreateHandle();
    if (FHandle == nullptr)
        throw EInvalidOperation(LoadResString(GraphicsConsts::SNoCanvasHandle));
    return FHandle;
}

// Only stores the pointer: the previous handle is not released here. Setting null makes the next
// call of Handle run CreateHandle again.
void TCanvas::SetHandle(HDC Value)
{
    FHandle = Value;
}

// Brings the device context in line with the font, pen and brush before a drawing call. All of
// them are sent each time, so the canvas need not listen for their changes, and settings made
// directly on the context are overwritten.
HDC TCanvas::requireHandle(bool ForText)
{
    HDC dc = Handle();
    dc->SetFont(FFont->QtFont());
    dc->SetEscapement(FFont->Orientation());
    dc->SetPen(FPen->DCPen());
    dc->SetBrush(FBrush->DCBrush());
    // Indexed by the ordinal of the pen mode, so the order must match TPenMode; pmCopy, at
    // position 4, picks R2_COPYPEN.
    static constexpr int rops[] = {R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN,
                                   R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN,
                                   R2_MERGEPEN, R2_NOTMERGEPEN, R2_MASKPEN, R2_NOTMASKPEN, R2_XORPEN,
                                   R2_NOTXORPEN};
    SetROP2(dc, rops[FPen->Mode()]);
    // Text colour and background matter only to text output, so shape drawing leaves them as they
    // are. A clear brush lets the picture show through behind the letters.
    if (ForText) {
        SetTextColor(dc, FFont->Color());
        SetBkColor(dc, FBrush->Color());
        SetBkMode(dc, FBrush->Style() == bsClear ? TRANSPARENT : OPAQUE);
    }
    return dc;
}

// Runs before the handle is prepared in the drawing methods, so changes a listener makes to the
// tools still count for the drawing that follows.
void TCanvas::Changing()
{
    if (OnChanging.Assigned())
        OnChanging(this);
}

void TCanvas::Changed()
{
    if (OnChange.Assigned())
        OnChange(this);
}

// The pen position is kept in the device context, not in the canvas, so replacing the handle also
// replaces the position.
TPoint TCanvas::PenPos()
{
    return Handle()->PenPos();
}

void TCanvas::SetPenPos(TPoint Value)
{
    MoveTo(Value.X, Value.Y);
}

TRect TCanvas::ClipRect()
{
    TRect r;
    GetClipBox(Handle(), r);
    return r;
}

TColor TCanvas::Pixels(int X, int Y)
{
    return GetPixel(Handle(), X, Y);
}

void TCanvas::SetPixels(int X, int Y, TColor Value)
{
    Changing();
    SetPixel(Handle(), X, Y, Value);
    Changed();
}

void TCanvas::Lock()
{
    FLock.lock();
    // The count is changed only while the lock is held: raised after taking it here and in
    // TryLock, lowered before letting it go in Unlock.
    ++FLockCount;
}

void TCanvas::Unlock()
{
    --FLockCount;
    FLock.unlock();
}

bool TCanvas::TryLock()
{
    if (!FLock.try_lock())
        return false;
    ++FLockCount;
    return true;
}

// Moves the position without touching pixels, so it sends no notifications and does not need the
// tools set up.
void TCanvas::MoveTo(int X, int Y)
{
    MoveToEx(Handle(), X, Y);
}

void TCanvas::LineTo(int X, int Y)
{
    Changing();
    ::LineTo(requireHandle(), X, Y);
    Changed();
}

void TCanvas::Polyline(std::span<const TPoint> Points)
{
    Changing();
    ::Polyline(requireHandle(), Points);
    Changed();
}

void TCanvas::Polygon(std::span<const TPoint> Points)
{
    Changing();
    ::Polygon(requireHandle(), Points);
    Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    Changing();
    ::Rectangle(requireHandle(), X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3)
{
    Changing();
    ::RoundRect(requireHandle(), X1, Y1, X2, Y2, X3, Y3);
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    Changing();
    ::Ellipse(requireHandle(), X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::FillRect(const TRect& R)
{
    Changing();
    ::FillRect(requireHandle(), R);
    Changed();
}

void TCanvas::FrameRect(const TRect& R)
{
    Changing();
    // Fetched as a separate step because dc->Brush() must be read after requireHandle has put the
    // current brush in place.
    HDC dc = requireHandle();
    ::FrameRect(dc, R, dc->Brush());
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& R)
{
    Changing();
    ::DrawFocusRect(requireHandle(), R);
    Changed();
}

void TCanvas::TextOut(int X, int Y, const String& Text)
{
    Changing();
    ::ExtTextOut(requireHandle(true), X, Y, 0, nullptr, Text);
    Changed();
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const String& Text)
{
    Changing();
    HDC dc = requireHandle(true);
    // Text is clipped to Rect; the rectangle behind it is filled as well unless the brush is
    // clear.
    const uint32_t options = ETO_CLIPPED | (FBrush->Style() != bsClear ? uint32_t(ETO_OPAQUE) : 0u);
    ::ExtTextOut(dc, X, Y, options, &Rect, Text);
    Changed();
}

// With DT_CALCRECT the text is only measured, so no change is reported. Rect is passed by
// reference and may come back adjusted by DrawText.
int TCanvas::TextRect(TRect& Rect, const String& Text, uint32_t DTFlags)
{
    const bool draws = (DTFlags & DT_CALCRECT) == 0;
    if (draws)
        Changing();
    const int result = ::DrawText(requireHandle(true), Text, Rect, DTFlags);
    if (draws)
        Changed();
    return result;
}

TSize TCanvas::TextExtent(const String& Text)
{
    TSize size;
    // Measuring needs the current font in the device context, hence requireHandle; the text
    // colours have no effect on the size and are not set.
    GetTextExtentPoint32(requireHandle(), Text, size);
    return size;
}

void TCanvas::Draw(int X, int Y, const TGraphic* Graphic)
{
    if (Graphic == nullptr || Graphic->Empty())
        return;
    // Drawing at natural size is a stretch to a rectangle of the graphic's own width and height.
    StretchDraw(Bounds(X, Y, Graphic->Width(), Graphic->Height()), Graphic);
}

void TCanvas::StretchDraw(const TRect& Rect, const TGraphic* Graphic)
{
    if (Graphic == nullptr || Graphic->Empty())
        return;
    Changing();
    // The graphic paints itself, so each kind decides how it fills the rectangle; the canvas only
    // adds the notifications.
    Graphic->Draw(this, Rect);
    Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source)
{
    if (Canvas == nullptr)
        return;
    Changing();
    // The source is only read from, so its bare handle is enough; its font, pen and brush are not
    // sent.
    HDC src = Canvas->Handle();
    StretchBlt(requireHandle(), Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), src, Source.Left, Source.Top,
               Source.Width(), Source.Height(), FCopyMode);
    Changed();
}

// ---- TGraphic ------------------------------------------------------------------

void TGraphic::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    Changed();
}

// Setting true notifies even when the flag was already set; setting false is silent.
void TGraphic::SetModified(bool Value)
{
    FModified = Value;
    if (Value && OnChange.Assigned())
        OnChange(this);
}

// Marks the graphic as modified before telling the listener, so the listener already sees the
// flag.
void TGraphic::Changed()
{
    FModified = true;
    if (OnChange.Assigned())
        OnChange(this);
}

void TGraphic::LoadFromFile(const String& FileName)
{
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const String& FileName) const
{
    TFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

// ---- TPicture ------------------------------------------------------------------

namespace {

enum class Kind { None, Bmp, Png, Jpeg, Ico };

struct TFileFormat {
    String Extension;
    String Description;
    TPicture::TGraphicFactory Factory;
};

// The registered formats (main thread, like all picture loading).
std::vector<TFileFormat>& fileFormats()
{
    static std::vector<TFileFormat> formats;
    return formats;
}

// Finds a class by extension, given without its dot and in either case. Null means that nothing is
// registered, or that the factory itself returned null; callers fall back to the built-in classes
// for both.
std::unique_ptr<TGraphic> registered(const String& extension)
{
    for (const TFileFormat& f : fileFormats())
        if (f.Extension.compare(extension, Qt::CaseInsensitive) == 0)
            return f.Factory();
    return nullptr;
}

std::unique_ptr<TGraphic> make(Kind k)
{
    // PNG alone can be replaced here by a registered class, which therefore also serves streams
    // recognised by content. The other kinds get their built-in class from this function.
    if (k == Kind::Png)
        if (auto g = registered(QStringLiteral("png")))
            return g;
    switch (k) {
    case Kind::Bmp: return std::make_unique<TBitmap>();
    case Kind::Png: return std::make_unique<TPngImage>();
    case Kind::Jpeg: return std::make_unique<TJPEGImage>();
    case Kind::Ico: return std::make_unique<TIcon>();
    default: return nullptr;
    }
}

Kind kindOfExtension(const String& ext)
{
    const String e = ext.toLower();
    if (e == QLatin1String("bmp"))
        return Kind::Bmp;
    if (e == QLatin1String("png"))
        return Kind::Png;
    if (e == QLatin1String("ico"))
        return Kind::Ico;
    if (e == QLatin1String("jpg") || e == QLatin1String("jpeg") || e == QLatin1String("jpe") ||
        e == QLatin1String("jfif"))
        return Kind::Jpeg;
    return Kind::None;
}

}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::graphicChanged(TObject*)
{
    if (OnChange.Assigned())
        OnChange(this);
}

// The one place where FGraphic is replaced. The old graphic is destroyed, so pointers obtained
// from it earlier become invalid. The new one is hooked up so that its later changes reach the
// picture's listener, and the swap itself is reported too, also when the graphic becomes null.
void TPicture::setOwned(std::unique_ptr<TGraphic> Graphic)
{
    FGraphic = std::move(Graphic);
    if (FGraphic != nullptr)
        FGraphic->OnChange = TNotifyEvent(this, &TPicture::graphicChanged);
    if (OnChange.Assigned())
        OnChange(this);
}

void TPicture::Assign(const TPersistent* Source)
{
    if (Source == nullptr) {
        setOwned(nullptr);
    } else if (const auto* p = dynamic_cast<const TPicture*>(Source)) {
        // Assigning a picture to itself must not clone and swap its own graphic.
        if (p != this)
            SetGraphic(p->Graphic());
    } else if (const auto* g = dynamic_cast<const TGraphic*>(Source)) {
        SetGraphic(g);
    } else {
        TPersistent::Assign(Source);
    }
}

// Takes a copy, so Value stays with the caller. Passing the graphic already held does nothing,
// while null clears the picture and notifies even if it was empty before.
void TPicture::SetGraphic(const TGraphic* Value)
{
    if (Value == FGraphic.get() && Value != nullptr)
        return;
    setOwned(Value != nullptr ? Value->clone() : nullptr);
}

// A getter that may change the picture: if the graphic is not a bitmap, it is converted and the
// original dropped, so a PNG held here is a plain bitmap afterwards. With no graphic, an empty
// bitmap is created. The picture owns the result.
TBitmap* TPicture::Bitmap()
{
    if (auto* b = dynamic_cast<TBitmap*>(FGraphic.get()))
        return b;
    auto bitmap = std::make_unique<TBitmap>();
    // Converted before setOwned, which destroys the graphic being read here.
    if (FGraphic != nullptr)
        bitmap->Assign(FGraphic.get());
    TBitmap* result = bitmap.get();
    setOwned(std::move(bitmap));
    return result;
}

void TPicture::SetBitmap(const TBitmap* Value)
{
    SetGraphic(Value);
}

int TPicture::Width() const
{
    return FGraphic != nullptr ? FGraphic->Width() : 0;
}

int TPicture::Height() const
{
    return FGraphic != nullptr ? FGraphic->Height() : 0;
}

void TPicture::RegisterFileFormat(const String& AExtension, const String& ADescription, TGraphicFactory AFactory)
{
    // Removing the old entry first leaves one entry for an extension, so a later registration
    // replaces an earlier one.
    UnregisterFileFormat(AExtension);
    fileFormats().push_back({AExtension, ADescription, std::move(AFactory)});
}

void TPicture::UnregisterFileFormat(const String& AExtension)
{
    std::erase_if(fileFormats(), [&](const TFileFormat& f) {
        return f.Extension.compare(AExtension, Qt::CaseInsensitive) == 0;
    });
}

void TPicture::LoadFromFile(const String& FileName)
{
    // The part after the last dot, without the dot: "a.b.png" gives "png". Registered extensions
    // have to be written the same way to match.
    const String ext = QFileInfo(FileName).suffix();
    // Registered classes come before the built-in ones, so they can take over an extension such as
    // "bmp".
    std::unique_ptr<TGraphic> g = registered(ext);
    if (g == nullptr)
        g = make(kindOfExtension(ext));
    if (g == nullptr)
        throw EInvalidGraphic(LoadResString(GraphicsConsts::SUnknownExtension), {ext});
    // Loaded before it is taken over: if reading throws, the picture keeps its former graphic and
    // no change is reported.
    g->LoadFromFile(FileName);
    setOwned(std::move(g));
}

void TPicture::SaveToFile(const String& FileName) const
{
    if (FGraphic != nullptr)
        FGraphic->SaveToFile(FileName);
}

// Recognises the format by its first bytes, since a stream has no extension. The stream must be
// able to seek, because the position is put back and the graphic's own loader reads the signature
// again.
void TPicture::LoadFromStream(TStream* Stream)
{
    const int64_t start = Stream->Position();
    // Zeroed, and each test below also checks how many bytes arrived, so a stream shorter than a
    // signature cannot match by chance.
    uint8_t sig[8] = {};
    const int64_t got = Stream->Read(sig, sizeof sig);
    Stream->SetPosition(start);
    Kind k = Kind::None;
    if (got >= 2 && sig[0] == 'B' && sig[1] == 'M')
        k = Kind::Bmp;
    else if (got >= 8 && sig[0] == 0x89 && sig[1] == 'P' && sig[2] == 'N' && sig[3] == 'G')
        k = Kind::Png;
    else if (got >= 3 && sig[0] == 0xFF && sig[1] == 0xD8 && sig[2] == 0xFF)
        k = Kind::Jpeg;
    else if (got >= 4 && sig[0] == 0 && sig[1] == 0 && sig[2] == 1 && sig[3] == 0)
        k = Kind::Ico;
    std::unique_ptr<TGraphic> g = make(k);
    // An unknown signature ends here, before the current graphic is touched.
    if (g == nullptr)
        throw EInvalidGraphic(LoadResString(GraphicsConsts::SInvalidImage));
    g->LoadFromStream(Stream);
    setOwned(std::move(g));
}

void TPicture::SaveToStream(TStream* Stream) const
{
    if (FGraphic != nullptr)
        FGraphic->SaveToStream(Stream);
}

String TPicture::GraphicFilter()
{
    // Pairs of description and pattern list separated by bars, the form file dialogs take. The
    // text is fixed and does not follow the registered formats.
    return QStringLiteral(
        "All (*.bmp;*.ico;*.png;*.jpg;*.jpeg;*.jpe;*.jfif)|*.bmp;*.ico;*.png;*.jpg;*.jpeg;*.jpe;*.jfif|"
        "Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|Portable Network Graphics (*.png)|*.png|"
        "JPEG Image File (*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif");
}

// -------------------------------------------------------------------- TIcon

void TIcon::Assign(const TPersistent* Source)
{
    if (Source == nullptr) {
        Clear();
        return;
    }
    if (const auto* icon = dynamic_cast<const TIcon*>(Source)) {
        // Self-assignment is silent. Otherwise the images are copied in their existing order, so
        // the sorting by area carries over.
        if (icon != this) {
            FImages = icon->FImages;
            Changed();
        }
        return;
    }
    if (const auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
        // Any other graphic becomes an icon with a single image, or an empty icon if the graphic
        // is empty. ARGB32 is the format iconDib reads when the icon is saved.
        FImages.clear();
        if (!graphic->Empty())
            FImages.push_back(graphic->ToImage().convertToFormat(QImage::Format_ARGB32));
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

// The images are sorted by area, so the last is the largest, and its size counts as the size of
// the icon.
int TIcon::Width() const
{
    return FImages.empty() ? 0 : FImages.back().width();
}

int TIcon::Height() const
{
    return FImages.empty() ? 0 : FImages.back().height();
}

// The size follows from the images held, so it cannot be set; SetHeight refuses in the same way.
void TIcon::SetWidth(int)
{
    throw EInvalidGraphicOperation(LoadResString(GraphicsConsts::SChangeIconSize));
}

void TIcon::SetHeight(int)
{
    throw EInvalidGraphicOperation(LoadResString(GraphicsConsts::SChangeIconSize));
}

// Decodes a picture held in memory. A failed read gives a null image and no exception, so callers
// have to test the result.
QImage ReadPicture(const QByteArray& Data, const QByteArray& Format)
{
    QBuffer buffer;
    buffer.setData(Data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, Format);
    // The toolkit's readers measure a picture as this does, but their own
    // default differs from release to release.
    reader.setAllocationLimit(int(PictureLimitBytes >> 20));
    return reader.read();
}

namespace {

VORLANE_RESOURCESTRING(SInvalidIcon, "Icon image is not valid");

// Marked noreturn because the checks below rely on it: code after a failed test is never reached.
[[noreturn]] void invalidIcon()
{
    throw EInvalidGraphic(LoadResString(SInvalidIcon));
}

// Built from single bytes, so it works at any alignment and on any byte order: 0x28, 0x00 reads as
// 40.
uint32_t icoLE16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t icoLE32(const uint8_t* p) { return icoLE16(p) | icoLE16(p + 2) << 16; }

void icoPut16(QByteArray& a, uint32_t v)
{
    a.append(char(v & 0xFF));
    a.append(char(v >> 8 & 0xFF));
}
void icoPut32(QByteArray& a, uint32_t v)
{
    icoPut16(a, v & 0xFFFF);
    icoPut16(a, v >> 16);
}

constexpr int64_t icoMaxSide = 1024;  // larger "icons" are damage, not pictures

// One device-independent bitmap entry: the colour rows (bottom-up), then
// the one-bit mask of the see-through pixels. Every row is checked to lie
// inside the entry before it is read.
QImage readIconDib(const uint8_t* p, int64_t size)
{
    // The fixed header fields read below lie within these 40 bytes, so this test has to come
    // first.
    if (size < 40)
        invalidIcon();
    const int64_t headerSize = icoLE32(p);
    const int64_t width = int32_t(icoLE32(p + 4));
    // The stored height counts colour rows and mask rows together: an icon 32 pixels high holds
    // 64. Read as signed, so a negative height is refused below.
    const int64_t doubleHeight = int32_t(icoLE32(p + 8));
    const uint32_t bits = icoLE16(p + 14);
    const uint32_t compression = icoLE32(p + 16);
    uint32_t colours = icoLE32(p + 32);
    if (headerSize < 40 || headerSize > size || width <= 0 || width > icoMaxSide || doubleHeight <= 0 ||
        doubleHeight / 2 <= 0 || doubleHeight / 2 > icoMaxSide || compression != 0)
        invalidIcon();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        invalidIcon();
    // Above 8 bits there is no palette to skip. Below that, a count of 0 or one too large for the
    // depth means a full palette: 16 entries for 4 bits.
    if (bits > 8)
        colours = 0;
    else if (colours == 0 || colours > (1u << bits))
        colours = 1u << bits;
    const int64_t height = doubleHeight / 2;
    // Rows are padded to whole 4-byte units. A width of 17 at 4 bits is 68 bits, so 99 / 32 = 3
    // units or 12 bytes; its mask row takes 4 bytes.
    const int64_t stride = (width * bits + 31) / 32 * 4;
    const int64_t maskStride = (width + 31) / 32 * 4;
    const int64_t paletteAt = headerSize;
    // The palette follows the header, whose stated size may exceed 40, with 4 bytes for each
    // colour. The sums are 64-bit and the sides limited to icoMaxSide, so they cannot overflow.
    const int64_t pixelsAt = paletteAt + int64_t(colours) * 4;
    const int64_t maskAt = pixelsAt + stride * height;
    // A 32-bit entry may leave out its mask (the alpha says it all).
    const bool hasMask = maskAt + maskStride * height <= size;
    // maskAt is also the end of the colour rows, so this one test covers the palette and the
    // pixels, and the loops below need no further checks.
    if (maskAt > size || (bits != 32 && !hasMask))
        invalidIcon();
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull())
        invalidIcon();
    bool anyAlpha = false;
    for (int64_t y = 0; y < height; ++y) {
        // The rows are stored bottom-up, so image row 0 is the last one in the entry.
        const uint8_t* row = p + pixelsAt + (height - 1 - y) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (int64_t x = 0; x < width; ++x) {
            QRgb c = 0;
            if (bits == 32) {
                const uint8_t* q = row + x * 4;
                // Stored as blue, green, red, alpha. Whether any alpha is non-zero decides below
                // if the mask is needed.
                c = qRgba(q[2], q[1], q[0], q[3]);
                anyAlpha = anyAlpha || q[3] != 0;
            } else if (bits == 24) {
                const uint8_t* q = row + x * 3;
                c = qRgb(q[2], q[1], q[0]);
            } else {
                const int64_t bit = x * bits;
                // Pixels are packed from the high bits down. At 4 bits, pixel 0 is shifted by 4
                // and pixel 1 by 0, so the first takes the high half of the byte and the second
                // the low half.
                const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // A short palette may not cover every index the pixels can hold; those beyond it
                // turn black instead of reading past the palette.
                if (index < colours) {
                    const uint8_t* q = p + paletteAt + index * 4;
                    c = qRgb(q[2], q[1], q[0]);
                } else {
                    c = qRgb(0, 0, 0);
                }
            }
            out[x] = c;
        }
    }
    // Old 32-bit entries without alpha, and all others, take the mask.
    if (hasMask && (bits != 32 || !anyAlpha))
        for (int64_t y = 0; y < height; ++y) {
            const uint8_t* row = p + maskAt + (height - 1 - y) * maskStride;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
            for (int64_t x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted right by
                // 5.
                const bool clear = (row[x / 8] >> (7 - x % 8)) & 1;
                // A set bit makes the pixel fully transparent. Otherwise it is made opaque, which
                // 32-bit pixels need here because their alpha is zero throughout.
                out[x] = clear ? 0u : (out[x] | 0xFF000000u);
            }
        }
    return image;
}

// Writes the layout that readIconDib reads: a 40-byte header, 32-bit rows bottom-up, then the
// mask. The rows are read as QRgb, so the image must be in ARGB32.
QByteArray iconDib(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    const int maskStride = (w + 31) / 32 * 4;
    QByteArray dib;
    icoPut32(dib, 40);
    icoPut32(dib, uint32_t(w));
    // Doubled because the height covers the mask rows too.
    icoPut32(dib, uint32_t(h * 2));
    icoPut16(dib, 1);
    icoPut16(dib, 32);
    icoPut32(dib, 0);
    // The size of pixels and mask together: for 16 by 16 that is (64 + 4) * 16 = 1088 bytes.
    icoPut32(dib, uint32_t((w * 4 + maskStride) * h));
    // Four zero fields complete the 40 bytes of the header; the palette count among them stays
    // zero, as 32-bit pixels have no palette.
    for (int i = 0; i < 4; ++i)
        icoPut32(dib, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            dib.append(char(qBlue(in[x])));
            dib.append(char(qGreen(in[x])));
            dib.append(char(qRed(in[x])));
            dib.append(char(qAlpha(in[x])));
        }
    }
    // Only fully transparent pixels get a mask bit, highest bit first: pixel 10 sets 0x20 in byte
    // 1. Partly transparent ones stay unmasked and rely on their alpha.
    for (int y = h - 1; y >= 0; --y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x)
            if (qAlpha(in[x]) == 0)
                row[x / 8] = char(uint8_t(row[x / 8]) | (0x80 >> (x % 8)));
        dib.append(row);
    }
    return dib;
}

}  // namespace

// An icon file: a directory of entries, each a device-independent bitmap
// with its mask or a PNG. The directory's offsets and sizes are checked
// against the bytes present before anything is read; a damaged file
// leaves the icon as it was.
void TIcon::LoadFromStream(TStream* Stream)
{
    const int64_t start = Stream->Position();
    const int64_t available = Stream->Size() - start;
    uint8_t head[6];
    // Six bytes: a zero, the type, which is 1 for icons, and the number of entries, which must not
    // be 0. A short read is refused as well.
    if (Stream->Read(head, 6) != 6 || icoLE16(head) != 0 || icoLE16(head + 2) != 1 || icoLE16(head + 4) == 0)
        invalidIcon();
    const int64_t count = icoLE16(head + 4);
    const int64_t directorySize = 6 + 16 * count;
    if (directorySize > available)
        invalidIcon();
    QByteArray directory(qsizetype(16 * count), Qt::Uninitialized);
    Stream->ReadBuffer(directory.data(), 16 * count);
    const auto* dir = reinterpret_cast<const uint8_t*>(directory.constData());
    // Grows to the furthest byte an entry uses. Only that much is read, and the stream is left
    // just behind it, so data that follows the icon stays available.
    int64_t end = directorySize;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t bytes = icoLE32(dir + i * 16 + 8);
        const int64_t offset = icoLE32(dir + i * 16 + 12);
        // An entry must start behind the directory and end within the stream. Both numbers come
        // from 32-bit fields, so their 64-bit sum cannot overflow.
        if (bytes <= 0 || offset < directorySize || offset + bytes > available)
            invalidIcon();
        end = std::max(end, offset + bytes);
    }
    QByteArray file(qsizetype(end), Qt::Uninitialized);
    // Back to the beginning, so that the directory's offsets, which count from the start of the
    // icon, index the buffer directly.
    Stream->SetPosition(start);
    Stream->ReadBuffer(file.data(), end);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.constData());

    // Collects the images apart from this icon; an exception on any entry leaves the current
    // images alone.
    TIcon loaded;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t size = icoLE32(dir + i * 16 + 8);
        const int64_t offset = icoLE32(dir + i * 16 + 12);
        static const uint8_t pngSignature[4] = {0x89, 'P', 'N', 'G'};
        if (size >= 8 && std::memcmp(bytes + offset, pngSignature, 4) == 0) {
            TMemoryStream entry;
            entry.WriteBuffer(bytes + offset, size);
            entry.SetPosition(0);
            TPngImage png;
            // A broken PNG is reported with the icon's own message; exceptions of other types pass
            // through unchanged.
            try {
                png.LoadFromStream(&entry);
            } catch (const EInvalidGraphic&) {
                invalidIcon();
            }
            if (png.Width() > icoMaxSide || png.Height() > icoMaxSide)
                invalidIcon();
            // AddImage sorts by area and keeps one image for a size, so when two entries have the
            // same size the later one wins.
            loaded.AddImage(png.ToImage());
        } else {
            loaded.AddImage(readIconDib(bytes + offset, size));
        }
    }
    // Only the images are taken over, so this icon keeps its own listener, and Changed below
    // reports one change for the whole file.
    FImages = std::move(loaded.FImages);
    Stream->SetPosition(start + end);
    Changed();
}

// Every size, smallest first: bitmaps with an alpha channel and a mask
// below 256 pixels, PNG from 256 pixels on (as icon files hold them).
void TIcon::SaveToStream(TStream* Stream) const
{
    if (FImages.empty())
        return;
    // The entries are encoded first, because the directory written ahead of them needs their
    // sizes.
    std::vector<QByteArray> entries;
    for (const QImage& image : FImages) {
        if (image.width() >= 256 || image.height() >= 256) {
            TPngImage png;
            png.SetImage(image);
            TMemoryStream s;
            png.SaveToStream(&s);
            entries.emplace_back(static_cast<const char*>(s.Memory()), qsizetype(s.Size()));
        } else {
            entries.push_back(iconDib(image));
        }
    }
    QByteArray file;
    icoPut16(file, 0);
    icoPut16(file, 1);
    icoPut16(file, uint32_t(FImages.size()));
    // The first entry starts right behind the directory: with two images at 6 + 32 = 38.
    uint32_t offset = uint32_t(6 + 16 * FImages.size());
    for (size_t i = 0; i < FImages.size(); ++i) {
        const QImage& image = FImages[i];
        // One byte cannot hold 256, so 0 stands for 256 and above; the true size is in the PNG
        // itself.
        file.append(char(image.width() >= 256 ? 0 : image.width()));
        file.append(char(image.height() >= 256 ? 0 : image.height()));
        file.append(char(0));
        file.append(char(0));
        icoPut16(file, 1);
        icoPut16(file, 32);
        icoPut32(file, uint32_t(entries[i].size()));
        icoPut32(file, offset);
        offset += uint32_t(entries[i].size());
    }
    for (const QByteArray& e : entries)
        file.append(e);
    Stream->WriteBuffer(file.constData(), file.size());
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) const
{
    if (ACanvas == nullptr || FImages.empty() || Rect.Width() <= 0 || Rect.Height() <= 0)
        return;
    // The image arrives already scaled to the rectangle. The bare handle is used, since pen, brush
    // and font play no part.
    DrawImage(ACanvas->Handle(), Rect, ImageForSize(Rect.Width(), Rect.Height()));
}

QImage TIcon::ToImage() const
{
    return FImages.empty() ? QImage() : FImages.back();
}

// Copies the images only. The listener is not copied; a picture that takes the clone attaches its
// own.
std::unique_ptr<TGraphic> TIcon::clone() const
{
    auto copy = std::make_unique<TIcon>();
    copy->FImages = FImages;
    return copy;
}

// Keeps the two rules the other methods count on: one image for a size, and order by rising area.
// A null image is ignored.
void TIcon::AddImage(const QImage& Image)
{
    if (Image.isNull())
        return;
    const QImage image = Image.convertToFormat(QImage::Format_ARGB32);
    std::erase_if(FImages, [&](const QImage& i) { return i.size() == image.size(); });
    // Inserted before the first larger area, so images of equal area but different shape, such as
    // 16 by 64 and 32 by 32, stay in the order they were added.
    const auto at = std::find_if(FImages.begin(), FImages.end(), [&](const QImage& i) {
        return i.width() * i.height() > image.width() * image.height();
    });
    FImages.insert(at, image);
    Changed();
}

void TIcon::Clear()
{
    if (FImages.empty())
        return;
    FImages.clear();
    Changed();
}

// Takes the first image that covers the wanted size in both directions, otherwise the largest, and
// scales it. With 16, 32 and 48 pixel images, a request for 24 shrinks the 32, and one for 64
// enlarges the 48. An empty icon or a size of zero or less gives a null image.
QImage TIcon::ImageForSize(int AWidth, int AHeight) const
{
    if (FImages.empty() || AWidth <= 0 || AHeight <= 0)
        return QImage();
    const QImage* pick = &FImages.back();
    for (const QImage& image : FImages)
        if (image.width() >= AWidth && image.height() >= AHeight) {
            pick = &image;
            break;
        }
    // An exact match is returned as it is, without the smoothing that scaling would bring.
    if (pick->width() == AWidth && pick->height() == AHeight)
        return *pick;
    return pick->scaled(AWidth, AHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
