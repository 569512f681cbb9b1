// ProgramProcess.h - the built program started as its users start it, as a
// process of its own, in a fresh home of the test's (its configuration and
// ~/Documents there), or as the same user's second window in the home of
// another; its windows found on the X server by their titles, files added
// to it as its user adds them, and its end as the desktop's logout ends it.
#pragma once
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

#include "tests/harness/RunTool.h"
#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"

// The program's own work before a window shows or ends (starting, loading
// the media libraries, reading a clip, the place stored), far beyond it even
// in a sanitizer's build on a loaded machine: each wait ends as soon as the
// window shows.
inline constexpr int showLimitMs = 120000;

class TProgramProcess {
public:
    TProgramProcess() = default;
    TProgramProcess(const TProgramProcess&) = delete;
    TProgramProcess& operator=(const TProgramProcess&) = delete;

    // Makes the home with its documents folder; false when it cannot.
    bool MakeHome()
    {
        const QString config = Home() + QStringLiteral("/.config");
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        if (!FHome.isValid() || !QDir().mkpath(config) || !QDir().mkpath(Home() + QStringLiteral("/Documents"))
            || !dirs.open(QIODevice::WriteOnly))
            return false;
        return dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n") > 0;
    }
    // Lives in Other's home, as another window of the same user: one
    // configuration and one ~/Documents for both.
    void ShareHome(const TProgramProcess& Other) { FSharedHome = Other.Home(); }
    QString Home() const { return FSharedHome.isEmpty() ? FHome.path() : FSharedHome; }
    // The main window's normal place the program stored for its next start
    // (its registry file in the home's configuration folder); empty when
    // there is none.
    QRect StoredNormalPlace() const
    {
        const QByteArray text = storedValue("NormPos");
        if (!text.startsWith('"') || !text.endsWith('"'))
            return QRect();
        const QList<QByteArray> n = text.mid(1).chopped(1).split(',');
        if (n.size() != 4)
            return QRect();
        return QRect(QPoint(n[0].toInt(), n[1].toInt()), QPoint(n[2].toInt() - 1, n[3].toInt() - 1));
    }
    // The main window's state the program stored for its next start (the
    // window system's show command: 1 normal, 2 minimised, 3 maximised); -1
    // when there is none.
    int StoredShowCommand() const
    {
        const QByteArray text = storedValue("ShowCmd");
        bool ok = false;
        const int n = text.startsWith("dword:") ? text.mid(6).toInt(&ok, 16) : 0;
        return ok ? n : -1;
    }

    // Starts the program and waits until its main window shows: its id, 0
    // when it never showed within LimitMs.
    uint32_t Start(int LimitMs)
    {
        uint32_t main = 0;
        if (launch(LimitMs))
            xpointer::WaitFor([&] { return (main = Window(QStringLiteral("^Vorlane"))) != 0; }, LimitMs);
        return main;
    }
    // Starts the program's process, on a platform whose windows the test
    // finds by its own means (a Wayland compositor's); false when it did
    // not start within LimitMs.
    bool Launch(int LimitMs) { return launch(LimitMs); }
    // Starts the program and waits until its main window exists on the X
    // server, shown or not (a window manager held still shows nothing): its
    // id, 0 when none came within LimitMs.
    uint32_t StartUnshown(int LimitMs)
    {
        uint32_t main = 0;
        if (launch(LimitMs))
            xpointer::WaitFor(
                [&] {
                    const QList<uint32_t> ids = windows(QStringLiteral("^Vorlane"), false);
                    return (main = ids.isEmpty() ? 0 : ids.first()) != 0;
                },
                LimitMs);
        return main;
    }
    // Waits until the program rests: asleep, its CPU time the same at two
    // looks a moment apart. False when it never rests within LimitMs.
    bool Rests(int LimitMs) const
    {
        QByteArray last;
        return xpointer::WaitFor(
            [&] {
                QFile f(QStringLiteral("/proc/%1/stat").arg(Pid()));
                if (!f.open(QIODevice::ReadOnly))
                    return false;
                // After the command's name: its state, then utime and stime
                // as the 12th and 13th fields.
                const QByteArray text = f.readAll();
                const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
                if (fields.size() < 13)
                    return false;
                const QByteArray now = fields[11] + ' ' + fields[12];
                const bool rests = fields[0] == "S" && now == last;
                last = now;
                if (!rests)
                    xpointer::WaitFor([] { return false; }, 200);
                return rests;
            },
            LimitMs);
    }
    // Waits for the program to end of itself (its main window closed): true
    // once it has ended cleanly within LimitMs.
    bool EndsOfItself(int LimitMs)
    {
        return FProgram.waitForFinished(LimitMs) && FProgram.exitStatus() == QProcess::NormalExit
               && FProgram.exitCode() == 0;
    }
    // Ends the program as the desktop's logout does, and waits for its end:
    // a clean one (a leak check's report in a sanitizer's build ends it with
    // a failure's status).
    void End(int LimitMs)
    {
        if (FProgram.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(FProgram.processId()), SIGTERM);
        const bool ended = FProgram.waitForFinished(LimitMs);
        if (!ended) {
            FProgram.kill();
            FProgram.waitForFinished(10000);
        }
        EXPECT_TRUE(ended) << "the program did not end at the logout's signal";
        EXPECT_TRUE(FProgram.exitStatus() == QProcess::NormalExit && FProgram.exitCode() == 0)
            << "the program ended at the logout's signal with " << HowItEnded();
    }
    // Turns on the program's messages of Rules (as QT_LOGGING_RULES) at its
    // next start; they are then read by Errors.
    void SetLoggingRules(const QString& Rules) { FLoggingRules = Rules; }
    // Runs the program on the toolkit's platform Name ("wayland") at its
    // next start, in place of the X server's.
    void SetPlatform(const QString& Name) { FPlatform = Name; }
    // Everything the program wrote to its standard error since it started,
    // once messages are turned on.
    QByteArray Errors()
    {
        if (!FLoggingRules.isEmpty()) {
            FProgram.waitForReadyRead(0);
            FErrors += FProgram.readAllStandardError();
        }
        return FErrors;
    }
    bool Running() const { return FProgram.state() == QProcess::Running; }
    std::string HowItEnded() const
    {
        if (FProgram.exitStatus() == QProcess::CrashExit)
            return "a crash";
        return "status " + std::to_string(FProgram.exitCode());
    }
    pid_t Pid() const { return pid_t(FProgram.processId()); }

    // The program's shown windows whose titles match Title.
    QList<uint32_t> Windows(const QString& Title) const { return windows(Title, true); }
    // The first of them; 0 while there is none.
    uint32_t Window(const QString& Title) const
    {
        const QList<uint32_t> ids = Windows(Title);
        return ids.isEmpty() ? 0 : ids.first();
    }
    // Waits until the window Id has the keyboard: the X server's input focus
    // is set to a window once it has shown, and keys typed before that go to
    // the window that had it. False when it never comes within LimitMs.
    static bool HasKeys(uint32_t Id, int LimitMs)
    {
        return xpointer::WaitFor(
            [Id] {
                const vorlane::test::TToolRun focus = vorlane::test::RunTool(
                    QStandardPaths::findExecutable(QStringLiteral("xdotool")), {QStringLiteral("getwindowfocus")});
                return focus.ExitCode == 0 && focus.Output.trimmed().toUInt() == Id;
            },
            LimitMs);
    }

    // Adds Files as a user does to the program's main window Main: the
    // list's menu, Add Video, its first item; the open dialog: every file's
    // name typed between quotes, then Return; the options dialog: the keys
    // ToProfile pressed in its format list, which has the keys when the
    // dialog opens, and its values taken with Return. Without a window
    // manager the keys go where the pointer is, so the pointer rests on each
    // window.
    void Add(uint32_t Main, const QStringList& Files, const QStringList& ToProfile, int LimitMs) const
    {
        const xview::TXServer x;
        const auto shown = [&](const QString& Title) {
            uint32_t id = 0;
            xpointer::WaitFor([&] { return (id = Window(Title)) != 0; }, LimitMs);
            return id;
        };
        QStringList names;
        for (const QString& file : Files)
            names << QLatin1Char('"') + file + QLatin1Char('"');
        const qsizetype windows = Windows(QStringLiteral(".*")).size();
        ASSERT_TRUE(xpointer::MoveTo(x.Frame(Main).Area.center()));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("click"), QStringLiteral("3")}));
        ASSERT_TRUE(xpointer::WaitFor([&] { return Windows(QStringLiteral(".*")).size() > windows; }, LimitMs))
            << "the list's menu never showed";
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
        const uint32_t open = shown(QStringLiteral("^Select files"));
        ASSERT_NE(open, 0u) << "the open dialog never showed";
        ASSERT_TRUE(xpointer::MoveTo(x.Frame(open).Area.center()));
        ASSERT_TRUE(HasKeys(open, LimitMs)) << "the open dialog never had the keyboard";
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"),
                                       names.join(QLatin1Char(' '))}));
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        const uint32_t options = shown(QStringLiteral("^Output Options$"));
        ASSERT_NE(options, 0u) << "the output options never showed";
        ASSERT_TRUE(xpointer::MoveTo(x.Frame(options).Area.center()));
        ASSERT_TRUE(HasKeys(options, LimitMs)) << "the output options never had the keyboard";
        if (!ToProfile.isEmpty()) {
            ASSERT_TRUE(xpointer::Xdotool(QStringList{QStringLiteral("key")} + ToProfile));
        }
        ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        ASSERT_TRUE(xpointer::WaitFor([&] { return Window(QStringLiteral("^Output Options$")) == 0; }, LimitMs))
            << "the output options did not close";
    }

private:
    // Starts the program's process; false when it did not start within LimitMs.
    bool launch(int LimitMs)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), Home());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), FPlatform);
        if (!FLoggingRules.isEmpty())
            env.insert(QStringLiteral("QT_LOGGING_RULES"), FLoggingRules);
        FProgram.setProcessEnvironment(env);
        FErrors.clear();
        // What the program writes to its standard error is kept for the
        // test where it turns on the program's messages; all else is shown.
        FProgram.setProcessChannelMode(FLoggingRules.isEmpty() ? QProcess::ForwardedChannels
                                                               : QProcess::ForwardedOutputChannel);
        FProgram.start(QStringLiteral(VORLANE_PROGRAM_FILE), QStringList());
        return FProgram.waitForStarted(LimitMs);
    }
    // The program's windows whose titles match Title: those shown, or all.
    QList<uint32_t> windows(const QString& Title, bool OnlyShown) const
    {
        QStringList arguments{QStringLiteral("search"), QStringLiteral("--all")};
        if (OnlyShown)
            arguments << QStringLiteral("--onlyvisible");
        arguments << QStringLiteral("--pid") << QString::number(FProgram.processId()) << QStringLiteral("--name") << Title;
        const vorlane::test::TToolRun found =
            vorlane::test::RunTool(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
        QList<uint32_t> ids;
        if (found.ExitCode == 0)
            for (const QByteArray& id : found.Output.trimmed().split('\n'))
                if (const uint32_t n = id.trimmed().toUInt(); n != 0)
                    ids << n;
        return ids;
    }

    // The text of the program's own key's value Name in its registry file
    // (after the "="); empty when there is none.
    QByteArray storedValue(const QByteArray& Name) const
    {
        const QString folder = Home() + QStringLiteral("/.config/vorlane");
        const QByteArray start = '"' + Name + "\"=";
        bool inMainKey = false;
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.reg")})) {
            QFile f(folder + QLatin1Char('/') + name);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (line.startsWith('['))
                    inMainKey = line.trimmed() == "[HKEY_CURRENT_USER\\Software\\Vorlane]";
                else if (inMainKey && line.startsWith(start))
                    return line.trimmed().mid(start.size());
            }
        }
        return QByteArray();
    }

    QTemporaryDir FHome;
    QString FSharedHome;
    QProcess FProgram;
    QString FLoggingRules;
    QString FPlatform = QStringLiteral("xcb");
    QByteArray FErrors;
};
