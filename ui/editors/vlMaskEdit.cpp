// vlMaskEdit.cpp - the masked editor's settings: the effective mask, the
// mode class of each kind, masked display values and their validation,
// the published settings, the filter helper and the unit's registrations.
#include "ui/editors/vlMaskEdit.h"

#include "platform/rtl/Startup.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlMaskEditPublished.h"

namespace {

// BeginUpdate for a scope, EndUpdate on the way out.
class TPropertiesUpdate {
public:
    explicit TPropertiesUpdate(TvlCustomEditProperties* AProperties) : FProperties(AProperties)
    {
        // If this throws, the object was never constructed and its destructor doesn't run, so no
        // EndUpdate is left without its BeginUpdate.
        FProperties->BeginUpdate();
    }
    ~TPropertiesUpdate() { FProperties->EndUpdate(); }
    // A copy would call EndUpdate a second time for a single BeginUpdate.
    TPropertiesUpdate(const TPropertiesUpdate&) = delete;
    TPropertiesUpdate& operator=(const TPropertiesUpdate&) = delete;

private:
    // Not owned; the properties have to outlive the scope.
    TvlCustomEditProperties* FProperties;
};

}  // namespace

bool IsBlankMask(const String& AMask)
{
    // The first character that isn't blank settles the answer: a tab followed by "00" stops at the
    // first 0. An empty mask never enters the loop and counts as blank.
    for (const QChar c : AMask)
        if (!IsBlankChar(c))
            return false;
    return true;
}

// ------------------------------------------------------------ properties

TvlCustomMaskEditProperties::TvlCustomMaskEditProperties(TPersistent* AOwner) : TvlCustomTextEditProperties(AOwner)
{
    SetValidateOnEnter(true);
}

TvlCustomMaskEditProperties::~TvlCustomMaskEditProperties() = default;

std::unique_ptr<TvlCustomEditProperties> TvlCustomMaskEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomMaskEditProperties>(AOwner);
}

void TvlCustomMaskEditProperties::Assign(const TPersistent* Source)
{
    // The cast also gives nullptr for a null Source, so both that and a source of another class go
    // to the inherited Assign alone.
    const auto* source = dynamic_cast<const TvlCustomMaskEditProperties*>(Source);
    if (source == nullptr) {
        TvlCustomTextEditProperties::Assign(Source);
        return;
    }
    // Holds one update open across the setters below and closes it even when SetEditMask throws on
    // a mask that does not compile.
    TPropertiesUpdate update(this);
    TvlCustomTextEditProperties::Assign(Source);
    // The kind goes before the mask, because SetEditMask compiles the new mask with the kind
    // stored at that moment.
    SetMaskKind(source->MaskKind());
    // This copies the effective mask, not the stored one: a mask the source takes from its default
    // values provider becomes this object's own stored mask.
    SetEditMask(source->GetEditMask());
    // The setter reads CharCase(), so it follows the inherited part; while that is not ecNormal, a
    // false from the source is stored as true.
    SetCaseInsensitive(source->CaseInsensitive());
    SetIgnoreMaskBlank(source->IgnoreMaskBlank());
    SetAlwaysShowBlanksAndLiterals(source->AlwaysShowBlanksAndLiterals());
}

TvlEditMask TvlCustomMaskEditProperties::GetEditMask() const
{
    // Only the standard kind asks the provider, and only when its own mask is blank. A stored "00"
    // wins over the provider's mask, while a stored "  " without a provider reads as "".
    if (FMaskKind == emkStandard && IsBlankMask(FEditMask) && DefaultValuesProvider() != nullptr)
        return DefaultValuesProvider()->ProvidedEditMask();
    return IsBlankMask(FEditMask) ? TvlEditMask() : FEditMask;
}

void TvlCustomMaskEditProperties::SetEditMask(const TvlEditMask& Value)
{
    // Compared with the effective mask, so nothing visible changes here. If the provider supplies
    // "00" and Value is "00", the mask becomes this object's own without compiling or a change
    // report.
    if (Value == GetEditMask()) {
        FEditMask = Value;
        return;
    }
    // Compiled before it is stored: a mask that does not compile leaves the
    // old one in place.
    CreateMode(nullptr, FMaskKind)->CompileMask(Value);
    FEditMask = Value;
    Changed();
}

void TvlCustomMaskEditProperties::SetMaskKind(TvlEditMaskKind Value)
{
    if (Value == FMaskKind)
        return;
    // The stored mask is kept as it is and not compiled for the new kind here; displayMode does
    // that when a mode is next needed.
    FMaskKind = Value;
    Changed();
}

void TvlCustomMaskEditProperties::SetAlwaysShowBlanksAndLiterals(bool Value)
{
    if (Value == FAlwaysShowBlanksAndLiterals)
        return;
    FAlwaysShowBlanksAndLiterals = Value;
    Changed();
}

void TvlCustomMaskEditProperties::SetCaseInsensitive(bool Value)
{
    // Any character case but ecNormal forces the flag on, so passing false then still stores true.
    FCaseInsensitive = CharCase() != ecNormal ? true : Value;
    Changed();
}

void TvlCustomMaskEditProperties::SetCharCase(TEditCharCase Value)
{
    // Set before the inherited setter, so whatever that triggers already sees the flag. Going back
    // to ecNormal leaves it true.
    if (Value != ecNormal)
        FCaseInsensitive = true;
    TvlCustomTextEditProperties::SetCharCase(Value);
}

// Returns a factory rather than a mode, so a descendant can override the class used for a kind
// while CreateMode keeps doing the construction.
TvlMaskEditModeClass TvlCustomMaskEditProperties::GetModeClass(TvlEditMaskKind AKind) const
{
    switch (AKind) {
    case emkStandard:
        return [](TvlCustomMaskEdit* AEdit, TvlCustomMaskEditProperties* AProperties) {
            return std::make_unique<TvlMaskEditStandardMode>(AEdit, AProperties);
        };
    case emkRegExpr:
        return [](TvlCustomMaskEdit* AEdit, TvlCustomMaskEditProperties* AProperties) {
            return std::make_unique<TvlMaskEditRegExprMode>(AEdit, AProperties);
        };
    case emkRegExprEx:
        return [](TvlCustomMaskEdit* AEdit, TvlCustomMaskEditProperties* AProperties) {
            return std::make_unique<TvlMaskEditRegExprExMode>(AEdit, AProperties);
        };
    }
    // A value outside the enumeration gives an empty function, which CreateMode tests for and
    // replaces with the standard mode's factory.
    return nullptr;
}

std::unique_ptr<TvlMaskEditCustomMode> TvlCustomMaskEditProperties::CreateMode(TvlCustomMaskEdit* AEdit,
                                                                               TvlEditMaskKind AKind)
{
    TvlMaskEditModeClass modeClass = GetModeClass(AKind);
    if (!modeClass)
        modeClass = GetModeClass(emkStandard);
    // The mode receives a plain pointer to these properties, so it must not be used after they are
    // gone.
    return modeClass(AEdit, this);
}

TvlMaskEditCustomMode* TvlCustomMaskEditProperties::displayMode() const
{
    const TvlEditMask mask = GetEditMask();
    // The cached mode is reused only while both kind and mask match. The mask is compared as well
    // because the provider's can change without a call to DoChanged. The returned pointer stays
    // owned by the cache and dies with the next rebuild or reset.
    if (FDisplayMode == nullptr || FDisplayModeKind != FMaskKind || FDisplayMode->CompiledMask() != mask) {
        FDisplayMode = const_cast<TvlCustomMaskEditProperties*>(this)->CreateMode(nullptr, FMaskKind);
        FDisplayModeKind = FMaskKind;
        FDisplayMode->CompileMask(mask);
    }
    return FDisplayMode.get();
}

void TvlCustomMaskEditProperties::DoChanged()
{
    // Dropped before the inherited notification, so a listener that asks for a display value gets
    // a newly built mode. A changed case flag alters neither kind nor mask, so the test in
    // displayMode alone would miss it.
    FDisplayMode.reset();
    TvlCustomTextEditProperties::DoChanged();
}

uint32_t TvlCustomMaskEditProperties::GetDisplayFormatOptions() const
{
    return IsMasked() ? 0 : TvlCustomTextEditProperties::GetDisplayFormatOptions();
}

TvlCustomEditClass TvlCustomMaskEditProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlMaskEdit>(AOwner, AIsInplace);
    };
}

bool TvlCustomMaskEditProperties::IsEditValueValid(Variant& AEditValue, bool AEditFocused) const
{
    // With a mask any edit value passes here; completeness is judged on the display text, in
    // ValidateMaskedText.
    return IsMasked() || TvlCustomTextEditProperties::IsEditValueValid(AEditValue, AEditFocused);
}

bool TvlCustomMaskEditProperties::HasLookupData() const
{
    return !IsMasked() && TvlCustomTextEditProperties::HasLookupData();
}

void TvlCustomMaskEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue,
                                                      bool AEditFocused) const
{
    // The provider's display format takes precedence over the mask only while the editor is not
    // focused; during editing the mask is applied.
    if (!IsMasked() || (!AEditFocused && DefaultValuesProvider() != nullptr
                        && DefaultValuesProvider()->DefinesDisplayFormat(false))) {
        TvlCustomTextEditProperties::PrepareDisplayValue(AEditValue, DisplayValue, AEditFocused);
        return;
    }
    const String text = VariantToString(AEditValue);
    const TvlMaskEditCustomMode* mode = displayMode();
    // Any one of the three conditions selects the formatted text. Only an unfocused standard mask
    // with the flag off shows the stripped one. The false argument says the edit value's text
    // carries no literals.
    if (AEditFocused || FMaskKind != emkStandard || FAlwaysShowBlanksAndLiterals)
        DisplayValue = Variant(mode->FormatText(text, false));
    else
        DisplayValue = Variant(mode->StripText(text, false));
}

void TvlCustomMaskEditProperties::ValidateMaskedText(const Variant& ADisplayValue, String& AErrorText, bool& AError,
                                                     const TvlCustomEdit* AEdit) const
{
    // An error found earlier keeps its own text.
    if (AError || !IsMasked())
        return;
    // Without an editor the properties' own mode judges.
    const auto* edit = dynamic_cast<const TvlCustomMaskEdit*>(AEdit);
    // The editor's own mode is preferred; an editor that has no mode yet is judged like no editor
    // at all.
    const TvlMaskEditCustomMode* mode =
        edit != nullptr && edit->MaskMode() != nullptr ? edit->MaskMode() : displayMode();
    if (!mode->IsTextComplete(VarToStr(ADisplayValue))) {
        AError = true;
        AErrorText = GetResourceString(vlEditConsts::svlMaskEditInvalidEditValue);
    }
}

void TvlCustomMaskEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                                                       TvlCustomEdit* AEdit) const
{
    // The mask is checked first, and the inherited validation runs even after a failure, receiving
    // the error already set.
    ValidateMaskedText(ADisplayValue, AErrorText, AError, AEdit);
    TvlCustomTextEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
}

void TvlCustomMaskEditProperties::MaxLengthChanged()
{
    if (!IsMasked()) {
        TvlCustomTextEditProperties::MaxLengthChanged();
        return;
    }
    // SetMaxLength below can lead back into this method; the guard ends that second call at once.
    if (FMaxLengthGuard)
        return;
    FMaxLengthGuard = true;
    try {
        // Declared inside the try block so that EndUpdate runs while the guard is still set, on
        // the normal path and on an exception alike.
        TPropertiesUpdate update(this);
        // A masked editor keeps no length limit of its own: whatever was set is put back to 0.
        SetMaxLength(0);
    } catch (...) {
        // Without this reset, one exception would make every later length change with a mask
        // return early.
        FMaxLengthGuard = false;
        throw;
    }
    FMaxLengthGuard = false;
}

const TClassInfo* TvlCustomMaskEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomMaskEditProperties::StaticClassInfo()
{
    // Built once, on the first call, and kept for the rest of the run, so callers may hold the
    // reference. The parent's description is requested as an argument and therefore exists first.
    static const TClassInfo info = TClassInfoBuilder<TvlCustomMaskEditProperties>(
                                       "TvlCustomMaskEditProperties", &TvlCustomTextEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

// ------------------------------------------------------------ published

std::unique_ptr<TvlCustomEditProperties> TvlMaskEditProperties::NewInstance(TPersistent* AOwner) const
{
    // Overridden so that a new instance has the published class and not its custom base.
    return std::make_unique<TvlMaskEditProperties>(AOwner);
}

const TClassInfo* TvlMaskEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlMaskEditProperties::StaticClassInfo()
{
    using P = TvlMaskEditProperties;
    // What the text editor's published settings hold, and the mask's.
    static const TClassInfo info = [] {
        // The builder lives only inside the lambda; the finished description is what the static
        // keeps.
        TClassInfoBuilder<P> builder("TvlMaskEditProperties", &TvlCustomMaskEditProperties::StaticClassInfo());
        return PublishMaskEditProperties(builder, true).Build();
    }();
    return info;
}
