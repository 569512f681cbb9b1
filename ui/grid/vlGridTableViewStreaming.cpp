// The published properties of a column, its options, data binding and
// style set, of the table style set and its sheet: what a stored form
// holds of them, in stream order, with their defaults and stored rules.
#include "platform/rtl/TypInfo.h"
#include "ui/grid/vlGridTableView.h"
#include "ui/grid/vlGridTableViewSummary.h"

namespace {

// TEnumInfo receives just the type's name and this array, without values, so a name's position is
// all that can tie it to its enumerator: taCenter stands third, at position 2. The names are also
// what a stored form holds for the value, so reordering or renaming an entry changes how existing
// forms are read.
const char* const alignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
constexpr TEnumInfo alignmentInfo{"TAlignment", alignmentNames};
const char* const alignmentVertNames[] = {"vaTop", "vaBottom", "vaCenter"};
constexpr TEnumInfo alignmentVertInfo{"TvlAlignmentVert", alignmentVertNames};
const char* const sortOrderNames[] = {"soNone", "soAscending", "soDescending"};
constexpr TEnumInfo sortOrderInfo{"TvlDataSortOrder", sortOrderNames};
const char* const dateTimeGroupingNames[] = {"dtgDefault", "dtgByDateAndTime", "dtgRelativeToToday", "dtgByHour",
                                             "dtgByDate",  "dtgByMonth",       "dtgByYear"};
constexpr TEnumInfo dateTimeGroupingInfo{"TvlGridDateTimeGrouping", dateTimeGroupingNames};
// The first name of this list, of the next one and of the date grouping list above is also the
// default published for its property below, so a column that leaves the choice open needs no entry
// in the form.
const char* const showEditButtonsNames[] = {"isebDefault", "isebNever", "isebAlways"};
constexpr TEnumInfo showEditButtonsInfo{"TvlGridItemShowEditButtons", showEditButtonsNames};
const char* const sortByDisplayTextNames[] = {"isbtDefault", "isbtOn", "isbtOff"};
constexpr TEnumInfo sortByDisplayTextInfo{"TvlGridItemSortByDisplayText", sortByDisplayTextNames};

}  // namespace

// ---- data binding --------------------------------------------------------------------------------

const TClassInfo* TvlGridItemDataBinding::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlGridItemDataBinding::StaticClassInfo()
{
    using B = TvlGridItemDataBinding;
    // Built on the first call and then shared by all objects of the class; C++ runs the
    // initializer of a local static once, even if two threads arrive together. Stored refers to
    // the property published just before it, so the two calls have to stay next to each other.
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
    // No option has a Stored rule, so the comparison with its default decides whether it is
    // written. The defaults have to match what a new options object starts with, because a value
    // left out of the form is not set on reading. Moving is written when it is false; CellMerging,
    // the one boolean here with a default of false, is written when it is true.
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
    // Integers and enumerations published without a default, such as Width and SortOrder, carry a
    // Stored rule instead, as there is no fixed value to compare with; Visible has both. With -1
    // as the default of GroupIndex and SortIndex, position 0 is an ordinary value that gets
    // written. DataBinding, Properties and Options have a getter but no setter, so reading fills
    // the objects the column already has. The setter of Styles likewise copies into the column's
    // own set and does not take over the object passed.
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
    // The nested set of styles is described by its own class information, so a slot added to the
    // set needs no change here.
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
    // PublishStyleSlot takes the builder as an argument, so slots cannot be chained like the
    // properties above. The lambda is called at once and its result initializes the static, which
    // keeps the builder local and still builds the table just once.
    static const TClassInfo info = [] {
        TClassInfoBuilder<S> builder("TvlGridColumnStyles");
        // A style set finds its styles by index alone, so the index of the inherited slot and
        // those of the column's own slots must not overlap; two names with the same index would
        // share one style.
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
        // Binds the builder once, so that a line below shows just the name used in the form and
        // the index under which the set keeps the style. Stored forms depend on the name: after a
        // rename, the entries of older forms no longer find their property.
        const auto slot = [&builder](const char* AName, int AIndex) { PublishStyleSlot(builder, AName, AIndex); };
        slot("Background", S::vsBackground);
        slot("Content", S::vsContent);
        slot("ContentEven", S::vsContentEven);
        slot("ContentOdd", S::vsContentOdd);
        slot("FilterBox", S::vsFilterBox);
        slot("Inactive", S::vsInactive);
        slot("IncSearch", S::vsIncSearch);
        slot("Selection", S::vsSelection);
        // A second run of names starts here. Both runs are in alphabetical order, which a new slot
        // should keep to within its run.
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
        // The sheet comes after the slots for a reason beyond tidiness: TvlCustomStyles::SetValue
        // stores nothing when the style equals what GetValue already returns, and GetValue falls
        // back on the sheet. With the sheet linked first, a slot naming the same style as the
        // sheet would lose its own entry. SetStyleSheet also ignores a sheet made for another
        // class of styles, without an error.
        builder.Object("StyleSheet", &S::StyleSheet, [](S& s, TvlCustomStyleSheet* v) { s.SetStyleSheet(v); });
        return builder.Build();
    }();
    return info;
}
