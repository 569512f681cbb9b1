/*
 * Compiles an input mask into an automaton and steps it one typed character at a time, forwards
 * and back. BuildFromStream copies the source, scans it into lexems and parses these into a tree
 * whose states sit in one graph; then the states are linked, the accepting ones marked and the
 * block states flattened into closures. The automaton keeps the set of reached states and a trail
 * of the earlier sets, so a step back is a plain pop. Scanner and parser share one error list,
 * which is thrown as a whole once a phase has ended. With completion on, characters the mask
 * leaves no choice about are inserted and removed through the host's callbacks. Stepping needs a
 * successful build first.
 */
#include "ui/editors/vlRegExpr.h"

#include <QLocale>
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/foundation/vlClasses.h"

using namespace vlEditConsts;

// ---- errors ------------------------------------------------------------------------

String TvlRegExprError::FullText() const
{
    String result;
    if (LineNo > 0) {
        result = GetResourceString(svlRegExprLine) + String::number(LineNo);
        if (CharNo > 0)
            result += QStringLiteral(", ") + GetResourceString(svlRegExprChar) + String::number(CharNo);
        result += QStringLiteral(": ");
    }
    return result + Text;
}

// ---- matcher items -----------------------------------------------------------------

bool TvlRegExprSymbol::Accepts(QChar& ACh, bool ACaseInsensitive) const
{
    if (ACh == Symbol)
        return true;
    if (!ACaseInsensitive)
        return false;
    const QLocale locale;
    if (locale.toUpper(String(ACh)) != locale.toUpper(String(Symbol)))
        return false;
    // The caller's character takes the mask's form: with case ignored, a typed "a" against the
    // symbol "A" comes back as "A".
    ACh = Symbol;
    return true;
}

// Both separators are read from FormatSettings at each test, so a change of the settings after the
// build takes effect at once. The decimal separator differs: ScanEscape fixes it while scanning.
bool TvlRegExprTimeSeparator::Accepts(QChar& ACh, bool) const { return ACh == FormatSettings.TimeSeparator; }
bool TvlRegExprDateSeparator::Accepts(QChar& ACh, bool) const { return ACh == FormatSettings.DateSeparator; }

// Both ends belong to the range and are compared as UTF-16 code units. The case flag is ignored: a
// range from "a" to "z" refuses "B" in either mode.
bool TvlRegExprSubrange::Accepts(QChar& ACh, bool) const
{
    return First.unicode() <= ACh.unicode() && ACh.unicode() <= Last.unicode();
}

bool TvlRegExprUserEnumeration::Test(QChar& ACh, bool ACaseInsensitive) const
{
    // The search stops at the first member that accepts, and that member may have replaced ACh.
    // With case ignored, the members "a" and "A" in this order turn a typed "A" into "a".
    return std::any_of(Members.begin(), Members.end(), [&](const auto& m) { return m->Accepts(ACh, ACaseInsensitive); });
}

namespace {
// Copies Negated and nothing else, so it suits types without further state;
// TvlRegExprUserEnumeration copies its members itself.
template <class T>
std::unique_ptr<TvlRegExprItem> duplicateEnumeration(const T& ASource)
{
    auto result = std::make_unique<T>();
    result->Negated = ASource.Negated;
    return result;
}
}  // namespace

std::unique_ptr<TvlRegExprItem> TvlRegExprUserEnumeration::Duplicate() const
{
    auto result = std::make_unique<TvlRegExprUserEnumeration>();
    result->Negated = Negated;
    for (const auto& member : Members)
        result->Members.push_back(member->Duplicate());
    return result;
}

std::unique_ptr<TvlRegExprItem> TvlRegExprDigit::Duplicate() const { return duplicateEnumeration(*this); }
std::unique_ptr<TvlRegExprItem> TvlRegExprIdLetter::Duplicate() const { return duplicateEnumeration(*this); }
std::unique_ptr<TvlRegExprItem> TvlRegExprSpace::Duplicate() const { return duplicateEnumeration(*this); }

// Tests for ASCII letters, digits and the underscore; an accented letter fails whatever the
// locale.
bool TvlRegExprIdLetter::Test(QChar& ACh, bool) const
{
    const char16_t u = ACh.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// ---- the state graph ----------------------------------------------------------------

namespace {

// The graph outgrew its bounds.
struct TTooBig {};

// Edges can grow with the square of the items: a run of 1001 optional items would link each to all
// later ones, which makes 1001 * 1000 / 2 = 500500 edges, too many.
constexpr int MaxEdges = 500'000;
// Counts the entries of all closures together, since nested blocks can list the same simple states
// again and again.
constexpr int MaxClosureEntries = 500'000;
constexpr int MaxNesting = 100;
// Fixed characters inserted at one time: far more than any mask's literal
// run, few enough that a mask forcing thousands of them stays quick.
constexpr int MaxAutoInserts = 256;

struct TState {
    // A block state consumes nothing. It joins the ends of alternatives, and stepping replaces it
    // by its closure.
    bool Block = false;
    // Set on simple states and on the initial state: a text that ends here is complete.
    bool Accepting = false;
    // None for block states and the initial state. Items do not change once
    // made, so the copies of a state share their item.
    std::shared_ptr<const TvlRegExprItem> Item;
    std::vector<int> Next;
    std::vector<int> Closure;  // block states: the simple states they stand for
};

// All states of one expression; items of the tree name them by index.
struct TGraph {
    std::vector<TState> States;
    int EdgeCount = 0;

    // Returns the index of the new state. States are named by index throughout because the vector
    // may move them when it grows.
    int Add(std::shared_ptr<const TvlRegExprItem> AItem, bool ABlock)
    {
        // Counts inside counts multiply the copies, so the limit is checked before each growth.
        if (int(States.size()) >= TvlRegExpr::MaxStates)
            throw TTooBig{};
        TState state;
        state.Block = ABlock;
        state.Item = std::move(AItem);
        States.push_back(std::move(state));
        return int(States.size()) - 1;
    }
    void Link(int AFrom, int ATo)
    {
        if (++EdgeCount > MaxEdges)
            throw TTooBig{};
        States[size_t(AFrom)].Next.push_back(ATo);
    }
};

enum class TQuantifier { Simple, Question, Star, Plus };

struct TParserItem;
using TItemPtr = std::shared_ptr<TParserItem>;

struct TParserAlt {
    std::vector<TItemPtr> Items;
};

// A simple item (one consuming state) or a block (alternatives between an
// entry and an exit state). Shared, so that a group stays valid for the
// references to it after a count has replaced it in the tree.
struct TParserItem {
    TQuantifier Multiplicity = TQuantifier::Simple;
    bool IsBlock = false;
    // The consuming state of a simple item. It stays -1 for a block, which uses ExitState and
    // EntryState instead.
    int MatchState = -1;
    std::vector<TParserAlt> Alternatives;
    int ExitState = -1;
    int EntryState = -1;

    // Looks at the quantifier alone. The group (a?) allows no absence by this test although it may
    // match nothing; linking relies on that, because such a group is crossed through its own entry
    // and exit states.
    bool AllowsAbsence() const { return Multiplicity == TQuantifier::Question || Multiplicity == TQuantifier::Star; }
    bool AllowsRepeat() const { return Multiplicity == TQuantifier::Star || Multiplicity == TQuantifier::Plus; }
    bool HasPlainQuantifier() const { return Multiplicity == TQuantifier::Simple; }
    // Edges into the item lead to Entry, edges out of it start at Exit. For a simple item both are
    // the same state, so repeating it is an edge from the state to itself.
    int Entry() const { return IsBlock ? EntryState : MatchState; }
    int Exit() const { return IsBlock ? ExitState : MatchState; }

    // True if the item can match the empty text, by its quantifier or through its content. One
    // alternative whose items may all be empty is enough, and an alternative without items, as a
    // count of zero makes it, qualifies too.
    bool MayBeEmpty() const
    {
        if (AllowsAbsence())
            return true;
        if (!IsBlock)
            return false;
        return std::any_of(Alternatives.begin(), Alternatives.end(), [](const TParserAlt& alt) { return AllMayBeEmpty(alt); });
    }
    static bool AllMayBeEmpty(const TParserAlt& AAlt)
    {
        return std::all_of(AAlt.Items.begin(), AAlt.Items.end(), [](const TItemPtr& item) { return item->MayBeEmpty(); });
    }
    static bool AllAllowAbsence(const TParserAlt& AAlt)
    {
        return std::all_of(AAlt.Items.begin(), AAlt.Items.end(), [](const TItemPtr& item) { return item->AllowsAbsence(); });
    }
};

TItemPtr newSimpleItem(TGraph& AGraph, std::shared_ptr<const TvlRegExprItem> AItem)
{
    auto item = std::make_shared<TParserItem>();
    item->MatchState = AGraph.Add(std::move(AItem), false);
    return item;
}

// Creates the two states of a block but no edges; linkItem makes those once the whole tree is
// parsed.
TItemPtr newBlockItem(TGraph& AGraph, TQuantifier AMultiplicity)
{
    auto item = std::make_shared<TParserItem>();
    item->IsBlock = true;
    item->Multiplicity = AMultiplicity;
    item->ExitState = AGraph.Add(nullptr, true);
    item->EntryState = AGraph.Add(nullptr, true);
    return item;
}

// Copies the subtree and gives each copy new states, while the matcher items are shared. Edges are
// not copied, so duplication has to be over before linkAlt runs.
TItemPtr duplicateItem(TGraph& AGraph, const TParserItem& ASource)
{
    if (!ASource.IsBlock) {
        // The item pointer is passed by value, so it survives the growth of States inside Add.
        TItemPtr item = newSimpleItem(AGraph, AGraph.States[size_t(ASource.MatchState)].Item);
        item->Multiplicity = ASource.Multiplicity;
        return item;
    }
    TItemPtr block = newBlockItem(AGraph, ASource.Multiplicity);
    for (const TParserAlt& alt : ASource.Alternatives) {
        TParserAlt& copy = block->Alternatives.emplace_back();
        for (const TItemPtr& item : alt.Items)
            copy.Items.push_back(duplicateItem(AGraph, *item));
    }
    return block;
}

// ---- linking ---------------------------------------------------------------------------

// The items from the first up to and including the first that may not be skipped.
template <class F>
void forLeadingItems(const TParserAlt& AAlt, F AVisit)
{
    // For a?b*cd this visits a, b and c. It stops there, because c cannot be skipped and so d is
    // never a beginning.
    for (const TItemPtr& item : AAlt.Items) {
        AVisit(*item);
        if (!item->AllowsAbsence())
            break;
    }
}

// From the last backwards up to and including the first that may not be
// skipped; ASkippable decides which may.
template <class S, class F>
void forTrailingItems(const TParserAlt& AAlt, S ASkippable, F AVisit)
{
    // Callers pass AllowsAbsence when they make edges, and MayBeEmpty when they mark final states,
    // where no edge stands in for crossing an empty group.
    for (auto it = AAlt.Items.rbegin(); it != AAlt.Items.rend(); ++it) {
        AVisit(**it);
        if (!ASkippable(**it))
            break;
    }
}

void linkAlt(TGraph& AGraph, const TParserAlt& AAlt);

// Makes the edges inside one item: the way back for a repeat, those from the entry to the possible
// first items, and those from the possible last items to the exit. Edges between neighbours are
// made by linkAlt.
void linkItem(TGraph& AGraph, const TParserItem& AItem)
{
    // For a block this leads from exit to entry. If an empty path also led from entry to exit, the
    // block states would form a ring, which computeClosures rejects; the parser therefore refuses
    // to repeat items that may be empty.
    if (AItem.AllowsRepeat())
        AGraph.Link(AItem.Exit(), AItem.Entry());
    if (!AItem.IsBlock)
        return;
    for (const TParserAlt& alt : AItem.Alternatives)
        forLeadingItems(alt, [&](const TParserItem& lead) { AGraph.Link(AItem.EntryState, lead.Entry()); });
    // If all items of an alternative can be skipped, the block can be crossed without consuming a
    // character. An alternative without items counts here too, so x{0} matches the empty text.
    if (std::any_of(AItem.Alternatives.begin(), AItem.Alternatives.end(), TParserItem::AllAllowAbsence))
        AGraph.Link(AItem.EntryState, AItem.ExitState);
    for (const TParserAlt& alt : AItem.Alternatives)
        linkAlt(AGraph, alt);
    for (const TParserAlt& alt : AItem.Alternatives)
        forTrailingItems(alt, [](const TParserItem& i) { return i.AllowsAbsence(); },
                         [&](const TParserItem& last) { AGraph.Link(last.Exit(), AItem.ExitState); });
}

void linkAlt(TGraph& AGraph, const TParserAlt& AAlt)
{
    for (size_t i = 0; i < AAlt.Items.size(); ++i) {
        const TParserItem& item = *AAlt.Items[i];
        // In ab?c, a is linked to b and, as b may be missing, also to c, where the inner loop
        // stops. The next round links b to c.
        for (size_t j = i + 1; j < AAlt.Items.size(); ++j) {
            AGraph.Link(item.Exit(), AAlt.Items[j]->Entry());
            if (!AAlt.Items[j]->AllowsAbsence())
                break;
        }
        linkItem(AGraph, item);
    }
}

// A text may end after an item when everything after it may be empty.
void markFinalAlt(TGraph& AGraph, const TParserAlt& AAlt)
{
    // For a(b?) both states are marked: the walk marks b inside the group, finds that the group
    // may be empty and goes on to a.
    forTrailingItems(AAlt, [](const TParserItem& i) { return i.MayBeEmpty(); }, [&](const TParserItem& item) {
        if (!item.IsBlock) {
            AGraph.States[size_t(item.MatchState)].Accepting = true;
            return;
        }
        for (const TParserAlt& alt : item.Alternatives)
            markFinalAlt(AGraph, alt);
    });
}

// The simple states each block state stands for, in first-occurrence order.
// False when block states follow each other in a ring.
bool computeClosures(TGraph& AGraph)
{
    std::vector<TState>& states = AGraph.States;
    // White blocks are not visited yet, grey ones are still on the stack, black ones have a
    // finished closure.
    enum : uint8_t { White, Grey, Black };
    std::vector<uint8_t> colour(states.size(), White);
    // Holds for each simple state the last block that took it into its closure, so repeats are
    // found without clearing anything between blocks.
    std::vector<int> mark(states.size(), -1);
    int entries = 0;
    for (size_t root = 0; root < states.size(); ++root) {
        if (!states[root].Block || colour[root] != White)
            continue;
        // iterative depth-first walk over block states: a block's closure is
        // made once all the blocks it leads to have theirs
        std::vector<std::pair<int, size_t>> stack{{int(root), 0}};
        colour[root] = Grey;
        while (!stack.empty()) {
            // Both names refer into the top entry of the stack; next counts the successors already
            // looked at. A push can move the entries, so neither may be used after it in the same
            // round.
            auto& [s, next] = stack.back();
            TState& state = states[size_t(s)];
            if (next < state.Next.size()) {
                const int f = state.Next[next++];
                if (!states[size_t(f)].Block)
                    continue;
                // A grey successor is still open, so the walk has come back to it through block
                // states alone: a loop that consumes nothing.
                if (colour[size_t(f)] == Grey)
                    return false;
                if (colour[size_t(f)] == White) {
                    colour[size_t(f)] = Grey;
                    stack.push_back({f, 0});
                }
                continue;
            }
            // The block successors are all black by now, so their closures can be merged in edge
            // order; a simple successor is treated as a list of one.
            for (const int f : state.Next) {
                const std::vector<int> single{f};
                const std::vector<int>& part = states[size_t(f)].Block ? states[size_t(f)].Closure : single;
                for (const int c : part) {
                    if (mark[size_t(c)] == s)
                        continue;
                    mark[size_t(c)] = s;
                    state.Closure.push_back(c);
                    if (++entries > MaxClosureEntries)
                        throw TTooBig{};
                }
            }
            colour[size_t(s)] = Black;
            stack.pop_back();
        }
    }
    return true;
}

}  // namespace

// ---- the automaton ----------------------------------------------------------------------

class TvlRegExprAutomat {
public:
    using TStates = std::vector<int>;

    // Takes over the graph that ATree and AInitialState refer to by index. AHost receives the
    // callbacks; it is the TvlRegExpr that owns this object.
    TvlRegExprAutomat(TGraph AGraph, std::vector<TParserAlt> ATree, int AInitialState, TvlRegExpr* AHost)
        : InitialState(AInitialState), FGraph(std::move(AGraph)), FTree(std::move(ATree)), FHost(AHost)
    {
        // Zero means not seen, because FGeneration is raised before its first use.
        FMark.assign(FGraph.States.size(), 0);
        Restart();
    }

    // Replaces the reached states by those the character leads to. If there are none, the reached
    // states and the trail stay as they were. An accepted character may come back changed, as a
    // symbol replaces it when case is ignored.
    bool StepForward(QChar& ACh, bool ACaseInsensitive)
    {
        TStates next = Advance(FReached, ACh, ACaseInsensitive);
        if (next.empty())
            return false;
        // One set is pushed for each accepted or inserted character, so the trail is as long as
        // the text since the last Restart.
        FTrail.push_back(std::move(FReached));
        FReached = std::move(next);
        return true;
    }
    bool StepBack()
    {
        if (FTrail.empty())
            return false;
        FReached = std::move(FTrail.back());
        FTrail.pop_back();
        return true;
    }
    void Restart()
    {
        FTrail.clear();
        FReached = {InitialState};
    }
    bool AtFinal() const { return HasFinal(FReached); }
    // No edge leads to the initial state, so it is reached only before the first character, and is
    // then the sole entry of the list.
    bool AtStart() const { return !FReached.empty() && FReached.front() == InitialState; }

    // Goes on while the mask leaves no choice: the position is not final and all followers want
    // the same fixed character. For \d-\d a typed 1 leaves just the hyphen, which is inserted; a
    // digit is not fixed, so the loop ends there.
    void InsertFixedChars()
    {
        for (int inserted = 0; !AtFinal() && inserted < MaxAutoInserts; ++inserted) {
            TStates followers = Followers(FReached);
            QChar c;
            if (!FixedChar(followers, c))
                break;
            // The host hears of the character before the position moves, so a handler that asks
            // for the state sees the one before the insertion.
            FHost->DoAutoInsert(c);
            FTrail.push_back(std::move(FReached));
            FReached = std::move(followers);
        }
    }
    // Takes back inserted characters from the end backwards, so that a StepBack after it removes
    // the character typed before them.
    void RemoveFixedChars()
    {
        QChar c;
        while (FixedChar(FReached, c) && !FTrail.empty()) {
            const TStates& previous = FTrail.back();
            // These are the conditions of InsertFixedChars, seen from the previous position. In
            // (-|x)\d a reached hyphen is fixed, but x was possible as well, so the hyphen was not
            // inserted and the loop leaves it.
            if (!FixedChar(Followers(previous), c) || HasFinal(previous))
                break;
            FHost->DoAutoRemove();
            // previous refers to this trail entry, so it must not be read once the entry is moved
            // out.
            FReached = std::move(FTrail.back());
            FTrail.pop_back();
        }
    }

    int StateCount() const { return int(FGraph.States.size()); }
    int ReachedCount() const { return int(FReached.size()); }

    const int InitialState;

private:
    // Every list the automaton keeps holds simple states, each once, in the
    // order they were first reached.
    template <class F>
    void ForEachFollower(const TStates& AStates, F AVisit) const
    {
        // Callers see simple states alone, since a block successor is replaced by its closure. The
        // same state can be visited several times; Advance and Followers drop the repeats with
        // FMark.
        for (const int s : AStates)
            for (const int f : FGraph.States[size_t(s)].Next) {
                const TState& state = FGraph.States[size_t(f)];
                if (!state.Block)
                    AVisit(f);
                else
                    for (const int c : state.Closure)
                        AVisit(c);
            }
    }
    TStates Advance(const TStates& AStates, QChar& ACh, bool ACaseInsensitive)
    {
        // A new generation number makes all older marks stale at once, which saves clearing FMark
        // for each character.
        const int generation = ++FGeneration;
        TStates result;
        ForEachFollower(AStates, [&](int f) {
            // each occurrence is tested, so the character is replaced as a
            // list with repeats would replace it
            if (FGraph.States[size_t(f)].Item->Accepts(ACh, ACaseInsensitive) && FMark[size_t(f)] != generation) {
                FMark[size_t(f)] = generation;
                result.push_back(f);
            }
        });
        return result;
    }
    // Collects the states that a next character could reach, whatever that character is; FixedChar
    // then decides whether there is a choice.
    TStates Followers(const TStates& AStates)
    {
        const int generation = ++FGeneration;
        TStates result;
        ForEachFollower(AStates, [&](int f) {
            if (FMark[size_t(f)] != generation) {
                FMark[size_t(f)] = generation;
                result.push_back(f);
            }
        });
        return result;
    }
    bool HasFinal(const TStates& AStates) const
    {
        return std::any_of(AStates.begin(), AStates.end(), [this](int s) { return FGraph.States[size_t(s)].Accepting; });
    }
    // True if all the states stand for one and the same character, a symbol or a separator with
    // its present value. ACh counts only then, since a failed check may leave the first candidate
    // in it.
    bool FixedChar(const TStates& AStates, QChar& ACh) const
    {
        // Without this test an empty list, such as the followers at the end of a mask, would count
        // as fixed.
        if (AStates.empty())
            return false;
        for (size_t i = 0; i < AStates.size(); ++i) {
            // Null for the initial state; the casts then yield null too and the answer is false.
            const TvlRegExprItem* item = FGraph.States[size_t(AStates[i])].Item.get();
            QChar c;
            if (const auto* symbol = dynamic_cast<const TvlRegExprSymbol*>(item))
                c = symbol->Symbol;
            else if (dynamic_cast<const TvlRegExprTimeSeparator*>(item) != nullptr)
                c = FormatSettings.TimeSeparator;
            else if (dynamic_cast<const TvlRegExprDateSeparator*>(item) != nullptr)
                c = FormatSettings.DateSeparator;
            else
                return false;
            if (i > 0 && c != ACh)
                return false;
            ACh = c;
        }
        return true;
    }

    TStates FReached;
    TGraph FGraph;
    std::vector<TParserAlt> FTree;
    // Earlier values of FReached, the latest at the back.
    std::vector<TStates> FTrail;
    TvlRegExpr* FHost;
    // Holds by state index the generation that last listed the state.
    std::vector<int> FMark;
    int FGeneration = 0;
};

// ---- lexer and parser ---------------------------------------------------------------------

enum TvlLexemKind : uint8_t {
    lkLiteral, lkMeta, lkInteger, lkAnyChar, lkWordChar, lkNotWordChar, lkDigit, lkNotDigit, lkSpace, lkNotSpace,
    lkBackReference, lkDateSeparator, lkTimeSeparator
};

// Text holds one character, except for lkInteger, which keeps all digits of the number. The
// position is where the lexem starts; for an escape that is the backslash.
struct TvlLexem {
    int CharNo = 0;
    TvlLexemKind LexemKind = lkLiteral;
    int LineNo = 0;
    String Text;
};

// One build: the source, the counters, the lexems, the groups and the tree.
struct TvlRegExprBuild {
    TvlRegExprBuild(const String& ASource, TvlRegExprErrors& AErrors) : Source(ASource), Errors(AErrors) {}

    const String Source;
    TvlRegExprErrors& Errors;
    int ReadIndex = 0;
    int LineNo = 1;
    // Column of the character read last, so an error about something missing at the end is placed
    // at CharNo + 1.
    int CharNo = 0;
    // Filled by ScanSource and left unchanged while parsing, because the parser holds pointers
    // into it.
    std::vector<TvlLexem> LexemList;
    int LexemCursor = 0;
    std::vector<TItemPtr> Groups;  // owned here too: references outlive a count's rewrite
    TGraph Graph;
    std::vector<TParserAlt> Tree;
    const TvlLexem* Current = nullptr;  // the lexem being parsed

    // ---- source access
    bool PeekChar(QChar& ACh, int AOffset) const
    {
        const int at = ReadIndex + AOffset;
        if (at < 0 || at >= int(Source.size()))
            return false;
        ACh = Source[at];
        return true;
    }
    bool ReadChar(QChar& ACh)
    {
        if (!PeekChar(ACh, 0))
            return false;
        ++ReadIndex;
        // A carriage return counts the line and a line feed sets the column back, so after the
        // pair the next character is column 1 of the next line.
        if (ACh == QChar(13))
            ++LineNo;
        CharNo = ACh == QChar(10) ? 0 : CharNo + 1;
        return true;
    }
    static bool IsDecimalDigit(QChar C) { return C >= QLatin1Char('0') && C <= QLatin1Char('9'); }
    static bool IsHexDigit(QChar C)
    {
        return IsDecimalDigit(C) || (C >= QLatin1Char('a') && C <= QLatin1Char('f')) || (C >= QLatin1Char('A') && C <= QLatin1Char('F'));
    }

    void AddError(int ALine, int AChar, const String& AText) { Errors.Append(std::make_unique<TvlRegExprError>(ALine, AChar, AText)); }
    void AddError(int ALine, int AChar, const TResStringRec& AText) { AddError(ALine, AChar, GetResourceString(AText)); }
    void AddError(int ALine, int AChar, const TResStringRec& AText, const String& AArg)
    {
        AddError(ALine, AChar, LoadResStringFmt(AText, {AArg}));
    }
    void AddErrorAt(const TvlLexem& ALexem, const TResStringRec& AText) { AddError(ALexem.LineNo, ALexem.CharNo, AText); }
    void AddErrorAt(const TvlLexem& ALexem, const TResStringRec& AText, const String& AArg)
    {
        AddError(ALexem.LineNo, ALexem.CharNo, AText, AArg);
    }
    void AddErrorAtEnd(const TResStringRec& AText, const String& AArg) { AddError(LineNo, CharNo + 1, AText, AArg); }

    // The braces fill TvlLexem by position, so the order here has to follow the order of its
    // fields.
    void AddLexem(TvlLexemKind AKind, const String& AText, int ALine, int AChar) { LexemList.push_back({AChar, AKind, ALine, AText}); }
    void AddLexem(TvlLexemKind AKind, QChar ACh) { AddLexem(AKind, String(ACh), LineNo, CharNo); }

    static String quoteArg() { return QStringLiteral(" ' "); }

    // ---- lexer
    void ScanSource()
    {
        // parens may go negative, which tells surplus closing parentheses from missing ones. depth
        // stops at zero, so stray ones do not hide real nesting. The totals do not notice a wrong
        // order: )( passes here and is refused by the parser.
        int parens = 0;
        int depth = 0;
        QChar c;
        while (ReadChar(c)) {
            // Blanks between the elements are dropped; within quotes ScanQuoted keeps them as
            // literals.
            if (IsBlankChar(c))
                continue;
            switch (c.unicode()) {
            case u'\'': ScanQuoted(); break;
            case u'(':
                AddLexem(lkMeta, c);
                ++parens;
                // deeper groups than any mask needs are refused before they cost stack
                if (++depth > MaxNesting)
                    AddError(LineNo, CharNo, svlRegExprIllegalSymbol, String(c));
                break;
            case u')':
                AddLexem(lkMeta, c);
                --parens;
                depth = std::max(0, depth - 1);
                break;
            case u'*': case u'+': case u'?': case u'|': AddLexem(lkMeta, c); break;
            case u'.': AddLexem(lkAnyChar, c); break;
            case u'/': AddLexem(lkDateSeparator, c); break;
            case u':': AddLexem(lkTimeSeparator, c); break;
            case u'[': AddLexem(lkMeta, c); ScanCharClass(); break;
            case u'\\': ScanEscape(); break;
            case u'{': AddLexem(lkMeta, c); ScanCount(); break;
            default: AddLexem(lkLiteral, c);
            }
        }
        if (parens > 0)
            AddError(0, 0, svlRegExprMissing, QStringLiteral(")"));
        else if (parens < 0)
            AddError(0, 0, svlRegExprUnnecessary, QStringLiteral(")"));
    }

    void ScanQuoted()
    {
        QChar c;
        while (ReadChar(c)) {
            // A doubled quote stands for one quote and the run goes on; a single one ends it.
            // 'a''b' gives the three literals a, ' and b.
            if (c == QLatin1Char('\'')) {
                QChar next;
                if (!PeekChar(next, 0) || next != QLatin1Char('\''))
                    return;
                AddLexem(lkLiteral, c);
                ReadChar(next);
                continue;
            }
            AddLexem(lkLiteral, c);
        }
        AddErrorAtEnd(svlRegExprMissing, quoteArg());
    }

    void ScanEscape()
    {
        const int line = LineNo;
        const int at = CharNo;
        QChar c;
        if (!ReadChar(c))
            return;
        auto add = [&](TvlLexemKind kind, QChar ch) { AddLexem(kind, String(ch), line, at); };
        // A reference has one digit: \12 is group 1 followed by the literal 2.
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) {
            add(lkBackReference, c);
            return;
        }
        if (IsBlankChar(c)) {
            AddError(LineNo, CharNo, svlRegExprIncorrectSpace);
            return;
        }
        switch (c.unicode()) {
        case u'D': add(lkNotDigit, c); break;
        case u'S': add(lkNotSpace, c); break;
        case u'W': add(lkNotWordChar, c); break;
        case u'd': add(lkDigit, c); break;
        case u's': add(lkSpace, c); break;
        case u'w': add(lkWordChar, c); break;
        case u'a': add(lkLiteral, QChar(7)); break;
        case u'e': add(lkLiteral, QChar(27)); break;
        case u'f': add(lkLiteral, QChar(12)); break;
        case u'n': add(lkLiteral, QChar(10)); break;
        case u'r': add(lkLiteral, QChar(13)); break;
        case u't': add(lkLiteral, QChar(9)); break;
        // The decimal separator becomes an ordinary literal with its value at scan time, so later
        // changes of the settings do not reach a built mask.
        case u'p': add(lkLiteral, FormatSettings.DecimalSeparator); break;
        case u'x': ScanHexEscape(line, at); break;
        default: add(lkLiteral, c);
        }
    }

    void ScanHexEscape(int ALine, int AChar)
    {
        // Two digits are required. For \x41 the value goes from 4 to 4 * 16 + 1 = 65, the letter
        // A. A wrong digit does not end the loop, so the second one is still consumed and checked
        // instead of being read as a literal.
        int value = 0;
        bool ok = true;
        for (int i = 0; i < 2; ++i) {
            QChar c;
            if (!ReadChar(c)) {
                AddError(LineNo, CharNo + 1, svlRegExprHexNumberExpected0);
                return;
            }
            if (!IsHexDigit(c)) {
                AddError(LineNo, CharNo, svlRegExprHexNumberExpected, String(c));
                ok = false;
                continue;
            }
            value = value * 16 + QString(c).toInt(nullptr, 16);
        }
        if (ok)
            AddLexem(lkLiteral, String(QChar(char16_t(value))), ALine, AChar);
    }

    // The characters of a class that read the same first and later.
    bool ScanClassCommon(QChar AC)
    {
        switch (AC.unicode()) {
        case u'\'': ScanQuoted(); return true;
        case u'/': AddLexem(lkDateSeparator, AC); return true;
        case u':': AddLexem(lkTimeSeparator, AC); return true;
        case u'\\': ScanEscape(); return true;
        default: return false;
        }
    }

    void ScanCharClass()
    {
        QChar c;
        bool first = true;
        while (true) {
            if (!ReadChar(c)) {
                AddErrorAtEnd(svlRegExprMissing, QStringLiteral("]"));
                return;
            }
            if (IsBlankChar(c))
                continue;
            if (ScanClassCommon(c)) {
                first = false;
                continue;
            }
            // Tested before first is looked at, so [] is scanned as an empty class, which
            // ParseClass then refuses.
            if (c == QLatin1Char(']')) {
                AddLexem(lkMeta, c);
                return;
            }
            if (first) {
                first = false;
                // In first place ^ negates, while other characters are literals there: [-a]
                // accepts the hyphen and a.
                AddLexem(c == QLatin1Char('^') ? lkMeta : lkLiteral, c);
                continue;
            }
            if (c == QLatin1Char('-')) {
                const int line = LineNo;
                const int at = CharNo;
                QChar next;
                bool found = false;
                while (PeekChar(next, 0)) {
                    if (!IsBlankChar(next)) {
                        found = true;
                        break;
                    }
                    ReadChar(next);
                }
                if (!found) {
                    AddLexem(lkMeta, String(c), line, at);
                    AddErrorAtEnd(svlRegExprMissing, QStringLiteral("]"));
                    return;
                }
                // A hyphen directly before the closing bracket is a literal; otherwise it marks a
                // range. The loop above has skipped the blanks between, so [a- ] ends in a literal
                // hyphen too. The lexem keeps the hyphen's own position, saved before skipping.
                AddLexem(next == QLatin1Char(']') ? lkLiteral : lkMeta, String(c), line, at);
                continue;
            }
            AddLexem(lkLiteral, c);
        }
    }

    void ScanCount()
    {
        QChar c;
        while (true) {
            if (!PeekChar(c, 0)) {
                AddErrorAtEnd(svlRegExprMissing, QStringLiteral("}"));
                return;
            }
            // The digit is only peeked at, so that ScanNumber can read the number from its start.
            if (IsDecimalDigit(c)) {
                if (!ScanNumber())
                    return;
                continue;
            }
            ReadChar(c);
            if (IsBlankChar(c))
                continue;
            if (c == QLatin1Char('\''))
                AddError(LineNo, CharNo, svlRegExprIllegalSymbol, quoteArg());
            else if (c == QLatin1Char(','))
                AddLexem(lkMeta, c);
            else if (c == QLatin1Char('}')) {
                AddLexem(lkMeta, c);
                return;
            } else
                AddError(LineNo, CharNo, svlRegExprIllegalSymbol, String(c));
        }
    }

    // False when the source ends inside the number.
    bool ScanNumber()
    {
        QChar c;
        ReadChar(c);
        const int line = LineNo;
        const int at = CharNo;
        String digits(c);
        while (true) {
            if (!PeekChar(c, 0)) {
                AddLexem(lkInteger, digits, line, at);
                AddErrorAtEnd(svlRegExprMissing, QStringLiteral("}"));
                return false;
            }
            if (!IsDecimalDigit(c))
                break;
            ReadChar(c);
            digits += c;
        }
        AddLexem(lkInteger, digits, line, at);
        return true;
    }

    // ---- parser
    bool NextLexem(const TvlLexem*& ALexem)
    {
        if (LexemCursor >= int(LexemList.size()))
            return false;
        ALexem = &LexemList[size_t(LexemCursor++)];
        Current = ALexem;
        return true;
    }
    const TvlLexem* PeekLexem() const { return LexemCursor < int(LexemList.size()) ? &LexemList[size_t(LexemCursor)] : nullptr; }
    static bool IsMeta(const TvlLexem* ALexem, char16_t AChar)
    {
        return ALexem != nullptr && ALexem->LexemKind == lkMeta && ALexem->Text.size() == 1 && ALexem->Text[0] == QChar(AChar);
    }

    void ParseExpression()
    {
        // Linking waits for the whole tree, because counts and references duplicate items while
        // parsing, and is skipped after errors. TTooBig can come from states added by the parser
        // or from edges; the error is placed at the last lexem taken.
        try {
            // The new alternative is filled through a reference, which holds because Tree does not
            // grow again until the call returns.
            for (bool more = true; more;)
                more = ParseAlternative(Tree.emplace_back(), true);
            if (Errors.Count() > 0)
                return;
            for (const TParserAlt& alt : Tree)
                linkAlt(Graph, alt);
            for (const TParserAlt& alt : Tree)
                markFinalAlt(Graph, alt);
        } catch (const TTooBig&) {
            if (Current != nullptr)
                AddErrorAt(*Current, svlRegExprIncorrectParameterQuantifier);
            else
                AddError(0, 0, svlRegExprIncorrectParameterQuantifier);
        }
    }

    // True when another alternative follows.
    bool ParseAlternative(TParserAlt& AAlt, bool ATopLevel)
    {
        // The first lexem is peeked at. A proper one is left for the loop below, while a | or )
        // that leaves the alternative empty is consumed, so that parsing goes on and can report
        // further errors.
        const TvlLexem* first = PeekLexem();
        if (first == nullptr) {
            AddError(0, 0, svlRegExprCantCreateEmptyAlt);
            return false;
        }
        if (IsMeta(first, u'|')) {
            NextLexem(first);
            AddErrorAt(*first, svlRegExprCantCreateEmptyAlt);
            return true;
        }
        if (!ATopLevel && IsMeta(first, u')')) {
            NextLexem(first);
            AddErrorAt(*first, svlRegExprCantCreateEmptyBlock);
            return false;
        }
        // The item that a following quantifier applies to. The pointer leads to the item itself,
        // which stays in place when AAlt.Items grows.
        TParserItem* current = nullptr;
        auto addItem = [&](TItemPtr AItem) {
            AAlt.Items.push_back(std::move(AItem));
            current = AAlt.Items.back().get();
        };
        auto addSimple = [&](std::unique_ptr<TvlRegExprItem> AItem) { addItem(newSimpleItem(Graph, std::move(AItem))); };
        auto enumeration = [](auto item, bool negated) {
            item->Negated = negated;
            return item;
        };
        const TvlLexem* lx = nullptr;
        while (NextLexem(lx)) {
            switch (lx->LexemKind) {
            case lkLiteral: addSimple(std::make_unique<TvlRegExprSymbol>(lx->Text[0])); break;
            case lkAnyChar: addSimple(std::make_unique<TvlRegExprAll>()); break;
            case lkWordChar: addSimple(std::make_unique<TvlRegExprIdLetter>()); break;
            case lkNotWordChar: addSimple(enumeration(std::make_unique<TvlRegExprIdLetter>(), true)); break;
            case lkDigit: addSimple(std::make_unique<TvlRegExprDigit>()); break;
            case lkNotDigit: addSimple(enumeration(std::make_unique<TvlRegExprDigit>(), true)); break;
            case lkSpace: addSimple(std::make_unique<TvlRegExprSpace>()); break;
            case lkNotSpace: addSimple(enumeration(std::make_unique<TvlRegExprSpace>(), true)); break;
            case lkDateSeparator: addSimple(std::make_unique<TvlRegExprDateSeparator>()); break;
            case lkTimeSeparator: addSimple(std::make_unique<TvlRegExprTimeSeparator>()); break;
            case lkBackReference: {
                // The lexer yields 1 to 9 here, so n - 1 is a valid index once n is within Groups.
                // A reference repeats the pattern of the group, not the text it matched: (a|b)\1
                // accepts ab.
                const int n = lx->Text[0].digitValue();
                if (n <= int(Groups.size()))
                    addItem(duplicateItem(Graph, *Groups[size_t(n - 1)]));
                else
                    AddErrorAt(*lx, svlRegExprTooBigReferenceNumber);
                break;
            }
            case lkInteger: AddErrorAt(*lx, svlRegExprIllegalIntegerValue); break;
            case lkMeta: {
                const QChar m = lx->Text[0];
                switch (m.unicode()) {
                case u'(': addItem(ParseGroup()); break;
                case u')':
                    if (!ATopLevel)
                        return false;
                    AddErrorAt(*lx, svlRegExprIllegalSymbol, String(m));
                    break;
                case u'|': return true;
                case u'*':
                case u'+':
                case u'?':
                    // "*" and "+" are refused on an item that may be empty, since the repeat could
                    // run without consuming; "?" adds no loop and is allowed there.
                    if (current == nullptr) {
                        AddErrorAt(*lx, svlRegExprIllegalQuantifier, String(m));
                    } else if (m != QLatin1Char('?') && current->MayBeEmpty()) {
                        AddErrorAt(*lx, m == QLatin1Char('*') ? svlRegExprCantUseStarQuantifier : svlRegExprCantUsePlusQuantifier);
                    } else {
                        const TQuantifier q = m == QLatin1Char('?')   ? TQuantifier::Question
                                              : m == QLatin1Char('*') ? TQuantifier::Star
                                                                      : TQuantifier::Plus;
                        current = ApplyQuantifier(AAlt, current, q);
                    }
                    break;
                case u'[': addItem(ParseClass()); break;
                case u'{':
                    if (current == nullptr) {
                        AddErrorAt(*lx, svlRegExprIncorrectParameterQuantifier);
                    } else {
                        const TvlLexem* brace = lx;
                        int low = 0, high = 0;
                        if (ParseCount(low, high))
                            current = ApplyCount(AAlt, current, low, high, *brace);
                    }
                    break;
                case u'-':
                case u']':
                case u'}': AddErrorAt(*lx, svlRegExprIllegalSymbol, String(m)); break;
                default: break;
                }
                break;
            }
            }
        }
        return false;
    }

    TItemPtr ParseGroup()
    {
        TItemPtr block = newBlockItem(Graph, TQuantifier::Simple);
        // Entered before its content is parsed, so groups are numbered by their opening
        // parentheses, and a reference inside a group copies what has been parsed of it so far.
        Groups.push_back(block);
        for (bool more = true; more;)
            more = ParseAlternative(block->Alternatives.emplace_back(), false);
        return block;
    }

    TParserItem* ApplyQuantifier(TParserAlt& AAlt, TParserItem* ACurrent, TQuantifier AQuantifier)
    {
        // The quantifier is stored in the item itself, so later references to a group copy it as
        // well: in (a)*\1 the second part carries the star too.
        if (ACurrent->HasPlainQuantifier()) {
            ACurrent->Multiplicity = AQuantifier;
            return ACurrent;
        }
        // An item that already has a quantifier is wrapped: a+? becomes an optional block around
        // a+. ACurrent has to be the last item of AAlt, because that slot is moved into the block
        // and then filled with it.
        TItemPtr block = newBlockItem(Graph, AQuantifier);
        block->Alternatives.emplace_back().Items.push_back(std::move(AAlt.Items.back()));
        AAlt.Items.back() = block;
        return block.get();
    }

    TItemPtr ParseClass()
    {
        auto enumeration = std::make_unique<TvlRegExprUserEnumeration>();
        const TvlLexem* l1 = nullptr;
        if (!NextLexem(l1))
            return newSimpleItem(Graph, std::move(enumeration));
        if (IsMeta(l1, u'^')) {
            enumeration->Negated = true;
            if (!NextLexem(l1))
                return newSimpleItem(Graph, std::move(enumeration));
        }
        if (IsMeta(l1, u']')) {
            AddErrorAt(*l1, svlRegExprCantCreateEmptyEnum);
            return newSimpleItem(Graph, std::move(enumeration));
        }
        // l1 is a member not stored yet, l2 the lexem that decides its role. For [a-cx] the hyphen
        // in l2 makes a to c a range, x is read into l1, and the closing bracket in l2 stores x as
        // a single member.
        while (!IsMeta(l1, u']')) {
            const TvlLexem* l2 = nullptr;
            if (!NextLexem(l2))
                break;
            if (IsMeta(l2, u'-')) {
                const TvlLexem* l3 = nullptr;
                if (!NextLexem(l3))
                    break;
                // The ends must rise: [a-a] is refused just as [c-a] is.
                if (l1->Text[0].unicode() < l3->Text[0].unicode())
                    enumeration->Members.push_back(std::make_unique<TvlRegExprSubrange>(l1->Text[0], l3->Text[0]));
                else
                    AddErrorAt(*l3, svlRegExprSubrangeOrder);
                if (!NextLexem(l1))
                    break;
                // The end of one range cannot begin another, so a hyphen right after a range is an
                // error, as the second one in [a-c-e].
                while (IsMeta(l1, u'-')) {
                    AddErrorAt(*l1, svlRegExprIllegalSymbol, QStringLiteral("-"));
                    if (!NextLexem(l1))
                        break;
                }
                continue;
            }
            enumeration->Members.push_back(ClassMember(*l1));
            l1 = l2;
        }
        return newSimpleItem(Graph, std::move(enumeration));
    }

    static std::unique_ptr<TvlRegExprItem> ClassMember(const TvlLexem& ALexem)
    {
        auto negated = [](auto item) {
            item->Negated = true;
            return item;
        };
        switch (ALexem.LexemKind) {
        case lkAnyChar: return std::make_unique<TvlRegExprAll>();
        case lkWordChar: return std::make_unique<TvlRegExprIdLetter>();
        case lkNotWordChar: return negated(std::make_unique<TvlRegExprIdLetter>());
        case lkDigit: return std::make_unique<TvlRegExprDigit>();
        case lkNotDigit: return negated(std::make_unique<TvlRegExprDigit>());
        case lkSpace: return std::make_unique<TvlRegExprSpace>();
        case lkNotSpace: return negated(std::make_unique<TvlRegExprSpace>());
        case lkDateSeparator: return std::make_unique<TvlRegExprDateSeparator>();
        case lkTimeSeparator: return std::make_unique<TvlRegExprTimeSeparator>();
        // Whatever has no case of its own is taken by its character, so \1 inside a class is the
        // digit 1.
        default: return std::make_unique<TvlRegExprSymbol>(ALexem.Text[0]);
        }
    }

    // A count's number: beyond the bound (or beyond an integer) it is refused.
    bool ReadCountNumber(const TvlLexem* ALexem, int& AValue)
    {
        if (ALexem == nullptr || ALexem->LexemKind != lkInteger)
            return false;
        bool ok = false;
        // The bound holds for each number alone; nested counts multiply and are held by the state
        // limit in TGraph::Add.
        AValue = ALexem->Text.toInt(&ok);
        return ok && AValue <= TvlRegExpr::MaxCount;
    }

    // After "{": n, "n," or "n,m" (m >= n), then "}"; m = -1 for no bound.
    bool ParseCount(int& AN, int& AM)
    {
        const TvlLexem* lx = nullptr;
        bool ok = NextLexem(lx) && ReadCountNumber(lx, AN);
        if (ok && NextLexem(lx)) {
            if (IsMeta(lx, u'}')) {
                AM = AN;
                return true;
            }
            if (IsMeta(lx, u',') && NextLexem(lx)) {
                if (IsMeta(lx, u'}')) {
                    AM = -1;
                    return true;
                }
                // Each test runs only if those before it held, so on failure lx is the lexem that
                // did not fit and the error is placed there. In {3,2} that is the 2.
                ok = ReadCountNumber(lx, AM) && AM >= AN && NextLexem(lx) && IsMeta(lx, u'}');
                if (ok)
                    return true;
            }
        }
        if (lx != nullptr)
            AddErrorAt(*lx, svlRegExprIncorrectParameterQuantifier);
        else
            AddError(0, 0, svlRegExprIncorrectParameterQuantifier);
        // the rest of these braces says nothing more
        while (!IsMeta(lx, u'}') && NextLexem(lx)) {
        }
        return false;
    }

    TParserItem* ApplyCount(TParserAlt& AAlt, TParserItem* ACurrent, int AN, int AM, const TvlLexem& ABrace)
    {
        // An item with "?" or "*" takes no count, while one with "+" does.
        if (ACurrent->AllowsAbsence()) {
            AddErrorAt(ABrace, svlRegExprCantUseParameterQuantifier);
            return ACurrent;
        }
        // An open count repeats a copy as "*" would: one that may be empty
        // would loop without consuming anything.
        if (AM < 0 && ACurrent->MayBeEmpty()) {
            AddErrorAt(ABrace, svlRegExprCantUseStarQuantifier);
            return ACurrent;
        }
        const TParserItem& x = *ACurrent;
        TItemPtr block = newBlockItem(Graph, TQuantifier::Simple);
        // The block gets nothing but copies of x. For x{0} it gets none, and the empty alternative
        // matches the empty text.
        TParserAlt& alt = block->Alternatives.emplace_back();
        for (int i = 0; i < AN; ++i)
            alt.Items.push_back(duplicateItem(Graph, x));
        if (AM < 0) {
            // The star goes on one more copy after the required ones: x{2,} becomes x x x*.
            TItemPtr star = duplicateItem(Graph, x);
            star->Multiplicity = TQuantifier::Star;
            alt.Items.push_back(star);
        } else if (AN < AM) {
            // the optional chain, built from its innermost link outwards
            TItemPtr chain = duplicateItem(Graph, x);
            chain->Multiplicity = TQuantifier::Question;
            // For x{2,4} the chain starts as x?, the loop runs once with d = 2 and makes (x x?)?,
            // and the block becomes x x (x x?)?. Set side by side instead, the optional copies
            // would each need edges to all later ones.
            for (int d = AM - 2; d >= AN; --d) {
                TItemPtr link = newBlockItem(Graph, TQuantifier::Question);
                TParserAlt& linkAlt = link->Alternatives.emplace_back();
                linkAlt.Items.push_back(duplicateItem(Graph, x));
                linkAlt.Items.push_back(chain);
                chain = link;
            }
            alt.Items.push_back(chain);
        }
        // The block replaces the item in the tree but not in Groups, so in (a){3}\1 the reference
        // adds one a, not three. x may no longer be used after this, since the slot could hold its
        // last owner.
        AAlt.Items.back() = block;
        return block.get();
    }
};

// ---- the expression -----------------------------------------------------------------------

TvlRegExpr::TvlRegExpr() = default;

// Defined here because destroying the automaton needs its complete class, which is declared in
// this file.
TvlRegExpr::~TvlRegExpr() = default;

void TvlRegExpr::Discard()
{
    // Source, errors and automaton go together, so nothing of the earlier mask remains if the next
    // build fails.
    FSource.reset();
    FErrorList.Clear();
    FAutomaton.reset();
    FBuilt = false;
}

void TvlRegExpr::RaiseErrors()
{
    // The exception gets the address of this object's own list, which Discard empties.
    throw EvlRegExprError(&FErrorList);
}

// Replaces the present mask. Errors leave by exception, and FBuilt is set near the end, so after a
// failed rebuild the stepping methods raise instead of using the earlier mask.
void TvlRegExpr::BuildFromStream(TStream* AStream)
{
    if (FFirstBuild)
        FFirstBuild = false;
    else
        Discard();
    FSource = std::make_unique<TMemoryStream>();
    try {
        // A null stream is turned into an exception, so it ends in the same error entry as a
        // failed read.
        if (AStream == nullptr)
            throw EStreamError(String());
        const int64_t size = AStream->Size();
        // Every state of the automaton takes at least one character of the
        // source, and no escape or quantifier is this long: a larger source
        // could never be built, so it is not read into memory either.
        if (size > int64_t(MaxStates) * 16)
            throw TTooBig{};
        // The source is read from the beginning of the stream, wherever the caller left its
        // position.
        AStream->SetPosition(0);
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        AStream->ReadBuffer(bytes.data(), size);
        FSource->WriteBuffer(bytes.constData(), size);
    } catch (const Exception&) {
        FErrorList.Append(std::make_unique<TvlRegExprError>(0, 0, GetResourceString(svlRegExprNotAssignedSourceStream)));
        RaiseErrors();
    } catch (const TTooBig&) {
        FErrorList.Append(std::make_unique<TvlRegExprError>(0, 0, GetResourceString(svlRegExprIncorrectParameterQuantifier)));
        RaiseErrors();
    }
    QByteArray bytes(qsizetype(FSource->Size()), Qt::Uninitialized);
    FSource->SetPosition(0);
    FSource->ReadBuffer(bytes.data(), bytes.size());
    const String text = String::fromUtf8(bytes);
    // An empty text passes this test too, so it is refused together with one made of blanks.
    if (std::all_of(text.begin(), text.end(), IsBlankChar)) {
        FErrorList.Append(std::make_unique<TvlRegExprError>(0, 0, GetResourceString(svlRegExprEmptySourceStream)));
        RaiseErrors();
    }
    TvlRegExprBuild build(text, FErrorList);
    build.ScanSource();
    // Scanner errors end the build here, which also keeps the parser from recursing into groups
    // nested deeper than MaxNesting.
    if (FErrorList.Count() > 0)
        RaiseErrors();
    build.ParseExpression();
    if (FErrorList.Count() == 0) {
        try {
            // The closures are made from the finished edges, so this has to follow
            // ParseExpression, and it has to come before the first step, which reads them.
            if (!computeClosures(build.Graph))
                FErrorList.Append(std::make_unique<TvlRegExprError>(0, 0, GetResourceString(svlRegExprCantUseStarQuantifier)));
        } catch (const TTooBig&) {
            FErrorList.Append(std::make_unique<TvlRegExprError>(0, 0, GetResourceString(svlRegExprIncorrectParameterQuantifier)));
        }
    }
    if (FErrorList.Count() > 0)
        RaiseErrors();
    // The initial state leads to every alternative's beginning; the empty
    // text is complete when some alternative may be empty as a whole.
    TGraph& graph = build.Graph;
    // Added directly, without Add and its limit, and after the closures are made. That order does
    // no harm: the state is no block and no edge leads to it, so it belongs in no closure.
    const int initial = int(graph.States.size());
    graph.States.emplace_back();
    for (const TParserAlt& alt : build.Tree)
        forLeadingItems(alt, [&](const TParserItem& lead) { graph.States[size_t(initial)].Next.push_back(lead.Entry()); });
    graph.States[size_t(initial)].Accepting =
        std::any_of(build.Tree.begin(), build.Tree.end(), TParserItem::AllMayBeEmpty);
    FAutomaton = std::make_unique<TvlRegExprAutomat>(std::move(graph), std::move(build.Tree), initial, this);
    // Set before the fixed characters are inserted, so that a handler called for them can already
    // use the methods that require a build.
    FBuilt = true;
    if (FAutoComplete)
        FAutomaton->InsertFixedChars();
}

TStream* TvlRegExpr::SourceStream() const
{
    // FSource can also be filled after a failed build, but is not handed out then. The stream
    // belongs to this object and goes away with the next build.
    return FBuilt ? FSource.get() : nullptr;
}

void TvlRegExpr::CheckBuilt() const
{
    if (!FBuilt)
        throw EvlEditError(GetResourceString(svlRegExprNotCompiled));
}

bool TvlRegExpr::StepForward(QChar& ACh)
{
    CheckBuilt();
    const bool accepted = FAutomaton->StepForward(ACh, IgnoreCase);
    // The insertions are reported before this method returns, so the host hears of the fixed
    // characters that follow before it learns that ACh itself was accepted.
    if (accepted && !FAutomaton->AtFinal() && FAutoComplete)
        FAutomaton->InsertFixedChars();
    return accepted;
}

void TvlRegExpr::StepText(const String& AText, String& AAccepted)
{
    CheckBuilt();
    // AAccepted is emptied before AText is read, so the two must be different strings. The steps
    // go on from the present position, without a restart.
    AAccepted.clear();
    for (const QChar c : AText) {
        // Refused characters are skipped. Accepted ones are returned as given, not in the mask's
        // case, because the automaton changes the copy. No fixed characters are inserted here,
        // even with completion on.
        QChar copy = c;
        if (FAutomaton->StepForward(copy, IgnoreCase))
            AAccepted += c;
    }
}

bool TvlRegExpr::StepBack()
{
    CheckBuilt();
    // Inserted characters go first, each reported through DoAutoRemove; the one taken back after
    // them is not reported. For \d-\d, after a typed 1 and its inserted hyphen, one call takes
    // back both.
    if (FAutoComplete)
        FAutomaton->RemoveFixedChars();
    return FAutomaton->StepBack();
}

void TvlRegExpr::Restart()
{
    CheckBuilt();
    // Resets the position alone: fixed characters at the beginning of the mask are not inserted
    // anew.
    FAutomaton->Restart();
}

bool TvlRegExpr::AtFinal() const
{
    CheckBuilt();
    return FAutomaton->AtFinal();
}

bool TvlRegExpr::AtStart() const
{
    CheckBuilt();
    return FAutomaton->AtStart();
}

void TvlRegExpr::SetAutoComplete(bool AValue)
{
    FAutoComplete = AValue;
    // Switching completion on in the middle of a text inserts from the present position at once;
    // switching it off takes nothing back.
    if (FBuilt && AValue)
        FAutomaton->InsertFixedChars();
}

int TvlRegExpr::StateCount() const
{
    // Without an automaton this answers 0 instead of raising, as ReachedCount does. The number
    // includes the block states and the initial state.
    return FAutomaton != nullptr ? FAutomaton->StateCount() : 0;
}

int TvlRegExpr::ReachedCount() const
{
    return FAutomaton != nullptr ? FAutomaton->ReachedCount() : 0;
}

void TvlRegExpr::DoAutoInsert(QChar ACh)
{
    // The handler is optional; without one the automaton still moves on past the character.
    if (OnAutoInsert)
        OnAutoInsert(ACh);
}

void TvlRegExpr::DoAutoRemove()
{
    if (OnAutoRemove)
        OnAutoRemove();
}
