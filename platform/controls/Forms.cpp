// Forms.cpp - the form: a top-level window of the program, made, shown,
// closed, and driven by its messages. Its place, size and state under a
// window manager are kept in FormsWindowManager.cpp, the frame it draws
// itself in FormsFrame.cpp, its modal showing in FormsModal.cpp.
#include "platform/controls/Forms.h"
#include "platform/rtl/Exception.h"

#include <QApplication>
#include <QStyleHints>
#include <cstdlib>
#include <QIcon>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "platform/controls/ActiveWindow.h"
#include "platform/controls/FormsPrivate.h"
#include "platform/controls/Menus.h"
#include "platform/controls/ToolkitWidget.h"
#include "platform/controls/WaylandDecoration.h"
#include "platform/controls/WindowHook.h"
#include "platform/controls/WindowManager.h"
#include "platform/graphics/Bitmap.h"

using namespace FormsPrivate;

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// Whether Form's own window is on the screen now, a top-level one.
bool shownOnItsOwn(TCustomForm* Form)
{
    return Form->Parent() == nullptr && Form->HandleAllocated() && Form->Widget()->isVisible()
           && Form->Widget()->windowHandle() != nullptr;
}

// A dialog or a preview belongs to the window it was opened over: the form
// that owns it, else for a modal one the window active as it opens, else
// the main window. The window manager hears it as the window's parent: a
// tiling manager floats it over its parent, one that places dialogs itself
// centres it there, and a panel lists only the parent in its task bar.
void belongToParentWindow(TCustomForm* Form, QWidget* Widget)
{
    // The native window, made now if it is not yet (the toolkit would make
    // it as it shows the widget): the parent is named before the window
    // maps, when a window manager reads it.
    Widget->winId();
    QWindow* own = Widget->windowHandle();
    if (own == nullptr)
        return;
    TCustomForm* parent = dynamic_cast<TCustomForm*>(Form->Owner());
    if ((parent == nullptr || !shownOnItsOwn(parent)) && Form->Modal())
        if (QWidget* active = QApplication::activeWindow(); active != nullptr)
            if (const auto* t = dynamic_cast<const IToolkitWidget*>(active); t != nullptr)
                parent = dynamic_cast<TCustomForm*>(t->OwnerControl());
    if (parent == nullptr || !shownOnItsOwn(parent))
        parent = Application != nullptr ? Application->MainForm() : nullptr;
    if (parent == nullptr || parent == Form || !shownOnItsOwn(parent)) {
        own->setTransientParent(nullptr);
        return;
    }
    // Never a ring of parents: a window among its would-be parent's parents
    // stays on its own.
    QWindow* candidate = parent->Widget()->windowHandle();
    for (const QWindow* up = candidate; up != nullptr; up = up->transientParent())
        if (up == own) {
            own->setTransientParent(nullptr);
            return;
        }
    own->setTransientParent(candidate);
}

}  // namespace

QIcon FormsPrivate::toolkitIcon(const TIcon* Icon)
{
    QIcon icon;
    if (Icon != nullptr)
        for (int i = 0; i < Icon->ImageCount(); ++i)
            icon.addPixmap(QPixmap::fromImage(Icon->ImageAt(i)));
    return icon;
}

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner), FIcon(std::make_unique<TIcon>())
{
    FIcon->OnChange = TNotifyEvent(this, &TCustomForm::iconChanged);
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // Hidden before anything makes its window: a form is first shown when
    // the program shows it, skinned and at its size, never half made.
    SetVisible(false);
    SetColor(clBtnFace);
    TControl::SetBounds(0, 0, 320, 240);
    if (Screen != nullptr)
        Screen->FForms.push_back(this);
}

TCustomForm::~TCustomForm()
{
    // Its follower hears nothing more of a form going away.
    if (HandleAllocated())
        std::unique_ptr<QObject>(Widget()->findChild<QObject*>(QLatin1String(placeFollowerName),
                                                               Qt::FindDirectChildrenOnly))
            .reset();
    if (OnDestroy)
        SafeCall([&] { OnDestroy(this); });
    if (Screen != nullptr)
        std::erase(Screen->FForms, this);
    if (Application != nullptr && Application->MainForm() == this)
        Application->SetMainForm(nullptr);
}

void TCustomForm::SetIcon(const TIcon* Value)
{
    FIcon->Assign(Value);
}

void TCustomForm::iconChanged(TObject*)
{
    Perform(WM_SETICON, ICON_BIG, LPARAM(FIcon->Empty() ? nullptr : FIcon.get()));
}

void TCustomForm::AfterConstruction()
{
    if (OnCreate)
        OnCreate(this);
}

std::unique_ptr<QWidget> TCustomForm::CreateWidget(QWidget*)
{
    auto w = std::make_unique<TToolkitWidget<QWidget>>(this, nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}

void TCustomForm::SetParent(TWinControl* AParent)
{
    TWinControl::SetParent(AParent);
    if (AParent != nullptr || !HandleAllocated())
        return;
    // Back on its own: the frame returns, and leaving the parent hid it.
    applyWindowFlags();
    if (Visible())
        showWindow();
}

void TCustomForm::applyWindowFlags()
{
    QWidget* w = Widget();
    if (Parent() != nullptr) {
        // Docked: a child of the site's window.
        if (w->isWindow())
            w->setWindowFlags(Qt::Widget);
        return;
    }
    Qt::WindowFlags flags = Qt::Window;
    switch (FBorderStyle) {
    case bsNone: flags |= Qt::FramelessWindowHint; break;
    case bsDialog: flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint; break;
    case bsToolWindow: case bsSizeToolWin: flags = Qt::Tool; break;
    default: break;
    }
    if (FCustomFrame || FCompositorFrame)
        flags |= Qt::FramelessWindowHint;
    if (FFormStyle == fsStayOnTop || FModalOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    AdjustWindowFlags(flags);
    if (w->windowFlags() != flags) {
        const bool visible = w->isVisible();
        const Qt::WindowFlags kept = Qt::WindowType_Mask | Qt::WindowStaysOnTopHint;
        if (visible && w->windowHandle() != nullptr && (w->windowFlags() & kept) == (flags & kept)) {
            // A frame hint changed on a shown window (a skin put on or taken
            // off): the window system is told in place. Hidden and shown
            // again, the window would be withdrawn and mapped anew at once,
            // and a window manager may lose that map: the window would stay
            // off the screen while the program takes it for shown.
            w->overrideWindowFlags(flags);
            w->windowHandle()->setFlags(flags);
        } else {
            withdrawCompositorQuestion();
            w->setWindowFlags(flags);
            if (visible)
                showWindow();
        }
    }
    applySizeLimits();
}

void TCustomForm::UpdateWidget()
{
    if (!HandleAllocated()) {
        if (!Visible())
            return;
        HandleNeeded();  // comes back here with the widget
        return;
    }
    TWinControl::UpdateWidget();
    QWidget* w = Widget();
    w->setWindowTitle(Caption());
    if (Parent() == nullptr)
        SetWindowIconName(w, Caption());
    if (!FIcon->Empty() && w->windowIcon().isNull())
        w->setWindowIcon(toolkitIcon(FIcon.get()));
    applyWindowFlags();
    if (Visible() && !FShown) {
        FShown = true;
        // OnShow comes before the window reaches the screen: what it sizes
        // or adds (a dialog that opens short, a group's buttons) is there
        // when the window is dressed, placed and mapped, once.
        DoShow();
        if (!HandleAllocated() || !Visible() || !FShown)
            return;
        w = Widget();
        // Whoever dresses the window (the skin) does it now, while the native
        // window is still hidden: a frame changed on a shown window is one a
        // window manager sees change size and place under it.
        if (Parent() == nullptr) {
            QEvent showing(FormShowingEventType());
            QCoreApplication::sendEvent(w, &showing);
            if (!HandleAllocated() || !Visible())
                return;
            w = Widget();
        }
        FFramed = true;
        applyPosition();
        keepInWorkArea();
        focusBeforeShowing();
        if (Parent() == nullptr
            && w->findChild<QObject*>(QLatin1String(placeFollowerName), Qt::FindDirectChildrenOnly) == nullptr)
            attachPlaceFollower(this, w);
        if (Parent() == nullptr) {
            belongToParentWindow(this, w);
            // A tool window (a conversion's preview) is listed in no task
            // bar: it belongs to the window it serves, listed there.
            if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin)
                SetSkipTaskbar(w->internalWinId());
        }
        showWindow();
        KeepPlaceAsked(w);
        SetWindowIconName(w, Caption());
        // A modal form is kept above every other window of the program, as
        // the toolkit's own dialogs are: the window manager hears it belongs
        // to the program's whole group (one keeps a plain window beneath
        // the group's tool windows of its level, whichever came last). Told
        // once shown: the toolkit takes the mark off a plain window it shows.
        if (FModal && w->windowType() == Qt::Window) {
            SetTransientForGroup(w->internalWinId(), true);
            if (FModalOnTop)
                raiseStayOnTopWindows(w);
        }
        w->raise();
        if (FCustomFrame)
            watchReportedState();
        if (FFormStyle == fsStayOnTop)
            liftModalForms();
        // A window hidden in another state than the one it shows in now
        // hears it too (the window system still keeps the old one).
        if (FWindowState != wsNormal
            || (FCustomFrame && (toolkitStates() & (Qt::WindowMinimized | Qt::WindowMaximized)) != 0))
            applyWindowState();
    } else if (!Visible() && FShown) {
        FWindowState = WindowState();
        FShown = false;
        FPositioned = false;
        withdrawCompositorQuestion();
        w->hide();
        DoHide();
    }
}

void TCustomForm::applyPosition()
{
    // At every showing: a dialog opens centred on the main window wherever
    // that stands now.
    if (Parent() != nullptr)
        return;
    TRect area;
    switch (FPosition) {
    case poScreenCenter: case poDesktopCenter:
        if (Screen != nullptr)
            area = Rect(0, 0, Screen->Width(), Screen->Height());
        break;
    case poMainFormCenter: case poOwnerFormCenter: {
        auto* owner = dynamic_cast<TCustomForm*>(Owner());
        if (FPosition == poMainFormCenter || owner == nullptr)
            owner = Application != nullptr ? Application->MainForm() : nullptr;
        if (owner != nullptr && owner != this)
            area = owner->BoundsRect();
        else if (Screen != nullptr)
            area = Rect(0, 0, Screen->Width(), Screen->Height());
        break;
    }
    default:
        return;
    }
    if (area.IsEmpty())
        return;
    SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(), Height());
    FPositioned = true;  // until it moves or hides, or a frame comes around it
}

void TCustomForm::focusBeforeShowing()
{
    // A window that opens without a focused control gives the focus to the
    // program's active control, else to its first tab stop: left to itself
    // the toolkit would pick by the order the windows were made in, which
    // the tab order need not follow.
    QWidget* w = Widget();
    if (w->focusWidget() != nullptr)
        return;
    TWinControl* target = FActiveControl != nullptr && FActiveControl->CanFocus() ? FActiveControl : nullptr;
    if (target == nullptr) {
        std::vector<TWinControl*> list;
        GetTabOrderList(list);
        const auto first = std::find_if(list.begin(), list.end(), [](const TWinControl* c) { return c->TabStop() && c->CanFocus(); });
        if (first != list.end())
            target = *first;
    }
    if (target != nullptr)
        target->SetFocus();
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // A size the user or the program gives a window a smaller screen holds
    // smaller is its own from now on.
    if (!FFitting && WindowState() == wsNormal && (AWidth != Width() || AHeight != Height()))
        ownSizeGiven(AWidth, AHeight);
    // A size asked again as it stands (constraints set anew) is no new ask.
    if (!FFramed && (AWidth != Width() || FAskedWidth < 0)) {
        FAskedWidth = AWidth;
        FAskedOuter = false;
    }
    if (!FFramed && (AHeight != Height() || FAskedHeight < 0)) {
        FAskedHeight = AHeight;
        FAskedOuter = false;
    }
    // A shown window the program makes larger where it stands (a dialog
    // opening a part of its own) stays inside the work area, moved there in
    // the same request as it grows: a window manager shown the growth first
    // would put it past the screen's edge until the move came; a place the
    // program gives is the place it asked for.
    const bool grows = FShown && Parent() == nullptr && !MovingOrSizing() && ALeft == Left() && ATop == Top()
                       && (AWidth > Width() || AHeight > Height());
    if (grows) {
        const TPoint at = placeInWorkArea(Bounds(ALeft, ATop, AWidth, AHeight));
        TWinControl::SetBounds(at.X, at.Y, AWidth, AHeight);
        return;
    }
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomForm::Show()
{
    SetVisible(true);
    if (HandleAllocated()) {
        Widget()->raise();
        ActivateWindow(Widget());
    }
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action)
{
    if (OnClose)
        OnClose(this, Action);
}

void TCustomForm::Close()
{
    if (FModal) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    const bool isMain = Application != nullptr && Application->MainForm() == this;
    TCloseAction action = isMain ? caFree : caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (isMain) {
        Hide();
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: if (HandleAllocated()) Widget()->showMinimized(); break;
    case caFree: Release(); break;
    default: break;
    }
}

void TCustomForm::Release()
{
    Hide();
    PostMessage(ReceiverHandle(), CM_RELEASE, 0, 0);
}

void TCustomForm::SetFormStyle(TFormStyle Value)
{
    FFormStyle = Value;
    if (HandleAllocated())
        applyWindowFlags();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value)
{
    FBorderStyle = Value;
    if (HandleAllocated())
        applyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value)
{
    FBorderIcons = Value;
    if (HandleAllocated())
        Widget()->setWindowFlag(Qt::WindowMaximizeButtonHint, Value.Contains(biMaximize));
}

void TCustomForm::SetMenu(TMainMenu* Value)
{
    FMenu = Value;
    if (Value != nullptr)
        Value->AttachTo(this);
    Realign();
}

bool TCustomForm::MenuKey(uint16_t Key, TShiftState Shift, LPARAM KeyData, bool Down)
{
    if (!Down) {
        const bool alone = Key == VK_MENU && FAltAlone;
        FAltAlone = false;
        if (alone)
            Perform(WM_SYSCOMMAND, SC_KEYMENU, 0);
        return alone;
    }
    FAltAlone = Key == VK_MENU;
    if (Key == VK_F1 + 9 && Shift.Empty()) {
        Perform(WM_SYSCOMMAND, SC_KEYMENU, 0);
        return true;
    }
    if (Key == VK_SPACE && Shift == TShiftState{ssAlt}) {
        Perform(WM_SYSCOMMAND, SC_KEYMENU, ' ');
        return true;
    }
    const bool character = (Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z');
    if (character && Shift == TShiftState{ssAlt})
        return Perform(CM_DIALOGCHAR, QChar(char16_t(Key)).toLower().unicode(), KeyData) != 0;
    return false;
}

void TCustomForm::selectNextTabStop(bool GoForward)
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    const size_t n = list.size();
    if (n == 0)
        return;
    // From the focused control (or the active one), wrapping around.
    auto current = std::find_if(list.begin(), list.end(), [](const TWinControl* c) { return c->Focused(); });
    if (current == list.end())
        current = std::find(list.begin(), list.end(), FActiveControl);
    const size_t start = current != list.end() ? size_t(current - list.begin()) : GoForward ? n - 1 : 0;
    TWinControl* from = current != list.end() ? *current : nullptr;
    for (size_t step = 1; step <= n; ++step) {
        TWinControl* c = list[GoForward ? (start + step) % n : (start + n - step) % n];
        // Going back from inside a control that holds others (a grid's inner
        // part) leaves the holder too, rather than handing it the focus again.
        const bool holdsFrom = from != nullptr && from->HandleAllocated() && c->HandleAllocated() &&
                               c->Widget()->isAncestorOf(from->Widget());
        if (holdsFrom && !GoForward)
            continue;
        if (c->TabStop() && c->CanFocus()) {
            SetActiveControl(c);
            return;
        }
    }
}

void TCustomForm::SetActiveControl(TWinControl* Value)
{
    FActiveControl = Value;
    if (Value != nullptr && Visible() && Value->CanFocus())
        Value->SetFocus();
}

void TCustomForm::AdjustClientRect(TRect& R) const
{
    // The menu bar sits at the top of the window and the aligned controls below it.
    if (FMenu != nullptr)
        R.Top += FMenu->BarHeight();
}

void TCustomForm::BoundsChanged(bool Moved, bool Resized)
{
    // A size the user makes with the window manager (its own sizing, a
    // button held) reaches the form as the window system's report.
    if (Resized && !FFitting && HandleAllocated() && WindowState() == wsNormal && PointerButtonDown()
        && Widget()->geometry() == QRect(Left(), Top(), Width(), Height()))
        ownSizeGiven(Width(), Height());
    rememberNormalBounds();
    // A form of fixed size keeps the size the program gives it. Its window
    // is let free, placed and sized in one request, and fixed again: fixed
    // first, the toolkit would ask for the new size where the window stood,
    // and a window manager would show that before the place came.
    const bool fixed = FBorderStyle == bsSingle || FBorderStyle == bsDialog || FBorderStyle == bsToolWindow;
    if (Resized && fixed && HandleAllocated()) {
        QWidget* w = Widget();
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        TWinControl::BoundsChanged(Moved, Resized);
        if (HandleAllocated())
            Widget()->setFixedSize(Width(), Height());
        return;
    }
    TWinControl::BoundsChanged(Moved, Resized);
    // A minimum held down while the window was maximised or minimised
    // comes back with its next size.
    if (Resized && HandleAllocated() && Parent() == nullptr) {
        const TSizeConstraints c = SizeLimits();
        const QSize least = Widget()->minimumSize();
        if (least.width() < c.MinWidth || least.height() < c.MinHeight)
            applySizeLimits();
    }
}

void TCustomForm::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CLOSE:
        Close();
        break;
    case CM_RELEASE:
        if (Owner() != nullptr)
            delete this;  // the owner's list forgets it on the way
        break;
    case WM_NEXTDLGCTL:
        if (Message.LParam == 0)
            selectNextTabStop(Message.WParam == 0);
        break;
    case WM_NCHITTEST:
        Message.Result = defaultHitTest(PointFromLParam(Message.LParam));
        break;
    case WM_NCCALCSIZE: case WM_NCPAINT:
        // No frame of the form's own: the client area is the whole window.
        Message.Result = 0;
        break;
    case WM_NCACTIVATE:
        if (FCustomFrame && HandleAllocated())
            Invalidate();
        Message.Result = 1;
        break;
    case WM_SIZE:
        // A window with a frame of its own keeps its state itself; a window
        // manager that minimises or restores it tells it here.
        if (FCustomFrame && FShown && !FApplyingState && HandleAllocated()) {
            const bool minimized = Widget()->windowState().testFlag(Qt::WindowMinimized);
            if (minimized && FWindowState != wsMinimized) {
                FStateBeforeMinimize = FWindowState;
                FWindowState = wsMinimized;
            } else if (!minimized && FWindowState == wsMinimized) {
                FWindowState = FStateBeforeMinimize;
            }
            maximizedFitReached();
        }
        TWinControl::Dispatch(Message);
        break;
    case WM_ACTIVATE:
        if (FCustomFrame && LoWord(Message.WParam) != WA_INACTIVE && FWindowState == wsMinimized)
            SetWindowState(FStateBeforeMinimize);
        TWinControl::Dispatch(Message);
        break;
    case WM_NCLBUTTONDOWN: {
        const auto hit = LRESULT(Message.WParam);
        if (hit == HTCAPTION && WindowState() == wsNormal) {
            const TPoint at = PointFromLParam(Message.LParam);
            const auto now = std::chrono::steady_clock::now();
            const QStyleHints* hints = QGuiApplication::styleHints();
            const bool second =
                FLastCaptionPress
                && now - FLastCaptionPress->second < std::chrono::milliseconds(hints->mouseDoubleClickInterval())
                && std::abs(at.X - FLastCaptionPress->first.X) + std::abs(at.Y - FLastCaptionPress->first.Y)
                       <= hints->mouseDoubleClickDistance();
            FLastCaptionPress = std::make_pair(at, now);
            // A compositor keeps the spot pressed under the pointer only
            // when its move is asked at the press: kwin moves the window
            // from where the pointer is when it hears of the move, so a
            // move asked once the pointer has gone the drag distance
            // trails it by that much. A double click's second press starts
            // none, so that the double click reaches the caption.
            if (CompositorPlacesWindows() && !second) {
                StartMoveSize(HTCAPTION, at);
            } else {
                FCaptionPress = true;
                FCaptionPressAt = at;
            }
        } else if (isSizingHit(hit) && sizeable())
            StartMoveSize(hit, PointFromLParam(Message.LParam));
        break;
    }
    case WM_NCLBUTTONDBLCLK:
        if (LRESULT(Message.WParam) == HTCAPTION && FBorderIcons.Contains(biMaximize)
            && (FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin))
            SetWindowState(WindowState() == wsNormal ? wsMaximized : wsNormal);
        break;
    case WM_SETICON:
        if (HandleAllocated())
            Widget()->setWindowIcon(toolkitIcon(reinterpret_cast<const TIcon*>(Message.LParam)));
        break;
    case WM_GETICON: {
        const TIcon* icon = FIcon.get();
        if (icon->Empty() && Application != nullptr)
            icon = Application->Icon();
        Message.Result = icon != nullptr && !icon->Empty() ? LRESULT(icon) : 0;
        break;
    }
    case WM_SYSCOMMAND:
        switch (Message.WParam & 0xFFF0) {
        case SC_MINIMIZE: SetWindowState(wsMinimized); break;
        case SC_MAXIMIZE: SetWindowState(wsMaximized); break;
        case SC_RESTORE: SetWindowState(wsNormal); break;
        case SC_CLOSE: Close(); break;
        case SC_MOVE:
            if (WindowState() == wsNormal) {
                // A command given with the pointer carries where the press
                // was: the move goes from there, however far the pointer
                // went before the command was handled.
                const QPoint p = QCursor::pos();
                StartMoveSize(HTCAPTION, Message.LParam != 0 ? PointFromLParam(Message.LParam) : TPoint{p.x(), p.y()});
            }
            break;
        case SC_SIZE: {
            // The low digits name the edge: 1 left, 2 right, 3 top, 4 and 5
            // its corners, 6 bottom, 7 and 8 its corners.
            static constexpr LRESULT edges[] = {HTBOTTOMRIGHT, HTLEFT, HTRIGHT, HTTOP, HTTOPLEFT,
                                                HTTOPRIGHT, HTBOTTOM, HTBOTTOMLEFT, HTBOTTOMRIGHT};
            const WPARAM edge = Message.WParam & 0xF;
            if (sizeable()) {
                const QPoint p = QCursor::pos();
                StartMoveSize(edges[edge <= 8 ? edge : 0], TPoint{p.x(), p.y()});
            }
            break;
        }
        default: break;
        }
        break;
    default:
        TWinControl::Dispatch(Message);
        break;
    }
}
