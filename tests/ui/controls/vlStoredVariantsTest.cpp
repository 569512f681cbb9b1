// The variant properties of the editors and their items as a stored form
// keeps them: written through the component stream and read into a fresh
// control, each keeps its value; at its default it is not written at all.
#include <gtest/gtest.h>

#include <functional>

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/TypInfo.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlCalc.h"
#include "ui/controls/vlCheckBox.h"
#include "ui/controls/vlCurrencyEdit.h"
#include "ui/controls/vlDateEdit.h"
#include "ui/controls/vlEditRepositoryItems.h"
#include "ui/controls/vlRadioGroup.h"
#include "ui/controls/vlSpinEdit.h"
#include "ui/controls/vlTimeEdit.h"
#include "ui/editors/vlImageComboBox.h"

namespace {

struct StoredVariants : TEditControlFixture {
    StoredVariants()
    {
        AddvlCheckBoxUnit(More);
        AddvlRadioGroupUnit(More);
        AddvlImageComboBoxUnit(More);
        AddvlSpinEditUnit(More);
        AddvlTimeEditUnit(More);
        AddvlCurrencyEditUnit(More);
        AddvlCalcUnit(More);
        AddvlDateEditUnit(More);
        AddvlEditRepositoryItemsUnit(More);
        More.Initialize();
    }
    ~StoredVariants() override { More.Finalize(); }

    static QByteArray written(const TComponent* AComponent)
    {
        TMemoryStream s;
        WriteComponent(&s, AComponent);
        return QByteArray(static_cast<const char*>(s.Memory()), qsizetype(s.Size()));
    }
    static void readInto(const QByteArray& ABytes, TComponent* AComponent)
    {
        TMemoryStream s;
        s.WriteBuffer(ABytes.constData(), ABytes.size());
        s.SetPosition(0);
        ReadComponent(&s, AComponent);
    }
    // A property's name as the stream writes it, with its count, so that
    // "Value" does not match inside "MaxValue".
    static QByteArray storedName(const String& AName)
    {
        const int32_t count = int32_t(AName.size());
        return QByteArray(reinterpret_cast<const char*>(&count), 4) +
               QByteArray(reinterpret_cast<const char*>(AName.utf16()), AName.size() * 2);
    }

    TStartupList More;
};

// A value of the property's kind that differs from the current one.
TPropValue otherValue(const TPropInfo* AProp, const TPropValue& ACurrent)
{
    switch (AProp->Kind) {
    case tkInteger:
    case tkInt64: return std::get<int64_t>(ACurrent) + 3;
    case tkChar:
    case tkWChar: return int64_t(std::get<int64_t>(ACurrent) == 'x' ? 'y' : 'x');
    case tkEnumeration: {
        const TEnumInfo* e = AProp->EnumInfo;
        return int64_t(e->MinValue + (std::get<int64_t>(ACurrent) - e->MinValue + 1) % e->Count());
    }
    case tkSet: return std::get<int64_t>(ACurrent) ^ 1;
    case tkFloat: return std::get<double>(ACurrent) + 1.5;
    case tkVariant: return Variant(QStringLiteral("v"));
    default: return std::get<String>(ACurrent) + u'x';
    }
}

// Sets every writable property of AObject and of the objects and collection
// items it holds to another value, listing the paths that took one.
void changeEveryProperty(TObject* AObject, const String& APrefix, std::vector<String>& APaths, int ADepth = 0)
{
    for (const TPropInfo* p : GetPropList(AObject, tkProperties)) {
        const String path = APrefix + p->Name;
        if (p->Kind == tkClass) {
            TObject* object = GetObjectProp(AObject, p);
            if (object == nullptr || dynamic_cast<TComponent*>(object) != nullptr || ADepth > 4)
                continue;  // nothing there, or a reference to another component
            if (auto* collection = dynamic_cast<TCollection*>(object)) {
                if (collection->Count() == 0)
                    collection->Add();
                for (int i = 0; i < collection->Count(); ++i)
                    changeEveryProperty(collection->Items(i), path + QStringLiteral("[%1].").arg(i), APaths,
                                        ADepth + 1);
            } else {
                changeEveryProperty(object, path + u'.', APaths, ADepth + 1);
            }
            continue;
        }
        if (p->ReadOnly() || p->Kind == tkBinary || p->Name == QStringLiteral("Name"))
            continue;
        try {
            p->Setter(AObject, otherValue(p, p->Getter(AObject)));
        } catch (const Exception&) {
            continue;  // a value this property refuses in this state
        }
        APaths.push_back(path);
    }
}

bool sameValue(const TPropInfo* AProp, const TPropValue& A, const TPropValue& B)
{
    if (AProp->Kind == tkVariant)  // the stream keeps integers in their smallest kind
        return VarCompare(std::get<Variant>(A), std::get<Variant>(B)) == 0;
    return A == B;
}

template <class T>
std::function<TComponent*(TComponent*)> maker(std::function<void(T*)> ASetup = {})
{
    return [ASetup](TComponent* AOwner) -> TComponent* {
        T* edit = TvlCustomEdit::Create<T>(AOwner);
        if (ASetup)
            ASetup(edit);
        return edit;
    };
}

TEST_F(StoredVariants, EveryVariantPropertyRoundTripsThroughTheComponentStream)
{
    auto radioItems = maker<TvlRadioGroup>([](TvlRadioGroup* g) {
        g->Properties()->Items()->Add()->SetCaption(String::fromLatin1("A"));
        g->Properties()->Items()->Add()->SetCaption(String::fromLatin1("B"));
    });
    const struct {
        const char* path;
        std::function<TComponent*(TComponent*)> make;
        Variant value;
    } cases[] = {
        {"Properties.ValueChecked", maker<TvlCheckBox>(), Variant(QStringLiteral("Y"))},
        {"Properties.ValueGrayed", maker<TvlCheckBox>(), Variant(2)},
        {"Properties.ValueUnchecked", maker<TvlCheckBox>(), Variant(QStringLiteral("N"))},
        {"Properties.DefaultValue", radioItems, Variant(-1)},
        {"Properties.Items[1].Value", radioItems, Variant(2.5)},
        {"Properties.Items[0].Value",
         // The image combo box keeps its items in its properties, which a
         // repository item stores.
         [](TComponent* AOwner) -> TComponent* {
             auto* item = new TvlEditRepositoryImageComboBoxItem(AOwner);
             item->Properties()->Items()->Add();
             return item;
         },
         Variant(QStringLiteral("first"))},
        {"Value", maker<TvlSpinEdit>(), Variant(7)},
        {"EditValue", maker<TvlCurrencyEdit>(), Variant(12.5)},
        {"EditValue", maker<TvlCalcEdit>(), Variant(3.25)},
        {"EditValue", maker<TvlDateEdit>(), VarFromDateTime(45000)},
        {"EditValue", maker<TvlTimeEdit>(), VarFromDateTime(0.5)},
    };
    for (const auto& c : cases) {
        TComponent* source = c.make(Form.get());
        SCOPED_TRACE(source->ClassName().toStdString() + "." + c.path);
        const String path = String::fromLatin1(c.path);
        const String name = path.mid(path.lastIndexOf(u'.') + 1);
        // Written exactly when the stored rule says so (an editor's EditValue
        // whenever it is not Null).
        EXPECT_EQ(written(source).contains(storedName(name)), IsStoredProp(source, path));
        SetVariantProp(source, path, c.value);
        ASSERT_EQ(VarCompare(GetVariantProp(source, path), c.value), 0);
        const QByteArray bytes = written(source);
        EXPECT_TRUE(bytes.contains(storedName(name)));

        TComponent* copy = c.make(Form.get());
        readInto(bytes, copy);
        const Variant read = GetVariantProp(copy, path);
        EXPECT_EQ(VarCompare(read, c.value), 0) << VarToStr(read).toStdString();
        EXPECT_EQ(VarIsStr(read), VarIsStr(c.value));
    }
}

TEST_F(StoredVariants, EveryRepositoryItemKeepsEveryStoredPropertyThroughTheStream)
{
    const char* const classes[] = {
        "TvlEditRepositoryTextItem",     "TvlEditRepositoryButtonItem",   "TvlEditRepositoryCheckBoxItem",
        "TvlEditRepositoryCurrencyItem", "TvlEditRepositoryDateItem",     "TvlEditRepositoryRadioGroupItem",
        "TvlEditRepositorySpinItem",     "TvlEditRepositoryTimeItem",     "TvlEditRepositoryImageItem",
        "TvlEditRepositoryBlobItem",     "TvlEditRepositoryHyperLinkItem", "TvlEditRepositoryMRUItem",
        "TvlEditRepositoryMemoItem",     "TvlEditRepositoryCalcItem",     "TvlEditRepositoryComboBoxItem",
        "TvlEditRepositoryMaskItem",     "TvlEditRepositoryPopupItem",    "TvlEditRepositoryImageComboBoxItem",
    };
    for (const char* name : classes) {
        SCOPED_TRACE(name);
        const TClassInfo* info = GetClass(String::fromLatin1(name));
        ASSERT_NE(info, nullptr);
        const TClassFactory factory = GetClassFactory(info);
        auto* source = dynamic_cast<TComponent*>(factory(Form.get()));
        auto* copy = dynamic_cast<TComponent*>(factory(Form.get()));
        ASSERT_NE(source, nullptr);
        std::vector<String> paths;
        changeEveryProperty(source, String(), paths);
        EXPECT_FALSE(paths.empty());
        readInto(written(source), copy);
        for (const String& path : paths) {
            const TPropRef from = FindPropRef(source, path);
            const TPropRef to = FindPropRef(copy, path);
            ASSERT_TRUE(from && to) << path.toStdString();
            if (from.Info->StoredFn && !from.Info->StoredFn(from.Instance))
                continue;  // not part of a stored form
            EXPECT_TRUE(sameValue(from.Info, from.Info->Getter(from.Instance), to.Info->Getter(to.Instance)))
                << path.toStdString() << ": " << GetPropValue(from.Instance, from.Info).toStdString() << " / "
                << GetPropValue(to.Instance, to.Info).toStdString();
        }
    }
}

TEST_F(StoredVariants, CheckBoxStateValuesReadInAnyOrder)
{
    // Swapped values clash one by one with the other's current value; a
    // stored form still gets them all.
    auto* source = TvlCustomEdit::Create<TvlCheckBox>(Form.get());
    source->Properties()->SetStateValues(Variant(false), Variant(QStringLiteral("?")), Variant(true));
    ASSERT_TRUE(InternalVarEqualsExact(source->Properties()->ValueChecked(), Variant(false)));
    auto* copy = TvlCustomEdit::Create<TvlCheckBox>(Form.get());
    readInto(written(source), copy);
    EXPECT_TRUE(InternalVarEqualsExact(copy->Properties()->ValueChecked(), Variant(false)));
    EXPECT_TRUE(InternalVarEqualsExact(copy->Properties()->ValueUnchecked(), Variant(true)));
    EXPECT_EQ(VarToStr(copy->Properties()->ValueGrayed()), QStringLiteral("?"));
    EXPECT_FALSE(copy->ComponentState().Contains(csLoading));

    // Outside loading the setters keep refusing a clash.
    copy->Properties()->SetValueChecked(Variant(true));
    EXPECT_TRUE(InternalVarEqualsExact(copy->Properties()->ValueChecked(), Variant(false)));
}

TEST_F(StoredVariants, CheckBoxGlyphIsStoredOnlyWhenThereIsOne)
{
    auto* plain = TvlCustomEdit::Create<TvlCheckBox>(Form.get());
    EXPECT_FALSE(written(plain).contains(storedName(QStringLiteral("Glyph"))));
    EXPECT_EQ(plain->Properties()->GlyphIfAny(), nullptr) << "writing made no bitmap";

    auto* source = TvlCustomEdit::Create<TvlCheckBox>(Form.get());
    TBitmap glyph;
    glyph.SetSize(3, 2);
    glyph.SetPixels(2, 1, clRed);
    source->Properties()->SetGlyph(&glyph);
    auto* copy = TvlCustomEdit::Create<TvlCheckBox>(Form.get());
    readInto(written(source), copy);
    ASSERT_NE(copy->Properties()->GlyphIfAny(), nullptr);
    EXPECT_EQ(copy->Properties()->GlyphIfAny()->Width(), 3);
    EXPECT_EQ(copy->Properties()->GlyphIfAny()->Pixels(2, 1), clRed);
}

}  // namespace
