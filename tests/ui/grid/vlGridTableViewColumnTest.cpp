// Grid columns: fixed widths, footer alignments, grouping by the user,
// best fit over the records, and the column's styles and options.
#include <gtest/gtest.h>

#include "JobListFixture.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TypInfo.h"
#include "TableViewRecorder.h"

using namespace gridtest;

namespace {

using Kinds = std::vector<TvlViewChangeKind>;

using ColumnFixture = EditorFixture;

// Fixing a width changes what MinWidth reports but does not lose the stored minimum. While the
// column is fixed, a width of 5 is accepted and reported as the minimum too; once sizing is
// allowed again, the minimum is back at 20.
TEST(GridColumn, AFixedColumnKeepsItsWidthAndReportsItAsTheMinimum)
{
    ColumnFixture f;
    TvlGridColumn* status = f.addColumn("Status");
    EXPECT_TRUE(status->CanHorzSize());
    status->Options()->SetHorzSizing(false);
    EXPECT_EQ(f.view->kinds, (Kinds{vckLayout}));
    EXPECT_FALSE(status->CanHorzSize());
    EXPECT_TRUE(status->IsWidthFixed());
    status->SetWidth(5);  // no minimum for a fixed width
    EXPECT_EQ(status->Width(), 5);
    EXPECT_EQ(status->MinWidth(), 5);
    status->Options()->SetHorzSizing(true);
    EXPECT_EQ(status->MinWidth(), 20);

    // The view can forbid sizing of every column.
    f.view->OptionsCustomize()->SetColumnHorzSizing(false);
    // The column's own option is on again here, so the refusal comes from the view alone. Both
    // must allow sizing for CanHorzSize() to be true.
    EXPECT_FALSE(status->CanHorzSize());
    // A width forced by the user is held while it is set, then released.
    status->ForceWidth(90);
    // The forced width gets through although the view forbids sizing, and the column is not left
    // fixed by it.
    EXPECT_EQ(status->Width(), 90);
    EXPECT_FALSE(status->IsWidthFixed());
}

TEST(GridColumn, FooterAlignmentsFollowTheProviderUntilSet)
{
    ColumnFixture f;
    TvlGridColumn* size = f.addColumn("Size");
    EXPECT_EQ(size->FooterAlignmentHorz(), taLeftJustify);
    // Setting the value the column already reports does not count as setting it: nothing becomes
    // stored and no change is reported. The single vckLayout below comes from the switch to
    // taRightJustify.
    size->SetFooterAlignmentHorz(taLeftJustify);
    EXPECT_FALSE(size->IsFooterAlignmentHorzStored());
    size->SetFooterAlignmentHorz(taRightJustify);
    EXPECT_TRUE(size->IsFooterAlignmentHorzStored());
    EXPECT_EQ(f.view->kinds, (Kinds{vckLayout}));
    size->SetGroupSummaryAlignment(taCenter);
    EXPECT_EQ(size->GetGroupSummaryAlignment(), taCenter);
    EXPECT_EQ(size->HeaderGlyphAlignmentVert(), vaCenter);
}

TEST(GridColumn, GroupingByTheUserHidesAndShowsAsTheOptionsSay)
{
    ColumnFixture f;
    TvlGridColumn* name = f.addColumn("Name");
    TvlGridColumn* kind = f.addColumn("Kind");
    EXPECT_FALSE(kind->ChangeGroupIndexByUser(0));  // an editor that cannot sort cannot group
    // Both columns share one repository item, whose editor can sort. Without it the grouping calls
    // below would be refused like the one above.
    name->SetRepositoryItem(f.repositoryItem());
    kind->SetRepositoryItem(name->RepositoryItem());

    // Index 0 is the first grouping level and -1 means not grouped. Grouping hides the column, and
    // ungrouping shows it again because it was visible before.
    EXPECT_TRUE(kind->ChangeGroupIndexByUser(0));
    EXPECT_EQ(kind->GroupIndex(), 0);
    EXPECT_FALSE(kind->Visible());
    EXPECT_TRUE(kind->ChangeGroupIndexByUser(-1));
    EXPECT_EQ(kind->GroupIndex(), -1);
    EXPECT_TRUE(kind->Visible());

    // A column hidden before grouping stays hidden after it.
    kind->SetVisible(false);
    kind->ChangeGroupIndexByUser(0);
    kind->ChangeGroupIndexByUser(-1);
    EXPECT_FALSE(kind->Visible());

    // Without hiding on grouping the column stays where it is.
    kind->SetVisible(true);
    // This stops hiding as a column is grouped. The column was made visible first, so its staying
    // visible can be seen.
    f.view->OptionsCustomize()->SetColumnHidingOnGrouping(false);
    kind->ChangeGroupIndexByUser(0);
    EXPECT_TRUE(kind->Visible());

    // Switching GroupBySorting ungroups and unsorts the view.
    name->SetSortOrder(soAscending);
    f.view->OptionsCustomize()->SetGroupBySorting(true);
    EXPECT_EQ(kind->GroupIndex(), -1);
    EXPECT_EQ(name->SortOrder(), soNone);
}

TEST(GridColumn, BestFitMeasuresTheRecordsFromTheTop)
{
    ColumnFixture f;
    TvlGridColumn* name = f.addColumn("Name");
    name->SetRepositoryItem(f.repositoryItem());
    const char* texts[] = {"abcd", "a much longer name of a job", "cd"};
    // The records hold 4, 27 and 2 characters, and the widest is not the first. Measuring them all
    // and measuring one record therefore give different widths.
    f.view->DataController()->SetRecordCount(3);
    for (int i = 0; i < 3; ++i)
        f.view->DataController()->SetValue(i, 0, Variant(QString::fromLatin1(texts[i])));

    const int all = name->CalculateBestFitWidth();
    f.view->OptionsBehavior()->SetBestFitMaxRecordCount(1);
    const int first = name->CalculateBestFitWidth();
    // The widest text, 2 pixels, and the cell's right grid line.
    EXPECT_EQ(all, 7 * 27 + 2 + 1);
    // With a limit of one record, "abcd" alone is measured: 7 * 4 + 2 + 1 = 31. The full run gives
    // 7 * 27 + 2 + 1 = 192, at 7 pixels a character.
    EXPECT_EQ(first, 7 * 4 + 2 + 1);
    // The maximum is set one below the measured 31, so the result of 30 can only come from the
    // limit. ApplyBestFit must respect the same limit.
    name->SetBestFitMaxWidth(first - 1);
    EXPECT_EQ(name->GetBestFitWidth(), first - 1);

    name->ApplyBestFit();
    EXPECT_EQ(name->Width(), first - 1);
    EXPECT_EQ(name->CellStyleUseCount(), 0);  // the measuring style is given back
}

TEST(GridColumn, OptionsAndStylesReportTheirChangesThroughTheColumn)
{
    ColumnFixture f;
    TvlGridColumn* column = f.addColumn("Name");
    struct Case {
        const char* name;
        std::function<void()> set;
        Kinds kinds;
    };
    // The cases run in this order on one column and their effects add up, which the copy at the
    // end relies on. An empty list means the view must record no change at all.
    const std::vector<Case> cases = {
        {"CellMerging", [&] { column->Options()->SetCellMerging(true); }, {vckLayout}},
        {"GroupFooters", [&] { column->Options()->SetGroupFooters(false); }, {vckSize}},
        {"ShowCaption", [&] { column->Options()->SetShowCaption(false); }, {vckSize}},
        {"Filtering", [&] { column->Options()->SetFiltering(false); }, {vckLayout}},
        {"FilteringPopup", [&] { column->Options()->SetFilteringPopup(false); }, {vckSize}},
        {"Moving", [&] { column->Options()->SetMoving(false); }, {vckProperty}},
        {"SortByDisplayText refreshes only", [&] { column->Options()->SetSortByDisplayText(isbtOff); }, {}},
        {"IgnoreTimeForFiltering refreshes only", [&] { column->Options()->SetIgnoreTimeForFiltering(false); }, {}},
        {"BestFitMaxWidth -3", [&] { column->SetBestFitMaxWidth(-3); }, {}},
        {"HeaderGlyphAlignmentHorz", [&] { column->SetHeaderGlyphAlignmentHorz(taRightJustify); }, {vckLayout}},
        {"header style event", [&] {
             column->Styles()->SetOnGetHeaderStyle(
                 TvlGridGetHeaderStyleEvent::FromFunction([](TvlGridTableView*, TvlGridColumn*, TvlStyle*&) {}));
         }, {vckProperty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is cleared before each case, so the comparison covers that setter alone,
        // including how many changes it reports and in what order.
        f.view->kinds.clear();
        c.set();
        EXPECT_EQ(f.view->kinds, c.kinds);
    }
    TvlGridColumn* copy = f.addColumn("Copy");
    // The copied values are ones the cases above changed on the source. A case removed from the
    // table can therefore break these checks.
    copy->Options()->Assign(column->Options());
    EXPECT_TRUE(copy->Options()->CellMerging());
    EXPECT_FALSE(copy->Options()->GroupFooters());
    EXPECT_FALSE(copy->Options()->ShowCaption());
    EXPECT_EQ(copy->Options()->SortByDisplayText(), isbtOff);
}

// A handler set on a column, on its style set or on the view's style set is
// reported once as a property change of the view, which hands it on to the
// view's clones.
TEST(GridColumn, SettingAnEventOfAColumnOrOfTheStylesReportsAPropertyChange)
{
    ColumnFixture f;
    TvlGridColumn* column = f.addColumn("Name");
    TvlGridColumnStyles* own = column->Styles();
    TvlGridTableViewStyles* table = f.view->Styles();
    // A generic lambda that accepts any arguments and returns nothing fits the signatures of all
    // the events below, so one handler serves the whole table.
    const auto any = [](auto&&...) {};
    const std::vector<std::pair<const char*, std::function<void()>>> setters = {
        {"column OnCompareRowValuesForCellMerging",
         [&] { column->SetOnCompareRowValuesForCellMerging(TvlGridColumnCompareRowValuesEvent::FromFunction(any)); }},
        {"column OnCompareValuesForCellMerging",
         [&] { column->SetOnCompareValuesForCellMerging(TvlGridColumnCompareValuesEvent::FromFunction(any)); }},
        {"column OnCustomDrawFooterCell",
         [&] { column->SetOnCustomDrawFooterCell(TvlGridColumnCustomDrawHeaderEvent::FromFunction(any)); }},
        {"column OnCustomDrawGroupSummaryCell",
         [&] { column->SetOnCustomDrawGroupSummaryCell(TvlGridGroupSummaryCellCustomDrawEvent::FromFunction(any)); }},
        {"column OnCustomDrawHeader",
         [&] { column->SetOnCustomDrawHeader(TvlGridColumnCustomDrawHeaderEvent::FromFunction(any)); }},
        {"column OnHeaderClick", [&] { column->SetOnHeaderClick(TNotifyEvent::FromFunction(any)); }},
        {"column styles OnGetFooterStyleEx",
         [&] { own->SetOnGetFooterStyleEx(TvlGridGetFooterStyleExEvent::FromFunction(any)); }},
        {"view styles OnGetFooterStyle", [&] { table->SetOnGetFooterStyle(TvlGridGetCellStyleEvent::FromFunction(any)); }},
        {"view styles OnGetFooterStyleEx",
         [&] { table->SetOnGetFooterStyleEx(TvlGridGetFooterStyleExEvent::FromFunction(any)); }},
        {"view styles OnGetFooterSummaryStyle",
         [&] { table->SetOnGetFooterSummaryStyle(TvlGridGetFooterSummaryStyleEvent::FromFunction(any)); }},
        {"view styles OnGetGroupStyle", [&] { table->SetOnGetGroupStyle(TvlGridGetGroupStyleEvent::FromFunction(any)); }},
        {"view styles OnGetGroupSummaryStyle",
         [&] { table->SetOnGetGroupSummaryStyle(TvlGridGetGroupSummaryStyleEvent::FromFunction(any)); }},
        {"view styles OnGetHeaderStyle", [&] { table->SetOnGetHeaderStyle(TvlGridGetHeaderStyleEvent::FromFunction(any)); }},
        {"view styles OnGetPreviewStyle", [&] { table->SetOnGetPreviewStyle(TvlGridGetCellStyleEvent::FromFunction(any)); }},
    };
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        f.view->kinds.clear();
        set();
        // The list must hold exactly one entry. A setter that reports twice fails just like one
        // that stays silent.
        EXPECT_EQ(f.view->kinds, (Kinds{vckProperty}));
    }
}

}  // namespace

// A stored form makes its columns and style sheets through the classes the
// table view's unit registers, and a column's published values (its
// editor's class and settings, its binding's value type and its options
// among them) come back as they were stored.
TEST(GridColumn, ColumnsAndStyleSheetsStreamThroughTheirRegisteredClasses)
{
    ColumnFixture f;
    // The values set here are mostly unlike the defaults, so a property that is not written or not
    // read shows up as a difference in the target. Nested objects are covered too: options, data
    // binding and the editor's properties.
    TvlGridColumn* source = f.addColumn("Size");
    source->SetTag(7);
    source->SetAlternateCaption(QStringLiteral("File size"));
    source->SetWidth(90);
    source->SetHeaderAlignmentHorz(taRightJustify);
    source->SetFooterAlignmentHorz(taCenter);
    source->SetHeaderGlyphAlignmentVert(vaTop);
    source->SetVisibleForCustomization(false);
    source->Options()->SetMoving(false);
    source->Options()->SetCellMerging(true);
    source->DataBinding()->SetValueType(QStringLiteral("Integer"));
    source->SetPropertiesClassName(QStringLiteral("TvlTextEditProperties"));
    ASSERT_NE(source->Properties(), nullptr);
    source->Properties()->SetReadOnly(true);
    TMemoryStream stream;
    WriteComponent(&stream, source);

    // The class is found by name and built by its factory, the way a stored form makes its
    // components, with the form as owner. No constructor is called here directly.
    const TClassInfo* columnClass = GetClass(QStringLiteral("TvlGridColumn"));
    ASSERT_EQ(columnClass, &TvlGridColumn::StaticClassInfo());
    auto* target = dynamic_cast<TvlGridColumn*>(GetClassFactory(columnClass)(&f.form));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Owner(), &f.form);
    // The factory gives the column an owner but no view, so it joins the view before its values
    // are read.
    f.view->AddItem(target);
    // Writing left the position at the end of the stream. Without going back to the start there
    // would be nothing to read.
    stream.SetPosition(0);
    ReadComponent(&stream, target);
    EXPECT_EQ(target->Tag(), 7);
    EXPECT_EQ(target->Caption(), QStringLiteral("Size"));
    EXPECT_EQ(target->AlternateCaption(), QStringLiteral("File size"));
    EXPECT_EQ(target->Width(), 90);
    EXPECT_EQ(target->HeaderAlignmentHorz(), taRightJustify);
    EXPECT_EQ(target->FooterAlignmentHorz(), taCenter);
    EXPECT_TRUE(target->IsFooterAlignmentHorzStored());
    EXPECT_EQ(target->HeaderGlyphAlignmentVert(), vaTop);
    EXPECT_FALSE(target->VisibleForCustomization());
    EXPECT_FALSE(target->Options()->Moving());
    EXPECT_TRUE(target->Options()->CellMerging());
    // Sorting was not touched on the source, so this checks that options left alone stay on while
    // Moving is turned off beside them.
    EXPECT_TRUE(target->Options()->Sorting());
    EXPECT_EQ(target->DataBinding()->ValueType(), QStringLiteral("Integer"));
    ASSERT_NE(target->Properties(), nullptr);
    EXPECT_EQ(target->Properties()->ClassName(), QStringLiteral("TvlTextEditProperties"));
    EXPECT_TRUE(target->Properties()->ReadOnly());

    // A column left at its defaults stores none of them.
    TMemoryStream plain;
    WriteComponent(&plain, f.addColumn("Plain"));
    TvlGridColumn* fresh = f.addColumn("Other");
    // The width of 33 acts as a marker. The stream of the plain column holds a caption but no
    // width, so reading it changes "Other" to "Plain" and leaves 33 alone.
    fresh->SetWidth(33);
    plain.SetPosition(0);
    ReadComponent(&plain, fresh);
    EXPECT_EQ(fresh->Caption(), QStringLiteral("Plain"));
    EXPECT_EQ(fresh->Width(), 33);
    EXPECT_TRUE(fresh->Options()->Moving());

    const TClassInfo* sheetClass = GetClass(QStringLiteral("TvlGridTableViewStyleSheet"));
    ASSERT_EQ(sheetClass, &TvlGridTableViewStyleSheet::StaticClassInfo());
    auto* sheet = dynamic_cast<TvlGridTableViewStyleSheet*>(GetClassFactory(sheetClass)(&f.form));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->Owner(), &f.form);
    EXPECT_NE(sheet->Styles(), nullptr);
}

// Values a stored form may hold that a column cannot take: enumerations out
// of range are refused and leave the column as it was; indexes and widths
// beyond what the view has are brought into range.
TEST(GridColumn, StoredValuesOutOfRangeAreRefusedOrBroughtIntoRange)
{
    ColumnFixture f;
    TvlGridColumn* a = f.addColumn("A");
    // The second column exists for the index checks at the end: with two columns, a group or sort
    // index can be -1, 0 or 1.
    f.addColumn("B");
    for (const char* name : {"HeaderAlignmentHorz", "HeaderGlyphAlignmentVert", "SortOrder", "DateTimeGrouping"}) {
        SCOPED_TRACE(name);
        const int64_t before = GetOrdProp(a, QString::fromLatin1(name));
        // 77 lies above the range of the four enumerations and -1 below it. The value read
        // beforehand must still be there after both refusals.
        EXPECT_ANY_THROW(SetOrdProp(a, QString::fromLatin1(name), 77));
        EXPECT_ANY_THROW(SetOrdProp(a, QString::fromLatin1(name), -1));
        EXPECT_EQ(GetOrdProp(a, QString::fromLatin1(name)), before);
    }
    SetOrdProp(a, QStringLiteral("BestFitMaxWidth"), -3);
    EXPECT_EQ(a->BestFitMaxWidth(), 0);
    // For the two widths the test fixes the rule and not the number: the minimum is never
    // negative, and the width is never below the minimum.
    SetOrdProp(a, QStringLiteral("MinWidth"), -5);
    EXPECT_GE(a->MinWidth(), 0);
    SetOrdProp(a, QStringLiteral("Width"), -5);
    EXPECT_GE(a->Width(), a->MinWidth());
    for (const char* name : {"GroupIndex", "SortIndex"}) {
        SCOPED_TRACE(name);
        // Unlike the enumerations, an index that is too large is accepted and brought into range.
        // 1000 must end up below 2, the number of columns, or at -1 for none.
        SetOrdProp(a, QString::fromLatin1(name), 1000);
        const int64_t index = GetOrdProp(a, QString::fromLatin1(name));
        EXPECT_GE(index, -1);
        EXPECT_LT(index, 2);
    }
}
