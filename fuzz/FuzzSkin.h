// A small skinned form drawn with a skin: its frame, caption buttons and
// shape, and a few skinned controls. The skin file's fuzz target and its
// mutation test draw one with every skin they accept, so that numbers and
// images from the file reach the drawing arithmetic.
#pragma once
#include <QApplication>
#include <QWidget>
#include <memory>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Startup.h"
#include "skin/SkinUnits.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"

// The application and the units a fuzz target needs to draw, made once.
struct FuzzSkinWorld {
    FuzzSkinWorld()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
        TStartupList units;
        AddPlatformUnits(units);
        AddSkinUnits(units);
        Units = std::make_unique<TStartupScope>(std::move(units));
    }
    int Argc = 1;
    char Name[8] = "fuzz";
    char* Argv[2] = {Name, nullptr};
    std::unique_ptr<QApplication> App;
    std::unique_ptr<TStartupScope> Units;
};

inline void DrawSkinnedForm(TSkinData& Data)
{
    if (!Data.SkinLoaded())
        return;
    TForm form(nullptr);
    form.SetBounds(0, 0, 140, 90);
    form.SetCaption(QStringLiteral("Skin"));
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetBounds(4, 4, 60, 22);
    auto* check = new TCheckBox(&form);
    check->SetParent(&form);
    check->SetBounds(4, 30, 80, 18);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(4, 52, 80, 21);
    auto* skinner = new TSknForm(&form);  // the form owns it
    skinner->AttachForm(&form, &Data);
    form.Perform(SKIN_FINISH, 0, 1000);
    TBitmap frame;
    frame.SetPixelFormat(pf24bit);
    frame.SetSize(form.Width(), form.Height());
    skinner->PaintNC(frame.Canvas(), form.Width(), form.Height());
    skinner->LayoutCaptionButtons(form.Width());
    skinner->WindowRegion(form.Width(), form.Height());
    form.Widget()->grab();
    skinner->Unskin(false);
}
