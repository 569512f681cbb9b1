/*
 * Keeps the tree of levels that ties a grid's views together as masters and details, and lays out
 * and paints the site in which a detail appears. Levels hold their children in order, with a
 * second list of the visible ones, and each child is given a data relation in its parent's view.
 * Setters end in Changed, which asks the grid for a size or a layout update. Initialize has to run
 * before the options or styles of a level are used. A site reads those options and styles, finds
 * its active view once, measures itself around tabs and frame, then passes the remaining rectangle
 * to the view.
 */
#include "ui/grid/vlGridLevel.h"

#include <QLocale>

#include <algorithm>
#include <limits>

#include "ui/grid/vlGrid.h"
#include "ui/grid/vlGridLevelTabs.h"

// ---- options ----------------------------------------------------------------------------

void TvlGridLevelOptions::SetDetailFrameColor(TColor Value)
{
    if (FDetailFrameColor == Value)
        return;
    FDetailFrameColor = Value;
    // A colour takes no room, so a layout update is enough; the setters below can alter sizes and
    // pass true.
    FLevel->Changed(false);
}

TColor TvlGridLevelOptions::GetDetailFrameColor() const
{
    if (FDetailFrameColor != clDefault)
        return FDetailFrameColor;
    // The grid's look gives the frame its colour: its view text slot beside
    // the frame face (the button text colour in the standard look).
    TvlCustomGrid* grid = FLevel != nullptr ? FLevel->Control() : nullptr;
    // A level outside a grid, or a grid without a painter, falls back to the standard look, so a
    // colour always comes back.
    TvlLookAndFeelPainterClass painter = grid != nullptr && grid->LookAndFeelPainter() != nullptr
                                             ? grid->LookAndFeelPainter()
                                             : TvlStandardLookAndFeelPainter::Instance();
    return painter->DefaultViewColorP();
}

void TvlGridLevelOptions::SetDetailFrameWidth(int Value)
{
    // Clamping comes before the comparison, so setting -3 while the width is 0 counts as no change
    // and the grid is not disturbed.
    Value = std::max(0, Value);
    if (FDetailFrameWidth == Value)
        return;
    FDetailFrameWidth = Value;
    FLevel->Changed(true);
}

void TvlGridLevelOptions::SetDetailTabsPosition(TvlGridDetailTabsPosition Value)
{
    if (FDetailTabsPosition == Value)
        return;
    FDetailTabsPosition = Value;
    FLevel->Changed(true);
}

void TvlGridLevelOptions::SetTabsForEmptyDetails(bool Value)
{
    if (FTabsForEmptyDetails == Value)
        return;
    FTabsForEmptyDetails = Value;
    FLevel->Changed(true);
}

void TvlGridLevelOptions::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlGridLevelOptions*>(Source)) {
        // The field is read rather than GetDetailFrameColor, so clDefault is copied as clDefault
        // and the target goes on following its own grid's look.
        SetDetailFrameColor(source->FDetailFrameColor);
        SetDetailFrameWidth(source->FDetailFrameWidth);
        SetDetailTabsPosition(source->FDetailTabsPosition);
        SetTabsForEmptyDetails(source->FTabsForEmptyDetails);
        return;
    }
    // Only a source that is not a set of level options gets this far.
    TPersistent::Assign(Source);
}

// ---- tab styles ----------------------------------------------------------------------------

TvlGridLevelStyles::TvlGridLevelStyles(TvlGridLevel* ALevel) : TvlStyles(nullptr), FLevel(ALevel) {}

void TvlGridLevelStyles::ValueChanged(int Index)
{
    TvlStyles::ValueChanged(Index);
    // A style can bring another font as well as other colours, so the sizes are worked out again.
    FLevel->Changed(true);
}

void TvlGridLevelStyles::DefaultViewParams(int Index, TObject* AData, TvlViewParams& AParams)
{
    // The inherited defaults are filled in first; the font and the colours below then replace them
    // where this level knows better.
    TvlStyles::DefaultViewParams(Index, AData, AParams);
    TvlCustomGrid* grid = FLevel->Control();
    if (grid != nullptr)
        AParams.Font = grid->Font();
    TvlLookAndFeelPainterClass painter =
        grid != nullptr && grid->LookAndFeelPainter() != nullptr ? grid->LookAndFeelPainter() : TvlStandardLookAndFeelPainter::Instance();
    if (Index == lsTab) {
        // The tab face is the slot paired with the tab text colour.
        AParams.Color = painter->DefaultViewColorK();
        AParams.TextColor = painter->DefaultTabTextColor();
    } else if (Index == lsTabsBackground) {
        AParams.Color = clDefault;  // the painter draws its own background
    }
}

void TvlGridLevelStyles::GetOwnTabStyle(TvlCustomGridRecord* AMasterRecord, TvlCustomStyle*& AStyle)
{
    if (OnGetOwnTabStyle)
        OnGetOwnTabStyle(FLevel, AMasterRecord, AStyle);
}

void TvlGridLevelStyles::GetTabParams(TvlCustomGridRecord* AMasterRecord, TvlGridLevel* ATabLevel, TvlViewParams& AParams)
{
    // The style starts as null and passes through two handlers: first the one on this level, then
    // the one on the tab's own level. The second sees what the first chose and may keep or replace
    // it, so the tab's own level has the last word. If neither sets a style, ResolveViewParams
    // receives null.
    TvlCustomStyle* style = nullptr;
    if (OnGetTabStyle)
        OnGetTabStyle(FLevel, ATabLevel, style);
    ATabLevel->Styles()->GetOwnTabStyle(AMasterRecord, style);
    ResolveViewParams(lsTab, nullptr, style, AParams);
}

void TvlGridLevelStyles::GetDefaultTabParams(TvlViewParams& AParams) { DefaultViewParams(lsTab, nullptr, AParams); }

void TvlGridLevelStyles::Assign(const TPersistent* Source)
{
    TvlStyles::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlGridLevelStyles*>(Source)) {
        // The two styles go through their setters, while the handlers are plain members and are
        // copied directly. A source of another type gets only what the base class copies.
        SetTab(source->Tab());
        SetTabsBackground(source->TabsBackground());
        OnGetOwnTabStyle = source->OnGetOwnTabStyle;
        OnGetTabStyle = source->OnGetTabStyle;
    }
}

// ---- the level ------------------------------------------------------------------------------

namespace {
constexpr const char* detailTabsPositionNames[] = {"dtpNone", "dtpLeft", "dtpTop"};
constexpr TEnumInfo detailTabsPositionInfo{"TvlGridDetailTabsPosition", detailTabsPositionNames};
}  // namespace

// The root level's options have no frame by default.
const TClassInfo& TvlGridLevelOptions::StaticClassInfo()
{
    using O = TvlGridLevelOptions;
    static const TClassInfo info =
        TClassInfoBuilder<O>("TvlGridLevelOptions")
            .Int("DetailFrameColor", [](const O& o) { return int(o.DetailFrameColor()); },
                 [](O& o, int v) { o.SetDetailFrameColor(TColor(v)); }, int(clDefault))
            .Int("DetailFrameWidth", &O::DetailFrameWidth, &O::SetDetailFrameWidth)
            .Stored([](const O& o) {
                // The width is kept only when it differs from the default of the actual class: a
                // width of 0 is skipped for root options but written for an ordinary level, where
                // 1 is the default.
                return o.DetailFrameWidth() != (dynamic_cast<const TvlGridRootLevelOptions*>(&o) != nullptr ? 0 : 1);
            })
            .Enum("DetailTabsPosition", detailTabsPositionInfo, &O::DetailTabsPosition, &O::SetDetailTabsPosition,
                  dtpNone)
            .Bool("TabsForEmptyDetails", &O::TabsForEmptyDetails, &O::SetTabsForEmptyDetails, true)
            .Build();
    return info;
}

const TClassInfo& TvlGridLevelStyles::StaticClassInfo()
{
    static const TClassInfo info = [] {
        TClassInfoBuilder<TvlGridLevelStyles> builder("TvlGridLevelStyles");
        PublishStyleSlot(builder, "Tab", lsTab);
        PublishStyleSlot(builder, "TabsBackground", lsTabsBackground);
        return builder.Build();
    }();
    return info;
}

// The view is another component of the form, written by name.
const TClassInfo& TvlGridLevel::StaticClassInfo()
{
    using C = TvlGridLevel;
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlGridLevel", &TComponent::StaticClassInfo())
            .Str("Caption", &C::Caption, &C::SetCaption)
            .Object("GridView", &C::GridView, &C::SetGridView)
            .Int("ImageIndex", &C::ImageIndex, &C::SetImageIndex, -1)
            .Int("MaxDetailHeight", &C::MaxDetailHeight, &C::SetMaxDetailHeight, 0)
            .Object("Options", &C::Options, [](C& c, TvlGridLevelOptions* v) { c.SetOptions(v); })
            .Object("Styles", &C::Styles, [](C& c, TvlGridLevelStyles* v) { c.SetStyles(v); })
            .Bool("Visible", &C::Visible, &C::SetVisible, true)
            .Build();
    return info;
}

TvlGridLevel::TvlGridLevel(TComponent* AOwner) : TvlComponent(AOwner) {}

TvlGridLevel::~TvlGridLevel()
{
    Destroying();
    // From here on SetGridView leaves the focus alone, since this level is about to vanish.
    FDestroyingLevel = true;
    // Children first, last first; each leaves this level as it goes.
    while (!FItems.empty()) {
        // The loop ends because each child leaves FItems: one with an owner through RemoveChild in
        // its own destructor, one without an owner through the explicit call below. That call also
        // clears the child's FParent, so its destructor does not come back here.
        TvlGridLevel* child = FItems.back();
        if (child->Owner() != nullptr)
            delete child;  // its owner forgets it
        else {
            RemoveChild(child);
            delete child;  // a level without owner belongs to its parent
        }
    }
    // The view goes after the children, because removing a child takes its relation out of this
    // view's data controller.
    if (FGridView != nullptr)
        SetGridView(nullptr);
    if (FParent != nullptr)
        FParent->RemoveChild(this);
}

// Creates the options and styles through virtual class getters. This cannot be done in the
// constructor, where the override in TvlGridRootLevel would not yet be reached and the root would
// get ordinary options. A second call returns at once.
void TvlGridLevel::Initialize()
{
    if (FOptions != nullptr)
        return;
    FOptions = GetOptionsClass()(this);
    FStyles = GetStylesClass()(this);
}

TvlGridLevel::TOptionsClass TvlGridLevel::GetOptionsClass() const
{
    return &vlGridCreate<TvlGridLevelOptions, TvlGridLevelOptions, TvlGridLevel*>;
}

TvlGridLevel::TStylesClass TvlGridLevel::GetStylesClass() const
{
    return &vlGridCreate<TvlGridLevelStyles, TvlGridLevelStyles, TvlGridLevel*>;
}

TvlGridLevel::TOptionsClass TvlGridRootLevel::GetOptionsClass() const
{
    return &vlGridCreate<TvlGridRootLevelOptions, TvlGridLevelOptions, TvlGridLevel*>;
}

// A level without a control is never a root, so code that has tested IsRoot may use FControl
// without a null check.
bool TvlGridLevel::IsRoot() const { return FControl != nullptr && FControl->RootLevel() == this; }
bool TvlGridLevel::IsTop() const { return FParent != nullptr && FParent->IsRoot(); }
bool TvlGridLevel::IsActive() const { return FControl != nullptr && FControl->ActiveLevel() == this; }

// Walks up the parents: every level on the way must be visible, and the top level among them must
// also be the active one. A visible detail below an inactive top level is therefore not shown.
bool TvlGridLevel::IsShown() const
{
    if (!FVisible || (IsTop() && !IsActive()))
        return false;
    return FParent == nullptr || FParent->IsShown();
}

// Unlike IsShown, this ignores which top level is active.
bool TvlGridLevel::IsVisibleChain() const { return FVisible && (FParent == nullptr || FParent->IsVisibleChain()); }

// The position counts hidden siblings too, and is -1 for a level without a parent.
int TvlGridLevel::Index() const
{
    if (FParent == nullptr)
        return -1;
    const auto& items = FParent->FItems;
    return int(std::find(items.begin(), items.end(), this) - items.begin());
}

void TvlGridLevel::SetIndex(int Value)
{
    if (FParent != nullptr)
        FParent->MoveChild(this, Value);
}

// FVisibleItems is a cache in the order of FItems. It must be rebuilt after a change to FItems or
// to a child's FVisible, or the visible count and the choice of the first active level go wrong.
void TvlGridLevel::refreshVisibleItems()
{
    FVisibleItems.clear();
    for (TvlGridLevel* item : FItems)
        if (item->FVisible)
            FVisibleItems.push_back(item);
}

void TvlGridLevel::SetCaption(const String& Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    Changed(true);
}

namespace {

// On a Chinese, Japanese or Korean system an accelerator is written after
// the caption as "(&X)"; without its marker it would show as a stray "(X)".
bool isEastAsianLocale()
{
    // QLocale() is the application's default locale, which is the system's unless the program has
    // set another.
    const QLocale::Language language = QLocale().language();
    return language == QLocale::Chinese || language == QLocale::Japanese || language == QLocale::Korean;
}

// The length of a "(&X)" accelerator at AIndex, 0 when there is none.
qsizetype bracketedAcceleratorAt(const String& ACaption, qsizetype AIndex)
{
    const qsizetype n = ACaption.size();
    if (AIndex + 3 >= n || ACaption[AIndex] != u'(' || ACaption[AIndex + 1] != u'&')
        return 0;
    // A character outside the basic plane takes two UTF-16 units. For "(&X)" at index 0 the
    // bracket is expected at 3 and the length is 4; with a surrogate pair they are 4 and 5, which
    // is why the end is tested again below.
    const qsizetype character = ACaption[AIndex + 2].isHighSurrogate() ? 2 : 1;
    const qsizetype close = AIndex + 2 + character;
    return close < n && ACaption[close] == u')' ? close - AIndex + 1 : 0;
}

}  // namespace

// Strips accelerator markers for display: "Save && &Exit" becomes "Save & Exit", and a lone marker
// at the end is dropped. "File(&F)" becomes "File" on an East Asian locale and "File(F)"
// elsewhere.
String TvlGridLevel::GetDisplayCaption() const
{
    String result;
    const bool eastAsian = isEastAsianLocale();
    const qsizetype n = FCaption.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = FCaption[i];
        if (eastAsian)
            if (const qsizetype length = bracketedAcceleratorAt(FCaption, i); length > 0) {
                // The loop's own increment adds the last step, so a length of 4 moves on by 3
                // here.
                i += length - 1;
                continue;
            }
        if (c == u'&') {
            // The character after the marker stays, a doubled marker leaves one.
            if (i + 1 < n) {
                ++i;
                result += FCaption[i];
                if (FCaption[i].isHighSurrogate() && i + 1 < n)
                    result += FCaption[++i];
            }
            continue;
        }
        result += c;
    }
    return result;
}

void TvlGridLevel::SetImageIndex(int Value)
{
    // Anything below -1 is stored as -1, which is also the published default.
    Value = std::max(-1, Value);
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Changed(true);
}

void TvlGridLevel::SetMaxDetailHeight(int Value)
{
    Value = std::max(0, Value);
    if (FMaxDetailHeight == Value)
        return;
    FMaxDetailHeight = Value;
    Changed(true);
}

// A maximum of 0 means no limit. With a maximum of 200, a height of 350 becomes 200 and -5 becomes
// 0; with a maximum of 0, 350 stays.
void TvlGridLevel::CheckHeight(int& AHeight) const
{
    if (AHeight < 0)
        AHeight = 0;
    if (FMaxDetailHeight != 0 && AHeight > FMaxDetailHeight)
        AHeight = FMaxDetailHeight;
}

// A hard change makes the grid work out sizes again, a soft one only its layout. A level that is
// not in a grid has nobody to tell, so its setters can be used before it is added.
void TvlGridLevel::Changed(bool AHard)
{
    if (FControl == nullptr)
        return;
    if (AHard)
        FControl->SizeChanged();
    else
        FControl->LayoutChanged();
}

// Registers the child in this view's data controller. Without a view or controller nothing
// happens, and SetGridView calls this again for the children once a view arrives.
void TvlGridLevel::createRelation(TvlGridLevel* AChild)
{
    if (FGridView == nullptr || FGridView->DataController() == nullptr)
        return;
    AChild->FDataRelation = FGridView->DataController()->GetRelations()->Add(AChild);
    // A child that already has a view is bound to the new relation at once, keeping the pattern
    // state its controller has.
    if (AChild->FGridView != nullptr && AChild->FGridView->DataController() != nullptr)
        AChild->updateMasterMode(AChild->FVisible, AChild->FGridView->DataController()->IsPattern());
}

void TvlGridLevel::freeRelation(TvlGridLevel* AChild)
{
    if (AChild->FDataRelation == nullptr)
        return;
    TvlCustomDataRelation* relation = AChild->FDataRelation;
    // The pointer is cleared before the relation is removed, so a nested call for the same child
    // returns at the first test. If the view or its relation list is gone, only the pointer is
    // dropped.
    AChild->FDataRelation = nullptr;
    if (FGridView != nullptr && FGridView->DataController() != nullptr && FGridView->DataController()->Relations() != nullptr)
        FGridView->DataController()->Relations()->Remove(relation);
}

void TvlGridLevel::updateMasterMode(bool AVisible, bool AIsPattern)
{
    if (FGridView == nullptr || FGridView->DataController() == nullptr)
        return;
    // A visible level's data follows its relation to the master; a hidden one is cut loose with a
    // null relation, and AIsPattern is then ignored.
    if (AVisible)
        FGridView->DataController()->SetMasterMode(FDataRelation, AIsPattern);
    else
        FGridView->DataController()->SetMasterMode(nullptr, true);
}

void TvlGridLevel::AddChild(TvlGridLevel* ALevel)
{
    if (ALevel == nullptr || ALevel->FParent == this)
        return;
    // A level has one parent at a time, so it leaves the old one, together with its relation
    // there, before it joins this one.
    if (ALevel->FParent != nullptr)
        ALevel->FParent->RemoveChild(ALevel);
    if (FControl != nullptr)
        FControl->BeginUpdate();
    // Both ways out call EndUpdate; an exception that skipped it would leave the grid locked.
    try {
        FItems.push_back(ALevel);
        ALevel->FControl = FControl;
        ALevel->FParent = this;
        refreshVisibleItems();
        createRelation(ALevel);
        // The first visible level added to the root becomes the active one, so a grid with visible
        // top levels does not start without an active level.
        if (IsRoot() && FControl->ActiveLevel() == nullptr && !FVisibleItems.empty())
            FControl->SetActiveLevel(FVisibleItems.front());
        Changed(true);
    } catch (...) {
        if (FControl != nullptr)
            FControl->EndUpdate();
        throw;
    }
    if (FControl != nullptr)
        FControl->EndUpdate();
}

// Detaches the level without deleting it; a level that is not a child here is ignored. The grid
// pointer is held in a local so that BeginUpdate and EndUpdate go to the same grid.
void TvlGridLevel::RemoveChild(TvlGridLevel* ALevel)
{
    auto it = std::find(FItems.begin(), FItems.end(), ALevel);
    if (it == FItems.end())
        return;
    TvlCustomGrid* grid = FControl;
    if (grid != nullptr)
        grid->BeginUpdate();
    try {
        FItems.erase(it);
        refreshVisibleItems();
        ALevel->FParent = nullptr;
        freeRelation(ALevel);
        ALevel->SetActive(false);
        // SetActive works through the level's own control; this test covers the parent's grid,
        // which must not keep a removed level as its active one.
        if (grid != nullptr && grid->ActiveLevel() == ALevel)
            grid->SetActiveLevel(nullptr);
        Changed(true);
    } catch (...) {
        if (grid != nullptr)
            grid->EndUpdate();
        throw;
    }
    if (grid != nullptr)
        grid->EndUpdate();
}

void TvlGridLevel::MoveChild(TvlGridLevel* ALevel, int ANewIndex)
{
    auto it = std::find(FItems.begin(), FItems.end(), ALevel);
    if (it == FItems.end())
        return;
    // The index is the position after the move. Moving A to 2 in A, B, C, D first leaves B, C, D
    // and then gives B, C, A, D.
    ANewIndex = std::clamp(ANewIndex, 0, Count() - 1);
    FItems.erase(it);
    FItems.insert(FItems.begin() + ANewIndex, ALevel);
    refreshVisibleItems();
    if (ALevel->FDataRelation != nullptr && FGridView != nullptr && FGridView->DataController()->Relations() != nullptr) {
        TvlCustomDataRelationList* relations = FGridView->DataController()->Relations();
        const int current = relations->IndexOf(ALevel->FDataRelation);
        // The relation follows its level so that both lists keep the same order. The target is
        // limited because the relation list can be shorter than the list of children.
        if (current >= 0)
            relations->Move(current, std::min(ANewIndex, relations->GetCount() - 1));
    }
    Changed(true);
}

void TvlGridLevel::ChildVisibilityChanged(TvlGridLevel* AChild)
{
    (void)AChild;
    // The count is taken from the cache before it is rebuilt, so the caller must have changed
    // FVisible but not refreshed the list. Hiding one of three visible children reports 3 and 2.
    const int before = VisibleCount();
    refreshVisibleItems();
    if (FGridView != nullptr)
        FGridView->DetailVisibilityChanged(this, before, VisibleCount());
}

// Only a top level can become active; for a deeper one a true value is ignored. Deactivating
// leaves the grid with no active level and does not pick another.
void TvlGridLevel::SetActive(bool Value)
{
    if (FControl == nullptr || Value == IsActive())
        return;
    if (Value) {
        if (IsTop())
            FControl->SetActiveLevel(this);
    } else {
        FControl->SetActiveLevel(nullptr);
    }
}

void TvlGridLevel::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    // When a level is shown, its data is bound to the relation before the parent and the grid hear
    // of it.
    if (Value && FGridView != nullptr)
        updateMasterMode(true, !IsTop());
    if (FParent != nullptr)
        FParent->ChildVisibilityChanged(this);
    if (!Value)
        SetActive(false);
    else if (FControl != nullptr && FControl->ActiveLevel() == nullptr)
        SetActive(true);
    Changed(true);
    if (FControl != nullptr)
        FControl->ValidateFocusedView();
    // When a level is hidden, its data is cut loose last, after the parent, the active level and
    // the focus have moved away from the view.
    if (!Value && FGridView != nullptr)
        updateMasterMode(false, !IsTop());
}

void TvlGridLevel::SetGridView(TvlCustomGridView* Value)
{
    if (FGridView == Value)
        return;
    // A view belongs to one level at a time, so its former level gives it up first.
    if (Value != nullptr && Value->Level() != nullptr && Value->Level() != this)
        Value->Level()->SetGridView(nullptr);
    TvlCustomGridView* old = FGridView;
    // Read now, because the old view is detached before finish decides where the focus goes.
    const bool oldFocused = old != nullptr && old->IsFocused();
    if (old != nullptr) {
        old->BeginUpdate();
        // The relations must go while FGridView is still the old view, since freeRelation looks
        // for them in that view's controller.
        for (TvlGridLevel* child : FItems)
            freeRelation(child);
        old->CancelUpdate();
        old->SetLevel(nullptr);
    }
    FGridView = Value;
    if (Value != nullptr && FControl != nullptr)
        Value->SetControl(FControl);
    if (FParent != nullptr)
        FParent->refreshVisibleItems();
    // Runs after success and after an exception alike, and closes the BeginUpdate made below on
    // the new view. The new view takes the focus if the old one had it, or if the level had no
    // view and nothing in the grid was focused.
    auto finish = [&] {
        if (Value != nullptr)
            Value->EndUpdate();
        if (FControl != nullptr && !FDestroyingLevel) {
            if (Value != nullptr && ((old == nullptr && FControl->FocusedView() == nullptr) || oldFocused))
                Value->SetFocused(true);
            else if (Value == nullptr && old != nullptr && old->IsFocused())
                old->SetFocused(false);
        }
        // A replaced view goes back to its storage control, unless it is being destroyed.
        if (old != nullptr && old->StorageControl() != nullptr && !old->IsDestroying())
            old->SetControl(old->StorageControl());
    };
    if (Value != nullptr) {
        Value->BeginUpdate();
        try {
            // The old view lets go of this level's relation before the new view is bound to it.
            if (old != nullptr && old->DataController() != nullptr)
                old->DataController()->SetMasterMode(nullptr, true);
            Value->SetLevel(this);
            updateMasterMode(FVisible, !IsTop());
            // The children's relations were freed with the old view, so they are made again in the
            // new view's controller, in the order of the children.
            for (TvlGridLevel* child : FItems)
                createRelation(child);
            Changed(false);
        } catch (...) {
            finish();
            throw;
        }
    }
    finish();
}

// A top level names the grid as its parent instead of the root level. SetParentComponent reverses
// this by adding a level given a grid to that grid's root.
TComponent* TvlGridLevel::GetParentComponent() const
{
    if (IsTop())
        return FControl;
    return FParent;
}

void TvlGridLevel::SetParentComponent(TComponent* AParent)
{
    if (auto* grid = dynamic_cast<TvlCustomGrid*>(AParent))
        grid->RootLevel()->AddChild(this);
    else if (auto* level = dynamic_cast<TvlGridLevel*>(AParent))
        level->AddChild(this);
}

// ---- details site ------------------------------------------------------------------------------

TvlCustomGridDetailsSiteViewInfo::TvlCustomGridDetailsSiteViewInfo(TvlGridLevel* ALevel)
    : TvlComponent(nullptr), FLevel(ALevel)
{
}

TvlCustomGridDetailsSiteViewInfo::~TvlCustomGridDetailsSiteViewInfo()
{
    // The tabs were built on this site, so they go first; the view is then told to stop notifying
    // a site that no longer exists.
    FTabsViewInfo.reset();
    if (FActiveGridView != nullptr)
        FActiveGridView->RemoveFreeNotification(this);
}

// The tabs are made here because their class comes from a virtual getter, which a constructor
// could not dispatch to a derived site. With no tab position FTabsViewInfo stays null, hence the
// null tests throughout the site.
void TvlCustomGridDetailsSiteViewInfo::AfterConstruction()
{
    if (FTabsViewInfo != nullptr)
        return;
    if (const TTabsViewInfoClass tabsClass = GetTabsViewInfoClass()) {
        FTabsViewInfo = tabsClass(this);
        FTabsViewInfo->Initialize();
    }
}

TvlCustomGridDetailsSiteViewInfo::TTabsViewInfoClass TvlCustomGridDetailsSiteViewInfo::GetTabsViewInfoClass() const
{
    // The position is read when the tabs are made; tabs that already exist are not exchanged by a
    // later change of the option.
    switch (FLevel->Options()->DetailTabsPosition()) {
    case dtpLeft:
        return &vlGridCreate<TvlGridDetailsSiteLeftTabsViewInfo, TvlCustomGridDetailsSiteTabsViewInfo,
                             TvlCustomGridDetailsSiteViewInfo*>;
    case dtpTop:
        return &vlGridCreate<TvlGridDetailsSiteTopTabsViewInfo, TvlCustomGridDetailsSiteTabsViewInfo,
                             TvlCustomGridDetailsSiteViewInfo*>;
    default:
        return nullptr;
    }
}

TvlCustomGridDetailsSiteViewInfo::TCachedInfoClass TvlCustomGridDetailsSiteViewInfo::GetCachedInfoClass() const
{
    return &vlGridCreate<TvlCustomGridDetailsSiteViewInfoCachedInfo, TvlCustomGridDetailsSiteViewInfoCachedInfo>;
}

std::unique_ptr<TvlCustomGridDetailsSiteViewInfoCachedInfo> TvlCustomGridDetailsSiteViewInfo::SaveCachedInfo() const
{
    std::unique_ptr<TvlCustomGridDetailsSiteViewInfoCachedInfo> info = GetCachedInfoClass()();
    info->FirstVisibleTab = FirstVisibleTab();
    return info;
}

// Uses up the saved state: AInfo is null afterwards, and a null one passed in changes nothing.
void TvlCustomGridDetailsSiteViewInfo::RestoreCachedInfo(std::unique_ptr<TvlCustomGridDetailsSiteViewInfoCachedInfo>& AInfo)
{
    if (AInfo != nullptr)
        SetFirstVisibleTab(AInfo->FirstVisibleTab);
    AInfo.reset();
}

int TvlCustomGridDetailsSiteViewInfo::FirstVisibleTab() const
{
    // The tabs own the scroll position when they exist; otherwise the field remembers it, so
    // saving and restoring work either way.
    return FTabsViewInfo != nullptr ? FTabsViewInfo->GetFirstVisibleTab() : FFirstVisibleTab;
}

void TvlCustomGridDetailsSiteViewInfo::SetFirstVisibleTab(int Value)
{
    if (FTabsViewInfo != nullptr)
        FTabsViewInfo->SetFirstVisibleTab(Value);
    else
        FFirstVisibleTab = Value;
}

void TvlCustomGridDetailsSiteViewInfo::RefreshTabCaptions()
{
    if (FTabsViewInfo != nullptr)
        FTabsViewInfo->RefreshCaptions();
}

bool TvlCustomGridDetailsSiteViewInfo::ProcessDialogChar(QChar AKey)
{
    return FTabsViewInfo != nullptr && FTabsViewInfo->ProcessDialogChar(AKey);
}

void TvlCustomGridDetailsSiteViewInfo::Notification(TComponent* AComponent, TOperation Operation)
{
    TvlComponent::Notification(AComponent, Operation);
    // Only the pointer is cleared. The fetched flag stays set, so GetActiveGridView then answers
    // null instead of looking for a view again.
    if (Operation == opRemove && AComponent == FActiveGridView)
        FActiveGridView = nullptr;
}

TvlCustomGridView* TvlCustomGridDetailsSiteViewInfo::GetActiveGridView() const
{
    if (!FActiveGridViewFetched) {
        // The flag is set before the lookup, so a nested call during it gets null instead of
        // recursing. A null result is remembered as well.
        FActiveGridViewFetched = true;
        FActiveGridView = GetActiveGridViewValue();
        if (FActiveGridView != nullptr)
            FActiveGridView->FreeNotification(const_cast<TvlCustomGridDetailsSiteViewInfo*>(this));
    }
    // A view already being destroyed is hidden from callers even before its removal notice
    // arrives.
    return FActiveGridView != nullptr && !FActiveGridView->IsDestroying() ? FActiveGridView : nullptr;
}

bool TvlCustomGridDetailsSiteViewInfo::HasActiveGridView() const { return GetActiveGridView() != nullptr; }

TColor TvlCustomGridDetailsSiteViewInfo::GetBackgroundColor() const { return GetLookAndFeelPainter()->DefaultGridDetailsSiteColor(); }

TColor TvlCustomGridDetailsSiteViewInfo::GetFrameColor() const { return FLevel->Options()->GetDetailFrameColor(); }

int TvlCustomGridDetailsSiteViewInfo::GetFrameWidth() const { return FLevel->Options()->DetailFrameWidth(); }

// With this value the limit on FNormalHeight in CalculateHeight has no effect.
int TvlCustomGridDetailsSiteViewInfo::GetMaxNormalHeight() const { return std::numeric_limits<int>::max(); }

void TvlCustomGridDetailsSiteViewInfo::GetClientBounds(TRect& R) const
{
    R = FBounds;
    // The tab strip is taken off before the frame, so the frame surrounds the client area and not
    // the tabs. Without tabs, bounds of 200 by 100 and a frame of 1 leave 198 by 98.
    if (FTabsViewInfo != nullptr)
        FTabsViewInfo->AdjustClientBounds(R);
    const int frame = GetFrameWidth();
    R.Left += frame;
    R.Top += frame;
    R.Right -= frame;
    R.Bottom -= frame;
}

int TvlCustomGridDetailsSiteViewInfo::ClientWidth() const
{
    TRect r;
    GetClientBounds(r);
    return r.Width();
}

int TvlCustomGridDetailsSiteViewInfo::ClientHeight() const
{
    TRect r;
    GetClientBounds(r);
    return r.Height();
}

// The frame on both sides plus the tab strip.
TSize TvlCustomGridDetailsSiteViewInfo::nonClientSize() const
{
    // The loss is measured by sending a large square through the same adjustment as the real
    // bounds. If the tabs take 20 from the top and the frame is 1, the result is 2 wide and 22
    // high. This relies on the tabs taking the same amount whatever the size.
    constexpr int probe = 1 << 20;
    TRect r{0, 0, probe, probe};
    if (FTabsViewInfo != nullptr)
        FTabsViewInfo->AdjustClientBounds(r);
    const int frame = GetFrameWidth();
    return TSize{probe - (r.Width() - 2 * frame), probe - (r.Height() - 2 * frame)};
}

int TvlCustomGridDetailsSiteViewInfo::CalculateHeight()
{
    const TSize nonClient = nonClientSize();
    int height;
    if (TvlCustomGridView* view = GetActiveGridView()) {
        FFullyVisible = false;
        // The view may use only what tabs and frame leave of the maximum; their share is added
        // back below.
        const TSize maxSize{GetMaxWidth() - nonClient.cx, GetMaxHeight() - nonClient.cy};
        height = 0;
        view->ViewInfo()->GetNaturalHeight(maxSize, height, FFullyVisible);
    } else {
        FFullyVisible = true;
        height = GetEmptyClientHeight();
    }
    height += nonClient.cy;
    if (FTabsViewInfo != nullptr)
        FTabsViewInfo->AdjustSiteHeight(height);
    FNormalHeight = std::min(height, GetMaxNormalHeight());
    // A view that does not fit gets the whole maximum height. Without tabs, with a frame of 1 and
    // a maximum of 300, a view that fits at 100 gives 102, while one reporting 400 and not fully
    // visible gives 300 and a normal height of 402.
    if (FFullyVisible)
        height = std::max(0, std::min(height, GetMaxHeight()));
    else
        height = GetMaxHeight();
    // The normal height is never less than the height returned, even when a partly visible view
    // reported less than the maximum.
    FNormalHeight = std::max(FNormalHeight, height);
    FHeightCalculated = true;
    return height;
}

bool TvlCustomGridDetailsSiteViewInfo::GetFullyVisible()
{
    // The answer is a by-product of CalculateHeight, which runs here only if it has not run
    // before.
    if (!FHeightCalculated)
        CalculateHeight();
    return FFullyVisible;
}

int TvlCustomGridDetailsSiteViewInfo::GetNormalHeight()
{
    if (!FHeightCalculated)
        CalculateHeight();
    return FNormalHeight;
}

int TvlCustomGridDetailsSiteViewInfo::CalculateWidth()
{
    const int nonClient = nonClientSize().cx;
    int width;
    if (TvlCustomGridView* view = GetActiveGridView()) {
        width = 0;
        view->ViewInfo()->GetNaturalWidth(GetMaxWidth() - nonClient, width);
    } else {
        width = GetEmptyClientWidth();
    }
    width += nonClient;
    if (FTabsViewInfo != nullptr)
        FTabsViewInfo->AdjustSiteWidth(width);
    // The maximum is applied last and wins over the minimum: a minimum of 300 with a maximum of
    // 250 gives 250.
    return std::min(std::max(width, GetMinWidth()), GetMaxWidth());
}

bool TvlCustomGridDetailsSiteViewInfo::IsTabVisible(TvlGridLevel* ALevel) const
{
    // With the option on, the data is not even asked for; with it off, a level without data has no
    // tab.
    return FLevel->Options()->TabsForEmptyDetails() || HasData(ALevel);
}

void TvlCustomGridDetailsSiteViewInfo::CheckActiveViewSiteVisibility(bool Value)
{
    if (TvlCustomGridView* view = GetActiveGridView())
        view->ViewInfo()->CheckSiteVisibility(Value);
}

void TvlCustomGridDetailsSiteViewInfo::GetDefaultTabParams(TvlViewParams& AParams) { FLevel->Styles()->GetDefaultTabParams(AParams); }

void TvlCustomGridDetailsSiteViewInfo::GetTabParams(TvlGridLevel* ATabLevel, TvlViewParams& AParams)
{
    FLevel->Styles()->GetTabParams(GetMasterRecord(), ATabLevel, AParams);
}

void TvlCustomGridDetailsSiteViewInfo::Calculate(int ALeft, int ATop)
{
    const int width = GetWidth();
    const int height = GetHeight();
    // FBounds has to be set before the rest, since GetClientBounds starts from it to find the
    // view's rectangle.
    FBounds = TRect{ALeft, ATop, ALeft + width, ATop + height};
    if (FTabsViewInfo != nullptr)
        FTabsViewInfo->Calculate(FBounds);
    if (TvlCustomGridView* view = GetActiveGridView()) {
        TRect client;
        GetClientBounds(client);
        view->ViewInfo()->MainCalculate(client);
    }
}

std::unique_ptr<TvlCustomGridHitTest> TvlCustomGridDetailsSiteViewInfo::GetHitTest(const TPoint& P) const
{
    // The tabs are asked first, and the view only when they report no hit.
    if (FTabsViewInfo != nullptr)
        if (std::unique_ptr<TvlCustomGridHitTest> tab = FTabsViewInfo->GetHitTest(P))
            return tab;
    if (TvlCustomGridView* view = GetActiveGridView()) {
        const TRect site = view->GetSiteBounds();
        // The view expects a point relative to its own site: with the site at (10, 20), the point
        // (50, 70) becomes (40, 50).
        return view->GetHitTest(TPoint{P.X - site.Left, P.Y - site.Top});
    }
    return nullptr;
}

void TvlCustomGridDetailsSiteViewInfo::Paint(TvlCanvas* ACanvas)
{
    TvlGridDetailsSitePainter painter(ACanvas, this);
    painter.Paint();
}

void TvlGridDetailsSitePainter::Paint()
{
    TRect client;
    FSite->GetClientBounds(client);
    const int frame = FSite->GetFrameWidth();
    if (frame != 0) {
        // The client bounds already exclude the frame, so they are grown by its width to get the
        // outer edge. The background fill at the end covers only the client area and leaves the
        // frame intact.
        TRect outer = client;
        outer.Left -= frame;
        outer.Top -= frame;
        outer.Right += frame;
        outer.Bottom += frame;
        FCanvas->FrameRect(outer, FSite->GetFrameColor(), frame);
    }
    if (FSite->TabsViewInfo() != nullptr)
        FSite->TabsViewInfo()->Paint(FCanvas);
    FCanvas->FillRectByColor(client, FSite->GetBackgroundColor());
}
