// The job list on a shown form driven as the converter drives it: through
// window messages and toolkit events on the view's window, appends inside
// an update lock, a replaced window procedure on the grid.
#include "ui/grid/vlGridTableView.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QUrl>
#include <gtest/gtest.h>

#include "TableJobListFixture.h"
#include "platform/controls/Menus.h"
#include "ui/controls/vlEditRepositoryItems.h"

using namespace gridtest;

namespace {

struct JobListDriven : TableJobList {
    TvlGridDataController* dc() const { return f.view->DataController(); }
    // Toolkit mouse events on the view's window, as a pointer makes them.
    void mouse(QEvent::Type AType, Qt::MouseButton AButton, const TPoint& P)
    {
        QWidget* w = site()->Widget();
        const QPointF local(P.X, P.Y);
        QMouseEvent e(AType, local, w->mapToGlobal(local), AButton,
                      AType == QEvent::MouseButtonRelease ? Qt::NoButton : AButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    TPoint cellCentre(int ARow, int AColumn) const
    {
        return row(ARow)->GetCellViewInfoByItem(f.columns[size_t(AColumn)])->Bounds.CenterPoint();
    }
};

// The hidden full-path column names no editor: it gets the default item of
// its value type when the repository's unit runs, as it does in the program.
TEST(vlGridTableViewJobList, AColumnWithoutAnEditorGetsTheDefaultItemOfItsValueType)
{
    TStartupList units;
    AddvlEditRepositoryItemsUnit(units);
    units.Initialize();
    {
        JobListFixture f;
        TvlEditRepositoryItem* item = GetEditDataRegisteredRepositoryItems()->GetItem(TvlVariantValueType::Instance());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(f.columns[JobListFixture::colFullPath]->GetProperties(), item->Properties());
        EXPECT_EQ(f.columns[JobListFixture::colProgress]->GetProperties()->ClassName(),
                  QStringLiteral("TvlProgressBarProperties"));
        EXPECT_EQ(f.columns[JobListFixture::colStatus]->GetProperties()->ClassName(),
                  QStringLiteral("TvlImageComboBoxProperties"));
    }
    units.Finalize();
}

// Counts the paints a window gets.
struct PaintCounter : QObject {
    int Paints = 0;
    QRegion Painted;
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint) {
            ++Paints;
            Painted += static_cast<QPaintEvent*>(AEvent)->region();
        }
        return false;
    }
};

// A running job's progress, written as the window writes each report,
// repaints that job's row only; where the new value could move the row
// (the list sorted by it) the rows are put in order again.
TEST_F(JobListDriven, AProgressReportRepaintsOnlyItsRow)
{
    addJobs(8);
    PaintCounter counter;
    site()->Widget()->installEventFilter(&counter);
    QApplication::processEvents();
    site()->Widget()->repaint();
    counter.Paints = 0;
    counter.Painted = QRegion();
    f.view->BeginUpdate();
    dc()->SetValue(3, JobListFixture::colProgress, Variant(42));
    dc()->SetValue(3, JobListFixture::colSize, Variant(QStringLiteral("12 KB")));
    f.view->EndUpdate();
    QApplication::processEvents();
    site()->Widget()->removeEventFilter(&counter);
    ASSERT_GT(counter.Paints, 0);
    const TRect r = row(3)->Bounds;
    const QRect rowArea(0, r.Top, site()->Width(), r.Height());
    EXPECT_TRUE(rowArea.contains(counter.Painted.boundingRect()))
        << counter.Painted.boundingRect().y() << " " << counter.Painted.boundingRect().height() << " of row " << r.Top;
    EXPECT_EQ(row(3)->GridRecord()->GetDisplayText(JobListFixture::colSize), QStringLiteral("12 KB"));

    dc()->SetItemSortOrder(JobListFixture::colProgress, soDescending);
    dc()->SetValue(6, JobListFixture::colProgress, Variant(90));
    QApplication::processEvents();
    EXPECT_EQ(row(0)->GridRecord()->RecordIndex(), 6);
    EXPECT_EQ(row(1)->GridRecord()->RecordIndex(), 3);
}

// A focus move repaints the two rows only, unless the rows' heights differ
// and the edit buttons show on the focused row alone: the focused row may
// then change its height, so the whole view is laid out and drawn again.
TEST_F(JobListDriven, AFocusMoveRedrawsTwoRowsOrTheWholeViewWhenTheButtonsMoveWithTheFocus)
{
    addJobs(8);
    TvlGridPreview* preview = f.view->Preview();
    preview->SetColumn(f.columns[JobListFixture::colOutput]);
    struct Case {
        const char* Name;
        bool Preview;
        TvlGridShowEditButtons Buttons;
        bool Whole;
    };
    const Case cases[] = {
        {"equal heights, buttons on the focused row", false, gsebForFocusedRecord, false},
        {"unequal heights, no buttons", true, gsebNever, false},
        {"unequal heights, buttons always", true, gsebAlways, false},
        {"unequal heights, buttons on the focused row", true, gsebForFocusedRecord, true},
    };
    site()->SetFocus();
    QApplication::processEvents();
    int focus = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        preview->SetVisible(c.Preview);
        f.view->OptionsView()->SetShowEditButtons(c.Buttons);
        f.grid->LayoutChanged();
        EXPECT_EQ(f.view->NeedsRecordRepaintOnFocus(), c.Whole);
        dc()->SetFocusedRowIndex(focus);
        QApplication::processEvents();
        PaintCounter counter;
        site()->Widget()->installEventFilter(&counter);
        focus = focus == 0 ? 1 : 0;
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, cellCentre(focus, JobListFixture::colFileSize));
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, cellCentre(focus, JobListFixture::colFileSize));
        QApplication::processEvents();
        site()->Widget()->removeEventFilter(&counter);
        ASSERT_EQ(dc()->GetFocusedRowIndex(), focus);
        // Row 4 is neither the old nor the new focused row.
        const QRect untouched(0, row(4)->Bounds.Top, site()->Width(), row(4)->Bounds.Height());
        EXPECT_EQ(counter.Painted.intersects(untouched), c.Whole);
    }
}

// Cells written inside the update lock are stored at once; the view's
// window is repainted only after EndUpdate.
TEST_F(JobListDriven, TheUpdateLockHoldsRepaintingUntilEndUpdate)
{
    addJobs(2);
    PaintCounter counter;
    site()->Widget()->installEventFilter(&counter);
    QApplication::processEvents();
    counter.Paints = 0;
    f.view->BeginUpdate();
    dc()->SetValue(0, JobListFixture::colFile, Variant(QStringLiteral("renamed while locked.avi")));
    dc()->SetValue(1, JobListFixture::colProgress, Variant(70));
    QApplication::processEvents();
    EXPECT_EQ(counter.Paints, 0);
    EXPECT_EQ(VarToStr(dc()->GetValue(0, JobListFixture::colFile)), QStringLiteral("renamed while locked.avi"));
    f.view->EndUpdate();
    QApplication::processEvents();
    EXPECT_GT(counter.Paints, 0);
    EXPECT_EQ(row(0)->GridRecord()->GetDisplayText(JobListFixture::colFile), QStringLiteral("renamed while locked.avi"));
    site()->Widget()->removeEventFilter(&counter);
}

TEST_F(JobListDriven, DeletingARowMovesTheRestUp)
{
    addJobs(3);
    dc()->DeleteRecord(1);
    ASSERT_EQ(dc()->GetRecordCount(), 2);
    EXPECT_EQ(VarToStr(dc()->GetValue(1, JobListFixture::colFile)), QStringLiteral("clip2.avi"));
    f.grid->LayoutChanged();
    EXPECT_EQ(rows()->VisibleCount, 2);
    EXPECT_EQ(row(1)->GridRecord()->GetDisplayText(JobListFixture::colFile), QStringLiteral("clip2.avi"));
}

// A double click fires the cell event with its record and column; a right
// click focuses its row first and opens the view's menu; a double click
// below the rows is on no cell.
TEST_F(JobListDriven, ADoubleClickFiresTheCellEventAndARightClickOpensTheViewsMenu)
{
    addJobs(2);
    TPopupMenu popup(Form.get());
    f.view->SetPopupMenu(&popup);
    EXPECT_EQ(f.view->PopupMenu(), &popup);
    int popups = 0;
    popup.OnPopup = TNotifyEvent::FromFunction([&](TObject*) { ++popups; });
    int dblRecord = -1;
    TvlCustomGridTableItem* dblItem = nullptr;
    TMouseButton dblButton = mbRight;
    f.view->SetOnCellDblClick(TvlGridCellClickEvent::FromFunction(
        [&](TvlCustomGridTableView*, TvlCustomGridCellViewInfo* ACell, TMouseButton AButton, TShiftState, bool&) {
            auto* cell = dynamic_cast<TvlGridTableDataCellViewInfo*>(ACell);
            ASSERT_NE(cell, nullptr);
            dblRecord = cell->GridRecord()->Index();
            dblItem = cell->Item();
            dblButton = AButton;
        }));
    dc()->SetFocusedRowIndex(1);

    const TPoint p = cellCentre(0, JobListFixture::colFileSize);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, p);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p);
    EXPECT_EQ(dc()->GetFocusedRecordIndex(), 0);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, p);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, p);
    EXPECT_EQ(dblRecord, 0);
    EXPECT_EQ(dblItem, f.columns[JobListFixture::colFileSize]);
    EXPECT_EQ(dblButton, mbLeft);

    const TPoint second = cellCentre(1, JobListFixture::colFile);
    mouse(QEvent::MouseButtonPress, Qt::RightButton, second);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, second);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(dc()->GetFocusedRecordIndex(), 1);
    EXPECT_EQ(dc()->GetSelectedCount(), 1);
    EXPECT_EQ(dc()->GetSelectedRowIndex(0), 1);
    EXPECT_EQ(popup.PopupComponent(), site());
    popup.Items()->BuildMenu()->close();

    dblRecord = -1;
    const TPoint below{p.X, row(1)->Bounds.Bottom + 30};
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, below);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, below);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, below);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, below);
    EXPECT_EQ(dblRecord, -1);

    // The menu is the view's: freeing it leaves the view without one.
    f.view->SetPopupMenu(nullptr);
    EXPECT_EQ(f.view->PopupMenu(), nullptr);
}

// Files dropped anywhere on the list reach the grid's replaced window
// procedure, which still passes everything else on.
TEST_F(JobListDriven, DroppedFilesReachTheReplacedWindowProcedure)
{
    f.grid->SetAcceptFiles(true);
    QStringList avi, other;
    int passedOn = 0;
    const TWndMethod old = f.grid->WindowProc;
    f.grid->WindowProc = TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == WM_DROPFILES) {
            auto drop = reinterpret_cast<HDROP>(m.WParam);
            for (int i = 0; i < DragQueryFileCount(drop); ++i) {
                const String file = DragQueryFile(drop, i);
                (file.toLower().endsWith(QStringLiteral(".avi")) ? avi : other).push_back(file);
            }
            return;
        }
        ++passedOn;
        old(m);
    });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.avi")), QUrl::fromLocalFile(QStringLiteral("/tmp/B.AVI")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/c.mpg"))});
    // Onto the rows: the view's window takes no drops, the grid does.
    QWidget* target = site()->Widget();
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_EQ(avi, (QStringList{QStringLiteral("/tmp/a.avi"), QStringLiteral("/tmp/B.AVI")}));
    EXPECT_EQ(other, QStringList{QStringLiteral("/tmp/c.mpg")});
    f.grid->Perform(WM_SIZE, 0, 0);
    EXPECT_GT(passedOn, 0);
    f.grid->WindowProc = old;
}

}  // namespace
