/*
 * Keeps a picture as one QImage and moves it in and out of streams in PNG form. Pixels enter from
 * another graphic, from a QImage or from a stream, and each of these paths passes through
 * normalised before reaching FImage, then calls Changed. Loading first cuts exactly one PNG out of
 * the stream and only then decodes it; saving encodes into memory before the stream is touched.
 */
#include "platform/graphics/PngImage.h"

#include <QBuffer>
#include <QImageWriter>
#include <cstring>

#include "platform/graphics/Bitmap.h"

namespace {

[[noreturn]] void invalid()
{
    throw EInvalidGraphic(LoadResString(GraphicsConsts::SInvalidBitmap));
}

uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Reduces the pixel layouts to two, so that resizing and drawing meet 32-bit pixels only; a null
// image stays null.
QImage normalised(const QImage& image)
{
    if (image.isNull())
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

}  // namespace

void TPngImage::Assign(const TPersistent* Source)
{
    if (Source == nullptr) {
        FImage = QImage();
        Changed();
        return;
    }
    if (const auto* g = dynamic_cast<const TGraphic*>(Source)) {
        if (g == this)
            return;
        FImage = normalised(g->ToImage());
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

void TPngImage::SetImage(const QImage& Image)
{
    FImage = normalised(Image);
    Changed();
}

void TPngImage::SetWidth(int Value)
{
    if (Value == Width())
        return;
    QImage image(std::max(0, Value), Height(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // An RGB32 pixel reads as fully opaque, so the kept part stays opaque inside the new ARGB32
    // image. Going from width 4 to 6 copies columns 0 to 3 and leaves 4 and 5 transparent.
    for (int y = 0; y < std::min(image.height(), FImage.height()); ++y)
        for (int x = 0; x < std::min(image.width(), FImage.width()); ++x)
            image.setPixel(x, y, FImage.pixel(x, y));
    FImage = Value > 0 && Height() > 0 ? image : QImage();
    Changed();
}

void TPngImage::SetHeight(int Value)
{
    if (Value == Height())
        return;
    QImage image(Width(), std::max(0, Value), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < std::min(image.height(), FImage.height()); ++y)
        for (int x = 0; x < std::min(image.width(), FImage.width()); ++x)
            image.setPixel(x, y, FImage.pixel(x, y));
    // With no width or no height left the picture becomes null, which is what Empty tests.
    FImage = Value > 0 && Width() > 0 ? image : QImage();
    Changed();
}

void TPngImage::LoadFromStream(TStream* Stream)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    QByteArray data(8, '\0');
    if (Stream->Read(data.data(), 8) != 8 || std::memcmp(data.constData(), signature, 8) != 0)
        invalid();
    // Chunks up to IEND, so that a PNG inside a larger stream is read alone.
    for (;;) {
        uint8_t head[8];
        if (Stream->Read(head, 8) != 8)
            invalid();
        // The eight bytes are a big-endian data length and a type name; four bytes of checksum
        // follow the data. IEND normally has length 0, so 4 more bytes are read and the loop ends.
        const uint32_t length = be32(head);
        // A length past the stream's end is damage, found before the memory is taken.
        if (length > 0x7FFFFFFF - 4 || int64_t(length) + 4 > Stream->Size() - Stream->Position())
            invalid();
        data.append(reinterpret_cast<const char*>(head), 8);
        const qsizetype at = data.size();
        data.resize(at + qsizetype(length) + 4);
        if (Stream->Read(data.data() + at, int64_t(length) + 4) != int64_t(length) + 4)
            invalid();
        if (std::memcmp(head + 4, "IEND", 4) == 0)
            break;
    }
    const QImage image = ReadPicture(data, "PNG");
    if (image.isNull())
        invalid();
    // Reached only after a full read and decode, so a failed load keeps the old picture.
    FImage = normalised(image);
    Changed();
}

void TPngImage::SaveToStream(TStream* Stream) const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    if (!writer.write(FImage))
        throw EInvalidGraphic(writer.errorString());
    Stream->WriteBuffer(data.constData(), data.size());
}

void TPngImage::Draw(TCanvas* ACanvas, const TRect& Rect) const
{
    if (ACanvas != nullptr && !FImage.isNull())
        DrawImage(ACanvas->Handle(), Rect, FImage);
}

std::unique_ptr<TGraphic> TPngImage::clone() const
{
    auto copy = std::make_unique<TPngImage>();
    copy->FImage = FImage;
    return copy;
}
