// Tests of the LIKE matcher, the wildcard classification, the value texts of
// filter conditions and the relative-date ranges.
#include "ui/data/vlFilter.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>

#include "tests/harness/Mutation.h"
#include "ui/data/vlDataUtils.h"
#include "ui/data/vlFilterConsts.h"
#include "ui/data/vlFilterControlStrs.h"
#include "ui/foundation/vxCore.h"

namespace {

// Decodes a UTF-8 literal, so the expectations below can be written as plain char text and still
// be compared with String.
String S(const char* text) { return String::fromUtf8(text); }

// Takes no escape character, so every % and _ in a pattern given here is a wildcard. Patterns with
// escapes go through LikeMatch in the test after this one.
bool like(const char* text, const char* pattern)
{
    return MatchesLikePattern(S(text), S(pattern), u'%', u'_');
}

TEST(vlFilterLike, Table)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool matches;
    };
    // Some rows need the matcher to move on from a partial match. In "abcabd" LIKE "%abd", the
    // "ab" at position 0 is followed by c, so the % has to grow until the match starts at 3. In
    // "aab" LIKE "%ab" the first a has to be given to the % after the b fails on the second one.
    const Case cases[] = {
        {"abc", "a%", true},   {"abc", "%c", true},  {"abc", "%b%", true}, {"abc", "a_c", true},
        {"abc", "%", true},    {"abc", "abc", true}, {"abc", "ab", false},  {"abc", "a_", false},
        {"", "%", true},       {"", "_", false},     {"abc", "%%", true},  {"abc", "a%%c", true},
        {"abc", "%d", false},  {"aXbXc", "a%b%c", true}, {"abc", "ABC", false}, {"", "", true},
        {"a", "", false},      {"abcabd", "%abd", true}, {"abab", "%ab%ab", true}, {"aab", "%ab", true},
        // A run of wildcards matches the empty text, as a single one does.
        {"", "%%", true},      {"a", "a%%", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(like(c.text, c.pattern), c.matches) << c.text << " LIKE " << c.pattern;
}

TEST(vlFilterLike, EscapeMakesWildcardsLiteral)
{
    auto m = [](const char* text, const char* pattern) {
        // LikeMatch takes bare pointers and lengths, so both strings need names here: temporaries
        // would free their buffers before the call.
        const String t = S(text), p = S(pattern);
        return LikeMatch(reinterpret_cast<const char16_t*>(t.utf16()), int(t.size()),
                         reinterpret_cast<const char16_t*>(p.utf16()), int(p.size()), u'%', u'_', u'\\');
    };
    EXPECT_TRUE(m("50%", "50\\%"));
    EXPECT_FALSE(m("500", "50\\%"));
    EXPECT_TRUE(m("a_b", "a\\_b"));
    EXPECT_FALSE(m("axb", "a\\_b"));
    // After C++ unescaping, the text is a\b and the pattern is a\\b, so the escape character can
    // also make itself literal.
    EXPECT_TRUE(m("a\\b", "a\\\\b"));
    // The pattern reads as any text, a literal percent sign, any text. The next line fails because
    // "xy" holds no percent sign for the middle part.
    EXPECT_TRUE(m("x%y", "%\\%%"));
    EXPECT_FALSE(m("xy", "%\\%%"));
}

TEST(vlFilterLike, ManyWildcardsStayCheap)
{
    // Backtracking into every wildcard would take astronomically long here.
    const String text(10000, u'a');
    // Without a b the match can only fail, which is the costly case: every way of sharing 10000
    // letters among the wildcards is a candidate. The next line appends the b and expects the same
    // pattern to match.
    EXPECT_FALSE(MatchesLikePattern(text, S("%a%a%a%a%a%b"), u'%', u'_'));
    EXPECT_TRUE(MatchesLikePattern(text + u'b', S("%a%a%a%a%a%b"), u'%', u'_'));
}

TEST(vlFilterLike, ClassifyWildcards)
{
    // The classifier returns a kind and also rewrites its argument, so each row holds both
    // results. Kind 1 is a trailing wildcard, 2 a leading one, 3 both, and 0 means that no
    // wildcard was stripped.
    struct Case {
        const char* pattern;
        const char* stripped;
        int kind;
    };
    // "%%abc%" comes back as "abc" with kind 3, so a doubled wildcard counts as one. A pattern of
    // wildcards alone has no text to keep: "%%" shrinks to "%" and stays kind 0. An inner
    // wildcard, as in "a%b", is left in place.
    const Case cases[] = {{"%%abc%", "abc", 3}, {"abc%", "abc", 1}, {"%abc", "abc", 2},
                          {"%", "%", 0},        {"a%b", "a%b", 0},  {"%%", "%", 0}, {"", "", 0}};
    for (const Case& c : cases) {
        // The copy is made for each row because the next call changes it. The kind has to be
        // checked first, since that call produces the stripped text compared afterwards.
        String p = S(c.pattern);
        EXPECT_EQ(ClassifyLikeWildcards(p, u'%'), c.kind) << c.pattern;
        EXPECT_EQ(p, S(c.stripped)) << c.pattern;
    }
    // Runs of any length shrink to one character, not just pairs: three signs become one and so do
    // two.
    String t = S("a%%%b%%");
    CollapseDoubledChar(t, u'%');
    EXPECT_EQ(t, S("a%b%"));
}

TEST(vlFilterTexts, ValueTextsAndTokens)
{
    EXPECT_EQ(FilterValueText(Null()), S("blank"));
    EXPECT_EQ(FilterValueText(Variant(5)), S("5"));
    EXPECT_EQ(ListArrayText(VarArrayOf({Variant(1), Variant(S("a"))})), S("(1, a)"));
    EXPECT_EQ(BetweenArrayText(VarBetweenArrayCreate(Variant(1), Null())), S("1 and blank"));

    // The position is passed by reference and moved on by each call, so the calls must stay in
    // this order. Blanks and tabs around a token are dropped, and the empty place between two
    // semicolons counts as a token of its own.
    int pos = 1;
    const String text = S("  a \t; b;;c ");
    EXPECT_EQ(NextListToken(text, pos), S("a"));
    EXPECT_EQ(NextListToken(text, pos), S("b"));
    EXPECT_EQ(NextListToken(text, pos), S(""));
    EXPECT_EQ(NextListToken(text, pos), S("c"));
    // A position beyond the text length is how a caller knows that the tokens are used up. An
    // empty token can't serve for that, because "b;;c" yields one in the middle.
    EXPECT_GT(pos, text.size());

    const Variant between = TextToBetweenArray(S("1; 5"));
    EXPECT_EQ(VarToStr(VarArrayGet(between, 0)), S("1"));
    EXPECT_EQ(VarToStr(VarArrayGet(between, 1)), S("5"));
    // A text with a single part still gives an array with an element 1, which reads as empty text.
    EXPECT_EQ(VarToStr(VarArrayGet(TextToBetweenArray(S("1")), 1)), S(""));

    const Variant list = TextToListArray(S("x;y;z"));
    ASSERT_TRUE(VarIsArray(list));
    // The bounds start at 0, so three tokens give a high bound of 2 and "z" sits at index 2.
    EXPECT_EQ(VarArrayHighBound(list), 2);
    EXPECT_EQ(VarToStr(VarArrayGet(list, 2)), S("z"));
    // Empty text gives no array at all, rather than an array with no elements or with one empty
    // element.
    EXPECT_FALSE(VarIsArray(TextToListArray(String())));

    // Two empty streams count as equal. The buffers written next have the same size and differ
    // only in the second byte, so comparing sizes alone would not pass.
    TMemoryStream a, b;
    EXPECT_TRUE(SameMemoryStreams(&a, &b));
    a.WriteBuffer("xy", 2);
    b.WriteBuffer("xz", 2);
    EXPECT_FALSE(SameMemoryStreams(&a, &b));
}

// The week ranges depend on the first day of the week in the default QLocale, which is shared by
// the whole process. The fixture pins it for each test and puts the old one back, so neither the
// machine's settings nor the order of tests changes a result.
class vlFilterDates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default-constructed QLocale is a copy of the current default, so it has to be taken
        // before setDefault replaces that.
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // Monday first
    }
    void TearDown() override { QLocale::setDefault(saved_); }
    // Checks one range as a half-open interval: the start belongs to it and the end does not. A
    // failed ASSERT leaves only this helper, so the caller goes on with its next range, and the
    // printed kind tells which one failed.
    static void expectRange(TvlFilterOperatorKind kind, TDateTime today, TDateTime start, TDateTime end)
    {
        // Zero is a real result, the mark of an open side, so the outputs start at -1 to show when
        // a bound was not written.
        TDateTime s = -1, e = -1;
        ASSERT_TRUE(FilterDateRange(kind, today, s, e)) << int(kind);
        EXPECT_EQ(s, start) << int(kind);
        EXPECT_EQ(e, end) << int(kind);
    }
    QLocale saved_;
};

TEST_F(vlFilterDates, RangesAroundMidMarch)
{
    const TDateTime t = EncodeDate(2026, 3, 15) + 0.75;  // the time of day does not count
    const TDateTime d = EncodeDate(2026, 3, 15);
    const TDateTime monday = EncodeDate(2026, 3, 9);  // 15 March 2026 is a Sunday
    expectRange(foYesterday, t, d - 1, d);
    expectRange(foToday, t, d, d + 1);
    expectRange(foTomorrow, t, d + 1, d + 2);
    // The last N days include today, so the start lies N - 1 days back: for seven days the range
    // is 9 March up to, but not including, 16 March.
    expectRange(foLast7Days, t, d - 6, d + 1);
    expectRange(foLast30Days, t, d - 29, d + 1);
    expectRange(foLastWeek, t, monday - 7, monday);
    // Past and coming weeks are whole weeks next to the current one, never counted from today.
    // Here the two weeks run from 23 February to 9 March, and the next two from 16 to 30 March.
    expectRange(foLastTwoWeeks, t, monday - 14, monday);
    expectRange(foThisWeek, t, monday, monday + 7);
    expectRange(foNextWeek, t, monday + 7, monday + 14);
    expectRange(foNextTwoWeeks, t, monday + 7, monday + 21);
    expectRange(foLastMonth, t, EncodeDate(2026, 2, 1), EncodeDate(2026, 3, 1));
    expectRange(foThisMonth, t, EncodeDate(2026, 3, 1), EncodeDate(2026, 4, 1));
    expectRange(foNextMonth, t, EncodeDate(2026, 4, 1), EncodeDate(2026, 5, 1));
    expectRange(foLastYear, t, EncodeDate(2025, 1, 1), EncodeDate(2026, 1, 1));
    expectRange(foThisYear, t, EncodeDate(2026, 1, 1), EncodeDate(2027, 1, 1));
    expectRange(foNextYear, t, EncodeDate(2027, 1, 1), EncodeDate(2028, 1, 1));
    // A bound of 0 leaves that side open: the past has no start and the future has no end. Today
    // belongs to neither, as the past ends at its midnight and the future begins at the next one.
    expectRange(foInPast, t, 0, d);
    expectRange(foInFuture, t, d + 1, 0);
    // The coming 30 days start with today and end before 14 April, so today is in both this range
    // and the one for the last 30 days.
    expectRange(foNext30Days, t, d, d + 30);
    TDateTime s = 0, e = 0;
    // A kind that is not a date range is reported by the return value, so callers have to test it
    // before using the bounds.
    EXPECT_FALSE(FilterDateRange(foEqual, t, s, e));
}

TEST_F(vlFilterDates, YearBoundariesAndWednesday)
{
    const TDateTime jan10 = EncodeDate(2026, 1, 10);
    // Seen from January, the previous month lies in the previous year, so both month and year have
    // to step back.
    expectRange(foLastMonth, jan10, EncodeDate(2025, 12, 1), EncodeDate(2026, 1, 1));
    const TDateTime nov20 = EncodeDate(2026, 11, 20), dec20 = EncodeDate(2026, 12, 20);
    // From November only the end bound crosses into 2027. From December, on the next line, both
    // bounds do.
    expectRange(foNextMonth, nov20, EncodeDate(2026, 12, 1), EncodeDate(2027, 1, 1));
    expectRange(foNextMonth, dec20, EncodeDate(2027, 1, 1), EncodeDate(2027, 2, 1));
    expectRange(foThisMonth, dec20, EncodeDate(2026, 12, 1), EncodeDate(2027, 1, 1));
    // 11 March 2026 is a Wednesday: with Monday first the week is [9, 16).
    const TDateTime wed = EncodeDate(2026, 3, 11);
    expectRange(foThisWeek, wed, EncodeDate(2026, 3, 9), EncodeDate(2026, 3, 16));
}

TEST(vlFilterStrings, TablesInRegistrationOrder)
{
    // The sizes and the entries at fixed indexes pin the order of the table. An entry added,
    // removed or moved shifts them, and these numbers then have to change with it.
    EXPECT_EQ(std::size(vlFilterConsts::vlFilterConstsTable), 50u);
    EXPECT_STREQ(vlFilterConsts::vlFilterConstsTable[0]->Text, "equals");
    EXPECT_STREQ(vlFilterConsts::vlFilterConstsTable[33]->Text, "is future");
    EXPECT_STREQ(vlFilterConsts::vlFilterConstsTable[49]->Name, "vlSFilterBoxNonBlanksCaption");
    EXPECT_EQ(std::size(vlFilterControlStrs::vlFilterControlStrsTable), 35u);
    EXPECT_STREQ(vlFilterControlStrs::vlSFilterControlDialogFileFilter.Text, "Filters (*.flt)|*.flt");
}

TEST(vlFilterStrings, FilterControlOperatorNumbering)
{
    // The filter control numbers its operators separately from TvlFilterOperatorKind. It has
    // numbers of its own for the two blank tests, which as kinds are plain foEqual and foNotEqual.
    struct Case {
        TvlFilterControlOperator op;
        TvlFilterOperatorKind kind;
        const char* caption;
    };
    // Numbers 9 and 10 map to the same kinds as 1 and 2 and differ only in caption, so the way
    // back needs the extra blank flag. The numbers 0 and 37 lie just outside the range and give
    // foEqual with an empty caption.
    const Case cases[] = {{1, foEqual, "equals"},         {2, foNotEqual, "does not equal"},
                          {7, foLike, "like"},            {8, foNotLike, "not like"},
                          {9, foEqual, "is blank"},       {10, foNotEqual, "is not blank"},
                          {11, foBetween, "between"},     {14, foNotInList, "not in"},
                          {15, foYesterday, "is yesterday"}, {24, foLastYear, "is last year"}, {25, foInPast, "is past"},
                          {36, foInFuture, "is future"},  {0, foEqual, ""},
                          {37, foEqual, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(FilterControlOperatorToKind(c.op), c.kind) << int(c.op);
        EXPECT_EQ(GetFilterControlOperatorText(c.op), S(c.caption)) << int(c.op);
    }
    // Every kind maps back to a number that maps to the kind again.
    for (int k = 0; k < vlFilterOperatorKindCount; ++k)
        for (bool blank : {false, true})
            EXPECT_EQ(FilterControlOperatorToKind(KindToFilterControlOperator(TvlFilterOperatorKind(k), blank)),
                      TvlFilterOperatorKind(k)) << k;
    EXPECT_EQ(KindToFilterControlOperator(foNotEqual, true), 10);
    EXPECT_EQ(KindToFilterControlOperator(foNotEqual, false), 2);
    EXPECT_EQ(KindToFilterControlOperator(foEqual, true), 9);
    // The blank flag matters only for foEqual and foNotEqual. For foLess it is ignored and the
    // number stays 3.
    EXPECT_EQ(KindToFilterControlOperator(foLess, true), 3);
    EXPECT_EQ(KindToFilterControlOperator(foInFuture, false), 36);
}

TEST(vlFilterStrings, ResourceHookAndRegistration)
{
    EXPECT_EQ(FilterValueText(Null()), S("blank"));
    // The hook replaces the source of the resource texts for all callers and takes effect on the
    // next lookup. It has to be removed again below, or later tests that expect "blank" would get
    // "BLANK".
    SetFilterResourceStringHook([](const TResStringRec& r) { return S(r.Text).toUpper(); });
    EXPECT_EQ(FilterValueText(Null()), S("BLANK"));
    SetFilterResourceStringHook(nullptr);

    TvxResourceStringsRepository repository;
    repository.RegisterProduct(S("Test filter"), RegisterFilterResourceStrings);
    repository.RegisterProduct(S("Test data"), RegisterDataResourceStrings);
    repository.RegisterProduct(S("Test filter control"), RegisterFilterControlResourceStrings);
    EXPECT_EQ(repository.ProductCount(), 3);
    // A product is removed by the name it was registered under, and the other two stay.
    repository.UnregisterProduct(S("Test data"));
    EXPECT_EQ(repository.ProductCount(), 2);
}

}  // namespace

// ---- operators and criteria ---------------------------------------------------------

namespace {

// A field of the test records: its name and one value per record.
class TestField : public TObject {
public:
    TestField(const char* AName, std::vector<Variant> AValues) : Name(S(AName)), Values(std::move(AValues)) {}
    String Name;
    std::vector<Variant> Values;
};

class TestCondition : public TvlFilterCriteriaItem {
public:
    using TvlFilterCriteriaItem::TvlFilterCriteriaItem;
    // Using at() makes a record without a value throw std::out_of_range. Fields created with an
    // empty list therefore suit only tests that build texts or streams and evaluate no record.
    Variant GetDataValue(int ARecordIndex) override { return field()->Values.at(size_t(ARecordIndex)); }
    // The caption differs from the name so that a test can tell GetFilterCaption from
    // GetFilterText.
    String GetFieldCaption() override { return field()->Name + S(" caption"); }
    String GetFieldName() override { return field()->Name; }

private:
    // The cast is unchecked, so each item added to a TestCriteria must be linked to a TestField.
    TestField* field() const { return static_cast<TestField*>(GetItemLink()); }
};

class TestCriteria : public TvlFilterCriteria {
public:
    // The fields the stream finds by id (the index) and by name.
    std::vector<TestField*> Fields;
    // The id is the position in Fields, so the order of that list decides what a stored id refers
    // to. A link that is not listed gives -1.
    int GetIDByItemLink(TObject* AItemLink) override
    {
        auto it = std::find(Fields.begin(), Fields.end(), AItemLink);
        return it == Fields.end() ? -1 : int(it - Fields.begin());
    }
    String GetNameByItemLink(TObject* AItemLink) override { return static_cast<TestField*>(AItemLink)->Name; }
    TObject* GetItemLinkByID(int AID) override
    {
        // An id outside the list gives null instead of failing. The reader depends on this to drop
        // conditions on unknown fields.
        return AID >= 0 && AID < int(Fields.size()) ? Fields[size_t(AID)] : nullptr;
    }
    // Names are compared exactly, and with duplicates the first one in the list is taken.
    TObject* GetItemLinkByName(const String& AName) override
    {
        for (TestField* f : Fields)
            if (f->Name == AName)
                return f;
        return nullptr;
    }
    // The criteria create their conditions through this override, and that is what connects them
    // to the field values in TestCondition.
    std::unique_ptr<TvlFilterCriteriaItem> CreateItem(TvlFilterCriteriaItemList* AParent, const String& ADisplayValue,
                                                      const Variant& AValue, TvlFilterOperatorKind AKind,
                                                      TObject* AItemLink) override
    {
        return std::make_unique<TestCondition>(AParent, ADisplayValue, AValue, AKind, AItemLink);
    }
};

}  // namespace

TEST(vlFilterOperators, MatchesCaptionsAndTexts)
{
    TestField f("F", {});
    struct Case {
        TvlFilterOperatorKind kind;
        Variant value;
        Variant record;
        bool matches;
        const char* caption;
        const char* operatorText;
        const char* valueText;
    };
    const Variant between15 = VarArrayOf({1, 5});
    // The rows hold several special cases. Bounds are not swapped, so 5 AND 1 matches nothing.
    // Quotes inside a text are doubled. A Null value turns even foLike into a blank test with the
    // operator "=". The caption follows the simplified pattern, as "%%b%" reads "does not
    // contain", while the value text keeps the pattern as it was given.
    const Case cases[] = {
        {foEqual, 3, 3, true, "equals", "=", "3"},
        {foNotEqual, 3, 3, false, "does not equal", "<>", "3"},
        {foLess, 5, 4, true, "is less than", "<", "5"},
        {foLessEqual, 5, 5, true, "is less than or equal to", "<=", "5"},
        {foGreater, 5, 5, false, "is greater than", ">", "5"},
        {foGreaterEqual, 5, 5, true, "is greater than or equal to", ">=", "5"},
        {foLike, S("a%"), S("abc"), true, "begins with", "LIKE", "'a%'"},
        {foLike, S("%c"), S("abc"), true, "ends with", "LIKE", "'%c'"},
        {foNotLike, S("%%b%"), S("abc"), false, "does not contain", "NOT LIKE", "'%%b%'"},
        {foNotLike, S("a_c"), S("abd"), true, "not like", "NOT LIKE", "'a_c'"},
        {foEqual, S("it's"), S("it's"), true, "equals", "=", "'it''s'"},
        {foBetween, between15, 1, true, "between", "BETWEEN", "1 AND 5"},
        {foBetween, between15, 5, true, "between", "BETWEEN", "1 AND 5"},
        {foBetween, VarArrayOf({5, 1}), 3, false, "between", "BETWEEN", "5 AND 1"},
        {foNotBetween, between15, 6, true, "not between", "NOT BETWEEN", "1 AND 5"},
        {foInList, VarArrayOf({1, S("a")}), 1, true, "in", "IN", "(1, 'a')"},
        {foNotInList, VarArrayOf({1, S("a")}), 1, false, "not in", "NOT IN", "(1, 'a')"},
        {foEqual, Null(), Null(), true, "is blank", "=", "NULL"},
        {foLike, Null(), 1, false, "is blank", "=", "NULL"},
        {foNotEqual, Null(), 1, true, "is not blank", "<>", "NULL"},
        {foEqual, true, true, true, "equals", "=", "True"},
        {foInList, VarArrayOf({S("a"), S("b")}), S("b"), true, "in", "IN", "('a', 'b')"},
    };
    for (const Case& c : cases) {
        // Several rows share a caption, so the trace also gives the row index, worked out from the
        // address of the case.
        SCOPED_TRACE(testing::Message() << c.caption << " #" << (&c - cases));
        TestCriteria criteria;
        TvlFilterCriteriaItem* item = criteria.AddItem(nullptr, &f, c.kind, c.value, {});
        TvlFilterOperator* op = item->Operator();
        // Both sides are compared in prepared form: the criteria prepare the record's value, and
        // the item holds its own value already prepared.
        EXPECT_EQ(op->Matches(criteria.PrepareValue(c.record), item->PreparedValue()), c.matches);
        EXPECT_EQ(op->Caption(), S(c.caption));
        EXPECT_EQ(op->OperatorText(), S(c.operatorText));
        EXPECT_EQ(op->ValueToFilterText(c.value), S(c.valueText));
        EXPECT_EQ(item->OperatorKind(), c.kind);  // the blank tests keep the kind
    }
}

TEST(vlFilterOperators, ExpressionTexts)
{
    TestField f("F", {});
    // A name with a semicolon stands for several fields. Its value is an array whose elements pair
    // up with the names in order.
    TestField keys("K1;K2", {});
    TestCriteria criteria;
    auto expr = [&](TObject* link, TvlFilterOperatorKind kind, const Variant& value) {
        TvlFilterCriteriaItem* item = criteria.AddItem(nullptr, link, kind, value, {});
        return item->Operator()->ExpressionText(value);
    };
    EXPECT_EQ(expr(&keys, foEqual, VarArrayOf({1, S("x")})), S("(K1 = 1) AND (K2 = 'x')"));
    // Inequality over several fields negates the whole conjunction, since one differing field is
    // enough. With K1 = 1 and K2 = 3 the text is true.
    EXPECT_EQ(expr(&keys, foNotEqual, VarArrayOf({1, 2})), S("NOT ((K1 = 1) AND (K2 = 2))"));
    // The space before NOT is part of the text that foNotLike produces.
    EXPECT_EQ(expr(&f, foNotLike, S("a%")), S(" NOT (F LIKE 'a%')"));
    // Expression texts avoid BETWEEN and IN: a range becomes two comparisons, and a list becomes
    // one equality per element, joined by OR.
    EXPECT_EQ(expr(&f, foBetween, VarArrayOf({1, 5})), S("(F >= 1) AND (F <= 5)"));
    EXPECT_EQ(expr(&f, foInList, VarArrayOf({1, 2, 3})), S("(F = 1) OR (F = 2) OR (F = 3)"));
    EXPECT_EQ(expr(&f, foNotInList, VarArrayOf({1})), S("NOT ((F = 1))"));
    criteria.SetDateFormat(S("yyyy-mm-dd"));
    // The clock is replaced only while the two items are added and is cleared before their texts
    // are read. The texts still show dates around March 2026, so a relative range is worked out
    // when the condition is created and does not move afterwards.
    SetClockSource([] { return EncodeDate(2026, 3, 15) + 0.5; });
    TvlFilterCriteriaItem* past = criteria.AddItem(nullptr, &f, foInPast, Null(), {});
    TvlFilterCriteriaItem* month = criteria.AddItem(nullptr, &f, foLastMonth, Null(), {});
    SetClockSource({});
    // The past has no lower bound, so only the upper comparison appears. Last month has both, with
    // the end excluded: 28 February matches and 1 March does not.
    EXPECT_EQ(past->Operator()->ExpressionText(Null()), S("(F < '2026-03-15')"));
    EXPECT_EQ(month->Operator()->ExpressionText(Null()), S("(F >= '2026-02-01') AND (F < '2026-03-01')"));
    EXPECT_TRUE(month->Operator()->NeedsExpression());
    EXPECT_TRUE(month->Operator()->Matches(VarFromDateTime(EncodeDate(2026, 2, 28)), Null()));
    EXPECT_FALSE(month->Operator()->Matches(VarFromDateTime(EncodeDate(2026, 3, 1)), Null()));
    EXPECT_FALSE(month->Operator()->Matches(Null(), Null()));
    EXPECT_EQ(month->Operator()->Caption(), S("is last month"));
    EXPECT_EQ(dynamic_cast<TvlFilterLastNDaysOperator*>(
                  criteria.AddItem(nullptr, &f, foLast14Days, Null(), {})->Operator())->DaysInRange(),
              14);
}

TEST(vlFilterOperators, KindOutsideTableGivesNoOperator)
{
    // A kind without an operator gives null, not a default operator. The stream tests below use
    // the same two numbers, 34 and 200, as kinds that a reader must refuse.
    EXPECT_EQ(CreateFilterOperator(TvlFilterOperatorKind(34), false, nullptr), nullptr);
    EXPECT_EQ(CreateFilterOperator(TvlFilterOperatorKind(200), false, nullptr), nullptr);
}

TEST(vlFilterCriteria, FilterTextAndCaption)
{
    TestField name("Name", {});
    TestField age("Age", {});
    TestCriteria criteria;
    criteria.AddItem(nullptr, &name, foLike, S("a%"), S("a%"));
    // The group is a child of the root, and conditions join it by being added with it as parent. A
    // null parent puts a condition directly under the root.
    TvlFilterCriteriaItemList* group = criteria.Root()->AddItemList(fboOr);
    criteria.AddItem(group, &age, foGreater, 5, S("5"));
    criteria.AddItem(group, &age, foLess, 2, S("2"));
    EXPECT_EQ(criteria.GetFilterText(), S("(Name LIKE 'a%') AND ((Age > 5) OR (Age < 2))"));
    EXPECT_EQ(criteria.GetFilterCaption(),
              S("(Name caption LIKE a%) and ((Age caption > 5) or (Age caption < 2))"));
    // This option changes only the caption. The operator is then spelled out, and the pattern
    // loses its wildcard because "begins with" already says it: "LIKE a%" becomes "begins with a".
    criteria.SetOptions(fcoShowOperatorDescription);
    EXPECT_EQ(criteria.GetFilterCaption(), S("(Name caption begins with a) and ((Age caption is greater than 5) or "
                                             "(Age caption is less than 2))"));

    TestCriteria empty;
    EXPECT_EQ(empty.GetFilterText(), String());
    // An empty root gives no text at all, but with a negated operator the NOT and its parentheses
    // remain.
    empty.Root()->SetBoolOperator(fboNotOr);
    EXPECT_EQ(empty.GetFilterText(), S("NOT ()"));
    EXPECT_EQ(empty.GetFilterCaption(), S("not ()"));

    TestCriteria blank;
    TvlFilterCriteriaItem* item = blank.AddItem(nullptr, &name, foEqual, Null(), {});
    // The item was added with an empty display text, and for a Null value the word for blank takes
    // its place.
    EXPECT_EQ(item->DisplayValue(), S("blank"));
    EXPECT_EQ(blank.GetFilterText(), S("(Name = NULL)"));
    blank.SetOptions(fcoShowOperatorDescription);
    EXPECT_EQ(blank.GetFilterCaption(), S("(Name caption is blank)"));
}

TEST(vlFilterCriteria, EvaluatesGroupsAndOptions)
{
    TestField a("A", {1, 2, 3, Null()});
    TestField s("S", {S("abc"), S("ABD"), S("x"), S("")});
    TestCriteria criteria;
    // Collects the indexes of the four records that pass. It evaluates afresh on each call, so it
    // shows the effect of whatever was last changed in the criteria.
    auto rows = [&] {
        std::vector<int> result;
        for (int i = 0; i < 4; ++i)
            if (criteria.EvaluateRecord(i))
                result.push_back(i);
        return result;
    };
    EXPECT_EQ(rows(), (std::vector<int>{0, 1, 2, 3}));  // an empty root passes everything
    criteria.AddItem(nullptr, &a, foLess, 5, {});
    EXPECT_EQ(rows(), (std::vector<int>{0, 1, 2, 3}));  // Null sorts first
    criteria.SetOptions(fcoIgnoreNull);
    // The option is set after the condition was added and still applies to it: the Null in record
    // 3 no longer passes as less than 5.
    EXPECT_EQ(rows(), (std::vector<int>{0, 1, 2}));
    criteria.Clear();
    criteria.AddItem(nullptr, &s, foLike, S("A%"), {});
    EXPECT_EQ(rows(), (std::vector<int>{1}));
    criteria.SetOptions(fcoCaseInsensitive);
    // With case ignored, "A%" also accepts "abc" in record 0, where the exact comparison above
    // took only "ABD".
    EXPECT_EQ(rows(), (std::vector<int>{0, 1}));
    criteria.Clear();
    criteria.AddItem(nullptr, &s, foEqual, S("abc"), {});
    EXPECT_EQ(rows(), (std::vector<int>{0}));
    criteria.SetOptions(0);
    criteria.Clear();
    criteria.Root()->SetBoolOperator(fboNotOr);
    criteria.AddItem(nullptr, &a, foEqual, 1, {});
    criteria.AddItem(nullptr, &a, foEqual, 2, {});
    // Records 0 and 1 each meet one of the two conditions, so NOT OR drops them. The Null in
    // record 3 equals neither value and passes.
    EXPECT_EQ(rows(), (std::vector<int>{2, 3}));
    criteria.Root()->SetBoolOperator(fboNotAnd);
    // No value is both 1 and 2, so the inner AND is false for each record and its negation lets
    // all four through.
    EXPECT_EQ(rows(), (std::vector<int>{0, 1, 2, 3}));
    criteria.Clear();
    TestField arrays("R", {VarArrayOf({1, 2})});  // a value that has no text
    criteria.AddItem(nullptr, &arrays, foLike, S("%"), {});
    // LIKE needs a text and an array can't be turned into one, so evaluation throws. With
    // fcoSoftCompare the same failure counts as no match.
    EXPECT_THROW(criteria.EvaluateRecord(0), EVariantError);
    criteria.SetOptions(fcoSoftCompare);
    EXPECT_FALSE(criteria.EvaluateRecord(0));
}

TEST(vlFilterCriteria, ChangesInsideALockReportOnce)
{
    TestField a("A", {});
    TestCriteria criteria;
    int changes = 0;
    criteria.OnChanged = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    // Changes between BeginUpdate and EndUpdate are held back, so ten additions reach OnChanged as
    // one call. Outside a lock, as with SetOperatorKind below, a change is reported at once.
    criteria.BeginUpdate();
    for (int i = 0; i < 10; ++i)
        criteria.AddItem(nullptr, &a, foEqual, i, {});
    EXPECT_EQ(changes, 0);
    criteria.EndUpdate();
    EXPECT_EQ(changes, 1);
    // Ten conditions share this link, and the search returns the first of them, whose value is 0.
    // Any other would change here and raise the count.
    criteria.FindItemByItemLink(&a)->ChangeValue(0);  // same value: no change
    EXPECT_EQ(changes, 1);
    criteria.FindItemByItemLink(&a)->SetOperatorKind(foLess);
    EXPECT_EQ(changes, 2);
    criteria.BeginUpdate();
    criteria.RemoveItemByItemLink(&criteria);  // nothing on that link
    // This ends the lock without a report, so the count stays at 2.
    criteria.EndUpdateSilently();
    EXPECT_EQ(changes, 2);
}

TEST(vlFilterCriteria, RemoveItemByItemLinkTidiesGroups)
{
    TestField a("a", {});
    TestField b("b", {});
    TestField c("c", {});
    {
        // NOT (a AND b) minus a is NOT b, not b.
        TestCriteria criteria;
        // The conditions on c before and after the group show that it keeps its place when its
        // content shrinks.
        criteria.AddItem(nullptr, &c, foEqual, 1, {});
        TvlFilterCriteriaItemList* group = criteria.Root()->AddItemList(fboNotAnd);
        criteria.AddItem(group, &a, foEqual, 1, {});
        criteria.AddItem(group, &b, foEqual, 1, {});
        criteria.AddItem(nullptr, &c, foEqual, 2, {});
        // The negated group stays although one child is left, because putting b in its place would
        // lose the NOT.
        criteria.RemoveItemByItemLink(&a);
        EXPECT_EQ(criteria.GetFilterText(), S("(c = 1) AND (NOT ((b = 1))) AND (c = 2)"));
    }
    {
        // A plain group left with one child gives way to it at its own place.
        TestCriteria criteria;
        TvlFilterCriteriaItemList* group = criteria.Root()->AddItemList(fboOr);
        criteria.AddItem(group, &a, foEqual, 1, {});
        criteria.AddItem(group, &b, foEqual, 1, {});
        criteria.AddItem(nullptr, &c, foEqual, 1, {});
        criteria.RemoveItemByItemLink(&a);
        EXPECT_EQ(criteria.GetFilterText(), S("(b = 1) AND (c = 1)"));
    }
    {
        // Groups emptied by the removal go, up to the root.
        TestCriteria criteria;
        TvlFilterCriteriaItemList* outer = criteria.Root()->AddItemList(fboAnd);
        TvlFilterCriteriaItemList* inner = outer->AddItemList(fboOr);
        criteria.AddItem(inner, &a, foEqual, 1, {});
        criteria.AddItem(inner, &a, foEqual, 2, {});
        // One call removes both conditions on this link. That empties the inner group and then the
        // outer one, and both have to go for the root to be empty.
        criteria.RemoveItemByItemLink(&a);
        EXPECT_TRUE(criteria.IsEmpty());
    }
}

namespace {

// Version 0 stands for the stream version set on the criteria itself. The bytes are copied into
// the result because the stream and its memory end with this function.
QByteArray bytesOf(TvlFilterCriteria& ACriteria, uint8_t AVersion = 0)
{
    TMemoryStream stream;
    ACriteria.WriteDataInVersion(&stream, AVersion);
    return QByteArray(static_cast<const char*>(stream.Memory()), int(stream.Size()));
}

void readBytes(TvlFilterCriteria& ACriteria, const QByteArray& ABytes)
{
    TMemoryStream stream;
    stream.Write(ABytes.constData(), ABytes.size());
    // Writing leaves the position at the end, so the stream has to be rewound or the reader would
    // find nothing.
    stream.Seek(0, soBeginning);
    ACriteria.ReadData(&stream);
}

// Copies the number as it lies in memory. That agrees with the byte literals in these tests on
// little-endian machines, where 2 becomes 02 00 00 00.
QByteArray int32Bytes(int32_t AValue) { return QByteArray(reinterpret_cast<const char*>(&AValue), 4); }

// A text is stored as its count of UTF-16 units followed by the units, with no terminator. "5"
// gives 01 00 00 00 35 00.
QByteArray wideBytes(const char* AText)
{
    const String text = S(AText);
    return int32Bytes(int32_t(text.size())) + QByteArray(reinterpret_cast<const char*>(text.utf16()), int(text.size() * 2));
}

QByteArray variantBytes(const Variant& AValue)
{
    TMemoryStream stream;
    StreamWriteVariant(&stream, AValue);
    return QByteArray(static_cast<const char*>(stream.Memory()), int(stream.Size()));
}

// Builds a condition as it is stored: marker, kind, display text, id, name, value. A null name
// leaves that part out, as in versions 1 and 2, while an empty string would still write a length
// of 0.
QByteArray conditionBytes(uint8_t AKind, const char* ADisplay, int32_t AID, const char* AName, const Variant& AValue)
{
    QByteArray b = QByteArray("VXUFMT") + char(AKind) + wideBytes(ADisplay) + int32Bytes(AID);
    if (AName != nullptr)
        b += wideBytes(AName);
    return b + variantBytes(AValue);
}

class vlFilterStream : public ::testing::Test {
protected:
    // The fields are declared before the criteria and so outlive them, which matters because the
    // conditions keep pointers to them. Name gets id 0 and Age id 1.
    TestField name{"Name", {}};
    TestField age{"Age", {}};
    TestCriteria criteria;
    void SetUp() override { criteria.Fields = {&name, &age}; }

    // A tree of every shape: a condition, a nested NOT OR group, a BETWEEN.
    void buildSample(TvlFilterCriteria& ACriteria)
    {
        ACriteria.AddItem(nullptr, &name, foLike, S("a%"), S("a%"));
        TvlFilterCriteriaItemList* group = ACriteria.Root()->AddItemList(fboNotOr);
        ACriteria.AddItem(group, &age, foGreater, 5, S("5"));
        ACriteria.AddItem(group, &age, foBetween, VarArrayOf({1, 2}), S("1;2"));
    }
    // A refused read raises the read error and leaves the tree as it was.
    bool refused(const QByteArray& ABytes)
    {
        // The text is taken before the read, as it is the measure of whether the tree survived. If
        // a read is accepted instead, the criteria now hold the new content and later calls
        // compare against that.
        const String before = criteria.GetFilterText();
        try {
            readBytes(criteria, ABytes);
            return false;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), S("Stream read error"));
            EXPECT_EQ(criteria.GetFilterText(), before);
            return true;
        }
    }
};

// A record value of every kind a column holds.
std::vector<Variant> recordValues()
{
    // The last entry is an unassigned Variant, which is a different state from the Null at the
    // start.
    return {Null(),        Variant(3),    Variant(2.5),  Variant(S("abc")), VarFromDateTime(45000.5),
            Variant(true), Variant(S("")), Variant(int64_t(-7)), Variant()};
}

// A criteria the reader accepted: its texts never fail, and testing a record
// fails only over a record value of another type, and never softly.
void expectUsable(TvlFilterCriteria& ACriteria, int ARecordCount)
{
    EXPECT_NO_THROW((void)ACriteria.GetFilterText());
    EXPECT_NO_THROW((void)ACriteria.GetFilterCaption());
    for (int r = 0; r < ARecordCount; ++r) {
        // Only a failed conversion or an overflow is tolerated here. Any other Exception is
        // recorded with its record number, and the loop goes on with the next record.
        try {
            (void)ACriteria.EvaluateRecord(r);
        } catch (const EVariantTypeCastError&) {
        } catch (const EVariantOverflowError&) {
        } catch (const Exception& e) {
            ADD_FAILURE() << "record " << r << ": " << e.Message().toStdString();
        }
        EXPECT_NO_THROW((void)ACriteria.EvaluateRecordSoftly(r)) << r;
    }
}

// One IN and one NOT BETWEEN condition, for mutations to work on.
QByteArray listSample()
{
    // The head is the version 3 marker, the OR operator and a count of two. The explicit length is
    // needed because the literal holds zero bytes, at which the text would otherwise end.
    const QByteArray head("\xFE\xFF\xFF\xFF\x01\x02\x00\x00\x00", 9);
    return head + QByteArray(1, 0) + conditionBytes(foInList, "1;a", 1, "Age", VarArrayOf({1, S("a")})) +
           QByteArray(1, 0) + conditionBytes(foNotBetween, "2;9", 0, "Name", VarArrayOf({2, 9}));
}

TEST_F(vlFilterStream, NewCriteriaAndOneConditionGoldens)
{
    // The first four bytes tell the version: -1 means version 2 and -2 version 3, while version 1
    // starts directly with its count. The operator byte and a count of zero follow. New criteria
    // therefore write version 2.
    EXPECT_EQ(bytesOf(criteria), QByteArray("\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00", 9));
    criteria.SetStreamVersion(3);
    criteria.AddItem(nullptr, &age, foGreater, 5, S("5"));
    // The tenth byte belongs to the first item and says that it is a condition and not a group.
    const QByteArray expected = QByteArray("\xFE\xFF\xFF\xFF\x00\x01\x00\x00\x00\x00", 10) +
                                conditionBytes(foGreater, "5", 1, "Age", 5);
    EXPECT_EQ(bytesOf(criteria), expected);
    EXPECT_EQ(criteria.SavedVersion(), 3);
    // Lowered to version 2, no name travels.
    EXPECT_EQ(bytesOf(criteria, 2), QByteArray("\xFF\xFF\xFF\xFF\x00\x01\x00\x00\x00\x00", 10) +
                                        conditionBytes(foGreater, "5", 1, nullptr, 5));
    // Version 1 can still be read but not written, so asking for it is a write error.
    EXPECT_THROW(bytesOf(criteria, 1), EWriteError);
}

TEST_F(vlFilterStream, RoundTripsInBothVersions)
{
    buildSample(criteria);
    for (uint8_t version : {uint8_t(2), uint8_t(3)}) {
        criteria.SetStreamVersion(version);
        TestCriteria copy;
        // The copy has to know the same fields in the same order, because version 2 finds them by
        // id alone.
        copy.Fields = criteria.Fields;
        int changes = 0;
        copy.OnChanged = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
        readBytes(copy, bytesOf(criteria));
        EXPECT_EQ(copy.GetFilterText(), criteria.GetFilterText());
        // The replacement is applied to the expected text before the comparison, so what is really
        // required is "(Age BETWEEN 1 AND 2)" in the last place.
        EXPECT_EQ(copy.GetFilterText(), S("(Name LIKE 'a%') AND (NOT ((Age > 5) OR ((Age >= 1) AND (Age <= 2))))")
                                            .replace(S("((Age >= 1) AND (Age <= 2))"), S("(Age BETWEEN 1 AND 2)")));
        EXPECT_EQ(copy.LoadedVersion(), version);
        // The reader adds several items but reports a single change when it has finished.
        EXPECT_EQ(changes, 1);
    }
}

TEST_F(vlFilterStream, ReadsVersionOneAndDropsUnknownItems)
{
    readBytes(criteria, int32Bytes(2) + QByteArray(1, 0) + conditionBytes(foEqual, "x", 0, nullptr, S("x")) +
                            QByteArray(1, 0) + conditionBytes(foLess, "3", 1, nullptr, 3));
    EXPECT_EQ(criteria.LoadedVersion(), 1);
    // Version 1 stores no operator for the root, so AND is used.
    EXPECT_EQ(criteria.Root()->BoolOperator(), fboAnd);
    EXPECT_EQ(criteria.GetFilterText(), S("(Name = 'x') AND (Age < 3)"));

    // Id 7 is unknown: its condition goes, and so does the group it leaves empty.
    readBytes(criteria, QByteArray("\xFF\xFF\xFF\xFF\x01\x02\x00\x00\x00", 9) + QByteArray(1, 1) +
                            QByteArray("\x00\x01\x00\x00\x00", 5) + QByteArray(1, 0) +
                            conditionBytes(foEqual, "1", 7, nullptr, 1) + QByteArray(1, 0) +
                            conditionBytes(foEqual, "1", 1, nullptr, 1));
    EXPECT_EQ(criteria.GetFilterText(), S("(Age = 1)"));
    EXPECT_EQ(criteria.Root()->BoolOperator(), fboOr);

    // Version 3 finds by name first; an id is trusted only for an unnamed item.
    readBytes(criteria, QByteArray("\xFE\xFF\xFF\xFF\x00\x02\x00\x00\x00", 9) + QByteArray(1, 0) +
                            conditionBytes(foEqual, "1", 0, "Age", 1) + QByteArray(1, 0) +
                            conditionBytes(foEqual, "1", 0, "Gone", 1));
    // Both conditions carry id 0, which is Name. The first still lands on Age because its name is
    // found, and the second is dropped because no field is called "Gone".
    EXPECT_EQ(criteria.GetFilterText(), S("(Age = 1)"));
}

TEST_F(vlFilterStream, RefusesDamagedStreamsAndKeepsTheTree)
{
    buildSample(criteria);
    const QByteArray golden = bytesOf(criteria);
    const QByteArray head("\xFF\xFF\xFF\xFF\x00\x01\x00\x00\x00", 9);
    EXPECT_TRUE(refused(head + QByteArray(1, 0) + conditionBytes(200, "", 0, nullptr, 1)));
    EXPECT_TRUE(refused(head + QByteArray(1, 0) + conditionBytes(34, "", 0, nullptr, 1)));
    EXPECT_TRUE(refused(QByteArray("\xFF\xFF\xFF\xFF\x04\x00\x00\x00\x00", 9)));  // boolean operator 4
    EXPECT_TRUE(refused(head + QByteArray(1, 2) + QByteArray(20, 0)));                  // is-group 2
    // The count claims 2147483647 items with only 16 bytes behind it, so the reader can't rely on
    // the count and has to fail with the ordinary read error.
    EXPECT_TRUE(refused(QByteArray("\xFF\xFF\xFF\xFF\x00\xFF\xFF\xFF\x7F", 9) + QByteArray(16, 0)));
    // The value -5 is neither of the version markers -1 and -2, so it is taken as a count and
    // refused.
    EXPECT_TRUE(refused(int32Bytes(-5)));  // a negative version-1 count
    // A range needs two bounds, and this array holds only one.
    EXPECT_TRUE(refused(head + QByteArray(1, 0) + conditionBytes(foBetween, "", 0, nullptr, VarArrayOf({1}))));
    // Ranges and lists test a record against their elements: a plain value
    // under one could never be evaluated.
    for (uint8_t kind : {foBetween, foNotBetween, foInList, foNotInList})
        for (const Variant& plain : {Variant(5), Variant(S("a;b")), Null()})
            EXPECT_TRUE(refused(head + QByteArray(1, 0) + conditionBytes(kind, "5", 1, nullptr, plain)))
                << int(kind);
    QByteArray deep = QByteArray("\xFF\xFF\xFF\xFF", 4);
    // Each step of six bytes opens a group whose only item is again a group: operator, a count of
    // one, and the group flag. Three hundred levels must end in a read error and not in an
    // exhausted stack.
    for (int i = 0; i < 300; ++i)
        deep += QByteArray("\x00\x01\x00\x00\x00\x01", 6);
    EXPECT_TRUE(refused(deep + QByteArray(4, 0)));
    vorlane::test::ForEachTruncation(golden, [&](const QByteArray& cut) { EXPECT_TRUE(refused(cut)) << cut.size(); });
    // Whatever is accepted gives its texts and tests records of every kind
    // of value; only a record of a type the condition's value cannot be
    // compared with may fail, and only where soft comparison is off.
    TestField names("Name", recordValues());
    TestField ages("Age", recordValues());
    // Shifting the second column by three pairs values of different types within a record: record
    // 0 has Null under Name and "abc" under Age.
    std::rotate(ages.Values.begin(), ages.Values.begin() + 3, ages.Values.end());
    int accepted = 0;
    vorlane::test::ForEachMutation({golden, listSample()}, 29, 3000, [&](const QByteArray& mutant) {
        // Each mutant gets new criteria, so nothing from an earlier one can affect its result.
        TestCriteria fresh;
        fresh.Fields = {&names, &ages};
        try {
            readBytes(fresh, mutant);
            ++accepted;
        } catch (const EReadError&) {
            return;
        }
        expectUsable(fresh, int(names.Values.size()));
    });
    // If every mutant were refused, the checks in expectUsable would never run and the test would
    // prove nothing.
    EXPECT_GT(accepted, 0);
}

// Stored settings keep a filter as "Hex:" text: it reads back, and damaged
// text is refused as a whole or read as whatever bytes it spells.
TEST_F(vlFilterStream, HexTextReadsBackAndMutationsNeverCrash)
{
    buildSample(criteria);
    criteria.SetStreamVersion(3);
    TMemoryStream bytes;
    criteria.WriteData(&bytes);
    const String hex = PropertyStreamToString(&bytes);
    // FEFFFFFF is the version 3 marker in hex digits, which shows that the text spells the
    // stream's bytes in their order.
    ASSERT_TRUE(hex.startsWith(S("Hex:FEFFFFFF")));
    auto readHex = [&](TvlFilterCriteria& ACriteria, const String& AText) {
        TMemoryStream stream;
        PropertyStringToStream(AText, &stream);
        // The conversion writes into the stream, so the position goes back to the start before the
        // reader takes over.
        stream.SetPosition(0);
        ACriteria.ReadData(&stream);
    };
    TestCriteria copy;
    copy.Fields = criteria.Fields;
    readHex(copy, hex);
    EXPECT_TRUE(copy.IsSameAs(&criteria, false));
    TestField names("Name", recordValues());
    TestField ages("Age", recordValues());
    int accepted = 0;
    vorlane::test::ForEachMutation({hex.toLatin1()}, 31, 2000, [&](const QByteArray& mutant) {
        TestCriteria fresh;
        fresh.Fields = {&names, &ages};
        try {
            // Latin-1 maps each byte to exactly one character, so even mutated bytes outside ASCII
            // reach the parser as they are.
            readHex(fresh, String::fromLatin1(mutant));
            ++accepted;
        } catch (const EReadError&) {
            return;
        }
        expectUsable(fresh, int(names.Values.size()));
    });
    EXPECT_GT(accepted, 0);
}

TEST_F(vlFilterStream, AssignItemsCopiesByNameOrById)
{
    buildSample(criteria);
    criteria.SetStreamVersion(3);
    TestField other("Other", {});
    TestCriteria target;
    target.SetStreamVersion(3);
    target.Fields = {&other, &age};  // Name is missing, Age kept its id 1
    EXPECT_FALSE(target.IsSameAs(&criteria, false));
    // With false, the fields are looked up by name. The condition on Name finds no match in the
    // target and is dropped, while the group on Age is copied.
    target.AssignItems(&criteria, false);
    EXPECT_EQ(target.GetFilterText(), S("(NOT ((Age > 5) OR (Age BETWEEN 1 AND 2)))"));
    // By id only, id 0 now means Other.
    target.AssignItems(&criteria, true);
    EXPECT_EQ(target.GetFilterText(), S("(Other LIKE 'a%') AND (NOT ((Age > 5) OR (Age BETWEEN 1 AND 2)))"));
    // Compared by id the two are the same, although id 0 refers to Other here and to Name in the
    // source.
    EXPECT_TRUE(target.IsSameAs(&criteria, true));
    EXPECT_TRUE(target.HasCriteriaData());
    target.Clear();
    EXPECT_FALSE(target.HasCriteriaData());
}

}  // namespace
