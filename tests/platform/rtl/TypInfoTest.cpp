/*
 * Tests property tables that let code read, write, compare and copy an object's properties by
 * name. Each sample class builds its table once in StaticClassInfo, chained to its parent's table
 * where it names one, and the virtual ClassInfo leads from an object to the table of its actual
 * class. The library functions find an entry by a name or a path such as "Columns[1].Caption" and
 * then go through the getter and setter registered there. The tests write on one side, through the
 * table or the plain setter, and check on the other. Each fixture test starts with a fresh widget
 * holding two columns.
 */
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

#include "platform/rtl/Collection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TypInfo.h"

namespace {

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
// A name's position is its ordinal, so this list must keep the order of TAlign: alNone is 0 and
// alClient 5, and 6 is the first value out of range.
constexpr const char* AlignNames[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
constexpr TEnumInfo AlignInfo{"TAlign", AlignNames};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
// The position is also the bit number in a set: fsBold is bit 0 and fsStrikeOut bit 3, so a valid
// mask lies between 0 and 15.
constexpr const char* FontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
constexpr TEnumInfo FontStyleInfo{"TFontStyle", FontStyleNames};

// A nested object with a table of its own, which paths such as "Font.Size" step into.
class TFont : public TPersistent {
public:
    String ClassName() const override { return "TFont"; }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // Built on the first call and kept for the rest of the run. There is one table per class,
        // so tests can compare tables and their entries by address.
        static const TClassInfo info = TClassInfoBuilder<TFont>("TFont")
                                           .Int("Size", &TFont::Size, &TFont::SetSize, 8)
                                           .Str("Name", &TFont::Name, &TFont::SetName, "DejaVu Sans")
                                           .Set("Style", FontStyleInfo, &TFont::Style, &TFont::SetStyle, TFontStyles{})
                                           .Build();
        return info;
    }
    void Assign(const TPersistent* Source) override
    {
        // A null source or an object of another class fails the cast and is left to the base
        // class. Between two fonts the copy follows the table, so a newly published property needs
        // no extra line here.
        if (dynamic_cast<const TFont*>(Source) == nullptr)
            return TPersistent::Assign(Source);
        AssignPublishedProps(this, Source);
    }

    int Size() const { return FSize; }
    void SetSize(int v) { FSize = v; }
    const String& Name() const { return FName; }
    void SetName(const String& v) { FName = v; }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles v) { FStyle = v; }

private:
    // These starting values must equal the defaults given in the table; if they differed, a fresh
    // font would count as changed and be stored.
    int FSize = 8;
    String FName = "DejaVu Sans";
    TFontStyles FStyle;
};

class TColumn : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    String ClassName() const override { return "TColumn"; }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // Names the parent's table, so a column also has whatever TCollectionItem publishes.
        static const TClassInfo info =
            TClassInfoBuilder<TColumn>("TColumn", &TCollectionItem::StaticClassInfo())
                .Str("Caption", &TColumn::Caption, &TColumn::SetCaption)
                .Int("Width", &TColumn::Width, &TColumn::SetWidth, 64)
                .Build();
        return info;
    }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& v) { FCaption = v; }
    int Width() const { return FWidth; }
    void SetWidth(int v) { FWidth = v; }

private:
    String FCaption;
    int FWidth = 64;
};

// Publishes properties of many kinds, with and without defaults, setters and a stored condition,
// so that one object can serve nearly all the tests.
class TWidget : public TComponent {
public:
    explicit TWidget(TComponent* AOwner) : TComponent(AOwner) {}
    String ClassName() const override { return "TWidget"; }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // Stored applies to the property declared just before it, here Caption. Columns and Area
        // are given no setter, which makes them read-only. An accessor can be a member function or
        // a lambda: Area is computed from Width, so 64 gives 640.
        static const TClassInfo info =
            TClassInfoBuilder<TWidget>("TWidget", &TComponent::StaticClassInfo())
                .Int("Width", &TWidget::Width, &TWidget::SetWidth, 64)
                .Int64("Big", &TWidget::Big, &TWidget::SetBig)
                .Float("Ratio", &TWidget::Ratio, &TWidget::SetRatio, 1.5)
                .Str("Caption", &TWidget::Caption, &TWidget::SetCaption)
                .Stored([](const TWidget& w) { return !w.CaptionFromAction; })
                .Char("PasswordChar", &TWidget::PasswordChar, &TWidget::SetPasswordChar, QChar())
                .Enum("Align", AlignInfo, &TWidget::Align, &TWidget::SetAlign, alNone)
                .Bool("Visible", &TWidget::Visible, &TWidget::SetVisible, true)
                .Set("Styles", FontStyleInfo, &TWidget::Styles, &TWidget::SetStyles, TFontStyles{})
                .Object("Font", &TWidget::Font, &TWidget::SetFont)
                .Collection("Columns", &TWidget::Columns)
                .Binary("Data", &TWidget::Data, &TWidget::SetData)
                .Var("Value", &TWidget::Value, &TWidget::SetValue)
                .Var("Checked", &TWidget::Checked, &TWidget::SetChecked, true)
                .Object("Buddy", [](const TWidget& w) { return w.Buddy; }, [](TWidget& w, TWidget* v) { w.Buddy = v; })
                .Int("Area", [](const TWidget& w) { return w.Width() * 10; })
                .Build();
        return info;
    }

    int Width() const { return FWidth; }
    void SetWidth(int v) { FWidth = v; }
    int64_t Big() const { return FBig; }
    void SetBig(int64_t v) { FBig = v; }
    double Ratio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; }
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& v) { FCaption = v; }
    QChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar v) { FPasswordChar = v; }
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign v) { FAlign = v; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; }
    TFontStyles Styles() const { return FStyles; }
    void SetStyles(TFontStyles v) { FStyles = v; }
    TFont* Font() const { return FFont.get(); }
    // Copies the contents into the widget's own font. The argument stays with the caller, and a
    // pointer obtained from Font() remains valid after the call.
    void SetFont(TFont* v) { FFont->Assign(v); }
    // The widget keeps ownership. Items are changed through the collection itself, as there is no
    // setter to replace it.
    TOwnedCollection* Columns() const { return FColumns.get(); }
    const QByteArray& Data() const { return FData; }
    void SetData(const QByteArray& v) { FData = v; }
    const Variant& Value() const { return FValue; }
    void SetValue(const Variant& v) { FValue = v; }
    const Variant& Checked() const { return FChecked; }
    void SetChecked(const Variant& v) { FChecked = v; }

    // Read by the stored condition of Caption: while true, the caption is not stored, whatever it
    // holds.
    bool CaptionFromAction = false;
    TWidget* Buddy = nullptr;  // another component, by reference

private:
    int FWidth = 64;
    int64_t FBig = 0;
    double FRatio = 1.5;
    String FCaption;
    QChar FPasswordChar;
    TAlign FAlign = alNone;
    bool FVisible = true;
    TFontStyles FStyles;
    std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
    std::unique_ptr<TOwnedCollection> FColumns =
        std::make_unique<TOwnedCollection>(this, ItemClassOf<TColumn>());
    QByteArray FData;
    Variant FValue;
    // Holds a Boolean variant to match the default in the table; the number 1 would not count as
    // equal.
    Variant FChecked = true;
};

// Redeclares Width with another default and adds a property of its own.
class TWideWidget : public TWidget {
public:
    using TWidget::TWidget;
    String ClassName() const override { return "TWideWidget"; }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // Reuses the inherited getter and setter under a new default. A fresh object still holds
        // 64 from TWidget, so its width differs from 100 and counts as changed.
        static const TClassInfo info = TClassInfoBuilder<TWideWidget>("TWideWidget", &TWidget::StaticClassInfo())
                                           .Str("Extra", &TWideWidget::Extra, &TWideWidget::SetExtra)
                                           .Int("Width", &TWideWidget::Width, &TWideWidget::SetWidth, 100)
                                           .Build();
        return info;
    }
    const String& Extra() const { return FExtra; }
    void SetExtra(const String& v) { FExtra = v; }

private:
    String FExtra;
};

// Runs the action and returns the message of its EPropertyError. Exceptions of other types pass
// through and fail the test.
String propertyErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EPropertyError& e) {
        return e.Message();
    }
    // A text that none of the expected messages matches, so an action that fails to throw shows up
    // in the comparison.
    return "no EPropertyError";
}

class TypInfoTest : public ::testing::Test {
protected:
    TypInfoTest()
    {
        // Two items make the indexes 0 and 1 valid and 2 the first missing one.
        w.Columns()->Add();
        w.Columns()->Add();
    }
    TWidget w{nullptr};
};

}  // namespace

TEST_F(TypInfoTest, EveryKindRoundTripsAsTextByName)
{
    // Each text is written the way the library itself prints it, because it is compared unchanged
    // after the round trip. Forms that are accepted but printed differently, such as "$1F", have a
    // test of their own.
    const struct {
        const char* path;
        String text;
    } cases[] = {
        {"Width", "120"},
        {"Big", "-9000000000"},
        {"Ratio", "0.1"},
        {"Ratio", "1E20"},
        {"Ratio", "-2.5E-7"},
        {"Caption", QString::fromUtf8("Grüße, 世界")},
        {"PasswordChar", "*"},
        {"PasswordChar", ""},
        {"Align", "alClient"},
        {"Visible", "False"},
        {"Styles", "[fsBold,fsUnderline]"},
        {"Styles", "[]"},
        {"Font.Size", "12"},
        {"Font.Name", "Mono"},
        {"Font.Style", "[fsItalic]"},
        {"Columns[1].Caption", "Size"},
        {"Columns[0].Width", "33"},
        {"Data", "00FF10"},
        {"Tag", "-7"},
        {"Name", "Widget1"},
    };
    for (const auto& c : cases) {
        // The cases share one widget, so a later row overwrites an earlier one for the same
        // property.
        SetPropValue(&w, c.path, c.text);
        EXPECT_EQ(GetPropValue(&w, c.path), c.text) << c.path;
    }
    // The writes reached the objects themselves.
    EXPECT_EQ(w.Font()->Size(), 12);
    // Indexes in a path count from zero, so "Columns[1]" is the second item.
    EXPECT_EQ(static_cast<TColumn*>(w.Columns()->Items(1))->Caption(), "Size");
    EXPECT_EQ(static_cast<TColumn*>(w.Columns()->Items(0))->Width(), 33);
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(w.Data(), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(w.Name(), "Widget1");
    EXPECT_EQ(w.Tag(), -7);
}

TEST_F(TypInfoTest, TypedAccessorsReadAndWriteTheObject)
{
    SetOrdProp(&w, "Width", 300);
    EXPECT_EQ(w.Width(), 300);
    EXPECT_EQ(GetOrdProp(&w, "Area"), 3000);  // a getter written as a lambda

    // Needs more than 32 bits, so a value cut down to int on the way would show.
    SetInt64Prop(&w, "Big", int64_t{1} << 40);
    EXPECT_EQ(w.Big(), int64_t{1} << 40);
    EXPECT_EQ(GetInt64Prop(&w, "Big"), int64_t{1} << 40);

    SetFloatProp(&w, "Ratio", 0.3);
    // Exact equality is right here: the double is stored and read back without passing through
    // text.
    EXPECT_EQ(GetFloatProp(&w, "Ratio"), 0.3);

    SetStrProp(&w, "Caption", "Open");
    EXPECT_EQ(w.Caption(), "Open");

    SetOrdProp(&w, "PasswordChar", u'#');
    EXPECT_EQ(w.PasswordChar(), QChar(u'#'));

    SetEnumProp(&w, "Align", "ALLEFT");  // names are case-insensitive
    EXPECT_EQ(w.Align(), alLeft);
    EXPECT_EQ(GetEnumProp(&w, "Align"), "alLeft");
    // An enumeration can also be set by its number, which is 1 for alTop.
    SetOrdProp(&w, "Align", alTop);
    EXPECT_EQ(GetOrdProp(&w, "Align"), alTop);

    SetEnumProp(&w, "Visible", "false");
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(GetOrdProp(&w, "Visible"), 0);
    EXPECT_EQ(GetEnumProp(&w, "Visible"), "False");
    SetOrdProp(&w, "Visible", 1);
    EXPECT_TRUE(w.Visible());

    // Bit 1 for fsItalic and bit 3 for fsStrikeOut give the mask 2 + 8 = 10.
    SetOrdProp(&w, "Styles", (1 << fsItalic) | (1 << fsStrikeOut));
    EXPECT_EQ(w.Styles(), (TFontStyles{fsItalic, fsStrikeOut}));
    EXPECT_EQ(GetSetProp(&w, "Styles"), "fsItalic,fsStrikeOut");
    EXPECT_EQ(GetSetProp(&w, "Styles", true), "[fsItalic,fsStrikeOut]");
    // Brackets are optional on input, and the new text replaces the whole set instead of adding to
    // it.
    SetSetProp(&w, "Styles", "fsBold");
    EXPECT_EQ(w.Styles(), TFontStyles{fsBold});

    // Four bytes with a zero among them, so the length must be passed along and not worked out
    // from the contents.
    const QByteArray bytes("a\0b\xff", 4);
    SetBinaryProp(&w, "Data", bytes);
    EXPECT_EQ(GetBinaryProp(&w, "Data"), bytes);

    EXPECT_EQ(GetObjectProp(&w, "Font"), w.Font());
    TFont other;
    other.SetSize(20);
    SetObjectProp(&w, "Font", &other);  // the setter assigns, the widget keeps its own font
    EXPECT_EQ(w.Font()->Size(), 20);
    EXPECT_NE(w.Font(), &other);
    // Case is ignored in every step of a path, not just in the last one.
    EXPECT_EQ(GetOrdProp(&w, "font.SIZE"), 20);

    TColumn* col = static_cast<TColumn*>(w.Columns()->Items(1));
    // Written on the item through its own table, then read from the widget by path: both ways
    // reach the same object.
    SetStrProp(col, "Caption", "Direct");
    EXPECT_EQ(GetStrProp(&w, "Columns[1].Caption"), "Direct");
}

TEST_F(TypInfoTest, LookupFollowsPathsAndReportsMissingOnes)
{
    // The path ends at the very entry in the font's table, not at a copy made for the widget.
    EXPECT_EQ(GetPropInfo(&w, "Font.Size"), GetPropInfo(&TFont::StaticClassInfo(), "Size"));
    // The result also carries the object the property belongs to, which is the font here and not
    // the widget where the search began.
    EXPECT_EQ(FindPropRef(&w, "Font.Size").Instance, w.Font());
    EXPECT_EQ(FindPropRef(&w, "Columns[1].Width").Instance, w.Columns()->Items(1));
    // Besides unknown names this covers a step into a number, a path ending in a dot, an index
    // past the end or not numeric, a path that stops at an item, an index on something that is no
    // collection, and an empty path. Lookup answers all of them with null and throws nothing.
    for (const char* missing : {"Nope", "Font.Nope", "Width.Size", "Font.", "Columns[2].Width", "Columns[x].Width",
                                "Columns[0]", "Font[0].Size", ""})
        EXPECT_EQ(GetPropInfo(&w, missing), nullptr) << missing;
    EXPECT_TRUE(IsPublishedProp(&w, "caption"));
    EXPECT_FALSE(IsPublishedProp(&w, "Nope"));
    EXPECT_TRUE(PropIsType(&w, "Big", tkInt64));
    EXPECT_TRUE(PropIsType(&w, "Visible", tkEnumeration));
    // A Boolean has the enumeration kind, so this flag is what tells it from other enumerations.
    EXPECT_TRUE(GetPropInfo(&w, "Visible")->IsBoolean());
    EXPECT_EQ(PropType(&w, "Data"), tkBinary);
    EXPECT_EQ(PropType(&w, "Columns"), tkClass);
    // A collection shares the kind tkClass with other objects and is told apart by this flag.
    EXPECT_TRUE(GetPropInfo(&w, "Columns")->IsCollection);
    EXPECT_EQ(GetPropInfo(&w, "Font")->ClassInfo(), &TFont::StaticClassInfo());

    // A bare component has only the table of TComponent, which is enough to set its name as text.
    TComponent plain(nullptr);
    SetPropValue(&plain, "Name", "Plain");
    EXPECT_EQ(plain.Name(), "Plain");
    EXPECT_THROW(SetPropValue(&plain, "Name", "not valid"), EComponentError);  // the setter's own check
}

TEST_F(TypInfoTest, ErrorsNameTheFault)
{
    // The placeholder receives the whole path as the caller wrote it, such as "Font.Nope", not
    // just the step that failed.
    const String missing = "Property %1 does not exist";
    const String readOnly = "Property is read-only";
    const String invalid = "Invalid property value";
    // The actions run later, in the loop below, and all on the same widget. Some values sit just
    // past a limit: 9223372036854775808 is one more than an int64 holds, 6 is one past alClient,
    // and 1 << 4 is the bit after the four styles. Writing "x" to Area reports the read-only
    // property and not the bad number. The last row passes an entry of TWidget together with a
    // font, which is refused because the entry's getter expects a TWidget.
    const struct {
        const char* what;
        std::function<void()> action;
        String message;
    } cases[] = {
        {"missing", [&] { GetOrdProp(&w, "Nope"); }, missing.arg("Nope")},
        {"missing nested", [&] { SetPropValue(&w, "Font.Nope", "1"); }, missing.arg("Font.Nope")},
        {"missing item", [&] { GetStrProp(&w, "Columns[9].Caption"); }, missing.arg("Columns[9].Caption")},
        {"PropIsType on missing", [&] { PropIsType(&w, "Nope", tkInteger); }, missing.arg("Nope")},
        {"read-only ordinal", [&] { SetOrdProp(&w, "Area", 1); }, readOnly},
        {"read-only text", [&] { SetPropValue(&w, "Area", "x"); }, readOnly},
        {"read-only object", [&] { SetObjectProp(&w, "Columns", nullptr); }, readOnly},
        {"not a number", [&] { SetPropValue(&w, "Width", "12a"); }, invalid},
        {"empty number", [&] { SetPropValue(&w, "Width", ""); }, invalid},
        {"beyond int", [&] { SetPropValue(&w, "Width", "99999999999"); }, invalid},
        {"beyond int64", [&] { SetPropValue(&w, "Big", "9223372036854775808"); }, invalid},
        {"ordinal beyond int", [&] { SetOrdProp(&w, "Width", int64_t{1} << 40); }, invalid},
        {"unknown enum name", [&] { SetEnumProp(&w, "Align", "alMiddle"); }, invalid},
        {"enum out of range", [&] { SetOrdProp(&w, "Align", 6); }, invalid},
        {"not a Boolean", [&] { SetPropValue(&w, "Visible", "maybe"); }, invalid},
        {"Boolean beyond 1", [&] { SetOrdProp(&w, "Visible", 2); }, invalid},
        {"unknown set element", [&] { SetSetProp(&w, "Styles", "[fsBold,fsGhost]"); }, invalid},
        {"set bit outside the type", [&] { SetOrdProp(&w, "Styles", 1 << 4); }, invalid},
        {"decimal comma", [&] { SetPropValue(&w, "Ratio", "1,5"); }, invalid},
        {"two chars", [&] { SetPropValue(&w, "PasswordChar", "ab"); }, invalid},
        {"odd hex", [&] { SetPropValue(&w, "Data", "ABC"); }, invalid},
        {"bad hex", [&] { SetPropValue(&w, "Data", "0G"); }, invalid},
        {"object of another class", [&] { TComponent c(nullptr); SetObjectProp(&w, "Font", &c); }, invalid},
        {"wrong kind", [&] { GetStrProp(&w, "Width"); }, "Invalid property type: Integer"},
        {"object as text", [&] { GetPropValue(&w, "Font"); }, "Invalid property type: TFont"},
        {"entry of another class", [&] { GetOrdProp(w.Font(), GetPropInfo(&w, "Width")); }, "Object is not a TWidget"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(propertyErrorOf(c.action), c.message) << c.what;
    // Nothing was half-written by a refused value.
    EXPECT_EQ(w.Width(), 64);
    // The refused names and numbers came before this, so the value must still be the starting one.
    EXPECT_EQ(w.Align(), alNone);
    EXPECT_TRUE(w.Styles().Empty());
    EXPECT_TRUE(w.Data().isEmpty());
}

TEST_F(TypInfoTest, IntegerTextAcceptsHexAndSigns)
{
    // Both "$" and "0x" mark hexadecimal, a sign goes before the prefix, and blanks around the
    // number are ignored: "-$10" is minus 16.
    for (const auto& [text, value] : std::initializer_list<std::pair<const char*, int>>{
             {"$1F", 31}, {"0x10", 16}, {" -5 ", -5}, {"+8", 8}, {"-$10", -16}}) {
        SetPropValue(&w, "Width", text);
        EXPECT_EQ(w.Width(), value) << text;
    }
    // The lowest int64 has no positive counterpart, so a parser that reads the digits first and
    // negates afterwards would overflow on it.
    SetPropValue(&w, "Big", "-9223372036854775808");
    EXPECT_EQ(w.Big(), INT64_MIN);
}

TEST(TypInfo, EnumerationNamesAndValues)
{
    EXPECT_EQ(GetEnumName(AlignInfo, alBottom), "alBottom");
    // A number without a name gives an empty string, and below an unknown name gives -1; neither
    // throws.
    EXPECT_EQ(GetEnumName(AlignInfo, 6), "");
    EXPECT_EQ(GetEnumName(AlignInfo, -1), "");
    EXPECT_EQ(GetEnumValue(AlignInfo, "ALCLIENT"), alClient);
    EXPECT_EQ(GetEnumValue(AlignInfo, "alMiddle"), -1);
    EXPECT_EQ(GetEnumValue(BooleanInfo, "true"), 1);

    static constexpr const char* levelNames[] = {"lvLow", "lvMid", "lvHigh"};
    // The third argument is the ordinal of the first name, so the names stand for 2, 3 and 4.
    // Number 3 is found at position 3 - 2 = 1, and 0 lies below the range.
    static constexpr TEnumInfo levels{"TLevel", levelNames, 2};
    EXPECT_EQ(GetEnumValue(levels, "lvLow"), 2);
    EXPECT_EQ(GetEnumValue(levels, "lvHigh"), 4);
    EXPECT_EQ(GetEnumName(levels, 3), "lvMid");
    EXPECT_EQ(GetEnumName(levels, 0), "");
}

TEST(TypInfo, SetsAndText)
{
    // Bits 0 and 2, so the mask is 1 + 4 = 5.
    const uint64_t boldUnderline = (1 << fsBold) | (1 << fsUnderline);
    EXPECT_EQ(SetToString(FontStyleInfo, boldUnderline), "fsBold,fsUnderline");
    EXPECT_EQ(SetToString(FontStyleInfo, boldUnderline, true), "[fsBold,fsUnderline]");
    EXPECT_EQ(SetToString(FontStyleInfo, 0, true), "[]");
    EXPECT_EQ(SetToString(FontStyleInfo, 0), "");
    // Order, case and blanks do not matter on input, whereas output follows the order of the
    // enumeration.
    EXPECT_EQ(StringToSet(FontStyleInfo, "[ fsunderline , FSBOLD ]"), boldUnderline);
    EXPECT_EQ(StringToSet(FontStyleInfo, "fsBold,fsUnderline"), boldUnderline);
    EXPECT_EQ(StringToSet(FontStyleInfo, "[]"), 0u);
    EXPECT_EQ(StringToSet(FontStyleInfo, ""), 0u);
    // An unclosed bracket, a trailing comma, an unknown name and an empty element. Each makes the
    // whole text invalid; the good names in it are not kept.
    for (const char* bad : {"[fsBold", "fsBold,", "fsGhost", "[fsBold,,fsItalic]"})
        EXPECT_THROW(StringToSet(FontStyleInfo, bad), EPropertyError) << bad;
}

TEST_F(TypInfoTest, DefaultValuesAreNotStored)
{
    auto stored = [&](const char* name) { return IsStoredProp(&w, name); };
    // A fresh object: everything at its default except what has none.
    for (const char* name : {"Width", "Ratio", "Caption", "PasswordChar", "Align", "Visible", "Styles", "Data", "Tag"})
        EXPECT_FALSE(stored(name)) << name;
    EXPECT_TRUE(stored("Big"));      // no default: always written
    EXPECT_TRUE(stored("Font"));     // an object is written through its own table
    EXPECT_TRUE(stored("Columns"));  // two items
    // The font as a whole is stored, yet its size is still 8 and so is left out.
    EXPECT_FALSE(stored("Font.Size"));

    w.SetWidth(65);
    w.SetVisible(false);
    w.SetCaption("x");
    // The default is 1.5, so zero counts as a change here.
    w.SetRatio(0);
    w.Font()->SetName("Mono");
    for (const char* name : {"Width", "Visible", "Caption", "Ratio", "Font.Name"})
        EXPECT_TRUE(stored(name)) << name;

    w.CaptionFromAction = true;  // the "stored" condition wins over the value
    EXPECT_FALSE(stored("Caption"));
    // This function compares the value alone: "x" differs from the empty default even though the
    // stored condition keeps the caption from being written.
    EXPECT_FALSE(IsDefaultPropertyValue(&w, GetPropInfo(&w, "Caption")));

    w.SetName("W1");
    EXPECT_FALSE(stored("Name"));  // storage writes a component's name on its own

    w.Columns()->Clear();
    // With no items left there is nothing to write.
    EXPECT_FALSE(stored("Columns"));

    TWideWidget wide(nullptr);  // the redeclared default (100) applies, not the parent's 64
    EXPECT_TRUE(IsStoredProp(&wide, "Width"));
    wide.SetWidth(100);
    EXPECT_FALSE(IsStoredProp(&wide, "Width"));
}

TEST_F(TypInfoTest, VariantsKeepTheirTypeAndDefaultOnlyWhenExactlyEqual)
{
    // The entries are looked up once and passed directly to the functions below, which accept them
    // in place of a name.
    const TPropInfo* value = GetPropInfo(&w, "Value");
    const TPropInfo* checked = GetPropInfo(&w, "Checked");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Kind, tkVariant);
    EXPECT_TRUE(PropIsType(&w, "Checked", tkVariant));

    SetVariantProp(&w, "Value", VarArrayOf({Variant(1), Null(), Variant(QStringLiteral("a"))}));
    // The array must come back with its elements' own types, including the null in the middle.
    const Variant back = GetVariantProp(&w, value);
    ASSERT_TRUE(VarIsArray(back));
    EXPECT_TRUE(VarIsNull(VarArrayGet(back, 1)));
    // An array has no text; a text set by name becomes a string variant.
    EXPECT_THROW(GetPropValue(&w, "Value"), EPropertyError);
    SetPropValue(&w, "Value", "12");
    // The text "12" stays a string; it is not turned into a number because it looks like one.
    EXPECT_EQ(w.Value().VType(), varUString);
    EXPECT_EQ(GetPropValue(&w, "Value"), "12");
    // The variant functions work on variant properties only; an integer property is refused in
    // both directions and not converted.
    EXPECT_THROW(GetVariantProp(&w, "Width"), EPropertyError);
    EXPECT_THROW(SetVariantProp(&w, "Width", Variant(1)), EPropertyError);

    // The default compares type code and value: no conversion may hide a change.
    const struct {
        const TPropInfo* prop;
        Variant v;
        bool isDefault;
    } cases[] = {
        {value, Variant(), true},           {value, Null(), false},
        {value, Variant(0), false},         {value, Variant(QString()), false},
        {checked, Variant(true), true},     {checked, Variant(1), false},
        {checked, Variant("True"), false},  {checked, Variant(false), false},
    };
    // Value has no default in its table, so only an empty variant counts as unchanged; null, 0 and
    // an empty string all differ from it. Checked defaults to Boolean true, and neither 1 nor
    // "True" passes for that. Neither property has a stored condition, so being stored is the
    // exact opposite of being at the default.
    for (const auto& c : cases) {
        SetVariantProp(&w, c.prop, c.v);
        EXPECT_EQ(IsDefaultPropertyValue(&w, c.prop), c.isDefault) << c.prop->Name.toStdString() << " "
                                                                    << VarTypeAsText(c.v.VType()).toStdString();
        EXPECT_EQ(IsStoredProp(&w, c.prop), !c.isDefault);
    }
}

TEST(TypInfo, PropListPutsParentsFirstAndFilters)
{
    TWideWidget wide(nullptr);
    QStringList names;
    for (const TPropInfo* p : GetPropList(&wide))
        names.append(p->Name);
    // Name and Tag come from TComponent, then the properties of TWidget in the order they were
    // declared, then Extra.
    EXPECT_EQ(names.join(','), "Name,Tag,Width,Big,Ratio,Caption,PasswordChar,Align,Visible,Styles,Font,Columns,Data,Value,Checked,Buddy,"
                               "Area,Extra");
    // The redeclared Width keeps its parent's place and the descendant's entry.
    EXPECT_EQ(GetPropList(&wide)[2], GetPropInfo(&wide, "Width"));
    // An integer default is held as int64_t, so reading it as int would throw.
    EXPECT_EQ(std::get<int64_t>(*GetPropInfo(&wide, "Width")->Default), 100);

    QStringList classes;
    // Columns passes the filter as well, because a collection is of the class kind.
    for (const TPropInfo* p : GetPropList(&wide, TTypeKinds{tkClass}))
        classes.append(p->Name);
    EXPECT_EQ(classes.join(','), "Font,Columns,Buddy");
    EXPECT_EQ(GetPropList(&TComponent::StaticClassInfo(), tkProperties).size(), 2u);
    // A null object gives an empty list; the cast picks the overload that takes an object.
    EXPECT_TRUE(GetPropList(static_cast<const TObject*>(nullptr)).empty());
}

TEST_F(TypInfoTest, AssignPublishedPropsCopiesValuesAndNestedObjects)
{
    TWidget source(nullptr);
    source.SetWidth(10);
    source.SetCaption("c");
    source.SetAlign(alRight);
    source.SetStyles({fsBold});
    source.SetData("xy");
    source.Font()->SetSize(30);
    // The source has one column and the target two, so a copy that only added or overwrote items
    // would leave the wrong count.
    source.Columns()->Add();
    SetStrProp(source.Columns()->Items(0), "Caption", "only");
    source.SetName("Src");

    // Font and Buddy are both object properties, but the setter of Font copies contents while that
    // of Buddy stores the pointer. After the copy the two widgets share the buddy and still have
    // separate fonts.
    TWidget buddy(nullptr);
    source.Buddy = &buddy;
    AssignPublishedProps(&w, &source);
    EXPECT_EQ(w.Buddy, &buddy) << "a reference is copied, never assigned into";
    EXPECT_EQ(w.Width(), 10);
    EXPECT_EQ(w.Caption(), "c");
    EXPECT_EQ(w.Align(), alRight);
    EXPECT_EQ(w.Styles(), TFontStyles{fsBold});
    EXPECT_EQ(w.Data(), "xy");
    EXPECT_EQ(w.Font()->Size(), 30);
    EXPECT_NE(w.Font(), source.Font());
    // The two old columns are gone: the target's items were replaced, not merged with the new one.
    ASSERT_EQ(w.Columns()->Count(), 1);
    EXPECT_EQ(GetStrProp(&w, "Columns[0].Caption"), "only");
    EXPECT_EQ(w.Name(), "") << "a name is not stored, so not copied";
}
