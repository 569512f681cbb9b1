// bench_dvd - converts a generated 30 s 720p clip to PAL DVD with the encoder
// component and with the ffmpeg tool on the same options, and prints wall
// time, CPU time and peak memory of both, and their ratios.
//
//   vorlane_bench_dvd [rate]
//
// The clip has 25 pictures a second unless a rate is given ("30000/1001",
// "10"): then each conversion also changes the rate, dropping or repeating
// pictures.
//
// Every measured conversion runs in a child process of its own (the engine in
// a copy of this program), so that both sides are measured the same way:
// wall clock around the child, its CPU time and peak resident size from wait4.
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchEngine.h"

using namespace bench;

namespace {

// The options of both sides; one codec thread each, so that the comparison
// shows the pipeline's own cost, not the scheduling of codec threads.
const char* const InputOptions = "-threads 1";
const char* const OutputOptions = "-target pal-dvd -an -threads 1";

std::vector<std::string> toolCommand(const std::string& input, const std::string& output)
{
    std::vector<std::string> c = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    for (const std::string& w : words(InputOptions))
        c.push_back(w);
    c.insert(c.end(), {"-i", input});
    for (const std::string& w : words(OutputOptions))
        c.push_back(w);
    c.push_back(output);
    return c;
}

// The child: converts input to each output, one task per output, all at once.
int convert(const QString& input, const QStringList& outputs)
{
    return engineChild(
        [&](TFFEncoder& encoder) {
            bool built = true;
            for (const QString& output : outputs) {
                TInputOptions in;
                in.Options = InputOptions;
                TOutputOptions out;
                out.Options = OutputOptions;
                const int task = encoder.AddTask(input, &in);
                built = built && task >= 0 && encoder.SetOutput(task, output, &out) >= 0;
            }
            return built;
        },
        int(outputs.size()));
}

void print(const char* title, const TMeasure& engine, const TMeasure& tool)
{
    std::printf("%s\n", title);
    std::printf("  %-22s %10s %10s %8s\n", "", "engine", "ffmpeg", "ratio");
    std::printf("  %-22s %10.2f %10.2f %8.3f\n", "wall time (s)", engine.Wall, tool.Wall, engine.Wall / tool.Wall);
    std::printf("  %-22s %10.2f %10.2f %8.3f\n", "CPU time (s)", engine.Cpu, tool.Cpu, engine.Cpu / tool.Cpu);
    std::printf("  %-22s %10.1f %10.1f %8.3f\n", "peak memory (MiB)", double(engine.PeakKiB) / 1024,
                double(tool.PeakKiB) / 1024, double(engine.PeakKiB) / double(tool.PeakKiB));
    if (!engine.Ok || !tool.Ok)
        std::printf("  (a conversion failed: engine %s, ffmpeg %s)\n", engine.Ok ? "ok" : "FAILED",
                    tool.Ok ? "ok" : "FAILED");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TStartupScope platform;
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--engine"))
        return convert(args[2], args.mid(3));

    const std::string rate = args.size() >= 2 ? args[1].toStdString() : std::string("25");
    QTemporaryDir dir;
    const std::string clip = QDir(dir.path()).filePath(QStringLiteral("clip720.mp4")).toStdString();
    std::printf("generating a 30 s 1280x720 H.264 clip at %s pictures a second...\n", rate.c_str());
    const TMeasure made = runAll({{"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                   "testsrc2=size=1280x720:rate=" + rate + ":duration=30", "-f", "lavfi", "-i",
                                   "sine=frequency=440:sample_rate=48000:duration=30", "-c:v", "libx264", "-preset",
                                   "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip}});
    if (!made.Ok) {
        std::fprintf(stderr, "could not generate the clip\n");
        return 1;
    }
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    auto out = [&](const char* side, int i) {
        return QDir(dir.path()).filePath(QStringLiteral("%1%2.mpg").arg(QLatin1String(side)).arg(i)).toStdString();
    };
    std::printf("options: input \"%s\", output \"%s\"\n\n", InputOptions, OutputOptions);

    const TMeasure engine1 = runAll({{self, "--engine", clip, out("e", 0)}});
    const TMeasure tool1 = runAll({toolCommand(clip, out("t", 0))});
    print("one conversion", engine1, tool1);

    std::vector<std::string> engine4 = {self, "--engine", clip};
    std::vector<std::vector<std::string>> tools4;
    for (int i = 0; i < 4; ++i) {
        engine4.push_back(out("e", i + 1));
        tools4.push_back(toolCommand(clip, out("t", i + 1)));
    }
    const TMeasure engineFour = runAll({engine4});
    const TMeasure toolFour = runAll(tools4);
    print("\nfour conversions: four tasks on four threads, four tool processes at once", engineFour, toolFour);
    return engine1.Ok && tool1.Ok && engineFour.Ok && toolFour.Ok ? 0 : 1;
}
