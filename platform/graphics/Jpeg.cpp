/*
 * Reads and writes JPEG data between a stream and a QImage by running libjpeg with its own source,
 * destination and error managers. Loading goes from LoadFromStream to decode, which pulls
 * 4096-byte blocks through the source callbacks and fills a QImage; saving goes from SaveToStream
 * to encode, which pushes blocks through the destination callbacks. Stream exceptions and library
 * errors are kept apart: the first are parked in an exception_ptr owned by the caller, the second
 * come back as a message code, and fail turns either into a throw once decode or encode has
 * returned.
 */
#include "platform/graphics/Jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <exception>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

#include "platform/graphics/Bitmap.h"

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the setjmp of the coder below. The functions holding the
// setjmp keep only trivially destructible locals, so the jump skips no C++
// destructor; stream exceptions raised inside the managers are caught there
// and re-thrown once the library has been left.

namespace {

constexpr size_t bufferSize = 4096;

// Pub must stay the first member: libjpeg is handed a pointer to it, and errorExit casts that
// pointer back to the whole struct. The source and destination managers below rely on the same
// layout.
struct ErrorManager {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    int Code;
};

extern "C" void errorExit(j_common_ptr cinfo)
{
    // The message code is saved before the jump because the coder destroys the library object and
    // then returns this value to its caller.
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->Code = cinfo->err->msg_code;
    std::longjmp(err->Jump, 1);
}

// Replaces the library's default, which prints to stderr, so warnings such as the one for a
// truncated file pass silently.
extern "C" void outputMessage(j_common_ptr) {}

struct SourceManager {
    jpeg_source_mgr Pub;
    TStream* Stream;
    std::exception_ptr* Failure;
    bool StartOfFile;
    JOCTET Buffer[bufferSize];
};

extern "C" void initSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<SourceManager*>(cinfo->src)->StartOfFile = true;
}

extern "C" boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    // A stream exception must not unwind through libjpeg's C frames, so it is parked in Failure
    // and turned into n = -1. ERREXIT comes after the catch block has ended, so the longjmp does
    // not leave an active handler.
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    int64_t n = 0;
    try {
        n = src->Stream->Read(src->Buffer, int64_t(bufferSize));
    } catch (...) {
        *src->Failure = std::current_exception();
        n = -1;
    }
    if (n < 0)
        ERREXIT(cinfo, JERR_FILE_READ);
    if (n == 0) {
        // No bytes at the very first read means an empty stream and is an error; no bytes later
        // counts as truncation, and what has been decoded so far is kept.
        if (src->StartOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A truncated file ends as if its end marker were there.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->Buffer[0] = 0xFF;
        src->Buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->Pub.next_input_byte = src->Buffer;
    src->Pub.bytes_in_buffer = size_t(n);
    src->StartOfFile = false;
    return TRUE;
}

extern "C" void skipInputData(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    if (count <= 0)
        return;
    // With 1000 bytes buffered and 5000 to skip, the first pass leaves 4000, the refill brings up
    // to 4096, and the pointer then moves on by 4000. The result of fillInputBuffer needs no check
    // because it either supplies bytes or jumps out. The read pointer is not advanced in the loop,
    // since a refill resets it to the start of the buffer.
    while (count > long(src->Pub.bytes_in_buffer)) {
        count -= long(src->Pub.bytes_in_buffer);
        fillInputBuffer(cinfo);
    }
    src->Pub.next_input_byte += count;
    src->Pub.bytes_in_buffer -= size_t(count);
}

// Gives back what was read ahead, so the stream stands after the image.
extern "C" void termSource(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
    if (src->Pub.bytes_in_buffer == 0)
        return;
    // A failed seek raises no library error here: decode can still return 0, which is why
    // LoadFromStream tests the parked exception as well as the code.
    try {
        src->Stream->Seek(-int64_t(src->Pub.bytes_in_buffer), soCurrent);
        src->Pub.bytes_in_buffer = 0;
    } catch (...) {
        *src->Failure = std::current_exception();
    }
}

struct DestinationManager {
    jpeg_destination_mgr Pub;
    TStream* Stream;
    std::exception_ptr* Failure;
    JOCTET Buffer[bufferSize];
};

extern "C" void initDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    dest->Pub.next_output_byte = dest->Buffer;
    dest->Pub.free_in_buffer = bufferSize;
}

// Returns false instead of throwing, so that the callers can leave the library through ERREXIT
// while the real exception waits in Failure.
bool writeOut(DestinationManager* dest, size_t count)
{
    try {
        dest->Stream->WriteBuffer(dest->Buffer, int64_t(count));
        return true;
    } catch (...) {
        *dest->Failure = std::current_exception();
        return false;
    }
}

extern "C" boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    // libjpeg calls this when the buffer is full and expects all of it to be written, whatever
    // free_in_buffer says at that moment; hence bufferSize and not a computed count.
    if (!writeOut(dest, bufferSize))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->Pub.next_output_byte = dest->Buffer;
    dest->Pub.free_in_buffer = bufferSize;
    return TRUE;
}

extern "C" void termDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<DestinationManager*>(cinfo->dest);
    // Writes the last, partly filled block: with 4000 bytes still free, 96 go out. A count of 0
    // writes nothing.
    const size_t count = bufferSize - dest->Pub.free_in_buffer;
    if (count > 0 && !writeOut(dest, count))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

struct DecodeOptions {
    bool Grayscale;
    int ScaleDenom;
    bool Fast;
    size_t LimitBytes;  // the most memory the decoded picture may take; 0: no limit
};

// A picture of several scans (a progressive one) is held as coefficients
// while it is read: two bytes for each sample of each component, in whole
// blocks. For a picture within the limit that is at most twice its decoded
// bytes (four components against a decoded pixel's four bytes, one against
// a grey pixel's one), whatever it is decoded as; the library's other
// buffers hold a few lines.
size_t coefficientBytes(const jpeg_decompress_struct* cinfo)
{
    size_t bytes = 0;
    for (int i = 0; i < cinfo->num_components; ++i) {
        const jpeg_component_info& c = cinfo->comp_info[i];
        const auto roundUp = [](size_t n, size_t m) { return m == 0 ? n : (n + m - 1) / m * m; };
        // Blocks are rounded up to whole sampling units, so 3 blocks at factor 2 count as 4. A 16
        // x 16 colour picture with chroma halved both ways has 4 + 1 + 1 blocks of 64 two-byte
        // coefficients, 768 bytes, against 1024 decoded.
        bytes += roundUp(c.width_in_blocks, size_t(c.h_samp_factor)) *
                 roundUp(c.height_in_blocks, size_t(c.v_samp_factor)) * DCTSIZE2 * sizeof(JCOEF);
    }
    return bytes;
}

// Returns 0 on success, else the library's message code. Out receives the
// pixels: RGB32, or Grayscale8.
int decode(jpeg_decompress_struct* cinfo, ErrorManager* err, SourceManager* src, const DecodeOptions* opt,
           QImage* out)
{
    // The error manager and the jump target have to be in place before jpeg_create_decompress,
    // since creation can itself fail through error_exit.
    cinfo->err = jpeg_std_error(&err->Pub);
    err->Pub.error_exit = errorExit;
    err->Pub.output_message = outputMessage;
    err->Code = 0;
    // Errors raised further down land here. The -1 keeps a failure without a message code from
    // looking like success. The stream stays wherever the last read left it, because termSource
    // runs only from jpeg_finish_decompress.
    if (setjmp(err->Jump)) {
        jpeg_destroy_decompress(cinfo);
        return err->Code != 0 ? err->Code : -1;
    }
    jpeg_create_decompress(cinfo);
    src->Pub.init_source = initSource;
    src->Pub.fill_input_buffer = fillInputBuffer;
    src->Pub.skip_input_data = skipInputData;
    src->Pub.resync_to_restart = jpeg_resync_to_restart;
    src->Pub.term_source = termSource;
    // An empty buffer makes the library call fillInputBuffer for its first byte.
    src->Pub.bytes_in_buffer = 0;
    src->Pub.next_input_byte = nullptr;
    cinfo->src = &src->Pub;
    jpeg_read_header(cinfo, TRUE);
    // libjpeg does not convert CMYK or YCCK to RGB, so such pictures are taken as four components
    // and converted in the pixel loop below. Colour space, scale and speed settings must all be
    // set after the header is read, which resets them to defaults, and before the output size is
    // calculated.
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    if (opt->Grayscale)
        cinfo->out_color_space = JCS_GRAYSCALE;
    else if (cmyk)
        cinfo->out_color_space = JCS_CMYK;
    else
        cinfo->out_color_space = JCS_RGB;
    cinfo->scale_num = 1;
    cinfo->scale_denom = unsigned(opt->ScaleDenom);
    if (opt->Fast) {
        cinfo->dct_method = JDCT_IFAST;
        cinfo->do_fancy_upsampling = FALSE;
    }
    // The size the header declares is refused before anything of it is
    // allocated or decoded.
    jpeg_calc_output_dimensions(cinfo);
    const size_t pixelBytes = cinfo->output_components == 1 ? 1 : 4;
    const size_t lineBytes = (size_t(cinfo->output_width) * pixelBytes + 3) / 4 * 4;
    if (opt->LimitBytes != 0 && cinfo->output_height != 0 &&
        lineBytes > opt->LimitBytes / size_t(cinfo->output_height))
        ERREXIT(cinfo, JERR_IMAGE_TOO_BIG);
    // The library keeps its own buffers unlimited (a limit of its own would
    // refuse acceptable pictures for their coefficients); those of a picture
    // no acceptable picture would need are refused here, before they exist.
    if (opt->LimitBytes != 0 && jpeg_has_multiple_scans(cinfo) &&
        coefficientBytes(cinfo) / 2 > opt->LimitBytes)
        ERREXIT(cinfo, JERR_IMAGE_TOO_BIG);
    jpeg_start_decompress(cinfo);
    const int width = int(cinfo->output_width);
    const int height = int(cinfo->output_height);
    const int components = cinfo->output_components;
    *out = QImage(width, height, components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (out->isNull())
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    // The row comes from the library's image pool, so finishing or destroying the object frees it,
    // also after an error jump.
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 JDIMENSION(width * components), 1);
    // Adobe writes CMYK inverted; that is what nearly every CMYK file is.
    const bool inverted = cmyk && cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = int(cinfo->output_scanline);
        jpeg_read_scanlines(cinfo, row, 1);
        const JSAMPLE* s = row[0];
        // Grey samples are copied line by line, as the QImage's lines may be longer than width.
        if (components == 1) {
            std::copy(s, s + width, out->scanLine(y));
            continue;
        }
        auto* line = reinterpret_cast<QRgb*>(out->scanLine(y));
        for (int x = 0; x < width; ++x, s += components) {
            if (components == 4) {
                int c = s[0], m = s[1], yy = s[2], k = s[3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                // Here each value is the amount of light left, 255 meaning no ink, so colour and
                // black multiply: c = 200 with k = 128 gives red 200 * 128 / 255 = 100.
                line[x] = qRgb(c * k / 255, m * k / 255, yy * k / 255);
            } else {
                line[x] = qRgb(s[0], s[1], s[2]);
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return 0;
}

struct EncodeOptions {
    int Quality;
    bool Grayscale;
    bool Progressive;
};

// Returns 0 or a message code like decode. The image must be in a 32-bit QRgb format, because its
// lines are read as QRgb even for grey output.
int encode(jpeg_compress_struct* cinfo, ErrorManager* err, DestinationManager* dest, const EncodeOptions* opt,
           const QImage* image)
{
    cinfo->err = jpeg_std_error(&err->Pub);
    err->Pub.error_exit = errorExit;
    err->Pub.output_message = outputMessage;
    err->Code = 0;
    if (setjmp(err->Jump)) {
        jpeg_destroy_compress(cinfo);
        return err->Code != 0 ? err->Code : -1;
    }
    jpeg_create_compress(cinfo);
    dest->Pub.init_destination = initDestination;
    dest->Pub.empty_output_buffer = emptyOutputBuffer;
    dest->Pub.term_destination = termDestination;
    cinfo->dest = &dest->Pub;
    cinfo->image_width = JDIMENSION(image->width());
    cinfo->image_height = JDIMENSION(image->height());
    cinfo->input_components = opt->Grayscale ? 1 : 3;
    cinfo->in_color_space = opt->Grayscale ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; quality, density and
    // progression come afterwards because jpeg_set_defaults would overwrite them.
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, opt->Quality, TRUE);
    // Unit 1 means dots per inch, so the file declares 96 dpi both ways.
    cinfo->density_unit = 1;
    cinfo->X_density = 96;
    cinfo->Y_density = 96;
    if (opt->Progressive)
        jpeg_simple_progression(cinfo);
    jpeg_start_compress(cinfo, TRUE);
    const int width = image->width();
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 JDIMENSION(width * cinfo->input_components), 1);
    while (cinfo->next_scanline < cinfo->image_height) {
        const auto* line = reinterpret_cast<const QRgb*>(image->constScanLine(int(cinfo->next_scanline)));
        JSAMPLE* d = row[0];
        for (int x = 0; x < width; ++x) {
            if (opt->Grayscale) {
                *d++ = JSAMPLE(qGray(line[x]));
            } else {
                *d++ = JSAMPLE(qRed(line[x]));
                *d++ = JSAMPLE(qGreen(line[x]));
                *d++ = JSAMPLE(qBlue(line[x]));
            }
        }
        jpeg_write_scanlines(cinfo, row, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return 0;
}

// The stream's own exception wins over the library code, which would only say that reading or
// writing failed. It may be set while code is 0, after a failed seek in termSource.
[[noreturn]] void fail(int code, const std::exception_ptr& failure)
{
    if (failure)
        std::rethrow_exception(failure);
    throw EJPEG(LoadResString(GraphicsConsts::SJPEGError), {code});
}

}  // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::Assign(const TPersistent* Source)
{
    // Assigning nullptr empties the picture but keeps quality, scale and the other settings;
    // another TJPEGImage brings its settings along, while any other graphic supplies pixels only.
    if (Source == nullptr) {
        FImage = QImage();
        Changed();
        return;
    }
    if (const auto* j = dynamic_cast<const TJPEGImage*>(Source)) {
        if (j == this)
            return;
        FImage = j->FImage;
        FQuality = j->FQuality;
        FGrayscale = j->FGrayscale;
        FProgressive = j->FProgressive;
        FScale = j->FScale;
        FPerformance = j->FPerformance;
        Changed();
        return;
    }
    if (const auto* g = dynamic_cast<const TGraphic*>(Source)) {
        const QImage image = g->ToImage();
        // RGB32 has no alpha, so transparency in the source graphic is not carried over.
        FImage = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

void TJPEGImage::SetWidth(int)
{
    throw EInvalidGraphicOperation(LoadResString(GraphicsConsts::SChangeJPGSize));
}

void TJPEGImage::SetHeight(int)
{
    throw EInvalidGraphicOperation(LoadResString(GraphicsConsts::SChangeJPGSize));
}

void TJPEGImage::SetCompressionQuality(TJPEGQualityRange Value)
{
    // Values out of range are pulled in rather than refused: 0 becomes 1 and 250 becomes 100.
    FQuality = std::clamp(Value, 1, 100);
}

void TJPEGImage::SetGrayscale(bool Value)
{
    if (Value == FGrayscale)
        return;
    FGrayscale = Value;
    Changed();
}

void TJPEGImage::LoadFromStream(TStream* Stream)
{
    std::exception_ptr failure;
    auto src = std::make_unique<SourceManager>();
    src->Stream = Stream;
    src->Failure = &failure;
    src->StartOfFile = true;
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    // FScale is used as a power of two: a value of 2 gives the denominator 4, a quarter of the
    // size each way. The initialisers follow the field order of DecodeOptions.
    const DecodeOptions opt{FGrayscale, 1 << int(FScale), FPerformance == jpBestSpeed, PictureLimitBytes};
    QImage image;
    const int code = decode(&cinfo, &err, src.get(), &opt, &image);
    if (code != 0 || failure)
        fail(code, failure);
    // The new picture is taken over only after success, so a failed load leaves the previous one
    // and sends no change notice.
    FImage = std::move(image);
    Changed();
}

void TJPEGImage::SaveToStream(TStream* Stream) const
{
    if (FImage.isNull())
        throw EJPEG(LoadResString(GraphicsConsts::SJPEGError), {int(JERR_EMPTY_IMAGE)});
    // A picture loaded as grey is held as Grayscale8, and encode needs 32-bit pixels. The local
    // copy also leaves FImage untouched.
    const QImage image = FImage.convertToFormat(QImage::Format_RGB32);
    std::exception_ptr failure;
    auto dest = std::make_unique<DestinationManager>();
    dest->Stream = Stream;
    dest->Failure = &failure;
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    const EncodeOptions opt{FQuality, FGrayscale, FProgressive};
    // Blocks go to the stream as they fill, so a failure midway leaves the part already written
    // there.
    const int code = encode(&cinfo, &err, dest.get(), &opt, &image);
    if (code != 0 || failure)
        fail(code, failure);
}

void TJPEGImage::Draw(TCanvas* ACanvas, const TRect& Rect) const
{
    if (ACanvas != nullptr && !FImage.isNull())
        DrawImage(ACanvas->Handle(), Rect, FImage);
}

std::unique_ptr<TGraphic> TJPEGImage::clone() const
{
    // Assign takes the settings along with the pixels, so the copy also saves and reloads like the
    // original.
    auto copy = std::make_unique<TJPEGImage>();
    copy->Assign(this);
    return copy;
}
