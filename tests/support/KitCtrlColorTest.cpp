// A control recoloured through SetColorAndInvalidate repaints only when the
// colour changes.
#include "support/KitCtrlColor.h"

#include <gtest/gtest.h>

namespace {

class CountingControl : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int Invalidations = 0;
    void Invalidate() override
    {
        ++Invalidations;
        TGraphicControl::Invalidate();
    }
};

TEST(KitCtrlColor, OnlyANewColourIsStoredAndRepainted)
{
    CountingControl control(nullptr);
    control.SetColor(clRed);
    control.SetParentColor(true);  // a parentless control keeps its own colour
    control.Invalidations = 0;
    SetColorAndInvalidate(&control, clRed);
    EXPECT_EQ(control.Invalidations, 0);
    EXPECT_TRUE(control.ParentColor());
    SetColorAndInvalidate(&control, TColor(0x123456));
    EXPECT_EQ(control.Color(), TColor(0x123456));
    EXPECT_GE(control.Invalidations, 1);
    SetColorAndInvalidate(nullptr, clBlue);  // nothing to recolour
}

}  // namespace
