// A picture value (outside bytes, with or without its header) read through
// every registered graphic class and as a plain bitmap: each reader must
// refuse damage with an empty picture, and a picture that reads must save
// into a value that reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ui/controls/vlImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Variant value(AnsiString(reinterpret_cast<const char*>(data), qsizetype(size)));
    std::vector<TGraphicClass> classes = RegisteredGraphicClasses();
    classes.push_back(nullptr);
    for (TGraphicClass c : classes) {
        TPicture picture;
        LoadPictureFromValue(&picture, c, value);
        if (IsPictureEmpty(&picture))
            continue;
        TPicture again;
        LoadPictureFromValue(&again, GraphicClassOf(picture.Graphic()), Variant(SavePictureToValue(&picture)));
        if (IsPictureEmpty(&again) || again.Width() != picture.Width() || again.Height() != picture.Height())
            std::abort();
    }
    return 0;
}
