// vlGridTableViewOptions.cpp - the table view's option objects: the table's
// own parts, cell multi-selection, row heights with their minimum, the
// special rows and the preview.
#include "platform/graphics/Color.h"
#include "platform/rtl/FlagScope.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridStrs.h"
#include "ui/grid/vlGridTableView.h"
#include "ui/grid/vlGridTableViewSummary.h"

namespace {

// Keeps the table view's options and styles and tells the view what a change of them calls for.
// Most setters hand field and value to vlGridSetOption with a change kind: vckProperty, vckLayout
// or vckSize. Options with wider effects, such as grouping by sorting, the preview column and the
// special rows' visibility, act on the view themselves. The option objects copy through their
// setters, so ranges and reports hold for copied values too. The styles let event handlers choose
// a style, then resolve it over the defaults from DefaultViewParams, where some entries build on
// others.
TvlGridTableOptionsView::TRowHeightHook minDataRowHeightHook = nullptr;
// Both hooks are shared by all table views and get the view as their argument. While a hook is
// null, only negative heights are corrected.
TvlGridTableOptionsView::TRowHeightHook minGroupRowHeightHook = nullptr;

}  // namespace

// ---- background bitmaps ----------------------------------------------------------------------

int TvlGridTableBackgroundBitmaps::GetBitmapStyleIndex(int Index) const
{
    // Indexes 3 to 8 belong to this class and the rest go to the base class. The same range stands
    // in Assign, so a further bitmap has to be added in both places.
    switch (Index) {
    case 3:
        return TvlGridTableViewStyles::vsFooter;
    case 4:
        return TvlGridTableViewStyles::vsHeader;
    case 5:
        return TvlGridTableViewStyles::vsGroup;
    case 6:
        return TvlGridTableViewStyles::vsGroupByBox;
    case 7:
        return TvlGridTableViewStyles::vsIndicator;
    case 8:
        return TvlGridTableViewStyles::vsPreview;
    default:
        return TvlCustomGridTableBackgroundBitmaps::GetBitmapStyleIndex(Index);
    }
}

void TvlGridTableBackgroundBitmaps::Assign(const TPersistent* Source)
{
    // The base class is called whatever the source's type, so a source that is only a base object
    // still hands over the bitmaps the two have in common.
    if (const auto* source = dynamic_cast<const TvlGridTableBackgroundBitmaps*>(Source))
        assignBitmaps(source, 3, 8);
    TvlCustomGridTableBackgroundBitmaps::Assign(Source);
}

// ---- behaviour ------------------------------------------------------------------------------------

void TvlGridTableOptionsBehavior::SetColumnHeaderHints(bool Value) { vlGridSetOption(this, FColumnHeaderHints, Value, vckProperty); }
void TvlGridTableOptionsBehavior::SetCopyPreviewToClipboard(bool Value)
{
    vlGridSetOption(this, FCopyPreviewToClipboard, Value, vckProperty);
}
void TvlGridTableOptionsBehavior::SetExpandMasterRowOnDblClick(bool Value)
{
    vlGridSetOption(this, FExpandMasterRowOnDblClick, Value, vckProperty);
}

void TvlGridTableOptionsBehavior::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlGridTableOptionsBehavior*>(Source)) {
        SetColumnHeaderHints(source->ColumnHeaderHints());
        SetCopyPreviewToClipboard(source->CopyPreviewToClipboard());
        SetExpandMasterRowOnDblClick(source->ExpandMasterRowOnDblClick());
    }
    TvlCustomGridTableOptionsBehavior::Assign(Source);
}

// ---- filtering ------------------------------------------------------------------------------------

bool TvlGridTableFiltering::ReadOlderProperty(const String& AName, const Variant& AValue)
{
    // Property names from older stored forms are led to the item popup, where the values live now.
    // True tells the reader that the value was taken; names not known here are passed to the base
    // class. The comparison is case-sensitive.
    if (AName == QLatin1String("ColumnPopupDropDownWidth"))
        ItemPopup()->SetDropDownWidth(AValue.AsInteger());
    else if (AName == QLatin1String("ColumnPopupMaxDropDownItemCount"))
        ItemPopup()->SetMaxDropDownItemCount(AValue.AsInteger());
    else
        return TvlCustomGridTableFiltering::ReadOlderProperty(AName, AValue);
    return true;
}

// ---- customize ------------------------------------------------------------------------------------

void TvlGridTableOptionsCustomize::SetColumnHidingOnGrouping(bool Value)
{
    vlGridSetOption(this, FColumnHidingOnGrouping, Value, vckProperty);
}
// Reported as a layout change, unlike the row sizing options below, which change only the
// property.
void TvlGridTableOptionsCustomize::SetColumnHorzSizing(bool Value) { vlGridSetOption(this, FColumnHorzSizing, Value, vckLayout); }
void TvlGridTableOptionsCustomize::SetDataRowSizing(bool Value) { vlGridSetOption(this, FDataRowSizing, Value, vckProperty); }
void TvlGridTableOptionsCustomize::SetGroupRowSizing(bool Value) { vlGridSetOption(this, FGroupRowSizing, Value, vckProperty); }

void TvlGridTableOptionsCustomize::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlGridTableOptionsCustomize*>(Source)) {
        SetColumnHidingOnGrouping(source->ColumnHidingOnGrouping());
        SetColumnHorzSizing(source->ColumnHorzSizing());
        SetDataRowSizing(source->DataRowSizing());
        // If the value differs, this step also ungroups the receiving view and clears its sorting.
        // Groups or a sort order that should last must be set after the options are assigned.
        SetGroupBySorting(source->GroupBySorting());
        SetGroupRowSizing(source->GroupRowSizing());
    }
    TvlCustomGridTableOptionsCustomize::Assign(Source);
}

// ---- selection ------------------------------------------------------------------------------------

void TvlGridTableOptionsSelection::SetCellMultiSelect(bool Value)
{
    if (FCellMultiSelect == Value)
        return;
    FCellMultiSelect = Value;
    SetCellSelect(true);
    // The base class's setters are named outright here, past the guards below, which are meant for
    // changes that come from outside.
    TvlCustomGridTableOptionsSelection::SetInvertSelect(!Value);
    TvlCustomGridTableOptionsSelection::SetMultiSelect(Value);
    Changed(vckProperty);
}

// While cell multi-selection is on, cell selection cannot be switched off; the request is dropped
// without an error. Switching it on passes.
void TvlGridTableOptionsSelection::SetCellSelect(bool Value)
{
    if (FCellMultiSelect && !Value)
        return;
    TvlCustomGridTableOptionsSelection::SetCellSelect(Value);
}

// The guard works the other way round from its neighbours: cell multi-selection holds this option
// at false, so it is true that is refused.
void TvlGridTableOptionsSelection::SetInvertSelect(bool Value)
{
    if (FCellMultiSelect && Value)
        return;
    TvlCustomGridTableOptionsSelection::SetInvertSelect(Value);
}

void TvlGridTableOptionsSelection::SetMultiSelect(bool Value)
{
    if (FCellMultiSelect && !Value)
        return;
    TvlCustomGridTableOptionsSelection::SetMultiSelect(Value);
}

// Under cell multi-selection the value follows from that option and need not be stored: reading
// CellMultiSelect back sets it again. The same holds for multi-select below.
bool TvlGridTableOptionsSelection::IsInvertSelectStored() const
{
    return !FCellMultiSelect && TvlCustomGridTableOptionsSelection::IsInvertSelectStored();
}

bool TvlGridTableOptionsSelection::IsMultiSelectStored() const
{
    return !FCellMultiSelect && TvlCustomGridTableOptionsSelection::IsMultiSelectStored();
}

void TvlGridTableOptionsSelection::Assign(const TPersistent* Source)
{
    // The mode comes before the base class's part because changing it overwrites the dependent
    // options. Done last, it would wipe out values just copied, such as a multi-select that is on
    // while cell multi-selection is off.
    if (const auto* source = dynamic_cast<const TvlGridTableOptionsSelection*>(Source))
        SetCellMultiSelect(source->CellMultiSelect());
    TvlCustomGridTableOptionsSelection::Assign(Source);
}

// ---- view ---------------------------------------------------------------------------------------

void TvlGridTableOptionsView::SetMinDataRowHeightHook(TRowHeightHook AHook) { minDataRowHeightHook = AHook; }
void TvlGridTableOptionsView::SetMinGroupRowHeightHook(TRowHeightHook AHook) { minGroupRowHeightHook = AHook; }

// Zero is let through without asking the hook, so it remains a value of its own and is not raised
// to the minimum. With a hook that returns 18: -5 becomes 0, 0 stays 0, 10 becomes 18 and 25 stays
// 25.
void TvlGridTableOptionsView::CheckDataRowHeight(int& AValue) const
{
    if (AValue < 0)
        AValue = 0;
    else if (AValue > 0 && minDataRowHeightHook != nullptr)
        AValue = std::max(AValue, minDataRowHeightHook(GridView()));
}

// The same rule as for data rows, but with the group rows' own hook, so the two minimums can
// differ.
void TvlGridTableOptionsView::CheckGroupRowHeight(int& AValue) const
{
    if (AValue < 0)
        AValue = 0;
    else if (AValue > 0 && minGroupRowHeightHook != nullptr)
        AValue = std::max(AValue, minGroupRowHeightHook(GridView()));
}

void TvlGridTableOptionsView::SetColumnAutoWidth(bool Value) { vlGridSetOption(this, FColumnAutoWidth, Value, vckSize); }

// There is no form designer to tell that the value was corrected; the
// stored value is what a caller reads back.
void TvlGridTableOptionsView::SetDataRowHeight(int Value)
{
    CheckDataRowHeight(Value);
    vlGridSetOption(this, FDataRowHeight, Value, vckSize);
}

void TvlGridTableOptionsView::SetExpandButtonsForEmptyDetails(bool Value)
{
    vlGridSetOption(this, FExpandButtonsForEmptyDetails, Value, vckLayout);
}

// Gives the value in effect, not the stored one: buttons for empty details count only if the
// view's level also shows tabs for empty details. With the option on and those tabs off the answer
// is false. A view without a level goes by the stored value alone.
bool TvlGridTableOptionsView::ExpandButtonsForEmptyDetails() const
{
    const TvlGridLevel* level = TvlCustomGridOptions::GridView()->Level();
    return FExpandButtonsForEmptyDetails && (level == nullptr || level->Options()->TabsForEmptyDetails());
}

void TvlGridTableOptionsView::SetFooter(bool Value) { vlGridSetOption(this, FFooter, Value, vckSize); }
void TvlGridTableOptionsView::SetFooterAutoHeight(bool Value) { vlGridSetOption(this, FFooterAutoHeight, Value, vckSize); }
void TvlGridTableOptionsView::SetFooterMultiSummaries(bool Value) { vlGridSetOption(this, FFooterMultiSummaries, Value, vckSize); }
// A colour moves nothing, so this reports a layout change where the options around it that alter
// measurements report a size change.
void TvlGridTableOptionsView::SetGridLineColor(TColor Value) { vlGridSetOption(this, FGridLineColor, Value, vckLayout); }
void TvlGridTableOptionsView::SetGridLines(TvlGridLines Value) { vlGridSetOption(this, FGridLines, Value, vckSize); }
void TvlGridTableOptionsView::SetGroupByBox(bool Value) { vlGridSetOption(this, FGroupByBox, Value, vckSize); }
void TvlGridTableOptionsView::SetGroupFooterMultiSummaries(bool Value)
{
    vlGridSetOption(this, FGroupFooterMultiSummaries, Value, vckSize);
}
void TvlGridTableOptionsView::SetGroupFooters(TvlGridGroupFootersMode Value) { vlGridSetOption(this, FGroupFooters, Value, vckSize); }

void TvlGridTableOptionsView::SetGroupRowHeight(int Value)
{
    CheckGroupRowHeight(Value);
    vlGridSetOption(this, FGroupRowHeight, Value, vckSize);
}

void TvlGridTableOptionsView::SetGroupRowStyle(TvlGridGroupRowStyle Value) { vlGridSetOption(this, FGroupRowStyle, Value, vckSize); }
void TvlGridTableOptionsView::SetGroupSummaryLayout(TvlGridGroupSummaryLayout Value)
{
    vlGridSetOption(this, FGroupSummaryLayout, Value, vckSize);
}
void TvlGridTableOptionsView::SetHeader(bool Value) { vlGridSetOption(this, FHeader, Value, vckSize); }
// The value is corrected before vlGridSetOption compares it with the field, so an input that
// corrects to the present height is no change.
void TvlGridTableOptionsView::SetHeaderHeight(int Value) { vlGridSetOption(this, FHeaderHeight, vlGridNotNegative(Value), vckSize); }
void TvlGridTableOptionsView::SetIndicator(bool Value) { vlGridSetOption(this, FIndicator, Value, vckSize); }
void TvlGridTableOptionsView::SetIndicatorWidth(int Value) { vlGridSetOption(this, FIndicatorWidth, vlGridNotNegative(Value), vckSize); }
void TvlGridTableOptionsView::SetRowSeparatorColor(TColor Value) { vlGridSetOption(this, FRowSeparatorColor, Value, vckLayout); }
void TvlGridTableOptionsView::SetRowSeparatorWidth(int Value) { vlGridSetOption(this, FRowSeparatorWidth, vlGridNotNegative(Value), vckSize); }

// The default colour is looked up at each call and not stored, so it follows the look and feel
// when that changes. Assign copies the plain field, which keeps a default a default in the copy.
TColor TvlGridTableOptionsView::GetGridLineColor() const
{
    return FGridLineColor == clDefault ? GetLookAndFeelPainter()->DefaultGridLineColor() : FGridLineColor;
}

TColor TvlGridTableOptionsView::GetRowSeparatorColor() const
{
    return FRowSeparatorColor == clDefault ? GetLookAndFeelPainter()->DefaultRecordSeparatorColor() : FRowSeparatorColor;
}

// These properties once belonged to the view options and now go to the new item row's own object.
// They pass through its setters, so the limits there apply to old data as well: a stored separator
// width of 1 arrives as 2.
bool TvlGridTableOptionsView::ReadOlderProperty(const String& AName, const Variant& AValue)
{
    TvlGridNewItemRowOptions* newItemRow = newItemRowOf();
    if (AName == QLatin1String("NewItemRow"))
        newItemRow->SetVisible(AValue.AsBoolean());
    else if (AName == QLatin1String("NewItemRowInfoText"))
        newItemRow->SetInfoText(AValue.AsString());
    else if (AName == QLatin1String("NewItemRowSeparatorColor")) {
        TColor color = clDefault;
        // A colour may be stored as a name or as a number. A name that IdentToColor does not know
        // raises a read error and leaves the present colour as it was.
        if (VarIsStr(AValue)) {
            if (!IdentToColor(AValue.AsString(), color))
                throw EReadError(LoadResString(RtlConsts::SInvalidPropertyValue));
        } else
            color = TColor(AValue.AsInteger());
        newItemRow->SetSeparatorColor(color);
    } else if (AName == QLatin1String("NewItemRowSeparatorWidth"))
        newItemRow->SetSeparatorWidth(AValue.AsInteger());
    else
        return false;
    return true;
}

void TvlGridTableOptionsView::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlGridTableOptionsView*>(Source)) {
        SetColumnAutoWidth(source->ColumnAutoWidth());
        // The height passes the check again, so the hook is asked for the receiving view and the
        // copy may end up taller than the source's value.
        SetDataRowHeight(source->DataRowHeight());
        SetExpandButtonsForEmptyDetails(source->ExpandButtonsForEmptyDetails());
        SetFooter(source->Footer());
        SetFooterAutoHeight(source->FooterAutoHeight());
        SetFooterMultiSummaries(source->FooterMultiSummaries());
        SetGridLineColor(source->GridLineColor());
        SetGridLines(source->GridLines());
        SetGroupByBox(source->GroupByBox());
        SetGroupFooterMultiSummaries(source->GroupFooterMultiSummaries());
        SetGroupFooters(source->GroupFooters());
        SetGroupRowHeight(source->GroupRowHeight());
        SetGroupRowStyle(source->GroupRowStyle());
        SetGroupSummaryLayout(source->GroupSummaryLayout());
        SetHeader(source->Header());
        SetHeaderHeight(source->HeaderHeight());
        SetIndicator(source->Indicator());
        SetIndicatorWidth(source->IndicatorWidth());
        SetRowSeparatorColor(source->RowSeparatorColor());
        SetRowSeparatorWidth(source->RowSeparatorWidth());
    }
    TvlCustomGridTableOptionsView::Assign(Source);
}

// ---- special rows ---------------------------------------------------------------------------------

String TvlGridSpecialRowOptions::InfoText() const { return FIsInfoTextAssigned ? FInfoText : GetDefaultInfoText(); }

void TvlGridSpecialRowOptions::SetInfoText(const String& Value)
{
    // Equal text alone is not enough to stop. If the default has since become the same as the text
    // once assigned, the flag no longer fits, and the call goes on to clear it.
    if (Value == InfoText() && FIsInfoTextAssigned == (Value != GetDefaultInfoText()))
        return;
    // Text equal to the default is not kept. The row then shows whatever GetDefaultInfoText
    // returns at the time, and goes along when that changes.
    FIsInfoTextAssigned = Value != GetDefaultInfoText();
    FInfoText = FIsInfoTextAssigned ? Value : String();
    Changed(vckLayout);
}

void TvlGridSpecialRowOptions::SetSeparatorColor(TColor Value) { vlGridSetOption(this, FSeparatorColor, Value, vckLayout); }
// The separator is at least 2 wide: 0 and 1 are both stored as 2, so it cannot be hidden by its
// width.
void TvlGridSpecialRowOptions::SetSeparatorWidth(int Value) { vlGridSetOption(this, FSeparatorWidth, std::max(Value, 2), vckSize); }

void TvlGridSpecialRowOptions::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    // The field is set before VisibleChanged runs because the new item row's version reads
    // Visible() and passes it on. What else has to happen differs between the special rows, hence
    // the virtual call.
    FVisible = Value;
    VisibleChanged();
}

TColor TvlGridSpecialRowOptions::GetSeparatorColor() const
{
    return FSeparatorColor == clDefault ? GetDefaultSeparatorColor() : FSeparatorColor;
}

TColor TvlGridSpecialRowOptions::GetDefaultSeparatorColor() const { return GetLookAndFeelPainter()->DefaultHeaderColor(); }

void TvlGridSpecialRowOptions::Assign(const TPersistent* Source)
{
    TvlCustomGridOptions::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlGridSpecialRowOptions*>(Source)) {
        SetInfoText(source->InfoText());
        SetSeparatorColor(source->SeparatorColor());
        SetSeparatorWidth(source->SeparatorWidth());
        // Visibility comes last, so a row that appears through the copy has its text, colour and
        // separator width in place already.
        SetVisible(source->Visible());
    }
}

String TvlGridNewItemRowOptions::GetDefaultInfoText() const { return LoadResString(svlGridNewItemRowInfoText); }

String TvlGridFilterRowOptions::GetDefaultInfoText() const { return LoadResString(svlGridFilterRowInfoText); }

void TvlGridFilterRowOptions::SetApplyChanges(TvlGridFilterRowApplyChangesMode Value)
{
    vlGridSetOption(this, FApplyChanges, Value, vckProperty);
}

void TvlGridFilterRowOptions::Assign(const TPersistent* Source)
{
    TvlGridSpecialRowOptions::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlGridFilterRowOptions*>(Source))
        SetApplyChanges(source->ApplyChanges());
}

// ---- preview --------------------------------------------------------------------------------------

// A change of the preview relays the rows out only while it shows.
void TvlGridPreview::SetAutoHeight(bool Value) { vlGridSetOption(this, FAutoHeight, Value, FVisible ? vckSize : vckProperty); }
void TvlGridPreview::SetLeftIndent(int Value)
{
    vlGridSetOption(this, FLeftIndent, vlGridNotNegative(Value), FVisible ? vckSize : vckProperty);
}
void TvlGridPreview::SetMaxLineCount(int Value)
{
    vlGridSetOption(this, FMaxLineCount, vlGridNotNegative(Value), FVisible ? vckSize : vckProperty);
}
void TvlGridPreview::SetPlace(TvlGridPreviewPlace Value) { vlGridSetOption(this, FPlace, Value, FVisible ? vckSize : vckProperty); }
void TvlGridPreview::SetRightIndent(int Value)
{
    vlGridSetOption(this, FRightIndent, vlGridNotNegative(Value), FVisible ? vckSize : vckProperty);
}

// Always a size change, unlike the other preview options: showing and hiding the preview both
// alter the row heights.
void TvlGridPreview::SetVisible(bool Value) { vlGridSetOption(this, FVisible, Value, vckSize); }

void TvlGridPreview::Notification(TComponent* AComponent, TOperation Operation)
{
    TvlCustomGridOptions::Notification(AComponent, Operation);
    // The preview only refers to its column. When the column is removed the pointer must be
    // dropped here, or it would be left dangling.
    if (Operation == opRemove && FColumn != nullptr && static_cast<TComponent*>(FColumn) == AComponent)
        SetColumn(nullptr);
}

// ---- the view's side ------------------------------------------------------------------------------

TvlGridTableView* TvlGridTableOptionsCustomize::GridView() const
{
    // The cast is unchecked, as in the other GridView methods here: these option objects must only
    // be created for a table view.
    return static_cast<TvlGridTableView*>(TvlCustomGridOptions::GridView());
}

void TvlGridTableOptionsCustomize::SetGroupBySorting(bool Value)
{
    if (FGroupBySorting == Value)
        return;
    // The new rule is set before the groups and the sorting are cleared, so whatever reacts to the
    // clearing sees it already.
    FGroupBySorting = Value;
    // Either way the view starts without groups and without a sort order:
    // what was sorted under one rule would mean something else under the other.
    TvlGridTableView* view = GridView();
    view->BeginUpdate();
    try {
        // Runs downwards because each SetGroupIndex(-1) takes a column out of the grouping list.
        // With three grouped columns it visits 2, 1 and 0; running upwards, the second would slip
        // to index 0 and be skipped.
        for (int i = view->GetGroupingItemCount() - 1; i >= 0; --i) {
            TvlCustomGridTableItem* item = view->GetGroupingItem(i);
            item->SetGroupIndex(-1);
            // A grouped column may be hidden among the headers. Once ungrouped it would show
            // nowhere, so it is made visible again.
            item->SetVisible(true);
        }
        view->DataController()->ClearSorting(false);
    } catch (...) {
        // Some columns may be ungrouped by now, so the update is ended, not cancelled, before the
        // exception goes on.
        view->EndUpdate();
        throw;
    }
    view->EndUpdate();
    Changed(vckProperty);
}

TvlGridTableView* TvlGridTableOptionsView::GridView() const
{
    return static_cast<TvlGridTableView*>(TvlCustomGridOptions::GridView());
}

TvlGridNewItemRowOptions* TvlGridTableOptionsView::newItemRowOf() const { return GridView()->NewItemRow(); }

TvlGridTableView* TvlGridSpecialRowOptions::GridView() const
{
    return static_cast<TvlGridTableView*>(TvlCustomGridOptions::GridView());
}

void TvlGridNewItemRowOptions::VisibleChanged()
{
    TvlGridTableView* view = GridView();
    // Either object may be missing, and then its step is left out. The record comes first, so it
    // matches the option by the time the data controller is told to use the row for editing.
    if (view->ViewData() != nullptr)
        view->ViewData()->CheckNewItemRecord();
    if (view->DataController() != nullptr)
        view->DataController()->SetUseNewItemRowForEditing(Visible());
}

void TvlGridFilterRowOptions::VisibleChanged()
{
    // The view data is brought up to date before the size change is reported, so the layout that
    // follows finds the filter row in its new state.
    if (auto* viewData = dynamic_cast<TvlGridViewData*>(GridView()->ViewData()))
        viewData->CheckFilterRow();
    Changed(vckSize);
}

TvlGridTableView* TvlGridPreview::GridView() const { return static_cast<TvlGridTableView*>(TvlCustomGridOptions::GridView()); }

void TvlGridPreview::SetColumn(TvlGridColumn* Value)
{
    // A column of another view counts as none: it is not refused, but clears the column set so
    // far.
    if (Value != nullptr && Value->GridView() != GridView())
        Value = nullptr;
    if (FColumn == Value)
        return;
    TvlGridColumn* previous = FColumn;
    // The field changes before the columns are told, so that what they work out in answer rests on
    // the new preview column.
    FColumn = Value;
    TvlGridTableView* view = GridView();
    view->BeginUpdate();
    try {
        // Both ends of the change are told: the previous column, which returns to the ordinary
        // ones, and the new one, which leaves them. Either is null when the preview gains its
        // first column or loses its last. The update lock joins both into one layout.
        for (TvlGridColumn* column : {previous, Value}) {
            if (column == nullptr)
                continue;
            column->VisibleChanged();
            view->ItemVisibilityChanged(column, column->GetActuallyVisible());
            column->VisibleForCustomizationChanged();
        }
    } catch (...) {
        view->EndUpdate();
        throw;
    }
    view->EndUpdate();
}

void TvlGridPreview::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlGridPreview*>(Source)) {
        SetAutoHeight(source->AutoHeight());
        // The column of this view with the source column's ID: a clone of a
        // pattern finds its own copy the same way.
        TvlGridColumn* column = nullptr;
        // If this view has no column with that ID, the result stays null and the preview loses its
        // column.
        if (source->Column() != nullptr)
            column = dynamic_cast<TvlGridColumn*>(GridView()->GetItemByID(source->Column()->ID()));
        SetColumn(column);
        SetLeftIndent(source->LeftIndent());
        SetMaxLineCount(source->MaxLineCount());
        SetPlace(source->Place());
        SetRightIndent(source->RightIndent());
        // Visibility comes last to save work. A preview still hidden reports the settings above as
        // mere property changes, and only this step then asks for a new size.
        SetVisible(source->Visible());
    }
    TvlCustomGridOptions::Assign(Source);
}

// ---- styles ---------------------------------------------------------------------------------------

TvlGridTableView* TvlGridTableViewStyles::GridView() const { return static_cast<TvlGridTableView*>(GetGridView()); }

void TvlGridTableViewStyles::DefaultViewParams(int Index, TObject* AData, TvlViewParams& AParams)
{
    // The base class fills in the parameters first. Its values stand where no view is present, as
    // in a style sheet, and for the indexes not handled below.
    TvlCustomGridTableViewStyles::DefaultViewParams(Index, AData, AParams);
    TvlGridTableView* view = GridView();
    if (view == nullptr)
        return;
    const TvlLookAndFeelPainterClass painter = view->GetLookAndFeelPainter();
    // What AData holds depends on the index: a record for most, a footer cell position or a group
    // summary info for the two sorted summaries. For those, or for null, record is null, and the
    // cases below allow for that.
    auto* record = dynamic_cast<TvlCustomGridRecord*>(AData);
    switch (Index) {
    case vsFilterRowInfoText:
    case vsNewItemRowInfoText:
        GetContentParams(record, nullptr, AParams);
        AParams.TextColor = clGrayText;
        break;
    case vsFooter:
        AParams.Color = painter->DefaultFooterColor();
        AParams.TextColor = painter->DefaultFooterTextColor();
        break;
    case vsGroup:
        // The base class must be named here. This class's own version sends group rows to
        // GetGroupParams, which resolves vsGroup and would come back to this case without end.
        TvlCustomGridTableViewStyles::GetRecordContentParams(record, nullptr, AParams);
        if (view->OptionsView()->GroupRowStyle() == grsOffice11) {
            AParams.Color = painter->DefaultGroupPanelColorA(record != nullptr);
            AParams.TextColor = painter->DefaultGroupPanelColorB();
        } else {
            AParams.Color = painter->DefaultGroupColor();
            AParams.TextColor = painter->DefaultGroupTextColor();
        }
        break;
    case vsGroupByBox:
        AParams.Color = painter->DefaultGroupByBoxColorA();
        AParams.TextColor = painter->DefaultGroupByBoxColorB();
        break;
    case vsGroupFooterSortedSummary:
        // The sorted look lies over the cell's ordinary footer look, so that one is worked out
        // first. Without a cell position the general footer serves.
        if (const auto* cell = dynamic_cast<const TvlGridRowFooterCellPos*>(AData))
            cell->Column->Styles()->GetFooterParams(cell->Row, cell->FooterGroupLevel, cell->SummaryItem, AParams);
        else
            GetFooterParams(nullptr, nullptr, -1, nullptr, AParams);
        break;
    case vsGroupSortedSummary:
        // The defaults form a chain: a sorted group summary starts from the plain group summary,
        // which in turn starts from the look of the group row. A change to vsGroup thus shows
        // through in both unless they set values of their own.
        if (const auto* info = dynamic_cast<const TvlGridGroupSummaryInfo*>(AData))
            GetGroupSummaryParams(info->Row, info->SummaryItem, AParams);
        else
            GetGroupSummaryParams(nullptr, nullptr, AParams);
        break;
    case vsGroupSummary:
        GetRecordContentParams(record, nullptr, AParams);
        break;
    case vsHeader:
    case vsIndicator:
        AParams.Color = painter->DefaultHeaderColor();
        AParams.TextColor = painter->DefaultHeaderTextColor();
        break;
    case vsPreview:
        // Named outright for the same reason as under vsGroup: the override hands the preview
        // column to GetPreviewParams, which resolves vsPreview again.
        TvlCustomGridTableViewStyles::GetContentParams(record, view->Preview()->Column(), AParams);
        AParams.TextColor = painter->DefaultPreviewTextColor();
        break;
    default:
        break;
    }
}

// Clones of the view take a new handler through the change report.
#define VL_TABLE_STYLES_EVENT_SETTER(Name, Type)           \
    void TvlGridTableViewStyles::Set##Name(const Type& Value) \
    {                                                      \
        F##Name = Value;                                   \
        if (TvlGridTableView* view = GridView())           \
            view->Changed(vckProperty);                    \
    }

// Each line expands to one setter. It does not compare with the handler set before, so setting the
// same one again is reported too; without a view the handler is only stored.
VL_TABLE_STYLES_EVENT_SETTER(OnGetFooterStyle, TvlGridGetCellStyleEvent)
VL_TABLE_STYLES_EVENT_SETTER(OnGetFooterStyleEx, TvlGridGetFooterStyleExEvent)
VL_TABLE_STYLES_EVENT_SETTER(OnGetFooterSummaryStyle, TvlGridGetFooterSummaryStyleEvent)
VL_TABLE_STYLES_EVENT_SETTER(OnGetGroupStyle, TvlGridGetGroupStyleEvent)
VL_TABLE_STYLES_EVENT_SETTER(OnGetGroupSummaryStyle, TvlGridGetGroupSummaryStyleEvent)
VL_TABLE_STYLES_EVENT_SETTER(OnGetHeaderStyle, TvlGridGetHeaderStyleEvent)
VL_TABLE_STYLES_EVENT_SETTER(OnGetPreviewStyle, TvlGridGetCellStyleEvent)

#undef VL_TABLE_STYLES_EVENT_SETTER

void TvlGridTableViewStyles::GetFooterCellParams(TvlCustomGridRow* ARow, TvlGridColumn* AColumn, int AFooterGroupLevel,
                                                 TvlDataSummaryItem* ASummaryItem, TvlViewParams& AParams)
{
    // The sorted style is for group footers alone, never for level -1. The cell position lives on
    // the stack, so it is good only during the resolving; DefaultViewParams unpacks it there to
    // find the ordinary look.
    if (AFooterGroupLevel != -1 && ASummaryItem != nullptr && ASummaryItem->Sorted()) {
        TvlGridRowFooterCellPos cell(ARow, AColumn, AFooterGroupLevel, ASummaryItem);
        ResolveViewParams(vsGroupFooterSortedSummary, &cell, nullptr, AParams);
    } else {
        AColumn->Styles()->GetFooterParams(ARow, AFooterGroupLevel, ASummaryItem, AParams);
    }
}

void TvlGridTableViewStyles::GetFooterParams(TvlCustomGridRow* ARow, TvlGridColumn* AColumn, int AFooterGroupLevel,
                                             TvlDataSummaryItem* ASummaryItem, TvlViewParams& AParams)
{
    TvlStyle* style = nullptr;
    TvlGridTableView* view = GridView();
    // The handlers run from the general to the specific and share one style variable. A later one
    // sees the earlier choice and may replace it: if all three set a style, the summary handler's
    // is used.
    if (FOnGetFooterStyle.Assigned())
        FOnGetFooterStyle(view, ARow, AColumn, style);
    if (FOnGetFooterStyleEx.Assigned())
        FOnGetFooterStyleEx(view, ARow, AColumn, AFooterGroupLevel, style);
    if (ASummaryItem != nullptr && FOnGetFooterSummaryStyle.Assigned())
        FOnGetFooterSummaryStyle(view, ARow, AColumn, AFooterGroupLevel, ASummaryItem, style);
    ResolveViewParams(vsFooter, nullptr, style, AParams);
    // Set after the resolving, so the view's footer bitmap replaces one that came with the style.
    AParams.Bitmap = view->BackgroundBitmaps()->GetBitmap(3);
}

void TvlGridTableViewStyles::GetGroupParams(TvlCustomGridRecord* ARecord, int ALevel, TvlViewParams& AParams)
{
    TvlStyle* style = nullptr;
    // The record's own level takes precedence; ALevel is used only without a record. That is why
    // GetRecordContentParams can pass -1 for a group row.
    if (FOnGetGroupStyle.Assigned())
        FOnGetGroupStyle(GridView(), ARecord, ARecord != nullptr ? ARecord->Level() : ALevel, style);
    ResolveViewParams(vsGroup, ARecord, style, AParams);
}

void TvlGridTableViewStyles::GetGroupSummaryParams(TvlGridGroupRow* ARow, TvlDataSummaryItem* ASummaryItem, TvlViewParams& AParams)
{
    TvlStyle* style = nullptr;
    // The handler is asked only about a real row. DefaultViewParams calls this with nulls when it
    // has no summary info, and gets the bare defaults.
    if (ARow != nullptr && FOnGetGroupSummaryStyle.Assigned())
        FOnGetGroupSummaryStyle(GridView(), ARow, vlGridSummaryColumn(ASummaryItem), ASummaryItem, style);
    ResolveViewParams(vsGroupSummary, ARow, style, AParams);
}

void TvlGridTableViewStyles::GetGroupSummaryCellParams(TvlGridGroupRow* ARow, TvlDataSummaryItem* ASummaryItem,
                                                       TvlViewParams& AParams)
{
    TvlDataGroupSummaryItems* items = ARow != nullptr ? ARow->GroupSummaryItems() : nullptr;
    // The flag is up while the sorted style is being resolved. A call that comes back here in the
    // meantime takes the ordinary branches and does not start the same resolving again.
    if (!FProcessingGroupSortedSummary && ASummaryItem != nullptr && items != nullptr &&
        items->GetSortedSummaryItem() == ASummaryItem) {
        TFlagScope processing(FProcessingGroupSortedSummary);
        TvlGridGroupSummaryInfo info(ARow, ASummaryItem);
        ResolveViewParams(vsGroupSortedSummary, &info, nullptr, AParams);
    } else if (TvlGridColumn* column = vlGridSummaryColumn(ASummaryItem)) {
        column->Styles()->GetGroupSummaryParams(ARow, ASummaryItem, AParams);
    } else {
        GetGroupSummaryParams(ARow, ASummaryItem, AParams);
    }
}

void TvlGridTableViewStyles::GetCellContentParams(TvlCustomGridRecord* ARecord, TObject* AItem, TvlViewParams& AParams)
{
    // AItem can be more than a table item. One summary item asks for its own look, and the whole
    // collection stands for a summary cell that belongs to no single item, so null is passed on
    // for it.
    if (auto* summary = dynamic_cast<TvlDataSummaryItem*>(AItem))
        GetGroupSummaryCellParams(dynamic_cast<TvlGridGroupRow*>(ARecord), summary, AParams);
    else if (dynamic_cast<TvlDataSummaryItems*>(AItem) != nullptr)
        GetGroupSummaryCellParams(dynamic_cast<TvlGridGroupRow*>(ARecord), nullptr, AParams);
    else
        TvlCustomGridTableViewStyles::GetCellContentParams(ARecord, AItem, AParams);
}

void TvlGridTableViewStyles::GetGroupSummaryCellContentParams(TvlGridGroupRow* ARow, TvlDataSummaryItem* ASummaryItem,
                                                              TvlViewParams& AParams)
{
    TvlGridTableView* view = GridView();
    if (ARow != nullptr && view != nullptr && view->DrawRecordSelected(ARow)) {
        // A missing item is replaced by the row's whole collection. GetCellContentParams can then
        // still tell a group summary from an ordinary cell by the type of AItem.
        TObject* items = ASummaryItem != nullptr ? static_cast<TObject*>(ASummaryItem)
                                                 : static_cast<TObject*>(ARow->GroupSummaryItems());
        GetSelectionParams(ARow, items, AParams);
    } else {
        GetGroupSummaryCellParams(ARow, ASummaryItem, AParams);
    }
}

void TvlGridTableViewStyles::GetHeaderParams(TvlGridColumn* AColumn, TvlViewParams& AParams)
{
    TvlStyle* style = nullptr;
    if (FOnGetHeaderStyle.Assigned())
        FOnGetHeaderStyle(GridView(), AColumn, style);
    ResolveViewParams(vsHeader, nullptr, style, AParams);
}

void TvlGridTableViewStyles::GetPreviewParams(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem, TvlViewParams& AParams)
{
    TvlStyle* style = nullptr;
    if (FOnGetPreviewStyle.Assigned())
        FOnGetPreviewStyle(GridView(), ARecord, AItem, style);
    ResolveViewParams(vsPreview, ARecord, style, AParams);
}

void TvlGridTableViewStyles::GetContentParams(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem, TvlViewParams& AParams)
{
    TvlGridTableView* view = GridView();
    // The null test on AItem matters: without a preview column, a null item would equal the null
    // column and wrongly take the preview style.
    if (AItem != nullptr && view != nullptr && AItem == view->Preview()->Column())
        GetPreviewParams(ARecord, AItem, AParams);
    else
        TvlCustomGridTableViewStyles::GetContentParams(ARecord, AItem, AParams);
}

void TvlGridTableViewStyles::GetRecordContentParams(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem,
                                                    TvlViewParams& AParams)
{
    if (dynamic_cast<TvlGridGroupRow*>(ARecord) != nullptr)
        GetGroupParams(ARecord, -1, AParams);
    else
        TvlCustomGridTableViewStyles::GetRecordContentParams(ARecord, AItem, AParams);
}

void TvlGridTableViewStyles::Assign(const TPersistent* Source)
{
    TvlCustomGridTableViewStyles::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlGridTableViewStyles*>(Source)) {
        // The loop relies on the styles from vsFilterRowInfoText to vsHeader having consecutive
        // indexes. The three after it are copied by name, so a new style must fall inside that
        // range or get a line of its own.
        for (int i = vsFilterRowInfoText; i <= vsHeader; ++i)
            SetValue(i, source->GetValue(i));
        SetValue(vsIndicator, source->GetValue(vsIndicator));
        SetValue(vsNewItemRowInfoText, source->GetValue(vsNewItemRowInfoText));
        SetValue(vsPreview, source->GetValue(vsPreview));
        // The handlers are copied straight into the fields, without the setters' report to the
        // view for each one.
        FOnGetFooterStyle = source->FOnGetFooterStyle;
        FOnGetFooterStyleEx = source->FOnGetFooterStyleEx;
        FOnGetFooterSummaryStyle = source->FOnGetFooterSummaryStyle;
        FOnGetGroupStyle = source->FOnGetGroupStyle;
        FOnGetGroupSummaryStyle = source->FOnGetGroupSummaryStyle;
        FOnGetHeaderStyle = source->FOnGetHeaderStyle;
        FOnGetPreviewStyle = source->FOnGetPreviewStyle;
    }
}

// ---- style sheet ------------------------------------------------------------------------------------

TvlGridTableViewStyleSheet::TvlGridTableViewStyleSheet(TComponent* AOwner) : TvlCustomStyleSheet(AOwner) { recreateStyles(); }

// The sheet is the owner here, not a view, which is why methods of the styles test GridView() for
// null.
std::unique_ptr<TvlCustomStyles> TvlGridTableViewStyleSheet::CreateStyles() { return std::make_unique<TvlGridTableViewStyles>(this); }

TvlGridTableViewStyles* TvlGridTableViewStyleSheet::Styles() const
{
    // The cast holds because CreateStyles makes exactly this class; an override that makes another
    // styles class would break it.
    return static_cast<TvlGridTableViewStyles*>(TvlCustomStyleSheet::Styles());
}

// Copies the values into the sheet's own styles. The object passed in stays with the caller.
void TvlGridTableViewStyleSheet::SetStyles(const TvlGridTableViewStyles* Value) { Styles()->Assign(Value); }
