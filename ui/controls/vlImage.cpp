/*
 * Edits a picture as a value: a blob of encoded image bytes is decoded into the control's picture,
 * shown, changed by clipboard, file or menu, and encoded again when the value is read. The
 * properties choose the graphic class that decodes the bytes, the view data turns settings and
 * cell values into view info, and the view info paints. Changes to the control's picture come back
 * through its change event, which resets scrolling, raises the change events and may post the
 * value. The scroll offset lives in the view info, where painting subtracts it. The unit's start
 * routine has to run before the first context menu, since it draws the shared menu images.
 */
#include "ui/controls/vlImage.h"

#include <cmath>

#include "platform/controls/Clipbrd.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Messages.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "ui/foundation/vlClasses.h"
#include "platform/rtl/Startup.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlTextEditPublished.h"
#include "ui/foundation/vxCore.h"
#include "ui/foundation/vxGDIPlusClasses.h"

// ---- graphic classes and picture values --------------------------------------------

namespace {

// Describes one graphic type for the registry. The factory is a lambda without captures that makes
// a new, default-constructed T on every call, and the caller owns the result.
template <class T>
TGraphicClassInfo graphicClass(const char* AName, const char* AExtension, const char* AFilter)
{
    return TGraphicClassInfo{String::fromLatin1(AName), [] { return std::unique_ptr<TGraphic>(new T); },
                             String::fromLatin1(AExtension), String::fromLatin1(AFilter)};
}

// The value's optional header: count 1, type 0x0100, the size of the rest.
constexpr int pictureHeaderSize = 8;

// All three header fields have to agree before eight bytes are skipped, so plain image bytes are
// rarely mistaken for a header. They are read byte by byte, lowest first, whatever the machine's
// byte order. A value of 108 bytes counts as headed when it starts with 01 00 00 01 and its size
// field holds 100.
bool hasPictureHeader(const AnsiString& AData)
{
    if (AData.size() < pictureHeaderSize)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(AData.constData());
    const uint32_t count = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    const uint32_t type = uint32_t(p[2]) | uint32_t(p[3]) << 8;
    const uint32_t size = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
    // Both sides are widened to 64 bits, so a size field of 0x80000000 or more stays a large
    // positive number and simply fails to match.
    return count == 1 && type == 0x0100 && int64_t(size) == int64_t(AData.size()) - pictureHeaderSize;
}

}  // namespace

// The list points at function-local statics, so a TGraphicClass can be kept and compared by
// address once this has run. Order matters: the first entry, TBitmap, is what
// GetDefaultGraphicClass hands to new properties.
const std::vector<TGraphicClass>& RegisteredGraphicClasses()
{
    // The metafile class of the original list has no reader or renderer
    // here and is left out.
    static const TGraphicClassInfo bitmap = graphicClass<TBitmap>("TBitmap", "bmp", "Bitmaps (*.bmp)|*.bmp");
    static const TGraphicClassInfo icon = graphicClass<TIcon>("TIcon", "ico", "Icons (*.ico)|*.ico");
    static const TGraphicClassInfo png =
        graphicClass<TvxPNGImage>("TvxPNGImage", "png", "Portable Network Graphics (*.png)|*.png");
    static const TGraphicClassInfo jpeg = graphicClass<TJPEGImage>(
        "TJPEGImage", "jpg", "JPEG Image File (*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif");
    static const std::vector<TGraphicClass> classes{&bitmap, &icon, &png, &jpeg};
    return classes;
}

// Matches without regard to case, so "tbitmap" finds TBitmap. A name that is not registered gives
// null, which callers have to expect.
TGraphicClass FindGraphicClass(const String& AName)
{
    for (TGraphicClass c : RegisteredGraphicClasses())
        if (c->Name.compare(AName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

// Goes by the graphic's own ClassName, so a graphic whose class is not registered under that exact
// name gives null, as does a null graphic.
TGraphicClass GraphicClassOf(const TGraphic* AGraphic)
{
    return AGraphic != nullptr ? FindGraphicClass(AGraphic->ClassName()) : nullptr;
}

// After a false result the picture and its graphic are both known to be non-null, and callers
// dereference them on that strength.
bool IsPictureEmpty(const TPicture* APicture)
{
    return APicture == nullptr || APicture->Graphic() == nullptr || APicture->Graphic()->Empty();
}

// Replaces the picture with what the value holds; APicture itself must not be null. Values that
// are no blob, are shorter than eight bytes or consist of a bare header clear the picture.
// AGraphicClass names the reader, because the format is not detected from the bytes; null means
// they are read as a bitmap.
void LoadPictureFromValue(TPicture* APicture, TGraphicClass AGraphicClass, const Variant& AValue)
{
    if (!VarIsBlob(AValue)) {
        APicture->Assign(nullptr);
        return;
    }
    const AnsiString data = VariantToAnsiString(AValue);
    if (data.size() < pictureHeaderSize) {
        APicture->Assign(nullptr);
        return;
    }
    const qsizetype start = hasPictureHeader(data) ? pictureHeaderSize : 0;
    // A header with a size of 0 and nothing behind it is an empty picture, so no reader is started
    // on an empty stream.
    if (start == data.size()) {
        APicture->Assign(nullptr);
        return;
    }
    // Every reader checks its lengths against the bytes present; whatever
    // one refuses leaves an empty picture, never an exception in a paint.
    try {
        TMemoryStream stream;
        stream.WriteBuffer(data.constData() + start, data.size() - start);
        stream.SetPosition(0);
        // Decoding goes into a separate graphic first, and the picture is touched once that has
        // succeeded. The graphic still belongs to this block and dies at its end; the picture is
        // lent the pointer for the call.
        std::unique_ptr<TGraphic> graphic =
            AGraphicClass != nullptr ? AGraphicClass->Create() : std::unique_ptr<TGraphic>(new TBitmap);
        graphic->LoadFromStream(&stream);
        if (AGraphicClass != nullptr)
            APicture->SetGraphic(graphic.get());
        else
            APicture->Bitmap()->Assign(graphic.get());
    } catch (const Exception&) {
        APicture->Assign(nullptr);
    } catch (const std::exception&) {
        APicture->Assign(nullptr);
    }
}

// Writes the graphic's bytes alone, with no header and no note of the class. Reading them back
// therefore depends on GetGraphicClass naming the same class again. An empty picture gives an
// empty string.
AnsiString SavePictureToValue(const TPicture* APicture)
{
    if (IsPictureEmpty(APicture))
        return AnsiString();
    TMemoryStream stream;
    APicture->Graphic()->SaveToStream(&stream);
    return AnsiString(static_cast<const char*>(stream.Memory()), qsizetype(stream.Size()));
}

// Decides whether a picture is scaled to the area, for painting, measuring and scrolling alike.
// Stretch scales every size; Proportional alone scales down what is too large. In a 100 x 100 area
// a 200 x 50 picture is scaled, while a 50 x 50 one keeps its size unless Stretch is set.
bool NeedsFit(const TvlCustomImageProperties* AProperties, const TSize& APictureSize, const TSize& AAreaSize)
{
    return AProperties->Stretch() ||
           (AProperties->Proportional() && (APictureSize.cx > AAreaSize.cx || APictureSize.cy > AAreaSize.cy));
}

// ---- popup menu layout --------------------------------------------------------------

namespace {
constexpr const char* popupMenuItemNames[] = {"pmiCut",  "pmiCopy", "pmiPaste", "pmiDelete",
                                               "pmiLoad", "pmiSave", "pmiCustom"};
constexpr TEnumInfo popupMenuItemInfo{"TvlPopupMenuItem", popupMenuItemNames};
constexpr const char* transparencyNames[] = {"gtDefault", "gtOpaque", "gtTransparent"};
constexpr TEnumInfo transparencyInfo{"TvlImageTransparency", transparencyNames};
}  // namespace

TvlPopupMenuLayout::TvlPopupMenuLayout(TvlCustomImage* AImage) : FImage(AImage) {}
TvlPopupMenuLayout::~TvlPopupMenuLayout() = default;

// Made on first use, so callers get a bitmap and not null, though perhaps an empty one. The layout
// keeps ownership.
TBitmap* TvlPopupMenuLayout::CustomMenuItemGlyph()
{
    if (FCustomMenuItemGlyph == nullptr)
        FCustomMenuItemGlyph = std::make_unique<TBitmap>();
    return FCustomMenuItemGlyph.get();
}

// Null drops the bitmap, and the next call of the getter makes a fresh empty one. Other values are
// assigned into the layout's own bitmap, so the caller keeps its object.
void TvlPopupMenuLayout::SetCustomMenuItemGlyph(const TBitmap* Value)
{
    if (Value == nullptr)
        FCustomMenuItemGlyph.reset();
    else
        CustomMenuItemGlyph()->Assign(Value);
}

void TvlPopupMenuLayout::Assign(const TPersistent* Source)
{
    if (auto* layout = dynamic_cast<const TvlPopupMenuLayout*>(Source)) {
        if (layout == this)
            return;
        FMenuItems = layout->FMenuItems;
        FCustomMenuItemCaption = layout->FCustomMenuItemCaption;
        // The getter may have to create the source's bitmap, hence the cast. Copying from a layout
        // without a glyph thus gives both sides an empty one.
        CustomMenuItemGlyph()->Assign(const_cast<TvlPopupMenuLayout*>(layout)->CustomMenuItemGlyph());
        return;
    }
    TPersistent::Assign(Source);
}

const TClassInfo* TvlPopupMenuLayout::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlPopupMenuLayout::StaticClassInfo()
{
    using C = TvlPopupMenuLayout;
    // The default set holds the six standard commands and leaves out pmiCustom, so the custom item
    // and the line above it stay hidden until it is added.
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlPopupMenuLayout")
            .Set("MenuItems", popupMenuItemInfo, &C::MenuItems, &C::SetMenuItems,
                 TvlPopupMenuItems{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave})
            .Str("CustomMenuItemCaption", &C::CustomMenuItemCaption, &C::SetCustomMenuItemCaption)
            .Build();
    return info;
}

// ---- properties -----------------------------------------------------------------------

TvlCustomImageProperties::TvlCustomImageProperties(TPersistent* AOwner)
    : TvlCustomEditProperties(AOwner), FPopupMenuLayout(std::make_unique<TvlPopupMenuLayout>(nullptr))
{
    // New properties start with a fixed class, the first one registered. OnGetGraphicClass is not
    // asked as long as a class is set; clear the class to let the event choose.
    FGraphicClass = GetDefaultGraphicClass();
}

TvlCustomImageProperties::~TvlCustomImageProperties() = default;

void TvlCustomImageProperties::SetCaption(const String& Value) { setValue(FCaption, Value); }
void TvlCustomImageProperties::SetCenter(bool Value) { setValue(FCenter, Value); }
void TvlCustomImageProperties::SetGraphicClass(TGraphicClass Value) { setValue(FGraphicClass, Value); }
void TvlCustomImageProperties::SetGraphicTransparency(TvlImageTransparency Value)
{
    setValue(FGraphicTransparency, Value);
}
void TvlCustomImageProperties::SetProportional(bool Value) { setValue(FProportional, Value); }
void TvlCustomImageProperties::SetShowFocusRect(bool Value) { setValue(FShowFocusRect, Value); }
void TvlCustomImageProperties::SetStretch(bool Value) { setValue(FStretch, Value); }

String TvlCustomImageProperties::GraphicClassName() const
{
    return FGraphicClass != nullptr ? FGraphicClass->Name : String();
}

// An empty name clears the class and so leaves the choice to the event. An unknown name is ignored
// and the current class stays.
void TvlCustomImageProperties::SetGraphicClassName(const String& Value)
{
    if (Value.isEmpty()) {
        SetGraphicClass(nullptr);
        return;
    }
    if (TGraphicClass c = FindGraphicClass(Value))
        SetGraphicClass(c);
}

TGraphicClass TvlCustomImageProperties::GetDefaultGraphicClass()
{
    const std::vector<TGraphicClass>& classes = RegisteredGraphicClasses();
    return classes.empty() ? nullptr : classes.front();
}

// The form for cells: the event learns which item and record the picture belongs to, so one column
// can hold pictures of several classes.
TGraphicClass TvlCustomImageProperties::GetGraphicClass(TObject* AItem, int ARecordIndex,
                                                        bool APastingFromClipboard) const
{
    return ChooseGraphicClass(FGraphicClass, APastingFromClipboard, [&](TGraphicClass& AClass) {
        if (OnGetGraphicClass)
            OnGetGraphicClass(AItem, ARecordIndex, APastingFromClipboard, AClass);
    });
}

// A fixed class wins and the callback is not run. Otherwise the callback gets a starting value it
// may replace: TBitmap when pasting, null when loading. If it leaves null, null is returned, and
// LoadPictureFromValue then reads a bitmap.
TGraphicClass ChooseGraphicClass(TGraphicClass AClass, bool APastingFromClipboard,
                                 const std::function<void(TGraphicClass&)>& AChoose)
{
    if (AClass != nullptr)
        return AClass;
    TGraphicClass result = APastingFromClipboard ? FindGraphicClass(QStringLiteral("TBitmap")) : nullptr;
    AChoose(result);
    return result;
}

void TvlCustomImageProperties::Assign(const TPersistent* Source)
{
    const auto* p = dynamic_cast<const TvlCustomImageProperties*>(Source);
    if (p == nullptr) {
        TvlCustomEditProperties::Assign(Source);
        return;
    }
    // The setters run inside one update. The catch block ends it before passing an exception on,
    // since a BeginUpdate without its EndUpdate would leave the properties locked.
    BeginUpdate();
    try {
        TvlCustomEditProperties::Assign(Source);
        SetCaption(p->Caption());
        SetCenter(p->Center());
        // Set without the setValue step of its neighbours: the filter is read when a file dialog
        // opens and does not affect how the picture is drawn.
        FCustomFilter = p->CustomFilter();
        SetGraphicClass(p->GraphicClass());
        SetGraphicTransparency(p->GraphicTransparency());
        // The contents are copied into this object's own layout, so source and target do not share
        // one.
        FPopupMenuLayout->Assign(p->PopupMenuLayout());
        SetShowFocusRect(p->ShowFocusRect());
        SetProportional(p->Proportional());
        SetStretch(p->Stretch());
        OnAssignPicture = p->OnAssignPicture;
        OnCustomClick = p->OnCustomClick;
        OnGetGraphicClass = p->OnGetGraphicClass;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TvlCustomEditClass TvlCustomImageProperties::GetContainerClass() const
{
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlImage>(AOwner, AIsInplace);
    };
}

// Picture bytes have no text form, so a value that is not null is represented by the caption and a
// null value by nothing.
String TvlCustomImageProperties::GetDisplayText(const Variant& AEditValue, bool, bool) const
{
    return VarIsNull(AEditValue) ? String() : FCaption;
}

uint32_t TvlCustomImageProperties::GetSpecialFeatures() const
{
    return TvlCustomEditProperties::GetSpecialFeatures() | 1u;
}

uint32_t TvlCustomImageProperties::GetSupportedOperations() const
{
    return TvlCustomEditProperties::GetSupportedOperations() | 2u | 4u;
}

// Leaves the value, error text and error flag untouched and uses the moment of validation to
// announce the picture. Handlers are taken from the edit's own Properties and from its repository
// item, not from ActiveProperties, so both can run. Edits that are not image controls are passed
// over.
void TvlCustomImageProperties::ValidateDisplayValue(Variant&, String&, bool&, TvlCustomEdit* AEdit) const
{
    auto* edit = dynamic_cast<TvlCustomImage*>(AEdit);
    if (edit == nullptr)
        return;
    const auto* repository = edit->RepositoryItem() != nullptr
                                 ? dynamic_cast<const TvlCustomImageProperties*>(edit->RepositoryItem()->Properties())
                                 : nullptr;
    NotifyPictureAssigned(edit, edit->Picture(), edit->Properties()->OnAssignPicture,
                          repository != nullptr ? repository->OnAssignPicture : TvlImageAssignPictureEvent());
}

// Runs the edit's own handler first and the repository's second, with changes of the edit value
// locked out meanwhile. The lock is released on the exception path too, because a count left
// behind would keep blocking the edit.
void NotifyPictureAssigned(TvlCustomEdit* AEdit, const TPicture* APicture, const TvlImageAssignPictureEvent& AOwn,
                           const TvlImageAssignPictureEvent& ARepository)
{
    AEdit->LockEditValueChanging(true);
    try {
        if (AOwn)
            AOwn(AEdit, APicture);
        if (ARepository)
            ARepository(AEdit, APicture);
        // The flags are read after the handlers, so what those changed is kept. DoEditing then
        // runs with the modified flag cleared, and the old state is put back. ModifiedAfterEnter
        // is only ever set again here, not cleared.
        const bool modified = AEdit->EditModified();
        const bool afterEnter = AEdit->ModifiedAfterEnter();
        AEdit->SetEditModified(false);
        AEdit->DoEditing();
        AEdit->SetEditModified(modified);
        if (afterEnter)
            AEdit->SetModifiedAfterEnter(true);
    } catch (...) {
        AEdit->LockEditValueChanging(false);
        throw;
    }
    AEdit->LockEditValueChanging(false);
}

std::unique_ptr<TvlCustomEditViewInfo> TvlCustomImageProperties::CreateViewInfo() const
{
    auto info = std::make_unique<TvlImageViewInfo>();
    // The view info borrows these properties without owning them, so they have to outlive it.
    info->Properties = this;
    return info;
}

std::unique_ptr<TvlCustomEditViewData> TvlCustomImageProperties::CreateViewData(TvlCustomEditStyle* AStyle,
                                                                                bool AIsInplace,
                                                                                bool APreviewMode) const
{
    auto data = std::make_unique<TvlImageViewData>(this, AStyle, AIsInplace);
    data->PreviewMode = APreviewMode;
    return data;
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomImageProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomImageProperties>(AOwner);
}

const TClassInfo* TvlCustomImageProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomImageProperties::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TvlCustomImageProperties>(
                                       "TvlCustomImageProperties", &TvlCustomEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

const TClassInfo* TvlImageProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlImageProperties::StaticClassInfo()
{
    using C = TvlImageProperties;
    // A Stored call qualifies the property published just before it. IsGraphicClassNameEmpty
    // serves as its own stored test, so it is written when it is true and left out otherwise.
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlImageProperties", &TvlCustomImageProperties::StaticClassInfo())
            .Object("AssignedValues", &C::AssignedValues, &C::SetAssignedValues)
            .Str("Caption", &C::Caption, &C::SetCaption)
            .Bool("Center", &C::Center, &C::SetCenter, true)
            .Int("ClearKey", &C::ClearKey, &C::SetClearKey, TShortCut(0))
            .Str("CustomFilter", &C::CustomFilter, &C::SetCustomFilter)
            .Str("GraphicClassName", &C::GraphicClassName, &C::SetGraphicClassName)
            .Stored(&C::IsGraphicClassNameStored)
            .Enum("GraphicTransparency", transparencyInfo, &C::GraphicTransparency, &C::SetGraphicTransparency,
                  gtDefault)
            .Bool("ImmediatePost", &C::ImmediatePost, &C::SetImmediatePost, false)
            .Bool("IsGraphicClassNameEmpty", &C::IsGraphicClassNameEmpty, &C::ReadIsGraphicClassNameEmpty)
            .Stored(&C::IsGraphicClassNameEmpty)
            .Object("PopupMenuLayout", &C::PopupMenuLayout, &C::SetPopupMenuLayout)
            .Bool("Proportional", &C::Proportional, &C::SetProportional, true)
            .Bool("ReadOnly", &C::ReadOnly, &C::SetReadOnly)
            .Stored([](const C& c) { return c.IsReadOnlyStored(); })
            .Bool("ShowFocusRect", &C::ShowFocusRect, &C::SetShowFocusRect, true)
            .Bool("Stretch", &C::Stretch, &C::SetStretch, false)
            .Build();
    return info;
}

std::unique_ptr<TvlCustomEditProperties> TvlImageProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlImageProperties>(AOwner);
}

// ---- view info ---------------------------------------------------------------------------

TvlImageViewInfo::TvlImageViewInfo() = default;
TvlImageViewInfo::~TvlImageViewInfo() = default;

// Used where no control supplies a picture, as when a value is drawn in a cell. The first call
// creates the picture and points FPicture at it; later calls return FPicture as it stands.
TPicture* TvlImageViewInfo::OwnPicture()
{
    if (FOwnPicture == nullptr) {
        FOwnPicture = std::make_unique<TPicture>();
        FPicture = FOwnPicture.get();
    }
    return FPicture;
}

// A picture looks the same in every state, but the caption shown in its place is drawn in the text
// colour, so a change of state matters only while the caption is visible.
bool TvlImageViewInfo::IsRepaintOnStateChangingNeeded() const
{
    return IsPictureEmpty(FPicture) && !Caption.isEmpty();
}

// Works out where the picture goes, in the coordinates of C; FPicture must be set. A 200 x 50
// picture shrunk into 100 x 100 becomes 100 x 25, as the area's ratio 1.0 is below the picture's
// 4.0 and the width is the limit; centring then moves it down by 37. A 50 x 200 one becomes 25 x
// 100.
TRect TvlImageViewInfo::pictureRect(const TRect& C) const
{
    const int pw = FPicture->Width();
    const int ph = FPicture->Height();
    const auto* p = static_cast<const TvlCustomImageProperties*>(Properties);
    TRect r;
    // Properties decide when there are any; the copied fields stand in for them otherwise.
    const bool fit = p != nullptr ? NeedsFit(p, TSize{pw, ph}, TSize{C.Width(), C.Height()})
                                  : (Stretch || (Proportional && (pw > C.Width() || ph > C.Height())));
    if (!fit) {
        r = TRect{C.Left, C.Top, C.Left + pw, C.Top + ph};
    } else if (Proportional) {
        r = C;
        // The ratios are compared as floating point, since whole-number division would make 150 by
        // 100 look square. The lower bound of 1 keeps a height or width of 0 from being a divisor.
        if (double(C.Width()) / double(std::max(1, C.Height())) >= double(pw) / double(std::max(1, ph)))
            r.Right = C.Left + C.Height() * pw / std::max(1, ph);
        else
            r.Bottom = C.Top + C.Width() * ph / std::max(1, pw);
    } else {
        r = C;
    }
    // A centred picture larger than the area gets a negative offset and loses the same amount on
    // both sides. Without centring the scroll position is subtracted: with TopLeft.X at 30 the
    // picture starts 30 pixels left of the area.
    if (Center)
        OffsetRect(r, (C.Width() - r.Width()) / 2, (C.Height() - r.Height()) / 2);
    else
        OffsetRect(r, -TopLeft.X, -TopLeft.Y);
    return r;
}

void TvlImageViewInfo::InternalPaint(TvlCanvas* ACanvas)
{
    const TRect c = ClientRect;
    // A transparent standalone editor first copies what lies behind it over its full bounds,
    // borders included; everything later is drawn on top of that.
    if (Transparent && !IsInplace && Edit != nullptr) {
        ACanvas->SaveClipRegion();
        ACanvas->IntersectClipRect(Bounds);
        DrawTransparentControlBackground(Edit, ACanvas, Bounds);
        ACanvas->RestoreClipRegion();
    }
    // The clear brush style is set just for the frame and put back to solid, because the fills
    // that follow need a solid brush.
    auto frameClient = [&] {
        ACanvas->Brush()->SetStyle(bsClear);
        ACanvas->Canvas()->FrameRect(c);
        ACanvas->Brush()->SetStyle(bsSolid);
    };
    // With nothing to show, the whole edit is drawn in one go, then the caption centred on a
    // single line, then the focus frame in the font's colour.
    if (IsPictureEmpty(FPicture)) {
        DrawCustomEdit(ACanvas, !Transparent);
        ACanvas->Brush()->SetColor(BackgroundColor());
        if (!Caption.isEmpty()) {
            ACanvas->Brush()->SetStyle(bsClear);
            ACanvas->Font()->Assign(Font);
            ACanvas->Font()->SetColor(TextColor);
            ACanvas->DrawText(Caption, c, vltfHCenter | vltfVCenter | vltfSingleLine);
            ACanvas->Brush()->SetStyle(bsSolid);
        }
        if (ShowFocusRect) {
            ACanvas->Pen()->SetColor(ACanvas->Font()->Color());
            frameClient();
        }
        return;
    }
    const TRect p = pictureRect(c);

    // The borders are drawn with the client area clipped out, so the area under the picture is not
    // painted twice, which would flicker.
    ACanvas->SaveClipRegion();
    ACanvas->ExcludeClipRect(c);
    DrawCustomEdit(ACanvas, false);
    ACanvas->RestoreClipRegion();

    // The focus frame takes the outermost pixel on each side, and the picture is clipped one pixel
    // further in so that it cannot cover the frame.
    TRect area = c;
    if (ShowFocusRect) {
        frameClient();
        InflateRect(area, -1, -1);
    }
    ACanvas->SaveClipRegion();
    ACanvas->IntersectClipRect(area);
    const TGraphic* graphic = FPicture->Graphic();
    if (Transparent || !graphic->Transparent()) {
        ACanvas->Canvas()->StretchDraw(p, graphic);
    } else {
        // An opaque editor under a see-through picture: the picture goes
        // onto the background colour first, so nothing old shows through.
        try {
            // The buffer is kept between paints and resized to the scaled picture, so its memory
            // grows with the drawn size and not with the visible part.
            if (FTempBitmap == nullptr)
                FTempBitmap = std::make_unique<TBitmap>();
            FTempBitmap->SetSize(p.Width(), p.Height());
            FTempBitmap->Canvas()->Brush()->SetColor(BackgroundColor());
            FTempBitmap->Canvas()->FillRect(TRect{0, 0, p.Width(), p.Height()});
            FTempBitmap->Canvas()->StretchDraw(TRect{0, 0, p.Width(), p.Height()}, graphic);
            ACanvas->Draw(p.Left, p.Top, FTempBitmap.get());
        } catch (const EOutOfResources&) {
            // When the buffer cannot be had, the background and the picture go straight to the
            // canvas: the same result, at the price of a possible flicker.
            ACanvas->FillRectByColor(c, BackgroundColor());
            ACanvas->Canvas()->StretchDraw(p, graphic);
        }
    }
    // Fills what the picture leaves free. A picture of 100 x 25 in a 100 x 100 area leaves strips
    // above and below; excluding the picture's rectangle first keeps the fill off it. A
    // transparent editor already shows its background there.
    TRect both;
    IntersectRect(both, p, c);
    if (!EqualRect(both, c) && !Transparent) {
        ACanvas->ExcludeClipRect(p);
        ACanvas->FillRectByColor(c, BackgroundColor());
    }
    ACanvas->RestoreClipRegion();
}

// ---- view data ---------------------------------------------------------------------------

void TvlImageViewData::Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos,
                                 TvlMouseButton AButton, TShiftState AShift, TvlCustomEditViewInfo* AViewInfo,
                                 bool AIsMouseEvent)
{
    // The base calculation comes first, because the focus state read below is taken from the view
    // info it fills. With empty bounds the image settings are not copied.
    TvlCustomEditViewData::Calculate(ACanvas, ABounds, AMousePos, AButton, AShift, AViewInfo, AIsMouseEvent);
    if (IsRectEmpty(ABounds))
        return;
    auto* vi = static_cast<TvlImageViewInfo*>(AViewInfo);
    const TvlCustomImageProperties* p = Properties();
    vi->Caption = p->Caption();
    vi->Center = p->Center();
    // A focus frame belongs to a standalone editor that has the focus; cells do without it.
    vi->ShowFocusRect = p->ShowFocusRect() && vi->Focused && !IsInplace;
    vi->Stretch = p->Stretch();
    vi->Proportional = p->Proportional();
    // Centred and stretched pictures do not scroll, and an offset left from before would shift a
    // stretched picture that is not centred.
    if (vi->Center || vi->Stretch)
        vi->TopLeft = TPoint{0, 0};
    // A control lends its own picture to the view info. Without a control, the picture comes from
    // EditValueToDrawValue.
    if (auto* image = dynamic_cast<TvlCustomImage*>(Edit))
        vi->SetPicture(image->Picture());
}

// Decodes a cell's value into the view info's own picture, so the picture is decoded once here and
// not at each paint.
void TvlImageViewData::EditValueToDrawValue(const Variant& AEditValue, TvlCustomEditViewInfo* AViewInfo) const
{
    auto* vi = static_cast<TvlImageViewInfo*>(AViewInfo);
    const AnsiString data = VarIsBlob(AEditValue) ? VariantToAnsiString(AEditValue) : AnsiString();
    if (data.isEmpty()) {
        // Only a picture the view info owns may be cleared here. A borrowed one belongs to the
        // control, and emptying it would change the control's value.
        if (vi->Picture() != nullptr && vi->OwnsPicture())
            vi->Picture()->Assign(nullptr);
        return;
    }
    const TvlCustomImageProperties* p = Properties();
    TPicture* picture = vi->OwnPicture();
    LoadPictureFromValue(picture, p->GetGraphicClass(InplaceEditParams.Item, InplaceEditParams.RecordIndex, false),
                         AEditValue);
    // This has to follow the load, which replaces the graphic and its flag with it. With gtDefault
    // the graphic keeps the transparency it was loaded with.
    if (p->GraphicTransparency() != gtDefault && picture->Graphic() != nullptr)
        picture->Graphic()->SetTransparent(p->GraphicTransparency() == gtTransparent);
}

namespace {
// Round to nearest, ties to even.
int roundEven(double AValue) { return int(std::nearbyint(AValue)); }
}  // namespace

// Measures in one of three ways: a standalone editor takes the size of its picture, a cell with an
// active editor takes that editor's size less its borders, and a cell without one decodes the
// value to learn its size. The last is costly for large pictures.
TSize TvlImageViewData::MeasureContent(TvlCanvas* ACanvas, const Variant& AEditValue,
                                       const TvlEditMeasureParams& AMeasureParams)
{
    if (!IsInplace) {
        const auto* image = dynamic_cast<const TvlCustomImage*>(Edit);
        return image != nullptr ? TSize{image->Picture()->Width(), image->Picture()->Height()} : TSize{0, 0};
    }
    if (Edit != nullptr) {
        TRect extent;
        GetBorderExtent(extent);
        return TSize{Edit->Width() - extent.Left - extent.Right, Edit->Height() - extent.Top - extent.Bottom};
    }
    const TvlCustomImageProperties* p = Properties();
    // The size for a cell with neither picture nor caption: no width, but the default height, so
    // the row does not collapse.
    TSize size{0, p->DefaultHeight()};
    if (VarIsBlob(AEditValue)) {
        TPicture picture;
        LoadPictureFromValue(&picture,
                             p->GetGraphicClass(InplaceEditParams.Item, InplaceEditParams.RecordIndex, false),
                             AEditValue);
        const int pw = picture.Width();
        const int ph = picture.Height();
        size = TSize{pw, ph};
        const int width = AMeasureParams.MaxWidth;
        const int height = AMeasureParams.MaxHeight;
        // A limit of 0 means no limit. A 400 x 300 picture with MaxWidth 200 and MaxHeight 0
        // measures 200 x 150, and so it does with 0 and 150. With both at 0 neither branch applies
        // and the natural size stays. When both are given, the width decides.
        if (NeedsFit(p, size, TSize{width, height})) {
            if (width > 0 && pw > 0 && (height > 0 || width < pw))
                size = TSize{width, roundEven(double(ph) * width / pw)};
            else if (height > 0 && ph > 0 && (width > 0 || height < ph))
                size = TSize{roundEven(double(pw) * height / ph), height};
        }
    } else if (!p->Caption().isEmpty()) {
        ACanvas->Font()->Assign(Style()->GetVisibleFont());
        size = ACanvas->TextExtent(p->Caption());
    }
    return size;
}

// ---- the control -------------------------------------------------------------------------

TvlCustomImage::~TvlCustomImage()
{
    // The picture is a member and is destroyed after this body, so its event is detached first and
    // cannot call into a control that is half gone. The picture is still null if Initialize did
    // not run.
    if (FPicture != nullptr)
        FPicture->OnChange = TNotifyEvent();
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomImage::CreateProperties()
{
    return std::make_unique<TvlCustomImageProperties>(this);
}

std::unique_ptr<TvlCustomEditProperties> TvlImage::CreateProperties()
{
    return std::make_unique<TvlImageProperties>(this);
}

// Streams the picture under the class name TPicture as one binary block named Data.
const TClassInfo& TvlStoredPicture::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TvlStoredPicture>("TPicture")
                                       .Binary("Data", &TvlStoredPicture::Data, &TvlStoredPicture::SetData)
                                       .Build();
    return info;
}

// Saves through the picture itself, whereas SavePictureToValue saves the bare graphic, so these
// bytes and an edit value are not interchangeable.
QByteArray TvlStoredPicture::Data() const
{
    if (IsPictureEmpty(this))
        return QByteArray();
    TMemoryStream stream;
    SaveToStream(&stream);
    return QByteArray(static_cast<const char*>(stream.Memory()), qsizetype(stream.Size()));
}

// The counterpart of Data. Empty bytes clear the picture. Unlike LoadPictureFromValue, a failed
// read is not swallowed here but reaches the caller.
void TvlStoredPicture::SetData(const QByteArray& Value)
{
    if (Value.isEmpty()) {
        Assign(nullptr);
        return;
    }
    TMemoryStream stream;
    stream.WriteBuffer(Value.constData(), Value.size());
    stream.SetPosition(0);
    LoadFromStream(&stream);
}

const TClassInfo& TvlImage::StaticClassInfo()
{
    using C = TvlImage;
    static const TClassInfo info = [] {
        TClassInfoBuilder<C> builder("TvlImage", &TvlCustomEdit::StaticClassInfo());
        // The cast of Picture holds because Initialize creates it as a TvlStoredPicture; a change
        // of type there has to be matched here.
        builder.Bool("AutoSize", &C::AutoSize, &C::SetAutoSize, false)
            .Object(
                "Picture", [](const C& c) { return static_cast<TvlStoredPicture*>(c.Picture()); },
                [](C& c, TvlStoredPicture* v) { c.SetPicture(v); })
            .Object("Properties", &C::Properties, [](C& c, TvlImageProperties* v) { c.SetProperties(v); });
        return PublishEditStyles(builder).Bool("Transparent", &C::Transparent, &C::SetTransparent, false).Build();
    }();
    return info;
}

void TvlCustomImage::Initialize()
{
    // The picture exists before the base initialisation, so overrides called from there find it.
    // Its event is connected after the default bounds are set, so that setup raises no change
    // events.
    FPicture = std::make_unique<TvlStoredPicture>();
    TvlCustomEdit::Initialize();
    SetAutoSize(false);
    SetBounds(Left(), Top(), 140, 100);
    FPicture->OnChange = TNotifyEvent(this, &TvlCustomImage::pictureChanged);
    if (ViewInfo() != nullptr)
        ViewInfo()->SetPicture(FPicture.get());
}

void TvlCustomImage::SetTransparent(bool Value)
{
    // The flag is also copied into the view info at once, so the repaint asked for below already
    // uses it.
    FTransparent = Value;
    if (ViewInfo() != nullptr)
        ViewInfo()->Transparent = Value;
    Invalidate();
}

// A file dialog takes the focus away, but the editor still counts as focused while its own dialog
// is open, so it is not treated as left.
bool TvlCustomImage::InternalFocused() const { return FDialogOpen || TvlCustomEdit::InternalFocused(); }

// An empty picture has no size to adapt to, so the control keeps its bounds until there is one.
bool TvlCustomImage::IsAutoSizeActive() const
{
    return TvlCustomEdit::IsAutoSizeActive() && !IsPictureEmpty(FPicture.get());
}

// An empty picture reads as Null and not as an empty blob, so "no picture" has one form. Otherwise
// the graphic is encoded anew on each call, which costs time for large pictures.
void TvlCustomImage::GetEditValue(Variant& V) const
{
    if (IsPictureEmpty(FPicture.get()))
        V = Null();
    else
        V = Variant(SavePictureToValue(FPicture.get()));
}

void TvlCustomImage::InternalSetEditValue(const Variant& AValue, bool)
{
    // The value can be set before Initialize has made the picture; there is nothing to fill yet.
    if (FPicture == nullptr)
        return;
    // Loading fires the picture's change event. This flag tells pictureChanged that the value came
    // from the program, so no change event is raised and nothing is marked as the user's edit.
    // Both exits clear it, since a flag left set would silence later real edits.
    FInternalSettingValue = true;
    try {
        if (VarIsBlob(AValue))
            LoadPictureFromValue(FPicture.get(), GetGraphicClass(false), AValue);
        else
            FPicture->Assign(nullptr);
    } catch (...) {
        SetEditModified(false);
        FInternalSettingValue = false;
        throw;
    }
    SetEditModified(false);
    FInternalSettingValue = false;
}

// Shift+Insert, Ctrl+Insert and Shift+Delete are clipboard keys that KeyDown handles itself, so
// they are answered with false here. Other uses of Insert and Delete are passed on.
bool TvlCustomImage::NeedsInvokeAfterKeyDown(uint16_t Key, TShiftState Shift) const
{
    if (Key == VK_INSERT)
        return !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl);
    if (Key == VK_DELETE)
        return !Shift.Contains(ssShift);
    return TvlCustomEdit::NeedsInvokeAfterKeyDown(Key, Shift);
}

void TvlCustomImage::PropertiesChanged(TObject* Sender)
{
    if (ComponentState().Contains(csDestroying))
        return;
    // Takes the same path as a new picture, so a changed GraphicTransparency is applied to the
    // current graphic and scrolling starts again at the top left.
    if (FPicture != nullptr)
        pictureChanged(nullptr);
    UpdateScrollBars();
    TvlCustomEdit::PropertiesChanged(Sender);
}

// The one place that reacts to a new picture, whether from a value, the clipboard, a file or a
// deletion. Change events are locked while it works and released on both exits; the scroll bars
// are updated last, after the lock is gone.
void TvlCustomImage::pictureChanged(TObject*)
{
    LockChangeEvents(true);
    try {
        TvlCustomImageProperties* p = ActiveProperties();
        if (p->GraphicTransparency() != gtDefault && !IsPictureEmpty(FPicture.get())) {
            // Setting the transparency changes the graphic and could fire this very event again,
            // so the handler is taken off for the call and then put back.
            const TNotifyEvent saved = FPicture->OnChange;
            FPicture->OnChange = TNotifyEvent();
            FPicture->Graphic()->SetTransparent(p->GraphicTransparency() == gtTransparent);
            FPicture->OnChange = saved;
        }
        // A new picture starts at its top left corner. During loading the bars and the layout are
        // left alone.
        if (!ComponentState().Contains(csLoading)) {
            if (HScrollBar() != nullptr)
                HScrollBar()->SetPosition(0);
            if (VScrollBar() != nullptr)
                VScrollBar()->SetPosition(0);
            setScrollOffset();
            AdjustInnerControlBounds();
        }
        if (!FInternalSettingValue) {
            // True inside the TUserActionScope that the key and menu handlers open, so a picture
            // set by code does not count as modified by the user.
            if (IsUserAction())
                SetModifiedAfterEnter(true);
            DoChange();
            ShortRefreshContainer(false);
        }
        // The conditions are tested from left to right, so validation, which may run the
        // OnAssignPicture handlers, takes place only when the value can be posted.
        if (p->ImmediatePost() && CanPostEditValue() && ValidateEdit(true))
            InternalPostEditValue(false);
    } catch (...) {
        LockChangeEvents(false);
        throw;
    }
    LockChangeEvents(false);
    UpdateScrollBars();
}

// In a cell the properties' event is asked, with item and record. A standalone control asks its
// own OnGetGraphicClass instead. A fixed class in the properties settles it in both cases.
TGraphicClass TvlCustomImage::GetGraphicClass(bool APastingFromClipboard) const
{
    TvlCustomImageProperties* p = ActiveProperties();
    if (IsInplace())
        return p->GetGraphicClass(InplaceItem(), InplaceRecordIndex(), APastingFromClipboard);
    return ChooseGraphicClass(p->GraphicClass(), APastingFromClipboard, [&](TGraphicClass& AClass) {
        if (OnGetGraphicClass)
            OnGetGraphicClass(const_cast<TvlCustomImage*>(this), APastingFromClipboard, AClass);
    });
}

// ---- clipboard, commands ---------------------------------------------------------------

void TvlCustomImage::CopyToClipboard()
{
    if (FPicture->Graphic() != nullptr)
        Clipboard()->AssignPicture(FPicture.get());
}

void TvlCustomImage::CutToClipboard()
{
    // Copying comes first, as the picture is gone afterwards. If DoEditing refuses the deletion,
    // the copy stays on the clipboard.
    CopyToClipboard();
    DeletePicture();
}

// Goes by the class set in the properties, without asking the event, as this also runs when the
// menu is refreshed. Bitmap and JPEG need CF_BITMAP, since PasteFromClipboard makes the JPEG from
// a bitmap; icons are not pasted at all.
bool TvlCustomImage::CanPasteFromClipboard() const
{
    TGraphicClass c = ActiveProperties()->GraphicClass();
    if (c == nullptr)
        return Clipboard()->HasFormat(CF_PICTURE);
    if (c->Name == QLatin1String("TBitmap") || c->Name == QLatin1String("TJPEGImage"))
        return Clipboard()->HasFormat(CF_BITMAP);
    if (c->Name == QLatin1String("TIcon"))
        return false;
    return Clipboard()->HasFormat(CF_PICTURE);
}

void TvlCustomImage::PasteFromClipboard()
{
    // DoEditing is asked second, so the editor does not enter edit mode when there is nothing to
    // paste.
    if (!CanPasteFromClipboard() || !DoEditing())
        return;
    if (!Clipboard()->HasFormat(CF_BITMAP)) {
        Clipboard()->AssignToPicture(FPicture.get());
        return;
    }
    TBitmap bitmap;
    Clipboard()->AssignToBitmap(&bitmap);
    TGraphicClass c = GetGraphicClass(true);
    // The picture must hold the class that later reads the value back. A bitmap pasted into a JPEG
    // field is therefore compressed to JPEG; stored as a bitmap, its bytes would be refused by the
    // JPEG reader.
    if (c != nullptr && c->Name == QLatin1String("TJPEGImage")) {
        TJPEGImage jpeg;
        jpeg.Assign(&bitmap);
        FPicture->SetGraphic(&jpeg);
    } else {
        FPicture->Bitmap()->Assign(&bitmap);
    }
}

// The edit's own handler runs first and the repository item's second; one does not replace the
// other.
void TvlCustomImage::CustomClick()
{
    if (Properties()->OnCustomClick)
        Properties()->OnCustomClick(this);
    if (RepositoryItem() != nullptr) {
        auto* p = dynamic_cast<TvlCustomImageProperties*>(RepositoryItem()->Properties());
        if (p != nullptr && p->OnCustomClick)
            p->OnCustomClick(this);
    }
}

void TvlCustomImage::DeletePicture()
{
    // Dropping the graphic fires the picture's change event, and pictureChanged does the rest.
    if (DoEditing())
        FPicture->SetGraphic(nullptr);
}

namespace {

// A custom filter wins over everything. Next comes the filter of the class, and without a class
// the filter of TPicture.
String filterOf(const TvlCustomImageProperties* AProperties, TGraphicClass AClass)
{
    if (!AProperties->CustomFilter().isEmpty())
        return AProperties->CustomFilter();
    return AClass != nullptr ? AClass->Filter : TPicture::GraphicFilter();
}

}  // namespace

// The dialog runs its own loop, and what it serves may free this control
// (its grid cell closes, its form goes): nothing of the control is touched
// after the dialog unless the control still lives.
bool TvlCustomImage::executeDialog(const std::function<bool()>& AExecute, bool& AAlive)
{
    // The guard has to exist before the dialog runs, for it is what can still be asked when the
    // control is gone. The old flag is kept and not assumed false, so a nested dialog does not end
    // the outer one's state.
    const TvlObjectGuard alive(this);
    const bool wasOpen = FDialogOpen;
    FDialogOpen = true;
    bool chosen = false;
    try {
        chosen = AExecute();
    } catch (...) {
        // A control may be freed and the dialog still throw, so the flag is restored here only
        // after the same test.
        if (!alive.Destroyed())
            FDialogOpen = wasOpen;
        throw;
    }
    // AAlive is set on a normal return only. Callers must look at it before they touch any member.
    AAlive = !alive.Destroyed();
    if (AAlive)
        FDialogOpen = wasOpen;
    return chosen;
}

void TvlCustomImage::LoadFromFile()
{
    if (!CanModify())
        return;
    // The dialog has no owner and lives on the stack, so it survives even if the control is freed
    // while it is open.
    TOpenDialog dialog(nullptr);
    dialog.SetFilter(filterOf(ActiveProperties(), ActiveProperties()->GraphicClass()));
    bool alive = true;
    const bool chosen = executeDialog([&] { return dialog.Execute(); }, alive);
    if (!alive)
        return;
    // Edit mode is entered after a file was chosen, so cancelling the dialog leaves the editor
    // unchanged.
    if (chosen && DoEditing()) {
        FPicture->LoadFromFile(dialog.FileName());
        DoClosePopup(4);
    } else {
        DoClosePopup(3);
    }
}

void TvlCustomImage::SaveToFile()
{
    if (FPicture->Graphic() == nullptr)
        return;
    TSaveDialog dialog(nullptr);
    // Filter and extension follow the graphic actually held, which can differ from the class in
    // the properties. For a JPEG the default extension is "jpg".
    TGraphicClass c = GraphicClassOf(FPicture->Graphic());
    dialog.SetFilter(filterOf(ActiveProperties(), c));
    if (c != nullptr)
        dialog.SetDefaultExt(c->DefaultExtension);
    bool alive = true;
    // The call comes first in the condition because it is what fills in alive. The picture is used
    // only if the control outlived the dialog.
    if (executeDialog([&] { return dialog.Execute(); }, alive) && alive)
        FPicture->SaveToFile(dialog.FileName());
}

void TvlCustomImage::KeyDown(uint16_t& Key, TShiftState Shift)
{
    // The base sees the key first and may change it, as Key is passed by reference; the tests
    // below look at what is left. The scope marks what follows as the user's doing, so that
    // pictureChanged records it.
    TvlCustomEdit::KeyDown(Key, Shift);
    TUserActionScope user(this);
    if (Key == VK_INSERT && Shift.Contains(ssShift))
        PasteFromClipboard();
    else if (Key == VK_INSERT && Shift.Contains(ssCtrl))
        CopyToClipboard();
    else if (Key == VK_DELETE && Shift.Contains(ssShift))
        CutToClipboard();
}

void TvlCustomImage::KeyPress(QChar& Key)
{
    TvlCustomEdit::KeyPress(Key);
    TUserActionScope user(this);
    // Ctrl with a letter arrives as that letter's place in the alphabet: C is 3, V is 22 and X is
    // 24.
    switch (Key.unicode()) {
    case 3: CopyToClipboard(); break;
    case 22: PasteFromClipboard(); break;
    case 24: CutToClipboard(); break;
    default: break;
    }
}

// ---- context menu ----------------------------------------------------------------------

namespace {
// One image list serves the menus of all image controls. It is empty before the unit starts and
// again after it stops.
struct TMenuImages {
    std::unique_ptr<TImageList> List;
};
TMenuImages& menuImages()
{
    static TMenuImages images;
    return images;
}

// Our own six 16 x 16 pictures, drawn on an olive mask.
void buildMenuImages()
{
    // The list is filled completely before it replaces the shared one, so an exception halfway
    // leaves the old state in place.
    auto list = std::make_unique<TImageList>(nullptr);
    list->SetWidth(16);
    list->SetHeight(16);
    const TColor mask = 0x008080;
    // The index i is the command's tag as well as its image index, so the cases have to keep the
    // order of menuCaptions and of the tags in UpdateContextMenu.
    for (int i = 0; i < 6; ++i) {
        TBitmap b;
        b.SetSize(16, 16);
        TCanvas* c = b.Canvas();
        c->Brush()->SetColor(mask);
        c->FillRect(TRect{0, 0, 16, 16});
        c->Pen()->SetColor(clBlack);
        c->Brush()->SetColor(clWhite);
        switch (i) {
        case 0:  // scissors
            c->Ellipse(2, 10, 7, 15);
            c->Ellipse(9, 10, 14, 15);
            c->MoveTo(5, 10);
            c->LineTo(11, 1);
            c->MoveTo(11, 10);
            c->LineTo(5, 1);
            break;
        case 1:  // two sheets
            c->Rectangle(2, 1, 10, 11);
            c->Rectangle(6, 5, 14, 15);
            break;
        case 2:  // board and sheet
            c->Brush()->SetColor(0x0080C0);
            c->Rectangle(2, 2, 12, 15);
            c->Brush()->SetColor(clWhite);
            c->Rectangle(7, 6, 15, 15);
            break;
        case 3:  // cross
            c->Pen()->SetColor(clRed);
            c->Pen()->SetWidth(2);
            c->MoveTo(3, 3);
            c->LineTo(13, 13);
            c->MoveTo(13, 3);
            c->LineTo(3, 13);
            break;
        case 4:  // open folder
            c->Brush()->SetColor(0x00C0FF);
            c->Rectangle(1, 4, 14, 14);
            break;
        default:  // disk
            c->Brush()->SetColor(0x800000);
            c->Rectangle(2, 2, 14, 14);
            c->Brush()->SetColor(clWhite);
            c->Rectangle(4, 3, 12, 8);
            break;
        }
        // Pixels in the mask colour become see-through, so a drawing must not use that colour for
        // anything meant to be visible.
        list->AddMasked(&b, mask);
    }
    menuImages().List = std::move(list);
}

// Indexed by command tag, from 0 for Cut to 5 for Save. The custom item has no entry, as its
// caption comes from the layout.
const TResStringRec* const menuCaptions[6] = {
    &vlEditConsts::vlSMenuItemCaptionCut, &vlEditConsts::vlSMenuItemCaptionCopy,
    &vlEditConsts::vlSMenuItemCaptionPaste, &vlEditConsts::vlSMenuItemCaptionDelete,
    &vlEditConsts::vlSMenuItemCaptionLoad, &vlEditConsts::vlSMenuItemCaptionSave};
}  // namespace

// The list stays owned by the unit. The result is null before the unit's start and after its stop.
TImageList* ImageMenuImages() { return menuImages().List.get(); }

// Builds the items once and refreshes captions, visibility and enabled state on every call, so the
// menu matches the properties, the picture and the clipboard of the moment. The control keeps
// ownership of the menu.
TPopupMenu* TvlCustomImage::UpdateContextMenu()
{
    if (FPopupMenu == nullptr) {
        FPopupMenu = std::make_unique<TPopupMenu>(nullptr);
        FPopupMenu->SetImages(ImageMenuImages());
        // Tags in menu order; -1 marks the separators at positions 4 and 7. Position and tag thus
        // part after Delete: Load has tag 4 but position 5, and the custom item has tag 6 at
        // position 8.
        const int tags[9] = {0, 1, 2, 3, -1, 4, 5, -1, 6};
        for (int i = 0; i < 9; ++i) {
            auto* item = new TMenuItem(this);
            item->SetTag(tags[i]);
            item->SetCaption(tags[i] < 0 ? QStringLiteral("-") : String());
            item->SetImageIndex(tags[i] >= 0 && tags[i] < 6 ? tags[i] : -1);
            item->OnClick = TNotifyEvent(this, &TvlCustomImage::menuClick);
            FPopupMenu->Items()->Add(item);
        }
    }
    TMenuItem* items = FPopupMenu->Items();
    const int positions[6] = {0, 1, 2, 3, 5, 6};
    for (int i = 0; i < 6; ++i)
        items->Items(positions[i])->SetCaption(GetResourceString(*menuCaptions[i]));
    const TvlCustomImageProperties* p = ActiveProperties();
    const TvlPopupMenuItems shown = p->PopupMenuLayout()->MenuItems();
    const TvlPopupMenuItem kinds[7] = {pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave, pmiCustom};
    const int kindPositions[7] = {0, 1, 2, 3, 5, 6, 8};
    for (int i = 0; i < 7; ++i)
        items->Items(kindPositions[i])->SetVisible(shown.Contains(kinds[i]));
    // A separator is shown only if something in the group below it is, so no stray line is left in
    // the menu.
    items->Items(4)->SetVisible(shown.Contains(pmiLoad) || shown.Contains(pmiSave));
    items->Items(7)->SetVisible(shown.Contains(pmiCustom));
    items->Items(8)->SetCaption(p->PopupMenuLayout()->CustomMenuItemCaption());
    items->Items(8)->SetBitmap(p->PopupMenuLayout()->CustomMenuItemGlyph());

    const bool canModify = CanModify();
    const bool empty = IsPictureEmpty(FPicture.get());
    // Judged by the class in the properties. Cut and Copy are disabled for icons, just as
    // CanPasteFromClipboard refuses them.
    const bool icon = p->GraphicClass() != nullptr && p->GraphicClass()->Name == QLatin1String("TIcon");
    items->Items(0)->SetEnabled(canModify && !empty && !icon);
    items->Items(1)->SetEnabled(!empty && !icon);
    items->Items(2)->SetEnabled(canModify && CanPasteFromClipboard());
    items->Items(3)->SetEnabled(!empty && canModify);
    items->Items(5)->SetEnabled(canModify);
    items->Items(6)->SetEnabled(!empty);
    return FPopupMenu.get();
}

void TvlCustomImage::ExecuteMenuCommand(int ATag)
{
    // Load and Save run a dialog, and the control may be gone after it.
    const TvlObjectGuard alive(this);
    TUserActionScope user(this);
    switch (ATag) {
    case 0: CutToClipboard(); break;
    case 1: CopyToClipboard(); break;
    case 2: PasteFromClipboard(); break;
    case 3: DeletePicture(); break;
    case 4: LoadFromFile(); break;
    case 5: SaveToFile(); break;
    case 6: CustomClick(); break;
    default: break;
    }
    // The scope would reach back to the control when it ends. If a command freed the control, it
    // is told to forget it first.
    if (alive.Destroyed())
        user.Forget();
}

void TvlCustomImage::menuClick(TObject* Sender)
{
    // The tag alone tells the items apart. A separator's -1 falls to the default case and does
    // nothing.
    if (auto* item = dynamic_cast<TMenuItem*>(Sender))
        ExecuteMenuCommand(int(item->Tag()));
}

void TvlCustomImage::DoContextPopup(TPoint MousePos, bool& Handled)
{
    // A menu assigned to the control takes precedence, and an empty MenuItems set switches the
    // built-in menu off; the base handles both cases.
    if (PopupMenu() != nullptr || ActiveProperties()->PopupMenuLayout()->MenuItems().Empty()) {
        TvlCustomEdit::DoContextPopup(MousePos, Handled);
        return;
    }
    Handled = true;
    // A position of (-1, -1) means the menu was called without the mouse, so it opens near the
    // control's top left corner.
    const TPoint at = MousePos.X == -1 && MousePos.Y == -1 ? TPoint{10, 10} : MousePos;
    TPopupMenu* menu = UpdateContextMenu();
    const TPoint screen = ClientToScreen(at);
    // Stored before the menu opens, as a command chosen there may free the control; nothing of the
    // control is used after Popup.
    LastContextMenuPoint = at;
    menu->Popup(screen.X, screen.Y);
}

// ---- scrolling ---------------------------------------------------------------------------

bool TvlCustomImage::pictureFits() const
{
    // True means the picture is scaled to the client area and needs no scrolling, not that it is
    // small enough. Without view info the area counts as 0 x 0.
    const TRect c = ViewInfo() != nullptr ? ViewInfo()->ClientRect : TRect{};
    return NeedsFit(ActiveProperties(), TSize{FPicture->Width(), FPicture->Height()}, TSize{c.Width(), c.Height()});
}

void TvlCustomImage::InitScrollBarsParameters()
{
    if (FPicture == nullptr || ViewInfo() == nullptr)
        return;
    // Refreshes the client rectangle first, as the page sizes below are taken from it.
    if (HandleAllocated())
        CalculateViewInfoAtCursor();
    const TRect c = ViewInfo()->ClientRect;
    if (IsInplace() || IsAutoSizeActive() || IsRectEmpty(c) || IsPictureEmpty(FPicture.get()) ||
        ActiveProperties()->Center() || pictureFits())
        return;
    // The range counts pixels and the page is the visible part. A 300 pixel wide picture in a 100
    // pixel area gets the range 0 to 299 with page 100, so the last useful position is 200.
    SetScrollBarInfo(sbHorizontal, 0, FPicture->Width() - 1, 8, c.Width(), ViewInfo()->TopLeft.X, true, true);
    SetScrollBarInfo(sbVertical, 0, FPicture->Height() - 1, 8, c.Height(), ViewInfo()->TopLeft.Y, true, true);
    setScrollOffset();
}

void TvlCustomImage::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos)
{
    TvlControlScrollBar* bar = AScrollBarKind == sbHorizontal ? HScrollBar() : VScrollBar();
    if (bar == nullptr)
        return;
    // Line steps are added here and match the step of 8 given to the bars.
    if (AScrollCode == scLineUp)
        AScrollPos -= 8;
    else if (AScrollCode == scLineDown)
        AScrollPos += 8;
    const int extent = AScrollBarKind == sbHorizontal ? FPicture->Width() : FPicture->Height();
    // Stops at the picture's far edge: with width 300 and page 100, a step from 196 to 204 is cut
    // to 200. The position is then read back from the bar, so the caller gets what the bar
    // accepted.
    AScrollPos = std::min(AScrollPos, extent - bar->PageSize());
    bar->SetPosition(AScrollPos);
    AScrollPos = bar->Position();
    setScrollOffset();
}

void TvlCustomImage::UpdateScrollBars()
{
    // The base settles which bars are visible, and the offset depends on that, so it is taken
    // afterwards.
    TvlCustomEdit::UpdateScrollBars();
    setScrollOffset();
}

// Carries the bar positions into TopLeft, which pictureRect subtracts. A hidden bar counts as 0,
// so a picture that no longer needs scrolling is not left shifted. The view info is recalculated
// before the repaint is requested.
void TvlCustomImage::setScrollOffset()
{
    if (!HandleAllocated() || ViewInfo() == nullptr)
        return;
    ViewInfo()->TopLeft = TPoint{IsHScrollBarVisible() ? HScrollBar()->Position() : 0,
                                 IsVScrollBarVisible() ? VScrollBar()->Position() : 0};
    CalculateViewInfoAtCursor();
    Invalidate();
}

// ---- unit ------------------------------------------------------------------------------

void AddvlImageUnit(TStartupList& AList)
{
    // The first function runs at start and the second at stop. The images are drawn before the
    // editor is registered, so an editor created through the registration finds them; at stop the
    // order is reversed.
    AList.Add(
        QStringLiteral("vlImage"),
        [] {
            buildMenuImages();
            RegisterEditProperties(&TvlImageProperties::StaticClassInfo(),
                                   GetResourceString(vlEditConsts::svlSEditRepositoryImageItem),
                                   [](TPersistent* AOwner) { return std::make_unique<TvlImageProperties>(AOwner); });
        },
        [] {
            UnregisterEditProperties(&TvlImageProperties::StaticClassInfo());
            menuImages().List.reset();
        });
}
