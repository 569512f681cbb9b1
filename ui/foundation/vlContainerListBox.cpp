// The inner list box of the list editors: input handed to the container
// first, items drawn on a canvas, vl scroll bars over the list's own, and
// an incremental search.
#include <QAbstractItemView>
#include <QDateTime>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "platform/controls/ToolkitWidget.h"
#include "platform/graphics/Graphics.h"
#include "ui/foundation/vlContainer.h"

namespace {

// The container's own handlers, which its inner controls call as if they
// were the container's.
struct TContainerAccess : TvlContainer {
    using TvlContainer::Click;
    using TvlContainer::DblClick;
    using TvlContainer::DoMouseWheel;
    using TvlContainer::FInnerControlMouseDown;
    using TvlContainer::InnerControlMenuHandler;
    using TvlContainer::KeyDown;
    using TvlContainer::KeyPress;
    using TvlContainer::KeyUp;
};

// Naming a member through TContainerAccess yields a plain pointer to a TvlContainer member, so it
// can be applied to C without casting C to a type it does not have. C must not be null here; the
// callers below test FContainer first.
void containerKeyDown(TvlContainer* C, uint16_t& Key, TShiftState Shift) { (C->*&TContainerAccess::KeyDown)(Key, Shift); }
void containerKeyUp(TvlContainer* C, uint16_t& Key, TShiftState Shift) { (C->*&TContainerAccess::KeyUp)(Key, Shift); }
void containerKeyPress(TvlContainer* C, QChar& Key) { (C->*&TContainerAccess::KeyPress)(Key); }
void containerClick(TvlContainer* C) { (C->*&TContainerAccess::Click)(); }
void containerDblClick(TvlContainer* C) { (C->*&TContainerAccess::DblClick)(); }
bool containerMouseWheel(TvlContainer* C, TShiftState Shift, int Delta, TPoint P)
{
    return (C->*&TContainerAccess::DoMouseWheel)(Shift, Delta, P);
}
bool containerMenuHandler(TvlContainer* C, TMessage& Message)
{
    return (C->*&TContainerAccess::InnerControlMenuHandler)(Message);
}
// Returns the container's own flag by reference, so that MouseDown can raise it and lower it again
// around the forwarded call.
bool& innerMouseDown(TvlContainer* C) { return C->*&TContainerAccess::FInnerControlMouseDown; }

// Milliseconds since the first call, cut to 32 bits. The count wraps to 0 after about 49.7 days,
// so callers must only subtract two readings as unsigned numbers and never compare them directly.
uint32_t systemTickCount()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return uint32_t(started.elapsed());
}

bool isDestroying(const TComponent* C) { return C != nullptr && C->ComponentState().Contains(csDestroying); }

// The list widget with no search of its own: typing is the list box's.
class TInnerListWidget : public QListWidget {
public:
    using QListWidget::QListWidget;
    // The toolkit's view calls this for typed text and would move the current item by its own
    // rules. Left empty, it keeps DoAutoComplete as the one search that answers a key.
    void keyboardSearch(const QString&) override {}
};

// Brings the vl bars up to date when the list's own bars change. The list
// changes them while it lays out or paints its items, so the update comes
// after the event being handled (once for any number of changes).
class TBarWatch : public QObject {
public:
    TBarWatch(TvlCustomInnerListBox* ABox, QAbstractItemView* AList) : Watched(AList), FBox(ABox) {}

    // Becomes null when the view is destroyed. A new view that happens to get the same address is
    // then not mistaken for the one already watched.
    QPointer<QAbstractItemView> Watched;

    void Schedule()
    {
        if (FPending)
            return;
        FPending = true;
        // The queued call has this object as its context, so it is dropped if the watch is deleted
        // first. FPending is cleared before the update, not after it, so that a change the update
        // itself causes can schedule one more round instead of being lost.
        QMetaObject::invokeMethod(this, [this] {
            FPending = false;
            FBox->UpdateScrollBars();
        }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject*, QEvent* E) override
    {
        switch (E->type()) {
        case QEvent::Show: case QEvent::Hide: case QEvent::Move: case QEvent::Resize:
            Schedule();
            break;
        default:
            break;
        }
        // False lets the event go on to the bar: the filter only observes. Range and value changes
        // do not come this way but through the signals connected in watchSystemBars.
        return false;
    }

private:
    TvlCustomInnerListBox* FBox;
    bool FPending = false;
};

QScrollBar* systemBar(QAbstractScrollArea* W, TScrollBarKind Kind)
{
    return Kind == sbHorizontal ? W->horizontalScrollBar() : W->verticalScrollBar();
}

// The square between the list's two bars (the toolkit shows it exactly
// while both bars do): in the container's look, the colour its painter
// gives the size-grip area.
class TSizeGripCorner : public QWidget {
public:
    TSizeGripCorner(TvlCustomInnerListBox* ABox, QWidget* AParent) : QWidget(AParent), FBox(ABox) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        TvlContainer* container = FBox->Container();
        // The container's colour is used only while both vl bars are showing. Without a container,
        // with vl bars switched off or with one bar hidden, the square takes the palette's window
        // colour.
        const bool vl = container != nullptr && UsevlScrollBars() && FBox->HScrollBar() != nullptr
                        && FBox->VScrollBar() != nullptr && FBox->HScrollBar()->Visible() && FBox->VScrollBar()->Visible();
        painter.fillRect(rect(), vl ? ColorToQColor(container->LookAndFeelPainter()->DefaultSizeGripAreaColor())
                                    : palette().window().color());
    }

private:
    TvlCustomInnerListBox* FBox;
};

}  // namespace

// Paints every item through the list box's canvas.
class TvlCustomInnerListBox::TItemDelegate : public QStyledItemDelegate {
public:
    TItemDelegate(TvlCustomInnerListBox* ABox, QObject* AParent) : QStyledItemDelegate(AParent), FBox(ABox) {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const QRect r = Option.rect;
        if (r.isEmpty())
            return;
        // The item is drawn in its own coordinates and then placed. A row 18 high at y = 40 is
        // handed to DrawListItem as a rectangle from 0 to 18, and the finished image goes to y =
        // 40. The image is made at the device's pixel ratio to keep text sharp on scaled screens.
        QImage image = DeviceBuffer(r.size(), Painter->device()->devicePixelRatioF(), QImage::Format_RGB32);
        TDeviceContext dc(&image);
        TOwnerDrawState state;
        if (Option.state & QStyle::State_Selected)
            state.Include(odSelected);
        if (Option.state & QStyle::State_HasFocus)
            state.Include(odFocused);
        if (!(Option.state & QStyle::State_Enabled))
            state.Include(odDisabled);
        FBox->DrawListItem(&dc, Index.row(), Rect(0, 0, r.width(), r.height()), state);
        MakeOpaque(image, QRect(QPoint(0, 0), r.size()));
        Painter->drawImage(r.topLeft(), image);
    }

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // A virtual list's rows are as wide as the view and one height:
        // measuring a row's text would ask for a row that is not shown.
        if (FBox->Virtual()) {
            const int h = FBox->MeasureItemHeight(Index.row());
            return QSize(1, h > 0 ? h : Option.fontMetrics.height());
        }
        // An ordinary list keeps the width measured from the item, on which the horizontal range
        // depends. Only the height is replaced, and only when MeasureItemHeight gives a positive
        // one.
        QSize size = QStyledItemDelegate::sizeHint(Option, Index);
        if (const int h = FBox->MeasureItemHeight(Index.row()); h > 0)
            size.setHeight(h);
        return size;
    }

private:
    TvlCustomInnerListBox* FBox;
};

TvlCustomInnerListBox::TvlCustomInnerListBox(TComponent* AOwner)
    : TListBox(AOwner), FTickCount(systemTickCount)
{
    // The order matters: FCanvas wraps FBaseCanvas, and the bars made below take FLookAndFeel as
    // their master, so each must exist before what refers to it.
    FBaseCanvas = std::make_unique<TCanvas>();
    FCanvas = std::make_unique<TvlCanvas>(FBaseCanvas.get());
    FLookAndFeel = std::make_unique<TvlLookAndFeel>(this);
    FLookAndFeel->OnChanged = TvlLookAndFeelNotifyEvent(this, &TvlCustomInnerListBox::lookAndFeelChanged);
    auto makeBar = [this](TScrollBarKind AKind, void (TvlCustomInnerListBox::*AHandler)(TObject*, TScrollCode, int&)) {
        auto bar = std::make_unique<TvlScrollBar>(nullptr);
        // The bars have no owner component and are held by the unique pointers alone. The
        // notification tells this object if a bar is destroyed by someone else, so that
        // Notification can let go of the pointer.
        bar->FreeNotification(this);
        bar->SetKind(AKind);
        bar->OnScroll = TScrollEvent(this, AHandler);
        bar->SetSmallChange(1);
        bar->SetVisible(false);
        bar->LookAndFeel()->SetMasterLookAndFeel(FLookAndFeel.get());
        return bar;
    };
    FHScrollBar = makeBar(sbHorizontal, &TvlCustomInnerListBox::HScrollHandler);
    FVScrollBar = makeBar(sbVertical, &TvlCustomInnerListBox::VScrollHandler);
    SetControlStyle((ControlStyle() - TControlStyle{csOpaque}) + TControlStyle{csDoubleClicks});
    SetParentColor(false);
    SetParentFont(true);
}

TvlCustomInnerListBox::~TvlCustomInnerListBox()
{
    // The watch goes first, because a queued update in it would call back into this object. The
    // bars go before the look and feel that is their master, and FCanvas before the FBaseCanvas it
    // wraps. Each reset empties its pointer before deleting, so a removal notice sent by a dying
    // bar finds no match in Notification.
    FBarWatch.reset();
    FHScrollBar.reset();
    FVScrollBar.reset();
    FLookAndFeel.reset();
    FCanvas.reset();
    FBaseCanvas.reset();
    if (FContainer != nullptr)
        FContainer->RemoveFreeNotification(this);
}

void TvlCustomInnerListBox::SetContainer(TvlContainer* Value)
{
    if (FContainer == Value)
        return;
    // The container is not owned, only watched. The notification moves from the old container to
    // the new one, so that FContainer is set to null when the current container is destroyed and
    // is not when a former one is.
    if (FContainer != nullptr)
        FContainer->RemoveFreeNotification(this);
    FContainer = Value;
    if (FContainer != nullptr)
        FContainer->FreeNotification(this);
}

void TvlCustomInnerListBox::SetTickCount(std::function<uint32_t()> Value)
{
    // An empty function brings the system clock back, so FTickCount can be called without a test.
    // A supplied clock must count in the same unit as AutoCompleteDelay.
    FTickCount = Value ? std::move(Value) : std::function<uint32_t()>(systemTickCount);
}

void TvlCustomInnerListBox::Notification(TComponent* AComponent, TOperation Operation)
{
    TListBox::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FContainer)
        FContainer = nullptr;
    // The bar is already being destroyed when this notice comes, so the pointer is released and
    // not reset; a reset would delete the bar a second time. From then on the bar is null, which
    // is why the other methods test for it.
    if (AComponent == FHScrollBar.get())
        (void)FHScrollBar.release();
    if (AComponent == FVScrollBar.get())
        (void)FVScrollBar.release();
}

std::unique_ptr<QWidget> TvlCustomInnerListBox::CreateWidget(QWidget* ParentWidget)
{
    std::unique_ptr<QAbstractItemView> w;
    if (Virtual())
        w = CreateVirtualView(ParentWidget);
    else
        w = std::make_unique<TToolkitWidget<TInnerListWidget>>(this, ParentWidget);
    w->setFrameShape(QFrame::NoFrame);
    // The delegate is a child of the view and dies with it, so a recreated widget gets a fresh
    // one.
    w->setItemDelegate(new TItemDelegate(this, w.get()));
    auto corner = std::make_unique<TSizeGripCorner>(this, w.get());
    FSizeGripCorner = corner.get();
    w->setCornerWidget(corner.release());  // the list widget owns it
    // Both kinds of view report a moved current row as the LBN_SELCHANGE notification of a native
    // list box, so the rest of the list box needs one path for selection changes whichever view it
    // has.
    auto selChange = [this] { SafeCall([&] { Perform(CN_COMMAND, MakeWParam(0, LBN_SELCHANGE), 0); }); };
    if (auto* list = qobject_cast<QListWidget*>(w.get()))
        QObject::connect(list, &QListWidget::currentRowChanged, selChange);
    else
        // The view's selection model reports the move; the view's blocked
        // signals (while the list box sets its state) hold it back, as
        // they hold back the list widget's own signal.
        QObject::connect(w->selectionModel(), &QItemSelectionModel::currentRowChanged, w.get(),
                         [selChange, view = w.get()] {
                             if (!view->signalsBlocked())
                                 selChange();
                         });
    return w;
}

void TvlCustomInnerListBox::watchSystemBars()
{
    QAbstractItemView* w = listView();
    // Called on each bar update, so it leaves at once when the current view is already watched.
    // After the widget has been recreated, Watched is null or another view, and a new watch
    // replaces the old one.
    if (w == nullptr || (FBarWatch != nullptr && static_cast<TBarWatch*>(FBarWatch.get())->Watched == w))
        return;
    auto watch = std::make_unique<TBarWatch>(this, w);
    for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
        QScrollBar* bar = systemBar(w, kind);
        bar->installEventFilter(watch.get());
        // The scroll area keeps each bar inside a small holder widget and shows, hides and moves
        // that holder. Filtering the bar alone would miss some of these changes, so the holder is
        // filtered too.
        if (bar->parentWidget() != nullptr && bar->parentWidget() != w)
            bar->parentWidget()->installEventFilter(watch.get());
        TBarWatch* target = watch.get();
        // The watch is the context object of the connection, so both connections end when the
        // watch is replaced or destroyed and cannot call a dead one.
        QObject::connect(bar, &QScrollBar::rangeChanged, target, [target] { target->Schedule(); });
        QObject::connect(bar, &QScrollBar::valueChanged, target, [target] { target->Schedule(); });
    }
    FBarWatch = std::move(watch);
}

// ------------------------------------------------------------ forwarding

void TvlCustomInnerListBox::DefaultHandler(TMessage& Message)
{
    if (FContainer == nullptr || !FContainer->InnerControlDefaultHandler(Message))
        TListBox::DefaultHandler(Message);
}

void TvlCustomInnerListBox::WndProc(TMessage& Message)
{
    // The container's menu handling comes before everything else, and a message it takes does not
    // reach the list box at all.
    if (FContainer != nullptr && containerMenuHandler(FContainer, Message))
        return;
    TListBox::WndProc(Message);
    switch (Message.Msg) {
    // The list box has handled the message by now, so its own bars already hold their new state
    // when the vl bars copy it. Updating before the inherited call would copy the old positions.
    case WM_SIZE: case WM_MOVE: case WM_HSCROLL: case WM_VSCROLL: case WM_MOUSEWHEEL: case LB_SETCURSEL:
        UpdateScrollBars();
        break;
    default:
        break;
    }
}

void TvlCustomInnerListBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        leftButtonDown(Message);
        return;
    case WM_GETDLGCODE:
        TListBox::Dispatch(Message);
        // In a container the list takes the characters (its search) and
        // Tab, which the container passes on; Ctrl+Tab stays the form's.
        if (FContainer != nullptr) {
            Message.Result |= DLGC_WANTCHARS;
            if (!IsControlKeyDown())
                Message.Result |= DLGC_WANTTAB;
        }
        return;
    case WM_CONTEXTMENU:
        // The list's menu is its container's: the container shows it (at
        // the pointer, or at its client origin for a keyboard request).
        if (FContainer != nullptr && !isDestroying(FContainer)) {
            Message.Result = FContainer->Perform(WM_CONTEXTMENU, 0, Message.LParam);
            if (Message.Result != 0)
                return;
        }
        TListBox::Dispatch(Message);
        return;
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR:
        TListBox::Dispatch(Message);
        // The container has had the key already (first, through the key
        // handlers): the key goes no further.
        if (TToolkitEvent* e = CurrentToolkitEvent(); e != nullptr && e->Event != nullptr && FContainer != nullptr)
            e->Event->accept();
        return;
    case WM_MOUSEWHEEL:
        if (FContainer != nullptr) {
            const TPoint p = PointFromLParam(Message.LParam);
            // The low word holds the keys and the high word a signed distance. The cast to int16_t
            // is what keeps the sign: a high word of 0xFF88 is 65416 unsigned but -120 as a step
            // backwards. When the container takes the wheel, the list does not scroll.
            if (containerMouseWheel(FContainer, KeysToShiftState(LoWord(Message.WParam)), int16_t(HiWord(Message.WParam)), p))
                return;
        }
        TListBox::Dispatch(Message);
        return;
    case WM_SETFOCUS: case WM_KILLFOCUS:
        TListBox::Dispatch(Message);
        // Focus messages can also arrive while either control is being torn down, when the
        // container must not be called. The list box handles the message first, so the container
        // sees the focus as it is after the change.
        if (FContainer != nullptr && !isDestroying(FContainer) && !isDestroying(this))
            FContainer->FocusChanged();
        return;
    case CM_MOUSEENTER:
        TListBox::Dispatch(Message);
        MouseEnter(MouseMessageControl(Message, this));
        return;
    case CM_MOUSELEAVE:
        TListBox::Dispatch(Message);
        MouseLeave(MouseMessageControl(Message, this));
        return;
    default:
        TListBox::Dispatch(Message);
    }
}

void TvlCustomInnerListBox::MouseLeave(TControl*)
{
    if (FContainer != nullptr)
        FContainer->ShortRefreshContainer(true);
}

void TvlCustomInnerListBox::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // The container or a key handler may set Key to 0 to swallow the key, so the original is kept
    // for the test below. An Enter swallowed here still raises character 13 through KeyPress.
    const uint16_t pressed = Key;
    if (FContainer != nullptr)
        containerKeyDown(FContainer, Key, Shift);
    if (Key != 0)
        TListBox::KeyDown(Key, Shift);
    // These keys give no character message here; the list box raises the
    // character the keyboard stands for (whatever the key handlers did with
    // the key), as the search and the container expect one.
    if (pressed == VK_BACK || pressed == VK_RETURN || pressed == VK_ESCAPE) {
        QChar ch(char16_t(pressed == VK_BACK ? 8 : pressed == VK_RETURN ? 13 : 27));
        KeyPress(ch);
    }
}

void TvlCustomInnerListBox::KeyPress(QChar& Key)
{
    // The order of the steps decides who sees what. Tab is dropped before anyone gets it. The
    // container gets Enter, but OnKeyPress and the search do not. For other characters each stage
    // may set Key to 0, which stops the stages after it.
    if (Key == QChar(9))
        Key = QChar(0);
    if (Key != QChar(0) && FContainer != nullptr)
        containerKeyPress(FContainer, Key);
    if (Key == QChar(13))
        Key = QChar(0);
    if (Key != QChar(0) && OnKeyPress)
        OnKeyPress(this, Key);
    if (Key != QChar(0))
        DoAutoComplete(Key);
}

void TvlCustomInnerListBox::KeyUp(uint16_t& Key, TShiftState Shift)
{
    // Tab is cleared first, so the container is still told of a key release but with key 0, and
    // the list box is not told at all.
    if (Key == VK_TAB)
        Key = 0;
    if (FContainer != nullptr)
        containerKeyUp(FContainer, Key, Shift);
    if (Key != 0)
        TListBox::KeyUp(Key, Shift);
}

void TvlCustomInnerListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TListBox::MouseDown(Button, Shift, X, Y);
    if (FContainer == nullptr)
        return;
    bool& mark = innerMouseDown(FContainer);
    // The flag is up only while the container handles a press that came from its inner control,
    // and it is lowered on an exception too; left standing, it would mark later presses wrongly.
    mark = true;
    try {
        // Adding the list's position turns its coordinates into the container's: a press at (5, 7)
        // in a list placed at (2, 3) reaches the container as (7, 10). The other forwarded mouse
        // and drag calls do the same.
        FContainer->MouseDown(Button, Shift, X + Left(), Y + Top());
    } catch (...) {
        mark = false;
        throw;
    }
    mark = false;
}

void TvlCustomInnerListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TListBox::MouseMove(Shift, X, Y);
    if (FContainer != nullptr)
        FContainer->MouseMove(Shift, X + Left(), Y + Top());
}

void TvlCustomInnerListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TListBox::MouseUp(Button, Shift, X, Y);
    if (FContainer != nullptr)
        FContainer->MouseUp(Button, Shift, X + Left(), Y + Top());
}

void TvlCustomInnerListBox::Click()
{
    TListBox::Click();
    if (FVScrollBar != nullptr)
        FVScrollBar->SetPosition(TopIndex());
    if (FContainer != nullptr)
        containerClick(FContainer);
}

void TvlCustomInnerListBox::DblClick()
{
    TListBox::DblClick();
    if (FContainer != nullptr)
        containerDblClick(FContainer);
}

void TvlCustomInnerListBox::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    // Refusal is the starting answer, so a list without a container accepts no drop, and with one
    // the container alone decides.
    Accept = false;
    if (FContainer != nullptr)
        FContainer->DragOver(Source, X + Left(), Y + Top(), State, Accept);
}

void TvlCustomInnerListBox::DragDrop(TObject* Source, int X, int Y)
{
    if (FContainer != nullptr)
        FContainer->DragDrop(Source, X + Left(), Y + Top());
}

void TvlCustomInnerListBox::leftButtonDown(TMessage& Message)
{
    // The special handling applies only to automatic dragging at run time inside a container.
    // Since the drag mode is known to be dmAutomatic past this point, both ways out can restore
    // that value without saving it.
    if (FContainer == nullptr || FContainer->ComponentState().Contains(csDesigning) || DragMode() != dmAutomatic) {
        TListBox::Dispatch(Message);
        return;
    }
    // The press runs without the list box's own automatic drag; the
    // container's drag stands for it.
    SetDragMode(dmManual);
    try {
        const TShiftState shift = KeysToShiftState(Message.WParam);
        // Shift without Ctrl extends a range, so such a press has to reach the list box even when
        // it lands on a selected item.
        const bool shiftOnly = shift.Contains(ssShift) && !shift.Contains(ssCtrl);
        const int item = ItemAtPos(PointFromLParam(Message.LParam), true);
        // A press on a selected item of a multi-select list keeps the whole
        // selection for the drag that may follow.
        if (MultiSelect() && !shiftOnly && item >= 0 && Selected(item))
            FContainer->BeginDrag(false, -1);
        else {
            TListBox::Dispatch(Message);
            // In a multi-select list, a press with Ctrl or Shift that got this far changes the
            // selection and starts no drag. A plain press selects the item first and then begins
            // the drag with it.
            if (!(MultiSelect() && (shift.Contains(ssCtrl) || shift.Contains(ssShift))))
                FContainer->BeginDrag(false, -1);
        }
    } catch (...) {
        SetDragMode(dmAutomatic);
        throw;
    }
    SetDragMode(dmAutomatic);
}

// ------------------------------------------------------------ the search

void TvlCustomInnerListBox::DoAutoComplete(QChar& Key)
{
    if (!AutoComplete())
        return;
    const uint32_t now = FTickCount();
    // Keys closer together than the delay build one text: "b" and then "e" search for "be", while
    // a late "e" starts again as "e". The unsigned difference stays right when the clock wraps:
    // from 0xFFFFFFF0 to 0x10 it gives 32.
    if (now - FLastKeyTime >= AutoCompleteDelay())
        FSearchText.clear();
    FLastKeyTime = now;
    if (Key == QChar(8)) {
        if (!FSearchText.isEmpty())
            FSearchText.chop(1);
    } else {
        FSearchText += Key;
    }
    // Reached when Backspace has removed the last character or there was none to remove. The list
    // returns to its first item, and Key is left as it is.
    if (FSearchText.isEmpty()) {
        SetItemIndex(0);
        Click();
        return;
    }
    const int found = FindAutoCompleteItem(FSearchText);
    // Without a match the selection stays put, but the character stays in the search text. After a
    // failed "bx", further keys extend "bx" until Backspace removes the x or the delay runs out.
    if (found < 0 || found >= Count())
        return;
    // In a multi-select list the selection is set apart from the item index, so the old selection
    // is cleared and the found item selected before the index moves.
    if (MultiSelect()) {
        ClearSelection();
        SetSelected(found, true);
    }
    SetItemIndex(found);
    Click();
    // A character that found an item is used up, which the caller sees as Key 0. Backspace, Enter
    // and Escape keep their value.
    if (Key != QChar(8) && Key != QChar(13) && Key != QChar(27))
        Key = QChar(0);
}

int TvlCustomInnerListBox::FindAutoCompleteItem(const String& AText) const
{
    // The search starts at the top each time and returns the first item with the prefix, in any
    // letter case, so among several matches the lowest index wins. An empty text would match the
    // first item; DoAutoComplete deals with that case before calling.
    for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Strings(i).startsWith(AText, Qt::CaseInsensitive))
            return i;
    return -1;
}

// ------------------------------------------------------------ drawing

void TvlCustomInnerListBox::DrawListItem(HDC DC, int Index, const TRect& Rect, TOwnerDrawState State)
{
    FBaseCanvas->SetHandle(DC);
    // Font and brush are set anew for each item, because the highlight colours below, or an
    // OnDrawItem handler, would otherwise carry over to the next one. The changes are made to the
    // canvas's font and not to the control's.
    FBaseCanvas->Font()->Assign(Font());
    FBaseCanvas->Brush()->SetColor(Color());
    if (Index >= 0 && State.Contains(odSelected)) {
        FBaseCanvas->Brush()->SetColor(clHighlight);
        FBaseCanvas->Font()->SetColor(clHighlightText);
    }
    // A negative index stands for no item: the background is filled, and neither DrawItem nor its
    // event is called.
    if (Index < 0)
        FBaseCanvas->FillRect(Rect);
    else
        DrawItem(Index, Rect, State);
    if (State.Contains(odFocused) && NeedDrawFocusRect())
        FBaseCanvas->DrawFocusRect(Rect);
    FBaseCanvas->SetHandle(nullptr);
}

void TvlCustomInnerListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    // A handler replaces the default drawing completely, background included; the brush and font
    // are already set for the item's state.
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    FBaseCanvas->FillRect(Rect);
    // A view may still ask for a row that has just been removed. It then gets only its background,
    // and no text is looked up past the end.
    if (Index < Count())
        FBaseCanvas->TextOut(Rect.Left + 2, Rect.Top, Virtual() ? DoGetData(Index) : Items()->Strings(Index));
}

// ------------------------------------------------------------ scroll bars

void TvlCustomInnerListBox::ItemsChanged()
{
    TListBox::ItemsChanged();
    UpdateScrollBars();
}

void TvlCustomInnerListBox::BoundsChanged(bool Moved, bool Resized)
{
    TListBox::BoundsChanged(Moved, Resized);
    UpdateScrollBars();
}

void TvlCustomInnerListBox::LookAndFeelChanged()
{
    if (HandleAllocated()) {
        Invalidate();
        FillSizeGrip();
    }
}

void TvlCustomInnerListBox::FillSizeGrip()
{
    if (FSizeGripCorner != nullptr)
        FSizeGripCorner->update();
}

void TvlCustomInnerListBox::UpdateScrollBars()
{
    // FCalculating stops re-entry: moving or showing a vl bar can send messages that lead back
    // here through WndProc or BoundsChanged. The lock count does the same for the time a bar is
    // given its parent.
    if (isDestroying(this) || FScrollBarLockCount > 0 || FCalculating || !UsevlScrollBars())
        return;
    watchSystemBars();
    FCalculating = true;
    try {
        if (FHScrollBar != nullptr)
            SyncScrollBar(FHScrollBar.get());
        if (FVScrollBar != nullptr)
            SyncScrollBar(FVScrollBar.get());
    } catch (...) {
        FCalculating = false;
        throw;
    }
    FCalculating = false;
    FillSizeGrip();
}

void TvlCustomInnerListBox::SyncScrollBar(TvlScrollBar* AScrollBar)
{
    QAbstractItemView* w = listView();
    QScrollBar* system = w != nullptr ? systemBar(w, AScrollBar->Kind()) : nullptr;
    bool visible = false;
    // The test asks whether the list's bar would show if the list did, so it also works while the
    // list itself is hidden. Without a parent there is nowhere to put the vl bar, and it is
    // hidden.
    if (Parent() != nullptr && system != nullptr && system->isVisibleTo(w)) {
        visible = true;
        AScrollBar->SetEnabled(system->isEnabled() && Parent()->Enabled());
        const QPoint origin = system->mapTo(w, QPoint(0, 0));
        // The vl bar is a sibling of the list, not its child, so the bar's place inside the list
        // is shifted by the list's own position in the parent.
        const TRect r = Bounds(Left() + origin.x(), Top() + origin.y(), system->width(), system->height());
        // Before the list has been laid out, its bars can have sizes or places that do not fit it.
        // Such a rectangle is not used, and the vl bar stays hidden until a later update.
        if (r.Left < 0 || r.Top < 0 || r.Width() > Width() || r.Height() > Height())
            visible = false;
        else
            AScrollBar->SetBoundsRect(r);
    }
    if (visible) {
        ++FScrollBarLockCount;
        try {
            AScrollBar->SetParent(Parent());
            AScrollBar->BringToFront();
        } catch (...) {
            --FScrollBarLockCount;
            throw;
        }
        --FScrollBarLockCount;
    } else {
        AScrollBar->SetBounds(0, 0, 0, 0);
    }
    AScrollBar->SetVisible(visible);
    if (!visible)
        return;
    // The list's bar counts its positions; the vl bar takes the range of
    // units with the page as the last position's extent.
    const int page = system->pageStep();
    // With positions 0 to 90 and a page of 10, the vl bar gets the range 0 to 99, and at position
    // 90 its page covers 90 to 99. The page is limited to max: with a maximum of 0 and a page of
    // 10, max is 9 and the page becomes 9.
    const int max = system->maximum() + page - 1;
    AScrollBar->SetScrollParams(system->minimum(), max, system->value(), std::min(page, max));
}

void TvlCustomInnerListBox::HScrollHandler(TObject*, TScrollCode ScrollCode, int& ScrollPos)
{
    QAbstractItemView* w = listView();
    if (w == nullptr)
        return;
    QScrollBar* system = w->horizontalScrollBar();
    switch (ScrollCode) {
    case scLineUp: system->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case scLineDown: system->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case scPageUp: system->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case scPageDown: system->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case scTop: system->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case scBottom: system->triggerAction(QAbstractSlider::SliderToMaximum); break;
    case scPosition: case scTrack: system->setValue(ScrollPos); break;
    case scEndScroll: break;
    }
    // The list's bar keeps its value within its range, so reading it back corrects the vl bar: a
    // request for 99 where the maximum is 90 returns 90.
    ScrollPos = system->value();
}

void TvlCustomInnerListBox::VScrollHandler(TObject*, TScrollCode ScrollCode, int& ScrollPos)
{
    QAbstractItemView* w = listView();
    if (w == nullptr)
        return;
    QScrollBar* system = w->verticalScrollBar();
    switch (ScrollCode) {
    case scLineUp: case scLineDown:
        // Vertically ScrollPos is taken as the index of the item to bring to the top. Line steps
        // leave it as the vl bar gave it, while the other codes read the resulting position back
        // from the list's bar.
        SetTopIndex(ScrollPos);
        return;
    case scPosition: case scTrack:
        SetTopIndex(ScrollPos);
        break;
    case scPageUp: system->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case scPageDown: system->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case scTop: system->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case scBottom: system->triggerAction(QAbstractSlider::SliderToMaximum); break;
    case scEndScroll: break;
    }
    ScrollPos = system->value();
}

TRect TvlCustomInnerListBox::GetSizeGripRect() const
{
    if (FHScrollBar == nullptr || FVScrollBar == nullptr || !FHScrollBar->Visible() || !FVScrollBar->Visible())
        return TRect{0, 0, 0, 0};
    // The bars' positions are in the parent's coordinates, and subtracting the list's gives the
    // list's own: a vertical bar at 193 beside a list at 10 puts the square at 183. If either bar
    // is missing or hidden, the result is an empty rectangle.
    return Bounds(FVScrollBar->Left() - Left(), FHScrollBar->Top() - Top(), FVScrollBar->Width(), FHScrollBar->Height());
}
