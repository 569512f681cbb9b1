// The variant properties of the editors and their items as a stored form
// keeps them: written through the component stream and read into a fresh
// control, each keeps its value; at its default it is not written at all.
#include <gtest/gtest.h>

#include <functional>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/TypInfo.h"
#include "tests/harness/StoredProperties.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlCalc.h"
#include "ui/controls/vlCheckBox.h"
#include "ui/controls/vlCurrencyEdit.h"
#include "ui/controls/vlDateEdit.h"
#include "ui/controls/vlEditRepositoryItems.h"
#include "ui/controls/vlImage.h"
#include "ui/controls/vlRadioGroup.h"
#include "ui/controls/vlSpinEdit.h"
#include "ui/controls/vlTimeEdit.h"
#include "ui/editors/vlImageComboBox.h"

namespace {

using namespace StoredProperties;

// Runs the startup code of the editor units through a list of its own, on top of what the base
// fixture prepares. The repository test needs this, because it looks its classes up by name and a
// class has to be registered before GetClass can find it.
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
        AddvlImageUnit(More);
        More.Initialize();
    }
    ~StoredVariants() override { More.Finalize(); }

    TStartupList More;
};

// Returns a factory instead of a component because each case builds two of them, the source and
// the copy, and both must start from the same setup. ASetup runs on every component made.
template <class T>
std::function<TComponent*(TComponent*)> maker(std::function<void(T*)> ASetup = {})
{
    return [ASetup](TComponent* AOwner) -> TComponent* {
        T* edit = TvlCustomEdit::Create<T>(AOwner);
        // The default argument is an empty std::function, and calling one throws
        // std::bad_function_call.
        if (ASetup)
            ASetup(edit);
        return edit;
    };
}

TEST_F(StoredVariants, EveryVariantPropertyRoundTripsThroughTheComponentStream)
{
    // Two items are added so that the path Items[1] has something to address. The same setup runs
    // for the copy, so both groups begin with A and B.
    auto radioItems = maker<TvlRadioGroup>([](TvlRadioGroup* g) {
        g->Properties()->Items()->Add()->SetCaption(String::fromLatin1("A"));
        g->Properties()->Items()->Add()->SetCaption(String::fromLatin1("B"));
    });
    // Each path starts at the component that make returns, and its last segment is the name
    // searched for in the written bytes. The values mix strings, integers, fractions and
    // date-times, so more than one kind of variant passes through the stream.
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
             // One item without any settings is enough, as the path only addresses Items[0].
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
        // Keeps what follows the last dot: "Properties.Items[1].Value" gives "Value". A path
        // without a dot, such as "EditValue", makes lastIndexOf return -1, so mid starts at 0 and
        // keeps the whole name.
        const String name = path.mid(path.lastIndexOf(u'.') + 1);
        // Written exactly when the stored rule says so (an editor's EditValue
        // whenever it is not Null).
        EXPECT_EQ(written(source).contains(storedName(name)), IsStoredProp(source, path));
        // The value is changed only after the check above, which needs the component in its
        // initial state. Reading it straight back shows that the setter took it, so a later
        // mismatch points to the stream.
        SetVariantProp(source, path, c.value);
        ASSERT_EQ(VarCompare(GetVariantProp(source, path), c.value), 0);
        const QByteArray bytes = written(source);
        // This finds the bare name and cannot tell which Items entry wrote it. The comparison by
        // full path after reading settles that.
        EXPECT_TRUE(bytes.contains(storedName(name)));

        // The copy gets the same setup but not the value, so the value has to come out of the
        // bytes.
        TComponent* copy = c.make(Form.get());
        readInto(bytes, copy);
        const Variant read = GetVariantProp(copy, path);
        EXPECT_EQ(VarCompare(read, c.value), 0) << VarToStr(read).toStdString();
        // Checks the kind besides the value: "Y" must come back as a string, and 2 must not come
        // back as one.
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
        // The classes are found by name and built by their registered factories, so covering
        // another registered class only takes its name in the list. A name that is not found ends
        // the whole test, because ASSERT returns from the test body.
        const TClassInfo* info = GetClass(String::fromLatin1(name));
        ASSERT_NE(info, nullptr);
        const TClassFactory factory = GetClassFactory(info);
        auto* source = dynamic_cast<TComponent*>(factory(Form.get()));
        auto* copy = dynamic_cast<TComponent*>(factory(Form.get()));
        ASSERT_NE(source, nullptr);
        std::vector<String> paths;
        // The changed properties come back in paths, and the comparison below is limited to them.
        // With an empty list there would be nothing to compare and the class would pass
        // unexamined, hence the check that follows.
        changeEveryProperty(source, String(), paths);
        EXPECT_FALSE(paths.empty());
        readInto(written(source), copy);
        // Reports each difference as a failure of its own and goes on, so one run shows them for
        // all the classes it reaches.
        for (const std::string& d : differences(source, copy, paths))
            ADD_FAILURE() << d;
    }
}

TEST_F(StoredVariants, CheckBoxStateValuesReadInAnyOrder)
{
    // Swapped values clash one by one with the other's current value; a
    // stored form still gets them all.
    auto* source = TvlCustomEdit::Create<TvlCheckBox>(Form.get());
    // Sets the checked, grayed and unchecked values in one call. Setting them singly would run
    // into the clash rule tested at the end.
    source->Properties()->SetStateValues(Variant(false), Variant(QStringLiteral("?")), Variant(true));
    ASSERT_TRUE(InternalVarEqualsExact(source->Properties()->ValueChecked(), Variant(false)));
    auto* copy = TvlCustomEdit::Create<TvlCheckBox>(Form.get());
    readInto(written(source), copy);
    EXPECT_TRUE(InternalVarEqualsExact(copy->Properties()->ValueChecked(), Variant(false)));
    EXPECT_TRUE(InternalVarEqualsExact(copy->Properties()->ValueUnchecked(), Variant(true)));
    EXPECT_EQ(VarToStr(copy->Properties()->ValueGrayed()), QStringLiteral("?"));
    // The clash rule is relaxed only during loading, so the refusal below means something only
    // once this flag is gone.
    EXPECT_FALSE(copy->ComponentState().Contains(csLoading));

    // Outside loading the setters keep refusing a clash.
    copy->Properties()->SetValueChecked(Variant(true));
    // True is already the unchecked value, so the setter leaves the checked value at false and
    // throws nothing.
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
    // Pixel (2, 1) is the last one of a 3 by 2 bitmap, so an image cut short or with its sides
    // swapped would not show red there.
    glyph.SetPixels(2, 1, clRed);
    source->Properties()->SetGlyph(&glyph);
    auto* copy = TvlCustomEdit::Create<TvlCheckBox>(Form.get());
    readInto(written(source), copy);
    ASSERT_NE(copy->Properties()->GlyphIfAny(), nullptr);
    EXPECT_EQ(copy->Properties()->GlyphIfAny()->Width(), 3);
    EXPECT_EQ(copy->Properties()->GlyphIfAny()->Pixels(2, 1), clRed);
}

TEST_F(StoredVariants, AnImageEditorKeepsItsPictureInItsOwnFormat)
{
    auto* plain = TvlCustomEdit::Create<TvlImage>(Form.get());
    EXPECT_FALSE(written(plain).contains(storedName(QStringLiteral("Data")))) << "an empty picture writes nothing";

    // Sends one graphic through a source and a fresh copy. It takes the base class, so the same
    // checks serve the bitmap and the PNG.
    const auto roundTrip = [&](const TGraphic& AGraphic) {
        auto* source = TvlCustomEdit::Create<TvlImage>(Form.get());
        source->Picture()->SetGraphic(&AGraphic);
        source->SetTransparent(true);
        auto* copy = TvlCustomEdit::Create<TvlImage>(Form.get());
        readInto(written(source), copy);
        const TGraphic* read = copy->Picture()->Graphic();
        EXPECT_TRUE(copy->Transparent());
        // The lines below dereference the graphic, so a missing one ends this round trip only and
        // the test continues.
        if (read == nullptr) {
            ADD_FAILURE() << "no picture read";
            return;
        }
        // Equal pixels are not enough: a PNG has to come back as a PNG and not as a bitmap.
        EXPECT_EQ(read->ClassName(), AGraphic.ClassName());
        // QImage equality also depends on the pixel format, so both sides are converted to RGB32
        // first. Alpha is therefore not compared.
        EXPECT_EQ(read->ToImage().convertToFormat(QImage::Format_RGB32),
                  AGraphic.ToImage().convertToFormat(QImage::Format_RGB32));
    };
    TBitmap bitmap;
    bitmap.SetSize(5, 3);
    bitmap.SetPixels(4, 2, clRed);
    roundTrip(bitmap);
    TPngImage png;
    png.Assign(&bitmap);
    roundTrip(png);

    // Bytes of no picture format are refused and leave the picture as it was.
    TvlStoredPicture picture;
    picture.SetGraphic(&bitmap);
    EXPECT_THROW(picture.SetData(QByteArray("not a picture")), EInvalidGraphic);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Width(), 5);
    // Empty data is valid input, unlike the unreadable bytes above, and clears the picture.
    picture.SetData(QByteArray());
    EXPECT_EQ(picture.Graphic(), nullptr);
}

TEST_F(StoredVariants, AnImageComboBoxKeepsItsValueAndNotTheDescriptionShownForIt)
{
    // Builds the source and the copy alike, with the values 0, 10 and 20 described as "item 0" to
    // "item 2".
    const auto make = [&] {
        auto* combo = TvlCustomEdit::Create<TvlImageComboBox>(Form.get());
        for (int i = 0; i < 3; ++i) {
            TvlImageComboBoxItem* item = combo->Properties()->Items()->Add();
            item->SetDescription(QStringLiteral("item %1").arg(i));
            item->SetValue(Variant(i * 10));
        }
        return combo;
    };
    TvlImageComboBox* source = make();
    EXPECT_FALSE(written(source).contains(storedName(QStringLiteral("EditValue")))) << "Null is not written";
    source->SetEditValue(Variant(20));
    source->Properties()->SetShowDescriptions(false);
    const QByteArray bytes = written(source);
    EXPECT_FALSE(bytes.contains(storedName(QStringLiteral("Text"))));

    TvlImageComboBox* copy = make();
    readInto(bytes, copy);
    EXPECT_EQ(VarCompare(copy->EditValue(), Variant(20)), 0) << VarToStr(copy->EditValue()).toStdString();
    EXPECT_FALSE(copy->Properties()->ShowDescriptions());
    // The copy had three items before reading, so the stored items must not be appended to them,
    // which would give six.
    EXPECT_EQ(copy->Properties()->Items()->Count(), 3);
}

}  // namespace
