/*
 * Tests data records against a tree of conditions and turns that tree into filter text, captions
 * and streams. A criteria object owns the root group; groups own conditions and further groups,
 * and a condition holds an operator object picked by its kind and by whether its value is blank.
 * Parent pointers lead from a condition up to the criteria, which supplies options, wildcards and
 * value preparation. Edits climb the same path to Changed, where a lock count gathers them into
 * one report. Value lists apply the criteria's comparison rules to lists of selectable values.
 */
#include "ui/data/vlFilter.h"

#include <algorithm>
#include <cstring>

#include <QCollator>
#include <QLocale>

#include "platform/rtl/Filer.h"
#include "platform/rtl/Startup.h"
#include "ui/data/vlDataUtils.h"
#include "ui/data/vlDataConsts.h"
#include "ui/data/vlFilterConsts.h"
#include "ui/data/vlFilterControlStrs.h"
#include "ui/foundation/vxCore.h"
#include "ui/foundation/vlClasses.h"

// ---- LIKE matching ------------------------------------------------------------------

bool LikeMatch(const char16_t* AText, int ATextLength, const char16_t* APattern, int APatternLength,
               char16_t AMultipleWildcard, char16_t ASingleWildcard, char16_t AEscapeChar)
{
    // Classic two-cursor matching: on a mismatch, the latest multiple
    // wildcard takes one more text unit and the pattern resumes after it.
    // Earlier wildcards never need revisiting, so the work is bounded by
    // text length times pattern length however many wildcards there are.
    int t = 0, p = 0;
    // starP is the pattern position just behind the latest multiple wildcard, -1 while none was
    // met; starT is where that wildcard's share of the text currently ends. With * as the
    // wildcard, text "abcbd" and pattern "a*bd", the first try takes b at 1 and then fails d
    // against c, so starT moves from 1 over 2 to 3, where "bd" fits.
    int starP = -1, starT = 0;
    bool escaped = false;
    for (;;) {
        if (p < APatternLength) {
            const char16_t c = APattern[p];
            // The escape character is noted and stepped over, and the unit behind it is compared
            // literally, so a doubled escape stands for itself. Zero as AEscapeChar switches
            // escaping off.
            if (AEscapeChar != 0 && c == AEscapeChar && !escaped) {
                escaped = true;
                ++p;
                continue;
            }
            // The wildcard starts out matching nothing: the pattern goes on behind it at the same
            // text position. Overwriting starP drops the earlier wildcard for good.
            if (c == AMultipleWildcard && !escaped) {
                starP = ++p;
                starT = t;
                continue;
            }
            // The bounds test stands first because the text can be used up while pattern units
            // remain. An escaped single wildcard fails the wildcard test and has to equal the text
            // unit itself.
            if (t < ATextLength && ((c == ASingleWildcard && !escaped) || c == AText[t])) {
                ++t;
                ++p;
                escaped = false;
                continue;
            }
        } else if (t == ATextLength) {
            return true;
        }
        // Without a wildcard to fall back on, a mismatch is final. Once starT has reached the end
        // of the text the wildcard has nothing more to take, which is also what ends the loop for
        // a pattern that cannot match.
        if (starP < 0 || starT >= ATextLength)
            return false;
        t = ++starT;
        p = starP;
        // A wildcard is recognised only outside an escape, so resuming behind it has to start
        // unescaped, even if the failed try stopped right after an escape character.
        escaped = false;
    }
}

// The zero escape character means wildcards in APattern cannot be escaped. Units are compared
// exactly; ignoring case is the work of PrepareValue, which upper-cases record value and condition
// before they get here.
bool MatchesLikePattern(const String& AText, const String& APattern, QChar AMultipleWildcard, QChar ASingleWildcard)
{
    return LikeMatch(reinterpret_cast<const char16_t*>(AText.utf16()), int(AText.size()),
                     reinterpret_cast<const char16_t*>(APattern.utf16()), int(APattern.size()),
                     AMultipleWildcard.unicode(), ASingleWildcard.unicode(), 0);
}

void CollapseDoubledChar(String& AText, QChar AChar)
{
    const String doubled = String(2, AChar);
    // The search resumes at the same index, not behind it, so that longer runs shrink completely:
    // "a%%%b" becomes "a%%b" and then "a%b".
    for (qsizetype i = AText.indexOf(doubled); i >= 0; i = AText.indexOf(doubled, i))
        AText.remove(i, 1);
}

// Tells where the wildcards stand and strips them from APattern: "abc%" gives 1, "%abc" gives 2,
// "%abc%" gives 3, each leaving "abc". Inner wildcards stay and do not count, so "a%b%" gives 1
// and "a%b". With result 0 the text can still have changed, through the collapsing of doubled
// wildcards.
int ClassifyLikeWildcards(String& APattern, QChar AWildcard)
{
    // Collapsing comes first so that "%%" becomes the single "%" and is classed 0, instead of
    // passing for a pattern with a wildcard at both ends around nothing. The size test below also
    // keeps front and back off an empty text.
    CollapseDoubledChar(APattern, AWildcard);
    if (APattern.size() <= 1)
        return 0;
    const bool starts = APattern.front() == AWildcard;
    const bool ends = APattern.back() == AWildcard;
    if (starts && ends) {
        APattern = APattern.mid(1, APattern.size() - 2);
        return 3;
    }
    if (starts) {
        APattern.remove(0, 1);
        return 2;
    }
    if (ends) {
        APattern.chop(1);
        return 1;
    }
    return 0;
}

// ---- value texts --------------------------------------------------------------------

String FilterValueText(const Variant& AValue)
{
    // Null shows as the blank caption, while an empty string is not Null and stays an empty text.
    if (VarIsNull(AValue))
        return GetFilterResourceString(vlFilterConsts::vlSFilterBlankCaption);
    return VarToStr(AValue);
}

// Elements 0 and 1 are read by fixed index, so the array has to be zero-based and hold both ends.
// The result is for display: values carry no quotes and the joining word is localized.
String BetweenArrayText(const Variant& AArray)
{
    return FilterValueText(VarArrayGet(AArray, 0)) + u' ' + GetFilterResourceString(vlFilterConsts::vlSFilterAndCaption) +
           u' ' + FilterValueText(VarArrayGet(AArray, 1));
}

// Builds "(1, 2, 3)" for display, with the blank caption in place of Null elements. The
// filter-syntax counterpart with quoted values is TvlFilterInListOperator::CustomValueText.
String ListArrayText(const Variant& AArray)
{
    String result = String::fromLatin1("(");
    for (int i = VarArrayLowBound(AArray); i <= VarArrayHighBound(AArray); ++i) {
        if (i > VarArrayLowBound(AArray))
            result += String::fromLatin1(", ");
        result += FilterValueText(VarArrayGet(AArray, i));
    }
    return result + u')';
}

// Cuts the token that starts at the 1-based APosition and moves APosition behind its separator. In
// "a; b" the call from 1 returns "a" and sets 3, and the next returns "b" and sets 6, past the
// length of 4. Callers loop while APosition is within the length, so "a;" yields no second token,
// while "a;;b" yields an empty one in the middle.
String NextListToken(const String& AText, int& APosition)
{
    const int length = int(AText.size());
    // Positions below 1 count as 1. A position behind the end leaves start and end equal, which
    // gives an empty token.
    int start = std::max(APosition, 1) - 1;
    int end = start;
    while (end < length && AText[end] != u';')
        ++end;
    APosition = end + 2;
    // Trimming drops control characters as well as spaces, since it removes whatever sorts at or
    // below the space. The start < end bound turns a token of nothing but blanks into an empty
    // one.
    while (start < end && AText[start] <= u' ')
        ++start;
    while (end > start && AText[end - 1] <= u' ')
        --end;
    return AText.mid(start, end - start);
}

// Without a ';' the upper end becomes an empty string, and whatever follows the second token is
// ignored: "1;5;9" gives 1 and 5. Both ends are strings, whatever type the field has.
Variant TextToBetweenArray(const String& AText)
{
    int position = 1;
    const String low = NextListToken(AText, position);
    const String high = position <= AText.size() ? NextListToken(AText, position) : String();
    return VarBetweenArrayCreate(low, high);
}

Variant TextToListArray(const String& AText)
{
    // An empty text gives an empty string, not an array of one empty element. Callers that walk
    // the elements have to rule this out first, as TvlFilterInListOperator::AdjustDisplayValue
    // does.
    if (AText.isEmpty())
        return Variant(String());
    int position = 1;
    Variant result = VarListArrayFromValue(NextListToken(AText, position));
    while (position <= AText.size())
        VarListArrayAppend(result, NextListToken(AText, position));
    return result;
}

// Compares sizes first, so memcmp reads only as many bytes as both streams hold. Two empty streams
// are equal without a memcmp call, because an empty stream may have no buffer to point to.
bool SameMemoryStreams(TMemoryStream* AStream1, TMemoryStream* AStream2)
{
    return AStream1->Size() == AStream2->Size() &&
           (AStream1->Size() == 0 ||
            std::memcmp(AStream1->Memory(), AStream2->Memory(), size_t(AStream1->Size())) == 0);
}

// ---- relative dates -----------------------------------------------------------------

namespace {
// Months outside 1 to 12 carry into the year, so callers can simply add to or subtract from a
// month: (2024, 13) gives 1 January 2025 and (2024, 0) gives 1 December 2023.
TDateTime firstOfMonth(int AYear, int AMonth)  // AMonth may run past 12
{
    while (AMonth > 12) {
        AMonth -= 12;
        ++AYear;
    }
    while (AMonth < 1) {
        AMonth += 12;
        --AYear;
    }
    return EncodeDate(AYear, AMonth, 1);
}
}  // namespace

// Gives the range as whole days with AStart included and AEnd excluded, so a time on the last day
// still falls inside. A zero bound means that side is open. Kinds without a date range return
// false and leave both outputs untouched.
bool FilterDateRange(TvlFilterOperatorKind AKind, TDateTime AToday, TDateTime& AStart, TDateTime& AEnd)
{
    const TDateTime t = DatePart(AToday);
    // Calendar weeks count from s, rolling day spans from t. For Wednesday 15 May 2024 and weeks
    // starting on Monday, s is 13 May: last week runs from 6 May up to 13 May, and the next two
    // weeks from 20 May up to 3 June.
    const TDateTime s = GetStartDateOfWeek(t);
    int y = 0, m = 0, d = 0;
    DecodeDate(t, y, m, d);
    auto range = [&](TDateTime AFrom, TDateTime ATo) {
        AStart = AFrom;
        AEnd = ATo;
        return true;
    };
    switch (AKind) {
    case foYesterday: return range(t - 1, t);
    case foToday: return range(t, t + 1);
    case foTomorrow: return range(t + 1, t + 2);
    // Rolling spans include today on both sides: the last 7 days run from t - 6 through today, and
    // the next 7 days start with today and end before t + 7.
    case foLast7Days: return range(t - 6, t + 1);
    case foLastWeek: return range(s - 7, s);
    case foLast14Days: return range(t - 13, t + 1);
    case foLastTwoWeeks: return range(s - 14, s);
    case foLast30Days: return range(t - 29, t + 1);
    case foLastMonth: return range(firstOfMonth(y, m - 1), firstOfMonth(y, m));
    case foLastYear: return range(EncodeDate(y - 1, 1, 1), EncodeDate(y, 1, 1));
    // The zero start leaves the past open. The range ends where today begins, so an earlier hour
    // of today is not in the past; foInFuture likewise begins only tomorrow.
    case foInPast: return range(0, t);
    case foThisWeek: return range(s, s + 7);
    case foThisMonth: return range(firstOfMonth(y, m), firstOfMonth(y, m + 1));
    case foThisYear: return range(EncodeDate(y, 1, 1), EncodeDate(y + 1, 1, 1));
    case foNext7Days: return range(t, t + 7);
    case foNextWeek: return range(s + 7, s + 14);
    case foNext14Days: return range(t, t + 14);
    case foNextTwoWeeks: return range(s + 7, s + 21);
    case foNext30Days: return range(t, t + 30);
    case foNextMonth: return range(firstOfMonth(y, m + 1), firstOfMonth(y, m + 2));
    case foNextYear: return range(EncodeDate(y + 1, 1, 1), EncodeDate(y + 2, 1, 1));
    case foInFuture: return range(t + 1, 0);
    default: return false;
    }
}

// ---- the filter UI's operator numbering -------------------------------------------

namespace {
// Captions of 1 to 14; 15 to 36 are the date captions in kind order.
constexpr const TResStringRec* filterControlCaptions[] = {
    &vlFilterConsts::vlSFilterOperatorEqual,       &vlFilterConsts::vlSFilterOperatorNotEqual,
    &vlFilterConsts::vlSFilterOperatorLess,        &vlFilterConsts::vlSFilterOperatorLessEqual,
    &vlFilterConsts::vlSFilterOperatorGreater,     &vlFilterConsts::vlSFilterOperatorGreaterEqual,
    &vlFilterConsts::vlSFilterOperatorLike,        &vlFilterConsts::vlSFilterOperatorNotLike,
    &vlFilterConsts::vlSFilterOperatorIsNull,      &vlFilterConsts::vlSFilterOperatorIsNotNull,
    &vlFilterConsts::vlSFilterOperatorBetween,     &vlFilterConsts::vlSFilterOperatorNotBetween,
    &vlFilterConsts::vlSFilterOperatorInList,      &vlFilterConsts::vlSFilterOperatorNotInList,
};
// Entries 9 and 10, the two blank tests, map to foEqual and foNotEqual, because a blank test has
// no kind of its own: CreateFilterOperator makes it from these kinds and a blank value.
constexpr TvlFilterOperatorKind filterControlKinds[] = {
    foEqual, foNotEqual, foLess, foLessEqual, foGreater, foGreaterEqual, foLike,
    foNotLike, foEqual, foNotEqual, foBetween, foNotBetween, foInList, foNotInList,
};
}  // namespace

TvlFilterOperatorKind FilterControlOperatorToKind(TvlFilterControlOperator AOperator)
{
    // Zero and numbers past the maximum fall back to foEqual, so a caller cannot tell them from a
    // real "equals".
    if (AOperator == 0 || AOperator > vlFilterControlOperatorMax)
        return foEqual;
    if (AOperator <= 14)
        return filterControlKinds[AOperator - 1];
    // From 15 on the two numberings run in parallel, three apart: one for counting from 1 and two
    // for the blank tests. So 15 becomes kind 12, foYesterday.
    return TvlFilterOperatorKind(AOperator - 3);
}

// Reverses FilterControlOperatorToKind. The kind alone cannot tell "equals" from "is blank", which
// is why the caller has to say whether the condition's value is blank.
TvlFilterControlOperator KindToFilterControlOperator(TvlFilterOperatorKind AKind, bool AValueIsBlank)
{
    // Kinds above foInFuture are held at the last date operator, so the result stays within the
    // numbering.
    if (AKind >= foYesterday)
        return TvlFilterControlOperator(std::min<int>(AKind, foInFuture) + 3);
    if (AKind >= foBetween)
        return TvlFilterControlOperator(AKind + 3);  // foBetween 8 -> 11
    // A blank value turns foEqual (0) into 9 and foNotEqual (1) into 10. The other kinds keep
    // their plain number even when the value is blank.
    if (AValueIsBlank && (AKind == foEqual || AKind == foNotEqual))
        return TvlFilterControlOperator(AKind + 9);
    return TvlFilterControlOperator(AKind + 1);
}

String GetFilterControlOperatorText(TvlFilterControlOperator AOperator)
{
    if (AOperator == 0 || AOperator > vlFilterControlOperatorMax)
        return {};
    if (AOperator <= 14)
        return GetResourceString(*filterControlCaptions[AOperator - 1]);
    // The date captions follow each other in the table as the kinds do.
    return GetResourceString(*vlFilterConsts::vlFilterConstsTable[AOperator - 3]);
}

// ---- the string tables ------------------------------------------------------------

namespace {
// One hook for the whole process, null until it is set. While set, it supplies the texts that
// GetFilterResourceString returns.
TvlFilterResourceStringHook filterResourceStringHook = nullptr;

// The table length is deduced from the array type, so a table can grow without a separate count to
// keep in step. Each string is registered under the name in its own record.
template <size_t N>
void addTable(TvxProductResourceStrings* AProduct, const TResStringRec* const (&ATable)[N])
{
    for (const TResStringRec* rec : ATable)
        AProduct->Add(String::fromLatin1(rec->Name), rec);
}
}  // namespace

String GetFilterResourceString(const TResStringRec& AResString)
{
    return filterResourceStringHook != nullptr ? filterResourceStringHook(AResString)
                                               : String::fromUtf8(AResString.Text);
}

// A null hook brings the built-in texts back. Texts already copied, such as the blank caption
// stored in a condition's display value, do not change with the hook.
void SetFilterResourceStringHook(TvlFilterResourceStringHook AHook) { filterResourceStringHook = AHook; }

void RegisterFilterResourceStrings(TvxProductResourceStrings* AProduct)
{
    addTable(AProduct, vlFilterConsts::vlFilterConstsTable);
}

void RegisterDataResourceStrings(TvxProductResourceStrings* AProduct)
{
    addTable(AProduct, vlDataConsts::vlDataConstsTable);
}

void RegisterFilterControlResourceStrings(TvxProductResourceStrings* AProduct)
{
    addTable(AProduct, vlFilterControlStrs::vlFilterControlStrsTable);
}

// ---- operators ----------------------------------------------------------------------

namespace {
String res(const TResStringRec& ARec) { return GetFilterResourceString(ARec); }
String str(const char* AText) { return String::fromLatin1(AText); }
// Indexes the constants table directly by kind, so reordering either the kinds or that table's
// entries would give operators the wrong caption.
String kindCaption(TvlFilterOperatorKind AKind) { return res(*vlFilterConsts::vlFilterConstsTable[AKind]); }
}  // namespace

TvlFilterCriteria* TvlFilterOperator::Criteria() const { return FCriteriaItem->Criteria(); }

// Turns a value into filter syntax. Compound values go to CustomValueText, which calls back here
// once per element, so quoting and the criteria's FormatFilterTextValue hook apply to the single
// elements and not to the joined text.
String TvlFilterOperator::ValueToFilterText(const Variant& AValue)
{
    String text;
    if (CustomValueText(AValue, text))
        return text;
    TvlFilterCriteria* criteria = Criteria();
    if (VarIsStr(AValue)) {
        String s = AValue.AsString();
        // Quotes inside the text are doubled so that they do not end the literal: O'Brien becomes
        // 'O''Brien'.
        s.replace(u'\'', str("''"));
        text = u'\'' + s + u'\'';
    } else if (VarIsDate(AValue))
        text = u'\'' + criteria->FormatDate(AValue.AsDateTime()) + u'\'';
    else if (VarType(AValue) == varBoolean)
        text = criteria->FormatBoolean(AValue.AsBoolean());
    else if (VarIsNull(AValue))
        text = str("NULL");
    else
        text = VarToStr(AValue);
    // Called last, with the raw value and the finished text including its quotes, so that a
    // criteria class can still replace the text.
    criteria->FormatFilterTextValue(FCriteriaItem, AValue, text);
    return text;
}

String TvlFilterEqualOperator::ExpressionText(const Variant& AValue)
{
    if (!VarIsArray(AValue))
        return TvlFilterOperator::ExpressionText(AValue);
    // One equality per key field, the names in the order of the elements.
    const String names = CriteriaItem()->GetFieldName();
    // The position walks through the ';'-separated field names in step with the elements: names
    // "ID;Line" with values 5 and 2 give "(ID = 5) AND (Line = 2)". There should be as many names
    // as elements.
    int position = 1;
    String text;
    for (int i = VarArrayLowBound(AValue); i <= VarArrayHighBound(AValue); ++i) {
        if (!text.isEmpty())
            text += str(" AND ");
        text += u'(' + NextListToken(names, position) + str(" = ") + ValueToFilterText(VarArrayGet(AValue, i)) +
                u')';
    }
    return text;
}
// Both sides arrive already prepared by the criteria, so case folding and currency conversion are
// done before VarCompare sees them.
bool TvlFilterEqualOperator::Matches(const Variant& AValue, const Variant& ACondition)
{
    return VarCompare(AValue, ACondition) == 0;
}
String TvlFilterEqualOperator::Caption() { return res(vlFilterConsts::vlSFilterOperatorEqual); }
String TvlFilterEqualOperator::OperatorText() { return str("="); }
// An array cannot be written as a single "field = value", so it makes the criteria take
// ExpressionText instead of joining name, operator and value.
bool TvlFilterEqualOperator::NeedsExpression() { return VarIsArray(CriteriaItem()->Value()); }

String TvlFilterNotEqualOperator::ExpressionText(const Variant& AValue)
{
    // The negation encloses the whole conjunction, so with several key fields a record passes as
    // soon as one of them differs.
    return str("NOT (") + TvlFilterEqualOperator::ExpressionText(AValue) + u')';
}
bool TvlFilterNotEqualOperator::Matches(const Variant& AValue, const Variant& ACondition)
{
    // The qualified call reaches the base test; an unqualified one would come back to this
    // override and recurse without end. The other negated operators are built the same way.
    return !TvlFilterEqualOperator::Matches(AValue, ACondition);
}
String TvlFilterNotEqualOperator::Caption() { return res(vlFilterConsts::vlSFilterOperatorNotEqual); }
String TvlFilterNotEqualOperator::OperatorText() { return str("<>"); }

bool TvlFilterLessOperator::Matches(const Variant& AValue, const Variant& ACondition)
{
    // The record's value is the left operand: a negative result means it sorts before the
    // condition's value. The other ordering operators read the sign in the same sense.
    return VarCompare(AValue, ACondition) < 0;
}
String TvlFilterLessOperator::Caption() { return res(vlFilterConsts::vlSFilterOperatorLess); }
String TvlFilterLessOperator::OperatorText() { return str("<"); }

bool TvlFilterLessEqualOperator::Matches(const Variant& AValue, const Variant& ACondition)
{
    return VarCompare(AValue, ACondition) <= 0;
}
String TvlFilterLessEqualOperator::Caption() { return res(vlFilterConsts::vlSFilterOperatorLessEqual); }
String TvlFilterLessEqualOperator::OperatorText() { return str("<="); }

bool TvlFilterGreaterOperator::Matches(const Variant& AValue, const Variant& ACondition)
{
    return VarCompare(AValue, ACondition) > 0;
}
String TvlFilterGreaterOperator::Caption() { return res(vlFilterConsts::vlSFilterOperatorGreater); }
String TvlFilterGreaterOperator::OperatorText() { return str(">"); }

bool TvlFilterGreaterEqualOperator::Matches(const Variant& AValue, const Variant& ACondition)
{
    return VarCompare(AValue, ACondition) >= 0;
}
String TvlFilterGreaterEqualOperator::Caption() { return res(vlFilterConsts::vlSFilterOperatorGreaterEqual); }
String TvlFilterGreaterEqualOperator::OperatorText() { return str(">="); }

// Classifies a copy of the condition's value, because ClassifyLikeWildcards strips what it finds.
// The caption therefore follows the value: with '%' as the wildcard, "abc%" is captioned "begins
// with" and "a%c" plain "like".
int TvlFilterLikeOperator::PatternClass()
{
    String pattern = VarToStr(CriteriaItem()->Value());
    return ClassifyLikeWildcards(pattern, Criteria()->PercentWildcard());
}
void TvlFilterLikeOperator::AdjustDisplayValue(String& ADisplayValue)
{
    // The wildcards are dropped only when the operator's description is shown, since "begins with"
    // already tells where they stood. Next to a bare LIKE they have to stay visible.
    if (Criteria()->Options() & fcoShowOperatorDescription)
        ClassifyLikeWildcards(ADisplayValue, Criteria()->PercentWildcard());
}
bool TvlFilterLikeOperator::Matches(const Variant& AValue, const Variant& ACondition)
{
    // Both sides are matched as text, so a pattern also works on numbers and dates in the form
    // VarToStr gives them.
    return MatchesLikePattern(VarToStr(AValue), VarToStr(ACondition), Criteria()->PercentWildcard(),
                              Criteria()->UnderscoreWildcard());
}
String TvlFilterLikeOperator::Caption()
{
    switch (PatternClass()) {
    case 1: return res(vlFilterConsts::vlSFilterOperatorBeginsWith);
    case 2: return res(vlFilterConsts::vlSFilterOperatorEndsWith);
    case 3: return res(vlFilterConsts::vlSFilterOperatorContains);
    default: return res(vlFilterConsts::vlSFilterOperatorLike);
    }
}
String TvlFilterLikeOperator::OperatorText() { return str("LIKE"); }

// Puts NOT around a complete LIKE. The criteria uses this form when ExpandLike is set; otherwise
// the condition reads "field NOT LIKE value".
String TvlFilterNotLikeOperator::ExpressionText(const Variant& AValue)
{
    return str(" NOT (") + CriteriaItem()->GetFieldName() + str(" LIKE ") + ValueToFilterText(AValue) + u')';
}
bool TvlFilterNotLikeOperator::Matches(const Variant& AValue, const Variant& ACondition)
{
    return !TvlFilterLikeOperator::Matches(AValue, ACondition);
}
String TvlFilterNotLikeOperator::Caption()
{
    switch (PatternClass()) {
    case 1: return res(vlFilterConsts::vlSFilterOperatorDoesNotBeginWith);
    case 2: return res(vlFilterConsts::vlSFilterOperatorDoesNotEndWith);
    case 3: return res(vlFilterConsts::vlSFilterOperatorDoesNotContain);
    default: return res(vlFilterConsts::vlSFilterOperatorNotLike);
    }
}
String TvlFilterNotLikeOperator::OperatorText() { return str("NOT LIKE"); }
bool TvlFilterNotLikeOperator::NeedsExpression() { return Criteria()->ExpandLike; }

// Spells the range out as "(F >= 1) AND (F <= 5)" when ExpandBetween is set. Both ends are
// included, in agreement with Matches. There are no outer brackets: the caller encloses the result
// before combining it further.
String TvlFilterBetweenOperator::ExpressionText(const Variant& AValue)
{
    const String field = CriteriaItem()->GetFieldName();
    return u'(' + field + str(" >= ") + ValueToFilterText(VarArrayGet(AValue, VarArrayLowBound(AValue))) +
           str(") AND (") + field + str(" <= ") +
           ValueToFilterText(VarArrayGet(AValue, VarArrayLowBound(AValue) + 1)) + u')';
}
void TvlFilterBetweenOperator::AdjustDisplayValue(String& ADisplayValue)
{
    // The display value holds both ends separated by ';', so "1;5" is taken apart and put together
    // again with the localized joining word.
    ADisplayValue = BetweenArrayText(TextToBetweenArray(ADisplayValue));
}
// Supplies the "1 AND 5" that follows BETWEEN. A value that is not an array returns false and is
// formatted as a single value.
bool TvlFilterBetweenOperator::CustomValueText(const Variant& AValue, String& AText)
{
    if (!VarIsArray(AValue))
        return false;
    const int low = VarArrayLowBound(AValue);
    AText = ValueToFilterText(VarArrayGet(AValue, low)) + str(" AND ") + ValueToFilterText(VarArrayGet(AValue, low + 1));
    return true;
}
// Both ends count as inside. If the lower end is above the upper one, no value can pass both
// comparisons.
bool TvlFilterBetweenOperator::Matches(const Variant& AValue, const Variant& ACondition)
{
    const int low = VarArrayLowBound(ACondition);
    return VarCompare(VarArrayGet(ACondition, low), AValue) <= 0 &&
           VarCompare(AValue, VarArrayGet(ACondition, low + 1)) <= 0;
}
String TvlFilterBetweenOperator::Caption() { return res(vlFilterConsts::vlSFilterOperatorBetween); }
String TvlFilterBetweenOperator::OperatorText() { return str("BETWEEN"); }
bool TvlFilterBetweenOperator::NeedsExpression() { return Criteria()->ExpandBetween; }

String TvlFilterNotBetweenOperator::ExpressionText(const Variant& AValue)
{
    return str("NOT (") + TvlFilterBetweenOperator::ExpressionText(AValue) + u')';
}
bool TvlFilterNotBetweenOperator::Matches(const Variant& AValue, const Variant& ACondition)
{
    return !TvlFilterBetweenOperator::Matches(AValue, ACondition);
}
String TvlFilterNotBetweenOperator::Caption() { return res(vlFilterConsts::vlSFilterOperatorNotBetween); }
String TvlFilterNotBetweenOperator::OperatorText() { return str("NOT BETWEEN"); }

// Writes one equality per element, "(F = 1) OR (F = 2)", for use when ExpandIn is set. The field
// name is repeated because each part has to be complete by itself.
String TvlFilterInListOperator::ExpressionText(const Variant& AValue)
{
    const String field = CriteriaItem()->GetFieldName();
    String text;
    for (int i = VarArrayLowBound(AValue); i <= VarArrayHighBound(AValue); ++i) {
        if (!text.isEmpty())
            text += str(" OR ");
        text += u'(' + field + str(" = ") + ValueToFilterText(VarArrayGet(AValue, i)) + u')';
    }
    return text;
}
void TvlFilterInListOperator::AdjustDisplayValue(String& ADisplayValue)
{
    // An empty text names no list: it stays empty rather than failing every
    // caption the condition is part of.
    if (!ADisplayValue.isEmpty())
        ADisplayValue = ListArrayText(TextToListArray(ADisplayValue));
}
// Supplies the bracketed list behind IN, such as (1, 2), with each element quoted by its own type.
bool TvlFilterInListOperator::CustomValueText(const Variant& AValue, String& AText)
{
    if (!VarIsArray(AValue))
        return false;
    AText = u'(';
    for (int i = VarArrayLowBound(AValue); i <= VarArrayHighBound(AValue); ++i) {
        if (i > VarArrayLowBound(AValue))
            AText += str(", ");
        AText += ValueToFilterText(VarArrayGet(AValue, i));
    }
    AText += u')';
    return true;
}
// Stops at the first equal element. A list without elements matches nothing, so its negation in
// TvlFilterNotInListOperator accepts the record.
bool TvlFilterInListOperator::Matches(const Variant& AValue, const Variant& ACondition)
{
    for (int i = VarArrayLowBound(ACondition); i <= VarArrayHighBound(ACondition); ++i)
        if (AValue == VarArrayGet(ACondition, i))
            return true;
    return false;
}
String TvlFilterInListOperator::Caption() { return res(vlFilterConsts::vlSFilterOperatorInList); }
String TvlFilterInListOperator::OperatorText() { return str("IN"); }
bool TvlFilterInListOperator::NeedsExpression() { return Criteria()->ExpandIn; }

String TvlFilterNotInListOperator::ExpressionText(const Variant& AValue)
{
    return str("NOT (") + TvlFilterInListOperator::ExpressionText(AValue) + u')';
}
bool TvlFilterNotInListOperator::Matches(const Variant& AValue, const Variant& ACondition)
{
    return !TvlFilterInListOperator::Matches(AValue, ACondition);
}
String TvlFilterNotInListOperator::Caption() { return res(vlFilterConsts::vlSFilterOperatorNotInList); }
String TvlFilterNotInListOperator::OperatorText() { return str("NOT IN"); }

void TvlFilterNullOperator::AdjustDisplayValue(String& ADisplayValue)
{
    // With descriptions shown, the caption already says that the field is blank, and a value
    // behind it would say so twice. Otherwise the display text stays, since "=" alone would be
    // incomplete.
    if (Criteria()->Options() & fcoShowOperatorDescription)
        ADisplayValue.clear();
}
bool TvlFilterNullOperator::Matches(const Variant& AValue, const Variant& /*ACondition*/)
{
    // The condition's value plays no part here. The criteria decides what counts as blank, so
    // fcoSoftNull widens this test as well.
    return CriteriaItem()->ValueIsBlank(AValue);
}
String TvlFilterNullOperator::Caption() { return res(vlFilterConsts::vlSFilterOperatorIsNull); }
// The plain equals sign goes with the NULL that ValueToFilterText writes for a Null value, giving
// "F = NULL" in the filter text.
String TvlFilterNullOperator::OperatorText() { return str("="); }

bool TvlFilterNotNullOperator::Matches(const Variant& AValue, const Variant& ACondition)
{
    return !TvlFilterNullOperator::Matches(AValue, ACondition);
}
String TvlFilterNotNullOperator::Caption() { return res(vlFilterConsts::vlSFilterOperatorIsNotNull); }
String TvlFilterNotNullOperator::OperatorText() { return str("<>"); }

// A zero bound is open and leaves its comparison out, so foInPast gives only "(F < today)" and
// foInFuture only "(F >= tomorrow)". The upper comparison is "<" because FEnd is the first day
// outside the range.
String TvlFilterDateOperator::ExpressionText(const Variant& /*AValue*/)
{
    const String field = CriteriaItem()->GetFieldName();
    String text;
    if (FStart != 0)
        text = u'(' + field + str(" >= ") + ValueToFilterText(VarFromDateTime(FStart)) + u')';
    if (FEnd != 0) {
        if (!text.isEmpty())
            text += str(" AND ");
        text += u'(' + field + str(" < ") + ValueToFilterText(VarFromDateTime(FEnd)) + u')';
    }
    return text;
}
// Takes today's date at the moment of the call and keeps the resulting bounds. A filter that stays
// in use past midnight works with the old day until Prepare runs again.
void TvlFilterDateOperator::Recompute() { FilterDateRange(Kind(), Date(), FStart, FEnd); }
bool TvlFilterDateOperator::Matches(const Variant& AValue, const Variant& /*ACondition*/)
{
    // A blank value lies in no date range. Testing this first keeps it away from the comparisons
    // below, where an open end would otherwise accept it without a check.
    if (CriteriaItem()->ValueIsBlank(AValue))
        return false;
    if (FStart != 0 && VarCompareValue(AValue, VarFromDateTime(FStart)) == vrLessThan)
        return false;
    // The end is excluded: for foToday a record at 23:59 passes, one at the following midnight
    // does not.
    return FEnd == 0 || VarCompareValue(AValue, VarFromDateTime(FEnd)) == vrLessThan;
}
String TvlFilterDateOperator::Caption() { return kindCaption(Kind()); }

std::unique_ptr<TvlFilterOperator> CreateFilterOperator(TvlFilterOperatorKind AKind, bool AValueIsBlank,
                                                        TvlFilterCriteriaItem* AItem)
{
    using P = std::unique_ptr<TvlFilterOperator>;
    // Blankness decides before the kind does. Equals and LIKE with a blank value become the blank
    // test and their negations its opposite; the remaining kinds keep their usual operator even
    // for a blank value.
    if (AValueIsBlank && (AKind == foEqual || AKind == foLike))
        return std::make_unique<TvlFilterNullOperator>(AItem);
    if (AValueIsBlank && (AKind == foNotEqual || AKind == foNotLike))
        return std::make_unique<TvlFilterNotNullOperator>(AItem);
    using Factory = P (*)(TvlFilterCriteriaItem*);
    // The table is indexed by kind, so its entries have to stand in the order of the enumeration;
    // a new kind needs its entry at the matching place. The lambdas capture nothing, which lets
    // them serve as plain function pointers.
    static constexpr Factory factories[vlFilterOperatorKindCount] = {
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterEqualOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterNotEqualOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterLessOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterLessEqualOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterGreaterOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterGreaterEqualOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterLikeOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterNotLikeOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterBetweenOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterNotBetweenOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterInListOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterNotInListOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterYesterdayOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterTodayOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterTomorrowOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterLast7DaysOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterLastWeekOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterLast14DaysOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterLastTwoWeeksOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterLast30DaysOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterLastMonthOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterLastYearOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterInPastOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterThisWeekOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterThisMonthOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterThisYearOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterNext7DaysOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterNextWeekOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterNext14DaysOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterNextTwoWeeksOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterNext30DaysOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterNextMonthOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterNextYearOperator>(I); },
        [](TvlFilterCriteriaItem* I) -> P { return std::make_unique<TvlFilterInFutureOperator>(I); },
    };
    // A kind from outside the table (a damaged stream) must never index past it.
    if (AKind >= vlFilterOperatorKindCount)
        return nullptr;
    return factories[AKind](AItem);
}

// ---- criteria -----------------------------------------------------------------------

void TvlCustomFilterCriteriaItem::NotifyChanged()
{
    // An item outside a criteria has nobody to report to, so its edits pass silently.
    if (TvlFilterCriteria* criteria = Criteria())
        criteria->Changed();
}

// Climbs from parent to parent until a group with its own criteria pointer answers. Null means
// that the chain ends without one.
TvlFilterCriteria* TvlCustomFilterCriteriaItem::Criteria() const
{
    return FParent != nullptr ? FParent->Criteria() : nullptr;
}

TvlFilterCriteriaItem::TvlFilterCriteriaItem(TvlFilterCriteriaItemList* AParent, const String& ADisplayValue,
                                             const Variant& AValue, TvlFilterOperatorKind AOperatorKind,
                                             TObject* AItemLink)
    : TvlCustomFilterCriteriaItem(AParent), FDisplayValue(ADisplayValue), FItemLink(AItemLink),
      FOperatorKind(AOperatorKind)
{
    // The order matters: the kind is already set when AssignValue builds the operator from it, and
    // FillBlankDisplayValue has to ask that operator whether it is a blank test. Nothing is
    // reported from here, because a first operator is built silently; the group reports once the
    // item is in place.
    AssignValue(AValue);
    FillBlankDisplayValue();
}

TvlFilterCriteriaItem::~TvlFilterCriteriaItem() = default;

// The base class knows no data and yields Null, so its conditions see a blank value for each
// record. Item classes with data behind them return the record's value here.
Variant TvlFilterCriteriaItem::GetDataValue(int /*ARecordIndex*/) { return Null(); }

String TvlFilterCriteriaItem::DisplayValueText()
{
    // The operator adjusts a copy. FDisplayValue keeps its original form, which is the one written
    // to streams.
    String text = FDisplayValue;
    if (FOperator)
        FOperator->AdjustDisplayValue(text);
    return text;
}

String TvlFilterCriteriaItem::ValueText(bool AAsCaption)
{
    if (AAsCaption)
        return DisplayValueText();
    // The filter text is built from the raw value, not from the prepared one, so letters keep the
    // case they were entered in.
    return FOperator ? FOperator->ValueToFilterText(FValue) : String();
}

String TvlFilterCriteriaItem::GetFieldCaption() { return {}; }
String TvlFilterCriteriaItem::GetFieldName() { return {}; }

void TvlFilterCriteriaItem::RebuildOperator()
{
    // Tells a replacement from the first build. Only a replacement is reported, which keeps
    // construction quiet.
    const bool hadOperator = FOperator != nullptr;
    // The old operator is destroyed by this assignment, so a pointer obtained from Operator() is
    // no longer valid after the kind or the value changes.
    FOperator = GetFilterOperatorClass()(FOperatorKind, ValueIsBlank(FValue), this);
    if (hadOperator)
        NotifyChanged();
}

bool TvlFilterCriteriaItem::ValueIsBlank(const Variant& AValue) const
{
    const TvlFilterCriteria* criteria = Criteria();
    // Without a criteria there are no options to consult, and only Null counts as blank.
    return criteria != nullptr ? criteria->ValueIsNull(AValue) : VarIsNull(AValue);
}

// Keeps the value twice: raw for texts and streams, and prepared for matching, so that preparation
// happens once here instead of once per record.
void TvlFilterCriteriaItem::AssignValue(const Variant& AValue)
{
    FValue = AValue;
    const TvlFilterCriteria* criteria = Criteria();
    FPreparedValue = criteria != nullptr ? criteria->PrepareValue(AValue) : AValue;
    // The operator is rebuilt even though the kind is the same, because a change between blank and
    // non-blank calls for a different operator class.
    RebuildOperator();
}

void TvlFilterCriteriaItem::SetOperatorKind(TvlFilterOperatorKind AValue)
{
    if (FOperatorKind == AValue)
        return;
    FOperatorKind = AValue;
    // RebuildOperator also reports the change, since an operator existed before.
    RebuildOperator();
}

void TvlFilterCriteriaItem::ChangeValue(const Variant& AValue)
{
    if (VarCompare(FValue, AValue) == 0)
        return;
    AssignValue(AValue);
    NotifyChanged();
}

void TvlFilterCriteriaItem::SetDisplayValue(const String& AValue)
{
    if (FDisplayValue == AValue)
        return;
    FDisplayValue = AValue;
    NotifyChanged();
}

void TvlFilterCriteriaItem::FillBlankDisplayValue()
{
    // Only an empty text is filled in, so a caption supplied by the caller stays. The text is
    // stored, not looked up again for each display.
    if (FDisplayValue.isEmpty() && FOperator != nullptr && FOperator->IsBlankTest())
        FDisplayValue = GetFilterResourceString(vlFilterConsts::vlSFilterBlankCaption);
}

TvlFilterCriteriaItemList::TvlFilterCriteriaItemList(TvlFilterCriteriaItemList* AParent,
                                                     TvlFilterBoolOperatorKind ABoolOperator)
    : TvlCustomFilterCriteriaItem(AParent), FBoolOperator(ABoolOperator)
{
}

TvlFilterCriteriaItemList::~TvlFilterCriteriaItemList()
{
    // Children go first, while the group they report to still exists.
    while (!FItems.empty())
        FItems.pop_back();
}

TvlFilterCriteria* TvlFilterCriteriaItemList::Criteria() const
{
    // A root group carries the pointer itself and ends the climb; inner groups have none and ask
    // their parent.
    return FCriteria != nullptr ? FCriteria : TvlCustomFilterCriteriaItem::Criteria();
}

TvlFilterCriteriaItem* TvlFilterCriteriaItemList::AddCondition(TObject* AItemLink, TvlFilterOperatorKind AOperatorKind,
                                                               const String& ADisplayValue, const Variant& AValue)
{
    TvlFilterCriteria* criteria = Criteria();
    // Within a criteria its CreateItem makes the item, so that a derived criteria can supply its
    // own item class. The new item already knows this group as its parent and can reach the
    // options while it prepares its value.
    std::unique_ptr<TvlFilterCriteriaItem> item =
        criteria != nullptr ? criteria->CreateItem(this, ADisplayValue, AValue, AOperatorKind, AItemLink)
                            : std::make_unique<TvlFilterCriteriaItem>(this, ADisplayValue, AValue, AOperatorKind,
                                                                      AItemLink);
    // The plain pointer is taken before ownership moves into the group. It stays valid until the
    // condition is removed or the group goes.
    TvlFilterCriteriaItem* result = item.get();
    Append(std::move(item));
    // Reported only after the item is in the group, so a handler that reads or evaluates the
    // filter finds it there.
    NotifyChanged();
    return result;
}

TvlFilterCriteriaItemList* TvlFilterCriteriaItemList::AddItemList(TvlFilterBoolOperatorKind ABoolOperator)
{
    auto group = std::make_unique<TvlFilterCriteriaItemList>(this, ABoolOperator);
    TvlFilterCriteriaItemList* result = group.get();
    Append(std::move(group));
    NotifyChanged();
    return result;
}

TvlCustomFilterCriteriaItem* TvlFilterCriteriaItemList::GetItem(int AIndex) const
{
    // An index outside the group gives null rather than an exception.
    return AIndex >= 0 && AIndex < GetCount() ? FItems[size_t(AIndex)].get() : nullptr;
}

void TvlFilterCriteriaItemList::SetBoolOperator(TvlFilterBoolOperatorKind AValue)
{
    if (FBoolOperator == AValue)
        return;
    FBoolOperator = AValue;
    NotifyChanged();
}

void TvlFilterCriteriaItemList::RemoveAll()
{
    // Emptying an empty group is no change and is not reported; otherwise there is a single report
    // after the last child has gone.
    if (FItems.empty())
        return;
    while (!FItems.empty())
        FItems.pop_back();
    NotifyChanged();
}

void TvlFilterCriteriaItemList::RemoveChild(TvlCustomFilterCriteriaItem* AItem)
{
    // The pointer Extract returns is a temporary that dies with this condition, so the child is
    // already deleted when the report goes out. AItem must not be used afterwards.
    if (Extract(AItem))
        NotifyChanged();
}

// Hands ownership to the caller without a report, or returns null when AItem is not a direct
// child. The item's parent pointer still names this group until Append gives it a new one.
std::unique_ptr<TvlCustomFilterCriteriaItem> TvlFilterCriteriaItemList::Extract(TvlCustomFilterCriteriaItem* AItem)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [AItem](const auto& p) { return p.get() == AItem; });
    if (it == FItems.end())
        return nullptr;
    std::unique_ptr<TvlCustomFilterCriteriaItem> result = std::move(*it);
    FItems.erase(it);
    return result;
}

// Takes ownership and makes this group the parent, without a report, so that callers can combine
// several steps into one. An index outside 0 to the count puts the item at the end.
void TvlFilterCriteriaItemList::Append(std::unique_ptr<TvlCustomFilterCriteriaItem> AItem, int AIndex)
{
    AItem->FParent = this;
    if (AIndex < 0 || AIndex > GetCount())
        FItems.push_back(std::move(AItem));
    else
        FItems.insert(FItems.begin() + AIndex, std::move(AItem));
}

// Combines the results of the children by the group's operator. There is no early exit: conditions
// behind an already decided result are still tested, so in strict mode a comparison error surfaces
// wherever it stands. The group has to belong to a criteria as soon as it holds conditions.
bool TvlFilterCriteriaItemList::Evaluate(int ARecordIndex, bool ASoftCompare)
{
    TvlFilterCriteria* criteria = Criteria();
    // A group without children accepts the record, so an empty filter lets all records through.
    bool result = true;
    bool first = true;
    for (const auto& child : FItems) {
        bool r;
        if (child->IsGroup())
            r = static_cast<TvlFilterCriteriaItemList*>(child.get())->Evaluate(ARecordIndex, ASoftCompare);
        else {
            auto* item = static_cast<TvlFilterCriteriaItem*>(child.get());
            try {
                const Variant value = criteria->PrepareValue(item->GetDataValue(ARecordIndex));
                // With fcoIgnoreNull a blank record value fails its condition under operators
                // other than the blank tests, even under negated ones such as "<>", where Matches
                // might have accepted it.
                if ((criteria->Options() & fcoIgnoreNull) && !item->Operator()->IsBlankTest() &&
                    item->ValueIsBlank(value))
                    r = false;
                else
                    r = item->Operator()->Matches(value, item->PreparedValue());
            } catch (const EVariantError&) {
                // Under soft comparison, values that cannot be compared count as not matching.
                // Within a NOT group that false is then negated like any other. Strict evaluation
                // passes the exception on to the caller.
                if (!ASoftCompare)
                    throw;
                r = false;
            }
        }
        if (first) {
            // The first child seeds the result, negated already for the NOT kinds, because no
            // neutral start value fits all four operators.
            result = (FBoolOperator == fboAnd || FBoolOperator == fboOr) ? r : !r;
            first = false;
            continue;
        }
        switch (FBoolOperator) {
        case fboAnd: result = result && r; break;
        case fboOr: result = result || r; break;
        // NOT (a AND b) is computed as NOT a OR NOT b. For a true and b false the seed is false,
        // and false OR true gives true. fboNotOr below is the matching NOT a AND NOT b.
        case fboNotAnd: result = result || !r; break;
        case fboNotOr: result = result && !r; break;
        }
    }
    return result;
}

TvlFilterCriteria::TvlFilterCriteria() : FRoot(std::make_unique<TvlFilterCriteriaItemList>(nullptr, fboAnd))
{
    // The root has no parent, so this pointer is what leads the items below it to the criteria.
    FRoot->FCriteria = this;
}

TvlFilterCriteria::~TvlFilterCriteria()
{
    // No change reports while the tree goes.
    ++FLockCount;
    FRoot.reset();
}

std::unique_ptr<TvlFilterCriteriaItem> TvlFilterCriteria::CreateItem(TvlFilterCriteriaItemList* AParent,
                                                                     const String& ADisplayValue,
                                                                     const Variant& AValue,
                                                                     TvlFilterOperatorKind AOperatorKind,
                                                                     TObject* AItemLink)
{
    return std::make_unique<TvlFilterCriteriaItem>(AParent, ADisplayValue, AValue, AOperatorKind, AItemLink);
}

String TvlFilterCriteria::FormatBoolean(bool AValue) { return VarToStr(Variant(AValue)); }

String TvlFilterCriteria::FormatDate(TDateTime AValue)
{
    // Without a date format of its own the criteria writes dates the way VarToStr does. The
    // surrounding quotes are added by ValueToFilterText.
    return FDateFormat.isEmpty() ? VarToStr(VarFromDateTime(AValue)) : FormatDateTime(FDateFormat, AValue);
}

namespace {
// Both AND kinds share a word, as do both OR kinds; the negation is written by groupText. Filter
// text keeps the fixed English words, captions use localized ones.
String boolWord(TvlFilterBoolOperatorKind AKind, bool AAsCaption)
{
    const bool isAnd = AKind == fboAnd || AKind == fboNotAnd;
    if (!AAsCaption)
        return String::fromLatin1(isAnd ? "AND" : "OR");
    return GetFilterResourceString(isAnd ? vlFilterConsts::vlSFilterAndCaption : vlFilterConsts::vlSFilterOrCaption);
}

// Brackets every child, so the result does not depend on operator precedence: "(A = 1) AND (B =
// 2)". A negating group gets the same text inside another pair, "NOT ((A = 1) AND (B = 2))".
// Nested groups are written by recursion.
String groupText(TvlFilterCriteria* ACriteria, TvlFilterCriteriaItemList* AGroup, bool AAsCaption)
{
    String text;
    for (int i = 0; i < AGroup->GetCount(); ++i) {
        if (i > 0)
            text += u' ' + boolWord(AGroup->BoolOperator(), AAsCaption) + u' ';
        TvlCustomFilterCriteriaItem* child = AGroup->GetItem(i);
        if (child->IsGroup())
            text += u'(' + groupText(ACriteria, static_cast<TvlFilterCriteriaItemList*>(child), AAsCaption) + u')';
        else
            text += u'(' + ACriteria->GetItemExpression(static_cast<TvlFilterCriteriaItem*>(child), AAsCaption) +
                    u')';
    }
    if (AGroup->BoolOperator() == fboNotAnd || AGroup->BoolOperator() == fboNotOr)
        text = (AAsCaption ? GetFilterResourceString(vlFilterConsts::vlSFilterNotCaption) : String::fromLatin1("NOT")) +
               String::fromLatin1(" (") + text + u')';
    return text;
}
}  // namespace

String TvlFilterCriteria::BuildFilterText(bool AAsCaption) { return groupText(this, FRoot.get(), AAsCaption); }

String TvlFilterCriteria::GetItemExpression(TvlFilterCriteriaItem* AItem, bool AAsCaption)
{
    // Operators that cannot be written as name, sign and value supply the whole expression, past
    // the three part methods below. Captions do not take this way and are composed of their parts.
    if (!AAsCaption && AItem->Operator()->NeedsExpression())
        return AItem->Operator()->ExpressionText(AItem->Value());
    String text = GetItemExpressionFieldName(AItem, AAsCaption) + u' ' + GetItemExpressionOperator(AItem, AAsCaption);
    const String value = GetItemExpressionValue(AItem, AAsCaption);
    // An empty value adds nothing, not even its space, so a blank test with its value hidden ends
    // with the operator's caption.
    if (!value.isEmpty())
        text += u' ' + value;
    return text;
}

String TvlFilterCriteria::GetItemExpressionFieldName(TvlFilterCriteriaItem* AItem, bool AAsCaption)
{
    return AAsCaption ? AItem->GetFieldCaption() : AItem->GetFieldName();
}

String TvlFilterCriteria::GetItemExpressionOperator(TvlFilterCriteriaItem* AItem, bool AAsCaption)
{
    TvlFilterOperator* op = AItem->Operator();
    // Captions name compound operators in words even without fcoShowOperatorDescription. For the
    // others that option chooses between words and the sign.
    if (AAsCaption && (op->HasCompoundValue() || (FOptions & fcoShowOperatorDescription)))
        return op->Caption();
    return op->OperatorText();
}

String TvlFilterCriteria::GetItemExpressionValue(TvlFilterCriteriaItem* AItem, bool AAsCaption)
{
    return AItem->ValueText(AAsCaption);
}

// Visits the whole tree so that date operators work out their bounds anew. An item can be without
// an operator if none could be made for its kind, hence the null test.
void TvlFilterCriteria::PrepareGroup(TvlFilterCriteriaItemList* AGroup)
{
    for (int i = 0; i < AGroup->GetCount(); ++i) {
        TvlCustomFilterCriteriaItem* child = AGroup->GetItem(i);
        if (child->IsGroup())
            PrepareGroup(static_cast<TvlFilterCriteriaItemList*>(child));
        else if (TvlFilterOperator* op = static_cast<TvlFilterCriteriaItem*>(child)->Operator())
            op->Recompute();
    }
}

// CheckChanges runs this before each report. It can also be called by itself to move relative
// dates on to a new day.
void TvlFilterCriteria::Prepare() { PrepareGroup(FRoot.get()); }

// Brings a value into the form used for comparing. Record values pass through here in Evaluate and
// condition values in AssignValue; both have to take the same way, or equal values could compare
// as different.
Variant TvlFilterCriteria::PrepareValue(const Variant& AValue) const
{
    if (VarIsArray(AValue)) {
        // Works on a copy with the same bounds and replaces its elements one by one, so the ends
        // of a range and the entries of a list are prepared like single values.
        Variant result = AValue;
        for (int i = VarArrayLowBound(AValue); i <= VarArrayHighBound(AValue); ++i)
            VarArrayPut(result, PrepareValue(VarArrayGet(AValue, i)), i);
        return result;
    }
    // Currency becomes a double, so it is compared as the same type as other floating-point
    // values.
    if (VarType(AValue) == varCurrency)
        return Variant(AValue.AsDouble());
    // Ignoring case means comparing upper-case forms made by the default locale. The raw value is
    // not touched, so texts and streams keep the original letters.
    if (VarIsStr(AValue) && (FOptions & fcoCaseInsensitive))
        return Variant(QLocale().toUpper(AValue.AsString()));
    return AValue;
}

void TvlFilterCriteria::DoChanged()
{
    if (OnChanged)
        OnChanged(this);
}

bool TvlFilterCriteria::ValueIsNull(const Variant& AValue) const
{
    // fcoSoftNull replaces the strict Null test with the wider VarIsSoftNull. This choice also
    // decides which conditions become blank tests.
    return (FOptions & fcoSoftNull) ? VarIsSoftNull(AValue) : VarIsNull(AValue);
}

TvlFilterCriteriaItem* TvlFilterCriteria::AddItem(TvlFilterCriteriaItemList* AParent, TObject* AItemLink,
                                                  TvlFilterOperatorKind AOperatorKind, const Variant& AValue,
                                                  const String& ADisplayValue)
{
    // A null parent stands for the root group.
    return (AParent != nullptr ? AParent : FRoot.get())->AddCondition(AItemLink, AOperatorKind, ADisplayValue, AValue);
}

// Each BeginUpdate needs its EndUpdate. With nested pairs the change is reported when the
// outermost one closes.
void TvlFilterCriteria::EndUpdate()
{
    --FLockCount;
    CheckChanges();
}

void TvlFilterCriteria::Changed()
{
    // The flag is remembered even while updates are locked, so a change made under the lock is
    // reported at its end.
    FChanged = true;
    CheckChanges();
}

void TvlFilterCriteria::CheckChanges()
{
    if (FLockCount > 0 || !FChanged)
        return;
    // Cleared before the handler runs, so that a change made inside the handler sets it again and
    // gets its own report instead of being lost.
    FChanged = false;
    // Comes before the report, so that handlers which evaluate records right away find current
    // date bounds.
    Prepare();
    DoChanged();
}

void TvlFilterCriteria::Clear()
{
    // The lock joins removing the conditions and resetting the operator into at most one report.
    // Options and wildcards are left alone.
    BeginUpdate();
    FRoot->RemoveAll();
    FRoot->SetBoolOperator(fboAnd);
    EndUpdate();
}

bool TvlFilterCriteria::EvaluateRecord(int ARecordIndex)
{
    return FRoot->Evaluate(ARecordIndex, (FOptions & fcoSoftCompare) != 0);
}

// Treats incomparable values as not matching whatever the options say, for callers that must not
// run into a comparison error.
bool TvlFilterCriteria::EvaluateRecordSoftly(int ARecordIndex) { return FRoot->Evaluate(ARecordIndex, true); }

namespace {
// Searches depth first in child order and returns the first condition with this link, or null.
// Further conditions can carry the same link, which is why RemoveItemByItemLink searches
// repeatedly.
TvlFilterCriteriaItem* findItem(TvlFilterCriteriaItemList* AGroup, TObject* AItemLink)
{
    for (int i = 0; i < AGroup->GetCount(); ++i) {
        TvlCustomFilterCriteriaItem* child = AGroup->GetItem(i);
        if (child->IsGroup()) {
            if (TvlFilterCriteriaItem* found = findItem(static_cast<TvlFilterCriteriaItemList*>(child), AItemLink))
                return found;
        } else if (static_cast<TvlFilterCriteriaItem*>(child)->StoredItemLink() == AItemLink)
            return static_cast<TvlFilterCriteriaItem*>(child);
    }
    return nullptr;
}
}  // namespace

TvlFilterCriteriaItem* TvlFilterCriteria::FindItemByItemLink(TObject* AItemLink) const
{
    return findItem(FRoot.get(), AItemLink);
}

void TvlFilterCriteria::RemoveItemByItemLink(TObject* AItemLink)
{
    BeginUpdate();
    bool removed = false;
    // Each round starts again from the root, because the tidying below may have moved or deleted
    // groups that an ongoing walk would still point to.
    while (TvlFilterCriteriaItem* item = FindItemByItemLink(AItemLink)) {
        removed = true;
        // The group has to be taken from the item before RemoveChild deletes it.
        TvlFilterCriteriaItemList* group = item->Parent();
        group->RemoveChild(item);
        // Tidy the former group: empty groups go (never the root). A group
        // left with one child is dissolved into its parent at its own place,
        // unless it negates: dropping a NOT would invert the filter, and a
        // NOT group may well hold a single child.
        while (group != FRoot.get()) {
            TvlFilterCriteriaItemList* parent = group->Parent();
            if (group->GetCount() == 0) {
                parent->RemoveChild(group);
                // Removing an empty group may leave its parent empty or with one child, so the
                // check moves up a level and is repeated.
                group = parent;
                continue;
            }
            if (group->GetCount() == 1 && (group->BoolOperator() == fboAnd || group->BoolOperator() == fboOr)) {
                // The place is noted while the group still occupies it. With parent [A, G, B] and
                // C alone in G, the index is 1; removing G leaves [A, B], and inserting at 1 gives
                // [A, C, B].
                const int index = int(std::find_if(parent->FItems.begin(), parent->FItems.end(),
                                                   [group](const auto& p) { return p.get() == group; }) -
                                      parent->FItems.begin());
                // The child has to be taken out before the group is removed, since the group would
                // delete it along with itself.
                std::unique_ptr<TvlCustomFilterCriteriaItem> child = group->Extract(group->GetItem(0));
                parent->RemoveChild(group);
                parent->Append(std::move(child), index);
            }
            break;
        }
    }
    // When no condition carried the link, the filter is unchanged and the update is closed without
    // a report.
    if (removed)
        EndUpdate();
    else
        EndUpdateSilently();
}

// Sets the same defaults for options and wildcards that the property table declares. Conditions
// stay as they are, and the lock keeps the separate changes to one report.
void TvlFilterCriteria::RestoreDefaults()
{
    BeginUpdate();
    SetOptions(0);
    SetPercentWildcard(u'%');
    SupportsLike = true;
    ExpandBetween = ExpandLike = ExpandIn = false;
    SetUnderscoreWildcard(u'_');
    EndUpdate();
}

// Setting the current value again is no change. The other setters follow the same pattern, so
// assigning equal settings triggers no report.
void TvlFilterCriteria::SetOptions(TvlFilterCriteriaOptions AValue)
{
    if (FOptions == AValue)
        return;
    FOptions = AValue;
    Changed();
}

void TvlFilterCriteria::SetPercentWildcard(QChar AValue)
{
    if (FPercentWildcard == AValue)
        return;
    FPercentWildcard = AValue;
    Changed();
}

void TvlFilterCriteria::SetUnderscoreWildcard(QChar AValue)
{
    if (FUnderscoreWildcard == AValue)
        return;
    FUnderscoreWildcard = AValue;
    Changed();
}

void TvlFilterCriteria::SetDateFormat(const String& AValue)
{
    if (FDateFormat == AValue)
        return;
    FDateFormat = AValue;
    Changed();
}

// ---- the criteria stream ----------------------------------------------------------

namespace {
// Deeper nesting than this is no filter anyone built: it is damage.
constexpr int maxCriteriaDepth = 256;

// Damage of whatever sort ends in the same read error, so callers have one exception type to
// handle.
[[noreturn]] void refuseStream() { throw EReadError(GetResourceString(RtlConsts::SReadError)); }

// Every child takes at least its is-group byte and one byte of content, so
// a count beyond half the bytes left cannot be true.
void checkChildCount(TStream* AStream, int32_t ACount)
{
    // With 10 bytes left at most 5 children are possible. Checking before the loop stops a damaged
    // count at once, and a negative count is refused too.
    if (ACount < 0 || ACount > (AStream->Size() - AStream->Position()) / 2)
        refuseStream();
}
}  // namespace

// Writes the tree in the criteria's own version, or in AVersion when that is lower; zero asks for
// the own version and a higher request has no effect. Version 1 can be read but not written, so a
// result below 2 raises EWriteError before the first byte.
void TvlFilterCriteria::WriteDataInVersion(TStream* AStream, uint8_t AVersion)
{
    uint8_t version = FStreamVersion;
    if (AVersion != 0 && AVersion < version)
        version = AVersion;
    if (version < 2)
        throw EWriteError(GetResourceString(RtlConsts::SWriteError));
    FSavedVersion = version;
    // A version 1 stream begins with a child count, which cannot be negative, so -1 and -2 can
    // mark versions 2 and 3 at the same place.
    StreamWriteInt32(AStream, version == 2 ? -1 : version == 3 ? -2 : 0);
    WriteGroup(AStream, FRoot.get(), version);
}

// Writes the group's operator as a byte, the child count as an int32 and then, per child, a byte
// telling groups from conditions and the child's content. An empty root in version 3 takes 9
// bytes: 4 for the head, 1 for the operator and 4 for the count.
void TvlFilterCriteria::WriteGroup(TStream* AStream, TvlFilterCriteriaItemList* AGroup, uint8_t AVersion)
{
    StreamWriteByte(AStream, AGroup->BoolOperator());
    StreamWriteInt32(AStream, AGroup->GetCount());
    for (int i = 0; i < AGroup->GetCount(); ++i) {
        TvlCustomFilterCriteriaItem* child = AGroup->GetItem(i);
        StreamWriteBoolean(AStream, child->IsGroup());
        if (child->IsGroup())
            WriteGroup(AStream, static_cast<TvlFilterCriteriaItemList*>(child), AVersion);
        else
            WriteCondition(AStream, static_cast<TvlFilterCriteriaItem*>(child), AVersion);
    }
}

// The field order has to match ReadCondition exactly, because nothing in the stream marks where a
// field begins. The link is stored as an ID and, from version 3 on, also as a name; the value is
// the raw one.
void TvlFilterCriteria::WriteCondition(TStream* AStream, TvlFilterCriteriaItem* AItem, uint8_t AVersion)
{
    WriteStreamFormatSignature(AStream);
    StreamWriteByte(AStream, AItem->OperatorKind());
    StreamWriteWide(AStream, AItem->DisplayValue());
    StreamWriteInt32(AStream, GetIDByItemLink(AItem->GetItemLink()));
    if (AVersion >= 3)
        StreamWriteWide(AStream, GetNameByItemLink(AItem->GetItemLink()));
    StreamWriteVariant(AStream, AItem->Value());
}

void TvlFilterCriteria::ReadData(TStream* AStream)
{
    // The new tree grows beside the old one and replaces it only when the
    // whole stream was sound.
    auto root = std::make_unique<TvlFilterCriteriaItemList>(nullptr, fboAnd);
    // Needed before the first item is read: items find their options through the root, and this
    // tree is not yet the criteria's own.
    root->FCriteria = this;
    BeginUpdate();
    try {
        const int32_t head = StreamReadInt32(AStream);
        // Heads other than the two marks are taken for a version 1 child count. A negative one
        // among them is then refused by checkChildCount.
        const uint8_t version = head == -2 ? 3 : head == -1 ? 2 : 1;
        FReadingVersion = version;
        // In version 1 the head already was the root's child count and no operator was stored for
        // the root, which therefore stays AND. Groups further down carry their operator in each
        // version.
        if (version == 1)
            ReadChildren(AStream, root.get(), head, 1);
        else
            ReadGroup(AStream, root.get(), 1);
        // Set only after the whole tree was read, so a failed load leaves the version of the last
        // good one.
        FLoadedVersion = version;
    } catch (const EStreamError&) {
        // The half-built tree goes while the lock still holds. The old tree is untouched, so the
        // failure closes without a change report and is raised again as the common read error.
        root.reset();
        EndUpdateSilently();
        refuseStream();
    } catch (const EVariantError&) {
        root.reset();
        EndUpdateSilently();
        refuseStream();
    }
    FRoot = std::move(root);
    // Filling the new tree reports nothing by itself, so the change is flagged here. A successful
    // load counts as a change even if the conditions are the same as before.
    FChanged = true;
    EndUpdate();
}

void TvlFilterCriteria::ReadGroup(TStream* AStream, TvlFilterCriteriaItemList* AGroup, int ADepth)
{
    const uint8_t op = StreamReadByte(AStream);
    // Checked before the cast, so the group never holds an operator outside the four that Evaluate
    // knows.
    if (op > fboNotOr)
        refuseStream();
    AGroup->FBoolOperator = TvlFilterBoolOperatorKind(op);
    ReadChildren(AStream, AGroup, StreamReadInt32(AStream), ADepth);
}

void TvlFilterCriteria::ReadChildren(TStream* AStream, TvlFilterCriteriaItemList* AGroup, int32_t ACount, int ADepth)
{
    checkChildCount(AStream, ACount);
    for (int32_t i = 0; i < ACount; ++i) {
        const uint8_t isGroup = StreamReadByte(AStream);
        // The writer stores only 0 or 1 here. Another byte means the reading position has lost
        // step with the content.
        if (isGroup > 1)
            refuseStream();
        if (isGroup == 0) {
            ReadCondition(AStream, AGroup);
            continue;
        }
        // The root is read at depth 1, so the limit counts it too. The check protects the call
        // stack, since each nested group costs another recursion.
        if (ADepth >= maxCriteriaDepth)
            refuseStream();
        // The group gets its parent at once, though it is appended only after reading, because the
        // conditions inside reach the criteria through that parent.
        auto group = std::make_unique<TvlFilterCriteriaItemList>(AGroup, fboAnd);
        ReadGroup(AStream, group.get(), ADepth + 1);
        if (!group->IsVoid())  // emptied by conditions that found no item
            AGroup->Append(std::move(group));
    }
}

void TvlFilterCriteria::ReadCondition(TStream* AStream, TvlFilterCriteriaItemList* AGroup)
{
    // The signature in front of each condition decides whether its texts are UTF-16 or 8-bit, so
    // both forms are accepted without regard to the stream version.
    const bool wide = ReadStreamFormatSignature(AStream);
    auto readText = [&] { return wide ? StreamReadWide(AStream) : textFromAnsi(StreamReadAnsi(AStream)); };
    const uint8_t kind = StreamReadByte(AStream);
    if (kind >= vlFilterOperatorKindCount)
        refuseStream();
    const String displayValue = readText();
    const int32_t id = StreamReadInt32(AStream);
    const String name = FReadingVersion >= 3 ? readText() : String();
    // The value is read before the link is looked up. A condition that is dropped later has then
    // been consumed completely, and the stream stands at the next child.
    const Variant value = StreamReadVariant(AStream);
    const bool range = kind == foBetween || kind == foNotBetween;
    const bool list = range || kind == foInList || kind == foNotInList;
    // A range or a list tests a record against its elements: a plain value
    // under one could never be evaluated, and a range needs both its ends.
    if (list && !VarIsArray(value))
        refuseStream();
    // The bounds of an array with two elements differ by 1, those of one with a single element by
    // 0, so a range without its second end is refused.
    if (range && VarArrayHighBound(value) - VarArrayLowBound(value) < 1)
        refuseStream();
    // Only ranges and lists hold several values, and each of them is one
    // value: anything else could not be shown as filter text.
    if (VarIsArray(value)) {
        if (!list)
            refuseStream();
        for (int i = VarArrayLowBound(value); i <= VarArrayHighBound(value); ++i)
            if (VarIsArray(VarArrayGet(value, i)))
                refuseStream();
    }
    TObject* link = nullptr;
    if (!name.isEmpty()) {
        // The name takes precedence over the ID. If no item has the name, the ID is accepted only
        // for an item without a name: with "Total" and ID 4 stored, an item 4 named "Tax" is a
        // different one and must not inherit the condition, while an unnamed item 4 may.
        link = GetItemLinkByName(name);
        if (link == nullptr) {
            link = GetItemLinkByID(id);
            if (link != nullptr && !GetNameByItemLink(link).isEmpty())
                link = nullptr;
        }
    } else
        link = GetItemLinkByID(id);
    if (link == nullptr) {
        // Reported before the condition is dropped, so that a derived class can take note of it.
        // The rest of the stream is still read.
        ItemLinkNotFound(id, name);
        return;  // an item this owner no longer has: the condition goes
    }
    // Appended without a report; ReadData reports once for the whole tree.
    AGroup->Append(CreateItem(AGroup, displayValue, value, TvlFilterOperatorKind(kind), link));
}

// Two filters are the same when they write the same bytes: groups, operators, order, display
// texts, links and values all count, options do not. Both sides write in the lowest version
// involved, and AByIdOnly forces version 2, which leaves the names out.
bool TvlFilterCriteria::IsSameAs(TvlFilterCriteria* AOther, bool AByIdOnly)
{
    const uint8_t version = std::min({FStreamVersion, AOther->FStreamVersion, uint8_t(AByIdOnly ? 2 : 3)});
    TMemoryStream mine, theirs;
    WriteDataInVersion(&mine, version);
    AOther->WriteDataInVersion(&theirs, version);
    return SameMemoryStreams(&mine, &theirs);
}

void TvlFilterCriteria::AssignItems(TvlFilterCriteria* ASource, bool AByIdOnly)
{
    // Assigning identical conditions ends here, so the existing items stay and nothing is
    // reported.
    if (IsSameAs(ASource, AByIdOnly))
        return;
    BeginUpdate();
    try {
        TMemoryStream stream;
        // Copying through a stream lets this criteria find its own items for the stored IDs and
        // names, instead of sharing links with the source. The source's own version can lower the
        // written one further.
        ASource->WriteDataInVersion(&stream, std::min(FStreamVersion, uint8_t(AByIdOnly ? 2 : 3)));
        // Writing left the position at the end, where ReadData would find nothing.
        stream.Seek(0, soBeginning);
        ReadData(&stream);
    } catch (...) {
        // ReadData has already closed its own lock when it throws; this closes the one opened
        // here, so the count stays balanced.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ---- settings, assignment and the property table ----------------------------------

namespace {
constexpr const char* filterCriteriaOptionNames[] = {"fcoCaseInsensitive", "fcoShowOperatorDescription",
                                                     "fcoSoftNull", "fcoSoftCompare", "fcoIgnoreNull"};
constexpr TEnumInfo filterCriteriaOptionInfo{"TvlFilterCriteriaOption", filterCriteriaOptionNames};
}  // namespace

const TClassInfo* TvlFilterCriteria::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlFilterCriteria::StaticClassInfo()
{
    // Built on the first call and shared from then on. The last argument of each entry is the
    // default, which has to agree with RestoreDefaults. Apart from MaxValueListCount, values are
    // set through setters that report changes.
    static const TClassInfo info =
        TClassInfoBuilder<TvlFilterCriteria>("TvlFilterCriteria")
            .Int("MaxValueListCount", [](const TvlFilterCriteria& c) { return c.MaxValueListCount; },
                 [](TvlFilterCriteria& c, int v) { c.MaxValueListCount = v; }, 0)
            .Set("Options", filterCriteriaOptionInfo, &TvlFilterCriteria::Options, &TvlFilterCriteria::SetOptions,
                 TvlFilterCriteriaOptions(0))
            .Char("PercentWildcard", &TvlFilterCriteria::PercentWildcard, &TvlFilterCriteria::SetPercentWildcard,
                  QChar(u'%'))
            .Char("UnderscoreWildcard", &TvlFilterCriteria::UnderscoreWildcard,
                  &TvlFilterCriteria::SetUnderscoreWildcard, QChar(u'_'))
            .Build();
    return info;
}

void TvlFilterCriteria::Assign(const TPersistent* Source, bool AByIdOnly)
{
    const auto* source = dynamic_cast<const TvlFilterCriteria*>(Source);
    // A source of another class is left to the base class, and assigning the object to itself does
    // nothing.
    if (source == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    if (source == this)
        return;
    BeginUpdate();
    try {
        SetDateFormat(source->FDateFormat);
        // This field has no reporting setter, so the change is compared and flagged by hand.
        if (MaxValueListCount != source->MaxValueListCount) {
            MaxValueListCount = source->MaxValueListCount;
            Changed();
        }
        // Settings go before the conditions, because the items read by AssignItems prepare their
        // values and choose blank tests by the options in force at that moment.
        SetOptions(source->FOptions);
        SetPercentWildcard(source->FPercentWildcard);
        ExpandBetween = source->ExpandBetween;
        ExpandLike = source->ExpandLike;
        ExpandIn = source->ExpandIn;
        SupportsLike = source->SupportsLike;
        SetUnderscoreWildcard(source->FUnderscoreWildcard);
        // Writing a stream records the writer's saved version; nothing else of
        // the source changes.
        AssignItems(const_cast<TvlFilterCriteria*>(source), AByIdOnly);
        // Copied last but inside the lock, so the closing report already goes to the new handler.
        // If copying the conditions failed, the old handler stays, while settings copied up to
        // then remain.
        AssignEvents(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TvlFilterCriteria::AssignEvents(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlFilterCriteria*>(Source))
        OnChanged = source->OnChanged;
}

const TClassInfo* TFilterWrapper::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TFilterWrapper::StaticClassInfo()
{
    // Component streaming works on components, and the criteria is not one. The wrapper is a
    // component whose property Filter holds it.
    static const TClassInfo info = TClassInfoBuilder<TFilterWrapper>("TFilterWrapper", &TComponent::StaticClassInfo())
                                       .Object("Filter", &TFilterWrapper::Filter)
                                       .Build();
    return info;
}

void TvlFilterCriteria::SaveToStream(TStream* AStream)
{
    TFilterWrapper wrapper(nullptr);
    wrapper.SetFilter(this);
    // Marks the time during which the component writer runs. The flag is reset on failure too, or
    // later work would still look like saving.
    FSavingToStream = true;
    try {
        WriteComponent(AStream, &wrapper);
    } catch (...) {
        FSavingToStream = false;
        throw;
    }
    FSavingToStream = false;
}

void TvlFilterCriteria::LoadFromStream(TStream* AStream)
{
    TFilterWrapper wrapper(nullptr);
    wrapper.SetFilter(this);
    // The settings and conditions arrive one after another while the component is read; the lock
    // turns them into one report at the end.
    BeginUpdate();
    try {
        ReadComponent(AStream, &wrapper);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

std::unique_ptr<TvlFilterValueList> TvlFilterCriteria::CreateValueList()
{
    return std::make_unique<TvlFilterValueList>(this);
}

// ---- value lists --------------------------------------------------------------------

TvlFilterValueList::TvlFilterValueList(TvlFilterCriteria* ACriteria) : FCriteria(ACriteria) {}

TvlFilterValueList::~TvlFilterValueList() = default;

int TvlFilterValueList::compareTexts(const String& A, const String& B)
{
    // The collator is made on first use, so lists that never compare texts do without it.
    if (!FCollator)
        FCollator = std::make_unique<QCollator>(QLocale());
    // Ignoring case follows the same rule as PrepareValue, upper-casing by the default locale, so
    // texts and values agree on what is equal.
    if (FCriteria->Options() & fcoCaseInsensitive) {
        const QLocale locale;
        return FCollator->compare(locale.toUpper(A), locale.toUpper(B));
    }
    return FCollator->compare(A, B);
}

// Sorts by display text first when SortByDisplayText is set, and by prepared value otherwise or
// when the texts are equal. Entries with the same text but different values therefore stay
// separate.
int TvlFilterValueList::CompareItems(const Variant& AValue1, const String& AText1, const Variant& AValue2,
                                     const String& AText2)
{
    if (SortByDisplayText) {
        const int r = compareTexts(AText1, AText2);
        if (r != 0)
            return r;
    }
    return VarCompare(FCriteria->PrepareValue(AValue1), FCriteria->PrepareValue(AValue2));
}

// A negative result means that the entry belongs before the given value. FindEntry relies on this
// direction in its binary search.
int TvlFilterValueList::CompareEntry(int AIndex, const Variant& AValue, const String& AText)
{
    const TvlFilterValueItem& entry = FItems.at(size_t(AIndex));
    return CompareItems(entry.Value, entry.DisplayText, AValue, AText);
}

// Keeps the list in sections: MRU items, their separator, the other special entries, then the
// values. Starting from a single special entry, adding MRU items x and y gives x, y, separator,
// special entry.
void TvlFilterValueList::AddEntry(TvlFilterValueItemKind AKind, const Variant& AValue, bool AAppend,
                                  const String& ADisplayText)
{
    TvlFilterValueItem entry{AKind, AValue, ADisplayText};
    if (AKind == fviMRUItem) {
        int separator = SeparatorIndex();
        if (separator < 0) {
            // The first MRU item brings its separator along at the very front. Later ones are
            // inserted just before it, so they stand in the order they were added.
            FItems.insert(FItems.begin(), TvlFilterValueItem{fviMRUSeparator, Null(), String()});
            separator = 0;
        }
        FItems.insert(FItems.begin() + separator, std::move(entry));
        return;
    }
    if (AKind != fviValue) {
        // Special entries go right before the first value and behind the special entries already
        // there; with no values yet, that is the end of the list.
        FItems.insert(FItems.begin() + GetStartValueIndex(), std::move(entry));
        return;
    }
    // Appending skips the size limit, the search for duplicates and the sorting. FUnsorted then
    // makes FindEntry follow its binary search with a plain one.
    if (AAppend) {
        FItems.push_back(std::move(entry));
        FUnsorted = true;
        return;
    }
    // The limit counts every entry, the special ones included.
    if (FCriteria->MaxValueListCount != 0 && GetCount() >= FCriteria->MaxValueListCount)
        return;
    // FindEntry either finds an equal entry, and the new one is dropped, or returns the place
    // where it keeps the values sorted.
    int index;
    if (!FindEntry(AValue, ADisplayText, index))
        FItems.insert(FItems.begin() + index, std::move(entry));
}

void TvlFilterValueList::ClearEntries()
{
    FItems.clear();
    // An empty list counts as sorted again, so values added in order afterwards are found by
    // binary search alone.
    FUnsorted = false;
}

// Looks through the MRU items first, then through the values. When nothing is found, AIndex is the
// place where the value belongs.
bool TvlFilterValueList::FindEntry(const Variant& AValue, const String& AText, int& AIndex)
{
    const int separator = SeparatorIndex();
    // MRU items stand in the order of their addition, so they are compared one by one. Without a
    // separator the index is -1 and the loop does not run.
    for (int i = 0; i < separator; ++i)
        if (CompareEntry(i, AValue, AText) == 0) {
            AIndex = i;
            return true;
        }
    // Only values are sorted, so the search leaves out the special entries before them. With 10,
    // 20 and 40 at 2 to 4, looking for 30 tests 20 at 3, then 40 at 4, and ends with low at 4, the
    // place for 30.
    const int start = GetStartValueIndex();
    int low = start, high = GetCount() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int r = CompareEntry(middle, AValue, AText);
        if (r < 0)
            low = middle + 1;
        else {
            if (r == 0) {
                AIndex = middle;
                return true;
            }
            high = middle - 1;
        }
    }
    AIndex = low;
    // Appended values can be out of order, where halving may pass by an equal entry. A search
    // through all values settles it; if that fails too, AIndex keeps the place found before.
    if (FUnsorted)
        for (int i = start; i < GetCount(); ++i)
            if (CompareEntry(i, AValue, AText) == 0) {
                AIndex = i;
                return true;
            }
    return false;
}

// Chooses the entry that represents a condition in the list. The result is -1 when the list has no
// entry of the fitting kind.
int TvlFilterValueList::GetIndexByCriteriaItem(TvlFilterCriteriaItem* AItem)
{
    // No condition means no restriction, which the entry for all values stands for.
    if (AItem == nullptr)
        return IndexOfKind(fviAll);
    // Blank values are settled first, since they have entries of their own and are not looked for
    // among the values. Blank conditions with operators other than these two fall through to the
    // custom entry.
    if (AItem->ValueIsBlank(AItem->Value())) {
        if (AItem->OperatorKind() == foEqual)
            return IndexOfKind(fviBlanks);
        if (AItem->OperatorKind() == foNotEqual)
            return IndexOfKind(fviNonBlanks);
    }
    int index;
    // Only an equality can be shown as a single value. Other operators, and values the list does
    // not hold, are represented by the custom entry.
    if (AItem->OperatorKind() == foEqual && FindEntry(AItem->Value(), AItem->DisplayValue(), index))
        return index;
    return IndexOfKind(fviCustom);
}

void TvlFilterValueList::Delete(int AIndex)
{
    if (AIndex < 0 || AIndex >= GetCount())
        throw EListError(Format(GetResourceString(RtlConsts::SListIndexError), {AIndex}));
    FItems.erase(FItems.begin() + AIndex);
}

// Without values this is the count, so inserting at the returned index appends.
int TvlFilterValueList::GetStartValueIndex() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItems[size_t(i)].Kind == fviValue)
            return i;
    return GetCount();
}

int TvlFilterValueList::IndexOfKind(TvlFilterValueItemKind AKind) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItems[size_t(i)].Kind == AKind)
            return i;
    return -1;
}

// Null as AValue means that the value does not matter: the first entry of the kind is returned.
// Entries that hold Null themselves therefore cannot be looked for separately.
int TvlFilterValueList::FindItemByKindAndValue(TvlFilterValueItemKind AKind, const Variant& AValue) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItems[size_t(i)].Kind == AKind && (VarIsNull(AValue) || VarCompareEqual(FItems[size_t(i)].Value, AValue)))
            return i;
    return -1;
}

// Uses the value's plain text as its display text. That text takes part in the comparison only
// when SortByDisplayText is set.
int TvlFilterValueList::FindItemByValue(const Variant& AValue)
{
    int index;
    return FindEntry(AValue, VarToStr(AValue), index) ? index : -1;
}

// ---- start-up of the string tables --------------------------------------------------

namespace {
// Queues a pair of actions that register and unregister one string table under its product name.
// Nothing is registered during this call itself.
void addTableUnit(TStartupList& AList, const char* AUnit, const char* AProduct,
                  void (*ARegister)(TvxProductResourceStrings*))
{
    // Made into a String here and captured by copy, because both actions run after this function
    // has returned and have to use the same product name.
    const String product = String::fromLatin1(AProduct);
    AList.Add(
        String::fromLatin1(AUnit),
        [product, ARegister] { GetResourceStringsRepository()->RegisterProduct(product, ARegister); },
        [product] { GetResourceStringsRepository()->UnregisterProduct(product); });
}
}  // namespace

void AddvlFilterConstsUnit(TStartupList& AList)
{
    addTableUnit(AList, "vlFilterConsts", "Vorlane filter", &RegisterFilterResourceStrings);
}

void AddvlDataConstsUnit(TStartupList& AList)
{
    addTableUnit(AList, "vlDataConsts", "Vorlane data controller", &RegisterDataResourceStrings);
}

void AddvlFilterControlStrsUnit(TStartupList& AList)
{
    addTableUnit(AList, "vlFilterControlStrs", "Vorlane filter control", &RegisterFilterControlResourceStrings);
}
