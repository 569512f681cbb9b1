// What the benchmarks that set the encoder component against the ffmpeg tool
// share: the child process that runs the encoder to its end, the measuring of
// a child process from wait4, and the comparisons of their outputs.
#pragma once
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineUnits.h"
#include "engine/FFEncode.h"
#include "engine/FFLoad.h"
#include "engine/FFLog.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/Thread.h"

extern char** environ;

namespace bench {

// The engine's units, started for the scope's life with only errors logged;
// an encoder declared after it is gone before the units finish.
class EngineScope {
public:
    EngineScope()
    {
        AddEngineUnits(Units);
        Units.Initialize();
        GetLogger()->SetLogLevel(llError);
    }
    ~EngineScope() { Units.Finalize(); }
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

private:
    TStartupList Units;
};

// Loads the libraries, saying why on stderr when they do not load.
inline bool loadLibraries(TFFEncoder& encoder)
{
    if (encoder.LoadAVLibs(String()))
        return true;
    std::fprintf(stderr, "%s\n", encoder.LastError().toUtf8().constData());
    return false;
}

// The child's work: `build` queues the tasks, which then run on `threads`
// threads to their end. Exits 1 when the queue could not be built or a task
// failed, saying why on stderr.
inline int engineChild(const std::function<bool(TFFEncoder&)>& build, int threads)
{
    const EngineScope units;
    TFFEncoder encoder(nullptr);
    if (!loadLibraries(encoder))
        return 1;
    const bool built = build(encoder);
    bool failed = !built;
    bool done = false;
    encoder.OnTerminate = TFFEncoder::TTerminateEvent::FromFunction([&](TObject*, const TTerminateInfo& info) {
        if (info.TaskIndex == -1)
            done = true;
        else if (info.Failed) {
            failed = true;
            std::fprintf(stderr, "task %d: %s\n", info.TaskIndex, info.ErrorMessage.toUtf8().constData());
        }
    });
    if (built) {
        encoder.StartTask(threads);
        while (!done)
            CheckSynchronize(100);
    } else {
        std::fprintf(stderr, "%s\n", encoder.LastError().toUtf8().constData());
    }
    // The libraries stay loaded to the end, where the units let them go, as
    // the program does.
    return failed ? 1 : 0;
}

// What one child process (or several run at once: summed) cost.
struct TMeasure {
    double Wall = 0;   // s
    double Cpu = 0;    // s, user + system
    long PeakKiB = 0;
    long Faults = 0;   // minor page faults: pages first touched
    int Threads = 0;   // the most the child ran at once, when watched
    bool Ok = true;
};

inline double cpuSeconds(const rusage& usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The command's words, split at white space.
inline std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

// Starts the command, found on PATH, its standard error written to
// errorFile when one is given; -1 when it could not start.
inline pid_t spawn(const std::vector<std::string>& args, const char* errorFile = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (errorFile != nullptr)
        posix_spawn_file_actions_addopen(&files, 2, errorFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    return started ? pid : -1;
}

inline int threadsOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::atoi(line.c_str() + 8);
    return 0;
}

// Waits for the child and adds its figures to `m`; with `watchThreads` it
// looks at the child's threads meanwhile.
inline void waitFor(pid_t pid, TMeasure& m, bool watchThreads = false)
{
    int status = 0;
    rusage usage{};
    if (watchThreads) {
        while (wait4(pid, &status, WNOHANG, &usage) == 0) {
            m.Threads = std::max(m.Threads, threadsOf(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } else {
        wait4(pid, &status, 0, &usage);
    }
    m.Ok = m.Ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m.Cpu += cpuSeconds(usage);
    m.PeakKiB += usage.ru_maxrss;
    m.Faults += usage.ru_minflt;
}

// Runs the commands at the same time and waits for all of them.
inline TMeasure runAll(const std::vector<std::vector<std::string>>& commands, bool watchThreads = false)
{
    TMeasure m;
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (const auto& c : commands)
        pids.push_back(spawn(c));
    for (pid_t pid : pids) {
        if (pid < 0)
            m.Ok = false;
        else
            waitFor(pid, m, watchThreads);
    }
    m.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return m;
}

inline TMeasure run(const std::vector<std::string>& command, bool watchThreads = false)
{
    return runAll({command}, watchThreads);
}

// The instructions the command executes, in all its threads, counted by
// valgrind's callgrind: the same figure on a quiet machine and a busy one,
// where CPU time moves by more than the differences it should show. The
// kernel's work for the process (mapping its libraries, first touches of
// its pages) is not in it. 0 when valgrind is missing or the command failed.
inline long long instructionsOf(const std::vector<std::string>& command, const std::string& report)
{
    std::vector<std::string> args = {"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"};
    args.insert(args.end(), command.begin(), command.end());
    const pid_t pid = spawn(args, report.c_str());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    // "==PID== Collected : N"
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("Collected : ");
        if (at != std::string::npos)
            return std::atoll(line.c_str() + at + 12);
    }
    return 0;
}

// False too when either file cannot be read: a missing output is no match.
inline bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    return fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) && fa.readAll() == fb.readAll();
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench
