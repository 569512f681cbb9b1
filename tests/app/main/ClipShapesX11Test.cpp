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
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <string>

#include "app/mainU.h"
#include "tests/app/main/AnsweringDialogs.h"
#include "tests/app/main/ProgramHome.h"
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
        ASSERT_TRUE(FHome.isValid());
        const QString config = FHome.path() + QStringLiteral("/.config");
        ASSERT_TRUE(QDir().mkpath(config));
        ASSERT_TRUE(QDir().mkpath(FHome.path() + QStringLiteral("/Documents")));
        ASSERT_TRUE(QDir().mkpath(FHome.path() + QStringLiteral("/in")));
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        dirs.close();
    }
    void TearDown() override { endProgram(); }

    QString input(const TClip& Clip) const { return FHome.path() + QStringLiteral("/in/") + QLatin1String(Clip.Name); }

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

    void startProgram()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), FHome.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), FHome.path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        FProgram.setProcessEnvironment(env);
        FProgram.setProcessChannelMode(QProcess::ForwardedChannels);
        FProgram.start(QStringLiteral(VORLANE_PROGRAM_FILE), QStringList());
        ASSERT_TRUE(FProgram.waitForStarted(programLimitMs));
        ASSERT_TRUE(xpointer::WaitFor([&] { return (main = window(QStringLiteral("^Vorlane"))) != 0; }, programLimitMs))
            << "the main window never showed";
    }
    // Ends the program as the desktop's logout does: a clean end.
    void endProgram()
    {
        if (FProgram.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(FProgram.processId()), SIGTERM);
        const bool ended = FProgram.waitForFinished(programLimitMs);
        if (!ended) {
            FProgram.kill();
            FProgram.waitForFinished(10000);
        }
        EXPECT_TRUE(ended) << "the program did not end at the logout's signal";
        EXPECT_TRUE(FProgram.exitStatus() == QProcess::NormalExit && FProgram.exitCode() == 0)
            << "the program ended at the logout's signal with status " << FProgram.exitCode()
            << (FProgram.exitStatus() == QProcess::NormalExit ? "" : " (it crashed)");
    }
    bool running() const { return FProgram.state() == QProcess::Running; }
    std::string howItEnded() const
    {
        return FProgram.exitStatus() == QProcess::CrashExit ? "it crashed" : "status " + std::to_string(FProgram.exitCode());
    }

    // The program's shown windows whose titles match Title.
    QList<uint32_t> windows(const QString& Title) const
    {
        const vorlane::test::TToolRun found = vorlane::test::RunTool(
            QStandardPaths::findExecutable(QStringLiteral("xdotool")),
            {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(FProgram.processId()), QStringLiteral("--name"), Title});
        QList<uint32_t> ids;
        if (found.ExitCode == 0)
            for (const QByteArray& id : found.Output.trimmed().split('\n'))
                if (const uint32_t n = id.trimmed().toUInt(); n != 0)
                    ids << n;
        return ids;
    }
    uint32_t window(const QString& Title) const
    {
        const QList<uint32_t> ids = windows(Title);
        return ids.isEmpty() ? 0 : ids.first();
    }
    bool clickAt(QPoint At) { return xpointer::MoveTo(At) && xpointer::Click(); }
    bool clickInMain(QPoint At) { return clickAt(X.Window(main).Area.topLeft() + At); }

    // The outputs written (partial files are hidden: dot names).
    QStringList outputs() const
    {
        QStringList found;
        QDirIterator it(FHome.path() + QStringLiteral("/Documents"), {QStringLiteral("*.mpg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }
    QStringList partials() const
    {
        QStringList found;
        QDirIterator it(FHome.path() + QStringLiteral("/Documents"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (const QString name = it.next(); QFileInfo(name).fileName().startsWith(QLatin1Char('.')))
                found << name;
        return found;
    }

    xview::TXServer X;
    QTemporaryDir FHome;
    QProcess FProgram;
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
    ASSERT_NO_FATAL_FAILURE(startProgram());

    // The list's menu: Add Video, its first item; the open dialog: every
    // clip's name typed between quotes, then Return; the options dialog:
    // its defaults, taken with Return. Without a window manager the keys go
    // where the pointer is, so the pointer rests on each window.
    ASSERT_TRUE(xpointer::MoveTo(X.Frame(main).Area.center()));
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    ASSERT_TRUE(xpointer::WaitFor([&] { return windows(QStringLiteral(".*")).size() > 1; }, programLimitMs))
        << "the list's menu never showed";
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
    uint32_t open = 0;
    ASSERT_TRUE(xpointer::WaitFor([&] { return (open = window(QStringLiteral("^Select files"))) != 0; }, programLimitMs))
        << "the open dialog never showed";
    ASSERT_TRUE(xpointer::MoveTo(X.Frame(open).Area.center()));
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"),
                                   names.join(QLatin1Char(' '))}));
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    uint32_t options = 0;
    ASSERT_TRUE(xpointer::WaitFor([&] { return (options = window(QStringLiteral("^Output Options$"))) != 0; },
                                  programLimitMs))
        << "the output options never showed";
    ASSERT_TRUE(xpointer::MoveTo(X.Frame(options).Area.center()));
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    ASSERT_TRUE(xpointer::WaitFor([&] { return window(QStringLiteral("^Output Options$")) == 0; }, programLimitMs))
        << "the output options did not close";

    // Convert (again, should the list have had no row yet when it was
    // pressed), then Preview once the run is under way.
    ASSERT_TRUE(xpointer::WaitFor(
        [&] {
            if (!outputs().isEmpty() || !partials().isEmpty())
                return true;
            EXPECT_TRUE(running()) << howItEnded();
            clickInMain(convertAt);
            return !running() || xpointer::WaitFor([&] { return !outputs().isEmpty() || !partials().isEmpty(); }, 3000);
        },
        programLimitMs))
        << "the run did not start";
    ASSERT_TRUE(running()) << howItEnded();
    ASSERT_TRUE(clickInMain(previewAt));

    // The run to its end, its previews seen as they come.
    QSet<uint32_t> previews;
    const bool ended = xpointer::WaitFor(
        [&] {
            for (const uint32_t id : windows(QStringLiteral("^[0-9]+:[0-9]")))
                previews.insert(id);
            return !running() || (outputs().size() == int(std::size(clips)) && partials().isEmpty());
        },
        programLimitMs);
    ASSERT_TRUE(running()) << "the program died during the run: " << howItEnded() << "; outputs written: "
                           << outputs().join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(ended) << "the run did not end; outputs written: " << outputs().join(QStringLiteral(", ")).toStdString();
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
        const QString tools = FHome.path() + QStringLiteral("/tool-") + base + QStringLiteral(".mpg");
        const vorlane::test::TToolRun run =
            ffmpeg({QStringLiteral("-i"), input(clip), QStringLiteral("-c:v"), QStringLiteral("mpeg1video"),
                    QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-f"), QStringLiteral("mpeg"), tools});
        ASSERT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
        const std::string expected = streams(tools);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(streams(output), expected);
    }
    endProgram();
}
