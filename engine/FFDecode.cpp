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
#include "engine/FFDecodeAdts.h"
#include "engine/FFLoad.h"
#include "engine/MyUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

using namespace FFDecodeConsts;

namespace {

constexpr AVRational microseconds{1, 1000000};

// A zero denominator would make every rescale divide by zero.
AVRational usableTimeBase(AVRational tb)
{
    if (tb.den == 0)
        tb.den = tb.num != 0 ? tb.num : 1;
    return tb;
}

// Case as the libraries compare keys by default (ignored).
String metadataText(const AVDictionary* dict, const char* key)
{
    const AVDictionaryEntry* entry = ff::av_dict_get(dict, key, nullptr, 0);
    return entry && entry->value ? LibraryText(entry->value) : String();
}

int metadataNumber(const AVDictionary* dict, const char* key)
{
    bool ok = false;
    const int value = metadataText(dict, key).trimmed().toInt(&ok);
    return ok ? value : 0;
}

int clampToInt(int64_t value)
{
    return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void fileStreamInfoOf(const AVFormatContext* ctx, TFileStreamInfo& info)
{
    info.StartTime = ctx->start_time;
    info.Duration = ctx->duration == AV_NOPTS_VALUE ? -1 : ctx->duration;
    info.BitRate = clampToInt(ctx->bit_rate);
    // The container no longer carries a time stamp field; its creation time
    // tag is the same information.
    info.Timestamp = -1;
    const String created = metadataText(ctx->metadata, "creation_time");
    if (!created.isEmpty()) {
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
        TCodecContextPtr codec(ff::avcodec_alloc_context3(nullptr));
        if (codec && ff::avcodec_parameters_to_context(codec.get(), par) >= 0)
            info.CodecName = CodecDescription(codec.get(), false);
    }
    const AVRational tb = usableTimeBase(st->time_base);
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
    info.Height = swapped ? par->width : par->height;
    info.Width = swapped ? par->height : par->width;
    // An unknown sample aspect (0/1 or x/0) means square pixels, not a
    // zero or infinite display aspect.
    if (info.Height > 0) {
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
    if (nominal.num > 0 && nominal.den > 0) {
        info.NominalRateNum = nominal.num;
        info.NominalRateDen = nominal.den;
    }
}

// Times far past any recording's (from damaged headers) held where adding
// or subtracting two of them cannot overflow.
int64_t boundedTime(int64_t us)
{
    constexpr int64_t far = int64_t(1) << 60;
    return std::clamp(us, -far, far);
}

// The streams whose pictures and sound a conversion reads: a cover picture
// or a subtitle track does not make a file last longer.
bool convertedStream(const AVStream* st)
{
    const AVMediaType type = st->codecpar->codec_type;
    return (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// How long a conversion of the whole file runs, as its header says, µs; -1
// when it says nothing. A conversion starts at the first time stamp, not at
// the clock's zero: a recording whose clock starts at 10 s lasts from there.
// A container that states only its whole length counts it from its clock's
// zero, where its time stamps count from too; a length the libraries
// measured from the time stamps or guessed from the size is one already.
int64_t statedLengthOf(const AVFormatContext* ctx)
{
    if (ctx->duration_estimation_method != AVFMT_DURATION_FROM_STREAM)
        return ctx->duration == AV_NOPTS_VALUE ? -1 : std::max<int64_t>(0, boundedTime(ctx->duration));
    const int64_t start = ctx->start_time == AV_NOPTS_VALUE ? 0 : boundedTime(ctx->start_time);
    std::optional<int64_t> end;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        if (!convertedStream(st) || st->duration == AV_NOPTS_VALUE)
            continue;
        const AVRational tb = usableTimeBase(st->time_base);
        const int64_t from =
            st->start_time != AV_NOPTS_VALUE ? boundedTime(ff::av_rescale_q(st->start_time, tb, microseconds)) : start;
        const int64_t to = from + boundedTime(ff::av_rescale_q(st->duration, tb, microseconds));
        end = std::max(end.value_or(to), to);
    }
    if (!end && ctx->duration != AV_NOPTS_VALUE)
        end = boundedTime(ctx->duration);
    return end ? std::max<int64_t>(0, *end - start) : -1;
}

// A time stamp further ahead of the one before than this is a clock set
// anew, as the command-line tool takes it for containers whose clock may
// jump, and skipped as it skips it.
constexpr int64_t kClockJump = 10 * 1000000;

// How far past a stretch's end the other streams' packets may start before
// the stream sampled is taken to have no more packets in it.
constexpr int64_t kOtherStreamsAhead = 8 << 20;

// A file whose clock jumps somewhere is looked at in parts of at most this
// many bytes (reading one costs about what sampling a few does), and of at
// most this many parts however large it is.
constexpr int64_t kPartBytes = 1 << 20;
constexpr int64_t kMostParts = 4096;

// One sample of a stream's clock: a packet's place in the file and its time.
struct TClockSample {
    int64_t Pos = -1;
    int64_t Time = AV_NOPTS_VALUE;  // µs
};

// A second, bare opening of a file whose clock may start again part-way
// (transport streams joined end to end): one stream's times are read at byte
// positions of it, leaving the opening the decoder reads from untouched. Its
// packets come as the container holds them, their times as it states them:
// only times are wanted, and no parser then reads every byte.
class TStreamClock {
public:
    TStreamClock(const AVFormatContext* model, const AVStream* stream, const AVIOInterruptCB& interrupt)
        : FContext(OpenLocalFileAgain(model, interrupt, AVFMT_FLAG_NOPARSE | AVFMT_FLAG_NOFILLIN)),
          FId(stream->id),
          FType(stream->codecpar->codec_type)
    {
        if (FContext)
            FPacket.reset(ff::av_packet_alloc());
    }

    bool Opened() const { return FContext && FPacket; }
    AVFormatContext* Context() const { return FContext.get(); }

    // The first packet of the stream that starts at pos or after it, before
    // limit.
    std::optional<TClockSample> SampleAt(int64_t pos, int64_t limit)
    {
        if (ff::av_seek_frame(FContext.get(), -1, pos, AVSEEK_FLAG_BYTE) < 0)
            return std::nullopt;
        TClockSample sample;
        return next(limit, sample) ? std::optional(sample) : std::nullopt;
    }

    // The time one byte takes on the stream's clock over the next few of its
    // packets, read on from the sample SampleAt just gave, up to limit;
    // nothing where the clock jumps among them or they are too few.
    std::optional<double> RateAfter(const TClockSample& from, int64_t limit)
    {
        constexpr int packets = 16;
        TClockSample last = from, sample;
        for (int i = 0; i < packets; ++i) {
            if (!next(limit, sample) || sample.Time < last.Time || sample.Time - last.Time > kClockJump)
                return std::nullopt;
            last = sample;
        }
        if (last.Pos <= from.Pos || last.Time <= from.Time)
            return std::nullopt;
        return double(last.Time - from.Time) / double(last.Pos - from.Pos);
    }

private:
    // The stream's next packet with a time, before limit.
    bool next(int64_t limit, TClockSample& sample)
    {
        AVFormatContext* ic = FContext.get();
        AVPacket* packet = FPacket.get();
        while (ff::av_read_frame(ic, packet) >= 0) {
            const AVStream* st = ic->streams[packet->stream_index];
            const int64_t at = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            const int64_t pos = packet->pos;
            ff::av_packet_unref(packet);
            // Packets of different streams come as they end, not as they
            // start: only the stream's own come in the order of their places.
            const bool own = st->id == FId && st->codecpar->codec_type == FType;
            if (pos >= 0 && (own ? pos >= limit : pos - limit >= kOtherStreamsAhead))
                return false;
            if (!own || at == AV_NOPTS_VALUE)
                continue;
            const AVRational tb = usableTimeBase(st->time_base);
            sample.Pos = pos;
            sample.Time = boundedTime(ff::av_rescale_q(at, tb, microseconds));
            return true;
        }
        return false;
    }

    TFormatContextPtr FContext;
    TPacketPtr FPacket;
    int FId;
    AVMediaType FType;
};

// A file whose clock may start again part-way is measured by reading it
// whole, packet by packet without parsing, when it is this small (a few
// samples would leave whole recordings between them: a small file of short
// recordings measured as one of them), and when its samples show the clock
// starting again and it is no larger than the second figure: such a read
// costs a millisecond or two a ten megabytes, what measuring a larger file
// stretch by stretch costs.
constexpr int64_t kAlwaysReadBytes = 512 << 10;
constexpr int64_t kWholeReadBytes = int64_t(64) << 20;

// A larger file's clock is sampled at places at least this many bytes apart:
// a clip of a long join sampled every few packets cost a millisecond of its
// opening, many times what reading it does.
constexpr int64_t kLeastSampledBytes = 64 << 10;

// A part of a file read for its length, by one of its streams (see
// readClockLength).
struct TClockPart {
    int64_t From = 0, Limit = 0;
    bool ToEnd = false;
    int Id = 0;
    AVMediaType Type = AVMEDIA_TYPE_UNKNOWN;
    // The file opened again, bare, when it is already (opening it costs
    // more than reading a part).
    AVFormatContext* Opened = nullptr;
};

// How long a conversion of a file whose clock may start again part-way
// runs, read from all its pictures' and sound's packets as the conversion
// reads them: a time stamp that goes back, or leaps further than a clock
// set anew does, moves every later one to follow on where its stream was
// due (as the conversion moves them), and the length is from the earliest
// time to the latest end. Packets come as the container holds them (a
// transport stream's carries several frames of sound): each lasts until its
// stream's next one, and one before a jump or at the end as long as its
// bytes take at its stream's rate. Packets are read unparsed, which costs
// a third less than parsing every frame: each picture is looked at when the
// next one's packet comes, as the conversion's parser hands it on, so that
// the stream whose time goes back first sets where the next recording
// starts, as in the conversion. Nothing where the file cannot be read;
// jumped says whether the clock started again anywhere.
//
// Given a part, only the bytes from part->From are read, and what is wanted
// is the time that passes on the conversion's clock from the part's stream's
// first packet there to its first one at part->Limit or after (to the end
// of the file with ToEnd): where the clock starts again inside, all streams
// set where the next recording starts, as in the whole read.
std::optional<int64_t> readClockLength(const AVFormatContext* ctx, const AVIOInterruptCB& interrupt, bool& jumped,
                                       const TClockPart* part)
{
    jumped = false;
    TFormatContextPtr opened;
    if (!part || !part->Opened)
        opened = OpenLocalFileAgain(ctx, interrupt, AVFMT_FLAG_NOPARSE | AVFMT_FLAG_NOFILLIN);
    AVFormatContext* const again = part && part->Opened ? part->Opened : opened.get();
    const TPacketPtr packet(again ? ff::av_packet_alloc() : nullptr);
    if (!packet || (part && ff::av_seek_frame(again, -1, part->From, AVSEEK_FLAG_BYTE) < 0))
        return std::nullopt;
    // The part's stream's times on the conversion's clock at its first
    // packet in the part and at the one at the limit.
    std::optional<int64_t> partFirst, partLast;
    // One stream's state (µs, on the conversion's clock): its last packet,
    // where it was placed and how big it is, and how long a picture lasts
    // or a byte of it takes.
    struct TStreamRead {
        const AVStream* Model = nullptr;
        int64_t Raw = AV_NOPTS_VALUE, Decoded = 0, Shown = 0;
        int Size = 0;
        int64_t Picture = 0;
        int64_t Frame = 0;  // a picture, or a frame of sound
        int64_t TimedBytes = 0, TimedLength = 0;
        int64_t Counted = 0;  // what the frames found in the last packet last
        int64_t Stated = 0;   // what the last packet says it lasts, 0 when it says nothing
        // Sound since its clock last started (the file's start, or where it
        // started again): its first time and the bytes of the packets after.
        int64_t RunStart = AV_NOPTS_VALUE, RunBytes = 0;
        int64_t lastLasts() const
        {
            if (Stated > 0)
                return Stated;
            if (Picture > 0)
                return Picture;
            if (Counted > 0)
                return Counted;
            // Sound of a steady rate: a packet holds the tail of the frame
            // before and the frames starting in it, its time the first
            // one's; the last lasts as long as the bytes since the clock
            // started take at that rate, less the time passed since.
            const int64_t rate = Model->codecpar->bit_rate;
            if (Frame > 0 && rate > 0 && RunStart != AV_NOPTS_VALUE) {
                const int64_t lasts = int64_t(double(RunBytes) * 8e6 / double(rate)) - (Raw - RunStart);
                if (lasts > 0 && lasts <= kClockJump)
                    return lasts;
            }
            if (TimedBytes > 0)
                return int64_t(double(Size) * double(TimedLength) / double(TimedBytes));
            const int64_t bitRate = Model->codecpar->bit_rate;
            return bitRate > 0 ? int64_t(double(Size) * 8e6 / double(bitRate)) : Frame;
        }
    };
    // Streams the container finds while it is read come too.
    std::vector<TStreamRead> streams;
    const auto known = [&](unsigned index) {
        while (streams.size() <= index && streams.size() < again->nb_streams) {
            const AVStream* found = again->streams[streams.size()];
            TStreamRead& read = streams.emplace_back();
            for (unsigned j = 0; j < ctx->nb_streams && !read.Model; ++j) {
                const AVStream* model = ctx->streams[j];
                if (convertedStream(model) && model->id == found->id &&
                    model->codecpar->codec_type == found->codecpar->codec_type)
                    read.Model = model;
            }
            if (!read.Model)
                continue;
            const AVCodecParameters* par = read.Model->codecpar;
            const AVRational rate = streamFrameRate(read.Model);
            if (par->codec_type == AVMEDIA_TYPE_VIDEO && rate.num > 0 && rate.den > 0)
                read.Picture = read.Frame = ff::av_rescale_q(1, AVRational{rate.den, rate.num}, microseconds);
            else if (par->codec_type == AVMEDIA_TYPE_AUDIO && par->sample_rate > 0)
                read.Frame = int64_t(1000000) * par->frame_size / par->sample_rate;
        }
        return index < streams.size() && streams[index].Model;
    };
    int64_t offset = 0, start = AV_NOPTS_VALUE, end = AV_NOPTS_VALUE;
    const auto reach = [&end](int64_t to) { end = end == AV_NOPTS_VALUE ? to : std::max(end, to); };
    // One packet as it is looked at.
    struct TRead {
        unsigned Index = 0;
        int64_t Pos = -1;
        int64_t DecodeAt = AV_NOPTS_VALUE, ShowAt = AV_NOPTS_VALUE;
        int Size = 0;
        int64_t Stated = 0;
        int Frames = 0;
    };
    const auto take = [&](const TRead& p) {
        const AVStream* st = again->streams[p.Index];
        const int64_t decodeAt = p.DecodeAt, showAt = p.ShowAt, stated = p.Stated;
        const int size = p.Size, frames = p.Frames;
        TStreamRead& read = streams[p.Index];
        const AVRational tb = usableTimeBase(st->time_base);
        const int64_t raw = boundedTime(ff::av_rescale_q(decodeAt, tb, microseconds));
        const int64_t rawShown = boundedTime(ff::av_rescale_q(showAt, tb, microseconds));
        if (read.Raw != AV_NOPTS_VALUE) {
            // The packet before ends here when the clock ran on to this one.
            const int64_t gap = raw - read.Raw;
            const bool runsOn = gap > 0 && gap <= kClockJump;
            const int64_t lasts = runsOn ? gap : read.lastLasts();
            if (runsOn && read.Picture <= 0) {
                read.TimedBytes += read.Size;
                read.TimedLength += gap;
            }
            reach(read.Shown + lasts);
            const int64_t delta = raw + offset - (read.Decoded + lasts);
            // The conversion, reading frame by frame, compares with the
            // start of the last frame decoded.
            const int64_t lastFrame = read.Decoded + std::max<int64_t>(0, lasts - read.Frame);
            if (delta < -kClockJump || delta > kClockJump || raw + offset + 1 < lastFrame) {
                offset = boundedTime(offset - delta);
                jumped = true;
            }
        }
        if (read.Raw == AV_NOPTS_VALUE || !(raw - read.Raw > 0 && raw - read.Raw <= kClockJump)) {
            read.RunStart = raw;
            read.RunBytes = 0;
        }
        read.RunBytes += size;
        read.Raw = raw;
        read.Decoded = boundedTime(raw + offset);
        read.Shown = boundedTime(rawShown + offset);
        read.Size = size;
        read.Stated = stated > 0 ? std::min(boundedTime(ff::av_rescale_q(stated, tb, microseconds)), kClockJump) : 0;
        read.Counted = read.Frame > 0 && read.Picture <= 0 ? frames * read.Frame : 0;
        start = start == AV_NOPTS_VALUE ? std::min(read.Decoded, read.Shown)
                                        : std::min({start, read.Decoded, read.Shown});
        if (part && st->id == part->Id && st->codecpar->codec_type == part->Type && p.Pos >= 0) {
            if (!partFirst && p.Pos >= part->From)
                partFirst = read.Decoded;
            else if (partFirst && !part->ToEnd && p.Pos >= part->Limit && !partLast)
                partLast = read.Decoded;
        }
    };
    // Unparsed, a picture comes as soon as its packet is read; parsed, as
    // the conversion reads it, once the next one's start is found: each
    // picture is looked at when the next one comes, behind the sound read
    // meanwhile, as the conversion meets them where the clock starts again.
    std::vector<std::optional<TRead>> heldPictures;
    while (!partLast && ff::av_read_frame(again, packet.get()) >= 0) {
        const unsigned index = unsigned(packet->stream_index);
        if (part && !part->ToEnd && packet->pos >= 0 && packet->pos - part->Limit >= kOtherStreamsAhead) {
            ff::av_packet_unref(packet.get());
            break;
        }
        TRead p{index,
                packet->pos,
                packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts,
                packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts,
                packet->size,
                packet->duration,
                adtsFrames(packet->data, packet->size)};
        ff::av_packet_unref(packet.get());
        if (!known(index) || p.DecodeAt == AV_NOPTS_VALUE)
            continue;
        if (again->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (heldPictures.size() <= index)
                heldPictures.resize(index + 1);
            std::optional<TRead> before = std::exchange(heldPictures[index], p);
            if (!before)
                continue;
            p = *before;
        }
        take(p);
    }
    if (part && !part->ToEnd)
        return partFirst && partLast ? std::optional(*partLast - *partFirst) : std::nullopt;
    for (const std::optional<TRead>& held : heldPictures)
        if (held)
            take(*held);
    for (const TStreamRead& read : streams)
        if (read.Raw != AV_NOPTS_VALUE)
            reach(read.Shown + read.lastLasts());
    if (start == AV_NOPTS_VALUE || end == AV_NOPTS_VALUE || (part && !partFirst))
        return std::nullopt;
    return std::max<int64_t>(0, end - (part ? *partFirst : start));
}

// The middle of a list's values, which a few outliers do not move.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Whether the clock ran on between two samples as it runs elsewhere in the
// file, where one byte takes rate µs: it went neither back nor too far ahead,
// and not much less time passed than the bytes between the samples take. A
// clock set back on the way, by the length of a recording that ended there,
// shows so unless that recording is short beside the stretch.
bool runsOn(const TClockSample& from, const TClockSample& to, double rate)
{
    const double passed = double(to.Time - from.Time);
    const double expected = rate * double(to.Pos - from.Pos);
    return passed >= 0 && passed <= 2.0 * expected + double(kClockJump) && passed >= 0.75 * expected;
}

// How much time passes on the stream's clock between two of its samples, or
// from the first one to the file's end (its last time stamp at to.Time), in
// a file whose clock jumps somewhere: the stretch is halved at samples of its
// middle into parts of partBytes or fewer, and a part whose clock does not
// run on is read packet by packet, all its streams as the whole read reads
// them: the sound, where it outlasts the pictures, sets where the next
// recording starts. Nothing when the file cannot be read.
std::optional<int64_t> passedBetween(TStreamClock& clock, const TClockSample& from, const TClockSample& to,
                                     bool toEnd, double rate, int64_t partBytes, const TClockPart& stream,
                                     const AVFormatContext* ctx, const AVIOInterruptCB& interrupt)
{
    if (to.Pos - from.Pos > partBytes) {
        const std::optional<TClockSample> middle = clock.SampleAt(from.Pos + (to.Pos - from.Pos) / 2, to.Pos);
        if (middle && middle->Pos > from.Pos) {
            const std::optional<int64_t> before =
                passedBetween(clock, from, *middle, false, rate, partBytes, stream, ctx, interrupt);
            const std::optional<int64_t> after =
                before ? passedBetween(clock, *middle, to, toEnd, rate, partBytes, stream, ctx, interrupt)
                       : std::nullopt;
            return after ? std::optional(boundedTime(*before + *after)) : std::nullopt;
        }
    }
    if (runsOn(from, to, rate))
        return to.Time - from.Time;
    TClockPart part = stream;
    part.From = from.Pos;
    part.Limit = to.Pos;
    part.ToEnd = toEnd;
    bool jumped = false;
    const std::optional<int64_t> read = readClockLength(ctx, interrupt, jumped, &part);
    return read ? std::optional(boundedTime(*read)) : std::nullopt;
}

// The file's length across the places where its clock starts again. The
// libraries measure a transport stream from its first time stamp to its
// last, so two recordings joined end to end measure as the second one
// alone, while the conversion reads both. The clock is sampled at evenly
// spread places of one stream; where it does not run on between every two
// samples, every stretch between them is measured by passedBetween. A small
// file, or one whose recordings are shorter than a few of their packets, is
// read whole by readClockLength instead. Cost: a
// few hundred short reads, and for a joined file about one more a megabyte
// (a few thousand at most) and a megabyte read about each place where the
// clock starts again.
int64_t joinedClockLength(const AVFormatContext* ctx, int64_t measured, int64_t fileSize,
                          const AVIOInterruptCB& interrupt)
{
    // The file measured is the one the container reads.
    if (measured <= 0 || fileSize <= 0 || ctx->start_time == AV_NOPTS_VALUE || !ctx->iformat ||
        (ctx->iformat->flags & (AVFMT_TS_DISCONT | AVFMT_NO_BYTE_SEEK)) != AVFMT_TS_DISCONT || !ctx->url ||
        FileSizeByName(LibraryText(ctx->url)) != fileSize)
        return measured;
    const auto readWhole = [&] {
        bool jumped = false;
        const std::optional<int64_t> length = readClockLength(ctx, interrupt, jumped, nullptr);
        return length && jumped ? *length : measured;
    };
    if (fileSize <= kAlwaysReadBytes)
        return readWhole();
    const AVStream* reference = nullptr;
    for (unsigned i = 0; i < ctx->nb_streams && !reference; ++i)
        if (convertedStream(ctx->streams[i]) && ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            reference = ctx->streams[i];
    for (unsigned i = 0; i < ctx->nb_streams && !reference; ++i)
        if (convertedStream(ctx->streams[i]))
            reference = ctx->streams[i];
    if (!reference)
        return measured;
    TStreamClock clock(ctx, reference, interrupt);
    if (!clock.Opened())
        return measured;

    const int64_t parts = std::min(std::clamp<int64_t>(fileSize / (8 << 20), 32, 256),
                                   std::max<int64_t>(2, fileSize / kLeastSampledBytes));
    std::vector<TClockSample> samples;
    for (int64_t i = 0; i < parts; ++i) {
        const std::optional<TClockSample> sample =
            clock.SampleAt(fileSize * i / parts, i + 1 < parts ? fileSize * (i + 1) / parts : fileSize);
        if (sample && (samples.empty() || sample->Pos > samples.back().Pos))
            samples.push_back(*sample);
    }
    if (samples.size() < 2)
        return measured;
    const TClockSample end{fileSize, boundedTime(ctx->start_time) + boundedTime(measured)};
    const auto next = [&](size_t j) -> const TClockSample& { return j + 1 < samples.size() ? samples[j + 1] : end; };
    const auto jumps = [&](double rate) {
        for (size_t j = 0; j < samples.size(); ++j)
            if (!runsOn(samples[j], next(j), rate))
                return true;
        return false;
    };

    // A clock that ran on from every sample to the next, each stretch at
    // about the rate of the others, ran on throughout: the libraries'
    // measure stands.
    std::vector<double> stretchRates;
    for (size_t j = 0; j + 1 < samples.size(); ++j) {
        const int64_t passed = samples[j + 1].Time - samples[j].Time;
        if (passed > 0)
            stretchRates.push_back(double(passed) / double(samples[j + 1].Pos - samples[j].Pos));
    }
    if (stretchRates.size() + 1 == samples.size() && !jumps(median(stretchRates)))
        return measured;
    // Else the time a byte takes is learnt from the few packets after each
    // sample (the stretches of a file whose clock starts again every few
    // seconds tell nothing of it), or, where too few of those tell it, from
    // the stretches whose clock ran on.
    std::vector<double> rates;
    for (size_t j = 0; j < samples.size(); ++j) {
        const int64_t limit = next(j).Pos;
        std::optional<double> rate;
        if (clock.SampleAt(samples[j].Pos, limit))
            rate = clock.RateAfter(samples[j], limit);
        if (rate)
            rates.push_back(*rate);
    }
    // Where most samples' next few packets already cross a place where the
    // clock starts again, the recordings are too short for any sampling to
    // see them all: the file is read whole.
    if (rates.size() < samples.size() / 2)
        return readWhole();
    const double rate = median(std::move(rates));
    if (!jumps(rate))
        return measured;
    if (fileSize <= kWholeReadBytes)
        return readWhole();

    // The file is recordings joined end to end, some of which may be short
    // enough to hide between two samples: every stretch is looked at.
    const int64_t partBytes = std::max(kPartBytes, fileSize / kMostParts);
    TClockPart stream;
    stream.Id = reference->id;
    stream.Type = reference->codecpar->codec_type;
    stream.Opened = clock.Context();
    int64_t length = measured;
    for (size_t j = 0; j < samples.size(); ++j) {
        const std::optional<int64_t> passed =
            passedBetween(clock, samples[j], next(j), j + 1 == samples.size(), rate, partBytes, stream, ctx,
                          interrupt);
        if (!passed)
            return measured;
        length = boundedTime(length + *passed - (next(j).Time - samples[j].Time));
    }
    return std::max<int64_t>(0, length);
}

// TFileStreamInfo::Length of an opened container.
int64_t convertedLengthOf(const AVFormatContext* ctx, int64_t fileSize, const AVIOInterruptCB& interrupt)
{
    return joinedClockLength(ctx, statedLengthOf(ctx), fileSize, interrupt);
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
    image = image.mirrored(turn.HorizontalFlip, turn.VerticalFlip);
    if (turn.Angle != 0.0) {
        // Any other angle keeps the size, the corners black, as the
        // rotating filter gives it.
        QImage turned(image.size(), image.format());
        turned.fill(Qt::black);
        QPainter painter(&turned);
        painter.translate(image.width() / 2.0, image.height() / 2.0);
        painter.rotate(turn.Angle);
        painter.translate(-image.width() / 2.0, -image.height() / 2.0);
        painter.drawImage(0, 0, image);
        painter.end();
        image = turned;
    }
    return image.format() == stored.format() ? image : image.convertToFormat(stored.format());
}

// Marks the span of one blocking library call for the interrupt call-back;
// outside such a span the call-back never aborts (a seek a minute after the
// last read must not count that minute).
class TBlockingCall {
public:
    explicit TBlockingCall(int64_t& start) : FStart(start) { FStart = ff::av_gettime_relative(); }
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
    String FileName;
    String FormatName;
    TFileStreamInfo FileInfo;
    std::vector<int> MediaTypes;
    std::vector<TVideoStreamInfo> Video;  // per stream; filled for video streams
};

int DecoderInterrupt(void* opaque)
{
    auto* decoder = static_cast<TCustomDecoder*>(opaque);
    const int64_t start = decoder->FStartTime;
    const int timeout = decoder->ReadTimeout();
    if (start == INT64_MAX || timeout <= 0)
        return 0;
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

void TCustomDecoder::fail(TLogLevel level, const String& text)
{
    FLastError = text;
    log(level, text);
}

void TCustomDecoder::freeOptions()
{
    UninitOpts(FOptions);
}

AVStream* TCustomDecoder::streamAt(int index) const
{
    return FContext && index >= 0 && index < int(FContext->nb_streams) ? FContext->streams[index] : nullptr;
}

bool TCustomDecoder::LoadFile(const String& fileName, const String& formatName)
{
    FFLoader()->CheckLoaded(DecoderLibraries);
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
    FContext.reset(ic);

    const AVDictionaryEntry* unused = nullptr;
    while ((unused = ff::av_dict_get(FOptions.FormatOpts, "", unused, AV_DICT_IGNORE_SUFFIX)))
        log(llError, Format(LoadResString(SOptionNotFound), {unused->key}));

    ic->flags |= AVFMT_FLAG_NONBLOCK;

    if (OnBeforeFindStreamInfo.Assigned()) {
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
        ic->pb->eof_reached = 0;
        ic->pb->error = 0;
    }
    FFileName = fileName;
    ReadFileInfo();
    {
        const TBlockingCall operation(FStartTime);
        FLength = convertedLengthOf(ic, FFileSize, ic->interrupt_callback);
    }
    freeOptions();
    FForcedFormat = formatName;
    return true;
}

void TCustomDecoder::ReadFileInfo()
{
    readFileInfoOf(FContext.get());
}

void TCustomDecoder::readFileInfoOf(const AVFormatContext* ctx)
{
    FFileSize = -1;
    FStreamCount = FProgramCount = -1;
    FAudioStreamCount = FVideoStreamCount = FSubtitleStreamCount = -1;
    FFirstAudioStream = FFirstVideoStream = FFirstSubtitleStream = -1;
    if (!ctx)
        return;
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
    if (context != nullptr && context == FContext.get())
        return;
    FFLoader()->CheckLoaded(DecoderLibraries);
    CloseFile();
    if (!context)
        return;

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
    readFileInfoOf(context);
    {
        const TBlockingCall operation(FStartTime);
        snapshot->FileInfo.Length = convertedLengthOf(context, FFileSize, AVIOInterruptCB{DecoderInterrupt, this});
    }
    FSnapshot = std::move(snapshot);
    FAttached = true;
}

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
    if (!FKeep) {
        freeOptions();
        FForcedFormat.clear();
    }
    FContext.reset();
    FAttached = false;
    FSnapshot.reset();
    FFileName.clear();
    FLength = -1;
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
    FPrevPTS = AV_NOPTS_VALUE;
    FCodec.reset();
    FCodecStream = -1;
    FPicture.reset();
    FPlanes = TAVPicture{};
    TCustomDecoder::CloseFile();
}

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

int64_t TFFDecoder::ioPosition() const
{
    return FContext && FContext->pb ? ff::avio_seek(FContext->pb, 0, SEEK_CUR) : -1;
}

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
    if (index != FVideoStreamIndex) {
        resetPicture();
        FFrameRate = streamFrameRate(st);
    }
    FVideoStreamIndex = FCurrentStreamIndex = index;
    return index;
}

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
    if (!ctx || ff::avcodec_parameters_to_context(ctx.get(), par) < 0 ||
        (ctx->pkt_timebase = st->time_base, ff::avcodec_open2(ctx.get(), codec, nullptr) < 0)) {
        fail(llError, Format(LoadResString(SErrorOpeningCodec), {streamIndex}));
        return false;
    }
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
    ff::av_frame_unref(FPicture.get());
    ff::av_frame_move_ref(FPicture.get(), frame);
    AVFrame* pic = FPicture.get();
    const AVStream* st = streamAt(FCurrentStreamIndex);

    GetLogger()->LogFmt(this, llDebug, LoadResString(SDecodedPacket),
                        {FCurrentStreamIndex, pic->pkt_dts, pic->pts, pic->key_frame, int(pic->pict_type),
                         PictureTypeName(pic->pict_type)});

    FPlanes = PictureOf(pic);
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
    int64_t extrapolated = AV_NOPTS_VALUE;
    if (t == AV_NOPTS_VALUE && FFlushing && FFramePTS != AV_NOPTS_VALUE && FPrevPTS != AV_NOPTS_VALUE)
        extrapolated = 2 * FFramePTS - FPrevPTS;
    if (FFramePTS != AV_NOPTS_VALUE)
        FPrevPTS = FFramePTS;
    if (t != AV_NOPTS_VALUE) {
        if (st->start_time != AV_NOPTS_VALUE)
            t -= st->start_time;
        FFramePTS = ff::av_rescale_q(t, usableTimeBase(st->time_base), microseconds);
        GetLogger()->LogFmt(this, llDebug, LoadResString(SDecodePTS), {double(FFramePTS) / 1000000.0});
    } else {
        FFramePTS = extrapolated;
    }
    FPacketDTS = pic->pkt_dts;
    FPacketPTS = pic->pts != AV_NOPTS_VALUE ? pic->pts : FLastPacketPTS;
    FPacketStream = FCurrentStreamIndex;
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
    if (FPictureReady && isStillImageFormat(GetFormatName()))
        return true;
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
        if (ret == AVERROR(EAGAIN)) {
            fail(llInfo, LoadResString(SNoDataTryAgain));
            return false;
        }
        if (ret < 0) {
            FReadError = ret;
            FFlushing = true;
            FLastPacketPTS = AV_NOPTS_VALUE;
            ff::avcodec_send_packet(FCodec.get(), nullptr);
            continue;
        }
        if (FPacket->stream_index == index) {
            FLastPacketPTS = FPacket->pts;
            FLastPacketPos = FPacket->pos;
            ff::avcodec_send_packet(FCodec.get(), FPacket.get());
        }
        ff::av_packet_unref(FPacket.get());
    }

    const AVIOContext* pb = FContext->pb;
    if (FReadError != AVERROR_EOF && FReadError != -32 && !(pb && pb->eof_reached)) {
        fail(llInfo, Format(LoadResString(SUnknownError), {FReadError}));
        return false;
    }
    fail(llInfo, LoadResString(SStreamEOF));
    FEOF = true;
    return false;
}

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
    int64_t target = position;
    if (position == 0 && FFrameRate.den != 0 && st && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
        target = -(frameDuration() / 2);
    if (!flags.Contains(sfByte)) {
        if (!st) {
            if (ctx->start_time != AV_NOPTS_VALUE)
                target += ctx->start_time;
        } else {
            target = ff::av_rescale_q(target, microseconds, usableTimeBase(st->time_base));
            if (st->start_time != AV_NOPTS_VALUE)
                target += st->start_time;
        }
    }

    if (FCodec)
        ff::avcodec_flush_buffers(FCodec.get());
    FEOF = FFlushing = false;
    FReadError = 0;
    resetPicture();

    const int avFlags = SeekFlagsToAV(flags);
    const int streamIndex = st ? FCurrentStreamIndex : -1;
    int ret = 0;
    {
        const TBlockingCall operation(FStartTime);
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

bool TFFDecoder::seekPreviousKeyFrame(int streamIndex)
{
    const int index = chooseStream(streamIndex);
    if (index >= 0) {
        const int64_t d = frameDuration();
        int64_t r = 0;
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
            if (p0 > 0 && after >= p0 && after != before && r >= l * d)
                continue;
            if (DecodeNextFrame(index)) {
                if (FFramePTS < r || FFramePTS <= 0)
                    return true;
                if (FFramePTS == r && r < l * d)
                    return true;
                continue;
            }
            if (r < l * d || FEOF)
                break;
        }
    }
    fail(llError, LoadResString(SNoPreviousKeyFrame) + FLastError);
    return false;
}

bool TFFDecoder::DecodePreviousFrame(int streamIndex)
{
    if (!checkOwnedFile())
        return false;
    const int index = chooseStream(streamIndex);
    if (index < 0)
        return false;
    const int64_t d = frameDuration();
    int64_t r = 0;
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
    if (!FConverter.FromPicture(FPlanes, AVPixelFormat(FPixFmt), FWidth, FHeight, true)) {
        bitmap->SetSize(FWidth, FHeight);
        for (int y = 0; y < bitmap->Height(); ++y) {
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
    if (!FTurn.None())
        bitmap->SetImage(uprightImage(bitmap->Image(), FTurn));
    return true;
}
