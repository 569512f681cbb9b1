// The blob editor as a control: its popup memo or image, made when the
// popup opens, the Cancel/Close and OK buttons placed from the grip
// corner, the close keys, and saving the popup's value on the way out.
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/SysMetrics.h"
#include "ui/controls/vlBlobEdit.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlTextEditPublished.h"
#include "ui/editors/vlTextEditScopes.h"

namespace {
// Function key codes run in sequence, so F4 is three after F1.
constexpr uint16_t vkF4 = VK_F1 + 3;
}  // namespace

// The tests run from the keys that close in either popup to Enter, whose meaning depends on the
// caller. Plain Enter in a memo that wants returns gives mrNone and stays a line break, while
// Ctrl+Enter gives mrOk.
TModalResult BlobPopupCloseKeyResult(uint16_t AKey, TShiftState AShift, bool AEnterCloses, bool AAlwaysSaveData)
{
    const bool alt = AShift.Contains(ssAlt);
    // Alt+F4 is left out on purpose of the test and falls through to mrNone, while Escape matches
    // with or without Alt. The line below keeps Escape at mrCancel even when AAlwaysSaveData is
    // on.
    if ((AKey == vkF4 && !alt) || AKey == VK_ESCAPE || (alt && (AKey == VK_UP || AKey == VK_DOWN)))
        return AAlwaysSaveData && AKey != VK_ESCAPE ? mrOk : mrCancel;
    // Enter is an explicit acceptance, so AAlwaysSaveData plays no part here.
    if (AKey == VK_RETURN && (AEnterCloses || AShift.Contains(ssCtrl)))
        return mrOk;
    return mrNone;
}

// ---- popup memo --------------------------------------------------------------------------

TvlPopupMemo::TvlPopupMemo(TvlCustomBlobEdit* AEdit) : TvlMemo(nullptr), FEdit(AEdit) {}

// The blob editor sees the key before the memo does. Enter closes only when the memo does not want
// returns, because otherwise it has to reach the text.
void TvlPopupMemo::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // A key the blob editor takes as closing the popup is consumed whole:
    // the memo never sees it, so no character of it follows.
    if (FEdit != nullptr)
        FEdit->PopupControlKeyDown(Key, Shift, !ActiveProperties()->WantReturns());
    // Key is passed by reference, and PopupControlKeyDown sets it to 0 for a key it has taken.
    if (Key != 0)
        TvlMemo::KeyDown(Key, Shift);
}

void TvlPopupMemo::SetEditValueNoValidate(const Variant& V)
{
    if (FEdit != nullptr)
        FEdit->SetEditValueNoValidate(V);
}

// ---- popup image ---------------------------------------------------------------------------

TvlPopupImage::TvlPopupImage(TvlCustomBlobEdit* AEdit) : TvlImage(nullptr), FEdit(AEdit) {}

// A picture has no use for Enter, so true is passed and plain Enter closes with mrOk.
void TvlPopupImage::KeyDown(uint16_t& Key, TShiftState Shift)
{
    if (FEdit != nullptr)
        FEdit->PopupControlKeyDown(Key, Shift, true);
    if (Key != 0)
        TvlImage::KeyDown(Key, Shift);
}

// ---- popup window ----------------------------------------------------------------------------

void TvlBlobEditPopupWindow::SendCharToFocusedControl(QChar AChar)
{
    auto* edit = dynamic_cast<TvlCustomBlobEdit*>(Edit());
    auto* memo = edit != nullptr ? dynamic_cast<TvlPopupMemo*>(edit->PopupControl()) : nullptr;
    // A read-only memo must not have its text replaced, so it takes the inherited path, as do a
    // picture popup and a memo without MemoAutoReplace.
    if (memo != nullptr && !memo->ActiveProperties()->ReadOnly() && edit->ActiveProperties()->MemoAutoReplace()) {
        memo->SetInnerText(String(AChar));
        // The caret goes behind the new character, so typing "a" and then "b" gives "ab" and not
        // "ba".
        memo->SetSelStart(1);
        // SetInnerText does not set the edit value, so the change is marked here by hand.
        memo->SetModifiedAfterEnter(true);
        return;
    }
    TvlPopupEditPopupWindow::SendCharToFocusedControl(AChar);
}

// ---- the control -------------------------------------------------------------------------------

TvlCustomBlobEdit::TvlCustomBlobEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomBlobEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // A virtual call made during construction reaches only the overrides of the class whose
    // constructor is running. Each public constructor therefore builds its bases with
    // TDeferInitialize and calls Initialize in its own body.
    Initialize();
}

TvlCustomBlobEdit::TvlCustomBlobEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomPopupEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

// The popup controls go in the destructor's body, while the base class and its properties still
// exist, because DestroyPopupControls reads ActiveProperties.
TvlCustomBlobEdit::~TvlCustomBlobEdit() { DestroyPopupControls(); }

void TvlCustomBlobEdit::Initialize()
{
    TvlCustomPopupEdit::Initialize();
    TControlStyle style = ControlStyle();
    // Without csSetCaption the control's name is not taken over as its text, which here would
    // stand for the data.
    style.Exclude(csSetCaption);
    SetControlStyle(style);
    SetTabStop(true);
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomBlobEdit::CreateProperties()
{
    // Properties and ActiveProperties cast without a check, so what is made here must be a
    // TvlCustomBlobEditProperties or a descendant.
    return std::make_unique<TvlCustomBlobEditProperties>(this);
}

bool TvlCustomBlobEdit::popupOpen() const { return HasPopupWindow(); }

bool TvlCustomBlobEdit::destroying() const { return ComponentState().Contains(csDestroying); }

void TvlCustomBlobEdit::GetInnerEditText(String& AText) const
{
    // The kind is tested as well as the control's class: closing the popup does not destroy the
    // memo, so one can remain after the kind has changed.
    if (const auto* memo = dynamic_cast<const TvlPopupMemo*>(FPopupControl.get());
        memo != nullptr && ActiveProperties()->BlobEditKind() == bekMemo)
        AText = memo->Text();
    else
        TvlCustomPopupEdit::GetInnerEditText(AText);
}

void TvlCustomBlobEdit::GetEditingValue(Variant& V) const
{
    // While the popup is open the value being edited lives in the memo or image and may not be
    // saved yet. With the popup closed, or a control that does not match the kind, the stored edit
    // value is the answer.
    if (popupOpen() && FPopupControl != nullptr) {
        const TvlBlobEditKind kind = ActiveProperties()->BlobEditKind();
        if (const auto* memo = dynamic_cast<const TvlPopupMemo*>(FPopupControl.get()); memo && kind == bekMemo) {
            V = Variant(memo->Text());
            return;
        }
        if (const auto* image = dynamic_cast<const TvlPopupImage*>(FPopupControl.get()); image && kind == bekPict) {
            V = image->EditValue();
            return;
        }
    }
    GetEditValue(V);
}

void TvlCustomBlobEdit::SetDisplayValue(const Variant& V)
{
    // A kept memo is updated even when the popup is closed, so its text does not lag behind the
    // display value. VarToStr turns Null into an empty text.
    if (auto* memo = dynamic_cast<TvlPopupMemo*>(FPopupControl.get());
        memo != nullptr && ActiveProperties()->BlobEditKind() == bekMemo)
        memo->SetEditValue(Variant(VarToStr(V)));
    TvlCustomPopupEdit::SetDisplayValue(V);
}

void TvlCustomBlobEdit::PropertiesChanged(TObject* Sender)
{
    // A change of the properties can be reported while the control is being destroyed, when there
    // is nothing left to refresh.
    if (destroying())
        return;
    TvlCustomPopupEdit::PropertiesChanged(Sender);
    ShortRefreshContainer(false);
    // Only the graphic class and the input method settings reach an existing popup control at
    // once. The other memo and picture settings are copied by CreatePopupControls.
    if (auto* image = dynamic_cast<TvlPopupImage*>(FPopupControl.get()))
        image->Properties()->SetGraphicClass(ActiveProperties()->PictureGraphicClass());
    if (auto* memo = dynamic_cast<TvlPopupMemo*>(FPopupControl.get())) {
        memo->Properties()->SetImeMode(ActiveProperties()->ImeMode());
        memo->Properties()->SetImeName(ActiveProperties()->ImeName());
    }
}

void TvlCustomBlobEdit::SynchronizeDisplayValue() { ShortRefreshContainer(false); }

void TvlCustomBlobEdit::SynchronizeEditValue()
{
    // The inherited synchronization runs only for the memo kind and once a popup control exists;
    // for other kinds there is no text to carry over.
    if (FPopupControl != nullptr && ActiveProperties()->BlobEditKind() == bekMemo)
        TvlCustomPopupEdit::SynchronizeEditValue();
}

String TvlCustomBlobEdit::GetEditingText() const
{
    // The designer gets the value as text whatever the kind. At run time the cases narrow: no text
    // outside the memo kind, then the unsaved text of an open memo, then the stored value.
    if (ComponentState().Contains(csDesigning))
        return VarToStr(EditValue());
    if (ActiveProperties()->BlobEditKind() != bekMemo)
        return String();
    if (const auto* memo = dynamic_cast<const TvlPopupMemo*>(FPopupControl.get()); memo != nullptr && popupOpen())
        return memo->Text();
    const Variant value = EditValue();
    // Only a real string counts as editable text. A stored integer 42 gives an empty text here,
    // though the designer branch above would give "42".
    return VarIsStr(value) ? VarToStr(value) : String();
}

bool TvlCustomBlobEdit::SetEditingTextValue(const String& AText)
{
    if (ComponentState().Contains(csDesigning)) {
        SetEditValue(Variant(AText));
        return true;
    }
    // False tells the caller that the text was not taken, since a picture, OLE or blob value
    // cannot be replaced by typed text.
    if (ActiveProperties()->BlobEditKind() != bekMemo)
        return false;
    // With the memo open the text goes only into the memo, and the edit value follows when
    // SavePopupValue accepts the close. With the popup closed the edit value is set directly.
    if (auto* memo = dynamic_cast<TvlPopupMemo*>(FPopupControl.get()); memo != nullptr && popupOpen())
        memo->SetInnerText(AText);
    else
        SetEditValue(Variant(AText));
    return true;
}

void TvlCustomBlobEdit::SetEditingText(const String& AText)
{
    if (ActiveProperties()->BlobEditKind() != bekMemo)
        return;
    if (popupOpen())
        TControl::SetText(AText);
    else
        TvlCustomPopupEdit::SetEditingText(AText);
}

TWinControl* TvlCustomBlobEdit::GetPopupFocusedControl() const
{
    // The popup control outlives a close, so this can answer with the memo or image of an earlier
    // popup.
    return FPopupControl != nullptr ? FPopupControl.get() : TvlCustomPopupEdit::GetPopupFocusedControl();
}

TSize TvlCustomBlobEdit::GetPopupWindowClientPreferredSize() const
{
    const TvlCustomBlobEditProperties* p = ActiveProperties();
    // An automatically sized picture popup follows the picture with 4 added each way: a picture of
    // 100 by 80 asks for 104 by 84. Other cases keep the inherited size.
    if (const auto* image = dynamic_cast<const TvlPopupImage*>(FPopupControl.get());
        image != nullptr && p->BlobEditKind() == bekPict && p->PictureAutoSize())
        return TSize{image->Picture()->Width() + 4, image->Picture()->Height() + 4};
    return TvlCustomPopupEdit::GetPopupWindowClientPreferredSize();
}

TGraphicClass TvlCustomBlobEdit::GetGraphicClass(bool APastingFromClipboard) const
{
    const TvlCustomBlobEditProperties* p = ActiveProperties();
    // In a container the properties decide, since their event is told the item and record. A
    // standalone editor asks its own OnGetGraphicClass instead.
    if (IsInplace())
        return p->GetGraphicClass(InplaceItem(), InplaceRecordIndex(), APastingFromClipboard);
    // The event expects a sender that is not const, hence the const_cast in this const method.
    return ChooseGraphicClass(p->PictureGraphicClass(), APastingFromClipboard, [&](TGraphicClass& AClass) {
        if (OnGetGraphicClass)
            OnGetGraphicClass(const_cast<TvlCustomBlobEdit*>(this), APastingFromClipboard, AClass);
    });
}

void TvlCustomBlobEdit::imageGetGraphicClass(TObject*, bool APastingFromClipboard, TGraphicClass& AGraphicClass)
{
    // The class proposed by the popup image is overwritten, so the popup and the blob editor agree
    // on one choice.
    AGraphicClass = GetGraphicClass(APastingFromClipboard);
}

void TvlCustomBlobEdit::imagePropertiesGetGraphicClass(TObject*, int, bool APastingFromClipboard,
                                                       TGraphicClass& AGraphicClass)
{
    // The item and record passed in are ignored, because GetGraphicClass uses those of the blob
    // editor itself.
    AGraphicClass = GetGraphicClass(APastingFromClipboard);
}

// ---- popup controls

void TvlCustomBlobEdit::PopupControlEditing(TObject*, bool& CanEdit) { CanEdit = CanModify(); }

// Returns the popup control as a T, keeping the present one when it already has that class.
// FPopupControl owns the control; the properties and the popup window are only given a pointer to
// it.
template <class T>
T* TvlCustomBlobEdit::popupControlOf()
{
    auto* control = dynamic_cast<T*>(FPopupControl.get());
    // A control of the other class is destroyed together with both buttons, and createButtons
    // makes those again later. The events and the border are set once, when the control is made.
    if (control == nullptr) {
        if (FPopupControl != nullptr)
            DestroyPopupControls();
        auto made = std::make_unique<T>(this);
        control = made.get();
        // Only the image gets a separate Initialize call, and the test at compile time keeps the
        // call out of the memo's version.
        if constexpr (std::is_same_v<T, TvlPopupImage>)
            control->Initialize();
        control->OnEditing = TvlEditEditingEvent(this, &TvlCustomBlobEdit::PopupControlEditing);
        control->Style()->SetBorderStyle(ebsNone);
        control->Properties()->OnChange = TNotifyEvent(this, &TvlCustomBlobEdit::popupControlChanged);
        FPopupControl = std::move(made);
    }
    // From here on the steps also run for a kept control, because read-only state, active
    // properties and popup window may differ from the last time.
    control->Properties()->SetReadOnly(!CanModify());
    ActiveProperties()->SetPopupControl(control);
    ActiveProperties()->SetPopupSysPanelStyle(true);
    control->SetParent(PopupWindow());
    return control;
}

void TvlCustomBlobEdit::CreatePopupControls()
{
    TvlCustomBlobEditProperties* p = ActiveProperties();
    // Resolving also stores the kind, so the later tests of BlobEditKind for bekMemo or bekPict
    // hold for a value whose kind was automatic.
    switch (p->ResolvedBlobEditKind()) {
    case bekMemo: {
        TvlPopupMemo* memo = popupControlOf<TvlPopupMemo>();
        TvlMemoProperties* mp = memo->Properties();
        // The update bracket lets the memo's settings be announced as one change instead of one
        // for each setter.
        mp->BeginUpdate();
        mp->SetCharCase(p->MemoCharCase());
        mp->SetImeMode(p->ImeMode());
        mp->SetImeName(p->ImeName());
        mp->SetMaxLength(p->MemoMaxLength());
        mp->SetOEMConvert(p->MemoOEMConvert());
        mp->SetScrollBars(p->MemoScrollBars());
        mp->SetWantReturns(p->MemoWantReturns());
        mp->SetWantTabs(p->MemoWantTabs());
        mp->SetWordWrap(p->MemoWordWrap());
        mp->EndUpdate();
        p->SetPopupAutoSize(false);
        // The text is given after the settings are complete, so the memo receives it with its
        // final configuration.
        memo->SetEditValue(EditValue());
        memo->Style()->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
        memo->Style()->SetFont(GetVisibleFont());
        memo->Style()->SetColor(GetBackgroundColor());
        // The buttons come last because createButtons reads the memo's modified state to decide
        // whether OK starts enabled.
        createButtons();
        break;
    }
    case bekPict: {
        TvlPopupImage* image = popupControlOf<TvlPopupImage>();
        TvlCustomImageProperties* ip = image->Properties();
        ip->SetShowFocusRect(false);
        ip->SetStretch(true);
        ip->SetCustomFilter(p->PictureFilter());
        ip->SetGraphicTransparency(p->PictureTransparency());
        ip->OnPopupClose = TvlEditPopupCloseEvent(this, &TvlCustomBlobEdit::imageClosePopup);
        TvlPopupMenuItems items{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave};
        // ShowExPopupItems removes just the load and save commands. ShowPicturePopup, tested
        // below, empties the whole menu whatever this leaves.
        if (!p->ShowExPopupItems()) {
            items.Exclude(pmiLoad);
            items.Exclude(pmiSave);
        }
        ip->PopupMenuLayout()->SetMenuItems(p->ShowPicturePopup() ? items : TvlPopupMenuItems{});
        ip->SetGraphicClass(p->PictureGraphicClass());
        // The image can ask for a class through its own event or that of its properties. Both are
        // led to the same GetGraphicClass.
        image->OnGetGraphicClass = TvlImageEditGraphicClassEvent(this, &TvlCustomBlobEdit::imageGetGraphicClass);
        ip->OnGetGraphicClass = TvlImageGraphicClassEvent(this, &TvlCustomBlobEdit::imagePropertiesGetGraphicClass);
        LoadPictureFromValue(image->Picture(), GetGraphicClass(false), EditValue());
        // Filling the picture is not an edit by the user. A modified state left from loading would
        // enable OK and let SavePopupValue write back an untouched picture.
        image->SetEditModified(false);
        image->Style()->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
        p->SetPopupAutoSize(p->PictureAutoSize());
        createButtons();
        break;
    }
    // The remaining kinds make no popup control and no buttons here.
    default:
        break;
    }
}

void TvlCustomBlobEdit::DestroyPopupControls()
{
    // The pointer is withdrawn only if the properties still hold this very control, since another
    // popup control may have been set there meanwhile. Without this step they would keep a pointer
    // to a destroyed object.
    if (FPopupControl != nullptr && ActiveProperties() != nullptr &&
        ActiveProperties()->PopupControl() == FPopupControl.get())
        ActiveProperties()->SetPopupControl(nullptr);
    FOKButton.reset();
    FCancelButton.reset();
    FPopupControl.reset();
}

void TvlCustomBlobEdit::DoInitPopup()
{
    TvlCustomPopupEdit::DoInitPopup();
    // Each run copies the current settings and value again, even into a control kept from an
    // earlier popup.
    CreatePopupControls();
}

// This runs for new and kept buttons alike, because caption, size and look can change between
// popups. The parent is only for display; the unique_ptr members own the buttons.
void TvlCustomBlobEdit::setupButton(TvlButton* AButton, const String& ACaption, int AWidth, int AHeight)
{
    AButton->SetCaption(ACaption);
    AButton->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
    AButton->SetHeight(AHeight);
    AButton->SetWidth(AWidth);
    AButton->SetParent(PopupWindow());
    AButton->OnClick = TNotifyEvent(this, &TvlCustomBlobEdit::buttonClick);
}

void TvlCustomBlobEdit::createButtons()
{
    TvlCustomBlobEditProperties* p = ActiveProperties();
    // When nothing can be changed the first button reads Close and there is no OK button.
    const bool editable = !p->ReadOnly() && DataBinding()->GetIsDataAvailable();
    const String first =
        GetResourceString(editable ? vlEditConsts::vlSBlobButtonCancel : vlEditConsts::vlSBlobButtonClose);
    const String ok = GetResourceString(vlEditConsts::vlSBlobButtonOK);
    TFont* font = PopupWindow()->Font();
    if (p->ApplyStyleToButtons())
        font->SetSize(GetVisibleFont()->Size());
    TBitmap measure;
    measure.Canvas()->Font()->Assign(font);
    // Both buttons share one width, that of the longer caption with the room of two zeros added.
    const int w = std::max(measure.Canvas()->TextWidth(first + QStringLiteral("00")),
                           measure.Canvas()->TextWidth(ok + QStringLiteral("00")));
    // The height grows with the font, and MulDiv rounds to the nearest: a text height of 13 gives
    // 20, and 16 gives 25.
    const int h = MulDiv(measure.Canvas()->TextHeight(QStringLiteral("Wg")), 20, 13);
    FButtonWidth = w;
    if (FCancelButton == nullptr) {
        FCancelButton = std::make_unique<TvlButton>(nullptr);
        FCancelButton->SetUseSystemPaint(false);
    }
    setupButton(FCancelButton.get(), first, w, h);
    FCancelButton->SetCancel(true);
    FCancelButton->SetModalResult(mrCancel);
    if (editable) {
        if (FOKButton == nullptr) {
            FOKButton = std::make_unique<TvlButton>(nullptr);
            FOKButton->SetUseSystemPaint(false);
        }
        setupButton(FOKButton.get(), ok, w, h);
        bool modified = false;
        // A freshly filled control is normally unmodified, so OK starts disabled and
        // popupControlChanged enables it.
        if (const auto* memo = dynamic_cast<const TvlPopupMemo*>(FPopupControl.get()))
            modified = memo->EditModified();
        else if (const auto* image = dynamic_cast<const TvlPopupImage*>(FPopupControl.get()))
            modified = image->EditModified();
        FOKButton->SetEnabled(modified);
        FOKButton->SetModalResult(mrOk);
    } else {
        // An OK button left from an editable popup has to go, because the width below and
        // SetupPopupWindow take its presence as the sign for two buttons.
        FOKButton.reset();
    }
    PopupWindow()->SetMinSysPanelHeight(h + h / 3);
    // Each button counts with a gap of a third of its height. With h 20, w 60 and a scroll bar 17
    // wide, two buttons need (6 + 60) * 2 + 17 + 10 = 159, and a single one needs 93.
    p->SetPopupMinWidth((h / 3 + w) * (FOKButton != nullptr ? 2 : 1) + GetSystemMetrics(SM_CXVSCROLL) + h / 2);
}

void TvlCustomBlobEdit::popupControlChanged(TObject*)
{
    // The memo also reports the value it was given when its window comes:
    // only the user's change counts.
    const auto* memo = dynamic_cast<const TvlPopupMemo*>(FPopupControl.get());
    if (memo != nullptr && !memo->EditModified())
        return;
    // A popup that cannot be edited has no OK button, so there may be nothing to enable.
    if (FOKButton != nullptr) {
        FOKButton->SetEnabled(true);
        FOKButton->SetDefault(true);
    }
}

void TvlCustomBlobEdit::buttonClick(TObject* Sender)
{
    // The popup is not run modally: the button's result closes it here.
    auto* button = static_cast<TvlButton*>(Sender);
    if (PopupWindow() == nullptr || !HasPopupWindow())
        return;
    // The result must be in place before the close, because SavePopupValue reads it from the popup
    // window on the way out.
    PopupWindow()->SetModalResult(button->ModalResult());
    PopupWindow()->ModalResultCloseUp();
}

void TvlCustomBlobEdit::PopupControlKeyDown(uint16_t& Key, TShiftState Shift, bool AEnterCloses)
{
    const TModalResult result = BlobPopupCloseKeyResult(Key, Shift, AEnterCloses, ActiveProperties()->AlwaysSaveData());
    if (result == mrNone)
        return;
    // The key is cleared before the window is checked, so a close key is consumed even when no
    // popup is open.
    Key = 0;
    if (PopupWindow() == nullptr || !HasPopupWindow())
        return;
    PopupWindow()->SetModalResult(result);
    PopupWindow()->ModalResultCloseUp();
}

void TvlCustomBlobEdit::SetupPopupWindow()
{
    // Without a Cancel button no buttons were made for this popup, and the inherited layout is
    // enough.
    if (FCancelButton == nullptr) {
        TvlCustomPopupEdit::SetupPopupWindow();
        return;
    }
    Style()->SetPopupCloseButton(false);
    // The inherited setup comes first, as the positions below are taken from the view info and the
    // window width.
    TvlCustomPopupEdit::SetupPopupWindow();
    const int h = FCancelButton->Height();
    const int w = FButtonWidth;
    const TvlCustomEditPopupWindowViewInfo* info = PopupWindow()->ViewInfo();
    const TRect g = info->GripRect;
    const int panel = PopupWindow()->MinSysPanelHeight();
    const int corner = info->GripCorner;
    // For corners 1 and 3 the buttons end just left of the grip, for the others they are measured
    // from the window's right edge. With h 20 and w 60, corner 3 and a grip at 284 give 284 - 3 -
    // 60 = 221; corner 2 with the grip at 0 in a window 300 wide gives 300 - 60 - 6 = 234.
    const int left = corner == 1 || corner == 3 ? g.Left - h / 6 - w
                                                : PopupWindow()->Width() - w - std::max(2 * (h / 6), g.Left);
    int top = 0;
    TAnchors anchors;
    // Corners 0 and 1 centre the buttons in a panel at the top, 2 and 3 at the bottom, with a
    // shift of 2. For a panel of 26, h 20 and a grip bottom of 200, top is 200 - 20 - 3 + 2 = 179.
    // The anchors keep the buttons at their corner when the popup is resized.
    if (corner < 2) {
        top = g.Top + (panel - h) / 2 - 2;
        anchors = TAnchors{akTop, akRight};
    } else {
        top = g.Bottom - h - (panel - h) / 2 + 2;
        anchors = TAnchors{akRight, akBottom};
    }
    FCancelButton->SetBounds(left, top, w, h);
    FCancelButton->SetAnchors(anchors);
    if (FOKButton != nullptr) {
        // OK stands to the left of Cancel with the same gap of h / 3 that the minimum width allows
        // for.
        FOKButton->SetBounds(left - (h / 3 + w), top, w, h);
        FOKButton->SetAnchors(anchors);
    }
}

// ---- closing

void TvlCustomBlobEdit::SavePopupValue()
{
    auto* memo = dynamic_cast<TvlPopupMemo*>(FPopupControl.get());
    auto* image = dynamic_cast<TvlPopupImage*>(FPopupControl.get());
    if (memo == nullptr && image == nullptr)
        return;
    const bool modified = memo != nullptr ? memo->EditModified() : image->EditModified();
    const TModalResult result = PopupWindow() != nullptr ? PopupWindow()->ModalResult() : mrNone;
    // OK always accepts and Cancel always refuses. A close with any other result, such as mrNone,
    // saves only with AlwaysSaveData.
    const bool accepted = result == mrOk || (result != mrCancel && ActiveProperties()->AlwaysSaveData());
    // DoEditing stands last, so editing is requested only when there is a change that will be
    // stored.
    if (!modified || !accepted || !DoEditing())
        return;
    SetInternalEditValue(memo != nullptr ? Variant(memo->Text()) : image->EditValue());
    SetModifiedAfterEnter(true);
    if (image != nullptr) {
        // The repository item may hold properties of another editor type; the cast then gives
        // nullptr and an empty event is passed on.
        const auto* repository = RepositoryItem() != nullptr
                                     ? dynamic_cast<const TvlCustomBlobEditProperties*>(RepositoryItem()->Properties())
                                     : nullptr;
        NotifyPictureAssigned(this, image->Picture(), Properties()->OnAssignPicture,
                              repository != nullptr ? repository->OnAssignPicture : TvlImageAssignPictureEvent());
    }
    // The tests run in order, so validation is attempted only if immediate posting is wanted and
    // possible.
    if (ActiveProperties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(true))
        InternalPostEditValue(false);
}

void TvlCustomBlobEdit::PopupWindowClosed(TObject* Sender)
{
    // The hold is a local object and lasts until the end of the method, so it covers both the save
    // and the inherited close.
    TvlTextEditChangeEventsHold hold(this);
    // Saving comes before the inherited close handling, while the popup's result and the control's
    // modified state can still be read.
    SavePopupValue();
    TvlCustomPopupEdit::PopupWindowClosed(Sender);
    ShortRefreshContainer(false);
}

void TvlCustomBlobEdit::imageClosePopup(TObject*, int AReason)
{
    if (popupOpen())
        return;
    if (AReason == vlpcrAccept)
        SavePopupValue();
    DoClosePopup(AReason);
}

void TvlCustomBlobEdit::FontChanged()
{
    TvlCustomPopupEdit::FontChanged();
    // A closed popup needs no update, since CreatePopupControls gives the memo the current font
    // when it next runs.
    if (destroying() || !popupOpen())
        return;
    if (auto* memo = dynamic_cast<TvlPopupMemo*>(FPopupControl.get()))
        memo->Style()->SetFont(GetVisibleFont());
    // Either pointer may be null: there is no OK button in a popup that cannot be edited, and no
    // button at all for kinds without popup controls.
    for (TvlButton* button : {FOKButton.get(), FCancelButton.get()})
        if (button != nullptr)
            button->Font()->Assign(GetVisibleFont());
}

void TvlCustomBlobEdit::NotifyColorChanged()
{
    TvlCustomPopupEdit::NotifyColorChanged();
    if (destroying() || !popupOpen())
        return;
    // Only the memo takes the editor's background colour; a picture popup is left as it is.
    if (auto* memo = dynamic_cast<TvlPopupMemo*>(FPopupControl.get()))
        memo->Style()->SetColor(GetBackgroundColor());
}

TvlBlobEdit::TvlBlobEdit(TComponent* AOwner, bool AIsInplace) : TvlBlobEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // The base classes were built through their deferred constructors, so this is the one call of
    // Initialize, made when the overrides of TvlBlobEdit are in effect.
    Initialize();
}

TvlBlobEdit::TvlBlobEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomBlobEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlBlobEdit::CreateProperties()
{
    // The narrower Properties of this class casts without a check and relies on this type being
    // made.
    return std::make_unique<TvlBlobEditProperties>(this);
}

const TClassInfo& TvlBlobEdit::StaticClassInfo()
{
    using C = TvlBlobEdit;
    // The description is built once, at the first call, and the same object is returned from then
    // on.
    static const TClassInfo info = [] {
        TClassInfoBuilder<C> builder("TvlBlobEdit", &TvlCustomEdit::StaticClassInfo());
        builder.Object("Properties", &C::Properties, [](C& c, TvlBlobEditProperties* v) { c.SetProperties(v); });
        // The text only names the kind of the data ("(MEMO)"): reading it
        // back as typed text would replace the data.
        return PublishTextEditControl(builder, false).Build();
    }();
    return info;
}
