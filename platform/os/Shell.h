// Shell.h - the desktop's shell: opening a file or folder with its default
// program, and showing a file selected in the file manager.
#pragma once
#include <functional>

#include "platform/rtl/String.h"

class QObject;

// Opens a file or folder (or a URL) with the desktop's default program.
// False when the desktop has nothing to open it with.
bool ShellOpen(const String& FileOrFolder);

// Shows the file selected in its folder through the file manager's D-Bus
// interface (org.freedesktop.FileManager1.ShowItems); where no file manager
// answers, opens the folder instead.
bool ShellShowInFolder(const String& FileName);

// How an opening ended: opened, nothing at that place, no program on this
// desktop opens it, or the desktop's opener failed (with its exit status).
enum TShellOpenResult { sorOpened, sorNothingThere, sorNoOpener, sorOpenerFailed };
using TShellOpenDone = std::function<void(TShellOpenResult Result, int ExitStatus)>;

// Opens a file, folder or URL through the desktop's opener program
// (xdg-open) without waiting for it, and reads how it went from its exit
// status; without such a program the toolkit's desktop services open it.
// Done runs once in the main thread, unless Context is gone by then.
void ShellOpenAsync(const String& FileOrUrl, QObject* Context, TShellOpenDone Done);
// As ShellShowInFolder, the folder opened the same way as ShellOpenAsync.
void ShellShowInFolderAsync(const String& FileName, QObject* Context, TShellOpenDone Done);
