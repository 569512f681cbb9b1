// Regular-expression masks: the errors of bad masks with their positions,
// what masks accept character by character, automatic insertion and
// removal of fixed characters, the date masks of the format controller,
// and a comparison with the standard library's matcher on random masks.
// The standard library's regex, built with the sanitizers, draws a false
// "may be used uninitialized" from inside its own headers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "ui/editors/vlRegExpr.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <functional>
#include <random>
#include <regex>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "tests/harness/Mutation.h"
#include "ui/editors/vlDateUtils.h"
#include "ui/editors/vlFormats.h"
#include "tests/harness/DefaultFormats.h"

namespace {

String S(const char* text) { return String::fromUtf8(text); }

// The mask goes in as UTF-8 bytes, so the size written is the byte count, not the character count.
// The stream is local and gone when this returns, yet NotBuiltRefusesToStep reads SourceStream()
// afterwards, which needs the expression to keep a stream of its own.
void build(TvlRegExpr& expr, const String& mask)
{
    TMemoryStream stream;
    const QByteArray bytes = mask.toUtf8();
    stream.WriteBuffer(bytes.constData(), bytes.size());
    expr.BuildFromStream(&stream);
}

// The errors of a build, one full text a line; empty when it built.
std::string errorsOf(const String& mask)
{
    // Declared outside the try block because the exception carries a pointer to this object's own
    // error list, not a copy. Inside the block the expression would be destroyed before the
    // handler reads the list.
    TvlRegExpr expr;
    try {
        build(expr, mask);
    } catch (const EvlRegExprError& e) {
        EXPECT_EQ(e.ErrorList, &expr.ErrorList());
        EXPECT_FALSE(expr.IsBuilt());
        std::string out;
        for (int i = 0; i < e.ErrorList->Count(); ++i)
            out += e.ErrorList->Items(i)->FullText().toStdString() + "\n";
        return out;
    }
    EXPECT_TRUE(expr.IsBuilt());
    return {};
}

using RegExprTest = vorlane::test::DefaultFormatSettingsTest;

TEST_F(RegExprTest, BuildErrors)
{
    const struct {
        const char* mask;
        const char* errors;
    } cases[] = {
        {"a**", "Line1, Char3: The '*' quantifier cannot be applied here\n"},
        {"a*+", "Line1, Char3: The '+' quantifier cannot be applied here\n"},
        {"(a?)+", "Line1, Char5: The '+' quantifier cannot be applied here\n"},
        {"a{2,1}", "Line1, Char5: Incorrect parameter quantifier\n"},
        {"a?{2}", "Line1, Char3: The parameter quantifier cannot be applied here\n"},
        {"{2}a", "Line1, Char1: Incorrect parameter quantifier\nLine1, Char2: Illegal integer value\nLine1, Char3: Illegal '}'\n"},
        {"\\1(a)", "Line1, Char1: Too big reference number\n"},
        {"[ab", "Line1, Char4: Missing ']'\n"},
        {"a\\ b", "Line1, Char3: The space character is not allowed after '\\'\n"},
        {")(", "Line1, Char1: Illegal ')'\nThe alternative should not be empty\n"},
        {"(a|)", "Line1, Char4: The block should not be empty\n"},
        {"()", "Line1, Char2: The block should not be empty\n"},
        {"''", "The alternative should not be empty\n"},
        {"[]", "Line1, Char2: Can't create empty enumeration\n"},
        {"[^]", "Line1, Char3: Can't create empty enumeration\n"},
        {"[a-a]", "Line1, Char4: The starting character of the subrange must be less than the finishing one\n"},
        {"[b-a]", "Line1, Char4: The starting character of the subrange must be less than the finishing one\n"},
        {"[a-b-c]", "Line1, Char5: Illegal '-'\n"},
        {"\\xZ1", "Line1, Char3: Hexadecimal number expected but 'Z' found\n"},
        {"\\x4", "Line1, Char4: Hexadecimal number expected\n"},
        {"'ab", "Line1, Char4: Missing ' ' '\n"},
        {"a{2", "Line1, Char4: Missing '}'\n"},
        {"a{'}", "Line1, Char3: Illegal ' ' '\n"},
        {"a{x}", "Line1, Char3: Illegal 'x'\n"},
        {"(", "Missing ')'\n"},
        {"a)", "Unnecessary ')'\n"},
        {"a|", "The alternative should not be empty\n"},
        {"|a", "Line1, Char1: The alternative should not be empty\n"},
        {"*a", "Line1, Char1: Illegal quantifier '*'\n"},
        {"ab\r\n  [c", "Line2, Char5: Missing ']'\n"},
        {"", "The source stream is empty\n"},
        {" \t\r\n", "The source stream is empty\n"},
        // a count whose copy would repeat the empty text
        {"(a?){2,}", "Line1, Char5: The '*' quantifier cannot be applied here\n"},
        {"(a?){0,}", "Line1, Char5: The '*' quantifier cannot be applied here\n"},
        {"(X{0}){1,}", "Line1, Char7: The '*' quantifier cannot be applied here\n"},
        // counts beyond the bound, and beyond an integer
        {"a{1001}", "Line1, Char3: Incorrect parameter quantifier\n"},
        {"a{2000000000}", "Line1, Char3: Incorrect parameter quantifier\n"},
        {"a{1,99999999999}", "Line1, Char5: Incorrect parameter quantifier\n"},
        // accepted ones
        {"a??", ""}, {"a+*", ""}, {"a*?", ""}, {"a{1000}", ""}, {"(ab){2}\\1", ""}, {"a\\", ""},
    };
    // The whole text is compared, so an extra or missing error fails too, and a row with an empty
    // text demands that the mask builds.
    for (const auto& c : cases)
        EXPECT_EQ(errorsOf(S(c.mask)), c.errors) << c.mask;

    // nested counts multiply: refused with the count error, quickly
    EXPECT_NE(errorsOf(S("((a{1000}){1000}){1000}")).find("Incorrect parameter quantifier"), std::string::npos);
    // Both counts are below the limit of 1000 that the rows above set, but together they ask for
    // 714 * 714 = 509796 copies. The search for a part of the message leaves the position and any
    // further errors open.
    EXPECT_NE(errorsOf(S("[bc]{714}{714}")).find("Incorrect parameter quantifier"), std::string::npos);
    // groups nested deeper than any mask needs
    EXPECT_NE(errorsOf(String(200, QLatin1Char('(')) + S("a") + String(200, QLatin1Char(')'))).find("Illegal '('"),
              std::string::npos);
    // a source longer than any buildable mask is refused before it is read
    EXPECT_NE(errorsOf(String(TvlRegExpr::MaxStates * 16 + 1, QLatin1Char('a'))).find("Incorrect parameter quantifier"),
              std::string::npos);
    // no source at all
    TvlRegExpr expr;
    try {
        expr.BuildFromStream(nullptr);
        ADD_FAILURE();
    } catch (const EvlRegExprError& e) {
        // ASSERT rather than EXPECT, since reading item 0 below needs the list to have an entry.
        ASSERT_EQ(e.ErrorList->Count(), 1);
        EXPECT_EQ(e.ErrorList->Items(0)->FullText(), S("The source stream is not assigned"));
    }
}

// What is left of a typed text: the characters the mask took, in order, and whether the mask is
// complete after the last of them.
struct Typed {
    String Accepted;
    bool Final;
};

// Types the text into a fresh expression. StepText skips a refused character and goes on with the
// next, so "1a2" under \d+ gives "12" and the mask is still complete.
Typed typeText(const char* mask, const String& text, bool ignoreCase = false)
{
    TvlRegExpr expr;
    expr.IgnoreCase = ignoreCase;
    build(expr, S(mask));
    Typed result;
    expr.StepText(text, result.Accepted);
    result.Final = expr.AtFinal();
    return result;
}

TEST_F(RegExprTest, WhatMasksAccept)
{
    // Some rows need tracing. In "a b" the blank is only layout, so the typed space is refused; a
    // quoted blank counts. For "[^a]b" the a is refused, the b fills the class, and the mask still
    // waits for its own b, hence not final. In "[\d-z]" the 5 is refused, so \d before a dash no
    // longer stands for the digits. "(ab)+\1" needs one more "ab" after the group, so a single
    // "ab" is not final. Ignoring case does not reach ranges: "[a-z]" refuses A.
    const struct {
        const char* mask;
        const char* input;
        const char* accepted;
        bool final;
        bool ignoreCase = false;
    } cases[] = {
        {"a b", "a b", "ab", true},
        {"' '", " ", " ", true},
        {"\\s", "\t", "\t", true},
        {"\\x20", " ", " ", true},
        {"''''", "'", "'", true},
        {"a-b", "a-b", "a-b", true},
        {"[-a]", "-", "-", true},
        {"[a-]", "-", "-", true},
        {"[^a]b", "ab", "b", false},
        {"[a^.(]", "^", "^", true},
        {"[\\d-z]", "5e", "e", true},
        {"[\\d]", "5", "5", true},
        {"['a-z']", "m-", "-", true},
        {"[a\\-z]", "mz", "z", true},
        {"\\d+", "1a2", "12", true},
        {"\\D\\W\\S", "1a_ x", "a x", true},
        {"(ab)+\\1", "ab", "ab", false},
        {"(ab)+\\1", "ababab", "ababab", true},
        {"((a)b)\\2", "aba", "aba", true},
        {"(ab){2}\\1", "ababab", "ababab", true},
        {"X{2,4}", "X", "X", false},
        {"X{2,4}", "XX", "XX", true},
        {"X{2,4}", "XXXX", "XXXX", true},
        {"X{2,4}", "XXXXX", "XXXX", true},
        {"a+{2,3}", "aaaaa", "aaaaa", true},
        {"X{0}Y", "Y", "Y", true},
        {"\\0\\q", "0q", "0q", true},
        {"ABC", "abc", "abc", true, true},
        {"[a-z]", "A", "", false, true},
        {"a|ab|abc", "abc", "abc", true},
        // a part that may be empty does not keep a text from being complete
        {"x(a?)", "x", "x", true},
        {"x(a?)y", "xy", "xy", true},
        {"((a?))", "", "", true},
    };
    for (const auto& c : cases) {
        const Typed typed = typeText(c.mask, S(c.input), c.ignoreCase);
        EXPECT_EQ(typed.Accepted, S(c.accepted)) << c.mask << " / " << c.input;
        EXPECT_EQ(typed.Final, c.final) << c.mask << " / " << c.input;
    }

    // Masks that match the empty text are at their start and complete at once, before a character
    // is typed.
    for (const char* mask : {"a?", "a*|b", "(a?)", "x?(a?)"}) {
        TvlRegExpr expr;
        build(expr, S(mask));
        EXPECT_TRUE(expr.AtStart()) << mask;
        EXPECT_TRUE(expr.AtFinal()) << mask;
    }
    TvlRegExpr expr;
    build(expr, S("ABC"));
    // Set after the build here and before it in typeText: the flag works either way, so it is not
    // fixed into the built mask.
    expr.IgnoreCase = true;
    QChar ch = QLatin1Char('a');
    EXPECT_TRUE(expr.StepForward(ch));
    // StepForward takes its argument by reference and changes it to the mask's own letter.
    // StepText hands back the letters as typed, as the "ABC" row above shows with "abc".
    EXPECT_EQ(ch, QChar(u'A'));
    // a refused character changes nothing
    ch = QLatin1Char('x');
    EXPECT_FALSE(expr.StepForward(ch));
    EXPECT_FALSE(expr.AtStart());
    // One step back is enough to reach the start because the refused x left nothing to undo. With
    // nothing left, StepBack returns false.
    EXPECT_TRUE(expr.StepBack());
    EXPECT_TRUE(expr.AtStart());
    EXPECT_FALSE(expr.StepBack());
}

TEST_F(RegExprTest, SeparatorsAreReadWhenACharacterIsTested)
{
    // Set before the build because \p takes the decimal separator at that moment, while / and :
    // look up theirs each time a character is tested.
    FormatSettings.DateSeparator = u'.';
    FormatSettings.TimeSeparator = u'-';
    FormatSettings.DecimalSeparator = u',';
    TvlRegExpr expr;
    build(expr, S("\\d/\\d:\\d\\p"));
    String accepted;
    expr.StepText(S("1.2-3,"), accepted);
    EXPECT_EQ(accepted, S("1.2-3,"));
    EXPECT_TRUE(expr.AtFinal());
    // Restart goes back to the start without building again, so the same built mask meets the new
    // separators.
    expr.Restart();
    FormatSettings.DateSeparator = u'/';
    FormatSettings.TimeSeparator = u':';
    FormatSettings.DecimalSeparator = u'.';
    // The 1 is taken, then "." and 2 are refused because the mask now waits for "/". After "/", 3,
    // ":" and 4 the comma still fits \p, and the last "." is refused, which leaves "1/3:4,".
    expr.StepText(S("1.2/3:4,."), accepted);  // \p was read when the mask was built
    EXPECT_EQ(accepted, S("1/3:4,"));
    EXPECT_TRUE(expr.AtFinal());
}

TEST_F(RegExprTest, AmbiguousRepeatsKeepTheReachedListSmall)
{
    TvlRegExpr expr;
    // Each a can go through either branch, so following every path separately would double them
    // with each character, to 2^64 after 64 of them. The limit of 2 below requires paths that meet
    // in the same place to be kept once.
    build(expr, S("(a|a)*"));
    String accepted;
    expr.StepText(String(64, QLatin1Char('a')), accepted);
    EXPECT_EQ(accepted.size(), 64);
    EXPECT_TRUE(expr.AtFinal());
    EXPECT_LE(expr.ReachedCount(), 2);
}

// Writes "+" and the character for each insertion and "-" for each removal, so the order of events
// can be compared as one string. The delegates are bound to the log's address, so it is declared
// before the expressions and outlives them.
struct EventLog {
    std::string Log;
    void Inserted(QChar c) { Log += std::string("+") + char(c.unicode()); }
    void Removed() { Log += "-"; }
};

TEST_F(RegExprTest, FixedCharactersComeAndGoByThemselves)
{
    EventLog log;
    TvlRegExpr expr;
    // The handlers and the setting come before the build because the build itself inserts: "ab"
    // leaves no choice, so both letters arrive before build returns.
    expr.OnAutoInsert = TDelegate<void(QChar)>(&log, &EventLog::Inserted);
    expr.OnAutoRemove = TDelegate<void()>(&log, &EventLog::Removed);
    expr.SetAutoComplete(true);
    build(expr, S("ab"));
    EXPECT_EQ(log.Log, "+a+b");
    EXPECT_TRUE(expr.AtFinal());
    // False means that no typed character was there to take back, not that nothing changed: both
    // inserted letters are still removed, with an event each.
    EXPECT_FALSE(expr.StepBack());
    EXPECT_EQ(log.Log, "+a+b--");
    EXPECT_TRUE(expr.AtStart());

    // a second build keeps the events and the setting
    log.Log.clear();
    // With this separator "+-" in the log is an inserted dash, and the "-" that follows in "+--"
    // is a removal.
    FormatSettings.DateSeparator = u'-';
    build(expr, S("\\d\\d/\\d\\d"));
    EXPECT_EQ(log.Log, "");
    QChar c = QLatin1Char('1');
    EXPECT_TRUE(expr.StepForward(c));
    c = QLatin1Char('2');
    EXPECT_TRUE(expr.StepForward(c));
    EXPECT_EQ(log.Log, "+-");
    // Only the inserted separator raises the remove event. The typed 2 is taken back silently, so
    // the log grows by one "-" although two characters go.
    EXPECT_TRUE(expr.StepBack());  // the separator, then the 2
    EXPECT_EQ(log.Log, "+--");
    c = QLatin1Char('3');
    EXPECT_TRUE(expr.StepForward(c));
    EXPECT_EQ(log.Log, "+--+-");

    // turning it on inserts at once
    TvlRegExpr late;
    late.OnAutoInsert = TDelegate<void(QChar)>(&log, &EventLog::Inserted);
    // Built with auto-completion still off, so nothing is inserted yet. Switching it on below
    // inserts I, D and the dash and stops at \d, where there is a choice.
    build(late, S("ID-\\d"));
    log.Log.clear();
    late.SetAutoComplete(true);
    EXPECT_EQ(log.Log, "+I+D+-");
    EXPECT_FALSE(late.AtFinal());

    // a mask that forces thousands of characters inserts a bounded run at a time
    TvlRegExpr forcing;
    forcing.OnAutoInsert = TDelegate<void(QChar)>(&log, &EventLog::Inserted);
    forcing.SetAutoComplete(true);
    log.Log.clear();
    // The first 300 characters can only be x, more than one run inserts. The log gets two
    // characters for each insertion, so 2 * 256 means the run stopped after 256, short of a
    // complete mask.
    build(forcing, S("(x+){300}y"));
    EXPECT_EQ(log.Log.size(), 2u * 256);
    EXPECT_FALSE(forcing.AtFinal());
}

TEST_F(RegExprTest, NotBuiltRefusesToStep)
{
    TvlRegExpr expr;
    QChar c = QLatin1Char('a');
    EXPECT_THROW(expr.StepForward(c), EvlEditError);
    EXPECT_THROW(expr.AtFinal(), EvlEditError);
    EXPECT_EQ(expr.SourceStream(), nullptr);
    expr.SetAutoComplete(true);  // never raises
    // A failed build leaves the expression not built, so Restart raises as it did before any
    // build. The same object can then be built with a good mask, even with auto-completion on and
    // no insert handler bound.
    EXPECT_THROW(build(expr, S("a{")), EvlRegExprError);
    EXPECT_THROW(expr.Restart(), EvlEditError);
    build(expr, S("a"));
    ASSERT_NE(expr.SourceStream(), nullptr);
    EXPECT_EQ(expr.SourceStream()->Size(), 1);
}

// The masks the format controller builds compile and take a typed date.
TEST_F(RegExprTest, TheFormatControllersDateMasks)
{
    // The separator replaces each "/" of the date format: with x, the last row's date is
    // 14'Febx2024, and with a null character the digits run together. The weekday of "dddd, d MMMM
    // yyyy" is not typed.
    const struct {
        const char* shortDate;
        const char* longTime;
        char16_t separator;
        const char* date;
        const char* dateTime;
    } fixtures[] = {
        {"dd/MM/yyyy", "HH:MM:SS", u'/', "14/02/2024", "14/02/2024 10:30:00"},
        {"M/d/yyyy", "h:mm:ss AMPM", u'/', "2/14/2024", "2/14/2024 9:05:00 PM"},
        {"dddd, d MMMM yyyy", "HH:MM:SS", u'/', "14,  February 2024", "14,  February 2024 23:59:59"},
        {"dd/MM/yy", "HH:MM:SS", u' ', "14 Feb 24", "14 Feb 24 10:30:00"},
        {"dd/MM/yyyy", "HH:MM:SS", u'\0', "14022024", "14022024 10:30:00"},
        {"dd\"'\"MMM/yyyy", "h:mm:ss A/P", u'x', "14'Febx2024", "14'Febx2024 1:02:03 P"},
    };
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.shortDate);
        // Reset for each row, because a row sets only three of the settings and the rest must not
        // carry over from the row before.
        FormatSettings = DefaultFormatSettings();
        FormatSettings.ShortDateFormat = S(f.shortDate);
        FormatSettings.LongTimeFormat = S(f.longTime);
        FormatSettings.DateSeparator = QChar(f.separator);
        TvlFormatController controller;
        // One date mask has to take both a plain date and a word with an offset such as Today+15,
        // and the date-time mask likewise takes now-1.
        for (const auto& [mask, text] : {std::pair{controller.DateRegExprMask(), S(f.date)},
                                         std::pair{controller.DateTimeRegExprMask(), S(f.dateTime)},
                                         std::pair{controller.DateRegExprMask(), S("Today+15")},
                                         std::pair{controller.DateTimeRegExprMask(), S("now-1")}}) {
            TvlRegExpr expr;
            expr.IgnoreCase = true;
            ASSERT_NO_THROW(build(expr, mask)) << mask.toStdString();
            String accepted;
            expr.StepText(text, accepted);
            EXPECT_EQ(accepted, text);
            EXPECT_TRUE(expr.AtFinal()) << text.toStdString();
        }
        // typing with fixed characters inserted gives the same text
        TvlRegExpr expr;
        String typed;
        struct Inserter {
            String* Text;
            void Insert(QChar c) { *Text += c; }
        } inserter{&typed};
        expr.OnAutoInsert = TDelegate<void(QChar)>(&inserter, &Inserter::Insert);
        expr.SetAutoComplete(true);
        build(expr, controller.DateRegExprMask());
        // typed characters land before the ones inserted after them; a typed
        // character that was inserted already is refused
        for (const QChar c : S(f.date)) {
            QChar ch = c;
            // Taken before the step because insertions happen inside StepForward. For 14/02/2024
            // the text is "1" when the 4 is typed; the step appends "/", giving "1/", and the 4
            // then goes in at position 1, giving "14/". The typed "/" that follows is refused.
            const qsizetype before = typed.size();
            if (expr.StepForward(ch))
                typed.insert(before, ch);
        }
        EXPECT_EQ(typed, S(f.date));
        EXPECT_TRUE(expr.AtFinal());
    }
}

// ---- against the standard library's matcher ------------------------------------------

struct RandomMask {
    // The same mask for both matchers. The generator keeps to syntax that both read alike, so the
    // two texts come out equal.
    std::string Ours;
    std::string Ecma;
};

// Declared ahead because atoms and alternatives call each other. Each group lowers the depth by
// one, and at depth 0 no group can be drawn, which ends the recursion.
RandomMask randomAlternatives(std::mt19937& rng, int depth);

RandomMask randomAtom(std::mt19937& rng, int depth)
{
    RandomMask base;
    const int kind = int(rng() % (depth > 0 ? 4 : 3));
    if (kind == 0)
        base = {"a", "a"};
    else if (kind == 1)
        base = {"b", "b"};
    else if (kind == 2)
        base = {"[ab]", "[ab]"};
    else {
        const RandomMask inner = randomAlternatives(rng, depth - 1);
        base = {"(" + inner.Ours + ")", "(" + inner.Ecma + ")"};
    }
    // Quantifiers are drawn without regard to what they follow, so refused masks such as (a?)+ can
    // come up. The test skips those.
    static const char* quantifiers[] = {"", "", "?", "*", "+", "{2}", "{0,1}", "{1,2}", "{0}", "{1,}"};
    const std::string q = quantifiers[rng() % std::size(quantifiers)];
    return {base.Ours + q, base.Ecma + q};
}

RandomMask randomAlternatives(std::mt19937& rng, int depth)
{
    RandomMask result;
    const int alternatives = 1 + int(rng() % 2);
    for (int a = 0; a < alternatives; ++a) {
        if (a > 0) {
            result.Ours += "|";
            result.Ecma += "|";
        }
        // At least one atom for each alternative, since an empty one is a build error.
        const int atoms = 1 + int(rng() % 3);
        for (int i = 0; i < atoms; ++i) {
            const RandomMask atom = randomAtom(rng, depth);
            result.Ours += atom.Ours;
            result.Ecma += atom.Ecma;
        }
    }
    return result;
}

TEST_F(RegExprTest, RandomMasksMatchAsTheStandardMatcherDoes)
{
    std::mt19937 rng(51);
    std::vector<std::string> inputs{""};
    // The list grows while it is walked, so it is indexed and its size read again each round;
    // iterators would not survive push_back. The result is each text of a and b up to 6 letters,
    // 127 in all, and below up to 8 letters, 511 in all.
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].size() < 6)
            for (const char c : {'a', 'b'})
                inputs.push_back(inputs[i] + c);
    std::vector<std::string> completions{""};
    for (size_t i = 0; i < completions.size(); ++i)
        if (completions[i].size() < 8)
            for (const char c : {'a', 'b'})
                completions.push_back(completions[i] + c);

    int built = 0;
    for (int round = 0; round < 300; ++round) {
        const RandomMask mask = randomAlternatives(rng, 2);
        TvlRegExpr expr;
        try {
            build(expr, S(mask.Ours.c_str()));
        } catch (const EvlRegExprError&) {
            continue;  // a quantifier on what may be empty, and the like
        }
        ++built;
        const std::regex reference(mask.Ecma, std::regex::ECMAScript);
        // Tells whether the prefix can still become a full match by adding one of the completions.
        // It is asked only after a refusal, as it may run the reference matcher 511 times.
        auto viable = [&](const std::string& prefix) {
            return std::any_of(completions.begin(), completions.end(),
                               [&](const std::string& w) { return std::regex_match(prefix + w, reference); });
        };
        for (const std::string& input : inputs) {
            expr.Restart();
            bool allAccepted = true;
            std::string prefix;
            for (const char c : input) {
                QChar ch = QLatin1Char(c);
                if (!expr.StepForward(ch)) {
                    // a refused character leaves no way to a match
                    EXPECT_FALSE(viable(prefix + c)) << mask.Ours << " / " << prefix + c;
                    allAccepted = false;
                    break;
                }
                prefix += c;
            }
            // After a refusal the expression holds only a part of the input, so completeness can
            // be compared only when each letter was taken. The empty input comes here too and
            // checks completeness at the start.
            if (allAccepted) {
                EXPECT_EQ(expr.AtFinal(), std::regex_match(input, reference)) << mask.Ours << " / " << input;
            }
            // EXPECT does not stop a test, so without this one bad mask would be reported again
            // for many inputs.
            if (HasFailure())
                return;
        }
        // random accepted sequences stepped back return to the start
        expr.Restart();
        // Counts only the accepted characters, since refused ones leave nothing to step back over.
        // That many steps back must succeed and the next one must fail.
        int steps = 0;
        for (int i = 0; i < 8; ++i) {
            QChar ch = QLatin1Char(rng() % 2 ? 'a' : 'b');
            steps += expr.StepForward(ch) ? 1 : 0;
        }
        for (int i = 0; i < steps; ++i)
            EXPECT_TRUE(expr.StepBack());
        EXPECT_TRUE(expr.AtStart());
        EXPECT_FALSE(expr.StepBack());
    }
    // Keeps the skipped masks from emptying the test: more than half of the 300 rounds must have
    // been compared.
    EXPECT_GT(built, 150);
}

// Mask text, then after a line break a script: characters typed, "<" a step
// back, "^" a restart, "~" auto-completion switched.
void runScript(const QByteArray& input)
{
    const String text = String::fromUtf8(input);
    // The first line break ends the mask, and later ones are typed as characters. Without a line
    // break the whole input is the mask and the script is empty.
    const qsizetype split = text.indexOf(QChar(u'\n'));
    TvlRegExpr expr;
    try {
        build(expr, split < 0 ? text : text.left(split));
    } catch (const EvlRegExprError& e) {
        // A refused mask is a normal outcome here, but it has to name at least one error. An
        // exception of another type is not caught.
        EXPECT_GT(e.ErrorList->Count(), 0);
        return;
    }
    for (const QChar c : split < 0 ? String() : text.mid(split + 1)) {
        if (c == QLatin1Char('<'))
            expr.StepBack();
        else if (c == QLatin1Char('^'))
            expr.Restart();
        else if (c == QLatin1Char('~'))
            expr.SetAutoComplete(!expr.AutoComplete());
        else {
            // A copy, because StepForward may change the character it is given. Its result is
            // ignored: a mutated script may type anything.
            QChar ch = c;
            expr.StepForward(ch);
        }
        // Asked after each step so that completeness is worked out in each state the script
        // reaches, including after a refusal or a restart.
        expr.AtFinal();
    }
}

TEST_F(RegExprTest, FixedSeedMutationsOfMasksAndScripts)
{
    FormatSettings = DefaultFormatSettings();
    TvlFormatController controller;
    // Each seed is a mask, a line break and a script, so changes can fall on the parsing as well
    // as on the stepping. The scripts begin with "~" to have insertion on before the first
    // character.
    const std::vector<QByteArray> seeds = {
        "\\d\\d/\\d\\d\n~12<<34^5",
        "(a|b)*[^x-z]{1,3}'q''r'\\x41\n~ab<c",
        "((ab)+\\2|c?){2}\\p\\s\\W\n~abab<<^c",
        controller.DateTimeRegExprMask().toUtf8() + "\n~12/03/2024 1:2:3 PM<<<now+5",
    };
    vorlane::test::ForEachMutation(seeds, 51, 1500, runScript);
}

}  // namespace
