/*
 * Keeps two sequences of images in step by index: the platform list that draws, and the records in
 * FImageInfo that hold the bitmaps as they were given. Add, Insert, Move and Delete change the
 * platform list first and then the records. Loading runs the other way: SetImageInfoData parses
 * into a temporary collection, copies it into FImageInfo, and rebuildFromImageInfo refills the
 * platform list while FSynchronizing keeps recordImage quiet. FLockCount nests across these calls,
 * so a compound change is reported when the outermost EndUpdate brings it back to zero.
 */
#include "ui/foundation/vlImageList.h"

#include <QtEndian>
#include <algorithm>

// ---------------------------------------------------------------- helpers

void CopyBitmapPixels(TBitmap* ADest, TBitmap* ASrc)
{
    // ADest is not resized here, so a caller that wants a copy of equal size sets it first, as
    // GetItemImageInfo does. A null or empty bitmap on either side leaves the target untouched.
    if (ADest == nullptr || ASrc == nullptr || ADest->Empty() || ASrc->Empty())
        return;
    DrawBitmapToDC(ADest->Canvas()->Handle(), ASrc, Rect(0, 0, ADest->Width(), ADest->Height()), TPoint{0, 0},
                   SRCCOPY);
}

int CountStripImages(const TBitmap* ABitmap, int AWidth, int AHeight)
{
    // A bitmap that does not divide exactly counts as one image: with 16 x 16 cells, 64 x 32 gives
    // 4 x 2 = 8, but 50 x 16 gives 1. The cell sizes are tested before the remainders, since a
    // zero would divide by zero.
    if (ABitmap == nullptr || AWidth <= 0 || AHeight <= 0 || ABitmap->Width() % AWidth != 0 ||
        ABitmap->Height() % AHeight != 0)
        return 1;
    // An empty bitmap leaves no remainder and gets here with a product of 0, which is raised to 1.
    return std::max(1, (ABitmap->Width() / AWidth) * (ABitmap->Height() / AHeight));
}

bool ImageListsEqual(const TImageList* AList1, const TImageList* AList2)
{
    // Two null lists are equal, but a null list differs from an empty one.
    if (AList1 == nullptr || AList2 == nullptr)
        return AList1 == AList2;
    // Besides sparing the pixel comparison, equal counts ensure that each index in the loop exists
    // in both lists.
    if (AList1->Count() != AList2->Count() || AList1->Width() != AList2->Width() ||
        AList1->Height() != AList2->Height())
        return false;
    for (int i = 0; i < AList1->Count(); ++i)
        if (AList1->ImageAt(i) != AList2->ImageAt(i))
            return false;
    return true;
}

// ---------------------------------------------------------------- image information

TvlImageInfo::TvlImageInfo() : FImage(std::make_unique<TvlBitmap>()), FMask(std::make_unique<TvlBitmap>()) {}

TvlImageInfo::~TvlImageInfo() = default;

void TvlImageInfo::Assign(const TPersistent* Source)
{
    // A null Source also fails the cast and goes on to the base class, like an object of another
    // type.
    if (const auto* info = dynamic_cast<const TvlImageInfo*>(Source)) {
        SetImage(info->Image());
        SetMask(info->Mask());
        FMaskColor = info->FMaskColor;
        return;
    }
    TPersistent::Assign(Source);
}

void TvlImageInfo::SetImage(const TBitmap* Value)
{
    // Handing the object its own bitmap back does nothing, so a bitmap is never assigned to
    // itself.
    if (Value != FImage.get())
        FImage->Assign(Value);
}

void TvlImageInfo::SetMask(const TBitmap* Value)
{
    if (Value != FMask.get())
        FMask->Assign(Value);
}

TvlImageInfoItem::TvlImageInfoItem(TCollection* Collection)
    : TCollectionItem(Collection), FImageInfo(std::make_unique<TvlImageInfo>())
{
    // A new item takes over the collection's compression setting; in a collection of another type
    // its bitmaps keep the setting they were created with.
    if (auto* c = dynamic_cast<TvlImageInfoCollection*>(Collection))
        SetCompressData(c->CompressData());
}

TvlImageInfoItem::TvlImageInfoItem(TCollection* Collection, const TBitmap* AImage, const TBitmap* AMask,
                                   TColor AMaskColor)
    : TvlImageInfoItem(Collection)
{
    FImageInfo->SetImage(AImage);
    FImageInfo->SetMask(AMask);
    FImageInfo->SetMaskColor(AMaskColor);
}

const TClassInfo& TvlImageInfoItem::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlImageInfoItem>("TvlImageInfoItem", &TCollectionItem::StaticClassInfo())
            .Object("Image", &TvlImageInfoItem::Image, &TvlImageInfoItem::SetImage)
            .Object("Mask", &TvlImageInfoItem::Mask, &TvlImageInfoItem::SetMask)
            .Int("MaskColor", &TvlImageInfoItem::MaskColor, &TvlImageInfoItem::SetMaskColor)
            .Build();
    return info;
}

void TvlImageInfoItem::Assign(const TPersistent* Source)
{
    if (const auto* item = dynamic_cast<const TvlImageInfoItem*>(Source)) {
        // Copies into the existing FImageInfo, so pointers handed out by ImageInfo, Image and Mask
        // stay valid.
        FImageInfo->Assign(item->ImageInfo());
        return;
    }
    TCollectionItem::Assign(Source);
}

bool TvlImageInfoItem::CompressData() const { return Image()->CompressData() && Mask()->CompressData(); }

void TvlImageInfoItem::SetCompressData(bool Value)
{
    Image()->SetCompressData(Value);
    Mask()->SetCompressData(Value);
}

TvlImageInfoCollection::TvlImageInfoCollection(TPersistent* AOwner)
    : TOwnedCollection(AOwner, ItemClassOf<TvlImageInfoItem>())
{
}

void TvlImageInfoCollection::SetCompressData(bool Value)
{
    // The flag is kept for items added later, whose constructor reads it; the loop brings the
    // present items into line.
    FCompressData = Value;
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetCompressData(Value);
}

TvlImageInfoItem* TvlImageInfoCollection::AddImageInfo(const TBitmap* AImage, const TBitmap* AMask,
                                                       TColor AMaskColor)
{
    // The collection creates the item, so the item's constructor has already applied the
    // compression setting before the bitmaps are copied in.
    auto* item = static_cast<TvlImageInfoItem*>(Add());
    item->ImageInfo()->SetImage(AImage);
    item->ImageInfo()->SetMask(AMask);
    item->SetMaskColor(AMaskColor);
    return item;
}

void TvlImageInfoCollection::MoveImageInfo(int ACurIndex, int ANewIndex) { Items(ACurIndex)->SetIndex(ANewIndex); }

void TvlImageInfoCollection::DeleteImageInfo(int AIndex)
{
    if (AIndex == -1)
        TCollection::Clear();
    else
        Delete(AIndex);
}

// ---------------------------------------------------------------- image list

TvlImageList::TvlImageList(TComponent* AOwner)
    : TImageList(AOwner), FImageInfo(std::make_unique<TvlImageInfoCollection>(this))
{
}

TvlImageList::~TvlImageList() = default;

namespace {
constexpr const char* drawingStyleNames[] = {"dsFocus", "dsSelected", "dsNormal", "dsTransparent"};
constexpr TEnumInfo drawingStyleInfo{"TDrawingStyle", drawingStyleNames};
constexpr const char* imageTypeNames[] = {"itImage", "itMask"};
constexpr TEnumInfo imageTypeInfo{"TImageType", imageTypeNames};
}  // namespace

const TClassInfo& TvlImageList::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlImageList>("TvlImageList", &TComponent::StaticClassInfo())
            // The list's own properties come first: its size must be in
            // place before the images, which a size change would clear.
            .Int("BlendColor", &TvlImageList::BlendColor, &TvlImageList::SetBlendColor, TColor(clNone))
            .Int("BkColor", &TvlImageList::BkColor, &TvlImageList::SetBkColor, TColor(clNone))
            .Enum("DrawingStyle", drawingStyleInfo, &TvlImageList::DrawingStyle, &TvlImageList::SetDrawingStyle,
                  dsNormal)
            .Int("Height", &TvlImageList::Height, &TvlImageList::SetHeight, 16)
            .Enum("ImageType", imageTypeInfo, &TvlImageList::ImageType, &TvlImageList::SetImageType, itImage)
            .Bool("Masked", &TvlImageList::Masked, &TvlImageList::SetMasked, true)
            .Bool("ShareImages", &TvlImageList::ShareImages, &TvlImageList::SetShareImages, false)
            .Int("Width", &TvlImageList::Width, &TvlImageList::SetWidth, 16)
            .Bool("CompressData", &TvlImageList::CompressData, &TvlImageList::SetCompressData, false)
            .Int("FormatVersion", &TvlImageList::FormatVersion, &TvlImageList::SetFormatVersion)
            .Binary("ImageInfo", &TvlImageList::ImageInfoData, &TvlImageList::SetImageInfoData)
            .Stored([](const TvlImageList& L) { return L.Count() > 0; })
            .Build();
    return info;
}

void TvlImageList::EndUpdate(bool AFireChange)
{
    // An EndUpdate without a matching BeginUpdate is ignored, which keeps the count from going
    // negative.
    if (FLockCount <= 0)
        return;
    // The count drops before Change is called, because Change stays silent while it is above zero.
    // When Move runs inside Insert, the count goes 1, 2, 1 and 0, and only the last step lets the
    // notification through.
    --FLockCount;
    if (AFireChange)
        Change();
}

void TvlImageList::Change()
{
    if (FLockCount == 0)
        TImageList::Change();
}

void TvlImageList::recordImage(const TBitmap* AImage, const TBitmap* AMask, TColor AMaskColor)
{
    // During a rebuild the records are the source of the images, so recording them again would
    // double them. A null image leaves no record.
    if (FSynchronizing || AImage == nullptr)
        return;
    const bool hasMask = AMask != nullptr && !AMask->Empty();
    const int w = Width(), h = Height();
    // A bitmap of exactly one cell is no strip and is stored whole, as is one that does not divide
    // evenly. With 16 x 16 cells, 48 x 16 is split into three records, while 16 x 16 and 40 x 16
    // give one each.
    const bool strip = AImage->Width() % w == 0 && AImage->Height() % h == 0 &&
                       !(AImage->Width() == w && AImage->Height() == h);
    if (!strip) {
        FImageInfo->AddImageInfo(AImage, hasMask ? AMask : nullptr, AMaskColor);
        return;
    }
    // Cells row by row, left to right, in the source's own pixel format.
    TvlBitmap source, mask;
    // Working copies supply the canvases to blit from, as the parameters are const.
    source.Assign(AImage);
    if (hasMask)
        mask.Assign(AMask);
    for (int y = 0; y + h <= AImage->Height(); y += h)
        for (int x = 0; x + w <= AImage->Width(); x += w) {
            // Keeping the source's pixel format matters for 32-bit images: GetItemImageInfo hands
            // out the record only when it has 32 bits.
            TvlBitmap cell(w, h, AImage->PixelFormat());
            BitBlt(cell.Canvas()->Handle(), 0, 0, w, h, source.Canvas()->Handle(), x, y, SRCCOPY);
            // Without a mask this is an empty 0 x 0 bitmap that is not passed on.
            TvlBitmap maskCell(hasMask ? w : 0, hasMask ? h : 0, hasMask ? AMask->PixelFormat() : pf24bit);
            if (hasMask)
                BitBlt(maskCell.Canvas()->Handle(), 0, 0, w, h, mask.Canvas()->Handle(), x, y, SRCCOPY);
            FImageInfo->AddImageInfo(&cell, hasMask ? &maskCell : nullptr, AMaskColor);
        }
}

int TvlImageList::Add(const TBitmap* Image, const TBitmap* Mask)
{
    const int index = TImageList::Add(Image, Mask);
    // A negative index means that the platform list took nothing, and a record then would shift
    // the later ones out of step.
    if (index >= 0)
        recordImage(Image, Mask, clNone);
    return index;
}

int TvlImageList::AddMasked(const TBitmap* Image, TColor MaskColor)
{
    BeginUpdate();
    int index;
    try {
        if (MaskColor == clNone) {
            // Add does its own recording, so this branch must not record as well.
            index = Add(Image, nullptr);
        } else {
            // The platform list gets the resolved RGB value, while the record keeps the colour as
            // given, so a system colour is resolved afresh at each rebuild.
            index = TImageList::AddMasked(Image, ColorToRGB(MaskColor));
            if (index >= 0)
                recordImage(Image, nullptr, MaskColor);
        }
    } catch (...) {
        // The lock is released on failure too, without a notification; otherwise the list would
        // stay silent from then on.
        EndUpdate(false);
        throw;
    }
    EndUpdate();
    return index;
}

void TvlImageList::Insert(int Index, const TBitmap* Image, const TBitmap* Mask)
{
    // Index equal to Count is allowed and appends.
    if (Index < 0 || Index > Count())
        return;
    BeginUpdate();
    // Add may append several images from one strip, so the number of new ones is taken from the
    // growth in Count. Inserting two cells at 1 into a list of five runs Move(5, 1) and then
    // Move(6, 2), which keeps the cells in their order.
    const int before = Count();
    Add(Image, Mask);
    for (int k = 0; k < Count() - before; ++k)
        Move(before + k, Index + k);
    EndUpdate();
}

void TvlImageList::Replace(int Index, const TBitmap* Image, const TBitmap* Mask)
{
    // The outer lock joins the deletion and the insertion into one notification. A strip puts
    // several images in place of the one removed.
    BeginUpdate();
    Delete(Index);
    Insert(Index, Image, Mask);
    EndUpdate();
}

void TvlImageList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    BeginUpdate();
    // The platform list moves by neighbouring swaps as the system's did.
    TImageList::Move(CurIndex, NewIndex);
    // The records can be fewer than the images, so both positions are checked before a record is
    // moved.
    if (CurIndex < FImageInfo->Count() && NewIndex < FImageInfo->Count())
        FImageInfo->MoveImageInfo(CurIndex, NewIndex);
    EndUpdate();
}

void TvlImageList::Delete(int Index)
{
    BeginUpdate();
    if (Index == -1)
        TImageList::Clear();
    else
        TImageList::Delete(Index);
    // An Index of -1 passes this test even with no records, and DeleteImageInfo takes it as
    // clearing all.
    if (Index < FImageInfo->Count())
        FImageInfo->DeleteImageInfo(Index);
    EndUpdate();
}

void TvlImageList::GetItemImageInfo(int Index, TBitmap* AImage, TBitmap* AMask)
{
    if (Index < 0 || Index >= Count())
        return;
    // Without a 32-bit record the platform list's own version is returned; GetItemImageInfo reads
    // the record itself only to keep the alpha channel.
    if (Index >= FImageInfo->Count() || GetBitmapBitCount(FImageInfo->Items(Index)->Image()) != 32) {
        GetImageInfo(this, Index, AImage, AMask);
        return;
    }
    TvlImageInfoItem* item = FImageInfo->Items(Index);
    auto copy = [](TBitmap* ADest, TBitmap* ASource) {
        // A record without a mask leaves AMask as the caller passed it.
        if (ADest == nullptr || ASource->Empty())
            return;
        ADest->SetSize(ASource->Width(), ASource->Height());
        CopyBitmapPixels(ADest, ASource);
    };
    copy(AImage, item->Image());
    copy(AMask, item->Mask());
}

void TvlImageList::GetImageInfo(const TImageList* AHandle, int AIndex, TBitmap* AImage, TBitmap* AMask)
{
    if (AHandle == nullptr)
        return;
    TBitmap image, mask;
    // Only the bitmaps the caller wants are requested, and if the list refuses the index both
    // targets stay unchanged.
    if (!AHandle->GetImageInfo(AIndex, AImage != nullptr ? &image : nullptr, AMask != nullptr ? &mask : nullptr))
        return;
    // Copied by pixels, so bitmaps that keep a depth of their own keep it.
    auto copy = [AIndex](TBitmap* ADest, TBitmap& ASource) {
        if (ADest == nullptr)
            return;
        if (AIndex == -1) {  // the whole strip, as the list keeps it
            ADest->Assign(&ASource);
            return;
        }
        ADest->SetSize(ASource.Width(), ASource.Height());
        BitBlt(ADest->Canvas()->Handle(), 0, 0, ASource.Width(), ASource.Height(), ASource.Canvas()->Handle(), 0, 0,
               SRCCOPY);
    };
    copy(AImage, image);
    copy(AMask, mask);
}

int TvlImageList::GetHandleBitCount(const TImageList* AHandle) { return AHandle != nullptr ? AHandle->BitCount() : 0; }

void TvlImageList::Assign(const TPersistent* Source)
{
    const auto* other = dynamic_cast<const TImageList*>(Source);
    if (other == nullptr || other == this)
        return;
    BeginUpdate();
    TImageList::Assign(Source);
    // Drops whatever images and records are there after the base class's Assign, so that the loops
    // below add each image once together with its record.
    Clear();
    if (const auto* list = dynamic_cast<const TvlImageList*>(other)) {
        for (int i = 0; i < list->Count(); ++i) {
            // The source has an image here but no record, so there is no bitmap to copy from.
            if (i >= list->FImageInfo->Count()) {
                AddMasked(nullptr, clNone);
                continue;
            }
            TvlImageInfoItem* item = list->FImageInfo->Items(i);
            if (!item->Mask()->Empty())
                Add(item->Image(), item->Mask());
            else
                AddMasked(item->Image(), item->MaskColor());
        }
    } else {
        for (int i = 0; i < other->Count(); ++i) {
            // A list of another type has no records, so each image is read out at this list's size
            // into a 32-bit bitmap with a 1-bit mask and then added like a new one.
            TvlBitmap32 image(Width(), Height(), true);
            TvlBitmap mask(Width(), Height(), pf1bit);
            GetImageInfo(other, i, &image, &mask);
            Add(&image, &mask);
        }
    }
    EndUpdate();
}

void TvlImageList::DoDraw(int Index, TCanvas* Canvas, int X, int Y, TDrawingStyle, bool Enabled) const
{
    // The same rectangle serves as both rectangle arguments of DrawImage. The drawing style is
    // ignored; only Enabled chooses the look.
    const TRect r = Bounds(X, Y, Width(), Height());
    DrawImage(Canvas->Handle(), r, r, nullptr, const_cast<TvlImageList*>(this), Index,
              Enabled ? idmNormal : idmDisabled, false, nullptr, clNone, true);
}

// ---------------------------------------------------------------- stored form

QByteArray TvlImageList::ImageInfoData() const
{
    TMemoryStream stream;
    // The order of writing here must match the order of reading in SetImageInfoData: count, then
    // image, mask and colour for each item.
    stream.WriteInteger(FImageInfo->Count());
    for (int i = 0; i < FImageInfo->Count(); ++i) {
        TvlImageInfoItem* item = FImageInfo->Items(i);
        item->Image()->WriteData(&stream);
        item->Mask()->WriteData(&stream);
        stream.WriteInteger(item->MaskColor());
    }
    return QByteArray(static_cast<const char*>(stream.Memory()), qsizetype(stream.Size()));
}

void TvlImageList::SetImageInfoData(const QByteArray& Value)
{
    TMemoryStream stream;
    stream.WriteBuffer(Value.constData(), Value.size());
    stream.SetPosition(0);
    auto bad = [] { throw EInvalidGraphic(LoadResString(GraphicsConsts::SInvalidBitmap)); };
    if (stream.Size() < 4)
        bad();
    // The count comes from the data, so it is checked against the bytes left before any item is
    // created. A count of 3 needs at least 36 bytes; the product is taken in 64 bits so that a
    // huge count cannot overflow.
    const int32_t count = stream.ReadInteger();
    // Each item takes at least 12 bytes: two empty bitmaps and a colour.
    if (count < 0 || int64_t(count) * 12 > stream.Size() - stream.Position())
        bad();
    // Parsing fills a separate collection, so an exception halfway leaves FImageInfo and the
    // platform list as they were.
    TvlImageInfoCollection read(this);
    read.SetCompressData(CompressData());
    for (int i = 0; i < count; ++i) {
        auto* item = static_cast<TvlImageInfoItem*>(read.Add());
        item->Image()->ReadData(&stream);
        item->Mask()->ReadData(&stream);
        if (stream.Size() - stream.Position() < 4)
            bad();
        item->SetMaskColor(stream.ReadInteger());
    }
    FImageInfo->BeginUpdate();
    FImageInfo->Assign(&read);
    // Set again after the copy so that the collection's flag and the copied bitmaps agree.
    FImageInfo->SetCompressData(read.CompressData());
    FImageInfo->EndUpdate();
    rebuildFromImageInfo();
}

void TvlImageList::rebuildFromImageInfo()
{
    BeginUpdate();
    // Turns recordImage off, so adding images below cannot append to the collection being walked.
    FSynchronizing = true;
    try {
        // The base class's Clear is named on purpose: this class's own Clear would delete the
        // records too.
        TImageList::Clear();
        for (int i = 0; i < FImageInfo->Count(); ++i) {
            // Each record goes back in the way it came: a mask bitmap wins over a mask colour, and
            // clNone means neither.
            TvlImageInfoItem* item = FImageInfo->Items(i);
            if (!item->Mask()->Empty())
                TImageList::Add(item->Image(), item->Mask());
            else if (item->MaskColor() == clNone)
                TImageList::Add(item->Image(), nullptr);
            else
                TImageList::AddMasked(item->Image(), ColorToRGB(item->MaskColor()));
        }
    } catch (...) {
        // Recording has to be switched on again before the exception leaves, or later additions
        // would go unrecorded.
        FSynchronizing = false;
        EndUpdate(false);
        throw;
    }
    FSynchronizing = false;
    EndUpdate();
}
