// Tests of the list box on a shown offscreen form: whole-row heights, the
// read-only guard for keys, typing and clicks, the selection taken from the
// binding, and items drawn by the application.
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QListWidget>
#include <QMouseEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/graphics/SysMetrics.h"
#include "tests/harness/XPointer.h"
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
    // Either kind of list (a virtual list has no list widget).
    static QAbstractItemView* view(TvlListBox* ABox) { return static_cast<QAbstractItemView*>(ABox->InnerListBox()->Widget()); }
    static QRect rowRect(TvlListBox* ABox, int ARow) { return view(ABox)->visualRect(view(ABox)->model()->index(ARow, 0)); }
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
    const QImage image = view(box)->viewport()->grab().toImage();
    EXPECT_FALSE(asked.empty());
    const QRect row = rowRect(box, 0);
    const QColor paper = image.pixelColor(row.right() - 1, row.center().y());
    int ink = 0;
    for (int x = row.left(); x < row.left() + 40; ++x)
        ink += image.pixelColor(x, row.center().y()) != paper;
    EXPECT_GT(ink, 0);

    box->InnerListBox()->SetFocus();
    key(view(box), Qt::Key_R, QStringLiteral("r"));
    key(view(box), Qt::Key_O, QStringLiteral("o"));
    EXPECT_EQ(searched, (std::vector<String>{QStringLiteral("r"), QStringLiteral("ro")}));
    EXPECT_EQ(box->ItemIndex(), 40);
    key(view(box), Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(box->ItemIndex(), 40);
    box->SetCount(10);
    EXPECT_EQ(box->Count(), 10);
}

// A virtual list of a million rows as its users fill it: the text of a row
// is its number, and what is typed finds the row of that number.
struct VirtualListBox : ListBox {
    static constexpr int Rows = 1000000;

    TvlListBox* makeVirtual(TListBoxStyle AStyle = lbVirtual)
    {
        TvlListBox* box = make(0);
        box->SetListStyle(AStyle);
        box->OnData = TLBGetDataEvent::FromFunction([this](TWinControl*, int AIndex, String& Data) {
            Asked.push_back(AIndex);
            Data = QString::number(AIndex);
        });
        box->OnDataFind = TLBFindDataEvent::FromFunction([this](TWinControl*, const String& AText) {
            Searched.push_back(AText);
            bool number = false;
            const int row = AText.toInt(&number);
            return number && !AText.startsWith(u'0') && row < Rows ? row : -1;
        });
        box->SetCount(Rows);
        settle();
        return box;
    }
    // Presses and releases the left button on row ARow (shown).
    static void pressRow(TvlListBox* ABox, int ARow, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QWidget* viewport = view(ABox)->viewport();
        const QPoint p = rowRect(ABox, ARow).center();
        QMouseEvent down(QEvent::MouseButtonPress, p, viewport->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                         AModifiers);
        QApplication::sendEvent(viewport, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, p, viewport->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                       AModifiers);
        QApplication::sendEvent(viewport, &up);
    }
    // Whether row ARow lies wholly in the list's view.
    static bool shown(TvlListBox* ABox, int ARow) { return view(ABox)->viewport()->rect().contains(rowRect(ABox, ARow)); }

    std::vector<int> Asked;
    std::vector<String> Searched;
};

// The count is all a virtual list keeps: no item per row, and a paint asks
// OnData only for the rows it shows, wherever the list is scrolled.
TEST_F(VirtualListBox, HoldsNoItemPerRowAndAsksOnlyForThePaintedRows)
{
    TvlListBox* box = makeVirtual();
    EXPECT_EQ(box->Count(), Rows);
    EXPECT_EQ(box->Items()->Count(), 0);
    EXPECT_EQ(view(box)->model()->rowCount(), Rows);
    const int rowHeight = rowRect(box, 0).height();
    ASSERT_GT(rowHeight, 0);
    const int perPage = view(box)->viewport()->height() / rowHeight + 1;
    for (const int top : {0, 500000, Rows - 1}) {
        box->SetTopIndex(top);
        settle();
        const int first = box->TopIndex();
        EXPECT_GE(first, std::min(top, Rows - perPage));
        Asked.clear();
        const QImage image = view(box)->viewport()->grab().toImage();
        ASSERT_FALSE(Asked.empty()) << top;
        EXPECT_LE(int(Asked.size()), perPage) << top;
        for (const int row : Asked)
            EXPECT_TRUE(row >= first && row < first + perPage) << row << " asked with " << first << " at the top";
        // The first row shown carries ink: its text was drawn.
        const QRect r = rowRect(box, first);
        const QColor paper = image.pixelColor(r.right() - 1, r.center().y());
        int ink = 0;
        for (int x = r.left(); x < r.left() + 40; ++x)
            ink += image.pixelColor(x, r.center().y()) != paper;
        EXPECT_GT(ink, 0) << top;
    }
    box->Clear();
    EXPECT_EQ(box->Count(), 0);
    EXPECT_EQ(view(box)->model()->rowCount(), 0);
}

// Selection, the top row, the keys, clicks and multiple selection act on a
// virtual list's rows as on a list's items.
TEST_F(VirtualListBox, SelectsScrollsAndMovesAsAListDoes)
{
    TvlListBox* box = makeVirtual();
    int clicks = 0;
    box->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    box->SetItemIndex(Rows - 1);
    settle();
    EXPECT_EQ(box->ItemIndex(), Rows - 1);
    EXPECT_TRUE(shown(box, Rows - 1));

    box->InnerListBox()->SetFocus();
    key(view(box), Qt::Key_Home);
    EXPECT_EQ(box->ItemIndex(), 0);
    key(view(box), Qt::Key_Down);
    EXPECT_EQ(box->ItemIndex(), 1);
    key(view(box), Qt::Key_End);
    EXPECT_EQ(box->ItemIndex(), Rows - 1);

    box->SetTopIndex(500000);
    settle();
    EXPECT_EQ(box->TopIndex(), 500000);
    clicks = 0;
    pressRow(box, 500002);
    EXPECT_EQ(box->ItemIndex(), 500002);
    EXPECT_GT(clicks, 0);
    EXPECT_TRUE(box->Selected(500002));

    // Typing asks OnDataFind and brings the row found into view.
    key(view(box), Qt::Key_1, QStringLiteral("1"));
    key(view(box), Qt::Key_2, QStringLiteral("2"));
    EXPECT_EQ(Searched, (std::vector<String>{QStringLiteral("1"), QStringLiteral("12")}));
    EXPECT_EQ(box->ItemIndex(), 12);
    settle();
    EXPECT_TRUE(shown(box, 12));

    // A Shift click takes in the rows from the last one clicked.
    box->SetMultiSelect(true);
    box->SetTopIndex(700000);
    settle();
    pressRow(box, 700001);
    pressRow(box, 700004, Qt::ShiftModifier);
    EXPECT_EQ(box->InnerList()->SelCount(), 4);
    EXPECT_TRUE(box->Selected(700001) && box->Selected(700004));
    EXPECT_FALSE(box->Selected(700005));
    EXPECT_EQ(box->ItemIndex(), 700004);

    box->InnerList()->ClearSelection();
    box->SetSelected(3, true);
    box->SetSelected(Rows - 2, true);
    EXPECT_TRUE(box->Selected(3));
    EXPECT_TRUE(box->Selected(Rows - 2));
    EXPECT_FALSE(box->Selected(4));
    EXPECT_EQ(box->InnerList()->SelCount(), 2);

    // A smaller count drops the rows past it, and the selection with them.
    box->SetCount(10);
    EXPECT_EQ(box->Count(), 10);
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_TRUE(box->Selected(3));
    EXPECT_EQ(box->InnerList()->SelCount(), 1);
}

// An owner-drawn virtual list draws the rows it shows at its item height,
// spread over the columns asked for.
TEST_F(VirtualListBox, OwnerDrawnRowsComeInColumnsAtTheItemHeight)
{
    TvlListBox* box = makeVirtual(lbVirtualOwnerDraw);
    box->SetItemHeight(20);
    std::vector<std::pair<int, TRect>> drawn;
    box->OnDrawItem = TvlListBoxDrawItemEvent::FromFunction(
        [&](TvlListBox*, TvlCanvas*, int AIndex, const TRect& ARect, TOwnerDrawState) { drawn.emplace_back(AIndex, ARect); });
    box->SetColumns(2);
    settle();
    const QRect client = view(box)->viewport()->rect();
    const int rows = client.height() / 20;
    ASSERT_GT(rows, 1);
    const TRect first = box->ItemRect(0);
    const TRect next = box->ItemRect(rows);  // the top of the second column
    EXPECT_EQ(first.Height(), 20);
    EXPECT_EQ(next.Top, first.Top);
    EXPECT_EQ(next.Left - first.Left, client.width() / 2);

    drawn.clear();
    Asked.clear();
    (void)view(box)->viewport()->grab();
    ASSERT_FALSE(drawn.empty());
    for (const auto& [index, rect] : drawn) {
        EXPECT_LT(index, 2 * rows + 2) << "a row out of sight was drawn";
        EXPECT_EQ(rect.Height(), 20);
    }
    EXPECT_TRUE(Asked.empty()) << "the application draws the rows itself";
}

// The same list under a real X server: a click on a row far down and the
// number typed after it, through the real pointer and keys.
struct VirtualListBoxX11 : VirtualListBox {
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
};

TEST_F(VirtualListBoxX11, AClickPicksARowAndTypingFindsOne)
{
    TvlListBox* box = makeVirtual();
    box->SetTopIndex(500000);
    QWidget* viewport = view(box)->viewport();
    ASSERT_TRUE(xpointer::WaitFor([&] { return viewport->isVisible() && Form->Widget()->windowHandle()->isExposed(); }));
    ASSERT_TRUE(xpointer::WaitPlaced(Form->Widget()));
    ASSERT_EQ(box->TopIndex(), 500000);
    ASSERT_TRUE(xpointer::MoveTo(viewport->mapToGlobal(rowRect(box, 500003).center())));
    ASSERT_TRUE(xpointer::Click());
    ASSERT_TRUE(xpointer::WaitFor([&] { return box->ItemIndex() == 500003; })) << box->ItemIndex();
    ASSERT_TRUE(xpointer::Drain());  // the click's own events are handled

    ASSERT_TRUE(xpointer::Xdotool({QStringLiteral("type"), QStringLiteral("4321")}));
    ASSERT_TRUE(xpointer::WaitFor([&] { return box->ItemIndex() == 4321; })) << box->ItemIndex();
    EXPECT_EQ(Searched, (std::vector<String>{QStringLiteral("4"), QStringLiteral("43"), QStringLiteral("432"),
                                             QStringLiteral("4321")}));
    ASSERT_TRUE(xpointer::WaitFor([&] { return shown(box, 4321); }));
    EXPECT_EQ(box->Items()->Count(), 0);
}

}  // namespace
