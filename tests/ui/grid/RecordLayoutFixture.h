// A record view laid out by small stand-ins for the table layout: rows
// stacked downward (of varied heights unless the view fixes one), one data
// cell per visible column, bands at the edges, a painter and an editing
// controller that record what they are asked; and a shown grid of one
// level holding such a view with two text columns.
#pragma once
#include <QApplication>
#include <string>
#include <vector>

#include "JobListFixture.h"
#include "tests/ui/foundation/ControlFixtures.h"
#include "ui/grid/vlGridCustomTableViewInfo.h"
#include "ui/grid/vlGridTableView.h"

namespace gridtest {

using Log = std::vector<std::string>;

// A row with one data cell per visible column, laid out side by side; its
// height depends on its record so that scrolls move by known amounts.
class RowLayout : public TvlCustomGridRecordViewInfo {
public:
    // Makes the cells once, in visible order, so a cell's place in Cells is the visible index of
    // its column. A column shown or hidden later is taken in only when the row's view info is
    // built again.
    RowLayout(TvlCustomGridRecordsViewInfo* ARecordsViewInfo, TvlCustomGridRecord* ARecord)
        : TvlCustomGridRecordViewInfo(ARecordsViewInfo, ARecord)
    {
        TvlCustomGridTableView* view = GridView();
        for (int i = 0; i < view->VisibleItemCount(); ++i)
            Cells.push_back(vlGridCreateCell<TvlGridTableDataCellViewInfo>(this, view->VisibleItems(i)));
    }
    // Heights repeat as 20, 25, 30 by record index: record 4 is 25 high (4 % 3 is 1), and any
    // three neighbouring records take 75 pixels together.
    static int heightOf(int ARecordIndex) { return 20 + 5 * (ARecordIndex % 3); }
    // Defined below TestView, because it reads that class's RowHeight and the class is not
    // complete yet at this point.
    int CalculateHeight() override;
    int GetWidth() override { return RecordsViewInfo()->Bounds.Width(); }
    void Calculate(int ALeft, int ATop, int AWidth, int AHeight) override
    {
        // The base call comes first because the cells take their height from the row's Bounds.
        // From there x runs on by each column's width: with two columns of 60 the cells start at
        // ALeft and ALeft + 60.
        TvlCustomGridRecordViewInfo::Calculate(ALeft, ATop, AWidth, AHeight);
        int x = ALeft;
        for (auto& cell : Cells) {
            const int w = cell->Item()->Width();
            cell->Calculate(x, ATop, w, Bounds.Height());
            x += w;
        }
    }
    // Moves the cells along with the row. Without this a scrolled row would paint its cells, and
    // answer hit tests, at their old places.
    void DoOffset(int DX, int DY) override
    {
        TvlCustomGridRecordViewInfo::DoOffset(DX, DY);
        for (auto& cell : Cells)
            cell->Offset(DX, DY);
    }
    // The empty rectangle leaves the row without room for an expand button.
    void PlaceExpandButton(TRect& R) override { R = TRect(); }
    // Searches by item and gives nullptr for an item that had no cell when the row was built, such
    // as a hidden column.
    TvlGridTableDataCellViewInfo* GetCellViewInfoByItem(TvlCustomGridTableItem* AItem) override
    {
        for (auto& cell : Cells)
            if (cell->Item() == AItem)
                return cell.get();
        return nullptr;
    }
    // The cells are asked before the row because they lie inside it; asking the row first would
    // hide them. The row answers only for points that no cell claims.
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P) override
    {
        for (auto& cell : Cells)
            if (auto result = cell->GetHitTest(P))
                return result;
        return TvlCustomGridRecordViewInfo::GetHitTest(P);
    }
    void Paint(TvlCanvas* ACanvas) override
    {
        // The row goes first so that the cells are drawn over it.
        TvlCustomGridRecordViewInfo::Paint(ACanvas);
        for (auto& cell : Cells)
            cell->Paint(ACanvas);
    }
    std::vector<TvlGridCellViewInfoPtr<TvlGridTableDataCellViewInfo>> Cells;
};

// One link in a chain of class getters: TestView names TestViewData, which names this row, which
// names RowLayout. Breaking a link brings back the base class's choice, and the casts in
// RecordView::row would no longer hold.
class TestRow : public TvlGridDataRow {
public:
    using TvlGridDataRow::TvlGridDataRow;
    TvlCustomGridRecordViewInfoClass GetViewInfoClass() const override
    {
        return &vlGridCreate<RowLayout, TvlCustomGridRecordViewInfo, TvlCustomGridRecordsViewInfo*, TvlCustomGridRecord*>;
    }
};

class TestViewData : public TvlGridViewData {
public:
    using TvlGridViewData::TvlGridViewData;
    TvlCustomGridRecordClass GetRecordClass(const TvlRowInfo&) const override
    {
        // The row info is not looked at, so every record becomes a TestRow whatever kind of row it
        // describes.
        return &vlGridCreate<TestRow, TvlCustomGridRecord, TvlCustomGridTableViewData*, const TvlRowInfo&, int>;
    }
};

// Rows stacked downward from the top of the records area.
class RowsLayout : public TvlCustomGridRecordsViewInfo {
public:
    using TvlCustomGridRecordsViewInfo::TvlCustomGridRecordsViewInfo;
    int RowLeft(int) override { return Bounds.Left; }
    // Reads the bottom of the row before, so rows must be laid out in ascending order. With
    // heights 20 and 25, row 2 starts 45 pixels below the top of the content.
    int RowTop(int AIndex) override { return AIndex == 0 ? ContentBounds.Top : GetItem(AIndex - 1)->Bounds.Bottom; }
    // Gives the pixel distance for a scroll by ACount rows, measured on the first rows currently
    // held and with the opposite sign. With heights 20 and 25, a count of 2 gives -45 and a count
    // of -2 gives 45; zero gives 0. That many rows must exist, as each item is used without a null
    // check.
    int RowsShift(int ACount) override
    {
        int sum = 0;
        for (int i = 0; i < std::abs(ACount); ++i)
            sum += GetItem(i)->Bounds.Height();
        return ACount > 0 ? -sum : sum;
    }
    void ShiftRow(int AIndex, int DY) override { GetItem(AIndex)->Offset(0, DY); }
    void ComputeLayout() override
    {
        TvlCustomGridRecordsViewInfo::ComputeLayout();
        // No upper limit is needed in the loop header: it stops at the first missing item or at
        // the row that reaches the bottom edge. In an area 60 pixels high, rows of 20, 25 and 30
        // end at 20, 45 and 75, so the third is the last one placed.
        for (int i = 0;; ++i) {
            TvlCustomGridRecordViewInfo* item = GetItem(i);
            if (item == nullptr)
                break;
            item->CalculateAt(RowLeft(i), RowTop(i));
            if (item->Bounds.Bottom >= ContentBounds.Bottom)
                break;
        }
        CountVisibleRows();
    }
    void CountVisibleRows() override
    {
        // Counts a row as soon as its top lies above the bottom edge, so a row cut off by the edge
        // is included. In the 60 pixel example the tops 0, 20 and 45 give 3. A row that starts
        // exactly on the edge is not counted.
        VisibleCount = 0;
        for (int i = 0; i < ItemCount(); ++i)
            if (GetItem(i) != nullptr && GetItem(i)->Bounds.Top < ContentBounds.Bottom)
                ++VisibleCount;
    }
};

// A band with a fixed height at one edge.
class Band : public TvlCustomGridPartViewInfo {
public:
    Band(TvlCustomGridTableViewInfo* AViewInfo, TvlGridPartAlignment AAlignment, int AHeight, bool AFullWidth)
        : TvlCustomGridPartViewInfo(AViewInfo), FAlignment(AAlignment), FHeight(AHeight), FFullWidth(AFullWidth)
    {
    }
    int CalculateHeight() override { return FHeight; }
    int CalculateWidth() override { return 100; }
    TvlGridPartAlignment PartAlignment() override { return FAlignment; }
    bool IsFullWidth() override { return FFullWidth; }
    bool MovesWithHorzScroll() override { return false; }
    TvlGridHitTestClass GetHitTestClass() override { return nullptr; }

private:
    TvlGridPartAlignment FAlignment;
    int FHeight;
    bool FFullWidth;
};

// What a test writes into TestViewInfo::Specs to ask for a band; the Band itself is made from it
// at each layout.
struct BandSpec {
    TvlGridPartAlignment Alignment;
    int Height;
    bool FullWidth;
};

// The layout as a table view lays itself out: recreated, its parts
// stacked, then the records area and the navigator strip.
class TestViewInfo : public TvlCustomGridTableViewInfo {
public:
    using TvlCustomGridTableViewInfo::TvlCustomGridTableViewInfo;
    TvlCustomGridRecordsViewInfoClass GetRecordsViewInfoClass() const override
    {
        return &vlGridCreate<RowsLayout, TvlCustomGridRecordsViewInfo, TvlCustomGridTableViewInfo*>;
    }
    void CreateViewInfos() override
    {
        // Bands follow the parts made by the base, in the order of Specs.
        TvlCustomGridTableViewInfo::CreateViewInfos();
        for (const BandSpec& spec : Specs)
            Bands.push_back(vlGridCreateCell<Band>(this, spec.Alignment, spec.Height, spec.FullWidth));
    }
    void DestroyViewInfos(bool AIsRecreating) override
    {
        // The reverse of the creation order: the bands are let go while the base's view infos
        // still exist.
        Bands.clear();
        TvlCustomGridTableViewInfo::DestroyViewInfos(AIsRecreating);
    }
    void Calculate() override
    {
        // Everything is rebuilt at each calculation, so do not keep pointers to rows, cells or
        // bands across a layout; fetch them again from the view info.
        RecreateViewInfos();
        for (int i = 0; i < PartCount(); ++i)
            PartItems(i)->CalculatePart();
        TvlCustomGridTableViewInfo::Calculate();
    }
    // Whole rows of the view's fixed height that the records area holds.
    int WholeRowCapacity() override;
    // Read when the view infos are created. A change made by a test therefore shows only after the
    // next layout.
    std::vector<BandSpec> Specs;
    std::vector<TvlGridCellViewInfoPtr<Band>> Bands;
};

// Says which way each scroll was painted, and where focus frames go.
class TestPainter : public TvlCustomGridTablePainter {
public:
    using TvlCustomGridTablePainter::TvlCustomGridTablePainter;
    void OffsetRecords(int APixels) override
    {
        // Logged before the base acts, so an invalidation that the move itself causes appears
        // after its "move" entry. The other methods of this painter keep the same order.
        log.push_back("move records " + std::to_string(APixels));
        TvlCustomGridTablePainter::OffsetRecords(APixels);
    }
    void OffsetContent(int DX, int DY) override
    {
        log.push_back("move content " + std::to_string(DX) + "," + std::to_string(DY));
        TvlCustomGridTablePainter::OffsetContent(DX, DY);
    }
    void Invalidate() override
    {
        log.push_back("invalidate");
        TvlCustomGridTablePainter::Invalidate();
    }
    void DrawFocusRect(const TRect& R, bool AHideFocusRect) override
    {
        // Keeps the rectangle as it was asked for, even if the base then draws nothing.
        FocusFrames.push_back(R);
        TvlCustomGridTablePainter::DrawFocusRect(R, AHideFocusRect);
    }
    Log log;
    std::vector<TRect> FocusFrames;
};

// Records what the cells ask of the editors.
class RecordingEditing : public TvlGridEditingController {
public:
    using TvlGridEditingController::TvlGridEditingController;
    // None of these three calls the base, so no editor opens and no timer starts; a test sees the
    // request alone.
    void ShowEdit(TvlCustomGridTableItem*) override { log.push_back("show"); }
    void ShowEditByMouse(TvlCustomGridTableItem*, TShiftState, int, int) override { log.push_back("show with mouse"); }
    void StartEditShowingTimer(TvlCustomGridTableItem*) override { log.push_back("delayed show"); }
    Log log;
};

class TestController : public TvlCustomGridTableController {
public:
    explicit TestController(TvlCustomGridView* AGridView) : TvlCustomGridTableController(AGridView)
    {
        // While the base constructor runs, virtual calls do not reach this class yet, so an
        // editing controller made there would not be the recording one. Making it again here,
        // where GetEditingControllerClass resolves to the override below, is what allows the cast
        // in Editing().
        recreateEditingController();
    }
    RecordingEditing* Editing() const { return static_cast<RecordingEditing*>(EditingController()); }
    void SetFocusedRecord(TvlCustomGridRecord* ARecord) override
    {
        TvlCustomGridTableController::SetFocusedRecord(ARecord);
        // As a focus move that makes the view lay itself out again.
        if (RebuildOnFocus)
            GridView()->ViewInfo()->Recalculate();
    }
    bool RebuildOnFocus = false;
    // As a layout that scrolled itself: no check, no scroll.
    void SetTopRecordIndexOnly(int Value) { StoreTopRecordIndex(Value); }

protected:
    TvlGridEditingControllerClass GetEditingControllerClass() const override
    {
        return &vlGridCreate<RecordingEditing, TvlGridEditingController, TvlCustomGridTableController*>;
    }
};

class TestView : public TvlGridTableView {
public:
    using TvlGridTableView::TvlGridTableView;
    // These casts hold because the class getters below name the Test classes; change a getter and
    // its cast together.
    TestViewInfo* Info() const { return static_cast<TestViewInfo*>(ViewInfo()); }
    TestPainter* TPainter() const { return static_cast<TestPainter*>(Painter()); }
    TestController* TController() const { return static_cast<TestController*>(Controller()); }
    void NotifyController(TvlViewChangeKind AChangeKind) override
    {
        // Stored before the controller reacts, so changes that its reaction sets off come later in
        // the list.
        kinds.push_back(AChangeKind);
        TvlGridTableView::NotifyController(AChangeKind);
    }
    std::vector<TvlViewChangeKind> kinds;
    // Every row this tall when not 0.
    int RowHeight = 0;

protected:
    TViewDataClass GetViewDataClass() const override
    {
        return &vlGridCreate<TestViewData, TvlCustomGridViewData, TvlCustomGridView*>;
    }
    TViewInfoClass GetViewInfoClass() const override
    {
        return &vlGridCreate<TestViewInfo, TvlCustomGridViewInfo, TvlCustomGridView*>;
    }
    TPainterClass GetPainterClass() const override
    {
        return &vlGridCreate<TestPainter, TvlCustomGridPainter, TvlCustomGridView*>;
    }
    TControllerClass GetControllerClass() const override
    {
        return &vlGridCreate<TestController, TvlCustomGridController, TvlCustomGridView*>;
    }
    TViewInfoCacheClass GetViewInfoCacheClass() const override
    {
        return &vlGridCreate<TvlCustomGridTableViewInfoCache, TvlCustomGridViewInfoCache, TvlCustomGridView*>;
    }
};

inline int RowLayout::CalculateHeight()
{
    // The cast relies on these rows being used only in a TestView. A fixed height above 0 wins;
    // otherwise the height follows the record's index and not its place on screen, so a record
    // keeps its height while scrolling.
    const int fixed = static_cast<TestView*>(GridView())->RowHeight;
    return fixed > 0 ? fixed : heightOf(GridRecord()->Index());
}

inline int TestViewInfo::WholeRowCapacity()
{
    const int fixed = static_cast<TestView*>(GridView())->RowHeight;
    // The division drops a row that fits only in part: 190 pixels with rows of 24 hold 7. The
    // result is -1 when heights vary or there is no records area yet, as no single number would be
    // right then.
    return fixed > 0 && RecordsViewInfo() != nullptr ? RecordsViewInfo()->ContentBounds.Height() / fixed : -1;
}

// A grid of one level on a shown form, its view a TestView with two text
// columns of 60 pixels and ten records.
struct RecordView : TControlUnitFixture {
    // Leaves the grid without records and the form not yet shown by this code. A test calls
    // addRecords and then show or focusSite, as it needs them.
    RecordView()
    {
        grid = TvlCustomGrid::Create<TvlGrid>(Form.get());
        grid->SetParent(Form.get());
        grid->SetBounds(0, 0, 300, 200);
        auto* level = TvlGridLevel::Create<TvlGridLevel>(Form.get());
        grid->RootLevel()->AddChild(level);
        view = TvlCustomGridView::Create<TestView>(Form.get(), grid);
        level->SetGridView(view);
        for (const char* caption : {"File", "Size"}) {
            TvlGridColumn* column = view->CreateColumn();
            column->SetCaption(QString::fromLatin1(caption));
            column->SetPropertiesClassName(QStringLiteral("TvlTextEditProperties"));
            column->SetWidth(60);
            columns.push_back(column);
        }
        style = static_cast<TvlStyle*>(repository.CreateStyle());
        style->SetColor(clYellow);
        style->SetTextColor(clBlack);
        TFont font;
        // Naming the font and size keeps text measurements from depending on the default font of
        // the machine.
        font.SetName(QStringLiteral("DejaVu Sans"));
        font.SetSize(8);
        style->SetFont(&font);
        view->Styles()->SetBackground(style);
    }
    // Form belongs to the base, which is destroyed after this struct's own members. Resetting it
    // here takes the grid and view down while the style repository and the units they use are
    // still alive.
    ~RecordView() override { Form.reset(); }
    // Adds all records in one batch. The texts count from 0 in each call: addRecords(2) gives
    // "clip0.avi" with "0 MB" and "clip1.avi" with "1 MB", and a second call repeats them.
    void addRecords(int ACount)
    {
        TvlGridDataController* controller = view->DataController();
        view->BeginUpdate();
        for (int i = 0; i < ACount; ++i) {
            const int record = controller->AppendRecord();
            controller->SetValue(record, 0, Variant(QStringLiteral("clip%1.avi").arg(i)));
            controller->SetValue(record, 1, Variant(QStringLiteral("%1 MB").arg(i)));
        }
        view->EndUpdate();
    }
    void show()
    {
        Form->Show();
        QApplication::setActiveWindow(Form->Widget());
        // Laid out after the form is shown, so that the cells have their places before a test asks
        // for them.
        grid->LayoutChanged();
    }
    void focusSite()
    {
        show();
        site()->SetFocus();
        // A failed assertion leaves only this function. The test that called it runs on unless it
        // checks for the failure.
        ASSERT_TRUE(site()->Focused());
    }
    TvlGridSite* site() const { return view->ViewInfo()->Site(); }
    TestViewInfo* info() const { return view->Info(); }
    TvlCustomGridRecordsViewInfo* records() const { return info()->RecordsViewInfo(); }
    RowLayout* row(int AIndex) const { return static_cast<RowLayout*>(records()->GetItem(AIndex)); }
    // AIndex and AColumn are both used unchecked: the row must exist, and the column is counted
    // among the visible ones.
    TvlGridTableDataCellViewInfo* cell(int ARow, int AColumn) const { return row(ARow)->Cells[size_t(AColumn)].get(); }
    Log& editing() const { return view->TController()->Editing()->log; }
    // A press and a release on a cell as the site hands them on.
    bool press(TvlGridTableDataCellViewInfo* ACell, TMouseButton AButton = mbLeft, TShiftState AShift = {})
    {
        // The event goes to the cell that the hit test finds at the centre of ACell, which tests
        // the hit testing as well. It is handed straight to that cell and not sent as a window
        // message.
        auto hitTest = info()->GetHitTest(centre(ACell));
        if (hitTest->CellViewInfo() == nullptr) {
            ADD_FAILURE() << "no cell under the pointer, hit test " << hitTest->HitTestCode();
            return false;
        }
        return hitTest->CellViewInfo()->MouseDown(hitTest.get(), AButton, AShift);
    }
    bool release(TvlGridTableDataCellViewInfo* ACell, TMouseButton AButton = mbLeft, TShiftState AShift = {})
    {
        // A fresh hit test, because the press may have caused a new layout. ACell is read for its
        // bounds, so after such a layout the caller must pass the cell anew.
        auto hitTest = info()->GetHitTest(centre(ACell));
        if (hitTest->CellViewInfo() == nullptr) {
            ADD_FAILURE() << "no cell under the pointer, hit test " << hitTest->HitTestCode();
            return false;
        }
        return hitTest->CellViewInfo()->MouseUp(hitTest.get(), AButton, AShift);
    }
    static TPoint centre(const TvlCustomGridCellViewInfo* ACell)
    {
        // Halves are cut off: a cell from 60 to 120 across and 20 to 45 down gives the point 90,
        // 32.
        return TPoint{(ACell->Bounds.Left + ACell->Bounds.Right) / 2, (ACell->Bounds.Top + ACell->Bounds.Bottom) / 2};
    }

    // Stands before the repository so that it outlives it: members are destroyed from the last to
    // the first.
    GridTableUnits units;
    TvlStyleRepository repository{nullptr};
    TvlStyle* style = nullptr;
    TvlGrid* grid = nullptr;
    TestView* view = nullptr;
    std::vector<TvlGridColumn*> columns;
};

}  // namespace gridtest
