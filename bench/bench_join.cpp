// bench_join - joins generated one-second clips into one NTSC VCD with the
// encoder component (one task, every clip an input of it, the output joining
// them) and with the ffmpeg tool reading the same clips from a list, and
// prints wall time, CPU time, peak memory and the most threads of both, and
// their ratios.
//
//   vorlane_bench_join [clips] [rounds] [container] [decoder threads]
//
// 200 clips, one round, MP4 ("mp4", or "ts" for transport streams, "mkv"
// for Matroska) and the decoders' own choice of threads unless given; a
// number of decoder threads is given to every input on both sides ("-threads
// 1" before each). With several rounds the two sides
// take turns and each figure is the median of its rounds, which steadies
// them on a busy machine; the CPU time is checked by the median of the
// rounds' own ratios. The join should stay within 16 MiB of the tool's
// peak memory and its CPU time, and run no more threads than one
// input's decoders and the encoders need, however many clips there are.
//
// The clips move as a user's do: 640x480 pictures of a moving pattern, coded
// with the H.264 encoder's usual settings (B-frames, so the decoder holds
// pictures back), and a tone. Pictures of one flat colour code to almost
// nothing and cost the decoders, the encoders and the muxer's buffers
// little, which hid the memory a join of moving clips held.
//
// Every measured conversion runs in a child process of its own (the engine in
// a copy of this program), so that both sides are measured the same way:
// wall clock around the child, its CPU time, peak resident size and page
// faults from wait4, and its thread count read from /proc while it runs.
// The page faults count each page the child first touched: unlike the times
// they hardly change with the machine's load, and where a first touch costs
// tens of microseconds (a virtual machine) they are a good part of the CPU
// time, so they tell memory that is held longer than the tool holds it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchEngine.h"

using namespace bench;

namespace {

// One encoder thread on both sides: the decoders take what they take.
const char* const OutputOptions = "-target ntsc-vcd -threads 1";

// The child: joins the clips into the output in one task, each clip read
// with the input options given.
int join(const QStringList& clips, const QString& output, const QString& inputOptions)
{
    return engineChild(
        [&](TFFEncoder& encoder) {
            TOutputOptions out;
            InitOutputOptions(out);
            out.Options = OutputOptions;
            out.Join = true;
            TInputOptions in;
            InitInputOptions(in);
            in.Options = inputOptions.toUtf8();
            // The encoder fills in each input's name; without options the
            // inputs are added as a caller adds them.
            auto options = [&in]() -> PInputOptions {
                in.FileName.clear();
                return in.Options.isEmpty() ? nullptr : &in;
            };
            bool built = encoder.AddTask(clips.front(), options()) == 0;
            for (qsizetype i = 1; built && i < clips.size(); ++i)
                built = encoder.AddInput(0, clips[i], options()) >= 0;
            return built && encoder.SetOutput(0, output, &out) >= 0;
        },
        1);
}

// Clip i's pictures are the moving pattern turned to a hue of its own, its
// tone a pitch of its own; twenty clips come from each run of the tool.
bool makeClips(const QString& dir, int count, const QString& container, QStringList& clips)
{
    for (int first = 0; first < count; first += 20) {
        std::string graph;
        std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
        std::vector<std::string> outputs;
        for (int i = first; i < std::min(count, first + 20); ++i) {
            const std::string k = std::to_string(i - first);
            graph += "testsrc2=s=640x480:r=25:d=1,hue=h=" + std::to_string(7 * i) + "[v" + k + "];sine=f=" +
                     std::to_string(200 + 3 * i) + ":r=48000:d=1[a" + k + "];";
            const QString clip = QDir(dir).filePath(QStringLiteral("clip%1.%2").arg(i).arg(container));
            outputs.insert(outputs.end(), {"-map", "[v" + k + "]", "-map", "[a" + k + "]", "-c:v", "libx264",
                                           "-c:a", "aac", "-threads", "1", clip.toStdString()});
            clips << clip;
        }
        graph.pop_back();
        args.insert(args.end(), {"-filter_complex", graph});
        args.insert(args.end(), outputs.begin(), outputs.end());
        if (!run(args).Ok)
            return false;
    }
    return true;
}

TMeasure median(std::vector<TMeasure> rounds)
{
    TMeasure m;
    auto middle = [&](auto field) {
        std::sort(rounds.begin(), rounds.end(), [&](const TMeasure& a, const TMeasure& b) { return a.*field < b.*field; });
        return rounds[rounds.size() / 2].*field;
    };
    m.Wall = middle(&TMeasure::Wall);
    m.Cpu = middle(&TMeasure::Cpu);
    m.PeakKiB = middle(&TMeasure::PeakKiB);
    m.Faults = middle(&TMeasure::Faults);
    m.Threads = middle(&TMeasure::Threads);
    m.Ok = std::all_of(rounds.begin(), rounds.end(), [](const TMeasure& r) { return r.Ok; });
    return m;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TStartupScope platform;
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 5 && args[1] == QLatin1String("--engine"))
        return join(args.mid(4), args[2], args[3]);

    const int count = args.size() >= 2 ? std::max(2, args[1].toInt()) : 200;
    const int rounds = args.size() >= 3 ? std::max(1, args[2].toInt()) : 1;
    const QString container = args.size() >= 4 ? args[3] : QStringLiteral("mp4");
    const int decoderThreads = args.size() >= 5 ? std::max(1, args[4].toInt()) : 0;
    const std::string inputOptions = decoderThreads > 0 ? "-threads " + std::to_string(decoderThreads) : "";
    QTemporaryDir dir;
    std::printf("generating %d one-second 640x480 H.264 clips in %s...\n", count, container.toUtf8().constData());
    QStringList clips;
    if (!makeClips(dir.path(), count, container, clips)) {
        std::fprintf(stderr, "could not generate the clips\n");
        return 1;
    }
    const QString list = QDir(dir.path()).filePath(QStringLiteral("list.txt"));
    {
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        for (const QString& clip : clips)
            f.write("file '" + clip.toUtf8() + "'\n");
    }
    const std::string engineOut = QDir(dir.path()).filePath(QStringLiteral("engine.mpg")).toStdString();
    const std::string toolOut = QDir(dir.path()).filePath(QStringLiteral("tool.mpg")).toStdString();
    std::vector<std::string> engineCommand = {QCoreApplication::applicationFilePath().toStdString(), "--engine",
                                              engineOut, inputOptions};
    for (const QString& clip : clips)
        engineCommand.push_back(clip.toStdString());
    std::vector<std::string> toolCommand = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    for (const std::string& w : words(inputOptions))
        toolCommand.push_back(w);
    toolCommand.insert(toolCommand.end(), {"-f", "concat", "-safe", "0", "-i", list.toStdString()});
    for (const std::string& w : words(OutputOptions))
        toolCommand.push_back(w);
    toolCommand.push_back(toolOut);
    std::printf("options: inputs \"%s\", output \"%s\"; %d round(s)\n\n", inputOptions.c_str(), OutputOptions,
                rounds);

    // The two sides of a round run one right after the other, each first
    // in every other round, so that a round's ratio is taken at one state of
    // the machine; the median of those ratios is the CPU figure checked.
    std::vector<TMeasure> engineRounds, toolRounds;
    std::vector<double> cpuRatios;
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            engineRounds.push_back(run(engineCommand, true));
            toolRounds.push_back(run(toolCommand, true));
        } else {
            toolRounds.push_back(run(toolCommand, true));
            engineRounds.push_back(run(engineCommand, true));
        }
        cpuRatios.push_back(engineRounds.back().Cpu / toolRounds.back().Cpu);
    }
    std::sort(cpuRatios.begin(), cpuRatios.end());
    const double cpuRatio = cpuRatios[cpuRatios.size() / 2];
    const TMeasure engine = median(engineRounds), tool = median(toolRounds);
    std::printf("%d clips joined\n", count);
    std::printf("  %-22s %10s %10s %8s\n", "", "engine", "ffmpeg", "ratio");
    std::printf("  %-22s %10.2f %10.2f %8.3f\n", "wall time (s)", engine.Wall, tool.Wall, engine.Wall / tool.Wall);
    std::printf("  %-22s %10.2f %10.2f %8.3f\n", "CPU time (s)", engine.Cpu, tool.Cpu, engine.Cpu / tool.Cpu);
    std::printf("  %-22s %10.1f %10.1f %8.3f\n", "peak memory (MiB)", double(engine.PeakKiB) / 1024,
                double(tool.PeakKiB) / 1024, double(engine.PeakKiB) / double(tool.PeakKiB));
    std::printf("  %-22s %10ld %10ld %8.3f\n", "page faults", engine.Faults, tool.Faults,
                double(engine.Faults) / double(tool.Faults));
    std::printf("  %-22s %10d %10d\n", "threads at most", engine.Threads, tool.Threads);
    std::printf("  CPU time ratio, the median of the rounds' own: %.3f (%.3f to %.3f)\n", cpuRatio,
                cpuRatios.front(), cpuRatios.back());
    std::printf("  memory %s 16 MiB of the tool's, CPU time %s the tool's\n",
                engine.PeakKiB - tool.PeakKiB <= 16 * 1024 ? "within" : "NOT within",
                cpuRatio <= 1.0 ? "within" : "NOT within");
    if (!engine.Ok || !tool.Ok)
        std::printf("  (a conversion failed: engine %s, ffmpeg %s)\n", engine.Ok ? "ok" : "FAILED",
                    tool.Ok ? "ok" : "FAILED");
    return engine.Ok && tool.Ok ? 0 : 1;
}
