/*
 * Checks how a source, a profile from the XML document and the dialog's values become an option
 * line, a filter chain and a file extension. The fixture loads the document once and shares it; a
 * test takes fresh values for a description and a source, changes the fields it is about, and
 * builds the result with an environment that stands in for the machine. Order matters: the values
 * must come from the same source that is built, and a quality or a TV type takes effect when its
 * apply function is called, not when the field is set. Expected lines are compared as text, so the
 * order of the options and the spaces between them count as well.
 */
#include <gtest/gtest.h>

#include "tests/app/ProfileLineCases.h"

namespace {

using namespace vorlane::test;

// Holds the parsed profiles as static data, because loading them again for each test would give
// the same tree. Tests change their own copies of the values and leave the document alone, so they
// can run in any order.
class OptionStringTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FDocument = LoadProfilesFromResource(QStringLiteral("video")); }
    // Assigning an empty document lets go of the parsed tree when the suite ends, instead of
    // keeping it until static destruction at program exit.
    static void TearDownTestSuite() { FDocument = QDomDocument(); }

    TXMLRootType Root() const { return Getroot(FDocument); }
    // The default path is the preset one; the test over the whole case table passes the other path
    // too, taking it from the table.
    TOptionValues Values(const char* desc, const TSourceStreamInfo& source, TProfilePath path = ppPreset) const
    {
        return ValuesFor(Root(), QString::fromUtf8(desc), source, path);
    }
    // The environment is a parameter so that a test can change the processor count, the AAC
    // encoder's name or the file check without depending on the machine it runs on.
    TBuiltOutputOptions Build(const TOptionValues& values, const TSourceStreamInfo& source,
                              const TBuildEnvironment& environment = TestEnvironment()) const
    {
        return BuildOutputOptions(values, Root(), source, environment);
    }

    // Inline, so that the static member is defined here in the class and needs no separate
    // definition outside it.
    static inline QDomDocument FDocument;
};

TEST_F(OptionStringTest, EveryProfileWithItsDefaultsInBothPaths)
{
    for (const TProfileLineCase& c : ProfileLineCases()) {
        const TSourceStreamInfo source = SourceOf(c.SourceWidth, c.SourceHeight);
        const TBuiltOutputOptions out = Build(Values(c.Desc, source, c.Path), source);
        // The trace names the failing row, since all the rows share the same two expectations and
        // the loop goes on after a failure.
        SCOPED_TRACE(testing::Message() << c.Desc << " " << c.SourceWidth << "x" << c.SourceHeight
                                        << (c.Path == ppCombo ? " combo" : " preset"));
        EXPECT_EQ(out.Options.toStdString(), c.Line);
        EXPECT_EQ(out.Extension.toStdString(), c.Extension);
    }
}

TEST_F(OptionStringTest, VcdForAnNtscSourceTakesTheNormsRate)
{
    // 30000/1001 is the NTSC rate. It appears nowhere in the expected line, because the ntsc-vcd
    // target already implies it.
    const TSourceStreamInfo source = SourceOf(720, 480, 30000, 1001);
    const TBuiltOutputOptions out = Build(Values("VCD Video (*.mpg)", source), source);
    EXPECT_EQ(out.Options.toStdString(),
              " -target ntsc-vcd -f vcd -c:v mpeg1video -aspect 4:3 -b:v 1150k -c:a mp2 -ac 2 -ar 44100"
              " -b:a 224k -vf \"setdar=4:3,scale=352:240\"");
    EXPECT_EQ(out.VideoFilters, QStringLiteral("setdar=4:3,scale=352:240"));
    EXPECT_EQ(out.TargetWidth, 352);
    EXPECT_EQ(out.TargetHeight, 240);
    EXPECT_DOUBLE_EQ(out.TargetAspect, 4.0 / 3.0);
    // The source aspect is the frame's own 720 / 480 = 1.5, kept apart from the target's 4:3,
    // although 352 / 240 is neither of the two.
    EXPECT_DOUBLE_EQ(out.SourceAspect, 1.5);
}

// A disc's rate is its norm's: "Auto" and a rate of the other norm give no
// -r (the target sets it); a rate the norm plays stays.
TEST_F(OptionStringTest, DiscRatesFollowTheNorm)
{
    const struct {
        const char* Desc;
        int Norm;  // grpNorm index: 0 PAL, 1 NTSC, -1 hidden
        const char* Rate;
        int SourceNum, SourceDen;
        const char* Expected;  // the -r option, or "" for none
    } cases[] = {
        {"VCD Video (*.mpg)", 1, "Auto", 25, 1, ""},
        {"VCD Video (*.mpg)", 0, "Auto", 30000, 1001, ""},
        {"VCD Video (*.mpg)", 1, "25", 25, 1, ""},
        {"VCD Video (*.mpg)", 1, "23.976", 25, 1, " -r 23.976 "},
        {"VCD Video (*.mpg)", 1, "29.97", 25, 1, " -r 29.97 "},
        {"VCD Video (*.mpg)", 0, "25", 30000, 1001, " -r 25 "},
        {"VCD Video (*.mpg)", 0, "29.97", 25, 1, ""},
        {"SVCD Video (*.mpg)", 1, "Auto", 25, 1, ""},
        {"SVCD Video (*.mpg)", 0, "30000/1001", 25, 1, ""},
        {"SVCD Video (*.mpg)", 1, "30000/1001", 25, 1, " -r 30000/1001 "},
        {"SVCD Video (*.mpg)", -1, "25", 25, 1, ""},  // the target guesses the norm from the source
        {"SVCD Video (*.mpg)", -1, "Auto", 25, 1, ""},
    };
    for (const auto& c : cases) {
        const TSourceStreamInfo source = SourceOf(640, 480, c.SourceNum, c.SourceDen);
        TOptionValues v = Values(c.Desc, source);
        // A norm of -1 hides the group as well as clearing its index, so the build has no norm to
        // judge the rate by and leaves -r out.
        v.grpNorm.Visible = c.Norm >= 0;
        v.grpNorm.ItemIndex = c.Norm;
        v.cmbFrameRate.Text = QString::fromLatin1(c.Rate);
        const std::string line = Build(v, source).Options.toStdString();
        SCOPED_TRACE(testing::Message() << c.Desc << " norm " << c.Norm << " rate " << c.Rate << ": " << line);
        // The empty case needs its own branch: searching for an empty string succeeds in any line,
        // so the other check would pass whatever was written. The blanks around -r keep the search
        // to that whole option.
        if (*c.Expected == 0)
            EXPECT_EQ(line.find(" -r "), std::string::npos);
        else
            EXPECT_NE(line.find(c.Expected), std::string::npos);
    }
    // Other profiles keep the source's rate for "Auto".
    const TSourceStreamInfo source = SourceOf(640, 480, 30000, 1001);
    TOptionValues v = Values("MPEG-II Movie (*.mpg)", source);
    v.cmbFrameRate.Text = QStringLiteral("Auto");
    // A profile without a disc target has no norm to supply a rate, so the source's 30000/1001 is
    // written out as the fraction it came in.
    EXPECT_TRUE(Build(v, source).Options.contains(" -r 30000/1001 "));
}

// "Auto" is the source's average rate, unless its pictures come only now
// and then: then the rate their times are laid out on, finer than the
// average, so that no picture waits for a slot of a coarser one.
TEST_F(OptionStringTest, AutoRateOfASourceWhosePicturesComeNowAndThen)
{
    // 1800/119 is about 15.1 pictures a second against a nominal 30, a real gap, so 30/1 is
    // written. 2997/100 against 30000/1001 differs by about one part in a million, which is
    // rounding, so the average stays. A nominal rate of -1/-1 means unknown and must not be taken
    // as a rate.
    const struct {
        int AverageNum, AverageDen, NominalNum, NominalDen;
        const char* Expected;
    } cases[] = {
        {1800, 119, 30, 1, " -r 30/1 "},               // a screen recording
        {25, 1, 25, 1, " -r 25/1 "},                   // steady
        {30000, 1001, 30000, 1001, " -r 30000/1001 "},  // steady
        {2997, 100, 30000, 1001, " -r 2997/100 "},     // rounding only
        {25, 1, -1, -1, " -r 25/1 "},                  // no nominal rate known
    };
    for (const auto& c : cases) {
        TSourceStreamInfo source = SourceOf(640, 480, c.AverageNum, c.AverageDen);
        source.NominalRateNum = c.NominalNum;
        source.NominalRateDen = c.NominalDen;
        TOptionValues v = Values("MPEG-II Movie (*.mpg)", source);
        v.cmbFrameRate.Text = QStringLiteral("Auto");
        const std::string line = Build(v, source).Options.toStdString();
        EXPECT_NE(line.find(c.Expected), std::string::npos) << c.AverageNum << "/" << c.AverageDen << ": " << line;
    }
}

// Past a disc target's video bit rate limits the encoder would not open.
TEST_F(OptionStringTest, DiscBitRatesStayWithinTheTargetsLimits)
{
    // The VCD rows show a fixed rate: 2000 and 800 both become 1150. SVCD and DVD have a ceiling,
    // so 3000 becomes 2516 and 9800 becomes 9000, while 1800 and 5000 pass unchanged. The MPEG-II
    // row has no disc target and keeps its 9800.
    const struct {
        const char* Desc;
        int Kbps;
        const char* Expected;
    } cases[] = {
        {"VCD Video (*.mpg)", 2000, " -b:v 1150k "},          {"VCD Video (*.mpg)", 800, " -b:v 1150k "},
        {"SVCD Video (*.mpg)", 3000, " -b:v 2516k "},         {"SVCD Video (*.mpg)", 1800, " -b:v 1800k "},
        {"DVD Video PAL Movie (*.mpg)", 9800, " -b:v 9000k "}, {"DVD Video PAL Movie (*.mpg)", 5000, " -b:v 5000k "},
        {"MPEG-II Movie (*.mpg)", 9800, " -b:v 9800k "},
    };
    for (const auto& c : cases) {
        const TSourceStreamInfo source = SourceOf(720, 576);
        TOptionValues v = Values(c.Desc, source);
        // The position is written straight to the field, not through SetPosition as in the volume
        // test, so the build itself has to apply the target's limits.
        v.trcBitRate.Position = c.Kbps;
        const AnsiString line = Build(v, source).Options;
        EXPECT_TRUE(line.contains(c.Expected)) << c.Desc << " " << c.Kbps << ": " << line.constData();
    }
}

TEST_F(OptionStringTest, KeepAspectLetterboxesWithScaleAndPad)
{
    {  // a wider source: bars above and below
        // 1280x720 is 16:9, and the 720x480 frame is shown at 4:3. The picture fills the width and
        // takes (4/3) / (16/9) = 0.75 of the height: 360 lines, leaving 120, so 60 above and 60
        // below. The sum uses the chosen 4:3, not the frame's own 720 / 480.
        const TSourceStreamInfo source = SourceOf(1280, 720);
        TOptionValues v = Values("MPEG-I Movie (*.mpg)", source);
        v.cmbFrameSize.Text = QStringLiteral("720x480");
        v.grpAspectRatio.ItemIndex = 1;  // 4:3
        v.chkKeepAspect = true;
        const TBuiltOutputOptions out = Build(v, source);
        EXPECT_EQ(out.VideoFilters, QStringLiteral("setdar=4:3,scale=720:360,pad=720:480:0:60:black"));
        EXPECT_TRUE(out.Options.endsWith(" -vf \"setdar=4:3,scale=720:360,pad=720:480:0:60:black\""));
    }
    {  // a narrower source: bars left and right
        // The same share the other way round: a 4:3 picture takes 0.75 of a 16:9 frame's width,
        // 540 of 720, and the 180 left over give an offset of 90 on the left.
        const TSourceStreamInfo source = SourceOf(640, 480);
        TOptionValues v = Values("DVD Video NTSC Movie (*.mpg)", source);
        v.chkKeepAspect = true;
        EXPECT_EQ(Build(v, source).VideoFilters, QStringLiteral("setdar=16:9,scale=540:480,pad=720:480:90:0:black"));
    }
    {  // equal aspects: nothing to pad
        // When the shapes agree, the switch must leave the chain as it is without it, with no pad
        // of zero width. The ratio is written with three decimals, so 640 / 480 reads 1.333.
        const TSourceStreamInfo source = SourceOf(640, 480);
        TOptionValues v = Values("MPEG-I Movie (*.mpg)", source);
        v.chkKeepAspect = true;
        EXPECT_EQ(Build(v, source).VideoFilters, QStringLiteral("setdar=1.333,scale=640:480"));
    }
}

TEST_F(OptionStringTest, AutoAspectComesFromTheTargetSize)
{
    const TSourceStreamInfo source = SourceOf(640, 480);
    TOptionValues v = Values("MPEG-II Movie (*.mpg)", source);
    // The size text carries a label after the numbers, which has to be ignored when the width and
    // height are read.
    v.cmbFrameSize.Text = QStringLiteral("720x576 (PAL)");
    const TBuiltOutputOptions out = Build(v, source);
    EXPECT_TRUE(out.Options.contains(" -aspect 1.250 ")) << out.Options.constData();
    EXPECT_EQ(out.VideoFilters, QStringLiteral("setdar=1.250,scale=720:576"));
    // The number behind the text stays exact: 720 / 576 is 1.25, while the line carries it as
    // 1.250.
    EXPECT_DOUBLE_EQ(out.TargetAspect, 1.25);
}

// A source is taken at the shape it is shown at: "Auto" with the source's
// own size writes that shape as its ratio, and the letterbox fits that
// shape. Square pixels (whose display aspect the decoder gives as a float)
// give the line they always gave.
TEST_F(OptionStringTest, ASourceKeepsTheShapeItIsShownAt)
{
    struct Case {
        const char* Desc;
        int Width, Height;
        // A float on purpose: 4.0f / 3 widened to double is about 4e-8 away from 4.0 / 3, so known
        // ratios have to be matched with a tolerance. A value of -1 means the shape is not known,
        // and the frame's own width over height is used.
        float Shown;
        bool Keep;
        const char* Aspect;  // the option's value
        const char* Chain;
    };
    // The rows at the source's own size show when a ratio is written as a name: 720x576 shown at
    // 4:3 gives "4:3", but 640x480 shown at 4:3 has square pixels and gives "1.333". In the DVD
    // rows the frame is 16:9 whatever the source is, so a 4:3 source is fitted to 540 of the 720
    // columns and a 16:9 one fills the frame.
    const Case cases[] = {
        {"MPEG-I Movie (*.mpg)", 720, 576, 16.0f / 9, false, "16:9", "setdar=16:9,scale=720:576"},
        {"MPEG-I Movie (*.mpg)", 720, 576, 4.0f / 3, false, "4:3", "setdar=4:3,scale=720:576"},
        {"MPEG-I Movie (*.mpg)", 720, 480, 4.0f / 3, true, "4:3", "setdar=4:3,scale=720:480"},
        {"MPEG-I Movie (*.mpg)", 704, 576, 2.21f, false, "221:100", "setdar=221:100,scale=858:576"},
        {"MPEG-I Movie (*.mpg)", 640, 480, 4.0f / 3, false, "1.333", "setdar=1.333,scale=640:480"},
        {"MPEG-I Movie (*.mpg)", 640, 480, -1.0f, false, "1.333", "setdar=1.333,scale=640:480"},
        {"DVD Video PAL Movie (*.mpg)", 720, 576, 4.0f / 3, true, "16:9",
         "setdar=16:9,scale=540:576,pad=720:576:90:0:black"},
        {"DVD Video PAL Movie (*.mpg)", 720, 576, 16.0f / 9, true, "16:9", "setdar=16:9,scale=720:576"},
        {"DVD Video NTSC Movie (*.mpg)", 720, 480, 4.0f / 3, true, "16:9",
         "setdar=16:9,scale=540:480,pad=720:480:90:0:black"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Desc << " " << c.Width << "x" << c.Height << " at " << c.Shown);
        TSourceStreamInfo source = SourceOf(c.Width, c.Height);
        source.DisplayAspect = c.Shown;
        TOptionValues v = Values(c.Desc, source);
        v.chkKeepAspect = c.Keep;
        const TBuiltOutputOptions out = Build(v, source);
        // The blank after the value makes the match cover the whole value, so a longer number that
        // merely starts the same way does not pass.
        EXPECT_TRUE(out.Options.contains(QByteArray(" -aspect ") + c.Aspect + ' ')) << out.Options.constData();
        EXPECT_EQ(out.VideoFilters.toStdString(), c.Chain);
    }

    // An edited job keeps the shape its source was added with.
    TSourceStreamInfo source = SourceOf(720, 576);
    source.DisplayAspect = 4.0f / 3;
    TOptionValues v = Values("DVD Video PAL Movie (*.mpg)", source);
    // Compared with the widened float, because the double 4.0 / 3 is too far from it for this
    // check.
    EXPECT_DOUBLE_EQ(v.SourceDisplayAspect, double(4.0f / 3));
    v.EditMode = true;
    v.chkKeepAspect = true;
    // The source now reports no shape, so the result shows which one is used. The kept 4:3 gives
    // 540 columns; the frame's own 1.25 would give about 506.
    source.DisplayAspect = -1.0;
    EXPECT_EQ(Build(v, source).VideoFilters.toStdString(), "setdar=16:9,scale=540:576,pad=720:576:90:0:black");
}

// MPEG-1 names its pixels' shape from a table whose widest is 1.48: a
// source whose own size needs pixels it cannot name within 3 % is scaled to
// the nearest width it can, keeping its height, letterbox included; what it
// can name stays as it is, and so do other codecs and chosen sizes. The
// file's shape is what the stored pixel shape gives.
TEST_F(OptionStringTest, MpegOneScalesASourceWhosePixelsItCannotName)
{
    // The last field is worked out as stored width over height, divided by the pixel's height over
    // its width from the MPEG-1 table. For 518x576 with 0.6735 that is about 1.335, close to the
    // wanted 4:3.
    struct Case {
        const char* Desc;
        int Width, Height;
        float Shown;
        const char* Size;  // null: the profile's "Original"
        int Aspect;        // grpAspectRatio: 0 Auto, 1 4:3, 2 16:9
        bool Keep;
        const char* Chain;
        double File;  // the shape the file shows
    };
    // At 576 lines a 4:3 picture is 768 square pixels wide; 768 * 0.6735 is 517.2, and the nearest
    // even width is 518. At 1080 lines it is 1440 * 1.2015 = 1730.2, so 1730, and the 16:9 picture
    // takes three quarters of the height: 810 lines with 135 above. The 720x576 row needs 0.9375
    // and the table's 0.9157 is 2.4 % away, so its size stays.
    const Case cases[] = {
        {"MPEG-I Movie (*.mpg)", 480, 576, 4.0f / 3, nullptr, 0, false, "setdar=4:3,scale=518:576", 518 / 576.0 / 0.6735},
        {"MPEG-I Movie (*.mpg)", 352, 576, 4.0f / 3, nullptr, 0, true, "setdar=4:3,scale=518:576", 518 / 576.0 / 0.6735},
        {"M1V Format no audio (*.m1v)", 480, 576, 4.0f / 3, nullptr, 0, false, "setdar=4:3,scale=518:576",
         518 / 576.0 / 0.6735},
        {"MPEG-I Movie (*.mpg)", 1920, 1080, -1.0f, nullptr, 1, true, "setdar=4:3,scale=1730:810,pad=1730:1080:0:135:black",
         1730 / 1080.0 / 1.2015},
        // Within 3 %: as it was, the file a little off.
        {"MPEG-I Movie (*.mpg)", 720, 576, 4.0f / 3, nullptr, 0, false, "setdar=4:3,scale=720:576", 720 / 576.0 / 0.9157},
        {"MPEG-I Movie (*.mpg)", 640, 480, -1.0f, nullptr, 0, false, "setdar=1.333,scale=640:480", 640 / 480.0},
        // Another codec, or a size the user chose, keeps its size.
        {"MPEG-II Movie (*.mpg)", 480, 576, 4.0f / 3, nullptr, 0, false, "setdar=4:3,scale=480:576", 4.0 / 3},
        {"MPEG-I Movie (*.mpg)", 640, 480, -1.0f, "480x576", 1, false, "setdar=4:3,scale=480:576", 480 / 576.0 / 0.6735},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Desc << " " << c.Width << "x" << c.Height << " at " << c.Shown << " size "
                                        << (c.Size ? c.Size : "Original") << " aspect " << c.Aspect);
        TSourceStreamInfo source = SourceOf(c.Width, c.Height);
        source.DisplayAspect = c.Shown;
        TOptionValues v = Values(c.Desc, source);
        // A null size leaves the box as the profile filled it. Setting a size, even one the table
        // cannot serve, counts as the user's choice and switches the rescaling off.
        if (c.Size != nullptr)
            v.cmbFrameSize.Text = QString::fromLatin1(c.Size);
        v.grpAspectRatio.ItemIndex = c.Aspect;
        v.chkKeepAspect = c.Keep;
        const TBuiltOutputOptions out = Build(v, source);
        EXPECT_EQ(out.VideoFilters.toStdString(), c.Chain);
        // One part in a thousand absorbs rounding but still tells the file's 1.365 in the 720x576
        // row from the 1.333 that was asked for.
        EXPECT_NEAR(out.FileAspect, c.File, c.File * 1e-3);
    }
}

TEST_F(OptionStringTest, AnEmptyChainGivesNoVideoFilterOption)
{
    const TSourceStreamInfo source = SourceOf(640, 480);
    TOptionValues v = Values("MPEG-I Movie (*.mpg)", source);
    // The disabled size box takes away the scale and the hidden aspect group takes away both
    // setdar and -aspect. With nothing left in the chain the -vf option must go too, since an
    // empty filter argument would be left behind otherwise.
    v.cmbFrameSize.Enabled = false;
    v.grpAspectRatio.Visible = false;
    const TBuiltOutputOptions out = Build(v, source);
    EXPECT_TRUE(out.VideoFilters.isEmpty());
    EXPECT_EQ(out.Options.toStdString(),
              " -f mpeg -c:v mpeg1video -r 25/1 -b:v 1024k -c:a mp2 -ac 2 -ar 44100 -b:a 128k -sameq");
}

TEST_F(OptionStringTest, VolumeOnlyWhenAdjustedAndNotNormal)
{
    const TSourceStreamInfo source = SourceOf(640, 480);
    // 256 is the normal volume, so it writes nothing even with the box checked, and 300 writes
    // nothing with the box clear. Zero is a real setting and is written; it must not be taken for
    // "not set".
    const struct {
        int Volume;
        bool Checked;
        bool Expected;
    } cases[] = {{256, true, false}, {300, false, false}, {300, true, true}, {0, true, true}};
    for (const auto& c : cases) {
        TOptionValues v = Values("MPEG-I Movie (*.mpg)", source);
        v.trcVolume.SetPosition(c.Volume);
        v.chkAudioVolume = c.Checked;
        const AnsiString line = Build(v, source).Options;
        EXPECT_EQ(line.contains(" -vol "), c.Expected) << line.constData();
        if (c.Expected) {
            // The surrounding options pin the place as well: the volume follows the audio bit rate
            // and comes before -sameq.
            EXPECT_TRUE(line.contains(" -b:a 128k -vol " + AnsiString::number(c.Volume) + " -sameq"))
                << line.constData();
        }
    }
}

TEST_F(OptionStringTest, AudioCodecAndChannelRules)
{
    const TSourceStreamInfo source = SourceOf(640, 480);
    // Channels are cut to what the codec is allowed here: six become two for mp2 and stay six for
    // ac3 and PCM, and four become two for Vorbis. The 3gp format brings the rate down to 8000,
    // and mp3 in it goes to mono while AAC stays stereo. The experimental switch goes with the
    // encoder named aac and is absent with libfaac.
    const struct {
        const char* Codec;
        const char* Channels;
        const char* Format;  // empty: the profile's own
        const char* AacEncoder;
        const char* Audio;   // the audio options of the line
    } cases[] = {
        {"None", "2 Stereo", "", "aac", " -ac 2 -ar 44100 -b:a 128k"},
        {"AAC", "2 Stereo", "", "aac", " -astrict experimental -c:a aac -ac 2 -ar 44100 -b:a 128k"},
        {"AAC", "2 Stereo", "", "libfaac", " -c:a libfaac -ac 2 -ar 44100 -b:a 128k"},
        {"mp3", "2 Stereo", "3gp", "aac", " -c:a libmp3lame -ac 1 -ar 8000 -b:a 128k"},
        {"AAC", "2 Stereo", "3gp", "aac", " -astrict experimental -c:a aac -ac 2 -ar 8000 -b:a 128k"},
        {"mp2", "6 Surround 5.1", "", "aac", " -c:a mp2 -ac 2 -ar 44100 -b:a 128k"},
        {"ac3", "6 Surround 5.1", "", "aac", " -c:a ac3 -ac 6 -ar 44100 -b:a 128k"},
        {"PCM", "6 Surround 5.1", "", "aac", " -c:a pcm_s16le -ac 6 -ar 44100 -b:a 128k"},
        {"Vorbis", "4 Dolby", "", "aac", " -c:a libvorbis -ac 2 -ar 44100 -b:a 128k"},
    };
    for (const auto& c : cases) {
        // Fresh values for each row, because a format set by one row would otherwise carry over
        // into the next, whose empty entry means the profile's own.
        TOptionValues v = Values("MPEG-II Movie (*.mpg)", source);
        v.cmbAudioCodec.Text = QString::fromUtf8(c.Codec);
        v.cmbAudioChannels.Text = QString::fromUtf8(c.Channels);
        if (*c.Format)
            v.CommandOutput = QString::fromUtf8(c.Format);
        TBuildEnvironment environment = TestEnvironment();
        environment.AacEncoderName = QString::fromUtf8(c.AacEncoder);
        const AnsiString line = Build(v, source, environment).Options;
        // Joined to the video bit rate in front and -sameq behind, so an extra audio option
        // anywhere between them makes the row fail.
        const AnsiString expected = AnsiString(" -b:v 2000k") + c.Audio + " -sameq";
        EXPECT_TRUE(line.contains(expected)) << c.Codec << " " << c.Format << ": " << line.constData();
        // This holds for the "None" codec too: it drops the -c:a option but does not turn the
        // sound off.
        EXPECT_FALSE(line.contains(" -an")) << line.constData();
    }
}

TEST_F(OptionStringTest, FlvWithX264BecomesF4vWithLevelAndThreads)
{
    const TSourceStreamInfo source = SourceOf(640, 480);
    TOptionValues v = Values("MPEG-I Movie (*.mpg)", source);
    // The extension and the container are separate fields, and both are set to flv here. With X264
    // the extension changes to .f4v while -f stays flv.
    v.DescExtension = QStringLiteral("*.flv");
    v.CommandOutput = QStringLiteral("flv");
    v.cmbVideoCodec.Text = QStringLiteral("X264");
    const TBuiltOutputOptions out = Build(v, source);
    EXPECT_EQ(out.Extension, QStringLiteral(".f4v"));
    // The level 31 comes from the loaded profile. The same profile with its own mpeg1video codec
    // writes no -level, so the codec decides whether the value is used.
    EXPECT_TRUE(out.Options.startsWith(" -f flv -c:v libx264 -aspect 1.333 -r 25/1 -b:v 1024k -level 31 -c:a mp2"))
        << out.Options.constData();
    EXPECT_TRUE(out.Options.contains(" -sameq -threads 4 -vf ")) << out.Options.constData();

    // With one processor the option is left out altogether; it is not written as one thread.
    TBuildEnvironment single = TestEnvironment();
    single.ProcessorCount = 1;
    EXPECT_FALSE(Build(v, source, single).Options.contains("-threads"));
}

TEST_F(OptionStringTest, DivxTagAndPresetFile)
{
    const TSourceStreamInfo source = SourceOf(640, 480);
    TOptionValues v = Values("MPEG-I Movie (*.mpg)", source);
    v.cmbVideoCodec.Text = QStringLiteral("DivX");
    // Given in lower case and expected in upper case, since the build converts the tag. The tag
    // options also go in front of -f, ahead of the other video options.
    v.VideoTag = QStringLiteral("dx50");
    v.VideoPreset = QStringLiteral("/presets/my preset.ffpreset");
    TBuildEnvironment environment = TestEnvironment();
    // The check is a function in the environment, so no such file has to exist on disk. The blank
    // in the name shows why the path must be quoted in the line.
    environment.FileExists = [](const QString& name) { return name == QLatin1String("/presets/my preset.ffpreset"); };
    const AnsiString line = Build(v, source, environment).Options;
    EXPECT_TRUE(line.startsWith(" -vstrict unofficial -tag:v DX50 -f mpeg -c:v mpeg4 -aspect 1.333 -r 25/1 -b:v 1024k"
                                " -fpre \"/presets/my preset.ffpreset\" -c:a mp2"))
        << line.constData();
    // A preset that is not found is dropped, and the line is still built without it.
    environment.FileExists = [](const QString&) { return false; };
    EXPECT_FALSE(Build(v, source, environment).Options.contains("-fpre"));
}

TEST_F(OptionStringTest, TvSystemPrefixesTheTarget)
{
    const TSourceStreamInfo source = SourceOf(720, 576);
    TOptionValues v = Values("DVD Video PAL Movie (*.mpg)", source);
    // The group's index decides the prefix, not the profile's name: a PAL profile set to index 1
    // gives ntsc-dvd.
    v.grpNorm.ItemIndex = 1;
    EXPECT_TRUE(Build(v, source).Options.startsWith(" -target ntsc-dvd -f dvd "));
    // The index is still 1 here, so it is the visibility that removes the prefix.
    v.grpNorm.Visible = false;
    EXPECT_TRUE(Build(v, source).Options.startsWith(" -target dvd -f dvd "));
}

TEST_F(OptionStringTest, AnAudioOnlySourceLeavesOutWhatItLacks)
{
    TSourceStreamInfo source;  // no video stream: every picture value is unknown
    source.FileName = QStringLiteral("/music/song.mp3");
    TOptionValues v = Values("MPEG-I Movie (*.mpg)", source);
    // Setting the text alone changes no bit rate; the call that follows brings in the 768k.
    // Because this quality is not "Same as source", the line also ends without -sameq.
    v.cmbQuality.Text = QStringLiteral("2. Normal Quality  Video:768kbps /Audio:128kbps");
    ApplyQualityPreset(v, Root());  // its rate is "Auto"
    // Fitting a picture needs its width and height, and this source has neither, so the switch has
    // to be ignored.
    v.chkKeepAspect = true;
    const TBuiltOutputOptions out = Build(v, source);
    EXPECT_EQ(out.Options.toStdString(), " -f mpeg -c:v mpeg1video -b:v 768k -c:a mp2 -ac 2 -ar 44100 -b:a 128k");
    // Unknown values are held as -1, and this catches one that is written into the line as if it
    // were a number.
    EXPECT_FALSE(out.Options.contains("-1"));
    EXPECT_TRUE(out.VideoFilters.isEmpty());
}

TEST_F(OptionStringTest, FilterChainOrder)
{
    const TSourceStreamInfo source = SourceOf(640, 480);
    TOptionValues v = Values("MPEG-I Movie (*.mpg)", source);
    // "XY Flip" is written as two filters, vflip first. Both flips come before the turn, and the
    // colour filters come last, after the display aspect is set.
    v.FlipText = QStringLiteral("XY Flip");
    v.RotateText = QStringLiteral("Right");
    v.BrightnessOn = true;
    v.Brightness = -20;
    v.ContrastOn = true;
    // Brightness and contrast share one nativeeq filter, in that order, so either one being on is
    // enough to write it. Saturation is the second number of nativehue, with 0 in the first place.
    v.Contrast = 30;
    v.SaturationOn = true;
    v.Saturation = 50;
    // A quarter turn sets the display aspect after it: the turned picture's.
    EXPECT_EQ(Build(v, source).VideoFilters,
              QStringLiteral("scale=640:480,vflip,hflip,rotate=90,setdar=480:640,nativeeq=-20:30,nativehue=0:50"));
    v.FlipText = QStringLiteral("Vertical Flip");
    v.RotateText = QStringLiteral("Left");
    // The value -20 is still stored, but a switch that is off makes its half of the pair 0: the
    // filter becomes 0:30.
    v.BrightnessOn = false;
    v.SaturationOn = false;
    const TBuiltOutputOptions out = Build(v, source);
    EXPECT_EQ(out.VideoFilters, QStringLiteral("scale=640:480,vflip,rotate=-90,setdar=480:640,nativeeq=0:30"));
    EXPECT_TRUE(out.Options.contains(" -aspect 480:640 ")) << out.Options.toStdString();
    // Without a turn the display aspect goes back to the front of the chain and is the target's
    // own 1.333 again.
    v.RotateText.clear();
    EXPECT_EQ(Build(v, source).VideoFilters, QStringLiteral("setdar=1.333,scale=640:480,vflip,nativeeq=0:30"));
}

// A turned picture keeps its true shape. Outside a disc the output is the
// turned frame flagged with the turned aspect (a chosen aspect turns with
// it); a disc keeps its frame and aspect, the picture fitted inside with
// black borders at its own shape.
TEST_F(OptionStringTest, ATurnedPictureKeepsItsShape)
{
    const TSourceStreamInfo wide = SourceOf(1280, 720);
    TOptionValues v = Values("MPEG-II Movie (*.mpg)", wide);
    v.RotateText = QStringLiteral("Right");
    TBuiltOutputOptions out = Build(v, wide);
    EXPECT_EQ(out.VideoFilters, QStringLiteral("scale=1280:720,rotate=90,setdar=720:1280"));
    EXPECT_TRUE(out.Options.contains(" -aspect 720:1280 ")) << out.Options.toStdString();
    // The index is looked up by text because the list differs between profiles: the MPEG ones
    // start with "Auto" and the DVD ones do not.
    v.grpAspectRatio.ItemIndex = int(v.grpAspectRatio.Items.indexOf(QStringLiteral("16:9")));
    EXPECT_EQ(Build(v, wide).VideoFilters, QStringLiteral("scale=1280:720,rotate=90,setdar=9:16"));

    struct Case {
        const char* Desc;
        int Norm;          // 0 PAL, 1 NTSC
        const char* Aspect;
        const char* Chain;
    };
    // 16:9 turned is 9:16; in a 4:3 frame it takes 27/64 of the width, in
    // a 16:9 frame 81/256.
    const Case cases[] = {
        {"VCD Video (*.mpg)", 1, "4:3", "rotate=90,scale=148:240,pad=352:240:102:0:black,setdar=4:3"},
        {"SVCD Video (*.mpg)", 0, "4:3", "rotate=90,scale=202:576,pad=480:576:138:0:black,setdar=4:3"},
        {"DVD Video PAL Movie (*.mpg)", 0, "16:9", "rotate=90,scale=228:576,pad=720:576:246:0:black,setdar=16:9"},
        {"DVD Video NTSC Movie (*.mpg)", 1, "4:3", "rotate=90,scale=304:480,pad=720:480:208:0:black,setdar=4:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Desc);
        TOptionValues d = Values(c.Desc, wide);
        d.grpNorm.ItemIndex = c.Norm;
        // Has to follow the new index, since it is this call that sets the frame size of the
        // chosen norm.
        ApplyTvType(d);
        d.grpAspectRatio.ItemIndex = int(d.grpAspectRatio.Items.indexOf(QString::fromLatin1(c.Aspect)));
        // Stops here if the profile does not offer the aspect; the index would be -1 and the
        // comparisons below would say little about the turn.
        ASSERT_GE(d.grpAspectRatio.ItemIndex, 0);
        d.RotateText = QStringLiteral("Right");
        out = Build(d, wide);
        EXPECT_EQ(out.VideoFilters, QString::fromLatin1(c.Chain));
        EXPECT_TRUE(out.Options.contains(QStringLiteral(" -aspect %1 ").arg(QString::fromLatin1(c.Aspect)).toUtf8()))
            << out.Options.toStdString();
        // The other direction changes the sign of the angle and nothing else, because the borders
        // depend on the turned shape alone.
        d.RotateText = QStringLiteral("Left");
        EXPECT_EQ(Build(d, wide).VideoFilters, QString::fromLatin1(c.Chain).replace(QStringLiteral("rotate=90"),
                                                                                   QStringLiteral("rotate=-90")));
    }
    // A tall source turned is wide: bordered above and below instead.
    const TSourceStreamInfo tall = SourceOf(720, 1280);
    TOptionValues d = Values("DVD Video PAL Movie (*.mpg)", tall);
    d.grpAspectRatio.ItemIndex = int(d.grpAspectRatio.Items.indexOf(QStringLiteral("4:3")));
    d.RotateText = QStringLiteral("Left");
    EXPECT_EQ(Build(d, tall).VideoFilters, QStringLiteral("rotate=-90,scale=720:432,pad=720:576:0:72:black,setdar=4:3"));
}

TEST_F(OptionStringTest, UserPaddingAndCropWhenKeepAspectDidNotPad)
{
    const TSourceStreamInfo source = SourceOf(640, 480);
    TOptionValues v = Values("MPEG-I Movie (*.mpg)", source);
    v.PadOn = true;
    // The bars are inside the target size: 480 - 40 - 40 leaves 400 lines for the scaled picture,
    // and the pad brings the frame back to 480. The crop stands between the two, so it is applied
    // before the bars are added.
    v.PadTop = v.PadBottom = 40;
    v.CropOn = true;
    v.CropFilter = QStringLiteral("crop=600:440");
    const TBuiltOutputOptions out = Build(v, source);
    EXPECT_EQ(out.VideoFilters, QStringLiteral("setdar=1.333,scale=640:400,crop=600:440,pad=640:480:0:40:black"));
    // The pad is also returned by itself, and has to be the same text as the one in the chain.
    EXPECT_EQ(out.PadFilter, QStringLiteral("pad=640:480:0:40:black"));
}

TEST_F(OptionStringTest, JoinFileNameAndEditMode)
{
    const TSourceStreamInfo source = SourceOf(640, 480);
    TOptionValues v = Values("MPEG-I Movie (*.mpg)", source);
    v.JoinMode = true;
    v.OutputFileName = QStringLiteral("/out/a.mpg");
    TBuiltOutputOptions out = Build(v, source);
    EXPECT_TRUE(out.Join);
    EXPECT_EQ(out.FileName, QStringLiteral("/out/a.mpg"));
    // In edit mode the join switch stays off, and the source aspect is the dialog's.
    v.EditMode = true;
    // These differ from the source's 640x480, so 1.778 and not 1.333 proves which of the two sizes
    // was used.
    v.SourceWidth = 1280;
    v.SourceHeight = 720;
    out = Build(v, source);
    EXPECT_FALSE(out.Join);
    EXPECT_DOUBLE_EQ(out.SourceAspect, 1280.0 / 720.0);
}

TEST_F(OptionStringTest, ResetInputOptionsTakesTheForcedFormatAndClearsTheFilters)
{
    TSourceStreamInfo source = SourceOf(640, 480);
    source.ForcedFormat = QStringLiteral("rawvideo");
    // No profile is loaded: the reset changes the values it is given and takes the file name and
    // the format from the source.
    TOptionValues v;
    v.BrightnessOn = v.PadOn = v.CropOn = true;
    v.Saturation = 40;
    v.CropFilter = QStringLiteral("crop=1:1");
    const TBuiltInputOptions input = ResetInputOptions(v, source);
    EXPECT_EQ(input.FileName, QStringLiteral("/videos/in.avi"));
    // The option starts with a blank, as the output options do, so it can be joined to other text.
    EXPECT_EQ(input.Options, AnsiString(" -f rawvideo"));
    EXPECT_FALSE(v.BrightnessOn || v.PadOn || v.CropOn);
    EXPECT_EQ(v.Saturation, 0);
    EXPECT_TRUE(v.CropFilter.isEmpty());
    // Without a forced format there is nothing to write, and the options are empty.
    EXPECT_TRUE(ResetInputOptions(v, SourceOf(1, 1)).Options.isEmpty());
}

// A plain test without the fixture, as these helpers work on text and numbers and need no profile
// document.
TEST(OptionStringHelpersTest, PadScaleAndAspectValues)
{
    // The first four arguments are top, bottom, left and right. The filter states the full frame
    // and then the left and top offsets, so 60 on top gives 0:60 and 90 on the left gives 90:0.
    EXPECT_EQ(BuildPadFilter(60, 60, 0, 0, QStringLiteral("720x480"), 0, 0), QStringLiteral("pad=720:480:0:60:black"));
    // "Original" holds no numbers, so the frame is taken from the last two arguments.
    EXPECT_EQ(BuildPadFilter(0, 0, 90, 90, QStringLiteral("Original"), 720, 480),
              QStringLiteral("pad=720:480:90:0:black"));
    EXPECT_EQ(BuildPadFilter(0, 0, 0, 0, QStringLiteral("720x480"), 0, 0), QString());
    // The two numbers are the total padding across and down: 480 - 120 = 360, and the width is
    // unchanged.
    EXPECT_EQ(BuildScaleSize(QStringLiteral("720x480"), 0, 120), QStringLiteral("720:360"));
    EXPECT_DOUBLE_EQ(AspectRatioValue(QStringLiteral("16:9")), 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(AspectRatioValue(QStringLiteral(" 4 : 3 ")), 4.0 / 3.0);
    // A zero divisor gives 0 and not infinity, so a caller can tell that there is no usable ratio.
    EXPECT_DOUBLE_EQ(AspectRatioValue(QStringLiteral("4:0")), 0.0);
    EXPECT_GE(ProcessorCount(), 1);
}

}  // namespace
