// FormsPrivate.h - what the source files of the forms unit share; not for
// users of the forms.
#pragma once
#include <QIcon>
#include <QPoint>
#include <optional>

#include "platform/controls/Messages.h"

class QEvent;
class QObject;
class QWidget;
class TCustomForm;
class TIcon;

namespace FormsPrivate {

// The toolkit's icon of the program's one (empty for none).
QIcon toolkitIcon(const TIcon* Icon);

// The name of a form's follower of its window's place among its widget's
// children.
inline constexpr char placeFollowerName[] = "vorlane-place-follower";

// The place the X server shows a top-level form's window at becomes the
// form's (and the toolkit's), whoever moved it; that place, when the X
// server told it and the window stands in the normal state. Reported is
// the place last told the toolkit here, which is not told again (a toolkit
// that did not take it in would hear it without end).
std::optional<QPoint> followWindowPlace(TCustomForm* Form, std::optional<QPoint>& Reported);

// Whether a hit test's answer is one of the frame's edges or corners.
bool isSizingHit(LRESULT Hit);

// Gives a top-level form's widget the follower of its window's place.
void attachPlaceFollower(TCustomForm* Form, QWidget* Widget);

// Raises the program's shown stay-on-top windows other than Except, as a
// modal window of theirs opens. A window manager that took the modal window
// in before it heard the group mark stacked it by the plain window's rule,
// beneath the group's tool windows of its level, and it may take the modal
// window's own raise for one already done (xfwm4 does): raised, those
// windows bring the modal window of their group above them again, and the
// modal window's own raise that follows is one the manager carries out.
void raiseStayOnTopWindows(const QWidget* Except);

// Sees every window show and hide: a toolkit dialog that opens modally
// while a stay-on-top window shows is lifted, and put back when it hides.
bool watchModalWindow(QObject* Receiver, QEvent* E);

}  // namespace FormsPrivate
