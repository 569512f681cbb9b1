// In-place editing of the table view on the job list: the editor opened
// by keys, clicks and the delayed second click, its value loaded and
// written back, Enter and Esc, the editor parked while its cell is out of
// view, and the delayed-showing timer surviving its own tick.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "TableJobListFixture.h"
#include "ui/grid/vlGridTableViewController.h"

using namespace gridtest;

namespace {

struct Editing : TableJobList {
    Editing()
    {
        addJobs(3);
        f.view->OptionsData()->SetEditing(true);
        f.view->OptionsSelection()->SetCellSelect(true);
        for (TvlGridColumn* column : f.columns)
            column->Options()->SetEditing(true);
        f.grid->LayoutChanged();
        site()->SetFocus();
        QApplication::processEvents();
        controller()->SetFocusedRecordIndex(0);
        controller()->SetFocusedItem(file());
    }
    TvlCustomGridTableController* controller() const
    {
        return static_cast<TvlCustomGridTableController*>(f.view->Controller());
    }
    TvlGridEditingController* editing() const { return controller()->EditingController(); }
    TvlGridColumn* file() const { return f.columns[JobListFixture::colFile]; }
    TvlGridColumn* totalTime() const { return f.columns[JobListFixture::colTotalTime]; }
    TvlGridDataController* data() const { return f.view->DataController(); }
    String value(int ARecord, TvlGridColumn* AColumn) const { return VarToStr(data()->GetValue(ARecord, AColumn->Index())); }
    // The text the user sees in the open editor.
    String editorText() const { return VarToStr(editing()->Edit()->EditingValue()); }
    // A key press and release to whatever holds the focus, as the toolkit
    // delivers typing.
    static void key(int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier, const QString& AText = {})
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent down(QEvent::KeyPress, AKey, AModifiers, AText);
        QApplication::sendEvent(target, &down);
        if (QWidget* now = QApplication::focusWidget())
            target = now;
        QKeyEvent up(QEvent::KeyRelease, AKey, AModifiers, AText);
        QApplication::sendEvent(target, &up);
    }
    static void type(const QString& AText)
    {
        for (QChar c : AText)
            key(c.toUpper().unicode(), Qt::NoModifier, QString(c));
    }
    // A left click on the site at the centre of a cell.
    void click(int ARow, TvlGridColumn* AColumn, bool ADouble = false)
    {
        const TRect r = row(ARow)->GetCellViewInfoByItem(AColumn)->Bounds;
        const QPoint p((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        QWidget* w = site()->Widget();
        QMouseEvent press(ADouble ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, QPointF(p),
                          w->mapToGlobal(QPointF(p)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
};

TEST_F(Editing, KeysThatOpenTheEditorAndWhatItHolds)
{
    struct Case {
        const char* Name;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
        bool Opens;
        const char* Holds;
    };
    const Case cases[] = {
        {"a typed character", Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"), true, "z"},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, QString(), true, ""},
        {"F2", Qt::Key_F2, Qt::NoModifier, QString(), true, "clip0.avi"},
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, QString(), true, "clip0.avi"},
        {"Enter", Qt::Key_Return, Qt::NoModifier, QString(), true, "clip0.avi"},
        {"Ctrl+F2", Qt::Key_F2, Qt::ControlModifier, QString(), false, ""},
        {"Alt+Enter", Qt::Key_Return, Qt::AltModifier, QString(), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        key(c.Key, c.Modifiers, c.Text);
        EXPECT_EQ(controller()->IsEditing(), c.Opens);
        if (controller()->IsEditing()) {
            EXPECT_EQ(controller()->EditingItem(), file());
            EXPECT_EQ(editorText(), QString::fromLatin1(c.Holds));
            EXPECT_TRUE(editing()->Edit()->Visible());
            // Over the focused cell, inside it.
            TRect cell = row(0)->GetCellViewInfoByItem(file())->Bounds;
            EXPECT_TRUE(cell.Contains(TPoint{editing()->Edit()->Left(), editing()->Edit()->Top()}));
        }
        editing()->HideEdit(false);
        EXPECT_FALSE(controller()->IsEditing());
        EXPECT_EQ(value(0, file()), QStringLiteral("clip0.avi")) << "nothing written";
    }
}

TEST_F(Editing, EnterWritesEscRestoresASecondEscCancelsTheRow)
{
    type(QStringLiteral("new.avi"));
    ASSERT_TRUE(controller()->IsEditing());
    EXPECT_EQ(editorText(), QStringLiteral("new.avi"));
    key(Qt::Key_Return);
    EXPECT_FALSE(controller()->IsEditing());
    EXPECT_EQ(value(0, file()), QStringLiteral("new.avi"));
    EXPECT_TRUE(data()->IsEditing()) << "the row stays in edit until it is left or posted";
    EXPECT_EQ(QApplication::focusWidget(), site()->Widget()) << "the grid takes the focus back";

    // A changed editor: Esc drops the typing and keeps the row's change.
    key(Qt::Key_F2);
    type(QStringLiteral("zz"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(controller()->IsEditing());
    EXPECT_EQ(value(0, file()), QStringLiteral("new.avi"));
    EXPECT_TRUE(data()->IsEditing());
    // An unchanged editor, or no editor: Esc cancels the row.
    key(Qt::Key_F2);
    key(Qt::Key_Escape);
    EXPECT_FALSE(controller()->IsEditing());
    EXPECT_FALSE(data()->IsEditing());
    EXPECT_EQ(value(0, file()), QStringLiteral("clip0.avi"));
}

TEST_F(Editing, EnterWithGoToNextCellOnEnterWritesMovesOnAndOpensTheNextEditor)
{
    f.view->OptionsBehavior()->SetGoToNextCellOnEnter(true);
    type(QStringLiteral("a.avi"));
    TvlCustomEdit* first = editing()->Edit();
    key(Qt::Key_Return);
    EXPECT_EQ(value(0, file()), QStringLiteral("a.avi"));
    EXPECT_EQ(controller()->FocusedItem(), totalTime());
    ASSERT_TRUE(controller()->IsEditing());
    EXPECT_EQ(controller()->EditingItem(), totalTime());
    // Editors are kept: back in the first column its editor serves again.
    key(Qt::Key_Escape);
    controller()->SetFocusedItem(file());
    key(Qt::Key_F2);
    EXPECT_EQ(editing()->Edit(), first);
    EXPECT_EQ(editing()->EditList()->Count(), 2);
}

TEST_F(Editing, ASecondClickOpensTheEditorOnlyAfterTheDoubleClickTime)
{
    f.view->OptionsBehavior()->SetImmediateEditor(false);
    TvlCustomGridTableController* c = controller();
    click(1, totalTime());
    EXPECT_EQ(c->FocusedRecordIndex(), 1);
    EXPECT_EQ(c->FocusedItem(), totalTime());
    EXPECT_EQ(editing()->EditShowingTimer(), nullptr) << "the first click only focuses";
    click(1, totalTime());
    EXPECT_FALSE(c->IsEditing());
    TvlTimer* timer = editing()->EditShowingTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), unsigned(std::max(1, QApplication::doubleClickInterval())));
    // The tick shows the editor; the timer outlives its own tick, stopped.
    timer->TimeOut();
    EXPECT_TRUE(c->IsEditing());
    ASSERT_EQ(editing()->EditShowingTimer(), timer);
    EXPECT_FALSE(timer->Enabled());
    editing()->HideEdit(true);
    EXPECT_EQ(editing()->EditShowingTimer(), nullptr) << "freed by the next stop";

    // A double click: its press stops the pending showing.
    click(1, totalTime());
    ASSERT_NE(editing()->EditShowingTimer(), nullptr);
    click(1, totalTime(), true);
    EXPECT_EQ(editing()->EditShowingTimer(), nullptr);
    EXPECT_FALSE(c->IsEditing());
}

TEST_F(Editing, AnEditedCellScrolledOutKeepsItsEditAndComesBackInPlace)
{
    addJobs(40);
    controller()->SetFocusedRecordIndex(2);
    type(QStringLiteral("kept"));
    ASSERT_TRUE(controller()->IsEditing());
    TvlCustomEdit* edit = editing()->Edit();
    const TPoint placed{edit->Left(), edit->Top()};
    controller()->SetTopRecordIndex(20);
    f.grid->LayoutChanged();
    EXPECT_EQ(edit->Left(), 30000);
    EXPECT_TRUE(controller()->IsEditing());
    EXPECT_EQ(editorText(), QStringLiteral("kept"));
    EXPECT_TRUE(controller()->HasFocusedControls());
    controller()->SetTopRecordIndex(0);
    f.grid->LayoutChanged();
    controller()->BeforePaint();
    EXPECT_EQ((TPoint{edit->Left(), edit->Top()}), placed);
    EXPECT_EQ(editorText(), QStringLiteral("kept"));
}

TEST_F(Editing, ARemovedItemOrPropertiesTakeTheirEditorAlong)
{
    key(Qt::Key_F2);
    ASSERT_TRUE(controller()->IsEditing());
    // New properties for the edited column: its editor goes from the list.
    file()->SetPropertiesClassName(String());
    EXPECT_FALSE(controller()->IsEditing());
    controller()->SetFocusedItem(totalTime());
    key(Qt::Key_F2);
    ASSERT_TRUE(controller()->IsEditing());
    delete totalTime();
    f.columns[JobListFixture::colTotalTime] = nullptr;
    EXPECT_FALSE(controller()->IsEditing());
    EXPECT_EQ(controller()->EditingItem(), nullptr);
}

}  // namespace
