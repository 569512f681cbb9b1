// vlGridTableViewColumn.cpp - the table view's column: its options and
// styles, footer and summary alignments, header glyph, fixed widths, and
// the rules that tie it to the preview and to grouping by the user.
#include "ui/grid/vlGridTableView.h"

#include "ui/editors/vlFilterControlUtils.h"
#include "ui/grid/vlGridTableViewController.h"
#include "ui/grid/vlGridTableViewInfo.h"
#include "ui/grid/vlGridTableViewInfoFooters.h"
#include "ui/grid/vlGridTableViewSummary.h"

// ---- options -----------------------------------------------------------------------------------

void TvlGridColumnOptions::SetCellMerging(bool Value) { vlGridSetOption(this, FCellMerging, Value, vckLayout); }
// This option reports a size change, while cell merging and horizontal sizing report a layout
// change; keep the kinds apart when adding an option.
void TvlGridColumnOptions::SetGroupFooters(bool Value) { vlGridSetOption(this, FGroupFooters, Value, vckSize); }
void TvlGridColumnOptions::SetHorzSizing(bool Value) { vlGridSetOption(this, FHorzSizing, Value, vckLayout); }

// The copy goes through the setters, so each option reports its own kind of change. A source of
// another class skips the three column options but still reaches the base, which gets the source
// in either case.
void TvlGridColumnOptions::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlGridColumnOptions*>(Source)) {
        SetCellMerging(source->CellMerging());
        SetGroupFooters(source->GroupFooters());
        SetHorzSizing(source->HorzSizing());
    }
    TvlCustomGridTableItemOptions::Assign(Source);
}

// ---- styles ------------------------------------------------------------------------------------

TvlGridColumn* TvlGridColumnStyles::Column() const { return static_cast<TvlGridColumn*>(Item()); }

// Goes through the column, so the result is null as long as the column has no view;
// DefaultViewParams tests for that.
TvlGridTableView* TvlGridColumnStyles::GridView() const { return Column()->GridView(); }

// Each generated setter stores the handler and reports the change through the column that owns
// these styles. The name given must match both the field after its F and the declared setter.
#define VL_COLUMN_STYLE_EVENT_SETTER(Name, Type)                     \
    void TvlGridColumnStyles::Set##Name(const Type& Value)           \
    {                                                                \
        F##Name = Value;                                             \
        Item()->Changed(vckProperty);                                \
    }

VL_COLUMN_STYLE_EVENT_SETTER(OnGetFooterStyle, TvlGridGetCellStyleEvent)
VL_COLUMN_STYLE_EVENT_SETTER(OnGetFooterStyleEx, TvlGridGetFooterStyleExEvent)
VL_COLUMN_STYLE_EVENT_SETTER(OnGetFooterSummaryStyle, TvlGridGetFooterSummaryStyleEvent)
VL_COLUMN_STYLE_EVENT_SETTER(OnGetGroupSummaryStyle, TvlGridGetGroupSummaryStyleEvent)
VL_COLUMN_STYLE_EVENT_SETTER(OnGetHeaderStyle, TvlGridGetHeaderStyleEvent)

#undef VL_COLUMN_STYLE_EVENT_SETTER

void TvlGridColumnStyles::GetFooterParams(TvlCustomGridRow* ARow, int AFooterGroupLevel, TvlDataSummaryItem* ASummaryItem,
                                          TvlViewParams& AParams)
{
    // One variable passes through the handlers in this order, so a later handler sees what an
    // earlier one chose and has the last word. It starts as null, which stands for no style chosen
    // by a handler.
    TvlStyle* style = nullptr;
    TvlGridTableView* view = GridView();
    if (FOnGetFooterStyle.Assigned())
        FOnGetFooterStyle(view, ARow, Column(), style);
    if (FOnGetFooterStyleEx.Assigned())
        FOnGetFooterStyleEx(view, ARow, Column(), AFooterGroupLevel, style);
    // This handler is asked only for a cell that shows a summary item; a footer cell without one
    // keeps the style found so far.
    if (ASummaryItem != nullptr && FOnGetFooterSummaryStyle.Assigned())
        FOnGetFooterSummaryStyle(view, ARow, Column(), AFooterGroupLevel, ASummaryItem, style);
    // The position is a local object handed on by address, so it serves for the duration of the
    // call only. DefaultViewParams casts the same data back to read the row, column, level and
    // item.
    TvlGridRowFooterCellPos cell(ARow, Column(), AFooterGroupLevel, ASummaryItem);
    ResolveViewParams(csFooter, &cell, style, AParams);
}

// The handler is skipped without a row, yet the parameters are still resolved, so a call with a
// null row gets the style's ordinary values.
void TvlGridColumnStyles::GetGroupSummaryParams(TvlGridGroupRow* ARow, TvlDataSummaryItem* ASummaryItem, TvlViewParams& AParams)
{
    TvlStyle* style = nullptr;
    if (ARow != nullptr && FOnGetGroupSummaryStyle.Assigned())
        FOnGetGroupSummaryStyle(GridView(), ARow, Column(), ASummaryItem, style);
    TvlGridGroupSummaryInfo info(ARow, ASummaryItem);
    ResolveViewParams(csGroupSummary, &info, style, AParams);
}

void TvlGridColumnStyles::GetHeaderParams(TvlViewParams& AParams)
{
    TvlStyle* style = nullptr;
    if (FOnGetHeaderStyle.Assigned())
        FOnGetHeaderStyle(GridView(), Column(), style);
    // A header has no row or item to describe, hence the null data; DefaultViewParams needs only
    // the column for this index.
    ResolveViewParams(csHeader, nullptr, style, AParams);
}

// Supplies the fallback for the column's styles by asking the view's styles for the same part:
// footer, group summary or header. Content, unknown indexes and a column without a view go to the
// base class instead.
void TvlGridColumnStyles::DefaultViewParams(int Index, TObject* AData, TvlViewParams& AParams)
{
    TvlGridTableView* view = GridView();
    if (view == nullptr || Index == isContent) {
        TvlCustomGridTableItemStyles::DefaultViewParams(Index, AData, AParams);
        return;
    }
    switch (Index) {
    case csFooter:
        // AData is a plain TObject, so its class is tested before use. Without a footer position
        // the view is asked for this column's footer in general: no row, group level -1 and no
        // summary item.
        if (const auto* cell = dynamic_cast<const TvlGridRowFooterCellPos*>(AData))
            view->Styles()->GetFooterParams(cell->Row, cell->Column, cell->FooterGroupLevel, cell->SummaryItem, AParams);
        else
            view->Styles()->GetFooterParams(nullptr, Column(), -1, nullptr, AParams);
        break;
    case csGroupSummary:
        // Data of another class, or none, leads to a request without row and item rather than to a
        // failed cast.
        if (const auto* info = dynamic_cast<const TvlGridGroupSummaryInfo*>(AData))
            view->Styles()->GetGroupSummaryParams(info->Row, info->SummaryItem, AParams);
        else
            view->Styles()->GetGroupSummaryParams(nullptr, nullptr, AParams);
        break;
    case csHeader:
        view->Styles()->GetHeaderParams(Column(), AParams);
        break;
    default:
        TvlCustomGridTableItemStyles::DefaultViewParams(Index, AData, AParams);
        break;
    }
}

void TvlGridColumnStyles::Assign(const TPersistent* Source)
{
    // The base part is copied first and for any source; the styles and handlers below need a
    // source that is itself a column's styles object.
    TvlCustomGridTableItemStyles::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlGridColumnStyles*>(Source)) {
        SetFooter(source->Footer());
        SetGroupSummary(source->GroupSummary());
        SetHeader(source->Header());
        // The handlers are copied straight into the fields, while the three styles above go
        // through their setters.
        FOnGetFooterStyle = source->FOnGetFooterStyle;
        FOnGetFooterStyleEx = source->FOnGetFooterStyleEx;
        FOnGetFooterSummaryStyle = source->FOnGetFooterSummaryStyle;
        FOnGetGroupSummaryStyle = source->FOnGetGroupSummaryStyle;
        FOnGetHeaderStyle = source->FOnGetHeaderStyle;
    }
}

// ---- column ------------------------------------------------------------------------------------

TvlGridColumn::TvlGridColumn(TComponent* AOwner) : TvlCustomGridTableItem(AOwner)
{
    // Virtual calls made while the base constructor runs do not reach this class's GetOptionsClass
    // and GetStylesClass, so the sub-objects are made again here. The static casts in Options()
    // and Styles() rely on them being of the column classes.
    recreateSubObjects();
    FHeaderGlyph = std::make_unique<TBitmap>();
    // Any change to the bitmap, including one made directly on it, now ends in headerGlyphChanged
    // and a new layout.
    FHeaderGlyph->OnChange = TNotifyEvent(this, &TvlGridColumn::headerGlyphChanged);
}

TvlGridColumn::~TvlGridColumn()
{
    // The references others hold to this column are dropped here, in the derived destructor, while
    // the column's members and its way to the view are still intact. Deselecting goes through the
    // controller, so it must come before the base class is torn down.
    Destroying();
    SetSelected(false);
    // The controller keeps no pointer to a column that goes.
    if (TvlGridTableController* controller = tableController()) {
        if (controller->CellSelectionAnchor() == this)
            controller->SetCellSelectionAnchor(nullptr);
        if (controller->PressedColumn() == this)
            controller->SetPressedColumn(nullptr);
    }
    // Does nothing unless this column is the preview, so destroying another column leaves the
    // view's preview as it is.
    SetIsPreview(false);
    // Detached before the bitmap is destroyed with the members, so that no late notification calls
    // into a column that is partly gone.
    FHeaderGlyph->OnChange = nullptr;
}

// Returns a function that creates the options, not the options themselves. A derived column with
// its own options class overrides this, and that class must derive from TvlGridColumnOptions
// because Options() casts without a check.
TvlGridColumn::TOptionsClass TvlGridColumn::GetOptionsClass() const
{
    return &vlGridCreate<TvlGridColumnOptions, TvlCustomGridTableItemOptions, TvlCustomGridTableItem*>;
}

TvlGridColumn::TStylesClass TvlGridColumn::GetStylesClass() const
{
    return &vlGridCreate<TvlGridColumnStyles, TvlCustomGridTableItemStyles, TvlCustomGridTableItem*>;
}

// The cast is unchecked: a column must belong to a table view or to no view at all. A null view
// stays null, and the callers below test for it.
TvlGridTableView* TvlGridColumn::GridView() const { return static_cast<TvlGridTableView*>(TvlCustomGridTableItem::GridView()); }

TvlGridColumnOptions* TvlGridColumn::Options() const { return static_cast<TvlGridColumnOptions*>(TvlCustomGridTableItem::Options()); }

TvlGridColumnStyles* TvlGridColumn::Styles() const { return static_cast<TvlGridColumnStyles*>(TvlCustomGridTableItem::Styles()); }

void TvlGridColumn::headerGlyphChanged(TObject*) { Changed(vckLayout); }

// Alignment used as long as none was set explicitly. It is asked for anew at each call, so it
// follows the data binding; without a binding or a provider it is left.
TAlignment TvlGridColumn::defaultAlignment() const
{
    const TvlGridItemDataBinding* binding = DataBinding();
    return binding != nullptr && binding->DefaultValuesProvider() != nullptr ? binding->DefaultValuesProvider()->ProvidedAlignment()
                                                                              : taLeftJustify;
}

TAlignment TvlGridColumn::FooterAlignmentHorz() const
{
    return FIsFooterAlignmentHorzAssigned ? FFooterAlignmentHorz : defaultAlignment();
}

void TvlGridColumn::SetFooterAlignmentHorz(TAlignment Value)
{
    // Compared with the alignment in effect, not with the field: setting right on an unassigned
    // column whose default is right changes nothing, and the column goes on following its default.
    // While loading, the value is taken even when equal; otherwise a loaded left, read before a
    // provider exists, would stay unassigned and turn right once a provider says so.
    if (Value == FooterAlignmentHorz() && !IsLoading())
        return;
    FFooterAlignmentHorz = Value;
    FIsFooterAlignmentHorzAssigned = true;
    Changed(vckLayout);
}

bool TvlGridColumn::IsFooterAlignmentHorzStored() const
{
    // An explicit alignment that equals the default is not stored either, so after a reload it is
    // an unassigned one that follows the default.
    return FIsFooterAlignmentHorzAssigned && FFooterAlignmentHorz != defaultAlignment();
}

TAlignment TvlGridColumn::GetGroupSummaryAlignment() const
{
    return FIsGroupSummaryAlignmentAssigned ? FGroupSummaryAlignment : defaultAlignment();
}

void TvlGridColumn::SetGroupSummaryAlignment(TAlignment Value)
{
    // Same rule as for the footer: an equal value leaves the column unassigned, except while
    // loading, when it is recorded as explicit.
    if (Value == GetGroupSummaryAlignment() && !IsLoading())
        return;
    FGroupSummaryAlignment = Value;
    FIsGroupSummaryAlignmentAssigned = true;
    Changed(vckLayout);
}

bool TvlGridColumn::IsGroupSummaryAlignmentStored() const
{
    return FIsGroupSummaryAlignmentAssigned && FGroupSummaryAlignment != defaultAlignment();
}

// Copies the picture into the column's own bitmap; the caller keeps its object. No change is
// reported here because the bitmap's OnChange handler does it.
void TvlGridColumn::SetHeaderGlyph(const TBitmap* Value) { FHeaderGlyph->Assign(Value); }

void TvlGridColumn::SetHeaderGlyphAlignmentHorz(TAlignment Value)
{
    if (FHeaderGlyphAlignmentHorz == Value)
        return;
    FHeaderGlyphAlignmentHorz = Value;
    Changed(vckLayout);
}

void TvlGridColumn::SetHeaderGlyphAlignmentVert(TvlAlignmentVert Value)
{
    if (FHeaderGlyphAlignmentVert == Value)
        return;
    FHeaderGlyphAlignmentVert = Value;
    Changed(vckLayout);
}

// The view's preview object holds the column; the column keeps no flag of its own. At most one
// column can therefore answer true for a view.
bool TvlGridColumn::IsPreview() const
{
    const TvlGridTableView* view = GridView();
    return view != nullptr && view->Preview() != nullptr && view->Preview()->Column() == this;
}

void TvlGridColumn::SetIsPreview(bool Value)
{
    TvlGridTableView* view = GridView();
    // The comparison with IsPreview() matters for false: without it, clearing the setting on an
    // ordinary column would take the preview away from the column that has it.
    if (view == nullptr || view->Preview() == nullptr || Value == IsPreview())
        return;
    view->Preview()->SetColumn(Value ? this : nullptr);
}

// The preview column shows across the row, never as a column of its own.
bool TvlGridColumn::GetVisible() const { return TvlCustomGridTableItem::GetVisible() && !IsPreview(); }

bool TvlGridColumn::GetVisibleForCustomization() const
{
    return TvlCustomGridTableItem::GetVisibleForCustomization() && !IsPreview();
}

// GetVisible reads false for the preview column whatever its own setting is, so the value is not
// stored then; otherwise the column would come back hidden.
bool TvlGridColumn::IsVisibleStored() const { return !IsPreview(); }

bool TvlGridColumn::IsVisibleForCustomizationStored() const
{
    return TvlCustomGridTableItem::IsVisibleForCustomizationStored() && !IsPreview();
}

bool TvlGridColumn::HasFixedWidth() const { return !Options()->HorzSizing(); }

// Both the base class and the view's customizing option must allow sizing. A column without a view
// is limited by the base class alone.
bool TvlGridColumn::CanHorzSize() const
{
    return TvlCustomGridTableItem::CanHorzSize() && (GridView() == nullptr || GridView()->OptionsCustomize()->ColumnHorzSizing());
}

// Null without a view and also when the view's controller is of another class, so callers test the
// result before use.
TvlGridTableController* TvlGridColumn::tableController() const
{
    return GridView() != nullptr ? dynamic_cast<TvlGridTableController*>(GridView()->Controller()) : nullptr;
}

bool TvlGridColumn::IsWidthFixed() const
{
    if (TvlCustomGridTableItem::IsWidthFixed())
        return true;
    TvlGridTableController* controller = tableController();
    // Beyond the lasting reasons known to the base, a column can be fixed for the length of a
    // sizing operation; ForceWidth tells the controller which column is being forced. The cast
    // only fits the controller's parameter type.
    return controller != nullptr && controller->IsColumnFixedDuringHorzSizing(const_cast<TvlGridColumn*>(this));
}

void TvlGridColumn::ForceWidth(int Value)
{
    // The controller knows the forced column for the whole operation, so
    // that the columns left of it keep their widths while the others share
    // the rest.
    TvlGridTableController* controller = tableController();
    // The previous column is kept and put back rather than cleared to null, so a call made inside
    // another ForceWidth does not end the outer one's state.
    TvlGridColumn* saved = controller != nullptr ? controller->ForcingWidthColumn() : nullptr;
    if (controller != nullptr)
        controller->SetForcingWidthColumn(this);
    try {
        // With auto widths, the first call writes the widths on screen into the columns, so that
        // forcing starts from what the user sees. The second stores the widths that result from
        // the new one. Both need the forced column set in the controller.
        AssignColumnWidths();
        TvlCustomGridTableItem::ForceWidth(Value);
        AssignColumnWidths();
    } catch (...) {
        // Put back on failure too; otherwise the controller would go on treating this column as
        // the one being forced.
        if (controller != nullptr)
            controller->SetForcingWidthColumn(saved);
        throw;
    }
    if (controller != nullptr)
        controller->SetForcingWidthColumn(saved);
    // Reported only after the controller's state is restored, so a recalculation set off by it
    // sees no forced column.
    Changed(vckSize);
}

// With auto widths the header row holds the widths in effect; before the
// header row was laid out the stored widths are the ones in effect.
void TvlGridColumn::AssignColumnWidths()
{
    TvlGridTableView* view = GridView();
    if (view == nullptr || !view->OptionsView()->ColumnAutoWidth())
        return;
    auto* info = dynamic_cast<TvlGridTableViewInfo*>(view->ViewInfo());
    TvlGridHeaderViewInfo* header = info != nullptr ? info->HeaderLayout() : nullptr;
    if (header != nullptr && header->Calculated())
        header->StoreWidthsInColumns();
}

void TvlGridColumn::MakeFocused()
{
    TvlGridTableController* controller = tableController();
    // A column that already has the focus keeps the current cell selection. For a new one the old
    // selection is cleared first, then this column is selected and made the anchor, so a range can
    // extend from it.
    if (controller != nullptr && !Focused()) {
        TvlGridTableView* view = GridView();
        // The three steps are grouped in one update of the view. Each way out must call EndUpdate
        // exactly once, hence the catch block and the call after it.
        view->BeginUpdate();
        try {
            controller->ClearCellSelection();
            SetSelected(true);
            controller->SetCellSelectionAnchor(this);
        } catch (...) {
            view->EndUpdate();
            throw;
        }
        view->EndUpdate();
    }
    TvlCustomGridTableItem::MakeFocused();
}

void TvlGridColumn::SetSelected(bool Value)
{
    if (Value == FSelected)
        return;
    TvlGridTableController* controller = tableController();
    // With a controller, its list of selected columns is changed and the flag is not written here.
    // Without one nothing can be selected, so even a request for true leaves the flag false.
    if (controller == nullptr) {
        FSelected = false;
        return;
    }
    if (Value)
        controller->AddSelectedColumn(this);
    else
        controller->RemoveSelectedColumn(this);
}

// ---- the filter row ----------------------------------------------------------------------------

bool TvlGridColumn::isFilterRowFocused() const
{
    TvlGridTableController* controller = tableController();
    return controller != nullptr && controller->IsFilterRowFocused();
}

bool TvlGridColumn::CanFocus(TvlCustomGridRecord* ARecord)
{
    TvlGridTableView* view = GridView();
    // In the filter row a column takes the focus if it is really shown and can be filtered; the
    // base class's rules for ordinary records are not asked.
    if (ARecord != nullptr && view != nullptr && ARecord == view->ViewData()->FilterRow())
        return GetActuallyVisible() && CanFilter(false);
    return TvlCustomGridTableItem::CanFocus(ARecord);
}

bool TvlGridColumn::CanEdit()
{
    // The controller can be used without a test here, since isFilterRowFocused is true only with
    // one. Merging does not matter in the filter row, whereas in data rows a merged cell cannot be
    // edited because it stands for several records.
    if (isFilterRowFocused())
        return CanFocus(tableController()->GetFocusedRecord()) && GetFocusedCellViewInfo() != nullptr;
    return TvlCustomGridTableItem::CanEdit() && !IsCellMerging();
}

bool TvlGridColumn::SupportsLikeFilter(TvlCustomGridRecord* ARecord)
{
    // A record can have editor properties of its own, so they are preferred; without a record the
    // column's properties decide.
    TvlCustomEditProperties* properties = ARecord != nullptr ? GetRecordProperties(ARecord) : GetProperties();
    if (properties == nullptr)
        return false;
    const TvlCustomFilterEditHelper* helper = GetFilterEditsController()->FindHelper(properties->ClassInfo());
    if (helper == nullptr)
        return false;
    const TvlFilterControlOperators operators =
        helper->SupportedOperators(properties, DataBinding()->GetValueTypeClass(), false);
    // The operators are a set of bits, one for each operator; the one for "like" is tested.
    // Missing properties or a missing helper count as no support.
    return (operators & FilterControlOperatorBit(KindToFilterControlOperator(foLike, false))) != 0;
}

Variant TvlGridColumn::GetEditValue()
{
    // Outside the filter row this is the ordinary record value. Inside it, the value comes from
    // the row's slot for this column's index.
    if (!isFilterRowFocused())
        return TvlCustomGridTableItem::GetEditValue();
    TvlGridFilterRow* filterRow = GridView()->ViewData()->FilterRow();
    Variant value = filterRow->GetValue(Index());
    // Typing filters by prefix: the cell shows the text without the
    // wildcard that makes it one.
    if (GridView()->FilterRow()->ApplyChanges() == fracImmediately && SupportsLikeFilter(filterRow))
        tableController()->RemovePercentWildcard(value);
    return value;
}

void TvlGridColumn::SetEditValue(const Variant& AValue)
{
    if (!isFilterRowFocused()) {
        TvlCustomGridTableItem::SetEditValue(AValue);
        return;
    }
    TvlGridFilterRow* filterRow = GridView()->ViewData()->FilterRow();
    Variant value = AValue;
    // The condition must stay the same as in GetEditValue: a wildcard added here is removed there,
    // and if the two tests differed the user would see it in the cell or lose a character typed.
    if (GridView()->FilterRow()->ApplyChanges() == fracImmediately && SupportsLikeFilter(filterRow))
        tableController()->AddPercentWildcard(value);
    // The value is set before the filter is remembered below, so that the recent filters get the
    // new filter and not the one before.
    filterRow->SetValue(Index(), value);
    // A filter typed key by key would fill the recent filters with every
    // prefix on the way: only a finished change is remembered.
    const auto* editing = dynamic_cast<const TvlGridTableEditingController*>(tableController()->EditingController());
    // An editing controller of another class cannot be applying an immediate filter, so its change
    // counts as finished.
    if (editing == nullptr || !editing->IsApplyingImmediateFiltering())
        GridView()->Filtering()->AddFilterToMRUItems();
}

void TvlGridColumn::BestFitApplied(bool AFireEvents)
{
    TvlCustomGridTableItem::BestFitApplied(AFireEvents);
    if (AFireEvents && GridView() != nullptr && GridView()->OnColumnSizeChanged().Assigned())
        GridView()->OnColumnSizeChanged()(GridView(), this);
}

bool TvlGridColumn::IsCellMerging() const
{
    const TvlGridTableView* view = GridView();
    // The column's option is only a wish; the view must also be able to merge.
    return Options()->CellMerging() && view != nullptr && view->CanCellMerging();
}

bool TvlGridColumn::CanShowGroupFooters() const { return Options()->GroupFooters(); }

bool TvlGridColumn::HideOnGrouping() const
{
    return GridView() != nullptr && GridView()->OptionsCustomize()->ColumnHidingOnGrouping();
}

bool TvlGridColumn::ChangeGroupIndexByUser(int Value, bool AShowOnUngrouping)
{
    // Tested first, so a refused request changes neither grouping nor visibility.
    if (!CanGroup())
        return false;
    SetGroupIndex(Value);
    // An index of -1 means the column was ungrouped, and it is shown again only if it was visible
    // before grouping. Moving to index 0 or above hides it when the view hides grouped columns and
    // this one may be hidden.
    if (Value == -1) {
        if (AShowOnUngrouping && ShowOnUngrouping() && WasVisibleBeforeGrouping())
            SetVisible(true);
    } else if (HideOnGrouping() && CanHide())
        SetVisible(false);
    // True says that the group index was handed on, whether or not the visibility changed.
    return true;
}

bool TvlGridColumn::CompareValuesForCellMerging(TvlGridDataRow* ARow1, TvlCustomEditProperties* AProperties1,
                                                const Variant& AValue1, TvlGridDataRow* ARow2,
                                                TvlCustomEditProperties* AProperties2, const Variant& AValue2)
{
    // Both cells must share the very same properties object; equal settings in two objects are not
    // enough. What is compared is the displayed value, so different values that look alike can
    // merge.
    bool result = AProperties1 == AProperties2 && AProperties1 != nullptr && AProperties1->CompareDisplayValues(AValue1, AValue2);
    // Both handlers receive the result so far and can change it. The one that also gets the rows
    // runs last and decides.
    if (FOnCompareValuesForCellMerging.Assigned())
        FOnCompareValuesForCellMerging(this, AProperties1, AValue1, AProperties2, AValue2, result);
    if (FOnCompareRowValuesForCellMerging.Assigned())
        FOnCompareRowValuesForCellMerging(this, ARow1, AProperties1, AValue1, ARow2, AProperties2, AValue2, result);
    return result;
}

void TvlGridColumn::DoHeaderClick()
{
    if (FOnHeaderClick.Assigned())
        FOnHeaderClick(this);
    // Through the view's operation, so that a view of a derived class hears
    // every header click.
    if (TvlGridTableView* view = GridView())
        view->DoColumnHeaderClick(this);
}

// A pattern view's clones take a new handler through the change report.
#define VL_COLUMN_EVENT_SETTER(Name, Type)              \
    void TvlGridColumn::Set##Name(const Type& Value)    \
    {                                                   \
        F##Name = Value;                                \
        Changed(vckProperty);                           \
    }

VL_COLUMN_EVENT_SETTER(OnCompareRowValuesForCellMerging, TvlGridColumnCompareRowValuesEvent)
VL_COLUMN_EVENT_SETTER(OnCompareValuesForCellMerging, TvlGridColumnCompareValuesEvent)
VL_COLUMN_EVENT_SETTER(OnCustomDrawFooterCell, TvlGridColumnCustomDrawHeaderEvent)
VL_COLUMN_EVENT_SETTER(OnCustomDrawGroupSummaryCell, TvlGridGroupSummaryCellCustomDrawEvent)
VL_COLUMN_EVENT_SETTER(OnCustomDrawHeader, TvlGridColumnCustomDrawHeaderEvent)
VL_COLUMN_EVENT_SETTER(OnHeaderClick, TNotifyEvent)

#undef VL_COLUMN_EVENT_SETTER

int TvlGridColumn::CalculateBestFitWidth()
{
    int result = TvlCustomGridTableItem::CalculateBestFitWidth();
    TvlGridTableView* view = GridView();
    if (view == nullptr)
        return result;
    auto* info = dynamic_cast<TvlGridTableViewInfo*>(view->ViewInfo());
    if (info == nullptr)
        return result;
    const TvlBorders lines = info->CellLineSides(IsMostRight(), false);
    // One line width is added for each side that has a line: a base width of 80 with lines of 1 on
    // both sides gives 82. The widths below are compared with this sum, not added, so a header
    // needing 95 makes the result 95.
    result += info->GridLineSize() * ((lines.Contains(bLeft) ? 1 : 0) + (lines.Contains(bRight) ? 1 : 0));
    // Header, footer and rows have usable measurements only after a layout in which the column is
    // shown; until then the content width must do.
    if (!GetVisible() || !view->IsVisible() || !info->IsCalculated())
        return result;
    if (view->OptionsView()->Header())
        if (TvlGridHeaderViewInfo* header = info->HeaderLayout())
            for (int i = 0; i < header->Count(); ++i)
                if (header->GetColumn(i) == this)
                    result = std::max(result, header->Items(i)->GetBestFitWidth());
    if (view->OptionsView()->Footer())
        if (TvlGridFooterViewInfo* footer = info->FooterLayout())
            result = std::max(result, footer->ColumnBestFitWidth(this));
    // Group footers sit inside the laid out rows, so only the rows present in the current layout
    // count. Rows of other classes or without footers are passed over.
    if (TvlGridRowsViewInfo* rows = info->RowsLayout())
        for (int i = 0; i < rows->ItemCount(); ++i)
            if (auto* row = dynamic_cast<TvlCustomGridRowViewInfo*>(rows->GetItem(i)); row != nullptr && row->HasFootersLayout())
                for (int f = 0; f < row->FootersLayout()->FooterCount(); ++f)
                    result = std::max(result, row->FootersLayout()->Footers(f)->ColumnBestFitWidth(this));
    return result;
}

void TvlGridColumn::DoCustomDrawHeader(TvlCanvas* ACanvas, TvlGridColumnHeaderViewInfo* AViewInfo, bool& ADone)
{
    // Without a handler ADone is left as the caller set it.
    if (FOnCustomDrawHeader.Assigned())
        FOnCustomDrawHeader(GridView(), ACanvas, AViewInfo, ADone);
}

void TvlGridColumn::DoCustomDrawFooterCell(TvlCanvas* ACanvas, TvlGridColumnHeaderViewInfo* AViewInfo, bool& ADone)
{
    if (FOnCustomDrawFooterCell.Assigned())
        FOnCustomDrawFooterCell(GridView(), ACanvas, AViewInfo, ADone);
}

bool TvlGridColumn::GetStoredProperties(TStrings* AProperties)
{
    // These names must match those tested in the two methods below, which read and write the
    // values. The base class adds its own names.
    AProperties->Add(QStringLiteral("GroupIndex"));
    AProperties->Add(QStringLiteral("Width"));
    return TvlCustomGridTableItem::GetStoredProperties(AProperties);
}

void TvlGridColumn::GetStoredPropertyValue(const String& AName, Variant& AValue)
{
    if (AName == QLatin1String("Width"))
        AValue = Width();
    else if (AName == QLatin1String("GroupIndex"))
        AValue = GroupIndex();
    else
        TvlCustomGridTableItem::GetStoredPropertyValue(AName, AValue);
}

void TvlGridColumn::SetStoredPropertyValue(const String& AName, const Variant& AValue)
{
    // Width and GroupIndex go through the ordinary setters, so restoring a layout has the same
    // effects as setting them in code.
    if (AName == QLatin1String("Width"))
        SetWidth(AValue.AsInteger());
    else if (AName == QLatin1String("GroupIndex"))
        SetGroupIndex(AValue.AsInteger());
    else
        TvlCustomGridTableItem::SetStoredPropertyValue(AName, AValue);
}

void TvlGridColumn::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlGridColumn*>(Source)) {
        // Flag and value are copied directly because the setter would mark the alignment as
        // assigned and drop a value equal to the present one. A source that follows its default
        // thus yields a column that does so too.
        FIsFooterAlignmentHorzAssigned = source->FIsFooterAlignmentHorzAssigned;
        FFooterAlignmentHorz = source->FFooterAlignmentHorz;
        FIsGroupSummaryAlignmentAssigned = source->FIsGroupSummaryAlignmentAssigned;
        FGroupSummaryAlignment = source->FGroupSummaryAlignment;
        SetHeaderGlyph(source->HeaderGlyph());
        SetHeaderGlyphAlignmentHorz(source->HeaderGlyphAlignmentHorz());
        SetHeaderGlyphAlignmentVert(source->HeaderGlyphAlignmentVert());
        Summary()->Assign(source->Summary());
        FOnCompareRowValuesForCellMerging = source->FOnCompareRowValuesForCellMerging;
        FOnCompareValuesForCellMerging = source->FOnCompareValuesForCellMerging;
        FOnCustomDrawFooterCell = source->FOnCustomDrawFooterCell;
        FOnCustomDrawGroupSummaryCell = source->FOnCustomDrawGroupSummaryCell;
        FOnCustomDrawHeader = source->FOnCustomDrawHeader;
        FOnHeaderClick = source->FOnHeaderClick;
    }
    // Called for any source, last, so the column's own settings are in place when the base class
    // copies the rest.
    TvlCustomGridTableItem::Assign(Source);
}
