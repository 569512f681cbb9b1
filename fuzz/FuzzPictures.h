// FuzzPictures.h - one small picture in each format the program reads
// (BMP, ICO, PNG, JPEG) as file bytes, written by our own graphic classes:
// seeds for the picture readers' fuzz targets and their mutation tests.
#pragma once
#include <QImage>
#include <cstdint>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/PngImage.h"
#include "platform/rtl/Stream.h"

struct FuzzPictureFile {
    const char* ClassName;  // the graphic class that reads it
    QByteArray Bytes;
};

inline std::vector<FuzzPictureFile> FuzzPictureFiles(const QImage& AImage)
{
    auto bytesOf = [](const TGraphic& AGraphic) {
        TMemoryStream stream;
        AGraphic.SaveToStream(&stream);
        return QByteArray(static_cast<const char*>(stream.Memory()), qsizetype(stream.Size()));
    };
    TBitmap bmp;
    bmp.SetImage(AImage);
    TIcon ico;
    ico.AddImage(AImage);
    TPngImage png;
    png.SetImage(AImage);
    TJPEGImage jpeg;
    jpeg.Assign(&png);
    return {{"TBitmap", bytesOf(bmp)}, {"TIcon", bytesOf(ico)}, {"TvxPNGImage", bytesOf(png)},
            {"TJPEGImage", bytesOf(jpeg)}};
}

// A picture value as the image editor stores it: the header (01 00 00 01 and
// the little-endian size of the rest, off by ASizeCorrection) before the file.
inline QByteArray FuzzPictureValue(const QByteArray& AFile, int ASizeCorrection = 0)
{
    const uint32_t size = uint32_t(AFile.size() + ASizeCorrection);
    const char head[8] = {1, 0, 0, 1, char(size & 0xFF), char(size >> 8 & 0xFF), char(size >> 16 & 0xFF),
                          char(size >> 24)};
    return QByteArray(head, 8) + AFile;
}
