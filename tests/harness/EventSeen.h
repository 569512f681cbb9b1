// EventSeen.h - noting that an event reached an object, for tests that wait
// on it.
#pragma once
#include <QEvent>
#include <QObject>

namespace xpointer {

// Watches Target for its lifetime; Seen once an event of Type reached it.
class TEventSeen : public QObject {
public:
    TEventSeen(QObject* Target, QEvent::Type Type) : FTarget(Target), FType(Type) { FTarget->installEventFilter(this); }
    ~TEventSeen() override { FTarget->removeEventFilter(this); }
    TEventSeen(const TEventSeen&) = delete;
    TEventSeen& operator=(const TEventSeen&) = delete;

    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        Seen = Seen || AEvent->type() == FType;
        return false;
    }
    bool Seen = false;

private:
    QObject* FTarget;
    QEvent::Type FType;
};

}  // namespace xpointer
