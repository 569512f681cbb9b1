// The program: the units start in order, numbers are written with a point,
// and the main window runs until it is closed.
#include "app/Artwork.h"
#include "app/ProgramUnits.h"
#include "app/mainU.h"
#include "engine/preview/PreviewForm.h"
#include "platform/rtl/LocaleFormats.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/SysUtils.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Set once the program has ended its own way.
bool endedInOrder = false;

// The toolkit ends the process with exit() when its window system goes away
// (the X server stopped or the connection broke). The windows, the units and
// the encoder are alive then, and the statics' destructors would run under
// them: the process leaves at once instead, its output flushed.
void leaveWhenEndedFromOutside()
{
    if (endedInOrder)
        return;
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

int main(int argc, char** argv)
{
    TApplication application(nullptr);
    application.Initialize(argc, argv);
    TStartupList units;
    AddProgramUnits(units);
    const TStartupScope startup(std::move(units));
    InstallPreviewForm([] {
        const auto* main = dynamic_cast<const TfrmMain*>(Application->MainForm());
        return main != nullptr ? main->PreviewKeepClear() : std::vector<TKeepClear>();
    });

    SetFixedTimeFormats(QStringLiteral("HH:MM:SS"), u':', u'.');

    application.SetTitle(LoadResString(MainConsts::SAppTitle));
    LoadProgramIcon(application.Icon());
    TfrmMain* frmMain = nullptr;
    application.CreateForm(frmMain);
    // Run after every destructor of a static made so far.
    std::atexit(leaveWhenEndedFromOutside);
    application.Run();
    // The window and its tasks go before the units they use.
    delete frmMain;
    endedInOrder = true;
    return 0;
}
