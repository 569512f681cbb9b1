/*
 * Measures a sample text in the form's font before and after the change and scales all nested
 * controls and the client area by the ratio.
 */
#include "ui/foundation/vlControlsFormScale.h"

#include "platform/controls/Forms.h"
#include "ui/foundation/vlGraphics.h"

namespace {

void scaleControls(TWinControl* AParent, int M, int D)
{
    for (int i = 0; i < AParent->ControlCount(); ++i) {
        TControl* c = AParent->Controls(i);
        // MulDiv rounds to nearest: from height 13 to 16, a Left of 10 becomes 12.
        c->SetBounds(MulDiv(c->Left(), M, D), MulDiv(c->Top(), M, D), MulDiv(c->Width(), M, D),
                     MulDiv(c->Height(), M, D));
        if (auto* w = dynamic_cast<TWinControl*>(c))
            scaleControls(w, M, D);
    }
}

}  // namespace

void SetFormFontAndScale(TCustomForm* AForm, const TFont* AFont)
{
    const String sample = String::fromLatin1("Qq");
    const int h0 = TextHeightForFont(AForm->Font(), sample);
    AForm->Font()->Assign(AFont);
    const int h1 = TextHeightForFont(AForm->Font(), sample);
    // Without a usable old height there is no ratio; the new font stays, unscaled.
    if (h0 <= 0)
        return;
    scaleControls(AForm, h1, h0);
    AForm->SetClientWidth(MulDiv(AForm->ClientWidth(), h1, h0));
    AForm->SetClientHeight(MulDiv(AForm->ClientHeight(), h1, h0));
}
