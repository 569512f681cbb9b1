/*
 * Looks at windows from the X server's side, over an xcb connection of its own instead of through
 * the toolkit. The constructor opens the connection, and the queries then send requests and wait
 * for the replies, so an answer holds for that moment only and a changing state has to be asked
 * for again. Window gives the geometry and cardinals the window manager's properties; the
 * questions about frames, stacking and the work area are built on these and on the tree of
 * windows. A few methods send instead: messages that ask for a change, and the input focus. A
 * build without the X library gets fixed, empty answers.
 */
#include "tests/harness/XServerView.h"

#include "tests/harness/RunTool.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef VORLANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace xview {

#ifdef VORLANE_HAVE_XCB

// The connection and what was learned of the first screen when it was opened. Connection stays
// null when the server could not be reached, and the other fields then keep their zeros.
struct TXServer::TConnection {
    xcb_connection_t* Connection = nullptr;
    xcb_window_t Root = 0;
    int ScreenWidth = 0;
    int ScreenHeight = 0;

    // Looks a name up without creating it (the 1 is only-if-exists), so a name that no client has
    // used yet gives XCB_ATOM_NONE. Needs a live Connection.
    xcb_atom_t atom(const char* Name) const
    {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(Connection, 1, uint16_t(std::strlen(Name)), Name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(Connection, cookie, nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }
    // The 32-bit values of a property (empty when it is not there).
    std::vector<uint32_t> cardinals(xcb_window_t Window, const char* Name) const
    {
        std::vector<uint32_t> values;
        const xcb_atom_t id = atom(Name);
        if (id == XCB_ATOM_NONE)
            return values;
        // Accepts a property of any type, so the same call reads numbers, window ids and atoms. It
        // reads at most 64 values from the start and does not delete the property.
        const xcb_get_property_cookie_t cookie = xcb_get_property(Connection, 0, Window, id, XCB_GET_PROPERTY_TYPE_ANY, 0, 64);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(Connection, cookie, nullptr);
        // A property that is not there is answered with format 0, so this test also covers a
        // missing one.
        if (reply != nullptr && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            // The length comes in bytes: 16 bytes make 4 values.
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }
};

TXServer::TXServer(const char* Display) : FConnection(std::make_unique<TConnection>())
{
    // A null Display means the one named by the DISPLAY environment variable. xcb_connect returns
    // an object even when it fails, so the error has to be asked for, and the failed object still
    // has to be released with xcb_disconnect.
    xcb_connection_t* c = xcb_connect(Display, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return;
    }
    FConnection->Connection = c;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    FConnection->Root = screen->root;
    FConnection->ScreenWidth = screen->width_in_pixels;
    FConnection->ScreenHeight = screen->height_in_pixels;
}

TXServer::~TXServer()
{
    if (FConnection->Connection != nullptr)
        xcb_disconnect(FConnection->Connection);
}

QString TXServer::Unavailable() const
{
    return FConnection->Connection != nullptr ? QString() : QStringLiteral("no X server to ask");
}

TWindow TXServer::Window(uint32_t Id) const
{
    TWindow result;
    xcb_connection_t* c = FConnection->Connection;
    if (c == nullptr || Id == 0)
        return result;
    // Any of the three replies can be missing when the window is destroyed between the requests;
    // the result is filled only when all are there, so it is never half set.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, Id), nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, Id), nullptr);
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, Id, FConnection->Root, 0, 0), nullptr);
    if (attributes != nullptr && geometry != nullptr && at != nullptr) {
        result.Id = Id;
        result.Exists = true;
        // Viewable means that the window and all its ancestors are mapped; a mapped window in an
        // unmapped parent does not count.
        result.Viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        // The position is the window's inner corner translated to the root, because its geometry
        // alone is relative to its parent, which may be a window manager's frame.
        result.Area = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    }
    std::free(attributes);
    std::free(geometry);
    std::free(at);
    return result;
}

QImage TXServer::Image(uint32_t Id) const
{
    const TWindow shown = Window(Id);
    // The server gives only the part of a window on the screen.
    const QRect part = shown.Area & QRect(0, 0, FConnection->ScreenWidth, FConnection->ScreenHeight);
    // The server refuses an image of a window that is not viewable or of a part outside the
    // screen, so both cases end here with a null image.
    if (!shown.Viewable || part.isEmpty())
        return QImage();
    xcb_connection_t* c = FConnection->Connection;
    // The request counts from the window's own corner. A window 100 wide at x -10 has its visible
    // part at 0, so from.x() is 10 and 90 columns are read.
    const QPoint from = part.topLeft() - shown.Area.topLeft();
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, Id, int16_t(from.x()), int16_t(from.y()), uint16_t(part.width()),
                      uint16_t(part.height()), ~0u),
        nullptr);
    // Stays null when the reply is missing, too shallow or too short. The QImage made from the
    // reply only points into its memory, so copy() has to take the pixels before the reply is
    // freed.
    QImage result;
    // Pixels of 32 bits at the depths of 24 and 32, rows unpadded.
    if (image != nullptr && image->depth > 16
        && xcb_get_image_data_length(image) >= part.width() * part.height() * 4)
        result = QImage(xcb_get_image_data(image), part.width(), part.height(), part.width() * 4,
                        QImage::Format_RGB32)
                     .copy();
    std::free(image);
    return result;
}

bool TXServer::Drawn(uint32_t Id) const
{
    return ShowsDrawing(Image(Id));
}

// Climbs from the window to its ancestor directly below the root, which is the manager's frame
// when there is one. A window that sits at the root already is its own frame. If a window on the
// way disappears, the result is the default TWindow.
TWindow TXServer::Frame(uint32_t Id) const
{
    xcb_connection_t* c = FConnection->Connection;
    if (c == nullptr || Id == 0)
        return TWindow();
    xcb_window_t window = Id;
    while (true) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        if (tree == nullptr)
            return TWindow();
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == FConnection->Root || parent == XCB_WINDOW_NONE)
            break;
        window = parent;
    }
    return Window(window);
}

bool TXServer::WindowManagerRunning() const
{
    if (FConnection->Connection == nullptr)
        return false;
    // The property can outlive a manager that died without removing it, so the window it names
    // must still exist as well.
    const std::vector<uint32_t> check = FConnection->cardinals(FConnection->Root, "_NET_SUPPORTING_WM_CHECK");
    return !check.empty() && Window(check.front()).Exists;
}

QRect TXServer::WorkArea() const
{
    if (FConnection->Connection == nullptr)
        return QRect();
    // The property holds x, y, width and height for each desktop in turn; only the first desktop's
    // four values are used.
    const std::vector<uint32_t> area = FConnection->cardinals(FConnection->Root, "_NET_WORKAREA");
    if (area.size() >= 4)
        return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    // The room each shown window at the root keeps at the screen's edges:
    // left, right, top, bottom.
    QRect screen = ScreenArea();
    uint32_t edge[4] = {0, 0, 0, 0};
    for (const uint32_t w : Stacking()) {
        if (!Window(w).Viewable)
            continue;
        // The partial form is preferred; its first four values have the same meaning and order as
        // the whole older form.
        std::vector<uint32_t> strut = FConnection->cardinals(w, "_NET_WM_STRUT_PARTIAL");
        if (strut.size() < 4)
            strut = FConnection->cardinals(w, "_NET_WM_STRUT");
        // Takes the largest value at each edge, not the sum: panels reserving 30 and 24 at the top
        // keep 30.
        for (std::size_t i = 0; i < 4 && i < strut.size(); ++i)
            edge[i] = std::max(edge[i], strut[i]);
    }
    // adjusted() takes left, top, right, bottom, while edge holds left, right, top, bottom, hence
    // the indices 0, 2, 1, 3. With 30 kept at the top, a 1920 by 1080 screen gives 1920 by 1050
    // starting at y 30.
    return screen.adjusted(int(edge[0]), int(edge[2]), -int(edge[1]), -int(edge[3]));
}

uint32_t TXServer::TransientFor(uint32_t Id) const
{
    if (FConnection->Connection == nullptr || Id == 0)
        return 0;
    // The property holds a window id, which cardinals reads like any other 32-bit value. The
    // result is 0 when the window names no parent.
    const std::vector<uint32_t> parent = FConnection->cardinals(Id, "WM_TRANSIENT_FOR");
    return parent.empty() ? 0 : parent.front();
}

QRect TXServer::ScreenArea() const
{
    if (FConnection->Connection == nullptr)
        return QRect();
    // The screen as it is now: it may have changed size since the start.
    xcb_connection_t* c = FConnection->Connection;
    // When the root does not answer, the size noted at the connection's start stands in.
    xcb_get_geometry_reply_t* root = xcb_get_geometry_reply(c, xcb_get_geometry(c, FConnection->Root), nullptr);
    const QRect screen = root != nullptr ? QRect(0, 0, root->width, root->height)
                                         : QRect(0, 0, FConnection->ScreenWidth, FConnection->ScreenHeight);
    std::free(root);
    return screen;
}

QStringList TXServer::States(uint32_t Id) const
{
    QStringList names;
    xcb_connection_t* c = FConnection->Connection;
    if (c == nullptr || Id == 0)
        return names;
    for (const uint32_t atom : FConnection->cardinals(Id, "_NET_WM_STATE")) {
        // The property lists atoms, so each one costs a further round trip for its name. The name
        // is not zero-terminated, so its length is passed along.
        xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
        if (name != nullptr)
            names << QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
        std::free(name);
    }
    return names;
}

std::optional<QByteArray> TXServer::Text(uint32_t Id, const char* Name) const
{
    xcb_connection_t* c = FConnection->Connection;
    // The connection is tested before atom is called, because atom sends on it.
    const xcb_atom_t id = c != nullptr && Id != 0 ? FConnection->atom(Name) : xcb_atom_t(XCB_ATOM_NONE);
    if (id == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, Id, id, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::optional<QByteArray> text;
    // A property that exists but is empty gives an empty array, while a missing one, or one not
    // made of bytes, gives nullopt. The request's 1024 counts four-byte units, so at most 4096
    // bytes come back.
    if (reply != nullptr && reply->type != XCB_ATOM_NONE && reply->format == 8)
        text = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return text;
}

std::optional<QSize> TXServer::MinimumSize(uint32_t Id) const
{
    xcb_connection_t* c = FConnection->Connection;
    if (c == nullptr || Id == 0)
        return std::nullopt;
    // WM_NORMAL_HINTS: flags, then x, y, width, height, then the minimum
    // width and height, named by the flag PMinSize (16).
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, Id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr);
    std::optional<QSize> size;
    // v[6] is the last value read, so the property must hold at least 7 values, or 28 bytes; a
    // shorter one is not read at all.
    if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 7 * 4) {
        const auto* v = static_cast<const int32_t*>(xcb_get_property_value(reply));
        if ((v[0] & 16) != 0)
            size = QSize(v[5], v[6]);
    }
    std::free(reply);
    return size;
}

namespace {
// Sends the client message of Type about the window Id, with Data, to
// Destination's listeners of Mask (none: its owner alone). Checked: the
// server has taken the request, and queued the message after every event
// it sent before, by the time its answer comes. False when it was not sent
// or an atom is missing.
bool sendMessage(xcb_connection_t* c, uint32_t Destination, uint32_t Mask, uint32_t Id, xcb_atom_t Type,
                 const std::array<uint32_t, 5>& Data)
{
    // The type is missing when no client has ever used its name, as can happen where no window
    // manager has run.
    if (c == nullptr || Id == 0 || Type == XCB_ATOM_NONE)
        return false;
    // The braces zero the fields not set below; the server reads the whole 32-byte event.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = Id;
    event.type = Type;
    std::copy(Data.begin(), Data.end(), event.data.data32);
    const xcb_void_cookie_t sent =
        xcb_send_event_checked(c, 0, Destination, Mask, reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(c, sent);
    // True says that the server accepted the request, not that the receiver acted on it.
    const bool delivered = error == nullptr;
    std::free(error);
    return delivered;
}
}  // namespace

bool TXServer::AskMaximized(uint32_t Id, bool Maximized) const
{
    // A manager listens for such requests on the root window with these two masks, so the message
    // goes there and only names the window. Both directions travel in one message, so the manager
    // can handle them as one change. Whether it did shows later in States.
    return sendMessage(FConnection->Connection, FConnection->Root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, Id,
                       FConnection->atom("_NET_WM_STATE"),
                       {Maximized ? 1u : 0u,  // add, or remove
                        FConnection->atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                        FConnection->atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                        2u,  // asked by a pager or task bar
                        0u});
}

bool TXServer::AskClose(uint32_t Id) const
{
    // Goes to the window's own client, not through the manager: with no event mask, the server
    // delivers to the client that created the window. The program may still decline to close.
    const xcb_atom_t deleteWindow = FConnection->atom("WM_DELETE_WINDOW");
    return deleteWindow != XCB_ATOM_NONE
           && sendMessage(FConnection->Connection, Id, XCB_EVENT_MASK_NO_EVENT, Id, FConnection->atom("WM_PROTOCOLS"),
                          {deleteWindow, XCB_CURRENT_TIME, 0u, 0u, 0u});
}

uint32_t TXServer::ActiveWindow() const
{
    if (FConnection->Connection == nullptr)
        return 0;
    // Gives 0 both when no manager publishes the property and when it names no active window.
    const std::vector<uint32_t> active = FConnection->cardinals(FConnection->Root, "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

// Finds children of the root only, so under a manager that adds frames the result is the frame's
// id; compare it with Frame(Id).Id and not with the client window's own id.
uint32_t TXServer::TopmostAt(QPoint Point) const
{
    xcb_connection_t* c = FConnection->Connection;
    if (c == nullptr)
        return 0;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, FConnection->Root), nullptr);
    if (tree == nullptr)
        return 0;
    // The children come bottom first.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    uint32_t found = 0;
    // Walks from the last child, the topmost, downwards and stops at the first that fits. A child
    // destroyed since the list was made has no attributes and is passed over.
    for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && found == 0; --i) {
        // A window without output (a window manager's input catcher) shows nothing.
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool output = attributes != nullptr && attributes->_class != XCB_WINDOW_CLASS_INPUT_ONLY;
        std::free(attributes);
        const TWindow w = Window(children[i]);
        if (output && w.Viewable && w.Area.contains(Point))
            found = w.Id;
    }
    std::free(tree);
    return found;
}

// Lists the root's children from bottom to top, unmapped ones included, so callers that want shown
// windows must test each one.
QList<uint32_t> TXServer::Stacking() const
{
    QList<uint32_t> order;
    xcb_connection_t* c = FConnection->Connection;
    if (c == nullptr)
        return order;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, FConnection->Root), nullptr);
    if (tree == nullptr)
        return order;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        order << children[i];
    std::free(tree);
    return order;
}

bool TXServer::Above(uint32_t Upper, uint32_t Lower) const
{
    const QList<uint32_t> order = Stacking();
    // Only siblings have an order among themselves, so the frames are compared and not the
    // windows. With frames stacked as 10, 20, 30, a window framed by 30 is above one framed by 10,
    // since 2 > 0. Two windows in one frame give false either way, as does one that is not found.
    const qsizetype upper = order.indexOf(Frame(Upper).Id), lower = order.indexOf(Frame(Lower).Id);
    return upper >= 0 && lower >= 0 && upper > lower;
}

bool TXServer::Managed(uint32_t Id) const
{
    // A window manager sets WM_STATE on the windows it takes over. Only its presence counts here,
    // not its value, so a minimized window is managed too.
    return FConnection->Connection != nullptr && Id != 0 && !FConnection->cardinals(Id, "WM_STATE").empty();
}

bool TXServer::FocusFollowsPointer() const
{
    xcb_connection_t* c = FConnection->Connection;
    if (c == nullptr)
        return false;
    // This changes the focus, and does not ask about it: PointerRoot makes the keyboard go to
    // whichever top-level window the pointer is in. The current-time constant matters, since the
    // server silently ignores a request older than the last focus change. The check waits until
    // the server has handled it.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME));
    const bool sent = error == nullptr;
    std::free(error);
    return sent;
}

bool TXServer::FocusOnRoot() const
{
    xcb_connection_t* c = FConnection->Connection;
    if (c == nullptr)
        return false;
    // Names the root window itself as the focus, in place of the special value that
    // FocusFollowsPointer passes. It also changes the server's state for every client, until
    // something sets the focus again.
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_NONE, FConnection->Root, XCB_CURRENT_TIME));
    const bool sent = error == nullptr;
    std::free(error);
    return sent;
}

#else

// Empty, but defined so that the unique_ptr in TXServer can create and destroy it. The answers
// below are the same as for a window that does not exist, so a test has to ask Unavailable first
// to tell the two apart.
struct TXServer::TConnection {};
TXServer::TXServer(const char*) : FConnection(std::make_unique<TConnection>()) {}
TXServer::~TXServer() = default;
QString TXServer::Unavailable() const { return QStringLiteral("built without the X client library"); }
TWindow TXServer::Window(uint32_t) const { return TWindow(); }
QImage TXServer::Image(uint32_t) const { return QImage(); }
bool TXServer::Drawn(uint32_t) const { return false; }
TWindow TXServer::Frame(uint32_t) const { return TWindow(); }
bool TXServer::WindowManagerRunning() const { return false; }
QRect TXServer::WorkArea() const { return QRect(); }
uint32_t TXServer::TransientFor(uint32_t) const { return 0; }
QRect TXServer::ScreenArea() const { return QRect(); }
QStringList TXServer::States(uint32_t) const { return QStringList(); }
std::optional<QByteArray> TXServer::Text(uint32_t, const char*) const { return std::nullopt; }
std::optional<QSize> TXServer::MinimumSize(uint32_t) const { return std::nullopt; }
bool TXServer::AskMaximized(uint32_t, bool) const { return false; }
bool TXServer::AskClose(uint32_t) const { return false; }
uint32_t TXServer::ActiveWindow() const { return 0; }
uint32_t TXServer::TopmostAt(QPoint) const { return 0; }
QList<uint32_t> TXServer::Stacking() const { return {}; }
bool TXServer::Above(uint32_t, uint32_t) const { return false; }
bool TXServer::Managed(uint32_t) const { return false; }
bool TXServer::FocusFollowsPointer() const { return false; }
bool TXServer::FocusOnRoot() const { return false; }

#endif

// Runs wmctrl instead of using the connection, so it works in both builds, and it asks the display
// of the environment, whatever Display the constructor was given. A line "Name: Openbox" gives
// "Openbox", as the prefix is 6 characters long. Without wmctrl there is no output, and the result
// is empty.
QString TXServer::WindowManagerName()
{
    const vorlane::test::TToolRun run = vorlane::test::RunTool(QStringLiteral("wmctrl"), {QStringLiteral("-m")});
    for (const QByteArray& line : run.Output.split('\n'))
        if (line.startsWith("Name: "))
            return QString::fromUtf8(line.mid(6)).trimmed();
    return QString();
}

}  // namespace xview
