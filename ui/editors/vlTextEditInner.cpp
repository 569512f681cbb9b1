/*
 * Implements a single-line text control that lives inside a larger editor and runs on a Qt line
 * edit. Qt events that would change the line edit directly are turned into control calls or window
 * messages, which pass the editor before the matching line edit operation runs. While a widget
 * exists its text is the value and Change copies it to FText; without one FText is the value, and
 * InitializeWidget later loads it. Property setters store their value before pushing it to an
 * existing widget, so they work before and after the widget is created. The free functions near
 * the end report mouse input to the editor in its own coordinates.
 */
#include "ui/editors/vlTextEditInner.h"

#include <limits>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QValidator>

#include "platform/controls/Menus.h"
#include "platform/controls/ToolkitWidget.h"
#include "ui/editors/vlEditScopes.h"

namespace {

// A maximum length of 0 means no limit: the widget's own default would cut
// longer values set into it, and post them cut after the next keystroke.
int widgetMaxLength(int AMaxLength) { return AMaxLength > 0 ? AMaxLength : std::numeric_limits<int>::max(); }

// Answers the password character for one edit (an asterisk for #0) and
// shows typed characters masked at once.
class TPasswordStyle : public QProxyStyle {
public:
    explicit TPasswordStyle(const TvlCustomInnerTextEdit* AEdit) : FEdit(AEdit) {}
    int styleHint(StyleHint AHint, const QStyleOption* AOption, const QWidget* AWidget,
                  QStyleHintReturn* AReturn) const override
    {
        // The character is read on each query, so a new one needs no new style object. The hint is
        // a character code: with no character set the answer is 42, the asterisk.
        if (AHint == SH_LineEdit_PasswordCharacter) {
            const QChar c = FEdit->GetPasswordChar();
            return c.isNull() ? int('*') : int(c.unicode());
        }
        if (AHint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(AHint, AOption, AWidget, AReturn);
    }

private:
    // Not owned, and used on each password character query, so the edit must outlive the style.
    const TvlCustomInnerTextEdit* FEdit;
};

// Upper or lower case for every way text gets in.
class TCaseValidator : public QValidator {
public:
    explicit TCaseValidator(TvlEditCharCase ACase) : FCase(ACase) {}
    // The validator never rejects: it rewrites the string in place and the line edit takes the
    // rewritten text back. With ecUpperCase, "aBc" comes back as "ABC".
    State validate(QString& AInput, int&) const override
    {
        if (FCase == ecUpperCase)
            AInput = AInput.toUpper();
        else if (FCase == ecLowerCase)
            AInput = AInput.toLower();
        return Acceptable;
    }

private:
    TvlEditCharCase FCase;
};

}  // namespace

// The line edit behind the inner edit. The layer hands its events to the
// control first; what the line edit would still do on its own (clipboard
// keys, undo, middle-click paste, drops, input-method commits, its own
// menu, selecting on focus) is routed through the editor here.
class TvlCustomInnerTextEdit::TWidget : public TToolkitWidget<QLineEdit> {
public:
    TWidget(TvlCustomInnerTextEdit* AEdit, QWidget* AParent)
        : TToolkitWidget<QLineEdit>(AEdit, AParent), FEdit(AEdit), FStyle(std::make_unique<TPasswordStyle>(AEdit))
    {
        setFrame(false);
        // The line edit's own drag and drop stays off, because a Qt drop would insert text without
        // asking the editor.
        setAcceptDrops(false);
        setDragEnabled(false);
        setContextMenuPolicy(Qt::DefaultContextMenu);
        // FStyle stays the only owner: a parent would delete the style a second time, and setStyle
        // does not take ownership.
        FStyle->setParent(nullptr);
        setStyle(FStyle.get());
    }
    // Members are destroyed before the QLineEdit base, so the widget must let go of FStyle while
    // the style still exists.
    ~TWidget() override { setStyle(nullptr); }

    void setCaseValidator(TvlEditCharCase ACase)
    {
        // ecNormal leaves FValidator empty, and the null passed on removes the validator from the
        // line edit. setValidator takes no ownership, so FValidator has to keep the object alive.
        FValidator = ACase == ecNormal ? nullptr : std::make_unique<TCaseValidator>(ACase);
        setValidator(FValidator.get());
    }

protected:
    bool event(QEvent* E) override
    {
        // The accept below has to come after this call, since the line edit ignores keys it has no
        // use for and that would undo an earlier accept.
        const bool result = TToolkitWidget<QLineEdit>::event(E);
        // Keys are the editor's once the inner edit had them: they must not
        // travel on to the editor's window as well.
        if (E->type() == QEvent::KeyPress || E->type() == QEvent::KeyRelease)
            E->accept();
        return result;
    }
    void keyPressEvent(QKeyEvent* E) override
    {
        // Clipboard, undo and redo keys end in routeShortcut; other keys reach the line edit's
        // normal typing.
        if (!FEdit->routeShortcut(E))
            QLineEdit::keyPressEvent(E);
    }
    void inputMethodEvent(QInputMethodEvent* E) override
    {
        TvlCustomEdit* owner = FEdit->Container();
        // A commit is split in two. The line edit first gets an event with only the pre-edit part,
        // which updates or ends the composition on screen, and the committed text then goes
        // through commitInput like typed keys. If DoEditing refuses, the text is dropped but the
        // event still counts as handled.
        if (owner != nullptr && !E->commitString().isEmpty()) {
            const QString commit = E->commitString();
            QInputMethodEvent preedit(E->preeditString(), E->attributes());
            QLineEdit::inputMethodEvent(&preedit);
            if (owner->DoEditing())
                FEdit->commitInput(commit);
            E->accept();
            return;
        }
        // Reached for pure pre-edit events, and for commits when there is no editor. A null owner
        // is allowed through, so the edit then composes as a plain line edit.
        if (!vlInnerControlAllowsPreedit(owner, E->preeditString(), E->replacementLength())) {
            E->accept();
            return;
        }
        QLineEdit::inputMethodEvent(E);
    }
    void mousePressEvent(QMouseEvent* E) override
    {
        // Swallowed together with the release below, so the line edit sees neither half of a
        // middle click.
        if (E->button() == Qt::MiddleButton) {
            E->accept();
            return;
        }
        QLineEdit::mousePressEvent(E);
    }
    void mouseReleaseEvent(QMouseEvent* E) override
    {
        // The primary selection pasted by a middle click would bypass the
        // editor.
        if (E->button() == Qt::MiddleButton) {
            E->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(E);
    }
    void dragEnterEvent(QDragEnterEvent* E) override { E->ignore(); }
    void dragMoveEvent(QDragMoveEvent* E) override { E->ignore(); }
    void dropEvent(QDropEvent* E) override { E->ignore(); }
    void contextMenuEvent(QContextMenuEvent* E) override
    {
        // The editor's menu, not the line edit's own.
        E->accept();
        // The event is already accepted here, so even without an editor or its window the line
        // edit's own menu stays away.
        TvlCustomEdit* owner = FEdit->Container();
        if (owner == nullptr || !owner->HandleAllocated())
            return;
        const QPoint g = E->globalPos();
        // The message carries the inner edit's handle and the pointer position in screen
        // coordinates, as WM_CONTEXTMENU expects.
        owner->Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(FEdit->Handle()), MakeLParam(g.x(), g.y()));
    }
    void focusInEvent(QFocusEvent* E) override
    {
        // Copied before the base call, because a focus loss nested in it would run saveSelection
        // and overwrite the fields.
        const int start = FEdit->FSavedSelStart, length = FEdit->FSavedSelLength;
        QLineEdit::focusInEvent(E);
        // Three outcomes: Tab, a shortcut or focus set from code selects all when FAutoSelect is
        // on; a mouse click leaves the caret to the click; everything else, such as the window
        // becoming active again, brings back the saved selection.
        const bool bySelect = E->reason() == Qt::TabFocusReason || E->reason() == Qt::BacktabFocusReason
                              || E->reason() == Qt::ShortcutFocusReason || E->reason() == Qt::OtherFocusReason;
        if (FEdit->FAutoSelect && bySelect)
            selectAll();
        else if (E->reason() != Qt::MouseFocusReason)
            FEdit->restoreSelection(start, length);
        FEdit->applyAlignment();
    }
    void focusOutEvent(QFocusEvent* E) override
    {
        // Must come before the base call, which drops the selection for most focus reasons. With
        // "ell" selected in "hello", 1 and 3 are saved, the base call deselects, and
        // restoreSelection(1, 3) selects "ell" again.
        FEdit->saveSelection();
        const int start = FEdit->FSavedSelStart, length = FEdit->FSavedSelLength;
        QLineEdit::focusOutEvent(E);
        // Leaving keeps the selection, as the user left it.
        FEdit->restoreSelection(start, length);
        FEdit->applyAlignment();
    }

private:
    TvlCustomInnerTextEdit* FEdit;
    std::unique_ptr<TPasswordStyle> FStyle;
    std::unique_ptr<TCaseValidator> FValidator;
};

// AEdit is kept as a plain pointer and not owned. It may be null: calls meant for the editor are
// then skipped and the control acts on its own.
TvlCustomInnerTextEdit::TvlCustomInnerTextEdit(TvlCustomEdit* AEdit) : TWinControl(nullptr), FContainer(AEdit)
{
    FControlStyle.Include(csDoubleClicks);
    SetParentColor(true);
    SetParentFont(false);
    SetTabStop(false);
}

TvlCustomInnerTextEdit::~TvlCustomInnerTextEdit() = default;

std::unique_ptr<QWidget> TvlCustomInnerTextEdit::CreateWidget(QWidget* ParentWidget)
{
    auto w = std::make_unique<TWidget>(this, ParentWidget);
    // textChanged, unlike textEdited, also fires when code sets the text, so typing and
    // SetEditValue both arrive in Change. The connection ends with the widget.
    QObject::connect(w.get(), &QLineEdit::textChanged, [this] { Change(); });
    return w;
}

// Null as long as there is no window handle, so callers test the result before using it. The
// const_cast lets const getters such as GetSelStart read from the widget.
QLineEdit* TvlCustomInnerTextEdit::lineEdit() const
{
    return HandleAllocated() ? static_cast<QLineEdit*>(const_cast<TvlCustomInnerTextEdit*>(this)->Widget())
                             : nullptr;
}

void TvlCustomInnerTextEdit::InitializeWidget()
{
    TWinControl::InitializeWidget();
    QLineEdit* w = lineEdit();
    {
        const TvlEditRestore<bool> setting(FSettingText, true);
        // Signals are blocked because the widget only receives the value the control already has;
        // otherwise creating the window would fire FOnChange.
        WithSignalsBlocked([&] { w->setText(FText); });
    }
    w->setReadOnly(FReadOnly);
    w->setMaxLength(widgetMaxLength(FMaxLength));
    w->setPlaceholderText(FTextHint);
    static_cast<TWidget*>(w)->setCaseValidator(FCharCase);
    w->setAttribute(Qt::WA_InputMethodEnabled, FImeMode != imDisable);
    applyEchoMode();
    applyAlignment();
    AdjustMargins();
}

void TvlCustomInnerTextEdit::UpdateWidget()
{
    TWinControl::UpdateWidget();
    QLineEdit* w = lineEdit();
    if (w == nullptr)
        return;
    // The comparison matters: setText moves the caret to the end and clears the undo history even
    // when the text is the same. Signals are not blocked here, so a differing text is reported
    // through Change.
    if (w->text() != FText) {
        const TvlEditRestore<bool> setting(FSettingText, true);
        w->setText(FText);
    }
}

void TvlCustomInnerTextEdit::AdjustMargins()
{
    if (QLineEdit* w = lineEdit())
        w->setTextMargins(0, 0, 1, 0);
}

String TvlCustomInnerTextEdit::TextValue() const
{
    const QLineEdit* w = lineEdit();
    return w != nullptr ? w->text() : FText;
}

bool TvlCustomInnerTextEdit::CanFocus() const
{
    // With an editor, both the editor and this control must be able to take the focus.
    return FContainer != nullptr ? FContainer->CanFocus() && TWinControl::CanFocus() : TWinControl::CanFocus();
}

void TvlCustomInnerTextEdit::Change()
{
    // FText is brought up to date before the handler runs. Without a widget this copies FText onto
    // itself, since SetEditValue has already stored the new text there.
    FText = TextValue();
    if (FOnChange)
        FOnChange(this);
}

// ---- the interface

LRESULT TvlCustomInnerTextEdit::CallDefWndProc(UINT AMsg, WPARAM WParam, LPARAM LParam)
{
    // The base handler is named explicitly: a virtual call would enter this class's
    // DefaultHandler, which calls back here for the clipboard messages and would recurse. The base
    // handler's result is returned, while the line edit does the actual editing below.
    TMessage message{AMsg, WParam, LParam, 0};
    TWinControl::DefaultHandler(message);
    QLineEdit* w = lineEdit();
    if (w == nullptr)
        return message.Result;
    switch (AMsg) {
    case WM_CUT: w->cut(); break;
    case WM_COPY: w->copy(); break;
    case WM_PASTE: w->paste(); break;
    case WM_CLEAR: w->del(); break;
    case WM_UNDO: w->undo(); break;
    default: break;
    }
    return message.Result;
}

void TvlCustomInnerTextEdit::LockBounds(bool ALock)
{
    // Locks nest: after two locks and one unlock the count is 1 and SetBounds still does nothing.
    // An unlock without a lock is ignored, so the count never goes below 0.
    if (ALock)
        ++FLockBoundsCount;
    else if (FLockBoundsCount > 0)
        --FLockBoundsCount;
}

void TvlCustomInnerTextEdit::SafelySetFocus()
{
    // With FAutoSelect off during SetFocus, focusInEvent restores the saved selection instead of
    // selecting all the text.
    const TvlEditRestore<bool> noAutoSelect(FAutoSelect, false);
    SetFocus();
}

void TvlCustomInnerTextEdit::SetEditValue(const Variant& Value)
{
    const String text = VarToStr(Value);
    const String current = TextValue();
    // An equal text ends here, so no change is reported and the caret stays where it is.
    if (text == current)
        return;
    FText = text;
    QLineEdit* w = lineEdit();
    if (w == nullptr) {
        // No widget means no textChanged signal, so the change is reported by hand. In the paths
        // below setText triggers it.
        Change();
        return;
    }
    auto* owner = dynamic_cast<const IvlInnerTextEditOwner*>(FContainer);
    // The texts have the same characters apart from case, so the old positions still fit. With
    // "london" holding "don" selected (start 3, length 3), setting "London" moves the caret to the
    // end, and restoreSelection(3, 3) selects "don" again. FOnChange runs inside setText, before
    // the selection is back.
    if (owner != nullptr && owner->KeepsSelectionOnCaseChange() && text.compare(current, Qt::CaseInsensitive) == 0) {
        const int start = GetSelStart(), length = GetSelLength();
        w->setText(text);
        restoreSelection(start, length);
        return;
    }
    w->setText(text);
}

void TvlCustomInnerTextEdit::SetReadOnly(bool Value)
{
    FReadOnly = Value;
    if (QLineEdit* w = lineEdit())
        w->setReadOnly(Value);
}

void TvlCustomInnerTextEdit::ClearSelection()
{
    // The test is needed because del without a selection would remove the character after the
    // caret.
    if (QLineEdit* w = lineEdit(); w != nullptr && w->hasSelectedText())
        w->del();
}

void TvlCustomInnerTextEdit::CopyToClipboard()
{
    if (QLineEdit* w = lineEdit())
        w->copy();
}

int TvlCustomInnerTextEdit::GetFirstVisibleCharIndex() const
{
    QLineEdit* w = lineEdit();
    // Hit-tests the widget's top left corner, so the answer follows the horizontal scrolling of a
    // long text.
    return w != nullptr ? w->cursorPositionAt(QPoint(0, 0)) : 0;
}

int TvlCustomInnerTextEdit::GetSelStart() const
{
    const QLineEdit* w = lineEdit();
    if (w == nullptr)
        return 0;
    // The caret sits at either end of a selection, depending on the direction it was made. For
    // characters 2 to 4 it is at 5 or at 2, but the start is 2 both times; GetCaretCharIndex
    // returns the caret itself.
    return w->hasSelectedText() ? w->selectionStart() : w->cursorPosition();
}

int TvlCustomInnerTextEdit::GetSelLength() const
{
    const QLineEdit* w = lineEdit();
    return w != nullptr && w->hasSelectedText() ? int(w->selectedText().size()) : 0;
}

int TvlCustomInnerTextEdit::GetCaretCharIndex() const
{
    const QLineEdit* w = lineEdit();
    return w != nullptr ? w->cursorPosition() : 0;
}

String TvlCustomInnerTextEdit::GetSelText() const
{
    const QLineEdit* w = lineEdit();
    return w != nullptr ? w->selectedText() : String();
}

void TvlCustomInnerTextEdit::saveSelection()
{
    FSavedSelStart = GetSelStart();
    FSavedSelLength = GetSelLength();
}

void TvlCustomInnerTextEdit::restoreSelection(int AStart, int ALength)
{
    QLineEdit* w = lineEdit();
    if (w == nullptr)
        return;
    // setSelection leaves the caret at the end of the range, and setCursorPosition removes a
    // selection left by the base focus handling. Unlike the public setters, this does not fire
    // OnSelChange.
    if (ALength > 0)
        w->setSelection(AStart, ALength);
    else
        w->setCursorPosition(AStart);
}

void TvlCustomInnerTextEdit::SelectAll()
{
    if (QLineEdit* w = lineEdit()) {
        w->selectAll();
        if (OnSelChange)
            OnSelChange(this);
    }
}

void TvlCustomInnerTextEdit::SetSelStart(int Value)
{
    if (QLineEdit* w = lineEdit()) {
        // This collapses a selection, so a caller selecting a range sets the start first and the
        // length second: start 2 and then length 3 selects characters 2 to 4.
        w->setCursorPosition(Value);
        if (OnSelChange)
            OnSelChange(this);
    }
}

void TvlCustomInnerTextEdit::SetSelLength(int Value)
{
    if (QLineEdit* w = lineEdit()) {
        // The range keeps its current start, or begins at the caret if nothing is selected. A
        // negative length counts as 0 and leaves only a caret.
        w->setSelection(GetSelStart(), std::max(0, Value));
        if (OnSelChange)
            OnSelChange(this);
    }
}

void TvlCustomInnerTextEdit::SetSelText(const String& Value)
{
    // insert replaces the selected text, or adds at the caret without a selection. The case
    // validator and the maximum length apply as for typing.
    if (QLineEdit* w = lineEdit())
        w->insert(Value);
}

void TvlCustomInnerTextEdit::applyAlignment()
{
    QLineEdit* w = lineEdit();
    if (w == nullptr)
        return;
    // Typing runs left to right; the configured alignment shows unfocused.
    const bool left = FUseLeftAlignmentOnEditing && w->hasFocus();
    // The result depends on the focus, which is why both focus handlers call this method again. A
    // right-justified edit shows its text at the right, and at the left while focused if
    // FUseLeftAlignmentOnEditing is set.
    Qt::Alignment a = Qt::AlignLeft;
    if (!left && FAlignment == taRightJustify)
        a = Qt::AlignRight;
    else if (!left && FAlignment == taCenter)
        a = Qt::AlignHCenter;
    w->setAlignment(a | Qt::AlignVCenter);
}

void TvlCustomInnerTextEdit::applyEchoMode()
{
    if (QLineEdit* w = lineEdit()) {
        w->setEchoMode(FEchoMode == eemPassword ? QLineEdit::Password : QLineEdit::Normal);
        // The edit reads its password character from its style when the
        // style changes.
        QEvent styleChange(QEvent::StyleChange);
        QApplication::sendEvent(w, &styleChange);
        w->update();
    }
}

void TvlCustomInnerTextEdit::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    applyAlignment();
}

void TvlCustomInnerTextEdit::SetUseLeftAlignmentOnEditing(bool Value)
{
    FUseLeftAlignmentOnEditing = Value;
    applyAlignment();
}

void TvlCustomInnerTextEdit::SetCharCase(TvlEditCharCase Value)
{
    FCharCase = Value;
    if (QLineEdit* w = lineEdit())
        static_cast<TWidget*>(w)->setCaseValidator(Value);
}

void TvlCustomInnerTextEdit::SetEchoMode(TvlEditEchoMode Value)
{
    FEchoMode = Value;
    applyEchoMode();
}

void TvlCustomInnerTextEdit::SetPasswordChar(QChar Value)
{
    FPasswordChar = Value;
    applyEchoMode();
}

void TvlCustomInnerTextEdit::SetHideSelection(bool Value) { FHideSelection = Value; }

void TvlCustomInnerTextEdit::SetImeMode(TvlImeMode Value)
{
    FImeMode = Value;
    if (QLineEdit* w = lineEdit())
        w->setAttribute(Qt::WA_InputMethodEnabled, Value != imDisable);
}

void TvlCustomInnerTextEdit::SetMaxLength(int Value)
{
    // Negative values become 0, the value for no limit: -5 is stored as 0 and the widget gets the
    // largest int. A smaller limit also cuts text already in the widget.
    FMaxLength = std::max(0, Value);
    if (QLineEdit* w = lineEdit())
        w->setMaxLength(widgetMaxLength(FMaxLength));
}

void TvlCustomInnerTextEdit::SetTextHint(const String& Value)
{
    FTextHint = Value;
    if (QLineEdit* w = lineEdit())
        w->setPlaceholderText(Value);
}

void TvlCustomInnerTextEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Bounds that arrive during a lock are dropped, not kept for the unlock.
    if (FLockBoundsCount > 0)
        return;
    if (FContainer == nullptr) {
        TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    // The former flag is put back instead of false, so a nested call does not end the outer one's
    // state. The catch block does the same when the base call throws; the editor is then not told
    // of new bounds.
    const bool saved = FContainer->IsSettingInnerControlBounds();
    FContainer->SetSettingInnerControlBounds(true);
    try {
        TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    } catch (...) {
        FContainer->SetSettingInnerControlBounds(saved);
        throw;
    }
    FContainer->SetSettingInnerControlBounds(saved);
    FContainer->InnerControlBoundsChanged();
}

// ---- state

void TvlCustomInnerTextEdit::SaveInnerTextEditState(TvlCustomInnerTextEditPrevState& AState, bool ASaveText) const
{
    // Also works without a widget: the selection is then 0 and 0 and the text is FText.
    AState.PrevSelStart = GetSelStart();
    AState.PrevSelLength = GetSelLength();
    AState.IsPrevTextSaved = ASaveText;
    if (ASaveText)
        AState.PrevText = TextValue();
}

bool TvlCustomInnerTextEdit::IsInnerTextEditStateChanged(const TvlCustomInnerTextEditPrevState& AState) const
{
    // A key that destroyed the window counts as a change, so Dispatch does not report it as
    // ignored.
    if (!HandleAllocated())
        return true;
    if (GetSelStart() != AState.PrevSelStart || GetSelLength() != AState.PrevSelLength)
        return true;
    // A text that differs only in letter case counts as unchanged here.
    return AState.IsPrevTextSaved && TextValue().compare(AState.PrevText, Qt::CaseInsensitive) != 0;
}

// ---- input

bool TvlCustomInnerTextEdit::WantsKey(uint16_t Key) const
{
    if (FContainer == nullptr)
        return false;
    // Enter and Escape are claimed only in place or while a popup window is open; Tab is claimed
    // only if the editor wants it and Ctrl is not held.
    if (Key == VK_RETURN || Key == VK_ESCAPE)
        return FContainer->IsInplace() || FContainer->HasPopupWindow();
    if (Key == VK_TAB)
        return FContainer->WantTabKey() && !QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    return true;
}

void TvlCustomInnerTextEdit::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // The flag tells Dispatch whether the key was consumed, so each key starts by clearing it. Key
    // is a reference, and the editor consumes a key by setting it to 0.
    FInternalUpdating = false;
    if (FContainer != nullptr)
        FContainer->KeyDown(Key, Shift);
    // In place, Enter and Escape are the grid's: the edit does nothing
    // with them.
    if (Key != 0 && FContainer != nullptr && FContainer->IsInplace() && (Key == VK_RETURN || Key == VK_ESCAPE))
        Key = 0;
    if (Key == 0)
        FInternalUpdating = true;
}

void TvlCustomInnerTextEdit::KeyPress(QChar& Key)
{
    FInternalUpdating = false;
    if (Key == QChar('\t')) {
        Key = QChar(0);
        return;
    }
    if (FContainer != nullptr) {
        // Read before the editor's KeyPress, which may change the flag.
        const bool wasEscapeHandled = FContainer->EscapeHandled();
        FContainer->KeyPress(Key);
        const bool enter = Key == QChar('\r'), escape = Key == QChar(char16_t(27));
        // In place both keys are consumed. Otherwise Escape is consumed only if it was already
        // marked as handled, and Enter only if the editor does not want a beep. Clearing the mark
        // lets the next Escape start fresh.
        if ((enter || escape)
            && (FContainer->IsInplace() || (escape && wasEscapeHandled) || (enter && !FContainer->BeepOnEnter()))) {
            FContainer->SetEscapeHandled(false);
            Key = QChar(0);
        }
    }
    if (Key == QChar(0))
        FInternalUpdating = true;
}

void TvlCustomInnerTextEdit::KeyUp(uint16_t& Key, TShiftState Shift)
{
    FInternalUpdating = false;
    // The matching press may have happened in another control and moved the focus here, so the
    // release is dropped before the editor sees it.
    if (Key == VK_TAB) {
        Key = 0;
        return;
    }
    if (FContainer != nullptr)
        FContainer->KeyUp(Key, Shift);
    if (Key == 0)
        FInternalUpdating = true;
}

bool TvlCustomInnerTextEdit::routeShortcut(QKeyEvent* E)
{
    UINT msg = WM_NULL;
    const int key = E->key();
    // Without the keypad flag, Shift+Insert on the numeric keypad compares equal to the one on the
    // main keys.
    const Qt::KeyboardModifiers mods = E->modifiers() & ~Qt::KeypadModifier;
    // The Insert and Delete combinations are tested by hand because the platform's standard
    // sequences need not contain them.
    if (E->matches(QKeySequence::Paste) || (key == Qt::Key_Insert && mods == Qt::ShiftModifier))
        msg = WM_PASTE;
    else if (E->matches(QKeySequence::Cut) || (key == Qt::Key_Delete && mods == Qt::ShiftModifier))
        msg = WM_CUT;
    else if (E->matches(QKeySequence::Copy) || (key == Qt::Key_Insert && mods == Qt::ControlModifier))
        msg = WM_COPY;
    else if (E->matches(QKeySequence::Undo))
        msg = WM_UNDO;
    else if (E->matches(QKeySequence::Redo)) {
        // One level of undo, as the system's edit has: no redo.
        E->accept();
        return true;
    }
    if (msg == WM_NULL)
        return false;
    E->accept();
    // Sent as a message to this control, so DefaultHandler offers it to the editor before
    // CallDefWndProc touches the line edit.
    Perform(msg, 0, 0);
    return true;
}

void TvlCustomInnerTextEdit::commitInput(const QString& AText)
{
    QString survivors;
    // Each character takes the path of a typed key: KeyPress may replace it or set it to 0, which
    // drops it. From "a", a tab and "b" the tab is dropped, and "ab" is left if the editor accepts
    // both letters.
    for (QChar c : AText) {
        QChar k = c;
        KeyPress(k);
        if (!k.isNull())
            survivors += k;
    }
    if (survivors.isEmpty())
        return;
    // Fetched only after the loop, since a key handler may have destroyed the widget.
    QLineEdit* w = lineEdit();
    if (w == nullptr)
        return;
    // Composed text is the user's typing: it marks the editor modified as
    // typed keys do, so that its value is posted.
    std::optional<TvlCustomEdit::TUserActionScope> userAction;
    if (TvlCustomEdit* owner = Container())
        userAction.emplace(owner);
    // One insert for the whole commit replaces a selection once. Change runs inside this call,
    // while the user action scope is still open.
    w->insert(survivors);
}

bool TvlCustomInnerTextEdit::ExecuteAction(TBasicAction* Action)
{
    return TWinControl::ExecuteAction(Action) ||
           (FContainer != nullptr && FContainer->DataBinding() != nullptr &&
            FContainer->DataBinding()->ExecuteAction(Action));
}

bool TvlCustomInnerTextEdit::UpdateAction(TBasicAction* Action)
{
    return TWinControl::UpdateAction(Action) ||
           (FContainer != nullptr && FContainer->DataBinding() != nullptr &&
            FContainer->DataBinding()->UpdateAction(Action));
}

void TvlCustomInnerTextEdit::Dispatch(TMessage& Message)
{
    if (Message.Msg == CM_MOUSELEAVE && Message.LParam == 0) {
        // The pointer left the text for somewhere the editor may not see:
        // the editor looks again where the pointer is (hot or not).
        TWinControl::Dispatch(Message);
        if (FContainer != nullptr)
            FContainer->ShortRefreshContainer(false);
        return;
    }
    if (Message.Msg == WM_KEYDOWN) {
        // A key the edit ignores (it changed neither text nor selection)
        // still reaches the application through the after-key-down event.
        TvlCustomInnerTextEditPrevState state;
        SaveInnerTextEditState(state, true);
        // Key and shift state are taken before dispatching, because handlers work on the message
        // and may zero the key.
        const uint16_t key = uint16_t(Message.WParam);
        const TShiftState shift = KeyDataToShiftState(Message.LParam);
        TWinControl::Dispatch(Message);
        // The editor is told only if nobody consumed the key and nothing changed. Pressing Right
        // at the end of "abc" leaves caret 3 and the same text, so DoAfterKeyDown is called;
        // typing "d" moves the caret and it is not.
        if (key != 0 && !FInternalUpdating && FContainer != nullptr && !IsInnerTextEditStateChanged(state)) {
            uint16_t k = key;
            FContainer->DoAfterKeyDown(k, shift);
        }
        return;
    }
    TWinControl::Dispatch(Message);
}

void TvlCustomInnerTextEdit::DefaultHandler(TMessage& Message)
{
    // The editor gets each message that ends up here first, and a true result stops all further
    // handling.
    if (FContainer != nullptr && FContainer->InnerControlDefaultHandler(Message))
        return;
    switch (Message.Msg) {
    case WM_CUT: case WM_COPY: case WM_PASTE: case WM_UNDO:
        Message.Result = CallDefWndProc(Message.Msg, Message.WParam, Message.LParam);
        // Told after the undo has run, so the editor already finds the restored text.
        if (Message.Msg == WM_UNDO)
            if (auto* owner = dynamic_cast<IvlInnerTextEditOwner*>(FContainer))
                owner->UndoPerformed();
        return;
    case WM_CLEAR:
        if (FReadOnly)
            return;
        // The cast gives null both without an editor and for an editor lacking the interface; both
        // cases get the plain clear. Otherwise the editor removes the text itself, inside a user
        // action scope like the one for composed input.
        if (auto* owner = dynamic_cast<IvlInnerTextEditOwner*>(FContainer)) {
            const TvlCustomEdit::TUserActionScope userAction(FContainer);
            owner->ClearSelection();
        } else {
            CallDefWndProc(WM_CLEAR, 0, 0);
        }
        return;
    default:
        TWinControl::DefaultHandler(Message);
        return;
    }
}

// ---- composed input

bool vlInnerControlAllowsPreedit(TvlCustomEdit* AContainer, const QString& APreedit, int AReplacementLength)
{
    // An empty pre-edit that replaces nothing inserts no text, so it passes without DoEditing,
    // which could begin editing for no reason.
    if (AContainer == nullptr || (APreedit.isEmpty() && AReplacementLength == 0))
        return true;
    return AContainer->DoEditing();
}

// ---- mouse and focus, told to the editor in its coordinates

void vlInnerControlMouseDown(TvlCustomEdit* AContainer, const TControl* AInner, TMouseButton Button,
                             TShiftState Shift, int X, int Y)
{
    if (AContainer == nullptr)
        return;
    // The old value is restored on both the normal and the throwing path, so the flag cannot stay
    // set after a failed handler and a nested press keeps the outer state.
    const bool saved = AContainer->IsInnerControlMouseDown();
    AContainer->SetInnerControlMouseDown(true);
    try {
        // Inner coordinates plus the control's position give editor coordinates: with the inner
        // edit at 3, 2, a press at 10, 5 is reported as 13, 7.
        static_cast<TvlContainer*>(AContainer)->MouseDown(Button, Shift, X + AInner->Left(), Y + AInner->Top());
    } catch (...) {
        AContainer->SetInnerControlMouseDown(saved);
        throw;
    }
    AContainer->SetInnerControlMouseDown(saved);
}

void vlInnerControlMouseUp(TvlCustomEdit* AContainer, const TControl* AInner, TMouseButton Button,
                           TShiftState Shift, int X, int Y)
{
    // No flag is set for a release: only the handling of a press is marked as coming from the
    // inner control.
    if (AContainer != nullptr)
        static_cast<TvlContainer*>(AContainer)->MouseUp(Button, Shift, X + AInner->Left(), Y + AInner->Top());
}

void vlInnerControlMouseMove(TvlCustomEdit* AContainer, const TControl* AInner, TShiftState Shift, int X, int Y)
{
    if (AContainer != nullptr)
        static_cast<TvlContainer*>(AContainer)->MouseMove(Shift, X + AInner->Left(), Y + AInner->Top());
}

void TvlCustomInnerTextEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TWinControl::MouseDown(Button, Shift, X, Y);
    // The editor handles the press before the drag test, so a drag its own handler started makes
    // Dragging true and no second one begins.
    vlInnerControlMouseDown(FContainer, this, Button, Shift, X, Y);
    // The editor drags itself: a press on its text starts its drag.
    if (Button == mbLeft && FContainer != nullptr && FContainer->DragMode() == dmAutomatic &&
        !FContainer->ComponentState().Contains(csDesigning) && !FContainer->Dragging())
        FContainer->BeginDrag(false);
}

void TvlCustomInnerTextEdit::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    if (FContainer == nullptr) {
        TWinControl::DragOver(Source, X, Y, State, Accept);
        return;
    }
    // With an editor the base handling is skipped altogether, and the editor alone decides on
    // Accept.
    FContainer->DragOver(Source, X + Left(), Y + Top(), State, Accept);
}

void TvlCustomInnerTextEdit::DragDrop(TObject* Source, int X, int Y)
{
    if (FContainer == nullptr) {
        TWinControl::DragDrop(Source, X, Y);
        return;
    }
    FContainer->DragDrop(Source, X + Left(), Y + Top());
}

void TvlCustomInnerTextEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TWinControl::MouseUp(Button, Shift, X, Y);
    vlInnerControlMouseUp(FContainer, this, Button, Shift, X, Y);
}

void TvlCustomInnerTextEdit::MouseMove(TShiftState Shift, int X, int Y)
{
    TWinControl::MouseMove(Shift, X, Y);
    vlInnerControlMouseMove(FContainer, this, Shift, X, Y);
}

void TvlCustomInnerTextEdit::Click()
{
    // The control's own click comes first, then the editor's, so one click on the text raises
    // both; DblClick works the same way.
    TWinControl::Click();
    if (FContainer != nullptr)
        FContainer->Click();
}

void TvlCustomInnerTextEdit::DblClick()
{
    TWinControl::DblClick();
    if (FContainer != nullptr)
        FContainer->DblClick();
}

void TvlCustomInnerTextEdit::DoEnter()
{
    TWinControl::DoEnter();
    // A control being destroyed can still receive focus changes; the editor is not called then, as
    // it may be in the middle of its own teardown.
    if (FContainer == nullptr || ComponentState().Contains(csDestroying))
        return;
    FContainer->InnerEditFocusEntered();
}

void TvlCustomInnerTextEdit::DoExit()
{
    TWinControl::DoExit();
    // The same guard as in DoEnter, for the focus loss that destroying a focused control can
    // cause.
    if (FContainer == nullptr || ComponentState().Contains(csDestroying))
        return;
    FContainer->InnerEditFocusLeft();
}
