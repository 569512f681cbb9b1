/*
 * Converts dates to text and typed text back to dates, with the calendar tables and Gregorian
 * arithmetic this needs. Both directions first ask whether the user's calendar is Gregorian; if it
 * is not, text is read through a calendar table instead of the Gregorian parsers. Output then
 * follows either the runtime's FormatSettings or the host's QLocale, as the format controller
 * says. TextToDateEx tries the smart words first, then blanks out format literals, then parses
 * fields. vlNullDate stands for "no date" throughout, and the tables are shared through one cache
 * that is filled on demand.
 */
#include "ui/editors/vlDateUtils.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/rtl/LocaleFormats.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/SysUtils.h"
#include "ui/editors/vlFormats.h"
#include "ui/editors/vlLibraryStrs.h"
#include "ui/foundation/vlClasses.h"
#include "ui/foundation/vxCore.h"

namespace {

// The calendar tables made so far, one per calendar id.
std::vector<std::unique_ptr<TvlCustomCalendarTable>>& tableCache()
{
    // Built on the first call. Each table sits behind its own unique_ptr, so growth of the vector
    // moves the pointers but not the tables, and addresses handed out earlier stay valid. There is
    // no lock here.
    static std::vector<std::unique_ptr<TvlCustomCalendarTable>> cache;
    return cache;
}

std::unique_ptr<TvlCustomCalendarTable> createCalendarTable(int ACalendarId)
{
    switch (ACalendarId) {
    case 2: return std::make_unique<TvlGregorianUSEnglishCalendarTable>();
    case 3: return std::make_unique<TvlJapaneseCalendarTable>();
    case 4: return std::make_unique<TvlTaiwanCalendarTable>();
    case 5: return std::make_unique<TvlKoreanCalendarTable>();
    case 6: return std::make_unique<TvlHijriCalendarTable>();
    case 7: return std::make_unique<TvlThaiCalendarTable>();
    case 8: return std::make_unique<TvlHebrewCalendarTable>();
    case 9: return std::make_unique<TvlGregorianMiddleEastFrenchCalendarTable>();
    case 10: return std::make_unique<TvlGregorianArabicCalendarTable>();
    case 11: return std::make_unique<TvlGregorianTransliteratedEnglishCalendarTable>();
    case 12: return std::make_unique<TvlGregorianTransliteratedFrenchCalendarTable>();
    // Id 1 has no case of its own and lands here.
    default: return std::make_unique<TvlGregorianCalendarTable>();
    }
}

TFormatSettings localeSettings()
{
    return LocaleFormatSettings(QLocale());
}

bool runtimeFormats()
{
    // Asked on each use, so a change of the controller's setting takes effect with the next
    // conversion.
    return vlFormatController()->UseRuntimeLibraryFormats();
}

const TvlCustomCalendarTable* tableOrUser(const TvlCustomCalendarTable* ATable)
{
    // A null table means the user's calendar. GetDateElement differs: there null means plain
    // Gregorian decoding.
    return ATable != nullptr ? ATable : GetUserCalendarTable();
}

TDateTime weekStartOfDay(TDateTime ADay, int AStartOfWeek)
{
    // DayOfWeek counts Sunday as 1, while AStartOfWeek counts Sunday as 0. The remainder can be
    // negative, so 7 is added and the remainder taken again: for a Sunday with weeks starting on
    // Monday, (1 - 1 - 1) % 7 is -1, which becomes 6, and the week began six days earlier.
    const int shift = ((DayOfWeek(ADay) - 1 - AStartOfWeek) % 7 + 7) % 7;
    return std::trunc(ADay) - shift;
}

TDateTime firstWeekStart(int AYear, int ARule, int AStartOfWeek)
{
    // Each rule is turned into a January day that is sure to lie in week 1. The week holding the
    // 4th has at least four days in the year (rule 3), the week holding the 7th is the first full
    // one (rule 2), and otherwise the week holding the 1st counts. The start returned may
    // therefore fall in the previous December.
    const int day = ARule == 3 ? 4 : ARule == 2 ? 7 : 1;
    return weekStartOfDay(EncodeDate(AYear, 1, day), AStartOfWeek);
}

String twoDigits(int AValue)
{
    // Pads but does not cut, so a year has to be reduced to y % 100 before it comes here.
    return String::number(AValue).rightJustified(2, QLatin1Char('0'));
}

// The first of the letters D, M, Y or E decides: 0 month-day-year,
// 1 day-month-year, 2 year-month-day.
int dateOrderOfFormat(const String& AFormat)
{
    // Case is ignored and the scan stops at the first match: "dd/MM/yyyy" gives 1 and "yyyy-MM-dd"
    // gives 2. A format with none of the four letters counts as month-day-year.
    for (const QChar c : AFormat) {
        switch (c.toUpper().unicode()) {
        case u'D': return 1;
        case u'M': return 0;
        case u'Y':
        case u'E': return 2;
        default: break;
        }
    }
    return 0;
}

bool textToDateByFields(const String& AText, const TFormatSettings& ASettings, TDateTime& ADate);

}  // namespace

// ---- locale readers ---------------------------------------------------------------

// Each reader asks the locale afresh, so a changed locale applies at once.
String ReadLocaleShortDateFormat() { return GetLocaleInfoString(QLocale(), LOCALE_SSHORTDATE, String()); }
String ReadLocaleLongDateFormat() { return GetLocaleInfoString(QLocale(), LOCALE_SLONGDATE, String()); }
String ReadLocaleLongTimeFormat() { return GetLocaleInfoString(QLocale(), LOCALE_STIMEFORMAT, String()); }
String ReadLocaleTimeAMString() { return GetLocaleInfoString(QLocale(), LOCALE_S1159, String()); }
String ReadLocaleTimePMString() { return GetLocaleInfoString(QLocale(), LOCALE_S2359, String()); }
QChar ReadLocaleDateSeparator() { return GetLocaleInfoString(QLocale(), LOCALE_SDATE, QStringLiteral("/")).at(0); }
QChar ReadLocaleTimeSeparator() { return GetLocaleInfoString(QLocale(), LOCALE_STIME, QStringLiteral(":")).at(0); }
// The host keeps no first-week rule: the default, the week holding 1 January.
int ReadLocaleFirstWeekOfYear()
{
    // digitValue gives -1 for a character that is no digit, and the clamp turns that into 0. The
    // result is 1 to 3, the rule numbers firstWeekStart takes, which leaves 0 free to mean "ask
    // the locale" in GetGregorianWeekNumber.
    const int rule = GetLocaleInfoString(QLocale(), LOCALE_IFIRSTWEEKOFYEAR, QStringLiteral("0")).at(0).digitValue();
    return std::clamp(rule, 0, 2) + 1;
}
// The host keeps no calendar kind: the Gregorian calendar.
int GetUserCalendarType() { return GetLocaleInfoString(QLocale(), LOCALE_ICALENDARTYPE, QStringLiteral("1")).toInt(); }
// The host keeps no window for two-digit years: 1930 .. 2029.
int GetTwoDigitYearMax() { return 2029; }

// Overwrites only the fields assigned here. Others, such as the month names, keep what the caller
// put in, so the structure should be filled before the call, as CalendarTextToDate does. The list
// separator comes from the runtime's settings, not from the locale.
void ReadLocaleFormatSettings(TFormatSettings& ASettings)
{
    const TFormatSettings locale = localeSettings();
    ASettings.DateSeparator = locale.DateSeparator;
    ASettings.ShortDateFormat = locale.ShortDateFormat;
    ASettings.LongDateFormat = locale.LongDateFormat;
    ASettings.TimeSeparator = locale.TimeSeparator;
    ASettings.LongTimeFormat = locale.LongTimeFormat;
    ASettings.TimeAMString = locale.TimeAMString;
    ASettings.TimePMString = locale.TimePMString;
    ASettings.ListSeparator = FormatSettings.ListSeparator;
}

// ---- calendar choice ------------------------------------------------------------------

TvlCustomCalendarTable* GetCalendarTable(int ACalendarId)
{
    auto& cache = tableCache();
    // An id out of range is folded to 1 before the search, so it shares the Gregorian entry. The
    // search goes by the table's own CalendarId(), so a class added to createCalendarTable must
    // report the id of its case; otherwise each request would add another table.
    const int id = ACalendarId >= 1 && ACalendarId <= 12 ? ACalendarId : 1;
    for (const auto& table : cache)
        if (table->CalendarId() == id)
            return table.get();
    cache.push_back(createCalendarTable(id));
    // The cache keeps ownership: callers must not delete the table, nor use it after the cache has
    // been cleared.
    return cache.back().get();
}

TvlCustomCalendarTable* GetUserCalendarTable()
{
    return GetCalendarTable(GetUserCalendarType());
}

bool IsGregorianCalendar(const TvlCustomCalendarTable* ATable)
{
    // Several Gregorian tables exist with different ids, so test with this function rather than
    // comparing an id with 1.
    switch (tableOrUser(ATable)->CalendarId()) {
    case 1: case 2: case 9: case 10: case 11: case 12: return true;
    default: return false;
    }
}

// ---- Gregorian arithmetic ----------------------------------------------------------

TDateTime DatePartOf(TDateTime ADate) { return std::trunc(ADate); }

TDateTime TimePartOf(TDateTime ADate)
{
    // Going through whole milliseconds drops the floating-point noise of the day fraction, so the
    // callers' tests against 0 work. Noon gives 43,200,000 milliseconds, which is 0.5 of a day.
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(ADate, h, n, s, ms);
    return double(((h * 60 + n) * 60 + s) * 1000 + ms) / MSecsPerDay;
}

bool IsGregorianLeapYear(int AYear)
{
    // So 2000 is a leap year and 1900 is not.
    return (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0;
}

int GetDaysPerMonth(int AYear, int AMonth)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Returns 0 for a month outside 1 to 12, which also keeps the array index in range.
    if (AMonth < 1 || AMonth > 12)
        return 0;
    return AMonth == 2 && IsGregorianLeapYear(AYear) ? 29 : days[AMonth - 1];
}

TDateTime GetMonthStart(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return EncodeDate(y, m, 1);
}

TDateTime GetMonthEnd(bool ADateOnly, TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    const TDateTime end = EncodeDate(y, m, GetDaysPerMonth(y, m));
    // With ADateOnly false the result is the last millisecond of the month's last day, so a range
    // check that includes its end covers that whole day.
    return ADateOnly ? end : end + EncodeTime(23, 59, 59, 999);
}

TDateTime GetYearStart(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return EncodeDate(y, 1, 1);
}

TDateTime GetYearEnd(bool ADateOnly, TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    const TDateTime end = EncodeDate(y, 12, 31);
    return ADateOnly ? end : end + EncodeTime(23, 59, 59, 999);
}

int DateToMonthCount(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    // Numbers the months without a gap, with January of year 1 as 1, so differences work across
    // year ends: December 2023 gives 24276 and January 2024 gives 24277.
    return y * 12 + m - 12;
}

int GetDateElement(TvlDateElement AElement, const TvlCustomCalendarTable* ATable, TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    if (ATable != nullptr) {
        const TvlCalendarDateTime parts = ATable->SplitDate(ADate);
        y = parts.Year;
        m = parts.Month;
        d = parts.Day;
    } else {
        DecodeDate(ADate, y, m, d);
    }
    // Any element other than deYear and deMonth yields the day.
    return AElement == deYear ? y : AElement == deMonth ? m : d;
}

int GetDayIndexInWeek(TDateTime ADate)
{
    // Result is 0 for the first day of the user's week and 6 for the last. With weeks starting on
    // Monday (1), a Wednesday gives 4 - 1 - 1 = 2.
    return ((DayOfWeek(ADate) - 1 - vlFormatController()->GetStartOfWeek()) % 7 + 7) % 7;
}

TDateTime GetMinDate()
{
    // The lower bound for dates that ParseSmartDateText reaches with an offset.
    return EncodeDate(100, 1, 1);
}

int GetGregorianWeekNumber(int AStartOfWeek, int AFirstWeekRule, TDateTime ADate)
{
    // Rule 0 stands for the locale's own rule and has to be resolved first, since firstWeekStart
    // would treat it like rule 1.
    if (AFirstWeekRule == 0)
        AFirstWeekRule = ReadLocaleFirstWeekOfYear();
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    const TDateTime day = std::trunc(ADate);
    // The last days of December may already belong to week 1 of the next year. With rule 1 and
    // weeks from Monday, week 1 of 2025 starts on 30 December 2024, so 31 December 2024 gives 1.
    // The test on 9999 avoids encoding the year 10000.
    if (m == 12 && y < 9999 && day >= firstWeekStart(y + 1, AFirstWeekRule, AStartOfWeek))
        return 1;
    TDateTime base = firstWeekStart(y, AFirstWeekRule, AStartOfWeek);
    // Early January days before week 1 are counted on from the previous year's first week. With
    // rule 3 and weeks from Monday, 1 January 2021 lies before 4 January, so the base becomes 30
    // December 2019; 368 days / 7 is 52, giving week 53.
    if (day < base && y > 1)
        base = firstWeekStart(y - 1, AFirstWeekRule, AStartOfWeek);
    return int(std::trunc(day - base)) / 7 + 1;
}

// ---- dates to text -------------------------------------------------------------------

bool FormatDateWithLocale(String& AText, uint32_t AFlags, const String& AFormat, TDateTime ADate)
{
    AText.clear();
    // In this branch AFlags has no effect: an empty format means the long date format, even for
    // DATE_SHORTDATE. The pattern is read by FormatDateByPattern, not by Qt.
    if (runtimeFormats() && IsGregorianCalendar()) {
        AText = FormatDateByPattern(AFormat.isEmpty() ? FormatSettings.LongDateFormat : AFormat, ADate);
        return true;
    }
    // On false the text is left empty, and callers such as GetYearText then build their own. The
    // test looks at the user's calendar, not at a table the caller may be working with, so a
    // Gregorian table alone does not make this succeed.
    if (!IsGregorianCalendar() || !IsDateValueValid(ADate) || ADate == vlNullDate)
        return false;
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    const QDate date(y, m, d);
    const QLocale locale;
    if (AFormat.isEmpty())
        AText = locale.toString(date, (AFlags & DATE_LONGDATE) != 0 ? QLocale::LongFormat : QLocale::ShortFormat);
    else
        AText = locale.toString(date, AFormat);
    return true;
}

void DateTimeToCalendarText(String& AText, TDateTime ADate)
{
    FormatDateWithLocale(AText, DATE_SHORTDATE, String(), ADate);
    // The time is added only when it is above zero, so midnight shows as a date alone.
    if (TimePartOf(ADate) > 0)
        AText += QLatin1Char(' ') + FormatDateTime(FormatSettings.LongTimeFormat, TimePartOf(ADate));
}

void GetDayNumberText(String& AText, TDateTime ADate)
{
    if (!FormatDateWithLocale(AText, 0, QStringLiteral("d"), ADate))
        AText = FormatDateTime(QStringLiteral("d"), ADate);
}

void GetCalendarDayNumberText(int ADay, const TvlCustomCalendarTable* ATable, String& AText)
{
    const TvlCustomCalendarTable* table = tableOrUser(ATable);
    if (!IsGregorianCalendar(table)) {
        // the locale shows no other calendar here: the day's number in that calendar
        AText = String::number(ADay);
        return;
    }
    // Any month with 31 days would serve to format the number; month 1 is one, so each day from 1
    // to 31 yields a real date.
    GetDayNumberText(AText, table->JoinDay(table->EarliestYear(), 1, ADay));
}

void GetMonthNameOfDate(const TvlCustomCalendarTable* ATable, String& AText, TDateTime ADate)
{
    const TvlCustomCalendarTable* table = tableOrUser(ATable);
    TvlCalendarDateTime parts = table->SplitDate(ADate);
    parts.Day = 1;
    const bool gregorian = IsGregorianCalendar(table);
    // Qt's date patterns know the month only as a capital M, whereas FormatDateByPattern ignores
    // case. If the locale route is not taken or refuses, the month number picks a name from the
    // runtime's list.
    if (gregorian && !runtimeFormats() && FormatDateWithLocale(AText, 0, QStringLiteral("MMMM"), table->JoinParts(parts)))
        return;
    // A calendar may have a month number above 12. The list has no name for it, so the text is
    // empty.
    AText = parts.Month >= 1 && parts.Month <= 12 ? FormatSettings.LongMonthNames[size_t(parts.Month - 1)] : String();
}

void GetMonthNameOfCalendarMonth(int AYear, int AMonth, const TvlCustomCalendarTable* ATable, String& AText)
{
    const TvlCustomCalendarTable* table = tableOrUser(ATable);
    // The name depends on the month alone here, so no date is built and AYear is not checked.
    if (IsGregorianCalendar(table) && runtimeFormats()) {
        AText = AMonth >= 1 && AMonth <= 12 ? FormatSettings.LongMonthNames[size_t(AMonth - 1)] : String();
        return;
    }
    // AcceptsMonth comes first so that JoinDay is only asked for a month the calendar has in that
    // year; otherwise the text is cleared.
    if (table->AcceptsMonth(AYear, AMonth))
        GetMonthNameOfDate(table, AText, table->JoinDay(AYear, AMonth, 1));
    else
        AText.clear();
}

void GetYearText(const TvlCustomCalendarTable* ATable, String& AText, TDateTime ADate)
{
    const TvlCustomCalendarTable* table = tableOrUser(ATable);
    TvlCalendarDateTime parts = table->SplitDate(ADate);
    parts.Day = 1;
    // The year is written as a plain number when the calendar is not Gregorian or the locale route
    // refuses.
    if (!IsGregorianCalendar(table) || !FormatDateWithLocale(AText, 0, QStringLiteral("yyyy"), table->JoinParts(parts)))
        AText = String::number(parts.Year);
}

void GetYearMonthText(const TvlCustomCalendarTable* ATable, String& AText, TDateTime ADate)
{
    const TvlCustomCalendarTable* table = tableOrUser(ATable);
    TvlCalendarDateTime parts = table->SplitDate(ADate);
    parts.Day = 1;
    // Three routes follow: the runtime's pattern, the host's locale, and last a text put together
    // from the separate month and year readers, which also serves the other calendars.
    const TDateTime first = table->JoinParts(parts);
    if (IsGregorianCalendar(table) && runtimeFormats()) {
        AText = FormatDateByPattern(QStringLiteral("mmmm yyyy"), first, QLatin1Char(' '));
        return;
    }
    if (IsGregorianCalendar(table) && FormatDateWithLocale(AText, 0, QStringLiteral("MMMM yyyy"), first))
        return;
    String month, year;
    GetMonthNameOfDate(table, month, first);
    GetYearText(table, year, first);
    AText = month + QLatin1Char(' ') + year;
}

void GetDayOfWeekName(int ADay, String& AText)
{
    AText.clear();
    // A day outside 1 to 7, like a day without a name, leaves the text empty.
    if (ADay < 1 || ADay > 7)
        return;
    // Day 1 is Monday; the names are kept from Sunday.
    const size_t index = size_t(ADay % 7);
    const String name = runtimeFormats() ? FormatSettings.ShortDayNames[index]
                                         : QLocale().dayName(ADay, QLocale::NarrowFormat);
    if (name.isEmpty())
        return;
    // Scripts written from the right keep their distinguishing letter last.
    const bool special = name[0].unicode() > 0x7F && QLocale().textDirection() == Qt::RightToLeft;
    AText = special ? name.right(1) : name.left(1);
}

void DateTimeToLocaleText(bool AFourDigitYear, bool ARuntimeFormats, String& AText, TDateTime ADate)
{
    AText.clear();
    if (ADate == vlNullDate)
        return;
    const bool hasTime = TimePartOf(ADate) != 0;
    String format = ARuntimeFormats ? FormatSettings.ShortDateFormat : QLocale().dateFormat(QLocale::ShortFormat);
    if (AFourDigitYear) {
        const String lower = format.toLower();
        // Widens a two-digit year by repeating the format's own two letters, so their case is
        // kept: "dd/MM/yy" becomes "dd/MM/yyyy". The test for "yyy" leaves formats alone that
        // already have a longer year; without it "yyyy" would grow to six letters.
        if (lower.contains(QLatin1String("yy")) && !lower.contains(QLatin1String("yyy"))) {
            const int at = int(lower.indexOf(QLatin1String("yy")));
            format.insert(at, format.mid(at, 2));
        }
    }
    if (ARuntimeFormats) {
        if (hasTime)
            format += QLatin1Char(' ') + FormatSettings.LongTimeFormat;
        AText = FormatDateTime(format, ADate);
        return;
    }
    // QDate is only given a date that decodes properly; a value out of range goes to the runtime's
    // general conversion.
    if (!IsDateValueValid(ADate)) {
        AText = DateTimeToStr(ADate);
        return;
    }
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    const QLocale locale;
    AText = locale.toString(QDate(y, m, d), format);
    // The locale's long time as the runtime's letters: the host's own long
    // form names the time zone, which no date reader takes back, so a
    // typed date with a time would be lost on the way back.
    if (TimePartOf(ADate) > 0)
        AText += QLatin1Char(' ') + FormatDateTime(ReadLocaleLongTimeFormat(), ADate);
}

void DateToLocaleText(bool AFourDigitYear, String& AText, TDateTime ADate)
{
    DateTimeToLocaleText(AFourDigitYear, runtimeFormats(), AText, ADate);
}

void DateTimeToTextEx(bool AMaskedEditing, bool AWithTime, bool AFourDigitYear, String& AText, TDateTime ADate)
{
    AText.clear();
    if (ADate == vlNullDate)
        return;
    // This route ignores the masked, time and four-digit arguments.
    if (!IsGregorianCalendar()) {
        DateTimeToCalendarText(AText, ADate);
        return;
    }
    // AWithTime matters only for masked editing. Here a time is shown whenever the value has one.
    if (!AMaskedEditing) {
        DateToLocaleText(AFourDigitYear, AText, ADate);
        return;
    }
    if (AWithTime)
        AText = FormatDateTime(vlFormatController()->DateTimeMaskDisplayFormat(), ADate);
    else
        AText = FormatDateTime(vlFormatController()->DateMaskDisplayFormat(), DatePartOf(ADate));
}

String FormatDateByPattern(const String& APattern, TDateTime ADate, QChar ASeparator)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    // Zero-based from Sunday, to index the day names.
    const int dow = DayOfWeek(ADate) - 1;
    String result;
    String literal;
    bool started = false;
    const int n = int(APattern.size());
    int i = 0;
    while (i < n) {
        const QChar c = APattern[i];
        // Quoted text is taken literally, so words holding d, m, y or e need quotes in the
        // pattern. If the closing quote is absent, the rest of the pattern is literal and min
        // keeps the index from passing the end.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n && APattern[j] != c)
                ++j;
            literal += APattern.mid(i + 1, j - i - 1);
            i = std::min(j + 1, n);
            continue;
        }
        const QChar lower = c.toLower();
        if (lower != QLatin1Char('d') && lower != QLatin1Char('m') && lower != QLatin1Char('y') &&
            lower != QLatin1Char('e')) {
            literal += c;
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < n && APattern[i + run].toLower() == lower)
            ++run;
        i += run;
        // Era letters print nothing, and the literal gathered so far stays pending for the next
        // field.
        if (lower == QLatin1Char('e'))
            continue;
        // Literals are written only between two fields, so text before the first or after the last
        // is dropped. A given separator replaces them: for 5 March 2024, "dd/mm/yyyy" yields
        // "05/03/2024" with a null separator and "05-03-2024" with a hyphen.
        if (started)
            result += ASeparator.isNull() ? literal : String(ASeparator);
        literal.clear();
        started = true;
        if (lower == QLatin1Char('d')) {
            if (run == 1)
                result += String::number(d);
            else if (run == 2)
                result += twoDigits(d);
            else if (run == 3)
                result += FormatSettings.ShortDayNames[size_t(dow)];
            else
                result += FormatSettings.LongDayNames[size_t(dow)];
        } else if (lower == QLatin1Char('m')) {
            // One to three letters all give two digits, so "mmm" yields 03 and not a short name;
            // four or more give the full name.
            result += run <= 3 ? twoDigits(m) : FormatSettings.LongMonthNames[size_t(m - 1)];
        } else {
            // Up to three letters give the year's last two digits, 24 for 2024. Longer runs give
            // four digits padded with zeros, 0987 for 987.
            result += run <= 3 ? twoDigits(y % 100) : String::number(y % 10000).rightJustified(4, QLatin1Char('0'));
        }
    }
    return result;
}

// ---- text to dates -------------------------------------------------------------------

std::vector<String> LoadSmartDateWords()
{
    // A word's position is its meaning: ParseSmartDateText switches on the index, so the order of
    // the resource table must not change without it.
    std::vector<String> words;
    for (const TResStringRec* rec : vlLibraryStrs::vlSmartDateWordsTable)
        words.push_back(GetResourceString(*rec));
    return words;
}

bool ParseSmartDateText(const String& AText, TDateTime& ADate)
{
    const std::vector<String> words = LoadSmartDateWords();
    std::vector<int> order(words.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Longer words are tried first, because the match below only compares the beginning of the
    // text: were "mon" and "monday" both listed, "mon" would otherwise win and leave "day" as
    // rest. Indices are sorted instead of words, since the index carries the meaning.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (words[size_t(a)].size() != words[size_t(b)].size())
            return words[size_t(a)].size() > words[size_t(b)].size();
        return words[size_t(a)].compare(words[size_t(b)], Qt::CaseInsensitive) < 0;
    });
    int index = -1;
    for (const int i : order) {
        const String& word = words[size_t(i)];
        if (!word.isEmpty() && AText.size() >= word.size() &&
            AText.left(word.size()).compare(word, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return false;
    const TDateTime today = Date();
    TDateTime base = today;
    // Index 0 keeps today. Indices 3 to 9 are weekdays from Sunday on, taken as the next such day
    // with today included: on a Wednesday, index 4 (Monday) gives (1 - 3) % 7 + 7 = 5 days ahead.
    // Indices 10 to 16 are the days of the current week, counted from its configured start. Only
    // index 19 carries a time of day.
    if (index == 1)
        base = today - 1;
    else if (index == 2)
        base = today + 1;
    else if (index >= 3 && index <= 9)
        base = today + ((((index - 3) - (DayOfWeek(today) - 1)) % 7 + 7) % 7);
    else if (index >= 10 && index <= 16)
        base = today - GetDayIndexInWeek(today) + (index - 10);
    else if (index == 17)
        base = GetMonthStart(today);
    else if (index == 18)
        base = GetMonthEnd(true, today);
    else if (index == 19)
        base = Now();
    const String rest = Trim(AText.mid(words[size_t(index)].size()));
    if (rest.isEmpty()) {
        ADate = base;
        return true;
    }
    const QChar sign = rest[0];
    // After the word only a plus or minus with a whole number of days may follow. Anything else
    // means the text is no smart date, ADate stays untouched, and the caller goes on with ordinary
    // parsing.
    if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
        return false;
    int64_t offset = 0;
    if (!TryStrToInt64(Trim(rest.mid(1)), offset))
        return false;
    // A huge offset leaves the range of dates: no date rather than a wrapped one.
    const long double result = (long double)base + (sign == QLatin1Char('+') ? offset : -offset);
    if (result < (long double)GetMinDate() || result > (long double)vlMaxDateTime)
        return false;
    ADate = TDateTime(result);
    return true;
}

void PrepareDateText(String& AText, [[maybe_unused]] bool ALocaleConversion)
{
    // The masks and display formats the editors type into come from the
    // runtime's settings, so typed text is read with them either way.
    const TFormatSettings& keepSource = FormatSettings;
    // These separators and the morning and afternoon marks must survive, because the parsers need
    // them to split the text and to read the time.
    const String keep[4] = {Trim(String(keepSource.DateSeparator)).toUpper(), Trim(String(keepSource.TimeSeparator)).toUpper(),
                            Trim(keepSource.TimeAMString).toUpper(), Trim(keepSource.TimePMString).toUpper()};
    const TvlFormatController* controller = vlFormatController();
    for (const TvlDateTimeFormatInfo* info : {&controller->ShortDateItems(), &controller->LongTimeItems()}) {
        for (const TvlDateTimeFormatItem& item : info->Items) {
            if (item.Kind != dtiLiteral)
                continue;
            const String literal = Trim(item.Data).toUpper();
            if (literal.isEmpty() || std::find(std::begin(keep), std::end(keep), literal) != std::end(keep))
                continue;
            // blank out every occurrence, ignoring case
            int at = 0;
            // Blanks of the same length replace the literal, so the search can simply go on behind
            // it. With "de" as a literal of the format, "5 de marzo" keeps only blanks between its
            // two parts, and the loop below shrinks them to one.
            while ((at = int(AText.indexOf(literal, at, Qt::CaseInsensitive))) >= 0) {
                AText.replace(at, literal.size(), String(literal.size(), QLatin1Char(' ')));
                at += int(literal.size());
            }
        }
    }
    // collapse runs of blanks and control characters
    String collapsed;
    bool inBlank = false;
    for (const QChar c : Trim(AText)) {
        if (c.unicode() <= u' ') {
            if (!inBlank)
                collapsed += QLatin1Char(' ');
            inBlank = true;
        } else {
            collapsed += c;
            inBlank = false;
        }
    }
    AText = collapsed;
}

namespace {

// Reads a date typed in the order of a short date format: three fields
// separated by blanks or the date separator, the month as a number or a
// name, then an optional time.
bool textToDateByFields(const String& AText, const TFormatSettings& ASettings, TDateTime& ADate)
{
    String text = AText;
    // With the separator turned into blanks, "5/3/2024" and "5 3 2024" split into the same three
    // fields.
    if (!ASettings.DateSeparator.isNull())
        text.replace(ASettings.DateSeparator, QLatin1Char(' '));
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Too few fields for a full date: the text as passed in, separators included, goes to the
    // runtime's parser.
    if (tokens.size() < 3) {
        TDateTime value = 0;
        if (!TryStrToDateTime(AText, value))
            return false;
        ADate = value;
        return true;
    }
    const int order = dateOrderOfFormat(ASettings.ShortDateFormat);
    // Positions of the fields for each order. With order 1, "5 3 2024" has the day at 0, the month
    // at 1 and the year at 2.
    const int yearAt = order == 2 ? 0 : 2;
    const int monthAt = order == 0 ? 0 : 1;
    const int dayAt = order == 0 ? 1 : order == 1 ? 0 : 2;
    // The plain Gregorian table is right here, since both callers have sent other calendars
    // elsewhere before. The year is read first because reading the month takes it as an argument.
    const TvlCustomCalendarTable* table = GetCalendarTable(1);
    const int year = table->ReadYearNumber(tokens[yearAt]);
    const int month = table->ReadMonthNumber(year, tokens[monthAt]);
    const int day = table->ReadDayNumber(tokens[dayAt]);
    TDateTime date = 0;
    // Refuses days that do not exist, such as 31 February.
    if (!TryEncodeDate(year, month, day, date))
        return false;
    TDateTime time = 0;
    // Whatever follows the third field is joined again and must be a time as a whole, so a mark
    // after a blank, as in "2:30 PM", stays with it.
    if (tokens.size() > 3 && !TryStrToTime(tokens.mid(3).join(QLatin1Char(' ')), time))
        return false;
    // In a TDateTime the fraction counts away from zero, also for days before the zero date: 6:00
    // on day -2 is -2.25. Adding the time there would give a wrong moment.
    ADate = date < 0 ? date - time : date + time;
    return true;
}

bool acceptableDate(TDateTime ADate)
{
    // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
    // The bounds are those of a 32-bit day number.
    if (!(ADate > -2147483648.0 && ADate < 2147483647.0) || !IsDateValueValid(ADate))
        return false;
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return d != 0 && y <= 9999;
}

}  // namespace

TDateTime TextToDateEx(const String& AText, bool ARuntimeFormats)
{
    try {
        String text = Trim(AText);
        if (text.isEmpty())
            return vlNullDate;
        // Smart words are not tried for other calendars.
        if (!IsGregorianCalendar())
            return CalendarTextToDate(text);
        TDateTime result = vlNullDate;
        // Must run before PrepareDateText, which could blank out a format literal that is part of
        // a smart word. Once a word has matched, its result is final: an invalid one gives no date
        // and is not parsed again.
        if (ParseSmartDateText(text, result))
            return IsDateValueValid(result) ? result : vlNullDate;
        PrepareDateText(text, !ARuntimeFormats);
        TDateTime value = 0;
        const bool read = ARuntimeFormats ? TryStrToDateTime(text, value)
                                          : textToDateByFields(text, FormatSettings, value);
        return read && acceptableDate(value) ? value : vlNullDate;
    } catch (const Exception&) {
        return vlNullDate;
    }
}

bool SmartTextToDate(const String& AText, TDateTime& ADate)
{
    ADate = TextToDateEx(AText, runtimeFormats());
    return ADate != vlNullDate;
}

bool TryTextToDateTime(const String& AText, bool ALocaleConversion, TDateTime& ADate)
{
    // Set first, so that a failed read leaves vlNullDate and not the caller's old value.
    ADate = vlNullDate;
    try {
        if (!IsGregorianCalendar()) {
            ADate = CalendarTextToDate(AText);
            return true;
        }
        String text = AText;
        // Unlike TextToDateEx this tries no smart words, and its flag has the opposite sense: true
        // selects the reading by fields, false the runtime's parser.
        PrepareDateText(text, ALocaleConversion);
        TDateTime value = 0;
        const bool read = ALocaleConversion ? textToDateByFields(text, FormatSettings, value) : TryStrToDateTime(text, value);
        if (!read || !acceptableDate(value))
            return false;
        ADate = value;
        return true;
    } catch (const Exception&) {
        ADate = vlNullDate;
        return false;
    }
}

TDateTime ParseCalendarDateText(const String& AText, const TvlCustomCalendarTable* ATable,
                                const TFormatSettings& ASettings)
{
    const String& text = AText;
    const int n = int(text.size());
    // The position is 1-based and rests on the last delimiter read: a
    // field starts at the character after it.
    int pos = 0;
    // Reads up to the next delimiter, or to the end if the delimiter is null or not found. In
    // "5/3/2024 14:30" the three reads give "5", "3" and "2024" and leave the position at 9, where
    // the time starts. After the end is reached the position is one past it, so the start is
    // clamped and further reads give empty fields.
    auto readField = [&](QChar ADelimiter) {
        const int start = std::min(pos, n);
        int end = ADelimiter.isNull() ? -1 : int(text.indexOf(ADelimiter, start));
        if (end < 0)
            end = n;
        pos = end + 1;
        return text.mid(start, end - start);
    };
    // The host keeps no era names or offsets: a typed era name is skipped.
    const int eraOffset = 0;
    if (ASettings.ShortDateFormat.startsWith(QLatin1Char('g'), Qt::CaseInsensitive)) {
        int digit = 0;
        while (digit < n && !text[digit].isDigit())
            ++digit;
        // Reading starts at the first digit. Text without a digit puts the position at the end,
        // and all three fields come out empty.
        pos = digit;
    }
    String field1 = readField(ASettings.DateSeparator);
    String field2 = readField(ASettings.DateSeparator);
    String field3 = readField(QLatin1Char(' '));
    const int order = dateOrderOfFormat(ASettings.ShortDateFormat);
    if (ASettings.DateSeparator == QLatin1Char(' ')) {
        int next = pos;
        while (next < n && text[next] == QLatin1Char(' '))
            ++next;
        if (next < n && !text[next].isDigit()) {
            // the month is two words
            if (order == 0) {
                field1 += QLatin1Char(' ') + field2;
                field2 = field3;
            } else {
                field2 += QLatin1Char(' ') + field3;
            }
            pos = next;
            field3 = readField(QLatin1Char(' '));
        }
    }
    const String& yearField = order == 2 ? field1 : field3;
    const String& monthField = order == 0 ? field1 : field2;
    const String& dayField = order == 0 ? field2 : order == 1 ? field1 : field3;
    TvlCalendarDateTime parts;
    // The order matters: the month is read with the year at hand, as a calendar's months can
    // differ from year to year.
    parts.Year = ATable->ReadYearNumber(Trim(yearField));
    parts.Month = ATable->ReadMonthNumber(parts.Year, Trim(monthField));
    parts.Day = ATable->ReadDayNumber(Trim(dayField));
    parts.Era = ATable->EraOfYear(eraOffset + 1);
    const String rest = pos < n ? Trim(text.mid(pos)) : String();
    if (!rest.isEmpty()) {
        int h = 0, m = 0, sec = 0, ms = 0;
        // StrToTime raises an error for text that is no time; CalendarTextToDate catches it and
        // returns vlNullDate. A direct caller of this function has to handle it.
        DecodeTime(StrToTime(rest), h, m, sec, ms);
        parts.Hours = uint8_t(h);
        parts.Minutes = uint8_t(m);
        parts.Seconds = uint8_t(sec);
        parts.Milliseconds = uint16_t(ms);
    }
    // Parts the calendar does not have are no date (joining them would
    // give the calendar's first day as if it had been typed).
    if (!ATable->EraAcceptsDay(parts.Era, parts.Year, parts.Month, parts.Day))
        return vlNullDate;
    return ATable->JoinParts(parts);
}

TDateTime CalendarTextToDate(const String& AText)
{
    try {
        // Starts from a copy of the runtime's settings, so the fields the locale does not supply
        // have values and the global settings stay unchanged.
        TFormatSettings settings = FormatSettings;
        ReadLocaleFormatSettings(settings);
        return ParseCalendarDateText(Trim(AText), GetUserCalendarTable(), settings);
    } catch (const Exception&) {
        return vlNullDate;
    }
}

void AddvlDateUtilsUnit(TStartupList& AList)
{
    // Clearing the cache destroys the tables, so no pointer from GetCalendarTable or
    // GetUserCalendarTable may be used after this step has run.
    AList.Add(QStringLiteral("vlDateUtils"), {}, [] { tableCache().clear(); });
}
