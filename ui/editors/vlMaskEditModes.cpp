// vlMaskEditModes.cpp - the mask modes: the common synchronisation with
// the editor and the standard mode, whose caret is a one-character block
// that typing overwrites, and whose Delete and Backspace blank places
// instead of shortening the text.
#include <QApplication>

#include "ui/editors/vlMaskEdit.h"

namespace {

// Holds the guarded bridge from a mask mode to its editor and the key handling of the standard
// mask. The base methods forward to the editor, or answer 0 or an empty text while there is no
// inner edit. CompileMask must run first: it fills FStandardMask, whose items tell the key methods
// which positions are literals. A key method reads the selection, changes the text or caret itself
// and returns false; it returns true while a selection is being extended with Shift, which leaves
// the key to the inner edit. KeyChar, KeyBackspace, KeyHome and FinishPaste rely on KeyLeft and
// KeyRight to step over literals.
TvlMaskBeepProc& beepProc()
{
    // A local static is built on first use, so a proc may be set from another file's static
    // initialiser.
    static TvlMaskBeepProc proc;
    return proc;
}

}  // namespace

// An empty proc brings back the application's beep, because MaskBeep tests it at each call.
void SetMaskBeepProc(TvlMaskBeepProc AProc) { beepProc() = std::move(AProc); }

// ------------------------------------------------------------ common

TvlMaskEditCustomMode::TvlMaskEditCustomMode(TvlCustomMaskEdit* AEdit, TvlCustomMaskEditProperties* AProperties)
    : FOwnerEdit(AEdit), FOwnProperties(AProperties)
{
}

TvlMaskEditCustomMode::~TvlMaskEditCustomMode() = default;

TvlCustomMaskEditProperties* TvlMaskEditCustomMode::Properties() const
{
    // The editor's active settings win over those given to the constructor. MaskBeep and others
    // use the result without a test, so a mode made without an editor needs settings of its own.
    return FOwnerEdit != nullptr ? FOwnerEdit->ActiveProperties() : FOwnProperties;
}

bool TvlMaskEditCustomMode::HasEditor() const
{
    // The editor can be there while its inner edit is not, so both are tested before a call is
    // forwarded.
    return FOwnerEdit != nullptr && FOwnerEdit->InnerTextEdit() != nullptr;
}

bool TvlMaskEditCustomMode::HasWindow() const { return HasEditor() && FOwnerEdit->HandleAllocated(); }

void TvlMaskEditCustomMode::MaskBeep() const
{
    // The setting silences a custom proc as well as the standard beep.
    if (!Properties()->BeepOnError())
        return;
    if (beepProc())
        beepProc()();
    else
        QApplication::beep();
}

String TvlMaskEditCustomMode::EditText() const
{
    String text;
    if (HasEditor())
        FOwnerEdit->GetInnerEditText(text);
    return text;
}

int TvlMaskEditCustomMode::SelStart() const
{
    return HasEditor() ? FOwnerEdit->InnerTextEdit()->GetSelStart() : 0;
}

int TvlMaskEditCustomMode::SelLength() const
{
    return HasEditor() ? FOwnerEdit->InnerTextEdit()->GetSelLength() : 0;
}

// The caret may stand at either end of a selection, so this can differ from SelStart; the Shift
// handling depends on that difference.
int TvlMaskEditCustomMode::CaretPos() const { return HasEditor() ? FOwnerEdit->GetCaretCharIndex() : 0; }

void TvlMaskEditCustomMode::SetSelStart(int Value)
{
    if (HasEditor())
        FOwnerEdit->InnerTextEdit()->SetSelStart(Value);
}

void TvlMaskEditCustomMode::SetSelLength(int Value)
{
    if (HasEditor())
        FOwnerEdit->InnerTextEdit()->SetSelLength(Value);
}

void TvlMaskEditCustomMode::InternalSetSelStart(int Value)
{
    if (HasEditor())
        FOwnerEdit->InternalSetSelStart(Value);
}

void TvlMaskEditCustomMode::InternalSetSelLength(int Value)
{
    if (HasEditor())
        FOwnerEdit->InternalSetSelLength(Value);
}

void TvlMaskEditCustomMode::SendKeyDown(uint16_t Key, TShiftState Shift)
{
    if (HasEditor())
        FOwnerEdit->SendKeyDownToInnerEdit(Key, Shift);
}

void TvlMaskEditCustomMode::SendChar(QChar AChar)
{
    if (HasEditor())
        FOwnerEdit->SendCharToInnerEdit(AChar);
}

void TvlMaskEditCustomMode::SetInnerEditDisplayValue(const String& AText)
{
    if (HasEditor())
        FOwnerEdit->SetInnerEditDisplayValue(Variant(AText));
}

void TvlMaskEditCustomMode::SetEditValue(const Variant& AValue)
{
    // Needs the editor but no inner edit, unlike the display methods, because the value is the
    // editor's own.
    if (FOwnerEdit != nullptr)
        FOwnerEdit->SetEditValue(AValue);
}

bool TvlMaskEditCustomMode::ShiftSelecting() const { return FOwnerEdit != nullptr && FOwnerEdit->ShiftSelecting(); }

void TvlMaskEditCustomMode::SetShiftSelecting(bool Value)
{
    if (FOwnerEdit != nullptr)
        FOwnerEdit->SetShiftSelecting(Value);
}

bool TvlMaskEditCustomMode::IsMaskCharAllowed(QChar& AChar, int APosition) const
{
    // AChar is passed on by reference, so the check may replace it. APosition counts from 1:
    // KeyChar passes its index plus one. Without an editor there is nothing to object.
    return FOwnerEdit == nullptr || FOwnerEdit->IsMaskCharAllowed(AChar, APosition);
}

void TvlMaskEditCustomMode::SyncEditValue()
{
    if (!HasEditor())
        return;
    Variant shown;
    if (FOwnerEdit->ModifiedAfterEnter()) {
        // What the user typed is kept, shaped by the new mask.
        shown = Variant(FormatText(EditText(), true));
    } else {
        // Without typing, the display is worked out anew from the stored value, so it follows the
        // new mask and the focus.
        Properties()->PrepareDisplayValue(FOwnerEdit->EditValue(), shown, FOwnerEdit->Focused());
    }
    FOwnerEdit->SetInnerEditDisplayValue(shown);
}

// ------------------------------------------------------------ standard mode

TvlMaskEditStandardMode::TvlMaskEditStandardMode(TvlCustomMaskEdit* AEdit, TvlCustomMaskEditProperties* AProperties)
    : TvlMaskEditCustomMode(AEdit, AProperties)
{
}

void TvlMaskEditStandardMode::CompileMask(const String& AMask)
{
    FCompiledMask = AMask;
    // Clearing the items makes isLiteral false at each position and StripText return its argument
    // unchanged.
    if (IsBlankMask(AMask)) {
        FStandardMask.Clear();
        return;
    }
    FStandardMask.SetMaskText(AMask);
    // Without the editor's window the blank value waits for a later change.
    FEditValuePending = !HasWindow();
}

bool TvlMaskEditStandardMode::isLiteral(int APosition) const
{
    // Positions outside the mask count as no literal. The scans in KeyLeft and KeyRight need this
    // to stop at both ends: from position 0, KeyLeft asks about -1 and ends.
    return APosition >= 0 && APosition < FStandardMask.ItemCount()
           && dynamic_cast<const TvlStandardMaskLiteralItem*>(FStandardMask.Item(APosition)) != nullptr;
}

int TvlMaskEditStandardMode::firstPlaceholder() const
{
    for (int i = 0; i < FStandardMask.ItemCount(); ++i)
        if (!isLiteral(i))
            return i;
    // A mask of literals only: the caret has no place to start before.
    return FStandardMask.ItemCount();
}

String TvlMaskEditStandardMode::GetBlankText() const { return FStandardMask.SpaceText(); }

String TvlMaskEditStandardMode::FormatText(const String& AText, bool ATextHasLiterals) const
{
    String text = AText;
    // FitText works in place, hence the copy.
    FStandardMask.FitText(text, true, ATextHasLiterals);
    return text;
}

String TvlMaskEditStandardMode::StripText(const String& AText, bool ATextHasLiterals) const
{
    if (FStandardMask.ItemCount() == 0)
        return AText;
    String text = AText;
    // The text is fitted before ValueText, so that its characters line up with the mask's items
    // when the value is taken out.
    FStandardMask.FitText(text, Properties()->CharCase() == ecNormal, ATextHasLiterals);
    FStandardMask.ValueText(text);
    return text;
}

// The position is ignored: one blank character serves the whole mask.
QChar TvlMaskEditStandardMode::BlankCharAt(int) const { return FStandardMask.BlankChar(); }

void TvlMaskEditStandardMode::CaretMoved()
{
    // A selection that is already there stays as it is; a bare caret alone is widened.
    if (!HasWindow() || IsBlankMask(FCompiledMask) || SelLength() != 0)
        return;
    // The caret shows as a block over the character that typing replaces.
    InternalSetSelLength(1);
}

bool TvlMaskEditStandardMode::IsCaretAtStart() const
{
    // A length of 1 is the block caret and not a selection. A real selection counts as being at
    // the start if the caret is at its left end.
    return SelStart() <= firstPlaceholder() && (SelLength() < 2 || CaretPos() == SelStart());
}

bool TvlMaskEditStandardMode::IsCaretAtEnd() const { return SelStart() == int(EditText().size()); }

bool TvlMaskEditStandardMode::KeyLeft()
{
    const int start = SelStart();
    const int length = SelLength();
    if (ShiftSelecting()) {
        // The block's own character has to belong to the selection, so the selection is started
        // behind it: a block at 3 puts the caret at 4 before it grows to the left.
        if (length == 1) {
            InternalSetSelStart(start + 1);
            SendKeyDown(VK_LEFT, TShiftState{ssShift});
            SendKeyDown(VK_LEFT, TShiftState{ssShift});
        }
        return true;
    }
    if (length >= 2) {
        const int end = start + length;
        // The caret collapses to the first place that is no literal. With 2 to 5 selected and
        // literals at 2 and 3, it goes to 4.
        int target = start;
        while (target < end && isLiteral(target))
            ++target;
        // A selection of literals alone collapses to the end of the text if it reaches that far,
        // and otherwise to its start.
        if (target == end)
            target = end == int(EditText().size()) ? end : start;
        SetSelStart(0);
        SetSelStart(target);
        return false;
    }
    // From 4, with literals at 3 and 2, two are counted and the caret goes to 4 - 2 - 1 = 1. If
    // nothing but literals lies to the left, the count equals start and the caret stays.
    int literals = 0;
    while (isLiteral(start - 1 - literals))
        ++literals;
    if (literals < start)
        SetSelStart(start - literals - 1);
    return false;
}

bool TvlMaskEditStandardMode::KeyRight()
{
    const int start = SelStart();
    const int length = SelLength();
    const int textLength = int(EditText().size());
    if (ShiftSelecting()) {
        // The block is collapsed first, so that the selection starts before its character and the
        // inner edit's own step takes that character in.
        if (length == 1 && CaretPos() == start)
            InternalSetSelLength(0);
        return true;
    }
    if (length < 2) {
        int literals = 0;
        while (isLiteral(start + 1 + literals))
            ++literals;
        const int target = start + literals + 1;
        // From 1, with literals at 2 and 3, the target is 4. At the end of the text the target
        // would be one too far, so the caret stays; a target equal to the length is allowed.
        SetSelStart(target > textLength ? start : target);
        return false;
    }
    const int end = start + length;
    if (end < textLength) {
        // The caret goes onto the last selected place that is no literal, or to start if there is
        // none. With 2 to 6 selected and a literal at 5, it goes to 4.
        int target = end - 1;
        while (target > start && isLiteral(target))
            --target;
        SetSelStart(target);
    } else {
        SetSelStart(end);
    }
    return false;
}

bool TvlMaskEditStandardMode::KeyHome()
{
    if (ShiftSelecting())
        return true;
    SetSelStart(0);
    // KeyRight skips the whole run of leading literals: with literals at 0 and 1 it lands on 2.
    if (FStandardMask.ItemCount() > 0 && isLiteral(0))
        KeyRight();
    return false;
}

bool TvlMaskEditStandardMode::KeyEnd()
{
    if (ShiftSelecting())
        return true;
    SetSelStart(int(EditText().size()));
    return false;
}

bool TvlMaskEditStandardMode::KeyDelete()
{
    const int start = SelStart();
    const int length = SelLength();
    String text = EditText();
    // The block caret has length 1, so a plain Delete blanks one place. The bound keeps the loop
    // inside the text.
    const int end = std::min(start + length, int(text.size()));
    for (int i = start; i < end; ++i) {
        const QChar blank = BlankCharAt(i);
        if (!isLiteral(i) && !blank.isNull())
            text[i] = blank;
    }
    // Nothing is removed: places are blanked and the text keeps its length.
    SetInnerEditDisplayValue(text);
    SetSelStart(start);
    return false;
}

bool TvlMaskEditStandardMode::KeyBackspace()
{
    // A block or bare caret first steps back over literals, and the place it reaches is blanked. A
    // longer selection is blanked where it is.
    if (SelLength() <= 1)
        KeyLeft();
    KeyDelete();
    return false;
}

bool TvlMaskEditStandardMode::KeyChar(QChar& AChar)
{
    String text = EditText();
    const int start = SelStart();
    if (text.isEmpty() || start >= int(text.size()) || start >= FStandardMask.ItemCount())
        return false;
    if (isLiteral(start)) {
        // KeyRight returns without moving while Shift selecting is on, so that is switched off
        // first.
        SetShiftSelecting(false);
        if (SelLength() > 1)
            KeyDelete();
        KeyRight();
        // The character is tried again at the next place. If the caret did not move, a retry would
        // recurse without end.
        if (SelStart() != start)
            return KeyChar(AChar);
        return false;
    }
    QChar c = AChar;
    // The editor's check runs after the mask item has taken the character, and both work on the
    // copy c.
    const bool accepted = FStandardMask.Item(start)->AcceptChar(c) && IsMaskCharAllowed(c, start + 1);
    if (accepted && !c.isNull()) {
        // The editor's check may have corrected the text and moved the
        // caret to where the character belongs.
        const int at = SelStart();
        text = EditText();
        // KeyDelete writes a new text to the editor, so it is read again before the character goes
        // in; otherwise the blanked places would come back.
        if (SelLength() > 1) {
            KeyDelete();
            text = EditText();
        }
        if (at >= int(text.size()) || isLiteral(at))
            return false;
        text[at] = c;
        SetInnerEditDisplayValue(text);
        InternalSetSelStart(at);
        SetShiftSelecting(false);
        KeyRight();
    } else if (c.isNull()) {
        MaskBeep();
    }
    return false;
}

void TvlMaskEditStandardMode::BeginPaste()
{
    FPasteStart = SelStart();
    InternalSetSelStart(FPasteStart);
    // Selecting as many characters as are pasted lets them be replaced and not pushed along.
    InternalSetSelLength(FPasteLength);
}

void TvlMaskEditStandardMode::FinishPaste()
{
    const int textLength = int(EditText().size());
    // The caret goes behind the pasted piece but no further than the last character: start 2 and
    // length 5 in a text of 6 give 5. An empty text gives 0.
    const int target = std::max(0, std::min(FPasteStart + FPasteLength, textLength - 1));
    SetSelStart(target);
    if (isLiteral(target)) {
        SetShiftSelecting(false);
        KeyRight();
    }
}

// The text itself is not needed, since this mode keeps no copy and reads the editor at each key.
void TvlMaskEditStandardMode::TextAssigned(const String&) { CaretMoved(); }

void TvlMaskEditStandardMode::SyncEditValue()
{
    TvlMaskEditCustomMode::SyncEditValue();
    CaretMoved();
}

void TvlMaskEditStandardMode::ApplyPendingEditValue()
{
    if (!FEditValuePending)
        return;
    // Cleared before the value is set, so a call that comes back here during SetEditValue does
    // nothing.
    FEditValuePending = false;
    SetEditValue(Variant(GetBlankText()));
}

bool TvlMaskEditStandardMode::IsTextComplete(const String& AText) const
{
    String text = AText;
    if (FStandardMask.IsTextComplete(text))
        return true;
    // With IgnoreMaskBlank, a mask in which nothing was filled in passes as complete. AText is
    // compared, not the copy handed to the mask.
    return Properties()->IgnoreMaskBlank() && AText == FormatText(String(), true);
}
