// KitCtrlColor.h - a control's colour changed only when it differs, with a
// repaint; the skinning engine recolours controls of one class through it.
#pragma once
#include "platform/controls/Controls.h"

// Stores Color in Control and invalidates it; the same colour does nothing
// (no repaint, and ParentColor stays as it was).
void SetColorAndInvalidate(TControl* Control, TColor Color);
