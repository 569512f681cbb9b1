#include "platform/controls/WaylandDecoration.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <cstring>
#include <utility>

#if defined(VORLANE_HAVE_WAYLAND_DECORATION)
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include "xdg-decoration-client-protocol.h"
#endif

// The question's record at the compositor, held while the window's native
// window stands: a hidden or destroyed native window takes the compositor's
// record of the window with it, and the question's must not outlive it.
struct TWaylandDecoration::TQuestion : QObject {
    std::function<void()> OnCompositorDraws;
#if defined(VORLANE_HAVE_WAYLAND_DECORATION)
    zxdg_toplevel_decoration_v1* Decoration = nullptr;
#endif

    ~TQuestion() override { withdraw(); }

    void withdraw()
    {
#if defined(VORLANE_HAVE_WAYLAND_DECORATION)
        if (Decoration != nullptr)
            zxdg_toplevel_decoration_v1_destroy(Decoration);
        Decoration = nullptr;
#endif
    }

    // Whoever hides or destroys the native window without destroying the
    // question first: it is withdrawn then, as soon as the window hears.
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Hide
            || (Event->type() == QEvent::PlatformSurface
                && static_cast<QPlatformSurfaceEvent*>(Event)->surfaceEventType()
                       == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed))
            withdraw();
        return false;
    }
};

TWaylandDecoration::TWaylandDecoration(std::unique_ptr<TQuestion> Question) : FQuestion(std::move(Question)) {}

TWaylandDecoration::~TWaylandDecoration() = default;

#if defined(VORLANE_HAVE_WAYLAND_DECORATION)
namespace {

// The compositor's decoration manager, bound on a queue of its own so that
// nothing of the toolkit's is dispatched meanwhile (the window's first
// configure among it, after which the toolkit attaches the first picture);
// nullptr where the compositor has none. Queue takes its events.
zxdg_decoration_manager_v1* bindManager(wl_display* Display, wl_event_queue* Queue)
{
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(Display));
    if (wrapper == nullptr)
        return nullptr;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), Queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    if (registry == nullptr)
        return nullptr;
    uint32_t name = 0;
    static const wl_registry_listener listener{
        .global =
            [](void* Data, wl_registry*, uint32_t Name, const char* Interface, uint32_t) {
                if (std::strcmp(Interface, zxdg_decoration_manager_v1_interface.name) == 0)
                    *static_cast<uint32_t*>(Data) = Name;
            },
        .global_remove = [](void*, wl_registry*, uint32_t) {},
    };
    wl_registry_add_listener(registry, &listener, &name);
    zxdg_decoration_manager_v1* manager = nullptr;
    if (wl_display_roundtrip_queue(Display, Queue) >= 0 && name != 0)
        manager = static_cast<zxdg_decoration_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
    wl_registry_destroy(registry);
    return manager;
}

}  // namespace
#endif

std::unique_ptr<TWaylandDecoration> TWaylandDecoration::Ask(QWindow* Window, TDecorationAsked Asked,
                                                           std::function<void()> OnCompositorDraws)
{
#if defined(VORLANE_HAVE_WAYLAND_DECORATION)
    if (Window == nullptr || Window->handle() == nullptr || !Window->isTopLevel()
        || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (native == nullptr)
        return nullptr;
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    auto* toplevel = static_cast<xdg_toplevel*>(native->nativeResourceForWindow("xdg_toplevel", Window));
    if (display == nullptr || toplevel == nullptr)
        return nullptr;
    wl_event_queue* queue = wl_display_create_queue(display);
    if (queue == nullptr)
        return nullptr;
    zxdg_decoration_manager_v1* manager = bindManager(display, queue);
    std::unique_ptr<TQuestion> question;
    if (manager != nullptr) {
        question = std::make_unique<TQuestion>();
        question->OnCompositorDraws = std::move(OnCompositorDraws);
        // The answer comes on the toolkit's own queue, which the main thread
        // dispatches: made through a wrapper bound to it, the decoration is
        // there from the start, before any event of its can be read.
        auto* onDefault = static_cast<zxdg_decoration_manager_v1*>(wl_proxy_create_wrapper(manager));
        if (onDefault != nullptr) {
            wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(onDefault), nullptr);
            question->Decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(onDefault, toplevel);
            wl_proxy_wrapper_destroy(onDefault);
        }
        // The decoration stands without its manager.
        zxdg_decoration_manager_v1_destroy(manager);
        if (question->Decoration == nullptr)
            question.reset();
    }
    wl_event_queue_destroy(queue);
    if (!question)
        return nullptr;
    static const zxdg_toplevel_decoration_v1_listener listener{
        .configure =
            [](void* Data, zxdg_toplevel_decoration_v1*, uint32_t Mode) {
                if (Mode != ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE)
                    return;
                // Heard inside the client library's dispatch: the program
                // hears it once that is over.
                auto* q = static_cast<TQuestion*>(Data);
                QMetaObject::invokeMethod(
                    q,
                    [q] {
                        if (q->OnCompositorDraws)
                            q->OnCompositorDraws();
                    },
                    Qt::QueuedConnection);
            },
    };
    zxdg_toplevel_decoration_v1_add_listener(question->Decoration, &listener, question.get());
    zxdg_toplevel_decoration_v1_set_mode(question->Decoration, Asked == daByCompositor
                                                                   ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                                                                   : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    Window->installEventFilter(question.get());
    return std::make_unique<TWaylandDecoration>(std::move(question));
#else
    (void)Window;
    (void)Asked;
    (void)OnCompositorDraws;
    return nullptr;
#endif
}
