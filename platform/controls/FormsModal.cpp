// FormsModal.cpp - a form shown modally, and the level of the windows that
// stay on top: a modal window, the form's or the toolkit's own, is kept
// above the program's stay-on-top windows (a conversion's preview).
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/FormsPrivate.h"
#include "platform/controls/ToolkitWidget.h"
#include "platform/controls/WindowManager.h"

using namespace FormsPrivate;

namespace {

// A shown window of the program that stays above the ordinary ones (a
// conversion's preview, a modal window raised to their level). Hints,
// popups and drag images stay on top too, but only for a moment.
bool shownStayOnTop(const QWidget* W)
{
    const Qt::WindowType type = W->windowType();
    return W->isVisible() && W->testAttribute(Qt::WA_WState_Created) && W->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
           && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool);
}

}  // namespace

void FormsPrivate::raiseStayOnTopWindows(const QWidget* Except)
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
        ActivateWindow(previous);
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
}  // namespace

bool FormsPrivate::watchModalWindow(QObject* Receiver, QEvent* E)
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
