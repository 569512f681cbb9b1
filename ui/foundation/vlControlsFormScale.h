// vlControlsFormScale.h - a form takes another font and grows or shrinks
// its controls and client area with the change of its text height.
#pragma once

class TCustomForm;
class TFont;

void SetFormFontAndScale(TCustomForm* AForm, const TFont* AFont);
