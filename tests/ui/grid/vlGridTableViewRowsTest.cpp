// The keys of a group row: arrows, numpad *, + and - expand and collapse
// it, and with groups always expanded every one of them passes through.
#include <gtest/gtest.h>

#include "JobListFixture.h"

using gridtest::JobListFixture;

namespace {

constexpr uint16_t vkLeft = 37, vkRight = 39, vkMultiply = 106, vkAdd = 107, vkSubtract = 109;

// Jobs grouped by file size, then by total time: "1 MB" holds two time
// groups of one job each, "2 MB" one.
struct NestedGroups : JobListFixture {
    NestedGroups()
    {
        AddJob(QStringLiteral("a.avi"), QStringLiteral("00:00:10"), QStringLiteral("1 MB"));
        AddJob(QStringLiteral("b.avi"), QStringLiteral("00:00:20"), QStringLiteral("1 MB"));
        AddJob(QStringLiteral("c.avi"), QStringLiteral("00:00:10"), QStringLiteral("2 MB"));
        columns[colFileSize]->SetGroupIndex(0);
        columns[colTotalTime]->SetGroupIndex(1);
    }
    TvlGridViewData* data() const { return view->ViewData(); }
    TvlCustomGridRecord* first() const { return data()->Records(0); }
    void alwaysExpanded()
    {
        TvlDataControllerOptions options = view->DataController()->Options();
        options.Include(dcoGroupsAlwaysExpanded);
        view->DataController()->SetOptions(options);
    }
};

TEST(vlGridGroupRowKeys, ExpandCollapseOrPassThrough)
{
    struct Case {
        const char* name;
        uint16_t key;
        bool expandedBefore;
        bool consumed;
        int rows;  // rows shown afterwards
    } cases[] = {
        {"right expands one level", vkRight, false, true, 4},
        {"right on an expanded row passes", vkRight, true, false, 4},
        {"left collapses", vkLeft, true, true, 2},
        {"left on a collapsed row passes", vkLeft, false, false, 2},
        {"numpad * expands every nested group", vkMultiply, false, true, 6},
        {"numpad + expands one level", vkAdd, false, true, 4},
        {"numpad - collapses", vkSubtract, true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NestedGroups f;
        ASSERT_EQ(f.data()->RecordCount(), 2);
        if (c.expandedBefore)
            f.first()->Expand(false);
        ASSERT_EQ(f.first()->GetExpanded(), c.expandedBefore);
        uint16_t key = c.key;
        f.first()->KeyDown(key, TShiftState{});
        EXPECT_EQ(key, c.consumed ? 0 : c.key);
        EXPECT_EQ(f.data()->RecordCount(), c.rows);
        EXPECT_EQ(f.first()->GetExpanded(), c.rows > 2);
    }
}

TEST(vlGridGroupRowKeys, WithGroupsAlwaysExpandedEveryKeyPassesThrough)
{
    NestedGroups f;
    f.alwaysExpanded();
    ASSERT_EQ(f.data()->RecordCount(), 8);  // both sizes, their times and jobs
    for (const uint16_t code : {vkLeft, vkRight, vkMultiply, vkAdd, vkSubtract}) {
        for (int row : {0, 1}) {
            uint16_t key = code;
            f.data()->Records(row)->KeyDown(key, TShiftState{});
            EXPECT_EQ(key, code) << "key " << code << " on row " << row;
            EXPECT_EQ(f.data()->RecordCount(), 8) << "key " << code << " on row " << row;
        }
    }
}

}  // namespace
