// vlPCControl.cpp - the tab control's window: style and painter, selection
// and its events, the navigator buttons with their repeat, hot tracking,
// keys, the wheel and the go dialog.
#include <QCollator>
#include <QGuiApplication>
#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/rtl/TypInfo.h"
#include "ui/controls/vlPC.h"
#include "ui/controls/vlPCConsts.h"
#include "ui/foundation/vlClasses.h"
#include "ui/foundation/vlContainer.h"

namespace {

// Options whose change moves tabs or buttons, and those that only repaint.
const TvlPCOptions layoutOptions{pcoAlwaysShowGoDialogButton, pcoCloseButton, pcoFixedTabWidthWhenRotated,
                                 pcoGoDialog, pcoGradient, pcoGradientClientArea, pcoNoArrows,
                                 pcoTopToBottomText};
// An option that is also in layoutOptions takes the layout path, because SetOptions tests that set
// first. pcoRedrawOnResize and pcoSort are in neither set: they are read at the moment they
// matter, so changing them needs no update.
const TvlPCOptions repaintOptions{pcoGradient, pcoGradientClientArea, pcoUsePageColorForTab};

// The first interval runs from the press to the first repeat, the second between later repeats. A
// button held for 1000 units steps at about 0, 300, 450, 600, 750 and 900.
constexpr unsigned firstRepeatInterval = 300;
constexpr unsigned repeatInterval = 150;

// Null before the first callback of AddvlPCUnit has run and again after the second. The
// function-local static is constructed on first use, so it does not depend on the order in which
// other files initialise their statics.
std::unique_ptr<std::vector<const TClassInfo*>>& classListHolder()
{
    static std::unique_ptr<std::vector<const TClassInfo*>> holder;
    return holder;
}

}  // namespace

// ---- TvlPCGoDialog -----------------------------------------------------------------

TvlPCGoDialog::TvlPCGoDialog(TvlCustomTabControl* AOwner) : TPopupMenu(AOwner), FControl(AOwner) {}

// Works on the visible list and skips disabled tabs, so the menu offers just what a click could
// select. The sort key is the caption without its accelerator mark, so that "&Open" sorts under O.
std::vector<TvlTab*> TvlPCGoDialog::FillTabList(bool ASort) const
{
    struct Entry {
        String Key;
        TvlTab* Tab;
    };
    std::vector<Entry> entries;
    const TvlVisibleTabList* list = FControl->VisibleTabList();
    for (int v = 0; v < list->Count(); ++v) {
        TvlTab* t = list->GetTab(v);
        if (t->IsEnabled())
            entries.push_back({RemoveAccelChars(t->Caption(), false), t});
    }
    // The comparison ignores case, and the stable sort leaves tabs with equal captions in the
    // order of the visible list.
    if (ASort) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const Entry& a, const Entry& b) { return collator.compare(a.Key, b.Key) < 0; });
    }
    std::vector<TvlTab*> result;
    result.reserve(entries.size());
    for (const Entry& e : entries)
        result.push_back(e.Tab);
    return result;
}

// Rebuilt for each Popup, so captions, images and the checked item match the control at that
// moment.
void TvlPCGoDialog::BuildItems(bool ASort)
{
    const std::vector<TvlTab*> tabs = FillTabList(ASort);
    SetImages(FControl->Images());
    // The item is taken out of the list first and deleted when the unique_ptr leaves scope at the
    // end of the pass, so the list never holds a dangling entry.
    while (Items()->Count() > 0) {
        std::unique_ptr<TMenuItem> doomed(Items()->Items(Items()->Count() - 1));
        Items()->Remove(doomed.get());
    }
    for (TvlTab* t : tabs) {
        auto* item = new TMenuItem(this);  // owned by the dialog
        item->SetCaption(t->Caption());
        // The tag is the tab index, not the menu position. The two differ when tabs are sorted or
        // left out, and itemClick passes the tag on as the tab to select.
        item->SetTag(t->Index());
        const bool selected = t->Index() == FControl->TabIndex();
        item->SetChecked(selected);
        item->SetDefault(selected);
        item->SetImageIndex(FControl->GetTabImageIndex(t->Index()));
        item->OnClick = TNotifyEvent(this, &TvlPCGoDialog::itemClick);
        Items()->Add(item);
    }
}

TPoint TvlPCGoDialog::GetPopupPoint() const
{
    TRect r;
    if (FControl->Painter() != nullptr)
        FControl->Painter()->GetGoDialogButtonBounds(r);
    return FControl->ClientToScreen(Point(r.Left, r.Bottom));
}

void TvlPCGoDialog::Popup(bool ASort)
{
    BuildItems(ASort);
    ShowAt(GetPopupPoint());
}

void TvlPCGoDialog::ShowAt(TPoint P)
{
    if (OnPopup)
        OnPopup(this);
    QMenu* menu = Items()->BuildMenu();
    // A menu object is connected once, when it is first seen. Connecting on each popup would make
    // one close call menuClosed several times. The menu is also the context object, so the
    // connection ends with it.
    if (menu != FMenu.data()) {
        FMenu = menu;
        QObject::connect(menu, &QMenu::aboutToHide, menu, [this] { menuClosed(); });
    }
    menu->popup(QPoint(P.X, P.Y));
}

void TvlPCGoDialog::menuClosed()
{
    if (OnCloseUp)
        OnCloseUp(this);
}

void TvlPCGoDialog::itemClick(TObject* Sender)
{
    DoClick(int(static_cast<TMenuItem*>(Sender)->Tag()));
}

void TvlPCGoDialog::DoClick(int ATabIndex)
{
    if (OnClick.Assigned())
        OnClick(ATabIndex);
}

// ---- TvlCustomTabControl: construction and settings -----------------------------

TvlCustomTabControl::TvlCustomTabControl(TComponent* AOwner) : TvlControl(AOwner)
{
    FControlStyle += TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks,
                                   csParentBackground};
    SetBounds(Left(), Top(), 289, 193);
    SetTabStop(true);
    SetKeys(TvlControlKeys{kArrows});
    TabSlants()->OnChange = TNotifyEvent(this, &TvlCustomTabControl::slantsChanged);
    ImageList()->OnChange = TNotifyEvent(this, &TvlCustomTabControl::imagesChanged);
    // The painter is looked up at each call because a style change replaces it. Its content layout
    // supplies the image rectangle and the visible index of the tab being prepared.
    ImageList()->OnPrepareBitmap = TvlPCPrepareBitmapEvent::FromFunction([this](TBitmap* ABitmap) {
        if (Painter() != nullptr)
            Painter()->PrepareTabContentBitmap(ABitmap, Painter()->ContentLayout().ImageRect,
                                               Painter()->ContentLayout().VisibleIndex);
    });
    // Creates the first painter, chosen from the look and feel. It follows the event wiring above,
    // since applying a style also runs a layout.
    SetStyle(0);
    // In the designer FGoDialog stays null, and ShowGoDialog has a branch for that.
    if (!ComponentState().Contains(csDesigning)) {
        FGoDialog = new TvlPCGoDialog(this);
        FGoDialog->OnClick = TvlPCGoDialogClickEvent::FromFunction([this](int AIndex) { SelectFromGoDialog(AIndex); });
        FGoDialog->OnCloseUp = TNotifyEvent(this, &TvlCustomTabControl::goDialogClosed);
    }
}

TvlCustomTabControl::~TvlCustomTabControl()
{
    // Marks the control as being destroyed before anything is taken down, so that
    // RecalculateLayout, realign and UpdateHotTrackingState return at once if one of the steps
    // below leads back to them.
    Destroying();
    FTimer.reset();
    // The handlers point into this object. They are cleared while it is still whole, so a late
    // notification from the dialog, the slants or the image list finds nothing to call.
    if (FGoDialog != nullptr) {
        FGoDialog->OnClick = TvlPCGoDialogClickEvent();
        FGoDialog->OnCloseUp = TNotifyEvent();
    }
    TabSlants()->OnChange = TNotifyEvent();
    ImageList()->OnChange = TNotifyEvent();
    ImageList()->OnPrepareBitmap = TvlPCPrepareBitmapEvent();
    SetPainter(nullptr);
}

namespace {
constexpr const char* tabPositionNames[] = {"tpTop", "tpBottom", "tpLeft", "tpRight"};
constexpr TEnumInfo tabPositionInfo{"TvlTabPosition", tabPositionNames};
constexpr const char* navigatorPositionNames[] = {"npLeftTop", "npLeftBottom", "npRightTop", "npRightBottom"};
constexpr TEnumInfo navigatorPositionInfo{"TvlPCNavigatorPosition", navigatorPositionNames};
constexpr const char* optionNames[] = {"pcoAlwaysShowGoDialogButton", "pcoCloseButton", "pcoFixedTabWidthWhenRotated",
                                       "pcoGoDialog", "pcoGradient", "pcoGradientClientArea", "pcoNoArrows",
                                       "pcoRedrawOnResize", "pcoSort", "pcoTopToBottomText",
                                       "pcoUsePageColorForTab"};
constexpr TEnumInfo optionInfo{"TvlPCOption", optionNames};
}  // namespace

// The table is built on the first call and shared by all instances. ClientRectTop comes last of
// the four ClientRect entries, and its setter is the one that marks the stored rectangle as read.
const TClassInfo& TvlCustomTabControl::StaticClassInfo()
{
    using C = TvlCustomTabControl;
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlCustomTabControl", &TControl::StaticClassInfo())
            .Int("ClientRectBottom", &C::ClientRectBottom, &C::SetClientRectBottom)
            .Stored(&C::ClientRectBottomStored)
            .Int("ClientRectLeft", &C::ClientRectLeft, &C::SetClientRectLeft)
            .Stored(&C::ClientRectLeftStored)
            .Int("ClientRectRight", &C::ClientRectRight, &C::SetClientRectRight)
            .Int("ClientRectTop", &C::ClientRectTop, &C::SetClientRectTop)
            .Bool("Focusable", &C::Focusable, &C::SetFocusable, true)
            .Bool("HideTabs", &C::HideTabs, &C::SetHideTabs, false)
            .Bool("HotTrack", &C::HotTrack, &C::SetHotTrack, false)
            .Int("ImageBorder", &C::ImageBorder, &C::SetImageBorder, 0)
            // An image list of the form, written by name.
            .Object("Images", &C::Images, &C::SetImages)
            .Object("LookAndFeel", &C::LookAndFeel, [](C& c, TvlLookAndFeel* v) { c.SetLookAndFeel(v); })
            .Int("MaxRotatedTabWidth", &C::MaxRotatedTabWidth, &C::SetMaxRotatedTabWidth, 0)
            .Bool("MultiLine", &C::MultiLine, &C::SetMultiLine, false)
            .Enum("NavigatorPosition", navigatorPositionInfo, &C::NavigatorPosition, &C::SetNavigatorPosition,
                  npRightTop)
            .Set("Options", optionInfo, &C::Options, &C::SetOptions, vlPCDefaultOptions)
            .Bool("OwnerDraw", &C::OwnerDraw, &C::SetOwnerDraw, false)
            .Bool("RaggedRight", &C::RaggedRight, &C::SetRaggedRight, false)
            .Bool("Rotate", &C::Rotate, &C::SetRotate, false)
            .Bool("ScrollOpposite", &C::ScrollOpposite, &C::SetScrollOpposite, false)
            .Bool("ShowFrame", &C::ShowFrame, &C::SetShowFrame, false)
            .Int("Style", &C::Style, &C::SetStyle, 0)
            .Int("TabHeight", &C::TabHeight, &C::SetTabHeight, 0)
            .Enum("TabPosition", tabPositionInfo, &C::TabPosition, &C::SetTabPosition, tpTop)
            .Object("TabSlants", &C::TabSlants, &C::SetTabSlants)
            .Int("TabWidth", &C::TabWidth, &C::SetTabWidth, 0)
            .Build();
    return info;
}

namespace {
constexpr const char* slantKindNames[] = {"skCutCorner", "skSlant"};
constexpr TEnumInfo slantKindInfo{"TvlTabSlantKind", slantKindNames};
constexpr const char* slantPositionNames[] = {"spLeft", "spRight"};
constexpr TEnumInfo slantPositionInfo{"TvlTabSlantPosition", slantPositionNames};
}  // namespace

const TClassInfo& TvlTabSlants::StaticClassInfo()
{
    using C = TvlTabSlants;
    static const TClassInfo info = TClassInfoBuilder<C>("TvlTabSlants")
                                       .Enum("Kind", slantKindInfo, &C::Kind, &C::SetKind, skSlant)
                                       .Set("Positions", slantPositionInfo, &C::Positions, &C::SetPositions,
                                            TvlTabSlantPositions{spLeft})
                                       .Build();
    return info;
}

const TClassInfo* TvlCustomTabControl::ClassInfo() const { return &StaticClassInfo(); }

// Extends the table of TvlCustomTabControl. Tabs is exchanged as a single string, one caption a
// line, through Text and SetText.
const TClassInfo& TvlTabControl::StaticClassInfo()
{
    using C = TvlTabControl;
    static const TClassInfo info = TClassInfoBuilder<C>("TvlTabControl", &TvlCustomTabControl::StaticClassInfo())
                                       .Bool("MultiSelect", &C::MultiSelect, &C::SetMultiSelect, false)
                                       // The captions, one a line.
                                       .Str("Tabs", [](const C& c) { return c.Tabs()->Text(); },
                                            [](C& c, const String& v) { c.Tabs()->SetText(v); })
                                       .Int("TabIndex", &C::TabIndex, &C::SetTabIndex, -1)
                                       .Build();
    return info;
}

const TClassInfo* TvlTabControl::ClassInfo() const { return &StaticClassInfo(); }

TvlCanvas* TvlCustomTabControl::Canvas() const
{
    // The window's canvas while it paints, a measuring canvas otherwise.
    return const_cast<TvlCustomTabControl*>(this)->GetActiveCanvas();
}

// Does nothing without a window handle, so callers may invalidate before the window exists.
void TvlCustomTabControl::InvalidateRect(const TRect& R)
{
    if (HandleAllocated())
        TvlControl::InvalidateRect(R, false);
}

// Takes a position in the visible list and translates it to a tab index for GetTabPage. An index
// outside the list gives nullptr.
TControl* TvlCustomTabControl::TabPage(int AVisibleIndex) const
{
    if (AVisibleIndex < 0 || AVisibleIndex >= VisibleTabList()->Count())
        return nullptr;
    return GetTabPage(VisibleTabList()->Items(AVisibleIndex));
}

// True means the handler has drawn the tab itself. The flag starts as true, so a handler that
// leaves it alone gets the normal drawing.
bool TvlCustomTabControl::DrawTabByHandler(TvlTab* ATab)
{
    if (!OnDrawTab.Assigned())
        return false;
    bool defaultDraw = true;
    OnDrawTab(this, ATab, defaultDraw);
    return !defaultDraw;
}

// A control that loses the right to the focus while holding it also gives it up, by clearing the
// form's active control.
void TvlCustomTabControl::SetFocusable(bool Value)
{
    FFocusable = Value;
    if (!Value && Focused() && ParentForm() != nullptr)
        ParentForm()->SetActiveControl(nullptr);
}

void TvlCustomTabControl::SetHideTabs(bool Value)
{
    if (HideTabs() == Value)
        return;
    TvlPCTabControlCore::SetHideTabs(Value);
    RecalculateLayout();
    Invalidate();
}

void TvlCustomTabControl::SetHotTrack(bool Value)
{
    if (FHotTrack == Value)
        return;
    FHotTrack = Value;
    UpdateHotTrackingState();
}

void TvlCustomTabControl::SetImageBorder(int Value)
{
    if (Value < 0 || Value == ImageBorder())
        return;
    TvlPCTabControlCore::SetImageBorder(Value);
    if (VisibleTabList()->Count() > 0)
        RecalculateLayout();
}

void TvlCustomTabControl::SetImages(TImageList* Value)
{
    ImageList()->SetBaseImages(Value);
}

// Not a plain getter: a positive limit below the painter's minimum is raised and stored. With a
// limit of 20 and a minimum of 32 the field becomes 32, and it stays there if a later painter
// needs less. Zero is left as it is.
int TvlCustomTabControl::GetMaxRotatedTabWidth()
{
    if (FMaxRotatedTabWidth > 0 && Painter() != nullptr)
        FMaxRotatedTabWidth = std::max(FMaxRotatedTabWidth, Painter()->GetMinTabWidth(-1));
    return FMaxRotatedTabWidth;
}

void TvlCustomTabControl::SetMaxRotatedTabWidth(int Value)
{
    if (Value < 0)
        Value = 0;
    // The value is raised to the minimum before the comparison below, so asking again for a width
    // that is too small ends in the stored value and causes no new layout.
    if (Value > 0 && Painter() != nullptr)
        Value = std::max(Value, Painter()->GetMinTabWidth(-1));
    if (Value == FMaxRotatedTabWidth)
        return;
    FMaxRotatedTabWidth = Value;
    if (Rotate() && VisibleTabList()->Count() > 0)
        RecalculateLayout();
}

void TvlCustomTabControl::SetMultiLine(bool Value)
{
    if (MultiLine() == Value)
        return;
    TvlPCTabControlCore::SetMultiLine(Value);
    RecalculateLayout();
}

void TvlCustomTabControl::SetNavigatorPosition(TvlPCNavigatorPosition Value)
{
    if (NavigatorPosition() == Value)
        return;
    TvlPCTabControlCore::SetNavigatorPosition(Value);
    RecalculateLayout();
}

void TvlCustomTabControl::SetOptions(TvlPCOptions Value)
{
    const TvlPCOptions old = Options();
    if (old == Value)
        return;
    // The options that were switched either way. Going from {pcoSort, pcoGoDialog} to {pcoSort,
    // pcoCloseButton} gives {pcoGoDialog, pcoCloseButton}, which meets layoutOptions and leads to
    // a layout.
    const TvlPCOptions changed = (old - Value) + (Value - old);
    TvlPCTabControlCore::SetOptions(Value);
    if (!(changed * layoutOptions).Empty())
        RecalculateLayout();
    else if (!(changed * repaintOptions).Empty())
        Invalidate();
}

void TvlCustomTabControl::SetOwnerDraw(bool Value)
{
    if (FOwnerDraw == Value)
        return;
    FOwnerDraw = Value;
    Invalidate();
}

void TvlCustomTabControl::SetRaggedRight(bool Value)
{
    if (RaggedRight() == Value)
        return;
    TvlPCTabControlCore::SetRaggedRight(Value);
    // The setting is stored in either mode, but a new layout follows only when there can be
    // several rows.
    if (MultiLine())
        RecalculateLayout();
}

void TvlCustomTabControl::SetRotate(bool Value)
{
    // Tested before the comparison with the current value, so turning rotation on under a style
    // without support throws in any case. applyStyle avoids this by switching rotation off through
    // the base class.
    if (Value && Painter() != nullptr && !Painter()->AllowRotate())
        throw EvxException(Format(GetResourceString(vlPCConsts::svlPCAllowRotateError),
                                  {Painter()->PainterClass()->GetStyleName()}));
    if (Rotate() == Value)
        return;
    TvlPCTabControlCore::SetRotate(Value);
    RecalculateLayout();
}

void TvlCustomTabControl::SetScrollOpposite(bool Value)
{
    if (ScrollOpposite() == Value)
        return;
    TvlPCTabControlCore::SetScrollOpposite(Value);
    if (!MultiLine())
        return;
    // With a current tab on show the rows may need a new order, which calls for a repaint too.
    // Without one, aligning the children is enough.
    if (MainTabVisibleIndex() != -1) {
        UpdateRowOrder();
        realign();
        Invalidate();
    } else
        realign();
}

void TvlCustomTabControl::SetShowFrame(bool Value)
{
    if (ShowFrame() == Value)
        return;
    TvlPCTabControlCore::SetShowFrame(Value);
    RecalculateLayout();
}

void TvlCustomTabControl::SetTabHeight(int Value)
{
    if (TabHeight() == Value)
        return;
    TvlPCTabControlCore::SetTabHeight(Value);
    RecalculateLayout();
}

void TvlCustomTabControl::SetTabWidth(int Value)
{
    if (TabWidth() == Value)
        return;
    TvlPCTabControlCore::SetTabWidth(Value);
    RecalculateLayout();
}

void TvlCustomTabControl::SetTabPosition(TvlTabPosition Value)
{
    if (TabPosition() == Value)
        return;
    TvlPCTabControlCore::SetTabPosition(Value);
    RecalculateLayout();
}

void TvlCustomTabControl::SetTabCaptionAlignment(TAlignment Value)
{
    if (TabCaptionAlignment() == Value)
        return;
    TvlPCTabControlCore::SetTabCaptionAlignment(Value);
    Invalidate();
}

// ---- style and painter ------------------------------------------------------------

void TvlCustomTabControl::SetStyle(TvlPCStyleID Value)
{
    const TvlPCPaintersFactory* factory = PaintersFactory();
    if (factory == nullptr)
        return;
    // Zero means "follow the look and feel". The painter then belongs to a concrete style while
    // Style still reads 0, which is how LookAndFeelChanged knows that it must choose again. There
    // is no early exit for an unchanged 0, because the look and feel behind it may have changed.
    if (Value == 0) {
        TvlPCStyleID id = factory->GetStyleIDByLookAndFeel(LookAndFeel());
        if (id == -1)
            id = factory->GetDefaultStyleID(LookAndFeel());
        applyStyle(id);
        FStyle = 0;
        return;
    }
    // An unknown style ID is ignored and the current style stays in force.
    if (Value == FStyle || factory->GetPainterClass(Value) == nullptr)
        return;
    applyStyle(Value);
    FStyle = Value;
}

void TvlCustomTabControl::applyStyle(TvlPCStyleID AStyleID)
{
    const TvlPCPaintersFactory* factory = PaintersFactory();
    const TvlPCPainterClass cls = factory->GetPainterClass(AStyleID);
    if (cls == nullptr)
        return;
    // The painter is replaced only when its class differs, so two style IDs that lead to the same
    // class keep the instance. The old one is detached before its successor is created.
    if (Painter() == nullptr || Painter()->PainterClass() != cls) {
        if (Painter() != nullptr)
            SetPainter(nullptr);
        SetPainter(factory->GetPainterInstance(cls, this));
    }
    // Goes to the base class on purpose: the layout below covers the change, and this class's
    // SetRotate would run one of its own.
    if (Rotate() && !cls->AllowRotate())
        TvlPCTabControlCore::SetRotate(false);
    // Caption bitmaps made under the previous style must not be reused by the new one.
    Tabs()->DropCaptionBitmaps();
    RecalculateLayout();
    Invalidate();
}

// A control with an explicit style keeps its painter and gets a new layout; one with style 0 may
// also change painters. A change of the native style repaints the children as well.
void TvlCustomTabControl::LookAndFeelChanged(TvlLookAndFeel* Sender, TvlLookAndFeelValues AChangedValues)
{
    TvlControl::LookAndFeelChanged(Sender, AChangedValues);
    if (FStyle == 0)
        SetStyle(0);
    RecalculateLayout();
    if (AChangedValues.Contains(lfvNativeStyle))
        InvalidateWithChildren();
}

bool TvlCustomTabControl::NeedsRedrawOnResize() const
{
    return Options().Contains(pcoRedrawOnResize) && Painter() != nullptr && Painter()->NeedRedrawOnResize();
}

// ---- selection ---------------------------------------------------------------------

void TvlCustomTabControl::LockChangeEvents(bool ALock)
{
    // Locks nest: events come back when each lock has been matched by an unlock. An unlock too
    // many is ignored, so the count cannot go below zero.
    if (ALock)
        ++FChangeEventLockCount;
    else if (FChangeEventLockCount > 0)
        --FChangeEventLockCount;
}

// Asks OnChanging for permission. Without a handler, while loading or under a lock the answer is
// yes. The target index is not passed to the handler, hence the unnamed parameter.
bool TvlCustomTabControl::CanChange(int)
{
    bool allow = true;
    if (!ChangeEventsLocked() && !IsLoading() && OnChanging.Assigned())
        OnChanging(this, allow);
    return allow;
}

void TvlCustomTabControl::Change()
{
    if (!ChangeEventsLocked() && !IsLoading() && OnChange)
        OnChange(this);
}

void TvlCustomTabControl::SetTabIndex(int Value)
{
    // During loading the index is stored unchecked and without events, since the tabs it refers to
    // may not have been read yet. Loaded applies it again through the full path.
    if (IsLoading()) {
        SetTabIndexDirect(Value);
        return;
    }
    // -1 means no selection and is valid; with three tabs the accepted range is -1 to 2. Anything
    // else is ignored without an error.
    if (Value < -1 || Value >= Tabs()->Count())
        return;
    // Where the selection has to be visible, choosing a hidden tab clears the selection. This
    // comes before the comparison below, so it does nothing if there was no selection already.
    if (Value != -1 && NeedsVisibleSelection() && !Tabs()->GetTab(Value)->Visible())
        Value = -1;
    if (Value == TabIndex() || !CanChange(Value))
        return;
    doSetTabIndex(Value);
}

// Carries out a change that SetTabIndex has checked and OnChanging has allowed.
void TvlCustomTabControl::doSetTabIndex(int Value)
{
    // The old index is dropped first, so deselecting the tabs and resetting the tracking tab
    // happen with no current tab in place.
    SetTabIndexDirect(-1);
    for (int i = 0; i < Tabs()->Count(); ++i)
        Tabs()->GetTab(i)->SetSelected(false);
    Tabs()->SetTrackingTab(-1);
    SetTabIndexDirect(Value);
    Tabs()->UpdateMainTab();
    // A single row is first scrolled to the new tab and then laid out from that position. With
    // several rows nothing scrolls; the order of the rows is updated instead.
    if (!MultiLine()) {
        if (MainTabVisibleIndex() != -1)
            MakeTabVisible(MainTabVisibleIndex());
        RecalculateLayout();
    } else {
        UpdateRowOrder();
        realign();
        Invalidate();
    }
    UpdateNavigatorButtonStates();
    UpdateHotTrackingState();
    // Comes last because OnChange should find the new state complete, and because the handler may
    // free the control. Nothing after this line may touch it.
    Change();
}

void TvlCustomTabControl::Loaded()
{
    // The inherited call has to come first: as long as IsLoading holds, SetTabIndex would only
    // store the value again.
    TvlControl::Loaded();
    Tabs()->NotifyChanged(-1, tckLayout);
    const int streamed = TabIndex();
    if (streamed != -1) {
        // Without this reset SetTabIndex would see an unchanged value and return. The events are
        // locked, as restoring a stored selection is not a change by the user. A stored index
        // beyond the last tab is refused, which leaves -1.
        SetTabIndexDirect(-1);
        LockChangeEvents(true);
        SetTabIndex(streamed);
        LockChangeEvents(false);
    }
}

// Expects a valid visible index and does not check it. A plain click selects the tab; a Ctrl click
// under a multi-select style only changes the set of selected tabs.
void TvlCustomTabControl::ClickTab(int AVisibleIndex, bool ACtrl)
{
    TvlTab* tab = VisibleTab(AVisibleIndex);
    if (FMultiSelect && Painter() != nullptr && Painter()->AllowMultiSelect() && ACtrl) {
        // A Ctrl click on the current tab clears the selection altogether. On another tab it
        // toggles that tab's Selected flag and leaves TabIndex alone.
        if (AVisibleIndex == MainTabVisibleIndex())
            SetTabIndex(-1);
        else
            tab->SetSelected(!tab->Selected());
        return;
    }
    // OnChange may free the control: nothing of it is touched afterwards
    // unless it still exists.
    const TvlObjectGuard guard(this);
    SetTabIndex(tab->Index());
    if (guard.Destroyed())
        return;
}

bool TvlCustomTabControl::CanSelectTab(int ATabIndex) const
{
    const TvlTab* t = Tabs()->GetTab(ATabIndex);
    return t->Visible() && t->IsEnabled();
}

// Hit testing gives a visible index, which is translated here to a tab index. If the visible list
// holds tabs 0 and 2, a hit on visible index 1 returns 2. -1 means that no tab was hit.
int TvlCustomTabControl::GetTabIndexAt(int X, int Y)
{
    const int v = GetTabVisibleIndexAt(X, Y);
    return v == -1 ? -1 : VisibleTabList()->Items(v);
}

int TvlCustomTabControl::GetTabImageIndex(int ATabIndex) const
{
    int index = Tabs()->GetTab(ATabIndex)->RawImageIndex();
    // The handler may replace the tab's own index, so it runs before the checks and its answer
    // passes through them too. With four images in the list, an answer of 4 becomes -1, meaning no
    // image.
    if (OnGetImageIndex.Assigned())
        OnGetImageIndex(const_cast<TvlCustomTabControl*>(this), ATabIndex, index);
    if (index < 0)
        return -1;
    const TImageList* images = ImageList()->BaseImages();
    if (images == nullptr || images->Width() <= 0 || images->Height() <= 0 || index >= images->Count())
        return -1;
    return index;
}

void TvlCustomTabControl::PrepareTabCanvasFont(TvlTab* ATab, TvlCanvas* ACanvas)
{
    // The inherited call sets the font up first, so what the handler changes on it is not
    // overwritten.
    TvlPCTabControlCore::PrepareTabCanvasFont(ATab, ACanvas);
    if (OnDrawTabEx.Assigned())
        OnDrawTabEx(this, ATab, ACanvas->Font());
}

bool TvlCustomTabControl::CanClose()
{
    bool canClose = true;
    if (OnCanClose.Assigned())
        OnCanClose(this, canClose);
    return canClose;
}

// Removes the current tab and then reports the change. It does not ask CanClose; MouseUp does that
// beforehand.
void TvlCustomTabControl::DoClose()
{
    if (TabIndex() != -1)
        Tabs()->Delete(TabIndex());
    Change();
}

// ---- layout -------------------------------------------------------------------------

void TvlCustomTabControl::RecalculateLayout()
{
    // FLayoutRunning turns away a call that arrives while a layout is in progress. Until there is
    // a painter there is nothing to lay out with.
    if (IsLoading() || FLayoutRunning || Painter() == nullptr || IsDestroying())
        return;
    // Called for its side effect: the stored limit must satisfy the current painter before widths
    // are computed.
    GetMaxRotatedTabWidth();
    TvlPCTabControlCore::RecalculateLayout();
    realign();
    Tabs()->UpdateMainTab();
    Tabs()->RefreshImages();
    // Tabs may have moved under a pointer that has not, so the hot tab is looked up again.
    UpdateHotTrackingState();
}

void TvlCustomTabControl::realign()
{
    if (!IsLoading() && !IsDestroying())
        Realign();
}

TRect TvlCustomTabControl::GetPageRect() const
{
    // No layout is made during loading, so the page area is the rectangle read so far, or the
    // whole control if none was.
    if (IsLoading())
        return FClientRectRead ? FStoredClientRect : Rect(0, 0, Width(), Height());
    if (Painter() == nullptr)
        return Rect(0, 0, Width(), Height());
    TRect r = const_cast<TvlCustomTabControl*>(this)->GetDisplayRect();
    // A control smaller than its tabs can give a reversed rectangle. Left 4 and Right 2 become
    // Left 4 and Right 4, so callers see an empty page and never a negative size.
    if (r.Right < r.Left)
        r.Right = r.Left;
    if (r.Bottom < r.Top)
        r.Bottom = r.Top;
    return r;
}

void TvlCustomTabControl::AdjustClientRect(TRect& R) const
{
    R = GetPageRect();
}

// These four getters return the stored value while loading and the live page area afterwards.
int TvlCustomTabControl::ClientRectLeft() const
{
    return IsLoading() ? FStoredClientRect.Left : GetPageRect().Left;
}

int TvlCustomTabControl::ClientRectTop() const
{
    return IsLoading() ? FStoredClientRect.Top : GetPageRect().Top;
}

int TvlCustomTabControl::ClientRectRight() const
{
    return IsLoading() ? FStoredClientRect.Right : GetPageRect().Right;
}

int TvlCustomTabControl::ClientRectBottom() const
{
    return IsLoading() ? FStoredClientRect.Bottom : GetPageRect().Bottom;
}

void TvlCustomTabControl::SetClientRectTop(int Value)
{
    FStoredClientRect.Top = Value;
    FClientRectRead = true;
}

void TvlCustomTabControl::BoundsChanged()
{
    // Done before the inherited handler, so that a call to GetPageRect from there already finds
    // the new layout.
    RecalculateLayout();
    TvlControl::BoundsChanged();
}

void TvlCustomTabControl::FontChanged()
{
    TvlControl::FontChanged();
    RecalculateLayout();
}

void TvlCustomTabControl::FocusChanged()
{
    TvlControl::FocusChanged();
    if (IsDestroying())
        return;
    // Just the current tab can show the focus, and it needs no notice while it is scrolled out of
    // view.
    const int m = MainTabVisibleIndex();
    if (m != -1 && VisibleTab(m)->IsOnScreen())
        Tabs()->NotifyChanged(m, tckFocus);
}

// ---- navigator buttons ------------------------------------------------------------

bool TvlCustomTabControl::navigatorButtonEnabled(TvlPCNavigatorButton AButton) const
{
    const int n = VisibleTabList()->Count();
    // In a reversed row the top-left button leads towards the higher visible indexes, so the two
    // scroll buttons swap roles.
    const TvlPCNavigatorButton forward = isReversedRow() ? nbTopLeft : nbBottomRight;
    switch (AButton) {
    case nbClose: return MainTabVisibleIndex() != -1;
    case nbGoDialog: return true;
    default:
        // Forward ends once the last tab is fully in view. With five tabs showing 2 to 4 and tab 4
        // cut off, one more step helps; when 4 is both first and last shown, no step can reveal
        // more of it, so the button is off as well.
        if (AButton == forward)
            return !(n == 0 || (LastVisibleTab() == n - 1 &&
                                (IsLastTabFullyVisible() || FirstVisibleTab() == LastVisibleTab())));
        return FirstVisibleTab() > 0;
    }
}

void TvlCustomTabControl::UpdateNavigatorButtonStates()
{
    bool changed = false;
    // nbGoDialog is left out because navigatorButtonEnabled reports it as enabled in all cases.
    for (TvlPCNavigatorButton b : {nbTopLeft, nbBottomRight, nbClose}) {
        if (!NavigatorButtons().Contains(b))
            continue;
        const TvlPCNavigatorButtonState state = NavigatorButtonState(b);
        if (!navigatorButtonEnabled(b)) {
            // Taking the button out of the pressed set is also what ends its repeat: timerHandler
            // finds no pressed scroll button and switches the timer off.
            FHotNavigatorButton.Exclude(b);
            FPressedNavigatorButton.Exclude(b);
            if (state != nbsDisabled) {
                setNavigatorButtonState(b, nbsDisabled);
                changed = true;
            }
        } else if (state == nbsDisabled) {
            setNavigatorButtonState(b, nbsNormal);
            changed = true;
        }
    }
    // A button that has just been enabled may already lie under the pointer, so the hot state is
    // worked out again.
    if (changed)
        UpdateHotTrackingState();
}

void TvlCustomTabControl::setNavigatorButtonState(TvlPCNavigatorButton AButton, TvlPCNavigatorButtonState AState)
{
    const TvlPCNavigatorButtonState previous = NavigatorButtonState(AButton);
    if (previous == AState)
        return;
    SetNavigatorButtonState(AButton, AState);
    // The painter gets the previous state along with the button, so it can tell what the change
    // was.
    if (Painter() != nullptr)
        Painter()->RepaintNavigatorButton(AButton, previous);
}

void TvlCustomTabControl::setHotNavigatorButton(TvlPCNavigatorButtons AButton)
{
    if (AButton == FHotNavigatorButton)
        return;
    const TvlPCNavigatorButtons old = FHotNavigatorButton;
    FHotNavigatorButton = AButton;
    for (TvlPCNavigatorButton b : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose}) {
        // Only a button that still looks hot goes back to normal. One that has been pressed or
        // disabled in the meantime keeps that state.
        if (old.Contains(b) && NavigatorButtonState(b) == nbsHot)
            setNavigatorButtonState(b, nbsNormal);
        if (AButton.Contains(b))
            setNavigatorButtonState(b, nbsHot);
    }
}

void TvlCustomTabControl::pressNavigatorButton(TvlPCNavigatorButton AButton)
{
    const TvlPCNavigatorButtonState state = NavigatorButtonState(AButton);
    if (state == nbsPressed || state == nbsDisabled)
        return;
    FPressedNavigatorButton = TvlPCNavigatorButtons{AButton};
    setNavigatorButtonState(AButton, nbsPressed);
    // The go dialog and close buttons act on release, in MouseUp. The scroll buttons act now and
    // repeat while held.
    if (AButton != nbTopLeft && AButton != nbBottomRight)
        return;
    scrollStep(AButton);
    // UpdateNavigatorButtonStates takes a button out of the pressed set when it becomes disabled.
    // If the step above led to that, no repeat is started.
    if (!FPressedNavigatorButton.Contains(AButton))
        return;
    if (FTimer == nullptr) {
        FTimer = std::make_unique<TvlTimer>(nullptr);
        FTimer->SetEnabled(false);
        FTimer->SetOnTimer(TNotifyEvent(this, &TvlCustomTabControl::timerHandler));
    }
    // Stopping and starting the timer makes each press wait the full first interval, even when the
    // timer still has the shorter one from an earlier press.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(firstRepeatInterval);
    FTimer->SetEnabled(true);
}

void TvlCustomTabControl::timerHandler(TObject*)
{
    // From the second tick on the shorter interval applies.
    FTimer->SetInterval(repeatInterval);
    for (TvlPCNavigatorButton b : {nbTopLeft, nbBottomRight})
        if (FPressedNavigatorButton.Contains(b)) {
            scrollStep(b);
            return;
        }
    FTimer->SetEnabled(false);
}

void TvlCustomTabControl::scrollStep(TvlPCNavigatorButton AButton)
{
    if (NavigatorButtonState(AButton) == nbsDisabled || VisibleTabList()->Count() == 0)
        return;
    // The step is in visible indexes. In a normal row nbBottomRight gives +1, in a reversed row
    // -1, so the tabs move the same way on the screen.
    int step = AButton == nbBottomRight ? 1 : -1;
    if (isReversedRow())
        step = -step;
    // With five tabs the first one shown stays between 0 and 4. The test for an empty list above
    // is needed because std::clamp requires an upper bound not below the lower one.
    SetFirstVisibleTabDirect(std::clamp(FirstVisibleTab() + step, 0, VisibleTabList()->Count() - 1));
    RecalculateLayout();
}

void TvlCustomTabControl::ScrollTabsBy(int ACount)
{
    if (MultiLine())
        return;
    // The sign chooses the button and the size the number of steps, so -3 is three steps of
    // nbTopLeft. scrollStep does nothing further once that button is disabled.
    const TvlPCNavigatorButton b = ACount > 0 ? nbBottomRight : nbTopLeft;
    for (int i = 0; i < std::abs(ACount); ++i)
        scrollStep(b);
}

// ---- hot tracking -------------------------------------------------------------------

TPoint TvlCustomTabControl::GetMouseCursorClientPos()
{
    TPoint p;
    InternalGetCursorPos(p);
    return ScreenToClient(p);
}

TShiftState TvlCustomTabControl::GetShiftState() const
{
    return InternalGetShiftState();
}

// Tells whether the left button is held down over this control at this moment. goDialogReset uses
// the answer to recognise the click that dismissed its menu.
bool TvlCustomTabControl::IsClosingPressPending()
{
    // The press that closes an open menu reaches the window under the
    // pointer only after the menu has gone.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return false;
    const TPoint p = GetMouseCursorClientPos();
    return PtInRect(Rect(0, 0, Width(), Height()), p);
}

// Works out the hot button and the hot tab from the pointer as it is now, so it can be called
// after any change. While the go dialog is open nothing is updated, and the button that opened it
// keeps its look.
void TvlCustomTabControl::UpdateHotTrackingState()
{
    if (IsLoading() || IsDesigning() || IsDestroying() || !HandleAllocated() || FGoDialogShowing ||
        Painter() == nullptr)
        return;
    TvlPCNavigatorButtons hotButton;
    int hotTab = -1;
    if (FHotTrack || Painter()->IsHotTrackRequired()) {
        const TPoint p = GetMouseCursorClientPos();
        const bool leftDown = GetShiftState().Contains(ssLeft);
        TvlPCNavigatorButton b;
        // Navigator buttons are tested before tabs, so at most one of the two becomes hot. A held
        // left button keeps buttons from turning hot, and under a button style it keeps tabs from
        // doing so too.
        if (Enabled() && !HideTabs() && Painter()->GetNavigatorButtonAt(p.X, p.Y, b) &&
            NavigatorButtons().Contains(b) && NavigatorButtonState(b) != nbsPressed &&
            NavigatorButtonState(b) != nbsDisabled && !leftDown)
            hotButton = TvlPCNavigatorButtons{b};
        else if (!(leftDown && Painter()->IsButtonStyle())) {
            const int v = GetTabVisibleIndexAt(p.X, p.Y);
            if (v != -1 && VisibleTab(v)->Enabled())
                hotTab = v;
        }
    }
    // Reached with hot tracking off as well; both values are then empty, which clears whatever was
    // hot before.
    setHotNavigatorButton(hotButton);
    Tabs()->SetHotTab(hotTab);
}

void TvlCustomTabControl::MouseLeave(TControl* AControl)
{
    TvlControl::MouseLeave(AControl);
    if (!FGoDialogShowing)
        UpdateHotTrackingState();
}

// ---- mouse --------------------------------------------------------------------------

void TvlCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const bool designing = IsDesigning();
    if ((Button != mbLeft && !designing) || (HideTabs() && !designing) || Painter() == nullptr) {
        TvlControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    // Read and cleared before any handler runs, so the mark left by goDialogReset affects this one
    // press and no later one.
    const bool justClosed = FGoDialogJustClosed;
    FGoDialogJustClosed = false;
    // The inherited call can run a handler that frees the control, so no member is used after it
    // until the guard has been asked.
    const TvlObjectGuard guard(this);
    TvlControl::MouseDown(Button, Shift, X, Y);
    if (guard.Destroyed())
        return;
    UpdateHotTrackingState();
    TvlPCNavigatorButton b;
    if (Painter()->GetNavigatorButtonAt(X, Y, b) && NavigatorButtons().Contains(b)) {
        // The press that closed the menu does not open it again.
        if (!(b == nbGoDialog && justClosed))
            pressNavigatorButton(b);
        return;
    }
    // Kept for MouseUp, which reports a tab click when the release lands on the same tab.
    FMouseDownTab = GetTabVisibleIndexAt(X, Y);
    if (FMouseDownTab == -1)
        return;
    if (!VisibleTab(FMouseDownTab)->IsEnabled() && !designing)
        return;
    // Under a button style the press only pushes the tab in, and MouseUp selects it, so the user
    // can still slide off to cancel. Other styles and the designer select at once.
    if (Painter()->IsButtonStyle() && !designing) {
        SetPressedTabDirect(FMouseDownTab);
        Tabs()->NotifyChanged(FMouseDownTab, tckPressed);
    } else
        ClickTab(FMouseDownTab, Shift.Contains(ssCtrl));
}

void TvlCustomTabControl::MouseMove(TShiftState Shift, int X, int Y)
{
    TvlControl::MouseMove(Shift, X, Y);
    if (HideTabs() || FGoDialogShowing || Painter() == nullptr)
        return;
    // Leaving a pressed button cancels the press for good: the pressed set is emptied, so moving
    // back neither resumes the scrolling nor lets the release act.
    for (TvlPCNavigatorButton b : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose}) {
        if (!FPressedNavigatorButton.Contains(b))
            continue;
        TvlPCNavigatorButton at;
        if (!(Painter()->GetNavigatorButtonAt(X, Y, at) && at == b)) {
            if (FTimer != nullptr)
                FTimer->SetEnabled(false);
            FPressedNavigatorButton = TvlPCNavigatorButtons();
            setNavigatorButtonState(b, nbsNormal);
        }
    }
    // The same rule for a pressed tab. The index is saved first because the notice has to name the
    // tab that was let go.
    if (PressedTab() != -1 && GetTabVisibleIndexAt(X, Y) != PressedTab()) {
        const int old = PressedTab();
        SetPressedTabDirect(-1);
        Tabs()->NotifyChanged(old, tckPressed);
    }
    UpdateHotTrackingState();
}

void TvlCustomTabControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const TvlObjectGuard guard(this);
    TvlControl::MouseUp(Button, Shift, X, Y);
    if (guard.Destroyed() || Button != mbLeft || HideTabs() || FGoDialogShowing || Painter() == nullptr)
        return;
    const bool designing = IsDesigning();
    // Copied and reset here, so that none of the returns below leaves an old press behind for the
    // next release.
    const int mouseDownTab = FMouseDownTab;
    FMouseDownTab = -1;
    TvlPCNavigatorButton b;
    if (Painter()->GetNavigatorButtonAt(X, Y, b) && NavigatorButtons().Contains(b)) {
        if (FTimer != nullptr)
            FTimer->SetEnabled(false);
        if (NavigatorButtonState(b) == nbsDisabled)
            return;
        const bool wasPressed = FPressedNavigatorButton.Contains(b);
        if (!designing && b == nbGoDialog && wasPressed) {
            // Set before the menu opens, so mouse and hot tracking code stand still meanwhile.
            // goDialogReset clears it again.
            FGoDialogShowing = true;
            ShowGoDialog();
            return;
        }
        if (!wasPressed)
            return;
        // The button is back to normal before CanClose asks its handler, so it does not look
        // pressed while the handler runs.
        FPressedNavigatorButton = TvlPCNavigatorButtons();
        setNavigatorButtonState(b, nbsNormal);
        UpdateHotTrackingState();
        if (b == nbClose && !designing && CanClose())
            DoClose();
        return;
    }
    // A pressed button released elsewhere lets go without acting.
    for (TvlPCNavigatorButton p : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose})
        if (FPressedNavigatorButton.Contains(p)) {
            if (FTimer != nullptr)
                FTimer->SetEnabled(false);
            FPressedNavigatorButton = TvlPCNavigatorButtons();
            setNavigatorButtonState(p, nbsNormal);
        }
    const int v = GetTabVisibleIndexAt(X, Y);
    if (v == -1 || !VisibleTab(v)->IsEnabled())
        return;
    // Completes the press begun in MouseDown: the tab is let go first and then selected. The guard
    // follows because OnChange may free the control.
    if (Painter()->IsButtonStyle() && !designing && v == PressedTab()) {
        SetPressedTabDirect(-1);
        Tabs()->NotifyChanged(v, tckPressed);
        ClickTab(v, Shift.Contains(ssCtrl));
        if (guard.Destroyed())
            return;
    }
    UpdateHotTrackingState();
    // A press on one tab and a release on another is not reported as a click.
    if (v == mouseDownTab)
        TabClick(this, v, Shift);
}

// Returns true when the wheel has been used, and false where several rows, hidden tabs or a
// pointer outside the row leave it to others.
bool TvlCustomTabControl::DoMouseWheel(TShiftState, int WheelDelta, TPoint MousePos)
{
    if (MultiLine() || HideTabs() || Painter() == nullptr || VisibleTabList()->Count() == 0 ||
        FirstVisibleTab() < 0 || WheelDelta == 0)
        return false;
    const TPoint p = ScreenToClient(MousePos);
    const TRect r = VisibleTab(FirstVisibleTab())->Bounds();
    const bool sides = TabPosition() == tpLeft || TabPosition() == tpRight;
    // Only the extent across the row counts, taken from the first tab shown. For tabs on top with
    // that tab at Y 2 to 22, a pointer at Y 10 scrolls anywhere along the row, while Y 60 does
    // not.
    const bool inside = sides ? p.X >= r.Left && p.X < r.Right : p.Y >= r.Top && p.Y < r.Bottom;
    if (!inside)
        return false;
    // One step for each wheel event, however large the delta. Turning down moves as the
    // bottom-right button does.
    scrollStep(WheelDelta < 0 ? nbBottomRight : nbTopLeft);
    return true;
}

bool TvlCustomTabControl::CanFocusOnClick() const
{
    if (!TvlControl::CanFocusOnClick())
        return false;
    auto* self = const_cast<TvlCustomTabControl*>(this);
    const TPoint p = self->GetMouseCursorClientPos();
    // A click gives the control the focus only if the pointer is on the tab that is current when
    // this is asked.
    return TabIndex() != -1 && self->GetTabIndexAt(p.X, p.Y) == TabIndex();
}

// ---- go dialog ----------------------------------------------------------------------

void TvlCustomTabControl::ShowGoDialog()
{
    // MouseUp has already set FGoDialogShowing. Without a dialog nobody would report its closing,
    // so the state is reset at once.
    if (FGoDialog != nullptr)
        FGoDialog->Popup(Options().Contains(pcoSort));
    else
        goDialogReset(-1);
}

void TvlCustomTabControl::goDialogClosed(TObject*)
{
    goDialogReset(-1);
}

void TvlCustomTabControl::SelectFromGoDialog(int ATabIndex)
{
    goDialogReset(ATabIndex);
}

// Shared end of the go dialog: -1 when the menu has closed, a tab index when an item was chosen.
// Both can arrive for one menu, and clearing the state a second time does no harm.
void TvlCustomTabControl::goDialogReset(int ATabIndex)
{
    if (IsClosingPressPending())
        FGoDialogJustClosed = true;
    // Cleared before the selection, because UpdateHotTrackingState, which a selection calls too,
    // returns early while this is set.
    FGoDialogShowing = false;
    FPressedNavigatorButton.Exclude(nbGoDialog);
    if (NavigatorButtonState(nbGoDialog) == nbsPressed)
        setNavigatorButtonState(nbGoDialog, nbsNormal);
    if (ATabIndex != -1)
        SetTabIndex(ATabIndex);
    UpdateHotTrackingState();
}

// ---- keys ---------------------------------------------------------------------------

bool TvlCustomTabControl::HandleNavigationKey(uint16_t& Key, TShiftState Shift)
{
    // True means the key is used up, even if no tab was changed; false lets it travel on. KeyDown
    // and CM_DIALOGKEY both rely on that.
    const int n = VisibleTabList()->Count();
    if (HideTabs() || n == 0 || Shift == TShiftState{ssAlt} || Shift == TShiftState{ssShift, ssAlt})
        return false;
    int keyStep = 0;
    bool wrap = false;
    bool homeEnd = false;
    switch (Key) {
    // Ctrl+Tab is the one key that wraps around at the ends; Shift reverses it. A plain Tab is
    // left for moving between controls.
    case VK_TAB:
        if (!Shift.Contains(ssCtrl))
            return false;
        keyStep = Shift.Contains(ssShift) ? -1 : 1;
        wrap = true;
        break;
    case VK_RIGHT: case VK_DOWN: keyStep = 1; break;
    case VK_LEFT: case VK_UP: keyStep = -1; break;
    case VK_HOME: keyStep = -1; homeEnd = true; break;
    case VK_END: keyStep = 1; homeEnd = true; break;
    // Selects the tab that the arrow keys have moved the tracking mark to. Without such a tab the
    // key is not ours.
    case VK_RETURN: case VK_SPACE:
        if (TrackingTab() == -1)
            return false;
        SetTabIndex(VisibleTab(TrackingTab())->Index());
        return true;
    default: return false;
    }
    // Steps follow the row's direction on the screen.
    const int s = isReversedRow() ? -keyStep : keyStep;
    int start, dir;
    // Home and End start at the far end and search inwards. With five tabs Home gives s = -1,
    // start 0 and direction 1; in a reversed row s = 1, start 4 and direction -1, so Home reaches
    // the same side of the screen.
    if (homeEnd) {
        start = s == 1 ? n - 1 : 0;
        dir = -s;
    } else {
        const int base = TrackingTab() != -1 ? TrackingTab() : MainTabVisibleIndex();
        // With no tab to start from, a forward step enters at the first tab and a backward one at
        // the last. From tab 2 of three, Ctrl+Tab computes 3 and wraps to 0, while an arrow key
        // stops there and is still used up.
        start = base != -1 ? base + s : (s == 1 ? 0 : n - 1);
        if (start < 0 || start >= n) {
            if (!wrap)
                return true;
            start = start < 0 ? n - 1 : 0;
        }
        dir = s;
    }
    int found = -1;
    // Skips disabled tabs in the direction of travel. When wrapping, a return to the starting
    // point means that all have been tried, which ends the search if every tab is disabled.
    for (int v = start;;) {
        if (VisibleTab(v)->IsEnabled()) {
            found = v;
            break;
        }
        v += dir;
        if (v < 0 || v >= n) {
            if (!wrap)
                break;
            v = v < 0 ? n - 1 : 0;
        }
        if (v == start)
            break;
    }
    if (found == -1)
        return true;
    // Under a button style the arrows, Home and End only move the tracking mark, and Enter or
    // Space confirms it. Ctrl+Tab selects directly under any style.
    if (Painter() != nullptr && Painter()->IsButtonStyle() && Key != VK_TAB)
        Tabs()->SetTrackingTab(found);
    else if (found != MainTabVisibleIndex())
        SetTabIndex(VisibleTab(found)->Index());
    return true;
}

void TvlCustomTabControl::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // The inherited handler comes first and can use the key up by setting it to 0.
    TvlControl::KeyDown(Key, Shift);
    // A handled key goes no further (Ctrl+Tab would reach the form too).
    if (Key != 0 && HandleNavigationKey(Key, Shift))
        Key = 0;
}

// The first tab that matches and can be selected wins. The result is true even if OnChanging then
// refuses the change, so the character is not offered elsewhere.
bool TvlCustomTabControl::ProcessDialogChar(QChar ACharCode)
{
    for (int i = 0; i < Tabs()->Count(); ++i)
        if (IsAccel(ACharCode, Tabs()->GetTab(i)->Caption()) && CanSelectTab(i) && CanFocus()) {
            SetTabIndex(i);
            return true;
        }
    return false;
}

// ---- messages and painting ----------------------------------------------------------

void TvlCustomTabControl::PaintOnDC(HDC DC)
{
    if (Painter() == nullptr)
        return;
    TCanvas* canvas = TCustomControl::Canvas();
    // The canvas is lent to the foreign device context for one background paint. Its former
    // handle, or null if it had none, is put back on the exception path too, so later drawing does
    // not go to the caller's context.
    const HDC saved = canvas->HandleAllocated() ? canvas->Handle() : nullptr;
    canvas->SetHandle(DC);
    try {
        Painter()->PaintPageBackground();
    } catch (...) {
        canvas->SetHandle(saved);
        throw;
    }
    canvas->SetHandle(saved);
}

void TvlCustomTabControl::Paint()
{
    if (IsDestroying() || Painter() == nullptr)
        return;
    TvlCanvas* c = TvlControl::Canvas();
    // Clipping set by the painter must not outlast this paint.
    c->SaveClipRegion();
    Painter()->Paint();
    c->RestoreClipRegion();
}

void TvlCustomTabControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_DIALOGKEY: {
        const TCustomForm* form = ParentForm();
        bool focused = Focused();
        // The focus may be on a control inside a page. Walking up from the active control through
        // its parents finds that case, so Ctrl+Tab changes tabs from within a page as well.
        if (!focused && form != nullptr)
            for (const TControl* c = form->ActiveControl(); c != nullptr; c = c->Parent())
                if (c == this) {
                    focused = true;
                    break;
                }
        // A local copy, since HandleNavigationKey takes the key by reference.
        uint16_t key = uint16_t(Message.WParam);
        if (focused && HandleNavigationKey(key, KeyDataToShiftState(Message.LParam))) {
            Message.Result = 1;
            return;
        }
        break;
    }
    case CM_DIALOGCHAR:
        if (ProcessDialogChar(QChar(char16_t(Message.WParam)))) {
            Message.Result = 1;
            return;
        }
        break;
    case CM_MOUSELEAVE:
        TvlControl::Dispatch(Message);
        if (!FGoDialogShowing)
            UpdateHotTrackingState();
        return;
    case CM_ENABLEDCHANGED:
        // The inherited handling goes first. Caption bitmaps made for the former enabled state are
        // then dropped, so the repaint draws them anew.
        TvlControl::Dispatch(Message);
        Tabs()->DropCaptionBitmaps();
        UpdateNavigatorButtonStates();
        Invalidate();
        return;
    case CM_PARENTCOLORCHANGED:
        TvlControl::Dispatch(Message);
        Invalidate();
        return;
    // Only a message that carries the same non-zero device context in both parameters is answered
    // here; any other erase request goes to the inherited handling.
    case WM_ERASEBKGND:
        // A page asks for the page background under it.
        if (Message.WParam != 0 && WPARAM(Message.LParam) == Message.WParam) {
            PaintOnDC(reinterpret_cast<HDC>(Message.WParam));
            Message.Result = 1;
            return;
        }
        break;
    default: break;
    }
    TvlControl::Dispatch(Message);
}

// ---- the unit -------------------------------------------------------------------------

std::vector<const TClassInfo*>* GetTabControlClassList()
{
    // The holder keeps ownership, so callers must not delete the list, and they get null outside
    // the period between the unit's two callbacks.
    return classListHolder().get();
}

// The first callback creates an empty class list and the second frees it, after which pointers
// obtained earlier are invalid.
void AddvlPCUnit(TStartupList& AList)
{
    AList.Add(
        String::fromLatin1("vlPC"), [] { classListHolder() = std::make_unique<std::vector<const TClassInfo*>>(); },
        [] { classListHolder().reset(); });
}
