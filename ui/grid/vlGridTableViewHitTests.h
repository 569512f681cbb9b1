// vlGridTableViewHitTests.h - what lies at a point of a table view beyond
// records and cells: column headers and their sizing edges, the header and
// group-by box areas, footers, the indicator and its row items, row sizing
// edges and level indents. The layout object at the point fills them.
#pragma once
#include "ui/grid/vlGridCustomTableViewDragAndDrop.h"

class TvlDataSummaryItem;

// A hit test on something that belongs to a column.
class TvlCustomGridColumnHitTest : public TvlCustomGridViewHitTest, public IvlGridColumnHitTest {
public:
    String ClassName() const override { return String::fromLatin1("TvlCustomGridColumnHitTest"); }
    TvlGridColumn* TargetColumn = nullptr;  // not owned
    // The container the point is in: 2 the header, 3 the group-by box, 4 a
    // footer.
    int TargetContainerKind = -1;
    void Assign(const TvlCustomGridHitTest* Source) override;
    TvlGridColumn* HitColumn() const override { return TargetColumn; }
};

#define VL_GRID_TABLE_HIT_TEST(Name, Parent, Code) \
    class Name : public Parent {                   \
    public:                                        \
        VL_GRID_HIT_TEST_CLASS(Name, Code)         \
    };

VL_GRID_TABLE_HIT_TEST(TvlGridGroupByBoxHitTest, TvlCustomGridViewHitTest, 201)

// A press on a movable header starts moving the column.
class TvlGridColumnHeaderHitTest : public TvlCustomGridColumnHitTest {
public:
    VL_GRID_HIT_TEST_CLASS(TvlGridColumnHeaderHitTest, 202)
    TvlGridDragAndDropObjectClass DragAndDropObjectClass() const override;
};

class TvlGridColumnHeaderHorzSizingEdgeHitTest : public TvlCustomGridColumnHitTest {
public:
    VL_GRID_HIT_TEST_CLASS(TvlGridColumnHeaderHorzSizingEdgeHitTest, 203)
    TCursor Cursor() const override { return crGridColumnSizing; }
    TvlGridDragAndDropObjectClass DragAndDropObjectClass() const override;
};

VL_GRID_TABLE_HIT_TEST(TvlGridColumnHeaderFilterButtonHitTest, TvlCustomGridColumnHitTest, 204)
VL_GRID_TABLE_HIT_TEST(TvlGridFooterHitTest, TvlCustomGridViewHitTest, 205)

class TvlGridFooterCellHitTest : public TvlCustomGridColumnHitTest {
public:
    VL_GRID_HIT_TEST_CLASS(TvlGridFooterCellHitTest, 206)
    TvlDataSummaryItem* TargetSummaryItem = nullptr;  // not owned; none under a column without summary
    void Assign(const TvlCustomGridHitTest* Source) override;
};

VL_GRID_TABLE_HIT_TEST(TvlGridGroupFooterHitTest, TvlGridFooterHitTest, 207)
VL_GRID_TABLE_HIT_TEST(TvlGridGroupFooterCellHitTest, TvlGridFooterCellHitTest, 208)

class TvlGridRowIndicatorHitTest : public TvlGridRecordHitTest {
public:
    VL_GRID_HIT_TEST_CLASS(TvlGridRowIndicatorHitTest, 209)
    // The view selects several rows, so a press here selects rows.
    bool SelectsMultiple = false;
    void Assign(const TvlCustomGridHitTest* Source) override;
    TCursor Cursor() const override { return SelectsMultiple ? crGridSelectRow : crDefault; }
};

class TvlGridRowSizingEdgeHitTest : public TvlGridRecordHitTest {
public:
    VL_GRID_HIT_TEST_CLASS(TvlGridRowSizingEdgeHitTest, 210)
    TCursor Cursor() const override { return crGridRowSizing; }
    TvlGridDragAndDropObjectClass DragAndDropObjectClass() const override;
};

VL_GRID_TABLE_HIT_TEST(TvlGridIndicatorHitTest, TvlCustomGridViewHitTest, 211)
VL_GRID_TABLE_HIT_TEST(TvlGridIndicatorHeaderHitTest, TvlGridIndicatorHitTest, 212)

// The indent before a nested row's data: a press here leaves the row alone.
class TvlGridRowLevelIndentHitTest : public TvlGridRecordHitTest {
public:
    VL_GRID_HIT_TEST_CLASS(TvlGridRowLevelIndentHitTest, 213)
    bool ActsOnRecord() const override { return false; }
};

VL_GRID_TABLE_HIT_TEST(TvlGridHeaderHitTest, TvlCustomGridViewHitTest, 214)

class TvlGridGroupSummaryHitTest : public TvlGridRecordHitTest {
public:
    VL_GRID_HIT_TEST_CLASS(TvlGridGroupSummaryHitTest, 215)
    TvlDataSummaryItem* TargetSummaryItem = nullptr;  // not owned
    void Assign(const TvlCustomGridHitTest* Source) override;
};

// The preview section of a data row.
VL_GRID_TABLE_HIT_TEST(TvlGridPreviewHitTest, TvlGridRecordCellHitTest, 231)

#undef VL_GRID_TABLE_HIT_TEST
