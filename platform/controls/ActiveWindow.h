// ActiveWindow.h - the window manager's word on which window is active.
#pragma once

#include <QWindow>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

// Whether the window manager names Window the active window (the root
// window's _NET_ACTIVE_WINDOW); nullopt where nothing names one (no window
// manager, one that keeps no such property, off an X server).
std::optional<bool> WindowManagerNamesActive(WId Window);

// Tells Changed (true or false) each time the window manager starts or stops
// naming a window the active one: the window Window gives as it is now
// (nullptr while it has none). The toolkit hears of the active window only
// through the input focus, which a manager may move about during its own
// work (a maximise by its key) and leave the toolkit thinking no window of
// the program is active while the manager shows this one as the active one.
// Does nothing off an X server.
class TActiveWindowWatch {
public:
    TActiveWindowWatch(std::function<QWidget*()> Window, std::function<void(bool)> Changed);
    ~TActiveWindowWatch();
    TActiveWindowWatch(const TActiveWindowWatch&) = delete;
    TActiveWindowWatch& operator=(const TActiveWindowWatch&) = delete;

private:
    struct TFilter;
    std::unique_ptr<TFilter> FFilter;
};
