/*
 * Gives the masked editor embedded buttons, through a pair of properties classes and a pair of
 * controls. A properties object starts with one default ellipsis button, and each control creates
 * the properties type that matches it in CreateProperties. The public constructors pass
 * TDeferInitialize up the chain and then call Initialize themselves, because virtual calls made
 * while a base constructor runs would not reach the derived overrides. At startup, a register and
 * unregister pair ties the published properties class to the edit-properties registry.
 */
#include "ui/controls/vlButtonEdit.h"

#include "platform/rtl/Startup.h"
#include "platform/rtl/TypInfo.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlMaskEditPublished.h"

// ------------------------------------------------------------ properties

TvlCustomButtonEditProperties::TvlCustomButtonEditProperties(TPersistent* AOwner)
    : TvlCustomMaskEditProperties(AOwner)
{
    // NewInstance runs this constructor too, so a fresh instance already holds one ellipsis button
    // before anything is copied into it.
    TvlEditButton* button = Buttons()->Add();
    button->SetKind(bkEllipsis);
    button->SetDefault(true);
    SetValidateOnEnter(true);
}

TvlCustomEditClass TvlCustomButtonEditProperties::GetContainerClass() const
{
    // The factory captures nothing, so it stays usable after this properties object is gone.
    // TvlButtonEditProperties inherits it, so both properties classes yield a TvlButtonEdit.
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlButtonEdit>(AOwner, AIsInplace);
    };
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomButtonEditProperties::NewInstance(TPersistent* AOwner) const
{
    // A descendant has to override this with its own type, as TvlButtonEditProperties does;
    // otherwise its new instances would be plain base objects.
    return std::make_unique<TvlCustomButtonEditProperties>(AOwner);
}

const TClassInfo& TvlCustomButtonEditProperties::StaticClassInfo()
{
    // Built on the first call and kept for good, so the returned reference stays valid and its
    // address can identify the class.
    static const TClassInfo info = TClassInfoBuilder<TvlCustomButtonEditProperties>(
                                       "TvlCustomButtonEditProperties", &TvlCustomMaskEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

std::unique_ptr<TvlCustomEditProperties> TvlButtonEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlButtonEditProperties>(AOwner);
}

const TClassInfo& TvlButtonEditProperties::StaticClassInfo()
{
    using P = TvlButtonEditProperties;
    // What the mask editor's published settings hold, and the buttons.
    static const TClassInfo info = [] {
        TClassInfoBuilder<P> builder("TvlButtonEditProperties", &TvlCustomButtonEditProperties::StaticClassInfo());
        using vlTextEditPublished::viewStyleInfo;
        // Stored(false) belongs to HideCursor, the entry just before it, and has to stay directly
        // after it. The default given for ClickKey is Ctrl+Enter.
        return PublishMaskEditProperties(builder, true)
            .Collection("Buttons", &P::Buttons, &P::SetButtons)
            .Int("ClickKey", &P::ClickKey, &P::SetClickKey, TShortCut(scCtrl | 13))
            // ViewStyle carries HideCursor: it is read, never written.
            .Bool("HideCursor", &P::HideCursor, &P::SetHideCursor)
            .Stored(false)
            .Enum("ViewStyle", viewStyleInfo, &P::ViewStyle, &P::SetViewStyle, vsNormal)
            .Build();
    }();
    return info;
}

// ------------------------------------------------------------ control

TvlCustomButtonEdit::TvlCustomButtonEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomMaskEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

// For descendants: the object stays uninitialized until the descendant's own constructor calls
// Initialize.
TvlCustomButtonEdit::TvlCustomButtonEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomMaskEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomButtonEdit::CreateProperties()
{
    return std::make_unique<TvlCustomButtonEditProperties>(this);
}

TvlContainerStyleValues TvlCustomButtonEdit::GetNotPublishedStyleValues() const
{
    // Works by double negative: taking a value out of the inherited not-published set is what
    // publishes it.
    TvlContainerStyleValues values = TvlCustomMaskEdit::GetNotPublishedStyleValues();
    values.Exclude(svButtonStyle);
    values.Exclude(svButtonTransparency);
    values.Exclude(svGradientButtons);
    return values;
}

TvlButtonEdit::TvlButtonEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomButtonEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

TvlButtonEdit::TvlButtonEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomButtonEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlButtonEdit::CreateProperties()
{
    // TvlButtonEdit::Properties() casts to this type without a check, so nothing less derived may
    // be created here.
    return std::make_unique<TvlButtonEditProperties>(this);
}

const TClassInfo& TvlButtonEdit::StaticClassInfo()
{
    using C = TvlButtonEdit;
    static const TClassInfo info = [] {
        // The parent entry is TvlCustomEdit, so the type information passes over the classes
        // between the two.
        TClassInfoBuilder<C> builder("TvlButtonEdit", &TvlCustomEdit::StaticClassInfo());
        builder.Object("Properties", &C::Properties, &C::SetProperties);
        return PublishTextEditControl(builder).Build();
    }();
    return info;
}

// ------------------------------------------------------------ registration

void RegisterButtonEditProperties()
{
    RegisterEditProperties(&TvlButtonEditProperties::StaticClassInfo(),
                           GetResourceString(vlEditConsts::svlSEditRepositoryButtonItem),
                           [](TPersistent* AOwner) { return std::make_unique<TvlButtonEditProperties>(AOwner); });
}

void AddvlButtonEditUnit(TStartupList& AList)
{
    // Both callbacks use the same class info object, so the second removes exactly the entry the
    // first made.
    AList.Add(QStringLiteral("vlButtonEdit"), &RegisterButtonEditProperties,
              [] { UnregisterEditProperties(&TvlButtonEditProperties::StaticClassInfo()); });
}
