// The table view's customization form and its columns list box.
#include "ui/grid/vlGridCustomTableViewDragAndDrop.h"
#include "ui/grid/vlGridStrs.h"
#include "ui/grid/vlGridTableViewCustomization.h"
#include "ui/grid/vlGridTableViewController.h"
#include "ui/grid/vlGridTableViewHitTests.h"
#include "ui/grid/vlGridTableViewInfo.h"

// Returns the address of a creating function for the columns list box. The template arguments
// after the two classes are the types of its constructor's parameters.
TvlCustomGridItemsListBoxClass TvlGridTableCustomizationForm::GetItemsListBoxClass() const
{
    return &vlGridCreate<TvlGridTableColumnsListBox, TvlCustomGridItemsListBox, TComponent*, TvlCustomGridView*>;
}

String TvlGridTableCustomizationForm::GetItemsPageCaption() const
{
    return LoadResString(svlGridCustomizationFormColumnsPageCaption);
}

int TvlGridTableItemsListBox::CalcItemHeight()
{
    // Leaves the header border and 2 more pixels above and below the text. A border of 2 and a
    // text height of 15 give 2 * (2 + 2) + 15 = 23. "Qq" is measured because it has both a tall
    // letter and a descender.
    return 2 * (GridView()->GetLookAndFeelPainter()->HeaderBorderWidth() + 2) +
           TextHeightForFont(Font(), String::fromLatin1("Qq"));
}

bool TvlGridTableItemsListBox::ShowEndEllipsis() const
{
    return static_cast<TvlGridTableView*>(GridView())->OptionsView()->HeaderEndEllipsis();
}

// Paints an item with the header painter, so that it looks like the column header it stands for.
void TvlGridTableItemsListBox::DrawItem(TvlCanvas* ACanvas, const TRect& R, bool ASelected, int AIndex)
{
    TvlLookAndFeelPainterClass painter = GridView()->GetLookAndFeelPainter();
    const int border = painter->HeaderBorderWidth();
    TRect text = R;
    // Negative amounts shrink the rectangle. With a border of 2, the text area loses 4 pixels on
    // the left and right and 2 at the top and bottom.
    InflateRect(text, -(border + 2), -border);
    painter->DrawHeader(ACanvas, R, text, TvlBorders(), vlBordersAll, ASelected ? vlbsHot : vlbsNormal, taLeftJustify,
                        vaCenter, false, ShowEndEllipsis(), Items()->Strings(AIndex), Font(),
                        painter->DefaultHeaderTextColor(), painter->DefaultHeaderColor());
    if (ASelected) {
        TRect inner = R;
        InflateRect(inner, -border, -border);
        // Drawn over the finished header but inside its border, which therefore stays visible.
        painter->DrawHeaderPressed(ACanvas, inner);
    }
}

std::unique_ptr<TvlCustomGridHitTest> TvlGridTableColumnsListBox::GetDragAndDropHitTest()
{
    auto* column = dynamic_cast<TvlGridColumn*>(SelectedItem());
    // Null both when nothing is selected and when the selected item is not a grid column; there is
    // then nothing to drag.
    if (column == nullptr)
        return nullptr;
    // Builds a header hit by hand, since the drag starts in the list box and not over a header in
    // the view. The point -1, -1 is no real position, and the container kind tells where the
    // column comes from.
    auto hitTest = vlGridHitTest<TvlGridColumnHeaderHitTest>(TPoint{-1, -1});
    hitTest->View = GridView();
    hitTest->TargetColumn = column;
    hitTest->TargetContainerKind = gckCustomizationForm;
    return hitTest;
}

// ---- the table controller's form -------------------------------------------------------------

TvlCustomGridCustomizationFormClass TvlGridTableController::GetCustomizationFormClass() const
{
    return &vlGridCreate<TvlGridTableCustomizationForm, TvlCustomGridCustomizationForm, TvlCustomGridController*>;
}

// Keeps the form from covering the column headers. The inherited method adjusts the bounds first,
// and this override then has the last word on the top edge.
void TvlGridTableController::CheckCustomizationFormBounds(TRect& R)
{
    TvlCustomGridTableController::CheckCustomizationFormBounds(R);
    auto* viewInfo = dynamic_cast<TvlGridTableViewInfo*>(GridView()->ViewInfo());
    // Without a site or a header layout there is no header position to compare with, and the
    // inherited bounds stand.
    if (viewInfo == nullptr || viewInfo->Site() == nullptr || viewInfo->HeaderLayout() == nullptr)
        return;
    const TPoint p = viewInfo->Site()->ClientToScreen(viewInfo->HeaderLayout()->Bounds.BottomRight());
    // Both values are screen coordinates. With the header ending at 140 and the form's top at 100,
    // the form moves down by 40 and keeps its size and its sideways position. A form that already
    // starts at 140 or lower stays put.
    if (R.Top < p.Y)
        OffsetRect(R, 0, p.Y - R.Top);
}
