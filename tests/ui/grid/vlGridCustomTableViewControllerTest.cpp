// The record view's controller: the top record and its clamps, page moves,
// navigation, the key table, selection following the focus, the drag
// start from a hit test, dialog characters and the customization switch.
#include <gtest/gtest.h>

#include "RecordLayoutFixture.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Dialogs.h"

using namespace gridtest;

namespace {

struct Controller : RecordView {
    TestController* controller() const { return view->TController(); }
    int focused() const { return controller()->FocusedRecordIndex(); }
    // 50 rows of 20 pixels: the 200-pixel grid shows ten of them.
    void fiftyRows(int AHeight = 20)
    {
        view->RowHeight = AHeight;
        addRecords(50);
        show();
    }
    void key(uint16_t AKey, TShiftState AShift = {})
    {
        uint16_t k = AKey;
        controller()->KeyDown(k, AShift);
        lastKey = k;
    }
    uint16_t lastKey = 0;
};

TEST_F(Controller, TheTopRecordIsClampedToAFullLastPage)
{
    fiftyRows();
    // The last page is the one whose rows are all whole.
    const int maxTop = 50 - records()->ContentBounds.Height() / 20;
    ASSERT_GT(maxTop, 0);
    struct Case {
        int Asked;
        int Expected;
    };
    for (const Case& c : {Case{-5, 0}, Case{3, 3}, Case{maxTop, maxTop}, Case{maxTop + 1, maxTop}, Case{49, maxTop},
                          Case{500, maxTop}}) {
        controller()->SetTopRecordIndex(c.Asked);
        EXPECT_EQ(controller()->TopRecordIndex(), c.Expected) << c.Asked;
        // The layout follows the controller.
        EXPECT_EQ(records()->GetItem(0)->GridRecord()->Index(), c.Expected) << c.Asked;
    }
}

TEST_F(Controller, RowsOfDifferentHeightsAreMeasuredForTheLastPage)
{
    addRecords(30);
    show();
    // Rows are 20, 25, 30, 20 ... pixels: from record 29 upward a page holds
    // the rows that start inside it, counted on a layout of its own.
    int fit = 0;
    for (int i = 29, used = 0; i >= 0 && used < records()->ContentBounds.Height(); --i) {
        used += RowLayout::heightOf(i);
        ++fit;
    }
    EXPECT_EQ(controller()->GetPageRecordCount(29, false), fit);
    controller()->SetTopRecordIndex(29);
    EXPECT_EQ(controller()->TopRecordIndex(), 30 - fit);
    // The measuring layout never touched the shown one.
    EXPECT_EQ(records()->GetItem(0)->GridRecord()->Index(), 30 - fit);
}

TEST_F(Controller, AThumbTrackAfterClearingRowsIsClamped)
{
    fiftyRows();
    controller()->SetTopRecordIndex(30);
    // The rows go while the grid is locked, so the bar still has the old
    // range when the track arrives.
    grid->BeginUpdate();
    view->DataController()->SetRecordCount(0);
    controller()->SetScrollBarPos(35);
    EXPECT_EQ(controller()->TopRecordIndex(), 0);
    grid->EndUpdate();
    EXPECT_EQ(controller()->TopRecordIndex(), 0);
}

TEST_F(Controller, PageDownMovesToTheLastVisibleRowThenAPageOn)
{
    struct Case {
        int RowHeight;
        int FirstMove;
    };
    // One row visible: each Page Down moves one; five: the first moves four.
    for (const Case& c : {Case{200, 1}, Case{40, 4}}) {
        SCOPED_TRACE(c.RowHeight);
        view->DataController()->SetRecordCount(0);
        fiftyRows(c.RowHeight);
        controller()->SetFocusedRecordIndex(0);
        key(VK_NEXT);
        EXPECT_EQ(focused(), c.FirstMove);
        const int visible = controller()->VisibleRecordCount();
        key(VK_NEXT);
        EXPECT_EQ(focused(), c.FirstMove + visible);
        EXPECT_EQ(controller()->TopRecordIndex(), focused() - visible + 1);
        key(VK_PRIOR);
        EXPECT_EQ(focused(), controller()->TopRecordIndex());
    }
}

// The navigator's page buttons move as the page keys do, and the single
// selection follows the focus.
TEST_F(Controller, NavigatorPageButtonsMoveByThePage)
{
    fiftyRows();
    controller()->SetFocusedRecordIndex(0);
    const int visible = controller()->VisibleRecordCount();
    ASSERT_GT(visible, 1);
    struct Step {
        int Button;
        int Focused;
        int Top;
    };
    for (const Step& step : {Step{NBDI_NEXTPAGE, visible - 1, 0}, Step{NBDI_NEXTPAGE, 2 * visible - 1, visible},
                             Step{NBDI_PRIORPAGE, visible, visible}, Step{NBDI_PRIORPAGE, 0, 0}}) {
        view->DoAction(step.Button);
        EXPECT_EQ(focused(), step.Focused) << step.Button;
        EXPECT_EQ(controller()->TopRecordIndex(), step.Top) << step.Button;
        ASSERT_EQ(controller()->SelectedRecordCount(), 1);
        EXPECT_EQ(controller()->SelectedRecords(0)->Index(), step.Focused);
    }
}

TEST_F(Controller, MakingARecordVisibleScrollsTheLeastNeeded)
{
    fiftyRows();
    controller()->SetFocusedRecordIndex(25);
    controller()->MakeFocusedRecordVisible();
    // Record 25 becomes the last whole row.
    EXPECT_EQ(controller()->TopRecordIndex(), 25 - records()->ContentBounds.Height() / 20 + 1);
    controller()->SetFocusedRecordIndex(3);
    controller()->MakeFocusedRecordVisible();
    EXPECT_EQ(controller()->TopRecordIndex(), 3);
}

TEST_F(Controller, NavigationNeverAppendsWithoutBothPermissions)
{
    addRecords(3);
    show();
    ASSERT_TRUE(controller()->GoToLast());
    EXPECT_EQ(focused(), 2);
    EXPECT_TRUE(controller()->IsFinish());
    // Appending is off by the view's options.
    EXPECT_FALSE(controller()->GoToNext());
    EXPECT_EQ(view->DataController()->GetRecordCount(), 3);
    ASSERT_TRUE(controller()->GoToFirst());
    EXPECT_EQ(focused(), 0);
    EXPECT_TRUE(controller()->IsStart());
    EXPECT_FALSE(controller()->GoToPrev());
    EXPECT_TRUE(controller()->GoToNext());
    EXPECT_EQ(focused(), 1);
}

TEST_F(Controller, ARecordTheApplicationRefusesToFocusKeepsTheFocus)
{
    addRecords(5);
    show();
    controller()->SetFocusedRecordIndex(1);
    view->SetOnCanFocusRecord(TvlGridAllowRecordOperationEvent::FromFunction(
        [](TvlCustomGridTableView*, TvlCustomGridRecord* ARecord, bool& AAllow) { AAllow = ARecord->Index() != 2; }));
    // The refused record is skipped by navigation and by a direct focus.
    controller()->SetFocusedRecordIndex(2);
    EXPECT_EQ(focused(), 1);
    EXPECT_TRUE(controller()->GoToNext());
    EXPECT_EQ(focused(), 3);
}

TEST_F(Controller, TheJobListsOptionsMakeDeleteAndInsertDoNothing)
{
    JobListFixture jobs;
    for (int i = 0; i < 3; ++i)
        jobs.AddJob(QStringLiteral("clip%1.avi").arg(i), QStringLiteral("00:00:10"), QStringLiteral("1 MB"));
    auto* tableController = static_cast<TvlCustomGridTableController*>(jobs.view->Controller());
    tableController->SetFocusedRecordIndex(1);
    for (uint16_t k : {uint16_t(VK_DELETE), uint16_t(VK_INSERT)}) {
        uint16_t keyCode = k;
        tableController->KeyDown(keyCode, {});
        EXPECT_EQ(jobs.view->DataController()->GetRecordCount(), 3) << k;
    }
    uint16_t del = VK_DELETE;
    tableController->KeyDown(del, {ssCtrl});
    EXPECT_EQ(jobs.view->DataController()->GetRecordCount(), 3);
}

// Answers every message box with a given button and keeps what it showed.
struct Answers : IDialogService {
    bool ExecuteOpen(TOpenDialog&) override { return false; }
    bool BrowseForFolder(const String&, String&) override { return false; }
    int MessageBox(const String& Text, const String& Caption, UINT) override
    {
        shown.push_back((Caption + QStringLiteral(": ") + Text).toStdString());
        return answer;
    }
    TModalResult MessageDlg(const String&, TMsgDlgType, TMsgDlgButtons) override { return mrCancel; }
    int answer = IDCANCEL;
    std::vector<std::string> shown;
};

TEST_F(Controller, DeleteAsksFirstAndNamesWhatGoes)
{
    addRecords(5);
    show();
    Answers service;
    Answers* answers = &service;
    Application->SetDialogService(&service);
    controller()->SetFocusedRecordIndex(1);
    key(VK_DELETE);
    EXPECT_EQ(lastKey, 0);
    EXPECT_EQ(view->DataController()->GetRecordCount(), 5);
    answers->answer = IDOK;
    key(VK_DELETE);
    EXPECT_EQ(view->DataController()->GetRecordCount(), 4);
    // One selected record that is not the focused one means the selection.
    view->OptionsSelection()->SetMultiSelect(true);
    view->DataController()->ClearSelection();
    view->DataController()->ChangeRowSelection(3, true);
    key(VK_DELETE);
    EXPECT_EQ(answers->shown,
              (std::vector<std::string>{"Confirm: Delete record?", "Confirm: Delete record?",
                                        "Confirm: Delete all selected records?"}));
    EXPECT_EQ(view->DataController()->GetRecordCount(), 3);
    Application->SetDialogService(nullptr);
}

TEST_F(Controller, CtrlCAndCtrlInsertCopyTheSelectedRowsCtrlASelectsAll)
{
    addRecords(3);
    show();
    view->OptionsSelection()->SetMultiSelect(true);
    view->OptionsBehavior()->SetCopyCaptionsToClipboard(false);
    view->DataController()->ChangeRowSelection(0, true);
    view->DataController()->ChangeRowSelection(2, true);
    Clipboard()->SetAsText(QString());
    key('C', {ssCtrl});
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("clip0.avi\t0 MB\r\nclip2.avi\t2 MB"));
    Clipboard()->SetAsText(QString());
    key(VK_INSERT, {ssCtrl});
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("clip0.avi\t0 MB\r\nclip2.avi\t2 MB"));
    key('A', {ssCtrl});
    EXPECT_EQ(controller()->SelectedRecordCount(), 3);
}

TEST_F(Controller, TabAndEnterMoveBetweenCellsOnlyWithTheirOptions)
{
    addRecords(2);
    show();
    controller()->SetFocusedRecordIndex(0);
    controller()->SetFocusedItem(columns[0]);
    key(VK_TAB);
    EXPECT_NE(lastKey, 0);
    EXPECT_EQ(controller()->FocusedItem(), columns[0]);
    view->OptionsBehavior()->SetFocusCellOnTab(true);
    key(VK_TAB);
    EXPECT_EQ(lastKey, 0);
    EXPECT_EQ(controller()->FocusedItem(), columns[1]);
    // From the last cell, cycling continues in the next record.
    view->OptionsBehavior()->SetFocusCellOnCycle(true);
    key(VK_TAB);
    EXPECT_EQ(controller()->FocusedItem(), columns[0]);
    EXPECT_EQ(focused(), 1);
    key(VK_TAB, {ssShift});
    EXPECT_EQ(controller()->FocusedItem(), columns[1]);
    EXPECT_EQ(focused(), 0);
    // Enter is consumed even where it cannot move.
    view->OptionsBehavior()->SetGoToNextCellOnEnter(true);
    view->OptionsBehavior()->SetFocusCellOnCycle(false);
    key(VK_RETURN);
    EXPECT_EQ(lastKey, 0);
    EXPECT_EQ(controller()->FocusedItem(), columns[1]);
}

TEST_F(Controller, AClickOnARowFocusesItAndLeavesASingleSelection)
{
    addRecords(6);
    focusSite();
    view->OptionsSelection()->SetMultiSelect(true);
    const TPoint p = centre(cell(3, 0));
    controller()->MouseDown(mbLeft, {ssLeft}, p.X, p.Y);
    controller()->MouseUp(mbLeft, {}, p.X, p.Y);
    EXPECT_EQ(focused(), 3);
    controller()->SyncSelection();
    EXPECT_EQ(controller()->SelectedRecordCount(), 1);
    EXPECT_EQ(controller()->SelectedRecords(0)->Index(), 3);
}

TEST_F(Controller, TimedScrollingRunsOnlyWhileADirectionIsSet)
{
    show();
    EXPECT_EQ(controller()->ScrollTimer(), nullptr);
    controller()->SetScrollDirection(dirDown);
    ASSERT_NE(controller()->ScrollTimer(), nullptr);
    EXPECT_EQ(controller()->ScrollTimer()->Interval(), 35u);
    controller()->SetScrollDirection(dirNone);
    EXPECT_EQ(controller()->ScrollTimer(), nullptr);
}

namespace {

// Records through a grid-mode buffer: counts the buffer checks.
class BufferedData : public TvlGridDataController {
public:
    using TvlGridDataController::TvlGridDataController;
    bool UsesGridModeBuffer() const override { return Buffered; }
    void CheckGridModeBufferCount() override { ++Checks; }
    bool Buffered = false;
    int Checks = 0;
};

class BufferedView : public TestView {
public:
    using TestView::TestView;

protected:
    TDataControllerClass GetDataControllerClass() const override
    {
        return &vlGridCreate<BufferedData, TvlCustomDataController, IvlDataControllerOwner*>;
    }
};

}  // namespace

// A row height change asks for the grid-mode buffer to be resized: only
// with such a buffer, once for any number of requests, and only when the
// layout is finished (not while the grid holds its updates back).
TEST_F(Controller, TheGridModeBufferIsResizedOnceAfterAFinishedLayout)
{
    auto* other = TvlCustomGrid::Create<TvlGrid>(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(0, 0, 300, 200);
    auto* level = TvlGridLevel::Create<TvlGridLevel>(Form.get());
    other->RootLevel()->AddChild(level);
    auto* buffered = TvlCustomGridView::Create<BufferedView>(Form.get(), other);
    level->SetGridView(buffered);
    show();
    other->LayoutChanged();
    auto* data = static_cast<BufferedData*>(buffered->DataController());
    TestController* c = buffered->TController();

    c->RequestGridModeBufferRefresh();
    EXPECT_FALSE(c->GridModeBufferUpdatePending());
    EXPECT_EQ(c->GridModeBufferTimer(), nullptr);

    data->Buffered = true;
    c->RequestGridModeBufferRefresh();
    c->RequestGridModeBufferRefresh();
    EXPECT_TRUE(c->GridModeBufferUpdatePending());
    ASSERT_NE(c->GridModeBufferTimer(), nullptr);
    EXPECT_TRUE(c->GridModeBufferTimer()->Enabled());
    EXPECT_EQ(c->GridModeBufferTimer()->Interval(), 1u);
    EXPECT_EQ(data->Checks, 0);

    other->BeginUpdate();
    c->GridModeBufferTimerTick(nullptr);
    EXPECT_EQ(data->Checks, 0);
    EXPECT_TRUE(c->GridModeBufferTimer()->Enabled());
    other->EndUpdate();
    c->GridModeBufferTimerTick(nullptr);
    EXPECT_EQ(data->Checks, 1);
    EXPECT_FALSE(c->GridModeBufferUpdatePending());
    EXPECT_FALSE(c->GridModeBufferTimer()->Enabled());
    c->GridModeBufferTimerTick(nullptr);
    EXPECT_EQ(data->Checks, 1);
}

TEST_F(Controller, CustomizationSwitchesAndTheFormsPlace)
{
    int fired = 0;
    view->OnCustomization = TNotifyEvent::FromFunction([&](TObject*) { ++fired; });
    show();
    controller()->SetCustomization(true);
    EXPECT_TRUE(controller()->Customization());
    controller()->SetCustomization(false);
    EXPECT_FALSE(controller()->Customization());
    EXPECT_EQ(fired, 2);
    // Switching off again changes nothing.
    controller()->SetCustomization(false);
    EXPECT_EQ(fired, 2);
    // Without stored bounds the form sits in the site's bottom-right corner.
    const TRect r = controller()->GetCustomizationFormPlacement();
    TvlGridSite* s = site();
    EXPECT_EQ(r.BottomRight(), s->ClientToScreen(s->ClientRect().BottomRight()));
    EXPECT_EQ(r.Width(), 180);
    EXPECT_EQ(r.Height(), 300);
    controller()->SetCustomizationFormBounds(TRect(10, 20, 110, 220));
    EXPECT_EQ(controller()->GetCustomizationFormPlacement(), TRect(10, 20, 110, 220));
}

TEST_F(Controller, ASystemCharacterTheViewTakesIsEaten)
{
    show();
    TMessage message{};
    message.Msg = CN_BASE + 0x0106;
    message.WParam = 'A';
    // A top-level view takes no accelerators: the message passes.
    controller()->WndProc(message);
    EXPECT_EQ(message.Msg, UINT(CN_BASE + 0x0106));
}

}  // namespace
