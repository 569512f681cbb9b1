// Tests of the data controller: records and values, change descriptions in
// their order, the row index (sorting, grouping, focus, selection), the
// editing state machine and group access, against a fake owner.
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"
#include "tests/harness/DefaultFormats.h"
#include "ui/data/vlData.h"

namespace {

// The owner a grid view would be: N items, and a log of what it is told.
struct FakeOwner : IvlDataControllerOwner {
    // The owner holds the items and the controller gets bare pointers to them, so an item has to
    // stay in this list for as long as its field is registered.
    std::vector<std::unique_ptr<TObject>> items;
    TComponentState state;
    std::vector<std::string> log;

    int GetDataItemCount() const override { return int(items.size()); }
    // The lookup is bounds-checked: a wrong index coming from the controller throws
    // std::out_of_range and fails the test instead of reading past the list.
    TObject* GetDataItem(int AIndex) const override { return items.at(size_t(AIndex)).get(); }
    TComponentState GetDataOwnerState() const override { return state; }
    // Turns each notice into one short line, so a test can compare a whole sequence with a literal
    // Log. The class of the notice is found by trying one dynamic_cast after another; a new notice
    // class needs its own branch here.
    void UpdateDataControl(TvlUpdateControlInfo* AInfo) override
    {
        // Indexed directly by the change kind, so the order of these words has to follow the
        // enumeration. The item and record indexes come after the word, with -1 where the change
        // is not about a single one: "data Record -1 1" is several items of record 1.
        static const char* const kinds[] = {"Item", "Record", "RecordAdded", "RecordDeleted", "All"};
        std::string s;
        if (auto* d = dynamic_cast<TvlDataChangedInfo*>(AInfo))
            s = std::string("data ") + kinds[d->Kind] + " " + std::to_string(d->ItemIndex) + " " +
                std::to_string(d->RecordIndex);
        else if (dynamic_cast<TvlLayoutChangedInfo*>(AInfo))
            s = "layout";
        else if (auto* u = dynamic_cast<TvlUpdateRecordInfo*>(AInfo))
            s = "update " + std::to_string(u->RecordIndex);
        else if (auto* r = dynamic_cast<TvlFocusedRowChangedInfo*>(AInfo))
            s = "row " + std::to_string(r->PrevFocusedRowIndex) + ">" + std::to_string(r->FocusedRowIndex);
        else if (auto* f = dynamic_cast<TvlFocusedRecordChangedInfo*>(AInfo))
            s = "record " + std::to_string(f->PrevFocusedRecordIndex) + ">" + std::to_string(f->FocusedRecordIndex);
        else if (auto* sel = dynamic_cast<TvlSelectionChangedInfo*>(AInfo)) {
            // A bare "sel" means that the notice lists no rows. Otherwise the changed rows follow,
            // as in "sel 3 5" when the selection moved from row 3 to row 5.
            s = "sel";
            for (int i = 0; i < sel->GetCount(); ++i)
                s += " " + std::to_string(sel->GetRowIndex(i));
        } else if (dynamic_cast<TvlGroupingChangingInfo*>(AInfo))
            s = "grouping";
        else if (dynamic_cast<TvlBookmarkChangedInfo*>(AInfo))
            s = "bookmark";
        else if (dynamic_cast<TvlSearchChangedInfo*>(AInfo))
            s = "search";
        // A notice of a class unknown to the chain above is still logged, as an empty string, so a
        // comparison of the complete log notices it.
        log.push_back(s);
    }
    // Hands over the log and leaves it empty, so the next expectation sees just what was told
    // after this call. Tests also call it for its side effect, to drop the notices of their own
    // setup.
    std::vector<std::string> take() { return std::exchange(log, {}); }
};

using Log = std::vector<std::string>;

// The record index of every row, in row order.
std::vector<int> rowRecordsOf(const TvlCustomDataController& ADataController)
{
    // A group row carries a record index too, that of a record inside the group. Under grouping a
    // record can therefore appear twice in the result: once for its group row and once for its own
    // row.
    std::vector<int> r;
    for (int i = 0; i < ADataController.GetRowCount(); ++i)
        r.push_back(ADataController.GetRowInfo(i).RecordIndex);
    return r;
}

// A controller wired to a fake owner, with AItemCount items of one value type and no records.
// Fields are public because the tests work on the owner's log and the controller directly.
struct Controller {
    // Declared before the controller on purpose: members are destroyed in reverse order, so the
    // controller goes first and the owner and its items are still there while it shuts down.
    FakeOwner owner;
    std::unique_ptr<TvlDataController> dc;

    // The default type is the variant one, under which cells of one column may hold integers,
    // 64-bit integers and texts side by side. Tests that need string comparison or typed columns
    // pass another type.
    explicit Controller(int AItemCount, TvlValueTypeClass AType = TvlVariantValueType::Instance())
    {
        dc = std::make_unique<TvlDataController>(&owner);
        for (int i = 0; i < AItemCount; ++i) {
            // The owner takes the item before the controller sees it, so the position in the
            // owner's list and the order of registration agree: item i of the owner is item i of
            // the controller.
            owner.items.push_back(std::make_unique<TObject>());
            dc->AddItem(owner.items.back().get())->SetValueTypeClass(AType);
        }
        // Done once, after the last item was added and before a test addresses items by index.
        // Clearing the log afterwards makes a test start from silence.
        dc->UpdateItemIndexes();
        owner.take();
    }
    // Records with one value each in item 0.
    void fill(const std::vector<Variant>& AValues)
    {
        // The whole fill runs in one lock, so the owner is told after EndUpdate and that notice is
        // dropped below. On an empty controller, value i lands in record i; the other items of the
        // record stay Null, which later tests rely on.
        dc->BeginUpdate();
        for (const Variant& v : AValues)
            dc->SetValue(dc->AppendRecord(), 0, v);
        dc->EndUpdate();
        owner.take();
    }
    std::vector<int> rowRecords() const { return rowRecordsOf(*dc); }
};

// Runs the function and gives the message of the controller's own exception, or an empty text if
// nothing was thrown. Exceptions of other classes pass through and fail the test, so an expected
// message also proves the exception's class.
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EvlInvalidDataControllerOperation& e) {
        return e.Message().toStdString();
    }
    return "";
}

}  // namespace

// The job list's own use: ten columns, appended rows with text, Integer and
// Int64 cells, the new row focused, progress written in one lock, a removed
// row and the list cleared from the last row to the first.
TEST(vlCustomData, JobListScript)
{
    // Ten items, numbered 0 to 9; item 10 serves further down as the first index out of range.
    Controller c(10);
    TvlCustomDataController* dc = c.dc.get();
    // These appends run outside a lock, so each gives a notice of its own. The expected Log(3,
    // ...) uses the vector's fill constructor: three equal lines.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dc->AppendRecord(), i);
    EXPECT_EQ(c.owner.take(), Log(3, "data RecordAdded -1 -1"));
    // Adding records does not move the focus, and with no focused row a single-select controller
    // counts nothing as selected.
    EXPECT_EQ(dc->GetFocusedRowIndex(), -1);
    EXPECT_EQ(dc->GetSelectedCount(), 0);

    dc->SetValue(2, 0, Variant(String::fromLatin1(" clip.avi")));
    dc->SetValue(2, 9, Variant(2));
    // The value 2^40 does not fit in 32 bits, so a column that narrowed its cells would lose it.
    // The type checks below show that each cell of the variant column keeps the type it was
    // written with.
    dc->SetValue(2, 3, Variant(int64_t(1) << 40));
    EXPECT_EQ(c.owner.take(), (Log{"data Item 0 2", "data Item 9 2", "data Item 3 2"}));
    EXPECT_EQ(dc->GetValue(2, 3).VType(), varInt64);
    EXPECT_EQ(dc->GetValue(2, 9).VType(), varInteger);
    EXPECT_EQ(dc->GetDisplayText(2, 0), String::fromLatin1(" clip.avi"));

    // From no focus to row 2. The order of the notices is part of the contract: first the row,
    // then the record, then the selection, which in single-select mode follows the focus.
    dc->SetFocusedRowIndex(2);
    EXPECT_EQ(c.owner.take(), (Log{"row -1>2", "record -1>2", "sel 2"}));
    EXPECT_EQ(dc->GetSelectedCount(), 1);
    EXPECT_EQ(dc->GetSelectedRowIndex(0), 2);
    EXPECT_EQ(dc->GetSelectedRowIndex(1), -1);

    // A hundred writes spread over three records in one lock. Nothing is told before EndUpdate,
    // and since more than one record changed the notices merge into "All". Record 0 gets the
    // values 0, 3, 6 and so on up to 99, the last of which is read back below.
    dc->BeginUpdate();
    for (int i = 0; i < 100; ++i)
        dc->SetValue(i % 3, 7, Variant(i));
    EXPECT_TRUE(c.owner.log.empty());
    dc->EndUpdate();
    EXPECT_EQ(c.owner.take(), Log{"data All -1 -1"});
    EXPECT_EQ(dc->GetValue(0, 7).AsInteger(), 99);

    // The focused last record goes when the middle one does: the focus has
    // no record left to stay on (and row 2 is gone, so no row change).
    dc->DeleteRecord(1);
    EXPECT_EQ(c.owner.take(), (Log{"data RecordDeleted -1 -1", "record 2>-1", "sel 2"}));
    // With the focus gone the selection is empty, and asking for selected row 0 answers -1 instead
    // of throwing.
    EXPECT_EQ(dc->GetSelectedCount(), 0);
    EXPECT_EQ(dc->GetSelectedRowIndex(0), -1);
    // Deleting record 1 moved the former record 2 down by one, so the text written to record 2 is
    // now found in record 1.
    EXPECT_EQ(VarToStr(dc->GetValue(1, 0)), String::fromLatin1(" clip.avi"));

    // Counting down keeps the indexes still to be visited valid, as a deletion shifts only the
    // records behind it. Two records are left and nothing is focused, so two deletion notices and
    // nothing else are expected.
    for (int r = dc->GetRecordCount() - 1; r >= 0; --r)
        dc->DeleteRecord(r);
    EXPECT_EQ(c.owner.take(), Log(2, "data RecordDeleted -1 -1"));
    EXPECT_EQ(dc->GetRowCount(), 0);

    // The list is empty here, so even record 0 is refused. The next line appends a record first,
    // so that the record index is good and the item index is what fails; that record then makes 5
    // the bad index in the last check.
    EXPECT_EQ(errorOf([&] { dc->SetValue(0, 0, Variant(1)); }), "RecordIndex out of range");
    EXPECT_EQ(errorOf([&] { dc->AppendRecord(); dc->GetValue(0, 10); }), "ItemIndex out of range");
    EXPECT_EQ(errorOf([&] { dc->DeleteRecord(5); }), "RecordIndex out of range");
}

// A table of small, unrelated rules. The name of a case describes the rule and is printed with a
// failure.
TEST(vlCustomData, RecordAndValueEdgeCases)
{
    struct Case {
        const char* name;
        std::function<void(Controller&)> run;
    };
    const Case cases[] = {
        {"appending numbers records from 0 and focuses nothing",
         [](Controller& c) {
             EXPECT_EQ(c.dc->AppendRecord(), 0);
             EXPECT_EQ(c.dc->AppendRecord(), 1);
             EXPECT_EQ(c.dc->GetFocusedRowIndex(), -1);
         }},
        {"the first value access creates the new-item record",
         [](Controller& c) {
             c.dc->AppendRecord();
             // The internal record is made lazily. An append does not need it, but a value access
             // does, even one that is refused for its index: the count goes from 0 to 1 although
             // the write to record 1 throws.
             EXPECT_EQ(c.dc->DataStorage()->InternalRecordCount(), 0);
             EXPECT_EQ(errorOf([&] { c.dc->SetValue(1, 0, Variant(1)); }), "RecordIndex out of range");
             EXPECT_EQ(c.dc->DataStorage()->InternalRecordCount(), 1);
             // ... which the record-index check accepts.
             c.dc->SetValue(c.dc->GetNewItemRecordIndex(), 0, Variant(4));
             EXPECT_EQ(c.dc->GetValue(c.dc->GetNewItemRecordIndex(), 0).AsInteger(), 4);
         }},
        {"internal fields have no item index",
         [](Controller& c) {
             c.dc->AppendRecord();
             c.dc->AddInternalField()->SetValueTypeClass(TvlIntegerValueType::Instance());
             // The new field brings the field list to three, yet the item count stays 2. Index 2
             // is refused, so an internal field can't be reached by mistake through item indexes.
             EXPECT_EQ(c.dc->GetItemCount(), 2);
             EXPECT_EQ(errorOf([&] { c.dc->GetValue(0, 2); }), "ItemIndex out of range");
         }},
        {"deleting the edited record ends the edit without events",
         [](Controller& c) {
             c.fill({Variant(1), Variant(2)});
             // One counter serves three events: before delete, after cancel and after post. A
             // result of 0 thus says that removing the record neither cancelled nor posted the
             // edit and did not ask the delete handler.
             int events = 0;
             c.dc->OnBeforeDelete = TvlDataDetailExpandedEvent::FromFunction([&](TvlCustomDataController*, int) { ++events; });
             c.dc->OnAfterCancel = TvlDataControllerNotifyEvent::FromFunction([&](TvlCustomDataController*) { ++events; });
             // Copies the handler just assigned, so both events count in the same variable.
             c.dc->OnAfterPost = c.dc->OnAfterCancel;
             c.dc->SetFocusedRowIndex(1);
             c.dc->Edit();
             ASSERT_TRUE(c.dc->IsEditing());
             c.dc->DeleteRecord(1);
             EXPECT_FALSE(c.dc->IsEditing());
             EXPECT_EQ(events, 0);
         }},
        {"deleting the last record leaves no row and no focus",
         [](Controller& c) {
             c.fill({Variant(1)});
             c.dc->SetFocusedRowIndex(0);
             c.dc->DeleteRecord(0);
             EXPECT_EQ(c.dc->GetRowCount(), 0);
             EXPECT_EQ(c.dc->GetFocusedRowIndex(), -1);
         }},
        {"a negative record count empties; the same count says nothing",
         [](Controller& c) {
             c.fill({Variant(1), Variant(2), Variant(3)});
             // The list already has three records, so nothing changes and the owner hears nothing.
             // The count of -5 that follows is taken as 0 and reported as a deletion.
             c.dc->SetRecordCount(3);
             EXPECT_TRUE(c.owner.take().empty());
             c.dc->SetRecordCount(-5);
             EXPECT_EQ(c.dc->GetRecordCount(), 0);
             EXPECT_EQ(c.owner.take(), Log{"data RecordDeleted -1 -1"});
         }},
        {"single select counts the focused row only",
         [](Controller& c) {
             // Before a row is focused the count is 0. Focusing row 1 makes it 1, and withdrawing
             // the selection from the focused row brings it back to 0.
             c.fill({Variant(1), Variant(2)});
             EXPECT_EQ(c.dc->GetSelectedCount(), 0);
             c.dc->SetFocusedRowIndex(1);
             EXPECT_EQ(c.dc->GetSelectedCount(), 1);
             EXPECT_TRUE(c.dc->IsRowSelected(1));
             EXPECT_FALSE(c.dc->IsRowSelected(0));
             c.dc->SetFocusedSelected(false);
             EXPECT_EQ(c.dc->GetSelectedCount(), 0);
         }},
        {"an item is added once; nil any number of times",
         [](Controller& c) {
             // The item is already linked to a field, so a second field for it is refused. A null
             // item identifies nothing, so it is not subject to that check and each call makes
             // another field.
             EXPECT_EQ(errorOf([&] { c.dc->AddItem(c.owner.items[0].get()); }), "Item already exists");
             EXPECT_NE(c.dc->AddItem(nullptr), nullptr);
             EXPECT_NE(c.dc->AddItem(nullptr), nullptr);
         }},
        {"the focus is clamped to the rows",
         [](Controller& c) {
             c.fill({Variant(1), Variant(2)});
             // Two rows exist, so 7 becomes row 1, the last one. A value below -1 becomes -1,
             // which stands for no focus.
             c.dc->SetFocusedRowIndex(7);
             EXPECT_EQ(c.dc->GetFocusedRowIndex(), 1);
             c.dc->SetFocusedRowIndex(-3);
             EXPECT_EQ(c.dc->GetFocusedRowIndex(), -1);
         }},
        {"an EndUpdate without BeginUpdate leaves later notices alone",
         [](Controller& c) {
             // Surplus calls leave the lock count at 0 instead of taking it negative. The append
             // afterwards proves that notices still get through at once.
             c.dc->EndUpdate();
             c.dc->EndUpdate();
             EXPECT_EQ(c.dc->GetUpdateLockCount(), 0);
             c.dc->AppendRecord();
             EXPECT_EQ(c.owner.take(), Log{"data RecordAdded -1 -1"});
         }},
        {"IsBOF and IsEOF: both on an empty list, neither with rows and no focus",
         [](Controller& c) {
             EXPECT_TRUE(c.dc->IsBOF());
             EXPECT_TRUE(c.dc->IsEOF());
             // With rows present but none focused, the controller is at neither end; on an empty
             // list it was at both.
             c.fill({Variant(1), Variant(2)});
             EXPECT_FALSE(c.dc->IsBOF());
             EXPECT_FALSE(c.dc->IsEOF());
         }},
    };
    // A fresh controller with two variant items is made for each case, so a case can't depend on
    // what another one left behind.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Controller c(2);
        k.run(c);
    }
}

TEST(vlCustomData, ChangesMergeAndArriveInOrder)
{
    struct Case {
        // The writes of one lock, in order. The expected line shows how far they merge: the same
        // cell twice stays an item change, two items of one record widen to that record, and two
        // records widen to everything.
        std::vector<std::pair<int, int>> writes;  // (record, item)
        const char* expected;
    } cases[] = {
        {{{1, 0}, {1, 0}}, "data Item 0 1"},
        {{{1, 0}, {1, 1}}, "data Record -1 1"},
        {{{1, 0}, {2, 0}}, "data All -1 -1"},
    };
    for (const Case& k : cases) {
        Controller c(2);
        c.fill({Variant(1), Variant(2), Variant(3)});
        c.dc->BeginUpdate();
        for (auto [r, i] : k.writes)
            c.dc->SetValue(r, i, Variant(9));
        c.dc->EndUpdate();
        EXPECT_EQ(c.owner.take(), Log{k.expected});
    }

    // A focus move from row 3 to row 5 together with a write: data first,
    // then the row, the record and the selection.
    Controller c(1);
    // Record i holds value i and nothing is sorted, so row and record indexes are equal from here
    // on.
    c.fill({Variant(0), Variant(1), Variant(2), Variant(3), Variant(4), Variant(5)});
    c.dc->SetFocusedRowIndex(3);
    c.owner.take();
    c.dc->BeginUpdate();
    c.dc->SetValue(5, 0, Variant(50));
    // The focus passes row 4 on its way to row 5. Notices compare the state at the start and the
    // end of the lock, so the log says "row 3>5" and row 4 is not mentioned.
    c.dc->SetFocusedRowIndex(4);
    c.dc->SetFocusedRowIndex(5);
    c.dc->EndUpdate();
    EXPECT_EQ(c.owner.take(), (Log{"data Item 0 5", "row 3>5", "record 3>5", "sel 3 5"}));

    // An append after a write to another record inside one lock is everything.
    c.dc->BeginUpdate();
    // A write names one record, while the append concerns the list, so the two can't be described
    // together by anything narrower than "All". The test reads the first notice alone and leaves
    // whatever follows it open.
    c.dc->SetValue(5, 0, Variant(1));
    c.dc->AppendRecord();
    c.dc->EndUpdate();
    EXPECT_EQ(c.owner.take().front(), "data All -1 -1");
}

TEST(vlCustomData, SelectionDescriptionsListOnlyWhatASingleRowSelectionChanged)
{
    // With multi-select on, the selection is a set of its own and no longer follows the focus;
    // nothing is focused in this test.
    Controller c(1);
    c.fill({Variant(0), Variant(1), Variant(2), Variant(3), Variant(4)});
    c.dc->SetMultiSelect(true);
    // The steps share one controller, so each starts from the selection the one before it left,
    // and their order matters. An empty expected log means that the owner must hear nothing.
    struct Step {
        std::function<void(TvlCustomDataController*)> act;
        Log expected;
    } steps[] = {
        {[](TvlCustomDataController* dc) { dc->ChangeRowSelection(1, true); }, {"sel 1"}},
        {[](TvlCustomDataController* dc) {
             // Inside the lock the selection goes from row 1 to nothing to row 2. The notice
             // covers the net change and names both rows, the one that lost and the one that
             // gained it.
             dc->BeginUpdate();
             dc->ClearSelection();
             dc->ChangeRowSelection(2, true);
             dc->EndUpdate();
         },
         {"sel 1 2"}},                                                                     // one to one: both
        {[](TvlCustomDataController* dc) { dc->ChangeRowSelection(2, true); }, {}},       // unchanged
        {[](TvlCustomDataController* dc) { dc->ChangeRowSelection(3, true); }, {"sel"}},  // to many: none
        {[](TvlCustomDataController* dc) {
             // The selection was rows 2 and 3, so although a single row remains afterwards, the
             // notice lists none. Rows are listed only if there was at most one selected row on
             // either side of the change.
             dc->BeginUpdate();
             dc->ClearSelection();
             dc->ChangeRowSelection(4, true);
             dc->EndUpdate();
         },
         {"sel"}},  // many to one: none
        {[](TvlCustomDataController* dc) { dc->SelectRows(3, 1); }, {"sel"}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        steps[i].act(c.dc.get());
        EXPECT_EQ(c.owner.take(), steps[i].expected);
    }
    // Row 4 was selected before the last step. SelectRows(3, 1) takes its bounds in either order
    // and adds rows 1 to 3, which makes four, with the lowest row coming first.
    EXPECT_EQ(c.dc->GetSelectedCount(), 4);  // 1..4
    EXPECT_EQ(c.dc->GetSelectedRowIndex(0), 1);

    // The previous and the current row are the same, so the description holds one entry instead of
    // two, and index 1 is already out of range.
    TvlSelectionChangedInfo same(4, 4);
    EXPECT_EQ(same.GetCount(), 1);
    EXPECT_THROW(same.GetRowIndex(1), EListError);
}

TEST(vlCustomData, FieldsKeepItemsFirstReferencesAndColumns)
{
    // The fields start as items 0 and 1. The two internal fields take positions 2 and 3 behind
    // them.
    Controller c(2, TvlIntegerValueType::Instance());
    TvlCustomDataFieldList* fields = c.dc->Fields();
    TvlCustomDataField* internal = c.dc->AddInternalField();
    TvlCustomDataField* late = c.dc->AddInternalField();
    EXPECT_EQ(fields->IndexOf(late), 3);
    // The new item does not go to the end of the list but in front of the internal fields, at
    // position 2, and pushes them to 3 and 4. That keeps item indexes equal to field indexes for
    // the items.
    TvlCustomDataField* item = c.dc->AddItem(nullptr);
    EXPECT_EQ(fields->IndexOf(item), 2);
    EXPECT_EQ(c.dc->GetItemCount(), 3);
    EXPECT_EQ(c.dc->GetItemField(2), item);
    (void)internal;

    // Two fields share the first one's column; when it goes the first of
    // them owns the column and the other follows it.
    TvlCustomDataField* a = fields->GetItem(0);
    TvlCustomDataField* b = fields->GetItem(1);
    // The value 7 is written while field a still owns its column, so that the hand-over further
    // down has something to carry.
    c.fill({Variant(7)});
    // Both fields now read and write the column of a. The item refers to it first and b second,
    // but b stands earlier in the field list, and the list order is what decides below who
    // inherits the column.
    item->SetReferenceField(a);
    b->SetReferenceField(a);
    EXPECT_EQ(b->GetValueDef(), a->GetValueDef());
    // A cycle is refused.
    a->SetReferenceField(b);
    // Field b already refers to a, so a reference from a to b would close a circle. The call does
    // nothing and a stays the owner of its column.
    EXPECT_EQ(a->ReferenceField(), nullptr);
    // Removing the owner must not lose the data. Field b drops its reference and becomes the
    // owner, the item is pointed at b, and the stored 7 survives, now read through item index 0.
    fields->Remove(a);
    EXPECT_EQ(b->ReferenceField(), nullptr);
    EXPECT_EQ(item->ReferenceField(), b);
    EXPECT_EQ(c.dc->GetValue(0, 0).AsInteger(), 7);  // b is item 0 now
    EXPECT_EQ(item->GetValueDef(), b->GetValueDef());

    // A new value type makes the column anew: its values are gone.
    c.dc->ChangeValueTypeClass(0, TvlStringValueType::Instance());
    EXPECT_TRUE(VarIsNull(c.dc->GetValue(0, 0)));
}

// ---------------------------------------------------------------- rows

TEST(vlCustomData, SortingKeepsRecordOrderForEqualKeysBothWays)
{
    Controller c(2);
    // Records 1 and 3 share the key 1, records 0, 2 and 4 share the key 2. Descending order swaps
    // the two key groups but keeps the record order inside them, so it gives 0 2 4 1 3 and not the
    // reversed ascending list 4 2 0 3 1.
    c.fill({Variant(2), Variant(1), Variant(2), Variant(1), Variant(2)});
    c.dc->SetItemSortOrder(0, soAscending);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{1, 3, 0, 2, 4}));
    c.dc->SetItemSortOrder(0, soDescending);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 2, 4, 1, 3}));

    // OnCompare starts at 0; left there, record order decides.
    int calls = 0;
    c.dc->OnCompare = TvlDataControllerCompareEvent::FromFunction(
        [&](TvlCustomDataController*, int, int, int, const Variant&, const Variant&, int& Compare) {
            EXPECT_EQ(Compare, 0);
            ++calls;
        });
    // Rebuilds the rows with the handler in place. It leaves Compare at 0, so all keys count as
    // equal and the rows fall back to record order, although a descending sort is still set on
    // item 0.
    c.dc->Refresh();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(vlCustomData, SortingOptionsAndSortingIndex)
{
    Controller c(3, TvlStringValueType::Instance());
    // In ordinal order the capitals come first: A, B, a, b, which are records 1, 3, 2, 0. Ignoring
    // case, "A" and "a" tie and "b" and "B" tie, so record order decides inside each pair: 1, 2,
    // 0, 3.
    c.fill({Variant("b"), Variant("A"), Variant("a"), Variant("B")});
    c.dc->SetItemSortOrder(0, soAscending);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{1, 3, 2, 0}));  // ordinal: capitals first
    c.dc->SetOptions(c.dc->Options() + TvlDataControllerOptions{dcoCaseInsensitive});
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{1, 2, 0, 3}));
    c.dc->SetOptions(c.dc->Options() + TvlDataControllerOptions{dcoAnsiSort});
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{1, 2, 0, 3}));

    c.dc->SetItemSortOrder(1, soAscending);
    c.dc->SetItemSortOrder(2, soDescending);
    EXPECT_EQ(c.dc->GetSortingItemCount(), 3);
    // The three items sort in the order 0, 1, 2. Position 10 lies past the end and is taken as the
    // last one, 2, so item 1 moves up to be the first sort key.
    c.dc->SetItemSortingIndex(0, 10);
    EXPECT_EQ(c.dc->GetItemSortingIndex(0), 2);
    EXPECT_EQ(c.dc->GetSortingItemIndex(0), 1);
    // Clearing removes the sort order of each item as well as the list of sorting items; both are
    // checked.
    c.dc->ClearSorting(false);
    EXPECT_EQ(c.dc->GetSortingItemCount(), 0);
    EXPECT_EQ(c.dc->GetItemSortOrder(0), soNone);
}

// VarCompare answers -1 both ways for "abc" against 5; the sort must stay
// in bounds and give the same order every time.
TEST(vlCustomData, AMixedVariantColumnSortsDeterministically)
{
    std::vector<Variant> values;
    // A third of the cells are texts, a third integers and a third fractions, so most comparisons
    // cross types and the comparison gives no consistent ordering. What can be asked for is a
    // complete and repeatable result.
    for (int i = 0; i < 500; ++i)
        values.push_back(i % 3 == 0 ? Variant(String::fromLatin1("abc")) : i % 3 == 1 ? Variant(i) : Variant(i * 0.5));
    std::vector<int> first;
    // Two controllers are built from the same values and have to agree row for row.
    for (int pass = 0; pass < 2; ++pass) {
        Controller c(1);
        c.fill(values);
        c.dc->SetItemSortOrder(0, soAscending);
        std::vector<int> rows = c.rowRecords();
        ASSERT_EQ(rows.size(), values.size());
        std::vector<int> sorted = rows;
        // Sorting a copy of the row list must give exactly 0 to 499. A record that was lost or
        // doubled by the sort would break the sequence at its place.
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < int(sorted.size()); ++i)
            ASSERT_EQ(sorted[size_t(i)], i);  // a permutation: nothing lost or doubled
        if (pass == 0)
            first = rows;
        else
            EXPECT_EQ(rows, first);
    }

    std::vector<int> list{3, 1, 2};
    // The bounds are inclusive: 0 and 2 cover the whole list of three. The callback claims that
    // each element is less than the other, whichever way they are given, which would lead a loop
    // that trusts the comparison past the ends. Sorting the list properly afterwards shows that
    // its elements are still the original three.
    QuickSortList(list, 0, 2, [](int, int) { return -1; });  // never in order, never out of bounds
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
}

TEST(vlCustomData, GroupingBuildsRowsAndKeepsFocus)
{
    Controller c(2);
    // Grouping by item 0 will give two groups: value 1 with records 0 and 2, and value 2 with
    // record 1.
    c.fill({Variant(1), Variant(2), Variant(1)});
    c.dc->Groups()->ChangeGroupIndex(0, 0);
    // The owner is told that grouping is about to change before it hears of the new rows. Only the
    // first notice is checked here.
    EXPECT_EQ(c.owner.take().front(), "grouping");
    ASSERT_EQ(c.dc->GetRowCount(), 2);
    EXPECT_EQ(c.dc->GetRowInfo(0).Level, 0);
    EXPECT_FALSE(c.dc->GetRowInfo(0).Expanded);
    // Opening row 0 inserts records 0 and 2 below it. The rows are then group 1, record 0, record
    // 2 and group 2, whose record indexes read 0, 0, 2, 1 because a group row reports its first
    // record.
    c.dc->Groups()->ChangeExpanding(0, true, false);
    ASSERT_EQ(c.dc->GetRowCount(), 4);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 0, 2, 1}));
    EXPECT_EQ(c.dc->GetRowInfo(1).Level, 1);
    // Passed by reference. It goes in as item 1 and comes back as 0, the item the group row stands
    // for, since such a row shows the grouping value whichever column was asked for.
    int item = 1;
    EXPECT_EQ(c.dc->GetRowDisplayText(c.dc->GetRowInfo(0), item), String::fromLatin1("1"));
    EXPECT_EQ(item, 0);

    // Collapsing the focused record's group focuses the group row; expanding
    // again leaves the focus there.
    c.dc->SetFocusedRowIndex(2);
    EXPECT_EQ(c.dc->GetFocusedRecordIndex(), 2);
    c.dc->Groups()->ChangeExpanding(0, false, false);
    EXPECT_EQ(c.dc->GetFocusedRowIndex(), 0);
    c.dc->Groups()->ChangeExpanding(0, true, false);
    EXPECT_EQ(c.dc->GetFocusedRowIndex(), 0);

    // A record inside a collapsed group: no row unless made visible.
    c.dc->Groups()->FullCollapse();
    // The flag says whether the groups around the record may be opened. Without it a hidden record
    // answers -1 and nothing changes. With it the group of value 2 is opened, so the rows become
    // group 1, group 2 and record 1, which is row 2.
    EXPECT_EQ(c.dc->GetRowIndexByRecordIndex(1, false), -1);
    EXPECT_EQ(c.dc->GetRowIndexByRecordIndex(1, true), 2);
    EXPECT_EQ(c.dc->GetRowCount(), 3);

    // Saved expansion survives an added record.
    c.dc->SetValue(c.dc->AppendRecord(), 0, Variant(3));
    // The new value 3 makes a third, collapsed group. The rebuild keeps the second group open, so
    // there are four rows: three groups and record 1.
    EXPECT_TRUE(c.dc->GetRowInfo(1).Expanded);
    EXPECT_EQ(c.dc->GetRowCount(), 4);
}

TEST(vlCustomData, ResortingKeepsFocusAndSelectionOnTheirRecords)
{
    Controller c(1);
    // Rows and records still have the same numbers here, so rows 0 and 2 selected below are the
    // records with the values 5 and 9.
    c.fill({Variant(5), Variant(3), Variant(9), Variant(1)});
    c.dc->SetMultiSelect(true);
    c.dc->SetFocusedRowIndex(2);  // record 2
    c.dc->ChangeRowSelection(0, true);
    c.dc->ChangeRowSelection(2, true);
    c.dc->SetItemSortOrder(0, soAscending);  // rows: 3 1 0 2
    EXPECT_EQ(c.dc->GetFocusedRecordIndex(), 2);
    // The ascending order is 1, 3, 5, 9. Record 2 moves from row 2 to row 3 and record 0 from row
    // 0 to row 2, so the selected rows are now 2 and 3, although the same two records are
    // selected.
    EXPECT_EQ(c.dc->GetFocusedRowIndex(), 3);
    ASSERT_EQ(c.dc->GetSelectedCount(), 2);
    EXPECT_EQ(c.dc->GetSelectedRowIndex(0), 2);
    EXPECT_EQ(c.dc->GetSelectedRowIndex(1), 3);
}

TEST(vlCustomData, GroupAccess)
{
    Controller c(2);
    c.dc->BeginUpdate();
    // The first number of a pair is the outer grouping value, the second the inner one. Outer
    // value 1 holds records 0, 2 and 3, outer value 2 holds records 1 and 4.
    const int values[][2] = {{1, 10}, {2, 20}, {1, 20}, {1, 10}, {2, 10}};
    for (auto [a, b] : values) {
        const int r = c.dc->AppendRecord();
        c.dc->SetValue(r, 0, Variant(a));
        c.dc->SetValue(r, 1, Variant(b));
    }
    c.dc->EndUpdate();
    TvlDataControllerGroups* g = c.dc->Groups();
    EXPECT_EQ(g->GetChildCount(-1), 0);  // ungrouped
    g->ClearGrouping();                  // nothing grouped: only a refresh
    // An edit is opened to see which of the calls below end it. Those that leave the grouping as
    // it is keep the edit; the first real grouping change closes it.
    c.dc->SetFocusedRowIndex(0);
    c.dc->Edit();
    g->ChangeGroupIndex(0, -1);  // already ungrouped: no editing check
    EXPECT_TRUE(c.dc->IsEditing());
    g->ClearGrouping();
    EXPECT_TRUE(c.dc->IsEditing());
    g->ChangeGroupIndex(0, 0);
    EXPECT_FALSE(c.dc->IsEditing());
    g->ChangeGroupIndex(1, 1);
    EXPECT_EQ(g->GetGroupingItemCount(), 2);
    EXPECT_EQ(g->GetGroupingItemIndex(1), 1);
    EXPECT_EQ(g->GetItemGroupIndex(1), 1);
    // Group index -1 stands for the root, whose children are the top-level groups.
    EXPECT_EQ(g->GetChildCount(-1), 2);
    const int top = g->GetChildDataGroupIndex(-1, 0);
    EXPECT_EQ(g->GetLevel(top), 0);
    EXPECT_EQ(g->GetChildCount(top), 2);
    std::vector<int> records;
    // The records come in group order and not by number: records 0 and 3 have the inner value 10,
    // record 2 has 20.
    g->LoadRecordIndexes(records, top);
    EXPECT_EQ(records, (std::vector<int>{0, 3, 2}));  // value 1: subgroup 10, then 20
    // The second subgroup of value 1, the one for 20. It holds record 2 alone, so asking for a
    // second record gives -1, and asking for a child group gives -1 too, as this is the innermost
    // level.
    const int sub = g->GetChildDataGroupIndex(top, 1);
    EXPECT_EQ(g->GetChildCount(sub), 1);
    EXPECT_EQ(g->GetChildRecordIndex(sub, 0), 2);
    EXPECT_EQ(g->GetChildRecordIndex(sub, 1), -1);
    EXPECT_EQ(g->GetChildDataGroupIndex(sub, 0), -1);
    // An unknown group index gives level -1 instead of an error, unlike the row index check at the
    // end of this test.
    EXPECT_EQ(g->GetLevel(99), -1);

    // A data row changes nothing; with groups always expanded nothing collapses.
    g->FullExpand();
    const int rows = c.dc->GetRowCount();
    // Two outer groups, four inner ones and five records, all visible: 11 rows.
    EXPECT_EQ(rows, 2 + 4 + 5);
    g->ChangeExpanding(2, false, false);  // row 2 is a data row
    EXPECT_EQ(c.dc->GetRowCount(), rows);
    // Row 0 is the outer group and row 1 its first subgroup, so row 2, a record, lies inside row
    // 0. The relation is not symmetric: row 0 is not inside row 2.
    EXPECT_TRUE(g->IsRowInGroup(2, 0));
    EXPECT_FALSE(g->IsRowInGroup(0, 2));
    c.dc->SetOptions(c.dc->Options() + TvlDataControllerOptions{dcoGroupsAlwaysExpanded});
    g->FullCollapse();
    g->ChangeExpanding(0, false, true);
    EXPECT_EQ(c.dc->GetRowCount(), rows);
    // The number of rows is itself the first invalid row index, which pins down the upper bound of
    // the check.
    EXPECT_EQ(errorOf([&] { g->ChangeExpanding(rows, true, false); }), "RowIndex out of range");
}

// ---------------------------------------------------------------- editing

TEST(vlCustomData, EditingStateMachine)
{
    // One script with what it must lead to. The events are two- or three-letter tags with a space
    // behind each, appended by the handlers set up in the loop below, so the string records their
    // order and number as well as their kind.
    struct Case {
        const char* name;
        std::function<void(Controller&, std::string&)> run;
        const char* state;   // after: Browse, Edit or Insert
        const char* events;  // fired, in order
    };
    const Case cases[] = {
        {"Edit from Browse", [](Controller& c, std::string&) { c.dc->Edit(); }, "Edit", ""},
        {"Insert", [](Controller& c, std::string&) { c.dc->Insert(); }, "Insert", "BI NR AI "},
        {"Insert twice", [](Controller& c, std::string&) { c.dc->Insert(); c.dc->Insert(); }, "Insert", "BI NR AI "},
        {"untouched Insert, Post(False)",
         [](Controller& c, std::string&) {
             // An insert in which nothing was entered is given up instead of saved when Post is
             // not forced. The cancel events run, and the record count returns to 10. With true
             // the empty record is kept and the post events run.
             c.dc->Insert();
             c.dc->Post(false);
             EXPECT_EQ(c.dc->GetRecordCount(), 10);
         },
         "Browse", "BI NR AI BC AC "},
        {"untouched Insert, Post(True)",
         [](Controller& c, std::string&) {
             c.dc->Insert();
             c.dc->Post(true);
             EXPECT_EQ(c.dc->GetRecordCount(), 11);
         },
         "Browse", "BI NR AI BP AP "},
        {"Edit, value, Post",
         [](Controller& c, std::string&) {
             // There is no Edit call before this: setting an edit value on the focused record
             // opens the edit by itself, and Post then has something to write.
             c.dc->SetEditValue(0, Variant(100), 0);
             c.dc->Post();
             EXPECT_EQ(c.dc->GetValue(3, 0).AsInteger(), 100);
         },
         "Browse", "BP AP "},
        {"Edit, value, Cancel restores",
         [](Controller& c, std::string&) {
             c.dc->SetEditValue(0, Variant(100), 0);
             // A plain SetValue on the record under edit takes part in the edit too. Cancel brings
             // back both cells: item 0 returns to 3, and item 1, which the setup did not fill,
             // returns to Null.
             c.dc->SetValue(3, 1, Variant(7));
             c.dc->Cancel();
             EXPECT_EQ(c.dc->GetValue(3, 0).AsInteger(), 3);
             EXPECT_TRUE(VarIsNull(c.dc->GetValue(3, 1)));
         },
         "Browse", "BC AC "},
        {"an empty text stores Null",
         [](Controller& c, std::string&) {
             c.dc->SetEditValue(0, Variant(String()), 1);
             EXPECT_TRUE(VarIsNull(c.dc->GetValue(3, 0)));
         },
         "Edit", ""},
        {"focus leaving the edited record posts",
         [](Controller& c, std::string&) {
             c.dc->SetEditValue(0, Variant(100), 0);
             c.dc->SetFocusedRowIndex(5);
         },
         "Browse", "BP AP "},
        {"Insert at record 3 of 10",
         [](Controller& c, std::string&) {
             // The new record takes index 3, the place of the focused one, and the focus stays on
             // that index. The old record 3, with value 3, is now record 4.
             c.dc->Insert();
             EXPECT_EQ(c.dc->GetFocusedRecordIndex(), 3);
             EXPECT_EQ(c.dc->GetValue(4, 0).AsInteger(), 3);
             EXPECT_EQ(c.dc->GetFocusedRowIndex(), 3);
         },
         "Insert", "BI NR AI "},
        {"DeleteSelection of rows 2, 5 and 9",
         [](Controller& c, std::string& log) {
             c.dc->SetMultiSelect(true);
             // Starts from an empty selection, so that exactly the three rows picked below are
             // deleted whatever switching the mode selected.
             c.dc->ClearSelection();
             for (int row : {2, 5, 9})
                 c.dc->ChangeRowSelection(row, true);
             c.dc->OnBeforeDelete = TvlDataDetailExpandedEvent::FromFunction(
                 [&](TvlCustomDataController*, int r) { log += "BD" + std::to_string(r) + " "; });
             // The records go from the highest index to the lowest, as the expected tags 9, 5, 2
             // show. Each deletion therefore leaves the indexes of the records still to be deleted
             // unchanged. Before and after events run once for each record.
             c.dc->DeleteSelection();
             EXPECT_EQ(c.dc->GetRecordCount(), 7);
         },
         "Browse", "BD9 AD BD5 AD BD2 AD "},
        {"DeleteFocused focuses the next row",
         [](Controller& c, std::string&) {
             c.dc->DeleteFocused();
             // The row index stays 3, but the row now shows the record that followed, with value
             // 4.
             EXPECT_EQ(c.dc->GetFocusedRowIndex(), 3);
             EXPECT_EQ(c.dc->GetValue(c.dc->GetFocusedRecordIndex(), 0).AsInteger(), 4);
         },
         "Browse", "BD3 AD "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Controller c(2);
        std::vector<Variant> values;
        for (int i = 0; i < 10; ++i)
            values.emplace_back(i);
        c.fill(values);
        // The focus is set before the handlers are attached, so the setup adds nothing to the
        // event log. The scripts count on record 3 being focused, with value 3.
        c.dc->SetFocusedRowIndex(3);
        std::string log;
        // Makes a handler that appends a fixed tag. The log is captured by reference because it
        // lives through the whole case; the tag is a pointer to a literal and is copied.
        auto note = [&](const char* s) {
            return TvlDataControllerNotifyEvent::FromFunction([&log, s](TvlCustomDataController*) { log += s; });
        };
        c.dc->OnBeforeInsert = note("BI ");
        c.dc->OnAfterInsert = note("AI ");
        c.dc->OnBeforePost = note("BP ");
        c.dc->OnAfterPost = note("AP ");
        c.dc->OnBeforeCancel = note("BC ");
        c.dc->OnAfterCancel = note("AC ");
        c.dc->OnAfterDelete = note("AD ");
        c.dc->OnNewRecord = TvlDataDetailExpandedEvent::FromFunction([&](TvlCustomDataController*, int) { log += "NR "; });
        c.dc->OnBeforeDelete = TvlDataDetailExpandedEvent::FromFunction(
            [&](TvlCustomDataController*, int r) { log += "BD" + std::to_string(r) + " "; });
        k.run(c, log);
        const TvlDataEditStates s = c.dc->GetEditState();
        // Inserting is tested first, so a state that contains both flags counts as Insert.
        const char* state = s.Contains(desInserting) ? "Insert" : s.Contains(desEditing) ? "Edit" : "Browse";
        EXPECT_STREQ(state, k.state);
        EXPECT_EQ(log, k.events);
    }
}

// Each option against the same script without it: what differs is what
// the option does.
TEST(vlCustomData, OptionsChangeWhatSortingEditingAndInsertingDo)
{
    // The script returns a text describing the outcome; "with" and "without" are the texts
    // expected with the option switched on and off.
    struct Case {
        const char* name;
        TvlDataControllerOption option;
        std::function<std::string(Controller&)> run;
        const char* with;
        const char* without;
    };
    auto state = [](Controller& c) {
        const TvlDataEditStates s = c.dc->GetEditState();
        return std::string(s.Contains(desInserting) ? "Insert" : s.Contains(desEditing) ? "Edit" : "Browse");
    };
    const Case cases[] = {
        {"a new sort order focuses the top row and clears the selection", dcoFocusTopRowAfterSorting,
         [](Controller& c) {
             c.fill({Variant(3), Variant(1), Variant(2)});
             c.dc->SetMultiSelect(true);
             c.dc->SetFocusedRowIndex(2);  // record 2
             c.dc->ChangeRowSelection(1, true);
             // The descending order is 3, 2, 1, which puts record 2 in row 1. Without the option
             // the focus and the one selected record follow their records; with it the focus goes
             // to row 0 and the selection is emptied.
             c.dc->SetItemSortOrder(0, soDescending);  // rows: 0 2 1
             return "row " + std::to_string(c.dc->GetFocusedRowIndex()) + " record " +
                    std::to_string(c.dc->GetFocusedRecordIndex()) + " selected " +
                    std::to_string(c.dc->GetSelectedCount());
         },
         "row 0 record 0 selected 0", "row 1 record 2 selected 1"},
        {"an accepted edit value is posted at once", dcoImmediatePost,
         [state](Controller& c) {
             c.fill({Variant(0), Variant(1)});
             c.dc->SetFocusedRowIndex(1);
             int posted = 0;
             c.dc->OnAfterPost =
                 TvlDataControllerNotifyEvent::FromFunction([&](TvlCustomDataController*) { ++posted; });
             // The value reads 100 either way, because reading a record under edit gives its
             // edited value. The difference lies in the state and in the number of posts.
             c.dc->SetEditValue(0, Variant(100), 0);
             return state(c) + " posted " + std::to_string(posted) + " value " +
                    std::to_string(c.dc->GetValue(1, 0).AsInteger());
         },
         "Browse posted 1 value 100", "Edit posted 0 value 100"},
        {"focusing the new-item row starts an insert", dcoInsertOnNewItemRowFocusing,
         [state](Controller& c) {
             c.fill({Variant(0), Variant(1)});
             c.dc->SetUseNewItemRowForEditing(true);
             c.dc->SetNewItemRowFocused(true);
             return state(c);
         },
         "Insert", "Browse"},
        {"a record inserted into a group takes the group's value", dcoAssignGroupingValues,
         [](Controller& c) {
             c.fill({Variant(1), Variant(2), Variant(1)});
             c.dc->Groups()->ChangeGroupIndex(0, 0);
             c.dc->Groups()->FullExpand();  // rows: group 1, 0, 2, group 2, 1
             // Row 4 is record 1, inside the group of value 2. The insert happens there, so the
             // new record gets 2 in the grouping item, or stays Null without the option.
             c.dc->SetFocusedRowIndex(4);
             EXPECT_EQ(c.dc->GetFocusedRecordIndex(), 1);
             c.dc->Insert();
             const Variant v = c.dc->GetValue(c.dc->GetEditingRecordIndex(), 0);
             return VarIsNull(v) ? std::string("Null") : std::to_string(v.AsInteger());
         },
         "2", "Null"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The option is put in or taken out explicitly, so the result does not depend on whether
        // it belongs to the defaults. Each run has a controller of its own.
        for (bool on : {true, false}) {
            Controller c(2);
            TvlDataControllerOptions options = c.dc->Options();
            if (on)
                options.Include(k.option);
            else
                options.Exclude(k.option);
            c.dc->SetOptions(options);
            EXPECT_EQ(k.run(c), on ? k.with : k.without) << (on ? "with" : "without");
        }
    }
}

// The public events: a record's change names it, grouping and sorting
// changes fire theirs once per lock, and a sorting change made from the
// sorting handler does not fire it again.
TEST(vlCustomData, RecordGroupingAndSortingEvents)
{
    Controller c(2);
    c.fill({Variant(3), Variant(1), Variant(2)});
    std::vector<std::string> log;
    c.dc->OnRecordChanged = TvlDataRecordChangedEvent::FromFunction(
        [&](TvlCustomDataController*, int ARecordIndex, int AItemIndex) {
            log.push_back("record " + std::to_string(ARecordIndex) + " item " + std::to_string(AItemIndex));
        });
    c.dc->OnDataChanged = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("data"); });
    c.dc->OnGroupingChanged = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("grouping"); });
    // Guards the handler against itself: if the nested sort change did fire the event again, a
    // second "sorting" would be logged, but the handler would not go on sorting without end.
    int depth = 0;
    c.dc->OnSortingChanged = TNotifyEvent::FromFunction([&](TObject*) {
        log.push_back("sorting");
        ++depth;
        // Re-sorting from inside the handler must not come back here.
        if (depth == 1)
            c.dc->SetItemSortOrder(1, soAscending);
        --depth;
    });

    // Starting an edit tells the owner which record is being updated.
    c.dc->SetFocusedRowIndex(1);
    c.owner.take();
    c.dc->Edit();
    const Log told = c.owner.take();
    // Searches the notices instead of comparing the whole list, since the test is about this one
    // being among them.
    EXPECT_NE(std::find(told.begin(), told.end(), "update 1"), told.end()) << told.size();
    c.dc->Cancel();
    log.clear();

    // Outside a lock, the event that names the record runs before the general one. The append
    // further down has no single changed cell to name, so the general event runs alone.
    c.dc->SetValue(2, 1, Variant(7));
    EXPECT_EQ(log, (std::vector<std::string>{"record 2 item 1", "data"}));
    log.clear();
    c.dc->AppendRecord();  // not a change of one record
    EXPECT_EQ(log, (std::vector<std::string>{"data"}));
    log.clear();

    // Two sort changes in one lock fire the event once, after EndUpdate. That call of the handler
    // sorts item 1 as well, which must take effect without a second event.
    c.dc->BeginUpdate();
    c.dc->SetItemSortOrder(0, soAscending);
    c.dc->SetItemSortOrder(0, soDescending);
    c.dc->EndUpdate();
    EXPECT_EQ(log, (std::vector<std::string>{"sorting"}));
    EXPECT_EQ(c.dc->GetItemSortOrder(1), soAscending);  // the handler's own change took effect
    log.clear();

    c.dc->Groups()->ChangeGroupIndex(1, 0);
    ASSERT_FALSE(log.empty());
    // Counts the grouping entries alone, because regrouping may log other events as well, in an
    // order this test does not fix.
    EXPECT_EQ(std::count(log.begin(), log.end(), "grouping"), 1);
    log.clear();
    c.dc->Groups()->ChangeGroupIndex(1, 0);  // the same level: nothing changes
    EXPECT_EQ(std::count(log.begin(), log.end(), "grouping"), 0);
}

// A controller whose memory outlives it, filled with a pattern when it is
// freed: anything that still reads it afterwards follows a wild pointer
// and crashes, in every build.
struct TPoisonedController : TvlDataController {
    using TvlDataController::TvlDataController;
    // Places the object in the static buffer instead of on the heap. There is just one buffer, so
    // no more than one such controller may exist at a time.
    static void* operator new(std::size_t ASize)
    {
        EXPECT_LE(ASize, sizeof(arena));
        return arena;
    }
    // Runs after the destructors and overwrites the whole object. The memory stays readable, so a
    // late access meets the pattern instead of leftovers that look valid. Deleting through a
    // TvlDataController pointer picks this operator only because of a virtual destructor.
    static void operator delete(void* AMemory, std::size_t ASize) { std::memset(AMemory, 0xA5, ASize); }
    // Static, so it outlasts the object it holds, and aligned for whatever type the controller
    // contains. The extra 256 bytes leave room for the derived class; the size check in operator
    // new reports if they do not suffice.
    alignas(std::max_align_t) static inline unsigned char arena[sizeof(TvlDataController) + 256];
};

// A handler that frees the controller while it posts: Post must not touch
// it afterwards.
TEST(vlCustomData, PostSurvivesItsControllerFreedByAnEventHandler)
{
    FakeOwner owner;
    std::unique_ptr<TvlDataController> dc(new TPoisonedController(&owner));
    owner.items.push_back(std::make_unique<TObject>());
    dc->AddItem(owner.items.back().get())->SetValueTypeClass(TvlVariantValueType::Instance());
    dc->UpdateItemIndexes();
    dc->BeginUpdate();
    for (const int v : {1, 2})
        dc->SetValue(dc->AppendRecord(), 0, Variant(v));
    dc->EndUpdate();
    dc->SetFocusedRowIndex(1);
    // Opens an edit on record 1, so that Post has work to do and reaches the handler.
    dc->SetEditValue(0, Variant(5), 0);
    int posted = 0;
    dc->OnAfterPost = TvlDataControllerNotifyEvent::FromFunction([&](TvlCustomDataController*) {
        ++posted;
        // Destroys the controller and with it the event that holds this very lambda. The captured
        // references are gone after this line, which is why the counter is raised before it.
        dc.reset();  // the last thing the handler touches
    });
    // The call goes through a plain pointer, as the unique_ptr is emptied while Post is still
    // running.
    TvlCustomDataController* raw = dc.get();
    raw->Post();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(dc, nullptr);
}

TEST(vlCustomData, AnEditedRowKeepsItsPlaceUntilPosted)
{
    Controller c(1);
    c.fill({Variant(3), Variant(1), Variant(2)});
    // The values 3, 1, 2 put record 0 in the last row. Its new value 0 would sort first, so a
    // refresh that took it into account would move the row while it is being edited.
    c.dc->SetItemSortOrder(0, soAscending);  // rows: 1 2 0
    c.dc->SetFocusedRowIndex(2);             // record 0, the last row
    c.dc->SetEditValue(0, Variant(0), 0);
    c.dc->Refresh();
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{1, 2, 0}));
    c.dc->Post();
    // Once posted, the values are 0, 1, 2 and the record moves to row 0. The focus goes with the
    // record, from row 2 to row 0.
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(c.dc->GetFocusedRecordIndex(), 0);
    EXPECT_EQ(c.dc->GetFocusedRowIndex(), 0);

    // An insert in a sorted list shows just before the record it pushed down.
    c.dc->SetFocusedRowIndex(1);  // record 1
    c.dc->Insert();
    EXPECT_EQ(c.dc->GetFocusedRecordIndex(), 1);
    // The new record takes index 1 and pushes the old records 1 and 2 to 2 and 3. Its value is
    // still Null, yet it is shown at row 1, ahead of the record it displaced, instead of being
    // sorted.
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 1, 2, 3}));
    c.dc->Cancel();
    EXPECT_EQ(c.dc->GetRecordCount(), 3);
}

TEST(vlCustomData, UnboundReaderAndSearch)
{
    Controller c(1, TvlStringValueType::Instance());
    c.fill({Variant("Apple"), Variant("Banana"), Variant("Berry")});
    TvlValueDef* def = c.dc->GetItemField(0)->GetValueDef();
    TvlValueDefUnboundReader reader;
    // A reader without a value for the column answers Null instead of failing.
    EXPECT_TRUE(VarIsNull(reader.ValueFor(def)));
    reader.SetValue(def, Variant(5));
    // Collects five columns with the values 5, 1, 2, 3 and 4, in the order in which the reader got
    // them.
    std::vector<TvlValueDef*> defs{def};
    for (int i = 1; i < 5; ++i) {
        TvlCustomDataField* f = c.dc->AddInternalField();
        f->SetValueTypeClass(TvlIntegerValueType::Instance());
        defs.push_back(f->GetValueDef());
        reader.SetValue(defs.back(), Variant(i));
    }
    // The storage keeps a second definition linked to the first one for its internal records. The
    // reader has to find the value through either of them.
    TvlValueDef* mirror = c.dc->DataStorage()->InternalValueDefs()->FindByLinkedItem(def);
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(reader.ValueFor(mirror).AsInteger(), 5);
    // Cuts the values to the first two but keeps the five entries. Column 1 still gives its value
    // 1, while column 3 lies behind the cut and reads as Null.
    reader.Truncate(2);
    EXPECT_EQ(reader.ItemCount(), 5);
    EXPECT_EQ(reader.ValueCount(), 2);
    EXPECT_EQ(reader.ValueFor(defs[1]).AsInteger(), 1);
    EXPECT_TRUE(VarIsNull(reader.ValueFor(defs[3])));

    c.dc->SetFocusedRowIndex(0);
    c.owner.take();
    // The search compares the beginning of the text and ignores case: "b" finds Banana, and "BE"
    // goes on to Berry.
    EXPECT_TRUE(c.dc->Search()->Locate(0, String::fromLatin1("b")));
    EXPECT_EQ(c.dc->GetFocusedRecordIndex(), 1);
    EXPECT_TRUE(c.dc->Search()->Locate(0, String::fromLatin1("BE")));
    EXPECT_EQ(c.dc->GetFocusedRecordIndex(), 2);
    EXPECT_FALSE(c.dc->Search()->LocateNext(true));  // the last match: stays
    EXPECT_EQ(c.dc->GetFocusedRecordIndex(), 2);
    // A failed search changes neither the focus nor the search text, which is still "BE", and the
    // search stays open.
    EXPECT_FALSE(c.dc->Search()->Locate(0, String::fromLatin1("Berrylonger")));
    EXPECT_EQ(c.dc->Search()->GetSearchText(), String::fromLatin1("BE"));
    EXPECT_TRUE(c.dc->Search()->GetSearching());
    EXPECT_TRUE(c.dc->Search()->Locate(0, String::fromLatin1("b")));  // the focused record matches: kept
    EXPECT_EQ(c.dc->GetFocusedRecordIndex(), 2);
    // Searches backwards from Berry for the text of the last successful search, "b", and so
    // reaches Banana.
    EXPECT_TRUE(c.dc->Search()->LocateNext(false));
    EXPECT_EQ(c.dc->GetFocusedRecordIndex(), 1);
    EXPECT_EQ(c.dc->Search()->GetSearchText(), String::fromLatin1("b"));
    c.dc->SetFocusedRowIndex(2);  // moving the focus ends the search
    EXPECT_FALSE(c.dc->Search()->GetSearching());
    EXPECT_TRUE(c.dc->Search()->Locate(0, String::fromLatin1("ap")));  // only before the focus: wraps
    EXPECT_EQ(c.dc->GetFocusedRecordIndex(), 0);
}

namespace {

// A custom data source over a plain table; handles are positions in an
// ever-growing list, so a deleted record's handle is never reused.
class VectorDataSource : public TvlUserDataSource {
public:
    // The handle identifies a row for good, while its position in the list changes when an earlier
    // row is removed.
    struct Row {
        int handle;
        std::vector<Variant> values;
    };
    std::vector<Row> rows;
    int next = 0;

    void add(std::vector<Variant> AValues) { rows.push_back({next++, std::move(AValues)}); }
    // Looks a row up by handle and gives null if it has been deleted. The pointer leads into the
    // vector, so it holds only until the list is next changed.
    Row* find(int AHandle)
    {
        for (Row& r : rows)
            if (r.handle == AHandle)
                return &r;
        return nullptr;
    }
    int AppendRecord() override
    {
        // A new row gets two Null values, one for each column of the test below. Its handle is
        // reported to the provider, and the handle, or -1 if the provider refused it, is the
        // result.
        add(std::vector<Variant>(2, Null()));
        return CurrentProvider->AddRecordHandle(rows.back().handle) >= 0 ? rows.back().handle : -1;
    }
    void DeleteRecord(int AHandle) override
    {
        // The handles known to the provider no longer match the table, so it is told that
        // everything changed and asks for them again.
        std::erase_if(rows, [&](const Row& r) { return r.handle == AHandle; });
        CurrentProvider->DataChanged(dckAll, -1, -1);
    }
    // The item handle is used directly as the column position; a position outside the row throws.
    // A handle without a row reads as Null, and writing to one does nothing.
    Variant GetValue(int AHandle, int AItemHandle) override
    {
        Row* r = find(AHandle);
        return r != nullptr ? r->values.at(size_t(AItemHandle)) : Null();
    }
    void SetValue(int AHandle, int AItemHandle, const Variant& AValue) override
    {
        if (Row* r = find(AHandle))
            r->values.at(size_t(AItemHandle)) = AValue;
    }
    // Reports the handles in table order, which makes record i of the controller row i of the
    // table right after loading.
    void LoadRecordHandles() override
    {
        TvlCustomDataProvider* p = CurrentProvider;
        for (const Row& r : rows)
            p->AddRecordHandle(r.handle);
    }
};

}  // namespace

TEST(vlCustomData, ProviderModeForwardsToTheDataSource)
{
    Controller c(2);
    VectorDataSource source;
    source.add({Variant(30), Variant("c")});
    source.add({Variant(10), Variant("a")});
    source.add({Variant(20), Variant("b")});
    // From here on the records are those of the table. The controller adds a field of its own for
    // the handles, which must not show up in the item count.
    c.dc->SetCustomDataSource(&source);
    ASSERT_TRUE(c.dc->IsProviderMode());
    ASSERT_EQ(c.dc->GetRecordCount(), 3);
    EXPECT_EQ(c.dc->GetItemCount(), 2);  // the handles' field is internal
    EXPECT_EQ(VarToStr(c.dc->GetValue(1, 1)), String::fromLatin1("a"));
    EXPECT_EQ(c.dc->GetDisplayText(2, 1), String::fromLatin1("b"));

    // The write goes through to the table and is not kept in the controller alone.
    c.dc->SetValue(0, 1, Variant("z"));
    EXPECT_EQ(VarToStr(source.rows[0].values[1]), String::fromLatin1("z"));

    c.dc->SetItemSortOrder(0, soAscending);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{1, 2, 0}));

    const int r = c.dc->AppendRecord();
    EXPECT_EQ(r, 3);
    // The values are now 30, 10, 20 and 15. Ascending order gives records 1, 3, 2, 0, so a write
    // through the provider re-sorts the rows as an ordinary one does.
    c.dc->SetValue(r, 0, Variant(15));
    EXPECT_EQ(source.rows.back().values[0].AsInteger(), 15);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{1, 3, 2, 0}));

    // Removes the row from the table itself and renumbers the records behind it. What sorts first
    // is then the value 15, looked up through the row because its record index has changed.
    c.dc->DeleteRecord(1);  // value 10
    ASSERT_EQ(c.dc->GetRecordCount(), 3);
    EXPECT_EQ(source.rows.size(), 3u);
    EXPECT_EQ(c.dc->GetValue(c.dc->GetRowInfo(0).RecordIndex, 0).AsInteger(), 15);

    // The source was declared after the controller and is destroyed before it, so it is detached
    // first. Both sides let go: the controller has no records left and the source no longer lists
    // a provider.
    c.dc->SetCustomDataSource(nullptr);
    EXPECT_FALSE(c.dc->IsProviderMode());
    EXPECT_EQ(c.dc->GetRecordCount(), 0);
    EXPECT_TRUE(source.Providers.empty());
}

TEST(vlCustomData, FilteringKeepsTheEditedRecordAndFindsText)
{
    Controller c(1, TvlStringValueType::Instance());
    c.fill({Variant("Apple"), Variant("banana"), Variant("Avocado"), Variant("berry")});
    c.dc->SetFocusedRowIndex(1);  // banana
    c.dc->Edit();
    c.dc->SetOnFilterRecord(TvlDataFilterRecordEvent::FromFunction([](TvlCustomDataController* dc, int r, bool& accept) {
        // Matches a capital A and is case-sensitive, so "Apple" and "Avocado" pass and "avocado"
        // will not.
        accept = dc->GetDisplayText(r, 0).startsWith(QLatin1Char('A'));
    }));
    // Setting the handler is a filter change: the edit is posted first, and
    // the focus, whose record went with the filter, moves to the first row.
    EXPECT_FALSE(c.dc->IsEditing());
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 2}));
    EXPECT_EQ(c.dc->GetFocusedRowIndex(), 0);
    EXPECT_EQ(c.dc->GetFocusedRecordIndex(), 0);
    // A record kept out by a filter has no row, and asking to make it visible can't give it one;
    // opening groups is all that request can do.
    EXPECT_EQ(c.dc->GetRowIndexByRecordIndex(1, true), -1);

    c.dc->SetFocusedRowIndex(1);  // Avocado, being edited, stays though it no longer passes
    // The new text starts with a small letter and fails the filter. The refresh nevertheless keeps
    // the row, as the record is still under edit.
    c.dc->SetEditValue(0, Variant("avocado"), 0);
    c.dc->Refresh();
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 2}));
    c.dc->SetOnFilterRecord(nullptr);

    // The rows that begin with "b" are records 1 and 3. The result 1 is therefore not the number
    // of rows found.
    EXPECT_EQ(c.dc->SetIncrementalFilter(0, String::fromLatin1("b")), 1);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(c.dc->HasIncrementalFilter());
    c.dc->ResetIncrementalFilter();
    EXPECT_EQ(c.dc->GetRowCount(), 4);

    // The search starts at record 2 and finds "berry" by its first letter. The next two calls
    // start at record 3 and differ in the fourth argument alone: with true the search goes on from
    // the beginning and finds banana, with false it gives up. A start of 9 lies outside the list
    // and finds nothing.
    EXPECT_EQ(c.dc->FindRecordIndexByText(2, 0, true, false, true, String::fromLatin1("b")), 3);
    EXPECT_EQ(c.dc->FindRecordIndexByText(3, 0, true, true, false, String::fromLatin1("BANANA")), 1);
    EXPECT_EQ(c.dc->FindRecordIndexByText(3, 0, true, false, false, String::fromLatin1("BANANA")), -1);
    EXPECT_EQ(c.dc->FindRecordIndexByText(9, 0, true, true, true, String::fromLatin1("a")), -1);
}

TEST(vlCustomData, TheNewItemRowBecomesOneRecordWhenPosted)
{
    Controller c(1);
    c.fill({Variant(1), Variant(2)});
    c.dc->SetUseNewItemRowForEditing(true);
    // Focusing the row is enough to start the edit here. It runs on a record outside the list, so
    // the record count stays 2 until the post.
    c.dc->SetNewItemRowFocused(true);
    EXPECT_TRUE(c.dc->IsNewItemRowEditing());
    EXPECT_TRUE(VarIsNull(c.dc->GetEditValue(0, 0)));
    // Starts at a value that is neither a record index nor the -1 for none, so a handler that did
    // not run can't be mistaken for one that did.
    int inserted = -2;
    c.dc->OnAfterPost = TvlDataControllerNotifyEvent::FromFunction(
        [&](TvlCustomDataController* dc) { inserted = dc->Provider()->InsertedRecordIndex(); });
    ASSERT_TRUE(c.dc->SetEditValue(0, Variant(3), 0));
    EXPECT_EQ(c.dc->GetRecordCount(), 2);
    const int internals = c.dc->DataStorage()->InternalRecordCount();
    (void)internals;
    c.dc->Post();
    EXPECT_EQ(c.dc->GetRecordCount(), 3);
    // The index of the inserted record is available to the handler during the post and is reset to
    // -1 once the post is over.
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(c.dc->Provider()->InsertedRecordIndex(), -1);
    EXPECT_EQ(c.dc->GetValue(2, 0).AsInteger(), 3);
    EXPECT_FALSE(c.dc->IsEditing());
}

TEST(vlCustomData, ChangesWhileTheOwnerLoadsReachTheHandlersOnceFromLoaded)
{
    Controller c(1);
    int changed = 0;
    c.dc->OnDataChanged = TNotifyEvent::FromFunction([&](TObject*) { ++changed; });
    // While the owner reports that it is loading, the handlers are held back. Loaded makes up for
    // it with one call for both appends, and a second Loaded finds nothing left to report.
    c.owner.state.Include(csLoading);
    c.dc->AppendRecord();
    c.dc->AppendRecord();
    EXPECT_EQ(changed, 0);
    c.owner.state.Exclude(csLoading);
    c.dc->Loaded();
    EXPECT_EQ(changed, 1);
    c.dc->Loaded();
    EXPECT_EQ(changed, 1);

    // A handler that throws leaves the controller usable.
    c.dc->OnDataChanged = TNotifyEvent::FromFunction([](TObject*) { throw EvlInvalidDataControllerOperation(String()); });
    // The exception leaves SetValue and reaches the caller. The later write is reported at once
    // and in full, which shows that no lock was left behind by the interrupted one.
    EXPECT_THROW(c.dc->SetValue(0, 0, Variant(1)), EvlInvalidDataControllerOperation);
    c.dc->OnDataChanged = nullptr;
    c.owner.take();
    c.dc->SetValue(1, 0, Variant(2));
    EXPECT_EQ(c.owner.take(), Log{"data Item 0 1"});
}

TEST(vlCustomData, BookmarkFollowsItsRecord)
{
    Controller c(1);
    c.fill({Variant(1), Variant(2), Variant(3)});
    EXPECT_FALSE(c.dc->IsBookmarkAvailable());
    c.dc->SetFocusedRowIndex(2);
    c.owner.take();
    c.dc->SaveBookmark();
    EXPECT_EQ(c.owner.take(), Log{"bookmark"});
    EXPECT_TRUE(c.dc->IsBookmarkRow(2));
    // Moves the focus away first, so that the return to row 2 is the work of the bookmark.
    c.dc->SetFocusedRowIndex(0);
    c.dc->GotoBookmark();
    EXPECT_EQ(c.dc->GetFocusedRowIndex(), 2);
    // Hides record 2, the one the bookmark stands on, and with it the row the bookmark would lead
    // to.
    c.dc->SetOnFilterRecord(
        TvlDataFilterRecordEvent::FromFunction([](TvlCustomDataController*, int r, bool& accept) { accept = r != 2; }));
    EXPECT_FALSE(c.dc->IsBookmarkAvailable());  // its record was filtered out
}

TEST(vlCustomData, DefaultSummaryFormats)
{
    // The kinds are passed as plain numbers. A semicolon in the result separates the format for
    // positive values from the one for negative values, as in "AVG=0.00;AVG=-0.00".
    struct Case {
        int valueKind, summaryKind;
        bool footer;
        const char* expected;
    } cases[] = {
        {2, 1, false, "SUM="}, {2, 1, true, ""},           {2, 4, false, "COUNT=0"},
        {0, 5, true, "AVG=0.00;AVG=-0.00"},                 {7, 1, true, "0.00;-0.00"},
        {0, 0, false, ""},     {2, 6, false, ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(GetDefaultSummaryDisplayFormat(k.valueKind, k.summaryKind, k.footer).toStdString(), k.expected)
            << k.valueKind << " " << k.summaryKind << " " << k.footer;
    // The exact currency format depends on the regional settings, so the test checks just the
    // prefix and the beginning of the negative section.
    const String currency = GetDefaultSummaryDisplayFormat(1, 1, false);
    EXPECT_TRUE(currency.startsWith(QStringLiteral("SUM="))) << currency.toStdString();
    EXPECT_TRUE(currency.contains(QStringLiteral(";SUM=-")));
}

// ---- the controller's filter and value lists ----------------------------------------

namespace {

// A controller whose columns are identified by their Tag, as a grid's are
// by their ID.
struct TaggedDataController : TvlDataController {
    using TvlDataController::TvlDataController;
    // Gives a component its Tag as identifier and -1 to whatever is not a component, null
    // included.
    int GetItemID(TObject* AItem) const override
    {
        auto* c = dynamic_cast<TComponent*>(AItem);
        return c != nullptr ? c->Tag() : -1;
    }
};

// Two named columns with IDs 1 and 2 (the filter stream finds them by name).
struct NamedController {
    FakeOwner owner;
    std::unique_ptr<TvlDataController> dc;
    std::vector<std::unique_ptr<TComponent>> columns;

    NamedController()
    {
        dc = std::make_unique<TaggedDataController>(&owner);
        for (const char* name : {"Age", "Name"}) {
            columns.push_back(std::make_unique<TComponent>(nullptr));
            columns.back()->SetName(String::fromLatin1(name));
            // The size is read after the column was added, so the identifiers start at 1: Age gets
            // 1 and Name gets 2.
            columns.back()->SetTag(int(columns.size()));
            dc->AddItem(columns.back().get())->SetValueTypeClass(TvlVariantValueType::Instance());
        }
        dc->UpdateItemIndexes();
    }
    // Ages go to item 0, and item 1 gets "n0", "n1" and so on after the record index, which gives
    // each record a distinct name to filter by.
    void fill(const std::vector<Variant>& AAges)
    {
        dc->BeginUpdate();
        for (const Variant& v : AAges) {
            const int r = dc->AppendRecord();
            dc->SetValue(r, 0, v);
            dc->SetValue(r, 1, Variant(String::fromLatin1("n%1").arg(r)));
        }
        dc->EndUpdate();
        owner.take();
    }
    std::vector<int> rowRecords() const { return rowRecordsOf(*dc); }
    TObject* age() const { return columns[0].get(); }
    TObject* name() const { return columns[1].get(); }
};

// Reduces the value list to its display texts, so that special entries and values can be compared
// in one literal.
std::vector<std::string> entries(const TvlFilterValueList& AList)
{
    std::vector<std::string> r;
    for (int i = 0; i < AList.GetCount(); ++i)
        r.push_back(AList.GetItem(i).DisplayText.toStdString());
    return r;
}

}  // namespace

// An active filter keeps the matching rows; conditions show their column,
// keep its field, and go with the column. Toggling Active refilters once
// per lock; setting the same value fires nothing.
TEST(vlCustomData, ActiveFilterRefiltersTheRows)
{
    NamedController c;
    // With "greater than 3", the records 1, 3 and 4 pass (7, 4 and 9). The Null of record 2 does
    // not compare as greater and is left out.
    c.fill({Variant(1), Variant(7), Null(), Variant(4), Variant(9)});
    TvlDataFilterCriteria* filter = c.dc->Filter();
    int changes = 0;
    filter->OnChanged = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    TvlFilterCriteriaItem* cond = filter->AddItem(nullptr, c.age(), foGreater, Variant(3), String::fromLatin1("3"));
    EXPECT_EQ(cond->GetItemLink(), c.age());
    EXPECT_EQ(static_cast<TvlDataFilterCriteriaItem*>(cond)->Field(), c.dc->GetItemField(0));
    // The condition is found by the column as well as by the column's field; both are accepted as
    // a link.
    EXPECT_EQ(filter->FindItemByItemLink(c.age()), cond);
    EXPECT_EQ(filter->FindItemByItemLink(c.dc->GetItemField(0)), cond);
    EXPECT_FALSE(filter->IsFiltering());
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 1, 2, 3, 4}));
    // Adding the condition may already have fired the event, so the count starts again before
    // Active is tested.
    changes = 0;

    filter->SetActive(true);
    EXPECT_TRUE(filter->IsFiltering());
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(changes, 1);
    filter->SetActive(true);
    EXPECT_EQ(changes, 1);

    // Active is switched off, on and off again in the lock. One event follows at the end, and the
    // net result is an unfiltered list.
    filter->BeginUpdate();
    filter->SetActive(false);
    filter->SetActive(true);
    filter->SetActive(false);
    EXPECT_EQ(changes, 1);
    filter->EndUpdate();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 1, 2, 3, 4}));

    filter->SetActive(true);
    // Changing the value of a condition in an active filter takes effect at once: above 5 there
    // are just 7 and 9.
    static_cast<TvlFilterCriteriaItem*>(filter->Root()->GetItem(0))->ChangeValue(Variant(5));
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{1, 4}));

    // An additional filter never touches the rows.
    TvlDataFilterCriteria* extra = c.dc->CreateFilter();
    int extraChanges = 0;
    extra->OnChanged = TNotifyEvent::FromFunction([&](TObject*) { ++extraChanges; });
    extra->AddItem(nullptr, c.age(), foEqual, Variant(1), String());
    extra->AddItem(nullptr, c.name(), foEqual, Variant("n0"), String());
    extra->SetActive(true);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{1, 4}));
    EXPECT_EQ(extraChanges, 0);
    // The second filter is evaluated by calling it. Both of its conditions hold for record 0, with
    // age 1 and name "n0"; record 1 fails.
    EXPECT_TRUE(extra->EvaluateRecord(0));
    EXPECT_FALSE(extra->EvaluateRecord(1));

    // Removing the column takes its conditions from every filter.
    c.dc->RemoveItem(c.age());
    EXPECT_TRUE(filter->IsEmpty());
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_EQ(extra->Root()->GetCount(), 1);
    EXPECT_EQ(static_cast<TvlFilterCriteriaItem*>(extra->Root()->GetItem(0))->GetItemLink(), c.name());
    // The list counts the filters made by CreateFilter; the main filter is not among them. Free
    // takes the second one out and destroys it.
    EXPECT_EQ(c.dc->Filters()->Count(), 1);
    c.dc->Filters()->Free(extra);
    EXPECT_EQ(c.dc->Filters()->Count(), 0);
}

// A condition that cannot compare a record's value (a text in a list on a
// numeric column) does not match that record: the rows are refiltered, and
// the other conditions still decide. Other owners of criteria keep the
// option's rule: without it the error reaches the caller.
TEST(vlCustomData, AConditionThatCannotCompareARecordNeverFailsTheRefilter)
{
    NamedController c;
    c.fill({Variant(1), Variant(7), Null(), Variant(4)});
    TvlDataFilterCriteria* filter = c.dc->Filter();
    filter->Root()->SetBoolOperator(fboOr);
    filter->AddItem(nullptr, c.age(), foInList, VarArrayOf({Variant(String::fromLatin1("x"))}), String::fromLatin1("x"));
    filter->AddItem(nullptr, c.age(), foGreater, Variant(5), String::fromLatin1("5"));
    // Called directly, the evaluation lets the failed comparison of a number with "x" through. The
    // same condition during a refilter counts as not matching, so activating the filter must not
    // throw.
    EXPECT_THROW(filter->EvaluateRecord(0), EVariantTypeCastError);
    EXPECT_NO_THROW(filter->SetActive(true));
    // The failed condition counts as false and the other one decides: only 7 is above 5. With NOT
    // OR the result turns round and gives the other three records, the Null one included.
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{1}));
    filter->Root()->SetBoolOperator(fboNotOr);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 2, 3}));
}

// The filter travels as the "Criteria" binary property (the criteria
// stream, columns found by name) and through Assign with Active.
TEST(vlCustomData, FilterCriteriaPropertyAndAssign)
{
    NamedController a, b;
    a.fill({Variant(1), Variant(5), Variant(8)});
    b.fill({Variant(2), Variant(6), Variant(9)});
    TvlDataFilterCriteria* filter = a.dc->Filter();
    // An empty filter has nothing worth storing; the property becomes stored once a condition
    // exists.
    EXPECT_FALSE(IsStoredProp(filter, String::fromLatin1("Criteria")));
    TvlFilterCriteriaItemList* orGroup = filter->Root()->AddItemList(fboOr);
    filter->AddItem(orGroup, a.age(), foLess, Variant(2), String());
    filter->AddItem(orGroup, a.age(), foGreater, Variant(7), String());
    filter->SetActive(true);
    // Below 2 or above 7: the ages 1 and 8 pass, 5 does not.
    EXPECT_EQ(a.rowRecords(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(IsStoredProp(filter, String::fromLatin1("Criteria")));
    const QByteArray bytes = GetBinaryProp(filter, String::fromLatin1("Criteria"));
    ASSERT_GE(bytes.size(), 4);
    EXPECT_EQ(uint8_t(bytes[0]), 0xFE);  // version 3: names travel

    // The columns are found by name in the receiving controller, so the condition is linked to its
    // own Age column and not to the one it came from.
    SetBinaryProp(b.dc->Filter(), String::fromLatin1("Criteria"), bytes);
    EXPECT_TRUE(b.dc->Filter()->IsSameAs(filter, false));
    EXPECT_EQ(static_cast<TvlFilterCriteriaItem*>(
                  static_cast<TvlFilterCriteriaItemList*>(b.dc->Filter()->Root()->GetItem(0))->GetItem(0))
                  ->GetItemLink(),
              b.age());
    // The property carries the conditions without the active state, so the rows stay complete
    // until Active is set. Then 9 is the only age that passes, as 2 is not below 2.
    EXPECT_EQ(b.rowRecords(), (std::vector<int>{0, 1, 2}));  // not active yet
    SetOrdProp(b.dc->Filter(), String::fromLatin1("Active"), 1);
    EXPECT_EQ(b.rowRecords(), (std::vector<int>{2}));

    b.dc->Filter()->Clear();
    // Assigning the filter copies Active together with the conditions, so the rows are filtered
    // without a further step.
    b.dc->SetFilter(filter);
    EXPECT_TRUE(b.dc->Filter()->Active());
    EXPECT_EQ(b.rowRecords(), (std::vector<int>{2}));

    // Component streaming carries the settings, Active and the tree; an
    // empty tree is stored too while saving, so loading it clears.
    filter->SetOptions(fcoCaseInsensitive | fcoIgnoreNull);
    TMemoryStream saved;
    filter->SaveToStream(&saved);
    NamedController d;
    d.fill({Variant(1), Variant(5)});
    int changes = 0;
    d.dc->Filter()->OnChanged = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    saved.SetPosition(0);
    d.dc->Filter()->LoadFromStream(&saved);
    // Options, Active and the tree all arrive by one load, and the handler hears of it once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(d.dc->Filter()->Options(), fcoCaseInsensitive | fcoIgnoreNull);
    EXPECT_TRUE(d.dc->Filter()->IsSameAs(filter, false));
    EXPECT_EQ(d.rowRecords(), (std::vector<int>{0}));
    TMemoryStream empty;
    b.dc->Filter()->Clear();
    b.dc->Filter()->SaveToStream(&empty);
    empty.SetPosition(0);
    // The stream of the cleared filter replaces the loaded tree with an empty one; a load does not
    // add to what is there.
    d.dc->Filter()->LoadFromStream(&empty);
    EXPECT_TRUE(d.dc->Filter()->IsEmpty());
    // A damaged stream changes nothing.
    saved.SetSize(saved.Size() - 3);
    // Rewinds the stream that was shortened by three bytes. The read fails near the end, after
    // most of the tree has been seen, and the filter must still be as empty as before.
    saved.SetPosition(0);
    EXPECT_THROW(d.dc->Filter()->LoadFromStream(&saved), EReadError);
    EXPECT_TRUE(d.dc->Filter()->IsEmpty());
}

TEST(vlCustomData, FilterValueLists)
{
    NamedController c;
    c.fill({Null(), Null()});
    auto list = c.dc->Filter()->CreateValueList();
    auto* values = static_cast<TvlDataFilterValueList*>(list.get());
    // Two Nulls give no values at all, just the special entries. The blank pair is there because
    // there are Nulls among the records.
    values->Load(0);
    EXPECT_EQ(entries(*values), (std::vector<std::string>{"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)"}));
    // The controller has items 0 and 1, so 2 is refused.
    EXPECT_THROW(values->Load(2), EvlInvalidDataControllerOperation);

    NamedController d;
    // Twelve records: one Null, the value 10 twice, and so ten different values.
    d.fill({Variant(30), Variant(10), Variant(20), Variant(10), Null(), Variant(50), Variant(40), Variant(60),
            Variant(70), Variant(80), Variant(90), Variant(100)});
    auto dl = d.dc->Filter()->CreateValueList();
    auto* dv = static_cast<TvlDataFilterValueList*>(dl.get());
    dv->Load(0);
    // The special entries stay at the head.
    EXPECT_EQ(dv->GetStartValueIndex(), 4);
    EXPECT_EQ(dv->GetCount(), 4 + 10);
    EXPECT_EQ(dv->GetItem(2).Kind, fviBlanks);
    EXPECT_EQ(dv->GetItem(3).Kind, fviNonBlanks);
    // The values are sorted as numbers: 10 comes first and 100 last, while as texts 100 would
    // stand next to 10.
    EXPECT_EQ(dv->GetItem(4).DisplayText.toStdString(), "10");
    EXPECT_EQ(dv->GetItem(13).DisplayText.toStdString(), "100");
    // The index counts the four special entries: 60 is the sixth value, so it stands at 4 + 5 = 9.
    EXPECT_EQ(dv->FindItemByValue(Variant(60)), 9);
    EXPECT_EQ(dv->FindItemByValue(Variant(65)), -1);

    // The cap counts the special entries present: five admits three values,
    // the first met in record order, sorted among themselves.
    d.dc->Filter()->MaxValueListCount = 5;
    dv->Load(0);
    EXPECT_EQ(entries(*dv), (std::vector<std::string>{"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)", "10",
                                                      "20", "30"}));

    // Without nulls among the filtered values there are no blank entries,
    // unless the filter itself hides them with a NOT NULL condition.
    d.dc->Filter()->MaxValueListCount = 0;
    TvlFilterCriteriaItem* notNull = d.dc->Filter()->AddItem(nullptr, d.age(), foNotEqual, Null(), String());
    d.dc->Filter()->SetActive(true);
    EXPECT_EQ(d.dc->GetRowCount(), 11);
    // Loads the values from the records that pass the filter. The Null record is filtered out, so
    // there is no blank entry, but the non-blank one is offered because it stands for the active
    // condition.
    dv->Load(0, true, true);
    EXPECT_EQ(dv->IndexOfKind(fviBlanks), -1);
    EXPECT_EQ(dv->GetItem(2).Kind, fviNonBlanks);
    // Translates a condition into the entry to show as chosen: "not Null" is the non-blank entry
    // at index 2, and no condition is index 0, (All).
    EXPECT_EQ(dv->GetIndexByCriteriaItem(notNull), 2);
    EXPECT_EQ(dv->GetIndexByCriteriaItem(nullptr), 0);
    d.dc->Filter()->Clear();
    d.dc->Filter()->AddItem(nullptr, d.age(), foGreater, Variant(15), String());
    // Clearing the conditions left the filter active, so the new condition applies at once. The
    // two 10s and the Null drop out of the twelve records.
    EXPECT_EQ(d.dc->GetRowCount(), 9);
    dv->Load(0, true, true);
    EXPECT_EQ(dv->IndexOfKind(fviBlanks), -1);
    EXPECT_EQ(dv->IndexOfKind(fviNonBlanks), -1);
    EXPECT_EQ(dv->GetIndexByCriteriaItem(static_cast<TvlFilterCriteriaItem*>(d.dc->Filter()->Root()->GetItem(0))),
              1);  // (Custom...)

    // Equal values with different display texts: twice when sorting by
    // display text, once otherwise. The handler has the last word.
    NamedController t;
    // Lets the column store a display text next to the value, so that the same value 1 can be
    // shown as "two" in one record and as "one" in another.
    t.dc->ChangeTextStored(0, true);
    t.fill({Variant(1), Variant(1)});
    t.dc->SetDisplayText(0, 0, String::fromLatin1("two"));
    t.dc->SetDisplayText(1, 0, String::fromLatin1("one"));
    auto tl = t.dc->Filter()->CreateValueList();
    auto* tv = static_cast<TvlDataFilterValueList*>(tl.get());
    tv->Load(0);
    // Both records hold the value 1, which gives a single entry behind (All) and (Custom...).
    EXPECT_EQ(tv->GetCount(), 3);
    tv->SortByDisplayText = true;
    tv->Load(0, false);
    EXPECT_EQ(entries(*tv), (std::vector<std::string>{"(All)", "(Custom...)", "one", "two"}));
    t.dc->Filter()->OnGetValueList = TvlDataFilterGetValueListEvent::FromFunction(
        [](TvlFilterCriteria*, int AItemIndex, TvlDataFilterValueList* AList) {
            EXPECT_EQ(AItemIndex, 0);
            // Runs after the list is filled and may still change it. Index 1 is the (Custom...)
            // entry, which is gone from the result.
            AList->Delete(1);
        });
    tv->Load(0, false);
    EXPECT_EQ(entries(*tv), (std::vector<std::string>{"(All)", "one", "two"}));
}

// The rows follow the records through appends, value changes, sorting and
// its end, a filter and its end, and deletions: each row shows its record
// and each record finds its row, whichever way the list was last built.
TEST(vlCustomData, RowsFollowTheRecordsThroughEveryRebuild)
{
    NamedController c;
    c.fill({Variant(5), Variant(3), Variant(8)});
    // The reverse of rowRecords: the row of each record, or -1 for a record without one. Checking
    // both directions catches a rebuild that updates one mapping and leaves the other stale.
    const auto rowsOfRecords = [&] {
        std::vector<int> rows;
        for (int r = 0; r < c.dc->GetRecordCount(); ++r)
            rows.push_back(c.dc->GetRowIndexByRecordIndex(r, false));
        return rows;
    };
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 1, 2}));
    // Nothing is sorted, so the new value must not move the row. The ages are now 5, 9 and 8.
    c.dc->SetValue(1, 0, Variant(9));
    EXPECT_EQ(rowsOfRecords(), (std::vector<int>{0, 1, 2}));

    TvlDataFilterCriteria* filter = c.dc->Filter();
    filter->AddItem(nullptr, c.age(), foGreater, Variant(6), String::fromLatin1("6"));
    filter->SetActive(true);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{1, 2}));
    // Record 0 has no row, and records 1 and 2 move up to rows 0 and 1.
    EXPECT_EQ(rowsOfRecords(), (std::vector<int>{-1, 0, 1}));
    filter->SetActive(false);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 1, 2}));

    const int added = c.dc->AppendRecord();
    c.dc->SetValue(added, 0, Variant(1));
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 1, 2, 3}));
    c.dc->DeleteRecord(3);
    // Records 9 and 8 are left and become records 0 and 1. Sorted ascending, 8 comes first, so
    // both mappings read 1, 0.
    c.dc->DeleteRecord(0);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{0, 1}));
    EXPECT_EQ(rowsOfRecords(), (std::vector<int>{0, 1}));
    EXPECT_EQ(c.dc->GetValue(c.dc->GetRowInfo(0).RecordIndex, 0).AsInteger(), 9);
    c.dc->SetItemSortOrder(0, soAscending);
    EXPECT_EQ(c.rowRecords(), (std::vector<int>{1, 0}));
    EXPECT_EQ(rowsOfRecords(), (std::vector<int>{1, 0}));
}

// ---- summaries ------------------------------------------------------------------------

namespace {
// The texts compared in these tests, such as "3.00" and the dates, depend on the format settings,
// so the tests run on the fixture that takes care of them.
class vlCustomDataSummary : public vorlane::test::DefaultFormatSettingsTest {};
}  // namespace

// A footer follows every change of the values it sums, one after another
// as a run's task ends change them, and a footer without items has no
// values to show.
TEST_F(vlCustomDataSummary, FooterValuesAfterManySingleChanges)
{
    NamedController c;
    std::vector<Variant> ages(500, Variant(0));
    c.fill(ages);
    TvlDataSummary* summary = c.dc->Summary();
    EXPECT_TRUE(VarIsNull(summary->GetFooterSummaryValue(0)));
    TvlDataFooterSummaryItems* footer = summary->FooterSummaryItems();
    footer->Add(c.age(), spFooter, String(), skSum);
    footer->Add(c.age(), spFooter, String(), skMax);
    for (int r = 0; r < 500; ++r) {
        c.dc->SetValue(r, 0, Variant(2));
        // After r + 1 writes the sum has to be 2 * (r + 1). Checking it after each write finds the
        // first change that was missed or counted twice, which a single check at the end would not
        // locate.
        ASSERT_EQ(summary->GetFooterSummaryValue(0).AsInteger(), 2 * (r + 1)) << r;
    }
    c.dc->SetValue(499, 0, Variant(7));
    // 499 records with 2 and one with 7 make 1005. Deleting the record with the 7 takes it out of
    // the sum, and the maximum has to fall back to 2, which it can't get by merely subtracting a
    // value.
    EXPECT_EQ(summary->GetFooterSummaryValue(0).AsInteger(), 1005);
    EXPECT_EQ(summary->GetFooterSummaryValue(1).AsInteger(), 7);
    c.dc->DeleteRecord(499);
    EXPECT_EQ(summary->GetFooterSummaryValue(0).AsInteger(), 998);
    EXPECT_EQ(summary->GetFooterSummaryValue(1).AsInteger(), 2);
    footer->Clear();
    EXPECT_TRUE(VarIsNull(summary->GetFooterSummaryValue(0)));
}

// Footer summaries over 1, Null, 2: nulls count for the count and the
// average's divisor unless soNullIgnore leaves them out; minimum ignores
// nulls; a summary of nothing but nulls is Null with an empty text.
TEST_F(vlCustomDataSummary, FooterValuesAndTexts)
{
    NamedController c;
    c.fill({Variant(1), Null(), Variant(2)});
    TvlDataSummary* summary = c.dc->Summary();
    TvlDataFooterSummaryItems* footer = summary->FooterSummaryItems();
    EXPECT_EQ(summary->GetFooterSummaryDisplayText(0), String());  // before any item
    // The group position is asked for but not kept: items of a footer collection take the footer
    // position, as checked below.
    footer->Add(c.age(), spGroup, String(), skSum);
    footer->Add(c.age(), spFooter, String(), skAverage);
    footer->Add(c.age(), spFooter, String(), skCount);
    footer->Add(c.age(), spFooter, String(), skMin);
    footer->Add(nullptr, spFooter, String(), skCount);  // a footer count needs a column
    EXPECT_EQ(footer->GetItem(0)->Position(), spFooter);
    EXPECT_EQ(summary->GetFooterSummaryValue(0).AsInteger(), 3);
    // The sum 3 is divided by three records, the Null one included. With soNullIgnore, further
    // down, the divisor is 2 and the average 1.5.
    EXPECT_DOUBLE_EQ(summary->GetFooterSummaryValue(1).AsDouble(), 1.0);
    EXPECT_EQ(summary->GetFooterSummaryValue(2).AsInteger(), 3);
    EXPECT_EQ(summary->GetFooterSummaryValue(3).AsInteger(), 1);
    // Two kinds of nothing are told apart: an item that could not be calculated is Empty, while an
    // index without an item gives Null.
    EXPECT_TRUE(VarIsEmpty(summary->GetFooterSummaryValue(4)));
    EXPECT_TRUE(VarIsNull(summary->GetFooterSummaryValue(9)));
    EXPECT_EQ(summary->GetFooterSummaryDisplayText(0).toStdString(), "3.00");
    EXPECT_EQ(summary->GetFooterSummaryDisplayText(1).toStdString(), "AVG=1.00");
    EXPECT_EQ(summary->GetFooterSummaryDisplayText(2).toStdString(), "3");
    // A format of its own replaces the default one, and the number takes the place of the 0.
    footer->GetItem(0)->SetFormat(String::fromLatin1("Total 0"));
    EXPECT_EQ(summary->GetFooterSummaryDisplayText(0).toStdString(), "Total 3");

    summary->SetOptions(TvlSummaryOptions{soNullIgnore});
    EXPECT_DOUBLE_EQ(summary->GetFooterSummaryValue(1).AsDouble(), 1.5);
    EXPECT_EQ(summary->GetFooterSummaryValue(2).AsInteger(), 2);

    // Now all ages are Null. Minimum and sum are then Null and not 0, and the display text of the
    // minimum is empty.
    c.dc->SetValue(0, 0, Null());
    c.dc->SetValue(2, 0, Null());
    EXPECT_TRUE(VarIsNull(summary->GetFooterSummaryValue(3)));
    EXPECT_EQ(summary->GetFooterSummaryDisplayText(3), String());
    EXPECT_TRUE(VarIsNull(summary->GetFooterSummaryValue(0)));

    // The handler may replace a record's value.
    footer->OnSummary = TvlSummaryEvent::FromFunction(
        [](TvlDataSummaryItems*, const TvlSummaryEventArguments& A, TvlSummaryEventOutArguments& O) {
            if (A.SummaryItem->Index() == 0)
                O.Value = Variant(10);
        });
    // With soNullIgnore off, the Null records are counted again. The handler gives 10 for each of
    // the three, hence 30 although no record holds a number.
    summary->SetOptions(TvlSummaryOptions{});
    EXPECT_EQ(summary->GetFooterSummaryValue(0).AsInteger(), 30);

    // Of the two selection options, the one added last wins.
    summary->SetOptions(TvlSummaryOptions{soSelectedRecords});
    // The controller compares with the options set before. soSelectedRecords was already on, so
    // the newly added soMultipleSelectedRecords wins; in the next call the roles are swapped.
    // Starting from no options, where both are new, the multiple one wins.
    summary->SetOptions(TvlSummaryOptions{soSelectedRecords, soMultipleSelectedRecords});
    EXPECT_EQ(summary->Options(), TvlSummaryOptions{soMultipleSelectedRecords});
    summary->SetOptions(TvlSummaryOptions{soSelectedRecords, soMultipleSelectedRecords});
    EXPECT_EQ(summary->Options(), TvlSummaryOptions{soSelectedRecords});
    summary->SetOptions(TvlSummaryOptions{});
    summary->SetOptions(TvlSummaryOptions{soSelectedRecords, soMultipleSelectedRecords});
    EXPECT_EQ(summary->Options(), TvlSummaryOptions{soMultipleSelectedRecords});
    c.dc->SetFocusedRowIndex(1);
    summary->SetOptions(TvlSummaryOptions{soSelectedRecords});
    EXPECT_EQ(summary->GetFooterSummaryValue(2).AsInteger(), 1);  // the focused record alone

    // A variant error while adding propagates to the recalculation.
    summary->SetOptions(TvlSummaryOptions{});
    footer->OnSummary = nullptr;
    // Adding a text to a sum fails, and the error comes out of SetValue, because the write itself
    // triggers the recalculation.
    EXPECT_ANY_THROW(c.dc->SetValue(1, 0, Variant("abc")));
}

// Group rows: a count without a column, a date sum with the "SUM=" prefix
// (the footer shows the date alone), an average of dates that stays a date,
// the group-row text in its brackets, the footer of a group.
TEST_F(vlCustomDataSummary, GroupSummariesAndDates)
{
    NamedController c;
    // The half added to the second date is half a day, so it carries a time, noon, and texts built
    // from it show one. The first date has no time part.
    const TDateTime d1 = EncodeDate(2024, 3, 1), d2 = EncodeDate(2024, 3, 3) + 0.5;
    c.dc->BeginUpdate();
    for (const auto& [date, name] : std::vector<std::pair<TDateTime, const char*>>{
             {d1, "x"}, {d2, "x"}, {d1, "y"}}) {
        const int r = c.dc->AppendRecord();
        c.dc->SetValue(r, 0, VarFromDateTime(date));
        c.dc->SetValue(r, 1, Variant(name));
    }
    c.dc->EndUpdate();
    TvlDataSummary* summary = c.dc->Summary();
    TvlDataGroupSummaryItems* group = summary->DefaultGroupSummaryItems();
    group->Add(nullptr, spGroup, String(), skCount);
    group->Add(c.age(), spGroup, String(), skSum);
    group->Add(c.age(), spFooter, String(), skAverage);
    summary->FooterSummaryItems()->Add(c.age(), spFooter, String(), skSum);
    // Without grouping, row 0 is a record and has no group summary.
    EXPECT_EQ(summary->GetGroupSummaryItems(0), nullptr);  // not grouped
    c.dc->Groups()->ChangeGroupIndex(1, 0);
    ASSERT_EQ(c.dc->GetRowCount(), 2);
    EXPECT_EQ(summary->GetGroupSummaryItems(0), group);

    // Group "x" holds the first and the second date. Only the two items with the group position
    // appear in the row text; the average belongs to the group's footer and is asked for
    // separately.
    EXPECT_EQ(summary->GetGroupSummaryText(0), String::fromLatin1("(COUNT=2, SUM=") +
                                                   DateTimeToStr(d1 + d2) + String::fromLatin1(")"));
    EXPECT_EQ(summary->GetGroupSummaryText(1), String::fromLatin1("(COUNT=1, SUM=") + DateToStr(d1) +
                                                   String::fromLatin1(")"));
    EXPECT_EQ(summary->GetFooterSummaryDisplayText(0), DateTimeToStr(d1 + d1 + d2));
    EXPECT_EQ(summary->GetGroupFooterSummaryDisplayText(0, 0, 2), String::fromLatin1("AVG=") +
                                                                      DateTimeToStr((d1 + d2) / 2));
    EXPECT_EQ(summary->GetGroupFooterSummaryDisplayText(0, 0, 7), String());
    TvlDataGroupSummaryItems* items;
    Variant* values;
    // Hands out the collection in use and a pointer to its calculated values. The third value, the
    // average, still has the date type and was not turned into a plain number.
    ASSERT_TRUE(summary->GetGroupSummaryInfo(0, items, values));
    EXPECT_EQ(VarType(VarArrayGet(*values, 2)), varDate);

    group->SetSeparator(String::fromLatin1(";"));
    group->SetBeginText(String::fromLatin1("["));
    // The space after the separator is added by the text itself, and the closing bracket keeps its
    // default because just the opening one was changed.
    EXPECT_EQ(summary->GetGroupSummaryText(1), String::fromLatin1("[COUNT=1; SUM=") + DateToStr(d1) +
                                                   String::fromLatin1(")"));

    // A summary group takes the groups of its linked column.
    TvlDataSummaryGroup* byName = summary->SummaryGroups()->Add();
    // Linked to the grouping column, so the groups of that column are summed with this collection
    // instead of the default one. Its brackets are its own: the text starts with "(" again.
    byName->Links()->Add()->SetItemLink(c.name());
    byName->SummaryItems()->Add(c.age(), spGroup, String::fromLatin1("M "), skMax);
    EXPECT_EQ(summary->GetGroupSummaryItems(0), byName->SummaryItems());
    EXPECT_EQ(summary->GetGroupSummaryText(0), String::fromLatin1("(M ") + DateTimeToStr(d2) +
                                                   String::fromLatin1(")"));
    // A column belongs to one summary group at most.
    TvlDataSummaryGroup* other = summary->SummaryGroups()->Add();
    // Linking the same column here takes it away from the first group, whose link entry remains
    // but points to nothing.
    other->Links()->Add()->SetItemLink(c.name());
    EXPECT_EQ(byName->Links()->GetItem(0)->ItemLink(), nullptr);
    EXPECT_EQ(summary->SummaryGroups()->FindByItemLink(c.name()), other);

    // Removing the column unbinds its summaries.
    c.dc->Groups()->ClearGrouping();
    c.dc->RemoveItem(c.age());
    // The items outlive the column: they stay in their collections, unlinked, and can still be
    // reached by index.
    EXPECT_EQ(summary->FooterSummaryItems()->GetItem(0)->Field(), nullptr);
    EXPECT_EQ(group->GetItem(1)->ItemLink(), nullptr);
}

// Column summaries made on demand and freed when cleared; one sorted item
// per group collection; OnAfterSummary after each calculation.
TEST_F(vlCustomDataSummary, DataItemsSortedAndAfterSummary)
{
    NamedController c;
    c.fill({Variant(4), Variant(6)});
    TvlDataSummary* summary = c.dc->Summary();
    TvlDataFooterSummaryItems* footer = summary->FooterSummaryItems();
    int after = 0;
    summary->OnAfterSummary = TvlAfterSummaryEvent::FromFunction([&](TvlDataSummary*) { ++after; });
    // There is no item for this column and position yet, so setting the kind creates one. It lives
    // for as long as the kind or the format says something; when both are back at their defaults
    // it is removed.
    footer->SetDataItemKind(0, spFooter, skMax);
    ASSERT_EQ(footer->Count(), 1);
    EXPECT_EQ(footer->GetDataItemKind(0, spFooter), skMax);
    EXPECT_EQ(summary->GetFooterSummaryValue(0).AsInteger(), 6);
    // Requires at least one call and not an exact number, since how often the summary is
    // recalculated is not part of the rule.
    EXPECT_GE(after, 1);
    footer->SetDataItemFormat(0, spFooter, String::fromLatin1("0"));
    footer->SetDataItemKind(0, spFooter, skNone);
    EXPECT_EQ(footer->Count(), 1);  // the format keeps it
    footer->SetDataItemFormat(0, spFooter, String());
    EXPECT_EQ(footer->Count(), 0);
    EXPECT_THROW(footer->GetDataItem(5, spFooter), EvlInvalidDataControllerOperation);

    TvlDataGroupSummaryItems* group = summary->DefaultGroupSummaryItems();
    group->SetDataItemSorted(0, spGroup, true);
    group->SetDataItemKind(1, spGroup, skCount);
    // The mark is exclusive in a collection: giving it to item 1 takes it from item 0.
    group->GetItem(1)->SetSorted(true);
    EXPECT_FALSE(group->GetItem(0)->Sorted());
    EXPECT_EQ(group->GetSortedSummaryItem(), group->GetItem(1));
    EXPECT_FALSE(c.dc->SortingBySummaryChanged);  // the recalculation it asked for has taken it
    EXPECT_FALSE(summary->IsGroupSortedBySummary());  // nothing grouped
    // The same sorted item counts only once there is a group level it can order.
    c.dc->Groups()->ChangeGroupIndex(1, 0);
    EXPECT_TRUE(summary->IsGroupSortedBySummary());

    // A copy of the summary reaches the same columns.
    NamedController d;
    d.dc->SetSummary(summary);
    ASSERT_EQ(d.dc->Summary()->DefaultGroupSummaryItems()->Count(), 2);
    // The copied item refers to the Name column of the receiving controller and not to the one it
    // was copied from.
    EXPECT_EQ(d.dc->Summary()->DefaultGroupSummaryItems()->GetItem(1)->ItemLink(), d.name());
    EXPECT_EQ(summary->GetMatchingSummaryItems(d.dc->Summary(), group), d.dc->Summary()->DefaultGroupSummaryItems());
}

namespace {

// What a view would be for the component stream: a component that publishes
// its controller's summary.
class SummaryHolder : public TComponent {
public:
    // The summary belongs to the controller, not to this holder, so the controller has to live
    // longer.
    explicit SummaryHolder(TvlDataSummary* ASummary) : TComponent(nullptr), FSummary(ASummary) {}
    String ClassName() const override { return String::fromLatin1("TSummaryHolder"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    // Publishes the summary as an object property under the class information of TComponent. The
    // table is built on the first call and shared by all holders.
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo info =
            TClassInfoBuilder<SummaryHolder>("TSummaryHolder", &TComponent::StaticClassInfo())
                .Object("Summary", [](const SummaryHolder& AHolder) { return AHolder.FSummary; })
                .Build();
        return info;
    }

private:
    TvlDataSummary* FSummary;
};

}  // namespace

// The summary's items, groups and options go through the component stream
// and are reachable by name; a footer item never stores its position.
TEST_F(vlCustomDataSummary, PropertyTablesStreamTheSummary)
{
    NamedController source;
    TvlDataSummary* summary = source.dc->Summary();
    // The tag is set along with the other settings to show that it travels through the stream too.
    summary->FooterSummaryItems()->Add(source.age(), spFooter, String::fromLatin1("Total 0"), skSum)->Tag = 7;
    summary->DefaultGroupSummaryItems()->Add(nullptr, spGroup, String(), skCount);
    summary->DefaultGroupSummaryItems()->Add(source.age(), spFooter, String(), skMax);
    summary->SummaryGroups()->Add()->SummaryItems()->Add(nullptr, spGroup, String(), skAverage);
    summary->SetOptions(TvlSummaryOptions{soNullIgnore});

    SummaryHolder holder(summary);
    EXPECT_EQ(GetEnumProp(summary->FooterSummaryItems()->GetItem(0), String::fromLatin1("Kind")),
              String::fromLatin1("skSum"));
    EXPECT_FALSE(IsStoredProp(summary->FooterSummaryItems()->GetItem(0), String::fromLatin1("Position")));
    EXPECT_TRUE(IsStoredProp(summary->DefaultGroupSummaryItems()->GetItem(1), String::fromLatin1("Position")));
    // A dotted path goes from the holder through the nested objects to the property. The options
    // are read as text in set notation in the same way.
    SetPropValue(&holder, String::fromLatin1("Summary.DefaultGroupSummaryItems.BeginText"), String::fromLatin1("["));
    EXPECT_EQ(summary->DefaultGroupSummaryItems()->BeginText(), String::fromLatin1("["));
    EXPECT_EQ(GetPropValue(&holder, String::fromLatin1("Summary.Options")), String::fromLatin1("[soNullIgnore]"));

    TMemoryStream stream;
    // Writes the holder of one controller and reads the result into a holder around another one.
    // The read fills the summary that is already there instead of putting a new object in its
    // place.
    WriteComponent(&stream, &holder);
    NamedController target;
    SummaryHolder copy(target.dc->Summary());
    stream.SetPosition(0);
    ReadComponent(&stream, &copy);
    const TvlDataSummary* read = target.dc->Summary();
    ASSERT_EQ(read->FooterSummaryItems()->Count(), 1);
    EXPECT_EQ(read->FooterSummaryItems()->GetItem(0)->Format(), String::fromLatin1("Total 0"));
    EXPECT_EQ(read->FooterSummaryItems()->GetItem(0)->Kind(), skSum);
    EXPECT_EQ(read->FooterSummaryItems()->GetItem(0)->Tag, 7);
    ASSERT_EQ(read->DefaultGroupSummaryItems()->Count(), 2);
    EXPECT_EQ(read->DefaultGroupSummaryItems()->GetItem(0)->Kind(), skCount);
    EXPECT_EQ(read->DefaultGroupSummaryItems()->GetItem(1)->Position(), spFooter);
    ASSERT_EQ(read->SummaryGroups()->Count(), 1);
    ASSERT_EQ(read->SummaryGroups()->GetItem(0)->SummaryItems()->Count(), 1);
    EXPECT_EQ(read->SummaryGroups()->GetItem(0)->SummaryItems()->GetItem(0)->Kind(), skAverage);
    EXPECT_EQ(read->Options(), TvlSummaryOptions{soNullIgnore});
}

namespace {

// A descendant that substitutes every class the controller makes, loads
// smartly (records appended from its provider's reader, one at a time) and
// searches a grid-mode window itself.
struct TMarkedProvider : TvlCustomDataProvider {
    using TvlCustomDataProvider::TvlCustomDataProvider;
    // A plain switch, so that the test can turn grid mode on late, when the records are already
    // loaded.
    bool GridMode = false;
    bool IsGridMode() const override { return GridMode; }
    // The reader answers 7 for whatever column it is asked about, so a 7 in a record proves that
    // the record was filled from here.
    std::unique_ptr<TvlValueDefReader> CreateValueDefReader() const override
    {
        struct Sevens : TvlValueDefReader {
            Variant ValueFor(TvlValueDef*) override { return Variant(7); }
        };
        return std::make_unique<Sevens>();
    }
};
// Like the other marked classes, this adds nothing but its type, which the test recognises with
// dynamic_cast.
struct TMarkedField : TvlCustomDataField {
    using TvlCustomDataField::TvlCustomDataField;
};
struct TMarkedFilter : TvlDataFilterCriteria {
    using TvlDataFilterCriteria::TvlDataFilterCriteria;
};
struct TMarkedSearch : TvlDataControllerSearch {
    using TvlDataControllerSearch::TvlDataControllerSearch;
};
struct TMarkedSummary : TvlDataSummary {
    using TvlDataSummary::TvlDataSummary;
};
struct TMarkedRelation : TvlCustomDataRelation {
    using TvlCustomDataRelation::TvlCustomDataRelation;
};
struct TMarkedSelection : TvlDataSelection {
    using TvlDataSelection::TvlDataSelection;
};

struct TSmartDataController : TvlDataController {
    using TvlDataController::TvlDataController;
    // Gives the address of a creation function for the marked class. Its template arguments name
    // the class to make, the base it is returned as and the constructor's parameters; the
    // overrides below follow the same pattern.
    TvlDataProviderClass GetDataProviderClass() const override
    {
        return &vlDataCreate<TMarkedProvider, TvlCustomDataProvider, TvlCustomDataController*>;
    }
    TvlDataFieldClass GetFieldClass() const override
    {
        return &vlDataCreate<TMarkedField, TvlCustomDataField, TvlCustomDataFieldList*>;
    }
    TvlDataFilterCriteriaClass GetFilterCriteriaClass() const override
    {
        return &vlDataCreate<TMarkedFilter, TvlDataFilterCriteria, TvlCustomDataController*>;
    }
    TvlDataControllerSearchClass GetSearchClass() const override
    {
        return &vlDataCreate<TMarkedSearch, TvlDataControllerSearch, TvlCustomDataController*>;
    }
    TvlDataSummaryClass GetSummaryClass() const override
    {
        return &vlDataCreate<TMarkedSummary, TvlDataSummary, TvlCustomDataController*>;
    }
    TvlDataRelationClass GetRelationClass() const override
    {
        return &vlDataCreate<TMarkedRelation, TvlCustomDataRelation, TvlCustomDataRelationList*, TObject*>;
    }
    TvlDataSelectionClass GetDataSelectionClass() const override
    {
        return &vlDataCreate<TMarkedSelection, TvlDataSelection, TvlCustomDataController*>;
    }
    bool IsSmartLoad() const override { return Smart; }
    // Notes the index before passing the call on, so the test can see that a cancelled record
    // leaves through this method and not by another way.
    void DoDeleteRecord(int ARecordIndex) override
    {
        Deleted.push_back(ARecordIndex);
        TvlDataController::DoDeleteRecord(ARecordIndex);
    }
    // Notes what was searched for and in which direction, and reports success without looking at a
    // record. A successful search in grid mode therefore can't have come from the ordinary search.
    bool LocateInGridMode(const String& AText, bool AForward, bool ANext) override
    {
        Located.push_back(AText.toStdString() + (AForward ? " forward" : " backward") + (ANext ? " next" : ""));
        return true;
    }
    bool QueryHookA() const override { return true; }
    bool Smart = true;
    std::vector<int> Deleted;
    std::vector<std::string> Located;
};

TEST(DataControllerClasses, ADescendantsClassesSmartLoadAndGridModeSearchAreUsed)
{
    FakeOwner owner;
    // Made through the factory function and not by a plain declaration. Virtual calls in a base
    // constructor do not reach the overrides of a derived class, so the marked classes can only be
    // put in place after construction; the end of the test shows the difference.
    std::unique_ptr<TSmartDataController> dc = MakeDataController<TSmartDataController>(&owner);
    owner.items.push_back(std::make_unique<TObject>());
    TvlCustomDataField* field = dc->AddItem(owner.items.back().get());
    field->SetValueTypeClass(TvlVariantValueType::Instance());
    dc->UpdateItemIndexes();

    EXPECT_NE(dynamic_cast<TMarkedProvider*>(dc->Provider()), nullptr);
    EXPECT_NE(dynamic_cast<TMarkedField*>(field), nullptr);
    EXPECT_NE(dynamic_cast<TMarkedFilter*>(dc->Filter()), nullptr);
    EXPECT_NE(dynamic_cast<TMarkedFilter*>(dc->CreateFilter()), nullptr);
    EXPECT_NE(dynamic_cast<TMarkedSearch*>(dc->Search()), nullptr);
    EXPECT_NE(dynamic_cast<TMarkedSummary*>(dc->Summary()), nullptr);
    EXPECT_NE(dynamic_cast<TMarkedSelection*>(dc->DataControllerInfo()->Selection()), nullptr);
    EXPECT_NE(dynamic_cast<TMarkedRelation*>(dc->GetRelations()->Add(nullptr)), nullptr);
    // Asked through the base class: the first hook is overridden and says true, the second is not
    // and keeps the base's false.
    const TvlCustomDataController& base = *dc;
    EXPECT_TRUE(base.QueryHookA());
    EXPECT_FALSE(base.QueryHookB());

    // Smart load: each appended record is read from the provider's reader
    // and shows at once.
    EXPECT_EQ(dc->AppendRecord(), 0);
    // The insert is asked for at 0 but gives 1, since in smart load a new record goes to the end.
    EXPECT_EQ(dc->InsertRecord(0), 1);
    EXPECT_EQ(dc->GetRecordCount(), 2);
    EXPECT_EQ(dc->GetRowCount(), 2);
    EXPECT_EQ(dc->GetValue(1, 0), Variant(7));
    EXPECT_FALSE(dc->InSmartLoad());
    // A new record given up in smart load goes through DoDeleteRecord and
    // leaves the rows.
    dc->ChangeFocusedRecordIndex(0);
    // Starts a third record, index 2, which Cancel gives up again. The deletion list must then
    // hold exactly that index.
    dc->Append();
    ASSERT_EQ(dc->GetRecordCount(), 3);
    dc->Cancel();
    EXPECT_EQ(dc->Deleted, std::vector<int>{2});
    EXPECT_EQ(dc->GetRecordCount(), 2);
    EXPECT_EQ(dc->GetRowCount(), 2);

    // In grid mode the descendant searches its window itself.
    static_cast<TMarkedProvider*>(dc->Provider())->GridMode = true;
    EXPECT_TRUE(dc->Search()->Locate(0, QStringLiteral("7")));
    EXPECT_TRUE(dc->Search()->GetSearching());
    EXPECT_TRUE(dc->Search()->LocateNext(false));
    // Both searches arrived at the override with text and direction, and the second is marked as a
    // continuation. The text of the first was remembered for it.
    EXPECT_EQ(dc->Located, (std::vector<std::string>{"7 forward", "7 backward next"}));

    // Made without AfterConstruction, a controller keeps the base classes.
    TSmartDataController plain(&owner);
    EXPECT_EQ(dynamic_cast<TMarkedProvider*>(plain.Provider()), nullptr);
}

}  // namespace
