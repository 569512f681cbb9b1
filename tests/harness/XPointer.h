// XPointer.h - real pointer input on an X server for tests of windows
// without a window manager: the pointer moved, pressed and released by the
// xdotool program, and waiting for the event loop to catch up.
#pragma once
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace xpointer {

// How long a wait for a state goes on before the state is taken never to
// come: far beyond what the program and the X server take on a loaded
// machine, so that only a hang reaches it.
constexpr int HangLimitMs = 60000;

// Empty when the tests can run: an X server (the xcb platform) and xdotool.
QString Unavailable();
// Handles events until Condition holds; false after TimeoutMs.
bool WaitFor(const std::function<bool()>& Condition, int TimeoutMs = HangLimitMs);
// Handles every event the X server sent the program up to now, and what
// their handlers posted: a mark sent through the server comes back behind
// them. What a click or a key brought is then all in, and nothing of it is
// still to come. False when the mark never came back.
bool Drain();
// Waits until the X server shows Window (a top-level widget) mapped where
// the toolkit has it (where a window manager put it, once the toolkit has
// heard), then drains the events; false when it never does.
bool WaitPlaced(QWidget* Window);
// Runs xdotool with Arguments; false when it fails.
bool Xdotool(const QStringList& Arguments);
// Moves the pointer to a screen point and waits until the program sees it there.
bool MoveTo(QPoint Screen);
// Presses and releases the left button where the pointer is. A press comes
// no sooner than every window manager's double-click interval after the
// last press or click, so that none takes it for the second of a pair.
bool Press();
bool Release();
// Left clicks (Count 2: a double click) where the pointer is.
bool Click(int Count = 1);
// A left double click where the pointer is, on a window of this process or
// of the program started as its own, as the toolkit counts one: the second
// press within its double-click interval of the first, by the X server's
// times of the two (read on a connection of the test's own). A loaded
// machine can hold xdotool or the X server between the two clicks past that
// interval; the program then rightly sees two single clicks, and the pair is
// sent again once the interval has run out, so that no press of the retry
// pairs with one before it. Each double click logs how long it took and how
// far apart its presses came. False when xdotool fails, or when no pair came
// close enough in a few tries.
bool DoubleClick();

}  // namespace xpointer
