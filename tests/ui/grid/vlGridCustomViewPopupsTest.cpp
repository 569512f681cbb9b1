// The grid popups' list box on a shown popup of the job list's view: its
// size for a number of rows, widths and owners, and presses, releases and
// keys on plain and checkable rows.
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

#include "TableJobListFixture.h"
#include "platform/graphics/SysMetrics.h"
#include "ui/foundation/vlGraphics.h"
#include "ui/grid/vlGridCustomViewPopups.h"

using namespace gridtest;

namespace {

// An owner cell stand-in: where the popup opens and whether it was told.
struct FakeOwner : IvlCustomGridPopupOwner {
    bool ClosePopupWhenNilOwner() override { return true; }
    void GetOwnerBounds(TRect& R) override { R = Bounds; }
    void PopupClosed() override { ++Closed; }
    TRect Bounds{20, 20, 120, 40};
    int Closed = 0;
};

// Every row but the plain one is checkable.
class CheckableListBox : public TvlGridPopupListBox {
public:
    using TvlGridPopupListBox::TvlGridPopupListBox;
    bool ItemIsCheckable(int AIndex) override { return AIndex != PlainRow; }
    int PlainRow = -1;
};

struct PopupListBox : TableJobList {
    PopupListBox() : popup(f.view)
    {
        popup.SetPopupOwner(&owner);
        list = new CheckableListBox(&popup);  // owned by the popup
        list->OnItemClick = TvlGridPopupListBoxItemClickEvent::FromFunction(
            [this](TvlGridPopupListBox*, int AIndex) { clicks.push_back(AIndex); });
    }
    ~PopupListBox() override { popup.CloseUp(); }
    void fill(int ACount, const QString& APrefix = QStringLiteral("Value "))
    {
        list->Items()->Clear();
        for (int i = 0; i < ACount; ++i)
            list->Items()->Add(APrefix + QString::number(i));
    }
    void open()
    {
        list->AdjustBounds();
        popup.ShowPopup();
        ASSERT_TRUE(popup.IsVisible());
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QListWidget* widget() const { return static_cast<QListWidget*>(list->InnerList()->Widget()); }
    QPoint rowCenter(int AIndex) const { return widget()->visualItemRect(widget()->item(AIndex)).center(); }
    void mouse(QEvent::Type AType, int ARow)
    {
        QWidget* viewport = widget()->viewport();
        const QPoint p = rowCenter(ARow);
        const Qt::MouseButtons held = AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(AType, p, viewport->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
    void key(int AKey, const QString& AText = {})
    {
        QKeyEvent down(QEvent::KeyPress, AKey, Qt::NoModifier, AText);
        QApplication::sendEvent(widget(), &down);
        QKeyEvent up(QEvent::KeyRelease, AKey, Qt::NoModifier, AText);
        QApplication::sendEvent(widget(), &up);
    }
    int widest() const
    {
        int result = 0;
        for (int i = 0; i < list->Items()->Count(); ++i)
            result = std::max(result, TextWidthForFont(list->Font(), list->Items()->Strings(i)));
        return result;
    }

    FakeOwner owner;
    TvlCustomGridPopup popup;
    CheckableListBox* list = nullptr;
    std::vector<int> clicks;
};

TEST_F(PopupListBox, RowsAndWidthFollowTheLimitsAndTheOwner)
{
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    list->MaxVisibleItemCount = 15;
    struct Case {
        int Count;
        int MaxWidth;
        bool ShowChecks;
        int Rows;
        bool ScrollBar;
    };
    const Case cases[] = {
        {40, 0, false, 15, true},   // more values than rows: the scroll bar's room
        {15, 0, false, 15, false},  // exactly as many: none
        {3, 0, true, 3, false},     // checks widen the rows' text by their area
        {40, 100, false, 15, true}, // the cap applies before the bar
    };
    owner.Bounds = TRect{20, 20, 21, 40};  // narrower than any list
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Count);
        list->SetShowChecks(c.ShowChecks);
        fill(c.Count, c.MaxWidth != 0 ? QString(60, QChar('W')) : QStringLiteral("Value "));
        list->MaxWidth = c.MaxWidth;
        list->AdjustBounds();
        const int textHeight = TextHeightForFont(list->Font(), QStringLiteral("Qq"));
        const int itemHeight = c.ShowChecks ? std::max(textHeight, list->CheckAreaHeight()) : textHeight;
        EXPECT_EQ(list->ItemHeight(), itemHeight);
        EXPECT_EQ(list->ClientHeight(), c.Rows * itemHeight);
        int width = widest() + 4 + (c.ShowChecks ? list->CheckAreaWidth() : 0);
        if (c.MaxWidth != 0) {
            ASSERT_GT(width, c.MaxWidth);
            width = c.MaxWidth;
        }
        EXPECT_EQ(list->ClientWidth(), width + (c.ScrollBar ? bar : 0));
    }
    // A list narrower than its owner takes the owner's width less the
    // popup's two borders.
    list->MaxWidth = 0;
    fill(2, QStringLiteral("a"));
    owner.Bounds = TRect{20, 20, 320, 40};
    popup.InitPopup();
    list->AdjustBounds();
    EXPECT_EQ(popup.GetBorderWidth(0), 1);
    EXPECT_EQ(list->MinWidth(), 298);
    EXPECT_EQ(list->Width(), 298);
}

TEST_F(PopupListBox, ChecksToggleOnlyWhenPressedAndReleasedOnOneRow)
{
    list->SetShowChecks(true);
    list->PlainRow = 3;
    fill(5);
    open();
    // Pressed on row 1, released on row 2: nothing is toggled or closed.
    mouse(QEvent::MouseButtonPress, 1);
    EXPECT_EQ(list->PressedIndex(), 1);
    mouse(QEvent::MouseMove, 2);
    EXPECT_EQ(list->PressedIndex(), -1);
    mouse(QEvent::MouseButtonRelease, 2);
    EXPECT_TRUE(list->CheckedIndexes().empty());
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(popup.IsVisible());
    // On one row it toggles and the popup stays; the click is reported.
    for (const int row : {2, 0}) {
        mouse(QEvent::MouseButtonPress, row);
        mouse(QEvent::MouseButtonRelease, row);
    }
    EXPECT_EQ(list->CheckedIndexes(), (std::vector<int>{2, 0}));
    EXPECT_EQ(list->GetCheckedIndexes(), (TvlGridIndexes{0, 2}));
    EXPECT_EQ(clicks, (std::vector<int>{2, 0}));
    EXPECT_TRUE(popup.IsVisible());
    mouse(QEvent::MouseButtonPress, 2);
    mouse(QEvent::MouseButtonRelease, 2);
    EXPECT_EQ(list->GetCheckedIndexes(), (TvlGridIndexes{0}));
    // A plain row closes the popup before its click is reported, and the
    // owner hears of it.
    mouse(QEvent::MouseButtonPress, 3);
    mouse(QEvent::MouseButtonRelease, 4);
    EXPECT_TRUE(popup.IsVisible());  // released on another (checkable) row
    mouse(QEvent::MouseButtonPress, 3);
    mouse(QEvent::MouseButtonRelease, 3);
    EXPECT_FALSE(popup.IsVisible());
    EXPECT_EQ(clicks.back(), 3);
    EXPECT_EQ(owner.Closed, 1);
}

TEST_F(PopupListBox, KeysClickTheCurrentRowOrClose)
{
    fill(4);
    open();
    // Space on a plain row closes the popup and reports that row.
    list->SetItemIndex(2);
    key(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_FALSE(popup.IsVisible());
    EXPECT_EQ(clicks, (std::vector<int>{2}));
    // Space on a checkable row toggles it; Esc closes without a click.
    list->SetShowChecks(true);
    open();
    list->SetItemIndex(1);
    key(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(popup.IsVisible());
    EXPECT_TRUE(list->GetChecked(1));
    key(Qt::Key_Escape);
    EXPECT_FALSE(popup.IsVisible());
    EXPECT_EQ(clicks, (std::vector<int>{2, 1}));
    // Switching the checks off and on clears them; a set of indexes
    // replaces the checks.
    list->SetCheckedIndexes({0, 3});
    EXPECT_EQ(list->GetCheckedIndexes(), (TvlGridIndexes{0, 3}));
    list->SetShowChecks(false);
    list->SetShowChecks(true);
    EXPECT_TRUE(list->CheckedIndexes().empty());
}

}  // namespace
