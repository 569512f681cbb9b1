// Disc outputs as the user makes them: a disc profile, a TV type and a
// quality chosen in the options dialog, the job converted by the encoder as
// the main window runs it, the output probed and judged by the authoring
// tools. The source is a tiny generated clip, long enough for a disc's
// shortest track.
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include "app/filters_u.h"
#include "engine/FFEncode.h"
#include "platform/graphics/Color.h"
#include "tests/app/forms/DialogTestSupport.h"
#include "tests/engine/Authoring.h"
#include "tests/harness/RunTool.h"

namespace {

using namespace vorlane::test;

struct TProbed {
    int Width = 0, Height = 0;
    QString Rate;
    QString DisplayAspect;
};

TProbed probeVideo(const QString& file)
{
    const TToolRun run =
        RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                            QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=width,height,r_frame_rate,display_aspect_ratio"), QStringLiteral("-of"),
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
    r.DisplayAspect = s.value(QStringLiteral("display_aspect_ratio")).toString();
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
        String Aspect;  // the disc's display aspect chosen
        double PreviewShape = 0.0;  // the picture's shape in the dialog's preview when OK was pressed
        TInputOptions Input;
        TOutputOptions Output;
    };

    // What the user chooses besides the profile.
    struct TChoices {
        QString File;        // empty: the fixture's clip
        int Norm = -1;       // -1: the profile's own
        QString Quality;     // empty: the profile's own
        QString Turn;        // in the filters dialog
        QString Aspect;      // empty: the profile's own
        bool KeepAspect = false;
        int Brightness = 0;  // 0: the filter stays off
    };

    // The profile chosen, then the TV type (when the profile lets the user
    // choose it), then the quality; OK.
    TJob makeJob(const QString& profile, int norm, const QString& quality, const QString& turn = QString(),
                 const QString& aspect = QString())
    {
        TChoices choices;
        choices.Norm = norm;
        choices.Quality = quality;
        choices.Turn = turn;
        choices.Aspect = aspect;
        return makeJob(profile, choices);
    }
    TJob makeJob(const QString& profile, const TChoices& choices)
    {
        const QString file = choices.File.isEmpty() ? source : choices.File;
        EXPECT_TRUE(decoder->LoadFile(file)) << decoder->LastError().toStdString();
        TfrmOption dialog(nullptr, decoder.get());
        dialog.Show();
        ChooseItem(dialog.cmbFormats, profile);
        const QString& aspect = choices.Aspect;
        if (!aspect.isEmpty()) {
            const int index = dialog.grpAspectRatio->Items()->IndexOf(aspect);
            EXPECT_GE(index, 0) << aspect.toStdString();
            clickButton(dialog.grpAspectRatio->Buttons(index));
        }
        if (choices.KeepAspect) {
            clickButton(dialog.chkKeepAspect);
            EXPECT_TRUE(dialog.chkKeepAspect->Checked());
        }
        if (!choices.Turn.isEmpty() || choices.Brightness != 0) {
            // Chosen in the filters dialog, opened with its button.
            TTimer timer(nullptr);
            timer.SetInterval(10);
            timer.OnTimer = TNotifyEvent::FromFunction([&](TObject*) {
                for (int i = 0; i < Screen->FormCount(); ++i)
                    if (auto* filters = dynamic_cast<TfrmFilters*>(Screen->Forms(i)); filters != nullptr && filters->Modal()) {
                        timer.SetEnabled(false);
                        if (!choices.Turn.isEmpty())
                            ChooseItem(filters->cboRotate, choices.Turn);
                        if (choices.Brightness != 0) {
                            clickButton(filters->chkBrightness);
                            filters->trbBrightness->SetPosition(choices.Brightness);
                        }
                        filters->btnOk->Click();
                    }
            });
            timer.SetEnabled(true);
            dialog.btnFilters->Click();
        }
        // Chosen: from the other norm to this one (the profile's own
        // default stays as the profile has it until the user chooses).
        const int norm = choices.Norm;
        if (norm >= 0 && dialog.grpNorm->Enabled()) {
            clickButton(dialog.grpNorm->Buttons(1 - norm));
            clickButton(dialog.grpNorm->Buttons(norm));
        }
        const QString quality = choices.Quality.isEmpty() ? dialog.cmbQuality->Text() : choices.Quality;
        if (!choices.Quality.isEmpty())
            ChooseItem(dialog.cmbQuality, quality);
        const QString& turn = choices.Turn;
        TJob job;
        job.Pal = dialog.grpNorm->ItemIndex() == 0;
        job.Dvd = profile.startsWith(QLatin1String("DVD"));
        job.Svcd = profile.startsWith(QLatin1String("SVCD"));
        job.Label = profile + u' ' + dialog.grpNorm->Items()->Strings(dialog.grpNorm->ItemIndex()) + u' ' + quality + u' ' +
                    turn + u' ' + aspect;
        job.Aspect = dialog.grpAspectRatio->Items()->Strings(dialog.grpAspectRatio->ItemIndex());
        job.PreviewShape = previewShape(dialog);
        dialog.btnOk->Click();
        job.Input.FileName = dialog.InputOptions().FileName;
        job.Input.Options = dialog.InputOptions().Options;
        job.Input.Presets = dialog.InputOptions().Presets;
        job.Output.Options = dialog.OutputOptions().Options;
        job.Output.Presets = dialog.OutputOptions().Presets;
        decoder->CloseFile();
        return job;
    }

    // Converts every job with the encoder as the main window does; the
    // failures, each with its job's label.
    std::vector<String> convert(std::vector<TJob>& jobs)
    {
        TFFEncoder encoder(nullptr);
        for (size_t i = 0; i < jobs.size(); ++i) {
            const int task = encoder.AddTask(jobs[i].Input.FileName, &jobs[i].Input);
            EXPECT_EQ(task, int(i)) << encoder.LastError().toStdString();
            if (encoder.SetOutput(task, FDir.filePath(QStringLiteral("%1.mpg").arg(i)), &jobs[i].Output) < 0)
                return {jobs[i].Label + QStringLiteral(": ") + encoder.LastError()};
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
        if (!encoder.AllDone())
            failed.push_back(QStringLiteral("the run did not end"));
        Application->ProcessMessages();
        return failed;
    }

    // What the authoring tool says of the job's output; empty when it takes it.
    QString authored(const TJob& job, size_t i)
    {
        const QString output = FDir.filePath(QStringLiteral("%1.mpg").arg(i));
        return job.Dvd ? dvdAuthor(output, FDir.filePath(QStringLiteral("%1-dvd").arg(i)),
                                   job.Pal ? QStringLiteral("PAL") : QStringLiteral("NTSC"))
                       : vcdImager(output, job.Svcd ? QStringLiteral("svcd") : QStringLiteral("vcd2"),
                                   FDir.filePath(QStringLiteral("%1-image").arg(i)));
    }

    // The shape of the picture the preview box shows: its lit samples along
    // the box's middle row over those down its middle column.
    static double previewShape(TfrmOption& dialog)
    {
        TCanvas* canvas = dialog.PreviewPicture()->Canvas();
        const int width = dialog.PreviewPicture()->Width(), height = dialog.PreviewPicture()->Height();
        const auto lit = [canvas](int x, int y) {
            const TColor c = ColorToRGB(canvas->Pixels(x, y));
            return GetRValue(c) + GetGValue(c) + GetBValue(c) > 120;
        };
        int across = 0, down = 0;
        for (int x = 0; x < width; ++x)
            across += lit(x, height / 2) ? 1 : 0;
        for (int y = 0; y < height; ++y)
            down += lit(width / 2, y) ? 1 : 0;
        return down > 0 ? double(across) / down : 0.0;
    }

    QTemporaryDir FDir;
    QString source;
};

// The share of a frame's width that its picture takes: the columns whose
// middle row is lighter than the black borders (the source is white).
double pictureWidthShare(const QString& file)
{
    const TToolRun run = RunTool(QStringLiteral("ffmpeg"),
                                 {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                  QStringLiteral("-ss"), QStringLiteral("0.5"), QStringLiteral("-i"), file,
                                  QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                                  QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("gray"),
                                  QStringLiteral("-")});
    const TProbed p = probeVideo(file);
    if (!run.Finished || p.Width <= 0 || run.Output.size() < qsizetype(p.Width) * p.Height)
        return 0.0;
    const auto* row = reinterpret_cast<const unsigned char*>(run.Output.constData()) + (p.Height / 2) * p.Width;
    int light = 0;
    for (int x = 0; x < p.Width; ++x)
        light += row[x] > 128 ? 1 : 0;
    return double(light) / p.Width;
}

// A grey clip of that size whose picture is shown at that aspect (pixels
// that are not square), with sound, as a DVD or a camcorder gives it.
QString makeClip(const QString& file, const QString& size, const QString& aspect, const QString& rate)
{
    const TToolRun run = RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("color=c=0x808080:s=%1:r=%2:d=1").arg(size, rate), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=48000:duration=1"),
         QStringLiteral("-aspect"), aspect, QStringLiteral("-c:v"), QStringLiteral("mpeg2video"),
         QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-shortest"), QStringLiteral("-f"),
         QStringLiteral("mpeg"), file},
        QProcess::MergedChannels);
    EXPECT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
    return file;
}

// A decoded frame of an output, grey levels only, with where its picture
// lies between the black bars: the light samples along the middle row and
// down the middle column.
struct TFrame {
    int Width = 0, Height = 0;
    QByteArray Luma;
    int PictureLeft = 0, PictureWidth = 0, PictureTop = 0, PictureHeight = 0;

    int at(int x, int y) const { return static_cast<unsigned char>(Luma.at(qsizetype(y) * Width + x)); }
    // The mean level of the columns [x0, x1) over the middle half of the rows.
    double meanOfColumns(int x0, int x1) const
    {
        double sum = 0;
        int n = 0;
        for (int y = Height / 4; y < Height * 3 / 4; ++y)
            for (int x = x0; x < x1; ++x, ++n)
                sum += at(x, y);
        return n > 0 ? sum / n : -1.0;
    }
};

// Light: above the level given (the bars are 16).
TFrame decodedFrame(const QString& file, int lightLevel = 60)
{
    const TToolRun run = RunTool(QStringLiteral("ffmpeg"),
                                 {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                  QStringLiteral("-ss"), QStringLiteral("0.5"), QStringLiteral("-i"), file,
                                  QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                                  QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("gray"),
                                  QStringLiteral("-")});
    const TProbed p = probeVideo(file);
    TFrame f;
    if (!run.Finished || p.Width <= 0 || run.Output.size() < qsizetype(p.Width) * p.Height)
        return f;
    f.Width = p.Width;
    f.Height = p.Height;
    f.Luma = run.Output.left(qsizetype(p.Width) * p.Height);
    const auto light = [lightLevel](int level) { return level > lightLevel; };
    f.PictureLeft = -1;
    for (int x = 0; x < f.Width; ++x)
        if (light(f.at(x, f.Height / 2))) {
            f.PictureLeft = f.PictureLeft < 0 ? x : f.PictureLeft;
            ++f.PictureWidth;
        }
    f.PictureTop = -1;
    for (int y = 0; y < f.Height; ++y)
        if (light(f.at(f.Width / 2, y))) {
            f.PictureTop = f.PictureTop < 0 ? y : f.PictureTop;
            ++f.PictureHeight;
        }
    return f;
}

double ratioValue(const QString& text)
{
    const QStringList r = text.split(u':');
    return r.size() == 2 && r[1].toDouble() > 0 ? r[0].toDouble() / r[1].toDouble() : 0.0;
}

// Sources whose pixels are not square (a DVD's 720x576 shown at 16:9 or
// 4:3, a camcorder's 720x480 at 4:3) keep the shape they are shown at: with
// the first profile's defaults (its own size, "Auto" aspect) and
// letterboxed into a DVD of either norm and either aspect. The picture's
// shape is measured where its bars start, at the output's display aspect.
TEST_F(DiscNorms, APictureWithPixelsThatAreNotSquareKeepsItsShape)
{
    const QString wide = makeClip(FDir.filePath(QStringLiteral("wide576.mpg")), QStringLiteral("720x576"),
                                  QStringLiteral("16:9"), QStringLiteral("25"));
    const QString pal = makeClip(FDir.filePath(QStringLiteral("std576.mpg")), QStringLiteral("720x576"),
                                 QStringLiteral("4:3"), QStringLiteral("25"));
    const QString ntsc = makeClip(FDir.filePath(QStringLiteral("std480.mpg")), QStringLiteral("720x480"),
                                  QStringLiteral("4:3"), QStringLiteral("30000/1001"));
    // Pixels MPEG-1 cannot name: shown at 4:3, 1.6 and 2.2 times as wide as high.
    const QString svcd = makeClip(FDir.filePath(QStringLiteral("svcd576.mpg")), QStringLiteral("480x576"),
                                  QStringLiteral("4:3"), QStringLiteral("25"));
    const QString half = makeClip(FDir.filePath(QStringLiteral("half576.mpg")), QStringLiteral("352x576"),
                                  QStringLiteral("4:3"), QStringLiteral("25"));
    const QString movie = QStringLiteral("MPEG-I Movie (*.mpg)");
    const QString dvdPal = QStringLiteral("DVD Video PAL Movie (*.mpg)");
    const QString dvdNtsc = QStringLiteral("DVD Video NTSC Movie (*.mpg)");
    struct Case {
        QString File;
        double Shown;  // the source's shape
        QString Profile;
        QString Aspect;  // empty: the profile's own
        bool Keep;
        int Width, Height;
        double Tolerance;  // MPEG-1 writes its pixel shape from a table of 14
    };
    const Case cases[] = {
        {wide, 16.0 / 9, movie, {}, false, 720, 576, 0.03},
        {pal, 4.0 / 3, movie, {}, false, 720, 576, 0.03},
        {ntsc, 4.0 / 3, movie, {}, false, 720, 480, 0.03},
        // Scaled to the width nearest their own whose pixels MPEG-1 names.
        {svcd, 4.0 / 3, movie, {}, false, 518, 576, 0.03},
        {half, 4.0 / 3, movie, {}, true, 518, 576, 0.03},
        {wide, 16.0 / 9, dvdPal, QStringLiteral("16:9"), true, 720, 576, 0.015},
        {pal, 4.0 / 3, dvdPal, QStringLiteral("16:9"), true, 720, 576, 0.015},
        {pal, 4.0 / 3, dvdPal, QStringLiteral("4:3"), true, 720, 576, 0.015},
        {ntsc, 4.0 / 3, dvdNtsc, QStringLiteral("16:9"), true, 720, 480, 0.015},
        {wide, 16.0 / 9, dvdNtsc, QStringLiteral("4:3"), true, 720, 480, 0.015},
    };
    std::vector<TJob> jobs;
    for (const Case& c : cases) {
        TChoices choices;
        choices.File = c.File;
        choices.Aspect = c.Aspect;
        choices.KeepAspect = c.Keep;
        jobs.push_back(makeJob(c.Profile, choices));
        jobs.back().Label += QStringLiteral(" from ") + QFileInfo(c.File).fileName();
    }
    const std::vector<String> failed = convert(jobs);
    ASSERT_TRUE(failed.empty()) << failed.front().toStdString();

    for (size_t i = 0; i < jobs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(jobs[i].Label.toStdString());
        const QString output = FDir.filePath(QStringLiteral("%1.mpg").arg(i));
        const TProbed p = probeVideo(output);
        EXPECT_EQ(p.Width, c.Width);
        EXPECT_EQ(p.Height, c.Height);
        const TFrame frame = decodedFrame(output);
        ASSERT_GT(frame.PictureWidth, 0);
        ASSERT_GT(frame.PictureHeight, 0);
        // The picture as shown: its share of the frame at the frame's shape.
        const double shown = ratioValue(p.DisplayAspect) * (double(frame.PictureWidth) / frame.Width) /
                             (double(frame.PictureHeight) / frame.Height);
        EXPECT_NEAR(shown, c.Shown, c.Shown * c.Tolerance)
            << "display aspect " << p.DisplayAspect.toStdString() << ", picture " << frame.PictureWidth << "x"
            << frame.PictureHeight << " at " << frame.PictureLeft << "," << frame.PictureTop;
        if (!c.Aspect.isEmpty()) {
            EXPECT_NEAR(ratioValue(p.DisplayAspect), ratioValue(c.Aspect), 0.01) << p.DisplayAspect.toStdString();
        }
        // The dialog's preview showed the picture as the file shows it (a
        // sample of the 228x159 box is 0.6 %).
        EXPECT_NEAR(jobs[i].PreviewShape, shown, shown * 0.015);
    }
}

// Brightness raised on a picture that is bordered: the picture brightens,
// the bars stay black. A 16:9 disc picture turned right into a 16:9 DVD
// is pillarboxed at 9:16; a 4:3 one kept at its aspect in a 16:9 DVD too.
TEST_F(DiscNorms, TheBarsStayBlackWhenThePictureIsBrightened)
{
    const QString wide = makeClip(FDir.filePath(QStringLiteral("wide576.mpg")), QStringLiteral("720x576"),
                                  QStringLiteral("16:9"), QStringLiteral("25"));
    const QString pal = makeClip(FDir.filePath(QStringLiteral("std576.mpg")), QStringLiteral("720x576"),
                                 QStringLiteral("4:3"), QStringLiteral("25"));
    const QString dvdPal = QStringLiteral("DVD Video PAL Movie (*.mpg)");
    std::vector<TJob> jobs;
    TChoices turned;
    turned.File = wide;
    turned.Aspect = QStringLiteral("16:9");
    turned.Turn = QStringLiteral("Right");
    turned.Brightness = 50;
    jobs.push_back(makeJob(dvdPal, turned));
    TChoices kept;
    kept.File = pal;
    kept.Aspect = QStringLiteral("16:9");
    kept.KeepAspect = true;
    kept.Brightness = 50;
    jobs.push_back(makeJob(dvdPal, kept));
    const std::vector<String> failed = convert(jobs);
    ASSERT_TRUE(failed.empty()) << failed.front().toStdString();

    const double sourceLevel = decodedFrame(pal).meanOfColumns(300, 420);
    ASSERT_NEAR(sourceLevel, 126, 6);
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(jobs[i].Label.toStdString() + jobs[i].Output.Options.toStdString());
        // The picture brightened from 126 is near white; bars that took
        // the brightening are lighter than the picture was.
        const TFrame frame = decodedFrame(FDir.filePath(QStringLiteral("%1.mpg").arg(i)), 200);
        ASSERT_EQ(frame.Width, 720);
        ASSERT_GT(frame.PictureLeft, 8) << "no bars";
        const int right = frame.PictureLeft + frame.PictureWidth;
        ASSERT_LT(right, frame.Width - 8) << "no bars";
        // Clear of the edges, where the coder smears picture into bar.
        EXPECT_LT(frame.meanOfColumns(0, frame.PictureLeft - 8), 20.0) << "the left bar is not black";
        EXPECT_LT(frame.meanOfColumns(right + 8, frame.Width), 20.0) << "the right bar is not black";
        EXPECT_GT(frame.meanOfColumns(frame.PictureLeft + 8, right - 8), sourceLevel + 40) << "not brightened";
    }
}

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

    const std::vector<String> failed = convert(jobs);
    ASSERT_TRUE(failed.empty()) << failed.front().toStdString();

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
        const QString said = authored(job, i);
        EXPECT_TRUE(said.isEmpty()) << said.toStdString();
    }
}

// A 16:9 picture turned right or left is 9:16: every disc profile keeps its
// standard's frame and display aspect, the authoring tools take it, and the
// picture sits inside at its true shape between black borders.
TEST_F(DiscNorms, ATurnedPictureFitsInsideEveryDiscsFrame)
{
    const TToolRun ff = RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("color=c=white:size=320x180:rate=25:duration=1.6"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=44100:duration=1.6"),
         // Grain keeps the picture light but costly to code: a disc track
         // needs more than a plain white picture's few sectors.
         QStringLiteral("-vf"), QStringLiteral("noise=alls=40:allf=t+u"),
         QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("2"),
         QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-shortest"), source},
        QProcess::MergedChannels);
    ASSERT_TRUE(ff.Finished);
    ASSERT_EQ(ff.ExitCode, 0) << ff.Output.toStdString();
    struct Case {
        const char* Profile;
        int Norm;
        const char* Aspect;  // empty: the profile's own
    };
    const Case cases[] = {{"VCD Video (*.mpg)", 1, ""},
                          {"SVCD Video (*.mpg)", 0, ""},
                          {"DVD Video NTSC Movie (*.mpg)", 1, "4:3"},
                          {"DVD Video PAL Movie (*.mpg)", 0, "16:9"}};
    std::vector<TJob> jobs;
    for (const Case& c : cases)
        for (const char* turn : {"Right", "Left"}) {
            QString quality;
            {
                EXPECT_TRUE(decoder->LoadFile(source));
                TfrmOption dialog(nullptr, decoder.get());
                dialog.Show();
                ChooseItem(dialog.cmbFormats, QString::fromLatin1(c.Profile));
                quality = dialog.cmbQuality->Text();
                decoder->CloseFile();
            }
            jobs.push_back(makeJob(QString::fromLatin1(c.Profile), c.Norm, quality, QString::fromLatin1(turn),
                                   QString::fromLatin1(c.Aspect)));
        }
    const std::vector<String> failed = convert(jobs);
    ASSERT_TRUE(failed.empty()) << failed.front().toStdString();

    for (size_t i = 0; i < jobs.size(); ++i) {
        const TJob& job = jobs[i];
        SCOPED_TRACE(job.Label.toStdString());
        const QString output = FDir.filePath(QStringLiteral("%1.mpg").arg(i));
        const TProbed p = probeVideo(output);
        const int lines = job.Pal ? 576 : 480;
        EXPECT_EQ(p.Width, job.Dvd ? 720 : job.Svcd ? 480 : 352);
        EXPECT_EQ(p.Height, job.Dvd || job.Svcd ? lines : lines / 2);
        // A video CD's aspect is a pixel shape from a table: 4:3 near enough.
        const auto value = [](const QString& text) {
            const QStringList r = text.split(u':');
            return r.size() == 2 && r[1].toDouble() > 0 ? r[0].toDouble() / r[1].toDouble() : 0.0;
        };
        const double discAspect = value(job.Aspect);
        ASSERT_GT(discAspect, 0.0);
        EXPECT_NEAR(value(p.DisplayAspect), discAspect, 0.01) << p.DisplayAspect.toStdString();
        // Shown at the disc's aspect, the picture is 9:16 again: its share
        // of the width is (9/16) / the disc's aspect.
        EXPECT_NEAR(pictureWidthShare(output), (9.0 / 16.0) / discAspect, 0.03);
        const QString said = authored(job, i);
        EXPECT_TRUE(said.isEmpty()) << said.toStdString();
    }
}

}  // namespace
