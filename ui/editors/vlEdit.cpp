/*
 * Implements the base layer of the editors: settings objects with their buttons and alignment, a
 * registry that creates settings by class, a repository of shared settings, layered styles, and
 * lists of reusable in-place editors. A change in a button or alignment reaches its properties
 * object through OnChange or OnChanged and leaves it through OnPropertiesChanged, held back while
 * an update is open. A repository item passes that event on to its observers. Unassigned values
 * come from a default values provider, or for styles from controllers and parent styles.
 * Process-wide state sits in one TEditUnit, set up and cleared by the entry AddvlEditUnit adds.
 */
#include "ui/editors/vlEdit.h"

#include <algorithm>

#include <QGuiApplication>

#include "platform/controls/Messages.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/TypInfo.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlEditPaintUtils.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlImageComboBox.h"
#include "ui/editors/vlTextEdit.h"

namespace {

// What the unit keeps for the process: made on first use (or by the unit's
// start-up) and freed by its finalization.
struct TEditUnit {
    // Pointers to live properties objects, not owned: the constructor of TvlCustomEditProperties
    // adds itself and the destructor takes itself out. It is null before first use and again after
    // finalization, so code that only reads it tests the pointer instead of calling
    // propertiesList(), which would make a fresh list.
    std::unique_ptr<std::vector<TvlCustomEditProperties*>> PropertiesList;
    std::unique_ptr<TvlRegisteredClasses> RegisteredProperties;
    // Kept in step with RegisteredProperties: the registry answers lookups by class and by name,
    // while this list holds the function that makes an object of the class. RegisterEditProperties
    // and UnregisterEditProperties change both together.
    std::vector<std::pair<TvlClass, TvlEditPropertiesFactory>> Factories;
    std::unique_ptr<TvlEditRepository> DefaultRepository;
    std::unique_ptr<TvlEditStyleController> DefaultStyleController;
    // The lists are not owned here. The first TvlInplaceEditList makes the vector and the
    // destructor of the last one frees it, so finalization has nothing to do for it.
    std::unique_ptr<std::vector<TvlInplaceEditList*>> InplaceEditLists;
};

// The local static is built on the first call, so code that runs before the unit's start-up entry
// can already use it, whatever the order in which other globals are initialized.
TEditUnit& editUnit()
{
    static TEditUnit unit;
    return unit;
}

// Makes the list on demand. The constructor of a properties object goes through here, so it can
// register itself even when start-up has not run yet.
std::vector<TvlCustomEditProperties*>& propertiesList()
{
    TEditUnit& unit = editUnit();
    if (!unit.PropertiesList)
        unit.PropertiesList = std::make_unique<std::vector<TvlCustomEditProperties*>>();
    return *unit.PropertiesList;
}

void registerBuiltInProperties();

}  // namespace

// ------------------------------------------------------------ buttons

// The fields start at their defaults; the collection reports the new button
// once.
TvlEditButton::TvlEditButton(TCollection* Collection) : TCollectionItem(Collection) {}

TvlEditButton::~TvlEditButton() = default;

void TvlEditButton::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlEditButton*>(Source);
    if (source == nullptr) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Holds the collection's notifications back while the setters below run one by one, so
    // listeners do not react to a half-copied button. FVisibleCaption, FTag and FHint are written
    // straight to the fields and report nothing by themselves.
    const TvlEditUpdateScope<TCollection> update(Collection());
    SetCaption(source->Caption());
    FVisibleCaption = source->FVisibleCaption;
    SetContentAlignment(source->ContentAlignment());
    SetDefault(source->Default());
    SetEnabled(source->Enabled());
    // Glyph() is not const because it makes the bitmap on demand, hence the cast. It also means
    // SetGlyph gets a real bitmap here, never null, so this button ends up with a bitmap of its
    // own rather than a shared pointer.
    SetGlyph(const_cast<TvlEditButton*>(source)->Glyph());
    SetKind(source->Kind());
    SetLeftAlignment(source->LeftAlignment());
    SetStretchable(source->Stretchable());
    FTag = source->Tag();
    SetTextColor(source->TextColor());
    SetVisible(source->Visible());
    SetWidth(source->Width());
    FHint = source->Hint();
}

void TvlEditButton::SetCaption(const String& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    // FVisibleCaption is derived from FCaption and has to be recomputed with it; nothing else in
    // this class refreshes it apart from Assign, which copies both.
    FVisibleCaption = RemoveAccelChars(FCaption, true);
    Changed(false);
}

void TvlEditButton::SetContentAlignment(TAlignment Value) { setValue(FContentAlignment, Value); }

// Keeps at most one default button in a TvlEditButtons collection. Turning the flag on first
// clears it on all buttons, this one included, through the field so that no button reports on its
// own. Turning it off touches only this button. With buttons A (default) and B,
// B->SetDefault(true) clears A, sets B and reports once.
void TvlEditButton::SetDefault(bool Value)
{
    if (Value == FDefault)
        return;
    if (Value)
        if (auto* buttons = dynamic_cast<TvlEditButtons*>(Collection()))
            for (int i = 0; i < buttons->Count(); ++i)
                buttons->Items(i)->FDefault = false;
    FDefault = Value;
    // True reports a change of the whole collection instead of this item alone, because other
    // buttons may have lost their default flag above.
    Changed(true);
}

void TvlEditButton::SetEnabled(bool Value) { setValue(FEnabled, Value); }

// Creates the bitmap on first access, so the result is never null and the button keeps ownership.
// The change handler is hooked again on each call, since SetGlyph takes it off before copying;
// drawing on the returned bitmap is then reported to the button.
TBitmap* TvlEditButton::Glyph()
{
    if (!FGlyph)
        FGlyph = std::make_unique<TBitmap>();
    FGlyph->OnChange = TNotifyEvent(this, &TvlEditButton::glyphChanged);
    return FGlyph.get();
}

// Null drops the bitmap; any other value is copied into the button's own one, so the caller keeps
// its bitmap. Passing the button's own bitmap back skips the copy but still reports a change.
void TvlEditButton::SetGlyph(const TBitmap* Value)
{
    if (Value == nullptr)
        FGlyph.reset();
    else {
        if (!FGlyph)
            FGlyph = std::make_unique<TBitmap>();
        if (Value != FGlyph.get()) {
            // Unhooked first so that the copy does not fire glyphChanged as well; the single
            // Changed(false) below stands for the whole operation. The handler comes back with the
            // next call of Glyph().
            FGlyph->OnChange = nullptr;
            FGlyph->Assign(Value);
        }
    }
    Changed(false);
}

void TvlEditButton::SetKind(TvlEditButtonKind Value) { setValue(FKind, Value); }

void TvlEditButton::SetLeftAlignment(bool Value) { setValue(FLeftAlignment, Value); }

void TvlEditButton::SetStretchable(bool Value) { setValue(FStretchable, Value); }

void TvlEditButton::SetTextColor(TColor Value) { setValue(FTextColor, Value); }

void TvlEditButton::SetVisible(bool Value) { setValue(FVisible, Value); }

void TvlEditButton::SetWidth(int Value)
{
    // A negative width is refused: taking one would lock every later value
    // out, as the width only changes while it is not negative.
    if (Value < 0 || Value == FWidth)
        return;
    FWidth = Value;
    Changed(false);
}

namespace {
// The position of a name in these arrays is the numeric value of the enum member it stands for, so
// a name must be added, moved or removed together with its member. alignmentInfo is shared by the
// button's ContentAlignment and the alignment object's Horz.
const char* const alignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const TEnumInfo alignmentInfo{"TAlignment", alignmentNames};
const char* const buttonKindNames[] = {"bkEllipsis", "bkDown", "bkGlyph", "bkText"};
const TEnumInfo buttonKindInfo{"TvlEditButtonKind", buttonKindNames};
const char* const vertAlignmentNames[] = {"taTopJustify", "taBottomJustify", "taVCenter"};
const TEnumInfo vertAlignmentInfo{"TvlEditVertAlignment", vertAlignmentNames};
}  // namespace

const TClassInfo* TvlEditButton::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlEditButton::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlEditButton>("TvlEditButton", &TCollectionItem::StaticClassInfo())
            .Str("Caption", &TvlEditButton::Caption, &TvlEditButton::SetCaption)
            .Enum("ContentAlignment", alignmentInfo, &TvlEditButton::ContentAlignment,
                  &TvlEditButton::SetContentAlignment, taCenter)
            .Bool("Default", &TvlEditButton::Default, &TvlEditButton::SetDefault, false)
            .Bool("Enabled", &TvlEditButton::Enabled, &TvlEditButton::SetEnabled, true)
            .Str("Hint", &TvlEditButton::Hint, &TvlEditButton::SetHint)
            .Enum("Kind", buttonKindInfo, &TvlEditButton::Kind, &TvlEditButton::SetKind, bkDown)
            .Bool("LeftAlignment", &TvlEditButton::LeftAlignment, &TvlEditButton::SetLeftAlignment, false)
            .Bool("Stretchable", &TvlEditButton::Stretchable, &TvlEditButton::SetStretchable, true)
            .Int("Tag", &TvlEditButton::Tag, &TvlEditButton::SetTag, 0)
            .Bool("Visible", &TvlEditButton::Visible, &TvlEditButton::SetVisible, true)
            .Int("Width", &TvlEditButton::Width, &TvlEditButton::SetWidth, 0)
            .Build();
    return info;
}

TvlEditButtons::TvlEditButtons(TPersistent* AOwner, TCollectionItemClass AButtonClass)
    : TCollection(std::move(AButtonClass)), FOwner(AOwner)
{
}

int TvlEditButtons::VisibleButtonCount() const
{
    int result = 0;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Visible())
            ++result;
    return result;
}

// The item that changed is ignored: listeners hear only that the collection changed. For the
// buttons of a properties object the handler is ButtonsChanged, which turns this into the object's
// own Changed().
void TvlEditButtons::Update(TCollectionItem*)
{
    if (OnChange)
        OnChange(this);
}

// ------------------------------------------------------------ button view info

void TvlEditButtonViewInfo::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlEditButtonViewInfo*>(Source);
    if (source == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    Data.NativeState = source->Data.NativeState;
    Data.BackgroundColor = source->Data.BackgroundColor;
    Bounds = source->Bounds;
    Data.Style = source->Data.Style;
    Data.State = source->Data.State;
}

// Decides for GetUpdateRegion and Repaint whether a button needs painting again. No old view info
// counts as different. Bounds is left out on purpose of the comparison, so a button that only
// moved, with the same style, state, colour and native state, counts as unchanged here.
bool TvlEditButtonViewInfo::differsFrom(const TvlEditButtonViewInfo* AOld) const
{
    return AOld == nullptr || AOld->Data.Style != Data.Style || AOld->Data.State != Data.State ||
           AOld->Data.BackgroundColor != Data.BackgroundColor || AOld->Data.NativeState != Data.NativeState;
}

// Gives the button's rectangle in the coordinates of Bounds, with no offset for the editor's
// position, or an empty region when nothing visible differs. Repaint is the variant that adds the
// offset and invalidates directly.
TRegion TvlEditButtonViewInfo::GetUpdateRegion(const TvlEditButtonViewInfo* AOldButtonViewInfo) const
{
    if (!differsFrom(AOldButtonViewInfo))
        return TRegion();
    return CreateRectRgnIndirect(Bounds);
}

bool TvlEditButtonViewInfo::Repaint(TWinControl* AControl, const TvlEditButtonViewInfo* AOldButtonViewInfo,
                                    const TPoint& AEditPosition) const
{
    // The handle is tested before it is asked for, because reading Handle() on a control without
    // one would normally create the window just to invalidate it. The false result tells the
    // caller that nothing was invalidated.
    if (!differsFrom(AOldButtonViewInfo) || AControl == nullptr || !AControl->HandleAllocated())
        return false;
    // Bounds is relative to the editor while the control may paint the editor elsewhere in its
    // client area. Bounds of (2, 2, 18, 20) with an editor at (100, 50) invalidates (102, 52, 118,
    // 70). The copy leaves Bounds itself as it was.
    TRect r = Bounds;
    OffsetRect(r, AEditPosition.X, AEditPosition.Y);
    InvalidateRect(AControl->Handle(), &r, HasBackground);
    return true;
}

// ------------------------------------------------------------ alignment

TvlEditAlignment::TvlEditAlignment(TPersistent* AOwner)
    : FHorz(taLeftJustify), FOwner(AOwner), FVert(taTopJustify)
{
}

// Copies the flag along with the value, so a horizontal alignment that was never assigned stays
// unassigned in the copy and can still follow a default. OnChanged fires once in any case, even
// when both objects were already equal.
void TvlEditAlignment::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlEditAlignment*>(Source);
    if (source == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    FVert = source->FVert;
    FHorz = source->FHorz;
    FIsHorzAssigned = source->FIsHorzAssigned;
    doChanged();
}

// Clears only the assigned flag; FHorz and FVert keep their last values. The flag is what lets
// TvlCustomEditProperties::Alignment() put the default horizontal alignment in place again.
void TvlEditAlignment::Reset()
{
    FIsHorzAssigned = false;
    doChanged();
}

// The flag takes part in the test because assigning the current value is still a change: FHorz
// starts as taLeftJustify with the flag clear, and SetHorz(taLeftJustify) must set the flag so
// that a provider's alignment no longer replaces it.
void TvlEditAlignment::SetHorz(TAlignment Value)
{
    if (FIsHorzAssigned && Value == FHorz)
        return;
    FIsHorzAssigned = true;
    FHorz = Value;
    doChanged();
}

void TvlEditAlignment::SetVert(TvlEditVertAlignment Value)
{
    if (Value == FVert)
        return;
    FVert = Value;
    doChanged();
}

bool TvlEditAlignment::IsVertStored() const { return FVert != taTopJustify; }

void TvlEditAlignment::doChanged()
{
    if (OnChanged)
        OnChanged(this);
}

const TClassInfo* TvlEditAlignment::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlEditAlignment::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlEditAlignment>("TvlEditAlignment", nullptr)
            .Enum("Horz", alignmentInfo, &TvlEditAlignment::Horz, &TvlEditAlignment::SetHorz)
            .Stored([](const TvlEditAlignment& A) { return A.IsHorzStored(); })
            .Enum("Vert", vertAlignmentInfo, &TvlEditAlignment::Vert, &TvlEditAlignment::SetVert)
            .Stored([](const TvlEditAlignment& A) { return A.IsVertStored(); })
            .Build();
    return info;
}

// ------------------------------------------------------------ assigned values

TvlCustomEditPropertiesValues::TvlCustomEditPropertiesValues(TPersistent* AOwner) : FOwner(AOwner) {}

// Yields null when the owner is no properties object, including a null owner. Callers have to
// allow for that, as setFlag and the stored tests do.
TvlCustomEditProperties* TvlCustomEditPropertiesValues::Properties() const
{
    return dynamic_cast<TvlCustomEditProperties*>(FOwner);
}

void TvlCustomEditPropertiesValues::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomEditPropertiesValues*>(Source);
    if (source == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    const TvlEditUpdateScope<TvlCustomEditProperties> update(Properties());
    SetMaxValue(source->MaxValue());
    SetMinValue(source->MinValue());
    SetReadOnly(source->ReadOnly());
}

void TvlCustomEditPropertiesValues::RestoreDefaults()
{
    const TvlEditUpdateScope<TvlCustomEditProperties> update(Properties());
    SetMaxValue(false);
    SetMinValue(false);
    SetReadOnly(false);
}

// The one path by which a flag changes, so each real change reaches the owning properties object
// and a repeated value stays silent. Inside an open update of the owner the call only marks that a
// change took place.
void TvlCustomEditPropertiesValues::setFlag(bool& AFlag, bool Value)
{
    if (AFlag == Value)
        return;
    AFlag = Value;
    if (TvlCustomEditProperties* properties = Properties())
        properties->Changed();
}

void TvlCustomEditPropertiesValues::SetMaxValue(bool Value) { setFlag(FMaxValue, Value); }
void TvlCustomEditPropertiesValues::SetMinValue(bool Value) { setFlag(FMinValue, Value); }
void TvlCustomEditPropertiesValues::SetReadOnly(bool Value) { setFlag(FReadOnly, Value); }

// True just for an upper limit explicitly set to zero on a class that publishes MaxValue.
// GetMaxValue() also gives 0 when no limit is assigned and there is no provider, so the number
// cannot tell the two apart and the flag has to. A limit assigned as 0 yields true; one assigned
// as 10 yields false. IsMinValueStored works the same way for the lower limit.
bool TvlCustomEditPropertiesValues::IsMaxValueStored() const
{
    const TvlCustomEditProperties* properties = Properties();
    return FMaxValue && properties != nullptr && properties->GetMaxValue() == 0 &&
           properties->ClassInfo()->FindProp(String::fromLatin1("MaxValue")) != nullptr;
}

bool TvlCustomEditPropertiesValues::IsMinValueStored() const
{
    const TvlCustomEditProperties* properties = Properties();
    return FMinValue && properties != nullptr && properties->GetMinValue() == 0 &&
           properties->ClassInfo()->FindProp(String::fromLatin1("MinValue")) != nullptr;
}

const TClassInfo* TvlCustomEditPropertiesValues::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomEditPropertiesValues::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlCustomEditPropertiesValues>("TvlCustomEditPropertiesValues", nullptr)
            .Bool("ReadOnly", &TvlCustomEditPropertiesValues::ReadOnly, &TvlCustomEditPropertiesValues::SetReadOnly,
                  false)
            .Build();
    return info;
}

// ------------------------------------------------------------ default values provider

TvlCustomEditDefaultValuesProvider::~TvlCustomEditDefaultValuesProvider() { DetachFromProperties(); }

// Makes properties objects forget this provider before it goes away, since they hold a plain
// pointer to it. They are found through the process-wide list, and the comparison is by provider
// object, not by interface pointer. Without a list there is nobody to tell.
void TvlCustomEditDefaultValuesProvider::DetachFromProperties()
{
    const auto* list = editUnit().PropertiesList.get();
    if (list == nullptr)
        return;
    // Copied: a properties object may react by changing the list.
    const std::vector<TvlCustomEditProperties*> all = *list;
    TObject* self = GetProviderObject();
    for (TvlCustomEditProperties* properties : all) {
        IvlEditDefaultValuesProvider* provider = properties->DefaultValuesProvider();
        if (provider != nullptr && provider->GetProviderObject() == self)
            properties->DefaultValuesProviderDestroyed();
    }
}

// ------------------------------------------------------------ properties

TvlCustomEditProperties::TvlCustomEditProperties(TPersistent* AOwner) : TvlInterfacedPersistent(AOwner)
{
    // Registered before anything else so that a dying provider can find this object through
    // DetachFromProperties.
    propertiesList().push_back(this);
    FFreeNotificator = std::make_unique<TvlFreeNotificator>(nullptr);
    FFreeNotificator->OnFreeNotification = TvlFreeNotificationEvent(this, &TvlCustomEditProperties::freeNotification);
    FAlignment = std::make_unique<TvlEditAlignment>(this);
    FAlignment->OnChanged = TNotifyEvent(this, &TvlCustomEditProperties::AlignmentChangedHandler);
    FAssignedValues = std::make_unique<TvlCustomEditPropertiesValues>(this);
    FButtons = std::make_unique<TvlEditButtons>(this, TvlEditButtons::ButtonItemClass());
    FButtons->OnChange = TNotifyEvent(this, &TvlCustomEditProperties::ButtonsChanged);
    // The two alignment objects have different jobs. FInnerAlignment holds the settings as
    // assigned and has no change handler; FAlignment is the one handed out, refilled by
    // Alignment() on each read, and its handler copies edits back into the inner one.
    FInnerAlignment = std::make_unique<TvlEditAlignment>(this);
}

TvlCustomEditProperties::~TvlCustomEditProperties()
{
    // Done first, while the other members still exist: in-place editor lists may still name this
    // object, and they only compare pointers, so they keep their editor and drop the reference.
    // The provider is not owned and is merely forgotten.
    RemovePropertiesFromInplaceEditLists(this);
    FDefaultValuesProvider = nullptr;
    FButtons.reset();
    FInnerAlignment.reset();
    FAssignedValues.reset();
    FAlignment.reset();
    FFreeNotificator.reset();
    // Looked up directly and not through propertiesList(), because finalization may already have
    // freed the list and an object dying later must not bring it back.
    if (auto* list = editUnit().PropertiesList.get())
        std::erase(*list, this);
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomEditProperties>(AOwner);
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomEditProperties::CreatePreviewProperties() const
{
    return NewInstance(nullptr);
}

// Updates nest. Only the outermost call clears FChangedOccurred, so a change noted at an outer
// level survives an inner BeginUpdate and EndUpdate pair.
void TvlCustomEditProperties::BeginUpdate()
{
    if (FUpdateCount == 0)
        FChangedOccurred = false;
    ++FUpdateCount;
}

// Reports at most one change, when the count returns to zero. With two nested updates and three
// calls of Changed() in between, the inner EndUpdate lowers the count from 2 to 1 and stays
// silent, and the outer one fires once. An unmatched call is ignored so that the count cannot go
// negative. With AInvokeChanged false the noted change is not reported.
void TvlCustomEditProperties::EndUpdate(bool AInvokeChanged)
{
    if (FUpdateCount <= 0)
        return;
    --FUpdateCount;
    if (FUpdateCount == 0 && AInvokeChanged && FChangedOccurred)
        Changed();
}

// The gate for all changes: while changes are locked, or the owning component is being destroyed,
// the change is only noted in FChangedOccurred. That keeps handlers from being called on an owner
// that is partly gone. Otherwise it goes straight on to DoChanged.
void TvlCustomEditProperties::Changed()
{
    const auto* owner = dynamic_cast<const TComponent*>(GetOwner());
    if (IsChangedLocked() || (owner != nullptr && owner->ComponentState().Contains(csDestroying))) {
        FChangedOccurred = true;
        return;
    }
    DoChanged();
}

void TvlCustomEditProperties::DoChanged()
{
    if (!OnPropertiesChanged)
        return;
    // FIsChangingCount stays raised for as long as the handler runs. The small guard lowers it in
    // its destructor, so the count is right again even if the handler throws; a plain decrement
    // after the call would be skipped then.
    ++FIsChangingCount;
    struct TLower {
        int& Count;
        ~TLower() { --Count; }
    } lower{FIsChangingCount};
    OnPropertiesChanged(this);
}

void TvlCustomEditProperties::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomEditProperties*>(Source);
    if (source == nullptr) {
        TvlInterfacedPersistent::Assign(Source);
        return;
    }
    // Many of the setters below call Changed(); within this scope they only mark the change, and
    // listeners hear of one when it closes, after the event handlers have been copied too.
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    SetAutoSelect(source->AutoSelect());
    FButtons->Assign(source->Buttons());
    SetButtonsLayout(source->ButtonsLayout());
    FBeepOnError = source->FBeepOnError;
    FClearKey = source->FClearKey;
    FClickKey = source->FClickKey;
    FUseLeftAlignmentOnEditing = source->FUseLeftAlignmentOnEditing;
    // Shares the source's provider without owning it. Both objects are in the process-wide list,
    // so both are told when the provider is destroyed.
    FDefaultValuesProvider = source->FDefaultValuesProvider;
    SetAlignmentCore(source->Alignment());
    // Each of these three values is first marked unassigned and then set only if the source had it
    // assigned. A value the source merely gets from its provider therefore stays unassigned here
    // and keeps following the provider. Copying GetMaxValue() unconditionally would freeze it as
    // an own value.
    FAssignedValues->SetMaxValue(false);
    if (source->AssignedValues()->MaxValue())
        SetMaxValue(source->GetMaxValue());
    FAssignedValues->SetMinValue(false);
    if (source->AssignedValues()->MinValue())
        SetMinValue(source->GetMinValue());
    FAssignedValues->SetReadOnly(false);
    if (source->AssignedValues()->ReadOnly())
        SetReadOnly(source->GetReadOnly());
    FImmediatePost = source->FImmediatePost;
    SetTransparent(source->Transparent());
    FAllowMouseWheel = source->FAllowMouseWheel;
    FValidateOnEnter = source->FValidateOnEnter;
    OnButtonClick = source->OnButtonClick;
    OnChange = source->OnChange;
    OnEditValueChanged = source->OnEditValueChanged;
    OnValidate = source->OnValidate;
}

// Refreshes FAlignment from the stored settings and returns it. With no horizontal alignment
// assigned, the default is written into FHorz directly, which leaves the assigned flag clear;
// SetHorz would set it. For example, with nothing assigned and a provider giving taRightJustify,
// the result reads taRightJustify but still counts as unassigned. The replacement is skipped while
// the owner component is being written and the alignment is stored.
TvlEditAlignment* TvlCustomEditProperties::Alignment() const
{
    TvlEditAlignment* alignment = FAlignment.get();
    // The handler is off during the refresh. Otherwise this read would run
    // AlignmentChangedHandler, which copies back into FInnerAlignment and reports a change that
    // nobody made.
    alignment->OnChanged = nullptr;
    alignment->Assign(FInnerAlignment.get());
    const TComponent* component = GetOwnerComponent(this);
    const bool writing = component != nullptr && component->ComponentState().Contains(csWriting);
    if (!(IsAlignmentStored() && writing) && !FInnerAlignment->IsHorzAssigned())
        alignment->FHorz = GetDefaultHorzAlignment();
    alignment->OnChanged =
        TNotifyEvent(const_cast<TvlCustomEditProperties*>(this), &TvlCustomEditProperties::AlignmentChangedHandler);
    return alignment;
}

// Runs when a caller edits the object that Alignment() returned. The edit has to be copied into
// FInnerAlignment, because the next call of Alignment() overwrites FAlignment from there.
void TvlCustomEditProperties::AlignmentChangedHandler(TObject*)
{
    FInnerAlignment->Assign(FAlignment.get());
    Changed();
}

void TvlCustomEditProperties::SetAlignmentCore(const TvlEditAlignment* Value)
{
    FInnerAlignment->Assign(Value);
    Changed();
}

void TvlCustomEditProperties::ButtonsChanged(TObject*) { Changed(); }

void TvlCustomEditProperties::DefaultValuesProviderDestroyed() { FDefaultValuesProvider = nullptr; }

void TvlCustomEditProperties::RecreateAssignedValues() { FAssignedValues = GetAssignedValuesClass()(this); }

TvlCustomEditPropertiesValuesClass TvlCustomEditProperties::GetAssignedValuesClass() const
{
    return [](TPersistent* AOwner) { return std::make_unique<TvlCustomEditPropertiesValues>(AOwner); };
}

TvlEditButtonsClass TvlCustomEditProperties::GetButtonsClass() const
{
    return [](TPersistent* AOwner) {
        return std::make_unique<TvlEditButtons>(AOwner, TvlEditButtons::ButtonItemClass());
    };
}

// The provider decides when there is one. Without it the inner alignment's own value is used,
// whether or not it is flagged as assigned.
TAlignment TvlCustomEditProperties::GetDefaultHorzAlignment() const
{
    if (FDefaultValuesProvider != nullptr)
        return FDefaultValuesProvider->ProvidedAlignment();
    return FInnerAlignment->Horz();
}

void TvlCustomEditProperties::SetAutoSelect(bool Value) { setValue(FAutoSelect, Value); }

void TvlCustomEditProperties::SetButtonsLayout(TvlEditButtonsLayout Value) { setValue(FButtonsLayout, Value); }

void TvlCustomEditProperties::SetTransparent(bool Value) { setValue(FTransparent, Value); }

void TvlCustomEditProperties::SetUseLeftAlignmentOnEditing(bool Value) { setValue(FUseLeftAlignmentOnEditing, Value); }

// Assigning any value, zero included, makes the limit an own one that takes precedence over the
// provider's. That is why the early exit needs the flag as well as an equal value: FMaxValue may
// already hold the number while the limit is unassigned. SetMinValue and SetReadOnly follow the
// same pattern.
void TvlCustomEditProperties::SetMaxValue(double Value)
{
    if (FAssignedValues->MaxValue() && Value == FMaxValue)
        return;
    // Both SetMaxValue on the flags and the final Changed() would report; the scope merges them,
    // so listeners do not see the flag set with the old number still in place.
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    FAssignedValues->SetMaxValue(true);
    FMaxValue = Value;
    Changed();
}

void TvlCustomEditProperties::SetMinValue(double Value)
{
    if (FAssignedValues->MinValue() && Value == FMinValue)
        return;
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    FAssignedValues->SetMinValue(true);
    FMinValue = Value;
    Changed();
}

void TvlCustomEditProperties::SetReadOnly(bool Value)
{
    if (FAssignedValues->ReadOnly() && Value == FReadOnly)
        return;
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    FAssignedValues->SetReadOnly(true);
    FReadOnly = Value;
    Changed();
}

// The order of precedence is own assigned value, then provider, then 0. A result of 0 can thus
// mean an assigned zero, a provider's zero or no limit at all; AssignedValues tells the first case
// apart. GetMinValue and GetReadOnly resolve in the same order, the latter ending at false.
double TvlCustomEditProperties::GetMaxValue() const
{
    if (FAssignedValues->MaxValue())
        return FMaxValue;
    return FDefaultValuesProvider != nullptr ? FDefaultValuesProvider->ProvidedMaxValue() : 0.0;
}

double TvlCustomEditProperties::GetMinValue() const
{
    if (FAssignedValues->MinValue())
        return FMinValue;
    return FDefaultValuesProvider != nullptr ? FDefaultValuesProvider->ProvidedMinValue() : 0.0;
}

bool TvlCustomEditProperties::GetReadOnly() const
{
    if (FAssignedValues->ReadOnly())
        return FReadOnly;
    return FDefaultValuesProvider != nullptr && FDefaultValuesProvider->ProvidedReadOnly();
}

bool TvlCustomEditProperties::IsUseLeftAlignmentOnEditingStored() const
{
    return FUseLeftAlignmentOnEditing != DefaultUseLeftAlignmentOnEditing();
}

bool TvlCustomEditProperties::IsAlignmentStored() const
{
    return FInnerAlignment->IsHorzAssigned() || FInnerAlignment->IsVertStored();
}

void TvlCustomEditProperties::SetDefaultValuesProvider(IvlEditDefaultValuesProvider* AProvider)
{
    FDefaultValuesProvider = AProvider;
    // The provider's defaults (alignment, read-only, bounds) are the
    // editor's from now on: it refreshes as for any other change.
    if (dynamic_cast<TvlCustomEdit*>(GetOwner()) != nullptr)
        Changed();
}

// An explicit read-only of false wins over everything the provider says and returns true at once.
// Otherwise a read-only state from either side refuses, and then a provider must both allow
// modification and have its data ready. For example, with a provider reporting read-only and
// nothing assigned here the answer is false; after SetReadOnly(false) it is true.
bool TvlCustomEditProperties::CanModify() const
{
    if (FAssignedValues->ReadOnly() && !FReadOnly)
        return true;
    if (GetReadOnly())
        return false;
    if (FDefaultValuesProvider != nullptr)
        return FDefaultValuesProvider->CanModifyData() && FDefaultValuesProvider->IsDataReady();
    return true;
}

// The low bit of the options must be set and a provider present. The value source has to be 0 for
// a focused editor and 1 for an unfocused one; the base GetEditValueSource returns 0, so with it
// only the focused case passes. The second bit is passed on inverted: options 1 asks
// DefinesDisplayFormat(true), options 3 asks it with false.
bool TvlCustomEditProperties::IsProviderDisplayFormatUsed(bool AEditFocused) const
{
    const uint32_t options = GetDisplayFormatOptions();
    if ((options & 1u) == 0 || FDefaultValuesProvider == nullptr)
        return false;
    if (GetEditValueSource(AEditFocused) != (AEditFocused ? 0 : 1))
        return false;
    return FDefaultValuesProvider->DefinesDisplayFormat((options & 2u) == 0);
}

bool TvlCustomEditProperties::IsDisplayFormatDefined(bool AFlag) const
{
    const uint32_t options = GetDisplayFormatOptions();
    if (AFlag || (options & 1u) == 0 || FDefaultValuesProvider == nullptr)
        return false;
    return FDefaultValuesProvider->DefinesDisplayFormat((options & 2u) == 0);
}

String TvlCustomEditProperties::GetValidateErrorText(int) const
{
    return GetResourceString(vlEditConsts::vlSEditValidateErrorText);
}

// Compares what would be displayed and not the raw values, so two different edit values are equal
// here if PrepareDisplayValue turns them into the same thing. In this base class that step is a
// plain copy; a descendant that overrides it changes the outcome.
bool TvlCustomEditProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) const
{
    Variant v1;
    Variant v2;
    PrepareDisplayValue(AEditValue1, v1, false);
    PrepareDisplayValue(AEditValue2, v2, false);
    return v1 == v2;
}

String TvlCustomEditProperties::GetDisplayText(const Variant&, bool, bool) const { return String(); }

uint32_t TvlCustomEditProperties::GetSupportedOperations() const
{
    return FButtons->Count() > 0 ? vlesoShowingButtons : 0u;
}

void TvlCustomEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool) const
{
    DisplayValue = AEditValue;
}

void TvlCustomEditProperties::RestoreDefaults()
{
    FInnerAlignment->Reset();
    const TvlEditUpdateScope<TvlCustomEditProperties> update(*this);
    FAssignedValues->RestoreDefaults();
}

int TvlCustomEditProperties::GetEditValueSource(bool) const { return 0; }

// AEdit must not be null, since the editor itself does the conversion. Its current focus state is
// passed along and may influence the result.
Variant TvlCustomEditProperties::EditValueOfDisplayValue(TvlCustomEdit* AEdit, const Variant& ADisplayValue)
{
    Variant value;
    AEdit->PrepareEditValue(ADisplayValue, value, AEdit->Focused());
    return value;
}

void TvlCustomEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                                                   TvlCustomEdit* AEdit) const
{
    if (!CanValidate())
        return;
    // The standard text is filled in before the handlers run, so a handler that only reports an
    // error needs no text of its own, and one that supplies a text replaces this one. A text
    // already given by the caller is kept.
    if (AErrorText.isEmpty())
        AErrorText = GetValidateErrorText(0);
    bool isUserErrorDisplayValue = false;
    DoValidate(ADisplayValue, AErrorText, isUserErrorDisplayValue, AEdit, AError);
}

// Runs the OnValidate of the editor's own properties first and then that of its repository item,
// if it has one. Both get the same value, text and error flag by reference, so the second sees and
// may overrule what the first left. With an editor the sender is the editor; without one it is
// this object, and only this object's handler counts.
void TvlCustomEditProperties::DoValidate(Variant& ADisplayValue, String& AErrorText,
                                         bool& AIsUserErrorDisplayValue, TvlCustomEdit* AEdit, bool& AError) const
{
    AIsUserErrorDisplayValue = false;
    const TvlCustomEditProperties* own = AEdit != nullptr ? AEdit->Properties() : this;
    const TvlCustomEditProperties* item =
        AEdit != nullptr && AEdit->RepositoryItem() != nullptr ? AEdit->RepositoryItem()->Properties() : nullptr;
    if (AEdit != nullptr ? !AEdit->IsOnValidateEventAssigned() : !OnValidate)
        return;
    TObject* sender = AEdit != nullptr ? static_cast<TObject*>(AEdit) : const_cast<TvlCustomEditProperties*>(this);
    const Variant before = ADisplayValue;
    if (own->OnValidate)
        own->OnValidate(sender, ADisplayValue, AErrorText, AError);
    if (item != nullptr && item->OnValidate)
        item->OnValidate(sender, ADisplayValue, AErrorText, AError);
    if (!AError)
        return;
    // On an error there are two outcomes. If a handler put in a value of its own, that value is
    // kept and flagged as the user's. If not, the value is replaced by the text now in the editor.
    // The comparison is by text, so swapping the number 5 for the string "5" counts as no change.
    if (VarToStr(ADisplayValue) != VarToStr(before))
        AIsUserErrorDisplayValue = true;
    else if (AEdit != nullptr) {
        String text;
        AEdit->GetInnerEditText(text);
        ADisplayValue = Variant(text);
    }
}

// The view info keeps a plain pointer back to this object and does not own it, so the properties
// have to outlive the view info that uses them.
std::unique_ptr<TvlCustomEditViewInfo> TvlCustomEditProperties::CreateViewInfo() const
{
    auto info = std::make_unique<TvlCustomEditViewInfo>();
    info->Properties = this;
    return info;
}

const TClassInfo* TvlCustomEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomEditProperties::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlCustomEditProperties>("TvlCustomEditProperties", nullptr).Build();
    return info;
}


// ------------------------------------------------------------ registry

namespace {

void registerBuiltInProperties()
{
    RegisterEditProperties(&TvlTextEditProperties::StaticClassInfo(),
                           GetResourceString(vlEditConsts::svlSEditRepositoryTextItem),
                           [](TPersistent* AOwner) { return std::make_unique<TvlTextEditProperties>(AOwner); });
    RegisterEditProperties(&TvlImageComboBoxProperties::StaticClassInfo(),
                           GetResourceString(vlEditConsts::svlSEditRepositoryImageComboBoxItem),
                           [](TPersistent* AOwner) { return std::make_unique<TvlImageComboBoxProperties>(AOwner); });
    RegisterEditProperties(&TvlComboBoxProperties::StaticClassInfo(),
                           GetResourceString(vlEditConsts::svlSEditRepositoryComboBoxItem),
                           [](TPersistent* AOwner) { return std::make_unique<TvlComboBoxProperties>(AOwner); });
    RegisterEditProperties(&TvlPopupEditProperties::StaticClassInfo(),
                           GetResourceString(vlEditConsts::svlSEditRepositoryPopupItem),
                           [](TPersistent* AOwner) { return std::make_unique<TvlPopupEditProperties>(AOwner); });
}

}  // namespace

// Creates the registry on first use and fills it with the built-in kinds, so any caller sees those
// without an explicit set-up step.
TvlRegisteredClasses* GetRegisteredEditProperties()
{
    TEditUnit& unit = editUnit();
    if (!unit.RegisteredProperties) {
        // The pointer must be in place before registerBuiltInProperties runs: it calls
        // RegisterEditProperties, which comes back into this function. Filling the registry first
        // and storing it afterwards would recurse without end.
        unit.RegisteredProperties = std::make_unique<TvlRegisteredClasses>(false);
        unit.RegisteredProperties->SetSorted(true);
        registerBuiltInProperties();
    }
    return unit.RegisteredProperties.get();
}

// The first registration of a class wins; a second one is ignored together with its text and
// factory. To replace a factory, unregister the class first. The class goes into the registry and
// the factory list in the same call so that the two agree.
void RegisterEditProperties(TvlClass AClass, const String& ARegistrationText, TvlEditPropertiesFactory AFactory)
{
    TvlRegisteredClasses* registry = GetRegisteredEditProperties();
    if (registry->IndexOf(AClass) >= 0)
        return;
    registry->Register(AClass, ARegistrationText);
    editUnit().Factories.emplace_back(AClass, std::move(AFactory));
}

// Tests the registry directly instead of calling GetRegisteredEditProperties, so unregistering
// during or after finalization does not create and fill a new one. An unknown class leaves the
// factory list as it was.
void UnregisterEditProperties(TvlClass AClass)
{
    TEditUnit& unit = editUnit();
    if (unit.RegisteredProperties)
        unit.RegisteredProperties->Unregister(AClass);
    std::erase_if(unit.Factories, [AClass](const auto& entry) { return entry.first == AClass; });
}

// Makes an object for exactly the given class; a registered ancestor is not used as a substitute.
// An unregistered class gives null, which callers such as createEdit check. The first line is
// there for its effect, namely that the built-in factories exist before the search.
std::unique_ptr<TvlCustomEditProperties> CreateEditProperties(TvlClass AClass, TPersistent* AOwner)
{
    GetRegisteredEditProperties();
    // Copied out first: a factory may register further classes.
    TvlEditPropertiesFactory factory;
    for (const auto& entry : editUnit().Factories)
        if (entry.first == AClass)
            factory = entry.second;
    return factory ? factory(AOwner) : nullptr;
}

TvlClass FindEditPropertiesClass(const String& AClassName)
{
    return GetRegisteredEditProperties()->FindByClassName(AClassName);
}

// ------------------------------------------------------------ repository

TvlEditRepositoryItem::TvlEditRepositoryItem(TComponent* AOwner) : TComponent(AOwner)
{
    // A call from this constructor can only reach this class's own CreatePropertiesOfItem, so at
    // this stage the item gets plain TvlCustomEditProperties. Calling RecreateProperties again
    // later replaces them.
    RecreateProperties();
}

// Observers are told first, while the properties still exist and the item is still in its
// repository; only then does the item leave the repository and free the properties. Observers hear
// in reverse order of attachment. Leaving the repository matters when an owner deletes the item
// early: the repository would otherwise delete it a second time.
TvlEditRepositoryItem::~TvlEditRepositoryItem()
{
    // Copied: an observer may detach itself while it hears of the end.
    const std::vector<IvlEditRepositoryItemObserver*> listeners = FListenerList;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it)->RepositoryItemFreed(this);
    FListenerList.clear();
    MoveToRepository(nullptr);
    FProperties.reset();
}

std::unique_ptr<TvlCustomEditProperties> TvlEditRepositoryItem::CreatePropertiesOfItem()
{
    return std::make_unique<TvlCustomEditProperties>(this);
}

// Frees the old properties object and with it every pointer others took from Properties(). The new
// object comes without a handler, so the link to PropertiesChanged has to be made again each time.
void TvlEditRepositoryItem::RecreateProperties()
{
    FProperties = CreatePropertiesOfItem();
    FProperties->OnPropertiesChanged = TNotifyEvent(this, &TvlEditRepositoryItem::PropertiesChanged);
}

// Hands a change of the shared properties on to the observers, the last attached first. The loop
// runs over a copy because an observer may attach or detach in response, which would invalidate
// iterators into FListenerList.
void TvlEditRepositoryItem::PropertiesChanged(TObject*)
{
    const std::vector<IvlEditRepositoryItemObserver*> listeners = FListenerList;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it)->ItemPropertiesChanged(this);
}

void TvlEditRepositoryItem::AttachObserver(IvlEditRepositoryItemObserver* AObserver)
{
    if (std::find(FListenerList.begin(), FListenerList.end(), AObserver) == FListenerList.end())
        FListenerList.push_back(AObserver);
}

void TvlEditRepositoryItem::DetachObserver(IvlEditRepositoryItemObserver* AObserver)
{
    std::erase(FListenerList, AObserver);
}

// Joins the repository's name with what follows the prefix in the class name. The class
// TvlEditRepositoryItem in a repository named Repo1 gives "Repo1Item", as the 17 characters of the
// prefix are cut off. Without the prefix in the class name the repository's name is returned
// alone, and without a repository its part is empty.
String TvlEditRepositoryItem::ProposeItemName() const
{
    const String repositoryName = FRepository != nullptr ? FRepository->Name() : String();
    static const String prefix = String::fromLatin1("TvlEditRepository");
    const String className = ClassName();
    const qsizetype at = className.indexOf(prefix);
    if (at < 0)
        return repositoryName;
    return repositoryName + className.mid(at + prefix.size());
}

bool TvlEditRepositoryItem::ArePropertiesOfClass(TvlClass AClass) const
{
    return FProperties->ClassInfo()->InheritsFrom(AClass);
}

bool TvlEditRepositoryItem::HasParent() const { return FRepository != nullptr; }

TComponent* TvlEditRepositoryItem::GetParentComponent() const { return FRepository; }

// While the component is loading the call is ignored. After that a null parent takes the item out
// of its repository, a repository takes it in, and a parent of any other type raises EInvalidCast
// before anything has changed.
void TvlEditRepositoryItem::SetParentComponent(TComponent* AParent)
{
    if (ComponentState().Contains(csLoading))
        return;
    auto* repository = dynamic_cast<TvlEditRepository*>(AParent);
    if (AParent != nullptr && repository == nullptr)
        throw EInvalidCast(LoadResString(RtlConsts::SInvalidCast));
    MoveToRepository(repository);
}

// The single place that changes FRepository, which keeps the item's pointer and the repository's
// list in agreement. The item leaves the old list before it enters the new one, so it is never in
// two. Null means no repository.
void TvlEditRepositoryItem::MoveToRepository(TvlEditRepository* ARepository)
{
    if (ARepository == FRepository)
        return;
    if (FRepository != nullptr)
        FRepository->DelistItem(this);
    FRepository = ARepository;
    if (FRepository != nullptr)
        FRepository->EnlistItem(this);
}

const TClassInfo* TvlEditRepositoryItem::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlEditRepositoryItem::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlEditRepositoryItem>("TvlEditRepositoryItem", &TComponent::StaticClassInfo()).Build();
    return info;
}

TvlEditRepository::TvlEditRepository(TComponent* AOwner) : TComponent(AOwner) {}

TvlEditRepository::~TvlEditRepository()
{
    FDestroying = true;
    // The items belong to their owners (often the form); the repository
    // frees them all the same, last first.
    while (!FItems.empty()) {
        // The item is popped before it is deleted, so the loop shrinks on each pass and the
        // DelistItem call that follows from MoveToRepository finds nothing to remove. Reading the
        // end of the list anew each time also copes with other items leaving while one is
        // destroyed.
        TvlEditRepositoryItem* item = FItems.back();
        FItems.pop_back();
        // Taken from its owner first, because the owner would otherwise free the item again later.
        // For items made by NewItem that owner is this repository itself.
        if (TComponent* owner = item->Owner())
            owner->RemoveComponent(item);
        item->MoveToRepository(nullptr);
        delete item;
    }
}

TvlEditRepositoryItem* TvlEditRepository::NewItem(const TvlEditRepositoryItemClass& AItemClass)
{
    return NewItemEx(AItemClass, this);
}

// The item's lifetime has two sides: AOwner owns it as a component, and the repository deletes it
// when the repository goes first. If the owner goes first, the item's destructor removes it from
// the repository.
TvlEditRepositoryItem* TvlEditRepository::NewItemEx(const TvlEditRepositoryItemClass& AItemClass,
                                                    TComponent* AOwner)
{
    TvlEditRepositoryItem* item = AItemClass(AOwner);
    item->MoveToRepository(this);
    return item;
}

void TvlEditRepository::EnlistItem(TvlEditRepositoryItem* AItem)
{
    if (std::find(FItems.begin(), FItems.end(), AItem) == FItems.end())
        FItems.push_back(AItem);
}

void TvlEditRepository::DelistItem(TvlEditRepositoryItem* AItem) { std::erase(FItems, AItem); }

TvlEditRepository* GetDefaultEditRepository()
{
    TEditUnit& unit = editUnit();
    if (!unit.DefaultRepository)
        unit.DefaultRepository = std::make_unique<TvlEditRepository>(nullptr);
    return unit.DefaultRepository.get();
}

// ------------------------------------------------------------ unit functions

bool EmulateStandardControlDrawing() { return false; }

// On return R has lost one unit on each side, ready for what lies inside the frame: (0, 0, 10, 10)
// becomes (1, 1, 9, 9). The copies keep the drawing calls from moving R, so both pairs of sides
// start from the same outer rectangle.
void DrawEditComplexFrame(TvlCanvas* ACanvas, TRect& R, TColor ALeftTopColor, TColor ARightBottomColor)
{
    // Both pairs of sides are drawn inside the same rectangle.
    TRect leftTop = R;
    DrawButtonBorder(ACanvas, leftTop, vlbbLeft | vlbbTop, ALeftTopColor);
    TRect rightBottom = R;
    DrawButtonBorder(ACanvas, rightBottom, vlbbRight | vlbbBottom, ARightBottomColor);
    InflateRect(R, -1, -1);
}

void DrawEditFrameRect(TvlCanvas* ACanvas, TRect& R, TColor AColor)
{
    DrawButtonBorder(ACanvas, R, vlbbLeft | vlbbTop | vlbbRight | vlbbBottom, AColor);
}

namespace {

// GetOwner is protected; a member pointer taken in a descendant reaches it
// on any persistent.
struct TOwnerAccess : TPersistent {
    static constexpr auto GetOwnerOf = &TOwnerAccess::GetOwner;
};

}  // namespace

// Walks up the owner chain starting with the object itself, so a component is its own answer. A
// chain that ends without a component, or a null argument, gives null. Alignment() uses this to
// learn whether the form is being written.
TComponent* GetOwnerComponent(const TPersistent* APersistent)
{
    const TPersistent* p = APersistent;
    while (p != nullptr) {
        if (auto* component = dynamic_cast<const TComponent*>(p))
            return const_cast<TComponent*>(component);
        p = (p->*TOwnerAccess::GetOwnerOf)();
    }
    return nullptr;
}

// Swaps AProperties from the repository item's object to the editor's own one, but only if it
// currently is the item's object and the item's class is the own class or a descendant of it.
// Otherwise it returns false and leaves AProperties alone.
bool SubstituteRepositoryItemProperties(TvlCustomEditProperties* AOwnProperties,
                                        TvlEditRepositoryItem* ARepositoryItem,
                                        TvlCustomEditProperties*& AProperties)
{
    if (AOwnProperties == nullptr || ARepositoryItem == nullptr || AProperties != ARepositoryItem->Properties() ||
        !AProperties->ClassInfo()->InheritsFrom(AOwnProperties->ClassInfo()))
        return false;
    AProperties = AOwnProperties;
    return true;
}

namespace {

WPARAM shiftToKeys(TShiftState AShift)
{
    WPARAM keys = 0;
    if (AShift.Contains(ssShift))
        keys |= MK_SHIFT;
    if (AShift.Contains(ssCtrl))
        keys |= MK_CONTROL;
    if (AShift.Contains(ssLeft))
        keys |= MK_LBUTTON;
    if (AShift.Contains(ssRight))
        keys |= MK_RBUTTON;
    if (AShift.Contains(ssMiddle))
        keys |= MK_MBUTTON;
    return keys;
}

}  // namespace

// Delivers the message through Perform, so it is handled before this returns instead of waiting in
// a queue. The key mask goes in the first parameter and the point is packed into the second, X in
// the low word and Y in the high word.
void SendMouseMessage(TWinControl* AControl, uint32_t AMsg, TShiftState AShift, const TPoint& APoint)
{
    AControl->Perform(AMsg, shiftToKeys(AShift), MakeLParam(APoint.X, APoint.Y));
}

void SendKeyMessage(TWinControl* AEdit, uint32_t AMsg, uint16_t AKey) { AEdit->Perform(AMsg, AKey, 0); }

void SendKeyDownMessage(TWinControl* AEdit, uint16_t AKey, TShiftState) { SendKeyMessage(AEdit, WM_KEYDOWN, AKey); }

// A QChar is a single UTF-16 unit, so a character outside the basic plane has to be sent as two
// messages, one for each surrogate.
void SendCharMessage(TWinControl* AEdit, QChar AChar) { SendKeyMessage(AEdit, WM_CHAR, AChar.unicode()); }

// Writes the union back into ADest and leaves ASource unchanged; the cast is needed only because
// Handle() is not const.
void UniteRegions(TvlRegion* ADest, const TvlRegion* ASource)
{
    CombineRgn(ADest->Handle(), ADest->Handle(), const_cast<TvlRegion*>(ASource)->Handle(), RGN_OR);
}

bool IsRegionEmpty(const TvlRegion* ARegion)
{
    TRect box;
    return GetRgnBox(const_cast<TvlRegion*>(ARegion)->Handle(), box) == NULLREGION;
}

// Grows each dimension on its own, so the result can match neither input: (10, 40) extended by
// (30, 20) becomes (30, 40).
void ExtendSize(TSize& ASize, const TSize& ASize2)
{
    ASize.cx = std::max(ASize.cx, ASize2.cx);
    ASize.cy = std::max(ASize.cy, ASize2.cy);
}

// The return after the switch serves mbMiddle and any other value, so the result is never an empty
// set. MouseButtonCodeToShift differs here: it gives an empty set for codes other than 1 to 3.
TShiftState MouseButtonToShift(TMouseButton AButton)
{
    switch (AButton) {
    case mbLeft:
        return TShiftState{ssLeft};
    case mbRight:
        return TShiftState{ssRight};
    case mbMiddle:
        break;
    }
    return TShiftState{ssMiddle};
}

TShiftState MouseButtonCodeToShift(int ACode)
{
    switch (ACode) {
    case 1:
        return TShiftState{ssLeft};
    case 2:
        return TShiftState{ssRight};
    case 3:
        return TShiftState{ssMiddle};
    default:
        return TShiftState{};
    }
}

TvlLookAndFeelKind LookAndFeelKindOfButtonStyle(TvlEditButtonStyle AStyle)
{
    switch (AStyle) {
    case btsFlat:
    case btsSimple:
    case btsHotFlat:
        return lfFlat;
    case btsUltraFlat:
        return lfUltraFlat;
    case btsOffice11:
        return lfOffice11;
    // btsDefault and bts3D have no case of their own and end up here, as would any style added
    // later.
    default:
        return lfStandard;
    }
}

// An in-place editor answers from its style's look and feel. A standalone one is judged by the
// style its first button was last laid out with, so the popup matches what is on screen; with no
// view info of the expected type or no buttons the answer is lfStandard.
TvlLookAndFeelKind GetPopupControlsLookAndFeelKind(const TvlCustomEdit* AEdit)
{
    if (AEdit->IsInplace())
        return AEdit->Style()->LookAndFeel()->Kind();
    const auto* viewInfo = dynamic_cast<const TvlCustomEditViewInfo*>(AEdit->ViewInfo());
    if (viewInfo == nullptr || viewInfo->ButtonsInfo.empty())
        return lfStandard;
    return LookAndFeelKindOfButtonStyle(viewInfo->ButtonsInfo[0]->Data.Style);
}

namespace {

bool hasGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

// Adds one start-up and one finalization routine for this unit. Start-up creates the default style
// controller and announces it to the container styles; the registry and the default repository are
// left to their first use. Cursors are touched only when a QGuiApplication exists, so a console
// program can run both routines.
void AddvlEditUnit(TStartupList& AList)
{
    AList.Add(
        QStringLiteral("vlEdit"),
        [] {
            propertiesList();
            TEditUnit& unit = editUnit();
            unit.DefaultStyleController = std::make_unique<TvlEditStyleController>(nullptr);
            SetContainerDefaultStyleController(unit.DefaultStyleController.get());
            if (hasGuiApplication())
                // The framework's vertical scrolling picture: the wheel
                // scrolls up and down.
                RegisterScreenCursor(crvlEditMouseWheel, ScreenCursor(crvlVerScroll));
        },
        [] {
            TEditUnit& unit = editUnit();
            unit.RegisteredProperties.reset();
            unit.Factories.clear();
            // Freed before PropertiesList because deleting the repository deletes its items and
            // their properties objects, which take themselves out of that list.
            unit.DefaultRepository.reset();
            unit.PropertiesList.reset();
            // The container's pointer is cleared before the controller is freed, so there is no
            // moment at which it refers to a deleted object.
            SetContainerDefaultStyleController(nullptr);
            unit.DefaultStyleController.reset();
            if (hasGuiApplication())
                UnregisterScreenCursor(crvlEditMouseWheel);
        });
}

// ------------------------------------------------------------ styles

namespace {

// GetStyleValueName indexes this array with the distance from svButtonStyle, so the six names must
// stay in the order of the enum from svButtonStyle to svGradientDirection, without gaps.
const char* const editStyleValueNames[] = {"ButtonStyle", "ButtonTransparency", "PopupBorderStyle",
                                           "GradientButtons", "Gradient", "GradientDirection"};

// Values 11..15 and the container's own not-published ones.
const TvlContainerStyleValues notPublishedForStates{csvEdges,        csvFont,          csvHotTrack,
                                                    csvShadow,       csvTransparentBorder, svButtonTransparency,
                                                    svPopupBorderStyle, svGradientButtons, svGradient,
                                                    svGradientDirection};

}  // namespace

TvlCustomEditStyle::TvlCustomEditStyle(TPersistent* AOwner, TvlContainerStateItem AState,
                                       TvlContainerStyle* AParentStyle, bool ADirectAccessMode)
    : TvlContainerStyle(AOwner, AState, AParentStyle, ADirectAccessMode)
{
    // Each style has this field, but PopupCloseButton() and its setter go to the base style's
    // copy, so all states of an editor share one setting.
    FPopupCloseButton = true;
    // The container's constructor linked its own default controller; an
    // edit style follows the editors' default instead.
    if (IsBaseStyle() && !ADirectAccessMode)
        TvlContainerStyle::SetStyleController(nullptr);
}

// The static cast relies on all styles of one family being edit styles; parentEditStyle makes the
// same assumption. ParentStyle() is used only behind an IsBaseStyle() test in this code, as a base
// style has no parent to turn to.
TvlCustomEditStyle* TvlCustomEditStyle::baseEditStyle() const
{
    return static_cast<TvlCustomEditStyle*>(GetBaseStyle());
}

TvlCustomEditStyle* TvlCustomEditStyle::parentEditStyle() const
{
    return static_cast<TvlCustomEditStyle*>(ParentStyle());
}

// Finds the style that supplies a value: this one if it has the value assigned, otherwise the
// style for the same state in its active controller, then in that controller's controller, and so
// on. If this style and controller A leave it open and A's own controller B sets it, B's style is
// returned. Null means nobody in the chain sets it. The limit of 64 steps ends the walk should
// controllers refer to each other in a circle.
const TvlCustomEditStyle* TvlCustomEditStyle::holderOf(TvlContainerStyleValue AValue) const
{
    const TvlCustomEditStyle* style = this;
    // A chain of controllers ends at a controller without one of its own.
    for (int depth = 0; style != nullptr && depth < 64; ++depth) {
        if (style->AssignedValues().Contains(AValue))
            return style;
        TvlStyleController* controller = style->GetActiveStyleController();
        if (controller == nullptr)
            return nullptr;
        style = dynamic_cast<const TvlCustomEditStyle*>(controller->GetStyle(style->State()));
    }
    return nullptr;
}

// Shared by the getters of the edit values: AField says where the value lives, AValue which
// assigned bit guards it, and AFallback what to do if nobody supplies it. The field is read from
// the style that holderOf found, not from this one, whose field may carry a stale value with its
// bit clear.
template <class T>
T TvlCustomEditStyle::valueOf(T TvlCustomEditStyle::*AField, TvlContainerStyleValue AValue,
                              T (TvlCustomEditStyle::*AFallback)() const) const
{
    // Direct access reads the own field only; otherwise the lookup runs
    // through the controllers.
    if (DirectAccessMode())
        return AssignedValues().Contains(AValue) ? this->*AField : (this->*AFallback)();
    const TvlCustomEditStyle* holder = holderOf(AValue);
    return holder != nullptr ? holder->*AField : (this->*AFallback)();
}

TvlEditButtonStyle TvlCustomEditStyle::ButtonStyle() const
{
    return valueOf(&TvlCustomEditStyle::FButtonStyle, svButtonStyle, &TvlCustomEditStyle::FallbackButtonStyle);
}

TvlEditButtonTransparency TvlCustomEditStyle::ButtonTransparency() const
{
    return valueOf(&TvlCustomEditStyle::FButtonTransparency, svButtonTransparency,
                   &TvlCustomEditStyle::FallbackButtonTransparency);
}

bool TvlCustomEditStyle::Gradient() const
{
    return valueOf(&TvlCustomEditStyle::FGradient, svGradient, &TvlCustomEditStyle::FallbackGradient);
}

bool TvlCustomEditStyle::GradientButtons() const
{
    return valueOf(&TvlCustomEditStyle::FGradientButtons, svGradientButtons,
                   &TvlCustomEditStyle::FallbackGradientButtons);
}

TvlEditGradientDirection TvlCustomEditStyle::GradientDirection() const
{
    return valueOf(&TvlCustomEditStyle::FGradientDirection, svGradientDirection,
                   &TvlCustomEditStyle::FallbackGradientDirection);
}

TvlEditPopupBorderStyle TvlCustomEditStyle::PopupBorderStyle() const
{
    return valueOf(&TvlCustomEditStyle::FPopupBorderStyle, svPopupBorderStyle,
                   &TvlCustomEditStyle::FallbackPopupBorderStyle);
}

bool TvlCustomEditStyle::PopupCloseButton() const { return baseEditStyle()->FPopupCloseButton; }

// The last step of a lookup. The base style ends with a constant; a state style calls the parent's
// full getter, which again searches the parent's controllers. A focused style without a value thus
// checks the controllers' focused styles first and only then the parent style. The other fallbacks
// follow the same pattern with their own constants.
TvlEditButtonStyle TvlCustomEditStyle::FallbackButtonStyle() const
{
    return IsBaseStyle() ? btsDefault : parentEditStyle()->ButtonStyle();
}

TvlEditButtonTransparency TvlCustomEditStyle::FallbackButtonTransparency() const
{
    return IsBaseStyle() ? ebtNone : parentEditStyle()->ButtonTransparency();
}

bool TvlCustomEditStyle::FallbackGradient() const { return IsBaseStyle() ? false : parentEditStyle()->Gradient(); }

bool TvlCustomEditStyle::FallbackGradientButtons() const
{
    return IsBaseStyle() ? false : parentEditStyle()->GradientButtons();
}

TvlEditGradientDirection TvlCustomEditStyle::FallbackGradientDirection() const
{
    return IsBaseStyle() ? dirDown : parentEditStyle()->GradientDirection();
}

TvlEditPopupBorderStyle TvlCustomEditStyle::FallbackPopupBorderStyle() const
{
    return IsBaseStyle() ? epbsDefault : parentEditStyle()->PopupBorderStyle();
}

// Unlike the setters built on setBaseValue, this one stores the value in the style it is called
// on, so each state can have its own button style. An equal value still goes through if its bit
// was clear, since setting it makes the style stop following its controllers.
void TvlCustomEditStyle::SetButtonStyle(TvlEditButtonStyle Value)
{
    if (AssignedValues().Contains(svButtonStyle) && Value == FButtonStyle)
        return;
    // One change event for the value and its bit.
    const TvlEditUpdateScope<TvlCustomEditStyle> update(*this);
    FButtonStyle = Value;
    TvlContainerStyleValues values = AssignedValues();
    values.Include(svButtonStyle);
    SetAssignedValues(values);
    Changed();
}

// Stores values that all states share. A state style passes the call up from parent to parent
// until the base style takes it, so setting Gradient on a focused style changes the base style and
// with it every state that falls back to it. The assigned bit is set together with the value;
// without it the getters would ignore the field.
template <class T>
void TvlCustomEditStyle::setBaseValue(T TvlCustomEditStyle::*AField, TvlContainerStyleValue AValue, T Value)
{
    if (!IsBaseStyle()) {
        parentEditStyle()->setBaseValue(AField, AValue, Value);
        return;
    }
    if (AssignedValues().Contains(AValue) && this->*AField == Value)
        return;
    // SetAssignedValues and Changed() may each report; the scope makes one event of them.
    const TvlEditUpdateScope<TvlCustomEditStyle> update(*this);
    this->*AField = Value;
    TvlContainerStyleValues values = AssignedValues();
    values.Include(AValue);
    SetAssignedValues(values);
    Changed();
}

void TvlCustomEditStyle::SetButtonTransparency(TvlEditButtonTransparency Value)
{
    setBaseValue(&TvlCustomEditStyle::FButtonTransparency, svButtonTransparency, Value);
}

void TvlCustomEditStyle::SetGradient(bool Value) { setBaseValue(&TvlCustomEditStyle::FGradient, svGradient, Value); }

void TvlCustomEditStyle::SetGradientDirection(TvlEditGradientDirection Value)
{
    setBaseValue(&TvlCustomEditStyle::FGradientDirection, svGradientDirection, Value);
}

void TvlCustomEditStyle::SetPopupBorderStyle(TvlEditPopupBorderStyle Value)
{
    setBaseValue(&TvlCustomEditStyle::FPopupBorderStyle, svPopupBorderStyle, Value);
}

void TvlCustomEditStyle::SetPopupCloseButton(bool Value)
{
    TvlCustomEditStyle* base = baseEditStyle();
    if (base->FPopupCloseButton == Value)
        return;
    base->FPopupCloseButton = Value;
    base->Changed();
}

// The inherited getter returns the general controller type. If the linked controller is not an
// edit style controller, this gives null although one is linked.
TvlEditStyleController* TvlCustomEditStyle::StyleController() const
{
    return dynamic_cast<TvlEditStyleController*>(TvlContainerStyle::StyleController());
}

void TvlCustomEditStyle::SetStyleController(TvlEditStyleController* Value)
{
    TvlContainerStyle::SetStyleController(Value);
}

TvlCustomEdit* TvlCustomEditStyle::Edit() const { return dynamic_cast<TvlCustomEdit*>(Owner()); }

// Direct access and in-place editors get no default controller, so their unassigned values fall
// back to parents and constants instead of the application-wide style. For the rest the result can
// still be null before start-up and after finalization.
TvlStyleController* TvlCustomEditStyle::GetDefaultStyleController() const
{
    if (DirectAccessMode())
        return nullptr;
    if (const TvlCustomEdit* edit = Edit(); edit != nullptr && edit->IsInplace())
        return nullptr;
    return GetEditorsDefaultStyleController();
}

// For the six edit values, being assigned includes values supplied by a controller along the
// chain, not just this style's own bits. IsEditValueStored is stricter and looks at the own bits
// alone.
bool TvlCustomEditStyle::IsValueAssigned(TvlContainerStyleValue AValue) const
{
    if (AValue >= svButtonStyle && AValue <= svGradientDirection)
        return holderOf(AValue) != nullptr;
    return TvlContainerStyle::IsValueAssigned(AValue);
}

bool TvlCustomEditStyle::GetStyleValueName(TvlContainerStyleValue AStyleValue, String& AName) const
{
    if (AStyleValue >= svButtonStyle && AStyleValue <= svGradientDirection) {
        AName = String::fromLatin1(editStyleValueNames[AStyleValue - svButtonStyle]);
        return true;
    }
    return TvlContainerStyle::GetStyleValueName(AStyleValue, AName);
}

// Decides whether a value is written with the form. Only values assigned in this very style
// qualify; those that come from a controller belong to the controller. A style inside an editor
// must also have the value published there, asked by name and by whether the style is for a state
// other than csNormal. A style without an editor, such as a controller's, writes every assigned
// value.
bool TvlCustomEditStyle::IsEditValueStored(TvlContainerStyleValue AValue) const
{
    if (!AssignedValues().Contains(AValue))
        return false;
    const TvlCustomEdit* edit = Edit();
    if (edit == nullptr)
        return true;
    String name;
    GetStyleValueName(AValue, name);
    return edit->IsStylePublished(name, State() != csNormal);
}

TvlContainerStyleValues TvlCustomEditStyle::InternalGetNotPublishedExtendedStyleValues() const
{
    return notPublishedForStates;
}

// Copies the raw fields rather than calling the getters: the getters would return values looked up
// in the source's controllers and turn them into fixed ones here. The fields are filled before the
// inherited Assign runs, and the scope holds the notifications until all is in place.
void TvlCustomEditStyle::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomEditStyle*>(Source);
    if (source == nullptr) {
        TvlContainerStyle::Assign(Source);
        return;
    }
    const TvlEditUpdateScope<TvlCustomEditStyle> update(*this);
    FButtonStyle = source->FButtonStyle;
    FButtonTransparency = source->FButtonTransparency;
    FGradient = source->FGradient;
    FGradientButtons = source->FGradientButtons;
    FGradientDirection = source->FGradientDirection;
    FPopupBorderStyle = source->FPopupBorderStyle;
    FPopupCloseButton = source->FPopupCloseButton;
    TvlContainerStyle::Assign(Source);
    Changed();
}

namespace {
const char* const editBorderStyleNames[] = {"ebsNone", "ebsSingle", "ebsThick", "ebsFlat",
                                            "ebs3D",   "ebsUltraFlat", "ebsOffice11"};
const TEnumInfo editBorderStyleInfo{"TvlEditBorderStyle", editBorderStyleNames};
const char* const buttonStyleNames[] = {"btsDefault", "bts3D",        "btsFlat",    "btsSimple",
                                        "btsHotFlat", "btsUltraFlat", "btsOffice11"};
const TEnumInfo buttonStyleInfo{"TvlEditButtonStyle", buttonStyleNames};
const char* const buttonTransparencyNames[] = {"ebtNone", "ebtInactive", "ebtAlways", "ebtHideInactive",
                                               "ebtHideUnselected"};
const TEnumInfo buttonTransparencyInfo{"TvlEditButtonTransparency", buttonTransparencyNames};
const char* const popupBorderStyleNames[] = {"epbsDefault", "epbsSingle", "epbsFrame3D", "epbsFlat"};
const TEnumInfo popupBorderStyleInfo{"TvlEditPopupBorderStyle", popupBorderStyleNames};
const char* const directionNames[] = {"dirNone", "dirLeft", "dirRight", "dirUp", "dirDown"};
const TEnumInfo directionInfo{"TvlDirection", directionNames};
// The container's ten values and the edit style's six.
const char* const editStyleValueSetNames[] = {
    "BorderColor", "BorderStyle", "Color",       "Edges",              "Font",             "HotTrack",
    "Shadow",      "TextColor",   "TextStyle",   "TransparentBorder",  "ButtonStyle",      "ButtonTransparency",
    "PopupBorderStyle", "GradientButtons", "Gradient", "GradientDirection"};
const TEnumInfo editStyleValueSetInfo{"TvlEditStyleValue", editStyleValueSetNames};
}  // namespace

const TClassInfo& TvlEditStyle::StaticClassInfo()
{
    using S = TvlEditStyle;
    static const TClassInfo info = [] {
        // Builds the stored test for one value. The inner function captures V by copy because it
        // outlives this call and is kept in the property table.
        auto stored = [](TvlContainerStyleValue V) { return [V](const S& Style) { return Style.IsEditValueStored(V); }; };
        TClassInfo i =
            TClassInfoBuilder<S>("TvlEditStyle", &TvlContainerStyle::StaticClassInfo())
                // Never written: reading the values assigns them.
                .Set("AssignedValues", editStyleValueSetInfo, &S::AssignedValues, &S::SetAssignedValues)
                .Stored(false)
                .Enum("BorderStyle", editBorderStyleInfo, &S::GetBorderStyle, &S::SetBorderStyle)
                .Stored(stored(csvBorderStyle))
                .Enum("ButtonStyle", buttonStyleInfo, &S::ButtonStyle, &S::SetButtonStyle)
                .Stored(stored(svButtonStyle))
                .Enum("ButtonTransparency", buttonTransparencyInfo, &S::ButtonTransparency,
                      &S::SetButtonTransparency)
                .Stored(stored(svButtonTransparency))
                .Bool("Gradient", &S::Gradient, &S::SetGradient)
                .Stored(stored(svGradient))
                .Enum("GradientDirection", directionInfo, &S::GradientDirection, &S::SetGradientDirection)
                .Stored(stored(svGradientDirection))
                .Enum("PopupBorderStyle", popupBorderStyleInfo, &S::PopupBorderStyle, &S::SetPopupBorderStyle)
                .Stored(stored(svPopupBorderStyle))
                .Object("StyleController", &S::StyleController, &S::SetStyleController)
                .Stored([](const S& Style) { return Style.IsBaseStyle(); })
                .Build();
        // As the container's values: none has a streaming default.
        for (TPropInfo& p : i.Props)
            p.Default.reset();
        return i;
    }();
    return info;
}

// Passes two factories to the base class, so the styles the controller creates are TvlEditStyle
// objects. holderOf depends on that: a controller style of another type would end its search.
TvlEditStyleController::TvlEditStyleController(TComponent* AOwner)
    : TvlStyleController(AOwner, &vlCreateContainerStyles<TvlContainerStyles>, &vlCreateContainerStyle<TvlEditStyle>)
{
}

const TClassInfo& TvlEditStyleController::StaticClassInfo()
{
    using C = TvlEditStyleController;
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlEditStyleController", &TvlStyleController::StaticClassInfo())
            .Object("Style", &C::Style, &C::SetStyle)
            .Object("StyleDisabled", &C::StyleDisabled, &C::SetStyleDisabled)
            .Object("StyleFocused", &C::StyleFocused, &C::SetStyleFocused)
            .Object("StyleHot", &C::StyleHot, &C::SetStyleHot)
            .Build();
    return info;
}

// Returns what start-up created and, unlike GetDefaultEditRepository, makes nothing on demand.
// Callers must expect null outside the time between start-up and finalization.
TvlEditStyleController* GetEditorsDefaultStyleController() { return editUnit().DefaultStyleController.get(); }

// Returns a function that makes the matching editor, not the editor itself. createEdit calls it
// with the list's owner and the in-place flag, so a properties class that overrides this chooses
// its own kind of editor.
TvlCustomEditClass TvlCustomEditProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) {
        return TvlCustomEdit::CreateInplace<TvlCustomEdit>(AOwner, AIsInplace);
    };
}

// ------------------------------------------------------------ in-place editors

TvlInplaceEditList::TvlInplaceEditList(TComponent* AEditorOwner) : FEditorOwner(AEditorOwner)
{
    TEditUnit& unit = editUnit();
    if (!unit.InplaceEditLists)
        unit.InplaceEditLists = std::make_unique<std::vector<TvlInplaceEditList*>>();
    unit.InplaceEditLists->push_back(this);
}

TvlInplaceEditList::~TvlInplaceEditList()
{
    // The list is taken out of the process-wide vector before its editors are deleted. Properties
    // that die along with an editor call RemovePropertiesFromInplaceEditLists, which then no
    // longer reaches this list while the loop below is walking it.
    TEditUnit& unit = editUnit();
    if (unit.InplaceEditLists) {
        std::erase(*unit.InplaceEditLists, this);
        if (unit.InplaceEditLists->empty())
            unit.InplaceEditLists.reset();
    }
    for (const TItem& item : FItems)
        delete item.Edit;
}

// Makes a hidden in-place editor. With no properties given, a temporary object of the class is
// created just to ask it for its editor type, and it is freed on return; the editor is not
// connected to it. Null is returned only in that case, when the class has no registered factory.
TvlCustomEdit* TvlInplaceEditList::createEdit(const TvlCustomEditProperties* AProperties, TvlClass APropertiesClass)
{
    std::unique_ptr<TvlCustomEditProperties> sample;
    if (AProperties == nullptr) {
        sample = CreateEditProperties(APropertiesClass, nullptr);
        if (!sample)
            return nullptr;
        AProperties = sample.get();
    }
    TvlCustomEdit* edit = AProperties->GetContainerClass()(FEditorOwner, true);
    edit->SetVisible(false);
    return edit;
}

// Searches in two passes. An editor already bound to these properties is preferred; failing that,
// a free one of exactly the same properties class is taken over and bound. In one combined pass an
// earlier free editor could be picked although a bound one exists further on, leaving two entries
// for the same properties.
TvlCustomEdit* TvlInplaceEditList::FindEdit(TvlCustomEditProperties* AProperties)
{
    for (const TItem& item : FItems)
        if (item.Properties == AProperties)
            return item.Edit;
    for (TItem& item : FItems)
        if (item.Properties == nullptr && item.EditClass == AProperties->ClassInfo()) {
            item.Properties = AProperties;
            return item.Edit;
        }
    return nullptr;
}

// Looks for a free editor only and does not bind it, so repeated calls return the same one until
// FindEdit takes it over for a particular properties object.
TvlCustomEdit* TvlInplaceEditList::FindEditByClass(TvlClass APropertiesClass)
{
    for (const TItem& item : FItems)
        if (item.Properties == nullptr && item.EditClass == APropertiesClass)
            return item.Edit;
    return nullptr;
}

// Returns the editor for these properties, reusing, taking over or creating one in that order.
// AProperties must not be null, as its class is read. The list keeps ownership of the result.
TvlCustomEdit* TvlInplaceEditList::GetEdit(TvlCustomEditProperties* AProperties)
{
    TvlCustomEdit* edit = FindEdit(AProperties);
    if (edit == nullptr) {
        edit = createEdit(AProperties, AProperties->ClassInfo());
        FItems.push_back({edit, AProperties, AProperties->ClassInfo()});
    }
    // Switching the properties would otherwise look like a change made by the user. The guard
    // unlocks in its destructor, so the editor does not stay locked if SetProperties throws.
    edit->LockChangeEvents(true);
    struct TUnlock {
        TvlCustomEdit* E;
        ~TUnlock() { E->LockChangeEvents(false, false); }
    } unlock{edit};
    // Also done for an editor that was found, because one taken over from another properties
    // object still has to be switched to this one.
    edit->SetProperties(AProperties);
    return edit;
}

// The new entry has no properties, which marks the editor as free: a later GetEdit for properties
// of the same class takes it over instead of making another. An unregistered class gives null and
// adds no entry.
TvlCustomEdit* TvlInplaceEditList::GetEditByClass(TvlClass APropertiesClass)
{
    if (TvlCustomEdit* edit = FindEditByClass(APropertiesClass))
        return edit;
    TvlCustomEdit* edit = createEdit(nullptr, APropertiesClass);
    if (edit != nullptr)
        FItems.push_back({edit, nullptr, APropertiesClass});
    return edit;
}

// Unbinds the editor but keeps it for reuse by other properties of the same class. The argument is
// only compared and never dereferenced, as the call comes from the destructor of the properties
// object.
void TvlInplaceEditList::ReleaseProperties(const TvlCustomEditProperties* AProperties)
{
    for (TItem& item : FItems)
        if (item.Properties == AProperties)
            item.Properties = nullptr;
}

void TvlInplaceEditList::RemoveItem(const TvlCustomEditProperties* AProperties)
{
    const auto it = std::find_if(FItems.begin(), FItems.end(),
                                 [AProperties](const TItem& item) { return item.Properties == AProperties; });
    if (it == FItems.end())
        return;
    TvlCustomEdit* edit = it->Edit;
    // The entry goes first, so that nothing triggered by removing the parent or deleting the
    // editor can find a dying editor in the list.
    FItems.erase(it);
    edit->SetParent(nullptr);
    delete edit;
}

// Called at the start of a properties object's destructor, so no list keeps a pointer to it. It
// does nothing when no in-place list exists.
void RemovePropertiesFromInplaceEditLists(const TvlCustomEditProperties* AProperties)
{
    if (const auto* lists = editUnit().InplaceEditLists.get())
        for (TvlInplaceEditList* list : *lists)
            list->ReleaseProperties(AProperties);
}
