// WaylandDecoration.h - asks a Wayland compositor who draws a frameless
// top-level window's title bar: a tiling compositor draws its own above
// every window it tiles, whatever the window draws.
#pragma once
#include <functional>
#include <memory>

class QWindow;

// Who the program asks to draw the window's title bar and frame.
enum TDecorationAsked { daByProgram, daByCompositor };

// The question stands from just after Window, a top-level window without a
// frame of the toolkit's, is shown (its native window new, before its first
// picture: the compositor takes the question no later) until the object is
// destroyed, which must come before the native window is hidden or
// destroyed. Each time the compositor says it draws the title bar itself,
// OnCompositorDraws runs in the main thread's loop (never once the object
// is gone). Nothing is asked off Wayland, of a compositor that takes no such
// question (it leaves the title bar to the program), or in a build without
// the protocol.
class TWaylandDecoration {
public:
    // nullptr where nothing was asked.
    static std::unique_ptr<TWaylandDecoration> Ask(QWindow* Window, TDecorationAsked Asked,
                                                   std::function<void()> OnCompositorDraws);
    struct TQuestion;
    explicit TWaylandDecoration(std::unique_ptr<TQuestion> Question);
    ~TWaylandDecoration();
    TWaylandDecoration(const TWaylandDecoration&) = delete;
    TWaylandDecoration& operator=(const TWaylandDecoration&) = delete;

private:
    std::unique_ptr<TQuestion> FQuestion;
};
