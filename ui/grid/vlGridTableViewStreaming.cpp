// The published properties of a column, its options, data binding and
// style set, of the table style set and its sheet: what a stored form
// holds of them, in stream order, with their defaults and stored rules.
#include "platform/rtl/TypInfo.h"
#include "ui/grid/vlGridTableView.h"
#include "ui/grid/vlGridTableViewSummary.h"

namespace {

const char* const alignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
constexpr TEnumInfo alignmentInfo{"TAlignment", alignmentNames};
const char* const alignmentVertNames[] = {"vaTop", "vaBottom", "vaCenter"};
constexpr TEnumInfo alignmentVertInfo{"TvlAlignmentVert", alignmentVertNames};
const char* const sortOrderNames[] = {"soNone", "soAscending", "soDescending"};
constexpr TEnumInfo sortOrderInfo{"TvlDataSortOrder", sortOrderNames};
const char* const dateTimeGroupingNames[] = {"dtgDefault", "dtgByDateAndTime", "dtgRelativeToToday", "dtgByHour",
                                             "dtgByDate",  "dtgByMonth",       "dtgByYear"};
constexpr TEnumInfo dateTimeGroupingInfo{"TvlGridDateTimeGrouping", dateTimeGroupingNames};
const char* const showEditButtonsNames[] = {"isebDefault", "isebNever", "isebAlways"};
constexpr TEnumInfo showEditButtonsInfo{"TvlGridItemShowEditButtons", showEditButtonsNames};
const char* const sortByDisplayTextNames[] = {"isbtDefault", "isbtOn", "isbtOff"};
constexpr TEnumInfo sortByDisplayTextInfo{"TvlGridItemSortByDisplayText", sortByDisplayTextNames};

const char* const scrollStyleNames[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
constexpr TEnumInfo scrollStyleInfo{"TScrollStyle", scrollStyleNames};
const char* const showEditButtonsModeNames[] = {"gsebNever", "gsebForFocusedRecord", "gsebAlways"};
constexpr TEnumInfo showEditButtonsModeInfo{"TvlGridShowEditButtons", showEditButtonsModeNames};
const char* const showItemFilterButtonsNames[] = {"sfbAlways", "sfbWhenSelected"};
constexpr TEnumInfo showItemFilterButtonsInfo{"TvlGridShowItemFilterButtons", showItemFilterButtonsNames};
const char* const gridLinesNames[] = {"glBoth", "glNone", "glVertical", "glHorizontal"};
constexpr TEnumInfo gridLinesInfo{"TvlGridLines", gridLinesNames};
const char* const groupFootersNames[] = {"gfInvisible", "gfVisibleWhenExpanded", "gfAlwaysVisible"};
constexpr TEnumInfo groupFootersInfo{"TvlGridGroupFootersMode", groupFootersNames};
const char* const groupRowStyleNames[] = {"grsStandard", "grsOffice11"};
constexpr TEnumInfo groupRowStyleInfo{"TvlGridGroupRowStyle", groupRowStyleNames};
const char* const groupSummaryLayoutNames[] = {"gslStandard", "gslAlignWithColumns", "gslAlignWithColumnsAndDistribute"};
constexpr TEnumInfo groupSummaryLayoutInfo{"TvlGridGroupSummaryLayout", groupSummaryLayoutNames};

const char* const dateTimeFilterNames[] = {"dtfRelativeDays",   "dtfRelativeDayPeriods", "dtfRelativeWeeks",
                                           "dtfRelativeMonths", "dtfRelativeYears",      "dtfPastFuture",
                                           "dtfMonths",         "dtfYears"};
constexpr TEnumInfo dateTimeFilterInfo{"TvlGridDateTimeFilter", dateTimeFilterNames};
const char* const filterRowApplyChangesNames[] = {"fracOnCellExit", "fracImmediately"};
constexpr TEnumInfo filterRowApplyChangesInfo{"TvlGridFilterRowApplyChangesMode", filterRowApplyChangesNames};
const char* const previewPlaceNames[] = {"ppBottom", "ppTop"};
constexpr TEnumInfo previewPlaceInfo{"TvlGridPreviewPlace", previewPlaceNames};

const char* const dragFocusingNames[] = {"dfNone", "dfDragOver", "dfDragDrop"};
constexpr TEnumInfo dragFocusingInfo{"TvlGridDragFocusing", dragFocusingNames};
const char* const reorderingNames[] = {"qcrDefault", "qcrEnabled", "qcrDisabled"};
constexpr TEnumInfo reorderingInfo{"TvlGridQuickCustomizationReordering", reorderingNames};

}  // namespace

// ---- data binding --------------------------------------------------------------------------------

const TClassInfo* TvlGridItemDataBinding::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlGridItemDataBinding::StaticClassInfo()
{
    using B = TvlGridItemDataBinding;
    static const TClassInfo info = TClassInfoBuilder<B>("TvlGridItemDataBinding")
                                       .Str("ValueType", &B::ValueType, &B::SetValueType)
                                       .Stored(&B::IsValueTypeStored)
                                       .Build();
    return info;
}

// ---- column --------------------------------------------------------------------------------------

const TClassInfo* TvlGridColumnOptions::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlGridColumnOptions::StaticClassInfo()
{
    using O = TvlGridColumnOptions;
    static const TClassInfo info =
        TClassInfoBuilder<O>("TvlGridColumnOptions")
            .Bool("CellMerging", &O::CellMerging, &O::SetCellMerging, false)
            .Bool("Editing", &O::Editing, &O::SetEditing, true)
            .Bool("Filtering", &O::Filtering, &O::SetFiltering, true)
            .Bool("FilteringFilteredItemsList", &O::FilteringFilteredItemsList, &O::SetFilteringFilteredItemsList,
                  true)
            .Bool("FilteringMRUItemsList", &O::FilteringMRUItemsList, &O::SetFilteringMRUItemsList, true)
            .Bool("FilteringPopup", &O::FilteringPopup, &O::SetFilteringPopup, true)
            .Bool("FilteringPopupMultiSelect", &O::FilteringPopupMultiSelect, &O::SetFilteringPopupMultiSelect, true)
            .Bool("Focusing", &O::Focusing, &O::SetFocusing, true)
            .Bool("GroupFooters", &O::GroupFooters, &O::SetGroupFooters, true)
            .Bool("Grouping", &O::Grouping, &O::SetGrouping, true)
            .Bool("HorzSizing", &O::HorzSizing, &O::SetHorzSizing, true)
            .Bool("IgnoreTimeForFiltering", &O::IgnoreTimeForFiltering, &O::SetIgnoreTimeForFiltering, true)
            .Bool("IncSearch", &O::IncSearch, &O::SetIncSearch, true)
            .Bool("Moving", &O::Moving, &O::SetMoving, true)
            .Bool("ShowCaption", &O::ShowCaption, &O::SetShowCaption, true)
            .Enum("ShowEditButtons", showEditButtonsInfo, &O::ShowEditButtons, &O::SetShowEditButtons, isebDefault)
            .Enum("SortByDisplayText", sortByDisplayTextInfo, &O::SortByDisplayText, &O::SetSortByDisplayText,
                  isbtDefault)
            .Bool("Sorting", &O::Sorting, &O::SetSorting, true)
            .Build();
    return info;
}

const TClassInfo* TvlGridColumn::ClassInfo() const { return &StaticClassInfo(); }

// The item's properties first, then the column's. The properties class
// comes before the properties, so that an object of the stored class is
// there when its values are read. The repository item and the styles name
// other components of the form, and are written by name.
const TClassInfo& TvlGridColumn::StaticClassInfo()
{
    using C = TvlGridColumn;
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlGridColumn", &TComponent::StaticClassInfo())
            .Int("Tag", &C::Tag, &C::SetTag, 0)
            .Str("AlternateCaption", &C::AlternateCaption, &C::SetAlternateCaption)
            .Str("Caption", &C::Caption, &C::SetCaption)
            .Stored(&C::IsCaptionStored)
            .Object("DataBinding", &C::DataBinding)
            .Str("PropertiesClassName", &C::PropertiesClassName, &C::SetPropertiesClassName)
            .Object("Properties", &C::Properties)
            .Object("RepositoryItem", &C::RepositoryItem, &C::SetRepositoryItem)
            .Bool("Visible", &C::Visible, &C::SetVisible, true)
            .Stored(&C::IsVisibleStored)
            .Int("BestFitMaxWidth", &C::BestFitMaxWidth, &C::SetBestFitMaxWidth, 0)
            .Enum("DateTimeGrouping", dateTimeGroupingInfo, &C::DateTimeGrouping, &C::SetDateTimeGrouping,
                  dtgDefault)
            .Enum("FooterAlignmentHorz", alignmentInfo, &C::FooterAlignmentHorz, &C::SetFooterAlignmentHorz)
            .Stored(&C::IsFooterAlignmentHorzStored)
            .Int("GroupIndex", &C::GroupIndex, &C::SetGroupIndex, -1)
            .Enum("GroupSummaryAlignment", alignmentInfo, &C::GroupSummaryAlignment, &C::SetGroupSummaryAlignment)
            .Stored(&C::IsGroupSummaryAlignmentStored)
            .Enum("HeaderAlignmentHorz", alignmentInfo, &C::HeaderAlignmentHorz, &C::SetHeaderAlignmentHorz)
            .Stored(&C::IsHeaderAlignmentHorzStored)
            .Enum("HeaderAlignmentVert", alignmentVertInfo, &C::HeaderAlignmentVert, &C::SetHeaderAlignmentVert)
            .Stored(&C::IsHeaderAlignmentVertStored)
            .Object("HeaderGlyph", &C::HeaderGlyph, [](C& c, TBitmap* v) { c.SetHeaderGlyph(v); })
            .Enum("HeaderGlyphAlignmentHorz", alignmentInfo, &C::HeaderGlyphAlignmentHorz,
                  &C::SetHeaderGlyphAlignmentHorz, taLeftJustify)
            .Enum("HeaderGlyphAlignmentVert", alignmentVertInfo, &C::HeaderGlyphAlignmentVert,
                  &C::SetHeaderGlyphAlignmentVert, vaCenter)
            .Int("MinWidth", &C::MinWidth, &C::SetMinWidth, 20)
            .Object("Options", &C::Options)
            .Int("SortIndex", &C::SortIndex, &C::SetSortIndex, -1)
            .Enum("SortOrder", sortOrderInfo, &C::SortOrder, &C::SetSortOrder)
            .Stored(&C::IsSortOrderStored)
            .Object("Styles", &C::Styles, [](C& c, TvlGridColumnStyles* v) { c.Styles()->Assign(v); })
            // The column's summaries are the data controller's summary
            // items, which the view stores with its data controller.
            .Object("Summary", &C::Summary, [](C& c, TvlGridColumnSummary* v) { c.SetSummary(v); })
            .Stored(false)
            .Bool("VisibleForCustomization", &C::VisibleForCustomization, &C::SetVisibleForCustomization, true)
            .Stored(&C::IsVisibleForCustomizationStored)
            .Int("Width", &C::Width, &C::SetWidth)
            .Stored(&C::IsWidthStored)
            .Build();
    return info;
}

// ---- style sheet ---------------------------------------------------------------------------------

const TClassInfo* TvlGridTableViewStyleSheet::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlGridTableViewStyleSheet::StaticClassInfo()
{
    using S = TvlGridTableViewStyleSheet;
    static const TClassInfo info = TClassInfoBuilder<S>("TvlGridTableViewStyleSheet", &TComponent::StaticClassInfo())
                                       .Object("Styles", &S::Styles, &S::SetStyles)
                                       .Build();
    return info;
}

// ---- style sets -----------------------------------------------------------------------------------

// The inherited slots first, then the table's own, then the sheet whose
// styles fill the empty slots.
const TClassInfo& TvlGridColumnStyles::StaticClassInfo()
{
    using S = TvlGridColumnStyles;
    static const TClassInfo info = [] {
        TClassInfoBuilder<S> builder("TvlGridColumnStyles");
        PublishStyleSlot(builder, "Content", S::isContent);
        PublishStyleSlot(builder, "Footer", S::csFooter);
        PublishStyleSlot(builder, "GroupSummary", S::csGroupSummary);
        PublishStyleSlot(builder, "Header", S::csHeader);
        return builder.Build();
    }();
    return info;
}

const TClassInfo& TvlGridTableViewStyles::StaticClassInfo()
{
    using S = TvlGridTableViewStyles;
    static const TClassInfo info = [] {
        TClassInfoBuilder<S> builder("TvlGridTableViewStyles");
        const auto slot = [&builder](const char* AName, int AIndex) { PublishStyleSlot(builder, AName, AIndex); };
        slot("Background", S::vsBackground);
        slot("Content", S::vsContent);
        slot("ContentEven", S::vsContentEven);
        slot("ContentOdd", S::vsContentOdd);
        slot("FilterBox", S::vsFilterBox);
        slot("Inactive", S::vsInactive);
        slot("IncSearch", S::vsIncSearch);
        slot("Selection", S::vsSelection);
        slot("FilterRowInfoText", S::vsFilterRowInfoText);
        slot("Footer", S::vsFooter);
        slot("Group", S::vsGroup);
        slot("GroupByBox", S::vsGroupByBox);
        slot("GroupFooterSortedSummary", S::vsGroupFooterSortedSummary);
        slot("GroupSortedSummary", S::vsGroupSortedSummary);
        slot("GroupSummary", S::vsGroupSummary);
        slot("Header", S::vsHeader);
        slot("Indicator", S::vsIndicator);
        slot("NewItemRowInfoText", S::vsNewItemRowInfoText);
        slot("Preview", S::vsPreview);
        builder.Object("StyleSheet", &S::StyleSheet, [](S& s, TvlCustomStyleSheet* v) { s.SetStyleSheet(v); });
        return builder.Build();
    }();
    return info;
}

// ---- view options ----------------------------------------------------------------------------------

// The record view's settings, with the item caption settings under the
// column names, then the table's own. The new-item row's settings that
// older forms kept here are read into the view's new-item row.
const TClassInfo& TvlGridTableOptionsView::StaticClassInfo()
{
    using O = TvlGridTableOptionsView;
    static const TClassInfo info =
        TClassInfoBuilder<O>("TvlGridTableOptionsView")
            .Bool("CellAutoHeight", &O::CellAutoHeight, &O::SetCellAutoHeight, false)
            .Bool("CellEndEllipsis", &O::CellEndEllipsis, &O::SetCellEndEllipsis, false)
            .Int("CellTextMaxLineCount", &O::CellTextMaxLineCount, &O::SetCellTextMaxLineCount, 0)
            .Bool("FocusRect", &O::FocusRect, &O::SetFocusRect, true)
            .Bool("HeaderAutoHeight", &O::HeaderAutoHeight, &O::SetHeaderAutoHeight, false)
            .Bool("HeaderEndEllipsis", &O::HeaderEndEllipsis, &O::SetHeaderEndEllipsis, false)
            .Bool("Navigator", &O::Navigator, &O::SetNavigator, false)
            .Int("NavigatorOffset", &O::NavigatorOffset, &O::SetNavigatorOffset, 50)
            .Str("NoDataToDisplayInfoText", &O::NoDataToDisplayInfoText, &O::SetNoDataToDisplayInfoText)
            .Stored(&O::IsNoDataToDisplayInfoTextStored)
            .Enum("ScrollBars", scrollStyleInfo, &O::ScrollBars, &O::SetScrollBars, ssBoth)
            .Enum("ShowEditButtons", showEditButtonsModeInfo, &O::ShowEditButtons, &O::SetShowEditButtons, gsebNever)
            .Enum("ShowColumnFilterButtons", showItemFilterButtonsInfo, &O::ShowColumnFilterButtons,
                  &O::SetShowColumnFilterButtons, sfbWhenSelected)
            .Bool("ColumnAutoWidth", &O::ColumnAutoWidth, &O::SetColumnAutoWidth, false)
            .Int("DataRowHeight", &O::DataRowHeight, &O::SetDataRowHeight, 0)
            .Bool("ExpandButtonsForEmptyDetails", &O::ExpandButtonsForEmptyDetails,
                  &O::SetExpandButtonsForEmptyDetails, true)
            .Bool("Footer", &O::Footer, &O::SetFooter, false)
            .Bool("FooterAutoHeight", &O::FooterAutoHeight, &O::SetFooterAutoHeight, false)
            .Bool("FooterMultiSummaries", &O::FooterMultiSummaries, &O::SetFooterMultiSummaries, false)
            .Int("GridLineColor", [](const O& o) { return int(o.GridLineColor()); },
                 [](O& o, int v) { o.SetGridLineColor(TColor(v)); }, int(clDefault))
            .Enum("GridLines", gridLinesInfo, &O::GridLines, &O::SetGridLines, glBoth)
            .Bool("GroupByBox", &O::GroupByBox, &O::SetGroupByBox, true)
            .Bool("GroupFooterMultiSummaries", &O::GroupFooterMultiSummaries, &O::SetGroupFooterMultiSummaries,
                  false)
            .Enum("GroupFooters", groupFootersInfo, &O::GroupFooters, &O::SetGroupFooters, gfInvisible)
            .Int("GroupRowHeight", &O::GroupRowHeight, &O::SetGroupRowHeight, 0)
            .Enum("GroupRowStyle", groupRowStyleInfo, &O::GroupRowStyle, &O::SetGroupRowStyle, grsStandard)
            .Enum("GroupSummaryLayout", groupSummaryLayoutInfo, &O::GroupSummaryLayout, &O::SetGroupSummaryLayout,
                  gslStandard)
            .Bool("Header", &O::Header, &O::SetHeader, true)
            .Int("HeaderHeight", &O::HeaderHeight, &O::SetHeaderHeight, 0)
            .Bool("Indicator", &O::Indicator, &O::SetIndicator, false)
            .Int("IndicatorWidth", &O::IndicatorWidth, &O::SetIndicatorWidth, 12)
            .Int("RowSeparatorColor", [](const O& o) { return int(o.RowSeparatorColor()); },
                 [](O& o, int v) { o.SetRowSeparatorColor(TColor(v)); }, int(clDefault))
            .Int("RowSeparatorWidth", &O::RowSeparatorWidth, &O::SetRowSeparatorWidth, 0)
            .ReadsOlder(&O::ReadOlderProperty)
            .Build();
    return info;
}

const TClassInfo& TvlGridTableOptionsData::StaticClassInfo()
{
    using O = TvlGridTableOptionsData;
    static const TClassInfo info = TClassInfoBuilder<O>("TvlGridTableOptionsData")
                                       .Bool("Appending", &O::Appending, &O::SetAppending, false)
                                       .Bool("CancelOnExit", &O::CancelOnExit, &O::SetCancelOnExit, true)
                                       .Bool("Deleting", &O::Deleting, &O::SetDeleting, true)
                                       .Bool("DeletingConfirmation", &O::DeletingConfirmation,
                                             &O::SetDeletingConfirmation, true)
                                       .Bool("Editing", &O::Editing, &O::SetEditing, true)
                                       .Bool("Inserting", &O::Inserting, &O::SetInserting, true)
                                       .Build();
    return info;
}

// The searched item names a column of the form.
const TClassInfo& TvlGridTableOptionsBehavior::StaticClassInfo()
{
    using O = TvlGridTableOptionsBehavior;
    static const TClassInfo info =
        TClassInfoBuilder<O>("TvlGridTableOptionsBehavior")
            .Bool("PostponedSynchronization", &O::PostponedSynchronization, &O::SetPostponedSynchronization, true)
            .Bool("AlwaysShowEditor", &O::AlwaysShowEditor, &O::SetAlwaysShowEditor, false)
            .Int("BestFitMaxRecordCount", &O::BestFitMaxRecordCount, &O::SetBestFitMaxRecordCount, 0)
            .Bool("CellHints", &O::CellHints, &O::SetCellHints, false)
            .Bool("CopyCaptionsToClipboard", &O::CopyCaptionsToClipboard, &O::SetCopyCaptionsToClipboard, true)
            .Bool("DragDropText", &O::DragDropText, &O::SetDragDropText, false)
            .Enum("DragFocusing", dragFocusingInfo, &O::DragFocusing, &O::SetDragFocusing, dfNone)
            .Bool("DragHighlighting", &O::DragHighlighting, &O::SetDragHighlighting, true)
            .Bool("DragOpening", &O::DragOpening, &O::SetDragOpening, true)
            .Bool("DragScrolling", &O::DragScrolling, &O::SetDragScrolling, true)
            .Bool("FocusCellOnCycle", &O::FocusCellOnCycle, &O::SetFocusCellOnCycle, false)
            .Bool("FocusCellOnTab", &O::FocusCellOnTab, &O::SetFocusCellOnTab, false)
            .Bool("FocusFirstCellOnNewRecord", &O::FocusFirstCellOnNewRecord, &O::SetFocusFirstCellOnNewRecord,
                  false)
            .Bool("GoToNextCellOnEnter", &O::GoToNextCellOnEnter, &O::SetGoToNextCellOnEnter, false)
            .Bool("ImmediateEditor", &O::ImmediateEditor, &O::SetImmediateEditor, true)
            .Bool("IncSearch", &O::IncSearch, &O::SetIncSearch, false)
            .Object("IncSearchItem", &O::IncSearchItem, &O::SetIncSearchItem)
            .Bool("NavigatorHints", &O::NavigatorHints, &O::SetNavigatorHints, false)
            .Bool("PullFocusing", &O::PullFocusing, &O::SetPullFocusing, false)
            .Bool("ColumnHeaderHints", &O::ColumnHeaderHints, &O::SetColumnHeaderHints, true)
            .Bool("CopyPreviewToClipboard", &O::CopyPreviewToClipboard, &O::SetCopyPreviewToClipboard, true)
            .Bool("ExpandMasterRowOnDblClick", &O::ExpandMasterRowOnDblClick, &O::SetExpandMasterRowOnDblClick,
                  true)
            .Build();
    return info;
}

// CellMultiSelect first: while it is on, the three settings it forces are
// not stored. HideFocusRect is the older name of HideFocusRectOnExit, read
// from older forms only.
const TClassInfo& TvlGridTableOptionsSelection::StaticClassInfo()
{
    using O = TvlGridTableOptionsSelection;
    static const TClassInfo info =
        TClassInfoBuilder<O>("TvlGridTableOptionsSelection")
            .Bool("CellMultiSelect", &O::CellMultiSelect, &O::SetCellMultiSelect, false)
            .Bool("CellSelect", &O::CellSelect, &O::SetCellSelect)
            .Stored(&O::IsCellSelectStored)
            .Bool("HideFocusRect", &O::HideFocusRect, &O::SetHideFocusRect)
            .Stored(false)
            .Bool("HideFocusRectOnExit", &O::HideFocusRectOnExit, &O::SetHideFocusRectOnExit, true)
            .Bool("HideSelection", &O::HideSelection, &O::SetHideSelection, false)
            .Bool("InvertSelect", &O::InvertSelect, &O::SetInvertSelect)
            .Stored(&O::IsInvertSelectStored)
            .Bool("MultiSelect", &O::MultiSelect, &O::SetMultiSelect)
            .Stored(&O::IsMultiSelectStored)
            .Bool("UnselectFocusedRecordOnExit", &O::UnselectFocusedRecordOnExit, &O::SetUnselectFocusedRecordOnExit,
                  true)
            .Build();
    return info;
}

// The record view's customize settings under the column names, then the
// table's own.
const TClassInfo& TvlGridTableOptionsCustomize::StaticClassInfo()
{
    using O = TvlGridTableOptionsCustomize;
    static const TClassInfo info =
        TClassInfoBuilder<O>("TvlGridTableOptionsCustomize")
            .Bool("ColumnFiltering", &O::ColumnFiltering, &O::SetColumnFiltering, true)
            .Bool("ColumnGrouping", &O::ColumnGrouping, &O::SetColumnGrouping, true)
            .Bool("ColumnHiding", &O::ColumnHiding, &O::SetColumnHiding, false)
            .Bool("ColumnMoving", &O::ColumnMoving, &O::SetColumnMoving, true)
            .Bool("ColumnSorting", &O::ColumnSorting, &O::SetColumnSorting, true)
            .Bool("ColumnsQuickCustomization", &O::ColumnsQuickCustomization, &O::SetColumnsQuickCustomization,
                  false)
            .Int("ColumnsQuickCustomizationMaxDropDownCount", &O::ColumnsQuickCustomizationMaxDropDownCount,
                 &O::SetColumnsQuickCustomizationMaxDropDownCount, 0)
            .Enum("ColumnsQuickCustomizationReordering", reorderingInfo, &O::ColumnsQuickCustomizationReordering,
                  &O::SetColumnsQuickCustomizationReordering, qcrDefault)
            .Bool("ColumnHidingOnGrouping", &O::ColumnHidingOnGrouping, &O::SetColumnHidingOnGrouping, true)
            .Bool("ColumnHorzSizing", &O::ColumnHorzSizing, &O::SetColumnHorzSizing, true)
            .Bool("DataRowSizing", &O::DataRowSizing, &O::SetDataRowSizing, false)
            .Bool("GroupBySorting", &O::GroupBySorting, &O::SetGroupBySorting, false)
            .Bool("GroupRowSizing", &O::GroupRowSizing, &O::SetGroupRowSizing, false)
            .Build();
    return info;
}

// ---- filtering and dates ---------------------------------------------------------------------------

// The view's recent-filter settings, then the item settings under the
// column names. The filter box and popup settings that older forms kept
// here are read into those objects.
const TClassInfo& TvlGridTableFiltering::StaticClassInfo()
{
    using O = TvlGridTableFiltering;
    static const TClassInfo info =
        TClassInfoBuilder<O>("TvlGridTableFiltering")
            .Bool("MRUItemsList", &O::MRUItemsList, &O::SetMRUItemsList, true)
            .Int("MRUItemsListCount", &O::MRUItemsListCount, &O::SetMRUItemsListCount, 10)
            .Bool("ColumnFilteredItemsList", &O::ColumnFilteredItemsList, &O::SetColumnFilteredItemsList, false)
            .Bool("ColumnMRUItemsList", &O::ColumnMRUItemsList, &O::SetColumnMRUItemsList, true)
            .Int("ColumnMRUItemsListCount", &O::ColumnMRUItemsListCount, &O::SetColumnMRUItemsListCount, 5)
            .Object("ColumnPopup", &O::ColumnPopup, &O::SetColumnPopup)
            .ReadsOlder(&O::ReadOlderProperty)
            .Build();
    return info;
}

// The record view's settings first, then the table's.
const TClassInfo& TvlGridTableDateTimeHandling::StaticClassInfo()
{
    using O = TvlGridTableDateTimeHandling;
    static const TClassInfo info =
        TClassInfoBuilder<O>("TvlGridTableDateTimeHandling")
            .Set("Filters", dateTimeFilterInfo, &O::Filters, &O::SetFilters, TvlGridDateTimeFilters{})
            .Bool("IgnoreTimeForFiltering", &O::IgnoreTimeForFiltering, &O::SetIgnoreTimeForFiltering, false)
            .Str("MonthFormat", &O::MonthFormat, &O::SetMonthFormat)
            .Str("YearFormat", &O::YearFormat, &O::SetYearFormat)
            .Str("DateFormat", &O::DateFormat, &O::SetDateFormat)
            .Enum("Grouping", dateTimeGroupingInfo, &O::Grouping, &O::SetGrouping, dtgByDateAndTime)
            .Str("HourFormat", &O::HourFormat, &O::SetHourFormat)
            .Bool("UseLongDateFormat", &O::UseLongDateFormat, &O::SetUseLongDateFormat, true)
            .Bool("UseShortTimeFormat", &O::UseShortTimeFormat, &O::SetUseShortTimeFormat, true)
            .Build();
    return info;
}

// ---- special rows and preview ----------------------------------------------------------------------

// An info text of the row's own only: an unassigned one follows the
// language.
const TClassInfo& TvlGridSpecialRowOptions::StaticClassInfo()
{
    using O = TvlGridSpecialRowOptions;
    static const TClassInfo info =
        TClassInfoBuilder<O>("TvlGridSpecialRowOptions")
            .Str("InfoText", &O::InfoText, &O::SetInfoText)
            .Stored(&O::IsInfoTextStored)
            .Int("SeparatorColor", [](const O& o) { return int(o.SeparatorColor()); },
                 [](O& o, int v) { o.SetSeparatorColor(TColor(v)); }, int(clDefault))
            .Int("SeparatorWidth", &O::SeparatorWidth, &O::SetSeparatorWidth, 6)
            .Bool("Visible", &O::Visible, &O::SetVisible, false)
            .Build();
    return info;
}

const TClassInfo& TvlGridNewItemRowOptions::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlGridNewItemRowOptions>("TvlGridNewItemRowOptions",
                                                    &TvlGridSpecialRowOptions::StaticClassInfo())
            .Build();
    return info;
}

const TClassInfo& TvlGridFilterRowOptions::StaticClassInfo()
{
    using O = TvlGridFilterRowOptions;
    static const TClassInfo info =
        TClassInfoBuilder<O>("TvlGridFilterRowOptions", &TvlGridSpecialRowOptions::StaticClassInfo())
            .Enum("ApplyChanges", filterRowApplyChangesInfo, &O::ApplyChanges, &O::SetApplyChanges, fracOnCellExit)
            .Build();
    return info;
}

// The preview column names a column of the form.
const TClassInfo& TvlGridPreview::StaticClassInfo()
{
    using O = TvlGridPreview;
    static const TClassInfo info = TClassInfoBuilder<O>("TvlGridPreview")
                                       .Bool("AutoHeight", &O::AutoHeight, &O::SetAutoHeight, true)
                                       .Object("Column", &O::Column, &O::SetColumn)
                                       .Int("LeftIndent", &O::LeftIndent, &O::SetLeftIndent, 20)
                                       .Int("MaxLineCount", &O::MaxLineCount, &O::SetMaxLineCount, 3)
                                       .Enum("Place", previewPlaceInfo, &O::Place, &O::SetPlace, ppBottom)
                                       .Int("RightIndent", &O::RightIndent, &O::SetRightIndent, 5)
                                       .Bool("Visible", &O::Visible, &O::SetVisible, false)
                                       .Build();
    return info;
}

// ---- background bitmaps -----------------------------------------------------------------------------

// Each bitmap is stored only while it holds a picture, so writing a form
// makes none of the missing ones.
const TClassInfo& TvlGridTableBackgroundBitmaps::StaticClassInfo()
{
    using B = TvlGridTableBackgroundBitmaps;
    static const TClassInfo info = [] {
        TClassInfoBuilder<B> builder("TvlGridTableBackgroundBitmaps");
        const auto bitmap = [&builder](const char* AName, int AIndex) {
            builder
                .Object(AName, [AIndex](const B& b) { return const_cast<B&>(b).GetByIndex(AIndex); },
                        [AIndex](B& b, TBitmap* v) { b.SetByIndex(AIndex, v); })
                .Stored([AIndex](const B& b) { return b.IsBitmapStored(AIndex); });
        };
        bitmap("Background", 0);
        bitmap("Content", 1);
        bitmap("FilterBox", 2);
        bitmap("Footer", 3);
        bitmap("Header", 4);
        bitmap("Group", 5);
        bitmap("GroupByBox", 6);
        bitmap("Indicator", 7);
        bitmap("Preview", 8);
        return builder.Build();
    }();
    return info;
}
