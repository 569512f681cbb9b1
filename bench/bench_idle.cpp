// bench_idle - the idle main window's CPU use, with the log panel hidden and
// shown (holding enough lines for its scroll bar), under the platform the
// caller runs it on (an X server, for the skinned windows a user sees).
// Nothing is converted: the program only waits, as between a user's actions.
//
// Prints the process's CPU time per second of wall time, in per cent of one
// core, for each case.
//
//   vorlane_bench_idle [seconds per case]     (default 5)
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchMainWindow.h"

namespace {

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The CPU the program uses while its event loop waits for Seconds.
double idlePercent(int Seconds)
{
    // Let what the last change started settle first.
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    const double cpu = processSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(Seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return (processSeconds() - cpu) * 100.0 / (double(wall.nsecsElapsed()) / 1e9);
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 120) : 5;
    // The caller's platform: the point is the X server's.
    bench::BenchMainWindow program(argc, argv, nullptr);
    if (!program.Valid())
        return 1;
    TfrmMain* main = program.Show();
    if (main->ShowLog1->Checked())
        main->ShowLog1Click(main->ShowLog1);
    std::printf("log hidden: %.1f %% of a core\n", idlePercent(seconds));
    main->ShowLog1Click(main->ShowLog1);
    for (int i = 0; i < 300; ++i)
        main->AddLog(QStringLiteral("a line of the log, number %1").arg(i));
    std::printf("log shown, with its scroll bar: %.1f %% of a core\n", idlePercent(seconds));
    return 0;
}
