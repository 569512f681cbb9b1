// The image combo box's items, settings, view data and view info.
#include "ui/editors/vlImageComboBox.h"
#include "ui/editors/vlTextEditPublished.h"

#include "platform/rtl/TypInfo.h"
#include "ui/editors/vlEditPaintUtils.h"
#include "ui/foundation/vlGraphics.h"
#include "ui/foundation/vxThemeManager.h"

// ------------------------------------------------------------ items

TvlImageComboBoxItem::TvlImageComboBoxItem(TCollection* Collection) : TCollectionItem(Collection)
{
    // Null is also the declared default of Value in StaticClassInfo, so the two have to be changed
    // together.
    FValue = Null();
    // A null collection, or one of another class, leaves no properties to ask, and the image index
    // then keeps its initial value.
    const auto* items = dynamic_cast<const TvlImageComboBoxItems*>(Collection);
    const TvlCustomImageComboBoxProperties* properties = items != nullptr ? items->Properties() : nullptr;
    // The collection does not count this item yet: it becomes the last.
    const int index = Collection != nullptr ? Collection->Count() : 0;
    // A new item gets the image at its own position only if the list reaches that far. With two
    // items present the new index is 2, so the list needs at least three images; with fewer, the
    // index stays as initialized.
    if (properties != nullptr && properties->Images() != nullptr && properties->Images()->Count() >= index + 1)
        FImageIndex = index;
}

// Copies the fields directly instead of calling the setters, so one change notice covers the whole
// item. A source of any other class is left to the base class.
void TvlImageComboBoxItem::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlImageComboBoxItem*>(Source);
    if (source == nullptr) {
        TCollectionItem::Assign(Source);
        return;
    }
    FDescription = source->FDescription;
    FImageIndex = source->FImageIndex;
    FTag = source->FTag;
    FValue = source->FValue;
    // The notice travels through the collection's Update to the owning properties. The argument
    // false says that just this item changed, not the whole collection.
    Changed(false);
}

void TvlImageComboBoxItem::SetDescription(const String& Value)
{
    // Storing an equal text is not a change, so the properties and whoever listens to them are not
    // disturbed.
    if (Value == FDescription)
        return;
    FDescription = Value;
    Changed(false);
}

void TvlImageComboBoxItem::SetImageIndex(int Value)
{
    if (Value == FImageIndex)
        return;
    FImageIndex = Value;
    Changed(false);
}

void TvlImageComboBoxItem::SetValue(const Variant& Value)
{
    // The comparison is between variants and is meant to be exact, so replacing a value by one
    // that merely looks alike can still count as a change.
    if (InternalVarEqualsExact(Value, FValue))
        return;
    FValue = Value;
    Changed(false);
}

const TClassInfo* TvlImageComboBoxItem::ClassInfo() const { return &StaticClassInfo(); }

// The table is built on the first call and shared afterwards. The numbers and the Null here are
// the declared defaults; an image index picked by the constructor can differ from the declared -1.
const TClassInfo& TvlImageComboBoxItem::StaticClassInfo()
{
    using I = TvlImageComboBoxItem;
    static const TClassInfo info = TClassInfoBuilder<I>("TvlImageComboBoxItem", &TCollectionItem::StaticClassInfo())
                                       .Str("Description", &I::Description, &I::SetDescription)
                                       .Int("ImageIndex", &I::ImageIndex, &I::SetImageIndex, -1)
                                       .Int("Tag", &I::Tag, &I::SetTag, 0)
                                       .Var("Value", &I::Value, &I::SetValue, Null())
                                       .Build();
    return info;
}

// The owner is held twice: the base class knows it as a plain persistent owner, while FProperties
// keeps its real type for Update and for the constructor of a new item. It must not be null,
// because Update calls through it without a check.
TvlImageComboBoxItems::TvlImageComboBoxItems(TvlCustomImageComboBoxProperties* AOwner)
    : TOwnedCollection(AOwner, ItemClassOf<TvlImageComboBoxItem>()), FProperties(AOwner)
{
}

// Joins the items to the properties: a change of an item arrives here and goes on as a change of
// the properties themselves.
void TvlImageComboBoxItems::Update(TCollectionItem* Item)
{
    TOwnedCollection::Update(Item);
    FProperties->Changed();
}

// ------------------------------------------------------------ properties

TvlCustomImageComboBoxProperties::TvlCustomImageComboBoxProperties(TPersistent* AOwner)
    : TvlCustomComboBoxProperties(AOwner)
{
    FItems = std::make_unique<TvlImageComboBoxItems>(this);
    FImagesChangeLink = std::make_unique<TChangeLink>();
    // Both image lists report to the same handler, so a change inside either of them is treated
    // alike. Each still needs its own link, since the two lists can be assigned and released
    // separately.
    FImagesChangeLink->OnChange = TNotifyEvent(this, &TvlCustomImageComboBoxProperties::imagesChanged);
    FLargeImagesChangeLink = std::make_unique<TChangeLink>();
    FLargeImagesChangeLink->OnChange = TNotifyEvent(this, &TvlCustomImageComboBoxProperties::imagesChanged);
    SetDropDownListStyle(lsFixedList);
}

TvlCustomImageComboBoxProperties::~TvlCustomImageComboBoxProperties()
{
    // The handlers are cleared before the lists are let go. Otherwise a notice sent while
    // detaching could run imagesChanged on an object that is already being destroyed.
    FImagesChangeLink->OnChange = {};
    FLargeImagesChangeLink->OnChange = {};
    SetImages(nullptr);
    SetLargeImages(nullptr);
}

// Makes an empty object of this same class. A descendant has to override it, as
// TvlImageComboBoxProperties does, or it would get an instance of this base class instead of its
// own.
std::unique_ptr<TvlCustomEditProperties> TvlCustomImageComboBoxProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomImageComboBoxProperties>(AOwner);
}

void TvlCustomImageComboBoxProperties::Assign(const TPersistent* Source)
{
    // The setters below each report their change; the update bracket holds them together until
    // EndUpdate. A source of another class gives just what the base Assign can take from it.
    BeginUpdate();
    TvlCustomComboBoxProperties::Assign(Source);
    if (const auto* source = dynamic_cast<const TvlCustomImageComboBoxProperties*>(Source)) {
        SetDefaultDescription(source->FDefaultDescription);
        SetDefaultImageIndex(source->FDefaultImageIndex);
        SetImageAlign(source->FImageAlign);
        // The image lists are shared with the source by pointer, while the items are copied into
        // this object's own collection.
        SetImages(source->FImages);
        SetItems(source->FItems.get());
        SetLargeImages(source->FLargeImages);
        SetMultiLineText(source->FMultiLineText);
        SetShowDescriptions(source->FShowDescriptions);
    }
    EndUpdate();
}

namespace {

// Common body of the simple setters: an equal value is ignored, any other is stored first and
// reported after, so that listeners already read the new value.
template <class T>
void setReported(TvlCustomEditProperties* AProperties, T& AField, const T& Value)
{
    if (Value == AField)
        return;
    AField = Value;
    AProperties->Changed();
}

}  // namespace

void TvlCustomImageComboBoxProperties::SetDefaultDescription(const String& Value)
{
    setReported(this, FDefaultDescription, Value);
}

void TvlCustomImageComboBoxProperties::SetDefaultImageIndex(int Value) { setReported(this, FDefaultImageIndex, Value); }
void TvlCustomImageComboBoxProperties::SetImageAlign(TvlImageAlign Value) { setReported(this, FImageAlign, Value); }
void TvlCustomImageComboBoxProperties::SetMultiLineText(bool Value) { setReported(this, FMultiLineText, Value); }
void TvlCustomImageComboBoxProperties::SetShowDescriptions(bool Value) { setReported(this, FShowDescriptions, Value); }

// The list is not owned. The link brings its change notices here, and the notificator lets
// FreeNotification drop the pointer when the list is destroyed. Null detaches the current list.
void TvlCustomImageComboBoxProperties::SetImages(TImageList* Value)
{
    AssignImageList(Value, FImages, FImagesChangeLink.get(), FreeNotificator());
}

void TvlCustomImageComboBoxProperties::SetLargeImages(TImageList* Value)
{
    AssignImageList(Value, FLargeImages, FLargeImagesChangeLink.get(), FreeNotificator());
}

void TvlCustomImageComboBoxProperties::SetItems(const TvlImageComboBoxItems* Value)
{
    // Copies the items of Value into the existing collection; the collection object itself is
    // never replaced, so pointers to it stay valid.
    FItems->Assign(Value);
    Changed();
}

void TvlCustomImageComboBoxProperties::FreeNotification(TComponent* AComponent)
{
    TvlCustomComboBoxProperties::FreeNotification(AComponent);
    // Two separate tests without an else, because one list may serve as both the normal and the
    // large images, and then both pointers have to be cleared.
    if (AComponent == FImages)
        SetImages(nullptr);
    if (AComponent == FLargeImages)
        SetLargeImages(nullptr);
}

// Searches in collection order and returns the first match, so of several items with the same
// value the earliest wins. Null means that no item matches, and callers then fall back to the
// default description and image.
TvlImageComboBoxItem* TvlCustomImageComboBoxProperties::FindItemByValue(const Variant& AValue) const
{
    for (int i = 0; i < FItems->Count(); ++i) {
        TvlImageComboBoxItem* item = FItems->Items(i);
        bool equal = false;
        // The try stands inside the loop so that one item whose value cannot be compared is passed
        // over and the search goes on with the next.
        try {
            equal = VarEqualsExact(item->Value(), AValue);
        } catch (const Exception&) {
            equal = false;  // a value that does not convert matches no item
        }
        if (equal)
            return item;
    }
    return nullptr;
}

// Common source of text and image for the editor, the comparison and the display value. A null
// item gives the defaults. When descriptions are hidden the text comes back empty unless
// AForceDescription is set, but the image index is filled in either way.
void TvlCustomImageComboBoxProperties::GetItemDescriptionAndImage(const TvlImageComboBoxItem* AItem, String& AText,
                                                                  bool AForceDescription, int& AImageIndex) const
{
    if (FShowDescriptions || AForceDescription)
        AText = AItem != nullptr ? AItem->Description() : FDefaultDescription;
    else
        AText.clear();
    AImageIndex = AItem != nullptr ? AItem->ImageIndex() : FDefaultImageIndex;
}

// Does not force the description: this is the text to be drawn, which is empty when the editor
// shows images alone.
void TvlCustomImageComboBoxProperties::GetDescriptionAndImage(const Variant& AValue, String& AText,
                                                              int& AImageIndex) const
{
    GetItemDescriptionAndImage(FindItemByValue(AValue), AText, false, AImageIndex);
}

// Two values are equal when the user would see the same thing. Descriptions are forced, so they
// count even when hidden. Two items "Open" with images 1 and 2 differ while an image list is
// assigned and are equal without one. Two values that match no item both take the defaults and so
// compare equal.
bool TvlCustomImageComboBoxProperties::CompareDisplayValues(const Variant& AEditValue1,
                                                            const Variant& AEditValue2) const
{
    String text1, text2;
    int image1 = -1, image2 = -1;
    GetItemDescriptionAndImage(FindItemByValue(AEditValue1), text1, true, image1);
    GetItemDescriptionAndImage(FindItemByValue(AEditValue2), text2, true, image2);
    return text1 == text2 && (FImages == nullptr || image1 == image2);
}

void TvlCustomImageComboBoxProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue,
                                                           bool) const
{
    String text;
    int image = -1;
    // The description is forced, so a value still has a readable text when the editor itself draws
    // just the image.
    GetItemDescriptionAndImage(FindItemByValue(AEditValue), text, true, image);
    DisplayValue = Variant(text);
}

String TvlCustomImageComboBoxProperties::GetDisplayText(const Variant& AEditValue, bool, bool) const
{
    Variant display;
    // Takes the text from PrepareDisplayValue so that display value and display text cannot drift
    // apart.
    PrepareDisplayValue(AEditValue, display, false);
    return VarToStr(display);
}

uint32_t TvlCustomImageComboBoxProperties::GetSupportedOperations() const
{
    uint32_t result = vlesoIncSearch | vlesoFiltering | vlesoGrouping | vlesoSorting | (1u << 9);
    if (Buttons()->Count() > 0)
        result |= vlesoShowingButtons;
    // Sorting by display text is offered only while there is a visible text to sort by.
    if (FShowDescriptions)
        result |= vlesoSortingByDisplayText;
    return result;
}

// Compares whole descriptions without regard to case: "open" finds "Open" but not "Open file". The
// default description is not searched, and with hidden descriptions nothing is found.
bool TvlCustomImageComboBoxProperties::FindLookupText(const String& AText) const
{
    if (!FShowDescriptions)
        return false;
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Items(i)->Description().compare(AText, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::unique_ptr<TvlCustomEditViewInfo> TvlCustomImageComboBoxProperties::CreateViewInfo() const
{
    auto info = std::make_unique<TvlImageComboBoxViewInfo>();
    // The view info keeps a plain pointer to these properties, so they have to outlive it.
    info->Properties = this;
    return info;
}

std::unique_ptr<TvlCustomEditViewData> TvlCustomImageComboBoxProperties::CreateViewData(TvlCustomEditStyle* AStyle,
                                                                                        bool AIsInplace,
                                                                                        bool APreviewMode) const
{
    // Makes the view data that goes with TvlImageComboBoxViewInfo; its methods cast the view info
    // they receive to that class without a check, so the two Create methods must be overridden as
    // a pair.
    auto data = std::make_unique<TvlImageComboBoxViewData>(this, AStyle, AIsInplace);
    data->PreviewMode = APreviewMode;
    return data;
}

const TClassInfo* TvlCustomImageComboBoxProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomImageComboBoxProperties::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TvlCustomImageComboBoxProperties>(
                                       "TvlCustomImageComboBoxProperties", &TvlCustomComboBoxProperties::StaticClassInfo())
                                       .Build();
    return info;
}

namespace {

// The names are matched to the enumerators by position, so both tables must keep the order of
// their enums. In TAlignment, taRightJustify comes before taCenter.
const char* const imageAlignNames[] = {"iaLeft", "iaRight"};
const TEnumInfo imageAlignInfo{"TvlImageAlign", imageAlignNames};
const char* const alignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const TEnumInfo alignmentInfo{"TAlignment", alignmentNames};

}  // namespace

std::unique_ptr<TvlCustomEditProperties> TvlImageComboBoxProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlImageComboBoxProperties>(AOwner);
}

const TClassInfo* TvlImageComboBoxProperties::ClassInfo() const { return &StaticClassInfo(); }

// Publishes the properties that the custom base class leaves unpublished. A Stored condition
// belongs to the entry just before it: Alignment and ReadOnly ask the object whether they are to
// be stored. The defaults given here must agree with the values a new object starts with.
const TClassInfo& TvlImageComboBoxProperties::StaticClassInfo()
{
    using P = TvlImageComboBoxProperties;
    static const TClassInfo info =
        TClassInfoBuilder<P>("TvlImageComboBoxProperties", &TvlCustomImageComboBoxProperties::StaticClassInfo())
            .Object("Alignment", &P::Alignment, &P::SetAlignment)
            .Stored([](const P& p) { return p.IsAlignmentStored(); })
            .Object("AssignedValues", &P::AssignedValues, &P::SetAssignedValues)
            .Object("ButtonGlyph", &P::ButtonGlyph, &P::SetButtonGlyph)
            .Int("ClearKey", &P::ClearKey, &P::SetClearKey, TShortCut(0))
            .Str("DefaultDescription", &P::DefaultDescription, &P::SetDefaultDescription)
            .Int("DefaultImageIndex", &P::DefaultImageIndex, &P::SetDefaultImageIndex, -1)
            .Int("DropDownRows", &P::DropDownRows, &P::SetDropDownRows, 8)
            .Enum("ImageAlign", imageAlignInfo, &P::ImageAlign, &P::SetImageAlign, iaLeft)
            .Object("Images", &P::Images, &P::SetImages)
            .Enum("ImeMode", vlTextEditPublished::imeModeInfo, &P::ImeMode, &P::SetImeMode, imDontCare)
            .Str("ImeName", &P::ImeName, &P::SetImeName)
            .Bool("ImmediateDropDown", &P::ImmediateDropDown, &P::SetImmediateDropDown, true)
            .Bool("ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost, false)
            .Bool("ImmediateUpdateText", &P::ImmediateUpdateText, &P::SetImmediateUpdateText, false)
            .Collection("Items", &P::Items, &P::SetItems)
            .Object("LargeImages", &P::LargeImages, &P::SetLargeImages)
            .Bool("MultiLineText", &P::MultiLineText, &P::SetMultiLineText, false)
            .Enum("PopupAlignment", alignmentInfo, &P::PopupAlignment, &P::SetPopupAlignment, taLeftJustify)
            .Bool("PostPopupValueOnTab", &P::PostPopupValueOnTab, &P::SetPostPopupValueOnTab, false)
            .Bool("ReadOnly", &P::ReadOnly, &P::SetReadOnly)
            .Stored([](const P& p) { return p.IsReadOnlyStored(); })
            .Bool("Revertable", &P::Revertable, &P::SetRevertable, false)
            .Bool("ShowDescriptions", &P::ShowDescriptions, &P::SetShowDescriptions, true)
            .Bool("ValidateOnEnter", &P::ValidateOnEnter, &P::SetValidateOnEnter, true)
            .Build();
    return info;
}

// ------------------------------------------------------------ view info

void TvlImageComboBoxViewInfo::Offset(int DX, int DY)
{
    // The base class knows nothing of ImageRect, so it is moved here by the same distance;
    // otherwise the image would stay behind when the editor is shifted.
    TvlCustomTextEditViewInfo::Offset(DX, DY);
    OffsetRect(ImageRect, DX, DY);
}

void TvlImageComboBoxViewInfo::InternalPaint(TvlCanvas* ACanvas)
{
    if (!ACanvas->RectVisible(Bounds))
        return;
    // The base class paints first, and the image goes on top of its result.
    TvlCustomTextEditViewInfo::InternalPaint(ACanvas);
    // An index outside the list, such as the default -1 for a value without an item, simply draws
    // no image.
    if (Images == nullptr || ImageIndex < 0 || ImageIndex >= Images->Count())
        return;
    ACanvas->SaveClipRegion();
    TRect clip;
    // Calculate leaves ImageRect smaller than the image when the editor is too small. Clipping to
    // the part inside the border cuts the image off there instead of letting it run over the
    // neighbours.
    IntersectRect(clip, ImageRect, BorderRect);
    ACanvas->IntersectClipRect(clip);
    // A transparent or theme-drawn editor already has its background on the canvas, so the image
    // is drawn without a background colour; the other branch hands the editor's colour along.
    if (Transparent || (NativeStyle && AreVisualStylesAvailable()))
        Images->Draw(ACanvas->Canvas(), ImageRect.Left, ImageRect.Top, ImageIndex, Enabled);
    else
        DrawGlyphFromImageList(ACanvas, Images, ImageIndex, ImageRect, BackgroundColor(), Enabled);
    // Must pair with SaveClipRegion above; a return added between the two would leave the canvas
    // clipped for later painting.
    ACanvas->RestoreClipRegion();
}

// ------------------------------------------------------------ view data

void TvlImageComboBoxViewData::Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos,
                                         TvlMouseButton AButton, TShiftState AShift,
                                         TvlCustomEditViewInfo* AViewInfo, bool AIsMouseEvent)
{
    // The base class has to run first, because ClientRect and TextRect, which are divided below
    // between image and text, come from it.
    TvlCustomDropDownEditViewData::Calculate(ACanvas, ABounds, AMousePos, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* info = static_cast<TvlImageComboBoxViewInfo*>(AViewInfo);
    const TvlCustomImageComboBoxProperties* properties = Properties();
    info->ImageAlign = properties->ImageAlign();
    info->Images = properties->Images();
    info->ShowDescriptions = properties->ShowDescriptions();
    // The space left for the text. In place it starts from the text rectangle, standalone from the
    // whole client area, which is narrowed again at the end.
    TRect r = IsInplace ? info->TextRect : info->ClientRect;
    if (const TImageList* images = info->Images) {
        info->ImageRect = info->ClientRect;
        info->ImageRect.Left += 2;
        info->ImageRect.Right -= 2;
        const int gap = IsInplace ? 4 : 2;
        const int width = images->Width();
        const int height = images->Height();
        // Example with a client area from 0 to 100 and images 16 wide, standalone: ImageRect
        // starts as 2 to 98. Aligned left it becomes 2 to 18 and the text starts at 20; aligned
        // right it becomes 82 to 98 and the text ends at 80. In place the gap is 4, giving 22 and
        // 78.
        if (info->ImageRect.Width() > width) {
            if (!info->ShowDescriptions) {
                // Without descriptions the image is centred and ImageAlign has no effect: in the
                // same example it lands at 42 to 58.
                info->ImageRect.Left += (info->ImageRect.Width() - width) / 2;
                info->ImageRect.Right = info->ImageRect.Left + width;
            } else if (info->ImageAlign == iaLeft) {
                info->ImageRect.Right = info->ImageRect.Left + width;
                r.Left = info->ImageRect.Right + gap;
            } else {
                info->ImageRect.Left = info->ImageRect.Right - width;
                r.Right = info->ImageRect.Left - gap;
            }
        } else {
            r.Left = r.Right;  // no room for text
        }
        // Centres the image vertically: in a height of 21 an image 16 high moves down by 2. A
        // higher image keeps the full client height and is cut off when painted.
        if (info->ImageRect.Height() > height) {
            info->ImageRect.Top += (info->ImageRect.Height() - height) / 2;
            info->ImageRect.Bottom = info->ImageRect.Top + height;
        }
    }
    if (!IsInplace) {
        // ClientRect shrinks to the part beside the image. This must come after ImageRect was
        // taken from the full ClientRect. In the left-aligned example it becomes 20 to 100, and
        // the text, inset by 2, runs from 22 to 98.
        info->ClientRect = r;
        r.Left += 2;
        r.Right -= 2;
        r.Top += 1;
        r.Bottom -= 1;
        info->DrawSelectionBar = false;
    }
    info->TextRect = r;
    // Drops any text already placed in the view info, for example one supplied by an
    // OnGetDisplayText handler although descriptions are hidden.
    if (!info->ShowDescriptions)
        info->Text.clear();
}

// Fills the view info from a bare edit value. The image index is written straight into it, then a
// handler may replace the text but not the image.
void TvlImageComboBoxViewData::EditValueToDrawValue(const Variant& AEditValue, TvlCustomEditViewInfo* AViewInfo) const
{
    auto* info = static_cast<TvlImageComboBoxViewInfo*>(AViewInfo);
    String text;
    Properties()->GetDescriptionAndImage(AEditValue, text, info->ImageIndex);
    if (OnGetDisplayText)
        OnGetDisplayText(text);
    info->Text = text;
    // The text has changed, so output data prepared for the previous text must not be reused.
    info->ResetTextOutData();
}

// Ignores the display value it is given, since a description alone does not tell which item is
// meant when two items share it. The item comes from the edit control instead; without a text edit
// the defaults are drawn.
void TvlImageComboBoxViewData::DisplayValueToDrawValue(const Variant&, TvlCustomTextEditViewInfo* AViewInfo) const
{
    auto* info = static_cast<TvlImageComboBoxViewInfo*>(AViewInfo);
    const TvlCustomImageComboBoxProperties* properties = Properties();
    const TvlImageComboBoxItem* item = nullptr;
    if (const auto* edit = dynamic_cast<const TvlCustomTextEdit*>(Edit)) {
        // The selected index goes first, so that among items with equal values the chosen one is
        // shown, not the first. An index outside the items, such as -1, falls back to a search by
        // the edit value.
        const int index = edit->ItemIndex();
        item = index >= 0 && index < properties->Items()->Count() ? properties->Items()->Items(index)
                                                                  : properties->FindItemByValue(edit->EditValue());
    }
    String text;
    properties->GetItemDescriptionAndImage(item, text, false, info->ImageIndex);
    info->Text = text;
    info->ResetTextOutData();
}

// Unlike GetDisplayText of the properties, this gives an empty text when descriptions are hidden.
// The image index is required by the call but not used.
void TvlImageComboBoxViewData::InternalEditValueToDisplayText(const Variant& AEditValue, String& AText) const
{
    int image = -1;
    Properties()->GetDescriptionAndImage(AEditValue, AText, image);
}

void TvlImageComboBoxViewData::InternalGetEditConstantPartSize(TvlCanvas* ACanvas, bool AIsInplace,
                                                               const TvlEditMeasureParams& AMeasureParams,
                                                               TSize& ASize, TSize& AMinContentSize,
                                                               TvlCustomEditViewInfo* AViewInfo)
{
    // The base class sets the sizes first; the additions below are made on top of them.
    TvlCustomDropDownEditViewData::InternalGetEditConstantPartSize(ACanvas, AIsInplace, AMeasureParams, ASize,
                                                                   AMinContentSize, AViewInfo);
    if (const TImageList* images = Properties()->Images()) {
        // The image widens the fixed part of the editor: a list 16 wide adds 21. The height is a
        // minimum and not a sum, so a text height of 13 with images 16 high gives 16.
        ASize.cx += images->Width() + 5;
        AMinContentSize.cy = std::max(AMinContentSize.cy, images->Height());
    } else {
        ASize.cx += 1;
    }
}

// Asked anew on each call, so the answer follows a change of the theme setting while the program
// runs.
bool TvlImageComboBoxViewData::IsComboBoxStyle() const { return AreVisualStylesAvailable(); }
