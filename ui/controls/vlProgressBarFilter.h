// vlProgressBarFilter.h - the progress bar's filter edit helper, apart from
// the bar's own header: it stands on the spin editor's helper, and the
// text editors' headers behind that one must not meet the program's form.
#pragma once
#include "ui/controls/vlProgressBar.h"
#include "ui/controls/vlSpinEdit.h"

// A progress bar column's filter values are typed into a spin editor
// limited to the bar's range.
class TvlFilterProgressBarHelper : public TvlFilterSpinEditHelper {
public:
    const TClassInfo& HelperClass() const override;
    static const TvlFilterProgressBarHelper* Instance();
    void InitializeProperties(TvlCustomEditProperties* AProperties, const TvlCustomEditProperties* ASource,
                              bool AKeepButtons) const override;
};
