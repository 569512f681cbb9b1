// XServerView.h - a program's windows as the X server itself shows them, on
// a connection of the test's own: whether a window is mapped (viewable),
// where its area lies on the screen, whether a window manager manages the
// screen, and the desktop's work area. Nothing is taken from the toolkit's
// or the program's own idea of its windows.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace xview {

// An area as failure messages name it: "WxH at X,Y".
inline std::string Describe(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + ","
           + std::to_string(r.y());
}

// Something is drawn in Image: its pixels are not all of one colour (a
// window, or a part of it, the program has not drawn yet shows one).
inline bool ShowsDrawing(const QImage& Image)
{
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Image.pixel(x, y) != Image.pixel(0, 0))
                return true;
    return false;
}

struct TWindow {
    uint32_t Id = 0;
    bool Exists = false;
    bool Viewable = false;  // mapped, and every window around it too
    QRect Area;             // the window's own area in screen coordinates
};

class TXServer {
public:
    // Connects to the X server of Display (as ":1"), or of $DISPLAY.
    explicit TXServer(const char* Display = nullptr);
    ~TXServer();
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;

    // Empty when the server can be asked; else why not.
    QString Unavailable() const;
    TWindow Window(uint32_t Id) const;
    // The window's pixels as the server shows them (the part on the
    // screen); null while it is not viewable.
    QImage Image(uint32_t Id) const;
    // Something is drawn in the window: the server shows it viewable, and
    // its pixels are not all of one colour.
    bool Drawn(uint32_t Id) const;
    // The window around it that is a child of the root window: a window
    // manager's frame (caption and borders), or the window itself.
    TWindow Frame(uint32_t Id) const;
    // A window manager has announced itself on the root window and its
    // check window exists.
    bool WindowManagerRunning() const;
    // The name the window manager gives itself, as wmctrl reads it (empty
    // without one).
    static QString WindowManagerName();
    // The work area the window manager publishes (the first desktop's); where
    // it publishes none, the screen less the room the shown windows at the
    // root keep for themselves (a manager's own bar names it on its window,
    // _NET_WM_STRUT_PARTIAL), the whole screen where none does.
    QRect WorkArea() const;
    // The window WM_TRANSIENT_FOR names (the one Id is a dialog of); 0 for
    // none.
    uint32_t TransientFor(uint32_t Id) const;
    // The whole screen, at its size now.
    QRect ScreenArea() const;
    // The names of the states the window manager keeps on the window
    // (_NET_WM_STATE: _NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_ABOVE, ...).
    QStringList States(uint32_t Id) const;
    // The text of the window's property Name (WM_ICON_NAME, _NET_WM_ICON_NAME
    // ...) as its bytes; none where the window has no such property.
    std::optional<QByteArray> Text(uint32_t Id, const char* Name) const;
    // The least size the window asks of the window manager (the minimum of
    // its WM_NORMAL_HINTS); none where it names none.
    std::optional<QSize> MinimumSize(uint32_t Id) const;
    // Asks the window manager to maximise the window or to restore it, as
    // a task bar does; false when the request could not be sent.
    bool AskMaximized(uint32_t Id, bool Maximized) const;
    // Asks the window to close, as a window manager's close button does
    // (WM_DELETE_WINDOW); once this returns, the request stands in the
    // window's program's queue after every event the server sent it before.
    // False when it could not be sent.
    bool AskClose(uint32_t Id) const;
    // The window the window manager has made active (0 for none).
    uint32_t ActiveWindow() const;
    // The topmost viewable child of the root window that holds Point (a
    // window manager's frame, or a window it does not manage); 0 for none.
    uint32_t TopmostAt(QPoint Point) const;
    // The children of the root window, bottom first, as the X server stacks
    // them: window managers' frames, and windows they do not manage.
    QList<uint32_t> Stacking() const;
    // The frame of Upper (see Frame) stands above the frame of Lower.
    bool Above(uint32_t Upper, uint32_t Lower) const;
    // A window manager has taken the window in (it keeps the window's
    // WM_STATE), whether or not it put a frame around it.
    bool Managed(uint32_t Id) const;
    // Gives the keyboard focus to whichever window the pointer is in, as a
    // window manager that goes away (one that restarts) leaves it; false
    // when not sent.
    bool FocusFollowsPointer() const;
    // Gives the keyboard focus to the root window, away from every client
    // and without asking the window manager (which may keep naming its
    // active window), as a manager's own moves may leave it; false when not
    // sent.
    bool FocusOnRoot() const;

private:
    struct TConnection;
    std::unique_ptr<TConnection> FConnection;
};

}  // namespace xview
