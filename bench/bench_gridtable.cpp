// bench_gridtable - the job list's table view with 10,000 jobs on the
// offscreen platform: a full paint, then scrolling down by one row at a
// time through the pixel path and through a repaint; then the cost of
// one row's update (a task's end), which is not to grow with the list.
//
//   vorlane_bench_gridtable [jobs] [scrolls]     (defaults 10000 and 200)
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "platform/controls/Forms.h"
#include "tests/ui/grid/JobListFixture.h"
#include "ui/foundation/vlControls.h"
#include "ui/foundation/vlLookAndFeels.h"
#include "ui/grid/vlGridTableViewInfo.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    const int jobs = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int scrolls = argc > 2 ? std::atoi(argv[2]) : 200;
    TStartupList units;
    AddvlLookAndFeelsUnit(units);
    AddvlControlsUnit(units);
    units.Initialize();
    {
        TApplication app(nullptr);
        app.Initialize();
        TForm form(nullptr);
        form.SetBounds(0, 0, 900, 700);
        gridtest::JobListFixture f;
        f.grid->SetParent(&form);
        f.grid->SetBounds(0, 0, 830, 600);
        form.Show();
        QElapsedTimer timer;
        timer.start();
        f.view->BeginUpdate();
        for (int i = 0; i < jobs; ++i)
            f.AddJob(QStringLiteral("clip%1.avi").arg(i), QStringLiteral("00:01:00"), QStringLiteral("12 MB"));
        f.view->EndUpdate();
        f.grid->LayoutChanged();
        std::printf("append %d jobs: %lld ms\n", jobs, static_cast<long long>(timer.restart()));
        auto* info = static_cast<TvlGridTableViewInfo*>(f.view->ViewInfo());
        TvlGridSite* site = info->Site();
        QImage image(site->Width(), site->Height(), QImage::Format_RGB32);
        site->PaintTo(image);
        std::printf("first paint: %lld ms\n", static_cast<long long>(timer.restart()));
        auto* controller = static_cast<TvlCustomGridTableController*>(f.view->Controller());
        auto* painter = static_cast<TvlGridTablePainter*>(f.view->Painter());
        for (int i = 1; i <= scrolls; ++i) {
            controller->SetTopRecordIndex(i);
            info->Offset(1, 0, 0);
            painter->Offset(-info->RowsLayout()->RowHeightValue, 0, 0);
            QApplication::processEvents();
        }
        std::printf("%d scrolls by pixels: %lld ms\n", scrolls, static_cast<long long>(timer.restart()));
        for (int i = 1; i <= scrolls; ++i) {
            controller->SetTopRecordIndex(scrolls + i);
            f.grid->LayoutChanged();
            site->PaintTo(image);
        }
        std::printf("%d scrolls by repaint: %lld ms\n", scrolls, static_cast<long long>(timer.restart()));
        // What the end of one task costs the list: two of its row's cells
        // changed in one update, and the loop turned once.
        TvlGridDataController* data = f.view->DataController();
        for (int i = 0; i < scrolls; ++i) {
            const int row = (i * 7919) % jobs;
            f.view->BeginUpdate();
            data->SetValue(row, gridtest::JobListFixture::colProgress, Variant(100));
            data->SetValue(row, gridtest::JobListFixture::colStatus, Variant(2));
            f.view->EndUpdate();
            QApplication::processEvents();
        }
        std::printf("%d row updates: %.3f ms each\n", scrolls, double(timer.nsecsElapsed()) / 1e6 / scrolls);
    }
    units.Finalize();
    return 0;
}
