// vlEditControl.cpp - the editor control's value model: edit, display and
// editing values, the modified flags, change events and their locks,
// validation, posting, editing permission, keys, focus, the repository link
// and the data binding.
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QTimer>

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/rtl/SysUtils.h"
#include "ui/editors/vlEdit.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlEditConsts.h"

namespace {

// Holds an editor's change events back for a scope. Locks nest through the editor's own counter,
// so an inner scope releases nothing and only the outermost one fires what has gathered. The
// editor must outlive the scope, which keeps a bare pointer to it.
class TChangeEventsLock {
public:
    explicit TChangeEventsLock(TvlCustomEdit* AEdit, bool AInvoke = true) : FEdit(AEdit), FInvoke(AInvoke)
    {
        AEdit->LockChangeEvents(true);
    }
    ~TChangeEventsLock()
    {
        // When the scope is left by an exception the count still goes down, but no handler runs: a
        // second exception thrown by a handler during unwinding would end the program.
        if (!FDone)
            FEdit->LockChangeEvents(false, FInvoke && std::uncaught_exceptions() == 0);
    }
    // Unlocks now (firing what is pending); the destructor then does nothing.
    void Unlock()
    {
        // Set before the unlocking call, because a handler fired by it may throw. The destructor
        // then finds the flag set and does not lower the count a second time.
        FDone = true;
        FEdit->LockChangeEvents(false, FInvoke);
    }
    TChangeEventsLock(const TChangeEventsLock&) = delete;
    TChangeEventsLock& operator=(const TChangeEventsLock&) = delete;

private:
    TvlCustomEdit* FEdit;
    bool FInvoke;
    bool FDone = false;
};

void beep() { QApplication::beep(); }

}  // namespace

// ------------------------------------------------------------ data binding

TvlEditDataBinding::TvlEditDataBinding(TvlCustomEdit* AEdit) : FEdit(AEdit)
{
    FDefaultValuesProvider = CreateProvider();
}

TvlEditDataBinding::~TvlEditDataBinding() = default;

std::unique_ptr<TvlCustomEditDefaultValuesProvider> TvlEditDataBinding::CreateProvider()
{
    return std::make_unique<TvlCustomEditDefaultValuesProvider>(nullptr);
}

// The old provider is destroyed here, so a pointer obtained earlier from GetProviderIntf is no
// longer valid and the new one has to be handed to the properties again.
void TvlEditDataBinding::RecreateProvider() { FDefaultValuesProvider = CreateProvider(); }

TPersistent* TvlEditDataBinding::GetOwner() const { return FEdit; }

IvlEditDefaultValuesProvider* TvlEditDataBinding::GetProviderIntf() const { return FDefaultValuesProvider.get(); }

void TvlEditDataBinding::ProviderDefaultsChanged()
{
    // Without a repository item the editor's own properties report the change back through their
    // handler. With an item the properties are shared and that handler is detached, so the change
    // is made inside an update scope and this editor is then told directly.
    TvlCustomEditProperties* properties = FEdit->ActiveProperties();
    if (FEdit->RepositoryItem() == nullptr) {
        properties->Changed();
        return;
    }
    {
        const TvlEditUpdateScope<TvlCustomEditProperties> update(properties, false);
        properties->Changed();
    }
    FEdit->PropertiesChanged(properties);
}

void TvlEditDataBinding::ReadDisplayValue(Variant& V) const
{
    // The value comes from the inner edit's current content, not from FEditValue, so it includes
    // what has been typed but not validated. Without an inner edit it is an empty string.
    String text;
    FEdit->GetInnerEditText(text);
    V = Variant(text);
}

bool TvlEditDataBinding::IsValueModified() const { return FEdit->ModifiedAfterEnter(); }
// This binding has no data source with a mode of its own, so being modified since entry and being
// in edit mode are the same flag. EnterEditMode sets it, after which DoEditing grants further
// changes at once.
bool TvlEditDataBinding::IsInEditMode() const { return FEdit->ModifiedAfterEnter(); }
void TvlEditDataBinding::ReadStoredValue(Variant& V) const { V = FEdit->EditValue(); }
bool TvlEditDataBinding::IsDataReadOnly() const { return !GetIsDataAvailable(); }
void TvlEditDataBinding::ResetValue() { FEdit->DoReset(); }
void TvlEditDataBinding::WriteDisplayValue(const Variant& V) { FEdit->SetInnerEditDisplayValue(V); }

bool TvlEditDataBinding::EnterEditMode()
{
    FEdit->SetModifiedAfterEnter(true);
    return true;
}

bool TvlEditDataBinding::CanRefreshFromData() const
{
    // A modified editor refuses a refresh, since new data would overwrite what the user has not
    // posted yet. At design time there is no such input to protect.
    return FEdit->ComponentState().Contains(csDesigning) || !FEdit->ModifiedAfterEnter();
}

bool TvlEditDataBinding::GetIsDataAvailable() const { return GetProviderIntf()->HasDataAvailable(); }

void TvlEditDataBinding::MarkModified()
{
    if (FEdit->Focused())
        FEdit->SetModifiedAfterEnter(true);
}

void TvlEditDataBinding::RefreshDisplay() { FEdit->SynchronizeDisplayValue(); }

// ------------------------------------------------------------ edit data

TvlCustomEditData::TvlCustomEditData(TvlCustomEdit* AEdit) : FEdit(AEdit) { Clear(); }

TvlCustomEditData::~TvlCustomEditData()
{
    // Either side may be destroyed first. This clears the editor's pointer if it still refers to
    // this object, and the editor's destructor clears FEdit for the opposite order.
    if (FEdit != nullptr && FEdit->FEditData == this)
        FEdit->FEditData = nullptr;
}

void TvlCustomEditData::Clear()
{
    // The constructor comes through here before the editor holds this object in FEditData, so at
    // that time only the flag is set and the editor is not touched.
    FCleared = true;
    if (FEdit != nullptr && FEdit->FEditData == this)
        FEdit->applyEditData();
}

// ------------------------------------------------------------ editor: making

TvlCustomEdit::TvlCustomEdit(TComponent* AOwner, bool AIsInplace) : TvlCustomEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // During construction virtual calls reach only the classes built so far. A derived editor that
    // overrides CreateProperties, GetInnerEditClass or GetDataBindingClass has to use the
    // TDeferInitialize constructor and call Initialize from its own.
    Initialize();
}

TvlCustomEdit::TvlCustomEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlContainer(AOwner, &vlCreateContainerStyles<TvlContainerStyles>, &vlCreateContainerStyle<TvlEditStyle>,
                   &vlCreateContainerViewInfo<TvlCustomEditViewInfo>),
      FAnchorX(std::numeric_limits<int>::max()),
      FAnchorY(std::numeric_limits<int>::max()),
      FChangeEventsCatcher(std::make_unique<TvlEditChangeEventsCatcher>(this)),
      FIsInplace(AIsInplace)
{
    // The styles were made before the in-place flag could be read.
    if (FIsInplace)
        GetStyle()->SetStyleController(nullptr);
}

const TClassInfo& TvlCustomEdit::StaticClassInfo()
{
    using C = TvlCustomEdit;
    // The measured extent is not written: it is measured again on reading.
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlCustomEdit", &TvlContainer::StaticClassInfo())
            .Int("Height", &C::Height, &C::SetHeight)
            .Stored([](const C& E) { return !E.IsAutoSizeActive(); })
            .Int("Width", &C::Width, &C::SetWidth)
            .Stored([](const C& E) {
                // Width is left out only when it is measured and nothing depends on it. With auto
                // size and auto width on, it is skipped if the height does not depend on it, but
                // written if it does, because the height is then computed from it.
                return !(E.IsAutoSizeActive() && E.CanAutoWidth() && !E.IsHeightDependOnWidth());
            })
            .Int("AnchorX", &C::AnchorX, &C::SetAnchorX)
            .Stored([](const C& E) { return E.UseAnchorX(); })
            .Int("AnchorY", &C::AnchorY, &C::SetAnchorY)
            .Stored([](const C& E) { return E.UseAnchorY(); })
            // A reference to an item of a repository, not a part of the editor.
            .Object("RepositoryItem", &C::RepositoryItem, &C::SetRepositoryItem)
            .Build();
    return info;
}

// Builds the parts in the order they need each other: properties, the view info they create, the
// inner edit, the data binding, and last the links between properties and binding. A second call
// returns at once.
void TvlCustomEdit::Initialize()
{
    if (FInitialized)
        return;
    FInitialized = true;
    const TvlEditRestore<bool> creating(FIsCreating, true);
    FProperties = CreateProperties();
    SetViewInfo(FProperties->CreateViewInfo());
    EditViewInfo()->Edit = this;
    FControlStyle.Include(csCaptureMouse);
    FControlStyle.Include(csSetCaption);
    FControlStyle.Include(csReplicatable);
    SetTabStop(true);
    if (TvlInnerEditClass innerClass = GetInnerEditClass()) {
        // The editor owns the created control through FInnerEditControl, while FInnerEdit is only
        // a view of the same object. A control that does not implement the inner edit interface is
        // discarded and the editor works without one.
        FInnerEditControl = innerClass(this);
        FInnerEdit = dynamic_cast<IvlCustomInnerEdit*>(FInnerEditControl.get());
        if (FInnerEdit == nullptr)
            FInnerEditControl.reset();
        else {
            InitializeInnerEdit();
            SetInnerControl(FInnerEdit->GetControl());
        }
    }
    if (TvlEditDataBindingClass bindingClass = GetDataBindingClass())
        FDataBinding = bindingClass(this);
    else
        FDataBinding = std::make_unique<TvlEditDataBinding>(this);
    FAutoSize = !FIsInplace;
    FCaptureButtonVisibleIndex = -1;
    FEditValue = Null();
    FValidationSuppressionCount = 0;
    // Attached only now, because PropertiesChanged uses the inner edit and the data binding, and
    // FInitialized is already set and would not hold it back.
    attachPropertiesHandler(true);
    // In place the editor asks for the keys itself, arrows included, so that its host does not act
    // on them first. Tab is claimed only when there is no inner edit class.
    if (FIsInplace) {
        TvlControlKeys keys = Keys();
        keys.Include(kAll);
        keys.Include(kArrows);
        if (!GetInnerEditClass())
            keys.Include(kTab);
        SetKeys(keys);
    }
    FDblClickTimer = std::make_unique<TvlTimer>(nullptr);
    FDblClickTimer->SetEnabled(false);
    // The interval follows the system's double-click time, with 1 ms as the lower limit in case
    // that setting is 0.
    FDblClickTimer->SetInterval(unsigned(std::max(1, QApplication::doubleClickInterval())));
    FDblClickTimer->SetOnTimer(TNotifyEvent(this, &TvlCustomEdit::tickDblClickTimer));
    if (!FIsInplace) {
        // Still being made: the first parenting refreshes the editor.
        FProperties->BeginUpdate();
        // The provider belongs to the data binding and the properties only borrow it. An in-place
        // editor skips this step, and the destructor skips the matching removal.
        FProperties->SetDefaultValuesProvider(FDataBinding->GetProviderIntf());
        FProperties->EndUpdate(false);
    }
    FIsFirstSetParent = true;
}

TvlCustomEdit::~TvlCustomEdit()
{
    // Marks the component as being destroyed before anything is taken apart, so methods such as
    // PropertiesChanged, DoEnter and FocusChanged return early if a later step calls them.
    Destroying();
    FDblClickTimer.reset();
    if (FRepositoryItem != nullptr)
        FRepositoryItem->DetachObserver(this);
    if (FEditData != nullptr)
        FEditData->FEdit = nullptr;
    // The container's link to the inner control is cut before the control is freed, so the
    // container never holds a pointer to a dead object.
    SetInnerControl(nullptr);
    FInnerEdit = nullptr;
    FInnerEditControl.reset();
    if (FProperties) {
        // The handler goes first, so that removing the provider does not call back into the
        // editor. The provider is then taken from the properties before the binding that owns it
        // is destroyed below.
        attachPropertiesHandler(false);
        if (!FIsInplace)
            FProperties->SetDefaultValuesProvider(nullptr);
    }
    FDataBinding.reset();
    FProperties.reset();
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomEdit::CreateProperties()
{
    return std::make_unique<TvlCustomEditProperties>(this);
}

TvlEditDataBindingClass TvlCustomEdit::GetDataBindingClass() const
{
    return [](TvlCustomEdit* AEdit) { return std::make_unique<TvlEditDataBinding>(AEdit); };
}

void TvlCustomEdit::attachPropertiesHandler(bool AAttach)
{
    FProperties->OnPropertiesChanged =
        AAttach ? TNotifyEvent(this, &TvlCustomEdit::PropertiesChanged) : TNotifyEvent();
}

TvlCustomEditViewInfo* TvlCustomEdit::EditViewInfo() const
{
    return static_cast<TvlCustomEditViewInfo*>(ViewInfo());
}

// Copies into the editor's own properties. While a repository item is linked these are not the
// active ones, so the assigned settings take effect only when the item is removed.
void TvlCustomEdit::SetProperties(const TvlCustomEditProperties* Value) { FProperties->Assign(Value); }

TvlCustomEditProperties* TvlCustomEdit::InternalGetActiveProperties() const
{
    if (FRepositoryItem == nullptr)
        return FProperties.get();
    // An item's properties are shared between editors, so each request installs this editor's
    // provider in them again. After another editor asks, the same object answers for that editor's
    // data; fetch the properties anew instead of keeping the pointer.
    TvlCustomEditProperties* properties = FRepositoryItem->Properties();
    properties->SetDefaultValuesProvider(FDataBinding->GetProviderIntf());
    return properties;
}

TvlContainerStyleValues TvlCustomEdit::GetNotPublishedStyleValues() const
{
    return TvlContainerStyleValues{svButtonStyle, svButtonTransparency, svPopupBorderStyle, svGradientButtons,
                                   svGradient, svGradientDirection};
}

// ------------------------------------------------------------ modified flags

void TvlCustomEdit::SetEditModified(bool Value)
{
    // FEditModified tells that the value was changed at all, FModifiedAfterEnter that it was
    // changed since the editor was entered. Clearing the first clears the second as well, while
    // setting it leaves the second alone.
    FEditModified = Value;
    if (!Value)
        FModifiedAfterEnter = false;
}

void TvlCustomEdit::SetModifiedAfterEnter(bool Value)
{
    FModifiedAfterEnter = Value;
    if (Value) {
        FEditModified = true;
        // A new change makes the last validation out of date. Without this, ValidateEdit would
        // return early and the new text would be accepted unchecked.
        FValidated = false;
    }
}

// Saved pairs form a stack because the callers nest: DoExit saves the flags, and SetDisplayValue
// saves them again while validation runs inside it.
void TvlCustomEdit::SaveModified() { FModifiedStack.emplace_back(FEditModified, FModifiedAfterEnter); }

void TvlCustomEdit::RestoreModified()
{
    if (FModifiedStack.empty())
        return;
    const auto [editModified, modifiedAfterEnter] = FModifiedStack.back();
    FModifiedStack.pop_back();
    FEditModified = editModified;
    FModifiedAfterEnter = modifiedAfterEnter;
}

// ------------------------------------------------------------ values

void TvlCustomEdit::GetEditingValue(Variant& V) const
{
    // While the user is typing, the unvalidated text is the current value; in other cases the
    // stored edit value is. Once validation has succeeded the two agree and the stored one is
    // used.
    if (Focused() && !FValidated && FModifiedAfterEnter)
        GetDisplayValue(V);
    else
        GetEditValue(V);
}

void TvlCustomEdit::SetEditValue(const Variant& V)
{
    // DoEditing holds this lock while it asks for permission, so an assignment made by an event
    // handler at that moment is dropped silently instead of changing the value under the check.
    if (FEditValueChangingLockCount > 0)
        return;
    LockClick(true);
    try {
        // A value set by code goes straight in. Inside a user action DoEditing has to agree first,
        // and a refusal leaves the value as it was without an error. The click lock keeps the
        // assignment from being reported as a click.
        if (!FUserAction || DoEditing())
            InternalSetEditValue(V, true);
    } catch (...) {
        LockClick(false);
        throw;
    }
    LockClick(false);
}

void TvlCustomEdit::SetInternalEditValue(const Variant& V)
{
    if (FEditValueChangingLockCount > 0)
        return;
    if (!FUserAction || DoEditing())
        InternalSetEditValue(V, true);
}

// Does not look at FEditValueChangingLockCount, so unlike SetEditValue it writes even while value
// changes are locked.
void TvlCustomEdit::SetEditValueNoValidate(const Variant& V) { InternalSetEditValue(V, false); }

void TvlCustomEdit::InternalSetEditValue(const Variant& AValue, bool AValidateEditValue)
{
    (void)AValidateEditValue;
    if (FUserAction && !DoEditing())
        return;
    const TvlCustomEditProperties* properties = ActiveProperties();
    // Has to be computed before FEditValue is overwritten. Properties without a display value
    // count as unchanged here, since DoChange reports the value change for them.
    const bool changed = properties->HasDisplayValue() && !EditValueVarEquals(AValue, FEditValue);
    FEditValue = AValue;
    SynchronizeDisplayValue();
    // The flags are settled before the events below, so handlers see the final state: a user
    // action leaves the editor modified, an assignment from code leaves it unmodified.
    if (FUserAction)
        SetModifiedAfterEnter(true);
    else
        SetEditModified(false);
    if (changed) {
        DoEditValueChanged();
        // Properties that use the inner edit's change event are left out, or one assignment could
        // be reported twice, here and through ChangeHandler.
        if (!ActiveProperties()->UsesInnerEditChangeEvent())
            DoChange();
    }
}

void TvlCustomEdit::SetDisplayValue(const Variant& V)
{
    // Writing the display text may pass through the change handler and mark the editor modified.
    // The flags are put back on success and on failure, so showing a value never counts as editing
    // it.
    SaveModified();
    try {
        SetInternalDisplayValue(V);
    } catch (...) {
        RestoreModified();
        throw;
    }
    RestoreModified();
}

void TvlCustomEdit::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool AEditFocused) const
{
    ActiveProperties()->PrepareDisplayValue(AEditValue, DisplayValue, AEditFocused);
}

void TvlCustomEdit::Clear()
{
    Variant v;
    GetClearValue(v);
    SetEditValue(v);
}

void TvlCustomEdit::Reset() { FDataBinding->ResetValue(); }

void TvlCustomEdit::DoReset()
{
    if (!FModifiedAfterEnter || !ActiveProperties()->IsResetEditClass())
        return;
    TChangeEventsLock lock(this);
    // Dropped before the old value is written, so the base binding no longer counts as being in
    // edit mode.
    FModifiedAfterEnter = false;
    // Without a data source the value returns to what it was on entry, as saved by
    // InternalDoEnter. A data-aware binding replaces that with the value currently stored.
    Variant value = FPrevEditValue;
    if (FDataBinding->IsDataAware())
        FDataBinding->ReadStoredValue(value);
    SetInternalEditValue(value);
    SetEditModified(true);
    SelectAll();
    if (ActiveProperties()->ImmediatePost() && CanPostEditValue())
        InternalPostEditValue(false);
}

void TvlCustomEdit::GetInnerEditText(String& AText) const
{
    AText = FInnerEdit != nullptr ? VarToStr(FInnerEdit->GetEditValue()) : String();
}

// ------------------------------------------------------------ change events

void TvlCustomEdit::LockChangeEvents(bool ALock, bool AInvokeChangedOnUnlock)
{
    // Events raised while locked are only noted in the catcher. With two nested locks and three
    // changes, the first unlock lowers the count from 2 to 1 and fires nothing; the second reaches
    // 0 and fires OnChange once.
    TvlEditChangeEventsCatcher& catcher = *FChangeEventsCatcher;
    if (ALock) {
        // Only the outermost lock clears the notes. Clearing them on a nested lock would lose
        // events already gathered by the outer scope.
        if (catcher.LockCount == 0) {
            catcher.OnChangeEvent = false;
            catcher.OnEditValueChangedEvent = false;
        }
        ++catcher.LockCount;
        return;
    }
    // An unlock without a matching lock is ignored, so the count cannot go below zero and leave
    // later locks without effect.
    if (catcher.LockCount == 0)
        return;
    if (--catcher.LockCount > 0 || !AInvokeChangedOnUnlock)
        return;
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying))
        return;
    const TvlCustomEditProperties* own = FProperties.get();
    const TvlCustomEditProperties* item = FRepositoryItem != nullptr ? FRepositoryItem->Properties() : nullptr;
    if (catcher.OnChangeEvent && (own->OnChange || (item != nullptr && item->OnChange))) {
        // The note is cleared before the handler runs, so a handler that locks and unlocks again
        // does not fire the same event once more.
        catcher.OnChangeEvent = false;
        DoOnChange();
    }
    if (catcher.OnEditValueChangedEvent
        && (own->OnEditValueChanged || (item != nullptr && item->OnEditValueChanged))) {
        catcher.OnEditValueChangedEvent = false;
        DoOnEditValueChanged();
    }
}

void TvlCustomEdit::LockClick(bool ALock)
{
    if (ALock)
        ++FClickLockCount;
    else if (FClickLockCount > 0)
        --FClickLockCount;
}

bool TvlCustomEdit::IsClickLocked() const
{
    const TComponentState state = ComponentState();
    // Clicks are suppressed during destruction regardless of the counter. While loading they are
    // suppressed too, unless the editor class allows them through IsClickEnabledDuringLoading.
    return FClickLockCount > 0 || state.Contains(csDestroying)
           || (state.Contains(csLoading) && !IsClickEnabledDuringLoading());
}

void TvlCustomEdit::LockEditValueChanging(bool ALock)
{
    if (ALock)
        ++FEditValueChangingLockCount;
    else if (FEditValueChangingLockCount > 0)
        --FEditValueChangingLockCount;
}

void TvlCustomEdit::Click()
{
    if (!IsClickLocked())
        TvlContainer::Click();
}

void TvlCustomEdit::NotifyUserModification()
{
    // Marked before the click is raised, so a click handler already finds the editor modified.
    SetModifiedAfterEnter(true);
    if (!IsClickLocked())
        Click();
}

namespace {

// Runs AHandlers with the in-place editor marked modified, as a grid
// handler expects to see a cell being changed.
template <class F>
void withInplaceModified(TvlCustomEdit* AEdit, bool AInplace, bool& AEditModified, bool& AModifiedAfterEnter,
                         F&& AHandlers)
{
    if (!AInplace) {
        AHandlers();
        return;
    }
    // Both flags read true only while the handlers run. The restore objects put the earlier values
    // back on leaving, also when a handler throws.
    const TvlEditRestore<bool> editModified(AEditModified, true);
    const TvlEditRestore<bool> modifiedAfterEnter(AModifiedAfterEnter, true);
    (void)AEdit;
    AHandlers();
}

}  // namespace

void TvlCustomEdit::DoChange()
{
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying))
        return;
    const TvlCustomEditProperties* item = FRepositoryItem != nullptr ? FRepositoryItem->Properties() : nullptr;
    if (FProperties->OnChange || (item != nullptr && item->OnChange)) {
        // Under a lock the event is noted, not counted, so several changes become one call on
        // unlocking. If neither the own properties nor the item's have a handler, nothing is
        // noted.
        if (AreChangeEventsLocked())
            FChangeEventsCatcher->OnChangeEvent = true;
        else
            withInplaceModified(this, FIsInplace, FEditModified, FModifiedAfterEnter, [this] { DoOnChange(); });
    }
    const TvlCustomEditProperties* active = ActiveProperties();
    // For properties without a separate display value, a changed text is a changed value, so the
    // second event follows from here. InternalSetEditValue does not raise it for them, which keeps
    // it to one report.
    if (!active->UsesInnerEditChangeEvent() && !active->HasDisplayValue())
        DoEditValueChanged();
}

void TvlCustomEdit::DoEditValueChanged()
{
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying))
        return;
    const TvlCustomEditProperties* item = FRepositoryItem != nullptr ? FRepositoryItem->Properties() : nullptr;
    if (!FProperties->OnEditValueChanged && !(item != nullptr && item->OnEditValueChanged))
        return;
    if (AreChangeEventsLocked())
        FChangeEventsCatcher->OnEditValueChangedEvent = true;
    else
        withInplaceModified(this, FIsInplace, FEditModified, FModifiedAfterEnter,
                            [this] { DoOnEditValueChanged(); });
}

void TvlCustomEdit::DoOnChange()
{
    if (FProperties->OnChange)
        FProperties->OnChange(this);
    // The item is read again after the editor's own handler, because that handler may have changed
    // or removed the repository link.
    if (FRepositoryItem != nullptr && FRepositoryItem->Properties()->OnChange)
        FRepositoryItem->Properties()->OnChange(this);
}

void TvlCustomEdit::DoOnEditValueChanged()
{
    if (FProperties->OnEditValueChanged)
        FProperties->OnEditValueChanged(this);
    if (FRepositoryItem != nullptr && FRepositoryItem->Properties()->OnEditValueChanged)
        FRepositoryItem->Properties()->OnEditValueChanged(this);
}

void TvlCustomEdit::DoButtonClick(int AButtonVisibleIndex)
{
    const TvlCustomEditViewInfo* vi = EditViewInfo();
    // The argument counts the buttons in the view info, while handlers receive the index from the
    // button collection. With three buttons and the second one hidden, visible index 1 is passed
    // on as 2. An index outside the list is ignored.
    if (AButtonVisibleIndex < 0 || size_t(AButtonVisibleIndex) >= vi->ButtonsInfo.size())
        return;
    const int index = vi->ButtonsInfo[size_t(AButtonVisibleIndex)]->Index;
    if (FProperties->OnButtonClick)
        FProperties->OnButtonClick(this, index);
    if (FRepositoryItem != nullptr && FRepositoryItem->Properties()->OnButtonClick)
        FRepositoryItem->Properties()->OnButtonClick(this, index);
}

void TvlCustomEdit::DoClosePopup(int AReason)
{
    if (FProperties->OnPopupClose)
        FProperties->OnPopupClose(this, AReason);
    if (FRepositoryItem != nullptr && FRepositoryItem->Properties()->OnPopupClose)
        FRepositoryItem->Properties()->OnPopupClose(this, AReason);
}

void TvlCustomEdit::ChangeHandler(TObject*)
{
    // With focus the change is taken as the user's. Without it, and unless the properties
    // themselves are changing, the binding decides; the base binding marks nothing on an unfocused
    // editor.
    if (Focused())
        SetModifiedAfterEnter(true);
    else if (!ActiveProperties()->IsChanging())
        FDataBinding->MarkModified();
    DoChange();
}

// ------------------------------------------------------------ validation

bool TvlCustomEdit::IsOnValidateEventAssigned() const
{
    return bool(FProperties->OnValidate)
           || (FRepositoryItem != nullptr && bool(FRepositoryItem->Properties()->OnValidate));
}

void TvlCustomEdit::DoValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError)
{
    TvlCustomEditProperties* properties = ActiveProperties();
    if (properties->CanValidate())
        properties->ValidateDisplayValue(ADisplayValue, AErrorText, AError, this);
}

bool TvlCustomEdit::ValidateEdit(bool ARaiseExceptionOnError)
{
    // Returns true when there is nothing to check as well as when the value is accepted. False
    // means a rejected value that was not raised as an exception.
    if (!FModifiedAfterEnter || FValidated || FValidationSuppressionCount > 0)
        return true;
    const TvlEditRestore<bool> validating(FValidating, true);
    String text;
    GetInnerEditText(text);
    Variant displayValue(text);
    String errorText;
    bool error = false;
    DoValidateDisplayValue(displayValue, errorText, error);
    if (error) {
        // The handler's value goes into the editor whether the error is
        // raised or not.
        const auto putBack = [&] {
            String current;
            GetInnerEditText(current);
            // Written only when the handler supplied a different text, so an unchanged rejected
            // entry is not rewritten needlessly.
            if (current != VarToStr(displayValue)) {
                SetInnerEditDisplayValue(displayValue);
                if (Visible()) {
                    SelectAll();
                    if (!IsTextEditable())
                        UpdateDrawValue();
                }
            }
        };
        if (ARaiseExceptionOnError) {
            try {
                // With true as the second argument this call always throws, either with the error
                // text or as a silent abort. The line after this block is therefore reached only
                // when the caller asked for no exception.
                HandleValidationError(errorText, true);
            } catch (...) {
                putBack();
                throw;
            }
        }
        putBack();
        return false;
    }
    if (FUserAction && !DoEditing())
        return true;
    SetDisplayValue(displayValue);
    if (!FIsInplace && !Focused())
        FModifiedAfterEnter = false;
    // Set after SetDisplayValue, because writing the text can mark the editor modified, which
    // resets FValidated. Restoring the saved flags does not bring it back.
    FValidated = true;
    return true;
}

void TvlCustomEdit::refocusAfterError()
{
    // The focus may be leaving right now (a validation on exit): taking it
    // back inside the focus change is not safe, so it happens once the
    // change is over.
    if (FRefocusPending)
        return;
    // One pending request is enough: further errors before the timer fires add no second
    // refocusing.
    FRefocusPending = true;
    QPointer<QObject> guard(HandleAllocated() ? Widget() : nullptr);
    QTimer::singleShot(0, [this, guard] {
        if (guard.isNull())
            return;
        FRefocusPending = false;
        if (!CanFocus() || Focused())
            return;
        // While this is set, DoEnter does not begin a new editing session and FocusChanged and
        // DoExit return early. The modified flags and the value kept for Escape therefore survive
        // the return to the rejected text.
        const TvlEditRestore<bool> focusing(FFocusingAfterError, true);
        SafeCall([this] {
            SetFocus();
            SelectAll();
        });
    });
}

void TvlCustomEdit::HandleValidationError(const String& AErrorText, bool ACanAbortExecution)
{
    // An editor that cannot take the focus gives the user no way to correct the entry, so it
    // counts as validated and the same error is not raised over and over.
    if (!CanFocus())
        FValidated = true;
    else if (Visible()) {
        if (Focused()) {
            SelectAll();
        } else {
            refocusAfterError();
        }
    }
    if (ActiveProperties()->BeepOnError())
        beep();
    // A text is raised as a validation error for display. Without a text the operation is stopped
    // by a silent abort if the caller allows it, and otherwise the method just returns after
    // selecting and beeping.
    if (!AErrorText.isEmpty())
        throw EvlEditValidationError(AErrorText);
    if (ACanAbortExecution)
        throw EAbort(String());
}

bool TvlCustomEdit::CanPostEditValue() const
{
    return !ComponentState().Contains(csDesigning) && FDataBinding->CanPostValue();
}

void TvlCustomEdit::InternalPostEditValue(bool AValidateEdit)
{
    if (AValidateEdit) {
        bool valid = false;
        {
            // Validation here belongs to posting, not to a user's change, so it runs with the user
            // action switched off and ValidateEdit does not ask DoEditing for permission.
            const TUserActionScope noUserAction(this, false);
            valid = ValidateEdit(true);
        }
        if (!valid)
            return;
    }
    BeforePosting();
    try {
        // An in-place editor passes its value on through OnValuePosted and then counts as
        // unmodified. A standalone one writes through the binding, but only while that is in edit
        // mode.
        if (FIsInplace) {
            if (OnValuePosted)
                OnValuePosted(this);
            SetEditModified(false);
        } else if (FDataBinding->IsInEditMode()) {
            FDataBinding->WriteStoredValue(FEditValue);
        }
    } catch (...) {
        AfterPosting();
        // A posting error is the caller's to see, in place too: the editor
        // keeps its value and stays open for the user to correct it.
        if (FIsInplace)
            throw;
        try {
            // Called only to select the text and beep: the empty text and false keep it from
            // raising an error of its own. Anything thrown on the way is swallowed, so the rethrow
            // below still delivers the original posting error.
            HandleValidationError(String(), false);
        } catch (...) {
        }
        throw;
    }
    AfterPosting();
}

// ------------------------------------------------------------ editing permission

bool TvlCustomEdit::DoEditing()
{
    // The tests run from cheap to intrusive: general permission, a binding already in edit mode,
    // read-only state, then the OnEditing event, and last the switch into edit mode. A change
    // already under way thus does not ask the handler again.
    if (!CanStartEditing())
        return false;
    if (FDataBinding->IsInEditMode())
        return true;
    bool canEdit = CanModify();
    if (!canEdit)
        return false;
    const TvlEditRestore<bool> checking(FInEditingCheck, true);
    if (FIsInplace) {
        // The handler may refuse the change through its parameter, but a value it assigns
        // meanwhile is dropped by the setters. The lock is released on both exits, or the editor
        // would ignore every later assignment.
        LockEditValueChanging(true);
        try {
            if (OnEditing)
                OnEditing(this, canEdit);
        } catch (...) {
            LockEditValueChanging(false);
            throw;
        }
        LockEditValueChanging(false);
        return canEdit;
    }
    if (OnEditing)
        OnEditing(this, canEdit);
    // Edit mode is entered only after the handler has agreed and only for an unmodified editor;
    // the value is locked so that the switch cannot replace it.
    if (canEdit && !FEditModified) {
        LockEditValueChanging(true);
        try {
            canEdit = FDataBinding->EnterEditMode();
        } catch (...) {
            LockEditValueChanging(false);
            throw;
        }
        LockEditValueChanging(false);
    }
    return canEdit;
}

bool TvlCustomEdit::CanModify() const
{
    const TvlCustomEditProperties* properties = ActiveProperties();
    if (FIsInplace)
        return properties->CanModify();
    // A ReadOnly set explicitly outranks the data: with False assigned, editing is allowed even if
    // the provider reports that it cannot modify. Only an unassigned ReadOnly leaves the answer to
    // the provider.
    if (properties->AssignedValues()->ReadOnly())
        return !properties->ReadOnly();
    const IvlEditDefaultValuesProvider* provider = FDataBinding->GetProviderIntf();
    return provider->CanModifyData() && provider->IsDataReady();
}

bool TvlCustomEdit::IsEditReadOnly() const
{
    return ActiveProperties()->ReadOnly() || FDataBinding->IsDataReadOnly();
}

bool TvlCustomEdit::ValidateKeyDown(uint16_t& Key, TShiftState Shift)
{
    // The order matters, since DoEditing raises OnEditing and may switch the binding to edit mode.
    // It is reached only for a key that would modify the value while no edit is in progress.
    return FDataBinding->IsInEditMode() || !CanKeyDownModifyEdit(Key, Shift) || DoEditing();
}

bool TvlCustomEdit::ValidateKeyPress(QChar& Key)
{
    // Control characters are not tested as text, so Backspace, code 8, goes on to the permission
    // check below. Tab is the exception and is treated as a character.
    const bool textChar = Key.unicode() >= 32 || Key == QChar('\t');
    if (textChar && !IsValidChar(Key)) {
        Key = QChar(0);
        beep();
        return false;
    }
    if (!FDataBinding->IsInEditMode() && CanKeyPressModifyEdit(Key) && !DoEditing()) {
        Key = QChar(0);
        return false;
    }
    return true;
}

bool TvlCustomEdit::IsValidChar(QChar Key) const
{
    const IvlEditDefaultValuesProvider* provider = ActiveProperties()->DefaultValuesProvider();
    // Data with a text handler of its own takes any character typed.
    return provider == nullptr || provider->AcceptsChar(Key) || provider->IsOnSetTextAssigned();
}

// ------------------------------------------------------------ keyboard

void TvlCustomEdit::DoAfterKeyDown(uint16_t& Key, TShiftState Shift)
{
    if (OnAfterKeyDown)
        OnAfterKeyDown(this, Key, Shift);
}

bool TvlCustomEdit::IsClickKey(uint16_t Key, TShiftState Shift) const
{
    const TvlCustomEditProperties* properties = ActiveProperties();
    bool hasDefault = false;
    for (int i = 0; i < properties->Buttons()->Count(); ++i)
        hasDefault = hasDefault || properties->Buttons()->Items(i)->Default();
    // Without a default button no key counts as the click key, so the same shortcut stays
    // available for ordinary handling.
    return hasDefault
           && ShortCut(Key, Shift.Contains(ssShift), Shift.Contains(ssCtrl), Shift.Contains(ssAlt))
                  == properties->ClickKey();
}

bool TvlCustomEdit::ClickDefaultButton()
{
    const TvlCustomEditProperties* properties = ActiveProperties();
    int visibleIndex = 0;
    for (int i = 0; i < properties->Buttons()->Count(); ++i) {
        const TvlEditButton* button = properties->Buttons()->Items(i);
        if (button->Default()) {
            // A hidden default button ends the search without a click. Otherwise visibleIndex
            // holds the number of visible buttons before it, which is the index DoButtonClick
            // expects: with one hidden and one visible button ahead, it is 1.
            if (!button->Visible())
                return false;
            DoButtonClick(visibleIndex);
            return true;
        }
        if (button->Visible())
            ++visibleIndex;
    }
    return false;
}

void TvlCustomEdit::KeyDown(uint16_t& Key, TShiftState Shift)
{
    FEscapeHandled = false;
    const TvlEditRestore<bool> escapeDown(FEscapeDown, Key == VK_ESCAPE);
    // The click key is kept from OnKeyDown and handled in DoEditKeyDown. A handler that sets Key
    // to 0 has consumed the key, and nothing further happens.
    if (!IsClickKey(Key, Shift) && OnKeyDown)
        OnKeyDown(this, Key, Shift);
    if (Key == 0)
        return;
    DoEditKeyDown(Key, Shift);
    if (Key != 0 && NeedsInvokeAfterKeyDown(Key, Shift))
        DoAfterKeyDown(Key, Shift);
}

void TvlCustomEdit::DoEditKeyDown(uint16_t& Key, TShiftState Shift)
{
    if (Key == 0)
        return;
    TvlCustomEditProperties* properties = ActiveProperties();
    const TShortCut shortCut = ShortCut(Key, Shift.Contains(ssShift), Shift.Contains(ssCtrl), Shift.Contains(ssAlt));
    if (properties->ClearKey() != 0 && shortCut == properties->ClearKey()) {
        TChangeEventsLock lock(this);
        {
            // Clearing by key is the user's change, so it needs permission and marks the editor
            // modified. The scope closes before posting, which is not a user action.
            const TUserActionScope userAction(this);
            Variant v;
            GetClearValue(v);
            SetInternalEditValue(v);
        }
        if (properties->ImmediatePost() && CanPostEditValue())
            InternalPostEditValue(false);
        // The clear value is accepted without a check. The flag has to be set last, as marking the
        // editor modified above resets it.
        FValidated = true;
        Key = 0;
        return;
    }
    if (IsClickKey(Key, Shift)) {
        // The character the click key would type next is not wanted.
        if (HandleAllocated())
            KillMessages(Handle(), WM_CHAR);
        ClickDefaultButton();
        Key = 0;
        return;
    }
    if (!ValidateKeyDown(Key, Shift)) {
        // A refused key is still reported to OnAfterKeyDown before it is swallowed.
        DoAfterKeyDown(Key, Shift);
        Key = 0;
        return;
    }
    switch (Key) {
    case VK_TAB:
        if (Focused() && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl) && !properties->HandlesTabKey()) {
            TabKeyPressed(Shift);
            DoAfterKeyDown(Key, Shift);
            if (Key == 0)
                return;
            Key = 0;
            // The form moves the focus: 1 asks for the previous control and 0 for the next. If the
            // focus ends up on this editor's container itself, it is passed on to the inner
            // control.
            if (TCustomForm* form = GetParentForm(this))
                form->Perform(WM_NEXTDLGCTL, Shift.Contains(ssShift) ? 1 : 0, 0);
            if (TvlControl::Focused() && InnerControl() != nullptr)
                FocusInnerControl();
            return;
        }
        break;
    case VK_RETURN:
        if (properties->ValidateOnEnter()) {
            // Consumed before validating, since ValidateEdit may throw and Key has to be 0 for the
            // caller in that case as well.
            Key = 0;
            TChangeEventsLock lock(this);
            if (ValidateEdit(true) && CanPostEditValue())
                InternalPostEditValue(false);
            return;
        }
        break;
    case VK_ESCAPE:
        if (FModifiedAfterEnter && (FDataBinding->IsDataAware() || properties->IsResetEditClass())) {
            {
                TChangeEventsLock lock(this);
                FDataBinding->ResetValue();
                // The reset has cleared the flags, but the editor still counts as modified
                // afterwards, while FModifiedAfterEnter stays off. A further Escape then finds
                // nothing to reset and goes on to the default handling.
                SetEditModified(true);
            }
            // The same key press also delivers character 27, and this flag lets KeyPress drop it.
            FEscapeHandled = true;
            Key = 0;
            return;
        }
        break;
    default:
        break;
    }
    // Navigation keys the editor has no use for are reported and then consumed, so they do not
    // reach the rest of the key handling.
    if (!WantNavigationKeys()) {
        switch (Key) {
        case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
            DoAfterKeyDown(Key, Shift);
            Key = 0;
            break;
        default:
            break;
        }
    }
}

void TvlCustomEdit::KeyPress(QChar& Key)
{
    if (Key == QChar(char16_t(27)) && FEscapeHandled) {
        FEscapeHandled = false;
        Key = QChar(0);
        return;
    }
    if (OnKeyPress)
        OnKeyPress(this, Key);
    if (Key != QChar(0))
        DoEditKeyPress(Key);
}

void TvlCustomEdit::KeyUp(uint16_t& Key, TShiftState Shift)
{
    TvlContainer::KeyUp(Key, Shift);
    if (Key != 0)
        DoEditKeyUp(Key, Shift);
}

// ------------------------------------------------------------ focus

bool TvlCustomEdit::IsActiveControl() const
{
    if (Focused())
        return true;
    const TCustomForm* form = GetParentForm(this);
    if (form == nullptr)
        return false;
    const TWinControl* active = form->ActiveControl();
    // Also true while the form itself has no focus, as long as this editor or its inner control is
    // the one the form would return to.
    return active != nullptr
           && (active == this || (FInnerEdit != nullptr && active == FInnerEdit->GetControl()));
}

void TvlCustomEdit::InnerEditFocusEntered()
{
    // Focus may reach the container first and then its inner edit; the flag keeps that from
    // running the entry steps twice.
    if (!FEnterDone)
        DoEnter();
    FocusChanged();
}

void TvlCustomEdit::InnerEditFocusLeft()
{
    QWidget* focus = QApplication::focusWidget();
    // A move between the container and its children is not an exit, so validation and posting wait
    // until the focus has left the whole editor.
    const bool inside =
        focus != nullptr && HandleAllocated() && (focus == Widget() || Widget()->isAncestorOf(focus));
    FocusChanged();
    if (!inside)
        DoExit();
}

void TvlCustomEdit::DoEnter()
{
    if (ComponentState().Contains(csDestroying))
        return;
    FEnterDone = true;
    if (!FFocusingAfterError)
        InternalDoEnter();
    ShortRefreshContainer(false);
}

void TvlCustomEdit::InternalDoEnter()
{
    SaveModified();
    try {
        TvlContainer::DoEnter();
        if (NeedsDataBindingUpdateOnFocus())
            FDataBinding->RefreshDisplay();
        // Taken after the refresh above, so that a reset returns to the data as it was on entry
        // and not to an older value.
        if (ActiveProperties()->IsResetEditClass())
            FPrevEditValue = FEditValue;
        if (NeedsDataBindingUpdateOnFocus())
            SynchronizeDisplayValue();
    } catch (...) {
        RestoreModified();
        throw;
    }
    RestoreModified();
    // Comes after the restore, which may bring an old true back. A new editing session starts
    // unmodified, while FEditModified keeps its history.
    FModifiedAfterEnter = false;
    if (FInnerEdit != nullptr && FDataBinding->GetIsDataAvailable() && !ActiveProperties()->ReadOnly())
        FInnerEdit->SetReadOnly(false);
}

void TvlCustomEdit::DoExit()
{
    // Cleared before the early returns, so the next arrival of the focus runs the entry steps
    // again.
    FEnterDone = false;
    if (ComponentState().Contains(csDestroying) || FFocusingAfterError)
        return;
    const TUserActionScope noUserAction(this, false);
    SaveModified();
    TChangeEventsLock lock(this);
    bool valid = false;
    try {
        valid = ValidateEdit(true);
    } catch (...) {
        // Pending events are fired while the error is still on its way to the caller. The flags
        // are then restored, so the rejected entry still counts as modified and is validated again
        // next time.
        lock.Unlock();
        RestoreModified();
        throw;
    }
    if (!valid) {
        lock.Unlock();
        RestoreModified();
        return;
    }
    if (!FIsInplace && CanPostEditValue())
        InternalPostEditValue(false);
    // Events wait until the value has been validated and posted, so their handlers see the final
    // state and not a half-finished exit.
    lock.Unlock();
    if (NeedsDataBindingUpdateOnFocus())
        FDataBinding->RefreshDisplay();
    UpdateDrawValue();
    ShortRefreshContainer(false);
    RestoreModified();
    TvlContainer::DoExit();
    // Cleared last, so that exit handlers called by the base class can still see whether the visit
    // changed the value.
    FModifiedAfterEnter = false;
}

void TvlCustomEdit::FocusChanged()
{
    if (ComponentState().Contains(csDestroying) || FFocusingAfterError)
        return;
    // Focus in an application that is not active does not count. Only a change of this combined
    // state is passed on, so repeated notifications from the container and the inner edit cause
    // one refresh.
    const bool effective = Focused() && QApplication::applicationState() == Qt::ApplicationActive;
    if (effective == FEffectiveFocus)
        return;
    FEffectiveFocus = effective;
    TvlContainer::FocusChanged();
    DoFocusChanged();
}

void TvlCustomEdit::DoFocusChanged()
{
    UpdateDrawValue();
    const TCustomForm* form = GetParentForm(this);
    // A modal form that has been hidden with a result other than cancel is being accepted, so the
    // entry is validated now. No exception is wanted at this stage, hence false.
    if (form != nullptr && form->Modal() && !form->Visible() && form->ModalResult() != mrNone
        && form->ModalResult() != mrCancel)
        ValidateEdit(false);
}

// ------------------------------------------------------------ repository

bool TvlCustomEdit::IsRepositoryItemAcceptable(TvlEditRepositoryItem* AItem) const
{
    // A null item is acceptable and means removing the link. Otherwise the item's properties must
    // match the class of the editor's own.
    return AItem == nullptr || AItem->ArePropertiesOfClass(FProperties->ClassInfo());
}

void TvlCustomEdit::SetRepositoryItem(TvlEditRepositoryItem* Value)
{
    if (Value == FRepositoryItem)
        return;
    if (!IsRepositoryItemAcceptable(Value))
        throw EvlEditError(GetResourceString(vlEditConsts::vlSEditInvalidRepositoryItem));
    RepositoryItemAssigning();
    if (FRepositoryItem != nullptr) {
        FRepositoryItem->DetachObserver(this);
        FRepositoryItem->RemoveFreeNotification(this);
    }
    FRepositoryItem = Value;
    if (FRepositoryItem != nullptr) {
        FRepositoryItem->AttachObserver(this);
        FRepositoryItem->FreeNotification(this);
        // From here the item's properties are the active ones. The own properties give up the
        // provider and, below, their handler, so later changes to them no longer refresh the
        // editor.
        FProperties->SetDefaultValuesProvider(nullptr);
        ItemPropertiesChanged(FRepositoryItem);
        attachPropertiesHandler(false);
    } else {
        if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying))
            attachPropertiesHandler(true);
        FProperties->SetDefaultValuesProvider(FDataBinding->GetProviderIntf());
    }
    RepositoryItemAssigned();
}

void TvlCustomEdit::RepositoryItemFreed(TvlEditRepositoryItem* AItem)
{
    // Only the pointer is dropped: an item that is going away needs no detaching.
    if (AItem == FRepositoryItem)
        FRepositoryItem = nullptr;
}

void TvlCustomEdit::ItemPropertiesChanged(TvlEditRepositoryItem* AItem)
{
    if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying))
        PropertiesChanged(AItem->Properties());
}

void TvlCustomEdit::PropertiesChanged(TObject*)
{
    if (ComponentState().Contains(csDestroying) || !FInitialized)
        return;
    // New settings can change what counts as valid, so a value accepted earlier has to be checked
    // again.
    FValidated = false;
    UpdateInnerEditReadOnly();
    // An editor that has just become read-only gives up the change in progress: with the flag off,
    // ValidateEdit passes and the base binding has nothing to write.
    if (FModifiedAfterEnter && IsEditReadOnly())
        FModifiedAfterEnter = false;
    // Works in one direction only: properties that are not transparent leave the editor's own
    // setting as it is.
    if (ActiveProperties()->Transparent())
        SetTransparent(true);
    CalculateAnchors();
    ShortRefreshContainer(false);
}

void TvlCustomEdit::Notification(TComponent* AComponent, TOperation Operation)
{
    TvlContainer::Notification(AComponent, Operation);
    // Removal takes the normal route through the setter, so the handler and the provider return to
    // the editor's own properties. If RepositoryItemFreed has already cleared the pointer, the
    // comparison fails and nothing is done twice.
    if (Operation == opRemove && AComponent == FRepositoryItem)
        SetRepositoryItem(nullptr);
}
