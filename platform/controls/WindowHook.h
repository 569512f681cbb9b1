// WindowHook.h - one application-wide watch over top-level windows: it
// reports forms being shown, activated and destroyed, and menu windows
// opening and closing, to whoever installed it (the skin manager).
#pragma once
#include <QEvent>
#include <functional>
#include <memory>

class QWidget;
class TCustomForm;

struct TWindowHookEvents {
    // A hidden form is about to be shown: its native window is not on the
    // screen yet, so its frame and size can still be chosen without a new
    // native window (which a window manager may never map).
    std::function<void(TCustomForm*)> FormShowing;
    std::function<void(TCustomForm*)> FormShown;
    std::function<void(TCustomForm*)> FormActivated;
    std::function<void(TCustomForm*)> FormDestroyed;
    std::function<void(QWidget*)> MenuShown;
    std::function<void(QWidget*)> MenuHidden;
};

class TWindowHook {
public:
    // Installs the filter on the running QApplication; removed on destruction.
    explicit TWindowHook(TWindowHookEvents Events);
    ~TWindowHook();
    TWindowHook(const TWindowHook&) = delete;
    TWindowHook& operator=(const TWindowHook&) = delete;

private:
    class Filter;
    std::unique_ptr<Filter> FFilter;
};

// The event a form sends itself, through the application's filters, just
// before its window is shown.
QEvent::Type FormShowingEventType();

// The form whose window is Widget, among the screen's forms; nullptr for
// any other widget.
TCustomForm* FormOfWidget(const QWidget* Widget);
