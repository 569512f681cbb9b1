/*
 * Compares the window named by an X root window property with one of the program's own, once on
 * request or at each change of that property. The single question gives nullopt when there is no
 * answer, while the watch counts an absent name as not active. The watch installs a native event
 * filter on the application, which asks for its window anew at each change and calls back only
 * when the answer flips. Without VORLANE_HAVE_XCB the filter lets everything pass.
 */
#include "platform/controls/ActiveWindow.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>
#include <utility>

#include "platform/controls/WindowManager.h"
#include "platform/controls/XReply.h"

namespace {

#if defined(VORLANE_HAVE_XCB)
using xreply::owned;

xcb_atom_t activeWindowAtom(xcb_connection_t* C)
{
    static constexpr char name[] = "_NET_ACTIVE_WINDOW";
    // X takes the name by length, so the closing null is left out: sizeof is 19, the length sent
    // 18. The 0 has the server create a name it does not know yet, so a missing atom means the
    // request failed.
    const auto atom = owned(xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, sizeof name - 1, name), nullptr));
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t* C)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(C)).data;
    return screen != nullptr ? screen->root : xcb_window_t(0);
}

// The window the root's property names; nullopt when it is absent.
std::optional<xcb_window_t> namedActive(xcb_connection_t* C, xcb_atom_t Atom)
{
    return xreply::windowNamedBy(C, rootOf(C), Atom);
}
#endif

}  // namespace

std::optional<bool> WindowManagerNamesActive(WId Window)
{
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    if (c == nullptr || Window == 0 || !WindowManagerManages(Window))
        return std::nullopt;
    const std::optional<xcb_window_t> named = namedActive(c, activeWindowAtom(c));
    if (!named)
        return std::nullopt;
    return *named == xcb_window_t(Window);
#else
    (void)Window;
    return std::nullopt;
#endif
}

struct TActiveWindowWatch::TFilter : QAbstractNativeEventFilter {
    TFilter(std::function<QWidget*()> Window, std::function<void(bool)> Changed)
        : FWindow(std::move(Window)), FChanged(std::move(Changed))
    {
    }

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override
    {
#if defined(VORLANE_HAVE_XCB)
        if (EventType != "xcb_generic_event_t" || Message == nullptr)
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(Message);
        // The top bit marks an event another client sent: 0x9C and 0x1C both give 28, the property
        // change.
        if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* p = static_cast<const xcb_property_notify_event_t*>(Message);
        xcb_connection_t* c = XConnection();
        if (c == nullptr || p->window != rootOf(c))
            return false;
        // Asked for once and kept; after a failure the next property change on the root tries
        // again.
        if (FAtom == XCB_ATOM_NONE)
            FAtom = activeWindowAtom(c);
        if (p->atom != FAtom || FAtom == XCB_ATOM_NONE)
            return false;
        const QWidget* window = FWindow ? FWindow() : nullptr;
        // internalWinId, unlike winId, does not force a native window into being. FNamed keeps its
        // last value meanwhile.
        if (window == nullptr || !window->isVisible() || window->internalWinId() == 0)
            return false;
        const std::optional<xcb_window_t> named = namedActive(c, FAtom);
        const bool now = named && *named == xcb_window_t(window->internalWinId());
        if (now != FNamed) {
            // Stored before the call, so an event handled inside FChanged compares with the new
            // state.
            FNamed = now;
            if (FChanged)
                FChanged(now);
        }
#else
        (void)EventType;
        (void)Message;
#endif
        return false;  // the toolkit sees the change as ever
    }

    std::function<QWidget*()> FWindow;
    std::function<void(bool)> FChanged;
    bool FNamed = false;
#if defined(VORLANE_HAVE_XCB)
    xcb_atom_t FAtom = XCB_ATOM_NONE;
#endif
};

TActiveWindowWatch::TActiveWindowWatch(std::function<QWidget*()> Window, std::function<void(bool)> Changed)
    : FFilter(std::make_unique<TFilter>(std::move(Window), std::move(Changed)))
{
    // The application object must exist by now, or the watch never hears an event.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installNativeEventFilter(FFilter.get());
}

TActiveWindowWatch::~TActiveWindowWatch()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(FFilter.get());
}
