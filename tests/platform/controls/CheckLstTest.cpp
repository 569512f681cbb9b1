// The check list box: item states, which items a click or Space may check,
// every item drawn through CN_DRAWITEM, and items spread over columns.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <set>

#include "platform/controls/CheckLst.h"
#include "platform/controls/Forms.h"

namespace {

class CheckLstTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<TApplication>(nullptr);
        app->Initialize();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 260);
        list = new TCheckListBox(form.get());  // the form owns it
        list->SetParent(form.get());
        list->SetBounds(10, 10, 200, 150);
        for (const char* s : {"plain", "off", "header", "last"})
            list->Items()->Add(QString::fromLatin1(s));
        list->SetItemEnabled(1, false);
        list->SetHeader(2, true);
        list->OnClickCheck = TNotifyEvent(this, &CheckLstTest::clickCheck);
        form->Show();
        app->ProcessMessages();
    }
    void TearDown() override
    {
        form.reset();
        app.reset();
    }
    void clickCheck(TObject*) { ++clicks; }
    void clickAt(int Index, int X)
    {
        const TRect r = list->ItemRect(Index);
        const LPARAM p = MakeLParam(r.Left + X, (r.Top + r.Bottom) / 2);
        list->Perform(WM_LBUTTONDOWN, MK_LBUTTON, p);
        list->Perform(WM_LBUTTONUP, 0, p);
    }

    std::unique_ptr<TApplication> app;
    std::unique_ptr<TForm> form;
    TCheckListBox* list = nullptr;
    int clicks = 0;
};

TEST_F(CheckLstTest, ClicksOnTheBoxCycleOnlyEnabledPlainItems)
{
    clickAt(0, 100);
    EXPECT_EQ(list->State(0), cbUnchecked);  // on the text: selects only
    clickAt(0, 5);
    EXPECT_EQ(list->State(0), cbChecked);
    list->SetAllowGrayed(true);
    clickAt(0, 5);
    EXPECT_EQ(list->State(0), cbGrayed);
    clickAt(0, 5);
    EXPECT_EQ(list->State(0), cbUnchecked);
    EXPECT_EQ(clicks, 3);
    clickAt(1, 5);
    clickAt(2, 5);
    EXPECT_EQ(list->State(1), cbUnchecked);
    EXPECT_EQ(list->State(2), cbUnchecked);
    EXPECT_EQ(clicks, 3);
    // Space checks the current item.
    list->SetItemIndex(3);
    list->Perform(WM_CHAR, ' ', 0);
    EXPECT_TRUE(list->Checked(3));
    // Out of range: read as plain, never written.
    list->SetState(9, cbChecked);
    EXPECT_EQ(list->State(9), cbUnchecked);
    EXPECT_TRUE(list->ItemEnabled(-1));
    EXPECT_FALSE(list->Header(9));
}

TEST_F(CheckLstTest, EveryItemIsDrawnThroughTheControl)
{
    std::set<int> drawn;
    TWndMethod old = list->WindowProc;
    list->WindowProc = TWndMethod::FromFunction([&](TMessage& M) {
        if (M.Msg == CN_DRAWITEM) {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(M.LParam);
            EXPECT_EQ(item->CtlType, ODT_LISTBOX);
            drawn.insert(item->itemID);
        }
        old(M);
    });
    list->SetHeaderBackgroundColor(RGB(1, 200, 3));
    const QImage shot = list->Widget()->grab().toImage();
    list->WindowProc = old;
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2, 3}));
    // The header item's band in its background colour.
    const TRect r = list->ItemRect(2);
    EXPECT_EQ(shot.pixelColor(r.Right - 3, (r.Top + r.Bottom) / 2), QColor(1, 200, 3));
}

// Columns take the items top to bottom, then across; a press finds the
// item in its own column, and what does not fit scrolls sideways.
TEST_F(CheckLstTest, ColumnsHoldTheItemsTopToBottomThenAcross)
{
    for (int i = 0; i < 36; ++i)
        list->Items()->Add(QStringLiteral("more %1").arg(i));
    list->SetColumns(2);
    app->ProcessMessages();
    auto* widget = static_cast<QListWidget*>(list->Widget());
    const int columnWidth = widget->contentsRect().width() / 2;
    const TRect first = list->ItemRect(0);
    EXPECT_EQ(first.Width(), columnWidth);
    int rows = 1;
    while (rows < 40 && list->ItemRect(rows).Top != first.Top)
        ++rows;
    ASSERT_GE(rows, 2);
    ASSERT_LT(rows * 2, 40);  // more items than two columns show
    EXPECT_EQ(list->ItemRect(1).Left, first.Left);
    EXPECT_EQ(list->ItemRect(1).Top, first.Bottom);
    const TRect second = list->ItemRect(rows);
    EXPECT_EQ(second.Left, first.Left + columnWidth);
    EXPECT_EQ(list->ItemAtPos(TPoint{second.Left + 20, second.Top + 2}, true), rows);
    EXPECT_EQ(list->ItemAtPos(TPoint{first.Left + 20, first.Top + 2}, true), 0);

    // The box of the second column's first item checks that item alone.
    clickAt(rows, 5);
    EXPECT_EQ(list->State(rows), cbChecked);
    EXPECT_EQ(list->State(0), cbUnchecked);
    EXPECT_EQ(clicks, 1);

    // The last item scrolls into view a column at a time; the top index is
    // then the first item of the first column shown.
    EXPECT_GT(widget->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(list->TopIndex(), 0);
    list->SetTopIndex(39);
    app->ProcessMessages();
    const TRect last = list->ItemRect(39);
    EXPECT_GE(last.Left, 0);
    EXPECT_LE(last.Right, widget->contentsRect().right() + 1);
    EXPECT_GT(list->TopIndex(), 0);
    EXPECT_EQ(list->TopIndex() % rows, 0);
    EXPECT_EQ(list->ItemRect(list->TopIndex()).Left, first.Left);
    list->SetTopIndex(0);
    EXPECT_EQ(list->TopIndex(), 0);

    // A wider list has wider columns.
    list->SetBounds(10, 10, 300, 150);
    app->ProcessMessages();
    EXPECT_EQ(list->ItemRect(0).Width(), widget->contentsRect().width() / 2);

    // Back to one column that scrolls down.
    list->SetColumns(0);
    app->ProcessMessages();
    EXPECT_EQ(list->ItemRect(rows).Left, list->ItemRect(0).Left);
    EXPECT_EQ(list->ItemRect(rows).Top, list->ItemRect(rows - 1).Bottom);
}

}  // namespace
