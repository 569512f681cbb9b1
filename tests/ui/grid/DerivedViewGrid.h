// A shown grid of one level whose table view is of a derived class: for
// tests of what a descendant view may change.
#pragma once
#include <initializer_list>

#include <QApplication>
#include <QMouseEvent>

#include "JobListFixture.h"
#include "ui/grid/vlGridTableViewInfo.h"

namespace gridtest {

// A left click at AAt of AWidget, as the window system delivers it.
inline void SendLeftClick(QWidget* AWidget, const QPointF& AAt)
{
    QMouseEvent down(QEvent::MouseButtonPress, AAt, AWidget->mapToGlobal(AAt), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(AWidget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, AAt, AWidget->mapToGlobal(AAt), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(AWidget, &up);
    QApplication::processEvents();
}

template <class View>
struct DerivedViewGrid {
    // Columns of the given captions, 120 pixels wide, on AForm shown.
    DerivedViewGrid(TForm* AForm, std::initializer_list<const char*> ACaptions)
    {
        grid = TvlCustomGrid::Create<TvlGrid>(&form);
        level = TvlGridLevel::Create<TvlGridLevel>(&form);
        grid->RootLevel()->AddChild(level);
        view = TvlCustomGridView::Create<View>(&form, grid);
        level->SetGridView(view);
        for (const char* caption : ACaptions) {
            TvlGridColumn* column = view->CreateColumn();
            column->SetCaption(QString::fromLatin1(caption));
            column->SetWidth(120);
        }
        grid->SetParent(AForm);
        AForm->Show();
        QApplication::setActiveWindow(AForm->Widget());
        grid->SetBounds(0, 0, 300, 200);
        grid->LayoutChanged();
    }
    TvlGridTableViewInfo* info() const { return static_cast<TvlGridTableViewInfo*>(view->ViewInfo()); }
    TvlGridSite* site() const { return info()->Site(); }

    GridTableUnits units;
    TComponent form{nullptr};
    TvlGrid* grid = nullptr;
    TvlGridLevel* level = nullptr;
    View* view = nullptr;
};

}  // namespace gridtest
