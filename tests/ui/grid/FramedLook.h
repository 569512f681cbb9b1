// A look whose detail-frame colour differs from that of every built-in
// look, named as a skin for as long as the registration lives: a frame
// drawn in it can only have taken its colour from the grid's look.
#pragma once
#include <memory>

#include "platform/rtl/Startup.h"
#include "ui/foundation/vlLookAndFeelPainters.h"

namespace gridtest {

struct FramedLook : TvlStandardLookAndFeelPainter {
    static constexpr TColor Frame = clFuchsia;
    TColor DefaultViewColorP() const override { return Frame; }
};

// Registers the painter under AName; a look with that skin name uses it.
class RegisteredLook {
public:
    RegisteredLook(const String& AName, const TvlCustomLookAndFeelPainter* APainter)
    {
        if (GetSkinPainterRegistry() == nullptr) {
            AddvlLookAndFeelPaintersUnit(FUnits);
            FUnits.Initialize();
        }
        FEntry = std::make_unique<TvlExtendedStylePainter>(AName, APainter);
        GetSkinPainterRegistry()->Add(FEntry.get());
    }
    ~RegisteredLook()
    {
        GetSkinPainterRegistry()->Remove(FEntry.get());
        if (FUnits.Initialized())
            FUnits.Finalize();
    }
    RegisteredLook(const RegisteredLook&) = delete;
    RegisteredLook& operator=(const RegisteredLook&) = delete;

private:
    TStartupList FUnits;
    std::unique_ptr<TvlExtendedStylePainter> FEntry;
};

}  // namespace gridtest
