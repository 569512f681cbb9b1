// The keyboard as a user meets it under a real X server with the skin on:
// Tab through the main window and the dialogs, the tool bar's arrow keys,
// the job list's Delete, menu key, Shift+F10, Shift+Home and Shift+End,
// radio groups chosen with the arrows, and Enter confirming a dialog
// whatever has the focus. Every key is pressed with xdotool.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStyleHints>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

#include "app/OptionsU.h"
#include "app/filters_u.h"
#include "app/mainU.h"
#include "app/settingsU.h"
#include "platform/controls/RadioGroup.h"
#include "skin/SknForm.h"
#include "skin/SknManage.h"
#include "tests/app/main/AnsweringDialogs.h"
#include "tests/app/main/ProgramHome.h"
#include "tests/harness/Fixtures.h"
#include "tests/harness/XPointer.h"
#include "ui/grid/vlGridTableViewController.h"
#include "ui/grid/vlGridTableViewInfo.h"

namespace {

// Counts the releases of keys other than modifiers that reach the program,
// whichever of its windows they go to.
class TKeyReleases : public QObject {
public:
    TKeyReleases() { qApp->installEventFilter(this); }
    ~TKeyReleases() override { qApp->removeEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // One key event is offered to the filter once per widget it is sent
        // to; the window is where it arrives from the X server.
        if (Event->type() == QEvent::KeyRelease && Watched->isWindowType()) {
            const auto* k = static_cast<QKeyEvent*>(Event);
            const bool modifier = k->key() == Qt::Key_Shift || k->key() == Qt::Key_Control ||
                                  k->key() == Qt::Key_Alt || k->key() == Qt::Key_Meta;
            if (!k->isAutoRepeat() && !modifier)
                ++Count;
        }
        return false;
    }
};

QPoint centreOf(TControl* control)
{
    const TPoint p = control->ClientToScreen(TPoint{control->Width() / 2, control->Height() / 2});
    return QPoint(p.X, p.Y);
}

// Clicks at a screen point. Two clicks at one place in quick succession are a
// double click to the toolkit (one that edits a job in the list): a click
// near the last one waits until the double-click time has passed.
bool clickAt(QPoint at, const QString& modifier = QString())
{
    static QElapsedTimer sinceLast;
    static QPoint last;
    if (sinceLast.isValid() && (at - last).manhattanLength() <= QGuiApplication::styleHints()->mouseDoubleClickDistance())
        xpointer::WaitFor([] { return sinceLast.elapsed() > QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50; });
    if (!xpointer::MoveTo(at))
        return false;
    if (!modifier.isEmpty() && !xpointer::Xdotool({QStringLiteral("keydown"), modifier}))
        return false;
    const bool clicked = xpointer::Click();
    sinceLast.start();
    last = at;
    if (!modifier.isEmpty())
        xpointer::Xdotool({QStringLiteral("keyup"), modifier});
    settle();
    return clicked;
}

// Shown on the X server and, with the skin, in its skin's frame: the window
// is framed (and so its controls moved) after it first shows, and a busy
// machine may take a while to do it.
bool shown(TCustomForm* Form)
{
    Form->Show();
    return xpointer::WaitFor([Form] {
        if (Form->Widget()->windowHandle() == nullptr || !Form->Widget()->windowHandle()->isExposed())
            return false;
        const TSknForm* skinner = SkinManager() != nullptr ? SkinManager()->FindSkinner(Form) : nullptr;
        return SkinManager() == nullptr || (skinner != nullptr && skinner->State() == 1);
    });
}

// Clicks the middle of a control, once the pointer there is over it.
bool clickOn(TWinControl* Control)
{
    QPoint at;
    const bool over = xpointer::WaitFor([&] {
        at = centreOf(Control);
        if (!xpointer::MoveTo(at))
            return false;
        const QWidget* under = QApplication::widgetAt(at);
        return under != nullptr && (under == Control->Widget() || Control->Widget()->isAncestorOf(under)) &&
               centreOf(Control) == at;
    });
    return over && clickAt(at);
}

// The windowed control that has the keyboard focus (the innermost one
// whose widget is or holds the focus widget).
TWinControl* focusedControl(TWinControl* Root)
{
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || !Root->HandleAllocated())
        return nullptr;
    if (Root->Widget() != focus && !Root->Widget()->isAncestorOf(focus))
        return nullptr;
    for (int i = 0; i < Root->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(Root->Controls(i)))
            if (TWinControl* inner = focusedControl(w))
                return inner;
    return Root;
}

bool within(const TControl* Control, const TWinControl* Parent)
{
    for (const TControl* c = Control; c != nullptr; c = c->Parent())
        if (c == Parent)
            return true;
    return false;
}

// The popup menu that opens while Action runs: its item texts (empty when
// none opened). The menu is closed again.
QStringList menuOpenedBy(const std::function<void()>& Action)
{
    QStringList items;
    Action();
    xpointer::WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                items << a->text();
        menu->close();
        settle();
    }
    return items;
}

class KeysX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(FHome.Enter());
        main = FHome.StartProgram(&dialogs);
        settle();
        dc = main->lvFilesTableView1->DataController();
        // A modal window that no step here opens (a job's options, say, from
        // two clicks taken as a double click) would wait for ever: it fails
        // the test and is closed.
        QObject::connect(&modalGuard, &QTimer::timeout, [this] {
            for (int i = 0; Screen != nullptr && i < Screen->FormCount(); ++i)
                if (TCustomForm* f = Screen->Forms(i); f->Modal() && f->ModalResult() == mrNone && !modalExpected) {
                    ADD_FAILURE() << "a modal window opened: " << f->Name().toStdString();
                    f->SetModalResult(mrCancel);
                }
        });
        modalGuard.start(100);
        ASSERT_TRUE(shown(main));
    }
    void TearDown() override
    {
        modalGuard.stop();
        FHome.EndProgram();
        main = nullptr;
    }

    // Count copies of the fixture clip added through Add Video, the
    // options dialog closed with its OK.
    void addClips(int count)
    {
        QStringList files;
        QDir().mkpath(FHome.path() + QStringLiteral("/in"));
        for (int i = 0; i < count; ++i) {
            const QString path = FHome.path() + QStringLiteral("/in/clip%1.avi").arg(i);
            QFile::remove(path);
            ASSERT_TRUE(QFile::copy(QString::fromStdString(vorlane::test::FixturePath("mpeg4_mp3.avi")), path));
            files << path;
        }
        dialogs.OpenFiles = files;
        QTimer poll;
        bool accepted = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (accepted || main->frmOption == nullptr || !main->frmOption->Modal() ||
                main->frmOption->ModalResult() != mrNone)
                return;
            accepted = true;
            main->frmOption->btnOk->Click();
        });
        poll.start(20);
        modalExpected = true;
        main->bAddClick(main->bAdd);
        modalExpected = false;
        poll.stop();
        ASSERT_TRUE(accepted);
        ASSERT_TRUE(pumpUntil([this] { return !main->Adding(); }));
        ASSERT_EQ(dc->GetRecordCount(), count);
        dialogs.OpenCalls = 0;
    }
    QStringList rowsInputs() const
    {
        QStringList inputs;
        for (int r = 0; r < dc->GetRecordCount(); ++r)
            inputs << QFileInfo(VarToStr(dc->GetValue(r, 8))).fileName();
        return inputs;
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (int r = 0; r < dc->GetRecordCount(); ++r)
            if (dc->IsRowSelected(r))
                rows << r;
        return rows;
    }
    QPoint rowPoint(int row) const
    {
        auto* info = static_cast<TvlGridTableViewInfo*>(main->lvFilesTableView1->ViewInfo());
        auto* controller = static_cast<TvlCustomGridTableController*>(main->lvFilesTableView1->Controller());
        auto* r = static_cast<TvlGridDataRowViewInfo*>(info->RowsLayout()->GetItem(row - controller->TopRecordIndex()));
        const TRect c = r->GetCellViewInfoByItem(main->ColFileSize)->Bounds;
        return info->Site()->Widget()->mapToGlobal(QPoint(c.Left + c.Width() / 2, c.Top + c.Height() / 2));
    }
    // Tab pressed until Found holds for the focused control; false after
    // Limit presses. Every control passed is recorded.
    bool tabUntil(TWinControl* Root, const std::function<bool(TWinControl*)>& Found, int Limit = 30,
                  const QString& Key = QStringLiteral("Tab"))
    {
        for (int i = 0; i < Limit; ++i) {
            if (!key(Key))
                return false;
            TWinControl* now = focusedControl(Root);
            passed.push_back(now);
            if (now != nullptr && Found(now))
                return true;
        }
        return false;
    }

    // Presses and releases a key (with its modifiers, as "shift+End") and
    // returns once the program has had the release: a busy machine may take
    // its time to deliver it, and what the key did is looked at afterwards.
    bool key(const QString& name)
    {
        const int before = releases.Count;
        if (!xpointer::Xdotool({QStringLiteral("key"), name}))
            return false;
        const bool seen = xpointer::WaitFor([&] { return releases.Count > before; });
        settle();
        return seen;
    }

    TKeyReleases releases;
    QTimer modalGuard;
    bool modalExpected = false;
    TAnsweringDialogs dialogs;
    TProgramHome FHome;
    TfrmMain* main = nullptr;
    TvlCustomDataController* dc = nullptr;
    std::vector<TWinControl*> passed;
};

// Tab reaches the tool bar and the job list; on the tool bar the arrow keys
// choose a button, drawn with its focus frame, and Space presses it.
TEST_F(KeysX11, TabReachesTheToolBarAndTheListAndTheArrowsChooseAButton)
{
    addClips(3);
    ASSERT_TRUE(clickAt(rowPoint(1)));
    ASSERT_TRUE(main->ListFocused());
    ASSERT_TRUE(tabUntil(main, [this](TWinControl* c) { return c == main->ToolBar1; }));
    EXPECT_EQ(main->ToolBar1->FocusedButton(), main->bAdd);
    const auto buttonShot = [this](TToolButton* b) {
        settle();
        const QPoint at = main->ToolBar1->Widget()->mapToGlobal(QPoint(b->Left(), b->Top()));
        return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), b->Width(), b->Height()).toImage();
    };
    const QImage plainRemove = buttonShot(main->bRemove);
    ASSERT_TRUE(key(QStringLiteral("Right")));
    EXPECT_EQ(main->ToolBar1->FocusedButton(), main->bRemove);
    EXPECT_NE(buttonShot(main->bRemove), plainRemove) << "no focus frame on the chosen button";
    ASSERT_TRUE(key(QStringLiteral("Left")));
    EXPECT_EQ(main->ToolBar1->FocusedButton(), main->bAdd);
    EXPECT_EQ(buttonShot(main->bRemove), plainRemove);
    ASSERT_TRUE(key(QStringLiteral("Right")));
    ASSERT_TRUE(key(QStringLiteral("space")));  // Remove Video: the row chosen goes
    EXPECT_EQ(rowsInputs(), (QStringList{QStringLiteral("clip0.avi"), QStringLiteral("clip2.avi")}));

    // Onwards from the tool bar, Tab comes to the list again.
    passed.clear();
    ASSERT_TRUE(tabUntil(main, [this](TWinControl*) { return main->ListFocused(); }));
    EXPECT_EQ(passed.size(), 1u) << "the list follows the tool bar";
    // And Shift+Tab goes back to the tool bar.
    ASSERT_TRUE(key(QStringLiteral("shift+Tab")));
    EXPECT_EQ(focusedControl(main), main->ToolBar1);
}

// Tab from the list comes to the read-only output folder: with no caret to
// show, it shows its text chosen, as an edit entered by the keyboard does.
TEST_F(KeysX11, TheOutputFolderEnteredByTabShowsItHasTheFocus)
{
    addClips(1);
    const auto look = [this] {
        settle();
        const TPoint at = main->edtOutPath->ClientToScreen(TPoint{0, 0});
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, at.X, at.Y, main->edtOutPath->Width(), main->edtOutPath->Height())
            .toImage();
    };
    ASSERT_TRUE(clickAt(rowPoint(0)));
    const String folder = main->edtOutPath->Text();
    const QImage without = look();
    ASSERT_TRUE(tabUntil(main, [this](TWinControl* c) { return c == main->edtOutPath; }));
    EXPECT_NE(look(), without);
    // The text chosen is still only shown: nothing typed changes it.
    ASSERT_TRUE(key(QStringLiteral("x")));
    EXPECT_EQ(main->edtOutPath->Text(), folder);
}

// Delete removes the selected rows, as Remove Video does.
TEST_F(KeysX11, DeleteRemovesTheSelectedRows)
{
    addClips(5);
    ASSERT_TRUE(clickAt(rowPoint(1)));
    ASSERT_TRUE(clickAt(rowPoint(3), QStringLiteral("ctrl")));
    ASSERT_EQ(selectedRows(), (QList<int>{1, 3}));
    ASSERT_TRUE(key(QStringLiteral("Delete")));
    EXPECT_EQ(rowsInputs(), (QStringList{QStringLiteral("clip0.avi"), QStringLiteral("clip2.avi"), QStringLiteral("clip4.avi")}));
    EXPECT_EQ(main->JobCount(), 3);
    EXPECT_TRUE(dialogs.Boxes.isEmpty());
}

// Shift+End and Shift+Home extend the selection from the chosen row.
TEST_F(KeysX11, ShiftHomeAndShiftEndExtendTheSelection)
{
    addClips(5);
    ASSERT_TRUE(clickAt(rowPoint(2)));
    ASSERT_TRUE(key(QStringLiteral("shift+End")));
    EXPECT_EQ(selectedRows(), (QList<int>{2, 3, 4}));
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 4);
    ASSERT_TRUE(clickAt(rowPoint(2)));
    ASSERT_TRUE(key(QStringLiteral("shift+Home")));
    EXPECT_EQ(selectedRows(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(dc->GetFocusedRecordIndex(), 0);
}

// The menu key and Shift+F10 open the list's menu, and no file dialog.
TEST_F(KeysX11, TheMenuKeyAndShiftF10OpenTheListsMenu)
{
    addClips(2);
    ASSERT_TRUE(clickAt(rowPoint(0)));
    for (const QString& k : {QStringLiteral("Menu"), QStringLiteral("shift+F10")}) {
        SCOPED_TRACE(k.toStdString());
        const QStringList items = menuOpenedBy([&] { key(k); });
        EXPECT_TRUE(items.contains(QStringLiteral("Add Video")));
        EXPECT_TRUE(items.contains(QStringLiteral("Conversion Settings")));
        EXPECT_TRUE(items.contains(QStringLiteral("Remove Selected File")));
        settle();
        EXPECT_EQ(dialogs.OpenCalls, 0);
        EXPECT_EQ(dc->GetRecordCount(), 2);
    }
}

// Output Options: Tab goes round the short dialog without entering the
// folded advanced group; unfolded, Tab reaches it.
TEST_F(KeysX11, OutputOptionsTabSkipsTheFoldedAdvancedGroup)
{
    TfrmOption options(main, main->FFEncoder->Decoder());
    ASSERT_TRUE(shown(&options));
    ASSERT_TRUE(clickOn(options.btnAdv));  // unfolds ...
    ASSERT_TRUE(clickOn(options.btnAdv));  // ... and folds: the focus is on the button
    ASSERT_TRUE(xpointer::WaitFor([&] { return !options.AdvDown(); }));
    ASSERT_EQ(focusedControl(&options), options.btnAdv);
    // Round the whole dialog, back to the button.
    EXPECT_TRUE(tabUntil(&options, [&](TWinControl* c) { return c == options.btnAdv; }));
    for (TWinControl* c : passed)
        EXPECT_FALSE(c != nullptr && within(c, options.GroupBox2)) << c->Name().toStdString();
    EXPECT_GE(passed.size(), 4u);
    // Unfolded, the group's controls are in the round.
    ASSERT_TRUE(key(QStringLiteral("space")));
    ASSERT_TRUE(xpointer::WaitFor([&] { return options.AdvDown(); }));
    EXPECT_TRUE(tabUntil(&options, [&](TWinControl* c) { return within(c, options.GroupBox2); }));
    options.Hide();
}

// Enter presses the default OK whichever control has the focus.
TEST_F(KeysX11, EnterConfirmsADialogFromAnyControl)
{
    TfrmOption options(main, main->FFEncoder->Decoder());
    ASSERT_TRUE(shown(&options));
    ASSERT_TRUE(clickOn(options.btnAdv));
    ASSERT_TRUE(xpointer::WaitFor([&] { return options.AdvDown(); }));
    for (TWinControl* c : std::initializer_list<TWinControl*>{options.cmbFormats, options.cmbQuality, options.chkKeepAspect,
                                                              options.trcBitRate, options.cmbAudioChannels}) {
        SCOPED_TRACE(c->Name().toStdString());
        if (!c->CanFocus())
            continue;
        options.SetModalResult(mrNone);
        c->SetFocus();
        ASSERT_TRUE(xpointer::WaitFor([&] { return c->Focused(); }));
        ASSERT_TRUE(key(QStringLiteral("Return")));
        EXPECT_EQ(options.ModalResult(), mrOk);
    }
    options.SetModalResult(mrNone);
    options.Hide();

    TfrmFilters filters(main);
    ASSERT_TRUE(shown(&filters));
    filters.cboRotate->SetFocus();
    ASSERT_TRUE(xpointer::WaitFor([&] { return filters.cboRotate->Focused(); }));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    EXPECT_EQ(filters.ModalResult(), mrOk);
    filters.Hide();
}

// A radio group is one stop of the tab order; the arrow keys choose in it.
TEST_F(KeysX11, SettingsRadioGroupsAreOneTabStopChosenWithTheArrows)
{
    TfrmSettings* settings = main->frmSettings;
    ASSERT_TRUE(shown(settings));
    settings->PageControl1->SetActivePage(settings->tsLogLevel);
    settle();
    TRadioGroup* group = settings->LogLevel;
    const int before = group->ItemIndex();
    ASSERT_GE(before, 1);
    ASSERT_LT(before, group->ButtonCount() - 1);
    ASSERT_TRUE(clickOn(group->Buttons(before)));
    ASSERT_EQ(focusedControl(settings), group->Buttons(before));

    ASSERT_TRUE(key(QStringLiteral("Down")));
    EXPECT_EQ(group->ItemIndex(), before + 1);
    EXPECT_EQ(focusedControl(settings), group->Buttons(before + 1));
    ASSERT_TRUE(key(QStringLiteral("Up")));
    ASSERT_TRUE(key(QStringLiteral("Up")));
    EXPECT_EQ(group->ItemIndex(), before - 1);
    EXPECT_EQ(focusedControl(settings), group->Buttons(before - 1));

    // Tab leaves the group at once, and comes back to its checked button.
    ASSERT_TRUE(key(QStringLiteral("Tab")));
    TWinControl* next = focusedControl(settings);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(within(next, group)) << next->Name().toStdString();
    passed.clear();
    ASSERT_TRUE(tabUntil(settings, [&](TWinControl* c) { return within(c, group); }));
    EXPECT_EQ(passed.back(), group->Buttons(before - 1));
    EXPECT_EQ(group->ItemIndex(), before - 1);  // Tab chooses nothing
    // The dialog's face is reached from the group's button with Shift+Tab too.
    ASSERT_TRUE(key(QStringLiteral("shift+Tab")));
    ASSERT_NE(focusedControl(settings), nullptr);
    EXPECT_FALSE(within(focusedControl(settings), group));
    settings->Hide();
}

// The control that has the focus is drawn so: its picture differs from the
// one it shows without the focus, also when the focus came by the program
// or the pointer rather than by Tab.
TEST_F(KeysX11, TheFocusedControlIsDrawnFocused)
{
    TfrmOption options(main, main->FFEncoder->Decoder());
    ASSERT_TRUE(shown(&options));
    ASSERT_TRUE(clickOn(options.btnAdv));
    ASSERT_TRUE(xpointer::WaitFor([&] { return options.AdvDown(); }));
    const auto look = [](TWinControl* c) {
        settle();
        const TPoint at = c->ClientToScreen(TPoint{0, 0});
        return QGuiApplication::primaryScreen()->grabWindow(0, at.X, at.Y, c->Width(), c->Height()).toImage();
    };
    const std::initializer_list<TWinControl*> controls{options.btnAdv, options.btnCancel, options.cmbQuality,
                                                       options.chkKeepAspect, options.chkAudioVolume,
                                                       options.grpAspectRatio->Buttons(0), options.trcBitRate};
    for (TWinControl* c : controls) {
        SCOPED_TRACE(c->Name().toStdString() + " " + c->ClassName().toStdString());
        TWinControl* other = c == options.btnOk ? options.btnCancel : options.btnOk;
        other->SetFocus();
        ASSERT_TRUE(xpointer::WaitFor([&] { return other->Focused(); }));
        const QImage without = look(c);
        c->SetFocus();
        ASSERT_TRUE(xpointer::WaitFor([&] { return c->Focused(); }));
        EXPECT_NE(look(c), without);
    }
    options.Hide();
}

}  // namespace
