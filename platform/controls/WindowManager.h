// WindowManager.h - what the platform asks of the window manager.
#pragma once

#include <QWindow>

// Whether a window manager manages the X screen of the window Window: it has
// named its check window on the root window, and that window names itself.
// False off an X server and for a window not made yet.
bool WindowManagerManages(WId Window);
