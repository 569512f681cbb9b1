// The program's dialogs as a user meets them under an X server, with a
// window manager and without one: the desktop ending the session (the
// termination signal of a log-out) while any dialog is open ends the program
// and takes the dialog with it; the keys typed into the file dialog reach
// it, letters and Escape alike, also once no window manager keeps them
// there; and every name typed there is taken, of every kind users bring.
// Dialogs are opened with the real pointer and keys are pressed with
// xdotool.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "app/OptionsU.h"
#include "app/aboutU.h"
#include "app/filters_u.h"
#include "app/mainU.h"
#include "app/settingsU.h"
#include "platform/controls/Dialogs.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/app/main/ProgramProcess.h"
#include "tests/harness/Fixtures.h"
#include "tests/harness/RunTool.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"

namespace {

// The platform's own dialogs; Add Video may be answered with Files instead
// (to reach the dialogs that follow it), or its real dialog may be shown and
// its answer kept without going on to the options.
class TPlatformDialogs : public IDialogService {
public:
    QStringList Files;
    bool KeepAnswer = false;
    bool Answered = false;
    QStringList Chosen;

    bool ExecuteOpen(TOpenDialog& Dialog) override
    {
        if (!Files.isEmpty()) {
            for (const QString& f : std::as_const(Files))
                Dialog.Files()->Add(f);
            return true;
        }
        const bool ok = FOwn->ExecuteOpen(Dialog);
        if (!KeepAnswer)
            return ok;
        Answered = ok;
        for (int i = 0; ok && i < Dialog.Files()->Count(); ++i)
            Chosen << Dialog.Files()->Strings(i);
        return false;
    }
    bool ExecuteSave(TOpenDialog& Dialog) override { return FOwn->ExecuteSave(Dialog); }
    bool BrowseForFolder(const String& Caption, String& Folder) override
    {
        return FOwn->BrowseForFolder(Caption, Folder);
    }
    int MessageBox(const String& Text, const String& Caption, UINT Flags) override
    {
        return FOwn->MessageBox(Text, Caption, Flags);
    }
    TModalResult MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) override
    {
        return FOwn->MessageDlg(Msg, DlgType, Buttons);
    }

private:
    std::unique_ptr<IDialogService> FOwn = CreateDefaultDialogService();
};

// A window that does not map within this is one a user waits for in vain.
constexpr int dialogMapLimitMs = 5000;
// A program still running this long after the signal was left running:
// someone would have to answer its dialog (a hang guard, not a timing check).
constexpr int sessionEndLimitMs = 20000;

class SessionEndX11 : public ::testing::Test {
public:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_EQ(X.Unavailable().toStdString(), "");
        ASSERT_TRUE(FHome.Enter());
        QDir().mkpath(FHome.path() + QStringLiteral("/Documents"));
        QDir().mkpath(FHome.path() + QStringLiteral("/in"));
        clip = FHome.path() + QStringLiteral("/in/clip.avi");
        ASSERT_TRUE(QFile::copy(QString::fromStdString(vorlane::test::FixturePath("mpeg4_mp3.avi")), clip));
    }
    void TearDown() override
    {
        FHome.EndProgram();
        main = nullptr;
    }

    static uint32_t windowId(QWidget* Widget) { return uint32_t(Widget->winId()); }

    void startProgram()
    {
        main = FHome.StartProgram(&dialogs);
        ASSERT_TRUE(xpointer::WaitFor([this] { return X.Window(windowId(main->Widget())).Viewable; }, dialogMapLimitMs))
            << "the main window is not mapped";
        settle();
    }
    // The real pointer's click in the middle of a control, placed in its
    // window where the X server shows that window now.
    bool clickOn(TControl* Control) const
    {
        TCustomForm* form = GetParentForm(Control);
        if (form == nullptr)
            return false;
        const TPoint at = Control->ClientToScreen(TPoint{Control->Width() / 2, Control->Height() / 2});
        const QPoint inWindow = QPoint(at.X, at.Y) - form->Widget()->mapToGlobal(QPoint(0, 0));
        return xpointer::MoveTo(X.Window(windowId(form->Widget())).Area.topLeft() + inWindow) && xpointer::Click();
    }
    // The window of the first open modal form of class T.
    template <class T>
    static QWidget* modalForm()
    {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* form = dynamic_cast<T*>(Screen->Forms(i));
                form != nullptr && form->Modal() && form->ModalResult() == mrNone)
                return form->Widget();
        return nullptr;
    }
    static QWidget* messageBox()
    {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (TCustomForm* form = Screen->Forms(i);
                form->Modal() && form->ClassName() == QStringLiteral("TMessageForm"))
                return form->Widget();
        return nullptr;
    }
    static QFileDialog* fileDialog() { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }
    static bool fileDialogShown()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
                           [](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr && w->isVisible(); });
    }
    // Shown on the X server and painted: a user sees it.
    bool seen(QWidget* Dialog) const
    {
        return Dialog != nullptr && Dialog->windowHandle() != nullptr && Dialog->windowHandle()->isExposed()
               && X.Window(windowId(Dialog)).Viewable;
    }
    // Answers every dialog still open, as the user would have had to.
    static void answerEverything()
    {
        for (int round = 0; round < 10; ++round) {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (Screen->Forms(i)->Modal())
                    Screen->Forms(i)->SetModalResult(mrCancel);
            QApplication::processEvents();
        }
    }

    xview::TXServer X;
    TPlatformDialogs dialogs;
    TProgramHome FHome;
    QString clip;
    TfrmMain* main = nullptr;
};

// One dialog of the table: how the user opens it, and it, once it is open
// (Up may take the next step towards it).
struct TDialogCase {
    std::string Name;
    bool AnswerAddVideo;
    std::function<void(SessionEndX11&, TfrmMain*)> Open;
    std::function<QWidget*(SessionEndX11&, TfrmMain*, bool& Stepped)> Up;
};

}  // namespace

// The signal comes while the dialog is open; the program's loop ends, and
// the dialog's window is gone from the X server with the main window.
TEST_F(SessionEndX11, TheSessionEndingWithADialogOpenEndsTheProgram)
{
    const auto click = [](SessionEndX11& T, TControl* C) { EXPECT_TRUE(T.clickOn(C)); };
    const std::vector<TDialogCase> cases = {
        {"the file dialog of Add Video", false, [&](SessionEndX11& T, TfrmMain* m) { click(T, m->bAdd); },
         [](SessionEndX11&, TfrmMain*, bool&) -> QWidget* { return fileDialog(); }},
        // A missing name typed and Return: the file dialog's own box says
        // so, in a loop of the toolkit's.
        {"the file dialog's box of a name not found", false, [&](SessionEndX11& T, TfrmMain* m) { click(T, m->bAdd); },
         [](SessionEndX11& T, TfrmMain*, bool& Stepped) -> QWidget* {
             if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                 return box;
             if (!Stepped && T.seen(fileDialog())) {
                 Stepped = true;
                 const QString missing = QFileInfo(T.clip).path() + QStringLiteral("/missing.avi");
                 QTimer::singleShot(0, [missing] {
                     EXPECT_TRUE(xpointer::Xdotool(
                         {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), missing}));
                     EXPECT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
                 });
             }
             return nullptr;
         }},
        {"the output folder's browser", false, [&](SessionEndX11& T, TfrmMain* m) { click(T, m->btnOutPath); },
         [](SessionEndX11&, TfrmMain*, bool&) -> QWidget* { return fileDialog(); }},
        {"Output Options", true, [&](SessionEndX11& T, TfrmMain* m) { click(T, m->bAdd); },
         [](SessionEndX11&, TfrmMain*, bool&) { return modalForm<TfrmOption>(); }},
        {"Filters", true, [&](SessionEndX11& T, TfrmMain* m) { click(T, m->bAdd); },
         [&](SessionEndX11& T, TfrmMain* m, bool& Stepped) -> QWidget* {
             if (QWidget* filters = modalForm<TfrmFilters>())
                 return filters;
             if (!Stepped && T.seen(modalForm<TfrmOption>()) && m->frmOption != nullptr) {
                 Stepped = true;
                 TfrmOption* options = m->frmOption;
                 QTimer::singleShot(0, [&T, options, click] {
                     click(T, options->btnAdv);
                     click(T, options->btnFilters);
                 });
             }
             return nullptr;
         }},
        {"Settings", false, [](SessionEndX11&, TfrmMain* m) { m->Settings1->Click(); },
         [](SessionEndX11&, TfrmMain*, bool&) { return modalForm<TfrmSettings>(); }},
        {"About", false, [](SessionEndX11&, TfrmMain* m) { m->About1->Click(); },
         [](SessionEndX11&, TfrmMain*, bool&) { return modalForm<TfrmAbout>(); }},
        {"a message box", false, [](SessionEndX11&, TfrmMain* m) { m->mnuOpenFolder->Click(); },
         [](SessionEndX11&, TfrmMain*, bool&) { return messageBox(); }},
    };
    for (const TDialogCase& c : cases) {
        SCOPED_TRACE(c.Name);
        dialogs.Files.clear();
        if (c.AnswerAddVideo)
            dialogs.Files << clip;
        ASSERT_NO_FATAL_FAILURE(startProgram());
        uint32_t dialogId = 0;
        bool stepped = false;
        bool leftRunning = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* dialog = c.Up(*this, main, stepped);
            if (!seen(dialog))
                return;
            watch.stop();
            dialogId = windowId(dialog);
            ::kill(::getpid(), SIGTERM);
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            leftRunning = true;
            answerEverything();
            Application->Terminate();
        });
        QTimer::singleShot(0, [&] {
            watch.start(10);
            guard.start(sessionEndLimitMs + dialogMapLimitMs * 2);
            c.Open(*this, main);
        });
        Application->Run();
        watch.stop();
        guard.stop();
        EXPECT_NE(dialogId, 0u) << "the dialog did not open";
        EXPECT_FALSE(leftRunning) << "the program went on until the dialog was answered";
        EXPECT_TRUE(Application->Terminated());
        if (dialogId != 0) {
            EXPECT_FALSE(X.Window(dialogId).Viewable) << "the dialog stayed on the screen";
        }
        FHome.EndProgram();
        main = nullptr;
        if (HasFatalFailure())
            return;
    }
}

// Add Video, then the file's full name typed and Return, without moving
// the pointer from the button: the dialog has the keys, so every letter
// reaches it and it answers with that file; so it does with a name that
// holds double quotes, and with several names typed each between quotes.
// Opened again, Escape closes it with no answer. Without a window manager,
// the same once the keyboard was left to whichever window the pointer is in
// (as a window manager going away, to restart, leaves it) while the pointer
// is on the main window.
TEST_F(SessionEndX11, TheFileDialogHasTheKeys)
{
    const QString quoted = FHome.path() + QStringLiteral("/in/say \"hi\".avi");
    const QString second = FHome.path() + QStringLiteral("/in/second.avi");
    ASSERT_TRUE(QFile::copy(clip, quoted));
    ASSERT_TRUE(QFile::copy(clip, second));
    struct TTyped {
        std::string Name;
        QStringList Texts;  // each typed and Return; none: Escape
        QStringList Chosen;
    };
    const std::vector<TTyped> typings = {
        {"the file's name and Return", {clip}, {clip}},
        {"a name with double quotes and Return", {quoted}, {quoted}},
        // Into the folder first, as the dialog writes several names picked
        // from its list.
        {"the folder, then two names each between quotes",
         {QFileInfo(clip).path(), QStringLiteral("\"clip.avi\" \"second.avi\"")},
         {clip, second}},
        {"Escape", {}, {}},
    };
    ASSERT_NO_FATAL_FAILURE(startProgram());
    dialogs.KeepAnswer = true;
    for (const bool lost : {false, true})
        for (const TTyped& typing : typings) {
            const bool escape = typing.Texts.isEmpty();
            // A window manager that runs keeps the keys where it put them.
            if (lost && X.WindowManagerRunning())
                continue;
            SCOPED_TRACE(typing.Name + (lost ? ", once the keys went to whichever window the pointer is in" : ""));
            dialogs.Answered = false;
            dialogs.Chosen.clear();
            bool typed = false;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                // A box of the dialog's own (a name it did not find) is
                // answered, as the user does; the dialog stays open.
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    ADD_FAILURE() << "the file dialog says: " << box->text().toStdString();
                    box->reject();
                    return;
                }
                QFileDialog* dialog = fileDialog();
                if (typed || !seen(dialog))
                    return;
                typed = true;
                QTimer::singleShot(0, [&, dialog, escape, lost] {
                    if (lost) {
                        EXPECT_TRUE(X.FocusFollowsPointer());
                        // Typed once the program has given the keys back to
                        // the dialog: the X server has its window focused.
                        EXPECT_TRUE(TProgramProcess::HasKeys(uint32_t(dialog->winId()), xpointer::HangLimitMs))
                            << "the file dialog did not get the keys back";
                        settle();
                    }
                    // Keys as a user types them, to whichever window has them.
                    if (escape) {
                        EXPECT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
                    } else {
                        for (const QString& text : typing.Texts) {
                            EXPECT_TRUE(xpointer::Xdotool(
                                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}));
                            EXPECT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
                        }
                    }
                    // A dialog the keys did not reach stays open: the user
                    // gives up.
                    if (!xpointer::WaitFor([] { return !fileDialogShown(); }, dialogMapLimitMs)) {
                        ADD_FAILURE() << "the file dialog is still open";
                        answerEverything();
                    }
                });
            });
            watch.start(10);
            ASSERT_TRUE(clickOn(main->bAdd));
            ASSERT_TRUE(xpointer::WaitFor([&] { return typed && !fileDialogShown(); }, sessionEndLimitMs));
            watch.stop();
            EXPECT_TRUE(typed) << "the file dialog did not open";
            EXPECT_EQ(dialogs.Answered, !escape);
            EXPECT_EQ(dialogs.Chosen.join(u'|').toStdString(), typing.Chosen.join(u'|').toStdString());
        }
}

// Files of the kinds users bring today (WebM, Opus, OGV, MTS and M2TS,
// FLAC) are listed by the file dialog under its first choice, "Video and
// Audio Files". Several names typed each between quotes are all taken,
// also one of a kind that list does not show: the files the libraries read
// are added, in the order typed, and the one they cannot read is named in
// the log with the reason. No name typed is dropped without a word.
TEST_F(SessionEndX11, EveryNameTypedIsAddedOrTheLogSaysWhyNot)
{
    const QString folder = QFileInfo(clip).path();
    // A WebM film and an Opus tune of a second each, made by the tool from
    // its own source; what it said when it failed.
    const auto made = [&folder](const QString& Name, const QString& Source, const QString& Codec) {
        const vorlane::test::TToolRun run = vorlane::test::RunTool(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), Source, QStringLiteral("-c"), Codec,
             folder + u'/' + Name},
            QProcess::MergedChannels);
        return run.Finished && run.ExitCode == 0 ? std::string() : "not made: " + run.Output.toStdString();
    };
    ASSERT_EQ(made(QStringLiteral("film.webm"), QStringLiteral("testsrc=size=160x120:rate=25:duration=1"),
                   QStringLiteral("libvpx")),
              "");
    ASSERT_EQ(made(QStringLiteral("tune.opus"), QStringLiteral("sine=frequency=440:duration=1"),
                   QStringLiteral("libopus")),
              "");
    // Files only listed, and one of no kind the libraries read (empty).
    for (const char* name : {"old.ogv", "cam.mts", "disc.m2ts", "song.flac", "notes.xyz"}) {
        QFile f(folder + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString typedNames = QStringLiteral("\"film.webm\" \"tune.opus\" \"notes.xyz\" \"clip.avi\"");

    ASSERT_NO_FATAL_FAILURE(startProgram());
    bool inFolder = false, typed = false, accepted = false;
    QString filterShown;
    QStringList shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A box of the file dialog's own: a name it did not take.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "the file dialog says: " << box->text().toStdString();
            watch.stop();
            QTimer::singleShot(0, [] { answerEverything(); });
            return;
        }
        if (typed) {
            // The options dialog for the selection, closed with OK.
            if (accepted || !seen(modalForm<TfrmOption>()) || main->frmOption == nullptr)
                return;
            accepted = true;
            TfrmOption* options = main->frmOption;
            QTimer::singleShot(0, [this, options] { EXPECT_TRUE(clickOn(options->btnOk)); });
            return;
        }
        QFileDialog* dialog = fileDialog();
        if (!seen(dialog))
            return;
        if (!inFolder) {
            inFolder = true;
            QTimer::singleShot(0, [folder] {
                EXPECT_TRUE(xpointer::Xdotool(
                    {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), folder}));
                EXPECT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
            });
            return;
        }
        // What the dialog's list shows of the folder, once it has read it.
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        if (list == nullptr || dialog->directory().absolutePath() != folder)
            return;
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            names << list->model()->index(row, 0, list->rootIndex()).data().toString();
        if (!names.contains(QStringLiteral("clip.avi")))
            return;
        names.sort();
        shown = names;
        filterShown = dialog->selectedNameFilter();
        typed = true;
        QTimer::singleShot(0, [typedNames] {
            EXPECT_TRUE(xpointer::Xdotool(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), typedNames}));
            EXPECT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        });
    });
    watch.start(10);
    ASSERT_TRUE(clickOn(main->bAdd));
    const bool added = xpointer::WaitFor(
        [&] { return (accepted && main->frmOption == nullptr && !main->Adding()) || !watch.isActive(); },
        sessionEndLimitMs);
    watch.stop();
    if (!added)
        answerEverything();
    ASSERT_TRUE(added) << "the names typed were not answered";
    EXPECT_TRUE(filterShown.startsWith(QStringLiteral("Video and Audio Files"))) << filterShown.toStdString();
    EXPECT_EQ(shown.join(u' ').toStdString(), "cam.mts clip.avi disc.m2ts film.webm old.ogv song.flac tune.opus");
    QStringList rows;
    for (int row = 0; row < main->JobCount(); ++row)
        rows << QFileInfo(main->Jobs(row)->InputOptions.FileName).fileName();
    EXPECT_EQ(rows.join(u' ').toStdString(), "film.webm tune.opus clip.avi");
    const QStringList why = logLines(*main).filter(QStringLiteral("***File load error: "));
    ASSERT_EQ(why.size(), 1) << logLines(*main).join(u'\n').toStdString();
    EXPECT_TRUE(why[0].contains(folder + QStringLiteral("/notes.xyz"))) << why[0].toStdString();
}

