/*
 * Converts, compares and serialises variant values, each of which pairs a type code with a
 * payload. Most numeric conversions go through one intermediate number that is an exact integer,
 * exact currency ticks or a double; currency, decimal and text conversions take their own routes
 * where a double would lose digits. Comparison first sorts both operands into broad kinds and then
 * picks the common form in which to compare them. Arrays are either a byte string or a shared list
 * of variants, which is copied before a write when others hold it too. The stream form puts a tag
 * byte before each value, and its reader and writer must agree on every tag.
 */
#include "platform/rtl/Variant.h"
#include "platform/rtl/StreamBounds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/rtl/ResString.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"

using namespace RtlConsts;

// Gives the helpers below access to a variant's type code and payload. The code and the payload's
// C++ type must match, because readers choose their std::get by the code and it throws
// std::bad_variant_access for another alternative.
struct VariantAccess {
    using TData = Variant::TData;
    using TArrayRef = Variant::TArrayRef;

    // T selects the payload alternative, so callers must pass the exact type: int64_t for integers
    // and error codes, double for dates.
    template <class T>
    static Variant make(TVarType vt, T value)
    {
        Variant v;
        v.FVType = vt;
        v.FData.template emplace<T>(std::move(value));
        return v;
    }
    static const TData& data(const Variant& v) { return v.FData; }
    static TData& data(Variant& v) { return v.FData; }
};

namespace {

using TData = VariantAccess::TData;
using TArrayRef = VariantAccess::TArrayRef;

// An array's code is its element code with the array flag added. Most tests below compare against
// these two whole codes, as they are the only array forms handled here.
constexpr TVarType varByteArray = varArray | varByte;
constexpr TVarType varVariantArray = varArray | varVariant;
constexpr int64_t ticksPerUnit = 10000;

// Being noreturn, this and overflowError can end a function that has a result without a return
// statement after them.
[[noreturn]] void castError(TVarType from, TVarType to)
{
    throw EVariantTypeCastError(LoadResStringFmt(SVarTypeCouldNotConvert, {VarTypeAsText(from), VarTypeAsText(to)}));
}

[[noreturn]] void overflowError(TVarType from, TVarType to)
{
    throw EVariantOverflowError(LoadResStringFmt(SVarTypeConvertOverflow, {VarTypeAsText(from), VarTypeAsText(to)}));
}

// The codes whose payload is an int64_t number, whatever width the code names. Booleans and error
// codes are left out, so numberOf and stringOf treat them separately.
bool isIntegerType(TVarType vt)
{
    switch (vt) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

bool isTextType(TVarType vt)
{
    return vt == varOleStr || vt == varUString || vt == varString;
}

// Also serves varError, whose payload is an int64_t too.
int64_t intOf(const Variant& v) { return std::get<int64_t>(VariantAccess::data(v)); }
// Doubles and dates share the double payload; only varSingle holds a float.
double floatOf(const Variant& v)
{
    const TData& d = VariantAccess::data(v);
    return v.VType() == varSingle ? double(std::get<float>(d)) : std::get<double>(d);
}

// The caller must have checked isTextType. varString holds bytes that need decoding, while the
// other two text codes hold a String directly.
String textOf(const Variant& v)
{
    const TData& d = VariantAccess::data(v);
    if (v.VType() == varString)
        return LibraryText(std::get<AnsiString>(d));
    return std::get<String>(d);
}

// Rounding that does not depend on the floating-point environment.
long double roundHalfEven(long double x)
{
    long double r = std::round(x);
    // std::round takes ties away from zero, so a tie is redone on the halved value: 2.5 first
    // gives 3, then 2 * round(1.25) = 2, while 3.5 gives 2 * round(1.75) = 4.
    if (std::fabs(x - r) == 0.5L)
        r = 2.0L * std::round(x / 2.0L);
    return r;
}

// ---- currency ---------------------------------------------------------

enum class TDecimalResult { Ok, Syntax, Overflow };

// A plain decimal text ("-12.345", "1.5e3", '.' as the separator) to
// 1/10000 units, rounded half to even on the decimal digits themselves so
// that no binary approximation decides a tie.
TDecimalResult decimalToTicks(std::string_view s, int64_t& ticks)
{
    size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
        negative = s[pos++] == '-';
    // Digits from both sides of the point are gathered without it, and fractionDigits remembers
    // where it stood.
    std::string digits;
    int fractionDigits = 0;
    bool anyDigit = false;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        digits += s[pos++];
        anyDigit = true;
    }
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            digits += s[pos++];
            ++fractionDigits;
            anyDigit = true;
        }
    }
    // Either side of the point may be missing, so "5." and ".5" are accepted, but a lone "." or a
    // bare sign is not.
    if (!anyDigit)
        return TDecimalResult::Syntax;
    int64_t exponent = 0;
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
            negativeExponent = s[pos++] == '-';
        if (pos == s.size())
            return TDecimalResult::Syntax;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            // The exponent stops growing once it reaches 100000, far beyond what decides between
            // zero and overflow, so a long run of exponent digits cannot overflow it. The
            // remaining digits are still consumed, or they would count as a syntax error.
            if (exponent < 100000)
                exponent = exponent * 10 + (s[pos] - '0');
            ++pos;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (pos != s.size())
        return TDecimalResult::Syntax;

    // Zero is settled before the range check on the exponent, so "0e99999" gives 0 and not an
    // overflow.
    const size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        ticks = 0;
        return TDecimalResult::Ok;
    }
    digits.erase(0, firstNonZero);
    // value = digits * 10^shift ticks
    const int64_t shift = exponent - fractionDigits + 4;
    // The number of digits the tick value has before its own decimal point. "12.345" gives digits
    // 12345 and shift 1, so keep is 6 and the result is 123450 ticks.
    const int64_t keep = int64_t(digits.size()) + shift;
    // With leading zeros gone, 20 or more digits mean at least 10^19, beyond 64 bits. What remains
    // has at most 19 digits and fits the 128-bit magnitude; the exact limit is tested below.
    if (keep > 19)
        return TDecimalResult::Overflow;
    __int128 magnitude = 0;
    if (shift >= 0) {
        for (char c : digits)
            magnitude = magnitude * 10 + (c - '0');
        for (int64_t i = 0; i < shift; ++i)
            magnitude *= 10;
    } else if (keep >= 0) {
        // Only the leading digits count as whole ticks and the rest decide the rounding. "0.00035"
        // keeps 3 and drops a lone 5, a tie that makes the odd 3 into 4. With keep at 0 the
        // magnitude starts from 0; below 0 the value is under a tenth of a tick and stays 0.
        for (int64_t i = 0; i < keep; ++i)
            magnitude = magnitude * 10 + (digits[size_t(i)] - '0');
        const std::string_view dropped = std::string_view(digits).substr(size_t(keep));
        const char first = dropped[0];
        const bool restNonZero = dropped.find_first_not_of('0', 1) != std::string_view::npos;
        if (first > '5' || (first == '5' && (restNonZero || magnitude % 2 != 0)))
            ++magnitude;
    }
    // The negative side reaches one tick further than the positive one, so each sign has its own
    // limit.
    const __int128 limit = negative ? -__int128(std::numeric_limits<int64_t>::min())
                                    : __int128(std::numeric_limits<int64_t>::max());
    if (magnitude > limit)
        return TDecimalResult::Overflow;
    ticks = int64_t(negative ? -magnitude : magnitude);
    return TDecimalResult::Ok;
}

// The shortest text that reads back as the same binary value decides the
// rounding, so 0.00025 becomes 2 ticks as its text says, not 3 as its
// binary excess would.
template <class TFloat>
TDecimalResult floatToTicks(TFloat value, int64_t& ticks)
{
    // NaN and the infinities have no tick value and are reported as overflow, not as a syntax
    // error.
    if (!std::isfinite(value))
        return TDecimalResult::Overflow;
    char buffer[64];
    // std::to_chars ignores the locale and writes '.' as the separator, which is the form
    // decimalToTicks reads. A float keeps its own shortest text here, without being widened first.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return decimalToTicks(std::string_view(buffer, size_t(result.ptr - buffer)), ticks);
}

// Rounds ticks to whole units with ties to even. Division truncates towards zero and the remainder
// takes the sign of ticks, hence the two mirrored branches: 25000 stays at 2, 35000 becomes 4 and
// -15000 becomes -2.
int64_t ticksToInt(int64_t ticks)
{
    int64_t quotient = ticks / ticksPerUnit;
    const int64_t remainder = ticks % ticksPerUnit;
    const int64_t half = ticksPerUnit / 2;
    if (remainder > half || (remainder == half && quotient % 2 != 0))
        ++quotient;
    else if (remainder < -half || (remainder == -half && quotient % 2 != 0))
        --quotient;
    return quotient;
}

double ticksToDouble(int64_t ticks)
{
    return double(static_cast<long double>(ticks) / ticksPerUnit);
}

String ticksToText(int64_t ticks)
{
    const bool negative = ticks < 0;
    // Negating as unsigned also works for the lowest int64_t, which has no positive signed
    // counterpart.
    const uint64_t magnitude = negative ? 0 - uint64_t(ticks) : uint64_t(ticks);
    String text = String::number(magnitude / ticksPerUnit);
    uint64_t fraction = magnitude % ticksPerUnit;
    if (fraction != 0) {
        // The fraction is padded to four digits before trailing zeros go, since its leading zeros
        // carry the place value: 10050 ticks give fraction 50, then "0050", then "005", so the
        // text is 1.005 with the configured separator.
        String digits = String::number(fraction).rightJustified(4, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += FormatSettings.DecimalSeparator + digits;
    }
    return negative ? u'-' + text : text;
}

// ---- numbers ----------------------------------------------------------

// A number as the conversions and comparisons see it: exact integers and
// currency ticks stay exact.
struct TNumber {
    enum TKind { nkInt, nkFloat, nkCurr } Kind = nkInt;
    int64_t I = 0;  // the integer, or the ticks of a currency
    double D = 0;
};

// Tries the integer reading first, so that a large 64-bit text is not rounded through a double.
// Returns false for text that is no number, but raises an overflow error when the number is too
// big for a double; from and to serve only that message.
bool tryTextToNumber(const String& text, TVarType from, TVarType to, TNumber& number)
{
    const String trimmed = Trim(text);
    int64_t i = 0;
    if (TryStrToInt64(trimmed, i)) {
        number = {TNumber::nkInt, i, 0};
        return true;
    }
    long double x = 0;
    if (!TryStrToFloat(trimmed, x))
        return false;
    const auto d = double(x);
    // Only a finite number that turned infinite in the narrowing is an overflow; a text that
    // already reads as infinity passes.
    if (std::isinf(d) && !std::isinf(x))
        overflowError(from, to);
    number = {TNumber::nkFloat, 0, d};
    return true;
}

TNumber textToNumber(const Variant& v, TVarType to)
{
    TNumber number;
    if (!tryTextToNumber(textOf(v), v.VType(), to, number))
        castError(v.VType(), to);
    return number;
}

TDateTime stampDateOf(const Variant& v, TVarType to)
{
    TDateTime result = 0;
    if (!TrySQLTimeStampToDateTime(std::get<TSQLTimeStamp>(VariantAccess::data(v)), result))
        castError(varSQLTimeStamp, to);
    return result;
}

// The common entry for numeric conversions. Null, error codes and arrays fall through to the cast
// error, so callers that accept Null must test for it beforehand. The to argument only names the
// target in error messages.
TNumber numberOf(const Variant& v, TVarType to)
{
    const TVarType vt = v.VType();
    if (isIntegerType(vt))
        return {TNumber::nkInt, intOf(v), 0};
    switch (vt) {
    case varEmpty:
        return {};
    case varBoolean:
        // True counts as -1, not 1; VarCompareValue depends on this when it compares a Boolean
        // with a number.
        return {TNumber::nkInt, std::get<bool>(VariantAccess::data(v)) ? -1 : 0, 0};
    case varSingle:
    case varDouble:
    case varDate:
        return {TNumber::nkFloat, 0, floatOf(v)};
    case varCurrency:
        return {TNumber::nkCurr, std::get<TCurrency>(VariantAccess::data(v)).Ticks, 0};
    case varFMTBcd: {
        const TBcd& bcd = std::get<TBcd>(VariantAccess::data(v));
        int64_t i = 0;
        // A decimal that converts to Int64 stays an exact integer; any other becomes a double and
        // may lose digits. That is why ticksOf and bcdOf handle varFMTBcd before they would call
        // this.
        if (TryBcdToInt64(bcd, i))
            return {TNumber::nkInt, i, 0};
        return {TNumber::nkFloat, 0, BcdToDouble(bcd)};
    }
    case varSQLTimeStamp:
        return {TNumber::nkFloat, 0, stampDateOf(v, to)};
    default:
        if (isTextType(vt))
            return textToNumber(v, to);
        castError(vt, to);
    }
}

// Rounds floats and currency to the nearest integer with ties to even, then checks the caller's
// inclusive range. A double of 2.5 becomes 2, and 300 with the range of a byte raises the overflow
// error.
int64_t integerOf(const Variant& v, TVarType to, int64_t low, int64_t high)
{
    const TNumber n = numberOf(v, to);
    int64_t result = n.I;
    if (n.Kind == TNumber::nkCurr) {
        result = ticksToInt(n.I);
    } else if (n.Kind == TNumber::nkFloat) {
        const long double r = roundHalfEven(n.D);
        // The test must precede the cast, which is undefined for values outside int64_t. It is
        // written as a negated range so that NaN fails it too; 2^63 itself is excluded because the
        // highest int64_t is one less.
        if (!(r >= -0x1p63L && r < 0x1p63L))
            overflowError(v.VType(), to);
        result = int64_t(r);
    }
    if (result < low || result > high)
        overflowError(v.VType(), to);
    return result;
}

double doubleOf(const Variant& v, TVarType to)
{
    const TNumber n = numberOf(v, to);
    switch (n.Kind) {
    case TNumber::nkInt:
        return double(n.I);
    case TNumber::nkCurr:
        return ticksToDouble(n.I);
    case TNumber::nkFloat:
        break;
    }
    return n.D;
}

// Converts to currency units of 1/10000 without passing decimals or texts through a double first.
// Singles, decimals and texts are rounded on their decimal digits; everything else goes through
// numberOf.
int64_t ticksOf(const Variant& v)
{
    const TVarType vt = v.VType();
    int64_t ticks = 0;
    TDecimalResult result = TDecimalResult::Ok;
    if (vt == varSingle) {
        result = floatToTicks(std::get<float>(VariantAccess::data(v)), ticks);
    } else if (vt == varFMTBcd) {
        String plain = BcdToStr(std::get<TBcd>(VariantAccess::data(v)));
        // decimalToTicks knows only '.', so the configured separator is replaced before the call,
        // here and for texts below.
        plain.replace(FormatSettings.DecimalSeparator, u'.');
        result = decimalToTicks(plain.toStdString(), ticks);
    } else if (isTextType(vt)) {
        const String text = Trim(textOf(v));
        String plain = text;
        plain.replace(FormatSettings.DecimalSeparator, u'.');
        result = decimalToTicks(plain.toStdString(), ticks);
        if (result == TDecimalResult::Syntax) {
            // whatever else the float reader takes ("$1F" ...)
            TNumber n;
            if (!tryTextToNumber(text, vt, varCurrency, n))
                castError(vt, varCurrency);
            // The recursion goes one level deep, because the new variant is an integer or a double
            // and takes the last branch. "$1F" is read as 31 and becomes 310000 ticks.
            return ticksOf(n.Kind == TNumber::nkInt ? Variant(int64_t{n.I}) : Variant(n.D));
        }
    } else {
        const TNumber n = numberOf(v, varCurrency);
        switch (n.Kind) {
        case TNumber::nkCurr:
            return n.I;
        case TNumber::nkInt: {
            // The product is formed in 128 bits so that the range can be checked before it is
            // narrowed.
            const __int128 product = __int128(n.I) * ticksPerUnit;
            if (product < std::numeric_limits<int64_t>::min() || product > std::numeric_limits<int64_t>::max())
                overflowError(vt, varCurrency);
            return int64_t(product);
        }
        case TNumber::nkFloat:
            result = floatToTicks(n.D, ticks);
            break;
        }
    }
    if (result == TDecimalResult::Overflow)
        overflowError(vt, varCurrency);
    if (result == TDecimalResult::Syntax)
        castError(vt, varCurrency);
    return ticks;
}

// Reads "True" and "False" in either case, then takes any other text as a number, where non-zero
// means True. Text that is neither raises the cast error.
bool booleanOf(const Variant& v)
{
    const TVarType vt = v.VType();
    if (isTextType(vt)) {
        const String text = Trim(textOf(v));
        if (text.compare(u"True", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"False", Qt::CaseInsensitive) == 0)
            return false;
        TNumber n;
        if (!tryTextToNumber(text, vt, varBoolean, n))
            castError(vt, varBoolean);
        return n.Kind == TNumber::nkInt ? n.I != 0 : n.D != 0;
    }
    if (vt == varBoolean)
        return std::get<bool>(VariantAccess::data(v));
    const TNumber n = numberOf(v, varBoolean);
    // For currency this tests the ticks without rounding, so an amount of 0.0001 is already True.
    return n.Kind == TNumber::nkFloat ? n.D != 0 : n.I != 0;
}

// The shortest text that reads back as the same Single, so 0.1 shows as
// "0.1" and not as the digits of its double widening.
String singleToText(float value)
{
    if (!std::isfinite(value))
        return FloatToStr(value);
    char buffer[64];
    // The digits are the shortest for a float but are read back as a double, which FloatToStr then
    // formats. Widening the float directly would bring its binary error into the text.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    double widened = 0;
    std::from_chars(buffer, end, widened);
    return FloatToStr(widened);
}

// Empty gives an empty text, while Null, error codes and arrays raise the cast error. VarToStrDef
// therefore handles Null before it gets here.
String stringOf(const Variant& v, TVarType to)
{
    const TVarType vt = v.VType();
    if (isIntegerType(vt))
        return IntToStr(intOf(v));
    if (isTextType(vt))
        return textOf(v);
    switch (vt) {
    case varEmpty:
        return {};
    case varBoolean:
        return std::get<bool>(VariantAccess::data(v)) ? String::fromLatin1("True") : String::fromLatin1("False");
    case varSingle:
        return singleToText(std::get<float>(VariantAccess::data(v)));
    case varDouble:
        return FloatToStr(std::get<double>(VariantAccess::data(v)));
    case varCurrency:
        return ticksToText(std::get<TCurrency>(VariantAccess::data(v)).Ticks);
    case varDate:
        return DateTimeToStr(std::get<double>(VariantAccess::data(v)));
    case varFMTBcd:
        return BcdToStr(std::get<TBcd>(VariantAccess::data(v)));
    case varSQLTimeStamp:
        return DateTimeToStr(stampDateOf(v, to));
    default:
        castError(vt, to);
    }
}

// Bytes of a varString pass through unchanged; every other kind is converted to text and encoded
// as UTF-8.
AnsiString ansiOf(const Variant& v)
{
    if (v.VType() == varString)
        return std::get<AnsiString>(VariantAccess::data(v));
    return stringOf(v, varString).toUtf8();
}

// A text is tried as a date first and then as a plain number, which is used as the date value
// itself. Other kinds give their numeric value, except time stamps, which have their own
// conversion.
TDateTime dateOf(const Variant& v)
{
    const TVarType vt = v.VType();
    if (isTextType(vt)) {
        const String text = Trim(textOf(v));
        TDateTime result = 0;
        if (TryStrToDateTime(text, result))
            return result;
        TNumber n;
        if (!tryTextToNumber(text, vt, varDate, n))
            castError(vt, varDate);
        return n.Kind == TNumber::nkInt ? double(n.I) : n.D;
    }
    if (vt == varSQLTimeStamp)
        return stampDateOf(v, varDate);
    return doubleOf(v, varDate);
}

// Decimal conversions keep every digit a decimal can hold: integers,
// currency ticks and texts exactly, a double as its shortest text.
TBcd bcdOf(const Variant& v)
{
    const TVarType vt = v.VType();
    // The handlers at the end turn decimal library errors into the variant errors that callers
    // such as VarCompareScalars catch. The overflow handler stands first because C++ takes the
    // first handler that matches.
    try {
        if (vt == varFMTBcd)
            return std::get<TBcd>(VariantAccess::data(v));
        if (isTextType(vt)) {
            TBcd result;
            if (!TryStrToBcd(textOf(v), result))
                castError(vt, varFMTBcd);
            return result;
        }
        if (vt == varCurrency) {
            // Going through the text keeps all four decimals, where numberOf would give ticks that
            // IntegerToBcd would take for whole units.
            String text = ticksToText(std::get<TCurrency>(VariantAccess::data(v)).Ticks);
            return StrToBcd(text);
        }
        if (vt == varSingle)
            return StrToBcd(singleToText(std::get<float>(VariantAccess::data(v))));
        const TNumber n = numberOf(v, varFMTBcd);
        return n.Kind == TNumber::nkFloat ? DoubleToBcd(n.D) : IntegerToBcd(n.I);
    } catch (const EBcdOverflowException&) {
        overflowError(vt, varFMTBcd);
    } catch (const EBcdException&) {
        castError(vt, varFMTBcd);
    }
}

// ---- arrays -----------------------------------------------------------

void checkArray(const Variant& a)
{
    if (!VarIsArray(a))
        throw EVariantError(LoadResString(SVarNotArray));
}

// The argument must be an array already; checkIndex and the public functions make sure of that
// with checkArray. A byte array keeps its elements in the AnsiString payload, the other form in a
// shared list.
int elementCount(const Variant& a)
{
    const TData& d = VariantAccess::data(a);
    if (a.VType() == varByteArray)
        return int(std::get<AnsiString>(d).size());
    return int(std::get<TArrayRef>(d)->size());
}

void checkIndex(const Variant& a, int index)
{
    checkArray(a);
    if (index < 0 || index >= elementCount(a))
        throw EVariantBadIndexError(LoadResString(SVarArrayBounds));
}

Variant byteArrayToVariantArray(const Variant& a)
{
    const AnsiString& bytes = std::get<AnsiString>(VariantAccess::data(a));
    TVariantArray items;
    items.reserve(size_t(bytes.size()));
    // Without the cast a byte such as 0xFF could become -1 where char is signed; with it the
    // element is 255.
    for (char b : bytes)
        items.emplace_back(static_cast<unsigned char>(b));
    return VarArrayOf(items);
}

// ---- comparison -------------------------------------------------------

enum TCompareKind { ckEmpty, ckNull, ckNumber, ckBoolean, ckText, ckError, ckArray };

// The array flag is tested first because it is combined with an element code. Dates, time stamps,
// decimals and currency all count as numbers here; VarCompareValue separates them later.
TCompareKind compareKind(TVarType vt)
{
    if (vt & varArray)
        return ckArray;
    if (isTextType(vt))
        return ckText;
    switch (vt) {
    case varEmpty:
        return ckEmpty;
    case varNull:
        return ckNull;
    case varBoolean:
        return ckBoolean;
    case varError:
        return ckError;
    default:
        return ckNumber;
    }
}

template <class T>
TVariantRelationship relation(const T& a, const T& b)
{
    // Uses only "less than", so operands that cannot be ordered would come out as equal.
    // compareNumbers has to deal with NaN before it calls this.
    return a < b ? vrLessThan : b < a ? vrGreaterThan : vrEqual;
}

TVariantRelationship compareNumbers(const TNumber& a, const TNumber& b)
{
    // Two integers or two currencies share a scale and are compared directly in 64 bits.
    if (a.Kind == b.Kind && a.Kind != TNumber::nkFloat)
        return relation(a.I, b.I);
    if (a.Kind != TNumber::nkFloat && b.Kind != TNumber::nkFloat) {
        // an integer against currency ticks, exactly
        const __int128 x = a.Kind == TNumber::nkInt ? __int128(a.I) * ticksPerUnit : a.I;
        // The integer is scaled up to ticks: 1 becomes 10000 and equals a currency of 10000 ticks.
        // The 128-bit type leaves room for the largest int64_t times 10000.
        const __int128 y = b.Kind == TNumber::nkInt ? __int128(b.I) * ticksPerUnit : b.I;
        return relation(x, y);
    }
    // An int64 and a double both widen to long double without loss; a
    // currency meets a double as the double nearest to it, so 0.1 = 0.1.
    auto widen = [](const TNumber& n) -> long double {
        switch (n.Kind) {
        case TNumber::nkInt:
            return static_cast<long double>(n.I);
        case TNumber::nkCurr:
            return ticksToDouble(n.I);
        case TNumber::nkFloat:
            break;
        }
        return n.D;
    };
    const long double x = widen(a);
    const long double y = widen(b);
    // NaN is unequal to everything, itself included, and operator<=> reports it as unordered.
    if (std::isnan(x) || std::isnan(y))
        return vrNotEqual;
    return relation(x, y);
}

// A text against a date is read as a date text first, then as a number.
TNumber numberAgainst(const Variant& v, const Variant& other)
{
    if (isTextType(v.VType()) && IsDateVarType(other.VType()))
        return {TNumber::nkFloat, 0, dateOf(v)};
    return numberOf(v, other.VType());
}

}  // namespace

// ---- the value type -------------------------------------------------------

int Variant::AsInteger() const
{
    return int(integerOf(*this, varInteger, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int64_t Variant::AsInt64() const
{
    return integerOf(*this, varInt64, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

double Variant::AsDouble() const
{
    return doubleOf(*this, varDouble);
}

TCurrency Variant::AsCurrency() const
{
    return {ticksOf(*this)};
}

bool Variant::AsBoolean() const
{
    return booleanOf(*this);
}

String Variant::AsString() const
{
    return stringOf(*this, varUString);
}

AnsiString Variant::AsAnsiString() const
{
    return ansiOf(*this);
}

TDateTime Variant::AsDateTime() const
{
    return dateOf(*this);
}

TBcd Variant::AsBcd() const
{
    return bcdOf(*this);
}

TSQLTimeStamp Variant::AsSQLTimeStamp() const
{
    // A stored time stamp is returned as it is, without a detour through a date value.
    if (FVType == varSQLTimeStamp)
        return std::get<TSQLTimeStamp>(FData);
    return DateTimeToSQLTimeStamp(dateOf(*this));
}

Variant Null()
{
    return VariantAccess::make(varNull, std::monostate{});
}

Variant Unassigned()
{
    return {};
}

Variant VarFromDateTime(TDateTime value)
{
    // The code has to be given explicitly, since dates and plain doubles have the same payload
    // type.
    return VariantAccess::make(varDate, double(value));
}

Variant VarAsError(int32_t code)
{
    return VariantAccess::make(varError, int64_t{code});
}

TVarType VarType(const Variant& V)
{
    return V.VType();
}

String VarTypeAsText(TVarType VType)
{
    // The position in the table is the type code itself, so entries must not be moved or removed;
    // "$0F" fills a code that has no name.
    static constexpr const char* names[] = {
        "Empty", "Null", "Smallint", "Integer", "Single", "Double", "Currency", "Date",
        "OleStr", "Dispatch", "Error", "Boolean", "Variant", "Unknown", "Decimal", "$0F",
        "ShortInt", "Byte", "Word", "LongWord", "Int64", "UInt64"};
    // The mask strips the array flag, which comes back as a prefix below: the byte array code
    // gives "Array Byte".
    const TVarType base = VType & varTypeMask;
    String text;
    if (base < std::size(names))
        text = String::fromLatin1(names[base]);
    else if (base == varString)
        text = String::fromLatin1("String");
    else if (base == varUString)
        text = String::fromLatin1("UnicodeString");
    else if (base == varFMTBcd)
        text = String::fromLatin1("FMTBcd");
    else if (base == varSQLTimeStamp)
        text = String::fromLatin1("SQLTimeStamp");
    else
        text = u'$' + String::number(base, 16).toUpper().rightJustified(4, u'0');
    if (VType & varArray)
        text = String::fromLatin1("Array ") + text;
    return text;
}

bool VarIsEmpty(const Variant& V)
{
    return V.VType() == varEmpty;
}

bool VarIsNull(const Variant& V)
{
    return V.VType() == varNull;
}

// Null is not clear; only an Empty variant is.
bool VarIsClear(const Variant& V)
{
    return V.VType() == varEmpty;
}

bool VarIsStr(const Variant& V)
{
    return isTextType(V.VType());
}

bool VarIsOrdinal(const Variant& V)
{
    return isIntegerType(V.VType()) || V.VType() == varBoolean;
}

// Currency counts as a float here, whereas dates and decimals do not. VarIsNumeric inherits that
// choice, and VarIsNumericOrBcd adds the decimals.
bool VarIsFloat(const Variant& V)
{
    const TVarType vt = V.VType();
    return vt == varSingle || vt == varDouble || vt == varCurrency;
}

bool VarIsNumeric(const Variant& V)
{
    return VarIsOrdinal(V) || VarIsFloat(V);
}

bool VarIsArray(const Variant& V)
{
    return (V.VType() & varArray) != 0;
}

// True for Null and for an empty text of any text type, but not for Empty. varString needs its own
// branch because its payload is an AnsiString, not a String.
bool VarIsSoftNull(const Variant& V)
{
    if (VarIsNull(V))
        return true;
    if (V.VType() == varString)
        return std::get<AnsiString>(VariantAccess::data(V)).isEmpty();
    return VarIsStr(V) && std::get<String>(VariantAccess::data(V)).isEmpty();
}

bool VarIsNumericOrBcd(const Variant& V)
{
    return VarIsNumeric(V) || V.VType() == varFMTBcd;
}

bool VarIsDate(const Variant& V)
{
    return IsDateVarType(V.VType());
}

bool IsDateVarType(TVarType VType)
{
    return VType == varDate || VType == varSQLTimeStamp;
}

bool IsIntegerVarType(TVarType VType)
{
    return isIntegerType(VType);
}

bool IsCurrencyVarType(TVarType VType)
{
    return VType == varCurrency || VType == varFMTBcd;
}

// Converts to the requested type code or raises a cast or overflow error; the source is never
// changed. A value that already has the code is returned as it is, so converting Null to Null or
// an array to its own type succeeds.
Variant VarAsType(const Variant& V, TVarType VType)
{
    if (V.VType() == VType)
        return V;
    // Range-checks the value and stores it under the requested code, as all integer codes share
    // the int64_t payload.
    auto integer = [&](int64_t low, int64_t high) {
        return VariantAccess::make(VType, integerOf(V, VType, low, high));
    };
    switch (VType) {
    // Any value converts to Empty or Null, simply by dropping its content.
    case varEmpty:
        return {};
    case varNull:
        return Null();
    case varShortInt:
        return integer(-128, 127);
    case varByte:
        return integer(0, 255);
    case varSmallint:
        return integer(-32768, 32767);
    case varWord:
        return integer(0, 65535);
    case varInteger:
        return integer(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    case varLongWord:
        return integer(0, std::numeric_limits<uint32_t>::max());
    case varInt64:
        return integer(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    case varSingle: {
        const double d = doubleOf(V, varSingle);
        // Infinity and NaN have a Single form and pass; only a finite value beyond the largest
        // float is refused.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            overflowError(V.VType(), varSingle);
        return Variant(float(d));
    }
    case varDouble:
        return Variant(doubleOf(V, varDouble));
    case varDate:
        return VarFromDateTime(dateOf(V));
    case varCurrency:
        return Variant(TCurrency{ticksOf(V)});
    case varBoolean:
        return Variant(booleanOf(V));
    case varOleStr:
    case varUString:
        // Both codes hold a String, so the result is tagged with the one that was asked for.
        return VariantAccess::make(VType, stringOf(V, VType));
    case varString:
        return Variant(ansiOf(V));
    case varFMTBcd:
        return Variant(bcdOf(V));
    case varSQLTimeStamp:
        return Variant(V.AsSQLTimeStamp());
    case varByteArray:
        // Only a variant array can arrive here as an array, since a byte array was returned at the
        // top. Each element must convert to 0..255.
        if (VarIsArray(V))
            return VarArrayFromBytes(VarArrayToBytes(V));
        break;
    case varVariantArray:
        if (V.VType() == varByteArray)
            return byteArrayToVariantArray(V);
        break;
    default:
        break;
    }
    // Reached for an unknown target code and when the source of an array conversion is not a
    // suitable array.
    castError(V.VType(), VType);
}

String VarToStr(const Variant& V)
{
    return VarToStrDef(V, String());
}

String VarToStrDef(const Variant& V, const String& ADefault)
{
    // Only Null yields the default. Empty goes through AsString and gives an empty text.
    return VarIsNull(V) ? ADefault : V.AsString();
}

// ---- comparison -----------------------------------------------------------

TVariantRelationship VarCompareValue(const Variant& A, const Variant& B)
{
    TCompareKind ka = compareKind(A.VType());
    TCompareKind kb = compareKind(B.VType());
    if (ka == ckArray || kb == ckArray)
        throw EVariantError(LoadResString(SInvalidVarOp));
    // Null equals only Null. Against anything else the answer is "not equal" with no order, and
    // this is settled before any conversion, which would raise an error for Null.
    if (ka == ckNull || kb == ckNull)
        return ka == kb ? vrEqual : vrNotEqual;
    if (ka == ckError || kb == ckError) {
        // An error code can be compared only with another error code; the message names the error
        // operand first.
        if (ka != kb)
            castError(ka == ckError ? A.VType() : B.VType(), ka == ckError ? B.VType() : A.VType());
        return relation(intOf(A), intOf(B));
    }
    // Empty takes the other side's zero: 0, '' or False.
    if (ka == ckEmpty)
        ka = kb;
    if (kb == ckEmpty)
        kb = ka;
    if (ka == ckEmpty)
        return vrEqual;
    if (ka == ckText && kb == ckText) {
        // Two texts are compared by case and never as numbers, so "10" sorts before "9".
        const int c = stringOf(A, varUString).compare(stringOf(B, varUString), Qt::CaseSensitive);
        return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual;
    }
    // A Boolean against a Boolean or a text is compared as Booleans. Against a number it falls
    // through to the numeric comparison, where True is -1: True equals -1 but not 1.
    if ((ka == ckBoolean && kb != ckNumber) || (kb == ckBoolean && ka != ckNumber))
        return relation(booleanOf(A), booleanOf(B));
    if ((A.VType() == varFMTBcd || B.VType() == varFMTBcd) && !IsDateVarType(A.VType()) &&
        !IsDateVarType(B.VType())) {
        // When one side is a decimal both are compared as decimals, which keeps their digits.
        // Dates are excluded above and take the numeric path.
        const int c = BcdCompare(bcdOf(A), bcdOf(B));
        return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual;
    }
    return compareNumbers(numberAgainst(A, B), numberAgainst(B, A));
}

bool operator==(const Variant& A, const Variant& B)
{
    return VarCompareValue(A, B) == vrEqual;
}

std::partial_ordering operator<=>(const Variant& A, const Variant& B)
{
    switch (VarCompareValue(A, B)) {
    case vrEqual:
        return std::partial_ordering::equivalent;
    case vrLessThan:
        return std::partial_ordering::less;
    case vrGreaterThan:
        return std::partial_ordering::greater;
    case vrNotEqual:
        break;
    }
    // With an unordered result <, <=, > and >= are all false, which is what a comparison of Null
    // with another value gives.
    return std::partial_ordering::unordered;
}

// Gives a result usable for sorting: Empty comes first, then Null, then all other values. Unlike
// VarCompareValue it does not treat Empty as 0 or as an empty text.
int VarCompareScalars(const Variant& V1, const Variant& V2)
{
    if (VarIsEmpty(V1))
        return VarIsEmpty(V2) ? 0 : -1;
    if (VarIsEmpty(V2))
        return 1;
    try {
        const TVariantRelationship r = VarCompareValue(V1, V2);
        if (r == vrEqual)
            return 0;
        // The operands are known to differ at this point, so at most one of them is Null.
        if (VarIsNull(V1))
            return -1;
        if (VarIsNull(V2))
            return 1;
        return r == vrLessThan ? -1 : 1;
    } catch (const EVariantTypeCastError&) {
        // Values that cannot be converted to a common form count as different instead of raising
        // an error to the caller.
        return -1;
    } catch (const EVariantOverflowError&) {
        return -1;
    }
}

// An array sorts after any scalar, and a shorter array before a longer one; the elements matter
// only for equal lengths. The result may be any int, so callers should test its sign and not
// compare it with 1 or -1.
int VarCompareArrays(const Variant& V1, const Variant& V2)
{
    const bool array1 = VarIsArray(V1);
    const bool array2 = VarIsArray(V2);
    if (!array1 || !array2)
        return array1 ? 1 : array2 ? -1 : VarCompareScalars(V1, V2);
    const int64_t difference = int64_t(VarArrayHighBound(V1)) - VarArrayHighBound(V2);
    if (difference != 0)
        return int(std::clamp<int64_t>(difference, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    const int count = elementCount(V1);
    for (int i = 0; i < count; ++i) {
        // Elements go through VarCompare again, so nested arrays work, and a byte array can equal
        // a variant array with the same numbers.
        const int r = VarCompare(VarArrayGet(V1, i), VarArrayGet(V2, i));
        if (r != 0)
            return r;
    }
    return 0;
}

int VarCompare(const Variant& V1, const Variant& V2)
{
    if (VarIsArray(V1) || VarIsArray(V2))
        return VarCompareArrays(V1, V2);
    return VarCompareScalars(V1, V2);
}

bool VarCompareEqual(const Variant& V1, const Variant& V2)
{
    return VarCompare(V1, V2) == 0;
}

// Stricter than VarCompareEqual when a Boolean is involved: the texts must match. True and -1
// compare equal there, but here "True" differs from "-1", and False differs from Empty.
bool VarEqualsExact(const Variant& V1, const Variant& V2)
{
    if (VarIsNull(V1) || VarIsNull(V2) || (V1.VType() != varBoolean && V2.VType() != varBoolean))
        return VarCompareEqual(V1, V2);
    try {
        return V1.AsAnsiString() == V2.AsAnsiString();
    } catch (const EVariantTypeCastError&) {
        return false;
    } catch (const EVariantOverflowError&) {
        return false;
    }
}

// Requires related types before it compares: Integer 1 equals Double 1.0, but not the text "1".
// Booleans count as numeric, though VarEqualsExact then compares them by text.
bool EditValueVarEquals(const Variant& V1, const Variant& V2)
{
    const bool compatible = (VarIsNumeric(V1) && VarIsNumeric(V2)) || V1.VType() == V2.VType() ||
                            (VarIsStr(V1) && VarIsStr(V2));
    return compatible && VarEqualsExact(V1, V2);
}

// The type codes must be identical, so Integer 1 and Double 1.0 differ here.
bool InternalVarEqualsExact(const Variant& V1, const Variant& V2)
{
    return V1.VType() == V2.VType() && VarCompareEqual(V1, V2);
}

// ---- arrays ---------------------------------------------------------------

Variant VarArrayCreate(int LowBound, int HighBound, TVarType VarType)
{
    // Arrays are zero-based, and a high bound of -1 asks for an empty one.
    if (LowBound != 0 || HighBound < -1)
        throw EVariantError(LoadResString(SVarArrayCreate));
    // Widening first keeps the addition from overflowing for the highest int.
    const auto count = size_t(int64_t(HighBound) + 1);
    if (VarType == varByte)
        return VariantAccess::make(varByteArray, AnsiString(qsizetype(count), '\0'));
    if (VarType == varVariant)
        return VariantAccess::make(varVariantArray, std::make_shared<TVariantArray>(count));
    throw EVariantError(LoadResString(SVarArrayCreate));
}

Variant VarArrayOf(std::initializer_list<Variant> Values)
{
    return VariantAccess::make(varVariantArray, std::make_shared<TVariantArray>(Values));
}

Variant VarArrayOf(const TVariantArray& Values)
{
    return VariantAccess::make(varVariantArray, std::make_shared<TVariantArray>(Values));
}

int VarArrayLowBound(const Variant& A, int Dim)
{
    checkArray(A);
    if (Dim != 1)
        throw EVariantBadIndexError(LoadResString(SVarArrayBounds));
    return 0;
}

int VarArrayHighBound(const Variant& A, int Dim)
{
    checkArray(A);
    if (Dim != 1)
        throw EVariantBadIndexError(LoadResString(SVarArrayBounds));
    // An empty array gives -1, so a loop from 0 to the high bound runs no times.
    return elementCount(A) - 1;
}

Variant VarArrayGet(const Variant& A, int Index)
{
    checkIndex(A, Index);
    const TData& d = VariantAccess::data(A);
    if (A.VType() == varByteArray)
        return Variant(static_cast<unsigned char>(std::get<AnsiString>(d).at(Index)));
    return (*std::get<TArrayRef>(d))[size_t(Index)];
}

void VarArrayPut(Variant& A, const Variant& Value, int Index)
{
    checkIndex(A, Index);
    TData& d = VariantAccess::data(A);
    if (A.VType() == varByteArray) {
        // The conversion raises an error for a value outside 0..255 before the array is changed.
        std::get<AnsiString>(d)[Index] = char(integerOf(Value, varByte, 0, 255));
        return;
    }
    // The copy comes first: when Value is A itself (or holds A's elements),
    // A's elements are shared and get detached, so no array contains itself.
    Variant element = Value;
    TArrayRef& items = std::get<TArrayRef>(d);
    // Other variants may hold the same list, so it is copied unless this is the only holder.
    // Without the copy a write through one variant would show in the others.
    if (items.use_count() != 1)
        items = std::make_shared<TVariantArray>(*items);
    (*items)[size_t(Index)] = std::move(element);
}

Variant VarArrayFromBytes(const QByteArray& Bytes)
{
    return VariantAccess::make(varByteArray, Bytes);
}

QByteArray VarArrayToBytes(const Variant& A)
{
    if (A.VType() == varByteArray)
        return std::get<AnsiString>(VariantAccess::data(A));
    // The element loop needs a variant array; a scalar ends here with the cast error. An element
    // that is not a number in 0..255 raises an error from integerOf, and no partial result is
    // returned.
    if (A.VType() != varVariantArray)
        castError(A.VType(), varByteArray);
    const TVariantArray& items = *std::get<TArrayRef>(VariantAccess::data(A));
    QByteArray bytes;
    bytes.reserve(qsizetype(items.size()));
    for (const Variant& item : items)
        bytes.append(char(integerOf(item, varByte, 0, 255)));
    return bytes;
}

// ---- the tagged stream form --------------------------------------------------------

namespace {

// Tags of the variant encoding; the numbers are the format.
enum : uint8_t {
    // The values 7, 10, 11 and 14 have no tag here, and readVariant refuses them as a read error.
    tagNull = 0,
    tagArray = 1,
    tagShortInt = 2,
    tagSmallint = 3,
    tagInteger = 4,
    tagFloat80 = 5,
    tagShortAnsi = 6,
    tagFalse = 8,
    tagTrue = 9,
    tagAnsi = 12,
    tagEmpty = 13,
    tagSingle = 15,
    tagCurrency = 16,
    tagDate = 17,
    tagWide = 18,
    tagInt64 = 19,
};

// Arrays inside arrays deeper than this are a damaged or hostile stream,
// not data: nothing in the system nests more than two levels.
constexpr int maxNesting = 256;

[[noreturn]] void streamReadError()
{
    throw EReadError(LoadResString(RtlConsts::SReadError));
}

[[noreturn]] void streamWriteError()
{
    throw EWriteError(LoadResString(RtlConsts::SWriteError));
}

// Called before a length taken from the stream is used, so that a damaged length is refused before
// space is allocated for it.
void checkCount(TStream* stream, int64_t count)
{
    if (!StreamHoldsCount(stream, count))
        streamReadError();
}

// Picks the smallest form by value, not by the variant's type code. 5 takes one byte after its tag
// and 200 takes two, so an Int64 holding 5 comes back as a ShortInt-sized value.
void writeTaggedInteger(TStream* stream, int64_t value)
{
    if (value >= -128 && value <= 127) {
        stream->WriteByte(tagShortInt);
        stream->WriteByte(uint8_t(int8_t(value)));
    } else if (value >= -32768 && value <= 32767) {
        stream->WriteByte(tagSmallint);
        stream->WriteSmallInt(int16_t(value));
    } else if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
        stream->WriteByte(tagInteger);
        stream->WriteInteger(int32_t(value));
    } else {
        stream->WriteByte(tagInt64);
        stream->WriteInt64(value);
    }
}

void writeTaggedAnsi(TStream* stream, const AnsiString& text)
{
    // The short form stores its length in one byte, so 255 bytes is its limit. Longer texts use
    // the form for which readVariant expects a 32-bit length.
    if (text.size() < 256) {
        stream->WriteByte(tagShortAnsi);
        stream->WriteByte(uint8_t(text.size()));
        stream->WriteBytes(text);
    } else {
        stream->WriteByte(tagAnsi);
        stream->WriteAnsiString(text);
    }
}

void writeVariant(TStream* stream, const Variant& value, AnsiString (*toAnsi)(const String&))
{
    if (VarIsArray(value)) {
        const int high = VarArrayHighBound(value);
        stream->WriteByte(tagArray);
        // The count is high + 1, which is 0 for an empty array, and is added in 64 bits. It is
        // written as a tagged integer, the one form the reader accepts for a count.
        writeTaggedInteger(stream, int64_t(high) + 1);
        // Byte arrays are also written element by element, each with its own tag, so they read
        // back as variant arrays.
        for (int i = 0; i <= high; ++i)
            writeVariant(stream, VarArrayGet(value, i), toAnsi);
        return;
    }
    const TVarType vt = value.VType();
    if (IsIntegerVarType(vt)) {
        writeTaggedInteger(stream, value.AsInt64());
        return;
    }
    switch (vt) {
    case varEmpty:
        stream->WriteByte(tagEmpty);
        return;
    case varNull:
        stream->WriteByte(tagNull);
        return;
    case varSingle:
        stream->WriteByte(tagSingle);
        stream->WriteSingle(float(value.AsDouble()));
        return;
    case varDouble: {
        stream->WriteByte(tagFloat80);
        uint8_t bytes[10];
        ExtendedToBytes(value.AsDouble(), bytes);
        stream->WriteBuffer(bytes, sizeof bytes);
        return;
    }
    case varCurrency:
        stream->WriteByte(tagCurrency);
        stream->WriteInt64(value.AsCurrency().Ticks);
        return;
    case varDate:
        stream->WriteByte(tagDate);
        stream->WriteDouble(value.AsDateTime());
        return;
    case varOleStr:
    case varUString:
        // Both wide text codes share one tag, and the distinction is lost: the reader returns
        // varOleStr for either.
        stream->WriteByte(tagWide);
        stream->WriteWideString(value.AsString());
        return;
    case varBoolean:
        stream->WriteByte(value.AsBoolean() ? tagTrue : tagFalse);
        return;
    case varString:
        // The bytes are written as they are; toAnsi is applied only to values turned into text
        // further down.
        writeTaggedAnsi(stream, value.AsAnsiString());
        return;
    default:
        break;
    }
    // A time stamp travels as a date; every other kind as its text. Both
    // conversions are done before a byte is written.
    if (vt == varSQLTimeStamp) {
        TDateTime date = 0;
        try {
            date = value.AsDateTime();
        } catch (const EVariantError&) {
            // A stamp that has no date value is reported as a write error, and since the tag is
            // not yet written the stream holds no half-finished value.
            streamWriteError();
        }
        stream->WriteByte(tagDate);
        stream->WriteDouble(date);
        return;
    }
    AnsiString text;
    try {
        const String source = value.AsString();
        // Without a conversion function the text is written as Latin-1. A decimal takes this path
        // and so comes back as a text, not as a decimal.
        text = toAnsi != nullptr ? toAnsi(source) : source.toLatin1();
    } catch (const EVariantError&) {
        streamWriteError();
    }
    writeTaggedAnsi(stream, text);
}

Variant readVariant(TStream* stream, int depth)
{
    const uint8_t tag = stream->ReadByte();
    switch (tag) {
    case tagNull:
        return Null();
    case tagArray: {
        // The depth starts at 0 and grows by one for each array level; the limit bounds the
        // recursion, and so the stack, that a stream can demand.
        if (depth >= maxNesting)
            streamReadError();
        // The count is a tagged integer and nothing else.
        const uint8_t countTag = stream->ReadByte();
        int64_t count = 0;
        switch (countTag) {
        case tagShortInt:
            // The cast restores the sign of the stored byte, as for the ShortInt value below: 0xFB
            // is -5, not 251.
            count = int8_t(stream->ReadByte());
            break;
        case tagSmallint:
            count = stream->ReadSmallInt();
            break;
        case tagInteger:
            count = stream->ReadInteger();
            break;
        case tagInt64:
            count = stream->ReadInt64();
            break;
        default:
            streamReadError();
        }
        // every element takes at least its tag byte
        checkCount(stream, count);
        // Array bounds and indexes are int, so a larger count could not be addressed.
        if (count > std::numeric_limits<int>::max())
            streamReadError();
        TVariantArray items;
        for (int64_t i = 0; i < count; ++i)
            items.push_back(readVariant(stream, depth + 1));
        return VarArrayOf(items);
    }
    case tagShortInt:
        return Variant(static_cast<signed char>(stream->ReadByte()));
    case tagSmallint:
        return Variant(short(stream->ReadSmallInt()));
    case tagInteger:
        return Variant(int(stream->ReadInteger()));
    case tagInt64:
        return Variant(static_cast<long long>(stream->ReadInt64()));
    case tagFloat80: {
        uint8_t bytes[10];
        stream->ReadBuffer(bytes, sizeof bytes);
        // The ten stored bytes are narrowed to a double, the only wide float a variant holds.
        return Variant(double(BytesToExtended(bytes)));
    }
    case tagSingle:
        return Variant(stream->ReadSingle());
    case tagCurrency:
        return Variant(TCurrency{stream->ReadInt64()});
    case tagDate:
        return VarFromDateTime(stream->ReadDouble());
    case tagFalse:
        return Variant(false);
    case tagTrue:
        return Variant(true);
    case tagShortAnsi: {
        const uint8_t length = stream->ReadByte();
        return Variant(stream->ReadBytes(length));
    }
    case tagAnsi: {
        const int32_t length = stream->ReadInteger();
        // The 32-bit length is checked against the stream before the bytes are read; the one-byte
        // length above is at most 255 and goes without the check.
        checkCount(stream, length);
        return Variant(stream->ReadBytes(length));
    }
    case tagWide:
        return VarAsType(Variant(stream->ReadWideString()), varOleStr);
    case tagEmpty:
        return Variant();
    default:
        streamReadError();
    }
}

}  // namespace

Variant ReadTaggedVariant(TStream* AStream)
{
    return readVariant(AStream, 0);
}

// ATextToAnsi may be null. It converts values that have no tag of their own and are written as
// text, so wide texts and byte strings do not pass through it.
void WriteTaggedVariant(TStream* AStream, const Variant& AValue, AnsiString (*ATextToAnsi)(const String&))
{
    writeVariant(AStream, AValue, ATextToAnsi);
}
