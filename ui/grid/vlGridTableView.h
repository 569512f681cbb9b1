// vlGridTableView.h - the grid's table view: rows of records, one column per
// item, with its option and style sets, rows and view data.
#pragma once
#include "ui/grid/vlGridCustomTableView.h"

// The events and accessors below only pass these classes by pointer, so naming them is enough
// here. Inline code in this header can't use their members before the full definition.
// TvlGridColumnHeaderViewInfo, TvlCustomGridIndicatorItemViewInfo and TvlGridTableController get
// no definition here, so code that looks into them must include the header that has it.
class TvlGridColumn;
class TvlGridTableView;
class TvlGridFilterRowOptions;
class TvlGridNewItemRowOptions;
class TvlGridPreview;
class TvlGridTableOptionsBehavior;
class TvlGridTableOptionsCustomize;
class TvlGridTableOptionsData;
class TvlGridTableOptionsSelection;
class TvlGridTableOptionsView;
class TvlGridTableViewStyles;
class TvlCustomGridIndicatorItemViewInfo;
class TvlGridColumnHeaderViewInfo;
class TvlGridTableController;

using TvlGridColumnCustomDrawHeaderEvent =
    TDelegate<void(TvlGridTableView* Sender, TvlCanvas* ACanvas, TvlGridColumnHeaderViewInfo* AViewInfo, bool& ADone)>;

// ---- table view options and styles ------------------------------------------------------

enum TvlGridLines { glBoth, glNone, glVertical, glHorizontal };
// The view-wide choice, gfInvisible at the start. A column has a GroupFooters switch of its own in
// TvlGridColumnOptions, which starts true, so with the defaults it is the view that keeps the
// group footers away.
enum TvlGridGroupFootersMode { gfInvisible, gfVisibleWhenExpanded, gfAlwaysVisible };
enum TvlGridGroupRowStyle { grsStandard, grsOffice11 };
enum TvlGridGroupSummaryLayout { gslStandard, gslAlignWithColumns, gslAlignWithColumnsAndDistribute };
enum TvlGridPreviewPlace { ppBottom, ppTop };
enum TvlGridFilterRowApplyChangesMode { fracOnCellExit, fracImmediately };

class TvlCustomGridRow;
class TvlGridNewItemRowOptions;
class TvlGridGroupRow;
class TvlDataSummaryItem;
class TvlGridColumnSummary;

// The table's own parts: footer, header, group rows, group-by box,
// indicator and preview.
class TvlGridTableBackgroundBitmaps : public TvlCustomGridTableBackgroundBitmaps {
public:
    using TvlCustomGridTableBackgroundBitmaps::TvlCustomGridTableBackgroundBitmaps;
    // ClassInfo is virtual and answers through a base pointer, while StaticClassInfo answers
    // without an object. The address of the static object is handed out, so StaticClassInfo must
    // return one that lasts as long as the program uses it. A derived class needs its own version
    // of all three, or it reports its parent's name and properties.
    String ClassName() const override { return String::fromLatin1("TvlGridTableBackgroundBitmaps"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    // The getter and setter of a part must use the same index, from 3 for the footer to 8 for the
    // preview. The numbers share one index space with the base class's bitmaps, so a new part
    // takes a number that is free in both classes.
    TBitmap* Footer() { return GetByIndex(3); }
    void SetFooter(const TBitmap* Value) { SetByIndex(3, Value); }
    TBitmap* Header() { return GetByIndex(4); }
    void SetHeader(const TBitmap* Value) { SetByIndex(4, Value); }
    TBitmap* Group() { return GetByIndex(5); }
    void SetGroup(const TBitmap* Value) { SetByIndex(5, Value); }
    TBitmap* GroupByBox() { return GetByIndex(6); }
    void SetGroupByBox(const TBitmap* Value) { SetByIndex(6, Value); }
    TBitmap* Indicator() { return GetByIndex(7); }
    void SetIndicator(const TBitmap* Value) { SetByIndex(7, Value); }
    TBitmap* Preview() { return GetByIndex(8); }
    void SetPreview(const TBitmap* Value) { SetByIndex(8, Value); }
    // Has to know the indexes 3 to 8 used above, so renumbering a bitmap or adding one means a
    // change here as well.
    int GetBitmapStyleIndex(int Index) const override;
    void Assign(const TPersistent* Source) override;
};

// Adds three switches to the base's behaviour options. Reading comes straight from the field;
// writing goes through a setter, so a changed value should not be put into the field behind the
// setter's back.
class TvlGridTableOptionsBehavior : public TvlCustomGridTableOptionsBehavior {
public:
    using TvlCustomGridTableOptionsBehavior::TvlCustomGridTableOptionsBehavior;
    String ClassName() const override { return String::fromLatin1("TvlGridTableOptionsBehavior"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    bool ColumnHeaderHints() const { return FColumnHeaderHints; }
    void SetColumnHeaderHints(bool Value);
    bool CopyPreviewToClipboard() const { return FCopyPreviewToClipboard; }
    void SetCopyPreviewToClipboard(bool Value);
    bool ExpandMasterRowOnDblClick() const { return FExpandMasterRowOnDblClick; }
    void SetExpandMasterRowOnDblClick(bool Value);
    // Source is only known as a TPersistent, so its real type must be established before the three
    // flags can be read from it. The base's Assign can't know these fields: a flag added here has
    // to be copied here too.
    void Assign(const TPersistent* Source) override;

private:
    // The constructors are taken over from the base with a using declaration and set none of these
    // fields, so the initialisers here are what gives a new object its values. The other option
    // classes in this header work the same way.
    bool FColumnHeaderHints = true;
    bool FCopyPreviewToClipboard = true;
    bool FExpandMasterRowOnDblClick = true;
};

// Holds no state of its own. Each Column name passes on to the Item name of the base, so a value
// set through either name is read back through both.
class TvlGridTableFiltering : public TvlCustomGridTableFiltering {
public:
    using TvlCustomGridTableFiltering::TvlCustomGridTableFiltering;
    String ClassName() const override { return String::fromLatin1("TvlGridTableFiltering"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    bool ColumnFilteredItemsList() const { return ItemFilteredItemsList(); }
    void SetColumnFilteredItemsList(bool Value) { SetItemFilteredItemsList(Value); }
    bool ColumnMRUItemsList() const { return ItemMRUItemsList(); }
    void SetColumnMRUItemsList(bool Value) { SetItemMRUItemsList(Value); }
    int ColumnMRUItemsListCount() const { return ItemMRUItemsListCount(); }
    void SetColumnMRUItemsListCount(int Value) { SetItemMRUItemsListCount(Value); }
    TvlGridItemFilterPopupOptions* ColumnPopup() const { return ItemPopup(); }
    void SetColumnPopup(const TvlGridItemFilterPopupOptions* Value) { SetItemPopup(Value); }
    bool ReadOlderProperty(const String& AName, const Variant& AValue) override;
};

// Adds no settings to the base. It gives the table view's date handling a class name and class
// info of its own, and is the type that TvlGridTableView::DateTimeHandling returns.
class TvlGridTableDateTimeHandling : public TvlCustomGridTableDateTimeHandling {
public:
    using TvlCustomGridTableDateTimeHandling::TvlCustomGridTableDateTimeHandling;
    String ClassName() const override { return String::fromLatin1("TvlGridTableDateTimeHandling"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// Mixes two kinds of settings: those stored by the base under an Item name and passed through
// here, and five flags kept in this class. Only the five flags need copying by this class's own
// Assign.
class TvlGridTableOptionsCustomize : public TvlCustomGridTableOptionsCustomize {
public:
    using TvlCustomGridTableOptionsCustomize::TvlCustomGridTableOptionsCustomize;
    String ClassName() const override { return String::fromLatin1("TvlGridTableOptionsCustomize"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    // TvlGridTableView is only declared at this point, so a conversion down to it can't be written
    // inline. The method is not virtual here, and answers with this type for code that holds a
    // pointer to this class.
    TvlGridTableView* GridView() const;
    bool ColumnFiltering() const { return ItemFiltering(); }
    void SetColumnFiltering(bool Value) { SetItemFiltering(Value); }
    bool ColumnGrouping() const { return ItemGrouping(); }
    void SetColumnGrouping(bool Value) { SetItemGrouping(Value); }
    bool ColumnHiding() const { return ItemHiding(); }
    void SetColumnHiding(bool Value) { SetItemHiding(Value); }
    bool ColumnMoving() const { return ItemMoving(); }
    void SetColumnMoving(bool Value) { SetItemMoving(Value); }
    bool ColumnSorting() const { return ItemSorting(); }
    void SetColumnSorting(bool Value) { SetItemSorting(Value); }
    bool ColumnsQuickCustomization() const { return ItemsQuickCustomization(); }
    void SetColumnsQuickCustomization(bool Value) { SetItemsQuickCustomization(Value); }
    int ColumnsQuickCustomizationMaxDropDownCount() const { return ItemsQuickCustomizationMaxDropDownCount(); }
    void SetColumnsQuickCustomizationMaxDropDownCount(int Value) { SetItemsQuickCustomizationMaxDropDownCount(Value); }
    TvlGridQuickCustomizationReordering ColumnsQuickCustomizationReordering() const { return ItemsQuickCustomizationReordering(); }
    void SetColumnsQuickCustomizationReordering(TvlGridQuickCustomizationReordering Value)
    {
        SetItemsQuickCustomizationReordering(Value);
    }
    // The view-wide side of hiding a grouped column. A column gives its own answer through the
    // virtual TvlGridColumn::HideOnGrouping, and ChangeGroupIndexByUser is where grouping by the
    // user leads to hiding or showing.
    bool ColumnHidingOnGrouping() const { return FColumnHidingOnGrouping; }
    void SetColumnHidingOnGrouping(bool Value);
    // Applies to the view as a whole, while TvlGridColumnOptions::HorzSizing holds a single
    // column's width. Whether a given column can be sized is a question for
    // TvlGridColumn::CanHorzSize.
    bool ColumnHorzSizing() const { return FColumnHorzSizing; }
    void SetColumnHorzSizing(bool Value);
    bool DataRowSizing() const { return FDataRowSizing; }
    void SetDataRowSizing(bool Value);
    // Switching it either way ungroups the view and clears its sorting.
    bool GroupBySorting() const { return FGroupBySorting; }
    // Since a change drops the grouping and the sorting, set this before a stored grouping or sort
    // order is applied. In the other order the restored state would be lost again.
    void SetGroupBySorting(bool Value);
    bool GroupRowSizing() const { return FGroupRowSizing; }
    void SetGroupRowSizing(bool Value);
    void Assign(const TPersistent* Source) override;

private:
    bool FColumnHidingOnGrouping = true;
    bool FColumnHorzSizing = true;
    bool FDataRowSizing = false;
    bool FGroupBySorting = false;
    bool FGroupRowSizing = false;
};

// Adds nothing to the base's data options but the class name and class info. It is also the type
// that TvlGridTableView::OptionsData returns.
class TvlGridTableOptionsData : public TvlCustomGridTableOptionsData {
public:
    using TvlCustomGridTableOptionsData::TvlCustomGridTableOptionsData;
    String ClassName() const override { return String::fromLatin1("TvlGridTableOptionsData"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// Adds blocks of cells across records: while CellMultiSelect is on, cell
// selection and multi-selection stay on and inverted selection off.
class TvlGridTableOptionsSelection : public TvlCustomGridTableOptionsSelection {
public:
    using TvlCustomGridTableOptionsSelection::TvlCustomGridTableOptionsSelection;
    String ClassName() const override { return String::fromLatin1("TvlGridTableOptionsSelection"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    bool CellMultiSelect() const { return FCellMultiSelect; }
    // Turning this on has to bring the three settings of the base into line, because a block of
    // cells needs cell selection and multi-selection and can't be combined with inverted
    // selection.
    void SetCellMultiSelect(bool Value);
    // While CellMultiSelect is on, the class's rule leaves no room for CellSelect false,
    // MultiSelect false or InvertSelect true. This setter and the next two are overridden because
    // such a value would arrive through them after the combination was set up.
    void SetCellSelect(bool Value) override;
    void SetInvertSelect(bool Value) override;
    void SetMultiSelect(bool Value) override;
    // True only when cell selection is off and cell multi-selection is off too. With CellSelect
    // false and FCellMultiSelect false it gives true, and the false is written. With CellSelect
    // true it gives false, and with FCellMultiSelect true it gives false as well, because that
    // flag already implies the value.
    bool IsCellSelectStored() const { return !FCellMultiSelect && !CellSelect(); }
    // Like IsCellSelectStored, this and the next method have to take CellMultiSelect into account:
    // while it is on, the values of InvertSelect and MultiSelect follow from it and say nothing of
    // their own.
    bool IsInvertSelectStored() const override;
    bool IsMultiSelectStored() const override;
    void Assign(const TPersistent* Source) override;

private:
    // Off at the start, so the base's three selection settings can at first be chosen freely.
    bool FCellMultiSelect = false;
};

// The largest option set of the view. Three header settings are stored by the base, the rest in
// the fields below. For colours there are two readings, the stored value and the effective one to
// draw with, and row heights pass a check against the smallest height the layout allows.
class TvlGridTableOptionsView : public TvlCustomGridTableOptionsView {
public:
    using TvlCustomGridTableOptionsView::TvlCustomGridTableOptionsView;
    String ClassName() const override { return String::fromLatin1("TvlGridTableOptionsView"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TvlGridTableView* GridView() const;

    // The header settings down to ShowColumnFilterButtons live in the base under Item names, so
    // there is no field for them here. A change of this one comes back through
    // ItemCaptionAutoHeightChanged.
    bool HeaderAutoHeight() const { return ItemCaptionAutoHeight(); }
    void SetHeaderAutoHeight(bool Value) { SetItemCaptionAutoHeight(Value); }
    bool HeaderEndEllipsis() const { return ItemCaptionEndEllipsis(); }
    void SetHeaderEndEllipsis(bool Value) { SetItemCaptionEndEllipsis(Value); }
    TvlGridShowItemFilterButtons ShowColumnFilterButtons() const { return ShowItemFilterButtons(); }
    void SetShowColumnFilterButtons(TvlGridShowItemFilterButtons Value) { SetShowItemFilterButtons(Value); }

    bool ColumnAutoWidth() const { return FColumnAutoWidth; }
    void SetColumnAutoWidth(bool Value);
    // A positive height below what the rows need is raised to it.
    int DataRowHeight() const { return FDataRowHeight; }
    // If the rows needed 17 pixels, a value of 10 would be stored as 17 and 30 would stay 30. The
    // starting value 0 is not positive, so it is not raised and remains a way to say that no
    // height is set.
    void SetDataRowHeight(int Value);
    // True only when stored so and the level shows tabs for empty details.
    bool ExpandButtonsForEmptyDetails() const;
    // The getter also asks the grid level, so it can answer false right after true was set here.
    // It doesn't show what is stored; FExpandButtonsForEmptyDetails does.
    void SetExpandButtonsForEmptyDetails(bool Value);
    bool Footer() const { return FFooter; }
    void SetFooter(bool Value);
    bool FooterAutoHeight() const { return FFooterAutoHeight; }
    void SetFooterAutoHeight(bool Value);
    bool FooterMultiSummaries() const { return FFooterMultiSummaries; }
    void SetFooterMultiSummaries(bool Value);
    // Gives the stored value, which is clDefault until a colour is chosen. To paint, use
    // GetGridLineColor.
    TColor GridLineColor() const { return FGridLineColor; }
    void SetGridLineColor(TColor Value);
    TvlGridLines GridLines() const { return FGridLines; }
    void SetGridLines(TvlGridLines Value);
    bool GroupByBox() const { return FGroupByBox; }
    void SetGroupByBox(bool Value);
    bool GroupFooterMultiSummaries() const { return FGroupFooterMultiSummaries; }
    void SetGroupFooterMultiSummaries(bool Value);
    TvlGridGroupFootersMode GroupFooters() const { return FGroupFooters; }
    void SetGroupFooters(TvlGridGroupFootersMode Value);
    int GroupRowHeight() const { return FGroupRowHeight; }
    // Group rows have a minimum of their own, checked by CheckGroupRowHeight. It is separate from
    // the one for data rows, as the two kinds of row are laid out with different heights.
    void SetGroupRowHeight(int Value);
    TvlGridGroupRowStyle GroupRowStyle() const { return FGroupRowStyle; }
    void SetGroupRowStyle(TvlGridGroupRowStyle Value);
    TvlGridGroupSummaryLayout GroupSummaryLayout() const { return FGroupSummaryLayout; }
    void SetGroupSummaryLayout(TvlGridGroupSummaryLayout Value);
    bool Header() const { return FHeader; }
    void SetHeader(bool Value);
    int HeaderHeight() const { return FHeaderHeight; }
    void SetHeaderHeight(int Value);
    bool Indicator() const { return FIndicator; }
    void SetIndicator(bool Value);
    int IndicatorWidth() const { return FIndicatorWidth; }
    void SetIndicatorWidth(int Value);
    TColor RowSeparatorColor() const { return FRowSeparatorColor; }
    void SetRowSeparatorColor(TColor Value);
    int RowSeparatorWidth() const { return FRowSeparatorWidth; }
    void SetRowSeparatorWidth(int Value);

    // Effective values.
    TColor GetGridLineColor() const;
    // clDefault stands for a choice not made and is no colour to paint with, so drawing code needs
    // this and GetGridLineColor and not RowSeparatorColor() or GridLineColor().
    TColor GetRowSeparatorColor() const;
    // This and the next two return the stored field as it is, so they agree with the plain
    // getters. They are not virtual: a derived class that declares one again is not heard by code
    // holding a pointer to this class.
    bool GetFooterMultiSummaries() const { return FFooterMultiSummaries; }
    bool GetGroupFooterMultiSummaries() const { return FGroupFooterMultiSummaries; }
    TvlGridGroupSummaryLayout GetGroupSummaryLayout() const { return FGroupSummaryLayout; }

    // Corrects the caller's variable in place through the reference and changes nothing in the
    // options, as the const says. It is virtual so that a derived option set can ask for other
    // limits.
    virtual void CheckDataRowHeight(int& AValue) const;
    virtual void CheckGroupRowHeight(int& AValue) const;
    // The rows layout's smallest data and group row heights; 0 until the
    // layout fills the hooks.
    using TRowHeightHook = int (*)(const TvlGridTableView* AView);
    // The hook is static, so one function serves every table view in the program, and a later call
    // replaces the earlier function. It is a plain function pointer, which can't carry captured
    // state, so the view is passed as the argument. Without a hook the minimum is 0: a height of 5
    // then stays 5, so set the hooks before heights are assigned.
    static void SetMinDataRowHeightHook(TRowHeightHook AHook);
    static void SetMinGroupRowHeightHook(TRowHeightHook AHook);

    // Names older forms kept here for the new-item row; read only.
    // False for a name that is not one of them.
    bool ReadOlderProperty(const String& AName, const Variant& AValue);
    void Assign(const TPersistent* Source) override;

protected:
    // The header's height decides where the rows below it start. A change of automatic height
    // therefore has to be reported as a layout change; repainting alone would leave the rows at
    // their old places.
    void ItemCaptionAutoHeightChanged() override { Changed(vckLayout); }

private:
    // The way from these options to the view's new-item row options, where the settings behind the
    // names read by ReadOlderProperty now live.
    TvlGridNewItemRowOptions* newItemRowOf() const;
    bool FColumnAutoWidth = false;
    int FDataRowHeight = 0;
    bool FExpandButtonsForEmptyDetails = true;
    bool FFooter = false;
    bool FFooterAutoHeight = false;
    bool FFooterMultiSummaries = false;
    TColor FGridLineColor = clDefault;
    TvlGridLines FGridLines = glBoth;
    bool FGroupByBox = true;
    bool FGroupFooterMultiSummaries = false;
    TvlGridGroupFootersMode FGroupFooters = gfInvisible;
    int FGroupRowHeight = 0;
    TvlGridGroupRowStyle FGroupRowStyle = grsStandard;
    TvlGridGroupSummaryLayout FGroupSummaryLayout = gslStandard;
    bool FHeader = true;
    int FHeaderHeight = 0;
    bool FIndicator = false;
    // Unlike the heights above, the indicator width starts with a real size and not with 0.
    int FIndicatorWidth = 12;
    TColor FRowSeparatorColor = clDefault;
    int FRowSeparatorWidth = 0;
};

// The settings of a special row (new-item row, filter row).
class TvlGridSpecialRowOptions : public TvlCustomGridOptions {
public:
    using TvlCustomGridOptions::TvlCustomGridOptions;
    String ClassName() const override { return String::fromLatin1("TvlGridSpecialRowOptions"); }
    // There is no ClassInfo override beside it, because the class has pure virtual methods and an
    // object can only be of a derived class. Both derived classes below supply their own.
    static const TClassInfo& StaticClassInfo();
    TvlGridTableView* GridView() const;
    // The own text when one is assigned, else the default of the moment.
    String InfoText() const;
    // A text set here replaces the default. Until then InfoText asks GetDefaultInfoText on each
    // read, so a default that changes while the program runs is followed, where a copied one would
    // go stale.
    void SetInfoText(const String& Value);
    bool IsInfoTextStored() const { return FIsInfoTextAssigned; }
    TColor SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(TColor Value);
    int SeparatorWidth() const { return FSeparatorWidth; }
    void SetSeparatorWidth(int Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // SeparatorColor returns what is stored, clDefault at first. This one is for drawing, with
    // GetDefaultSeparatorColor as the source of the colour when none was chosen.
    TColor GetSeparatorColor() const;
    void Assign(const TPersistent* Source) override;

protected:
    virtual String GetDefaultInfoText() const = 0;
    virtual TColor GetDefaultSeparatorColor() const;
    // Pure because the two special rows need different work when they appear or vanish. The filter
    // row, for one, is an object that TvlGridViewData::CheckFilterRow makes or drops according to
    // the option.
    virtual void VisibleChanged() = 0;

private:
    String FInfoText;
    // Kept apart from the text so that an empty text given on purpose can be told from no text at
    // all. IsInfoTextStored returns it, so a default text is not reported as one to store.
    bool FIsInfoTextAssigned = false;
    TColor FSeparatorColor = clDefault;
    int FSeparatorWidth = 6;
    bool FVisible = false;
};

// Has no settings beyond those of the base. It only fills in what the base leaves open: the
// default text and the reaction to a change of Visible.
class TvlGridNewItemRowOptions : public TvlGridSpecialRowOptions {
public:
    using TvlGridSpecialRowOptions::TvlGridSpecialRowOptions;
    String ClassName() const override { return String::fromLatin1("TvlGridNewItemRowOptions"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    String GetDefaultInfoText() const override;
    void VisibleChanged() override;
};

class TvlGridFilterRowOptions : public TvlGridSpecialRowOptions {
public:
    using TvlGridSpecialRowOptions::TvlGridSpecialRowOptions;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterRowOptions"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    // With fracOnCellExit, the starting value, a typed condition waits until the cell is left.
    // With fracImmediately it is applied while the user types, so the rows may be filtered anew at
    // each step.
    TvlGridFilterRowApplyChangesMode ApplyChanges() const { return FApplyChanges; }
    void SetApplyChanges(TvlGridFilterRowApplyChangesMode Value);
    void Assign(const TPersistent* Source) override;

protected:
    String GetDefaultInfoText() const override;
    void VisibleChanged() override;

private:
    TvlGridFilterRowApplyChangesMode FApplyChanges = fracOnCellExit;
};

// One column's text shown across the whole width of every data row.
class TvlGridPreview : public TvlCustomGridOptions {
public:
    using TvlCustomGridOptions::TvlCustomGridOptions;
    String ClassName() const override { return String::fromLatin1("TvlGridPreview"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TvlGridTableView* GridView() const;
    bool AutoHeight() const { return FAutoHeight; }
    void SetAutoHeight(bool Value);
    TvlGridColumn* Column() const { return FColumn; }
    // A column of another view counts as none.
    void SetColumn(TvlGridColumn* Value);
    int LeftIndent() const { return FLeftIndent; }
    void SetLeftIndent(int Value);
    // Starts at 3, so a long text doesn't by itself make its row grow without end while AutoHeight
    // is on.
    int MaxLineCount() const { return FMaxLineCount; }
    void SetMaxLineCount(int Value);
    TvlGridPreviewPlace Place() const { return FPlace; }
    void SetPlace(TvlGridPreviewPlace Value);
    int RightIndent() const { return FRightIndent; }
    void SetRightIndent(int Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // Both conditions are needed, so Visible and Column can be set in either order. With Visible
    // true and no column this is false, and it turns true as soon as a column of this view is set.
    // Code that lays out or draws the preview should ask this and not Visible.
    bool IsActive() const { return FVisible && FColumn != nullptr; }
    // FColumn is not owned, so the column can be freed while the preview still points to it. The
    // removal notice is the chance to clear the pointer before IsActive or any drawing relies on
    // it.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The source's column belongs to the source's view. SetColumn counts a column of another view
    // as none, so copying the pointer from one view to another can't carry the setting over; the
    // matching column of this view is what is wanted.
    void Assign(const TPersistent* Source) override;

private:
    bool FAutoHeight = true;
    TvlGridColumn* FColumn = nullptr;  // not owned
    int FLeftIndent = 20;
    int FMaxLineCount = 3;
    TvlGridPreviewPlace FPlace = ppBottom;
    int FRightIndent = 5;
    bool FVisible = false;
};

using TvlGridGetFooterStyleExEvent = TDelegate<void(TvlGridTableView* Sender, TvlCustomGridRow* ARow, TvlGridColumn* AColumn,
                                                    int AFooterGroupLevel, TvlStyle*& AStyle)>;
using TvlGridGetFooterSummaryStyleEvent =
    TDelegate<void(TvlGridTableView* AView, TvlCustomGridRow* ARow, TvlGridColumn* AColumn, int AFooterGroupLevel,
                   TvlDataSummaryItem* ASummaryItem, TvlStyle*& AStyle)>;
using TvlGridGetGroupStyleEvent =
    TDelegate<void(TvlGridTableView* Sender, TvlCustomGridRecord* ARecord, int ALevel, TvlStyle*& AStyle)>;
using TvlGridGetGroupSummaryStyleEvent = TDelegate<void(TvlGridTableView* Sender, TvlGridGroupRow* ARow, TvlGridColumn* AColumn,
                                                        TvlDataSummaryItem* ASummaryItem, TvlStyle*& AStyle)>;
using TvlGridGetHeaderStyleEvent = TDelegate<void(TvlGridTableView* Sender, TvlGridColumn* AColumn, TvlStyle*& AStyle)>;

// A footer cell: the data handed to the footer style resolution.
class TvlGridRowFooterCellPos : public TObject {
public:
    // Bundles four values into one object, since the style resolution takes its data as a single
    // TObject pointer. The initialisers follow the order of the fields and not that of the
    // parameters, because members are initialised in the order they are declared.
    TvlGridRowFooterCellPos(TvlCustomGridRow* ARow, TvlGridColumn* AColumn, int AFooterGroupLevel, TvlDataSummaryItem* ASummaryItem)
        : Column(AColumn), FooterGroupLevel(AFooterGroupLevel), Row(ARow), SummaryItem(ASummaryItem)
    {
    }
    String ClassName() const override { return String::fromLatin1("TvlGridRowFooterCellPos"); }
    // The pointers here are borrowed: the object doesn't own what they point to and frees nothing.
    // It must not be kept beyond the life of the row, the column or the summary item.
    TvlGridColumn* Column;
    int FooterGroupLevel;
    TvlCustomGridRow* Row;
    TvlDataSummaryItem* SummaryItem;
};

// Ties a group row to one of its summary items in a single TObject, the form in which
// DefaultViewParams and GetCellContentParams accept their data. Both pointers are borrowed, as in
// TvlGridRowFooterCellPos.
class TvlGridGroupSummaryInfo : public TObject {
public:
    TvlGridGroupSummaryInfo(TvlGridGroupRow* ARow, TvlDataSummaryItem* ASummaryItem) : Row(ARow), SummaryItem(ASummaryItem) {}
    String ClassName() const override { return String::fromLatin1("TvlGridGroupSummaryInfo"); }
    TvlGridGroupRow* Row;
    TvlDataSummaryItem* SummaryItem;
};

class TvlGridTableViewStyles : public TvlCustomGridTableViewStyles {
public:
    enum {
        // Numbering starts at 8 and counts on: vsFooter is 9, vsGroup 10, vsHeader 15, vsIndicator
        // 17 and vsPreview 18. The slots of the base share the same numbers and must stay below 8,
        // so a slot added there means moving this start. A name inserted in the middle shifts
        // those after it.
        vsFilterRowInfoText = 8, vsFooter, vsGroup, vsGroupByBox, vsGroupFooterSortedSummary, vsGroupSortedSummary,
        vsGroupSummary, vsHeader, vsNewItemRowInfoText, vsIndicator, vsPreview
    };
    explicit TvlGridTableViewStyles(TPersistent* AOwner) : TvlCustomGridTableViewStyles(AOwner) {}
    String ClassName() const override { return String::fromLatin1("TvlGridTableViewStyles"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    // Styles can also sit in a TvlGridTableViewStyleSheet, which is not a view and may serve
    // several, so code in this class can't take for granted that there is one view to ask.
    TvlGridTableView* GridView() const;

    TvlCustomStyle* FilterRowInfoText() const { return GetValue(vsFilterRowInfoText); }
    void SetFilterRowInfoText(TvlCustomStyle* Value) { SetValue(vsFilterRowInfoText, Value); }
    TvlCustomStyle* Footer() const { return GetValue(vsFooter); }
    void SetFooter(TvlCustomStyle* Value) { SetValue(vsFooter, Value); }
    TvlCustomStyle* Group() const { return GetValue(vsGroup); }
    void SetGroup(TvlCustomStyle* Value) { SetValue(vsGroup, Value); }
    TvlCustomStyle* GroupByBox() const { return GetValue(vsGroupByBox); }
    void SetGroupByBox(TvlCustomStyle* Value) { SetValue(vsGroupByBox, Value); }
    TvlCustomStyle* GroupFooterSortedSummary() const { return GetValue(vsGroupFooterSortedSummary); }
    void SetGroupFooterSortedSummary(TvlCustomStyle* Value) { SetValue(vsGroupFooterSortedSummary, Value); }
    TvlCustomStyle* GroupSortedSummary() const { return GetValue(vsGroupSortedSummary); }
    void SetGroupSortedSummary(TvlCustomStyle* Value) { SetValue(vsGroupSortedSummary, Value); }
    TvlCustomStyle* GroupSummary() const { return GetValue(vsGroupSummary); }
    void SetGroupSummary(TvlCustomStyle* Value) { SetValue(vsGroupSummary, Value); }
    TvlCustomStyle* Header() const { return GetValue(vsHeader); }
    void SetHeader(TvlCustomStyle* Value) { SetValue(vsHeader, Value); }
    TvlCustomStyle* Indicator() const { return GetValue(vsIndicator); }
    void SetIndicator(TvlCustomStyle* Value) { SetValue(vsIndicator, Value); }
    TvlCustomStyle* NewItemRowInfoText() const { return GetValue(vsNewItemRowInfoText); }
    void SetNewItemRowInfoText(TvlCustomStyle* Value) { SetValue(vsNewItemRowInfoText, Value); }
    TvlCustomStyle* Preview() const { return GetValue(vsPreview); }
    void SetPreview(TvlCustomStyle* Value) { SetValue(vsPreview, Value); }

    // ---- events (setting one reports a property change of the view)
#define VL_GRID_TABLE_STYLES_EVENT(Type, Name)              \
    const Type& Name() const { return F##Name; }           \
    void Set##Name(const Type& Value);
    // Each use makes a getter and a setter and relies on a field called F plus the name:
    // OnGetFooterStyle gives SetOnGetFooterStyle and needs FOnGetFooterStyle. The setters are only
    // declared, because they also report the change, so a new event needs a line here, a field
    // below and a setter body.
    VL_GRID_TABLE_STYLES_EVENT(TvlGridGetCellStyleEvent, OnGetFooterStyle)
    VL_GRID_TABLE_STYLES_EVENT(TvlGridGetFooterStyleExEvent, OnGetFooterStyleEx)
    VL_GRID_TABLE_STYLES_EVENT(TvlGridGetFooterSummaryStyleEvent, OnGetFooterSummaryStyle)
    VL_GRID_TABLE_STYLES_EVENT(TvlGridGetGroupStyleEvent, OnGetGroupStyle)
    VL_GRID_TABLE_STYLES_EVENT(TvlGridGetGroupSummaryStyleEvent, OnGetGroupSummaryStyle)
    VL_GRID_TABLE_STYLES_EVENT(TvlGridGetHeaderStyleEvent, OnGetHeaderStyle)
    VL_GRID_TABLE_STYLES_EVENT(TvlGridGetCellStyleEvent, OnGetPreviewStyle)
#undef VL_GRID_TABLE_STYLES_EVENT

    virtual void GetFooterCellParams(TvlCustomGridRow* ARow, TvlGridColumn* AColumn, int AFooterGroupLevel,
                                     TvlDataSummaryItem* ASummaryItem, TvlViewParams& AParams);
    // The row, column, footer level and summary item are the same four values that
    // TvlGridRowFooterCellPos holds, so they can be packed into one and passed on as the data of a
    // style lookup.
    virtual void GetFooterParams(TvlCustomGridRow* ARow, TvlGridColumn* AColumn, int AFooterGroupLevel,
                                 TvlDataSummaryItem* ASummaryItem, TvlViewParams& AParams);
    // The level is an argument of its own, so a record can be asked about with a level other than
    // the one it stands on.
    virtual void GetGroupParams(TvlCustomGridRecord* ARecord, int ALevel, TvlViewParams& AParams);
    virtual void GetGroupSummaryParams(TvlGridGroupRow* ARow, TvlDataSummaryItem* ASummaryItem, TvlViewParams& AParams);
    // The row's sorted summary takes GroupSortedSummary; others their column's.
    virtual void GetGroupSummaryCellParams(TvlGridGroupRow* ARow, TvlDataSummaryItem* ASummaryItem, TvlViewParams& AParams);
    // The selection's parameters while the row is drawn selected.
    virtual void GetGroupSummaryCellContentParams(TvlGridGroupRow* ARow, TvlDataSummaryItem* ASummaryItem,
                                                  TvlViewParams& AParams);
    // The column has a GetHeaderParams of its own in TvlGridColumnStyles, which needs no column
    // argument because that style set belongs to one column.
    virtual void GetHeaderParams(TvlGridColumn* AColumn, TvlViewParams& AParams);
    virtual void GetPreviewParams(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem, TvlViewParams& AParams);

    // A group summary cell's content is its own summary style (a selected
    // summary keeps that font under the selection colours).
    void GetCellContentParams(TvlCustomGridRecord* ARecord, TObject* AItem, TvlViewParams& AParams) override;
    void GetContentParams(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem, TvlViewParams& AParams) override;
    void GetRecordContentParams(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem, TvlViewParams& AParams) override;
    // Index is a vs number and decides how AData has to be read, since the static type says
    // nothing. A footer slot, for instance, expects a TvlGridRowFooterCellPos. Calling with an
    // index and data that don't belong together ends in a wrong cast.
    void DefaultViewParams(int Index, TObject* AData, TvlViewParams& AParams) override;
    void Assign(const TPersistent* Source) override;

private:
    // The sorted-summary slot's defaults come back through the column.
    bool FProcessingGroupSortedSummary = false;
    TvlGridGetCellStyleEvent FOnGetFooterStyle;
    TvlGridGetFooterStyleExEvent FOnGetFooterStyleEx;
    TvlGridGetFooterSummaryStyleEvent FOnGetFooterSummaryStyle;
    TvlGridGetGroupStyleEvent FOnGetGroupStyle;
    TvlGridGetGroupSummaryStyleEvent FOnGetGroupSummaryStyle;
    TvlGridGetHeaderStyleEvent FOnGetHeaderStyle;
    TvlGridGetCellStyleEvent FOnGetPreviewStyle;
};

// A style sheet whose style set is a table view's, shared by several views.
class TvlGridTableViewStyleSheet : public TvlCustomStyleSheet {
public:
    explicit TvlGridTableViewStyleSheet(TComponent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlGridTableViewStyleSheet"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    // Being static and returning the base type, it can be used as a plain factory function where
    // only TvlCustomStyleSheet is known.
    static TvlCustomStyleSheet* SheetClass(TComponent* AOwner) { return new TvlGridTableViewStyleSheet(AOwner); }  // owned by AOwner
    // Returns the sheet's style set with the table view's type. That rests on CreateStyles making
    // a TvlGridTableViewStyles or a class derived from it.
    TvlGridTableViewStyles* Styles() const;
    void SetStyles(const TvlGridTableViewStyles* Value);
    // Must name the class that CreateStyles makes. A typeid names one exact class and not its
    // descendants, so a sheet derived from this one with another style class has to override both
    // methods together.
    const std::type_info& StylesClass() const override { return typeid(TvlGridTableViewStyles); }

protected:
    // The caller receives ownership through the unique_ptr. The result has the base type, so the
    // real class is known only through StylesClass and the conversion in Styles.
    std::unique_ptr<TvlCustomStyles> CreateStyles() override;
};

// ---- columns ----------------------------------------------------------------------------

class TvlGridColumnOptions : public TvlCustomGridTableItemOptions {
public:
    using TvlCustomGridTableItemOptions::TvlCustomGridTableItemOptions;
    String ClassName() const override { return String::fromLatin1("TvlGridColumnOptions"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    // Only the column's wish, off at the start. Ask TvlGridColumn::IsCellMerging for the answer
    // that counts, as the view has a say too through CanCellMerging.
    bool CellMerging() const { return FCellMerging; }
    void SetCellMerging(bool Value);
    // On at the start, so a column takes part once the view shows group footers.
    // TvlGridColumn::CanShowGroupFooters gives the column's full answer.
    bool GroupFooters() const { return FGroupFooters; }
    void SetGroupFooters(bool Value);
    // Off: the column keeps its width (it cannot be sized, MinWidth reads as Width).
    bool HorzSizing() const { return FHorzSizing; }
    // With this off, raising MinWidth has no visible effect, because MinWidth then reads as the
    // current Width; the value comes into play again once sizing is allowed.
    void SetHorzSizing(bool Value);
    void Assign(const TPersistent* Source) override;

private:
    bool FCellMerging = false;
    bool FGroupFooters = true;
    bool FHorzSizing = true;
};

class TvlGridColumnStyles : public TvlCustomGridTableItemStyles {
public:
    // Counts on from 1: csFooter is 1, csGroupSummary 2 and csHeader 3. The number 0 is left to
    // the base's slot, with which these share one index space.
    enum { csFooter = 1, csGroupSummary, csHeader };
    // The parameter has the base item type, yet Column returns a TvlGridColumn. Only pass an item
    // that really is a column of the table view.
    explicit TvlGridColumnStyles(TvlCustomGridTableItem* AItem) : TvlCustomGridTableItemStyles(AItem) {}
    String ClassName() const override { return String::fromLatin1("TvlGridColumnStyles"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TvlGridColumn* Column() const;
    TvlGridTableView* GridView() const;
    TvlCustomStyle* Footer() const { return GetValue(csFooter); }
    void SetFooter(TvlCustomStyle* Value) { SetValue(csFooter, Value); }
    TvlCustomStyle* GroupSummary() const { return GetValue(csGroupSummary); }
    void SetGroupSummary(TvlCustomStyle* Value) { SetValue(csGroupSummary, Value); }
    TvlCustomStyle* Header() const { return GetValue(csHeader); }
    void SetHeader(TvlCustomStyle* Value) { SetValue(csHeader, Value); }

    // Setting one reports a property change of the column.
    void SetOnGetFooterStyle(const TvlGridGetCellStyleEvent& Value);
    void SetOnGetFooterStyleEx(const TvlGridGetFooterStyleExEvent& Value);
    void SetOnGetFooterSummaryStyle(const TvlGridGetFooterSummaryStyleEvent& Value);
    void SetOnGetGroupSummaryStyle(const TvlGridGetGroupSummaryStyleEvent& Value);
    void SetOnGetHeaderStyle(const TvlGridGetHeaderStyleEvent& Value);
    const TvlGridGetCellStyleEvent& OnGetFooterStyle() const { return FOnGetFooterStyle; }
    const TvlGridGetFooterStyleExEvent& OnGetFooterStyleEx() const { return FOnGetFooterStyleEx; }
    const TvlGridGetFooterSummaryStyleEvent& OnGetFooterSummaryStyle() const { return FOnGetFooterSummaryStyle; }
    const TvlGridGetGroupSummaryStyleEvent& OnGetGroupSummaryStyle() const { return FOnGetGroupSummaryStyle; }
    const TvlGridGetHeaderStyleEvent& OnGetHeaderStyle() const { return FOnGetHeaderStyle; }

    // Takes the arguments of the view's GetFooterParams less the column, which this style set
    // already knows.
    virtual void GetFooterParams(TvlCustomGridRow* ARow, int AFooterGroupLevel, TvlDataSummaryItem* ASummaryItem,
                                 TvlViewParams& AParams);
    virtual void GetGroupSummaryParams(TvlGridGroupRow* ARow, TvlDataSummaryItem* ASummaryItem, TvlViewParams& AParams);
    virtual void GetHeaderParams(TvlViewParams& AParams);
    // Index is a cs number and not a vs number. The header is 3 here but 15 in the view's styles,
    // so an index must be translated before a lookup passes from the column's styles to the
    // view's.
    void DefaultViewParams(int Index, TObject* AData, TvlViewParams& AParams) override;
    void Assign(const TPersistent* Source) override;

private:
    TvlGridGetCellStyleEvent FOnGetFooterStyle;
    TvlGridGetFooterStyleExEvent FOnGetFooterStyleEx;
    TvlGridGetFooterSummaryStyleEvent FOnGetFooterSummaryStyle;
    TvlGridGetGroupSummaryStyleEvent FOnGetGroupSummaryStyle;
    TvlGridGetHeaderStyleEvent FOnGetHeaderStyle;
};

class TvlGridColumnHeaderViewInfo;
class TvlCustomGridViewCellViewInfo;
class TvlGridDataRow;

using TvlGridGroupSummaryCellCustomDrawEvent =
    TDelegate<void(TObject* Sender, TvlCanvas* ACanvas, TvlGridGroupRow* ARow, TvlGridColumn* AColumn,
                   TvlDataSummaryItem* ASummaryItem, TvlCustomGridViewCellViewInfo* AViewInfo, bool& ADone)>;
using TvlGridColumnCompareRowValuesEvent =
    TDelegate<void(TvlGridColumn* Sender, TvlGridDataRow* ARow1, TvlCustomEditProperties* AProperties1, const Variant& AValue1,
                   TvlGridDataRow* ARow2, TvlCustomEditProperties* AProperties2, const Variant& AValue2, bool& AAreEqual)>;
using TvlGridColumnCompareValuesEvent =
    TDelegate<void(TvlGridColumn* Sender, TvlCustomEditProperties* AProperties1, const Variant& AValue1,
                   TvlCustomEditProperties* AProperties2, const Variant& AValue2, bool& AAreEqual)>;

// A column of the table view: an item with a header, footer alignments, a
// header glyph and the rules that tie it to the preview and the filter row.
class TvlGridColumn : public TvlCustomGridTableItem {
public:
    explicit TvlGridColumn(TComponent* AOwner);
    // Has to be defined where TvlGridColumnSummary is complete, since FSummary deletes one and
    // this header only declares the class. An implicit inline destructor would not compile for
    // files that include just this header.
    ~TvlGridColumn() override;
    String ClassName() const override { return String::fromLatin1("TvlGridColumn"); }
    // The published properties a stored form holds (vlGridTableViewStreaming.cpp).
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    TvlGridTableView* GridView() const;
    TvlGridColumnOptions* Options() const;
    TvlGridColumnStyles* Styles() const;

    // Default: the alignment the binding's default values provider reports.
    TAlignment FooterAlignmentHorz() const;
    // Marks the alignment as the column's own. From then on it no longer follows the default, even
    // if the two happen to be equal.
    void SetFooterAlignmentHorz(TAlignment Value);
    bool IsFooterAlignmentHorzStored() const;
    TAlignment GroupSummaryAlignment() const { return GetGroupSummaryAlignment(); }
    void SetGroupSummaryAlignment(TAlignment Value);
    bool IsGroupSummaryAlignmentStored() const;
    TAlignment GetGroupSummaryAlignment() const;
    // The column keeps ownership through FHeaderGlyph. Callers may look at the bitmap or draw into
    // it but must not delete it.
    TBitmap* HeaderGlyph() const { return FHeaderGlyph.get(); }
    void SetHeaderGlyph(const TBitmap* Value);
    TAlignment HeaderGlyphAlignmentHorz() const { return FHeaderGlyphAlignmentHorz; }
    void SetHeaderGlyphAlignmentHorz(TAlignment Value);
    TvlAlignmentVert HeaderGlyphAlignmentVert() const { return FHeaderGlyphAlignmentVert; }
    void SetHeaderGlyphAlignmentVert(TvlAlignmentVert Value);
    // The data controller's summary items of this column.
    TvlGridColumnSummary* Summary() const;
    // The summary items belong to the data controller, so this changes the controller's summaries
    // for the column and not just an object held by the column.
    void SetSummary(const TvlGridColumnSummary* Value);

    // ---- events (setting one reports a property change, so that the
    // view's clones take the new handler too)
#define VL_GRID_COLUMN_EVENT(Type, Name)                    \
    const Type& Name() const { return F##Name; }           \
    void Set##Name(const Type& Value);
    // The first two events both judge merging: one also receives the two rows, the other only the
    // properties and values. The header's event type serves the footer cell too, so a footer
    // handler gets a header view info. As with the styles, each use needs a matching field and a
    // setter body.
    VL_GRID_COLUMN_EVENT(TvlGridColumnCompareRowValuesEvent, OnCompareRowValuesForCellMerging)
    VL_GRID_COLUMN_EVENT(TvlGridColumnCompareValuesEvent, OnCompareValuesForCellMerging)
    VL_GRID_COLUMN_EVENT(TvlGridColumnCustomDrawHeaderEvent, OnCustomDrawFooterCell)
    VL_GRID_COLUMN_EVENT(TvlGridGroupSummaryCellCustomDrawEvent, OnCustomDrawGroupSummaryCell)
    VL_GRID_COLUMN_EVENT(TvlGridColumnCustomDrawHeaderEvent, OnCustomDrawHeader)
    VL_GRID_COLUMN_EVENT(TNotifyEvent, OnHeaderClick)
#undef VL_GRID_COLUMN_EVENT

    bool GetVisible() const override;
    bool GetVisibleForCustomization() const override;
    bool HasFixedWidth() const override;
    bool IsVisibleStored() const override;
    bool IsVisibleForCustomizationStored() const override;
    bool CanHorzSize() const override;
    void ForceWidth(int Value) override;
    bool IsWidthFixed() const override;
    void MakeFocused() override;
    void BestFitApplied(bool AFireEvents) override;
    // Wide enough for the cells with their grid lines and for the caption
    // and summaries the column shows in the header and the footers.
    int CalculateBestFitWidth() override;

    // With auto widths, every column takes the width its header has now.
    virtual void AssignColumnWidths();
    // Virtual, and the question to ask before merging cells, since Options()->CellMerging() alone
    // leaves the view's conditions out.
    virtual bool IsCellMerging() const;
    virtual bool CanShowGroupFooters() const;
    virtual bool HideOnGrouping() const;
    // Grouping by the user: hides or shows the column as the options say.
    bool ChangeGroupIndexByUser(int Value, bool AShowOnUngrouping = true);
    // Judges whether two cells of this column may be drawn as one. Both cells' edit properties are
    // passed along with the values, because properties can differ between rows and equal values
    // may then look different. A handler overrules the result through the reference AAreEqual.
    bool CompareValuesForCellMerging(TvlGridDataRow* ARow1, TvlCustomEditProperties* AProperties1, const Variant& AValue1,
                                     TvlGridDataRow* ARow2, TvlCustomEditProperties* AProperties2, const Variant& AValue2);
    // The column keeps no flag for this. The one place that knows is the view's
    // TvlGridPreview::Column, so a view has at most one preview column.
    bool IsPreview() const;
    // Works on the view's preview and not on a field of this column. Setting it for a second
    // column therefore takes the role away from the first.
    void SetIsPreview(bool Value);
    // In the controller's block of selected columns.
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value);
    // Whether the filter row may filter this column with a like pattern.
    bool SupportsLikeFilter(TvlCustomGridRecord* ARecord);
    // In the filter row: its condition's value, else the cell's.
    Variant GetEditValue() override;
    // The counterpart of GetEditValue. With the filter row focused the value becomes the item's
    // filter condition; otherwise it goes to the cell of a record. Mixing the two up would write a
    // search text into the data.
    void SetEditValue(const Variant& AValue) override;
    bool CanEdit() override;
    bool CanFocus(TvlCustomGridRecord* ARecord) override;
    // The headers of a plain table stand in a single line, so each column is at the top and at the
    // bottom at once, and only the first and last are at an edge sideways. With one line the Most
    // variants give the same answers.
    bool IsTop() const { return true; }
    bool IsBottom() const { return true; }
    bool IsLeft() const { return IsFirst(); }
    bool IsRight() const { return IsLast(); }
    bool IsMostTop() const { return true; }
    bool IsMostBottom() const { return true; }
    bool IsMostLeft() const { return IsFirst(); }
    bool IsMostRight() const { return IsLast(); }
    void DoHeaderClick();
    // The column's own drawing of its header and footer cells, before the view's.
    void DoCustomDrawHeader(TvlCanvas* ACanvas, TvlGridColumnHeaderViewInfo* AViewInfo, bool& ADone);
    // ADone goes in and out by reference: a handler sets it to true to tell the caller that the
    // cell has been drawn.
    void DoCustomDrawFooterCell(TvlCanvas* ACanvas, TvlGridColumnHeaderViewInfo* AViewInfo, bool& ADone);

    // The names added to AProperties here are the ones later passed to GetStoredPropertyValue and
    // SetStoredPropertyValue. A property added in one of the three methods has to be handled in
    // the other two.
    bool GetStoredProperties(TStrings* AProperties) override;
    void GetStoredPropertyValue(const String& AName, Variant& AValue) override;
    void SetStoredPropertyValue(const String& AName, const Variant& AValue) override;
    void Assign(const TPersistent* Source) override;

protected:
    // Must return TvlGridColumnOptions or a class derived from it, since Options hands the object
    // out with that type. The same holds for the next method and Styles.
    TOptionsClass GetOptionsClass() const override;
    TStylesClass GetStylesClass() const override;

private:
    TvlGridTableController* tableController() const;
    // Has the signature of a change notice, so drawing into the existing bitmap, which doesn't
    // pass through SetHeaderGlyph, can still be noticed.
    void headerGlyphChanged(TObject* Sender);
    bool isFilterRowFocused() const;
    // The controller looks after the block of selected columns and, as a friend, can write
    // FSelected without going through SetSelected. Code that watches only the setter may thus miss
    // a change.
    friend class TvlGridTableController;
    bool FSelected = false;
    TAlignment defaultAlignment() const;
    TAlignment FFooterAlignmentHorz = taLeftJustify;
    // taLeftJustify in the field above is just a filler. While this flag is false the alignment
    // comes from defaultAlignment, so left alignment chosen on purpose can be told from nothing
    // chosen. The group summary alignment has such a pair too.
    bool FIsFooterAlignmentHorzAssigned = false;
    TAlignment FGroupSummaryAlignment = taLeftJustify;
    bool FIsGroupSummaryAlignmentAssigned = false;
    std::unique_ptr<TBitmap> FHeaderGlyph;
    TAlignment FHeaderGlyphAlignmentHorz = taLeftJustify;
    TvlAlignmentVert FHeaderGlyphAlignmentVert = vaCenter;
    // Mutable because Summary is const and still has to create the object on its first call.
    mutable std::unique_ptr<TvlGridColumnSummary> FSummary;  // made on first use
    TvlGridColumnCompareRowValuesEvent FOnCompareRowValuesForCellMerging;
    TvlGridColumnCompareValuesEvent FOnCompareValuesForCellMerging;
    TvlGridColumnCustomDrawHeaderEvent FOnCustomDrawFooterCell;
    TvlGridGroupSummaryCellCustomDrawEvent FOnCustomDrawGroupSummaryCell;
    TvlGridColumnCustomDrawHeaderEvent FOnCustomDrawHeader;
    TNotifyEvent FOnHeaderClick;
};


// ---- rows and table view data -----------------------------------------------------------

// A row of the table: what it answers beyond a record.
class TvlCustomGridRow : public TvlCustomGridRecord {
public:
    using TvlCustomGridRecord::TvlCustomGridRecord;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridRow"); }
    TvlGridTableView* GridView() const;
    // Left and right arrows collapse and expand, numpad * expands all.
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    // A double click toggles the row's expansion.
    virtual bool ExpandOnDblClick() const { return GetExpandable(); }
    // False here and so for group rows. TvlGridDataRow turns it on, TvlGridNewItemRow turns it off
    // again, and the filter row inherits that last answer.
    virtual bool SupportsCellMultiSelect() const { return false; }
};

class TvlGridDataRow : public TvlCustomGridRow {
public:
    using TvlCustomGridRow::TvlCustomGridRow;
    String ClassName() const override { return String::fromLatin1("TvlGridDataRow"); }
    bool GetHasCells() const override { return true; }
    bool SupportsCellMultiSelect() const override { return true; }
    // TvlGridMasterDataRow overrides this once more, because its rows have details to lay out as
    // well.
    TvlCustomGridRecordViewInfoClass GetViewInfoClass() const override;
};

// The place to type a new record; not part of the row index.
class TvlGridNewItemRow : public TvlGridDataRow {
public:
    using TvlGridDataRow::TvlGridDataRow;
    String ClassName() const override { return String::fromLatin1("TvlGridNewItemRow"); }
    // A block of cells spans records by their place in the row index. This row has no place there,
    // so it can't be part of one.
    bool SupportsCellMultiSelect() const override { return false; }
};

// The row of filter conditions; not part of the row index.
class TvlGridFilterRow : public TvlGridNewItemRow {
public:
    using TvlGridNewItemRow::TvlGridNewItemRow;
    // Because the class derives from TvlGridNewItemRow, a cast or type test for that class
    // succeeds for the filter row as well. Code that treats the two rows differently must test for
    // the filter row first.
    ~TvlGridFilterRow() override;
    String ClassName() const override { return String::fromLatin1("TvlGridFilterRow"); }
    // The row is not in the row index, so there is no entry from which its record info could be
    // fetched as for an ordinary row.
    void RefreshRecordInfo() override;
    // Answers from its own field, since the usual selection is kept for rows that are in the
    // index.
    bool GetSelected() const override { return FSelected; }
    // Its selection is its focus: the controller hears before and after.
    void SetSelected(bool Value) override;
    // Existing and being visible are the same thing for this row. It is hidden by being destroyed,
    // through TvlGridViewData::CheckFilterRow.
    bool GetVisible() const override { return true; }
    bool CanFocusCells() const override { return true; }
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    // The cells show the items' filter conditions; a value typed into a
    // cell replaces its item's conditions, an empty one removes them.
    String GetDisplayText(int AIndex) const override;
    Variant GetValue(int AIndex) const override;
    // Text and value are set by separate calls, because the condition shown in a cell has both a
    // display text and a value to compare with.
    void SetDisplayText(int AIndex, const String& Value) override;
    // The value's kind decides the operator, through GetOperatorForValue. A text containing a
    // wildcard becomes a like pattern; a text without one does so only when the caller doesn't ask
    // for the wildcard check.
    void SetValue(int AIndex, const Variant& Value) override;
    // The item's condition when the row can show it, else nullptr.
    TvlFilterCriteriaItem* GetFilterCondition(int AIndex) const;
    virtual String GetDisplayTextForValue(int AIndex, const Variant& AValue) const;
    // A text is a like pattern; with ACheckWildcards only when it holds a
    // wildcard character.
    virtual TvlFilterOperatorKind GetOperatorForValue(const Variant& AValue, bool ACheckWildcards) const;
    // Conditions can also come from other parts of the grid, with operators or values that a
    // single cell can't express. This is the test behind GetFilterCondition, which answers nullptr
    // for those.
    virtual bool IsConditionSupported(TvlFilterOperatorKind AOperator, const Variant& AValue) const;

private:
    bool FSelected = false;
};

// A data row whose record owns detail views: one per relation, that is per
// detail level; the data controller keeps which one is active and whether
// the details are expanded.
class TvlGridMasterDataRow : public TvlGridDataRow {
public:
    using TvlGridDataRow::TvlGridDataRow;
    String ClassName() const override { return String::fromLatin1("TvlGridMasterDataRow"); }
    void DoCollapse(bool ARecurse) override;
    void DoExpand(bool ARecurse) override;
    bool GetExpandable() const override;
    // The row keeps no flag for its details and the class has no fields: the data controller holds
    // the state. This differs from TvlGridGroupRow, which reads FRecordInfo.Expanded, a value that
    // speaks of groups.
    bool GetExpanded() const override;
    void ToggleExpanded() override;
    // The base answers with GetExpandable alone. Here the option ExpandMasterRowOnDblClick has a
    // say too, so that a double click can be left free for other uses.
    bool ExpandOnDblClick() const override;
    TvlCustomGridRecord* GetFirstFocusableChild() const override;
    // ARecursive matters when details are themselves masters: it asks for the last record at the
    // deepest level and not just the last of the first detail view, which is what moving the focus
    // upwards into the row needs.
    TvlCustomGridRecord* GetLastFocusableChild(bool ARecursive) const override;
    TvlCustomGridRecordViewInfoClass GetViewInfoClass() const override;
    // Some visible detail level has records for this master.
    virtual bool HasVisibleDetailRecords() const;

    // The active relation; an empty one gives way to the first relation
    // with records unless its level shows tabs for empty details.
    int ActiveDetailIndex() const;
    // What is set here is not always what ActiveDetailIndex returns. With three relations, index 0
    // set but empty and records in relation 1, the getter gives 1, unless level 0 shows tabs for
    // empty details.
    void SetActiveDetailIndex(int Value);
    // Asking for the view can create it. Use HasActiveDetailGridView when the question is only
    // whether there is one, or a mere check would build detail views for the rows it touches.
    TvlCustomGridView* ActiveDetailGridView() const;
    TvlGridLevel* ActiveDetailLevel() const;
    // Answered without making the detail view.
    bool HasActiveDetailGridView() const;
    // The detail view of the relation AIndex, made when first asked for.
    TvlCustomGridView* DetailGridViews(int AIndex) const;
    // AIndex is a relation number from 0 to RelationCount() - 1, the same numbering as
    // DetailGridViews.
    bool DetailHasRecords(int AIndex) const;
    int RelationCount() const;
    // Takes the level itself where SetActiveDetailIndex takes the relation's number, which spares
    // callers that hold a level the translation.
    void ActivateDetailLevel(TvlGridLevel* ALevel);
};

// A row that heads a group of records.
class TvlGridGroupRow : public TvlCustomGridRow {
public:
    using TvlCustomGridRow::TvlCustomGridRow;
    String ClassName() const override { return String::fromLatin1("TvlGridGroupRow"); }
    void DoCollapse(bool ARecurse) override;
    void DoExpand(bool ARecurse) override;
    bool GetExpandable() const override;
    // Comes from the record info filled by the data controller, so after expanding or collapsing
    // it is right only once that info has been refreshed.
    bool GetExpanded() const override { return FRecordInfo.Expanded; }
    bool GetHasCells() const override { return false; }
    // Lets code that walks the rows leave group rows out before it asks for a data record, which a
    // group header doesn't have.
    bool IsData() const override { return false; }
    bool GetHasChildren() const override;
    // A group row has no record of its own to write to, so both setters ignore the call. Code that
    // writes to a range of rows can thus pass over group rows without a special case. The casts to
    // void only keep the compiler from warning about unused parameters.
    void SetDisplayText(int AIndex, const String& Value) override { (void)AIndex; (void)Value; }
    void SetValue(int AIndex, const Variant& Value) override { (void)AIndex; (void)Value; }
    // The period's name ("Last week") when the grouped item groups dates by
    // ranges; else the data controller's text of the group.
    String GetDisplayText(int AIndex) const override;
    TvlCustomGridRecordViewInfoClass GetViewInfoClass() const override;
    // The grouped item's caption, " : " and the row's display text.
    virtual String GetGroupCaptionText() const;
    // The caption and, after a blank, the group's summary text.
    virtual String GetGroupCaptionTextWithSummary() const;
    virtual Variant GetGroupValue() const;
    TvlCustomGridTableItem* GroupedItem() const;
    // The summaries defined for this row's group level. Their values for this one group come from
    // GetGroupSummaryInfo.
    TvlDataGroupSummaryItems* GroupSummaryItems() const;
    // False without summaries for the row's group.
    bool GetGroupSummaryInfo(TvlDataGroupSummaryItems*& AItems, Variant*& AValues) const;
};

// The records of the table view: picks a row class per row.
class TvlGridViewData : public TvlCustomGridTableViewData {
public:
    using TvlCustomGridTableViewData::TvlCustomGridTableViewData;
    ~TvlGridViewData() override;
    String ClassName() const override { return String::fromLatin1("TvlGridViewData"); }
    TvlGridTableView* GridView() const;
    // Chooses from the row info alone, before a row object exists: TvlGridGroupRow for a group
    // header, TvlGridMasterDataRow for a record with details, TvlGridDataRow otherwise. A new kind
    // of row has to be added here to be created at all.
    TvlCustomGridRecordClass GetRecordClass(const TvlRowInfo& ARecordInfo) const override;
    // The filter row and the new-item row are not in the row index, so an index alone can't find
    // them. The kind fills that gap, and this method must undo GetRecordKind: the kind and index
    // taken from a row lead back to that row.
    TvlCustomGridRecord* GetRecordByKind(int AKind, int AIndex) const override;
    int GetRecordKind(const TvlCustomGridRecord* ARecord) const override;
    TvlCustomGridRecordClass GetNewItemRecordClass() const override;
    bool HasNewItemRecord() const override;
    virtual TvlCustomGridRecordClass GetFilterRowClass() const;
    // Says whether there should be a filter row, while a non-null FilterRow() says that there is
    // one. CheckFilterRow brings the two into agreement.
    virtual bool HasFilterRow() const;
    // Recursively: every group and every master row's details at once.
    void Collapse(bool ARecurse) override;
    void Expand(bool ARecurse) override;
    // The master row in which a detail level is to show: the first
    // expanded one on screen; else the first master row from the top row
    // on, expanded (with a group row it lies in) for the purpose.
    virtual TvlGridMasterDataRow* GetMasterRowForDetails();
    // The view of ALevel in that row, which then shows ALevel's detail.
    TvlCustomGridView* GetViewForLevel(TvlGridLevel* ALevel) override;
    // Null while there is no filter row. The object goes away in DestroyFilterRow and possibly in
    // CheckFilterRow, so fetch it again after a change of the option and don't keep the pointer.
    TvlGridFilterRow* FilterRow() const { return FFilterRow.get(); }
    void CreateFilterRow();
    void DestroyFilterRow();
    // Makes or drops the filter row as the view's option says.
    void CheckFilterRow();

private:
    std::unique_ptr<TvlGridFilterRow> FFilterRow;
};


// ---- the table view ---------------------------------------------------------------------

using TvlGridColumnEvent = TDelegate<void(TvlGridTableView* Sender, TvlGridColumn* AColumn)>;
using TvlGridColumnCustomDrawHeaderEvent =
    TDelegate<void(TvlGridTableView* Sender, TvlCanvas* ACanvas, TvlGridColumnHeaderViewInfo* AViewInfo, bool& ADone)>;
using TvlGridTableCellCustomDrawEvent =
    TDelegate<void(TvlCustomGridTableView* Sender, TvlCanvas* ACanvas, TvlCustomGridCellViewInfo* AViewInfo, bool& ADone)>;
using TvlGridIndicatorCellCustomDrawEvent = TDelegate<void(TvlGridTableView* Sender, TvlCanvas* ACanvas,
                                                           TvlCustomGridIndicatorItemViewInfo* AViewInfo, bool& ADone)>;

// The grid's table: rows of records with one column per item.
class TvlGridTableView : public TvlCustomGridTableView {
public:
    explicit TvlGridTableView(TComponent* AOwner);
    ~TvlGridTableView() override;
    String ClassName() const override { return String::fromLatin1("TvlGridTableView"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

    // The application's way to the rows: the same object for the view's life.
    TvlGridDataController* GetDataController() const { return TvlCustomGridTableView::DataController(); }
    // GetDataController names the base class in its call on purpose. This method hides the base's
    // DataController, so an unqualified call there would come back here and the two would call
    // each other without end.
    TvlGridDataController* DataController() const { return GetDataController(); }
    // Takes the given controller's settings.
    void SetDataController(const TvlGridDataController* Value);
    // This and the accessors below give base objects their table view types. That holds because
    // the Get...Class overrides further down decide which classes are created, so a derived view
    // may only return classes derived from these.
    TvlGridViewData* ViewData() const;
    TvlGridTableBackgroundBitmaps* BackgroundBitmaps() const;
    TvlGridTableDateTimeHandling* DateTimeHandling() const;
    TvlGridTableFiltering* Filtering() const;
    TvlGridTableOptionsBehavior* OptionsBehavior() const;
    TvlGridTableOptionsCustomize* OptionsCustomize() const;
    TvlGridTableOptionsData* OptionsData() const;
    TvlGridTableOptionsSelection* OptionsSelection() const;
    TvlGridTableOptionsView* OptionsView() const;
    TvlGridTableViewStyles* Styles() const;
    // Returns the options and not the row. The row object itself is ViewData()->FilterRow(), which
    // has the same name but may be null.
    TvlGridFilterRowOptions* FilterRow() const { return FFilterRow.get(); }
    TvlGridNewItemRowOptions* NewItemRow() const { return FNewItemRow.get(); }
    TvlGridPreview* Preview() const { return FPreview.get(); }

    int ColumnCount() const { return ItemCount(); }
    TvlGridColumn* Columns(int Index) const;
    int VisibleColumnCount() const { return VisibleItemCount(); }
    // Counts visible columns only. If the second of three columns is hidden and they stand in
    // their original order, VisibleColumns(1) is Columns(2), so an index from one list must not be
    // used with the other.
    TvlGridColumn* VisibleColumns(int Index) const;
    TvlGridColumn* CreateColumn();

    bool AllowCellMerging() const { return FAllowCellMerging; }
    virtual bool CanCellMerging() const;
    virtual bool CanOffsetHorz() const;
    // Never for a master whose detail windows sit on its rows: moving the
    // rows' pixels would leave the detail windows behind.
    bool CanOffsetRecords(int ARecordDelta) override;
    // Phrased the other way round from the option ExpandButtonsForEmptyDetails, so mind the sense
    // when comparing the two.
    virtual bool HideExpandButtonsForEmptyDetails() const;
    bool IsTableView() const override { return true; }
    // Items made by the view must be of TvlGridColumn or a class derived from it, because Columns
    // and VisibleColumns hand them out with that type.
    TItemClass GetItemClass() const override;
    TCollectionItemClass GetSummaryItemClass() const override;
    TCollectionItemClass GetSummaryGroupItemLinkClass() const override;
    // With ColumnAutoWidth on, the columns share out the view's width, so a resize then means a
    // new layout and not just a larger or smaller visible part.
    bool DependsOnWidth() const override;
    // Matters for layout and scrolling, as one row's height can stand for the others only if this
    // is true. Group rows with a height of their own, previews and expanded details all make rows
    // differ.
    bool IsEqualHeightRecords() const override;
    bool IsRecordHeightDependingOnData() const override;
    // A merged cell is one cell drawn over several records, so repainting a single record on its
    // own may not be enough.
    bool DrawsCellsAcrossRecords() const override;
    // Whether a master row has something to expand depends on its details' records. A change in a
    // detail can therefore alter the master row as well.
    void DetailDataChanged(TvlCustomGridView* ADetail) override;
    // The detail shows in its master row's details on screen.
    bool IsDetailVisible(const TvlCustomGridView* ADetail) const override;
    // A master whose level shows detail levels.
    bool IsMasterWithVisibleDetails() const;
    // A hidden anchor column of the cell block gives way to the focused column.
    void ItemVisibilityChanged(TvlCustomGridTableItem* AItem, bool Value) override;
    // In a block of cells only the selected columns' cells are selected.
    bool DrawDataCellSelected(TvlCustomGridRecord* ARecord, TvlCustomGridTableItem* AItem,
                              TvlGridTableDataCellViewInfo* ACellViewInfo, bool AUseRecordViewInfo) override;

    // The Do methods are the points through which the view reports to its event handlers. They are
    // virtual, and an override that doesn't call the inherited method keeps the view's handler
    // from being told.
    virtual void DoColumnHeaderClick(TvlGridColumn* AColumn);
    virtual void DoColumnPosChanged(TvlGridColumn* AColumn);
    virtual void DoColumnSizeChanged(TvlGridColumn* AColumn);
    // The bool result stands for the event's ADone: true means the cell has been drawn and the
    // caller leaves out its standard drawing.
    virtual bool DoCustomDrawColumnHeader(TvlCanvas* ACanvas, TvlGridColumnHeaderViewInfo* AViewInfo);
    virtual bool DoCustomDrawFooterCell(TvlCanvas* ACanvas, TvlGridColumnHeaderViewInfo* AViewInfo);
    virtual bool DoCustomDrawGroupCell(TvlCanvas* ACanvas, TvlCustomGridCellViewInfo* AViewInfo);
    // The row, column and summary item are passed separately because AViewInfo is only known by
    // its general cell class, which doesn't tell them.
    virtual bool DoCustomDrawGroupSummaryCell(TvlCanvas* ACanvas, TvlGridGroupRow* ARow, TvlGridColumn* AColumn,
                                              TvlDataSummaryItem* ASummaryItem, TvlCustomGridViewCellViewInfo* AViewInfo);
    virtual bool DoCustomDrawIndicatorCell(TvlCanvas* ACanvas, TvlCustomGridIndicatorItemViewInfo* AViewInfo);
    virtual void DoLeftPosChanged();

    // Stored layout: "Footer", "GroupByBox", "GroupFooters", "NewItemRow",
    // then the record view's.
    bool GetStoredProperties(TStrings* AProperties) override;
    void GetStoredPropertyValue(const String& AName, Variant& AValue) override;
    // Names other than the four of the table belong to the record view and have to be passed on to
    // it, or that part of a stored layout would be lost.
    void SetStoredPropertyValue(const String& AName, const Variant& AValue) override;
    String GetLayoutCustomizationCaption() const;

#define VL_GRID_TABLE_EVENT(Type, Name)                                 \
    const Type& Name() const { return F##Name; }                       \
    void Set##Name(const Type& Value) { setEvent(F##Name, Value); }
    // Unlike the event macros of the styles and the column, this one defines the setter inline and
    // leaves the work to setEvent. A new event needs only a line here and its F field below.
    VL_GRID_TABLE_EVENT(TvlGridColumnEvent, OnColumnHeaderClick)
    VL_GRID_TABLE_EVENT(TvlGridColumnEvent, OnColumnPosChanged)
    VL_GRID_TABLE_EVENT(TvlGridColumnEvent, OnColumnSizeChanged)
    VL_GRID_TABLE_EVENT(TvlGridColumnCustomDrawHeaderEvent, OnCustomDrawColumnHeader)
    VL_GRID_TABLE_EVENT(TvlGridColumnCustomDrawHeaderEvent, OnCustomDrawFooterCell)
    VL_GRID_TABLE_EVENT(TvlGridTableCellCustomDrawEvent, OnCustomDrawGroupCell)
    VL_GRID_TABLE_EVENT(TvlGridGroupSummaryCellCustomDrawEvent, OnCustomDrawGroupSummaryCell)
    VL_GRID_TABLE_EVENT(TvlGridIndicatorCellCustomDrawEvent, OnCustomDrawIndicatorCell)
    VL_GRID_TABLE_EVENT(TNotifyEvent, OnLeftPosChanged)
#undef VL_GRID_TABLE_EVENT

protected:
    // Makes a view of exactly this class. A derived view has to override it, or its transient
    // copies are plain table views.
    TvlCustomGridView* NewTransient(TComponent* AOwner) const override { return new TvlGridTableView(AOwner); }  // AOwner frees it
    using TSpecialOptionsClass = TvlGridClass<TvlCustomGridOptions, TvlCustomGridView*>;
    // The filter row, new-item row and preview options are objects of this class and not of the
    // base, so they are made in this override, with the classes that the three methods from
    // GetFilterRowOptionsClass on return.
    void CreateOptions() override;
    // The options refer back to their view through GridView, so they have to be gone while the
    // view can still answer. Leaving it to the member destructors would fix the moment by
    // declaration order.
    void DestroyOptions() override;
    void DoAssign(const TvlCustomGridView* Source) override;
    void DoAssignLayout(TvlCustomGridTableView* ASource) override;
    void GetItemsForCopy(std::vector<TvlCustomGridTableItem*>& AList, bool ACopyAll) override;
    TControllerClass GetControllerClass() const override;
    TDataControllerClass GetDataControllerClass() const override;
    TBackgroundBitmapsClass GetBackgroundBitmapsClass() const override;
    TViewDataClass GetViewDataClass() const override;
    TViewInfoClass GetViewInfoClass() const override;
    TPainterClass GetPainterClass() const override;
    TViewInfoCacheClass GetViewInfoCacheClass() const override;
    TOptionsClass GetOptionsBehaviorClass() const override;
    TOptionsClass GetOptionsDataClass() const override;
    TOptionsClass GetOptionsSelectionClass() const override;
    TOptionsClass GetOptionsViewClass() const override;
    TStylesClass GetStylesClass() const override;
    TOptionsObjectClass GetDateTimeHandlingClass() const override;
    TOptionsObjectClass GetFilteringClass() const override;
    TOptionsObjectClass GetOptionsCustomizeClass() const override;
    // Introduced in this class and virtual, as are the next two, so a derived view can supply its
    // own option classes. These must derive from the types held by FFilterRow, FNewItemRow and
    // FPreview.
    virtual TSpecialOptionsClass GetFilterRowOptionsClass() const;
    virtual TSpecialOptionsClass GetNewItemRowOptionsClass() const;
    virtual TSpecialOptionsClass GetPreviewClass() const;

private:
    bool FAllowCellMerging = false;
    std::unique_ptr<TvlGridFilterRowOptions> FFilterRow;
    std::unique_ptr<TvlGridNewItemRowOptions> FNewItemRow;
    std::unique_ptr<TvlGridPreview> FPreview;
    TvlGridColumnEvent FOnColumnHeaderClick;
    TvlGridColumnEvent FOnColumnPosChanged;
    TvlGridColumnEvent FOnColumnSizeChanged;
    TvlGridColumnCustomDrawHeaderEvent FOnCustomDrawColumnHeader;
    TvlGridColumnCustomDrawHeaderEvent FOnCustomDrawFooterCell;
    TvlGridTableCellCustomDrawEvent FOnCustomDrawGroupCell;
    TvlGridGroupSummaryCellCustomDrawEvent FOnCustomDrawGroupSummaryCell;
    TvlGridIndicatorCellCustomDrawEvent FOnCustomDrawIndicatorCell;
    TNotifyEvent FOnLeftPosChanged;
};

// Adds this unit to a list that the caller holds, so the order in which units start up is decided
// by the order of such calls and not by the linker's order of static objects.
void AddvlGridTableViewUnit(TStartupList& AList);

