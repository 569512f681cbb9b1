// vlFilterControlDialog.h - the filter builder dialog: a resizable window
// around a filter control linked to a view, with buttons to open and save
// ".flt" files, apply, accept or cancel. Its last bounds are remembered
// while the program runs.
#pragma once
#include <memory>

#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "ui/controls/vlFilterControl.h"
#include "ui/editors/vlButtons.h"

// A control of a dialog built in code: named, placed and owned by AOwner.
template <class T>
T* MakeDialogControl(TComponent* AOwner, TWinControl* AParent, const char* AName, int ALeft, int ATop, int AWidth,
                     int AHeight)
{
    auto c = std::make_unique<T>(AOwner);
    c->SetName(String::fromLatin1(AName));
    c->SetParent(AParent);
    c->SetBounds(ALeft, ATop, AWidth, AHeight);
    return c.release();  // the owner's component
}

class TfmFilterControlDialog : public TForm {
public:
    explicit TfmFilterControlDialog(TComponent* AOwner);
    ~TfmFilterControlDialog() override;
    String ClassName() const override { return String::fromLatin1("TfmFilterControlDialog"); }

    TPanel* pnlBottom;
    TvlButton* btOpen;
    TvlButton* btSave;
    TPanel* pnlBottomRight;
    TvlButton* btOk;
    TvlButton* btCancel;
    TvlButton* btApply;
    TOpenDialog* OpenDialog;
    TSaveDialog* SaveDialog;

    // The hosted control, freed with the dialog.
    TvlFilterControl* FilterControl() const { return FFilterControl.get(); }
    void SetFilterControl(std::unique_ptr<TvlFilterControl> AControl);
    // Captions, file dialogs, the control placed, and the remembered bounds.
    void InitializeForm(const String& AInitialDir);
    // The save dialog's name and the caption "Filter builder - [name]".
    void SetFileName(const String& AFileName);

    void acOpenExecute(TObject* Sender);
    void acSaveExecute(TObject* Sender);
    void acApplyExecute(TObject* Sender);
    void acOkExecute(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormKeyPress(TObject* Sender, QChar& Key);

private:
    std::unique_ptr<TvlFilterControl> FFilterControl;
    // At the last Escape key-down the focused control had its popup open.
    bool FFocusOnEscape = false;
};

// Runs the builder over ALinkComponent's filter; true when closed with OK.
bool ShowFilterControlDialog(TComponent* ALinkComponent, const TvlLookAndFeel* ALookAndFeel, TColor AColor,
                             const TFont* AFont, const String& AInitialDir, TNotifyEvent AOnShow,
                             TNotifyEvent AOnApplyFilter);

// The bounds the builder last closed at (left and top -1, sizes 0 before).
TRect FilterControlDialogLastBounds();
