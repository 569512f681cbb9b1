// Grouping a date column by its date ranges: the records of one range form
// one group, ordered among the groups by the range and inside their group by
// their own dates.
#include <gtest/gtest.h>

#include "RecordLayoutFixture.h"
#include "platform/rtl/DateTime.h"
#include "ui/grid/vlGridCustomTableViewDateRanges.h"

using namespace gridtest;

namespace {

struct DateGrouping : RecordView {
    DateGrouping()
    {
        SetClockSource([] { return EncodeDate(2010, 4, 14); });  // a Wednesday
        column = columns[1];
        column->DataBinding()->SetValueTypeClass(TvlDateTimeValueType::Instance());
    }
    ~DateGrouping() override { SetClockSource({}); }
    void setDates(std::initializer_list<TDateTime> ADates)
    {
        TvlGridDataController* controller = view->DataController();
        for (const TDateTime date : ADates) {
            const int record = controller->AppendRecord();
            controller->SetValue(record, 0, Variant(QStringLiteral("clip%1.avi").arg(record)));
            controller->SetValue(record, 1, VarFromDateTime(date));
        }
    }
    void groupBy(TvlGridDateTimeGrouping AGrouping)
    {
        column->SetDateTimeGrouping(AGrouping);
        column->SetGroupIndex(0);
        view->DataController()->Groups()->FullExpand();
    }
    // Each group row as its text, then the record indexes of its data rows.
    std::vector<std::string> rows() const
    {
        std::vector<std::string> result;
        TvlGridDataController* controller = view->DataController();
        for (int row = 0; row < controller->GetRowCount(); ++row) {
            const TvlRowInfo info = controller->GetRowInfo(row);
            if (info.Level == 0) {
                String text;
                view->ViewData()->GetGroupDisplayText(info.RecordIndex, 1, text, dvpGrouping);
                result.push_back(text.toStdString());
            } else {
                result.back() += " " + std::to_string(info.RecordIndex);
            }
        }
        return result;
    }
    TvlGridColumn* column = nullptr;
};

TEST_F(DateGrouping, OneGroupPerRelativeRangeSortedByDateInside)
{
    // Yesterday lies inside this week: ordered by date alone, this week's
    // records would stand on both sides of it.
    setDates({EncodeDate(2010, 4, 16) + EncodeTime(10, 0, 0, 0), EncodeDate(2010, 4, 13),
              EncodeDate(2010, 4, 12) + EncodeTime(9, 0, 0, 0), EncodeDate(2010, 3, 2),
              EncodeDate(2010, 4, 16) + EncodeTime(8, 0, 0, 0)});
    groupBy(dtgRelativeToToday);
    // Inside its group a record keeps its date and time: 4 (08:00) before 0 (10:00).
    EXPECT_EQ(rows(), (std::vector<std::string>{"Last month 3", "This week 2 4 0", "Yesterday 1"}));

    column->SetGroupIndex(-1);
    column->SetSortOrder(soDescending);
    groupBy(dtgRelativeToToday);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Yesterday 1", "This week 0 4 2", "Last month 3"}));
}

TEST_F(DateGrouping, RangesAboveTheLastGroupedColumnKeepTheirGroups)
{
    setDates({EncodeDate(2010, 4, 16), EncodeDate(2010, 4, 13), EncodeDate(2010, 4, 12), EncodeDate(2010, 3, 2)});
    groupBy(dtgRelativeToToday);
    columns[0]->SetGroupIndex(1);  // each file its own group below the ranges
    view->DataController()->Groups()->FullExpand();
    TvlGridDataController* controller = view->DataController();
    std::vector<std::string> ranges;
    for (int row = 0; row < controller->GetRowCount(); ++row) {
        const TvlRowInfo info = controller->GetRowInfo(row);
        String text;
        if (info.Level == 0 && view->ViewData()->GetGroupDisplayText(info.RecordIndex, 1, text, dvpGrouping))
            ranges.push_back(text.toStdString());
    }
    EXPECT_EQ(ranges, (std::vector<std::string>{"Last month", "This week", "Yesterday"}));
}

TEST_F(DateGrouping, HoursOfDifferentDaysStayApartAndInOrder)
{
    // By time of day alone, 9:10 of the 12th would split the 9 o'clock of the 11th.
    const TDateTime day11 = EncodeDate(2010, 4, 11), day12 = EncodeDate(2010, 4, 12);
    setDates({day11 + EncodeTime(9, 20, 0, 0), day12 + EncodeTime(9, 10, 0, 0), day11 + EncodeTime(9, 5, 0, 0),
              day11 + EncodeTime(10, 0, 0, 0)});
    groupBy(dtgByHour);
    const std::vector<std::string> result = rows();
    ASSERT_EQ(result.size(), 3u);
    EXPECT_TRUE(result[0].ends_with(" 2 0")) << result[0];
    EXPECT_TRUE(result[1].ends_with(" 3")) << result[1];
    EXPECT_TRUE(result[2].ends_with(" 1")) << result[2];
}

}  // namespace
