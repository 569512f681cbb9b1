// The options dialog driven through its controls, offscreen, on a generated
// 640x480 25 fps clip: control states and option lines for every profile,
// the faults it mends, the batch rule and the filters it hands on.
#include <cmath>
#include <QKeyEvent>

#include "app/filters_u.h"
#include "tests/app/ProfileLineCases.h"
#include "tests/app/forms/DialogTestSupport.h"

namespace {

using namespace vorlane::test;

// Compares one combo box with its expected text, list, enabled and visible flags. These are EXPECT
// checks, so one run reports all mismatches of a box instead of stopping at the first.
void ExpectComboShows(TComboBox* box, const TComboBoxValues& v)
{
    // The same few checks serve eight boxes, so the failure message needs the box's name to tell
    // which one differs.
    SCOPED_TRACE(box->Name().toStdString());
    EXPECT_EQ(box->Text(), v.Text);
    // Gathered into one list so that a single comparison covers the number of entries, their order
    // and their texts.
    QStringList items;
    for (int i = 0; i < box->Items()->Count(); ++i)
        items << box->Items()->Strings(i);
    EXPECT_EQ(items, v.Items);
    EXPECT_EQ(box->Enabled(), v.Enabled);
    EXPECT_EQ(box->Visible(), v.Visible);
}

// Holds the open dialog against a computed set of values: the eight combo boxes, the two radio
// groups and the two bit rate sliders. The volume slider and the check boxes are not compared
// here, so a change to them has to be caught by another test.
void ExpectDialogShows(TfrmOption& d, const TOptionValues& v)
{
    ExpectComboShows(d.cmbFormats, v.cmbFormats);
    ExpectComboShows(d.cmbQuality, v.cmbQuality);
    ExpectComboShows(d.cmbFrameSize, v.cmbFrameSize);
    ExpectComboShows(d.cmbFrameRate, v.cmbFrameRate);
    ExpectComboShows(d.cmbVideoCodec, v.cmbVideoCodec);
    ExpectComboShows(d.cmbAudioCodec, v.cmbAudioCodec);
    ExpectComboShows(d.cmbAudioSampleRate, v.cmbAudioSampleRate);
    ExpectComboShows(d.cmbAudioChannels, v.cmbAudioChannels);
    // The pairs carry the address of the expected values, so the loop reads them in place and
    // copies no lists.
    for (auto [group, values] : {std::pair{d.grpAspectRatio, &v.grpAspectRatio}, std::pair{d.grpNorm, &v.grpNorm}}) {
        SCOPED_TRACE(group->Name().toStdString());
        EXPECT_EQ(group->ItemIndex(), values->ItemIndex);
        // Just the number of buttons is compared, not their captions; the DVD test below looks at
        // captions.
        EXPECT_EQ(group->ButtonCount(), values->Items.size());
        EXPECT_EQ(group->Enabled(), values->Enabled);
        EXPECT_EQ(group->Visible(), values->Visible);
    }
    for (auto [bar, values] : {std::pair{d.trcBitRate, &v.trcBitRate}, std::pair{d.trcAudioBitrate, &v.trcAudioBitrate}}) {
        SCOPED_TRACE(bar->Name().toStdString());
        EXPECT_EQ(bar->Position(), values->Position);
        EXPECT_EQ(bar->Max(), values->Max);
        EXPECT_EQ(bar->Enabled(), values->Enabled);
    }
}

// The profile document is read once for the suite and shared by its tests through Root(). The
// tests use it to compute expected values, so none of them may change it.
class OptionsDialogTest : public DialogTest {
protected:
    static void SetUpTestSuite() { FDocument = LoadProfilesFromResource(QStringLiteral("VIDEO")); }
    // Assigning an empty document lets go of the profiles when the suite ends, rather than at the
    // static destruction on program exit.
    static void TearDownTestSuite() { FDocument = QDomDocument(); }
    static TXMLRootType Root() { return Getroot(FDocument); }
    static inline QDomDocument FDocument;
};

// Checks a profile in two independent ways: the controls against what ValuesFor computes from the
// profile document, and the finished option line against the text stored in the case table. A
// mistake shared by the dialog and ValuesFor can still show up in the line.
TEST_F(OptionsDialogTest, EveryProfileShowsItsStatesAndBuildsItsLine)
{
    for (const TProfileLineCase& c : ProfileLineCases()) {
        if (c.SourceWidth != 640)
            continue;  // the clip is 640x480
        SCOPED_TRACE(testing::Message() << c.Desc << (c.Path == ppCombo ? " combo" : " preset"));
        // A new dialog for each case, so nothing a previous profile left in the controls can leak
        // into this one.
        auto dialog = Open("preview640.avi");
        const QString desc = QString::fromUtf8(c.Desc);
        // A profile can be reached in two ways, from the format list or as a preset by group and
        // name. The expected values below are asked for with the same c.Path, because the route is
        // one of their inputs.
        if (c.Path == ppCombo)
            ChooseItem(dialog->cmbFormats, desc);
        else
            dialog->SelectProfile(QStringLiteral("mpeg_v"), desc);
        // The states are compared before OK is clicked, the option line is read after it.
        ExpectDialogShows(*dialog, ValuesFor(Root(), desc, SourceOf(640, 480), c.Path));
        dialog->btnOk->Click();
        EXPECT_EQ(dialog->ModalResult(), mrOk);
        // Compared as std::string, which gtest prints as readable text when the lines differ.
        EXPECT_EQ(dialog->OutputOptions().Options.toStdString(), c.Line);
        EXPECT_EQ(dialog->OutputOptions().Extension.toStdString(), c.Extension);
        EXPECT_EQ(dialog->InputOptions().FileName, FixtureFile("preview640.avi"));
    }
}

// What goes into a job's option line, as the controls show it, and the line;
// the audio controls of a profile without audio go into none.
std::string OptionState(TfrmOption& d)
{
    // Builds the line straight from the current values, without clicking OK, so the dialog stays
    // open and its state can be taken again after the next choice.
    const QString line =
        QString::fromLatin1(BuildOutputOptions(d.Values(), d.ProfileRoot(), d.Source(), d.BuildEnvironment()).Options);
    // Whether there is audio is judged by the finished line, not by the controls: with -an in it,
    // the audio entries are left out and may differ without failing a comparison.
    const bool audio = !line.contains(QStringLiteral(" -an"));
    QStringList state;
    for (TComboBox* box : {d.cmbQuality, d.cmbFrameSize, d.cmbFrameRate, d.cmbVideoCodec})
        state << box->Name() + u'=' + box->Text() + (box->Enabled() ? "" : " (off)");
    for (TRadioGroup* group : {d.grpAspectRatio, d.grpNorm})
        state << group->Name() + u'=' + String::number(group->ItemIndex()) + (group->Visible() ? "" : " (hidden)");
    state << QStringLiteral("trcBitRate=%1, keep aspect=%2").arg(d.trcBitRate->Position()).arg(d.chkKeepAspect->Checked());
    if (audio) {
        for (TComboBox* box : {d.cmbAudioCodec, d.cmbAudioSampleRate, d.cmbAudioChannels})
            state << box->Name() + u'=' + box->Text() + (box->Enabled() ? "" : " (off)");
        for (TTrackBar* bar : {d.trcAudioBitrate, d.trcVolume})
            state << bar->Name() + u'=' + String::number(bar->Position());
        state << QStringLiteral("adjust volume=%1").arg(d.chkAudioVolume->Checked());
    }
    state << line;
    // One entry per line, so a mismatch points at the control that changed.
    return state.join(u'\n').toStdString();
}

// The state a profile first shows is the one its default quality gives:
// choosing another quality and then the default again changes nothing,
// for the profile the dialog opens with and for each chosen from the list.
TEST_F(OptionsDialogTest, EveryProfileFirstShowsWhatItsDefaultQualityGives)
{
    // One dialog serves the whole list, so a profile is also tested on top of whatever the one
    // before it left behind.
    auto dialog = Open("preview640.avi");
    // The names are copied before the loop, since the loop goes on to choose from the same box.
    const QStringList profiles = [&] {
        QStringList items;
        for (int i = 0; i < dialog->cmbFormats->Items()->Count(); ++i)
            items << dialog->cmbFormats->Items()->Strings(i);
        return items;
    }();
    // Stops here if the list is not as expected; with an empty list the loop would pass without
    // checking anything.
    ASSERT_EQ(profiles.size(), 8);
    for (const QString& profile : profiles) {
        SCOPED_TRACE(profile.toStdString());
        // The profile the dialog opened with is not chosen again, so its first state is the one
        // that opening gave.
        if (profile != dialog->cmbFormats->Text())
            ChooseItem(dialog->cmbFormats, profile);
        const std::string first = OptionState(*dialog);
        const String quality = dialog->cmbQuality->Text();
        for (int i = 0; i < dialog->cmbQuality->Items()->Count(); ++i) {
            const String other = dialog->cmbQuality->Items()->Strings(i);
            if (other == quality)
                continue;
            ChooseItem(dialog->cmbQuality, other);
            // Away and back: the state must return to the first one whichever quality was visited
            // in between.
            ChooseItem(dialog->cmbQuality, quality);
            EXPECT_EQ(OptionState(*dialog), first) << "after " << other.toStdString();
        }
        // Choosing the quality already shown is the case the loop skips; it must change nothing
        // either.
        ChooseItem(dialog->cmbQuality, quality);
        EXPECT_EQ(OptionState(*dialog), first);
    }
}

TEST_F(OptionsDialogTest, DvdNtscAndTheProfileChosenAfterIt)
{
    auto dialog = Open("preview640.avi");
    ChooseItem(dialog->cmbFormats, QStringLiteral("DVD Video NTSC Movie (*.mpg)"));
    ChooseItem(dialog->cmbQuality, QStringLiteral("3. High"));
    EXPECT_EQ(dialog->grpAspectRatio->Items()->Strings(0), QStringLiteral("4:3"));
    EXPECT_EQ(dialog->grpAspectRatio->Buttons(1)->Caption(), QStringLiteral("16:9"));
    // Button 1 is the 16:9 one by the caption checked above, so this says that High selects wide
    // screen.
    EXPECT_TRUE(dialog->grpAspectRatio->Buttons(1)->Checked());
    EXPECT_TRUE(dialog->grpNorm->Visible());
    // The norm is shown but locked: the profile fixes it and the user can't change it.
    EXPECT_FALSE(dialog->grpNorm->Enabled());
    EXPECT_EQ(dialog->grpNorm->ItemIndex(), 1);
    EXPECT_FALSE(dialog->cmbFrameRate->Enabled());
    EXPECT_EQ(dialog->cmbFrameRate->Text(), QStringLiteral("Auto"));
    // The slider reaches the profile's 8000 kbit/s.
    EXPECT_EQ(dialog->trcBitRate->Position(), 8000);
    EXPECT_EQ(dialog->labVideBit->Caption(), QStringLiteral("8000 kbps"));
    // A lower quality has to pull the slider down again, from 8000 to 5000, not merely raise it.
    ChooseItem(dialog->cmbQuality, QStringLiteral("2. Medium"));
    EXPECT_EQ(dialog->trcBitRate->Position(), 5000);

    // Another profile switches the rate box back on, and the line has the
    // source's rate ("Same as source").
    ChooseItem(dialog->cmbFormats, QStringLiteral("MPEG-II Movie (*.mpg)"));
    EXPECT_TRUE(dialog->cmbFrameRate->Enabled());
    EXPECT_FALSE(dialog->grpNorm->Visible());
    dialog->btnOk->Click();
    // The spaces on both sides make this match the whole option, so a rate such as 25/10 would not
    // pass.
    EXPECT_NE(dialog->OutputOptions().Options.indexOf(" -r 25/1 "), -1) << dialog->OutputOptions().Options.constData();
}

TEST_F(OptionsDialogTest, SmallHandlers)
{
    // Folded, a window height of 318 under the classic dialog frame
    // (caption 19, borders 3): the client area it leaves. Unfolded, down to
    // the advanced group's bottom (464) and a margin.
    auto dialog = Open("preview640.avi");
    // The frame takes 19 + 2 x 3 = 25 of the height, which leaves 293 for the client area.
    EXPECT_EQ(dialog->ClientHeight(), 318 - 25);
    dialog->btnAdv->Click();
    // The group's bottom at 464 plus a margin of 8. The second click must fold back to exactly the
    // first height.
    EXPECT_EQ(dialog->ClientHeight(), 472);
    dialog->btnAdv->Click();
    EXPECT_EQ(dialog->ClientHeight(), 318 - 25);

    EXPECT_FALSE(dialog->trcVolume->Enabled());
    dialog->chkAudioVolume->SetChecked(true);
    EXPECT_TRUE(dialog->trcVolume->Enabled());
    // The caption is the position less 256, with an explicit sign: 300 gives +44 and 200 gives
    // -56. The middle, 256, has a text of its own.
    const std::pair<int, const char*> volumes[] = {{0, "Volume: -256"}, {512, "Volume: +256"}, {300, "Volume: +44"},
                                                   {200, "Volume: -56"}, {256, "Volume: 0 - Normal"}};
    for (const auto& [position, text] : volumes) {
        dialog->trcVolume->SetPosition(position);
        EXPECT_EQ(dialog->labVolume->Caption(), QString::fromLatin1(text));
    }

    // Typed letters do not reach the format box.
    const QString before = dialog->cmbFormats->Text();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, QStringLiteral("V"));
    // Sent straight to the Qt widget, so the test doesn't depend on the window having the keyboard
    // focus.
    QApplication::sendEvent(dialog->cmbFormats->Widget(), &press);
    EXPECT_EQ(dialog->cmbFormats->Text(), before);
    // The Qt combo box is asked as well as the wrapper, so a key that moved just one of the two
    // would be noticed.
    EXPECT_EQ(static_cast<QComboBox*>(dialog->cmbFormats->Widget())->currentText(), before);

    // The audio-only text of a profile without a video quality list.
    ChooseItem(dialog->cmbFormats, QStringLiteral("M1V Format no audio (*.m1v)"));
    EXPECT_EQ(dialog->cmbAudioCodec->Text(), QStringLiteral("None"));
    EXPECT_EQ(dialog->cmbAudioSampleRate->Text(), QString());
    EXPECT_EQ(dialog->cmbAudioChannels->Items()->Count(), 0);
}

TEST_F(OptionsDialogTest, ABatchKeepsTheUsersChoicesAndTakesEachSourcesSize)
{
    auto dialog = Open("preview640.avi");
    // The last entry is taken by position, so the test does not rely on the quality names of the
    // profile the dialog opens with.
    const QString quality = dialog->cmbQuality->Items()->Strings(dialog->cmbQuality->Items()->Count() - 1);
    ChooseItem(dialog->cmbQuality, quality);
    // Set after the quality, because choosing a quality can move this slider; in the other order
    // the 3000 might be lost.
    dialog->trcBitRate->SetPosition(3000);
    dialog->chkKeepAspect->SetChecked(true);
    dialog->btnOk->Click();
    const TOptionValues chosen = dialog->Values();
    ASSERT_EQ(chosen.cmbQuality.Text, quality);

    // A decoder separate from the dialog's, so the batch can open and close its files without
    // disturbing the clip shown there.
    TFFDecoder batchDecoder(nullptr);
    const QStringList files = {FixtureFile("preview640.avi"), FixtureFile("mpeg4_mp3.avi"),
                               FixtureFile("h264_aac.mp4"), FixtureFile("no-such-file.avi")};
    const std::vector<TFileJobOptions> jobs =
        BatchJobOptions(chosen, dialog->ProfileRoot(), batchDecoder, files, dialog->BuildEnvironment());
    // The missing file still gets an entry, which keeps jobs and files matched by index.
    ASSERT_EQ(jobs.size(), 4u);
    // The closing quote ends the filter argument, so the full height is matched. The aspects
    // follow from the sizes: 352 / 288 = 1.222, 320 / 240 = 1.333.
    const char* scales[] = {"scale=640:480\"", "scale=352:288\"", "scale=320:240\""};
    const char* aspects[] = {"setdar=1.333", "setdar=1.222", "setdar=1.333"};
    for (int i = 0; i < 3; ++i) {
        const TFileJobOptions& job = jobs[size_t(i)];
        SCOPED_TRACE(job.FileName.toStdString());
        ASSERT_TRUE(job.Loaded);
        EXPECT_EQ(job.InputOptions.FileName, files[i]);
        EXPECT_EQ(job.Values.cmbQuality.Text, quality);
        EXPECT_TRUE(job.Values.chkKeepAspect);
        const std::string line = job.OutputOptions.Options.toStdString();
        EXPECT_NE(line.find(" -b:v 3000k "), std::string::npos) << line;
        EXPECT_NE(line.find(scales[i]), std::string::npos) << line;
        EXPECT_NE(line.find(aspects[i]), std::string::npos) << line;
    }
    EXPECT_EQ(jobs[1].Values.SourceWidth, 352);
    EXPECT_EQ(jobs[2].Values.TargetHeight, 240);
    EXPECT_FALSE(jobs[3].Loaded);
    EXPECT_FALSE(jobs[3].LoadError.isEmpty());
    // The batch leaves its decoder closed, even though the last file failed to load.
    EXPECT_FALSE(batchDecoder.Loaded());
}

// A selection's files alike share one build: each file still gets exactly
// what a build of its own gives, named for it, whatever of its kind differs.
TEST_F(OptionsDialogTest, ASelectionsFilesGetTheOptionsOfTheirOwnSource)
{
    auto dialog = Open("preview640.avi");
    dialog->btnOk->Click();
    // The source's own rate too, so that every part of a source's kind
    // shows in the line.
    TOptionValues chosen = dialog->Values();
    chosen.cmbFrameRate.Text = QStringLiteral("Auto");
    chosen.cmbFrameRate.Enabled = true;
    TSourceStreamInfo base;
    base.FileName = QStringLiteral("/in/a.avi");
    base.FirstVideoStream = 0;
    base.Width = 640;
    base.Height = 480;
    base.FrameRateNum = base.NominalRateNum = 25;
    base.FrameRateDen = base.NominalRateDen = 1;
    base.DisplayAspect = 4.0 / 3.0;
    // Ten copies of one source; number 0 stays as it is, and the others each depart from it in a
    // single property.
    std::vector<TSourceStreamInfo> sources(10, base);
    sources[1].FileName = QStringLiteral("/in/b.avi");  // alike, another name
    sources[2].Width = 720;
    sources[3].Height = 576;
    sources[4].FrameRateNum = 30000;
    sources[4].FrameRateDen = 1001;
    sources[5].NominalRateNum = 50;
    sources[6].DisplayAspect = 16.0 / 9.0;
    sources[7].ForcedFormat = QStringLiteral("mpeg");
    sources[8].FirstVideoStream = -1;
    // A NaN is unequal even to itself, so a plain comparison would not find this source alike to
    // an identical one. Its options must come out right all the same.
    sources[9].DisplayAspect = std::nan("");
    // One object for all sources and both rounds, so anything it keeps from one source is there
    // when the next is asked for.
    TSelectionOptions selection(chosen, dialog->ProfileRoot(), dialog->BuildEnvironment());
    // The second round asks for the same sources again once all the others have been through,
    // which would show a result kept under the wrong source.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < sources.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", source " << i);
            const TFileJobOptions own =
                JobOptionsForSource(chosen, dialog->ProfileRoot(), sources[i], dialog->BuildEnvironment());
            const TFileJobOptions shared = selection.For(sources[i]);
            // The name is held against the source itself: numbers 0 and 1 are alike except for it,
            // so a shared build must not carry over the first one's name.
            EXPECT_EQ(shared.FileName, sources[i].FileName);
            EXPECT_EQ(shared.InputOptions.FileName, sources[i].FileName);
            EXPECT_EQ(shared.InputOptions.Options, own.InputOptions.Options);
            EXPECT_EQ(shared.OutputOptions.Options, own.OutputOptions.Options);
            EXPECT_EQ(shared.OutputOptions.TargetWidth, own.OutputOptions.TargetWidth);
            EXPECT_EQ(shared.OutputOptions.TargetHeight, own.OutputOptions.TargetHeight);
            EXPECT_EQ(shared.OutputOptions.SourceAspect, own.OutputOptions.SourceAspect);
            EXPECT_EQ(shared.Values.SourceWidth, own.Values.SourceWidth);
            EXPECT_EQ(shared.Values.SourceHeight, own.Values.SourceHeight);
        }
}

TEST_F(OptionsDialogTest, FiltersChosenInTheFiltersDialogEndTheChain)
{
    auto dialog = Open("preview640.avi");
    // The click on btnFilters returns when the modal filters dialog has closed, so the dialog must
    // be operated from inside its event loop. The timer does that and has to be running before the
    // click.
    TTimer timer(nullptr);
    timer.SetInterval(10);
    timer.OnTimer = TNotifyEvent::FromFunction([&](TObject*) {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* filters = dynamic_cast<TfrmFilters*>(Screen->Forms(i)); filters != nullptr && filters->Modal()) {
                // Switched off as soon as the dialog is found, so no later tick fills it in again.
                // Until then the timer keeps looking every 10 ms.
                timer.SetEnabled(false);
                filters->chkBrightness->SetChecked(true);
                filters->trbBrightness->SetPosition(30);
                filters->chkSaturation->SetChecked(true);
                filters->trbSaturation->SetPosition(-20);
                ChooseItem(filters->cboRotate, QStringLiteral("Right"));
                ChooseItem(filters->cboFlip, QStringLiteral("Vertical Flip"));
                filters->btnOk->Click();
            }
    });
    timer.SetEnabled(true);
    dialog->btnFilters->Click();
    const TOptionValues& v = dialog->Values();
    EXPECT_TRUE(v.BrightnessOn);
    EXPECT_EQ(v.Brightness, 30);
    EXPECT_EQ(v.RotateText, QStringLiteral("Right"));
    dialog->btnOk->Click();
    // Turning right by 90 degrees swaps the sides, hence 480:640 after a scale to 640:480.
    // Brightness 30 and saturation -20 each fill one half of their filter; the halves not set stay
    // 0.
    EXPECT_EQ(dialog->OutputOptions().VideoFilters,
              QStringLiteral("scale=640:480,vflip,rotate=90,setdar=480:640,nativeeq=30:0,nativehue=0:-20"));

    // Opened again, the filters dialog shows what was chosen; Cancel keeps it.
    timer.OnTimer = TNotifyEvent::FromFunction([&](TObject*) {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* filters = dynamic_cast<TfrmFilters*>(Screen->Forms(i)); filters != nullptr && filters->Modal()) {
                timer.SetEnabled(false);
                EXPECT_TRUE(filters->trbBrightness->Enabled());
                EXPECT_EQ(filters->trbBrightness->Position(), 30);
                EXPECT_EQ(filters->cboRotate->Text(), QStringLiteral("Right"));
                // A change made just before Cancel, so that there is something to discard;
                // brightness must still be on afterwards.
                filters->chkBrightness->SetChecked(false);
                filters->btnCancel->Click();
            }
    });
    timer.SetEnabled(true);
    dialog->btnFilters->Click();
    EXPECT_TRUE(dialog->Values().BrightnessOn);
}

TEST_F(OptionsDialogTest, EditingPutsTheJobsValuesBack)
{
    auto first = Open("preview640.avi");
    ChooseItem(first->cmbFormats, QStringLiteral("SVCD Video (*.mpg)"));
    first->grpNorm->Buttons(0)->SetChecked(true);  // PAL
    first->trcAudioBitrate->SetPosition(192);
    first->btnOk->Click();
    // Values and line are copied here, because the dialog they come from is destroyed two lines
    // on.
    const TOptionValues job = first->Values();
    const AnsiString line = first->OutputOptions().Options;
    first.reset();
    decoder->CloseFile();

    ASSERT_TRUE(decoder->LoadFile(FixtureFile("preview640.avi")));
    TfrmOption edit(nullptr, decoder.get());
    // The environment is an input of the option line, so it has to lead to the same line as the
    // one the first dialog worked with.
    edit.SetBuildEnvironment(TBuildEnvironment{4, QStringLiteral("aac"), [](const QString&) { return false; }});
    // The job's values go in before Show, which does not fill the controls from a file in edit
    // mode.
    edit.LoadJobValues(job);
    edit.Show();  // loads nothing in edit mode
    EXPECT_EQ(edit.cmbFormats->Text(), QStringLiteral("SVCD Video (*.mpg)"));
    EXPECT_EQ(edit.grpNorm->ItemIndex(), 0);
    EXPECT_EQ(edit.trcAudioBitrate->Position(), 192);
    edit.btnOk->Click();
    // OK without touching a control must reproduce the job's line exactly.
    EXPECT_EQ(edit.OutputOptions().Options, line);
    // Makes sure the PAL choice reached the line at all; two lines that both ignored it would also
    // be equal.
    EXPECT_NE(line.indexOf("-target pal-svcd"), -1);
}

}  // namespace
