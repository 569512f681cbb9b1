// The table view: its classes, its special-row and preview objects, its
// stored layout, its events and its registration as the "Table" view.
#include "ui/grid/vlGridTableView.h"
#include "ui/grid/vlGridTableViewInfo.h"

#include "ui/grid/vlGridTableViewController.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/TypInfo.h"
#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridLevel.h"

namespace {

// These four names are the keys of the stored layout. GetStoredProperties lists them, and the
// getter and setter compare against them, so changing a text here makes layouts saved under the
// old name miss their branch and fall through to the base class.
const String footerName = String::fromLatin1("Footer");
const String groupByBoxName = String::fromLatin1("GroupByBox");
const String groupFootersName = String::fromLatin1("GroupFooters");
const String newItemRowName = String::fromLatin1("NewItemRow");

}  // namespace

// Merging starts out allowed, so until the flag is cleared the answer of CanCellMerging depends
// only on the preview and the row separator.
TvlGridTableView::TvlGridTableView(TComponent* AOwner) : TvlCustomGridTableView(AOwner), FAllowCellMerging(true) {}

// The teardown is started here rather than left to a base destructor, because virtual calls reach
// this class's overrides, such as DestroyOptions, only while this destructor is still running.
TvlGridTableView::~TvlGridTableView() { DestroyView(); }

// Answers for an object what StaticClassInfo answers for the class. Both return the same instance,
// so the two can be compared by address.
const TClassInfo* TvlGridTableView::ClassInfo() const { return &StaticClassInfo(); }

// Built on the first call and kept in a function-local static, so each later call returns the same
// address; the startup code relies on this when it registers and later unregisters the view.
// NavigatorButtons and Styles are set by copying into the objects the view already holds, never by
// swapping pointers, and DataController goes through SetDataController for the same effect.
const TClassInfo& TvlGridTableView::StaticClassInfo()
{
    using C = TvlGridTableView;
    // Objects only: a stored layout takes the view's plain values, and
    // these belong to the form.
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlGridTableView")
            .Object("NavigatorButtons", &C::NavigatorButtons,
                    [](C& c, TvlNavigatorControlButtons* v) { c.NavigatorButtons()->Assign(v); })
            .Object("FilterBox", &C::FilterBox)
            .Object("BackgroundBitmaps", &C::BackgroundBitmaps)
            .Object("DataController", &C::DataController, &C::SetDataController)
            .Object("DateTimeHandling", &C::DateTimeHandling)
            .Object("Filtering", &C::Filtering)
            .Object("FilterRow", &C::FilterRow)
            .Object("NewItemRow", &C::NewItemRow)
            .Object("OptionsBehavior", &C::OptionsBehavior)
            .Object("OptionsCustomize", &C::OptionsCustomize)
            .Object("OptionsData", &C::OptionsData)
            .Object("OptionsSelection", &C::OptionsSelection)
            .Object("OptionsView", &C::OptionsView)
            .Object("Preview", &C::Preview)
            .Object("Styles", &C::Styles, [](C& c, TvlGridTableViewStyles* v) { c.Styles()->Assign(v); })
            .Build();
    return info;
}

void TvlGridTableView::SetDataController(const TvlGridDataController* Value)
{
    // Copies the settings into the view's own controller and leaves ownership alone. Null is
    // ignored, and so is the view's own controller, which would otherwise be assigned to itself.
    if (Value != nullptr && Value != GetDataController())
        GetDataController()->Assign(Value);
}

// The cast is unchecked and holds because GetViewDataClass names TvlGridViewData. A descendant
// that overrides that factory must name a class derived from it, and the same bond ties each typed
// getter below to its own factory.
TvlGridViewData* TvlGridTableView::ViewData() const { return static_cast<TvlGridViewData*>(TvlCustomGridTableView::ViewData()); }

TvlGridTableBackgroundBitmaps* TvlGridTableView::BackgroundBitmaps() const
{
    return static_cast<TvlGridTableBackgroundBitmaps*>(TvlCustomGridTableView::BackgroundBitmaps());
}

TvlGridTableDateTimeHandling* TvlGridTableView::DateTimeHandling() const
{
    // Relies on GetDateTimeHandlingClass in the same way; changing the class there without
    // changing this cast would give undefined behavior, not an error.
    return static_cast<TvlGridTableDateTimeHandling*>(TvlCustomGridTableView::DateTimeHandling());
}

TvlGridTableFiltering* TvlGridTableView::Filtering() const
{
    return static_cast<TvlGridTableFiltering*>(TvlCustomGridTableView::Filtering());
}

TvlGridTableOptionsBehavior* TvlGridTableView::OptionsBehavior() const
{
    return static_cast<TvlGridTableOptionsBehavior*>(TvlCustomGridTableView::OptionsBehavior());
}

TvlGridTableOptionsCustomize* TvlGridTableView::OptionsCustomize() const
{
    return static_cast<TvlGridTableOptionsCustomize*>(TvlCustomGridTableView::OptionsCustomize());
}

TvlGridTableOptionsData* TvlGridTableView::OptionsData() const
{
    return static_cast<TvlGridTableOptionsData*>(TvlCustomGridTableView::OptionsData());
}

TvlGridTableOptionsSelection* TvlGridTableView::OptionsSelection() const
{
    return static_cast<TvlGridTableOptionsSelection*>(TvlCustomGridTableView::OptionsSelection());
}

TvlGridTableOptionsView* TvlGridTableView::OptionsView() const
{
    return static_cast<TvlGridTableOptionsView*>(TvlCustomGridTableView::OptionsView());
}

TvlGridTableViewStyles* TvlGridTableView::Styles() const
{
    return static_cast<TvlGridTableViewStyles*>(TvlCustomGridTableView::Styles());
}

// Valid for each item only because GetItemClass makes the view create TvlGridColumn objects.
TvlGridColumn* TvlGridTableView::Columns(int Index) const { return static_cast<TvlGridColumn*>(Items(Index)); }

// The index counts visible columns, so it is not interchangeable with the one Columns takes. With
// the first of three columns hidden, index 0 here is the column that Columns has at 1.
TvlGridColumn* TvlGridTableView::VisibleColumns(int Index) const { return static_cast<TvlGridColumn*>(VisibleItems(Index)); }

TvlGridColumn* TvlGridTableView::CreateColumn() { return static_cast<TvlGridColumn*>(CreateItem()); }

// ---- classes ----------------------------------------------------------------------------------------

void TvlGridTableView::CreateOptions()
{
    // The base class goes first, so its option objects exist before the three added here are
    // constructed with this view as their argument.
    TvlCustomGridTableView::CreateOptions();
    // The first call fetches a function pointer and the second runs it on this view. The factory's
    // result has the general options type, so it is downcast before it is stored.
    FFilterRow = vlGridDowncast<TvlGridFilterRowOptions>(GetFilterRowOptionsClass()(this));
    FNewItemRow = vlGridDowncast<TvlGridNewItemRowOptions>(GetNewItemRowOptionsClass()(this));
    FPreview = vlGridDowncast<TvlGridPreview>(GetPreviewClass()(this));
}

void TvlGridTableView::DestroyOptions()
{
    // Reverse order of creation, with the base class last, so the base options are still there
    // while these three are destroyed. FPreview is used without a null test in CanCellMerging,
    // DependsOnWidth and others, which must therefore not be called after this point.
    FPreview.reset();
    FNewItemRow.reset();
    FFilterRow.reset();
    TvlCustomGridTableView::DestroyOptions();
}

TvlCustomGridView::TControllerClass TvlGridTableView::GetControllerClass() const
{
    // A function pointer plays the part of a class reference. The template arguments are the class
    // to create, the base type it is handed back as, and the type of the constructor's argument;
    // the factories below follow the same pattern.
    return &vlGridCreate<TvlGridTableController, TvlCustomGridController, TvlCustomGridView*>;
}

TvlCustomGridView::TDataControllerClass TvlGridTableView::GetDataControllerClass() const
{
    // Unlike the other parts, the data controller is given the owner interface instead of the view
    // type, so it is not tied to a particular view class.
    return &vlGridCreate<TvlGridDataController, TvlCustomDataController, IvlDataControllerOwner*>;
}

TvlCustomGridView::TViewDataClass TvlGridTableView::GetViewDataClass() const
{
    return &vlGridCreate<TvlGridViewData, TvlCustomGridViewData, TvlCustomGridView*>;
}

TvlCustomGridView::TOptionsClass TvlGridTableView::GetOptionsBehaviorClass() const
{
    return &vlGridCreate<TvlGridTableOptionsBehavior, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridView::TOptionsClass TvlGridTableView::GetOptionsDataClass() const
{
    return &vlGridCreate<TvlGridTableOptionsData, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridView::TOptionsClass TvlGridTableView::GetOptionsSelectionClass() const
{
    return &vlGridCreate<TvlGridTableOptionsSelection, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridView::TOptionsClass TvlGridTableView::GetOptionsViewClass() const
{
    return &vlGridCreate<TvlGridTableOptionsView, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridView::TStylesClass TvlGridTableView::GetStylesClass() const
{
    // Styles are constructed from a TPersistent owner, not from a view pointer as the option
    // classes are.
    return &vlGridCreate<TvlGridTableViewStyles, TvlCustomGridViewStyles, TPersistent*>;
}

TvlCustomGridView::TBackgroundBitmapsClass TvlGridTableView::GetBackgroundBitmapsClass() const
{
    return &vlGridCreate<TvlGridTableBackgroundBitmaps, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridTableView::TOptionsObjectClass TvlGridTableView::GetDateTimeHandlingClass() const
{
    return &vlGridCreate<TvlGridTableDateTimeHandling, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridTableView::TOptionsObjectClass TvlGridTableView::GetFilteringClass() const
{
    return &vlGridCreate<TvlGridTableFiltering, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridTableView::TOptionsObjectClass TvlGridTableView::GetOptionsCustomizeClass() const
{
    return &vlGridCreate<TvlGridTableOptionsCustomize, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlGridTableView::TSpecialOptionsClass TvlGridTableView::GetFilterRowOptionsClass() const
{
    return &vlGridCreate<TvlGridFilterRowOptions, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlGridTableView::TSpecialOptionsClass TvlGridTableView::GetNewItemRowOptionsClass() const
{
    return &vlGridCreate<TvlGridNewItemRowOptions, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlGridTableView::TSpecialOptionsClass TvlGridTableView::GetPreviewClass() const
{
    return &vlGridCreate<TvlGridPreview, TvlCustomGridOptions, TvlCustomGridView*>;
}

TvlCustomGridTableView::TItemClass TvlGridTableView::GetItemClass() const
{
    // Columns, VisibleColumns and CreateColumn cast to TvlGridColumn without a check, so what is
    // created here must be that class or a descendant.
    return &vlGridCreate<TvlGridColumn, TvlCustomGridTableItem, TComponent*>;
}

// ---- what the table answers ---------------------------------------------------------------------------

bool TvlGridTableView::IsMasterWithVisibleDetails() const { return Level() != nullptr && Level()->VisibleCount() > 0; }

bool TvlGridTableView::CanCellMerging() const
{
    // A merged cell runs over neighboring rows, so it needs them to touch. An active preview rules
    // merging out, and so does a separator of any width: 0 permits it, 1 already does not.
    return FAllowCellMerging && !FPreview->IsActive() && OptionsView()->RowSeparatorWidth() == 0;
}

bool TvlGridTableView::CanOffsetHorz() const
{
    // While the control is locked for updates the answer is no, whatever the details and grouping
    // say. A view without a control skips this test.
    if (Control() != nullptr && Control()->IsUpdateLocked())
        return false;
    // Only the combination forbids it: visible details with one grouping column give false, while
    // details without grouping, or grouping without details, give true.
    return !(IsMasterWithVisibleDetails() && GetGroupingItemCount() > 0);
}

bool TvlGridTableView::CanOffsetRecords(int ARecordDelta)
{
    // Visible details forbid the move for any delta; the delta itself matters only to the base
    // class.
    return TvlCustomGridTableView::CanOffsetRecords(ARecordDelta) && !IsMasterWithVisibleDetails();
}

// Turns the option round: the option says that buttons are shown for empty details, this says that
// they are hidden.
bool TvlGridTableView::HideExpandButtonsForEmptyDetails() const { return !OptionsView()->ExpandButtonsForEmptyDetails(); }

bool TvlGridTableView::DependsOnWidth() const
{
    // One reason is enough. Automatic column widths follow the view's width, and an active preview
    // or visible details make the layout depend on it as well, so a change of width calls for a
    // new calculation.
    return TvlCustomGridTableView::DependsOnWidth() || OptionsView()->ColumnAutoWidth() || FPreview->IsActive() ||
           IsMasterWithVisibleDetails();
}

bool TvlGridTableView::IsEqualHeightRecords() const
{
    // Here every condition must hold. Group rows, preview text and details can each make one
    // record taller than another, so any one of them ends the assumption of a single height.
    return TvlCustomGridTableView::IsEqualHeightRecords() && !FPreview->IsActive() && GetGroupingItemCount() == 0 &&
           !IsMasterWithVisibleDetails();
}

bool TvlGridTableView::IsRecordHeightDependingOnData() const
{
    // An active preview with a fixed height adds the same amount whatever its text, so it counts
    // only when AutoHeight is on as well.
    return TvlCustomGridTableView::IsRecordHeightDependingOnData() || (FPreview->IsActive() && FPreview->AutoHeight());
}

bool TvlGridTableView::DrawsCellsAcrossRecords() const
{
    // Tested first because it settles the matter for the whole view; the columns need looking at
    // only if merging is possible at all.
    if (!CanCellMerging())
        return false;
    // Stops at the first visible column that merges. A hidden column set to merge has no effect on
    // the result.
    for (int i = 0; i < VisibleColumnCount(); ++i)
        if (VisibleColumns(i)->IsCellMerging())
            return true;
    return false;
}

void TvlGridTableView::DetailDataChanged(TvlCustomGridView* ADetail)
{
    // The base class handles the change first. If buttons are shown for empty details too, a
    // change in the detail data cannot add or remove one, and the size is left alone.
    TvlCustomGridTableView::DetailDataChanged(ADetail);
    // A master row's expand button may appear or vanish.
    if (HideExpandButtonsForEmptyDetails())
        SizeChanged();
}

void TvlGridTableView::GetItemsForCopy(std::vector<TvlCustomGridTableItem*>& AList, bool ACopyAll)
{
    // Null if the controller is of another kind, in which case the base class chooses the items,
    // just as it does for a full copy or when cell selection is off.
    auto* controller = dynamic_cast<TvlGridTableController*>(Controller());
    if (ACopyAll || controller == nullptr || !controller->IsCellMultiSelect()) {
        TvlCustomGridTableView::GetItemsForCopy(AList, ACopyAll);
    } else {
        // A block of cells copies only the columns the user chose.
        for (int i = 0; i < VisibleColumnCount(); ++i)
            if (TvlGridColumn* column = VisibleColumns(i); column->Selected())
                AList.push_back(column);
    }
    // Runs after either branch, so the preview column is appended last, even when a block of cells
    // was copied and the preview is not part of the selection.
    if (OptionsBehavior()->CopyPreviewToClipboard() && FPreview->IsActive())
        AList.push_back(FPreview->Column());
}

String TvlGridTableView::GetLayoutCustomizationCaption() const { return String::fromLatin1("Columns customization"); }

// ---- stored layout --------------------------------------------------------------------------------------

bool TvlGridTableView::GetStoredProperties(TStrings* AProperties)
{
    // Adds this class's names ahead of those of the base class. A name added here also needs a
    // branch in GetStoredPropertyValue and in SetStoredPropertyValue, or it will be passed to a
    // base class that does not get it from here.
    for (const String& name : {footerName, groupByBoxName, groupFootersName, newItemRowName})
        AProperties->Add(name);
    return TvlCustomGridTableView::GetStoredProperties(AProperties);
}

void TvlGridTableView::GetStoredPropertyValue(const String& AName, Variant& AValue)
{
    // Three of the values are stored as Booleans, while the group footers mode is stored as the
    // integer of its enumerator. Reordering that enumeration would change the meaning of layouts
    // already saved.
    if (AName == footerName)
        AValue = Variant(OptionsView()->Footer());
    else if (AName == groupByBoxName)
        AValue = Variant(OptionsView()->GroupByBox());
    else if (AName == groupFootersName)
        AValue = Variant(int(OptionsView()->GroupFooters()));
    else if (AName == newItemRowName)
        AValue = Variant(FNewItemRow->Visible());
    else
        TvlCustomGridTableView::GetStoredPropertyValue(AName, AValue);
}

void TvlGridTableView::SetStoredPropertyValue(const String& AName, const Variant& AValue)
{
    // The counterpart of GetStoredPropertyValue, with the same names and the same fallback to the
    // base class. Values go through the setters of the options, not straight into fields.
    if (AName == footerName) {
        OptionsView()->SetFooter(AValue.AsBoolean());
    } else if (AName == groupByBoxName) {
        OptionsView()->SetGroupByBox(AValue.AsBoolean());
    } else if (AName == groupFootersName) {
        // Older layouts stored a Boolean text.
        if (VarIsStr(AValue)) {
            // The old setting had two states and the mode has more, so true becomes
            // gfVisibleWhenExpanded and false gfInvisible; gfAlwaysVisible cannot come from a
            // text.
            OptionsView()->SetGroupFooters(AValue.AsBoolean() ? gfVisibleWhenExpanded : gfInvisible);
        } else {
            const int ordinal = AValue.AsInteger();
            // A number outside the enumeration is dropped and the current mode stays, so a damaged
            // layout cannot produce an invalid mode. The test needs gfInvisible to remain the
            // lowest enumerator and gfAlwaysVisible the highest.
            if (ordinal >= gfInvisible && ordinal <= gfAlwaysVisible)
                OptionsView()->SetGroupFooters(TvlGridGroupFootersMode(ordinal));
        }
    } else if (AName == newItemRowName) {
        FNewItemRow->SetVisible(AValue.AsBoolean());
    } else {
        TvlCustomGridTableView::SetStoredPropertyValue(AName, AValue);
    }
}

// ---- assignment ------------------------------------------------------------------------------------------

void TvlGridTableView::DoAssign(const TvlCustomGridView* Source)
{
    // Null when the source is another kind of view. The base class still copies what it can, and
    // only the parts special to the table view are skipped.
    const auto* source = dynamic_cast<const TvlGridTableView*>(Source);
    if (source != nullptr) {
        // The handlers are copied before the base class runs, so events raised during its
        // assignment already reach the new ones. A handler that is empty in the source clears the
        // one here.
        FOnColumnHeaderClick = source->FOnColumnHeaderClick;
        FOnColumnPosChanged = source->FOnColumnPosChanged;
        FOnColumnSizeChanged = source->FOnColumnSizeChanged;
        FOnCustomDrawColumnHeader = source->FOnCustomDrawColumnHeader;
        FOnCustomDrawFooterCell = source->FOnCustomDrawFooterCell;
        FOnCustomDrawGroupCell = source->FOnCustomDrawGroupCell;
        FOnCustomDrawGroupSummaryCell = source->FOnCustomDrawGroupSummaryCell;
        FOnCustomDrawIndicatorCell = source->FOnCustomDrawIndicatorCell;
        FOnLeftPosChanged = source->FOnLeftPosChanged;
    }
    TvlCustomGridTableView::DoAssign(Source);
    if (source != nullptr) {
        // Copies contents between objects that each view owns for itself, so the two views share
        // nothing afterwards.
        FFilterRow->Assign(source->FFilterRow.get());
        FNewItemRow->Assign(source->FNewItemRow.get());
        FPreview->Assign(source->FPreview.get());
    }
}

void TvlGridTableView::DoAssignLayout(TvlCustomGridTableView* ASource)
{
    // Called before the type test, so a source that is not a table view still passes on the layout
    // both have in common.
    TvlCustomGridTableView::DoAssignLayout(ASource);
    auto* source = dynamic_cast<TvlGridTableView*>(ASource);
    if (source == nullptr)
        return;
    // Takes over only the options that shape the layout; events, the preview and the special rows
    // stay as they are. The two row heights are included although GetStoredProperties does not add
    // names for them.
    OptionsView()->SetDataRowHeight(source->OptionsView()->DataRowHeight());
    OptionsView()->SetFooter(source->OptionsView()->Footer());
    OptionsView()->SetGroupByBox(source->OptionsView()->GroupByBox());
    OptionsView()->SetGroupFooters(source->OptionsView()->GroupFooters());
    OptionsView()->SetGroupRowHeight(source->OptionsView()->GroupRowHeight());
}

// ---- events -------------------------------------------------------------------------------------------------

void TvlGridTableView::DoColumnHeaderClick(TvlGridColumn* AColumn)
{
    // Handlers are optional, and the test keeps an unset one from being called. The other
    // notifications here work the same way.
    if (FOnColumnHeaderClick)
        FOnColumnHeaderClick(this, AColumn);
}

void TvlGridTableView::DoColumnPosChanged(TvlGridColumn* AColumn)
{
    if (FOnColumnPosChanged)
        FOnColumnPosChanged(this, AColumn);
}

void TvlGridTableView::DoColumnSizeChanged(TvlGridColumn* AColumn)
{
    if (FOnColumnSizeChanged)
        FOnColumnSizeChanged(this, AColumn);
}

bool TvlGridTableView::DoCustomDrawColumnHeader(TvlCanvas* ACanvas, TvlGridColumnHeaderViewInfo* AViewInfo)
{
    // Stays false when there is no handler, so the caller learns that the cell was not custom
    // drawn. A handler reports through this argument that it did the drawing, and the other custom
    // draw methods follow the same protocol.
    bool done = false;
    if (FOnCustomDrawColumnHeader)
        FOnCustomDrawColumnHeader(this, ACanvas, AViewInfo, done);
    return done;
}

bool TvlGridTableView::DoCustomDrawFooterCell(TvlCanvas* ACanvas, TvlGridColumnHeaderViewInfo* AViewInfo)
{
    bool done = false;
    if (FOnCustomDrawFooterCell)
        FOnCustomDrawFooterCell(this, ACanvas, AViewInfo, done);
    return done;
}

bool TvlGridTableView::DoCustomDrawGroupCell(TvlCanvas* ACanvas, TvlCustomGridCellViewInfo* AViewInfo)
{
    bool done = false;
    if (FOnCustomDrawGroupCell)
        FOnCustomDrawGroupCell(this, ACanvas, AViewInfo, done);
    return done;
}

bool TvlGridTableView::DoCustomDrawGroupSummaryCell(TvlCanvas* ACanvas, TvlGridGroupRow* ARow, TvlGridColumn* AColumn,
                                                    TvlDataSummaryItem* ASummaryItem, TvlCustomGridViewCellViewInfo* AViewInfo)
{
    bool done = false;
    // Passes the row, the column and the summary item besides the cell, so one handler can tell
    // apart several summaries in the same group row.
    if (FOnCustomDrawGroupSummaryCell)
        FOnCustomDrawGroupSummaryCell(this, ACanvas, ARow, AColumn, ASummaryItem, AViewInfo, done);
    return done;
}

bool TvlGridTableView::DoCustomDrawIndicatorCell(TvlCanvas* ACanvas, TvlCustomGridIndicatorItemViewInfo* AViewInfo)
{
    bool done = false;
    if (FOnCustomDrawIndicatorCell)
        FOnCustomDrawIndicatorCell(this, ACanvas, AViewInfo, done);
    return done;
}

void TvlGridTableView::DoLeftPosChanged()
{
    if (FOnLeftPosChanged)
        FOnLeftPosChanged(this);
}

void TvlGridTableView::ItemVisibilityChanged(TvlCustomGridTableItem* AItem, bool Value)
{
    // A hidden column cannot remain the anchor of a cell selection, so the anchor moves to the
    // focused column before the base class handles the change. The null test matters because a
    // missing item would otherwise equal an unset anchor.
    if (auto* controller = dynamic_cast<TvlGridTableController*>(Controller()))
        if (!Value && AItem != nullptr && AItem == controller->CellSelectionAnchor())
            controller->SetCellSelectionAnchor(controller->FocusedColumn());
    TvlCustomGridTableView::ItemVisibilityChanged(AItem, Value);
}

bool TvlGridTableView::DrawDataCellSelected(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem,
                                            TvlGridTableDataCellViewInfo* ACellViewInfo, bool AUseRecordViewInfo)
{
    // Either cast may give null, for a record that is not a row or an item that is not a column;
    // the base class then decides.
    auto* row = dynamic_cast<TvlCustomGridRow*>(ARecord);
    auto* column = dynamic_cast<TvlGridColumn*>(AItem);
    // With cell selection on and a row that supports it, the column's own selection decides. The
    // cell being edited is left out, so it is not painted as selected under its editor.
    if (OptionsSelection()->CellMultiSelect() && row != nullptr && row->SupportsCellMultiSelect() && column != nullptr)
        return column->Selected() && !column->Editing();
    return TvlCustomGridTableView::DrawDataCellSelected(ARecord, AItem, ACellViewInfo, AUseRecordViewInfo);
}

// ---- the unit --------------------------------------------------------------------------------------------------

void AddvlGridTableViewUnit(TStartupList& AList)
{
    AList.Add(
        String::fromLatin1("vlGridTableView"),
        [] {
            // The registry may be absent, in which case the view is simply not registered. "Table"
            // is the name it is listed under.
            if (TvlGridRegisteredViews* views = GridRegisteredViews())
                views->Register(&TvlGridTableView::StaticClassInfo(), String::fromLatin1("Table"));
            // A stored form names its columns and style sheets by class;
            // like every streamed class they stay known to the end.
            RegisterClass(&TvlGridColumn::StaticClassInfo(),
                          [](TComponent* AOwner) -> TPersistent* { return new TvlGridColumn(AOwner); });
            RegisterClass(&TvlGridTableViewStyleSheet::StaticClassInfo(),
                          [](TComponent* AOwner) -> TPersistent* { return new TvlGridTableViewStyleSheet(AOwner); });
            RegisterClass(&TvlStyle::StaticClassInfo(),
                          [](TComponent* AOwner) -> TPersistent* { return new TvlStyle(AOwner); });
            // The options class reaches the row measurements through function pointers, so it
            // needs no direct call to the view info class. Both hooks are set here and cleared in
            // the shutdown function.
            TvlGridTableOptionsView::SetMinDataRowHeightHook(&TvlGridRowsViewInfo::MinDataRowHeight);
            TvlGridTableOptionsView::SetMinGroupRowHeightHook(&TvlGridRowsViewInfo::MinGroupRowHeight);
        },
        [] {
            // Undoes the hooks and the view registration. The registry is fetched and tested again
            // rather than remembered, since it may no longer exist by this time.
            TvlGridTableOptionsView::SetMinDataRowHeightHook(nullptr);
            TvlGridTableOptionsView::SetMinGroupRowHeightHook(nullptr);
            if (TvlGridRegisteredViews* views = GridRegisteredViews())
                views->Unregister(&TvlGridTableView::StaticClassInfo());
        });
}
