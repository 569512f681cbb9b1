/*
 * Opens media files through the FFmpeg libraries, reports what the container and its streams say,
 * and decodes video pictures forwards or backwards into bitmaps. The base class holds either a
 * context it opened itself or a snapshot copied from a container that belongs to someone else; a
 * snapshot answers questions, but decoding on it raises an exception. The derived class picks a
 * stream, opens its codec on demand, moves each decoded frame into a stored picture and keeps its
 * time in microseconds from the stream's start, which stepping back relies on. Seeking and closing
 * reset that state. Long library calls on the decoder's file are timed through one shared start
 * time that the interrupt call-back reads.
 */
#include "engine/FFDecode.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include <QImage>
#include <QPainter>
#include <QTransform>

#include "engine/AVCodecStubs.h"
#include "engine/AVFormatStubs.h"
#include "engine/AVUtilStubs.h"
#include "engine/Deinterlace.h"
#include "engine/FFLoad.h"
#include "engine/FFRecordingsLength.h"
#include "engine/MyUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

using namespace FFDecodeConsts;
using namespace FFDecodeTime;

namespace {

// Case as the libraries compare keys by default (ignored).
String metadataText(const AVDictionary* dict, const char* key)
{
    // A missing tag and an empty one look the same to callers: both give an empty string.
    const AVDictionaryEntry* entry = ff::av_dict_get(dict, key, nullptr, 0);
    return entry && entry->value ? LibraryText(entry->value) : String();
}

// The whole text has to be a number once blanks are trimmed: " 7 " gives 7, while "3/12" and a
// missing tag give 0.
int metadataNumber(const AVDictionary* dict, const char* key)
{
    bool ok = false;
    const int value = metadataText(dict, key).trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Saturates instead of wrapping: a bit rate of 3000000000 becomes 2147483647, where a plain cast
// could turn negative.
int clampToInt(int64_t value)
{
    return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void fileStreamInfoOf(const AVFormatContext* ctx, TFileStreamInfo& info)
{
    // The start time is handed on as the library gives it, so it may be AV_NOPTS_VALUE; an unknown
    // duration is turned into -1.
    info.StartTime = ctx->start_time;
    info.Duration = ctx->duration == AV_NOPTS_VALUE ? -1 : ctx->duration;
    info.BitRate = clampToInt(ctx->bit_rate);
    // The container no longer carries a time stamp field; its creation time
    // tag is the same information.
    info.Timestamp = -1;
    const String created = metadataText(ctx->metadata, "creation_time");
    if (!created.isEmpty()) {
        // With a last argument of 0 the text is parsed as a date, giving microseconds since 1970.
        // A tag that does not parse leaves the -1 in place.
        int64_t t = 0;
        if (ff::av_parse_time(&t, created.toUtf8().constData(), 0) == 0)
            info.Timestamp = t;
    }
    info.Year = metadataNumber(ctx->metadata, "year");
    info.Track = metadataNumber(ctx->metadata, "track");
    info.Title = metadataText(ctx->metadata, "title");
    info.Author = metadataText(ctx->metadata, "author");
    info.Copyright = metadataText(ctx->metadata, "copyright");
    info.Comment = metadataText(ctx->metadata, "comment");
    info.Album = metadataText(ctx->metadata, "album");
    info.Genre = metadataText(ctx->metadata, "genre");
}

AVRational streamFrameRate(const AVStream* st)
{
    // An average rate with a zero on either side is unusable, so the stream's base rate stands in.
    // That one is not checked and may be zero as well, so callers test the result before dividing.
    if (st->avg_frame_rate.num != 0 && st->avg_frame_rate.den != 0)
        return st->avg_frame_rate;
    return st->r_frame_rate;
}

void videoStreamInfoOf(const AVFormatContext* ctx, int index, TVideoStreamInfo& info)
{
    const AVStream* st = ctx->streams[index];
    const AVCodecParameters* par = st->codecpar;
    info.Language = metadataText(st->metadata, "language");
    {
        // This context is never opened; it exists just long enough to build the description. If it
        // cannot be made, the codec name stays as it was and the rest is still filled in.
        TCodecContextPtr codec(ff::avcodec_alloc_context3(nullptr));
        if (codec && ff::avcodec_parameters_to_context(codec.get(), par) >= 0)
            info.CodecName = CodecDescription(codec.get(), false);
    }
    const AVRational tb = usableTimeBase(st->time_base);
    // Times are given twice, in the stream's own units and in microseconds: with a time base of
    // 1/90000, a start of 180000 becomes 2000000. Unknown times leave the fields untouched, so the
    // caller must pass a freshly reset record.
    if (st->start_time != AV_NOPTS_VALUE) {
        info.StreamStartTime = st->start_time;
        info.StartTime = ff::av_rescale_q(st->start_time, tb, microseconds);
    }
    if (st->duration != AV_NOPTS_VALUE) {
        info.StreamDuration = st->duration;
        info.Duration = ff::av_rescale_q(st->duration, tb, microseconds);
    }
    info.BitRate = clampToInt(par->bit_rate);
    // The picture as it is shown: turned upright as the display matrix
    // says, its pixels shaped as the container says (a display size, an MP4
    // "pasp" box) and else as the codec does.
    const bool swapped = DisplayTurnOf(st).SwapsSize();
    // A stored picture of 1920x1080 that needs a quarter turn is reported as 1080 wide and 1920
    // high.
    info.Height = swapped ? par->width : par->height;
    info.Width = swapped ? par->height : par->width;
    // An unknown sample aspect (0/1 or x/0) means square pixels, not a
    // zero or infinite display aspect.
    if (info.Height > 0) {
        // The stream's own value wins over the codec's. For a swapped picture the ratio is
        // inverted along with the size: 720x576 with pixels of 16:15 becomes 576x720 with pixels
        // of 15:16.
        const AVRational sar = st->sample_aspect_ratio.num > 0 ? st->sample_aspect_ratio : par->sample_aspect_ratio;
        // Turned upright, a pixel's width is its height.
        info.DisplayAspectRatio =
            float(DisplayAspectOf(info.Width, info.Height, swapped ? AVRational{sar.den, sar.num} : sar));
    }
    info.PixelFormat = par->format;
    const AVRational rate = streamFrameRate(st);
    info.FrameRateNum = rate.num;
    info.FrameRateDen = rate.den;
    // Only read: the libraries' signature wants them writable.
    const AVRational nominal =
        ff::av_guess_frame_rate(const_cast<AVFormatContext*>(ctx), const_cast<AVStream*>(st), nullptr);
    // A rate that could not be guessed leaves the nominal fields at their earlier values instead
    // of storing a zero denominator.
    if (nominal.num > 0 && nominal.den > 0) {
        info.NominalRateNum = nominal.num;
        info.NominalRateDen = nominal.den;
    }
}


// The picture turned as the filters of the turn would turn it.
QImage uprightImage(const QImage& stored, const TDisplayTurn& turn)
{
    QImage image = stored;
    switch (turn.Transpose) {
    case 0:  // counter-clockwise, then flipped top to bottom
        image = image.transformed(QTransform().rotate(-90)).mirrored(false, true);
        break;
    case 1:
        image = image.transformed(QTransform().rotate(90));
        break;
    case 2:
        image = image.transformed(QTransform().rotate(-90));
        break;
    case 3:
        image = image.transformed(QTransform().rotate(90)).mirrored(false, true);
        break;
    default:
        break;
    }
    // The order matters: quarter turn first, then the flips, then the free angle. Swapping a flip
    // with a turn would give a different picture.
    image = image.mirrored(turn.HorizontalFlip, turn.VerticalFlip);
    if (turn.Angle != 0.0) {
        // Any other angle keeps the size, the corners black, as the
        // rotating filter gives it.
        QImage turned(image.size(), image.format());
        turned.fill(Qt::black);
        // Shifting the origin to the middle and back makes the turn go round the picture's centre
        // instead of its top left corner.
        QPainter painter(&turned);
        painter.translate(image.width() / 2.0, image.height() / 2.0);
        painter.rotate(turn.Angle);
        painter.translate(-image.width() / 2.0, -image.height() / 2.0);
        painter.drawImage(0, 0, image);
        // The painter has to let go of the image before it is handed on.
        painter.end();
        image = turned;
    }
    // The steps above may come back in another pixel format; the caller gets the one it passed in.
    return image.format() == stored.format() ? image : image.convertToFormat(stored.format());
}

// Marks the span of one blocking library call for the interrupt call-back;
// outside such a span the call-back never aborts (a seek a minute after the
// last read must not count that minute).
class TBlockingCall {
public:
    // Holds a reference, so the field must outlive the object. Spans must not be nested: the end
    // of an inner one would also switch off the timing of the outer one.
    explicit TBlockingCall(int64_t& start) : FStart(start) { FStart = ff::av_gettime_relative(); }
    // INT64_MAX is the idle mark that DecoderInterrupt tests for. Resetting it here covers
    // exceptions and early returns too.
    ~TBlockingCall() { FStart = INT64_MAX; }
    TBlockingCall(const TBlockingCall&) = delete;
    TBlockingCall& operator=(const TBlockingCall&) = delete;

private:
    int64_t& FStart;
};

// The single-picture readers: "image2" and, since the libraries pick the
// content-probed readers for picture files, the "*_pipe" ones ("png_pipe").
bool isStillImageFormat(const String& name)
{
    return name == QLatin1String("image2") || name == QLatin1String("image2pipe") ||
           name.endsWith(QLatin1String("_pipe"));
}

}  // namespace

// Gives a second, independent context on the same file, with its own read position, and leaves the
// model unchanged. The model's format is passed on, so the file is not probed again. An unsuitable
// model or a failed open gives a null pointer, which callers must expect.
TFormatContextPtr OpenLocalFileAgain(const AVFormatContext* model, const AVIOInterruptCB& interrupt, int flags)
{
    // Only a file on this machine is opened again: a stream from the network
    // would be fetched again.
    if (!model->url || !model->iformat || !model->pb || !(model->pb->seekable & AVIO_SEEKABLE_NORMAL) ||
        FileSizeByName(LibraryText(model->url)) < 0)
        return nullptr;
    AVFormatContext* ic = ff::avformat_alloc_context();
    if (!ic)
        return nullptr;
    // Call-back and flags have to be in place before the open, since the open already reads from
    // the file.
    ic->interrupt_callback = interrupt;
    ic->flags |= flags;
    // On failure the call frees the context itself.
    if (ff::avformat_open_input(&ic, model->url, model->iformat, nullptr) < 0)
        return nullptr;
    return TFormatContextPtr(ic);
}

// ---- deleters ------------------------------------------------------------------

void TFormatContextCloser::operator()(AVFormatContext* ctx) const
{
    // The library function is reached through a pointer, which is tested first: a deleter that
    // runs while it is null does nothing. The other deleters follow the same pattern.
    if (ff::avformat_close_input)
        ff::avformat_close_input(&ctx);
}

void TCodecContextDeleter::operator()(AVCodecContext* ctx) const
{
    if (ff::avcodec_free_context)
        ff::avcodec_free_context(&ctx);
}

void TFrameDeleter::operator()(AVFrame* frame) const
{
    if (ff::av_frame_free)
        ff::av_frame_free(&frame);
}

void TPacketDeleter::operator()(AVPacket* packet) const
{
    if (ff::av_packet_free)
        ff::av_packet_free(&packet);
}

// ---- TCustomDecoder ------------------------------------------------------------------

struct TCustomDecoder::TSnapshot {
    // Holds copies and no pointer into the container, so the whole struct can be copied to another
    // decoder and outlives the source.
    String FileName;
    String FormatName;
    TFileStreamInfo FileInfo;
    // Indexed by stream and as long as Video, so one checked index serves both.
    std::vector<int> MediaTypes;
    std::vector<TVideoStreamInfo> Video;  // per stream; filled for video streams
};

// The libraries call this during blocking work; a result of 1 aborts the call. The opaque pointer
// must be the TCustomDecoder itself. A start of 0 makes the elapsed time the whole clock reading,
// and is logged as a cancel rather than a timeout. With a timeout of zero or less nothing is
// aborted, whatever the start.
int DecoderInterrupt(void* opaque)
{
    auto* decoder = static_cast<TCustomDecoder*>(opaque);
    const int64_t start = decoder->FStartTime;
    const int timeout = decoder->ReadTimeout();
    if (start == INT64_MAX || timeout <= 0)
        return 0;
    // The clock runs in microseconds and the timeout in milliseconds: 5000 allows 5000000. The
    // product is made in 64 bits because an int would overflow from about 36 minutes on.
    if (ff::av_gettime_relative() - start > int64_t(timeout) * 1000) {
        decoder->log(llInfo, LoadResString(start == 0 ? SReadingCanceled : SReadingTimeout));
        return 1;
    }
    return 0;
}

TCustomDecoder::TCustomDecoder(TComponent* AOwner) : TFFBaseComponent(AOwner) {}

TCustomDecoder::~TCustomDecoder() = default;

void TCustomDecoder::log(TLogLevel level, const String& text)
{
    GetLogger()->Log(this, level, text);
}

// Records the text as the last error and logs it, but does not throw; the caller still has to
// return its own failure value.
void TCustomDecoder::fail(TLogLevel level, const String& text)
{
    FLastError = text;
    log(level, text);
}

void TCustomDecoder::freeOptions()
{
    UninitOpts(FOptions);
}

// Gives null for a bad index and also while a snapshot is attached, since FContext is empty then.
AVStream* TCustomDecoder::streamAt(int index) const
{
    return FContext && index >= 0 && index < int(FContext->nb_streams) ? FContext->streams[index] : nullptr;
}

// Opens the file, probes its streams and gathers the file information, in that order. Library
// errors and an unknown format name close the decoder again and return false; running out of
// memory throws.
bool TCustomDecoder::LoadFile(const String& fileName, const String& formatName)
{
    FFLoader()->CheckLoaded(DecoderLibraries);
    // The options for the new file are already in FOptions, and closing the previous file must not
    // drop them. The flag goes back to false on every way out, so that the closes on the error
    // paths below do free them.
    FKeep = true;
    try {
        CloseFile();
    } catch (...) {
        FKeep = false;
        throw;
    }
    FKeep = false;

    const AVInputFormat* format = nullptr;
    if (!formatName.isEmpty()) {
        format = ff::av_find_input_format(formatName.toUtf8().constData());
        if (!format) {
            fail(llError, Format(LoadResString(SUnknownInputFormat), {formatName}));
            CloseFile();
            return false;
        }
    }

    AVFormatContext* ic = ff::avformat_alloc_context();
    if (!ic)
        throw Exception(LoadResString(FFUtilsConsts::SCouldNotAllocBuffer));
    // Set before the open, so that a source that hangs while opening can already be timed out.
    ic->interrupt_callback.callback = DecoderInterrupt;
    ic->interrupt_callback.opaque = this;
    int ret = 0;
    {
        const TBlockingCall operation(FStartTime);
        // On failure the call frees the context itself.
        ret = ff::avformat_open_input(&ic, Utf8FileName(fileName).constData(), format, &FOptions.FormatOpts);
    }
    if (ret < 0) {
        fail(llError, ErrorText(fileName, ret));
        CloseFile();
        return false;
    }
    // Ownership starts here, after the open has succeeded. From now on ic is a plain alias, and
    // CloseFile frees the context.
    FContext.reset(ic);

    const AVDictionaryEntry* unused = nullptr;
    // The open takes the options it knows out of the dictionary, so whatever remains was not
    // recognised. It is logged, and loading goes on.
    while ((unused = ff::av_dict_get(FOptions.FormatOpts, "", unused, AV_DICT_IGNORE_SUFFIX)))
        log(llError, Format(LoadResString(SOptionNotFound), {unused->key}));

    // Lets a read come back with "try again" where the input supports it; DecodeNextFrame handles
    // that answer.
    ic->flags |= AVFMT_FLAG_NONBLOCK;

    if (OnBeforeFindStreamInfo.Assigned()) {
        // A copy is called, so the handler may replace or clear the event while it runs.
        const TBeforeFindStreamInfoEvent handler = OnBeforeFindStreamInfo;
        if (FTriggerEventInMainThread)
            CallInMainThread([this, handler, ic] { handler(this, ic); });
        else
            handler(this, ic);
    }

    {
        TStreamInfoOptions streamOptions = StreamInfoOptions(ic, FOptions.CodecOpts);
        const TBlockingCall operation(FStartTime);
        ret = ff::avformat_find_stream_info(ic, streamOptions.Data());
    }
    if (ret < 0) {
        fail(llError, Format(LoadResString(SCouldNotFindCodecParameters), {fileName}));
        CloseFile();
        return false;
    }

    if (ic->pb) {
        // Probing may have run into the end of a short file. DecodeNextFrame takes a set
        // eof_reached as the end of the stream, so a stale mark would hide a real read error.
        ic->pb->eof_reached = 0;
        ic->pb->error = 0;
    }
    FFileName = fileName;
    // Has to come before the length is worked out, since it sets the FFileSize used there.
    ReadFileInfo();
    {
        const TBlockingCall operation(FStartTime);
        FLength = ConvertedLengthOf(ic, FFileSize, ic->interrupt_callback);
    }
    freeOptions();
    FForcedFormat = formatName;
    return true;
}

void TCustomDecoder::ReadFileInfo()
{
    readFileInfoOf(FContext.get());
}

// A count of -1 means nothing is open, while 0 means the file has no such stream. A null context
// leaves everything at -1, which is how CloseFile clears these fields.
void TCustomDecoder::readFileInfoOf(const AVFormatContext* ctx)
{
    FFileSize = -1;
    FStreamCount = FProgramCount = -1;
    FAudioStreamCount = FVideoStreamCount = FSubtitleStreamCount = -1;
    FFirstAudioStream = FFirstVideoStream = FFirstSubtitleStream = -1;
    if (!ctx)
        return;
    // Zero without an I/O context, and negative when the source cannot tell its size. In both
    // cases the size on disk is tried next, and if that fails too the value from here stays.
    const int64_t containerSize = ctx->pb ? ff::avio_size(ctx->pb) : 0;
    FFileSize = containerSize;
    if (containerSize <= 0) {
        const int64_t onDisk = FileSizeByName(LibraryText(ctx->url));
        if (onDisk >= 0)
            FFileSize = onDisk;
    }
    FStreamCount = int(ctx->nb_streams);
    FProgramCount = int(ctx->nb_programs);
    FAudioStreamCount = FVideoStreamCount = FSubtitleStreamCount = 0;
    for (int i = 0; i < FStreamCount; ++i) {
        switch (ctx->streams[i]->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            // The count is tested before it is raised, so the index of the first match sticks:
            // audio, video, video gives a first video stream of 1 and a count of 2.
            if (FVideoStreamCount++ == 0)
                FFirstVideoStream = i;
            break;
        case AVMEDIA_TYPE_AUDIO:
            if (FAudioStreamCount++ == 0)
                FFirstAudioStream = i;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            if (FSubtitleStreamCount++ == 0)
                FFirstSubtitleStream = i;
            break;
        default:
            break;
        }
    }
}

// The container stays the owner's: everything the decoder will ever report
// about it is read here, and the pointer is not kept, so the owner may free
// it at any time.
void TCustomDecoder::AttachFormatContext(AVFormatContext* context)
{
    // Attaching the decoder's own context would otherwise free it in CloseFile and then read from
    // it.
    if (context != nullptr && context == FContext.get())
        return;
    FFLoader()->CheckLoaded(DecoderLibraries);
    CloseFile();
    if (!context)
        return;

    // Built on the side and stored at the very end together with FAttached, so that FAttached is
    // never true without a snapshot, even if something in between throws.
    auto snapshot = std::make_unique<TSnapshot>();
    snapshot->FileName = LibraryText(context->url);
    snapshot->FormatName = context->iformat ? LibraryText(context->iformat->name) : String();
    fileStreamInfoOf(context, snapshot->FileInfo);
    snapshot->MediaTypes.resize(context->nb_streams);
    snapshot->Video.resize(context->nb_streams);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        snapshot->MediaTypes[i] = context->streams[i]->codecpar->codec_type;
        if (snapshot->MediaTypes[i] == AVMEDIA_TYPE_VIDEO)
            videoStreamInfoOf(context, int(i), snapshot->Video[i]);
    }
    // Sets FFileSize, which the length calculation below needs.
    readFileInfoOf(context);
    {
        const TBlockingCall operation(FStartTime);
        // The length goes into the snapshot; FLength keeps its -1 and is used for files the
        // decoder opened itself.
        snapshot->FileInfo.Length = ConvertedLengthOf(context, FFileSize, AVIOInterruptCB{DecoderInterrupt, this});
    }
    FSnapshot = std::move(snapshot);
    FAttached = true;
}

// Takes over another decoder's snapshot by copying it, so the two are independent afterwards. If
// the other one has no snapshot, for instance because it opened a file of its own, this decoder
// simply ends up closed.
void TCustomDecoder::AttachDescriptionOf(const TCustomDecoder& other)
{
    if (&other == this)
        return;
    FFLoader()->CheckLoaded(DecoderLibraries);
    CloseFile();
    if (!other.FAttached)
        return;
    FSnapshot = std::make_unique<TSnapshot>(*other.FSnapshot);
    FFileSize = other.FFileSize;
    FStreamCount = other.FStreamCount;
    FProgramCount = other.FProgramCount;
    FAudioStreamCount = other.FAudioStreamCount;
    FVideoStreamCount = other.FVideoStreamCount;
    FSubtitleStreamCount = other.FSubtitleStreamCount;
    FFirstAudioStream = other.FFirstAudioStream;
    FFirstVideoStream = other.FFirstVideoStream;
    FFirstSubtitleStream = other.FFirstSubtitleStream;
    FAttached = true;
}

void TCustomDecoder::CloseFile()
{
    // FKeep is set while LoadFile closes the previous file; in any other case the options and the
    // forced format go too.
    if (!FKeep) {
        freeOptions();
        FForcedFormat.clear();
    }
    FContext.reset();
    FAttached = false;
    FSnapshot.reset();
    FFileName.clear();
    FLength = -1;
    // With the context gone this puts the size, the counts and the first-stream indexes back to
    // -1, so it must follow the reset above.
    ReadFileInfo();
}

bool TCustomDecoder::checkOpen(TLogLevel level)
{
    if (FContext || FAttached)
        return true;
    fail(level, LoadResString(SFileNotLoaded));
    return false;
}

void TCustomDecoder::GetFileStreamInfo(TFileStreamInfo& info)
{
    // Cleared first, so a failed call leaves defaults instead of the values of an earlier file.
    info = TFileStreamInfo{};
    if (!checkOpen(llWarning))
        return;
    if (FAttached)
        info = FSnapshot->FileInfo;
    else {
        fileStreamInfoOf(FContext.get(), info);
        info.Length = FLength;
    }
}

void TCustomDecoder::GetVideoStreamInfoByIndex(int index, TVideoStreamInfo& info)
{
    info = TVideoStreamInfo{};
    if (!checkOpen(llWarning))
        return;
    // An index of -1 asks for the first video stream. Other values are checked in two steps to
    // give a fitting message: 5 in a file of 3 streams is invalid, an audio stream is not video.
    if (index == -1) {
        index = FFirstVideoStream;
        if (index < 0) {
            fail(llError, LoadResString(SNoVideoStream));
            return;
        }
    }
    if (index < 0 || index >= FStreamCount) {
        fail(llError, Format(LoadResString(SStreamIndexInvalid), {index}));
        return;
    }
    if (!IsVideoStream(index)) {
        fail(llError, Format(LoadResString(SNotVideoStream), {index}));
        return;
    }
    // The index is within range here because Video has one entry per stream, and FStreamCount was
    // read from the same container.
    if (FAttached)
        info = FSnapshot->Video[size_t(index)];
    else
        videoStreamInfoOf(FContext.get(), index, info);
}

String TCustomDecoder::GetFileName() const
{
    if (FAttached)
        return FSnapshot->FileName;
    return FContext ? LibraryText(FContext->url) : String();
}

String TCustomDecoder::GetFormatName() const
{
    if (FAttached)
        return FSnapshot->FormatName;
    return FContext && FContext->iformat ? LibraryText(FContext->iformat->name) : String();
}

// Works for both kinds of source and answers false, without an error, for a bad index or when
// nothing is open.
bool TCustomDecoder::IsVideoStream(int index) const
{
    if (FAttached)
        return index >= 0 && index < int(FSnapshot->MediaTypes.size()) &&
               FSnapshot->MediaTypes[size_t(index)] == AVMEDIA_TYPE_VIDEO;
    const AVStream* st = streamAt(index);
    return st && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
}

// ---- TFFDecoder ------------------------------------------------------------------------

TFFDecoder::TFFDecoder(TComponent* AOwner) : TCustomDecoder(AOwner) {}

TFFDecoder::~TFFDecoder() = default;

// Forgets the current picture but saves its time in FPrevPTS: after a seek away from 400000,
// FFramePTS is unknown, yet stepping back can still start from 400000.
void TFFDecoder::resetPicture()
{
    if (FFramePTS != AV_NOPTS_VALUE)
        FPrevPTS = FFramePTS;
    FFramePTS = FPacketDTS = FPacketPTS = AV_NOPTS_VALUE;
    FPixFmt = FWidth = FHeight = -1;
    FPacketStream = -1;
    FPacketPos = -1;
    FPictureReady = false;
}

void TFFDecoder::CloseFile()
{
    FVideoStreamIndex = FCurrentStreamIndex = -1;
    FFrameRate = AVRational{0, 0};
    FEOF = FFlushing = false;
    resetPicture();
    // Must follow resetPicture, which has just saved the old file's time here.
    FPrevPTS = AV_NOPTS_VALUE;
    FCodec.reset();
    FCodecStream = -1;
    FPicture.reset();
    // The planes may point into the picture just freed, so they are cleared with it.
    FPlanes = TAVPicture{};
    TCustomDecoder::CloseFile();
}

// Guards the calls that need a file of their own: an attached snapshot throws, while having no
// file at all records an error and returns false.
bool TFFDecoder::checkOwnedFile()
{
    FFLoader()->CheckLoaded(DecoderLibraries);
    if (Attached()) {
        const String text = LoadResString(SHandleReadonly);
        fail(llWarning, text);
        throw Exception(text);
    }
    if (!FContext) {
        fail(llWarning, LoadResString(SFileNotLoaded));
        return false;
    }
    return true;
}

int64_t TFFDecoder::frameDuration() const
{
    return FrameDurationOf(FFrameRate);
}

// A seek by zero from the current place moves nothing and returns the byte position; without an
// I/O context the answer is -1.
int64_t TFFDecoder::ioPosition() const
{
    return FContext && FContext->pb ? ff::avio_seek(FContext->pb, 0, SEEK_CUR) : -1;
}

// With -1 the stream in use is kept, or else the first video stream is taken. Returns the index,
// or -1 after recording why.
int TFFDecoder::chooseStream(int streamIndex)
{
    int index = streamIndex;
    if (index == -1)
        index = FVideoStreamIndex >= 0 ? FVideoStreamIndex : FirstVideoStream();
    if (index == -1) {
        fail(llError, LoadResString(SNoVideoStream));
        return -1;
    }
    const AVStream* st = streamAt(index);
    if (!st) {
        fail(llError, Format(LoadResString(SStreamIndexInvalid), {index}));
        return -1;
    }
    if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
        fail(llError, Format(LoadResString(SNotVideoStream), {index}));
        return -1;
    }
    // Only a change of stream drops the picture and reads a new frame rate, so repeated calls for
    // one stream keep their place.
    if (index != FVideoStreamIndex) {
        resetPicture();
        FFrameRate = streamFrameRate(st);
    }
    FVideoStreamIndex = FCurrentStreamIndex = index;
    return index;
}

// The index must come from chooseStream, as the stream is used without a null test. An open codec
// for the same stream is reused, which keeps the pictures it still holds back.
bool TFFDecoder::openCodec(int streamIndex)
{
    const AVStream* st = streamAt(streamIndex);
    const AVCodecParameters* par = st->codecpar;
    if (par->width == 0 || par->height == 0) {
        fail(llError, LoadResString(SFrameSizeInvalid));
        return false;
    }
    if (FCodec && FCodecStream == streamIndex)
        return true;
    FCodec.reset();
    FCodecStream = -1;
    const AVCodec* codec = ff::avcodec_find_decoder(par->codec_id);
    if (!codec) {
        fail(llError, Format(LoadResString(SUnsupportedCodec), {int(par->codec_id), streamIndex}));
        return false;
    }
    TCodecContextPtr ctx(ff::avcodec_alloc_context3(codec));
    // The steps depend on their order: copy the parameters, set the packet time base, then open.
    // The comma expression keeps the middle step between the two tests.
    if (!ctx || ff::avcodec_parameters_to_context(ctx.get(), par) < 0 ||
        (ctx->pkt_timebase = st->time_base, ff::avcodec_open2(ctx.get(), codec, nullptr) < 0)) {
        fail(llError, Format(LoadResString(SErrorOpeningCodec), {streamIndex}));
        return false;
    }
    // Stored only once it is open, so a non-null FCodec can be decoded with at once.
    FCodec = std::move(ctx);
    FCodecStream = streamIndex;
    return true;
}

// The old library deinterlacer: planar 4:2:0, 4:2:2, 4:4:4, 4:1:1 and grey,
// sizes multiples of 4.
bool TFFDecoder::deinterlace(AVFrame* frame)
{
    const int width = frame->width;
    const int height = frame->height;
    const auto fmt = AVPixelFormat(frame->format);
    if (!CanDeinterlace(fmt, width, height)) {
        fail(llError, LoadResString(SDeinterlaceFailed));
        return false;
    }
    // The copy is what the scaler reads when the picture becomes a bitmap.
    if (FDeinterlaced.Fit(fmt, width, height) < 0) {
        fail(llError, LoadResString(SDeinterlaceMalloc));
        return false;
    }
    const TAVPicture& out = FDeinterlaced.Planes();
    // Written to a separate buffer because the codec may still refer to the decoded frame for
    // later pictures. FPlanes then points into that buffer, which must stay alive as long as the
    // planes are used.
    DeinterlacePicture(out, PictureOf(frame), fmt, width, height);
    FPlanes = out;
    return true;
}

void TFFDecoder::storePicture(AVFrame* frame)
{
    if (!FPicture)
        FPicture.reset(ff::av_frame_alloc());
    if (!FPicture)
        throw Exception(LoadResString(FFUtilsConsts::SCouldNotAllocBuffer));
    // Moving a frame needs an empty target, or the old buffers would leak. After the move the
    // caller's frame is blank and ready for the next receive.
    ff::av_frame_unref(FPicture.get());
    ff::av_frame_move_ref(FPicture.get(), frame);
    AVFrame* pic = FPicture.get();
    const AVStream* st = streamAt(FCurrentStreamIndex);

    GetLogger()->LogFmt(this, llDebug, LoadResString(SDecodedPacket),
                        {FCurrentStreamIndex, pic->pkt_dts, pic->pts, pic->key_frame, int(pic->pict_type),
                         PictureTypeName(pic->pict_type)});

    FPlanes = PictureOf(pic);
    // A picture that cannot be deinterlaced is shown as decoded, and the setting is switched off
    // for the following ones too.
    if (FDeinterlace && !deinterlace(pic)) {
        FDeinterlace = false;
        FPlanes = PictureOf(pic);
    }
    FPixFmt = pic->format;
    FWidth = pic->width;
    FHeight = pic->height;
    FTurn = st ? DisplayTurnOf(st) : TDisplayTurn{};
    FKeyFrame = pic->key_frame == 1;
    FPictType = pic->pict_type;

    // The decoding time of the packet that completed the picture, else the
    // presentation time the codec carried through its reordering.
    int64_t t = pic->pkt_dts != AV_NOPTS_VALUE ? pic->pkt_dts : pic->pts != AV_NOPTS_VALUE ? pic->pts : FLastPacketPTS;
    // While draining, pictures may come without any time, so the last step is repeated: after
    // 400000 and 440000 comes 480000. This has to be worked out before FPrevPTS is overwritten
    // below.
    int64_t extrapolated = AV_NOPTS_VALUE;
    if (t == AV_NOPTS_VALUE && FFlushing && FFramePTS != AV_NOPTS_VALUE && FPrevPTS != AV_NOPTS_VALUE)
        extrapolated = 2 * FFramePTS - FPrevPTS;
    if (FFramePTS != AV_NOPTS_VALUE)
        FPrevPTS = FFramePTS;
    if (t != AV_NOPTS_VALUE) {
        // Times count from the stream's start: with a time base of 1/90000 and a start of 9000, a
        // time of 12600 gives 3600 units, or 40000 microseconds.
        if (st->start_time != AV_NOPTS_VALUE)
            t -= st->start_time;
        FFramePTS = ff::av_rescale_q(t, usableTimeBase(st->time_base), microseconds);
        GetLogger()->LogFmt(this, llDebug, LoadResString(SDecodePTS), {double(FFramePTS) / 1000000.0});
    } else {
        FFramePTS = extrapolated;
    }
    FPacketDTS = pic->pkt_dts;
    // Kept in the stream's own units with its start time included, unlike FFramePTS.
    FPacketPTS = pic->pts != AV_NOPTS_VALUE ? pic->pts : FLastPacketPTS;
    FPacketStream = FCurrentStreamIndex;
    // This is the place of the packet read last, which need not be the one that held this picture
    // if the codec reorders.
    FPacketPos = FLastPacketPos;
    FPictureReady = true;
}

bool TFFDecoder::DecodeNextFrame(int streamIndex)
{
    if (!checkOwnedFile())
        return false;
    const int index = chooseStream(streamIndex);
    if (index < 0)
        return false;
    // A picture file has one picture, which is handed out again instead of reporting the end. This
    // comes after chooseStream, since a change of stream clears FPictureReady.
    if (FPictureReady && isStillImageFormat(GetFormatName()))
        return true;
    // The end has been reported already; it stays that way until a seek or a close clears the
    // flags.
    if (FEOF && FFlushing) {
        fail(llInfo, LoadResString(SStreamEOF));
        return false;
    }
    if (!openCodec(index))
        return false;
    if (!FFrame)
        FFrame.reset(ff::av_frame_alloc());
    if (!FPacket)
        FPacket.reset(ff::av_packet_alloc());
    if (!FFrame || !FPacket)
        throw Exception(LoadResString(FFUtilsConsts::SCouldNotAllocBuffer));

    // The codec is asked before a packet is read, as it may still hold pictures from earlier ones.
    // Each call hands out one picture and leaves the rest for the next call.
    for (;;) {
        const int received = ff::avcodec_receive_frame(FCodec.get(), FFrame.get());
        if (received >= 0) {
            storePicture(FFrame.get());
            return true;
        }
        // Drained: every delayed picture is out.
        if (received == AVERROR_EOF || FFlushing)
            break;
        // A damaged packet gives an error here; the next packet may decode.
        int ret = 0;
        {
            const TBlockingCall operation(FStartTime);
            ret = ff::av_read_frame(FContext.get(), FPacket.get());
        }
        // Nothing is lost here: no drain has begun, so a later call carries on reading.
        if (ret == AVERROR(EAGAIN)) {
            fail(llInfo, LoadResString(SNoDataTryAgain));
            return false;
        }
        // The null packet tells the codec to give up its delayed pictures. FLastPacketPTS is
        // cleared because it would otherwise stamp all of them with the last packet's time.
        if (ret < 0) {
            FReadError = ret;
            FFlushing = true;
            FLastPacketPTS = AV_NOPTS_VALUE;
            ff::avcodec_send_packet(FCodec.get(), nullptr);
            continue;
        }
        // Packets of other streams are read and dropped, so decoding one stream moves the whole
        // file forward.
        if (FPacket->stream_index == index) {
            FLastPacketPTS = FPacket->pts;
            FLastPacketPos = FPacket->pos;
            ff::avcodec_send_packet(FCodec.get(), FPacket.get());
        }
        // The codec keeps its own reference, so ours must be released before the next read fills
        // the packet again.
        ff::av_packet_unref(FPacket.get());
    }

    const AVIOContext* pb = FContext->pb;
    // Once drained, the reason reading stopped decides the answer. For a real error FEOF stays
    // false, and calling again reports the same error instead of the end.
    if (FReadError != AVERROR_EOF && FReadError != -32 && !(pb && pb->eof_reached)) {
        fail(llInfo, Format(LoadResString(SUnknownError), {FReadError}));
        return false;
    }
    fail(llInfo, LoadResString(SStreamEOF));
    FEOF = true;
    return false;
}

// The position is in microseconds from the stream's start, or in bytes with sfByte. On success no
// picture is ready yet; the caller has to decode one.
bool TFFDecoder::Seek(TSeekFlags flags, int64_t position)
{
    if (!checkOwnedFile())
        return false;
    if (isStillImageFormat(GetFormatName())) {
        fail(llInfo, Format(LoadResString(SCannotBeSeeked), {GetFormatName()}));
        return false;
    }
    AVFormatContext* ctx = FContext.get();
    if (ctx->pb)
        GetLogger()->LogFmt(this, llDebug, LoadResString(SCurrentPosition), {ioPosition()});

    const AVStream* st = streamAt(FCurrentStreamIndex);
    // A seek to 0 aims half a frame early, at -20000 for frames of 40000, so that rounding does
    // not skip the first picture.
    int64_t target = position;
    if (position == 0 && FFrameRate.den != 0 && st && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
        target = -(frameDuration() / 2);
    if (!flags.Contains(sfByte)) {
        if (!st) {
            if (ctx->start_time != AV_NOPTS_VALUE)
                target += ctx->start_time;
        } else {
            // Rescaled before the start is added, since the start is in stream units: 2000000 with
            // a base of 1/90000 and a start of 9000 gives 189000.
            target = ff::av_rescale_q(target, microseconds, usableTimeBase(st->time_base));
            if (st->start_time != AV_NOPTS_VALUE)
                target += st->start_time;
        }
    }

    // Drops pictures from the old position, which would come out first otherwise, and ends
    // draining so that packets are accepted again.
    if (FCodec)
        ff::avcodec_flush_buffers(FCodec.get());
    FEOF = FFlushing = false;
    FReadError = 0;
    // The picture is given up before the seek is tried, so it is gone even if the seek fails.
    resetPicture();

    const int avFlags = SeekFlagsToAV(flags);
    // Without a stream, -1 tells the library that the target is in microseconds.
    const int streamIndex = st ? FCurrentStreamIndex : -1;
    int ret = 0;
    {
        const TBlockingCall operation(FStartTime);
        // Three attempts: a seek with no limits on either side, the older call, and the older call
        // in the opposite direction. They share one time span, so the timeout covers them
        // together.
        ret = ff::avformat_seek_file(ctx, streamIndex, INT64_MIN, target, INT64_MAX, avFlags);
        if (ret < 0)
            ret = ff::av_seek_frame(ctx, streamIndex, target, avFlags);
        if (ret < 0)
            ret = ff::av_seek_frame(ctx, streamIndex, target, avFlags ^ AVSEEK_FLAG_BACKWARD);
    }
    if (ret < 0) {
        if (flags.Contains(sfByte))
            fail(llError, Format(LoadResString(SCouldNotSeekBytes), {position}));
        else
            fail(llError, Format(LoadResString(SCouldNotSeekSeconds), {double(position) / 1000000.0}));
        return false;
    }
    if (ctx->pb)
        GetLogger()->LogFmt(this, llDebug, LoadResString(SSeekToPosition), {ioPosition()});
    return true;
}

// Aims one frame duration before the current time, then two, and so on, until a decoded picture is
// earlier than the start. On success that picture is the current one.
bool TFFDecoder::seekPreviousKeyFrame(int streamIndex)
{
    const int index = chooseStream(streamIndex);
    if (index >= 0) {
        const int64_t d = frameDuration();
        int64_t r = 0;
        // Read before the first Seek, which clears FFramePTS. With no picture time known, the
        // search starts from the file's duration, and failing that from 0.
        if (FFramePTS != AV_NOPTS_VALUE)
            r = FFramePTS;
        else if (FPrevPTS != AV_NOPTS_VALUE)
            r = FPrevPTS;
        else if (FContext->duration != AV_NOPTS_VALUE)
            r = FContext->duration;
        const int64_t p0 = ioPosition();
        for (int64_t l = 1;; ++l) {
            // Once a target before the start has been tried, earlier ones
            // land on the same frame: give up instead of looping forever.
            if (l > 1 && r - (l - 1) * d < -2 * d)
                break;
            const int64_t before = ioPosition();
            if (!Seek(TSeekFlags{sfBackward}, r - l * d))
                break;
            const int64_t after = ioPosition();
            // The input moved, but not to before the place where the search began, so decoding
            // there would not give an earlier picture. The next, earlier target is tried without
            // decoding.
            if (p0 > 0 && after >= p0 && after != before && r >= l * d)
                continue;
            if (DecodeNextFrame(index)) {
                // A picture at or before 0 is the first one, so nothing earlier can be wanted. One
                // without a time passes as well, because AV_NOPTS_VALUE compares below any real
                // time.
                if (FFramePTS < r || FFramePTS <= 0)
                    return true;
                // The target already lay before the start and still gave the same picture, so
                // there is no earlier one.
                if (FFramePTS == r && r < l * d)
                    return true;
                continue;
            }
            if (r < l * d || FEOF)
                break;
        }
    }
    // The reason recorded by the inner call is appended before fail overwrites it.
    fail(llError, LoadResString(SNoPreviousKeyFrame) + FLastError);
    return false;
}

// Goes to an earlier key frame and decodes forward to the first picture later than two frame
// durations before the current one. With frames of 40000 and a current time of 400000 the mark is
// 320000: from a key frame at 240000 it passes 280000 and 320000 and stops at 360000.
bool TFFDecoder::DecodePreviousFrame(int streamIndex)
{
    if (!checkOwnedFile())
        return false;
    const int index = chooseStream(streamIndex);
    if (index < 0)
        return false;
    const int64_t d = frameDuration();
    int64_t r = 0;
    // With no time known, this mark accepts the first picture the key frame search finds.
    int64_t target = -2 * d;
    if (FFramePTS != AV_NOPTS_VALUE || FPrevPTS != AV_NOPTS_VALUE) {
        r = FFramePTS != AV_NOPTS_VALUE ? FFramePTS : FPrevPTS;
        target = r - 2 * d;
    }
    if (!seekPreviousKeyFrame(index))
        return false;
    for (;;) {
        if (target < FFramePTS)
            return true;
        if (!DecodeNextFrame(index))
            return false;
        // A gap can leave no picture between the mark and the current one, as with frames at
        // 300000 and 400000. Decoding then arrives back at the start, and the key frame before it
        // is taken instead.
        if (FFramePTS == r && seekPreviousKeyFrame(index))
            return true;
    }
}

bool TFFDecoder::CopyToBitmap(TBitmap* bitmap)
{
    if (!checkOwnedFile())
        return false;
    if (!FPictureReady) {
        fail(llError, LoadResString(SPictureNotReady));
        return false;
    }
    // On failure the caller still gets a black bitmap of the picture's size, along with false and
    // the converter's error.
    if (!FConverter.FromPicture(FPlanes, AVPixelFormat(FPixFmt), FWidth, FHeight, true)) {
        bitmap->SetSize(FWidth, FHeight);
        for (int y = 0; y < bitmap->Height(); ++y) {
            // In these formats a zero may stand for some other palette colour, so black is set
            // pixel by pixel.
            if (bitmap->PixelFormat() == pf1bit || bitmap->PixelFormat() == pf8bit)
                for (int x = 0; x < bitmap->Width(); ++x)
                    bitmap->SetPixels(x, y, clBlack);
            else
                std::memset(bitmap->ScanLine(y), 0, size_t(bitmap->BytesPerScanLine()));
        }
        fail(llError, FConverter.LastError());
        return false;
    }
    bitmap->Assign(FConverter.Bitmap());
    // Turned after the conversion, so the bitmap may have width and height swapped against FWidth
    // and FHeight. The stored planes stay as decoded, and a second call gives the same result.
    if (!FTurn.None())
        bitmap->SetImage(uprightImage(bitmap->Image(), FTurn));
    return true;
}
