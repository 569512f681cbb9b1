// Tests of the check list box on a shown offscreen form: the toggle rules,
// the states as one edit value, the item limit of the integer format, the
// press-move-release protocol on a check, the read-only guard, and the row
// geometry.
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "tests/harness/Mutation.h"
#include "tests/ui/foundation/ContainerUnitFixture.h"
#include "ui/controls/vlCheckListBox.h"
#include "ui/controls/vlExtEditConsts.h"

namespace {

// Adds to the base fixture what the box needs: the edit constants unit, held in More, and the
// shared mark bitmap. The destructor undoes both in reverse order and, as C++ requires, runs
// before the base fixture's own.
struct CheckListBox : TContainerUnitFixture {
    CheckListBox()
    {
        AddvlExtEditConstsUnit(More);
        More.Initialize();
        InitCheckMarkBitmap();
    }
    ~CheckListBox() override
    {
        FreeCheckMarkBitmap();
        More.Finalize();
    }

    // The form is the owner, so the tests do not delete the box. HandleNeeded and settle come last
    // so that the inner widget exists and is laid out before a test measures or clicks it.
    TvlCheckListBox* make(int AItems = 4)
    {
        auto* box = new TvlCheckListBox(Form.get());
        box->SetParent(Form.get());
        box->SetBounds(10, 10, 150, 120);
        for (int i = 0; i < AItems; ++i)
            box->Items()->Add(QStringLiteral("Item %1").arg(i));
        box->OnClickCheck() = TvlClickCheckEvent::FromFunction(
            [this](TObject*, int AIndex, TvlCheckBoxState, TvlCheckBoxState) { Clicks.push_back(AIndex); });
        box->HandleNeeded();
        settle();
        return box;
    }
    static void settle()
    {
        // Handling one event can post another, such as a layout after a resize, so a single pass
        // may not be enough.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    static QWidget* viewport(TvlCheckListBox* ABox)
    {
        // Qt item views take their mouse events on the viewport, while key events go to the list
        // widget itself.
        return static_cast<QListWidget*>(ABox->InnerCheckListBox()->Widget())->viewport();
    }
    static QPoint checkCentre(TvlCheckListBox* ABox, int AIndex)
    {
        TvlCustomInnerCheckListBox* inner = ABox->InnerCheckListBox();
        const TRect r = inner->GetCheckRect(inner->ItemRect(AIndex), false);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // AButton is the button that changed and AButtons those held afterwards: a release passes left
    // and none, a drag none and left. sendEvent delivers at once, so a test can check the result
    // on its next line.
    static void mouse(QWidget* W, QEvent::Type AType, QPoint P, Qt::MouseButton AButton, Qt::MouseButtons AButtons)
    {
        QMouseEvent e(AType, P, W->mapToGlobal(P), AButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(W, &e);
    }
    static std::vector<TvlCheckBoxState> states(TvlCheckListBox* ABox)
    {
        std::vector<TvlCheckBoxState> result;
        for (int i = 0; i < ABox->Items()->Count(); ++i)
            result.push_back(ABox->Items()->Items(i)->State());
        return result;
    }

    TStartupList More;
    std::vector<int> Clicks;
};

TEST_F(CheckListBox, TogglingCyclesThroughGrayedOnlyWhereTheFormatHoldsIt)
{
    TvlCheckListBox* box = make();
    // Grayed is allowed, but the box starts in the integer format, which has one bit per item. A
    // toggle therefore goes straight to checked, and grayed set by code ends as unchecked.
    box->SetAllowGrayed(true);
    TvlCustomInnerCheckListBox* inner = box->InnerCheckListBox();

    // The integer mask has no grayed state.
    inner->ToggleClickCheck(0);
    EXPECT_EQ(box->Items()->Items(0)->State(), cbsChecked);
    box->Items()->Items(1)->SetState(cbsGrayed);
    EXPECT_EQ(box->Items()->Items(1)->State(), cbsUnchecked);
    EXPECT_EQ(box->EditValue(), Variant(int64_t{1}));

    box->SetEditValueFormat(cvfIndices);
    std::vector<TvlCheckBoxState> seen;
    // From unchecked the order is grayed, checked, unchecked, so three toggles lead back to the
    // start.
    for (int i = 0; i < 3; ++i) {
        inner->ToggleClickCheck(2);
        seen.push_back(box->Items()->Items(2)->State());
    }
    EXPECT_EQ(seen, (std::vector<TvlCheckBoxState>{cbsGrayed, cbsChecked, cbsUnchecked}));
    // Item 1 is missing because SetState from code does not raise the click event; toggles through
    // the inner list do.
    EXPECT_EQ(Clicks, (std::vector<int>{0, 2, 2, 2}));

    // A disabled item does not toggle.
    box->Items()->Items(3)->SetEnabled(false);
    inner->ToggleClickCheck(3);
    EXPECT_EQ(box->Items()->Items(3)->State(), cbsUnchecked);
}

TEST_F(CheckListBox, SwitchingToTheIntegerFormatClearsGrayedItems)
{
    TvlCheckListBox* box = make();
    box->SetEditValueFormat(cvfStatesString);
    box->Items()->Items(0)->SetState(cbsGrayed);
    box->Items()->Items(2)->SetState(cbsChecked);
    // Item 0 is grayed (2) and item 2 checked (1), hence "2010". After the switch the grayed item
    // is unchecked and item 2 is left alone: bit 2, value 4.
    EXPECT_EQ(VarToStr(box->EditValue()), QStringLiteral("2010"));
    box->SetEditValueFormat(cvfInteger);
    EXPECT_EQ(states(box), (std::vector<TvlCheckBoxState>{cbsUnchecked, cbsUnchecked, cbsChecked, cbsUnchecked}));
    EXPECT_EQ(box->EditValue(), Variant(int64_t{4}));
}

TEST_F(CheckListBox, AValueSetFromOutsideGivesTheStatesAndNewItemsFollowIt)
{
    TvlCheckListBox* box = make(2);
    int changes = 0;
    box->OnEditValueChanged = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    box->SetEditValueFormat(cvfIndices);
    // Index 0 is to be grayed and index 2 checked, but the box has items 0 and 1. One index out of
    // range makes the whole value unreadable, so item 0 is not grayed either.
    box->SetEditValue(Variant(QStringLiteral("0;2")));
    EXPECT_FALSE(box->StatesAreSource());
    EXPECT_EQ(states(box), (std::vector<TvlCheckBoxState>{cbsUnchecked, cbsUnchecked}));  // index 2 is missing
    // The value from outside is still the source of the states, so a new item makes the box read
    // it again. With three items index 2 exists and both marks appear.
    box->Items()->Add(QStringLiteral("third"));
    EXPECT_EQ(states(box), (std::vector<TvlCheckBoxState>{cbsGrayed, cbsUnchecked, cbsChecked}));
    EXPECT_GE(changes, 1);

    // A value that does not read leaves every item unchecked.
    box->SetEditValue(Variant(QStringLiteral("x;y")));
    EXPECT_EQ(states(box), (std::vector<TvlCheckBoxState>{cbsUnchecked, cbsUnchecked, cbsUnchecked}));
    // The item strings mirror the captions.
    box->Items()->Items(1)->SetText(QStringLiteral("renamed"));
    EXPECT_EQ(box->InnerCheckListBox()->TvlCustomInnerListBox::Items()->Strings(1), QStringLiteral("renamed"));
    EXPECT_EQ(box->Items()->IndexOf(QStringLiteral("RENAMED")), 1);
}

TEST_F(CheckListBox, TheIntegerFormatRefusesTheSixtyFifthItemAndKeepsSixtyFour)
{
    TvlCheckListBox* box = make(64);
    const String message = GetResourceString(vlSCheckControlIncorrectItemCount);
    try {
        box->Items()->Add(QStringLiteral("one too many"));
        FAIL() << "no error";
    } catch (const EvxException& e) {
        EXPECT_EQ(e.Message(), message);
    }
    // The collection and the inner list's strings mirror each other, so the failed Add must leave
    // the extra item in neither.
    EXPECT_EQ(box->Items()->Count(), 64);
    EXPECT_EQ(box->InnerCheckListBox()->TvlCustomInnerListBox::Items()->Count(), 64);

    // Assigning a longer list is taken back as well.
    TvlCheckListBoxItems longer(nullptr);
    for (int i = 0; i < 70; ++i)
        static_cast<TvlCheckListBoxItem*>(longer.TCollection::Add())->SetText(QString::number(i));
    EXPECT_THROW(box->Items()->Assign(&longer), EvxException);
    EXPECT_EQ(box->Items()->Count(), 64);

    // A list of 70 in another format cannot switch to the integer mask.
    TvlCheckListBox* other = make(0);
    // Set before Assign, because the integer format the box starts with would refuse 70 items. The
    // refused switch below must then leave this format in force, as the items stay.
    other->SetEditValueFormat(cvfIndices);
    other->Items()->Assign(&longer);
    EXPECT_EQ(other->Items()->Count(), 70);
    EXPECT_THROW(other->SetEditValueFormat(cvfInteger), EvxException);
    EXPECT_EQ(other->EditValueFormat(), cvfIndices);
}

TEST_F(CheckListBox, APressToggleWaitsForAReleaseOnTheSameCheck)
{
    TvlCheckListBox* box = make();
    QWidget* w = viewport(box);
    const QPoint on = checkCentre(box, 1);
    const QPoint off = on + QPoint(60, 0);

    mouse(w, QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    // The press only remembers the check; the state changes on release. Dragging off sets the
    // index to -1, and a release there toggles nothing.
    EXPECT_EQ(box->InnerCheckListBox()->PressedCheckIndex(), 1);
    mouse(w, QEvent::MouseMove, off, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(box->InnerCheckListBox()->PressedCheckIndex(), -1);
    mouse(w, QEvent::MouseButtonRelease, off, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(box->Items()->Items(1)->State(), cbsUnchecked);

    mouse(w, QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, off, Qt::NoButton, Qt::LeftButton);
    // Coming back with the button still held arms the same check again, so the release toggles it.
    // Afterwards no check is pressed, but the one under the pointer stays hot.
    mouse(w, QEvent::MouseMove, on, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(box->InnerCheckListBox()->PressedCheckIndex(), 1);
    mouse(w, QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(box->Items()->Items(1)->State(), cbsChecked);
    EXPECT_EQ(box->InnerCheckListBox()->PressedCheckIndex(), -1);
    EXPECT_EQ(box->InnerCheckListBox()->HotCheckIndex(), 1);
}

TEST_F(CheckListBox, ReadOnlyMovesTheFocusButNeverToggles)
{
    TvlCheckListBox* box = make();
    box->SetReadOnly(true);
    box->SetItemIndex(0);
    QWidget* list = box->InnerCheckListBox()->Widget();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(list, &down);
    EXPECT_EQ(box->ItemIndex(), 1);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(list, &space);
    QWidget* w = viewport(box);
    mouse(w, QEvent::MouseButtonPress, checkCentre(box, 2), Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, checkCentre(box, 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(states(box), (std::vector<TvlCheckBoxState>(4, cbsUnchecked)));
    EXPECT_TRUE(Clicks.empty());

    box->SetReadOnly(false);
    // The same key event now toggles, which shows that the read-only guard, and not a lost event,
    // kept the states before. The item is found through ItemIndex because the click on item 2 may
    // have moved the focus.
    QApplication::sendEvent(list, &space);
    EXPECT_EQ(box->Items()->Items(box->ItemIndex())->State(), cbsChecked);
}

TEST_F(CheckListBox, RowGeometryFollowsTheCheckTheImagesAndTheDirection)
{
    TvlCheckListBox* box = make();
    box->GetStyle()->LookAndFeel()->SetKind(lfUltraFlat);
    TvlCustomInnerCheckListBox* inner = box->InnerCheckListBox();
    const TSize element = inner->GetCheckElementSize();
    const int border = inner->GetCheckBorderOffset();
    // A border of 1 on both sides of the 13-pixel element leaves 11 for the check itself; the area
    // reserved in the row is 14.
    ASSERT_EQ(element.cx, 13);
    ASSERT_EQ(border, 1);
    EXPECT_EQ(inner->GetCheckSize().cx, 11);
    EXPECT_EQ(inner->GetCheckAreaWidth(), 14);
    const int font = TextHeightForFont(inner->Font(), QStringLiteral("Zg"));
    EXPECT_EQ(inner->GetStandardItemHeight(), std::max(font, 13));

    const TRect row{0, 0, 100, 20};
    // Centring 13 in a row of 20 gives the top (20 - 13) / 2 = 3, so the element is (0, 3, 13, 16)
    // and the check lies one pixel inside it. Right to left mirrors it in the width of 100: 1 to
    // 12 becomes 88 to 99.
    const TRect check = inner->GetCheckRect(row, false);
    EXPECT_EQ(check, (TRect{1, 4, 12, 15}));
    EXPECT_EQ(inner->GetCheckRect(row, true), (TRect{0, 3, 13, 16}));
    box->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(inner->GetCheckRect(row, false), (TRect{88, 4, 99, 15}));
    box->SetBiDiMode(bdLeftToRight);

    TImageList images(nullptr);
    images.SetWidth(16);
    images.SetHeight(16);
    box->SetImages(&images);
    // An image takes its size plus 2, here 18. After the checks it starts at 14, where their area
    // ends; before them it pushes the check from 1 to 19.
    box->SetImageLayout(ilAfterChecks);
    EXPECT_EQ(inner->GetImageRect(row).Left, 14);
    EXPECT_EQ(inner->GetStandardItemHeight(), std::max(font, 18));
    EXPECT_EQ(inner->GetCheckAreaWidth(), 14 + 18);
    box->SetImageLayout(ilBeforeChecks);
    EXPECT_EQ(inner->GetCheckRect(row, false).Left, 1 + 18);
    // The image list is local to the test while the box lives on with the form, so it is detached
    // before it is destroyed.
    box->SetImages(nullptr);

    box->SetShowChecks(false);
    EXPECT_EQ(inner->GetCheckAreaWidth(), 0);
    EXPECT_EQ(inner->GetCheckRect(row, false), (TRect{0, 0, 0, 0}));

    box->SetShowChecks(true);
    EXPECT_EQ(box->GetHeightForRows(3), 3 * inner->GetStandardItemHeight() + 4);
    EXPECT_EQ(box->GetOptimalWidth(),
              4 + 14 + 3 + TextWidthForFont(inner->Font(), QStringLiteral("Item 0")));
}

// The rows take a new height when what it depends on changes later: the
// look-and-feel kind (the check's border) and the size of the images.
TEST_F(CheckListBox, RowsFollowTheKindAndTheImagesSize)
{
    TvlCheckListBox* box = make(2);
    box->GetStyle()->Font()->SetHeight(-5);  // the check, not the text, sets the height
    settle();
    auto* list = static_cast<QListWidget*>(box->InnerCheckListBox()->Widget());
    // Measures the row the Qt list shows, because GetStandardItemHeight alone would not prove that
    // the rows were laid out again.
    const auto rowHeight = [&] {
        settle();
        return list->visualItemRect(list->item(1)).height();
    };
    box->GetStyle()->LookAndFeel()->SetKind(lfStandard);
    const int standard = box->InnerCheckListBox()->GetStandardItemHeight();
    EXPECT_EQ(rowHeight(), standard);
    box->GetStyle()->LookAndFeel()->SetKind(lfUltraFlat);
    const int ultraFlat = box->InnerCheckListBox()->GetStandardItemHeight();
    // With equal heights the next check would pass even if the rows ignored the change of kind.
    ASSERT_NE(ultraFlat, standard);
    EXPECT_EQ(rowHeight(), ultraFlat);

    TImageList images(nullptr);
    images.SetWidth(16);
    images.SetHeight(16);
    box->SetImages(&images);
    EXPECT_EQ(rowHeight(), 18);
    // The image list changes without a call on the box, which has to notice by itself; 30 + 2
    // gives 32.
    images.SetHeight(30);
    EXPECT_EQ(rowHeight(), 32);
    box->SetImages(nullptr);
}

// With columns the items run down the first column and on in the next one,
// each column its share of the width (the grid's popup list asks for this).
TEST_F(CheckListBox, ItemsSpreadOverTheColumnsAskedFor)
{
    TvlCheckListBox* box = make(12);
    box->SetBounds(10, 10, 240, 100);
    box->SetColumns(2);
    settle();
    auto* list = static_cast<QListWidget*>(box->InnerCheckListBox()->Widget());
    const QRect first = list->visualItemRect(list->item(0));
    const QRect second = list->visualItemRect(list->item(1));
    // Twelve rows do not fit below each other in the 100-pixel height, so the last item has to
    // stand in the second column, further right than the first.
    const QRect last = list->visualItemRect(list->item(11));
    EXPECT_EQ(second.left(), first.left());
    EXPECT_GT(second.top(), first.top());
    EXPECT_GT(last.left(), first.left());
    EXPECT_NEAR(first.width(), list->viewport()->width() / 2, 2);
}

TEST_F(CheckListBox, RowsPaintTheCheckedMarkAndTheSelection)
{
    TvlCheckListBox* box = make(2);
    // Row 0 is checked but not selected and row 1 selected but not checked, so one picture serves
    // both checks.
    box->Items()->Items(0)->SetState(cbsChecked);
    box->SetItemIndex(1);
    settle();
    auto* list = static_cast<QListWidget*>(box->InnerCheckListBox()->Widget());
    const QImage image = list->grab().toImage();
    const QRect row1 = list->visualItemRect(list->item(1));
    // The selected row's text area takes the selection colour.
    EXPECT_EQ(image.pixelColor(row1.right() - 2, row1.center().y()), QColor(ColorToRGB(clHighlight) & 0xFF,
                                                                             (ColorToRGB(clHighlight) >> 8) & 0xFF,
                                                                             (ColorToRGB(clHighlight) >> 16) & 0xFF));
    // The checked element differs from the unchecked one of the next row.
    const TRect c0 = box->InnerCheckListBox()->GetCheckRect(box->InnerCheckListBox()->ItemRect(0), false);
    const TRect c1 = box->InnerCheckListBox()->GetCheckRect(box->InnerCheckListBox()->ItemRect(1), false);
    EXPECT_NE(image.copy(c0.Left, c0.Top, c0.Width(), c0.Height()),
              image.copy(c1.Left, c1.Top, c1.Width(), c1.Height()));
}

// The caption starts TextIndent (2) pixels after the check area, on the left,
// and a tab reaches the stop TabWidth asks for.
TEST_F(CheckListBox, CaptionsStartAfterTheCheckAreaAndFollowTheTabStops)
{
    TvlCheckListBox* box = make(1);
    box->SetBounds(10, 10, 220, 80);
    // The bar of an H puts ink in the columns from stem to stem, so the text gives two runs, one
    // per letter, parted by the tab.
    box->Items()->Items(0)->SetText(QStringLiteral("H\tH"));
    auto* list = static_cast<QListWidget*>(box->InnerCheckListBox()->Widget());
    // Ink runs of row 0 as [first, last] column pairs, right of the check area.
    const auto runs = [&] {
        settle();
        const QImage image = list->viewport()->grab().toImage();
        const QRect row = list->visualItemRect(list->item(0));
        // Inside the row's focus frame.
        const QColor paper = image.pixelColor(row.right() - 3, row.center().y());
        std::vector<std::pair<int, int>> result;
        const int from = row.left() + box->InnerCheckListBox()->GetCheckAreaWidth();
        bool inRun = false;
        // A column is ink if one of its pixels differs from the paper. Ink after a blank column
        // opens a pair and further ink extends it, so columns 20 to 24 give (20, 24). The outer
        // two pixels are left out so that the focus frame does not count.
        for (int x = from + 1; x < row.right() - 2; ++x) {
            bool ink = false;
            for (int y = row.top() + 2; y <= row.bottom() - 2 && !ink; ++y)
                ink = image.pixelColor(x, y) != paper;
            if (ink && !inRun)
                result.emplace_back(x, x);
            if (ink)
                result.back().second = x;
            inRun = ink;
        }
        return std::pair(from, result);
    };
    box->SetTabWidth(4);
    const auto [from, narrow] = runs();
    ASSERT_EQ(narrow.size(), 2u);
    // The letter's ink starts its left bearing after the point where the text begins; a negative
    // bearing is taken as 0.
    const int bearing = std::max(0, QFontMetrics(box->InnerCheckListBox()->Font()->QtFont()).leftBearing(QChar('H')));
    EXPECT_EQ(narrow[0].first, from + 2 + bearing);
    box->SetTabWidth(16);
    const auto [from2, wide] = runs();
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0].first, narrow[0].first);
    const int average = QFontMetrics(box->InnerCheckListBox()->Font()->QtFont()).averageCharWidth();
    // Tab stops are counted in average characters, so going from 4 to 16 moves the second H by
    // about twelve. At 6 pixels per character the test asks for at least 12 * 6 - 2 = 70. The
    // first H stands before the tab and must not move.
    EXPECT_GE(wide[1].first - narrow[1].first, (16 - 4) * average - 2);
}

}  // namespace

namespace {

TEST_F(CheckListBox, PublishedSettingsReachTheListThroughThePropertyTables)
{
    TvlCheckListBox* box = make(2);
    // The format goes first: the integer format the box starts with would turn the grayed state
    // set below into unchecked.
    SetOrdProp(box, QStringLiteral("EditValueFormat"), cvfIndices);
    SetOrdProp(box, QStringLiteral("AllowGrayed"), 1);
    SetOrdProp(box, QStringLiteral("ReadOnly"), 1);
    EXPECT_EQ(box->EditValueFormat(), cvfIndices);
    EXPECT_TRUE(box->AllowGrayed());
    EXPECT_TRUE(box->ReadOnly());
    // ReadOnly is on, yet the state is accepted, because it holds back keyboard and mouse and not
    // code. With item 1 grayed and nothing checked the value is "1", without a semicolon.
    SetOrdProp(box->Items()->Items(1), QStringLiteral("State"), cbsGrayed);
    EXPECT_EQ(VarToStr(box->EditValue()), QStringLiteral("1"));
    EXPECT_EQ(GetOrdProp(box->Items()->Items(1), QStringLiteral("State")), cbsGrayed);
    EXPECT_EQ(GetEnumProp(box, QStringLiteral("ImageLayout")), QStringLiteral("ilBeforeChecks"));
}

}  // namespace

namespace {

// Values from outside (a binding, a stored form) go through the list's
// reader: a mutant never raises, and the states it gives rebuild into a
// value that gives the same states again.
TEST_F(CheckListBox, MutatedValuesSetStatesCleanly)
{
    TvlCheckListBox* box = make(5);
    // One seed per format; 19 is binary 10011, which checks items 0, 1 and 4 of the five.
    const std::vector<QByteArray> seeds{"6:Item 1;6:Item 0", "1;0,3", "21012", "19"};
    const TvlCheckStatesValueFormat formats[] = {cvfCaptions, cvfIndices, cvfStatesString, cvfInteger};
    vorlane::test::ForEachMutation(seeds, 53, 300, [&](const QByteArray& mutant) {
        for (const TvlCheckStatesValueFormat format : formats) {
            // The format is set before the value because the box reads a value in the format in
            // force. The same box serves the whole run, so a mutant also meets what the previous
            // one left behind.
            box->SetEditValueFormat(format);
            ASSERT_NO_THROW(box->SetEditValue(Variant(String::fromUtf8(mutant))));
            const std::vector<TvlCheckBoxState> read = states(box);
            // Gives the box its own value back. A mutant that did not read has to end with the
            // same unchecked items as before.
            box->SetEditValue(box->EditValue());
            ASSERT_EQ(states(box), read);
        }
    });
}

}  // namespace
