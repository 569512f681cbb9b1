#include "platform/controls/WindowManager.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include "platform/controls/XReply.h"

#if defined(VORLANE_HAVE_XCB)
using xreply::owned;

namespace {
xcb_atom_t atomNamed(xcb_connection_t* C, const char* Name)
{
    const auto atom = owned(xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, uint16_t(std::strlen(Name)), Name), nullptr));
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}
}  // namespace
#endif

namespace {
// The X server counts in the screen's own pixels, the toolkit in pixels of
// 96 DPI, as the desktop's scale (Xft.dpi, the user's QT_SCALE_FACTOR)
// makes them: what goes between the two is scaled by the window's ratio.
qreal nativeScale(WId Window)
{
    for (const QWindow* w : QGuiApplication::allWindows())
        if (w->handle() != nullptr && w->winId() == Window)
            return w->devicePixelRatio();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

int toToolkit(int Native, qreal Scale)
{
    return int(std::lround(Native / Scale));
}

int toNative(int Logical, qreal Scale)
{
    return int(std::lround(Logical * Scale));
}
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

WId WindowManagerCheck(WId Window)
{
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    if (c == nullptr)
        return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (Window == 0 && screen == nullptr)
        return 0;
    const xcb_window_t asked = Window != 0 ? xcb_window_t(Window) : screen->root;
    const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, asked), nullptr));
    static constexpr char name[] = "_NET_SUPPORTING_WM_CHECK";
    const auto atom = owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr));
    if (!tree || !atom || atom->atom == XCB_ATOM_NONE)
        return 0;
    const auto checkOf = [&](xcb_window_t W) { return xreply::windowNamedBy(c, W, atom->atom).value_or(0); };
    const xcb_window_t check = checkOf(tree->root);
    return check != 0 && checkOf(check) == check ? WId(check) : 0;
#else
    (void)Window;
    return 0;
#endif
}

bool WindowManagerManages(WId Window) { return Window != 0 && WindowManagerCheck(Window) != 0; }

bool CompositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void ActivateWindow(QWidget* Window)
{
    if (Window != nullptr && (!CompositorPlacesWindows() || QGuiApplication::focusWindow() != nullptr))
        Window->activateWindow();
}

bool WindowRegionsCutPictures()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QRect ScreenWorkArea(const QScreen* Screen)
{
    if (Screen == nullptr)
        return QRect();
    const QRect available = Screen->availableGeometry();
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    if (c == nullptr || available != Screen->geometry())
        return available;
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t published = atomNamed(c, "_NET_WORKAREA");
    if (root == nullptr || published == XCB_ATOM_NONE)
        return available;
    if (const auto area = owned(xcb_get_property_reply(
            c, xcb_get_property(c, 0, root->root, published, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        !area || area->type != XCB_ATOM_NONE)
        return available;
    const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, root->root), nullptr));
    if (!tree)
        return available;
    const xcb_atom_t partial = atomNamed(c, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t whole = atomNamed(c, "_NET_WM_STRUT");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    struct TAsked {
        xcb_get_window_attributes_cookie_t Shown;
        xcb_get_property_cookie_t Partial, Whole;
    };
    std::vector<TAsked> asked;
    asked.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        asked.push_back({xcb_get_window_attributes(c, children[i]),
                         xcb_get_property(c, 0, children[i], partial, XCB_ATOM_CARDINAL, 0, 4),
                         xcb_get_property(c, 0, children[i], whole, XCB_ATOM_CARDINAL, 0, 4)});
    // Left, right, top, bottom, in the screen's own pixels.
    uint32_t edge[4] = {0, 0, 0, 0};
    for (const TAsked& a : asked) {
        const auto shown = owned(xcb_get_window_attributes_reply(c, a.Shown, nullptr));
        const auto p = owned(xcb_get_property_reply(c, a.Partial, nullptr));
        const auto w = owned(xcb_get_property_reply(c, a.Whole, nullptr));
        if (!shown || shown->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const xcb_get_property_reply_t* strut = p && p->format == 32 && xcb_get_property_value_length(p.get()) >= 16 ? p.get()
                                                : w && w->format == 32 && xcb_get_property_value_length(w.get()) >= 16 ? w.get()
                                                : nullptr;
        if (strut == nullptr)
            continue;
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(strut));
        for (int i = 0; i < 4; ++i)
            edge[i] = std::max(edge[i], values[i]);
    }
    if (edge[0] == 0 && edge[1] == 0 && edge[2] == 0 && edge[3] == 0)
        return available;
    // The room kept at the edges of the whole X screen, in the toolkit's
    // measure, taken from every monitor it reaches.
    const qreal ratio = Screen->devicePixelRatio() > 0 ? Screen->devicePixelRatio() : 1.0;
    const QRect all = Screen->virtualGeometry();
    const auto scaled = [ratio](uint32_t Pixels) { return int(std::ceil(Pixels / ratio)); };
    const QRect work = all.adjusted(scaled(edge[0]), scaled(edge[2]), -scaled(edge[1]), -scaled(edge[3]));
    const QRect kept = available.intersected(work);
    return kept.isEmpty() ? available : kept;
#else
    return available;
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

bool PointerButtonDownOn(WId Window)
{
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    if (c == nullptr || Window == 0)
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen == nullptr)
        return false;
    const auto pointer = owned(xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr));
    constexpr uint16_t buttons =
        XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    if (!pointer || (pointer->mask & buttons) == 0 || pointer->child == XCB_WINDOW_NONE)
        return false;
    // The window's own top-level one (the manager's frame where it frames
    // it), a few levels up at most.
    xcb_window_t top = xcb_window_t(Window);
    for (int depth = 0; depth < 16; ++depth) {
        const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
        if (!tree || tree->parent == XCB_WINDOW_NONE)
            return false;
        if (tree->parent == tree->root)
            return pointer->child == top;
        top = tree->parent;
    }
    return false;
#else
    (void)Window;
    return QGuiApplication::mouseButtons() != Qt::NoButton;
#endif
}

void SetTransientForGroup(WId Window, bool On)
{
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    if (c == nullptr || Window == 0)
        return;
    const auto w = xcb_window_t(Window);
    if (!On) {
        xcb_delete_property(c, w, XCB_ATOM_WM_TRANSIENT_FOR);
        xcb_flush(c);
        return;
    }
    static constexpr char name[] = "WM_CLIENT_LEADER";
    const auto atom = owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return;
    const std::optional<xcb_window_t> leader = xreply::windowNamedBy(c, w, atom->atom);
    if (!leader || *leader == 0 || *leader == w)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &*leader);
    xcb_flush(c);
#else
    (void)Window;
    (void)On;
#endif
}

void SetSkipTaskbar(WId Window)
{
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    if (c == nullptr || Window == 0)
        return;
    const auto w = xcb_window_t(Window);
    const xcb_atom_t state = atomNamed(c, "_NET_WM_STATE");
    const xcb_atom_t skip = atomNamed(c, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    // Added to the states the window asks already (the toolkit keeps those
    // it finds as it maps the window), once.
    const auto now = owned(xcb_get_property_reply(c, xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (now && now->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(now.get()));
        const int count = xcb_get_property_value_length(now.get()) / 4;
        if (std::find(atoms, atoms + count, skip) != atoms + count)
            return;
    }
    xcb_change_property(c, XCB_PROP_MODE_APPEND, w, state, XCB_ATOM_ATOM, 32, 1, &skip);
    xcb_flush(c);
#else
    (void)Window;
#endif
}

void SortByStacking(std::vector<WId>& Windows)
{
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    if (c == nullptr || Windows.size() < 2)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen == nullptr)
        return;
    const auto top = owned(xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr));
    if (!top)
        return;
    const xcb_window_t* children = xcb_query_tree_children(top.get());
    const int count = xcb_query_tree_children_length(top.get());
    // The root's child that holds the window: its frame, or the window
    // itself where no window manager frames it.
    const auto level = [&](WId Window) {
        xcb_window_t w = xcb_window_t(Window);
        while (w != XCB_WINDOW_NONE) {
            const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
            if (!tree || tree->parent == XCB_WINDOW_NONE)
                return -1;
            if (tree->parent == tree->root)
                break;
            w = tree->parent;
        }
        const xcb_window_t* at = std::find(children, children + count, w);
        return at == children + count ? -1 : int(at - children);
    };
    std::vector<std::pair<int, WId>> levels;
    levels.reserve(Windows.size());
    for (const WId w : Windows)
        levels.emplace_back(level(w), w);
    std::stable_sort(levels.begin(), levels.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    for (std::size_t i = 0; i < levels.size(); ++i)
        Windows[i] = levels[i].second;
#else
    (void)Windows;
#endif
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
        if (p->state != XCB_PROPERTY_DELETE) {
            // Looked at from the loop, once the toolkit has read it too.
            if (!FFullScreenLook) {
                FFullScreenLook = true;
                QTimer::singleShot(0, &FContext, [this] {
                    FFullScreenLook = false;
                    endFullScreenNobodyAsked();
                });
            }
            return false;
        }
        xcb_change_property(c, XCB_PROP_MODE_APPEND, p->window, FState, XCB_ATOM_ATOM, 32, 0, nullptr);
        xcb_flush(c);
#else
        (void)EventType;
        (void)Message;
#endif
        return false;  // the toolkit sees the deletion as ever
    }

    // The program's windows are never full screen: a window manager that
    // makes one so on its own (pekwm takes an undecorated window that
    // covers the screen, as a main window fitted to a screen smaller than
    // its minimum does, for a full-screen one, and stacks it above every
    // other, the modal dialog the program waits on included) is asked to
    // end that state, and the stay-on-top one it added with it.
    void endFullScreenNobodyAsked()
    {
#if defined(VORLANE_HAVE_XCB)
        const QWidget* window = FWindow ? FWindow() : nullptr;
        xcb_connection_t* c = XConnection();
        if (window == nullptr || !window->isVisible() || c == nullptr || window->internalWinId() == 0)
            return;
        const xcb_window_t w = xcb_window_t(window->internalWinId());
        const xcb_atom_t fullScreen = atomNamed(c, "_NET_WM_STATE_FULLSCREEN");
        const xcb_atom_t above = atomNamed(c, "_NET_WM_STATE_ABOVE");
        const auto states =
            owned(xcb_get_property_reply(c, xcb_get_property(c, 0, w, FState, XCB_ATOM_ATOM, 0, 64), nullptr));
        if (!states || states->type != XCB_ATOM_ATOM || states->format != 32 || fullScreen == XCB_ATOM_NONE)
            return;
        const auto* state = static_cast<const xcb_atom_t*>(xcb_get_property_value(states.get()));
        const int count = xcb_get_property_value_length(states.get()) / 4;
        if (std::find(state, state + count, fullScreen) == state + count)
            return;
        const bool onTop = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (screen == nullptr)
            return;
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = w;
        ask.type = FState;
        ask.data.data32[0] = 0;  // remove
        ask.data.data32[1] = fullScreen;
        ask.data.data32[2] = !onTop && std::find(state, state + count, above) != state + count ? above : xcb_atom_t(XCB_ATOM_NONE);
        ask.data.data32[3] = 1;  // asked by the program
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ask));
        xcb_flush(c);
#endif
    }

    std::function<QWidget*()> FWindow;
    QObject FContext;
    bool FFullScreenLook = false;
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

std::optional<TWindowOnScreen> WindowOnScreen(WId Window)
{
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    if (c == nullptr || Window == 0)
        return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen == nullptr)
        return std::nullopt;
    const auto w = xcb_window_t(Window);
    // Asked all at once, answered in one round trip.
    static constexpr const char* stateNames[] = {"_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT",
                                                 "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN",
                                                 "_NET_WM_STATE_HIDDEN"};
    xcb_intern_atom_cookie_t atomCookies[std::size(stateNames)];
    for (std::size_t i = 0; i < std::size(stateNames); ++i)
        atomCookies[i] = xcb_intern_atom(c, 1, uint16_t(std::strlen(stateNames[i])), stateNames[i]);
    const auto placeCookie = xcb_translate_coordinates(c, w, screen->root, 0, 0);
    const auto geometryCookie = xcb_get_geometry(c, w);
    const auto attributesCookie = xcb_get_window_attributes(c, w);
    const auto treeCookie = xcb_query_tree(c, w);
    xcb_atom_t atoms[std::size(stateNames)];
    for (std::size_t i = 0; i < std::size(stateNames); ++i) {
        const auto atom = owned(xcb_intern_atom_reply(c, atomCookies[i], nullptr));
        atoms[i] = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    const auto place = owned(xcb_translate_coordinates_reply(c, placeCookie, nullptr));
    const auto geometry = owned(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    const auto attributes = owned(xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    const auto tree = owned(xcb_query_tree_reply(c, treeCookie, nullptr));
    if (!place || !geometry || !attributes || !tree)
        return std::nullopt;
    const qreal scale = nativeScale(Window);
    TWindowOnScreen shown{QRect(toToolkit(place->dst_x, scale), toToolkit(place->dst_y, scale),
                                toToolkit(geometry->width, scale), toToolkit(geometry->height, scale)),
                          attributes->map_state == XCB_MAP_STATE_VIEWABLE,
                          tree->parent != tree->root && tree->parent != XCB_WINDOW_NONE, true};
    // No state property, or one the window manager never set: the normal state.
    if (atoms[0] != XCB_ATOM_NONE) {
        const auto states = owned(
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, atoms[0], XCB_ATOM_ATOM, 0, 64), nullptr));
        if (states && states->type == XCB_ATOM_ATOM && states->format == 32) {
            const auto* state = static_cast<const xcb_atom_t*>(xcb_get_property_value(states.get()));
            const int count = xcb_get_property_value_length(states.get()) / 4;
            for (int i = 0; i < count; ++i)
                for (std::size_t k = 1; k < std::size(stateNames); ++k)
                    if (atoms[k] != XCB_ATOM_NONE && state[i] == atoms[k])
                        shown.NormalState = false;
        }
    }
    return shown;
#else
    (void)Window;
    return std::nullopt;
#endif
}

void ReportWindowPlace(WId Window, const QRect& Geometry)
{
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    if (c == nullptr || Window == 0)
        return;
    // The event the ICCCM has a window manager send for a move: the place
    // on the screen, the size unchanged. An empty event mask sends it to
    // the client that made the window, this program, and to nobody else.
    xcb_configure_notify_event_t e{};
    e.response_type = XCB_CONFIGURE_NOTIFY;
    e.event = xcb_window_t(Window);
    e.window = xcb_window_t(Window);
    e.above_sibling = XCB_WINDOW_NONE;
    const qreal scale = nativeScale(Window);
    e.x = int16_t(toNative(Geometry.x(), scale));
    e.y = int16_t(toNative(Geometry.y(), scale));
    e.width = uint16_t(toNative(Geometry.width(), scale));
    e.height = uint16_t(toNative(Geometry.height(), scale));
    // The request carries an event of 32 bytes, more than the structure
    // holds: the rest goes as zeros, not as whatever follows it in memory.
    char sent[32] = {};
    static_assert(sizeof e <= sizeof sent);
    std::memcpy(sent, &e, sizeof e);
    xcb_send_event(c, 0, xcb_window_t(Window), XCB_EVENT_MASK_NO_EVENT, sent);
    xcb_flush(c);
#else
    (void)Window;
    (void)Geometry;
#endif
}

void AskWindowPlace(WId Window, const QRect& Geometry)
{
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    if (c == nullptr || Window == 0 || Geometry.isEmpty())
        return;
    // The coordinates the toolkit gives its own requests (the window's, the
    // frame left out), which the window manager reads by the gravity the
    // toolkit set in the window's size hints.
    const qreal scale = nativeScale(Window);
    const uint32_t values[] = {uint32_t(int32_t(toNative(Geometry.x(), scale))),
                               uint32_t(int32_t(toNative(Geometry.y(), scale))),
                               uint32_t(toNative(Geometry.width(), scale)), uint32_t(toNative(Geometry.height(), scale))};
    xcb_configure_window(c, xcb_window_t(Window),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                             | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(c);
#else
    (void)Window;
    (void)Geometry;
#endif
}

namespace {
#if defined(VORLANE_HAVE_XCB)

// Whether the window manager lists Atom among what it supports.
bool windowManagerSupports(xcb_connection_t* C, xcb_window_t Root, xcb_atom_t Atom)
{
    const xcb_atom_t supported = atomNamed(C, "_NET_SUPPORTED");
    if (supported == XCB_ATOM_NONE || Atom == XCB_ATOM_NONE)
        return false;
    const auto p = owned(
        xcb_get_property_reply(C, xcb_get_property(C, 0, Root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!p || p->type != XCB_ATOM_ATOM || p->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(p.get()));
    const int count = xcb_get_property_value_length(p.get()) / 4;
    return std::find(atoms, atoms + count, Atom) != atoms + count;
}
#endif

// The name a wait for the window manager's answer goes by among its
// window's children, so that a later one finds and drops it.
constexpr char answerWaitName[] = "window-manager-answer-wait";

// The longest a wait for the window manager's word lasts: most managers
// never answer the question for a window already mapped (openbox,
// metacity, fluxbox, icewm), and one that does not resize the window
// either has done what it does about the change long before.
constexpr int answerBoundMs = 1000;

// A filter of the X server's events that lives as a child of a window's
// widget, under a name its siblings can find, heard for as long as it lives.
class TWindowEventFilter : public QObject, public QAbstractNativeEventFilter {
public:
    TWindowEventFilter(QWidget* Window, const char* Name) : QObject(Window)
    {
        setObjectName(QLatin1String(Name));
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TWindowEventFilter() override
    {
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    TWindowEventFilter(const TWindowEventFilter&) = delete;
    TWindowEventFilter& operator=(const TWindowEventFilter&) = delete;
};

// Waits, as a child of the window's widget, for the window manager's word on
// the window (the frame extents it sets on it, or a new place or size it
// gives it), at most answerBoundMs, and then runs what waited on it.
class TAnswerWait : public TWindowEventFilter {
public:
    TAnswerWait(QWidget* Window, quint32 Id, quint32 Answer, std::function<void()> Then)
        : TWindowEventFilter(Window, answerWaitName), FId(Id), FAnswer(Answer), FThen(std::move(Then))
    {
        FBound.setSingleShot(true);
        QObject::connect(&FBound, &QTimer::timeout, this, [this] { answered(); });
        FBound.start(answerBoundMs);
    }

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override
    {
#if defined(VORLANE_HAVE_XCB)
        if (FAnswered || EventType != "xcb_generic_event_t" || Message == nullptr)
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(Message);
        switch (e->response_type & 0x7F) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = static_cast<const xcb_property_notify_event_t*>(Message);
            if (p->window == FId && FAnswer != XCB_ATOM_NONE && p->atom == FAnswer)
                answered();
            break;
        }
        case XCB_CONFIGURE_NOTIFY:
            if (static_cast<const xcb_configure_notify_event_t*>(Message)->window == FId)
                answered();
            break;
        default: break;
        }
#else
        (void)EventType;
        (void)Message;
#endif
        return false;
    }

private:
    void answered()
    {
        if (FAnswered)
            return;
        FAnswered = true;
        FBound.stop();
        // Run from the loop, once the toolkit has taken in the events before.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const std::function<void()> then = std::move(FThen);
                setObjectName(QString());  // a wait Then starts is not this one
                deleteLater();
                then();
            },
            Qt::QueuedConnection);
    }

    quint32 FId;
    quint32 FAnswer;
    std::function<void()> FThen;
    bool FAnswered = false;
    QTimer FBound;
};
}  // namespace

void AfterWindowManagerAnswers(QWidget* Window, std::function<void()> Then)
{
    if (Window == nullptr)
        return;
    for (QObject* earlier : Window->findChildren<QObject*>(QLatin1String(answerWaitName), Qt::FindDirectChildrenOnly))
        delete earlier;
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    const WId id = Window->internalWinId();
    const xcb_screen_t* screen = c != nullptr ? xcb_setup_roots_iterator(xcb_get_setup(c)).data : nullptr;
    const xcb_atom_t request = c != nullptr ? atomNamed(c, "_NET_REQUEST_FRAME_EXTENTS") : xcb_atom_t(XCB_ATOM_NONE);
    const xcb_atom_t answer = c != nullptr ? atomNamed(c, "_NET_FRAME_EXTENTS") : xcb_atom_t(XCB_ATOM_NONE);
    if (id != 0 && screen != nullptr && WindowManagerManages(id)) {
        // Heard before the question goes, so that no answer slips past.
        auto wait = std::make_unique<TAnswerWait>(Window, quint32(id), answer, std::move(Then));
        wait.release();  // owned by the widget, its parent
        if (answer == XCB_ATOM_NONE || !windowManagerSupports(c, screen->root, request))
            return;
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = xcb_window_t(id);
        ask.type = request;
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ask));
        xcb_flush(c);
        return;
    }
#endif
    QTimer::singleShot(0, Window, std::move(Then));
}

struct TWindowPlaceWatch::TFilter : QAbstractNativeEventFilter {
    TFilter(std::function<QWidget*()> Window, std::function<void()> OnMoved)
        : FWindow(std::move(Window)), FOnMoved(std::move(OnMoved))
    {
    }

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override
    {
#if defined(VORLANE_HAVE_XCB)
        if (EventType != "xcb_generic_event_t" || Message == nullptr)
            return false;
        const QWidget* window = FWindow ? FWindow() : nullptr;
        if (window == nullptr || !window->isWindow())
            return false;
        const auto id = xcb_window_t(window->internalWinId());
        if (id == 0)
            return false;
        if (id != FWindowId) {
            // A new native window: its frame is looked up again.
            FWindowId = id;
            FFrame = XCB_WINDOW_NONE;
        }
        const auto* e = static_cast<const xcb_generic_event_t*>(Message);
        switch (e->response_type & 0x7F) {
        case XCB_CONFIGURE_NOTIFY: {
            const auto* n = static_cast<const xcb_configure_notify_event_t*>(Message);
            if (n->window == id || (FFrame != XCB_WINDOW_NONE && n->window == FFrame))
                heard();
            break;
        }
        case XCB_REPARENT_NOTIFY:
            if (static_cast<const xcb_reparent_notify_event_t*>(Message)->window == id) {
                FFrame = XCB_WINDOW_NONE;
                heard();
            }
            break;
        case XCB_MAP_NOTIFY:
            if (static_cast<const xcb_map_notify_event_t*>(Message)->window == id)
                heard();
            break;
        case XCB_DESTROY_NOTIFY:
            if (FFrame != XCB_WINDOW_NONE && static_cast<const xcb_destroy_notify_event_t*>(Message)->window == FFrame)
                FFrame = XCB_WINDOW_NONE;
            break;
        default: break;
        }
#else
        (void)EventType;
        (void)Message;
#endif
        return false;  // the toolkit hears every event as ever
    }

    // Runs once the toolkit has taken in this burst of events.
    void heard()
    {
        if (FPending)
            return;
        FPending = true;
        QTimer::singleShot(0, &FContext, [this] {
            FPending = false;
            if (watchFrame() && FOnMoved)
                FOnMoved();
        });
    }

    // Watches the frame a window manager keeps the window in (the window
    // around it that is a child of the root window); false when it has none.
    bool watchFrame()
    {
#if defined(VORLANE_HAVE_XCB)
        xcb_connection_t* c = XConnection();
        if (c == nullptr || FWindowId == 0)
            return false;
        if (FFrame != XCB_WINDOW_NONE)
            return true;
        xcb_window_t window = FWindowId;
        while (true) {
            const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
            if (!tree)
                return false;
            if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
                break;
            window = tree->parent;
        }
        if (window == FWindowId)
            return false;  // no window manager frames it
        // The frame's moves come to this program as well (the window
        // manager's own selection of them stays as it is); a frame gone
        // meanwhile only makes the request fail.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_discard_reply(c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask).sequence);
        xcb_flush(c);
        FFrame = window;
        return true;
#else
        return false;
#endif
    }

    std::function<QWidget*()> FWindow;
    std::function<void()> FOnMoved;
    QObject FContext;
    bool FPending = false;
#if defined(VORLANE_HAVE_XCB)
    xcb_window_t FWindowId = XCB_WINDOW_NONE;
    xcb_window_t FFrame = XCB_WINDOW_NONE;
#endif
};

TWindowPlaceWatch::TWindowPlaceWatch(std::function<QWidget*()> Window, std::function<void()> OnMoved)
    : FFilter(std::make_unique<TFilter>(std::move(Window), std::move(OnMoved)))
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installNativeEventFilter(FFilter.get());
}

TWindowPlaceWatch::~TWindowPlaceWatch()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(FFilter.get());
}

std::optional<QMargins> WindowManagerFrame(WId Window)
{
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    if (c == nullptr || Window == 0)
        return std::nullopt;
    static constexpr char name[] = "_NET_FRAME_EXTENTS";
    const auto atom = owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto p = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(Window), atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!p || p->type != XCB_ATOM_CARDINAL || p->format != 32 || xcb_get_property_value_length(p.get()) < 16)
        return std::nullopt;
    // Left, right, top and bottom, as the property lists them.
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(p.get()));
    const qreal scale = nativeScale(Window);
    return QMargins(toToolkit(int(v[0]), scale), toToolkit(int(v[2]), scale), toToolkit(int(v[1]), scale),
                    toToolkit(int(v[3]), scale));
#else
    (void)Window;
    return std::nullopt;
#endif
}

std::optional<QMargins> WindowManagerFrameDespiteNoDecoration(WId Window)
{
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    if (c == nullptr || Window == 0)
        return std::nullopt;
    const auto attributes =
        owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(Window)), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    const xcb_atom_t hints = atomNamed(c, "_MOTIF_WM_HINTS");
    if (hints == XCB_ATOM_NONE)
        return std::nullopt;
    const auto p = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(Window), hints, XCB_GET_PROPERTY_TYPE_ANY, 0, 5), nullptr));
    if (!p || p->format != 32 || xcb_get_property_value_length(p.get()) < 12)
        return std::nullopt;
    // Flags, functions, decorations: the decorations count where flag 2 says so.
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(p.get()));
    if ((v[0] & 2u) == 0 || v[2] != 0)
        return std::nullopt;
    return WindowManagerFrame(Window);
#else
    (void)Window;
    return std::nullopt;
#endif
}

struct TWindowFrameWatch::TFilter : QAbstractNativeEventFilter {
    TFilter(std::function<QWidget*()> Window, std::function<void(const QMargins&)> OnFrame)
        : FWindow(std::move(Window)), FOnFrame(std::move(OnFrame))
    {
    }

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override
    {
#if defined(VORLANE_HAVE_XCB)
        if (FPending || EventType != "xcb_generic_event_t" || Message == nullptr)
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(Message);
        if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* p = static_cast<const xcb_property_notify_event_t*>(Message);
        const QWidget* window = FWindow ? FWindow() : nullptr;
        if (window == nullptr || !window->isWindow() || window->internalWinId() != WId(p->window))
            return false;
        if (FExtents == XCB_ATOM_NONE) {
            xcb_connection_t* c = XConnection();
            if (c == nullptr)
                return false;
            FExtents = atomNamed(c, "_NET_FRAME_EXTENTS");
        }
        if (p->atom != FExtents || p->state != XCB_PROPERTY_NEW_VALUE)
            return false;
        // Read from the loop, once the toolkit has taken in the events before.
        FPending = true;
        QTimer::singleShot(0, &FContext, [this] {
            FPending = false;
            const QWidget* w = FWindow ? FWindow() : nullptr;
            if (w == nullptr || !FOnFrame)
                return;
            if (const std::optional<QMargins> frame = WindowManagerFrame(w->internalWinId()))
                FOnFrame(*frame);
        });
#else
        (void)EventType;
        (void)Message;
#endif
        return false;  // the toolkit hears every event as ever
    }

    std::function<QWidget*()> FWindow;
    std::function<void(const QMargins&)> FOnFrame;
    QObject FContext;
    bool FPending = false;
#if defined(VORLANE_HAVE_XCB)
    xcb_atom_t FExtents = XCB_ATOM_NONE;
#endif
};

TWindowFrameWatch::TWindowFrameWatch(std::function<QWidget*()> Window, std::function<void(const QMargins&)> OnFrame)
    : FFilter(std::make_unique<TFilter>(std::move(Window), std::move(OnFrame)))
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installNativeEventFilter(FFilter.get());
}

TWindowFrameWatch::~TWindowFrameWatch()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(FFilter.get());
}

namespace {
// The name a keeper of the place asked goes by among its window's children.
constexpr char placeKeeperName[] = "window-place-asked-keeper";

// Waits, as a child of the window's widget, for the window manager to say
// the frame's widths, and then asks the place again where the manager put
// the window off it by no more than the frame.
class TPlaceKeeper : public TWindowEventFilter {
public:
    TPlaceKeeper(QWidget* Window, quint32 Id, quint32 Extents, QPoint Asked, bool Belongs)
        : TWindowEventFilter(Window, placeKeeperName), FWindow(Window), FId(Id), FExtents(Extents), FAsked(Asked),
          FAskedSize(Window->geometry().size()), FBelongs(Belongs)
    {
    }

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override
    {
#if defined(VORLANE_HAVE_XCB)
        if (EventType != "xcb_generic_event_t" || Message == nullptr)
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(Message);
        const uint8_t type = e->response_type & 0x7F;
        if (type == XCB_MAP_NOTIFY && static_cast<const xcb_map_notify_event_t*>(Message)->window == FId) {
            // A manager says the frame's widths as it frames the window, by
            // the time it maps it; one that says nothing then (or never)
            // leaves the window as it is, and a later word of the frame (a
            // change of its state) is no answer to this showing.
            if (!FMapped) {
                FMapped = true;
                QTimer::singleShot(keepBoundMs, this, [this] {
                    if (!FHeard)
                        deleteLater();
                });
            }
            if (!FHeard)
                return false;
        }
        if (!FHeard) {
            if (type != XCB_PROPERTY_NOTIFY)
                return false;
            const auto* p = static_cast<const xcb_property_notify_event_t*>(Message);
            if (p->window != FId || p->atom != FExtents || p->state != XCB_PROPERTY_NEW_VALUE)
                return false;
            FHeard = true;
        } else {
            // Also the window mapped and its states set after the frame's
            // widths (awesome sets them after): the look before may have
            // found it not shown in the normal state yet.
            const bool moved = type == XCB_CONFIGURE_NOTIFY
                               && static_cast<const xcb_configure_notify_event_t*>(Message)->window == FId;
            const bool framed = type == XCB_REPARENT_NOTIFY
                                && static_cast<const xcb_reparent_notify_event_t*>(Message)->window == FId;
            const bool mapped = type == XCB_MAP_NOTIFY;
            const bool stated = type == XCB_PROPERTY_NOTIFY
                                && static_cast<const xcb_property_notify_event_t*>(Message)->window == FId;
            if (!moved && !framed && !mapped && !stated)
                return false;
        }
        if (FLookAsked)
            return false;
        FLookAsked = true;
        // Looked at once the program has answered the frame too (a skin
        // that leaves the caption to the manager sizes the window then):
        // the second turn of the loop comes after whatever the first one
        // runs for the same event.
        QMetaObject::invokeMethod(
            this, [this] { QMetaObject::invokeMethod(this, [this] { keep(); }, Qt::QueuedConnection); },
            Qt::QueuedConnection);
#else
        (void)EventType;
        (void)Message;
#endif
        return false;
    }

    // Not yet seen the window framed and shown by the manager.
    bool Pending() const { return !FSawFramed; }
    // Looks now if a look is queued (the one queued finds nothing left to do).
    void LookNow()
    {
        if (FLookAsked)
            keep();
    }

private:
    // A manager takes this long at most to frame and place a window it
    // maps, once the program has looked at the window framed.
    static constexpr int keepBoundMs = 5000;

    void keep()
    {
        FLookAsked = false;
        // The manager frames and places the window in steps, which reach a
        // program on a busy machine one by one, late: each later move or
        // framing of the window is looked at too, for a while from the
        // first look (a time counted from the word of the frame could pass
        // before the program has looked at all).
        if (!FLooked) {
            FLooked = true;
            QTimer::singleShot(keepBoundMs, this, [this] { deleteLater(); });
        }
        const auto done = [this] {
            setObjectName(QString());
            deleteLater();
        };
        if (FWindow->internalWinId() != WId(FId) || !FWindow->isVisible())
            return done();
        const std::optional<TWindowOnScreen> shown = WindowOnScreen(WId(FId));
        const std::optional<QMargins> frame = WindowManagerFrame(WId(FId));
        // Not framed and shown yet, or still where it was asked: the
        // manager's placing may be still to come.
        if (!shown || !frame || !shown->Framed || !shown->NormalState)
            return;
        FSawFramed = true;
        if (shown->Area.topLeft() == FAsked)
            return;
        done();
        if (!placeAsked())
            return;
        // Lower, and by less than the title bar: a place the manager took
        // with its frame's corner at the asked place (its reading of the
        // gravity, which fluxbox has) is the window's whole frame off, and
        // it stays.
        const QPoint off = shown->Area.topLeft() - FAsked;
        const bool misread = off.x() == 0 && off.y() > 0 && off.y() < frame->top();
        // A dialog or preview the program placed over the window it belongs
        // to, put elsewhere by the manager's own rule for new windows
        // (awesome's puts it where it overlaps the fewest windows, in a
        // corner of the screen, whatever its parent): the place is asked
        // again, which such a manager then grants. Not where the manager
        // took the place for its frame's corner, nor once the program has
        // sized the window anew (a dialog that grew moved itself) or while
        // the user drags it.
        const bool placedAway = FBelongs && off != QPoint(frame->left(), frame->top())
                                && FWindow->geometry().size() == FAskedSize && !PointerButtonDown();
        if (!misread && !placedAway)
            return;
        // A manager keeps a frame's corner, with the title bar, on the work
        // area (openbox moves a window asked at the screen's corner so): the
        // asked place is kept only where the frame around it stays there.
        const QPoint corner = FAsked - QPoint(frame->left(), frame->top());
        const QScreen* screen = QGuiApplication::screenAt(corner);
        if (screen == nullptr || !ScreenWorkArea(screen).contains(corner))
            return;
        // A window asked back over its parent stands whole in the work area
        // there: once the screen has shrunk, the place first asked may reach
        // past it, and the program has moved the window inside since.
        if (!misread && !ScreenWorkArea(screen).contains(QRect(corner, shown->Area.size().grownBy(*frame))))
            return;
        // The toolkit (and the form over it) has the window at the asked
        // place at once: what the program does with its place before the
        // manager's answer comes (its skin leaving the caption to the
        // manager keeps the window's place) keeps that one, not the
        // manager's misreading. Asked of the window system besides: the
        // toolkit asks nothing for a place it believes the window has.
        FWindow->setGeometry(QRect(FAsked, FWindow->geometry().size()));
        AskWindowPlace(WId(FId), QRect(FAsked, shown->Area.size()));
    }

    // The window's size hints ask a place of its own (the user's or the
    // program's); without, the manager places the window as it sees fit.
    bool placeAsked() const
    {
#if defined(VORLANE_HAVE_XCB)
        xcb_connection_t* c = XConnection();
        if (c == nullptr)
            return false;
        const auto hints = owned(xcb_get_property_reply(
            c, xcb_get_property(c, 0, FId, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr));
        if (!hints || hints->format != 32 || xcb_get_property_value_length(hints.get()) < 4)
            return false;
        constexpr uint32_t userPosition = 1, programPosition = 4;
        const uint32_t flags = *static_cast<const uint32_t*>(xcb_get_property_value(hints.get()));
        return (flags & (userPosition | programPosition)) != 0;
#else
        return false;
#endif
    }

    QWidget* FWindow;
    quint32 FId;
    quint32 FExtents;
    QPoint FAsked;
    QSize FAskedSize;
    bool FBelongs;  // a window of a parent window (a dialog, a preview)
    bool FHeard = false;
    bool FMapped = false;
    bool FLookAsked = false;  // a look at the window is queued
    bool FLooked = false;  // the window has been looked at once
    bool FSawFramed = false;  // and seen framed and shown
};
}  // namespace

void KeepPlaceAsked(QWidget* Window)
{
    if (Window == nullptr)
        return;
    for (QObject* earlier : Window->findChildren<QObject*>(QLatin1String(placeKeeperName), Qt::FindDirectChildrenOnly))
        delete earlier;
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    const WId id = Window->internalWinId();
    const xcb_atom_t extents = c != nullptr ? atomNamed(c, "_NET_FRAME_EXTENTS") : xcb_atom_t(XCB_ATOM_NONE);
    if (id == 0 || extents == XCB_ATOM_NONE || !Window->isWindow())
        return;
    // A dialog or tool window: of a parent window, or of the program's
    // whole group, which the toolkit names on X for one without a parent.
    const Qt::WindowType type = Window->windowType();
    const bool belongs = (Window->windowHandle() != nullptr && Window->windowHandle()->transientParent() != nullptr)
                         || type == Qt::Dialog || type == Qt::Tool;
    auto keeper =
        std::make_unique<TPlaceKeeper>(Window, quint32(id), extents, Window->geometry().topLeft(), belongs);
    keeper.release();  // owned by the widget, its parent
#endif
}

bool PlaceAskedPending(QWidget* Window)
{
    if (Window == nullptr)
        return false;
    for (QObject* child : Window->findChildren<QObject*>(QLatin1String(placeKeeperName), Qt::FindDirectChildrenOnly))
        if (const auto* keeper = dynamic_cast<const TPlaceKeeper*>(child); keeper != nullptr && keeper->Pending())
            return true;
    return false;
}

void KeepPlaceAskedNow(QWidget* Window)
{
    if (Window == nullptr)
        return;
    for (QObject* child : Window->findChildren<QObject*>(QLatin1String(placeKeeperName), Qt::FindDirectChildrenOnly))
        if (auto* keeper = dynamic_cast<TPlaceKeeper*>(child); keeper != nullptr)
            keeper->LookNow();
}

void SetWindowIconName(QWidget* Window, const QString& Name)
{
    if (Window == nullptr)
        return;
    if (Window->windowIconText() != Name)
        Window->setWindowIconText(Name);
#if defined(VORLANE_HAVE_XCB)
    xcb_connection_t* c = XConnection();
    const WId id = Window->internalWinId();
    if (c == nullptr || id == 0 || !Window->isWindow())
        return;
    // The older property is of Latin-1 text: a character outside it reads
    // as a question mark there (the new one holds the whole name).
    const QByteArray latin = Name.toLatin1();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(id), XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(latin.size()), latin.constData());
    xcb_flush(c);
#endif
}
