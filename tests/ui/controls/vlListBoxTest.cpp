// Tests of the list box on a shown offscreen form: whole-row heights, the
// read-only guard for keys, typing and clicks, the selection taken from the
// binding, and items drawn by the application.
#include <QApplication>
#include <QFontMetrics>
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

// A tab in an item's text moves the rest on to the next stop, TabWidth dialog
// units (quarters of the font's average character width) apart; without
// TabWidth the tab is no stop.
TEST_F(ListBox, TabsInTheTextReachTheTabWidthStops)
{
    TvlListBox* box = make(0);
    box->SetBounds(10, 10, 260, 120);
    box->Items()->Add(QStringLiteral("H\tH"));
    // The first column of the second ink run of row 0.
    const auto secondRun = [&] {
        settle();
        const QImage image = list(box)->viewport()->grab().toImage();
        const QRect row = list(box)->visualItemRect(list(box)->item(0));
        const QColor paper = image.pixelColor(row.right() - 1, row.top() + 1);
        int runs = 0;
        bool inRun = false;
        for (int x = row.left(); x < row.right(); ++x) {
            bool ink = false;
            for (int y = row.top(); y <= row.bottom() && !ink; ++y)
                ink = image.pixelColor(x, y) != paper;
            if (ink && !inRun && ++runs == 2)
                return x - row.left();
            inRun = ink;
        }
        return -1;
    };
    const int average = QFontMetrics(list(box)->font()).averageCharWidth();
    ASSERT_GT(average, 0);
    box->SetTabWidth(32);  // eight average characters
    const int at32 = secondRun();
    box->SetTabWidth(64);
    const int at64 = secondRun();
    ASSERT_GT(at32, 0);
    EXPECT_EQ(at64 - at32, 8 * average);
    EXPECT_NEAR(at32, 2 + 8 * average, 2) << "the second part starts at the first stop";
}

// A virtual list holds only a count: the texts come from OnData as the rows
// are drawn, objects from OnDataObject, and typing searches through
// OnDataFind.
TEST_F(ListBox, AVirtualListAsksForItsTextsAndSearchesThroughItsHandler)
{
    TvlListBox* box = make(0);
    std::vector<int> asked;
    std::vector<String> searched;
    TObject marker;
    box->OnData = TLBGetDataEvent::FromFunction([&](TWinControl* C, int AIndex, String& Data) {
        EXPECT_EQ(C, box);
        asked.push_back(AIndex);
        Data = QStringLiteral("Row %1").arg(AIndex);
    });
    box->OnDataObject = TLBGetDataObjectEvent::FromFunction(
        [&](TWinControl*, int AIndex, TObject*& Object) { Object = AIndex == 7 ? &marker : nullptr; });
    box->OnDataFind = TLBFindDataEvent::FromFunction([&](TWinControl*, const String& AText) {
        searched.push_back(AText);
        return AText == QStringLiteral("r") ? 0 : AText == QStringLiteral("ro") ? 40 : -1;
    });
    box->SetCount(500);  // ignored: the list is not virtual
    EXPECT_EQ(box->Count(), 0);
    box->SetListStyle(lbVirtual);
    box->SetCount(500);
    EXPECT_EQ(box->Count(), 500);
    EXPECT_EQ(box->GetItemText(12), QStringLiteral("Row 12"));
    EXPECT_EQ(box->GetItemObject(7), &marker);

    // The rows shown are drawn with OnData's texts: their rows have ink.
    asked.clear();
    settle();
    const QImage image = list(box)->viewport()->grab().toImage();
    EXPECT_FALSE(asked.empty());
    const QRect row = list(box)->visualItemRect(list(box)->item(0));
    const QColor paper = image.pixelColor(row.right() - 1, row.center().y());
    int ink = 0;
    for (int x = row.left(); x < row.left() + 40; ++x)
        ink += image.pixelColor(x, row.center().y()) != paper;
    EXPECT_GT(ink, 0);

    box->InnerListBox()->SetFocus();
    key(list(box), Qt::Key_R, QStringLiteral("r"));
    key(list(box), Qt::Key_O, QStringLiteral("o"));
    EXPECT_EQ(searched, (std::vector<String>{QStringLiteral("r"), QStringLiteral("ro")}));
    EXPECT_EQ(box->ItemIndex(), 40);
    key(list(box), Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(box->ItemIndex(), 40);
    box->SetCount(10);
    EXPECT_EQ(box->Count(), 10);
}

}  // namespace
