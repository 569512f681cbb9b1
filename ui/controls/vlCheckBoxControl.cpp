// vlCheckBoxControl.cpp - the check box's layout (view data), painting
// (view info) and the control: cycling by mouse, Space and accelerator.
#include <algorithm>

#include "platform/controls/Menus.h"
#include "platform/controls/Messages.h"
#include "ui/controls/vlCheckBox.h"
#include "ui/editors/vlEditPaintUtils.h"
#include "ui/foundation/vxThemeManager.h"

namespace {

// Works on its own copy of R. Each side moves in by D, so both width and height shrink by twice D:
// (0,0,20,20) with 2 gives (2,2,18,18).
TRect deflated(TRect R, int D)
{
    InflateRect(R, -D, -D);
    return R;
}

// The caption without its accelerator marks.
String visibleCaption(const String& AText)
{
    String result;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        // A mark is skipped and the character after it is copied whatever it is, so "&Save" gives
        // "Save" and "A&&B" gives "A&B". A mark at the very end has nothing after it and is
        // dropped.
        if (AText.at(i) == QLatin1Char('&')) {
            ++i;
            if (i >= AText.size())
                break;
        }
        result += AText.at(i);
    }
    return result;
}

}  // namespace

// ---- properties' classes ---------------------------------------------------------------

TvlCustomEditClass TvlCustomCheckBoxProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlCheckBox>(AOwner, AIsInplace);
    };
}

std::unique_ptr<TvlCustomEditViewInfo> TvlCustomCheckBoxProperties::CreateViewInfo() const
{
    auto info = std::make_unique<TvlCustomCheckBoxViewInfo>();
    // The view info holds a pointer back to these properties and does not own them, so it must not
    // be used after they are gone.
    info->Properties = this;
    return info;
}

std::unique_ptr<TvlCustomEditViewData> TvlCustomCheckBoxProperties::CreateViewData(TvlCustomEditStyle* AStyle,
                                                                                   bool AIsInplace,
                                                                                   bool APreviewMode) const
{
    auto data = std::make_unique<TvlCustomCheckBoxViewData>(this, AStyle, AIsInplace);
    // PreviewMode later makes EditValueToDrawValue show the checked state whatever the edit value
    // is.
    data->PreviewMode = APreviewMode;
    return data;
}

// ---- view info ------------------------------------------------------------------------

void TvlCustomCheckBoxViewInfo::Assign(const TObject* Source)
{
    // A source of another view info type still goes through the inherited Assign; only the two
    // check box fields are then left as they were.
    if (const auto* source = dynamic_cast<const TvlCustomCheckBoxViewInfo*>(Source)) {
        State = source->State;
        MarkState = source->MarkState;
    }
    TvlCustomTextEditViewInfo::Assign(Source);
}

void TvlCustomCheckBoxViewInfo::Offset(int DX, int DY)
{
    TvlCustomTextEditViewInfo::Offset(DX, DY);
    // Both rectangles are in the same coordinates as the bounds, so they must move with them;
    // otherwise the element and focus frame would be painted at the old place.
    OffsetRect(CheckRect, DX, DY);
    OffsetRect(FocusRect, DX, DY);
}

std::unique_ptr<TvlRegion> TvlCustomCheckBoxViewInfo::GetUpdateRegion(const TvlContainerViewInfo* AOldViewInfo) const
{
    std::unique_ptr<TvlRegion> region = TvlCustomTextEditViewInfo::GetUpdateRegion(AOldViewInfo);
    const auto* old = dynamic_cast<const TvlCustomCheckBoxViewInfo*>(AOldViewInfo);
    // A changed mark or state may leave every inherited field equal, so the element's rectangle is
    // added to the region here. With no old check box view info to compare, the inherited region
    // is returned unchanged.
    if (old != nullptr && (old->MarkState != MarkState || old->State != State)) {
        const TvlRegion check(CheckRect);
        UniteRegions(region.get(), &check);
    }
    return region;
}

void TvlCustomCheckBoxViewInfo::DrawText(TvlCanvas* ACanvas)
{
    ACanvas->Font()->Assign(Font);
    // The colour is set after Assign because Assign copies the colour of the source font too and
    // would overwrite it.
    ACanvas->Font()->SetColor(TextColor);
    // A clear brush lets the caption be drawn over the background already painted. The brush is
    // put back to solid afterwards, not to whatever style it had before.
    ACanvas->Brush()->SetStyle(bsClear);
    // The caption looks disabled only when none of these four flags holds. Calculate makes the
    // same test, negated, to size TextRect, so the two must change together.
    const bool enabledLook = IsContainerInnerControl || Enabled || IsTextColorForced || NativeStyle;
    ACanvas->DrawText(Text, TextRect, int(DrawTextFlags), enabledLook);
    ACanvas->Brush()->SetStyle(bsSolid);
}

void TvlCustomCheckBoxViewInfo::InternalPaint(TvlCanvas* ACanvas)
{
    const bool transparent = IsBackgroundTransparent();
    const TRect inner = deflated(CheckRect, CheckBorderOffset);
    // With a transparent background and an element drawn by a painter, a glyph or the native
    // theme, an empty rectangle is handed on in place of the element's interior.
    const bool keepInner = transparent && (Painter != nullptr || HasGlyph || NativeStyle);
    DrawEditBackground(ACanvas, Bounds, keepInner ? TRect{} : inner, false);
    DrawCheckElement(ACanvas, CheckRect, State, MarkState, Glyph, GlyphCount, CheckBorderStyle, NativeStyle,
                     BorderColor, BackgroundColor(), !transparent, IsDesigning, Focused, true, Painter, NullStyle);
    // The element goes on after the background, and the caption and focus frame follow, so that
    // nothing painted later covers them. A centred check has no caption beside it.
    if (CheckPosition != taCenter)
        DrawText(ACanvas);
    if (!IsRectEmpty(FocusRect))
        ACanvas->DrawFocusRect(FocusRect);
}

// ---- view data ------------------------------------------------------------------------

int TvlCustomCheckBoxViewData::GetCaptionTextFlags() const
{
    const TvlCustomCheckBoxProperties* p = Properties();
    // Right alignment also gives left-aligned text, because there the alignment moves the check to
    // the right and not the words. Only centring changes the horizontal flag.
    int flags = p->Alignment()->Horz() == taCenter ? vltfHCenter : vltfLeft;
    flags |= vltfShowPrefix;
    if (p->MultiLine())
        flags |= vltfNoClip | vltfWordBreak;
    else
        flags |= vltfSingleLine;
    // Only a standalone multi-line caption starts at the top; in-place or single-line text is
    // centred vertically.
    flags |= IsInplace || !p->MultiLine() ? vltfVCenter : vltfTop;
    return flags;
}

TvlEditBorderStyle TvlCustomCheckBoxViewData::GetCheckElementBorderStyle(bool APressed) const
{
    const TvlEditBorderStyle style = Style()->GetBorderStyle();
    if (!APressed)
        return style;
    // Pressing makes the border one step heavier: none becomes flat, single becomes thick, flat
    // becomes 3D. Thick and 3D are already the heaviest of their kind and stay, as does any other
    // style.
    switch (style) {
    case ebsNone:
        return ebsFlat;
    case ebsSingle:
    case ebsThick:
        return ebsThick;
    case ebsFlat:
    case ebs3D:
        return ebs3D;
    default:
        return style;
    }
}

void TvlCustomCheckBoxViewData::Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos,
                                          TvlMouseButton AButton, TShiftState AShift,
                                          TvlCustomEditViewInfo* AViewInfo, bool AIsMouseEvent)
{
    // The inherited pass comes first, since the layout below reads the client and border
    // rectangles, the painter and the flags without setting them itself.
    TvlCustomEditViewData::Calculate(ACanvas, ABounds, AMousePos, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* vi = static_cast<TvlCustomCheckBoxViewInfo*>(AViewInfo);
    const TvlCustomCheckBoxProperties* p = Properties();
    vi->DrawSelectionBar = false;
    vi->HasPopupWindow = false;
    vi->DrawTextFlags = uint32_t(GetCaptionTextFlags());
    InitViewInfoColorsAndBorders(vi);
    const auto* edit = dynamic_cast<const TvlCustomCheckBox*>(Edit);
    // Without a check box control behind the view data, Text keeps what the caller put there, and
    // it still takes part in choosing the check position below.
    if (edit != nullptr)
        vi->Text = edit->Caption();
    vi->SpaceHeld = edit != nullptr && edit->IsSpaceHeld();

    const TAlignment alignment = p->Alignment()->Horz();
    // The check is forced to the centre only in-place, with no caption, no in-place layout and
    // UseAlignmentWhenInplace off. If any one of these differs, the alignment from the properties
    // is used.
    vi->CheckPosition = !IsInplace || p->UseAlignmentWhenInplace() || !vi->Text.isEmpty() || p->IsInplaceLayout()
                            ? alignment
                            : taCenter;
    // The mark from the previous pass is kept because MarkState is overwritten below, while the
    // pressed test still needs to know whether the press had already begun here.
    const TvlCheckMarkState oldMark = vi->MarkState;
    vi->CheckBorderStyle = GetCheckElementBorderStyle(oldMark == cmsPressed);
    vi->Glyph = const_cast<TvlCustomCheckBoxProperties*>(p)->GlyphIfAny();
    vi->GlyphCount = p->GlyphCount();
    vi->NullStyle = p->NullStyle();
    vi->HasGlyph = IsGlyphValid(vi->Glyph) && vi->GlyphCount > 0;
    vi->CheckBorderOffset = GetCheckElementBorderOffset(vi->CheckBorderStyle, NativeStyle, vi->HasGlyph, vi->Painter);
    vi->IsTextColorForced = Style()->IsValueAssigned(csvTextColor) ||
                            (vi->Painter != nullptr && vi->Painter->DefaultEditorTextColor(true) != clDefault);
    TSize element;
    GetCheckElementSize(ACanvas, NativeStyle, vi->Glyph, element, vi->Painter, vi->GlyphCount);

    // The element.
    const TRect client = vi->ClientRect;
    // Worked case: a standalone client of (0,0,100,20) gives the area (2,2,98,18). In-place, only
    // the side the check sits on loses 2 pixels, and a centred check uses the whole client.
    TRect area = client;
    if (IsInplace) {
        if (vi->CheckPosition == taLeftJustify)
            area.Left += 2;
        else if (vi->CheckPosition == taRightJustify)
            area.Right -= 2;
    } else
        area = deflated(area, 2);
    // Only the width is limited to the area. An element taller than the area keeps its height and
    // sticks out above and below.
    const int width = std::min(element.cx, area.Width());
    // The check is centred first and then shifted to its side. For a 13 by 13 element in the area
    // (2,2,98,18) the centred place is (43,3,56,16); left alignment moves it to (2,3,15,16) and
    // right alignment to (85,3,98,16).
    TRect check = ::Bounds(area.Left + (area.Width() - width) / 2, area.Top + (area.Height() - element.cy) / 2, width,
                         element.cy);
    if (width < area.Width()) {
        if (vi->CheckPosition == taLeftJustify)
            OffsetRect(check, area.Left - check.Left, 0);
        else if (vi->CheckPosition == taRightJustify)
            OffsetRect(check, area.Right - check.Right, 0);
    }
    vi->CheckRect = check;

    // The caption.
    TRect text = client;
    if (IsInplace) {
        if (vi->CheckPosition == taLeftJustify)
            text.Right -= 2;
        else if (vi->CheckPosition == taRightJustify)
            text.Left += 2;
        text.Top += ContentOffset.Top;
        text.Bottom -= ContentOffset.Bottom;
    } else {
        text = deflated(text, 2);
        if (!(EmulateStandardControlDrawing() && (NativeStyle || vi->Painter != nullptr)))
            text.Top -= 1;
    }
    // Side-aligned and standalone checks are kept narrower than the client by the margins above,
    // so this case arises only for a centred in-place check. It leaves the caption no width.
    if (check.Width() >= client.Width())
        text.Right = text.Left;
    else if (vi->CheckPosition == taLeftJustify)
        text.Left = check.Right + 3;
    else if (vi->CheckPosition == taRightJustify)
        text.Right = check.Left - 3;
    const bool disabledLook = !(vi->IsContainerInnerControl || Enabled || vi->IsTextColorForced || NativeStyle);
    if (disabledLook && vi->Painter == nullptr) {
        text.Right += 1;
        text.Bottom += 1;
    }
    vi->TextRect = text;

    // The mark state.
    TvlCheckMarkState mark = cmsNormal;
    // The order decides: disabled wins over all else, then a held Space means pressed wherever the
    // mouse is, and design mode or a mouse outside the border means normal. Over the control, no
    // button held gives hot.
    if (!Enabled)
        mark = cmsDisabled;
    else if (vi->SpaceHeld || IsDesigning || !vi->BorderRect.Contains(AMousePos))
        mark = vi->SpaceHeld ? cmsPressed : cmsNormal;
    else if (!AShift.Contains(ssLeft) && !AShift.Contains(ssRight) && !AShift.Contains(ssMiddle))
        mark = cmsHot;
    else if (AShift == TShiftState{ssLeft} || AShift == TShiftState{ssLeft, ssDouble})
        mark = AButton == cxmbLeft || oldMark == cmsPressed ? cmsPressed : cmsNormal;
    vi->MarkState = mark;
    // The border set earlier followed the old mark. It is worked out again so that the element is
    // painted with the border of the new one.
    vi->CheckBorderStyle = GetCheckElementBorderStyle(mark == cmsPressed);
    vi->CheckBorderOffset = GetCheckElementBorderOffset(vi->CheckBorderStyle, NativeStyle, vi->HasGlyph, vi->Painter);

    if (IsInplace && vi->CheckBorderStyle == ebsSingle)
        vi->BorderColor = mark == cmsHot || (IsDesigning && Enabled) ? clHighlight : clBtnShadow;
    // With a control, the state comes from its edit value and the focus rectangle is computed in
    // the same call. Without one, State is left for the caller to supply and only the focus
    // rectangle is computed.
    if (edit != nullptr)
        EditValueToDrawValue(edit->EditValue(), vi);
    else
        CalculateFocusRect(vi);
}

void TvlCustomCheckBoxViewData::EditValueToDrawValue(const Variant& AEditValue, TvlCustomEditViewInfo* AViewInfo) const
{
    auto* vi = static_cast<TvlCustomCheckBoxViewInfo*>(AViewInfo);
    vi->State = PreviewMode ? cbsChecked : EditValueToCheckState(Properties(), AEditValue);
    // The caption has already influenced CheckPosition in Calculate by the time it is dropped
    // here. Code that needs the caption after this must take it from the control, as the size
    // measurement does.
    if (IsInplace && !Properties()->IsInplaceLayout())
        vi->Text.clear();
    CalculateFocusRect(vi);
}

void TvlCustomCheckBoxViewData::CalculateFocusRect(TvlCustomCheckBoxViewInfo* AViewInfo) const
{
    // This also sets the background colour, so the call has an effect even when no focus rectangle
    // is wanted.
    AViewInfo->SetBackgroundColor(Style()->GetVisibleColor());
    AViewInfo->FocusRect = TRect{};
    const bool layoutAsStandalone = !IsInplace || Properties()->IsInplaceLayout();
    // The frame goes round the caption when the layout is standalone or in-place layout is on and
    // the check is at a side. In-place with a centred check, it goes round the cell, and only if
    // the paint options ask for it.
    const bool wanted = AViewInfo->Focused &&
                        ((layoutAsStandalone && AViewInfo->CheckPosition != taCenter) ||
                         (IsInplace && AViewInfo->CheckPosition == taCenter &&
                          (AViewInfo->PaintOptions & vlepoShowFocusRectWhenInplace) != 0));
    if (!wanted)
        return;
    TRect r;
    if (AViewInfo->CheckPosition == taCenter)
        r = deflated(AViewInfo->ClientRect, 1);
    else {
        if (AViewInfo->Text.isEmpty())
            return;
        r = AViewInfo->TextRect;
        // With FullFocusRect the frame follows the whole caption area; otherwise the rectangle is
        // first fitted to the measured text. The screen canvas serves for this because no canvas
        // is passed in.
        if (!Properties()->FullFocusRect()) {
            TvlScreenCanvas* canvas = GetScreenCanvas();
            if (AViewInfo->Font != nullptr)
                canvas->SetFont(AViewInfo->Font);
            canvas->TextExtentInRect(AViewInfo->Text, r, int(AViewInfo->DrawTextFlags));
        }
        InflateRect(r, 1, 1);
        r.Bottom += 1;
    }
    if (IsRectEmpty(r))
        return;
    TRect bound;
    if (AViewInfo->CheckPosition == taCenter)
        bound = TRect{r.Left, AViewInfo->ClientRect.Top, r.Right, AViewInfo->ClientRect.Bottom};
    else {
        // The frame may reach 1 pixel beyond TextRect, which cuts off the extra bottom row added
        // above. In-place, the top and bottom limits end up 1 pixel inside TextRect instead, and
        // the right edge stays short of the border.
        bound = AViewInfo->TextRect;
        InflateRect(bound, 1, 1);
        if (IsInplace) {
            bound.Top += 2;
            bound.Bottom -= 2;
        }
        bound.Right = std::min(bound.Right, AViewInfo->BorderRect.Right - 1);
    }
    IntersectRect(AViewInfo->FocusRect, r, bound);
}

void TvlCustomCheckBoxViewData::InternalGetEditConstantPartSize(TvlCanvas* ACanvas, bool AIsInplace,
                                                                const TvlEditMeasureParams& AMeasureParams,
                                                                TSize& ASize, TSize& AMinContentSize,
                                                                TvlCustomEditViewInfo* AViewInfo)
{
    TvlCustomEditViewData::InternalGetEditConstantPartSize(ACanvas, AIsInplace, AMeasureParams, ASize,
                                                           AMinContentSize, AViewInfo);
    auto* vi = static_cast<TvlCustomCheckBoxViewInfo*>(AViewInfo);
    // The check's size is read from the view info, so Calculate must have filled CheckRect before
    // this is called.
    TSize size{vi->CheckRect.Width(), vi->CheckRect.Height()};
    ACanvas->SetFont(Style()->GetVisibleFont());
    const String caption = Edit != nullptr ? visibleCaption(static_cast<const TvlCustomCheckBox*>(Edit)->Caption())
                                           : String();
    if (AIsInplace && vi->CheckPosition != taCenter && !caption.isEmpty())
        size.cx = ACanvas->TextWidth(caption) + (vi->TextRect.Left - vi->ClientRect.Left) +
                  (vi->ClientRect.Right - vi->TextRect.Right);
    else
        size.cx += 4;
    // Standalone, the 4 covers the 2-pixel margins above and below. In-place, the border offset
    // takes part: an offset of 0 adds 2, 1 adds nothing and 2 takes 2 away.
    size.cy += AIsInplace ? 2 * (1 - vi->CheckBorderOffset) : 4;
    const String sample = Properties()->Alignment()->Horz() == taCenter || AIsInplace
                              ? String::fromLatin1("Gg")
                              : caption;
    // An empty caption still reserves the height of a text line, with no width.
    const TSize text = sample.isEmpty() ? TSize{0, ACanvas->TextHeight(String::fromLatin1("Gg"))}
                                        : ACanvas->TextExtent(sample);
    size.cy = std::max(size.cy, text.cy);
    // The layout starts the caption 3 pixels beside the check (see Calculate):
    // the measured width holds that gap, or the caption's end would be cut.
    if (!(AIsInplace && vi->CheckPosition != taCenter && !caption.isEmpty()) && vi->CheckPosition != taCenter)
        size.cx += text.cx + 3;
    ASize = size;
    AMinContentSize = TSize{0, 0};
}

// ---- control --------------------------------------------------------------------------

std::unique_ptr<TvlCustomEditProperties> TvlCustomCheckBox::CreateProperties()
{
    return std::make_unique<TvlCustomCheckBoxProperties>(this);
}

std::unique_ptr<TvlCustomEditProperties> TvlCheckBox::CreateProperties()
{
    return std::make_unique<TvlCheckBoxProperties>(this);
}

void TvlCustomCheckBox::Initialize()
{
    TvlCustomEdit::Initialize();
    // Without double clicks, the second of two quick clicks arrives as an ordinary press, so it
    // toggles the box as well.
    FControlStyle.Exclude(csDoubleClicks);
    SetWidth(121);
    StoreEditValue(Null());
    Variant value;
    PrepareEditValue(Variant(int(cbsUnchecked)), value, false);
    // The initial value is stored directly and does not pass through InternalSetEditValue, so its
    // Click and DoChange calls are not made while the control is being set up.
    StoreEditValue(value);
    ShortRefreshContainer(false);
}

// The state is not kept in a field of its own but derived from the edit value and the active
// properties. The copy in the view info serves painting and has to be kept in step.
TvlCheckBoxState TvlCustomCheckBox::State() const { return EditValueToCheckState(ActiveProperties(), EditValue()); }

void TvlCustomCheckBox::SetState(TvlCheckBoxState Value)
{
    // While loading, the state is only remembered, because turning it into an edit value needs
    // properties that may not have been read yet. Loaded applies it.
    if (ComponentState().Contains(csLoading)) {
        FStateAssignedWhileLoading = true;
        FLoadingState = Value;
        return;
    }
    if (Value == State())
        return;
    Variant value;
    PrepareEditValue(Variant(int(Value)), value, Focused());
    SetInternalEditValue(value);
}

// Translates a state number into the value configured for it: 0 unchecked, 1 checked, 2 grayed.
// Any other number leaves AEditValue untouched, so callers should pass a valid state.
void TvlCustomCheckBox::PrepareEditValue(const Variant& ADisplayValue, Variant& AEditValue, bool)
{
    const TvlCustomCheckBoxProperties* p = ActiveProperties();
    switch (ADisplayValue.AsInteger()) {
    case 0:
        AEditValue = p->ValueUnchecked();
        break;
    case 1:
        AEditValue = p->ValueChecked();
        break;
    case 2:
        AEditValue = p->ValueGrayed();
        break;
    default:
        break;
    }
}

void TvlCustomCheckBox::InternalSetEditValue(const Variant& AValue, bool AValidateEditValue)
{
    const TvlCheckBoxState old = State();
    TvlCustomEdit::InternalSetEditValue(AValue, AValidateEditValue);
    const TvlCheckBoxState now = State();
    // States are compared, not values, so replacing one value by another that means the same state
    // raises no Click or DoChange. The old state must be read before the inherited call stores the
    // new value.
    if (now != old) {
        ViewInfo()->State = now;
        Click();
        DoChange();
    }
    ShortRefreshContainer(false);
}

void TvlCustomCheckBox::Loaded()
{
    // The inherited Loaded ends the csLoading state, so this flag tells ActionChange that loading
    // is still going on.
    FInLoaded = true;
    LockChangeEvents(true);
    LockClick(true);
    try {
        TvlCustomEdit::Loaded();
        // This must follow the inherited Loaded: with csLoading still set, SetState would only
        // remember the value again. With no state assigned, only a control not bound to data is
        // reset to unchecked, so a bound one keeps its data value.
        if (FStateAssignedWhileLoading)
            SetState(FLoadingState);
        else if (!DataBinding()->IsDataAware())
            SetState(cbsUnchecked);
    } catch (...) {
        LockClick(false);
        LockChangeEvents(false, false);
        FInLoaded = false;
        throw;
    }
    LockClick(false);
    LockChangeEvents(false, false);
    FInLoaded = false;
}

void TvlCustomCheckBox::PropertiesChanged(TObject* Sender)
{
    TvlCustomCheckBoxProperties* p = ActiveProperties();
    if (p->IsCaptionAssigned()) {
        SetCaption(p->Caption());
        // Clearing the flag makes the caption move to the control once; later property changes
        // then do not overwrite a caption set on the control itself.
        p->ClearCaptionAssigned();
    }
    // The same edit value can mean another state once the properties change, for example after
    // ValueChecked is given a new value. The comparison with the painted state detects this, and
    // the events are raised although the edit value was not touched.
    if (Initialized() && ViewInfo()->State != State()) {
        ViewInfo()->State = State();
        invalidateCheckRect();
        if (!AreChangeEventsLocked()) {
            Click();
            DoChange();
        }
    }
    TvlCustomEdit::PropertiesChanged(Sender);
}

void TvlCustomCheckBox::CycleState()
{
    {
        // Change events stay locked during the step and are released on both the normal and the
        // failing path. The inner braces end the user action scope before the normal release.
        LockChangeEvents(true);
        const TUserActionScope userAction(this);
        try {
            switch (State()) {
            case cbsUnchecked:
                // With grayed allowed the cycle is unchecked, grayed, checked, unchecked;
                // otherwise grayed is skipped. A box that is already grayed still moves on to
                // checked.
                SetState(ActiveProperties()->AllowGrayed() ? cbsGrayed : cbsChecked);
                break;
            case cbsGrayed:
                SetState(cbsChecked);
                break;
            case cbsChecked:
                SetState(cbsUnchecked);
                break;
            }
        } catch (...) {
            LockChangeEvents(false);
            throw;
        }
    }
    LockChangeEvents(false);
    // Posting waits until the change lock is released. The tests run in order, so validation
    // happens only when immediate posting is on and the value can be posted.
    if (ActiveProperties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(false))
        InternalPostEditValue(true);
}

void TvlCustomCheckBox::SetCheckedFromAction(bool Value)
{
    // The action is the source of this change, so the Click and DoChange that InternalSetEditValue
    // would raise are held back. Both locks are released in reverse order, also when SetChecked
    // throws.
    LockClick(true);
    LockChangeEvents(true);
    try {
        SetChecked(Value);
    } catch (...) {
        LockChangeEvents(false, false);
        LockClick(false);
        throw;
    }
    LockChangeEvents(false, false);
    LockClick(false);
}

void TvlCustomCheckBox::ActionChange(TObject* Sender, bool CheckDefaults)
{
    TvlCustomEdit::ActionChange(Sender, CheckDefaults);
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (action == nullptr)
        return;
    const bool loading = ComponentState().Contains(csLoading) || FInLoaded;
    // A state read while loading takes precedence over the action's. When only defaults may be
    // filled in, a box that is already checked is left alone.
    if ((!loading || !FStateAssignedWhileLoading) && (!CheckDefaults || !Checked()))
        SetCheckedFromAction(action->Checked());
}

TControlActionLinkClass TvlCustomCheckBox::GetActionLinkClass() const
{
    return [](TControl* AClient) {
        return std::make_unique<TvlCheckBoxActionLink>(static_cast<TvlCustomCheckBox*>(AClient));
    };
}

bool TvlCheckBoxActionLink::IsCheckedLinked() const
{
    // A grayed box has no counterpart in the action's two-valued Checked, so it counts as
    // unlinked. So does a box whose value has come to differ from the action's, and SetChecked
    // then leaves it alone.
    return TWinControlActionLink::IsCheckedLinked() && FClient->State() != cbsGrayed &&
           FClient->Checked() == customAction()->Checked();
}

void TvlCheckBoxActionLink::SetChecked(bool Value)
{
    if (IsCheckedLinked())
        FClient->SetCheckedFromAction(Value);
}

bool TvlCustomCheckBox::RefreshContainer(const TPoint& P, TvlMouseButton Button, TShiftState Shift, bool IsMouseEvent)
{
    // The mark is saved before the inherited call recalculates it, so that ProcessViewInfoChanges
    // can see the transition.
    ViewInfo()->PrevMarkState = ViewInfo()->MarkState;
    return TvlCustomEdit::RefreshContainer(P, Button, Shift, IsMouseEvent);
}

void TvlCustomCheckBox::ProcessViewInfoChanges()
{
    TvlCustomEdit::ProcessViewInfoChanges();
    TvlCustomCheckBoxViewInfo* vi = ViewInfo();
    // Releasing the left button over the control turns pressed into hot, and that transition is
    // the click. Dragging off first gives normal, so nothing toggles.
    if (vi->PrevMarkState == cmsPressed && vi->MarkState == cmsHot) {
        // The transition is used up before cycling, because the value change refreshes the
        // container again and would otherwise find the same transition a second time.
        vi->PrevMarkState = cmsHot;
        CycleState();
    }
}

void TvlCustomCheckBox::invalidateCheckRect()
{
    if (HandleAllocated())
        InvalidateRect(ViewInfo()->CheckRect, false);
}

void TvlCustomCheckBox::DoEditKeyDown(uint16_t& Key, TShiftState Shift)
{
    TvlCustomEdit::DoEditKeyDown(Key, Shift);
    // Key repeat sends Space again while the mark is pressed, and a disabled box must not react,
    // so a hold starts only from normal or hot.
    if (Key == VK_SPACE && (ViewInfo()->MarkState == cmsNormal || ViewInfo()->MarkState == cmsHot)) {
        FSpaceHeld = true;
        ShortRefreshContainer(false);
        Key = 0;
    }
}

void TvlCustomCheckBox::DoEditKeyUp(uint16_t& Key, TShiftState Shift)
{
    TvlCustomEdit::DoEditKeyUp(Key, Shift);
    // Both tests are needed: a box pressed by the mouse must not toggle when Space is released.
    // The flag is cleared before the refresh because Calculate reads it to choose the mark.
    if (Key == VK_SPACE && ViewInfo()->MarkState == cmsPressed && FSpaceHeld) {
        FSpaceHeld = false;
        ShortRefreshContainer(false);
        invalidateCheckRect();
        CycleState();
    }
}

void TvlCustomCheckBox::DoEditKeyPress(QChar& Key)
{
    TvlCustomEdit::DoEditKeyPress(Key);
    // In-place, a typed space toggles at once unless the key-down has already pressed the element,
    // in which case the key-up does it. The comparison relies on normal and hot being declared
    // before pressed.
    if (IsInplace() && Key == QLatin1Char(' ') && ViewInfo()->MarkState < cmsPressed) {
        CycleState();
        Key = QChar(0);
    }
}

void TvlCustomCheckBox::DoExit()
{
    // A Space released elsewhere must not leave the element held.
    FSpaceHeld = false;
    TvlCustomEdit::DoExit();
    ShortRefreshContainer(false);
}

void TvlCustomCheckBox::GetEditSizeProperties(TvlEditSizeProperties& AMeasureParams) const
{
    AMeasureParams = TvlEditSizeProperties{};
    AMeasureParams.MaxLineCount = ActiveProperties()->MultiLine() ? 0 : 1;
    // The width comes from the last layout, so the view info must have been calculated for this to
    // be meaningful.
    AMeasureParams.Width = ViewInfo()->TextRect.Width();
}

TvlEditStateColorKind TvlCustomCheckBox::GetEditStateColorKind() const
{
    return Enabled() ? esckNormal : esckDisabled;
}

bool TvlCustomCheckBox::IsNativeBackground() const
{
    return ViewInfo()->NativeStyle && ControlStyle().Contains(csParentBackground) && !IsInplace() && !Transparent();
}

void TvlCustomCheckBox::InitializeViewData(TvlCustomEditViewData* AViewData)
{
    TvlCustomEdit::InitializeViewData(AViewData);
}

void TvlCustomCheckBox::TextChanged()
{
    TvlCustomEdit::TextChanged();
    ViewInfo()->Text = Caption();
    ShortRefreshContainer(false);
    // The update region of the view info adds nothing of its own for a changed caption, so the
    // whole control is repainted.
    Invalidate();
}

void TvlCustomCheckBox::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONUP:
        // Our click comes from the state change alone.
        FControlState.Exclude(csClicked);
        break;
    case CM_DIALOGCHAR:
        if (IsAccel(QChar(char16_t(Message.WParam)), Caption()) && CanFocus()) {
            SetFocus();
            // Focus is checked again because SetFocus may not succeed, or focus may move on at
            // once; then the box does not toggle. The key still counts as handled and is not
            // passed on.
            if (Focused())
                CycleState();
            Message.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TvlCustomEdit::Dispatch(Message);
}
