// Incremental search in the job list: typed characters focus the first row
// whose file name starts with them, Backspace shortens the text, Ctrl+Up
// and Ctrl+Down step through the matches, Esc and a new focused column end
// the search.
#include <gtest/gtest.h>

#include "TableInputFixture.h"

using namespace gridtest;

namespace {

struct IncSearch : TableInput {
    IncSearch()
    {
        for (const char* name : {"alpha.avi", "beta.avi", "bravo.avi", "charlie.avi", "brook.avi"})
            f.AddJob(QString::fromLatin1(name), String(), String());
        f.grid->LayoutChanged();
        f.view->OptionsBehavior()->SetIncSearch(true);
        focusSite();
        controller()->SetFocusedRecordIndex(0);
    }
    // Types the characters of AText; true when every one was taken.
    bool type(const char* AText)
    {
        bool taken = true;
        for (const char* c = AText; *c != 0; ++c) {
            QChar ch{QLatin1Char(*c)};
            controller()->KeyPress(ch);
            taken = taken && ch.isNull();
        }
        return taken;
    }
    String text() const { return controller()->IncSearchingText(); }
};

TEST_F(IncSearch, TypingFindsTheFirstMatchAndBackspaceShortens)
{
    EXPECT_TRUE(type("b"));
    EXPECT_EQ(focusedRow(), 1);
    EXPECT_TRUE(controller()->IsIncSearching());
    EXPECT_EQ(controller()->IncSearchingItem(), f.columns[JobListFixture::colFile]);
    EXPECT_TRUE(type("r"));
    EXPECT_EQ(focusedRow(), 2);
    EXPECT_EQ(text(), String::fromLatin1("br"));
    // A character that matches nothing is eaten and leaves text and row.
    EXPECT_TRUE(type("x"));
    EXPECT_EQ(text(), String::fromLatin1("br"));
    EXPECT_EQ(focusedRow(), 2);

    EXPECT_EQ(key(VK_BACK), 0);
    EXPECT_EQ(text(), String::fromLatin1("b"));
    EXPECT_EQ(focusedRow(), 2);
    EXPECT_EQ(key(VK_BACK), 0);
    EXPECT_FALSE(controller()->IsIncSearching());
    EXPECT_TRUE(text().isEmpty());
    EXPECT_EQ(focusedRow(), 2);
}

TEST_F(IncSearch, CtrlUpAndDownStepThroughTheMatches)
{
    type("br");
    ASSERT_EQ(focusedRow(), 2);
    EXPECT_EQ(key(VK_DOWN, {ssCtrl}), 0);
    EXPECT_EQ(focusedRow(), 4);
    // No further match: the focus stays.
    key(VK_DOWN, {ssCtrl});
    EXPECT_EQ(focusedRow(), 4);
    key(VK_UP, {ssCtrl});
    EXPECT_EQ(focusedRow(), 2);
    EXPECT_EQ(text(), String::fromLatin1("br"));
}

TEST_F(IncSearch, EscAndAnotherFocusedColumnEndTheSearch)
{
    type("c");
    ASSERT_EQ(focusedRow(), 3);
    EXPECT_EQ(key(VK_ESCAPE), 0);
    EXPECT_FALSE(controller()->IsIncSearching());
    EXPECT_EQ(focusedRow(), 3);

    f.view->OptionsSelection()->SetCellSelect(true);
    controller()->SetFocusedItem(f.columns[JobListFixture::colFile]);
    type("b");
    ASSERT_TRUE(controller()->IsIncSearching());
    controller()->SetFocusedItem(f.columns[JobListFixture::colTotalTime]);
    EXPECT_FALSE(controller()->IsIncSearching());
}

TEST_F(IncSearch, SearchingNeedsTheViewAndTheColumnToAllowIt)
{
    f.columns[JobListFixture::colFile]->Options()->SetIncSearch(false);
    EXPECT_FALSE(type("b"));
    EXPECT_FALSE(controller()->IsIncSearching());
    EXPECT_EQ(focusedRow(), 0);

    f.columns[JobListFixture::colFile]->Options()->SetIncSearch(true);
    type("b");
    ASSERT_TRUE(controller()->IsIncSearching());
    // Switching the view's option off ends a running search.
    f.view->OptionsBehavior()->SetIncSearch(false);
    EXPECT_FALSE(controller()->IsIncSearching());
    EXPECT_FALSE(type("a"));
}

TEST_F(IncSearch, TheBehaviourOptionNamesTheSearchedColumn)
{
    f.columns[JobListFixture::colTotalTime]->Options()->SetIncSearch(true);
    f.view->DataController()->SetValue(2, JobListFixture::colTotalTime, Variant(String::fromLatin1("00:03")));
    f.view->OptionsBehavior()->SetIncSearchItem(f.columns[JobListFixture::colTotalTime]);
    EXPECT_TRUE(type("00:0"));
    EXPECT_EQ(focusedRow(), 2);
    EXPECT_EQ(controller()->IncSearchingItem(), f.columns[JobListFixture::colTotalTime]);
}

}  // namespace
