// vlGridLevelTabs.h - the tab strip of a details site: one tab per detail
// level, drawn and handled by a tab control that sits in the site's
// container, with its layout object, painters and hit test.
#pragma once
#include <memory>

#include "ui/controls/vlPC.h"
#include "ui/grid/vlGridLevel.h"

class TvlCustomGridDetailsSiteTabsViewInfo;
class TvlGridDetailsSiteTabsPainter;

// A level tab of a details site.
class TvlGridDetailsSiteTabHitTest : public TvlCustomGridHitTest {
public:
    VL_GRID_HIT_TEST_CLASS(TvlGridDetailsSiteTabHitTest, 50)
    TvlGridLevel* Level = nullptr;
    TvlCustomGrid* Grid = nullptr;
    // The master record whose details the tab belongs to (none on the
    // grid's own tabs).
    TvlCustomGridRecord* Record = nullptr;
    void Assign(const TvlCustomGridHitTest* Source) override;
};

// The tabs of one details site; each tab's object is its level.
class TvlGridLevelTabControl : public TvlTabControl {
public:
    explicit TvlGridLevelTabControl(TvlCustomGridDetailsSiteViewInfo* ASite);
    ~TvlGridLevelTabControl() override;
    String ClassName() const override { return String::fromLatin1("TvlGridLevelTabControl"); }

    TvlCustomGridDetailsSiteViewInfo* Site() const { return FSite; }
    void AddTab(TvlGridLevel* ALevel);
    String GetTabCaption(const TvlGridLevel* ALevel) const;
    TvlGridLevel* TabLevel(int ATabIndex) const;
    bool ShowAccelerators() const { return FShowAccelerators; }
    void SetShowAccelerators(bool Value);
    // Selects the level's tab, or the first tab.
    void SelectLevel(TvlGridLevel* ALevel);
    // Whether the site's active view had the focus when the tab being
    // selected was chosen by its accelerator.
    bool FocusView() const { return FFocusView; }
    bool ProcessDialogChar(QChar ACharCode) override;
    void PrepareTabCanvasFont(TvlTab* ATab, TvlCanvas* ACanvas) override;
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P);
    // A drag over a tab is the container's drag, in its coordinates.
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    // Inside one of its own handlers (which may re-create the site).
    bool IsBusy() const { return FBusy > 0; }
    // The site is going while the control is still busy: it hides, forgets
    // the site and frees itself from a posted message.
    void Retire();

protected:
    void Change() override;
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TPoint toParent(int X, int Y) const;
    void refreshCaptions();

    TvlCustomGridDetailsSiteViewInfo* FSite;
    bool FShowAccelerators = true;
    bool FFocusView = false;
    int FBusy = 0;
    bool FRetired = false;
};

// The strip of a details site. Its sizes are measured once, on the first
// request.
class TvlCustomGridDetailsSiteTabsViewInfo : public TObject {
public:
    using TTabControlClass = TvlGridClass<TvlGridLevelTabControl, TvlCustomGridDetailsSiteViewInfo*>;
    using TPainterClass = TvlGridClass<TvlGridDetailsSiteTabsPainter, TvlCanvas*, TvlCustomGridDetailsSiteTabsViewInfo*>;

    explicit TvlCustomGridDetailsSiteTabsViewInfo(TvlCustomGridDetailsSiteViewInfo* ASite);
    ~TvlCustomGridDetailsSiteTabsViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridDetailsSiteTabsViewInfo"); }

    TvlCustomGridDetailsSiteViewInfo* Site() const { return FSite; }
    TvlGridLevelTabControl* TabControl() const { return FTabControl.get(); }
    const TRect& Bounds() const { return FBounds; }
    int Height();
    int Width();

    virtual void CalculateBounds(TRect& R) = 0;
    virtual int CalculateHeight() = 0;
    virtual int CalculateWidth() = 0;
    virtual void AdjustSiteHeight(int& AHeight) { (void)AHeight; }
    virtual void AdjustSiteWidth(int& AWidth) { (void)AWidth; }
    virtual TColor GetBackgroundColor() const;
    int GetFirstVisibleTab() const;
    void SetFirstVisibleTab(int Value);
    virtual bool IsVertical() const = 0;
    virtual TPainterClass GetPainterClass() const;
    virtual bool GetRotate() const { return IsVertical(); }
    // The tab control's part of the strip.
    virtual void GetBounds(TRect& R) const { R = FBounds; }
    virtual TTabControlClass GetTabControlClass() const;
    virtual TvlTabPosition GetTabPosition() const = 0;
    // Accelerators, tabs, position and settings, in that order.
    virtual void Initialize();
    virtual void CreateTabs();
    virtual void UpdateAccelerators();
    virtual void UpdateTabPosition();
    virtual void ApplySettings();
    virtual void UpdateTabColors();
    void RefreshCaptions() { UpdateAccelerators(); }
    void Calculate(const TRect& ABounds);
    virtual void AdjustClientBounds(TRect& R) = 0;
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P);
    bool ProcessDialogChar(QChar AKey);
    void Paint(TvlCanvas* ACanvas);

private:
    TvlCustomGridDetailsSiteViewInfo* FSite;
    std::unique_ptr<TvlGridLevelTabControl> FTabControl;
    TRect FBounds;
    int FHeight = -1;
    int FWidth = -1;
};

// Tabs down the left side, their captions turned.
class TvlGridDetailsSiteLeftTabsViewInfo : public TvlCustomGridDetailsSiteTabsViewInfo {
public:
    using TvlCustomGridDetailsSiteTabsViewInfo::TvlCustomGridDetailsSiteTabsViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridDetailsSiteLeftTabsViewInfo"); }
    void CalculateBounds(TRect& R) override;
    int CalculateHeight() override;
    int CalculateWidth() override;
    void AdjustSiteHeight(int& AHeight) override;
    bool IsVertical() const override { return true; }
    TvlTabPosition GetTabPosition() const override { return tpLeft; }
    void AdjustClientBounds(TRect& R) override;
};

// Tabs along the top.
class TvlGridDetailsSiteTopTabsViewInfo : public TvlCustomGridDetailsSiteTabsViewInfo {
public:
    using TvlCustomGridDetailsSiteTabsViewInfo::TvlCustomGridDetailsSiteTabsViewInfo;
    String ClassName() const override { return String::fromLatin1("TvlGridDetailsSiteTopTabsViewInfo"); }
    void CalculateBounds(TRect& R) override;
    int CalculateHeight() override;
    int CalculateWidth() override;
    void AdjustSiteWidth(int& AWidth) override;
    bool IsVertical() const override { return false; }
    TvlTabPosition GetTabPosition() const override { return tpTop; }
    void AdjustClientBounds(TRect& R) override;
};

// The strip is the tab control's own window: painting it means letting the
// control update that window, inside the strip only.
class TvlGridDetailsSiteTabsPainter : public TObject {
public:
    TvlGridDetailsSiteTabsPainter(TvlCanvas* ACanvas, TvlCustomGridDetailsSiteTabsViewInfo* AViewInfo)
        : FCanvas(ACanvas), FViewInfo(AViewInfo)
    {
    }
    String ClassName() const override { return String::fromLatin1("TvlGridDetailsSiteTabsPainter"); }
    virtual void Paint();

protected:
    TvlCanvas* Canvas() const { return FCanvas; }
    TvlCustomGridDetailsSiteTabsViewInfo* ViewInfo() const { return FViewInfo; }

private:
    TvlCanvas* FCanvas;
    TvlCustomGridDetailsSiteTabsViewInfo* FViewInfo;
};
