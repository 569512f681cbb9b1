// vlTextEditFlagValues.h - the assigned-value flags of a text-based editor
// whose settings add one data-dependent value of their own (the decimals of
// the money editor, the spin editor's value type, the calculator editor's
// precision): one flag, not stored, that reports a change of the settings.
#pragma once
#include "platform/rtl/TypInfo.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlTextEdit.h"

// TDerived names the class and its flag: static constexpr StaticClassName
// and FlagName, and its own accessors named after the flag.
template <class TDerived>
class TvlTextEditFlagValues : public TvlTextEditPropertiesValues {
public:
    explicit TvlTextEditFlagValues(TPersistent* AOwner) : TvlTextEditPropertiesValues(AOwner) {}
    String ClassName() const override { return String::fromLatin1(TDerived::StaticClassName); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        using V = TvlTextEditFlagValues;
        static const TClassInfo info =
            TClassInfoBuilder<V>(TDerived::StaticClassName, &TvlTextEditPropertiesValues::StaticClassInfo())
                .Bool(TDerived::FlagName, &V::flag, &V::setFlag, false)
                .Stored(false)
                .Build();
        return info;
    }
    void Assign(const TPersistent* Source) override
    {
        const TvlEditUpdateScope<TvlCustomEditProperties> update(Properties());
        TvlTextEditPropertiesValues::Assign(Source);
        if (const auto* source = dynamic_cast<const TvlTextEditFlagValues*>(Source))
            setFlag(source->flag());
    }
    void RestoreDefaults() override
    {
        const TvlEditUpdateScope<TvlCustomEditProperties> update(Properties());
        TvlTextEditPropertiesValues::RestoreDefaults();
        setFlag(false);
    }

protected:
    bool flag() const { return FFlag; }
    void setFlag(bool Value)
    {
        if (FFlag == Value)
            return;
        FFlag = Value;
        if (TvlCustomEditProperties* properties = Properties())
            properties->Changed();
    }

private:
    bool FFlag = false;
};
