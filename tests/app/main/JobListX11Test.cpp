// The job list as a new user meets it, under a real X server with the skin
// on (the xvfb test of this folder): rows added through the options dialog
// closed by the pointer, rows chosen by clicks, Ctrl and Shift clicks and
// arrow keys, the selection and focus drawn on screen, Remove Video acting
// on the rows chosen, a stopped run's rows, About opened twice, and the hint
// of a header caption cut short. The
// JobListWindow tests run the same window on the offscreen platform.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <thread>
#include <atomic>
#include <unistd.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include "app/OptionsU.h"
#include "app/ProgramAddresses.h"
#include "app/aboutU.h"
#include "app/mainU.h"
#include "app/settingsU.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Color.h"
#include "platform/os/Registry.h"
#include "tests/app/main/AnsweringDialogs.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/harness/Fixtures.h"
#include "tests/harness/XPointer.h"
#include "ui/controls/vlProgressBar.h"
#include "ui/grid/vlGridTableViewController.h"
#include "ui/grid/vlGridTableViewInfo.h"

namespace {

// A click through the control's messages.
void click(TControl* control)
{
    control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 3));
    control->Perform(WM_LBUTTONUP, 0, MakeLParam(3, 3));
}

// Catches what the program asks the desktop to open.
class TOpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl& url) { Urls << url; }
};

// The program in a home of its own: empty registry, documents folder
// ~/Documents, the main window shown and started.
class JobListWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FHome.Enter());
        main = FHome.StartProgram(&dialogs);
        settle();
        dc = main->lvFilesTableView1->DataController();
    }
    void TearDown() override
    {
        FHome.EndProgram();
        main = nullptr;
    }

    // Copies of the 3 s fixture clip, named name0.avi, name1.avi, ...
    QStringList clips(int count, const QString& name = QStringLiteral("clip")) const
    {
        QStringList files;
        QDir().mkpath(FHome.path() + QStringLiteral("/in"));
        for (int i = 0; i < count; ++i) {
            const QString path = FHome.path() + QStringLiteral("/in/%1%2.avi").arg(name).arg(i);
            QFile::remove(path);
            EXPECT_TRUE(QFile::copy(QString::fromStdString(vorlane::test::FixturePath("mpeg4_mp3.avi")), path));
            files << path;
        }
        return files;
    }
    // Add Video with the files chosen in the open dialog; the options
    // dialog is closed with OK by okDialog.
    void addVideos(const QStringList& files, const std::function<void(TfrmOption&)>& okDialog)
    {
        dialogs.OpenFiles = files;
        const int before = dc->GetRecordCount();
        bool accepted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (accepted || main->frmOption == nullptr || !main->frmOption->Modal() ||
                main->frmOption->ModalResult() != mrNone)
                return;
            accepted = true;
            okDialog(*main->frmOption);
        });
        poll.start(20);
        click(main->bAdd);
        poll.stop();
        ASSERT_TRUE(accepted);
        // Several files are listed as they are read.
        ASSERT_TRUE(pumpUntil([this] { return !main->Adding(); }));
        ASSERT_EQ(dc->GetRecordCount(), before + std::max<int>(1, int(files.size())));
    }
    String cell(int row, int column) const { return VarToStr(dc->GetValue(row, column)); }
    QStringList log() const { return logLines(*main); }
    QStringList rowsInputs() const
    {
        QStringList inputs;
        for (int r = 0; r < dc->GetRecordCount(); ++r)
            inputs << QFileInfo(cell(r, 8)).fileName();
        return inputs;
    }

    TAnsweringDialogs dialogs;
    TProgramHome FHome;
    TfrmMain* main = nullptr;
    TvlCustomDataController* dc = nullptr;
};

const auto pressOk = [](TfrmOption& dialog) { dialog.btnOk->Click(); };

// ---- offscreen ---------------------------------------------------------------------------

// A stop keeps what each row reached: the rows never started keep 0 % and
// their waiting status, the interrupted one its own percentage and its
// started status, and none shows done.
TEST_F(JobListWindow, AStoppedRunLeavesEachRowAtWhatItReached)
{
    addVideos(clips(3), pressOk);
    main->ThreadCount = 1;
    click(main->bStart);
    // Held as soon as the tasks exist, so that the stop surely comes in the
    // middle of the run.
    ASSERT_TRUE(pumpUntil([this] { return main->FFEncoder->TaskCount() == 3; }));
    click(main->bPause);
    settle();
    QStringList reached;
    for (int r = 0; r < 3; ++r)
        reached << cell(r, 7);
    click(main->bStop);
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    int converted = 0;
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        if (cell(r, 9) == QStringLiteral("2")) {  // ended before the stop reached it
            EXPECT_EQ(cell(r, 7), QStringLiteral("100"));
            ++converted;
            continue;
        }
        EXPECT_EQ(cell(r, 9), String::number(main->Jobs(r)->State == 1 ? StatusStopped : StatusWaiting));
        if (cell(r, 7).toInt() > 0) {
            EXPECT_EQ(main->Jobs(r)->State, 1);
        }
        EXPECT_GE(cell(r, 7).toInt(), reached[r].toInt());
        EXPECT_LT(cell(r, 7).toInt(), 100);
        EXPECT_NE(main->Jobs(r)->State, 2);
    }
    EXPECT_LT(converted, 3);
    EXPECT_EQ(cell(2, 7), QStringLiteral("0"));  // the last never started
    EXPECT_EQ(cell(2, 9), QStringLiteral("0"));
    // The total shows what was converted, not a full bar.
    EXPECT_LT(main->ProgressBar1->Position(), main->ProgressBar1->Max());
    EXPECT_TRUE(main->bRemoveAll->Enabled());
    click(main->bRemoveAll);
    EXPECT_EQ(dc->GetRecordCount(), 0);
    EXPECT_EQ(main->ProgressBar1->Position(), 0);
}

// A run too short for a whole second still shows the job's rate; it leaves
// the total bar's range empty, and after Clear All the bar shows empty, not
// the toolkit's busy animation.
TEST_F(JobListWindow, AShortRunShowsItsRateAndClearAllLeavesTheTotalBarEmpty)
{
    const QString shortClip = FHome.path() + QStringLiteral("/short.avi");
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("testsrc=size=64x48:rate=25:duration=0.4"),
                                        QStringLiteral("-c:v"), QStringLiteral("mpeg4"), shortClip});
    ASSERT_TRUE(ff.waitForFinished(60000));
    ASSERT_EQ(ff.exitCode(), 0);
    addVideos({shortClip}, pressOk);
    click(main->bStart);
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    EXPECT_EQ(cell(0, 9), QStringLiteral("2"));
    EXPECT_GT(cell(0, 6).toInt(), 0) << cell(0, 6).toStdString();
    click(main->bRemoveAll);
    const auto* bar = static_cast<QProgressBar*>(main->ProgressBar1->Widget());
    EXPECT_EQ(main->ProgressBar1->Position(), 0);
    EXPECT_GT(bar->maximum(), bar->minimum());
    EXPECT_EQ(bar->value(), bar->minimum());
}

// The options dialog's preview time stays white on black under the skin.
TEST_F(JobListWindow, ThePreviewTimeIsWhiteOnBlackUnderTheSkin)
{
    QImage label;
    addVideos(clips(1), [&](TfrmOption& dialog) {
        settle();
        label = dialog.lblPTS->Widget()->grab().toImage();
        dialog.btnOk->Click();
    });
    ASSERT_FALSE(label.isNull());
    int white = 0, dark = 0;
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x < label.width(); ++x) {
            const int grey = qGray(label.pixel(x, y));
            white += grey > 200 ? 1 : 0;
            dark += grey < 40 ? 1 : 0;
        }
    EXPECT_GT(dark, label.width() * label.height() / 2);  // the black face
    EXPECT_GT(white, 10);                                 // the time's ink
}

// Remove Video takes every selected row, and only those.
TEST_F(JobListWindow, RemoveTakesEverySelectedRow)
{
    addVideos(clips(5), pressOk);
    ASSERT_TRUE(main->lvFilesTableView1->OptionsSelection()->MultiSelect());
    dc->ClearSelection();
    for (int r : {1, 2, 4})
        dc->ChangeRowSelection(r, true);
    click(main->bRemove);
    EXPECT_EQ(rowsInputs(), (QStringList{QStringLiteral("clip0.avi"), QStringLiteral("clip3.avi")}));
    ASSERT_EQ(main->JobCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(main->Jobs(r)->InputOptions.FileName, cell(r, 8));
    EXPECT_TRUE(dialogs.Boxes.isEmpty());
}

// Help, Home Page, Update, Play and Open Folder say what could not be opened
// and why; with error messages on, a box says it too.
TEST_F(JobListWindow, WhatCannotBeOpenedIsReported)
{
    // The guide's page is missing beside this program: nothing to open.
    const String guide = UserGuideFile();
    const bool guideThere = QFileInfo::exists(guide);
    main->Help1->Click();
    if (!guideThere) {
        ASSERT_FALSE(log().isEmpty());
        EXPECT_EQ(log().last(), Format(LoadResString(MainConsts::SCannotOpen),
                                       {guide, LoadResString(MainConsts::SNothingThere)}));
    }
    EXPECT_TRUE(dialogs.Boxes.isEmpty());  // errors stay out of dialogs by default

    // A folder that exists, but no program on this desktop opens it (the
    // offscreen platform has none): the log and, with messages on, a box.
    TSettingsValues v = main->frmSettings->Applied();
    v.ErrorMessages = false;
    main->frmSettings->SetControlValues(v);
    main->frmSettings->bOkClick(nullptr);
    main->ApplySettings();
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        const int lines = log().size();
        EXPECT_FALSE(main->OpenOnDesktop(FHome.path()));
        ASSERT_EQ(log().size(), lines + 1);
        const String text = Format(LoadResString(MainConsts::SCannotOpen), {FHome.path(), LoadResString(MainConsts::SNoOpener)});
        EXPECT_EQ(log().last(), text);
        EXPECT_EQ(dialogs.Boxes, QStringList{text});
    }
}

// The desktop's opener failing is read from its exit status: Help's failure
// opens the log at its line, and About's link says it in the box.
TEST_F(JobListWindow, AnOpenerThatFailsIsHeardFromAndTold)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EnvGuard env;
    env.Set("PATH", bin.path() + u':' + qEnvironmentVariable("PATH"));
    // The guide is there to open (the build puts it beside the program, not
    // beside this test).
    const String guide = UserGuideFile();
    const bool made = !QFileInfo::exists(guide);
    if (made) {
        QFile page(guide);
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html></html>");
    }
    const QString expected =
        Format(LoadResString(MainConsts::SCannotOpen), {guide, LoadResString(MainConsts::SNoOpener)});
    ASSERT_FALSE(main->KitCaptionPanel1->Visible());
    main->Help1->Click();
    EXPECT_TRUE(pumpUntil([&] { return log().contains(expected); }));
    EXPECT_TRUE(main->KitCaptionPanel1->Visible());
    EXPECT_TRUE(dialogs.Boxes.isEmpty());

    std::optional<QString> told;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TfrmAbout* about = main->AboutBox;
        if (about == nullptr || !about->Modal())
            return;
        if (!about->lblLinkFailed->Visible()) {
            if (!told)
                told = QString();  // clicked once
            else
                return;
            click(about->Label5);
            return;
        }
        told = about->lblLinkFailed->Caption();
        about->btnOk->Click();
    });
    poll.start(20);
    main->About1->Click();
    poll.stop();
    if (made)
        QFile::remove(guide);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(*told, expected);
}

// "Open Output folder after conversion" shows a run's one folder once.
TEST_F(JobListWindow, TheOutputFolderIsShownOncePerRun)
{
    TOpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
    TSettingsValues v = main->frmSettings->Applied();
    v.OpenOutputFolder = true;
    main->frmSettings->SetControlValues(v);
    main->frmSettings->bOkClick(nullptr);
    main->ApplySettings();
    addVideos(clips(3), pressOk);
    main->ThreadCount = 2;
    click(main->bStart);
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(cell(r, 9), QStringLiteral("2"));
    // The file manager's D-Bus service is not at hand here: the folder is
    // opened instead, once.
    ASSERT_EQ(opened.Urls.size(), 1);
    EXPECT_EQ(opened.Urls.first().toLocalFile(), QFileInfo(main->Jobs(0)->OutputFileName).absolutePath());
}

// A job that fails in its run says why once in the engine's words and once
// in the list's ("ERROR: ..."), not a third time.
TEST_F(JobListWindow, AFailedJobsErrorIsLoggedOnceByEachSide)
{
    TSettingsValues v = main->frmSettings->Applied();
    v.OverwriteFiles = true;
    main->frmSettings->SetControlValues(v);
    main->frmSettings->bOkClick(nullptr);
    main->ApplySettings();
    addVideos(clips(1), pressOk);
    // The output's name is taken by a folder: the output cannot become it.
    ASSERT_TRUE(QDir().mkpath(QDir(main->edtOutPath->Text()).filePath(QStringLiteral("clip0.mpg"))));
    click(main->bStart);
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    const QStringList lines = log();
    const int at = int(lines.indexOf(QRegularExpression(QStringLiteral("^ERROR: .+"))));
    ASSERT_GE(at, 0) << lines.join(u'\n').toStdString();
    const QString why = lines[at].mid(7, lines[at].indexOf(QStringLiteral("  (VIDEO")) - 7);
    ASSERT_FALSE(why.isEmpty());
    EXPECT_EQ(lines.filter(why).size(), 2) << lines.join(u'\n').toStdString();
}

// A truncated input converts to where it ends: its row shows the time
// converted and the share of the whole it is, not a full bar.
TEST_F(JobListWindow, ATruncatedInputsRowShowsTheTimeConverted)
{
    // Its header (at the front) gives the whole length; half its data is there.
    const QString whole = FHome.path() + QStringLiteral("/whole.mp4");
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("testsrc=size=160x120:rate=25:duration=8"),
                                        QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-movflags"),
                                        QStringLiteral("+faststart"), whole});
    ASSERT_TRUE(ff.waitForFinished(60000));
    ASSERT_EQ(ff.exitCode(), 0);
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString cut = FHome.path() + QStringLiteral("/cut.mp4");
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() / 2));
    out.close();
    addVideos({cut}, pressOk);
    EXPECT_EQ(cell(0, 1), QStringLiteral("00:00:08"));
    click(main->bStart);
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    EXPECT_EQ(cell(0, 9), QStringLiteral("3"));  // converted, short of its length
    const QStringList time = cell(0, 4).split(u':');
    ASSERT_EQ(time.size(), 3);
    const int seconds = time[2].toInt();
    EXPECT_GE(seconds, 2) << cell(0, 4).toStdString();
    EXPECT_LE(seconds, 6) << cell(0, 4).toStdString();
    EXPECT_LT(cell(0, 7).toInt(), 100);
    EXPECT_GT(cell(0, 7).toInt(), 0);
}

// The hidden partial files a killed run left in the output folder go at the
// next run into it; nothing else there is touched: not the user's files of
// names like theirs, byte for byte, nor the part another window of the
// program is writing into that folder, which that window then keeps whole.
TEST_F(JobListWindow, OnlyUnfinishedOutputsNobodyWritesGoAtTheNextRunIntoTheFolder)
{
    const QDir out(main->edtOutPath->Text());
    ASSERT_TRUE(QDir().mkpath(out.path())) << main->edtOutPath->Text().toStdString();
    // Parts as a killed run of the program leaves them: marked, no longer written.
    const QStringList stale{QStringLiteral("clip0.mpg"), QStringLiteral("old film.m2v")};
    QStringList staleParts;
    for (const QString& name : stale) {
        int error = 0;
        const auto part = TUnfinishedOutput::Make(out.filePath(name), [&] {
            return out.filePath(QStringLiteral(".%1.part-%2.%3")
                                    .arg(QFileInfo(name).completeBaseName())
                                    .arg(staleParts.size() + 0x1a2b)
                                    .arg(QFileInfo(name).suffix()));
        }, error);
        ASSERT_NE(part, nullptr) << error;
        QFile f(part->WritePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("partial");
        staleParts << QFileInfo(part->Name()).fileName();
    }
    // The user's own, of names of the same kind.
    const QStringList users{QStringLiteral(".draft.part-2.txt"), QStringLiteral(".old.part-abc.mpg"),
                            QStringLiteral("clip.part-12.mpg"), QStringLiteral(".notes.txt")};
    for (const QString& name : users) {
        QFile f(out.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's " + name.toUtf8());
    }
    // Another window converting into the folder: its part, written as the
    // engine writes it, while this window converts.
    const QString others = out.filePath(QStringLiteral("others.mpg"));
    int error = 0;
    auto writing = TUnfinishedOutput::Make(others, [&] { return out.filePath(QStringLiteral(".others.part-77.mpg")); },
                                           error);
    ASSERT_NE(writing, nullptr) << error;
    QFile other(writing->WritePath());
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("the other window's output, ");

    addVideos(clips(1), pressOk);
    click(main->bStart);
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    EXPECT_EQ(cell(0, 9), QStringLiteral("2"));
    for (const QString& name : staleParts)
        EXPECT_FALSE(QFileInfo::exists(out.filePath(name))) << name.toStdString();
    for (const QString& name : users) {
        QFile f(out.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(f.readAll(), "the user's " + name.toUtf8());
    }
    EXPECT_EQ(log().filter(QStringLiteral("Unfinished outputs of an earlier run were removed")).join(u'\n').toStdString(),
              QStringLiteral("Unfinished outputs of an earlier run were removed from %1: %2")
                  .arg(out.absolutePath(), staleParts.join(QStringLiteral(", ")))
                  .toStdString());
    // The other window's output goes on and is kept whole.
    other.write("whole");
    other.close();
    const TUnfinishedOutput::TPlaced placed = writing->Place(TOutputPlacement{}, {}, true, error);
    EXPECT_EQ(placed.Name.toStdString(), others.toStdString());
    QFile kept(others);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the other window's output, whole");
    EXPECT_EQ(out.entryList({QStringLiteral(".*.part-*")}, QDir::Files | QDir::Hidden).join(u' ').toStdString(),
              ".draft.part-2.txt .old.part-abc.mpg");
}

// With Overwrite Files on, two jobs of one run never write the same file:
// not where a link at the second's name leads to the first's output. A link
// at a job's name that leads elsewhere is never written through: the output
// takes the name in the output folder, and nothing appears where the link led.
TEST_F(JobListWindow, TwoJobsNeverWriteOneFileWhateverLinksLeadToIt)
{
    main->OverwriteFiles = true;
    QStringList inputs = clips(1);
    QDir().mkpath(FHome.path() + QStringLiteral("/other"));
    inputs << FHome.path() + QStringLiteral("/other/clip0.avi");
    ASSERT_TRUE(QFile::copy(inputs.first(), inputs.last()));
    const QDir out(main->edtOutPath->Text());
    ASSERT_TRUE(QDir().mkpath(out.path()));
    const QString elsewhere = FHome.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // Both lead nowhere yet.
    ASSERT_TRUE(QFile::link(QStringLiteral("clip0.mpg"), out.filePath(QStringLiteral("clip0_(1).mpg"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../elsewhere/film.mpg"), out.filePath(QStringLiteral("clip0_(2).mpg"))));
    addVideos(inputs, pressOk);
    click(main->bStart);
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    ASSERT_EQ(main->JobCount(), 2) << log().join(u'\n').toStdString();
    const QString first = out.filePath(QStringLiteral("clip0.mpg"));
    const QString second = out.filePath(QStringLiteral("clip0_(2).mpg"));
    EXPECT_EQ(main->Jobs(0)->OutputFileName.toStdString(), first.toStdString());
    EXPECT_EQ(main->Jobs(1)->OutputFileName.toStdString(), second.toStdString());
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(cell(r, 9), QStringLiteral("2")) << r;
        const QFileInfo output(main->Jobs(r)->OutputFileName);
        EXPECT_TRUE(output.isFile() && !output.isSymLink()) << r;
    }
    struct stat a {}, b {};
    ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(second).constData(), &b), 0);
    EXPECT_FALSE(a.st_dev == b.st_dev && a.st_ino == b.st_ino);
    EXPECT_EQ(QFileInfo(out.filePath(QStringLiteral("clip0_(1).mpg"))).symLinkTarget(), first);
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' ').toStdString(), "");
    // Both whole, each with its own picture of the 3 s clip.
    for (const QString& file : {first, second}) {
        QProcess p;
        p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=duration"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), file});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_NEAR(QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble(), 3.0, 0.5) << file.toStdString();
    }
}

// ---- under X ------------------------------------------------------------------------------

class JobListX11 : public JobListWindow {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        JobListWindow::SetUp();
        ASSERT_TRUE(xpointer::WaitFor([this] { return main->Widget()->windowHandle()->isExposed(); }));
    }
    TvlGridTableViewInfo* info() const
    {
        return static_cast<TvlGridTableViewInfo*>(main->lvFilesTableView1->ViewInfo());
    }
    TvlCustomGridTableController* controller() const
    {
        return static_cast<TvlCustomGridTableController*>(main->lvFilesTableView1->Controller());
    }
    QWidget* listWidget() const { return info()->Site()->Widget(); }
    // A row's cell on the screen.
    TRect cellBounds(int row, TvlGridColumn* column) const
    {
        auto* r = static_cast<TvlGridDataRowViewInfo*>(info()->RowsLayout()->GetItem(row - controller()->TopRecordIndex()));
        return r->GetCellViewInfoByItem(column)->Bounds;
    }
    QPoint rowPoint(int row) const
    {
        const TRect c = cellBounds(row, main->ColFileSize);
        return listWidget()->mapToGlobal(QPoint(c.Left + c.Width() / 2, c.Top + c.Height() / 2));
    }
    static QPoint centreOf(TWinControl* control)
    {
        return control->Widget()->mapToGlobal(QPoint(control->Width() / 2, control->Height() / 2));
    }
    // A tool button's centre on the screen (tool buttons are painted by the bar).
    QPoint buttonPoint(TToolButton* button) const
    {
        return main->ToolBar1->Widget()->mapToGlobal(
            QPoint(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2));
    }
    static bool clickAt(QPoint at, const QString& modifier = QString())
    {
        if (!xpointer::MoveTo(at))
            return false;
        if (!modifier.isEmpty() && !xpointer::Xdotool({QStringLiteral("keydown"), modifier}))
            return false;
        const bool clicked = xpointer::Click();
        if (!modifier.isEmpty())
            xpointer::Xdotool({QStringLiteral("keyup"), modifier});
        settle();
        return clicked;
    }
    static bool key(const QString& name)
    {
        const bool sent = xpointer::Xdotool({QStringLiteral("key"), name});
        settle();
        return sent;
    }
    // The memo's text widget, and whether the log's line is where it shows
    // it (found by its text: a line ending in a line break takes two).
    QPlainTextEdit* logView() const { return static_cast<QPlainTextEdit*>(main->mmoLog->Widget()); }
    bool lineInView(int line) const
    {
        QPlainTextEdit* view = logView();
        const QStringList lines = log();
        if (line < 0 || line >= lines.size())
            return false;
        const QTextBlock block = view->document()->find(lines[line]).block();
        if (!block.isValid() || block.text() != lines[line])
            return false;
        QTextCursor at(block);
        view->viewport()->update();
        const QRect r = view->cursorRect(at);
        return view->viewport()->rect().contains(r.center());
    }
    // The options dialog's OK pressed with the pointer.
    static void clickOk(TfrmOption& dialog)
    {
        ASSERT_TRUE(xpointer::WaitFor([&] { return dialog.Widget()->windowHandle()->isExposed(); }));
        ASSERT_TRUE(xpointer::MoveTo(centreOf(dialog.btnOk)));
        ASSERT_TRUE(xpointer::Click());
    }
    // What the screen shows of the list now.
    QImage shot() const
    {
        settle();
        const QPoint origin = listWidget()->mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x(), origin.y(), listWidget()->width(), listWidget()->height())
            .toImage();
    }
    // A point inside the row's size cell that its text does not reach.
    TPoint quietPoint(int row) const
    {
        const TRect c = cellBounds(row, main->ColFileSize);
        return TPoint{c.Left + 3, c.Top + 3};
    }
    static QRgb rgb(TColor c)
    {
        const TColor v = ColorToRGB(c);
        return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
    }
    // The row is drawn selected: the selection style's colour inside it.
    bool drawnSelected(const QImage& image, int row) const
    {
        const TPoint p = quietPoint(row);
        return image.pixel(p.X, p.Y) == rgb(main->vlStyle2->Color());
    }
    // The row carries the focus frame: its dotted line along the row's
    // top differs from the row's own fill somewhere along the file column.
    bool drawnFocused(const QImage& image, int row) const
    {
        const TRect c = cellBounds(row, main->ColFile);
        const TPoint p = quietPoint(row);
        const QRgb fill = image.pixel(p.X, p.Y);
        int marked = 0;
        for (int x = c.Left + 2; x < c.Left + 40; ++x)
            marked += image.pixel(x, c.Top) != fill && image.pixel(x, c.Top) != rgb(clSilver) ? 1 : 0;
        return marked >= 5;
    }
    // A file made by the ffmpeg tool in the home.
    QString generated(const QString& name, const QStringList& args) const
    {
        const QString path = FHome.path() + u'/' + name;
        QProcess ff;
        ff.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} +
                     args + QStringList{path});
        EXPECT_TRUE(ff.waitForFinished(120000));
        EXPECT_EQ(ff.exitCode(), 0) << ff.readAllStandardError().constData();
        return path;
    }
    // Copies of a 40 s clip, long enough to be held or stopped on its way.
    QStringList longClips(int count) const
    {
        const QString made = QString::fromStdString(vorlane::test::FixturePath("long1280x720.avi"));
        QStringList files;
        QDir().mkpath(FHome.path() + QStringLiteral("/in"));
        for (int i = 0; i < count; ++i) {
            files << FHome.path() + QStringLiteral("/in/long%1.avi").arg(i);
            EXPECT_TRUE(QFile::copy(made, files.last()));
        }
        return files;
    }
    // Which status picture the screen shows in the row's status cell: the
    // one whose opaque pixels match there most, near the cell's middle.
    int statusShown(const QImage& image, int row) const
    {
        const TRect c = cellBounds(row, main->colStatus);
        const TPoint centre{c.Left + (c.Width() - 16) / 2, c.Top + (c.Height() - 16) / 2};
        int best = -1, shown = -1;
        for (int i = 0; i < main->ImgListStatus->Count(); ++i) {
            const QImage picture = main->ImgListStatus->ImageAt(i);
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    int same = 0;
                    for (int y = 0; y < 16; ++y)
                        for (int x = 0; x < 16; ++x)
                            if (qAlpha(picture.pixel(x, y)) == 255)
                                same += (image.pixel(centre.X + dx + x, centre.Y + dy + y) & 0xFFFFFF) ==
                                        (picture.pixel(x, y) & 0xFFFFFF);
                    if (same > best) {
                        best = same;
                        shown = i;
                    }
                }
        }
        return shown;
    }
    // The dark pixels (text) the screen shows inside a cell.
    int inkIn(const QImage& image, int row, TvlGridColumn* column) const
    {
        const TRect c = cellBounds(row, column);
        int ink = 0;
        for (int y = c.Top + 2; y < c.Bottom - 2; ++y)
            for (int x = c.Left + 2; x < c.Right - 2; ++x)
                ink += qGray(image.pixel(x, y)) < 110 ? 1 : 0;
        return ink;
    }
    // The log shows its newest line (the last that holds text).
    bool newestLineInView() const
    {
        QPlainTextEdit* view = logView();
        QTextCursor end(view->document());
        end.movePosition(QTextCursor::End);
        while (end.block().text().isEmpty() && end.block().previous().isValid())
            end.setPosition(end.block().previous().position());
        view->viewport()->update();
        return view->viewport()->rect().contains(view->cursorRect(end).center());
    }
    // A file saved as programs save it: written aside under a new name, then
    // renamed over the name.
    static void saveAsProgramsDo(const QString& fileName, const QByteArray& bytes)
    {
        QSaveFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        ASSERT_TRUE(file.commit());
    }
    static QByteArray contents(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Convert on one thread with the pointer, and Pause once the first row
    // has gone part of the way.
    void convertAndPauseOnItsWay()
    {
        main->ThreadCount = 1;
        ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
        ASSERT_TRUE(pumpUntil([this] { return cell(0, 7).toInt() > 0 || !main->Converting(); }));
        ASSERT_TRUE(clickAt(buttonPoint(main->bPause)));
        ASSERT_TRUE(main->Converting()) << "the first job ended before the pause";
    }
    // Convert and Pause on the way (so that the stop surely finds the first
    // row on its way), do what the user does meanwhile, and Stop.
    void convertAndStopOnItsWay(const std::function<void()>& whilePaused = {})
    {
        ASSERT_NO_FATAL_FAILURE(convertAndPauseOnItsWay());
        if (whilePaused) {
            ASSERT_NO_FATAL_FAILURE(whilePaused());
        }
        ASSERT_TRUE(clickAt(buttonPoint(main->bStop)));
        ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
        settle();
    }
    // A run a case left going stopped with the pointer, and the list emptied
    // with Remove All; a loaded server may hand the click on late.
    void stopAndRemoveAll()
    {
        if (main->Converting()) {
            ASSERT_TRUE(clickAt(buttonPoint(main->bStop)));
        }
        ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
        ASSERT_TRUE(clickAt(buttonPoint(main->bRemoveAll)));
        ASSERT_TRUE(pumpUntil([this] { return dc->GetRecordCount() == 0; })) << dc->GetRecordCount();
    }
    // Convert with the pointer, to the run's end.
    void convertAll()
    {
        ASSERT_TRUE(main->bStart->Enabled());
        ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
        ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
        settle();
    }
    // The row's Conversion Settings opened with a double click; body works
    // the dialog, then OK is pressed with the pointer.
    void editJob(int row, const std::function<void(TfrmOption&)>& body)
    {
        bool done = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TfrmOption* options = main->frmOption;
            if (done || options == nullptr || !options->Modal() || options->ModalResult() != mrNone ||
                !options->Widget()->windowHandle() || !options->Widget()->windowHandle()->isExposed())
                return;
            done = true;
            body(*options);
            clickOk(*options);
        });
        poll.start(50);
        ASSERT_TRUE(xpointer::MoveTo(rowPoint(row)));
        ASSERT_TRUE(xpointer::DoubleClick());
        ASSERT_TRUE(pumpUntil([&] { return done && main->frmOption == nullptr; }));
        poll.stop();
        settle();
    }
    // The format list opened with a click, a profile's name typed, Return.
    static void chooseProfile(TfrmOption& options, const QString& name)
    {
        ASSERT_TRUE(clickAt(centreOf(options.cmbFormats)));
        ASSERT_TRUE(xpointer::WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), name}));
        ASSERT_TRUE(key(QStringLiteral("Return")));
        ASSERT_TRUE(xpointer::WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        ASSERT_TRUE(options.cmbFormats->Text().startsWith(name)) << options.cmbFormats->Text().toStdString();
    }
    // What the ffprobe tool reads of a file: the entries asked for, one
    // line per section, values separated by commas.
    static QString probed(const QString& file, const QString& entries, const QString& streams = QString(),
                          bool countPackets = false)
    {
        QStringList args{QStringLiteral("-v"), QStringLiteral("error")};
        if (countPackets)
            args << QStringLiteral("-count_packets");
        if (!streams.isEmpty())
            args << QStringLiteral("-select_streams") << streams;
        args << QStringLiteral("-show_entries") << entries << QStringLiteral("-of") << QStringLiteral("csv=p=0") << file;
        QProcess p;
        p.start(QStringLiteral("ffprobe"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
};

// After the options dialog closes, the first click on a row chooses it; the
// row is drawn selected with the focus frame, the arrow keys move both, and
// Remove Video removes the row chosen.
TEST_F(JobListX11, AClickAfterADialogChoosesTheRowThatRemoveTakes)
{
    const QStringList files = clips(3);
    for (const QString& f : files)
        addVideos({f}, clickOk);
    ASSERT_EQ(dc->GetRecordCount(), 3);
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 2);  // the job added last

    ASSERT_TRUE(clickAt(rowPoint(0)));
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 0);
    ASSERT_EQ(dc->GetSelectedCount(), 1);
    EXPECT_EQ(dc->GetSelectedRowIndex(0), 0);
    QImage image = shot();
    EXPECT_TRUE(drawnSelected(image, 0));
    EXPECT_TRUE(drawnFocused(image, 0));
    EXPECT_FALSE(drawnSelected(image, 1));
    EXPECT_FALSE(drawnSelected(image, 2));
    EXPECT_FALSE(drawnFocused(image, 2));

    // The arrow keys move both, and the screen follows.
    ASSERT_TRUE(key(QStringLiteral("Down")));
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 1);
    image = shot();
    EXPECT_TRUE(drawnSelected(image, 1));
    EXPECT_TRUE(drawnFocused(image, 1));
    EXPECT_FALSE(drawnSelected(image, 0));
    EXPECT_FALSE(drawnFocused(image, 0));
    ASSERT_TRUE(key(QStringLiteral("Up")));
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 0);
    image = shot();
    EXPECT_TRUE(drawnSelected(image, 0));
    EXPECT_TRUE(drawnFocused(image, 0));
    EXPECT_FALSE(drawnSelected(image, 1));
    EXPECT_FALSE(drawnFocused(image, 1));

    ASSERT_TRUE(clickAt(buttonPoint(main->bRemove)));
    EXPECT_EQ(rowsInputs(), (QStringList{QStringLiteral("clip1.avi"), QStringLiteral("clip2.avi")}));
    EXPECT_TRUE(dialogs.Boxes.isEmpty());
}

// With cell selection turned on, the list draws the focused cell's look on
// the cell the keys and a click move the focus to along its row: after each
// step the screen shows what it shows once the list is laid out afresh.
TEST_F(JobListX11, WithCellSelectionTheFocusedCellsLookFollowsItAlongTheRow)
{
    addVideos(clips(3), clickOk);
    main->lvFilesTableView1->OptionsSelection()->SetCellSelect(true);
    main->lvFiles->LayoutChanged();
    const auto cellPoint = [this](int row, TvlGridColumn* column) {
        const TRect c = cellBounds(row, column);
        return listWidget()->mapToGlobal(QPoint(c.Left + 6, c.Top + c.Height() / 2));
    };
    ASSERT_TRUE(clickAt(cellPoint(1, main->ColFile)));
    ASSERT_EQ(dc->GetFocusedRecordIndex(), 1);
    ASSERT_EQ(controller()->FocusedItem(), main->ColFile);
    const QString steps[] = {QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Left"),
                             QStringLiteral("End"),   QStringLiteral("Home"),  QString()};
    for (const QString& step : steps) {
        SCOPED_TRACE(step.isEmpty() ? std::string("click") : step.toStdString());
        TvlCustomGridTableItem* before = controller()->FocusedItem();
        if (step.isEmpty()) {
            ASSERT_TRUE(clickAt(cellPoint(1, main->ColFileSize)));
        } else {
            ASSERT_TRUE(key(step));
        }
        ASSERT_EQ(dc->GetFocusedRecordIndex(), 1);
        ASSERT_NE(controller()->FocusedItem(), before) << "the focused cell moved";
        // The pointer off the rows: no hint or hover look in the pictures.
        ASSERT_TRUE(xpointer::MoveTo(listWidget()->mapToGlobal(QPoint(listWidget()->width() / 2, listWidget()->height() - 12))));
        const QImage screen = shot();
        main->lvFiles->LayoutChanged();
        const QImage fresh = shot();
        ASSERT_EQ(screen.size(), fresh.size());
        int differing = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                differing += (screen.pixel(x, y) & 0xFFFFFF) != (fresh.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

// Ctrl clicks add rows to the chosen ones, a Shift click chooses the rows
// from the last clicked to it; Remove Video removes every row chosen.
TEST_F(JobListX11, RowsChosenWithCtrlAndShiftAreRemovedTogether)
{
    addVideos(clips(6), clickOk);
    ASSERT_TRUE(clickAt(rowPoint(0)));
    ASSERT_TRUE(clickAt(rowPoint(2), QStringLiteral("ctrl")));
    ASSERT_TRUE(clickAt(rowPoint(4), QStringLiteral("ctrl")));
    ASSERT_EQ(dc->GetSelectedCount(), 3);
    const QImage image = shot();
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(dc->IsRowSelected(r), r % 2 == 0) << r;
        EXPECT_EQ(drawnSelected(image, r), r % 2 == 0) << r;
    }
    ASSERT_TRUE(clickAt(buttonPoint(main->bRemove)));
    EXPECT_EQ(rowsInputs(), (QStringList{QStringLiteral("clip1.avi"), QStringLiteral("clip3.avi"), QStringLiteral("clip5.avi")}));

    ASSERT_TRUE(clickAt(rowPoint(0)));
    ASSERT_TRUE(clickAt(rowPoint(2), QStringLiteral("shift")));
    ASSERT_EQ(dc->GetSelectedCount(), 3);
    ASSERT_TRUE(clickAt(buttonPoint(main->bRemove)));
    EXPECT_EQ(dc->GetRecordCount(), 0);
    EXPECT_EQ(main->JobCount(), 0);
}

// After Remove Video nothing stays chosen that the user did not choose: the
// files that moved up into the removed rows' places are neither selected
// nor drawn so, and a second Remove Video takes nothing.
TEST_F(JobListX11, AfterARemovalOnlyRowsTheUserChoseAreChosen)
{
    addVideos(clips(7), clickOk);
    ASSERT_TRUE(clickAt(rowPoint(1)));
    ASSERT_TRUE(clickAt(rowPoint(3), QStringLiteral("ctrl")));
    ASSERT_TRUE(clickAt(rowPoint(5), QStringLiteral("ctrl")));
    ASSERT_EQ(dc->GetSelectedCount(), 3);
    ASSERT_TRUE(clickAt(buttonPoint(main->bRemove)));
    const QStringList left{QStringLiteral("clip0.avi"), QStringLiteral("clip2.avi"), QStringLiteral("clip4.avi"),
                           QStringLiteral("clip6.avi")};
    ASSERT_EQ(rowsInputs(), left);
    EXPECT_EQ(dc->GetSelectedCount(), 0);
    const QImage image = shot();
    for (int r = 0; r < 4; ++r) {
        EXPECT_FALSE(dc->IsRowSelected(r)) << r;
        EXPECT_FALSE(drawnSelected(image, r)) << r;
    }
    ASSERT_TRUE(clickAt(buttonPoint(main->bRemove)));
    EXPECT_EQ(rowsInputs(), left);
    EXPECT_EQ(dialogs.Boxes, QStringList{LoadResString(MainConsts::SSelectTheVideo)});

    // What the user chooses next is what goes.
    ASSERT_TRUE(clickAt(rowPoint(2)));
    ASSERT_TRUE(clickAt(buttonPoint(main->bRemove)));
    EXPECT_EQ(rowsInputs(), (QStringList{QStringLiteral("clip0.avi"), QStringLiteral("clip2.avi"), QStringLiteral("clip6.avi")}));
}

// With the defaults (log hidden, no error boxes) what failed is shown where
// the user looks: a damaged file added with Add Video, and a job whose input
// went before Convert, open the log at the line that says why.
TEST_F(JobListX11, FailuresOfTheUsersActionsOpenTheLogAtTheirLine)
{
    ASSERT_FALSE(main->KitCaptionPanel1->Visible());
    const QString damaged = FHome.path() + QStringLiteral("/damaged.avi");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x5a'));
    }
    dialogs.OpenFiles = {damaged};
    ASSERT_TRUE(clickAt(buttonPoint(main->bAdd)));
    EXPECT_EQ(dc->GetRecordCount(), 0);
    ASSERT_TRUE(xpointer::WaitFor([this] { return main->KitCaptionPanel1->Visible(); }));
    // The log scrolls to the line once it has laid the text out.
    int loadError = -1;
    EXPECT_TRUE(pumpUntil([&] {
        loadError = int(log().indexOf(QRegularExpression(QStringLiteral("^\\*\\*\\*File load error: .+"))));
        return loadError >= 0 && lineInView(loadError);
    })) << "line " << loadError << " of\n" << log().join(u'\n').toStdString();
    EXPECT_TRUE(main->ShowLog1->Checked());

    // The user closes the log again and converts a file (the engine's totals
    // line ends in a line break of its own); at the next Convert a job whose
    // input is gone fails.
    main->KitCaptionPanel1ButtonClick(main->KitCaptionPanel1, capClose);
    ASSERT_FALSE(main->KitCaptionPanel1->Visible());
    addVideos(clips(1, QStringLiteral("first")), clickOk);
    ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    ASSERT_TRUE(clickAt(buttonPoint(main->bRemoveAll)));
    ASSERT_FALSE(main->KitCaptionPanel1->Visible());
    // The engine's last lines come through the main thread's queue.
    ASSERT_TRUE(pumpUntil([this] {
        const QStringList lines = log();
        return std::any_of(lines.begin(), lines.end(), [](const QString& l) {
            return l.contains(QStringLiteral("muxing overhead")) && l.endsWith(u'\n');
        });
    })) << log().join(u'|').toStdString();
    // As a session's earlier runs leave more of them.
    for (int i = 0; i < 20; ++i)
        main->FFLogger1Log(main->FFLogger1, 1, llInfo, QStringLiteral("video:%1kB muxing overhead 1%\r\n").arg(i));
    const QStringList files = clips(2);
    addVideos(files, clickOk);
    ASSERT_TRUE(QFile::remove(files[0]));
    ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    int failed = -1;
    EXPECT_TRUE(pumpUntil([&] {
        failed = int(log().indexOf(QRegularExpression(QStringLiteral("^ERROR: .+clip0\\.avi\\)$"))));
        return rowsInputs() == QStringList{QStringLiteral("clip1.avi")} && main->KitCaptionPanel1->Visible() &&
               failed >= 0 && lineInView(failed);
    })) << "line " << failed << " of\n" << log().join(u'\n').toStdString();
    EXPECT_EQ(rowsInputs(), QStringList{QStringLiteral("clip1.avi")});
    EXPECT_TRUE(main->KitCaptionPanel1->Visible());
    EXPECT_TRUE(dialogs.Boxes.isEmpty());
}

// Once the user has clicked in the log to read back, it stays where the user
// is; with its caret put at the end (Ctrl+End) it follows new lines again.
TEST_F(JobListX11, TheLogFollowsAgainWhenItsCaretIsAtTheEnd)
{
    main->ShowLog1Click(main->ShowLog1);
    ASSERT_TRUE(main->KitCaptionPanel1->Visible());
    for (int i = 0; i < 200; ++i)
        main->AddLog(QStringLiteral("line %1").arg(i));
    settle();
    QScrollBar* bar = logView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_TRUE(lineInView(199));

    // A click in the middle of the text: new lines do not move the view.
    const QPoint middle = logView()->viewport()->mapToGlobal(logView()->viewport()->rect().center());
    ASSERT_TRUE(clickAt(middle));
    const int top = bar->value();
    for (int i = 200; i < 260; ++i)
        main->AddLog(QStringLiteral("line %1").arg(i));
    settle();
    EXPECT_EQ(bar->value(), top);
    EXPECT_FALSE(lineInView(259));

    // Ctrl+End: the caret at the end, and the log follows again.
    ASSERT_TRUE(key(QStringLiteral("ctrl+End")));
    for (int i = 260; i < 320; ++i)
        main->AddLog(QStringLiteral("line %1").arg(i));
    settle();
    EXPECT_TRUE(lineInView(319));
}

// The idle window with the log shown (its scroll bar up) paints nothing:
// the skinned log and its bar do not keep asking each other to repaint.
TEST_F(JobListX11, TheIdleWindowWithTheLogShownPaintsNothing)
{
    main->ShowLog1Click(main->ShowLog1);
    for (int i = 0; i < 200; ++i)
        main->AddLog(QStringLiteral("line %1").arg(i));
    settle();
    ASSERT_GT(logView()->verticalScrollBar()->maximum(), 0);
    ASSERT_TRUE(xpointer::WaitFor([this] { return logView()->verticalScrollBar()->isVisible(); }));
    struct TPaints : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            Count += e->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } paints;
    // Whatever the showing started has ended by the time a quiet turn comes.
    for (int i = 0; i < 5; ++i)
        settle();
    logView()->installEventFilter(&paints);
    logView()->verticalScrollBar()->installEventFilter(&paints);
    for (int i = 0; i < 10; ++i)
        settle();
    EXPECT_EQ(paints.Count, 0);
}

// Clear All after a stopped run empties the total bar on the screen too.
TEST_F(JobListX11, ClearAllAfterStopEmptiesTheTotalBar)
{
    addVideos(clips(4), clickOk);
    main->ThreadCount = 1;
    ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
    // Stopped once the first job has gone part of the way.
    ASSERT_TRUE(pumpUntil([this] { return main->ProgressBar1->Position() >= 1 || !main->Converting(); }));
    ASSERT_TRUE(main->Converting());
    ASSERT_TRUE(clickAt(buttonPoint(main->bStop)));
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    ASSERT_GT(main->ProgressBar1->Position(), 0);
    ASSERT_TRUE(main->bRemoveAll->Enabled());
    ASSERT_TRUE(clickAt(buttonPoint(main->bRemoveAll)));
    settle();
    EXPECT_EQ(dc->GetRecordCount(), 0);
    EXPECT_EQ(main->ProgressBar1->Position(), 0);
    // What the screen shows: the bar's left end looks as its right end does.
    QWidget* bar = main->ProgressBar1->Widget();
    const QPoint origin = bar->mapToGlobal(QPoint(0, 0));
    const QImage image =
        QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), bar->width(), bar->height()).toImage();
    ASSERT_FALSE(image.isNull());
    const int y = image.height() / 2;
    EXPECT_EQ(image.pixel(image.width() / 5, y), image.pixel(image.width() * 4 / 5, y));
}

// Convert, then Stop, with the pointer: the rows keep what they reached.
TEST_F(JobListX11, StopWithThePointerLeavesTheRowsAtWhatTheyReached)
{
    constexpr int count = 8;
    addVideos(clips(count), clickOk);
    main->ThreadCount = 1;
    ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
    ASSERT_TRUE(clickAt(buttonPoint(main->bPause)));
    ASSERT_TRUE(main->Converting());
    settle();
    QStringList reached;
    for (int r = 0; r < count; ++r)
        reached << cell(r, 7);
    ASSERT_TRUE(clickAt(buttonPoint(main->bStop)));
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    for (int r = 0; r < count; ++r) {
        SCOPED_TRACE(r);
        if (cell(r, 9) == QStringLiteral("2")) {
            EXPECT_EQ(cell(r, 7), QStringLiteral("100"));
        } else {
            // What it reached: no less than shown at the pause (a report
            // on its way then may still arrive), never the full 100.
            EXPECT_EQ(cell(r, 9), String::number(main->Jobs(r)->State == 1 ? StatusStopped : StatusWaiting));
            EXPECT_GE(cell(r, 7).toInt(), reached[r].toInt());
            EXPECT_LT(cell(r, 7).toInt(), 100);
        }
    }
    EXPECT_EQ(cell(count - 1, 7), QStringLiteral("0"));
    EXPECT_EQ(cell(count - 1, 9), QStringLiteral("0"));
}

// The default quality, "Same as source", keeps a 30 fps source at 30 fps:
// the output has the source's rate and each of its frames. A rate MPEG-1
// cannot hold (a webcam's 15 fps) becomes the nearest it can, every picture
// kept for as long as it lasted.
TEST_F(JobListX11, SameAsSourceKeepsTheSourcesRateAndEveryFrame)
{
    struct Case {
        const char* Name;
        const char* Rate;
        const char* Source;  // rate and pictures, read by the tool
        const char* Output;
    } cases[] = {{"thirty.mp4", "30", "30/1,60", "30/1,60"},
                 // The tool, given the same filter chain, also writes 47.
                 {"fifteen.mp4", "15", "15/1,30", "24000/1001,47"}};
    QStringList sources;
    for (const Case& c : cases)
        sources << generated(QString::fromLatin1(c.Name),
                             {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc=size=1280x720:rate=%1:duration=2").arg(QLatin1String(c.Rate)),
                              QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-c:v"),
                              QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("5"),
                              QStringLiteral("-shortest")});
    String quality;
    addVideos(sources, [&](TfrmOption& dialog) {
        quality = dialog.cmbQuality->Text();
        clickOk(dialog);
    });
    EXPECT_EQ(quality, QStringLiteral("Same as source"));
    ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    const auto probe = [](const QString& file) {
        QProcess p;
        p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                            QStringLiteral("v:0"), QStringLiteral("-count_frames"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=r_frame_rate,nb_read_frames"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), file});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().section(u'\n', 0, 0);
    };
    ASSERT_EQ(main->JobCount(), 2);
    for (int row = 0; row < 2; ++row) {
        // The clips are listed as they are read, not always in turn.
        const QString output = main->Jobs(row)->OutputFileName;
        const qsizetype i = QFileInfo(sources[0]).baseName() == QFileInfo(output).baseName() ? 0 : 1;
        SCOPED_TRACE(cases[i].Name);
        EXPECT_EQ(cell(row, 9), QStringLiteral("2"));
        EXPECT_EQ(probe(sources[i]), QLatin1String(cases[i].Source));
        EXPECT_EQ(probe(output), QLatin1String(cases[i].Output));
    }
}

// After a failure has opened the log at its line, the log follows the next
// run to its newest line; an input that ends before the length it states
// converts to its end, and its row and the log say it fell short.
TEST_F(JobListX11, TheLogFollowsAfterAFailureAndAShortInputIsNoPlainSuccess)
{
    const QString damaged = FHome.path() + QStringLiteral("/damaged.avi");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x5a'));
    }
    dialogs.OpenFiles = {damaged};
    ASSERT_TRUE(clickAt(buttonPoint(main->bAdd)));
    ASSERT_TRUE(xpointer::WaitFor([this] { return main->KitCaptionPanel1->Visible(); }));
    settle();
    const int loadError = int(log().indexOf(QRegularExpression(QStringLiteral("^\\*\\*\\*File load error: .+"))));
    ASSERT_GE(loadError, 0);
    ASSERT_TRUE(lineInView(loadError));

    addVideos(clips(1), clickOk);
    ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    ASSERT_EQ(cell(0, 9), QStringLiteral("2"));
    ASSERT_GT(logView()->verticalScrollBar()->maximum(), 0) << "the log shows all it holds: nothing to follow";
    EXPECT_TRUE(newestLineInView());
    ASSERT_TRUE(clickAt(buttonPoint(main->bRemoveAll)));

    // Its header (at the front) gives 8 s; half its data is there.
    const QString whole = generated(QStringLiteral("whole.mp4"),
                                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("testsrc=size=160x120:rate=25:duration=8"), QStringLiteral("-c:v"),
                                     QStringLiteral("mpeg4"), QStringLiteral("-movflags"), QStringLiteral("+faststart")});
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString cut = FHome.path() + QStringLiteral("/cut.mp4");
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() / 2));
    out.close();
    addVideos({cut}, clickOk);
    ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    EXPECT_GT(QFileInfo(main->Jobs(0)->OutputFileName).size(), 0);
    EXPECT_EQ(statusShown(shot(), 0), 3);
    EXPECT_LT(cell(0, 7).toInt(), 100);
    const QStringList lines = log();
    const int warned = int(lines.indexOf(QRegularExpression(
        QStringLiteral("^WARNING: cut\\.mp4 ended at 00:00:0[2-6], before its stated length of 00:00:08; .+"))));
    ASSERT_GE(warned, 0) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lineInView(warned));
    EXPECT_TRUE(newestLineInView());
}

// A file the engine finds cut is no plain success however little of it is
// lost: its row shows the amber picture and short of a full bar, and the
// log opens on a warning at the default log level. A whole file never
// does, whatever its kind, where its time stamps start, or when it is two
// recordings joined end to end.
TEST_F(JobListX11, ACutFileIsMarkedHoweverLittleIsLostAndAWholeOneNever)
{
    const QString folder = FHome.path() + QStringLiteral("/kinds");
    QDir().mkpath(folder);
    auto make = [&](const QString& name, int seconds, const QString& rate, const QString& codecs) {
        return generated(QStringLiteral("kinds/") + name,
                         QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("testsrc=size=64x48:rate=%1:duration=%2").arg(rate).arg(seconds),
                                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("sine=duration=%1").arg(seconds)} +
                             codecs.split(u' '));
    };
    auto cutTo = [](const QString& file, int perMille) {
        QFile f(file);
        return f.resize(f.size() * perMille / 1000);
    };
    const QString x264 = QStringLiteral("-c:v libx264 -preset ultrafast -c:a aac -b:a 32k");
    // Cut: 1 s of 20 s, and 3 s of 300 s.
    const QString cut20 = make(QStringLiteral("cut20.mp4"), 20, QStringLiteral("25"), x264 + QStringLiteral(" -movflags +faststart"));
    const QString cut300 = make(QStringLiteral("cut300.mp4"), 300, QStringLiteral("5"), x264 + QStringLiteral(" -movflags +faststart"));
    ASSERT_TRUE(cutTo(cut20, 950));
    ASSERT_TRUE(cutTo(cut300, 990));
    const QString late = QStringLiteral(" -output_ts_offset 10");
    const QStringList whole{
        make(QStringLiteral("late.mp4"), 2, QStringLiteral("25"), x264 + late),
        make(QStringLiteral("late.mkv"), 2, QStringLiteral("25"), x264 + late),
        make(QStringLiteral("late.ts"), 2, QStringLiteral("25"), QStringLiteral("-c:v mpeg2video -c:a mp2") + late),
        make(QStringLiteral("plain.avi"), 2, QStringLiteral("25"), QStringLiteral("-c:v mpeg4 -c:a libmp3lame")),
        make(QStringLiteral("plain.mpg"), 2, QStringLiteral("25"), QStringLiteral("-c:v mpeg2video -c:a mp2")),
        make(QStringLiteral("plain.mov"), 2, QStringLiteral("25"), x264),
        make(QStringLiteral("plain.flv"), 2, QStringLiteral("25"), QStringLiteral("-c:v flv -c:a libmp3lame")),
        make(QStringLiteral("joined.ts"), 2, QStringLiteral("25"), QStringLiteral("-c:v mpeg2video -c:a mp2")),
    };
    {
        QFile joined(whole.last());
        ASSERT_TRUE(joined.open(QIODevice::ReadWrite));
        const QByteArray recording = joined.readAll();
        ASSERT_EQ(joined.write(recording), recording.size());
    }
    addVideos(QStringList{cut20, cut300} + whole, clickOk);
    ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();

    const QStringList lines = log();
    const QStringList warnings = lines.filter(QRegularExpression(QStringLiteral("^WARNING: ")));
    const QStringList said{
        QStringLiteral("^WARNING: cut20\\.mp4 ended at 00:00:1[89], before its stated length of 00:00:20; .+"),
        QStringLiteral("^WARNING: cut300\\.mp4 ended at 00:04:5[5-9], before its stated length of 00:05:00; .+"),
    };
    EXPECT_EQ(warnings.size(), said.size()) << lines.join(u'\n').toStdString();
    for (const QString& pattern : said)
        EXPECT_GE(int(lines.indexOf(QRegularExpression(pattern))), 0) << pattern.toStdString() << "\n"
                                                                      << lines.join(u'\n').toStdString();
    EXPECT_TRUE(main->KitCaptionPanel1->Visible());
    ASSERT_EQ(dc->GetRecordCount(), 2 + int(whole.size()));
    for (int r = 0; r < dc->GetRecordCount(); ++r) {
        const QString input = QFileInfo(cell(r, 8)).fileName();
        SCOPED_TRACE(input.toStdString());
        const bool cut = input.startsWith(QLatin1String("cut"));
        EXPECT_EQ(cell(r, 9), cut ? QStringLiteral("3") : QStringLiteral("2"));
        if (cut)
            EXPECT_LT(cell(r, 7).toInt(), 100);
        else
            EXPECT_EQ(cell(r, 7), QStringLiteral("100"));
        EXPECT_GT(QFileInfo(main->Jobs(r)->OutputFileName).size(), 0);
    }
    // The list shows it: the cut files are its first rows.
    ASSERT_EQ(rowsInputs().mid(0, 2), (QStringList{QStringLiteral("cut20.mp4"), QStringLiteral("cut300.mp4")}));
    const QImage image = shot();
    EXPECT_EQ(statusShown(image, 0), 3);
    EXPECT_EQ(statusShown(image, 1), 3);
    EXPECT_EQ(statusShown(image, 2), 2);
}

// After Stop each row says how far it got: the job stopped on its way shows
// the stopped picture, not the converting one, and the log says where it
// stopped; the job never started shows the waiting one. Convert then
// converts what the stop left, the stopped job into the output it began.
TEST_F(JobListX11, AfterStopConvertConvertsWhatTheStopLeft)
{
    addVideos(longClips(2), clickOk);
    convertAndStopOnItsWay();
    ASSERT_EQ(main->Jobs(0)->State, 1);
    EXPECT_EQ(cell(0, 9), String::number(StatusStopped));
    QImage image = shot();
    EXPECT_EQ(statusShown(image, 0), StatusStopped);
    EXPECT_EQ(statusShown(image, 1), StatusWaiting);
    const QStringList stops = log().filter(QStringLiteral(" was stopped at "));
    ASSERT_EQ(stops.size(), 1) << log().join(u'\n').toStdString();
    EXPECT_EQ(stops[0], QStringLiteral("***File \"long0.avi\" was stopped at %1 %; Convert converts it again.").arg(cell(0, 7)));
    const String begun = main->Jobs(0)->OutputFileName;
    EXPECT_TRUE(QFileInfo(begun).isFile());

    ASSERT_TRUE(main->bStart->Enabled());
    ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
    ASSERT_TRUE(main->Converting());
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
    settle();
    image = shot();
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(statusShown(image, r), 2);
        EXPECT_EQ(cell(r, 7), QStringLiteral("100"));
    }
    EXPECT_EQ(main->Jobs(0)->OutputFileName, begun);
    // Two whole outputs, and no other.
    const QDir folder(main->edtOutPath->Text());
    EXPECT_EQ(folder.entryList({QStringLiteral("*.mpg")}, QDir::Files | QDir::Hidden).size(), 2);
    for (int r = 0; r < 2; ++r) {
        QProcess p;
        p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                                            main->Jobs(r)->OutputFileName});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_NEAR(QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble(), 40.0, 0.5) << r;
    }
    EXPECT_FALSE(main->bStart->Enabled());
}

// A stopped job converted again writes the file its name gives now. Given
// another profile or TV system after the stop, it is converted into the new
// name, and the part the stopped run wrote under the old one goes; a file
// the user put in that part's place is the user's, and stays byte for byte,
// with Overwrite Files on as with it off: the job is numbered beside it and
// the log says why.
TEST_F(JobListX11, AStoppedJobWritesTheFileItsNameGivesNowAndOnlyItsOwnPartGoes)
{
    const auto m1v = [](TfrmOption& options) { chooseProfile(options, QStringLiteral("M1V Format no audio")); };
    // The TV system's button clicked: 0 PAL, 1 NTSC.
    const auto tvSystem = [](int index) {
        return [index](TfrmOption& options) {
            TRadioButton* button = options.grpNorm->Buttons(index);
            ASSERT_TRUE(button->Visible() && button->Enabled());
            const TPoint at = button->ClientToScreen(TPoint{8, button->Height() / 2});
            ASSERT_TRUE(clickAt(QPoint(at.X, at.Y)));
            ASSERT_EQ(options.grpNorm->ItemIndex(), index);
        };
    };
    const QByteArray usersOwn("the user's own file");
    struct Case {
        const char* Name;
        const char* Profile;  // chosen when the clip is added; null: the dialog's first
        std::function<void(TfrmOption&)> Edit;  // after the stop; null: not edited
        bool UserReplacesThePart;
        const char* Begun;   // the stopped run's output
        const char* Output;  // the next run's
        // What ffprobe reads of the output: the format, then each stream (the
        // clip has no sound).
        const char* Format;
        const char* Streams;
        bool Overwrite = false;  // the setting Overwrite Files
    } cases[] = {
        {"another profile", nullptr, m1v, false, "long0.mpg", "long0.m1v", "mpegvideo", "mpeg1video,video,1280,720"},
        {"another TV system", "VCD Video", tvSystem(1), false, "long0_pal.mpg", "long0_ntsc.mpg", "mpeg",
         "mpeg1video,video,352,240"},
        {"another profile, the part replaced by the user", nullptr, m1v, true, "long0.mpg", "long0.m1v", "mpegvideo",
         "mpeg1video,video,1280,720"},
        {"the same name, the part replaced by the user", nullptr, nullptr, true, "long0.mpg", "long0_(1).mpg", "mpeg",
         "mpeg1video,video,1280,720"},
        {"the same name, the part replaced by the user, Overwrite Files on", nullptr, nullptr, true, "long0.mpg",
         "long0_(1).mpg", "mpeg", "mpeg1video,video,1280,720", true},
    };
    const QStringList inputs = longClips(1);
    // Each case from an empty list; a case that fails ends, the next runs.
    const auto run = [&](const Case& c) {
        main->OverwriteFiles = c.Overwrite;
        const QDir folder(main->edtOutPath->Text());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
            QFile::remove(folder.filePath(name));
        addVideos(inputs, [&](TfrmOption& options) {
            if (c.Profile != nullptr) {
                chooseProfile(options, QString::fromLatin1(c.Profile));
                if (options.grpNorm->Visible())
                    tvSystem(0)(options);
            }
            clickOk(options);
        });
        convertAndStopOnItsWay();
        ASSERT_EQ(main->Jobs(0)->State, 1);
        const QString begun = folder.filePath(QString::fromLatin1(c.Begun));
        ASSERT_EQ(main->Jobs(0)->OutputFileName.toStdString(), begun.toStdString());
        ASSERT_TRUE(QFileInfo(begun).size() > 0);
        if (c.UserReplacesThePart) {
            QFile::remove(begun);
            QFile own(begun);
            ASSERT_TRUE(own.open(QIODevice::WriteOnly));
            own.write(usersOwn);
        }
        if (c.Edit)
            editJob(0, c.Edit);
        const qsizetype logged = log().size();
        convertAll();
        ASSERT_EQ(main->JobCount(), 1) << log().join(u'\n').toStdString();
        EXPECT_EQ(cell(0, 9), String::number(StatusConverted));
        const QString output = folder.filePath(QString::fromLatin1(c.Output));
        // The log tells of the part removed, and of no other file.
        const QStringList removals = log().mid(logged).filter(QStringLiteral(" was removed"));
        const QStringList told{QStringLiteral("The unfinished output %1 of a stopped conversion was removed; the job now writes %2.")
                                   .arg(begun, output)};
        EXPECT_EQ(removals.join(u'\n').toStdString(),
                  (c.Edit && !c.UserReplacesThePart ? told : QStringList()).join(u'\n').toStdString());
        // A job numbered because the user's file stands where its part was
        // is told of, and only such a job.
        const QStringList numbered = log().mid(logged).filter(QStringLiteral(" is no longer the unfinished output "));
        const QStringList why{QStringLiteral("%1 is no longer the unfinished output its stopped conversion left (it was "
                                             "replaced or changed since) and is kept; the job now writes %2.")
                                  .arg(begun, output)};
        EXPECT_EQ(numbered.join(u'\n').toStdString(),
                  (!c.Edit && c.UserReplacesThePart ? why : QStringList()).join(u'\n').toStdString());
        EXPECT_EQ(main->Jobs(0)->OutputFileName.toStdString(), output.toStdString());
        // The stopped part went, or the user's file stayed as the user left it;
        // nothing else is there.
        QStringList expected{QString::fromLatin1(c.Output)};
        if (c.UserReplacesThePart) {
            QFile own(begun);
            EXPECT_TRUE(own.open(QIODevice::ReadOnly));
            EXPECT_EQ(own.readAll(), usersOwn);
            expected << QString::fromLatin1(c.Begun);
        }
        expected.sort();
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' ').toStdString(), expected.join(u' ').toStdString());
        EXPECT_EQ(probed(output, QStringLiteral("format=format_name")).toStdString(), c.Format);
        EXPECT_EQ(probed(output, QStringLiteral("stream=codec_name,codec_type,width,height")).toStdString(), c.Streams);
        // The whole clip: its pictures at their rate last its 40 s.
        const QStringList video =
            probed(output, QStringLiteral("stream=r_frame_rate,nb_read_packets"), QStringLiteral("v:0"), true).split(u',');
        ASSERT_EQ(video.size(), 2);
        const QStringList rate = video[0].split(u'/');
        ASSERT_EQ(rate.size(), 2);
        EXPECT_NEAR(video[1].toDouble() * rate[1].toDouble() / rate[0].toDouble(), 40.0, 0.5) << video.join(u' ').toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        run(c);
        ASSERT_NO_FATAL_FAILURE(stopAndRemoveAll());
    }
}

// With Overwrite Files on, a job the stop caught before it began wrote
// nothing: the user's file at its name is not its part, also when the user
// saved it anew while the first job converted, and giving the job another
// profile leaves that file as the user left it, byte for byte. The job that
// ran writes its output again whole.
TEST_F(JobListX11, AJobThatNeverStartedRemovesNoFileOfTheUsers)
{
    main->OverwriteFiles = true;
    // The first clip long enough to be stopped on its way, the second short.
    const QStringList inputs = longClips(1) + clips(1, QStringLiteral("second"));
    const QDir folder(main->edtOutPath->Text());
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    const QString users = folder.filePath(QStringLiteral("second0.mpg"));
    const auto save = [&](const QByteArray& bytes) { saveAsProgramsDo(users, bytes); };
    struct Case {
        const char* Name;
        const char* SavedDuringTheRun;  // null: the file is left alone
    } cases[] = {
        {"the user's file left alone", nullptr},
        {"the user's file saved anew while the first job converts", "the user's film, saved anew"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
            QFile::remove(folder.filePath(name));
        QByteArray usersOwn("the user's film");
        ASSERT_NO_FATAL_FAILURE(save(usersOwn));
        addVideos(inputs, clickOk);
        convertAndStopOnItsWay([&] {
            if (c.SavedDuringTheRun != nullptr) {
                usersOwn = c.SavedDuringTheRun;
                save(usersOwn);
            }
        });
        ASSERT_EQ(main->Jobs(0)->State, 1);
        ASSERT_EQ(main->Jobs(1)->State, 0);
        ASSERT_EQ(main->Jobs(1)->OutputFileName.toStdString(), users.toStdString());
        editJob(1, [](TfrmOption& options) { chooseProfile(options, QStringLiteral("M1V Format no audio")); });
        const qsizetype logged = log().size();
        convertAll();
        ASSERT_EQ(main->JobCount(), 2) << log().join(u'\n').toStdString();
        QFile own(users);
        ASSERT_TRUE(own.open(QIODevice::ReadOnly));
        EXPECT_EQ(own.readAll(), usersOwn);
        EXPECT_EQ(log().mid(logged).filter(users).join(u'\n').toStdString(), "");
        EXPECT_EQ(main->Jobs(1)->OutputFileName.toStdString(),
                  folder.filePath(QStringLiteral("second0.m1v")).toStdString());
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' ').toStdString(),
                  "long0.mpg second0.m1v second0.mpg");
        EXPECT_EQ(probed(main->Jobs(1)->OutputFileName, QStringLiteral("format=format_name")).toStdString(),
                  "mpegvideo");
        EXPECT_NEAR(probed(main->Jobs(0)->OutputFileName, QStringLiteral("format=duration")).toDouble(), 40.0, 0.5);
        ASSERT_NO_FATAL_FAILURE(stopAndRemoveAll());
    }
}

// Play Output Video opens only a file the job wrote: not the user's file
// saved at a stopped job's name over what the stop left there, nor (with
// Overwrite Files on) the user's file at the name of a job the stop caught
// before it began; a job converted to its end plays its output. Each is
// chosen in the list's menu with the pointer.
TEST_F(JobListX11, PlayOpensOnlyAFileTheJobWrote)
{
    main->OverwriteFiles = true;
    const QStringList inputs = longClips(1) + clips(1, QStringLiteral("second"));
    const QDir folder(main->edtOutPath->Text());
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
    ASSERT_NO_FATAL_FAILURE(saveAsProgramsDo(folder.filePath(QStringLiteral("second0.mpg")), "the user's film"));
    // The desktop's opener, which notes what it was asked to open.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString opened = bin.filePath(QStringLiteral("opened.txt"));
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(opened) + "'\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EnvGuard env;
    env.Set("PATH", bin.path() + u':' + qEnvironmentVariable("PATH"));

    addVideos(inputs, clickOk);
    ASSERT_NO_FATAL_FAILURE(convertAndStopOnItsWay());
    ASSERT_EQ(main->Jobs(0)->State, 1);
    ASSERT_EQ(main->Jobs(1)->State, 0);
    ASSERT_TRUE(QFileInfo(main->Jobs(0)->OutputFileName).isFile());
    ASSERT_NO_FATAL_FAILURE(saveAsProgramsDo(main->Jobs(0)->OutputFileName, "the user's film, saved after the stop"));
    const auto play = [&](int row) {
        ASSERT_TRUE(clickAt(rowPoint(row)));
        ASSERT_TRUE(xpointer::MoveTo(rowPoint(row)));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("click"), QStringLiteral("3")}));
        QMenu* menu = nullptr;
        ASSERT_TRUE(xpointer::WaitFor([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr && menu->windowHandle() != nullptr && menu->windowHandle()->isExposed();
        }));
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Play Output Video"))
                item = a;
        ASSERT_NE(item, nullptr);
        const QPoint at = menu->mapToGlobal(menu->actionGeometry(item).center());
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                       QStringLiteral("click"), QStringLiteral("1")}));
        // A disabled item leaves the menu up: Escape closes it.
        if (!xpointer::WaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000)) {
            ASSERT_TRUE(key(QStringLiteral("Escape")));
        }
        ASSERT_TRUE(xpointer::WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    };
    ASSERT_NO_FATAL_FAILURE(play(0));
    ASSERT_NO_FATAL_FAILURE(play(1));
    convertAll();
    ASSERT_EQ(main->JobCount(), 2) << log().join(u'\n').toStdString();
    const QString output = main->Jobs(0)->OutputFileName;
    ASSERT_NO_FATAL_FAILURE(play(0));
    // The opener runs apart from the program: what it noted is waited for.
    ASSERT_TRUE(pumpUntil([&] { return contents(opened).contains('\n'); }));
    settle();
    EXPECT_EQ(contents(opened).toStdString(), (output + u'\n').toStdString());
    EXPECT_EQ(contents(folder.filePath(QStringLiteral("long0.mpg"))), "the user's film, saved after the stop");
}

// With Overwrite Files off, no file the user saves at a job's name while the
// run goes on is replaced: not at the name of a job still waiting, nor of
// the one converting, nor of one then stopped, nor where a stopped job's
// part stands as the job converts again. The job writes the next free
// numbered name (passing over the one another job of the run is to write),
// and the log says where.
TEST_F(JobListX11, AFileTheUserSavesDuringTheRunIsNeverReplaced)
{
    main->OverwriteFiles = false;
    // Two jobs of one name: the first long enough to be held on its way, the
    // second short; the second's output is numbered from the start.
    QStringList inputs = longClips(1);
    QDir().mkpath(FHome.path() + QStringLiteral("/other"));
    inputs << FHome.path() + QStringLiteral("/other/long0.avi");
    QFile::remove(inputs.last());
    ASSERT_TRUE(QFile::copy(QString::fromStdString(vorlane::test::FixturePath("mpeg4_mp3.avi")), inputs.last()));
    const QDir folder(main->edtOutPath->Text());
    const QByteArray usersOwn("the user's film, saved while the run went on");
    struct Case {
        const char* Name;
        bool StoppedBefore;  // a run stopped on its way first: the first job's part stands at its name
        const char* Saved;   // the name the user saves at, while the first job converts
        bool Stop;           // that run is stopped
        const char* Written[2];  // each job's output afterwards
        const char* Files;       // the output folder afterwards
        bool Folder = false;     // a folder is made at the name, not a file saved
    } cases[] = {
        {"a folder made at a waiting job's name", false, "long0_(1).mpg", false, {"long0.mpg", "long0_(2).mpg"},
         "long0.mpg long0_(2).mpg", true},
        {"a waiting job's name", false, "long0_(1).mpg", false, {"long0.mpg", "long0_(2).mpg"},
         "long0.mpg long0_(1).mpg long0_(2).mpg"},
        {"the running job's name", false, "long0.mpg", false, {"long0_(2).mpg", "long0_(1).mpg"},
         "long0.mpg long0_(1).mpg long0_(2).mpg"},
        {"the name of a job then stopped", false, "long0.mpg", true, {"long0_(2).mpg", "long0_(1).mpg"},
         "long0.mpg long0_(2).mpg"},
        {"a stopped job's part, as the job converts again", true, "long0.mpg", false,
         {"long0_(2).mpg", "long0_(1).mpg"}, "long0.mpg long0_(1).mpg long0_(2).mpg"},
    };
    const auto run = [&](const Case& c) {
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
            QFile::remove(folder.filePath(name));
        for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(folder.filePath(name)).removeRecursively();
        addVideos(inputs, clickOk);
        if (c.StoppedBefore) {
            ASSERT_NO_FATAL_FAILURE(convertAndStopOnItsWay());
            ASSERT_EQ(main->Jobs(0)->State, 1);
            ASSERT_GT(QFileInfo(main->Jobs(0)->OutputFileName).size(), 0);
        }
        const QString saved = folder.filePath(QString::fromLatin1(c.Saved));
        const qsizetype logged = log().size();
        main->ThreadCount = 1;
        ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
        // Held once the first job converts (its row shows a speed again).
        ASSERT_TRUE(pumpUntil([this] { return !cell(0, 6).isEmpty() || !main->Converting(); }));
        ASSERT_TRUE(clickAt(buttonPoint(main->bPause)));
        ASSERT_TRUE(main->Converting()) << "the first job ended before the pause";
        ASSERT_EQ(main->Jobs(0)->OutputFileName.toStdString(), folder.filePath(QStringLiteral("long0.mpg")).toStdString());
        ASSERT_EQ(main->Jobs(1)->OutputFileName.toStdString(),
                  folder.filePath(QStringLiteral("long0_(1).mpg")).toStdString());
        if (c.Folder) {
            ASSERT_TRUE(QDir().mkdir(saved));
        } else {
            ASSERT_NO_FATAL_FAILURE(saveAsProgramsDo(saved, usersOwn));
        }
        ASSERT_TRUE(clickAt(buttonPoint(c.Stop ? main->bStop : main->bResume)));
        ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
        settle();
        ASSERT_EQ(main->JobCount(), 2) << log().join(u'\n').toStdString();

        if (c.Folder) {
            EXPECT_TRUE(QFileInfo(saved).isDir());
            EXPECT_TRUE(QDir(saved).isEmpty());
        } else {
            EXPECT_EQ(contents(saved), usersOwn);
        }
        // The job whose name the user took.
        const int moved = QString::fromLatin1(c.Saved) == QStringLiteral("long0.mpg") ? 0 : 1;
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(main->Jobs(r)->OutputFileName.toStdString(),
                      folder.filePath(QString::fromLatin1(c.Written[r])).toStdString())
                << r;
        const QString written = main->Jobs(moved)->OutputFileName;
        EXPECT_EQ(log().mid(logged).filter(QStringLiteral(" during the conversion is kept")).join(u'\n').toStdString(),
                  QStringLiteral("A file put at %1 during the conversion is kept; the job wrote %2 instead.")
                      .arg(saved, written)
                      .toStdString());
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' ').toStdString(), c.Files);
        if (c.Stop) {
            // The stopped job's part, known for its own: Convert goes on from there.
            EXPECT_EQ(main->Jobs(0)->State, 1);
            EXPECT_EQ(cell(0, 9), String::number(StatusStopped));
            EXPECT_GT(QFileInfo(written).size(), 0);
            EXPECT_TRUE(main->Jobs(0)->StoppedOutput.has_value());
        } else {
            // Every output whole.
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(cell(r, 9), String::number(StatusConverted)) << r;
            EXPECT_NEAR(probed(main->Jobs(0)->OutputFileName, QStringLiteral("format=duration")).toDouble(), 40.0, 0.5);
            EXPECT_NEAR(probed(main->Jobs(1)->OutputFileName, QStringLiteral("format=duration")).toDouble(), 3.0, 0.5);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        run(c);
        ASSERT_NO_FATAL_FAILURE(stopAndRemoveAll());
    }
}

// A job keeps to the folder it started in: the folder renamed while the job
// converts receives the whole output under its final name, and the log
// says where it is; the folder removed meanwhile fails the job in words,
// and no row says done.
TEST_F(JobListX11, AJobKeepsToItsFolderRenamedOrRemovedDuringTheRun)
{
    const QString chosen = QDir(main->edtOutPath->Text()).absolutePath();
    const QString renamed = chosen + QStringLiteral(".old");
    const QStringList inputs = longClips(1);
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "renamed");
        QDir(renamed).removeRecursively();
        QDir(chosen).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(chosen));
        addVideos(inputs, clickOk);
        const qsizetype logged = log().size();
        ASSERT_NO_FATAL_FAILURE(convertAndPauseOnItsWay());
        const QString asked = main->Jobs(0)->OutputFileName;
        ASSERT_EQ(asked.toStdString(), QDir(chosen).filePath(QStringLiteral("long0.mpg")).toStdString());
        if (removed)
            ASSERT_TRUE(QDir(chosen).removeRecursively());
        else
            ASSERT_TRUE(QDir().rename(chosen, renamed));
        ASSERT_TRUE(clickAt(buttonPoint(main->bResume)));
        ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
        settle();
        const QStringList lines = log().mid(logged);
        if (removed) {
            // A failed job leaves the list with its reason.
            EXPECT_EQ(main->JobCount(), 0);
            EXPECT_EQ(lines.filter(QStringLiteral("was removed during the conversion")).size(), 2)
                << lines.join(u'\n').toStdString();
            EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^ERROR: The folder of .+long0.mpg"))).size(), 1)
                << lines.join(u'\n').toStdString();
            EXPECT_FALSE(QFileInfo::exists(chosen));
        } else {
            ASSERT_EQ(main->JobCount(), 1) << lines.join(u'\n').toStdString();
            EXPECT_EQ(cell(0, 9), String::number(StatusConverted));
            const QString output = QDir(renamed).filePath(QStringLiteral("long0.mpg"));
            EXPECT_EQ(main->Jobs(0)->OutputFileName.toStdString(), output.toStdString());
            EXPECT_EQ(lines.filter(QStringLiteral("was moved or renamed")).join(u'\n').toStdString(),
                      QStringLiteral("The output folder of %1 was moved or renamed during the conversion; the output is %2.")
                          .arg(asked, output)
                          .toStdString());
            EXPECT_EQ(QDir(renamed).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' ').toStdString(),
                      "long0.mpg");
            EXPECT_NEAR(probed(output, QStringLiteral("format=duration")).toDouble(), 40.0, 0.5);
        }
        ASSERT_NO_FATAL_FAILURE(stopAndRemoveAll());
    }
}

// The output a stop puts at its job's name is known for the job's own as
// it was put there: a file the user saves at that name the instant after is
// the user's, kept byte for byte when Convert converts the job again, which
// then writes the next numbered name.
TEST_F(JobListX11, AFileSavedAtAStoppedJobsNameTheInstantAfterIsKept)
{
    main->OverwriteFiles = false;
    addVideos(longClips(1), clickOk);
    const QDir folder(main->edtOutPath->Text());
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    const QString name = folder.filePath(QStringLiteral("long0.mpg"));
    const QByteArray usersOwn("the user's film, saved as the stop came");
    // Watches the folder from before the stop and saves at the name as soon
    // as the stopped output appears there.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_MOVED_TO | IN_CREATE), 0);
    std::atomic<bool> saved{false}, quit{false};
    std::thread saver([&] {
        alignas(inotify_event) char buffer[4096];
        while (!saved.load() && !quit.load()) {
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            if (got <= 0)
                return;
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && QString::fromUtf8(event->name) == QStringLiteral("long0.mpg") && !saved.load()) {
                    QSaveFile file(name);
                    if (file.open(QIODevice::WriteOnly)) {
                        file.write(usersOwn);
                        file.commit();
                    }
                    saved.store(true);
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
    });
    convertAndStopOnItsWay();
    const bool seen = xpointer::WaitFor([&] { return saved.load(); });
    if (!seen) {
        // The thread's read ends only when an event comes.
        quit.store(true);
        QFile poke(folder.filePath(QStringLiteral("long0.mpg.poke")));
        poke.open(QIODevice::WriteOnly);
    }
    saver.join();
    ::close(watch);
    ASSERT_TRUE(seen);
    QFile::remove(folder.filePath(QStringLiteral("long0.mpg.poke")));
    ASSERT_EQ(main->Jobs(0)->State, 1);
    convertAll();
    ASSERT_EQ(main->JobCount(), 1) << log().join(u'\n').toStdString();
    EXPECT_EQ(contents(name), usersOwn);
    const QString output = folder.filePath(QStringLiteral("long0_(1).mpg"));
    EXPECT_EQ(main->Jobs(0)->OutputFileName.toStdString(), output.toStdString());
    EXPECT_EQ(cell(0, 9), String::number(StatusConverted));
    EXPECT_NEAR(probed(output, QStringLiteral("format=duration")).toDouble(), 40.0, 0.5);
}

// With Overwrite Files off, a link that led nowhere at a job's name when
// Convert was clicked is followed; a file the user saves where it leads
// during the run is kept, and the job is numbered beside the link, also
// where the link leads into another file system. The log says what stood
// at the name, and since when.
TEST_F(JobListX11, ALinkAtTheNameBeforeTheRunIsToldOfAsSuch)
{
    main->OverwriteFiles = false;
    const QDir folder(main->edtOutPath->Text());
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    const QStringList inputs = longClips(1);
    QTemporaryDir shared(QStringLiteral("/dev/shm/vorlane-test-XXXXXX"));
    struct Case {
        const char* Name;
        QString Where;  // the folder the link leads into
    } cases[] = {
        {"a link into the home", FHome.path() + QStringLiteral("/elsewhere")},
        {"a link into another file system", shared.isValid() ? shared.path() : QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Where.isEmpty())
            continue;
        struct stat home {}, where {};
        ASSERT_TRUE(QDir().mkpath(c.Where));
        ::stat(QFile::encodeName(FHome.path()).constData(), &home);
        ::stat(QFile::encodeName(c.Where).constData(), &where);
        if (QString::fromLatin1(c.Name).contains(QStringLiteral("another")) && home.st_dev == where.st_dev)
            continue;
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(folder.filePath(name));
        const QString link = folder.filePath(QStringLiteral("long0.mpg"));
        const QString target = QDir(c.Where).filePath(QStringLiteral("film.mpg"));
        QFile::remove(target);
        ASSERT_TRUE(QFile::link(target, link));
        addVideos(inputs, clickOk);
        const qsizetype logged = log().size();
        ASSERT_NO_FATAL_FAILURE(convertAndPauseOnItsWay());
        const QByteArray usersOwn("the user's film, saved where the link leads");
        ASSERT_NO_FATAL_FAILURE(saveAsProgramsDo(target, usersOwn));
        ASSERT_TRUE(clickAt(buttonPoint(main->bResume)));
        ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
        settle();
        ASSERT_EQ(main->JobCount(), 1) << log().join(u'\n').toStdString();
        EXPECT_EQ(contents(target), usersOwn);
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
        const QString output = folder.filePath(QStringLiteral("long0_(1).mpg"));
        EXPECT_EQ(main->Jobs(0)->OutputFileName.toStdString(), output.toStdString());
        EXPECT_EQ(cell(0, 9), String::number(StatusConverted));
        EXPECT_EQ(log().mid(logged).filter(QStringLiteral(" instead.")).join(u'\n').toStdString(),
                  QStringLiteral("%1 was a link to %2 when the conversion started and is kept; the job wrote %3 instead.")
                      .arg(link, target, output)
                      .toStdString());
        EXPECT_NEAR(probed(output, QStringLiteral("format=duration")).toDouble(), 40.0, 0.5);
        // Nothing of the conversion is left where the link leads.
        EXPECT_EQ(QDir(c.Where).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(), "film.mpg");
        QFile::remove(link);
        ASSERT_NO_FATAL_FAILURE(stopAndRemoveAll());
    }
}

// A held run shows no speed: the FPS cell is empty on the screen while the
// run is paused, and shows the speed again once it goes on.
TEST_F(JobListX11, APausedRowShowsNoSpeed)
{
    addVideos(longClips(1), clickOk);
    ASSERT_TRUE(clickAt(buttonPoint(main->bStart)));
    ASSERT_TRUE(pumpUntil([this] { return !cell(0, 6).isEmpty() || !main->Converting(); }));
    ASSERT_TRUE(clickAt(buttonPoint(main->bPause)));
    ASSERT_TRUE(main->Converting()) << "the job ended before the pause";
    settle();
    EXPECT_EQ(cell(0, 6), String());
    EXPECT_EQ(inkIn(shot(), 0, main->ColFPS), 0);

    ASSERT_TRUE(clickAt(buttonPoint(main->bResume)));
    ASSERT_TRUE(pumpUntil([this] { return !cell(0, 6).isEmpty() || !main->Converting(); }));
    if (main->Converting()) {
        EXPECT_GT(inkIn(shot(), 0, main->ColFPS), 0);
        ASSERT_TRUE(clickAt(buttonPoint(main->bStop)));
    }
    ASSERT_TRUE(pumpUntil([this] { return !main->Converting(); }));
}

// A caption cut short by its header (every caption of the list fits, so
// one is made longer): the pointer resting on it shows the whole caption in
// a hint, on the screen over the header.
TEST_F(JobListX11, HoveringTheCutCurrentTimeCaptionShowsItWholeInAHint)
{
    const String caption = QStringLiteral("Current Time of the Job");
    main->ColTime->SetCaption(caption);
    settle();
    TvlGridColumnHeaderViewInfo* header = info()->HeaderLayout()->Items(main->ColTime->VisibleIndex());
    ASSERT_EQ(header->Column(), main->ColTime);
    ASSERT_LT(header->TextArea.Width(), header->TextWidth()) << "the caption fits: nothing to show";
    // A click on the empty list makes the window the active one.
    ASSERT_TRUE(clickAt(listWidget()->mapToGlobal(QPoint(listWidget()->width() / 2, listWidget()->height() - 12))));
    const TRect h = header->Bounds;
    ASSERT_TRUE(xpointer::MoveTo(listWidget()->mapToGlobal(QPoint(h.Left + h.Width() / 2, h.Top + h.Height() / 2))));
    ASSERT_TRUE(xpointer::WaitFor([this] {
        THintWindow* hint = controller()->HintWindow();
        return hint != nullptr && hint->Visible() && hint->Widget()->windowHandle() != nullptr &&
               hint->Widget()->windowHandle()->isExposed();
    }));
    settle();
    THintWindow* hint = controller()->HintWindow();
    EXPECT_EQ(hint->Caption(), caption);
    const QRect onScreen(hint->Widget()->mapToGlobal(QPoint(0, 0)), hint->Widget()->size());
    const QPoint headerTop = listWidget()->mapToGlobal(QPoint(h.Left, h.Top));
    EXPECT_NEAR(onScreen.top(), headerTop.y(), h.Height());

    // What the screen shows there: the hint's colour, and the caption's
    // strokes on both lines the hint wraps it to within the header's width.
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
                            .toImage();
    ASSERT_FALSE(shot.isNull());
    const TColor back = ColorToRGB(Application->HintColor());
    const QRgb hintColour = qRgb(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF);
    int background = 0, upper = 0, lower = 0;
    for (int y = 2; y < shot.height() - 2; ++y)
        for (int x = 2; x < shot.width() - 2; ++x) {
            const QRgb p = shot.pixel(x, y);
            background += p == hintColour;
            if (qGray(p) < 96)
                ++(y < shot.height() / 2 ? upper : lower);
        }
    EXPECT_GT(background, (shot.width() - 4) * (shot.height() - 4) / 2);
    EXPECT_GT(upper, 10) << "the first line";
    EXPECT_GT(lower, 10) << "the last line";

    // The pointer leaving the header takes the hint away.
    ASSERT_TRUE(xpointer::MoveTo(listWidget()->mapToGlobal(QPoint(listWidget()->width() / 2, listWidget()->height() - 12))));
    EXPECT_TRUE(xpointer::WaitFor([this] { return !controller()->HintWindow()->Visible(); }));
}

// About, closed with its OK button, opens again.
TEST_F(JobListX11, AboutOpensAgainAfterItClosed)
{
    int shown = 0;
    QTimer poll;
    bool clicking = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (clicking || main->AboutBox == nullptr || !main->AboutBox->Modal())
            return;
        TfrmAbout* about = main->AboutBox;
        if (!about->Widget()->windowHandle()->isExposed())
            return;
        clicking = true;
        ++shown;
        EXPECT_TRUE(xpointer::MoveTo(centreOf(about->btnOk)));
        EXPECT_TRUE(xpointer::Click());
        clicking = false;
    });
    poll.start(20);
    for (int i = 0; i < 2; ++i) {
        main->About1->Click();
        settle();
    }
    poll.stop();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(main->AboutBox, nullptr);
    EXPECT_TRUE(log().filter(QStringLiteral("already exists")).isEmpty());
}

// The tool bar's buttons are drawn hot only while the pointer is over
// them, as the screen shows them: after a choice from a button's drop-down
// menu made with one quick move and click, and when the pointer comes onto
// a button straight from outside the window.
class ToolBarHoverX11 : public JobListX11 {
protected:
    QImage buttonShot(TToolButton* b) const
    {
        settle();
        const QPoint at = main->ToolBar1->Widget()->mapToGlobal(QPoint(b->Left(), b->Top()));
        return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), b->Width(), b->Height()).toImage();
    }
    // Over the list, away from every button, in two moves.
    bool pointerToList() const
    {
        return xpointer::MoveTo(listWidget()->mapToGlobal(QPoint(listWidget()->width() / 2, listWidget()->height() - 12)))
               && xpointer::MoveTo(listWidget()->mapToGlobal(QPoint(listWidget()->width() / 3, listWidget()->height() - 20)));
    }
};

TEST_F(ToolBarHoverX11, AChoiceFromTheHelpMenuLeavesTheButtonPlainOnceThePointerHasGone)
{
    ASSERT_TRUE(pointerToList());
    const QImage plain = buttonShot(main->bHelp);
    ASSERT_TRUE(xpointer::MoveTo(buttonPoint(main->bHelp)));
    ASSERT_TRUE(xpointer::WaitFor([&] { return buttonShot(main->bHelp) != plain; })) << "no hover look to lose";
    ASSERT_TRUE(pointerToList());
    ASSERT_TRUE(xpointer::WaitFor([&] { return buttonShot(main->bHelp) == plain; }));

    const TRect help = main->bHelp->BoundsRect();
    ASSERT_TRUE(clickAt(main->ToolBar1->Widget()->mapToGlobal(QPoint(help.Right - 6, help.Top + help.Height() / 2))));
    QMenu* menu = nullptr;
    ASSERT_TRUE(xpointer::WaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->windowHandle() != nullptr && menu->windowHandle()->isExposed();
    }));
    QAction* showLog = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Show Log"))
            showLog = a;
    ASSERT_NE(showLog, nullptr);
    const QPoint item = menu->mapToGlobal(menu->actionGeometry(showLog).center());
    // Onto the item and clicked at once, as a quick hand does.
    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("mousemove"), QString::number(item.x()), QString::number(item.y()),
                                   QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(xpointer::WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    ASSERT_TRUE(main->ShowLog1->Checked());
    ASSERT_TRUE(pointerToList());
    EXPECT_TRUE(xpointer::WaitFor([&] { return buttonShot(main->bHelp) == plain; }))
        << "the button keeps its hover frame";
    EXPECT_FALSE(main->bHelp->Hot());
}

TEST_F(ToolBarHoverX11, AButtonReachedFromOutsideTheWindowInOneMoveShowsItsHoverLook)
{
    ASSERT_TRUE(pointerToList());
    const QImage plain = buttonShot(main->bPreview);
    // A point of the screen outside the window and its frame.
    const QRect window = main->Widget()->frameGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint outside = window.right() + 20 < screen.right() ? QPoint(window.right() + 20, window.center().y())
                                                                : QPoint(window.center().x(), window.bottom() + 20);
    ASSERT_TRUE(screen.contains(outside));
    // Twice: from the list, and from the button itself.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(xpointer::MoveTo(outside));
        ASSERT_TRUE(xpointer::WaitFor([&] { return buttonShot(main->bPreview) == plain; }));
        ASSERT_TRUE(xpointer::MoveTo(buttonPoint(main->bPreview)));
        EXPECT_TRUE(xpointer::WaitFor([&] { return buttonShot(main->bPreview) != plain; })) << "no hover look";
        EXPECT_TRUE(main->bPreview->Hot());
    }
}

}  // namespace

#include "JobListX11Test.moc"
