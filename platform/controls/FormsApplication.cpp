// FormsApplication.cpp - the application object: the event loop and the
// main-thread queue of the threads, the watches it keeps over every form
// (screens changing, popups closing, toolkit dialogs going modal), the end
// of the program by the user, a signal or the session, and its exceptions.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

#include "platform/controls/AppEventHooks.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/FormsPrivate.h"
#include "platform/controls/WindowManager.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Thread.h"

using namespace FormsPrivate;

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
    // Under a Wayland compositor a click on a window that a modal dialog
    // blocks makes that window the active one, and the keys the user then
    // types for the dialog (Escape) reach a window that swallows them. The
    // dialog takes the keyboard back, as the toolkit has it do on X.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (FModalFocusWatch || app == nullptr || !CompositorPlacesWindows())
        return;
    FModalFocusWatch = std::make_unique<QObject>();
    QObject::connect(app, &QGuiApplication::focusWindowChanged, FModalFocusWatch.get(), [](QWindow* Focus) {
        QWidget* modal = QApplication::activeModalWidget();
        if (Focus == nullptr || modal == nullptr || modal->windowHandle() == nullptr
            || QApplication::activePopupWidget() != nullptr)
            return;
        // A window the dialog leads to (a box it opened) is not blocked; a
        // window-modal dialog blocks only the windows it stands over.
        for (const QWindow* up = Focus; up != nullptr; up = up->transientParent())
            if (up == modal->windowHandle())
                return;
        bool blocked = modal->windowModality() == Qt::ApplicationModal;
        for (const QWindow* up = modal->windowHandle()->transientParent(); up != nullptr && !blocked;
             up = up->transientParent())
            blocked = up == Focus;
        if (!blocked)
            return;
        QMetaObject::invokeMethod(
            modal,
            [dialog = QPointer<QWidget>(modal)] {
                if (dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog)
                    ActivateWindow(dialog);
            },
            Qt::QueuedConnection);
    });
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
    FModalFocusWatch.reset();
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
    // The program counts in pixels of 96 DPI; the toolkit scales them to
    // the desktop's scale (Xft.dpi, the Wayland output's, the user's own
    // QT_SCALE_FACTOR or QT_ENABLE_HIGHDPI_SCALING), 150 % as well as 200 %,
    // unless the user asked for a rounding of their own.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR_ROUNDING_POLICY"))
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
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

IDialogService* TApplication::DialogService() const
{
    if (FDialogService != nullptr)
        return FDialogService;
    if (!FDefaultDialogs)
        const_cast<TApplication*>(this)->FDefaultDialogs = CreateDefaultDialogService();
    return FDefaultDialogs.get();
}
