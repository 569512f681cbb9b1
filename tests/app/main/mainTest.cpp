// The program itself, started as a user starts it: a termination signal ends
// it as the desktop logging out does, through the main window's close, so
// its settings are stored as at a normal close; its X server going away, or
// its connection to it breaking, ends it without a crash.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/harness/XPointer.h"
#include "tests/harness/XServerView.h"

namespace {

// True once the process catches Signal (its handlers are in place).
bool catches(qint64 Pid, int Signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(Pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (Signal - 1)) & 1;
    return false;
}

// Starts the program with Env and waits until it catches Signal: its
// handlers are in place and its event loop reached.
void startUntilItCatches(QProcess& Program, const QProcessEnvironment& Env, int Signal)
{
    Program.setProcessEnvironment(Env);
    Program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Program.start(QStringLiteral(VORLANE_PROGRAM_FILE), QStringList());
    ASSERT_TRUE(Program.waitForStarted(30000));
    ASSERT_TRUE(xpointer::WaitFor([&] { return catches(Program.processId(), Signal); }))
        << "the program never reached its event loop";
}

TEST(Program, TerminationSignalStoresTheSettingsAsAClosingDoes)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString config = home.path() + QStringLiteral("/.config");
        QDir().mkpath(config);
        QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        dirs.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        ASSERT_NO_FATAL_FAILURE(startUntilItCatches(program, env, signal));
        const QString registry = config + QStringLiteral("/vorlane");
        EXPECT_FALSE(QDir(registry).exists() && !QDir(registry).entryList({QStringLiteral("*.reg")}).isEmpty())
            << "settings were stored before the close";
        ::kill(pid_t(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        // The main window's storage wrote its values and placement.
        QString stored;
        for (const QString& name : QDir(registry).entryList({QStringLiteral("*.reg")})) {
            QFile f(registry + u'/' + name);
            if (f.open(QIODevice::ReadOnly))
                stored += QString::fromUtf8(f.readAll());
        }
        EXPECT_TRUE(stored.contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Vorlane\\Options]"))) << stored.toStdString();
        EXPECT_TRUE(stored.contains(QStringLiteral("\"edtOutPath_Text\"=\"") + home.path() + QStringLiteral("/Documents/VideoOutput/")))
            << stored.toStdString();
        EXPECT_TRUE(stored.contains(QStringLiteral("\"ShowLog1_Checked\"=\"FALSE\"")));
        EXPECT_TRUE(stored.contains(QStringLiteral("\"NormPos\"=")));
    }
}

// An X server of the test's own; false if there is none to start.
bool startServer(QProcess& Server, QByteArray& Display)
{
    Server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!Server.waitForStarted(10000))
        return false;
    while (!Display.contains('\n') && Server.waitForReadyRead(30000))
        Display += Server.readAllStandardOutput();
    Display = Display.trimmed();
    return !Display.isEmpty();
}

// The program started as a user starts it on Display, once it has reached
// its event loop and shown its window.
void startProgram(QProcess& Program, const QTemporaryDir& Home, const QByteArray& Display,
                  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment())
{
    Env.insert(QStringLiteral("HOME"), Home.path());
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home.path() + QStringLiteral("/.config"));
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    Env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(Display));
    ASSERT_NO_FATAL_FAILURE(startUntilItCatches(Program, Env, SIGTERM));
    // Its window shown and painted, as the X server has it.
    const QByteArray name = ':' + Display;
    const xview::TXServer server(name.constData());
    ASSERT_TRUE(server.Unavailable().isEmpty()) << server.Unavailable().toStdString();
    ASSERT_TRUE(xpointer::WaitFor([&] {
        const QList<uint32_t> windows = server.Stacking();
        return std::any_of(windows.begin(), windows.end(), [&](uint32_t Id) { return server.Drawn(Id); });
    })) << "the program showed no window";
}

// The X server going away under the running program ends it without a
// crash (the toolkit exits; nothing is destroyed under live windows).
TEST(Program, TheXServerGoingAwayEndsItWithoutACrash)
{
    QProcess server;
    QByteArray display;
    if (!startServer(server, display))
        GTEST_SKIP() << "no Xvfb";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(startProgram(program, home, display));
    server.kill();
    server.waitForFinished(10000);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by signal " << program.exitCode();
}

// Stands between the program and the X server on a display of its own, and
// can break the connections as a server going away between the program's
// wait for room to write and its write does: the program's next request
// finds no reader, while what the server sends still arrives.
class TBreakableDisplay {
public:
    explicit TBreakableDisplay(const QByteArray& ServerDisplay)
        : FServerPath("/tmp/.X11-unix/X" + ServerDisplay.toStdString())
    {
        if (pipe2(FWake, O_CLOEXEC) != 0)
            return;
        for (int n = 500; n < 1000 && FListen < 0; ++n) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
            if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                && listen(fd, 8) == 0) {
                FListen = fd;
                FPath = path;
                FDisplay = QByteArray::number(n);
            } else if (fd >= 0) {
                close(fd);
            }
        }
        if (FListen >= 0)
            FThread = std::thread([this] { forward(); });
    }
    ~TBreakableDisplay()
    {
        if (FThread.joinable()) {
            FStop = true;
            (void)!write(FWake[1], "s", 1);
            FThread.join();
        }
        for (const TPair& pair : FPairs) {
            close(pair.Client);
            close(pair.Server);
        }
        if (FListen >= 0) {
            close(FListen);
            unlink(FPath.c_str());
        }
        for (const int fd : FWake)
            if (fd >= 0)
                close(fd);
    }
    TBreakableDisplay(const TBreakableDisplay&) = delete;
    TBreakableDisplay& operator=(const TBreakableDisplay&) = delete;

    const QByteArray& Display() const { return FDisplay; }
    // From here the program's requests have no reader.
    void Break()
    {
        FBreak = true;
        (void)!write(FWake[1], "b", 1);
    }

private:
    // One connection of the program's, to the server.
    struct TPair {
        int Client;
        int Server;
        bool ClientOpen = true;
        bool ServerOpen = true;
    };

    void forward()
    {
        bool broken = false;
        while (!FStop) {
            std::vector<pollfd> fds {{FWake[0], POLLIN, 0}, {FListen, POLLIN, 0}};
            for (const TPair& pair : FPairs) {
                // A side with no more to give is left out (a negative one is).
                fds.push_back({pair.ClientOpen ? pair.Client : -1, POLLIN, 0});
                fds.push_back({pair.ServerOpen ? pair.Server : -1, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[0].revents & POLLIN) {
                char c;
                (void)!read(FWake[0], &c, 1);
                if (FBreak && !broken) {
                    // What the program wrote before still reaches the
                    // server and is answered; its next write finds no
                    // reader.
                    broken = true;
                    for (const TPair& pair : FPairs)
                        shutdown(pair.Client, SHUT_RD);
                }
            }
            if (fds[1].revents & POLLIN) {
                const int client = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                std::snprintf(address.sun_path, sizeof address.sun_path, "%s", FServerPath.c_str());
                if (client >= 0 && server >= 0
                    && connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                    if (broken)
                        shutdown(client, SHUT_RD);
                    FPairs.push_back({client, server});
                } else {
                    if (client >= 0)
                        close(client);
                    if (server >= 0)
                        close(server);
                }
                continue;  // the list of descriptors changed
            }
            for (size_t i = 0; i < FPairs.size(); ++i) {
                TPair& pair = FPairs[i];
                if (pair.ClientOpen && (fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)))
                    pair.ClientOpen = pass(pair.Client, pair.Server);
                if (pair.ServerOpen && (fds[3 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)))
                    pair.ServerOpen = pass(pair.Server, pair.Client);
            }
        }
    }
    // False once From has no more to give.
    static bool pass(int From, int To)
    {
        char buffer[65536];
        const ssize_t n = read(From, buffer, sizeof buffer);
        for (ssize_t done = 0; n > 0 && done < n;) {
            const ssize_t w = send(To, buffer + done, n - done, MSG_NOSIGNAL);
            if (w <= 0)
                break;
            done += w;
        }
        return n > 0;
    }

    std::string FServerPath;
    std::string FPath;
    QByteArray FDisplay;
    int FListen = -1;
    int FWake[2] = {-1, -1};
    std::vector<TPair> FPairs;
    std::atomic<bool> FStop {false};
    std::atomic<bool> FBreak {false};
    std::thread FThread;
};

// The connection breaking as the program writes (the server gone after the
// program waited for room to write, before its write) ends it as the server
// going away does, not by the signal for a write without a reader.
TEST(Program, AConnectionThatBreaksUnderAWriteEndsItWithoutACrash)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "no xdotool";
    QProcess server;
    QByteArray display;
    if (!startServer(server, display))
        GTEST_SKIP() << "no Xvfb";
    TBreakableDisplay between(display);
    ASSERT_FALSE(between.Display().isEmpty()) << "no free display to stand between";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess program;
    // What stands between passes the bytes of the conversation only, not
    // the descriptors of shared images the server hands over beside them.
    QProcessEnvironment programEnv = QProcessEnvironment::systemEnvironment();
    programEnv.insert(QStringLiteral("QT_XCB_NO_MITSHM"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(startProgram(program, home, between.Display(), programEnv));
    between.Break();
    // The user goes on: the pointer moves over the window and the window is
    // resized, so the program draws and writes.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(display));
    for (int i = 0; i < 50 && !program.waitForFinished(200); ++i) {
        QProcess user;
        user.setProcessEnvironment(env);
        user.start(xdotool, {QStringLiteral("mousemove"), QString::number(150 + 37 * (i % 16)),
                             QString::number(100 + 23 * (i % 8)), QStringLiteral("search"), QStringLiteral("--name"),
                             QStringLiteral("Vorlane"), QStringLiteral("windowsize"), QStringLiteral("%@"),
                             QString::number(700 + 10 * (i % 10)), QStringLiteral("560")});
        user.waitForFinished(10000);
    }
    ASSERT_TRUE(program.state() == QProcess::NotRunning || program.waitForFinished(60000))
        << "the program went on without its X server";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by signal " << program.exitCode();
}

}  // namespace
