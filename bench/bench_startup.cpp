// bench_startup - process start to the main window shown. The program runs
// itself as a child, which starts as the converter does (units, the main
// window made and shown) and prints the monotonic clock once the window has
// been shown and its first paint served; the parent takes the time from
// just before it started the child. The first run warms the page cache and
// is not counted.
//
//   vorlane_bench_startup [runs]     (default 10)
// The platform is the caller's QT_QPA_PLATFORM (offscreen when unset); run
// it under xvfb-run with QT_QPA_PLATFORM=xcb for an X server.
#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/Artwork.h"
#include "app/ProgramUnits.h"
#include "app/mainU.h"
#include "engine/preview/PreviewForm.h"
#include "platform/rtl/LocaleFormats.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/SysUtils.h"

namespace {

long long monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1'000'000'000 + t.tv_nsec;
}

// What the program's main does up to a shown window.
int child(int argc, char** argv)
{
    TApplication application(nullptr);
    application.Initialize(argc, argv);
    TStartupList units;
    AddProgramUnits(units);
    const TStartupScope startup(std::move(units));
    InstallPreviewForm();
    SetFixedTimeFormats(QStringLiteral("HH:MM:SS"), u':', u'.');
    application.SetTitle(LoadResString(MainConsts::SAppTitle));
    LoadProgramIcon(application.Icon());
    TfrmMain* frmMain = nullptr;
    application.CreateForm(frmMain);
    frmMain->Show();
    // Shown: the show and the first paint served.
    application.ProcessMessages();
    frmMain->Widget()->repaint();
    // The child's own CPU time too: what start-up costs whatever else runs.
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::printf("%lld %lld\n", monotonicNs(), (long long)cpu.tv_sec * 1'000'000'000 + cpu.tv_nsec);
    std::fflush(stdout);
    delete frmMain;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QCoreApplication parent(argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    std::vector<double> ms, cpuMs;
    for (int i = 0; i <= runs; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const long long started = monotonicNs();
        p.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--child")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "the child did not start and end\n");
            return 1;
        }
        const QList<QByteArray> answer = p.readAllStandardOutput().trimmed().split(' ');
        if (i > 0) {  // the first run fills the page cache
            ms.push_back(double(answer.value(0).toLongLong() - started) / 1e6);
            cpuMs.push_back(double(answer.value(1).toLongLong()) / 1e6);
        }
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpuMs.begin(), cpuMs.end());
    std::printf("process start to the main window shown (%s), %d runs: min %.1f ms  median %.1f ms  max %.1f ms; "
                "the child's CPU time median %.1f ms\n",
                env.value(QStringLiteral("QT_QPA_PLATFORM")).toLocal8Bit().constData(), runs, ms.front(),
                ms[ms.size() / 2], ms.back(), cpuMs[cpuMs.size() / 2]);
    return 0;
}
