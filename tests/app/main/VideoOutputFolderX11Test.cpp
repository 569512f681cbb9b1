// The output folder under what users do to it, with the built program
// started as its own process. Two windows of the program, started by one
// user as two processes in the user's one home (one configuration, so one
// output folder for both), converting into that folder at once: the second
// window's Convert clears the folder of the unfinished outputs earlier runs
// left there; it takes none the first window is still writing, and nothing
// of the user's, however its name looks. Two jobs of one run giving one
// output name, with Overwrite Files on and a link between their names: each
// writes a file of its own. The folder renamed during a run receives the
// output under its final name; a folder removed gets nothing back. Files are
// added and Convert pressed with the real pointer and keys; everything is
// read from outside the programs: their windows from the X server, the log's
// text from the clipboard as its user copies it, the folder and the outputs
// from the disk with the ffmpeg tools, what the program holds open from
// /proc.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QRect>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <QSaveFile>
#include <cstring>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <fcntl.h>

#include "app/mainU.h"
#include "engine/FFTaskConsts.h"
#include "engine/OutputPlacement.h"
#include "tests/app/main/AnsweringDialogs.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/app/main/ProgramProcess.h"
#include "tests/harness/MountedImage.h"
#include "tests/harness/RunTool.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"

namespace {

// The programs' own work before a window shows or a run ends, far beyond it
// even in a sanitizer's build on a loaded machine: each wait ends as soon
// as what it waits for is there.
constexpr int windowsLimitMs = 240000;

// Makes a clip of Seconds with picture and sound with the ffmpeg tool.
void makeClip(const QString& File, int Seconds)
{
    const QString length = QString::number(Seconds);
    const vorlane::test::TToolRun run = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=s=320x240:r=25:d=") + length, QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:r=44100:d=") + length, QStringLiteral("-c:v"),
         QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("mp2"), File},
        QProcess::MergedChannels);
    EXPECT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
}

// What the ffprobe tool reads of File's video: its decoded pictures and its
// length in whole tenths of a second ("1000 pictures, 40.0 s"); empty when
// it cannot read the file.
std::string whole(const QString& File)
{
    const vorlane::test::TToolRun probe = vorlane::test::RunTool(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"), QStringLiteral("-select_streams"),
         QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames:format=duration"),
         QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), File});
    const QList<QByteArray> said = probe.Output.trimmed().split('\n');
    if (!probe.Finished || probe.ExitCode != 0 || said.size() != 2)
        return std::string();
    return said[0].trimmed().toStdString() + " pictures, " + QString::number(said[1].toDouble(), 'f', 1).toStdString()
           + " s";
}

// Every name in Folder, hidden ones too, in order, between blanks.
std::string everything(const QDir& Folder)
{
    return Folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
        .join(QLatin1Char(' '))
        .toStdString();
}

QByteArray contents(const QString& File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Whether the process Pid holds a file open in one of Folders (under its
// name as it was, or as the system calls it once removed).
bool holdsOpenIn(pid_t Pid, const QStringList& Folders)
{
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/fd", error)) {
        const QString target = QString::fromStdString(std::filesystem::read_symlink(fd.path(), error).string());
        for (const QString& folder : Folders)
            if (target.startsWith(folder + QLatin1Char('/')) || target == folder
                || target == folder + QStringLiteral(" (deleted)"))
                return true;
    }
    return false;
}

// Whether the process Pid has a child that still runs (an opener it started).
bool hasRunningChild(pid_t Pid)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        QFile f(QString::fromStdString(entry.path().string()) + QStringLiteral("/stat"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // After the command's name: its state, then its parent.
        const QByteArray text = f.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == Pid && fields[0] != "Z")
            return true;
    }
    return false;
}

// Every opening of one file by any process waits, while this lives, for the
// test's answer (the system's permission events): the one that KillAt
// picks, by the process Pid, ends that process there and then, before the
// opening returns. Unavailable where the test may not watch so (no
// administrator's rights).
class TOpeningWatch {
public:
    explicit TOpeningWatch(const QString& File)
        : fd(::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC))
    {
        if (fd >= 0 && ::fanotify_mark(fd, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, QFile::encodeName(File).constData()) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~TOpeningWatch() { Stop(); }
    TOpeningWatch(const TOpeningWatch&) = delete;
    TOpeningWatch& operator=(const TOpeningWatch&) = delete;
    bool Available() const { return fd >= 0; }
    // From now on, kills Pid at its first opening of the file at which
    // Picked holds for the file's path then.
    void KillAt(pid_t Pid, std::function<bool(const QString&)> Picked)
    {
        watcher = std::thread([this, Pid, Picked = std::move(Picked)] {
            alignas(fanotify_event_metadata) char buffer[4096];
            while (!quit.load()) {
                pollfd ready{fd, POLLIN, 0};
                if (::poll(&ready, 1, 100) <= 0)
                    continue;
                ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got <= 0)
                    continue;
                for (auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer); FAN_EVENT_OK(event, got);
                     event = FAN_EVENT_NEXT(event, got)) {
                    if (event->fd < 0)
                        continue;
                    char at[4096] = {};
                    const std::string link = "/proc/self/fd/" + std::to_string(event->fd);
                    const ssize_t size = ::readlink(link.c_str(), at, sizeof at - 1);
                    if (!killed.load() && event->pid == Pid && size > 0 && Picked(QString::fromUtf8(at, int(size)))) {
                        ::kill(Pid, SIGKILL);
                        killed.store(true);
                    }
                    const fanotify_response answer{event->fd, FAN_ALLOW};
                    [[maybe_unused]] const ssize_t put = ::write(fd, &answer, sizeof answer);
                    ::close(event->fd);
                }
            }
        });
    }
    bool Killed() const { return killed.load(); }
    // Every opening goes on unwatched from now on.
    void Stop()
    {
        quit.store(true);
        if (watcher.joinable())
            watcher.join();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

private:
    int fd;
    std::thread watcher;
    std::atomic<bool> quit{false}, killed{false};
};

class VideoOutputFolderX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_EQ(X.Unavailable().toStdString(), "");
        ASSERT_TRUE(first.MakeHome());
        second.ShareHome(first);
        ASSERT_TRUE(QDir().mkpath(first.Home() + QStringLiteral("/in")));
    }
    void TearDown() override
    {
        resumeFirst();
        second.End(windowsLimitMs);
        first.End(windowsLimitMs);
    }

    // Where the program's own layout puts Convert in its main window, from
    // the window's top left corner: read from the same window made in the
    // test's process.
    void measureConvert()
    {
        TProgramHome home;
        ASSERT_TRUE(home.Enter());
        TAnsweringDialogs dialogs;
        TfrmMain* main = home.StartProgram(&dialogs);
        settle();
        const auto middle = [main](TToolButton* Button) {
            return main->ToolBar1->Widget()->mapTo(
                main->Widget(), QPoint(Button->Left() + Button->Width() / 2, Button->Top() + Button->Height() / 2));
        };
        convertAt = middle(main->bStart);
        stopAt = middle(main->bStop);
        listArea = QRect(main->lvFiles->Widget()->mapTo(main->Widget(), QPoint()), main->lvFiles->Widget()->size());
        if (!main->ShowLog1->Checked())
            main->ShowLog1->Click();
        settle();
        logArea = QRect(main->mmoLog->Widget()->mapTo(main->Widget(), QPoint()), main->mmoLog->Widget()->size());
        home.EndProgram();
    }
    // Presses Convert in the main window Main, again should the list have
    // had no row yet when it was pressed, until Started holds.
    void convert(const TProgramProcess& Program, uint32_t Main, const std::function<bool()>& Started)
    {
        ASSERT_TRUE(xpointer::WaitFor(
            [&] {
                return Started() || !Program.Running()
                       || (xpointer::MoveTo(X.Window(Main).Area.topLeft() + convertAt) && xpointer::Click()
                           && xpointer::WaitFor(Started, 3000));
            },
            windowsLimitMs))
            << "the run did not start";
        ASSERT_TRUE(Program.Running()) << Program.HowItEnded();
    }

    // The hidden unfinished outputs in the folder of the job whose output
    // is named Base, by the names the program gives them.
    QStringList parts(const QString& Base) const
    {
        return output.entryList({QLatin1Char('.') + Base + QStringLiteral(".part-*")}, QDir::Files | QDir::Hidden);
    }
    // The job's output Base.mpg is there and no part of it is left.
    bool done(const QString& Base) const
    {
        return QFileInfo::exists(output.filePath(Base + QStringLiteral(".mpg"))) && parts(Base).isEmpty();
    }
    // Stores the user's Options (as "OverwriteFiles_Checked"="TRUE" lines)
    // in the user's settings, where the program reads them when it starts;
    // nothing else is stored.
    void storeOptions(const QByteArray& Lines) const
    {
        const QString folder = first.Home() + QStringLiteral("/.config/vorlane");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(folder + QStringLiteral("/HKEY_CURRENT_USER.reg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_GT(f.write("; vorlane registry store, format 1, UTF-8\n\n"
                          "[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Vorlane]\n\n"
                          "[HKEY_CURRENT_USER\\Software\\Vorlane\\Options]\n"
                          + Lines),
                  0);
    }
    void storeOverwriteFiles() const { storeOptions("\"OverwriteFiles_Checked\"=\"TRUE\"\n"); }
    // The log's lines as its user takes them out of the main window Main: a
    // click in the shown log, all of it selected and copied (Ctrl+A,
    // Ctrl+C), and the text read from the clipboard the program then holds
    // on the X server. Copied again, should a key have been lost or the
    // line not be there yet, until a line starts with Wanted; the lines
    // last copied either way (none when the log never gave any, as when it
    // is not shown).
    QStringList copiedLog(const TProgramProcess& Program, uint32_t Main, const QString& Wanted)
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        QStringList lines;
        const auto found = [&] {
            lines = clipboard->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(Wanted); });
        };
        // The test's own until the program copies.
        clipboard->setText(QStringLiteral("(nothing copied)"));
        xpointer::WaitFor(
            [&] {
                return found() || !Program.Running()
                       || (xpointer::MoveTo(X.Window(Main).Area.topLeft() + logArea.center()) && xpointer::Click()
                           && xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")})
                           && xpointer::WaitFor(found, 3000));
            },
            windowsLimitMs);
        return lines;
    }
    // The program's own output folder in the user's documents, made.
    void makeOutputFolder()
    {
        output = QDir(first.Home() + QStringLiteral("/Documents/") + LoadResString(MainConsts::SOutputFolderName));
        ASSERT_TRUE(QDir().mkpath(output.path()));
    }
    void resumeFirst()
    {
        if (held)
            ::kill(first.Pid(), SIGCONT);
        held = false;
    }

    xview::TXServer X;
    TProgramProcess first, second;
    QDir output;
    QPoint convertAt, stopAt;
    QRect listArea;  // the job list's, in the main window
    QRect logArea;   // the log's text, in the main window, once shown
    bool held = false;  // the first window's process stopped by the test
};

}  // namespace

TEST_F(VideoOutputFolderX11, ASecondWindowsRunKeepsWhatTheFirstIsWritingIntoTheFolder)
{
    const QString longClip = first.Home() + QStringLiteral("/in/long.mp4");
    const QString shortClip = first.Home() + QStringLiteral("/in/short.mp4");
    makeClip(longClip, 40);
    makeClip(shortClip, 2);
    ASSERT_FALSE(HasFailure());
    const std::string longWhole = whole(longClip), shortWhole = whole(shortClip);
    ASSERT_FALSE(longWhole.empty() || shortWhole.empty());

    // The folder both windows convert into, the program's own in the
    // user's documents, with the user's hidden files of names like the
    // program's unfinished outputs.
    output = QDir(first.Home() + QStringLiteral("/Documents/") + LoadResString(MainConsts::SOutputFolderName));
    ASSERT_TRUE(QDir().mkpath(output.path()));
    QByteArray clipBytes(64 * 1024, '\0');
    for (int i = 0; i < clipBytes.size(); ++i)
        clipBytes[i] = char(i * 7 + i / 251);
    const QList<std::pair<QString, QByteArray>> users{{QStringLiteral(".x.part-2.txt"), "the user's draft\n"},
                                                      {QStringLiteral(".y.part-abc.mpg"), clipBytes}};
    for (const auto& [name, bytes] : users) {
        QFile f(output.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) << name.toStdString();
    }

    ASSERT_NO_FATAL_FAILURE(measureConvert());
    const uint32_t firstMain = first.Start(windowsLimitMs);
    ASSERT_NE(firstMain, 0u) << "the first window never showed";
    ASSERT_NO_FATAL_FAILURE(first.Add(firstMain, {longClip}, {}, windowsLimitMs));

    // The first window converts the long clip. Once its unfinished output
    // holds pictures, the test holds the program still there (as a machine
    // busy elsewhere may for a while): the second window's whole run then
    // falls while that part is being written.
    const auto writing = [&] {
        const QStringList now = parts(QStringLiteral("long"));
        return now.size() == 1 && QFileInfo(output.filePath(now.first())).size() > 0;
    };
    ASSERT_NO_FATAL_FAILURE(convert(first, firstMain, [&] { return writing() || done(QStringLiteral("long")); }));
    ASSERT_EQ(::kill(first.Pid(), SIGSTOP), 0);
    held = true;
    const QStringList firstParts = parts(QStringLiteral("long"));
    ASSERT_EQ(firstParts.size(), 1) << "the first window's run ended before the second's could start";
    struct stat firstPart {};
    ASSERT_EQ(::stat(QFile::encodeName(output.filePath(firstParts.first())).constData(), &firstPart), 0);

    // An unfinished output a killed run left there, which the second
    // window's Convert removes.
    int error = 0;
    const QString left = output.filePath(QStringLiteral(".gone.part-1f.mpg"));
    {
        const auto part = TUnfinishedOutput::Make(output.filePath(QStringLiteral("gone.mpg")), [&] { return left; }, error);
        ASSERT_NE(part, nullptr) << error;
        QFile f(part->WritePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("partial") == 7);
    }

    // The same user's second window, its output folder the same.
    const uint32_t secondMain = second.Start(windowsLimitMs);
    ASSERT_NE(secondMain, 0u) << "the second window never showed";
    ASSERT_NO_FATAL_FAILURE(second.Add(secondMain, {shortClip}, {}, windowsLimitMs));
    ASSERT_NO_FATAL_FAILURE(convert(second, secondMain, [&] {
        return !parts(QStringLiteral("short")).isEmpty() || done(QStringLiteral("short"));
    }));
    ASSERT_TRUE(xpointer::WaitFor([&] { return done(QStringLiteral("short")) || !second.Running(); }, windowsLimitMs))
        << "the second window's run did not end";
    ASSERT_TRUE(second.Running()) << "the second window ended with " << second.HowItEnded();
    EXPECT_FALSE(QFileInfo::exists(left)) << "the second window's Convert did not clear the folder";

    // The first window's part is where it was, the same file.
    struct stat still {};
    ASSERT_EQ(::stat(QFile::encodeName(output.filePath(firstParts.first())).constData(), &still), 0)
        << "the first window's unfinished output was removed";
    EXPECT_EQ(still.st_ino, firstPart.st_ino);

    // The first window goes on to its end.
    resumeFirst();
    ASSERT_TRUE(xpointer::WaitFor([&] { return done(QStringLiteral("long")) || !first.Running(); }, windowsLimitMs))
        << "the first window's run did not end; left in the folder: "
        << output.entryList(QDir::Files | QDir::Hidden).join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(first.Running()) << "the first window ended with " << first.HowItEnded();

    EXPECT_EQ(whole(output.filePath(QStringLiteral("long.mpg"))), longWhole);
    EXPECT_EQ(whole(output.filePath(QStringLiteral("short.mpg"))), shortWhole);
    for (const auto& [name, bytes] : users)
        EXPECT_TRUE(contents(output.filePath(name)) == bytes) << name.toStdString() << " removed or changed";
    EXPECT_EQ(output.entryList(QDir::Files | QDir::Hidden, QDir::Name).join(QLatin1Char(' ')).toStdString(),
              ".x.part-2.txt .y.part-abc.mpg long.mpg short.mpg");
    second.End(windowsLimitMs);
    first.End(windowsLimitMs);
}

// With Overwrite Files on, two jobs of one run giving one output name, and a
// link at the next numbered name leading to the first's name while nothing
// is there yet: the second job never writes through the link over the
// first's output. Each output is whole in a file of its own, and the link
// is left as the user made it.
TEST_F(VideoOutputFolderX11, TwoJobsOfOneNameWriteTwoFilesWhateverLinkStandsBetween)
{
    ASSERT_NO_FATAL_FAILURE(storeOverwriteFiles());
    const QString a = first.Home() + QStringLiteral("/in/clip_a.mp4");
    const QString b = first.Home() + QStringLiteral("/in/sub/clip_a.avi");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(b).path()));
    makeClip(a, 3);
    makeClip(b, 5);
    ASSERT_FALSE(HasFailure());
    const std::string aWhole = whole(a), bWhole = whole(b);
    ASSERT_FALSE(aWhole.empty() || bWhole.empty());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    const QString link = output.filePath(QStringLiteral("clip_a_(1).mpg"));
    ASSERT_TRUE(QFile::link(QStringLiteral("clip_a.mpg"), link));

    ASSERT_NO_FATAL_FAILURE(measureConvert());
    const uint32_t main = first.Start(windowsLimitMs);
    ASSERT_NE(main, 0u) << "the window never showed";
    ASSERT_NO_FATAL_FAILURE(first.Add(main, {a, b}, {}, windowsLimitMs));
    const auto ended = [&] {
        return QFileInfo::exists(output.filePath(QStringLiteral("clip_a.mpg")))
               && QFileInfo::exists(output.filePath(QStringLiteral("clip_a_(2).mpg")))
               && output.entryList({QStringLiteral(".clip_a*.part-*")}, QDir::Files | QDir::Hidden).isEmpty();
    };
    ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] {
        return ended() || !output.entryList({QStringLiteral(".clip_a*.part-*")}, QDir::Files | QDir::Hidden).isEmpty();
    }));
    ASSERT_TRUE(xpointer::WaitFor([&] { return ended() || !first.Running(); }, windowsLimitMs))
        << "the run did not give two outputs; clip_a.mpg holds " << whole(output.filePath(QStringLiteral("clip_a.mpg")))
        << " (the inputs: " << aWhole << ", " << bWhole << "); in the folder: "
        << everything(output);
    ASSERT_TRUE(first.Running()) << "the program ended with " << first.HowItEnded();

    // Which input went to which name is the list's order: both outputs are
    // there whole, one of each input.
    const std::string one = whole(output.filePath(QStringLiteral("clip_a.mpg")));
    const std::string two = whole(output.filePath(QStringLiteral("clip_a_(2).mpg")));
    EXPECT_TRUE((one == aWhole && two == bWhole) || (one == bWhole && two == aWhole))
        << "clip_a.mpg: " << one << "; clip_a_(2).mpg: " << two << "; inputs: " << aWhole << ", " << bWhole;
    struct stat first1 {}, second2 {};
    ASSERT_EQ(::lstat(QFile::encodeName(output.filePath(QStringLiteral("clip_a.mpg"))).constData(), &first1), 0);
    ASSERT_EQ(::lstat(QFile::encodeName(output.filePath(QStringLiteral("clip_a_(2).mpg"))).constData(), &second2), 0);
    EXPECT_TRUE(S_ISREG(first1.st_mode) && S_ISREG(second2.st_mode));
    EXPECT_NE(first1.st_ino, second2.st_ino);
    EXPECT_EQ(QFile::symLinkTarget(link).toStdString(), output.filePath(QStringLiteral("clip_a.mpg")).toStdString())
        << "the user's link was changed";
    EXPECT_EQ(everything(output),
              "clip_a.mpg clip_a_(1).mpg clip_a_(2).mpg");
    first.End(windowsLimitMs);
}

// A folder the user makes at a waiting job's name while the run goes on
// (Overwrite Files off) is the user's, as a file there would be: the job
// takes the next numbered name, and the folder and what it holds stay.
TEST_F(VideoOutputFolderX11, AFolderMadeAtAWaitingJobsNameIsPassedByTheNextNumberedName)
{
    const QString longClip = first.Home() + QStringLiteral("/in/long.mp4");
    const QString shortClip = first.Home() + QStringLiteral("/in/short.mp4");
    makeClip(longClip, 20);
    makeClip(shortClip, 2);
    ASSERT_FALSE(HasFailure());
    const std::string longWhole = whole(longClip), shortWhole = whole(shortClip);
    ASSERT_FALSE(longWhole.empty() || shortWhole.empty());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    ASSERT_NO_FATAL_FAILURE(measureConvert());

    const uint32_t main = first.Start(windowsLimitMs);
    ASSERT_NE(main, 0u) << "the window never showed";
    ASSERT_NO_FATAL_FAILURE(first.Add(main, {longClip, shortClip}, {}, windowsLimitMs));
    const auto writing = [&] {
        const QStringList now = parts(QStringLiteral("long"));
        return now.size() == 1 && QFileInfo(output.filePath(now.first())).size() > 0;
    };
    ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return writing() || done(QStringLiteral("long")); }));
    // Held still while the folder is made, so that the second job is still
    // waiting however busy the machine.
    ASSERT_EQ(::kill(first.Pid(), SIGSTOP), 0);
    held = true;
    ASSERT_EQ(parts(QStringLiteral("long")).size(), 1) << "the first job ended before the folder could be made";
    const QString folder = output.filePath(QStringLiteral("short.mpg"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray note = "the user's own note\n";
    {
        QFile f(folder + QStringLiteral("/note.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(note), note.size());
    }
    resumeFirst();

    const QString numbered = output.filePath(QStringLiteral("short_(1).mpg"));
    ASSERT_TRUE(xpointer::WaitFor(
        [&] {
            return (done(QStringLiteral("long")) && QFileInfo::exists(numbered) && parts(QStringLiteral("short")).isEmpty())
                   || !first.Running();
        },
        windowsLimitMs))
        << "the second job gave no numbered output; in the folder: "
        << everything(output);
    ASSERT_TRUE(first.Running()) << "the program ended with " << first.HowItEnded();
    EXPECT_EQ(whole(output.filePath(QStringLiteral("long.mpg"))), longWhole);
    EXPECT_EQ(whole(numbered), shortWhole);
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the user's folder is gone";
    EXPECT_EQ(everything(QDir(folder)),
              "note.txt");
    EXPECT_EQ(contents(folder + QStringLiteral("/note.txt")), note) << "the user's note was changed";
    EXPECT_EQ(everything(output),
              "long.mpg short.mpg short_(1).mpg");
    first.End(windowsLimitMs);
}

// A file the user saves at a stopped job's name the very instant the
// stopped output appears there is the user's: Convert again keeps it and
// writes the job's output at the next numbered name.
TEST_F(VideoOutputFolderX11, AFileSavedAtAStoppedJobsNameTheInstantItAppearsIsKept)
{
    // Long enough that the Stop, pressed once the output is being written,
    // comes before the end on a loaded machine too (20 s were converted in
    // under a second there, and the Stop found the job done).
    const QString clip = first.Home() + QStringLiteral("/in/long.mp4");
    makeClip(clip, 120);
    ASSERT_FALSE(HasFailure());
    const std::string clipWhole = whole(clip);
    ASSERT_FALSE(clipWhole.empty());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    ASSERT_NO_FATAL_FAILURE(measureConvert());
    const QString name = output.filePath(QStringLiteral("long.mpg"));
    const QByteArray usersOwn("the user's film, saved as the stop came");

    const uint32_t main = first.Start(windowsLimitMs);
    ASSERT_NE(main, 0u) << "the window never showed";
    ASSERT_NO_FATAL_FAILURE(first.Add(main, {clip}, {}, windowsLimitMs));
    // Watches the folder from before the stop, and saves at the name as
    // soon as the stopped output appears there.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(output.path()).constData(), IN_MOVED_TO | IN_CREATE), 0);
    std::atomic<bool> saved{false}, quit{false};
    std::thread saver([&] {
        alignas(inotify_event) char buffer[4096];
        while (!saved.load() && !quit.load()) {
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            if (got <= 0)
                return;
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && QString::fromUtf8(event->name) == QStringLiteral("long.mpg") && !saved.load()) {
                    // The program is held still while the user saves, as a
                    // busy machine may keep its window from the stop's end
                    // for a while: the save then comes before the window
                    // has seen the job end.
                    ::kill(first.Pid(), SIGSTOP);
                    QSaveFile file(name);
                    if (file.open(QIODevice::WriteOnly)) {
                        file.write(usersOwn);
                        file.commit();
                    }
                    ::kill(first.Pid(), SIGCONT);
                    saved.store(true);
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
    });
    const auto writing = [&] {
        const QStringList now = parts(QStringLiteral("long"));
        return now.size() == 1 && QFileInfo(output.filePath(now.first())).size() > 0;
    };
    convert(first, main, [&] { return writing() || saved.load(); });
    // Stop, pressed again should a press be lost, until the stopped output
    // has appeared (a Stop button already pressed is disabled).
    const bool seen = !HasFatalFailure() && xpointer::WaitFor(
                                               [&] {
                                                   return saved.load() || !first.Running()
                                                          || (xpointer::MoveTo(X.Window(main).Area.topLeft() + stopAt)
                                                              && xpointer::Click()
                                                              && xpointer::WaitFor([&] { return saved.load(); }, 3000));
                                               },
                                               windowsLimitMs);
    if (!saved.load()) {
        // The thread's read ends only when an event comes.
        quit.store(true);
        QFile poke(output.filePath(QStringLiteral("long.mpg.poke")));
        poke.open(QIODevice::WriteOnly);
    }
    saver.join();
    ::close(watch);
    QFile::remove(output.filePath(QStringLiteral("long.mpg.poke")));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(seen && saved.load()) << "the stopped output never appeared at the job's name";
    ASSERT_TRUE(first.Running()) << "the program ended with " << first.HowItEnded();

    const QString numbered = output.filePath(QStringLiteral("long_(1).mpg"));
    const auto noPart = [&] {
        return output.entryList({QStringLiteral(".long*.part-*")}, QDir::Files | QDir::Hidden).isEmpty();
    };
    ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return !noPart() || QFileInfo::exists(numbered); }));
    // The user's file replaced ends the wait as well: the output then never
    // comes at the numbered name.
    ASSERT_TRUE(xpointer::WaitFor(
        [&] { return (QFileInfo::exists(numbered) && noPart()) || contents(name) != usersOwn || !first.Running(); },
        windowsLimitMs))
        << "Convert again gave no numbered output; in the folder: "
        << everything(output);
    ASSERT_TRUE(first.Running()) << "the program ended with " << first.HowItEnded();
    EXPECT_EQ(contents(name), usersOwn) << "the user's file at the stopped job's name was replaced";
    EXPECT_EQ(whole(numbered), clipWhole);
    first.End(windowsLimitMs);
}

// A job keeps to the folder it started in. Renamed while the job writes
// there, the folder receives the whole output under its final name, no
// unfinished part is left in it, and the log (kept shown by its user) says
// where the output is; removed, it is not made again and no output appears
// anywhere in the user's home, the failed job leaves the list (no row says
// done), and the log opens by itself with the line that says why. The
// program is held still by the test while the folder changes, so that the
// change falls amid the writing however busy the machine.
TEST_F(VideoOutputFolderX11, AJobKeepsToItsFolderRenamedOrRemovedDuringTheRun)
{
    const QString clip = first.Home() + QStringLiteral("/in/long.mp4");
    makeClip(clip, 20);
    ASSERT_FALSE(HasFailure());
    const std::string clipWhole = whole(clip);
    ASSERT_FALSE(clipWhole.empty());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    const QString chosen = output.path(), renamed = chosen + QStringLiteral(".old");
    ASSERT_NO_FATAL_FAILURE(measureConvert());

    // Each case in a program started afresh, with its job alone in the list.
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "renamed");
        QDir(renamed).removeRecursively();
        QDir(chosen).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(chosen));
        output = QDir(chosen);
        // The user who reads of a folder renamed keeps the log shown; with
        // the log hidden, a failure must open it.
        ASSERT_NO_FATAL_FAILURE(storeOptions(removed ? "\"ShowLog1_Checked\"=\"FALSE\"\n" : "\"ShowLog1_Checked\"=\"TRUE\"\n"));
        const uint32_t main = first.Start(windowsLimitMs);
        ASSERT_NE(main, 0u) << "the window never showed";
        // The empty list's head and first rows as the window shows them,
        // once the head is drawn (more than one colour: on a busy machine
        // the window shows drawn in parts, the list still black at two looks
        // in a row) and they stay the same (the log shown after a run takes
        // the list's lower part).
        const auto shownList = [&] {
            return X.Image(main).copy(listArea.adjusted(0, 0, 0, -listArea.height() * 3 / 4));
        };
        QImage emptyList;
        ASSERT_TRUE(xpointer::WaitFor(
            [&] {
                const QImage before = emptyList;
                emptyList = shownList();
                return !emptyList.isNull() && xview::ShowsDrawing(emptyList) && emptyList == before;
            },
            windowsLimitMs))
            << "the empty list never showed drawn";
        ASSERT_NO_FATAL_FAILURE(first.Add(main, {clip}, {}, windowsLimitMs));
        const auto writing = [&] {
            const QStringList now = parts(QStringLiteral("long"));
            return now.size() == 1 && QFileInfo(output.filePath(now.first())).size() > 0;
        };
        ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return writing() || done(QStringLiteral("long")); }));
        ASSERT_EQ(::kill(first.Pid(), SIGSTOP), 0);
        held = true;
        ASSERT_EQ(parts(QStringLiteral("long")).size(), 1) << "the run ended before the folder could change";
        if (removed)
            ASSERT_TRUE(QDir(chosen).removeRecursively());
        else
            ASSERT_TRUE(QDir().rename(chosen, renamed));
        resumeFirst();
        // The job has ended once the program holds nothing open in the
        // folder, under either name.
        ASSERT_TRUE(xpointer::WaitFor([&] { return !holdsOpenIn(first.Pid(), {chosen, renamed}) || !first.Running(); },
                                      windowsLimitMs))
            << "the job did not end";
        ASSERT_TRUE(first.Running()) << "the program ended with " << first.HowItEnded();
        if (removed) {
            // The job failed: it leaves the list, which shows empty again
            // (a job done would stay there as a row).
            EXPECT_TRUE(xpointer::WaitFor([&] { return shownList() == emptyList; }, windowsLimitMs))
                << "the job stayed in the list";
            EXPECT_FALSE(QFileInfo::exists(chosen)) << "the removed folder was made again";
            QStringList outputs;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(first.Home().toStdString()))
                if (const QString name = QString::fromStdString(entry.path().filename().string());
                    name.contains(QStringLiteral("long")) && !name.endsWith(QStringLiteral(".mp4")))
                    outputs << QString::fromStdString(entry.path().string());
            EXPECT_EQ(outputs.join(QLatin1Char(' ')).toStdString(), "");
            const QString why = QStringLiteral("ERROR: ")
                                + Format(LoadResString(FFTaskConsts::SOutputFolderGone), {output.filePath(QStringLiteral("long.mpg"))});
            const QStringList lines = copiedLog(first, main, why);
            // One failure, the job's, naming its input.
            const QStringList errors = lines.filter(QRegularExpression(QStringLiteral("^ERROR: ")));
            EXPECT_TRUE(errors.size() == 1 && errors.first().startsWith(why)
                        && errors.first().endsWith(QStringLiteral(" long.mp4)")))
                << "the log as copied:\n" << lines.join(u'\n').toStdString();
        } else {
            EXPECT_FALSE(QFileInfo::exists(chosen)) << "the renamed folder was made again";
            const QDir moved(renamed);
            EXPECT_EQ(everything(moved),
                      "long.mpg");
            EXPECT_EQ(whole(moved.filePath(QStringLiteral("long.mpg"))), clipWhole);
            const QString told = Format(LoadResString(MainConsts::SOutputFolderMoved),
                                        {output.filePath(QStringLiteral("long.mpg")), moved.filePath(QStringLiteral("long.mpg"))});
            const QStringList lines = copiedLog(first, main, told);
            EXPECT_EQ(lines.filter(QStringLiteral(" was moved or renamed ")).join(u'\n').toStdString(), told.toStdString())
                << "the log as copied:\n" << lines.join(u'\n').toStdString();
            EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^ERROR: "))).join(u'\n').toStdString(), "");
        }
        first.End(windowsLimitMs);
    }
}

namespace {

// What the user's files at the outputs' names become as the program, started
// as its own process, converts, stops or ends there: with Overwrite Files on
// and off, links at a name or in place of the folder, copies of the
// program's hidden parts, a second window of the program, folders that go
// while jobs wait, and a file system that takes no mark.
class OutputFilesX11 : public VideoOutputFolderX11 {
protected:
    void TearDown() override
    {
        VideoOutputFolderX11::TearDown();
        if (!mounted.isEmpty())
            ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
        if (!path.isEmpty())
            qputenv("PATH", path);
    }
    // Overwrite Files and the others of Options as Lines say, the log shown.
    void storeShown(const QByteArray& Lines) const { storeOptions("\"ShowLog1_Checked\"=\"TRUE\"\n" + Lines); }
    static void write(const QString& File, const QByteArray& Bytes)
    {
        QFile f(File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Bytes) == Bytes.size())
            << File.toStdString();
    }
    // Presses Stop in Main, again should a press be lost, until Stopped holds.
    void stop(const TProgramProcess& Program, uint32_t Main, const std::function<bool()>& Stopped)
    {
        ASSERT_TRUE(xpointer::WaitFor(
            [&] {
                return Stopped() || !Program.Running()
                       || (xpointer::MoveTo(X.Window(Main).Area.topLeft() + stopAt) && xpointer::Click()
                           && xpointer::WaitFor(Stopped, 3000));
            },
            windowsLimitMs))
            << "the stop never came; in the folder: " << everything(output);
    }
    // The job's part in the folder holds pictures.
    bool writing(const QString& Base) const
    {
        const QStringList now = parts(Base);
        return now.size() == 1 && QFileInfo(output.filePath(now.first())).size() > 0;
    }
    // The desktop's opener, for the programs the test starts from now on,
    // which notes what it was asked to open in the file opened.
    void noteOpened()
    {
        const QString bin = first.Home() + QStringLiteral("/bin");
        opened = first.Home() + QStringLiteral("/opened.txt");
        ASSERT_TRUE(QDir().mkpath(bin));
        ASSERT_NO_FATAL_FAILURE(write(bin + QStringLiteral("/xdg-open"),
                                      "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(opened) + "'\n"));
        ASSERT_TRUE(
            QFile::setPermissions(bin + QStringLiteral("/xdg-open"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    }
    // What the opener was asked to open, in order of names.
    QStringList openedLines() const
    {
        QStringList lines = QString::fromUtf8(contents(opened)).split(u'\n', Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    }
    // The lines of the log of Main that start with Start (Wanted starts the
    // line waited for).
    QStringList logLines(const TProgramProcess& Program, uint32_t Main, const QString& Wanted, const QString& Start)
    {
        const QStringList lines = copiedLog(Program, Main, Wanted);
        return lines.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(Start)));
    }

    // The clip in/Base.mp4 of Seconds, made, and what ffprobe reads of it
    // (empty when it cannot be read).
    std::pair<QString, std::string> madeClip(const QString& Base, int Seconds)
    {
        const QString clip = first.Home() + QStringLiteral("/in/") + Base + QStringLiteral(".mp4");
        makeClip(clip, Seconds);
        return {clip, HasFailure() ? std::string() : whole(clip)};
    }

    QString mounted;   // a file system the test mounted
    QByteArray path;   // PATH before the test changed it
    QString opened;    // where the desktop's opener notes what it opens
};

// What becomes of a run that ends badly: stopped, or killed.
class OutputEndsX11 : public OutputFilesX11 {};

// The program started without the administrator's powers over permissions,
// as a user runs it: in an entry of its own, as the test's process keeps
// those powers from every program it starts from then on.
class OutputUnsearchableX11 : public OutputFilesX11 {
protected:
    // False when the powers cannot be given up.
    static bool asAUser()
    {
        if (::geteuid() != 0)
            return true;
        return ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0
               && ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
    }
};

}  // namespace

// With Overwrite Files on, a conversion stopped, or ended with the program,
// never puts its piece in the place of the whole file at its name: the
// piece takes the next numbered name, as with Overwrite Files off, the
// user's file stays as it was, and the log says so.
TEST_F(OutputFilesX11, WithOverwriteOnAStoppedOrEndedJobLeavesTheFileAtItsName)
{
    const QString clip = first.Home() + QStringLiteral("/in/long.mp4");
    makeClip(clip, 120);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    ASSERT_NO_FATAL_FAILURE(measureConvert());
    const QString name = output.filePath(QStringLiteral("long.mpg"));
    const QString numbered = output.filePath(QStringLiteral("long_(1).mpg"));
    const QByteArray usersOwn("the user's whole film");
    for (const bool exits : {false, true}) {
        SCOPED_TRACE(exits ? "the program ended" : "Stop");
        ASSERT_TRUE(QDir(output.path()).removeRecursively() && QDir().mkpath(output.path()));
        ASSERT_NO_FATAL_FAILURE(write(name, usersOwn));
        ASSERT_NO_FATAL_FAILURE(storeShown("\"OverwriteFiles_Checked\"=\"TRUE\"\n"));
        const uint32_t main = first.Start(windowsLimitMs);
        ASSERT_NE(main, 0u) << "the window never showed";
        ASSERT_NO_FATAL_FAILURE(first.Add(main, {clip}, {}, windowsLimitMs));
        ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return writing(QStringLiteral("long")); }));
        // The piece left, wherever it went.
        const auto left = [&] {
            return parts(QStringLiteral("long")).isEmpty() && (QFileInfo::exists(numbered) || contents(name) != usersOwn);
        };
        if (exits)
            first.End(windowsLimitMs);
        else
            ASSERT_NO_FATAL_FAILURE(stop(first, main, left));
        ASSERT_TRUE(xpointer::WaitFor(left, windowsLimitMs)) << "in the folder: " << everything(output);
        EXPECT_EQ(contents(name), usersOwn) << "the user's file was replaced by a piece";
        EXPECT_GT(QFileInfo(numbered).size(), 0);
        EXPECT_EQ(everything(output), "long.mpg long_(1).mpg");
        if (!exits) {
            const QString told = QStringLiteral("The conversion to %1 was stopped: the file there is kept as it was, "
                                                "and the unfinished output is %2.")
                                     .arg(name, numbered);
            const QStringList lines = logLines(first, main, told, QStringLiteral("The conversion to "));
            EXPECT_EQ(lines.join(u'\n').toStdString(), told.toStdString());
            first.End(windowsLimitMs);
        }
    }
}

// With Overwrite Files on, a link at a job's name is replaced by the output,
// which stands in the output folder; the file the link led to, in another
// folder, stays as it was.
TEST_F(OutputFilesX11, WithOverwriteOnALinkAtAJobsNameGoesAndWhereItLedStays)
{
    const QString clip = first.Home() + QStringLiteral("/in/clip_a.mp4");
    makeClip(clip, 3);
    ASSERT_FALSE(HasFailure());
    const std::string clipWhole = whole(clip);
    ASSERT_FALSE(clipWhole.empty());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    const QDir videos(first.Home() + QStringLiteral("/Videos"));
    ASSERT_TRUE(QDir().mkpath(videos.path()));
    const QString linked = videos.filePath(QStringLiteral("linked.mpg"));
    const QByteArray usersOwn("the user's film in another folder");
    ASSERT_NO_FATAL_FAILURE(write(linked, usersOwn));
    const QString name = output.filePath(QStringLiteral("clip_a.mpg"));
    ASSERT_TRUE(QFile::link(linked, name));
    ASSERT_NO_FATAL_FAILURE(storeShown("\"OverwriteFiles_Checked\"=\"TRUE\"\n"));
    ASSERT_NO_FATAL_FAILURE(measureConvert());

    const uint32_t main = first.Start(windowsLimitMs);
    ASSERT_NE(main, 0u) << "the window never showed";
    ASSERT_NO_FATAL_FAILURE(first.Add(main, {clip}, {}, windowsLimitMs));
    const auto ended = [&] {
        return parts(QStringLiteral("clip_a")).isEmpty() && (!QFileInfo(name).isSymLink() || contents(linked) != usersOwn);
    };
    ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return !parts(QStringLiteral("clip_a")).isEmpty() || ended(); }));
    ASSERT_TRUE(xpointer::WaitFor([&] { return ended() || !first.Running(); }, windowsLimitMs))
        << "in the folder: " << everything(output);
    ASSERT_TRUE(first.Running()) << "the program ended with " << first.HowItEnded();
    EXPECT_EQ(contents(linked), usersOwn) << "the file the link led to was replaced";
    EXPECT_EQ(everything(videos), "linked.mpg");
    EXPECT_FALSE(QFileInfo(name).isSymLink());
    EXPECT_EQ(whole(name), clipWhole);
    EXPECT_EQ(everything(output), "clip_a.mpg");
    first.End(windowsLimitMs);
}

// Copies of the program's hidden parts, made with the attributes the
// program marks them with (as cp -a, a backup's restore do), are the
// user's: a copy of a part being written, put beside it, and a copy put
// back at a part's own name once the part was gone stay through another
// window's Convert into the folder.
TEST_F(OutputFilesX11, CopiesOfThePartsAreNeverTakenForThem)
{
    const QString longClip = first.Home() + QStringLiteral("/in/long.mp4");
    const QString shortClip = first.Home() + QStringLiteral("/in/short.mp4");
    makeClip(longClip, 40);
    makeClip(shortClip, 2);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    const QDir backup(first.Home() + QStringLiteral("/backup"));
    ASSERT_TRUE(QDir().mkpath(backup.path()));
    ASSERT_NO_FATAL_FAILURE(measureConvert());

    const uint32_t firstMain = first.Start(windowsLimitMs);
    ASSERT_NE(firstMain, 0u) << "the first window never showed";
    ASSERT_NO_FATAL_FAILURE(first.Add(firstMain, {longClip}, {}, windowsLimitMs));
    ASSERT_NO_FATAL_FAILURE(convert(first, firstMain, [&] { return writing(QStringLiteral("long")) || done(QStringLiteral("long")); }));
    ASSERT_EQ(::kill(first.Pid(), SIGSTOP), 0);
    held = true;
    const QStringList running = parts(QStringLiteral("long"));
    ASSERT_EQ(running.size(), 1) << "the run ended before the part could be copied";
    const QString part = running.first();
    const QString beside = QStringLiteral(".film.part-c0ffee.mpg");
    for (const QString& to : {output.filePath(beside), backup.filePath(part)}) {
        const vorlane::test::TToolRun copy =
            vorlane::test::RunTool(QStringLiteral("cp"), {QStringLiteral("-a"), output.filePath(part), to},
                                   QProcess::MergedChannels);
        ASSERT_TRUE(copy.Finished && copy.ExitCode == 0) << copy.Output.toStdString();
    }
    resumeFirst();
    ASSERT_TRUE(xpointer::WaitFor(
        [&] { return (QFileInfo::exists(output.filePath(QStringLiteral("long.mpg"))) && !QFileInfo::exists(output.filePath(part))) || !first.Running(); },
        windowsLimitMs))
        << "the first window's run did not end; in the folder: " << everything(output);
    // The copy put back where the part was, as a restore does.
    const vorlane::test::TToolRun restore = vorlane::test::RunTool(
        QStringLiteral("cp"), {QStringLiteral("-a"), backup.filePath(part), output.filePath(part)}, QProcess::MergedChannels);
    ASSERT_TRUE(restore.Finished && restore.ExitCode == 0) << restore.Output.toStdString();
    const QByteArray copied = contents(backup.filePath(part));

    const uint32_t secondMain = second.Start(windowsLimitMs);
    ASSERT_NE(secondMain, 0u) << "the second window never showed";
    ASSERT_NO_FATAL_FAILURE(second.Add(secondMain, {shortClip}, {}, windowsLimitMs));
    ASSERT_NO_FATAL_FAILURE(convert(second, secondMain, [&] {
        return !parts(QStringLiteral("short")).isEmpty() || done(QStringLiteral("short"));
    }));
    ASSERT_TRUE(xpointer::WaitFor([&] { return done(QStringLiteral("short")) || !second.Running(); }, windowsLimitMs))
        << "the second window's run did not end";
    EXPECT_EQ(contents(output.filePath(beside)), copied) << "the copy beside the part was removed";
    EXPECT_EQ(contents(output.filePath(part)), copied) << "the copy put back at the part's name was removed";
    EXPECT_EQ(everything(output), (beside + u' ' + part + QStringLiteral(" long.mpg short.mpg")).toStdString());
    second.End(windowsLimitMs);
    first.End(windowsLimitMs);
}

// With Overwrite Files on, two windows of the program convert to one name:
// the output the first made, its window still open, is not the user's old
// file, and the second window's job takes the next numbered name and says
// why. Once the first window is closed, its output is an old file like any.
TEST_F(OutputFilesX11, WithOverwriteOnAnotherOpenWindowsOutputIsKept)
{
    const QString a = first.Home() + QStringLiteral("/in/a/clip.mp4");
    const QString b = first.Home() + QStringLiteral("/in/b/clip.mp4");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(a).path()) && QDir().mkpath(QFileInfo(b).path()));
    makeClip(a, 3);
    makeClip(b, 5);
    ASSERT_FALSE(HasFailure());
    const std::string aWhole = whole(a), bWhole = whole(b);
    ASSERT_FALSE(aWhole.empty() || bWhole.empty());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    ASSERT_NO_FATAL_FAILURE(storeShown("\"OverwriteFiles_Checked\"=\"TRUE\"\n"));
    ASSERT_NO_FATAL_FAILURE(measureConvert());
    const QString name = output.filePath(QStringLiteral("clip.mpg"));
    const QString numbered = output.filePath(QStringLiteral("clip_(1).mpg"));

    const uint32_t firstMain = first.Start(windowsLimitMs);
    ASSERT_NE(firstMain, 0u) << "the first window never showed";
    ASSERT_NO_FATAL_FAILURE(first.Add(firstMain, {a}, {}, windowsLimitMs));
    ASSERT_NO_FATAL_FAILURE(convert(first, firstMain, [&] { return !parts(QStringLiteral("clip")).isEmpty() || done(QStringLiteral("clip")); }));
    ASSERT_TRUE(xpointer::WaitFor([&] { return done(QStringLiteral("clip")) || !first.Running(); }, windowsLimitMs));
    ASSERT_EQ(whole(name), aWhole);

    const uint32_t secondMain = second.Start(windowsLimitMs);
    ASSERT_NE(secondMain, 0u) << "the second window never showed";
    ASSERT_NO_FATAL_FAILURE(second.Add(secondMain, {b}, {}, windowsLimitMs));
    const auto secondEnded = [&] {
        return parts(QStringLiteral("clip")).isEmpty() && (QFileInfo::exists(numbered) || whole(name) != aWhole);
    };
    ASSERT_NO_FATAL_FAILURE(convert(second, secondMain, [&] { return !parts(QStringLiteral("clip")).isEmpty() || secondEnded(); }));
    ASSERT_TRUE(xpointer::WaitFor([&] { return secondEnded() || !second.Running(); }, windowsLimitMs))
        << "in the folder: " << everything(output);
    EXPECT_EQ(whole(name), aWhole) << "the first window's output was replaced";
    EXPECT_EQ(whole(numbered), bWhole);
    const QString told = QStringLiteral("%1 was made by another window of the program that is still open "
                                        "(process %2), and is kept; the job wrote %3 instead.")
                             .arg(name, QString::number(first.Pid()), numbered);
    EXPECT_EQ(logLines(second, secondMain, told, name).join(u'\n').toStdString(), told.toStdString());

    // The first window closed, a new one replaces its output.
    first.End(windowsLimitMs);
    struct stat before {}, after {};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &before), 0);
    const uint32_t againMain = first.Start(windowsLimitMs);
    ASSERT_NE(againMain, 0u) << "the window never showed again";
    ASSERT_NO_FATAL_FAILURE(first.Add(againMain, {b}, {}, windowsLimitMs));
    const auto replaced = [&] {
        struct stat now {};
        return parts(QStringLiteral("clip")).isEmpty() && ::stat(QFile::encodeName(name).constData(), &now) == 0
               && now.st_ino != before.st_ino;
    };
    ASSERT_NO_FATAL_FAILURE(convert(first, againMain, [&] { return !parts(QStringLiteral("clip")).isEmpty() || replaced(); }));
    ASSERT_TRUE(xpointer::WaitFor([&] { return replaced() || QFileInfo::exists(output.filePath(QStringLiteral("clip_(2).mpg"))) || !first.Running(); }, windowsLimitMs))
        << "in the folder: " << everything(output);
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "the closed window's output was not replaced";
    EXPECT_EQ(whole(name), bWhole);
    EXPECT_EQ(everything(output), "clip.mpg clip_(1).mpg");
    second.End(windowsLimitMs);
    first.End(windowsLimitMs);
}

// The output folder is a link, pointed elsewhere while the job writes: the
// output stands in the folder the job started in, the log says where, and
// the output played and the folder opened after the conversion are that
// file and its folder, not the user's file of the same name where the link
// leads now.
TEST_F(OutputFilesX11, PlayAfterTheConversionOpensWhereTheOutputIs)
{
    const QString clip = first.Home() + QStringLiteral("/in/long.mp4");
    makeClip(clip, 20);
    ASSERT_FALSE(HasFailure());
    const std::string clipWhole = whole(clip);
    ASSERT_FALSE(clipWhole.empty());
    ASSERT_NO_FATAL_FAILURE(noteOpened());

    const QDir realA(first.Home() + QStringLiteral("/realA")), realB(first.Home() + QStringLiteral("/realB"));
    ASSERT_TRUE(QDir().mkpath(realA.path()) && QDir().mkpath(realB.path()));
    const QByteArray usersOwn("the user's own film in realB");
    ASSERT_NO_FATAL_FAILURE(write(realB.filePath(QStringLiteral("long.mpg")), usersOwn));
    const QString chosen = first.Home() + QStringLiteral("/Documents/") + LoadResString(MainConsts::SOutputFolderName);
    ASSERT_TRUE(QFile::link(realA.path(), chosen));
    output = QDir(chosen);
    ASSERT_NO_FATAL_FAILURE(storeShown("\"PlayVideoAfter_Checked\"=\"TRUE\"\n\"OpenOutputFolder_Checked\"=\"TRUE\"\n"));
    ASSERT_NO_FATAL_FAILURE(measureConvert());

    const uint32_t main = first.Start(windowsLimitMs);
    ASSERT_NE(main, 0u) << "the window never showed";
    ASSERT_NO_FATAL_FAILURE(first.Add(main, {clip}, {}, windowsLimitMs));
    ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return writing(QStringLiteral("long")); }));
    ASSERT_EQ(::kill(first.Pid(), SIGSTOP), 0);
    held = true;
    ASSERT_EQ(QDir(realA).entryList({QStringLiteral(".long.part-*")}, QDir::Files | QDir::Hidden).size(), 1)
        << "the job ended before the link could change";
    // Pointed elsewhere in one step, as ln -sfn does.
    const QString aside = chosen + QStringLiteral(".new");
    ASSERT_TRUE(QFile::link(realB.path(), aside));
    ASSERT_EQ(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(chosen).constData()), 0);
    resumeFirst();
    // The file played and its folder shown, each by an opener of its own.
    ASSERT_TRUE(xpointer::WaitFor([&] { return openedLines().size() >= 2 || !first.Running(); }, windowsLimitMs))
        << "nothing was played or shown; asked: " << contents(opened).toStdString() << "; in realA: " << everything(realA);
    const QString written = QFileInfo(realA.filePath(QStringLiteral("long.mpg"))).canonicalFilePath();
    EXPECT_EQ(openedLines().join(u' ').toStdString(), (QFileInfo(written).path() + u' ' + written).toStdString());
    EXPECT_EQ(contents(realB.filePath(QStringLiteral("long.mpg"))), usersOwn);
    EXPECT_EQ(whole(written), clipWhole);
    const QString told = Format(LoadResString(MainConsts::SOutputFolderMoved), {QDir(chosen).filePath(QStringLiteral("long.mpg")), written});
    EXPECT_EQ(logLines(first, main, told, QStringLiteral("The output folder of ")).join(u'\n').toStdString(), told.toStdString());
    first.End(windowsLimitMs);
}

// Nothing in a folder's name tells that it is gone: a folder renamed during
// the run to a name that ends as the system marks a removed one receives
// its output. A waiting job whose folder is renamed before it starts fails
// in words that say so.
TEST_F(OutputFilesX11, AFoldersNameNeverSaysItIsGoneAndAWaitingJobsFolderMovedIsToldOf)
{
    const QString longClip = first.Home() + QStringLiteral("/in/long.mp4");
    const QString shortClip = first.Home() + QStringLiteral("/in/short.mp4");
    makeClip(longClip, 20);
    makeClip(shortClip, 2);
    ASSERT_FALSE(HasFailure());
    const std::string longWhole = whole(longClip);
    const QString real = first.Home() + QStringLiteral("/Films"), moved = first.Home() + QStringLiteral("/Films (deleted)");
    ASSERT_TRUE(QDir().mkpath(real));
    const QString chosen = first.Home() + QStringLiteral("/Documents/") + LoadResString(MainConsts::SOutputFolderName);
    ASSERT_TRUE(QFile::link(real, chosen));
    output = QDir(chosen);
    ASSERT_NO_FATAL_FAILURE(storeShown(""));
    ASSERT_NO_FATAL_FAILURE(measureConvert());

    const uint32_t main = first.Start(windowsLimitMs);
    ASSERT_NE(main, 0u) << "the window never showed";
    ASSERT_NO_FATAL_FAILURE(first.Add(main, {longClip, shortClip}, {}, windowsLimitMs));
    ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return writing(QStringLiteral("long")); }));
    ASSERT_EQ(::kill(first.Pid(), SIGSTOP), 0);
    held = true;
    ASSERT_EQ(parts(QStringLiteral("long")).size(), 1) << "the first job ended before the folder could be renamed";
    ASSERT_TRUE(QDir().rename(real, moved));
    resumeFirst();
    // Both jobs have ended once the program holds nothing open in the
    // folder and the short one has failed or written.
    ASSERT_TRUE(xpointer::WaitFor([&] { return !holdsOpenIn(first.Pid(), {real, moved}) || !first.Running(); },
                                  windowsLimitMs));
    const QString why = QStringLiteral("ERROR: The folder of \"%1\" was moved or removed before its conversion began: "
                                       "nothing was converted  (VIDEO REMOVED:  short.mp4)")
                            .arg(output.filePath(QStringLiteral("short.mpg")));
    const QStringList errors = logLines(first, main, QStringLiteral("ERROR: "), QStringLiteral("ERROR: "));
    EXPECT_EQ(errors.join(u'\n').toStdString(), why.toStdString());
    EXPECT_EQ(whole(QDir(moved).filePath(QStringLiteral("long.mpg"))), longWhole);
    EXPECT_EQ(everything(QDir(moved)), "long.mpg");
    first.End(windowsLimitMs);
}

// A file system without extended attributes cannot bear the program's
// mark: the part a killed run left there is not taken for the program's,
// but the next run into the folder names it in the log, and only it: not
// the user's own hidden file of a name like a part's, which no output of
// the program ever gets.
TEST_F(OutputFilesX11, AKilledRunsPartWhereNoMarkCanBeIsToldOf)
{
    const QString longClip = first.Home() + QStringLiteral("/in/long.mp4");
    const QString shortClip = first.Home() + QStringLiteral("/in/short.mp4");
    makeClip(longClip, 40);
    makeClip(shortClip, 2);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    // A memory file system, which keeps no extended attributes, as FAT and
    // exFAT keep none.
    if (::mount("ramfs", QFile::encodeName(output.path()).constData(), "ramfs", 0, nullptr) != 0)
        GTEST_SKIP() << "no file system without extended attributes can be mounted here: " << std::strerror(errno);
    mounted = output.path();
    ASSERT_NO_FATAL_FAILURE(write(output.filePath(QStringLiteral(".probe")), "x"));
    ASSERT_NE(::setxattr(QFile::encodeName(output.filePath(QStringLiteral(".probe"))).constData(), "user.probe", "1", 1, 0), 0);
    ASSERT_TRUE(QFile::remove(output.filePath(QStringLiteral(".probe"))));
    ASSERT_NO_FATAL_FAILURE(storeShown(""));
    ASSERT_NO_FATAL_FAILURE(measureConvert());

    uint32_t main = first.Start(windowsLimitMs);
    ASSERT_NE(main, 0u) << "the window never showed";
    ASSERT_NO_FATAL_FAILURE(first.Add(main, {longClip}, {}, windowsLimitMs));
    ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return writing(QStringLiteral("long")); }));
    ASSERT_EQ(::kill(first.Pid(), SIGKILL), 0);
    first.EndsOfItself(windowsLimitMs);
    const QStringList left = parts(QStringLiteral("long"));
    ASSERT_EQ(left.size(), 1);
    const QString draft = output.filePath(QStringLiteral(".draft.part-2.txt"));
    ASSERT_NO_FATAL_FAILURE(write(draft, "the user's draft"));

    main = first.Start(windowsLimitMs);
    ASSERT_NE(main, 0u) << "the window never showed again";
    ASSERT_NO_FATAL_FAILURE(first.Add(main, {shortClip}, {}, windowsLimitMs));
    ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return !parts(QStringLiteral("short")).isEmpty() || done(QStringLiteral("short")); }));
    ASSERT_TRUE(xpointer::WaitFor([&] { return done(QStringLiteral("short")) || !first.Running(); }, windowsLimitMs));
    const QString told = QStringLiteral("Hidden files like unfinished outputs are left in %1, whose file system cannot "
                                        "mark the program's own: %2. Remove them if they are not yours.")
                             .arg(output.absolutePath(), left.first());
    EXPECT_EQ(logLines(first, main, told, QStringLiteral("Hidden files")).join(u'\n').toStdString(), told.toStdString());
    EXPECT_EQ(contents(draft), "the user's draft");
    first.End(windowsLimitMs);
}

// Play Video and Open Output Folder after conversion open only what a job
// wrote. A run stopped while its first job converts opens that job's
// unfinished output and its folder, and nothing of the job still waiting,
// whose name holds the user's own file: there from before the run with
// Overwrite Files on, saved there during the run with it off.
TEST_F(OutputEndsX11, AfterAStopNothingIsOpenedOfAJobThatWroteNothing)
{
    const QString longClip = first.Home() + QStringLiteral("/in/long.mp4");
    const QString shortClip = first.Home() + QStringLiteral("/in/short.mp4");
    makeClip(longClip, 120);
    makeClip(shortClip, 2);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    ASSERT_NO_FATAL_FAILURE(noteOpened());
    ASSERT_NO_FATAL_FAILURE(measureConvert());
    const QString longName = output.filePath(QStringLiteral("long.mpg"));
    const QString shortName = output.filePath(QStringLiteral("short.mpg"));
    const QByteArray usersOwn("the user's own film");
    for (const bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "Overwrite Files on" : "Overwrite Files off");
        ASSERT_TRUE(QDir(output.path()).removeRecursively() && QDir().mkpath(output.path()));
        QFile::remove(opened);
        if (overwrite) {
            ASSERT_NO_FATAL_FAILURE(write(shortName, usersOwn));
        }
        ASSERT_NO_FATAL_FAILURE(storeShown("\"PlayVideoAfter_Checked\"=\"TRUE\"\n\"OpenOutputFolder_Checked\"=\"TRUE\"\n"
                                           + QByteArray(overwrite ? "\"OverwriteFiles_Checked\"=\"TRUE\"\n" : "")));
        const uint32_t main = first.Start(windowsLimitMs);
        ASSERT_NE(main, 0u) << "the window never showed";
        ASSERT_NO_FATAL_FAILURE(first.Add(main, {longClip, shortClip}, {}, windowsLimitMs));
        ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return writing(QStringLiteral("long")); }));
        if (!overwrite) {
            ASSERT_NO_FATAL_FAILURE(write(shortName, usersOwn));
        }
        ASSERT_NO_FATAL_FAILURE(
            stop(first, main, [&] { return parts(QStringLiteral("long")).isEmpty() && QFileInfo::exists(longName); }));
        ASSERT_TRUE(xpointer::WaitFor([&] { return openedLines().size() >= 2 || !first.Running(); }, windowsLimitMs))
            << "the stopped job's output was not opened; asked: " << contents(opened).toStdString();
        // Every job's end is handled once the program rests, and what it
        // asked for is noted once no opener of its runs any more.
        ASSERT_TRUE(first.Rests(windowsLimitMs));
        ASSERT_TRUE(xpointer::WaitFor([&] { return !hasRunningChild(first.Pid()); }, windowsLimitMs));
        EXPECT_EQ(openedLines().join(u' ').toStdString(), (output.absolutePath() + u' ' + longName).toStdString());
        EXPECT_EQ(contents(shortName), usersOwn);
        first.End(windowsLimitMs);
    }
}

// On a file system that keeps no time of birth (ext4 made with 128-byte
// inodes) the program's mark cannot tell a part from a copy restored at its
// name, which gets the part's inode back: the part a killed run left there,
// backed up with its attributes, removed and restored, is kept through the
// next Convert, which names it in the log.
TEST_F(OutputEndsX11, APartRestoredWhereNoTimeOfBirthIsKeptIsNamedNotRemoved)
{
    const QString longClip = first.Home() + QStringLiteral("/in/long.mp4");
    const QString shortClip = first.Home() + QStringLiteral("/in/short.mp4");
    makeClip(longClip, 40);
    makeClip(shortClip, 2);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    const QString image = first.Home() + QStringLiteral("/ext4.img");
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(64 << 20));
    }
    const vorlane::test::TToolRun made = vorlane::test::RunTool(
        QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"), QStringLiteral("128"), image},
        QProcess::MergedChannels);
    if (!made.Finished || made.ExitCode != 0)
        GTEST_SKIP() << "no ext4 file system can be made here: " << made.Output.toStdString();
    const vorlane::test::TToolRun mount = vorlane::test::RunTool(
        QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, output.path()}, QProcess::MergedChannels);
    if (!mount.Finished || mount.ExitCode != 0)
        GTEST_SKIP() << "no file system can be mounted from a file here: " << mount.Output.toStdString();
    mounted = output.path();
    struct statx folder {};
    ASSERT_EQ(::statx(AT_FDCWD, QFile::encodeName(output.path()).constData(), 0, STATX_BTIME, &folder), 0);
    ASSERT_FALSE(folder.stx_mask & STATX_BTIME) << "this file system keeps times of birth";
    ASSERT_NO_FATAL_FAILURE(storeShown(""));
    ASSERT_NO_FATAL_FAILURE(measureConvert());

    uint32_t main = first.Start(windowsLimitMs);
    ASSERT_NE(main, 0u) << "the window never showed";
    ASSERT_NO_FATAL_FAILURE(first.Add(main, {longClip}, {}, windowsLimitMs));
    ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return writing(QStringLiteral("long")); }));
    ASSERT_EQ(::kill(first.Pid(), SIGKILL), 0);
    first.EndsOfItself(windowsLimitMs);
    const QStringList left = parts(QStringLiteral("long"));
    ASSERT_EQ(left.size(), 1);
    const QString part = output.filePath(left.first());
    // Backed up with its attributes, removed, and put back as a restore does.
    const QDir backup(first.Home() + QStringLiteral("/backup"));
    ASSERT_TRUE(QDir().mkpath(backup.path()));
    for (const auto& [from, to] : {std::pair{part, backup.path()}, std::pair{backup.filePath(left.first()), part}}) {
        const vorlane::test::TToolRun copy =
            vorlane::test::RunTool(QStringLiteral("cp"), {QStringLiteral("-a"), from, to}, QProcess::MergedChannels);
        ASSERT_TRUE(copy.Finished && copy.ExitCode == 0) << copy.Output.toStdString();
        if (to == backup.path()) {
            ASSERT_TRUE(QFile::remove(part));
        }
    }
    const QByteArray copied = contents(part);

    main = first.Start(windowsLimitMs);
    ASSERT_NE(main, 0u) << "the window never showed again";
    ASSERT_NO_FATAL_FAILURE(first.Add(main, {shortClip}, {}, windowsLimitMs));
    ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return !parts(QStringLiteral("short")).isEmpty() || done(QStringLiteral("short")); }));
    ASSERT_TRUE(xpointer::WaitFor([&] { return done(QStringLiteral("short")) || !first.Running(); }, windowsLimitMs));
    const QString told = Format(LoadResString(MainConsts::SUnprovablePartials), {output.absolutePath(), left.first()});
    EXPECT_EQ(logLines(first, main, told, QStringLiteral("Hidden files")).join(u'\n').toStdString(), told.toStdString());
    EXPECT_EQ(contents(part), copied) << "the restored copy was removed";
    first.End(windowsLimitMs);
}

// With Overwrite Files on, a run killed while a whole output takes the
// place of the user's file at its name leaves only what a later run knows.
// Killed as it first looks at the user's file, the output is still hidden,
// marked whole, and the next Convert puts it beside the user's file, which
// is as it was;
// killed once the user's file stands aside, the whole output has the name,
// and the next Convert names the file replaced, which stays. A part the
// previous version of the program marked is named as well.
TEST_F(OutputEndsX11, AKillWhileAnOutputReplacesTheUsersFileLeavesWhatALaterRunKnows)
{
    const QString clip = first.Home() + QStringLiteral("/in/clip.mp4");
    const QString shortClip = first.Home() + QStringLiteral("/in/short.mp4");
    makeClip(clip, 5);
    makeClip(shortClip, 2);
    ASSERT_FALSE(HasFailure());
    const std::string clipWhole = whole(clip);
    ASSERT_FALSE(clipWhole.empty());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    ASSERT_NO_FATAL_FAILURE(storeShown("\"OverwriteFiles_Checked\"=\"TRUE\"\n"));
    ASSERT_NO_FATAL_FAILURE(measureConvert());
    const QString name = output.filePath(QStringLiteral("clip.mpg"));
    const QByteArray usersOwn("the user's own film at the job's name");
    const QString older = QStringLiteral(".older.part-2a.mpg");
    for (const bool aside : {false, true}) {
        SCOPED_TRACE(aside ? "killed with the user's file aside" : "killed at the first look at the user's file");
        ASSERT_TRUE(QDir(output.path()).removeRecursively() && QDir().mkpath(output.path()));
        ASSERT_NO_FATAL_FAILURE(write(name, usersOwn));
        if (aside) {
            ASSERT_NO_FATAL_FAILURE(write(output.filePath(older), "the previous version's part"));
            ASSERT_EQ(::setxattr(QFile::encodeName(output.filePath(older)).constData(), "user.vorlane.unfinished-output",
                                 "vorlane", 7, 0),
                      0);
        }
        TOpeningWatch watch(name);
        if (!watch.Available())
            GTEST_SKIP() << "the openings of a file cannot be watched here: " << std::strerror(errno);
        const uint32_t main = first.Start(windowsLimitMs);
        ASSERT_NE(main, 0u) << "the window never showed";
        watch.KillAt(first.Pid(), [&](const QString& File) {
            return !aside || QFileInfo(File).fileName().startsWith(u'.');
        });
        ASSERT_NO_FATAL_FAILURE(first.Add(main, {clip}, {}, windowsLimitMs));
        ASSERT_TRUE(xpointer::WaitFor(
            [&] {
                return watch.Killed() || !first.Running()
                       || (xpointer::MoveTo(X.Window(main).Area.topLeft() + convertAt) && xpointer::Click()
                           && xpointer::WaitFor([&] { return watch.Killed() || !parts(QStringLiteral("clip")).isEmpty(); }, 3000));
            },
            windowsLimitMs));
        ASSERT_TRUE(xpointer::WaitFor([&] { return watch.Killed() || !first.Running(); }, windowsLimitMs));
        ASSERT_TRUE(watch.Killed()) << "the program ended with " << first.HowItEnded() << "; in the folder: " << everything(output);
        first.EndsOfItself(windowsLimitMs);
        watch.Stop();
        const QStringList hidden = output.entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\.clip")));
        ASSERT_EQ(hidden.size(), 1) << everything(output);

        const uint32_t later = first.Start(windowsLimitMs);
        ASSERT_NE(later, 0u) << "the window never showed again";
        ASSERT_NO_FATAL_FAILURE(first.Add(later, {shortClip}, {}, windowsLimitMs));
        ASSERT_NO_FATAL_FAILURE(convert(first, later, [&] { return !parts(QStringLiteral("short")).isEmpty() || done(QStringLiteral("short")); }));
        ASSERT_TRUE(xpointer::WaitFor([&] { return done(QStringLiteral("short")) || !first.Running(); }, windowsLimitMs));
        if (!aside) {
            // The output had finished: it is put beside the user's file.
            const QString numbered = output.filePath(QStringLiteral("clip_(1).mpg"));
            const QString told =
                Format(LoadResString(MainConsts::SWholeOutputPlaced), {hidden.first(), output.absolutePath(), numbered});
            EXPECT_EQ(logLines(first, later, told, QStringLiteral("The converted file ")).join(u'\n').toStdString(), told.toStdString());
            EXPECT_EQ(contents(name), usersOwn);
            EXPECT_EQ(whole(numbered), clipWhole);
            EXPECT_EQ(everything(output), "clip.mpg clip_(1).mpg short.mpg");
        } else {
            const QStringList told{Format(LoadResString(MainConsts::SUnprovablePartials), {output.absolutePath(), older}),
                                   Format(LoadResString(MainConsts::SReplacedLeft), {output.absolutePath(), hidden.first()})};
            EXPECT_EQ(logLines(first, later, told.last(), QStringLiteral("Hidden files")).join(u'\n').toStdString()
                          + '\n' + logLines(first, later, told.last(), QStringLiteral("A run ended")).join(u'\n').toStdString(),
                      told.join(u'\n').toStdString());
            EXPECT_EQ(contents(output.filePath(hidden.first())), usersOwn);
            EXPECT_EQ(whole(name), clipWhole);
            EXPECT_EQ(everything(output), (hidden.first() + u' ' + older + QStringLiteral(" clip.mpg short.mpg")).toStdString());
        }
        first.End(windowsLimitMs);
    }
}

// A finished conversion whose folder cannot be written when it is to take
// its name (made read-only by its user, or immutable by the administrator,
// during the conversion) is never thrown away: the log names the file it is
// kept as and what failed, and the next Convert into the folder, once it
// can be written, puts it at its name and says so.
TEST_F(OutputEndsX11, AFinishedConversionWhoseFolderCannotBeWrittenIsKeptAndPlacedByTheNextRun)
{
    const auto [longClip, longWhole] = madeClip(QStringLiteral("long"), 20);
    const QString shortClip = madeClip(QStringLiteral("short"), 2).first;
    ASSERT_FALSE(longWhole.empty() || HasFailure());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    ASSERT_NO_FATAL_FAILURE(storeShown(""));
    ASSERT_NO_FATAL_FAILURE(measureConvert());
    // The administrator's programs pass over permissions: the folder is
    // made immutable for them.
    const bool administrator = ::geteuid() == 0;
    const auto fix = [&](bool Fixed) {
        if (!administrator)
            return QFile::setPermissions(output.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                            | (Fixed ? QFileDevice::Permissions() : QFileDevice::WriteOwner));
        const vorlane::test::TToolRun run = vorlane::test::RunTool(
            QStringLiteral("chattr"), {QLatin1String(Fixed ? "+i" : "-i"), output.path()}, QProcess::MergedChannels);
        return run.Finished && run.ExitCode == 0;
    };
    const QString name = output.filePath(QStringLiteral("long.mpg"));

    uint32_t main = first.Start(windowsLimitMs);
    ASSERT_NE(main, 0u) << "the window never showed";
    ASSERT_NO_FATAL_FAILURE(first.Add(main, {longClip}, {}, windowsLimitMs));
    ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return writing(QStringLiteral("long")); }));
    ASSERT_EQ(::kill(first.Pid(), SIGSTOP), 0);
    held = true;
    const QStringList written = parts(QStringLiteral("long"));
    ASSERT_EQ(written.size(), 1) << "the job ended before the folder could be made unwritable";
    if (!fix(true))
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    resumeFirst();
    const QString kept = output.filePath(written.first());
    const QString told = QStringLiteral("ERROR: ")
                         + LoadResStringFmt(FFTaskConsts::SFinishedOutputKept,
                                            {name,
                                             LoadResStringFmt(FFTaskConsts::SFolderNotWritable,
                                                              {String(QLatin1String(administrator ? "Operation not permitted"
                                                                                           : "Permission denied"))}),
                                             kept})
                         + QStringLiteral("  (VIDEO REMOVED:  long.mp4)");
    const QStringList errors = logLines(first, main, told, QStringLiteral("ERROR: "));
    ASSERT_TRUE(fix(false));
    EXPECT_EQ(errors.join(u'\n').toStdString(), told.toStdString());
    EXPECT_EQ(whole(kept), longWhole) << "the finished conversion is not kept whole";
    first.End(windowsLimitMs);

    main = first.Start(windowsLimitMs);
    ASSERT_NE(main, 0u) << "the window never showed again";
    ASSERT_NO_FATAL_FAILURE(first.Add(main, {shortClip}, {}, windowsLimitMs));
    ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return !parts(QStringLiteral("short")).isEmpty() || done(QStringLiteral("short")); }));
    ASSERT_TRUE(xpointer::WaitFor([&] { return done(QStringLiteral("short")) || !first.Running(); }, windowsLimitMs));
    const QString placed =
        Format(LoadResString(MainConsts::SWholeOutputPlaced), {written.first(), output.absolutePath(), name});
    EXPECT_EQ(logLines(first, main, placed, QStringLiteral("The converted file ")).join(u'\n').toStdString(),
              placed.toStdString());
    EXPECT_EQ(logLines(first, main, placed, QStringLiteral("Unfinished outputs")).join(u'\n').toStdString(), "");
    EXPECT_EQ(whole(name), longWhole);
    EXPECT_EQ(everything(output), "long.mpg short.mpg");
    first.End(windowsLimitMs);
}

// On a FAT32 or exFAT stick the program converts as anywhere; a crash the
// instant an output takes its name there (the name held by the empty file
// made first, the whole output hidden under a name that bears its length,
// as the engine's placing leaves it) is named at the next Convert for what
// it is: the whole output is put at the next free name and the empty file
// is named, and no line tells the user to remove a whole conversion.
TEST_F(OutputEndsX11, OnFatAndExFatWhatACrashLeavesAsAnOutputTakesItsNameIsNamed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the administrator mounts a file system here";
    const auto [clip, clipWhole] = madeClip(QStringLiteral("clip"), 3);
    const QString other = madeClip(QStringLiteral("other"), 2).first;
    ASSERT_FALSE(clipWhole.empty() || HasFailure());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    ASSERT_NO_FATAL_FAILURE(storeShown(""));
    ASSERT_NO_FATAL_FAILURE(measureConvert());
    const QString name = output.filePath(QStringLiteral("clip.mpg"));
    using TKind = vorlane::test::TMountedImage::TKind;
    for (const TKind kind : {TKind::Fat32, TKind::ExFat}) {
        SCOPED_TRACE(kind == TKind::Fat32 ? "FAT32" : "exFAT");
        const vorlane::test::TMountedImage stick(kind, first.Home() + QStringLiteral("/stick.img"), output.path());
        if (!stick.Unavailable().isEmpty())
            GTEST_SKIP() << stick.Unavailable().toStdString();
        uint32_t main = first.Start(windowsLimitMs);
        ASSERT_NE(main, 0u) << "the window never showed";
        ASSERT_NO_FATAL_FAILURE(first.Add(main, {clip}, {}, windowsLimitMs));
        ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return !parts(QStringLiteral("clip")).isEmpty() || done(QStringLiteral("clip")); }));
        ASSERT_TRUE(xpointer::WaitFor([&] { return done(QStringLiteral("clip")) || !first.Running(); }, windowsLimitMs));
        first.End(windowsLimitMs);
        ASSERT_EQ(whole(name), clipWhole);
        ASSERT_EQ(everything(output), "clip.mpg");
        // What a crash between the two renames leaves.
        const QString hidden = QStringLiteral(".clip.done-5a-%1.mpg").arg(QFileInfo(name).size(), 0, 16);
        ASSERT_TRUE(QFile::rename(name, output.filePath(hidden)));
        ASSERT_NO_FATAL_FAILURE(write(name, QByteArray()));

        main = first.Start(windowsLimitMs);
        ASSERT_NE(main, 0u) << "the window never showed again";
        ASSERT_NO_FATAL_FAILURE(first.Add(main, {other}, {}, windowsLimitMs));
        ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return !parts(QStringLiteral("other")).isEmpty() || done(QStringLiteral("other")); }));
        ASSERT_TRUE(xpointer::WaitFor([&] { return done(QStringLiteral("other")) || !first.Running(); }, windowsLimitMs));
        const QString numbered = output.filePath(QStringLiteral("clip_(1).mpg"));
        const QStringList told{Format(LoadResString(MainConsts::SWholeOutputPlaced), {hidden, output.absolutePath(), numbered}),
                               Format(LoadResString(MainConsts::SEmptyAtOutputName), {name, numbered})};
        EXPECT_EQ((logLines(first, main, told.last(), QStringLiteral("The converted file "))
                   + logLines(first, main, told.last(), name + QStringLiteral(" is empty")))
                      .join(u'\n').toStdString(),
                  told.join(u'\n').toStdString());
        EXPECT_EQ(logLines(first, main, told.last(), QStringLiteral("Hidden files")).join(u'\n').toStdString(), "");
        EXPECT_EQ(whole(numbered), clipWhole);
        EXPECT_EQ(everything(output), "clip.mpg clip_(1).mpg other.mpg");
        first.End(windowsLimitMs);
    }
}

// A folder above the output folder made unsearchable during the run: the
// output takes its name all the same, and Play Video and Open Output Folder
// after conversion, which cannot reach it, say why in the log.
TEST_F(OutputUnsearchableX11, PlayAfterTheConversionSaysWhyItCannotReachTheOutput)
{
    const auto [clip, clipWhole] = madeClip(QStringLiteral("long"), 20);
    ASSERT_FALSE(clipWhole.empty());
    ASSERT_NO_FATAL_FAILURE(noteOpened());
    ASSERT_NO_FATAL_FAILURE(makeOutputFolder());
    ASSERT_NO_FATAL_FAILURE(storeShown("\"PlayVideoAfter_Checked\"=\"TRUE\"\n\"OpenOutputFolder_Checked\"=\"TRUE\"\n"));
    ASSERT_NO_FATAL_FAILURE(measureConvert());
    ASSERT_TRUE(asAUser()) << std::strerror(errno);
    const QString name = output.filePath(QStringLiteral("long.mpg"));
    const QString above = QFileInfo(output.path()).path();

    const uint32_t main = first.Start(windowsLimitMs);
    ASSERT_NE(main, 0u) << "the window never showed";
    ASSERT_NO_FATAL_FAILURE(first.Add(main, {clip}, {}, windowsLimitMs));
    ASSERT_NO_FATAL_FAILURE(convert(first, main, [&] { return writing(QStringLiteral("long")); }));
    ASSERT_EQ(::kill(first.Pid(), SIGSTOP), 0);
    held = true;
    ASSERT_EQ(parts(QStringLiteral("long")).size(), 1) << "the job ended before the folder could be closed";
    ASSERT_TRUE(QFile::setPermissions(above, QFileDevice::Permissions()));
    resumeFirst();
    const QString told = Format(LoadResString(MainConsts::SCannotOpen),
                                {name, Format(LoadResString(MainConsts::SFolderCannotBeSearched),
                                              {String(QStringLiteral("Permission denied"))})});
    const QStringList lines = logLines(first, main, told, QStringLiteral("Cannot open "));
    ASSERT_TRUE(QFile::setPermissions(above, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_EQ(lines.join(u'\n').toStdString(), told.toStdString());
    EXPECT_EQ(whole(name), clipWhole);
    EXPECT_FALSE(QFileInfo::exists(opened)) << "opened: " << contents(opened).toStdString();
    first.End(windowsLimitMs);
}
