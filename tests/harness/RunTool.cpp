#include "tests/harness/RunTool.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorlane::test {

// The tool is started with posix_spawn and not through QProcess. Qt starts
// its child with the parent's memory shared until the child replaces
// itself; the thread checker takes that child for a fork of a threaded
// process and switches its checks off for it, on the thread state it
// shares with the starting thread. From then on it no longer sees that
// thread's locks and reports the code the thread runs next as racing.
TToolRun RunTool(const QString& program, const QStringList& arguments, QProcess::ProcessChannelMode channels,
                 const QProcessEnvironment& environment, int timeoutMs)
{
    TToolRun run;
    std::vector<QByteArray> argBytes{program.toLocal8Bit()};
    for (const QString& argument : arguments)
        argBytes.push_back(argument.toLocal8Bit());
    std::vector<QByteArray> envBytes;
    for (const QString& entry : environment.toStringList())
        envBytes.push_back(entry.toLocal8Bit());
    std::vector<char*> argv, envp;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray& e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (channels == QProcess::MergedChannels)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }

    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    char buffer[65536];
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd ready{out[0], POLLIN, 0};
        const int n = poll(&ready, 1, int(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            continue;
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        run.Output.append(buffer, qsizetype(got));
    }
    close(out[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.Finished = !timedOut;
    // A program that could not be found or started exits 127 from the child.
    if (run.Finished && WIFEXITED(status))
        run.ExitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace vorlane::test
