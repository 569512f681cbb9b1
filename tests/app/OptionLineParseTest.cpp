/*
 * Checks the option lines built from the video profiles, first by parsing them and then by
 * converting real clips. The parse tests pass profile values, unchanged or edited, through
 * BuildOutputOptions to ExpectParses. The disc test makes its clips with the ffmpeg program,
 * queues each profile with each clip in one encoder, and compares the rate ffprobe reports with
 * the one the norm calls for. It therefore needs both programs on the search path.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "engine/FFEncode.h"
#include "engine/FFLoad.h"
#include "engine/FFmpeg.h"
#include "platform/rtl/Thread.h"
#include "tests/app/ProfileLineCases.h"

namespace {

using namespace vorlane::test;

// Every line the builder makes must be accepted by the engine's parser in
// strict mode, which refuses unknown options and bad values.
class OptionLineParseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the engine's libraries.
        ASSERT_TRUE(FFLoader()->LoadLibs(EncoderLibraries)) << FFLoader()->LastError().toStdString();
        FDocument = LoadProfilesFromResource(QStringLiteral("video"));
    }

    void ExpectParses(const AnsiString& line)
    {
        // A new task for each line, so that no option carries over from the one before.
        TCustomFFmpeg task;
        // Without strict mode a wrong option could pass unnoticed and the test would prove
        // nothing.
        ASSERT_TRUE(task.StrictOptions());
        try {
            task.ParseOptions(line);
        } catch (const Exception& e) {
            // Not fatal, so the remaining lines are still tried; the failure prints the line
            // itself, which identifies the case.
            ADD_FAILURE() << line.constData() << "\n  " << e.Message().toStdString();
        }
    }

    QDomDocument FDocument;
};

TEST_F(OptionLineParseTest, ProfileDefaultsParse)
{
    const TXMLRootType root = Getroot(FDocument);
    for (const TProfileLineCase& c : ProfileLineCases()) {
        const TSourceStreamInfo source = SourceOf(c.SourceWidth, c.SourceHeight);
        // The values are used just as the profile and its path give them; edited ones are the next
        // test's subject.
        const TOptionValues values = ValuesFor(root, QString::fromUtf8(c.Desc), source, c.Path);
        ExpectParses(BuildOutputOptions(values, root, source, TestEnvironment()).Options);
    }
}

TEST_F(OptionLineParseTest, ChangedValuesParse)
{
    const TXMLRootType root = Getroot(FDocument);
    const TSourceStreamInfo source = SourceOf(1280, 720, 30000, 1001);
    // Starts from fresh profile values on each call, so one entry's changes cannot reach another,
    // and applies them before the line is built.
    const auto build = [&](const char* desc, const auto& change) {
        TOptionValues v = ValuesFor(root, QString::fromUtf8(desc), source, ppPreset);
        change(v);
        return BuildOutputOptions(v, root, source, TestEnvironment()).Options;
    };
    const AnsiString lines[] = {
        build("VCD Video (*.mpg)", [](TOptionValues&) {}),
        build("DVD Video PAL Movie (*.mpg)",
              [](TOptionValues& v) {
                  v.chkKeepAspect = true;
                  v.chkAudioVolume = true;
                  v.trcVolume.SetPosition(300);
                  v.FlipText = QStringLiteral("XY Flip");
                  v.ContrastOn = true;
                  v.Contrast = 10;
                  v.SaturationOn = true;
                  v.Saturation = -10;
              }),
        build("MPEG-II Movie (*.mpg)",
              [](TOptionValues& v) {
                  v.cmbVideoCodec.Text = QStringLiteral("x264");
                  v.cmbAudioCodec.Text = QStringLiteral("AAC");
                  v.cmbAudioChannels.Text = QStringLiteral("6 Surround 5.1");
                  v.grpAspectRatio.ItemIndex = 2;
              }),
        build("MPEG-I Movie (*.mpg)",
              [](TOptionValues& v) {
                  v.cmbVideoCodec.Text = QStringLiteral("DivX");
                  v.VideoTag = QStringLiteral("dx50");
                  v.cmbFrameSize.Text = QStringLiteral("320x240");
                  v.cmbFrameRate.Text = QStringLiteral("Auto");
              }),
        build("SVCD Video (*.mpg)", [](TOptionValues& v) { v.grpNorm.ItemIndex = 0; }),
    };
    for (const AnsiString& line : lines)
        ExpectParses(line);

    // A source with its fields left at their defaults: no frame size or rate is given, unlike the
    // 1280x720 one above.
    TSourceStreamInfo audioOnly;
    TOptionValues v = ValuesFor(root, QStringLiteral("MPEG-II Movie (*.mpg)"), audioOnly, ppPreset);
    // The text has to be in place before ApplyQualityPreset is called, and the line is built only
    // after that.
    v.cmbQuality.Text = QStringLiteral("4. Normal Quality  Video:1200kbps /Audio:128kbps");
    ApplyQualityPreset(v, root);
    ExpectParses(BuildOutputOptions(v, root, audioOnly, TestEnvironment()).Options);
}

// The disc profiles' lines converted by the engine: whatever the source's
// rate, the output runs at the norm's, and a hidden norm follows the source.
QString tool(const QString& program, const QStringList& args)
{
    QProcess p;
    // The arguments go to the program as a list with no shell between, so a path with spaces needs
    // no quoting.
    p.start(program, args);
    p.waitForFinished(120000);
    // A non-zero exit code is recorded with the program's error output, but the caller still gets
    // whatever was printed.
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().constData();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST_F(OptionLineParseTest, DiscLinesRunAtTheirNormsRate)
{
    // Declared before the encoder and so destroyed after it; the clips and outputs are deleted
    // with the directory.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Rate goes to ffmpeg as text while Num and Den describe the same clip to the option builder,
    // so they must name one rate.
    const struct {
        const char* Name;
        const char* Rate;
        int Num, Den;
    } sources[] = {{"pal.avi", "25", 25, 1}, {"ntsc.avi", "30000/1001", 30000, 1001}};
    // Synthetic picture and sound of 0.4 seconds, which is 10 frames at 25 per second.
    for (const auto& s : sources)
        tool(QStringLiteral("ffmpeg"),
             {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
              QStringLiteral("testsrc=size=320x240:duration=0.4:rate=") + QLatin1String(s.Rate), "-f", "lavfi", "-i",
              "sine=frequency=440:sample_rate=44100:duration=0.4", "-c:v", "mpeg4", "-q:v", "5", "-c:a", "mp2",
              "-shortest", dir.filePath(QLatin1String(s.Name))});

    const struct {
        const char* Desc;
        int Norm;  // grpNorm index: 0 PAL, 1 NTSC, -1 the profile's own (NTSC but for DVD PAL), -2 hidden
        TProfilePath Path;
    } profiles[] = {
        {"VCD Video (*.mpg)", 0, ppPreset},
        {"VCD Video (*.mpg)", 1, ppPreset},
        {"VCD Video (*.mpg)", -1, ppCombo},  // the norm's 29.97, put in the box by choosing the norm
        {"SVCD Video (*.mpg)", 0, ppPreset},
        {"SVCD Video (*.mpg)", 1, ppPreset},
        {"SVCD Video (*.mpg)", -2, ppPreset},
        {"SVCD Video (*.mpg)", -1, ppCombo},
        {"DVD Video NTSC Movie (*.mpg)", -1, ppPreset},
        {"DVD Video PAL Movie (*.mpg)", -1, ppPreset},
    };
    const TXMLRootType root = Getroot(FDocument);
    TFFEncoder encoder(nullptr);
    std::vector<std::pair<QString, QString>> expected;  // output, rate
    // Nine profiles with two clips each make 18 tasks, all queued before the encoder starts.
    for (const auto& p : profiles)
        for (const auto& s : sources) {
            const String input = dir.filePath(QLatin1String(s.Name));
            TSourceStreamInfo source = SourceOf(320, 240, s.Num, s.Den);
            source.FileName = input;
            TOptionValues v = ValuesFor(root, QString::fromUtf8(p.Desc), source, p.Path);
            // Has to come before the norm is replaced below, so that an explicit norm in the table
            // has the last word.
            if (p.Path == ppCombo)
                ApplyTvType(v);
            // Both -1 and -2 leave the index alone; they differ in whether the norm is visible.
            if (p.Norm >= 0)
                v.grpNorm.ItemIndex = p.Norm;
            v.grpNorm.Visible = p.Norm != -2;
            TOutputOptions out;
            out.Options = BuildOutputOptions(v, root, source, TestEnvironment()).Options;
            // A fixed norm ignores the clip: the DVD PAL profile expects 25/1 even from ntsc.avi.
            // The hidden one follows it: SVCD with -2 expects 25/1 from pal.avi and 30000/1001
            // from ntsc.avi.
            const bool pal = p.Norm == 0 || (p.Norm == -1 && QString::fromUtf8(p.Desc).contains("PAL")) ||
                             (p.Norm == -2 && s.Num == 25);
            const int task = encoder.AddTask(input);
            ASSERT_GE(task, 0) << encoder.LastError().toStdString();
            // The profile descriptions repeat, so the task's number is what names the output.
            const QString output = dir.filePath(QStringLiteral("out%1.mpg").arg(task));
            ASSERT_GE(encoder.SetOutput(task, output, &out), 0) << out.Options.constData() << ": "
                                                                 << encoder.LastError().toStdString();
            expected.emplace_back(output, pal ? QStringLiteral("25/1") : QStringLiteral("30000/1001"));
            SCOPED_TRACE(out.Options.constData());
            // With no -r in the line, the rate ffprobe finds has to come from something else. The
            // spaces on both sides keep longer options that begin with -r from matching.
            if (p.Path == ppPreset) {
                EXPECT_FALSE(out.Options.contains(" -r ")) << "the presets' rate is \"Auto\"";
            }
        }
    std::vector<std::string> failures;
    // Set before StartTask so that a task's end is not missed; failures are collected and reported
    // together after the run.
    encoder.OnTerminate = TFFEncoder::TTerminateEvent::FromFunction([&](TObject*, const TTerminateInfo& info) {
        if (info.Failed)
            failures.push_back(std::to_string(info.TaskIndex) + ": " + info.ErrorMessage.toStdString());
    });
    encoder.StartTask(0);
    CheckSynchronize();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    for (const auto& [output, rate] : expected) {
        const QString probed = tool(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                               "stream=r_frame_rate", "-of", "csv=p=0", output});
        // Only the first field of the first line counts, so "25/1," followed by a second line
        // still gives "25/1". The rates are compared as text, which is why the expected one is
        // written as a fraction and not as 25.
        EXPECT_EQ(probed.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(','), 0, 0).toStdString(),
                  rate.toStdString())
            << output.toStdString();
    }
}

}  // namespace
