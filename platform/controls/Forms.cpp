#include "platform/controls/Forms.h"
#include "platform/rtl/Exception.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMouseEvent>
#include <QPointer>
#include <QRegion>
#include <QGuiApplication>
#include <QIcon>
#include <QTimer>
#include <QMenuBar>
#include <QScreen>
#include <QSocketNotifier>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>
#include <functional>
#include <fcntl.h>
#include <unistd.h>
#if defined(VORLANE_HAVE_XCB)
#include <xcb/xcb.h>
#endif

#include "platform/controls/ActiveWindow.h"
#include "platform/controls/AppEventHooks.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/controls/ToolkitWidget.h"
#include "platform/controls/WindowHook.h"
#include "platform/controls/WindowManager.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/SysMetrics.h"
#include "platform/rtl/Thread.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

Qt::CursorShape ControlsCursorShape(TCursor C);

// ------------------------------------------------------------- TCustomForm

namespace {

QIcon toolkitIcon(const TIcon* Icon)
{
    QIcon icon;
    if (Icon != nullptr)
        for (int i = 0; i < Icon->ImageCount(); ++i)
            icon.addPixmap(QPixmap::fromImage(Icon->ImageAt(i)));
    return icon;
}
}  // namespace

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

namespace {

// The name of a form's follower of its window's place among its widget's
// children.
constexpr char placeFollowerName[] = "vorlane-place-follower";

// The place the X server shows a top-level form's window at becomes the
// form's (and the toolkit's), whoever moved it; that place, when the X
// server told it and the window stands in the normal state. Reported is
// the place last told the toolkit here, which is not told again (a toolkit
// that did not take it in would hear it without end).
std::optional<QPoint> followWindowPlace(TCustomForm* Form, std::optional<QPoint>& Reported)
{
    // The program's own drag goes on from where it began.
    if (!Form->HandleAllocated() || Form->Parent() != nullptr || Form->MovingOrSizing()
        || !Form->Widget()->isVisible())
        return std::nullopt;
    QWidget* w = Form->Widget();
    const QWindow* h = w->windowHandle();
    const std::optional<TWindowOnScreen> shown = WindowOnScreen(w->internalWinId());
    if (!shown || h == nullptr)
        return std::nullopt;
    // Only a plain move is followed, of a window in the normal state, as the
    // form, the toolkit and the window manager all have it. A maximise,
    // full screen or minimise (asked by the program or by the window
    // manager, and under way until all three have it) moves the window
    // too, mostly to the work area's corner and in more than one step: the
    // place it takes there is no normal one, and the form would keep it as
    // the place a restore comes back to. Nor is a window the window manager
    // is sizing: its place belongs to the size the toolkit has not heard yet.
    const QRect asked = w->geometry(), told = h->geometry();
    if (!shown->Viewable || !shown->NormalState || Form->WindowState() != wsNormal
        || (h->windowStates() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) != 0
        || shown->Area.size() != told.size() || told.size() != asked.size())
        return std::nullopt;
    const QPoint at = shown->Area.topLeft();
    // The toolkit has the place: a later move of the frame to the place told
    // before (icewm puts a window at the screen's corner at each change of
    // the screen's size) is told again.
    if (told.topLeft() == at)
        Reported.reset();
    if (at == asked.topLeft())
        return at;
    // A window manager that moves its frame without telling the window (at
    // a change of the screen's size), or that keeps a window where it
    // stands rather than where the program asked (past the work area),
    // leaves the toolkit with a place the window is not at, and the
    // program's next drag would start from there.
    if (told.topLeft() != at) {
        // Told as the window manager should have told it: the toolkit
        // takes it in as any report, and the form with it.
        if (Reported != at) {
            Reported = at;
            ReportWindowPlace(w->internalWinId(), QRect(at, told.size()));
        }
        return at;
    }
    Reported.reset();
    // The native window has the window manager's word, but its widget kept
    // the program's last request (the toolkit tells it of no move when the
    // word repeats the one before): set as the native window already
    // stands, the widget asks nothing of the window system, and the form
    // hears the move.
    w->setGeometry(QRect(at, asked.size()));
    return at;
}

// A shown window of the program that stays above the ordinary ones (a
// conversion's preview, a modal window raised to their level). Hints,
// popups and drag images stay on top too, but only for a moment.
bool shownStayOnTop(const QWidget* W)
{
    const Qt::WindowType type = W->windowType();
    return W->isVisible() && W->testAttribute(Qt::WA_WState_Created) && W->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
           && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool);
}

// Raises the program's shown stay-on-top windows other than Except, as a
// modal window of theirs opens. A window manager that took the modal window
// in before it heard the group mark stacked it by the plain window's rule,
// beneath the group's tool windows of its level, and it may take the modal
// window's own raise for one already done (xfwm4 does): raised, those
// windows bring the modal window of their group above them again, and the
// modal window's own raise that follows is one the manager carries out.
void raiseStayOnTopWindows(const QWidget* Except)
{
    // Raised in the order they stand, each keeps its place among the others.
    std::vector<WId> ids;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != Except && shownStayOnTop(w))
            ids.push_back(w->internalWinId());
    SortByStacking(ids);
    for (const WId id : ids)
        if (QWidget* w = QWidget::find(id); w != nullptr)
            w->raise();
}

// Follows a top-level form's window wherever a window manager moves it; a
// child of the form's widget, which keeps it across new native windows.
class TPlaceFollower : public QObject {
public:
    TPlaceFollower(TCustomForm* Form, QWidget* Widget)
        : QObject(Widget), FWatch([Widget] { return Widget; }, [this] { FQuiet.start(); })
    {
        setObjectName(QLatin1String(placeFollowerName));
        // Once the window manager has done: a maximise moves the frame to
        // the work area's corner and sizes the window in more than one
        // request, and a look between them would find the window there at
        // its normal size, in the normal state still.
        FQuiet.setSingleShot(true);
        FQuiet.setInterval(100);
        QObject::connect(&FQuiet, &QTimer::timeout, this, [this, Form] { followWindowPlace(Form, FReported); });
    }

private:
    std::optional<QPoint> FReported;
    QTimer FQuiet;
    TWindowPlaceWatch FWatch;
};

}  // namespace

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
        Widget()->show();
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
    if (FCustomFrame)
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
            w->setWindowFlags(flags);
            if (visible)
                w->show();
        }
    }
    applySizeLimits();
}

void TCustomForm::applySizeLimits()
{
    QWidget* w = Widget();
    if (FBorderStyle == bsSingle || FBorderStyle == bsDialog || FBorderStyle == bsToolWindow)
        w->setFixedSize(Width(), Height());
    else {
        const TSizeConstraints c = SizeLimits();
        // A maximised or minimised window is never made larger by its
        // minimum: the toolkit would ask that size of the window system,
        // and a window manager takes a size the program asks of a maximised
        // window for the end of the maximise (fluxbox restores it). Nor is
        // its minimum raised meanwhile: a window manager that had held the
        // maximised window at its minimum on a smaller screen may take a
        // raise of it, once the screen has grown again, for the end of the
        // maximise, and restore the window to the size it held it at
        // (fluxbox does). The minimum only comes down where a smaller screen
        // needs it, and the full one comes back with the normal state.
        if (WindowState() != wsNormal) {
            const QSize held = w->minimumSize();
            const QSize least(std::min({c.MinWidth, w->width(), held.width()}),
                              std::min({c.MinHeight, w->height(), held.height()}));
            if (least != held)
                w->setMinimumSize(least);
            w->setMaximumSize(c.MaxWidth > 0 ? c.MaxWidth : QWIDGETSIZE_MAX, c.MaxHeight > 0 ? c.MaxHeight : QWIDGETSIZE_MAX);
            return;
        }
        w->setMinimumSize(c.MinWidth, c.MinHeight);
        w->setMaximumSize(c.MaxWidth > 0 ? c.MaxWidth : QWIDGETSIZE_MAX, c.MaxHeight > 0 ? c.MaxHeight : QWIDGETSIZE_MAX);
    }
}

TSizeConstraints TCustomForm::SizeLimits() const
{
    TSizeConstraints c = Constraints();
    if (FWorkAreaFit.X > 0 && c.MinWidth > FWorkAreaFit.X)
        c.MinWidth = FWorkAreaFit.X;
    if (FWorkAreaFit.Y > 0 && c.MinHeight > FWorkAreaFit.Y)
        c.MinHeight = FWorkAreaFit.Y;
    return c;
}

TPoint TCustomForm::workAreaFit(const TRect& Work, const TRect& M) const
{
    // A window held at a minimum wider or taller than the screen would keep
    // its caption buttons and a frame edge where nobody can reach them.
    if (FBorderStyle != bsSizeable && FBorderStyle != bsSizeToolWin)
        return TPoint{0, 0};
    const TSizeConstraints c = Constraints();
    const int width = std::max(1, Work.Width() - M.Left - M.Right);
    const int height = std::max(1, Work.Height() - M.Top - M.Bottom);
    return TPoint{c.MinWidth > width ? width : 0, c.MinHeight > height ? height : 0};
}

void TCustomForm::fitConstraintsTo(const TRect& Work, const TRect& M)
{
    const TPoint fit = workAreaFit(Work, M);
    if (fit.X == FWorkAreaFit.X && fit.Y == FWorkAreaFit.Y)
        return;
    FWorkAreaFit = fit;
    if (WindowState() == wsMaximized && (fit.X > 0 || fit.Y > 0) && !fillsMaximizedBounds())
        FMaximizeThroughFit = true;
    // The window system hears the lower minimum before the size that needs it.
    if (HandleAllocated())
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
            && w->findChild<QObject*>(QLatin1String(placeFollowerName), Qt::FindDirectChildrenOnly) == nullptr) {
            auto follower = std::make_unique<TPlaceFollower>(this, w);
            follower.release();  // owned by the widget, its parent
        }
        w->show();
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

TPoint TCustomForm::placeInWorkArea(const TRect& Bounds) const
{
    // A window centred on one near the screen's edge, or placed where a
    // screen no longer is, would reach past the work area: it stands wholly
    // inside it (its top left corner, with the caption, when it is larger).
    const TPoint at{Bounds.Left, Bounds.Top};
    if (Parent() != nullptr || FWindowState != wsNormal)
        return at;
    const TRect work =
        GetMonitorWorkArea(TPoint{Bounds.Left + Bounds.Width() / 2, Bounds.Top + Bounds.Height() / 2});
    if (work.IsEmpty())
        return at;
    return TPoint{std::max(work.Left, std::min(Bounds.Left, work.Right - Bounds.Width())),
                  std::max(work.Top, std::min(Bounds.Top, work.Bottom - Bounds.Height()))};
}

void TCustomForm::keepInWorkArea()
{
    const TRect b = BoundsRect();
    const TPoint at = placeInWorkArea(b);
    TRect to = Bounds(at.X, at.Y, b.Width(), b.Height());
    // Opened on a screen smaller than its minimum size, a window the user
    // may size goes below it to fit the screen, as it would after a change:
    // held at that minimum its caption buttons would stand off the screen,
    // and the user could not size it in. One whose minimum fits keeps the
    // size it was given (the user can make it smaller), and one opened again
    // on a screen with room gets its minimum back.
    bool fitChanged = false;
    if (Parent() == nullptr && FWindowState == wsNormal) {
        const TRect work = GetMonitorWorkArea(TPoint{b.Left + b.Width() / 2, b.Top + b.Height() / 2});
        if (!work.IsEmpty()) {
            const TRect none{0, 0, 0, 0};
            const TPoint before = FWorkAreaFit;
            fitConstraintsTo(work, none);
            fitChanged = FWorkAreaFit.X != before.X || FWorkAreaFit.Y != before.Y;
            // Held smaller by a smaller screen before, it opens at its own
            // size again where the screen has room.
            if (FWorkAreaFit.X != 0 || FWorkAreaFit.Y != 0 || FOwnSize.X > 0)
                to = fitOwnSize(work, b, none);
        }
    }
    if (to != b || fitChanged)
        setFittedBounds(to);
}

TRect TCustomForm::fitOwnSize(const TRect& Work, const TRect& B, const TRect& M)
{
    // A size a smaller work area took from the window is not its user's:
    // every later area gives the window as much of its own size as it has
    // room for.
    const TRect own = FOwnSize.X > 0 ? Bounds(B.Left, B.Top, FOwnSize.X, FOwnSize.Y) : B;
    fitConstraintsTo(Work, M);
    const TRect to = boundsInside(Work, own, M);
    if (to.Width() < own.Width() || to.Height() < own.Height()) {
        FOwnSize = TPoint{own.Width(), own.Height()};
        FFittedSize = TPoint{to.Width(), to.Height()};
    } else {
        FOwnSize = FFittedSize = TPoint{0, 0};
    }
    return to;
}

void TCustomForm::setFittedBounds(const TRect& B)
{
    const bool fitting = std::exchange(FFitting, true);
    SetBounds(B.Left, B.Top, B.Width(), B.Height());
    FFitting = fitting;
}

TRect TCustomForm::OwnNormalBounds() const
{
    const TRect b = NormalBounds();
    return FOwnSize.X > 0 ? Bounds(b.Left, b.Top, FOwnSize.X, FOwnSize.Y) : b;
}

TRect TCustomForm::boundsInside(const TRect& Work, const TRect& B, const TRect& M) const
{
    int width = B.Width(), height = B.Height();
    // The normal bounds of a maximised window shrink as its normal self would.
    if (FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin) {
        const TSizeConstraints c = SizeLimits();
        width = std::max(std::min(width, Work.Width() - M.Left - M.Right), std::max(1, c.MinWidth));
        height = std::max(std::min(height, Work.Height() - M.Top - M.Bottom), std::max(1, c.MinHeight));
    }
    // Still larger than the area: its top left corner, with the caption
    // and the window menu, stays in it.
    const int left = std::max(Work.Left + M.Left, std::min(B.Left, Work.Right - M.Right - width));
    const int top = std::max(Work.Top + M.Top, std::min(B.Top, Work.Bottom - M.Bottom - height));
    return Bounds(left, top, width, height);
}

std::optional<TRect> TCustomForm::roomRegained(const TRect& B, const TRect& M) const
{
    // One sized below its constraints, or below its own size, for a
    // smaller screen gets them back once its screen has room for them; it
    // is left alone otherwise.
    if (FWorkAreaFit.X == 0 && FWorkAreaFit.Y == 0 && FOwnSize.X == 0)
        return std::nullopt;
    const TRect work = GetMonitorWorkArea(TPoint{B.Left + B.Width() / 2, B.Top + B.Height() / 2});
    if (work.IsEmpty())
        return std::nullopt;
    const TPoint fit = workAreaFit(work, M);
    const bool grows = FOwnSize.X > 0
                       && (B.Width() < std::min(FOwnSize.X, work.Width() - M.Left - M.Right)
                           || B.Height() < std::min(FOwnSize.Y, work.Height() - M.Top - M.Bottom));
    if (!grows && fit.X == FWorkAreaFit.X && fit.Y == FWorkAreaFit.Y)
        return std::nullopt;
    return work;
}

void TCustomForm::WorkAreaChanged(const std::vector<TRect>& Before)
{
    if (!FShown || Parent() != nullptr || !HandleAllocated() || MovingOrSizing() || !Widget()->isVisible())
        return;
    // The window with a window manager's frame around it, as the user sees it.
    QWidget* w = Widget();
    const QRect frame = w->frameGeometry(), inner = w->geometry();
    const TRect m = Rect(std::max(0, inner.left() - frame.left()), std::max(0, inner.top() - frame.top()),
                         std::max(0, frame.right() - inner.right()), std::max(0, frame.bottom() - inner.bottom()));
    const auto outer = [&m](const TRect& B) {
        return Rect(B.Left - m.Left, B.Top - m.Top, B.Right + m.Right, B.Bottom + m.Bottom);
    };
    const std::vector<TRect> after = MonitorWorkAreas();
    const TWindowState state = WindowState();
    if (state != wsNormal) {
        // A restore later comes back to the normal bounds: they move in
        // now, or the window would come back where no screen is.
        const TRect normal = NormalBounds();
        if (!normal.IsEmpty()) {
            std::optional<TRect> work = WorkAreaToMoveInto(outer(normal), Before, after);
            if (!work)
                work = roomRegained(normal, m);
            if (work && !work->IsEmpty())
                FNormalBounds = fitOwnSize(*work, normal, m);
        }
        if (state == wsMaximized && FCustomFrame) {
            fillMaximizedBounds();
            // Left at the size of the area before, or wider and taller than
            // the new one (a window manager that did not resize it at all,
            // where one that did holds it at most at its minimum one way):
            // it asks for the new area.
            const QSize shown = WindowOnScreen(Widget()->internalWinId())
                                    .value_or(TWindowOnScreen{QRect(), false, false, false})
                                    .Area.size();
            const TRect area = MaximizedBounds();
            if (!shown.isEmpty()
                && ((shown.width() > area.Width() && shown.height() > area.Height())
                    || std::any_of(Before.begin(), Before.end(), [&](const TRect& a) {
                           return a.Width() == shown.width() && a.Height() == shown.height();
                       })))
                settleMaximizedAfterWorkAreaChange();
        }
        return;
    }
    const TRect b = BoundsRect();
    std::optional<TRect> work = WorkAreaToMoveInto(outer(b), Before, after);
    if (!work)
        work = roomRegained(b, m);
    if (!work || work->IsEmpty())
        return;
    const TRect to = fitOwnSize(*work, b, m);
    if (to != b)
        setFittedBounds(to);
}

void TCustomForm::settleMaximizedAfterWorkAreaChange()
{
    // A window manager sizes a maximised window to the new work area itself,
    // but may leave it as it stood when its minimum of the moment is larger
    // than the area (xfwm4 does, and keeps it so when the area grows
    // again): once the manager has handled the change (it answers a
    // question asked after it, however busy the machine is), a maximised
    // window the X server shows still as it stood when the change came, and
    // not filling the area, asks for the maximised area itself and stays
    // maximised. A size asked of a maximised window the manager would still
    // resize is taken for a restore (fluxbox takes it so, and then keeps
    // that size as the one its own restore comes back to); a change that
    // comes before the answer drops the wait for the one before.
    if (!HandleAllocated() || !WindowManagerManages(Widget()->winId()))
        return;
    const std::optional<TWindowOnScreen> then = WindowOnScreen(Widget()->internalWinId());
    if (!then)
        return;
    AfterWindowManagerAnswers(Widget(), [this, before = then->Area] {
        if (!HandleAllocated() || FWindowState != wsMaximized || !FCustomFrame || !FShown || MovingOrSizing())
            return;
        const std::optional<TWindowOnScreen> shown = WindowOnScreen(Widget()->internalWinId());
        const TRect m = MaximizedBounds();
        const QRect area(m.Left, m.Top, m.Width(), m.Height());
        if (!shown || !shown->Viewable || shown->Area == area || shown->Area != before)
            return;
        // A manager that takes this size for the end of the maximise is
        // asked the maximise again at its word (see followReportedState).
        FMaximizeThroughFit = true;
        SetBoundsRect(m);
        setToolkitStates(Qt::WindowMaximized);
    });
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
        Widget()->activateWindow();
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

TModalResult TCustomForm::ShowModal()
{
    if (Visible() || FModal)
        throw EInvalidOperation(LoadResString(FormsConsts::SCannotShowModal));
    FModalResult = mrNone;
    FModal = true;
    HandleNeeded();
    // The window that was active gets the activation back afterwards, as
    // the system gives it to a modal window's owner: without a window
    // manager nobody else would.
    const QPointer<QWidget> previous(QApplication::activeWindow());
    Widget()->setWindowModality(Qt::ApplicationModal);
    // While it runs it is the one window the user can act on: the program's
    // own windows that stay on top (a conversion's preview) must not cover
    // it, as they would stacked above every ordinary window.
    if (FFormStyle != fsStayOnTop && otherStayOnTopShown()) {
        FModalOnTop = true;
        applyWindowFlags();
    }
    Show();
    const QPointer<QWidget> alive(Widget());
    TCloseAction action = caHide;
    while (true) {
        if (Application != nullptr)
            Application->HandleMessage();
        else
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (Application != nullptr && Application->Terminated())
            FModalResult = mrCancel;
        if (FModalResult != mrNone) {
            // The form may refuse to close; then the loop goes on.
            action = caHide;
            if (CloseQuery())
                DoClose(action);
            else
                action = caNone;
            if (action == caNone && !(Application != nullptr && Application->Terminated()))
                FModalResult = mrNone;
            else
                break;
        }
    }
    FModal = false;
    Hide();
    if (HandleAllocated() && Widget()->windowType() == Qt::Window)
        SetTransientForGroup(Widget()->internalWinId(), false);
    if (FModalOnTop) {
        FModalOnTop = false;
        if (HandleAllocated())
            applyWindowFlags();
    }
    if (HandleAllocated())
        Widget()->setWindowModality(Qt::NonModal);
    if (previous && previous != Widget() && previous->isVisible() &&
        (QApplication::activeModalWidget() == nullptr || QApplication::activeModalWidget() == previous) &&
        QApplication::activePopupWidget() == nullptr) {
        QApplication::setActiveWindow(previous);
        previous->activateWindow();
    }
    // A form that frees itself when closed does so after a modal showing
    // too: kept, it would hold its name in its owner and refuse the next.
    if (action == caFree)
        Release();
    return FModalResult;
}

bool TCustomForm::otherStayOnTopShown() const
{
    if (Screen == nullptr)
        return false;
    // A modal form raised to their level counts as one of them: a form or
    // message it opens in turn must not open beneath it.
    for (int i = 0; i < Screen->FormCount(); ++i) {
        const TCustomForm* form = Screen->Forms(i);
        if (form != this && (form->FFormStyle == fsStayOnTop || form->FModalOnTop) && form->Parent() == nullptr
            && form->FShown)
            return true;
    }
    return false;
}

namespace {

// Marks a toolkit dialog raised to the stay-on-top windows' level by the
// program (not by its own flags), to be taken back down when it hides.
constexpr char liftedProperty[] = "vorlane-modal-on-top";

// A modal top-level window that is none of the program's forms: one of the
// toolkit's own dialogs (the file and folder choosers, the boxes they open
// in turn). A form keeps its level itself (ShowModal).
bool toolkitModalWindow(const QWidget* W)
{
    if (!W->isWindow() || !W->isModal())
        return false;
    const auto* own = dynamic_cast<const IToolkitWidget*>(W);
    return own == nullptr || dynamic_cast<const TCustomForm*>(own->OwnerControl()) == nullptr;
}

// Whether a stay-on-top window of the program shows, other than Except.
bool stayOnTopWindowShown(const QWidget* Except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [Except](const QWidget* W) { return W != Except && shownStayOnTop(W); });
}

// Sets or clears the stay-on-top hint of a toolkit window in place: a
// shown window keeps its native window, and the window manager hears the
// new state. (A window that shows again after such a change is made anew
// by the toolkit, under another id than its widget keeps.)
void setStaysOnTop(QWidget* W, bool On)
{
    const Qt::WindowFlags flags = W->windowFlags().setFlag(Qt::WindowStaysOnTopHint, On);
    if (flags == W->windowFlags())
        return;
    W->overrideWindowFlags(flags);
    if (W->windowHandle() != nullptr)
        W->windowHandle()->setFlags(flags);
}

// A toolkit dialog that runs modally while a stay-on-top window shows
// joins their level, as a modal form does: stacked among the ordinary
// windows it would open beneath them, its title bar and first row hidden.
void liftToolkitModal(QWidget* W)
{
    if (W->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    W->setProperty(liftedProperty, true);
    setStaysOnTop(W, true);
}

// Sees every window show and hide: a toolkit dialog that opens modally
// while a stay-on-top window shows is lifted, and put back when it hides.
bool watchModalWindow(QObject* Receiver, QEvent* E)
{
    if ((E->type() != QEvent::Show && E->type() != QEvent::Hide) || !Receiver->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(Receiver);
    if (E->type() == QEvent::Hide) {
        // Back among the ordinary windows for its next showing.
        if (w->isWindow() && w->property(liftedProperty).toBool()) {
            w->setProperty(liftedProperty, QVariant());
            setStaysOnTop(w, false);
        }
        return false;
    }
    // Told once its native window is mapped, in place: a stay-on-top hint
    // set on a window about to map makes the toolkit make its native window
    // anew, under another id than the widget keeps.
    if (toolkitModalWindow(w) && stayOnTopWindowShown(w))
        QTimer::singleShot(0, w, [w] {
            if (w->isVisible() && stayOnTopWindowShown(w)) {
                liftToolkitModal(w);
                w->raise();
            }
        });
    return false;
}

}  // namespace

void TCustomForm::liftModalForms() const
{
    // Shown while a modal form runs (the next conversion's preview), this
    // window would map over it: the modal form joins the stay-on-top
    // windows, told in place as it stands shown, and comes above this one.
    // So does a modal dialog of the toolkit's.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && toolkitModalWindow(w)) {
            liftToolkitModal(w);
            w->raise();
        }
    if (Screen == nullptr)
        return;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        if (form == this || !form->FModal || !form->FShown || form->FFormStyle == fsStayOnTop || !form->HandleAllocated())
            continue;
        QWidget* w = form->Widget();
        if (!form->FModalOnTop) {
            form->FModalOnTop = true;
            setStaysOnTop(w, true);
        }
        w->raise();
    }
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

TWindowState TCustomForm::WindowState() const
{
    // A window with a frame of its own keeps its state itself: there may be
    // no window manager to ask.
    if (FShown && !FApplyingState && HandleAllocated() && !FCustomFrame) {
        const Qt::WindowStates s = const_cast<TCustomForm*>(this)->Widget()->windowState();
        return s.testFlag(Qt::WindowMinimized) ? wsMinimized : s.testFlag(Qt::WindowMaximized) ? wsMaximized : wsNormal;
    }
    return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState Value)
{
    const TWindowState current = WindowState();
    if (current == wsNormal)
        FNormalBounds = BoundsRect();
    else if ((FNormalBounds.IsEmpty() || FWindowState == wsNormal) && HandleAllocated()) {
        const QRect g = Widget()->normalGeometry();
        if (g.isValid())
            FNormalBounds = Bounds(g.x(), g.y(), g.width(), g.height());
    }
    if (Value == wsMinimized && current != wsMinimized)
        FStateBeforeMinimize = current;
    FMaximizeThroughFit = false;
    FWindowState = Value;
    if (FShown)
        applyWindowState();
}

void TCustomForm::applyWindowState()
{
    QWidget* w = Widget();
    if (FCustomFrame) {
        // Normal comes back to the normal bounds by the form itself, inside
        // the frame it draws, and maximised fills the available screen when
        // no window manager does it. The window system is told the state
        // all the same, before the bounds, so that a window manager knows
        // the window maximised (its own menu says so, and it does not take
        // an undecorated window covering the screen for a full-screen one
        // and raise it over the program's stay-on-top windows), keeps the
        // normal bounds it restores to, sizes the maximised window and
        // minimises it.
        const bool maximized =
            FWindowState == wsMaximized || (FWindowState == wsMinimized && FStateBeforeMinimize == wsMaximized);
        const Qt::WindowStates s = (maximized ? Qt::WindowMaximized : Qt::WindowNoState)
                                   | (FWindowState == wsMinimized ? Qt::WindowMinimized : Qt::WindowNoState);
        setToolkitStates(s);
        if (FWindowState != wsMinimized && !w->isVisible() && FShown) {
            FApplyingState = true;
            w->show();
            FApplyingState = false;
        }
        if (FWindowState == wsMaximized)
            fillMaximizedBounds();
        else if (FWindowState == wsNormal) {
            applySizeLimits();  // the minimum held down while maximised
            if (!FNormalBounds.IsEmpty())
                SetBoundsRect(FNormalBounds);
        }
        if (HandleAllocated())
            setToolkitStates(s);
        return;
    }
    FApplyingState = true;
    switch (FWindowState) {
    case wsMinimized: w->setWindowState((w->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized); break;
    case wsMaximized: w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
    case wsNormal:
        w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        if (!FNormalBounds.IsEmpty())
            SetBoundsRect(FNormalBounds);
        break;
    }
    FApplyingState = false;
}

namespace {
// Hears the window system's reports of a window's state (they come to the
// native window only, never for a state the program set itself) and acts
// on each once the report has been taken in.
class TStateWatch : public QObject {
public:
    explicit TStateWatch(std::function<void()> OnReport) : FOnReport(std::move(OnReport)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override
    {
        if (E->type() == QEvent::WindowStateChange)
            QMetaObject::invokeMethod(this, FOnReport, Qt::QueuedConnection);
        return QObject::eventFilter(Watched, E);
    }

private:
    std::function<void()> FOnReport;
};
}  // namespace

void TCustomForm::setToolkitStates(Qt::WindowStates States)
{
    // The widget keeps a state of its own beside its native window's, and
    // drops its maximised mark at any size set while it is maximised: both
    // hear the state, the native window (and a window manager) once.
    QWidget* w = Widget();
    const Qt::WindowStates kept = Qt::WindowMinimized | Qt::WindowMaximized;
    const bool wasMaximized = toolkitStates().testFlag(Qt::WindowMaximized);
    FApplyingState = true;
    w->setWindowState((w->windowState() & ~kept) | States);
    if (QWindow* h = w->windowHandle(); h != nullptr) {
        if ((h->windowStates() & kept) != States)
            h->setWindowStates((h->windowStates() & ~kept) | States);
    }
    FApplyingState = false;
    watchReportedState();
    // Reports of states asked before this one may still come: they are
    // passed over until the window system reports this one.
    if (States.testFlag(Qt::WindowMaximized) != wasMaximized) {
        FStateAsked = true;
        FAskedMaximized = States.testFlag(Qt::WindowMaximized);
    }
}

void TCustomForm::watchReportedState()
{
    // Installed again on each new native window (a filter is installed once).
    QWindow* h = Widget()->windowHandle();
    if (h == nullptr)
        return;
    if (!FStateWatch)
        FStateWatch = std::make_unique<TStateWatch>([this] { followReportedState(); });
    h->installEventFilter(FStateWatch.get());
    if (!FDeletedStateWatch)
        FDeletedStateWatch =
            std::make_unique<TWindowManagerStateWatch>([this] { return HandleAllocated() ? Widget() : nullptr; });
    if (!FActiveWatch)
        FActiveWatch = std::make_unique<TActiveWindowWatch>([this] { return HandleAllocated() ? Widget() : nullptr; },
                                                            [this](bool Named) { followNamedActive(Named); });
}

void TCustomForm::followNamedActive(bool Named)
{
    // While no window of the program has the input focus, the frame is
    // drawn as the window manager shows the window: active while it names
    // it, and inactive once it names another. A window of ours with the
    // focus follows the focus.
    if (FCustomFrame && HandleAllocated() && QGuiApplication::focusWindow() == nullptr)
        Perform(WM_NCACTIVATE, Named ? 1 : 0, 0);
}

void TCustomForm::followReportedState()
{
    if (!FCustomFrame || !FShown || FApplyingState || !HandleAllocated())
        return;
    const Qt::WindowStates s = toolkitStates();
    if (s.testFlag(Qt::WindowMinimized) || FWindowState == wsMinimized)
        return;  // minimising and coming back are heard as the window's size message
    const bool maximized = s.testFlag(Qt::WindowMaximized);
    if (FStateAsked) {
        if (maximized == FAskedMaximized)
            FStateAsked = false;
        return;
    }
    const TWindowState reported = maximized ? wsMaximized : wsNormal;
    if (reported == FWindowState)
        return;
    // A window manager that had held the maximised window at its minimum,
    // wider or taller than a smaller screen's area, may end the maximise
    // when that minimum comes down, or later on its own, once the screen
    // has grown again and it has maximised the window to the larger area
    // (fluxbox does both, when it fitted the window before the program
    // heard of the smaller screen): the window is asked maximised again,
    // and the manager fits it to the area. Only the manager's word ends
    // that watch, or a state the program gives the window.
    if (reported == wsNormal && FMaximizeThroughFit) {
        FMaximizeThroughFit = false;
        setToolkitStates(Qt::WindowMaximized);
        return;
    }
    // The window manager places the window itself, and may have done so
    // already, in more than one step: the form asks no size of its own in
    // the middle of the maximise (a window manager takes an undecorated
    // window asking for the whole screen for a full-screen one, or a size
    // asked while it maximises as the end of the maximise). The normal
    // bounds are the last ones the window had in the normal state, and a
    // restore brings the window back to them.
    const TRect maximizedBounds = MaximizedBounds();
    FWindowState = reported;
    if (reported == wsNormal)
        applySizeLimits();  // the minimum held down while maximised
    if (reported == wsNormal && BoundsRect() == maximizedBounds && !FNormalBounds.IsEmpty())
        // The window manager's restore came while the form still counted
        // itself maximised, which kept its maximised bounds (the frame's look
        // follows a size message with the state then held): the normal
        // bounds come back from here.
        SetBoundsRect(FNormalBounds);
    // The frame's look follows the state as at any change of size.
    Perform(WM_SIZE, reported == wsMaximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MakeLParam(Width(), Height()));
}

Qt::WindowStates TCustomForm::toolkitStates() const
{
    QWidget* w = const_cast<TCustomForm*>(this)->Widget();
    const QWindow* h = w->windowHandle();
    return h != nullptr ? h->windowStates() : w->windowState();
}

TRect TCustomForm::NormalBounds() const
{
    if (WindowState() == wsNormal)
        return FForeignSize && FShown && !FNormalBounds.IsEmpty() ? FNormalBounds : BoundsRect();
    if (FNormalBounds.IsEmpty() && HandleAllocated()) {
        const QRect g = const_cast<TCustomForm*>(this)->Widget()->normalGeometry();
        if (g.isValid())
            return Bounds(g.x(), g.y(), g.width(), g.height());
    }
    return FNormalBounds;
}

void TCustomForm::SetNormalBounds(const TRect& Value)
{
    const TRect before = NormalBounds();
    if (WindowState() != wsNormal)
        ownSizeGiven(Value.Width(), Value.Height());
    if (WindowState() == wsNormal)
        SetBoundsRect(Value);
    else
        FNormalBounds = Value;
    // The bounds of a placement are the whole window's, frame included: a
    // frame that comes before the window is first shown keeps the window at
    // that size. Taken for a client size, the window would open larger by
    // the frame, and the right size asked again later would reach a window
    // manager in the middle of the window's first mapping, which may pass
    // it over. The size the form has, given back as it stands, is no new
    // one.
    if (!FFramed && (Value.Width() != before.Width() || Value.Height() != before.Height())) {
        FAskedWidth = Value.Width();
        FAskedHeight = Value.Height();
        FAskedOuter = true;
    }
}

namespace {
TCustomForm* formOf(HWND Wnd) { return dynamic_cast<TCustomForm*>(FindReceiver(Wnd)); }
}  // namespace

bool GetWindowPlacement(HWND Wnd, WINDOWPLACEMENT* Placement)
{
    TCustomForm* form = formOf(Wnd);
    if (form == nullptr || Placement == nullptr)
        return false;
    *Placement = WINDOWPLACEMENT();
    switch (form->WindowState()) {
    case wsMinimized: Placement->showCmd = SW_SHOWMINIMIZED; break;
    case wsMaximized: Placement->showCmd = SW_SHOWMAXIMIZED; break;
    default: Placement->showCmd = SW_SHOWNORMAL; break;
    }
    Placement->rcNormalPosition = form->NormalBounds();
    return true;
}

bool SetWindowPlacement(HWND Wnd, const WINDOWPLACEMENT* Placement)
{
    TCustomForm* form = formOf(Wnd);
    if (form == nullptr || Placement == nullptr)
        return false;
    form->SetNormalBounds(Placement->rcNormalPosition);
    switch (Placement->showCmd) {
    case SW_SHOWNORMAL: case SW_SHOW: case SW_RESTORE: form->SetWindowState(wsNormal); break;
    case SW_SHOWMINIMIZED: case SW_MINIMIZE: case SW_SHOWMINNOACTIVE: form->SetWindowState(wsMinimized); break;
    case SW_SHOWMAXIMIZED: form->SetWindowState(wsMaximized); break;
    default: break;
    }
    return true;
}

bool IsIconic(HWND Wnd)
{
    TCustomForm* form = formOf(Wnd);
    return form != nullptr && form->WindowState() == wsMinimized;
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

// ---- the frame drawn by the program

namespace {

bool isSizingHit(LRESULT Hit)
{
    return Hit >= HTLEFT && Hit <= HTBOTTOMRIGHT;
}

bool hitsLeft(LRESULT Hit) { return Hit == HTLEFT || Hit == HTTOPLEFT || Hit == HTBOTTOMLEFT; }
bool hitsRight(LRESULT Hit) { return Hit == HTRIGHT || Hit == HTTOPRIGHT || Hit == HTBOTTOMRIGHT; }
bool hitsTop(LRESULT Hit) { return Hit == HTTOP || Hit == HTTOPLEFT || Hit == HTTOPRIGHT; }
bool hitsBottom(LRESULT Hit) { return Hit == HTBOTTOM || Hit == HTBOTTOMLEFT || Hit == HTBOTTOMRIGHT; }

// A size within Min..Max (0: no limit) and never below Floor.
int fitSize(int Size, int Min, int Max, int Floor)
{
    if (Max > 0)
        Size = std::min(Size, Max);
    return std::max({Size, Min, Floor});
}

}  // namespace

bool TCustomForm::sizeable() const
{
    return (FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin) && WindowState() == wsNormal;
}

TRect TCustomForm::NonClientMargins() const
{
    return FCustomFrame ? FNCMargins : TRect{0, 0, 0, 0};
}

void TCustomForm::recalcNonClient()
{
    FNCMargins = TRect{0, 0, 0, 0};
    if (!FCustomFrame)
        return;
    FNCMargins = AskNonClientFrame();
}

void TCustomForm::SetCustomFrame(bool Value)
{
    if (FCustomFrame == Value)
        return;
    // Framed before it was ever shown: the client is the size the program
    // asked, before constraints meant for the framed window bent it.
    const bool asked = !FFramed && Value && FAskedWidth >= 0;
    const bool outer = asked && FAskedOuter;
    TRect client = asked ? Rect(0, 0, FAskedWidth, FAskedHeight) : ClientRect();
    FFramed = true;
    QPointer<QWidget> focus;
    bool active = false;
    if (HandleAllocated()) {
        QWidget* f = QApplication::focusWidget();
        if (f != nullptr && f->window() == Widget())
            focus = f;
        active = Widget()->isActiveWindow();
    }
    // From here the form keeps its state itself: it starts from the one
    // the window system has.
    if (Value)
        FWindowState = WindowState();
    FCustomFrame = Value;
    recalcNonClient();
    if (outer) {
        // A placement's size holds the frame: the client is what it leaves.
        const TRect m = NonClientMargins();
        client = Rect(0, 0, std::max(0, FAskedWidth - m.Left - m.Right), std::max(0, FAskedHeight - m.Top - m.Bottom));
    }
    if (!Value)
        FWindowRegion = QRegion();
    if (HandleAllocated()) {
        // New window flags make a new native window, hidden: it comes back
        // at the form's place.
        applyWindowFlags();
        QWidget* w = Widget();
        if (FWindowRegion.isEmpty())
            w->clearMask();
        else
            w->setMask(FWindowRegion);
        w->setGeometry(Left(), Top(), Width(), Height());
    }
    // The client area keeps its size; the window grows or shrinks by the frame.
    const TRect m = NonClientMargins();
    if (WindowState() == wsNormal) {
        SetBounds(Left(), Top(), client.Width() + m.Left + m.Right, client.Height() + m.Top + m.Bottom);
        // Placed by its Position before the frame came: placed again at its new size.
        if (FPositioned)
            applyPosition();
    }
    FPositioned = false;
    if (HandleAllocated()) {
        PlaceChildWidgets();
        Invalidate();
        // The new native window takes the activation and the focus back once
        // the window system has shown it.
        if (FShown && active) {
            const QPointer<QWidget> window(Widget());
            QMetaObject::invokeMethod(
                window,
                [window, focus] {
                    if (!window || !window->isVisible())
                        return;
                    window->activateWindow();
                    if (focus)
                        focus->setFocus(Qt::OtherFocusReason);
                },
                Qt::QueuedConnection);
        }
    }
    Realign();
}

bool TCustomForm::fillsMaximizedBounds() const
{
    const TRect m = MaximizedBounds();
    return Width() == m.Width() && Height() == m.Height();
}

void TCustomForm::fillMaximizedBounds()
{
    // A window manager sizes a window it knows maximised itself, to the
    // area it keeps for that; a size asked of it besides would come in the
    // middle of its maximise, and an undecorated window asking for the
    // whole screen is taken for a full-screen one. Without one the form
    // fills the available screen itself.
    if (HandleAllocated() && WindowManagerManages(Widget()->winId()))
        return;
    SetBoundsRect(MaximizedBounds());
}

void TCustomForm::FrameChanged()
{
    recalcNonClient();
    if (WindowState() == wsMaximized && FCustomFrame)
        fillMaximizedBounds();
    if (HandleAllocated()) {
        PlaceChildWidgets();
        Invalidate();
    }
    Realign();
}

void TCustomForm::SetWindowRegion(const TRegion* Region)
{
    FWindowRegion = Region != nullptr ? Region->Region() : QRegion();
    if (!HandleAllocated())
        return;
    if (FWindowRegion.isEmpty())
        Widget()->clearMask();
    else
        Widget()->setMask(FWindowRegion);
}

TRect TCustomForm::MaximizedBounds() const
{
    const QScreen* screen = HandleAllocated() ? const_cast<TCustomForm*>(this)->Widget()->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return BoundsRect();
    const QRect r = screen->availableGeometry();
    return Bounds(r.x(), r.y(), r.width(), r.height());
}

LRESULT TCustomForm::defaultHitTest(TPoint ScreenPos) const
{
    if (!HandleAllocated())
        return HTNOWHERE;
    const QPoint origin = const_cast<TCustomForm*>(this)->Widget()->mapToGlobal(QPoint(0, 0));
    const int x = ScreenPos.X - origin.x(), y = ScreenPos.Y - origin.y();
    const int w = Width(), h = Height();
    if (x < 0 || y < 0 || x >= w || y >= h)
        return HTNOWHERE;
    const TRect m = NonClientMargins();
    if (x >= m.Left && x < w - m.Right && y >= m.Top && y < h - m.Bottom)
        return HTCLIENT;
    if (sizeable()) {
        // The top edge is a thin strip above the caption; corners reach
        // along both edges.
        constexpr int corner = 16;
        const int topEdge = std::min<int>(m.Top, 4);
        const bool left = x < m.Left, right = x >= w - m.Right, top = y < topEdge, bottom = y >= h - m.Bottom;
        if (top || bottom) {
            if (x < corner)
                return top ? HTTOPLEFT : HTBOTTOMLEFT;
            if (x >= w - corner)
                return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
            return top ? HTTOP : HTBOTTOM;
        }
        if (left || right) {
            if (y < corner)
                return left ? HTTOPLEFT : HTTOPRIGHT;
            if (y >= h - corner)
                return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
            return left ? HTLEFT : HTRIGHT;
        }
    }
    return y < m.Top ? HTCAPTION : HTBORDER;
}

bool TCustomForm::NonClientMouse(QEvent* E)
{
    auto* m = static_cast<QMouseEvent*>(E);
    const TPoint g{int(m->globalPosition().x()), int(m->globalPosition().y())};
    const QEvent::Type type = E->type();
    if (FCaptionPress) {
        // A press on the caption moves the window once the pointer moves
        // with it held; a window manager's move taken at the press itself
        // would swallow the second click of a double click.
        if (type == QEvent::MouseMove && m->buttons().testFlag(Qt::LeftButton)) {
            if ((g.X - FCaptionPressAt.X) * (g.X - FCaptionPressAt.X) + (g.Y - FCaptionPressAt.Y) * (g.Y - FCaptionPressAt.Y)
                < QApplication::startDragDistance() * QApplication::startDragDistance())
                return true;
            FCaptionPress = false;
            StartMoveSize(HTCAPTION, FCaptionPressAt);
            if (MovingOrSizing())
                dragTo(g);
            return true;
        }
        if (type != QEvent::MouseButtonDblClick)
            FCaptionPress = false;
    }
    if (MovingOrSizing()) {
        if (type == QEvent::MouseMove) {
            if (m->buttons().testFlag(Qt::LeftButton))
                dragTo(g);
            else
                endDrag();
        } else if (type == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton) {
            dragTo(g);
            endDrag();
        }
        return true;
    }
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    // A minimised window the pointer can reach is not minimised any more
    // (without a window manager nothing hides it).
    if (press && FCustomFrame && FWindowState == wsMinimized)
        SetWindowState(FStateBeforeMinimize);
    if (!FCustomFrame) {
        // A window without any frame moves or sizes by what its hit test says.
        if (FBorderStyle != bsNone || type != QEvent::MouseButtonPress || m->button() != Qt::LeftButton)
            return false;
        const LRESULT hit = Perform(WM_NCHITTEST, 0, MakeLParam(g.X, g.Y));
        if (hit != HTCAPTION && !isSizingHit(hit))
            return false;
        StartMoveSize(hit, g);
        return true;
    }
    const QPoint local = m->position().toPoint();
    const TRect mg = FNCMargins;
    if (local.x() >= mg.Left && local.x() < Width() - mg.Right && local.y() >= mg.Top
        && local.y() < Height() - mg.Bottom)
        return false;
    const LRESULT hit = Perform(WM_NCHITTEST, 0, MakeLParam(g.X, g.Y));
    if (hit == HTCLIENT)
        return false;
    const bool left = m->button() == Qt::LeftButton, right = m->button() == Qt::RightButton;
    UINT msg = WM_NCMOUSEMOVE;
    switch (type) {
    case QEvent::MouseMove: break;
    case QEvent::MouseButtonPress: msg = left ? WM_NCLBUTTONDOWN : right ? WM_NCRBUTTONDOWN : WM_NULL; break;
    case QEvent::MouseButtonRelease: msg = left ? WM_NCLBUTTONUP : right ? WM_NCRBUTTONUP : WM_NULL; break;
    case QEvent::MouseButtonDblClick: msg = left ? WM_NCLBUTTONDBLCLK : WM_NULL; break;
    default: return false;
    }
    if (msg == WM_NULL)
        return true;  // other buttons on the frame do nothing
    Perform(msg, WPARAM(hit), MakeLParam(g.X, g.Y));
    return true;
}

void TCustomForm::StartMoveSize(LRESULT Hit, TPoint Start)
{
    if (!HandleAllocated() || (Hit != HTCAPTION && !isSizingHit(Hit)))
        return;
    // With the button held the form follows the pointer itself: a window
    // manager would start from where the pointer is when it hears of the
    // move, a while after the press, and lose the way made since.
    QWindow* window = Widget()->windowHandle();
    if (window != nullptr && !QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) {
        Qt::Edges edges;
        if (hitsLeft(Hit)) edges |= Qt::LeftEdge;
        if (hitsRight(Hit)) edges |= Qt::RightEdge;
        if (hitsTop(Hit)) edges |= Qt::TopEdge;
        if (hitsBottom(Hit)) edges |= Qt::BottomEdge;
        if (Hit == HTCAPTION ? window->startSystemMove() : window->startSystemResize(edges))
            return;
    }
    // No window manager does it: the form follows the pointer itself, from
    // where the window stands now (a window manager may have moved it since
    // the form last heard).
    TRect from = BoundsRect();
    std::optional<QPoint> reported;
    if (const std::optional<QPoint> at = followWindowPlace(this, reported))
        from = Bounds(at->x(), at->y(), from.Width(), from.Height());
    FDrag = TDrag{Hit, Start, from};
    Widget()->grabMouse();
}

void TCustomForm::dragTo(TPoint Pos)
{
    const int dx = Pos.X - FDrag.Start.X, dy = Pos.Y - FDrag.Start.Y;
    const TRect b = FDrag.Bounds;
    FPositioned = false;
    if (FDrag.Hit == HTCAPTION) {
        SetBounds(b.Left + dx, b.Top + dy, b.Width(), b.Height());
        return;
    }
    const TSizeConstraints c = SizeLimits();
    const TRect m = NonClientMargins();
    int left = b.Left, top = b.Top, right = b.Right, bottom = b.Bottom;
    if (hitsLeft(FDrag.Hit)) left += dx;
    if (hitsRight(FDrag.Hit)) right += dx;
    if (hitsTop(FDrag.Hit)) top += dy;
    if (hitsBottom(FDrag.Hit)) bottom += dy;
    const int w = fitSize(right - left, c.MinWidth, c.MaxWidth, m.Left + m.Right + 1);
    const int h = fitSize(bottom - top, c.MinHeight, c.MaxHeight, m.Top + m.Bottom + 1);
    // The edge held stays where it is; the one dragged gives way to the limits.
    if (hitsLeft(FDrag.Hit))
        left = right - w;
    if (hitsTop(FDrag.Hit))
        top = bottom - h;
    SetBounds(left, top, w, h);
}

void TCustomForm::endDrag()
{
    FDrag = TDrag{};
    if (!HandleAllocated())
        return;
    Widget()->releaseMouse();
    // A window manager may keep the window short of where the drag asked
    // (inside the work area) and say nothing of it: the form hears where it
    // stands once the manager has had a moment for the last request. Heard
    // before that, the place is the one before, and the manager's move
    // after it is heard as any.
    QTimer::singleShot(100, Widget(), [this] {
        std::optional<QPoint> reported;
        followWindowPlace(this, reported);
    });
}

void TCustomForm::rememberNormalBounds()
{
    // A form with a frame of its own keeps its normal bounds itself: each
    // place and size the window takes in the normal state (the user's drag
    // through the window manager as well as the program's) is the one a
    // maximise by anyone returns to. A window manager's maximise gives the
    // window its new size before it reports the state: a size that fills
    // the maximised area is no normal one.
    if (!FCustomFrame || !FShown || Parent() != nullptr || FWindowState != wsNormal || FApplyingState
        || !HandleAllocated() || (toolkitStates() & (Qt::WindowMinimized | Qt::WindowMaximized)) != 0)
        return;
    const TRect b = BoundsRect();
    const TRect maximized = MaximizedBounds();
    if (b.Width() >= maximized.Width() && b.Height() >= maximized.Height())
        return;
    // The program's own bounds reach here before its window has them; the
    // window system's report, after the window took them.
    const bool reported = Widget()->geometry() == QRect(b.Left, b.Top, b.Width(), b.Height());
    const bool sameSize = !FNormalBounds.IsEmpty() && b.Width() == FNormalBounds.Width()
                          && b.Height() == FNormalBounds.Height();
    if (!reported) {
        if (!sameSize)
            FNormalShown = false;
        FNormalBounds = b;
        FForeignSize = false;
        return;
    }
    if (!sameSize && !FNormalBounds.IsEmpty() && !PointerButtonDown()) {
        // A size the window system gave that the program did not ask for and
        // the user is not making is not the window's own, and the stored
        // place never takes it: one from before the program's last request,
        // or put in its place (a window manager that passed the request over
        // while it mapped the window), or the first step of a window
        // manager's maximise (it fills the work area one way, then the other,
        // and then tells the state). A size the user made with the window
        // manager (an outline it drew while a button was down) comes after
        // the window had the program's size, and inside the work area.
        const bool spans = (b.Top <= maximized.Top && b.Bottom >= maximized.Bottom)
                           || (b.Left <= maximized.Left && b.Right >= maximized.Right);
        if (!FNormalShown || spans) {
            FForeignSize = true;
            return;
        }
    }
    FNormalBounds = b;
    FNormalShown = true;
    FForeignSize = false;
}

std::vector<TSystemMenuItem> TCustomForm::SystemMenu() const
{
    constexpr UINT off = MF_GRAYED | MF_DISABLED;
    const TWindowState state = WindowState();
    const bool resizable = FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin;
    auto item = [](WPARAM Command, const char* Text, bool Enabled) {
        return TSystemMenuItem{Command, String::fromLatin1(Text), Enabled ? UINT(MF_ENABLED) : off};
    };
    std::vector<TSystemMenuItem> items;
    if (FBorderStyle == bsDialog) {
        items.push_back(item(SC_MOVE, "&Move", state != wsMaximized));
    } else {
        items.push_back(item(SC_RESTORE, "&Restore", state != wsNormal));
        items.push_back(item(SC_MOVE, "&Move", state != wsMaximized));
        items.push_back(item(SC_SIZE, "&Size", resizable && state == wsNormal));
        if (FBorderIcons.Contains(biMinimize))
            items.push_back(item(SC_MINIMIZE, "Mi&nimize", state != wsMinimized));
        if (FBorderIcons.Contains(biMaximize))
            items.push_back(item(SC_MAXIMIZE, "Ma&ximize", state != wsMaximized));
    }
    items.push_back(TSystemMenuItem{});
    items.push_back(item(SC_CLOSE, "&Close\tAlt+F4", true));
    return items;
}

void TCustomForm::ownSizeGiven(int AWidth, int AHeight)
{
    if (FOwnSize.X > 0 && (AWidth != FFittedSize.X || AHeight != FFittedSize.Y))
        FOwnSize = FFittedSize = TPoint{0, 0};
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
            FCaptionPress = true;
            FCaptionPressAt = PointFromLParam(Message.LParam);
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

// ------------------------------------------------------------ TApplication

namespace {
char programName[] = "vorlane";
}

TApplication::TApplication(TComponent* AOwner)
    : TComponent(AOwner), FIcon(std::make_unique<TIcon>()), FHintTimer(std::make_unique<QTimer>())
{
    FHintTimer->setSingleShot(true);
    QObject::connect(FHintTimer.get(), &QTimer::timeout, [this] { SafeCall([this] { hintTimerExpired(); }); });
    FIcon->OnChange = TNotifyEvent::FromFunction([this](TObject*) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
            QApplication::setWindowIcon(toolkitIcon(FIcon.get()));
    });
    FArgv[0] = programName;
    Application = this;
    Screen = new TScreen(this);  // owned by the application
    SetApplicationExceptionHandler([this](const Exception& E) { exceptionReached(E); });
    SetWakeMainThread([] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [] { SafeCall([] { CheckSynchronize(); }); }, Qt::QueuedConnection);
    });
    // Every form hears of changed system colours, as top-level windows did.
    SetSysColorsChangedHandler([] {
        if (Screen == nullptr)
            return;
        for (int i = 0; i < Screen->FormCount(); ++i)
            PostMessage(Screen->Forms(i)->Handle(), WM_SYSCOLORCHANGE, 0, 0);
    });
    watchPopups();
    watchScreens();
    watchModalWindows();
}

void TApplication::watchModalWindows()
{
    if (FModalHook == 0 && QCoreApplication::instance() != nullptr)
        FModalHook = AddAppEventHook(watchModalWindow);
}

void TApplication::watchScreens()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (FScreenWatch || app == nullptr)
        return;
    FScreenWatch = std::make_unique<QObject>();
    QObject* context = FScreenWatch.get();
    // A screen that shrinks (a laptop leaving its monitor) says so in more
    // than one step (its size, then the work area the window manager
    // publishes again): the forms hear once for the steps that come
    // together, after the toolkit has taken them all in, and again for a
    // later step.
    const auto changed = [this, context] {
        if (FScreensChanged)
            return;
        FScreensChanged = true;
        QMetaObject::invokeMethod(
            context,
            [this] {
                FScreensChanged = false;
                // Each form weighs what the change took from it against
                // the work areas the forms last heard of.
                const std::vector<TRect> before = std::exchange(FWorkAreas, MonitorWorkAreas());
                SafeCall([&before] {
                    if (Screen == nullptr)
                        return;
                    // A form may open or close another as it moves. The
                    // main form moves first: the windows placed beside it
                    // (a conversion's preview) then take their place once,
                    // beside where it now stands.
                    std::vector<TCustomForm*> forms;
                    for (int i = 0; i < Screen->FormCount(); ++i)
                        forms.push_back(Screen->Forms(i));
                    if (const auto main = std::find(forms.begin(), forms.end(), Application->MainForm());
                        main != forms.end())
                        std::rotate(forms.begin(), main, main + 1);
                    for (TCustomForm* form : forms)
                        for (int i = 0; i < Screen->FormCount(); ++i)
                            if (Screen->Forms(i) == form) {
                                form->WorkAreaChanged(before);
                                break;
                            }
                });
            },
            Qt::QueuedConnection);
    };
    const auto watch = [context, changed](QScreen* S) {
        QObject::connect(S, &QScreen::geometryChanged, context, changed);
        QObject::connect(S, &QScreen::availableGeometryChanged, context, changed);
    };
    FWorkAreas = MonitorWorkAreas();
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    QObject::connect(app, &QGuiApplication::screenAdded, context, [watch, changed](QScreen* S) {
        watch(S);
        changed();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, context, changed);
}

void TApplication::watchPopups()
{
    if (FPopupHook != 0 || QCoreApplication::instance() == nullptr)
        return;
    // While a popup (a menu, a drop-down list) holds the pointer, no other
    // window hears it leave; when the popup closes where another window
    // lies, the toolkit tells that one of the pointer's coming but never
    // tells the window it was over before. So every form looks where the
    // pointer is once the popup has gone.
    FPopupHook = AddAppEventHook([](QObject* Receiver, QEvent* E) {
        if (E->type() != QEvent::Hide || !Receiver->isWidgetType())
            return false;
        const auto* w = static_cast<QWidget*>(Receiver);
        if (!w->isWindow() || w->windowType() != Qt::Popup)
            return false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                SafeCall([] {
                    if (Screen == nullptr)
                        return;
                    for (int i = 0; i < Screen->FormCount(); ++i)
                        Screen->Forms(i)->UpdateHotControls();
                });
            },
            Qt::QueuedConnection);
        return false;
    });
}

TApplication::~TApplication()
{
    FScreenWatch.reset();
    RemoveAppEventHook(FPopupHook);
    RemoveAppEventHook(FModalHook);
    FHintTimer->stop();
    FHintControl = nullptr;
    SetWakeMainThread({});
    SetSysColorsChangedHandler({});
    SetApplicationExceptionHandler({});
    DestroyComponents();  // forms first, while Application is still reachable
    Screen = nullptr;
    Application = nullptr;
}

void TApplication::Initialize()
{
    Initialize(FArgc, FArgv);
}

namespace {
void brokenPipeHandler(int) {}
}  // namespace

void TApplication::Initialize(int& Argc, char** Argv)
{
    if (QCoreApplication::instance() != nullptr)
        return;
    // The window system is a socket away. When the server goes between the
    // connection's wait for room and its write, the write would end the
    // process by the broken-pipe signal, silently and with every window
    // alive; with the signal caught the write fails instead, the connection
    // counts as broken and the toolkit ends the program as when it sees
    // the server gone. Caught rather than ignored: programs started from
    // here begin with the default again.
    struct sigaction pipeAction {};
    if (sigaction(SIGPIPE, nullptr, &pipeAction) == 0 && pipeAction.sa_handler == SIG_DFL) {
        pipeAction = {};
        pipeAction.sa_handler = brokenPipeHandler;
        sigemptyset(&pipeAction.sa_mask);
        pipeAction.sa_flags = SA_RESTART;
        sigaction(SIGPIPE, &pipeAction, nullptr);
    }
    // Pixels are pixels: no scaling by the screen's DPI.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    FOwnQtApp = std::make_unique<QApplication>(Argc, Argv);
    // The program makes its application object before the toolkit's: the
    // watches it could not set up then are set up now.
    watchPopups();
    watchScreens();
    watchModalWindows();
}

void TApplication::SetTitle(const String& Value)
{
    // Kept here only: the toolkit appends a display name to every window
    // title, and a form's title is exactly its caption.
    FTitle = Value;
}

namespace {

// The write end of the pipe that carries termination signals into the event
// loop; a signal handler may do no more than write to it.
int signalPipeWrite = -1;

void terminationSignalHandler(int)
{
    const int saved = errno;
    const char byte = 1;
    if (signalPipeWrite >= 0)
        (void)!write(signalPipeWrite, &byte, 1);
    errno = saved;
}

// While the program runs, SIGTERM, SIGINT and SIGHUP end it as the desktop
// logging out does: through the main form's close, so settings are stored.
class TTerminationSignals {
public:
    explicit TTerminationSignals(std::function<void()> OnSignal)
    {
        if (signalPipeWrite >= 0 || pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;  // an outer loop already listens
        signalPipeWrite = FPipe[1];
        FNotifier = std::make_unique<QSocketNotifier>(FPipe[0], QSocketNotifier::Read);
        QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this, OnSignal] {
            char buffer[16];
            while (read(FPipe[0], buffer, sizeof buffer) > 0) {
            }
            SafeCall(OnSignal);
        });
        struct sigaction action {};
        action.sa_handler = terminationSignalHandler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (size_t i = 0; i < std::size(handled); ++i)
            sigaction(handled[i], &action, &FSaved[i]);
        FInstalled = true;
    }
    ~TTerminationSignals()
    {
        if (FInstalled)
            for (size_t i = 0; i < std::size(handled); ++i)
                sigaction(handled[i], &FSaved[i], nullptr);
        FNotifier.reset();
        if (FPipe[0] >= 0) {
            signalPipeWrite = -1;
            close(FPipe[0]);
            close(FPipe[1]);
        }
    }
    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

private:
    static constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};
    int FPipe[2] = {-1, -1};
    struct sigaction FSaved[std::size(handled)] {};
    bool FInstalled = false;
    std::unique_ptr<QSocketNotifier> FNotifier;
};

}  // namespace

void TApplication::Run()
{
    const TTerminationSignals termination([this] { sessionEnding(); });
    if (FMainForm != nullptr && !FTerminated)
        FMainForm->Show();
    while (!FTerminated)
        HandleMessage();
}

void TApplication::sessionEnding()
{
    // The main form closes as when the user closes it (close query, close
    // handlers, stored settings); the program ends even if it refuses.
    if (FMainForm != nullptr)
        FMainForm->Close();
    Terminate();
}

void TApplication::Terminate()
{
    FTerminated = true;
    // The program's own modal loops end at the flag; a dialog of the
    // toolkit's that runs a loop of its own (the file dialog's "File not
    // found" box, its questions) knows nothing of it and would keep the
    // program until someone answered it: each is cancelled, so that the
    // loops around it come back and see the flag.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        std::vector<QPointer<QDialog>> dialogs;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible())
                dialogs.emplace_back(dialog);
        for (const QPointer<QDialog>& dialog : dialogs)
            if (dialog != nullptr && dialog->isVisible())
                dialog->reject();
    }
    // Wakes a loop waiting for events.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    SafeCall([] { CheckSynchronize(); });
}

void TApplication::HandleMessage()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    SafeCall([] { CheckSynchronize(); });
}

void TApplication::HandleException(TObject*)
{
    HandleCurrentException();
}

void TApplication::exceptionReached(const Exception& E)
{
    // The silent exception ends an operation without a word.
    if (dynamic_cast<const EAbort*>(&E) != nullptr)
        return;
    if (OnException) {
        OnException(this, E);
        return;
    }
    ShowException(E);
}

void TApplication::ShowException(const Exception& E)
{
    if (FShowingException)
        return;  // an exception while one is shown is not shown again
    FShowingException = true;
    SafeCall([&] {
        String text = E.Message();
        if (!text.isEmpty() && !text.endsWith(QChar('.')))
            text += QChar('.');
        DialogService()->MessageBox(text, FTitle, MB_OK | MB_ICONSTOP);
    });
    FShowingException = false;
}

void TApplication::SetIcon(const TIcon* Value)
{
    FIcon->Assign(Value);
}

// ------------------------------------------------------------------ hints

String GetShortHint(const String& Hint)
{
    const qsizetype bar = Hint.indexOf(u'|');
    return bar < 0 ? Hint : Hint.left(bar);
}

String GetLongHint(const String& Hint)
{
    const qsizetype bar = Hint.indexOf(u'|');
    return bar < 0 ? Hint : Hint.mid(bar + 1);
}

namespace {

// A control shows hints when it or a parent has ShowHint set (children
// follow their parent's setting, as they do by default).
bool showsHint(const TControl* Control)
{
    for (const TControl* c = Control; c != nullptr; c = c->Parent())
        if (c->ShowHint())
            return true;
    return false;
}

// The control's hint, or the nearest parent's when its own is empty.
String hintOf(const TControl* Control)
{
    for (const TControl* c = Control; c != nullptr; c = c->Parent())
        if (!c->Hint().isEmpty())
            return c->Hint();
    return String();
}

// The pointer's height below its hot spot: hints show under the arrow.
constexpr int cursorHeight = 20;

}  // namespace

void TApplication::SetShowHint(bool Value)
{
    if (FShowHint == Value)
        return;
    FShowHint = Value;
    if (!Value) {
        CancelHint();
        FHintWindow.reset();
    }
}

void TApplication::setHintControl(TControl* Control)
{
    if (FHintControl == Control)
        return;
    if (FHintControl != nullptr)
        FHintControl->RemoveFreeNotification(this);
    FHintControl = Control;
    if (Control != nullptr)
        Control->FreeNotification(this);
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FHintControl) {
        FHintControl = nullptr;
        FHintTimer->stop();
        FHintTimerKind = htNone;
        HideHint();
        FHintActive = false;
    }
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message)
{
    if (!FShowHint || Control == nullptr)
        return;
    if (Message.Msg != WM_MOUSEMOVE) {
        // A click ends the hint; it shows again only after the pointer left.
        if (FHintControl != nullptr) {
            FHintTimer->stop();
            FHintTimerKind = htNone;
            HideHint();
            FHintActive = false;
            FHintCursorRect = Control == FHintControl ? Control->ClientRect() : TRect();
        }
        return;
    }
    const TPoint p = PointFromLParam(Message.LParam);
    FHintMousePos = Control->ClientToScreen(p);
    if (!showsHint(Control) || Control->ComponentState().Contains(csDesigning)) {
        CancelHint();
        return;
    }
    if (Control == FHintControl && FHintCursorRect.Contains(p))
        return;
    const bool wasActive = FHintActive;
    CancelHint();
    FHintActive = wasActive;
    setHintControl(Control);
    FHintCursorRect = Control->ClientRect();
    startHintTimer(wasActive ? FHintShortPause : FHintPause, htShow);
}

void TApplication::startHintTimer(int Milliseconds, THintTimer Kind)
{
    FHintTimerKind = Kind;
    FHintTimer->start(std::max(0, Milliseconds));
}

void TApplication::hintTimerExpired()
{
    const THintTimer kind = FHintTimerKind;
    FHintTimerKind = htNone;
    switch (kind) {
    case htShow: case htReshow: ActivateHint(FHintMousePos); break;
    case htHide: HideHint(); FHintActive = false; break;
    default: break;
    }
}

void TApplication::ActivateHint(TPoint CursorPos)
{
    if (FHintControl == nullptr || !FShowHint)
        return;
    FHintMousePos = CursorPos;
    THintInfo info;
    info.HintControl = FHintControl;
    info.HintPos = TPoint{CursorPos.X, CursorPos.Y + cursorHeight};
    info.HintMaxWidth = Screen != nullptr ? Screen->Width() : 1024;
    info.HintColor = FHintColor;
    info.CursorRect = FHintControl->ClientRect();
    info.CursorPos = FHintControl->ScreenToClient(CursorPos);
    info.HideTimeout = FHintHidePause;
    info.HintStr = GetShortHint(hintOf(FHintControl));
    bool canShow = FHintControl->Perform(CM_HINTSHOW, 0, LPARAM(&info)) == 0;
    if (canShow && OnShowHint)
        OnShowHint(info.HintStr, canShow, info);
    if (FHintControl == nullptr)
        return;  // the control went away while asked
    FHintCursorRect = info.CursorRect;
    FHintActive = canShow && !info.HintStr.isEmpty();
    if (!FHintActive) {
        HideHint();
        return;
    }
    if (!FHintWindow)
        FHintWindow = std::make_unique<THintWindow>(nullptr);
    FHintWindow->SetColor(info.HintColor);
    TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    OffsetRect(r, info.HintPos.X, info.HintPos.Y);
    FHintWindow->ActivateHintData(r, info.HintStr, info.HintData);
    if (info.ReshowTimeout > 0)
        startHintTimer(info.ReshowTimeout, htReshow);
    else if (info.HideTimeout > 0)
        startHintTimer(info.HideTimeout, htHide);
}

void TApplication::CancelHint()
{
    if (FHintControl == nullptr && !FHintActive)
        return;
    HideHint();
    FHintTimer->stop();
    FHintTimerKind = htNone;
    setHintControl(nullptr);
    FHintActive = false;
    FHintCursorRect = TRect();
}

void TApplication::HideHint()
{
    if (FHintWindow && FHintWindow->HandleAllocated())
        FHintWindow->ReleaseHandle();
}

// -------------------------------------------------------------- THintWindow

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetVisible(false);
    SetColor(clInfoBk);
    Font()->SetColor(clInfoText);
}

THintWindow::~THintWindow() = default;

std::unique_ptr<QWidget> THintWindow::CreateWidget(QWidget*)
{
    auto w = std::make_unique<TToolkitWidget<QWidget>>(this, nullptr);
    // A hint lies over what it explains, often under the pointer: it takes
    // no pointer input, so the window below keeps the pointer (and its hint).
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                      Qt::WindowTransparentForInput);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}

void THintWindow::UpdateWidget()
{
    TCustomControl::UpdateWidget();
    if (HandleAllocated())
        Widget()->setVisible(Visible());
}

namespace {
constexpr uint32_t hintTextFlags = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const String& AHint, void*)
{
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(Font());
    TRect r = Rect(0, 0, std::max(1, MaxWidth), 0);
    measure.Canvas()->TextRect(r, AHint, hintTextFlags | DT_CALCRECT);
    // Text margins plus the one-pixel border on each side.
    r.Right += 6 + 2;
    r.Bottom += 2 + 2;
    return r;
}

void THintWindow::ActivateHint(TRect Rect, const String& AHint)
{
    SetCaption(AHint);
    if (Screen != nullptr) {
        const int w = Rect.Width(), h = Rect.Height();
        const int right = Screen->DesktopLeft() + Screen->DesktopWidth();
        const int bottom = Screen->DesktopTop() + Screen->DesktopHeight();
        if (Rect.Right > right)
            OffsetRect(Rect, right - Rect.Right, 0);
        if (Rect.Bottom > bottom)
            OffsetRect(Rect, 0, bottom - Rect.Bottom);
        if (Rect.Left < Screen->DesktopLeft())
            OffsetRect(Rect, Screen->DesktopLeft() - Rect.Left, 0);
        if (Rect.Top < Screen->DesktopTop())
            OffsetRect(Rect, 0, Screen->DesktopTop() - Rect.Top);
        Rect.Right = Rect.Left + w;
        Rect.Bottom = Rect.Top + h;
    }
    SetBoundsRect(Rect);
    SetVisible(true);
    Widget()->raise();
    Invalidate();
}

void THintWindow::ActivateHintData(const TRect& Rect, const String& AHint, void*)
{
    ActivateHint(Rect, AHint);
}

void THintWindow::ReleaseHandle()
{
    SetVisible(false);
    DestroyWidget();
}

void THintWindow::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    canvas->Brush()->SetColor(clWindowFrame);
    canvas->FrameRect(r);
    r.Left += 3;
    r.Top += 2;
    r.Right -= 1;
    r.Bottom -= 1;
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextRect(r, Caption(), hintTextFlags);
}

IDialogService* TApplication::DialogService() const
{
    if (FDialogService != nullptr)
        return FDialogService;
    if (!FDefaultDialogs)
        const_cast<TApplication*>(this)->FDefaultDialogs = CreateDefaultDialogService();
    return FDefaultDialogs.get();
}

// ----------------------------------------------------------------- TScreen

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

int TScreen::Width() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s != nullptr ? s->geometry().width() : 0;
}

int TScreen::Height() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s != nullptr ? s->geometry().height() : 0;
}

namespace {
QRect desktopRect()
{
    QRect r;
    for (const QScreen* s : QGuiApplication::screens())
        r = r.united(s->geometry());
    return r;
}
}  // namespace

int TScreen::DesktopLeft() const { return desktopRect().x(); }
int TScreen::DesktopTop() const { return desktopRect().y(); }
int TScreen::DesktopWidth() const { return desktopRect().width(); }
int TScreen::DesktopHeight() const { return desktopRect().height(); }

int TScreen::MonitorIndexFromPoint(TPoint P) const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i)
        if (screens[i]->geometry().contains(P.X, P.Y))
            return i;
    return -1;
}

TRect GetMonitorWorkArea(TPoint P)
{
    const QScreen* nearest = nullptr;
    qint64 best = -1;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        const qint64 dx = P.X < g.left() ? g.left() - P.X : P.X > g.right() ? P.X - g.right() : 0;
        const qint64 dy = P.Y < g.top() ? g.top() - P.Y : P.Y > g.bottom() ? P.Y - g.bottom() : 0;
        if (const qint64 d = dx * dx + dy * dy; best < 0 || d < best) {
            best = d;
            nearest = s;
        }
    }
    if (nearest == nullptr)
        nearest = QGuiApplication::primaryScreen();
    if (nearest == nullptr)
        return Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const QRect a = nearest->availableGeometry();
    return Rect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height());
}

std::vector<TRect> MonitorWorkAreas()
{
    std::vector<TRect> areas;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect a = s->availableGeometry();
        areas.push_back(Rect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height()));
    }
    return areas;
}

std::optional<TRect> WorkAreaToMoveInto(const TRect& Outer, const std::vector<TRect>& Before,
                                        const std::vector<TRect>& After)
{
    if (Outer.IsEmpty() || After.empty())
        return std::nullopt;
    const auto toolkitRect = [](const TRect& R) { return QRect(R.Left, R.Top, R.Width(), R.Height()); };
    const QRegion window(toolkitRect(Outer));
    const auto within = [&](const std::vector<TRect>& Areas) {
        QRegion all;
        for (const TRect& a : Areas)
            if (!a.IsEmpty())
                all += toolkitRect(a);
        return window.intersected(all);
    };
    const QRegion now = within(After);
    if (window.subtracted(now).isEmpty() || within(Before).subtracted(now).isEmpty())
        return std::nullopt;
    const TRect* best = nullptr;
    qint64 most = 0;
    for (const TRect& a : After) {
        const QRect part = toolkitRect(a).intersected(toolkitRect(Outer));
        if (const qint64 size = qint64(part.width()) * part.height(); !part.isEmpty() && size > most) {
            most = size;
            best = &a;
        }
    }
    if (best == nullptr) {
        const TPoint c = Outer.CenterPoint();
        qint64 nearest = -1;
        for (const TRect& a : After) {
            const qint64 dx = c.X < a.Left ? a.Left - c.X : c.X >= a.Right ? c.X - a.Right + 1 : 0;
            const qint64 dy = c.Y < a.Top ? a.Top - c.Y : c.Y >= a.Bottom ? c.Y - a.Bottom + 1 : 0;
            if (const qint64 d = dx * dx + dy * dy; !a.IsEmpty() && (nearest < 0 || d < nearest)) {
                nearest = d;
                best = &a;
            }
        }
    }
    if (best == nullptr)
        return std::nullopt;
    return *best;
}

void TScreen::SetCursor(TCursor Value)
{
    if (FCursor == Value)
        return;
    if (FCursor != crDefault)
        QGuiApplication::restoreOverrideCursor();
    FCursor = Value;
    if (Value != crDefault)
        QGuiApplication::setOverrideCursor(ScreenCursor(Value));
}
