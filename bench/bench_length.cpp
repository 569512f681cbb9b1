// bench_length - how long the decoder component takes to open a transport
// stream made of many short recordings joined end to end (each starting its
// clock anew), and whether the length it measures is theirs together;
// beside it one recording of about the same size, whose clock runs on.
//
//   vorlane_bench_length [recordings] [seconds] [rate] [rounds] [container]
//
// 96 recordings of 2 s at 12 Mbit/s (about 300 MB) and 5 rounds unless
// given; the container "ts" unless given ("vob" for a program stream). The
// files are made by the ffmpeg tool in a temporary folder; each figure is
// the median of its rounds' opening times (LoadFile: the container, its
// streams, and the length), which steadies them on a busy machine. The
// joined file should open in little more than the plain one takes, and
// measure its recordings' length to within a picture or two.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/EngineUnits.h"
#include "engine/FFDecode.h"
#include "engine/FFLoad.h"
#include "engine/FFLog.h"
#include "platform/rtl/Startup.h"

namespace {

bool make(const std::string& args)
{
    const std::string command = "ffmpeg -nostdin -v error -y " + args;
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct TOpened {
    double Milliseconds = 0;  // median of the rounds
    int64_t Length = -1;      // µs
};

TOpened open(const QString& file, int rounds)
{
    TOpened result;
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        TFFDecoder decoder(nullptr);
        QElapsedTimer clock;
        clock.start();
        if (!decoder.LoadFile(file)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(decoder.LastError()));
            return result;
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        TFileStreamInfo info;
        decoder.GetFileStreamInfo(info);
        result.Length = info.Length;
    }
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
    result.Milliseconds = times[times.size() / 2];
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const TStartupScope platform;
    const QStringList args = QCoreApplication::arguments();
    const int count = args.size() > 1 ? args[1].toInt() : 96;
    const double seconds = args.size() > 2 ? args[2].toDouble() : 2.0;
    const std::string rate = args.size() > 3 ? args[3].toStdString() : std::string("12M");
    const int rounds = std::max(1, args.size() > 4 ? args[4].toInt() : 5);
    const QString container = args.size() > 5 ? args[5] : QStringLiteral("ts");
    if (count < 1 || seconds <= 0) {
        std::fprintf(stderr, "usage: vorlane_bench_length [recordings] [seconds] [rate] [rounds] [container]\n");
        return 2;
    }
    TStartupList engine;
    AddEngineUnits(engine);
    engine.Initialize();
    GetLogger()->SetLogLevel(llError);
    if (!FFLoader()->LoadLibs(DecoderLibraries)) {
        std::fprintf(stderr, "%s\n", qPrintable(FFLoader()->LastError()));
        return 1;
    }

    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("one.") + container);
    const QString joined = dir.filePath(QStringLiteral("joined.") + container);
    const QString plain = dir.filePath(QStringLiteral("plain.") + container);
    const std::string encode = " -c:v mpeg2video -b:v " + rate + " -minrate " + rate + " -maxrate " + rate +
                               " -bufsize 2M -c:a mp2 -ac 2 ";
    auto sources = [](double d) {
        const std::string s = std::to_string(d);
        return "-f lavfi -i testsrc2=s=720x576:r=25:d=" + s + " -f lavfi -i sine=r=48000:d=" + s;
    };
    std::printf("generating %d recordings of %.1f s at %s, joined, and one of %.1f s...\n", count, seconds,
                rate.c_str(), count * seconds);
    if (!make(sources(seconds) + encode + one.toStdString()) ||
        !make(sources(count * seconds) + encode + plain.toStdString())) {
        std::fprintf(stderr, "could not generate the recordings\n");
        return 1;
    }
    {
        QFile from(one), to(joined);
        if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray bytes = from.readAll();
        for (int i = 0; i < count; ++i)
            to.write(bytes);
    }

    const TOpened recording = open(one, 1);
    const TOpened many = open(joined, rounds);
    const TOpened single = open(plain, rounds);
    // Each recording runs as long as its pictures, the last one also as
    // long as its sound.
    const double expected = (count - 1) * seconds + double(recording.Length) / 1e6;
    std::printf("joined: %.1f MB, opened in %.1f ms, length %.3f s of %.3f s (%+.3f s)\n",
                double(QFile(joined).size()) / 1e6, many.Milliseconds, double(many.Length) / 1e6, expected,
                double(many.Length) / 1e6 - expected);
    std::printf("plain:  %.1f MB, opened in %.1f ms, length %.3f s\n", double(QFile(plain).size()) / 1e6,
                single.Milliseconds, double(single.Length) / 1e6);
    std::printf("ratio of the opening times: %.2f\n", many.Milliseconds / std::max(single.Milliseconds, 1e-3));
    FFLoader()->UnloadLibs(DecoderLibraries);
    return 0;
}
