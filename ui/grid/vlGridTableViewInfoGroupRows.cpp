// The layout and painters of a group row.
#include "ui/grid/vlGridTableViewInfoGroupRows.h"

#include <algorithm>

#include "ui/foundation/vlClasses.h"
#include "ui/grid/vlGridTableViewHitTests.h"
#include "ui/grid/vlGridTableViewSummary.h"

namespace {

template <class T>
TvlGridCellPainterClass painter()
{
    // The class value is just the address of a factory function, so T needs a constructor taking
    // the canvas and the cell view info.
    return &vlGridCreate<T, TvlCustomGridCellPainter, TvlCanvas*, TvlCustomGridCellViewInfo*>;
}

// The right edge of the text as aligned in the cell's text area.
int alignedTextRight(TvlCustomGridCellViewInfo* ACell)
{
    TRect area;
    ACell->GetTextAreaBounds(area);
    // Text wider than its area counts as cut off at the area, so the result does not pass the
    // right edge. In an area of 10..110 a text of 40 ends at 50 when left aligned, at (120 - 40) /
    // 2 + 40 = 80 when centred and at 110 when right aligned.
    const int width = std::min(ACell->TextWidth(), area.Width());
    switch (ACell->GetAlignmentHorz()) {
    case taRightJustify:
        return area.Right;
    case taCenter:
        return (area.Left + area.Right - width) / 2 + width;
    default:
        return area.Left + width;
    }
}

}  // namespace

// ---- the group row's record --------------------------------------------------------------------------

TvlCustomGridRecordViewInfoClass TvlGridGroupRow::GetViewInfoClass() const
{
    return &vlGridCreate<TvlGridGroupRowViewInfo, TvlCustomGridRecordViewInfo, TvlCustomGridRecordsViewInfo*,
                         TvlCustomGridRecord*>;
}

// ---- group cell -------------------------------------------------------------------------------------------

TvlGridGroupCellViewInfo::TvlGridGroupCellViewInfo(TvlGridGroupRowViewInfo* ARow) : TvlGridCellViewInfo(ARow) {}

TvlGridGroupRowViewInfo* TvlGridGroupCellViewInfo::Row() const { return static_cast<TvlGridGroupRowViewInfo*>(OwnerRow()); }

int TvlGridGroupCellViewInfo::CalculateHeight() { return Row()->DataAreaHeight(); }

int TvlGridGroupCellViewInfo::CalculateWidth() { return Row()->GetContentWidth(); }

TvlAlignmentVert TvlGridGroupCellViewInfo::GetAlignmentVert()
{
    // Spacers and summary cells ask this cell for their vertical alignment, so caption, separators
    // and summaries stay on one line in both styles.
    return Row()->GroupRowStyle() == grsOffice11 ? vaBottom : vaCenter;
}

const TBitmap* TvlGridGroupCellViewInfo::GetBackgroundBitmap() { return Row()->GetBackgroundBitmap(); }

TvlBorders TvlGridGroupCellViewInfo::GetBorders()
{
    // Office11 rows get a bottom border even when the grid lines call for none there: it is the
    // coloured band sized by GetBorderWidth and coloured by GetBorderColor.
    TvlBorders result = Row()->TableViewInfo()->CellLineSides(true, false);
    if (Row()->GroupRowStyle() == grsOffice11)
        result.Include(bBottom);
    return result;
}

int TvlGridGroupCellViewInfo::GetBorderWidth(TvlBorder ASide)
{
    if (ASide == bBottom && Row()->GroupRowStyle() == grsOffice11)
        return Row()->RowsViewInfo()->Office11GroupExtra();
    return TvlGridCellViewInfo::GetBorderWidth(ASide);
}

TColor TvlGridGroupCellViewInfo::GetBorderColor(TvlBorder ASide)
{
    if (ASide == bBottom && Row()->GroupRowStyle() == grsOffice11)
        return LookAndFeelPainter()->DefaultGroupPanelColorC();
    return TvlGridCellViewInfo::GetBorderColor(ASide);
}

// Under an expanded group the bottom line also runs under the expand
// button, where the group's children begin.
void TvlGridGroupCellViewInfo::GetBorderBounds(TvlBorder ASide, TRect& R)
{
    TvlGridCellViewInfo::GetBorderBounds(ASide, R);
    // Only standard style rows that are expanded change the start of the line; whatever this cuts
    // off on the left is what GetBottomBorderIndentBounds returns.
    if (ASide == bBottom && Row()->GroupRowStyle() == grsStandard && GridRecord() != nullptr &&
        GridRecord()->GetExpanded()) {
        TRect indent;
        Row()->IndentRect(Row()->ShownLevel(), indent);
        R.Left = indent.Left;
    }
}

void TvlGridGroupCellViewInfo::GetBottomBorderIndentBounds(TRect& R)
{
    // The qualified call fetches the line before the override above adjusts it. If that runs
    // 20..300 and the adjusted line starts at 40, the result is 20..40. When the line was not
    // shortened the result is empty, and the painter skips it.
    TvlGridCellViewInfo::GetBorderBounds(bBottom, R);
    TRect line;
    GetBorderBounds(bBottom, line);
    R.Right = line.Left;
}

void TvlGridGroupCellViewInfo::GetText(String& S)
{
    auto* row = static_cast<TvlGridGroupRow*>(GridRecord());
    // The caption goes into S first because the grouped item's DoGetDisplayText works on that
    // text. With no grouped item the caption stands as it is, and with no record the text is
    // empty.
    S = row != nullptr ? row->GetGroupCaptionText() : String();
    if (row != nullptr)
        if (TvlCustomGridTableItem* item = row->GroupedItem())
            item->DoGetDisplayText(row, S);
}

void TvlGridGroupCellViewInfo::GetTextAreaBounds(TRect& R)
{
    TvlGridCellViewInfo::GetTextAreaBounds(R);
    // Leaves room for the expand button, the same indent that GetExpandButtonAreaBounds hands to
    // it. A row that cannot expand keeps its text at the left edge.
    if (GridRecord() != nullptr && GridRecord()->GetExpandable())
        R.Left += Row()->TableViewInfo()->IndentSize();
}

void TvlGridGroupCellViewInfo::GetViewParams(TvlViewParams& AParams)
{
    GridView()->Styles()->GetCellParams(GridRecord(), nullptr, false, this, false, AParams);
}

bool TvlGridGroupCellViewInfo::DoCustomDraw(TvlCanvas* ACanvas)
{
    // A true result means the cell has been drawn, so the view's own event is asked only when the
    // inherited drawing declined.
    if (TvlGridCellViewInfo::DoCustomDraw(ACanvas))
        return true;
    return Row()->TableView()->DoCustomDrawGroupCell(ACanvas, this);
}

bool TvlGridGroupCellViewInfo::HasCustomDraw() { return Row()->TableView()->OnCustomDrawGroupCell().Assigned(); }

TvlGridCellPainterClass TvlGridGroupCellViewInfo::GetPainterClass() { return painter<TvlGridGroupCellPainter>(); }

// ---- spacers ------------------------------------------------------------------------------------------------

TvlGridGroupRowSpacerViewInfo::TvlGridGroupRowSpacerViewInfo(TvlGridGroupRowViewInfo* ARow, const String& AText)
    : TvlCustomGridViewCellViewInfo(ARow->RecordGridViewInfo()), FRowViewInfo(ARow), FText(AText)
{
}

TvlAlignmentVert TvlGridGroupRowSpacerViewInfo::GetAlignmentVert() { return FRowViewInfo->GroupCell()->GetAlignmentVert(); }

TvlCanvas* TvlGridGroupRowSpacerViewInfo::GetCanvas() { return FRowViewInfo->GetCanvas(); }

// A spacer answers with the row's hit test class, so pointing at a bracket or separator counts as
// pointing at the row.
TvlGridHitTestClass TvlGridGroupRowSpacerViewInfo::GetHitTestClass() { return FRowViewInfo->GetHitTestClass(); }

void TvlGridGroupRowSpacerViewInfo::GetTextAreaBounds(TRect& R)
{
    R = ContentBounds();
    // The same inset of 2 above and below as in the summary cells keeps the texts level. There is
    // none at the sides, so spacer and neighbouring text join up.
    InflateRect(R, 0, -2);
}

void TvlGridGroupRowSpacerViewInfo::GetViewParams(TvlViewParams& AParams)
{
    auto* view = static_cast<TvlGridTableView*>(FRowViewInfo->GridView());
    view->Styles()->GetGroupSummaryCellContentParams(FRowViewInfo->GridRecord(), nullptr, AParams);
}

int TvlGridGroupRowSpacerViewInfo::GetWidth()
{
    // The width is asked for before the spacer is placed, because GetSummaryArea needs it to find
    // the places, so the view parameters must be brought up to date here first.
    CalculateParams();
    return TvlCustomGridViewCellViewInfo::GetWidth();
}

// ---- summary cells --------------------------------------------------------------------------------------------

TvlGridGroupSummaryCellViewInfo::TvlGridGroupSummaryCellViewInfo(TvlGridGroupRowViewInfo* ARow, const Variant& AValue,
                                                                 TvlDataSummaryItem* ASummaryItem)
    : TvlCustomGridViewCellViewInfo(ARow->RecordGridViewInfo()), FRowViewInfo(ARow), FSummaryItem(ASummaryItem),
      FValue(AValue)
{
    // This runs while the row is still in its own constructor. That works because the separator
    // text and the spacer need only the base part of the row, which is already complete.
    String separator;
    GetSeparatorText(separator);
    FSeparatorCell = ARow->CreateSpacer(separator);
}

TvlGridColumn* TvlGridGroupSummaryCellViewInfo::Column() const { return vlGridSummaryColumn(FSummaryItem); }

TvlGridTableView* TvlGridGroupSummaryCellViewInfo::GridView() const { return FRowViewInfo->TableView(); }

void TvlGridGroupSummaryCellViewInfo::SetIsLast(bool Value)
{
    if (FIsLast == Value)
        return;
    FIsLast = Value;
    // The last cell has an empty separator and is therefore narrower, so this must be called
    // before the cell is measured. CalculateSummaryCells keeps that order.
    String separator;
    GetSeparatorText(separator);
    FSeparatorCell->SetText(separator);
}

int TvlGridGroupSummaryCellViewInfo::CalculateWidth()
{
    // Both parts need current view parameters before their texts are measured. A text of 60 with a
    // separator of 8 gives 68, and GetTextAreaBounds takes the 8 off again.
    CalculateParams();
    FSeparatorCell->CalculateParams();
    return FSeparatorCell->CalculateWidth() + TextWidth();
}

TAlignment TvlGridGroupSummaryCellViewInfo::GetAlignmentHorz()
{
    // A column's alignment matters inside the cell only when cells are stretched. Otherwise the
    // cell is as wide as its contents, and PlaceSummaryCells aligns the whole run instead.
    if (HasColumn() && FRowViewInfo->IsSummaryDistributed())
        return Column()->GetGroupSummaryAlignment();
    return taLeftJustify;
}

TvlAlignmentVert TvlGridGroupSummaryCellViewInfo::GetAlignmentVert() { return FRowViewInfo->GroupCell()->GetAlignmentVert(); }

TvlCanvas* TvlGridGroupSummaryCellViewInfo::GetCanvas() { return FRowViewInfo->GetCanvas(); }

void TvlGridGroupSummaryCellViewInfo::GetFocusRectBounds(TRect& R)
{
    R = Bounds;
    InflateRect(R, 0, -1);
}

TvlGridHitTestClass TvlGridGroupSummaryCellViewInfo::GetHitTestClass() { return vlGridHitTestClass<TvlGridGroupSummaryHitTest>(); }

void TvlGridGroupSummaryCellViewInfo::InitHitTest(TvlCustomGridHitTest* AHitTest)
{
    TvlCustomGridViewCellViewInfo::InitHitTest(AHitTest);
    FRowViewInfo->InitHitTest(AHitTest);  // the row is the cell a press acts on
    // Set after the row has filled in its part, so a summary hit names both the row and the
    // summary item. A hit test of another class is left without an item.
    if (auto* hitTest = dynamic_cast<TvlGridGroupSummaryHitTest*>(AHitTest))
        hitTest->TargetSummaryItem = FSummaryItem;
}

void TvlGridGroupSummaryCellViewInfo::GetText(String& S)
{
    try {
        // When formatting throws, FLastText keeps the last text that worked, or stays empty if
        // there was none, and the cell can still be measured and painted. The error goes to the
        // reporter, which shows it once per item.
        FLastText = FSummaryItem->FormatValue(FValue, false);
    } catch (const Exception& E) {
        vlGridReportSummaryError(FRowViewInfo->TableViewInfo(), FSummaryItem, E.Message());
    }
    S = FLastText;
}

void TvlGridGroupSummaryCellViewInfo::GetTextAreaBounds(TRect& R)
{
    R = ContentBounds();
    InflateRect(R, 0, -2);
    // The separator's room comes off the right. Content of 100..130 with a separator of 8 leaves
    // 100..122; content of 100..105 would turn negative, so it becomes the empty 100..100.
    R.Right = std::max(R.Left, R.Right - FSeparatorCell->GetWidth());
}

void TvlGridGroupSummaryCellViewInfo::GetViewParams(TvlViewParams& AParams)
{
    GridView()->Styles()->GetGroupSummaryCellContentParams(FRowViewInfo->GridRecord(), FSummaryItem, AParams);
}

bool TvlGridGroupSummaryCellViewInfo::DoCustomDraw(TvlCanvas* ACanvas)
{
    if (TvlCustomGridViewCellViewInfo::DoCustomDraw(ACanvas))
        return true;
    TvlGridGroupRow* row = FRowViewInfo->GridRecord();
    // The order is inherited drawing, then the column's event, then the view's. The column's
    // handler ends the chain only by setting done, so it can also draw something and let the view
    // go on.
    if (TvlGridColumn* column = Column(); column != nullptr && column->OnCustomDrawGroupSummaryCell().Assigned()) {
        bool done = false;
        column->OnCustomDrawGroupSummaryCell()(column, ACanvas, row, column, FSummaryItem, this, done);
        if (done)
            return true;
    }
    return GridView()->DoCustomDrawGroupSummaryCell(ACanvas, row, Column(), FSummaryItem, this);
}

bool TvlGridGroupSummaryCellViewInfo::HasCustomDraw()
{
    // Must name the same three sources as DoCustomDraw, or an assigned handler might not be taken
    // into account.
    return TvlCustomGridViewCellViewInfo::HasCustomDraw() ||
           (HasColumn() && Column()->OnCustomDrawGroupSummaryCell().Assigned()) ||
           GridView()->OnCustomDrawGroupSummaryCell().Assigned();
}

void TvlGridGroupSummaryCellViewInfo::DoOffset(int DX, int DY)
{
    TvlCustomGridViewCellViewInfo::DoOffset(DX, DY);
    // The row moves its summary cells but does not know their separators, so each cell carries its
    // own along. BeforeRecalculation passes the reset on for the same reason.
    if (FSeparatorCell->Calculated())
        FSeparatorCell->Offset(DX, DY);
}

void TvlGridGroupSummaryCellViewInfo::BeforeRecalculation()
{
    TvlCustomGridViewCellViewInfo::BeforeRecalculation();
    FSeparatorCell->BeforeRecalculation();
}

void TvlGridGroupSummaryCellViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The cell's own bounds must be set first, since the separator's place is derived from them
    // and from the aligned text.
    TvlCustomGridViewCellViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    TRect r;
    GetSeparatorBounds(r);
    FSeparatorCell->CalculateRect(r);
}

// The separator follows the text, not the cell's right edge.
void TvlGridGroupSummaryCellViewInfo::GetSeparatorBounds(TRect& R)
{
    R = Bounds;
    TRect area;
    GetTextAreaBounds(area);
    // In a borderless cell of 100..200 with a separator of 8, the text area is 100..192. A left
    // aligned text of 40 then puts the separator at 140, and its rectangle runs on to the cell's
    // right edge.
    R.Left = std::min(alignedTextRight(this), area.Right);
}

void TvlGridGroupSummaryCellViewInfo::GetSeparatorText(String& S)
{
    S.clear();
    if (FIsLast)
        return;
    // The record is not checked for null: createSummaryCells makes cells only for a row that has
    // one.
    if (TvlDataGroupSummaryItems* items = FRowViewInfo->GridRecord()->GroupSummaryItems())
        S = items->Separator() + u' ';
}

TvlGridCellPainterClass TvlGridGroupSummaryCellViewInfo::GetPainterClass() { return painter<TvlGridGroupSummaryCellPainter>(); }

// ---- the row ----------------------------------------------------------------------------------------------------

TvlGridGroupRowViewInfo::TvlGridGroupRowViewInfo(TvlCustomGridRecordsViewInfo* ARecordsViewInfo, TvlCustomGridRecord* ARecord)
    : TvlCustomGridRowViewInfo(ARecordsViewInfo, ARecord)
{
    // The order matters. Summary cells and spacers refer to the group cell for alignment, the
    // unbound list is picked from the finished cells, and CreateSpacers asks
    // HasSummaryCellsInText, which reads that list.
    FGroupCell = vlGridCreateCell<TvlGridGroupCellViewInfo>(this);
    createSummaryCells();
    FUnboundSummaryCells = CollectSummaryCells(nullptr);
    CreateSpacers();
}

TvlGridGroupRowViewInfo::~TvlGridGroupRowViewInfo()
{
    // FUnboundSummaryCells and FAllSummaryCells hold plain pointers into cells owned by
    // FSummaryCells, so they are emptied before the owner. The group cell goes last because the
    // others refer to it.
    FSummaryEndSpacer.reset();
    FSummaryBeginSpacer.reset();
    FUnboundSummaryCells.clear();
    FAllSummaryCells.clear();
    FSummaryCells.clear();
    FGroupCell.reset();
}

TvlGridGroupRow* TvlGridGroupRowViewInfo::GridRecord() const { return static_cast<TvlGridGroupRow*>(TvlCustomGridRowViewInfo::GridRecord()); }

TvlGridGroupRowStyle TvlGridGroupRowViewInfo::GroupRowStyle() const { return TableView()->OptionsView()->GroupRowStyle(); }

TvlGridGroupSummaryLayout TvlGridGroupRowViewInfo::GroupSummaryLayout() const
{
    // Where the layout does not allow summaries under columns, the option is overridden and the
    // code below sees gslStandard.
    return TableViewInfo()->AllowsGroupSummaryLayout() ? TableView()->OptionsView()->GetGroupSummaryLayout() : gslStandard;
}

void TvlGridGroupRowViewInfo::createSummaryCells()
{
    TvlDataGroupSummaryItems* items = nullptr;
    Variant* values = nullptr;
    TvlGridGroupRow* row = GridRecord();
    if (row == nullptr || !row->GetGroupSummaryInfo(items, values))
        return;
    for (int i = 0; i < items->Count(); ++i) {
        TvlDataSummaryItem* item = items->GetItem(i);
        // Items meant for the group footer are left out here; the group footers pick up those with
        // spFooter.
        if (item->Position() != spGroup)
            continue;
        // Values are matched by the item's place in the full list, not by the number of cells made
        // so far. With positions group, footer, group the two cells take values 0 and 2. A missing
        // value or a result that is no array becomes Null.
        const Variant value = VarIsArray(*values) && i <= VarArrayHighBound(*values) ? VarArrayGet(*values, i) : Null();
        FSummaryCells.push_back(vlGridCreateCell<TvlGridGroupSummaryCellViewInfo>(this, value, item));
        FAllSummaryCells.push_back(FSummaryCells.back().get());
    }
}

std::vector<TvlGridGroupSummaryCellViewInfo*> TvlGridGroupRowViewInfo::CollectSummaryCells(TvlGridColumn* AColumn) const
{
    std::vector<TvlGridGroupSummaryCellViewInfo*> result;
    // Null selects the summaries bound to no column. The item order is kept, so back() is the cell
    // that ends the run and loses its separator.
    for (TvlGridGroupSummaryCellViewInfo* cell : FAllSummaryCells)
        if (cell->Column() == AColumn)
            result.push_back(cell);
    return result;
}

TvlGridCellViewInfoPtr<TvlGridGroupRowSpacerViewInfo> TvlGridGroupRowViewInfo::CreateSpacer(const String& AText)
{
    return vlGridCreateCell<TvlGridGroupRowSpacerViewInfo>(this, AText);
}

void TvlGridGroupRowViewInfo::CreateSpacers()
{
    if (!HasSummaryCellsInText())
        return;
    String text;
    GetSummaryBeginText(text);
    FSummaryBeginSpacer = CreateSpacer(text);
    GetSummaryEndText(text);
    FSummaryEndSpacer = CreateSpacer(text);
}

void TvlGridGroupRowViewInfo::GetSummaryBeginText(String& S)
{
    TvlDataGroupSummaryItems* items = GridRecord() != nullptr ? GridRecord()->GroupSummaryItems() : nullptr;
    // The leading space sets the summaries off from the caption. With a begin text of "(", a
    // separator of "," and an end text of ")", two cells read as " (A, B)".
    S = u' ' + (items != nullptr ? items->BeginText() : String());
}

void TvlGridGroupRowViewInfo::GetSummaryEndText(String& S)
{
    TvlDataGroupSummaryItems* items = GridRecord() != nullptr ? GridRecord()->GroupSummaryItems() : nullptr;
    S = items != nullptr ? items->EndText() : String();
}

bool TvlGridGroupRowViewInfo::IsSummaryDistributed() { return GroupSummaryLayout() == gslAlignWithColumnsAndDistribute; }

const std::vector<TvlGridGroupSummaryCellViewInfo*>& TvlGridGroupRowViewInfo::GetTextSummaryCells()
{
    // In the aligned layouts a summary with a column goes under its header, so only those without
    // one stay behind the caption.
    return GroupSummaryLayout() != gslStandard ? FUnboundSummaryCells : FAllSummaryCells;
}

bool TvlGridGroupRowViewInfo::HasSummaryCellsInText()
{
    // The standard layout answers true even for a row without summaries. Its spacers then exist
    // but are never placed, because CalculateSummaryCells returns early, and painting skips them.
    return !(GroupSummaryLayout() != gslStandard && FUnboundSummaryCells.empty());
}

int TvlGridGroupRowViewInfo::CalculateHeight()
{
    int groupPart;
    if (IsAutoHeight()) {
        // The height depends on the font, so the cell's parameters are refreshed before they are
        // handed over. Without auto height one value kept by the rows view info serves instead.
        // The bottom part is added in both cases.
        FGroupCell->CalculateParams();
        groupPart = RowsViewInfo()->GroupRowHeightForFont(false, FGroupCell->Params);
    } else {
        groupPart = RowsViewInfo()->GroupRowHeightValue;
    }
    return groupPart + BottomPartHeight();
}

bool TvlGridGroupRowViewInfo::IsAutoHeight()
{
    // A group row height of 0 in the options stands for automatic; a set height turns it off
    // whatever the inherited answer is.
    return TvlCustomGridRowViewInfo::IsAutoHeight() && TableView()->OptionsView()->GroupRowHeight() == 0;
}

bool TvlGridGroupRowViewInfo::AllowsSizing() { return TableView()->OptionsCustomize()->GroupRowSizing(); }

void TvlGridGroupRowViewInfo::ClampHeight(int& AHeight)
{
    // The limits apply to the row's data part alone. With a non-data height of 18, a request of 28
    // is checked as 10; if the checks raise that to 16, the caller gets 34.
    const int nonData = NonDataHeight();
    int height = AHeight - nonData;
    TvlCustomGridRowViewInfo::ClampHeight(height);
    TableView()->OptionsView()->CheckGroupRowHeight(height);
    AHeight = height + nonData;
}

void TvlGridGroupRowViewInfo::ApplySizingHeight(int AHeight)
{
    // An unchanged height is not written back, so a sizing that ends where it began leaves an
    // option of 0, and with it the automatic height, in place. The stored value leaves out the
    // non-data part, which is added again on layout.
    if (AHeight != GetHeight())
        TableView()->OptionsView()->SetGroupRowHeight(AHeight - NonDataHeight());
}

const TBitmap* TvlGridGroupRowViewInfo::GetBackgroundBitmap() { return TableViewInfo()->GroupBackBitmap(); }

void TvlGridGroupRowViewInfo::PlaceExpandButton(TRect& R)
{
    R = FGroupCell->ContentBounds();
    // Office11 captions sit at the bottom, so the button is placed within the last text line
    // instead of the whole cell. Content of 0..40 with a text height of 17 gives 23..40.
    if (GroupRowStyle() == grsOffice11)
        R.Top = R.Bottom - FGroupCell->TextHeightWithOffset();
    TvlCustomGridRowViewInfo::PlaceExpandButton(R);
}

void TvlGridGroupRowViewInfo::GetExpandButtonAreaBounds(TRect& R)
{
    R = FGroupCell->ContentBounds();
    R.Right = R.Left + TableViewInfo()->IndentSize();
}

void TvlGridGroupRowViewInfo::FocusFrameRect(TRect& R)
{
    TvlCustomGridRowViewInfo::FocusFrameRect(R);
    // The frame ends with the group cell's content and so leaves out the cell's bottom border and
    // what lies below it.
    R.Bottom = FGroupCell->ContentBounds().Bottom;
}

void TvlGridGroupRowViewInfo::SeparatorRect(TRect& R)
{
    // Under an expanded group the separator starts one indent later. SeparatorIndentRect returns
    // the strip given up here, and DrawSeparator of the painter fills it, so both must change
    // together.
    TvlCustomGridRowViewInfo::SeparatorRect(R);
    if (GridRecord() != nullptr && GridRecord()->GetExpanded())
        R.Left += TableViewInfo()->IndentSize();
}

void TvlGridGroupRowViewInfo::SeparatorIndentRect(TRect& R)
{
    // The inherited rectangle is the full width. If it is 20..300 and the indent is 20, an
    // expanded row gives 20..40 and a collapsed one an empty strip.
    TvlCustomGridRowViewInfo::SeparatorRect(R);
    TRect separator;
    SeparatorRect(separator);
    R.Right = separator.Left;
}

bool TvlGridGroupRowViewInfo::ShowsSeparator()
{
    return GroupRowStyle() != grsOffice11 && TvlCustomGridRowViewInfo::ShowsSeparator();
}

bool TvlGridGroupRowViewInfo::ShowsFooterAt(int AIndex)
{
    if (TvlCustomGridRowViewInfo::ShowsFooterAt(AIndex))
        return true;
    TvlGridGroupRow* row = GridRecord();
    // A collapsed group hides the rows that would carry its footer, so under gfAlwaysVisible the
    // group row shows it itself. Only index 0 qualifies, for which DataLevel then gives the row's
    // own level.
    if (AIndex != 0 || row == nullptr || row->GetExpanded() ||
        TableView()->OptionsView()->GroupFooters() != gfAlwaysVisible)
        return false;
    // A grouped item that is missing or no grid column gives null here and shows no footer.
    auto* column = dynamic_cast<TvlGridColumn*>(row->GroupedItem());
    return column != nullptr && column->CanShowGroupFooters();
}

void TvlGridGroupRowViewInfo::DoOffset(int DX, int DY)
{
    TvlCustomGridRowViewInfo::DoOffset(DX, DY);
    auto offset = [&](TvlCustomGridCellViewInfo* ACell) {
        // Spacers may not exist, and some cells may never have been placed. Moving only calculated
        // ones keeps stale bounds out of the shift; the rest get final positions when they are
        // laid out.
        if (ACell != nullptr && ACell->Calculated())
            ACell->Offset(DX, DY);
    };
    offset(FGroupCell.get());
    offset(FSummaryBeginSpacer.get());
    for (TvlGridGroupSummaryCellViewInfo* cell : FAllSummaryCells)
        offset(cell);
    offset(FSummaryEndSpacer.get());
}

void TvlGridGroupRowViewInfo::BeforeRecalculation()
{
    TvlCustomGridRowViewInfo::BeforeRecalculation();
    FGroupCell->BeforeRecalculation();
    if (FSummaryBeginSpacer)
        FSummaryBeginSpacer->BeforeRecalculation();
    for (TvlGridGroupSummaryCellViewInfo* cell : FAllSummaryCells)
        cell->BeforeRecalculation();
    if (FSummaryEndSpacer)
        FSummaryEndSpacer->BeforeRecalculation();
}

void TvlGridGroupRowViewInfo::Calculate(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The order is fixed: the inherited call sets the row's own geometry, the group cell is placed
    // behind its indents (40 for a shown level of 2 and an indent size of 20), and the summaries
    // are then measured from the caption.
    TvlCustomGridRowViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
    FGroupCell->Calculate(ALeft + ShownLevel() * TableViewInfo()->IndentSize(), ATop);
    CalculateSummaryCells();
}

void TvlGridGroupRowViewInfo::GetSummaryArea(bool AForColumns, TRect& R)
{
    R = FGroupCell->ContentBounds();
    TRect text;
    FGroupCell->GetTextAreaBounds(text);
    R.Right = text.Right;
    // The free room starts where the caption's text ends, not at the cell's edge. If the caption
    // ends at 120, the text area at 400, and the spacers are 8 and 5 wide, the area for cells in
    // the text is 128..395.
    R.Left = std::min(alignedTextRight(FGroupCell.get()), R.Right);
    if (AForColumns) {
        // Column summaries start behind the closing text, so the end spacer must have its final
        // bounds by now. If it ends at 200, the area begins at 204 with the gap of 4.
        if (HasSummaryCellsInText() && FSummaryEndSpacer)
            R.Left = FSummaryEndSpacer->Bounds.Right;
        R.Left += 4;
    } else {
        R.Left += FSummaryBeginSpacer ? FSummaryBeginSpacer->GetWidth() : 0;
        // A caption that fills the row would leave a negative width; the area is then empty at its
        // left edge.
        R.Right = std::max(R.Left, R.Right - (FSummaryEndSpacer ? FSummaryEndSpacer->GetWidth() : 0));
    }
}

void TvlGridGroupRowViewInfo::GetBeginSpacerBounds(TRect& R)
{
    GetSummaryArea(false, R);
    R.Right = R.Left;
    // GetSummaryArea has already added this width, so going back by it returns to the end of the
    // caption: an area starting at 128 with a spacer of 8 gives 120..128. If the text area ends at
    // 124, the spacer is cut to 120..124.
    R.Left -= FSummaryBeginSpacer->GetWidth();
    TRect text;
    FGroupCell->GetTextAreaBounds(text);
    R.Right = std::min(R.Right, text.Right);
}

void TvlGridGroupRowViewInfo::GetEndSpacerBounds(TRect& R)
{
    GetSummaryArea(false, R);
    const std::vector<TvlGridGroupSummaryCellViewInfo*>& cells = GetTextSummaryCells();
    // Follows the last cell's real right edge, so the cells must be placed before this is called.
    // With no cells it joins the begin spacer directly.
    if (!cells.empty())
        R.Left = cells.back()->Bounds.Right;
    R.Right = R.Left + FSummaryEndSpacer->GetWidth();
    TRect text;
    FGroupCell->GetTextAreaBounds(text);
    R.Right = std::min(R.Right, text.Right);
}

void TvlGridGroupRowViewInfo::GetColumnSummaryArea(TvlGridColumnHeaderViewInfo* AColumnHeader, TRect& R)
{
    GetSummaryArea(true, R);
    // The larger left edge keeps a summary off the caption. A header of 150..250 with an area from
    // 204 gives 204..248. A header of 50..150 gives 204..148, a reversed rectangle in which
    // PlaceSummaryCells makes cells of zero width.
    R.Left = std::max(R.Left, AColumnHeader->RealLeft() + 2);
    R.Right = std::min(R.Right, AColumnHeader->Bounds.Right - 2);
}

void TvlGridGroupRowViewInfo::CalculateSummaryCells()
{
    if (FAllSummaryCells.empty())
        return;
    if (HasSummaryCellsInText()) {
        TRect r;
        // GetBeginSpacerBounds measures both spacers, so their parameters are needed before any
        // rectangle is worked out.
        FSummaryBeginSpacer->CalculateParams();
        FSummaryEndSpacer->CalculateParams();
        GetBeginSpacerBounds(r);
        FSummaryBeginSpacer->CalculateRect(r);
        const std::vector<TvlGridGroupSummaryCellViewInfo*> cells = GetTextSummaryCells();
        // Done before placing, since dropping the separator changes the width that
        // PlaceSummaryCells measures.
        if (!cells.empty())
            cells.back()->SetIsLast(true);
        GetSummaryArea(false, r);
        PlaceSummaryCells(cells, r, false, taLeftJustify);
        // Asked for only now because the bounds depend on the last cell just placed, and the
        // column pass below depends in turn on this spacer.
        GetEndSpacerBounds(r);
        FSummaryEndSpacer->CalculateRect(r);
    }
    // In the standard layout the run above already holds every summary cell; going on would place
    // those with a column a second time.
    if (GroupSummaryLayout() == gslStandard)
        return;
    TvlGridHeaderViewInfo* header = TableViewInfo()->HeaderLayout();
    // Only columns with a header in the layout are visited. A summary of another column gets no
    // place in this pass, and painting and hit testing leave out cells that are not calculated.
    for (int i = 0; i < header->Count(); ++i) {
        TvlGridColumnHeaderViewInfo* columnHeader = header->Items(i);
        const std::vector<TvlGridGroupSummaryCellViewInfo*> cells = CollectSummaryCells(columnHeader->Column());
        if (cells.empty())
            continue;
        // Each column is a run of its own, so the last summary under each header loses its
        // separator, not just the last one of the row.
        cells.back()->SetIsLast(true);
        TRect r;
        GetColumnSummaryArea(columnHeader, r);
        PlaceSummaryCells(cells, r, IsSummaryDistributed(), columnHeader->Column()->GetGroupSummaryAlignment());
    }
}

void TvlGridGroupRowViewInfo::PlaceSummaryCells(const std::vector<TvlGridGroupSummaryCellViewInfo*>& ACells,
                                                const TRect& AAreaR, bool ADistribute, TAlignment AAlignment)
{
    TvlAutoWidthObject widths(int(ACells.size()));
    widths.SetAvailableWidth(std::max(0, AAreaR.Width()));
    for (TvlGridGroupSummaryCellViewInfo* cell : ACells) {
        TvlAutoWidthItem* item = widths.AddItem();
        // Without distribution the final width is simply the measured one. With it, AutoWidth is
        // left to Calculate(), which works from the available width and the minimum set here.
        item->Width = cell->CalculateWidth();
        item->MinWidth = item->Width;
        if (!ADistribute)
            item->AutoWidth = item->Width;
    }
    if (ADistribute)
        widths.Calculate();
    TRect r = AAreaR;
    const int total = widths.Width();
    // Alignment only uses up spare room. In an area of 100..200 a total of 60 starts at 140 when
    // right aligned and at (300 - 60) / 2 = 120 when centred. A run that is too wide starts at the
    // left and is cut on the right.
    if (!ADistribute && total < AAreaR.Width()) {
        if (AAlignment == taRightJustify)
            r.Left = r.Right - total;
        else if (AAlignment == taCenter)
            r.Left = (r.Left + r.Right - total) / 2;
    }
    int x = r.Left;
    for (int i = 0; i < int(ACells.size()); ++i) {
        // Cells are cut at the area's end and never get a negative width. At x = 170 with a width
        // of 50 and an end of 200, the cell is 170..200 and the next one 200..200.
        const int right = std::max(x, std::min(x + widths.Items(i)->AutoWidth, AAreaR.Right));
        ACells[size_t(i)]->CalculateRect(TRect{x, r.Top, right, r.Bottom});
        x = right;
    }
}

std::unique_ptr<TvlCustomGridHitTest> TvlGridGroupRowViewInfo::GetHitTest(const TPoint& P)
{
    // The row's own test comes first: a point outside the row cannot hit a summary. Inside it, a
    // summary cell under the point gives a more exact answer than the row.
    std::unique_ptr<TvlCustomGridHitTest> result = TvlCustomGridRowViewInfo::GetHitTest(P);
    if (result == nullptr)
        return result;
    for (TvlGridGroupSummaryCellViewInfo* cell : FAllSummaryCells)
        if (cell->Calculated())
            if (auto summary = cell->GetHitTest(P))
                return summary;
    return result;
}

TvlGridCellPainterClass TvlGridGroupRowViewInfo::GetPainterClass() { return painter<TvlGridGroupRowPainter>(); }

// ---- painters -----------------------------------------------------------------------------------------------------

TvlGridGroupRowViewInfo* TvlGridGroupRowPainter::ViewInfo() const
{
    return static_cast<TvlGridGroupRowViewInfo*>(TvlCustomGridRowPainter::ViewInfo());
}

void TvlGridGroupRowPainter::Paint()
{
    // Later calls draw over earlier ones: the group cell, then the summaries on top of it, then
    // whatever the inherited row painting adds.
    ViewInfo()->GroupCell()->Paint(Canvas());
    DrawCells();
    TvlCustomGridRowPainter::Paint();
}

void TvlGridGroupRowPainter::DrawCells()
{
    TvlGridGroupRowViewInfo* row = ViewInfo();
    if (row->SummaryBeginSpacer() != nullptr && row->SummaryBeginSpacer()->Calculated())
        row->SummaryBeginSpacer()->Paint(Canvas());
    for (int i = 0; i < row->SummaryCellCount(); ++i)
        if (row->SummaryCells(i)->Calculated())
            row->SummaryCells(i)->Paint(Canvas());
    if (row->SummaryEndSpacer() != nullptr && row->SummaryEndSpacer()->Calculated())
        row->SummaryEndSpacer()->Paint(Canvas());
}

void TvlGridGroupRowPainter::DrawSeparator()
{
    TRect r;
    ViewInfo()->SeparatorIndentRect(r);
    // Empty unless the row is expanded; the strip is then drawn as an indent so the separator line
    // does not cross it.
    if (!r.IsEmpty())
        DrawIndent(ViewInfo()->ShownLevel(), r);
    TvlCustomGridRowPainter::DrawSeparator();
}

TvlGridGroupCellViewInfo* TvlGridGroupCellPainter::ViewInfo() const
{
    return static_cast<TvlGridGroupCellViewInfo*>(TvlCustomGridCellPainter::ViewInfo());
}

// The piece under the expand button takes the group colour: the group
// opens towards its children.
void TvlGridGroupCellPainter::DrawBorder(TvlBorder ASide)
{
    // The line itself is drawn first, from the adjusted bounds; the strip left out of it is filled
    // afterwards.
    TvlCustomGridCellPainter::DrawBorder(ASide);
    TvlGridGroupCellViewInfo* cell = ViewInfo();
    if (ASide != bBottom || cell->GridRecord() == nullptr || !cell->GridRecord()->GetExpanded())
        return;
    TRect r;
    cell->GetBottomBorderIndentBounds(r);
    if (r.IsEmpty())
        return;
    TvlGridTableViewInfo* layout = cell->Row()->TableViewInfo();
    // A background bitmap takes precedence over the level's colour, so the strip matches the group
    // background above it.
    if (const TBitmap* bitmap = layout->GroupBackBitmap())
        Canvas()->FillRect(r, bitmap);
    else
        Canvas()->FillRectByColor(r, layout->GroupBackColour(cell->GridRecord()->Level()));
}

TvlGridGroupSummaryCellViewInfo* TvlGridGroupSummaryCellPainter::ViewInfo() const
{
    return static_cast<TvlGridGroupSummaryCellViewInfo*>(TvlCustomGridCellPainter::ViewInfo());
}

void TvlGridGroupSummaryCellPainter::Paint()
{
    TvlCustomGridCellPainter::Paint();
    // The row's painter goes through summary cells and spacers only, so each cell has to paint its
    // own separator.
    if (ViewInfo()->SeparatorCell()->Calculated())
        ViewInfo()->SeparatorCell()->Paint(Canvas());
}
