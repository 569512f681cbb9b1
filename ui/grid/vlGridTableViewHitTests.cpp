// The table view's hit tests: what they copy and what a press on them starts.
#include "ui/grid/vlGridTableViewHitTests.h"

#include "ui/grid/vlGridTableViewController.h"

// Copies hit tests and turns a press on them into a drag. Assign runs the parent's copy first and
// then casts the source, so a source of a less specific class leaves the extra fields as they
// were. The drag functions return a factory to be run with a view, or null when there is nothing
// to drag. The header takes its factory from the view's controller, while the two sizing edges
// make theirs here.
void TvlCustomGridColumnHitTest::Assign(const TvlCustomGridHitTest* Source)
{
    TvlCustomGridViewHitTest::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlCustomGridColumnHitTest*>(Source)) {
        TargetColumn = source->TargetColumn;
        TargetContainerKind = source->TargetContainerKind;
    }
}

void TvlGridFooterCellHitTest::Assign(const TvlCustomGridHitTest* Source)
{
    TvlCustomGridColumnHitTest::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlGridFooterCellHitTest*>(Source))
        TargetSummaryItem = source->TargetSummaryItem;
}

void TvlGridRowIndicatorHitTest::Assign(const TvlCustomGridHitTest* Source)
{
    TvlGridRecordHitTest::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlGridRowIndicatorHitTest*>(Source))
        SelectsMultiple = source->SelectsMultiple;
}

void TvlGridGroupSummaryHitTest::Assign(const TvlCustomGridHitTest* Source)
{
    TvlGridRecordHitTest::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlGridGroupSummaryHitTest*>(Source))
        TargetSummaryItem = source->TargetSummaryItem;
}

TvlGridDragAndDropObjectClass TvlGridColumnHeaderHitTest::DragAndDropObjectClass() const
{
    // A press on a header that cannot move starts nothing.
    if (TargetColumn == nullptr || !TargetColumn->CanMove() || View == nullptr)
        return nullptr;
    // The class of the moving object belongs to the controller. A view whose controller is of
    // another class gives null, the same answer as for a column that cannot move.
    const auto* controller = dynamic_cast<const TvlGridTableController*>(View->Controller());
    return controller != nullptr ? controller->GetColumnHeaderMovingObjectClass() : nullptr;
}

TvlGridDragAndDropObjectClass TvlGridColumnHeaderHorzSizingEdgeHitTest::DragAndDropObjectClass() const
{
    return [](TvlCustomGridView* AGridView) -> std::unique_ptr<TvlCustomGridDragAndDropObject> {
        return std::make_unique<TvlGridColumnHorzSizingObject>(AGridView);
    };
}

TvlGridDragAndDropObjectClass TvlGridRowSizingEdgeHitTest::DragAndDropObjectClass() const
{
    return [](TvlCustomGridView* AGridView) -> std::unique_ptr<TvlCustomGridDragAndDropObject> {
        return std::make_unique<TvlGridRowSizingObject>(AGridView);
    };
}
