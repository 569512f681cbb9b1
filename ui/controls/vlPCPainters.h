// vlPCPainters.h - the tab styles: the standard scheme with navigator
// buttons and tab metrics every style builds on, the button styles, the
// classic three-dimensional tabs and their flat variants, and the slanted
// and notebook tabs. The unit registers them all at start-up.
#pragma once
#include "ui/controls/vlPC.h"

// A forward declaration is enough here because AddvlPCPaintersUnit only takes the list by
// reference. The source that defines that function needs the full type.
class TStartupList;

// clBtnFace with each channel raised by 20 (at most 255); set at start-up.
TColor ExtraFlatRowColor();
void PrepareExtraFlatRowColor();
// The brightness of the colour (its largest channel) raised by APercent.
TColor BrightenColor(TColor AColor, int APercent);

// A button together with the rectangle it occupies. The painter keeps a list of these, so hit
// testing and drawing can both work from the same places instead of each deriving them.
struct TvlPCNavigatorButtonPosition {
    TvlPCNavigatorButton Button;
    TRect Bounds;
};
using TvlPCNavigatorButtonPositions = std::vector<TvlPCNavigatorButtonPosition>;

// The drawing data for one glyph, filled in through a reference by GetNavigatorButtonGlyphInfo.
// The defaults describe an enabled button with pen and brush in the button text colour and the
// normal cross, so a style that sets only some fields still leaves a usable whole.
struct TvlPCNavigatorButtonGlyphInfo {
    TColor BrushColor = clBtnText;
    TColor PenColor = clBtnText;
    bool Enabled = true;
    // Selects the small form of the cross. It matters for the close button, which solidGlyphInfo
    // turns to the small form.
    bool SmallCross = false;
};

// Supplies the shared metrics, layout and paint steps as virtual methods, so a style changes its
// look by overriding small hooks rather than whole paint routines. The class stays abstract
// because DrawTab has no body. Sizes such as GetFrameWidth are read through virtual calls, so one
// override can move several results; check the dependants before changing a number.
class TvlPCStandardPainter : public TvlPCCustomPainter {
public:
    // The first three answers depend on GetStandardStyle alone. A style that returns tsButtons or
    // tsFlatButtons thereby becomes a button style, allows multi-select and stops being a tab
    // style, with no need to override the three itself.
    struct ClassInfo : TvlPCPainterClassInfo {
        bool IsTabStyle() const override { return GetStandardStyle() == tsTabs; }
        bool AllowMultiSelect() const override { return GetStandardStyle() != tsTabs; }
        bool IsButtonStyle() const override { return GetStandardStyle() != tsTabs; }
        bool IsStandardPainter() const override { return true; }
    };
    using TvlPCCustomPainter::TvlPCCustomPainter;
    // The name is written out by hand in each class. A new descendant that forgets the override
    // reports its parent's name.
    String ClassName() const override { return String::fromLatin1("TvlPCStandardPainter"); }

    int CalculateTabNormalWidth(TvlTab* ATab) override;
    int CalculateTabNormalHeight() override;
    void CalculateTabsArea(TvlPCNavigatorButtons AButtons, TvlPCTabsArea& AArea) override;
    // GetMinPageAreaSize doubles this value, so the 2 here gives 4, while a style with a frame of
    // 1 that keeps the inherited formula gets 2.
    int GetFrameWidth() override { return 2; }
    int GetImageTextDistance(int) override { return 6; }
    void GetTabsDistance(TPoint& ADistance) override;
    void GetTabImageOffsets(int AVisibleIndex, std::array<int, 4>& AOffsets) override;
    // Writes both values, so nothing the caller left in the array survives. TvlPCTabsPainter
    // replaces this with offsets that depend on the tab.
    void GetTabImageOnlyOffsets(int, std::array<int, 2>& AOffsets) override { AOffsets = {0, 0}; }
    void GetTabTextOffsets(int AVisibleIndex, std::array<int, 4>& AOffsets) override;
    void GetTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins) override;
    void GetCompactTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins) override;
    int GetMinTabWidth(int AVisibleIndex) override;
    TColor GetTabBodyColor(int AVisibleIndex) override;
    TPoint GetGoDialogPopupPosition(const TSize& ASize) override;
    void GetAuxiliaryOffsets(std::array<int, 2>& APair) override { APair = {0, 0}; }
    bool GetNavigatorButtonAt(int X, int Y, TvlPCNavigatorButton& AButton) override;
    void GetGoDialogButtonBounds(TRect& R) override;
    // Says which tabs take the offsets and margins of the main tab. Styles widen or empty that
    // set: TvlPCButtonsPainter also counts a tracked tab, and TvlPCSlantedPainter counts none.
    bool IsMainTab(int AVisibleIndex) override;
    void SetTabContentRects(int AVisibleIndex, const TRect& AImageRect, const TRect& ATextRect) override;
    void Paint() override;
    void PaintNavigatorButtons() override;
    void PaintFrame() override;
    void PaintTabs() override;
    void RepaintNavigatorButton(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState) override;
    void RepaintNavigatorButtons() override;
    void RepaintTab(int AVisibleIndex, TvlPCTabChangeKind AKind) override;

    // Introduced here, in slot order.
    virtual void PaintTab(int AVisibleIndex);
    // AInfo is an output. Overrides either set the fields themselves or start from solidGlyphInfo
    // and then adjust, as TvlPCUltraFlatPainter does.
    virtual void GetNavigatorButtonGlyphInfo(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState,
                                             TvlPCNavigatorButtonGlyphInfo& AInfo);
    virtual void CalculateNavigatorButtonsRect();
    virtual void CalculateNavigatorButtonPositions();
    virtual int GetNavigatorButtonsAreaWidth();
    // The state is ignored, so buttons keep the same face colour whether idle, hot or pressed, and
    // only the border and the glyph can show a change. Styles that tint the button override this.
    virtual TColor GetNavigatorButtonColor(TvlPCNavigatorButtonState) { return clBtnFace; }
    virtual TColor GetNavigatorButtonGlyphColor(TvlPCNavigatorButtonState AState);
    virtual TPoint GetNavigatorButtonGlyphOffset(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState);
    // One height for all buttons of a style. The descendants use 18 (flat), 13 (extra flat), 15
    // (ultra flat) and 17 (slanted). Glyph offsets have to suit the height, so change the two
    // together.
    virtual int GetNavigatorButtonHeight() { return 20; }
    virtual int GetNavigatorButtonWidth(TvlPCNavigatorButton AButton);
    virtual int GetMinTabNormalHeight();
    virtual int GetMinTabNormalWidth() { return 42; }
    virtual TColor GetTabsAreaColor();
    // Goes through the virtual GetFrameWidth and leaves room for the frame on two opposite sides
    // with nothing between: 2 * 2 = 4 here, 2 * 1 = 2 for the extra flat and slanted styles.
    virtual int GetMinPageAreaSize() { return 2 * GetFrameWidth(); }
    virtual int GetTabContentWOffset(int AVisibleIndex);
    // Clears the rectangle rather than leaving it alone, so callers need not initialise it. The
    // four fields are margins per side, not corners: the notebook style's Rect(4, 0, 4, 0) means 4
    // at the left and at the right.
    virtual void GetTabsAreaMargins(TRect& AMargins) { AMargins = TRect(); }
    virtual int GetTabContentHeight();
    virtual void DrawTabFocusRect(int AVisibleIndex, const TRect& R);
    virtual void DrawNavigatorButton(TvlPCNavigatorButton AButton, const TRect& ABounds);
    virtual void FillNavigatorButton(TRect& R, TvlPCNavigatorButtonState AState);
    virtual void DrawNavigatorButtonBorder(TRect& R, TvlPCNavigatorButtonState AState);
    virtual void DrawPageFrame(const TRect& R);
    // The one step with no default. TvlPCButtonedPainter does not define it either, so that class
    // cannot be created on its own; the concrete button styles must.
    virtual void DrawTab(TvlTab* ATab, int AVisibleIndex) = 0;
    // Does nothing by default, so a style without a native look can leave it out. None of the
    // styles declared below overrides it.
    virtual void DrawNativeTab(TvlTab*, int) {}
    virtual std::vector<TvlPCNavigatorButton> GetNavigatorButtonsOrder();

    const TRect& NavigatorButtonsRect() const { return FNavigatorButtonsRect; }
    const TvlPCNavigatorButtonPositions& NavigatorButtonPositions() const { return FNavigatorButtonPositions; }
    // The frame of a navigator button: two lines (one when flat), each
    // line a polyline with its end pixel.
    void DrawButtonFrame(TRect R, bool APressed, bool AFlat);
    // The fixed glyph places of the classic and button styles.
    TPoint GetGlyphOffsetByTable(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState);
    void drawGlyph(TvlPCNavigatorButton AButton, const TPoint& AAt, TColor AColor, bool ASmallCross,
                   TColor ABrushColor = clDefault);

protected:
    // True when the row of tabs runs vertically. Code that works in top-tab terms uses this to
    // know when width and height change places.
    bool sideTabs() const { return tabPosition() == tpLeft || tabPosition() == tpRight; }
    // Glyphs drawn solid in the state's colour, the close button as the small cross.
    void solidGlyphInfo(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState,
                        TvlPCNavigatorButtonGlyphInfo& AInfo);
    // A one-pixel frame, black for pressed and hot buttons, else the shadow colour.
    void darkWhenActiveBorder(TRect& R, TvlPCNavigatorButtonState AState);
    // The extent along the row of the two ends' lengths, top-tab terms turned to the side.
    void applyTabsAreaInsets(TRect& R, int ALeading, int ATabSide, int ATrailing, int AOpposite);
    bool navigatorAtRowEnd() const;

private:
    // Private with only a const accessor, so descendants can read the layout but not write it. A
    // style changes the result through the size, distance and offset hooks that the calculation
    // can consult.
    TRect FNavigatorButtonsRect;
    TvlPCNavigatorButtonPositions FNavigatorButtonPositions;
};

// Holds what the raised and the flat button styles have in common: container offsets, body colour,
// margins and the fixed glyph places. It adds no ClassInfo and no DrawTab, so it is a base only
// and not a style of its own.
class TvlPCButtonedPainter : public TvlPCStandardPainter {
public:
    using TvlPCStandardPainter::TvlPCStandardPainter;
    String ClassName() const override { return String::fromLatin1("TvlPCButtonedPainter"); }
    // Inside a tabs container the buttons keep 2 pixels away, matching the 2 that
    // GetTabsContainerOffsets reserves; elsewhere they sit flush at 0. Change the three together
    // or buttons and tabs no longer line up.
    int GetNavigatorRowOffset() override { return isTabsContainer() ? 2 : 0; }
    int GetNavigatorEdgeOffset() override { return isTabsContainer() ? 2 : 0; }
    // Four distances in the order left, top, right, bottom. The last is 0, so no gap is kept at
    // that side.
    void GetTabsContainerOffsets(TRect& AOffsets) override { AOffsets = Rect(2, 2, 2, 0); }
    void GetTabsAreaExtents(TRect& AExtents) override;
    TColor GetTabBodyColor(int AVisibleIndex) override;
    void GetTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins) override;
    void GetCompactTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins) override;
    bool IsMainTab(int AVisibleIndex) override;
    // Takes the places from the fixed table instead of the standard painter's own offsets. A
    // descendant with buttons of another size needs its own override, as TvlPCFlatPainter has.
    TPoint GetNavigatorButtonGlyphOffset(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState) override
    { return GetGlyphOffsetByTable(AButton, AState); }
};

class TvlPCButtonsPainter : public TvlPCButtonedPainter {
public:
    struct ClassInfo : TvlPCStandardPainter::ClassInfo {
        // This single override turns the inherited ClassInfo into a button style: IsTabStyle
        // becomes false, AllowMultiSelect and IsButtonStyle become true.
        TvlPCStandardStyle GetStandardStyle() const override { return tsButtons; }
        // The numbers in use here are 1, 2, 3 and 5 to 10. A ClassInfo that derives from another
        // style's inherits its number and name, so each new style must override both and pick a
        // number that is not taken.
        TvlPCStyleID GetStyleID() const override { return 2; }
        String GetStyleName() const override { return String::fromLatin1("Buttons"); }
        // The caller owns the new painter. The tab control is handed over as a plain pointer,
        // which gives the painter no ownership of its parent.
        std::unique_ptr<TvlPCCustomPainter> Create(TvlPCTabControlCore* AParent) const override
        { return std::make_unique<TvlPCButtonsPainter>(AParent); }
    };
    // PainterClass returns the address of this object, so the reference must be to something that
    // outlives the painters, not to a temporary.
    static const ClassInfo& Class();
    using TvlPCButtonedPainter::TvlPCButtonedPainter;
    String ClassName() const override { return String::fromLatin1("TvlPCButtonsPainter"); }
    // Class() is static and is looked up in the class where this body stands. Each concrete style
    // therefore needs its own copy of the override; an inherited one would return the parent's
    // ClassInfo.
    TvlPCPainterClass PainterClass() const override { return &Class(); }
    // A tracked tab looks pressed, so it takes the pressed offsets and margins too.
    bool IsMainTab(int AVisibleIndex) override;
    void DrawTab(TvlTab* ATab, int AVisibleIndex) override;
};

// Besides DrawTab and IsMainTab this style also overrides PaintTab, the step the standard painter
// introduces. A change to the standard PaintTab therefore has to be checked here separately.
class TvlPCFlatButtonsPainter : public TvlPCButtonedPainter {
public:
    struct ClassInfo : TvlPCStandardPainter::ClassInfo {
        TvlPCStandardStyle GetStandardStyle() const override { return tsFlatButtons; }
        TvlPCStyleID GetStyleID() const override { return 3; }
        String GetStyleName() const override { return String::fromLatin1("FlatButtons"); }
        std::unique_ptr<TvlPCCustomPainter> Create(TvlPCTabControlCore* AParent) const override
        { return std::make_unique<TvlPCFlatButtonsPainter>(AParent); }
    };
    static const ClassInfo& Class();
    using TvlPCButtonedPainter::TvlPCButtonedPainter;
    String ClassName() const override { return String::fromLatin1("TvlPCFlatButtonsPainter"); }
    TvlPCPainterClass PainterClass() const override { return &Class(); }
    bool IsMainTab(int AVisibleIndex) override;
    void DrawTab(TvlTab* ATab, int AVisibleIndex) override;
    void PaintTab(int AVisibleIndex) override;
};

// The classic look, split into hooks for the focus frame, the corners and the outline.
// TvlPCFlatPainter relies on that split: it replaces the outline and the clipping and inherits the
// rest of the tab drawing, so a change to DrawTab here shows up there as well.
class TvlPCTabsPainter : public TvlPCStandardPainter {
public:
    struct ClassInfo : TvlPCStandardPainter::ClassInfo {
        TvlPCStyleID GetStyleID() const override { return 1; }
        String GetStyleName() const override { return String::fromLatin1("Tabs"); }
        bool HasLookAndFeel(const TvlLookAndFeel* ALookAndFeel) const override;
        // The ClassInfo of TvlPCFlatPainter derives from this one and overrides HasLookAndFeel but
        // not this method, so a change to the rule here applies to both styles.
        bool IsDefault(const TvlLookAndFeel* ALookAndFeel) const override;
        std::unique_ptr<TvlPCCustomPainter> Create(TvlPCTabControlCore* AParent) const override
        { return std::make_unique<TvlPCTabsPainter>(AParent); }
    };
    static const ClassInfo& Class();
    using TvlPCStandardPainter::TvlPCStandardPainter;
    String ClassName() const override { return String::fromLatin1("TvlPCTabsPainter"); }
    TvlPCPainterClass PainterClass() const override { return &Class(); }

    void GetTabCorrection(int AVisibleIndex, TvlPCTabBoundsCorrection& ACorrection) override;
    int GetNavigatorRowOffset() override { return isTabsContainer() ? 2 : 0; }
    int GetNavigatorEdgeOffset() override { return isTabsContainer() ? 2 : 0; }
    void GetTabsContainerOffsets(TRect& AOffsets) override { AOffsets = Rect(2, 2, 2, 0); }
    void GetPageAreaExtents(TRect& AExtents) override;
    void GetTabsAreaExtents(TRect& AExtents) override;
    void GetTabImageOffsets(int AVisibleIndex, std::array<int, 4>& AOffsets) override;
    void GetTabTextOffsets(int AVisibleIndex, std::array<int, 4>& AOffsets) override;
    void GetTabImageOnlyOffsets(int AVisibleIndex, std::array<int, 2>& AOffsets) override;
    void GetTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins) override;
    // Compact tabs use the normal margins. The call is virtual, so a descendant that overrides
    // GetTabTextMargins changes both kinds at once.
    void GetCompactTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins) override
    { GetTabTextMargins(AVisibleIndex, AMargins); }
    TColor GetTabBodyColor(int AVisibleIndex) override;
    // The caller receives ownership of the region. Its meaning depends on GetTabClipOperation,
    // which says how it is combined with the current clipping, so the two have to be changed as a
    // pair.
    std::unique_ptr<TvlRegion> GetTabClipRegion(int AVisibleIndex) override;
    TvlRegionOperation GetTabClipOperation(int AVisibleIndex) override;
    void GetTabThemeState(int AVisibleIndex, int& APart, int& AState) override;
    void CalculateTabsArea(TvlPCNavigatorButtons AButtons, TvlPCTabsArea& AArea) override;
    int GetTabContentHeight() override;
    int GetMinPageAreaSize() override;
    void InvalidateTab(int AVisibleIndex) override;
    // Accepts any point without looking at it, so the answer is useful only after the caller has
    // found the point within the tab's bounds. Styles whose tabs do not fill their rectangle need
    // a real test, as TvlPCSlantedPainter has.
    bool IsPointInTab(int, int, int) override { return true; }
    bool HasFrame() override { return true; }
    void PaintTabs() override;
    void PaintFrame() override;
    void RepaintTab(int AVisibleIndex, TvlPCTabChangeKind AKind) override;
    TPoint GetNavigatorButtonGlyphOffset(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState) override
    { return GetGlyphOffsetByTable(AButton, AState); }
    void DrawTab(TvlTab* ATab, int AVisibleIndex) override;

    // Introduced here, in slot order.
    virtual TRect GetFocusFrameRect(int AVisibleIndex);
    // Returns the two colours through references, named by leading and trailing end rather than
    // left and right, so the same pair can serve tabs on any side of the page.
    virtual void GetTabCornerColors(int AVisibleIndex, TColor& ALeading, TColor& ATrailing);
    virtual void DrawTabCorners(int AVisibleIndex, const TRect& R);
    virtual void DrawTabOutline(int AVisibleIndex, const TRect& R);

protected:
    // The body: the tab less 2 all round, reaching 2 towards the page.
    TRect bodyRect(int AVisibleIndex);
    // The outline of a top tab of R (mapped to its side): the leading and
    // the trailing line of each of the two rings.
    void drawOutlineRing(const TRect& R, TvlTabPosition ASide, int AInset, TColor ALeadColor, TColor ATrailColor);
};

// The classic tabs with a thinner frame. Layout, margins and the body come from TvlPCTabsPainter;
// the overrides reduce the frame and the buttons and replace the parts that draw lines.
class TvlPCFlatPainter : public TvlPCTabsPainter {
public:
    struct ClassInfo : TvlPCTabsPainter::ClassInfo {
        TvlPCStyleID GetStyleID() const override { return 7; }
        String GetStyleName() const override { return String::fromLatin1("Flat"); }
        bool HasLookAndFeel(const TvlLookAndFeel* ALookAndFeel) const override;
        std::unique_ptr<TvlPCCustomPainter> Create(TvlPCTabControlCore* AParent) const override
        { return std::make_unique<TvlPCFlatPainter>(AParent); }
    };
    static const ClassInfo& Class();
    using TvlPCTabsPainter::TvlPCTabsPainter;
    String ClassName() const override { return String::fromLatin1("TvlPCFlatPainter"); }
    TvlPCPainterClass PainterClass() const override { return &Class(); }

    int GetFrameWidth() override { return 1; }
    int GetNavigatorButtonHeight() override { return 18; }
    // Takes 2 off the classic width, just as the height drops from 20 to 18. The width still
    // depends on the button, since the base call receives AButton.
    int GetNavigatorButtonWidth(TvlPCNavigatorButton AButton) override
    { return TvlPCTabsPainter::GetNavigatorButtonWidth(AButton) - 2; }
    // The classic glyph table is used with buttons 20 high; these are 18 high and 2 narrower, so
    // the offsets are given afresh.
    TPoint GetNavigatorButtonGlyphOffset(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState) override;
    void DrawNavigatorButtonBorder(TRect& R, TvlPCNavigatorButtonState AState) override;
    void DrawPageFrame(const TRect& R) override;
    std::unique_ptr<TvlRegion> GetTabClipRegion(int AVisibleIndex) override;
    // The same operation for every tab, so any difference between selected and other tabs has to
    // come from the region itself. Drawing is limited to that region.
    TvlRegionOperation GetTabClipOperation(int) override { return roIntersect; }
    void DrawTabOutline(int AVisibleIndex, const TRect& R) override;
};

// Derives from the standard painter, not from TvlPCTabsPainter, so nothing of the classic outline
// or clipping applies. The drawing is divided into a row background, row borders, separators, a
// frame for the main tab and a page strip, each behind its own hook, and the ultra flat and Office
// 11 styles refine those hooks in turn.
class TvlPCExtraFlatPainter : public TvlPCStandardPainter {
public:
    struct ClassInfo : TvlPCStandardPainter::ClassInfo {
        TvlPCStyleID GetStyleID() const override { return 5; }
        String GetStyleName() const override { return String::fromLatin1("ExtraFlat"); }
        std::unique_ptr<TvlPCCustomPainter> Create(TvlPCTabControlCore* AParent) const override
        { return std::make_unique<TvlPCExtraFlatPainter>(AParent); }
    };
    static const ClassInfo& Class();
    using TvlPCStandardPainter::TvlPCStandardPainter;
    String ClassName() const override { return String::fromLatin1("TvlPCExtraFlatPainter"); }
    TvlPCPainterClass PainterClass() const override { return &Class(); }

    int GetFrameWidth() override { return 1; }
    void GetTabCorrection(int AVisibleIndex, TvlPCTabBoundsCorrection& ACorrection) override;
    void GetTabImageOffsets(int AVisibleIndex, std::array<int, 4>& AOffsets) override;
    void GetTabTextOffsets(int AVisibleIndex, std::array<int, 4>& AOffsets) override;
    void GetTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins) override;
    void GetCompactTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins) override
    { GetTabTextMargins(AVisibleIndex, AMargins); }
    void GetTabsDistance(TPoint& ADistance) override;
    // The lower limit follows GetTabContentWOffset instead of being a fixed number, so an override
    // of that method moves the limit too.
    int GetMinTabWidth(int AVisibleIndex) override { return GetTabContentWOffset(AVisibleIndex); }
    int GetTabContentWOffset(int AVisibleIndex) override;
    // The qualified call takes the standard height and removes 3; a standard result of 20 would
    // give 17. Without the qualifier the method would call itself without end.
    int GetTabContentHeight() override { return TvlPCStandardPainter::GetTabContentHeight() - 3; }
    int GetMinTabNormalHeight() override { return 17; }
    TColor GetTabsAreaColor() override { return clBtnFace; }
    int GetNavigatorButtonHeight() override { return 13; }
    // The button is ignored: each one is a 13 by 13 square. TvlPCUltraFlatPainter overrides this
    // because its widths depend on the button.
    int GetNavigatorButtonWidth(TvlPCNavigatorButton) override { return 13; }
    // The gap depends on the pair of neighbouring buttons, so the order of the buttons affects the
    // total width.
    int GetNavigatorButtonsDistance(TvlPCNavigatorButton A, TvlPCNavigatorButton B) override;
    int GetNavigatorRowOffset() override { return 6; }
    // With a row frame the buttons must clear the frame and one more pixel: 1 + 1 = 2. Without one
    // the offset is 1. HasRowFrame is false here, but the Office 11 style ties it to HasFrame, so
    // there the result can change at run time.
    int GetNavigatorEdgeOffset() override { return HasRowFrame() ? GetFrameWidth() + 1 : 1; }
    TPoint GetNavigatorButtonGlyphOffset(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState) override;
    TColor GetNavigatorButtonColor(TvlPCNavigatorButtonState AState) override;
    TColor GetNavigatorButtonGlyphColor(TvlPCNavigatorButtonState AState) override;
    void GetNavigatorButtonGlyphInfo(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState,
                                     TvlPCNavigatorButtonGlyphInfo& AInfo) override;
    void DrawNavigatorButtonBorder(TRect& R, TvlPCNavigatorButtonState AState) override;
    int CalculateTabNormalWidth(TvlTab* ATab) override;
    int CalculateTabNormalHeight() override;
    void GetPageAreaExtents(TRect& AExtents) override;
    TColor GetDefaultPageColor() override;
    void GetTabsAreaExtents(TRect& AExtents) override;
    TColor GetTabBodyColor(int AVisibleIndex) override;
    // A tab other than the selected one owns only its body: the row's
    // border below it is drawn with the row.
    std::unique_ptr<TvlRegion> GetTabClipRegion(int AVisibleIndex) override;
    void CalculateTabsArea(TvlPCNavigatorButtons AButtons, TvlPCTabsArea& AArea) override;
    void PaintParts() override;
    void PaintPageArea() override;
    void PaintFrame() override;
    void PaintTabs() override;
    void RepaintTab(int AVisibleIndex, TvlPCTabChangeKind AKind) override;
    void DrawTab(TvlTab* ATab, int AVisibleIndex) override;

    // Introduced here, in slot order.
    virtual int GetRowBorderWidth() { return 3; }
    // A separate hook because the focus rectangle has to fit inside whatever DrawMainTabFrame
    // draws. A style that changes that frame should check this as well.
    virtual TRect GetMainTabFocusRect(int AVisibleIndex);
    // Both ends are kept 2 pixels short; along a length of 17 that leaves a line of 13.
    // TvlPCOffice11Painter gives its own insets.
    virtual void GetTabSeparatorInsets(int& AStart, int& AEnd) { AStart = 2; AEnd = 2; }
    // AVisibleIndex -1: the whole row R.
    virtual void DrawTabBackground(const TRect& R, int AVisibleIndex);
    // Adjusts extents that are already filled in, so AExtents is both input and output here.
    virtual void CorrectPageAreaExtents(TRect& AExtents);
    virtual TColor GetPageStripColor();
    virtual TRect GetPageStripRect();
    virtual TRect GetTabBodyRect(int AVisibleIndex, bool AWholeRow);
    // The Office 11 style returns 2. Code that places or draws separators should ask this method
    // and not assume one pixel.
    virtual int GetTabSeparatorWidth() { return 1; }
    virtual TColor GetRowColor();
    virtual bool HasRowFrame() { return false; }
    // R is a non-const reference, so a frame can take its own pixels off the rectangle and leave
    // the caller with the inside still to be filled. A caller that needs the full rectangle
    // afterwards must keep a copy.
    virtual void DrawMainTabFrame(int AVisibleIndex, TRect& R);
    virtual void DrawTabSeparator(const TRect& R);
    // R is passed by value, so an override may shrink it line by line without affecting the
    // caller.
    virtual void DrawRowBorder(TRect R, int ARowVisibleRow);

protected:
    void drawMainTabFrame(TRect& R, TvlTabPosition ASide, TColor AFirst, TColor ASecond);
    // Two colours allow a raised or sunken page frame; passing the same one twice gives a plain
    // line, as the ultra flat style does.
    void drawPageFrameLines(TColor ALeftTop, TColor ARightBottom);
    void fillPageStrip();
    // Expects the visible index of a row's first tab, not a row number. DrawRowBorder takes the
    // row itself, so the two arguments are not interchangeable.
    TRect getRowRect(int AFirstVisibleIndex);
    void drawRowBorderLines(TRect R, TvlTabPosition ASide, std::initializer_list<TColor> AColors);
};

// Keeps the row, strip and separator scheme of the extra flat style and replaces the frame lines,
// the row border and the look of the navigator buttons.
class TvlPCUltraFlatPainter : public TvlPCExtraFlatPainter {
public:
    struct ClassInfo : TvlPCExtraFlatPainter::ClassInfo {
        TvlPCStyleID GetStyleID() const override { return 6; }
        String GetStyleName() const override { return String::fromLatin1("UltraFlat"); }
        bool HasLookAndFeel(const TvlLookAndFeel* ALookAndFeel) const override;
        std::unique_ptr<TvlPCCustomPainter> Create(TvlPCTabControlCore* AParent) const override
        { return std::make_unique<TvlPCUltraFlatPainter>(AParent); }
    };
    static const ClassInfo& Class();
    using TvlPCExtraFlatPainter::TvlPCExtraFlatPainter;
    String ClassName() const override { return String::fromLatin1("TvlPCUltraFlatPainter"); }
    TvlPCPainterClass PainterClass() const override { return &Class(); }

    int GetNavigatorButtonHeight() override { return 15; }
    int GetNavigatorButtonWidth(TvlPCNavigatorButton AButton) override;
    int GetNavigatorButtonsDistance(TvlPCNavigatorButton A, TvlPCNavigatorButton B) override;
    int GetNavigatorRowOffset() override { return 3; }
    // Names the standard painter on purpose: the nearer parent's offsets belong to buttons 13
    // pixels square, while these are 15 high with widths of their own.
    TPoint GetNavigatorButtonGlyphOffset(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState) override
    { return TvlPCStandardPainter::GetNavigatorButtonGlyphOffset(AButton, AState); }
    TColor GetNavigatorButtonColor(TvlPCNavigatorButtonState AState) override;
    // Solid while the control is enabled; embossed on a disabled control.
    void GetNavigatorButtonGlyphInfo(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState,
                                     TvlPCNavigatorButtonGlyphInfo& AInfo) override
    {
        // Must come before the next line. It receives the whole structure by reference, so an
        // Enabled set earlier could be overwritten.
        solidGlyphInfo(AButton, AState, AInfo);
        // Takes the state of the control, not of the button. A button that is disabled on an
        // enabled control still has Enabled true here, so only its colour can tell it apart.
        AInfo.Enabled = ParentControl()->Enabled();
    }
    void DrawNavigatorButtonBorder(TRect& R, TvlPCNavigatorButtonState AState) override
    { darkWhenActiveBorder(R, AState); }
    TRect GetMainTabFocusRect(int AVisibleIndex) override;
    // The same shadow colour for both pairs of sides, which gives a flat frame without a light
    // edge.
    void PaintFrame() override { drawPageFrameLines(clBtnShadow, clBtnShadow); }
    void DrawMainTabFrame(int AVisibleIndex, TRect& R) override;
    void DrawRowBorder(TRect R, int ARowVisibleRow) override;
};

// Builds on the ultra flat style with gradients, a border colour of its own and an optional row
// frame. Background filling goes through fillPair and fillTabGradient, so turning gradients off
// changes the colours but not the layout.
class TvlPCOffice11Painter : public TvlPCUltraFlatPainter {
public:
    struct ClassInfo : TvlPCUltraFlatPainter::ClassInfo {
        TvlPCStyleID GetStyleID() const override { return 8; }
        String GetStyleName() const override { return String::fromLatin1("Office11"); }
        bool HasLookAndFeel(const TvlLookAndFeel* ALookAndFeel) const override;
        std::unique_ptr<TvlPCCustomPainter> Create(TvlPCTabControlCore* AParent) const override
        { return std::make_unique<TvlPCOffice11Painter>(AParent); }
    };
    static const ClassInfo& Class();
    using TvlPCUltraFlatPainter::TvlPCUltraFlatPainter;
    String ClassName() const override { return String::fromLatin1("TvlPCOffice11Painter"); }
    TvlPCPainterClass PainterClass() const override { return &Class(); }

    // One pixel in place of the 3 the extra flat style uses. DrawRowBorder is overridden with it
    // and must draw just as much as this reserves.
    int GetRowBorderWidth() override { return 1; }
    int GetTabSeparatorWidth() override { return 2; }
    void GetTabSeparatorInsets(int& AStart, int& AEnd) override;
    // Also affects the layout: the inherited GetNavigatorEdgeOffset returns 2 when this is true
    // and 1 when it is false.
    bool HasRowFrame() override { return HasFrame(); }
    // The area behind the tabs takes the border colour, so a change to GetBorderColor recolours
    // the background of the row too.
    TColor GetTabsAreaColor() override { return GetBorderColor(); }
    TColor GetTabBodyColor(int AVisibleIndex) override;
    void DrawTabBackground(const TRect& R, int AVisibleIndex) override;
    bool ExcludesOnlyTabContent(int AVisibleIndex) override;
    // A gradient is spread over the full rectangle, so a new size changes pixels that are already
    // on the screen, not just the newly uncovered ones.
    bool NeedRedrawOnResize() override;
    void FillPageArea() override;
    TColor GetPageStripColor() override;
    void PaintFrame() override;
    void DrawMainTabFrame(int AVisibleIndex, TRect& R) override;
    void DrawRowBorder(TRect R, int ARowVisibleRow) override;
    void DrawTabSeparator(const TRect& R) override;
    void PaintPageArea() override;
    void GetPageAreaExtents(TRect& AExtents) override;
    void FillNavigatorButton(TRect& R, TvlPCNavigatorButtonState AState) override;
    void DrawNavigatorButtonBorder(TRect& R, TvlPCNavigatorButtonState AState) override;
    TColor GetNavigatorButtonGlyphColor(TvlPCNavigatorButtonState AState) override;
    // Returns the parent's rectangle unchanged. The qualifier is needed, as an unqualified call
    // would come straight back here.
    TRect GetMainTabFocusRect(int AVisibleIndex) override { return TvlPCUltraFlatPainter::GetMainTabFocusRect(AVisibleIndex); }
    void PrepareTabContentBitmap(TBitmap* ABitmap, const TRect& R, int AVisibleIndex) override;

    // Virtual, and used for the area behind the tabs as well, so a descendant can change both from
    // one place.
    virtual TColor GetBorderColor();

    // A pair as a gradient, or its 50 % mix without pcoGradient.
    void fillPair(HDC ADC, const TRect& R, TColor AFirst, TColor ASecond);
    // Works on a bare device context, so the same gradient can be drawn on the window or into a
    // bitmap. The rectangle sets where the gradient starts and ends; pass matching bounds or the
    // two will not meet.
    void fillTabGradient(HDC ADC, const TRect& R, int AVisibleIndex);
};

// The sides and corners a segment of a tab outline lies on.
enum TLinePosition { lpL, lpLT, lpT, lpRT, lpR, lpRB, lpB, lpLB };
using TPoints = std::vector<TPoint>;
using TLinePositions = std::vector<TLinePosition>;

// The polygon region of an outline; AInner leaves the outline's pixels out,
// otherwise its right and bottom pixels are taken in.
TRegion GetOutlineRegion(TPoints APoints, const TLinePositions& APositions, bool AInner);

// The six notebook colours of the current Office 11 scheme (index 1 to 6).
TColor OneNoteColor(int AIndex);
// Belongs before any use of OneNoteColor. The notebook style takes its outline from index 1, so
// the tabs depend on these colours being ready.
void PrepareOneNoteColors();

// Draws tabs with slanted sides whose size rests on one cached number, FCutValue. PrepareLayout
// sets it, and sizes, outlines and regions can then be worked out from it. The outline points
// serve as the common shape for drawing and for regions, so what is drawn, clipped and hit should
// be changed together. TvlPCOneNotePainter varies the style through the slant, cut and outline
// hooks.
class TvlPCSlantedPainter : public TvlPCStandardPainter {
public:
    struct ClassInfo : TvlPCStandardPainter::ClassInfo {
        TvlPCStyleID GetStyleID() const override { return 9; }
        String GetStyleName() const override { return String::fromLatin1("Slanted"); }
        std::unique_ptr<TvlPCCustomPainter> Create(TvlPCTabControlCore* AParent) const override
        { return std::make_unique<TvlPCSlantedPainter>(AParent); }
    };
    static const ClassInfo& Class();
    using TvlPCStandardPainter::TvlPCStandardPainter;
    String ClassName() const override { return String::fromLatin1("TvlPCSlantedPainter"); }
    TvlPCPainterClass PainterClass() const override { return &Class(); }

    int GetFrameWidth() override { return 1; }
    int GetImageTextDistance(int) override { return 3; }
    bool UsesPageColorForTabs() override { return true; }
    // No tab counts as the main one, not even the selected tab, so selection brings no different
    // offsets or margins through this test.
    bool IsMainTab(int) override { return false; }
    void GetTabImageOffsets(int AVisibleIndex, std::array<int, 4>& AOffsets) override;
    void GetTabTextOffsets(int AVisibleIndex, std::array<int, 4>& AOffsets) override;
    void GetTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins) override;
    void GetCompactTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins) override
    { GetTabTextMargins(AVisibleIndex, AMargins); }
    void GetTabsDistance(TPoint& ADistance) override;
    void GetTabsAreaMargins(TRect& AMargins) override;
    void GetTabsContainerOffsets(TRect& AOffsets) override;
    // Sets no lower limit, so the height is left to the content, unlike the extra flat style with
    // its 17.
    int GetMinTabNormalHeight() override { return 0; }
    int GetMinTabWidth(int AVisibleIndex) override { return GetTabContentWOffset(AVisibleIndex); }
    int GetTabContentWOffset(int AVisibleIndex) override;
    int GetNavigatorButtonHeight() override { return 17; }
    int GetNavigatorButtonWidth(TvlPCNavigatorButton AButton) override;
    // The close button stands a little apart: the gap is 3 when either neighbour is nbClose and 1
    // between any other two.
    int GetNavigatorButtonsDistance(TvlPCNavigatorButton A, TvlPCNavigatorButton B) override
    { return (A == nbClose || B == nbClose) ? 3 : 1; }
    int GetNavigatorTabsIndent() override { return 1; }
    // Outside a container one pixel still remains, where the classic and button styles use 0. The
    // notebook style goes back to 0.
    int GetNavigatorRowOffset() override { return isTabsContainer() ? 2 : 1; }
    int GetNavigatorEdgeOffset() override { return isTabsContainer() ? 2 : 0; }
    TColor GetNavigatorButtonColor(TvlPCNavigatorButtonState AState) override;
    TColor GetNavigatorButtonGlyphColor(TvlPCNavigatorButtonState AState) override;
    void GetNavigatorButtonGlyphInfo(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState,
                                     TvlPCNavigatorButtonGlyphInfo& AInfo) override
    { solidGlyphInfo(AButton, AState, AInfo); }
    void DrawNavigatorButtonBorder(TRect& R, TvlPCNavigatorButtonState AState) override
    { darkWhenActiveBorder(R, AState); }
    // Has to run before anything reads FCutValue, and again whenever the tab height or the slanted
    // sides change, because the value is cached and not recalculated on use.
    void PrepareLayout() override { FCutValue = CalculateCutValue(); }
    int CalculateTabNormalWidth(TvlTab* ATab) override;
    int GetTabContentHeight() override;
    TColor GetTabBodyColor(int AVisibleIndex) override;
    TColor GetPageColor() override;
    void FillPageArea() override;
    void GetPageAreaExtents(TRect& AExtents) override;
    void PaintFrame() override;
    std::unique_ptr<TvlRegion> GetTabClipRegion(int AVisibleIndex) override;
    // A slanted tab does not fill its bounding rectangle. The cut corners have to be refused here,
    // or a click beside the slant would select the tab.
    bool IsPointInTab(int AVisibleIndex, int X, int Y) override;
    void PrepareTabContentBitmap(TBitmap* ABitmap, const TRect& R, int AVisibleIndex) override;
    void PaintTabs() override;
    void DrawTab(TvlTab* ATab, int AVisibleIndex) override;

    // Introduced here, in slot order.
    virtual bool HotTrackMainTab() { return false; }
    // The canvas is a parameter, so the fill need not go to the control itself. Direction and
    // mirroring are passed in as well, which lets one routine serve tabs on each side.
    virtual void FillTabBackground(TvlCanvas* ACanvas, const TRect& R, bool AMirrored, bool AHorizontal,
                                   int AVisibleIndex);
    virtual void DrawPageJoin(int AVisibleIndex);
    virtual void GetTabGradientColors(int AVisibleIndex, TColor& AFirst, TColor& ASecond);
    virtual int GetMinTabContentWidth();
    virtual TColor GetOutlineColor() { return clBtnShadow; }
    // Returns a set, so neither, one or both sides may be slanted. Widths and outline points
    // depend on it.
    virtual TvlTabSlantPositions GetSlantedSides();
    virtual int GetImageSizeWithBorders();
    virtual int CalculateCutValue();
    // AInner chooses between the shape without its outline and the shape with it: the first suits
    // filling the body, the second clipping and hit testing. The caller owns the result.
    virtual std::unique_ptr<TvlRegion> GetTabRegion(int AVisibleIndex, bool AInner);
    virtual void DrawTabOutline(int AVisibleIndex, const TRect& R);
    virtual void DrawTabMark(int AVisibleIndex);

    int CutValue() const { return FCutValue; }
    // The outline of the tab turned to its side, with the line positions.
    void GetTabOutlinePoints(int AVisibleIndex, TPoints& APoints, TLinePositions& APositions);

protected:
    // Gives the place where a tab meets the page, the part DrawPageJoin paints so that the two
    // look connected.
    TRect pageJoinRect(int AVisibleIndex);
    int slantedSideCount();

    // Stays 0 until the first PrepareLayout, and a width worked out before then leaves no room for
    // the slant.
    int FCutValue = 0;
};

// The notebook variant: a slant on the left only, a cut that follows the tab height, and colours
// from the OneNoteColor table. It has its own region and its own outline drawing, so a change to
// one must be matched in the other.
class TvlPCOneNotePainter : public TvlPCSlantedPainter {
public:
    struct ClassInfo : TvlPCSlantedPainter::ClassInfo {
        TvlPCStyleID GetStyleID() const override { return 10; }
        String GetStyleName() const override { return String::fromLatin1("OneNote"); }
        // The only ClassInfo here that refuses rotated tabs.
        bool AllowRotate() const override { return false; }
        std::unique_ptr<TvlPCCustomPainter> Create(TvlPCTabControlCore* AParent) const override
        { return std::make_unique<TvlPCOneNotePainter>(AParent); }
    };
    static const ClassInfo& Class();
    using TvlPCSlantedPainter::TvlPCSlantedPainter;
    String ClassName() const override { return String::fromLatin1("TvlPCOneNotePainter"); }
    TvlPCPainterClass PainterClass() const override { return &Class(); }

    TvlTabSlantPositions GetSlantedSides() override { return TvlTabSlantPositions{spLeft}; }
    // The cut grows with the tab: a height of 18 gives 20. PrepareLayout calls this to set
    // FCutValue, so the height calculation must not read FCutValue, or it would work with the
    // value of the previous layout.
    int CalculateCutValue() override { return CalculateTabNormalHeight() + 2; }
    void GetTabsDistance(TPoint& ADistance) override;
    void GetTabsAreaMargins(TRect& AMargins) override { AMargins = Rect(4, 0, 4, 0); }
    // Leaves 4 pixels beyond the slant: with a cut of 20 the minimum is 24. Valid only after
    // PrepareLayout.
    int GetMinTabContentWidth() override { return FCutValue + 4; }
    // Compact tabs use these margins too, because the inherited GetCompactTabTextMargins calls
    // this method virtually.
    void GetTabTextMargins(int AVisibleIndex, std::array<int, 2>& AMargins) override;
    void GetTabImageOffsets(int, std::array<int, 4>& AOffsets) override { AOffsets = {0, 3, 0, 1}; }
    // The same for each tab, selected or not. The second value is one more than the image's 3, so
    // text and image are not shifted alike.
    void GetTabTextOffsets(int, std::array<int, 4>& AOffsets) override { AOffsets = {0, 4, 0, 1}; }
    int GetNavigatorRowOffset() override { return isTabsContainer() ? 2 : 0; }
    void GetTabsContainerOffsets(TRect& AOffsets) override { AOffsets = Rect(0, 2, 0, 0); }
    TColor GetOutlineColor() override { return OneNoteColor(1); }
    bool HotTrackMainTab() override { return true; }
    // An empty body on purpose: it switches off the mark the slanted style would draw.
    void DrawTabMark(int) override {}
    std::unique_ptr<TvlRegion> GetTabRegion(int AVisibleIndex, bool AInner) override;
    void DrawTabOutline(int AVisibleIndex, const TRect& R) override;
    void DrawPageJoin(int AVisibleIndex) override;

protected:
    TColor colourBehind(const TPoint& P);
};

// The painter unit's start-up: the shared colours, then the nine styles.
void RegisterPCPainters();
// The counterpart of RegisterPCPainters. Call it only when no control still needs to look up a
// style.
void UnregisterPCPainters();
// Enters this unit in the caller's start-up list, which lets the list decide when registration
// runs in relation to other units.
void AddvlPCPaintersUnit(TStartupList& AList);
