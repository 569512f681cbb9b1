/*
 * Implements a multi-line text editor as an outer control, TvlCustomMemo, around an inner memo
 * backed by a Qt plain text widget. Text is exchanged with CR LF line breaks while the widget uses
 * a single LF, so text and positions are converted at that border. Keys, clipboard commands and
 * input-method commits are taken from the widget and sent as messages or through ReplaceSel, so
 * that read-only state, length limit and letter case apply. After a replacement, synchronizeChange
 * brings the editor's value up to the text. Properties changes flow the other way, from the editor
 * into the inner memo, which stores them and applies them once its widget exists.
 */
#include "ui/controls/vlMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include "platform/controls/ToolkitWidget.h"
#include "platform/graphics/SysMetrics.h"
#include "platform/rtl/Startup.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlTextEditInner.h"
#include "ui/editors/vlTextEditPublished.h"
#include "ui/foundation/vlGraphics.h"

// Turns each CR LF, lone CR and lone LF into CR LF, so "a\nb\rc" becomes "a\r\nb\r\nc". Text
// already in this form comes out the same, which makes repeated calls harmless and lets
// SetEditValue compare texts directly.
String NormalizeMemoLineBreaks(const String& AText)
{
    String result;
    // Leaves an eighth of the length as spare room for added characters; text with more short
    // lines than that still works, the string just grows.
    result.reserve(AText.size() + AText.size() / 8);
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText[i];
        // A CR LF pair is consumed as one break by the extra step of i. The bound check comes
        // first, so a CR at the very end is not paired with a character past the text.
        if (c == QChar('\r') && i + 1 < n && AText[i + 1] == QChar('\n')) {
            result += QStringLiteral("\r\n");
            ++i;
        } else if (c == QChar('\r') || c == QChar('\n')) {
            // "LF CR" is two breaks: each becomes CR LF on its own.
            result += QStringLiteral("\r\n");
        } else {
            result += c;
        }
    }
    return result;
}

// ---- properties -----------------------------------------------------------------------

TvlCustomMemoProperties::TvlCustomMemoProperties(TPersistent* AOwner) : TvlCustomTextEditProperties(AOwner)
{
    // Text starts at the top, and AutoSelect is off so that entering the memo does not select
    // everything. The false must match the default published for AutoSelect in TvlMemoProperties.
    Alignment()->SetVert(taTopJustify);
    SetAutoSelect(false);
}

// A source of another kind is handled by the base alone. Otherwise the update scope joins the
// base's changes and the five settings of this class into one change.
void TvlCustomMemoProperties::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomMemoProperties*>(Source);
    if (source == nullptr) {
        TvlCustomTextEditProperties::Assign(Source);
        return;
    }
    const TvlEditUpdateScope<TvlCustomMemoProperties> update(this);
    TvlCustomTextEditProperties::Assign(Source);
    SetScrollBars(source->FScrollBars);
    SetVisibleLineCount(source->FVisibleLineCount);
    SetWantReturns(source->FWantReturns);
    SetWantTabs(source->FWantTabs);
    SetWordWrap(source->FWordWrap);
}

// The short form is one line of at most 250 characters: "ab\r\ncd" gives "ab", a text that begins
// with a break gives an empty string, and a 300-character line is cut to 250. Cutting at either CR
// or LF means the text needs no normalizing first.
String TvlCustomMemoProperties::GetDisplayText(const Variant& AEditValue, bool AFullText, bool AIsInplace) const
{
    String text = TvlCustomTextEditProperties::GetDisplayText(AEditValue, AFullText, AIsInplace);
    if (!AFullText) {
        const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (end >= 0)
            text.truncate(end);
        if (text.size() > 250)
            text.truncate(250);
    }
    return text;
}

TvlCustomEditClass TvlCustomMemoProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlMemo>(AOwner, AIsInplace);
    };
}

std::unique_ptr<TvlCustomEditViewInfo> TvlCustomMemoProperties::CreateViewInfo() const
{
    auto info = std::make_unique<TvlCustomMemoViewInfo>();
    info->Properties = this;
    return info;
}

std::unique_ptr<TvlCustomEditViewData> TvlCustomMemoProperties::CreateViewData(TvlCustomEditStyle* AStyle,
                                                                             bool AIsInplace, bool APreviewMode) const
{
    auto data = std::make_unique<TvlCustomMemoViewData>(this, AStyle, AIsInplace);
    data->PreviewMode = APreviewMode;
    return data;
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomMemoProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomMemoProperties>(AOwner);
}

const TClassInfo* TvlCustomMemoProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomMemoProperties::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TvlCustomMemoProperties>(
                                       "TvlCustomMemoProperties", &TvlCustomTextEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

namespace {
constexpr const char* scrollStyleNames[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
constexpr TEnumInfo scrollStyleInfo{"TScrollStyle", scrollStyleNames};
constexpr const char* alignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
constexpr TEnumInfo alignmentInfo{"TAlignment", alignmentNames};
}  // namespace

const TClassInfo* TvlMemoProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlMemoProperties::StaticClassInfo()
{
    using P = TvlMemoProperties;
    using namespace vlTextEditPublished;
    // A function-local static, so it is built on first use and its address stays fixed for the
    // registration calls at the end. The defaults have to agree with the state of a new object;
    // AutoSelect is false here because the constructor turns it off.
    static const TClassInfo info =
        TClassInfoBuilder<P>("TvlMemoProperties", &TvlCustomMemoProperties::StaticClassInfo())
            .Enum("Alignment", alignmentInfo, &P::HorzAlignment, &P::SetHorzAlignment, taLeftJustify)
            .Object("AssignedValues", &P::AssignedValues, &P::SetAssignedValues)
            .Bool("AutoSelect", &P::AutoSelect, &P::SetAutoSelect, false)
            .Enum("CharCase", charCaseInfo, &P::CharCase, &P::SetCharCase, ecNormal)
            .Int("ClearKey", &P::ClearKey, &P::SetClearKey, TShortCut(0))
            .Bool("HideSelection", &P::HideSelection, &P::SetHideSelection, true)
            .Enum("ImeMode", imeModeInfo, &P::ImeMode, &P::SetImeMode, imDontCare)
            .Str("ImeName", &P::ImeName, &P::SetImeName)
            .Int("MaxLength", &P::MaxLength, &P::SetMaxLength)
            .Stored([](const P& p) { return p.IsMaxLengthStored(); })
            .Bool("OEMConvert", &P::OEMConvert, &P::SetOEMConvert, false)
            .Bool("ReadOnly", &P::ReadOnly, &P::SetReadOnly)
            .Stored([](const P& p) { return p.IsReadOnlyStored(); })
            .Enum("ScrollBars", scrollStyleInfo, &P::ScrollBars, &P::SetScrollBars, ssNone)
            .Int("VisibleLineCount", &P::VisibleLineCount, &P::SetVisibleLineCount, 0)
            .Bool("WantReturns", &P::WantReturns, &P::SetWantReturns, true)
            .Bool("WantTabs", &P::WantTabs, &P::SetWantTabs, false)
            .Bool("WordWrap", &P::WordWrap, &P::SetWordWrap, true)
            .Build();
    return info;
}

std::unique_ptr<TvlCustomEditProperties> TvlMemoProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlMemoProperties>(AOwner);
}

// ---- view data ----------------------------------------------------------------------------

uint32_t TvlCustomMemoViewData::GetDrawTextFlags() const
{
    uint32_t flags = vltoEditControl | vltoPreventLeftExceed | vltoExpandTabs;
    switch (Properties()->HorzAlignment()) {
    case taRightJustify: flags |= vltoRight; break;
    case taCenter: flags |= vltoCenterHorz; break;
    case taLeftJustify: break;
    }
    // Lines wrap only when no horizontal scroll bar is shown. applyWidgetSettings uses the same
    // rule for the live widget; if the two differed, the text would break at other places once
    // editing starts.
    const TScrollStyle bars = Properties()->ScrollBars();
    if (Properties()->WordWrap() && bars != ssHorizontal && bars != ssBoth)
        flags |= vltoWordBreak | vltoCharBreak;
    return flags;
}

// The margins between the client area and the text. Measuring and AdjustInnerEditPosition both use
// them, so a change here moves the live widget too.
void TvlCustomMemoViewData::GetContentOffsets(TRect& AOffsets) const
{
    AOffsets = IsInplace ? Rect(1, 1, 1, 1) : Rect(1, 1, 1, 3);
}

// A positive VisibleLineCount overrides the base's limit; 0 or less leaves the decision to the
// base.
int TvlCustomMemoViewData::GetMaxLineCount() const
{
    const int count = Properties()->VisibleLineCount();
    return count > 0 ? count : TvlCustomTextEditViewData::GetMaxLineCount();
}

TSize TvlCustomMemoViewData::MeasureContentCore(TvlCanvas* ACanvas, const Variant& AEditValue,
                                                const TvlEditMeasureParams& AParams) const
{
    return GetTextContentSize(ACanvas, EditValueToDisplayText(AEditValue), AParams, GetDrawTextFlags(),
                              Properties()->VisibleLineCount());
}

void TvlCustomMemoViewData::InternalGetEditConstantPartSize(TvlCanvas* ACanvas, bool AIsInplace,
                                                            const TvlEditMeasureParams& AMeasureParams, TSize& ASize,
                                                            TSize& AMinContentSize, TvlCustomEditViewInfo* AViewInfo)
{
    TvlCustomTextEditViewData::InternalGetEditConstantPartSize(ACanvas, AIsInplace, AMeasureParams, ASize,
                                                               AMinContentSize, AViewInfo);
    const TScrollStyle bars = Properties()->ScrollBars();
    // The bar takes height only from a live editor: without a view info that has an Edit, no
    // widget exists to show it.
    if (AViewInfo != nullptr && AViewInfo->Edit != nullptr && (bars == ssHorizontal || bars == ssBoth))
        ASize.cy += GetSystemMetrics(SM_CYHSCROLL);
    const int lines = Properties()->VisibleLineCount();
    if (lines > 0) {
        // The content is measured with the same line limit, so the lines
        // are counted there; here they only set the least height, which
        // would count them twice if it went into the constant part.
        TRect offsets;
        GetContentOffsets(offsets);
        if (Style() != nullptr)
            ACanvas->SetFont(Style()->GetVisibleFont());
        // With 3 lines, a text height of 16 and offsets of 1 and 3, the height is 4 + 48 = 52. If
        // the constant part is already 10, the content must be at least 42. The font has to be set
        // on the canvas first, since TextHeight measures with the current one.
        const int height = offsets.Top + offsets.Bottom + lines * ACanvas->TextHeight(QStringLiteral("Zg"));
        AMinContentSize.cy = std::max(AMinContentSize.cy, height - ASize.cy);
    }
}

// ---- the inner memo ---------------------------------------------------------------------

namespace {

QString toWidgetText(const String& AText)
{
    // Normalizing first turns lone CRs into breaks as well; a direct replacement of CR LF would
    // leave them in the widget's text.
    QString text = NormalizeMemoLineBreaks(AText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

}  // namespace

// The text widget behind the inner memo. The layer hands its events to the
// control first; what the widget would still do on its own (clipboard keys,
// undo, middle-click paste, drops, input-method commits, its own menu) is
// routed through the editor here.
class TvlCustomInnerMemo::TWidget : public TToolkitWidget<QPlainTextEdit> {
public:
    TWidget(TvlCustomInnerMemo* AMemo, QWidget* AParent) : TToolkitWidget<QPlainTextEdit>(AMemo, AParent), FMemo(AMemo)
    {
        setFrameShape(QFrame::NoFrame);
        setAcceptDrops(false);
        // A scroll area's viewport is a widget of its own and receives the drops, so it must
        // refuse them as well as the frame around it.
        viewport()->setAcceptDrops(false);
        setContextMenuPolicy(Qt::DefaultContextMenu);
        setTabChangesFocus(false);
    }

protected:
    bool event(QEvent* E) override
    {
        // Key events are accepted after they are handled, whatever the handler decided. Qt passes
        // an ignored key event on to the parent widget, and the editor would then see the same key
        // twice.
        const bool result = TToolkitWidget<QPlainTextEdit>::event(E);
        if (E->type() == QEvent::KeyPress || E->type() == QEvent::KeyRelease)
            E->accept();
        return result;
    }
    void keyPressEvent(QKeyEvent* E) override
    {
        // Insert and Delete on the numeric pad carry the keypad modifier; without masking it,
        // Shift+Insert there would not equal Qt::ShiftModifier. The older Insert and Delete
        // combinations are tested by hand because the platform's standard key sequences need not
        // include them.
        const Qt::KeyboardModifiers mods = E->modifiers() & ~Qt::KeypadModifier;
        const int key = E->key();
        const bool paste = E->matches(QKeySequence::Paste) || (key == Qt::Key_Insert && mods == Qt::ShiftModifier);
        const bool cut = E->matches(QKeySequence::Cut) || (key == Qt::Key_Delete && mods == Qt::ShiftModifier);
        const bool copy = E->matches(QKeySequence::Copy) || (key == Qt::Key_Insert && mods == Qt::ControlModifier);
        const bool undo = E->matches(QKeySequence::Undo);
        // Redo is swallowed: the event is accepted but nothing is done, so the widget's own redo
        // cannot change the text behind the editor.
        if (E->matches(QKeySequence::Redo)) {
            E->accept();
            return;
        }
        if (FMemo->routeShortcut(key, mods, paste, cut, copy, undo)) {
            E->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(E);
    }
    void inputMethodEvent(QInputMethodEvent* E) override
    {
        TvlCustomEdit* owner = FMemo->Container();
        if (owner != nullptr && !E->commitString().isEmpty()) {
            // Asked first: ending the composition reports a change of its
            // own, which would count as the editing already begun.
            const bool allowed = owner->DoEditing();
            const QString commit = E->commitString();
            // The event is split in two. The widget gets only the composition part, which also
            // clears the finished composition, and the committed text goes through ReplaceSel for
            // the length limit and letter case. If editing was refused, the composition still ends
            // but its text is dropped.
            QInputMethodEvent preedit(E->preeditString(), E->attributes());
            QPlainTextEdit::inputMethodEvent(&preedit);
            if (allowed)
                FMemo->ReplaceSel(commit);
            E->accept();
            return;
        }
        if (!vlInnerControlAllowsPreedit(owner, E->preeditString(), E->replacementLength())) {
            E->accept();
            return;
        }
        QPlainTextEdit::inputMethodEvent(E);
    }
    // Drops and the primary selection would bypass the editor.
    bool canInsertFromMimeData(const QMimeData*) const override { return false; }
    // QPlainTextEdit::paste() inserts through this method, so the widget's own paste has no
    // effect. CallDefWndProc reads the clipboard itself for that reason.
    void insertFromMimeData(const QMimeData*) override {}
    void mouseReleaseEvent(QMouseEvent* E) override
    {
        if (E->button() == Qt::MiddleButton) {
            E->accept();
            return;
        }
        QPlainTextEdit::mouseReleaseEvent(E);
    }
    void contextMenuEvent(QContextMenuEvent* E) override
    {
        E->accept();
        TvlCustomEdit* owner = FMemo->Container();
        if (owner == nullptr || !owner->HandleAllocated())
            return;
        // The menu request is sent to the editor as a message with screen coordinates, so the
        // editor decides which menu appears and Qt's standard one does not.
        const QPoint g = E->globalPos();
        owner->Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(FMemo->Handle()), MakeLParam(g.x(), g.y()));
    }

private:
    TvlCustomInnerMemo* FMemo;
};

// The editor stays the control that takes part in tab order; a tab stop on the inner memo as well
// would make Tab stop twice. Colour and font follow the parent.
TvlCustomInnerMemo::TvlCustomInnerMemo(TvlCustomEdit* AEdit) : TMemo(nullptr), FContainer(AEdit)
{
    FControlStyle.Include(csDoubleClicks);
    SetCursor(crIBeam);
    SetParentColor(true);
    SetParentFont(true);
    SetTabStop(false);
}

TvlCustomInnerMemo::~TvlCustomInnerMemo() = default;

// The signal handlers live as long as the widget that sends them, so the captured widget pointer
// is valid whenever they run. The first handler remembers the last text, starting from an empty
// one, and reports EN_CHANGE only when the text differs. The second forwards selection changes to
// OnSelChange.
std::unique_ptr<QWidget> TvlCustomInnerMemo::CreateWidget(QWidget* ParentWidget)
{
    auto w = std::make_unique<TWidget>(this, ParentWidget);
    // The document also reports a change when only its layout changed (an
    // input-method event that composes nothing): that is no change of the
    // text, and would count as editing begun.
    QObject::connect(w.get(), &QPlainTextEdit::textChanged, [this, widget = w.get(), last = QString()]() mutable {
        QString now = widget->toPlainText();
        if (now == last)
            return;
        last = std::move(now);
        SafeCall([&] { Perform(CN_COMMAND, MakeWParam(0, EN_CHANGE), 0); });
    });
    QObject::connect(w.get(), &QPlainTextEdit::selectionChanged, [this] {
        if (OnSelChange)
            OnSelChange(this);
    });
    return w;
}

// Setters called before the widget existed have only filled fields; this is where those values
// reach it.
void TvlCustomInnerMemo::InitializeWidget()
{
    TMemo::InitializeWidget();
    applyWidgetSettings();
}

// Null while no handle is allocated. Callers must test the result, since properties and text may
// be set long before the widget is made.
QPlainTextEdit* TvlCustomInnerMemo::memo() const
{
    return HandleAllocated() ? static_cast<QPlainTextEdit*>(const_cast<TvlCustomInnerMemo*>(this)->Widget())
                             : nullptr;
}

// Pushes all stored settings to the widget in one go, so each setter can simply store its value
// and call this. Repeated calls give the same result, and without a widget nothing happens.
void TvlCustomInnerMemo::applyWidgetSettings()
{
    QPlainTextEdit* w = memo();
    if (w == nullptr)
        return;
    w->setLineWrapMode(FWordWrap && FScrollBars != ssHorizontal && FScrollBars != ssBoth ? QPlainTextEdit::WidgetWidth
                                                                                        : QPlainTextEdit::NoWrap);
    w->setHorizontalScrollBarPolicy(FScrollBars == ssHorizontal || FScrollBars == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                                        : Qt::ScrollBarAlwaysOff);
    w->setVerticalScrollBarPolicy(FScrollBars == ssVertical || FScrollBars == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                                    : Qt::ScrollBarAlwaysOff);
    w->setPlaceholderText(FTextHint);
    w->setAttribute(Qt::WA_InputMethodEnabled, FImeMode != imDisable);
    // The text reaches the edges: the editor draws the frame and offsets.
    w->document()->setDocumentMargin(0);
    // The document's present option is copied and only its alignment replaced, so the wrap mode
    // and other settings it holds are kept.
    QTextOption option = w->document()->defaultTextOption();
    option.setAlignment(FAlignment == taRightJustify ? Qt::AlignRight
                                                      : FAlignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
    w->document()->setDefaultTextOption(option);
}

// The current text with CR LF breaks, whether or not the widget exists. Before that the lines are
// the source: "a" and "b" read as "a\nb\n", the closing break is chopped, and the result is
// "a\r\nb". A text that really ends in a break survives because SetEditValue stored an empty last
// line for it.
String TvlCustomInnerMemo::MemoText() const
{
    QString text;
    if (const QPlainTextEdit* w = memo()) {
        text = w->toPlainText();
    } else {
        text = Lines()->Text();
        if (text.endsWith(QChar('\n')))
            text.chop(1);
    }
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    return text;
}

bool TvlCustomInnerMemo::CanFocus() const
{
    return FContainer != nullptr ? FContainer->CanFocus() && TWinControl::CanFocus() : TWinControl::CanFocus();
}

// Carries out the bare action on the widget without asking the editor, so callers must have
// checked that editing is allowed. ClearSelection depends on this direct way.
LRESULT TvlCustomInnerMemo::CallDefWndProc(UINT AMsg, WPARAM WParam, LPARAM LParam)
{
    TMessage message{AMsg, WParam, LParam, 0};
    // The class is named explicitly to get past this class's own DefaultHandler, which sends the
    // clipboard messages here and would otherwise loop.
    TWinControl::DefaultHandler(message);
    QPlainTextEdit* w = memo();
    if (w == nullptr)
        return message.Result;
    switch (AMsg) {
    case WM_CUT: w->cut(); break;
    case WM_COPY: w->copy(); break;
    case WM_PASTE: {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        if (data != nullptr && data->hasText())
            ReplaceSel(data->text());
        break;
    }
    // textCursor() returns a copy, but edits made through a copy still change the document.
    case WM_CLEAR: w->textCursor().removeSelectedText(); break;
    case WM_UNDO: w->undo(); break;
    default: break;
    }
    return message.Result;
}

// Locks are counted, so nested pairs work and SetBounds stays blocked until the last one is
// released. A surplus unlock at zero is ignored and cannot make the count negative.
void TvlCustomInnerMemo::LockBounds(bool ALock)
{
    if (ALock)
        ++FLockBoundsCount;
    else if (FLockBoundsCount > 0)
        --FLockBoundsCount;
}

// Focus without selecting the whole text: DoEnter reads FAutoSelect, which is false for the
// duration of this call and then gets its old value back.
void TvlCustomInnerMemo::SafelySetFocus()
{
    const TvlEditRestore<bool> noAutoSelect(FAutoSelect, false);
    SetFocus();
}

void TvlCustomInnerMemo::SetEditValue(const Variant& Value)
{
    const String text = NormalizeMemoLineBreaks(VarToStr(Value));
    // Setting equal text again would reset the caret and the undo history of the widget, as
    // setPlainText does both.
    if (text == MemoText())
        return;
    // While the counter is above zero, the WM_SETTEXT branch of Dispatch does not write the text
    // back into the editor. The counter and the container's event lock must be released on both
    // paths, hence the catch block that rethrows.
    ++FSettingText;
    if (FContainer != nullptr)
        FContainer->LockChangeEvents(true);
    try {
        if (QPlainTextEdit* w = memo()) {
            w->setPlainText(toWidgetText(text));
        } else {
            // The lines drop a break the text ends with: an empty last line
            // keeps it, here and in the widget made later from the lines.
            const TvlEditUpdateScope<TStrings> update(Lines());
            Lines()->SetText(text);
            if (text.endsWith(QStringLiteral("\r\n")))
                Lines()->Add(String());
        }
    } catch (...) {
        --FSettingText;
        if (FContainer != nullptr)
            FContainer->LockChangeEvents(false);
        throw;
    }
    --FSettingText;
    if (FContainer != nullptr)
        FContainer->LockChangeEvents(false);
}

// Tells whether some of AText may go in and puts the part that fits into AFitting. The selection
// counts as free room because it will be replaced: with a limit of 10, a text of 8 and 3 selected,
// the room is 10 - (8 - 3) = 5. A line break uses two of these characters.
bool TvlCustomInnerMemo::roomFor(const String& AText, String& AFitting) const
{
    AFitting = AText;
    if (FMaxLength <= 0)
        return true;
    const int room = FMaxLength - (int(MemoText().size()) - GetSelLength());
    if (room < 1)
        return false;
    if (AFitting.size() > room) {
        // With room for 5, "abcd\r\nx" is first cut to "abcd\r" and then to "abcd". With room for
        // 1, a lone break shrinks to nothing and the result is false.
        AFitting.truncate(room);
        // A line break is never cut in half.
        if (AFitting.endsWith(QChar('\r')))
            AFitting.chop(1);
    }
    return !AFitting.isEmpty();
}

// The common way in for typed breaks and tabs, pasted text and input-method commits. Nothing
// happens without a widget or when read-only. The text is normalized before the limit is checked,
// because a lone LF counts as two characters in the edit value.
void TvlCustomInnerMemo::ReplaceSel(const String& AText)
{
    QPlainTextEdit* w = memo();
    if (w == nullptr || ReadOnly())
        return;
    String text;
    if (!roomFor(NormalizeMemoLineBreaks(AText), text))
        return;
    // Pasted and inserted text takes the memo's letter case as typed letters do.
    if (FCharCase == ecUpperCase)
        text = text.toUpper();
    else if (FCharCase == ecLowerCase)
        text = text.toLower();
    w->insertPlainText(toWidgetText(text));
    // The change counts as the user's while the scope lives, so synchronizeChange leaves the
    // modified state alone. A container of another kind gets the text but no synchronizing.
    if (auto* owner = dynamic_cast<TvlCustomMemo*>(FContainer)) {
        const TvlCustomEdit::TUserActionScope userAction(owner);
        owner->synchronizeChange();
    }
}

void TvlCustomInnerMemo::ClearSelection()
{
    if (QPlainTextEdit* w = memo(); w != nullptr && w->textCursor().hasSelection())
        w->textCursor().removeSelectedText();
}

void TvlCustomInnerMemo::CopyToClipboard()
{
    if (QPlainTextEdit* w = memo())
        w->copy();
}

int TvlCustomInnerMemo::GetFirstVisibleCharIndex() const
{
    QPlainTextEdit* w = memo();
    return w != nullptr ? w->cursorForPosition(QPoint(0, 0)).position() : 0;
}

// Positions count a line break as the two characters of CR LF, as the
// edit value does.
namespace {

// Each block before the position adds one character, the CR the widget does not hold. In
// "ab\r\ncd" the widget has c at 3; it lies in block 1, so the text position is 4.
int toTextPos(const QTextDocument* ADocument, int APos)
{
    const QTextBlock block = ADocument->findBlock(APos);
    return APos + std::max(0, block.blockNumber());
}

// The reverse walk, line by line. For text position 4 in "ab\r\ncd", the first line covers 0 to 2,
// so pos moves to 4 and the second block gives widget position 3. Position 3, between CR and LF,
// also lands at 3, the start of the next line. Values past the end stop at the end of the last
// line, negative ones at 0.
int toWidgetPos(const QTextDocument* ADocument, int APos)
{
    int pos = 0;
    for (QTextBlock block = ADocument->begin(); block.isValid(); block = block.next()) {
        // A block's length includes its separator, which is no part of the line; the step of two
        // below then counts that break as CR LF.
        const int length = block.length() - 1;
        if (APos <= pos + length || !block.next().isValid())
            return block.position() + std::clamp(APos - pos, 0, length);
        pos += length + 2;
    }
    return 0;
}

}  // namespace

int TvlCustomInnerMemo::GetSelStart() const
{
    const QPlainTextEdit* w = memo();
    return w != nullptr ? toTextPos(w->document(), w->textCursor().selectionStart()) : 0;
}

// Both ends are converted before subtracting, so breaks inside the selection count twice.
// Selecting from b to c in "ab\r\ncd" is widget 1 to 4, text 1 to 5, hence 4.
int TvlCustomInnerMemo::GetSelLength() const
{
    const QPlainTextEdit* w = memo();
    if (w == nullptr)
        return 0;
    const QTextCursor c = w->textCursor();
    return toTextPos(w->document(), c.selectionEnd()) - toTextPos(w->document(), c.selectionStart());
}

String TvlCustomInnerMemo::GetSelText() const
{
    const QPlainTextEdit* w = memo();
    if (w == nullptr)
        return String();
    // Taken through the document fragment because QTextCursor::selectedText() separates lines with
    // a Unicode paragraph separator, which the replacement below would not find.
    String text = w->textCursor().selection().toPlainText();
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    return text;
}

void TvlCustomInnerMemo::SelectAll()
{
    if (QPlainTextEdit* w = memo()) {
        w->selectAll();
        // Reported by hand here and in the caret setters, since the widget's signal stays silent
        // when the selection does not change, for instance when only the caret moves. A handler
        // may therefore be called twice for one change.
        if (OnSelChange)
            OnSelChange(this);
    }
}

// Moving the cursor without keeping the anchor drops the selection, so set the start first and the
// length after it.
void TvlCustomInnerMemo::SetSelStart(int Value)
{
    if (QPlainTextEdit* w = memo()) {
        QTextCursor c = w->textCursor();
        c.setPosition(toWidgetPos(w->document(), Value));
        w->setTextCursor(c);
        if (OnSelChange)
            OnSelChange(this);
    }
}

// The anchor goes to the start and the caret to the end. The end is converted as a text position
// of its own, because adding Value to a widget position would be off by one for each break in
// between. A negative length counts as 0.
void TvlCustomInnerMemo::SetSelLength(int Value)
{
    if (QPlainTextEdit* w = memo()) {
        const int start = GetSelStart();
        QTextCursor c = w->textCursor();
        c.setPosition(toWidgetPos(w->document(), start));
        c.setPosition(toWidgetPos(w->document(), start + std::max(0, Value)), QTextCursor::KeepAnchor);
        w->setTextCursor(c);
        if (OnSelChange)
            OnSelChange(this);
    }
}

// Inserts the text as given, with no limit, letter case or synchronizing.
// TvlCustomMemo::SetSelText does its checks before this call and updates the value after it;
// ReplaceSel is the way for user input.
void TvlCustomInnerMemo::SetSelText(const String& Value)
{
    if (QPlainTextEdit* w = memo())
        w->insertPlainText(toWidgetText(Value));
}

void TvlCustomInnerMemo::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    applyWidgetSettings();
}

void TvlCustomInnerMemo::SetImeMode(TvlImeMode Value)
{
    FImeMode = Value;
    applyWidgetSettings();
}

void TvlCustomInnerMemo::SetTextHint(const String& Value)
{
    FTextHint = Value;
    applyWidgetSettings();
}

// X is the column within the line and Y the line number, both from 0. Lines are those ended by a
// break; the rows made by word wrap are not counted.
QPoint TvlCustomInnerMemo::GetCaretPos() const
{
    const QPlainTextEdit* w = memo();
    if (w == nullptr)
        return QPoint(0, 0);
    const QTextCursor c = w->textCursor();
    return QPoint(c.positionInBlock(), c.blockNumber());
}

void TvlCustomInnerMemo::SetCaretPos(const QPoint& Value)
{
    QPlainTextEdit* w = memo();
    if (w == nullptr)
        return;
    // A negative line becomes 0, while a line past the last gives an invalid block and leaves the
    // caret alone. The column is held between 0 and the line's length without its separator.
    const QTextBlock block = w->document()->findBlockByNumber(std::max(0, Value.y()));
    if (!block.isValid())
        return;
    QTextCursor c = w->textCursor();
    c.setPosition(block.position() + std::clamp(Value.x(), 0, block.length() - 1));
    w->setTextCursor(c);
    if (OnSelChange)
        OnSelChange(this);
}

void TvlCustomInnerMemo::SetScrollBars(TScrollStyle Value)
{
    FScrollBars = Value;
    applyWidgetSettings();
}

void TvlCustomInnerMemo::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    applyWidgetSettings();
}

// Ignored entirely while bounds are locked; the request is not remembered for later.
void TvlCustomInnerMemo::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (FLockBoundsCount > 0)
        return;
    if (FContainer == nullptr) {
        TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        return;
    }
    // The flag tells the container that this move is its own doing. The earlier value is restored
    // instead of plain false, so a nested call does not end the outer one's state, and that
    // happens before the container is told of the new bounds.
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

// ---- the inner memo's input

bool TvlCustomInnerMemo::routeShortcut(int, Qt::KeyboardModifiers, bool AIsPaste, bool AIsCut, bool AIsCopy,
                                       bool AIsUndo)
{
    // Sends the shortcut as a message, which lets the container's InnerControlDefaultHandler see
    // it first. The result is true even if the message changed nothing, for example when
    // read-only, because the widget must not then run the key by itself.
    UINT msg = WM_NULL;
    if (AIsPaste)
        msg = WM_PASTE;
    else if (AIsCut)
        msg = WM_CUT;
    else if (AIsCopy)
        msg = WM_COPY;
    else if (AIsUndo)
        msg = WM_UNDO;
    if (msg == WM_NULL)
        return false;
    Perform(msg, 0, 0);
    return true;
}

// Decides which keys the memo keeps for itself. Outside a cell with WantReturns off, plain Enter
// gives false and Ctrl+Enter gives true. Tab is kept when the editor wants it, but not with Ctrl
// held. A container that is no TvlCustomMemo leaves only Enter to the memo.
bool TvlCustomInnerMemo::WantsKey(uint16_t Key) const
{
    auto* owner = dynamic_cast<const TvlCustomMemo*>(FContainer);
    if (owner == nullptr)
        return Key == VK_RETURN;
    // Only the key code is passed in, so the modifiers are read from the application's current
    // state.
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    TShiftState shift;
    if (mods.testFlag(Qt::ControlModifier))
        shift.Include(ssCtrl);
    if (Key == VK_RETURN)
        return owner->IsInplace() || owner->WantsKey(Key, shift, false);
    // Escape reaches the dialog unless the grid or a popup takes it.
    if (Key == VK_ESCAPE)
        return owner->IsInplace() || owner->HasPopupWindow();
    if (Key == VK_TAB)
        return owner->WantTabKey() && !shift.Contains(ssCtrl);
    return true;
}

// The container sees the key first and may clear it. FKeyConsumed records the outcome for
// Dispatch, which runs around this call and cannot see the changed key.
void TvlCustomInnerMemo::KeyDown(uint16_t& Key, TShiftState Shift)
{
    FKeyConsumed = false;
    if (FContainer != nullptr)
        FContainer->KeyDown(Key, Shift);
    // In place Escape is the grid's; Enter is a line break only when the
    // editor kept it as one.
    if (Key == VK_ESCAPE && FContainer != nullptr && FContainer->IsInplace())
        Key = 0;
    if (Key == 0)
        FKeyConsumed = true;
}

void TvlCustomInnerMemo::KeyPress(QChar& Key)
{
    FKeyConsumed = false;
    if (Key == QChar('\t') && !FWantTabs) {
        Key = QChar(0);
        return;
    }
    if (FContainer != nullptr)
        FContainer->KeyPress(Key);
    // Character 27 is what Escape produces; it is dropped after the container has seen it, so that
    // it does not end up in the text.
    if (Key == QChar(char16_t(27)))
        Key = QChar(0);
    if (Key == QChar(0))
        FKeyConsumed = true;
}

void TvlCustomInnerMemo::KeyUp(uint16_t& Key, TShiftState Shift)
{
    FKeyConsumed = false;
    if (Key == VK_TAB && !FWantTabs)
        Key = 0;
    if (FContainer != nullptr)
        FContainer->KeyUp(Key, Shift);
    if (Key == 0)
        FKeyConsumed = true;
}

// Wraps key-down and set-text messages with work that needs the state before and after the default
// handling; other messages pass straight through.
void TvlCustomInnerMemo::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_KEYDOWN: {
        // A key the memo ignores (it changed neither text nor selection)
        // still reaches the application through the after-key-down event.
        const String text = MemoText();
        const int start = GetSelStart(), length = GetSelLength();
        const uint16_t key = uint16_t(Message.WParam);
        const TShiftState shift = KeyDataToShiftState(Message.LParam);
        // Cleared here as well as in KeyDown, so a value left from an earlier key cannot count if
        // KeyDown is not reached.
        FKeyConsumed = false;
        TMemo::Dispatch(Message);
        // Up and Down are left out even when they move nothing, as on the first or last line.
        // Text, start and length must all equal the values saved above for the key to count as
        // ignored.
        if (!FKeyConsumed && key != 0 && key != VK_UP && key != VK_DOWN && FContainer != nullptr
            && text == MemoText() && start == GetSelStart() && length == GetSelLength()) {
            uint16_t k = key;
            FContainer->DoAfterKeyDown(k, shift);
        }
        return;
    }
    case WM_SETTEXT:
        TMemo::Dispatch(Message);
        // Text set from outside is passed to the editor as its new value. The counter is zero only
        // when SetEditValue is not the origin, and it is raised during the call so that text
        // coming back from the editor is not reported again.
        if (FSettingText == 0 && FContainer != nullptr) {
            ++FSettingText;
            try {
                FContainer->SetInternalEditValue(Variant(MemoText()));
            } catch (...) {
                --FSettingText;
                throw;
            }
            --FSettingText;
        }
        return;
    default:
        TMemo::Dispatch(Message);
        return;
    }
}

void TvlCustomInnerMemo::DefaultHandler(TMessage& Message)
{
    // The container may take the message completely; what follows runs only for those it leaves.
    if (FContainer != nullptr && FContainer->InnerControlDefaultHandler(Message))
        return;
    auto* owner = dynamic_cast<TvlCustomMemo*>(FContainer);
    switch (Message.Msg) {
    case WM_CUT: case WM_COPY: case WM_PASTE: case WM_UNDO:
        Message.Result = CallDefWndProc(Message.Msg, Message.WParam, Message.LParam);
        return;
    case WM_CLEAR:
        // ClearSelection on the editor raises this flag around its own removal. A WM_CLEAR that
        // arrives then does the bare removal, since calling ClearSelection again would recurse.
        if (owner != nullptr && owner->FClearingSelection) {
            CallDefWndProc(WM_CLEAR, 0, 0);
            return;
        }
        if (ReadOnly())
            return;
        if (owner != nullptr) {
            const TvlCustomEdit::TUserActionScope userAction(owner);
            owner->ClearSelection();
        } else {
            CallDefWndProc(WM_CLEAR, 0, 0);
        }
        return;
    case WM_KEYDOWN: {
        const uint16_t key = uint16_t(Message.WParam);
        const TShiftState shift = KeyDataToShiftState(Message.LParam);
        if (key == VK_RETURN || key == VK_TAB) {
            // The break or the tab goes in here, with the length limit; a
            // key the memo does not take as text is not inserted at all.
            const bool wanted = owner == nullptr ? key == VK_RETURN : owner->WantsKey(key, shift, false);
            if (wanted && !ReadOnly())
                ReplaceSel(key == VK_RETURN ? QStringLiteral("\r\n") : QStringLiteral("\t"));
            // Enter ends here even when it is not wanted, or the widget would insert a break by
            // itself. An unwanted Tab goes on to the default handling.
            if (wanted || key == VK_RETURN)
                return;
        }
        break;
    }
    case WM_CHAR: {
        String fitting;
        // With a limit of 5 and 5 characters present, the room is 0 and the character is dropped;
        // with one of them selected the room is 1 and it may replace that one.
        if (FMaxLength > 0 && !roomFor(String(QChar(char16_t(Message.WParam))), fitting))
            return;
        // A typed letter goes in in the memo's letter case.
        const QChar typed(char16_t(Message.WParam));
        // Rewriting the message lets the default handling insert the changed letter. The
        // conversion of a single QChar gives one QChar, so the length check above still holds.
        if (FCharCase == ecUpperCase)
            Message.WParam = WPARAM(typed.toUpper().unicode());
        else if (FCharCase == ecLowerCase)
            Message.WParam = WPARAM(typed.toLower().unicode());
        break;
    }
    default:
        break;
    }
    TMemo::DefaultHandler(Message);
}

// ---- the inner memo's mouse and focus, told to the editor in its coordinates

void TvlCustomInnerMemo::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TMemo::MouseDown(Button, Shift, X, Y);
    vlInnerControlMouseDown(FContainer, this, Button, Shift, X, Y);
}

void TvlCustomInnerMemo::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TMemo::MouseUp(Button, Shift, X, Y);
    vlInnerControlMouseUp(FContainer, this, Button, Shift, X, Y);
}

void TvlCustomInnerMemo::MouseMove(TShiftState Shift, int X, int Y)
{
    TMemo::MouseMove(Shift, X, Y);
    vlInnerControlMouseMove(FContainer, this, Shift, X, Y);
}

void TvlCustomInnerMemo::Click()
{
    TMemo::Click();
    if (FContainer != nullptr)
        FContainer->Click();
}

void TvlCustomInnerMemo::DblClick()
{
    TMemo::DblClick();
    if (FContainer != nullptr)
        FContainer->DblClick();
}

void TvlCustomInnerMemo::DoEnter()
{
    TMemo::DoEnter();
    // During destruction the container may be partly gone, so it is told nothing. Otherwise it
    // learns of the focus before the text is selected, and OnSelChange then reaches an editor that
    // knows it is focused.
    if (FContainer == nullptr || ComponentState().Contains(csDestroying))
        return;
    FContainer->InnerEditFocusEntered();
    if (FAutoSelect)
        SelectAll();
}

void TvlCustomInnerMemo::DoExit()
{
    TMemo::DoExit();
    if (FContainer == nullptr || ComponentState().Contains(csDestroying))
        return;
    FContainer->InnerEditFocusLeft();
}

// ---- the editor ---------------------------------------------------------------------------

TvlCustomMemo::TvlCustomMemo(TComponent* AOwner, bool AIsInplace) : TvlCustomMemo(AOwner, AIsInplace, TDeferInitialize{})
{
    // Called from the outermost constructor body so that virtual methods such as CreateProperties
    // and GetInnerEditClass resolve to this class and not to a base.
    Initialize();
}

TvlCustomMemo::TvlCustomMemo(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomTextEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

void TvlCustomMemo::Initialize()
{
    TvlCustomTextEdit::Initialize();
    // The default size is set after the base's initialisation so that it has the last word; the
    // position is kept.
    SetBounds(Left(), Top(), 185, 89);
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomMemo::CreateProperties()
{
    return std::make_unique<TvlCustomMemoProperties>(this);
}

TvlInnerEditClass TvlCustomMemo::GetInnerEditClass() const
{
    return [](TvlCustomEdit* AEdit) { return std::make_unique<TvlCustomInnerMemo>(AEdit); };
}

// Null while there is no inner edit, or when it is not a memo. Lines() passes that null on, so
// callers have to test it.
IvlInnerMemo* TvlCustomMemo::InnerMemo() const { return dynamic_cast<IvlInnerMemo*>(InnerEdit()); }

TStrings* TvlCustomMemo::Lines() const
{
    IvlInnerMemo* memo = InnerMemo();
    return memo != nullptr ? memo->GetLines() : nullptr;
}

// The value is read back from the inner memo instead of being taken from Value, so the editor
// stores the text with normalized breaks. Value must not be null.
void TvlCustomMemo::SetLines(const TStrings* Value)
{
    if (IvlInnerMemo* memo = InnerMemo()) {
        memo->SetEditValue(Variant(Value->Text()));
        SetInternalEditValue(memo->GetEditValue());
    }
}

// Ctrl+Enter is a line break whatever WantReturns says. Tab needs WantTabs unless the caller
// insists with AAlwaysWantTab.
bool TvlCustomMemo::WantsKey(uint16_t Key, TShiftState Shift, bool AAlwaysWantTab) const
{
    if (Key == VK_RETURN)
        return ActiveProperties()->WantReturns() || Shift.Contains(ssCtrl);
    if (Key == VK_TAB)
        return ActiveProperties()->WantTabs() || AAlwaysWantTab;
    return false;
}

void TvlCustomMemo::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // In a cell the Enter that the memo takes as a line break must not
    // post the value and end editing.
    if (IsInplace() && Key == VK_RETURN && Shift.Contains(ssCtrl) != ActiveProperties()->WantReturns()) {
        DoEditKeyDown(Key, Shift);
        return;
    }
    TvlCustomTextEdit::KeyDown(Key, Shift);
}

// Enter and Tab can become text in a memo, so they count as modifying keys whenever WantsKey
// accepts them.
bool TvlCustomMemo::CanKeyDownModifyEdit(uint16_t Key, TShiftState Shift) const
{
    return TvlCustomTextEdit::CanKeyDownModifyEdit(Key, Shift) || WantsKey(Key, Shift, false);
}

bool TvlCustomMemo::CanSendActivationKey(QChar Key) const { return Key != QChar('\r'); }

bool TvlCustomMemo::WantTabKey() const { return TvlCustomTextEdit::WantTabKey() || ActiveProperties()->WantTabs(); }

void TvlCustomMemo::DoEditKeyDown(uint16_t& Key, TShiftState Shift)
{
    // The base goes first; if it clears the key, the Ctrl+A test below fails and nothing is
    // selected.
    TvlCustomTextEdit::DoEditKeyDown(Key, Shift);
    if (Key == 'A' && Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt)) {
        const TStrings* lines = Lines();
        if (lines != nullptr && lines->Count() > 0) {
            InnerTextEdit()->SelectAll();
            // Called here because clearing the key marks it as consumed in the inner memo, whose
            // Dispatch then skips its own call. It has to come before the key is cleared, so that
            // the real key is reported.
            DoAfterKeyDown(Key, Shift);
            Key = 0;
        }
    }
}

// The height follows the content only for a stand-alone memo with a fixed line count; in a cell
// the grid decides the size.
bool TvlCustomMemo::IsAutoSizeActive() const { return !IsInplace() && ActiveProperties()->VisibleLineCount() > 0; }

void TvlCustomMemo::GetEditSizeProperties(TvlEditSizeProperties& AMeasureParams) const
{
    TvlCustomTextEdit::GetEditSizeProperties(AMeasureParams);
    AMeasureParams.MaxLineCount = ActiveProperties()->VisibleLineCount();
    // The present width is passed on so that wrapped text is measured at the width it is shown in.
    AMeasureParams.Width = Width();
}

// A property value alone is not enough: the flag is set in PropertiesChanged once the bars have
// really been handed to the inner memo.
bool TvlCustomMemo::HasScrollBars() const { return FScrollBarsApplied && ActiveProperties()->ScrollBars() != ssNone; }

// The inner memo's change notification does not bring the value up to the
// text here, so every replacement does, the user's as well (which stays
// modified).
void TvlCustomMemo::synchronizeChange()
{
    ResetTextCursorState();
    SynchronizeEditValue();
    if (!IsUserAction())
        SetEditModified(false);
}

// Needs a selection, and permission to edit when focused. Without focus it is treated as a change
// by the program, so DoEditing() is not asked.
void TvlCustomMemo::ClearSelection()
{
    IvlInnerTextEdit* inner = InnerTextEdit();
    if (inner == nullptr || inner->GetSelLength() == 0 || (Focused() && !DoEditing()))
        return;
    // The second argument makes this a user action only when focused. synchronizeChange reads that
    // state, and without focus it resets the modified mark.
    const TUserActionScope userAction(this, Focused());
    const TvlEditRestore<bool> clearing(FClearingSelection, true);
    inner->CallDefWndProc(WM_CLEAR, 0, 0);
    synchronizeChange();
}

void TvlCustomMemo::CutToClipboard()
{
    IvlInnerTextEdit* inner = InnerTextEdit();
    if (inner == nullptr || inner->GetSelLength() == 0)
        return;
    // Copying must come first, since clearing removes the selection that is to be copied.
    inner->CopyToClipboard();
    ClearSelection();
}

void TvlCustomMemo::SetSelText(const String& AText)
{
    IvlInnerTextEdit* inner = InnerTextEdit();
    if (inner == nullptr)
        return;
    String text = NormalizeMemoLineBreaks(AText);
    const int maxLength = ActiveProperties()->MaxLength();
    if (Focused() && maxLength > 0) {
        const int room = maxLength - inner->GetSelStart();
        if (room < 1)
            return;
        if (text.size() > room)
            text.truncate(room);
    }
    // Asked after the length check, so a text that has no room does not start editing.
    if (Focused() && !DoEditing())
        return;
    const TUserActionScope userAction(this, Focused());
    inner->SetSelText(text);
    synchronizeChange();
}

void TvlCustomMemo::PropertiesChanged(TObject* Sender)
{
    // Until the inner edit exists there is nothing to configure, and the base's handling is put
    // off with it.
    if (IsInnerEditPending())
        return;
    TvlCustomMemoProperties* properties = ActiveProperties();
    if (IvlInnerMemo* memo = InnerMemo()) {
        // The comparison is there for the flag as well: it is raised only when bars different from
        // the inner memo's present ones are applied, and HasScrollBars depends on it.
        if (memo->GetScrollBars() != properties->ScrollBars()) {
            FScrollBarsApplied = true;
            memo->SetScrollBars(properties->ScrollBars());
        }
        memo->SetWantReturns(properties->WantReturns());
        memo->SetWantTabs(properties->WantTabs());
        memo->SetWordWrap(properties->WordWrap());
    }
    TvlCustomTextEdit::PropertiesChanged(Sender);
}

// Places the inner memo inside the client area, less the content offsets. A stand-alone client
// area of (0, 0, 100, 50) with offsets 1, 1, 1, 3 gives (1, 1, 99, 47).
void TvlCustomMemo::AdjustInnerEditPosition()
{
    if (FPositioning || InnerEdit() == nullptr)
        return;
    // Moving the inner control makes it call InnerControlBoundsChanged on this editor, which could
    // lead back here; the flag stops that second pass.
    const TvlEditRestore<bool> positioning(FPositioning, true);
    TWinControl* control = InnerEdit()->GetControl();
    const TRect client = ViewInfo()->ClientRect;
    TRect offsets;
    std::unique_ptr<TvlCustomEditViewData> viewData = CreateViewData();
    // The cast relies on the memo properties' CreateViewData, which makes a TvlCustomMemoViewData.
    static_cast<TvlCustomMemoViewData*>(viewData.get())->GetContentOffsets(offsets);
    const TRect bounds = Rect(client.Left + offsets.Left, client.Top + offsets.Top, client.Right - offsets.Right,
                              client.Bottom - offsets.Bottom);
    // Unchanged bounds are not set again, which avoids a pointless round of bounds notifications.
    if (control->BoundsRect() != bounds)
        control->SetBoundsRect(bounds);
}

const TClassInfo& TvlMemo::StaticClassInfo()
{
    using C = TvlMemo;
    // The lines as one text, a line break between lines.
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlMemo", &TvlCustomEdit::StaticClassInfo())
            .Str("Lines", [](const C& c) { return c.Lines()->Text(); }, [](C& c, const String& v) { c.Lines()->SetText(v); })
            .Object("Properties", &C::Properties, &C::SetProperties)
            .Build();
    return info;
}

TvlMemo::TvlMemo(TComponent* AOwner, bool AIsInplace) : TvlMemo(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

TvlMemo::TvlMemo(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomMemo(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlMemo::CreateProperties() { return std::make_unique<TvlMemoProperties>(this); }

// ---- filter helper and unit ---------------------------------------------------------------

const TClassInfo& TvlFilterMemoHelper::HelperClass() const
{
    static const TClassInfo info{String::fromLatin1("TvlFilterMemoHelper"), &TvlFilterTextEditHelper::StaticClassInfo(),
                                 {}};
    return info;
}

const TvlFilterMemoHelper* TvlFilterMemoHelper::Instance()
{
    // One shared object, so the pointer given to Register is the same one that Unregister later
    // looks for.
    static const TvlFilterMemoHelper instance;
    return &instance;
}

TvlClass TvlFilterMemoHelper::FilterEditClass() const { return &TvlMemoProperties::StaticClassInfo(); }

// Returns a bit set of four operators, whatever properties or value type are passed: like, not
// like, and equal and not equal in the form made with true. The equality forms made with false are
// not offered for memo text.
TvlFilterControlOperators TvlFilterMemoHelper::SupportedOperators(const TvlCustomEditProperties*, TvlValueTypeClass,
                                                                  bool) const
{
    TvlFilterControlOperators result = 0;
    for (const TvlFilterOperatorKind kind : {foLike, foNotLike})
        result |= FilterControlOperatorBit(KindToFilterControlOperator(kind, false));
    result |= FilterControlOperatorBit(KindToFilterControlOperator(foEqual, true));
    result |= FilterControlOperatorBit(KindToFilterControlOperator(foNotEqual, true));
    return result;
}

void AddvlMemoUnit(TStartupList& AList)
{
    AList.Add(
        QStringLiteral("vlMemo"),
        [] {
            RegisterEditProperties(&TvlMemoProperties::StaticClassInfo(),
                                   GetResourceString(vlEditConsts::svlSEditRepositoryMemoItem),
                                   [](TPersistent* AOwner) { return std::make_unique<TvlMemoProperties>(AOwner); });
            GetFilterEditsController()->Register(&TvlMemoProperties::StaticClassInfo(), TvlFilterMemoHelper::Instance());
        },
        [] {
            // Shutdown mirrors startup: the filter registration goes first, then the edit
            // properties class it refers to.
            GetFilterEditsController()->Unregister(&TvlMemoProperties::StaticClassInfo(),
                                                   TvlFilterMemoHelper::Instance());
            UnregisterEditProperties(&TvlMemoProperties::StaticClassInfo());
        });
}
