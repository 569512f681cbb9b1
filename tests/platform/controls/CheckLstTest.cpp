// The check list box: item states, which items a click or Space may check,
// and every item drawn through CN_DRAWITEM.
#include <QAbstractScrollArea>
#include <QApplication>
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

}  // namespace
