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

#include "DerivedViewGrid.h"
#include "TableJobListFixture.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/StdCtrls.h"
#include "tests/harness/EventSeen.h"
#include "tests/harness/XPointer.h"
#include "ui/grid/vlGridTableViewController.h"

using namespace gridtest;

namespace {

// Clicks where the pointer is and waits until the program has had the
// release: a window manager may hold the press a while before it passes it
// on, and what the click did is looked at afterwards.
bool clickHeard()
{
    bool heard = false;
    {
        const xpointer::TEventSeen releases(QApplication::instance(), QEvent::MouseButtonRelease);
        heard = xpointer::Click() && xpointer::WaitFor([&] { return releases.Seen; });
    }
    return heard && xpointer::Drain();
}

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
    static void settle() { EXPECT_TRUE(xpointer::Drain()); }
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
        return xpointer::MoveTo(p) && clickHeard();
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
    // Pixels that differ between two pictures inside R.
    static int differing(const QImage& A, const QImage& B, const TRect& R)
    {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                n += (A.pixel(x, y) & 0xFFFFFF) != (B.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
        return n;
    }
    // The focused cell moved within row ARow by keys and clicks: after each
    // step the screen shows the first ARows rows as a fresh layout draws
    // them, the cell left in the row's look and the cell reached in the
    // focused cell's.
    void moveTheFocusedCellWithin(int ARow, int ARows)
    {
        f.view->OptionsSelection()->SetCellSelect(true);
        f.grid->LayoutChanged();
        QApplication::processEvents();
        ASSERT_TRUE(clickCell(ARow, JobListFixture::colFile));
        ASSERT_EQ(controller()->FocusedRecordIndex(), ARow);
        ASSERT_EQ(controller()->FocusedItem(), column(JobListFixture::colFile));
        struct Step {
            const char* Key;  // nullptr: a click on the cell of Column
            int Column;
        };
        const Step steps[] = {
            {"Right", JobListFixture::colTotalTime}, {"Right", JobListFixture::colFileSize},
            {"Left", JobListFixture::colTotalTime},  {"End", JobListFixture::colStatus},
            {"Home", JobListFixture::colFile},       {nullptr, JobListFixture::colTime},
            {nullptr, JobListFixture::colTotalTime},
        };
        const TRect area{row(0)->Bounds.Left, row(0)->Bounds.Top, row(ARows - 1)->Bounds.Right,
                         row(ARows - 1)->Bounds.Bottom};
        for (const Step& s : steps) {
            SCOPED_TRACE(s.Key != nullptr ? s.Key : "click");
            if (s.Key != nullptr) {
                ASSERT_TRUE(keys(s.Key));
            } else {
                ASSERT_TRUE(clickCell(ARow, s.Column));
            }
            ASSERT_EQ(controller()->FocusedRecordIndex(), ARow);
            ASSERT_EQ(controller()->FocusedItem(), column(s.Column));
            const QImage screen = shot();
            f.grid->LayoutChanged();
            const QImage fresh = render();
            EXPECT_EQ(differing(fresh, screen, area), 0) << "pixels left from the cell focused before";
        }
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

// With cell selection (the default), the selection look follows the focused
// cell along its row: Right, Left, End, Home and clicks.
TEST_F(GridX11, TheSelectionLookFollowsTheFocusedCellAlongItsRow)
{
    addJobs(3);
    for (const bool invert : {false, true}) {
        SCOPED_TRACE(invert ? "inverted selection" : "plain selection");
        f.view->OptionsSelection()->SetInvertSelect(invert);
        moveTheFocusedCellWithin(1, 3);
    }
}

// The same under a merged cell: the row's focused cell enters and leaves a
// column whose cell covers it and the rows around it.
TEST_F(GridX11, TheSelectionLookFollowsTheFocusedCellThroughAMergedCell)
{
    mergeTotalTime({"00:10", "00:10", "00:10", "00:20"});
    ASSERT_TRUE(row(1)->ExistingCellAt(column(JobListFixture::colTotalTime)->VisibleIndex())->IsCovered);
    moveTheFocusedCellWithin(1, 4);
}

// ---- actions ---------------------------------------------------------------------------

// The records of a view that act on the actions named "data...": what a
// data source's controller would do with its own actions.
class ActionData : public TvlGridDataController {
public:
    using TvlGridDataController::TvlGridDataController;
    bool ExecuteAction(TBasicAction* Action) override
    {
        Executed.push_back(Action->Name().toStdString());
        return Action->Name().startsWith(QStringLiteral("data"));
    }
    bool UpdateAction(TBasicAction* Action) override
    {
        Updated.push_back(Action->Name().toStdString());
        return Action->Name().startsWith(QStringLiteral("data"));
    }
    std::vector<std::string> Executed, Updated;
};

class ActionView : public TvlGridTableView {
public:
    using TvlGridTableView::TvlGridTableView;
    ActionData* Data() const { return static_cast<ActionData*>(DataController()); }

protected:
    TDataControllerClass GetDataControllerClass() const override
    {
        return &vlGridCreate<ActionData, TvlCustomDataController, IvlDataControllerOwner*>;
    }
};

struct GridActionsX11 : TControlUnitFixture {
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        g = std::make_unique<DerivedViewGrid<ActionView>>(Form.get(), std::initializer_list<const char*>{"Name"});
        for (int i = 0; i < 3; ++i)
            g->view->DataController()->SetValue(g->view->DataController()->AppendRecord(), 0, Variant(QStringLiteral("row")));
        button = new TSpeedButton(Form.get());
        button->SetParent(Form.get());
        button->SetBounds(320, 10, 60, 30);
        edit = new TEdit(Form.get());
        edit->SetParent(Form.get());
        edit->SetBounds(320, 60, 60, 24);
        g->grid->LayoutChanged();
        ASSERT_TRUE(xpointer::WaitFor([this] {
            return Form->Widget()->windowHandle() != nullptr && Form->Widget()->windowHandle()->isExposed();
        }));
    }
    void TearDown() override { g.reset(); }
    static bool clickAt(QWidget* AWidget, QPoint AAt)
    {
        return xpointer::MoveTo(AWidget->mapToGlobal(AAt)) && clickHeard();
    }
    bool clickButton() const { return clickAt(Form->Widget(), QPoint(button->Left() + 30, button->Top() + 15)); }

    std::unique_ptr<DerivedViewGrid<ActionView>> g;
    TSpeedButton* button = nullptr;  // the form frees it
    TEdit* edit = nullptr;           // the form frees it
};

// An action the grid's window does not handle itself reaches the records
// of the view the user works in: a button of the action clicked while the
// grid has the focus runs it there, and the action's update asks them. With
// the focus elsewhere they are not asked.
TEST_F(GridActionsX11, AnActionReachesTheRecordsOfTheFocusedView)
{
    ActionData* data = g->view->Data();
    TCustomAction* refresh = new TCustomAction(Form.get());
    refresh->SetName(QStringLiteral("dataRefresh"));
    TCustomAction* other = new TCustomAction(Form.get());
    other->SetName(QStringLiteral("other"));
    button->SetAction(refresh);

    const TRect cell = static_cast<TvlGridDataRowViewInfo*>(g->info()->RowsLayout()->GetItem(1))->Bounds;
    ASSERT_TRUE(clickAt(g->site()->Widget(), QPoint(cell.Left + 20, (cell.Top + cell.Bottom) / 2)));
    ASSERT_EQ(g->grid->FocusedView(), g->view);
    ASSERT_TRUE(g->site()->Focused());
    ASSERT_TRUE(clickButton());
    EXPECT_EQ(data->Executed, std::vector<std::string>{"dataRefresh"});
    EXPECT_TRUE(refresh->Update());
    EXPECT_EQ(data->Updated, std::vector<std::string>{"dataRefresh"});
    // One the records leave: asked, and no one else takes it.
    button->SetAction(other);
    ASSERT_TRUE(clickButton());
    EXPECT_EQ(data->Executed, (std::vector<std::string>{"dataRefresh", "other"}));
    EXPECT_FALSE(other->Update());

    button->SetAction(refresh);
    ASSERT_TRUE(clickAt(edit->Widget(), QPoint(10, 10)));
    ASSERT_TRUE(edit->Focused());
    ASSERT_TRUE(clickButton());
    EXPECT_FALSE(refresh->Update());
    EXPECT_EQ(data->Executed.size(), 2u);
    EXPECT_EQ(data->Updated.size(), 2u);
}

}  // namespace
