// The keyboard alone, as a user who never takes the mouse drives the built
// program, started as its own process in a fresh home: a clip added through
// Add Video and the open dialog, the run started, paused and resumed with
// Tab, the arrow keys and Return on the tool bar. Every key is pressed with
// xdotool; the pointer is never moved. What the keys did is read from
// outside the program: its windows and their pixels from the X server, its
// output from the disk with the ffmpeg tools, whether it works from /proc.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRect>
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

// The program's own work before a window shows or a run ends, far beyond it
// even in a sanitizer's build on a loaded machine: each wait ends as soon as
// what it waits for is there.
constexpr int keysLimitMs = 240000;

// Makes a clip of Seconds with picture and sound with the ffmpeg tool: long
// enough that its run is still going when the keys typed after Convert
// arrive, short enough to convert in a few seconds.
bool makeKeysClip(const QString& File, int Seconds)
{
    const QString length = QString::number(Seconds);
    const vorlane::test::TToolRun run = vorlane::test::RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=s=640x360:r=25:d=") + length, QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:r=44100:d=") + length, QStringLiteral("-c:v"),
         QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("mp2"), File},
        QProcess::MergedChannels);
    EXPECT_TRUE(run.Finished && run.ExitCode == 0) << run.Output.toStdString();
    return run.Finished && run.ExitCode == 0;
}

// The length of File as the ffprobe tool reads it, in seconds; 0 when it
// cannot read the file.
double probedLength(const QString& File)
{
    const vorlane::test::TToolRun probe = vorlane::test::RunTool(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                    QStringLiteral("format=duration"), QStringLiteral("-of"),
                                    QStringLiteral("default=nw=1:nk=1"), File});
    return probe.Finished && probe.ExitCode == 0 ? probe.Output.trimmed().toDouble() : 0.0;
}

class KeysProgramX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_EQ(X.Unavailable().toStdString(), "");
        ASSERT_TRUE(program.MakeHome());
        ASSERT_TRUE(QDir().mkpath(program.Home() + QStringLiteral("/in")));
        output.setPath(program.Home() + QStringLiteral("/Documents/VideoOutput"));
    }
    void TearDown() override { program.End(keysLimitMs); }

    // Where the program's own layout puts Button in its main window, from
    // the window's top left corner: read from the same window made in the
    // test's process.
    static void measure(TToolButton* TfrmMain::*Button, QRect& Area)
    {
        TProgramHome home;
        ASSERT_TRUE(home.Enter());
        TAnsweringDialogs dialogs;
        TfrmMain* main = home.StartProgram(&dialogs);
        settle();
        const TToolButton* b = main->*Button;
        Area = QRect(main->ToolBar1->Widget()->mapTo(main->Widget(), QPoint(b->Left(), b->Top())),
                     QSize(b->Width(), b->Height()));
        home.EndProgram();
    }
    // Pause's place (and Resume's in its place).
    void measurePause() { measure(&TfrmMain::bPause, pauseArea); }

    // Presses Keys (xdotool's names, one after another) in whichever window
    // of the program has the keyboard.
    static bool keys(const QStringList& Keys)
    {
        return xpointer::Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")}
                                 + Keys);
    }
    // Waits until the program's window titled Title shows and has the
    // keyboard: its id, 0 when it never did.
    uint32_t keyboardIn(const QString& Title) const
    {
        uint32_t id = 0;
        if (!xpointer::WaitFor([&] { return (id = program.Window(Title)) != 0; }, keysLimitMs))
            return 0;
        return TProgramProcess::HasKeys(id, keysLimitMs) ? id : 0;
    }

    // Starts the program, which opens with the keyboard on Add Video, and
    // adds Clip as the user does: Return on Add Video, the clip's
    // name typed in the open dialog, Return; Return in the output options.
    void startAndAdd(const QString& Clip)
    {
        main = program.Start(showLimitMs);
        ASSERT_NE(main, 0u) << "the program's window never showed";
        ASSERT_TRUE(TProgramProcess::HasKeys(main, keysLimitMs)) << "the main window never had the keyboard";
        ASSERT_TRUE(program.Rests(keysLimitMs));
        ASSERT_TRUE(keys({QStringLiteral("Return")}));
        ASSERT_NE(keyboardIn(QStringLiteral("^Select files")), 0u) << "Return on Add Video opened no open dialog";
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), Clip}));
        ASSERT_TRUE(keys({QStringLiteral("Return")}));
        ASSERT_NE(keyboardIn(QStringLiteral("^Output Options$")), 0u) << "the output options never had the keyboard";
        ASSERT_TRUE(keys({QStringLiteral("Return")}));
        ASSERT_TRUE(xpointer::WaitFor([&] { return program.Window(QStringLiteral("^Output Options$")) == 0; },
                                      keysLimitMs))
            << "Return did not close the output options";
        ASSERT_TRUE(TProgramProcess::HasKeys(main, keysLimitMs)) << "the main window did not have the keyboard back";
    }

    // Converts the list: from the list, Tab three times comes to the tool
    // bar, on Add Video; three times Right is Convert.
    static bool convert()
    {
        return keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Right"),
                     QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Return")});
    }

    // The part of the main window where Pause and Resume stand, as the X
    // server shows it.
    QImage pausePlace() const { return X.Image(main).copy(pauseArea); }

    // The job's output Base.mpg is in its place and no unfinished part of it
    // is left.
    bool done(const QString& Base) const
    {
        return QFileInfo::exists(output.filePath(Base + QStringLiteral(".mpg")))
               && output.entryList({QLatin1Char('.') + Base + QStringLiteral(".part-*")}, QDir::Files | QDir::Hidden)
                      .isEmpty();
    }

    xview::TXServer X;
    TProgramProcess program;
    uint32_t main = 0;
    QDir output;
    QRect pauseArea;
};

// Return on Pause holds the run, and Return again resumes it: the keyboard
// stays on the button that took Pause's place, drawn with its focus frame,
// and the run goes on to a whole output.
TEST_F(KeysProgramX11, ReturnAfterPauseResumesTheRun)
{
    ASSERT_NO_FATAL_FAILURE(measurePause());
    const QString clip = program.Home() + QStringLiteral("/in/long.avi");
    ASSERT_TRUE(makeKeysClip(clip, 30));
    ASSERT_NO_FATAL_FAILURE(startAndAdd(clip));

    // Convert gives the list the keyboard: Tab three times to the tool bar
    // again, on Stop; Right is Pause.
    ASSERT_TRUE(convert());
    ASSERT_TRUE(keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Right"),
                      QStringLiteral("Return")}));
    // Held: the program rests with its run unfinished.
    ASSERT_TRUE(program.Rests(keysLimitMs)) << "the program never came to rest after Pause";
    ASSERT_FALSE(done(QStringLiteral("long"))) << "the run ended before Pause held it: the clip is too short";

    // The focus frame stands on Resume, in Pause's place: it goes when the
    // tool bar gives the keyboard away, and comes back with it.
    const QImage framed = pausePlace();
    ASSERT_TRUE(keys({QStringLiteral("Tab")}));
    ASSERT_TRUE(program.Rests(keysLimitMs));
    EXPECT_NE(pausePlace(), framed) << "no focus frame on Resume";
    ASSERT_TRUE(keys({QStringLiteral("shift+Tab")}));
    ASSERT_TRUE(program.Rests(keysLimitMs));
    EXPECT_EQ(pausePlace(), framed);

    // Return presses Resume: the run goes on to its end and its output is whole.
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    ASSERT_TRUE(xpointer::WaitFor([&] { return done(QStringLiteral("long")) || !program.Running(); }, keysLimitMs))
        << "the run never ended";
    ASSERT_TRUE(program.Rests(keysLimitMs));
    EXPECT_GT(probedLength(output.filePath(QStringLiteral("long.mpg"))), 29.0) << "the run was stopped";
}

// Settings by the keys alone: Help & Settings' menu, Settings, Tab to
// Overwrite Files, then Space after Space. After each press the box shows
// what the press made it: ticked after the first (not the look it had
// before), the same look it then keeps once the focus has left it and come
// back, unticked again after the second, ticked after the third.
TEST_F(KeysProgramX11, SpaceOnACheckBoxShowsWhatItMadeIt)
{
    main = program.Start(showLimitMs);
    ASSERT_NE(main, 0u) << "the program's window never showed";
    ASSERT_TRUE(TProgramProcess::HasKeys(main, keysLimitMs)) << "the main window never had the keyboard";
    ASSERT_TRUE(program.Rests(keysLimitMs));
    // From Add Video, Left twice comes round to Help & Settings; Down opens
    // its menu, whose fourth item is Settings.
    ASSERT_TRUE(keys({QStringLiteral("Left"), QStringLiteral("Left"), QStringLiteral("Down")}));
    ASSERT_TRUE(program.Rests(keysLimitMs));
    ASSERT_TRUE(keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                      QStringLiteral("Return")}));
    const uint32_t settings = keyboardIn(QStringLiteral("^Settings$"));
    ASSERT_NE(settings, 0u) << "Settings never had the keyboard";
    // Settings opens with the keyboard on its page's tab; Tab goes through
    // the boxes in their order, and Overwrite Files is the third.
    ASSERT_TRUE(keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab")}));
    const auto look = [&] {
        EXPECT_TRUE(program.Rests(keysLimitMs));
        return X.Image(settings);
    };
    const QImage unticked = look();
    ASSERT_FALSE(unticked.isNull());

    ASSERT_TRUE(keys({QStringLiteral("space")}));
    const QImage ticked = look();
    EXPECT_TRUE(ticked != unticked) << "the box looks as before Space";
    // The look the box has once the focus has been elsewhere is its truth.
    ASSERT_TRUE(keys({QStringLiteral("Tab"), QStringLiteral("shift+Tab")}));
    EXPECT_TRUE(look() == ticked) << "the box showed other than what Space made it";

    ASSERT_TRUE(keys({QStringLiteral("space")}));
    EXPECT_TRUE(look() == unticked) << "the second Space did not show the box unticked";
    ASSERT_TRUE(keys({QStringLiteral("space")}));
    EXPECT_TRUE(look() == ticked) << "the third Space did not show the box ticked";
    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
}

// After a run Add Video and Remove Video are disabled until Clear All, and
// nothing of theirs answers: not the keys the platform has no key code for
// (".", "," and the keypad's decimal key among them, which once reached Add
// Video's item in the list's menu and opened the open dialog), not Delete
// nor Insert on the list, not the list's menu key followed by Return on its
// greyed Add Video, not a click on the greyed Add Video. The program then
// shows no other window and its main window looks as it did after the run:
// the same jobs, none added or removed.
TEST_F(KeysProgramX11, AfterARunNoKeyMenuItemOrButtonOfADisabledActionDoesAnything)
{
    QRect addArea;
    ASSERT_NO_FATAL_FAILURE(measure(&TfrmMain::bAdd, addArea));
    const QString clip = program.Home() + QStringLiteral("/in/short.avi");
    ASSERT_TRUE(makeKeysClip(clip, 1));
    ASSERT_NO_FATAL_FAILURE(startAndAdd(clip));
    ASSERT_TRUE(convert());
    ASSERT_TRUE(xpointer::WaitFor([&] { return done(QStringLiteral("short")) || !program.Running(); }, keysLimitMs))
        << "the run never ended";
    ASSERT_TRUE(program.Rests(keysLimitMs));
    const QList<uint32_t> windows = program.Windows(QStringLiteral(".*"));
    ASSERT_EQ(windows, QList<uint32_t>{main});
    const QImage after = X.Image(main);
    ASSERT_FALSE(after.isNull());

    // Each press on its own, the program at rest after it: a window it
    // opened would show by then.
    const auto nothingDone = [&](const QStringList& Keys) {
        const std::string pressed = Keys.join(u' ').toStdString();
        ASSERT_TRUE(keys(Keys));
        ASSERT_TRUE(program.Rests(keysLimitMs));
        ASSERT_EQ(program.Windows(QStringLiteral(".*")), windows) << "a window showed after " << pressed;
        EXPECT_TRUE(X.Image(main) == after) << "the main window changed after " << pressed;
    };
    for (const char* key : {"period", "comma", "KP_Decimal", "shift+period", "ctrl+period", "semicolon", "apostrophe",
                            "bracketleft", "backslash", "grave", "equal", "Delete", "Insert", "Return"}) {
        SCOPED_TRACE(key);
        ASSERT_NO_FATAL_FAILURE(nothingDone({QString::fromLatin1(key)}));
    }
    // The list's menu, its greyed Add Video first: Return takes nothing.
    const qsizetype shown = program.Windows(QStringLiteral(".*")).size();
    ASSERT_TRUE(keys({QStringLiteral("Menu")}));
    ASSERT_TRUE(xpointer::WaitFor([&] { return program.Windows(QStringLiteral(".*")).size() > shown; }, keysLimitMs))
        << "the list's menu never showed";
    ASSERT_TRUE(keys({QStringLiteral("Return")}));
    ASSERT_TRUE(program.Rests(keysLimitMs));
    EXPECT_EQ(program.Window(QStringLiteral("^Select files")), 0u) << "the menu's greyed Add Video opened the open dialog";
    ASSERT_NO_FATAL_FAILURE(nothingDone({QStringLiteral("Escape")}));
    // The greyed button under the pointer, then a name typed as a user does
    // after it.
    ASSERT_TRUE(xpointer::MoveTo(addArea.center() + X.Window(main).Area.topLeft()) && xpointer::Click());
    ASSERT_NO_FATAL_FAILURE(nothingDone({QStringLiteral("m"), QStringLiteral("y"), QStringLiteral("period"),
                                         QStringLiteral("m"), QStringLiteral("p"), QStringLiteral("4")}));
}

}  // namespace
