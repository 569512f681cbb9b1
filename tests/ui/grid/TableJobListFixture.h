// The job list's table view on a shown form with its rows area 812 pixels
// wide: the fixture of the table layout and controller tests.
#pragma once
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "JobListFixture.h"
#include "tests/ui/foundation/ControlFixtures.h"
#include "ui/grid/vlGridTableViewInfo.h"

namespace gridtest {

// The job list on a shown form, its rows area 812 pixels wide.
struct TableJobList : TControlUnitFixture {
    TableJobList()
    {
        f.grid->SetParent(Form.get());
        Form->SetBounds(0, 0, 1000, 400);
        Form->Show();
        QApplication::setActiveWindow(Form->Widget());
        setClientWidth(812, 300);
    }
    ~TableJobList() override { Form.reset(); }
    // The grid sized so that the view's client area is AWidth wide.
    void setClientWidth(int AWidth, int AHeight)
    {
        clientWidth = AWidth;
        f.grid->SetBounds(0, 0, AWidth, AHeight);
        f.grid->LayoutChanged();
        for (int i = 0; i < 3 && info()->ClientWidth() != AWidth; ++i) {
            f.grid->SetBounds(0, 0, f.grid->Width() + AWidth - info()->ClientWidth(), AHeight);
            f.grid->LayoutChanged();
        }
    }
    void addJobs(int ACount)
    {
        for (int i = 0; i < ACount; ++i)
            f.AddJob(QStringLiteral("clip%1.avi").arg(i), String(), String());
        f.grid->LayoutChanged();
        // More rows than fit bring the vertical scroll bar: the grid widens
        // so that the rows keep their width.
        setClientWidth(clientWidth, f.grid->Height());
    }
    int clientWidth = 0;
    TvlGridTableViewInfo* info() const { return static_cast<TvlGridTableViewInfo*>(f.view->ViewInfo()); }
    TvlGridRowsViewInfo* rows() const { return info()->RowsLayout(); }
    TvlGridDataRowViewInfo* row(int AIndex) const { return static_cast<TvlGridDataRowViewInfo*>(rows()->GetItem(AIndex)); }
    TvlGridHeaderViewInfo* header() const { return info()->HeaderLayout(); }
    TvlGridSite* site() const { return info()->Site(); }
    QImage render()
    {
        QImage image(site()->Width(), site()->Height(), QImage::Format_RGB32);
        // A colour the grid never paints: a pixel left unpainted shows.
        image.fill(QColor(0x12, 0x34, 0x56));
        site()->PaintTo(image);
        return image;
    }
    // What the window system shows of the site now: the pixels last put on
    // screen (on the offscreen platform the window's backing store), not a
    // paint made for the asking.
    QImage shown() const
    {
        QApplication::processEvents();
        QWidget* w = site()->Widget();
        const QPoint origin = w->mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, origin.x(), origin.y(), w->width(), w->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    static QRgb rgb(TColor AColor) { return qRgb(AColor & 0xFF, (AColor >> 8) & 0xFF, (AColor >> 16) & 0xFF); }

    JobListFixture f;
};

}  // namespace gridtest
