// The core utilities: resource-string registration rules, hex and code-page
// conversions, the text-stream signatures and the pixel arrays of bitmaps.
#include <QLocale>
#include <gtest/gtest.h>
#include <utility>

#include "platform/graphics/Bitmap.h"
#include "ui/foundation/vxCore.h"

namespace {

// These tests pin down how the core helpers treat ordinary, odd and damaged input, and in several
// places the exact value they return. The registry test follows one repository object through
// adding and removing, so its steps depend on their order; most of the others run tables of
// independent cases. The signature tests check both the result and the stream position, because
// the result alone does not tell an ANSI signature from a missing one. The last test feeds altered
// bytes to the hex and signature readers and checks only rules that hold for any input.
VORLANE_RESOURCESTRING(SFirstText, "first");
VORLANE_RESOURCESTRING(SSecondText, "second");

TEST(vxCoreResourceStrings, RegistrationRules)
{
    TvxResourceStringsRepository repo;
    repo.RegisterProduct(QStringLiteral("Grid"), [](TvxProductResourceStrings* p) {
        p->Add(QStringLiteral("sName"), &SFirstText);
        p->Add(QStringLiteral("SNAME"), &SSecondText);  // the first Add wins
        p->Add(QStringLiteral("aOther"), &SSecondText);
    });
    // A second registration under the same name makes a second entry instead of replacing or
    // extending the first, and an empty callback is allowed.
    repo.RegisterProduct(QStringLiteral("Grid"), {});
    ASSERT_EQ(repo.ProductCount(), 2);
    TvxProductResourceStrings* first = repo.Products(0);
    ASSERT_EQ(first->Count(), 2);
    EXPECT_EQ(first->Names(0), QStringLiteral("aOther"));  // sorted
    // The lookup ignores case. The pointers are compared, so this also shows that the value kept
    // is the one from the first Add and not from "SNAME".
    EXPECT_EQ(first->Values(first->IndexOf(QStringLiteral("sname"))), &SFirstText);

    repo.UnregisterProduct(QStringLiteral("grid"));  // case matters
    EXPECT_EQ(repo.ProductCount(), 2);
    repo.UnregisterProduct(QStringLiteral("Grid"));  // the earlier one
    ASSERT_EQ(repo.ProductCount(), 1);
    // Only the entry registered with the empty callback has no strings, so a count of 0 tells
    // which of the two equally named products was removed.
    EXPECT_EQ(repo.Products(0)->Count(), 0);
    repo.UnregisterProduct(QStringLiteral("Grid"));
    EXPECT_EQ(repo.ProductCount(), 0);

    struct Listener : IvxResourceStringsListener {
        void TranslationChanged() override {}
    } a, b;
    repo.AddListener(&a);
    // Adding the same listener twice keeps one entry, and removing one that was never added
    // changes nothing, so the count ends at 1.
    repo.AddListener(&a);
    repo.RemoveListener(&b);
    EXPECT_EQ(repo.ListenerCount(), 1);
    EXPECT_EQ(GetResourceStringsRepository(), GetResourceStringsRepository());
}

TEST(vxCoreStrings, HexCodePagesAndVariants)
{
    // The length is passed explicitly because the data starts with a zero byte, which would
    // otherwise end the literal at once.
    EXPECT_EQ(AnsiStringToHex(QByteArray("\x00\xAB", 2)), QByteArray("00AB"));
    struct Case { const char* in; QByteArray out; };
    // The result has half as many bytes as the input has digits, rounded down: 5 digits give 2
    // bytes and 8 give 4, even when decoding stops at a bad pair.
    const Case hex[] = {
        {"00ab7", QByteArray("\x00\xAB", 2)},           // odd: the last digit is ignored
        {"4142zz43", QByteArray("AB\0\0", 4)},           // a bad pair: it and the rest are 0
        {"", QByteArray()},
    };
    for (const Case& c : hex)
        EXPECT_EQ(HexToAnsiString(c.in), c.out) << c.in;

    // Byte 0x80 tells the code pages apart: in Windows-1252 it is the euro sign U+20AC, while
    // Latin-1 would give the control character U+0080.
    EXPECT_EQ(MultiByteToWideString(QByteArray("\x80\xE9"), CP_ACP), QString::fromUtf16(u"\u20AC\u00E9"));
    EXPECT_EQ(WideToMultiByteString(QString::fromUtf16(u"\u20AC\u00E9"), CP_ACP), QByteArray("\x80\xE9"));
    // The last argument counts bytes, not characters: 3 bytes cover "h" and the two-byte sequence
    // C3 A9, so two characters come out.
    EXPECT_EQ(MultiByteToWideString(QByteArray("h\xC3\xA9llo"), CP_UTF8, 3), QString::fromUtf16(u"h\u00E9"));
    // An unknown code page gives an empty string and no exception.
    EXPECT_EQ(MultiByteToWideString(QByteArray("abc"), 999999), QString());

    // The zero in the middle checks that the array's own length is used on the way in and out, not
    // a terminator.
    Variant bytes = VarArrayFromBytes(QByteArray("\x01\x00\x03", 3));
    EXPECT_EQ(VariantToAnsiString(bytes), QByteArray("\x01\x00\x03", 3));
    EXPECT_TRUE(VarIsBlob(bytes));
    EXPECT_FALSE(VarIsBlob(Variant(5)));
    EXPECT_EQ(VariantToWideString(Variant(12)), QStringLiteral("12"));

    TvxCharSet set;
    set.set('a');
    EXPECT_TRUE(IsCharInSet(u'a', set));
    // Cutting the character to its low byte would turn 0x161 into 0x61 and wrongly find 'a' in the
    // set.
    EXPECT_FALSE(IsCharInSet(QChar(0x161), set));  // 'a' + 256
    // A character carries several flags at once, so the result is masked before comparing; 'A' is
    // upper case, a letter and a hex digit.
    EXPECT_EQ(GetCharType(u'A') & (C1_UPPER | C1_ALPHA | C1_XDIGIT), C1_UPPER | C1_ALPHA | C1_XDIGIT);
    EXPECT_EQ(GetCharType(u' ') & (C1_SPACE | C1_BLANK), C1_SPACE | C1_BLANK);
    EXPECT_TRUE(GetCharType(u'7') & C1_DIGIT);
}

TEST(vxCoreLocale, FirstDayOfWeekCountsFromSunday)
{
    // Sunday is 0 and Saturday 6, whatever the locale starts its weeks with.
    const QLocale saved;
    // Qt numbers the days from Monday 1 to Sunday 7, so Monday and Saturday keep their numbers
    // here and only Sunday has to become 0.
    const std::pair<QLocale::Language, int> cases[] = {
        {QLocale::German, 1}, {QLocale::English, 0}, {QLocale::Arabic, 6}};
    for (const auto& [language, day] : cases) {
        const QLocale locale(language, language == QLocale::Arabic ? QLocale::Egypt
                                       : language == QLocale::English ? QLocale::UnitedStates : QLocale::Germany);
        // GetFirstDayOfWeek takes no argument and follows the default locale, so the test has to
        // change that process-wide setting.
        QLocale::setDefault(locale);
        EXPECT_EQ(GetFirstDayOfWeek(), day) << locale.name().toStdString();
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so this line is reached
    // after a mismatch too and later tests get their locale back.
    QLocale::setDefault(saved);
}

// Locale values as text, and the caller's default where the host has none.
TEST(vxCoreLocale, LocaleInfoStringsAndTheirDefaults)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const String fallback = QStringLiteral("?");
    struct Case { const QLocale& locale; TLocaleInfoType type; const char* expected; };
    // LOCALE_IFIRSTDAYOFWEEK counts from Monday as 0, so Sunday is "6" and Monday "0", unlike
    // GetFirstDayOfWeek. The rows expecting "?" are those where the caller's default must come
    // back, including a type that is not a known one.
    const Case cases[] = {
        {us, LOCALE_SLIST, ","}, {de, LOCALE_SLIST, ";"},
        {us, LOCALE_SDECIMAL, "."}, {de, LOCALE_SDECIMAL, ","},
        {us, LOCALE_SDATE, "/"}, {de, LOCALE_SDATE, "."},
        {us, LOCALE_SSHORTDATE, "M/d/yy"}, {de, LOCALE_SSHORTDATE, "dd/MM/yy"},
        {us, LOCALE_S1159, "AM"}, {us, LOCALE_S2359, "PM"},
        {us, LOCALE_IFIRSTDAYOFWEEK, "6"}, {de, LOCALE_IFIRSTDAYOFWEEK, "0"},
        {us, LOCALE_ICALENDARTYPE, "?"}, {de, LOCALE_IFIRSTWEEKOFYEAR, "?"},
        {us, TLocaleInfoType(0x7777), "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLocaleInfoString(c.locale, c.type, fallback), String::fromUtf8(c.expected))
            << c.locale.name().toStdString() << " " << std::hex << c.type;
}

TEST(vxCoreSignature, StreamPositionsTable)
{
    struct Case { QByteArray data; int64_t start; bool result; int64_t after; };
    // The signature takes 6 bytes. The trailing "rest" shows that nothing after them is consumed,
    // and the first row starts at 1 to show that a short stream is left at its old position and
    // not at 0.
    const Case cases[] = {
        {QByteArray("xVXUFM"), 1, false, 1},      // exactly 5 bytes after the position
        {QByteArray("VXAFMTrest"), 0, false, 6},  // ANSI: consumed
        {QByteArray("VXUFMTrest"), 0, true, 6},
        {QByteArray("VXZFMTrest"), 0, false, 0},  // other bytes: rewound
    };
    for (const Case& c : cases) {
        TMemoryStream s;
        s.WriteBuffer(c.data.constData(), c.data.size());
        s.SetPosition(c.start);
        EXPECT_EQ(ReadStreamFormatSignature(&s), c.result) << c.data.constData();
        EXPECT_EQ(s.Position(), c.after) << c.data.constData();
    }
    TMemoryStream out;
    WriteStreamFormatSignature(&out);
    // Writing leaves the position behind the signature; without going back to the start the
    // wrapper would find nothing to read.
    out.SetPosition(0);
    const TvxStream wrapped(&out);
    EXPECT_TRUE(wrapped.IsUnicode());
}

TEST(vxCoreBitmap, ColoursRoundTripAndAlphaDetection)
{
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(2, 2);
    b.Canvas()->Brush()->SetColor(RGB(1, 2, 3));
    b.Canvas()->FillRect(Rect(0, 0, 2, 2));
    EXPECT_FALSE(BitmapHasAlpha(&b));  // canvas drawing leaves alpha 0
    TRGBColors c;
    ASSERT_TRUE(ReadBitmapColors(&b, c, true));
    // A TColor keeps red in its lowest byte, while the pixel array keeps it in bits 16 to 23, so
    // RGB(1, 2, 3) is read as 0x00010203.
    EXPECT_EQ(c[0], 0x00010203u);
    c = {0x80FF0000u, 1, 2, 3};  // top-down: top-left is blue with alpha
    ASSERT_TRUE(WriteBitmapColors(&b, c, true));
    EXPECT_TRUE(BitmapHasAlpha(&b));
    TRGBColors bottomUp;
    ReadBitmapColors(&b, bottomUp, false);
    // Only the order of the rows changes, not the order inside a row: the rows {0x80FF0000, 1} and
    // {2, 3} swap places.
    EXPECT_EQ(bottomUp, (TRGBColors{2, 3, 0x80FF0000u, 1}));
    EXPECT_EQ(MakeRGBQuad(RGB(1, 2, 3), 7), 0x07010203u);
    TBitmap empty;
    EXPECT_FALSE(ReadBitmapColors(&empty, c, true));
    // A 24-bit pixel has no alpha byte, so the alpha written above no longer counts.
    b.SetPixelFormat(pf24bit);
    EXPECT_FALSE(BitmapHasAlpha(&b));
}

}  // namespace

#include "tests/harness/Mutation.h"

namespace {

// Damaged input never crashes the readers and keeps their promises: the hex
// decoder's length, and a signature that is consumed whole or not at all.
TEST(vxCoreMutation, HexAndSignatureReadersTakeAnyBytes)
{
    const std::vector<QByteArray> seeds = {QByteArray("VXUFMT0a1B"), QByteArray("VXAFMT"),
                                           QByteArray("00ff7Fa0c3"), QByteArray("VXUFM")};
    auto check = [](const QByteArray& in) {
        // The length rule holds whatever the bytes are, since bad digits give zeros and do not
        // shorten the result.
        EXPECT_EQ(HexToAnsiString(in).size(), in.size() / 2);
        for (int64_t start : {int64_t{0}, int64_t{1}}) {
            TMemoryStream s;
            if (!in.isEmpty())
                s.WriteBuffer(in.constData(), in.size());
            // An input shorter than the start offset would put the position past the end, so it is
            // limited to the size; an empty input is read from 0 both times.
            s.SetPosition(std::min<int64_t>(start, in.size()));
            const int64_t before = s.Position();
            const bool unicode = ReadStreamFormatSignature(&s);
            const int64_t moved = s.Position() - before;
            EXPECT_TRUE(moved == 0 || moved == 6);
            // The comparison works both ways: true needs the full Unicode signature at the start
            // position, and that signature must give true.
            EXPECT_EQ(unicode, moved == 6 && in.mid(before, 6) == "VXUFMT");
        }
    };
    vorlane::test::ForEachMutation(seeds, 24, 400, check);
    for (const QByteArray& seed : seeds)
        vorlane::test::ForEachTruncation(seed, check);
}

}  // namespace
