// Master rows: which detail of a master record is active, expanding and
// collapsing its details, and the records a move into the details reaches.
#include "ui/grid/vlGridTableView.h"

#include <algorithm>

#include "ui/grid/vlGridLevel.h"
#include "ui/grid/vlGridTableViewInfoMasterRows.h"

namespace {

// Answers which detail of a master record is active and whether its details are open, and opens or
// closes them. A detail goes by its relation index, which serves as the index of its child level
// too. The state is kept in the data controller under the record index, since expanding may
// rebuild the rows and free the row object that asked. Methods that expand or activate therefore
// keep the record index and look the row up again afterwards. The view data methods at the end use
// the same pieces to open everything, or to find the row and view a level shows in.
TvlGridLevel* detailLevelAt(const TvlCustomGridView* AView, int AIndex)
{
    TvlGridLevel* level = AView->Level();
    return level != nullptr && AIndex >= 0 && AIndex < level->Count() ? level->Items(AIndex) : nullptr;
}

// The records of every detail view of the record that exists already.
template <class F>
void forEachExistingRecordView(TvlGridDataController* AMaster, int ARecordIndex, int ARelationCount, F AAction)
{
    // The Has test comes first because fetching a link object can make the detail view; without it
    // a recursive collapse would create views merely to fold them. Details that are not table
    // views drop out at the cast.
    for (int i = 0; i < ARelationCount; ++i)
        if (AMaster->HasDetailLinkObject(ARecordIndex, i))
            if (auto* view = dynamic_cast<TvlCustomGridTableView*>(AMaster->GetDetailLinkObject(ARecordIndex, i)))
                AAction(view);
}

}  // namespace

TvlCustomGridRecordViewInfoClass TvlGridMasterDataRow::GetViewInfoClass() const
{
    return &vlGridCreate<TvlGridMasterDataRowViewInfo, TvlCustomGridRecordViewInfo, TvlCustomGridRecordsViewInfo*,
                         TvlCustomGridRecord*>;
}

// A missing relation list counts as zero, so the range checks in DetailGridViews and
// DetailHasRecords refuse every index and loops over the relations do nothing.
int TvlGridMasterDataRow::RelationCount() const
{
    TvlCustomDataRelationList* relations = DataController()->Relations();
    return relations != nullptr ? relations->GetCount() : 0;
}

// Reads the stored index and corrects it where that detail cannot show, writing the correction
// back although the method is const. Example: 0 is stored, empty details get no tabs, and only
// relation 2 has records: the result is 2 and 2 is stored.
int TvlGridMasterDataRow::ActiveDetailIndex() const
{
    if (!HasValidRecordIndex())
        return -1;
    TvlGridDataController* data = DataController();
    // While the view is being destroyed the stored index goes out unchanged, so nothing is written
    // to the data controller during teardown.
    const int stored = data->GetDetailActiveRelationIndex(RecordIndex());
    if (stored == -1 || GridView()->IsDestroying())
        return stored;
    int result = stored;
    TvlGridLevel* level = detailLevelAt(GridView(), stored);
    if (level != nullptr && level->Visible()) {
        // The view's level needs no null test here: detailLevelAt found a child in it.
        if (!GridView()->Level()->Options()->TabsForEmptyDetails() && !DetailHasRecords(stored)) {
            result = -1;
            for (int i = 0; i < RelationCount(); ++i)
                if (DetailHasRecords(i)) {
                    result = i;
                    break;
                }
        }
    } else {
        // Reached when the stored index names a hidden level or lies outside the level's children.
        result = GridView()->GetDefaultActiveDetailIndex();
    }
    // A result of -1 is returned but not stored: if no detail has records now, the earlier choice
    // stays and counts again once its detail has some.
    if (result != stored && result != -1) {
        // A correction, not a change the user made: nothing is laid out for it.
        GridView()->BeginUpdate();
        try {
            data->SetDetailActiveRelationIndex(RecordIndex(), result);
        } catch (...) {
            // The lock must be released on this path too, or the view would stay locked after the
            // exception has passed on.
            GridView()->CancelUpdate();
            throw;
        }
        GridView()->CancelUpdate();
    }
    return result;
}

void TvlGridMasterDataRow::SetActiveDetailIndex(int Value)
{
    if (ActiveDetailIndex() == Value || !HasValidRecordIndex())
        return;
    DataController()->SetDetailActiveRelationIndex(RecordIndex(), Value);
}

TvlCustomGridView* TvlGridMasterDataRow::DetailGridViews(int AIndex) const
{
    if (!HasValidRecordIndex() || AIndex < 0 || AIndex >= RelationCount())
        return nullptr;
    return dynamic_cast<TvlCustomGridView*>(DataController()->GetDetailLinkObject(RecordIndex(), AIndex));
}

// Making the view can rebuild the rows and free this one. A caller that needs the row afterwards
// must fetch it again by its record index, as GetViewForLevel does.
TvlCustomGridView* TvlGridMasterDataRow::ActiveDetailGridView() const
{
    const int index = ActiveDetailIndex();
    return index != -1 ? DetailGridViews(index) : nullptr;
}

TvlGridLevel* TvlGridMasterDataRow::ActiveDetailLevel() const { return detailLevelAt(GridView(), ActiveDetailIndex()); }

// Asks for the link object without fetching it, so unlike ActiveDetailGridView this makes no view.
// The active index may still be corrected on the way.
bool TvlGridMasterDataRow::HasActiveDetailGridView() const
{
    if (!HasValidRecordIndex())
        return false;
    const int index = ActiveDetailIndex();
    return index != -1 && DataController()->HasDetailLinkObject(RecordIndex(), index);
}

bool TvlGridMasterDataRow::DetailHasRecords(int AIndex) const
{
    if (!HasValidRecordIndex() || AIndex < 0 || AIndex >= RelationCount())
        return false;
    return DataController()->GetDetailHasChildren(RecordIndex(), AIndex);
}

// Takes only a direct child of this view's level; null or a level from elsewhere in the tree is
// ignored without notice.
void TvlGridMasterDataRow::ActivateDetailLevel(TvlGridLevel* ALevel)
{
    if (ALevel != nullptr && ALevel->Parent() == GridView()->Level())
        SetActiveDetailIndex(ALevel->Index());
}

bool TvlGridMasterDataRow::HasVisibleDetailRecords() const
{
    TvlGridLevel* level = GridView()->Level();
    if (level == nullptr || !HasValidRecordIndex())
        return false;
    // Positions among the visible levels differ from relation indexes once a level is hidden: with
    // level 0 hidden, visible position 0 is level 1, and relation 1 is the one to ask about.
    for (int i = 0; i < level->VisibleCount(); ++i)
        if (DetailHasRecords(level->VisibleItems(i)->Index()))
            return true;
    return false;
}

bool TvlGridMasterDataRow::GetExpanded() const
{
    return HasValidRecordIndex() && DataController()->GetDetailExpanding(RecordIndex());
}

bool TvlGridMasterDataRow::GetExpandable() const
{
    // The last test keeps an open row expandable after its details have become empty, so that it
    // can still be closed.
    return GridView()->OptionsView()->ExpandButtonsForEmptyDetails() || HasVisibleDetailRecords() || GetExpanded();
}

bool TvlGridMasterDataRow::ExpandOnDblClick() const
{
    return TvlGridDataRow::ExpandOnDblClick() && GridView()->OptionsBehavior()->ExpandMasterRowOnDblClick();
}

void TvlGridMasterDataRow::DoCollapse(bool ARecurse)
{
    if (!HasValidRecordIndex())
        return;
    TvlGridDataController* data = DataController();
    const int recordIndex = RecordIndex();
    // The details fold before the master closes. A row that is closed already leaves the state
    // inside its details alone.
    if (ARecurse && GetExpanded())
        forEachExistingRecordView(data, recordIndex, RelationCount(),
                                  [](TvlCustomGridTableView* AView) { AView->ViewData()->Collapse(true); });
    data->ChangeDetailExpanding(recordIndex, false);
}

void TvlGridMasterDataRow::DoExpand(bool ARecurse)
{
    if (!HasValidRecordIndex())
        return;
    // Expanding may rebuild the rows and free this one: only locals from here.
    TvlGridDataController* data = DataController();
    TvlCustomGridTableViewData* viewData = ViewData();
    const int recordIndex = RecordIndex();
    // Kept only to compare addresses after the expansion; it must not be dereferenced then.
    const TvlGridMasterDataRow* self = this;
    if (!data->ChangeDetailExpanding(recordIndex, true))
        return;
    // The record may have no master row after a rebuild, and then there is nothing left to expand.
    auto* row = dynamic_cast<TvlGridMasterDataRow*>(viewData->GetRecordByRecordIndex(recordIndex));
    if (row == nullptr)
        return;
    // Another address means the rows were rebuilt. The new row carries on, since this object may
    // no longer exist.
    if (row != self) {
        row->DoExpand(ARecurse);
        return;
    }
    if (ARecurse && row->GetExpanded())
        forEachExistingRecordView(data, recordIndex, row->RelationCount(),
                                  [](TvlCustomGridTableView* AView) { AView->ViewData()->Expand(true); });
}

void TvlGridMasterDataRow::ToggleExpanded()
{
    if (!DataController()->IsGridMode() || GetExpanded() || Focused()) {
        TvlGridDataRow::ToggleExpanded();
        return;
    }
    // Everything needed after the toggle is fetched before it, because the toggle may free this
    // row. The selection is synchronised only if the data controller's focus is on this record
    // afterwards.
    TvlGridDataController* data = DataController();
    auto* controller = dynamic_cast<TvlCustomGridTableController*>(Controller());
    const int recordIndex = RecordIndex();
    TvlGridDataRow::ToggleExpanded();
    if (controller != nullptr && data->GetFocusedRecordIndex() == recordIndex)
        controller->SyncSelection();
}

// Tries the detail's rows from top to bottom: the filter row, the new item row, then the first
// record the controller accepts. Null means that the row is closed or offers nothing to focus.
TvlCustomGridRecord* TvlGridMasterDataRow::GetFirstFocusableChild() const
{
    if (!GetExpanded())
        return nullptr;
    auto* detail = dynamic_cast<TvlCustomGridTableView*>(ActiveDetailGridView());
    if (detail == nullptr)
        return nullptr;
    if (auto* table = dynamic_cast<TvlGridTableView*>(detail))
        if (auto* data = dynamic_cast<TvlGridViewData*>(table->ViewData()); data != nullptr && data->FilterRow() != nullptr)
            return data->FilterRow();
    if (detail->ViewData()->NewItemRecord() != nullptr)
        return detail->ViewData()->NewItemRecord();
    auto* controller = dynamic_cast<TvlCustomGridTableController*>(detail->Controller());
    if (controller == nullptr)
        return nullptr;
    bool cycled = false;
    const int index = controller->FindNextRecord(-1, true, false, cycled);
    return index != -1 ? detail->ViewData()->GetRecordByIndex(index) : nullptr;
}

// The mirror of GetFirstFocusableChild: records first, then the new item row, then the filter row.
// With ARecursive it goes on into the last record's own open details, so the deepest last row is
// returned.
TvlCustomGridRecord* TvlGridMasterDataRow::GetLastFocusableChild(bool ARecursive) const
{
    if (!GetExpanded())
        return nullptr;
    auto* detail = dynamic_cast<TvlCustomGridTableView*>(ActiveDetailGridView());
    if (detail == nullptr)
        return nullptr;
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(detail->Controller())) {
        bool cycled = false;
        // The search starts at -1 here as well, but backwards and with cycling allowed, which is
        // how it comes round to the last record.
        const int index = controller->FindNextRecord(-1, false, true, cycled);
        if (TvlCustomGridRecord* record = index != -1 ? detail->ViewData()->GetRecordByIndex(index) : nullptr) {
            if (ARecursive)
                if (TvlCustomGridRecord* child = record->GetLastFocusableChild(true))
                    return child;
            return record;
        }
    }
    if (detail->ViewData()->NewItemRecord() != nullptr)
        return detail->ViewData()->NewItemRecord();
    if (auto* data = dynamic_cast<TvlGridViewData*>(detail->ViewData()); data != nullptr && data->FilterRow() != nullptr)
        return data->FilterRow();
    return nullptr;
}

// ---- the view data's expanding of everything ------------------------------------------------------

void TvlGridViewData::Collapse(bool ARecurse)
{
    if (!ARecurse) {
        TvlCustomGridTableViewData::Collapse(false);
        return;
    }
    GridView()->BeginUpdate();
    try {
        DataController()->Groups()->FullCollapse();
        DataController()->CollapseDetails();
    } catch (...) {
        // EndUpdate, not CancelUpdate: the groups may be collapsed already when the details fail,
        // and the view must still catch up with that.
        GridView()->EndUpdate();
        throw;
    }
    GridView()->EndUpdate();
}

void TvlGridViewData::Expand(bool ARecurse)
{
    // Groups open whatever ARecurse says; the flag reaches only the base class, which runs when
    // the groups' contents have become rows.
    DataController()->Groups()->FullExpand();
    TvlCustomGridTableViewData::Expand(ARecurse);
}

// ---- the master view ---------------------------------------------------------------------------------

bool TvlGridTableView::IsDetailVisible(const TvlCustomGridView* ADetail) const
{
    auto* data = dynamic_cast<TvlCustomGridTableViewData*>(ViewData());
    // A negative master record index means that the view hangs under no record, so there is no row
    // to ask.
    if (ADetail == nullptr || data == nullptr || ADetail->MasterRecordIndex() < 0)
        return false;
    TvlCustomGridRecord* record = data->GetRecordByRecordIndex(ADetail->MasterRecordIndex());
    return record != nullptr && record->ViewInfo() != nullptr &&
           record->ViewInfo()->ShowsDetailView(const_cast<TvlCustomGridView*>(ADetail));
}

// ---- the master row a detail level shows in ---------------------------------------------------------

TvlGridMasterDataRow* TvlGridViewData::GetMasterRowForDetails()
{
    if (RecordCount() == 0 || !GridView()->IsMasterWithVisibleDetails())
        return nullptr;
    auto* controller = dynamic_cast<TvlCustomGridTableController*>(GridView()->Controller());
    const int top = controller != nullptr ? std::max(controller->TopRecordIndex(), 0) : 0;
    // Example: top 5, 10 visible and 12 records give an end of 12, so rows 5 to 11 are searched.
    // Without a controller the range is empty and the second loop does the work.
    const int end = std::min(top + (controller != nullptr ? controller->VisibleRecordCount() : 0), RecordCount());
    for (int i = top; i < end; ++i)
        if (auto* row = dynamic_cast<TvlGridMasterDataRow*>(Records(i)); row != nullptr && row->Expanded())
            return row;
    // None on screen is open: the first master row from the top one is,
    // and a group row on the way opens with everything in it.
    for (int i = top; i < RecordCount(); ++i) {
        TvlCustomGridRecord* record = Records(i);
        if (auto* row = dynamic_cast<TvlGridMasterDataRow*>(record)) {
            const int recordIndex = row->RecordIndex();
            row->Expand(false);
            // Expanding may rebuild the rows.
            return dynamic_cast<TvlGridMasterDataRow*>(GetRecordByRecordIndex(recordIndex));
        }
        // The loop reads RecordCount anew on each turn, since opening a group adds rows: with a
        // closed group at 3, its contents start at 4 and are looked at next.
        if (dynamic_cast<TvlGridGroupRow*>(record) != nullptr)
            record->Expand(true);
    }
    return nullptr;
}

TvlCustomGridView* TvlGridViewData::GetViewForLevel(TvlGridLevel* ALevel)
{
    TvlCustomGridView* result = TvlCustomGridTableViewData::GetViewForLevel(ALevel);
    TvlGridMasterDataRow* row = GetMasterRowForDetails();
    if (row == nullptr)
        return result;
    // Activating the level and making its view may rebuild the rows: the
    // row is looked up again by its record after each.
    const int recordIndex = row->RecordIndex();
    row->ActivateDetailLevel(ALevel);
    row = dynamic_cast<TvlGridMasterDataRow*>(GetRecordByRecordIndex(recordIndex));
    // ActivateDetailLevel may have refused the level, so the row's view is taken only if the level
    // really became active; otherwise the base class's answer stands.
    if (row != nullptr && row->ActiveDetailLevel() == ALevel)
        result = row->ActiveDetailGridView();
    row = dynamic_cast<TvlGridMasterDataRow*>(GetRecordByRecordIndex(recordIndex));
    if (auto* controller = dynamic_cast<TvlCustomGridTableController*>(GridView()->Controller()); controller != nullptr && row != nullptr)
        controller->MakeRecordVisible(row);
    return result;
}
