// bench_joblist - the main window's job list with 10,000 rows on the
// offscreen platform: the rows appended in one update lock as the window
// writes them, one full paint of the window, scrolling by a row and by a
// page through the keyboard, and the progress cells of four running rows
// updated as the progress reports do (ten times a second each). Every
// scroll and every update is one frame: the change, then the view's window
// painted. Prints each kind's frame times (p50, p99, max), and the area the
// toolkit repaints of the list for one progress report (what the report
// invalidated, in pixels and in rows).
//
//   vorlane_bench_joblist [rows] [frames]     (defaults 10000 and 200)
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchMainWindow.h"
#include "ui/grid/vlGridTableViewInfo.h"

namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall-clock frame times, and the main thread's own CPU time per frame
// (what the frame costs whatever else the machine runs).
struct Frames {
    std::vector<double> Wall, Cpu;
};

void report(const char* what, Frames f)
{
    for (std::vector<double>* v : {&f.Wall, &f.Cpu})
        std::sort(v->begin(), v->end());
    const auto at = [](const std::vector<double>& v, double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
    std::printf("%-30s frames %4zu  wall p50 %6.2f p99 %6.2f max %6.2f ms;  cpu p50 %6.2f p99 %6.2f ms\n", what,
                f.Wall.size(), at(f.Wall, 0.5), at(f.Wall, 0.99), f.Wall.back(), at(f.Cpu, 0.5), at(f.Cpu, 0.99));
}

// Adds up the area of every paint the watched window receives.
class PaintedArea : public QObject {
public:
    long long Pixels = 0;
    int Paints = 0;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint) {
            ++Paints;
            for (const QRect& r : static_cast<QPaintEvent*>(AEvent)->region())
                Pixels += (long long)r.width() * r.height();
        }
        return QObject::eventFilter(AWatched, AEvent);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::max(10, std::atoi(argv[1])) : 10000;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    bench::BenchMainWindow program(argc, argv);
    if (!program.Valid())
        return 1;
    TfrmMain* frmMain = program.Show();
    TApplication& application = program.Application();

    TvlGridTableView* view = frmMain->lvFilesTableView1;
    TvlCustomDataController* dc = view->DataController();
    QElapsedTimer clock;
    clock.start();
    // The cells a new row gets, written as the window writes them.
    view->BeginUpdate();
    for (int i = 0; i < rows; ++i) {
        const int row = dc->AppendRecord();
        dc->SetValue(row, 0, Variant(QStringLiteral(" clip%1.avi").arg(i)));
        dc->SetValue(row, 1, Variant(QStringLiteral("00:01:00")));
        dc->SetValue(row, 2, Variant(QStringLiteral("12.5 MB")));
        dc->SetValue(row, 4, Variant(QStringLiteral("00:00:00")));
        dc->SetValue(row, 5, Variant(String()));
        dc->SetValue(row, 6, Variant(String()));
        dc->SetValue(row, 7, Variant(0));
        dc->SetValue(row, 8, Variant(QStringLiteral("/videos/clip%1.avi").arg(i)));
        dc->SetValue(row, 9, Variant(QStringLiteral("0")));
        dc->SetFocusedRowIndex(row);
    }
    view->EndUpdate();
    std::printf("append %d rows in one update lock: %.1f ms\n", rows, double(clock.nsecsElapsed()) / 1e6);

    auto* info = static_cast<TvlGridTableViewInfo*>(view->ViewInfo());
    TvlGridSite* site = info->Site();
    clock.restart();
    const QImage window = frmMain->Widget()->grab().toImage();
    std::printf("paint the whole window (%dx%d): %.1f ms\n", window.width(), window.height(),
                double(clock.nsecsElapsed()) / 1e6);

    QImage image(site->Width(), site->Height(), QImage::Format_RGB32);
    const auto frame = [&](Frames& AFrames, const auto& change) {
        clock.restart();
        const double cpu = threadCpuMs();
        change();
        application.ProcessMessages();
        site->PaintTo(image);
        AFrames.Wall.push_back(double(clock.nsecsElapsed()) / 1e6);
        AFrames.Cpu.push_back(threadCpuMs() - cpu);
    };
    const auto key = [&](Qt::Key AKey) {
        QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier);
        QApplication::sendEvent(site->Widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, AKey, Qt::NoModifier);
        QApplication::sendEvent(site->Widget(), &release);
    };
    key(Qt::Key_Home);
    Frames byRow, byPage, progress;
    for (int i = 0; i < frames; ++i)
        frame(byRow, [&] { key(Qt::Key_Down); });
    for (int i = 0; i < frames; ++i)
        frame(byPage, [&] { key(i % 40 < 20 ? Qt::Key_PageDown : Qt::Key_PageUp); });
    // Four running rows on screen, each report writing its row's five cells
    // in one update as the progress handler does.
    const int top = static_cast<TvlCustomGridTableController*>(view->Controller())->TopRecordIndex();
    for (int i = 0; i < frames; ++i)
        frame(progress, [&] {
            const int task = i % 4;
            const int row = top + task;
            view->BeginUpdate();
            dc->SetValue(row, 4, Variant(QStringLiteral("00:00:%1").arg(i / 4 % 60, 2, 10, QChar(u'0'))));
            dc->SetValue(row, 5, Variant(QStringLiteral("%1 KB").arg(i * 10)));
            dc->SetValue(row, 6, Variant(QStringLiteral("25")));
            dc->SetValue(row, 7, Variant(i / 4 % 101));
            dc->SetValue(row, 9, Variant(QStringLiteral("1")));
            view->EndUpdate();
        });
    // One progress report on its own, and what of the list the toolkit
    // paints again for it.
    {
        application.ProcessMessages();
        site->Widget()->repaint();
        PaintedArea painted;
        site->Widget()->installEventFilter(&painted);
        view->BeginUpdate();
        dc->SetValue(top + 1, 6, Variant(QStringLiteral("33")));
        dc->SetValue(top + 1, 7, Variant(42));
        view->EndUpdate();
        application.ProcessMessages();
        site->Widget()->removeEventFilter(&painted);
        const long long whole = (long long)site->Width() * site->Height();
        const int rowHeight = info->RowsLayout()->GetItem(1)->Bounds.Height();
        std::printf("one progress report repaints %lld px in %d paint(s): %.1f rows of %d px, %.2f%% of the %dx%d list\n",
                    painted.Pixels, painted.Paints, double(painted.Pixels) / double(std::max(1, site->Width() * rowHeight)),
                    rowHeight, 100.0 * double(painted.Pixels) / double(std::max(1LL, whole)), site->Width(), site->Height());
    }
    report("scroll by a row (Down)", byRow);
    report("scroll by a page (PgDn/PgUp)", byPage);
    report("progress of one of four rows", progress);
    return 0;
}
