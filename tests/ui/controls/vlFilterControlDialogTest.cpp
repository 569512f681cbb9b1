// Tests of the filter builder dialog: its texts, apply and OK through the
// runner, files through the file dialogs, Escape with an open list, and
// the bounds it reopens at.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>

#include "platform/controls/Dialogs.h"
#include "tests/ui/controls/FakeFilterLink.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlFilterControlDialog.h"
#include "ui/editors/vlDropDownEdit.h"

namespace {

// File dialogs that answer with a name the test chose.
class TFileDialogs : public IDialogService {
public:
    bool ExecuteOpen(TOpenDialog& Dialog) override { return answer(Dialog); }
    bool ExecuteSave(TOpenDialog& Dialog) override { return answer(Dialog); }
    bool BrowseForFolder(const String&, String&) override { return false; }
    int MessageBox(const String&, const String&, UINT) override { return IDOK; }
    TModalResult MessageDlg(const String&, TMsgDlgType, TMsgDlgButtons) override { return mrOk; }
    // The file name the next dialog returns. Empty stands for a cancelled dialog.
    String Answer;
    std::vector<std::string> Titles;

private:
    // Shared by open and save: records the title, puts Answer into the dialog and reports success
    // unless Answer is empty.
    bool answer(TOpenDialog& Dialog)
    {
        Titles.push_back(Dialog.Title().toStdString());
        Dialog.SetFileName(Answer);
        return !Answer.isEmpty();
    }
};

struct TFilterControlDialogTest : TEditControlFixture {
    TFilterControlDialogTest()
    {
        // The filter unit has to be up before a dialog is made and is finalized in the destructor,
        // after the test body and its dialogs are done.
        AddvlFilterControlUtilsUnit(FilterUnits);
        FilterUnits.Initialize();
    }
    ~TFilterControlDialogTest() override
    {
        // A test installs a TFileDialogs from its own stack. That object is gone by now, so the
        // application's pointer to it is cleared before anything else runs.
        Application->SetDialogService(nullptr);
        FilterUnits.Finalize();
    }

    // Runs the builder over the link; AScript runs once it shows.
    bool Run(std::function<void(TfmFilterControlDialog*)> AScript)
    {
        // Kept in a member because it runs later, from the timer set up in shown(), while
        // ShowFilterControlDialog is still waiting.
        Script = std::move(AScript);
        return ShowFilterControlDialog(&Link, nullptr, clDefault, nullptr, Dir.path(),
                                       TNotifyEvent(this, &TFilterControlDialogTest::shown), TNotifyEvent());
    }
    void shown(TObject* Sender)
    {
        auto* dialog = static_cast<TfmFilterControlDialog*>(Sender);
        // The zero timer runs the script from the event loop after the show handler has returned.
        // Pressing OK or Cancel inside the handler would close a dialog that is still being shown.
        QTimer::singleShot(0, [this, dialog] { Script(dialog); });
    }
    static void Press(TvlButton* AButton) { static_cast<TCustomButton*>(AButton)->Click(); }
    static void PressKey(int AKey)
    {
        // Asked for at each press, because the focus may sit in the filter control or in its open
        // list.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        Key(focused, AKey);
        QApplication::processEvents();
    }

    TStartupList FilterUnits;
    TFakeLink Link;
    QTemporaryDir Dir;
    std::function<void(TfmFilterControlDialog*)> Script;
};

std::string text(const String& AText) { return AText.toStdString(); }

}  // namespace

// Checks a dialog that is built and initialized but not run, so no event loop, script or link is
// involved.
TEST_F(TFilterControlDialogTest, TheBuilderShowsItsTexts)
{
    TfmFilterControlDialog dialog(nullptr);
    dialog.InitializeForm(String::fromLatin1("/tmp"));
    EXPECT_EQ(text(dialog.Caption()), "Filter builder - [untitled.flt]");
    EXPECT_EQ(text(dialog.SaveDialog->FileName()), "untitled.flt");
    EXPECT_EQ(text(dialog.btOpen->Caption()), "&Open...");
    EXPECT_EQ(text(dialog.btOpen->Hint()), "Open|Opens an existing filter");
    EXPECT_EQ(text(dialog.btSave->Caption()), "&Save As...");
    EXPECT_EQ(text(dialog.btSave->Hint()), "Save As|Saves the active filter with a new name");
    EXPECT_EQ(text(dialog.btApply->Caption()), "&Apply");
    EXPECT_EQ(text(dialog.btOk->Caption()), "OK");
    EXPECT_EQ(text(dialog.btCancel->Caption()), "Cancel");
    // The two dialogs have different types, so both are cast to TOpenDialog to share one loop.
    for (TOpenDialog* files : {static_cast<TOpenDialog*>(dialog.OpenDialog), static_cast<TOpenDialog*>(dialog.SaveDialog)}) {
        EXPECT_EQ(text(files->Filter()), "Filters (*.flt)|*.flt");
        EXPECT_EQ(text(files->DefaultExt()), "flt");
        EXPECT_EQ(text(files->InitialDir()), "/tmp");
    }
    EXPECT_EQ(text(dialog.OpenDialog->Title()), "Open an existing filter");
    EXPECT_EQ(text(dialog.SaveDialog->Title()), "Save the active filter to file");
    EXPECT_TRUE(dialog.SaveDialog->Options().Contains(ofOverwritePrompt));
    EXPECT_EQ(dialog.ClientHeight(), 316);
    // The height is fixed, while the width is only checked against a lower bound.
    EXPECT_GE(dialog.ClientWidth(), 552);
    EXPECT_EQ(dialog.btCancel->Parent(), dialog.pnlBottomRight);
}

TEST_F(TFilterControlDialogTest, ApplyKeepsTheBuilderOpenAndOkCloses)
{
    // Stays -1 if the script did not get as far as Apply, which can't be mistaken for an empty
    // filter.
    int applied = -1;
    const bool ok = Run([&](TfmFilterControlDialog* ADialog) {
        TvlFilterControl* control = ADialog->FilterControl();
        ASSERT_EQ(control->LinkComponent(), &Link);
        // Gives the row item 1; this is the one condition that Apply hands to the link.
        control->AddCondition(nullptr)->SetItemIndex(1);
        Press(ADialog->btApply);
        applied = Link.Filter.Root()->GetCount();
        EXPECT_TRUE(ADialog->Visible());
        // Added after Apply, so it reaches the link through OK alone: the count is 1 when Apply is
        // done and 2 after the dialog has closed.
        control->AddCondition(nullptr);
        Press(ADialog->btOk);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(Link.Filter.Root()->GetCount(), 2);
    // Cancel keeps what was applied and answers false.
    EXPECT_FALSE(Run([](TfmFilterControlDialog* ADialog) { Press(ADialog->btCancel); }));
    EXPECT_EQ(Link.Filter.Root()->GetCount(), 2);
}

TEST_F(TFilterControlDialogTest, FilesAreSavedAndOpenedThroughTheFileDialogs)
{
    TFileDialogs files;
    Application->SetDialogService(&files);
    const String path = Dir.filePath(QStringLiteral("ages.flt"));
    Run([&](TfmFilterControlDialog* ADialog) {
        TvlFilterControl* control = ADialog->FilterControl();
        control->AddCondition(nullptr)->SetItemIndex(1);
        // Must be set before the button is pressed, as the service answers during the click.
        files.Answer = path;
        Press(ADialog->btSave);
        EXPECT_EQ(text(ADialog->Caption()), "Filter builder - [" + text(path) + "]");
        // Empties the builder so that the rows counted below can only come from the file: the root
        // row and the one saved condition make 2.
        control->Clear();
        Press(ADialog->btOpen);
        EXPECT_EQ(control->RowCount(), 2);
        Press(ADialog->btCancel);
    });
    // One title for each dialog shown, in order: the save did not ask twice, and opening used the
    // other dialog.
    EXPECT_EQ(files.Titles, (std::vector<std::string>{"Save the active filter to file", "Open an existing filter"}));
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(TFilterControlDialogTest, EscapeClosesAnOpenListFirst)
{
    bool listClosed = false, stillOpen = false;
    const bool ok = Run([&](TfmFilterControlDialog* ADialog) {
        TvlFilterControl* control = ADialog->FilterControl();
        // The list's window is needed on the next line, so the combo box gets its handle first.
        control->ComboBox()->HandleNeeded();
        control->ComboBox()->PopupWindow()->LockDeactivate(true);
        control->AddCondition(nullptr);
        control->SetFocus();
        QApplication::processEvents();
        control->ShowItemList();
        QApplication::processEvents();
        ASSERT_TRUE(control->ComboBox()->DroppedDown());
        PressKey(Qt::Key_Escape);
        listClosed = !control->ComboBox()->DroppedDown();
        // Read between the two Escape presses: mrNone means the first press went to the list and
        // did not ask the dialog to close.
        stillOpen = ADialog->ModalResult() == mrNone;
        // With the list closed, the same key now cancels the dialog, and Run returns false.
        PressKey(Qt::Key_Escape);
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(listClosed);
    EXPECT_TRUE(stillOpen);
}

TEST_F(TFilterControlDialogTest, TheBuilderReopensWhereItWasClosed)
{
    Run([](TfmFilterControlDialog* ADialog) {
        // SetBounds takes width and height, Rect takes right and bottom: 40 + 640 = 680 and 30 +
        // 380 = 410 in the checks below.
        ADialog->SetBounds(40, 30, 640, 380);
        Press(ADialog->btCancel);
    });
    TRect reopened;
    Run([&](TfmFilterControlDialog* ADialog) {
        // Copied out while the dialog is open, for comparison after Run has returned.
        reopened = ADialog->BoundsRect();
        Press(ADialog->btCancel);
    });
    EXPECT_EQ(FilterControlDialogLastBounds(), Rect(40, 30, 680, 410));
    EXPECT_EQ(reopened, Rect(40, 30, 680, 410));
}
