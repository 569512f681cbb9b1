/*
 * Runs a modal filter builder around one hosted filter control. ShowFilterControlDialog builds the
 * form, hands it the control, applies look, font, link and colours, and then calls InitializeForm,
 * which sets the captions, parents the control and restores the remembered bounds. That order
 * matters: the bounds are set after font scaling, and the panel colour is read after the look is
 * set. The buttons pass work on to the hosted control, and Escape is sorted out between the
 * key-down and key-press handlers through a shared flag. FormClose stores the bounds in a
 * file-wide record that the next dialog reads.
 */
#include "ui/controls/vlFilterControlDialog.h"

#include <QApplication>

#include "ui/data/vlFilterControlStrs.h"
#include "ui/foundation/vlContainer.h"
#include "ui/foundation/vlControlsFormScale.h"

namespace {

String res(const TResStringRec& ARec) { return GetResourceString(ARec); }

// Where the builder was last closed, for this run of the program only.
struct TLastBounds {
    // -1 in Left or Top means that no position is remembered, and a size of 0 that no size is.
    // InitializeForm tests the two pairs separately.
    int Left = -1, Top = -1, Width = 0, Height = 0;
} lastBounds;

// Some windowed control under AParent on the way to the keyboard focus has
// its popup open.
bool focusHasOpenedPopup(TWinControl* AParent)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return false;
    for (int i = 0; i < AParent->ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(AParent->Controls(i));
        // Controls without a window, or whose handle does not exist yet, cannot contain the focus
        // widget, so they are passed over.
        if (child == nullptr || !child->HandleAllocated())
            continue;
        QWidget* w = child->Widget();
        // The focus lies in one branch of the control tree, so the first child that contains it
        // settles the answer. The recursion then follows that branch inwards, which also finds a
        // popup opened by a control nested in a panel.
        if (w == focus || w->isAncestorOf(focus))
            return HasOpenedPopupWindow(child) || focusHasOpenedPopup(child);
    }
    return false;
}

}  // namespace

// Right and bottom are derived from the stored sizes, so before the first close the result is (-1,
// -1, -1, -1), which has zero width and height.
TRect FilterControlDialogLastBounds()
{
    return Rect(lastBounds.Left, lastBounds.Top, lastBounds.Left + lastBounds.Width,
                lastBounds.Top + lastBounds.Height);
}

TfmFilterControlDialog::TfmFilterControlDialog(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fmFilterControlDialog"));
    SetBorderIcons(TBorderIcons{biSystemMenu});
    // The form must see keys before the focused control does, otherwise FormKeyDown could not
    // decide who gets Escape.
    SetKeyPreview(true);
    SetColor(clBtnFace);
    SetClientWidth(552);
    SetClientHeight(316);
    TSizeConstraints constraints;
    constraints.MinWidth = 560;
    constraints.MinHeight = 165;
    SetConstraints(constraints);

    // The design sizes fit together: 278 + 38 gives the client height of 316, and the right-hand
    // panel ends at 234 + 318 = 552, the client width. Keep such sums intact when moving a
    // control, since the alignments start from these bounds.
    pnlBottom = MakeDialogControl<TPanel>(this, this, "pnlBottom", 0, 278, 552, 38);
    pnlBottom->SetAlign(alBottom);
    pnlBottom->SetBevelOuter(bvNone);
    pnlBottom->SetCaption(String());
    btOpen = MakeDialogControl<TvlButton>(this, pnlBottom, "btOpen", 6, 8, 100, 23);
    btOpen->SetHint(res(vlFilterControlStrs::vlSFilterControlDialogActionOpenHint));
    btOpen->SetTabOrder(0);
    btSave = MakeDialogControl<TvlButton>(this, pnlBottom, "btSave", 112, 8, 100, 23);
    btSave->SetHint(res(vlFilterControlStrs::vlSFilterControlDialogActionSaveHint));
    btSave->SetTabOrder(1);
    // OK, Cancel and Apply sit on their own right-aligned panel, so they follow the right edge
    // when the window is resized while Open and Save stay at the left.
    pnlBottomRight = MakeDialogControl<TPanel>(this, pnlBottom, "pnlBottomRight", 234, 0, 318, 38);
    pnlBottomRight->SetAlign(alRight);
    pnlBottomRight->SetBevelOuter(bvNone);
    pnlBottomRight->SetCaption(String());
    btOk = MakeDialogControl<TvlButton>(this, pnlBottomRight, "btOk", 0, 8, 100, 23);
    btOk->SetModalResult(mrOk);
    btOk->SetTabOrder(0);
    btCancel = MakeDialogControl<TvlButton>(this, pnlBottomRight, "btCancel", 106, 8, 100, 23);
    btCancel->SetCancel(true);
    btCancel->SetModalResult(mrCancel);
    btCancel->SetTabOrder(1);
    btApply = MakeDialogControl<TvlButton>(this, pnlBottomRight, "btApply", 212, 8, 100, 23);
    btApply->SetTabOrder(2);
    // Both file dialogs are owned by the form, which frees them.
    OpenDialog = new TOpenDialog(this);
    OpenDialog->SetName(QStringLiteral("OpenDialog"));
    SaveDialog = new TSaveDialog(this);
    SaveDialog->SetName(QStringLiteral("SaveDialog"));
    SaveDialog->SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});

    btOpen->OnClick = TNotifyEvent(this, &TfmFilterControlDialog::acOpenExecute);
    btSave->OnClick = TNotifyEvent(this, &TfmFilterControlDialog::acSaveExecute);
    btApply->OnClick = TNotifyEvent(this, &TfmFilterControlDialog::acApplyExecute);
    btOk->OnClick = TNotifyEvent(this, &TfmFilterControlDialog::acOkExecute);
    OnClose = TCloseEvent(this, &TfmFilterControlDialog::FormClose);
    OnKeyDown = TKeyEvent(this, &TfmFilterControlDialog::FormKeyDown);
    OnKeyPress = TKeyPressEvent(this, &TfmFilterControlDialog::FormKeyPress);
}

TfmFilterControlDialog::~TfmFilterControlDialog()
{
    // The control goes before the form's own components.
    FFilterControl.reset();
}

// Takes ownership and frees a control set earlier. The new one gets its parent in InitializeForm,
// so this has to be called before that.
void TfmFilterControlDialog::SetFilterControl(std::unique_ptr<TvlFilterControl> AControl)
{
    FFilterControl = std::move(AControl);
}

void TfmFilterControlDialog::SetFileName(const String& AFileName)
{
    SaveDialog->SetFileName(AFileName);
    // Both arguments go into a single arg call, so a "%1" inside a file name is left as it is
    // instead of being replaced.
    SetCaption(QStringLiteral("%1 - [%2]").arg(res(vlFilterControlStrs::vlSFilterControlDialogCaption), AFileName));
}

void TfmFilterControlDialog::InitializeForm(const String& AInitialDir)
{
    SetFileName(res(vlFilterControlStrs::vlSFilterControlDialogNewFile));
    const String ext = res(vlFilterControlStrs::vlSFilterControlDialogFileExt);
    const String filter = res(vlFilterControlStrs::vlSFilterControlDialogFileFilter);
    OpenDialog->SetInitialDir(AInitialDir);
    OpenDialog->SetTitle(res(vlFilterControlStrs::vlSFilterControlDialogOpenDialogCaption));
    OpenDialog->SetDefaultExt(ext);
    OpenDialog->SetFilter(filter);
    SaveDialog->SetInitialDir(AInitialDir);
    SaveDialog->SetTitle(res(vlFilterControlStrs::vlSFilterControlDialogSaveDialogCaption));
    SaveDialog->SetDefaultExt(ext);
    SaveDialog->SetFilter(filter);
    btSave->SetCaption(res(vlFilterControlStrs::vlSFilterControlDialogActionSaveCaption));
    btSave->SetHint(res(vlFilterControlStrs::vlSFilterControlDialogActionSaveHint));
    btOpen->SetCaption(res(vlFilterControlStrs::vlSFilterControlDialogActionOpenCaption));
    btOpen->SetHint(res(vlFilterControlStrs::vlSFilterControlDialogActionOpenHint));
    btApply->SetCaption(res(vlFilterControlStrs::vlSFilterControlDialogActionApplyCaption));
    btOk->SetCaption(res(vlFilterControlStrs::vlSFilterControlDialogActionOkCaption));
    btCancel->SetCaption(res(vlFilterControlStrs::vlSFilterControlDialogActionCancelCaption));
    // Client alignment gives the control whatever space the bottom panel leaves.
    if (FFilterControl) {
        FFilterControl->SetAlign(alClient);
        FFilterControl->SetParent(this);
    }
    // Position and size are restored in two steps, the first keeping the current size. Without a
    // remembered position the form is centred on the screen.
    if (lastBounds.Left != -1 && lastBounds.Top != -1) {
        SetPosition(poDesigned);
        SetBounds(lastBounds.Left, lastBounds.Top, Width(), Height());
    } else
        SetPosition(poScreenCenter);
    if (lastBounds.Width > 0 && lastBounds.Height > 0)
        SetBounds(Left(), Top(), lastBounds.Width, lastBounds.Height);
}

void TfmFilterControlDialog::acOpenExecute(TObject*)
{
    // The open dialog starts with an empty name instead of the file chosen last time.
    OpenDialog->SetFileName(String());
    if (!OpenDialog->Execute() || !FFilterControl)
        return;
    // The name changes after loading, so if loading throws, the caption and the save dialog keep
    // the previous file. On success the next save proposes the file just opened.
    FFilterControl->LoadFromFile(OpenDialog->FileName());
    SetFileName(OpenDialog->FileName());
}

void TfmFilterControlDialog::acSaveExecute(TObject*)
{
    if (!SaveDialog->Execute() || !FFilterControl)
        return;
    FFilterControl->SaveToFile(SaveDialog->FileName());
    SetFileName(SaveDialog->FileName());
}

void TfmFilterControlDialog::acApplyExecute(TObject*)
{
    if (FFilterControl)
        FFilterControl->ApplyFilter();
}

void TfmFilterControlDialog::acOkExecute(TObject*)
{
    acApplyExecute(this);
    SetModalResult(mrOk);
}

void TfmFilterControlDialog::FormClose(TObject*, TCloseAction&)
{
    // This runs however the dialog is closed, so a cancelled session also updates the remembered
    // bounds.
    lastBounds = {Left(), Top(), Width(), Height()};
}

void TfmFilterControlDialog::FormKeyDown(TObject*, uint16_t& Key, TShiftState)
{
    if (Key != VK_ESCAPE)
        return;
    // Escape belongs to an open popup of the focused control (a list over a
    // part); otherwise it closes the builder.
    FFocusOnEscape = focusHasOpenedPopup(this);
    if (!FFocusOnEscape) {
        Key = 0;
        SetModalResult(mrCancel);
    }
}

void TfmFilterControlDialog::FormKeyPress(TObject*, QChar& Key)
{
    if (Key == QChar(u'\x1b')) {
        if (!FFocusOnEscape)
            SetModalResult(mrCancel);
        // The character is cleared in both cases, so the focused control does not receive Escape
        // as typed text.
        Key = QChar(0);
    }
}

bool ShowFilterControlDialog(TComponent* ALinkComponent, const TvlLookAndFeel* ALookAndFeel, TColor AColor,
                             const TFont* AFont, const String& AInitialDir, TNotifyEvent AOnShow,
                             TNotifyEvent AOnApplyFilter)
{
    auto dialog = std::make_unique<TfmFilterControlDialog>(nullptr);
    dialog->SetPosition(poDesigned);
    auto filterControl = std::make_unique<TvlFilterControl>(nullptr);
    filterControl->AfterConstruction();
    dialog->SetFilterControl(std::move(filterControl));
    // A plain pointer for the setup below. The dialog owns the control, and the pointer stays
    // valid until the dialog is destroyed on return.
    TvlFilterControl* control = dialog->FilterControl();
    if (ALookAndFeel != nullptr) {
        for (TvlButton* button : {dialog->btOpen, dialog->btSave, dialog->btOk, dialog->btCancel, dialog->btApply})
            button->SetLookAndFeel(ALookAndFeel);
        control->SetLookAndFeel(ALookAndFeel);
    }
    // Scaling comes before InitializeForm, so that the remembered size, taken from a window
    // already scaled, is applied last and is not scaled again.
    if (AFont != nullptr)
        SetFormFontAndScale(dialog.get(), AFont);
    control->SetLinkComponent(ALinkComponent);
    if (AColor != clDefault)
        control->SetColor(AColor);
    // Asked for after the look and colour are set, so that the button panels match the content
    // area of the control.
    const TColor panels = control->Painter()->GetContentColor();
    dialog->pnlBottom->SetColor(panels);
    dialog->pnlBottomRight->SetColor(panels);
    control->OnApplyFilter = AOnApplyFilter;
    dialog->InitializeForm(AInitialDir);
    dialog->OnShow = AOnShow;
    // The result tells how the dialog was closed, not whether a filter was applied: Apply followed
    // by Cancel has run ApplyFilter and still returns false.
    return dialog->ShowModal() == mrOk;
}
