// The clips of the shapes users bring (landscape, portrait, square, turned
// by its display matrix, an odd size, very wide and very tall) converted by
// the built program, started as its users start it in a fresh home, with
// its previews shown: every clip is added through the open dialog with the
// options' defaults, Convert and Preview are pressed with the pointer, and
// the run goes to its end with every output written whole. Everything is
// read from outside the program: its windows from the X server, its outputs
// from the disk with the ffmpeg tool.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>
#include <string>

#include "app/mainU.h"
#include "tests/app/main/AnsweringDialogs.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/app/main/ProgramProcess.h"
#include "tests/harness/RunTool.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"

namespace {

// The program's own work before a window shows or a run ends (starting,
// loading the media libraries, converting every clip), far beyond it even
// in a sanitizer's build on a loaded machine: each wait ends as soon as
// what it waits for is there.
constexpr int programLimitMs = 240000;

struct TClip {
    const char* Name;
    QString Picture;       // the ffmpeg tool's picture source
    QStringList Encoding;  // how the tool stores it
    QStringList After;     // what it does to the file it made, when anything
};

QStringList phoneEncoding()
{
    return {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
            QStringLiteral("-c:a"), QStringLiteral("aac")};
}

// Two seconds each, with sound. The odd size comes from a camera's motion
// JPEG (the tool's phone encoder and its second test source round it).
const TClip clips[] = {
    {"landscape.mp4", QStringLiteral("testsrc2=s=640x360:r=25:d=2"), phoneEncoding(), {}},
    {"portrait.mp4", QStringLiteral("testsrc2=s=360x640:r=25:d=2"), phoneEncoding(), {}},
    {"square.mp4", QStringLiteral("testsrc2=s=480x480:r=25:d=2"), phoneEncoding(), {}},
    {"turned.mp4", QStringLiteral("testsrc2=s=640x360:r=25:d=2"), phoneEncoding(),
     {QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90")}},
    {"odd.avi", QStringLiteral("testsrc=s=353x287:r=25:d=2"),
     {QStringLiteral("-c:v"), QStringLiteral("mjpeg"), QStringLiteral("-pix_fmt"), QStringLiteral("yuvj420p"),
      QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")},
     {}},
    {"wide.mp4", QStringLiteral("testsrc2=s=1600x200:r=25:d=2"), phoneEncoding(), {}},
    {"tall.mp4", QStringLiteral("testsrc2=s=200x1600:r=25:d=2"), phoneEncoding(), {}},
};

vorlane::test::TToolRun ffmpeg(const QStringList& Arguments)
{
    return vorlane::test::RunTool(
        QStringLiteral("ffmpeg"),
        QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")}
            + Arguments,
        QProcess::MergedChannels);
}

// What the ffmpeg tool reads from File's streams: the video's decoded
// pictures and size, then the kind of every stream ("50 360x640 video
// audio"); empty when it cannot read the file.
std::string streams(const QString& File)
{
    const vorlane::test::TToolRun probe = vorlane::test::RunTool(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                    QStringLiteral("-show_entries"),
                                    QStringLiteral("stream=codec_type,nb_read_frames,width,height"),
                                    QStringLiteral("-of"), QStringLiteral("csv=p=0"), File});
    if (!probe.Finished || probe.ExitCode != 0)
        return std::string();
    std::string video, kinds;
    for (const QByteArray& line : probe.Output.trimmed().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.value(0) == "video" && fields.size() == 4)
            video = fields[3].toStdString() + " " + fields[1].toStdString() + "x" + fields[2].toStdString();
        kinds += " " + fields.value(0).toStdString();
    }
    return video + kinds;
}

class ClipShapesX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_EQ(X.Unavailable().toStdString(), "");
        ASSERT_TRUE(program.MakeHome());
        ASSERT_TRUE(QDir().mkpath(program.Home() + QStringLiteral("/in")));
    }
    void TearDown() override { program.End(programLimitMs); }

    QString input(const TClip& Clip) const
    {
        return program.Home() + QStringLiteral("/in/") + QLatin1String(Clip.Name);
    }

    // Where the program's own layout puts Convert and Preview in its main
    // window, from the window's top left corner: read from the same window
    // made in the test's process.
    void measureButtons()
    {
        TProgramHome home;
        ASSERT_TRUE(home.Enter());
        TAnsweringDialogs dialogs;
        TfrmMain* main = home.StartProgram(&dialogs);
        settle();
        const auto centre = [main](TToolButton* Button) {
            return main->ToolBar1->Widget()->mapTo(
                main->Widget(), QPoint(Button->Left() + Button->Width() / 2, Button->Top() + Button->Height() / 2));
        };
        convertAt = centre(main->bStart);
        previewAt = centre(main->bPreview);
        home.EndProgram();
    }

    // Waits for the program's window titled Title: its id, 0 when it never
    // showed.
    uint32_t shown(const QString& Title) const
    {
        uint32_t id = 0;
        xpointer::WaitFor([&] { return (id = program.Window(Title)) != 0; }, programLimitMs);
        return id;
    }
    bool clickInMain(QPoint At)
    {
        return xpointer::MoveTo(X.Window(main).Area.topLeft() + At) && xpointer::Click();
    }

    // The outputs written (partial files are hidden: dot names).
    QStringList outputs() const
    {
        QStringList found;
        QDirIterator it(program.Home() + QStringLiteral("/Documents"), {QStringLiteral("*.mpg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }
    QStringList partials() const
    {
        QStringList found;
        QDirIterator it(program.Home() + QStringLiteral("/Documents"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (const QString name = it.next(); QFileInfo(name).fileName().startsWith(QLatin1Char('.')))
                found << name;
        return found;
    }

    xview::TXServer X;
    TProgramProcess program;
    uint32_t main = 0;
    QPoint convertAt, previewAt;
};

}  // namespace

TEST_F(ClipShapesX11, EveryShapeConvertsToItsEndWithItsPreviewShown)
{
    QStringList names;
    for (const TClip& clip : clips) {
        SCOPED_TRACE(clip.Name);
        const QString file = input(clip);
        const QString made = clip.After.isEmpty() ? file : file + QStringLiteral(".made.mp4");
        const vorlane::test::TToolRun run =
            ffmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), clip.Picture,
                               QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("sine=f=440:r=44100:d=2")}
                   + clip.Encoding + QStringList{made});
        ASSERT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
        if (!clip.After.isEmpty()) {
            const vorlane::test::TToolRun after =
                ffmpeg(QStringList{QStringLiteral("-i"), made, QStringLiteral("-c"), QStringLiteral("copy")} + clip.After
                       + QStringList{file});
            ASSERT_TRUE(after.Finished && after.ExitCode == 0) << after.Output.toStdString();
            QFile::remove(made);
        }
        names << QLatin1Char('"') + file + QLatin1Char('"');
    }
    ASSERT_NO_FATAL_FAILURE(measureButtons());
    ASSERT_NE(main = program.Start(programLimitMs), 0u) << "the main window never showed";

    // The list's menu: Add Video, its first item; the open dialog: every
    // clip's name typed between quotes, then Return; the options dialog:
    // its defaults, taken with Return. Without a window manager the keys go
    // where the pointer is, so the pointer rests on each window.
    ASSERT_TRUE(xpointer::MoveTo(X.Frame(main).Area.center()));
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(
        xpointer::WaitFor([&] { return program.Windows(QStringLiteral(".*")).size() > 1; }, programLimitMs))
        << "the list's menu never showed";
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
    const uint32_t open = shown(QStringLiteral("^Select files"));
    ASSERT_NE(open, 0u) << "the open dialog never showed";
    ASSERT_TRUE(xpointer::MoveTo(X.Frame(open).Area.center()));
    ASSERT_TRUE(TProgramProcess::HasKeys(open, programLimitMs)) << "the open dialog never had the keyboard";
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"),
                                   names.join(QLatin1Char(' '))}));
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    const uint32_t options = shown(QStringLiteral("^Output Options$"));
    ASSERT_NE(options, 0u) << "the output options never showed";
    ASSERT_TRUE(xpointer::MoveTo(X.Frame(options).Area.center()));
    ASSERT_TRUE(TProgramProcess::HasKeys(options, programLimitMs)) << "the output options never had the keyboard";
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(xpointer::WaitFor([&] { return program.Window(QStringLiteral("^Output Options$")) == 0; },
                                  programLimitMs))
        << "the output options did not close";

    // Convert (again, should the list have had no row yet when it was
    // pressed), then Preview once the run is under way.
    const auto started = [&] { return !outputs().isEmpty() || !partials().isEmpty(); };
    ASSERT_TRUE(xpointer::WaitFor(
        [&] { return started() || !program.Running() || (clickInMain(convertAt) && xpointer::WaitFor(started, 3000)); },
        programLimitMs))
        << "the run did not start";
    ASSERT_TRUE(program.Running()) << program.HowItEnded();
    ASSERT_TRUE(clickInMain(previewAt));

    // The run to its end, its previews seen as they come.
    QSet<uint32_t> previews;
    const bool ended = xpointer::WaitFor(
        [&] {
            for (const uint32_t id : program.Windows(QStringLiteral("^[0-9]+:[0-9]")))
                previews.insert(id);
            return !program.Running() || (outputs().size() == qsizetype(std::size(clips)) && partials().isEmpty());
        },
        programLimitMs);
    const std::string written = outputs().join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(program.Running()) << "the program died during the run with " << program.HowItEnded()
                                   << "; outputs written: " << written;
    ASSERT_TRUE(ended) << "the run did not end; outputs written: " << written;
    EXPECT_FALSE(previews.isEmpty()) << "no preview showed";
    RecordProperty("previews", int(previews.size()));

    // Every output whole: its picture and its sound, and as many pictures of
    // the size as the tool's own conversion of the clip to MPEG-1 has.
    for (const TClip& clip : clips) {
        SCOPED_TRACE(clip.Name);
        const QString base = QFileInfo(QLatin1String(clip.Name)).completeBaseName();
        QString output;
        for (const QString& o : outputs())
            if (QFileInfo(o).completeBaseName() == base)
                output = o;
        ASSERT_FALSE(output.isEmpty()) << "no output";
        const QString tools = program.Home() + QStringLiteral("/tool-") + base + QStringLiteral(".mpg");
        const vorlane::test::TToolRun run =
            ffmpeg({QStringLiteral("-i"), input(clip), QStringLiteral("-c:v"), QStringLiteral("mpeg1video"),
                    QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-f"), QStringLiteral("mpeg"), tools});
        ASSERT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
        const std::string expected = streams(tools);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(streams(output), expected);
    }
    program.End(programLimitMs);
}
