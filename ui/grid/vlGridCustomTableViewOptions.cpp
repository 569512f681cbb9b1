// vlGridCustomTableViewOptions.cpp - the record view's option objects: each
// setter stores a changed value and tells the view what the change needs.
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridCustomTableView.h"
#include "ui/grid/vlGridCustomTableViewFilterMRU.h"
#include "ui/grid/vlGridCustomTableViewInfo.h"
#include "ui/grid/vlGridStrs.h"

// ---- background bitmaps ----------------------------------------------------------------------

int TvlCustomGridTableBackgroundBitmaps::GetBitmapStyleIndex(int Index) const
{
    // Index 1 selects the content style and index 2 the filter box style; other indexes go to the
    // base class. Assign copies the same two indexes, so a new case here needs a wider range
    // there.
    switch (Index) {
    case 1:
        return TvlCustomGridTableViewStyles::vsContent;
    case 2:
        return TvlCustomGridTableViewStyles::vsFilterBox;
    default:
        return TvlCustomGridBackgroundBitmaps::GetBitmapStyleIndex(Index);
    }
}

// Both ends of the range are included, so (1, 2) copies two bitmaps. The const_cast is needed
// because the getter may create a bitmap inside the source.
void TvlCustomGridTableBackgroundBitmaps::assignBitmaps(const TvlCustomGridBackgroundBitmaps* ASource, int AFrom, int ATo)
{
    // The source's getter makes missing bitmaps; an empty one clears ours.
    auto* source = const_cast<TvlCustomGridBackgroundBitmaps*>(ASource);
    for (int i = AFrom; i <= ATo; ++i)
        SetByIndex(i, source->GetByIndex(i));
}

// The bitmaps for content and filter box are copied when the source is a table set too. A source
// of another class skips that step and goes straight to the base class.
void TvlCustomGridTableBackgroundBitmaps::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlCustomGridTableBackgroundBitmaps*>(Source))
        assignBitmaps(source, 1, 2);
    TvlCustomGridBackgroundBitmaps::Assign(Source);
}

// ---- behaviour ---------------------------------------------------------------------------------

TvlCustomGridTableOptionsBehavior::TvlCustomGridTableOptionsBehavior(TvlCustomGridView* AGridView)
    : TvlCustomGridOptionsBehavior(AGridView)
{
}

// The last argument tells the view what kind of change it is. The setters in this file use
// vckProperty, vckLayout or vckSize, so choosing another kind changes how the view reacts.
void TvlCustomGridTableOptionsBehavior::SetAlwaysShowEditor(bool Value) { vlGridSetOption(this, FAlwaysShowEditor, Value, vckProperty); }
void TvlCustomGridTableOptionsBehavior::SetBestFitMaxRecordCount(int Value)
{
    // The value goes through vlGridNotNegative before the call, so the comparison with the stored
    // count and the store itself both see the same adjusted number.
    vlGridSetOption(this, FBestFitMaxRecordCount, vlGridNotNegative(Value), vckProperty);
}
void TvlCustomGridTableOptionsBehavior::SetCellHints(bool Value) { vlGridSetOption(this, FCellHints, Value, vckProperty); }
void TvlCustomGridTableOptionsBehavior::SetCopyCaptionsToClipboard(bool Value)
{
    vlGridSetOption(this, FCopyCaptionsToClipboard, Value, vckProperty);
}
void TvlCustomGridTableOptionsBehavior::SetDragDropText(bool Value) { vlGridSetOption(this, FDragDropText, Value, vckProperty); }
void TvlCustomGridTableOptionsBehavior::SetDragFocusing(TvlGridDragFocusing Value) { vlGridSetOption(this, FDragFocusing, Value, vckProperty); }
void TvlCustomGridTableOptionsBehavior::SetDragHighlighting(bool Value) { vlGridSetOption(this, FDragHighlighting, Value, vckProperty); }
void TvlCustomGridTableOptionsBehavior::SetDragOpening(bool Value) { vlGridSetOption(this, FDragOpening, Value, vckProperty); }
void TvlCustomGridTableOptionsBehavior::SetDragScrolling(bool Value) { vlGridSetOption(this, FDragScrolling, Value, vckProperty); }
void TvlCustomGridTableOptionsBehavior::SetFocusCellOnCycle(bool Value) { vlGridSetOption(this, FFocusCellOnCycle, Value, vckProperty); }

// Written out instead of using vlGridSetOption, because the control's set of handled keys has to
// follow the option as well as the field.
void TvlCustomGridTableOptionsBehavior::SetFocusCellOnTab(bool Value)
{
    if (FFocusCellOnTab == Value)
        return;
    FFocusCellOnTab = Value;
    // A view may have no control. Then the flag alone is stored and the key set is left for
    // whoever provides the control.
    if (TvlControl* site = TvlCustomGridOptions::GridView()->Control()) {
        // The key set is read, changed by the single key kTab and written back, so the other keys
        // the control handles stay as they were.
        TvlControlKeys keys = site->Keys();
        if (Value)
            keys.Include(kTab);
        else
            keys.Exclude(kTab);
        site->SetKeys(keys);
    }
    Changed(vckProperty);
}

void TvlCustomGridTableOptionsBehavior::SetFocusFirstCellOnNewRecord(bool Value)
{
    vlGridSetOption(this, FFocusFirstCellOnNewRecord, Value, vckProperty);
}
void TvlCustomGridTableOptionsBehavior::SetGoToNextCellOnEnter(bool Value) { vlGridSetOption(this, FGoToNextCellOnEnter, Value, vckProperty); }
void TvlCustomGridTableOptionsBehavior::SetImmediateEditor(bool Value) { vlGridSetOption(this, FImmediateEditor, Value, vckProperty); }

// Switching the option off also ends a search in progress; switching it on starts nothing by
// itself.
void TvlCustomGridTableOptionsBehavior::SetIncSearch(bool Value)
{
    if (FIncSearch == Value)
        return;
    // The cancel runs before the field is cleared, so code reached from cancelIncSearching still
    // finds FIncSearch true while it tidies up.
    if (!Value)
        cancelIncSearching();
    FIncSearch = Value;
    Changed(vckProperty);
}

// The item is kept as a plain reference that this object does not free; Notification drops it when
// the item is removed.
void TvlCustomGridTableOptionsBehavior::SetIncSearchItem(TvlCustomGridTableItem* Value)
{
    vlGridSetOption(this, FIncSearchItem, Value, vckProperty);
}
void TvlCustomGridTableOptionsBehavior::SetNavigatorHints(bool Value) { vlGridSetOption(this, FNavigatorHints, Value, vckProperty); }
void TvlCustomGridTableOptionsBehavior::SetPullFocusing(bool Value) { vlGridSetOption(this, FPullFocusing, Value, vckProperty); }

void TvlCustomGridTableOptionsBehavior::Notification(TComponent* AComponent, TOperation Operation)
{
    TvlCustomGridOptionsBehavior::Notification(AComponent, Operation);
    // The reference is cleared directly, not through SetIncSearchItem, so no change is reported to
    // the view while the item is going away. The cast makes both sides TComponent pointers, so the
    // same object is compared.
    if (Operation == opRemove && static_cast<TComponent*>(FIncSearchItem) == AComponent)
        FIncSearchItem = nullptr;
}

// Copying goes through the setters, so side effects come along: a different FocusCellOnTab updates
// the control's keys, and an IncSearch of false cancels a running search. Setters that find an
// equal value return early. The base class then copies its own part.
void TvlCustomGridTableOptionsBehavior::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlCustomGridTableOptionsBehavior*>(Source)) {
        SetAlwaysShowEditor(source->AlwaysShowEditor());
        SetBestFitMaxRecordCount(source->BestFitMaxRecordCount());
        SetCellHints(source->CellHints());
        SetCopyCaptionsToClipboard(source->CopyCaptionsToClipboard());
        SetDragDropText(source->DragDropText());
        SetDragFocusing(source->DragFocusing());
        SetDragHighlighting(source->DragHighlighting());
        SetDragOpening(source->DragOpening());
        SetDragScrolling(source->DragScrolling());
        SetFocusCellOnCycle(source->FocusCellOnCycle());
        SetFocusCellOnTab(source->FocusCellOnTab());
        SetFocusFirstCellOnNewRecord(source->FocusFirstCellOnNewRecord());
        SetGoToNextCellOnEnter(source->GoToNextCellOnEnter());
        SetImmediateEditor(source->ImmediateEditor());
        SetIncSearch(source->IncSearch());
        SetIncSearchItem(source->IncSearchItem());
        SetNavigatorHints(source->NavigatorHints());
        SetPullFocusing(source->PullFocusing());
    }
    TvlCustomGridOptionsBehavior::Assign(Source);
}

// ---- customize ---------------------------------------------------------------------------------

void TvlCustomGridTableOptionsCustomize::SetItemFiltering(bool Value) { vlGridSetOption(this, FItemFiltering, Value, vckSize); }
void TvlCustomGridTableOptionsCustomize::SetItemGrouping(bool Value) { vlGridSetOption(this, FItemGrouping, Value, vckProperty); }
void TvlCustomGridTableOptionsCustomize::SetItemHiding(bool Value) { vlGridSetOption(this, FItemHiding, Value, vckProperty); }
void TvlCustomGridTableOptionsCustomize::SetItemMoving(bool Value) { vlGridSetOption(this, FItemMoving, Value, vckProperty); }
void TvlCustomGridTableOptionsCustomize::SetItemSorting(bool Value) { vlGridSetOption(this, FItemSorting, Value, vckProperty); }
void TvlCustomGridTableOptionsCustomize::SetItemsQuickCustomization(bool Value)
{
    // Reported as vckSize, like ItemFiltering, while the other switches of this group report
    // vckProperty.
    vlGridSetOption(this, FItemsQuickCustomization, Value, vckSize);
}
void TvlCustomGridTableOptionsCustomize::SetItemsQuickCustomizationMaxDropDownCount(int Value)
{
    vlGridSetOption(this, FItemsQuickCustomizationMaxDropDownCount, vlGridNotNegative(Value), vckProperty);
}
void TvlCustomGridTableOptionsCustomize::SetItemsQuickCustomizationReordering(TvlGridQuickCustomizationReordering Value)
{
    vlGridSetOption(this, FItemsQuickCustomizationReordering, Value, vckProperty);
}

// Tells whether the user may reorder items in the quick customization list, combining design mode,
// the option itself and ItemMoving.
bool TvlCustomGridTableOptionsCustomize::SupportsItemsQuickCustomizationReordering() const
{
    // The tests run from strongest to weakest: design mode allows reordering whatever the option
    // says, then qcrEnabled allows it, then qcrDefault follows ItemMoving. At run time qcrDefault
    // with ItemMoving false gives false, and so does a value that is neither qcrEnabled nor
    // qcrDefault.
    return GridView()->ComponentState().Contains(csDesigning) || FItemsQuickCustomizationReordering == qcrEnabled ||
           (FItemsQuickCustomizationReordering == qcrDefault && FItemMoving);
}

void TvlCustomGridTableOptionsCustomize::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlCustomGridTableOptionsCustomize*>(Source)) {
        SetItemFiltering(source->ItemFiltering());
        SetItemGrouping(source->ItemGrouping());
        SetItemHiding(source->ItemHiding());
        SetItemMoving(source->ItemMoving());
        SetItemSorting(source->ItemSorting());
        SetItemsQuickCustomization(source->ItemsQuickCustomization());
        SetItemsQuickCustomizationMaxDropDownCount(source->ItemsQuickCustomizationMaxDropDownCount());
        SetItemsQuickCustomizationReordering(source->ItemsQuickCustomizationReordering());
    }
    TvlCustomGridOptions::Assign(Source);
}

// ---- data --------------------------------------------------------------------------------------

void TvlCustomGridTableOptionsData::SetAppending(bool Value) { vlGridSetOption(this, FAppending, Value, vckProperty); }
void TvlCustomGridTableOptionsData::SetCancelOnExit(bool Value) { vlGridSetOption(this, FCancelOnExit, Value, vckProperty); }

// Deleting, Editing and Inserting share one pattern: store the flag, refresh the navigators, then
// report the change.
void TvlCustomGridTableOptionsData::SetDeleting(bool Value)
{
    if (FDeleting == Value)
        return;
    // The flag has to be stored before the navigators are refreshed; otherwise a refresh that
    // reads it would still see the old value.
    FDeleting = Value;
    updateNavigatorButtons();
    Changed(vckProperty);
}

void TvlCustomGridTableOptionsData::SetDeletingConfirmation(bool Value)
{
    vlGridSetOption(this, FDeletingConfirmation, Value, vckProperty);
}

// Besides the navigators, this option affects an open editor, and it reports vckLayout where
// Deleting and Inserting report vckProperty.
void TvlCustomGridTableOptionsData::SetEditing(bool Value)
{
    if (FEditing == Value)
        return;
    FEditing = Value;
    // The editor is closed after FEditing is already false, so code that runs during the closing
    // sees editing as switched off.
    if (!Value)
        closeEditor();
    updateNavigatorButtons();
    Changed(vckLayout);
}

void TvlCustomGridTableOptionsData::SetInserting(bool Value)
{
    if (FInserting == Value)
        return;
    FInserting = Value;
    updateNavigatorButtons();
    Changed(vckProperty);
}

// Each setter refreshes on its own: a source that differs in Deleting, Editing and Inserting
// refreshes the navigators three times, while one with equal values does not refresh them at all.
void TvlCustomGridTableOptionsData::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlCustomGridTableOptionsData*>(Source)) {
        SetAppending(source->Appending());
        SetCancelOnExit(source->CancelOnExit());
        SetDeleting(source->Deleting());
        SetDeletingConfirmation(source->DeletingConfirmation());
        SetEditing(source->Editing());
        SetInserting(source->Inserting());
    }
    TvlCustomGridOptionsData::Assign(Source);
}

// ---- selection ---------------------------------------------------------------------------------

void TvlCustomGridTableOptionsSelection::SetCellSelect(bool Value)
{
    // The early return matters beyond saving work: without it, setting CellSelect to false again
    // would clear the focused item once more.
    if (FCellSelect == Value)
        return;
    FCellSelect = Value;
    // Has to follow the store, because cellSelectChanged reads FCellSelect to decide whether to
    // drop the focused item or find one. The view is told afterwards, when the focus is settled.
    cellSelectChanged();
    Changed(vckProperty);
}

void TvlCustomGridTableOptionsSelection::SetHideFocusRectOnExit(bool Value)
{
    vlGridSetOption(this, FHideFocusRectOnExit, Value, vckLayout);
}
void TvlCustomGridTableOptionsSelection::SetHideSelection(bool Value) { vlGridSetOption(this, FHideSelection, Value, vckLayout); }
void TvlCustomGridTableOptionsSelection::SetInvertSelect(bool Value) { vlGridSetOption(this, FInvertSelect, Value, vckLayout); }

// There is no field for this option. The data controller holds the value, so a change made
// directly on the controller shows here at once, and a view without a controller answers false.
bool TvlCustomGridTableOptionsSelection::MultiSelect() const
{
    const TvlCustomDataController* controller = TvlCustomGridOptions::GridView()->DataController();
    return controller != nullptr && controller->MultiSelect();
}

void TvlCustomGridTableOptionsSelection::SetMultiSelect(bool Value)
{
    TvlCustomDataController* controller = TvlCustomGridOptions::GridView()->DataController();
    // Without a controller there is nowhere to keep the value, so the call has no effect and a
    // controller attached later keeps its own setting.
    if (controller == nullptr || controller->MultiSelect() == Value)
        return;
    // The controller is changed first, so that whoever reacts to Changed reads the new value
    // through MultiSelect.
    controller->SetMultiSelect(Value);
    Changed(vckProperty);
}

void TvlCustomGridTableOptionsSelection::SetUnselectFocusedRecordOnExit(bool Value)
{
    vlGridSetOption(this, FUnselectFocusedRecordOnExit, Value, vckProperty);
}

// MultiSelect is copied from the source's controller to ours. A source whose view has no
// controller reads as false and therefore switches multi-selection off here.
void TvlCustomGridTableOptionsSelection::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlCustomGridTableOptionsSelection*>(Source)) {
        SetCellSelect(source->CellSelect());
        SetHideFocusRectOnExit(source->HideFocusRectOnExit());
        SetHideSelection(source->HideSelection());
        SetInvertSelect(source->InvertSelect());
        SetMultiSelect(source->MultiSelect());
        SetUnselectFocusedRecordOnExit(source->UnselectFocusedRecordOnExit());
    }
    TvlCustomGridOptionsSelection::Assign(Source);
}

// ---- view --------------------------------------------------------------------------------------

void TvlCustomGridTableOptionsView::SetCellAutoHeight(bool Value) { vlGridSetOption(this, FCellAutoHeight, Value, vckSize); }
void TvlCustomGridTableOptionsView::SetCellEndEllipsis(bool Value) { vlGridSetOption(this, FCellEndEllipsis, Value, vckLayout); }
void TvlCustomGridTableOptionsView::SetCellTextMaxLineCount(int Value)
{
    vlGridSetOption(this, FCellTextMaxLineCount, vlGridNotNegative(Value), vckSize);
}
void TvlCustomGridTableOptionsView::SetFocusRect(bool Value) { vlGridSetOption(this, FFocusRect, Value, vckLayout); }

// Calls ItemCaptionAutoHeightChanged in place of Changed, so whatever the view is to learn about
// this option has to come from that method.
void TvlCustomGridTableOptionsView::SetItemCaptionAutoHeight(bool Value)
{
    if (FItemCaptionAutoHeight == Value)
        return;
    FItemCaptionAutoHeight = Value;
    ItemCaptionAutoHeightChanged();
}

void TvlCustomGridTableOptionsView::SetItemCaptionEndEllipsis(bool Value)
{
    vlGridSetOption(this, FItemCaptionEndEllipsis, Value, vckLayout);
}
void TvlCustomGridTableOptionsView::SetNavigator(bool Value) { vlGridSetOption(this, FNavigator, Value, vckSize); }
void TvlCustomGridTableOptionsView::SetNavigatorOffset(int Value) { vlGridSetOption(this, FNavigatorOffset, vlGridNotNegative(Value), vckSize); }

// Stores a text of the user's own, or goes back to the resource text when the two are equal. The
// flag records which case holds.
void TvlCustomGridTableOptionsView::SetNoDataToDisplayInfoText(const String& Value)
{
    // The resource text itself is not kept, so that a later translation shows.
    const bool assigned = Value != LoadResString(svlGridNoDataInfoText);
    // Setting exactly the resource text leaves an empty string and a false flag. An empty Value
    // that differs from the resource text also leaves an empty string, but with a true flag.
    const String text = assigned ? Value : String();
    // Both parts are compared because the string alone cannot tell an assigned empty text from no
    // assigned text: going from one to the other changes the flag and nothing else.
    if (assigned == FNoDataToDisplayInfoTextAssigned && text == FNoDataToDisplayInfoText)
        return;
    FNoDataToDisplayInfoText = text;
    FNoDataToDisplayInfoTextAssigned = assigned;
    Changed(vckLayout);
}

// Decides whether the property is written with the form. The default text is left out, so it does
// not get fixed in the language in which the form was saved.
bool TvlCustomGridTableOptionsView::IsNoDataToDisplayInfoTextStored() const { return FNoDataToDisplayInfoTextAssigned; }

// The flag decides, not the string: an assigned empty text is returned as empty instead of falling
// back to the resource. The resource is loaded on each call that needs it, so a change of language
// takes effect.
String TvlCustomGridTableOptionsView::GetNoDataToDisplayText() const
{
    return FNoDataToDisplayInfoTextAssigned ? FNoDataToDisplayInfoText : LoadResString(svlGridNoDataInfoText);
}

void TvlCustomGridTableOptionsView::SetShowEditButtons(TvlGridShowEditButtons Value)
{
    vlGridSetOption(this, FShowEditButtons, Value, vckSize);
}
void TvlCustomGridTableOptionsView::SetShowItemFilterButtons(TvlGridShowItemFilterButtons Value)
{
    vlGridSetOption(this, FShowItemFilterButtons, Value, vckSize);
}

void TvlCustomGridTableOptionsView::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlCustomGridTableOptionsView*>(Source)) {
        SetCellAutoHeight(source->CellAutoHeight());
        SetCellEndEllipsis(source->CellEndEllipsis());
        SetCellTextMaxLineCount(source->CellTextMaxLineCount());
        SetFocusRect(source->FocusRect());
        SetItemCaptionAutoHeight(source->ItemCaptionAutoHeight());
        SetItemCaptionEndEllipsis(source->ItemCaptionEndEllipsis());
        SetNavigator(source->Navigator());
        SetNavigatorOffset(source->NavigatorOffset());
        SetNoDataToDisplayInfoText(source->NoDataToDisplayInfoText());
        SetShowEditButtons(source->ShowEditButtons());
        SetShowItemFilterButtons(source->ShowItemFilterButtons());
    }
    TvlCustomGridOptionsView::Assign(Source);
}

// ---- date-time handling --------------------------------------------------------------------------

void TvlCustomGridTableDateTimeHandling::SetDateFormat(const String& Value) { vlGridSetOption(this, FDateFormat, Value, vckSize); }
void TvlCustomGridTableDateTimeHandling::SetFilters(TvlGridDateTimeFilters Value) { vlGridSetOption(this, FFilters, Value, vckProperty); }

// Changing the grouping has to reach the view's items, so the work after the store is left to
// groupingChanged.
void TvlCustomGridTableDateTimeHandling::SetGrouping(TvlGridDateTimeGrouping Value)
{
    // The default is replaced by its concrete value before the comparison, so this setter does not
    // store dtgDefault. If the field already holds dtgByDateAndTime, setting dtgDefault changes
    // nothing and the items are not told.
    if (Value == dtgDefault)
        Value = dtgByDateAndTime;
    if (FGrouping == Value)
        return;
    FGrouping = Value;
    groupingChanged();
}

void TvlCustomGridTableDateTimeHandling::SetHourFormat(const String& Value) { vlGridSetOption(this, FHourFormat, Value, vckSize); }

// Whether the time part counts can change the outcome of a filter, so this setter has the data
// controller refresh and does not call Changed. Without a controller the flag is just stored.
void TvlCustomGridTableDateTimeHandling::SetIgnoreTimeForFiltering(bool Value)
{
    if (FIgnoreTimeForFiltering == Value)
        return;
    FIgnoreTimeForFiltering = Value;
    if (TvlCustomDataController* controller = TvlCustomGridOptions::GridView()->DataController())
        controller->Refresh();
}

void TvlCustomGridTableDateTimeHandling::SetMonthFormat(const String& Value) { vlGridSetOption(this, FMonthFormat, Value, vckSize); }
void TvlCustomGridTableDateTimeHandling::SetUseLongDateFormat(bool Value) { vlGridSetOption(this, FUseLongDateFormat, Value, vckSize); }
void TvlCustomGridTableDateTimeHandling::SetUseShortTimeFormat(bool Value) { vlGridSetOption(this, FUseShortTimeFormat, Value, vckSize); }
void TvlCustomGridTableDateTimeHandling::SetYearFormat(const String& Value) { vlGridSetOption(this, FYearFormat, Value, vckSize); }

// Picks the format in order: the view's own format, then the system's long date format if asked
// for. With neither, the result is empty, which tells the caller that this object sets no format.
String TvlCustomGridTableDateTimeHandling::GetDateFormat() const
{
    if (!FDateFormat.isEmpty())
        return FDateFormat;
    return FUseLongDateFormat ? FormatSettings.LongDateFormat : String();
}

// Follows the same order as GetDateFormat, with the system's short time format as the second
// choice and an empty string as the last.
String TvlCustomGridTableDateTimeHandling::GetHourFormat() const
{
    if (!FHourFormat.isEmpty())
        return FHourFormat;
    return FUseShortTimeFormat ? FormatSettings.ShortTimeFormat : String();
}

// Unlike the date and hour formats, an empty month format falls back to a resource text, loaded at
// each call so that it follows the current language.
String TvlCustomGridTableDateTimeHandling::GetMonthFormat() const
{
    return FMonthFormat.isEmpty() ? LoadResString(svlGridMonthFormat) : FMonthFormat;
}

// An empty year format falls back to its own resource in the same way as the month format.
String TvlCustomGridTableDateTimeHandling::GetYearFormat() const
{
    return FYearFormat.isEmpty() ? LoadResString(svlGridYearFormat) : FYearFormat;
}

// The base class copies first here and the own values follow, the reverse of the behavior,
// customize, data, selection and view options.
void TvlCustomGridTableDateTimeHandling::Assign(const TPersistent* Source)
{
    TvlCustomGridOptions::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlCustomGridTableDateTimeHandling*>(Source)) {
        SetDateFormat(source->DateFormat());
        SetFilters(source->Filters());
        // A different grouping is passed on to every item of this view, not just stored.
        SetGrouping(source->Grouping());
        SetHourFormat(source->HourFormat());
        SetIgnoreTimeForFiltering(source->IgnoreTimeForFiltering());
        SetMonthFormat(source->MonthFormat());
        SetUseLongDateFormat(source->UseLongDateFormat());
        SetUseShortTimeFormat(source->UseShortTimeFormat());
        SetYearFormat(source->YearFormat());
    }
}

// ---- filter box and item popups ------------------------------------------------------------------

namespace {

// The order of the names matters: a name's position is the number that ReadOlderProperty casts to
// the enumeration. "fpBottom" is found at position 1 and becomes TvlGridFilterPosition(1), so a
// new value needs its name at the matching place.
const char* const filterPositionNames[] = {"fpTop", "fpBottom"};
constexpr TEnumInfo filterPositionInfo{"TvlGridFilterPosition", filterPositionNames};
const char* const filterVisibleNames[] = {"fvNever", "fvNonEmpty", "fvAlways"};
constexpr TEnumInfo filterVisibleInfo{"TvlGridFilterVisible", filterVisibleNames};
const char* const popupApplyChangesNames[] = {"fpacImmediately", "fpacOnButtonClick"};
constexpr TEnumInfo popupApplyChangesInfo{"TvlGridItemFilterPopupApplyChangesMode", popupApplyChangesNames};

// The value of an identifier an older form stored for an enumeration.
int storedIdent(const TEnumInfo& AInfo, const Variant& AValue)
{
    // GetEnumValue gives the position of the name in the table, or a negative number for a name it
    // does not know.
    const int value = GetEnumValue(AInfo, AValue.AsString());
    // An unknown name stops the reading with an error. Without this test, -1 would be cast to the
    // enumeration and stored as a value that has no meaning.
    if (value < 0)
        throw EReadError(LoadResString(RtlConsts::SInvalidPropertyValue));
    return value;
}

}  // namespace

// Describes the filter box's properties by name, with the getter and setter for each, so they can
// be reached without knowing the class. Position and Visible use the same name tables as the
// reading of older forms, which keeps both in step.
const TClassInfo& TvlGridFilterBox::StaticClassInfo()
{
    using O = TvlGridFilterBox;
    // A static local is built on the first call and shared by later ones, so the returned
    // reference stays valid after the call.
    static const TClassInfo info =
        TClassInfoBuilder<O>("TvlGridFilterBox")
            .Bool("CustomizeDialog", &O::CustomizeDialog, &O::SetCustomizeDialog, true)
            .Int("MRUItemsListDropDownCount", &O::MRUItemsListDropDownCount, &O::SetMRUItemsListDropDownCount, 0)
            .Enum("Position", filterPositionInfo, &O::Position, &O::SetPosition, fpBottom)
            .Enum("Visible", filterVisibleInfo, &O::Visible, &O::SetVisible, fvNonEmpty)
            .Build();
    return info;
}

// Describes the popup options in the same way. The property names are part of what stored forms
// rely on, so renaming one affects forms already saved.
const TClassInfo& TvlGridItemFilterPopupOptions::StaticClassInfo()
{
    using O = TvlGridItemFilterPopupOptions;
    static const TClassInfo info =
        TClassInfoBuilder<O>("TvlGridItemFilterPopupOptions")
            .Enum("ApplyMultiSelectChanges", popupApplyChangesInfo, &O::ApplyMultiSelectChanges,
                  &O::SetApplyMultiSelectChanges, fpacImmediately)
            .Int("DropDownWidth", &O::DropDownWidth, &O::SetDropDownWidth, 0)
            .Int("MaxDropDownItemCount", &O::MaxDropDownItemCount, &O::SetMaxDropDownItemCount, 15)
            .Bool("MultiSelect", &O::MultiSelect, &O::SetMultiSelect, true)
            .Build();
    return info;
}

void TvlGridFilterBox::SetCustomizeDialog(bool Value) { vlGridSetOption(this, FCustomizeDialog, Value, vckLayout); }
void TvlGridFilterBox::SetMRUItemsListDropDownCount(int Value)
{
    vlGridSetOption(this, FMRUItemsListDropDownCount, vlGridNotNegative(Value), vckProperty);
}
void TvlGridFilterBox::SetPosition(TvlGridFilterPosition Value) { vlGridSetOption(this, FPosition, Value, vckLayout); }
// Reports vckSize, whereas moving the box with Position reports vckLayout.
void TvlGridFilterBox::SetVisible(TvlGridFilterVisible Value) { vlGridSetOption(this, FVisible, Value, vckSize); }

// Base class first, then the own values through their setters, so the view hears about the ones
// that differ.
void TvlGridFilterBox::Assign(const TPersistent* Source)
{
    TvlCustomGridOptions::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlGridFilterBox*>(Source)) {
        SetCustomizeDialog(source->CustomizeDialog());
        SetMRUItemsListDropDownCount(source->MRUItemsListDropDownCount());
        SetPosition(source->Position());
        SetVisible(source->Visible());
    }
}

void TvlGridItemFilterPopupOptions::SetApplyMultiSelectChanges(TvlGridItemFilterPopupApplyChangesMode Value)
{
    vlGridSetOption(this, FApplyMultiSelectChanges, Value, vckProperty);
}
void TvlGridItemFilterPopupOptions::SetDropDownWidth(int Value) { vlGridSetOption(this, FDropDownWidth, vlGridNotNegative(Value), vckProperty); }
void TvlGridItemFilterPopupOptions::SetMaxDropDownItemCount(int Value)
{
    vlGridSetOption(this, FMaxDropDownItemCount, vlGridNotNegative(Value), vckProperty);
}
void TvlGridItemFilterPopupOptions::SetMultiSelect(bool Value) { vlGridSetOption(this, FMultiSelect, Value, vckProperty); }

// Copies the four popup settings by value; TvlCustomGridTableFiltering::Assign uses this to bring
// its own popup object in line with the source's.
void TvlGridItemFilterPopupOptions::Assign(const TPersistent* Source)
{
    TvlCustomGridOptions::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlGridItemFilterPopupOptions*>(Source)) {
        SetApplyMultiSelectChanges(source->ApplyMultiSelectChanges());
        SetDropDownWidth(source->DropDownWidth());
        SetMaxDropDownItemCount(source->MaxDropDownItemCount());
        SetMultiSelect(source->MultiSelect());
    }
}

// ---- filtering ------------------------------------------------------------------------------------

TvlCustomGridTableFiltering::TvlCustomGridTableFiltering(TvlCustomGridView* AGridView) : TvlCustomGridOptions(AGridView)
{
    // The class getters return creator functions, which are called at once. Inside a constructor
    // such calls reach this class's versions, even when the object being built is of a derived
    // class.
    FItemPopup = GetItemPopupClass()(AGridView);
    FMRUItems = GetMRUItemsClass()(this);
    // Relies on FMRUItemsListCount already having its initial value. The extra slot is the one
    // SetMRUItemsListCount explains: a count of 5 needs room for 6.
    FMRUItems->SetMaxCount(FMRUItemsListCount + 1);
}

TvlCustomGridTableFiltering::~TvlCustomGridTableFiltering() = default;

TvlCustomGridTableFiltering::TItemPopupClass TvlCustomGridTableFiltering::GetItemPopupClass() const
{
    // Returns the address of a creator function, not an object. The constructor calls it with the
    // view to make the popup options.
    return &vlGridCreate<TvlGridItemFilterPopupOptions, TvlGridItemFilterPopupOptions, TvlCustomGridView*>;
}

void TvlCustomGridTableFiltering::SetItemFilteredItemsList(bool Value)
{
    vlGridSetOption(this, FItemFilteredItemsList, Value, vckProperty);
}
void TvlCustomGridTableFiltering::SetItemMRUItemsList(bool Value) { vlGridSetOption(this, FItemMRUItemsList, Value, vckProperty); }
void TvlCustomGridTableFiltering::SetItemMRUItemsListCount(int Value)
{
    // Adjusted before the comparison, so a value that comes out equal to the stored count counts
    // as no change.
    Value = vlGridNotNegative(Value);
    if (FItemMRUItemsListCount == Value)
        return;
    FItemMRUItemsListCount = Value;
    // Runs after the store so that it can work with the new count, and before the view is told.
    itemMRUCountChanged();
    Changed(vckProperty);
}
void TvlCustomGridTableFiltering::SetMRUItemsList(bool Value) { vlGridSetOption(this, FMRUItemsList, Value, vckSize); }
// The remembered filters live in FMRUItems, so a new count has to change that list's limit too. A
// count of 5 gives 6 slots; a count of 0 gives 0, since adding one there would leave room for a
// filter although none is wanted.
void TvlCustomGridTableFiltering::SetMRUItemsListCount(int Value)
{
    Value = vlGridNotNegative(Value);
    if (FMRUItemsListCount == Value)
        return;
    FMRUItemsListCount = Value;
    // One slot more: the list keeps the current filter, which it never offers.
    FMRUItems->SetMaxCount(Value > 0 ? Value + 1 : 0);
    Changed(vckProperty);
}

// Accepts properties that older forms stored on the filtering options and hands them to the
// objects that hold them now: the filter box or the item popup. The result tells the caller
// whether the name was recognised.
bool TvlCustomGridTableFiltering::ReadOlderProperty(const String& AName, const Variant& AValue)
{
    TvlGridFilterBox* filterBox = filterBoxOf();
    // The old and new names need not match: MaxDropDownCount becomes the popup's
    // MaxDropDownItemCount. Position and Visible arrive as identifiers, so an unknown one raises
    // an error from storedIdent instead of returning false.
    if (AName == QLatin1String("CustomizeDialog"))
        filterBox->SetCustomizeDialog(AValue.AsBoolean());
    else if (AName == QLatin1String("DropDownWidth"))
        FItemPopup->SetDropDownWidth(AValue.AsInteger());
    else if (AName == QLatin1String("MaxDropDownCount"))
        FItemPopup->SetMaxDropDownItemCount(AValue.AsInteger());
    else if (AName == QLatin1String("MRUItemsListDropDownCount"))
        filterBox->SetMRUItemsListDropDownCount(AValue.AsInteger());
    else if (AName == QLatin1String("Position"))
        filterBox->SetPosition(TvlGridFilterPosition(storedIdent(filterPositionInfo, AValue)));
    else if (AName == QLatin1String("Visible"))
        filterBox->SetVisible(TvlGridFilterVisible(storedIdent(filterVisibleInfo, AValue)));
    else
        return false;
    // Reached for each recognised name, even when the setter found the value unchanged.
    return true;
}

// Here the base class is called only when the source is not a filtering object, unlike the other
// Assign methods of this file, which call it in either case.
void TvlCustomGridTableFiltering::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlCustomGridTableFiltering*>(Source)) {
        SetItemFilteredItemsList(source->ItemFilteredItemsList());
        SetItemMRUItemsList(source->ItemMRUItemsList());
        SetItemMRUItemsListCount(source->ItemMRUItemsListCount());
        // The popup options are copied into our own object, so the two views do not share one.
        // Both pointers are tested because either side may lack a popup.
        if (source->ItemPopup() != nullptr && FItemPopup != nullptr)
            FItemPopup->Assign(source->ItemPopup());
        SetMRUItemsList(source->MRUItemsList());
        // Adjusts the limit of our list of recent filters; the filters remembered by the source
        // are not copied.
        SetMRUItemsListCount(source->MRUItemsListCount());
    } else
        TvlCustomGridOptions::Assign(Source);
}

// ---- the view's side -------------------------------------------------------------------------------

TvlCustomGridTableView* TvlCustomGridTableOptionsBehavior::GridView() const
{
    // The cast is not checked at run time, so these options must belong to a record view. The same
    // holds for the other GridView methods below.
    return static_cast<TvlCustomGridTableView*>(TvlCustomGridOptions::GridView());
}

TvlCustomGridTableView* TvlCustomGridTableOptionsData::GridView() const
{
    return static_cast<TvlCustomGridTableView*>(TvlCustomGridOptions::GridView());
}

// A controller of another class, or one without an editing controller, means there is no editor to
// close, and the method does nothing.
void TvlCustomGridTableOptionsData::closeEditor()
{
    // With editing off the user must not go on typing into an open editor.
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(GridView()->Controller()))
        if (TvlGridEditingController* editing = controller->EditingController())
            editing->SetEditItem(nullptr);
}

// The callers store their flag first, so the navigators are refreshed against the new setting.
void TvlCustomGridTableOptionsData::updateNavigatorButtons() { GridView()->RefreshNavigators(); }

TvlCustomGridTableView* TvlCustomGridTableOptionsSelection::GridView() const
{
    return static_cast<TvlCustomGridTableView*>(TvlCustomGridOptions::GridView());
}

// Brings the view's focused item in line with FCellSelect, which SetCellSelect has already stored.
void TvlCustomGridTableOptionsSelection::cellSelectChanged()
{
    TvlCustomGridTableView* view = GridView();
    // Without cell selection the record as a whole has the focus, so no single item may keep it.
    if (!FCellSelect) {
        view->SetFocusedItem(nullptr);
        return;
    }
    // Tries the visible items in order until one takes the focus. If item 0 refuses it and item 1
    // accepts, the test before item 2 ends the loop. An item that already has the focus is kept,
    // and with no visible items nothing happens.
    for (int i = 0; i < view->VisibleItemCount() && view->FocusedItem() == nullptr; ++i)
        view->SetFocusedItem(view->VisibleItems(i));
}

TvlCustomGridTableView* TvlCustomGridTableDateTimeHandling::GridView() const
{
    return static_cast<TvlCustomGridTableView*>(TvlCustomGridOptions::GridView());
}

// Tells each item that the date-time grouping has changed, after SetGrouping has stored the new
// value.
void TvlCustomGridTableDateTimeHandling::groupingChanged()
{
    TvlCustomGridTableView* view = GridView();
    // With no items there is nobody to pass the change on, so the view is told directly; otherwise
    // the property change would go unreported.
    if (view->ItemCount() == 0) {
        Changed(vckProperty);
        return;
    }
    // The update lock brackets the whole loop, so the view can deal with the changes of all items
    // together rather than one by one.
    view->BeginUpdate();
    try {
        for (int i = 0; i < view->ItemCount(); ++i)
            view->Items(i)->DateTimeGroupingChanged();
    } catch (...) {
        // C++ has no finally, so the lock is released here as well as after the loop. Without
        // this, an error in one item would leave the view locked. The error is then passed on.
        view->EndUpdate();
        throw;
    }
    view->EndUpdate();
}

// The filter box belongs to the view, not to the filtering options, which is why it is fetched
// through the view each time.
TvlGridFilterBox* TvlCustomGridTableFiltering::filterBoxOf() const
{
    return static_cast<TvlCustomGridTableView*>(GridView())->FilterBox();
}

// ---- styles ---------------------------------------------------------------------------------------

namespace {

// Even records take ContentEven, odd ones ContentOdd.
constexpr int parityStyleIndex[2] = {TvlCustomGridTableViewStyles::vsContentEven, TvlCustomGridTableViewStyles::vsContentOdd};

// Index 0 gives ContentEven and index 3 gives ContentOdd. Testing for "not 0" instead of using the
// remainder as the array index matters for negative numbers: -1 % 2 is -1 in C++, which would read
// before the table, while here it counts as odd.
int recordParityStyleIndex(const TvlCustomGridRecord* ARecord) { return parityStyleIndex[ARecord->Index() % 2 != 0 ? 1 : 0]; }

}  // namespace

TvlCustomGridView* TvlCustomGridTableViewStyles::GetGridView() const { return TvlCustomGridViewStyles::GetGridView(); }

// A null view stays null through the cast, so callers such as DefaultViewParams can still test for
// it.
TvlCustomGridTableView* TvlCustomGridTableViewStyles::GridView() const
{
    return static_cast<TvlCustomGridTableView*>(TvlCustomGridViewStyles::GetGridView());
}

// The event takes part in choosing cell styles, so replacing it has to reach the view. A styles
// object without a view just stores it.
void TvlCustomGridTableViewStyles::SetOnGetContentStyle(const TvlGridGetCellStyleEvent& Value)
{
    if (FOnGetContentStyle == Value)
        return;
    FOnGetContentStyle = Value;
    if (TvlCustomGridView* view = GetGridView())
        view->Changed(vckProperty);
}

// Supplies the look for a style index that no assigned style settles. The base class fills in all
// parameters first, then the colours known to the view's painter replace its own. What AData has
// to be depends on the index: a record for vsContent, a cell position for vsSelection and
// vsInactive.
void TvlCustomGridTableViewStyles::DefaultViewParams(int Index, TObject* AData, TvlViewParams& AParams)
{
    TvlCustomGridViewStyles::DefaultViewParams(Index, AData, AParams);
    TvlCustomGridTableView* view = GridView();
    // Without a view there is no painter to ask, so the values of the base class stand.
    if (view == nullptr)
        return;
    const TvlLookAndFeelPainterClass painter = view->GetLookAndFeelPainter();
    switch (Index) {
    // With a record, the method calls itself once with the even or odd index, and the branch for
    // that index sets the colours. Record 3 thus gets the vsContentOdd colours. Without a record,
    // the neutral content colours apply.
    case vsContent:
        if (const auto* record = dynamic_cast<const TvlCustomGridRecord*>(AData))
            DefaultViewParams(recordParityStyleIndex(record), nullptr, AParams);
        else {
            AParams.Color = painter->DefaultContentColor();
            AParams.TextColor = painter->DefaultContentTextColor();
        }
        break;
    // Even and odd records differ in background only; the text colour is the same for both.
    case vsContentEven:
        AParams.Color = painter->DefaultContentColorB();
        AParams.TextColor = painter->DefaultContentTextColor();
        break;
    case vsContentOdd:
        AParams.Color = painter->DefaultContentColorC();
        AParams.TextColor = painter->DefaultContentTextColor();
        break;
    // The second of the two filter box colours is used for the text.
    case vsFilterBox:
        AParams.Color = painter->DefaultFilterBoxColorA();
        AParams.TextColor = painter->DefaultFilterBoxColorB();
        break;
    case vsInactive:
    case vsSelection:
        // Font and bitmap stay those of the cell's content.
        if (const auto* cell = dynamic_cast<const TvlGridCellPos*>(AData))
            GetCellContentParams(cell->GridRecord, cell->Item, AParams);
        // The colours are set after the content's parameters were fetched, since
        // GetCellContentParams may fill in colours too and would otherwise replace those of the
        // selection.
        if (Index == vsInactive) {
            AParams.Color = painter->DefaultInactiveColor();
            AParams.TextColor = painter->DefaultInactiveTextColor();
        } else {
            AParams.Color = painter->DefaultSelectionColor();
            AParams.TextColor = painter->DefaultSelectionTextColor();
        }
        break;
    // Both colours are set to clDefault, which marks them as not chosen here.
    case vsIncSearch:
        AParams.Color = clDefault;
        AParams.TextColor = clDefault;
        break;
    default:
        break;
    }
}

// Works out the look of a selected record or cell, starting from the cell's own content.
void TvlCustomGridTableViewStyles::GetSelectionParams(TvlCustomGridRecord* ARecord, TObject* AItem, TvlViewParams& AParams)
{
    // The cell position is handed on as a plain pointer and has to live until ResolveViewParams
    // returns. Without a record it stays null, and DefaultViewParams then skips the content step.
    std::unique_ptr<TvlGridCellPos> cell;
    if (ARecord != nullptr)
        cell = std::make_unique<TvlGridCellPos>(ARecord, AItem);
    // The view decides whether the record is drawn as active, which chooses between the selection
    // and the inactive style.
    const bool active = GridView()->DrawRecordActive(ARecord);
    ResolveViewParams(active ? vsSelection : vsInactive, cell.get(), nullptr, AParams);
    // The content step may have brought in a bitmap. Clearing it last makes the selection show as
    // a plain colour instead of being covered by the picture.
    AParams.Bitmap = nullptr;
}

// AItem is a plain object and has three cases: null means the record as a whole, a table item
// means its cell, and for an object of another class AParams is left untouched.
void TvlCustomGridTableViewStyles::GetCellContentParams(TvlCustomGridRecord* ARecord, TObject* AItem, TvlViewParams& AParams)
{
    if (AItem == nullptr)
        GetDataCellContentParams(ARecord, nullptr, AParams);
    else if (auto* item = dynamic_cast<TvlCustomGridTableItem*>(AItem))
        GetDataCellContentParams(ARecord, item, AParams);
}

void TvlCustomGridTableViewStyles::GetContentParams(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem,
                                                    TvlViewParams& AParams)
{
    TvlStyle* style = nullptr;
    // The handler is asked only when there is a record. The style stays null if it sets none, and
    // ResolveViewParams then works without one.
    if (ARecord != nullptr && FOnGetContentStyle.Assigned())
        FOnGetContentStyle(GridView(), ARecord, AItem, style);
    if (ARecord != nullptr) {
        const int parityIndex = recordParityStyleIndex(ARecord);
        // A style assigned for the record's parity comes before the general content style. Record
        // 3 with a ContentOdd style uses vsContentOdd; without one it goes on to vsContent below.
        if (GetValue(parityIndex) != nullptr) {
            TvlGridDataCellPos cell(ARecord, AItem);
            ResolveViewParams(parityIndex, &cell, style, AParams);
            return;
        }
    }
    // The record itself is passed as data, not a cell position, because DefaultViewParams looks
    // for a record under vsContent to pick even or odd colours. The handler's style is passed on
    // here as it is in the parity branch.
    ResolveViewParams(vsContent, ARecord, style, AParams);
}

void TvlCustomGridTableViewStyles::GetDataCellContentParams(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem,
                                                            TvlViewParams& AParams)
{
    // With an item, its own styles are asked, so they can override the view's; without one, the
    // record's content parameters are used.
    if (AItem == nullptr)
        GetRecordContentParams(ARecord, nullptr, AParams);
    else
        AItem->Styles()->GetContentParams(ARecord, AParams);
}

void TvlCustomGridTableViewStyles::GetCellParams(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem,
                                                 bool AIgnoreSelection, TvlCustomGridCellViewInfo* ACellViewInfo,
                                                 bool AUseCellSelection, TvlViewParams& AParams)
{
    // A record cell decides its own selection; others ask the view.
    auto* cell = AUseCellSelection ? dynamic_cast<TvlGridTableCellViewInfo*>(ACellViewInfo) : nullptr;
    // Ignoring the selection comes first and skips both selection tests. Otherwise a cell that is
    // passed in and may be used answers for itself, and the view is asked in its absence. A
    // selected result goes to GetSelectionParams, which in turn fetches the content look.
    if (AIgnoreSelection)
        GetDataCellContentParams(ARecord, AItem, AParams);
    else if (cell != nullptr ? cell->IsSelected() : GridView()->DrawCellSelected(ARecord, AItem, nullptr, false))
        GetSelectionParams(ARecord, AItem, AParams);
    else
        GetDataCellContentParams(ARecord, AItem, AParams);
}

// Passes straight to GetContentParams. GetDataCellContentParams comes here when it has no item.
void TvlCustomGridTableViewStyles::GetRecordContentParams(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem,
                                                          TvlViewParams& AParams)
{
    GetContentParams(ARecord, AItem, AParams);
}

void TvlCustomGridTableViewStyles::Assign(const TPersistent* Source)
{
    TvlCustomGridViewStyles::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlCustomGridTableViewStyles*>(Source)) {
        // Counts through the style constants from vsContent to vsSelection, both included, so they
        // must be consecutive and a new one outside that range would not be copied. An empty style
        // in the source is passed on as well and replaces ours.
        for (int i = vsContent; i <= vsSelection; ++i)
            SetValue(i, source->GetValue(i));
        // The event is copied too, so from then on the source's handler is also called for this
        // view's records.
        SetOnGetContentStyle(source->OnGetContentStyle());
    }
}
