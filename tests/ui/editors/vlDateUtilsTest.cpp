// Date utilities and calendar tables: smart date words with a fixed clock,
// typed dates, week numbers, the Gregorian and era calendars, and the
// Hijri and Hebrew tables over their whole ranges.
#include "ui/editors/vlDateUtils.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLocale>

#include "platform/rtl/ResString.h"
#include "platform/rtl/SysUtils.h"
#include "tests/harness/Mutation.h"

namespace {

// The tables below hold UTF-8 bytes, Hebrew letters among them, so the conversion must be the
// UTF-8 one.
String S(const char* text) { return String::fromUtf8(text); }
TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// Gives dates as unpadded text, so expected values read "2024-2-9", not "2024-02-09". The time of
// day is dropped: a test that cares about it must compare the TDateTime itself.
std::string ymd(TDateTime date)
{
    // The null date is a marker, not a day to decode, so it is caught first and gets a word of its
    // own.
    if (date == vlNullDate)
        return "null";
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d);
}

// Era comes first. Hijri and Hebrew dates show -1 there, as do Japanese dates before the first
// era.
std::string parts(const TvlCalendarDateTime& p)
{
    return std::to_string(p.Era) + ":" + std::to_string(p.Year) + "-" + std::to_string(p.Month) + "-" + std::to_string(p.Day);
}

// These tests change process-wide state: the clock, the resource string loader, the default locale
// and FormatSettings. The fixture puts it all back, so tests do not depend on their order. Tests
// under CalendarTables run without it and must not rely on the fixed clock.
class DateUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSettings = FormatSettings;
        // Wednesday 14 February 2024, 10:30
        SetClockSource([] { return EncodeDate(2024, 2, 14) + EncodeTime(10, 30, 0, 0); });
    }
    // The empty functions remove the clock and loader a test installed; both would otherwise stay
    // set for the next test.
    void TearDown() override
    {
        SetClockSource({});
        SetResStringLoader({});
        QLocale::setDefault(savedLocale);
        FormatSettings = savedSettings;
    }
    TFormatSettings savedSettings;
    // A default-constructed QLocale copies the current default. The fixture is built before the
    // test body runs, so this holds the locale from before any change.
    QLocale savedLocale;
};

TEST_F(DateUtilsTest, TheClockCanBeSet)
{
    EXPECT_EQ(Date(), D(2024, 2, 14));
    // A TDateTime counts days, with the time as a fraction. 10:30 is 0.4375, which a double holds
    // exactly, so adding it to the day loses nothing.
    EXPECT_DOUBLE_EQ(Now(), D(2024, 2, 14) + EncodeTime(10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(Time(), EncodeTime(10, 30, 0, 0));
}

TEST_F(DateUtilsTest, SmartWords)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // weeks start on Monday
    // Case and outer spaces do not matter, and an offset needs both a sign and digits. A weekday
    // name means its next occurrence, today included: the 14th is a Wednesday, so "wednesday" is
    // the 14th, but "tuesday" is the 20th. "first" and "seventh" count within the current week,
    // hence the fixed locale. An offset that leaves the date range gives the null date.
    const struct {
        const char* text;
        const char* date;
    } cases[] = {
        {"today", "2024-2-14"},      {"today+5", "2024-2-19"},    {" TODAY - 5 ", "2024-2-9"},
        {"Today+ 5", "2024-2-19"},   {"today+", "null"},          {"today+a", "null"},
        {"today5", "null"},          {"yesterday", "2024-2-13"},  {"tomorrow-1", "2024-2-14"},
        {"wednesday", "2024-2-14"},  {"Thursday", "2024-2-15"},   {"tuesday", "2024-2-20"},
        {"first", "2024-2-12"},      {"seventh", "2024-2-18"},    {"bom", "2024-2-1"},
        {"eom", "2024-2-29"},        {"eom+1", "2024-3-1"},       {"now", "2024-2-14"},
        {"today+2000000000", "null"}, {"today-9999999", "null"},   {"", "null"},
        {"   ", "null"},             {"tomorrowx", "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ymd(TextToDateEx(S(c.text), false)), c.date) << c.text;

    TDateTime date = 0;
    // "now" keeps the time of day, which the table above cannot show because ymd drops it.
    EXPECT_TRUE(SmartTextToDate(S("now"), date));
    EXPECT_DOUBLE_EQ(date, Now());
    EXPECT_TRUE(ParseSmartDateText(S("today"), date));
    EXPECT_DOUBLE_EQ(date, D(2024, 2, 14));  // no time
    // A failed reading overwrites the result: the variable still held 14 February and must now be
    // null, so callers cannot pick up a stale date.
    EXPECT_FALSE(SmartTextToDate(S("today+"), date));
    EXPECT_EQ(date, vlNullDate);
}

TEST_F(DateUtilsTest, TheLongerOfTwoWordsWins)
{
    // Renames one word so that "today" becomes a prefix of it. Matching "today" first would leave
    // "y+2", which is no offset, and the text would be refused.
    SetResStringLoader([](const TResStringRec& rec) {
        if (String::fromLatin1(rec.Name) == QLatin1String("vlSDateYesterday"))
            return S("todayy");
        // An empty string leaves the built-in word in use: "today+2" is still understood below.
        return String();
    });
    TDateTime date = 0;
    // Yesterday is the 13th, plus 2 is the 15th; today plus 2 is the 16th. The two results show
    // which word was matched.
    ASSERT_TRUE(ParseSmartDateText(S("TODAYY+2"), date));
    EXPECT_EQ(ymd(date), "2024-2-15");
    ASSERT_TRUE(ParseSmartDateText(S("today+2"), date));
    EXPECT_EQ(ymd(date), "2024-2-16");
    EXPECT_EQ(LoadSmartDateWords().at(1), S("todayy"));
}

TEST_F(DateUtilsTest, TypedDates)
{
    // The month-first order must be set here, or the cases would depend on the settings of the
    // machine.
    FormatSettings = DefaultFormatSettings();  // M/d/yyyy
    // The number of year digits matters. Two digits go through a window: 24 is 2024, but 35 is
    // 1935. "0050" has four, so it means year 50, which lies before the first valid year, 100, and
    // gives null. Days that do not exist and years too large for an int also give null, not an
    // exception.
    const struct {
        const char* text;
        const char* date;
    } cases[] = {
        {"12/31/2024", "2024-12-31"}, {" 2/29/2024 ", "2024-2-29"}, {"2/30/2024", "null"},
        {"1/2/10000", "null"},        {"1/2/24", "2024-1-2"},        {"1/2/35", "1935-1-2"},
        {"Mar/2/2024", "2024-3-2"},  {"1/2/99", "1999-1-2"},        {"12/31/99999999999", "null"},
        {"x/y/z", "null"},            {"1/2/0050", "null"},          {"1/2/2024 13:45", "2024-1-2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ymd(TextToDateEx(S(c.text), false)), c.date) << c.text;
    EXPECT_DOUBLE_EQ(TextToDateEx(S("1/2/2024 13:45"), false), D(2024, 1, 2) + EncodeTime(13, 45, 0, 0));
    // the runtime's own reading
    EXPECT_EQ(ymd(TextToDateEx(S("12/31/2024"), true)), "2024-12-31");

    TDateTime date = 0;
    EXPECT_TRUE(TryTextToDateTime(S("12/31/2024"), true, date));
    EXPECT_EQ(ymd(date), "2024-12-31");
    EXPECT_FALSE(TryTextToDateTime(S("today"), true, date));  // no smart words here
    EXPECT_EQ(date, vlNullDate);
}

TEST_F(DateUtilsTest, WeekNumbers)
{
    // Weeks start on Sunday for 0 and Monday for 1. Rule 1 makes the week holding 1 January week
    // 1, so Sunday 29 December 2024 is already in week 1. Rule 2 wants a full week: 1 January 2022
    // is a Saturday and still belongs to week 52 of 2021. Rule 3 wants four days: 31 December 2024
    // is a Tuesday whose week has five days in 2025, so it is week 1, while Friday 1 January 2021
    // falls in week 53 of 2020.
    const struct {
        int startOfWeek;
        int rule;
        TDateTime date;
        int week;
    } cases[] = {
        {1, 3, D(2024, 12, 31), 1},  {1, 3, D(2021, 1, 1), 53}, {1, 3, D(2021, 1, 4), 1},
        {1, 3, D(2020, 12, 31), 53}, {1, 3, D(2026, 12, 31), 53}, {0, 1, D(2024, 1, 1), 1},
        {0, 1, D(2024, 1, 7), 2},    {0, 1, D(2024, 12, 29), 1}, {0, 2, D(2023, 1, 1), 1},
        {0, 2, D(2022, 1, 1), 52},   {0, 0, D(2024, 1, 7), 2},   // rule 0: the locale's, here the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetGregorianWeekNumber(c.startOfWeek, c.rule, c.date), c.week) << ymd(c.date) << " rule " << c.rule;
}

TEST_F(DateUtilsTest, GregorianArithmetic)
{
    EXPECT_EQ(ymd(GetMonthStart(D(2024, 2, 14) + 0.5)), "2024-2-1");
    EXPECT_EQ(ymd(GetMonthEnd(true, D(2024, 2, 14))), "2024-2-29");
    // With false the month ends at its last millisecond. The calls with true are compared by day
    // only.
    EXPECT_DOUBLE_EQ(GetMonthEnd(false, D(2023, 2, 14)), D(2023, 2, 28) + EncodeTime(23, 59, 59, 999));
    EXPECT_EQ(ymd(GetYearStart(D(2024, 7, 4))), "2024-1-1");
    EXPECT_EQ(ymd(GetYearEnd(true, D(2024, 7, 4))), "2024-12-31");
    // Counts months without a gap between years, January of year 1 being 1: 2023 * 12 + 2 = 24278.
    EXPECT_EQ(DateToMonthCount(D(2024, 2, 14)), 2024 * 12 + 2 - 12);
    // 1900 divides by 100 but not by 400, so it is no leap year; 2000 is one. A month outside 1 to
    // 12 has 0 days and raises nothing.
    EXPECT_EQ(GetDaysPerMonth(1900, 2), 28);
    EXPECT_EQ(GetDaysPerMonth(2000, 2), 29);
    EXPECT_EQ(GetDaysPerMonth(2024, 13), 0);
    EXPECT_DOUBLE_EQ(TimePartOf(D(2024, 1, 1) + 0.75), 0.75);
    EXPECT_EQ(DatePartOf(D(2024, 1, 1) + 0.75), D(2024, 1, 1));
    // A null table means the Gregorian calendar. Table 7 counts years 543 ahead, 2024 + 543 =
    // 2567, and leaves the month alone.
    EXPECT_EQ(GetDateElement(deYear, nullptr, D(2024, 1, 2)), 2024);
    EXPECT_EQ(GetDateElement(deMonth, GetCalendarTable(7), D(2024, 1, 2)), 1);
    EXPECT_EQ(GetDateElement(deYear, GetCalendarTable(7), D(2024, 1, 2)), 2567);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The index counts from 0 at the locale's first weekday, so the German locale set above puts
    // Monday at 0 and Sunday at 6.
    EXPECT_EQ(GetDayIndexInWeek(D(2024, 2, 12)), 0);  // Monday
    EXPECT_EQ(GetDayIndexInWeek(D(2024, 2, 18)), 6);
}

TEST_F(DateUtilsTest, DatesToText)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    String text;
    // Days run from 1, Monday, to 7, Sunday. A number outside that clears the text, so the "M"
    // left by the call before must be gone after day 0.
    GetDayOfWeekName(7, text);
    EXPECT_EQ(text, S("S"));
    GetDayOfWeekName(1, text);
    EXPECT_EQ(text, S("M"));
    GetDayOfWeekName(0, text);
    EXPECT_TRUE(text.isEmpty());
    GetDayOfWeekName(8, text);
    EXPECT_TRUE(text.isEmpty());
    GetYearMonthText(nullptr, text, D(2024, 2, 14));
    EXPECT_EQ(text, S("February 2024"));
    GetDayNumberText(text, D(2024, 2, 9));
    EXPECT_EQ(text, S("9"));
    GetMonthNameOfCalendarMonth(2024, 13, nullptr, text);
    EXPECT_TRUE(text.isEmpty());
    DateTimeToLocaleText(true, false, text, D(2024, 2, 9));
    EXPECT_EQ(text, S("2/9/2024"));
    // The null date has no text form: the output is emptied and does not keep "2/9/2024".
    DateTimeToLocaleText(false, false, text, vlNullDate);
    EXPECT_TRUE(text.isEmpty());
    // Quoted text in the pattern is left out, so neither x nor y appears. The separators stay
    // unless the third argument replaces them, as it does for the spaces in the next call.
    EXPECT_EQ(FormatDateByPattern(S("'x'dd.mm.yyyy'y'"), D(2024, 2, 9)), S("09.02.2024"));
    EXPECT_EQ(FormatDateByPattern(S("d mmmm yy"), D(2024, 2, 9), u'-'), S("9-February-24"));
}

TEST_F(DateUtilsTest, TableCache)
{
    // Compares pointers: repeated requests for one id give the same table object.
    EXPECT_EQ(GetCalendarTable(8), GetCalendarTable(8));
    EXPECT_EQ(GetCalendarTable(8)->CalendarId(), 8);
    // An unknown id falls back to table 1, so a caller gets a usable table and not null.
    EXPECT_EQ(GetCalendarTable(99)->CalendarId(), 1);
    EXPECT_EQ(GetUserCalendarTable()->CalendarId(), 1);
    EXPECT_TRUE(IsGregorianCalendar());
    for (int id : {1, 2, 9, 10, 11, 12})
        EXPECT_TRUE(IsGregorianCalendar(GetCalendarTable(id))) << id;
    for (int id : {3, 4, 5, 6, 7, 8})
        EXPECT_FALSE(IsGregorianCalendar(GetCalendarTable(id))) << id;
    // Tables that count as Gregorian can still differ in the weekday they start on.
    EXPECT_EQ(GetCalendarTable(9)->FirstWeekday(), 1);
    EXPECT_EQ(GetCalendarTable(10)->FirstWeekday(), 6);
}

// The locale's date and time settings come from the locale; the list
// separator from the runtime's settings; the rest stays as the caller had it.
TEST_F(DateUtilsTest, LocaleFormatSettingsTakeTheRuntimesListSeparator)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A character chosen to be recognisable, so the check below shows that the separator comes
    // from FormatSettings and not from the German locale.
    FormatSettings.ListSeparator = QLatin1Char('|');
    TFormatSettings settings;
    settings.CurrencyString = QStringLiteral("kept");
    ReadLocaleFormatSettings(settings);
    QLocale::setDefault(saved);
    EXPECT_EQ(settings.ListSeparator, QLatin1Char('|'));
    EXPECT_EQ(settings.DateSeparator, QLatin1Char('.'));
    EXPECT_EQ(settings.CurrencyString, QStringLiteral("kept"));
    // Read after the earlier default locale is back, so these two values are not the German ones.
    EXPECT_EQ(ReadLocaleFirstWeekOfYear(), 1);
    EXPECT_EQ(GetUserCalendarType(), 1);
}

// ---- the Gregorian and era calendars ---------------------------------------------------

TEST(CalendarTables, GregorianRules)
{
    TvlGregorianCalendarTable g;
    EXPECT_TRUE(g.IsLeapDayAt(2024, 2, 29));
    EXPECT_FALSE(g.IsLeapDayAt(2024, 2, 28));
    EXPECT_FALSE(g.IsLeapDayAt(2023, 2, 29));
    EXPECT_EQ(g.YearDays(2024), 366);
    EXPECT_EQ(g.WholeWeeksInYear(2020), 52);
    EXPECT_EQ(g.WholeWeeksInYear(2022), 53);
    EXPECT_EQ(g.WholeWeeksInYear(2016), 53);
    EXPECT_FALSE(g.AcceptsYear(99));
    EXPECT_FALSE(g.AcceptsDay(2023, 2, 29));
    // 31 days of January and 29 of February come before it, so 1 March is day 61.
    EXPECT_EQ(g.DayOfYearOf(g.SplitDate(D(2024, 3, 1))), 61);
    // The table's own week starts on Sunday, so Wednesday the 14th goes back to the 11th. With
    // Monday as the start, Sunday the 11th goes back six days to the 5th.
    EXPECT_EQ(ymd(g.WeekStartOfDate(D(2024, 2, 14))), "2024-2-11");
    EXPECT_EQ(ymd(g.WeekStartFrom(1, D(2024, 2, 11))), "2024-2-5");
    // AcceptsDay answers false for this day, but joining it raises. Callers with unchecked parts
    // must ask first.
    EXPECT_THROW(g.JoinDay(2023, 2, 29), EConvertError);
}

TEST(CalendarTables, AddingMonthsAndYears)
{
    TvlGregorianCalendarTable g;
    const TvlCalendarDateTime jan31 = g.SplitDate(D(2024, 1, 31) + 0.25);
    // The day is cut to the length of the target month: 31 January becomes 29 February in 2024 and
    // 28 February in 2025. Negative counts cross years the same way: 25 months back from January
    // 2024 is December 2021.
    EXPECT_EQ(ymd(g.AddMonthsTo(jan31, 1)), "2024-2-29");
    EXPECT_EQ(ymd(g.AddMonthsTo(jan31, -1)), "2023-12-31");
    EXPECT_EQ(ymd(g.AddMonthsTo(jan31, 13)), "2025-2-28");
    EXPECT_EQ(ymd(g.AddMonthsTo(jan31, -25)), "2021-12-31");
    EXPECT_DOUBLE_EQ(g.AddMonthsTo(jan31, 1), D(2024, 2, 29) + 0.25);  // the time stays
    EXPECT_EQ(ymd(g.AddYearsToDate(D(2024, 2, 29), 1)), "2025-2-28");
    EXPECT_EQ(ymd(g.AddYearsToDate(D(2024, 2, 29), 4)), "2028-2-29");
    EXPECT_EQ(ymd(g.AddWeeksToDate(D(2024, 2, 29), 1)), "2024-3-7");
    // past either end: the earliest date, or clamped
    EXPECT_EQ(g.AddYearsToDate(D(2024, 2, 29), 8000), g.EarliestDate());
    EXPECT_EQ(g.AddMonthsToDate(D(2024, 2, 29), 2000000000), g.EarliestDate());
    EXPECT_EQ(g.AddDaysTo(g.SplitDate(D(9999, 12, 30)), 5), vlMaxDateTime);
    // Parts that name no real month also give the earliest date, not an exception.
    TvlCalendarDateTime bad = jan31;
    bad.Month = 13;
    EXPECT_EQ(g.AddMonthsTo(bad, 1), g.EarliestDate());
}

TEST(CalendarTables, Eras)
{
    TvlJapaneseCalendarTable japanese;
    // The era changes between these two days, in the middle of a month. Year 64 of era 2 ends on 7
    // January and year 1 of era 3 begins on the 8th, with month and day running on.
    EXPECT_EQ(parts(japanese.SplitDate(D(1989, 1, 7))), "2:64-1-7");
    EXPECT_EQ(parts(japanese.SplitDate(D(1989, 1, 8))), "3:1-1-8");
    // Before the first era there is no era to count in. The year is then taken against 1988, the
    // offset that makes 1989 year 1: 1868 - 1988 = -120.
    EXPECT_EQ(parts(japanese.SplitDate(D(1868, 1, 1))), "-1:-120-1-1");
    EXPECT_EQ(japanese.DefaultEra().EraNumber, 4);
    EXPECT_EQ(ymd(japanese.JoinParts(japanese.SplitDate(D(1926, 12, 25)))), "1926-12-25");
    // Year 63 of era 2. One year later is March 1989, after the change on 8 January, so splitting
    // the result names era 3.
    TvlCalendarDateTime showa = japanese.SplitDate(D(1988, 3, 1));
    EXPECT_EQ(ymd(japanese.AddYearsTo(showa, 1)), "1989-3-1");
    EXPECT_EQ(parts(japanese.SplitDate(japanese.AddYearsTo(showa, 1))), "3:1-3-1");  // the era moves on

    EXPECT_EQ(TvlTaiwanCalendarTable().SplitDate(D(2024, 1, 1)).Year, 113);
    EXPECT_EQ(TvlKoreanCalendarTable().SplitDate(D(2024, 1, 1)).Year, 4357);
    EXPECT_EQ(TvlThaiCalendarTable().SplitDate(D(2024, 1, 1)).Year, 2567);
    TvlThaiCalendarTable thai;
    EXPECT_EQ(ymd(thai.JoinParts(thai.SplitDate(D(2024, 5, 6)))), "2024-5-6");
    // Leap years follow the Gregorian year behind the number: 2567 - 543 = 2024. Year 543 would be
    // Gregorian year 0 and is refused.
    EXPECT_TRUE(thai.IsLeapYearAt(2567));
    EXPECT_FALSE(thai.AcceptsYear(543));
}

TEST(CalendarTables, ReadingNumbersAndTheTwoDigitWindow)
{
    TvlGregorianCalendarTable g;
    // The window applies to two digits only and turns somewhere between 29 and 35. "024" has
    // three, so it is taken as year 24.
    EXPECT_EQ(g.ReadYearNumber(S("24")), 2024);
    EXPECT_EQ(g.ReadYearNumber(S("35")), 1935);
    EXPECT_EQ(g.ReadYearNumber(S("29")), 2029);
    EXPECT_EQ(g.ReadYearNumber(S("024")), 24);
    EXPECT_EQ(g.ReadMonthNumber(2024, S("FEBRUARY")), 2);
    EXPECT_EQ(g.ReadMonthNumber(2024, S("sep")), 9);
    EXPECT_EQ(g.ReadMonthNumber(2024, S("7")), 7);
    EXPECT_THROW(g.ReadDayNumber(S("x")), EConvertError);
    // A month name must match in full or in its short form, in any case. Other beginnings of a
    // name are not accepted.
    EXPECT_THROW(g.ReadMonthNumber(2024, S("Febr")), EConvertError);
}

TEST(CalendarTables, DateValueValidity)
{
    EXPECT_FALSE(IsDateValueValid(D(99, 12, 31)));
    EXPECT_TRUE(IsDateValueValid(D(100, 1, 1)));
    // Null counts as valid, so text that gives no date passes the same check as a real date.
    EXPECT_TRUE(IsDateValueValid(vlNullDate));
    EXPECT_TRUE(IsDateValueValid(D(9999, 12, 31) + EncodeTime(23, 59, 0, 0)));
    EXPECT_FALSE(IsDateValueValid(D(9999, 12, 31) + 1));
}

// ---- Hijri and Hebrew ---------------------------------------------------------------------

TEST(CalendarTables, HijriPoints)
{
    TvlHijriCalendarTable h;
    EXPECT_EQ(parts(h.SplitDate(D(2024, 1, 1))), "-1:1445-6-20");
    EXPECT_EQ(ymd(h.JoinDay(1446, 1, 1)), "2024-7-7");
    EXPECT_TRUE(h.IsLeapYearAt(1445));
    // A leap year adds its day to month 12, which makes 355 days in 1445.
    EXPECT_EQ(h.MonthDays(1445, 12), 30);
    EXPECT_EQ(h.MonthDays(1446, 12), 29);
    EXPECT_EQ(h.YearDays(1445), 355);
    EXPECT_EQ(ymd(h.EarliestDate()), "622-7-18");
    EXPECT_EQ(parts(h.SplitDate(h.EarliestDate())), "-1:1-1-1");
    EXPECT_EQ(parts(h.SplitDate(vlMaxDateTime)), "-1:9666-4-3");
    // the last year ends past the last date: its later days are refused
    EXPECT_TRUE(h.AcceptsDay(9666, 4, 3));
    EXPECT_FALSE(h.AcceptsDay(9666, 4, 4));
    EXPECT_FALSE(h.AcceptsDay(9666, 12, 1));
    EXPECT_EQ(h.AddMonthsTo(h.SplitDate(D(9999, 12, 1)), 3), h.EarliestDate());
}

TEST(CalendarTables, HijriSplitAndJoinAreInverseOnEveryDay)
{
    TvlHijriCalendarTable h;
    int failures = 0;
    int previousDay = 0;
    // Walks about 3.4 million days. Stopping after five failures keeps a broken table from
    // flooding the log.
    for (int day = int(h.EarliestDate()); day <= int(vlMaxDateTime) && failures < 5; ++day) {
        const TvlCalendarDateTime p = h.SplitDate(day);
        // Each day must join back to itself and be accepted, and two days in a row may not share a
        // day number, which would mean a month boundary is counted twice.
        if (h.JoinParts(p) != day || !h.AcceptsDay(p.Year, p.Month, p.Day) || p.Day == previousDay) {
            ADD_FAILURE() << "day " << day << " splits to " << parts(p);
            ++failures;
        }
        previousDay = p.Day;
    }
}

TEST(CalendarTables, HebrewTable)
{
    TvlHebrewCalendarTable h;
    // Types 1 to 3 are ordinary years and 4 to 6 leap years. 1 January falls in the Hebrew year
    // that began the autumn before, so row 5784 belongs to 2024, since 5784 - 3760 = 2024.
    const struct {
        int year;
        int janDay;
        int janMonth;
        int type;
    } rows[] = {{5343, 7, 4, 3}, {5760, 23, 4, 6}, {5784, 20, 4, 4}, {5785, 1, 4, 3}, {5999, 24, 4, 6}};
    for (const auto& r : rows) {
        int month = 0, day = 0;
        h.JanuaryFirstLunarDate(r.year - 3760, month, day);
        EXPECT_EQ(month, r.janMonth) << r.year;
        EXPECT_EQ(day, r.janDay) << r.year;
        // YearType gives only the length class within ordinary or leap years, so 3 is added for
        // leap years to match the row.
        EXPECT_EQ(h.YearType(r.year) + (h.IsLeapYearAt(r.year) ? 3 : 0), r.type) << r.year;
        EXPECT_EQ(parts(h.SplitDate(D(r.year - 3760, 1, 1))),
                  "-1:" + std::to_string(r.year) + "-" + std::to_string(r.janMonth) + "-" + std::to_string(r.janDay));
    }
    EXPECT_EQ(parts(h.SplitDate(D(2024, 1, 1))), "-1:5784-4-20");
    EXPECT_EQ(h.YearDays(5784), 383);
    EXPECT_EQ(parts(h.SplitDate(D(2025, 1, 1))), "-1:5785-4-1");
    EXPECT_EQ(ymd(h.JoinDay(5785, 1, 1)), "2024-10-3");
    // Only leap years have a month 13; in an ordinary year it has no days. The extra month of a
    // leap year is month 7.
    EXPECT_EQ(h.MonthDays(5785, 13), 0);
    EXPECT_FALSE(h.AcceptsMonth(5785, 13));
    EXPECT_TRUE(h.AcceptsMonth(5784, 13));
    EXPECT_TRUE(h.IsLeapMonthAt(5784, 7));
    // Years outside the table, here 5342 and 6000, give 0 for type and length.
    EXPECT_EQ(h.YearType(5342), 0);
    EXPECT_EQ(h.YearDays(6000), 0);
    EXPECT_EQ(ymd(h.LatestDate()), "2239-9-29");
    EXPECT_EQ(parts(h.SplitDate(h.LatestDate())), "-1:5999-13-29");
    EXPECT_EQ(parts(h.SplitDate(D(2300, 1, 1))), "-1:5999-13-29");  // clamped
    // Unlike the Gregorian table's refusal of 29 February 2023, a year beyond this table gives the
    // earliest date and does not raise.
    EXPECT_EQ(h.JoinDay(6000, 1, 1), h.EarliestDate());
}

TEST(CalendarTables, HebrewSplitAndJoinAreInverseOnEveryDay)
{
    TvlHebrewCalendarTable h;
    int failures = 0;
    // Ends at the table's own last date, not at vlMaxDateTime: later days are clamped when split
    // and could not join back.
    for (int day = int(h.EarliestDate()); day <= int(h.LatestDate()) && failures < 5; ++day) {
        const TvlCalendarDateTime p = h.SplitDate(day);
        if (h.JoinParts(p) != day || !h.AcceptsDay(p.Year, p.Month, p.Day)) {
            ADD_FAILURE() << "day " << day << " splits to " << parts(p);
            ++failures;
        }
    }
}

TEST(CalendarTables, HebrewNumerals)
{
    // The letters' values are added up: 9 + 6 = 15, and 400 + 300 + 80 + 4 = 784. Geresh and
    // gershayim add nothing. Digits, other scripts and empty text give 0.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"\xd7\x98\xd7\x95", 15},                // tet-vav
        {"\xd7\x98\xd7\xb4\xd7\x95", 15},        // with gershayim
        {"\xd7\x90\xd7\xb3", 1},                 // alef with geresh
        {"\xd7\x9a", 20},                        // final kaf counts as kaf
        {"\xd7\xaa\xd7\xa9\xd7\xa4\xd7\x93", 784},  // tav shin pe dalet
        {"\xc3\xa9", 0},                         // a Latin letter, whatever its byte value was
        {"15", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TvlHebrewCalendarTable::HebrewNumeralValue(S(c.text)), c.value) << c.text;
    TvlHebrewCalendarTable h;
    EXPECT_EQ(h.ReadDayNumber(S("\xd7\x98\xd7\x95")), 15);
    EXPECT_EQ(h.ReadDayNumber(S("12")), 12);
    // Hebrew years are written without their thousands, so the reader adds 5000 to 784.
    EXPECT_EQ(h.ReadYearNumber(S("\xd7\xaa\xd7\xa9\xd7\xa4\xd7\x93")), 5784);
    EXPECT_EQ(h.ReadMonthNumber(5784, S("\xd7\x99\xd7\x92")), 13);  // yod-gimel: month 13 of a leap year
    EXPECT_EQ(h.ReadMonthNumber(5785, S("3")), 3);
}

// Text typed in another calendar: three fields in the format's order, read
// by the table, an era name skipped, then a time.
TEST(CalendarTables, CalendarText)
{
    TFormatSettings fs = DefaultFormatSettings();
    fs.DateSeparator = u'/';
    fs.ShortDateFormat = S("d/M/yyyy");
    TvlThaiCalendarTable thai;
    EXPECT_EQ(ymd(ParseCalendarDateText(S("1/1/2567"), &thai, fs)), "2024-1-1");
    EXPECT_DOUBLE_EQ(ParseCalendarDateText(S("1/1/2567 13:45"), &thai, fs), D(2024, 1, 1) + EncodeTime(13, 45, 0, 0));
    EXPECT_EQ(ymd(ParseCalendarDateText(S("31/2/2567"), &thai, fs)), "null");  // no such day: no date
    // A field that cannot be read raises, while a readable day that does not exist gives the null
    // date. Callers must handle both.
    EXPECT_THROW(ParseCalendarDateText(S("1/x/2567"), &thai, fs), EConvertError);

    // Three year digits stay out of the two-digit window: 036 is year 36, and 36 + 1988 = 2024.
    fs.ShortDateFormat = S("gg yyy/MM/dd");
    TvlJapaneseCalendarTable japanese;  // the era name is skipped: the default era counts
    EXPECT_EQ(ymd(ParseCalendarDateText(S("Era 036/01/02"), &japanese, fs)), "2024-1-2");

    fs.DateSeparator = u' ';
    fs.ShortDateFormat = S("d M yyyy");
    TvlHebrewCalendarTable hebrew;
    EXPECT_EQ(ymd(ParseCalendarDateText(S("20 4 5784"), &hebrew, fs)), "2024-1-1");
    // kaf (20), month 4, tav-shin-pe-dalet (784)
    EXPECT_EQ(ymd(ParseCalendarDateText(S("\xd7\x9b 4 \xd7\xaa\xd7\xa9\xd7\xa4\xd7\x93"), &hebrew, fs)), "2024-1-1");

    // the user's calendar is Gregorian: the locale's own order
    EXPECT_EQ(CalendarTextToDate(S("nonsense")), vlNullDate);
}

TEST(CalendarTables, WeeksOfLunarCalendars)
{
    TvlHebrewCalendarTable hebrew;
    const TvlCalendarDateTime tishri1 = hebrew.SplitDate(D(2024, 10, 3));  // a Thursday
    // Under rule 1 the week holding the year's first day is week 1, even when it is short. The
    // year starts on a Thursday, so Sunday the 6th already opens week 2.
    EXPECT_EQ(hebrew.WeekOf(tishri1, 0, 1), 1);
    EXPECT_EQ(hebrew.WeekOf(hebrew.SplitDate(D(2024, 10, 6)), 0, 1), 2);  // the next Sunday
    EXPECT_EQ(hebrew.WholeWeeksInYear(5785), 50);
    TvlHijriCalendarTable hijri;
    EXPECT_EQ(hijri.WeekOf(hijri.SplitDate(hijri.JoinDay(1446, 1, 1)), 0, 1), 1);
    EXPECT_EQ(hijri.WeekOf(hijri.SplitDate(hijri.JoinDay(1446, 1, 1) + 7), 0, 1), 2);
}

TEST_F(DateUtilsTest, FixedSeedMutationsOfTypedDates)
{
    // One seed for each kind of input: words with an offset, spaces, a date with a time, a month
    // name, a very large offset and a PM time.
    const std::vector<QByteArray> seeds = {"today+5", " TODAY - 5 ", "12/31/2024 10:30:00", "Mar/2/24", "eom-9999",
                                           "1/2/2024 1:2:3 PM"};
    vorlane::test::ForEachMutation(seeds, 34, 3000, [](const QByteArray& mutant) {
        const String text = String::fromUtf8(mutant);
        // Both readers run on each mutant. Which date comes out does not matter, only that it is
        // null or within the valid range.
        for (const bool runtime : {false, true}) {
            const TDateTime date = TextToDateEx(text, runtime);
            EXPECT_TRUE(IsDateValueValid(date)) << mutant.toStdString();
        }
        TDateTime date = 0;
        if (TryTextToDateTime(text, true, date)) {
            EXPECT_TRUE(IsDateValueValid(date)) << mutant.toStdString();
        }
    });
}

}  // namespace
