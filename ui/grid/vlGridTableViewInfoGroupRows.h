// vlGridTableViewInfoGroupRows.h - the layout and painters of a group row:
// its caption cell, its group summaries (after the caption or under their
// columns) and the texts around them.
#pragma once
#include <vector>

#include "ui/grid/vlGridTableViewInfo.h"

// Lays out and paints a group row as a caption cell, one cell per group summary and the text
// spacers around them. The row object owns the caption, the summary cells and the begin and end
// spacers, while a summary cell owns the separator that follows it. Cells and spacers point back
// to the row without owning it, so they must not outlive it. The row also keeps plain-pointer
// lists of the same summary cells, valid only as long as the owning list is unchanged. Painters
// hold no layout of their own and read it through ViewInfo().
class TvlGridGroupRowViewInfo;

// The group's caption and the row's background right of the level indents.
class TvlGridGroupCellViewInfo : public TvlGridCellViewInfo {
public:
    explicit TvlGridGroupCellViewInfo(TvlGridGroupRowViewInfo* ARow);
    String ClassName() const override { return String::fromLatin1("TvlGridGroupCellViewInfo"); }
    TvlGridGroupRowViewInfo* Row() const;

    int CalculateHeight() override;
    int CalculateWidth() override;
    TvlAlignmentVert GetAlignmentVert() override;
    const TBitmap* GetBackgroundBitmap() override;
    TvlBorders GetBorders() override;
    int GetBorderWidth(TvlBorder ASide) override;
    TColor GetBorderColor(TvlBorder ASide) override;
    void GetBorderBounds(TvlBorder ASide, TRect& R) override;
    void GetText(String& S) override;
    void GetTextAreaBounds(TRect& R) override;
    void GetViewParams(TvlViewParams& AParams) override;
    bool DoCustomDraw(TvlCanvas* ACanvas) override;
    bool HasCustomDraw() override;
    // Selection is tied to the record, so the caption is highlighted together with its row rather
    // than as a cell of its own.
    bool SelectedWithRecord() override { return true; }
    bool CanBeSelected() override { return true; }
    TvlGridCellPainterClass GetPainterClass() override;

    // The bottom border strip under the expand indent.
    void GetBottomBorderIndentBounds(TRect& R);
};

// Plain text before and after the summaries, and after each summary.
class TvlGridGroupRowSpacerViewInfo : public TvlCustomGridViewCellViewInfo {
public:
    // ARow stays the owner's pointer. The row itself keeps two spacers, and each summary cell
    // keeps one more as its separator.
    TvlGridGroupRowSpacerViewInfo(TvlGridGroupRowViewInfo* ARow, const String& AText);
    String ClassName() const override { return String::fromLatin1("TvlGridGroupRowSpacerViewInfo"); }
    TvlGridGroupRowViewInfo* RowViewInfo() const { return FRowViewInfo; }
    // Stores the string and nothing else. A width or position worked out earlier still belongs to
    // the old text until the spacer is measured and placed again.
    void SetText(const String& AText) { FText = AText; }

    // An empty text answers 0 without calling TextWidth(), so an unused spacer takes no room
    // whatever measuring an empty string would give.
    int CalculateWidth() override { return FText.isEmpty() ? 0 : TextWidth(); }
    TvlAlignmentVert GetAlignmentVert() override;
    TvlCanvas* GetCanvas() override;
    TvlGridHitTestClass GetHitTestClass() override;
    void GetText(String& S) override { S = FText; }
    void GetTextAreaBounds(TRect& R) override;
    void GetViewParams(TvlViewParams& AParams) override;
    int GetWidth() override;
    bool HasBackground() override { return false; }

private:
    TvlGridGroupRowViewInfo* FRowViewInfo;  // not owned: its owner
    String FText;
};

// One group summary's formatted value in the row.
class TvlGridGroupSummaryCellViewInfo : public TvlCustomGridViewCellViewInfo {
public:
    // ASummaryItem is held as a plain pointer, so the summary item has to live at least as long as
    // the cell.
    TvlGridGroupSummaryCellViewInfo(TvlGridGroupRowViewInfo* ARow, const Variant& AValue, TvlDataSummaryItem* ASummaryItem);
    String ClassName() const override { return String::fromLatin1("TvlGridGroupSummaryCellViewInfo"); }
    TvlGridGroupRowViewInfo* RowViewInfo() const { return FRowViewInfo; }
    TvlDataSummaryItem* SummaryItem() const { return FSummaryItem; }
    const Variant& Value() const { return FValue; }
    // Lends the separator. The pointer becomes invalid when this cell goes or replaces its
    // separator.
    TvlGridGroupRowSpacerViewInfo* SeparatorCell() const { return FSeparatorCell.get(); }
    bool IsLast() const { return FIsLast; }
    void SetIsLast(bool Value);
    TvlGridColumn* Column() const;
    // A summary without a column is what CollectSummaryCells(nullptr) gathers, so this test
    // divides the cells into bound and unbound ones.
    bool HasColumn() const { return Column() != nullptr; }
    TvlGridTableView* GridView() const;

    int CalculateWidth() override;
    TAlignment GetAlignmentHorz() override;
    TvlAlignmentVert GetAlignmentVert() override;
    TvlCanvas* GetCanvas() override;
    void GetFocusRectBounds(TRect& R) override;
    TvlGridHitTestClass GetHitTestClass() override;
    void InitHitTest(TvlCustomGridHitTest* AHitTest) override;
    bool ShowEndEllipsis() override { return true; }
    bool HasBackground() override { return false; }
    // A failing format keeps the text the cell had; the error is handed on
    // once per summary, after the paint.
    void GetText(String& S) override;
    void GetTextAreaBounds(TRect& R) override;
    void GetViewParams(TvlViewParams& AParams) override;
    bool DoCustomDraw(TvlCanvas* ACanvas) override;
    bool HasCustomDraw() override;
    // The separator is not in the row's summary lists, which hold summary cells alone. Moving,
    // resetting and laying it out therefore has to go through its summary cell, here and in the
    // two overrides below.
    void DoOffset(int DX, int DY) override;
    void BeforeRecalculation() override;
    // Default arguments follow the static type of the call, not the override that runs. Keep these
    // -1 values equal to those of the base declaration, or the same call would differ through a
    // base pointer.
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    TvlGridCellPainterClass GetPainterClass() override;

    virtual void GetSeparatorBounds(TRect& R);
    virtual void GetSeparatorText(String& S);

private:
    TvlGridGroupRowViewInfo* FRowViewInfo;  // not owned: its owner
    TvlDataSummaryItem* FSummaryItem;       // not owned
    Variant FValue;
    TvlGridCellViewInfoPtr<TvlGridGroupRowSpacerViewInfo> FSeparatorCell;
    // Starts as false, so a cell counts as followed by another until SetIsLast(true) is called on
    // it.
    bool FIsLast = false;
    String FLastText;  // kept when formatting fails
};

class TvlGridGroupRowViewInfo : public TvlCustomGridRowViewInfo {
public:
    TvlGridGroupRowViewInfo(TvlCustomGridRecordsViewInfo* ARecordsViewInfo, TvlCustomGridRecord* ARecord);
    ~TvlGridGroupRowViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlGridGroupRowViewInfo"); }
    TvlGridGroupCellViewInfo* GroupCell() const { return FGroupCell.get(); }
    TvlGridGroupRowSpacerViewInfo* SummaryBeginSpacer() const { return FSummaryBeginSpacer.get(); }
    TvlGridGroupRowSpacerViewInfo* SummaryEndSpacer() const { return FSummaryEndSpacer.get(); }
    // Hands out the row's own vector, not a copy. Do not keep the reference or its pointers across
    // a rebuild of the summary cells.
    const std::vector<TvlGridGroupSummaryCellViewInfo*>& UnboundSummaryCells() const { return FUnboundSummaryCells; }

    int CalculateHeight() override;
    bool IsAutoHeight() override;
    bool AllowsSizing() override;
    void ClampHeight(int& AHeight) override;
    void ApplySizingHeight(int AHeight) override;
    const TBitmap* GetBackgroundBitmap() override;
    void PlaceExpandButton(TRect& R) override;
    void GetExpandButtonAreaBounds(TRect& R) override;
    void FocusFrameRect(TRect& R) override;
    bool ShowFocusRect() override { return true; }
    void SeparatorRect(TRect& R) override;
    bool ShowsSeparator() override;
    // A collapsed group with footers always visible shows its own right under it.
    bool ShowsFooterAt(int AIndex) override;
    void DoOffset(int DX, int DY) override;
    void BeforeRecalculation() override;
    void Calculate(int ALeft, int ATop, int AWidth = -1, int AHeight = -1) override;
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P) override;
    TvlGridCellPainterClass GetPainterClass() override;

    virtual void SeparatorIndentRect(TRect& R);
    virtual void CreateSpacers();
    virtual void CalculateSummaryCells();
    // Takes the cells and their area as parameters, so the same routine can serve the cells under
    // one column as well as those that follow the caption.
    virtual void PlaceSummaryCells(const std::vector<TvlGridGroupSummaryCellViewInfo*>& ACells, const TRect& AAreaR,
                                   bool ADistribute, TAlignment AAlignment);
    virtual void GetColumnSummaryArea(TvlGridColumnHeaderViewInfo* AColumnHeader, TRect& R);
    virtual void GetBeginSpacerBounds(TRect& R);
    virtual void GetEndSpacerBounds(TRect& R);
    virtual void GetSummaryBeginText(String& S);
    virtual void GetSummaryEndText(String& S);
    virtual bool IsSummaryDistributed();
    virtual void GetSummaryArea(bool AForColumns, TRect& R);
    // Returns a reference, so an override must return a vector that outlives the call, such as a
    // member, and not a local list.
    virtual const std::vector<TvlGridGroupSummaryCellViewInfo*>& GetTextSummaryCells();
    virtual bool HasSummaryCellsInText();

    TvlGridGroupRow* GridRecord() const;
    TvlGridGroupRowStyle GroupRowStyle() const;
    TvlGridGroupSummaryLayout GroupSummaryLayout() const;
    int SummaryCellCount() const { return int(FSummaryCells.size()); }
    // Goes through at(), so a bad index throws std::out_of_range instead of reading past the end.
    // With 3 cells, index 3 throws, and so does -1, which becomes a huge size_t.
    TvlGridGroupSummaryCellViewInfo* SummaryCells(int AIndex) const { return FSummaryCells.at(size_t(AIndex)).get(); }
    // The caller receives ownership and has to store the result, as the row does in its two spacer
    // fields.
    TvlGridCellViewInfoPtr<TvlGridGroupRowSpacerViewInfo> CreateSpacer(const String& AText);
    // The summary cells bound to AColumn; nullptr collects the unbound ones.
    std::vector<TvlGridGroupSummaryCellViewInfo*> CollectSummaryCells(TvlGridColumn* AColumn) const;

private:
    void createSummaryCells();
    // Members are destroyed in reverse order of declaration, so whatever the destructor body
    // leaves goes spacers first, then the plain lists, then the summary cells and last the
    // caption.
    TvlGridCellViewInfoPtr<TvlGridGroupCellViewInfo> FGroupCell;
    std::vector<TvlGridCellViewInfoPtr<TvlGridGroupSummaryCellViewInfo>> FSummaryCells;
    // A vector of owning pointers cannot be passed where a vector of plain ones is expected, as in
    // PlaceSummaryCells(). This copy fills that need and must change together with FSummaryCells.
    std::vector<TvlGridGroupSummaryCellViewInfo*> FAllSummaryCells;    // the same, not owned
    std::vector<TvlGridGroupSummaryCellViewInfo*> FUnboundSummaryCells;  // not owned
    TvlGridCellViewInfoPtr<TvlGridGroupRowSpacerViewInfo> FSummaryBeginSpacer;
    TvlGridCellViewInfoPtr<TvlGridGroupRowSpacerViewInfo> FSummaryEndSpacer;
};

class TvlGridGroupRowPainter : public TvlCustomGridRowPainter {
public:
    using TvlCustomGridRowPainter::TvlCustomGridRowPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridGroupRowPainter"); }
    TvlGridGroupRowViewInfo* ViewInfo() const;
    // Deliberately draws nothing at row level: the caption cell carries the background right of
    // the indents.
    void DrawBackground() override {}
    void DrawSeparator() override;
    void Paint() override;
    virtual void DrawCells();
};

class TvlGridGroupCellPainter : public TvlCustomGridCellPainter {
public:
    using TvlCustomGridCellPainter::TvlCustomGridCellPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridGroupCellPainter"); }
    TvlGridGroupCellViewInfo* ViewInfo() const;
    void DrawBorder(TvlBorder ASide) override;
};

class TvlGridGroupSummaryCellPainter : public TvlCustomGridCellPainter {
public:
    using TvlCustomGridCellPainter::TvlCustomGridCellPainter;
    String ClassName() const override { return String::fromLatin1("TvlGridGroupSummaryCellPainter"); }
    TvlGridGroupSummaryCellViewInfo* ViewInfo() const;
    void Paint() override;
};
