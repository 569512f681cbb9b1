// The filter row and the new-item row of the job list: the focus passing
// through them with the keys, Esc in the filter row, and the filter
// conditions a value typed into a filter cell makes.
#include <gtest/gtest.h>

#include <functional>

#include "TableInputFixture.h"
#include "platform/rtl/ResString.h"

using namespace gridtest;

namespace {

// Moves the focus by keys and calls through the filter row, the new-item row and the data rows,
// and checks what each row allows and shows. Values put into the filter row become conditions on
// the file column, which are checked together with the number of rows left. Both special rows
// exist just while they are visible, so the helpers ask the view for them on each use and do not
// store them.
struct SpecialRows : TableInput {
    SpecialRows()
    {
        f.view->FilterRow()->SetVisible(true);
        f.view->NewItemRow()->SetVisible(true);
        // Five jobs, so the last record is 4 and an unfiltered list has 5 rows.
        addJobs(5);
        focusSite();
        controller()->SetFocusedRecordIndex(0);
    }
    // Null while the row is hidden; a pointer kept from before the hiding would be dangling.
    TvlGridFilterRow* filterRow() const { return f.view->ViewData()->FilterRow(); }
    TvlCustomGridRecord* newItemRow() const { return f.view->ViewData()->NewItemRecord(); }
    // "F" the filter row, "N" the new-item row, else the focused row.
    std::string where() const
    {
        // The special rows are asked first, and a record index is returned just when neither of
        // them has the focus.
        if (controller()->IsFilterRowFocused())
            return "F";
        if (controller()->IsNewItemRowFocused())
            return "N";
        return std::to_string(focusedRow());
    }
    TvlGridColumn* fileColumn() const { return f.columns[JobListFixture::colFile]; }
};

TEST_F(SpecialRows, UpAndDownPassThroughTheFilterRowAndTheNewItemRow)
{
    struct Case {
        const char* Name;
        bool NewItemRow;
        int StartRow;
        std::vector<uint16_t> Keys;
        // Entry i is the place expected after key i, so this list must be as long as Keys.
        std::vector<std::string> After;
    };
    // From row 1, four Ups give row 0, the new-item row, the filter row and the filter row again,
    // as nothing lies above it. Three Downs lead back the same way to row 1. Without the new-item
    // row, Up from row 0 goes straight to the filter row.
    const Case cases[] = {
        {"up through both rows and back down", true, 1,
         {VK_UP, VK_UP, VK_UP, VK_UP, VK_DOWN, VK_DOWN, VK_DOWN},
         {"0", "N", "F", "F", "N", "0", "1"}},
        {"without a new-item row", false, 0, {VK_UP, VK_UP, VK_DOWN}, {"F", "F", "0"}},
        {"page up goes into them, page down out", true, 2, {VK_PRIOR, VK_PRIOR, VK_PRIOR, VK_NEXT, VK_NEXT}, {"0", "N", "F", "N", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cases switch the new-item row on and off, so the layout is rebuilt and the focus placed
        // again before the first key.
        f.view->NewItemRow()->SetVisible(c.NewItemRow);
        f.grid->LayoutChanged();
        controller()->SetFocusedRecordIndex(c.StartRow);
        ASSERT_EQ(where(), std::to_string(c.StartRow));
        for (size_t i = 0; i < c.Keys.size(); ++i) {
            key(c.Keys[i]);
            EXPECT_EQ(where(), c.After[i]) << "after key " << i;
        }
    }
}

TEST_F(SpecialRows, KeysTheTopRowCannotServeAreConsumed)
{
    controller()->SetFocusedRecord(filterRow());
    ASSERT_EQ(where(), "F");
    // key() gives back the code as the controller left it. Zero means it was consumed, even though
    // the focus could not move.
    EXPECT_EQ(key(VK_UP), 0);
    EXPECT_EQ(key(VK_PRIOR), 0);
    EXPECT_EQ(where(), "F");
    // The filter row always has a focused cell.
    EXPECT_NE(controller()->FocusedItem(), nullptr);
}

TEST_F(SpecialRows, EscLeavesTheFilterRowForTheRowBelowIt)
{
    // Record 2 gets the focus first, so the test can tell where Esc leads: back to this record,
    // and not to record 0 or to the new-item row directly under the filter row.
    controller()->SetFocusedRecordIndex(2);
    controller()->SetFocusedRecord(filterRow());
    ASSERT_EQ(where(), "F");
    EXPECT_EQ(key(VK_ESCAPE), 0);
    EXPECT_EQ(where(), "2");
    // The records' own focus flags have to agree with the controller: the filter row gives its
    // flag up and the data record has it.
    EXPECT_FALSE(filterRow()->Focused());
    EXPECT_TRUE(controller()->GetFocusedRecord()->Focused());
}

TEST_F(SpecialRows, WithANewItemRowNothingIsAppendedPastTheLastRecordAndSpecialRowsDeleteNothing)
{
    f.view->OptionsData()->SetAppending(true);
    f.view->OptionsData()->SetDeleting(true);
    // Record 4 is the last one. Appending is allowed by the options, yet Down neither adds a sixth
    // record nor moves the focus, because a visible new-item row takes over that role.
    controller()->SetFocusedRecordIndex(4);
    key(VK_DOWN);
    EXPECT_EQ(f.view->DataController()->GetRecordCount(), 5);
    EXPECT_EQ(where(), "4");
    EXPECT_FALSE(controller()->CanAppend(true));
    // Deleting is possible on a data row, which shows that the refusals below come from the
    // focused special row and not from the options.
    EXPECT_TRUE(controller()->CanDelete(true));
    controller()->SetFocusedRecord(filterRow());
    EXPECT_FALSE(controller()->CanDelete(true));
    EXPECT_FALSE(controller()->CanInsert(false));
    controller()->SetFocusedRecord(newItemRow());
    EXPECT_FALSE(controller()->CanDelete(true));
}

TEST_F(SpecialRows, AFilterCellValueMakesALikeOrAnEqualConditionOrRemovesIt)
{
    const int file = fileColumn()->Index();
    struct Case {
        const char* Value;
        bool Condition;
        TvlFilterOperatorKind Operator;
        int Rows;
    };
    // A wildcard makes the condition a LIKE: % stands for any run of characters, so "clip1%" finds
    // one job, and _ for a single one, so "clip_.avi" finds five. Without a wildcard the whole
    // name must be equal, and "clip" finds none. The empty value comes last so that it has a
    // condition to remove, bringing back 5 rows.
    const Case cases[] = {
        {"clip1%", true, foLike, 1},
        {"clip_.avi", true, foLike, 5},
        {"clip3.avi", true, foEqual, 1},
        {"clip", true, foEqual, 0},
        {"", false, foEqual, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        filterRow()->SetValue(file, Variant(QString::fromLatin1(c.Value)));
        TvlFilterCriteriaItem* condition = fileColumn()->DataBinding()->GetFilterCondition();
        // An assertion that stops the test, since the operator is read through this pointer next.
        ASSERT_EQ(condition != nullptr, c.Condition);
        if (c.Condition) {
            EXPECT_EQ(condition->OperatorKind(), c.Operator);
            EXPECT_EQ(filterRow()->GetDisplayText(file), QString::fromLatin1(c.Value));
        } else {
            EXPECT_EQ(filterRow()->GetDisplayText(file), String());
        }
        EXPECT_EQ(f.view->DataController()->GetRowCount(), c.Rows);
    }
    // A condition the row cannot show leaves its cell empty.
    f.view->ViewData()->AddItemFilterCondition(nullptr, fileColumn(), true, QStringLiteral("> b"), Variant(QStringLiteral("b")),
                                               foGreater);
    // The column does have a condition, but with foGreater. The row reports none for it, so that
    // the cell does not pass off "b" as a value to be matched.
    EXPECT_EQ(filterRow()->GetFilterCondition(file), nullptr);
    EXPECT_EQ(filterRow()->GetDisplayText(file), String());
}

TEST_F(SpecialRows, ImmediateFilteringTypesAPrefixAndShowsItWithoutTheWildcard)
{
    fileColumn()->Options()->SetFiltering(true);
    controller()->SetFocusedRecord(filterRow());
    // The edit value below is meant for the cell of the filter row, so both the row and the column
    // need the focus first.
    controller()->SetFocusedItem(fileColumn());
    ASSERT_EQ(controller()->FocusedItem(), fileColumn());
    struct Case {
        TvlGridFilterRowApplyChangesMode Mode;
        const char* Typed;
        const char* Stored;
        TvlFilterOperatorKind Operator;
        const char* Shown;
        int Rows;
    };
    // When applied immediately, "clip" is stored as "clip%" and shown without the wildcard.
    // "clip4%" does not get a second %, but its own is left out of the shown text too. When
    // applied on leaving the cell, the text is stored as typed: "clip" is an equal condition that
    // finds nothing, and "clip1%" keeps its % on show.
    const Case cases[] = {
        {fracImmediately, "clip", "clip%", foLike, "clip", 5},
        {fracImmediately, "clip2", "clip2%", foLike, "clip2", 1},
        {fracImmediately, "clip4%", "clip4%", foLike, "clip4", 1},
        {fracOnCellExit, "clip", "clip", foEqual, "clip", 0},
        {fracOnCellExit, "clip1%", "clip1%", foLike, "clip1%", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        f.view->FilterRow()->SetApplyChanges(c.Mode);
        fileColumn()->SetEditValue(Variant(QString::fromLatin1(c.Typed)));
        TvlFilterCriteriaItem* condition = fileColumn()->DataBinding()->GetFilterCondition();
        ASSERT_NE(condition, nullptr);
        EXPECT_EQ(VarToStr(condition->Value()), QString::fromLatin1(c.Stored));
        EXPECT_EQ(condition->OperatorKind(), c.Operator);
        // Read back through the column, as an editor would get it, so the stored wildcard must
        // already be gone here.
        EXPECT_EQ(VarToStr(fileColumn()->GetEditValue()), QString::fromLatin1(c.Shown));
        EXPECT_EQ(f.view->DataController()->GetRowCount(), c.Rows);
        // Filtering keeps the focus in the filter row.
        EXPECT_EQ(where(), "F");
    }
}

TEST_F(SpecialRows, ATranslatedInfoTextShowsInANewItemRowLeftAtItsDefault)
{
    controller()->SetFocusedRecordIndex(1);
    // The loader answers for one resource name and gives an empty string for the others.
    SetResStringLoader([](const TResStringRec& r) {
        return QLatin1String(r.Name) == QLatin1String("svlGridNewItemRowInfoText") ? QStringLiteral("Neue Zeile") : String();
    });
    f.grid->LayoutChanged();
    EXPECT_EQ(rows()->NewItemRowLayout()->Text, QStringLiteral("Neue Zeile"));
    // The loader is set through a free function and not on this grid, so it is taken out again
    // before it can reach other texts and later tests.
    SetResStringLoader({});
    // A text set on the row itself is shown as it is, in place of the default.
    f.view->NewItemRow()->SetInfoText(QStringLiteral("Add a job"));
    f.grid->LayoutChanged();
    EXPECT_EQ(rows()->NewItemRowLayout()->Text, QStringLiteral("Add a job"));
}

TEST_F(SpecialRows, AHiddenSpecialRowLeavesNothingPointingAtIt)
{
    // Hiding a row frees it: neither the layout on screen nor a drag over
    // it may keep pointing at it (the next layout or highlight would touch
    // freed memory).
    struct Case {
        const char* Name;
        // Functions and not pointers, because the row is asked for again after it has been freed
        // and must then come back as null.
        std::function<TvlCustomGridRecord*()> Row;
        std::function<void()> Hide;
    };
    const Case cases[] = {
        {"filter row", [this] { return filterRow(); }, [this] { f.view->FilterRow()->SetVisible(false); }},
        {"new-item row", [this] { return newItemRow(); }, [this] { f.view->NewItemRow()->SetVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        f.grid->LayoutChanged();
        // Drawing once with the row visible makes sure the layout refers to it before it is
        // hidden.
        render();
        ASSERT_NE(c.Row(), nullptr);
        controller()->SetDragHighlightedRecord(c.Row());
        // The row is hidden while it is highlighted as a drag target, so the controller has a
        // pointer it must drop.
        c.Hide();
        EXPECT_EQ(c.Row(), nullptr);
        EXPECT_EQ(controller()->DragHighlightedRecord(), nullptr);
        f.grid->LayoutChanged();
        render();
        // Changing the highlight also deals with the previous one, so this would go wrong if the
        // freed row were still remembered.
        controller()->SetDragHighlightedRecord(f.view->ViewData()->Records(0));
        EXPECT_EQ(controller()->DragHighlightedRecord(), f.view->ViewData()->Records(0));
        // Clears the highlight for the next case; the row hidden here stays hidden, which the
        // other row does not depend on.
        controller()->SetDragHighlightedRecord(nullptr);
    }
}

}  // namespace
