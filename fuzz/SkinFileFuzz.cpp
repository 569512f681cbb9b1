// A skin file's bytes to skin objects: unpacking, the container, the
// description and every bitmap it names; a skin it accepts draws a small
// skinned form.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSkin.h"
#include "skin/SknData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzSkinWorld world;
    TSkinData skin(nullptr);
    if (skin.LoadSkin(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        DrawSkinnedForm(skin);
    return 0;
}
