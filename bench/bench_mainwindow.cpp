// bench_mainwindow - 1,000 tiny jobs through the main window on the offscreen
// platform, as a user would run them: the files are chosen in the open
// dialog, the options dialog is answered with OK, Convert is pressed and the
// event loop runs until the run has ended.
//
// Prints the time from the options dialog's OK until every file has its row,
// and until every file has been read and its row completed, the longest
// stall of the event loop while they are listed (and the CPU time the main
// thread and the reading threads spent on it), the time from the final record to an idle event
// loop, the longest stall of the event loop during the run (a 1 ms timer's
// largest gap) and where its time went: the main thread running, waiting
// for a CPU (ready, but others ran: the machine's load is printed beside)
// or blocked (a lock, the disk); the same split over all the stalls; the
// longest the main thread worked between two ticks (its own work, whatever
// the load); the main thread's CPU time during the run, before the tasks
// started (the jobs handed over) and the part of it the terminate records'
// handling took, and that share less what the bench's own 1 ms pulse costs
// an idle main thread, the time of Clear All, and the resident memory
// before, during and after.
//
//   vorlane_bench_mainwindow [jobs] [threads]     (defaults 1000 and 4)
//
// VORLANE_BENCH_BUSY=<n> starts n busy processes (each spinning on a core)
// beside the bench for the listing and the run, and ends them after.
// VORLANE_BENCH_PRINT_LOG prints the log's lines of the measured run.
// VORLANE_BENCH_STALLS lists the stalls over 50 ms (over 30 ms while listing); VORLANE_BENCH_LIST_ONLY
// stops after the listing; VORLANE_BENCH_WORK_STACKS=<ms> prints where the
// main thread was, every 5 ms of its CPU time, once it had worked that long
// between two ticks of the loop during the run.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmapCache>
#include <QTimer>

#include <QProcess>

#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <mcheck.h>
#include <pthread.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/resource.h>
#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#endif
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cxxabi.h>
#include <map>
#include <optional>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "BenchMainWindow.h"

namespace {

qint64 threadCpuNs();

// Stands between the encoder and the window to time the final record, and
// what the window's handling of the records costs the main thread.
class TerminateTap : public TObject {
public:
    TCustomEncoder::TTerminateEvent Inner;
    QElapsedTimer* Clock = nullptr;
    qint64 FinalAt = -1;
    int Records = 0;
    qint64 HandlerWallNs = 0, HandlerCpuNs = 0, LongestHandlerNs = 0;
    void Terminate(TObject* Sender, const TTerminateInfo& Info)
    {
        ++Records;
        if (Info.TaskIndex < 0)
            FinalAt = Clock->nsecsElapsed();
        const qint64 wall = Clock->nsecsElapsed(), cpu = threadCpuNs();
        Inner(Sender, Info);
        const qint64 took = Clock->nsecsElapsed() - wall;
        HandlerWallNs += took;
        HandlerCpuNs += threadCpuNs() - cpu;
        LongestHandlerNs = std::max(LongestHandlerNs, took);
    }
};

// The calling thread's waits: those it chose (a lock, a condition, the
// event loop's sleep) and those the machine imposed (preempted by others).
struct Switches {
    long Waited = 0, Preempted = 0;
};

Switches threadSwitches()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return {u.ru_nvcsw, u.ru_nivcsw};
}

// The calling thread's time on a CPU and its time ready to run but waiting
// for one (preempted, or woken while others ran), from the scheduler.
struct SchedTimes {
    qint64 Ran = 0, Waited = 0;  // ns
};

// Kept open by the caller: the main thread reads it at every tick.
SchedTimes threadSchedTimes(QFile& file)
{
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    file.seek(0);
    char line[128] = {};
    const qint64 n = file.read(line, sizeof line - 1);
    long long ran = 0, waited = 0;
    if (n <= 0 || std::sscanf(line, "%lld %lld", &ran, &waited) != 2)
        return {};
    return {ran, waited};
}

double loadAverage()
{
    double load[1] = {-1};
    getloadavg(load, 1);
    return load[0];
}

qint64 processCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void leakCheck()
{
#if __has_include(<valgrind/memcheck.h>)
    VALGRIND_DO_ADDED_LEAK_CHECK;
#endif
}

// Bytes the program holds on the heap, whatever the allocator keeps besides.
long heapKiB()
{
    return long(mallinfo2().uordblks / 1024);
}

long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Where the main thread's long pieces of work are: a watching thread reads
// the main thread's CPU clock, and once it has worked past the threshold
// since the loop's last tick, it signals the main thread every 5 ms of its
// CPU time; the handler keeps the stack. The stacks are printed after the
// run, named by the symbol tables (dladdr) or by addr2line.
class WorkSampler {
public:
    struct Sample {
        qint64 TickAt = 0;   // ns after Convert: the tick the work followed
        qint64 WorkNs = 0;   // the main thread's CPU time since that tick
        int Depth = 0;
        void* Frames[48] = {};
    };

    explicit WorkSampler(qint64 thresholdNs) : FThreshold(thresholdNs)
    {
        FMain = pthread_self();
        pthread_getcpuclockid(FMain, &FMainClock);
        void* prime[4];
        backtrace(prime, 4);  // loads the unwinder outside a signal handler
        self = this;
        struct sigaction sa {};
        sa.sa_handler = &WorkSampler::onSignal;
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGPROF, &sa, nullptr);
        FWatcher = std::thread([this] { watch(); });
    }
    ~WorkSampler() { Stop(); }
    void Stop()
    {
        if (!FWatcher.joinable())
            return;
        FStop = true;
        FWatcher.join();
        signal(SIGPROF, SIG_IGN);
        self = nullptr;
    }
    // Called by the loop's pulse at every tick.
    void Tick(qint64 at, qint64 cpu)
    {
        FTickAt.store(at);
        FTickCpu.store(cpu);
    }
    void Print() const
    {
        const int n = std::min(FCount.load(), int(kSamples));
        std::map<void*, std::string> names;
        qint64 lastTick = -1;
        for (int i = 0; i < n; ++i) {
            const Sample& s = FSamples[size_t(i)];
            if (s.TickAt != lastTick)
                std::printf("main-thread work from %.3f s after Convert:\n", s.TickAt / 1e9);
            lastTick = s.TickAt;
            std::printf("  after %.1f ms of CPU time:\n", s.WorkNs / 1e6);
            // The handler's own frames and the signal trampoline first.
            for (int f = 2; f < s.Depth; ++f) {
                auto [it, added] = names.try_emplace(s.Frames[f]);
                if (added)
                    it->second = symbolName(s.Frames[f]);
                std::printf("    %s\n", it->second.c_str());
            }
        }
        if (FCount.load() > kSamples)
            std::printf("(%d samples more were not kept)\n", FCount.load() - kSamples);
    }

private:
    static constexpr int kSamples = 4000;
    static inline WorkSampler* self = nullptr;

    static void onSignal(int)
    {
        WorkSampler* s = self;
        if (s == nullptr)
            return;
        const int i = s->FCount.fetch_add(1);
        if (i >= kSamples)
            return;
        Sample& out = s->FSamples[size_t(i)];
        out.TickAt = s->FSignalTickAt.load();
        out.WorkNs = s->FSignalWork.load();
        out.Depth = backtrace(out.Frames, 48);
    }

    qint64 mainCpu() const
    {
        timespec t{};
        clock_gettime(FMainClock, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }

    void watch()
    {
        qint64 sampledTick = -1, nextAt = 0;
        while (!FStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const qint64 tick = FTickAt.load(), work = mainCpu() - FTickCpu.load();
            if (tick != sampledTick) {
                sampledTick = tick;
                nextAt = FThreshold;
            }
            if (work < nextAt)
                continue;
            nextAt = work + 5'000'000;
            FSignalTickAt.store(tick);
            FSignalWork.store(work);
            pthread_kill(FMain, SIGPROF);
        }
    }

    static std::string symbolName(void* address)
    {
        Dl_info info{};
        if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
            return "?";
        const auto offset = quintptr(address) - quintptr(info.dli_fbase) - 1;  // the call, not the return
        QProcess p;
        p.start(QStringLiteral("addr2line"), {QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"),
                                              QString::fromLocal8Bit(info.dli_fname),
                                              QStringLiteral("0x%1").arg(offset, 0, 16)});
        p.waitForFinished(10000);
        const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
        std::string name = lines.value(0).toStdString();
        if ((name.empty() || name == "??") && info.dli_sname != nullptr) {
            int status = 0;
            char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
            std::free(demangled);
        }
        const QByteArray where = lines.value(1).split('/').last();
        return name + "  [" + (where.startsWith("??") ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName().toStdString()
                                                        : where.toStdString()) + "]";
    }

    qint64 FThreshold;
    pthread_t FMain{};
    clockid_t FMainClock{};
    std::atomic<qint64> FTickAt{0}, FTickCpu{0}, FSignalTickAt{0}, FSignalWork{0};
    std::atomic<int> FCount{0};
    std::atomic<bool> FStop{false};
    std::vector<Sample> FSamples = std::vector<Sample>(kSamples);
    std::thread FWatcher;
};

// Processes that keep a core busy each, as other work on the machine
// does, ended with the object. Each is the bench's own program started
// anew to spin: a forked copy would share the bench's memory copy-on-write,
// and every page the window's thread then wrote would first be copied, a
// cost no other program on the machine puts on it.
class BusyProcesses {
public:
    explicit BusyProcesses(int count)
    {
        char self[] = "/proc/self/exe";
        char spin[] = "--spin";
        char* const args[] = {self, spin, nullptr};
        for (int i = 0; i < count; ++i) {
            pid_t pid = 0;
            if (posix_spawn(&pid, self, nullptr, nullptr, args, environ) == 0)
                FChildren.push_back(pid);
        }
    }
    ~BusyProcesses()
    {
        for (const pid_t pid : FChildren)
            kill(pid, SIGKILL);
        for (const pid_t pid : FChildren)
            waitpid(pid, nullptr, 0);
    }
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;
    int Count() const { return int(FChildren.size()); }

private:
    std::vector<pid_t> FChildren;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--spin") == 0) {
        volatile unsigned long spin = 0;
        for (;;)
            spin = spin + 1;
    }
    const int jobs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int threads = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 4) : 4;
    bench::BenchMainWindow program(argc, argv);
    if (!program.Valid())
        return 1;
    TApplication& application = program.Application();
    bench::BenchDialogs& dialogs = program.Dialogs;
    const QString clip = program.Home() + QStringLiteral("/in/clip.avi");
    if (!bench::MakeClip(clip, QStringLiteral("64x48"), 0.2, QStringLiteral("mp2"), 22050)) {
        std::fprintf(stderr, "the ffmpeg tool could not make the clip\n");
        return 1;
    }
    for (int i = 0; i < jobs; ++i) {
        const QString copy = program.Home() + QStringLiteral("/in/c%1.avi").arg(i, 4, 10, QLatin1Char('0'));
        QFile::copy(clip, copy);
        dialogs.Files << copy;
    }
    TfrmMain* frmMain = program.Show();
    // VORLANE_BENCH_WARM_JOBS sets the first run's size (default 5).
    const int warmJobs = std::clamp(qEnvironmentVariableIntValue("VORLANE_BENCH_WARM_JOBS"), 0, jobs) > 0
                             ? std::clamp(qEnvironmentVariableIntValue("VORLANE_BENCH_WARM_JOBS"), 1, jobs)
                             : 5;
    // A first small run and Clear All, with the log emptied after it: what
    // the libraries and the window keep for good is made then, so the heap
    // after the measured run can be held against this one.
    {
        const QStringList all = dialogs.Files;
        dialogs.Files = all.mid(0, warmJobs);
        program.AddFiles();
        dialogs.Files = all;
        frmMain->ThreadCount = threads;
        frmMain->bStartClick(frmMain->bStart);
        while (frmMain->Converting())
            application.HandleMessage();
        for (int i = 0; i < 20; ++i)
            application.ProcessMessages();
        frmMain->mnuClearClick(frmMain->bRemoveAll);
        frmMain->mmoLog->Lines()->Clear();
        for (int i = 0; i < 20; ++i)
            application.ProcessMessages();
    }
    // Qt's own cache of drawn pictures (bounded by Qt) is not the program's.
    QPixmapCache::clear();
    const long warmHeapKiB = heapKiB();
    // With glibc's malloc debugging preloaded and MALLOC_TRACE set, the
    // measured run's allocations are traced for the mtrace tool.
    const bool trace = std::getenv("MALLOC_TRACE") != nullptr;
    if (trace)
        mtrace();
    // Under valgrind's memcheck: what the measured run adds is listed at its end.
    leakCheck();
    // Started only now: the files and the first run are made without them.
    std::optional<BusyProcesses> busy;
    if (const int n = qEnvironmentVariableIntValue("VORLANE_BENCH_BUSY"); n > 0) {
        std::fflush(stdout);
        busy.emplace(n);
        std::printf("busy processes beside the bench: %d\n", busy->Count());
    }
    const long startKiB = residentKiB();
    const long startHeapKiB = heapKiB();
    const long startLogKiB = long(frmMain->mmoLog->Text().size() * 2 / 1024);

    // The loop's pulse while the files are listed: a 1 ms timer's largest
    // gap, and when the first row and the last appeared.
    QElapsedTimer addClock;
    qint64 addLastTick = 0, addLongestStall = 0, firstRowAt = -1, allRowsAt = -1, okAt = -1;
    qint64 okCpu = 0, allRowsCpu = 0;  // the main thread's CPU time at OK and when every file was listed
    struct AddStall {
        qint64 From, Length, Cpu;  // ns after OK; Cpu: the main thread's own time in it
        Switches In;               // the main thread's waits in it
    };
    std::vector<AddStall> addStalls;  // over 30 ms
    qint64 addLastCpu = 0, addLongestCpu = 0;
    Switches addLastSwitches;
    QTimer addPulse;
    addPulse.setTimerType(Qt::PreciseTimer);
    QObject::connect(&addPulse, &QTimer::timeout, [&] {
        const qint64 now = addClock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        const Switches switches = threadSwitches();
        if (now - addLastTick > addLongestStall) {
            addLongestStall = now - addLastTick;
            addLongestCpu = cpu - addLastCpu;
        }
        if (okAt >= 0 && now - addLastTick > 30'000'000)
            addStalls.push_back({addLastTick - okAt, now - addLastTick, cpu - addLastCpu,
                                 {switches.Waited - addLastSwitches.Waited, switches.Preempted - addLastSwitches.Preempted}});
        addLastTick = now;
        addLastCpu = cpu;
        addLastSwitches = switches;
        if (firstRowAt < 0 && frmMain->JobCount() > 0)
            firstRowAt = now;
        if (allRowsAt < 0 && frmMain->JobCount() == jobs) {
            allRowsAt = now;
            allRowsCpu = threadCpuNs();
        }
    });
    // The stall counted is the listing's, from the options dialog's OK on.
    program.BeforeOk = [&] {
        addLastTick = okAt = addClock.nsecsElapsed();
        addLastCpu = okCpu = threadCpuNs();
        addLastSwitches = threadSwitches();
        addLongestStall = 0;
    };
    addClock.start();
    const qint64 addCpuStart = threadCpuNs(), addProcessStart = processCpuNs();
    const double addLoad = loadAverage();
    addPulse.start(1);
    program.AddFiles();
    // Every file read and its row complete.
    const double addSeconds = (addClock.nsecsElapsed() - okAt) / 1e9;
    const double addCpuSeconds = (threadCpuNs() - addCpuStart) / 1e9;
    const double addOthersSeconds = (processCpuNs() - addProcessStart) / 1e9 - addCpuSeconds;
    // The pulse's first tick after a listing that held the loop measures it.
    const qint64 ticked = addLastTick;
    while (addLastTick == ticked)
        application.HandleMessage();
    addPulse.stop();
    program.BeforeOk = {};
    if (frmMain->JobCount() != jobs) {
        std::fprintf(stderr, "%d of %d jobs were added\n", frmMain->JobCount(), jobs);
        return 1;
    }
    // Where the listing's stalls went: the main thread working, or off its
    // CPU (waiting, or preempted on a loaded machine).
    const auto printAddStalls = [&](bool each) {
        qint64 length = 0, cpu = 0;
        for (const AddStall& st : addStalls) {
            length += st.Length;
            cpu += st.Cpu;
        }
        std::printf("  the longest stall's own CPU time on the main thread: %.1f ms; %zu stalls over 30 ms, in them "
                    "%.3f s, of which the main thread ran %.3f s\n",
                    addLongestCpu / 1e6, addStalls.size(), length / 1e9, cpu / 1e9);
        if (each)
            for (const AddStall& st : addStalls)
                std::printf("  %.1f ms from %.3f s after OK, %.1f ms of it on the main thread's CPU; %ld waits, %ld "
                            "preemptions\n",
                            st.Length / 1e6, st.From / 1e9, st.Cpu / 1e6, st.In.Waited, st.In.Preempted);
    };
    // VORLANE_BENCH_LIST_ONLY: the listing's figures alone, without the run.
    // The times count from the options dialog's OK.
    const double rowsSeconds = (allRowsAt - okAt) / 1e9, firstRowSeconds = (firstRowAt - okAt) / 1e9;
    if (std::getenv("VORLANE_BENCH_LIST_ONLY") != nullptr) {
        std::printf("jobs %d: every file listed after %.3f s (the first after %.3f s); every file read and its row "
                    "completed after %.2f s (%.2f ms a file); longest event-loop stall while listing: %.1f ms\n",
                    jobs, rowsSeconds, firstRowSeconds, addSeconds, addSeconds * 1000 / jobs, addLongestStall / 1e6);
        std::printf("listing's CPU time: main thread %.2f s (%.3f s from OK until every file was listed), the "
                    "reading threads %.2f s; load average %.1f\n",
                    addCpuSeconds, (allRowsCpu - okCpu) / 1e9, addOthersSeconds, addLoad);
        printAddStalls(true);
        return 0;
    }
    const long listedKiB = residentKiB();
    const long listedHeapKiB = heapKiB();

    QElapsedTimer clock;
    TerminateTap tap;
    tap.Clock = &clock;
    tap.Inner = frmMain->FFEncoder->OnTerminate;
    frmMain->FFEncoder->OnTerminate = TCustomEncoder::TTerminateEvent(&tap, &TerminateTap::Terminate);

    // The loop's pulse: a 1 ms timer whose largest gap is the longest stall.
    qint64 lastTick = 0, longestStall = 0, longestAt = 0, idleFrom = -1;
    struct Stall {
        qint64 Length, At, Cpu;  // ns; Cpu: the main thread's own time in it
        qint64 ReadyWait;        // ns ready to run, waiting for a CPU
        Switches In;             // the main thread's waits in it
        qint64 Blocked() const { return std::max<qint64>(0, Length - Cpu - ReadyWait); }
    };
    std::vector<Stall> stalls;  // over 50 ms
    Stall longest{0, 0, 0, 0, {}};
    qint64 lastCpu = 0, longestWork = 0, longestWorkAt = 0;
    int workOver10 = 0, workOver50 = 0;  // ticks after which the main thread had worked that long (ms)
    QFile schedStat(QStringLiteral("/proc/thread-self/schedstat"));
    SchedTimes lastSched;
    Switches lastSwitches;
    int quietTicks = 0;
    // The jobs are handed to the encoder first; the tasks start after.
    qint64 startedAt = -1, startedCpu = 0;
    std::optional<WorkSampler> sampler;
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 gap = now - lastTick;
        lastTick = now;
        const qint64 cpu = threadCpuNs();
        const qint64 cpuGap = cpu - lastCpu;
        lastCpu = cpu;
        if (sampler)
            sampler->Tick(now, cpu);
        const Switches switches = threadSwitches();
        const Switches in{switches.Waited - lastSwitches.Waited, switches.Preempted - lastSwitches.Preempted};
        lastSwitches = switches;
        const SchedTimes sched = threadSchedTimes(schedStat);
        const qint64 readyWait = sched.Waited - lastSched.Waited;
        lastSched = sched;
        const Stall stall{gap, now - gap, cpuGap, readyWait, in};
        if (gap > longestStall) {
            longestStall = gap;
            longestAt = now - gap;
            longest = stall;
        }
        if (gap > 50'000'000)
            stalls.push_back(stall);
        if (cpuGap > longestWork) {
            longestWork = cpuGap;
            longestWorkAt = now - gap;
        }
        workOver10 += cpuGap > 10'000'000;
        workOver50 += cpuGap > 50'000'000;
        if (startedAt < 0 && frmMain->FFEncoder->Working()) {
            startedAt = now;
            startedCpu = cpu;
        }
        if (tap.FinalAt >= 0) {
            // Idle: the loop answers its timer on time, 20 times in a row.
            if (gap < 5'000'000) {
                if (quietTicks++ == 0)
                    idleFrom = now - gap;
            } else {
                quietTicks = 0;
                idleFrom = -1;
            }
        }
    });
    frmMain->ThreadCount = threads;
    clock.start();
    lastCpu = threadCpuNs();
    lastSwitches = threadSwitches();
    lastSched = threadSchedTimes(schedStat);
    const Switches runSwitchesStart = lastSwitches;
    if (const int ms = qEnvironmentVariableIntValue("VORLANE_BENCH_WORK_STACKS"); ms > 0) {
        sampler.emplace(qint64(ms) * 1'000'000);
        sampler->Tick(0, lastCpu);
    }
    const double runLoadStart = loadAverage();
    const qint64 runCpuStart = lastCpu;
    pulse.start(1);
    frmMain->bStartClick(frmMain->bStart);
    long peakKiB = residentKiB();
    while (tap.FinalAt < 0 || quietTicks < 20) {
        application.HandleMessage();
        if (clock.elapsed() % 500 == 0)
            peakKiB = std::max(peakKiB, residentKiB());
        if (clock.elapsed() > 30 * 60 * 1000) {
            std::fprintf(stderr, "the run did not end\n");
            return 1;
        }
    }
    const qint64 runCpu = threadCpuNs() - runCpuStart;
    const double runWall = clock.nsecsElapsed() / 1e9;
    // What the pulse itself costs the main thread (the loop woken every
    // millisecond, the figures read at each tick): measured for a second on
    // the idle window after the run, busy processes still beside it, so that
    // the program's own share of the run can be told from the bench's.
    const qint64 pulseCpuStart = threadCpuNs();
    QElapsedTimer pulseClock;
    pulseClock.start();
    while (pulseClock.elapsed() < 1000)
        application.HandleMessage();
    const double pulseAndIdleShare = (threadCpuNs() - pulseCpuStart) / double(pulseClock.nsecsElapsed());
    pulse.stop();
    // The idle window's own work over a second, the pulse stopped, is the
    // program's: it is not counted as the pulse's.
    const qint64 idleCpuStart = threadCpuNs();
    pulseClock.restart();
    bool idleDone = false;
    QTimer::singleShot(1000, [&] { idleDone = true; });
    while (!idleDone)
        application.HandleMessage();
    const double idleShare = (threadCpuNs() - idleCpuStart) / double(pulseClock.nsecsElapsed());
    const double pulseShare = std::max(0.0, pulseAndIdleShare - idleShare);
    busy.reset();
    if (sampler)
        sampler->Stop();
    const double runLoadEnd = loadAverage();
    const Switches runEnd = threadSwitches();
    const Switches runSwitches{runEnd.Waited - runSwitchesStart.Waited, runEnd.Preempted - runSwitchesStart.Preempted};
    const double runSeconds = tap.FinalAt / 1e9;
    const double toIdleMs = (idleFrom - tap.FinalAt) / 1e6;
    const long afterRunKiB = residentKiB();
    const long afterRunHeapKiB = heapKiB();
    int done = 0;
    for (int r = 0; r < frmMain->JobCount(); ++r)
        done += frmMain->Jobs(r)->State == 2;

    // VORLANE_BENCH_PRINT_LOG: the log's lines of the measured run.
    if (std::getenv("VORLANE_BENCH_PRINT_LOG") != nullptr)
        std::printf("%s\n", qPrintable(frmMain->mmoLog->Text()));
    QElapsedTimer clearClock;
    clearClock.start();
    frmMain->mnuClearClick(frmMain->bRemoveAll);
    for (int i = 0; i < 20; ++i)
        application.ProcessMessages();
    const double clearMs = clearClock.nsecsElapsed() / 1e6;
    const long clearedKiB = residentKiB();
    const long clearedHeapKiB = heapKiB();
    const long clearedLogKiB = long(frmMain->mmoLog->Text().size() * 2 / 1024);
    const int logLines = frmMain->mmoLog->Lines()->Count();
    malloc_trim(0);
    const long trimmedKiB = residentKiB();
    frmMain->mmoLog->Lines()->Clear();
    for (int i = 0; i < 20; ++i)
        application.ProcessMessages();
    const long noLogHeapKiB = heapKiB();
    QPixmapCache::clear();
    const long noCacheHeapKiB = heapKiB();
    if (trace)
        muntrace();
    leakCheck();

    std::printf("jobs %d (converted %d), threads %d, terminate records %d\n", jobs, done, threads, tap.Records);
    std::printf("adding through the options dialog: every file listed after %.3f s (the first after %.3f s); "
                "every file read and its row completed after %.2f s (%.2f ms a file); longest event-loop stall while "
                "listing: %.1f ms\n",
                rowsSeconds, firstRowSeconds, addSeconds, addSeconds * 1000 / jobs, addLongestStall / 1e6);
    std::printf("listing's CPU time: main thread %.2f s (%.3f s from OK until every file was listed), the reading "
                "threads %.2f s; load average %.1f\n",
                addCpuSeconds, (allRowsCpu - okCpu) / 1e9, addOthersSeconds, addLoad);
    printAddStalls(std::getenv("VORLANE_BENCH_STALLS") != nullptr);
    std::printf("run to the final record: %.2f s\n", runSeconds);
    std::printf("final record to an idle event loop: %.1f ms\n", toIdleMs);
    std::printf("longest event-loop stall during the run: %.1f ms, from %.2f s after Convert: the main thread ran "
                "%.1f ms, waited for a CPU %.1f ms, was blocked %.1f ms\n",
                longestStall / 1e6, longestAt / 1e9, longest.Cpu / 1e6, longest.ReadyWait / 1e6,
                longest.Blocked() / 1e6);
    std::printf("event-loop stalls over 50 ms: %zu\n", stalls.size());
    // Where the stalls' time went: the main thread working, ready but
    // waiting for a CPU (others ran: the machine's load), or blocked (a
    // lock, the disk).
    qint64 stalledNs = 0, stalledCpuNs = 0, stalledReadyNs = 0, stalledBlockedNs = 0;
    for (const Stall& st : stalls) {
        stalledNs += st.Length;
        stalledCpuNs += st.Cpu;
        stalledReadyNs += st.ReadyWait;
        stalledBlockedNs += st.Blocked();
    }
    std::printf("  in them %.2f s: the main thread ran %.2f s, waited for a CPU %.2f s, was blocked %.2f s\n",
                stalledNs / 1e9, stalledCpuNs / 1e9, stalledReadyNs / 1e9, stalledBlockedNs / 1e9);
    // The program's own share, whatever the machine's load: the longest the
    // main thread worked without the loop coming round.
    std::printf("longest main-thread work between two ticks of the loop: %.1f ms of CPU time, from %.2f s after "
                "Convert; ticks after more than 10 ms of it: %d, more than 50 ms: %d\n",
                longestWork / 1e6, longestWorkAt / 1e9, workOver10, workOver50);
    if (startedAt >= 0)
        std::printf("the jobs handed to the encoder in %.2f s (main thread's CPU time %.2f s)\n", startedAt / 1e9,
                    (startedCpu - runCpuStart) / 1e9);
    std::printf("main thread's CPU time during the run: %.2f s of %.2f s (%.1f ms a second); handling the %d "
                "terminate records: %.2f s of CPU time, %.2f s in all, the longest %.1f ms\n",
                runCpu / 1e9, runWall, runCpu / 1e6 / runWall, tap.Records, tap.HandlerCpuNs / 1e9,
                tap.HandlerWallNs / 1e9, tap.LongestHandlerNs / 1e6);
    std::printf("  the bench's 1 ms pulse alone costs the idle main thread %.1f ms a second (the idle window "
                "itself %.1f): the program's own share of the run, the pulse's taken away, %.1f %%\n",
                pulseShare * 1e3, idleShare * 1e3, std::max(0.0, runCpu / 1e9 - pulseShare * runWall) / runWall * 100);
    std::printf("main thread's waits during the run: %ld chosen (locks, the loop's sleep), %ld preempted; load "
                "average %.1f at Convert, %.1f at the end\n",
                runSwitches.Waited, runSwitches.Preempted, runLoadStart, runLoadEnd);
    if (std::getenv("VORLANE_BENCH_STALLS") != nullptr)
        for (const Stall& st : stalls)
            std::printf("  %.1f ms from %.2f s: ran %.1f ms, waited for a CPU %.1f ms, blocked %.1f ms; %ld waits, %ld "
                        "preemptions\n",
                        st.Length / 1e6, st.At / 1e9, st.Cpu / 1e6, st.ReadyWait / 1e6, st.Blocked() / 1e6,
                        st.In.Waited, st.In.Preempted);
    if (sampler)
        sampler->Print();
    std::printf("Clear All: %.1f ms, %d rows left\n", clearMs, frmMain->JobCount());
    std::printf("resident KiB: start %ld, listed %ld, peak %ld, after the run %ld, after Clear All %ld, "
                "after returning free memory to the system %ld\n",
                startKiB, listedKiB, peakKiB, afterRunKiB, clearedKiB, trimmedKiB);
    std::printf("heap in use KiB: start %ld, listed %ld, after the run %ld, after Clear All %ld; the log's text grew "
                "from %ld to %ld KiB (%d lines)\n",
                startHeapKiB, listedHeapKiB, afterRunHeapKiB, clearedHeapKiB, startLogKiB, clearedLogKiB, logLines);
    std::printf("heap in use with the log and Qt's picture cache emptied: %ld KiB after a %d-job run and Clear All, "
                "%ld KiB after the measured run and Clear All (%ld KiB before emptying the cache)\n",
                warmHeapKiB, warmJobs, noCacheHeapKiB, noLogHeapKiB);
    std::printf("after Clear All: %d jobs, %d tasks, %d rows\n", frmMain->JobCount(), frmMain->FFEncoder->TaskCount(),
                frmMain->lvFilesTableView1->DataController()->GetRecordCount());
    return 0;
}
