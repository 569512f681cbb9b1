// Tests of component streaming: a component with every kind of stored
// value, a nested object and a collection written and read back; damaged
// streams refused before anything is set.
#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/Collection.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/TypInfo.h"
#include "tests/harness/Mutation.h"

namespace {

// Item type of the collection in Box. Its class info names that of TCollectionItem as parent and
// adds one integer whose declared default is 0, the same as the field's initial value.
class Part : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // Built on the first call and kept for the whole run, so that descriptions of other
        // classes can hold its address. The two lambdas are the getter and the setter, and the
        // last argument is the default.
        static const TClassInfo info = TClassInfoBuilder<Part>("TPart", &TCollectionItem::StaticClassInfo())
                                           .Int("Value", [](const Part& p) { return p.Value; },
                                                [](Part& p, int v) { p.Value = v; }, 0)
                                           .Build();
        return info;
    }
    int Value = 0;
};

// Nested object that Box streams as part of itself. It is a TPersistent and not a component, so it
// is stored in place and not by name.
class Inner : public TPersistent {
public:
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo info = TClassInfoBuilder<Inner>("TInner")
                                           .Str("Text", [](const Inner& i) { return i.Text; },
                                                [](Inner& i, const String& v) { i.Text = v; })
                                           .Build();
        return info;
    }
    String Text;
};

enum TColour : uint8_t { Red, Green, Blue };
// The position in this list is the ordinal of the enumerator, so it must keep the order of
// TColour. A stored ordinal past the end, such as 7, is refused.
constexpr const char* colourNames[] = {"Red", "Green", "Blue"};
constexpr TEnumInfo colourInfo{"TColour", colourNames};

// Component with a property for each kind of value the tests stream. Its fields are public so that
// a test can set and compare them without going through the class info.
class Box : public TComponent {
public:
    // Parts is given Part as its item class, so what Parts.Add() returns can be cast to Part, as
    // sample() does.
    explicit Box(TComponent* AOwner) : TComponent(AOwner), Parts(ItemClassOf<Part>()) {}
    String ClassName() const override { return String::fromLatin1("TBox"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // Value is declared ahead of Other, and the clash test relies on the two being read in
        // that order. Inner has only a getter, as the contained object is filled in place, while
        // Link has a setter too because it refers to another component. Defaults given here must
        // agree with the field initialisers: a value equal to its default is not written, so a
        // reader would otherwise end up with something else.
        static const TClassInfo info =
            TClassInfoBuilder<Box>("TBox", &TComponent::StaticClassInfo())
                .Int("Width", [](const Box& b) { return b.Width; }, [](Box& b, int v) { b.Width = v; }, 64)
                .Float("Ratio", [](const Box& b) { return b.Ratio; }, [](Box& b, double v) { b.Ratio = v; })
                .Bool("Shown", [](const Box& b) { return b.Shown; }, [](Box& b, bool v) { b.Shown = v; }, false)
                .Enum("Colour", colourInfo, [](const Box& b) { return b.Colour; },
                      [](Box& b, TColour v) { b.Colour = v; }, Red)
                .Binary("Data", [](const Box& b) { return b.Data; }, [](Box& b, const QByteArray& v) { b.Data = v; })
                .Var("Value", [](const Box& b) { return b.Value; },
                     [](Box& b, const Variant& v) {
                         // Like a check box's state values: a clash is refused, except
                         // while loading, when the other value may not be read yet.
                         if (b.ComponentState().Contains(csLoading) || !InternalVarEqualsExact(v, b.Other))
                             b.Value = v;
                     })
                .Var("Other", [](const Box& b) { return b.Other; }, [](Box& b, const Variant& v) { b.Other = v; },
                     false)
                .Object("Inner", [](const Box& b) { return const_cast<Inner*>(&b.In); })
                .Object("Link", [](const Box& b) { return b.Link; }, [](Box& b, Box* v) { b.Link = v; })
                .Collection("Parts", [](const Box& b) { return const_cast<TCollection*>(&b.Parts); })
                .Build();
        return info;
    }
    // Must stay equal to the default declared for "Width". The tests also take 64 as the sign that
    // nothing was set.
    int Width = 64;
    double Ratio = 0;
    bool Shown = false;
    TColour Colour = Red;
    QByteArray Data;
    Variant Value;
    Variant Other = false;
    Box* Link = nullptr;  // another component, by reference
    Inner In;
    TCollection Parts;
    // Lets a test check that one read calls Loaded exactly once.
    int LoadedCalls = 0;

protected:
    void Loaded() override
    {
        TComponent::Loaded();
        ++LoadedCalls;
    }
};

// Streams the box into memory and returns the bytes. The array copies them, so they remain valid
// after the stream is gone.
QByteArray written(const Box& ABox)
{
    TMemoryStream s;
    WriteComponent(&s, &ABox);
    return QByteArray(static_cast<const char*>(s.Memory()), qsizetype(s.Size()));
}

void readInto(const QByteArray& ABytes, Box& ABox)
{
    TMemoryStream s;
    s.WriteBuffer(ABytes.constData(), ABytes.size());
    // Writing leaves the position at the end, so without going back to the start the reader would
    // find no data.
    s.SetPosition(0);
    ReadComponent(&s, &ABox);
}

// Gives the stored properties values other than their defaults, because a value left at its
// default would not reach the stream and so would not be tested. Link stays null and has a test of
// its own.
std::unique_ptr<Box> sample()
{
    auto b = std::make_unique<Box>(nullptr);
    b->Width = 7;
    b->Ratio = 2.5;
    b->Shown = true;
    b->Colour = Blue;
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end.
    b->Data = QByteArray("\x00\x01\xFF", 3);
    b->In.Text = String::fromLatin1("inside");
    for (int v : {3, 4})
        static_cast<Part*>(b->Parts.Add())->Value = v;
    // Mixes a number, Null, text, a double and an unassigned element, so that each has to keep its
    // own type inside the array.
    b->Value = VarArrayOf({Variant(300), Null(), Variant(QStringLiteral("ä")), Variant(1.25), Variant()});
    b->Other = Variant(QStringLiteral("x"));
    return b;
}

// A box whose older forms kept its width as "Breadth" and its shown flag
// as "Visible"; its descendant adds nothing, so the names reach the
// reader through the class chain.
class OlderBox : public Box {
public:
    using Box::Box;
    String ClassName() const override { return String::fromLatin1("TOlderBox"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo info = TClassInfoBuilder<OlderBox>("TOlderBox", &Box::StaticClassInfo())
                                           .ReadsOlder(&OlderBox::readOlder)
                                           .Build();
        return info;
    }
    // Takes over a value stored under an older name and returns true. For other names it returns
    // false, which leaves the filer to report that the property does not exist.
    bool readOlder(const String& AName, const Variant& AValue)
    {
        if (AName == QLatin1String("Breadth"))
            Width = AValue.AsInteger();
        else if (AName == QLatin1String("Visible"))
            Shown = AValue.AsBoolean();
        else
            return false;
        return true;
    }
};

class NewerBox : public OlderBox {
public:
    using OlderBox::OlderBox;
    String ClassName() const override { return String::fromLatin1("TNewerBox"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo info =
            TClassInfoBuilder<NewerBox>("TNewerBox", &OlderBox::StaticClassInfo()).Build();
        return info;
    }
};

// Reads the bytes into a fresh box and returns the message of the EReadError, or an empty string
// if the read succeeds. Other exceptions are not caught, so they fail the calling test. The new
// box on each call keeps one case from affecting the next.
std::string readError(const QByteArray& ABytes)
{
    Box b(nullptr);
    try {
        readInto(ABytes, b);
    } catch (const EReadError& e) {
        return e.Message().toStdString();
    }
    return "";
}

}  // namespace

TEST(Filer, RoundTripOfEveryKind)
{
    const auto source = sample();
    const QByteArray bytes = written(*source);
    EXPECT_TRUE(bytes.startsWith("VLCS\x01"));
    Box copy(nullptr);
    readInto(bytes, copy);
    EXPECT_EQ(copy.Width, 7);
    EXPECT_EQ(copy.Ratio, 2.5);
    EXPECT_TRUE(copy.Shown);
    EXPECT_EQ(copy.Colour, Blue);
    EXPECT_EQ(copy.Data, source->Data);
    EXPECT_EQ(copy.In.Text, String::fromLatin1("inside"));
    ASSERT_EQ(copy.Parts.Count(), 2);
    EXPECT_EQ(static_cast<Part*>(copy.Parts.Items(1))->Value, 4);
    ASSERT_TRUE(VarIsArray(copy.Value));
    // The types the array elements must have after reading: 300 needs more than a byte and comes
    // back as a smallint, and Null and unassigned stay distinct.
    const TVarType types[] = {varSmallint, varNull, varOleStr, varDouble, varEmpty};
    for (int i = 0; i <= VarArrayHighBound(copy.Value); ++i)
        EXPECT_EQ(VarArrayGet(copy.Value, i).VType(), types[i]) << i;
    EXPECT_EQ(VarArrayGet(copy.Value, 2).AsString(), QStringLiteral("ä"));
    EXPECT_EQ(copy.Other.VType(), varOleStr);
    EXPECT_EQ(copy.LoadedCalls, 1);
    EXPECT_FALSE(copy.ComponentState().Contains(csLoading));
    // Writing the copy again must give the same bytes, which also catches differences that the
    // field checks above do not look at.
    EXPECT_EQ(written(copy), bytes);

    // Defaults are not written, so they read back as the instance has them.
    Box plain(nullptr), other(nullptr);
    // The width of plain is the default 64, so the stream does not mention it and the 99 set here
    // must survive.
    other.Width = 99;
    readInto(written(plain), other);
    EXPECT_EQ(other.Width, 99);
}

TEST(Filer, ValuesThatClashBeforeTheWholeIsReadAreTakenWhileLoading)
{
    // Value is read before Other: it equals the Other the instance has now,
    // but not the one the stream holds.
    Box source(nullptr);
    source.Value = Variant(true);
    source.Other = Variant(QStringLiteral("no"));
    Box copy(nullptr);
    copy.Other = Variant(true);
    // Outside loading, the setter would refuse true here because copy.Other is also true. Value
    // would then stay unassigned even though Other goes on to become "no".
    readInto(written(source), copy);
    EXPECT_TRUE(InternalVarEqualsExact(copy.Value, Variant(true)));
    EXPECT_EQ(VarToStr(copy.Other), QStringLiteral("no"));

    // Unassigned and the declared default are not written; Null is.
    Box plain(nullptr);
    // Property names are stored as UTF-16, so "Value" is searched for as ten bytes. The length is
    // explicit because every second byte is zero.
    EXPECT_EQ(written(plain).indexOf(QByteArray("V\0a\0l\0u\0e\0", 10)), -1);
    // If Null were left out like an unassigned value, the 5 in the other box would remain.
    plain.Value = Null();
    Box other(nullptr);
    other.Value = Variant(5);
    readInto(written(plain), other);
    EXPECT_TRUE(VarIsNull(other.Value));
}

TEST(Filer, FormsStoredBeforeVariantsStillRead)
{
    // Written by the filer as it was before variant properties (Width 7,
    // Colour Blue, Inner.Text "in", one part with Value 3).
    const QByteArray stored = QByteArray::fromHex(
        "564c43530104000000540042006f00780000000000050000005700690064007400680001070000000000000006000000"
        "43006f006c006f00750072000102000000000000000500000049006e006e006500720005040000005400650078007400"
        "030200000069006e00000000000500000050006100720074007300060100000005000000560061006c00750065000103"
        "000000000000000000000000000000");
    Box b(nullptr);
    // The bytes above stand for data already stored, so they must not be regenerated with the
    // current writer. That would only repeat the round trip.
    readInto(stored, b);
    EXPECT_EQ(b.Width, 7);
    EXPECT_EQ(b.Colour, Blue);
    EXPECT_EQ(b.In.Text, String::fromLatin1("in"));
    ASSERT_EQ(b.Parts.Count(), 1);
    EXPECT_EQ(static_cast<Part*>(b.Parts.Items(0))->Value, 3);
    EXPECT_TRUE(VarIsEmpty(b.Value));

    // A property that has become a variant reads the number or text stored
    // for it before, keeping its kind.
    auto name = [](const char* AName) {
        const String s = String::fromLatin1(AName);
        // The length counts UTF-16 units, not bytes: "Value" gives a count of 5 in four bytes and
        // then ten bytes of text. Both are copied from memory as they lie, in the machine's own
        // byte order.
        const int32_t n = int32_t(s.size());
        return QByteArray(reinterpret_cast<const char*>(&n), 4) +
               QByteArray(reinterpret_cast<const char*>(s.utf16()), n * 2);
    };
    const double ratio = 2.5;
    const int64_t count = -3;
    const QByteArray head = QByteArray("VLCS\x01", 5) + name("TBox") + name("");
    // Four zero bytes are the same as an empty name. Standing where the next property name would
    // begin, they close the list of properties.
    const QByteArray end(4, '\0');
    // Each payload starts with a byte for the kind of value: 2 before a double, 1 before a 64-bit
    // integer, 3 before text. The variant must take the type that goes with that kind, so -3 stays
    // varInt64 although it would fit a smaller type.
    const struct {
        QByteArray payload;
        TVarType type;
        const char* text;
    } older[] = {
        {QByteArray("\x02", 1) + QByteArray(reinterpret_cast<const char*>(&ratio), 8), varDouble, "2.5"},
        {QByteArray("\x01", 1) + QByteArray(reinterpret_cast<const char*>(&count), 8), varInt64, "-3"},
        {QByteArray("\x03", 1) + name("ok"), varUString, "ok"},
    };
    for (const auto& o : older) {
        Box v(nullptr);
        readInto(head + name("Value") + o.payload + end, v);
        EXPECT_EQ(v.Value.VType(), o.type) << o.text;
        EXPECT_EQ(VarToStr(v.Value), String::fromLatin1(o.text));
    }
}

TEST(Filer, NamesOlderFormsHeldGoToTheReaderOfTheirClassAndAreNeverWritten)
{
    // Builds a stored string: the number of UTF-16 units in four bytes, then two bytes for each
    // unit.
    auto name = [](const char* AName) {
        const String s = String::fromLatin1(AName);
        const int32_t n = int32_t(s.size());
        return QByteArray(reinterpret_cast<const char*>(&n), 4) +
               QByteArray(reinterpret_cast<const char*>(s.utf16()), n * 2);
    };
    // Integers, booleans and enumerators share this form, a kind byte of 1 and a 64-bit value. The
    // cases below use it for Breadth, Visible and Colour alike.
    const auto ordinal = [](int64_t AValue) {
        return QByteArray("\x01", 1) + QByteArray(reinterpret_cast<const char*>(&AValue), 8);
    };
    const QByteArray head = QByteArray("VLCS\x01", 5) + name("TNewerBox") + name("");
    const QByteArray end(4, '\0');
    // Wraps the properties in a complete stream and reads them into the caller's box, which can
    // then be inspected even after a refusal. Returns the error message, or an empty string on
    // success.
    const auto read = [&](const QByteArray& AProperties, NewerBox& ABox) -> std::string {
        try {
            TMemoryStream s;
            const QByteArray bytes = head + AProperties + end;
            s.WriteBuffer(bytes.constData(), bytes.size());
            s.SetPosition(0);
            ReadComponent(&s, &ABox);
        } catch (const EReadError& e) {
            return e.Message().toStdString();
        }
        return "";
    };

    NewerBox box(nullptr);
    // Older and current names may be mixed in one stream. NewerBox has no reader of its own, so
    // the two older names are resolved by the one registered for its parent class.
    EXPECT_EQ(read(name("Breadth") + ordinal(9) + name("Visible") + ordinal(1) + name("Colour") + ordinal(2), box), "");
    EXPECT_EQ(box.Width, 9);
    EXPECT_TRUE(box.Shown);
    EXPECT_EQ(box.Colour, Blue);
    EXPECT_EQ(box.LoadedCalls, 1);
    // The current names only are written.
    TMemoryStream out;
    WriteComponent(&out, &box);
    const QByteArray bytes(static_cast<const char*>(out.Memory()), qsizetype(out.Size()));
    // The searched bytes include the length in front of the name, so a longer name that merely
    // ends the same way would not match.
    EXPECT_EQ(bytes.indexOf(name("Breadth")), -1);
    EXPECT_NE(bytes.indexOf(name("Width")), -1);

    // A name the reader does not know, an object under an older name and a
    // value of a kind the older name never held are refused.
    NewerBox other(nullptr);
    EXPECT_EQ(read(name("Height") + ordinal(3), other), "Property Height does not exist");
    // Kind 5 opens a nested object and end closes its empty property list. The stream is well
    // formed, but readOlder takes single values only, so the name counts as unknown.
    EXPECT_EQ(read(name("Breadth") + "\x05" + end, other), "Property Breadth does not exist");
    EXPECT_EQ(read(name("Breadth") + "\x03" + name("wide"), other), "Invalid property value");
    // The same box went through all three refusals, so its untouched width shows that none of them
    // set anything.
    EXPECT_EQ(other.Width, 64);
    // A class without a reader knows no older names.
    EXPECT_EQ(readError(QByteArray("VLCS\x01", 5) + name("TBox") + name("") + name("Breadth") + ordinal(9) + end),
              "Property Breadth does not exist");
}

TEST(Filer, ReferencesAreKeptByNameAndFoundBesideTheComponent)
{
    TComponent form(nullptr);
    form.SetName(String::fromLatin1("Form1"));
    auto* target = new Box(&form);
    target->SetName(String::fromLatin1("Target"));
    auto* source = new Box(&form);
    source->Link = target;
    auto* copy = new Box(&form);
    // The stream holds only the name "Target". It is looked up beside the component being read,
    // and both boxes belong to the same form, so the very same object is found.
    readInto(written(*source), *copy);
    EXPECT_EQ(copy->Link, target);

    // A name that is not there (read into another form) leaves the reference
    // alone, and an unnamed component cannot be written at all.
    Box elsewhere(nullptr);
    // This box has no owner, hence no neighbours to search. The link set here must be left as it
    // is and not be cleared.
    elsewhere.Link = copy;
    readInto(written(*source), elsewhere);
    EXPECT_EQ(elsewhere.Link, copy);
    Box unnamed(nullptr);
    // Without a name there is nothing to store for the reference, so the whole property is missing
    // from the stream. The search is for "Link" in UTF-16.
    source->Link = &unnamed;
    EXPECT_EQ(written(*source).indexOf(QByteArray("L\0i\0n\0k\0", 8)), -1);

}

TEST(Filer, DamageIsRefusedBeforeAnythingIsSet)
{
    const QByteArray bytes = written(*sample());
    // Each shortened stream must be refused as a whole. The sample stores a width of 7, so a
    // reader that set properties as it went would leave 7 behind whenever the cut fell after
    // Width.
    vorlane::test::ForEachTruncation(bytes, [](const QByteArray& cut) {
        Box b(nullptr);
        EXPECT_THROW(readInto(cut, b), EReadError);
        EXPECT_EQ(b.Width, 64);  // the tree was never applied
    });
    // Only the five bytes at the front are replaced. The rest is a valid stream, so the refusal
    // must come from the signature.
    EXPECT_EQ(readError(QByteArray("XXXX\x01", 5) + bytes.mid(5)), "Stream read error");

    auto name = [](const char* AName) {
        QByteArray r;
        const String s = String::fromLatin1(AName);
        const int32_t n = int32_t(s.size());
        r.append(reinterpret_cast<const char*>(&n), 4);
        r.append(reinterpret_cast<const char*>(s.utf16()), n * 2);
        return r;
    };
    const QByteArray head = QByteArray("VLCS\x01", 5) + name("TBox") + name("");
    const QByteArray end(4, '\0');
    // A well-formed stream built by hand, as a control: the refusals below then come from the part
    // that was altered. Bytes containing zeros are added as a QByteArray with a length, because
    // appending a plain literal would stop at the first zero.
    EXPECT_EQ(readError(head + name("Width") + "\x01" + QByteArray(8, '\0') + end), "");
    EXPECT_EQ(readError(head + name("Nothing") + "\x01" + QByteArray(8, '\0') + end),
              "Property Nothing does not exist");
    EXPECT_EQ(readError(head + name("Width") + "\x03" + name("x") + end), "Invalid property value");
    // 7 lies past Blue, whose ordinal is 2. The kind fits the property but the value does not.
    EXPECT_EQ(readError(head + name("Colour") + "\x01" + QByteArray("\x07\0\0\0\0\0\0\0", 8) + end),
              "Invalid property value");
    // A nested value is reached only through its object, so a dotted path is just an unknown name.
    EXPECT_EQ(readError(head + name("Inner.Text") + "\x03" + name("x") + end), "Property Inner.Text does not exist");
    // A kind byte that the reader does not know is damage to the stream itself. A known kind on
    // the wrong property, as with the text for Width above, gives "Invalid property value".
    EXPECT_EQ(readError(head + name("Width") + "\x09" + end), "Stream read error");
    // A variant: only onto a variant property, and only a whole one.
    EXPECT_EQ(readError(head + name("Value") + "\x07\x02\x05" + end), "");
    EXPECT_EQ(readError(head + name("Width") + "\x07\x02\x05" + end), "Invalid property value");
    EXPECT_EQ(readError(head + name("Value") + "\x04" + QByteArray(4, '\0') + end), "Invalid property value");
    EXPECT_EQ(readError(head + name("Value") + "\x07\x63" + end), "Stream read error");
    // The four bytes are a count of 2147483647 with no elements behind it, so the count must be
    // checked against the data that is left.
    EXPECT_EQ(readError(head + name("Value") + "\x07\x01\x04" + QByteArray("\xFF\xFF\xFF\x7F", 4) + end),
              "Stream read error");
    QByteArray nested = head + name("Value") + "\x07";
    // Each round opens another array inside the previous one. The reader has to limit this depth
    // and report an error, as unlimited recursion could exhaust the stack.
    for (int i = 0; i < 300; ++i)
        nested += QByteArray("\x01\x02\x01", 3);
    EXPECT_EQ(readError(nested + "\x0D" + end), "Stream read error");
    EXPECT_EQ(readError(name("TBox")), "Stream read error");
    // The stream is complete and well formed, but it names a class other than that of the box
    // being read.
    EXPECT_EQ(readError(QByteArray("VLCS\x01", 5) + name("TOther") + name("") + end), "Stream read error");
    // A count far beyond the data takes no memory for it.
    EXPECT_EQ(readError(head + name("Data") + "\x04" + QByteArray("\xFF\xFF\xFF\x7F", 4) + end),
              "Stream read error");
    EXPECT_EQ(readError(head + name("Parts") + "\x06" + QByteArray("\xFF\xFF\xFF\x7F", 4) + end),
              "Stream read error");
    // Nesting deeper than any stored form.
    QByteArray deep = head;
    // Inner has no property called Inner, yet the expected message is not about a missing
    // property. The depth is therefore checked while the stream is parsed, before names are
    // matched to the class.
    for (int i = 0; i < 40; ++i)
        deep += name("Inner") + "\x05";
    EXPECT_EQ(readError(deep + end), "Stream read error");
}

TEST(Filer, FixedSeedMutationsNeverCrash)
{
    int accepted = 0;
    // The seed is fixed, so a failure can be repeated. EReadError is the only exception allowed
    // for a mutant, and others escape and fail the test.
    vorlane::test::ForEachMutation({written(*sample())}, 29, 3000, [&](const QByteArray& mutant) {
        Box b(nullptr);
        try {
            readInto(mutant, b);
            ++accepted;
        } catch (const EReadError&) {
        }
    });
    // Guards against a test that proves nothing because every mutant was turned away.
    EXPECT_GT(accepted, 0);
}
