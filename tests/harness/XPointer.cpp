#include "tests/harness/XPointer.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <vector>

#ifdef VORLANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "tests/harness/RunTool.h"
#include "tests/harness/XServerView.h"

namespace xpointer {

namespace {
QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdotool"));
}
}  // namespace

QString Unavailable()
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return QStringLiteral("needs an X server");
    if (program().isEmpty())
        return QStringLiteral("needs xdotool");
    return QString();
}

bool WaitFor(const std::function<bool()>& Condition, int TimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!Condition()) {
        if (clock.elapsed() > TimeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

#ifdef VORLANE_HAVE_XCB
namespace {
// Counts the property changes of one window the program's connection reads.
class TMarkWatch : public QAbstractNativeEventFilter {
public:
    explicit TMarkWatch(xcb_window_t Window) : FWindow(Window) {}
    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override
    {
        if (Type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(Message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<const xcb_property_notify_event_t*>(event)->window == FWindow)
            Seen = true;
        return false;
    }
    bool Seen = false;

private:
    xcb_window_t FWindow;
};
}  // namespace
#endif

bool Drain()
{
#ifdef VORLANE_HAVE_XCB
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 != nullptr && x11->connection() != nullptr) {
        // The mark: a property set on a window of the test's own, unmapped,
        // on the program's connection. The server reports the change behind
        // every event it sent before, and the program reads them in order.
        xcb_connection_t* c = x11->connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_window_t window = xcb_generate_id(c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, 0, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &mask);
        TMarkWatch watch(window);
        QCoreApplication::instance()->installNativeEventFilter(&watch);
        const char mark = 'm';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1, &mark);
        xcb_flush(c);
        const bool back = WaitFor([&watch] { return watch.Seen; });
        QCoreApplication::instance()->removeNativeEventFilter(&watch);
        xcb_destroy_window(c, window);
        xcb_flush(c);
        // The window system's events read with the mark are delivered in
        // the next rounds, and what their handlers posted after them.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        return back;
    }
#endif
    QApplication::processEvents();
    return true;
}

bool WaitPlaced(QWidget* Window)
{
    const xview::TXServer server;
    const bool placed = WaitFor([&] {
        const xview::TWindow shown = server.Window(uint32_t(Window->winId()));
        return shown.Viewable && shown.Area == QRect(Window->mapToGlobal(QPoint(0, 0)), Window->size());
    });
    return Drain() && placed;
}

bool Xdotool(const QStringList& Arguments)
{
    QApplication::processEvents();
    const bool ok = vorlane::test::RunTool(program(), Arguments).ExitCode == 0;
    QApplication::processEvents();
    return ok;
}

bool MoveTo(QPoint Screen)
{
    return Xdotool({QStringLiteral("mousemove"), QString::number(Screen.x()), QString::number(Screen.y())})
           && WaitFor([Screen] { return QCursor::pos() == Screen; });
}

bool Press()
{
    return Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
}

bool Release()
{
    return Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

bool Click(int Count)
{
    return Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(Count),
                    QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
}

namespace {
// The left presses and double clicks the program's windows receive, with
// the X server's time of each: the time the toolkit pairs presses by.
class TPressWatch : public QObject {
public:
    TPressWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~TPressWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    TPressWatch(const TPressWatch&) = delete;
    TPressWatch& operator=(const TPressWatch&) = delete;

    bool eventFilter(QObject* Receiver, QEvent* Event) override
    {
        // A window receives each press once; its widgets may pass it on.
        if (!Receiver->isWindowType())
            return false;
        if (Event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
            Paired = true;
        else if (Event->type() == QEvent::MouseButtonPress
                 && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton)
            Presses.push_back(static_cast<QMouseEvent*>(Event)->timestamp());
        return false;
    }

    std::vector<quint64> Presses;
    bool Paired = false;
};
}  // namespace

bool DoubleClick()
{
    const auto interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    for (int attempt = 0; attempt < 5; ++attempt) {
        TPressWatch watch;
        if (!Click(2))
            return false;
        // Both presses in, when they reach this process at all.
        WaitFor([&watch] { return watch.Paired || watch.Presses.size() >= 2; });
        Drain();
        const bool split = !watch.Paired && watch.Presses.size() >= 2
                           && watch.Presses[1] - watch.Presses[0] >= interval;
        if (!split)
            return true;
        qWarning("the double click came as two clicks %llu ms apart; sent again",
                 static_cast<unsigned long long>(watch.Presses[1] - watch.Presses[0]));
        QElapsedTimer since;
        since.start();
        WaitFor([&] { return quint64(since.elapsed()) > interval; });
    }
    return false;
}

}  // namespace xpointer
