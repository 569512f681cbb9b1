// Feeds arbitrary bytes to the filter builder's file reader, as a ".flt"
// file would reach it: it must load or refuse (a read error, or the
// control's error for items it lacks), never crash, and a refusal must
// leave the rows it had.
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz/FuzzFilterControl.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Startup.h"
#include "ui/foundation/vlContainer.h"
#include "ui/foundation/vlLookAndFeels.h"

namespace {

struct TWorld {
    TWorld()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
        AddvlLookAndFeelsUnit(Units);
        AddvlControlsUnit(Units);
        AddvlContainerUnit(Units);
        AddvlEditUnit(Units);
        AddvlFilterControlUtilsUnit(Units);
        Units.Initialize();
        Control = std::make_unique<TvlFilterControl>(nullptr);
        Control->SetLinkComponent(&Link);
    }
    int Argc = 1;
    char Name[8] = "fuzz";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QApplication> App;
    TStartupList Units;
    FuzzFilterLink Link;
    std::unique_ptr<TvlFilterControl> Control;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TWorld world;
    TvlFilterControl& control = *world.Control;
    control.Clear();
    control.AddCondition(nullptr);
    const String before = control.GetFilterText();
    TMemoryStream stream;
    stream.WriteBuffer(data, int64_t(size));
    stream.SetPosition(0);
    try {
        control.LoadFromStream(&stream);
        (void)control.GetFilterText();
        TMemoryStream out;
        control.SaveToStream(&out);
    } catch (const EReadError&) {
        if (control.GetFilterText() != before)
            std::abort();
    } catch (const EvlFilterControlError&) {
        if (control.GetFilterText() != before)
            std::abort();
    }
    return 0;
}
