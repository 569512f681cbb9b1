/*
 * Keeps a control that frames an inner control: it turns enabled, focused and hot-tracked state
 * into a style, and the style into borders, colours, a window region and a client area. Events end
 * in InternalRefreshContainer, which recalculates FViewInfo and then places, colours and clips the
 * inner control; Paint draws from the stored result. Counters and flags such as FRefreshLockCount,
 * FIsCreating and FInternalSetting stop a change made during such a pass from starting another
 * one. Colour and font travel both ways between control and style, with FInternalSetting telling
 * which side began. The container also hands focus and key messages to the inner control and
 * mirrors its scroll ranges on its own bars.
 */
#include "ui/foundation/vlContainer.h"

namespace {
// These names carry no values of their own, so their order has to follow the enumeration's; a
// value inserted in the middle needs its name at the same place.
constexpr const char* styleValueNames[] = {"BorderColor", "BorderStyle", "Color",     "Edges",
                                           "Font",        "HotTrack",    "Shadow",    "TextColor",
                                           "TextStyle",   "TransparentBorder"};
constexpr const char* borderStyleNames[] = {"cbsNone", "cbsSingle",     "cbsThick",   "cbsFlat",
                                            "cbs3D",   "cbsUltraFlat", "cbsOffice11"};
constexpr const char* borderNames[] = {"bLeft", "bTop", "bRight", "bBottom"};
}  // namespace

const TEnumInfo TvlContainerStyleValueInfo{"TvlContainerStyleValue", styleValueNames};
const TEnumInfo TvlContainerBorderStyleInfo{"TvlContainerBorderStyle", borderStyleNames};
const TEnumInfo TvlBorderInfo{"TvlBorder", borderNames};

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWidget>

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/SysMetrics.h"
#include "platform/rtl/FlagScope.h"
#include "ui/foundation/vxOffice11.h"

// Gives a painter only when the look and feel uses one other than the standard painter of its kind
// and the native painter. Callers read nullptr as "no skin" and fall back to the style's own
// colours and border widths.
TvlLookAndFeelPainterClass GetLookAndFeelSkinPainter(const TvlLookAndFeel* ALookAndFeel)
{
    if (ALookAndFeel == nullptr)
        return nullptr;
    const TvlLookAndFeelPainterClass painter = ALookAndFeel->Painter();
    if (painter == nullptr || painter == GetLookAndFeelPainterClass(ALookAndFeel->Kind())
        || painter == GetNativeLookAndFeelPainterClass())
        return nullptr;
    return painter;
}

namespace {

// Compares the attributes one by one, not the objects, so that a font is assigned again only when
// something in it differs.
bool sameFont(const TFont* A, const TFont* B)
{
    return A->Name() == B->Name() && A->Height() == B->Height() && A->Style() == B->Style()
           && A->Color() == B->Color() && A->Pitch() == B->Pitch() && A->Charset() == B->Charset()
           && A->Quality() == B->Quality() && A->Orientation() == B->Orientation();
}

// Raises a counter for the length of a block and lowers it on every way out, exceptions included.
// The counter is held by reference and so must outlive the scope; nested scopes on one counter add
// up.
class TCountScope {
public:
    explicit TCountScope(int& ACount) : FCount(ACount) { ++FCount; }
    ~TCountScope() { --FCount; }
    TCountScope(const TCountScope&) = delete;
    TCountScope& operator=(const TCountScope&) = delete;

private:
    int& FCount;
};

// Searches the item itself and then its sub-items, depth first. A shortcut of 0 stands for none
// and matches nothing, otherwise the first item without a shortcut would seem to answer.
bool menuHasShortCut(const TMenuItem* AItem, TShortCut AShortCut)
{
    if (AItem == nullptr)
        return false;
    if (AItem->ShortCut() == AShortCut && AShortCut != 0)
        return true;
    for (int i = 0; i < AItem->Count(); ++i)
        if (menuHasShortCut(AItem->Items(i), AShortCut))
            return true;
    return false;
}

// Moves the focus from AControl to the next (or previous) tab stop of its
// form, passing over the controls inside it.
void selectNext(TWinControl* AControl, bool AGoForward)
{
    TCustomForm* form = GetParentForm(AControl);
    if (form == nullptr)
        return;
    std::vector<TWinControl*> list;
    form->GetTabOrderList(list);
    // Walks up the parents of C; AControl itself does not count as being inside, since the walk
    // starts at the parent.
    const auto inside = [AControl](const TWinControl* C) {
        for (const TControl* p = C->Parent(); p != nullptr; p = p->Parent())
            if (p == AControl)
                return true;
        return false;
    };
    std::vector<TWinControl*> stops;
    int current = -1;
    for (TWinControl* c : list) {
        // AControl goes into the list even when it is no tab stop or cannot take the focus,
        // because its position is where the step starts from.
        if (c == AControl)
            current = int(stops.size());
        if (c == AControl || (!inside(c) && c->TabStop() && c->CanFocus()))
            stops.push_back(c);
    }
    // Without AControl in the tab order there is no starting point, and with fewer than two
    // entries there is nowhere to go.
    if (current < 0 || stops.size() < 2)
        return;
    const int n = int(stops.size());
    // Adding n - 1 steps back by one without a negative operand. With three stops and current 0,
    // backwards gives (0 + 2) % 3 = 2, the last one; forwards from 2 gives 0.
    const int next = (current + (AGoForward ? 1 : n - 1)) % n;
    stops[size_t(next)]->SetFocus();
}

}  // namespace

// ---------------------------------------------------------------- container

TvlContainer::TvlContainer(TComponent* AOwner)
    : TvlContainer(AOwner, &vlCreateContainerStyles<TvlContainerStyles>, &vlCreateContainerStyle<TvlContainerStyle>,
                   &vlCreateContainerViewInfo<TvlContainerViewInfo>)
{
}

TvlContainer::TvlContainer(TComponent* AOwner, TvlContainerStylesClass AStylesClass,
                           TvlContainerStyleClass AStyleClass, TvlContainerViewInfoClass AViewInfoClass)
    : TvlControl(AOwner)
{
    init(AStylesClass, AStyleClass, AViewInfoClass);
}

// Builds the parts in order of need: the styles first, then the view info, then the settings that
// read the style. FIsCreating holds off refreshes and style notifications meanwhile, as these
// would work on half-built parts.
void TvlContainer::init(TvlContainerStylesClass AStylesClass, TvlContainerStyleClass AStyleClass,
                        TvlContainerViewInfoClass AViewInfoClass)
{
    FIsCreating = true;
    FSizeGripData.Visible = false;
    FStyles = AStylesClass(this, AStyleClass);
    FStyles->SetChangeHandler(TNotifyEvent(this, &TvlContainer::ContainerStyleChanged));
    // Seeds the cache of GetActiveStyle with the normal state, so that the state and the style
    // held beside it agree from the start.
    FActiveStyleState = TvlContainerState{csNormal};
    FActiveStyle = GetStyle();
    FViewInfo = AViewInfoClass();
    LookAndFeel()->SetMasterLookAndFeel(GetStyle()->LookAndFeel());
    FControlStyle.Include(csCaptureMouse);
    FControlStyle.Include(csSetCaption);
    SetTabStop(true);
    InitParentColor();
    ResetInnerControlBounds();
    FIsCreating = false;
}

// Follows the parent's colour only when that is the default, the container is not in place and the
// style has no colour assigned; otherwise starts from clWindow. FInternalSetting keeps
// handleColorChanged from writing this starting colour into the style as if it had been chosen.
void TvlContainer::InitParentColor()
{
    const TFlagScope internal(FInternalSetting);
    const bool parentColor = DefaultParentColor() && !IsInplace() && !GetStyle()->IsValueAssigned(csvColor);
    SetParentColor(parentColor);
    if (!parentColor)
        SetColor(clWindow);
}

// The order matters: mouse tracking ends before the object goes, and the styles lose their change
// handler and the look and feel its master before the styles are freed. Otherwise freeing them
// could call back into a container already partly taken down.
TvlContainer::~TvlContainer()
{
    Destroying();
    EndMouseTracking(this);
    FViewInfo.reset();
    FStyles->SetChangeHandler(TNotifyEvent());
    LookAndFeel()->SetMasterLookAndFeel(nullptr);
    FStyles.reset();
    FActiveStyle = nullptr;
}

const TClassInfo& TvlContainer::StaticClassInfo()
{
    using C = TvlContainer;
    // Built at the first call and shared by all later ones. The default given for TabStop is true,
    // in step with the value init sets.
    static const TClassInfo info = TClassInfoBuilder<C>("TvlContainer", &TControl::StaticClassInfo())
                                       .Bool("TabStop", &C::TabStop, &C::SetTabStop, true)
                                       .Object("FakeStyleController", &C::FakeStyleController,
                                               &C::SetFakeStyleController)
                                       .Build();
    return info;
}

TvlStyleController* TvlContainer::FakeStyleController() const { return GetStyle()->StyleController(); }

// ContainerStyleChanged ignores changes while the container is loading, so the style read from the
// stream is applied here in one go, after the base class has finished loading.
void TvlContainer::Loaded()
{
    TvlControl::Loaded();
    AdjustInnerControlBounds();
    ContainerStyleChanged(GetStyle());
}

// Forgets the inner control when it is freed by someone else; SetInnerControl asks for this
// notification.
void TvlContainer::Notification(TComponent* AComponent, TOperation Operation)
{
    TvlControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FInnerControl)
        FInnerControl = nullptr;
}

// Does not take ownership and does not free the former control. The early return for the same
// value keeps the notification requests balanced.
void TvlContainer::SetInnerControl(TWinControl* Value)
{
    if (Value == FInnerControl)
        return;
    if (FInnerControl != nullptr)
        FInnerControl->RemoveFreeNotification(this);
    FInnerControl = Value;
    if (FInnerControl != nullptr)
        FInnerControl->FreeNotification(this);
}

// ---- refresh

void TvlContainer::ShortRefreshContainer(bool IsMouseEvent)
{
    // The point (-1, -1) stands for a pointer elsewhere. The cursor's position counts only when
    // the widget under it is this one or a child of it, so a window lying on top does not leave
    // the container hot.
    TPoint p{-1, -1};
    if (HandleAllocated()) {
        TPoint cursor;
        InternalGetCursorPos(cursor);
        QWidget* under = QApplication::widgetAt(QPoint(cursor.X, cursor.Y));
        QWidget* own = Widget();
        if (under != nullptr && (under == own || own->isAncestorOf(under)))
            p = ScreenToClient(cursor);
    }
    InternalRefreshContainer(p, cxmbNone, InternalGetShiftState(), IsMouseEvent);
}

bool TvlContainer::InternalRefreshContainer(const TPoint& P, TvlMouseButton Button, TShiftState Shift,
                                            bool IsMouseEvent)
{
    // Marks the request as open before it is known whether it can be served. If a refresh is
    // already running, this nested call stops at the lock and leaves the mark set for the outer
    // one to find.
    FRefreshPending = true;
    bool result = false;
    if (CanRefreshContainer()) {
        const TCountScope lock(FRefreshLockCount);
        // Cleared before the work, not after it: a request that arrives during RefreshContainer
        // sets the mark again and is not lost.
        FRefreshPending = false;
        result = RefreshContainer(P, Button, Shift, IsMouseEvent);
    }
    // Runs after the refresh lock is released, so that handling the changes may refresh again; its
    // own counter keeps it from entering itself. The condition is tested anew because the refresh
    // may have altered the container's situation.
    if (IsMouseEvent && CanRefreshContainer() && FProcessEventsLockCount == 0) {
        const TCountScope lock(FProcessEventsLockCount);
        ProcessViewInfoChanges();
    }
    // The result counts as current only if the refresh ran and no further request came in. After a
    // nested request result is true but FRefreshPending is true as well, so this becomes false and
    // CalculateViewInfoIfNeeded calculates again.
    FViewInfoCalculated = result && !FRefreshPending;
    return result;
}

void TvlContainer::CalculateViewInfoIfNeeded()
{
    if (!FViewInfoCalculated)
        ShortRefreshContainer(false);
}

// A refresh needs a window and complete parts, and must not run inside another one. A refused
// request is not queued; it leaves FViewInfoCalculated false, which Paint picks up later.
bool TvlContainer::CanRefreshContainer() const
{
    return FRefreshLockCount == 0 && !FIsCreating && !GetIsDestroying()
           && !ControlState().Contains(csDestroyingHandle) && HandleAllocated();
}

bool TvlContainer::RefreshContainer(const TPoint& P, TvlMouseButton, TShiftState Shift, bool)
{
    // The active style is asked before the new state is worked out, so whether the pointer counts
    // is decided by the style of the previous state. The steps below depend on this call: they use
    // the client area, colours and border it stores.
    CalculateViewInfo(P, ShiftStateMoveOnly(Shift) && GetActiveStyle()->HotTrack());
    AdjustInnerControlBounds();
    AdjustInnerControl();
    UpdateWindowRegion();
    const TRect bounds = GetControlRect(this);
    if (FInnerControl == nullptr)
        ::InvalidateRect(Handle(), &bounds, false);
    else
        InternalInvalidate(Handle(), bounds, FViewInfo->BorderRect, false);
    // Tracking is started while the container is hot so that the pointer's leaving is noticed and
    // the hot state can be taken back.
    if (FViewInfo->ContainerState.Contains(csHotTrack))
        beginMouseTracking();
    return true;
}

// Fills the view info from top to bottom, later values resting on earlier ones: the state picks
// the active style, the style gives border and extents, and these with the native part and painter
// give rectangles and colours. Moving a line up can make it read the values of the previous
// calculation.
void TvlContainer::CalculateViewInfo(const TPoint& P, bool AIsMouseEvent)
{
    TvlContainerViewInfo& vi = *FViewInfo;
    vi.NativeStyle = IsNativeStyle();
    vi.Painter = GetLookAndFeelSkinPainter(GetStyle()->LookAndFeel());
    // Taken now because calculateState overwrites BorderStyle; the old width is needed afterwards
    // to see whether the border has become narrower.
    const int previousBorderWidth = GetContainerBorderWidth(vi.BorderStyle);
    // Disabled comes before design time, and design time before focus. Only at run time can
    // csHotTrack be added, to an active container as well as to a normal one.
    const auto calculateState = [&] {
        TvlContainerState state;
        if (!Enabled())
            state = {csDisabled};
        else if (ComponentState().Contains(csDesigning))
            state = {csNormal};
        else {
            state = {Focused() ? csActive : csNormal};
            TRect visible;
            GetVisibleBounds(visible);
            if (AIsMouseEvent && visible.Contains(P))
                state.Include(csHotTrack);
        }
        // Must be stored before GetActiveStyle is called, which chooses the style by the state
        // found in the view info.
        vi.ContainerState = state;
        TvlContainerStyle* style = GetActiveStyle();
        // 0 means the style does no hot tracking, 1 that it does but the container is at rest, 2
        // that the container is focused or under the pointer.
        if (!style->HotTrack())
            vi.HotState = 0;
        else
            vi.HotState = state.Contains(csActive) || state.Contains(csHotTrack) ? 2 : 1;
        if (vi.NativeStyle)
            vi.BorderStyle = GetStyle()->BorderStyle();
        else {
            // Both flat variants are laid out as a single border; what sets them apart is the
            // colour, which GetBorderColor takes from the style's own BorderStyle.
            const TvlContainerBorderStyle borderStyle = style->BorderStyle();
            vi.BorderStyle = borderStyle == cbsUltraFlat || borderStyle == cbsOffice11 ? cbsSingle : borderStyle;
        }
    };
    calculateState();
    // The hot-test area depends on the border.
    if (!vi.NativeStyle && GetContainerBorderWidth(vi.BorderStyle) < previousBorderWidth)
        calculateState();
    // GetNativeState reads the hot state from the view info, so this has to follow calculateState.
    if (vi.NativeStyle) {
        vi.ThemedObjectType = GetThemedObjectType();
        vi.NativePart = GetNativePart();
        vi.NativeState = GetNativeState();
    }
    vi.Bounds = TRect{0, 0, Width(), Height()};
    TRect extent;
    GetBorderExtent(extent);
    // The extents are margins, not a rectangle. A container of 100 by 20 with margins of 2 on
    // every side gets {2, 2, 98, 18}.
    vi.BorderRect = TRect{vi.Bounds.Left + extent.Left, vi.Bounds.Top + extent.Top, vi.Bounds.Right - extent.Right,
                          vi.Bounds.Bottom - extent.Bottom};
    vi.ClientRect = vi.BorderRect;
    vi.BorderWidth = GetSkinContainerBorderWidth(vi.BorderStyle, vi.Painter);
    vi.Edges = GetActiveStyle()->Edges();
    vi.Shadow = HasShadow();
    vi.BorderColor = GetBorderColor();
    // Comes last because GetBackgroundColor reads the painter and the native part and state set
    // above.
    vi.SetBackgroundColor(GetBackgroundColor());
}

// Remembers the style chosen for a state and chooses again only when the state in the view info
// differs. Before the view info exists, as during init, the normal style answers.
TvlContainerStyle* TvlContainer::GetActiveStyle()
{
    if (FViewInfo == nullptr)
        return GetStyle();
    if (FActiveStyle != nullptr && FViewInfo->ContainerState == FActiveStyleState)
        return FActiveStyle;
    FActiveStyleState = FViewInfo->ContainerState;
    FActiveStyle = InternalGetActiveStyle();
    return FActiveStyle;
}

// Disabled goes before focused, and focused before hot: a focused container under the pointer uses
// the focused style. Whether the hot style is used at all is decided by the normal style's
// HotTrack.
TvlContainerStyle* TvlContainer::InternalGetActiveStyle()
{
    const TvlContainerState state = FViewInfo->ContainerState;
    if (state.Contains(csDisabled))
        return GetStyleDisabled();
    if (state.Contains(csActive))
        return GetStyleFocused();
    if (GetStyle()->HotTrack() && state.Contains(csHotTrack))
        return GetStyleHot();
    return GetStyle();
}

// ---- colours

TvlEditStateColorKind TvlContainer::GetEditStateColorKind() const
{
    if (!Enabled())
        return esckDisabled;
    return Focused() ? esckNormal : esckInactive;
}

void TvlContainer::GetColorSettingsByPainter(TColor& ABackgroundColor, TColor& ATextColor)
{
    // clDefault tells the caller that the painter has no say, which is also the answer when there
    // is no skin painter.
    ABackgroundColor = clDefault;
    ATextColor = clDefault;
    const TvlLookAndFeelPainterClass painter = FViewInfo->Painter;
    if (painter == nullptr)
        return;
    TvlContainerStyle* active = GetActiveStyle();
    // A value assigned in either the normal or the active style outranks the painter.
    const auto assigned = [&](TvlContainerStyleValue V) {
        return GetStyle()->AssignedValues().Contains(V) || active->AssignedValues().Contains(V);
    };
    if (!assigned(csvTextColor))
        ATextColor = painter->DefaultEditorTextColorForState(GetEditStateColorKind());
    // A container that follows its parent's colour keeps it even under a skin.
    if (!ParentColor() && !assigned(csvColor))
        ABackgroundColor = painter->DefaultEditorBackgroundColorForState(GetEditStateColorKind());
}

// Asks the skin painter first, then the active style. For a disabled native container without an
// assigned colour the theme may replace the style's colour, but only if it can be opened and
// answers S_OK.
TColor TvlContainer::GetBackgroundColor()
{
    TColor background, text;
    GetColorSettingsByPainter(background, text);
    if (background != clDefault)
        return background;
    TvlContainerStyle* active = GetActiveStyle();
    TColor result = active->GetColor();
    if (!Enabled() && FViewInfo->NativeStyle && !active->AssignedValues().Contains(csvColor)) {
        if (const HTHEME theme = OpenTheme(FViewInfo->ThemedObjectType)) {
            TColor fill = clNone;
            if (ThemeLibrary()->GetThemeColor(theme, FViewInfo->NativePart, FViewInfo->NativeState, 3802, fill)
                == S_OK)
                result = fill;
        }
    }
    return result;
}

TColor TvlContainer::GetBorderColor()
{
    TvlContainerStyle* active = GetActiveStyle();
    const TvlContainerState state = FViewInfo->ContainerState;
    // At design time an enabled container is drawn highlighted although its state is normal there.
    const bool highlighted = state.Contains(csActive) || (state.Contains(csHotTrack) && active->HotTrack())
                             || (ComponentState().Contains(csDesigning) && Enabled());
    if (FViewInfo->Painter != nullptr)
        return FViewInfo->Painter->GetContainerBorderColor(highlighted);
    // Read from the style and not from the view info, where both flat variants have already become
    // cbsSingle and could no longer be told apart. For these two the BorderColor property is not
    // used.
    const TvlContainerBorderStyle borderStyle = active->BorderStyle();
    if (borderStyle != cbsUltraFlat && borderStyle != cbsOffice11)
        return active->BorderColor();
    if (!highlighted)
        return clBtnShadow;
    return borderStyle == cbsOffice11 ? Office11HotBorderColor : clHighlight;
}

// The painter's text colour is written into the font object the style hands out, not into a copy
// made here.
TFont* TvlContainer::GetVisibleFont()
{
    TFont* font = GetActiveStyle()->GetVisibleFont();
    TColor background, text;
    GetColorSettingsByPainter(background, text);
    if (text != clDefault)
        font->SetColor(text);
    return font;
}

// ---- geometry

void TvlContainer::GetBorderExtent(TRect& R)
{
    // R receives the widths to take off at the four sides. A transparent border gives 2 on each
    // side whatever the edges; otherwise a native border gives 2 as well, and a drawn one gives
    // its width just at the edges the style shows.
    TvlContainerStyle* active = GetActiveStyle();
    const bool native = FViewInfo->NativeStyle;
    if (active->TransparentBorder())
        R = TRect{2, 2, 2, 2};
    else if (!active->HasBorder() || (native && GetStyle()->BorderStyle() == cbsNone))
        R = TRect{0, 0, 0, 0};
    else if (native)
        R = TRect{2, 2, 2, 2};
    else {
        const int width = GetContainerBorderWidth(FViewInfo->BorderStyle);
        const TvlBorders edges = active->Edges();
        R = TRect{edges.Contains(bLeft) ? width : 0, edges.Contains(bTop) ? width : 0,
                  edges.Contains(bRight) ? width : 0, edges.Contains(bBottom) ? width : 0};
    }
    // The shadow falls to the right and below, so these two sides alone grow.
    if (HasShadow()) {
        R.Right += cxContainerShadowWidth;
        R.Bottom += cxContainerShadowWidth;
    }
}

// Starts from the area inside border and shadow and grows it by the border's width, so the border
// belongs to the result and the shadow does not. For 100 by 20 with a transparent border and a
// drawn width of 1, {2, 2, 98, 18} becomes {1, 1, 99, 19}, before the edges left out are allowed
// for.
void TvlContainer::GetShadowBounds(TRect& R)
{
    TRect extent;
    GetBorderExtent(extent);
    const TRect& b = FViewInfo->Bounds;
    R = TRect{b.Left + extent.Left, b.Top + extent.Top, b.Right - extent.Right, b.Bottom - extent.Bottom};
    const int width = GetSkinContainerBorderWidth(FViewInfo->BorderStyle, FViewInfo->Painter);
    InflateRect(R, width, width);
    DeflateRectByMissingEdges(R, width, GetActiveStyle()->Edges());
}

// The part in which the pointer makes the container hot: shadow and transparent margin are left
// out, while an in-place container counts whole. Shadow, border width and edges come from the view
// info, which during CalculateViewInfo still holds those of the calculation before.
void TvlContainer::GetVisibleBounds(TRect& R) const
{
    R = TRect{0, 0, Width(), Height()};
    if (!IsInplace()) {
        const TvlContainerStyle* style = GetStyle();
        if (FViewInfo->Shadow) {
            R.Right -= cxContainerShadowWidth;
            R.Bottom -= cxContainerShadowWidth;
        }
        if (style->HasBorder()) {
            if (FViewInfo->NativeStyle) {
                if (style->TransparentBorder() && style->BorderStyle() == cbsNone)
                    InflateRect(R, -2, -2);
            } else if (style->TransparentBorder()) {
                const int width = FViewInfo->BorderWidth;
                // Two units are reserved for the transparent border and the drawn one takes up
                // part of them: a width of 1 shrinks the area by 1 on each side, a width of 2 not
                // at all.
                InflateRect(R, width - 2, width - 2);
                DeflateRectByMissingEdges(R, width, FViewInfo->Edges);
            }
        } else if (style->TransparentBorder())
            InflateRect(R, -2, -2);
    }
    // A container too low for its margins gives an empty area, not an inverted one. At height 3,
    // shrinking by 2 leaves top 2 and bottom 1, and both become 0.
    if (R.Bottom < R.Top)
        R.Top = R.Bottom = 0;
}

bool TvlContainer::HasShadow() { return GetActiveStyle()->Shadow() && !IsNativeStyle(); }

bool TvlContainer::IsNativeStyle() const
{
    return AreVisualStylesMustBeUsed(GetStyle()->LookAndFeel()->NativeStyle(), GetThemedObjectType());
}

bool TvlContainer::NeedsWindowRegion() const
{
    return !(FViewInfo->NativeStyle && FViewInfo->BorderStyle != cbsNone);
}

// The first condition that holds wins: disabled, read-only, focused, hot. The number is passed on
// to the theme as the state of the native part.
int TvlContainer::GetNativeState() const
{
    if (!Enabled())
        return 4;
    if (IsReadOnly())
        return 6;
    if (Focused())
        return 5;
    if (FViewInfo->ContainerState.Contains(csHotTrack))
        return 2;
    return 1;
}

// Joins the shadow's region with the bounds of the container proper. nullptr is possible when no
// region for the bounds is needed and there is none for the shadow; UpdateWindowRegion passes it
// on as it is.
std::unique_ptr<TvlRegion> TvlContainer::GetWindowRegion()
{
    TRect shadowBounds, extent;
    GetShadowBounds(shadowBounds);
    GetShadowBoundsExtent(extent);
    std::unique_ptr<TRegion> region =
        BuildShadowRegion(this, shadowBounds, extent, TRect{}, FViewInfo->Shadow,
                          FViewInfo->NativeStyle && FViewInfo->BorderStyle != cbsNone);
    if (NeedsWindowRegion()) {
        const TRegion bounds = CreateRectRgnIndirect(shadowBounds);
        if (region != nullptr)
            CombineRgn(*region, *region, bounds, RGN_OR);
        else
            region = std::make_unique<TRegion>(bounds);
    }
    return region != nullptr ? std::make_unique<TvlRegion>(*region) : nullptr;
}

void TvlContainer::UpdateWindowRegion()
{
    if (!HandleAllocated())
        return;
    std::unique_ptr<TvlRegion> region = GetWindowRegion();
    ApplyWindowRegion(this, region != nullptr ? std::make_unique<TRegion>(region->Handle()) : nullptr);
}

void TvlContainer::ClipToShadowRegion()
{
    // Used when a copy of the container is painted: the drawing is cut on the canvas itself to the
    // shape that the window region would otherwise give.
    TRect shadowBounds, extent;
    GetShadowBounds(shadowBounds);
    GetShadowBoundsExtent(extent);
    std::unique_ptr<TRegion> region =
        BuildShadowRegion(this, shadowBounds, extent, TRect{}, FViewInfo->Shadow, !NeedsWindowRegion());
    if (region != nullptr)
        Canvas()->SetClipRegion(std::make_unique<TvlRegion>(*region), roIntersect);
}

TRect TvlContainer::GetClientBounds() const { return FViewInfo->ClientRect; }

void TvlContainer::AdjustClientRect(TRect& R) const
{
    // The view info is gone during destruction; the rectangle then stays as the caller passed it.
    if (!GetIsDestroying() && FViewInfo != nullptr)
        R = FViewInfo->ClientRect;
}

// ---- inner control

void TvlContainer::AdjustInnerControl()
{
    if (FInnerControl == nullptr)
        return;
    // Colour and font are compared first, because assigning them unconditionally would set off
    // change notifications in the inner control at each refresh, even a plain mouse move.
    if (FInnerControl->Color() != FViewInfo->BackgroundColor())
        FInnerControl->SetColor(FViewInfo->BackgroundColor());
    const TFont* font = GetVisibleFont();
    if (!sameFont(FInnerControl->Font(), font))
        FInnerControl->SetFont(font);
}

void TvlContainer::AdjustInnerControlBounds()
{
    if (FInnerControl == nullptr || FInnerControl->BoundsRect() == FViewInfo->ClientRect)
        return;
    // Moving the inner control can lead back into a refresh of the container. With the lock held
    // such a request is merely marked as pending.
    const TCountScope lock(FRefreshLockCount);
    FInnerControl->SetBoundsRect(FViewInfo->ClientRect);
}

// IsEmpty means that no clip is in force, not that the clip has no area.
void TvlContainer::ResetInnerControlBounds() { FInnerControlBounds.IsEmpty = true; }

void TvlContainer::AlignControls(TControl* AControl)
{
    if (IsContainerClass()) {
        TvlControl::AlignControls(AControl);
        return;
    }
    // Internal controls and a held lock leave the arrangement alone; a container class has already
    // gone the plain way above and is not affected by the lock.
    if (FLockAlignControlsCount > 0 || IsInternalControl(AControl))
        return;
    TvlControl::AlignControls(AControl);
    if (FIsCreating)
        return;
    // The layer aligns all children at once: the inner control is clipped
    // to the client area whichever child asked.
    auto* control = dynamic_cast<TWinControl*>(AControl != nullptr ? AControl : FInnerControl);
    if (control == nullptr || control != FInnerControl)
        return;
    InnerControlBoundsChanged();
}

// The clip is kept in the inner control's own coordinates, so it is made
// again whenever the inner control moves or changes size; a clip left from
// an earlier place would hide, and make deaf to the pointer, what now lies
// inside the client area.
void TvlContainer::InnerControlBoundsChanged()
{
    auto* control = FInnerControl;
    if (control == nullptr || IsContainerClass() || FIsCreating || FLockAlignControlsCount > 0
        || !control->HandleAllocated())
        return;
    // The area the inner control may fill, in the container's coordinates; AdjustClientRect
    // replaces the plain client rectangle by the one from the view info.
    TRect rect = ClientRect();
    AdjustClientRect(rect);
    TvlInnerControlBounds bounds;
    GetInnerControlBounds(rect, control, bounds);
    // The rectangles matter only when there is a clip now; two unclipped states are equal whatever
    // their rectangles hold.
    const bool differs = bounds.IsEmpty != FInnerControlBounds.IsEmpty
                         || (!bounds.IsEmpty && bounds.Rect != FInnerControlBounds.Rect);
    if (differs) {
        SetInnerControlRegion(control, bounds);
        // Remembered after the region is set, so the next comparison is made against what is
        // really in force.
        FInnerControlBounds = bounds;
    }
}

// R is in the container's coordinates, the result in the control's own. With R {2, 2, 98, 18} and
// a control at {0, 2, 110, 18}, the left side loses 2 and the right side 12, giving {2, 0, 98,
// 16}. For a null control only IsEmpty is set.
void TvlContainer::GetInnerControlBounds(const TRect& R, TControl* AControl, TvlInnerControlBounds& ABounds) const
{
    if (AControl == nullptr) {
        ABounds.IsEmpty = true;
        return;
    }
    TRect visible{0, 0, AControl->Width(), AControl->Height()};
    const TRect b = AControl->BoundsRect();
    bool cut = false;
    if (b.Left < R.Left) {
        visible.Left += R.Left - b.Left;
        cut = true;
    }
    if (b.Top < R.Top) {
        visible.Top += R.Top - b.Top;
        cut = true;
    }
    if (b.Right > R.Right) {
        visible.Right -= b.Right - R.Right;
        cut = true;
    }
    if (b.Bottom > R.Bottom) {
        visible.Bottom -= b.Bottom - R.Bottom;
        cut = true;
    }
    // A control lying wholly outside the area keeps an empty clip, not an
    // inverted rectangle the window system would turn round into a visible one.
    visible.Right = std::max(visible.Right, visible.Left);
    visible.Bottom = std::max(visible.Bottom, visible.Top);
    // A control that fits wholly inside needs no clip and is marked empty; one that is cut keeps
    // IsEmpty false, even if nothing of it remains visible.
    ABounds.IsEmpty = !cut;
    ABounds.Rect = visible;
}

bool TvlContainer::InnerControlDefaultHandler(TMessage& Message)
{
    return FInnerControl != nullptr && !GetIsDestroying() && DoInnerControlDefaultHandler(Message);
}

// Without a stored window procedure the message is left untouched.
void TvlContainer::CallInnerControlWndProc(TMessage& Message)
{
    if (FInnerControlWndProc)
        FInnerControlWndProc(Message);
}

bool TvlContainer::InnerControlMenuHandler(TMessage& Message)
{
    // Looks only at key presses. A match in the popup menu of this container or of a parent sets
    // Result to 1 and returns true; the menu item itself is not run here.
    if (Message.Msg != CN_KEYDOWN && Message.Msg != UINT(CN_BASE) + UINT(WM_SYSKEYDOWN))
        return false;
    const TShiftState shift = KeyDataToShiftState(Message.LParam);
    const TShortCut shortCut =
        ShortCut(uint16_t(Message.WParam), shift.Contains(ssShift), shift.Contains(ssCtrl), shift.Contains(ssAlt));
    for (TControl* c = this; c != nullptr; c = c->Parent()) {
        // The search ends at the first parent that is not a TvlControl, so menus of the form or of
        // foreign controls are not considered.
        if (c != this && dynamic_cast<TvlControl*>(c) == nullptr)
            break;
        if (TPopupMenu* menu = c->PopupMenu(); menu != nullptr && menuHasShortCut(menu->Items(), shortCut)) {
            Message.Result = 1;
            return true;
        }
    }
    return false;
}

void TvlContainer::FocusInnerControl()
{
    if (FInnerControl != nullptr && FInnerControl->CanFocus())
        FInnerControl->SetFocus();
}

bool TvlContainer::IsStylePublished(const String& APropertyName, bool ACheckExtended) const
{
    // The extended check is made on request and can only rule a property out. A name that is no
    // style value at all counts as published.
    if (ACheckExtended && !GetStyle()->IsExtendedValuePublished(APropertyName))
        return false;
    TvlContainerStyleValue value = 0;
    if (GetStyle()->FindStyleValue(APropertyName, value))
        return !GetNotPublishedStyleValues().Contains(value);
    return true;
}

void TvlContainer::LockAlignControls(bool Lock)
{
    // Locks nest, and each needs its own unlock; a surplus unlock is ignored, so the count does
    // not fall below zero.
    if (Lock)
        ++FLockAlignControlsCount;
    else if (FLockAlignControlsCount > 0)
        --FLockAlignControlsCount;
}

void TvlContainer::InitializeWidget()
{
    TvlControl::InitializeWidget();
    // Placed and sized before it had a window (on a form not yet shown), the
    // container works out its parts now: its buttons and borders answer the
    // keys and the pointer before it is first painted.
    ShortRefreshContainer(false);
}

// ---- painting

void TvlContainer::Paint()
{
    // A refresh may have been refused or overtaken by a newer request since the last paint, so the
    // layout is brought up to date before anything is drawn.
    CalculateViewInfoIfNeeded();
    if (!Canvas()->RectVisible(FViewInfo->Bounds))
        return;
    if (ControlState().Contains(csPaintCopy))
        ClipToShadowRegion();
    FViewInfo->Paint(Canvas());
    // Drawn after the view info, which would otherwise paint over the corner between the two
    // scroll bars.
    if (FSizeGripData.Visible)
        FillSizeGripArea(this, FSizeGripData.Bounds);
}

void TvlContainer::Invalidate()
{
    TvlControl::Invalidate();
    // The inner control has a window of its own, so repainting the container does not reach it.
    if (FInnerControl != nullptr)
        FInnerControl->Invalidate();
}

void TvlContainer::Update()
{
    TvlControl::Update();
    if (FInnerControl != nullptr)
        FInnerControl->Update();
}

// ---- focus and keys

bool TvlContainer::Focused() const
{
    // The container counts as focused when the focus is in its inner control. At design time, and
    // while its window is being destroyed, it does not.
    if (ComponentState().Contains(csDesigning) || ControlState().Contains(csDestroyingHandle))
        return false;
    return TvlControl::Focused() || (FInnerControl != nullptr && FInnerControl->Focused());
}

void TvlContainer::SetFocus()
{
    if (ComponentState().Contains(csDesigning) || InternalFocused())
        return;
    TvlControl::SetFocus();
    // The focus is passed on only if the container itself holds it now. If it has already moved to
    // the inner control, or a handler sent it elsewhere, it is left there.
    if (FInnerControl != nullptr && FInnerControl->HandleAllocated() && TvlControl::Focused())
        FocusInnerControl();
}

bool TvlContainer::CanFocusOnClick() const
{
    // A click on the border must not take the focus away from the inner control, nor interfere
    // while the mouse is pressed in it.
    return TvlControl::CanFocusOnClick() && !(FInnerControl != nullptr && FInnerControl->Focused())
           && !FInnerControlMouseDown;
}

void TvlContainer::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TvlControl::KeyDown(Key, Shift);
    // The base class and its handlers come first and may have changed Key. Tab with Ctrl or Alt is
    // left to others; Shift only turns the direction.
    if (Key != VK_TAB || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt) || !Focused() || !HandlesTabKey())
        return;
    // Marks the key as used before the focus moves on.
    Key = 0;
    selectNext(this, !Shift.Contains(ssShift));
    // If there was no other stop to go to, the focus may still be on the container itself; it then
    // goes to the inner control.
    if (TvlControl::Focused() && FInnerControl != nullptr)
        FocusInnerControl();
}

void TvlContainer::FocusChanged()
{
    TvlControl::FocusChanged();
    // Active state, style and border colour depend on the focus and have to be worked out again.
    ShortRefreshContainer(false);
}

void TvlContainer::handleSetFocus(TMessage& Message)
{
    if (GetIsDestroying() || !HandleAllocated() || FInnerControl == nullptr || !FInnerControl->HandleAllocated()) {
        TvlControl::Dispatch(Message);
        return;
    }
    // The container first takes the focus in the normal way and then passes it on. If the inner
    // control cannot take it, the container keeps it.
    TvlControl::Dispatch(Message);
    if (FInnerControl->CanFocus())
        FInnerControl->SetFocus();
}

void TvlContainer::handleKillFocus(TMessage& Message)
{
    // The focus moving into the inner control stays inside the container.
    if (FInnerControl != nullptr && FInnerControl->HandleAllocated()) {
        QWidget* focus = QApplication::focusWidget();
        QWidget* inner = FInnerControl->Widget();
        // The ancestor test covers an inner control whose focus rests in one of its own child
        // widgets.
        if (focus != nullptr && (focus == inner || inner->isAncestorOf(focus))) {
            Message.Result = 0;
            return;
        }
    }
    TvlControl::Dispatch(Message);
}

// ---- mouse

void TvlContainer::beginMouseTracking() { BeginMouseTracking(this, GetBounds(), this); }
void TvlContainer::endMouseTracking() { EndMouseTracking(this); }

bool TvlContainer::IsTrackingMouse() { return IsCallerMouseTracked(this); }

void TvlContainer::MouseTrackingCallerMouseLeave()
{
    // A leave noticed by the tracker takes the same way as an ordinary one, so that both drop the
    // hot state alike.
    MouseLeave(nullptr);
    endMouseTracking();
}

void TvlContainer::MouseEnter(TControl* AControl)
{
    TvlControl::MouseEnter(AControl);
    // Entering brings no coordinates, so the refresh looks up the pointer itself; true also lets
    // the changes in the view info be processed.
    ShortRefreshContainer(true);
    beginMouseTracking();
}

void TvlContainer::MouseLeave(TControl* AControl)
{
    TvlControl::MouseLeave(AControl);
    ShortRefreshContainer(true);
    // Ends the tracking after the refresh, because a refresh that still finds the container hot
    // starts it again.
    endMouseTracking();
}

void TvlContainer::MouseMove(TShiftState Shift, int X, int Y)
{
    TvlControl::MouseMove(Shift, X, Y);
    InternalRefreshContainer(TPoint{X, Y}, cxmbNone, Shift, true);
    beginMouseTracking();
}

void TvlContainer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlControl::MouseDown(Button, Shift, X, Y);
    // The base class runs the handlers first; a press is processed further only while the mouse is
    // still being tracked for this container. A release has no such condition.
    if (IsTrackingMouse())
        InternalRefreshContainer(TPoint{X, Y}, ButtonToCxMouseButton(Button), Shift, true);
}

void TvlContainer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlControl::MouseUp(Button, Shift, X, Y);
    InternalRefreshContainer(TPoint{X, Y}, ButtonToCxMouseButton(Button), Shift, true);
}

void TvlContainer::handleSetCursor(TMessage& Message)
{
    // Over the border, outside the client area, the arrow is shown instead of the cursor meant for
    // the contents. Result 1 reports the message as handled.
    if (FInnerControl != nullptr && HandleAllocated() && reinterpret_cast<HWND>(Message.WParam) == Handle()
        && LoWord(uintptr_t(Message.LParam)) == HTCLIENT) {
        const TPoint p = ScreenToClient(Mouse->CursorPos());
        if (!FViewInfo->ClientRect.Contains(p)) {
            Widget()->setCursor(ScreenCursor(crArrow));
            Message.Result = 1;
            return;
        }
    }
    TvlControl::Dispatch(Message);
}

void TvlContainer::doContextPopup(TMessage& Message)
{
    const TPoint screen = PointFromLParam(Message.LParam);
    // The position (-1, -1) says that the menu was asked for by keyboard. There is then no point
    // to test with CanShowPopupMenu, but the lock still applies.
    const bool keyboard = screen.X == -1 && screen.Y == -1;
    if (FPopupMenuLockCount == 0 && (keyboard || CanShowPopupMenu(ScreenToClient(screen)))) {
        TvlControl::Dispatch(Message);
        return;
    }
    Message.Result = 1;  // handled: no menu
}

// ---- style and property changes

bool TvlContainer::fontDiffers(const TFont* AFont) const { return AFont != nullptr && !sameFont(Font(), AFont); }

void TvlContainer::ContainerStyleChanged(TObject*)
{
    // Changes made during creation or loading are not applied here; Loaded catches up on the
    // latter.
    if (FIsCreating || ComponentState().Contains(csLoading))
        return;
    ShortRefreshContainer(false);
    TvlContainerStyle* style = GetStyle();
    {
        // Tells handleColorChanged and handleFontChanged that the new values come from the style,
        // so they refresh the container and do not write them back.
        const TFlagScope internal(FInternalSetting);
        // A colour taken from the parent stays unless the style assigns one of its own.
        if (!ParentColor() || style->AssignedValues().Contains(csvColor)) {
            const TColor color = style->GetVisibleColor();
            // Setting the same colour would still end ParentColor.
            if (color != Color())
                SetColor(color);
        }
        if (fontDiffers(style->Font()))
            SetFont(style->Font());
    }
    if (style->AssignedValues().Contains(csvFont))
        SetParentFont(false);
}

void TvlContainer::handleColorChanged(TMessage& Message)
{
    TvlControl::Dispatch(Message);
    // A change that came from the style needs just a refresh; one made on the control from outside
    // is recorded in the style.
    if (FInternalSetting || FIsCreating)
        ShortRefreshContainer(false);
    else
        GetStyle()->SetColor(Color());
}

void TvlContainer::handleFontChanged(TMessage& Message)
{
    if (FInternalSetting) {
        TvlControl::Dispatch(Message);
        // Another font can change the size the inner control takes, so bounds and scroll bars are
        // set before the refresh.
        AdjustInnerControlBounds();
        SetScrollBarsParameters(false);
        ShortRefreshContainer(false);
        return;
    }
    TvlContainerStyle* style = GetStyle();
    // Copying the font into the style would mark it as assigned. If it was not assigned before,
    // the mark is removed again, so that a font merely taken over does not pass for one chosen in
    // the style.
    const bool wasAssigned = style->AssignedValues().Contains(csvFont);
    style->BeginUpdate();
    try {
        style->SetFont(Font());
        if (!wasAssigned)
            style->GetBaseStyle()->FAssignedValues.Exclude(csvFont);
    } catch (...) {
        // EndUpdate has to match BeginUpdate on the failing path too, or the style would stay
        // locked.
        style->EndUpdate();
        throw;
    }
    style->EndUpdate();
    TvlControl::Dispatch(Message);
}

void TvlContainer::handleParentColorChanged(TMessage& Message)
{
    TvlContainerStyle* style = GetStyle();
    const bool wasAssigned = style->AssignedValues().Contains(csvColor);
    TvlControl::Dispatch(Message);
    // The base call may have sent the new colour through handleColorChanged into the style. A
    // colour that was not assigned before, or that now comes from the parent, must not stay marked
    // as the style's own.
    if (!wasAssigned || ParentColor())
        style->FAssignedValues.Exclude(csvColor);
    // When style and control still disagree, the style is applied again.
    if (style->GetColor() != Color())
        ContainerStyleChanged(style);
    if (IsTransparentBackground() && !ParentColor())
        Invalidate();
}

void TvlContainer::handleParentFontChanged(TMessage& Message)
{
    TvlContainerStyle* style = GetStyle();
    const bool wasAssigned = style->AssignedValues().Contains(csvFont);
    TvlControl::Dispatch(Message);
    // A container with its own font does not take the parent's, but the style's font is refreshed.
    if (!ParentFont())
        style->RefreshFont();
    if (!wasAssigned || ParentFont())
        style->GetBaseStyle()->FAssignedValues.Exclude(csvFont);
}

void TvlContainer::EnabledChanged()
{
    // Scroll bars among the direct children follow the container's enabled state.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* bar = dynamic_cast<TvlScrollBar*>(Controls(i)))
            bar->SetEnabled(Enabled());
    ShortRefreshContainer(false);
}

void TvlContainer::Resize()
{
    TvlControl::Resize();
    ShortRefreshContainer(false);
}

// ---- scroll bars

namespace {

// Gives the toolkit's own bar behind the inner control, or nullptr when there is no inner control,
// it has no window yet, or its widget is not a scroll area. Callers treat nullptr as nothing to
// scroll.
QScrollBar* innerScrollBar(TWinControl* AInner, TScrollBarKind AKind)
{
    if (AInner == nullptr || !AInner->HandleAllocated())
        return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(AInner->Widget());
    if (area == nullptr)
        return nullptr;
    return AKind == sbHorizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
}

}  // namespace

void TvlContainer::SetInternalControlsBounds()
{
    if (HasScrollBars())
        SetScrollBarsParameters(false);
}

bool TvlContainer::IsScrollBarVisible(TScrollBarKind AKind) const
{
    // The inner control's own bar is never shown: it would show while
    // there is something to scroll.
    const QScrollBar* bar = innerScrollBar(FInnerControl, AKind);
    // A range of 0 to 0 has a single position and needs no bar; 0 to 5 shows one.
    return bar != nullptr && bar->maximum() > bar->minimum();
}

bool TvlContainer::GetScrollBarEnabled(TvlScrollBar* AScrollBar) const
{
    const QScrollBar* bar = innerScrollBar(FInnerControl, AScrollBar->Kind());
    return AScrollBar->Parent() != nullptr && AScrollBar->Parent()->Enabled() && bar != nullptr && bar->isEnabled();
}

void TvlContainer::GetScrollBarBounds(const TRect& AScreenRect, TRect& R) const
{
    const TPoint topLeft = ScreenToClient(TPoint{AScreenRect.Left, AScreenRect.Top});
    // Right and Bottom carry the width and height here, not the far edges, as SetBounds takes
    // them. A bar 17 wide and 100 high at (83, 0) is {83, 0, 17, 100}. One that starts outside or
    // is larger than the container becomes all zero, which hides it.
    R = TRect{topLeft.X, topLeft.Y, AScreenRect.Width(), AScreenRect.Height()};
    if (R.Left < 0 || R.Top < 0 || R.Right > Width() || R.Bottom > Height())
        R = TRect{0, 0, 0, 0};
}

void TvlContainer::SetScrollBarVisible(TvlScrollBar* AScrollBar, bool AVisible)
{
    AScrollBar->SetVisible(AVisible);
    if (AVisible)
        AScrollBar->BringToFront();
}

void TvlContainer::AdjustScrollBarPosition(TvlScrollBar* AScrollBar)
{
    // Stays false unless each condition below holds, so a bar with nothing to serve is hidden.
    bool visible = false;
    if (!GetIsDestroying() && Parent() != nullptr && HandleAllocated() && FInnerControl != nullptr
        && FInnerControl->HandleAllocated() && IsScrollBarVisible(AScrollBar->Kind())) {
        AScrollBar->SetEnabled(GetScrollBarEnabled(AScrollBar));
        // The system bar's place: along the bottom or the right side of the
        // inner control, leaving the corner to the other bar.
        const int size = GetSystemMetrics(AScrollBar->Kind() == sbHorizontal ? SM_CYHSCROLL : SM_CXVSCROLL);
        const bool other = IsScrollBarVisible(AScrollBar->Kind() == sbHorizontal ? sbVertical : sbHorizontal);
        const TPoint origin = FInnerControl->ClientToScreen(TPoint{0, 0});
        const int w = FInnerControl->Width(), h = FInnerControl->Height();
        const int cornerW = other ? GetSystemMetrics(SM_CXVSCROLL) : 0;
        const int cornerH = other ? GetSystemMetrics(SM_CYHSCROLL) : 0;
        // With the inner control at (100, 50) on the screen, 200 by 100 in size, and both bars 17
        // thick, the horizontal bar gets {100, 133, 283, 150} and the vertical one {283, 50, 300,
        // 133}; the corner between them stays free.
        TRect screen = AScrollBar->Kind() == sbHorizontal
                           ? TRect{origin.X, origin.Y + h - size, origin.X + w - cornerW, origin.Y + h}
                           : TRect{origin.X + w - size, origin.Y, origin.X + w, origin.Y + h - cornerH};
        TRect r;
        GetScrollBarBounds(screen, r);
        AScrollBar->SetBounds(r.Left, r.Top, r.Right, r.Bottom);
        visible = r.Right > 0 && r.Bottom > 0;
    }
    SetScrollBarVisible(AScrollBar, visible);
}

void TvlContainer::UpdateScrollBars()
{
    TvlControl::UpdateScrollBars();
    SetScrollBarsParameters(false);
}

void TvlContainer::PostSetScrollBarsParameters()
{
    // Puts the adjustment off until the message comes back through Dispatch, so that it runs after
    // the current work.
    if (!GetIsDestroying() && HandleAllocated() && FInnerControl != nullptr)
        PostMessage(Handle(), DXM_SETSCROLLBARSPARAMETERS, 0, 0);
}

void TvlContainer::SetScrollBarsParameters(bool AIsScrolling)
{
    if (FInnerControl == nullptr || !HasScrollBars() || GetIsDestroying() || !UsevlScrollBars()
        || FScrollBarsCalculating || HScrollBar() == nullptr || VScrollBar() == nullptr)
        return;
    // Placing and showing the bars can lead back here; the flag turns such a nested call away.
    const TFlagScope calculating(FScrollBarsCalculating);
    // The inner control's own bars never show; they only keep the range.
    if (FInnerControl->HandleAllocated())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(FInnerControl->Widget())) {
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
    for (TvlScrollBar* bar : {static_cast<TvlScrollBar*>(HScrollBar()), static_cast<TvlScrollBar*>(VScrollBar())}) {
        // While scrolling, the bars keep their place and only their range and position are brought
        // up to date.
        if (!AIsScrolling)
            AdjustScrollBarPosition(bar);
        if (!bar->Visible())
            continue;
        const QScrollBar* inner = innerScrollBar(FInnerControl, bar->Kind());
        if (inner == nullptr)
            continue;
        // The toolkit's maximum is the last position; the bar's is the last
        // unit of the range.
        const int page = std::max(inner->pageStep(), 1);
        // With a maximum of 90 and a page of 10 the bar's range ends at 99, and its last position
        // is 99 - 10 + 1 = 90 again. A page step of 0 counts as 1, which leaves the maximum as it
        // is.
        const int max = inner->maximum() + page - 1;
        bar->SetScrollParams(inner->minimum(), max, inner->value(), std::min(page, max));
    }
    TvlContainerSizeGripData grip;
    auto* innerControl = dynamic_cast<IvlContainerInnerControl*>(FInnerControl);
    // The corner exists only where both bars meet, and its place can be asked only from an inner
    // control that implements the interface.
    grip.Visible = HScrollBar()->Visible() && VScrollBar()->Visible() && FInnerControl->HandleAllocated()
                   && innerControl != nullptr;
    if (grip.Visible)
        grip.Bounds = GetContainerSizeGripRect(innerControl);
    // Repaints the corner when it appears or moves; repeating this at each scroll step would be
    // wasted work.
    if (grip.Visible && (!FSizeGripData.Visible || grip.Bounds != FSizeGripData.Bounds)) {
        // The corner is painted by the container: the inner control leaves it.
        TRect r = grip.Bounds;
        const TPoint origin = ScreenToClient(FInnerControl->ClientToScreen(TPoint{0, 0}));
        OffsetRect(r, origin.X, origin.Y);
        InvalidateRect(r, false);
    }
    FSizeGripData = grip;
}

// ---- messages

void TvlContainer::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETFOCUS:
        // A hidden container drops the focus message before any handler sees it.
        if (!Visible())
            return;
        break;
    case WM_NCCALCSIZE:
        // While a refresh holds the lock, changes of size get a plain answer and go no further.
        if (FRefreshLockCount > 0) {
            Message.Result = 0;
            return;
        }
        break;
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case CN_KEYDOWN: case CN_CHAR:
    case UINT(CN_BASE) + UINT(WM_KEYUP):
        // Keys that reach the container are meant for its contents: the inner control handles them
        // and its result is returned. The container's own handling applies when there is no inner
        // control.
        if (FInnerControl != nullptr) {
            Message.Result = FInnerControl->Perform(Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        break;
    default:
        break;
    }
    TvlControl::WndProc(Message);
}

void TvlContainer::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETFOCUS: handleSetFocus(Message); return;
    case WM_KILLFOCUS: handleKillFocus(Message); return;
    // Answered without the base class: the border is drawn by Paint as part of the container's own
    // surface.
    case WM_NCPAINT: Message.Result = 0; return;
    case WM_SETCURSOR: handleSetCursor(Message); return;
    case WM_CONTEXTMENU: doContextPopup(Message); return;
    case CM_COLORCHANGED: handleColorChanged(Message); return;
    case CM_FONTCHANGED: handleFontChanged(Message); return;
    case CM_PARENTCOLORCHANGED: handleParentColorChanged(Message); return;
    case CM_PARENTFONTCHANGED: handleParentFontChanged(Message); return;
    case CM_ENABLEDCHANGED:
        // The base class goes first, then the bars and the view info follow the new state.
        TvlControl::Dispatch(Message);
        EnabledChanged();
        return;
    case WM_SYSCOLORCHANGE:
        TvlControl::Dispatch(Message);
        // The view info holds colours already worked out, so they must be fetched again when the
        // system's change.
        ShortRefreshContainer(false);
        return;
    // The delayed call sent by PostSetScrollBarsParameters arrives here.
    case DXM_SETSCROLLBARSPARAMETERS: SetScrollBarsParameters(false); return;
    default: break;
    }
    TvlControl::Dispatch(Message);
}
