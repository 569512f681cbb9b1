/*
 * Shows a strip of record navigation buttons and turns mouse input on it into actions on a data
 * control. The button collection holds settings and decides what each button may do. The view info
 * lays out the visible buttons, paints them, and tracks the hot, pressed and focused one. A
 * setting change goes through buttonChanged to the owning navigator. A click goes from the view
 * info to the button, then to its handler, the collection's event or the data control's DoAction.
 * Layout must be current before painting, which FIsDirty enforces, and the default glyph list is
 * shared by all navigators until the unit shuts down.
 */
#include "ui/controls/vlNavigator.h"

#include <QImage>
#include <algorithm>

#include "platform/controls/Dialogs.h"
#include "platform/rtl/TypInfo.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/foundation/vlContainer.h"

using namespace vlEditConsts;

namespace {

// Indexed directly by button index, so the order here has to match the NBDI_ constants and the
// property names further down.
const TResStringRec* const defaultHints[NavigatorButtonCount] = {
    &vlNavigatorHint_First, &vlNavigatorHint_PriorPage, &vlNavigatorHint_Prior, &vlNavigatorHint_Next,
    &vlNavigatorHint_NextPage, &vlNavigatorHint_Last, &vlNavigatorHint_Insert, &vlNavigatorHint_Append,
    &vlNavigatorHint_Delete, &vlNavigatorHint_Edit, &vlNavigatorHint_Post, &vlNavigatorHint_Cancel,
    &vlNavigatorHint_Refresh, &vlNavigatorHint_SaveBookmark, &vlNavigatorHint_GotoBookmark,
    &vlNavigatorHint_Filter};

// Milliseconds: a held button waits 400 before its first repeat and 100 between later ones; a hint
// waits 500.
constexpr unsigned firstPressInterval = 400;
constexpr unsigned pressRepeatInterval = 100;
constexpr unsigned hintInterval = 500;
// The strip's transparent colour: olive.
constexpr TColor glyphMaskColor = TColor(32896);

std::unique_ptr<TImageList>& defaultGlyphsHolder()
{
    static std::unique_ptr<TImageList> holder;
    return holder;
}
bool& defaultGlyphsFinalized()
{
    static bool finalized = false;
    return finalized;
}

// A skin is recognised by exclusion: a painter that is neither the native one nor the painter of
// one of the four listed kinds. Null counts as no skin. A new built-in kind has to be added to the
// list, or its painter would be asked for a skin glyph size.
bool isSkinPainter(TvlLookAndFeelPainterClass APainter)
{
    if (APainter == nullptr || APainter == GetNativeLookAndFeelPainterClass())
        return false;
    for (TvlLookAndFeelKind k : {lfFlat, lfStandard, lfUltraFlat, lfOffice11})
        if (APainter == GetLookAndFeelPainterClass(k))
            return false;
    return true;
}

}  // namespace

// Builds the shared list on first use and returns null if the image cannot be loaded or the unit
// has already shut down. Callers have to handle null. A failed load leaves the holder empty, so
// the next call tries again.
TImageList* GetNavigatorDefaultGlyphs()
{
    auto& holder = defaultGlyphsHolder();
    // The finalized flag keeps a late paint during shutdown from creating the list again after it
    // was released.
    if (holder == nullptr && !defaultGlyphsFinalized()) {
        const QImage image(QStringLiteral(":/painters/VLNAVIGATORBUTTONS.xpm"));
        if (image.isNull())
            return nullptr;
        holder = std::make_unique<TImageList>(nullptr);
        // The cell size is set before the strip is added, because the list cuts the strip into
        // images of that size.
        holder->SetWidth(12);
        holder->SetHeight(11);
        TBitmap strip;
        // RGB32 carries no alpha, so transparency comes from the mask colour alone.
        strip.SetImage(image.convertToFormat(QImage::Format_RGB32));
        holder->AddMasked(&strip, glyphMaskColor);
    }
    return holder.get();
}

// ---- TvlNavigatorControlNotifier -------------------------------------------------------

void TvlNavigatorControlNotifier::AddNavigator(IvlNavigatorOwner* ANavigator)
{
    // Null and repeated registrations are ignored, so a navigator is refreshed once per round and
    // one removal is enough.
    if (ANavigator != nullptr && std::find(FList.begin(), FList.end(), ANavigator) == FList.end())
        FList.push_back(ANavigator);
}

void TvlNavigatorControlNotifier::RemoveNavigator(IvlNavigatorOwner* ANavigator)
{
    std::erase(FList, ANavigator);
}

void TvlNavigatorControlNotifier::RefreshNavigatorButtons()
{
    // Iterates over a copy, because a refresh may add or remove navigators and that would
    // invalidate iterators into FList. One added during the round is first called in the next
    // round.
    const std::vector<IvlNavigatorOwner*> list = FList;
    for (IvlNavigatorOwner* n : list)
        n->RefreshNavigator();
}

// ---- TvlNavigatorButton ---------------------------------------------------------------

TvlNavigatorButton::TvlNavigatorButton(TvlCustomNavigatorButtons* AButtons, int AIndex, bool ADefaultVisible)
    : FButtons(AButtons), FIndex(AIndex), FDefaultVisible(ADefaultVisible), FVisible(ADefaultVisible)
{
}

TPersistent* TvlNavigatorButton::GetOwner() const { return FButtons; }

// Copies through the setters, so the navigator hears about each value that differs. The owner and
// index stay as they are, as they tie the button to its place in the collection.
void TvlNavigatorButton::Assign(const TPersistent* Source)
{
    if (const auto* b = dynamic_cast<const TvlNavigatorButton*>(Source)) {
        SetEnabled(b->FEnabled);
        SetHint(b->FHint);
        SetImageIndex(b->FImageIndex);
        SetVisible(b->FVisible);
        // Has to follow SetVisible, which marks the visibility as assigned. Copying the flag
        // afterwards lets a button that still has its default visibility pass that on.
        FVisibleAssigned = b->FVisibleAssigned;
        SetOnClick(b->FOnClick);
    } else
        TPersistent::Assign(Source);
}

void TvlNavigatorButton::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    // A hidden button takes no part in the layout, so its change is reported without the state
    // notification. SetImageIndex does the same.
    FButtons->buttonChanged(2, FVisible);
}

void TvlNavigatorButton::SetHint(const String& Value)
{
    if (FHint.compare(Value, Qt::CaseSensitive) == 0)
        return;
    FHint = Value;
    FButtons->buttonChanged(0, false);
}

void TvlNavigatorButton::SetImageIndex(int Value)
{
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    FButtons->buttonChanged(2, FVisible);
}

void TvlNavigatorButton::SetVisible(bool Value)
{
    // Set before the comparison: assigning the value the button already has still counts as
    // setting it from outside, and that is what decides whether it gets stored.
    FVisibleAssigned = true;
    if (FVisible == Value)
        return;
    FVisible = Value;
    FButtons->buttonChanged(1, true);
}

void TvlNavigatorButton::SetOnClick(const TNotifyEvent& Value)
{
    if (FOnClick == Value)
        return;
    FOnClick = Value;
    FButtons->buttonChanged(0, false);
}

// The button's own flag can only narrow what the collection allows; setting Enabled to true does
// not enable Next at the end of the data.
bool TvlNavigatorButton::IsEnabled() const
{
    return FEnabled && FButtons->GetButtonEnabled(FIndex);
}

String TvlNavigatorButton::GetHint() const
{
    return FHint.isEmpty() ? FButtons->GetButtonHint(FIndex) : FHint;
}

bool TvlNavigatorButton::IsUserImageUsed() const
{
    return FButtons->Images() != nullptr && FImageIndex >= 0;
}

// The size comes from the user's image list if this button uses it, then from the skin, then from
// the default glyphs. The last fallback of 12 by 11 equals the default cell size, so the layout
// stays the same when the glyph image is missing.
TSize TvlNavigatorButton::GetImageSize() const
{
    if (IsUserImageUsed())
        return TSize{FButtons->Images()->Width(), FButtons->Images()->Height()};
    const TvlLookAndFeel* look = FButtons->Navigator()->GetNavigatorLookAndFeel();
    const TvlLookAndFeelPainterClass p = look != nullptr ? look->Painter() : nullptr;
    if (isSkinPainter(p)) {
        TSize size;
        p->NavigatorGlyphExtent(size);
        return size;
    }
    const TImageList* glyphs = GetNavigatorDefaultGlyphs();
    return glyphs != nullptr ? TSize{glyphs->Width(), glyphs->Height()} : TSize{12, 11};
}

// The button's own handler replaces everything else, including the delete confirmation. Without
// one, the collection's event runs first and can set done to suppress the built-in action; if it
// leaves done false, DoButtonClick follows.
void TvlNavigatorButton::Click()
{
    if (FOnClick) {
        FOnClick(this);
        return;
    }
    bool done = false;
    if (FButtons->OnButtonClick().Assigned())
        FButtons->OnButtonClick()(FButtons, FIndex, done);
    if (!done)
        FButtons->DoButtonClick(FIndex);
}

// ---- TvlCustomNavigatorButtons --------------------------------------------------------

TvlCustomNavigatorButtons::TvlCustomNavigatorButtons(IvlNavigatorOwner* ANavigator)
    : FNavigator(ANavigator), FImageChangeLink(std::make_unique<TChangeLink>())
{
    FImageChangeLink->OnChange = TNotifyEvent(this, &TvlCustomNavigatorButtons::imagesChanged);
    CreateButtons();
}

TvlCustomNavigatorButtons::~TvlCustomNavigatorButtons()
{
    // The link is destroyed with this object, so the list has to forget it first, or a later
    // change would call into freed memory.
    if (FImages != nullptr)
        FImages->UnRegisterChanges(FImageChangeLink.get());
    DestroyButtons();
}

void TvlCustomNavigatorButtons::CreateButtons()
{
    // All buttons start visible except Append.
    for (int i = 0; i < NavigatorButtonCount; ++i)
        FButtons.push_back(std::make_unique<TvlNavigatorButton>(this, i, i != NBDI_APPEND));
}

TPersistent* TvlCustomNavigatorButtons::GetOwner() const
{
    return FNavigator != nullptr ? FNavigator->GetNavigatorOwner() : nullptr;
}

void TvlCustomNavigatorButtons::Assign(const TPersistent* Source)
{
    if (const auto* b = dynamic_cast<const TvlCustomNavigatorButtons*>(Source)) {
        // Pairs the buttons by index and stops at the shorter collection.
        for (int i = 0; i < std::min(ButtonCount(), b->ButtonCount()); ++i)
            Buttons(i)->Assign(b->Buttons(i));
        SetConfirmDelete(b->FConfirmDelete);
        SetImages(b->FImages);
        SetOnButtonClick(b->FOnButtonClick);
    } else
        TPersistent::Assign(Source);
}

// Passes a change on to the navigator and does nothing when there is none. In the calls here AKind
// is 0 for hints, handlers and the delete confirmation, 1 for visibility and 2 for images and the
// enabled flag. The state notification, when asked for, comes before the change itself.
void TvlCustomNavigatorButtons::buttonChanged(int AKind, bool AStateChanged)
{
    if (FNavigator == nullptr)
        return;
    if (AStateChanged)
        FNavigator->NavigatorStateChanged();
    FNavigator->NavigatorChanged(AKind);
}

void TvlCustomNavigatorButtons::SetConfirmDelete(bool Value)
{
    if (FConfirmDelete == Value)
        return;
    FConfirmDelete = Value;
    buttonChanged(0, false);
}

void TvlCustomNavigatorButtons::SetImages(TImageList* Value)
{
    TComponent* owner = FNavigator != nullptr ? FNavigator->GetNavigatorOwner() : nullptr;
    AssignImageList(Value, FImages, FImageChangeLink.get(), owner);
    buttonChanged(2, false);
}

void TvlCustomNavigatorButtons::imagesChanged(TObject*)
{
    // The link also fires when the list goes away.
    FImages = FImageChangeLink->Sender();
    if (FNavigator != nullptr)
        FNavigator->NavigatorStateChanged();
}

void TvlCustomNavigatorButtons::SetOnButtonClick(const TvlNavigatorButtonClickEvent& Value)
{
    if (FOnButtonClick == Value)
        return;
    FOnButtonClick = Value;
    buttonChanged(0, false);
}

// The base rule ignores the index: buttons work while the navigator has a control and that control
// is enabled. The derived collection adds the data-dependent rules on top.
bool TvlCustomNavigatorButtons::GetButtonEnabled(int) const
{
    const TWinControl* c = FNavigator != nullptr ? FNavigator->GetNavigatorControl() : nullptr;
    return c != nullptr && c->Enabled();
}

String TvlCustomNavigatorButtons::GetButtonHint(int AButtonIndex) const
{
    // The range check protects the direct table lookup; an unknown index gets an empty hint.
    if (AButtonIndex < 0 || AButtonIndex >= NavigatorButtonCount)
        return String();
    return GetResourceString(*defaultHints[AButtonIndex]);
}

// ---- TvlNavigatorControlButtons ---------------------------------------------------------

const TClassInfo& TvlNavigatorButton::StaticClassInfo()
{
    using C = TvlNavigatorButton;
    // Visible is written only once it was set from outside: a button keeps
    // its own default visibility otherwise.
    static const TClassInfo info = TClassInfoBuilder<C>("TvlNavigatorButton")
                                       .Bool("Enabled", &C::Enabled, &C::SetEnabled, true)
                                       .Str("Hint", &C::Hint, &C::SetHint)
                                       .Int("ImageIndex", &C::ImageIndex, &C::SetImageIndex, -1)
                                       .Bool("Visible", &C::Visible, &C::SetVisible)
                                       .Stored(&C::VisibleNeedsStoring)
                                       .Build();
    return info;
}

namespace {
// The buttons' properties in the order of their indexes.
constexpr const char* buttonPropertyNames[NavigatorButtonCount] = {
    "First", "PriorPage", "Prior", "Next",    "NextPage",     "Last",         "Insert", "Append",
    "Delete", "Edit",     "Post",  "Cancel", "Refresh", "SaveBookmark", "GotoBookmark", "Filter"};
}  // namespace

const TClassInfo& TvlNavigatorControlButtons::StaticClassInfo()
{
    using C = TvlNavigatorControlButtons;
    // The lambda runs once, on first use, so the loop over the buttons can be part of the static's
    // initialisation.
    static const TClassInfo info = [] {
        TClassInfoBuilder<C> b("TvlNavigatorControlButtons");
        // Always written: the grid's views start with it off, other
        // holders with it on, and a value equal to one default is lost to
        // the other.
        b.Bool("ConfirmDelete", &C::ConfirmDelete, &C::SetConfirmDelete);
        b.Object("Images", &C::Images, &C::SetImages);
        // Each button is published as an object property under its own name. The lambdas capture i
        // by value because they outlive the loop. The setter copies into the existing button
        // instead of replacing it, since the collection owns its buttons, and null leaves the
        // button unchanged.
        for (int i = 0; i < NavigatorButtonCount; ++i)
            b.Object(
                buttonPropertyNames[i], [i](const C& c) { return c.Buttons(i); },
                [i](C& c, TvlNavigatorButton* v) {
                    if (v != nullptr)
                        c.Buttons(i)->Assign(v);
                });
        return b.Build();
    }();
    return info;
}

const TClassInfo* TvlNavigatorControlButtons::ClassInfo() const { return &StaticClassInfo(); }

// Combines the base rule with the state of the data. Without active data just Filter stays
// enabled. With it, movement depends on the ends of the data, and Edit and Post exclude each
// other: while editing, Edit is off and Post and Cancel are on. Refresh, SaveBookmark and Filter
// reach the default and are enabled.
bool TvlNavigatorControlButtons::GetButtonEnabled(int AButtonIndex) const
{
    IvlNavigator* data = control();
    if (data == nullptr || !TvlCustomNavigatorButtons::GetButtonEnabled(AButtonIndex))
        return false;
    if (!data->IsActive())
        return AButtonIndex == NBDI_FILTER;
    switch (AButtonIndex) {
    case NBDI_FIRST: case NBDI_PRIORPAGE: case NBDI_PRIOR: return !data->IsBof();
    case NBDI_NEXT: case NBDI_NEXTPAGE: case NBDI_LAST: return !data->IsEof();
    case NBDI_INSERT: return data->CanInsert();
    case NBDI_APPEND: return data->CanAppend();
    case NBDI_DELETE: return data->CanDelete();
    case NBDI_EDIT: return data->CanEdit() && !data->IsEditing();
    case NBDI_POST: case NBDI_CANCEL: return data->IsEditing();
    case NBDI_GOTOBOOKMARK: return data->IsBookmarkAvailable();
    default: return true;
    }
}

// Runs the built-in action. Only Delete can ask first, and only while ConfirmDelete is on; any
// answer but OK skips the action. The navigator is refreshed in every case, also after a refusal,
// so the enabled states match the data again.
void TvlNavigatorControlButtons::DoButtonClick(int AButtonIndex)
{
    if (IvlNavigator* data = control()) {
        const bool confirmed =
            AButtonIndex != NBDI_DELETE || !ConfirmDelete() ||
            MessageDlg(GetResourceString(vlNavigator_DeleteRecordQuestion), mtConfirmation,
                       TMsgDlgButtons{mbOK, mbCancel}) == mrOk;
        if (confirmed)
            data->DoAction(AButtonIndex);
    }
    if (Navigator() != nullptr)
        Navigator()->RefreshNavigator();
}

void TvlNavigatorControlButtons::ReleaseBookmark()
{
    IvlNavigator* data = control();
    if (data != nullptr && data->IsBookmarkAvailable())
        data->ClearBookmark();
}

// ---- TvlNavigatorViewInfo -----------------------------------------------------------------

TvlNavigatorViewInfo::TvlNavigatorViewInfo(IvlNavigatorOwner* ANavigator, bool AIsInplace)
    : FNavigator(ANavigator), FIsInplace(AIsInplace), FPressTimer(std::make_unique<TvlTimer>(nullptr)),
      FHintTimer(std::make_unique<TvlTimer>(nullptr))
{
    // Both timers start switched off and are armed by mouse events. The hint interval is fixed, so
    // it is set once here; the press interval changes during a press and is set again on each one.
    FPressTimer->SetEnabled(false);
    FPressTimer->SetOnTimer(TNotifyEvent(this, &TvlNavigatorViewInfo::ButtonPressTimerHandler));
    FHintTimer->SetEnabled(false);
    FHintTimer->SetInterval(hintInterval);
    FHintTimer->SetOnTimer(TNotifyEvent(this, &TvlNavigatorViewInfo::HintTimerHandler));
}

TvlNavigatorViewInfo::~TvlNavigatorViewInfo()
{
    // The timers go first, so no tick can reach a hint window or canvas that is already gone.
    FPressTimer.reset();
    FHintTimer.reset();
    FHintWindow.reset();
    FCanvas.reset();
}

// Falls back to the standard painter when there is no look and feel or it has no painter for
// buttons, so callers use the result unchecked.
TvlLookAndFeelPainterClass TvlNavigatorViewInfo::painter() const
{
    const TvlLookAndFeel* look = FNavigator->GetNavigatorLookAndFeel();
    TvlLookAndFeelPainterClass p = look != nullptr ? look->GetAvailablePainterForType(totButton) : nullptr;
    return p != nullptr ? p : GetLookAndFeelPainterClass(lfStandard);
}

TShiftState TvlNavigatorViewInfo::GetShiftState() const
{
    return InternalGetShiftState();
}

// Finds the layout entry of a button. Hidden buttons have none, so the result is null for them as
// well as for a null argument.
TvlNavigatorButtonViewInfo* TvlNavigatorViewInfo::viewInfoOf(const TvlNavigatorButton* AButton) const
{
    for (const auto& v : FButtons)
        if (v->Button == AButton)
            return v.get();
    return nullptr;
}

// Uses the borders of the middle button in a group of three for every position, so equal glyphs
// give equal sizes. AFlag decides whether the glyph counts towards the height. With a 12 by 11
// glyph and borders of 2 on each side, the width is 12+2+2+1 = 17 and the height 16 with the flag
// or 5 without it.
TSize TvlNavigatorViewInfo::GetButtonSize(int APosition, bool AFlag) const
{
    const TSize glyph = Items(APosition)->Button->GetImageSize();
    TRect borders;
    painter()->GetButtonGroupBorders(3, 1, borders);
    const int w = glyph.cx + borders.Left + borders.Right + 1;
    const int h = (AFlag ? glyph.cy : 0) + borders.Top + borders.Bottom + 1;
    return TSize{w, h};
}

// Lays the visible buttons out from left to right and returns through AWidth and AHeight the size
// the strip needs. Height only grows; width grows to the sum of the buttons or is trimmed to an
// even share. It leaves FIsDirty set, because Enabled and Hint are filled in by Calculate.
void TvlNavigatorViewInfo::CalculateBounds(int& AWidth, int& AHeight, bool AFlag)
{
    FBounds = FNavigator->GetNavigatorBounds();
    FIsDirty = true;
    // Remembers the hot and pressed state by button, not by entry: the entries are reused by
    // position and can be destroyed by the resize below. The state is then restored on the entry
    // that now holds the button, or dropped if that button became hidden.
    TvlNavigatorButton* hot = FHotButton != nullptr ? FHotButton->Button : nullptr;
    TvlNavigatorButton* pressed = FPressedButton != nullptr ? FPressedButton->Button : nullptr;
    FHotButton = nullptr;
    FPressedButton = nullptr;

    TvlCustomNavigatorButtons* buttons = FNavigator->GetNavigatorButtons();
    std::vector<TvlNavigatorButton*> visible;
    for (int i = 0; i < buttons->ButtonCount(); ++i)
        if (buttons->Buttons(i)->Visible())
            visible.push_back(buttons->Buttons(i));
    FButtons.resize(visible.size());
    int sum = 0, height = 0;
    for (size_t k = 0; k < visible.size(); ++k) {
        if (FButtons[k] == nullptr)
            FButtons[k] = std::make_unique<TvlNavigatorButtonViewInfo>(visible[k]);
        FButtons[k]->Button = visible[k];
        if (visible[k] == hot)
            FHotButton = FButtons[k].get();
        if (visible[k] == pressed)
            FPressedButton = FButtons[k].get();
        const TSize size = GetButtonSize(int(k), AFlag);
        sum += size.cx;
        height = std::max(height, size.cy);
    }
    AHeight = std::max(AHeight, height);
    int extra = 0;
    const int count = int(visible.size());
    if (AWidth < sum)
        AWidth = sum;
    else if (count > 0) {
        // Spare width is shared equally and the remainder is cut off. With three buttons, a sum of
        // 100 and a width of 110, extra is 3 and the width becomes 109.
        extra = (AWidth - sum) / count;
        AWidth = sum + extra * count;
    }
    int x = FBounds.Left;
    for (int k = 0; k < count; ++k) {
        // The flag affects just the height, so false here gives the same widths that were summed
        // above.
        const int w = GetButtonSize(k, false).cx + extra;
        FButtons[size_t(k)]->Bounds = Bounds(x, FBounds.Top, w, AHeight);
        x += w;
    }
}

void TvlNavigatorViewInfo::Calculate()
{
    const TRect r = FNavigator->GetNavigatorBounds();
    // The adjusted size is discarded here; buttons that need more room than the bounds simply
    // extend past them.
    int w = r.Width(), h = r.Height();
    CalculateBounds(w, h, false);
    for (const auto& v : FButtons) {
        v->Enabled = v->Button->IsEnabled();
        v->Hint = v->Button->GetHint();
    }
    FIsDirty = false;
}

// Disabled wins over everything. A button looks pressed only while the pointer is also over it, so
// dragging off a held button shows it as normal and dragging back shows it pressed again.
TvlButtonState TvlNavigatorViewInfo::GetButtonState(const TvlNavigatorButtonViewInfo* AButton) const
{
    if (!AButton->Enabled)
        return vlbsDisabled;
    if (AButton == FPressedButton && AButton == FHotButton)
        return vlbsPressed;
    if (AButton == FHotButton)
        return vlbsHot;
    return vlbsNormal;
}

// Also returns disabled buttons, so callers that react to a press check the state themselves.
TvlNavigatorButtonViewInfo* TvlNavigatorViewInfo::GetButtonAt(int X, int Y) const
{
    for (const auto& v : FButtons)
        if (PtInRect(v->Bounds, Point(X, Y)))
            return v.get();
    return nullptr;
}

// A focused button that was hidden loses the focus here. With none set, the first visible button
// stands in, and the result is null when no button is visible.
TvlNavigatorButtonViewInfo* TvlNavigatorViewInfo::GetFocusedButtonViewInfo()
{
    if (FFocusedButton != nullptr && !FFocusedButton->Visible())
        FFocusedButton = nullptr;
    TvlNavigatorButtonViewInfo* v = viewInfoOf(FFocusedButton);
    if (v == nullptr && !FButtons.empty())
        v = FButtons.front().get();
    return v;
}

void TvlNavigatorViewInfo::setFocusedButton(TvlNavigatorButton* AButton)
{
    TvlNavigatorButtonViewInfo* old = GetFocusedButtonViewInfo();
    FFocusedButton = AButton;
    if (old != nullptr)
        invalidateButton(old);
    if (TvlNavigatorButtonViewInfo* v = viewInfoOf(AButton))
        invalidateButton(v);
}

// Accepts null and a control without a window, so callers need not check either.
void TvlNavigatorViewInfo::invalidateButton(const TvlNavigatorButtonViewInfo* AButton)
{
    TWinControl* c = FNavigator->GetNavigatorControl();
    if (AButton != nullptr && c != nullptr && c->HandleAllocated())
        InvalidateWindowRect(c->Handle(), AButton->Bounds, false);
}

void TvlNavigatorViewInfo::Paint()
{
    TCanvas* target = FNavigator->GetNavigatorCanvas();
    if (target == nullptr)
        return;
    // The wrapper is kept between paints and made again when the navigator hands out another
    // canvas.
    if (FCanvas == nullptr || FCanvas->Canvas() != target)
        FCanvas = std::make_unique<TvlCanvas>(target);
    if (FIsDirty)
        Calculate();
    for (int k = 0; k < Count(); ++k)
        paintButton(k);
    TWinControl* c = FNavigator->GetNavigatorControl();
    const bool designing = c != nullptr && c->ComponentState().Contains(csDesigning);
    const bool enabled = c != nullptr && c->Enabled();
    const TRect bounds = FNavigator->GetNavigatorBounds();
    // Drawn after the buttons. FSelected is kept up to date by updateSelection.
    painter()->DrawNavigatorBorder(FCanvas.get(), bounds, FSelected || (!FIsInplace && designing && enabled),
                                   FIsInplace && enabled);
    // Takes the strip out of the clip region, so later drawing on the same canvas does not cover
    // it.
    if (FIsInplace)
        FCanvas->ExcludeClipRect(bounds);
}

// Draws the button into an off-screen bitmap and copies it over in one step, which avoids flicker.
// The glyph is centred inside the borders: 12 pixels wide in a content area of 20 starting at 100,
// it begins at 104.
void TvlNavigatorViewInfo::paintButton(int APosition)
{
    TvlNavigatorButtonViewInfo* v = Items(APosition);
    if (!FCanvas->RectVisible(v->Bounds))
        return;
    const TvlButtonState state = GetButtonState(v);
    const TvlLookAndFeelPainterClass p = painter();
    const int count = Count();
    TRect r;
    p->AdjustGroupButtonDisplayRect(v->Bounds, count, APosition, r);
    TRect content = r;
    TRect borders;
    p->GetButtonGroupBorders(count, APosition, borders);
    DeflateRectByMargins(content, borders);
    const TSize glyph = v->Button->GetImageSize();
    TRect g = Bounds(content.Left + (content.Width() - glyph.cx) / 2, content.Top + (content.Height() - glyph.cy) / 2,
                     glyph.cx, glyph.cy);
    // The shift by one pixel makes the glyph sink in with the pressed button; the focus rectangle
    // follows, as it is derived from g.
    if (state == vlbsPressed)
        OffsetRect(g, 1, 1);
    if (r.IsEmpty())
        return;
    TvlBitmap bitmap(r, pf32bit);
    TvlCanvas* bc = bitmap.vlCanvas();
    // The parent's background goes in first, for painters that leave parts of the button
    // uncovered.
    if (TWinControl* c = FNavigator->GetNavigatorControl())
        DrawTransparentControlBackground(c, bc, r);
    p->DrawButtonInGroup(bc, bitmap.GetClientRect(), state, count, APosition, clWindow);
    const bool user = v->Button->IsUserImageUsed();
    TImageList* images = user ? FNavigator->GetNavigatorButtons()->Images() : GetNavigatorDefaultGlyphs();
    // A user image is chosen by ImageIndex, a default one by the button's index, so the default
    // strip has to be in button order. The bitmap starts at r, hence the subtraction of its
    // corner.
    if (images != nullptr)
        p->DrawNavigatorGlyph(bc, images, user ? v->Button->ImageIndex() : v->Button->Index(), v->Button->Index(),
                              Point(g.Left - r.Left, g.Top - r.Top), state != vlbsDisabled, user);
    BitBltRect(FCanvas->Handle(), bc->Handle(), r, SRCCOPY, Point(0, 0));
    // Drawn straight on the canvas after the copy, which would otherwise overwrite it.
    if (FNavigator->GetNavigatorTabStop() && FNavigator->GetNavigatorFocused() && GetFocusedButtonViewInfo() == v) {
        TRect f = g;
        InflateRect(f, 1, 1);
        FCanvas->DrawFocusRect(f);
    }
    // Keeps the border, which Paint draws after the buttons, from painting over this one.
    if (p == TvlWinXPLookAndFeelPainter::Instance())
        FCanvas->ExcludeClipRect(v->Bounds);
}

// Hides any hint and, on an enabled button, records the press, moves the focus there and arms the
// repeat timer. The action itself waits for MouseUp or a repeat tick.
void TvlNavigatorViewInfo::MouseDown(int X, int Y)
{
    FHintTimer->SetEnabled(false);
    UpdateHint(false);
    TvlNavigatorButtonViewInfo* v = GetButtonAt(X, Y);
    if (v != nullptr && GetButtonState(v) != vlbsDisabled) {
        FPressTimer->SetEnabled(false);
        FPressTimer->SetInterval(firstPressInterval);
        FPressTimer->SetEnabled(true);
        FPressedButton = v;
        setFocusedButton(v->Button);
        invalidateButton(v);
    }
    updateSelection();
}

void TvlNavigatorViewInfo::MouseMove(int X, int Y)
{
    TvlNavigatorButtonViewInfo* v = GetButtonAt(X, Y);
    if (v != FHotButton) {
        // Checked before FHotButton changes, since the state depends on it. Disabled buttons look
        // the same hot or not, so they are not redrawn.
        if (FHotButton != nullptr && GetButtonState(FHotButton) != vlbsDisabled)
            invalidateButton(FHotButton);
        FHotButton = v;
        if (v != nullptr && GetButtonState(v) != vlbsDisabled)
            invalidateButton(v);
        // With a hint already open, the next button's hint appears at once; otherwise switching
        // the timer off and on restarts the full delay.
        if (FHintShowing)
            UpdateHint(true);
        else {
            FHintTimer->SetEnabled(false);
            FHintTimer->SetEnabled(true);
        }
    }
    // Off the buttons this also stops the hint timer that may just have been restarted.
    if (FHotButton == nullptr)
        UpdateHint(false);
    updateSelection();
}

// Ends the press and clicks if the pointer is still on the same enabled button. FPressedButton is
// cleared before the redraw, so the button is no longer shown as pressed.
void TvlNavigatorViewInfo::MouseUp(int X, int Y)
{
    FPressTimer->SetEnabled(false);
    TvlNavigatorButtonViewInfo* pressed = FPressedButton;
    FPressedButton = nullptr;
    invalidateButton(pressed);
    FHintTimer->SetEnabled(true);
    updateSelection();
    // The click comes last because its handlers may lay the buttons out again, after which the
    // entry in pressed may be gone.
    if (pressed != nullptr && PtInRect(pressed->Bounds, Point(X, Y)) && pressed->Enabled)
        pressed->Button->Click();
}

// Repeats Prior and Next while the button is held with the pointer on it; others wait for the
// release. Held for 650 milliseconds, Next clicks at about 400, 500 and 600, and releasing it on
// the button clicks once more.
void TvlNavigatorViewInfo::ButtonPressTimerHandler(TObject*)
{
    // The release did not arrive here, for instance because a dialog took it. Ending the press at
    // (-1, -1), outside a strip laid out from non-negative coordinates, cancels it without a
    // click.
    if (!GetShiftState().Contains(ssLeft)) {
        FPressTimer->SetEnabled(false);
        MouseUp(-1, -1);
        return;
    }
    FPressTimer->SetInterval(pressRepeatInterval);
    TvlNavigatorButtonViewInfo* v = FPressedButton;
    if (v != nullptr && v == FHotButton && v->Enabled &&
        (v->Button->Index() == NBDI_PRIOR || v->Button->Index() == NBDI_NEXT)) {
        try {
            v->Button->Click();
        } catch (...) {
            // Stops the repeat before passing the error on, or the next tick would raise it again.
            FPressTimer->SetEnabled(false);
            throw;
        }
    }
}

void TvlNavigatorViewInfo::HintTimerHandler(TObject*)
{
    UpdateHint(true);
}

// Closes the current hint and stops the timer first, whatever AShow says, so both showing and
// hiding start from the same state. A new window is made only if there is a hot button with hint
// text and the control allows hints and hot tracking.
void TvlNavigatorViewInfo::UpdateHint(bool AShow)
{
    if (FHintWindow != nullptr)
        FHintWindow->ReleaseHandle();
    FHintWindow.reset();
    FHintTimer->SetEnabled(false);
    FHintShowing = false;
    const String text = FHotButton != nullptr ? GetShortHint(FHotButton->Hint) : String();
    TWinControl* c = FNavigator->GetNavigatorControl();
    if (!AShow || !FNavigator->GetNavigatorShowHint() || text.isEmpty() || c == nullptr || !CanHotTrackControl(c))
        return;
    FHintWindow = std::make_unique<THintWindow>(nullptr);
    TRect r = FHintWindow->CalcHintRect(Screen->Width(), text, nullptr);
    TPoint p;
    InternalGetCursorPos(p);
    // Places the hint one cursor height below the pointer position, so the cursor does not cover
    // it.
    OffsetRect(r, p.X, p.Y + GetCursorSize().cy);
    FHintWindow->SetColor(Application != nullptr ? Application->HintColor() : clInfoBk);
    FHintWindow->ActivateHint(r, text);
    FHintShowing = true;
}

// Tracks whether the strip's border is drawn as selected: a button is hot or pressed, or the
// navigator has focus. It matters just for painters with hot tracking, and only a change causes a
// redraw.
void TvlNavigatorViewInfo::updateSelection()
{
    if (!painter()->IsButtonHotTrack())
        return;
    const bool selected = FHotButton != nullptr || FPressedButton != nullptr || FNavigator->GetNavigatorFocused();
    TWinControl* c = FNavigator->GetNavigatorControl();
    if (selected == FSelected || c == nullptr || !c->HandleAllocated())
        return;
    FSelected = selected;
    const TRect b = FNavigator->GetNavigatorBounds();
    TRect inner = b;
    InflateRect(inner, -1, -1);
    InternalInvalidate(c->Handle(), b, inner, false);
}

// Refreshes the enabled states without a new layout, since they do not affect sizes, and redraws
// just the buttons that changed. Hints are left as Calculate set them.
void TvlNavigatorViewInfo::UpdateButtonsEnabled()
{
    for (const auto& v : FButtons) {
        const bool enabled = v->Button->IsEnabled();
        if (v->Enabled != enabled) {
            v->Enabled = enabled;
            invalidateButton(v.get());
        }
    }
}

void AddvlNavigatorUnit(TStartupList& AList)
{
    // Starting the unit allows the glyph list to be built again; stopping it releases the list and
    // then blocks rebuilding.
    AList.Add(String::fromLatin1("vlNavigator"), [] { defaultGlyphsFinalized() = false; },
              [] {
                  defaultGlyphsHolder().reset();
                  defaultGlyphsFinalized() = true;
              });
}
