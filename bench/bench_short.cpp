// bench_short - converts short generated files of five kinds (MP4 H.264 +
// AAC, Matroska HEVC + Opus, transport stream MPEG-2 + MP2, AVI MPEG-4 +
// MP3, WebM VP9 + Opus) with the encoder component and with the ffmpeg tool
// on the same options, one conversion a process, and prints the CPU time of
// both and their ratio for each kind, with the median of the ratios. A cost
// the engine pays once a file, which a long file hides, shows here.
//
//   vorlane_bench_short [seconds] [rounds] [target]
//
// 6 s files, 5 rounds and "pal-dvd" unless given. The two sides of a round
// run one right after the other, each first in every other round, and a
// kind's figure is the median of its rounds' own ratios, which steadies it
// on a busy machine. Both sides run one codec thread ("-threads 1" before
// the input and after it). The outputs are compared byte for byte too: the
// engine should write the tool's file, at no more than the tool's CPU time.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/EngineUnits.h"
#include "engine/FFEncode.h"
#include "engine/FFLoad.h"
#include "engine/FFLog.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/Thread.h"

extern char** environ;

namespace {

const char* const InputOptions = "-threads 1";

struct TKind {
    const char* Name;
    const char* File;
    const char* Source;  // the lavfi picture source, its size and rate
    const char* Codecs;  // the generator's codec arguments
};

const TKind kKinds[] = {
    {"MP4 H.264 + AAC", "in.mp4", "testsrc2=s=1280x720:r=25", "-c:v libx264 -preset fast -c:a aac"},
    {"MKV HEVC + Opus", "in.mkv", "testsrc2=s=1280x720:r=24000/1001",
     "-c:v libx265 -preset ultrafast -x265-params log-level=error -c:a libopus"},
    {"TS MPEG-2 + MP2", "in.ts", "testsrc2=s=720x576:r=25", "-c:v mpeg2video -b:v 6M -c:a mp2"},
    {"AVI MPEG-4 + MP3", "in.avi", "testsrc2=s=640x480:r=30000/1001",
     "-c:v mpeg4 -vtag xvid -q:v 4 -c:a libmp3lame"},
    {"WebM VP9 + Opus", "in.webm", "testsrc2=s=640x360:r=30", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -c:a libopus"},
};

struct TMeasure {
    double Cpu = 0;  // s, user + system
    long PeakKiB = 0;
    bool Ok = true;
};

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    for (const QString& w : QString::fromStdString(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(w.toStdString());
    return out;
}

TMeasure run(const std::vector<std::string>& args)
{
    TMeasure m;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        m.Ok = false;
        return m;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m.Cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    m.PeakKiB = usage.ru_maxrss;
    return m;
}

// The child: converts the input to the output in one task.
int engineChild(const QString& input, const QString& output, const QString& outputOptions)
{
    TStartupList engine;
    AddEngineUnits(engine);
    engine.Initialize();
    int result = 1;
    {
        GetLogger()->SetLogLevel(llError);
        TFFEncoder encoder(nullptr);
        if (!encoder.LoadAVLibs(String())) {
            std::fprintf(stderr, "%s\n", encoder.LastError().toUtf8().constData());
        } else {
            TInputOptions in;
            in.Options = InputOptions;
            TOutputOptions out;
            InitOutputOptions(out);
            out.Options = outputOptions.toUtf8();
            const int task = encoder.AddTask(input, &in);
            const bool built = task >= 0 && encoder.SetOutput(task, output, &out) >= 0;
            bool failed = !built;
            bool done = false;
            encoder.OnTerminate = TFFEncoder::TTerminateEvent::FromFunction([&](TObject*, const TTerminateInfo& info) {
                if (info.TaskIndex == -1)
                    done = true;
                else if (info.Failed) {
                    failed = true;
                    std::fprintf(stderr, "%s\n", info.ErrorMessage.toUtf8().constData());
                }
            });
            if (built) {
                encoder.StartTask(1);
                while (!done)
                    CheckSynchronize(100);
            } else {
                std::fprintf(stderr, "%s\n", encoder.LastError().toUtf8().constData());
            }
            result = failed ? 1 : 0;
            encoder.UnloadAVLibs();
        }
    }
    engine.Finalize();
    return result;
}

bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    return fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) && fa.readAll() == fb.readAll();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TStartupScope platform;
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 5 && args[1] == QLatin1String("--engine"))
        return engineChild(args[2], args[3], args[4]);

    const std::string seconds = args.size() >= 2 ? args[1].toStdString() : std::string("6");
    const int rounds = args.size() >= 3 ? std::max(1, args[2].toInt()) : 5;
    const std::string target = args.size() >= 4 ? args[3].toStdString() : std::string("pal-dvd");
    const std::string outputOptions = "-target " + target + " -threads 1";
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    QTemporaryDir dir;
    std::printf("generating %s s files of %zu kinds...\n", seconds.c_str(), std::size(kKinds));
    std::printf("options: input \"%s\", output \"%s\"; %d round(s)\n\n", InputOptions, outputOptions.c_str(), rounds);
    std::printf("  %-18s %10s %10s %8s %10s %8s\n", "", "engine s", "ffmpeg s", "ratio", "extra s", "bytes");

    std::vector<double> kindRatios;
    bool allOk = true;
    for (const TKind& kind : kKinds) {
        const std::string input = QDir(dir.path()).filePath(QString::fromLatin1(kind.File)).toStdString();
        std::vector<std::string> make = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                         std::string(kind.Source) + ":d=" + seconds, "-f", "lavfi", "-i",
                                         "sine=f=440:r=48000:d=" + seconds};
        for (const std::string& w : words(kind.Codecs))
            make.push_back(w);
        make.push_back(input);
        if (!run(make).Ok) {
            std::printf("  %-18s could not be generated\n", kind.Name);
            allOk = false;
            continue;
        }
        const QString engineOut = QDir(dir.path()).filePath(QStringLiteral("engine.mpg"));
        const QString toolOut = QDir(dir.path()).filePath(QStringLiteral("tool.mpg"));
        const std::vector<std::string> engineCommand = {self, "--engine", input, engineOut.toStdString(),
                                                        outputOptions};
        std::vector<std::string> toolCommand = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
        for (const std::string& w : words(InputOptions))
            toolCommand.push_back(w);
        toolCommand.insert(toolCommand.end(), {"-i", input});
        for (const std::string& w : words(outputOptions))
            toolCommand.push_back(w);
        toolCommand.push_back(toolOut.toStdString());

        std::vector<double> ratios, engineCpu, toolCpu;
        bool engineOk = true, toolOk = true;
        for (int r = 0; r < rounds; ++r) {
            TMeasure e, t;
            if (r % 2 == 0) {
                e = run(engineCommand);
                t = run(toolCommand);
            } else {
                t = run(toolCommand);
                e = run(engineCommand);
            }
            engineOk = engineOk && e.Ok;
            toolOk = toolOk && t.Ok;
            engineCpu.push_back(e.Cpu);
            toolCpu.push_back(t.Cpu);
            ratios.push_back(e.Cpu / t.Cpu);
        }
        const double ratio = median(ratios);
        kindRatios.push_back(ratio);
        std::printf("  %-18s %10.3f %10.3f %8.3f %10.3f %8s%s%s\n", kind.Name, median(engineCpu), median(toolCpu), ratio,
                    median(engineCpu) - median(toolCpu), sameBytes(engineOut, toolOut) ? "same" : "DIFFER",
                    engineOk ? "" : "  (the engine failed)", toolOk ? "" : "  (the tool failed)");
        allOk = allOk && engineOk && toolOk;
    }
    if (kindRatios.empty())
        return 1;
    std::printf("\n  engine/tool CPU time, the median of the kinds' own: %.3f (%.3f to %.3f)\n", median(kindRatios),
                *std::min_element(kindRatios.begin(), kindRatios.end()),
                *std::max_element(kindRatios.begin(), kindRatios.end()));
    return allOk ? 0 : 1;
}
