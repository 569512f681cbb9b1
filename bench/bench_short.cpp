// bench_short - converts short generated files of five kinds (MP4 H.264 +
// AAC, Matroska HEVC + Opus, transport stream MPEG-2 + MP2, AVI MPEG-4 +
// MP3, WebM VP9 + Opus) with the encoder component and with the ffmpeg tool
// on the same options, one conversion a process, and prints the CPU time of
// both and their ratio for each kind, with the median of the ratios. A cost
// the engine pays once a file, which a long file hides, shows here. Then
// the same files converted in one process, as the program converts a list,
// against the tool started for each.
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
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchEngine.h"

using namespace bench;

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

// The child: converts each input to its output, a task each, one task
// after another as a run of the program's job list does.
int convert(const QStringList& inputs, const QStringList& outputs, const QString& outputOptions)
{
    return engineChild(
        [&](TFFEncoder& encoder) {
            TInputOptions in;
            in.Options = InputOptions;
            TOutputOptions out;
            InitOutputOptions(out);
            out.Options = outputOptions.toUtf8();
            for (qsizetype i = 0; i < inputs.size(); ++i) {
                const int task = encoder.AddTask(inputs[i], &in);
                if (task < 0 || encoder.SetOutput(task, outputs[i], &out) < 0)
                    return false;
            }
            return true;
        },
        1);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TStartupScope platform;
    const QStringList args = QCoreApplication::arguments();
    // --engine options input output [input output ...]
    if (args.size() >= 5 && args.size() % 2 == 1 && args[1] == QLatin1String("--engine")) {
        QStringList inputs, outputs;
        for (qsizetype i = 3; i + 1 < args.size(); i += 2) {
            inputs << args[i];
            outputs << args[i + 1];
        }
        return convert(inputs, outputs, args[2]);
    }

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
    std::vector<std::string> sessionInputs;
    // Each kind's two commands, writing outputs of their own, to be counted.
    struct TCounted {
        const char* Name;
        std::vector<std::string> Engine, Tool;
        long long EngineInstructions = 0, ToolInstructions = 0;
    };
    std::vector<TCounted> counted;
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
        sessionInputs.push_back(input);
        const QString engineOut = QDir(dir.path()).filePath(QStringLiteral("engine.mpg"));
        const QString toolOut = QDir(dir.path()).filePath(QStringLiteral("tool.mpg"));
        const std::vector<std::string> engineCommand = {self, "--engine", outputOptions, input,
                                                        engineOut.toStdString()};
        std::vector<std::string> toolCommand = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
        for (const std::string& w : words(InputOptions))
            toolCommand.push_back(w);
        toolCommand.insert(toolCommand.end(), {"-i", input});
        for (const std::string& w : words(outputOptions))
            toolCommand.push_back(w);
        toolCommand.push_back(toolOut.toStdString());
        {
            const std::string base = QDir(dir.path()).filePath(QString::number(counted.size())).toStdString();
            TCounted c{kind.Name, engineCommand, toolCommand};
            c.Engine.back() = base + "-engine.mpg";
            c.Tool.back() = base + "-tool.mpg";
            counted.push_back(std::move(c));
        }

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

    if (std::getenv("VORLANE_BENCH_INSTRUCTIONS") != nullptr) {
        std::vector<std::thread> counting;
        for (size_t k = 0; k < counted.size(); ++k)
            counting.emplace_back([&, k] {
                const std::string base = QDir(dir.path()).filePath(QString::number(k)).toStdString();
                counted[k].EngineInstructions = instructionsOf(counted[k].Engine, base + "-engine.txt");
                counted[k].ToolInstructions = instructionsOf(counted[k].Tool, base + "-tool.txt");
            });
        for (std::thread& t : counting)
            t.join();
        std::printf("\n  %-18s %16s %16s %8s\n", "instructions", "engine", "ffmpeg", "ratio");
        std::vector<double> instructionRatios;
        for (const TCounted& c : counted) {
            if (c.EngineInstructions == 0 || c.ToolInstructions == 0) {
                std::printf("  %-18s could not be counted (is valgrind installed?)\n", c.Name);
                continue;
            }
            const double ratio = double(c.EngineInstructions) / double(c.ToolInstructions);
            instructionRatios.push_back(ratio);
            std::printf("  %-18s %16lld %16lld %8.3f\n", c.Name, c.EngineInstructions, c.ToolInstructions, ratio);
        }
        if (!instructionRatios.empty())
            std::printf("  engine/tool instructions, the median of the kinds': %.3f (%.3f to %.3f)\n",
                        median(instructionRatios),
                        *std::min_element(instructionRatios.begin(), instructionRatios.end()),
                        *std::max_element(instructionRatios.begin(), instructionRatios.end()));
    }

    // As the program converts them: one process, its libraries loaded once,
    // converting every kind's file in turn, against the tool started for
    // each file. A round's two sides run one right after the other.
    std::vector<std::string> sessionCommand = {self, "--engine", outputOptions};
    std::vector<std::vector<std::string>> toolCommands;
    std::vector<std::pair<QString, QString>> outputs;
    for (size_t k = 0; k < sessionInputs.size(); ++k) {
        const QString engineOut = QDir(dir.path()).filePath(QStringLiteral("session%1.mpg").arg(k));
        const QString toolOut = QDir(dir.path()).filePath(QStringLiteral("tool%1.mpg").arg(k));
        sessionCommand.insert(sessionCommand.end(), {sessionInputs[k], engineOut.toStdString()});
        std::vector<std::string> toolCommand = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
        for (const std::string& w : words(InputOptions))
            toolCommand.push_back(w);
        toolCommand.insert(toolCommand.end(), {"-i", sessionInputs[k]});
        for (const std::string& w : words(outputOptions))
            toolCommand.push_back(w);
        toolCommand.push_back(toolOut.toStdString());
        toolCommands.push_back(toolCommand);
        outputs.emplace_back(engineOut, toolOut);
    }
    std::vector<double> sessionRatios, sessionCpu, toolSum;
    bool sessionOk = true;
    for (int r = 0; r < rounds; ++r) {
        TMeasure t;
        const auto runTool = [&] {
            for (const auto& c : toolCommands) {
                const TMeasure m = run(c);
                t.Cpu += m.Cpu;
                t.Ok = t.Ok && m.Ok;
            }
        };
        TMeasure e;
        if (r % 2 == 0) {
            e = run(sessionCommand);
            runTool();
        } else {
            runTool();
            e = run(sessionCommand);
        }
        sessionOk = sessionOk && e.Ok && t.Ok;
        sessionCpu.push_back(e.Cpu);
        toolSum.push_back(t.Cpu);
        sessionRatios.push_back(e.Cpu / t.Cpu);
    }
    const bool sessionSame = std::all_of(outputs.begin(), outputs.end(),
                                         [](const auto& o) { return sameBytes(o.first, o.second); });
    std::printf("\n  the %zu files in one program session: engine %.3f s, the tool %.3f s in %zu processes\n",
                sessionInputs.size(), median(sessionCpu), median(toolSum), sessionInputs.size());
    std::printf("  engine/tool CPU time in a session, the median of the rounds' own: %.3f, bytes %s%s\n",
                median(sessionRatios), sessionSame ? "same" : "DIFFER", sessionOk ? "" : "  (a conversion failed)");
    return allOk && sessionOk ? 0 : 1;
}
