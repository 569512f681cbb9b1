// The settings of the drop-down family (drop-down editor, combo box, popup
// editor), their view data and view info, and the row snapping of a
// sizeable combo list.
#include "platform/graphics/SysMetrics.h"
#include "platform/rtl/TypInfo.h"
#include "ui/editors/vlDropDownEdit.h"
#include "ui/editors/vlMaskEditPublished.h"
#include "ui/foundation/vxThemeManager.h"

// ------------------------------------------------------------ drop-down properties

TvlCustomDropDownEditProperties::TvlCustomDropDownEditProperties(TPersistent* AOwner)
    : TvlCustomMaskEditProperties(AOwner)
{
    // The button is added before its index is asked for, so that the glyph index has a button to
    // refer to from the start.
    Buttons()->Add()->SetKind(bkDown);
    FGlyphButtonIndex = GetDropDownButtonIndex();
}

// Gives a fresh object with the constructor's settings; the values of this one are not carried
// over, so a copy needs Assign as well. Descendants override it to yield their own type.
std::unique_ptr<TvlCustomEditProperties> TvlCustomDropDownEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomDropDownEditProperties>(AOwner);
}

void TvlCustomDropDownEditProperties::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomDropDownEditProperties*>(Source);
    if (source == nullptr) {
        // A source outside the drop-down family is left to the inherited Assign, and the drop-down
        // settings stay as they are.
        TvlCustomMaskEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    // Ends the update from a destructor, so the bracket is closed even if a setter or the
    // inherited Assign throws. It runs after the Changed call at the end, when all settings are in
    // place.
    struct TEnd {
        TvlCustomEditProperties* P;
        ~TEnd() { P->EndUpdate(); }
    } end{this};
    TvlCustomMaskEditProperties::Assign(Source);
    FGlyphButtonIndex = source->FGlyphButtonIndex;
    FImmediateDropDown = source->FImmediateDropDown;
    FImmediatePopup = source->FImmediatePopup;
    SetKeepArrowButtonPressed(source->FKeepArrowButtonPressed);
    FPopupAutoSize = source->FPopupAutoSize;
    SetPopupClientEdge(source->FPopupClientEdge);
    FPopupVertical = source->FPopupVertical;
    SetPopupHorzAlignment(source->FPopupHorzAlignment);
    FPopupVertAlignment = source->FPopupVertAlignment;
    // Minima first: the sizes are raised to them.
    FPopupMinHeight = source->FPopupMinHeight;
    FPopupMinWidth = source->FPopupMinWidth;
    FPopupHeight = source->FPopupHeight;
    FPopupWidth = source->FPopupWidth;
    SetPopupSizeable(source->FPopupSizeable);
    SetPopupSysPanelStyle(source->FPopupSysPanelStyle);
    FPostPopupValueOnTab = source->FPostPopupValueOnTab;
    OnCloseQuery = source->OnCloseQuery;
    OnCloseUp = source->OnCloseUp;
    OnFinalizePopup = source->OnFinalizePopup;
    OnInitPopup = source->OnInitPopup;
    OnPopup = source->OnPopup;
    Changed();
}

TBitmap* TvlCustomDropDownEditProperties::ButtonGlyph() const
{
    // The index can point past the buttons, because SetGlyphButtonIndex stores whatever it is
    // given and buttons can be removed later. SyncGlyphButtonKind and SetButtonGlyph make the same
    // test.
    if (FGlyphButtonIndex < 0 || FGlyphButtonIndex >= Buttons()->Count())
        return nullptr;
    return Buttons()->Items(FGlyphButtonIndex)->Glyph();
}

// Derives the button's kind from its picture: a non-empty picture forces bkGlyph, and a bkGlyph
// button without one falls back to bkDown. A button of some other kind without a picture keeps its
// kind.
void TvlCustomDropDownEditProperties::SyncGlyphButtonKind()
{
    if (FGlyphButtonIndex < 0 || FGlyphButtonIndex >= Buttons()->Count())
        return;
    TvlEditButton* button = Buttons()->Items(FGlyphButtonIndex);
    const TBitmap* glyph = button->GlyphIfAny();
    const bool hasGlyph = glyph != nullptr && !glyph->Empty();
    if (hasGlyph)
        button->SetKind(bkGlyph);
    else if (button->Kind() == bkGlyph)
        button->SetKind(bkDown);
}

void TvlCustomDropDownEditProperties::SetButtonGlyph(const TBitmap* Value)
{
    if (FGlyphButtonIndex < 0 || FGlyphButtonIndex >= Buttons()->Count())
        return;
    BeginUpdate();
    // The picture goes in first, since SyncGlyphButtonKind reads it to choose the kind.
    Buttons()->Items(FGlyphButtonIndex)->SetGlyph(Value);
    SyncGlyphButtonKind();
    EndUpdate();
}

// Moves the picture along with the index. Going from 0 to 1, button 0 loses its picture and turns
// from bkGlyph to bkDown, while button 1 receives the picture and becomes bkGlyph. An index
// outside the buttons, such as -1, is stored too, and the picture is then dropped.
void TvlCustomDropDownEditProperties::SetGlyphButtonIndex(int Value)
{
    if (Value == FGlyphButtonIndex)
        return;
    BeginUpdate();
    std::unique_ptr<TBitmap> glyph;
    if (FGlyphButtonIndex >= 0 && FGlyphButtonIndex < Buttons()->Count()) {
        TvlEditButton* old = Buttons()->Items(FGlyphButtonIndex);
        if (const TBitmap* g = old->GlyphIfAny()) {
            // A copy is taken because the old button's picture is removed before the new button is
            // given one, and the pointer from GlyphIfAny need not outlive that.
            glyph = std::make_unique<TBitmap>();
            glyph->Assign(g);
        }
        old->SetGlyph(nullptr);
        if (old->Kind() == bkGlyph)
            old->SetKind(bkDown);
    }
    FGlyphButtonIndex = Value;
    if (Value >= 0 && Value < Buttons()->Count() && glyph != nullptr) {
        Buttons()->Items(Value)->SetGlyph(glyph.get());
        Buttons()->Items(Value)->SetKind(bkGlyph);
    }
    Changed();
    EndUpdate();
}

// Catches pictures that were set straight on a button, past SetButtonGlyph, so the kind agrees
// with the picture before the inherited handling runs.
void TvlCustomDropDownEditProperties::DoChanged()
{
    BeginUpdate();
    SyncGlyphButtonKind();
    // The kind change above is reported by this very notification.
    EndUpdate(false);
    TvlCustomMaskEditProperties::DoChanged();
}

// Translates between the two enumerations by name rather than by cast, so their orders need not
// agree. SetPopupAlignment is the reverse and has to cover the same three values.
TAlignment TvlCustomDropDownEditProperties::PopupAlignment() const
{
    switch (FPopupHorzAlignment) {
    case phaRight:
        return taRightJustify;
    case phaCenter:
        return taCenter;
    case phaLeft:
        break;
    }
    return taLeftJustify;
}

void TvlCustomDropDownEditProperties::SetPopupAlignment(TAlignment Value)
{
    switch (Value) {
    case taRightJustify:
        SetPopupHorzAlignment(phaRight);
        break;
    case taCenter:
        SetPopupHorzAlignment(phaCenter);
        break;
    case taLeftJustify:
        SetPopupHorzAlignment(phaLeft);
        break;
    }
}

// Too small a height is raised, not refused: with a minimum of 100, asking for 50 stores 100.
void TvlCustomDropDownEditProperties::SetPopupHeight(int Value) { FPopupHeight = std::max(Value, FPopupMinHeight); }

void TvlCustomDropDownEditProperties::SetPopupWidth(int Value)
{
    // Zero or less is stored as 0 and is exempt from the minimum. With a minimum of 100, -5 gives
    // 0, 50 gives 100 and 300 stays 300.
    FPopupWidth = Value <= 0 ? 0 : std::max(Value, FPopupMinWidth);
}

void TvlCustomDropDownEditProperties::SetPopupMinHeight(int Value)
{
    FPopupMinHeight = std::max(Value, 0);
    // Applies the new minimum to the height already stored. A height of 200 becomes 250 when the
    // minimum rises to 250, and stays 250 if the minimum is lowered again, as the earlier height
    // is not remembered.
    SetPopupHeight(FPopupHeight);
}

void TvlCustomDropDownEditProperties::SetPopupMinWidth(int Value)
{
    FPopupMinWidth = std::max(Value, 0);
    // A stored width of 0 survives this, because SetPopupWidth does not raise it to the minimum.
    SetPopupWidth(FPopupWidth);
}

std::unique_ptr<TvlCustomEditViewData> TvlCustomDropDownEditProperties::CreateViewData(TvlCustomEditStyle* AStyle,
                                                                                       bool AIsInplace,
                                                                                       bool APreviewMode) const
{
    auto data = std::make_unique<TvlCustomDropDownEditViewData>(this, AStyle, AIsInplace);
    data->PreviewMode = APreviewMode;
    return data;
}

const TClassInfo* TvlCustomDropDownEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomDropDownEditProperties::StaticClassInfo()
{
    // A function-local static is built on first use, and its parent's table is built on the way,
    // so the result does not depend on the order in which source files are initialised.
    static const TClassInfo info = TClassInfoBuilder<TvlCustomDropDownEditProperties>(
                                       "TvlCustomDropDownEditProperties", &TvlCustomMaskEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

// ------------------------------------------------------------ drop-down view data

void TvlCustomDropDownEditViewData::Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos,
                                              TvlMouseButton AButton, TShiftState AShift,
                                              TvlCustomEditViewInfo* AViewInfo, bool AIsMouseEvent)
{
    // IsButtonHeldPressed reads this flag, so it is set before the inherited calculation. Under
    // native visual styles the arrow is kept pressed whatever the property says.
    KeepArrowPressed = Properties()->KeepArrowButtonPressed() || (NativeStyle && AreVisualStylesAvailable());
    TvlCustomTextEditViewData::Calculate(ACanvas, ABounds, AMousePos, AButton, AShift, AViewInfo, AIsMouseEvent);
    // The cast is unchecked: the caller has to pass a view info of the text editor family.
    auto* info = static_cast<TvlCustomTextEditViewInfo*>(AViewInfo);
    info->HasPopupWindow = PopupOpen;
    // Only a focused standalone fixed list without an open popup shows the
    // selection bar; one that shows its text cursor does not.
    info->DrawSelectionBar = !IsInplace && EditingStyle() == esFixedList && Focused && !info->Transparent &&
                             !PopupOpen && !(NativeStyle && AreVisualStylesAvailable()) &&
                             !info->InnerEditShowsText;
}

bool TvlCustomDropDownEditViewData::IsButtonPressable(const TvlCustomEditViewInfo* AViewInfo,
                                                      int AButtonVisibleIndex) const
{
    // The parameter is a position among the visible buttons, while Index is the position in the
    // whole collection. With the first button hidden, visible position 0 may hold index 1, so the
    // two must not be compared directly.
    const int index = AViewInfo->ButtonsInfo[size_t(AButtonVisibleIndex)]->Index;
    // Only the drop-down button is blocked while HotAndPopup is set; the others can still be
    // pressed.
    return !(HotAndPopup && index == Properties()->GetDropDownButtonIndex());
}

bool TvlCustomDropDownEditViewData::IsButtonHeldPressed(const TvlCustomEditViewInfo* AViewInfo,
                                                        int AButtonVisibleIndex) const
{
    const int index = AViewInfo->ButtonsInfo[size_t(AButtonVisibleIndex)]->Index;
    // Draws the drop-down button as pressed while the popup is open or HotAndPopup is set,
    // provided Calculate has switched KeepArrowPressed on.
    return KeepArrowPressed && (PopupOpen || HotAndPopup) && index == Properties()->GetDropDownButtonIndex();
}

int TvlCustomDropDownEditViewData::EditThemeState(const TvlCustomEditViewInfo* AViewInfo) const
{
    // The states below are for a fixed list alone. Their order decides: disabled wins over an open
    // popup, and that over hot tracking, so an enabled list under the mouse with its popup open
    // gives 3, not 2.
    if (EditingStyle() != esFixedList)
        return TvlCustomTextEditViewData::EditThemeState(AViewInfo);
    if (!Enabled)
        return 4;
    if (PopupOpen)
        return 3;
    if (AViewInfo->ContainerState.Contains(csHotTrack))
        return 2;
    return 1;
}

// ------------------------------------------------------------ combo box properties

TvlCustomComboBoxProperties::TvlCustomComboBoxProperties(TPersistent* AOwner)
    : TvlCustomDropDownEditProperties(AOwner)
{
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomComboBoxProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomComboBoxProperties>(AOwner);
}

void TvlCustomComboBoxProperties::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomComboBoxProperties*>(Source);
    // This bracket encloses the one in the inherited Assign, so the shared and the combo settings
    // are copied within a single update. A plain drop-down source still passes on the shared part,
    // and the combo settings are then left alone.
    BeginUpdate();
    TvlCustomDropDownEditProperties::Assign(Source);
    if (source != nullptr) {
        SetDropDownListStyle(source->FDropDownListStyle);
        SetDropDownRows(source->FDropDownRows);
        SetItemHeight(source->FItemHeight);
        FRevertable = source->FRevertable;
        OnDrawItem = source->OnDrawItem;
        OnMeasureItem = source->OnMeasureItem;
    }
    EndUpdate();
}

void TvlCustomComboBoxProperties::SetDropDownListStyle(TvlEditDropDownListStyle Value)
{
    if (Value == FDropDownListStyle)
        return;
    FDropDownListStyle = Value;
    Changed();
}

void TvlCustomComboBoxProperties::SetDropDownRows(int Value)
{
    // A row count of zero or less is ignored rather than clamped: after 8, setting 0 leaves 8.
    if (Value <= 0 || Value == FDropDownRows)
        return;
    FDropDownRows = Value;
    Changed();
}

void TvlCustomComboBoxProperties::SetItemHeight(int Value)
{
    if (Value == FItemHeight)
        return;
    FItemHeight = Value;
    Changed();
}

// Only lsFixedList maps to esFixedList, the style for which the view data considers a selection
// bar and the special theme states. lsEditList leaves the switch and gives esEdit.
TvlEditEditingStyle TvlCustomComboBoxProperties::GetEditingStyle() const
{
    switch (FDropDownListStyle) {
    case lsEditFixedList:
        return esEditList;
    case lsFixedList:
        return esFixedList;
    case lsEditList:
        break;
    }
    return esEdit;
}

std::unique_ptr<TvlCustomEditViewInfo> TvlCustomComboBoxProperties::CreateViewInfo() const
{
    auto info = std::make_unique<TvlCustomComboBoxViewInfo>();
    // DrawItem casts this pointer back to the combo box type without a check, so it has to be a
    // combo box properties object, and one that lives as long as the view info is drawn.
    info->Properties = this;
    return info;
}

std::unique_ptr<TvlCustomEditViewData> TvlCustomComboBoxProperties::CreateViewData(TvlCustomEditStyle* AStyle,
                                                                                   bool AIsInplace,
                                                                                   bool APreviewMode) const
{
    // Belongs together with CreateViewInfo: this view data casts the view info it is given to
    // TvlCustomComboBoxViewInfo. A descendant that overrides one of the two must keep the types
    // compatible.
    auto data = std::make_unique<TvlCustomComboBoxViewData>(this, AStyle, AIsInplace);
    data->PreviewMode = APreviewMode;
    return data;
}

const TClassInfo* TvlCustomComboBoxProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomComboBoxProperties::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TvlCustomComboBoxProperties>(
                                       "TvlCustomComboBoxProperties", &TvlCustomDropDownEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

namespace {

// The names carry no values, so their order has to follow that of the enumeration. A reordered or
// inserted enumerator needs the same change here.
const char* const listStyleNames[] = {"lsEditFixedList", "lsEditList", "lsFixedList"};
const TEnumInfo listStyleInfo{"TvlEditDropDownListStyle", listStyleNames};
// Shared by the combo box and the popup editor for their PopupAlignment entries.
const char* const alignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const TEnumInfo alignmentInfo{"TAlignment", alignmentNames};

}  // namespace

std::unique_ptr<TvlCustomEditProperties> TvlComboBoxProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlComboBoxProperties>(AOwner);
}

const TClassInfo* TvlComboBoxProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlComboBoxProperties::StaticClassInfo()
{
    using P = TvlComboBoxProperties;
    // The mask editor's settings, then the list's.
    static const TClassInfo info = [] {
        TClassInfoBuilder<P> builder("TvlComboBoxProperties", &TvlCustomComboBoxProperties::StaticClassInfo());
        return PublishMaskEditProperties(builder, true)
            .Object("ButtonGlyph", &P::ButtonGlyph, &P::SetButtonGlyph)
            .Bool("DropDownAutoWidth", &P::DropDownAutoWidth, &P::SetDropDownAutoWidth, true)
            .Enum("DropDownListStyle", listStyleInfo, &P::DropDownListStyle, &P::SetDropDownListStyle, lsEditList)
            .Int("DropDownRows", &P::DropDownRows, &P::SetDropDownRows, 8)
            .Bool("DropDownSizeable", &P::DropDownSizeable, &P::SetDropDownSizeable, false)
            .Int("DropDownWidth", &P::DropDownWidth, &P::SetDropDownWidth, 0)
            .Bool("ImmediateDropDown", &P::ImmediateDropDown, &P::SetImmediateDropDown, true)
            .Bool("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost, false)
            .Bool("ImmediateUpdateText", &P::ImmediateUpdateText, &P::SetImmediateUpdateText, false)
            .Int("ItemHeight", &P::ItemHeight, &P::SetItemHeight, 0)
            // The list's strings as one text, a line each: the component
            // stream keeps texts, not string lists.
            .Str("Items", [](const P& p) { return p.Items()->Text(); }, [](P& p, const String& v) { p.Items()->SetText(v); })
            .Enum("PopupAlignment", alignmentInfo, &P::PopupAlignment, &P::SetPopupAlignment, taLeftJustify)
            .Bool("PostPopupValueOnTab", &P::PostPopupValueOnTab, &P::SetPostPopupValueOnTab, false)
            .Bool("Revertable", &P::Revertable, &P::SetRevertable, false)
            .Bool("Sorted", &P::Sorted, &P::SetSorted, false)
            .Build();
    }();
    return info;
}

// ------------------------------------------------------------ combo box view

bool IsComboBoxCustomDrawing(const TvlCustomComboBoxProperties* AProperties, const TvlCustomEdit* AEdit)
{
    // The handler may sit on the properties passed in or on those of the edit's repository item,
    // and either is enough. Without an edit there is no repository item to look at, so only the
    // first place counts.
    if (AProperties->OnDrawItem)
        return true;
    const TvlEditRepositoryItem* item = AEdit != nullptr ? AEdit->RepositoryItem() : nullptr;
    const auto* repository =
        item != nullptr ? dynamic_cast<const TvlCustomComboBoxProperties*>(item->Properties()) : nullptr;
    return repository != nullptr && bool(repository->OnDrawItem);
}

// Same search as IsComboBoxCustomDrawing, but for the measuring handler. The two answers are
// independent: a combo box may draw its items itself and leave their heights alone.
bool IsComboBoxCustomMeasuring(const TvlCustomComboBoxProperties* AProperties, const TvlCustomEdit* AEdit)
{
    if (AProperties->OnMeasureItem)
        return true;
    const TvlEditRepositoryItem* item = AEdit != nullptr ? AEdit->RepositoryItem() : nullptr;
    const auto* repository =
        item != nullptr ? dynamic_cast<const TvlCustomComboBoxProperties*>(item->Properties()) : nullptr;
    return repository != nullptr && bool(repository->OnMeasureItem);
}

TvlCustomComboBoxViewInfo::TvlCustomComboBoxViewInfo()
{
    // The callback keeps a pointer to this very object, so a copied or moved view info would go on
    // drawing through the first one.
    OnOwnerDraw = [this](TvlCanvas* ACanvas, TRect& R) { DrawItem(ACanvas, R); };
}

void TvlCustomComboBoxViewInfo::DrawItem(TvlCanvas* ACanvas, TRect& R)
{
    // Font and colours are prepared before the handler is called, so a handler that merely writes
    // text already gets the right look. Without a font the canvas keeps the one it has.
    if (Font != nullptr)
        ACanvas->SetFont(Font);
    if (DrawSelectionBar) {
        ACanvas->SetBrushColor(clHighlight);
        ACanvas->Canvas()->Font()->SetColor(clHighlightText);
    } else {
        ACanvas->SetBrushColor(BackgroundColor());
        ACanvas->Canvas()->Font()->SetColor(TextColor);
    }
    // Tells the handler that it is drawing the edit part and not a row of the open list, since the
    // same handler can serve both.
    TOwnerDrawState state{odComboBoxEdit};
    if (Focused) {
        state.Include(odSelected);
        state.Include(odFocused);
    }
    const auto* properties = static_cast<const TvlCustomComboBoxProperties*>(Properties);
    // A grid cell is drawn without an editor: the handler gets no control.
    auto* combo = dynamic_cast<TvlCustomComboBox*>(Edit);
    // The edit's own handler wins and ends the method; the repository item's handler is only the
    // fallback, so at most one of them runs.
    if (properties->OnDrawItem) {
        properties->OnDrawItem(combo, ACanvas, ItemIndex, R, state);
        return;
    }
    const TvlEditRepositoryItem* item = Edit != nullptr ? Edit->RepositoryItem() : nullptr;
    if (const auto* repository =
            item != nullptr ? dynamic_cast<const TvlCustomComboBoxProperties*>(item->Properties()) : nullptr;
        repository != nullptr && repository->OnDrawItem)
        repository->OnDrawItem(combo, ACanvas, ItemIndex, R, state);
}

void TvlCustomComboBoxViewData::Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos,
                                          TvlMouseButton AButton, TShiftState AShift,
                                          TvlCustomEditViewInfo* AViewInfo, bool AIsMouseEvent)
{
    TvlCustomDropDownEditViewData::Calculate(ACanvas, ABounds, AMousePos, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* info = static_cast<TvlCustomComboBoxViewInfo*>(AViewInfo);
    const auto* text = dynamic_cast<const TvlCustomTextEdit*>(Edit);
    // With an editor at hand the index is taken from it. All three conditions are needed: a fixed
    // list, a drawing handler in either place, and an edit that is a text editor. If one fails,
    // the index is -1.
    if (Properties()->DropDownListStyle() == lsFixedList && IsComboBoxCustomDrawing(Properties(), Edit) &&
        text != nullptr)
        info->ItemIndex = text->ItemIndex();
    else
        info->ItemIndex = -1;
    // Without a selected item there is nothing to hand to the handler, so the view falls back to
    // ordinary drawing.
    info->IsOwnerDrawing = info->ItemIndex != -1;
}

void TvlCustomComboBoxViewData::EditValueToDrawValue(const Variant& AEditValue, TvlCustomEditViewInfo* AViewInfo) const
{
    // Has to come first, because the lookup below uses the text that this call puts into the view
    // info.
    TvlCustomDropDownEditViewData::EditValueToDrawValue(AEditValue, AViewInfo);
    auto* info = static_cast<TvlCustomComboBoxViewInfo*>(AViewInfo);
    if (Properties()->DropDownListStyle() == lsFixedList && IsComboBoxCustomDrawing(Properties(), Edit))
        info->ItemIndex = Properties()->Items()->IndexOf(info->Text);
    else
        info->ItemIndex = -1;
    info->IsOwnerDrawing = info->ItemIndex != -1;
}

// ------------------------------------------------------------ popup editor properties

TvlCustomPopupEditProperties::TvlCustomPopupEditProperties(TPersistent* AOwner)
    : TvlCustomDropDownEditProperties(AOwner)
{
    SetPopupAutoSize(true);
    // The minima are set before the sizes, which are checked against them: 200 and 250 lie above
    // 100 and are stored unchanged.
    SetPopupMinHeight(100);
    SetPopupMinWidth(100);
    SetPopupHeight(200);
    SetPopupWidth(250);
    SetPopupSizeable(true);
}

TvlCustomPopupEditProperties::~TvlCustomPopupEditProperties()
{
    // Withdraws the registration made in SetPopupControl, so a control freed later does not notify
    // properties that no longer exist.
    if (FPopupControl != nullptr && FreeNotificator() != nullptr)
        FreeNotificator()->RemoveSender(FPopupControl);
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomPopupEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomPopupEditProperties>(AOwner);
}

void TvlCustomPopupEditProperties::Assign(const TPersistent* Source)
{
    BeginUpdate();
    TvlCustomDropDownEditProperties::Assign(Source);
    // Only the pointer is taken over. Both properties objects then name the same control, and each
    // registers for its own notice when the control is freed.
    if (const auto* source = dynamic_cast<const TvlCustomPopupEditProperties*>(Source))
        SetPopupControl(source->FPopupControl);
    EndUpdate();
}

// Keeps the registration in step with the pointer: the old control is released before the pointer
// changes and the new one is registered after. Assigning the same control again returns early, so
// it is not registered twice.
void TvlCustomPopupEditProperties::SetPopupControl(TControl* Value)
{
    if (Value == FPopupControl)
        return;
    if (FPopupControl != nullptr)
        FreeNotificator()->RemoveSender(FPopupControl);
    FPopupControl = Value;
    if (FPopupControl != nullptr)
        FreeNotificator()->AddSender(FPopupControl);
    Changed();
}

void TvlCustomPopupEditProperties::FreeNotification(TComponent* AComponent)
{
    TvlCustomDropDownEditProperties::FreeNotification(AComponent);
    // Clears the pointer without touching the control, which is being destroyed.
    // RestorePopupControl compares against this property, so it then leaves the freed control
    // alone.
    if (AComponent == FPopupControl)
        FPopupControl = nullptr;
}

const TClassInfo* TvlCustomPopupEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomPopupEditProperties::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TvlCustomPopupEditProperties>(
                                       "TvlCustomPopupEditProperties", &TvlCustomDropDownEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

TvlPopupEditProperties::TvlPopupEditProperties(TPersistent* AOwner) : TvlCustomPopupEditProperties(AOwner)
{
    SetImmediateDropDown(true);
    SetImmediatePopup(true);
}

std::unique_ptr<TvlCustomEditProperties> TvlPopupEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlPopupEditProperties>(AOwner);
}

const TClassInfo* TvlPopupEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlPopupEditProperties::StaticClassInfo()
{
    using P = TvlPopupEditProperties;
    // The defaults given here repeat what the constructors set: 200 by 250 for the size, 100 for
    // both minima, and true for the automatic size, the sizing and the two immediate options.
    // Change a number in one place and the other has to follow.
    static const TClassInfo info =
        TClassInfoBuilder<P>("TvlPopupEditProperties", &TvlCustomPopupEditProperties::StaticClassInfo())
            .Object("ButtonGlyph", &P::ButtonGlyph, &P::SetButtonGlyph)
            .Bool("ImmediateDropDown", &P::ImmediateDropDown, &P::SetImmediateDropDown, true)
            .Bool("ImmediatePopup", &P::ImmediatePopup, &P::SetImmediatePopup, true)
            .Enum("PopupAlignment", alignmentInfo, &P::PopupAlignment, &P::SetPopupAlignment, taLeftJustify)
            .Bool("PopupAutoSize", &P::PopupAutoSize, &P::SetPopupAutoSize, true)
            .Bool("PopupClientEdge", &P::PopupClientEdge, &P::SetPopupClientEdge, false)
            // A control of the form, written by name.
            .Object("PopupControl", &P::PopupControl, &P::SetPopupControl)
            .Int("PopupHeight", &P::PopupHeight, &P::SetPopupHeight, 200)
            .Int("PopupMinHeight", &P::PopupMinHeight, &P::SetPopupMinHeight, 100)
            .Int("PopupMinWidth", &P::PopupMinWidth, &P::SetPopupMinWidth, 100)
            .Bool("PopupSizeable", &P::PopupSizeable, &P::SetPopupSizeable, true)
            .Bool("PopupSysPanelStyle", &P::PopupSysPanelStyle, &P::SetPopupSysPanelStyle, false)
            .Int("PopupWidth", &P::PopupWidth, &P::SetPopupWidth, 250)
            .Build();
    return info;
}

// ------------------------------------------------------------ row snapping

bool SnapComboListToRows(const std::vector<int>& ARowHeights, const TvlComboListSize& ACurrent,
                         TvlComboListSize& ANew, int AMaxWidth, int AMaxHeight, int AScrollWidth)
{
    // Rounds the wanted height to whole rows. With five rows of 20 and no horizontal bar, growing
    // from 40 to 50 gives 40, as the third row does not fit whole. Shrinking from 100 to 50 gives
    // 60, because the row that crosses the edge is kept.
    if (ANew.Width == ACurrent.Width && ANew.Height == ACurrent.Height)
        return false;
    const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
    const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
    const int count = int(ARowHeights.size());
    const bool shrinking = ANew.Height < ACurrent.Height;
    int height = 0;
    bool vertBar = false;
    bool horzBar = false;
    int rows = 0;
    for (int i = 0; i < count; ++i) {
        // The running height may include a horizontal bar from the row before, so it is taken off
        // before adding the next row. With rows of 20 and a bar of 17, 37 becomes 37 - 17 + 20 =
        // 40, and the bar is added again below if still needed.
        const int sum = rows == 0 ? ARowHeights[size_t(i)] : height - (horzBar ? barHeight : 0) + ARowHeights[size_t(i)];
        // Stopping at any row but the last leaves rows out of sight, which calls for a vertical
        // bar. That bar narrows the client area and can itself cause the horizontal one: at width
        // 100 with a bar of 17, content 90 wide overflows 83 but fits once the last row is in.
        const bool itemVertBar = i < count - 1;
        const int clientWidth = ANew.Width - (itemVertBar ? barWidth : 0);
        const bool itemHorzBar = AScrollWidth > clientWidth || (AMaxWidth > 0 && ANew.Width > AMaxWidth);
        const int total = sum + (itemHorzBar ? barHeight : 0);
        // A limit of zero or less means no limit. Unlike the test below, this one also applies to
        // the first row.
        if (AMaxHeight > 0 && total > AMaxHeight)
            break;  // this row is dropped
        // The first row is exempt, so a height smaller than one row still shows that row.
        if (total > ANew.Height && !shrinking && rows > 0)
            break;  // growing or kept: a row that does not fit whole is dropped
        height = total;
        vertBar = itemVertBar;
        horzBar = itemHorzBar;
        ++rows;
        if (total >= ANew.Height)
            break;  // exactly fits, or the row that passed it stays while shrinking
    }
    // With no rows the loop never runs and the height becomes 0.
    ANew.Height = height;
    const int minWidth = (vertBar ? barWidth : 0) + (horzBar ? barWidth : 0);
    // The width is not snapped, only raised where the bars need more: with both bars shown and 17
    // pixels each, to at least 34.
    ANew.Width = std::max(ANew.Width, minWidth);
    // True means that a different size was asked for, not that the result differs: 40 dragged to
    // 50 may snap back to 40 and still return true.
    return true;
}

// ------------------------------------------------------------ classes the settings name

TvlEditPopupWindowClass TvlCustomDropDownEditProperties::GetPopupWindowClass() const
{
    // The returned function captures nothing, so it stays usable after these properties are gone.
    // The same holds for the other factories below.
    return [](TWinControl* AOwnerControl, IvlEditPopupWindowOwner* AEdit) {
        return std::make_unique<TvlCustomEditPopupWindow>(AOwnerControl, AEdit);
    };
}

TvlCustomEditClass TvlCustomDropDownEditProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlCustomDropDownEdit>(AOwner, AIsInplace);
    };
}

TvlEditPopupWindowClass TvlCustomComboBoxProperties::GetPopupWindowClass() const
{
    // The return type is spelled out so that the function yields a pointer to the base window
    // although it builds the combo box's own.
    return [](TWinControl* AOwnerControl, IvlEditPopupWindowOwner* AEdit) -> std::unique_ptr<TvlCustomEditPopupWindow> {
        return std::make_unique<TvlComboBoxPopupWindow>(AOwnerControl, AEdit);
    };
}

TvlCustomEditClass TvlCustomComboBoxProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        // Builds the published TvlComboBox even for the custom properties class, so a descendant
        // with an editor of its own has to override this.
        return TvlCustomEdit::CreateInplace<TvlComboBox>(AOwner, AIsInplace);
    };
}

TvlTextEditLookupDataClass TvlCustomComboBoxProperties::GetLookupDataClass() const
{
    return [](IvlTextEditLookupDataOwner* AOwner) -> std::unique_ptr<TvlCustomTextEditLookupData> {
        return std::make_unique<TvlComboBoxLookupData>(AOwner);
    };
}

TvlEditPopupWindowClass TvlCustomPopupEditProperties::GetPopupWindowClass() const
{
    return [](TWinControl* AOwnerControl, IvlEditPopupWindowOwner* AEdit) -> std::unique_ptr<TvlCustomEditPopupWindow> {
        // Pairs with TvlPopupEdit below: this window becomes the parent of the borrowed control
        // while the popup is open.
        return std::make_unique<TvlPopupEditPopupWindow>(AOwnerControl, AEdit);
    };
}

TvlCustomEditClass TvlCustomPopupEditProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlPopupEdit>(AOwner, AIsInplace);
    };
}
