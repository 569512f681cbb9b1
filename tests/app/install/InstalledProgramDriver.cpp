// Loaded into the installed program (LD_PRELOAD) by the install test: it
// does what a user does, with the toolkit's own input events. It drops the
// clip named by VORLANE_DRIVE_CLIP on the job list, presses OK in the
// options dialog and Convert on the tool bar, waits until the output in
// VORLANE_DRIVE_OUTPUT is written whole, and closes the window. It also keeps
// every library the program loads loaded to the end (see dlclose below).
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

QWidget* window(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            return w;
    return nullptr;
}

void click(QWidget* target, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void drop(QWidget* target, const QString& file)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
}

// One step per tick: the drop runs the options dialog modally, and the
// ticks go on inside its loop. VORLANE_DRIVE_TRACE prints each tick.
class Driver {
public:
    Driver()
    {
        FClock.start();
        QObject::connect(&FTimer, &QTimer::timeout, [this] { tick(); });
        FTimer.start(100);
    }

private:
    void tick()
    {
        if (FClock.elapsed() > 120000) {
            std::fprintf(stderr, "driver: gave up at step %d\n", FStep);
            QCoreApplication::exit(3);
            return;
        }
        if (qEnvironmentVariableIsSet("VORLANE_DRIVE_TRACE")) {
            QStringList names;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    names << w->objectName();
            std::fprintf(stderr, "driver: %lld step %d, windows %s\n", FClock.elapsed(), FStep, qPrintable(names.join(u' ')));

        }
        switch (FStep) {
        case 0:  // the window is up and its deferred start-up has run: it made the output folder
            if (QWidget* main = window("frmMain");
                main != nullptr && QFileInfo(qEnvironmentVariable("VORLANE_DRIVE_OUTPUT")).isDir()) {
                if (QWidget* list = main->findChild<QWidget*>(QStringLiteral("lvFiles"))) {
                    FStep = 1;
                    // From the event loop: the drop runs the dialog's own
                    // loop, and a timer does not tick inside its own call.
                    QTimer::singleShot(0, list, [list] { drop(list, qEnvironmentVariable("VORLANE_DRIVE_CLIP")); });
                }
            }
            break;
        case 1:
            if (QWidget* options = window("frmOption"))
                if (QWidget* ok = options->findChild<QWidget*>(QStringLiteral("btnOk"))) {
                    FStep = 2;
                    click(ok, QPoint(ok->width() / 2, ok->height() / 2));
                }
            break;
        case 2:  // Convert: the fourth button of the tool bar's first row
            if (window("frmOption") == nullptr)
                if (QWidget* main = window("frmMain"))
                    if (QWidget* bar = main->findChild<QWidget*>(QStringLiteral("ToolBar1"))) {
                        FStep = 3;
                        click(bar, QPoint(3 * 80 + 40, 2 + 34));
                    }
            break;
        case 3: {  // the output whole: it takes its name once written, the partial file (a dot name) gone
            const QDir folder(qEnvironmentVariable("VORLANE_DRIVE_OUTPUT"));
            const bool named = !folder.entryList({QStringLiteral("*.mpg")}, QDir::Files).isEmpty();
            const bool partial = !folder.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty();
            if (named && !partial) {
                FStep = 4;
                if (QWidget* main = window("frmMain"))
                    main->close();
            }
            break;
        }
        default:
            break;
        }
    }

    QTimer FTimer;
    QElapsedTimer FClock;
    int FStep = 0;
};

void startDriver()
{
    if (qEnvironmentVariableIsEmpty("VORLANE_DRIVE_CLIP"))
        return;
    // Lives as long as the application; made once it exists.
    auto* driver = new Driver;
    QObject::connect(qApp, &QObject::destroyed, [driver] { delete driver; });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)

// Closing a library does nothing in the driven program: in the address
// sanitizer's build the leak check runs at exit, and a block allocated by
// a library closed before then has no module name left in its report, so
// no suppression can match it and no reader can tell whose it is. Standing
// first in the preload list, this definition is the one every library and
// the program call.
extern "C" int dlclose(void*)
{
    return 0;
}
