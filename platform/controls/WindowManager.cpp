#include "platform/controls/WindowManager.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <utility>
#if defined(VORLANE_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace {

#if defined(VORLANE_HAVE_XCB)
template <class T>
std::unique_ptr<T, void (*)(void*)> owned(T* Reply)
{
    return std::unique_ptr<T, void (*)(void*)>(Reply, std::free);
}
#endif

}  // namespace

xcb_connection_t* XConnection()
{
#if defined(VORLANE_HAVE_XCB)
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
#else
    return nullptr;
#endif
}

bool WindowManagerManages(WId Window)
{
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    if (c == nullptr || Window == 0)
        return false;
    const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(Window)), nullptr));
    static constexpr char name[] = "_NET_SUPPORTING_WM_CHECK";
    const auto atom = owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr));
    if (!tree || !atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const auto checkOf = [&](xcb_window_t W) {
        const auto p = owned(xcb_get_property_reply(c, xcb_get_property(c, 0, W, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!p || p->type != XCB_ATOM_WINDOW || p->format != 32 || xcb_get_property_value_length(p.get()) < 4)
            return xcb_window_t(0);
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(p.get()));
    };
    const xcb_window_t check = checkOf(tree->root);
    return check != 0 && checkOf(check) == check;
#else
    (void)Window;
    return false;
#endif
}

bool PointerButtonDown()
{
#if defined(VORLANE_HAVE_XCB)
    if (xcb_connection_t* c = XConnection(); c != nullptr) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (screen != nullptr) {
            const auto pointer = owned(xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr));
            if (pointer) {
                constexpr uint16_t buttons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3
                                             | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
                return (pointer->mask & buttons) != 0;
            }
        }
    }
#endif
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}

struct TWindowManagerStateWatch::TFilter : QAbstractNativeEventFilter {
    explicit TFilter(std::function<QWidget*()> Window) : FWindow(std::move(Window)) {}

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override
    {
#if defined(VORLANE_HAVE_XCB)
        if (EventType != "xcb_generic_event_t" || Message == nullptr)
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(Message);
        if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* p = static_cast<const xcb_property_notify_event_t*>(Message);
        if (p->state != XCB_PROPERTY_DELETE)
            return false;
        const QWidget* window = FWindow ? FWindow() : nullptr;
        if (window == nullptr || !window->isVisible() || window->internalWinId() != WId(p->window))
            return false;
        xcb_connection_t* c = XConnection();
        if (c == nullptr)
            return false;
        if (FState == XCB_ATOM_NONE) {
            static constexpr char name[] = "_NET_WM_STATE";
            const auto atom = owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr));
            if (!atom)
                return false;
            FState = atom->atom;
        }
        if (p->atom != FState)
            return false;
        xcb_change_property(c, XCB_PROP_MODE_APPEND, p->window, FState, XCB_ATOM_ATOM, 32, 0, nullptr);
        xcb_flush(c);
#else
        (void)EventType;
        (void)Message;
#endif
        return false;  // the toolkit sees the deletion as ever
    }

    std::function<QWidget*()> FWindow;
#if defined(VORLANE_HAVE_XCB)
    xcb_atom_t FState = XCB_ATOM_NONE;
#endif
};

TWindowManagerStateWatch::TWindowManagerStateWatch(std::function<QWidget*()> Window)
    : FFilter(std::make_unique<TFilter>(std::move(Window)))
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installNativeEventFilter(FFilter.get());
}

TWindowManagerStateWatch::~TWindowManagerStateWatch()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(FFilter.get());
}
