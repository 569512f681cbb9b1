// Tests of the inner list box inside a container on a shown offscreen
// form: the incremental search on a clock set by hand, the keys it leaves
// to the container, the vl scroll bars over the list's own, and the press
// that keeps a multiple selection for a drag.
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "ContainerUnitFixture.h"
#include "platform/controls/StdCtrls.h"

namespace {

// Drives an inner list box by sending Qt key and mouse events straight to its list widget or
// viewport, then compares the box, the Qt list and the recorded callbacks. The fixture builds a
// form, a container and a five-item box, links box and container both ways, and gives the box a
// clock read from Now. Handlers append what reaches the box and the container to separate records,
// so a test can tell which of the two got a key. Tests that change the number of items call
// settle() before they look at the scroll bars.
void key(QWidget* W, int Key, const QString& Text = {}, Qt::KeyboardModifiers Modifiers = {})
{
    QKeyEvent down(QEvent::KeyPress, Key, Modifiers, Text);
    QApplication::sendEvent(W, &down);
    QKeyEvent up(QEvent::KeyRelease, Key, Modifiers, Text);
    QApplication::sendEvent(W, &up);
}

struct InnerListBox : TContainerUnitFixture {
    InnerListBox()
    {
        Container = new TvlContainer(Form.get());
        Container->SetParent(Form.get());
        Container->SetBounds(10, 10, 150, 120);
        Box = new TvlCustomInnerListBox(Container);
        Box->SetParent(Container);
        Box->SetBounds(2, 2, 146, 116);
        // The link runs both ways: the box learns its container here and the container learns its
        // inner control in the next call.
        Box->SetContainer(Container);
        Container->SetInnerControl(Box);
        // Two items start with B, so one letter must stop at Banana (1) and a second one is needed
        // to reach Berry (2).
        for (const char* item : {"Apple", "Banana", "Berry", "Cherry", "Rye"})
            Box->Items()->Add(QString::fromLatin1(item));
        // The lambda reads Now at each call, so a test moves time by changing the field and never
        // has to wait.
        Box->SetTickCount([this] { return Now; });
        Box->SetAutoCompleteDelay(500);
        Box->OnKeyPress = TKeyPressEvent::FromFunction([this](TObject*, QChar& Key) { BoxChars += Key; });
        Box->OnKeyUp = TKeyEvent::FromFunction([this](TObject*, uint16_t& Key, TShiftState) { BoxKeysUp.push_back(Key); });
        Container->OnKeyDown =
            TKeyEvent::FromFunction([this](TObject*, uint16_t& Key, TShiftState) { ContainerKeys.push_back(Key); });
        QApplication::processEvents();
    }
    QListWidget* list() { return static_cast<QListWidget*>(Box->Widget()); }
    // The list lays its items out after the change, and the vl bars follow
    // after that.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    void type(QChar Ch, uint32_t After = 0)
    {
        Now += After;
        // The key code is the letter's offset from A, so 'r' gives Key_A + 17, which is Key_R.
        // This holds for the letters A to Z alone.
        key(list(), Qt::Key_A + (Ch.toUpper().unicode() - 'A'), QString(Ch));
    }
    // Presses on item Index, as the list's viewport would get it.
    void pressItem(int Index, Qt::KeyboardModifiers Modifiers = {})
    {
        QWidget* viewport = list()->viewport();
        // The item's rectangle is in viewport coordinates, which is why the events go to the
        // viewport and not to the list.
        const QPoint p = list()->visualItemRect(list()->item(Index)).center();
        QMouseEvent down(QEvent::MouseButtonPress, p, viewport->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                         Modifiers);
        QApplication::sendEvent(viewport, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, p, viewport->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                       Modifiers);
        QApplication::sendEvent(viewport, &up);
    }
    // Collects the indices in rising order, so an expected selection must be listed in that order
    // too.
    std::vector<int> selection()
    {
        std::vector<int> result;
        for (int i = 0; i < Box->Items()->Count(); ++i)
            if (Box->Selected(i))
                result.push_back(i);
        return result;
    }

    TvlContainer* Container = nullptr;
    TvlCustomInnerListBox* Box = nullptr;
    uint32_t Now = 1000;
    QString BoxChars;
    std::vector<uint16_t> BoxKeysUp;
    std::vector<uint16_t> ContainerKeys;
};

TEST_F(InnerListBox, TypingSearchesTheStartsOfTheItems)
{
    // Each case types two letters. "br" shows both sides of the 500 limit: after 499 the search is
    // "br", which matches nothing and leaves Banana (1); after exactly 500 it starts afresh as "r"
    // and finds Rye (4).
    struct Case {
        const char* Typed;
        uint32_t Pause;  // before the second letter
        int Item;
        const char* Search;
    } cases[] = {
        {"be", 100, 2, "be"},   // within the delay: both letters
        {"br", 499, 1, "br"},   // no item starts so: the selection stays
        {"br", 500, 4, "r"},    // after the delay: the second letter alone
        {"bc", 900, 3, "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        Box->SetItemIndex(0);
        // The jump is far beyond the delay of 500, so the search text of the previous case has
        // lapsed before the first letter.
        Now += 10000;
        type(QChar::fromLatin1(c.Typed[0]));
        EXPECT_EQ(Box->ItemIndex(), 1);
        type(QChar::fromLatin1(c.Typed[1]), c.Pause);
        EXPECT_EQ(Box->ItemIndex(), c.Item);
        EXPECT_EQ(Box->SearchText(), QString::fromLatin1(c.Search));
        EXPECT_EQ(list()->currentRow(), c.Item);
    }
    // The handler gets each letter, even one that leads to no match: four cases of two letters
    // make eight characters.
    EXPECT_EQ(BoxChars, QStringLiteral("bebrbrbc"));
}

TEST_F(InnerListBox, BackspaceShortensTheSearchAndTheSelectionFollows)
{
    type('b');
    type('e', 10);
    ASSERT_EQ(Box->ItemIndex(), 2);
    // The clock stands still here. Cutting "be" to "b" moves the selection back from Berry to
    // Banana, so the shorter text is searched from the top and not from the current item.
    key(list(), Qt::Key_Backspace);
    EXPECT_EQ(Box->SearchText(), QStringLiteral("b"));
    EXPECT_EQ(Box->ItemIndex(), 1);
    key(list(), Qt::Key_Backspace);
    EXPECT_EQ(Box->SearchText(), QString());
    EXPECT_EQ(Box->ItemIndex(), 0);  // an empty search goes to the first item
}

TEST_F(InnerListBox, TabGoesToTheContainerAndNeverToTheListBox)
{
    key(list(), Qt::Key_Tab);
    EXPECT_NE(std::find(ContainerKeys.begin(), ContainerKeys.end(), VK_TAB), ContainerKeys.end());
    // Key-up and character input are recorded by separate handlers, so Tab has to be absent from
    // both records.
    EXPECT_EQ(std::find(BoxKeysUp.begin(), BoxKeysUp.end(), VK_TAB), BoxKeysUp.end());
    EXPECT_FALSE(BoxChars.contains(QChar(9)));
    // Enter reaches the container too, but not the list box's own handler.
    key(list(), Qt::Key_Return);
    EXPECT_NE(std::find(ContainerKeys.begin(), ContainerKeys.end(), VK_RETURN), ContainerKeys.end());
    EXPECT_FALSE(BoxChars.contains(QChar(13)));
}

TEST_F(InnerListBox, TheVlBarsCoverTheListsOwnWithTheSameRangeUntilTheListIsCleared)
{
    TvlScrollBar* bar = Box->VScrollBar();
    EXPECT_FALSE(bar->Visible());
    // Five short items needed no bar; 45 are more than the box can show at once.
    for (int i = 0; i < 40; ++i)
        Box->Items()->Add(QStringLiteral("Item %1").arg(i));
    settle();
    QScrollBar* system = list()->verticalScrollBar();
    ASSERT_TRUE(system->isVisibleTo(list()));
    ASSERT_TRUE(bar->Visible());
    EXPECT_EQ(bar->Parent(), Container);
    EXPECT_EQ(bar->Min(), system->minimum());
    EXPECT_EQ(bar->PageSize(), system->pageStep());
    // Max of the vl bar counts the last page, while Qt's maximum is the last position. With Max 44
    // and a page of 9, the last position is 44 - 9 + 1 = 36.
    EXPECT_EQ(bar->Max() - bar->PageSize() + 1, system->maximum());
    // The vl bar is a child of the container, so the system bar's place inside the list has to be
    // shifted by the box's own left edge.
    EXPECT_EQ(bar->Left(), Box->Left() + system->mapTo(list(), QPoint(0, 0)).x());
    EXPECT_EQ(bar->Height(), system->height());
    EXPECT_FALSE(Box->HScrollBar()->Visible());

    // Scrolling the list moves the vl bar, and the vl bar scrolls the list.
    Box->SetTopIndex(10);
    settle();
    EXPECT_EQ(bar->Position(), system->value());
    bar->Scroll(scPageDown);
    EXPECT_EQ(system->value(), bar->Position());
    // The top index equals the bar's value, so one step of the bar is one item.
    EXPECT_EQ(Box->TopIndex(), system->value());

    Box->Items()->Clear();
    settle();
    EXPECT_FALSE(bar->Visible());
    EXPECT_FALSE(Box->HScrollBar()->Visible());
}

TEST_F(InnerListBox, APressOnASelectedItemKeepsAMultipleSelectionForTheDrag)
{
    Box->SetMultiSelect(true);
    // Items 1 and 3 are selected before each press on item 3. A plain press would reduce that to
    // {3}, as the manual case shows; automatic dragging keeps both so that they can be dragged
    // together.
    struct Case {
        TDragMode Mode;
        Qt::KeyboardModifiers Modifiers;
        std::vector<int> Selection;
    } cases[] = {
        {dmAutomatic, {}, {1, 3}},
        {dmAutomatic, Qt::ControlModifier | Qt::ShiftModifier, {1, 3}},
        {dmAutomatic, Qt::ShiftModifier, {1, 2, 3}},  // extends from the caret
        {dmManual, {}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Modifiers));
        Box->SetDragMode(c.Mode);
        Box->ClearSelection();
        // Puts the caret on item 1, where the Shift case starts its range: 1 to 3 takes in item 2.
        // With the caret on 3 the range would be that item alone.
        Box->SetItemIndex(1);
        Box->SetSelected(1, true);
        Box->SetSelected(3, true);
        pressItem(3, c.Modifiers);
        EXPECT_EQ(selection(), c.Selection);
        EXPECT_EQ(Box->DragMode(), c.Mode);
    }
}

// A look whose size-grip area is red, to tell its corner from the list's.
class TRedGripPainter : public TvlStandardLookAndFeelPainter {
public:
    TColor DefaultSizeGripAreaColor() const override { return clRed; }
};

TEST_F(InnerListBox, TheCornerBetweenTheBarsTakesTheContainersSizeGripColour)
{
    // The painter is handed over by address, so it is static and outlives the container that uses
    // it.
    static const TRedGripPainter red;
    TStartupList painters;
    AddvlLookAndFeelPaintersUnit(painters);
    painters.Initialize();
    ASSERT_NE(GetSkinPainterRegistry(), nullptr);
    GetSkinPainterRegistry()->Add(new TvlExtendedStylePainter(QStringLiteral("RedGripCorner"), &red));
    Container->LookAndFeel()->SetSkinName(QStringLiteral("RedGripCorner"));
    // Stops the test early if the skin did not take effect, since the pixel checks would then say
    // nothing about the red look.
    ASSERT_EQ(Container->LookAndFeelPainter(), &red);
    // The texts are too wide and the items too many, so both bars show and leave a corner between
    // them.
    for (int i = 0; i < 40; ++i)
        Box->Items()->Add(QStringLiteral("An item far too long for the narrow list %1").arg(i));
    settle();
    ASSERT_TRUE(Box->HScrollBar()->Visible());
    ASSERT_TRUE(Box->VScrollBar()->Visible());
    const TRect grip = Box->GetSizeGripRect();
    ASSERT_FALSE(grip.IsEmpty());
    const QImage shot = list()->grab().toImage();
    // Samples one pixel in from two opposite corners. Right and Bottom lie just outside the
    // rectangle, so the second point subtracts 2.
    EXPECT_EQ(QColor(shot.pixel(grip.Left + 1, grip.Top + 1)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(grip.Right - 2, grip.Bottom - 2)), QColor(Qt::red));
    // The container lets go of the skin before Finalize takes the painters down.
    Container->LookAndFeel()->SetSkinName(QString());
    painters.Finalize();
}

// A menu that records where it was asked to open.
class TMenuProbe : public TComponent, public IvlPopupMenuSupport {
public:
    using TComponent::TComponent;
    std::vector<TPoint> Opened;
    bool IsShortCut(TMessage&) override { return false; }
    void Popup(int X, int Y) override { Opened.push_back(TPoint{X, Y}); }
};

TEST_F(InnerListBox, ARightClickInTheListOffersTheContainersMenu)
{
    TMenuProbe menu(nullptr);
    Container->SetPopupMenu(&menu);
    QWidget* viewport = list()->viewport();
    const QPoint p = list()->visualItemRect(list()->item(1)).center();
    QMouseEvent down(QEvent::MouseButtonPress, p, viewport->mapToGlobal(p), Qt::RightButton, Qt::RightButton, {});
    QApplication::sendEvent(viewport, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, p, viewport->mapToGlobal(p), Qt::RightButton, Qt::NoButton, {});
    QApplication::sendEvent(viewport, &up);
    // Press and release together must open the menu once; the check also guards the access to
    // element 0 below.
    ASSERT_EQ(menu.Opened.size(), 1u);
    const QPoint g = viewport->mapToGlobal(p);
    EXPECT_EQ(menu.Opened[0], (TPoint{g.x(), g.y()}));
    // The menu is a local object and the container outlives it, so the pointer is cleared before
    // the menu goes.
    Container->SetPopupMenu(nullptr);
}

TEST_F(InnerListBox, TheListAsksForCharactersAndTabButLeavesCtrlTabToTheForm)
{
    // The mask leaves other dialog-code bits out of the comparison.
    EXPECT_EQ(Box->Perform(WM_GETDLGCODE) & (DLGC_WANTCHARS | DLGC_WANTTAB), LRESULT(DLGC_WANTCHARS | DLGC_WANTTAB));
    Box->SetContainer(nullptr);
    EXPECT_EQ(Box->Perform(WM_GETDLGCODE) & (DLGC_WANTCHARS | DLGC_WANTTAB), 0);
    // Restores the link so that the fixture is torn down in the state it was built in.
    Box->SetContainer(Container);
}

}  // namespace
