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
xcb_connection_t* xConnection()
{
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

template <class T>
std::unique_ptr<T, void (*)(void*)> owned(T* Reply)
{
    return std::unique_ptr<T, void (*)(void*)>(Reply, std::free);
}
#endif

}  // namespace

bool PointerButtonDown()
{
#if defined(VORLANE_HAVE_XCB)
    if (xcb_connection_t* c = xConnection(); c != nullptr) {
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
        xcb_connection_t* c = xConnection();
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
