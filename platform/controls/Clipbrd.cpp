/*
 * Carries text and pictures between the program and the system clipboard through Qt. A picture is
 * put there twice, as an image and as the bytes it saves of itself, and is read back from those
 * bytes when they are present and from the image otherwise. No clipboard contents are kept between
 * calls: each call asks Qt for the clipboard anew, and a missing clipboard reads as empty and
 * takes nothing.
 */
#include "platform/controls/Clipbrd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

namespace {
const QString pictureMime = QStringLiteral("application/x-vorlane-picture");

// The data belongs to the clipboard, so callers read it at once and must not delete it.
const QMimeData* clipboardData()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? clipboard->mimeData() : nullptr;
}
}  // namespace

String TClipboard::AsText() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? clipboard->text() : String();
}

void TClipboard::SetAsText(const String& Value)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(Value);
}

bool TClipboard::HasFormat(uint16_t Format) const
{
    const QMimeData* data = clipboardData();
    if (data == nullptr)
        return false;
    switch (Format) {
    case CF_TEXT: return data->hasText();
    case CF_BITMAP: return data->hasImage();
    case CF_PICTURE: return data->hasFormat(pictureMime) || data->hasImage();
    default: return false;
    }
}

void TClipboard::AssignPicture(const TPicture* Picture)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || Picture == nullptr || Picture->Graphic() == nullptr || Picture->Graphic()->Empty())
        return;
    // Held by a unique_ptr until the end, so an exception while the picture is being written does
    // not leak it; setMimeData then takes ownership, hence release.
    auto data = std::make_unique<QMimeData>();
    data->setImageData(Picture->Graphic()->ToImage());
    TMemoryStream stream;
    Picture->SaveToStream(&stream);
    data->setData(pictureMime, QByteArray(static_cast<const char*>(stream.Memory()), qsizetype(stream.Size())));
    clipboard->setMimeData(data.release());
}

void TClipboard::AssignToPicture(TPicture* Picture) const
{
    const QMimeData* data = clipboardData();
    if (data != nullptr && data->hasFormat(pictureMime)) {
        const QByteArray bytes = data->data(pictureMime);
        TMemoryStream stream;
        stream.WriteBuffer(bytes.constData(), bytes.size());
        // Writing leaves the stream at its end, and the reader has to start at the first byte.
        stream.SetPosition(0);
        Picture->LoadFromStream(&stream);
        return;
    }
    if (data != nullptr && data->hasImage()) {
        AssignToBitmap(Picture->Bitmap());
        return;
    }
    Picture->Assign(nullptr);
}

void TClipboard::AssignToBitmap(TBitmap* Bitmap) const
{
    const QMimeData* data = clipboardData();
    const QImage image = data != nullptr && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
    if (image.isNull())
        Bitmap->Assign(nullptr);
    else
        Bitmap->SetImage(image);
}

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}
