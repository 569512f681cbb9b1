// bench_eventloop - the main window's event loop while four conversions run
// on four threads with the log at Debug level and the log panel shown, on
// the offscreen platform: a 5 ms timer's lateness (how much later than due
// each tick comes) over the whole run. Prints p50, p99 and max, the number
// of log lines and the run's length. The libraries log far fewer Debug
// lines than a verbose codec would: four threads (one per conversion) add
// lines through the engine's logger at the given total rate while the run
// lasts, so that the log panel is measured under thousands of lines a second.
//
//   vorlane_bench_eventloop [seconds of each clip] [added lines a second]
//                                                   (defaults 60 and 4000)
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchMainWindow.h"
#include "app/settingsU.h"

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 600) : 60;
    const int addedPerSecond = argc > 2 ? std::clamp(std::atoi(argv[2]), 0, 1'000'000) : 4000;
    bench::BenchMainWindow program(argc, argv);
    if (!program.Valid())
        return 1;
    for (int i = 0; i < 4; ++i) {
        const QString clip = program.Home() + QStringLiteral("/in/clip%1.avi").arg(i);
        if (!bench::MakeClip(clip, QStringLiteral("352x288"), seconds, QStringLiteral("mp3"), 44100)) {
            std::fprintf(stderr, "the ffmpeg tool could not make the clip\n");
            return 1;
        }
        program.Dialogs.Files << clip;
    }
    TfrmMain* frmMain = program.Show();
    TApplication& application = program.Application();
    // Debug level, as the settings dialog sets it; the log panel shown.
    TSettingsValues values = frmMain->frmSettings->Applied();
    values.LogLevel = llDebug;
    frmMain->frmSettings->SetControlValues(values);
    frmMain->frmSettings->bOkClick(nullptr);
    frmMain->ApplySettings();
    if (!frmMain->ShowLog1->Checked())
        frmMain->ShowLog1Click(frmMain->ShowLog1);

    program.AddFiles();
    if (frmMain->JobCount() != 4) {
        std::fprintf(stderr, "%d of 4 jobs were added\n", frmMain->JobCount());
        return 1;
    }
    const int linesBefore = frmMain->mmoLog->Lines()->Count();

    // A 5 ms timer: each tick's lateness against the time it was due.
    QElapsedTimer clock;
    std::vector<double> lateness;
    qint64 due = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        lateness.push_back(std::max<qint64>(0, now - due) / 1e6);
        due = now + 5'000'000;
    });
    frmMain->ThreadCount = 4;
    clock.start();
    due = 5'000'000;
    tick.start(5);
    frmMain->bStartClick(frmMain->bStart);
    std::atomic<bool> running{true};
    std::vector<std::thread> loggers;
    for (int t = 0; addedPerSecond > 0 && t < 4; ++t)
        loggers.emplace_back([&, t] {
            const auto pause = std::chrono::microseconds(4'000'000 / addedPerSecond);
            for (int i = 0; running.load(); ++i) {
                frmMain->FFLogger1->Log(nullptr, llDebug, QStringLiteral("[debug] task %1 frame %2 pts %3").arg(t).arg(i).arg(i * 40));
                std::this_thread::sleep_for(pause);
            }
        });
    while (frmMain->Converting()) {
        application.HandleMessage();
        if (clock.elapsed() > 30 * 60 * 1000) {
            std::fprintf(stderr, "the run did not end\n");
            return 1;
        }
    }
    tick.stop();
    running = false;
    for (std::thread& t : loggers)
        t.join();
    const double runSeconds = double(clock.nsecsElapsed()) / 1e9;
    for (int i = 0; i < 20; ++i)
        application.ProcessMessages();
    int done = 0;
    for (int r = 0; r < frmMain->JobCount(); ++r)
        done += frmMain->Jobs(r)->State == 2;

    std::sort(lateness.begin(), lateness.end());
    const auto at = [&](double q) { return lateness[std::min(lateness.size() - 1, size_t(q * double(lateness.size())))]; };
    std::printf("4 clips of %d s on 4 threads, converted %d, run %.2f s\n", seconds, done, runSeconds);
    int debugLines = 0;
    for (int i = linesBefore; i < frmMain->mmoLog->Lines()->Count(); ++i)
        debugLines += frmMain->mmoLog->Lines()->Strings(i).contains(QStringLiteral(".7: ")) ? 1 : 0;
    std::printf("logger level %d; Debug lines %d\n", int(frmMain->FFLogger1->LogLevel()), debugLines);
    std::printf("log lines during the run: %d (%.0f a second)\n", frmMain->mmoLog->Lines()->Count() - linesBefore,
                (frmMain->mmoLog->Lines()->Count() - linesBefore) / runSeconds);
    if (!lateness.empty())
        std::printf("5 ms timer lateness over %zu ticks: p50 %.2f ms  p99 %.2f ms  max %.2f ms\n", lateness.size(),
                    at(0.5), at(0.99), lateness.back());
    return 0;
}
