#include "platform/controls/StdCtrls.h"
#include "platform/controls/ScrollBars.h"

#include <algorithm>
#include <limits>

#include <QAbstractListModel>
#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QElapsedTimer>
#include <QTimer>
#include <QPainter>
#include <QProxyStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "platform/controls/Forms.h"
#include "platform/controls/ToolkitWidget.h"
#include "platform/graphics/Graphics.h"

namespace {

// A toolkit signal becomes a notification message through WindowProc.
void notify(TWinControl* Control, UINT Msg, uint16_t Code)
{
    SafeCall([&] { Control->Perform(Msg, MakeWParam(0, Code), 0); });
}

}  // namespace

// ------------------------------------------------------------------ TLabel

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetParentColor(true);
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    adjustBounds();
}

void TLabel::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    adjustBounds();
    Invalidate();
}

uint32_t TLabel::drawFlags() const
{
    uint32_t flags = DT_EXPANDTABS;
    if (FWordWrap)
        flags |= DT_WORDBREAK;
    if (!FShowAccelChar)
        flags |= DT_NOPREFIX;
    if (FAlignment == taRightJustify) flags |= DT_RIGHT;
    if (FAlignment == taCenter) flags |= DT_CENTER;
    return flags;
}

void TLabel::adjustBounds()
{
    if (!FAutoSize)
        return;
    TDeviceContext dc(nullptr);
    dc.SetFont(Font()->QtFont());
    TRect r = Rect(0, 0, FWordWrap ? Width() : 0, 0);
    String text = Caption();
    if (text.isEmpty())
        text = QStringLiteral(" ");
    DrawText(&dc, text, r, drawFlags() | DT_CALCRECT);
    int left = Left();
    if (FAlignment == taRightJustify) left = Left() + Width() - r.Width();
    if (FAlignment == taCenter) left = Left() + (Width() - r.Width()) / 2;
    SetBounds(left, Top(), r.Width(), r.Height());
}

void TLabel::Dispatch(TMessage& Message)
{
    TGraphicControl::Dispatch(Message);
    if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_FONTCHANGED) {
        adjustBounds();
        Invalidate();
    }
}

void TLabel::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    if (!FTransparent) {
        c->Brush()->SetColor(Color());
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(r);
    }
    c->Brush()->SetStyle(bsClear);
    uint32_t flags = drawFlags();
    if (FLayout != tlTop) {
        TRect calc = r;
        c->TextRect(calc, Caption(), flags | DT_CALCRECT);
        const int offset = FLayout == tlBottom ? r.Height() - calc.Height() : (r.Height() - calc.Height()) / 2;
        r.Top += offset;
    }
    if (!Enabled())
        c->Font()->SetColor(clGrayText);
    c->TextRect(r, Caption(), flags);
}

// ------------------------------------------------------------------- TEdit

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
}

std::unique_ptr<QWidget> TEdit::CreateWidget(QWidget* ParentWidget)
{
    auto w = std::make_unique<TToolkitWidget<QLineEdit>>(this, ParentWidget);
    QObject::connect(w.get(), &QLineEdit::textEdited, [this] { notify(this, CN_COMMAND, EN_CHANGE); });
    return w;
}

void TEdit::UpdateWidget()
{
    TWinControl::UpdateWidget();
    if (!HandleAllocated())
        return;
    auto* w = static_cast<QLineEdit*>(Widget());
    WithSignalsBlocked([&] {
        if (w->text() != Text())
            w->setText(Text());
        w->setReadOnly(FReadOnly);
        // 0 is no limit: the widget's default would cut longer text set into it.
        w->setMaxLength(FMaxLength > 0 ? FMaxLength : std::numeric_limits<int>::max());
        w->setFrame(FHasBorder);
    });
}

void TEdit::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_COMMAND && HiWord(Message.WParam) == EN_CHANGE) {
        FText = static_cast<QLineEdit*>(Widget())->text();
        Change();
        return;
    }
    TWinControl::Dispatch(Message);
    if (Message.Msg == CM_TEXTCHANGED)
        Change();
}

void TEdit::DoEnter()
{
    // Reached by the keyboard (or given the focus by the program), the edit
    // shows it has the focus by its chosen text, also when it is read-only
    // and draws no caret; a click places the caret where it went instead.
    if (FAutoSelect && HandleAllocated() && !QGuiApplication::mouseButtons().testFlag(Qt::LeftButton))
        static_cast<QLineEdit*>(Widget())->selectAll();
    TWinControl::DoEnter();
}

void TEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

// ------------------------------------------------------------------- TMemo

// The memo's lines remember whether every change since the widget last
// took them was an addition at the end, so that a growing log costs its new
// lines only, not its whole text again.
class TMemo::TMemoLines : public TStringList {
public:
    // Counts the changes other than additions at the end.
    uint64_t Rewrites = 1;

    void InsertObject(int Index, const String& S, TObject* AObject) override
    {
        FAppending = Index == Count();
        try {
            TStringList::InsertObject(Index, S, AObject);
        } catch (...) {
            FAppending = false;
            throw;
        }
        FAppending = false;
    }
    int AddObject(const String& S, TObject* AObject) override
    {
        FAppending = !Sorted();
        try {
            const int index = TStringList::AddObject(S, AObject);
            FAppending = false;
            return index;
        } catch (...) {
            FAppending = false;
            throw;
        }
    }

protected:
    void Changing() override
    {
        if (!FAppending)
            ++Rewrites;
        TStringList::Changing();
    }
    // Opening an update changes nothing yet: the changes made inside it
    // count for themselves (a batch of additions stays an addition).
    void SetUpdateState(bool Updating) override
    {
        const bool appending = FAppending;
        FAppending = Updating;
        TStringList::SetUpdateState(Updating);
        FAppending = appending;
    }

private:
    bool FAppending = false;
};

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner), FLines(std::make_unique<TMemoLines>())
{
    SetTabStop(true);
    SetBounds(0, 0, 185, 89);
    FLines->OnChange = TNotifyEvent(this, &TMemo::linesChanged);
}

TMemo::~TMemo() { FLines->OnChange = nullptr; }

TStrings* TMemo::Lines() const { return FLines.get(); }

namespace {

// Calls back when the widget it watches is shown.
class TShowWatch : public QObject {
public:
    explicit TShowWatch(std::function<void()> AShown) : FShown(std::move(AShown)) {}

protected:
    bool eventFilter(QObject*, QEvent* E) override
    {
        if (E->type() == QEvent::Show)
            FShown();
        return false;
    }

private:
    std::function<void()> FShown;
};

}  // namespace

std::unique_ptr<QWidget> TMemo::CreateWidget(QWidget* ParentWidget)
{
    auto w = std::make_unique<TToolkitWidget<QPlainTextEdit>>(this, ParentWidget);
    InstallControlScrollBars(this, w.get());
    QObject::connect(w.get(), &QPlainTextEdit::textChanged, [this] { notify(this, CN_COMMAND, EN_CHANGE); });
    FShowWatch = std::make_unique<TShowWatch>([this] {
        if (HandleAllocated() && FShownCount < FLines->Count())
            queueCatchUp();
    });
    w->installEventFilter(FShowWatch.get());
    // A new widget holds nothing yet, and no catch-up of an old one is due.
    FShownCount = 0;
    FShownRewrites = 0;
    FCatchUpQueued = false;
    FHeldWhileHidden = false;
    FLineAsked = -1;
    FShownCaret = -1;
    return w;
}

void TMemo::linesChanged(TObject*)
{
    if (FSyncing)
        return;
    // The text is made from the lines when it is asked for: a log of
    // hundreds of thousands of lines kept as one text as well would copy
    // all of it whenever that text outgrew its room, with the window
    // waiting.
    FTextStale = true;
    UpdateWidget();
    if (OnChange)
        OnChange(this);
}

void TMemo::TextNeeded() const
{
    if (!FTextStale)
        return;
    auto* self = const_cast<TMemo*>(this);
    self->FText = FLines->Text();
    self->FTextStale = false;
}

namespace {

// New lines up to this many are appended together; of more (a log taking
// the lines of a thousand short conversions a second, held while the window
// was busy), the widget takes a few milliseconds' worth at each turn of the
// loop, so that input and painting are served in between.
constexpr int kLinesAppendedTogether = 128;
constexpr qint64 kAppendingSliceNs = 4'000'000;

}  // namespace

void TMemo::syncWidgetLines(bool all)
{
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    const int count = FLines->Count();
    int shown = count;
    // A caret at the end follows the lines added there; a caret elsewhere
    // (the user reading back) stays where it is.
    QTextCursor caret = w->textCursor();
    const bool atEnd = !caret.hasSelection() && caret.atEnd();
    bool changed = false;
    if (FShownRewrites != FLines->Rewrites || FShownCount > count) {
        // A line asked for among lines since replaced is no longer there.
        FLineAsked = -1;
        QString text = FLines->Text();
        if (text.endsWith(QChar('\n')))
            text.chop(1);
        if (w->toPlainText() != text) {
            w->setPlainText(text);
            changed = true;
        }
    } else if (FShownCount < count && !all && FReadOnly && !w->isVisible()) {
        // A hidden log (the default) takes its lines only when it is shown:
        // a run of thousands of files logs hundreds of thousands, and
        // laying them out for nobody was a third of the window's work.
        shown = FShownCount;
        FHeldWhileHidden = true;
    } else if (FShownCount < count) {
        changed = true;
        // An empty first line and no line at all look alike in the widget:
        // only from the second line on does an addition start a new one.
        QTextCursor cursor(w->document());
        cursor.movePosition(QTextCursor::End);
        cursor.beginEditBlock();
        // Only a read-only memo: the user's edit of an editable one would be
        // taken for its whole text while lines wait to be shown.
        const bool sliced = !all && FReadOnly && count - FShownCount > kLinesAppendedTogether;
        QElapsedTimer spent;
        spent.start();
        // The lines go in 32 at a time as one text, a paragraph separator
        // before each but the very first (a separator, unlike a line feed,
        // never joins a carriage return that ends the line before into one
        // break): the widget makes the same lines of it as of each line
        // inserted after a new one, at a fraction of the calls.
        QString chunk;
        for (int i = FShownCount; i < count;) {
            if (sliced && i > FShownCount && spent.nsecsElapsed() >= kAppendingSliceNs) {
                shown = i;
                break;
            }
            chunk.clear();
            for (const int end = std::min(count, i + 32); i < end; ++i) {
                if (i > 0)
                    chunk += QChar::ParagraphSeparator;
                chunk += FLines->Strings(i);
            }
            cursor.insertText(chunk);
        }
        cursor.endEditBlock();
    }
    if (changed && atEnd) {
        // Lines added at the end carry a caret that stood there along with
        // them: setting it again would lay its line out once more for nothing.
        caret = w->textCursor();
        if (!caret.atEnd()) {
            caret.movePosition(QTextCursor::End);
            w->setTextCursor(caret);
        }
        w->ensureCursorVisible();
    }
    FShownCount = shown;
    FShownRewrites = FLines->Rewrites;
    if (shown >= count)
        FHeldWhileHidden = false;
    if (FLineAsked >= 0 && (FLineAsked < shown || shown >= count)) {
        const int asked = std::exchange(FLineAsked, -1);
        revealLine(asked);
    }
    if (shown < count && w->isVisible())
        queueCatchUp();
}

void TMemo::queueCatchUp()
{
    if (FCatchUpQueued)
        return;
    FCatchUpQueued = true;
    // A timer, not a posted call: that would come in the same turn of
    // the loop when other posted work is waiting.
    QTimer::singleShot(1, Widget(), [this] {
        FCatchUpQueued = false;
        if (HandleAllocated())
            WithSignalsBlocked([&] { syncWidgetLines(false); });
    });
}

namespace {

// The line breaks the text widget finds in a text: CR LF, LF, CR and the
// paragraph separator each start a new line, as they do when it is inserted.
int lineBreaksIn(const String& Text)
{
    int breaks = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c == u'\r' && i + 1 < Text.size() && Text.at(i + 1) == u'\n')
            ++i;
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator)
            ++breaks;
    }
    return breaks;
}

}  // namespace

void TMemo::ShowLine(int Index)
{
    if (!HandleAllocated() || Index < 0)
        return;
    FShownCaret = -1;
    // Among the lines held back while the memo was hidden, the line is
    // shown as the catch-up reaches it: taking them all at once would hold
    // the window for as long as they were held.
    if (FHeldWhileHidden && FShownRewrites == FLines->Rewrites && Index - FShownCount > kLinesAppendedTogether) {
        FLineAsked = Index;
        if (Widget()->isVisible())
            queueCatchUp();
        return;
    }
    FLineAsked = -1;
    WithSignalsBlocked([&] { syncWidgetLines(); });
    revealLine(Index);
}

int TMemo::ShownLineCaret()
{
    if (FShownCaret < 0 || !HandleAllocated())
        return -1;
    const QTextCursor caret = static_cast<QPlainTextEdit*>(Widget())->textCursor();
    return caret.hasSelection() || caret.position() != FShownCaret ? -1 : FShownCaret;
}

void TMemo::revealLine(int Index)
{
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    // A line added with a break in it (a message ending in CR LF) takes
    // more than one line of the widget: the lines before it push it down.
    int block = Index;
    for (int i = 0; i < std::min(Index, FLines->Count()); ++i)
        block += lineBreaksIn(FLines->Strings(i));
    // The caret goes to the line's start, also for the last line: at the end
    // it would make the memo follow the next lines and push the line away.
    QTextCursor caret(w->document());
    if (Index >= FLines->Count())
        caret.movePosition(QTextCursor::End);
    else
        caret.setPosition(w->document()->findBlockByNumber(std::min(block, w->document()->blockCount() - 1)).position());
    w->setTextCursor(caret);
    w->ensureCursorVisible();
    FShownCaret = caret.atEnd() ? -1 : caret.position();
}

void TMemo::UpdateWidget()
{
    TWinControl::UpdateWidget();
    if (!HandleAllocated())
        return;
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    WithSignalsBlocked([&] {
        syncWidgetLines(false);
        w->setReadOnly(FReadOnly);
        // A read-only memo keeps its caret and the keys that move it, as the
        // system's does: the user reading back moves it away from the end,
        // and Ctrl+End brings it back there, where the memo follows what is
        // added again.
        // The caret itself stays undrawn, as before: a notice or a log shows
        // no blinking mark.
        if (FReadOnly)
            w->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        w->setCursorWidth(FReadOnly ? 0 : 1);
        // Only the user's own edits can be undone; a read-only memo keeps no history.
        w->setUndoRedoEnabled(!FReadOnly);
    });
}

void TMemo::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_COMMAND && HiWord(Message.WParam) == EN_CHANGE) {
        FSyncing = true;
        FLines->SetText(static_cast<QPlainTextEdit*>(Widget())->toPlainText());
        FSyncing = false;
        // The widget holds what the lines hold now.
        FShownCount = FLines->Count();
        FShownRewrites = FLines->Rewrites;
        FTextStale = true;
        if (OnChange)
            OnChange(this);
        return;
    }
    if (Message.Msg == WM_SETTEXT) {
        // The control compares the new text with what it held: the text of
        // the lines as they were, not as of the last time it was asked for.
        TextNeeded();
        FSyncing = true;
        FLines->SetText(*reinterpret_cast<const String*>(Message.LParam));
        FSyncing = false;
    }
    TWinControl::Dispatch(Message);
}

// ----------------------------------------------------------------- buttons

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse};
}

TCustomButton::TCustomButton(TComponent* AOwner) : TButtonControl(AOwner)
{
    SetColor(clBtnFace);
    SetBounds(0, 0, 75, 25);
}

void TCustomButton::SetDefault(bool Value)
{
    FDefault = Value;
    // Unless another button has the focus, Return now goes to this one or not.
    TWinControl* focused = nullptr;
    if (TCustomForm* form = GetParentForm(this)) {
        std::vector<TWinControl*> list;
        form->GetTabOrderList(list);
        for (TWinControl* c : list)
            if (c->Focused())
                focused = c;
    }
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(focused));
    UpdateWidget();
}

void TCustomButton::SetWordWrap(bool Value)
{
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    Invalidate();
}

void TCustomButton::SetButtonStyle(bool ADefault)
{
    (void)ADefault;
    UpdateWidget();
}

std::unique_ptr<QWidget> TCustomButton::CreateWidget(QWidget* ParentWidget)
{
    if (OwnerDraw())
        return TButtonControl::CreateWidget(ParentWidget);
    auto w = std::make_unique<TToolkitWidget<QPushButton>>(this, ParentWidget);
    QObject::connect(w.get(), &QPushButton::clicked, [this] { notify(this, CN_COMMAND, BN_CLICKED); });
    return w;
}

void TCustomButton::UpdateWidget()
{
    TButtonControl::UpdateWidget();
    if (!HandleAllocated() || OwnerDraw())
        return;
    auto* w = static_cast<QPushButton*>(Widget());
    w->setText(Caption());
    w->setDefault(FActive);
    w->setAutoDefault(false);
}

void TCustomButton::PaintWindow(HDC DC)
{
    if (!OwnerDraw()) {
        TButtonControl::PaintWindow(DC);
        return;
    }
    DRAWITEMSTRUCT item;
    item.hDC = DC;
    item.rcItem = ClientRect();
    if (FPushed)
        item.itemState |= ODS_SELECTED;
    if (!Enabled())
        item.itemState |= ODS_DISABLED;
    if (Focused())
        item.itemState |= ODS_FOCUS;
    Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
}

void TCustomButton::Click()
{
    // The form's result is set before OnClick, so OnClick may still change it.
    if (FModalResult != mrNone)
        if (TCustomForm* form = GetParentForm(this))
            form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void TCustomButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_COMMAND:
        if (HiWord(Message.WParam) == BN_CLICKED)
            Click();
        return;
    case CM_DIALOGKEY:
        if (((Message.WParam == VK_RETURN && FActive) || (Message.WParam == VK_ESCAPE && FCancel)) && CanFocus()) {
            Click();
            Message.Result = 1;
        }
        return;
    case CM_FOCUSCHANGED: {
        auto* focused = reinterpret_cast<TWinControl*>(Message.LParam);
        FActive = dynamic_cast<TCustomButton*>(focused) != nullptr ? focused == this : FDefault;
        SetButtonStyle(FActive);
        return;
    }
    default:
        TButtonControl::Dispatch(Message);
    }
}

void TCustomButton::setPushed(bool Value)
{
    if (FPushed == Value)
        return;
    FPushed = Value;
    Invalidate();
}

void TCustomButton::DefaultHandler(TMessage& Message)
{
    if (OwnerDraw())
        ownerDrawDefault(Message);
    TButtonControl::DefaultHandler(Message);
}

void TCustomButton::ownerDrawDefault(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
        if (CanFocus() && !Focused())
            SetFocus();
        FTracking = true;
        SetMouseCapture(this, true);
        setPushed(true);
        break;
    case WM_MOUSEMOVE:
        if (FTracking)
            setPushed(ClientRect().Contains(PointFromLParam(Message.LParam)));
        break;
    case WM_LBUTTONUP: {
        if (!FTracking)
            break;
        const bool click = FPushed;
        FTracking = false;
        setPushed(false);
        // The click is told while the button still holds the mouse.
        if (click)
            notify(this, CN_COMMAND, BN_CLICKED);
        SetMouseCapture(this, false);
        break;
    }
    case WM_CAPTURECHANGED: case WM_KILLFOCUS:
        FTracking = false;
        setPushed(false);
        break;
    case WM_KEYDOWN:
        if (Message.WParam == VK_SPACE)
            setPushed(true);
        break;
    case WM_KEYUP:
        if (Message.WParam == VK_SPACE && FPushed && !FTracking) {
            setPushed(false);
            notify(this, CN_COMMAND, BN_CLICKED);
        }
        break;
    default:
        break;
    }
}

namespace {
// The pushed and focus bits of BM_GETSTATE.
LRESULT buttonState(TWinControl* Button)
{
    LRESULT state = Button->Focused() ? LRESULT(BST_FOCUS) : 0;
    if (Button->HandleAllocated())
        if (auto* b = qobject_cast<QAbstractButton*>(Button->Widget()); b != nullptr && b->isDown())
            state |= BST_PUSHED;
    return state;
}
}  // namespace

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner)
{
    SetParentColor(true);
    SetBounds(0, 0, 97, 17);
}

std::unique_ptr<QWidget> TCheckBox::CreateWidget(QWidget* ParentWidget)
{
    auto w = std::make_unique<TToolkitWidget<QCheckBox>>(this, ParentWidget);
    QObject::connect(w.get(), &QCheckBox::clicked, [this] { notify(this, CN_COMMAND, BN_CLICKED); });
    return w;
}

void TCheckBox::UpdateWidget()
{
    TWinControl::UpdateWidget();
    if (!HandleAllocated())
        return;
    auto* w = static_cast<QCheckBox*>(Widget());
    WithSignalsBlocked([&] {
        w->setText(Caption());
        w->setLayoutDirection(FAlignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
        w->setTristate(FAllowGrayed);
        w->setCheckState(FState == cbChecked ? Qt::Checked : FState == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    });
}

void TCheckBox::SetState(TCheckBoxState Value)
{
    if (Value != FState)
        Perform(BM_SETCHECK, WPARAM(Value));
}

void TCheckBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_COMMAND:
        if (HiWord(Message.WParam) == BN_CLICKED) {
            const Qt::CheckState s = static_cast<QCheckBox*>(Widget())->checkState();
            const TCheckBoxState before = FState;
            FState = s == Qt::Checked ? cbChecked : s == Qt::PartiallyChecked ? cbGrayed : cbUnchecked;
            // The toolkit repaints the box as it toggles it, before it tells
            // of the click: that paint still read the state before. Drawn
            // again, the box shows what Space or a click made it (a click's
            // release happened to repaint it besides; Space's did not).
            if (FState != before)
                Invalidate();
            Click();
        }
        return;
    case BM_SETCHECK:
        FState = static_cast<TCheckBoxState>(Message.WParam);
        DefaultHandler(Message);
        Click();
        return;
    case BM_GETCHECK:
        Message.Result = LRESULT(FState);
        return;
    case BM_GETSTATE:
        Message.Result = LRESULT(FState) | buttonState(this);
        return;
    default:
        TButtonControl::Dispatch(Message);
        if (Message.Msg == BM_SETCHECK)
            UpdateWidget();
    }
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner)
{
    SetParentColor(true);
    SetBounds(0, 0, 113, 17);
}

std::unique_ptr<QWidget> TRadioButton::CreateWidget(QWidget* ParentWidget)
{
    auto w = std::make_unique<TToolkitWidget<QRadioButton>>(this, ParentWidget);
    w->setAutoExclusive(false);  // the siblings are unchecked through WindowProc
    QObject::connect(w.get(), &QRadioButton::clicked, [this] { notify(this, CN_COMMAND, BN_CLICKED); });
    return w;
}

void TRadioButton::UpdateWidget()
{
    TWinControl::UpdateWidget();
    if (!HandleAllocated())
        return;
    auto* w = static_cast<QRadioButton*>(Widget());
    WithSignalsBlocked([&] {
        w->setText(Caption());
        w->setLayoutDirection(FAlignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
        w->setChecked(FChecked);
    });
}

void TRadioButton::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TButtonControl::KeyDown(Key, Shift);
    const bool back = Key == VK_UP || Key == VK_LEFT;
    if ((!back && Key != VK_DOWN && Key != VK_RIGHT) || !Shift.Empty() || Parent() == nullptr)
        return;
    std::vector<TRadioButton*> group;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* r = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); r != nullptr && (r == this || r->CanFocus()))
            group.push_back(r);
    const auto self = std::find(group.begin(), group.end(), this);
    if (group.size() < 2 || self == group.end())
        return;
    const size_t at = size_t(self - group.begin());
    TRadioButton* next = group[(at + (back ? group.size() - 1 : 1)) % group.size()];
    Key = 0;
    next->SetFocus();
    next->SetChecked(true);
}

void TRadioButton::SetChecked(bool Value)
{
    if (Value != FChecked)
        Perform(BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED);
}

void TRadioButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_COMMAND:
        if (HiWord(Message.WParam) == BN_CLICKED) {
            if (!FChecked)
                SetChecked(true);
            else
                UpdateWidget();  // a click on a checked radio button leaves it checked
        }
        return;
    case BM_SETCHECK:
        FChecked = Message.WParam == BST_CHECKED;
        UpdateWidget();
        if (FChecked) {
            if (Parent() != nullptr)
                for (int i = 0; i < Parent()->ControlCount(); ++i)
                    if (auto* r = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); r != nullptr && r != this)
                        r->SetChecked(false);
            Click();
        }
        return;
    case BM_GETCHECK:
        Message.Result = FChecked ? BST_CHECKED : BST_UNCHECKED;
        return;
    case BM_GETSTATE:
        Message.Result = (FChecked ? BST_CHECKED : BST_UNCHECKED) | buttonState(this);
        return;
    default:
        TButtonControl::Dispatch(Message);
    }
}

// --------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner)
{
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetParentColor(true);
    SetBounds(0, 0, 185, 105);
}

void TGroupBox::AdjustClientRect(TRect& R) const
{
    TDeviceContext dc(nullptr);
    dc.SetFont(Font()->QtFont());
    TTextMetric tm;
    GetTextMetrics(&dc, tm);
    R.Top += tm.tmHeight;
    InflateRect(R, -1, -1);
}

void TGroupBox::Paint()
{
    TCanvas* c = Canvas();
    const int h = c->TextHeight(QStringLiteral("0"));
    TRect r = Rect(0, h / 2 - 1, Width(), Height());
    DrawEdge(c->Handle(), r, EDGE_ETCHED, BF_RECT);
    if (!Caption().isEmpty()) {
        TRect t = Rect(8, 0, 0, h);
        c->TextRect(t, Caption(), DT_CALCRECT | DT_SINGLELINE);
        c->Brush()->SetColor(Color());
        c->Brush()->SetStyle(bsSolid);
        c->TextRect(t, Caption(), DT_SINGLELINE);
    }
}

// ---------------------------------------------------- combo and list boxes

TItemsControl::TItemsControl(TComponent* AOwner) : TWinControl(AOwner), FItems(std::make_unique<TStringList>())
{
    SetTabStop(true);
    FItems->OnChange = TNotifyEvent(this, &TItemsControl::itemsChanged);
}

TItemsControl::~TItemsControl() { FItems->OnChange = nullptr; }

void TItemsControl::SetItemIndex(int Value)
{
    Perform(SetCurSelMessage(), WPARAM(intptr_t(Value)));
}

void TItemsControl::Dispatch(TMessage& Message)
{
    if (Message.Msg == SetCurSelMessage()) {
        const int index = int(intptr_t(Message.WParam));
        FItemIndex = index >= 0 && index < ItemCount() ? index : -1;
        FText = FItemIndex >= 0 ? ItemString(FItemIndex) : String();
        UpdateWidget();
        Message.Result = FItemIndex;
        return;
    }
    TWinControl::Dispatch(Message);
}

TComboListWindow::TComboListWindow(TComboBox* ABox) : TWinControl(ABox), FBox(ABox) {}

TComboListWindow::~TComboListWindow() = default;

namespace {

// The drop-down places and sizes the list: the list window's bounds follow.
class TGeometryFollower : public QObject {
public:
    TGeometryFollower(TControl* Control, QWidget* Watched) : QObject(Watched), FControl(Control)
    {
        Watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override
    {
        if (E->type() == QEvent::Resize || E->type() == QEvent::Move) {
            const QRect g = static_cast<QWidget*>(Watched)->geometry();
            if (FControl->BoundsRect() != Bounds(g.x(), g.y(), g.width(), g.height()))
                SafeCall([&] { FControl->SetBounds(g.x(), g.y(), g.width(), g.height()); });
        }
        return false;
    }

private:
    TControl* FControl;
};

}  // namespace

std::unique_ptr<QWidget> TComboListWindow::CreateWidget(QWidget*)
{
    // The toolkit's own list: the drop-down drives it, our bars scroll it.
    auto w = std::make_unique<QListView>();
    InstallControlScrollBars(this, w.get());
    new TGeometryFollower(this, w.get());  // the view owns it
    return w;
}

void TComboListWindow::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_VSCROLL || Message.Msg == WM_HSCROLL) {
        const uint16_t code = LoWord(Message.WParam);
        TControlScrollBar* bar = FindControlScrollBar(ReceiverHandle(), Message.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ);
        // The bar's own reports come after it moved; a request names
        // another position.
        if (bar != nullptr && (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
            && int(HiWord(Message.WParam)) != bar->ScrollInfo().nPos) {
            bar->ScrollTo(int(HiWord(Message.WParam)), code);
            return;
        }
    }
    TWinControl::Dispatch(Message);
}

bool GetComboBoxInfo(HWND Combo, COMBOBOXINFO& Info)
{
    auto* box = dynamic_cast<TComboBox*>(FindReceiver(Combo));
    if (box == nullptr || Info.cbSize != 52 || !box->HandleAllocated())
        return false;
    Info.hwndCombo = Combo;
    Info.hwndItem = nullptr;
    Info.hwndList = box->ListWindow() != nullptr ? box->ListWindow()->Handle() : nullptr;
    Info.rcButton = box->ButtonRect();
    Info.stateButton = box->Style() == csSimple ? STATE_SYSTEM_INVISIBLE : 0u;
    TRect item = box->ClientRect();
    if (Info.rcButton.Width() > 0) {
        if (Info.rcButton.Left > item.Left)
            item.Right = Info.rcButton.Left;
        else
            item.Left = Info.rcButton.Right;
    }
    InflateRect(item, -2, -2);
    Info.rcItem = item;
    return true;
}

TComboBox::TComboBox(TComponent* AOwner) : TItemsControl(AOwner) { SetBounds(0, 0, 145, 21); }

TComboBox::~TComboBox()
{
    // The box's widget holds the list's: the list lets go of it first.
    if (FList != nullptr)
        FList->DestroyWidget();
}

void TComboBox::DestroyWidget()
{
    if (FList != nullptr)
        FList->DestroyWidget();
    TItemsControl::DestroyWidget();
}

// The look of the toolkit's style, but a list that drops down below the
// box with a scroll bar (not one laid over the box that scrolls by arrows
// at its ends): the list window's bar is then where the box's list has it.
class TDropListStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* ReturnData) const override
    {
        if (Hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(Hint, Option, Widget, ReturnData);
    }
};

// The box's widget: the list opening and closing become notifications.
class TComboWidget : public TToolkitWidget<QComboBox> {
public:
    TComboWidget(TComboBox* Control, QWidget* Parent) : TToolkitWidget<QComboBox>(Control, Parent), FBox(Control)
    {
        auto style = std::make_unique<TDropListStyle>(QApplication::style()->name());
        style->setParent(this);  // Qt frees it with the box
        setStyle(style.release());
    }
    void showPopup() override
    {
        FBox->FDroppedDown = true;
        notify(FBox, CN_COMMAND, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (FBox->FDroppedDown) {
            FBox->FDroppedDown = false;
            notify(FBox, CN_COMMAND, CBN_CLOSEUP);
        }
    }

private:
    TComboBox* FBox;
};

TRect TComboBox::ButtonRect()
{
    if (FStyle == csSimple)
        return TRect{0, 0, 0, 0};
    auto* w = static_cast<QComboBox*>(Widget());
    QStyleOptionComboBox option;
    option.initFrom(w);
    option.editable = w->isEditable();
    option.frame = w->hasFrame();
    const QRect r = w->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, w);
    return TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

void TComboBox::SetDroppedDown(bool Value)
{
    auto* w = static_cast<QComboBox*>(Widget());
    if (Value)
        w->showPopup();
    else
        w->hidePopup();
}

std::unique_ptr<QWidget> TComboBox::CreateWidget(QWidget* ParentWidget)
{
    auto w = std::make_unique<TComboWidget>(this, ParentWidget);
    if (FList == nullptr)
        FList = std::make_unique<TComboListWindow>(this).release();  // our component
    // The box takes the list's widget in; the list window still answers for it.
    auto* view = static_cast<QAbstractItemView*>(FList->Widget());
    w->setView(view);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QObject::connect(w.get(), qOverload<int>(&QComboBox::activated), [this] { notify(this, CN_COMMAND, CBN_SELCHANGE); });
    return w;
}

void TComboBox::ItemsChanged()
{
    if (FItemIndex >= Items()->Count())
        FItemIndex = -1;
    UpdateWidget();
}

void TComboBox::UpdateWidget()
{
    TWinControl::UpdateWidget();
    if (!HandleAllocated())
        return;
    auto* w = static_cast<QComboBox*>(Widget());
    WithSignalsBlocked([&] {
        w->setEditable(FStyle == csDropDown || FStyle == csSimple);
        QStringList items;
        for (int i = 0; i < Items()->Count(); ++i)
            items.push_back(Items()->Strings(i));
        QStringList current;
        for (int i = 0; i < w->count(); ++i)
            current.push_back(w->itemText(i));
        if (current != items) {
            w->clear();
            w->addItems(items);
        }
        w->setCurrentIndex(FItemIndex);
        if (w->isEditable() && FItemIndex < 0)
            w->setEditText(Text());
        // A list-only box still shows a text that is none of its items.
        if (!w->isEditable())
            w->setPlaceholderText(FItemIndex < 0 ? Text() : String());
    });
}

void TComboBox::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_COMMAND && HiWord(Message.WParam) == CBN_SELCHANGE) {
        FItemIndex = static_cast<QComboBox*>(Widget())->currentIndex();
        FText = FItemIndex >= 0 ? Items()->Strings(FItemIndex) : String();
        if (OnChange)
            OnChange(this);
        return;
    }
    TItemsControl::Dispatch(Message);
}

namespace {

// A list's columns: with Count above 0 the items fill columns of the
// client width's share top to bottom, as many rows as the client height
// holds, and a sideways bar shows when more columns are filled than fit,
// scrolling by whole columns; 0 is the one column that scrolls down.
// Resizing the view lays the columns out again at once, where the toolkit
// would wait for further resizes first.
class TListColumns : public QObject {
public:
    explicit TListColumns(QListView* AList) : QObject(AList), FList(AList) { AList->viewport()->installEventFilter(this); }

    // The list's columns, made on first use.
    static TListColumns* Of(QListView* AList)
    {
        for (QObject* child : AList->children())
            if (auto* columns = dynamic_cast<TListColumns*>(child))
                return columns;
        return new TListColumns(AList);  // owned by the list
    }

    void SetCount(int ACount)
    {
        FCount = ACount;
        Apply();
    }

    void Apply()
    {
        if (FApplying)
            return;
        FApplying = true;
        QSize grid;
        bool bar = false;
        const QRect client = FList->contentsRect();
        if (FCount > 0) {
            const int count = FList->model() != nullptr ? FList->model()->rowCount() : 0;
            const int height = count > 0 ? FList->sizeHintForRow(0) : FList->fontMetrics().height();
            grid = QSize(std::max(1, client.width() / FCount), std::max(1, height));
            const int rows = std::max(1, client.height() / grid.height());
            bar = (qint64(count) + rows - 1) / rows * grid.width() > client.width();
        }
        if (FList->isWrapping() != (FCount > 0)) {
            FList->setFlow(QListView::TopToBottom);
            FList->setWrapping(FCount > 0);
            // Columns never scroll down; a vertical bar would only narrow
            // the view by its width and push the last column out of sight.
            FList->setVerticalScrollBarPolicy(FCount > 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
            // The toolkit wraps a column before a row that ends exactly at
            // the bottom: one more pixel below the view lets it stay.
            const auto setMargins = static_cast<void (QAbstractScrollArea::*)(const QMargins&)>(&TMargins::setViewportMargins);
            (FList->*setMargins)(QMargins(0, 0, 0, FCount > 0 ? -1 : 0));
        }
        // The toolkit's own choice keeps room for the bar in any case.
        const Qt::ScrollBarPolicy policy =
            FCount == 0 ? Qt::ScrollBarAsNeeded : bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        if (FList->horizontalScrollBarPolicy() != policy)
            FList->setHorizontalScrollBarPolicy(policy);
        if (FList->gridSize() != grid)
            FList->setGridSize(grid);
        FApplying = false;
    }

protected:
    bool eventFilter(QObject*, QEvent* E) override
    {
        if (E->type() == QEvent::Resize && FCount > 0 && !FApplying) {
            Apply();
            FList->doItemsLayout();
        }
        return false;
    }

private:
    struct TMargins : QListView {
        using QAbstractScrollArea::setViewportMargins;
    };
    QListView* FList;
    int FCount = 0;
    bool FApplying = false;
};

// The view of a virtual list. It lays nothing out: every row has the
// height of the first, so where a row lies follows from its number alone
// and the view keeps nothing per row, however many rows there are. The rows
// run down one column that scrolls a row at a time or, with Columns above
// 0, down columns of an equal share of the width, as many rows as the
// height holds, scrolling sideways a column at a time. What is typed is
// the owner's to search (the toolkit's search would read every row).
class TVirtualListView : public QAbstractItemView {
public:
    explicit TVirtualListView(QWidget* AParent) : QAbstractItemView(AParent)
    {
        setVerticalScrollMode(ScrollPerItem);
        setHorizontalScrollMode(ScrollPerItem);
        setEditTriggers(NoEditTriggers);
        setSelectionBehavior(SelectRows);
    }

    void setModel(QAbstractItemModel* AModel) override
    {
        QAbstractItemView::setModel(AModel);
        // The count is all the layout depends on: it is redone at once.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(AModel, signal, this, [this] { relayout(); });
        connect(AModel, &QAbstractItemModel::modelReset, this, [this] { relayout(); });
    }

    int Columns() const { return FColumns; }
    void SetColumns(int AColumns)
    {
        FColumns = std::max(0, AColumns);
        // Columns never scroll down; a vertical bar would only narrow them.
        setVerticalScrollBarPolicy(FColumns > 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        relayout();
    }
    // The width of a column (the view's, without columns).
    int ColumnWidth() const
    {
        const int width = viewport()->width();
        return FColumns > 0 ? std::max(1, width / FColumns) : std::max(1, width);
    }

    QRect visualRect(const QModelIndex& Index) const override
    {
        if (!Index.isValid() || Index.row() >= count())
            return QRect();
        const int row = Index.row();
        const int h = rowHeight();
        // Rows far out of sight lie beyond what a rectangle can hold: they
        // stay on their side of the view.
        auto offset = [](qint64 AValue) { return int(std::clamp<qint64>(AValue, -(1 << 29), 1 << 29)); };
        if (FColumns == 0)
            return QRect(0, offset((qint64(row) - verticalScrollBar()->value()) * h), ColumnWidth(), h);
        const int perColumn = rowsPerColumn();
        const int w = ColumnWidth();
        return QRect(offset((qint64(row / perColumn) - horizontalScrollBar()->value()) * w), row % perColumn * h, w, h);
    }

    QModelIndex indexAt(const QPoint& P) const override
    {
        if (P.x() < 0 || P.y() < 0 || P.x() >= viewport()->width())
            return QModelIndex();
        const int h = rowHeight();
        qint64 row = 0;
        if (FColumns == 0) {
            row = qint64(verticalScrollBar()->value()) + P.y() / h;
        } else {
            const int perColumn = rowsPerColumn();
            if (P.y() / h >= perColumn)
                return QModelIndex();
            row = (qint64(horizontalScrollBar()->value()) + P.x() / ColumnWidth()) * perColumn + P.y() / h;
        }
        return row < count() ? rowIndex(int(row)) : QModelIndex();
    }

    void scrollTo(const QModelIndex& Index, ScrollHint Hint) override
    {
        if (!Index.isValid() || Index.row() >= count())
            return;
        // The unit scrolled is a row, or a column of rows.
        const int unit = FColumns == 0 ? Index.row() : Index.row() / rowsPerColumn();
        const int page = FColumns == 0 ? rowsPerPage() : FColumns;
        QScrollBar* bar = FColumns == 0 ? verticalScrollBar() : horizontalScrollBar();
        int first = bar->value();
        switch (Hint) {
        case PositionAtTop: first = unit; break;
        case PositionAtBottom: first = unit - page + 1; break;
        case PositionAtCenter: first = unit - page / 2; break;
        case EnsureVisible:
            if (unit < first)
                first = unit;
            else if (unit >= first + page)
                first = unit - page + 1;
            break;
        }
        bar->setValue(first);
    }

protected:
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers) override
    {
        const int n = count();
        if (n == 0)
            return QModelIndex();
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return rowIndex(0);
        const int perColumn = FColumns == 0 ? 1 : rowsPerColumn();
        const int page = FColumns == 0 ? rowsPerPage() : perColumn;
        qint64 row = current.row();
        switch (Action) {
        case MoveUp: case MovePrevious: --row; break;
        case MoveDown: case MoveNext: ++row; break;
        case MoveLeft: row -= FColumns == 0 ? 0 : perColumn; break;
        case MoveRight: row += FColumns == 0 ? 0 : perColumn; break;
        case MovePageUp: row -= std::max(1, page - 1); break;
        case MovePageDown: row += std::max(1, page - 1); break;
        case MoveHome: row = 0; break;
        case MoveEnd: row = n - 1; break;
        }
        return rowIndex(int(std::clamp<qint64>(row, 0, n - 1)));
    }

    int horizontalOffset() const override
    {
        return FColumns == 0 ? 0 : int(std::min<qint64>(qint64(horizontalScrollBar()->value()) * ColumnWidth(), 1 << 29));
    }
    int verticalOffset() const override
    {
        return FColumns == 0 ? int(std::min<qint64>(qint64(verticalScrollBar()->value()) * rowHeight(), 1 << 29)) : 0;
    }
    bool isIndexHidden(const QModelIndex&) const override { return false; }

    void setSelection(const QRect& Rect, QItemSelectionModel::SelectionFlags Command) override
    {
        QItemSelection selection;
        const QRect r = Rect.normalized();
        const int n = count();
        const int h = rowHeight();
        auto add = [&](qint64 AFirst, qint64 ALast) {
            AFirst = std::max<qint64>(AFirst, 0);
            ALast = std::min<qint64>(ALast, n - 1);
            if (AFirst <= ALast)
                selection.select(rowIndex(int(AFirst)), rowIndex(int(ALast)));
        };
        auto unitOf = [](int AOffset, int AUnit) { return AOffset >= 0 ? AOffset / AUnit : -((AUnit - 1 - AOffset) / AUnit); };
        if (FColumns == 0) {
            const qint64 top = verticalScrollBar()->value();
            add(top + unitOf(r.top(), h), top + unitOf(r.bottom(), h));
        } else {
            const int perColumn = rowsPerColumn();
            const int w = ColumnWidth();
            const qint64 first = horizontalScrollBar()->value();
            const int top = std::max(0, unitOf(r.top(), h));
            const int bottom = std::min(perColumn - 1, unitOf(r.bottom(), h));
            for (qint64 column = first + unitOf(r.left(), w); column <= first + unitOf(r.right(), w) && top <= bottom; ++column)
                if (column >= 0)
                    add(column * perColumn + top, column * perColumn + bottom);
        }
        selectionModel()->select(selection, Command);
    }

    QRegion visualRegionForSelection(const QItemSelection& Selection) const override
    {
        // Only the rows in sight can need painting.
        const auto [first, last] = shownRows();
        QRegion region;
        for (const QItemSelectionRange& range : Selection) {
            const int from = std::max(range.top(), first);
            const int to = std::min(range.bottom(), last);
            for (int row = from; row <= to; ++row)
                region += visualRect(rowIndex(row));
        }
        return region;
    }

    void updateGeometries() override
    {
        const int n = count();
        if (FColumns == 0) {
            const int page = rowsPerPage();
            verticalScrollBar()->setRange(0, std::max(0, n - page));
            verticalScrollBar()->setPageStep(page);
            verticalScrollBar()->setSingleStep(1);
            horizontalScrollBar()->setRange(0, 0);
        } else {
            const int perColumn = rowsPerColumn();
            const int columns = int((qint64(n) + perColumn - 1) / perColumn);
            horizontalScrollBar()->setRange(0, std::max(0, columns - FColumns));
            horizontalScrollBar()->setPageStep(FColumns);
            horizontalScrollBar()->setSingleStep(1);
            verticalScrollBar()->setRange(0, 0);
        }
        QAbstractItemView::updateGeometries();
    }

    void scrollContentsBy(int, int) override { viewport()->update(); }

    void paintEvent(QPaintEvent* E) override
    {
        QPainter painter(viewport());
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex current = currentIndex();
        const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
        const auto [first, last] = shownRows();
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = rowIndex(row);
            option.rect = visualRect(index);
            if (!option.rect.intersects(E->rect()))
                continue;
            option.state.setFlag(QStyle::State_Enabled, isEnabled());
            option.state.setFlag(QStyle::State_Selected, selectionModel()->isSelected(index));
            option.state.setFlag(QStyle::State_HasFocus, focus && index == current);
            itemDelegate()->paint(&painter, option, index);
        }
    }

    void changeEvent(QEvent* E) override
    {
        QAbstractItemView::changeEvent(E);
        if (E->type() == QEvent::FontChange)
            relayout();
    }

private:
    int count() const { return model() != nullptr ? model()->rowCount(rootIndex()) : 0; }
    QModelIndex rowIndex(int ARow) const { return model()->index(ARow, 0, rootIndex()); }
    // One row's height: the first row's, as every row has it.
    int rowHeight() const
    {
        if (count() == 0)
            return std::max(1, fontMetrics().height());
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return std::max(1, itemDelegate()->sizeHint(option, rowIndex(0)).height());
    }
    int rowsPerPage() const { return std::max(1, viewport()->height() / rowHeight()); }
    int rowsPerColumn() const { return rowsPerPage(); }
    // The first and last rows in sight (last < first: none).
    std::pair<int, int> shownRows() const
    {
        const int n = count();
        const int h = rowHeight();
        qint64 first = 0;
        qint64 last = -1;
        if (FColumns == 0) {
            first = verticalScrollBar()->value();
            last = first + (viewport()->height() + h - 1) / h - 1;
        } else {
            const int perColumn = rowsPerColumn();
            first = qint64(horizontalScrollBar()->value()) * perColumn;
            last = first + qint64(viewport()->width() / ColumnWidth() + 1) * perColumn - 1;
        }
        return {int(std::min<qint64>(first, n)), int(std::min<qint64>(last, n - 1))};
    }
    void relayout()
    {
        updateGeometries();
        viewport()->update();
    }

    int FColumns = 0;
};

QModelIndex rowIndex(const QAbstractItemView* W, int Row)
{
    return W->model() != nullptr ? W->model()->index(Row, 0) : QModelIndex();
}

int rowCount(const QAbstractItemView* W) { return W->model() != nullptr ? W->model()->rowCount() : 0; }

// Makes Row current as a list widget's setCurrentRow does: selected alone
// in a single-selection list, added in a multiple one.
void setCurrentRow(QAbstractItemView* W, int Row)
{
    const QModelIndex index = rowIndex(W, Row);
    switch (W->selectionMode()) {
    case QAbstractItemView::SingleSelection:
        W->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        break;
    case QAbstractItemView::NoSelection:
        W->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        break;
    default:
        W->selectionModel()->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
        break;
    }
}

// Columns for either kind of list view.
void setViewColumns(QAbstractItemView* W, int AColumns)
{
    if (auto* list = qobject_cast<QListView*>(W))
        TListColumns::Of(list)->SetCount(AColumns);
    else if (auto* view = dynamic_cast<TVirtualListView*>(W))
        view->SetColumns(AColumns);
}

}  // namespace

// The rows of a virtual list: only their number, the texts asked for as
// the view paints them.
class TListBox::TVirtualModel : public QAbstractListModel {
public:
    TVirtualModel(TListBox* AOwner, QObject* AParent) : QAbstractListModel(AParent), FOwner(AOwner), FRows(AOwner->FVirtualCount) {}

    int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : FRows; }

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid() || Index.row() >= FRows)
            return QVariant();
        // A row is a line of the view's font, whatever its text: measuring
        // needs none of the texts.
        if (Role == Qt::SizeHintRole)
            return QSize(1, static_cast<const QWidget*>(QObject::parent())->fontMetrics().height() + 2);
        if (Role != Qt::DisplayRole && Role != Qt::EditRole)
            return QVariant();
        return FOwner->DoGetData(Index.row());
    }

    // Rows past the new count go, new rows come at the end: the selection
    // of the rows that stay is kept.
    void SetRows(int ARows)
    {
        if (ARows > FRows) {
            beginInsertRows(QModelIndex(), FRows, ARows - 1);
            FRows = ARows;
            endInsertRows();
        } else if (ARows < FRows) {
            beginRemoveRows(QModelIndex(), ARows, FRows - 1);
            FRows = ARows;
            endRemoveRows();
        }
    }

private:
    TListBox* FOwner;
    int FRows;
};

TListBox::TListBox(TComponent* AOwner) : TItemsControl(AOwner)
{
    SetBounds(0, 0, 121, 97);
}

void TListBox::SetColumns(int Value)
{
    Value = std::max(0, Value);
    if (FColumns == Value)
        return;
    FColumns = Value;
    if (QAbstractItemView* w = listView())
        setViewColumns(w, FColumns);
}

void TListBox::SetMultiSelect(bool Value)
{
    FMultiSelect = Value;
    UpdateWidget();
}

void TListBox::SetVirtual(bool Value)
{
    if (FVirtual == Value)
        return;
    FVirtual = Value;
    FVirtualCount = 0;
    FItemIndex = -1;
    // The two kinds of list have windows of different classes.
    if (HandleAllocated()) {
        const bool focused = Focused();
        DestroyWidget();
        HandleNeeded();
        if (focused && CanFocus())
            SetFocus();
    }
    ItemsChanged();
}

void TListBox::SetCount(int Value)
{
    if (!FVirtual)
        return;
    Value = std::max(0, Value);
    if (Value == FVirtualCount)
        return;
    FVirtualCount = Value;
    if (QAbstractItemView* w = listView())
        if (auto* model = dynamic_cast<TVirtualModel*>(w->model()))
            WithSignalsBlocked([&] { model->SetRows(Value); });
    ItemsChanged();
}

int TListBox::ItemCount() const { return FVirtual ? FVirtualCount : TItemsControl::ItemCount(); }

String TListBox::ItemString(int Index) const
{
    // A virtual list is not asked for texts it does not paint.
    return FVirtual ? String() : TItemsControl::ItemString(Index);
}

QAbstractItemView* TListBox::listView() const
{
    return HandleAllocated() ? static_cast<QAbstractItemView*>(const_cast<TListBox*>(this)->Widget()) : nullptr;
}

QListWidget* TListBox::listWidget() const
{
    return HandleAllocated() && !FVirtual ? static_cast<QListWidget*>(const_cast<TListBox*>(this)->Widget()) : nullptr;
}

bool TListBox::Selected(int Index) const
{
    const QAbstractItemView* w = listView();
    return w != nullptr && Index >= 0 && Index < rowCount(w) && w->selectionModel()->isSelected(rowIndex(w, Index));
}

void TListBox::SetSelected(int Index, bool Value)
{
    QAbstractItemView* w = listView();
    if (w == nullptr || Index < 0 || Index >= rowCount(w))
        return;
    WithSignalsBlocked([&] {
        w->selectionModel()->select(rowIndex(w, Index), Value ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    });
}

int TListBox::SelCount() const
{
    const QAbstractItemView* w = listView();
    if (w == nullptr)
        return 0;
    // Counted by ranges: a large selection of a virtual list is not
    // listed row by row.
    int count = 0;
    for (const QItemSelectionRange& range : w->selectionModel()->selection())
        count += range.height();
    return count;
}

void TListBox::ClearSelection()
{
    if (QAbstractItemView* w = listView())
        WithSignalsBlocked([&] { w->clearSelection(); });
}

int TListBox::TopIndex() const
{
    const QAbstractItemView* w = listView();
    if (w == nullptr || rowCount(w) == 0)
        return 0;
    const int row = w->indexAt(QPoint(1, 1)).row();
    return row < 0 ? 0 : row;
}

void TListBox::SetTopIndex(int Value)
{
    QAbstractItemView* w = listView();
    if (w == nullptr || Value < 0 || Value >= rowCount(w))
        return;
    if (auto* list = qobject_cast<QListView*>(w); list != nullptr && FColumns > 0) {
        // The sideways bar counts columns: the item's column goes first.
        const int width = std::max(1, list->gridSize().width());
        const int x = w->visualRect(rowIndex(w, Value)).x();
        QScrollBar* bar = w->horizontalScrollBar();
        bar->setValue(bar->value() + (x >= 0 ? x / width : -((width - 1 - x) / width)));
        return;
    }
    w->scrollTo(rowIndex(w, Value), QAbstractItemView::PositionAtTop);
}

int TListBox::ItemAtPos(TPoint P, bool Existing) const
{
    const QAbstractItemView* w = listView();
    if (w == nullptr)
        return -1;
    const QPoint inViewport = w->viewport()->mapFrom(w, QPoint(P.X, P.Y));
    const int row = w->indexAt(inViewport).row();
    if (row >= 0 || Existing)
        return row;
    return rowCount(w);
}

TRect TListBox::ItemRect(int Index) const
{
    const QAbstractItemView* w = listView();
    if (w == nullptr || Index < 0 || Index >= rowCount(w))
        return TRect{0, 0, 0, 0};
    const QRect r = w->visualRect(rowIndex(w, Index));
    const QPoint topLeft = w->viewport()->mapTo(w, r.topLeft());
    return Rect(topLeft.x(), topLeft.y(), topLeft.x() + r.width(), topLeft.y() + r.height());
}

std::unique_ptr<QAbstractItemView> TListBox::CreateVirtualView(QWidget* ParentWidget)
{
    std::unique_ptr<QAbstractItemView> w = std::make_unique<TToolkitWidget<TVirtualListView>>(this, ParentWidget);
    w->setModel(new TVirtualModel(this, w.get()));  // the view owns it
    return w;
}

std::unique_ptr<QWidget> TListBox::CreateWidget(QWidget* ParentWidget)
{
    if (FVirtual) {
        std::unique_ptr<QAbstractItemView> w = CreateVirtualView(ParentWidget);
        InstallControlScrollBars(this, w.get());
        // The view's blocked signals (while the list box sets its state)
        // hold the selection model's report back too.
        QObject::connect(w->selectionModel(), &QItemSelectionModel::currentRowChanged, w.get(), [this, view = w.get()] {
            if (!view->signalsBlocked())
                notify(this, CN_COMMAND, LBN_SELCHANGE);
        });
        return w;
    }
    auto w = std::make_unique<TToolkitWidget<QListWidget>>(this, ParentWidget);
    InstallControlScrollBars(this, w.get());
    QObject::connect(w.get(), &QListWidget::currentRowChanged, [this] { notify(this, CN_COMMAND, LBN_SELCHANGE); });
    return w;
}

void TListBox::ItemsChanged()
{
    if (FItemIndex >= Count())
        FItemIndex = -1;
    UpdateWidget();
}

void TListBox::UpdateWidget()
{
    TWinControl::UpdateWidget();
    if (!HandleAllocated())
        return;
    QAbstractItemView* w = listView();
    WithSignalsBlocked([&] {
        if (QListWidget* list = listWidget()) {
            QStringList items;
            for (int i = 0; i < Items()->Count(); ++i)
                items.push_back(Items()->Strings(i));
            QStringList current;
            for (int i = 0; i < list->count(); ++i)
                current.push_back(list->item(i)->text());
            if (current != items) {
                list->clear();
                list->addItems(items);
            }
        } else if (auto* model = dynamic_cast<TVirtualModel*>(w->model())) {
            model->SetRows(FVirtualCount);
        }
        setViewColumns(w, FColumns);
        w->setSelectionMode(FMultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
        if (!FMultiSelect || FItemIndex < 0)
            setCurrentRow(w, FItemIndex);
        else
            w->selectionModel()->setCurrentIndex(rowIndex(w, FItemIndex), QItemSelectionModel::NoUpdate);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, ColorToQColor(Color()));
        w->setPalette(pal);
    });
}

void TListBox::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_COMMAND && HiWord(Message.WParam) == LBN_SELCHANGE) {
        FItemIndex = listView()->currentIndex().row();
        Click();  // a list box reports a new selection as a click
        return;
    }
    TItemsControl::Dispatch(Message);
}
