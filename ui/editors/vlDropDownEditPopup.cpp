// The popup editor: any control of the form shown in the editor's popup,
// and given back to its place when the popup closes.
#include "platform/controls/Forms.h"
#include "ui/editors/vlDropDownEdit.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlTextEditPublished.h"

// Lends a control chosen in the properties to the edit's popup window and takes it back on close.
// Opening goes through DoInitPopup, which refuses a control that would contain its own popup, and
// SetupPopupWindow, which records the control's home in the FPrev fields and moves it in.
// PopupWindowClosed, or the destructor, calls RestorePopupControl to undo the move. FHostedControl
// names the control on loan, and the saved fields mean something only while it is set.
TvlPopupEditPopupWindow::TvlPopupEditPopupWindow(TWinControl* AOwnerControl, IvlEditPopupWindowOwner* AEdit)
    : TvlCustomEditPopupWindow(AOwnerControl, AEdit)
{
    RecreateEditViewInfo();
}

TvlCustomPopupEdit::TvlCustomPopupEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomPopupEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // Virtual calls made from here reach no further down than this class, so a descendant must
    // start from the deferring constructor and call Initialize itself, as TvlPopupEdit does.
    Initialize();
}

TvlCustomPopupEdit::TvlCustomPopupEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomDropDownEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

TvlCustomPopupEdit::~TvlCustomPopupEdit()
{
    // The control goes home before the popup it sits in is destroyed.
    RestorePopupControl();
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomPopupEdit::CreateProperties()
{
    return std::make_unique<TvlCustomPopupEditProperties>(this);
}

bool TvlCustomPopupEdit::CanDropDown() const { return ActiveProperties()->PopupControl() != nullptr; }

TWinControl* TvlCustomPopupEdit::GetPopupFocusedControl() const
{
    // A control that is no TWinControl cannot take the focus, so the cast yields null for it, as
    // it does when there is no control.
    return dynamic_cast<TWinControl*>(ActiveProperties()->PopupControl());
}

TSize TvlCustomPopupEdit::GetPopupWindowClientPreferredSize() const
{
    const TControl* control = ActiveProperties()->PopupControl();
    return control != nullptr ? TSize{control->Width(), control->Height()} : TSize{0, 0};
}

void TvlCustomPopupEdit::PositionPopupWindowChildren(const TRect& AClientRect)
{
    if (TControl* control = ActiveProperties()->PopupControl())
        control->SetBoundsRect(AClientRect);
}

void TvlCustomPopupEdit::CloseWithReason(int AReason)
{
    // Stored before closing, so code that runs during ClosePopup already finds the reason.
    SetCloseUpReason(AReason);
    if (PopupWindow() != nullptr)
        PopupWindow()->ClosePopup();
}

void TvlCustomPopupEdit::DoInitPopup()
{
    if (const TControl* control = ActiveProperties()->PopupControl()) {
        bool circular = control == PopupWindow();
        // Starts at the edit and climbs its parents: for an edit on a panel on a form, choosing
        // that panel or form is refused, since moving it into the popup would put the edit inside
        // its own popup.
        for (const TControl* c = this; c != nullptr && !circular; c = c->Parent())
            circular = c == control;
        if (circular)
            throw EvlEditError(GetResourceString(vlEditConsts::vlSEditPopupCircularReferencingError));
    }
    TvlCustomDropDownEdit::DoInitPopup();
}

void TvlCustomPopupEdit::SavePopupControlData()
{
    // Needs a control, as nothing here checks for null; SetupPopupWindow tests it first.
    TControl* control = ActiveProperties()->PopupControl();
    FPrevPopupControlAlign = control->Align();
    FPrevPopupControlBounds = control->BoundsRect();
    FPrevPopupControlParent = control->Parent();
    FPrevPopupControlVisible = control->Visible();
    if (auto* form = dynamic_cast<TCustomForm*>(control)) {
        FPrevFormBorderStyle = form->BorderStyle();
        form->SetBorderStyle(bsNone);
    }
    FHostedControl = control;
}

void TvlCustomPopupEdit::RestorePopupControl()
{
    TControl* control = FHostedControl;
    // Cleared at once, so a second call, such as the destructor's after a normal close, returns
    // without touching the control.
    FHostedControl = nullptr;
    // A control freed meanwhile has cleared the property: nothing to return.
    if (control == nullptr || control != ActiveProperties()->PopupControl())
        return;
    control->SetVisible(false);
    // Parent and alignment come before the bounds, which are relative to the parent; visibility
    // comes last, so the control stays hidden while it moves.
    control->SetParent(FPrevPopupControlParent);
    control->SetAlign(FPrevPopupControlAlign);
    control->SetBoundsRect(FPrevPopupControlBounds);
    if (auto* form = dynamic_cast<TCustomForm*>(control))
        form->SetBorderStyle(FPrevFormBorderStyle);
    control->SetVisible(FPrevPopupControlVisible);
}

void TvlCustomPopupEdit::SetupPopupWindow()
{
    TControl* control = ActiveProperties()->PopupControl();
    // Set up again while open (its properties changed): the control is in
    // the popup already, and what was saved is still its home.
    if (control != nullptr && FHostedControl != control) {
        RestorePopupControl();
        // Must precede SetParent, or the popup itself would be saved as the control's home.
        SavePopupControlData();
        control->SetParent(PopupWindow());
        control->SetVisible(true);
    }
    TvlCustomDropDownEdit::SetupPopupWindow();
    if (control != nullptr)
        control->SetAlign(alClient);
}

void TvlCustomPopupEdit::PopupWindowClosed(TObject* Sender)
{
    RestorePopupControl();
    TvlCustomDropDownEdit::PopupWindowClosed(Sender);
}

TvlPopupEdit::TvlPopupEdit(TComponent* AOwner, bool AIsInplace) : TvlPopupEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

TvlPopupEdit::TvlPopupEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomPopupEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlPopupEdit::CreateProperties()
{
    return std::make_unique<TvlPopupEditProperties>(this);
}

const TClassInfo& TvlPopupEdit::StaticClassInfo()
{
    using C = TvlPopupEdit;
    static const TClassInfo info = [] {
        TClassInfoBuilder<C> builder("TvlPopupEdit", &TvlCustomEdit::StaticClassInfo());
        builder.Object("Properties", &C::Properties, [](C& c, TvlPopupEditProperties* v) { c.SetProperties(v); });
        return PublishTextEditControl(builder).Build();
    }();
    return info;
}
