// Tests of the list box on a shown offscreen form: whole-row heights, the
// read-only guard for keys, typing and clicks, the selection taken from the
// binding, and items drawn by the application.
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "platform/graphics/SysMetrics.h"
#include "tests/ui/foundation/ContainerUnitFixture.h"
#include "ui/controls/vlListBox.h"

namespace {

void key(QWidget* W, int Key, const QString& Text = {})
{
    QKeyEvent down(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &down);
    QKeyEvent up(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(W, &up);
}

struct ListBox : TContainerUnitFixture {
    TvlListBox* make(int AItems = 5)
    {
        auto* box = new TvlListBox(Form.get());
        box->SetParent(Form.get());
        box->SetBounds(10, 10, 150, 120);
        for (int i = 0; i < AItems; ++i)
            box->Items()->Add(QStringLiteral("Item %1").arg(i));
        box->OnMouseDown = TMouseEvent::FromFunction(
            [this](TObject*, TMouseButton, TShiftState, int, int) { ++MouseDowns; });
        box->HandleNeeded();
        settle();
        return box;
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    static QListWidget* list(TvlListBox* ABox) { return static_cast<QListWidget*>(ABox->InnerListBox()->Widget()); }
    static void press(TvlListBox* ABox, int AIndex)
    {
        QListWidget* w = list(ABox);
        QWidget* viewport = w->viewport();
        const QPoint p = w->visualItemRect(w->item(AIndex)).center();
        QMouseEvent down(QEvent::MouseButtonPress, p, viewport->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, p, viewport->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(viewport, &up);
    }

    int MouseDowns = 0;
};

TEST(ListIntegralHeight, KeepsWholeRowsAndRoomForTheBar)
{
    const TRect borders{2, 2, 2, 2};
    auto rows13 = [](int) { return 13; };
    const int bar = GetSystemMetrics(SM_CYHSCROLL);
    struct Case {
        int Width, ScrollWidth, Count, Height, Expected;
    };
    const Case cases[] = {
        {121, 0, 20, 100, 95},            // 2 + 2 + 7 x 13
        {121, 0, 0, 100, 95},             // an empty list still gets whole rows
        {121, 0, 20, 95, 95},             // an exact fit stands
        {121, 0, 20, 10, 17},             // never below one row
        {121, 300, 20, 100, 4 + 6 * 13 + bar},  // the bar takes room from the rows
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetListIntegralHeight(borders, c.Width, c.ScrollWidth, c.Count, rows13, c.Height), c.Expected)
            << c.Height << " " << c.ScrollWidth;
    // Rows of no height cannot keep the calculation from ending.
    EXPECT_EQ(GetListIntegralHeight(borders, 121, 0, 3, [](int) { return 0; }, 10), 10);
}

TEST_F(ListBox, IntegralHeightFollowsTheItemHeightUnlessAligned)
{
    TvlListBox* box = make(20);
    box->SetListStyle(lbOwnerDrawFixed);
    box->SetItemHeight(13);
    box->SetIntegralHeight(true);
    EXPECT_EQ(box->Height(), 4 + 8 * 13);
    box->SetBounds(10, 10, 150, 100);
    EXPECT_EQ(box->Height(), 95);
    box->SetScrollWidth(400);
    box->SetBounds(10, 10, 150, 100);
    EXPECT_EQ(box->Height(), 4 + 6 * 13 + GetSystemMetrics(SM_CYHSCROLL));

    TvlListBox* client = make(20);
    client->SetAlign(alClient);
    client->SetListStyle(lbOwnerDrawFixed);
    client->SetItemHeight(13);
    client->SetIntegralHeight(true);
    EXPECT_EQ(client->Height(), Form->ClientHeight());
}

TEST_F(ListBox, ReadOnlyIgnoresArrowsLettersAndClicksButReportsThePress)
{
    TvlListBox* box = make();
    box->SetItemIndex(1);
    box->SetReadOnly(true);
    QListWidget* w = list(box);
    key(w, Qt::Key_Down);
    key(w, Qt::Key_End);
    key(w, Qt::Key_I, QStringLiteral("I"));
    EXPECT_EQ(box->ItemIndex(), 1);
    press(box, 3);
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(MouseDowns, 1);

    box->SetReadOnly(false);
    key(w, Qt::Key_Down);
    EXPECT_EQ(box->ItemIndex(), 2);
    press(box, 4);
    EXPECT_EQ(box->ItemIndex(), 4);
    EXPECT_EQ(MouseDowns, 2);
}

TEST_F(ListBox, AssignedItemsTakeTheSelectionFromTheBinding)
{
    TvlListBox* box = make();
    box->SetItemIndex(2);
    TStringList items;
    items.Add(QStringLiteral("a"));
    items.Add(QStringLiteral("b"));
    box->SetItems(&items);
    EXPECT_EQ(box->Count(), 2);
    EXPECT_EQ(box->ItemIndex(), -1);
    // The binding's value is Null: its text is the empty item.
    items.Add(QString());
    box->SetItems(&items);
    EXPECT_EQ(box->ItemIndex(), 2);
}

TEST_F(ListBox, ItemHeightsByStyleAndPositionsInTheContainer)
{
    TvlListBox* box = make();
    box->SetItemHeight(20);
    EXPECT_EQ(box->GetItemHeight(0), TextHeightForFont(box->InnerListBox()->Font(), QStringLiteral("Qq")));
    box->SetListStyle(lbOwnerDrawVariable);
    box->OnMeasureItem = TvlListBoxMeasureItemEvent::FromFunction(
        [](TvlListBox*, int AIndex, int& AHeight) { AHeight = 10 + AIndex; });
    EXPECT_EQ(box->GetItemHeight(3), 13);
    EXPECT_EQ(box->GetItemHeight(99), 20);  // no such item: the item height
    box->SetListStyle(lbStandard);
    settle();

    const TRect r = box->ItemRect(1);
    const TRect inner = box->InnerListBox()->ItemRect(1);
    EXPECT_EQ(r.Left, inner.Left + box->InnerListBox()->Left());
    EXPECT_EQ(r.Top, inner.Top + box->InnerListBox()->Top());
    EXPECT_EQ(box->ItemAtPos(TPoint{r.Left + 3, r.Top + 1}, true), 1);
}

TEST_F(ListBox, OnDrawItemPaintsTheRows)
{
    TvlListBox* box = make(3);
    std::vector<int> drawn;
    box->OnDrawItem = TvlListBoxDrawItemEvent::FromFunction(
        [&](TvlListBox* AControl, TvlCanvas* ACanvas, int AIndex, const TRect& R, TOwnerDrawState) {
            EXPECT_EQ(AControl, box);
            drawn.push_back(AIndex);
            ACanvas->FillRectByColor(R, clRed);
        });
    QImage image = list(box)->grab().toImage();
    EXPECT_FALSE(drawn.empty());
    const QRect row = list(box)->visualItemRect(list(box)->item(0));
    EXPECT_EQ(image.pixelColor(row.center()), QColor(Qt::red));
}

}  // namespace
