// vlGridLevel.h - the tree of levels of a grid, each naming the view that
// shows its data, with the look of its detail area and of its tabs, and the
// layout of a details site (the area where a level shows its active child).
#pragma once
#include <memory>
#include <vector>

#include "platform/rtl/Delegate.h"
#include "ui/grid/vlGridCustomView.h"

class TvlCustomGrid;
class TvlGridLevel;
class TvlCustomGridDetailsSiteTabsViewInfo;
class TvlCustomGridDetailsSiteViewInfoCachedInfo;
class TvlGridDetailsSiteTabHitTest;

enum TvlGridDetailTabsPosition { dtpNone, dtpLeft, dtpTop };

class TvlGridLevelOptions : public TPersistent {
public:
    explicit TvlGridLevelOptions(TvlGridLevel* ALevel) : FLevel(ALevel) {}
    String ClassName() const override { return String::fromLatin1("TvlGridLevelOptions"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TvlGridLevel* Level() const { return FLevel; }
    TColor DetailFrameColor() const { return FDetailFrameColor; }
    void SetDetailFrameColor(TColor Value);
    // The frame colour, or the look-and-feel's when not set.
    TColor GetDetailFrameColor() const;
    int DetailFrameWidth() const { return FDetailFrameWidth; }
    void SetDetailFrameWidth(int Value);
    TvlGridDetailTabsPosition DetailTabsPosition() const { return FDetailTabsPosition; }
    void SetDetailTabsPosition(TvlGridDetailTabsPosition Value);
    bool TabsForEmptyDetails() const { return FTabsForEmptyDetails; }
    void SetTabsForEmptyDetails(bool Value);
    void Assign(const TPersistent* Source) override;

protected:
    int FDetailFrameWidth = 1;

private:
    TvlGridLevel* FLevel;
    TColor FDetailFrameColor = clDefault;
    TvlGridDetailTabsPosition FDetailTabsPosition = dtpNone;
    bool FTabsForEmptyDetails = true;
};

// The root level's options: no frame around the grid's own area.
class TvlGridRootLevelOptions : public TvlGridLevelOptions {
public:
    explicit TvlGridRootLevelOptions(TvlGridLevel* ALevel) : TvlGridLevelOptions(ALevel) { FDetailFrameWidth = 0; }
    String ClassName() const override { return String::fromLatin1("TvlGridRootLevelOptions"); }
};

using TvlGridLevelGetOwnTabStyleEvent =
    TDelegate<void(TvlGridLevel* Sender, TvlCustomGridRecord* AMasterRecord, TvlCustomStyle*& AStyle)>;
using TvlGridLevelGetTabStyleEvent = TDelegate<void(TvlGridLevel* Sender, TvlGridLevel* ATabLevel, TvlCustomStyle*& AStyle)>;
using TvlGridLevelGetGridViewEvent =
    TDelegate<void(TvlGridLevel* Sender, TvlCustomGridRecord* AMasterRecord, TvlCustomGridView*& AGridView)>;

class TvlGridLevelStyles : public TvlStyles {
public:
    enum { lsTab = 0, lsTabsBackground = 1 };
    explicit TvlGridLevelStyles(TvlGridLevel* ALevel);
    String ClassName() const override { return String::fromLatin1("TvlGridLevelStyles"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    TvlGridLevel* Level() const { return FLevel; }
    TvlCustomStyle* Tab() const { return GetValue(lsTab); }
    void SetTab(TvlCustomStyle* Value) { SetValue(lsTab, Value); }
    TvlCustomStyle* TabsBackground() const { return GetValue(lsTabsBackground); }
    void SetTabsBackground(TvlCustomStyle* Value) { SetValue(lsTabsBackground, Value); }
    void ValueChanged(int Index) override;
    void DefaultViewParams(int Index, TObject* AData, TvlViewParams& AParams) override;
    virtual void GetOwnTabStyle(TvlCustomGridRecord* AMasterRecord, TvlCustomStyle*& AStyle);
    virtual void GetTabParams(TvlCustomGridRecord* AMasterRecord, TvlGridLevel* ATabLevel, TvlViewParams& AParams);
    void GetDefaultTabParams(TvlViewParams& AParams);
    void Assign(const TPersistent* Source) override;

    TvlGridLevelGetOwnTabStyleEvent OnGetOwnTabStyle;
    TvlGridLevelGetTabStyleEvent OnGetTabStyle;

private:
    TvlGridLevel* FLevel;
};

class TvlGridLevel : public TvlComponent {
public:
    using TOptionsClass = TvlGridClass<TvlGridLevelOptions, TvlGridLevel*>;
    using TStylesClass = TvlGridClass<TvlGridLevelStyles, TvlGridLevel*>;

    explicit TvlGridLevel(TComponent* AOwner);
    ~TvlGridLevel() override;
    String ClassName() const override { return String::fromLatin1("TvlGridLevel"); }
    const TClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    // The constructor, then the option and style objects from the getters.
    template <class T>
    static T* Create(TComponent* AOwner)
    {
        T* level = new T(AOwner);  // owned by AOwner (or by the caller when there is none)
        level->Initialize();
        return level;
    }
    virtual void Initialize();

    TvlCustomGrid* Control() const { return FControl; }
    TvlGridLevel* Parent() const { return FParent; }
    int Count() const { return int(FItems.size()); }
    TvlGridLevel* Items(int Index) const { return FItems.at(size_t(Index)); }
    int VisibleCount() const { return int(FVisibleItems.size()); }
    TvlGridLevel* VisibleItems(int Index) const { return FVisibleItems.at(size_t(Index)); }
    TvlCustomDataRelation* DataRelation() const { return FDataRelation; }

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value);
    // The caption without its accelerator markers.
    String GetDisplayCaption() const;
    TvlCustomGridView* GridView() const { return FGridView; }
    void SetGridView(TvlCustomGridView* Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    int MaxDetailHeight() const { return FMaxDetailHeight; }
    void SetMaxDetailHeight(int Value);
    TvlGridLevelOptions* Options() const { return FOptions.get(); }
    void SetOptions(const TvlGridLevelOptions* Value) { FOptions->Assign(Value); }
    TvlGridLevelStyles* Styles() const { return FStyles.get(); }
    void SetStyles(const TvlGridLevelStyles* Value) { FStyles->Assign(Value); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    bool IsRoot() const;
    bool IsTop() const;
    bool IsActive() const;
    bool IsShown() const;
    bool IsVisibleChain() const;
    int Index() const;
    void SetIndex(int Value);
    void SetActive(bool Value);

    void AddChild(TvlGridLevel* ALevel);
    void RemoveChild(TvlGridLevel* ALevel);
    void MoveChild(TvlGridLevel* ALevel, int ANewIndex);
    // The view that shows the details of one master record: a clone of the
    // level's view (or of the one OnGetGridView chooses), owned by the
    // grid's owner; none when there is no view or the level is hidden.
    virtual TvlCustomGridView* CreateDetailView(TvlCustomDataRelation* ARelation, int AMasterRecordIndex);
    virtual void Changed(bool AHard);
    virtual void CheckHeight(int& AHeight) const;
    virtual void ChildVisibilityChanged(TvlGridLevel* AChild);
    // Streaming as a child: the grid for a top level, else the parent level.
    TComponent* GetParentComponent() const;
    void SetParentComponent(TComponent* AParent);

    TvlGridLevelGetGridViewEvent OnGetGridView;

protected:
    virtual TOptionsClass GetOptionsClass() const;
    virtual TStylesClass GetStylesClass() const;

private:
    friend class TvlCustomGrid;
    void setControl(TvlCustomGrid* Value) { FControl = Value; }
    void refreshVisibleItems();
    void createRelation(TvlGridLevel* AChild);
    void freeRelation(TvlGridLevel* AChild);
    void updateMasterMode(bool AVisible, bool AIsPattern);

    TvlCustomGrid* FControl = nullptr;
    TvlGridLevel* FParent = nullptr;
    std::vector<TvlGridLevel*> FItems;         // owned by their owner components or by this level
    std::vector<TvlGridLevel*> FVisibleItems;  // a view of FItems
    TvlCustomDataRelation* FDataRelation = nullptr;
    String FCaption;
    TvlCustomGridView* FGridView = nullptr;
    int FImageIndex = -1;
    int FMaxDetailHeight = 0;
    std::unique_ptr<TvlGridLevelOptions> FOptions;
    std::unique_ptr<TvlGridLevelStyles> FStyles;
    bool FVisible = true;
    bool FDestroyingLevel = false;
};

// The grid's root level; its children are the top levels.
class TvlGridRootLevel : public TvlGridLevel {
public:
    using TvlGridLevel::TvlGridLevel;
    String ClassName() const override { return String::fromLatin1("TvlGridRootLevel"); }

protected:
    TOptionsClass GetOptionsClass() const override;
};

// ---- details site ----------------------------------------------------------------------

// What a details site keeps across its re-creation (every layout makes the
// site anew): where its tab strip starts. A master row keeps it in its
// cache entry, the grid's view info for the top site.
class TvlCustomGridDetailsSiteViewInfoCachedInfo : public TObject {
public:
    String ClassName() const override { return String::fromLatin1("TvlCustomGridDetailsSiteViewInfoCachedInfo"); }
    int FirstVisibleTab = -1;  // -1: the strip had no tab shown
};

// The area where a level shows the view of its active child: a frame, a
// strip of tabs for the child levels (vlGridLevelTabs.h) and the view.
class TvlCustomGridDetailsSiteViewInfo : public TvlComponent {
public:
    using TTabsViewInfoClass = TvlGridClass<TvlCustomGridDetailsSiteTabsViewInfo, TvlCustomGridDetailsSiteViewInfo*>;
    using TCachedInfoClass = TvlGridClass<TvlCustomGridDetailsSiteViewInfoCachedInfo>;

    explicit TvlCustomGridDetailsSiteViewInfo(TvlGridLevel* ALevel);
    // Makes the tab strip the class getter chooses; runs right after the
    // constructor, since the getter is virtual.
    virtual void AfterConstruction();
    ~TvlCustomGridDetailsSiteViewInfo() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridDetailsSiteViewInfo"); }

    TvlGridLevel* Level() const { return FLevel; }
    const TRect& Bounds() const { return FBounds; }
    int NormalHeight() const { return FNormalHeight; }
    bool FullyVisible() const { return FFullyVisible; }
    int Width() const { return FBounds.Width(); }
    int Height() const { return FBounds.Height(); }
    int ClientWidth() const;
    int ClientHeight() const;
    int NonClientWidth() const { return Width() - ClientWidth(); }
    int NonClientHeight() const { return Height() - ClientHeight(); }

    virtual int CalculateHeight();
    virtual int CalculateWidth();
    virtual TColor GetBackgroundColor() const;
    virtual void GetClientBounds(TRect& R) const;
    virtual int GetEmptyClientHeight() const { return 100; }
    virtual int GetEmptyClientWidth() const { return 200; }
    virtual TColor GetFrameColor() const;
    virtual int GetFrameWidth() const;
    virtual int GetMaxHeight() const = 0;
    virtual int GetMaxNormalHeight() const;
    virtual int GetMaxWidth() const = 0;
    virtual int GetMinWidth() const { return GetMaxWidth(); }
    virtual int GetHeight() { return CalculateHeight(); }
    virtual int GetWidth() { return CalculateWidth(); }
    virtual TvlCustomGridView* GetActiveGridViewValue() const = 0;
    virtual TvlGridLevel* GetActiveLevel() const = 0;
    virtual TvlLookAndFeelPainterClass GetLookAndFeelPainter() const = 0;
    virtual bool GetVisible() const { return true; }
    // AFocusView: the active view had the focus when the tab was chosen.
    virtual void ActivateLevel(TvlGridLevel* ALevel, bool AFocusView) = 0;
    virtual bool HasData(TvlGridLevel* ALevel) const = 0;
    virtual TvlCanvas* GetCanvas() const = 0;
    // The window the tab control of the strip lives in.
    virtual TWinControl* GetContainer() const = 0;
    virtual TTabsViewInfoClass GetTabsViewInfoClass() const;
    virtual void InitTabHitTest(TvlGridDetailsSiteTabHitTest* AHitTest) = 0;
    virtual TCachedInfoClass GetCachedInfoClass() const;
    virtual std::unique_ptr<TvlCustomGridDetailsSiteViewInfoCachedInfo> SaveCachedInfo() const;
    // Takes the state back and frees it.
    virtual void RestoreCachedInfo(std::unique_ptr<TvlCustomGridDetailsSiteViewInfoCachedInfo>& AInfo);
    void RefreshTabCaptions();
    bool ProcessDialogChar(QChar AKey);
    TvlCustomGridDetailsSiteTabsViewInfo* TabsViewInfo() const { return FTabsViewInfo.get(); }
    virtual bool IsTabVisible(TvlGridLevel* ALevel) const;
    virtual bool SupportsTabAccelerators() const { return false; }
    virtual void CheckActiveViewSiteVisibility(bool Value);
    void GetDefaultTabParams(TvlViewParams& AParams);
    void GetTabParams(TvlGridLevel* ATabLevel, TvlViewParams& AParams);
    virtual TvlCustomGridRecord* GetMasterRecord() const = 0;

    // The results of the height calculation, calculated when not yet.
    virtual bool GetFullyVisible();
    virtual int GetNormalHeight();
    // The tab strip's first visible tab; a site without a strip keeps the
    // value itself, so that its saved state carries it on.
    int FirstVisibleTab() const;
    void SetFirstVisibleTab(int Value);

    TvlCustomGridView* GetActiveGridView() const;
    virtual bool HasActiveGridView() const;
    void Calculate(int ALeft, int ATop);
    std::unique_ptr<TvlCustomGridHitTest> GetHitTest(const TPoint& P) const;
    void Paint(TvlCanvas* ACanvas);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TSize nonClientSize() const;
    TvlGridLevel* FLevel;
    std::unique_ptr<TvlCustomGridDetailsSiteTabsViewInfo> FTabsViewInfo;
    TRect FBounds;
    int FNormalHeight = 0;
    bool FFullyVisible = false;
    bool FHeightCalculated = false;
    int FFirstVisibleTab = -1;
    mutable TvlCustomGridView* FActiveGridView = nullptr;
    mutable bool FActiveGridViewFetched = false;
};

// Paints a details site: the frame, then the background of the client area.
class TvlGridDetailsSitePainter : public TObject {
public:
    TvlGridDetailsSitePainter(TvlCanvas* ACanvas, TvlCustomGridDetailsSiteViewInfo* ASite) : FCanvas(ACanvas), FSite(ASite) {}
    String ClassName() const override { return String::fromLatin1("TvlGridDetailsSitePainter"); }
    virtual void Paint();

private:
    TvlCanvas* FCanvas;
    TvlCustomGridDetailsSiteViewInfo* FSite;
};
