/*
 * Checks how the dialog's values are filled from the video profiles in the XML document. Selecting
 * a profile, as when the dialog opens, also applies its quality, while picking a format from the
 * list loads the profile's own list values and leaves the quality waiting to be applied. Later
 * steps work on the same values, so the tests follow one set through several loads, qualities and
 * TV types and look at what changes, what stays and what must not be left behind.
 */
#include <gtest/gtest.h>

#include "app/OptionValues.h"

namespace {

class OptionValuesTest : public ::testing::Test {
protected:
    // The name is in upper case here and in lower case in the option string tests, so the lookup
    // has to accept both.
    static void SetUpTestSuite() { FDocument = LoadProfilesFromResource(QStringLiteral("VIDEO")); }
    static void TearDownTestSuite() { FDocument = QDomDocument(); }

    TXMLRootType Root() const { return Getroot(FDocument); }
    // A dialog opened to add a 640 x 480 file, then given another format.
    TOptionValues Opened() const
    {
        TOptionValues v;
        SelectProfile(v, Root(), QStringLiteral("mpeg_v"), QStringLiteral("MPEG-I Movie (*.mpg)"), 640, 480);
        return v;
    }
    // Sets the box and loads the profile, but does not apply the quality the box then shows. Tests
    // that need the quality's values call ApplyQualityPreset themselves.
    void PickFormat(TOptionValues& v, const QString& desc) const
    {
        v.cmbFormats.Text = desc;
        LoadProfile(v, Root(), desc);
    }

    static inline QDomDocument FDocument;
};

TEST_F(OptionValuesTest, FormatListHoldsTheEightProfilesInOrder)
{
    const TOptionValues v = Opened();
    // The lists are compared whole, so a profile that is added, renamed or moved in the document
    // shows up here.
    EXPECT_EQ(v.cmbFormats.Items,
              QStringList({"MPEG-I Movie (*.mpg)", "MPEG-II Movie (*.mpg)", "M1V Format no audio (*.m1v)",
                           "M2V Format no audio (*.m2v)", "VCD Video (*.mpg)", "SVCD Video (*.mpg)",
                           "DVD Video NTSC Movie (*.mpg)", "DVD Video PAL Movie (*.mpg)"}));
    EXPECT_EQ(v.cmbFormats.Text, QStringLiteral("MPEG-I Movie (*.mpg)"));
    EXPECT_EQ(v.cmbQuality.Text, QStringLiteral("Same as source"));
    EXPECT_EQ(v.cmbQuality.Items.size(), 6);
    EXPECT_EQ(v.cmbFrameSize.Text, QStringLiteral("Original"));
    EXPECT_EQ(v.cmbFrameRate.Text, QStringLiteral("Auto"));  // "Same as source": the source's rate
    EXPECT_EQ(v.grpAspectRatio.Items, QStringList({"Auto", "4:3", "16:9"}));
    EXPECT_EQ(v.grpAspectRatio.SelectedText(), QStringLiteral("Auto"));
    EXPECT_EQ(v.trcBitRate.Position, 1024);
    EXPECT_EQ(v.trcAudioBitrate.Position, 128);
    EXPECT_EQ(v.cmbAudioChannels.Items, QStringList({"2 Stereo", "1 Mono"}));
    EXPECT_FALSE(v.grpNorm.Visible);
    EXPECT_EQ(v.DescExtension, QStringLiteral("*.mpg"));
    EXPECT_EQ(v.CommandOutput, QStringLiteral("mpeg"));
    EXPECT_EQ(v.DisableAudio, QStringLiteral("No"));
    // The level is loaded although this profile's own codec is MPEG-1; it waits in the values for
    // a codec that uses it.
    EXPECT_EQ(v.Level, QStringLiteral("31"));
    EXPECT_EQ(v.SourceWidth, 640);
}

TEST_F(OptionValuesTest, DvdNtscSelected)
{
    TOptionValues v = Opened();
    // Selected over values that already hold another profile, so what is checked below has
    // replaced the earlier contents, such as the "Auto" entry of the aspect list.
    SelectProfile(v, Root(), QStringLiteral("mpeg_v"), QStringLiteral("DVD Video NTSC Movie (*.mpg)"), 640, 480);
    EXPECT_EQ(v.grpAspectRatio.Items, QStringList({"4:3", "16:9"}));
    EXPECT_EQ(v.grpAspectRatio.SelectedText(), QStringLiteral("16:9"));
    EXPECT_TRUE(v.grpNorm.Visible);
    // The TV type is shown but locked for this profile, while the VCD profile lets the user change
    // it.
    EXPECT_FALSE(v.grpNorm.Enabled);
    EXPECT_EQ(v.grpNorm.ItemIndex, 1);  // NTSC
    EXPECT_FALSE(v.cmbFrameRate.Enabled);
    EXPECT_EQ(v.cmbFrameRate.Text, QStringLiteral("Auto"));  // set by "3. High"
    EXPECT_EQ(v.cmbQuality.Text, QStringLiteral("3. High"));
    // The slider reaches the profile's own 8000 kbit/s instead of stopping at 5000.
    EXPECT_EQ(v.trcBitRate.Max, 8000);
    EXPECT_EQ(v.trcBitRate.Position, 8000);
    EXPECT_EQ(v.cmbAudioChannels.Items, QStringList({"2 Stereo", "6 Surround 5.1", "4 Dolby"}));
    EXPECT_EQ(v.cmbAudioSampleRate.Text, QStringLiteral("48000"));
    EXPECT_EQ(v.trcAudioBitrate.Position, 448);

    v.cmbQuality.Text = QStringLiteral("2. Medium");
    // Changing the text is not enough; the bit rate moves from 8000 to 5000 through this call.
    ApplyQualityPreset(v, Root());
    EXPECT_EQ(v.trcBitRate.Position, 5000);
}

TEST_F(OptionValuesTest, VcdSelected)
{
    TOptionValues v = Opened();
    SelectProfile(v, Root(), QStringLiteral("mpeg_v"), QStringLiteral("VCD Video (*.mpg)"), 640, 480);
    EXPECT_FALSE(v.cmbAudioChannels.Enabled);
    EXPECT_EQ(v.cmbAudioChannels.Text, QStringLiteral("2 Stereo"));
    EXPECT_TRUE(v.grpNorm.Visible && v.grpNorm.Enabled);
    EXPECT_EQ(v.grpNorm.ItemIndex, 1);
    EXPECT_EQ(v.cmbFrameRate.Text, QStringLiteral("Auto"));
    // The size belongs to index 1, NTSC; with PAL the same profile is at 352x288.
    EXPECT_EQ(v.cmbFrameSize.Text, QStringLiteral("352x240"));
    EXPECT_EQ(v.grpAspectRatio.SelectedText(), QStringLiteral("4:3"));
}

// A disc profile is at its standard's size for its TV type however it is
// reached: opened with it, chosen from the list, after a quality, and after
// the TV type is changed and changed back.
TEST_F(OptionValuesTest, EveryDiscProfileStaysAtItsStandardsSizeForItsTvType)
{
    struct Disc {
        const char* Desc;
        const char* Pal;
        const char* Ntsc;
    };
    const Disc discs[] = {{"VCD Video (*.mpg)", "352x288", "352x240"},
                          {"SVCD Video (*.mpg)", "480x576", "480x480"},
                          {"DVD Video NTSC Movie (*.mpg)", "720x576", "720x480"},
                          {"DVD Video PAL Movie (*.mpg)", "720x576", "720x480"}};
    for (const Disc& d : discs) {
        SCOPED_TRACE(d.Desc);
        // The expected size follows the index of the moment and not the profile's name, because a
        // DVD NTSC profile switched to PAL must go to 720x576.
        const auto standard = [&](const TOptionValues& v) {
            return QString::fromLatin1(v.grpNorm.ItemIndex == 0 ? d.Pal : d.Ntsc);
        };
        TOptionValues opened = Opened();
        SelectProfile(opened, Root(), QStringLiteral("mpeg_v"), QString::fromLatin1(d.Desc), 640, 480);
        // Needed before the comparison: the helper takes any index other than 0 as NTSC, so an
        // unset -1 would be judged by the wrong size.
        ASSERT_TRUE(opened.grpNorm.ItemIndex == 0 || opened.grpNorm.ItemIndex == 1);
        EXPECT_EQ(opened.cmbFrameSize.Text, standard(opened));

        TOptionValues picked = Opened();
        PickFormat(picked, QString::fromLatin1(d.Desc));
        EXPECT_EQ(picked.cmbFrameSize.Text, standard(picked));
        // The const view keeps the range loop from detaching the shared Qt list and copying it.
        for (const String& quality : std::as_const(picked.cmbQuality.Items)) {
            picked.cmbQuality.Text = quality;
            ApplyQualityPreset(picked, Root());
            EXPECT_EQ(picked.cmbFrameSize.Text, standard(picked)) << quality.toStdString();
        }
        // Saved first, because the loop overwrites the index. With an own index of 1 the loop goes
        // to 0 and back to 1, which shows that the first change leaves nothing behind.
        const int own = picked.grpNorm.ItemIndex;
        for (int norm : {1 - own, own}) {
            picked.grpNorm.ItemIndex = norm;
            ApplyTvType(picked);
            EXPECT_EQ(picked.cmbFrameSize.Text, standard(picked)) << norm;
        }
    }
}

TEST_F(OptionValuesTest, M1vLoadedFromTheListHasNoAudioValues)
{
    TOptionValues v = Opened();
    // Set before the load and different from the 128 the dialog opened with, so finding 96
    // afterwards proves that a profile without audio leaves the slider alone, while the rate and
    // channel lists are emptied.
    v.trcAudioBitrate.SetPosition(96);
    PickFormat(v, QStringLiteral("M1V Format no audio (*.m1v)"));
    EXPECT_EQ(v.cmbAudioCodec.Text, QStringLiteral("None"));
    EXPECT_TRUE(v.cmbAudioSampleRate.Text.isEmpty() && v.cmbAudioSampleRate.Items.isEmpty());
    EXPECT_TRUE(v.cmbAudioChannels.Text.isEmpty() && v.cmbAudioChannels.Items.isEmpty());
    EXPECT_EQ(v.trcAudioBitrate.Position, 96);
    // The text is kept as loaded: "No" for the MPEG-I profile and "yes" here, so code that
    // compares it must not count on one spelling.
    EXPECT_EQ(v.DisableAudio, QStringLiteral("yes"));
    EXPECT_EQ(v.CommandOutput, QStringLiteral("mpeg1video"));
    EXPECT_EQ(v.DescExtension, QStringLiteral("*.m1v"));
}

TEST_F(OptionValuesTest, PickingAFormatKeepsItsListValuesUntilAQualityIsChosen)
{
    TOptionValues v = Opened();
    PickFormat(v, QStringLiteral("SVCD Video (*.mpg)"));
    EXPECT_EQ(v.cmbQuality.Text, QStringLiteral("6. High Quality  Video:2500kbps /Audio:224kbps"));
    // The box already names a quality, but the rate is still the 2000 of the profile's list.
    // Applying it gives 2600, not the 2500 in the label, so the number does not come from the
    // label's text.
    EXPECT_EQ(v.trcBitRate.Position, 2000);
    EXPECT_EQ(v.cmbFrameRate.Text, QStringLiteral("29.97"));
    ApplyQualityPreset(v, Root());
    EXPECT_EQ(v.trcBitRate.Position, 2600);
    EXPECT_EQ(v.cmbFrameRate.Text, QStringLiteral("Auto"));
    // "Same as source" gives the lists' bit rates, whatever was chosen
    // before, and the source's rate.
    v.cmbQuality.Text = QStringLiteral("Same as source");
    // 1234 and "25" are values the profile does not supply, so they show whether the call below
    // replaces them.
    v.trcBitRate.SetPosition(1234);
    v.cmbFrameRate.Text = QStringLiteral("25");
    ApplyQualityPreset(v, Root());
    EXPECT_EQ(v.trcBitRate.Position, 2000);
    EXPECT_EQ(v.cmbFrameRate.Text, QStringLiteral("Auto"));
    // A disabled quality box applies nothing.
    v.trcBitRate.SetPosition(1234);
    v.cmbQuality.Text = QStringLiteral("7. SuperB Quality  Video:3000kbps /Audio:224kbps");
    // The quality text is a different one, so it is the disabled box alone that keeps 1234 in
    // place.
    v.cmbQuality.Enabled = false;
    ApplyQualityPreset(v, Root());
    EXPECT_EQ(v.trcBitRate.Position, 1234);
}

TEST_F(OptionValuesTest, NothingLeaksFromTheProfileLoadedBefore)
{
    TOptionValues v = Opened();
    PickFormat(v, QStringLiteral("DVD Video PAL Movie (*.mpg)"));
    // The DVD profile locks the frame rate. The next load has to unlock it again and hide the TV
    // type, or the MPEG-II profile would keep a disc's limits.
    EXPECT_FALSE(v.cmbFrameRate.Enabled);
    PickFormat(v, QStringLiteral("MPEG-II Movie (*.mpg)"));
    EXPECT_TRUE(v.cmbFrameRate.Enabled);
    EXPECT_FALSE(v.grpNorm.Visible);
    EXPECT_EQ(v.trcBitRate.Position, 2000);
}

TEST_F(OptionValuesTest, DescriptionsOutsideTheDocument)
{
    TOptionValues v = Opened();
    // A copy taken before the load, to tell the values that stay from those that are cleared.
    const TOptionValues before = v;
    LoadProfile(v, Root(), QStringLiteral("abc"));
    // The extension is still cut from the description when no profile matches: "MPEG-I Movie
    // (*.mpg)" gives "*.mpg", and "abc", which has no bracket, loses its last character. The
    // quality and the bit rate stay as they were, but the output format is emptied.
    EXPECT_EQ(v.DescExtension, QStringLiteral("ab"));
    EXPECT_EQ(v.ProfileDesc, QStringLiteral("abc"));
    EXPECT_EQ(v.cmbQuality.Text, before.cmbQuality.Text);
    EXPECT_EQ(v.trcBitRate.Position, before.trcBitRate.Position);
    EXPECT_TRUE(v.CommandOutput.isEmpty());
    // The search is exact: the same description in another case finds no profile and gives a null
    // node.
    EXPECT_TRUE(FindProfileByDesc(Root(), QStringLiteral("mpeg-i movie (*.mpg)")).IsNull());

    LoadProfile(v, Root(), QStringLiteral("MP3 Audio (*.mp3)"));
    // An audio description has no picture settings, so these boxes say "N/A" and do not keep the
    // size and codec loaded before.
    EXPECT_EQ(v.cmbFrameSize.Text, QStringLiteral("N/A"));
    EXPECT_EQ(v.cmbVideoCodec.Text, QStringLiteral("N/A"));
}

}  // namespace
