// FuzzCaptions.h - the 70 item captions the check-state fuzz target reads
// values against and its seeds are written with.
#pragma once
#include "ui/controls/vlCheckBox.h"

struct FuzzCaptions : IvlCaptionList {
    int GetCount() const override { return 70; }
    String GetCaption(int AIndex) const override { return String::number(AIndex % 7) + String::number(AIndex); }
};
