// The drop-down editor: opening and closing its popup with a reason, the
// popup events, posting the chosen item, and its keys, mouse and focus.
#include <QApplication>

#include "platform/controls/Forms.h"
#include "ui/editors/vlDropDownEdit.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlTextEditScopes.h"
#include "ui/foundation/vxThemeManager.h"

namespace {

// Function key codes are consecutive, so VK_F1 (0x70) plus 3 gives 0x73, the code of F4.
constexpr uint16_t vkF4 = VK_F1 + 3;

// The events fire on the editor's own properties, then on its repository
// item's.
template <class F>
void forEachDropDownProperties(TvlCustomEdit* AEdit, F AFunction)
{
    // The cast skips properties of any other type. When both the editor and its repository item
    // carry drop-down properties, a handler on each runs, the editor's own first, so the
    // repository's handler sees whatever the first one left in a shared variable.
    if (auto* own = dynamic_cast<TvlCustomDropDownEditProperties*>(AEdit->Properties()))
        AFunction(own);
    if (TvlEditRepositoryItem* item = AEdit->RepositoryItem())
        if (auto* repository = dynamic_cast<TvlCustomDropDownEditProperties*>(item->Properties()))
            AFunction(repository);
}

}  // namespace

// ------------------------------------------------------------ popup look and feel

TvlEditPopupControlLookAndFeel::TvlEditPopupControlLookAndFeel(TvlCustomDropDownEdit* AEdit)
    : TvlLookAndFeel(AEdit), FEdit(AEdit)
{
}

// Copies the look from the editor to the popup's controls. ContainerStyleChanged calls it, so the
// popup follows each style change of the editor.
void TvlEditPopupControlLookAndFeel::EditStyleChanged()
{
    const TvlLookAndFeel* editLook = FEdit->Style()->LookAndFeel();
    const TvlCustomEditViewInfo* info = FEdit->EditViewInfo();
    SetKind(GetPopupControlsLookAndFeelKind(FEdit));
    // The view info's native style wins when there is one; before it exists the look and feel of
    // the style is the fallback.
    SetNativeStyle(info != nullptr ? info->NativeStyle : editLook->NativeStyle());
    SetSkinName(editLook->SkinName());
}

// ------------------------------------------------------------ editor

TvlCustomDropDownEdit::TvlCustomDropDownEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomDropDownEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // While this constructor runs, virtual calls resolve to this class and not to a class derived
    // from it. The deferring constructor below therefore leaves the call to Initialize to the
    // derived class.
    Initialize();
}

TvlCustomDropDownEdit::TvlCustomDropDownEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomMaskEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

TvlCustomDropDownEdit::~TvlCustomDropDownEdit()
{
    // A queued show message must not outlive the popup window that would receive it.
    killShowMessage();
    if (FPopupWindow) {
        // The editor's handlers must not run on a half-destroyed editor.
        FPopupWindow->OnClosed = {};
        FPopupWindow->OnClosing = {};
        FPopupWindow->OnShowed = {};
        FPopupWindow->OnShowing = {};
        FPopupWindow->OnCloseQuery = {};
        FPopupWindow->CloseUp();
    }
    // Freed here in the body, while the editor still has its full type and all its members,
    // instead of later during member destruction.
    FPopupWindow.reset();
    FPopupControlsLookAndFeel.reset();
}

void TvlCustomDropDownEdit::Initialize()
{
    // A repeated call returns here, so the look and feel and the popup window are not built twice.
    if (Initialized())
        return;
    TvlCustomMaskEdit::Initialize();
    FPopupControlsLookAndFeel = std::make_unique<TvlEditPopupControlLookAndFeel>(this);
    FPopupControlsLookAndFeel->OnChanged =
        TvlLookAndFeelNotifyEvent(this, &TvlCustomDropDownEdit::popupControlsLookAndFeelChanged);
    FLookAndFeelCreated = true;
    // At design time no popup window is created. That is why DropDown, killShowMessage and others
    // test FPopupWindow before using it.
    if (!ComponentState().Contains(csDesigning))
        CreatePopupWindow();
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomDropDownEdit::CreateProperties()
{
    return std::make_unique<TvlCustomDropDownEditProperties>(this);
}

TvlEditDataClass TvlCustomDropDownEdit::GetEditDataClass() const
{
    return [](TvlCustomEdit* AEdit) { return std::make_unique<TvlCustomDropDownEditData>(AEdit); };
}

TvlCustomDropDownEditData* TvlCustomDropDownEdit::dropDownEditData() const
{
    // Gives null both when there is no edit data and when the data is of another type, so callers
    // test the result before use.
    return dynamic_cast<TvlCustomDropDownEditData*>(EditData());
}

// True only while the popup is visible. The window object exists long before that, and a show that
// is still queued does not count; IsShowPending answers for that state.
bool TvlCustomDropDownEdit::HasPopupWindow() const { return FPopupWindow && FPopupWindow->IsVisible(); }

// An open popup counts as focus, even when the focus widget is inside it. Code that needs the
// editor's real focus, such as MouseDown and PasteFromClipboard, calls TvlContainer::Focused()
// instead.
bool TvlCustomDropDownEdit::Focused() const { return TvlContainer::Focused() || HasPopupWindow(); }

bool TvlCustomDropDownEdit::IsShowPending() const
{
    // DropDown only posts the show request. Between the post and its handling the popup is neither
    // visible nor closed for good, and the queued message is the only sign of it.
    return FPopupWindow && IsMessageInQueue(FPopupWindow->ReceiverHandle(), VLM_POPUPWINDOW);
}

void TvlCustomDropDownEdit::killShowMessage()
{
    if (FPopupWindow)
        KillMessages(FPopupWindow->ReceiverHandle(), VLM_POPUPWINDOW);
}

void TvlCustomDropDownEdit::CreatePopupWindow()
{
    // The properties choose the window class, so another kind of drop-down properties can bring
    // its own popup without a change here.
    FPopupWindow = ActiveProperties()->GetPopupWindowClass()(this, this);
    FPopupWindow->SetCaptureFocus(ActiveProperties()->PopupCapturesFocus());
    FPopupWindow->SetIsTopMost(!IsInplace());
    // The editor keeps running its own messages while the popup is open.
    FPopupWindow->SetModalMode(false);
    // With the editor's look and feel as master, the popup window takes its appearance from the
    // editor's style.
    FPopupWindow->Style()->LookAndFeel()->SetMasterLookAndFeel(Style()->LookAndFeel());
    FPopupWindow->OnCloseQuery = TCloseQueryEvent(this, &TvlCustomDropDownEdit::PopupWindowCloseQuery);
    FPopupWindow->OnClosed = TNotifyEvent(this, &TvlCustomDropDownEdit::PopupWindowClosed);
    FPopupWindow->OnClosing = TNotifyEvent(this, &TvlCustomDropDownEdit::PopupWindowClosing);
    FPopupWindow->OnShowed = TNotifyEvent(this, &TvlCustomDropDownEdit::PopupWindowShowed);
    FPopupWindow->OnShowing = TNotifyEvent(this, &TvlCustomDropDownEdit::PopupWindowShowing);
}

void TvlCustomDropDownEdit::SetDroppedDown(bool Value)
{
    // An opening that is only queued still counts as closed here, so a second request to open gets
    // past this test and is stopped by IsShowPending below.
    if (Value == HasPopupWindow())
        return;
    if (!Value)
        CloseUp(vlpcrOther);
    else if (!IsShowPending())
        DropDown();
}

// Opens in two stages: this method prepares and lays out the popup, then posts VLM_POPUPWINDOW.
// PopupWindowShowed finishes the work once the window has appeared, so HasPopupWindow is not yet
// true when the post has been made.
void TvlCustomDropDownEdit::DropDown()
{
    if (!FPopupWindow || !IsWindowShown(this))
        return;
    // The init event comes before CanDropDown, so a handler can still prepare the editor and
    // influence the answer.
    DoInitPopup();
    if (!CanDropDown()) {
        // The init event has already fired, so a refused opening must be finalized to keep the two
        // events paired and to let the next attempt fire OnInitPopup again.
        DoFinalizePopup();
        return;
    }
    SetupPopupWindow();
    // The handles must exist before a message can be posted to the popup's receiver.
    FPopupWindow->HandleNeeded();
    FPopupWindow->SetPendingFocusedControl(GetPopupFocusedControl());
    PostMessage(FPopupWindow->ReceiverHandle(), VLM_POPUPWINDOW, 0, 0);
}

// Takes over the highlighted item if the reason calls for it, posts the value if it is due before
// closing, then closes the window. The window's closing events lead on to PopupWindowClosed, which
// finalizes and reports the reason.
void TvlCustomDropDownEdit::CloseUp(int AReason)
{
    if (!HasPopupWindow())
        return;
    // The first specific reason is kept. If vlpcrTab is stored and a nested call arrives with
    // vlpcrOther or vlpcrCancel, OnClosePopup still gets vlpcrTab; DoPopup resets the field at the
    // next opening.
    if (FCloseUpReason == vlpcrOther)
        FCloseUpReason = AReason;
    {
        TvlTextEditChangeEventsHold hold(this);
        // Only Tab, the close key and accept select the highlighted item. Cancel and vlpcrOther
        // close the popup without touching the value.
        if (AReason == vlpcrTab || AReason == vlpcrCloseKey || AReason == vlpcrAccept) {
            TvlCustomDropDownEditProperties* properties = ActiveProperties();
            if (properties->UseLookupData() && ILookupData() != nullptr) {
                const Variant before = ILookupData()->GetCurrentKey();
                {
                    TvlTextEditClickLock clicks(this);
                    ILookupData()->SelectHighlightedItem();
                }
                // The key is compared with its value from before the selection, so choosing the
                // item that was already current is not reported as a user modification.
                if (ModifiedAfterEnter() && !VarEqualsExact(before, ILookupData()->GetCurrentKey()))
                    NotifyUserModification();
            }
            // Properties with PostValueAfterClose skip this and post in PopupWindowClosed, so the
            // value is posted at one of the two places and not at both.
            if (!properties->PostValueAfterClose() && properties->ImmediatePost() && CanPostEditValue())
                InternalPostEditValue(true);
        }
    }
    // Tested again because selecting or posting can run handlers that have already closed the
    // popup.
    if (FPopupWindow->IsVisible())
        FPopupWindow->CloseUp();
}

TWinControl* TvlCustomDropDownEdit::GetPopupFocusedControl() const
{
    // The inner edit is the default. The lookup list replaces it only when it lives in the popup
    // and the popup captures the focus. The result can be null, which callers check before they
    // send a character to the popup.
    TWinControl* result = InnerEdit() != nullptr ? InnerEdit()->GetControl() : nullptr;
    if (ActiveProperties()->HasLookupListInPopup() && ActiveProperties()->PopupCapturesFocus() &&
        ILookupData() != nullptr)
        if (TWinControl* list = ILookupData()->GetListControl())
            result = list;
    return result;
}

void TvlCustomDropDownEdit::InitializeLookupData()
{
    if (ILookupData() == nullptr || ComponentState().Contains(csDesigning) ||
        !ActiveProperties()->HasLookupListInPopup() || !FPopupWindow)
        return;
    ILookupData()->InitializeList(FPopupWindow.get());
}

void TvlCustomDropDownEdit::PositionPopupWindowChildren(const TRect& AClientRect)
{
    if (ILookupData() != nullptr && ActiveProperties()->HasLookupListInPopup())
        ILookupData()->PositionList(AClientRect);
}

TRect TvlCustomDropDownEdit::GetPopupOwnerScreenBounds() const
{
    const TPoint origin = ClientToScreen(TPoint{0, 0});
    TRect r = Bounds(origin.X, origin.Y, Width(), Height());
    // The shadow belongs to the area the popup is aligned to: an editor at X 50 with width 100
    // ends at 150, and with a shadow at 150 plus cxContainerShadowWidth.
    if (const TvlCustomEditViewInfo* info = EditViewInfo(); info != nullptr && info->Shadow)
        r.Right += cxContainerShadowWidth;
    return r;
}

TvlPopupHorzAlignment TvlCustomDropDownEdit::GetPopupHorzAlignment() const
{
    return ActiveProperties()->PopupHorzAlignment();
}

TvlLookAndFeelKind TvlCustomDropDownEdit::GetPopupLookAndFeelKind() const
{
    return GetPopupControlsLookAndFeelKind(this);
}

// Copies the current properties to the popup before each layout, so changes made since the last
// opening take effect.
void TvlCustomDropDownEdit::InitializePopupWindow()
{
    TvlCustomDropDownEditProperties* properties = ActiveProperties();
    TvlCustomEditPopupWindow* popup = FPopupWindow.get();
    popup->OwnerParent = Parent();
    popup->Direction = properties->PopupVertical() ? podVertical : podHorizontal;
    popup->AlignHorz = properties->PopupHorzAlignment();
    popup->AlignVert = properties->PopupVertAlignment();
    popup->SetClientEdge(properties->PopupClientEdge());
    popup->SetMinHeight(properties->PopupMinHeight());
    popup->SetMinWidth(properties->PopupMinWidth());
    popup->SetPopupAutoSize(properties->PopupAutoSize());
    popup->SetSizeable(properties->PopupSizeable());
    popup->SetSysPanelVisible(properties->PopupSysPanelStyle());
    const TvlCustomDropDownEditData* data = dropDownEditData();
    // An in-place editor reuses the size stored in its edit data, but only after the user has
    // resized the popup. A standalone editor takes the other branch, since StorePopupSize writes
    // its size straight into the properties.
    if (IsInplace() && properties->PopupSizeable() && data != nullptr && FPopupSizeChanged) {
        popup->SetPopupWidth(data->PopupWidth);
        popup->SetPopupHeight(data->PopupHeight);
    } else {
        popup->SetPopupWidth(properties->PopupWidth());
        popup->SetPopupHeight(properties->PopupHeight());
    }
    popup->SetShowCloseButton(Style()->PopupCloseButton());
    if (const TvlCustomEditViewInfo* info = EditViewInfo()) {
        popup->SetBorderStyle(info->PopupBorderStyle);
        popup->SetNativeStyle(info->NativeStyle);
        popup->SetShadow(info->Shadow);
    }
}

// The order matters: the list and settings come first because the size depends on them, the
// position needs the size, and the children need the final client rectangle. DropDown uses this
// for a new popup and PropertiesChanged for one already open.
void TvlCustomDropDownEdit::SetupPopupWindow()
{
    TvlCustomDropDownEditProperties* properties = ActiveProperties();
    FPopupWindow->SetCaptureFocus(properties->PopupCapturesFocus());
    InitializeLookupData();
    InitializePopupWindow();
    TPoint p;
    FPopupWindow->SetViewInfoCalculating(true);
    try {
        FPopupWindow->CalculateSize();
        FPopupWindow->CalculatePosition(p);
        if (properties->PopupCanFitToWorkArea())
            FPopupWindow->CorrectBoundsWithDesktopWorkArea(p);
    } catch (...) {
        // The calculating flag must be cleared on the failing path too, or the popup would stay in
        // its calculating state after the exception.
        FPopupWindow->SetViewInfoCalculating(false);
        throw;
    }
    FPopupWindow->SetViewInfoCalculating(false);
    FPopupWindow->SetBounds(p.X, p.Y, FPopupWindow->Width(), FPopupWindow->Height());
    FPopupWindow->CalculateViewInfo();
    FPopupWindow->Invalidate();
    // ClientRect is valid for the new bounds only after CalculateViewInfo above.
    PositionPopupWindowChildren(FPopupWindow->ViewInfo()->ClientRect);
}

void TvlCustomDropDownEdit::StorePopupSize()
{
    // In place, the size belongs to the edit data, which gets its own changed flag so that a later
    // Activate can restore it. Standalone, the properties themselves hold the size.
    if (IsInplace()) {
        if (TvlCustomDropDownEditData* data = dropDownEditData()) {
            data->PopupWidth = FPopupWindow->Width();
            data->PopupHeight = FPopupWindow->Height();
            data->PopupSizeChanged = true;
        }
        FPopupSizeChanged = true;
    } else {
        Properties()->SetPopupWidth(FPopupWindow->Width());
        Properties()->SetPopupHeight(FPopupWindow->Height());
    }
}

// ---- events

bool TvlCustomDropDownEdit::DoCloseQuery()
{
    // Closing is allowed unless a handler objects. Both handlers share this variable, so if the
    // editor's own sets it to false and the repository's sets it to true, the popup closes.
    bool canClose = true;
    forEachDropDownProperties(this, [&](TvlCustomDropDownEditProperties* p) {
        if (p->OnCloseQuery)
            p->OnCloseQuery(this, canClose);
    });
    return canClose;
}

void TvlCustomDropDownEdit::DoCloseUp()
{
    DoClosePopup(FCloseUpReason);
    forEachDropDownProperties(this, [&](TvlCustomDropDownEditProperties* p) {
        if (p->OnCloseUp)
            p->OnCloseUp(this);
    });
}

void TvlCustomDropDownEdit::DoPopup()
{
    // Clears the reason of the previous closing, so that CloseUp can record a new one.
    FCloseUpReason = vlpcrOther;
    forEachDropDownProperties(this, [&](TvlCustomDropDownEditProperties* p) {
        if (p->OnPopup)
            p->OnPopup(this);
    });
}

void TvlCustomDropDownEdit::DoInitPopup()
{
    if (FInitPopupDone)
        return;
    // Set before the handlers run, so an attempt to open the popup from inside OnInitPopup does
    // not fire the event again.
    FInitPopupDone = true;
    try {
        forEachDropDownProperties(this, [&](TvlCustomDropDownEditProperties* p) {
            if (p->OnInitPopup)
                p->OnInitPopup(this);
        });
        if (ILookupData() != nullptr)
            ILookupData()->ListDroppingDown();
    } catch (...) {
        // A failed initialization counts as not done, so the next opening starts it again.
        FInitPopupDone = false;
        throw;
    }
}

void TvlCustomDropDownEdit::DoFinalizePopup()
{
    // Several paths end here: a refused opening, a normal close, Deactivate and WM_DESTROY. The
    // flag lets the first of them finalize and turns later calls into no-ops.
    if (!FInitPopupDone)
        return;
    FInitPopupDone = false;
    if (ILookupData() != nullptr)
        ILookupData()->CloseList();
    forEachDropDownProperties(this, [&](TvlCustomDropDownEditProperties* p) {
        if (p->OnFinalizePopup)
            p->OnFinalizePopup(this);
    });
}

void TvlCustomDropDownEdit::PopupWindowCloseQuery(TObject* Sender, bool& CanClose)
{
    (void)Sender;
    CanClose = DoCloseQuery();
}

void TvlCustomDropDownEdit::PopupWindowShowed(TObject* Sender)
{
    (void)Sender;
    ShortRefreshContainer(false);
    // The layout is calculated again now that the window is on screen, and the children are placed
    // in the resulting client rectangle before the list and OnPopup learn of the opening.
    FPopupWindow->CalculateViewInfo();
    PositionPopupWindowChildren(FPopupWindow->ViewInfo()->ClientRect);
    if (ILookupData() != nullptr)
        ILookupData()->ListDroppedDown();
    DoPopup();
    UpdateDrawValue();
}

void TvlCustomDropDownEdit::PopupWindowClosed(TObject* Sender)
{
    (void)Sender;
    // Finalizing comes first, so the lookup list is closed and OnFinalizePopup has fired before
    // OnCloseUp runs.
    DoFinalizePopup();
    TvlCustomDropDownEditProperties* properties = ActiveProperties();
    if (properties->GetEditingStyle() == esFixedList)
        ShortRefreshContainer(false);
    DoCloseUp();
    // Counterpart of the post in CloseUp, for properties that want the popup gone first. The value
    // is posted only if validation accepts it.
    if (properties->PostValueAfterClose() && properties->ImmediatePost() && CanPostEditValue()) {
        TvlTextEditChangeEventsHold hold(this);
        if (ValidateEdit(true))
            InternalPostEditValue(false);
    }
    ShortRefreshContainer(false);
}

// ---- keys

void TvlCustomDropDownEdit::DoEditKeyDown(uint16_t& Key, TShiftState Shift)
{
    const bool alt = Shift.Contains(ssAlt);
    // Alt+Up, Alt+Down and plain F4 toggle the popup. Alt+F4 is left out, as it commonly closes
    // the window.
    if (((Key == VK_UP || Key == VK_DOWN) && alt) || (Key == vkF4 && !alt)) {
        if (HasPopupWindow())
            CloseUp(vlpcrCloseKey);
        else
            SetDroppedDown(true);
        Key = 0;
        return;
    }
    if ((Key == VK_RETURN || Key == VK_ESCAPE) && !alt && HasPopupWindow()) {
        const bool escape = Key == VK_ESCAPE;
        // Enter accepts only if DoEditing allows the change; otherwise it closes like Escape, and
        // CloseUp leaves the highlighted item unselected.
        CloseUp(!escape && DoEditing() ? vlpcrAccept : vlpcrCancel);
        // An OnCloseQuery handler can keep the popup open. The key is then not consumed and no
        // following character is swallowed.
        if (!HasPopupWindow()) {
            if (escape)
                SetCaptureControl(nullptr);
            Key = 0;
            // The Enter or Escape character that follows belongs to this key.
            SetSwallowNextEnterEscape(true);
        }
        return;
    }
    TvlCustomMaskEdit::DoEditKeyDown(Key, Shift);
}

void TvlCustomDropDownEdit::postPopupKeyChar(QChar Key)
{
    // Posted, not sent, so a character typed while the popup is opening queues behind the show
    // message that DropDown posted to the same receiver.
    if (FPopupWindow)
        PostMessage(FPopupWindow->ReceiverHandle(), VLM_EDITPOPUPKEYCHAR, WPARAM(Key.unicode()), 0);
}

void TvlCustomDropDownEdit::DoEditKeyPress(QChar& Key)
{
    TvlCustomDropDownEditProperties* properties = ActiveProperties();
    // Opening comes before the test below, so the character that triggers the drop-down already
    // finds a pending show and goes to the popup.
    if (IsTextChar(Key) && properties->ImmediateDropDown() && !HasPopupWindow())
        SetDroppedDown(true);
    // Only an open (or opening) popup takes the character: the popup drops
    // it while hidden, and typing into a closed editor would be lost.
    if (properties->PopupCapturesFocus() && Key != QChar(char16_t(13)) && CanDropDown() &&
        GetPopupFocusedControl() != nullptr && (HasPopupWindow() || IsShowPending())) {
        postPopupKeyChar(Key);
        Key = QChar(0);
        return;
    }
    TvlCustomMaskEdit::DoEditKeyPress(Key);
}

bool TvlCustomDropDownEdit::WantTabKey() const
{
    return TvlCustomMaskEdit::WantTabKey() || (HasPopupWindow() && ActiveProperties()->PostPopupValueOnTab());
}

void TvlCustomDropDownEdit::TabKeyPressed(TShiftState Shift)
{
    TvlCustomMaskEdit::TabKeyPressed(Shift);
    // The vlpcrTab reason makes CloseUp select the highlighted item before the focus moves on.
    if (HasPopupWindow() && ActiveProperties()->PostPopupValueOnTab())
        CloseUp(vlpcrTab);
}

bool TvlCustomDropDownEdit::IsClickKey(uint16_t Key, TShiftState Shift) const
{
    if (TvlCustomMaskEdit::IsClickKey(Key, Shift))
        return true;
    return IsInplace() && HasPopupWindow() && (Shift.Contains(ssAlt) || Shift.Contains(ssCtrl) || IsSysKey(Key));
}

bool TvlCustomDropDownEdit::CanSendActivationKey(QChar Key) const
{
    const TvlCustomDropDownEditProperties* properties = ActiveProperties();
    // False means the popup has to receive the activating character: it opens on typing and
    // captures the focus. Enter (13) is excepted. ActivateByKey uses the same answer to decide
    // whether to post the character.
    return !(properties->ImmediateDropDown() && properties->PopupCapturesFocus() && Key != QChar(char16_t(13)));
}

// ---- in place

void TvlCustomDropDownEdit::Activate(TvlCustomEditData*& AEditData)
{
    TvlCustomMaskEdit::Activate(AEditData);
    // Read after the base call, which gets AEditData by reference. The flag tells
    // InitializePopupWindow whether the stored popup size applies.
    if (ActiveProperties()->PopupSizeable())
        if (const auto* data = dynamic_cast<const TvlCustomDropDownEditData*>(AEditData))
            FPopupSizeChanged = data->PopupSizeChanged;
    if (ActiveProperties()->ImmediatePopup())
        SetDroppedDown(true);
}

void TvlCustomDropDownEdit::ActivateByKey(QChar AKey, TvlCustomEditData*& AEditData)
{
    TvlCustomMaskEdit::ActivateByKey(AKey, AEditData);
    TvlCustomDropDownEditProperties* properties = ActiveProperties();
    const bool passedOn = CanSendActivationKey(AKey);
    if (IsTextChar(AKey) && properties->ImmediateDropDown() && !properties->ImmediatePopup() && !passedOn)
        SetDroppedDown(true);
    if (!passedOn && CanDropDown() && GetPopupFocusedControl() != nullptr)
        postPopupKeyChar(AKey);
}

void TvlCustomDropDownEdit::ActivateByMouse(TShiftState AShift, int AX, int AY, TvlCustomEditData*& AEditData)
{
    // Holds for the duration of the base call, so that the click that activates the editor does
    // not also open the popup through MouseDown.
    const TvlEditRestore<bool> activating(FActivatingByMouse, true);
    TvlCustomMaskEdit::ActivateByMouse(AShift, AX, AY, AEditData);
}

bool TvlCustomDropDownEdit::Deactivate()
{
    CloseUp(vlpcrOther);
    // Saved for the next Activate with this edit data.
    if (TvlCustomDropDownEditData* data = dropDownEditData())
        data->PopupSizeChanged = FPopupSizeChanged;
    const bool result = TvlCustomMaskEdit::Deactivate();
    // CloseUp above returns early for a popup that is not visible yet. The queued show has to be
    // removed, or the popup would appear for an inactive editor, and the init event that DropDown
    // fired still needs its finalize.
    if (IsShowPending()) {
        killShowMessage();
        DoFinalizePopup();
    }
    return result;
}

void TvlCustomDropDownEdit::InitializeEditData()
{
    if (TvlCustomDropDownEditData* data = dropDownEditData()) {
        data->PopupSizeChanged = false;
        data->PopupWidth = ActiveProperties()->PopupWidth();
        data->PopupHeight = ActiveProperties()->PopupHeight();
    }
}

// ---- mouse

void TvlCustomDropDownEdit::DoButtonDown(int AButtonVisibleIndex)
{
    TvlCustomMaskEdit::DoButtonDown(AButtonVisibleIndex);
    const TvlCustomEditViewInfo* info = EditViewInfo();
    // The base call can run button handlers, so the view info and the index are checked afterwards
    // and not taken for granted.
    if (info == nullptr || AButtonVisibleIndex < 0 || AButtonVisibleIndex >= int(info->ButtonsInfo.size()))
        return;
    // The visible index counts only the shown buttons, while GetDropDownButtonIndex refers to the
    // button's own Index, so the two are matched through ButtonsInfo.
    if (info->ButtonsInfo[size_t(AButtonVisibleIndex)]->Index == ActiveProperties()->GetDropDownButtonIndex())
        SetDroppedDown(true);
}

void TvlCustomDropDownEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlCustomMaskEdit::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !ActiveProperties()->DropDownOnClick() || FActivatingByMouse || HasPopupWindow() ||
        FHotAndPopup || !TvlContainer::Focused())
        return;
    const TvlCustomEditViewInfo* info = EditViewInfo();
    if (info != nullptr && info->ClientRect.Contains(TPoint{X, Y}))
        SetDroppedDown(true);
}

bool TvlCustomDropDownEdit::RefreshContainer(const TPoint& P, TvlMouseButton Button, TShiftState Shift,
                                             bool IsMouseEvent)
{
    // A left click on the editor itself, but not on a button, closes an open popup. Buttons (index
    // other than -1) are left to DoButtonDown.
    if (HasPopupWindow() && Button == cxmbLeft && IsMouseEvent && ButtonVisibleIndexAt(P) == -1 &&
        Rect(0, 0, Width(), Height()).Contains(P))
        CloseUp(vlpcrOther);
    const bool result = TvlCustomMaskEdit::RefreshContainer(P, Button, Shift, IsMouseEvent);
    const TvlCustomEditViewInfo* info = EditViewInfo();
    // Taken after the base call has refreshed the container state. MouseDown and CreateViewData
    // read it later.
    FHotAndPopup = HasPopupWindow() && info != nullptr && info->ContainerState.Contains(csHotTrack);
    return result;
}

bool TvlCustomDropDownEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (TvlCustomMaskEdit::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    if (!HasPopupWindow() || ILookupData() == nullptr || ILookupData()->IsEmpty() || !CanNavigateLookupItems(true))
        return false;
    TWinControl* list = ILookupData()->GetListControl();
    if (list == nullptr)
        return false;
    // The wheel delta travels in the high word. The cast through 16 bits keeps a negative value
    // from spreading: 120 becomes 0x00780000 and -120 becomes 0xFF880000.
    list->Perform(WM_MOUSEWHEEL, WPARAM(uint32_t(uint16_t(int16_t(WheelDelta))) << 16), 0);
    return true;
}

bool TvlCustomDropDownEdit::CanNavigateLookupItems(bool AForWheel) const
{
    if (IsInnerEditPending())
        return false;
    // During activation by mouse, an in-place editor with a closed popup does not move through the
    // items; the wheel is exempt.
    return !(IsInplace() && FActivatingByMouse && !HasPopupWindow() && !AForWheel);
}

// ---- focus

bool TvlCustomDropDownEdit::IsFocusInPopup() const
{
    if (!HasPopupWindow() || !FPopupWindow->HandleAllocated())
        return false;
    // The focus widget, or while the activation moves the window that takes it.
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        focus = QApplication::activeWindow();
    if (focus == nullptr)
        return false;
    auto holds = [focus](const QWidget* W) { return W != nullptr && (focus == W || W->isAncestorOf(focus)); };
    if (holds(FPopupWindow->Widget()))
        return true;
    // A hosted form keeps a window of its own inside the popup.
    TWinControl* focused = ActiveProperties()->PopupCapturesFocus() ? GetPopupFocusedControl() : nullptr;
    return focused != nullptr && focused->HandleAllocated() && holds(focused->Widget());
}

void TvlCustomDropDownEdit::DoExit()
{
    // The focus went into the editor's own popup (a popup that captures it,
    // or one the window system activated): the editor is not left.
    if (IsFocusInPopup())
        return;
    CloseUp(vlpcrOther);
    DoFocusChanged();
    TvlCustomMaskEdit::DoExit();
}

void TvlCustomDropDownEdit::DoFocusChanged()
{
    TvlCustomMaskEdit::DoFocusChanged();
    const TWinControl* inner = InnerEdit() != nullptr ? InnerEdit()->GetControl() : nullptr;
    // A popup that does not capture the focus depends on the inner edit having it. It closes once
    // the focus is in none of the inner edit, the container and the popup.
    if (HasPopupWindow() && !ActiveProperties()->PopupCapturesFocus() && inner != nullptr && !inner->Focused() &&
        !FPopupWindow->Focused() && !TvlContainer::Focused() && !IsFocusInPopup())
        CloseUp(vlpcrOther);
}

// ---- paste and lookup synchronisation

void TvlCustomDropDownEdit::PasteFromClipboard()
{
    if (!TvlContainer::Focused()) {
        TvlCustomMaskEdit::PasteFromClipboard();
        return;
    }
    // Comparing the text shows whether the paste changed anything; an unchanged text neither opens
    // the popup nor synchronizes the list.
    const String before = Text();
    TvlCustomMaskEdit::PasteFromClipboard();
    if (Text() == before)
        return;
    if (ActiveProperties()->ImmediateDropDown() && !HasPopupWindow())
        SetDroppedDown(true);
    // Posted because DropDown only queues the show, and SynchronizeLookupData does nothing while
    // the popup is hidden.
    if (ILookupData() != nullptr)
        PostMessage(ReceiverHandle(), VLM_DROPDOWNSYNCHRONIZELOOKUP, 0, 0);
}

void TvlCustomDropDownEdit::SynchronizeLookupData()
{
    if (!HasPopupWindow() || ILookupData() == nullptr)
        return;
    const Variant before = ILookupData()->GetCurrentKey();
    {
        TvlTextEditClickLock clicks(this);
        ILookupData()->TextChanged();
    }
    if (!VarEqualsExact(before, ILookupData()->GetCurrentKey()))
        NotifyUserModification();
    const TvlEditEditingStyle style = ActiveProperties()->GetEditingStyle();
    // In esEdit the selection is reset with true only if the caret is at the end and the list
    // contains the text. For "abc" that means SelStart is 3 and FindText succeeds.
    if (style == esEdit)
        ResetLookupSelection(SelStart() == int(Text().size()) && ILookupData()->FindText(Text()));
    else if (style == esFixedList)
        ResetLookupSelection(true);
}

// ---- properties, style and view

void TvlCustomDropDownEdit::PropertiesChanged(TObject* Sender)
{
    // A popup that can no longer be resized falls back to the size from the properties.
    if (!ActiveProperties()->PopupSizeable())
        FPopupSizeChanged = false;
    if (HasPopupWindow())
        SetupPopupWindow();
    TvlCustomMaskEdit::PropertiesChanged(Sender);
}

TvlContainerStyleValues TvlCustomDropDownEdit::GetNotPublishedStyleValues() const
{
    TvlContainerStyleValues values = TvlCustomMaskEdit::GetNotPublishedStyleValues();
    for (TvlContainerStyleValue v : {svButtonStyle, svButtonTransparency, svPopupBorderStyle, svGradientButtons})
        values.Exclude(v);
    return values;
}

std::unique_ptr<TvlCustomEditViewData> TvlCustomDropDownEdit::CreateViewData()
{
    std::unique_ptr<TvlCustomEditViewData> data = TvlCustomMaskEdit::CreateViewData();
    // The two popup states are passed on only if the view data is of the drop-down kind.
    if (auto* dropDown = dynamic_cast<TvlCustomDropDownEditViewData*>(data.get())) {
        dropDown->PopupOpen = HasPopupWindow();
        dropDown->HotAndPopup = FHotAndPopup;
    }
    return data;
}

void TvlCustomDropDownEdit::ContainerStyleChanged(TObject* Sender)
{
    // The object does not exist before Initialize has created it, nor after the destructor has
    // reset it, and a style change may arrive at either time.
    if (FPopupControlsLookAndFeel)
        FPopupControlsLookAndFeel->EditStyleChanged();
    TvlCustomMaskEdit::ContainerStyleChanged(Sender);
}

void TvlCustomDropDownInnerEdit::Dispatch(TMessage& Message)
{
    auto* edit = dynamic_cast<TvlCustomDropDownEdit*>(Container());
    if (Message.Msg == CM_HINTSHOW && edit != nullptr && edit->HasPopupWindow()) {
        // A nonzero result suppresses the hint, which would otherwise appear while the popup is
        // open.
        Message.Result = 1;
        return;
    }
    TvlCustomInnerTextEdit::Dispatch(Message);
}

TvlInnerEditClass TvlCustomDropDownEdit::GetInnerEditClass() const
{
    return [](TvlCustomEdit* AEdit) { return std::make_unique<TvlCustomDropDownInnerEdit>(AEdit); };
}

void TvlCustomDropDownEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case VLM_DROPDOWNSYNCHRONIZELOOKUP:
        SynchronizeLookupData();
        return;
    case CM_HINTSHOW:
        if (HasPopupWindow()) {
            Message.Result = 1;
            return;
        }
        break;
    case WM_DESTROY:
        CloseUp(vlpcrOther);
        // CloseUp acts only on a visible popup. This call covers one that was initialized but not
        // shown yet, and does nothing if the closing has already finalized it.
        DoFinalizePopup();
        break;
    default:
        break;
    }
    TvlCustomMaskEdit::Dispatch(Message);
}
