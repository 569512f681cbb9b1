// Dates grouped by periods: a date column of the job list grouped relative
// to a fixed today gives one group row per period, named after it, with
// the period's value as the group value; dates outside every period group
// under their own date; plain grouping by date and time is left as it was.
#include <gtest/gtest.h>

#include <map>

#include "TableJobListFixture.h"
#include "platform/rtl/DateTime.h"
#include "ui/data/vlDataStorage.h"
#include "ui/data/vlDataUtils.h"
#include "ui/grid/vlGridCustomTableViewDateRanges.h"
#include "ui/grid/vlGridTableViewInfoGroupRows.h"

namespace {

using gridtest::JobListFixture;
using gridtest::TableJobList;

// Today is Wednesday 14 April 2010, 15:20.
struct DateGroups : TableJobList {
    DateGroups()
    {
        SetClockSource([] { return EncodeDate(2010, 4, 14) + EncodeTime(15, 20, 0, 0); });
        column = f.columns[JobListFixture::colTime];
        column->DataBinding()->SetValueType(TvlDateTimeValueType::Instance()->TypeCaption());
        const TDateTime dates[] = {
            EncodeDate(2010, 4, 13) + EncodeTime(10, 0, 0, 0),  // yesterday
            EncodeDate(2010, 4, 14) + EncodeTime(9, 0, 0, 0),   // today
            EncodeDate(2010, 4, 7) + EncodeTime(12, 0, 0, 0),   // last week
            EncodeDate(2010, 4, 13) + EncodeTime(18, 30, 0, 0), // yesterday again
            EncodeDate(2005, 1, 1),                             // in no period
        };
        for (const TDateTime date : dates) {
            const int record = f.AddJob(QStringLiteral("clip.avi"), String(), String());
            f.view->DataController()->SetValue(record, JobListFixture::colTime, VarFromDateTime(date));
        }
    }
    ~DateGroups() override { SetClockSource({}); }

    // Group caption -> the number of jobs below it.
    std::map<String, int> groups() const
    {
        f.view->DataController()->Groups()->FullExpand();
        f.grid->LayoutChanged();
        std::map<String, int> result;
        TvlCustomGridTableViewData* data = f.view->ViewData();
        String caption;
        for (int i = 0; i < data->RecordCount(); ++i) {
            if (auto* group = dynamic_cast<TvlGridGroupRow*>(data->Records(i)))
                caption = group->GetGroupCaptionText();
            else
                ++result[caption];
        }
        return result;
    }
    TvlGridGroupRow* groupRow(const String& ACaption) const
    {
        TvlCustomGridTableViewData* data = f.view->ViewData();
        for (int i = 0; i < data->RecordCount(); ++i)
            if (auto* group = dynamic_cast<TvlGridGroupRow*>(data->Records(i)); group != nullptr && group->GetGroupCaptionText() == ACaption)
                return group;
        return nullptr;
    }
    TvlGridColumn* column = nullptr;
};

TEST_F(DateGroups, RelativeGroupingNamesEachPeriodOnce)
{
    column->SetDateTimeGrouping(dtgRelativeToToday);
    column->SetGroupIndex(0);
    ASSERT_EQ(column->GroupingDateRanges()->Count(), 12);
    const String own = column->GetProperties()->GetDisplayText(VarFromDateTime(EncodeDate(2005, 1, 1)), true);
    const std::map<String, int> expected{
        {QStringLiteral("Current Time : Yesterday"), 2},
        {QStringLiteral("Current Time : Today"), 1},
        {QStringLiteral("Current Time : Last week"), 1},
        {QStringLiteral("Current Time : ") + own, 1},
    };
    EXPECT_EQ(groups(), expected);

    TvlGridGroupRow* yesterday = groupRow(QStringLiteral("Current Time : Yesterday"));
    ASSERT_NE(yesterday, nullptr);
    EXPECT_EQ(yesterday->GetDisplayText(JobListFixture::colTime), QStringLiteral("Yesterday"));
    // The group value is the period's, not the first job's date and time.
    EXPECT_EQ(VarCompare(yesterday->GetGroupValue(), VarFromDateTime(EncodeDate(2010, 4, 13))), 0);
    TvlGridGroupRow* outside = groupRow(QStringLiteral("Current Time : ") + own);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(VarCompare(outside->GetGroupValue(), VarFromDateTime(EncodeDate(2005, 1, 1))), 0);

    // Painted as such: the group row's cell carries the period's name.
    f.grid->LayoutChanged();
    bool found = false;
    for (int i = 0; i < rows()->ItemCount(); ++i)
        if (auto* row = dynamic_cast<TvlGridGroupRowViewInfo*>(rows()->GetItem(i)))
            found = found || row->GroupCell()->Text == QStringLiteral("Current Time : Today");
    EXPECT_TRUE(found);
}

TEST_F(DateGroups, GroupingByDateAndTimeKeepsEveryValue)
{
    column->SetGroupIndex(0);
    EXPECT_TRUE(column->GroupingDateRanges()->IsEmpty());
    EXPECT_EQ(groups().size(), 5u);
    // The view's setting reaches the column while it has none of its own.
    f.view->DateTimeHandling()->SetGrouping(dtgByDate);
    ASSERT_EQ(column->GroupingDateRanges()->Count(), 1);
    EXPECT_EQ(groups().size(), 4u);  // the two times of yesterday share their day
    column->SetDateTimeGrouping(dtgRelativeToToday);
    EXPECT_EQ(groups().size(), 4u);
    EXPECT_NE(groupRow(QStringLiteral("Current Time : Last week")), nullptr);
}

TEST_F(DateGroups, AnInitHandlerMayReplaceThePeriods)
{
    column->SetOnInitGroupingDateRanges(TvlGridInitDateRangesEvent::FromFunction(
        [](TvlCustomGridTableItem*, TvlGridDateRanges* ARanges) {
            ARanges->Clear();
            ARanges->Add<TvlGridYearRange>();
        }));
    EXPECT_TRUE(column->UpdateGroupingDateRanges());
    column->SetGroupIndex(0);
    ASSERT_EQ(column->GroupingDateRanges()->Count(), 1);
    const std::map<String, int> result = groups();
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result.at(QStringLiteral("Current Time : 2010")), 4);
}

}  // namespace
