/*
 * Turns the events of the whole application into callbacks about forms and menus. An event filter
 * on the application object sees each event first, drops all but a few types, and matches a widget
 * to its form by searching the screen's list. The filter returns false on each path, so events
 * still reach their targets.
 */
#include "platform/controls/WindowHook.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>

#include "platform/controls/Forms.h"

TCustomForm* FormOfWidget(const QWidget* Widget)
{
    if (Screen == nullptr || Widget == nullptr)
        return nullptr;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        if (form->HandleAllocated() && form->Widget() == Widget)
            return form;
    }
    return nullptr;
}

QEvent::Type FormShowingEventType()
{
    // Registered once and kept: each registerEventType call hands out a new number, and sender and
    // filter must compare the same one.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

class TWindowHook::Filter : public QObject {
public:
    explicit Filter(TWindowHookEvents events) : FEvents(std::move(events)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An application filter also sees events of objects that are not widgets, so this check
        // must come before the cast.
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QEvent::Type type = event->type();
        if (type == FormShowingEventType()) {
            if (TCustomForm* form = FormOfWidget(widget); form != nullptr && FEvents.FormShowing)
                FEvents.FormShowing(form);
            return false;
        }
        // Cheap tests come first, so that the search through the forms runs for few events.
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate)
            return false;
        if (!widget->isWindow())
            return false;
        if (qobject_cast<QMenu*>(widget) != nullptr) {
            if (type == QEvent::Show && FEvents.MenuShown)
                FEvents.MenuShown(widget);
            else if (type == QEvent::Hide && FEvents.MenuHidden)
                FEvents.MenuHidden(widget);
            return false;
        }
        TCustomForm* form = FormOfWidget(widget);
        if (form == nullptr)
            return false;
        if (type == QEvent::Show) {
            watchDestruction(widget, form);
            if (FEvents.FormShown)
                FEvents.FormShown(form);
        } else if (type == QEvent::WindowActivate && FEvents.FormActivated) {
            FEvents.FormActivated(form);
        }
        return false;
    }

private:
    void watchDestruction(QWidget* widget, TCustomForm* form)
    {
        // The mark stays on the widget, so a form shown, hidden and shown again still has one
        // connection and reports its destruction once.
        if (widget->property("vorlaneHookWatched").toBool())
            return;
        widget->setProperty("vorlaneHookWatched", true);
        // With the filter as context, the connection ends when the filter is destroyed.
        QObject::connect(widget, &QObject::destroyed, this, [this, form] {
            if (FEvents.FormDestroyed)
                FEvents.FormDestroyed(form);
        });
    }

    TWindowHookEvents FEvents;
};

TWindowHook::TWindowHook(TWindowHookEvents Events) : FFilter(std::make_unique<Filter>(std::move(Events)))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(FFilter.get());
}

TWindowHook::~TWindowHook()
{
    // Runs while FFilter still exists, since members are destroyed after this body.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(FFilter.get());
}
