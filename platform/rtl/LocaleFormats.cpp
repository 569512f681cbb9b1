/*
 * Builds the runtime's format settings from a QLocale: separators, currency layout, day and month
 * names, and date and time patterns rewritten in the runtime's letters. LocaleFormatSettings does
 * the gathering, using LocalePatternSeparator to find the short formats' separators and
 * LocalePatternToFormat to rewrite each pattern. GetFormatSettings stores the result in the global
 * FormatSettings and lays over it what SetFixedTimeFormats has kept in the static variables. The
 * whole record is replaced there, so the fixed formats have to be applied after it on each
 * refresh.
 */
#include "platform/rtl/LocaleFormats.h"

#include <QLocale>
#include <optional>

#include "platform/rtl/SysUtils.h"

namespace {

// LocalePatternToFormat takes the first row whose Locale text starts the rest of the pattern, so a
// long run has to stand before its own shorter ones. With "M" ahead of "MMMM", a full month name
// would come out as four single months.
struct TPatternToken {
    const char* Locale;   // a run of one pattern letter, longest first
    const char* Runtime;  // what the runtime writes for it; empty drops it
};

// Every pattern letter QLocale writes, with its runtime spelling. Minutes
// become "n": the runtime reads "m" as minutes only right after an hour.
constexpr TPatternToken patternTokens[] = {
    {"dddd", "dddd"}, {"ddd", "ddd"}, {"dd", "dd"}, {"d", "d"},
    {"MMMM", "MMMM"}, {"MMM", "MMM"}, {"MM", "MM"}, {"M", "M"},
    {"yyyy", "yyyy"}, {"yy", "yy"}, {"y", "yyyy"},
    {"HH", "hh"}, {"H", "h"}, {"hh", "hh"}, {"h", "h"},
    {"mm", "nn"}, {"m", "n"},
    {"ss", "ss"}, {"s", "s"},
    {"zzz", "zzz"}, {"z", "z"},
    {"AP", "AMPM"}, {"ap", "ampm"}, {"A", "AMPM"}, {"a", "ampm"},
    {"tttt", ""}, {"ttt", ""}, {"tt", ""}, {"t", ""},
};

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Appends literal text so the runtime reads it back as it stands.
void appendLiteral(String& AOut, const String& AText)
{
    if (AText.isEmpty())
        return;
    if (!AText.contains(QLatin1Char('\''))) {
        AOut += QLatin1Char('\'') + AText + QLatin1Char('\'');
        return;
    }
    // Text with an apostrophe is quoted one character at a time, the apostrophe inside double
    // quotes and the rest inside single ones, so no quoted piece contains its own delimiter. The
    // text o'c comes out as 'o'"'"'c'.
    for (const QChar c : AText) {
        if (c == QLatin1Char('\''))
            AOut += QStringLiteral("\"'\"");
        else if (c == QLatin1Char('"'))
            AOut += QStringLiteral("'\"'");
        else
            AOut += QLatin1Char('\'') + String(c) + QLatin1Char('\'');
    }
}

std::optional<String> fixedLongTime;
QChar fixedTimeSeparator;
QChar fixedDecimalSeparator;

QChar firstChar(const String& s, QChar fallback)
{
    return s.isEmpty() ? fallback : s[0];
}

}  // namespace

// Scans with a flag that flips at each apostrophe, so a doubled one flips it twice and changes
// nothing. A comma is passed over like a blank: "d.M.yy" gives the dot, while "MMM d, yyyy" gives
// null.
QChar LocalePatternSeparator(const String& APattern)
{
    bool quoted = false;
    for (const QChar c : APattern) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !isAsciiLetter(c) && c != QLatin1Char(' ') && c != QLatin1Char(','))
            return c;
    }
    return {};
}

// Walks the pattern once. Literal text collects in a buffer that flush writes just before anything
// else is appended, which keeps the order and joins neighbouring literals before they are quoted.
// With a colon as time separator, "h:mm AP t" becomes "h:nn AMPM": the minutes change letters and
// the zone goes together with its blank.
String LocalePatternToFormat(const String& APattern, QChar ADateSeparator, QChar ATimeSeparator)
{
    String out;
    String literal;
    const int n = int(APattern.size());
    int i = 0;
    auto flush = [&] {
        appendLiteral(out, literal);
        literal.clear();
    };
    while (i < n) {
        const QChar c = APattern[i];
        if (c == QLatin1Char('\'')) {
            // '' is an apostrophe; 'text' is literal, with '' inside it an apostrophe
            if (i + 1 < n && APattern[i + 1] == QLatin1Char('\'')) {
                literal += QLatin1Char('\'');
                i += 2;
                continue;
            }
            ++i;
            // Without a closing apostrophe the loop ends with the pattern, and all the text after
            // the opening one is literal.
            while (i < n) {
                if (APattern[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && APattern[i + 1] == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += APattern[i++];
            }
            continue;
        }
        if (isAsciiLetter(c)) {
            const TPatternToken* match = nullptr;
            for (const TPatternToken& token : patternTokens) {
                if (APattern.mid(i).startsWith(QLatin1String(token.Locale))) {
                    match = &token;
                    break;
                }
            }
            if (match == nullptr) {  // a letter with no meaning in the pattern: literal
                literal += c;
                ++i;
                continue;
            }
            const int length = int(qstrlen(match->Locale));
            flush();
            if (match->Runtime[0] == 0) {
                // a dropped zone takes the blank before it along
                while (out.endsWith(QLatin1Char(' ')))
                    out.chop(1);
            } else {
                out += String::fromLatin1(match->Runtime);
            }
            i += length;
            continue;
        }
        // A null separator switches its test off, and the character falls through to the cases
        // below. Each unquoted occurrence is replaced, not just the first: "dd.MM.yy" becomes
        // "dd/MM/yy".
        if (!ADateSeparator.isNull() && c == ADateSeparator) {
            flush();
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (!ATimeSeparator.isNull() && c == ATimeSeparator) {
            flush();
            out += QLatin1Char(':');
            ++i;
            continue;
        }
        if (c != QLatin1Char('/') && c != QLatin1Char(':') && c != QLatin1Char('"')) {
            // the runtime copies other characters as they stand
            flush();
            out += c;
            ++i;
            continue;
        }
        // A slash, colon or double quote that is not the given separator would mean something to
        // the runtime, so it joins the literal text and comes out quoted.
        literal += c;
        ++i;
    }
    flush();
    // Only blanks written bare are cut; a blank inside quoted text is followed by its closing
    // quote and stays.
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out;
}

TFormatSettings LocaleFormatSettings(const QLocale& ALocale)
{
    // Starting from the defaults matters for fields that may not be set below, such as
    // CurrencyFormat when none of the positive patterns matches.
    TFormatSettings s = DefaultFormatSettings();
    s.DecimalSeparator = firstChar(ALocale.decimalPoint(), QLatin1Char('.'));
    s.ThousandSeparator = firstChar(ALocale.groupSeparator(), QLatin1Char(','));
    // The host keeps no list separator: a comma, unless numbers use it.
    s.ListSeparator = s.DecimalSeparator == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
    s.CurrencyString = ALocale.currencySymbol();

    // The currency layout: the locale's own texts of 1 and -1 matched
    // against the runtime's four positive and sixteen negative patterns.
    const String number = ALocale.toString(1.0, 'f', 2);
    s.CurrencyDecimals = 2;
    String positive = ALocale.toCurrencyString(1.0, s.CurrencyString, 2);
    String negative = ALocale.toCurrencyString(-1.0, s.CurrencyString, 2);
    // The candidate texts below use a plain hyphen and plain blanks, so the locale's own minus
    // sign and no-break spaces are turned into these before the comparison.
    negative.replace(ALocale.negativeSign(), QStringLiteral("-"));
    positive.replace(QChar(0x00A0), QLatin1Char(' '));
    negative.replace(QChar(0x00A0), QLatin1Char(' '));
    const String C = s.CurrencyString;
    const String N = number;
    // The index of the matching text is the stored code. With C = "€" and N = "1,00", the text
    // "1,00 €" equals entry 3 here, and "-1,00 €" equals entry 8 of the negative list.
    const String positives[4] = {C + N, N + C, C + QLatin1Char(' ') + N, N + QLatin1Char(' ') + C};
    for (int i = 0; i < 4; ++i)
        if (positives[i] == positive)
            s.CurrencyFormat = uint8_t(i);
    const String negatives[16] = {
        QLatin1Char('(') + C + N + QLatin1Char(')'), QLatin1Char('-') + C + N, C + QLatin1Char('-') + N,
        C + N + QLatin1Char('-'), QLatin1Char('(') + N + C + QLatin1Char(')'), QLatin1Char('-') + N + C,
        N + QLatin1Char('-') + C, N + C + QLatin1Char('-'), QStringLiteral("-") + N + QLatin1Char(' ') + C,
        QStringLiteral("-") + C + QLatin1Char(' ') + N, N + QLatin1Char(' ') + C + QLatin1Char('-'),
        C + QLatin1Char(' ') + N + QLatin1Char('-'), C + QStringLiteral(" -") + N, N + QStringLiteral("- ") + C,
        QLatin1Char('(') + C + QLatin1Char(' ') + N + QLatin1Char(')'),
        QLatin1Char('(') + N + QLatin1Char(' ') + C + QLatin1Char(')')};
    s.NegCurrFormat = 1;
    for (int i = 0; i < 16; ++i)
        if (negatives[i] == negative) {
            s.NegCurrFormat = uint8_t(i);
            break;
        }

    const String shortDate = ALocale.dateFormat(QLocale::ShortFormat);
    const String longDate = ALocale.dateFormat(QLocale::LongFormat);
    const String shortTime = ALocale.timeFormat(QLocale::ShortFormat);
    const String longTime = ALocale.timeFormat(QLocale::LongFormat);
    const QChar dateSeparator = LocalePatternSeparator(shortDate);
    const QChar timeSeparator = LocalePatternSeparator(shortTime);
    s.DateSeparator = dateSeparator.isNull() ? QChar(QLatin1Char('/')) : dateSeparator;
    s.TimeSeparator = timeSeparator.isNull() ? QChar(QLatin1Char(':')) : timeSeparator;
    // Only the short date has its separator turned into a slash; the long date gets null for both,
    // so its punctuation is kept as text. Both time formats use the separator found in the short
    // time, because the settings hold just one.
    s.ShortDateFormat = LocalePatternToFormat(shortDate, dateSeparator, QChar());
    s.LongDateFormat = LocalePatternToFormat(longDate, QChar(), QChar());
    s.ShortTimeFormat = LocalePatternToFormat(shortTime, QChar(), timeSeparator);
    s.LongTimeFormat = LocalePatternToFormat(longTime, QChar(), timeSeparator);
    s.TimeAMString = ALocale.amText();
    s.TimePMString = ALocale.pmText();
    for (int m = 0; m < 12; ++m) {
        s.LongMonthNames[size_t(m)] = ALocale.monthName(m + 1, QLocale::LongFormat);
        s.ShortMonthNames[size_t(m)] = ALocale.monthName(m + 1, QLocale::ShortFormat);
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;  // Qt counts Monday 1 .. Sunday 7
        s.LongDayNames[size_t(d)] = ALocale.dayName(qtDay, QLocale::LongFormat);
        s.ShortDayNames[size_t(d)] = ALocale.dayName(qtDay, QLocale::ShortFormat);
    }
    return s;
}

// Writes the formats to FormatSettings at once as well as keeping them for later refreshes.
// Clearing only forgets them: FormatSettings still holds the fixed values until GetFormatSettings
// next runs.
void SetFixedTimeFormats(const String& ALongTimeFormat, QChar ATimeSeparator, QChar ADecimalSeparator)
{
    if (ALongTimeFormat.isEmpty()) {
        fixedLongTime.reset();
        return;
    }
    fixedLongTime = ALongTimeFormat;
    fixedTimeSeparator = ATimeSeparator;
    fixedDecimalSeparator = ADecimalSeparator;
    FormatSettings.LongTimeFormat = ALongTimeFormat;
    FormatSettings.TimeSeparator = ATimeSeparator;
    FormatSettings.DecimalSeparator = ADecimalSeparator;
}

void GetFormatSettings()
{
    FormatSettings = LocaleFormatSettings(QLocale());
    if (fixedLongTime) {
        FormatSettings.LongTimeFormat = *fixedLongTime;
        FormatSettings.TimeSeparator = fixedTimeSeparator;
        FormatSettings.DecimalSeparator = fixedDecimalSeparator;
    }
}
