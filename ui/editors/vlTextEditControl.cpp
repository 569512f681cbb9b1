// vlTextEditControl.cpp - the text editor control: text and value in step,
// replacing the selection under the length and lookup rules, the
// clipboard, live thousand separators, the inner edit's layout and the
// drawn value of the list and read-only styles.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "platform/rtl/SysUtils.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlTextEditScopes.h"
#include "ui/editors/vlTextEdit.h"
#include "ui/editors/vlTextEditPublished.h"
#include "ui/foundation/vlGraphics.h"

// Keeps three things in agreement: the text in the inner edit, the stored edit value, and the text
// the view info paints. A value goes out to the screen through SynchronizeDisplayValue, and a text
// set by program comes back through SetInternalDisplayValue and SynchronizeEditValue. Inserting,
// cutting and pasting ask CanChangeSelText first, which works out the resulting text and caret or
// refuses. Flags such as FSynchronizing, FSettingText and FPositioning mark work in progress, so
// that nested calls take a shorter path. Initialize has to run before the text, value and drawing
// methods have anything to work on.
TvlTextEditLookupDataClass TvlCustomTextEditProperties::GetLookupDataClass() const
{
    return [](IvlTextEditLookupDataOwner* AOwner) { return std::make_unique<TvlCustomTextEditLookupData>(AOwner); };
}

// Hands back a factory, not an editor. The caller's inplace choice is passed through to the
// TvlTextEdit that the factory makes.
TvlCustomEditClass TvlCustomTextEditProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlTextEdit>(AOwner, AIsInplace);
    };
}

namespace {

// Works on its own copy of the string, so the caller's text keeps its separators. With a comma as
// the separator, "1,234" is tested as 1234; an empty or blank text counts as not numeric.
bool isNumericText(String S)
{
    S = S.trimmed();
    if (S.isEmpty())
        return false;
    RemoveThousandSeparators(S);
    double value = 0;
    return TryStrToFloat(S, value);
}

bool isThousandSeparator(QChar C) { return C == FormatSettings.ThousandSeparator; }

// The number of characters other than thousand separators before APos.
int digitsBefore(const String& S, int APos)
{
    int count = 0;
    for (int i = 0; i < std::min<int>(APos, int(S.size())); ++i)
        if (!isThousandSeparator(S[i]))
            ++count;
    return count;
}

// The position just after ACount characters other than thousand separators.
int positionAfterDigits(const String& S, int ACount)
{
    int i = 0;
    for (; i < int(S.size()) && ACount > 0; ++i)
        if (!isThousandSeparator(S[i]))
            --ACount;
    return i;
}

}  // namespace

// The format controller tells the editor that the locale's formats changed.
class TvlCustomTextEdit::TFormatListener : public IvlFormatChangeListener {
public:
    explicit TFormatListener(TvlCustomTextEdit* AEdit) : FEdit(AEdit) {}
    void FormatChanged() override { FEdit->formatListenerChanged(); }

private:
    // Not owned. The edit owns this listener and takes it off the controller before freeing it, so
    // the pointer stays valid for as long as notifications can arrive.
    TvlCustomTextEdit* FEdit;
};

// ------------------------------------------------------------ making

TvlCustomTextEdit::TvlCustomTextEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomTextEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // Called from the body of this constructor, not from the deferring one below: virtual calls
    // made during initialization then reach the overrides of the class being built. A descendant
    // uses the deferring constructor and calls Initialize itself, as TvlTextEdit does.
    Initialize();
}

TvlCustomTextEdit::TvlCustomTextEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

TvlCustomTextEdit::~TvlCustomTextEdit()
{
    // Taken first, while the inner edit can still be read. Text() answers from FSavedText whenever
    // the editor is not initialized.
    FSavedText = Text();
    // The controller was given a raw pointer, so the listener must be removed before it is freed.
    // The controller is asked for in a way that may yield null, in which case there is nothing to
    // remove it from.
    if (FFormatListener)
        if (TvlFormatController* controller = vlFormatControllerAssigned())
            controller->RemoveListener(FFormatListener.get());
    FFormatListener.reset();
    FLookupData.reset();
    // The inner edit outlives this part of the editor: its changes are no
    // longer this editor's.
    if (InnerEdit() != nullptr) {
        InnerEdit()->SetOnChange(TNotifyEvent());
        if (IvlInnerTextEdit* inner = InnerTextEdit())
            inner->SetOnSelChange(TNotifyEvent());
    }
}

void TvlCustomTextEdit::Initialize()
{
    // Makes a second call harmless: without it the lookup data would be replaced and another
    // listener registered.
    if (Initialized())
        return;
    TvlCustomEdit::Initialize();
    init();
}

// Runs after the base initialization because it reads the inner edit and the active properties.
// The lookup data is optional: a properties class that returns an empty factory leaves FLookupData
// null, which is why its users test it.
void TvlCustomTextEdit::init()
{
    SetBeepOnEnter(true);
    FLookupSelection = false;
    if (IvlInnerTextEdit* inner = InnerTextEdit()) {
        inner->GetControl()->SetColor(clWindow);
        inner->SetOnSelChange(TNotifyEvent(this, &TvlCustomTextEdit::HandleInnerEditSelChange));
    }
    SetBounds(Left(), Top(), 121, 21);
    if (TvlTextEditLookupDataClass lookupClass = ActiveProperties()->GetLookupDataClass()) {
        FLookupData = lookupClass(this);
        FLookupData->SetOnSelectItem(TNotifyEvent(this, &TvlCustomTextEdit::HandleSelectItem));
    }
    FFormatListener = std::make_unique<TFormatListener>(this);
    vlFormatController()->AddListener(FFormatListener.get());
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomTextEdit::CreateProperties()
{
    return std::make_unique<TvlCustomTextEditProperties>(this);
}

TvlInnerEditClass TvlCustomTextEdit::GetInnerEditClass() const
{
    return [](TvlCustomEdit* AEdit) { return std::make_unique<TvlCustomInnerTextEdit>(AEdit); };
}

// Null both when there is no inner edit and when the inner edit does not implement the text
// interface, so callers have to test the result.
IvlInnerTextEdit* TvlCustomTextEdit::InnerTextEdit() const { return dynamic_cast<IvlInnerTextEdit*>(InnerEdit()); }

IvlTextEditLookupData* TvlCustomTextEdit::ILookupData() const { return FLookupData.get(); }

TvlCustomTextEditViewInfo* TvlCustomTextEdit::ViewInfo() const
{
    return static_cast<TvlCustomTextEditViewInfo*>(EditViewInfo());
}

TvlEditEditingStyle TvlCustomTextEdit::editingStyle() const { return ActiveProperties()->GetEditingStyle(); }

bool TvlCustomTextEdit::isEditStyle(TvlEditEditingStyle AStyle) const { return editingStyle() == AStyle; }

void TvlCustomTextEdit::Loaded()
{
    TvlCustomEdit::Loaded();
    ShortRefreshContainer(false);
}

// Reached through the format listener when locale formats change. It does nothing during
// destruction or before initialization, when there is no view to update.
void TvlCustomTextEdit::FormatChanged()
{
    if (ComponentState().Contains(csDestroying) || !Initialized())
        return;
    // What the user typed stays; a value shown from the data takes the
    // new formats.
    if (!ModifiedAfterEnter())
        SynchronizeDisplayValue();
    else
        UpdateDrawValue();
}

// ------------------------------------------------------------ properties

void TvlCustomTextEdit::PropertiesChanged(TObject* Sender)
{
    if (ComponentState().Contains(csDestroying) || !Initialized())
        return;
    TvlCustomTextEditProperties* properties = ActiveProperties();
    if (properties->UseLookupData() && FLookupData) {
        FLookupData->PropertiesChanged();
        // While the lookup itself is changing the text, its current item is not searched for
        // again; DoEditValueChanged keeps the same rule.
        if (!FLookupChanging)
            FLookupData->TextChanged();
    }
    if (!IsInnerEditPending() && !IsTextEditable())
        UpdateDrawValue();
    if (IvlInnerTextEdit* inner = InnerTextEdit()) {
        inner->SetAlignment(properties->Alignment()->Horz());
        inner->SetUseLeftAlignmentOnEditing(properties->UseLeftAlignmentOnEditing());
        // For an inplace editor the inner edit's own auto-select setting is left alone; Activate
        // does the selecting from the same property.
        if (!IsInplace())
            inner->SetAutoSelect(properties->AutoSelect());
        inner->SetCharCase(properties->CharCase());
        inner->SetEchoMode(properties->EchoMode());
        inner->SetHideSelection(properties->HideSelection());
        inner->SetImeMode(properties->ImeMode());
        inner->SetImeName(properties->ImeName());
        inner->SetMaxLength(properties->MaxLength());
        inner->SetOEMConvert(properties->OEMConvert());
        inner->SetPasswordChar(properties->PasswordChar());
    }
    // Bounds are checked before the lookup text, and the lookup check is skipped while a value is
    // being posted, so that posting does not have its text replaced midway.
    CheckEditorValueBounds();
    if (!IsPosting())
        CheckLookupText();
    UpdateDrawValue();
    TvlCustomEdit::PropertiesChanged(Sender);
    if (InnerEdit() != nullptr)
        InnerEdit()->GetControl()->Invalidate();
}

// Bounds are enforced only for numeric values, with bounds defined, and when the binding allows a
// refresh from the data. Otherwise the value stays as it is, even if it lies outside the bounds.
void TvlCustomTextEdit::CheckEditorValueBounds()
{
    if (!ActiveProperties()->IsEditValueNumeric() || InnerEdit() == nullptr)
        return;
    if (!DataBinding()->CanRefreshFromData() || !ActiveProperties()->IsValueBoundsDefined())
        return;
    InternalCheckEditorValueBounds();
}

// True for a standalone editor with no data behind it. Only there may CheckLookupText reject a
// text that the user has not modified.
bool TvlCustomTextEdit::CanCheckLookupText() const
{
    return !IsInplace() && !DataBinding()->IsDataAware();
}

// For styles without a list it only refreshes an unmodified display. For the list styles, a text
// that the properties refuse is replaced by the empty display value, but only if the user changed
// it without validating or the editor stands alone; in the other cases the text is rebuilt from
// the edit value.
void TvlCustomTextEdit::CheckLookupText()
{
    const TvlEditEditingStyle style = editingStyle();
    if (style != esEditList && style != esFixedList) {
        if (!ModifiedAfterEnter())
            DataBinding()->RefreshDisplay();
        return;
    }
    if ((ModifiedAfterEnter() && !IsValidated()) || CanCheckLookupText()) {
        Variant text(GetInnerEditTextValue());
        if (!ActiveProperties()->IsDisplayValueValid(text, Focused())) {
            Variant empty;
            ActiveProperties()->GetEmptyDisplayValue(empty);
            // The modified state is saved around the write so that clearing a refused text does
            // not pass for an edit by the user. It is put back on an exception too.
            SaveModified();
            try {
                DataBinding()->WriteDisplayValue(empty);
            } catch (...) {
                RestoreModified();
                throw;
            }
            RestoreModified();
            // With no user change pending, the stored value must follow the emptied text, or the
            // two would differ. A pending change is left for the later validation to settle.
            if (!ModifiedAfterEnter())
                SynchronizeEditValue();
        }
        return;
    }
    SynchronizeDisplayValue();
}

String TvlCustomTextEdit::GetInnerEditTextValue() const
{
    String text;
    GetInnerEditText(text);
    return text;
}

// ------------------------------------------------------------ text and value

String TvlCustomTextEdit::Text() const { return Initialized() ? GetEditingText() : FSavedText; }

String TvlCustomTextEdit::GetEditingText() const { return GetInnerEditTextValue(); }

String TvlCustomTextEdit::TextHint() const
{
    const IvlInnerTextEdit* inner = InnerTextEdit();
    return inner != nullptr ? inner->GetTextHint() : String();
}

void TvlCustomTextEdit::SetTextHint(const String& Value)
{
    if (IvlInnerTextEdit* inner = InnerTextEdit())
        inner->SetTextHint(Value);
}

void TvlCustomTextEdit::GetDisplayValue(Variant& V) const { V = Variant(Text()); }

void TvlCustomTextEdit::GetInnerEditText(String& AText) const { TvlCustomEdit::GetInnerEditText(AText); }

void TvlCustomTextEdit::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool)
{
    AEditValue = ADisplayValue;
}

void TvlCustomTextEdit::SetInnerEditDisplayValue(const Variant& V)
{
    if (InnerEdit() != nullptr)
        InnerEdit()->SetEditValue(Variant(VarToStr(V)));
}

// Rebuilds the shown text from the stored edit value without altering that value or the modified
// state. An invalid value shows as the empty display value while focused, and as its plain text
// otherwise.
void TvlCustomTextEdit::SynchronizeDisplayValue()
{
    TvlCustomTextEditProperties* properties = ActiveProperties();
    const bool focused = Focused();
    const Variant editValue = EditValue();
    Variant displayValue;
    if (properties->CanValidate()) {
        // Validation gets a copy because it may rewrite its argument; the display text is prepared
        // from the untouched value.
        Variant checked = editValue;
        const bool valid = properties->IsEditValueValid(checked, focused);
        if (valid)
            PrepareDisplayValue(editValue, displayValue, focused);
        else if (focused)
            properties->GetEmptyDisplayValue(displayValue);
        else {
            // A value the editor cannot take is shown as it is, and as
            // nothing when it has no text either.
            try {
                displayValue = Variant(VarToStr(editValue));
            } catch (const EVariantError&) {
                displayValue = Variant(String());
            }
        }
    } else {
        PrepareDisplayValue(editValue, displayValue, focused);
    }
    SaveModified();
    try {
        // ChangeHandler sees this flag and keeps the modified state across the change that the
        // write sets off.
        const TvlEditRestore<bool> synchronizing(FSynchronizing, true);
        DataBinding()->WriteDisplayValue(displayValue);
    } catch (...) {
        RestoreModified();
        throw;
    }
    RestoreModified();
    ResetTextCursorState();
    UpdateDrawValue();
}

// The opposite direction to SynchronizeDisplayValue: takes the inner edit's text, turns it into an
// edit value and stores it. A user action marks the editor as modified, and a change by program
// clears the mark.
void TvlCustomTextEdit::SynchronizeEditValue()
{
    const bool hasDisplayValue = ActiveProperties()->HasDisplayValue();
    // The old value is read only when the properties have a display value of their own, since only
    // then is it compared below. In that case this method raises the value change itself, and the
    // plain change event as well if the inner edit's event does not serve for it.
    const Variant oldValue = hasDisplayValue ? EditValue() : Variant();
    Variant newValue;
    PrepareEditValue(Variant(GetInnerEditTextValue()), newValue, true);
    StoreEditValue(newValue);
    if (IsUserAction())
        SetModifiedAfterEnter(true);
    else
        SetEditModified(false);
    if (hasDisplayValue && !EditValueVarEquals(oldValue, newValue)) {
        DoEditValueChanged();
        if (!ActiveProperties()->UsesInnerEditChangeEvent())
            DoChange();
    }
}

void TvlCustomTextEdit::SetInternalDisplayValue(const Variant& V)
{
    DataBinding()->WriteDisplayValue(V);
    // During a user action only the text is written and the value waits. A change by program
    // stores the value at once and leaves the editor unmodified.
    if (!IsUserAction()) {
        ResetTextCursorState();
        SynchronizeEditValue();
        SetEditModified(false);
    }
}

// In the free-text style, a text that the lookup cannot find is reported before it is set, so a
// handler can react, for example by adding it to the list, before the base class takes the text.
void TvlCustomTextEdit::SetDisplayValue(const Variant& V)
{
    if (isEditStyle(esEdit) && ActiveProperties()->UseLookupData() && FLookupData
        && !FLookupData->FindText(VarToStr(V)))
        DoOnNewLookupDisplayText(VarToStr(V));
    TvlCustomEdit::SetDisplayValue(V);
}

// Both the editor's own properties and those of a repository item may have a handler. The second
// is called only when a repository item is assigned, because otherwise the active properties could
// be the same object and the event would fire twice.
void TvlCustomTextEdit::DoOnNewLookupDisplayText(const String& AText)
{
    if (Properties()->OnNewLookupDisplayText)
        Properties()->OnNewLookupDisplayText(this, AText);
    if (RepositoryItem() != nullptr && ActiveProperties()->OnNewLookupDisplayText)
        ActiveProperties()->OnNewLookupDisplayText(this, AText);
}

void TvlCustomTextEdit::DoEditValueChanged()
{
    // The current lookup item follows a value set from outside.
    if (ActiveProperties()->UseLookupData() && FLookupData && !FLookupChanging)
        FLookupData->TextChanged();
    TvlCustomEdit::DoEditValueChanged();
}

// When the text was completed from the list and differs from the current item only in case, the
// item's own spelling is used: "monday" becomes "Monday" if that is the current item. The base
// validation then sees the corrected text.
void TvlCustomTextEdit::DoValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError)
{
    TvlCustomTextEditProperties* properties = ActiveProperties();
    if (properties->CanValidate() && isEditStyle(esEdit) && properties->UseLookupData() && FLookupSelection
        && FLookupData) {
        const int index = GetItemIndex();
        if (index >= 0) {
            const String item = FLookupData->GetKeyDisplayText(Variant(index));
            if (item.compare(VarToStr(ADisplayValue), Qt::CaseInsensitive) == 0)
                ADisplayValue = Variant(item);
        }
    }
    TvlCustomEdit::DoValidateDisplayValue(ADisplayValue, AErrorText, AError);
}

bool TvlCustomTextEdit::DoEditing()
{
    const TvlEditRestore<bool> inside(FInsideDoEditing, true);
    return TvlCustomEdit::DoEditing();
}

// ------------------------------------------------------------ changing the text

bool TvlCustomTextEdit::CanChangeSelText(const String& AText, String& ANewText, int& ANewCaret)
{
    TvlCustomTextEditProperties* properties = ActiveProperties();
    const TvlEditEditingStyle style = editingStyle();
    if (IsUserAction() && style == esNoEdit)
        return false;
    // These styles are replaced as a whole, so the selection is widened to the entire text before
    // it is read.
    if ((style == esFixedList || style == esNoEdit) && InnerTextEdit() != nullptr)
        InnerTextEdit()->SelectAll();
    const String text = GetInnerEditTextValue();
    // Start and length are clamped to the text, so the slices below stay in range even if the
    // inner edit reports a position beyond its end. Without an inner edit both are zero.
    const int selStart = std::clamp(InnerTextEdit() != nullptr ? InnerTextEdit()->GetSelStart() : 0, 0,
                                    int(text.size()));
    const int selLength = std::clamp(InnerTextEdit() != nullptr ? InnerTextEdit()->GetSelLength() : 0, 0,
                                     int(text.size()) - selStart);
    const String before = text.left(selStart);
    const String after = text.mid(selStart + selLength);
    const int maxLength = properties->MaxLength();
    // The length limit applies only to user actions in the free-text style. With a limit of 6,
    // replacing "cd" in "abcdef" by "XYZ" gives "abXYZ" with the caret at 5; adding "ef" and
    // cutting to 6 gives "abXYZe". The inserted text wins and the tail is lost.
    if (IsUserAction() && style == esEdit && maxLength > 0) {
        ANewText = (before + AText).left(maxLength);
        ANewCaret = int(ANewText.size());
        // Happens when the text is already longer than the limit and the selection starts beyond
        // it. With a limit of 6 and a start of 7 the caret would land at 6, so the change is
        // refused instead of cutting text before the selection.
        if (ANewCaret < selStart)
            return false;
        ANewText = (ANewText + after).left(maxLength);
    } else {
        ANewText = style == esFixedList ? AText : before + AText + after;
        ANewCaret = selStart + int(AText.size());
    }
    Variant value(ANewText);
    if (!properties->IsDisplayValueValid(value, Focused()))
        return false;
    // The validity check receives the value by reference and may adjust it, so the text is read
    // back from it.
    ANewText = VarToStr(value);
    // DoEditing is asked last, so that a change refused by the rules above does not put the editor
    // into editing. Changes by program do not ask at all.
    return !IsUserAction() || DoEditing();
}

String TvlCustomTextEdit::SelText() const
{
    const IvlInnerTextEdit* inner = visibleSelection();
    return inner != nullptr ? inner->GetSelText() : String();
}

// Counts as a user action only if one is already under way with focus, or during auto-correction.
// The caret is placed after the text is written, because writing the text may reset the cursor.
void TvlCustomTextEdit::SetSelText(const String& AText)
{
    const TUserActionScope userAction(this, (IsUserAction() && Focused()) || FAutoCorrect);
    String newText;
    int newCaret = 0;
    if (!CanChangeSelText(AText, newText, newCaret))
        return;
    SetInternalDisplayValue(Variant(newText));
    if (IvlInnerTextEdit* inner = InnerTextEdit())
        inner->SetSelStart(newCaret);
}

// Removes the selected part and keeps the caret where the selection began. It goes through
// InternalSetEditingText, so the shortened text is still checked for validity, but the length
// limit plays no part.
void TvlCustomTextEdit::ClearSelection()
{
    IvlInnerTextEdit* inner = InnerTextEdit();
    if (inner == nullptr || inner->GetSelLength() == 0)
        return;
    const String text = GetInnerEditTextValue();
    const int start = inner->GetSelStart();
    const TUserActionScope userAction(this, (IsUserAction() && Focused()) || FAutoCorrect);
    if (!InternalSetEditingText(text.left(start) + text.mid(start + inner->GetSelLength())))
        return;
    inner->SetSelStart(start);
}

// Checks validity before asking DoEditing, so an invalid text never starts editing. The value
// written is the one the check returned, which may differ from AText.
bool TvlCustomTextEdit::InternalSetEditingText(const String& AText)
{
    Variant value(AText);
    if (!ActiveProperties()->IsDisplayValueValid(value, Focused()))
        return false;
    if (IsUserAction() && !DoEditing())
        return false;
    SetInternalDisplayValue(value);
    return true;
}

void TvlCustomTextEdit::SetEditingText(const String& AText)
{
    if (!DoEditing())
        return;
    SetText(AText);
    SetModifiedAfterEnter(true);
}

void TvlCustomTextEdit::InternalSetTextAndPost(const String& AText, bool APost)
{
    {
        // Makes SetSelText treat the insertion as a user action even without focus, so length and
        // validity rules apply. The block ends the flag before posting starts.
        const TvlEditRestore<bool> autoCorrect(FAutoCorrect, true);
        SetSelText(AText);
    }
    // Posting directly is for a standalone editor without focus; in the other cases the text only
    // stays marked as modified. The hold spans both storing and posting the value.
    if (APost && !IsInplace() && !Focused() && CanPostEditValue()) {
        TvlTextEditChangeEventsHold hold(this);
        SetEditValueNoValidate(Variant(AText));
        InternalPostEditValue(false);
    }
    SetModifiedAfterEnter(true);
}

// ------------------------------------------------------------ selection

// The inner edit, when its selection is the editor's: never in the no-edit
// style, and in the fixed-list style only over a completed lookup text.
const IvlInnerTextEdit* TvlCustomTextEdit::visibleSelection() const
{
    const IvlInnerTextEdit* inner = InnerTextEdit();
    if (inner == nullptr || isEditStyle(esNoEdit) || (isEditStyle(esFixedList) && !FLookupSelection))
        return nullptr;
    return inner;
}

int TvlCustomTextEdit::SelStart() const
{
    const IvlInnerTextEdit* inner = visibleSelection();
    return inner != nullptr ? inner->GetSelStart() : 0;
}

// Unlike the getter, this works in the fixed-list style even when no lookup text is completed:
// SelStart may then return 0 although the inner edit's caret has moved.
void TvlCustomTextEdit::SetSelStart(int Value)
{
    if (IvlInnerTextEdit* inner = InnerTextEdit(); inner != nullptr && !isEditStyle(esNoEdit))
        inner->SetSelStart(Value);
}

int TvlCustomTextEdit::SelLength() const
{
    const IvlInnerTextEdit* inner = visibleSelection();
    return inner != nullptr ? inner->GetSelLength() : 0;
}

void TvlCustomTextEdit::SetSelLength(int Value)
{
    if (IvlInnerTextEdit* inner = InnerTextEdit(); inner != nullptr && !isEditStyle(esNoEdit))
        inner->SetSelLength(Value);
}

// The start must come first, since the length is counted from it.
void TvlCustomTextEdit::SetSelection(int AStart, int ALength)
{
    SetSelStart(AStart);
    SetSelLength(ALength);
}

int TvlCustomTextEdit::GetCaretCharIndex() const
{
    const auto* inner = dynamic_cast<const TvlCustomInnerTextEdit*>(InnerEdit());
    return inner != nullptr ? inner->GetCaretCharIndex() : 0;
}

void TvlCustomTextEdit::SelectAll()
{
    if (IvlInnerTextEdit* inner = InnerTextEdit())
        inner->SelectAll();
}

// Without a window handle the new state is not stored at all. When it does change, the view info
// is recalculated and the drawn value rebuilt, because UpdateDrawValue paints the selection of the
// fixed-list style from this flag.
void TvlCustomTextEdit::ResetLookupSelection(bool AState)
{
    if (!HandleAllocated() || FLookupSelection == AState)
        return;
    FLookupSelection = AState;
    CalculateViewInfoAtCursor();
    UpdateDrawValue();
}

// ------------------------------------------------------------ clipboard

String TvlCustomTextEdit::clipboardText() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText() ? data->text() : String();
}

void TvlCustomTextEdit::CopyToClipboard()
{
    IvlInnerTextEdit* inner = InnerTextEdit();
    if (inner == nullptr)
        return;
    // In these styles the inner edit's selection is not the user's, so the whole text is copied.
    if (isEditStyle(esFixedList) || isEditStyle(esNoEdit))
        inner->SelectAll();
    if (inner->GetSelLength() > 0)
        inner->CopyToClipboard();
}

void TvlCustomTextEdit::CutToClipboard()
{
    IvlInnerTextEdit* inner = InnerTextEdit();
    if (inner == nullptr || inner->GetSelLength() == 0)
        return;
    // With focus, CanChangeSelText only gives permission and the inner edit does the cutting
    // itself. Without focus, the text is copied and then removed through SetSelText, which stores
    // the value as a change by program.
    if (Focused()) {
        String newText;
        int newCaret = 0;
        if (CanChangeSelText(String(), newText, newCaret))
            inner->CallDefWndProc(WM_CUT, 0, 0);
        return;
    }
    inner->CopyToClipboard();
    SetSelText(String());
}

void TvlCustomTextEdit::PasteFromClipboard()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    IvlInnerTextEdit* inner = InnerTextEdit();
    if (data == nullptr || !data->hasText() || inner == nullptr)
        return;
    const String text = clipboardText();
    // The same split as in CutToClipboard: the inner edit pastes for itself when focused, and
    // SetSelText inserts the text otherwise.
    if (Focused()) {
        String newText;
        int newCaret = 0;
        if (CanChangeSelText(text, newText, newCaret))
            inner->CallDefWndProc(WM_PASTE, 0, 0);
        return;
    }
    SetSelText(text);
}

// Returning true ends the message here; false lets the inner edit carry out its own cut or paste.
// The user action scope makes CanChangeSelText apply the rules for typing, including the length
// limit.
bool TvlCustomTextEdit::DoInnerControlDefaultHandler(TMessage& Message)
{
    // The inner edit's own clipboard keys are held to the same rules as the
    // editor's clipboard commands.
    switch (Message.Msg) {
    case WM_CUT: case WM_PASTE: {
        const TUserActionScope userAction(this);
        IvlInnerTextEdit* inner = InnerTextEdit();
        if (inner == nullptr || inner->GetReadOnly())
            return true;
        if (Message.Msg == WM_CUT && inner->GetSelLength() == 0)
            return true;
        if (Message.Msg == WM_PASTE && clipboardText().isEmpty())
            return true;
        if (!DoEditing()) {
            // A cut that may not change the text still copies, so the selection reaches the
            // clipboard and the text stays.
            if (Message.Msg == WM_CUT)
                inner->CallDefWndProc(WM_COPY, 0, 0);
            return true;
        }
        String newText;
        int newCaret = 0;
        if (!CanChangeSelText(Message.Msg == WM_CUT ? String() : clipboardText(), newText, newCaret)) {
            if (Message.Msg == WM_CUT)
                inner->CallDefWndProc(WM_COPY, 0, 0);
            return true;
        }
        return false;
    }
    default:
        return TvlCustomEdit::DoInnerControlDefaultHandler(Message);
    }
}

// ------------------------------------------------------------ messages

void TvlCustomTextEdit::handleGetText(TMessage& Message)
{
    // WParam: the buffer's size in characters, the terminating zero
    // included; LParam: the String that receives the text.
    const String text = Text();
    const int textMax = int(Message.WParam);
    auto* out = reinterpret_cast<String*>(Message.LParam);
    // There must be room for at least the terminating zero. With a size of 5, "Hello" is returned
    // as "Hell" and the result is 4.
    if (textMax < 1 || out == nullptr) {
        Message.Result = 0;
        return;
    }
    *out = text.left(textMax - 1);
    Message.Result = LRESULT(out->size());
}

void TvlCustomTextEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETTEXT: {
        // A WM_SETTEXT that arrives while one is being handled, or before initialization, goes to
        // the base class. Without this test, setting the text could call itself again.
        if (FSettingText || !Initialized()) {
            TvlCustomEdit::Dispatch(Message);
            return;
        }
        const TvlEditRestore<bool> setting(FSettingText, true);
        const String& text = *reinterpret_cast<const String*>(Message.LParam);
        Message.Result = SetEditingTextValue(text) ? 1 : 0;
        return;
    }
    case WM_GETTEXT:
        handleGetText(Message);
        return;
    case WM_GETTEXTLENGTH:
        Message.Result = LRESULT(Text().size());
        return;
    case WM_CLEAR:
        // Clearing by message needs a user action, a writable editor and available data; otherwise
        // the message is swallowed without effect.
        if (IsUserAction() && !ActiveProperties()->ReadOnly() && DataBinding()->GetIsDataAvailable())
            ClearSelection();
        return;
    case WM_SETFOCUS:
        // The inner edit's window is made before the base class handles the focus, so that there
        // is a window to pass it to.
        if (!IsInplace() && InnerEdit() != nullptr)
            InnerEdit()->GetControl()->HandleNeeded();
        break;
    default:
        break;
    }
    TvlCustomEdit::Dispatch(Message);
}

// Adds the extra characters of the properties to those the base accepts. The set is indexed by
// codes below 256, so a character above that can be accepted only by the base class.
bool TvlCustomTextEdit::IsValidChar(QChar Key) const
{
    return TvlCustomEdit::IsValidChar(Key)
           || (Key.unicode() < 256 && ActiveProperties()->ExtraValidChars().test(Key.unicode() & 0xFF));
}

// ------------------------------------------------------------ numeric typing

void TvlCustomTextEdit::ChangeHandler(TObject* Sender)
{
    TvlTextEditChangeEventsHold hold(this);
    if (FSynchronizing)
        SaveModified();
    try {
        TvlCustomEdit::ChangeHandler(Sender);
    } catch (...) {
        if (FSynchronizing)
            RestoreModified();
        throw;
    }
    if (FSynchronizing)
        RestoreModified();
    if (!ViewInfo()->InnerEditShowsText || !IsTextEditable())
        UpdateDrawValue();
    const TvlCustomTextEditProperties* properties = ActiveProperties();
    if (Focused() && properties->IsEditValueNumeric() && properties->ThousandSeparatorsWhileEditing(FSynchronizing))
        CheckNumericEditText();
}

// Regroups the digits after a change and keeps the caret beside the same digit. With a comma as
// separator and the caret at the end of "1234", 4 digits lie before it; in "1,234" the position
// after 4 digits is 5.
void TvlCustomTextEdit::CheckNumericEditText()
{
    IvlInnerTextEdit* inner = InnerTextEdit();
    if (inner == nullptr)
        return;
    const String oldText = GetInnerEditTextValue();
    String newText = oldText;
    AddThousandSeparators(newText);
    // Stops when the grouping is already right, which also ends the nested change that setting the
    // text below sets off. A text that is not a number, such as a lone minus sign, is left as
    // typed.
    if (newText == oldText || !isNumericText(newText))
        return;
    const int caret = GetCaretCharIndex();
    const int digits = digitsBefore(oldText, caret);
    {
        const TvlEditRestore<bool> synchronizing(FSynchronizing, true);
        inner->SetEditValue(Variant(newText));
    }
    if (digits > 0)
        inner->SetSelStart(positionAfterDigits(newText, digits));
}

// ------------------------------------------------------------ layout and drawing

bool TvlCustomTextEdit::IsTextEditable() const
{
    const TvlEditEditingStyle style = editingStyle();
    return (style == esEdit || style == esEditList) && !IsInnerEditPending();
}

bool TvlCustomTextEdit::CanStartEditing() const { return !isEditStyle(esNoEdit); }

// Measures letters with an ascender and a descender, so the height does not depend on the text
// being edited. The editor's own font is used when there is no inner edit.
int TvlCustomTextEdit::GetInnerEditTextHeight() const
{
    const TWinControl* control = InnerEdit() != nullptr ? InnerEdit()->GetControl() : nullptr;
    return TextExtentForFont(control != nullptr ? control->Font() : Font(), QStringLiteral("Wg")).cy;
}

void TvlCustomTextEdit::AdjustInnerEditPosition()
{
    // Moving the control can lead back here; the flag stops the nested call.
    if (FPositioning || InnerEdit() == nullptr)
        return;
    const TvlEditRestore<bool> positioning(FPositioning, true);
    TWinControl* control = InnerEdit()->GetControl();
    if (!IsTextEditable()) {
        // The view info draws the text; the inner edit only takes the keys.
        if (control->BoundsRect() != TRect{})
            control->SetBoundsRect(TRect{});
        return;
    }
    const TvlCustomTextEditViewInfo* vi = ViewInfo();
    const TRect client = vi->ClientRect;
    TRect offsets;
    if (!IsInplace()) {
        std::unique_ptr<TvlCustomEditViewData> viewData = CreateViewData();
        offsets = viewData->ContentOffset;
    }
    const int h = GetInnerEditTextHeight();
    int top = client.Top + offsets.Top;
    switch (ActiveProperties()->Alignment()->Vert()) {
    case taBottomJustify:
        top = client.Bottom - h - offsets.Bottom;
        break;
    case taVCenter:
        // Centers in the space between the offsets. With a client height of 21, a text height of
        // 13 and offsets of 2, the top is 2 + (21 - 13 - 4) / 2 = 4.
        top = client.Top + offsets.Top + (client.Height() - h - offsets.Top - offsets.Bottom) / 2;
        break;
    case taTopJustify:
        break;
    }
    // If the text is taller than the space, centering or bottom alignment would give a top above
    // the border. This keeps the start of the line visible and lets the bottom be cut off.
    top = std::max(top, client.Top + offsets.Top);
    const TRect bounds = Bounds(client.Left + offsets.Left, top,
                                client.Width() - offsets.Left - offsets.Right + 1, h);
    if (control->BoundsRect() != bounds)
        control->SetBoundsRect(bounds);
}

void TvlCustomTextEdit::GetInnerControlBounds(const TRect& R, TControl* AControl,
                                             TvlInnerControlBounds& ABounds) const
{
    if (IsTextEditable()) {
        TvlCustomEdit::GetInnerControlBounds(R, AControl, ABounds);
        return;
    }
    // Answers with a definite zero rectangle, in line with the zero bounds that
    // AdjustInnerEditPosition gives an inner edit that is not shown.
    ABounds.IsEmpty = false;
    ABounds.Rect = TRect{};
}

void TvlCustomTextEdit::GetEditSizeProperties(TvlEditSizeProperties& AMeasureParams) const
{
    AMeasureParams.Height = -1;
    AMeasureParams.Width = -1;
    AMeasureParams.MaxLineCount = 1;
}

// Copies the inner edit's text into the view info and works out the selection that the view info
// has to paint itself. Only the fixed-list and no-edit styles need the latter; in the others the
// selection fields are not touched here.
void TvlCustomTextEdit::UpdateDrawValue()
{
    if (!Initialized() || ComponentState().Contains(csDestroying))
        return;
    std::unique_ptr<TvlCustomEditViewData> viewData = CreateViewData();
    auto* textViewData = dynamic_cast<TvlCustomTextEditViewData*>(viewData.get());
    TvlCustomTextEditViewInfo* vi = ViewInfo();
    if (textViewData != nullptr)
        textViewData->DisplayValueToDrawValue(Variant(GetInnerEditTextValue()), vi);
    else
        vi->Text = GetInnerEditTextValue();
    if (HandleAllocated())
        CalculateViewInfoAtCursor();
    const TvlEditEditingStyle style = editingStyle();
    if (style == esFixedList || style == esNoEdit) {
        const IvlInnerTextEdit* inner = InnerTextEdit();
        if (style == esNoEdit || !FLookupSelection || !ActiveProperties()->FixedListTypedSelection()
            || inner == nullptr) {
            vi->SelStart = 0;
            vi->SelLength = 0;
        } else if (vi->DrawSelectionBar) {
            vi->SelStart = 0;
            // Under a selection bar the marked range is the part not completed by the lookup, in
            // swapped colors. With "Monday" and 4 completed characters selected, the range is the
            // first 6 - 4 = 2, "Mo", which stands out against the bar.
            vi->SelLength = int(vi->Text.size()) - inner->GetSelLength();
            vi->SelTextColor = clHighlight;
            vi->SelBackgroundColor = clHighlightText;
        } else {
            vi->SelStart = inner->GetSelStart();
            vi->SelLength = inner->GetSelLength();
            vi->SelTextColor = clHighlightText;
            vi->SelBackgroundColor = clHighlight;
        }
        // The selection fields were changed after the view info was calculated, so text output
        // prepared earlier must be dropped before the repaint.
        vi->ResetTextOutData();
    }
    if (HandleAllocated())
        Invalidate();
}

// Gives the inner edit the colors and font of the view info, so the text looks alike whether
// painted or edited. Each is compared first and assigned only on a difference, which spares
// needless updates. The repaint lock is released on both the normal and the exception path.
void TvlCustomTextEdit::UpdateInnerEditAppearance()
{
    IvlInnerTextEdit* inner = InnerTextEdit();
    if (inner == nullptr)
        return;
    TWinControl* control = inner->GetControl();
    const TvlCustomTextEditViewInfo* vi = ViewInfo();
    LockInnerEditRepainting();
    try {
        if (control->Color() != vi->BackgroundColor())
            control->SetColor(vi->BackgroundColor());
        TFont* visible = GetVisibleFont();
        if (visible != nullptr) {
            TFont font;
            // The visible font is copied because only the inner edit should get the view info's
            // text color; setting it on the original would change the editor's own font.
            font.Assign(visible);
            font.SetColor(vi->TextColor);
            const TFont* current = control->Font();
            if (current->Name() != font.Name() || current->Height() != font.Height()
                || current->Style() != font.Style() || current->Color() != font.Color())
                control->Font()->Assign(&font);
        }
    } catch (...) {
        UnlockInnerEditRepainting();
        throw;
    }
    UnlockInnerEditRepainting();
}

bool TvlCustomTextEdit::RefreshContainer(const TPoint& P, TvlMouseButton Button, TShiftState Shift,
                                         bool IsMouseEvent)
{
    const bool result = TvlCustomEdit::RefreshContainer(P, Button, Shift, IsMouseEvent);
    // The colors can change only when the container's state did, for example as the mouse enters,
    // so an unchanged refresh costs nothing more.
    if (result)
        UpdateInnerEditAppearance();
    return result;
}

void TvlCustomTextEdit::ContainerStyleChanged(TObject* Sender)
{
    // The inner edit reads its password character from its own style, so a
    // change of the editor's style needs no new window for it.
    TvlCustomEdit::ContainerStyleChanged(Sender);
}

int TvlCustomTextEdit::GetTextBaseLine() const { return ViewInfo()->GetTextBaseLine(); }

// Only plain, writable text is checked: masked text must not be examined for spelling, and a
// read-only text could not be corrected.
bool TvlCustomTextEdit::CanSpellCheck() const
{
    return ActiveProperties()->EchoMode() == eemNormal && !ActiveProperties()->ReadOnly();
}

TColor TvlCustomTextEdit::LookupBackgroundColor() const { return ViewInfo()->BackgroundColor(); }

const TFont* TvlCustomTextEdit::LookupFont() const { return const_cast<TvlCustomTextEdit*>(this)->GetVisibleFont(); }

String TvlCustomTextEdit::LookupEditText() const { return Text(); }

// ------------------------------------------------------------ focus and activation

void TvlCustomTextEdit::DoFocusChanged()
{
    TvlCustomEdit::DoFocusChanged();
    if (InnerEdit() != nullptr)
        InnerEdit()->GetControl()->Invalidate();
}

void TvlCustomTextEdit::Activate(TvlCustomEditData*& AEditData)
{
    TvlCustomEdit::Activate(AEditData);
    // The caret goes to the start first, so an inplace editor without auto-select opens at the
    // beginning of the text.
    SetSelStart(0);
    if (ActiveProperties()->AutoSelect())
        SelectAll();
}

void TvlCustomTextEdit::UnlockInnerEditRepainting()
{
    // The inner edit took the focus while locked without selecting (it
    // keeps the key typed into it): nothing to repeat here.
    TvlCustomEdit::UnlockInnerEditRepainting();
}

// ------------------------------------------------------------ the published editor

TvlTextEdit::TvlTextEdit(TComponent* AOwner, bool AIsInplace) : TvlTextEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // The deferring constructors have finished by now and the object is a full TvlTextEdit, so
    // initialization can reach its CreateProperties override.
    Initialize();
}

TvlTextEdit::TvlTextEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomTextEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlTextEdit::CreateProperties()
{
    return std::make_unique<TvlTextEditProperties>(this);
}

const TClassInfo& TvlTextEdit::StaticClassInfo()
{
    using C = TvlTextEdit;
    // Built once, on the first call, and shared afterwards. The setter takes
    // TvlTextEditProperties, the same class that CreateProperties makes.
    static const TClassInfo info = [] {
        TClassInfoBuilder<C> builder("TvlTextEdit", &TvlCustomEdit::StaticClassInfo());
        builder.Object("Properties", &C::Properties, [](C& c, TvlTextEditProperties* v) { c.SetProperties(v); });
        return PublishTextEditControl(builder).Build();
    }();
    return info;
}
