// In-place editing of the table view on the job list: the editor opened
// by keys, clicks and the delayed second click, its value loaded and
// written back, Enter and Esc, the editor parked while its cell is out of
// view, and the delayed-showing timer surviving its own tick.
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "TableJobListFixture.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/StdCtrls.h"
#include "ui/editors/vlTextEdit.h"
#include "ui/grid/vlGridCustomTableViewFilterMRU.h"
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

// Switching editing off closes an open editor: what the user types next
// goes to the grid, not into the cell.
TEST_F(Editing, SwitchingEditingOffClosesTheOpenEditor)
{
    key(Qt::Key_F2);
    ASSERT_TRUE(controller()->IsEditing());
    type(QStringLiteral("x"));
    f.view->OptionsData()->SetEditing(false);
    EXPECT_FALSE(controller()->IsEditing());
    EXPECT_EQ(editing()->Edit(), nullptr);
    f.grid->LayoutChanged();
    type(QStringLiteral("yz"));
    EXPECT_FALSE(controller()->IsEditing());
    EXPECT_EQ(value(0, file()), QStringLiteral("clip0.avi"));
    key(Qt::Key_F2);
    EXPECT_FALSE(controller()->IsEditing());
}

TEST_F(Editing, TheFirstInputMethodEventOpensTheEditorAndGoesOnToIt)
{
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00e9t\u00e9"));
    QApplication::sendEvent(site()->Widget(), &commit);
    ASSERT_TRUE(controller()->IsEditing());
    EXPECT_EQ(editorText(), QStringLiteral("\u00e9t\u00e9"));
    EXPECT_TRUE(editing()->Edit()->EditModified());
    EXPECT_TRUE(data()->IsEditing());
    key(Qt::Key_Return);
    EXPECT_EQ(value(0, file()), QStringLiteral("\u00e9t\u00e9"));
    // While editing, the site no longer starts anything.
    key(Qt::Key_F2);
    EXPECT_FALSE(controller()->StartEditingByInputMethod());
}

TEST_F(Editing, ACompositionThatBeginsWithAPreEditIsWrittenToo)
{
    struct Case {
        const char* Name;
        std::vector<QString> PreEdits;  // shown while composing, in turn
        QString Commit;
    };
    const Case cases[] = {
        {"one pre-edit, then the commit", {QStringLiteral("e")}, QStringLiteral("\u00e9")},
        {"a growing pre-edit", {QStringLiteral("n"), QStringLiteral("ni"), QStringLiteral("nih")},
         QStringLiteral("\u65e5")},
    };
    int recordIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        controller()->SetFocusedRecordIndex(recordIndex);
        controller()->SetFocusedItem(file());
        ASSERT_FALSE(data()->IsEditing());
        // The first event reaches the grid, the rest whatever then holds
        // the focus: the editor.
        for (const QString& text : c.PreEdits) {
            QInputMethodEvent preedit(text, {});
            QWidget* target = controller()->IsEditing() ? QApplication::focusWidget() : site()->Widget();
            QApplication::sendEvent(target, &preedit);
            ASSERT_TRUE(controller()->IsEditing());
        }
        QInputMethodEvent commit;
        commit.setCommitString(c.Commit);
        QApplication::sendEvent(QApplication::focusWidget(), &commit);
        EXPECT_EQ(editorText(), c.Commit);
        EXPECT_TRUE(editing()->Edit()->EditModified());
        EXPECT_TRUE(data()->IsEditing()) << "the row is in edit";
        key(Qt::Key_Return);
        EXPECT_EQ(value(recordIndex, file()), c.Commit);
        ++recordIndex;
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

// Errors raised in event handlers reach the application; the test keeps
// their texts instead of a message box.
struct CaughtErrors {
    CaughtErrors()
    {
        saved = Application->OnException;
        Application->OnException =
            TExceptionEvent::FromFunction([this](TObject*, const Exception& E) { texts.push_back(E.Message()); });
    }
    ~CaughtErrors() { Application->OnException = saved; }
    TExceptionEvent saved;
    std::vector<String> texts;
};

TEST_F(Editing, AnInvalidValueKeepsTheEditorTheFocusAndTheRecord)
{
    CaughtErrors errors;
    file()->Properties()->OnValidate = TvlEditValidateEvent::FromFunction(
        [](TObject*, Variant& AValue, String& AError, bool& AIsError) {
            if (VarToStr(AValue) == QStringLiteral("bad")) {
                AIsError = true;
                AError = QStringLiteral("Not a file name");
            }
        });
    type(QStringLiteral("bad"));
    ASSERT_TRUE(controller()->IsEditing());
    key(Qt::Key_Return);
    EXPECT_TRUE(controller()->IsEditing()) << "Enter does not close an invalid editor";
    EXPECT_EQ(value(0, file()), QStringLiteral("clip0.avi"));
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_EQ(errors.texts[0], QStringLiteral("Not a file name"));

    // A valid value the data refuses when the focus leaves for another
    // control: the focus comes back to the editor, and the focused record
    // stays until the value is mended.
    data()->OnDataChanged = TNotifyEvent::FromFunction([this](TObject*) {
        if (value(0, file()) == QStringLiteral("locked.avi"))
            throw Exception(QStringLiteral("Locked"));
    });
    key(Qt::Key_Backspace);
    type(QStringLiteral("locked.avi"));
    auto* other = new TEdit(Form.get());  // owned by the form
    other->SetParent(Form.get());
    other->SetBounds(0, 350, 100, 20);
    other->SetFocus();
    QApplication::processEvents();
    ASSERT_EQ(errors.texts.size(), 2u);
    EXPECT_EQ(errors.texts[1], QStringLiteral("Locked"));
    EXPECT_TRUE(controller()->IsEditing());
    EXPECT_TRUE(editing()->EditExitError());
    EXPECT_TRUE(controller()->HasFocusedControls());
    controller()->SetFocusedRecordIndex(2);
    EXPECT_EQ(controller()->FocusedRecordIndex(), 0);

    // Mended, the value goes in with Enter and the error state ends.
    data()->OnDataChanged = TNotifyEvent();
    key(Qt::Key_Return);
    EXPECT_FALSE(controller()->IsEditing());
    EXPECT_FALSE(editing()->EditExitError());
    EXPECT_EQ(value(0, file()), QStringLiteral("locked.avi"));
}

// The update guard's release may fail (a change handler refuses what was
// written inside it): that failure reaches the caller as an exception, and
// an exception already passing through the guard is the one that comes out.
// Both leave the view unlocked.
TEST_F(Editing, AFailingReleaseOfTheUpdateGuardReachesTheCaller)
{
    data()->OnDataChanged = TNotifyEvent::FromFunction([this](TObject*) {
        if (value(0, file()) == QStringLiteral("locked.avi"))
            throw Exception(QStringLiteral("Locked"));
    });
    String caught;
    try {
        const TvlGridViewUpdateLock lock(f.view);
        data()->SetValue(0, file()->Index(), QStringLiteral("locked.avi"));
    } catch (const Exception& e) {
        caught = e.Message();
    }
    EXPECT_EQ(caught, QStringLiteral("Locked"));
    EXPECT_FALSE(f.view->IsUpdateLocked());

    caught.clear();
    try {
        const TvlGridViewUpdateLock lock(f.view);
        data()->SetValue(0, file()->Index(), QStringLiteral("clip0.avi"));
        data()->SetValue(0, file()->Index(), QStringLiteral("locked.avi"));
        throw Exception(QStringLiteral("First"));
    } catch (const Exception& e) {
        caught = e.Message();
    }
    EXPECT_EQ(caught, QStringLiteral("First"));
    EXPECT_FALSE(f.view->IsUpdateLocked());
    data()->OnDataChanged = TNotifyEvent();
}

TEST_F(Editing, InsertAppendAndAnUntouchedNewRecordThatGoesAway)
{
    f.view->OptionsData()->SetInserting(true);
    f.view->OptionsData()->SetAppending(true);
    controller()->SetFocusedRecordIndex(1);
    // Insert puts an empty record at the focus.
    key(Qt::Key_Insert);
    EXPECT_EQ(data()->GetRecordCount(), 4);
    EXPECT_TRUE(data()->GetEditState().Contains(desInserting));
    EXPECT_EQ(controller()->FocusedRecordIndex(), 1);
    // Left untouched, moving away removes it again.
    key(Qt::Key_Down);
    EXPECT_EQ(data()->GetRecordCount(), 3);
    EXPECT_FALSE(data()->IsEditing());

    // Past the last record Down appends one, not a second while inserting.
    controller()->SetFocusedRecordIndex(2);
    key(Qt::Key_Down);
    EXPECT_EQ(data()->GetRecordCount(), 4);
    EXPECT_EQ(controller()->FocusedRecordIndex(), 3);
    EXPECT_TRUE(data()->GetEditState().Contains(desInserting));
    EXPECT_FALSE(controller()->GoToNext());
    EXPECT_EQ(data()->GetRecordCount(), 4);
    // Typed into, the new record stays when the focus moves up, also
    // while its editor holds the focus with cancelling on exit on.
    f.view->OptionsData()->SetCancelOnExit(true);
    type(QStringLiteral("added.avi"));
    EXPECT_EQ(data()->GetRecordCount(), 4);
    key(Qt::Key_Return);
    key(Qt::Key_Up);
    EXPECT_EQ(data()->GetRecordCount(), 4);
    EXPECT_EQ(value(3, file()), QStringLiteral("added.avi"));
    EXPECT_EQ(controller()->FocusedRecordIndex(), 2);
}

// Insert pressed in an open editor: the new record's first cell has the
// editor, and what is typed next goes into the new record.
TEST_F(Editing, InsertFromAnOpenEditorOpensTheEditorOnTheNewRecord)
{
    f.view->OptionsData()->SetInserting(true);
    f.view->OptionsBehavior()->SetFocusFirstCellOnNewRecord(true);
    controller()->SetFocusedRecordIndex(1);
    controller()->SetFocusedItem(totalTime());
    key(Qt::Key_F2);
    ASSERT_TRUE(controller()->IsEditing());
    key(Qt::Key_Insert);
    ASSERT_EQ(data()->GetRecordCount(), 4);
    EXPECT_EQ(controller()->FocusedRecordIndex(), 1);
    EXPECT_EQ(controller()->FocusedItem(), file());
    ASSERT_TRUE(controller()->IsEditing());
    EXPECT_EQ(controller()->EditingItem(), file());
    EXPECT_EQ(editorText(), QString());
    const int inserted = data()->GetFocusedRecordIndex();
    type(QStringLiteral("new.avi"));
    key(Qt::Key_Return);
    EXPECT_EQ(value(inserted, file()), QStringLiteral("new.avi"));
    QStringList all;
    for (int i = 0; i < data()->GetRecordCount(); ++i)
        all << value(i, file());
    all.sort();
    EXPECT_EQ(all, (QStringList{QStringLiteral("clip0.avi"), QStringLiteral("clip1.avi"), QStringLiteral("clip2.avi"),
                                QStringLiteral("new.avi")}));
}

TEST_F(Editing, StartingADragPostsTheEditedRowOrEndsAnUntouchedEdit)
{
    // What the open editor holds is the row's change and goes with it.
    type(QStringLiteral("moved.avi"));
    ASSERT_TRUE(controller()->IsEditing());
    site()->BeginDrag(true);
    DragDone(false);
    EXPECT_FALSE(data()->IsEditing());
    EXPECT_EQ(value(0, file()), QStringLiteral("moved.avi"));

    editing()->HideEdit(false);
    data()->Edit();
    ASSERT_TRUE(data()->IsEditing());
    site()->BeginDrag(true);
    DragDone(false);
    EXPECT_FALSE(data()->IsEditing());
    EXPECT_EQ(value(0, file()), QStringLiteral("moved.avi"));
}

TEST_F(Editing, TheGridsOwnDragsCloseTheEditorWithItsValueAndBringItBack)
{
    f.view->OptionsBehavior()->SetAlwaysShowEditor(true);
    type(QStringLiteral("sized.avi"));
    ASSERT_TRUE(controller()->IsEditing());
    controller()->SetScrollDirection(dirDown);
    controller()->BeginDragAndDrop();
    EXPECT_FALSE(controller()->IsEditing());
    EXPECT_EQ(value(0, file()), QStringLiteral("sized.avi"));
    controller()->EndDragAndDrop(true);
    EXPECT_EQ(controller()->ScrollDirection(), dirNone) << "timed scrolling ends with the drag";
    EXPECT_TRUE(controller()->IsEditing()) << "the always-shown editor is back";
}

// An editor that stays open across records shows the record it stands
// over: moved by Down, its text is the new record's, and typing at its end
// writes the new record's text plus the typing, never the old record's.
// A value changed by the program under the open editor shows in it too.
TEST_F(Editing, AnEditorKeptAcrossRecordsShowsAndWritesTheRecordItStandsOver)
{
    f.view->OptionsBehavior()->SetAlwaysShowEditor(true);
    key(Qt::Key_F2);
    ASSERT_TRUE(controller()->IsEditing());
    ASSERT_EQ(editorText(), QStringLiteral("clip0.avi"));

    key(Qt::Key_Down);
    EXPECT_EQ(controller()->FocusedRecordIndex(), 1);
    ASSERT_TRUE(controller()->IsEditing()) << "the editor stays open";
    EXPECT_EQ(editorText(), QStringLiteral("clip1.avi"));
    const TRect cell = row(1)->GetCellViewInfoByItem(file())->Bounds;
    EXPECT_TRUE(cell.Contains(TPoint{editing()->Edit()->Left(), editing()->Edit()->Top()})) << "over the new record";

    key(Qt::Key_End);
    type(QStringLiteral("x"));
    key(Qt::Key_Return);
    EXPECT_EQ(value(1, file()), QStringLiteral("clip1.avix"));
    EXPECT_EQ(value(0, file()), QStringLiteral("clip0.avi"));

    key(Qt::Key_Down);
    ASSERT_TRUE(controller()->IsEditing());
    ASSERT_EQ(editorText(), QStringLiteral("clip2.avi"));
    data()->SetValue(2, file()->Index(), Variant(QStringLiteral("renamed.avi")));
    QApplication::processEvents();
    EXPECT_EQ(editorText(), QStringLiteral("renamed.avi"));
    key(Qt::Key_End);
    type(QStringLiteral("y"));
    key(Qt::Key_Return);
    EXPECT_EQ(value(2, file()), QStringLiteral("renamed.aviy"));
}

// While its editor is open an item reads and writes through the editor's
// own properties, even when the application's handler would now hand the
// focused record others; closed, the handler's choice counts again.
TEST_F(Editing, AnOpenEditorsPropertiesDecideHowItsItemIsEdited)
{
    TvlTextEditProperties later(nullptr);
    bool switched = false;
    file()->SetOnGetPropertiesForEdit(TvlGridGetPropertiesEvent::FromFunction(
        [&](TvlCustomGridTableItem*, TvlCustomGridRecord*, TvlCustomEditProperties*& AProperties) {
            if (switched)
                AProperties = &later;
        }));
    EXPECT_EQ(file()->GetEditingProperties(), file()->GetPropertiesForEdit());
    key(Qt::Key_F2);
    ASSERT_TRUE(controller()->IsEditing());
    TvlCustomEditProperties* open = editing()->Edit()->ActiveProperties();
    switched = true;
    ASSERT_EQ(file()->GetPropertiesForEdit(), &later);
    EXPECT_EQ(file()->GetEditingProperties(), open);
    EXPECT_NE(open, &later);
    // Another item is not the one being edited.
    EXPECT_EQ(totalTime()->GetEditingProperties(), totalTime()->GetPropertiesForEdit());
    key(Qt::Key_Escape);
    ASSERT_FALSE(controller()->IsEditing());
    EXPECT_EQ(file()->GetEditingProperties(), &later);
    file()->SetOnGetPropertiesForEdit(TvlGridGetPropertiesEvent());
}

TEST_F(Editing, ARecordThatCannotBePostedKeepsTheFocus)
{
    CaughtErrors errors;
    data()->OnBeforePost = TvlDataControllerNotifyEvent::FromFunction([](TvlCustomDataController*) {
        throw Exception(QStringLiteral("Refused"));
    });
    type(QStringLiteral("x.avi"));
    key(Qt::Key_Return);
    ASSERT_TRUE(data()->IsEditing());
    key(Qt::Key_Down);
    EXPECT_EQ(controller()->FocusedRecordIndex(), 0);
    EXPECT_TRUE(data()->IsEditing());
    EXPECT_EQ(errors.texts, (std::vector<String>{QStringLiteral("Refused")}));
}

// Answers every message box with a given button and keeps what it showed.
struct Answers : IDialogService {
    Answers() { Application->SetDialogService(this); }
    ~Answers() override { Application->SetDialogService(nullptr); }
    bool ExecuteOpen(TOpenDialog&) override { return false; }
    bool BrowseForFolder(const String&, String&) override { return false; }
    int MessageBox(const String& Text, const String& Caption, UINT) override
    {
        shown.push_back(Caption + QStringLiteral(": ") + Text);
        return answer;
    }
    TModalResult MessageDlg(const String&, TMsgDlgType, TMsgDlgButtons) override { return mrCancel; }
    int answer = IDOK;
    std::vector<String> shown;
};

TEST_F(Editing, DeletionAsksAboutTheFocusedRecordOrTheSelection)
{
    f.view->OptionsData()->SetDeleting(true);
    f.view->OptionsData()->SetDeletingConfirmation(true);
    f.view->OptionsSelection()->SetMultiSelect(true);
    addJobs(3);
    Answers answers;
    struct Case {
        const char* Name;
        std::vector<int> Selected;
        int Focused;
        const char* Asked;
        int Deleted;
    };
    const Case cases[] = {
        {"the focused record alone", {2}, 2, "Confirm: Delete record?", 1},
        {"several selected", {0, 1, 3}, 1, "Confirm: Delete all selected records?", 3},
        {"one selected, not the focused one", {0}, 1, "Confirm: Delete all selected records?", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int before = data()->GetRecordCount();
        controller()->SetFocusedRecordIndex(c.Focused);
        data()->ClearSelection();
        for (int row : c.Selected)
            data()->ChangeRowSelection(row, true);
        answers.shown.clear();
        answers.answer = IDCANCEL;
        key(Qt::Key_Delete);
        EXPECT_EQ(data()->GetRecordCount(), before) << "Cancel keeps them";
        answers.answer = IDOK;
        key(Qt::Key_Delete);
        EXPECT_EQ(answers.shown, (std::vector<String>{QString::fromLatin1(c.Asked), QString::fromLatin1(c.Asked)}));
        EXPECT_EQ(data()->GetRecordCount(), before - c.Deleted);
    }
}

}  // namespace

// ---- the filter row's editor --------------------------------------------------------------------

namespace {

// The filter row over the same three jobs, reached with Up from the first
// record and edited by typing into its cells.
struct FilterRowEditing : Editing {
    FilterRowEditing()
    {
        f.view->FilterRow()->SetVisible(true);
        file()->Options()->SetFiltering(true);
        f.grid->LayoutChanged();
        key(Qt::Key_Up);
    }
    TvlGridFilterRow* filterRow() const { return f.view->ViewData()->FilterRow(); }
    TvlFilterCriteriaItem* condition() const { return file()->DataBinding()->GetFilterCondition(); }
    int rows() const { return data()->GetRowCount(); }
    String firstRowFile() const { return VarToStr(data()->GetRowValue(data()->GetRowInfo(0), file()->Index())); }
    TvlGridFilterMRUItems* recentFilters() const { return f.view->Filtering()->MRUItems(); }
    bool newestRecentIsCurrent() const
    {
        return recentFilters()->Count() > 0 && recentFilters()->Items(0)->HoldsFilter(f.view->DataController()->Filter());
    }
    // Empties the focused filter cell's editor.
    void clearCell()
    {
        key(Qt::Key_F2);
        key(Qt::Key_Backspace);
    }
};

TEST_F(FilterRowEditing, ATextTypedIntoAFilterCellGivesTheColumnsCondition)
{
    ASSERT_TRUE(controller()->GetFocusedRecord() == filterRow());
    ASSERT_EQ(controller()->FocusedItem(), file());
    struct Case {
        const char* Typed;
        bool Condition;
        TvlFilterOperatorKind Operator;
        int Rows;
    };
    const Case cases[] = {
        {"clip1%", true, foLike, 1},
        {"clip_.avi", true, foLike, 3},
        {"clip2.avi", true, foEqual, 1},
        // Not a prefix of a value, which the cell would complete to it.
        {"lip", true, foEqual, 0},
        {"", false, foEqual, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        const QString typed = QString::fromLatin1(c.Typed);
        const int before = rows();
        if (typed.isEmpty())
            clearCell();
        else
            type(typed);
        ASSERT_TRUE(controller()->IsEditing());
        EXPECT_EQ(editorText(), typed);
        EXPECT_EQ(rows(), before) << "nothing applied before the cell is left";
        key(Qt::Key_Return);
        EXPECT_FALSE(controller()->IsEditing());
        ASSERT_EQ(condition() != nullptr, c.Condition);
        if (c.Condition) {
            EXPECT_EQ(condition()->OperatorKind(), c.Operator);
            EXPECT_EQ(VarToStr(condition()->Value()), typed);
            EXPECT_TRUE(newestRecentIsCurrent()) << "a finished change joins the recent filters";
        }
        EXPECT_EQ(filterRow()->GetDisplayText(file()->Index()), typed);
        EXPECT_EQ(rows(), c.Rows);
        EXPECT_TRUE(controller()->GetFocusedRecord() == filterRow()) << "the focus stays in the filter row";
        EXPECT_FALSE(data()->IsEditing()) << "a filter is no record data";
    }
    EXPECT_EQ(recentFilters()->Count(), 4) << "an emptied filter is not remembered";
}

// A filter applied on leaving the cell is completed from the column's
// values; typing that filters at every key is not, and record editing
// keeps the column's own (empty) lookup list.
TEST_F(FilterRowEditing, TheFilterCellsEditorOffersTheColumnsValuesOnlyWhenAppliedOnExit)
{
    auto lookupItems = [&] {
        std::vector<String> items;
        if (auto* text = dynamic_cast<TvlCustomTextEditProperties*>(editing()->Edit()->Properties()))
            for (int i = 0; i < text->LookupItems()->Count(); ++i)
                items.push_back(text->LookupItems()->Strings(i));
        return items;
    };
    type(QStringLiteral("c"));
    ASSERT_TRUE(controller()->IsEditing());
    EXPECT_EQ(lookupItems(), (std::vector<String>{QStringLiteral("clip0.avi"), QStringLiteral("clip1.avi"),
                                                   QStringLiteral("clip2.avi")}));
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);

    key(Qt::Key_Down);
    ASSERT_FALSE(controller()->GetFocusedRecord() == filterRow());
    key(Qt::Key_F2);
    ASSERT_TRUE(controller()->IsEditing());
    EXPECT_TRUE(lookupItems().empty());
    key(Qt::Key_Escape);

    key(Qt::Key_Up);
    f.view->FilterRow()->SetApplyChanges(fracImmediately);
    type(QStringLiteral("c"));
    ASSERT_TRUE(controller()->IsEditing());
    EXPECT_TRUE(lookupItems().empty());
}

TEST_F(FilterRowEditing, ImmediateFilteringFiltersAtEveryKeyAndEscPutsTheStartingFilterBack)
{
    f.view->FilterRow()->SetApplyChanges(fracImmediately);
    struct Step {
        const char* Typed;
        const char* Stored;
        int Rows;
    };
    // Each key filters by the prefix typed so far; the editor shows it
    // without the wildcard.
    const Step steps[] = {{"c", "c%", 3}, {"lip", "clip%", 3}, {"1", "clip1%", 1}};
    QString shown;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Typed);
        type(QString::fromLatin1(s.Typed));
        shown += QString::fromLatin1(s.Typed);
        ASSERT_TRUE(controller()->IsEditing());
        EXPECT_EQ(editorText(), shown);
        ASSERT_NE(condition(), nullptr);
        EXPECT_EQ(condition()->OperatorKind(), foLike);
        EXPECT_EQ(VarToStr(condition()->Value()), QString::fromLatin1(s.Stored));
        EXPECT_EQ(rows(), s.Rows);
        EXPECT_EQ(recentFilters()->Count(), 0) << "the prefixes on the way are not remembered";
    }
    key(Qt::Key_Return);
    EXPECT_FALSE(controller()->IsEditing());
    EXPECT_EQ(VarToStr(condition()->Value()), QStringLiteral("clip1%"));
    EXPECT_EQ(recentFilters()->Count(), 1);
    EXPECT_TRUE(newestRecentIsCurrent());

    // Editing again shows the text without the wildcard; Esc after typing
    // puts back the filter the cell had when editing began.
    key(Qt::Key_F2);
    ASSERT_TRUE(controller()->IsEditing());
    EXPECT_EQ(editorText(), QStringLiteral("clip1"));
    type(QStringLiteral("clip2"));
    EXPECT_EQ(VarToStr(condition()->Value()), QStringLiteral("clip2%"));
    EXPECT_EQ(firstRowFile(), QStringLiteral("clip2.avi"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(controller()->IsEditing());
    ASSERT_NE(condition(), nullptr);
    EXPECT_EQ(VarToStr(condition()->Value()), QStringLiteral("clip1%"));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(firstRowFile(), QStringLiteral("clip1.avi"));
    EXPECT_TRUE(controller()->GetFocusedRecord() == filterRow());

    // From an empty cell, Esc removes what the typing filtered.
    clearCell();
    key(Qt::Key_Return);
    EXPECT_EQ(condition(), nullptr);
    type(QStringLiteral("clip0"));
    EXPECT_EQ(rows(), 1);
    key(Qt::Key_Escape);
    EXPECT_EQ(condition(), nullptr);
    EXPECT_EQ(rows(), 3);
}

}  // namespace
