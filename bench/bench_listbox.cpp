// Measures a virtual list box by hand (ctest never runs it): the time and
// the peak memory of giving it a count of rows, of scrolling to the middle
// and painting there (with the number of texts that paint asks for), and of
// taking the rows back.
//   build/bench/vorlane_bench_listbox [rows]   (default 1,000,000)
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

#include "platform/controls/Forms.h"
#include "ui/controls/vlListBox.h"
#include "ui/foundation/vlContainer.h"
#include "ui/foundation/vlControls.h"
#include "ui/foundation/vlLookAndFeels.h"

namespace {

// The process's peak resident memory so far, in MB.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    TStartupList units;
    AddvlLookAndFeelsUnit(units);
    AddvlControlsUnit(units);
    AddvlContainerUnit(units);
    units.Initialize();
    {
        TApplication app(nullptr);
        app.Initialize();
        TForm form(nullptr);
        form.SetBounds(0, 0, 400, 400);
        auto* box = new TvlListBox(&form);
        box->SetParent(&form);
        box->SetBounds(10, 10, 200, 300);
        box->SetListStyle(lbVirtual);
        int asked = 0;
        box->OnData = TLBGetDataEvent::FromFunction([&asked](TWinControl*, int AIndex, String& AData) {
            ++asked;
            AData = QStringLiteral("Row %1").arg(AIndex);
        });
        form.Show();
        QApplication::processEvents();
        const double before = peakMegabytes();
        QElapsedTimer timer;
        timer.start();
        box->SetCount(rows);
        QApplication::processEvents();
        const qint64 filled = timer.elapsed();
        const double peak = peakMegabytes();
        // A paint halfway down: what a scroll there costs, and how many
        // texts it asks for.
        timer.restart();
        box->SetTopIndex(rows / 2);
        QApplication::processEvents();
        asked = 0;
        box->InnerListBox()->Widget()->repaint();
        const qint64 painted = timer.elapsed();
        const int paintAsked = asked;
        timer.restart();
        box->SetCount(0);
        QApplication::processEvents();
        const qint64 emptied = timer.elapsed();
        std::printf("virtual list box, %d rows: SetCount %lld ms, peak memory +%.0f MB; scroll to the middle and "
                    "paint %lld ms, the paint asking %d texts; back to 0: %lld ms\n",
                    rows, static_cast<long long>(filled), peak - before, static_cast<long long>(painted), paintAsked,
                    static_cast<long long>(emptied));
    }
    units.Finalize();
    return 0;
}
