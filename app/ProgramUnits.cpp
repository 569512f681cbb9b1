/*
 * Fills the startup list it is given by one run of calls: the platform, engine and support groups
 * first, then the interface units from the foundation through data, editors and controls to the
 * grid, and the skin group last. The order of the calls is the order in which the units are handed
 * over, so a line's place matters as much as its presence. The order of the includes above has no
 * such meaning.
 */
#include "app/ProgramUnits.h"

#include "engine/EngineUnits.h"
#include "platform/rtl/Startup.h"
#include "skin/SkinUnits.h"
#include "support/SupportUnits.h"
#include "ui/controls/vlButtonEdit.h"
#include "ui/controls/vlCheckBox.h"
#include "ui/controls/vlCalc.h"
#include "ui/controls/vlCurrencyEdit.h"
#include "ui/controls/vlDateEdit.h"
#include "ui/controls/vlTimeEdit.h"
#include "ui/controls/vlEditRepositoryItems.h"
#include "ui/controls/vlExtEditConsts.h"
#include "ui/controls/vlBlobEdit.h"
#include "ui/controls/vlHyperLinkEdit.h"
#include "ui/controls/vlImage.h"
#include "ui/controls/vlMRUEdit.h"
#include "ui/controls/vlMemo.h"
#include "ui/controls/vlNavigator.h"
#include "ui/controls/vlPC.h"
#include "ui/controls/vlPCConsts.h"
#include "ui/controls/vlPCPainters.h"
#include "ui/controls/vlProgressBar.h"
#include "ui/controls/vlRadioGroup.h"
#include "ui/controls/vlSpinEdit.h"
#include "ui/data/vlDataStorage.h"
#include "ui/data/vlFilter.h"
#include "ui/editors/vlDateUtils.h"
#include "ui/editors/vlFilterControlUtils.h"
#include "ui/editors/vlFormats.h"
#include "ui/editors/vlEdit.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlEditPaintUtils.h"
#include "ui/editors/vlLibraryStrs.h"
#include "ui/editors/vlDropDownEdit.h"
#include "ui/editors/vlImageComboBox.h"
#include "ui/editors/vlMaskEdit.h"
#include "ui/foundation/vlGeometry.h"
#include "ui/grid/vlGridCommon.h"
#include "ui/grid/vlGridCustomView.h"
#include "ui/grid/vlGridStrs.h"
#include "ui/grid/vlGridTableView.h"
#include "ui/foundation/vlGraphics.h"
#include "ui/foundation/vlContainer.h"
#include "ui/foundation/vlControls.h"
#include "ui/foundation/vlLookAndFeels.h"
#include "ui/foundation/vxCore.h"
#include "ui/foundation/vxGDIPlusAPI.h"
#include "ui/foundation/vxGDIPlusClasses.h"
#include "ui/foundation/vxThemeManager.h"

void AddProgramUnits(TStartupList& Units)
{
    // These three calls each stand for a whole group, whose members and inner order are settled
    // elsewhere; a unit that belongs to one of them must not be added here as well.
    AddPlatformUnits(Units);
    AddEngineUnits(Units);
    AddSupportUnits(Units);
    AddvxCoreUnit(Units);
    AddvlGeometryUnit(Units);
    AddvlGraphicsUnit(Units);
    AddvxGDIPlusAPIUnit(Units);
    AddvxGDIPlusClassesUnit(Units);
    AddvxThemeManagerUnit(Units);
    AddvlContainerUnit(Units);
    AddvlLookAndFeelsUnit(Units);
    // This unit has no include of its own name above; its function is declared by one of the other
    // headers.
    AddvlLookAndFeelPaintersUnit(Units);
    AddvlControlsUnit(Units);
    AddvlFilterConstsUnit(Units);
    AddvlDataConstsUnit(Units);
    AddvlFilterControlStrsUnit(Units);
    // Added straight to the list under a written name, with its start and end routines passed as a
    // pair. Their addresses are taken, not called, so nothing of the unit runs at this line.
    Units.Add(String::fromLatin1("vlDataStorage"), &vlDataStorageInitialization, &vlDataStorageFinalization);
    AddvlLibraryStrsUnit(Units);
    AddvlEditConstsUnit(Units);
    AddvlEditPaintUtilsUnit(Units);
    AddvlEditUnit(Units);
    AddvlFormatsUnit(Units);
    AddvlDateUtilsUnit(Units);
    AddvlExtEditConstsUnit(Units);
    AddvlPCConstsUnit(Units);
    AddvlPCPaintersUnit(Units);
    AddvlPCUnit(Units);
    AddvlNavigatorUnit(Units);
    AddvlFilterControlUtilsUnit(Units);
    AddvlMaskEditUnit(Units);
    AddvlSpinEditUnit(Units);
    AddvlDropDownEditUnit(Units);
    AddvlImageComboBoxUnit(Units);
    AddvlProgressBarUnit(Units);
    AddvlButtonEditUnit(Units);
    AddvlEditRepositoryItemsUnit(Units);
    AddvlCurrencyEditUnit(Units);
    AddvlTimeEditUnit(Units);
    AddvlDateEditUnit(Units);
    AddvlCalcUnit(Units);
    AddvlCheckBoxUnit(Units);
    AddvlRadioGroupUnit(Units);
    AddvlImageUnit(Units);
    AddvlBlobEditUnit(Units);
    AddvlHyperLinkEditUnit(Units);
    AddvlMRUEditUnit(Units);
    AddvlMemoUnit(Units);
    // The grid's texts go in first, then its common part, then the general view, and the table
    // view after it.
    AddvlGridStrsUnit(Units);
    AddvlGridCommonUnit(Units);
    AddvlGridCustomViewUnit(Units);
    AddvlGridTableViewUnit(Units);
    AddSkinUnits(Units);
}
