// Feeds arbitrary text to the time editor's reading of times and to its
// typing corrections: nothing may crash or read beyond the text, a text it
// shows must read back as a time, a refused text is refused with the
// editor's own message, and a correction keeps the text's length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/rtl/SysUtils.h"
#include "ui/controls/vlTimeEdit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool settingsReady = [] {
        FormatSettings = DefaultFormatSettings();
        return true;
    }();
    (void)settingsReady;
    static TvlTimeEditProperties properties(nullptr);
    const String input = String::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool focused : {false, true}) {
        Variant shown;
        properties.PrepareDisplayValue(Variant(input), shown, focused);
        Variant back = shown;
        if (!VarToStr(shown).isEmpty() && !properties.IsDisplayValueValid(back, true))
            std::abort();
    }
    Variant display(input);
    String error;
    bool failed = false;
    properties.ValidateDisplayValue(display, error, failed, nullptr);
    if (failed && error != QStringLiteral("Could not convert to time"))
        std::abort();
    // The first bytes choose the part and the typed character.
    if (size >= 2) {
        TvlTimeEditTimePartInfo info;
        info.Kind = TvlTimePart(data[0] % 4);
        info.Start = data[0] / 4 % 12;
        info.AMPMKind = data[1] % 3;
        info.Use24HourFormat = (data[1] & 4) != 0;
        String text = input.mid(2);
        const int length = int(text.size());
        QChar typed(char16_t(data[1] >> 3 | 0x20));
        int caret = -1;
        CorrectTimeChar(info, text, info.Start + (data[1] & 1), typed, caret);
        if (int(text.size()) != length || caret > length)
            std::abort();
    }
    return 0;
}
