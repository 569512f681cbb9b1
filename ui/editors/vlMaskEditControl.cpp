// vlMaskEditControl.cpp - the masked editor control: its mode made and
// replaced as the settings change, keys, characters, pastes and cuts
// routed through the mode, masked text and value conversions, and the
// published editor with its filter helper and registrations.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QWidget>

#include "platform/controls/ToolkitWidget.h"
#include "platform/rtl/Startup.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlMaskEdit.h"
#include "ui/editors/vlTextEditPublished.h"
#include "ui/editors/vlTextEditScopes.h"

namespace {

// Keys, characters and clipboard edits reach a replaceable mode object, which decides what the
// masked text becomes and answers whether the inner edit should still act. When no mask is active,
// nearly all calls fall through to the plain text editor. A set of flags keeps the parts from
// echoing one another: FSettingSelection marks caret moves made by code, FSendingKeys marks keys
// handed to the inner edit, and FPasting marks a replacement in progress. FStrippedText caches the
// text without its mask decoration and is refreshed after text or settings change. The mode must
// exist before settings changes take the masked path, so Initialize creates it and then applies
// the properties.
const QChar kBackspace(char16_t(8));

// Keys outside this table become Key_unknown, so a new key sent through SendKeyDownToInnerEdit
// needs a case here first.
int qtKeyOf(uint16_t Key)
{
    switch (Key) {
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_BACK: return Qt::Key_Backspace;
    default: return Qt::Key_unknown;
    }
}

Qt::KeyboardModifiers modifiersOf(TShiftState Shift)
{
    Qt::KeyboardModifiers result;
    if (Shift.Contains(ssShift))
        result |= Qt::ShiftModifier;
    if (Shift.Contains(ssCtrl))
        result |= Qt::ControlModifier;
    if (Shift.Contains(ssAlt))
        result |= Qt::AltModifier;
    return result;
}

String clipboardTextNow()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText() ? data->text() : String();
}

}  // namespace

// ------------------------------------------------------------ making

TvlCustomMaskEdit::TvlCustomMaskEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomMaskEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

// The deferring constructor leaves Initialize to the most derived class. In C++ a virtual call
// made during a base constructor stops at the base, so TvlMaskEdit calls Initialize from its own
// constructor, where its CreateProperties override is already in force.
TvlCustomMaskEdit::TvlCustomMaskEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomTextEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

TvlCustomMaskEdit::~TvlCustomMaskEdit()
{
    // The mode goes before the text editor's part of the editor.
    FMaskMode.reset();
}

// The guard makes a repeated call harmless; without it a second run would replace the mode and
// lose its state. The base part runs first because init reads ActiveProperties.
void TvlCustomMaskEdit::Initialize()
{
    if (Initialized())
        return;
    TvlCustomTextEdit::Initialize();
    init();
}

// The editor starts with a standard mode whatever the properties ask for. The closing
// PropertiesChanged call compares kinds and masks and swaps or compiles the mode as needed, so
// that logic lives in one place.
void TvlCustomMaskEdit::init()
{
    FMaskMode = std::make_unique<TvlMaskEditStandardMode>(this, ActiveProperties());
    FShiftSelecting = false;
    renewEmptyText();
    PropertiesChanged(ActiveProperties());
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomMaskEdit::CreateProperties()
{
    return std::make_unique<TvlCustomMaskEditProperties>(this);
}

// The empty text of a masked editor is the mask's blank form, not an empty string. It depends on
// the compiled mask, so call this after CompileMask, never before.
void TvlCustomMaskEdit::renewEmptyText()
{
    ActiveProperties()->SetEmptyText(IsMasked() && FMaskMode ? FMaskMode->GetBlankText() : String());
}

// ------------------------------------------------------------ settings changed

void TvlCustomMaskEdit::PropertiesChanged(TObject* Sender)
{
    // Until the mode exists there is nothing to compare the settings with, and during destruction
    // it must not be rebuilt, so only the base reacts.
    if (!FMaskMode || ComponentState().Contains(csDestroying) || !Initialized()) {
        TvlCustomTextEdit::PropertiesChanged(Sender);
        return;
    }
    TvlCustomMaskEditProperties* properties = ActiveProperties();
    const String mask = properties->GetEditMask();
    // The change flags are taken before anything is modified, since the steps below alter the mode
    // and the stored mask that they compare. FormatChanging forces a recompile even when the mask
    // text is the same.
    const bool maskChanged = FMaskMode->CompiledMask() != mask || properties->FormatChanging();
    const bool kindChanged = FMaskMode->ModeKind() != properties->MaskKind();
    const bool caseChanged = properties->CharCase() != FMaskMode->LastCharCase();
    const bool echoChanged = properties->EchoMode() != FMaskMode->LastEchoMode();
    int savedStart = 0, savedLength = 0;
    // The lock covers the property writes below. The catch block releases it as well, so an
    // exception from CreateMode or CompileMask does not leave the properties locked.
    properties->LockUpdate(true);
    try {
        bool crossing = false;
        if (kindChanged) {
            // True only when one side of the change is emkStandard. Going from emkStandard to
            // emkRegExpr crosses and clears the stored mask; going from emkRegExpr to emkRegExprEx
            // does not, and the mask is kept.
            crossing = (FMaskMode->ModeKind() == emkStandard) != (properties->MaskKind() == emkStandard);
            FMaskMode.reset();
            FMaskMode = properties->CreateMode(this, properties->MaskKind());
            // A standard mask means nothing to an expression, nor the reverse.
            if (crossing)
                properties->SetStoredEditMask(TvlEditMask());
            if (!maskChanged) {
                // The mask is read again because a crossing has just cleared the stored one, which
                // makes the copy taken at the top out of date. The new mode has compiled nothing
                // yet, so it needs this even though the mask setting did not change.
                const String effective = properties->GetEditMask();
                FMaskMode->CompileMask(effective);
                if (!IsBlankMask(effective))
                    FMaskMode->SyncEditValue();
                renewEmptyText();
            }
        }
        if (maskChanged) {
            // Set together with the kind: the new mask stays.
            if (crossing)
                properties->SetStoredEditMask(mask);
            properties->SetMaxLength(0);
            FMaskMode->CompileMask(mask);
            // A value is fitted to the mask only when there is a mask. When the mask goes away in
            // standard mode, a selection of exactly one character is collapsed; longer selections
            // are left alone.
            if (!IsBlankMask(mask))
                FMaskMode->SyncEditValue();
            else if (isStandardMode() && HandleAllocated() && InnerTextEdit() != nullptr
                     && InnerTextEdit()->GetSelLength() == 1)
                InternalSetSelLength(0);
            renewEmptyText();
        }
        if (caseChanged) {
            // Only the return to ecNormal needs work here: the inner edit is told directly and the
            // value is synchronized again. For the other cases the mode merely records the new
            // setting.
            if (properties->CharCase() == ecNormal) {
                if (IvlInnerTextEdit* inner = InnerTextEdit())
                    inner->SetCharCase(ecNormal);
                FMaskMode->SyncEditValue();
            }
            FMaskMode->SetLastCharCase(properties->CharCase());
        }
        // The selection is saved before the base handles the echo change and put back after it,
        // which is why saving and restoring sit on either side of the base call.
        if (echoChanged && HandleAllocated() && InnerTextEdit() != nullptr) {
            savedStart = InnerTextEdit()->GetSelStart();
            savedLength = InnerTextEdit()->GetSelLength();
        }
        // The blank mask goes in only where there is no value: a value set
        // before the editor had its window stays.
        if (IsMasked() && VarIsNull(EditValue()))
            FMaskMode->ApplyPendingEditValue();
    } catch (...) {
        properties->LockUpdate(false);
        throw;
    }
    properties->LockUpdate(false);
    TvlCustomTextEdit::PropertiesChanged(Sender);
    if (echoChanged) {
        if (HandleAllocated() && InnerTextEdit() != nullptr) {
            InternalSetSelStart(savedStart);
            InternalSetSelLength(savedLength);
        }
        FMaskMode->SetLastEchoMode(properties->EchoMode());
    }
    // GetEditingText answers from this cache, so it must follow a change of kind, case or mask
    // even if no change event arrives. An echo change alone does not alter the stripped text.
    if (kindChanged || caseChanged || maskChanged) {
        String text;
        GetInnerEditText(text);
        FStrippedText = FMaskMode->StripText(text, true);
    }
}

// ------------------------------------------------------------ the mode's access

void TvlCustomMaskEdit::InternalSetSelStart(int Value)
{
    // While the flag is set, HandleInnerEditSelChange does not report the move to the mode.
    // Without it, a caret position set by the mode would come back to it as a CaretMoved call.
    const TvlEditRestore<bool> setting(FSettingSelection, true);
    if (IvlInnerTextEdit* inner = InnerTextEdit())
        inner->SetSelStart(Value);
}

void TvlCustomMaskEdit::InternalSetSelLength(int Value)
{
    const TvlEditRestore<bool> setting(FSettingSelection, true);
    if (IvlInnerTextEdit* inner = InnerTextEdit())
        inner->SetSelLength(Value);
}

// The event is dropped quietly when the inner edit has no handle or its widget is not an
// IToolkitWidget. During the call FSendingKeys makes KeyDown, KeyPress and KeyUp ignore what they
// receive, so a key the mode has already handled is not processed twice.
void TvlCustomMaskEdit::sendToInnerEdit(QKeyEvent& AEvent)
{
    IvlInnerTextEdit* inner = InnerTextEdit();
    if (inner == nullptr || !inner->GetControl()->HandleAllocated())
        return;
    // The edit's own key handling, not the message path: a message sent
    // while a key is being handled would replay that key instead.
    auto* bridge = dynamic_cast<IToolkitWidget*>(inner->GetControl()->Widget());
    if (bridge == nullptr)
        return;
    const TvlEditRestore<bool> sending(FSendingKeys, true);
    bridge->CallBase(&AEvent);
}

void TvlCustomMaskEdit::SendKeyDownToInnerEdit(uint16_t Key, TShiftState Shift)
{
    QKeyEvent e(QEvent::KeyPress, qtKeyOf(Key), modifiersOf(Shift));
    sendToInnerEdit(e);
}

void TvlCustomMaskEdit::SendCharToInnerEdit(QChar AChar)
{
    // Backspace travels with its real key code because the widget must treat it as a command.
    // Other characters carry Key_unknown and are identified by their text alone.
    QKeyEvent e(QEvent::KeyPress, AChar == kBackspace ? int(Qt::Key_Backspace) : int(Qt::Key_unknown),
                Qt::NoModifier, QString(AChar));
    sendToInnerEdit(e);
}

void TvlCustomMaskEdit::HandleInnerEditSelChange(TObject* Sender)
{
    TvlCustomTextEdit::HandleInnerEditSelChange(Sender);
    if (!FSettingSelection && FMaskMode && IsMasked())
        FMaskMode->CaretMoved();
}

// ------------------------------------------------------------ keys

void TvlCustomMaskEdit::KeyDown(uint16_t& Key, TShiftState Shift)
{
    if (!FSendingKeys)
        TvlCustomTextEdit::KeyDown(Key, Shift);
}

void TvlCustomMaskEdit::KeyPress(QChar& Key)
{
    if (!FSendingKeys)
        TvlCustomTextEdit::KeyPress(Key);
}

void TvlCustomMaskEdit::KeyUp(uint16_t& Key, TShiftState Shift)
{
    if (!FSendingKeys)
        TvlCustomTextEdit::KeyUp(Key, Shift);
}

// The mode's key methods return true when default handling should continue and false when the key
// is used up. False sets Key to 0 here, and the final check then skips the base. The clear key,
// click keys and unmasked editing bypass the mode altogether.
void TvlCustomMaskEdit::DoEditKeyDown(uint16_t& Key, TShiftState Shift)
{
    const TvlCustomMaskEditProperties* properties = ActiveProperties();
    const TShortCut shortCut = ShortCut(Key, Shift.Contains(ssShift), Shift.Contains(ssCtrl), Shift.Contains(ssAlt));
    const bool clearKey = properties->ClearKey() != 0 && shortCut == properties->ClearKey();
    if (!IsMasked() || !FMaskMode || Key == 0 || clearKey || IsClickKey(Key, Shift)) {
        TvlCustomTextEdit::DoEditKeyDown(Key, Shift);
        return;
    }
    // DoAfterKeyDown gets the key before it is zeroed, so a rejected key is still reported with
    // its real code.
    if (!ValidateKeyDown(Key, Shift)) {
        DoAfterKeyDown(Key, Shift);
        Key = 0;
        return;
    }
    // Tab leaves before FShiftSelecting is updated, so Shift+Tab is not mistaken for extending a
    // selection.
    if (Key == VK_TAB) {
        TvlCustomTextEdit::DoEditKeyDown(Key, Shift);
        return;
    }
    FShiftSelecting = Shift.Contains(ssShift);
    const bool ctrl = Shift.Contains(ssCtrl);
    switch (Key) {
    case VK_UP: case VK_DOWN:
        // Without a popup window, Up and Down have no work inside a masked line: they are reported
        // and then consumed. With a popup they continue to the base.
        if (!HasPopupWindow()) {
            DoAfterKeyDown(Key, Shift);
            Key = 0;
        }
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool left = Key == VK_LEFT;
        // Ctrl+Left acts as Home and Ctrl+Right as End. The modifiers are passed on unchanged, so
        // a held Shift reaches the inner edit too.
        if (ctrl) {
            SendKeyDownToInnerEdit(left ? VK_HOME : VK_END, Shift);
            if (!(left ? FMaskMode->KeyHome() : FMaskMode->KeyEnd()))
                Key = 0;
            break;
        }
        // The edge is tested before the mode moves the caret. A Left press that brings the caret
        // to the start still finds atEdge false and is not reported; only the next press, made at
        // the start, is. Testing afterwards would report one press too early.
        const bool atEdge = left ? FMaskMode->IsCaretAtStart() : FMaskMode->IsCaretAtEnd();
        if (!(left ? FMaskMode->KeyLeft() : FMaskMode->KeyRight())) {
            // At the edge the key still tells a grid to move on.
            if (atEdge)
                DoAfterKeyDown(Key, Shift);
            Key = 0;
        }
        break;
    }
    case VK_DELETE:
        // Plain Delete goes to the mode. Shift+Delete acts as Backspace when nothing is selected;
        // with a selection the key stays set and passes to the base.
        if (!Shift.Contains(ssShift)) {
            const TUserActionScope userAction(this);
            if (!FMaskMode->KeyDelete())
                Key = 0;
        } else if (InnerTextEdit() != nullptr && InnerTextEdit()->GetSelLength() == 0) {
            // Shift belongs to the key here, not to a selection: Backspace
            // would otherwise take it for selecting and do nothing.
            FShiftSelecting = false;
            const TUserActionScope userAction(this);
            if (!FMaskMode->KeyBackspace())
                Key = 0;
        }
        break;
    case VK_HOME:
        if (!FMaskMode->KeyHome())
            Key = 0;
        break;
    case VK_END:
        if (!FMaskMode->KeyEnd())
            Key = 0;
        break;
    default:
        break;
    }
    if (Key != 0)
        TvlCustomTextEdit::DoEditKeyDown(Key, Shift);
}

void TvlCustomMaskEdit::DoEditKeyPress(QChar& Key)
{
    if (!IsMasked() || !FMaskMode) {
        TvlCustomTextEdit::DoEditKeyPress(Key);
        return;
    }
    // Tab and Escape characters are discarded before validation, so they can never be entered as
    // mask characters.
    if (Key == QChar('\t') || Key == QChar(char16_t(27)) || !ValidateKeyPress(Key)) {
        Key = QChar(0);
        return;
    }
    // Enter keeps its value for the caller, and neither the mode nor the base handles it here.
    if (Key == QChar('\r'))
        return;
    // Codes 3, 22 and 24 are the control characters of Ctrl+C, Ctrl+V and Ctrl+X. They are
    // commands, so they must not reach KeyChar as text.
    if (Key == QChar(char16_t(3)) || Key == QChar(char16_t(22)) || Key == QChar(char16_t(24))) {
        TvlCustomTextEdit::DoEditKeyPress(Key);
        return;
    }
    bool handled = false;
    {
        const TUserActionScope userAction(this);
        handled = Key == kBackspace ? FMaskMode->KeyBackspace() : FMaskMode->KeyChar(Key);
    }
    if (!handled)
        Key = QChar(0);
}

// ------------------------------------------------------------ text and value

void TvlCustomMaskEdit::ChangeHandler(TObject* Sender)
{
    // The cache is refreshed before the base handler runs, so code reacting to the change reads
    // the new text from GetEditingText, not the previous one.
    if (IsMasked() && FMaskMode) {
        String text;
        GetInnerEditText(text);
        FStrippedText = FMaskMode->StripText(text, true);
    }
    TvlCustomTextEdit::ChangeHandler(Sender);
}

String TvlCustomMaskEdit::GetEditingText() const
{
    return IsMasked() && FMaskMode ? FStrippedText : TvlCustomTextEdit::GetEditingText();
}

bool TvlCustomMaskEdit::SetEditingTextValue(const String& AText)
{
    if (!IsMasked() || !FMaskMode)
        return TvlCustomTextEdit::SetEditingTextValue(AText);
    SetInternalEditValue(Variant(AText));
    return true;
}

// Masked text is shown in full while the editor is focused, in non-standard modes, or when blanks
// and literals are always shown; otherwise it is stripped. During loading the text passes through
// unformatted, and Loaded formats it later. The mode is told the result last, from Text(), so that
// it works from what the editor holds.
void TvlCustomMaskEdit::SetInternalDisplayValue(const Variant& V)
{
    if (!IsMasked() || !FMaskMode || ComponentState().Contains(csLoading)) {
        TvlCustomTextEdit::SetInternalDisplayValue(V);
        return;
    }
    const String text = VarToStr(V);
    String shown;
    if (Focused() || !isStandardMode() || ActiveProperties()->AlwaysShowBlanksAndLiterals())
        shown = FMaskMode->FormatText(text, true);
    else
        shown = FMaskMode->StripText(text, true);
    TvlCustomTextEdit::SetInternalDisplayValue(Variant(shown));
    if (CanSynchronizeModeText())
        FMaskMode->TextAssigned(Text());
}

// Turns shown text back into a value. Focused editors and non-standard modes strip it here. An
// unfocused standard mode strips it only when the mask does not save literals but the display
// always shows them, since the shown text then holds characters the value must not. In the
// remaining case the base converts the text.
void TvlCustomMaskEdit::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool AEditFocused)
{
    if (!IsMasked() || !FMaskMode) {
        TvlCustomTextEdit::PrepareEditValue(ADisplayValue, AEditValue, AEditFocused);
        return;
    }
    if (AEditFocused || !isStandardMode()) {
        AEditValue = Variant(FMaskMode->StripText(VarToStr(ADisplayValue), true));
        return;
    }
    const auto* standard = dynamic_cast<const TvlMaskEditStandardMode*>(FMaskMode.get());
    if (standard != nullptr && !standard->StandardMask().SaveLiterals()
        && ActiveProperties()->AlwaysShowBlanksAndLiterals()) {
        AEditValue = Variant(FMaskMode->StripText(VarToStr(ADisplayValue), true));
        return;
    }
    TvlCustomTextEdit::PrepareEditValue(ADisplayValue, AEditValue, AEditFocused);
}

void TvlCustomMaskEdit::SynchronizeDisplayValue()
{
    TvlCustomTextEdit::SynchronizeDisplayValue();
    if (IsMasked() && FMaskMode && CanSynchronizeModeText())
        FMaskMode->TextAssigned(Text());
}

void TvlCustomMaskEdit::UndoPerformed()
{
    TvlCustomTextEdit::UndoPerformed();
    if (IsMasked() && FMaskMode && CanSynchronizeModeText())
        FMaskMode->TextAssigned(Text());
}

void TvlCustomMaskEdit::ReformatDisplayText() { SetInternalDisplayValue(Variant(Text())); }

void TvlCustomMaskEdit::Loaded()
{
    TvlCustomTextEdit::Loaded();
    if (IsMasked() && FMaskMode) {
        // Formatting the text after loading is not a user edit, so change events are locked around
        // it and released on both the normal and the failing path.
        LockChangeEvents(true);
        try {
            ReformatDisplayText();
        } catch (...) {
            LockChangeEvents(false, false);
            throw;
        }
        LockChangeEvents(false, false);
    }
}

void TvlCustomMaskEdit::DoValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError)
{
    // The mask check runs first and passes its text, message and error flag by reference, so the
    // base validation works on whatever the mask check left in them.
    ActiveProperties()->ValidateMaskedText(ADisplayValue, AErrorText, AError, this);
    TvlCustomTextEdit::DoValidateDisplayValue(ADisplayValue, AErrorText, AError);
}

// ------------------------------------------------------------ clipboard

void TvlCustomMaskEdit::SetSelText(const String& AText)
{
    if (!IsMasked() || !FMaskMode || FPasting) {
        TvlCustomTextEdit::SetSelText(AText);
        return;
    }
    // The text overwrites as many characters as it brings, whatever the
    // clipboard holds.
    const TvlEditRestore<bool> pasting(FPasting, true);
    // The length must be known before BeginPaste: inserting "123" announces 3 characters. FPasting
    // sends a nested SetSelText straight to the base, so the same insertion is not prepared twice.
    FMaskMode->SetPasteLength(int(AText.size()));
    FMaskMode->BeginPaste();
    TvlCustomTextEdit::SetSelText(AText);
    FMaskMode->FinishPaste();
}

void TvlCustomMaskEdit::PasteFromClipboard()
{
    if (!IsMasked() || !FMaskMode) {
        TvlCustomTextEdit::PasteFromClipboard();
        return;
    }
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // A clipboard without text, such as one holding only an image, ends the paste before the mode
    // is prepared, so no BeginPaste is left without its FinishPaste.
    if (data == nullptr || !data->hasText())
        return;
    const String text = clipboardTextNow();
    const TvlEditRestore<bool> pasting(FPasting, true);
    FMaskMode->SetPasteLength(int(text.size()));
    FMaskMode->BeginPaste();
    TvlCustomTextEdit::SetSelText(text);
    FMaskMode->FinishPaste();
}

void TvlCustomMaskEdit::CutToClipboard()
{
    IvlInnerTextEdit* inner = InnerTextEdit();
    if (!IsMasked() || !FMaskMode || inner == nullptr) {
        TvlCustomTextEdit::CutToClipboard();
        return;
    }
    if (Focused() && !DoEditing())
        return;
    // Copying comes before KeyDelete because the mode may change the selected text. If KeyDelete
    // returns true, the removal itself is left to the inner edit, which gets a Backspace.
    if (inner->GetSelLength() > 0)
        inner->CopyToClipboard();
    const TUserActionScope userAction(this);
    if (FMaskMode->KeyDelete())
        SendCharToInnerEdit(kBackspace);
}

bool TvlCustomMaskEdit::DoInnerControlDefaultHandler(TMessage& Message)
{
    // The inner edit's own clipboard keys take the masked way too: a plain
    // paste would shift the text against the mask.
    if (IsMasked() && FMaskMode && (Message.Msg == WM_PASTE || Message.Msg == WM_CUT)) {
        const TUserActionScope userAction(this);
        IvlInnerTextEdit* inner = InnerTextEdit();
        // Returning true marks the message as handled, so a read-only edit ignores paste and cut
        // and the default handler never sees them.
        if (inner == nullptr || inner->GetReadOnly())
            return true;
        if (Message.Msg == WM_CUT) {
            CutToClipboard();
            return true;
        }
        if (!clipboardTextNow().isEmpty() && DoEditing())
            PasteFromClipboard();
        return true;
    }
    return TvlCustomTextEdit::DoInnerControlDefaultHandler(Message);
}

// ------------------------------------------------------------ mouse and focus

void TvlCustomMaskEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && IsMasked() && FMaskMode)
        FMaskMode->CaretMoved();
    TvlCustomTextEdit::MouseDown(Button, Shift, X, Y);
}

void TvlCustomMaskEdit::MouseMove(TShiftState Shift, int X, int Y)
{
    if (Shift.Contains(ssLeft) && IsMasked() && FMaskMode) {
        // Dragging with the left button extends a selection just as a held Shift does, so the mode
        // sees FShiftSelecting set for this one call, and its former value returns afterwards.
        const TvlEditRestore<bool> selecting(FShiftSelecting, true);
        FMaskMode->CaretMoved();
    }
    TvlContainer::MouseMove(Shift, X, Y);
}

void TvlCustomMaskEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlContainer::MouseUp(Button, Shift, X, Y);
}

void TvlCustomMaskEdit::DblClick()
{
    if (IsMasked() && FMaskMode)
        FMaskMode->AllSelected();
    TvlCustomTextEdit::DblClick();
}

void TvlCustomMaskEdit::DoEnter()
{
    // The mode is told about the full selection only when AutoSelect is on; otherwise entering
    // leaves its idea of the selection alone.
    if (IsMasked() && FMaskMode && ActiveProperties()->AutoSelect())
        FMaskMode->AllSelected();
    TvlCustomTextEdit::DoEnter();
}

// ------------------------------------------------------------ painting and spelling

void TvlCustomMaskEdit::LockInnerEditRepainting()
{
    if (!IsMasked() || InnerEdit() == nullptr || !InnerEdit()->GetControl()->HandleAllocated()) {
        TvlCustomTextEdit::LockInnerEditRepainting();
        return;
    }
    InnerEdit()->GetControl()->Widget()->setUpdatesEnabled(false);
}

void TvlCustomMaskEdit::UnlockInnerEditRepainting()
{
    if (!IsMasked() || InnerEdit() == nullptr || !InnerEdit()->GetControl()->HandleAllocated()) {
        TvlCustomTextEdit::UnlockInnerEditRepainting();
        return;
    }
    InnerEdit()->GetControl()->Widget()->setUpdatesEnabled(true);
    // Painting requests made while updates were disabled are not shown, so the control is
    // invalidated once they are enabled again.
    InnerEdit()->GetControl()->Invalidate();
}

// Masked text mixes literals and blanks with the typed characters, so it is excluded from spell
// checking.
bool TvlCustomMaskEdit::CanSpellCheck() const { return !IsMasked() && TvlCustomTextEdit::CanSpellCheck(); }

// ------------------------------------------------------------ the published editor

TvlMaskEdit::TvlMaskEdit(TComponent* AOwner, bool AIsInplace) : TvlMaskEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

TvlMaskEdit::TvlMaskEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomMaskEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlMaskEdit::CreateProperties()
{
    return std::make_unique<TvlMaskEditProperties>(this);
}

const TClassInfo& TvlMaskEdit::StaticClassInfo()
{
    using C = TvlMaskEdit;
    // The description is built on the first call and shared afterwards; C++ makes the
    // initialization of a local static run once even with several threads.
    static const TClassInfo info = [] {
        TClassInfoBuilder<C> builder("TvlMaskEdit", &TvlCustomEdit::StaticClassInfo());
        builder.Object("Properties", &C::Properties, [](C& c, TvlMaskEditProperties* v) { c.SetProperties(v); });
        return PublishTextEditControl(builder).Build();
    }();
    return info;
}

// ------------------------------------------------------------ filter helper

const TClassInfo& TvlFilterMaskEditHelper::StaticClassInfo()
{
    static const TClassInfo info{String::fromLatin1("TvlFilterMaskEditHelper"),
                                 &TvlFilterTextEditHelper::StaticClassInfo(), {}};
    return info;
}

const TClassInfo& TvlFilterMaskEditHelper::HelperClass() const { return StaticClassInfo(); }

const TvlFilterMaskEditHelper* TvlFilterMaskEditHelper::Instance()
{
    static const TvlFilterMaskEditHelper instance;
    return &instance;
}

TvlClass TvlFilterMaskEditHelper::FilterEditClass() const { return &TvlMaskEditProperties::StaticClassInfo(); }

// Operators 1 to 6, 9 and 10 are offered in every case. Numbers 7 and 8 need a string type and no
// mask, and null or non-mask properties count as unmasked. Extended mode adds 11 to 14, so an
// unmasked string in extended mode gets all of 1 to 14.
TvlFilterControlOperators TvlFilterMaskEditHelper::SupportedOperators(const TvlCustomEditProperties* AProperties,
                                                                      TvlValueTypeClass AValueTypeClass,
                                                                      bool AExtended) const
{
    TvlFilterControlOperators result = 0;
    for (const TvlFilterControlOperator op : {1, 2, 3, 4, 5, 6, 9, 10})
        result |= FilterControlOperatorBit(op);
    const auto* mask = dynamic_cast<const TvlCustomMaskEditProperties*>(AProperties);
    if ((mask == nullptr || !mask->IsMasked()) && AValueTypeClass != nullptr && AValueTypeClass->IsStringType())
        result |= FilterControlOperatorBit(7) | FilterControlOperatorBit(8);
    if (AExtended)
        for (const TvlFilterControlOperator op : {11, 12, 13, 14})
            result |= FilterControlOperatorBit(op);
    return result;
}

void TvlFilterMaskEditHelper::InitializeProperties(TvlCustomEditProperties* AProperties,
                                                   const TvlCustomEditProperties* ASource, bool AKeepButtons) const
{
    TvlFilterTextEditHelper::InitializeProperties(AProperties, ASource, AKeepButtons);
    auto* mask = dynamic_cast<TvlCustomMaskEditProperties*>(AProperties);
    if (mask == nullptr)
        return;
    // A source using emkRegExpr gives the filter editor emkRegExprEx instead; other kinds stay as
    // the base initialization left them.
    if (const auto* source = dynamic_cast<const TvlCustomMaskEditProperties*>(ASource);
        source != nullptr && source->MaskKind() == emkRegExpr)
        mask->SetMaskKind(emkRegExprEx);
    // Set last because IsMasked depends on the properties prepared above. A masked filter editor
    // does not select its text on entry, an unmasked one does.
    mask->SetAutoSelect(!mask->IsMasked());
}

// ------------------------------------------------------------ registration

void AddvlMaskEditUnit(TStartupList& AList)
{
    // The first function registers and the second undoes it in reverse order, so the filter helper
    // is withdrawn before the properties class it refers to. Both use the single object from
    // Instance, so the same pointer is removed that was added.
    AList.Add(
        QStringLiteral("vlMaskEdit"),
        [] {
            RegisterEditProperties(
                &TvlMaskEditProperties::StaticClassInfo(),
                GetResourceString(vlEditConsts::svlSEditRepositoryMaskItem),
                [](TPersistent* AOwner) { return std::make_unique<TvlMaskEditProperties>(AOwner); });
            GetFilterEditsController()->Register(&TvlMaskEditProperties::StaticClassInfo(),
                                                 TvlFilterMaskEditHelper::Instance());
        },
        [] {
            GetFilterEditsController()->Unregister(&TvlMaskEditProperties::StaticClassInfo(),
                                                   TvlFilterMaskEditHelper::Instance());
            UnregisterEditProperties(&TvlMaskEditProperties::StaticClassInfo());
        });
}
