/*
 * Keeps a registry of products with their named resource strings, and supplies helpers for text
 * conversion, variants, streams, locale values and bitmap pixels. A product fills its own sorted
 * name list through a callback while it is being constructed, and the repository, created on first
 * use, owns the products. Code-page conversions meet in one iconv pass, while UTF-8 goes through
 * Qt directly; the variant helpers build on both with CP_ACP. The bitmap helpers exchange pixels
 * as 32-bit entries with alpha in the high byte. The repository is the state shared between calls,
 * and its release is handed to the startup list.
 */
#include "ui/foundation/vxCore.h"

#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/LocaleFormats.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Startup.h"

// ---- resource strings ------------------------------------------------------------

TvxProductResourceStrings::TvxProductResourceStrings(const String& AName,
                                                     const TvxAddResourceStringsProc& AAddStringsProc)
    : FName(AName)
{
    // The callback receives a half-registered product: its name and empty list are ready for Add,
    // but the repository does not hold it yet.
    if (AAddStringsProc)
        AAddStringsProc(this);
}

namespace {

// Must ignore case exactly as the equality tests in Add and IndexOf do; otherwise lower_bound
// could stop at the wrong place and miss an existing name.
bool nameLess(const std::pair<String, const TResStringRec*>& a, const String& b)
{
    return a.first.compare(b, Qt::CaseInsensitive) < 0;
}

}  // namespace

void TvxProductResourceStrings::Add(const String& AResStringName, const TResStringRec* AResString)
{
    // The lower bound serves both as the duplicate check and as the insertion point, which keeps
    // FNames sorted for the binary searches.
    auto it = std::lower_bound(FNames.begin(), FNames.end(), AResStringName, nameLess);
    if (it != FNames.end() && it->first.compare(AResStringName, Qt::CaseInsensitive) == 0)
        return;  // the first address stays
    FNames.insert(it, {AResStringName, AResString});
}

// Gives -1 for an unknown name. An index holds only until the next Add, since a name inserted
// before it shifts it up by one.
int TvxProductResourceStrings::IndexOf(const String& AResStringName) const
{
    auto it = std::lower_bound(FNames.begin(), FNames.end(), AResStringName, nameLess);
    if (it != FNames.end() && it->first.compare(AResStringName, Qt::CaseInsensitive) == 0)
        return int(it - FNames.begin());
    return -1;
}

TvxResourceStringsRepository::~TvxResourceStringsRepository() = default;

void TvxResourceStringsRepository::RegisterProduct(const String& AProductName,
                                                   const TvxAddResourceStringsProc& AAddStringsProc)
{
    // Names are not checked for duplicates: registering a product twice gives two entries, and
    // each UnregisterProduct removes the earliest one left.
    FProducts.push_back(std::make_unique<TvxProductResourceStrings>(AProductName, AAddStringsProc));
}

void TvxResourceStringsRepository::UnregisterProduct(const String& AProductName)
{
    // Product names must match exactly, case included, unlike resource names. An unknown name is
    // ignored.
    auto it = std::find_if(FProducts.begin(), FProducts.end(),
                           [&](const auto& p) { return p->Name() == AProductName; });
    if (it != FProducts.end())
        FProducts.erase(it);
}

void TvxResourceStringsRepository::AddListener(IvxResourceStringsListener* AListener)
{
    // A listener is held once however often it is added, so a single RemoveListener is enough.
    if (std::find(FListeners.begin(), FListeners.end(), AListener) == FListeners.end())
        FListeners.push_back(AListener);
}

void TvxResourceStringsRepository::RemoveListener(IvxResourceStringsListener* AListener)
{
    std::erase(FListeners, AListener);
}

namespace {

// The unit's one global, as the library defines it (main thread only).
std::unique_ptr<TvxResourceStringsRepository>& repository()
{
    // Returned by reference so that callers can fill and reset the pointer itself, not just use
    // the object.
    static std::unique_ptr<TvxResourceStringsRepository> instance;
    return instance;
}

}  // namespace

TvxResourceStringsRepository* GetResourceStringsRepository()
{
    // A call after the reset in AddvxCoreUnit builds a new, empty repository, so pointers obtained
    // before the reset must not be kept.
    if (repository() == nullptr)
        repository() = std::make_unique<TvxResourceStringsRepository>();
    return repository().get();
}

void AddvxCoreUnit(TStartupList& AList)
{
    AList.Add(QStringLiteral("vxCore"), {}, [] { repository().reset(); });
}

// ---- strings, characters and variants -----------------------------------------------

AnsiString AnsiStringToHex(const AnsiString& AString)
{
    return AString.toHex().toUpper();
}

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

AnsiString HexToAnsiString(const AnsiString& AString)
{
    // Two digits make one byte, and an odd last digit is dropped: "4A6" gives the single byte 4 *
    // 16 + 10 = 74.
    AnsiString result(AString.size() / 2, '\0');
    for (qsizetype i = 0; i < result.size(); ++i) {
        const int hi = hexDigit(AString[2 * i]), lo = hexDigit(AString[2 * i + 1]);
        if (hi < 0 || lo < 0)
            break;  // the rest stays zero
        result[i] = char(hi * 16 + lo);
    }
    return result;
}

bool IsCharInSet(QChar C, const TvxCharSet& ACharSet)
{
    // The range test comes first because the set is indexed by code; characters from 256 up are
    // never members.
    return C.unicode() < 256 && ACharSet.test(C.unicode());
}

// Builds a mask in which several flags can be set at once: 'A' gets C1_DEFINED, C1_UPPER,
// C1_XDIGIT and C1_ALPHA, and a tab gets C1_DEFINED, C1_SPACE, C1_CNTRL and C1_BLANK. An
// unassigned character gives 0, without even C1_DEFINED.
uint16_t GetCharType(QChar C)
{
    const ushort u = C.unicode();
    if (C.category() == QChar::Other_NotAssigned)
        return 0;
    uint16_t t = C1_DEFINED;
    if (C.isUpper())
        t |= C1_UPPER;
    if (C.isLower())
        t |= C1_LOWER;
    if (C.isDigit())
        t |= C1_DIGIT;
    if (C.isSpace() || (u >= 0x09 && u <= 0x0D))
        t |= C1_SPACE;
    if (C.isPunct() || C.isSymbol())
        t |= C1_PUNCT;
    if (C.category() == QChar::Other_Control)
        t |= C1_CNTRL;
    if (u == ' ' || u == '\t' || C.category() == QChar::Separator_Space)
        t |= C1_BLANK;
    // Hexadecimal digits are ASCII only, whereas C1_DIGIT above also accepts the decimal digits of
    // other scripts.
    if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))
        t |= C1_XDIGIT;
    if (C.isLetter())
        t |= C1_ALPHA;
    return t;
}

// Fixed rather than asked of the host, so CP_ACP conversions give the same bytes on every machine.
uint32_t GetACP() { return CP_WINDOWS1252; }

namespace {

QByteArray codePageName(uint32_t cp)
{
    // CP_ACP is replaced before the name is built, since it is a placeholder and not a page iconv
    // knows. Page 1251, for example, becomes "CP1251".
    if (cp == CP_ACP)
        cp = GetACP();
    if (cp == CP_UTF8)
        return "UTF-8";
    return "CP" + QByteArray::number(cp);
}

// One iconv pass; empty on any failure.
QByteArray convert(const char* from, const char* to, const QByteArray& in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return {};
    // Four output bytes per input byte plus a margin, because the single pass never grows the
    // buffer; running out of room counts as failure.
    QByteArray out(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // iconv also reports an invalid or cut-off sequence as -1. Whatever was converted up to there
    // is dropped, so callers never see partial text.
    if (r == size_t(-1))
        return {};
    // dstLeft is the unused room. Two Latin letters turned into UTF-16 start with 24 bytes, leave
    // 20 and are cut to 4.
    out.truncate(out.size() - qsizetype(dstLeft));
    return out;
}

}  // namespace

String MultiByteToWideString(const AnsiString& S, uint32_t ACodePage, int ALength)
{
    // A negative ALength takes the whole string; otherwise it counts bytes, not characters.
    const AnsiString part = ALength < 0 ? S : S.left(ALength);
    if (part.isEmpty())
        return {};
    if (ACodePage == CP_UTF8)
        return String::fromUtf8(part);
    // The byte order is named explicitly so that iconv writes no byte order mark, which would
    // become a stray first character.
    const QByteArray utf16 = convert(codePageName(ACodePage).constData(), "UTF-16LE", part);
    return String(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

AnsiString WideToMultiByteString(const String& S, uint32_t ACodePage, int ALength)
{
    // Here ALength counts UTF-16 units, not bytes of the result.
    const String part = ALength < 0 ? S : S.left(ALength);
    if (part.isEmpty())
        return {};
    if (ACodePage == CP_UTF8)
        return part.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(part.utf16()), part.size() * 2);
    return convert("UTF-16LE", codePageName(ACodePage).constData(), utf16);
}

bool VarIsBlob(const Variant& V)
{
    const TVarType t = V.VType();
    return t == varString || t == varUString || t == varOleStr || (VarIsArray(V));
}

AnsiString VariantToAnsiString(const Variant& V)
{
    // Arrays are taken first as raw bytes and byte strings pass unchanged; other values, numbers
    // included, are turned into text and then encoded in CP_ACP.
    if (VarIsArray(V))
        return VarArrayToBytes(V);
    if (V.VType() == varString)
        return V.AsAnsiString();
    return WideToMultiByteString(VarToStr(V), CP_ACP);
}

String VariantToWideString(const Variant& V)
{
    // Wide strings return directly, because the detour through CP_ACP below cannot carry
    // characters outside that page.
    if (V.VType() == varUString || V.VType() == varOleStr)
        return V.AsString();
    return MultiByteToWideString(VariantToAnsiString(V), CP_ACP);
}

String VariantToString(const Variant& V) { return VariantToWideString(V); }

AnsiString StreamToAnsiString(TMemoryStream* AStream)
{
    // The buffer is sized for the whole stream, but reading starts at the current position: a
    // 10-byte stream at position 4 gives 6 bytes after the truncation.
    AnsiString result(AStream->Size(), '\0');
    const int64_t got = AStream->Read(result.data(), result.size());
    result.truncate(std::max<int64_t>(0, got));
    return result;
}

void AnsiStringToStream(TStream* AStream, const AnsiString& S)
{
    // Writes the bare bytes with no length prefix, so a reader must know where they end.
    if (!S.isEmpty())
        AStream->WriteBuffer(S.constData(), S.size());
}

void SwapIntegers(int& A, int& B) { std::swap(A, B); }

int GetFirstDayOfWeek()
{
    // Qt numbers Monday 1 ... Sunday 7.
    return int(QLocale().firstDayOfWeek()) % 7;
}

// Returns ADefault when the locale has no value for AType, which includes types that are not
// handled in the switch.
String GetLocaleInfoString(const QLocale& ALocale, TLocaleInfoType AType, const String& ADefault)
{
    const TFormatSettings s = LocaleFormatSettings(ALocale);
    String value;
    switch (AType) {
    case LOCALE_SLIST: value = String(s.ListSeparator); break;
    case LOCALE_SDECIMAL: value = String(s.DecimalSeparator); break;
    case LOCALE_STHOUSAND: value = String(s.ThousandSeparator); break;
    case LOCALE_SCURRENCY: value = s.CurrencyString; break;
    case LOCALE_SDATE: value = String(s.DateSeparator); break;
    case LOCALE_STIME: value = String(s.TimeSeparator); break;
    case LOCALE_SSHORTDATE: value = s.ShortDateFormat; break;
    case LOCALE_SLONGDATE: value = s.LongDateFormat; break;
    case LOCALE_STIMEFORMAT: value = s.LongTimeFormat; break;
    case LOCALE_S1159: value = s.TimeAMString; break;
    case LOCALE_S2359: value = s.TimePMString; break;
    // Qt numbers Monday 1 ... Sunday 7.
    case LOCALE_IFIRSTDAYOFWEEK: value = String::number(int(ALocale.firstDayOfWeek()) - 1); break;
    // The host keeps neither a calendar kind nor a first-week rule.
    case LOCALE_ICALENDARTYPE: case LOCALE_IFIRSTWEEKOFYEAR: break;
    }
    // An unset separator arrives as a one-character string holding a null, so testing for
    // emptiness would not detect it.
    for (const QChar c : value)
        if (!c.isNull())
            return value;
    return ADefault;
}

// ---- text-stream signatures --------------------------------------------------------

namespace {
constexpr char unicodeSignature[6] = {'V', 'X', 'U', 'F', 'M', 'T'};
constexpr char ansiSignature[6] = {'V', 'X', 'A', 'F', 'M', 'T'};
}  // namespace

// True only for the Unicode signature. Either signature is consumed, so reading continues at the
// text; with any other content the position is restored and the bytes stay readable.
bool ReadStreamFormatSignature(TStream* AStream)
{
    const int64_t pos = AStream->Position();
    if (AStream->Size() - pos < 6)
        return false;
    char buffer[6];
    if (AStream->Read(buffer, 6) != 6) {
        AStream->SetPosition(pos);
        return false;
    }
    if (std::memcmp(buffer, unicodeSignature, 6) == 0)
        return true;
    if (std::memcmp(buffer, ansiSignature, 6) != 0)
        AStream->SetPosition(pos);
    return false;
}

void WriteStreamFormatSignature(TStream* AStream) { AStream->WriteBuffer(unicodeSignature, 6); }

TvxStream::TvxStream(TStream* AStream) : FStream(AStream), FIsUnicode(ReadStreamFormatSignature(AStream)) {}

// ---- bitmap pixels ---------------------------------------------------------------

int GetBitmapBitCount(const TBitmap* ABitmap)
{
    switch (ABitmap->PixelFormat()) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    // 15-bit pixels occupy 16 bits of storage, and formats not listed count as 32.
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
    }
}

namespace {

// The pixels as 32-bit entries, top row first: 32-bit bitmaps give their
// four bytes unchanged, the others their colour with 0 in the fourth byte.
TRGBColors topDownColors(const TBitmap* b)
{
    const int w = b->Width(), h = b->Height();
    TRGBColors colors(size_t(w) * size_t(h));
    if (b->PixelFormat() == pf32bit) {
        for (int y = 0; y < h; ++y)
            std::memcpy(&colors[size_t(y) * size_t(w)], b->ScanLine(y), size_t(w) * 4);
        return colors;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            colors[size_t(y) * size_t(w) + size_t(x)] = MakeRGBQuad(b->Pixels(x, y), 0);
    return colors;
}

}  // namespace

bool ReadBitmapColors(const TBitmap* ABitmap, TRGBColors& AColors, bool ATopDown)
{
    if (ABitmap == nullptr || ABitmap->Empty())
        return false;
    AColors = topDownColors(ABitmap);
    if (!ATopDown) {
        const size_t w = size_t(ABitmap->Width());
        // Swaps rows from the outside in: with height 5, rows 0 and 4, then 1 and 3, while row 2
        // stays.
        for (size_t top = 0, bottom = size_t(ABitmap->Height()) - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(AColors.begin() + ptrdiff_t(top * w), AColors.begin() + ptrdiff_t((top + 1) * w),
                             AColors.begin() + ptrdiff_t(bottom * w));
    }
    return true;
}

bool WriteBitmapColors(TBitmap* ABitmap, const TRGBColors& AColors, bool ATopDown)
{
    if (ABitmap == nullptr || ABitmap->Empty())
        return false;
    const size_t w = size_t(ABitmap->Width()), h = size_t(ABitmap->Height());
    // Checked before the format changes, so a buffer that is too small leaves the bitmap
    // untouched. Surplus entries are ignored.
    if (AColors.size() < w * h)
        return false;
    if (ABitmap->PixelFormat() != pf32bit)
        ABitmap->SetPixelFormat(pf32bit);
    for (size_t y = 0; y < h; ++y) {
        // For bottom-up input the rows are mirrored: with height 3, bitmap row 0 takes buffer row
        // 2.
        const size_t row = ATopDown ? y : h - 1 - y;
        std::memcpy(ABitmap->ScanLine(int(y)), &AColors[row * w], w * 4);
    }
    return true;
}

void CopyBitmapScanlines(const TBitmap* ABitmap, TRGBColors& AColors)
{
    if (ABitmap == nullptr || ABitmap->PixelFormat() != pf32bit)
        return;
    const size_t w = size_t(ABitmap->Width()), h = size_t(ABitmap->Height());
    // Resizes only on a size change, so a caller can reuse one buffer for bitmaps of equal size.
    // Rows are stored top first.
    if (AColors.size() != w * h)
        AColors.resize(w * h);
    for (size_t y = 0; y < h; ++y)
        std::memcpy(&AColors[y * w], ABitmap->ScanLine(int(y)), w * 4);
}

uint32_t MakeRGBQuad(TColor AColor, uint8_t AAlpha)
{
    const uint32_t rgb = uint32_t(ColorToRGB(AColor));
    // Exchanges red and blue, since TColor keeps red in the low byte: 0x00332211 with alpha 0x80
    // becomes 0x80112233.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF) | (uint32_t(AAlpha) << 24);
}

bool BitmapHasAlpha(const TBitmap* ABitmap)
{
    if (ABitmap == nullptr || GetBitmapBitCount(ABitmap) < 32)
        return false;
    TRGBColors colors;
    if (!ReadBitmapColors(ABitmap, colors, false))
        return false;
    // One non-zero fourth byte is enough. A 32-bit bitmap whose fourth bytes are all 0 counts as
    // having no alpha.
    return std::any_of(colors.begin(), colors.end(), [](uint32_t c) { return (c >> 24) != 0; });
}
