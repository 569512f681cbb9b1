// The converter's main window as a user drives it: start-up in a fresh home,
// files dropped on the list, whole conversions of small clips checked with
// ffprobe, pause, resume and stop, the log panel and the error handler.
#include "app/mainU.h"
#include "ui/controls/vlProgressBar.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <QWindow>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <mutex>
#include <optional>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/OptionsU.h"
#include "app/ProgramAddresses.h"
#include "app/aboutU.h"
#include "app/filters_u.h"
#include "app/settingsU.h"
#include "skin/SknData.h"
#include "skin/SknForm.h"
#include "tests/harness/XPointer.h"
#include "skin/SknManage.h"
#include "skin/SknSubClass.h"
#include "engine/FFmpeg.h"
#include "platform/os/Registry.h"
#include "support/uTaskBarList.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/harness/Fixtures.h"
#include "tests/harness/RunTool.h"
#include "ui/grid/vlGridTableViewController.h"
#include "ui/grid/vlGridTableViewInfo.h"

// Failures show texts as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A click as the user makes it, through the control's messages.
void click(TControl* control)
{
    control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 3));
    control->Perform(WM_LBUTTONUP, 0, MakeLParam(3, 3));
}

// Ends the program when a call that waits never returns, so that a hang
// shows as a failure at once instead of at the runner's time-out.
class Watchdog {
public:
    explicit Watchdog(const char* what) : FWhat(what), FThread([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            const std::lock_guard lock(FMutex);
            FDone = true;
        }
        FChanged.notify_all();
        FThread.join();
    }

private:
    void watch()
    {
        std::unique_lock lock(FMutex);
        if (!FChanged.wait_for(lock, std::chrono::seconds(60), [this] { return FDone; })) {
            std::fprintf(stderr, "%s did not return within 60 s\n", FWhat);
            std::abort();
        }
    }
    const char* FWhat;
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FDone = false;
    std::thread FThread;
};

// Answers every dialog at once and remembers the message boxes.
class FakeDialogs : public IDialogService {
public:
    struct Box {
        String Text, Caption;
        UINT Flags;
    };
    QStringList OpenFiles;  // what the next open dialog returns
    std::vector<Box> Boxes;

    bool ExecuteOpen(TOpenDialog& Dialog) override
    {
        if (OpenFiles.isEmpty())
            return false;
        Dialog.Files()->Clear();
        for (const QString& f : std::as_const(OpenFiles))
            Dialog.Files()->Add(f);
        Dialog.SetFileName(OpenFiles.first());
        OpenFiles.clear();
        return true;
    }
    // The folder the next folder browser returns; none: it is cancelled.
    String BrowsedFolder;
    bool BrowseForFolder(const String&, String& Folder) override
    {
        Folder = std::exchange(BrowsedFolder, String());
        return !Folder.isEmpty();
    }
    int MessageBox(const String& Text, const String& Caption, UINT Flags) override
    {
        Boxes.push_back({Text, Caption, Flags});
        return IDOK;
    }
    TModalResult MessageDlg(const String& Msg, TMsgDlgType, TMsgDlgButtons) override
    {
        Boxes.push_back({Msg, String(), 0});
        return mrOk;
    }
};

// What ffprobe reads from an output.
struct Probe {
    bool Read = false;
    String Format, Video, Audio, Rate;
    int Width = 0, Height = 0;
};

Probe probe(const String& file)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_type,codec_name,width,height,r_frame_rate"), QStringLiteral("-show_entries"),
             QStringLiteral("format=format_name"), QStringLiteral("-of"), QStringLiteral("json"), file});
    Probe r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return r;
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    r.Format = root.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString();
    for (const QJsonValue& s : root.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject o = s.toObject();
        if (o.value(QStringLiteral("codec_type")).toString() == QStringLiteral("video")) {
            r.Video = o.value(QStringLiteral("codec_name")).toString();
            r.Width = o.value(QStringLiteral("width")).toInt();
            r.Height = o.value(QStringLiteral("height")).toInt();
            r.Rate = o.value(QStringLiteral("r_frame_rate")).toString();
        } else if (o.value(QStringLiteral("codec_type")).toString() == QStringLiteral("audio")) {
            r.Audio = o.value(QStringLiteral("codec_name")).toString();
        }
    }
    r.Read = !r.Format.isEmpty();
    return r;
}

// The first profile, "MPEG-I Movie (*.mpg)", at its default quality ("Same as
// source", size "Original") on the 352x288, 25 fps fixture clip.
void expectDefaultMpeg1(const String& file)
{
    SCOPED_TRACE(file.toStdString());
    const Probe p = probe(file);
    ASSERT_TRUE(p.Read);
    EXPECT_EQ(p.Format, QStringLiteral("mpeg"));
    EXPECT_EQ(p.Video, QStringLiteral("mpeg1video"));
    EXPECT_EQ(p.Width, 352);
    EXPECT_EQ(p.Height, 288);
    EXPECT_EQ(p.Rate, QStringLiteral("25/1"));
    EXPECT_EQ(p.Audio, QStringLiteral("mp2"));
}

// Makes a file with the ffmpeg tool: the arguments before its name.
void make(const QStringList& arguments, const String& file)
{
    const vorlane::test::TToolRun run =
        vorlane::test::RunTool(QStringLiteral("ffmpeg"),
                               QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                           QStringLiteral("-y")} +
                                   arguments + QStringList{file},
                               QProcess::MergedChannels);
    ASSERT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
}

// ffprobe's rows of one value per decoded frame: its time and the value.
std::vector<std::pair<double, double>> frameValues(const String& graph, const String& tag)
{
    const vorlane::test::TToolRun run = vorlane::test::RunTool(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                    QStringLiteral("lavfi"), graph, QStringLiteral("-show_entries"),
                                    QStringLiteral("frame=pts_time:frame_tags=") + tag, QStringLiteral("-of"),
                                    QStringLiteral("csv=p=0")});
    std::vector<std::pair<double, double>> rows;
    if (!run.Finished || run.ExitCode != 0)
        return rows;
    for (const QByteArray& line : run.Output.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() != 2)
            continue;
        bool ok = false;
        const double value = fields[1].toDouble(&ok);
        rows.emplace_back(fields[0].toDouble(), ok ? value : -1e9);  // "-inf": silence
    }
    return rows;
}

// The times at which the values rise above the threshold.
std::vector<double> onsets(const std::vector<std::pair<double, double>>& rows, double threshold)
{
    std::vector<double> times;
    bool above = false;
    for (const auto& [time, value] : rows) {
        if (value > threshold && !above)
            times.push_back(time);
        above = value > threshold;
    }
    return times;
}

// Seconds a file lasts, as ffprobe reads it.
double secondsOf(const String& file)
{
    const vorlane::test::TToolRun run = vorlane::test::RunTool(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                    QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                                    file});
    return run.Finished && run.ExitCode == 0 ? run.Output.trimmed().toDouble() : -1.0;
}

// The seconds of a "hh:mm:ss" cell.
int cellSeconds(const String& text)
{
    const QStringList parts = text.split(u':');
    return parts.size() == 3 ? parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt() : -1;
}

// The window in a temporary home whose documents folder is ~/Documents and
// whose registry is empty, started as the program starts it.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FHome.Enter());
        home = FHome.path();
        defaultOut = home + QStringLiteral("/Documents/VideoOutput/");

        // Whenever the options dialog is up, OK it, once per showing.
        QObject::connect(&FOkTimer, &QTimer::timeout, [this] {
            if (main != nullptr && main->frmOption != nullptr && main->frmOption->Modal() &&
                main->frmOption->ModalResult() == mrNone) {
                ++dialogsAccepted;
                if (beforeOk)
                    beforeOk(*main->frmOption);
                main->frmOption->btnOk->Click();
            }
        });
        FOkTimer.start(5);
        start();
    }
    void TearDown() override
    {
        FOkTimer.stop();
        finish();
    }

    // The main block: application, title, main window, then the window is
    // shown and its deferred start-up runs.
    void start()
    {
        main = FHome.StartProgram(&dialogs);
        // The deferred start-up is a posted message: served with the loop.
        settle();
        dc = main->lvFilesTableView1->DataController();
        ASSERT_FALSE(main->edtOutPath->Text().isEmpty());
    }
    void finish()
    {
        FHome.EndProgram();  // frees the window
        main = nullptr;
        dc = nullptr;
    }
    void restart()
    {
        finish();
        start();
    }


    // Copies the fixture clip (3 s, 352x288, 25 fps, MPEG-4 and MP3 in AVI)
    // to a file under the home.
    String clip(const QString& relative) const
    {
        const String path = home + u'/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QString::fromStdString(vorlane::test::FixturePath("mpeg4_mp3.avi")), path));
        return path;
    }
    // Files dropped on the list from a file manager.
    void drop(const QStringList& files)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& f : files)
            urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        QWidget* target = main->lvFiles->Widget();
        QDragEnterEvent enter(QPoint(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        // Several files are listed as they are read.
        ASSERT_TRUE(pumpUntil([this] { return !main->Adding(); }));
    }
    // Convert, then serve the loop until the final record; the total bar is
    // watched all along.
    void convert(int threads)
    {
        main->ThreadCount = threads;
        click(main->bStart);
        ASSERT_TRUE(main->Converting());
        waitForRun();
    }
    void waitForRun()
    {
        int last = 0;
        ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); },
                              [&] {
                                  const int position = main->ProgressBar1->Position();
                                  EXPECT_LE(position, main->ProgressBar1->Max());
                                  EXPECT_GE(position, last) << "the total went back";
                                  last = position;
                              }));
        settle();
    }

    int rows() const { return dc->GetRecordCount(); }
    std::vector<int> selectedRows() const
    {
        std::vector<int> chosen;
        for (int i = 0; i < dc->GetSelectedCount(); ++i)
            chosen.push_back(dc->GetSelectedRowIndex(i));
        std::sort(chosen.begin(), chosen.end());
        return chosen;
    }
    String cell(int row, int column) const { return VarToStr(dc->GetValue(row, column)); }
    QStringList log() const { return logLines(*main); }
    // Only "Clear All" is left after a run, and "Convert" when a stop left
    // jobs unconverted.
    void expectRunEnded(bool jobsLeft = false) const
    {
        EXPECT_FALSE(main->Converting());
        EXPECT_FALSE(main->bAdd->Enabled());
        EXPECT_FALSE(main->bRemove->Enabled());
        EXPECT_EQ(main->bStart->Enabled(), jobsLeft);
        EXPECT_FALSE(main->bStop->Enabled());
        EXPECT_FALSE(main->bPause->Enabled());
        EXPECT_TRUE(main->bPause->Visible());
        EXPECT_FALSE(main->bResume->Visible());
        EXPECT_TRUE(main->bRemoveAll->Enabled());
        EXPECT_TRUE(main->mnuClear->Enabled());
        // The run's tasks are gone with it; the jobs stay listed.
        EXPECT_EQ(main->FFEncoder->TaskCount(), 0);
        EXPECT_FALSE(main->FFEncoder->Working());
        // A stopped run's total shows what was converted.
        if (!main->Stopped()) {
            EXPECT_EQ(main->ProgressBar1->Position(), main->ProgressBar1->Max());
        }
    }
    // Every listed job ran to its end.
    void expectRowsDone() const
    {
        for (int r = 0; r < rows(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(cell(r, 7), QStringLiteral("100"));
            EXPECT_EQ(cell(r, 9), QStringLiteral("2"));
            EXPECT_EQ(main->Jobs(r)->State, 2);
            EXPECT_EQ(cell(r, 8), main->Jobs(r)->InputOptions.FileName);
        }
    }
    void applySettings(const std::function<void(TSettingsValues&)>& change)
    {
        TSettingsValues v = main->frmSettings->Applied();
        change(v);
        main->frmSettings->SetControlValues(v);
        main->frmSettings->bOkClick(nullptr);
        main->ApplySettings();
    }

    FakeDialogs dialogs;
    TProgramHome FHome;
    QTimer FOkTimer;

    String home, defaultOut;
    TfrmMain* main = nullptr;
    TvlCustomDataController* dc = nullptr;
    int dialogsAccepted = 0;
    // What the user does in the options dialog before pressing OK.
    std::function<void(TfrmOption&)> beforeOk;
};

TEST_F(MainWindow, StartUpChoosesTheOutputFolder)
{
    // A first start: the documents folder's "VideoOutput", made once, and no
    // stray folder named after a drive.
    EXPECT_EQ(main->edtOutPath->Text(), defaultOut);
    EXPECT_TRUE(QFileInfo(defaultOut).isDir());
    for (const QDir& d : {QDir::current(), QDir(home)})
        EXPECT_TRUE(d.entryList({QStringLiteral("C:*")}, QDir::AllEntries | QDir::Hidden).isEmpty()) << d.path().toStdString();
    EXPECT_TRUE(main->bAdd->Enabled());
    EXPECT_FALSE(main->bRemove->Enabled() || main->bRemoveAll->Enabled() || main->bStart->Enabled() ||
                 main->bStop->Enabled() || main->bPause->Enabled());
    EXPECT_FALSE(main->bResume->Visible());

    // A stored folder that exists is kept ...
    const String stored = home + QStringLiteral("/Stored/");
    ASSERT_TRUE(QDir().mkpath(stored));
    main->edtOutPath->SetText(stored);
    restart();
    EXPECT_EQ(main->edtOutPath->Text(), stored);

    // ... and one that has gone is replaced by the default.
    ASSERT_TRUE(QDir(stored).removeRecursively());
    restart();
    EXPECT_EQ(main->edtOutPath->Text(), defaultOut);
    EXPECT_FALSE(QFileInfo::exists(stored));
}

// A folder on a read-only mount cannot take the outputs: the folder chosen
// is refused with a message that says why in this system's terms (no drive
// of it is an optical disc), and the output folder stays as it was.
TEST_F(MainWindow, AFolderOnAReadOnlyMountIsRefusedAsReadOnly)
{
    const String readOnly = home + QStringLiteral("/mounted");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    if (::mount("tmpfs", QFile::encodeName(readOnly).constData(), "tmpfs", MS_RDONLY, "size=64k") != 0)
        GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
    const String before = main->edtOutPath->Text();
    dialogs.BrowsedFolder = readOnly;
    click(main->btnOutPath);
    ::umount2(QFile::encodeName(readOnly).constData(), MNT_DETACH);
    ASSERT_EQ(dialogs.Boxes.size(), 1u);
    EXPECT_EQ(dialogs.Boxes.front().Text.toStdString(),
              QStringLiteral("The output folder %1 cannot be written: its file system is read-only.").arg(readOnly).toStdString());
    EXPECT_EQ(main->edtOutPath->Text(), before);
    // A folder that can be written is taken.
    dialogs.BrowsedFolder = readOnly;
    click(main->btnOutPath);
    EXPECT_EQ(dialogs.Boxes.size(), 1u);
    EXPECT_EQ(main->edtOutPath->Text(), readOnly + u'/');
}

TEST_F(MainWindow, ThreadCountIsClampedToOneToFour)
{
    EXPECT_EQ(main->ThreadCount, 1);
    const struct {
        const char* text;
        int threads;
    } cases[] = {{"3", 3}, {"0", 1}, {"abc", 1}, {"9", 4}, {"500", 4}, {"-2", 1}, {"2", 2}};
    for (const auto& c : cases) {
        applySettings([&](TSettingsValues& v) { v.ThreadNumber = QString::fromLatin1(c.text); });
        EXPECT_EQ(main->ThreadCount, c.threads) << c.text;
    }
}

TEST_F(MainWindow, LogPanelFollowsShowLogAndItsCloseButton)
{
    const auto shown = [this] { return main->KitCaptionPanel1->Visible(); };
    if (main->ShowLog1->Checked())
        main->ShowLog1->Click();
    EXPECT_FALSE(shown());
    main->ShowLog1->Click();
    EXPECT_TRUE(main->ShowLog1->Checked());
    EXPECT_TRUE(shown());
    // Directly above the total progress bar.
    EXPECT_EQ(main->KitCaptionPanel1->Top() + main->KitCaptionPanel1->Height(), main->ProgressBar1->Top());

    // The stored choice comes back at the next start.
    restart();
    EXPECT_TRUE(main->ShowLog1->Checked());
    EXPECT_TRUE(shown());

    click(main->KitCaptionPanel1->CaptionButton(capClose));
    EXPECT_FALSE(shown());
    EXPECT_FALSE(main->ShowLog1->Checked());
    restart();
    EXPECT_FALSE(main->ShowLog1->Checked());
    EXPECT_FALSE(shown());
}

TEST_F(MainWindow, LogLinesOfTheEngine)
{
    const struct {
        uint32_t thread;
        TLogLevel level;
        const char* message;
        const char* line;
    } cases[] = {
        {1234, llWarning, "x", "#1234.4: x"},
        {4000000000u, llDebug, "a b", "#4000000000.7: a b"},  // unsigned
        {0, llQuiet, "", "#0.0: "},
    };
    for (const auto& c : cases) {
        main->FFLogger1Log(main->FFLogger1, c.thread, c.level, QString::fromLatin1(c.message));
        EXPECT_EQ(log().last(), QString::fromLatin1(c.line));
    }

    // A line the engine logs in another thread arrives in the main thread.
    std::thread worker([this] { main->FFLogger1->Log(nullptr, llWarning, QStringLiteral("from a worker")); });
    worker.join();
    ASSERT_TRUE(pumpUntil([this] { return log().last().endsWith(QStringLiteral("from a worker")); }));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#\\d+\\.4: ")).match(log().last()).hasMatch())
        << log().last().toStdString();
}

// Engine lines at Debug level come by the thousand: each is in the log's
// lines at once, and the panel shows the lines of one turn of the event
// loop together, in order, none lost.
TEST_F(MainWindow, TheLogPanelTakesTheLinesOfOneTurnTogether)
{
    if (!main->ShowLog1->Checked())
        main->ShowLog1->Click();
    settle();
    auto* shown = static_cast<QPlainTextEdit*>(main->mmoLog->Widget());
    ASSERT_NE(shown, nullptr);
    const int before = main->mmoLog->Lines()->Count();
    // An empty memo still shows one empty line.
    const int blocks = std::max(1, before);
    ASSERT_EQ(shown->document()->blockCount(), blocks);
    for (int i = 0; i < 2000; ++i)
        main->FFLogger1Log(main->FFLogger1, 7, llDebug, QStringLiteral("line %1").arg(i));
    EXPECT_EQ(log().size(), before + 2000);
    EXPECT_EQ(log().last(), QStringLiteral("#7.7: line 1999"));
    EXPECT_EQ(shown->document()->blockCount(), blocks);  // not yet on screen
    settle();
    EXPECT_EQ(shown->document()->blockCount(), before + 2000);
    EXPECT_EQ(shown->document()->lastBlock().text(), QStringLiteral("#7.7: line 1999"));

    // Four threads logging at once: every line arrives, each thread's in order.
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([this, t] {
            for (int i = 0; i < 500; ++i)
                main->FFLogger1->Log(nullptr, llWarning, QStringLiteral("w%1 %2").arg(t).arg(i));
        });
    for (std::thread& w : workers)
        w.join();
    ASSERT_TRUE(pumpUntil([&] { return log().size() == before + 4000; }));
    settle();
    EXPECT_EQ(shown->document()->blockCount(), before + 4000);
    for (int t = 0; t < 4; ++t) {
        int next = 0;
        for (const QString& line : log().mid(before + 2000)) {
            if (const qsizetype at = line.indexOf(QStringLiteral(": w%1 ").arg(t)); at >= 0) {
                EXPECT_EQ(line.mid(at + 5).toInt(), next++) << line.toStdString();
            }
        }
        EXPECT_EQ(next, 500) << t;
    }
}

TEST_F(MainWindow, ErrorsAlwaysReachTheLogAndTheSettingOnlySparesTheDialog)
{
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"abc", "abc."}, {"abc.", "abc."}, {"abc!", "abc!"}, {"code 7", "code 7."}, {"x)", "x)"}, {"a b ", "a b "},
    };
    ASSERT_TRUE(main->frmSettings->Applied().ErrorMessages);  // the default: no dialogs
    for (const auto& c : cases) {
        main->AppException(main, Exception(QString::fromLatin1(c.message)));
        EXPECT_EQ(log().last(), QString::fromLatin1(c.shown));
    }
    // An exception raised in a handler reaches the window's handler.
    try {
        throw EConvertError(QStringLiteral("raised in a handler"));
    } catch (...) {
        Application->HandleException(main);
    }
    EXPECT_EQ(log().last(), QStringLiteral("raised in a handler."));
    EXPECT_TRUE(dialogs.Boxes.empty());

    applySettings([](TSettingsValues& v) { v.ErrorMessages = false; });
    main->AppException(main, Exception(QStringLiteral("abc")));
    main->AppException(main, FFmpegException(QStringLiteral("Library missing")));
    ASSERT_EQ(dialogs.Boxes.size(), 2u);
    EXPECT_EQ(dialogs.Boxes[0].Text, QStringLiteral("abc."));
    EXPECT_EQ(dialogs.Boxes[0].Caption, QStringLiteral("Vorlane"));
    EXPECT_EQ(dialogs.Boxes[0].Flags & 0xF0u, UINT(MB_ICONERROR));
    EXPECT_EQ(dialogs.Boxes[1].Text, QStringLiteral("Library missing."));
    EXPECT_EQ(dialogs.Boxes[1].Flags & 0xF0u, UINT(MB_ICONWARNING));
    EXPECT_EQ(log().last(), QStringLiteral("Library missing."));
}

TEST_F(MainWindow, DroppedFilesOtherThanAviAreRefused)
{
    const String mpg = home + QStringLiteral("/in/x.mpg");
    QDir().mkpath(home + QStringLiteral("/in"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(vorlane::test::FixturePath("mpeg4_mp3.avi")), mpg));

    drop({mpg});
    ASSERT_EQ(dialogs.Boxes.size(), 1u);
    EXPECT_EQ(dialogs.Boxes[0].Text, QStringLiteral("Not supported file!"));
    EXPECT_EQ(dialogs.Boxes[0].Flags & 0xF0u, UINT(MB_ICONINFORMATION));
    drop({home + QStringLiteral("/in/missing.avi")});
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(dialogsAccepted, 0);

    // The extension test ignores case.
    drop({clip(QStringLiteral("in/D.AVI"))});
    EXPECT_EQ(dialogsAccepted, 1);
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral(" D.AVI"));

    // Among several files the others only get a log line.
    drop({mpg, clip(QStringLiteral("in/e.avi")), home + QStringLiteral("/in/missing.avi"), clip(QStringLiteral("in/f.avi"))});
    EXPECT_EQ(dialogsAccepted, 2);
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(cell(1, 0), QStringLiteral(" e.avi"));
    EXPECT_EQ(cell(2, 0), QStringLiteral(" f.avi"));
    EXPECT_TRUE(log().contains(QStringLiteral("Not supported file: x.mpg")));
    EXPECT_EQ(dialogs.Boxes.size(), 1u);
    EXPECT_EQ(main->JobCount(), 3);
}

// Writes a file into a pipe once asked, and at the latest when it goes, so
// that no reader of the pipe waits for good.
class PipeFeeder {
public:
    PipeFeeder(const String& From, const String& To) : FFrom(From.toLocal8Bit()), FTo(To.toLocal8Bit()) {}
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;
    ~PipeFeeder()
    {
        Feed();
        FThread.join();
    }
    void Feed()
    {
        if (FThread.joinable())
            return;
        FThread = std::thread([from = FFrom, to = FTo] {
            // The reader may close the pipe before it has taken everything.
            sigset_t block;
            sigemptyset(&block);
            sigaddset(&block, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &block, nullptr);
            QFile source(QString::fromLocal8Bit(from));
            const int fd = ::open(to.constData(), O_WRONLY);
            if (fd < 0 || !source.open(QIODevice::ReadOnly))
                return;
            const QByteArray bytes = source.readAll();
            for (qsizetype at = 0; at < bytes.size();) {
                const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
                if (n <= 0)
                    break;
                at += n;
            }
            ::close(fd);
        });
    }

private:
    QByteArray FFrom, FTo;
    std::thread FThread;
};

// Every file of a selection gets its row at once, in the selection's order;
// the files are read off the window's loop and their rows completed in that
// order: a file that cannot be read yet (a pipe nobody writes to) holds back
// the completion of the rows after it, never the window. A file that does
// not open leaves the list once read, and the rows the user chose meanwhile
// stay chosen.
TEST_F(MainWindow, ASelectionIsListedAtOnceAndCompletedAsItsFilesAreReadWhileTheWindowServesItsLoop)
{
    const String first = clip(QStringLiteral("in/a.avi"));
    const String pipe = home + QStringLiteral("/in/slow.avi");
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const String bad = home + QStringLiteral("/in/bad.avi");
    {
        QFile text(bad);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a recording\n");
    }
    QStringList files{first, pipe, bad};
    for (int i = 0; i < 6; ++i)
        files << clip(QStringLiteral("in/c%1.avi").arg(i));

    // Whatever happens below, the pipe gets a clip, so that no reader waits
    // for good.
    PipeFeeder fed(first, pipe);
    const auto feed = [&] { fed.Feed(); };

    dialogs.OpenFiles = files;
    click(main->bAdd);
    EXPECT_EQ(dialogsAccepted, 1);
    ASSERT_TRUE(pumpUntil([&] { return rows() == files.size() && cell(0, 1) == QStringLiteral("00:00:03"); }));
    int ticks = 0;
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout, [&] { ++ticks; });
    pulse.start(1);
    ASSERT_TRUE(pumpUntil([&] { return ticks >= 20; }));
    EXPECT_TRUE(main->Adding());
    ASSERT_EQ(rows(), files.size());
    EXPECT_EQ(main->JobCount(), files.size());
    for (int r = 0; r < rows(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(cell(r, 0), u' ' + QFileInfo(files[r]).fileName());
        EXPECT_EQ(cell(r, 8), files[r]);
        EXPECT_EQ(cell(r, 9), QStringLiteral("0"));
        // Only what the files' reading tells waits for it.
        EXPECT_EQ(cell(r, 1).isEmpty(), r > 0);
    }
    EXPECT_EQ(main->mmoLog->Lines()->Text().count(QStringLiteral("has been added to convert list.")), 1);
    // The last row is the one chosen; the user chooses two others.
    EXPECT_EQ(dc->GetFocusedRowIndex(), rows() - 1);
    EXPECT_TRUE(main->bStart->Enabled());
    dc->SetFocusedRowIndex(6);
    dc->ClearSelection();
    dc->ChangeRowSelection(1, true);
    dc->ChangeRowSelection(6, true);

    feed();
    ASSERT_TRUE(pumpUntil([this] { return !main->Adding(); }));
    files.removeAll(bad);
    ASSERT_EQ(rows(), files.size());
    ASSERT_EQ(main->JobCount(), files.size());
    for (int r = 0; r < rows(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(cell(r, 8), files[r]);
        EXPECT_EQ(main->Jobs(r)->InputOptions.FileName, files[r]);
        EXPECT_FALSE(main->Jobs(r)->OutputOptions.Options.isEmpty());
        if (r != 1) {
            EXPECT_EQ(cell(r, 1), QStringLiteral("00:00:03"));
            EXPECT_EQ(cell(r, 2), FormatFileSize(QFileInfo(files[r]).size()));
        }
    }
    EXPECT_EQ(log().filter(QStringLiteral("***File load error: ")).size(), 1);
    EXPECT_EQ(main->mmoLog->Lines()->Text().count(QStringLiteral("has been added to convert list.")), files.size());
    // The focus and the selection stayed on the files the user chose, one
    // row up now that the unread file's row is gone.
    EXPECT_EQ(cell(dc->GetFocusedRowIndex(), 8), files[5]);
    const std::vector<int> chosen = selectedRows();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(cell(chosen[0], 8), pipe);
    EXPECT_EQ(cell(chosen[1], 8), files[5]);
}

// A selection of a clip, a pipe read only once it is fed, a file that does
// not open and two clips, added: every row stands and the first is
// complete, the others wait for the pipe.
class MainWindowReading : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        if (HasFatalFailure())
            return;
        const String first = clip(QStringLiteral("in/a.avi"));
        const String pipe = home + QStringLiteral("/in/slow.avi");
        ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
        const String bad = home + QStringLiteral("/in/bad.avi");
        {
            QFile text(bad);
            ASSERT_TRUE(text.open(QIODevice::WriteOnly));
            text.write("not a recording\n");
        }
        files = {first, pipe, bad, clip(QStringLiteral("in/c0.avi")), clip(QStringLiteral("in/c1.avi"))};
        fed.emplace(first, pipe);
        dialogs.OpenFiles = files;
        click(main->bAdd);
        ASSERT_TRUE(pumpUntil([&] { return rows() == files.size() && cell(0, 1) == QStringLiteral("00:00:03"); }));
        ASSERT_TRUE(main->Adding());
    }
    void TearDown() override
    {
        fed.reset();
        MainWindow::TearDown();
    }
    void choose(int Row)
    {
        dc->SetFocusedRowIndex(Row);
        dc->ClearSelection();
        dc->ChangeRowSelection(Row, true);
    }

    QStringList files;
    std::optional<PipeFeeder> fed;
};

// Conversion Settings asked for while the selection is still being read
// edits the file chosen, also when a file read before it does not open and
// its row goes before the dialog shows.
TEST_F(MainWindowReading, ConversionSettingsEditTheFileChosen)
{
    choose(3);
    String edited;
    beforeOk = [&](TfrmOption&) { edited = main->FFEncoder->Decoder()->GetFileName(); };
    fed->Feed();
    main->mnuEdit1->Click();
    ASSERT_TRUE(pumpUntil([this] { return dialogsAccepted == 2; }));
    EXPECT_FALSE(main->Adding());
    ASSERT_EQ(rows(), files.size() - 1);
    EXPECT_EQ(edited.toStdString(), files[3].toStdString());
    EXPECT_EQ(selectedRows(), std::vector<int>{2});
    EXPECT_EQ(cell(2, 8), files[3]);
}

// A file the user chose that then does not open leaves the list; the focus
// stays where the user was, on the file after it, and no other file becomes
// chosen in its place.
TEST_F(MainWindowReading, AChosenFileThatDoesNotOpenLeavesTheFocusWhereTheUserWas)
{
    choose(2);
    fed->Feed();
    ASSERT_TRUE(pumpUntil([this] { return !main->Adding(); }));
    ASSERT_EQ(rows(), files.size() - 1);
    EXPECT_EQ(dc->GetFocusedRowIndex(), 2);
    EXPECT_EQ(cell(2, 8), files[3]);
    EXPECT_TRUE(selectedRows().empty());
}

// Remove asked for before a selection's rows all stand takes the file the
// list showed chosen, not the selection's last file.
TEST_F(MainWindow, RemoveBeforeASelectionIsListedTakesTheFileShownChosen)
{
    const String first = clip(QStringLiteral("in/a.avi"));
    drop({first});
    ASSERT_EQ(selectedRows(), std::vector<int>{0});
    const QStringList files{clip(QStringLiteral("in/c0.avi")), clip(QStringLiteral("in/c1.avi"))};
    dialogs.OpenFiles = files;
    click(main->bAdd);
    // The rows come with the loop's next turns.
    ASSERT_TRUE(main->Adding());
    ASSERT_EQ(rows(), 1);
    click(main->bRemove);
    EXPECT_FALSE(main->Adding());
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(cell(0, 8).toStdString(), files[0].toStdString());
    EXPECT_EQ(cell(1, 8).toStdString(), files[1].toStdString());
}

// A selection none of whose files opens leaves the list, its focus and its
// buttons as they were.
TEST_F(MainWindow, ASelectionOfFilesThatDoNotOpenLeavesTheListAsItWas)
{
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << home + QStringLiteral("/in/bad%1.avi").arg(i);
        QDir().mkpath(QFileInfo(files.back()).absolutePath());
        QFile text(files.back());
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a recording\n");
    }
    const auto addBad = [&] {
        dialogs.OpenFiles = files;
        click(main->bAdd);
        ASSERT_TRUE(pumpUntil([this] { return !main->Adding(); }));
    };
    // Nothing to remove or convert.
    addBad();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(main->JobCount(), 0);
    for (const QString& file : files)
        EXPECT_FALSE(log().filter(QStringLiteral("***File load error: ")).filter(file).isEmpty()) << file.toStdString();
    EXPECT_FALSE(main->bRemove->Enabled() || main->bRemoveAll->Enabled() || main->mnuClear->Enabled() ||
                 main->bStart->Enabled());

    drop({clip(QStringLiteral("in/a.avi"))});
    ASSERT_EQ(rows(), 1);
    addBad();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(main->JobCount(), 1);
    EXPECT_EQ(dc->GetFocusedRowIndex(), 0);
    EXPECT_EQ(selectedRows(), std::vector<int>{0});
    EXPECT_TRUE(main->bRemove->Enabled() && main->bRemoveAll->Enabled() && main->bStart->Enabled());
}

TEST_F(MainWindow, ThreeDroppedClipsConvertWithTwoThreads)
{
    const QStringList inputs = {clip(QStringLiteral("in/a.avi")), clip(QStringLiteral("in/b.avi")),
                                clip(QStringLiteral("in/c.avi"))};
    drop(inputs);
    EXPECT_EQ(dialogsAccepted, 1);  // one dialog for the whole selection
    ASSERT_EQ(rows(), 3);
    ASSERT_EQ(main->JobCount(), 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const QFileInfo input(inputs[r]);
        EXPECT_EQ(cell(r, 0), u' ' + input.fileName());
        EXPECT_EQ(cell(r, 1), QStringLiteral("00:00:03"));
        EXPECT_EQ(cell(r, 2), FormatFileSize(input.size()));
        EXPECT_EQ(cell(r, 4), QStringLiteral("00:00:00"));
        EXPECT_EQ(cell(r, 7), QStringLiteral("0"));
        EXPECT_EQ(cell(r, 8), inputs[r]);
        EXPECT_EQ(cell(r, 9), QStringLiteral("0"));
        EXPECT_TRUE(log().contains(QStringLiteral("***File \"%1\" has been added to convert list.").arg(input.fileName())));
    }
    EXPECT_TRUE(main->bRemove->Enabled() && main->bRemoveAll->Enabled() && main->bStart->Enabled());

    main->ThreadCount = 2;
    click(main->bStart);
    ASSERT_TRUE(main->Converting());
    EXPECT_FALSE(main->bAdd->Enabled() || main->bStart->Enabled() || main->bRemoveAll->Enabled());
    EXPECT_TRUE(main->bStop->Enabled() && main->bPause->Enabled());
    waitForRun();

    expectRunEnded();
    EXPECT_EQ(main->ProgressBar1->Max(), 9);  // each clip's whole seconds, once
    // The engine's own lines are in the log.
    EXPECT_FALSE(log().filter(QRegularExpression(QStringLiteral("^#\\d+\\.[0-7]: "))).isEmpty());
    ASSERT_EQ(rows(), 3);
    expectRowsDone();
    for (int r = 0; r < 3; ++r) {
        // Each task's last report reaches its row, even when the task ends
        // before the report's message is handled.
        EXPECT_NE(cell(r, 4), QStringLiteral("00:00:00")) << r;
        EXPECT_FALSE(cell(r, 5).isEmpty()) << r;
        EXPECT_EQ(main->Jobs(r)->OutputFileName, defaultOut + QFileInfo(inputs[r]).completeBaseName() + QStringLiteral(".mpg"));
        expectDefaultMpeg1(main->Jobs(r)->OutputFileName);
    }
    // A picture of the finished list for people reading the results (under
    // a real display server when one is given).
    if (const QByteArray shot = qgetenv("VORLANE_SCREENSHOT"); !shot.isEmpty()) {
        EXPECT_TRUE(main->Widget()->grab().save(QString::fromLocal8Bit(shot)));
    }

    // Nothing joins the finished list until it is cleared.
    drop({clip(QStringLiteral("in/d.avi"))});
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(dialogsAccepted, 1);
    click(main->bRemoveAll);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(main->JobCount(), 0);
    EXPECT_TRUE(main->bAdd->Enabled());
    EXPECT_FALSE(main->bRemove->Enabled() || main->bRemoveAll->Enabled() || main->bStart->Enabled());
    EXPECT_EQ(main->ProgressBar1->Position(), 0);
}

TEST_F(MainWindow, AVanishedInputLeavesTheListAndTheOtherRowsStayRight)
{
    const String a = clip(QStringLiteral("in/a.avi"));
    const String b = clip(QStringLiteral("in/b.avi"));
    const String c = clip(QStringLiteral("in/c.avi"));
    drop({a, b, c});
    ASSERT_EQ(rows(), 3);
    ASSERT_TRUE(QFile::remove(b));

    convert(2);
    expectRunEnded();
    const QRegularExpression failed(QStringLiteral("^ERROR: .+  \\(VIDEO (REMOVED|SKIPPED):  b\\.avi\\)$"));
    EXPECT_EQ(log().filter(failed).size(), 1) << log().join(u'\n').toStdString();
    ASSERT_EQ(rows(), 2);
    ASSERT_EQ(main->JobCount(), 2);
    EXPECT_EQ(cell(0, 0), QStringLiteral(" a.avi"));
    EXPECT_EQ(cell(1, 0), QStringLiteral(" c.avi"));
    expectRowsDone();
    EXPECT_EQ(main->ProgressBar1->Max(), 6);
    expectDefaultMpeg1(defaultOut + QStringLiteral("a.mpg"));
    expectDefaultMpeg1(defaultOut + QStringLiteral("c.mpg"));
    EXPECT_FALSE(QFileInfo::exists(defaultOut + QStringLiteral("b.mpg")));
}

TEST_F(MainWindow, OutputsNeverOverwriteEachOtherAnExistingFileOrAnInput)
{
    // An earlier output, and two inputs with one name from two folders.
    QFile existing(defaultOut + QStringLiteral("a.mpg"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    drop({clip(QStringLiteral("in/a.avi")), clip(QStringLiteral("in/x/a.avi"))});
    ASSERT_EQ(rows(), 2);
    ASSERT_FALSE(main->OverwriteFiles);
    convert(2);
    expectRunEnded();
    expectRowsDone();
    EXPECT_EQ(main->Jobs(0)->OutputFileName, defaultOut + QStringLiteral("a_(1).mpg"));
    EXPECT_EQ(main->Jobs(1)->OutputFileName, defaultOut + QStringLiteral("a_(2).mpg"));
    expectDefaultMpeg1(defaultOut + QStringLiteral("a_(1).mpg"));
    expectDefaultMpeg1(defaultOut + QStringLiteral("a_(2).mpg"));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep"));
    existing.close();

    // With overwriting on, an MPEG input in the output folder is still never
    // its own output.
    click(main->bRemoveAll);
    main->OverwriteFiles = true;
    const String input = defaultOut + QStringLiteral("a_(1).mpg");
    const qint64 inputSize = QFileInfo(input).size();
    dialogs.OpenFiles = {input};
    click(main->bAdd);
    ASSERT_EQ(rows(), 1);
    convert(1);
    expectRunEnded();
    expectRowsDone();
    EXPECT_NE(main->Jobs(0)->OutputFileName, input);
    EXPECT_TRUE(main->Jobs(0)->OutputFileName.startsWith(defaultOut));
    EXPECT_EQ(QFileInfo(input).size(), inputSize);
    expectDefaultMpeg1(input);
    expectDefaultMpeg1(main->Jobs(0)->OutputFileName);
}

TEST_F(MainWindow, PauseHoldsTheRunAndResumeFinishesIt)
{
    drop({clip(QStringLiteral("in/a.avi")), clip(QStringLiteral("in/b.avi"))});
    ASSERT_EQ(rows(), 2);
    main->ThreadCount = 1;
    click(main->bStart);
    click(main->bPause);
    EXPECT_FALSE(main->bPause->Visible());
    EXPECT_TRUE(main->bResume->Visible());
    // While paused the run does not end.
    for (int i = 0; i < 100; ++i) {
        Application->ProcessMessages();
        QThread::msleep(2);
    }
    EXPECT_TRUE(main->Converting());
    EXPECT_NE(cell(0, 9), QStringLiteral("2"));

    click(main->bResume);
    EXPECT_TRUE(main->bPause->Visible());
    EXPECT_FALSE(main->bResume->Visible());
    waitForRun();
    expectRunEnded();
    expectRowsDone();
    expectDefaultMpeg1(defaultOut + QStringLiteral("a.mpg"));
    expectDefaultMpeg1(defaultOut + QStringLiteral("b.mpg"));
}

TEST_F(MainWindow, StopEndsTheRunLeavingClearAll)
{
    drop({clip(QStringLiteral("in/a.avi")), clip(QStringLiteral("in/b.avi")), clip(QStringLiteral("in/c.avi"))});
    ASSERT_EQ(rows(), 3);
    main->ThreadCount = 1;
    click(main->bStart);
    // The tasks are made in slices of the event loop; once all three exist
    // the run has started.
    ASSERT_TRUE(pumpUntil([this] { return main->FFEncoder->TaskCount() == 3; }));
    // Held at once, so the stop surely comes in the middle of the run.
    click(main->bPause);
    {
        // Stop waits for every task while serving their records.
        const Watchdog guard("Stop");
        click(main->bStop);
    }
    EXPECT_TRUE(main->Stopped());
    EXPECT_FALSE(main->bStop->Enabled());
    EXPECT_FALSE(main->bResume->Visible());
    waitForRun();

    expectRunEnded(true);
    ASSERT_EQ(rows(), 3);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_NE(cell(r, 9), QStringLiteral("2"));
        EXPECT_NE(main->Jobs(r)->State, 2);
        // A row that no longer converts shows no speed.
        EXPECT_EQ(cell(r, 6), String());
        // What a stopped task leaves is a readable file, or one that holds
        // no picture or sound yet (a stop before the first packet leaves
        // only the stream's end code), or nothing.
        const String output = main->Jobs(r)->OutputFileName;
        if (QFileInfo::exists(output) && QFileInfo(output).size() >= 2048) {
            EXPECT_EQ(probe(output).Format, QStringLiteral("mpeg")) << output.toStdString();
        }
    }
    click(main->bRemoveAll);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(main->bAdd->Enabled());
}

TEST_F(MainWindow, ClosingDuringARunWaitsForTheTasksAndHearsNoMore)
{
    drop({clip(QStringLiteral("in/a.avi")), clip(QStringLiteral("in/b.avi"))});
    ASSERT_EQ(rows(), 2);
    main->ThreadCount = 2;
    click(main->bStart);
    ASSERT_TRUE(main->Converting());
    {
        const Watchdog guard("Close");
        main->Close();
    }
    // Nothing runs any more: either every task ended, or (on a loaded
    // machine) the run was still being prepared and never started.
    EXPECT_TRUE(main->FFEncoder->AllDone() || !main->FFEncoder->Working());
    // No progress or terminate record reaches the window after the close
    // (the engine's own log lines still may).
    const auto rowsNow = [this] {
        return QStringList{cell(0, 7), cell(0, 9), cell(1, 7), cell(1, 9),
                           String::number(main->ProgressBar1->Position())};
    };
    const QStringList before = rowsNow();
    settle();
    EXPECT_EQ(rowsNow(), before);
    EXPECT_TRUE(log().filter(QRegularExpression(QStringLiteral("^ERROR: "))).isEmpty());
}

TEST_F(MainWindow, AnOutputFolderThatCannotBeMadeKeepsTheList)
{
    drop({clip(QStringLiteral("in/a.avi")), clip(QStringLiteral("in/b.avi"))});
    ASSERT_EQ(rows(), 2);
    // A folder below a plain file can never be made.
    QFile blocker(home + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    main->edtOutPath->SetText(home + QStringLiteral("/blocker/out/"));
    click(main->bStart);
    settle();
    EXPECT_FALSE(main->Converting());
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(main->JobCount(), 2);
    EXPECT_EQ(log().filter(QStringLiteral("cannot be created")).size(), 1);
    EXPECT_TRUE(log().filter(QStringLiteral("VIDEO REMOVED")).isEmpty());
    EXPECT_TRUE(main->bStart->Enabled() && main->bAdd->Enabled());
}

TEST_F(MainWindow, RotationChosenInTheFiltersDialogSwapsTheOutputSize)
{
    beforeOk = [](TfrmOption& dialog) {
        // The filters dialog is modal too: choose a right turn in it and OK it.
        QTimer::singleShot(0, [] {
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* filters = dynamic_cast<TfrmFilters*>(Screen->Forms(i)); filters != nullptr && filters->Modal()) {
                    filters->cboRotate->SetItemIndex(filters->cboRotate->Items()->IndexOf(QStringLiteral("Right")));
                    filters->btnOk->Click();
                }
        });
        dialog.btnFilters->Click();
        EXPECT_EQ(dialog.Values().RotateText, QStringLiteral("Right"));
    };
    drop({clip(QStringLiteral("in/turn.avi"))});
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(main->Jobs(0)->RotateText(), QStringLiteral("Right"));
    EXPECT_TRUE(QString::fromUtf8(main->Jobs(0)->OutputOptions.Options).contains(QStringLiteral("rotate=90")))
        << main->Jobs(0)->OutputOptions.Options.toStdString();
    convert(1);
    expectRowsDone();
    const Probe p = probe(main->Jobs(0)->OutputFileName);
    ASSERT_TRUE(p.Read);
    EXPECT_EQ(p.Width, 288);
    EXPECT_EQ(p.Height, 352);
}

// A screen recording stores a picture only when the screen changes: its
// pictures' times lie on a 30 fps grid, their average rate is about 15. Its
// screen flashes white as a beep sounds, once a second; the MPEG-2 profile
// at its default rate "Auto" keeps every flash within 40 ms of its beep.
TEST_F(MainWindow, AScreenRecordingKeepsItsPicturesWithItsSoundInMpegTwo)
{
    QString kept;
    for (int n : {0, 1, 2, 3, 5, 8, 12, 13, 17, 20, 22, 25, 26, 27, 28})
        kept += QStringLiteral("%1eq(mod(n\\,30)\\,%2)").arg(kept.isEmpty() ? QString() : QStringLiteral("+")).arg(n);
    const String input = home + QStringLiteral("/in/screen.mp4");
    QDir().mkpath(home + QStringLiteral("/in"));
    make({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
          QStringLiteral("color=c=black:s=160x120:r=30:d=4,geq=lum='if(lt(mod(N\\,30)\\,3)\\,235\\,16)':cb=128:cr=128,"
                         "select='%1'")
              .arg(kept),
          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
          QStringLiteral("aevalsrc='if(lt(mod(t\\,1)\\,0.1)\\,0.5*sin(2*PI*1000*t)\\,0)':s=48000:d=4"),
          QStringLiteral("-fps_mode"), QStringLiteral("vfr"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
          QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"), QStringLiteral("aac")},
         input);

    String rateShown;
    beforeOk = [&](TfrmOption& dialog) {
        dialog.cmbFormats->SetItemIndex(dialog.cmbFormats->Items()->IndexOf(QStringLiteral("MPEG-II Movie (*.mpg)")));
        dialog.cmbFormatsChange(nullptr);
        rateShown = dialog.cmbFrameRate->Text();
    };
    dialogs.OpenFiles = {input};
    click(main->bAdd);
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(rateShown, QStringLiteral("Auto"));
    convert(1);
    expectRowsDone();

    const String output = main->Jobs(0)->OutputFileName;
    ASSERT_EQ(probe(output).Video, QStringLiteral("mpeg2video"));
    const std::vector<double> flashes = onsets(
        frameValues(QStringLiteral("movie='%1',signalstats").arg(output), QStringLiteral("lavfi.signalstats.YAVG")),
        128);
    const std::vector<double> beeps =
        onsets(frameValues(QStringLiteral("amovie='%1',asetnsamples=n=240,astats=metadata=1:reset=1").arg(output),
                           QStringLiteral("lavfi.astats.Overall.Peak_level")),
               -20);
    ASSERT_EQ(flashes.size(), 4u);
    ASSERT_EQ(beeps.size(), 4u);
    for (size_t i = 0; i < flashes.size(); ++i)
        EXPECT_NEAR(flashes[i], beeps[i], 0.040) << "flash " << i;
}

// The Total Time column shows how long the conversion of each file runs:
// 10 s recordings whose clocks start at 10 s, and a 12 s transport stream
// made of two 6 s ones joined end to end, whose clock starts again halfway.
// The first two are added together (read off the window's loop), the
// third alone.
TEST_F(MainWindow, TotalTimeIsTheLengthTheConversionRuns)
{
    QDir().mkpath(home + QStringLiteral("/in"));
    const QStringList sources = {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("testsrc=s=64x48:r=25:d=10"), QStringLiteral("-f"),
                                 QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=10")};
    const QStringList offset = {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
                                QStringLiteral("aac"), QStringLiteral("-output_ts_offset"), QStringLiteral("10")};
    const String mp4 = home + QStringLiteral("/in/late.mp4");
    const String mkv = home + QStringLiteral("/in/late.mkv");
    make(sources + offset, mp4);
    make(sources + offset, mkv);
    const String part = home + QStringLiteral("/part.ts");
    make({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=s=64x48:r=25:d=6"),
          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=6"),
          QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-c:a"), QStringLiteral("mp2")},
         part);
    const String joined = home + QStringLiteral("/in/joined.ts");
    {
        QFile from(part), to(joined);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly) && to.open(QIODevice::WriteOnly));
        const QByteArray bytes = from.readAll();
        ASSERT_EQ(to.write(bytes + bytes), 2 * bytes.size());
    }

    dialogs.OpenFiles = {mp4, mkv};
    click(main->bAdd);
    ASSERT_TRUE(pumpUntil([this] { return !main->Adding(); }));
    dialogs.OpenFiles = {joined};
    click(main->bAdd);
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(cell(0, 1), QStringLiteral("00:00:10"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("00:00:10"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("00:00:12"));

    // What the conversions give lasts as long.
    convert(2);
    expectRowsDone();
    for (int r = 0; r < rows(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_NEAR(secondsOf(main->Jobs(r)->OutputFileName), cellSeconds(cell(r, 1)), 1.0);
    }
}

TEST_F(MainWindow, ADamagedSettingsFileIsSetAsideAndTheUserToldOnce)
{
    finish();
    const String store = RegistryFileName(HKEY_CURRENT_USER);
    QFile damaged(store);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("\x01\x02 not a settings file [HKEY_\n\"x\"=dword:zz\n");
    damaged.close();
    start();
    const QStringList aside = QDir(QFileInfo(store).absolutePath())
                                  .entryList({QFileInfo(store).fileName() + QStringLiteral(".bad-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    const QStringList told = log().filter(QStringLiteral("could not be read"));
    ASSERT_EQ(told.size(), 1) << log().join(u'\n').toStdString();
    EXPECT_TRUE(told[0].contains(store));
    EXPECT_TRUE(told[0].contains(aside[0]));
    EXPECT_TRUE(told[0].contains(QStringLiteral("default settings are used")));
    // The log is shown for it, and the defaults are in force.
    EXPECT_TRUE(main->ShowLog1->Checked());
    EXPECT_TRUE(main->KitCaptionPanel1->Visible());
    EXPECT_EQ(main->edtOutPath->Text(), defaultOut);

    // The next start finds a sound file and says nothing.
    restart();
    EXPECT_TRUE(log().filter(QStringLiteral("could not be read")).isEmpty());
}

TEST_F(MainWindow, ToolBarMenusListAndHeaderShowTheirPictures)
{
    // A picture has a shape: opaque and clear pixels, and more than two colours.
    const auto drawn = [](const QImage& image) {
        int opaque = 0;
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0) {
                    ++opaque;
                    colours.insert(image.pixel(x, y) | 0xFF000000u);
                }
        return opaque > image.width() * image.height() / 8 && colours.size() > 2;
    };
    const struct {
        TImageList* list;
        int size, count;
    } lists[] = {{main->ImageList1, 48, 10}, {main->ImageList2, 16, 12}, {main->ImgListStatus, 16, 5}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.list->Name().toStdString());
        EXPECT_EQ(l.list->Width(), l.size);
        EXPECT_EQ(l.list->Height(), l.size);
        ASSERT_EQ(l.list->Count(), l.count);
        for (int i = 0; i < l.count; ++i)
            EXPECT_TRUE(drawn(l.list->ImageAt(i))) << i;
        // No two pictures of a list alike.
        for (int i = 0; i + 1 < l.count; ++i)
            EXPECT_NE(l.list->ImageAt(i), l.list->ImageAt(i + 1)) << i;
    }
    EXPECT_EQ(main->ToolBar1->Images(), main->ImageList1);
    for (TMenuItem* item : {main->mnuAdd, main->mnuPlay, main->Help1, main->About1})
        EXPECT_FALSE(item->Action()->icon().isNull()) << item->Caption().toStdString();
    for (TImage* header : {main->Image1, main->Image2, main->Image3}) {
        EXPECT_EQ(header->Picture()->Width(), header->Width());
        EXPECT_TRUE(drawn(header->Picture()->Bitmap()->Image())) << header->Name().toStdString();
    }

    // On screen: the Add button's picture above its caption, the disabled
    // Convert button's greyed.
    const QImage shot = main->Widget()->grab().toImage();
    const auto colours = [&](TControl* button) {
        const TPoint at = button->ClientToScreen({0, 0});
        const QPoint origin = main->Widget()->mapFromGlobal(QPoint(at.X, at.Y));
        QSet<QRgb> seen;
        for (int y = 2; y < 50; ++y)
            for (int x = 0; x < button->Width(); ++x)
                seen.insert(shot.pixel(origin.x() + x, origin.y() + y) | 0xFF000000u);
        return seen.size();
    };
    EXPECT_GT(colours(main->bAdd), 8);
    EXPECT_FALSE(main->bStart->Enabled());
    EXPECT_LT(colours(main->bStart), colours(main->bAdd));
}

TEST_F(MainWindow, AboutShowsTheVersionAndHelpOpensTheGuideBesideTheProgram)
{
    std::optional<QStringList> seen;
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* about = dynamic_cast<TfrmAbout*>(Screen->Forms(i)); about != nullptr && about->Modal()) {
                seen = QStringList{about->Label2->Caption(), about->Label3->Caption(), about->Label5->Caption(),
                                   about->Label8->Visible() ? about->Label8->Caption() : QStringLiteral("none")};
                about->btnOk->Click();
            }
    });
    main->About1->Click();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ((*seen)[0], QStringLiteral("Version 9.8.7 (Build 9.8.7.6)"));
    EXPECT_EQ((*seen)[1], QString::fromUtf8("Copyright \xC2\xA9 by Vorlane Main Window Tests"));
    EXPECT_EQ((*seen)[2], LoadResString(AboutConsts::SUserGuideLink));
    // The build names no contact address: the line leads to the guide.
    EXPECT_EQ((*seen)[3], LoadResString(AboutConsts::SContactInGuide));
    EXPECT_EQ(main->AboutBox, nullptr);

    // Without addresses from the build, every page is the guide beside the program.
    const String guide = UserGuideFile();
    EXPECT_EQ(QFileInfo(guide).absolutePath(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(HomePageAddress(), guide);
    EXPECT_EQ(UpdateAddress(), guide);
    EXPECT_EQ(ContactAddress(), String());
    // The program's own folder holds the guide the build put there.
    QFile shipped(UserGuideFile(QStringLiteral(VORLANE_PROGRAM_DIR)));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(shipped.readAll());
    for (const char* section : {"Adding files", "Profiles", "Converting", "Where the outputs go", "Settings",
                                "Where the settings are kept", "Contact"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(section))) << section;
    EXPECT_FALSE(page.contains(QStringLiteral("example.")));
}

// The guide names the program's buttons and menu items as the program
// shows them, and every kind of file the file chooser offers.
TEST_F(MainWindow, TheGuideNamesWhatTheProgramShows)
{
    QFile shipped(UserGuideFile(QStringLiteral(VORLANE_PROGRAM_DIR)));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(shipped.readAll());
    const auto named = [&](String caption) {
        // "&&" shows one ampersand; a single one marks the access key.
        caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        caption.remove(u'&');
        caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
        caption = caption.trimmed().toHtmlEscaped();
        return page.contains(QStringLiteral("<b>") + caption + QStringLiteral("</b>"));
    };
    QStringList captions;
    for (TToolButton* b : {main->bAdd, main->bRemove, main->bRemoveAll, main->bStart, main->bStop, main->bPause,
                           main->bResume, main->bPreview, main->bHelp})
        captions << b->Caption();
    for (TPopupMenu* menu : {main->PopupMenu1, main->PopupMenu2})
        for (int i = 0; i < menu->Items()->Count(); ++i)
            if (!menu->Items()->Items(i)->IsLine())
                captions << menu->Items()->Items(i)->Caption();
    for (const String& c : std::as_const(captions))
        EXPECT_TRUE(named(c)) << c.toStdString();
    // No item under a name the program does not show.
    for (const char* wrong : {"<b>Add</b>", "<b>Edit</b>", "<b>Remove</b>", "<b>Logging level</b>"})
        EXPECT_FALSE(page.contains(QString::fromLatin1(wrong))) << wrong;
    // Every pattern of the file chooser's list, and its entries' names.
    const QStringList filter = BuildOpenDialogFilter(*main->SplStr1).split(u'|');
    for (int i = 1; i < filter.size(); i += 2)
        for (const QString& pattern : filter[i].split(u';', Qt::SkipEmptyParts)) {
            const QString ext = pattern.trimmed().mid(1).toLower();  // "*.AVI" -> ".avi"
            if (ext != QStringLiteral(".*")) {
                EXPECT_TRUE(page.contains(ext)) << ext.toStdString();
            }
        }
    for (const char* entry : {"Video and Audio Files", "Video Files", "Audio Files", "All Files"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(entry))) << entry;
    // Preview before and during a run.
    EXPECT_TRUE(page.contains(QStringLiteral("Pressed before a run")));
    EXPECT_TRUE(page.contains(QStringLiteral("pressed while a run converts")));
}

// The program's own skin frames the main, options, settings and about
// windows: each gets a skinner and the skin's frame around a client of the
// size it has without the skin, and the window system's frame comes back
// around the same client once the skin goes away. A plain window's width
// does not hold the window system's frame, so there a minimum size meant
// for the whole window bends the client up to it.
TEST_F(MainWindow, TheSkinFramesEveryWindowAroundItsClient)
{
    ASSERT_NE(main->SkinData1, nullptr);
    EXPECT_TRUE(main->SkinData1->Active());
    EXPECT_EQ(main->SkinData1->DisableTag(), 99);
    EXPECT_EQ(main->SkinData1->SkinFormtype(), sfMainform);
    EXPECT_TRUE(main->SkinData1->SkinLoaded());  // the whole skin was read
    QFile stream(QStringLiteral(":/SkinStream"));
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    EXPECT_EQ(main->SkinData1->SkinStream(), stream.readAll());
    ASSERT_NE(SkinManager(), nullptr);

    const auto visitAll = [&](bool skinned) {
        std::vector<std::pair<int, int>> clients;
        std::vector<std::pair<int, int>> minimums;
        const auto visit = [&](TCustomForm* form) {
            SCOPED_TRACE(form->Name().toStdString());
            form->Show();
            if (skinned) {
                QElapsedTimer clock;
                clock.start();
                TSknForm* skinner = nullptr;
                while (clock.elapsed() < xpointer::HangLimitMs
                       && ((skinner = SkinManager()->FindSkinner(form)) == nullptr || skinner->State() != 1))
                    settle();
                ASSERT_NE(skinner, nullptr);
                EXPECT_EQ(skinner->State(), 1);
                EXPECT_TRUE(form->CustomFrame());
                EXPECT_EQ(form->Width(), form->ClientWidth() + skinner->LeftWidth() + skinner->RightWidth());
            } else {
                settle();
                EXPECT_FALSE(form->CustomFrame());
                EXPECT_EQ(form->Width(), form->ClientWidth());
            }
            clients.emplace_back(form->ClientWidth(), form->ClientHeight());
            minimums.emplace_back(form->Constraints().MinWidth, form->Constraints().MinHeight);
            if (form != main)
                form->Hide();
            settle();
        };
        visit(main);
        {
            TfrmOption options(main, main->FFEncoder->Decoder());
            visit(&options);
        }
        visit(main->frmSettings);
        {
            TfrmAbout about(main);
            visit(&about);
        }
        return std::pair(clients, minimums);
    };
    const auto [with, minimums] = visitAll(true);
    delete main->SkinData1;
    main->SkinData1 = nullptr;
    FreeSkinManager();
    const auto [without, unused] = visitAll(false);
    ASSERT_EQ(with.size(), without.size());
    // A window shown on a screen smaller than its minimum fits the screen.
    const TRect work = GetMonitorWorkArea(TPoint{0, 0});
    for (size_t i = 0; i < with.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(without[i].first, std::min(std::max(with[i].first, minimums[i].first), work.Width()));
        EXPECT_EQ(without[i].second, std::min(std::max(with[i].second, minimums[i].second), work.Height()));
    }
}

// The dialogs' controls get their skinners and still work by mouse and
// keyboard; a control with its skin switched off looks as it does unskinned.
TEST_F(MainWindow, DialogControlsAreSkinnedAndKeepWorking)
{
    ASSERT_NE(SkinManager(), nullptr);
    const auto skinnedNow = [&](TCustomForm* form) {
        form->Show();
        QElapsedTimer clock;
        clock.start();
        TSknForm* skinner = nullptr;
        while (clock.elapsed() < xpointer::HangLimitMs
               && ((skinner = SkinManager()->FindSkinner(form)) == nullptr || skinner->State() != 1))
            settle();
        settle();
        return skinner;
    };
    const auto click = [](QWidget* w, QPoint p) {
        QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    };
    const auto space = [](QWidget* w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(w, &release);
    };
    const auto kind = [](TSknForm* skinner, TControl* c) {
        TSkinControl* s = skinner->FindControlSkinner(c);
        return s != nullptr ? s->ClassName() : QStringLiteral("-");
    };
    {
        TfrmOption options(main, main->FFEncoder->Decoder());
        TSknForm* skinner = skinnedNow(&options);
        ASSERT_NE(skinner, nullptr);
        EXPECT_EQ(kind(skinner, options.btnOk), QStringLiteral("TSkinButton"));
        EXPECT_EQ(kind(skinner, options.chkKeepAspect), QStringLiteral("TSkinCheckBox"));
        ASSERT_GT(options.grpAspectRatio->ButtonCount(), 1);
        EXPECT_EQ(kind(skinner, options.grpAspectRatio->Buttons(1)), QStringLiteral("TSkinRadioButton"));
        EXPECT_EQ(kind(skinner, options.cmbFormats), QStringLiteral("TSkinComBox"));
        EXPECT_EQ(kind(skinner, options.trcVolume), QStringLiteral("TSkinTrackBar"));
        EXPECT_EQ(kind(skinner, options.grpVolume), QStringLiteral("TSkinGroupBox"));
        // Other profiles rebuild the aspect choices (two, then three): the
        // new buttons are skinned as the first ones were.
        options.LoadProfile(QStringLiteral("DVD Video NTSC Movie (*.mpg)"));
        settle();
        options.LoadProfile(QStringLiteral("MPEG-I Movie (*.mpg)"));
        settle();
        ASSERT_GT(options.grpAspectRatio->ButtonCount(), 1);
        for (int i = 0; i < options.grpAspectRatio->ButtonCount(); ++i)
            EXPECT_EQ(kind(skinner, options.grpAspectRatio->Buttons(i)), QStringLiteral("TSkinRadioButton")) << i;
        // Keyboard: space toggles the check box (of the unfolded group).
        options.btnAdv->Click();
        settle();
        const bool checked = options.chkKeepAspect->Checked();
        options.chkKeepAspect->SetFocus();
        settle();
        space(options.chkKeepAspect->Widget());
        settle();
        EXPECT_NE(options.chkKeepAspect->Checked(), checked);
        // Mouse: a click on a radio button checks it.
        TRadioButton* radio = options.grpAspectRatio->Buttons(1);
        click(radio->Widget(), QPoint(5, radio->Height() / 2));
        settle();
        EXPECT_TRUE(radio->Checked());
        // Skin off: as unskinned.
        options.btnOk->Perform(SKIN_ON_OFF, 0);
        const QImage off = options.btnOk->Widget()->grab().toImage();
        options.btnOk->Perform(SKIN_ON_OFF, 1);
        EXPECT_NE(options.btnOk->Widget()->grab().toImage(), off);
        skinner->FreeSkinners(true);
        settle();
        EXPECT_EQ(options.btnOk->Widget()->grab().toImage(), off);
        options.Hide();
    }
    {
        TfrmAbout about(main);
        TSknForm* skinner = skinnedNow(&about);
        ASSERT_NE(skinner, nullptr);
        // Named in the skin's class map as a bit button.
        EXPECT_EQ(kind(skinner, about.btnOk), QStringLiteral("TSkinBitButton"));
        bool closed = false;
        about.OnClose = TCloseEvent::FromFunction([&](TObject*, TCloseAction&) { closed = true; });
        click(about.btnOk->Widget(), QPoint(10, 10));
        settle();
        EXPECT_TRUE(closed);
    }
    TSknForm* skinner = skinnedNow(main->frmSettings);
    ASSERT_NE(skinner, nullptr);
    EXPECT_EQ(kind(skinner, main->frmSettings->bOk), QStringLiteral("TSkinButton"));
    EXPECT_EQ(kind(skinner, main->frmSettings->JoinFiles), QStringLiteral("TSkinCheckBox"));
    EXPECT_EQ(kind(skinner, main->frmSettings->PageControl1), QStringLiteral("TSkinTab"));
    EXPECT_EQ(kind(skinner, main->frmSettings->tsProgram), QStringLiteral("TSkinTabSheet"));
    main->frmSettings->Hide();
    settle();
}

// The memos of the main and about windows get skinned scroll bars; once
// the skin is switched off a dialog looks pixel for pixel as one that was
// never skinned.
TEST_F(MainWindow, MemosAreSkinnedAndTheSkinOffLooksNeverSkinned)
{
    ASSERT_NE(SkinManager(), nullptr);
    const auto waitFor = [&](TCustomForm* form, bool skinned) {
        QElapsedTimer clock;
        clock.start();
        TSknForm* skinner = nullptr;
        const auto done = [&] {
            skinner = SkinManager() != nullptr ? SkinManager()->FindSkinner(form) : nullptr;
            return skinned == (skinner != nullptr && skinner->State() == 1);
        };
        while (clock.elapsed() < xpointer::HangLimitMs && !done())
            settle();
        settle();
        return skinner;
    };
    const auto kind = [](TSknForm* skinner, TControl* c) {
        TSkinControl* s = skinner != nullptr ? skinner->FindControlSkinner(c) : nullptr;
        return s != nullptr ? s->ClassName() : QStringLiteral("-");
    };
    const auto shot = [](TCustomForm* form) { return form->Widget()->grab().toImage(); };
    main->Show();
    EXPECT_EQ(kind(waitFor(main, true), main->mmoLog), QStringLiteral("TSkinScrollbar"));
    // Each dialog skinned, then the skin off; the same dialog made afresh
    // (the old one gone: the names are unique) is never skinned.
    auto about = std::make_unique<TfrmAbout>(main);
    about->Show();
    EXPECT_EQ(kind(waitFor(about.get(), true), about->Memo1), QStringLiteral("TSkinScrollbar"));
    auto options = std::make_unique<TfrmOption>(main, main->FFEncoder->Decoder());
    options->Show();
    ASSERT_NE(waitFor(options.get(), true), nullptr);
    main->SkinData1->SetActive(false);
    waitFor(about.get(), false);
    waitFor(options.get(), false);
    const QImage aboutOff = shot(about.get()), optionsOff = shot(options.get());
    about.reset();
    options.reset();
    settle();
    about = std::make_unique<TfrmAbout>(main);
    about->Show();
    EXPECT_EQ(waitFor(about.get(), false), nullptr);
    EXPECT_EQ(shot(about.get()), aboutOff);
    options = std::make_unique<TfrmOption>(main, main->FFEncoder->Decoder());
    options->Show();
    settle();
    const QImage fresh = shot(options.get());
    EXPECT_EQ(fresh, optionsOff);
}

// ---- the job list ------------------------------------------------------------------------

// The job list as the user meets it: its view's window, its rows on screen,
// toolkit mouse and key events on that window.
class JobList : public MainWindow {
protected:
    TvlGridTableView* view() const { return main->lvFilesTableView1; }
    TvlGridTableViewInfo* info() const { return static_cast<TvlGridTableViewInfo*>(view()->ViewInfo()); }
    TvlGridSite* site() const { return info()->Site(); }
    TvlCustomGridTableController* controller() const
    {
        return static_cast<TvlCustomGridTableController*>(view()->Controller());
    }
    // The cell of the record on screen (the record must be shown).
    TRect cellBounds(int ARecord, TvlGridColumn* AColumn) const
    {
        auto* row = static_cast<TvlGridDataRowViewInfo*>(info()->RowsLayout()->GetItem(ARecord - controller()->TopRecordIndex()));
        return row->GetCellViewInfoByItem(AColumn)->Bounds;
    }
    // The user works in the main window: the offscreen platform does not
    // give the activation back when a dialog closes.
    void activate() { QApplication::setActiveWindow(main->Widget()); }
    void mouse(QEvent::Type AType, Qt::MouseButton AButton, const TPoint& P)
    {
        activate();
        QWidget* w = site()->Widget();
        const QPointF local(P.X, P.Y);
        QMouseEvent e(AType, local, w->mapToGlobal(local), AButton,
                      AType == QEvent::MouseButtonRelease ? Qt::NoButton : AButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void doubleClick(const TPoint& P)
    {
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, P);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, P);
        mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, P);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, P);
    }
    void key(Qt::Key AKey)
    {
        QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier);
        QApplication::sendEvent(site()->Widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, AKey, Qt::NoModifier);
        QApplication::sendEvent(site()->Widget(), &release);
    }
    // A press on the header at P dragged to Q, through the view's window.
    void dragHeader(const TPoint& P, const TPoint& Q)
    {
        activate();
        site()->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(P.X, P.Y));
        site()->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam((P.X + Q.X) / 2, Q.Y));
        site()->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(Q.X, Q.Y));
        site()->Perform(WM_LBUTTONUP, 0, MakeLParam(Q.X, Q.Y));
    }
    TRect headerBounds(TvlGridColumn* AColumn) const { return info()->HeaderLayout()->Items(AColumn->VisibleIndex())->Bounds; }
    void dropClips(int ACount)
    {
        QStringList inputs;
        for (int i = 0; i < ACount; ++i)
            inputs << clip(QStringLiteral("in/clip%1.avi").arg(i, 2, 10, QChar(u'0')));
        drop(inputs);
        ASSERT_EQ(rows(), ACount);
    }
    // The focused row is the one selected row, and it is on screen.
    void expectFocused(int ARecord) const
    {
        EXPECT_EQ(dc->GetFocusedRecordIndex(), ARecord);
        EXPECT_EQ(dc->GetSelectedCount(), 1);
        EXPECT_EQ(dc->GetSelectedRowIndex(0), ARecord);
        const int top = controller()->TopRecordIndex();
        EXPECT_LE(top, ARecord);
        EXPECT_LT(ARecord, top + controller()->VisibleRecordCount());
    }
};

TEST_F(JobList, TheFocusedRowFollowsTheKeyboardAndStaysInView)
{
    dropClips(30);
    const int page = controller()->VisibleRecordCount();
    ASSERT_GT(page, 2);
    ASSERT_LT(page, 30);
    expectFocused(29);  // the last job added
    key(Qt::Key_Home);
    expectFocused(0);
    EXPECT_EQ(controller()->TopRecordIndex(), 0);
    key(Qt::Key_Down);
    expectFocused(1);
    key(Qt::Key_Up);
    expectFocused(0);
    key(Qt::Key_Up);  // nothing above the first row
    expectFocused(0);
    // A page moves to the last row of the page, then by a page less one.
    key(Qt::Key_PageDown);
    expectFocused(page - 1);
    EXPECT_EQ(controller()->TopRecordIndex(), 0);
    key(Qt::Key_Down);  // past the last row shown: the list scrolls one
    expectFocused(page);
    EXPECT_EQ(controller()->TopRecordIndex(), 1);
    key(Qt::Key_End);
    expectFocused(29);
    EXPECT_EQ(controller()->TopRecordIndex(), 30 - page);
    key(Qt::Key_PageUp);
    expectFocused(30 - page);
    key(Qt::Key_PageUp);
    expectFocused(std::max(0, 30 - 2 * page + 1));
}

TEST_F(JobList, ADoubleClickOnARowEditsThatJob)
{
    dropClips(3);
    ASSERT_EQ(dialogsAccepted, 1);
    bool editMode = false;
    String edited;
    beforeOk = [&](TfrmOption& dialog) {
        editMode = dialog.EditMode();
        edited = main->FFEncoder->Decoder()->GetFileName();
    };
    doubleClick(cellBounds(1, main->ColFileSize).CenterPoint());
    ASSERT_TRUE(pumpUntil([this] { return dialogsAccepted == 2; }));
    settle();
    EXPECT_TRUE(editMode);
    EXPECT_EQ(edited, cell(1, 8));
    expectFocused(1);
    EXPECT_EQ(rows(), 3);
    // Below the rows is no job: nothing opens.
    doubleClick(TPoint{cellBounds(2, main->ColFile).Left + 10, cellBounds(2, main->ColFile).Bottom + 40});
    settle();
    EXPECT_EQ(dialogsAccepted, 2);
}

TEST_F(JobList, TheRightClickMenuActsOnTheRowClicked)
{
    dropClips(3);
    const String second = cell(1, 8);
    const TPoint p = cellBounds(1, main->ColFile).CenterPoint();
    mouse(QEvent::MouseButtonPress, Qt::RightButton, p);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, p);
    expectFocused(1);
    EXPECT_EQ(main->PopupMenu1->PopupComponent(), site());
    // The menu was set up for the selection as it opened.
    EXPECT_TRUE(main->mnuRemove->Enabled());
    EXPECT_TRUE(main->mnuEdit1->Enabled());
    EXPECT_TRUE(main->mnuOpenFolder->Enabled());
    EXPECT_FALSE(main->mnuPlay->Enabled());  // nothing converted yet
    main->PopupMenu1->Items()->BuildMenu()->close();
    main->mnuRemove->Click();
    ASSERT_EQ(rows(), 2);
    ASSERT_EQ(main->JobCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_NE(cell(r, 8), second);
        EXPECT_EQ(main->Jobs(r)->InputOptions.FileName, cell(r, 8));
    }
}

// The view lets columns be sized but not moved; the status column neither,
// and it keeps its 50 pixels however the window and the others change.
TEST_F(JobList, HeadersSizeButDoNotMoveAndTheStatusColumnKeepsItsWidth)
{
    dropClips(2);
    TvlGridColumn* file = main->ColFile;
    TvlGridColumn* status = main->colStatus;
    const auto widthOf = [this](TvlGridColumn* AColumn) {
        return info()->HeaderLayout()->Items(AColumn->VisibleIndex())->RealWidth();
    };
    const auto order = [this] {
        std::vector<TvlGridColumn*> columns;
        for (int i = 0; i < view()->VisibleColumnCount(); ++i)
            columns.push_back(view()->VisibleColumns(i));
        return columns;
    };
    const std::vector<TvlGridColumn*> before = order();
    EXPECT_EQ(widthOf(status), 50);

    // A header dragged onto another stays where it is.
    const TRect total = headerBounds(main->ColTotalTime);
    dragHeader(total.CenterPoint(), headerBounds(file).CenterPoint());
    EXPECT_EQ(order(), before);

    // The file column's edge dragged 40 pixels right widens it by 40.
    const int fileWidth = widthOf(file);
    const TRect h = headerBounds(file);
    dragHeader(TPoint{h.Right - 1, h.Top + h.Height() / 2}, TPoint{h.Right + 39, h.Top + h.Height() / 2});
    EXPECT_EQ(widthOf(file), fileWidth + 40);
    EXPECT_EQ(widthOf(status), 50);
    EXPECT_EQ(order(), before);

    // The status column's edge does not size it.
    const TRect s = headerBounds(status);
    dragHeader(TPoint{s.Left + 1, s.Top + s.Height() / 2}, TPoint{s.Left - 40, s.Top + s.Height() / 2});
    EXPECT_EQ(widthOf(status), 50);

    main->SetBounds(main->Left(), main->Top(), main->Width() + 200, main->Height());
    settle();
    EXPECT_EQ(widthOf(status), 50);
    int sum = 0;
    for (TvlGridColumn* c : order())
        sum += widthOf(c);
    EXPECT_EQ(sum, info()->ClientWidth());
}

// A rendered job row, pixel by pixel: the progress cell's fill and text,
// each status picture, the silver grid lines and the header band.
TEST_F(JobList, ARenderedJobRow)
{
    // Every text column sits in the middle of its rows, the hidden output
    // column too (it shows once the user brings it back).
    for (TvlGridColumn* column : {main->ColFile, main->ColTotalTime, main->ColFileSize, main->ColOutput, main->ColTime,
                                  main->ColSize, main->ColFPS}) {
        SCOPED_TRACE(column->Name().toStdString());
        EXPECT_EQ(column->Properties()->Alignment()->Vert(), taVCenter);
    }
    dropClips(5);
    const int progress[5] = {0, 1, 50, 100, 150};
    view()->BeginUpdate();
    for (int r = 0; r < 5; ++r) {
        dc->SetValue(r, 7, Variant(progress[r]));
        dc->SetValue(r, 9, Variant(String::number(r % 4)));
    }
    view()->EndUpdate();
    // The selection colours would hide the cells' own: focus elsewhere.
    main->edtOutPath->SetFocus();
    settle();
    QImage image(site()->Width(), site()->Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    site()->PaintTo(image);
    const auto rgb = [](TColor c) {
        const TColor v = ColorToRGB(c);
        return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
    };
    const QRgb bar = rgb(TColor(0xF9A577));

    // The fill with its raised bevel: its width along a line the text does
    // not reach, against the cell's own background.
    std::vector<int> fill;
    const QRgb background = image.pixel(cellBounds(0, main->ColProgress).Left + 2, cellBounds(0, main->ColProgress).Top + 4);
    for (int r = 0; r < 5; ++r) {
        const TRect c = cellBounds(r, main->ColProgress);
        int count = 0;
        for (int x = c.Left; x < c.Right - 1; ++x)
            count += image.pixel(x, c.Top + 4) != background ? 1 : 0;
        fill.push_back(count);
    }
    const int full = fill[3];
    ASSERT_GT(full, 150);
    EXPECT_EQ(fill[0], 0);
    EXPECT_NEAR(fill[1], std::max(1, (full + 50) / 100), 1);
    EXPECT_NEAR(fill[2], full / 2, 1);
    EXPECT_EQ(fill[4], full);  // a value past the maximum fills no more
    // Inside the bevel the fill has the bar's colour.
    EXPECT_EQ(image.pixel(cellBounds(2, main->ColProgress).Left + full / 4, cellBounds(2, main->ColProgress).Top + 4), bar);
    EXPECT_EQ(image.pixel(cellBounds(3, main->ColProgress).Left + full * 3 / 4, cellBounds(3, main->ColProgress).Top + 4), bar);

    // The percentage text is centred in the cell.
    for (int r : {2, 3}) {
        SCOPED_TRACE(r);
        const TRect c = cellBounds(r, main->ColProgress);
        int minX = c.Right, maxX = c.Left - 1;
        for (int y = c.Top + 1; y < c.Bottom - 1; ++y)
            for (int x = c.Left + 1; x < c.Right - 1; ++x)
                if (qGray(image.pixel(x, y)) < 64) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        ASSERT_LT(minX, maxX);
        EXPECT_NEAR((minX + maxX) / 2.0, (c.Left + c.Right - 1) / 2.0, 2.0);
    }

    // Each status shows its own picture, centred: the picture's opaque
    // pixels are found at the cell's middle, and no other status picture
    // matches there as well.
    const auto matching = [&](const QImage& APicture, const TPoint& AAt) {
        int same = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (qAlpha(APicture.pixel(x, y)) == 255)
                    same += (image.pixel(AAt.X + x, AAt.Y + y) & 0xFFFFFF) == (APicture.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
        return same;
    };
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const TRect c = cellBounds(r, main->colStatus);
        const TPoint centre{c.Left + (c.Width() - 16) / 2, c.Top + (c.Height() - 16) / 2};
        int best = -1;
        TPoint at;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (const int m = matching(main->ImgListStatus->ImageAt(r), TPoint{centre.X + dx, centre.Y + dy}); m > best) {
                    best = m;
                    at = TPoint{centre.X + dx, centre.Y + dy};
                }
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(main->ImgListStatus->ImageAt(r).pixel(x, y)) == 255 ? 1 : 0;
        EXPECT_GE(best, opaque * 9 / 10);
        EXPECT_LE(std::abs(at.X - centre.X), 1);
        EXPECT_LE(std::abs(at.Y - centre.Y), 1);
        for (int other = 0; other < 4; ++other) {
            if (other != r) {
                EXPECT_LT(matching(main->ImgListStatus->ImageAt(other), at), best) << other;
            }
        }
    }

    // Silver lines on each cell's right column and bottom row.
    const QRgb silver = rgb(clSilver);
    for (TvlGridColumn* column : {main->ColFile, main->ColTotalTime, main->ColProgress, main->colStatus}) {
        SCOPED_TRACE(column->Name().toStdString());
        const TRect c = cellBounds(0, column);
        EXPECT_EQ(image.pixel(c.Right - 1, c.Top + c.Height() / 2), silver);
        EXPECT_EQ(image.pixel(c.Left + 3, c.Bottom - 1), silver);
        EXPECT_NE(image.pixel(c.Left + 3, c.Top + 1), silver);
    }

    // The header band: 24 pixels above the first row, in the header style's
    // colour where its shade leaves it, with the file caption's ink.
    const TRect h = headerBounds(main->ColFile);
    EXPECT_EQ(h.Height(), 24);
    EXPECT_EQ(h.Bottom, cellBounds(0, main->ColFile).Top);
    int ink = 0;
    for (int y = h.Top + 2; y < h.Bottom - 2; ++y)
        for (int x = h.Left + 2; x < h.Left + 40; ++x)
            ink += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
    EXPECT_GT(ink, 10);
    EXPECT_NE(image.pixel(h.Left + 100, h.Top + 3), image.pixel(h.Left + 100, h.Bottom - 4));  // the shade
}

// Under an X server without a window manager, with real pointer input
// (the xvfb test of this folder; skipped elsewhere): each skinned window is
// moved by its caption and closed by its close button, and the main window
// is maximised and restored by double clicks on its caption.
class MainWindowX11 : public MainWindow {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        MainWindow::SetUp();
    }
    static QPoint screenOf(TCustomForm* Form, QPoint WindowPoint) { return Form->Widget()->mapToGlobal(WindowPoint); }
    static TSknForm* skinned(TCustomForm* Form)
    {
        TSknForm* skinner = nullptr;
        xpointer::WaitFor([&] {
            skinner = SkinManager() != nullptr ? SkinManager()->FindSkinner(Form) : nullptr;
            return skinner != nullptr && skinner->State() == 1 && Form->Widget()->windowHandle()->isExposed();
        });
        return skinner;
    }
    // Drags the caption by (40, 30) and checks the window followed.
    static void dragCaption(TCustomForm* Form)
    {
        const TRect start = Form->BoundsRect();
        const QPoint from = screenOf(Form, QPoint(Form->Width() / 3, 10));
        ASSERT_TRUE(xpointer::MoveTo(from));
        ASSERT_TRUE(xpointer::Press());
        ASSERT_TRUE(xpointer::MoveTo(from + QPoint(20, 15)));
        ASSERT_TRUE(xpointer::MoveTo(from + QPoint(40, 30)));
        ASSERT_TRUE(xpointer::Release());
        EXPECT_TRUE(xpointer::WaitFor([&] { return Form->Left() == start.Left + 40 && Form->Top() == start.Top + 30; }))
            << Form->Left() << "," << Form->Top();
    }
    static void clickClose(TCustomForm* Form, TSknForm* Skinner)
    {
        Skinner->LayoutCaptionButtons(Form->Width());
        for (const auto& button : Skinner->CaptionButtons())
            if (button->Visible && button->SkinButton->Action == 0) {
                const TRect r = button->Rect;
                ASSERT_TRUE(xpointer::MoveTo(screenOf(Form, QPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2))));
                ASSERT_TRUE(xpointer::Click());
                return;
            }
        ADD_FAILURE() << "no close button";
    }
};

TEST_F(MainWindowX11, SkinnedWindowsAreOperatedByThePointer)
{
    TSknForm* mainSkinner = skinned(main);
    ASSERT_NE(mainSkinner, nullptr);
    dragCaption(main);
    const TRect normal = main->BoundsRect();
    ASSERT_TRUE(xpointer::MoveTo(screenOf(main, QPoint(main->Width() / 3, 10))));
    ASSERT_TRUE(xpointer::DoubleClick());
    // A window manager sizes the window after it has told the new state.
    xpointer::WaitFor(
        [&] { return main->WindowState() == wsMaximized && main->BoundsRect() == main->MaximizedBounds(); });
    ASSERT_EQ(main->WindowState(), wsMaximized);
    EXPECT_EQ(main->BoundsRect(), main->MaximizedBounds());
    ASSERT_TRUE(xpointer::MoveTo(screenOf(main, QPoint(main->Width() / 3, 10))));
    ASSERT_TRUE(xpointer::DoubleClick());
    xpointer::WaitFor([&] { return main->WindowState() == wsNormal && main->BoundsRect() == normal; });
    ASSERT_EQ(main->WindowState(), wsNormal);
    EXPECT_EQ(main->BoundsRect(), normal);

    // Closed, a window hides (the about box frees itself).
    const auto operate = [&](TCustomForm* form, bool freesItself) {
        SCOPED_TRACE(form->Name().toStdString());
        form->Show();
        TSknForm* skinner = skinned(form);
        ASSERT_NE(skinner, nullptr);
        dragCaption(form);
        const QPointer<QWidget> window(form->Widget());
        clickClose(form, skinner);
        if (freesItself)
            EXPECT_TRUE(xpointer::WaitFor([&] { return window.isNull(); }));
        else
            EXPECT_TRUE(xpointer::WaitFor([&] { return !form->Visible(); }));
    };
    {
        TfrmOption options(main, main->FFEncoder->Decoder());
        operate(&options, false);
    }
    operate(main->frmSettings, false);
    operate(new TfrmAbout(main), true);  // owned by the main window until it frees itself
}

// Listens on a connection of its own, as the desktop's launcher would.
class TLauncherListener : public QObject {
    Q_OBJECT
public:
    QList<double> Progress;

public slots:
    void Update(const QString&, const QVariantMap& properties)
    {
        if (properties.contains(QStringLiteral("progress")))
            Progress << properties.value(QStringLiteral("progress")).toDouble();
    }
};

// Run under a session bus of the test's own (a ctest entry of its own).
using MainWindowDBus = MainWindow;

TEST_F(MainWindowDBus, AConversionDrivesTheLauncherProgressToTheEnd)
{
    if (qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty() || !QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    QDBusConnection watcher = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("launcher"));
    ASSERT_TRUE(watcher.isConnected());
    TLauncherListener listener;
    ASSERT_TRUE(watcher.connect(QString(), LauncherEntryPath(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                QStringLiteral("Update"), &listener, SLOT(Update(QString,QVariantMap))));
    // The match rule is in place once a call on the same connection returns.
    watcher.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    drop({clip(QStringLiteral("in/a.avi")), clip(QStringLiteral("in/b.avi"))});
    ASSERT_EQ(rows(), 2);
    convert(1);
    expectRowsDone();
    EXPECT_DOUBLE_EQ(main->TaskbarListProgress1->LastProgress(), 1.0);
    ASSERT_TRUE(pumpUntil([&] { return !listener.Progress.isEmpty() && listener.Progress.last() >= 1.0; }));
    EXPECT_EQ(listener.Progress.last(), 1.0);
    QDBusConnection::disconnectFromBus(QStringLiteral("launcher"));
}

}  // namespace

#include "mainUTest.moc"
