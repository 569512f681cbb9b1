#include "tests/harness/XPointer.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <vector>

#ifdef VORLANE_HAVE_XCB
#include <X11/extensions/XI2.h>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>
#endif

#include "tests/harness/RunTool.h"
#include "tests/harness/XServerView.h"

namespace xpointer {

namespace {
QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdotool"));
}

// A window manager pairs two presses into a double click by their times
// alone, wherever they fall: fluxbox shades the window whose title bar
// takes the second. The longest interval among the managers the tests run
// under (openbox's) bounds them all.
constexpr qint64 ManagersDoubleClickMs = 500;

// Since the harness last pressed the left button (a press or a click);
// invalid before the first.
QElapsedTimer& sinceLastPress()
{
    static QElapsedTimer since;
    return since;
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
    // A press that starts a drag is one of its own, as a hand's is: a
    // manager must not pair it with the press before (the last of a drag
    // that ended a moment ago, on a fast machine).
    QElapsedTimer& since = sinceLastPress();
    if (since.isValid())
        WaitFor([&since] { return since.elapsed() > ManagersDoubleClickMs; });
    const bool pressed = Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    since.start();
    return pressed;
}

bool Release()
{
    return Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

bool Click(int Count)
{
    const bool clicked = Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(Count),
                                  QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
    sinceLastPress().start();
    return clicked;
}

#ifdef VORLANE_HAVE_XCB
namespace {
// The left presses of the pointer anywhere on the screen, as the X server
// reports them, with the server's time of each: the time the toolkit pairs
// two presses into a double click by. They are read on a connection of the
// test's own through the input extension's raw events, which the server
// sends beside the presses it delivers: the window pressed may belong to
// the program started as its own process, and only one client may take
// the presses of a window.
class TServerPresses {
public:
    TServerPresses() : FConnection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(FConnection) != 0)
            return;
        const char name[] = "XInputExtension";
        xcb_query_extension_reply_t* extension =
            xcb_query_extension_reply(FConnection, xcb_query_extension(FConnection, sizeof name - 1, name), nullptr);
        if (extension == nullptr)
            return;
        const bool present = extension->present != 0;
        FOpcode = extension->major_opcode;
        free(extension);
        // The version first: the server takes no other request of the
        // extension's second version before it; raw events reach every
        // client that asks from 2.1 on.
        constexpr uint8_t queryVersion = 47, selectEvents = 46;
        std::vector<uint8_t> version(8, 0);
        put16(version, 4, 2);
        put16(version, 6, 2);
        if (!present || !send(queryVersion, version, false))
            return;
        // Raw presses of every device the pointer follows, on the root
        // window: one mask, of one four-byte unit.
        std::vector<uint8_t> select(20, 0);
        put32(select, 4, xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root);
        put16(select, 8, 1);
        put16(select, 12, XIAllMasterDevices);
        put16(select, 14, 1);
        select[16 + XI_RawButtonPress / 8] = uint8_t(1u << (XI_RawButtonPress % 8));
        FReady = send(selectEvents, select, true);
    }
    ~TServerPresses() { xcb_disconnect(FConnection); }
    TServerPresses(const TServerPresses&) = delete;
    TServerPresses& operator=(const TServerPresses&) = delete;

    // False when the server cannot report them (no input extension of the
    // version needed).
    bool Ready() const { return FReady; }
    // The server's times of the left presses it has reported so far.
    const std::vector<uint32_t>& Presses()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection)) {
            // A raw event: the extension's generic event, its type at byte
            // 8, the server's time at 12, the button at 16.
            const auto* bytes = reinterpret_cast<const uint8_t*>(event);
            uint16_t type = 0;
            uint32_t time = 0, button = 0;
            std::memcpy(&type, bytes + 8, 2);
            std::memcpy(&time, bytes + 12, 4);
            std::memcpy(&button, bytes + 16, 4);
            if ((event->response_type & 0x7f) == XCB_GE_GENERIC && bytes[1] == FOpcode && type == XI_RawButtonPress
                && button == 1)
                FPresses.push_back(time);
            free(event);
        }
        return FPresses;
    }

private:
    static void put16(std::vector<uint8_t>& Request, size_t At, uint16_t Value)
    {
        std::memcpy(Request.data() + At, &Value, 2);
    }
    static void put32(std::vector<uint8_t>& Request, size_t At, uint32_t Value)
    {
        std::memcpy(Request.data() + At, &Value, 4);
    }
    // Sends the extension's request Minor (its bytes, the first four left to
    // fill) and waits for its reply, or with Void for the server to have
    // taken it; false on an error.
    bool send(uint8_t Minor, std::vector<uint8_t>& Request, bool Void)
    {
        Request[1] = Minor;
        iovec parts[3] = {};
        parts[2].iov_base = Request.data();
        parts[2].iov_len = Request.size();
        xcb_protocol_request_t request = {1, nullptr, FOpcode, uint8_t(Void ? 1 : 0)};
        const unsigned sequence = xcb_send_request(FConnection, XCB_REQUEST_CHECKED, parts + 2, &request);
        if (sequence == 0)
            return false;
        xcb_generic_error_t* error = nullptr;
        if (Void) {
            error = xcb_request_check(FConnection, xcb_void_cookie_t{sequence});
        } else {
            void* reply = xcb_wait_for_reply(FConnection, sequence, &error);
            const bool answered = reply != nullptr;
            free(reply);
            if (!answered && error == nullptr)
                return false;
        }
        const bool ok = error == nullptr;
        free(error);
        return ok;
    }

    xcb_connection_t* FConnection;
    uint8_t FOpcode = 0;
    bool FReady = false;
    std::vector<uint32_t> FPresses;
};
}  // namespace
#endif

bool DoubleClick()
{
    const auto interval = uint32_t(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    for (int attempt = 0; attempt < 5; ++attempt) {
#ifdef VORLANE_HAVE_XCB
        TServerPresses presses;
#endif
        QElapsedTimer took;
        took.start();
        if (!Click(2))
            return false;
#ifdef VORLANE_HAVE_XCB
        // Both presses as the server timed them; they come as soon as the
        // server has taken xdotool's clicks.
        const bool both = presses.Ready() && WaitFor([&presses] { return presses.Presses().size() >= 2; });
#endif
        // What the presses brought to a window of this process, all in.
        Drain();
#ifdef VORLANE_HAVE_XCB
        if (!both) {
            qInfo("double click: %lld ms, the presses' times unknown", static_cast<long long>(took.elapsed()));
            return true;
        }
        const uint32_t apart = presses.Presses()[1] - presses.Presses()[0];
        qInfo("double click: %lld ms, the presses %u ms apart", static_cast<long long>(took.elapsed()), apart);
        if (apart < interval)
            return true;
        qWarning("the double click came as two clicks %u ms apart; sent again", apart);
        // No press of the next pair may pair with the last of this one.
        QElapsedTimer since;
        since.start();
        WaitFor([&] { return uint32_t(since.elapsed()) > interval; });
#else
        return true;
#endif
    }
    return false;
}

}  // namespace xpointer
