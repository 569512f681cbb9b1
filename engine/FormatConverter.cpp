#include "engine/FormatConverter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "engine/AVUtilStubs.h"
#include "engine/FFLoad.h"
#include "engine/MyUtils.h"
#include "engine/SwScaleStubs.h"
#include "platform/rtl/Exception.h"

namespace {

struct TFormatRow {
    int Depth;
    TPixelFormat Format;
    int BitsPerPixel;
    AVPixelFormat AVFormat;
};

// The platform bitmap stores 15 and 16 bits as RGB555/RGB565 words, so the
// libraries' RGB formats match it (their BGR ones would swap red and blue).
constexpr TFormatRow formatRows[] = {
    {8, pf8bit, 8, AV_PIX_FMT_BGR8},
    {15, pf15bit, 16, AV_PIX_FMT_RGB555LE},
    {16, pf16bit, 16, AV_PIX_FMT_RGB565LE},
    {24, pf24bit, 24, AV_PIX_FMT_BGR24},
    {32, pf32bit, 32, AV_PIX_FMT_BGRA},
};

const TFormatRow& rowOf(TPixelFormat format)
{
    for (const TFormatRow& row : formatRows)
        if (row.Format == format)
            return row;
    return formatRows[3];
}

// The colours of the 3:3:2 bytes: red in the low three bits, then green,
// blue in the top two.
std::vector<TColor> palette332()
{
    std::vector<TColor> table;
    table.reserve(256);
    for (int i = 0; i < 256; ++i)
        table.push_back(RGB(uint8_t((i & 7) * 255 / 7), uint8_t(((i >> 3) & 7) * 255 / 7), uint8_t((i >> 6) * 255 / 3)));
    return table;
}

void requireLibraries()
{
    FFLoader()->CheckLoaded({libAVUtil, libSwScale});
}

// The widest vectors the libraries use (64 bytes), and their widest block
// of pixels: a power of two, so blocks from a row's start end within the
// row rounded up to it.
constexpr int vectorBytes = 64;
constexpr int blockPixels = 64;

}  // namespace

int TPictureBuffer::Fit(AVPixelFormat format, int width, int height)
{
    if (width <= 0 || width > INT_MAX - blockPixels)
        return AVERROR(EINVAL);
    const int rowPixels = (width + blockPixels - 1) / blockPixels * blockPixels;
    const int size = ff::av_image_get_buffer_size(format, rowPixels, height, vectorBytes);
    if (size < 0 || size > INT_MAX - vectorBytes)
        return AVERROR(EINVAL);
    const int needed = size + vectorBytes;
    if (!FData || FSize < needed) {
        // Zeroed: the scaler reads the rows' room past the pictures too.
        TAVBufferPtr larger(static_cast<uint8_t*>(ff::av_mallocz(size_t(needed))));
        if (!larger)
            return AVERROR(ENOMEM);
        FData = std::move(larger);
        FSize = needed;
    }
    FPlanes = TAVPicture{};
    ff::av_image_fill_arrays(FPlanes.data, FPlanes.linesize, FData.get(), format, rowPixels, height, vectorBytes);
    return 0;
}

TAVPicture PictureOf(const AVFrame* frame)
{
    TAVPicture result;
    for (int i = 0; i < 4; ++i) {
        result.data[i] = frame->data[i];
        result.linesize[i] = frame->linesize[i];
    }
    return result;
}

AVPixelFormat BitmapAVPixelFormat(TPixelFormat format)
{
    return rowOf(format).AVFormat;
}

void TSwsContextDeleter::operator()(SwsContext* ctx) const
{
    if (ff::sws_freeContext)
        ff::sws_freeContext(ctx);
}

TFormatConverter::TFormatConverter()
{
    ResetFormat();
}

TFormatConverter::~TFormatConverter() = default;

void TFormatConverter::ResetFormat()
{
    FBitmapInfo = TBitmapInfo{};
    FPicture = TAVPicture{};
    FCurrent = TAVPicture{};
    FHasCurrent = false;
    const TFormatRow& row = rowOf(FPixelFormat);
    FDepth = row.Depth;
    FBitsPerPixel = row.BitsPerPixel;
    FAVPixelFormat = row.AVFormat;
    FBitmap.SetPixelFormat(FPixelFormat);
    if (FPixelFormat == pf8bit)
        FBitmap.SetColorTable(palette332());
}

void TFormatConverter::SetBitsPixel(int depth)
{
    if (depth == FDepth)
        return;
    for (const TFormatRow& row : formatRows)
        if (row.Depth == depth) {
            FPixelFormat = row.Format;
            ResetFormat();
            return;
        }
    throw Exception(LoadResString(FormatConverterConsts::SInvalidBitsPixel), {depth});
}

bool TFormatConverter::FromPicture(const TAVPicture& src, ::AVPixelFormat fmt, int width, int height, bool copy)
{
    requireLibraries();
    FBitmap.SetSize(width, height);
    if (fmt == FAVPixelFormat && width % 2 == 0 && height % 2 == 0 && src.linesize[0] == FBitmap.BytesPerScanLine()) {
        FCurrent = src;
    } else {
        if (const int fitted = FBuffer.Fit(FAVPixelFormat, width, height); fitted < 0) {
            FHasCurrent = false;
            if (fitted == AVERROR(ENOMEM))
                throw Exception(LoadResString(FFUtilsConsts::SCouldNotAllocBuffer));
            FLastError = LoadResString(FormatConverterConsts::SCannotInitToRGB);
            return false;
        }
        FPicture = FBuffer.Planes();
        FToRGB.reset(ff::sws_getCachedContext(FToRGB.release(), width, height, fmt, width, height, FAVPixelFormat,
                                              ConverterScaleFlags, nullptr, nullptr, nullptr));
        if (!FToRGB) {
            FHasCurrent = false;
            FLastError = LoadResString(FormatConverterConsts::SCannotInitToRGB);
            return false;
        }
        ff::sws_scale(FToRGB.get(), src.data, src.linesize, 0, height, FPicture.data, FPicture.linesize);
        FCurrent = FPicture;
    }
    FHasCurrent = true;
    FBitmapInfo = TBitmapInfo{0, width, height, FCurrent.linesize[0], 1, FBitsPerPixel, FCurrent.data[0]};
    if (copy)
        CopyToBitmap();
    return true;
}

// The platform bitmap is stored top-down like the picture, so rows keep their
// order. A row moves its pixels only, never more than both sides hold: the
// converter's rows and the caller's may be wider than the bitmap's, and
// what lies past their pixels is no part of the picture.
int TFormatConverter::rowBytes() const
{
    const int pixels = int((int64_t(FBitmap.Width()) * FBitsPerPixel + 7) / 8);
    return std::min({pixels, FCurrent.linesize[0], FBitmap.BytesPerScanLine()});
}

void TFormatConverter::CopyToBitmap()
{
    if (!FHasCurrent)
        AssertionFailure();
    const int bytes = rowBytes();
    const uint8_t* source = FCurrent.data[0];
    for (int row = 0; row < FBitmap.Height(); ++row, source += FCurrent.linesize[0])
        std::memcpy(FBitmap.ScanLine(row), source, size_t(bytes));
}

void TFormatConverter::CopyFromBitmap()
{
    if (!FHasCurrent)
        AssertionFailure();
    const int bytes = rowBytes();
    uint8_t* target = FCurrent.data[0];
    for (int row = 0; row < FBitmap.Height(); ++row, target += FCurrent.linesize[0])
        std::memcpy(target, FBitmap.ScanLine(row), size_t(bytes));
}

bool TFormatConverter::ToPicture(const TAVPicture& dst, ::AVPixelFormat dstFmt, int width, int height)
{
    if (!FHasCurrent)
        AssertionFailure();
    requireLibraries();
    FFromRGB.reset(ff::sws_getCachedContext(FFromRGB.release(), width, height, FAVPixelFormat, width, height, dstFmt,
                                            ConverterScaleFlags, nullptr, nullptr, nullptr));
    if (!FFromRGB) {
        FLastError = LoadResString(FormatConverterConsts::SCannotInitFromRGB);
        return false;
    }
    ff::sws_scale(FFromRGB.get(), FCurrent.data, FCurrent.linesize, 0, height, dst.data, dst.linesize);
    return true;
}
