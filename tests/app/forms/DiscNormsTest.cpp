// Disc outputs as the user makes them: a disc profile, a TV type and a
// quality chosen in the options dialog, the job converted by the encoder as
// the main window runs it, the output probed and judged by the authoring
// tools. The source is a tiny generated clip, long enough for a disc's
// shortest track.
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include "engine/FFEncode.h"
#include "tests/app/forms/DialogTestSupport.h"
#include "tests/engine/Authoring.h"
#include "tests/harness/RunTool.h"

namespace {

using namespace vorlane::test;

struct TProbed {
    int Width = 0, Height = 0;
    QString Rate;
};

TProbed probeVideo(const QString& file)
{
    const TToolRun run =
        RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                            QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=width,height,r_frame_rate"), QStringLiteral("-of"),
                                            QStringLiteral("json"), file});
    TProbed r;
    if (!run.Finished)
        return r;
    const QJsonArray streams =
        QJsonDocument::fromJson(run.Output).object().value(QStringLiteral("streams")).toArray();
    if (streams.isEmpty())
        return r;
    const QJsonObject s = streams.first().toObject();
    r.Width = s.value(QStringLiteral("width")).toInt();
    r.Height = s.value(QStringLiteral("height")).toInt();
    r.Rate = s.value(QStringLiteral("r_frame_rate")).toString();
    return r;
}

// A user's click on a radio button, through its messages.
void clickButton(TControl* control)
{
    control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 3));
    control->Perform(WM_LBUTTONUP, 0, MakeLParam(3, 3));
}

class DiscNorms : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(FFLoader()->LoadLibs(EncoderLibraries)) << FFLoader()->LastError().toStdString();
        ASSERT_TRUE(FDir.isValid());
        source = FDir.filePath(QStringLiteral("tiny.avi"));
        const TToolRun ff = RunTool(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc=size=176x144:rate=25:duration=1.6"), QStringLiteral("-f"), QStringLiteral("lavfi"),
             QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=44100:duration=1.6"),
             QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("mp2"),
             QStringLiteral("-shortest"), source},
            QProcess::MergedChannels);
        ASSERT_TRUE(ff.Finished);
        ASSERT_EQ(ff.ExitCode, 0) << ff.Output.toStdString();
    }

    // One job as the dialog leaves it, with the norm it was made for.
    struct TJob {
        String Label;
        bool Pal = false;
        bool Svcd = false, Dvd = false;
        TInputOptions Input;
        TOutputOptions Output;
    };

    // The profile chosen, then the TV type (when the profile lets the user
    // choose it), then the quality; OK.
    TJob makeJob(const QString& profile, int norm, const QString& quality)
    {
        EXPECT_TRUE(decoder->LoadFile(source)) << decoder->LastError().toStdString();
        TfrmOption dialog(nullptr, decoder.get());
        dialog.Show();
        ChooseItem(dialog.cmbFormats, profile);
        // Chosen: from the other norm to this one (the profile's own
        // default stays as the profile has it until the user chooses).
        if (dialog.grpNorm->Enabled()) {
            clickButton(dialog.grpNorm->Buttons(1 - norm));
            clickButton(dialog.grpNorm->Buttons(norm));
        }
        ChooseItem(dialog.cmbQuality, quality);
        TJob job;
        job.Pal = dialog.grpNorm->ItemIndex() == 0;
        job.Dvd = profile.startsWith(QLatin1String("DVD"));
        job.Svcd = profile.startsWith(QLatin1String("SVCD"));
        job.Label = profile + u' ' + dialog.grpNorm->Items()->Strings(dialog.grpNorm->ItemIndex()) + u' ' + quality;
        dialog.btnOk->Click();
        job.Input.FileName = dialog.InputOptions().FileName;
        job.Input.Options = dialog.InputOptions().Options;
        job.Input.Presets = dialog.InputOptions().Presets;
        job.Output.Options = dialog.OutputOptions().Options;
        job.Output.Presets = dialog.OutputOptions().Presets;
        decoder->CloseFile();
        return job;
    }

    QTemporaryDir FDir;
    QString source;
};

// Every disc profile in both TV types at every quality.
TEST_F(DiscNorms, EveryProfileTvTypeAndQualityMakesADiscTheToolsTake)
{
    std::vector<TJob> jobs;
    for (const char* profile : {"VCD Video (*.mpg)", "SVCD Video (*.mpg)", "DVD Video NTSC Movie (*.mpg)",
                                "DVD Video PAL Movie (*.mpg)"}) {
        EXPECT_TRUE(decoder->LoadFile(source));
        QStringList qualities;
        {
            TfrmOption dialog(nullptr, decoder.get());
            dialog.Show();
            ChooseItem(dialog.cmbFormats, QString::fromLatin1(profile));
            for (int i = 0; i < dialog.cmbQuality->Items()->Count(); ++i)
                qualities << dialog.cmbQuality->Items()->Strings(i);
        }
        decoder->CloseFile();
        ASSERT_FALSE(qualities.isEmpty()) << profile;
        // A DVD profile is made for one norm; the user does not choose it.
        const std::vector<int> norms = QByteArray(profile).startsWith("DVD") ? std::vector{0} : std::vector{0, 1};
        for (int norm : norms)
            for (const QString& quality : std::as_const(qualities))
                jobs.push_back(makeJob(QString::fromLatin1(profile), norm, quality));
    }

    TFFEncoder encoder(nullptr);
    for (size_t i = 0; i < jobs.size(); ++i) {
        const int task = encoder.AddTask(jobs[i].Input.FileName, &jobs[i].Input);
        ASSERT_EQ(task, int(i)) << encoder.LastError().toStdString();
        ASSERT_GE(encoder.SetOutput(task, FDir.filePath(QStringLiteral("%1.mpg").arg(i)), &jobs[i].Output), 0)
            << jobs[i].Label.toStdString() << ": " << encoder.LastError().toStdString();
    }
    std::vector<String> failed;
    encoder.OnTerminate = TCustomEncoder::TTerminateEvent::FromFunction([&](TObject*, const TTerminateInfo& info) {
        if (info.TaskIndex >= 0 && info.Failed)
            failed.push_back(jobs[size_t(info.TaskIndex)].Label + QStringLiteral(": ") + info.ErrorMessage);
    });
    encoder.StartTask(2);
    QElapsedTimer clock;
    clock.start();
    while (!encoder.AllDone() && clock.elapsed() < 240000) {
        Application->ProcessMessages();
        QThread::msleep(5);
    }
    ASSERT_TRUE(encoder.AllDone());
    Application->ProcessMessages();
    EXPECT_TRUE(failed.empty()) << failed.front().toStdString();

    for (size_t i = 0; i < jobs.size(); ++i) {
        const TJob& job = jobs[i];
        SCOPED_TRACE(job.Label.toStdString());
        const QString output = FDir.filePath(QStringLiteral("%1.mpg").arg(i));
        const TProbed p = probeVideo(output);
        const int lines = job.Pal ? 576 : 480;
        if (job.Dvd) {
            EXPECT_EQ(p.Width, 720);
            EXPECT_EQ(p.Height, lines);
        } else if (job.Svcd) {
            EXPECT_EQ(p.Width, 480);
            EXPECT_EQ(p.Height, lines);
        } else {
            EXPECT_EQ(p.Width, 352);
            EXPECT_EQ(p.Height, lines / 2);
        }
        EXPECT_EQ(p.Rate, job.Pal ? QStringLiteral("25/1") : QStringLiteral("30000/1001"));
        const QString said =
            job.Dvd ? dvdAuthor(output, FDir.filePath(QStringLiteral("%1-dvd").arg(i)),
                                job.Pal ? QStringLiteral("PAL") : QStringLiteral("NTSC"))
                    : vcdImager(output, job.Svcd ? QStringLiteral("svcd") : QStringLiteral("vcd2"),
                                FDir.filePath(QStringLiteral("%1-image").arg(i)));
        EXPECT_TRUE(said.isEmpty()) << said.toStdString();
    }
}

}  // namespace
