/*
 * Tests how group and footer summaries of a table view are created, stored, drawn and used to
 * order groups. Orders fills a grid record by record and reads its group rows back as short texts,
 * so a sorting test can compare the whole order before and after a summary is marked sorted. The
 * item tests work through a column's Summary shortcut and then look at the lists in the data
 * controller's summary, which the shortcut edits. The footer tests use TableJobList instead,
 * because footer cells exist only once LayoutChanged has built the view info.
 */
#include "ui/grid/vlGridTableViewSummary.h"

#include <gtest/gtest.h>

#include "JobListFixture.h"
#include "TableJobListFixture.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "ui/grid/vlGridSortingBySummary.h"

namespace {

using gridtest::JobListFixture;
using gridtest::TableJobList;

// Orders of customers in regions: File holds the region, Output File the
// customer and FPS (as integers) an amount.
struct Orders : JobListFixture {
    enum { region = colFile, customer = colOutput, amount = colFPS };
    // The value type is set before any record is added, so the amounts are held as integers and
    // can be summed and read back with AsInteger.
    Orders() { columns[amount]->DataBinding()->SetValueType(TvlIntegerValueType::Instance()->TypeCaption()); }
    TvlGridDataController* dc() const { return view->DataController(); }
    TvlDataSummary* summary() const { return dc()->Summary(); }
    void add(const char* ARegion, const char* ACustomer, int AAmount)
    {
        // The lock spans the append and the three writes, so the grid does not regroup around a
        // record that has no region or customer yet.
        view->BeginUpdate();
        const int record = dc()->AppendRecord();
        dc()->SetValue(record, region, Variant(QString::fromLatin1(ARegion)));
        dc()->SetValue(record, customer, Variant(QString::fromLatin1(ACustomer)));
        dc()->SetValue(record, amount, Variant(AAmount));
        view->EndUpdate();
    }
    // Every row expanded, as "level:text" for group rows.
    std::vector<String> groupRows()
    {
        // Expanding comes first on each call: the rows of a collapsed group are not counted by
        // GetRowCount, and its subgroups would be missing from the result.
        dc()->Groups()->FullExpand();
        std::vector<String> result;
        for (int i = 0; i < dc()->GetRowCount(); ++i) {
            const TvlRowInfo info = dc()->GetRowInfo(i);
            // Group rows take the levels below the number of grouping columns and data rows the
            // level equal to it. With region and customer grouped, levels 0 and 1 pass and level 2
            // is skipped.
            if (info.Level >= dc()->Groups()->GetGroupingItemCount())
                continue;
            // The level picks the grouping column whose text the row shows: with region and
            // customer grouped, level 1 gives the customer and so "1:x".
            int item = dc()->Groups()->GetGroupingItemIndex(info.Level);
            result.push_back(QString::number(info.Level) + u':' + dc()->GetRowDisplayText(info, item));
        }
        return result;
    }
    // A sum of the amounts per group of ALevel's column, sorted.
    TvlDataSummaryItem* sortedSumFor(int AColumn)
    {
        // The link names the column whose groups are to be ordered, the item what is added up for
        // them. SetSorted makes the sum an ordering key; the item is returned so that a test can
        // switch this off again.
        TvlDataSummaryGroup* group = summary()->SummaryGroups()->Add();
        group->Links()->Add()->SetItemLink(columns[AColumn]);
        TvlDataSummaryItem* item = group->SummaryItems()->Add(columns[amount], spGroup, String(), skSum);
        item->SetSorted(true);
        return item;
    }
};

// Turns literals into the vector type that groupRows returns, so expected orders can be written as
// plain lists.
std::vector<String> texts(std::initializer_list<const char*> AList)
{
    std::vector<String> result;
    for (const char* s : AList)
        result.push_back(QString::fromLatin1(s));
    return result;
}

// ---- sorting groups by summary ---------------------------------------------------------------------

TEST(vlGridSortingBySummary, OnlyTheSortedLevelIsReorderedWithinEachParent)
{
    // The sums per customer are x 10, y 1 and z 7 in region A, and x 2 and w 9 in region B.
    // Customer x occurs in both regions with different sums, so each region needs an order of its
    // own.
    Orders f;
    for (auto [r, c, a] : {std::tuple{"A", "x", 5}, {"A", "y", 1}, {"B", "x", 2}, {"A", "x", 5}, {"A", "z", 7}, {"B", "w", 9}})
        f.add(r, c, a);
    f.columns[Orders::region]->SetGroupIndex(0);
    f.columns[Orders::customer]->SetGroupIndex(1);
    // With no sorted summary the groups stand in value order on both levels.
    EXPECT_EQ(f.groupRows(), texts({"0:A", "1:x", "1:y", "1:z", "0:B", "1:w", "1:x"}));

    // Only the customer level is linked. Region A adds up to 18 and B to 11, so a sort that also
    // touched the regions would put B first; A must stay in front.
    f.sortedSumFor(Orders::customer);
    EXPECT_EQ(f.groupRows(), texts({"0:A", "1:y", "1:z", "1:x", "0:B", "1:x", "1:w"}));
    // The data rows still follow their groups.
    f.dc()->Groups()->FullExpand();
    // With two grouping columns the data rows are those of level 2; their amounts are collected in
    // row order.
    std::vector<int> amounts;
    for (int i = 0; i < f.dc()->GetRowCount(); ++i)
        if (const TvlRowInfo info = f.dc()->GetRowInfo(i); info.Level == 2)
            amounts.push_back(f.dc()->GetValue(info.RecordIndex, Orders::amount).AsInteger());
    // Read by group: y gives 1, z gives 7, x gives its two fives, then B's x gives 2 and w gives
    // 9.
    EXPECT_EQ(amounts, (std::vector<int>{1, 7, 5, 5, 2, 9}));
}

TEST(vlGridSortingBySummary, DescendingWithEqualSumsInGroupValueOrder)
{
    Orders f;
    for (auto [c, a] : {std::pair{"b", 4}, {"a", 4}, {"d", 9}, {"c", 1}, {"e", 4}})
        f.add("A", c, a);
    f.columns[Orders::customer]->SetGroupIndex(0);
    // The column's sort direction holds for the sums as well: d with 9 leads, the three groups
    // with 4 follow, and c with 1 comes last.
    f.dc()->SetItemSortOrder(Orders::customer, soDescending);
    TvlDataSummaryItem* sum = f.sortedSumFor(Orders::customer);
    // Equal sums keep the group values' own (descending) order.
    EXPECT_EQ(f.groupRows(), texts({"0:d", "0:e", "0:b", "0:a", "0:c"}));

    // Turning the sort off gives the value order back.
    sum->SetSorted(false);
    EXPECT_EQ(f.groupRows(), texts({"0:e", "0:d", "0:c", "0:b", "0:a"}));
}

TEST(vlGridSortingBySummary, SelectedRecordSummariesNeverReorderAndAnEmptyListStaysEmpty)
{
    Orders f;
    f.columns[Orders::customer]->SetGroupIndex(0);
    f.sortedSumFor(Orders::customer);
    // With no records there are no groups to order, even though a sorted summary is set up.
    EXPECT_TRUE(f.groupRows().empty());
    // The engine is also run directly on the empty controller, and must neither fail nor add a
    // data group.
    TvlGridSortingBySummaryEngine engine(f.dc()->DataControllerInfo());
    engine.Sort();  // nothing to do
    EXPECT_EQ(f.dc()->DataControllerInfo()->DataGroups()->GetCount(), 0);

    for (auto [c, a] : {std::pair{"a", 9}, {"b", 1}})
        f.add("A", c, a);
    // The sums are 9 for a and 1 for b, so sorting by them reverses the value order.
    EXPECT_EQ(f.groupRows(), texts({"0:b", "0:a"}));
    // The options are read as a set, extended and written back whole, so the other options stay as
    // they were.
    TvlSummaryOptions options = f.summary()->Options();
    options.Include(soSelectedRecords);
    f.summary()->SetOptions(options);
    f.dc()->Refresh();
    // Sums over selected records do not order groups, so a comes before b again although its sum
    // is the larger one.
    EXPECT_EQ(f.groupRows(), texts({"0:a", "0:b"}));
}

// ---- summary items and the column's shortcut ---------------------------------------------------------

TEST(vlGridTableSummaryItem, TheViewMakesItsOwnItemsAndTheColumnShortcutCreatesAndFreesThem)
{
    Orders f;
    TvlGridColumn* amount = f.columns[Orders::amount];
    TvlDataFooterSummaryItems* footer = f.summary()->FooterSummaryItems();
    ASSERT_EQ(footer->Count(), 0);
    // Choosing a kind is enough to create the footer item; the list is empty until then.
    amount->Summary()->SetFooterKind(skSum);
    ASSERT_EQ(footer->Count(), 1);
    // The cast fails for a plain data summary item, so it shows that the list creates the view's
    // own class, which knows its column.
    auto* item = dynamic_cast<TvlGridTableSummaryItem*>(footer->GetItem(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Column(), amount);
    EXPECT_EQ(item->Kind(), skSum);
    EXPECT_EQ(amount->Summary()->FooterKind(), skSum);
    EXPECT_TRUE(item->VisibleForCustomization());

    // A format keeps the item; skNone with an empty format frees it.
    amount->Summary()->SetFooterFormat(QStringLiteral("0 fps"));
    amount->Summary()->SetFooterKind(skNone);
    EXPECT_EQ(footer->Count(), 1);
    amount->Summary()->SetFooterFormat(String());
    EXPECT_EQ(footer->Count(), 0);

    // Group and group-footer kinds go to the default group summaries.
    amount->Summary()->SetGroupKind(skCount);
    amount->Summary()->SetGroupFooterKind(skMax);
    TvlDataGroupSummaryItems* groups = f.summary()->DefaultGroupSummaryItems();
    // The two kinds are held by two items of one list, told apart by their position and not by a
    // list of their own.
    ASSERT_EQ(groups->Count(), 2);
    EXPECT_EQ(groups->GetItem(0)->Position(), spGroup);
    EXPECT_EQ(groups->GetItem(1)->Position(), spFooter);
    // Links of summary groups must be of the view's class too, or they could not be tied to a grid
    // column.
    EXPECT_NE(dynamic_cast<TvlGridTableSummaryGroupItemLink*>(f.summary()->SummaryGroups()->Add()->Links()->Add()), nullptr);

    // Another column takes the settings through Assign.
    TvlGridColumn* size = f.columns[JobListFixture::colSize];
    size->Summary()->Assign(amount->Summary());
    EXPECT_EQ(size->Summary()->GroupKind(), skCount);
    EXPECT_EQ(size->Summary()->GroupFooterKind(), skMax);
}

TEST(vlGridTableSummaryItem, TheStoredColumnIsTheColumnsStoredNameAndUnknownNamesLeaveNone)
{
    Orders f;
    TvlGridColumn* amount = f.columns[Orders::amount];
    amount->Summary()->SetFooterKind(skSum);
    auto* item = static_cast<TvlGridTableSummaryItem*>(f.summary()->FooterSummaryItems()->GetItem(0));
    TStringList names;
    // The name is added to the list although the call returns false, so the result alone does not
    // say whether anything is stored.
    EXPECT_FALSE(item->GetStoredProperties(&names));
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(names.Strings(0), QStringLiteral("Column"));
    Variant stored;
    item->GetStoredPropertyValue(QStringLiteral("Column"), stored);
    // The column is stored by name and not by pointer, which lets the value be resolved later
    // against the columns of the view.
    EXPECT_EQ(stored.AsString(), amount->GetStoredObjectName());

    struct Case {
        String name;
        TvlGridColumn* column;
    };
    for (const Case& c : {Case{f.columns[JobListFixture::colSize]->GetStoredObjectName(), f.columns[JobListFixture::colSize]},
                          Case{String(), nullptr}, Case{QStringLiteral("NoSuchColumn"), nullptr}}) {
        // The column is reset before each case. Otherwise a null left by one case would let the
        // next one pass without its write having done anything.
        item->SetColumn(amount);
        item->SetStoredPropertyValue(QStringLiteral("Column"), Variant(c.name));
        EXPECT_EQ(item->Column(), c.column) << c.name.toStdString();
    }
    // The last case left the item without a column, and this is stored as an empty text.
    item->GetStoredPropertyValue(QStringLiteral("Column"), stored);
    EXPECT_EQ(stored.AsString(), String());

    // DisplayText and VisibleForCustomization travel with Assign.
    item->SetDisplayText(QStringLiteral("Total"));
    item->SetVisibleForCustomization(false);
    TvlGridTableSummaryItem* copy = static_cast<TvlGridTableSummaryItem*>(f.summary()->FooterSummaryItems()->Add());
    copy->Assign(item);
    EXPECT_EQ(copy->GetDisplayText(), QStringLiteral("Total"));
    EXPECT_FALSE(copy->VisibleForCustomization());
}

TEST(vlGridTableSummaryItem, TheGridDataControllerPublishesItsSummary)
{
    Orders f;
    f.columns[Orders::amount]->Summary()->SetFooterKind(skSum);
    // The path goes from the data controller through its published Summary into the footer list,
    // takes element 0 and ends at that item's Kind. Each part of it has to be published for the
    // lookup to succeed.
    const TPropRef kind = FindPropRef(f.dc(), QStringLiteral("Summary.FooterSummaryItems[0].Kind"));
    ASSERT_TRUE(kind);
    // An enumeration is read as its ordinal, hence the comparison as a 64-bit integer.
    EXPECT_EQ(GetOrdProp(kind.Instance, kind.Info), int64_t(skSum));
    // Writing the property assigns another summary's items.
    Orders g;
    SetObjectProp(g.dc(), QStringLiteral("Summary"), f.summary());
    // The second grid had no footer summary of its own, so this one item can only come from the
    // assignment.
    ASSERT_EQ(g.summary()->FooterSummaryItems()->Count(), 1);
    EXPECT_EQ(g.summary()->FooterSummaryItems()->GetItem(0)->Kind(), skSum);
}

// ---- the footer ----------------------------------------------------------------------------------------

TEST_F(TableJobList, TheFooterShowsTheSumOfAColumnUnderIt)
{
    TvlGridColumn* fps = f.columns[JobListFixture::colFPS];
    fps->DataBinding()->SetValueType(TvlIntegerValueType::Instance()->TypeCaption());
    TvlGridDataController* dc = f.view->DataController();
    for (int value : {25, 30, 5}) {
        // AddJob returns the record index, which the following SetValue needs.
        const int job = f.AddJob(QStringLiteral("clip.avi"), String(), String());
        dc->SetValue(job, JobListFixture::colFPS, Variant(value));
    }
    f.view->OptionsView()->SetFooter(true);
    fps->Summary()->SetFooterKind(skSum);
    f.grid->LayoutChanged();
    TvlGridFooterViewInfo* footer = info()->FooterLayout();
    // One column has a footer summary, so there is one cell; the other visible columns get none.
    ASSERT_EQ(footer->Count(), 1);
    TvlGridFooterCellViewInfo* cell = static_cast<TvlGridFooterCellViewInfo*>(footer->Items(0));
    EXPECT_EQ(cell->Column(), fps);
    // 25 + 30 + 5 = 60, shown with two decimals although the column holds integers.
    EXPECT_EQ(cell->Text, QStringLiteral("60.00"));
    // Headers are indexed by visible position, not by column index. The cell may be narrower than
    // its header but must not reach outside it.
    const TRect header = this->header()->Items(fps->VisibleIndex())->Bounds;
    EXPECT_GE(cell->Bounds.Left, header.Left);
    EXPECT_LE(cell->Bounds.Right, header.Right);

    // A changed value reaches the footer; freeing the summary empties it.
    dc->SetValue(0, JobListFixture::colFPS, Variant(40));
    f.grid->LayoutChanged();
    // The cell is looked up again after the layout instead of being read through the earlier
    // pointer, which a new layout need not keep valid.
    EXPECT_EQ(static_cast<TvlGridFooterCellViewInfo*>(info()->FooterLayout()->Items(0))->Text, QStringLiteral("75.00"));
    fps->Summary()->SetFooterKind(skNone);
    f.grid->LayoutChanged();
    EXPECT_EQ(info()->FooterLayout()->Count(), 0);
}

// A footer summary whose text raises shows an empty cell; the error reaches
// the application's handler once, after layout and paint, not inside them.
TEST_F(TableJobList, AFailingFooterSummaryIsReportedOnceAfterThePaint)
{
    TvlGridColumn* fps = f.columns[JobListFixture::colFPS];
    fps->DataBinding()->SetValueType(TvlIntegerValueType::Instance()->TypeCaption());
    f.view->DataController()->SetValue(f.AddJob(QStringLiteral("clip.avi"), String(), String()), JobListFixture::colFPS,
                                       Variant(25));
    f.view->OptionsView()->SetFooter(true);
    fps->Summary()->SetFooterKind(skSum);
    TvlDataSummaryItem* sum = f.view->DataController()->Summary()->FooterSummaryItems()->GetItem(0);
    // The handler holds this flag by reference, so the first layout can succeed and later ones
    // fail with the same handler in place.
    bool fail = false;
    sum->OnGetText = TvlDataSummaryItemGetTextEvent::FromFunction([&](TvlDataSummaryItem*, const Variant&, bool, String&) {
        if (fail)
            throw Exception(QStringLiteral("bad format"));
    });
    std::vector<String> errors;
    // The application's handler is replaced by one that collects the messages, which shows both
    // how many errors arrive and when.
    App->OnException = TExceptionEvent::FromFunction([&](TObject*, const Exception& E) { errors.push_back(E.Message()); });
    f.grid->LayoutChanged();
    auto cellText = [&] { return static_cast<TvlGridFooterCellViewInfo*>(info()->FooterLayout()->Items(0))->Text; };
    ASSERT_EQ(info()->FooterLayout()->Count(), 1);
    // This text shows that the summary works before the failure is switched on, so the empty cell
    // later is due to the exception.
    ASSERT_EQ(cellText(), QStringLiteral("25.00"));
    fail = true;
    // Two rounds of layout and paint give the handler several chances to throw; a report for each
    // failure would leave more than one message.
    for (int i = 0; i < 2; ++i) {
        f.grid->LayoutChanged();
        render();
    }
    EXPECT_TRUE(cellText().isEmpty());
    EXPECT_TRUE(errors.empty());  // nothing inside layout or paint
    // The report waits in the event queue, and handling the events delivers it.
    QApplication::processEvents();
    EXPECT_EQ(errors, std::vector<String>{QStringLiteral("bad format")});
    // The layout goes on: the footer still has its cell.
    EXPECT_EQ(info()->FooterLayout()->Count(), 1);
}

}  // namespace
