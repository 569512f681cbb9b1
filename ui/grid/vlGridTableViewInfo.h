// vlGridTableViewInfo.h - the table view's layout and painters: the column
// header row, the group-by box, the footer and the indicator along the
// edges, rows of data cells placed under their column headers, and the
// painter that draws every grid line of the rows in one pass and scrolls by
// moving window pixels.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "ui/grid/vlGridCustomTableViewInfo.h"
#include "ui/grid/vlGridTableView.h"

class TvlGridTableViewInfo;
class TvlGridRowsViewInfo;
class TvlCustomGridRowViewInfo;
class TvlGridDataRowViewInfo;
class TvlGridColumnContainerViewInfo;
class TvlGridHeaderViewInfo;
class TvlGridFooterViewInfo;
class TvlGridGroupByBoxViewInfo;
class TvlGridIndicatorViewInfo;
class TvlGridTablePainter;
class TvlGridColumnHeaderAreaViewInfo;
class TvlGridRowFootersViewInfo;

// ---- cache items -------------------------------------------------------------------------------

// Keeps a data row's preview height next to its row height.
class TvlGridTableViewInfoCacheItem : public TvlCustomGridTableViewInfoCacheItem {
public:
    using TvlCustomGridTableViewInfoCacheItem::TvlCustomGridTableViewInfoCacheItem;
    String ClassName() const override { return String::fromLatin1("TvlGridTableViewInfoCacheItem"); }
    int PreviewHeight() const { return FPreviewHeight; }
    bool IsPreviewHeightAssigned() const { return FIsPreviewHeightAssigned; }
    void SetPreviewHeight(int Value)
    {
        FPreviewHeight = Value;
        FIsPreviewHeightAssigned = true;
    }
    void UnassignValues(bool AKeepMaster) override;

private:
    int FPreviewHeight = 0;
    bool FIsPreviewHeightAssigned = false;
};

class TvlGridTableViewInfoCache : public TvlCustomGridTableViewInfoCache {
public:
    using TvlCustomGridTableViewInfoCache::TvlCustomGridTableViewInfoCache;
    String ClassName() const override { return String::fromLatin1("TvlGridTableViewInfoCache"); }

    TvlCustomGridViewInfoCacheItemClass GetItemClass(int AIndex) override;
};

// ---- column headers --------------------------------------------------------------------------

// A column's caption cell in the header row, a tile in the group-by box,
// or (as a footer cell) a summary under its column.
class TvlGridColumnHeaderViewInfo : public TvlCustomGridViewCellViewInfo {
public:
    TvlGridColumnHeaderViewInfo(TvlGridColumnContainerViewInfo* AContainer, TvlGridColumn* AColumn);
    String ClassName() const override { return String::fromLatin1("TvlGridColumnHeaderViewInfo"); }
    TvlGridColumn* Column() const { return FColumn; }
    TvlGridColumnContainerViewInfo* Container() const { return FContainer; }
    int ExtraLeft() const { return FExtraLeft; }
    int ExtraTop() const { return FExtraTop; }
    TvlBorders Neighbors;
    TRect TextArea;

    int CalculateHeight() override;
    int CalculateWidth() override;
    int GetCellHeight(int ATextHeight, const void* AParam) override;
    bool DoCustomDraw(TvlCanvas* ACanvas) override;
    bool HasCustomDraw() override;
    void DoCalculateParams() override;
    TAlignment GetAlignmentHorz() override;
    TvlAlignmentVert GetAlignmentVert() override;
    void GetVisibleArea(TRect& R) override;
    const TBitmap* GetBackgroundBitmap() override;
    TvlBorders GetBorders() override;
    int GetBorderWidth(TvlBorder ASide) override;
    TvlCanvas* GetCanvas() override;
    int GetHeight() override;
    int GetWidth() override;
    void GetBounds(TRect& R) override;
    TvlGridHitTestClass GetHitTestClass() override;
    void InitHitTest(TvlCustomGridHitTest* AHitTest) override;
    // The areas first in creation order (the sizing edge reaches into the
    // next header), then the header itself.
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P) override;
    // Gives a column hit test this header's column and container kind.
    void FillColumnHitTest(TvlCustomGridHitTest* AHitTest);
    TvlGridCellPainterClass GetPainterClass() override;
    bool UsesMouseStates() override;
    // A caption the header cuts shows whole in a hint, as the option says.
    bool HasHint() override;
    bool CalculateMultiLine() override;
    bool CalculateMultiLinePainting() override;
    bool ShowEndEllipsis() override;
    void GetText(String& S) override;
    void GetTextAreaBounds(TRect& R) override { R = TextArea; }
    void GetViewParams(TvlViewParams& AParams) override;
    void DoOffset(int DX, int DY) override;
    void SetWidth(int Value) override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    int GetBestFitWidth() override;

    virtual void CalculateTextArea();
    virtual void ComputeVisible(int ALeft, int AWidth);
    virtual bool CanPress() { return true; }
    // A left press makes the column the controller's pressed column and
    // tells the column's header-click handlers.
    bool MouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    virtual void CheckWidth(int& AWidth);
    virtual void GetCaption(String& S);
    virtual int HeaderBorderWidth(const TvlCustomLookAndFeelPainter* APainter);
    virtual int RealLeft();
    virtual bool IsPressed();
    virtual int GetMaxWidth();
    virtual int GetMinWidth();
    virtual bool ReservesFilterButtonSpace() { return false; }
    // Some area that takes room from the caption lies on ASide (left or
    // right); never for an empty caption.
    virtual bool HasAreaOnSide(TAlignment ASide);
    virtual bool ShowsFilterButton();
    virtual bool ShowsSizingEdge();
    virtual bool ShowsSortingMark();
    virtual bool ShowsGlyph();
    using TAreaClass = TvlGridCellViewInfoPtr<TvlGridColumnHeaderAreaViewInfo> (*)(TvlGridColumnHeaderViewInfo*);
    // The classes of the header's areas in creation order: sizing edge,
    // filter button, sorting mark, glyph, each when the header shows it.
    virtual void EnumAreaClasses(const std::function<void(TAreaClass)>& AProc);
    void AfterConstruction() override;
    void StateChanged(TvlGridCellMouseState APrevState) override;

    int AreaCount() const { return int(FAreas.size()); }
    TvlGridColumnHeaderAreaViewInfo* Areas(int AIndex) const { return FAreas.at(size_t(AIndex)).get(); }
    int RealWidth();
    bool IsFixed() const;
    bool InHeaderRow() const;
    void InitAutoWidthItem(TvlAutoWidthItem* AItem);
    TvlGridTableView* GridView() const;
    TvlGridTableViewInfo* TableViewInfo() const;

private:
    std::vector<TvlGridCellViewInfoPtr<TvlGridColumnHeaderAreaViewInfo>> FAreas;
    TvlGridColumnContainerViewInfo* FContainer;  // not owned: its owner
    TvlGridColumn* FColumn;                      // not owned
    int FExtraLeft = 0;
    int FExtraTop = 0;
    int FRealWidthCache = 0;
    int FWidthCache = -1;
};

// A small area inside a column header (sizing edge, filter button,
// sorting mark, glyph), packed against the header's edges from the outside
// in and taking its room off the caption.
class TvlGridColumnHeaderAreaViewInfo : public TvlCustomGridViewCellViewInfo {
public:
    explicit TvlGridColumnHeaderAreaViewInfo(TvlGridColumnHeaderViewInfo* AColumnHeader);
    String ClassName() const override { return String::fromLatin1("TvlGridColumnHeaderAreaViewInfo"); }
    TvlGridColumnHeaderViewInfo* ColumnHeader() const { return FColumnHeader; }
    TvlGridColumn* Column() const { return FColumnHeader->Column(); }
    TvlGridTableView* GridView() const { return FColumnHeader->GridView(); }

    // The header must track its mouse state, and recalculate when it
    // changes, for this area.
    virtual bool DependsOnHeaderState() { return false; }
    // The area cuts its room off the caption's.
    virtual bool TakesSpace() { return true; }
    // Placed inside the caption's rectangle (else inside the whole header).
    virtual bool UsesTextArea() { return true; }
    virtual void Place(const TRect& AHeaderBounds, TRect& ATextArea);
    // Width and height; a height of 0 takes the whole height.
    virtual TPoint AreaSize() = 0;

    int CalculateWidth() override { return AreaSize().X; }
    int CalculateHeight() override { return AreaSize().Y; }
    TvlAlignmentVert GetAlignmentVert() override { return vaCenter; }
    TvlCanvas* GetCanvas() override;
    int GetHeight() override { return CalculateHeight(); }
    int GetWidth() override { return CalculateWidth(); }
    TvlGridHitTestClass GetHitTestClass() override { return nullptr; }
    // Its hit test carries the header's column and container kind.
    bool IsOwnHitTest(const TvlCustomGridHitTest* AHitTest) override;
    void InitHitTest(TvlCustomGridHitTest* AHitTest) override;

private:
    TvlGridColumnHeaderViewInfo* FColumnHeader;  // not owned: its owner
};

// The 8-pixel strip straddling the header's right edge where dragging
// sizes the column; not painted.
class TvlGridColumnHeaderHorzSizingEdgeViewInfo : public TvlGridColumnHeaderAreaViewInfo {
public:
    using TvlGridColumnHeaderAreaViewInfo::TvlGridColumnHeaderAreaViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnHeaderHorzSizingEdgeViewInfo"); }
    TPoint AreaSize() override { return TPoint{8, 0}; }
    TAlignment GetAlignmentHorz() override { return taRightJustify; }
    bool TakesSpace() override { return false; }
    bool UsesTextArea() override { return false; }
    TvlGridCellPainterClass GetPainterClass() override { return nullptr; }
    TvlGridHitTestClass GetHitTestClass() override;
    void Place(const TRect& AHeaderBounds, TRect& ATextArea) override;
    // A double click of the left button applies the column's best fit.
    bool MouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
};

class TvlGridColumnHeaderFilterButtonViewInfo : public TvlGridColumnHeaderAreaViewInfo, public IvlGridFilterPopupOwner {
public:
    using TvlGridColumnHeaderAreaViewInfo::TvlGridColumnHeaderAreaViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnHeaderFilterButtonViewInfo"); }
    TPoint AreaSize() override;
    TAlignment GetAlignmentHorz() override { return taRightJustify; }
    bool GetVisible() override;
    bool DependsOnHeaderState() override { return !AlwaysShown(); }
    bool TakesSpace() override;
    bool CheckHotTrackAfterCalculate() override { return true; }
    TvlGridCellPainterClass GetPainterClass() override;
    // None at design time, where a press selects the column.
    TvlGridHitTestClass GetHitTestClass() override;
    void GetOwnerBounds(TRect& R) override;
    bool MouseMove(TvlCustomGridHitTest* AHitTest, TShiftState AShift) override;
    void StateChanged(TvlGridCellMouseState APrevState) override;
    virtual bool AlwaysShown();
    // The view's filter drop-down; it stays open while the layout is made
    // again, and the new button of the same column in the same container
    // takes it over.
    TvlCustomGridPopup* GetPopup() override;
    bool IsPopupOwner() override;
    bool ClosePopupWhenNilOwner() override { return false; }
    void ShowPopup() override;
    bool PopupHasNoOwner() override;
    TvlCustomGridTableItem* GetItem() override;
};

class TvlGridColumnHeaderSortingMarkViewInfo : public TvlGridColumnHeaderAreaViewInfo {
public:
    using TvlGridColumnHeaderAreaViewInfo::TvlGridColumnHeaderAreaViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnHeaderSortingMarkViewInfo"); }
    TPoint AreaSize() override;
    TAlignment GetAlignmentHorz() override { return taRightJustify; }
    TvlGridCellPainterClass GetPainterClass() override;
};

class TvlGridColumnHeaderGlyphViewInfo : public TvlGridColumnHeaderAreaViewInfo {
public:
    using TvlGridColumnHeaderAreaViewInfo::TvlGridColumnHeaderAreaViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnHeaderGlyphViewInfo"); }
    TPoint AreaSize() override;
    TAlignment GetAlignmentHorz() override;
    TvlAlignmentVert GetAlignmentVert() override;
    TvlGridCellPainterClass GetPainterClass() override;
};

class TvlGridColumnHeaderAreaPainter : public TvlCustomGridCellPainter {
public:
    using TvlCustomGridCellPainter::TvlCustomGridCellPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnHeaderAreaPainter"); }
    TvlGridColumnHeaderAreaViewInfo* ViewInfo() const;
    bool NeedsExcludeFromClipping() override { return true; }
};

class TvlGridColumnHeaderSortingMarkPainter : public TvlGridColumnHeaderAreaPainter {
public:
    using TvlGridColumnHeaderAreaPainter::TvlGridColumnHeaderAreaPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnHeaderSortingMarkPainter"); }
    void Paint() override;
};

class TvlGridColumnHeaderFilterButtonPainter : public TvlGridColumnHeaderAreaPainter {
public:
    using TvlGridColumnHeaderAreaPainter::TvlGridColumnHeaderAreaPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnHeaderFilterButtonPainter"); }
    void Paint() override;
};

class TvlGridColumnHeaderGlyphPainter : public TvlGridColumnHeaderAreaPainter {
public:
    using TvlGridColumnHeaderAreaPainter::TvlGridColumnHeaderAreaPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnHeaderGlyphPainter"); }
    void Paint() override;
};

// Draws a header through the look-and-feel painter with the header row's
// bitmap as background, and the pressed look only on the header's own
// canvas.
class TvlGridColumnHeaderPainter : public TvlCustomGridCellPainter {
public:
    using TvlCustomGridCellPainter::TvlCustomGridCellPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnHeaderPainter"); }
    TvlGridColumnHeaderViewInfo* ViewInfo() const;
    void DrawBorders() override {}
    void DrawContent() override;
    bool NeedsExcludeFromClipping() override { return true; }
    void Paint() override;
    virtual void DrawAreas();
    virtual void DrawPressed();
};

// ---- column containers -------------------------------------------------------------------------

// A part holding one column header per column it shows, made on first use.
class TvlGridColumnContainerViewInfo : public TvlCustomGridPartViewInfo {
public:
    enum { ckHeader = 2, ckGroupByBox = 3, ckFooter = 4 };
    explicit TvlGridColumnContainerViewInfo(TvlGridTableViewInfo* AGridViewInfo);
    ~TvlGridColumnContainerViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnContainerViewInfo"); }

    TvlGridCellPainterClass GetPainterClass() override;
    void DoOffset(int DX, int DY) override;
    void BeforeRecalculation() override;
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P) override;
    TvlGridHitTestClass GetHitTestClass() override { return nullptr; }
    void InitHitTest(TvlCustomGridHitTest* AHitTest) override;

    virtual TvlGridCellViewInfoPtr<TvlGridColumnHeaderViewInfo> CreateItem(int AIndex);
    virtual void CreateItems();
    virtual void FreeItems();
    virtual TvlGridColumn* GetColumn(int AIndex) = 0;
    virtual int ItemCount() = 0;
    virtual int CalculateItemHeight();
    virtual bool ItemsMultiLine() { return false; }
    virtual int GetItemMinWidth(TvlGridColumn* AColumn);
    virtual TvlBorders GetItemNeighbors(TvlGridColumn* AColumn) { (void)AColumn; return TvlBorders(); }
    virtual int GetItemWidth(TvlGridColumn* AColumn);
    virtual void GetItemVisibleArea(TvlGridColumnHeaderViewInfo* AItem, TRect& R);
    virtual bool ItemMultiLinePainting(TvlGridColumnHeaderViewInfo* AItem) { (void)AItem; return false; }
    virtual void GetItemsAreaBounds(TRect& R) { R = Bounds; }
    virtual int Kind() = 0;
    virtual void GetZoneBounds(TRect& R);
    // The insertion index a dragged header would get at P; -1 for none.
    virtual int GetZone(const TPoint& P);

    int Count() { return ItemCount(); }
    TvlGridColumnHeaderViewInfo* Items(int AIndex);
    int ItemHeight();
    int ColumnIndent(TvlGridColumn* AColumn);
    TvlGridTableView* GridView() const;
    TvlGridTableViewInfo* TableViewInfo() const;

private:
    int FItemHeightCache = -1;
    bool FItemsCreated = false;
    std::vector<TvlGridCellViewInfoPtr<TvlGridColumnHeaderViewInfo>> FItems;
};

// Draws the container's headers, then its background in the gaps (or the
// other way round, as the look-and-feel painter asks).
class TvlGridColumnContainerPainter : public TvlCustomGridPartPainter {
public:
    using TvlCustomGridPartPainter::TvlCustomGridPartPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnContainerPainter"); }
    TvlGridColumnContainerViewInfo* ViewInfo() const;
    void DrawContent() override;
    bool NeedsExcludeFromClipping() override { return true; }
    virtual void DrawItems();
    virtual bool DrawItemsFirst() { return true; }
};

class TvlGridHeaderViewInfo;

// What differs between header rows of different table views: the height.
class TvlGridHeaderViewInfoSpecific : public TObject {
public:
    explicit TvlGridHeaderViewInfoSpecific(TvlGridHeaderViewInfo* AContainer) : FContainer(AContainer) {}
    String ClassName() const override { return String::fromLatin1("TvlGridHeaderViewInfoSpecific"); }
    TvlGridHeaderViewInfo* Container() const { return FContainer; }
    virtual int GetItemHeight();
    virtual int GetHeight() { return GetItemHeight(); }

private:
    TvlGridHeaderViewInfo* FContainer;  // not owned: its owner
};

using TvlGridHeaderViewInfoSpecificClass = TvlGridClass<TvlGridHeaderViewInfoSpecific, TvlGridHeaderViewInfo*>;

// The header row: one header per visible column, edge to edge; with
// ColumnAutoWidth the headers share the client width. Hidden, it is still
// laid out so that the data cells get their widths.
class TvlGridHeaderViewInfo : public TvlGridColumnContainerViewInfo {
public:
    explicit TvlGridHeaderViewInfo(TvlGridTableViewInfo* AGridViewInfo);
    ~TvlGridHeaderViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridHeaderViewInfo"); }
    TvlGridHeaderViewInfoSpecific* Specific() const { return FSpecific.get(); }

    TvlGridColumn* GetColumn(int AIndex) override;
    int ItemCount() override;
    int CalculateItemHeight() override;
    bool ItemsMultiLine() override;
    bool ItemMultiLinePainting(TvlGridColumnHeaderViewInfo* AItem) override;
    TvlBorders GetItemNeighbors(TvlGridColumn* AColumn) override;
    int Kind() override { return ckHeader; }
    TvlGridHitTestClass GetHitTestClass() override;
    void GetZoneBounds(TRect& R) override;
    int CalculateHeight() override;
    int CalculateWidth() override;
    int GetWidth() override;
    TvlGridPartAlignment PartAlignment() override { return gpaTop; }
    bool IsFullWidth() override { return false; }
    bool MovesWithHorzScroll() override { return true; }
    TvlGridCellPainterClass GetPainterClass() override;
    void GetViewParams(TvlViewParams& AParams) override;
    bool GetVisible() override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    void CalculateWhenVisible() override;
    void CalculateWhenHidden() override;
    void DoOffset(int DX, int DY) override;

    virtual void ComputeAutoWidths();
    virtual void CheckAutoWidths();
    virtual void PlaceItems();
    virtual bool IsAutoWidth();
    // Tiles the view's header bitmap over R; false without one.
    virtual bool DrawHeaderBitmap(TvlCanvas* ACanvas, const TRect& R);
    virtual const TBitmap* HeaderBitmap();
    virtual bool CalculatesWhenHidden() { return true; }
    virtual bool HasFixedHeight();
    // Turns the headers' widths into the columns' stored widths.
    void StoreWidthsInColumns();

private:
    std::unique_ptr<TvlGridHeaderViewInfoSpecific> FSpecific;
};

class TvlGridHeaderPainter : public TvlGridColumnContainerPainter {
public:
    using TvlGridColumnContainerPainter::TvlGridColumnContainerPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridHeaderPainter"); }
    bool DrawItemsFirst() override;
};

// A grouping column's tile in the group-by box: as wide as its caption.
class TvlGridGroupByBoxColumnHeaderViewInfo : public TvlGridColumnHeaderViewInfo {
public:
    using TvlGridColumnHeaderViewInfo::TvlGridColumnHeaderViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridGroupByBoxColumnHeaderViewInfo"); }
    int CalculateHeight() override;
    void GetCaption(String& S) override;
    bool ReservesFilterButtonSpace() override;
};

// The band at the top that holds the grouping columns as a staircase of
// tiles, or the hint text while nothing is grouped.
class TvlGridGroupByBoxViewInfo : public TvlGridColumnContainerViewInfo {
public:
    using TvlGridColumnContainerViewInfo::TvlGridColumnContainerViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridGroupByBoxViewInfo"); }
    bool MeasuringWidths() const { return FMeasuringWidths; }

    TvlGridColumn* GetColumn(int AIndex) override;
    int ItemCount() override;
    TvlGridCellViewInfoPtr<TvlGridColumnHeaderViewInfo> CreateItem(int AIndex) override;
    int CalculateItemHeight() override;
    int GetItemWidth(TvlGridColumn* AColumn) override;
    void GetItemVisibleArea(TvlGridColumnHeaderViewInfo* AItem, TRect& R) override { (void)AItem; R = TRect(); }
    int Kind() override { return ckGroupByBox; }
    TvlGridHitTestClass GetHitTestClass() override;
    int CalculateHeight() override;
    int CalculateWidth() override;
    TvlGridPartAlignment PartAlignment() override { return gpaTop; }
    bool IsFullWidth() override { return true; }
    bool MovesWithHorzScroll() override { return false; }
    TvlAlignmentVert GetAlignmentVert() override { return vaCenter; }
    const TBitmap* GetBackgroundBitmap() override;
    TvlGridCellPainterClass GetPainterClass() override;
    void GetText(String& S) override;
    void GetTextAreaBounds(TRect& R) override;
    void GetViewParams(TvlViewParams& AParams) override;
    bool GetVisible() override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;

    int ItemStep() { return ItemHeight() / 2; }
    // The piece of the line from under tile AIndex to the next tile.
    void ConnectorRect(int AIndex, bool AHorizontal, TRect& R);

private:
    bool FMeasuringWidths = false;
};

class TvlGridGroupByBoxPainter : public TvlGridColumnContainerPainter {
public:
    using TvlGridColumnContainerPainter::TvlGridColumnContainerPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridGroupByBoxPainter"); }
    TvlGridGroupByBoxViewInfo* ViewInfo() const;
    void DrawBackgroundRect(const TRect& R) override;
    void DrawContent() override;
    bool DrawItemsFirst() override;
};

// ---- footer ------------------------------------------------------------------------------------

// One footer summary's cell under its column.
class TvlGridFooterCellViewInfo : public TvlGridColumnHeaderViewInfo {
public:
    TvlGridFooterCellViewInfo(TvlGridColumnContainerViewInfo* AContainer, TvlDataSummaryItem* ASummaryItem);
    String ClassName() const override { return String::fromLatin1("TvlGridFooterCellViewInfo"); }
    TvlDataSummaryItem* SummaryItem() const { return FSummaryItem; }
    TvlGridFooterViewInfo* Footer() const;

    void AfterCalculateBounds(TRect& R) override;
    bool CanPress() override { return false; }
    bool IsPressed() override { return false; }
    void EnumAreaClasses(const std::function<void(TAreaClass)>& AProc) override { (void)AProc; }
    TvlBorders GetBorders() override { return vlBordersAll; }
    int HeaderBorderWidth(const TvlCustomLookAndFeelPainter* APainter) override;
    TAlignment GetAlignmentHorz() override;
    const TBitmap* GetBackgroundBitmap() override;
    TvlGridCellPainterClass GetPainterClass() override;
    TvlGridHitTestClass GetHitTestClass() override;
    void InitHitTest(TvlCustomGridHitTest* AHitTest) override;
    bool ShowsSizingEdge() override { return false; }
    void GetText(String& S) override;
    void GetViewParams(TvlViewParams& AParams) override;
    bool DoCustomDraw(TvlCanvas* ACanvas) override;
    bool HasCustomDraw() override;
    int GetBestFitWidth() override;

private:
    TvlDataSummaryItem* FSummaryItem;  // not owned
};

class TvlGridFooterCellPainter : public TvlGridColumnHeaderPainter {
public:
    using TvlGridColumnHeaderPainter::TvlGridColumnHeaderPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridFooterCellPainter"); }
    void DrawContent() override;
};

// Where the footer's summaries come from: the data controller's footer
// summary items with their texts.
class IvlGridFooterSummarySource {
public:
    virtual ~IvlGridFooterSummarySource() = default;
    virtual int Count() const = 0;
    virtual TvlDataSummaryItem* Items(int AIndex) const = 0;
    // The item's column, when it is a footer summary of a column.
    virtual TvlGridColumn* ColumnOf(TvlDataSummaryItem* AItem) const = 0;
    virtual bool IsFooterItem(TvlDataSummaryItem* AItem) const = 0;
    // May raise: a formatting error.
    virtual String FooterText(TvlDataSummaryItem* AItem) const = 0;
};

// The strip at the bottom with the footer summaries under their columns,
// several stacked per column with FooterMultiSummaries.
class TvlGridFooterViewInfo : public TvlGridHeaderViewInfo {
public:
    explicit TvlGridFooterViewInfo(TvlGridTableViewInfo* AGridViewInfo);
    String ClassName() const override { return String::fromLatin1("TvlGridFooterViewInfo"); }

    void CreateItems() override;
    void FreeItems() override;
    TvlGridCellViewInfoPtr<TvlGridColumnHeaderViewInfo> CreateItem(int AIndex) override;
    TvlGridColumn* GetColumn(int AIndex) override;
    int ItemCount() override;
    int CalculateHeight() override;
    int CalculateItemHeight() override;
    bool ItemsMultiLine() override;
    bool ItemMultiLinePainting(TvlGridColumnHeaderViewInfo* AItem) override { (void)AItem; return false; }
    void PlaceItems() override;
    int GetItemWidth(TvlGridColumn* AColumn) override;
    void GetItemsAreaBounds(TRect& R) override;
    void DoOffset(int DX, int DY) override;
    void GetPartBounds(TRect& R) override;
    TvlGridPartAlignment PartAlignment() override { return gpaBottom; }
    bool IsAutoWidth() override { return false; }
    bool CalculatesWhenHidden() override { return false; }
    bool HasFixedHeight() override { return false; }
    const TBitmap* GetBackgroundBitmap() override;
    TvlBorders GetBorders() override;
    int GetBorderWidth(TvlBorder ASide) override;
    int Kind() override { return ckFooter; }
    TvlGridHitTestClass GetHitTestClass() override;
    // A cell first; on the footer under a column without a cell, a cell hit
    // test for that column without a summary.
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P) override;
    TvlGridCellPainterClass GetPainterClass() override;
    void GetViewParams(TvlViewParams& AParams) override;
    bool GetVisible() override;

    virtual void PlaceCell(int AIndex);
    virtual int CalculateRowCount();
    virtual void BandRect(TRect& R);
    virtual int CellHeight(TvlGridColumn* AColumn);
    virtual int CellLeft(TvlGridColumn* AColumn);
    virtual int IndexInColumn(int AIndex);
    virtual int ColumnTop(TvlGridColumn* AColumn);
    virtual int CellTop(int AIndex);
    virtual void SeparatorRect(TRect& R);
    virtual int SeparatorSize();
    virtual bool HasSeparator() { return true; }
    virtual bool IsCellShown(int AIndex);
    virtual bool ShowsMultiSummaries();
    virtual int ColumnBestFitWidth(TvlGridColumn* AColumn);
    // The class of the hit test on a cell, also away from any cell.
    virtual TvlGridHitTestClass CellHitTestClass();

    bool IsMultiRow() { return RowCount() > 1; }
    int RowCount();
    int RowHeight() { return ItemHeight(); }
    void ColumnBand(TvlGridColumn* AColumn, TRect& R);
    // The column of the footer cell at P, also under a column without a
    // summary; nullptr off the footer.
    TvlGridColumn* ColumnAt(const TPoint& P);
    virtual IvlGridFooterSummarySource* SummarySource() const;
    const std::vector<TvlDataSummaryItem*>& SummaryItems() const { return FSummaryItems; }

private:
    int FRowCountCache = 0;
    std::vector<TvlDataSummaryItem*> FSummaryItems;  // not owned
    bool FSummaryItemsListed = false;  // an empty list is listed too
};

class TvlGridFooterPainter : public TvlGridColumnContainerPainter {
public:
    using TvlGridColumnContainerPainter::TvlGridColumnContainerPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridFooterPainter"); }
    TvlGridFooterViewInfo* ViewInfo() const;
    // The whole band below the separator: a look whose frame leaves out
    // some sides shows the background there.
    void DrawBackground() override;
    void DrawBackgroundRect(const TRect& R) override;
    void DrawBorders() override;
    bool DrawItemsFirst() override;
    virtual void DrawSeparator();
};

// ---- indicator ----------------------------------------------------------------------------------

class TvlCustomGridIndicatorItemViewInfo : public TvlCustomGridViewCellViewInfo {
public:
    explicit TvlCustomGridIndicatorItemViewInfo(TvlGridIndicatorViewInfo* AIndicator);
    String ClassName() const override { return String::fromLatin1("TvlCustomGridIndicatorItemViewInfo"); }
    TvlGridIndicatorViewInfo* Indicator() const { return FIndicator; }
    int CalculateWidth() override;
    int CalculateHeight() override { return 0; }
    bool DoCustomDraw(TvlCanvas* ACanvas) override;
    bool HasCustomDraw() override;
    TvlCanvas* GetCanvas() override;
    TvlGridHitTestClass GetHitTestClass() override;
    TvlGridCellPainterClass GetPainterClass() override;
    void GetViewParams(TvlViewParams& AParams) override;
    TvlGridTableView* GridView() const;

private:
    TvlGridIndicatorViewInfo* FIndicator;  // not owned: its owner
};

// Beside the header row.
class TvlGridIndicatorHeaderItemViewInfo : public TvlCustomGridIndicatorItemViewInfo {
public:
    using TvlCustomGridIndicatorItemViewInfo::TvlCustomGridIndicatorItemViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridIndicatorHeaderItemViewInfo"); }
    bool UsesMouseStates() override { return ShowsQuickCustomization(); }
    // The text is never drawn in the item: it is the hint that tells what a
    // press does, shown under the item whenever the pointer is on it.
    bool HasHint() override { return ShowsQuickCustomization(); }
    void GetHintTextAreaBounds(TRect& R) override { R = Bounds; }
    void GetHintTextRect(const TPoint& P, TRect& R) override;
    bool IsHintForText() override { return false; }
    bool IsHintMultiLine() override { return false; }
    void GetText(String& S) override;
    void GetViewParams(TvlViewParams& AParams) override;
    TvlGridCellPainterClass GetPainterClass() override;
    TvlGridHitTestClass GetHitTestClass() override;
    virtual bool ShowsQuickCustomization();
    // The controller's column customization popup (none while quick
    // customization is off); it survives the layout being made again.
    TvlCustomGridPopup* GetPopup() override;
    bool IsPopupOwner() override;
    bool ClosePopupWhenNilOwner() override { return false; }
};

// Beside a row: the row's state as an image, and the row sizing edge.
class TvlGridIndicatorRowItemViewInfo : public TvlCustomGridIndicatorItemViewInfo {
public:
    using TvlCustomGridIndicatorItemViewInfo::TvlCustomGridIndicatorItemViewInfo;
    ~TvlGridIndicatorRowItemViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridIndicatorRowItemViewInfo"); }
    TvlCustomGridRowViewInfo* Row = nullptr;  // not owned: it holds this item
    const TBitmap* GetBackgroundBitmap() override;
    TvlGridCellPainterClass GetPainterClass() override;
    TvlGridHitTestClass GetHitTestClass() override;
    void InitHitTest(TvlCustomGridHitTest* AHitTest) override;
    // The row's sizing edge first, then the item.
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P) override;
    virtual TvlIndicatorKind IndicatorKind();
    virtual void SizingEdgeRect(TRect& R);
    // The row sizing edge is at P.
    bool IsSizingEdgeAt(const TPoint& P);
    TvlCustomGridRecord* RowRecord() const;
    // A press beside the row focuses the row as a press on the row does; a
    // double click on its sizing edge gives the rows their automatic height.
    bool MouseDown(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
};

// Beside the footer.
class TvlGridIndicatorFooterItemViewInfo : public TvlCustomGridIndicatorItemViewInfo {
public:
    using TvlCustomGridIndicatorItemViewInfo::TvlCustomGridIndicatorItemViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridIndicatorFooterItemViewInfo"); }
    const TBitmap* GetBackgroundBitmap() override;
    TvlBorders GetBorders() override;
    int GetBorderWidth(TvlBorder ASide) override;
    TvlGridCellPainterClass GetPainterClass() override;
    virtual void BandRect(TRect& R);
    virtual void SeparatorRect(TRect& R);
    int SeparatorSize();
    bool HasSeparator();
};

// The column left of the rows with one item per shown row, one beside the
// header row and one beside the footer.
class TvlGridIndicatorViewInfo : public TvlCustomGridViewCellViewInfo {
public:
    explicit TvlGridIndicatorViewInfo(TvlGridTableViewInfo* AGridViewInfo);
    ~TvlGridIndicatorViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridIndicatorViewInfo"); }

    int CalculateHeight() override;
    int CalculateWidth() override;
    int GetWidth() override { return CalculateWidth(); }
    bool GetVisible() override;
    const TBitmap* GetBackgroundBitmap() override;
    TvlCanvas* GetCanvas() override;
    void GetViewParams(TvlViewParams& AParams) override;
    TvlGridHitTestClass GetHitTestClass() override;
    TvlGridCellPainterClass GetPainterClass() override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P) override;

    virtual bool ShowsQuickCustomization();

    int Count() const { return int(FItems.size()); }
    TvlCustomGridIndicatorItemViewInfo* Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    template <class T>
    T* AddItem()
    {
        FItems.push_back(vlGridCreateCell<T>(this));
        return static_cast<T*>(FItems.back().get());
    }
    TvlCustomGridIndicatorItemViewInfo* AddItemAt(int ATop, int AHeight, TvlCustomGridIndicatorItemViewInfo* AItem);
    TvlGridIndicatorRowItemViewInfo* AddRowItem(TvlCustomGridRowViewInfo* ARow);
    void PlaceRowItem(TvlCustomGridRowViewInfo* ARow, TvlGridIndicatorRowItemViewInfo* AItem);
    // An item that goes leaves the list.
    void RemoveItem(TvlCustomGridIndicatorItemViewInfo* AItem);
    void RowItemRect(TvlCustomGridRecord* ARecord, TRect& R);
    TvlGridTableView* GridView() const;
    TvlGridTableViewInfo* TableViewInfo() const;

private:
    std::vector<TvlGridCellViewInfoPtr<TvlCustomGridIndicatorItemViewInfo>> FItems;
};

class TvlCustomGridIndicatorItemPainter : public TvlCustomGridCellPainter {
public:
    using TvlCustomGridCellPainter::TvlCustomGridCellPainter;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridIndicatorItemPainter"); }
    bool NeedsExcludeFromClipping() override { return true; }
};

class TvlGridIndicatorHeaderItemPainter : public TvlCustomGridIndicatorItemPainter {
public:
    using TvlCustomGridIndicatorItemPainter::TvlCustomGridIndicatorItemPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridIndicatorHeaderItemPainter"); }
    void DrawContent() override;
    void DrawBorders() override {}
};

class TvlGridIndicatorRowItemPainter : public TvlCustomGridIndicatorItemPainter {
public:
    using TvlCustomGridIndicatorItemPainter::TvlCustomGridIndicatorItemPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridIndicatorRowItemPainter"); }
    void DrawContent() override;
};

class TvlGridIndicatorFooterItemPainter : public TvlCustomGridIndicatorItemPainter {
public:
    using TvlCustomGridIndicatorItemPainter::TvlCustomGridIndicatorItemPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridIndicatorFooterItemPainter"); }
    void DrawBorders() override;
    void DrawContent() override;
};

class TvlGridIndicatorPainter : public TvlCustomGridCellPainter {
public:
    using TvlCustomGridCellPainter::TvlCustomGridCellPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridIndicatorPainter"); }
    TvlGridIndicatorViewInfo* ViewInfo() const;
    void DrawContent() override;
    bool NeedsExcludeFromClipping() override { return true; }
    virtual void DrawItems();
};

// ---- rows and cells ------------------------------------------------------------------------------

// A non-data cell of a row: its borders are the grid lines.
class TvlGridCellViewInfo : public TvlGridTableCellViewInfo {
public:
    using TvlGridTableCellViewInfo::TvlGridTableCellViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridCellViewInfo"); }
    TColor GetBorderColor(TvlBorder ASide) override;
    int GetBorderWidth(TvlBorder ASide) override;
    void GetViewParams(TvlViewParams& AParams) override;
    TvlCustomGridRowViewInfo* OwnerRow() const;
    TvlGridLines LineMode() const;
};

// A data cell under its column header.
class TvlGridDataCellViewInfo : public TvlGridTableDataCellViewInfo {
public:
    TvlGridDataCellViewInfo(TvlGridDataRowViewInfo* ARow, TvlGridColumn* AColumn);
    ~TvlGridDataCellViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridDataCellViewInfo"); }
    bool IsCovered = false;
    bool IsMergeHead = false;
    TvlGridDataCellViewInfo* MergeHead = nullptr;  // not owned
    std::vector<TvlGridDataCellViewInfo*> CoveredCells;  // cells not owned
    TRect OwnBounds;
    int OwnHeight = 0;

    int CalculateWidth() override;
    TColor GetBorderColor(TvlBorder ASide) override;
    int GetBorderWidth(TvlBorder ASide) override;
    TvlBorders GetBorders() override;
    TvlGridCellPainterClass GetPainterClass() override;
    bool GetVisible() override;
    bool GetVisibleForHitTest() override { return TvlGridTableDataCellViewInfo::GetVisible(); }
    bool HasHitTestPoint(const TPoint& P) override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    void DoOffset(int DX, int DY) override;
    void Paint(TvlCanvas* ACanvas = nullptr) override;
    bool IsFocusedCell() override;
    // A tall merged cell is drawn selected when a row it covers is.
    bool CalculateSelected() override;
    // A covered cell hands the pointer to the cell drawn over it.
    bool MouseMove(TvlCustomGridHitTest* AHitTest, TShiftState AShift) override;

    virtual void FindMergedCells();
    virtual void ClearMerge();
    virtual bool MayBeCovered();
    virtual bool MayCover();
    TvlGridDataRowViewInfo* OwnerRow() const;
    TvlGridColumn* Column() const;

private:
    bool FMerging = false;
};

// The preview section of a data row: one column's long text across the
// row, above or below the cells.
class TvlGridPreviewCellViewInfo : public TvlGridDataCellViewInfo {
public:
    using TvlGridDataCellViewInfo::TvlGridDataCellViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridPreviewCellViewInfo"); }
    int CalculateHeight() override;
    int CalculateWidth() override;
    bool CalculateMultiLine() override { return true; }
    bool IsAutoHeight() override;
    int GetMaxLineCount() override;
    const TBitmap* GetBackgroundBitmap() override;
    TvlBorders GetBorders() override;
    void GetEditContentOffset(TRect& R) override;
    void GetTextAreaBounds(TRect& R) override;
    bool MayCover() override { return false; }
    TvlGridHitTestClass GetHitTestClass() override;
};

// Stands for the empty cells of a row in a view without visible columns.
class TvlGridDataRowCellsAreaViewInfo : public TvlGridCellViewInfo {
public:
    explicit TvlGridDataRowCellsAreaViewInfo(TvlGridDataRowViewInfo* ARow);
    String ClassName() const override { return String::fromLatin1("TvlGridDataRowCellsAreaViewInfo"); }
    int CalculateHeight() override { return 0; }
    int CalculateWidth() override { return 0; }
    bool CanBeSelected() override { return true; }
    TvlBorders GetBorders() override;
    virtual bool CalculateVisible();
    virtual bool KeepsBottomLine();
    virtual bool RowIsTransparent();
};

// The row of a table: level indents, the data area, then its group
// footers, separator and closing grid line.
class TvlCustomGridRowViewInfo : public TvlCustomGridRecordViewInfo {
public:
    TvlCustomGridRowViewInfo(TvlCustomGridRecordsViewInfo* ARecordsViewInfo, TvlCustomGridRecord* ARecord);
    ~TvlCustomGridRowViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridRowViewInfo"); }
    TvlGridIndicatorRowItemViewInfo* IndicatorCell = nullptr;  // owned by the indicator

    int CalculateHeight() override;
    int CalculateWidth() override { return 0; }
    int GetContentWidth() override;
    int GetWidth() override;
    bool GetVisible() override;
    void PlaceExpandButton(TRect& R) override;
    void BitmapRect(TRect& R) override;
    void FocusFrameRect(TRect& R) override;
    bool CellUsesRowBitmap(TvlGridTableCellViewInfo* ACell) override;
    bool HandleClick(TvlCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    void InvalidationRect(TvlCustomGridTableItem* AItem, TRect& R) override;
    void DoOffset(int DX, int DY) override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    TvlGridCellPainterClass GetPainterClass() override;
    // The row; in the indent of a nested row, its level indent instead.
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P) override;

    virtual bool AllowsSizing() { return false; }
    virtual void ClampHeight(int& AHeight);
    virtual int DataPartHeight() { return DataAreaHeight(); }
    virtual int BottomPartHeight();
    virtual int BandLeft();
    virtual int DataAreaHeight();
    virtual int BandLeftBound() { return BandLeft(); }
    virtual int BandWidth() { return GetContentWidth(); }
    virtual void ClosingLineRect(TRect& R);
    virtual int FullHeight() { return GetHeight(); }
    // The row is shown whole at its height: nothing of it is cut.
    virtual bool ShowsFullHeight() { return GetHeight() == FullHeight(); }
    virtual int NonDataHeight();
    virtual void SeparatorRect(TRect& R);
    virtual TColor SeparatorColour();
    virtual int SeparatorSize();
    virtual bool ShowsSeparator() { return true; }
    virtual bool NeedsClosingLine();
    virtual void ApplySizingHeight(int AHeight) = 0;
    // Whether the group footer AIndex (0 for the innermost group) shows below.
    virtual bool ShowsFooterAt(int AIndex);
    virtual bool MayShowFooters() { return true; }
    void BeforeRecalculation() override;
    // The row's group footers, made on first use.
    TvlGridRowFootersViewInfo* FootersLayout();
    // The footers were made (the row was laid out with them).
    bool HasFootersLayout() const { return FFootersLayout != nullptr; }
    void RenewFooters();

    void IndentRect(int AIndex, TRect& R);
    void IndentFillRect(int AIndex, const TRect& R, TRect& R2);
    void IndentVertLineRect(int AIndex, const TRect& R, TRect& R2);
    void IndentHorzLineRect(int AIndex, const TRect& R, TRect& R2);
    int ShownLevel();
    TvlGridRowsViewInfo* RowsViewInfo() const;
    TvlGridTableViewInfo* TableViewInfo() const;
    TvlGridTableView* TableView() const;
    // How many groups end with this row's record.
    int EndingGroupCount();

private:
    // The top of the footer that closes the indent of level AIndex; false without one.
    bool footerTopOf(int AIndex, int& ATop);
    std::unique_ptr<TvlGridRowFootersViewInfo> FFootersLayout;
};

// A data row: one cell per visible column under its header.
class TvlGridDataRowViewInfo : public TvlCustomGridRowViewInfo {
public:
    TvlGridDataRowViewInfo(TvlCustomGridRecordsViewInfo* ARecordsViewInfo, TvlCustomGridRecord* ARecord);
    ~TvlGridDataRowViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridDataRowViewInfo"); }
    int CellBandHeight = 0;
    TRect BandRect;
    TvlGridDataRowCellsAreaViewInfo* BandCell() const { return FBandCell.get(); }

    int CalculateHeight() override;
    int DataPartHeight() override;
    bool AllowsSizing() override;
    void ClampHeight(int& AHeight) override;
    void ApplySizingHeight(int AHeight) override;
    void DoOffset(int DX, int DY) override;
    void BeforeRecalculation() override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P) override;
    TvlGridTableDataCellViewInfo* GetCellViewInfoByItem(TvlCustomGridTableItem* AItem) override;
    void CellInvalidationRect(TvlCustomGridTableItem* AItem, TRect& R) override;
    void InvalidationRect(TvlCustomGridTableItem* AItem, TRect& R) override;
    void GetPaintBounds(TRect& R) override;
    TvlGridCellPainterClass GetPainterClass() override;

    virtual void PlaceCell(int AIndex);
    virtual int CellHeightAt(int AIndex);
    virtual int ComputeCellHeight();
    virtual int CellLeftAt(int AIndex);
    virtual int CellTopAt(int AIndex);
    virtual void ComputeBandRect(TRect& R);
    virtual int CellWidthAt(int AIndex);
    virtual bool ShowsPreview();
    // 0 without a preview.
    int PreviewHeight();
    TvlGridPreviewCellViewInfo* PreviewCell() const { return FPreviewCell.get(); }
    virtual bool IsCellShown(int AIndex);
    virtual bool FollowsCellHeights();
    virtual TvlBorders CellLineSides(bool AIsRightCell, bool AFlag);

    // Made on first use; nullptr past the end.
    TvlGridDataCellViewInfo* CellAt(int AIndex);
    // The cell when it exists, without making it.
    TvlGridDataCellViewInfo* ExistingCellAt(int AIndex) const;
    int Count() const { return int(FCells.size()); }
    TvlGridHeaderViewInfo* Header() const;
    void FreeCells();

private:
    std::vector<TvlGridCellViewInfoPtr<TvlGridDataCellViewInfo>> FCells;
    TvlGridCellViewInfoPtr<TvlGridDataRowCellsAreaViewInfo> FBandCell;
    TvlGridCellViewInfoPtr<TvlGridPreviewCellViewInfo> FPreviewCell;
};

// The row on top of the data rows where a new record is typed in: its
// cells lie under the whole headers; while it is not focused it shows its
// info text instead.
class TvlGridNewItemRowViewInfo : public TvlGridDataRowViewInfo {
public:
    using TvlGridDataRowViewInfo::TvlGridDataRowViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridNewItemRowViewInfo"); }
    int CachedHeight = 0;

    int CalculateHeight() override;
    bool FollowsCellHeights() override { return false; }
    bool ShowsPreview() override { return false; }
    int CellLeftAt(int AIndex) override;
    int CellWidthAt(int AIndex) override;
    int SeparatorSize() override;
    TColor SeparatorColour() override;
    bool NeedsClosingLine() override { return false; }
    TAlignment GetAlignmentHorz() override { return taCenter; }
    TvlAlignmentVert GetAlignmentVert() override { return vaCenter; }
    void GetText(String& S) override;
    void GetTextAreaBounds(TRect& R) override;
    void GetViewParams(TvlViewParams& AParams) override;
    TvlGridCellPainterClass GetPainterClass() override;

    virtual void InfoTextOf(String& S);
    virtual TvlGridSpecialRowOptions* SpecialRowOptions();
    virtual bool ShowsInfoText();
    // The table view style that draws the info text.
    virtual int InfoTextStyle();
};

// The row of filter values on top of the data rows; its info text shows
// only while nothing is filtered.
class TvlGridFilterRowViewInfo : public TvlGridNewItemRowViewInfo {
public:
    using TvlGridNewItemRowViewInfo::TvlGridNewItemRowViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterRowViewInfo"); }
    TvlGridSpecialRowOptions* SpecialRowOptions() override;
    bool ShowsInfoText() override;
    int InfoTextStyle() override;
};

// The rows between header and footer, each placed below the previous one.
class TvlGridRowsViewInfo : public TvlCustomGridRecordsViewInfo {
public:
    explicit TvlGridRowsViewInfo(TvlCustomGridTableViewInfo* AGridViewInfo);
    ~TvlGridRowsViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridRowsViewInfo"); }
    // Present while the view shows that row.
    TvlGridFilterRowViewInfo* FilterRowLayout() const { return FFilterRowLayout.get(); }
    TvlGridNewItemRowViewInfo* NewItemRowLayout() const { return FNewItemRowLayout.get(); }
    // The special rows' layouts go too: the new-item record is made anew.
    void DestroyItems() override;
    virtual bool ShowsFilterRow();
    virtual bool ShowsNewItemRow();
    void ComputeContentRect(TRect& R) override;
    std::unique_ptr<TvlCustomGridHitTest> HitTestAt(const TPoint& P) override;
    TvlCustomGridRecordViewInfo* RowLayoutOf(TvlCustomGridRecord* ARecord) override;
    void ShiftContent(int DX, int DY) override;
    int DataBandHeight = 0;
    int GroupRowHeightValue = 0;
    int SpaceLeft = 0;
    int RowHeightValue = 0;
    bool FirstRowFits = true;
    int PartlyVisibleCount = 0;

    virtual void ComputeRowHeights();
    virtual int BandHeight() { return RowHeightValue; }
    virtual int DefaultGroupRowHeight(bool AForFirstLevel);
    virtual int EffectiveGroupRowHeight();
    virtual int SpaceBelow(int ATop) { return ContentBounds.Bottom - ATop; }
    virtual int DefaultRowHeight();
    virtual int EffectiveRowHeight();
    virtual int DataRowStep() { return SeparatorSize() + DataBandHeight; }
    virtual int Office11GroupExtra();
    virtual bool FollowsHorzScroll() { return true; }
    virtual int ColumnsWidth();
    virtual int SeparatorSize();
    virtual bool NeedsClosingLine(TvlCustomGridRowViewInfo* ARow);
    virtual int GroupRowHeightForFont(bool AForFirstLevel, const TvlViewParams& AParams);
    virtual bool AllowsRowSizing();
    virtual int SpaceBelowForRow(int ATop);
    virtual bool HasFixedDataRowHeight();

    void AfterComputing() override;
    void AfterScrolling() override;
    void ComputeLayout() override;
    void ComputeAreaRect(TRect& R) override;
    void CountVisibleRows() override;
    bool RowsFollowCellHeights() override;
    int RowLeft(int AIndex) override { (void)AIndex; return ContentBounds.Left; }
    int RowsShift(int ACount) override;
    int RowTop(int AIndex) override;
    void ShiftRow(int AIndex, int DY) override;
    TvlCustomGridRecordsPainterClass PainterClass() const override;
    int AddGridLineToHeight(int AHeight) override;
    bool RowHeightsFixed() override;

    TvlGridTableViewInfo* TableViewInfo() const;
    TvlGridTableView* TableView() const;
    // Every shown row merges its cells again.
    void MergeCells();
    // The least fixed data row height of AView: the height its rows need
    // for their cells; 0 while the view has no rows layout.
    static int MinDataRowHeight(const TvlGridTableView* AView);
    static int MinGroupRowHeight(const TvlGridTableView* AView);

private:
    TvlGridCellViewInfoPtr<TvlGridFilterRowViewInfo> FFilterRowLayout;
    TvlGridCellViewInfoPtr<TvlGridNewItemRowViewInfo> FNewItemRowLayout;
};

// ---- row painters --------------------------------------------------------------------------------

// A data cell hands its grid lines to the records pass, which draws them
// all at once; painted outside that pass it draws them itself.
class TvlGridDataCellPainter : public TvlGridTableDataCellPainter {
public:
    using TvlGridTableDataCellPainter::TvlGridTableDataCellPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridDataCellPainter"); }
    TvlGridDataCellViewInfo* ViewInfo() const;
    bool NeedsExcludeFromClipping() override;
    void DrawBorder(TvlBorder ASide) override;
};

// The cells area of a row without columns draws its borders directly.
class TvlGridCellsAreaPainter : public TvlCustomGridCellPainter {
public:
    using TvlCustomGridCellPainter::TvlCustomGridCellPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridCellsAreaPainter"); }
    bool NeedsExcludeFromClipping() override { return true; }
};

class TvlCustomGridRowPainter : public TvlCustomGridRecordPainter {
public:
    using TvlCustomGridRecordPainter::TvlCustomGridRecordPainter;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridRowPainter"); }
    TvlCustomGridRowViewInfo* ViewInfo() const;
    void Paint() override;
    virtual void DrawIndents();
    virtual void DrawIndent(int ALevel, const TRect& R);
    virtual void DrawClosingLine();
    virtual void DrawSeparator();
};

class TvlGridDataRowPainter : public TvlCustomGridRowPainter {
public:
    using TvlCustomGridRowPainter::TvlCustomGridRowPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridDataRowPainter"); }
    TvlGridDataRowViewInfo* ViewInfo() const;
    void Paint() override;
    virtual void DrawCells();
    virtual bool DrawsCells() { return true; }
};

// Also draws the filter row and the new-item row: the info text over a
// plain background while shown, the separator as a raised bar.
class TvlGridNewItemRowPainter : public TvlGridDataRowPainter {
public:
    using TvlGridDataRowPainter::TvlGridDataRowPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridNewItemRowPainter"); }
    TvlGridNewItemRowViewInfo* ViewInfo() const;
    void DrawBackground() override;
    void DrawSeparator() override;
    bool DrawsCells() override;
    void Paint() override;
};

class TvlGridRowsPainter : public TvlCustomGridRecordsPainter {
public:
    using TvlCustomGridRecordsPainter::TvlCustomGridRecordsPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridRowsPainter"); }
    // The filter row, then the new-item row, then the rows.
    void MainPaint() override;
    static void DrawDataRowCells(TvlGridDataRowViewInfo* ARow, TvlCanvas* ACanvas);
};

// ---- the table's layout --------------------------------------------------------------------------

// The layout of a table view: the parts along the edges in their order, the
// indicator, the rows; the data width, level indents, grid lines, and the
// rectangles a scroll moves.
class TvlGridTableViewInfo : public TvlCustomGridTableViewInfo {
public:
    static constexpr int ExpandButtonMargin = 3;
    explicit TvlGridTableViewInfo(TvlCustomGridView* AGridView);
    ~TvlGridTableViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridTableViewInfo"); }

    TvlGridFooterViewInfo* FooterLayout() const { return FFooterLayout.get(); }
    TvlGridGroupByBoxViewInfo* GroupByBoxLayout() const { return FGroupByBoxLayout.get(); }
    TvlGridHeaderViewInfo* HeaderLayout() const { return FHeaderLayout.get(); }
    TvlGridIndicatorViewInfo* IndicatorLayout() const { return FIndicatorLayout.get(); }
    TvlGridRowsViewInfo* RowsLayout() const;
    int IndentSize() const { return FIndentSize; }
    int LastBandHeight() const { return FLastBandHeight; }

    void CreateViewInfos() override;
    void DestroyViewInfos(bool AIsRecreating) override;
    void RecreateViewInfos() override;
    void BeforeCalculate() override;
    void AfterCalculate() override;
    void Calculate() override;
    void GetDefaultClientBounds(TRect& R) override;
    void CalculateNaturalWidth(int AMaxWidth, int& AWidth) override;
    // The height the rows and parts take in the room given; all of it when
    // not every record fits.
    void CalculateNaturalHeight(const TSize& AAvailableSize, int& AHeight, bool& AFullyVisible) override;
    std::unique_ptr<TvlCustomGridHitTest> GetNoneHitTest(const TPoint& P) override;
    void PartRect(TvlCustomGridPartViewInfo* APart, TRect& R) override;
    int EdgePartsHeight(bool AAddScrollBarAndNavigator) override;
    void HorzScrollBand(TRect& R) override;
    void VertScrollBand(TRect& R) override;
    void ShiftContent(int DX, int DY) override;
    int WholeRowCapacity() override;
    int GridModeBufferSize() override;
    int FitHeightToRows(int AHeight, int AExtraRows) override;
    int HeightOfRows(int ACount) override;
    TvlCustomGridRecordsViewInfoClass GetRecordsViewInfoClass() const override;
    // The classes of the table's parts, so that a descendant can put its own.
    using TGroupByBoxClass = TvlGridClass<TvlGridGroupByBoxViewInfo, TvlGridTableViewInfo*>;
    using THeaderClass = TvlGridClass<TvlGridHeaderViewInfo, TvlGridTableViewInfo*>;
    using TFooterClass = TvlGridClass<TvlGridFooterViewInfo, TvlGridTableViewInfo*>;
    using TIndicatorClass = TvlGridClass<TvlGridIndicatorViewInfo, TvlGridTableViewInfo*>;
    virtual TGroupByBoxClass GetGroupByBoxViewInfoClass() const;
    virtual THeaderClass GetHeaderViewInfoClass() const;
    virtual TFooterClass GetFooterViewInfoClass() const;
    virtual TIndicatorClass GetIndicatorViewInfoClass() const;
    // What draws the footer (and the group footers, which are footers too).
    virtual TvlGridCellPainterClass GetFooterPainterClass() const;

    virtual void VertScrollRects(int ADelta, TRect& AScrollRect, TRect& AInvalidRect);
    virtual void HorzScrollRects(int ADelta, TRect& AScrollRect, TRect& AInvalidRect);
    virtual int ComputeColumnsWidth();
    virtual void ComputeIndentSizes();
    virtual int GridLineSize() { return 1; }
    virtual TColor GridLineColour();
    virtual TvlBorders CellLineSides(bool AIsRightCell, bool AFlag);
    virtual int FooterCellTopShift(int AVisibleIndex, int AItemHeight) { (void)AVisibleIndex; (void)AItemHeight; return 0; }
    virtual int FooterCellBandHeight(int AVisibleIndex, int AItemHeight) { (void)AVisibleIndex; return AItemHeight; }
    virtual TColor GroupBackColour(int ALevel);
    virtual const TBitmap* GroupBackBitmap();
    virtual bool HonoursSizeOptions() { return true; }
    // Whether the view's group summary layout, and its footers' several
    // summaries per column, take effect in this layout.
    virtual bool AllowsGroupSummaryLayout() { return true; }
    virtual bool AllowsMultiSummaries() { return true; }
    virtual TvlGridHeaderViewInfoSpecificClass HeaderSpecificClass() const;

    int ColumnsWidth();
    int IndentLevelCount();
    int AllIndentsWidth() { return IndentLevelCount() * FIndentSize; }
    int ShownLevel(int ALevel);
    int HorzPosition();
    TvlGridTableView* TableView() const;
    // Where the footer cells' summaries come from: the data controller's
    // footer summary unless a test sets another.
    IvlGridFooterSummarySource* FooterSummarySource = nullptr;
    IvlGridFooterSummarySource* DataFooterSummarySource();
    // Summaries whose failing text was handed on already: once each.
    std::vector<const TvlDataSummaryItem*> ReportedFooterErrors;

private:
    int FColumnsWidthCache = 0;
    int FIndentSize = 0;
    int FLastBandHeight = 0;
    TvlGridCellViewInfoPtr<TvlGridFooterViewInfo> FFooterLayout;
    TvlGridCellViewInfoPtr<TvlGridGroupByBoxViewInfo> FGroupByBoxLayout;
    TvlGridCellViewInfoPtr<TvlGridHeaderViewInfo> FHeaderLayout;
    TvlGridCellViewInfoPtr<TvlGridIndicatorViewInfo> FIndicatorLayout;
    std::unique_ptr<IvlGridFooterSummarySource> FDataFooterSummarySource;
};

// Hands a summary's formatting error to the application once per summary,
// after the paint under way: a dialog must not open inside layout or paint.
void vlGridReportSummaryError(TvlGridTableViewInfo* AViewInfo, const TvlDataSummaryItem* AItem, const String& AMessage);

// Paints a table view: parts first, then the rows with every grid line of
// the records pass drawn at the end in one go.
class TvlGridTablePainter : public TvlCustomGridTablePainter {
public:
    using TvlCustomGridTablePainter::TvlCustomGridTablePainter;
    String ClassName() const override { return String::fromLatin1("TvlGridTablePainter"); }
    TvlGridTableViewInfo* ViewInfo() const;
    void PaintContent() override;
    bool CanOffset(int ARecordCount, int DX, int DY) override;
    void DrawRecords() override;
    void OffsetRecords(int APixels) override;
    void OffsetContent(int DX, int DY) override;

    virtual void DrawFooter();
    virtual void DrawGroupByBox();
    virtual void DrawHeader();
    virtual void DrawIndicator();

    // Only during the records pass: false outside it.
    bool AddGridLine(const TRect& R);
    bool IsCollectingGridLines() const { return FCollecting; }
    void DrawGridLines();
    void FreeGridLines() { FGridLineRects.clear(); }

private:
    std::vector<TRect> FGridLineRects;
    bool FCollecting = false;
};
