// bench_queue - queues 2,000 generated three-second clips (hard links of one
// clip) as tasks of one encoder, converts them on four threads, and prints
// the time to queue them, the wall time of the run, the peak memory of the
// process and the memory each queued task holds. Then the ffmpeg tool
// converts the same clips with the same options, one process per clip and
// as many at once as the engine had threads, and the engine's wall time and
// CPU time are printed as fractions of the tool's, with the outputs compared
// byte for byte.
//
// Usage: vorlane_bench_queue [task count] [thread count] [output options] [engine]
//   output options default to "-target pal-vcd" (the program's defaults: no
//   -threads); "engine" as the fourth word leaves the tool's run out.
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchEngine.h"

using namespace bench;

namespace {

const char* const DefaultOutputOptions = "-target pal-vcd";

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Resident memory now, in KiB.
long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Heap bytes in use now.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return bench::cpuSeconds(usage);
}

// The tool: one process per input, at most `atOnce` at a time. The
// children's CPU time comes from the kernel's accounting of waited-for
// children (their peak memory does not: a child spawned from this process
// is charged this process's peak before it runs the tool).
struct ToolRun {
    double Wall = 0;
    double Cpu = 0;
    int Failed = 0;
};

ToolRun runTool(const QStringList& inputs, const QStringList& outputs, const std::string& options, int atOnce)
{
    ToolRun run;
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    std::set<pid_t> running;
    auto reap = [&] {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid > 0) {
            running.erase(pid);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                ++run.Failed;
        }
    };
    for (int i = 0; i < inputs.size(); ++i) {
        while (int(running.size()) >= atOnce)
            reap();
        std::vector<std::string> args{"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", inputs[i].toStdString()};
        for (const std::string& w : words(options))
            args.push_back(w);
        args.push_back(outputs[i].toStdString());
        const pid_t pid = spawn(args);
        if (pid < 0) {
            ++run.Failed;
            continue;
        }
        running.insert(pid);
    }
    while (!running.empty())
        reap();
    run.Wall = seconds(start);
    run.Cpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TStartupScope platform;
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 4;
    const std::string outputOptions = argc > 3 ? argv[3] : DefaultOutputOptions;
    const bool withTool = !(argc > 4 && std::string(argv[4]) == "engine");
    if (count <= 0 || threads <= 0) {
        std::fprintf(stderr, "usage: %s [task count] [thread count]\n", argv[0]);
        return 2;
    }

    QTemporaryDir dir;
    const QString clip = QDir(dir.path()).filePath(QStringLiteral("clip.mp4"));
    std::printf("generating a 3 s 320x240 H.264 + AAC clip...\n");
    const std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=3 "
                                "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -c:v libx264 "
                                "-preset veryfast -pix_fmt yuv420p -c:a aac -shortest '" +
                                clip.toStdString() + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "could not generate the clip\n");
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const QString link = QDir(dir.path()).filePath(QStringLiteral("in%1.mp4").arg(i));
        if (::link(clip.toUtf8().constData(), link.toUtf8().constData()) != 0) {
            std::fprintf(stderr, "could not link %s\n", link.toUtf8().constData());
            return 1;
        }
    }

    const EngineScope units;
    int result = 1;
    {
        TFFEncoder encoder(nullptr);
        if (!loadLibraries(encoder))
            return 1;
        // One task first, so that what the libraries set up once is not
        // counted against the queue.
        const double cpuStart = cpuSeconds(RUSAGE_SELF);
        const auto queueStart = std::chrono::steady_clock::now();
        bool built = true;
        long residentBefore = 0;
        size_t heapBefore = 0;
        int descriptorsBefore = 0;
        for (int i = 0; i < count && built; ++i) {
            const QString input = QDir(dir.path()).filePath(QStringLiteral("in%1.mp4").arg(i));
            const QString output = QDir(dir.path()).filePath(QStringLiteral("out%1.mpg").arg(i));
            TOutputOptions out;
            out.Options = AnsiString(outputOptions.c_str());
            const int task = encoder.AddTask(input);
            built = task >= 0 && encoder.SetOutput(task, output, &out) >= 0;
            if (i == 0) {
                malloc_trim(0);
                residentBefore = residentKiB();
                heapBefore = heapInUse();
                descriptorsBefore = openDescriptors();
            }
        }
        if (!built) {
            std::fprintf(stderr, "%s\n", encoder.LastError().toUtf8().constData());
        } else {
            const double queueTime = seconds(queueStart);
            malloc_trim(0);
            const long residentQueued = residentKiB();
            const size_t heapQueued = heapInUse();
            const int descriptorsQueued = openDescriptors();
            int failed = 0;
            bool done = false;
            encoder.OnTerminate = TFFEncoder::TTerminateEvent::FromFunction([&](TObject*, const TTerminateInfo& info) {
                if (info.TaskIndex == -1)
                    done = true;
                else if (info.Failed && ++failed == 1)
                    std::fprintf(stderr, "task %d: %s\n", info.TaskIndex, info.ErrorMessage.toUtf8().constData());
            });
            const auto runStart = std::chrono::steady_clock::now();
            encoder.StartTask(threads);
            while (!done)
                CheckSynchronize(50);
            const double runTime = seconds(runStart);
            const double engineCpu = cpuSeconds(RUSAGE_SELF) - cpuStart;
            malloc_trim(0);
            const long residentEnded = residentKiB();
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const int queued = count - 1;
            std::printf("%d tasks of a 3 s clip, output \"%s\", %d threads\n", count, outputOptions.c_str(), threads);
            std::printf("  queueing (AddTask + SetOutput) %10.2f s  (%.2f ms a task)\n", queueTime,
                        queueTime * 1000 / count);
            std::printf("  converting (wall)              %10.2f s  (%.1f ms a task)\n", runTime, runTime * 1000 / count);
            std::printf("  failed tasks                   %10d\n", failed);
            std::printf("  CPU (queueing and converting)  %10.2f s\n", engineCpu);
            std::printf("  peak memory (resident)         %10.1f MiB\n", double(usage.ru_maxrss) / 1024);
            std::printf("  resident after queueing        %10.1f MiB\n", double(residentQueued) / 1024);
            std::printf("  per queued task: resident      %10.1f KiB\n",
                        double(residentQueued - residentBefore) / queued);
            std::printf("  per queued task: heap in use   %10.1f KiB\n",
                        (double(heapQueued) - double(heapBefore)) / 1024 / queued);
            std::printf("  resident after the run         %10.1f MiB\n", double(residentEnded) / 1024);
            encoder.ClearTasks();
            malloc_trim(0);
            std::printf("  resident after freeing them    %10.1f MiB\n", double(residentKiB()) / 1024);
            std::printf("  descriptors, queue of 1 / all  %6d / %d\n", descriptorsBefore, descriptorsQueued);
            result = failed == 0 ? 0 : 1;
            if (withTool) {
                QStringList inputs, outputs;
                for (int i = 0; i < count; ++i) {
                    inputs << QDir(dir.path()).filePath(QStringLiteral("in%1.mp4").arg(i));
                    outputs << QDir(dir.path()).filePath(QStringLiteral("tool%1.mpg").arg(i));
                }
                const ToolRun tool = runTool(inputs, outputs, outputOptions, threads);
                int differing = 0;
                for (int i = 0; i < count; ++i) {
                    const QString ours = QDir(dir.path()).filePath(QStringLiteral("out%1.mpg").arg(i));
                    differing += sameBytes(ours, outputs[i]) ? 0 : 1;
                }
                const double engineWall = queueTime + runTime;
                std::printf("the tool, one process per clip, %d at once\n", threads);
                std::printf("  wall                           %10.2f s\n", tool.Wall);
                std::printf("  CPU                            %10.2f s\n", tool.Cpu);
                std::printf("  failed processes               %10d\n", tool.Failed);
                std::printf("engine / tool: wall %.3f, CPU %.3f; outputs differing from the tool's: %d of %d\n",
                            engineWall / tool.Wall, engineCpu / tool.Cpu, differing, count);
                if (tool.Failed != 0 || differing != 0)
                    result = 1;
            }
        }
        encoder.ClearTasks();
        encoder.UnloadAVLibs();
    }
    return result;
}
