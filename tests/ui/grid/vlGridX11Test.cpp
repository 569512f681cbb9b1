// The job list's table under a real X server, with real keys and pointer
// (the xvfb test of this folder): text typed into an open editor survives
// values the program writes meanwhile, and merged cells show on screen
// what their rows hold and whether a row they cover is the selected one.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include "TableJobListFixture.h"
#include "tests/harness/XPointer.h"
#include "ui/grid/vlGridTableViewController.h"

using namespace gridtest;

namespace {

struct GridX11 : TableJobList {
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(xpointer::WaitFor([this] {
            return Form->Widget()->windowHandle() != nullptr && Form->Widget()->windowHandle()->isExposed();
        }));
    }
    TvlCustomGridTableController* controller() const
    {
        return static_cast<TvlCustomGridTableController*>(f.view->Controller());
    }
    TvlGridDataController* data() const { return f.view->DataController(); }
    TvlGridColumn* column(int AIndex) const { return f.columns[size_t(AIndex)]; }
    String value(int ARecord, int AColumn) const { return VarToStr(data()->GetValue(ARecord, AColumn)); }
    // Lets the program handle what the server sent, and the server show
    // what the program painted.
    static void settle() { xpointer::WaitFor([] { return false; }, 200); }
    static bool keys(const char* AKeys)
    {
        const bool sent = xpointer::Xdotool({QStringLiteral("key"), QString::fromLatin1(AKeys)});
        settle();
        return sent;
    }
    static bool typeText(const char* AText)
    {
        const bool sent = xpointer::Xdotool({QStringLiteral("type"), QString::fromLatin1(AText)});
        settle();
        return sent;
    }
    // A click in a row's cell, a few pixels in from its top left corner.
    bool clickCell(int ARow, int AColumn)
    {
        const TRect r = row(ARow)->GetCellViewInfoByItem(column(AColumn))->Bounds;
        const QPoint p = site()->Widget()->mapToGlobal(QPoint(r.Left + 6, r.Top + r.Height() / 2));
        if (!xpointer::MoveTo(p) || !xpointer::Click())
            return false;
        settle();
        return true;
    }
    // What the screen shows of the grid's rows now.
    QImage shot() const
    {
        settle();
        QWidget* w = site()->Widget();
        const QPoint origin = w->mapToGlobal(QPoint(0, 0));
        return QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), w->width(), w->height()).toImage();
    }
    // A column's cells over the first ACount rows, as a fresh layout draws
    // them and as the screen shows them.
    static bool sameArea(const QImage& A, const QImage& B, const TRect& R)
    {
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                if ((A.pixel(x, y) & 0xFFFFFF) != (B.pixel(x, y) & 0xFFFFFF))
                    return false;
        return true;
    }
    TRect columnArea(int AColumn, int ARows) const
    {
        TRect r = row(0)->GetCellViewInfoByItem(column(AColumn))->Bounds;
        r.Top = row(0)->Bounds.Top;
        r.Bottom = row(ARows - 1)->Bounds.Bottom;
        return r;
    }
    void mergeTotalTime(const std::vector<const char*>& AValues)
    {
        column(JobListFixture::colTotalTime)->Options()->SetCellMerging(true);
        addJobs(int(AValues.size()));
        f.view->BeginUpdate();
        for (size_t r = 0; r < AValues.size(); ++r)
            data()->SetValue(int(r), JobListFixture::colTotalTime, Variant(QString::fromLatin1(AValues[r])));
        f.view->EndUpdate();
        f.grid->LayoutChanged();
        QApplication::processEvents();
    }
};

// Typing in an open editor, then the program writing values (into another
// row, into another column of the edited row, into a sorted list): the
// editor keeps the typed text and Enter writes it.
TEST_F(GridX11, TextTypedInAnOpenEditorOutlivesValuesTheProgramWrites)
{
    addJobs(3);
    f.view->OptionsData()->SetEditing(true);
    f.view->OptionsSelection()->SetCellSelect(true);
    for (TvlGridColumn* c : f.columns)
        c->Options()->SetEditing(true);
    f.grid->LayoutChanged();
    struct Case {
        const char* Name;
        int Row, Column;
        bool Sorted;
    };
    const Case cases[] = {
        {"another row", 2, JobListFixture::colFileSize, false},
        {"another column of the edited row", 0, JobListFixture::colTotalTime, false},
        {"the edited row of a sorted list", 0, JobListFixture::colFileSize, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Sorted)
            data()->SetItemSortOrder(JobListFixture::colFileSize, soAscending);
        QApplication::processEvents();
        const int shown = f.view->ViewData()->GetRecordByRecordIndex(0)->Index();
        ASSERT_TRUE(clickCell(shown - controller()->TopRecordIndex(), JobListFixture::colFile));
        ASSERT_EQ(controller()->FocusedRecordIndex(), shown);
        ASSERT_TRUE(keys("F2"));
        ASSERT_TRUE(controller()->IsEditing());
        const String before = value(0, JobListFixture::colFile);
        ASSERT_TRUE(keys("End"));
        ASSERT_TRUE(typeText("xyz"));
        TvlCustomEdit* editor = controller()->EditingController()->Edit();
        ASSERT_EQ(VarToStr(editor->EditingValue()), before + QStringLiteral("xyz"));

        data()->SetValue(c.Row, c.Column, Variant(QStringLiteral("%1 KB").arg(++n)));
        QApplication::processEvents();
        ASSERT_TRUE(controller()->IsEditing());
        EXPECT_EQ(VarToStr(editor->EditingValue()), before + QStringLiteral("xyz"));
        ASSERT_TRUE(keys("Return"));
        EXPECT_EQ(value(0, JobListFixture::colFile), before + QStringLiteral("xyz"));
        EXPECT_EQ(value(c.Row, c.Column), QStringLiteral("%1 KB").arg(n));
        if (controller()->IsEditing()) {
            ASSERT_TRUE(keys("Escape"));
        }
    }
}

// A new value under a merged cell shows at once: the rows that no longer
// hold the merged value get their own cells.
TEST_F(GridX11, ANewValueUnderAMergedCellShowsAtOnce)
{
    mergeTotalTime({"00:10", "00:10", "00:10", "00:20"});
    ASSERT_TRUE(row(0)->ExistingCellAt(column(JobListFixture::colTotalTime)->VisibleIndex())->IsMergeHead);
    const QImage merged = shot();
    // As a progress report writes it: outside any update lock.
    data()->SetValue(1, JobListFixture::colTotalTime, Variant(QStringLiteral("00:99")));
    QApplication::processEvents();
    const QImage screen = shot();
    const int col = column(JobListFixture::colTotalTime)->VisibleIndex();
    EXPECT_FALSE(row(1)->ExistingCellAt(col)->IsCovered);
    EXPECT_TRUE(row(1)->ExistingCellAt(col)->GetVisible());
    const TRect area = columnArea(JobListFixture::colTotalTime, 4);
    EXPECT_FALSE(sameArea(merged, screen, area)) << "the screen still shows the old merge";
    f.grid->LayoutChanged();
    EXPECT_TRUE(sameArea(render(), screen, area)) << "the screen differs from a fresh layout";
}

// Clicking a row that a merged cell covers draws the merged cell in the
// selection's colours; clicking a row outside it draws it plain again.
TEST_F(GridX11, AMergedCellShowsTheSelectionOfTheRowItCoversOnScreen)
{
    mergeTotalTime({"00:10", "00:10", "00:10", "00:20", "00:30"});
    f.view->OptionsSelection()->SetHideSelection(false);
    const int col = column(JobListFixture::colTotalTime)->VisibleIndex();
    const TRect merged = row(0)->ExistingCellAt(col)->Bounds;
    ASSERT_EQ(merged.Bottom, row(2)->Bounds.Bottom - 0) << "one cell over rows 0 to 2";
    // A pixel of the merged cell in row 0's band that no text reaches, and
    // one of the File cell in the same row band as the clicked row.
    const QPoint quiet(merged.Right - 4, merged.Top + 3);
    for (const int clicked : {4, 1, 2, 4}) {
        SCOPED_TRACE(clicked);
        ASSERT_TRUE(clickCell(clicked, JobListFixture::colFileSize));
        ASSERT_EQ(controller()->FocusedRecordIndex(), clicked);
        const QImage screen = shot();
        const TRect size = row(clicked)->GetCellViewInfoByItem(column(JobListFixture::colFileSize))->Bounds;
        const QRgb selected = screen.pixel(size.Left + size.Width() - 4, size.Top + 3) & 0xFFFFFF;
        const TRect plainCell = row(3)->GetCellViewInfoByItem(column(JobListFixture::colFileSize))->Bounds;
        const QRgb plain = screen.pixel(plainCell.Left + plainCell.Width() - 4, plainCell.Top + 3) & 0xFFFFFF;
        ASSERT_NE(selected, plain);
        EXPECT_EQ(screen.pixel(quiet) & 0xFFFFFF, clicked <= 2 ? selected : plain);
        // What the screen shows is what a fresh layout draws.
        const QImage fresh = [&] {
            f.grid->LayoutChanged();
            return render();
        }();
        EXPECT_TRUE(sameArea(fresh, screen, columnArea(JobListFixture::colTotalTime, 5)));
    }
}

}  // namespace
