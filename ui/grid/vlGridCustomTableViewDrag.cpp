// Dragging records of a record view to other controls: the cursor and the
// picture of the drag, and what a drag does while it is over the view
// (scrolling at the page's edges, opening what it rests on, highlighting
// and focusing the record under it); and the editor around the grid's own
// drags.
#include "ui/grid/vlGridCustomTableViewDrag.h"

#include "ui/grid/vlGridCommon.h"
#include "ui/grid/vlGridCustomTableViewInfo.h"
#include "ui/grid/vlGridTableView.h"

// ---- what a resting drag opens ------------------------------------------------------------

bool TvlGridDragOpenInfoExpand::Equals(const TvlCustomGridDragOpenInfo* AInfo) const
{
    // The base comparison must come first: the cast relies on it to have ruled out infos of
    // another kind.
    return TvlCustomGridDragOpenInfo::Equals(AInfo) &&
           static_cast<const TvlGridDragOpenInfoExpand*>(AInfo)->GridRecord == GridRecord;
}

// GridRecord has to be alive when this runs. RecordsRebuilding therefore stops a pending opening
// before its record goes.
void TvlGridDragOpenInfoExpand::Run() { GridRecord->Expand(false); }

bool TvlGridDragOpenInfoMasterDataRowTab::Equals(const TvlCustomGridDragOpenInfo* AInfo) const
{
    // The same tab on another row is a different target, so the row is compared too.
    return TvlGridDragOpenInfoTab::Equals(AInfo) &&
           static_cast<const TvlGridDragOpenInfoMasterDataRowTab*>(AInfo)->GridRow == GridRow;
}

void TvlGridDragOpenInfoMasterDataRowTab::Run()
{
    // A row that is no master data row has no detail levels, and nothing happens.
    if (auto* row = dynamic_cast<TvlGridMasterDataRow*>(GridRow))
        row->ActivateDetailLevel(Level);
}

TvlCustomGridRecord* vlGridDragOpenInfoRecord(const TvlCustomGridDragOpenInfo* AInfo)
{
    // Both casts give nullptr for a null info, so it can be passed in when no opening is pending.
    if (const auto* expand = dynamic_cast<const TvlGridDragOpenInfoExpand*>(AInfo))
        return expand->GridRecord;
    if (const auto* tab = dynamic_cast<const TvlGridDragOpenInfoMasterDataRowTab*>(AInfo))
        return tab->GridRow;
    return nullptr;
}

// ---- the controller -----------------------------------------------------------------------

namespace {

// The record of this view under a hit test, nullptr when there is none.
TvlCustomGridRecord* recordOf(const TvlCustomGridHitTest* AHitTest, const TvlCustomGridView* AView)
{
    // A hit test may belong to another view, such as a detail inside this one. Comparing the view
    // keeps foreign records out of this controller's scrolling, highlighting and focus.
    const auto* hitTest = dynamic_cast<const TvlGridRecordHitTest*>(AHitTest);
    return hitTest != nullptr && hitTest->View == AView ? hitTest->GetRecord() : nullptr;
}

}  // namespace

bool TvlCustomGridTableController::CanDrag(int X, int Y) const
{
    // The inherited check comes first and can refuse on its own; after it the point must also lie
    // on a part that acts on a record.
    if (!TvlCustomGridController::CanDrag(X, Y))
        return false;
    const std::unique_ptr<TvlCustomGridHitTest> hitTest = hitTestAt(X, Y);
    const auto* recordHitTest = dynamic_cast<const TvlGridRecordHitTest*>(hitTest.get());
    return recordHitTest != nullptr && recordHitTest->ActsOnRecord();
}

void TvlCustomGridTableController::BeforeStartDrag()
{
    TvlCustomGridController::BeforeStartDrag();
    TvlGridDataController* dataController = GridView()->DataController();
    if (!dataController->IsEditing())
        return;
    // What the open editor holds counts as the record's change: cancelling
    // would lose it.
    FEditingController->UpdateValue();
    // Read after UpdateValue, which may be what modifies the record. A changed record is posted;
    // an unchanged one only leaves edit mode.
    if (dataController->GetEditState().Contains(desModified))
        dataController->Post();
    else
        dataController->Cancel();
}

void TvlCustomGridTableController::StartDrag(TDragObject*& DragObject)
{
    TvlCustomGridController::StartDrag(DragObject);
    // None or one selected record gives the single cursor, two or more the cursor for several.
    if (TvlGridSite* site = Site())
        site->SetDragCursor(SelectedRecordCount() < 2 ? crGridRecordDrag : crGridRecordsDrag);
    // The text is fetched once here and kept for the whole drag: GetDragImagesSize measures it and
    // DrawDragImage draws it.
    GetDragDropText(DragObject, FDragText);
}

void TvlCustomGridTableController::GetDragDropText(TDragObject* ADragObject, String& AText)
{
    (void)ADragObject;
    // With the option off the text stays empty, which makes the picture 0 by 0 and leaves nothing
    // to draw.
    AText.clear();
    if (GridView()->OptionsBehavior()->DragDropText())
        GridView()->DoGetDragDropText(GetFocusedRecord(), FocusedItem(), AText);
}

void TvlCustomGridTableController::GetDragImageViewParams(TvlViewParams& AParams) const
{
    GridView()->Styles()->ResolveViewParams(TvlCustomGridViewStyles::vsBackground, nullptr, nullptr, AParams);
}

TPoint TvlCustomGridTableController::GetDragImagesSize() const
{
    if (FDragText.isEmpty())
        return TPoint{0, 0};
    TvlViewParams params;
    GetDragImageViewParams(params);
    // The style may carry no font; the control's font then serves for measuring.
    const TFont* font = params.Font != nullptr ? params.Font : GridView()->Control()->Font();
    // Matches the layout in DrawDragImage: 25 pixels free on the left plus 5 of margin on each
    // side make 35, and 5 above and below make 10. A text of 100 by 16 gives a picture of 135 by
    // 26.
    return TPoint{TextWidthForFont(font, FDragText) + 35, TextHeightForFont(font, FDragText) + 10};
}

void TvlCustomGridTableController::DrawDragImage(TvlCanvas* ACanvas, const TRect& R)
{
    if (FDragText.isEmpty())
        return;
    TvlViewParams params;
    GetDragImageViewParams(params);
    TRect r = R;
    ACanvas->FillRectByColor(r, params.Color);
    // Only the background fills the leftmost 25 pixels; frame and text begin to the right of them.
    r.Left += 25;
    TRect frame = r;
    // Three focus rectangles, each one pixel further in, make a frame three pixels thick. It fits
    // into the margin of 5 and leaves 2 pixels before the text.
    for (int i = 0; i < 3; ++i) {
        ACanvas->DrawFocusRect(frame);
        InflateRect(frame, -1, -1);
    }
    InflateRect(r, -5, -5);
    if (params.Font != nullptr)
        ACanvas->SetFont(params.Font);
    // Set after SetFont, so that the colour goes to the font now on the canvas.
    ACanvas->Font()->SetColor(params.TextColor);
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->DrawText(FDragText, r, vltfLeft | vltfTop | vltfSingleLine);
}

void TvlCustomGridTableController::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    TvlCustomGridController::DragOver(Source, X, Y, State, Accept);
    // Leaving runs through the same steps as moving, but with values that stop each effect.
    const bool leaving = State == dsDragLeave;
    const std::unique_ptr<TvlCustomGridHitTest> hitTest = hitTestAt(X, Y);
    TvlCustomGridTableOptionsBehavior* behavior = GridView()->OptionsBehavior();
    if (behavior->DragScrolling())
        setDragScrollDirection(leaving ? dirNone : GetDragScrollDirection(X, Y));
    if (TvlCustomGrid* grid = GridView()->Control(); grid != nullptr && behavior->DragOpening()) {
        // The pending opening belongs to the grid's controller, which takes over the info. A point
        // with nothing to open stops an opening begun elsewhere.
        std::unique_ptr<TvlCustomGridDragOpenInfo> info = leaving ? nullptr : GetDragOpenInfo(hitTest.get());
        if (info != nullptr)
            grid->Controller()->StartDragOpen(std::move(info));
        else
            grid->Controller()->StopDragOpen();
    }
    // A drag that leaves is over no record of the view: the highlight goes
    // with it, also when the drag came from another control, whose end the
    // view never hears of.
    if (behavior->DragHighlighting())
        SetDragHighlightedRecord(leaving ? nullptr : recordOf(hitTest.get(), GridView()));
    // Comes last because a change of focus can make the view go away, as DragDrop allows for;
    // nothing after it uses the view.
    if (!leaving && behavior->DragFocusing() == dfDragOver)
        dragFocus(hitTest.get());
}

void TvlCustomGridTableController::DragDrop(TObject* Source, int X, int Y)
{
    if (GridView()->OptionsBehavior()->DragFocusing() == dfDragDrop) {
        // The link has to exist before the focus moves. Its GridView() turns to nullptr when the
        // view goes, and then neither this controller nor the base method may be used any more.
        const std::unique_ptr<TvlGridListenerLink> link = GridView()->AddListenerLink();
        const std::unique_ptr<TvlCustomGridHitTest> hitTest = hitTestAt(X, Y);
        dragFocus(hitTest.get());
        if (link->GridView() == nullptr)
            return;
    }
    TvlCustomGridController::DragDrop(Source, X, Y);
}

void TvlCustomGridTableController::EndDrag(TObject* Target, int X, int Y)
{
    // Done whatever the options say, since they may have changed during the drag. Each of these
    // stops has no effect when nothing is active.
    SetDragHighlightedRecord(nullptr);
    if (TvlCustomGrid* grid = GridView()->Control())
        grid->Controller()->StopDragOpen();
    setDragScrollDirection(dirNone);
    TvlCustomGridController::EndDrag(Target, X, Y);
}

void TvlCustomGridTableController::dragFocus(const TvlCustomGridHitTest* AHitTest)
{
    // A record of this view takes the focus. Over another view, that view is focused instead; over
    // an empty place of this view the focus stays where it is.
    if (TvlCustomGridRecord* record = recordOf(AHitTest, GridView())) {
        SetFocusedRecord(record);
        return;
    }
    const auto* viewHitTest = dynamic_cast<const TvlCustomGridViewHitTest*>(AHitTest);
    if (viewHitTest != nullptr && viewHitTest->View != nullptr && viewHitTest->View != GridView())
        viewHitTest->View->SetFocused(true);
}

void TvlCustomGridTableController::BeginDragAndDrop()
{
    // The editor is hidden before the grid's own drag begins; EndDragAndDrop calls CheckEdit once
    // scrolling has been stopped.
    FEditingController->HideEdit(true);
    TvlCustomGridController::BeginDragAndDrop();
}

void TvlCustomGridTableController::EndDragAndDrop(bool Accepted)
{
    SetScrollDirection(dirNone);
    CheckEdit();
    TvlCustomGridController::EndDragAndDrop(Accepted);
}

// ---- drag scrolling

TvlDirection TvlCustomGridTableController::GetDragScrollDirection(int X, int Y)
{
    const std::unique_ptr<TvlCustomGridHitTest> hitTest = hitTestAt(X, Y);
    TvlCustomGridRecord* record = recordOf(hitTest.get(), GridView());
    if (record == nullptr)
        return dirNone;
    const bool horizontal = IsRecordsScrollHorizontal();
    // The first record is tested before the last, so a page with a single record scrolls up or
    // left.
    if (IsFirstPageRecord(record))
        return horizontal ? dirLeft : dirUp;
    if (IsLastPageRecord(record))
        return horizontal ? dirRight : dirDown;
    return dirNone;
}

bool TvlCustomGridTableController::IsFirstPageRecord(TvlCustomGridRecord* ARecord) const
{
    return ARecord != nullptr && ARecord->Index() == TopRecordIndex();
}

bool TvlCustomGridTableController::IsLastPageRecord(TvlCustomGridRecord* ARecord) const
{
    // With record 20 on top and 10 visible, the last one is 20 + 10 - 1 = 29.
    return ARecord != nullptr && ARecord->Index() == TopRecordIndex() + VisibleRecordCount() - 1;
}

void TvlCustomGridTableController::setDragScrollDirection(TvlDirection Value)
{
    // Drag moves come in a stream. Restarting the timer on each of them would keep its interval
    // from ever running out, so an unchanged direction leaves it alone.
    if (Value == FDragScrollDirection)
        return;
    FDragScrollDirection = Value;
    // The timer is only ever stopped here, never freed: a stop may come
    // from inside its own tick.
    if (Value == dirNone) {
        if (FDragScrollTimer != nullptr)
            FDragScrollTimer->SetEnabled(false);
        return;
    }
    // Made at the first scroll and then reused for later drags.
    if (FDragScrollTimer == nullptr) {
        FDragScrollTimer = std::make_unique<TvlTimer>(nullptr);
        FDragScrollTimer->SetOnTimer(TNotifyEvent(this, &TvlCustomGridTableController::DragScrollTimerTick));
    }
    // Switched off while the interval is set, then on again, so that a new direction starts with a
    // full interval.
    FDragScrollTimer->SetEnabled(false);
    FDragScrollTimer->SetInterval(unsigned(GetDragScrollInterval()));
    FDragScrollTimer->SetEnabled(true);
}

void TvlCustomGridTableController::DragScrollTimerTick(TObject* Sender)
{
    (void)Sender;
    // Covers a tick that still arrives after the direction was reset.
    if (FDragScrollDirection == dirNone)
        return;
    if (TvlGridSite* site = Site())
        site->ScrollContent(FDragScrollDirection);
}

// ---- drag opening and highlighting

std::unique_ptr<TvlCustomGridDragOpenInfo>
TvlCustomGridTableController::GetDragOpenInfo(const TvlCustomGridHitTest* AHitTest) const
{
    // Only a record's expand button opens anything here; resting on the rest of a record gives no
    // info and so stops a pending opening.
    if (dynamic_cast<const TvlGridExpandButtonHitTest*>(AHitTest) == nullptr)
        return nullptr;
    TvlCustomGridRecord* record = recordOf(AHitTest, GridView());
    return record != nullptr ? std::make_unique<TvlGridDragOpenInfoExpand>(record) : nullptr;
}

void TvlCustomGridTableController::SetDragHighlightedRecord(TvlCustomGridRecord* Value)
{
    if (Value == FDragHighlightedRecord)
        return;
    TvlCustomGridRecord* previous = FDragHighlightedRecord;
    // Stored before either record is invalidated, so that a repaint already finds the new state.
    // Both records need one: the old to lose the highlight, the new to gain it.
    FDragHighlightedRecord = Value;
    if (previous != nullptr)
        previous->Invalidate();
    if (Value != nullptr)
        Value->Invalidate();
}

void TvlCustomGridTableController::RecordsRebuilding()
{
    // Reset directly and not through SetDragHighlightedRecord, which would invalidate a record
    // that is about to go.
    FDragHighlightedRecord = nullptr;
    TvlCustomGrid* grid = GridView()->Control();
    if (grid == nullptr || grid->Controller() == nullptr)
        return;
    const TvlCustomGridRecord* record = vlGridDragOpenInfoRecord(grid->Controller()->DragOpenInfo());
    // The grid has one pending opening for all its views, so it is stopped only when its record
    // belongs to this view's data. Otherwise Run would later act on a record that is gone.
    if (record != nullptr && record->ViewData() == GridView()->ViewData())
        grid->Controller()->StopDragOpen();
}
