/*
 * Recolours a control and requests its repaint; null is ignored.
 */
#include "support/KitCtrlColor.h"

void SetColorAndInvalidate(TControl* Control, TColor Color)
{
    if (Control == nullptr || Control->Color() == Color)
        return;
    Control->SetColor(Color);
    Control->Invalidate();
}
