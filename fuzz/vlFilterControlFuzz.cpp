// Feeds arbitrary bytes to the filter builder's file reader, as a ".flt"
// file would reach it: it must load or refuse (a read error, or the
// control's error for items it lacks), never crash, and a refusal must
// leave the rows it had.
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/controls/Forms.h"
#include "platform/rtl/Startup.h"
#include "ui/controls/vlFilterControl.h"
#include "ui/data/vlDataStorage.h"
#include "ui/editors/vlTextEdit.h"
#include "ui/foundation/vlContainer.h"
#include "ui/foundation/vlLookAndFeels.h"

namespace {

// Three items with ids 0-2 and the names "A" to "C".
class TFuzzLink : public TComponent, public IvlFilterControl {
public:
    TFuzzLink() : TComponent(nullptr)
    {
        for (auto& item : FItems)
            item = std::make_unique<TObject>();
        for (auto& p : FProperties)
            p = std::make_unique<TvlTextEditProperties>(nullptr);
    }
    String GetCaption(int AIndex) override { return String(QChar(u'A' + AIndex)); }
    int GetCount() override { return 3; }
    TvlFilterCriteria* GetCriteria() override { return nullptr; }
    TObject* GetItemLink(int AIndex) override { return FItems[AIndex].get(); }
    int GetItemLinkID(int AIndex) override { return AIndex; }
    String GetItemLinkName(int AIndex) override { return GetCaption(AIndex); }
    String GetFieldName(int AIndex) override { return GetCaption(AIndex); }
    TvlCustomEditProperties* GetProperties(int AIndex) override { return FProperties[AIndex].get(); }
    TvlValueTypeClass GetValueType(int AIndex) override
    {
        return AIndex == 1 ? TvlValueTypeClass(TvlIntegerValueType::Instance())
                           : TvlValueTypeClass(TvlStringValueType::Instance());
    }

private:
    std::unique_ptr<TObject> FItems[3];
    std::unique_ptr<TvlCustomEditProperties> FProperties[3];
};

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
    TFuzzLink Link;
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
