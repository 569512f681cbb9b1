/*
 * Converts between calendar fields, text and TDateTime, a double whose whole part counts days from
 * 1899-12-30 and whose fraction is the time of day. Decoding goes through toStamp, which rounds to
 * whole milliseconds before splitting day from time, and encoding goes through the TryEncode
 * functions, which check the ranges. Formatting walks a format string over the decoded fields;
 * parsing moves a cursor over the text and takes its field order and separators from the settings.
 * Now, Date, Time and the guessed century of short years follow the replaceable clock source.
 */
#include "platform/rtl/DateTime.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back; exact for
// every year the type can hold.
int64_t daysFromCivil(int64_t y, int m, int d)
{
    // The year is made to start in March, so the leap day falls at its end; January and February
    // count to the year before.
    y -= m <= 2;
    // Rounds down for negative years as well: -1 gives era -1, where plain division would give 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Months count from March as 0, and (153 * month + 2) / 5 is the number of days before one: 0,
    // 31, 61 for March, April, May.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. For 1970-01-01 the year becomes 1969, so era 4, yoe
    // 369, doy 306 and doe 135080; 584388 + 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. On the last day of an era, 146096, this
    // gives (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverse of the month formula above: day 30 gives 152 / 153 = 0, March, and day 31 gives 157
    // / 153 = 1, April.
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year that follows the March-based one.
    year = static_cast<int>(era * 400 + yoe + (month <= 2));
}

// The original's time stamp: whole days since 1899-12-30 (truncated toward
// zero) and the milliseconds of the day (of the absolute fraction).
struct TStamp {
    int64_t Days;
    int64_t MSecs;
};

// Rounding comes before the split, so a time a hair below midnight moves to the next day instead
// of showing 24:00. The value -1.25 gives day -1 and 21600000 ms, which is 6:00.
TStamp toStamp(TDateTime value)
{
    // Ties go to even, as the original's Round. Values past any calendar
    // (and NaN) are held at a bound far outside it instead of overflowing
    // the conversion, so whoever checks the range still refuses them.
    constexpr double bound = 9.0e18;
    double scaled = std::nearbyint(value * MSecsPerDay);
    // Written as a negated test because a comparison with NaN is false, which sends NaN into the
    // bound too.
    if (!(std::fabs(scaled) < bound))
        scaled = std::signbit(scaled) ? -bound : bound;
    const int64_t ms = static_cast<int64_t>(scaled);
    return {ms / MSecsPerDay, std::llabs(ms) % MSecsPerDay};
}

// The fraction counts forward in time even when the day is negative. Day -1 at 6:00 is -1.25;
// adding would give -0.75, which reads as day 0 at 18:00.
TDateTime composeDateTime(TDateTime date, TDateTime time)
{
    return date < 0 ? date - time : date + time;
}

}  // namespace

// 2000 is a leap year, 1900 is not.
bool IsLeapYear(int Year)
{
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

// Returns 0 for a month outside 1 to 12, so no day can fit into it.
int MonthDays(int Year, int Month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Month < 1 || Month > 12)
        return 0;
    return Month == 2 && IsLeapYear(Year) ? 29 : days[Month - 1];
}

// Accepts years 1 to 9999 and leaves Date untouched on failure. The day count from 1970 is shifted
// by UnixDateDelta to the 1899-12-30 base, so that date itself gives 0.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date)
{
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > MonthDays(Year, Month))
        return false;
    Date = static_cast<TDateTime>(daysFromCivil(Year, Month, Day) + UnixDateDelta);
    return true;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time)
{
    if (Hour < 0 || Hour >= HoursPerDay || Min < 0 || Min >= MinsPerHour || Sec < 0 || Sec >= SecsPerMin || MSec < 0
        || MSec >= MSecsPerSec)
        return false;
    // At most 86399999, for 23:59:59.999, so an int holds it. Noon gives 43200000, half a day, and
    // so 0.5.
    const int ms = ((Hour * MinsPerHour + Min) * SecsPerMin + Sec) * MSecsPerSec + MSec;
    Time = static_cast<TDateTime>(ms) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int Year, int Month, int Day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(Year, Month, Day, result))
        throw EConvertError(LoadResString(RtlConsts::SDateEncodeError));
    return result;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec)
{
    TDateTime result = 0;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, result))
        throw EConvertError(LoadResString(RtlConsts::STimeEncodeError));
    return result;
}

// Returns whether the year is a leap year, not whether decoding worked. Dates before 0001-01-01
// set the four outputs to 0, a state the formatter and IncMonth can meet. DOW runs from 1 for
// Sunday to 7 for Saturday.
bool DecodeDateFully(TDateTime Date, int& Year, int& Month, int& Day, int& DOW)
{
    const TStamp stamp = toStamp(Date);
    if (stamp.Days + DateDelta <= 0) {
        Year = Month = Day = DOW = 0;
        return false;
    }
    civilFromDays(stamp.Days - UnixDateDelta, Year, Month, Day);
    // 0001-01-01, time stamp day 1, was a Monday.
    DOW = static_cast<int>((stamp.Days + DateDelta) % 7) + 1;
    return IsLeapYear(Year);
}

void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day)
{
    int dow = 0;
    DecodeDateFully(Date, Year, Month, Day, dow);
}

void DecodeTime(TDateTime Time, int& Hour, int& Min, int& Sec, int& MSec)
{
    // The milliseconds come from the absolute value, so dates before 1899-12-30 decode to a normal
    // time of day too.
    int64_t ms = toStamp(Time).MSecs;
    MSec = static_cast<int>(ms % MSecsPerSec);
    ms /= MSecsPerSec;
    Sec = static_cast<int>(ms % SecsPerMin);
    ms /= SecsPerMin;
    Min = static_cast<int>(ms % MinsPerHour);
    Hour = static_cast<int>(ms / MinsPerHour);
}

// 1 is Sunday and 7 is Saturday; day 0, 1899-12-30, gives 7.
int DayOfWeek(TDateTime Date)
{
    return static_cast<int>((toStamp(Date).Days + DateDelta) % 7) + 1;
}

TDateTime IncMonth(TDateTime Date, int NumberOfMonths)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(Date, year, month, day);
    // Months are counted from year 0 with January as 0, so division and remainder carry over year
    // ends: December 2023 plus 1 is 24288, which is year 2024, month 1.
    const int months = year * 12 + (month - 1) + NumberOfMonths;
    year = months / 12;
    month = months % 12 + 1;
    // Keeps the day inside the new month: January 31 plus one month gives February 28 or 29.
    day = std::min(day, MonthDays(year, month));
    // A result outside years 1 to 9999 is refused by EncodeDate, which raises. The time of day is
    // carried over without its sign, as composeDateTime expects.
    return composeDateTime(EncodeDate(year, month, day), std::fabs(Date - std::trunc(Date)));
}

namespace {
// A function-local static exists from the first call on, so code that runs during static
// initialization can use it as well.
TClockSource& clockSource()
{
    static TClockSource source;
    return source;
}
}  // namespace

// An empty source brings back the system clock, since Now, Date and Time test it before calling.
void SetClockSource(TClockSource ASource)
{
    clockSource() = std::move(ASource);
}

TDateTime Now()
{
    if (clockSource())
        return clockSource()();
    // One reading serves both parts; reading date and time separately could straddle midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

TDateTime Date()
{
    if (clockSource())
        return std::trunc(clockSource()());
    const QDate d = QDate::currentDate();
    return EncodeDate(d.year(), d.month(), d.day());
}

TDateTime Time()
{
    if (clockSource()) {
        // Decoding and encoding again rounds to whole milliseconds and gives a positive fraction
        // whatever the sign of the date.
        int hour = 0, min = 0, sec = 0, msec = 0;
        DecodeTime(clockSource()(), hour, min, sec, msec);
        return EncodeTime(hour, min, sec, msec);
    }
    const QTime t = QTime::currentTime();
    return EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

namespace {
// Goes through Date, so an installed clock source also decides how short years are read.
int currentYear()
{
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    return year;
}
}  // namespace

// ---- FormatDateTime -------------------------------------------------------

namespace {

// Decodes the value once and then writes its fields as the format asks. FResult is not cleared
// between runs, so one object serves one call. The settings are held by reference and must outlive
// it.
class TDateTimeFormatter {
public:
    TDateTimeFormatter(TDateTime value, const TFormatSettings& settings) : FSettings(settings)
    {
        DecodeDateFully(value, FYear, FMonth, FDay, FDOW);
        DecodeTime(value, FHour, FMin, FSec, FMSec);
    }

    String Run(const String& format)
    {
        // An empty format means the general date and time form.
        Append(format.isEmpty() ? QStringLiteral("C") : format);
        return FResult;
    }

private:
    const TFormatSettings& FSettings;
    int FYear = 0, FMonth = 0, FDay = 0, FDOW = 0;
    int FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
    String FResult;
    // Depth of nested Append calls; each call that gets past the check raises it and lowers it
    // again at its end.
    int FLevel = 0;
    // Once set it stays set for the rest of the output, nested formats included.
    bool FUse12HourClock = false;

    // Pads with zeros up to digits but does not cut longer numbers, so callers shorten the value
    // first where needed.
    void Number(int value, int digits)
    {
        String text = String::number(value);
        if (text.size() < digits)
            text.prepend(String(digits - text.size(), QLatin1Char('0')));
        FResult += text;
    }

    // Index counts from 1. Anything outside the list, such as the month 0 of an undecodable date,
    // gives an empty text; that text is static because a reference is returned.
    static const String& Name(const auto& names, int index)
    {
        static const String empty;
        return index >= 1 && index <= static_cast<int>(names.size()) ? names[static_cast<size_t>(index - 1)] : empty;
    }

    // Near the end of the format mid returns a shorter piece, which then fails the comparison, so
    // no length check is needed.
    static bool StartsWith(const String& format, qsizetype at, const char* text)
    {
        return format.mid(at, static_cast<qsizetype>(std::strlen(text))).compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
    }

    // Nested formats (a "c" inside ShortDateFormat ...) go two levels deep
    // at most, so a format that names itself cannot loop.
    void Append(const String& format)
    {
        if (FLevel >= 2)
            return;
        ++FLevel;
        const TFormatSettings& fs = FSettings;
        QChar lastToken = QLatin1Char(' ');
        const qsizetype n = format.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar starter = format[i++];
            // Consumes the run of characters equal to starter and returns its length. Case counts
            // here, so "Mm" is two runs of one.
            auto count = [&]() {
                int c = 1;
                while (i < n && format[i] == starter) {
                    ++i;
                    ++c;
                }
                return c;
            };
            char16_t token = starter.unicode();
            if (token >= u'a' && token <= u'z')
                token = static_cast<char16_t>(token - 32);
            if (token >= u'A' && token <= u'Z') {
                // Right after an hour code M means minutes. Separators do not change lastToken, so
                // "hh:mm" works; the token is then recorded as N, so a later M is a month again.
                if (token == u'M' && lastToken == QLatin1Char('H'))
                    token = u'N';
                lastToken = QChar(token);
            }
            switch (token) {
            case u'Y':
                // One or two letters give 24 for 2024, three or more give 2024.
                if (count() <= 2)
                    Number(FYear % 100, 2);
                else
                    Number(FYear, 4);
                break;
            case u'M': {
                const int c = count();
                if (c <= 2)
                    Number(FMonth, c);
                else
                    FResult += Name(c == 3 ? fs.ShortMonthNames : fs.LongMonthNames, FMonth);
                break;
            }
            case u'D': {
                const int c = count();
                if (c <= 2)
                    Number(FDay, c);
                else if (c == 3)
                    FResult += Name(fs.ShortDayNames, FDOW);
                else if (c == 4)
                    FResult += Name(fs.LongDayNames, FDOW);
                else
                    Append(c == 5 ? fs.ShortDateFormat : fs.LongDateFormat);
                break;
            }
            case u'H': {
                const int c = std::min(count(), 2);
                // The hour is on a 12-hour clock when an AM/PM code follows
                // before the next hour code.
                bool quoted = false;
                // Looks ahead without moving i. Quoted text is skipped, so the letters in 'at' do
                // not end the search; the first unquoted A or H does.
                for (qsizetype p = i; p < n; ++p) {
                    const QChar ch = format[p];
                    if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
                        quoted = !quoted;
                    } else if (!quoted && (ch == QLatin1Char('A') || ch == QLatin1Char('a'))) {
                        if (StartsWith(format, p, "AM/PM") || StartsWith(format, p, "A/P") || StartsWith(format, p, "AMPM"))
                            FUse12HourClock = true;
                        break;
                    } else if (!quoted && (ch == QLatin1Char('H') || ch == QLatin1Char('h'))) {
                        break;
                    }
                }
                int hour = FHour;
                // Hour 0 becomes 12, 12 stays 12 and 15 becomes 3.
                if (FUse12HourClock)
                    hour = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
                Number(hour, c);
                break;
            }
            case u'N':
                Number(FMin, std::min(count(), 2));
                break;
            case u'S':
                Number(FSec, std::min(count(), 2));
                break;
            case u'Z':
                // Up to three digits with leading zeros: 7 ms is 7 for "z" and 007 for "zzz".
                Number(FMSec, std::min(count(), 3));
                break;
            case u'T':
                Append(count() == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat);
                break;
            case u'A': {
                // i already stands past the starter, so the code begins one character back.
                const qsizetype at = i - 1;
                if (StartsWith(format, at, "AM/PM")) {
                    // The marker is copied from the format itself and so keeps its case: "am/pm"
                    // at 15:00 gives pm.
                    FResult += format.mid(at + (FHour >= 12 ? 3 : 0), 2);
                    i = at + 5;
                    FUse12HourClock = true;
                } else if (StartsWith(format, at, "A/P")) {
                    FResult += format.mid(at + (FHour >= 12 ? 2 : 0), 1);
                    i = at + 3;
                    FUse12HourClock = true;
                } else if (StartsWith(format, at, "AMPM")) {
                    // This form takes its words from the settings instead of the format.
                    FResult += FHour < 12 ? fs.TimeAMString : fs.TimePMString;
                    i = at + 4;
                    FUse12HourClock = true;
                } else if (StartsWith(format, at, "AAAA")) {
                    FResult += Name(fs.LongDayNames, FDOW);
                    i = at + 4;
                } else if (StartsWith(format, at, "AAA")) {
                    FResult += Name(fs.ShortDayNames, FDOW);
                    i = at + 3;
                } else {
                    FResult += starter;
                }
                break;
            }
            case u'C':
                count();
                Append(fs.ShortDateFormat);
                // At midnight just the date is written; milliseconds alone do not bring the time
                // in.
                if (FHour != 0 || FMin != 0 || FSec != 0) {
                    FResult += QLatin1Char(' ');
                    Append(fs.LongTimeFormat);
                }
                break;
            case u'/':
                // A null separator drops the character from the output.
                if (!fs.DateSeparator.isNull())
                    FResult += fs.DateSeparator;
                break;
            case u':':
                if (!fs.TimeSeparator.isNull())
                    FResult += fs.TimeSeparator;
                break;
            case u'\'':
            case u'"': {
                // Text up to the next quote of the same kind is copied as it stands, the other
                // kind of quote included. Without a closing quote the rest of the format is taken.
                const qsizetype close = format.indexOf(starter, i);
                const qsizetype end = close < 0 ? n : close;
                FResult += format.mid(i, end - i);
                i = close < 0 ? n : close + 1;
                break;
            }
            default:
                FResult += starter;
                break;
            }
        }
        --FLevel;
    }
};

}  // namespace

String FormatDateTime(const String& Format, TDateTime DateTime)
{
    return FormatDateTime(Format, DateTime, FormatSettings);
}

String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& Settings)
{
    return TDateTimeFormatter(DateTime, Settings).Run(Format);
}

// Five d's select ShortDateFormat of the global settings.
String DateToStr(TDateTime Date)
{
    return FormatDateTime(QStringLiteral("ddddd"), Date);
}

// Two t's select LongTimeFormat of the global settings.
String TimeToStr(TDateTime Time)
{
    return FormatDateTime(QStringLiteral("tt"), Time);
}

String DateTimeToStr(TDateTime DateTime)
{
    return FormatDateTime(QStringLiteral("c"), DateTime);
}

String DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings)
{
    return FormatDateTime(QStringLiteral("c"), DateTime, Settings);
}

// ---- text to dates --------------------------------------------------------

namespace {

// Reads numbers, separators and words from left to right, skipping blanks before each. A failed
// scan leaves Pos where it stopped, so another attempt from the start needs a new scanner. Text
// and settings are held by reference and must outlive it.
class TDateScanner {
public:
    TDateScanner(const String& text, const TFormatSettings& settings) : FText(text), FSettings(settings) {}

    qsizetype Pos = 0;

    bool AtEnd()
    {
        Blanks();
        return Pos == FText.size();
    }

    // Takes two or three numbers with the date separator between them; the first date letter in
    // ShortDateFormat decides which is which.
    bool ScanDate(TDateTime& date)
    {
        const TFormatSettings& fs = FSettings;
        int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l3 = 0, unused = 0;
        if (!Number(n1, l1) || !Char(fs.DateSeparator) || !Number(n2, unused))
            return false;
        const char order = DateOrder();
        int year = 0, month = 0, day = 0, yearLength = 4;
        if (Char(fs.DateSeparator)) {
            if (!Number(n3, l3))
                return false;
            switch (order) {
            case 'D': day = n1; month = n2; year = n3; yearLength = l3; break;
            case 'Y': year = n1; month = n2; day = n3; yearLength = l1; break;
            default: month = n1; day = n2; year = n3; yearLength = l3; break;
            }
        } else {
            // With two numbers the year is the current one, and a year-first order reads them as
            // month and day.
            year = currentYear();
            if (order == 'D') {
                day = n1;
                month = n2;
            } else {
                month = n1;
                day = n2;
            }
        }
        // Decided by the digits typed, so 0024 stays year 24. With a window of 50 in 2024 the base
        // is 1974: 74 becomes 1974, while 73 becomes 1973, lies below the base and moves to 2073.
        // A window of 0 keeps the current century.
        if (yearLength <= 2) {
            const int centuryBase = currentYear() - fs.TwoDigitYearCenturyWindow;
            year += centuryBase / 100 * 100;
            if (fs.TwoDigitYearCenturyWindow > 0 && year < centuryBase)
                year += 100;
        }
        return TryEncodeDate(year, month, day, date);
    }

    bool ScanTime(TDateTime& time)
    {
        const TFormatSettings& fs = FSettings;
        // The marker may stand before or after the time; the second place is tried only when the
        // first had none.
        int ampm = AmPm();
        int hour = 0, min = 0, sec = 0, msec = 0, length = 0;
        if (!Number(hour, length))
            return false;
        if (Char(fs.TimeSeparator)) {
            if (!Number(min, length))
                return false;
            if (Char(fs.TimeSeparator)) {
                if (!Number(sec, length))
                    return false;
                if (Char(fs.DecimalSeparator) && !Number(msec, length))
                    return false;
            }
        }
        if (ampm == 0)
            ampm = AmPm();
        if (ampm != 0) {
            // With a marker the hour must be 1 to 12. 12 AM becomes 0, 12 PM stays 12 and 3 PM
            // becomes 15.
            if (hour == 0 || hour > 12)
                return false;
            if (ampm < 0 && hour == 12)
                hour = 0;
            else if (ampm > 0 && hour < 12)
                hour += 12;
        }
        return TryEncodeTime(hour, min, sec, msec, time);
    }

private:
    const String& FText;
    const TFormatSettings& FSettings;

    void Blanks()
    {
        while (Pos < FText.size() && FText[Pos] == QLatin1Char(' '))
            ++Pos;
    }

    // Length counts the digits, leading zeros included but blanks left out. It fails when there is
    // no digit.
    bool Number(int& value, int& length)
    {
        Blanks();
        const qsizetype start = Pos;
        int64_t v = 0;
        while (Pos < FText.size() && FText[Pos] >= QLatin1Char('0') && FText[Pos] <= QLatin1Char('9')) {
            // Nine digits at most, so the result fits an int; a tenth fails the scan.
            if (Pos - start >= 9)
                return false;
            v = v * 10 + (FText[Pos].unicode() - u'0');
            ++Pos;
        }
        length = static_cast<int>(Pos - start);
        value = static_cast<int>(v);
        return length > 0;
    }

    bool Char(QChar c)
    {
        Blanks();
        // A null separator matches nothing, so a date cannot be read without a date separator in
        // the settings.
        if (c.isNull() || Pos >= FText.size() || FText[Pos] != c)
            return false;
        ++Pos;
        return true;
    }

    bool Word(const String& word)
    {
        Blanks();
        // An empty word would match anywhere, so unset AM/PM texts are refused here.
        if (word.isEmpty() || FText.mid(Pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        Pos += word.size();
        return true;
    }

    // -1 for AM, 1 for PM, 0 for neither.
    int AmPm()
    {
        // The words from the settings are tried first, then plain AM and PM, so both are
        // understood under any settings.
        const TFormatSettings& fs = FSettings;
        if (Word(fs.TimeAMString) || Word(QStringLiteral("AM")))
            return -1;
        if (Word(fs.TimePMString) || Word(QStringLiteral("PM")))
            return 1;
        return 0;
    }

    // Returns the first of D, M or Y found in the short date format, in either case; M when there
    // is none.
    char DateOrder() const
    {
        for (const QChar c : FSettings.ShortDateFormat) {
            const char u = static_cast<char>(c.toUpper().toLatin1());
            if (u == 'D' || u == 'M' || u == 'Y')
                return u;
        }
        return 'M';
    }
};

}  // namespace

bool TryStrToDate(const String& S, TDateTime& Value)
{
    TDateScanner scanner(S, FormatSettings);
    TDateTime date = 0;
    // Text left over after the date makes the whole input fail, and Value is written only on
    // success.
    if (!scanner.ScanDate(date) || !scanner.AtEnd())
        return false;
    Value = date;
    return true;
}

bool TryStrToTime(const String& S, TDateTime& Value)
{
    TDateScanner scanner(S, FormatSettings);
    TDateTime time = 0;
    if (!scanner.ScanTime(time) || !scanner.AtEnd())
        return false;
    Value = time;
    return true;
}

bool TryStrToDateTime(const String& S, TDateTime& Value)
{
    return TryStrToDateTime(S, Value, FormatSettings);
}

bool TryStrToDateTime(const String& S, TDateTime& Value, const TFormatSettings& Settings)
{
    TDateScanner scanner(S, Settings);
    TDateTime date = 0;
    TDateTime time = 0;
    if (scanner.ScanDate(date)) {
        // A date alone counts as midnight. Once a date was read, a bad rest fails at once and is
        // not tried as a time.
        if (scanner.AtEnd() || (scanner.ScanTime(time) && scanner.AtEnd())) {
            Value = composeDateTime(date, time);
            return true;
        }
        return false;
    }
    // Starts again from the beginning, since the failed date scan has moved its cursor: in "12:30"
    // it took the 12 before missing the date separator.
    TDateScanner timeOnly(S, Settings);
    if (!timeOnly.ScanTime(time) || !timeOnly.AtEnd())
        return false;
    // A time alone falls on day 0, so Value is just the fraction.
    Value = time;
    return true;
}

TDateTime StrToDate(const String& S)
{
    TDateTime result = 0;
    if (!TryStrToDate(S, result))
        throw EConvertError(LoadResString(RtlConsts::SInvalidDate), {S});
    return result;
}

TDateTime StrToTime(const String& S)
{
    TDateTime result = 0;
    if (!TryStrToTime(S, result))
        throw EConvertError(LoadResString(RtlConsts::SInvalidTime), {S});
    return result;
}

TDateTime StrToDateTime(const String& S)
{
    TDateTime result = 0;
    if (!TryStrToDateTime(S, result))
        throw EConvertError(LoadResString(RtlConsts::SInvalidDateTime), {S});
    return result;
}

// Rounds to the nearest whole second and applies no time zone: UnixDateDelta + 0.5 gives 43200.
int64_t DateTimeToUnix(TDateTime Value)
{
    return static_cast<int64_t>(std::nearbyint((Value - UnixDateDelta) * SecsPerDay));
}

// Counts from 1970-01-01 with no time zone shift; 43200 gives noon of that day.
TDateTime UnixToDateTime(int64_t Value)
{
    return UnixDateDelta + static_cast<TDateTime>(Value) / SecsPerDay;
}
