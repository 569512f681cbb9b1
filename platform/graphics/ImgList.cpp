/*
 * Keeps equally sized pictures in a list and draws them by index onto a canvas, telling registered
 * links after a change. Bitmaps come in through split, which cuts a strip into ARGB32 cells whose
 * alpha says whether a pixel is drawn; drawCell later turns a cell into the final pixels for a
 * style, type and enabled state. FImages and FSharp run in parallel: an index names a cell in the
 * first and its optional high-resolution rendition, or a null image, in the second. Code that
 * adds, removes or moves entries must therefore treat both alike before it calls Change, since
 * handlers may read the list at once.
 */
#include "platform/graphics/ImgList.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}

TImageList::~TImageList()
{
    // Every link lets go of us here: the components told of our end (after
    // this body, when our members are gone) unregister links whose sender
    // is no longer us, which leaves the list untouched.
    for (TChangeLink* link : FChangeLinks)
        link->SetSender(nullptr);
}

void TImageList::Change()
{
    // The loop runs over a copy because a handler may register or unregister links, which would
    // invalidate iterators into FChangeLinks.
    const std::vector<TChangeLink*> links = FChangeLinks;
    for (TChangeLink* link : links)
        link->Change();
    if (OnChange.Assigned())
        OnChange(this);
}

void TImageList::RegisterChanges(TChangeLink* Value)
{
    if (Value == nullptr)
        return;
    // A link serves one list: the one it served before lets it go.
    if (Value->Sender() != nullptr && Value->Sender() != this)
        Value->Sender()->UnRegisterChanges(Value);
    // The sender must change after the old list has let go: UnRegisterChanges ignores a link whose
    // sender is not that list, so the old list would keep its pointer.
    Value->SetSender(this);
    // Registering the same link twice leaves one entry, so it is told once per change.
    if (std::find(FChangeLinks.begin(), FChangeLinks.end(), Value) == FChangeLinks.end())
        FChangeLinks.push_back(Value);
}

void TImageList::UnRegisterChanges(TChangeLink* Value)
{
    // A link that belongs to another list, or to none, is left as it is.
    if (Value == nullptr || Value->Sender() != this)
        return;
    std::erase(FChangeLinks, Value);
    Value->SetSender(nullptr);
}

TChangeLink::~TChangeLink()
{
    // Takes the pointer out of the list's FChangeLinks before the link goes. FSender is null when
    // the list went first, because its destructor clears it.
    if (FSender != nullptr)
        FSender->UnRegisterChanges(this);
}

void TChangeLink::Change()
{
    if (OnChange.Assigned())
        OnChange(FSender);
}

void TImageList::Assign(const TPersistent* Source)
{
    if (const auto* other = dynamic_cast<const TImageList*>(Source)) {
        if (other == this)
            return;
        // Fields are set directly: SetWidth and SetHeight would empty the images and each fire
        // Change. This way listeners hear once, when size, cells and renditions agree. The links
        // and OnChange of this list stay its own.
        FWidth = other->FWidth;
        FHeight = other->FHeight;
        FMasked = other->FMasked;
        FBkColor = other->FBkColor;
        FDrawingStyle = other->FDrawingStyle;
        FBlendColor = other->FBlendColor;
        FImageType = other->FImageType;
        FShareImages = other->FShareImages;
        FImages = other->FImages;
        FSharp = other->FSharp;
        Change();
        return;
    }
    TComponent::Assign(Source);
}

void TImageList::SetWidth(int Value)
{
    if (Value < 1)
        throw EInvalidOperation(LoadResString(GraphicsConsts::SInvalidImageSize));
    if (Value == FWidth)
        return;
    FWidth = Value;
    // Stored cells have the old size, and code such as GetMask reads them by FWidth and FHeight,
    // so a new size empties the list. Setting the current size returns earlier and keeps the
    // images.
    FImages.clear();
    FSharp.clear();
    Change();
}

void TImageList::SetHeight(int Value)
{
    if (Value < 1)
        throw EInvalidOperation(LoadResString(GraphicsConsts::SInvalidImageSize));
    if (Value == FHeight)
        return;
    FHeight = Value;
    FImages.clear();
    FSharp.clear();
    Change();
}

void TImageList::SetMasked(bool Value)
{
    if (Value == FMasked)
        return;
    // The cells need no rebuilding: split keeps the colour of hidden pixels under alpha 0, so
    // drawCell can show them when FMasked is off and hide them again later.
    FMasked = Value;
    Change();
}

void TImageList::SetBkColor(TColor Value)
{
    if (Value == FBkColor)
        return;
    FBkColor = Value;
    Change();
}

void TImageList::SetDrawingStyle(TDrawingStyle Value)
{
    if (Value == FDrawingStyle)
        return;
    FDrawingStyle = Value;
    Change();
}

void TImageList::SetBlendColor(TColor Value)
{
    if (Value == FBlendColor)
        return;
    FBlendColor = Value;
    Change();
}

void TImageList::SetImageType(TImageType Value)
{
    if (Value == FImageType)
        return;
    FImageType = Value;
    Change();
}

void TImageList::SetShareImages(bool Value)
{
    if (Value == FShareImages)
        return;
    FShareImages = Value;
    Change();
}

void TImageList::checkIndex(int Index, bool AllowEnd) const
{
    // AllowEnd admits Index == Count(), the position after the last image, which is valid for an
    // insertion but names no image to replace, move or delete.
    if (Index < 0 || Index > Count() || (!AllowEnd && Index == Count()))
        throw EInvalidOperation(LoadResString(GraphicsConsts::SImageIndexError));
}

// Cuts Image from left to right into cells of FWidth by FHeight. With UseColor a pixel is hidden
// when it matches the key colour and Mask plays no part; otherwise black in Mask means drawn, and
// without a mask the whole picture is drawn. An empty or null Image gives no cells, which callers
// use to detect that there is nothing to store.
std::vector<QImage> TImageList::split(const TBitmap* Image, const TBitmap* Mask, TColor MaskColor,
                                      bool UseColor) const
{
    std::vector<QImage> result;
    if (Image == nullptr || Image->Empty())
        return result;
    const QImage source = Image->Image().convertToFormat(QImage::Format_ARGB32);
    QImage mask;
    if (Mask != nullptr && !Mask->Empty())
        mask = Mask->Image().convertToFormat(QImage::Format_RGB32);
    TColor key = ColorToRGB(MaskColor);
    // clDefault takes the key from the picture itself, its bottom-left pixel.
    if (UseColor && MaskColor == clDefault)
        key = Image->Pixels(0, Image->Height() - 1);
    const QRgb keyRgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0x00FFFFFF;
    // A remainder too narrow for a cell is dropped: 50 pixels at FWidth 16 give 3 cells and lose 2
    // columns. A picture narrower than one cell still gives one.
    const int count = std::max(1, source.width() / FWidth);
    for (int i = 0; i < count; ++i) {
        QImage cell(FWidth, FHeight, QImage::Format_ARGB32);
        cell.fill(Qt::transparent);
        // Source rows beyond FHeight are cut off; where the source is too small, the cell keeps
        // its transparent fill.
        for (int y = 0; y < std::min(FHeight, source.height()); ++y) {
            for (int x = 0; x < FWidth && i * FWidth + x < source.width(); ++x) {
                const int sx = i * FWidth + x;
                // The source's own alpha is overridden, so visibility depends on the key or mask
                // alone.
                QRgb p = source.pixel(sx, y) | 0xFF000000;
                bool visible = true;
                if (UseColor)
                    visible = (p & 0x00FFFFFF) != keyRgb;
                else if (!mask.isNull())
                    visible = mask.valid(sx, y) && (mask.pixel(sx, y) & 0x00FFFFFF) == 0;
                // A hidden pixel loses its alpha but keeps its colour, which an unmasked list
                // still draws.
                cell.setPixel(x, y, visible ? p : (p & 0x00FFFFFF));
            }
        }
        result.push_back(std::move(cell));
    }
    return result;
}

// Returns the index of the first cell added, or -1 with no notification when Image yields none. A
// strip may add several images at once.
int TImageList::Add(const TBitmap* Image, const TBitmap* Mask)
{
    std::vector<QImage> cells = split(Image, Mask, clNone, false);
    if (cells.empty())
        return -1;
    const int first = Count();
    FImages.insert(FImages.end(), cells.begin(), cells.end());
    // The new cells get null entries here, meaning no sharp rendition.
    FSharp.resize(FImages.size());
    Change();
    return first;
}

int TImageList::AddMasked(const TBitmap* Image, TColor MaskColor)
{
    std::vector<QImage> cells = split(Image, nullptr, MaskColor, true);
    if (cells.empty())
        return -1;
    const int first = Count();
    FImages.insert(FImages.end(), cells.begin(), cells.end());
    FSharp.resize(FImages.size());
    Change();
    return first;
}

void TImageList::AddImages(const TImageList* Value)
{
    if (Value == nullptr || Value->Count() == 0)
        return;
    // Iterates over a copy because Value may be this list, whose vector push_back could reallocate
    // during the loop. Cells are stretched to this list's size without keeping their proportions,
    // and sharp renditions are not taken over.
    for (const QImage& image : std::vector<QImage>(Value->FImages))
        FImages.push_back(image.scaled(FWidth, FHeight));
    FSharp.resize(FImages.size());
    Change();
}

void TImageList::Insert(int Index, const TBitmap* Image, const TBitmap* Mask)
{
    checkIndex(Index, true);
    std::vector<QImage> cells = split(Image, Mask, clNone, false);
    FImages.insert(FImages.begin() + Index, cells.begin(), cells.end());
    // One null rendition per new cell goes in at the same place, so the renditions of later images
    // move along with them.
    FSharp.insert(FSharp.begin() + Index, cells.size(), QImage());
    Change();
}

void TImageList::InsertMasked(int Index, const TBitmap* Image, TColor MaskColor)
{
    checkIndex(Index, true);
    std::vector<QImage> cells = split(Image, nullptr, MaskColor, true);
    FImages.insert(FImages.begin() + Index, cells.begin(), cells.end());
    FSharp.insert(FSharp.begin() + Index, cells.size(), QImage());
    Change();
}

void TImageList::Replace(int Index, const TBitmap* Image, const TBitmap* Mask)
{
    checkIndex(Index, false);
    std::vector<QImage> cells = split(Image, Mask, clNone, false);
    if (cells.empty())
        return;
    // Just the first cell of a wider picture is used.
    FImages[size_t(Index)] = cells.front();
    // The old rendition shows the replaced picture, so it goes too; otherwise high-resolution
    // canvases would still draw it.
    FSharp[size_t(Index)] = QImage();
    Change();
}

void TImageList::ReplaceMasked(int Index, const TBitmap* NewImage, TColor MaskColor)
{
    checkIndex(Index, false);
    std::vector<QImage> cells = split(NewImage, nullptr, MaskColor, true);
    if (cells.empty())
        return;
    FImages[size_t(Index)] = cells.front();
    FSharp[size_t(Index)] = QImage();
    Change();
}

void TImageList::Delete(int Index)
{
    checkIndex(Index, false);
    FImages.erase(FImages.begin() + Index);
    FSharp.erase(FSharp.begin() + Index);
    Change();
}

void TImageList::Move(int CurIndex, int NewIndex)
{
    checkIndex(CurIndex, false);
    checkIndex(NewIndex, false);
    if (CurIndex == NewIndex)
        return;
    QImage image = std::move(FImages[size_t(CurIndex)]);
    FImages.erase(FImages.begin() + CurIndex);
    // NewIndex is the final position, counted after the removal: with A B C D, moving 0 to 2
    // leaves B C D and then gives B C A D. Moving to the last index inserts at the end of the
    // shortened vector.
    FImages.insert(FImages.begin() + NewIndex, std::move(image));
    QImage sharp = std::move(FSharp[size_t(CurIndex)]);
    FSharp.erase(FSharp.begin() + CurIndex);
    FSharp.insert(FSharp.begin() + NewIndex, std::move(sharp));
    Change();
}

void TImageList::Clear()
{
    if (FImages.empty())
        return;
    FImages.clear();
    FSharp.clear();
    Change();
}

QImage TImageList::ImageAt(int Index) const
{
    // Reading with a bad index gives a null image, whereas the editing methods throw through
    // checkIndex.
    if (Index < 0 || Index >= Count())
        return QImage();
    return FImages[size_t(Index)];
}

void TImageList::SetSharpImage(int Index, const QImage& Image)
{
    if (Index < 0 || Index >= Count())
        return;
    // A null Image removes the rendition. The normal cell in FImages is not touched, and drawCell
    // takes the rendition's scale from its devicePixelRatio.
    FSharp[size_t(Index)] = Image.isNull() ? QImage() : Image.convertToFormat(QImage::Format_ARGB32);
    Change();
}

QImage TImageList::SharpImageAt(int Index) const
{
    return Index >= 0 && Index < Count() ? FSharp[size_t(Index)] : QImage();
}

void TImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) const
{
    Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
                      bool Enabled) const
{
    // drawCell and DoDraw index the vectors unchecked, so a null canvas or a bad index must stop
    // here.
    if (Canvas == nullptr || Index < 0 || Index >= Count())
        return;
    if (AImageType == itImage)
        DoDraw(Index, Canvas, X, Y, ADrawingStyle, Enabled);
    else
        drawCell(Canvas, X, Y, Index, ADrawingStyle, AImageType, Enabled);
}

void TImageList::DoDraw(int Index, TCanvas* Canvas, int X, int Y, TDrawingStyle Style, bool Enabled) const
{
    drawCell(Canvas, X, Y, Index, Style, itImage, Enabled);
}

bool TImageList::GetImageInfo(int Index, TBitmap* Image, TBitmap* Mask) const
{
    // Index -1 asks for the whole list as one horizontal strip, and fails when the list is empty.
    if (Index < -1 || Index >= Count() || (Index == -1 && Count() == 0))
        return false;
    const int first = Index < 0 ? 0 : Index;
    const int count = Index < 0 ? Count() : 1;
    QImage colours(FWidth * count, FHeight, QImage::Format_RGB32);
    QImage mask(FWidth * count, FHeight, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        const QImage& cell = FImages[size_t(first + i)];
        for (int y = 0; y < FHeight; ++y) {
            // Each image starts i * FWidth pixels into the row: at FWidth 16 the third begins at
            // column 32.
            auto* c = reinterpret_cast<QRgb*>(colours.scanLine(y)) + i * FWidth;
            auto* m = reinterpret_cast<QRgb*>(mask.scanLine(y)) + i * FWidth;
            for (int x = 0; x < FWidth; ++x) {
                const QRgb p = cell.valid(x, y) ? cell.pixel(x, y) : 0;
                const bool drawn = qAlpha(p) != 0;
                // Hidden pixels become black in the colour strip and white in the mask; drawn ones
                // are black in the mask, as split expects.
                c[x] = drawn ? (p & 0x00FFFFFFu) : 0;
                m[x] = drawn ? 0xFF000000u : 0xFFFFFFFFu;
            }
        }
    }
    if (Image != nullptr) {
        Image->SetPixelFormat(pf32bit);
        Image->SetImage(colours);
    }
    if (Mask != nullptr) {
        Mask->SetImage(mask);
        Mask->SetPixelFormat(pf1bit);
    }
    return true;
}

void TImageList::drawCell(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle,
                          TImageType AImageType, bool Enabled) const
{
    // A canvas with more pixels than 96 DPI (a desktop at 200 %) draws from
    // the image's sharp rendition where it has one, its greyed look too;
    // Step is one pixel of 96 DPI in that rendition's pixels.
    const QImage* deviceImage = Canvas->Handle() != nullptr ? Canvas->Handle()->Image() : nullptr;
    const qreal ratio = deviceImage != nullptr ? deviceImage->devicePixelRatio() : 1.0;
    const QImage& sharp = FSharp[size_t(Index)];
    // On a canvas at ratio 1, or without a rendition, the FWidth by FHeight cell is used.
    const bool useSharp = ratio > 1.0 && !sharp.isNull();
    const QImage& cell = useSharp ? sharp : FImages[size_t(Index)];
    const int step = useSharp ? std::max(1, int(std::lround(sharp.devicePixelRatio()))) : 1;
    QImage image(cell.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const bool useMask = FMasked;
    // dsTransparent ignores BkColor, as if it were clNone.
    const bool withBk = FBkColor != clNone && ADrawingStyle != dsTransparent;
    const TColor bkRgb = ColorToRGB(FBkColor);
    // Without a background, bk is fully transparent, so pixels set to it leave the canvas as it
    // was.
    const QRgb bk = withBk ? qRgb(GetRValue(bkRgb), GetGValue(bkRgb), GetBValue(bkRgb)) : 0u;
    const TColor shadow = ColorToRGB(clBtnShadow), highlight = ColorToRGB(clBtnHighlight);
    // dsFocus blends a quarter, dsSelected a half of the blend colour in.
    const int blend = ADrawingStyle == dsFocus ? 64 : ADrawingStyle == dsSelected ? 128 : 0;
    const TColor blendRgb = ColorToRGB(FBlendColor == clDefault ? clHighlight : FBlendColor);
    const auto blended = [&](QRgb p) -> QRgb {
        if (FBlendColor == clNone)  // the destination shows through instead
            return qRgba(qRed(p), qGreen(p), qBlue(p), 255 - blend);
        // Weights are in 256ths: mixing 200 with 100 gives 175 for dsFocus and 150 for dsSelected.
        const auto mix = [&](int a, int b) { return (a * (256 - blend) + b * blend) >> 8; };
        return qRgb(mix(qRed(p), GetRValue(blendRgb)), mix(qGreen(p), GetGValue(blendRgb)),
                    mix(qBlue(p), GetBValue(blendRgb)));
    };
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            const QRgb p = cell.pixel(x, y);
            // In an unmasked list hidden pixels count as visible and are drawn opaque in their
            // kept colour. itMask ignores this, along with Enabled and the blend, and shows the
            // alpha as black and white.
            const bool visible = qAlpha(p) != 0 || !useMask;
            QRgb out;
            if (AImageType == itMask)
                out = qAlpha(p) != 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            else if (!visible)
                out = bk;
            else if (!Enabled)
                out = qGray(p) < 192 ? qRgb(GetRValue(shadow), GetGValue(shadow), GetBValue(shadow))
                                     : bk;
            else
                out = blend != 0 ? blended(p | 0xFF000000) : p | 0xFF000000;
            image.setPixel(x, y, out);
        }
    }
    if (!Enabled && AImageType == itImage) {
        // The embossed look: a highlight copy one pixel down-right under the shadow.
        QImage embossed(image.size(), QImage::Format_ARGB32);
        embossed.fill(Qt::transparent);
        const QRgb hl = qRgb(GetRValue(highlight), GetGValue(highlight), GetBValue(highlight));
        // Starting at step keeps x - step and y - step inside the cell; highlight that would fall
        // beyond the right or bottom edge is dropped. Grey levels of 192 and up cast none,
        // matching the shadow test above.
        for (int y = step; y < image.height(); ++y)
            for (int x = step; x < image.width(); ++x)
                if (const QRgb p = cell.pixel(x - step, y - step); qAlpha(p) != 0 && qGray(p) < 192)
                    embossed.setPixel(x, y, hl);
        // The shadow layer goes on top: its transparent pixels let the highlight show.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    embossed.setPixel(x, y, image.pixel(x, y));
        image = embossed;
    }
    // Brought to the canvas's pixels here, smoothly (at 150 % a rendition of
    // twice the size): the canvas then copies it pixel for pixel.
    const QSize device(int(std::lround(FWidth * ratio)), int(std::lround(FHeight * ratio)));
    // For 16-pixel images at ratio 1.5 the target is 24 pixels, so a 32-pixel rendition is
    // reduced; at ratio 2 it already fits.
    if (useSharp && image.size() != device)
        image = image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    DrawImage(Canvas->Handle(), Bounds(X, Y, FWidth, FHeight), image);
}

bool TImageList::GetBitmap(int Index, TBitmap* Image) const
{
    if (Image == nullptr || Index < 0 || Index >= Count())
        return false;
    QImage out(FWidth, FHeight, QImage::Format_RGB32);
    // Hidden pixels have alpha 0, so the painter leaves this fill showing there; clNone gives
    // black.
    out.fill(FBkColor == clNone ? QColor(Qt::black) : ColorToQColor(FBkColor));
    {
        // The inner block ends the painter before the finished image is handed on.
        QPainter p(&out);
        p.drawImage(0, 0, FImages[size_t(Index)]);
    }
    Image->SetImage(out);
    Image->SetPixelFormat(pf24bit);
    return true;
}

bool TImageList::GetMask(int Index, TBitmap* Mask) const
{
    if (Mask == nullptr || Index < 0 || Index >= Count())
        return false;
    QImage out(FWidth, FHeight, QImage::Format_RGB32);
    const QImage& cell = FImages[size_t(Index)];
    for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x)
            out.setPixel(x, y, qAlpha(cell.pixel(x, y)) != 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    Mask->SetImage(out);
    Mask->SetPixelFormat(pf1bit);
    return true;
}
