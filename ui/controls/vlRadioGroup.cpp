// vlRadioGroup.cpp - the radio group's value to item mapping, its child
// radio buttons and the painting of its buttons in a cell.
#include "ui/controls/vlRadioGroup.h"

#include <algorithm>

#include "platform/controls/Menus.h"
#include "platform/graphics/Bitmap.h"
#include "platform/controls/Messages.h"
#include "platform/rtl/Startup.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlEditPaintUtils.h"
#include "ui/editors/vlImageComboBox.h"
#include "ui/foundation/vlGraphics.h"

// ---- items ---------------------------------------------------------------------------------

const TClassInfo* TvlRadioGroupItem::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlRadioGroupItem::StaticClassInfo()
{
    using C = TvlRadioGroupItem;
    // Built on the first call and kept until the program ends, so every call returns the same
    // address. The unit's registration further down passes such addresses to enter and to remove a
    // class.
    static const TClassInfo info = TClassInfoBuilder<C>("TvlRadioGroupItem", &TvlButtonGroupItem::StaticClassInfo())
                                       .Var("Value", &C::Value, &C::SetValue, Null())
                                       .Build();
    return info;
}

// Takes the value only from another radio group item; a source of another class, or null, fails
// the cast and goes to the base alone.
void TvlRadioGroupItem::Assign(const TPersistent* Source)
{
    if (const auto* item = dynamic_cast<const TvlRadioGroupItem*>(Source))
        SetValue(item->Value());
    TvlButtonGroupItem::Assign(Source);
}

void TvlRadioGroupItem::SetValue(const Variant& Value)
{
    if (InternalVarEqualsExact(Value, FValue))
        return;
    FValue = Value;
    // Comes after the store, so whoever reacts to the notice already reads the new value. An equal
    // value has returned above and sends no notice.
    Changed(false);
}

// ---- properties --------------------------------------------------------------------------------

TvlCustomRadioGroupProperties::TvlCustomRadioGroupProperties(TPersistent* AOwner)
    : TvlCustomButtonGroupProperties(AOwner),
      FDefaultCaption(GetResourceString(vlEditConsts::vlSRadioGroupDefaultCaption))
{
}

// The method is const but the collection needs an owner it may change, hence the const_cast.
// Creating the collection with this item class is what makes the static_casts in
// TvlRadioGroupItems::Items and Add valid.
std::unique_ptr<TvlButtonGroupItems> TvlCustomRadioGroupProperties::CreateItems() const
{
    return std::make_unique<TvlRadioGroupItems>(const_cast<TvlCustomRadioGroupProperties*>(this),
                                                ItemClassOf<TvlRadioGroupItem>());
}

void TvlCustomRadioGroupProperties::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomRadioGroupProperties*>(Source);
    if (source == nullptr) {
        TvlCustomButtonGroupProperties::Assign(Source);
        return;
    }
    // Holds the three setters and the base copy together as one update. EndUpdate has to run on
    // the exception path as well, or the properties would stay locked.
    BeginUpdate();
    try {
        TvlCustomButtonGroupProperties::Assign(Source);
        SetDefaultCaption(source->DefaultCaption());
        SetDefaultValue(source->DefaultValue());
        SetWordWrap(source->WordWrap());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TvlCustomRadioGroupProperties::SetDefaultCaption(const String& Value)
{
    if (Value == FDefaultCaption)
        return;
    FDefaultCaption = Value;
    Changed();
}

bool TvlCustomRadioGroupProperties::IsDefaultCaptionStored() const
{
    // Compares with the resource text instead of keeping a flag, so a caption set back to the
    // default text counts as default again.
    return FDefaultCaption != GetResourceString(vlEditConsts::vlSRadioGroupDefaultCaption);
}

void TvlCustomRadioGroupProperties::SetDefaultValue(const Variant& Value)
{
    if (InternalVarEqualsExact(Value, FDefaultValue))
        return;
    FDefaultValue = Value;
    Changed();
}

// Looks items up in order and the first match wins. With item 0 captioned "A" without a Value and
// item 1 captioned "B" with Value 2, "A" gives 0, 2 gives 1, and "B" gives -1, because a caption
// counts only where the Value is null.
int TvlCustomRadioGroupProperties::GetItemIndexOfValue(const Variant& AEditValue) const
{
    const TvlRadioGroupItems* items = Items();
    for (int i = 0; i < items->Count(); ++i) {
        const TvlRadioGroupItem* item = items->Items(i);
        if (VarIsNull(item->Value())) {
            String text;
            try {
                text = VarToStr(AEditValue);
            } catch (const std::exception&) {
                // An edit value that has no text form cannot equal a caption, but a later item may
                // still match by its Value, so the search goes on.
                continue;
            }
            if (item->Caption() == text)
                return i;
        } else {
            try {
                if (VarEqualsExact(item->Value(), AEditValue))
                    return i;
            } catch (const std::exception&) {
                // A value that does not compare (a text against a number)
                // is simply another value.
            }
        }
    }
    return -1;
}

Variant TvlCustomRadioGroupProperties::GetValueOfItemIndex(int AIndex) const
{
    // Any index outside the items gives the default value, not just -1: with three items, 3 does
    // so too.
    if (AIndex < 0 || AIndex >= Items()->Count())
        return FDefaultValue;
    const TvlRadioGroupItem* item = Items()->Items(AIndex);
    // The reverse of GetItemIndexOfValue, which uses the same caption rule. The round trip is
    // exact only while the values differ: if items 0 and 2 both hold 1, index 2 gives 1 and 1
    // leads back to index 0.
    return VarIsNull(item->Value()) ? Variant(item->Caption()) : item->Value();
}

void TvlCustomRadioGroupProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool) const
{
    // The display value is an item index, not a text; -1 stands for no match. The group's
    // PrepareEditValue reads it back as an integer.
    DisplayValue = GetItemIndexOfValue(AEditValue);
}

bool TvlCustomRadioGroupProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) const
{
    // Values are the same when they pick the same item. Two different values that match no item
    // both give -1 and so compare as equal, as both show the default caption.
    return GetItemIndexOfValue(AEditValue1) == GetItemIndexOfValue(AEditValue2);
}

String TvlCustomRadioGroupProperties::GetDisplayText(const Variant& AEditValue, bool, bool) const
{
    const int index = GetItemIndexOfValue(AEditValue);
    return index < 0 ? FDefaultCaption : Items()->Items(index)->Caption();
}

uint32_t TvlCustomRadioGroupProperties::GetSupportedOperations() const
{
    return TvlCustomButtonGroupProperties::GetSupportedOperations() | 0x210;
}

int TvlCustomRadioGroupProperties::GetColumnCount() const
{
    // The outer max covers the empty group: 4 columns with 2 items give 2, and 4 columns with no
    // items give min 0, raised to 1, so the layout has at least one column.
    return std::max(1, std::min(Columns(), Items()->Count()));
}

TvlCustomEditClass TvlCustomRadioGroupProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlRadioGroup>(AOwner, AIsInplace);
    };
}

std::unique_ptr<TvlCustomEditViewInfo> TvlCustomRadioGroupProperties::CreateViewInfo() const
{
    // The shared glyphs of the looks.
    GetRadioButtonImageList();
    // The view data casts the view info it is given to this class without a check, so
    // CreateViewInfo and CreateViewData must be changed as a pair.
    auto info = std::make_unique<TvlCustomRadioGroupViewInfo>();
    info->Properties = this;
    return info;
}

std::unique_ptr<TvlCustomEditViewData> TvlCustomRadioGroupProperties::CreateViewData(TvlCustomEditStyle* AStyle,
                                                                                     bool AIsInplace,
                                                                                     bool APreviewMode) const
{
    auto data = std::make_unique<TvlCustomRadioGroupViewData>(this, AStyle, AIsInplace);
    // Read later by EditValueToDrawValue, which then ignores the edit value, so it has to be set
    // before the view data is used.
    data->PreviewMode = APreviewMode;
    return data;
}

// Creates an object of exactly this class. A descendant needs its own override, as
// TvlRadioGroupProperties has, or it would be given an instance of its base.
std::unique_ptr<TvlCustomEditProperties> TvlCustomRadioGroupProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomRadioGroupProperties>(AOwner);
}

const TClassInfo* TvlCustomRadioGroupProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomRadioGroupProperties::StaticClassInfo()
{
    // The parent named here is TvlCustomEditProperties, so the button group class does not appear
    // in this chain; the derived class lists entries such as Columns and ReadOnly itself.
    static const TClassInfo info = TClassInfoBuilder<TvlCustomRadioGroupProperties>(
                                       "TvlCustomRadioGroupProperties", &TvlCustomEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

const TClassInfo* TvlRadioGroupProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlRadioGroupProperties::StaticClassInfo()
{
    using C = TvlRadioGroupProperties;
    // Order matters: a Stored condition follows the entry it belongs to, here DefaultCaption and
    // ReadOnly. Items has a getter only, since the collection is filled in place and not replaced.
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlRadioGroupProperties", &TvlCustomRadioGroupProperties::StaticClassInfo())
            .Object("AssignedValues", &C::AssignedValues, &C::SetAssignedValues)
            .Int("ClearKey", &C::ClearKey, &C::SetClearKey, TShortCut(0))
            .Int("Columns", &C::Columns, &C::SetColumns)
            .Str("DefaultCaption", &C::DefaultCaption, &C::SetDefaultCaption)
            .Stored(&C::IsDefaultCaptionStored)
            .Var("DefaultValue", &C::DefaultValue, &C::SetDefaultValue, Null())
            .Bool("ImmediatePost", &C::ImmediatePost, &C::SetImmediatePost, false)
            .Collection("Items", &C::Items)
            .Bool("ReadOnly", &C::ReadOnly, &C::SetReadOnly)
            .Stored([](const C& p) { return p.IsReadOnlyStored(); })
            .Bool("WordWrap", &C::WordWrap, &C::SetWordWrap)
            .Build();
    return info;
}

const TClassInfo& TvlRadioGroup::StaticClassInfo()
{
    using C = TvlRadioGroup;
    // While a form is being loaded, the ItemIndex setter only records the number in
    // FStoredItemIndex; Loaded applies it afterwards, so it may arrive before the items do.
    static const TClassInfo info = TClassInfoBuilder<C>("TvlRadioGroup", &TvlCustomGroupBox::StaticClassInfo())
                                       .Object("Properties", &C::Properties, &C::SetProperties)
                                       .Int("ItemIndex", &C::ItemIndex, &C::SetItemIndex, -1)
                                       .Build();
    return info;
}

std::unique_ptr<TvlCustomEditProperties> TvlRadioGroupProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlRadioGroupProperties>(AOwner);
}

// ---- view data and view info ------------------------------------------------------------------

void TvlCustomRadioGroupViewData::Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos,
                                            TvlMouseButton AButton, TShiftState AShift,
                                            TvlCustomEditViewInfo* AViewInfo, bool AIsMouseEvent)
{
    auto* vi = static_cast<TvlCustomRadioGroupViewInfo*>(AViewInfo);
    // Set ahead of the base calculation so that it is in place for the layout; DrawButtonCaption
    // later reads it to choose the side of the glyph the text goes on.
    vi->ButtonAlignment = taRightJustify;
    TvlButtonGroupViewData::Calculate(ACanvas, ABounds, AMousePos, AButton, AShift, AViewInfo, AIsMouseEvent);
    Style()->LookAndFeel()->GetAvailablePainterForType(totButton)->RadioButtonSize(vi->GlyphSize);
    vi->SetBackgroundColor(Style()->GetVisibleColor());
    // With an edit behind the view, the checked item comes from its value. Without one,
    // CheckedItemIndex keeps what it had until EditValueToDrawValue is called with a value.
    if (Edit != nullptr)
        EditValueToDrawValue(Edit->EditValue(), vi);
}

void TvlCustomRadioGroupViewData::EditValueToDrawValue(const Variant& AEditValue,
                                                       TvlCustomEditViewInfo* AViewInfo) const
{
    auto* vi = static_cast<TvlCustomRadioGroupViewInfo*>(AViewInfo);
    // A preview has no meaningful value, so it shows the first item as checked.
    vi->CheckedItemIndex = PreviewMode ? 0 : Properties()->GetItemIndexOfValue(AEditValue);
    // The flag is only ever added here; a view info that already carries it keeps it.
    if ((PaintOptions & vlepoAutoHeight) != 0)
        vi->PaintOptions |= vlepoAutoHeight;
}

void TvlCustomRadioGroupViewData::GetButtonMetrics(bool AWithCanvas, TvlButtonGroupMetrics& AMetrics) const
{
    const bool native = IsButtonNativeStyle(Style()->LookAndFeel());
    AMetrics.Indent = IsInplace ? 1 : 6;
    AMetrics.LayoutWidthCorrection = IsInplace ? -2 : -6;
    AMetrics.ColumnSpacing = 0;
    // Without a canvas only the three numbers above are filled in. The glyph size, text gap and
    // the remaining fields stay as the caller had them, so a caller that needs those must pass
    // true.
    if (!AWithCanvas)
        return;
    Style()->LookAndFeel()->GetAvailablePainterForType(totButton)->RadioButtonSize(AMetrics.GlyphSize);
    AMetrics.TextGap = native ? 1 : 3;
    AMetrics.MeasuringWidthCorrection = IsInplace ? -5 : -6;
    AMetrics.ColumnExtra = native ? 5 : 7;
    AMetrics.TotalExtra = IsInplace ? 1 : 6;
}

void TvlCustomRadioGroupViewInfo::DrawButtonGlyph(TvlCanvas* ACanvas, int AIndex, const TRect& AGlyphRect)
{
    const TvlGroupBoxButtonViewInfo* b = GroupButton(AIndex);
    ACanvas->SaveClipRegion();
    // Keeps a glyph larger than its button, as in a narrow cell, from painting over its
    // neighbours. The saved clip region must be restored at the end, or later drawing would stay
    // cut to this button.
    ACanvas->IntersectClipRect(b->Bounds);
    // The two state enums are mapped by name instead of cast, so their numeric values need not
    // agree. Normal is the starting value and covers the last case.
    TvlButtonState state = vlbsNormal;
    switch (b->Data.State) {
    case bdsDisabled: state = vlbsDisabled; break;
    case bdsPressed: state = vlbsPressed; break;
    case bdsHot: state = vlbsHot; break;
    case bdsNormal: break;
    }
    // The view's own painter comes first; without one, the painter is chosen from the style of
    // this button.
    const TvlCustomLookAndFeelPainter* painter =
        Painter != nullptr ? Painter : GetPainterClass(false, LookAndFeelKindOfButtonStyle(b->Data.Style));
    // A CheckedItemIndex of -1 equals no button index, so nothing is drawn checked. The false is
    // the focus argument: PaintWithSkin passes Focused() in the same place. A transparent view
    // passes clDefault in place of a colour.
    painter->DrawRadioButton(ACanvas, AGlyphRect.Left, AGlyphRect.Top, state, AIndex == CheckedItemIndex, false,
                             IsBackgroundTransparent() ? clDefault : BackgroundColor(), IsDesigning);
    ACanvas->RestoreClipRegion();
}

void TvlCustomRadioGroupViewInfo::DrawButtonCaption(TvlCanvas* ACanvas, int AIndex, const TRect& AGlyphRect)
{
    const TvlGroupBoxButtonViewInfo* b = GroupButton(AIndex);
    if (Font != nullptr)
        ACanvas->SetFont(Font);
    // Has to follow SetFont, because the assigned font brings its own colour with it.
    ACanvas->Font()->SetColor(TextColor);
    TRect r = b->Bounds;
    if (ButtonAlignment == taRightJustify)
        r.Left = AGlyphRect.Right;
    else
        r.Right = AGlyphRect.Left;
    // Margins are left, top, right, bottom, and negative ones enlarge the rectangle. For bounds
    // 0,0,100,20 with the glyph ending at 16, the native case gives 19,-1,100,21 and the other
    // 21,0,99,20.
    const TRect m = b->Data.NativeStyle ? TRect{3, -1, 0, -1} : TRect{5, 0, 1, 0};
    r = TRect{r.Left + m.Left, r.Top + m.Top, r.Right - m.Right, r.Bottom - m.Bottom};
    // A clear brush lets the text be drawn without filling the background behind it. Afterwards
    // the brush is set to solid, whatever style it had before.
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->DrawText(b->Data.Caption, r, int(DrawTextFlags), true);
    ACanvas->Brush()->SetStyle(bsSolid);
}

bool TvlCustomRadioGroupViewInfo::IsButtonGlyphTransparent(int AIndex) const
{
    return IsBackgroundTransparent() || GroupButton(AIndex)->Data.BackgroundPartiallyTransparent;
}

// ---- child button ----------------------------------------------------------------------------------

TvlCustomRadioGroupButton::TvlCustomRadioGroupButton(TvlCustomRadioGroup* AGroup)
    : TvlRadioButton(AGroup), FGroup(AGroup)
{
    // The button enters itself in the group's list, so whoever creates it must not add it again.
    // Creation order sets the position, and the group treats that position as the item index.
    AGroup->FButtons.push_back(this);
    LookAndFeel()->SetMasterLookAndFeel(AGroup->Style()->LookAndFeel());
}

TvlCustomRadioGroupButton::~TvlCustomRadioGroupButton()
{
    // The group and its list must still exist when a button is destroyed. Deleting buttons also
    // shrinks the list, so a loop that does so cannot simply walk it forwards.
    std::erase(FGroup->FButtons, static_cast<TWinControl*>(this));
}

// These three answers come from the group each time and are not stored, so the buttons cannot
// drift apart from it or from each other.
bool TvlCustomRadioGroupButton::IsInplace() const { return FGroup->IsInplace(); }
bool TvlCustomRadioGroupButton::IsNativeStyle() const { return FGroup->IsButtonNativeStyle(); }
bool TvlCustomRadioGroupButton::IsTransparent() const { return FGroup->IsTransparent(); }

void TvlCustomRadioGroupButton::SetChecked(bool Value)
{
    if (Value == Checked())
        return;
    // Holds back the Click that the base would fire for the change; the group hears of the check
    // through ButtonChecked instead. The count is lowered before that call, so handlers run from
    // it find clicks enabled again.
    ++FClicksDisabled;
    try {
        TvlRadioButton::SetChecked(Value);
    } catch (...) {
        --FClicksDisabled;
        throw;
    }
    --FClicksDisabled;
    // Unchecking is never reported, so moving the choice from one button to another reaches the
    // group once, from the button that became checked.
    if (Value && !FInternalSetting)
        FGroup->ButtonChecked(this);
}

void TvlCustomRadioGroupButton::SetCheckedInternally(bool Value)
{
    // The old flag is restored instead of cleared, so a nested call does not end the outer one's
    // protection. The flag breaks the circle in which CheckButton checks a button and the button
    // would report back through ButtonChecked.
    const bool saved = FInternalSetting;
    FInternalSetting = true;
    try {
        SetChecked(Value);
    } catch (...) {
        FInternalSetting = saved;
        throw;
    }
    FInternalSetting = saved;
}

// For a button already checked the first test is enough: DoEditing is not called, and SetChecked
// then returns at once.
void TvlCustomRadioGroupButton::ButtonClicked()
{
    // A read-only group, or one whose editing is refused, keeps its choice.
    if (Checked() || (FGroup->CanModify() && FGroup->DoEditing()))
        SetChecked(true);
}

void TvlCustomRadioGroupButton::DoEnter()
{
    FGroup->ShortRefreshContainer(false);
    // Calls TvlControl directly and so steps over TvlRadioButton::DoEnter; whether entering checks
    // the button is decided below by the group's rules.
    TvlControl::DoEnter();
    // Arriving by keyboard checks the button. Arriving by mouse does not, as the click does that
    // itself, and neither does entry inside a cell. DoEditing stands last because it may start
    // editing and should be asked only when the rest allows it.
    if (!Checked() && !FGroup->IsInplace() && !FFocusingByMouse && FGroup->DoEditing())
        SetChecked(true);
}

void TvlCustomRadioGroupButton::DoExit()
{
    TvlRadioButton::DoExit();
    FGroup->ShortRefreshContainer(false);
}

void TvlCustomRadioGroupButton::Click()
{
    TvlRadioButton::Click();
    // While the group is loading or updating, a change on a button is not a user's click and is
    // not passed on.
    if (!FGroup->IsLoadingState())
        FGroup->Click();
}

void TvlCustomRadioGroupButton::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // The group moves the focus between its buttons with the arrows.
    FGroup->KeyDown(Key, Shift);
    // Key is passed by reference; zero means the group has used it, and the button must not act on
    // it a second time.
    if (Key != 0)
        TvlRadioButton::KeyDown(Key, Shift);
}

void TvlCustomRadioGroupButton::KeyPress(QChar& Key)
{
    // Backspace and space are dropped when the group may not be modified. Zeroing the key marks it
    // as used, and the early return also keeps it from the group's KeyPress.
    if ((Key == QChar(8) || Key == QLatin1Char(' ')) && !FGroup->CanModify()) {
        Key = QChar(0);
        return;
    }
    TvlRadioButton::KeyPress(Key);
    // The group sees the keys struck on its buttons as its own, once each,
    // after the button has had them.
    if (Key != QChar(0))
        FGroup->KeyPress(Key);
}

void TvlCustomRadioGroupButton::KeyUp(uint16_t& Key, TShiftState Shift)
{
    // The reverse of KeyDown: the button goes first, and the group gets the key only if it is
    // still non-zero.
    TvlRadioButton::KeyUp(Key, Shift);
    if (Key != 0)
        FGroup->KeyUp(Key, Shift);
}

void TvlCustomRadioGroupButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The focus change happens inside the base call, where DoEnter reads this flag. It must be
    // cleared on the exception path too, or a later entry by keyboard would no longer check the
    // button.
    FFocusingByMouse = true;
    try {
        TvlRadioButton::MouseDown(Button, Shift, X, Y);
    } catch (...) {
        FFocusingByMouse = false;
        throw;
    }
    FFocusingByMouse = false;
}

void TvlCustomRadioGroupButton::Paint()
{
    if (LookAndFeel()->SkinPainter() != nullptr)
        PaintWithSkin();
    else
        TvlRadioButton::Paint();
}

void TvlCustomRadioGroupButton::PaintWithSkin()
{
    const TRect client = ClientRect();
    if (client.IsEmpty())
        return;
    // Background, glyph and caption are put together off screen and copied in one step, so the
    // half-drawn stages do not show.
    const std::unique_ptr<TBitmap> bitmap = MakeBitmapOfSize(TSize{client.Width(), client.Height()}, pf32bit);
    TvlCanvas canvas(bitmap->Canvas());
    // While this is set, IsDBEditPaintCopyDrawing answers false, so the group's background is not
    // painted as a data copy. It is cleared on both paths, since a flag left behind would affect
    // the group's ordinary painting.
    FGroup->FButtonBackground = true;
    try {
        DrawTransparentControlBackground(this, &canvas, client);
    } catch (...) {
        FGroup->FButtonBackground = false;
        throw;
    }
    FGroup->FButtonBackground = false;
    // Must come before the drawing, which takes the glyph's position from ButtonRect.
    SetButtonRect(CalculateButtonRect());
    LookAndFeel()->GetAvailablePainterForType(totButton)
        ->DrawRadioButton(&canvas, ButtonRect().Left, ButtonRect().Top, ButtonState(), Checked(), Focused(), clNone,
                          IsDesigning());
    DrawCaption(&canvas, false);
    Canvas()->Draw(0, 0, bitmap.get());
}

// ---- group -------------------------------------------------------------------------------------------

bool TvlCustomRadioGroup::IsDBEditPaintCopyDrawing() const
{
    return !FButtonBackground && TvlCustomButtonGroup::IsDBEditPaintCopyDrawing();
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomRadioGroup::CreateProperties()
{
    return std::make_unique<TvlCustomRadioGroupProperties>(this);
}

std::unique_ptr<TvlCustomEditProperties> TvlRadioGroup::CreateProperties()
{
    // TvlRadioGroup::Properties casts to TvlRadioGroupProperties without a check, so the object
    // created here has to be of that class.
    return std::make_unique<TvlRadioGroupProperties>(this);
}

void TvlCustomRadioGroup::Initialize()
{
    TvlCustomButtonGroup::Initialize();
    // The group fills itself with its own buttons and does not take other controls dropped on it
    // at design time.
    FControlStyle.Exclude(csAcceptsControls);
    FControlStyle.Include(csDoubleClicks);
    FStoredItemIndex = -1;
    SetWidth(185);
    SetHeight(105);
    // The group's buttons take its place in the tab order.
    SetTabStop(false);
    UpdateButtons();
}

// In these states the buttons may not yet match the items, so ItemIndex and SetItemIndex work with
// FStoredItemIndex and button checks are not turned into edit values.
bool TvlCustomRadioGroup::IsLoadingState() const
{
    const TComponentState state = ComponentState();
    return state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csUpdating);
}

TWinControl* TvlCustomRadioGroup::CreateButton() { return new TvlCustomRadioGroupButton(this); }

int TvlCustomRadioGroup::GetCheckedIndex() const
{
    for (int i = 0; i < ButtonCount(); ++i)
        if (RadioButton(i)->Checked())
            return i;
    return -1;
}

int TvlCustomRadioGroup::ItemIndex() const
{
    // The stored index is also used at design time, so the designer shows the number that was set
    // and not what the buttons currently have checked.
    if (IsLoadingState() || ComponentState().Contains(csDesigning))
        return FStoredItemIndex;
    return GetCheckedIndex();
}

void TvlCustomRadioGroup::SetItemIndex(int Value)
{
    if (!IsLoadingState()) {
        // With three buttons 7 becomes 2 and -5 becomes -1; with no buttons both limits are -1.
        // The index is then turned into an edit value, and the button is checked from that value,
        // not from the index.
        Value = std::clamp(Value, -1, ButtonCount() - 1);
        Variant value;
        PrepareEditValue(Variant(Value), value, Focused());
        SetEditValueAndCheck(value, true, false);
    }
    // While loading, the number is kept unclamped, because the buttons it refers to may not exist
    // yet. At design time it has been clamped above.
    if (IsLoadingState() || ComponentState().Contains(csDesigning))
        FStoredItemIndex = Value;
}

void TvlCustomRadioGroup::SetGroupTabStop(bool Value)
{
    FGroupTabStop = Value;
    updateTabStops();
}

void TvlCustomRadioGroup::updateTabStops()
{
    // With nothing checked the group is left out of the tab order.
    const bool inOrder = (FGroupTabStop || IsGroupFocused()) && GetCheckedIndex() != -1;
    // Every enabled button becomes a tab stop, not just the checked one. While the focus is inside
    // the group, they stay so even if FGroupTabStop is false.
    for (TWinControl* button : FButtons)
        button->SetTabStop(inOrder && button->Enabled());
}

bool TvlCustomRadioGroup::IsGroupFocused() const
{
    if (Focused())
        return true;
    return GetFocusedButtonIndex() >= 0;
}

void TvlCustomRadioGroup::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool)
{
    // Takes the item index made by PrepareDisplayValue; -1 leads to the default value.
    AEditValue = ActiveProperties()->GetValueOfItemIndex(ADisplayValue.AsInteger());
}

void TvlCustomRadioGroup::InternalSetEditValue(const Variant& AValue, bool AValidateEditValue)
{
    SetEditValueAndCheck(AValue, AValidateEditValue, false);
}

// The common path for a new value, from code or from a button. Without AForced, only a different
// item counts as a change: with values 10, 20, 30 and item 0 checked, setting 20 checks item 1 and
// calls DoChange, and setting 20 again does neither. AForced is for a button that is already
// checked, where the comparison would find no difference.
void TvlCustomRadioGroup::SetEditValueAndCheck(const Variant& AValue, bool AValidate, bool AForced)
{
    // Holds change events until the edit value and the checked button agree, so no handler sees
    // one without the other. Each exit must release the lock.
    LockChangeEvents(true);
    try {
        TvlCustomButtonGroup::InternalSetEditValue(AValue, AValidate);
        const int index = ActiveProperties()->GetItemIndexOfValue(AValue);
        if (AForced || index != GetCheckedIndex()) {
            CheckButton(index, AForced);
            NotifyUserModification();
            DoChange();
        }
        // A value set by code leaves the edit unmodified; within the user action scope of
        // ButtonChecked the modified flag is kept.
        if (!IsUserAction())
            SetEditModified(false);
    } catch (...) {
        LockChangeEvents(false);
        throw;
    }
    LockChangeEvents(false);
    // Tab stops depend on whether something is checked, so they are worked out again after the
    // check has moved.
    updateTabStops();
    ShortRefreshContainer(false);
}

void TvlCustomRadioGroup::CheckButton(int AIndex, bool AForced)
{
    // Moves the focus only when it is already on one of the buttons. It neither takes the focus
    // from another control nor moves it off the group itself.
    auto focusIfGroupFocused = [this](int AButton) {
        if (AButton >= 0 && AButton < ButtonCount() && IsGroupFocused() && !Focused())
            FocusButton(AButton);
    };
    // The button was checked before this call, so only the focus is left to follow.
    if (AForced) {
        focusIfGroupFocused(AIndex);
        return;
    }
    // No match means unchecking the present button, and only if there is one. An index beyond the
    // buttons touches none of them, though it is still remembered below while loading or
    // designing.
    if (AIndex < 0) {
        const int checked = GetCheckedIndex();
        if (checked >= 0)
            RadioButton(checked)->SetCheckedInternally(false);
    } else if (AIndex < ButtonCount()) {
        RadioButton(AIndex)->SetCheckedInternally(true);
        focusIfGroupFocused(AIndex);
    }
    if (IsLoadingState() || ComponentState().Contains(csDesigning))
        FStoredItemIndex = AIndex;
}

void TvlCustomRadioGroup::ButtonChecked(TvlCustomRadioGroupButton* AButton)
{
    LockChangeEvents(true);
    try {
        // For the length of this block the change counts as the user's if the focus is in the
        // group; a check made by code from elsewhere does not mark the edit as modified.
        const TUserActionScope userAction(this, IsGroupFocused());
        if (!IsLoadingState()) {
            // The position in the list is the item index. The button is found because it entered
            // itself there when it was created.
            const auto at = std::find(FButtons.begin(), FButtons.end(), static_cast<TWinControl*>(AButton));
            Variant value;
            PrepareEditValue(Variant(int(at - FButtons.begin())), value, Focused());
            SetEditValueAndCheck(value, true, true);
        }
    } catch (...) {
        LockChangeEvents(false);
        throw;
    }
    LockChangeEvents(false);
    // Posting waits until the lock is released. The tests run from left to right, so validation
    // happens only for a focused group that posts at once and is able to.
    if (IsGroupFocused() && ActiveProperties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(false))
        InternalPostEditValue(true);
}

void TvlCustomRadioGroup::Loaded()
{
    // The base goes first because it ends the csLoading state; before that, SetItemIndex would
    // only store the number again.
    TvlCustomButtonGroup::Loaded();
    ApplyStoredState();
}

void TvlCustomRadioGroup::ApplyStoredState()
{
    LockChangeEvents(true);
    LockClick(true);
    try {
        // A group not bound to data starts from its default value. A stored index of -1 leads to
        // the same value, so a default value of 20 checks the item whose Value is 20 even though
        // no index was set.
        if (!DataBinding()->IsDataAware())
            StoreEditValue(ActiveProperties()->DefaultValue());
        SetItemIndex(FStoredItemIndex);
    } catch (...) {
        LockClick(false);
        LockChangeEvents(false, false);
        throw;
    }
    LockClick(false);
    LockChangeEvents(false, false);
    // Runs after both locks are released and brings captions, word wrap and tab stops in line with
    // the loaded items.
    UpdateButtons();
}

void TvlCustomRadioGroup::UpdateButtons()
{
    // Stops a nested call while the buttons are being rebuilt, and a call made before the control
    // is set up.
    if (FUpdatingButtons || !Initialized())
        return;
    // Read before the base call, which may create or remove buttons and so lose the check.
    const int previous = ItemIndex();
    TvlCustomButtonGroup::UpdateButtons();
    // Restores the earlier choice if its button still exists. With item 2 checked and the list cut
    // to two items, 2 < 2 fails and the choice is not restored.
    if (!IsLoadingState() && GetCheckedIndex() != previous && previous < ButtonCount())
        SetItemIndex(previous);
    const TvlRadioGroupItems* items = ActiveProperties()->Items();
    // Limited by both counts, since the buttons and the items can differ in number for a moment
    // while one follows the other.
    for (int i = 0; i < ButtonCount() && i < items->Count(); ++i) {
        TvlCustomRadioGroupButton* button = RadioButton(i);
        button->SetCaption(items->Items(i)->Caption());
        button->SetWordWrap(ActiveProperties()->WordWrap());
        button->Invalidate();
    }
    updateTabStops();
}

void TvlCustomRadioGroup::SynchronizeButtonsStyle()
{
    TvlCustomButtonGroup::SynchronizeButtonsStyle();
    const auto* vi = dynamic_cast<const TvlButtonGroupViewInfo*>(EditViewInfo());
    for (int i = 0; i < ButtonCount(); ++i) {
        TvlCustomRadioGroupButton* button = RadioButton(i);
        // The view info may be missing or may cover fewer buttons than exist; such buttons keep
        // the look they have, but transparency is still set on them.
        if (vi != nullptr && i < int(vi->GroupButtons.size()))
            button->LookAndFeel()->SetKind(LookAndFeelKindOfButtonStyle(vi->GroupButtons[size_t(i)]->Data.Style));
        button->SetTransparent(Transparent());
    }
}

void TvlCustomRadioGroup::SetFocus()
{
    const int checked = GetCheckedIndex();
    // Focus given to the group goes on to the checked button, so the arrows start from the present
    // choice. With none checked, or one that cannot take the focus, the base decides.
    if (checked >= 0 && RadioButton(checked)->CanFocus())
        RadioButton(checked)->SetFocus();
    else
        TvlCustomButtonGroup::SetFocus();
}

void TvlCustomRadioGroup::Dispatch(TMessage& Message)
{
    // The accelerator in the group's caption moves the focus into the group. A result of 1 tells
    // the sender that the key is handled, so the search for a matching control ends.
    if (Message.Msg == CM_DIALOGCHAR && IsAccel(QChar(char16_t(Message.WParam)), Caption()) && CanFocus()) {
        SelectFirstChild();
        Message.Result = 1;
        return;
    }
    TvlCustomButtonGroup::Dispatch(Message);
}

// ---- filter helper and unit ------------------------------------------------------------------------

const TClassInfo& TvlFilterRadioGroupHelper::HelperClass() const
{
    static const TClassInfo info{String::fromLatin1("TvlFilterRadioGroupHelper"),
                                 &TvlFilterComboBoxHelper::StaticClassInfo(), {}};
    return info;
}

const TvlFilterRadioGroupHelper* TvlFilterRadioGroupHelper::Instance()
{
    // One shared object is enough, as the helper adds no fields and its methods are const.
    // Removing it from the controller needs the same pointer that was registered.
    static const TvlFilterRadioGroupHelper instance;
    return &instance;
}

void TvlFilterRadioGroupHelper::InitializeProperties(TvlCustomEditProperties* AProperties,
                                                     const TvlCustomEditProperties* ASource, bool) const
{
    const auto* source = dynamic_cast<const TvlCustomRadioGroupProperties*>(ASource);
    if (source == nullptr)
        return;
    QStringList captions;
    // Captions go in item order, one row each, so a row number in the filter's list is also an
    // item index. ReadFilterValue and WriteFilterValue rely on that.
    for (int i = 0; i < source->Items()->Count(); ++i)
        captions << source->Items()->Items(i)->Caption();
    InitializeFixedList(AProperties, captions);
}

void TvlFilterRadioGroupHelper::ReadFilterValue(TvlCustomEdit* AEdit, const TvlCustomEditProperties* AProperties,
                                                String& ADisplayText, Variant& AValue) const
{
    const auto* properties = dynamic_cast<const TvlCustomRadioGroupProperties*>(AProperties);
    if (properties == nullptr) {
        TvlFilterComboBoxHelper::ReadFilterValue(AEdit, AProperties, ADisplayText, AValue);
        return;
    }
    const int index = FilterItemIndex(AEdit);
    // No chosen row, or a row beyond the items, is treated like a value no item has: the default
    // value with the default caption.
    if (index < 0 || index >= properties->Items()->Count()) {
        AValue = properties->DefaultValue();
        ADisplayText = properties->DefaultCaption();
    } else {
        AValue = properties->Items()->Items(index)->Value();
        ADisplayText = properties->Items()->Items(index)->Caption();
    }
}

void TvlFilterRadioGroupHelper::WriteFilterValue(TvlCustomEdit* AEdit, const TvlCustomEditProperties* AProperties,
                                                 const Variant& AValue) const
{
    // A value that matches no item sets index -1, the case ReadFilterValue answers with the
    // defaults. With properties of another class the edit is left untouched.
    if (const auto* properties = dynamic_cast<const TvlCustomRadioGroupProperties*>(AProperties))
        SetFilterItemIndex(AEdit, properties->GetItemIndexOfValue(AValue));
}

TvlFilterControlOperators TvlFilterRadioGroupHelper::SupportedOperators(const TvlCustomEditProperties* AProperties,
                                                                        TvlValueTypeClass AValueTypeClass,
                                                                        bool AExtended) const
{
    // The comparisons of a fixed list of items, as in the drop-down lists.
    return TvlFilterImageComboBoxHelper::Instance()->SupportedOperators(AProperties, AValueTypeClass, AExtended);
}

void AddvlRadioGroupUnit(TStartupList& AList)
{
    // The first function enters the class in the registries and the second removes it in reverse
    // order: the filter helper leaves before the properties class it was registered for.
    AList.Add(
        QStringLiteral("vlRadioGroup"),
        [] {
            RegisterEditProperties(&TvlRadioGroupProperties::StaticClassInfo(),
                                   GetResourceString(vlEditConsts::svlSEditRepositoryRadioGroupItem),
                                   [](TPersistent* AOwner) { return std::make_unique<TvlRadioGroupProperties>(AOwner); });
            GetFilterEditsController()->Register(&TvlRadioGroupProperties::StaticClassInfo(),
                                                 TvlFilterRadioGroupHelper::Instance());
        },
        [] {
            GetFilterEditsController()->Unregister(&TvlRadioGroupProperties::StaticClassInfo(),
                                                   TvlFilterRadioGroupHelper::Instance());
            UnregisterEditProperties(&TvlRadioGroupProperties::StaticClassInfo());
        });
}
