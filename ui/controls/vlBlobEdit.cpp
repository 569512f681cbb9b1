// The blob editor's settings, its one-line look (an icon or a short text)
// and the unit that makes its icons and registers it.
#include "ui/controls/vlBlobEdit.h"

#include <algorithm>

#include "platform/rtl/Startup.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlEditPaintUtils.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlTextEditPublished.h"

namespace {

// The four name tables here serve the Enum entries in TvlBlobEditProperties::StaticClassInfo.
const char* const blobEditKindNames[] = {"bekAuto", "bekMemo", "bekPict", "bekOle", "bekBlob"};
constexpr TEnumInfo blobEditKindInfo{"TvlBlobEditKind", blobEditKindNames};
const char* const blobPaintStyleNames[] = {"bpsDefault", "bpsIcon", "bpsText"};
constexpr TEnumInfo blobPaintStyleInfo{"TvlBlobPaintStyle", blobPaintStyleNames};
const char* const scrollStyleNames[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
constexpr TEnumInfo scrollStyleInfo{"TScrollStyle", scrollStyleNames};
const char* const transparencyNames[] = {"gtDefault", "gtOpaque", "gtTransparent"};
constexpr TEnumInfo transparencyInfo{"TvlImageTransparency", transparencyNames};

// A value that is neither null nor a string counts as filled. Only the icon choice asks this; the
// display texts test for null alone.
bool isEmptyBlob(const Variant& AValue) { return VarIsNull(AValue) || (VarIsStr(AValue) && VarToStr(AValue).isEmpty()); }

}  // namespace

// ---- settings ---------------------------------------------------------------------------

TvlCustomBlobEditProperties::TvlCustomBlobEditProperties(TPersistent* AOwner) : TvlCustomPopupEditProperties(AOwner)
{
    SetPopupMinWidth(160);
    SetPopupMinHeight(140);
    SetImmediatePopup(true);
    // The default is copied into the field once, so a default changed later does not reach
    // settings that already exist.
    FPictureGraphicClass = GetDefaultPictureGraphicClass();
}

void TvlCustomBlobEditProperties::SetBlobEditKind(TvlBlobEditKind Value)
{
    // An unchanged kind returns before the button is touched and before Changed, which also keeps
    // repeated assignments quiet.
    if (Value == FBlobEditKind)
        return;
    FBlobEditKind = Value;
    // Only the first button follows the kind: a down arrow for a memo or a picture, an ellipsis
    // for the rest. Settings without buttons are allowed, hence the count test before Items(0).
    if (Buttons()->Count() > 0)
        Buttons()->Items(0)->SetKind(Value == bekMemo || Value == bekPict ? bkDown : bkEllipsis);
    Changed();
}

String TvlCustomBlobEditProperties::PictureGraphicClassName() const
{
    // No class reads as an empty name, which the setter turns back into no class, so both states
    // survive a round trip.
    return FPictureGraphicClass != nullptr ? FPictureGraphicClass->Name : String();
}

void TvlCustomBlobEditProperties::SetPictureGraphicClassName(const String& Value)
{
    // An empty name clears the class. A name that FindGraphicClass does not know is ignored and
    // the present class stays.
    if (Value.isEmpty())
        SetPictureGraphicClass(nullptr);
    else if (TGraphicClass c = FindGraphicClass(Value))
        SetPictureGraphicClass(c);
}

TGraphicClass TvlCustomBlobEditProperties::GetDefaultPictureGraphicClass()
{
    return TvlCustomImageProperties::GetDefaultGraphicClass();
}

TGraphicClass TvlCustomBlobEditProperties::GetGraphicClass(TObject* AItem, int ARecordIndex,
                                                           bool APastingFromClipboard) const
{
    // The handler gets AClass by reference and may replace the choice; without a handler the
    // callback leaves it as it is. The lambda captures the arguments by reference, so it must not
    // be kept beyond this call.
    return ChooseGraphicClass(FPictureGraphicClass, APastingFromClipboard, [&](TGraphicClass& AClass) {
        if (OnGetGraphicClass)
            OnGetGraphicClass(AItem, ARecordIndex, APastingFromClipboard, AClass);
    });
}

void TvlCustomBlobEditProperties::ResolveBlobEditKind()
{
    // Only an automatic kind is resolved. Once a kind is stored, from the data or from the caller,
    // the provider is not asked again until someone sets bekAuto.
    if (FBlobEditKind != bekAuto)
        return;
    IvlEditDefaultValuesProvider* provider = DefaultValuesProvider();
    // With a provider that has no data yet the kind stays automatic, so a later read tries again.
    // Settling on bekBlob here would fix the wrong kind before the data arrives. Without a
    // provider there is nothing to wait for and bekBlob is taken at once.
    if (provider != nullptr && !provider->HasDataAvailable())
        return;
    TvlBlobEditKind kind = bekBlob;
    if (provider != nullptr) {
        // The provider speaks in plain numbers: 2 is a picture, 3 a memo, 4 an OLE object. Any
        // other number becomes a plain blob, so the result is never bekAuto.
        switch (provider->ProvidedBlobKind()) {
        case 2: kind = bekPict; break;
        case 3: kind = bekMemo; break;
        case 4: kind = bekOle; break;
        default: kind = bekBlob; break;
        }
    }
    // The data decides the kind: nobody is told of the change.
    LockUpdate(true);
    // SetBlobEditKind still runs in full under the lock, so the first button follows the resolved
    // kind. The lock is released on both ways out; a missed release would leave it unbalanced.
    try {
        SetBlobEditKind(kind);
    } catch (...) {
        LockUpdate(false);
        throw;
    }
    LockUpdate(false);
}

// The answer can still be bekAuto while the provider has no data, so callers must cope with it;
// BlobIconIndex, for one, treats it as a blob.
TvlBlobEditKind TvlCustomBlobEditProperties::ResolvedBlobEditKind() const
{
    // Resolving happens wherever the kind is read, also in painting, where
    // the settings are reached as const: the stored kind is a cache of the
    // data's kind, not a setting the caller holds constant.
    const_cast<TvlCustomBlobEditProperties*>(this)->ResolveBlobEditKind();
    return FBlobEditKind;
}

void TvlCustomBlobEditProperties::Assign(const TPersistent* Source)
{
    const auto* p = dynamic_cast<const TvlCustomBlobEditProperties*>(Source);
    // A source of another class has none of the fields below, so the base class alone decides what
    // to take from it.
    if (p == nullptr) {
        TvlCustomPopupEditProperties::Assign(Source);
        return;
    }
    // The scope spans the base assignment and every setter below, so the whole copy counts as one
    // update.
    TvlEditUpdateScope<TvlCustomBlobEditProperties> update(this);
    TvlCustomPopupEditProperties::Assign(Source);
    FAlwaysSaveData = p->FAlwaysSaveData;
    FApplyStyleToButtons = p->FApplyStyleToButtons;
    // The kind goes through its setter so that a changed kind also changes the first button. The
    // stored kind is copied as it stands: if the source has already resolved bekAuto to bekMemo,
    // this object gets bekMemo and does not consult its own provider.
    SetBlobEditKind(p->FBlobEditKind);
    SetBlobPaintStyle(p->FBlobPaintStyle);
    FMemoAutoReplace = p->FMemoAutoReplace;
    FMemoCharCase = p->FMemoCharCase;
    FMemoMaxLength = p->FMemoMaxLength;
    FMemoOEMConvert = p->FMemoOEMConvert;
    FMemoScrollBars = p->FMemoScrollBars;
    FMemoWantReturns = p->FMemoWantReturns;
    FMemoWantTabs = p->FMemoWantTabs;
    FMemoWordWrap = p->FMemoWordWrap;
    FPictureAutoSize = p->FPictureAutoSize;
    FPictureFilter = p->FPictureFilter;
    // The event handlers below are copied with the data, so source and copy call the same handlers
    // afterwards.
    SetPictureGraphicClass(p->FPictureGraphicClass);
    FPictureTransparency = p->FPictureTransparency;
    FShowExPopupItems = p->FShowExPopupItems;
    FShowPicturePopup = p->FShowPicturePopup;
    OnAssignPicture = p->OnAssignPicture;
    OnGetGraphicClass = p->OnGetGraphicClass;
}

TvlCustomEditClass TvlCustomBlobEditProperties::GetContainerClass() const
{
    // The factory captures nothing, so it stays usable after these settings are gone. The popup
    // window factory below is built the same way.
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlBlobEdit>(AOwner, AIsInplace);
    };
}

bool TvlCustomBlobEditProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) const
{
    // Two values count as equal on display only for memos shown as text, and then by their whole
    // text, not just the visible first line. Every other combination answers false, even for
    // identical values.
    const TvlBlobEditKind kind = ResolvedBlobEditKind();
    return FBlobPaintStyle == TvlBlobPaintStyle::bpsText && kind == bekMemo && VarIsStr(AEditValue1) && VarIsStr(AEditValue2) &&
           VarToStr(AEditValue1) == VarToStr(AEditValue2);
}

String BlobDisplayText(const Variant& AValue, const TvlCustomBlobEditProperties* AProperties, bool AFullText)
{
    const TvlBlobEditKind kind = AProperties->BlobEditKind();
    // The full text bypasses the paint style, so a memo painted as an icon can still deliver its
    // content. A memo whose value is not a string falls through to the one-line forms.
    if (AFullText && kind == bekMemo && VarIsStr(AValue))
        return VarToStr(AValue);
    switch (AProperties->BlobPaintStyle()) {
    case TvlBlobPaintStyle::bpsDefault:
        // The default style shows a fixed word for a memo or a picture, with one wording for null
        // and another for any other value. Other kinds show nothing.
        if (kind == bekMemo)
            return GetResourceString(VarIsNull(AValue) ? vlEditConsts::vlSBlobMemoEmpty : vlEditConsts::vlSBlobMemo);
        if (kind == bekPict)
            return GetResourceString(VarIsNull(AValue) ? vlEditConsts::vlSBlobPictureEmpty
                                                       : vlEditConsts::vlSBlobPicture);
        return String();
    case TvlBlobPaintStyle::bpsText:
        if (kind == bekMemo && !VarIsNull(AValue)) {
            const String text = VarToStr(AValue);
            // Only the first line is kept: "First\r\nSecond" gives "First". Without a break
            // find_if returns the end and the whole text remains, while a text that starts with a
            // break gives an empty string.
            const auto end = std::find_if(text.begin(), text.end(), [](QChar c) { return c == '\r' || c == '\n'; });
            return text.left(int(end - text.begin()));
        }
        return String();
    // The icon style ends here: it has no text of its own.
    default:
        return String();
    }
}

// Icons come in pairs, the empty one at the even index and the filled one after it. A memo with
// text gives 2 + 1 = 3, which buildBlobIcons draws as i = 3: picture 3 / 2 = 1, the sheet, filled
// because 3 is odd. The order in the two functions must stay the same.
int BlobIconIndex(TvlBlobEditKind AKind, const Variant& AValue)
{
    int index = 0;  // a blob, and a kind the data left automatic
    if (AKind == bekMemo)
        index = 2;
    else if (AKind == bekPict)
        index = 4;
    else if (AKind == bekOle)
        index = 6;
    return isEmptyBlob(AValue) ? index : index + 1;
}

String TvlCustomBlobEditProperties::GetDisplayText(const Variant& AEditValue, bool AFullText, bool) const
{
    if (VarIsNull(AEditValue))
        return String();
    // This goes by the stored kind and does not resolve it, so a kind that is still automatic
    // gives an empty string.
    switch (FBlobEditKind) {
    case bekMemo: return BlobDisplayText(AEditValue, this, AFullText);
    case bekPict: return GetResourceString(vlEditConsts::vlSBlobPicture);
    case bekOle: return QStringLiteral("OLE");
    case bekBlob: return QStringLiteral("BLOB");
    default: return String();
    }
}

uint32_t TvlCustomBlobEditProperties::GetSpecialFeatures() const
{
    return TvlCustomPopupEditProperties::GetSpecialFeatures() | (FBlobEditKind == bekPict ? 1u : 0u);
}

uint32_t TvlCustomBlobEditProperties::GetSupportedOperations() const
{
    return Buttons()->Count() == 0 ? 4u : 4u | 32u;
}

int TvlCustomBlobEditProperties::GetEditValueSource(bool) const
{
    // A memo edits the text; the data provider here has no way to ask for
    // the value as it is, so a memo always goes by its text.
    return ResolvedBlobEditKind() == bekMemo ? 1 : 0;
}

TvlEditPopupWindowClass TvlCustomBlobEditProperties::GetPopupWindowClass() const
{
    return [](TWinControl* AOwnerControl, IvlEditPopupWindowOwner* AEdit) -> std::unique_ptr<TvlCustomEditPopupWindow> {
        return std::make_unique<TvlBlobEditPopupWindow>(AOwnerControl, AEdit);
    };
}

std::unique_ptr<TvlCustomEditViewInfo> TvlCustomBlobEditProperties::CreateViewInfo() const
{
    auto info = std::make_unique<TvlBlobEditViewInfo>();
    info->Properties = this;
    return info;
}

std::unique_ptr<TvlCustomEditViewData> TvlCustomBlobEditProperties::CreateViewData(TvlCustomEditStyle* AStyle,
                                                                                   bool AIsInplace,
                                                                                   bool APreviewMode) const
{
    auto data = std::make_unique<TvlBlobEditViewData>(this, AStyle, AIsInplace);
    data->PreviewMode = APreviewMode;
    return data;
}

// Makes a fresh object with the constructor's settings; nothing is copied from this one.
// TvlBlobEditProperties defines its own version so that it produces its own class, and a further
// descendant would need the same.
std::unique_ptr<TvlCustomEditProperties> TvlCustomBlobEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomBlobEditProperties>(AOwner);
}

const TClassInfo* TvlCustomBlobEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomBlobEditProperties::StaticClassInfo()
{
    // Built on the first call and kept for the rest of the run, so the returned reference and the
    // pointer from ClassInfo stay valid.
    static const TClassInfo info = TClassInfoBuilder<TvlCustomBlobEditProperties>(
                                       "TvlCustomBlobEditProperties", &TvlCustomPopupEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

const TClassInfo* TvlBlobEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlBlobEditProperties::StaticClassInfo()
{
    using P = TvlBlobEditProperties;
    using namespace vlTextEditPublished;
    // Each Stored call belongs to the entry directly above it, so a new entry put between the two
    // would take over the condition. ImmediatePopup is listed with true, the value the constructor
    // sets; the two should change together.
    static const TClassInfo info =
        TClassInfoBuilder<P>("TvlBlobEditProperties", &TvlCustomBlobEditProperties::StaticClassInfo())
            .Bool("AlwaysSaveData", &P::AlwaysSaveData, &P::SetAlwaysSaveData, true)
            .Object("AssignedValues", &P::AssignedValues, &P::SetAssignedValues)
            .Enum("BlobEditKind", blobEditKindInfo, &P::BlobEditKind, &P::SetBlobEditKind, bekAuto)
            .Enum("BlobPaintStyle", blobPaintStyleInfo, &P::BlobPaintStyle, &P::SetBlobPaintStyle, TvlBlobPaintStyle::bpsIcon)
            .Int("ClearKey", &P::ClearKey, &P::SetClearKey, TShortCut(0))
            .Enum("ImeMode", imeModeInfo, &P::ImeMode, &P::SetImeMode, imDontCare)
            .Str("ImeName", &P::ImeName, &P::SetImeName)
            .Bool("ImmediatePopup", &P::ImmediatePopup, &P::SetImmediatePopup, true)
            .Bool("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost, false)
            .Bool("MemoAutoReplace", &P::MemoAutoReplace, &P::SetMemoAutoReplace, false)
            .Enum("MemoCharCase", charCaseInfo, &P::MemoCharCase, &P::SetMemoCharCase, ecNormal)
            .Int("MemoMaxLength", &P::MemoMaxLength, &P::SetMemoMaxLength, 0)
            .Bool("MemoOEMConvert", &P::MemoOEMConvert, &P::SetMemoOEMConvert, false)
            .Enum("MemoScrollBars", scrollStyleInfo, &P::MemoScrollBars, &P::SetMemoScrollBars, ssNone)
            .Bool("MemoWantReturns", &P::MemoWantReturns, &P::SetMemoWantReturns, true)
            .Bool("MemoWantTabs", &P::MemoWantTabs, &P::SetMemoWantTabs, true)
            .Bool("MemoWordWrap", &P::MemoWordWrap, &P::SetMemoWordWrap, true)
            .Bool("PictureAutoSize", &P::PictureAutoSize, &P::SetPictureAutoSize, true)
            .Str("PictureFilter", &P::PictureFilter, &P::SetPictureFilter)
            .Str("PictureGraphicClassName", &P::PictureGraphicClassName, &P::SetPictureGraphicClassName)
            .Stored(&P::IsPictureGraphicClassNameStored)
            .Enum("PictureTransparency", transparencyInfo, &P::PictureTransparency, &P::SetPictureTransparency,
                  gtDefault)
            .Bool("IsPictureGraphicClassNameEmpty", &P::IsPictureGraphicClassNameEmpty,
                  &P::ReadIsPictureGraphicClassNameEmpty)
            .Stored(&P::IsPictureGraphicClassNameEmpty)
            .Int("PopupHeight", &P::PopupHeight, &P::SetPopupHeight, 200)
            .Int("PopupWidth", &P::PopupWidth, &P::SetPopupWidth, 250)
            .Bool("ReadOnly", &P::ReadOnly, &P::SetReadOnly)
            .Stored([](const P& p) { return p.IsReadOnlyStored(); })
            .Bool("ShowExPopupItems", &P::ShowExPopupItems, &P::SetShowExPopupItems, true)
            .Bool("ShowPicturePopup", &P::ShowPicturePopup, &P::SetShowPicturePopup, true)
            .Build();
    return info;
}

std::unique_ptr<TvlCustomEditProperties> TvlBlobEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlBlobEditProperties>(AOwner);
}

// ---- icons ---------------------------------------------------------------------------------

namespace {

std::unique_ptr<TImageList>& blobIcons()
{
    // Holds null until the unit's start routine fills it and again after its end routine resets
    // it.
    static std::unique_ptr<TImageList> list;
    return list;
}

// Our own eight 16 x 16 pictures on an olive mask: a chip for a blob, a
// sheet for a memo, a landscape for a picture, two linked frames for an
// embedded object; the empty ones are outlines only.
void buildBlobIcons()
{
    auto list = std::make_unique<TImageList>(nullptr);
    list->SetWidth(16);
    list->SetHeight(16);
    // Pixels in this colour become see-through in the list, so a drawing must not use it for
    // anything meant to be visible.
    const TColor mask = 0x008080;
    for (int i = 0; i < 8; ++i) {
        // Odd numbers are the filled versions and i / 2 picks the drawing: i = 5 is the filled
        // landscape, the icon for a picture that has a value.
        const bool filled = i % 2 == 1;
        TBitmap b;
        b.SetSize(16, 16);
        TCanvas* c = b.Canvas();
        // The whole bitmap starts as mask, which leaves everything around the drawing see-through.
        c->Brush()->SetColor(mask);
        c->FillRect(TRect{0, 0, 16, 16});
        c->Pen()->SetColor(filled ? clBlack : clGray);
        // The brush fills the inside of each Rectangle below. With the mask colour the inside
        // disappears and just the grey outline is left.
        c->Brush()->SetColor(filled ? clWhite : mask);
        switch (i / 2) {
        case 0:  // chip
            c->Rectangle(3, 3, 13, 13);
            if (filled) {
                c->Brush()->SetColor(clGray);
                c->FillRect(TRect{5, 5, 11, 11});
            }
            break;
        case 1:  // sheet with lines
            c->Rectangle(3, 1, 13, 15);
            if (filled)
                for (int y = 4; y < 13; y += 3) {
                    c->MoveTo(5, y);
                    c->LineTo(11, y);
                }
            break;
        case 2:  // landscape
            c->Rectangle(1, 3, 15, 13);
            if (filled) {
                // The green ground and the yellow sun are filled inside the frame drawn before
                // them, so its black outline stays whole.
                c->Brush()->SetColor(clGreen);
                c->FillRect(TRect{2, 9, 14, 12});
                c->Brush()->SetColor(clYellow);
                c->FillRect(TRect{10, 5, 13, 8});
            }
            break;
        default:  // two frames
            c->Rectangle(1, 1, 10, 10);
            // The second frame is drawn over the first and its brush wipes out the corner they
            // share, in the empty version too, so it appears to lie in front.
            c->Rectangle(6, 6, 15, 15);
            break;
        }
        // The position in the list is the icon's index, so the pictures must be added in the order
        // BlobIconIndex counts them.
        list->AddMasked(&b, mask);
    }
    // The list is handed over only when complete; an exception while drawing leaves the holder as
    // it was.
    blobIcons() = std::move(list);
}

}  // namespace

// The holder keeps ownership, so callers must not delete the list. They must also accept null,
// which they get before the unit starts and after it ends.
TImageList* BlobEditIcons() { return blobIcons().get(); }

// ---- view info and view data -------------------------------------------------------------

void TvlBlobEditViewInfo::Offset(int DX, int DY)
{
    TvlCustomTextEditViewInfo::Offset(DX, DY);
    // The base class does not know IconRect; without this the icon would stay behind when the rest
    // of the view moves.
    OffsetRect(IconRect, DX, DY);
}

void TvlBlobEditViewInfo::InternalPaint(TvlCanvas* ACanvas)
{
    if (!ACanvas->RectVisible(Bounds))
        return;
    // IconIndex -1 marks a value shown as text. When that text is empty the other branch runs,
    // finds no valid index and draws just the editor itself.
    if (IconIndex == -1 && !Text.isEmpty()) {
        DrawCustomEdit(ACanvas, true);
        // The background is already painted at this point, so the brush is cleared to keep the
        // text from painting over it.
        ACanvas->Brush()->SetStyle(bsClear);
        DrawText(ACanvas);
    } else {
        const TImageList* icons = BlobEditIcons();
        if (icons != nullptr && IconIndex >= 0 && IconIndex < icons->Count()) {
            // The clip is narrowed only while the icon is drawn, so an icon larger than the client
            // area does not spill over the border or the buttons.
            ACanvas->SaveClipRegion();
            TRect clip;
            IntersectRect(clip, IconRect, ClientRect);
            ACanvas->IntersectClipRect(clip);
            if (Transparent)
                icons->Draw(ACanvas->Canvas(), IconRect.Left, IconRect.Top, IconIndex, Enabled);
            else
                DrawGlyphFromImageList(ACanvas, icons, IconIndex, IconRect, BackgroundColor(), Enabled);
            ACanvas->RestoreClipRegion();
            // Here the icon comes before the background, the reverse of the text branch. Its area
            // is then excluded so that DrawCustomEdit does not paint over it. This must follow
            // RestoreClipRegion, which would otherwise undo the exclusion.
            if (!Transparent)
                ACanvas->ExcludeClipRect(clip);
        }
        DrawCustomEdit(ACanvas, true);
    }
    // The focus frame is for a standalone editor without a popup window. It sits one pixel inside
    // the client area, and the font and brush colours left by the drawing above are replaced
    // first.
    if (Focused && !IsInplace && !HasPopupWindow) {
        TRect r = ClientRect;
        InflateRect(r, -1, -1);
        ACanvas->Canvas()->Font()->SetColor(clWhite);
        ACanvas->SetBrushColor(clBlack);
        ACanvas->DrawFocusRect(r);
    }
}

void TvlBlobEditViewData::Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos,
                                    TvlMouseButton AButton, TShiftState AShift, TvlCustomEditViewInfo* AViewInfo,
                                    bool AIsMouseEvent)
{
    TvlCustomDropDownEditViewData::Calculate(ACanvas, ABounds, AMousePos, AButton, AShift, AViewInfo, AIsMouseEvent);
    // The view info must be the kind that CreateViewInfo makes, as the cast relies on it. The base
    // calculation has to come first, because the icon is placed from ClientRect.
    auto* info = static_cast<TvlBlobEditViewInfo*>(AViewInfo);
    const TRect c = info->ClientRect;
    if (const TImageList* icons = BlobEditIcons()) {
        // Centres the icon: a client area 80 wide and 20 high at the origin puts a 16 x 16 icon at
        // 32, 2. In an area 10 wide, left becomes -3 and InternalPaint clips what sticks out.
        const int left = c.Left + (c.Width() - icons->Width()) / 2;
        const int top = c.Top + (c.Height() - icons->Height()) / 2;
        info->IconRect = TRect{left, top, left + icons->Width(), top + icons->Height()};
    } else {
        info->IconRect = TRect{};
    }
    // Without an editor there is no value to take here, so the text and the icon index are left to
    // whoever calls EditValueToDrawValue with one.
    if (Edit != nullptr)
        EditValueToDrawValue(Edit->EditValue(), info);
    PrepareDrawTextFlags(ACanvas, info);
}

void TvlBlobEditViewData::EditValueToDrawValue(const Variant& AEditValue, TvlCustomEditViewInfo* AViewInfo) const
{
    auto* info = static_cast<TvlBlobEditViewInfo*>(AViewInfo);
    // The kind is resolved for both styles, before the base class turns the value into text, so an
    // automatic kind gets its chance to settle first.
    const TvlBlobEditKind kind = Properties()->ResolvedBlobEditKind();
    if (Properties()->BlobPaintStyle() == TvlBlobPaintStyle::bpsIcon) {
        // Text and its layout data are cleared because the view info may still hold those of an
        // earlier value.
        info->Text.clear();
        info->ResetTextOutData();
        info->IconIndex = BlobIconIndex(kind, AEditValue);
    } else {
        TvlCustomDropDownEditViewData::EditValueToDrawValue(AEditValue, AViewInfo);
        // Tells InternalPaint to draw the text; an index left from an earlier icon would win over
        // it.
        info->IconIndex = -1;
    }
}

void TvlBlobEditViewData::InternalEditValueToDisplayText(const Variant& AEditValue, String& AText) const
{
    // Asks for the short form, so a memo of several lines is drawn as its first line only.
    AText = BlobDisplayText(AEditValue, Properties(), false);
}

void TvlBlobEditViewData::InternalGetEditConstantPartSize(TvlCanvas* ACanvas, bool AIsInplace,
                                                          const TvlEditMeasureParams& AMeasureParams, TSize& ASize,
                                                          TSize& AMinContentSize, TvlCustomEditViewInfo* AViewInfo)
{
    TvlCustomDropDownEditViewData::InternalGetEditConstantPartSize(ACanvas, AIsInplace, AMeasureParams, ASize,
                                                                   AMinContentSize, AViewInfo);
    // The icon's width is added to what the base class measured. Text styles need no addition, and
    // without an icon list the size stays as it was.
    if (Properties()->BlobPaintStyle() == TvlBlobPaintStyle::bpsIcon)
        if (const TImageList* icons = BlobEditIcons())
            ASize.cx += icons->Width();
}

void TvlBlobEditViewData::PrepareDrawTextFlags(TvlCanvas*, TvlCustomTextEditViewInfo* AViewInfo) const
{
    uint32_t flags = vltoSingleLine | vltoCenterVert;
    // A standalone editor always shortens its text with an ellipsis; an in-place one does so only
    // when its paint options ask for it. The assignment below replaces all earlier flags rather
    // than adding to them.
    if (!IsInplace || (AViewInfo->PaintOptions & vlepoShowEndEllipsis) != 0)
        flags |= vltoEndEllipsis;
    AViewInfo->DrawTextFlags = flags;
}

// ---- unit ----------------------------------------------------------------------------------

void AddvlBlobEditUnit(TStartupList& AList)
{
    AList.Add(
        QStringLiteral("vlBlobEdit"),
        [] {
            // The icons exist before the settings class is registered, so an editor created
            // through the registry finds them ready.
            buildBlobIcons();
            RegisterEditProperties(&TvlBlobEditProperties::StaticClassInfo(),
                                   GetResourceString(vlEditConsts::svlSEditRepositoryBlobItem),
                                   [](TPersistent* AOwner) { return std::make_unique<TvlBlobEditProperties>(AOwner); });
        },
        [] {
            // The reverse of the start: the class is withdrawn first, and only then are the icons
            // freed.
            UnregisterEditProperties(&TvlBlobEditProperties::StaticClassInfo());
            blobIcons().reset();
        });
}
