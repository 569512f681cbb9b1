// Feeds arbitrary text to the spin editor's number reading for both value
// types: it must never crash, an integer must come back as a 64-bit integer
// and a float as a finite double within +-1.7e308.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ui/controls/vlSpinEdit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TvlSpinEditProperties properties(nullptr);
    const String input = String::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Variant value;
    properties.SetValueType(vtInt);
    if (properties.StrToValue(input, value) && VarType(value) != varInt64)
        std::abort();
    properties.SetValueType(vtFloat);
    if (properties.StrToValue(input, value) && !(std::isfinite(value.AsDouble()) && std::fabs(value.AsDouble()) <= 1.7e308))
        std::abort();
    return 0;
}
