// WindowManager.h - what the platform asks of the window manager.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScreen;
class QWidget;
typedef struct xcb_connection_t xcb_connection_t;

// The toolkit's connection to the X server; nullptr off an X server.
xcb_connection_t* XConnection();

// Whether a window manager manages the X screen of the window Window: it has
// named its check window on the root window, and that window names itself.
// False off an X server and for a window not made yet.
bool WindowManagerManages(WId Window);

// Whether a Wayland compositor keeps the program's top-level windows: it
// places them, moves them (by the interactive move a window starts at a
// press of its user) and sizes a maximised one itself, and a window asked
// another size than the state it configured ends the program.
bool CompositorPlacesWindows();

// Asks that Window become the active window. Under a Wayland compositor
// only while a window of the program has the keyboard: the compositor
// activates a window only by a token it grants the active program, and
// marks one that asks without such a token as needing attention; it gives
// the keyboard to a new window, and back to the window under a closed one,
// of itself.
void ActivateWindow(QWidget* Window);

// Whether a top-level window's region cuts its picture on the screen, as
// the X server's shape does. A Wayland compositor shows every pixel of the
// picture a window gives it, and takes a region for the pointer alone.
bool WindowRegionsCutPictures();

// The window manager of the X screen of the window Window (of the first
// screen for 0): its check window (it names that on the root window, and the
// window names itself); 0 off an X server and where none manages the screen.
// A manager started anew has another one.
WId WindowManagerCheck(WId Window);

// The work area of Screen: the toolkit's (the one the window manager
// publishes), or, where no work area is published (awesome publishes none),
// the screen less the room the shown windows at the root keep at its edges
// for themselves (a manager's own bar says so on its window,
// _NET_WM_STRUT_PARTIAL). The toolkit's off an X server; empty for none.
QRect ScreenWorkArea(const QScreen* Screen);

// Whether a button of the pointer is down now, as the X server has it (a
// window manager that moves or sizes a window holds the pointer, and the
// toolkit hears nothing of the buttons meanwhile); the toolkit's own word
// off an X server.
bool PointerButtonDown();
// Whether a pointer button is held with the pointer over the top-level
// window Window (over the frame a window manager keeps around it, where one
// does); off an X server, whether a button is held.
bool PointerButtonDownOn(WId Window);

// Marks the top-level window Window, not yet mapped, as transient for the
// program's whole group of windows (WM_TRANSIENT_FOR naming the program's
// client leader, as the toolkit marks its dialogs and tool windows), or
// takes that mark off again. Does nothing off an X server or for a window
// not made yet.
void SetTransientForGroup(WId Window, bool On);

// Asks that the top-level window Window, not yet mapped, be listed in no
// task bar or pager of a panel (_NET_WM_STATE_SKIP_TASKBAR): a tool window
// belongs to the window it serves. Does nothing off an X server or for a
// window not made yet.
void SetSkipTaskbar(WId Window);

// Orders the top-level windows Windows as the X server stacks them now,
// the lowest first, each by the frame a window manager keeps it in. A window
// the server does not show among its top-level windows comes first; the
// order stays as it is off an X server.
void SortByStacking(std::vector<WId>& Windows);

// Keeps the toolkit's word of a shown window's state in step with a window
// manager that ends the window's last state by deleting its _NET_WM_STATE
// rather than emptying it (one does so when its own key restores a
// maximised window): the toolkit reads the state only from a new value, and
// would count the window maximised still. While the watch lives, each such
// deletion on the window is answered with an empty value appended (a
// deletion and an empty list say the same; a state the window manager set
// in between stays whole), which the toolkit then reads. Window gives the
// window's widget as it is now (nullptr while it has none). Does nothing
// off an X server.
class TWindowManagerStateWatch {
public:
    explicit TWindowManagerStateWatch(std::function<QWidget*()> Window);
    ~TWindowManagerStateWatch();
    TWindowManagerStateWatch(const TWindowManagerStateWatch&) = delete;
    TWindowManagerStateWatch& operator=(const TWindowManagerStateWatch&) = delete;

private:
    struct TFilter;
    std::unique_ptr<TFilter> FFilter;
};

// A top-level window as the X server shows it now.
struct TWindowOnScreen {
    QRect Area;          // its place on the screen and its size, inside any frame
    bool Viewable;       // it shows (it and the frame around it are mapped)
    bool Framed;         // a window manager keeps it in a frame of its own
    // The window manager holds it in the normal state: not maximised either
    // way, not full screen and not minimised (hidden).
    bool NormalState;
};

// The top-level window Window as the X server shows it now; none off an X
// server or for a window not made yet.
std::optional<TWindowOnScreen> WindowOnScreen(WId Window);

// Tells the toolkit that the top-level window Window stands at Geometry, as
// a window manager tells a window it moved (a synthetic ConfigureNotify),
// sent to this program alone: the window manager and the X server hear
// nothing. Does nothing off an X server.
void ReportWindowPlace(WId Window, const QRect& Geometry);

// Asks the X server (the window manager, where one manages the screen) to
// put the top-level window Window at Geometry, inside any frame, whatever
// the toolkit believes: a window manager that moved or sized the window
// without telling it leaves the toolkit with the place it asked, and the
// toolkit asks nothing for a place it believes the window has. Does nothing
// off an X server.
void AskWindowPlace(WId Window, const QRect& Geometry);

// Runs Then in the main thread's loop once the window manager of the shown
// top-level window Window has said its word on the window: answered a
// question asked of it now (the frame it keeps around the window), which a
// manager handles after all it heard before (a change of the screen's size
// among them), or given the window a new place or size. Most managers never
// answer that question for a mapped window: Then runs at the latest a
// second after the call. A later wait on the same window drops one whose
// word has not come yet, and none runs once the widget is gone. Then runs
// at once (in the loop) off an X server, for a window not made yet or one
// no window manager manages.
void AfterWindowManagerAnswers(QWidget* Window, std::function<void()> Then);

// Hears of every move of a top-level window that a window manager frames,
// the window manager's own included: each report of the window's place, and
// each move of the frame around it (a window manager may move its frame
// without telling the window, as icewm does when the screen changes size).
// OnMoved runs in the main thread's loop after a burst of them, once the
// toolkit has taken in what it was told. Window gives the window's widget
// as it is now (nullptr while it has none). Nothing is heard off an X
// server or of a window no window manager frames.
class TWindowPlaceWatch {
public:
    TWindowPlaceWatch(std::function<QWidget*()> Window, std::function<void()> OnMoved);
    ~TWindowPlaceWatch();
    TWindowPlaceWatch(const TWindowPlaceWatch&) = delete;
    TWindowPlaceWatch& operator=(const TWindowPlaceWatch&) = delete;

private:
    struct TFilter;
    std::unique_ptr<TFilter> FFilter;
};

// The widths of the frame the window manager keeps around the top-level
// window Window, as it last said them (_NET_FRAME_EXTENTS: its title bar in
// the top one); none where it has said nothing, and off an X server.
std::optional<QMargins> WindowManagerFrame(WId Window);

// The same widths, only while the window is mapped and asks the manager for
// no decoration (_MOTIF_WM_HINTS): a title bar in them is then the
// manager's own, drawn anyway. None otherwise, and off an X server.
std::optional<QMargins> WindowManagerFrameDespiteNoDecoration(WId Window);

// Hears a window manager tell the widths of the frame it keeps around a
// top-level window: each time it says them anew, OnFrame runs in the main
// thread's loop with them, once the toolkit has taken in what came before.
// Window gives the window's widget as it is now (nullptr while it has none).
// Nothing is heard off an X server.
class TWindowFrameWatch {
public:
    TWindowFrameWatch(std::function<QWidget*()> Window, std::function<void(const QMargins&)> OnFrame);
    ~TWindowFrameWatch();
    TWindowFrameWatch(const TWindowFrameWatch&) = delete;
    TWindowFrameWatch& operator=(const TWindowFrameWatch&) = delete;

private:
    struct TFilter;
    std::unique_ptr<TFilter> FFilter;
};

// Keeps the top-level window Window, just shown at the place the
// program asked (its widget's place now, inside any frame), at that place
// once a window manager has framed it: a manager that misreads the place's
// gravity at the map (fvwm puts the window lower by half its title bar) is
// asked the place again, once it has said the frame's widths. Only a
// window standing straight below the asked place by less than the title
// bar is asked again; one the manager put elsewhere (its frame's corner at
// the place, or kept on the work area) it put there by a rule of its own. A
// later call for the same window drops the one before, and nothing is done
// off an X server.
void KeepPlaceAsked(QWidget* Window);

// True while the keeper of the place asked for Window (see KeepPlaceAsked)
// has not yet seen the window framed and shown by the window manager: what
// would ask the window's place anew (keeping it where it stands) waits for
// it, or keeps a manager's misreading.
bool PlaceAskedPending(QWidget* Window);

// Takes at once the look the keeper of Window's asked place has queued (the
// manager has framed or moved the window since the keeper last looked): the
// window's place, read for keeps before the loop turns again (the program
// closed in the same turn), is then the one asked, not the manager's
// misreading that the look would have mended a moment later.
void KeepPlaceAskedNow(QWidget* Window);

// Names the top-level window Window's icon Name (a window manager shows it
// under the minimised window's icon and in its lists): the toolkit's icon
// text, which it gives every native window of the widget, and the older
// property besides on the native window there is now. Off an X server only
// the toolkit's text is set.
void SetWindowIconName(QWidget* Window, const QString& Name);
