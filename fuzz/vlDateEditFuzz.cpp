// Feeds arbitrary text to the date editor's reading of typed dates: it must
// never crash, a value it takes must be a finite date, and text it refuses
// must be refused with the editor's own message.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/rtl/SysUtils.h"
#include "ui/controls/vlDateEdit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool settingsReady = [] {
        FormatSettings = DefaultFormatSettings();
        return true;
    }();
    (void)settingsReady;
    static TvlDateEditProperties properties(nullptr);
    const String input = String::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool focused : {false, true}) {
        const Variant value = properties.TextToValue(input, focused);
        if (!VarIsNull(value) && !std::isfinite(value.AsDouble()))
            std::abort();
    }
    Variant display(input);
    String error;
    bool failed = false;
    properties.ValidateDisplayValue(display, error, failed, nullptr);
    if (failed && error != QStringLiteral("Invalid Date"))
        std::abort();
    try {
        Variant shown;
        properties.PrepareDisplayValue(Variant(input), shown, false);
    } catch (const EConvertError&) {
    }
    return 0;
}
