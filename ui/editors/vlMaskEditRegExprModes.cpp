// vlMaskEditRegExprModes.cpp - the expression masks' modes. The text left
// of the caret has been fed through the automaton; a character is typed
// only when the automaton takes it, and a rest after the caret that can no
// longer follow is cut off. The extended mode also types the characters
// the expression leaves no choice about, and treats a typed character with
// the forced ones after it as one piece for the caret, Delete and Backspace.
#include <QByteArray>
#include <algorithm>

#include "platform/rtl/Stream.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlMaskEdit.h"

namespace {

// Keeps the editor's text in step with an automaton by splitting it at the caret into FHeadText,
// already fed, and FTailText, still to come. A key first renews the split, then tries its change
// on the automaton and cuts the tail if that can no longer follow. In the plain mode a key method
// that returns true leaves the edit to the inner edit; the extended mode types and deletes by
// itself and returns false. It finds the forced characters of a step in FForcedText. FormatText
// and groupBoundaries move the shared automaton, so the head must be fed again after them.
const QChar kBackspace(char16_t(8));

// A bad expression leaves here as EvlRegExprError; CompileMask turns it into a message and
// freshAutomaton into a null result.
void buildFrom(TvlRegExpr& AExpr, const String& AMask)
{
    TMemoryStream stream;
    const QByteArray bytes = AMask.toUtf8();
    stream.WriteBuffer(bytes.constData(), bytes.size());
    AExpr.BuildFromStream(&stream);
}

// Automatic insertion off for a scope, and back as it was on the way out
// without inserting anything then.
class TInsertionOff {
public:
    explicit TInsertionOff(TvlRegExpr& AExpr) : FExpr(AExpr), FWas(AExpr.AutoComplete())
    {
        AExpr.SetAutoCompleteQuiet(false);
    }
    // Runs on early returns and exceptions too. Scopes may nest: an inner one, as in feed, finds
    // insertion off and puts back off, and the outermost restores the first state.
    ~TInsertionOff() { FExpr.SetAutoCompleteQuiet(FWas); }
    // A copy would restore the setting a second time, at the wrong moment.
    TInsertionOff(const TInsertionOff&) = delete;
    TInsertionOff& operator=(const TInsertionOff&) = delete;

private:
    TvlRegExpr& FExpr;
    bool FWas;
};

}  // namespace

// ------------------------------------------------------------ regular-expression mode

TvlMaskEditRegExprMode::TvlMaskEditRegExprMode(TvlCustomMaskEdit* AEdit, TvlCustomMaskEditProperties* AProperties)
    : TvlMaskEditCustomMode(AEdit, AProperties), FAutomaton(std::make_unique<TvlRegExpr>())
{
    FAutomaton->IgnoreCase = Properties()->CaseInsensitive();
}

TvlMaskEditRegExprMode::~TvlMaskEditRegExprMode() = default;

// May be const although stepping changes the automaton, because a const method fixes the pointer
// and not what it points to.
TvlRegExpr& TvlMaskEditRegExprMode::automaton() const
{
    // The settings may have changed since the last key: read them each time.
    FAutomaton->IgnoreCase = Properties()->CaseInsensitive();
    return *FAutomaton;
}

// IsBuilt alone is not enough: a blank mask returns early from CompileMask and leaves the
// automaton of the mask before it in place.
bool TvlMaskEditRegExprMode::isCompiled() const { return !IsBlankMask(FCompiledMask) && FAutomaton->IsBuilt(); }

// Builds a separate automaton from the current mask, so that a whole text can be checked without
// moving the one that stands at the caret. Null means a blank or faulty mask.
std::unique_ptr<TvlRegExpr> TvlMaskEditRegExprMode::freshAutomaton() const
{
    if (IsBlankMask(FCompiledMask))
        return nullptr;
    auto result = std::make_unique<TvlRegExpr>();
    result->IgnoreCase = Properties()->CaseInsensitive();
    try {
        buildFrom(*result, FCompiledMask);
    } catch (const EvlRegExprError&) {
        return nullptr;
    }
    return result;
}

// Takes one character without collecting forced ones; used where the text already contains them.
// AChar is a copy, so the caller's character stays as it was.
bool TvlMaskEditRegExprMode::feed(QChar AChar) const
{
    TvlRegExpr& expr = automaton();
    const TInsertionOff off(expr);
    return expr.StepForward(AChar);
}

// ACount must match the characters fed before, or the automaton no longer stands where the split
// says.
void TvlMaskEditRegExprMode::stepBack(int ACount) const
{
    TvlRegExpr& expr = automaton();
    const TInsertionOff off(expr);
    for (int i = 0; i < ACount; ++i)
        expr.StepBack();
}

void TvlMaskEditRegExprMode::refeedHead() const
{
    if (!isCompiled())
        return;
    TvlRegExpr& expr = automaton();
    // The head already contains its forced characters; with insertion on they would come a second
    // time.
    const TInsertionOff off(expr);
    expr.Restart();
    for (QChar c : FHeadText)
        expr.StepForward(c);
}

void TvlMaskEditRegExprMode::CompileMask(const String& AMask)
{
    FCompiledMask = AMask;
    // The old split belongs to the old expression. It is emptied, and the flag makes the next
    // Resync feed the text again.
    FHeadText.clear();
    FTailText.clear();
    FResyncNeeded = true;
    if (IsBlankMask(AMask))
        return;
    try {
        buildFrom(automaton(), AMask);
    } catch (const EvlRegExprError& e) {
        String message = GetResourceString(vlEditConsts::svlMaskEditRegExprError);
        // The message gets one line for each error the expression produced.
        for (int i = 0; i < e.ErrorList->Count(); ++i)
            message += QStringLiteral("\r\n") + e.ErrorList->Items(i)->FullText();
        throw EvlMaskEditError(message);
    }
}

void TvlMaskEditRegExprMode::Resync()
{
    if (!HasEditor() || !isCompiled())
        return;
    const String text = EditText();
    const int caret = std::clamp(CaretPos(), 0, int(text.size()));
    // Beyond the two reasons to rebuild, a split that no longer matches the
    // editor's text or caret (a paste, an undo, a key the mode let through
    // that did something else) is rebuilt too rather than trusted.
    const bool lost = FHeadText + FTailText != text || int(FHeadText.size()) != caret;
    if (!FResyncNeeded && !lost)
        return;
    FResyncNeeded = false;
    // The whole text starts as tail and is moved over one character at a time: "12-34" with the
    // caret at 2 ends as head "12" and tail "-34".
    automaton().Restart();
    FTailText = text;
    FHeadText.clear();
    for (int i = 0; i < caret; ++i)
        MoveOneRight();
}

// Feeds the tail on trial and takes back exactly the steps that succeeded, so the automaton ends
// behind the head again. If the second character is refused, one step is undone. An empty tail
// fits.
bool TvlMaskEditRegExprMode::TailFits() const
{
    int fed = 0;
    bool fits = true;
    for (const QChar c : FTailText) {
        if (!feed(c)) {
            fits = false;
            break;
        }
        ++fed;
    }
    stepBack(fed);
    return fits;
}

void TvlMaskEditRegExprMode::TruncateTail()
{
    String text = EditText();
    // The tail is expected to begin at the selection start in the editor. With "12345", start 2
    // and tail "345", the text becomes "12" with the caret at 2.
    const int start = std::clamp(SelStart(), 0, int(text.size()));
    text.remove(start, FTailText.size());
    SetInnerEditDisplayValue(text);
    InternalSetSelStart(int(text.size()));
    // Emptied last, because its length says how much to remove.
    FTailText.clear();
}

void TvlMaskEditRegExprMode::MoveOneLeft()
{
    if (FHeadText.isEmpty())
        return;
    stepBack();
    FTailText.prepend(FHeadText.back());
    FHeadText.chop(1);
}

void TvlMaskEditRegExprMode::MoveOneRight()
{
    if (FTailText.isEmpty())
        return;
    // The result is not tested: the character changes sides either way, so head and tail together
    // still give the text.
    feed(FTailText.front());
    FHeadText += FTailText.front();
    FTailText.remove(0, 1);
}

// Takes the selection out of the split but leaves the editor's text alone. Afterwards the
// automaton stands at the selection start, ready to try what should replace it.
void TvlMaskEditRegExprMode::CutSelection()
{
    const int start = SelStart();
    const int length = SelLength();
    FSelectedText.clear();
    // With the caret at the left end the selection is the front of the tail, and the automaton
    // need not move.
    if (start == int(FHeadText.size())) {
        FSelectedText = FTailText.left(length);
        FTailText.remove(0, length);
        FSelectionFromTail = true;
    } else if (int(FHeadText.size()) == start + length) {
        // With the caret at the right end the selection is the last part of the head and has been
        // fed, so the steps are undone: head "abc" with "bc" selected becomes "a" after two steps
        // back.
        FSelectedText = FHeadText.right(length);
        FHeadText.chop(length);
        stepBack(length);
        FSelectionFromTail = false;
    }
}

void TvlMaskEditRegExprMode::RestoreSelection()
{
    // A piece from the tail was not fed and is just put back; one from the head must be fed again.
    if (FSelectionFromTail) {
        FTailText.prepend(FSelectedText);
        return;
    }
    for (const QChar c : FSelectedText) {
        feed(c);
        FHeadText += c;
    }
}

bool TvlMaskEditRegExprMode::KeyChar(QChar& AChar)
{
    Resync();
    if (!isCompiled())
        return false;
    // Remembered now, because the keys sent below remove the selection.
    const bool selected = SelLength() > 0;
    if (selected)
        CutSelection();
    bool result = false;
    QChar c = AChar;
    if (feed(c)) {
        AChar = c;
        FHeadText += c;
        result = true;
        if (!TailFits()) {
            if (selected) {
                // The selection goes and the character comes now, so that
                // the rest can be cut behind them.
                SendKeyDown(VK_DELETE, TShiftState{});
                SendChar(c);
                // The character has been sent already; returning true would have the inner edit
                // type it again.
                result = false;
            }
            // Without a selection the cut comes before the inner edit types the character, so the
            // caret is then at the end of the text.
            TruncateTail();
        }
    } else {
        // A refused character must leave the split as it was. Without a selection the piece is
        // empty and nothing changes.
        RestoreSelection();
    }
    FSelectedText.clear();
    if (!result)
        MaskBeep();
    return result;
}

void TvlMaskEditRegExprMode::sendRemoveKey(bool ABackspace)
{
    // The inner edit gets Backspace as a character but Delete as a key press.
    if (ABackspace)
        SendChar(kBackspace);
    else
        SendKeyDown(VK_DELETE, TShiftState{});
}

bool TvlMaskEditRegExprMode::removeKey(bool ABackspace)
{
    Resync();
    bool result = true;
    if (SelLength() > 0) {
        CutSelection();
        // If the rest still fits, the inner edit removes the selection itself. If not, it goes
        // first, so that the selection start marks where the tail to cut begins.
        if (!TailFits()) {
            sendRemoveKey(ABackspace);
            TruncateTail();
            result = false;
        }
    } else if (ABackspace && !FHeadText.isEmpty()) {
        // The automaton leaves the character before the tail is tried, since the test must start
        // from the shorter head.
        stepBack();
        // The inner edit removes this character whether the rest fits or
        // is cut: the split follows it in both cases.
        FHeadText.chop(1);
        if (!TailFits())
            TruncateTail();
    } else if (!ABackspace && !FTailText.isEmpty()) {
        FTailText.remove(0, 1);
        if (!TailFits()) {
            // Cut behind the character the inner edit is about to delete.
            TruncateTail();
            // Stepping back leaves one character for the inner edit to delete. With "1234" and the
            // caret behind the 1, the tail is "34" and two characters are cut from the caret on;
            // "14" remains, the caret goes before the 4, and Delete leaves "1".
            const int start = SelStart();
            if (start > 0)
                InternalSetSelStart(start - 1);
        }
    }
    FSelectedText.clear();
    if (!result)
        MaskBeep();
    return result;
}

bool TvlMaskEditRegExprMode::KeyBackspace() { return removeKey(true); }

bool TvlMaskEditRegExprMode::KeyDelete() { return removeKey(false); }

bool TvlMaskEditRegExprMode::KeyLeft()
{
    Resync();
    if (FHeadText.isEmpty())
        return true;
    // The inner edit moves the real caret; here the split is moved to match. A selection 2 to 5
    // with the caret at 5 collapses to 2, which takes three moves, while Shift or no selection
    // takes one.
    const int start = SelStart();
    const int length = SelLength();
    const int caret = CaretPos();
    const bool shift = ShiftSelecting();
    if (length == 0)
        MoveOneLeft();
    else if (!shift && caret == start + length)
        for (int i = 0; i < length; ++i)
            MoveOneLeft();
    else if (!shift && caret == start) {
        // The caret already stands where the selection collapses.
    } else
        MoveOneLeft();
    return true;
}

bool TvlMaskEditRegExprMode::KeyRight()
{
    Resync();
    if (FTailText.isEmpty())
        return true;
    const int start = SelStart();
    const int length = SelLength();
    const int caret = CaretPos();
    const bool shift = ShiftSelecting();
    // The mirror of KeyLeft: the caret jumps from the left end over the whole selection, so its
    // full length is fed.
    if (length > 0 && !shift && caret == start)
        for (int i = 0; i < length; ++i)
            MoveOneRight();
    else if (length > 0 && !shift && caret == start + length) {
        // The caret already stands where the selection collapses.
    } else
        MoveOneRight();
    return true;
}

bool TvlMaskEditRegExprMode::KeyHome()
{
    Resync();
    FTailText = FHeadText + FTailText;
    FHeadText.clear();
    // Restarting replaces stepping back through the whole head.
    if (isCompiled())
        automaton().Restart();
    return true;
}

bool TvlMaskEditRegExprMode::KeyEnd()
{
    Resync();
    while (!FTailText.isEmpty())
        MoveOneRight();
    return true;
}

// The head takes in the whole text, just as with the caret at the end.
void TvlMaskEditRegExprMode::AllSelected() { KeyEnd(); }

bool TvlMaskEditRegExprMode::IsCaretAtStart() const { return SelStart() == 0; }

bool TvlMaskEditRegExprMode::IsCaretAtEnd() const { return SelStart() == int(EditText().size()); }

void TvlMaskEditRegExprMode::TextAssigned(const String& AText)
{
    FHeadText.clear();
    FTailText = AText;
    if (!isCompiled())
        return;
    automaton().Restart();
    // After a paste the head reaches to the end of the pasted piece: selection start 2 and length
    // 3 feed five characters, or fewer if the text is shorter. Other assignments leave everything
    // in the tail.
    if (FPasteLength >= 1 && !AText.isEmpty()) {
        const int fed = std::clamp(SelStart() + FPasteLength, 0, int(AText.size()));
        for (int i = 0; i < fed; ++i)
            MoveOneRight();
        // Reset so that the next assignment is not taken for a paste.
        FPasteLength = 0;
    }
}

void TvlMaskEditRegExprMode::SyncEditValue()
{
    TvlMaskEditCustomMode::SyncEditValue();
    if (!HasEditor())
        return;
    const String text = EditText();
    InternalSetSelStart(int(text.size()));
    FHeadText = text;
    FTailText.clear();
    // The base method may have called FormatText, which moves the automaton, so the head is fed
    // again from the start.
    refeedHead();
    // Has to come after the base call, since FormatText sets the flag.
    FResyncNeeded = false;
}

String TvlMaskEditRegExprMode::FormatText(const String& AText, bool) const
{
    if (!isCompiled())
        return String();
    TvlRegExpr& expr = automaton();
    const TInsertionOff off(expr);
    expr.Restart();
    String accepted;
    expr.StepText(AText, accepted);
    // The automaton no longer stands after HeadText.
    FResyncNeeded = true;
    return accepted;
}

bool TvlMaskEditRegExprMode::isAcceptedText(TvlRegExpr& AAutomaton, const String& AText) const
{
    for (QChar c : AText)
        if (!AAutomaton.StepForward(c))
            return false;
    // IgnoreMaskBlank lets an unfinished text pass, but not one with a refused character.
    return Properties()->IgnoreMaskBlank() || AAutomaton.AtFinal();
}

bool TvlMaskEditRegExprMode::IsTextComplete(const String& AText) const
{
    if (AText.isEmpty())
        return true;
    const std::unique_ptr<TvlRegExpr> fresh = freshAutomaton();
    return fresh != nullptr && isAcceptedText(*fresh, AText);
}

// ------------------------------------------------------------ extended mode

TvlMaskEditRegExprExMode::TvlMaskEditRegExprExMode(TvlCustomMaskEdit* AEdit,
                                                   TvlCustomMaskEditProperties* AProperties)
    : TvlMaskEditRegExprMode(AEdit, AProperties)
{
    // Both handlers are set before insertion is switched on, so that nothing inserted by that call
    // is lost.
    FAutomaton->OnAutoInsert = TDelegate<void(QChar)>(this, &TvlMaskEditRegExprExMode::autoInsert);
    FAutomaton->OnAutoRemove = TDelegate<void()>(this, &TvlMaskEditRegExprExMode::autoRemove);
    FAutomaton->SetAutoComplete(true);
}

void TvlMaskEditRegExprExMode::CompileMask(const String& AMask)
{
    // Emptied before the build, because the build adds to FForcedText; a leftover would end up in
    // the blank text. If the build throws, the blank text stays empty.
    FForcedText.clear();
    FForcedBackCount = 0;
    FBlankForcedText.clear();
    TvlMaskEditRegExprMode::CompileMask(AMask);
    if (IsBlankMask(AMask))
        return;
    // The build inserted what is forced at the start.
    FBlankForcedText = FForcedText;
    FEditValuePending = !HasEditor();
}

String TvlMaskEditRegExprExMode::GetBlankText() const { return isCompiled() ? FBlankForcedText : String(); }

String TvlMaskEditRegExprExMode::FormatText(const String& AText, bool ATextHasLiterals) const
{
    if (!isCompiled())
        return String();
    String result = TvlMaskEditRegExprMode::FormatText(AText, ATextHasLiterals);
    // The base method ran with insertion off. Switching it on now brings what is forced behind the
    // accepted text: with \d\d-\d\d, "12" becomes "12-".
    FForcedText.clear();
    automaton().SetAutoComplete(true);
    result += FForcedText;
    FForcedText.clear();
    return result;
}

bool TvlMaskEditRegExprExMode::IsTextComplete(const String& AText) const
{
    // The blank text passes although the automaton need not have reached a final state.
    if (isCompiled() && AText == FBlankForcedText)
        return true;
    return TvlMaskEditRegExprMode::IsTextComplete(AText);
}

void TvlMaskEditRegExprExMode::ApplyPendingEditValue()
{
    if (!FEditValuePending)
        return;
    FEditValuePending = false;
    SetEditValue(Variant(FBlankForcedText));
}

// Lists the positions where the caret may stand, in rising order from 0; a piece is one character
// with the forced ones behind it. For \d\d-\d\d and "12-34" the 2 brings the dash, so the result
// is 0, 1, 3, 4, 5. The list ends early where the text stops following the expression.
std::vector<int> TvlMaskEditRegExprExMode::groupBoundaries(const String& AText) const
{
    std::vector<int> result{0};
    if (!isCompiled())
        return result;
    TvlRegExpr& expr = automaton();
    const Qt::CaseSensitivity sensitivity = expr.IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    expr.Restart();
    int position = 0;
    while (position < int(AText.size())) {
        FForcedText.clear();
        QChar c = AText[position];
        if (!expr.StepForward(c))
            break;
        // A text without the forced characters the expression puts here
        // (a value from elsewhere) is accepted only up to them.
        if (QStringView(AText).mid(position + 1, FForcedText.size()).compare(FForcedText, sensitivity) != 0)
            break;
        position += 1 + int(FForcedText.size());
        result.push_back(position);
    }
    FForcedText.clear();
    // The automaton now stands somewhere in AText and no longer behind the head.
    FResyncNeeded = true;
    return result;
}

// Sets both halves and feeds the head, which also repairs the automaton after groupBoundaries.
void TvlMaskEditRegExprExMode::placeHead(const String& AText, int APosition)
{
    FHeadText = AText.left(APosition);
    FTailText = AText.mid(APosition);
    refeedHead();
    FResyncNeeded = false;
}

void TvlMaskEditRegExprExMode::ExResync()
{
    FForcedText.clear();
    FForcedBackCount = 0;
    if (!HasEditor() || !isCompiled())
        return;
    // The split is worked out afresh each time: the caret may stand only
    // between pieces, so one inside a piece moves to its end and a
    // selection grows to whole pieces.
    const String text = EditText();
    const std::vector<int> bounds = groupBoundaries(text);
    const int start = SelStart();
    const int length = SelLength();
    // With boundaries 0, 1, 3, 4, 5 position 2 gives 3. A position behind the last boundary gives
    // the last one.
    auto atOrAfter = [&bounds](int APosition) {
        const auto it = std::lower_bound(bounds.begin(), bounds.end(), APosition);
        return it == bounds.end() ? bounds.back() : *it;
    };
    // The counterpart to the left: position 2 gives 1.
    auto atOrBefore = [&bounds](int APosition) {
        const auto it = std::upper_bound(bounds.begin(), bounds.end(), APosition);
        return it == bounds.begin() ? 0 : *(it - 1);
    };
    int newStart = start;
    int newEnd = start + length;
    if (length == 0) {
        newStart = newEnd = atOrAfter(start);
    } else {
        // A selection from 2 to 4 in "12-34" grows to 1 to 4, so that the 2 and its dash stay
        // together.
        newStart = atOrBefore(start);
        newEnd = std::max(newStart, atOrAfter(start + length));
    }
    if (newStart != start || newEnd != start + length) {
        InternalSetSelStart(newStart);
        if (newEnd > newStart)
            InternalSetSelLength(newEnd - newStart);
    }
    // The head ends at the selection start, so CutSelection finds the selection at the front of
    // the tail here.
    placeHead(text, newStart);
}

// Moves a caret or selection that starts at 0 behind the prefix forced at the start of the text,
// so that typing and deleting leave the prefix alone. With a prefix of one character, a selection
// 0 to 5 becomes 1 to 5.
void TvlMaskEditRegExprExMode::skipForcedPrefix()
{
    const String& prefix = FBlankForcedText;
    if (SelStart() != 0 || prefix.isEmpty())
        return;
    const String text = EditText();
    const Qt::CaseSensitivity sensitivity = automaton().IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (!text.startsWith(prefix, sensitivity))
        return;
    // The selection starts at 0 here, so its length is also its end.
    const int end = SelLength();
    const int skip = int(prefix.size());
    InternalSetSelStart(skip);
    if (end > skip)
        InternalSetSelLength(end - skip);
    placeHead(text, skip);
}

void TvlMaskEditRegExprExMode::RefitTail()
{
    TvlRegExpr& expr = automaton();
    int steps = 0;
    for (const QChar c : FTailText) {
        if (!feed(c))
            break;
        ++steps;
    }
    // More is typed only if the tail was taken whole and insertion is on; KeyChar switches it off
    // around this call.
    if (expr.AutoComplete() && steps == int(FTailText.size())) {
        // What the shorter text now forces after its end is typed as well.
        FForcedText.clear();
        expr.SetAutoComplete(true);
        const String forced = FForcedText;
        FForcedText.clear();
        if (!forced.isEmpty()) {
            InternalSetSelStart(int(EditText().size()));
            for (const QChar f : forced)
                SendChar(f);
            FTailText += forced;
            // The automaton has passed the forced characters too, so they count among the steps to
            // undo.
            steps += int(forced.size());
        }
    }
    stepBack(steps);
    // Typing at the end moved the caret; it goes back to the end of the head.
    InternalSetSelStart(int(FHeadText.size()));
}

void TvlMaskEditRegExprExMode::refitOrTruncate()
{
    if (TailFits())
        RefitTail();
    else
        TruncateTail();
}

// Returns true when the key has been dealt with, which includes a selection that covered nothing
// but the forced prefix.
bool TvlMaskEditRegExprExMode::removeSelection(bool ABackspace)
{
    if (SelLength() == 0)
        return false;
    skipForcedPrefix();
    if (SelLength() == 0) {
        MaskBeep();  // only the forced prefix was selected
        return true;
    }
    // The order matters: CutSelection reads the selection that the key then removes, and the refit
    // reads the text that the key leaves behind.
    CutSelection();
    sendRemoveKey(ABackspace);
    FSelectedText.clear();
    refitOrTruncate();
    return true;
}

bool TvlMaskEditRegExprExMode::KeyChar(QChar& AChar)
{
    ExResync();
    if (!isCompiled())
        return false;
    skipForcedPrefix();
    const bool selected = SelLength() > 0;
    if (selected)
        CutSelection();
    TvlRegExpr& expr = automaton();
    FForcedText.clear();
    QChar c = AChar;
    // Steps directly and not through feed, because insertion must be on here for the forced
    // characters to arrive.
    if (expr.StepForward(c)) {
        const String forced = FForcedText;
        FHeadText += c;
        FHeadText += forced;
        // The first character replaces the selection and the forced ones follow it: typing 2 after
        // "1" with \d\d-\d\d sends the 2 and the dash.
        SendChar(c);
        for (const QChar f : forced)
            SendChar(f);
        // Keeps the refit from adding forced characters at the end of the text while a character
        // is typed.
        const TInsertionOff off(expr);
        refitOrTruncate();
    } else {
        if (selected)
            RestoreSelection();
        MaskBeep();
    }
    FSelectedText.clear();
    FForcedText.clear();
    // Everything the key brings was typed here.
    return false;
}

bool TvlMaskEditRegExprExMode::KeyBackspace()
{
    ExResync();
    if (!isCompiled())
        return false;
    if (removeSelection(true))
        return false;
    if (FHeadText.isEmpty())
        return false;
    TvlRegExpr& expr = automaton();
    FForcedBackCount = 0;
    // Stepping back with insertion on also takes back the forced characters, which
    // FForcedBackCount counts.
    const bool stepped = expr.StepBack();
    if (expr.AtStart() && SelStart() == FForcedBackCount) {
        // Only the forced prefix lies before the caret: it stays.
        refeedHead();
        MaskBeep();
        return false;
    }
    // Behind "12-" one forced dash and the typed 2 give a count of 2, and "1" remains. The head's
    // length is the upper limit.
    const int count = std::min(FForcedBackCount + (stepped ? 1 : 0), int(FHeadText.size()));
    FForcedBackCount = 0;
    for (int i = 0; i < count; ++i)
        SendChar(kBackspace);
    FHeadText.chop(count);
    refeedHead();
    refitOrTruncate();
    return false;
}

bool TvlMaskEditRegExprExMode::KeyDelete()
{
    ExResync();
    if (!isCompiled())
        return false;
    if (removeSelection(false))
        return false;
    if (FTailText.isEmpty())
        return false;
    // The caret stands before the forced prefix, which must not be deleted.
    if (SelStart() == 0 && !FBlankForcedText.isEmpty()) {
        MaskBeep();
        return false;
    }
    TvlRegExpr& expr = automaton();
    FForcedText.clear();
    QChar c = FTailText.front();
    int count = 1;
    // A trial step shows how many forced characters belong to this one, and is then undone. In
    // front of "2-34" the count is 2.
    if (expr.StepForward(c)) {
        count += int(FForcedText.size());
        stepBack(count);
    }
    FForcedText.clear();
    // A tail without those forced characters may be shorter than the count.
    count = std::min(count, int(FTailText.size()));
    // The character goes with the forced ones that came with it.
    for (int i = 0; i < count; ++i)
        SendKeyDown(VK_DELETE, TShiftState{});
    FTailText.remove(0, count);
    refitOrTruncate();
    return false;
}

bool TvlMaskEditRegExprExMode::KeyLeft()
{
    ExResync();
    if (!isCompiled())
        return true;
    const bool shift = ShiftSelecting();
    if (SelLength() > 0 && !shift)
        return true;  // the selection collapses to its start, where HeadText ends
    const String text = EditText();
    const int caret = CaretPos();
    const std::vector<int> bounds = groupBoundaries(text);
    int target = caret;
    // The boundaries rise, so the last one stored is the nearest to the left of the caret.
    for (const int b : bounds)
        if (b < caret)
            target = b;
    // groupBoundaries moved the automaton, and the early return below needs it behind the head
    // again.
    refeedHead();
    if (target >= caret)
        return true;
    if (!shift)
        placeHead(text, target);
    // The inner edit moves one: the rest of the piece is jumped here.
    for (int i = 0; i < caret - target - 1; ++i)
        SendKeyDown(VK_LEFT, shift ? TShiftState{ssShift} : TShiftState{});
    return true;
}

bool TvlMaskEditRegExprExMode::KeyRight()
{
    ExResync();
    if (!isCompiled())
        return true;
    const bool shift = ShiftSelecting();
    const String text = EditText();
    if (SelLength() > 0 && !shift) {
        placeHead(text, SelStart() + SelLength());  // the selection collapses to its end
        return true;
    }
    const int caret = CaretPos();
    const std::vector<int> bounds = groupBoundaries(text);
    // Finds the first boundary behind the caret: from 1 in "12-34" it is 3, past the 2 and its
    // dash.
    const auto next = std::upper_bound(bounds.begin(), bounds.end(), caret);
    refeedHead();
    if (next == bounds.end())
        return true;
    const int target = *next;
    if (!shift)
        placeHead(text, target);
    for (int i = 0; i < target - caret - 1; ++i)
        SendKeyDown(VK_RIGHT, shift ? TShiftState{ssShift} : TShiftState{});
    return true;
}

bool TvlMaskEditRegExprExMode::KeyHome()
{
    ExResync();
    // The text already contains its forced characters, so insertion stays off while the base
    // method moves the split.
    const TInsertionOff off(*FAutomaton);
    return TvlMaskEditRegExprMode::KeyHome();
}

bool TvlMaskEditRegExprExMode::KeyEnd()
{
    ExResync();
    const TInsertionOff off(*FAutomaton);
    return TvlMaskEditRegExprMode::KeyEnd();
}

void TvlMaskEditRegExprExMode::AllSelected()
{
    ExResync();
    const TInsertionOff off(*FAutomaton);
    TvlMaskEditRegExprMode::AllSelected();
}

// Makes the paste start between pieces and replace whole ones.
void TvlMaskEditRegExprExMode::BeginPaste() { ExResync(); }

void TvlMaskEditRegExprExMode::TextAssigned(const String& AText)
{
    FForcedText.clear();
    FForcedBackCount = 0;
    FPasteLength = 0;
    if (!isCompiled()) {
        FHeadText.clear();
        FTailText = AText;
        return;
    }
    TvlRegExpr& expr = automaton();
    {
        // The scope must close before insertion is switched on below, so that just the characters
        // forced behind the text are collected.
        const TInsertionOff off(expr);
        expr.Restart();
        String accepted;
        expr.StepText(AText, accepted);
    }
    expr.SetAutoComplete(true);
    FHeadText = AText + FForcedText;
    FTailText.clear();
    FForcedText.clear();
    if (HasEditor()) {
        // With an editor the split is worked out again at its actual caret, which need not be at
        // the end.
        FResyncNeeded = true;
        ExResync();
    }
}
