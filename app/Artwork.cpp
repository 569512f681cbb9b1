/*
 * Turns named SVG resources into the bitmaps that image lists, image controls and the icon hold.
 * RenderArtwork does the drawing, and the loaders pass its transparent result on, mostly after
 * laying it over a background colour. Image lists also need a one-bit mask, so there each pixel is
 * first made either opaque or empty. The controls' current sizes decide the pixels drawn, so they
 * must be set before loading.
 */
#include "app/Artwork.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImgList.h"

namespace {

QColor toQColor(TColor Color)
{
    const TColor rgb = ColorToRGB(Color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Soft edges over the background; what is nearly transparent stays out.
QImage flatten(const QImage& Picture, const QColor& Background)
{
    // Output pixels have alpha 0 or 255 and nothing between, which lets AddArtwork derive its mask
    // from alpha alone.
    QImage out(Picture.size(), QImage::Format_ARGB32);
    for (int y = 0; y < Picture.height(); ++y) {
        for (int x = 0; x < Picture.width(); ++x) {
            const QRgb p = Picture.pixel(x, y);
            const int a = qAlpha(p);
            if (a < 48) {
                out.setPixel(x, y, 0);
                continue;
            }
            // Weighted by alpha: a value of 200 at alpha 128 over a background of 100 gives (25600
            // + 12700) / 255 = 150.
            const auto mix = [a](int c, int b) { return (c * a + b * (255 - a)) / 255; };
            out.setPixel(x, y, qRgb(mix(qRed(p), Background.red()), mix(qGreen(p), Background.green()),
                                    mix(qBlue(p), Background.blue())));
        }
    }
    return out;
}

}  // namespace

QImage RenderArtwork(const char* Name, int Width, int Height)
{
    QSvgRenderer renderer(QStringLiteral(":/artwork/%1.svg").arg(QString::fromLatin1(Name)));
    // Checked before painting, since a painter cannot work on an image without pixels.
    if (!renderer.isValid() || Width < 1 || Height < 1)
        return QImage();
    QImage image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer.render(&painter, QRectF(0, 0, Width, Height));
    painter.end();
    // Straight alpha again: flatten multiplies the colours by alpha itself.
    return image.convertToFormat(QImage::Format_ARGB32);
}

void AddArtwork(TImageList* List, std::initializer_list<const char*> Names, TColor Background)
{
    const QColor background = toQColor(Background);
    // The screens' largest scale, whole: a desktop at 150 % or 200 % draws
    // the pictures from a rendition with its pixels, the greyed ones too.
    qreal ratio = 1.0;
    for (const QScreen* screen : QGuiApplication::screens())
        ratio = std::max(ratio, screen->devicePixelRatio());
    // Rounded up, so 1.25 and 1.5 both give 2; the small subtraction keeps a ratio a hair above 2
    // from becoming 3.
    const int scale = int(std::ceil(ratio - 1e-6));
    for (const char* name : Names) {
        const QImage picture = flatten(RenderArtwork(name, List->Width(), List->Height()), background);
        TBitmap image, mask;
        image.SetImage(picture.convertToFormat(QImage::Format_RGB32));
        QImage bits(picture.size(), QImage::Format_RGB32);
        // The mask is black where the picture covers and white where the background shows through.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                bits.setPixel(x, y, qAlpha(picture.pixel(x, y)) != 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        mask.SetImage(bits);
        const int index = List->Add(&image, &mask);
        if (scale > 1 && index >= 0) {
            // Drawn anew from the SVG, not enlarged: a 16x16 list at scale 2 gets 32x32 pixels,
            // which the device pixel ratio still presents as 16x16.
            QImage sharp = flatten(RenderArtwork(name, List->Width() * scale, List->Height() * scale), background);
            sharp.setDevicePixelRatio(scale);
            List->SetSharpImage(index, sharp);
        }
    }
}

void LoadArtwork(TImage* Image, const char* Name, TColor Background)
{
    QImage picture(Image->Width(), Image->Height(), QImage::Format_RGB32);
    // This colour is all that shows when the picture cannot be rendered, as drawing a null image
    // does nothing.
    picture.fill(toQColor(Background));
    QPainter painter(&picture);
    painter.drawImage(0, 0, RenderArtwork(Name, Image->Width(), Image->Height()));
    painter.end();
    TBitmap bitmap;
    bitmap.SetImage(picture);
    Image->Picture()->SetBitmap(&bitmap);
}

void LoadBandArtwork(TImage* Image, const char* Name, TColor Background, int FixedLeft, int FixedRight)
{
    const int width = Image->Width(), height = Image->Height();
    if (width < 1 || height < 1)
        return;
    QSvgRenderer renderer(QStringLiteral(":/artwork/%1.svg").arg(QString::fromLatin1(Name)));
    const QSize native = renderer.isValid() ? renderer.defaultSize() : QSize();
    // Also catches an unusable SVG. Past this point native.height() is at least 1, which the
    // divisions below rely on.
    if (native.isEmpty()) {
        LoadArtwork(Image, Name, Background);
        return;
    }
    // The picture at its own width, scaled to the image's height only.
    const int own = std::max(1, native.width() * height / native.height());
    const QImage picture = RenderArtwork(Name, own, height);
    // The fixed widths are in the SVG's own units: 40 columns of a picture 60 high become 20 at
    // height 30. Clamping right to what left leaves keeps the middle from going negative.
    const int left = std::clamp(FixedLeft * height / native.height(), 0, own);
    const int right = std::clamp(FixedRight * height / native.height(), 0, own - left);
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(toQColor(Background));
    QPainter painter(&out);
    if (width <= own) {
        // No room to spare: the left part as it is, the right end kept at the edge.
        painter.drawImage(0, 0, picture, 0, 0, width, height);
        // With own 300, width 200 and right 20, columns 280 to 299 are drawn over the picture at
        // 180.
        const int keep = std::min(right, width);
        painter.drawImage(width - keep, 0, picture, own - keep, 0, keep, height);
    } else {
        const int middle = own - left - right;
        painter.drawImage(0, 0, picture, 0, 0, left, height);
        // With own 300, width 500 and both ends 20, the 260 middle columns are stretched over 460.
        painter.drawImage(QRect(left, 0, width - left - right, height), picture, QRect(left, 0, std::max(1, middle), height));
        painter.drawImage(width - right, 0, picture, own - right, 0, right, height);
    }
    painter.end();
    TBitmap bitmap;
    bitmap.SetImage(out);
    Image->Picture()->SetBitmap(&bitmap);
}

void LoadProgramIcon(TIcon* Icon)
{
    Icon->Clear();
    // Each size is rendered from the SVG separately, so none is a scaled copy of another.
    for (const int size : {16, 32, 48})
        Icon->AddImage(RenderArtwork("logo", size, size));
}
