#include "engine/FFRecordingsLength.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/AVFormatStubs.h"
#include "engine/AVUtilStubs.h"
#include "engine/FFDecode.h"
#include "engine/FFDecodeAdts.h"
#include "engine/MyUtils.h"

using namespace FFDecodeTime;

namespace {

AVRational streamFrameRate(const AVStream* st)
{
    if (st->avg_frame_rate.num != 0 && st->avg_frame_rate.den != 0)
        return st->avg_frame_rate;
    return st->r_frame_rate;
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
            if (!next(limit, sample) || sample.Time < last.Time || sample.Time - last.Time > kRecordingsClockJump)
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
// runs: all its pictures' and sound's packets are placed on the
// recordings' timeline the conversion places them on, and the length is
// from the earliest time to the latest end. Packets are read unparsed,
// which costs a third less than parsing every frame, and put in the order
// the conversion's parser hands them on. Nothing where the file cannot be
// read; jumped says whether the clock started again anywhere.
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
    TRecordingsTimeline timeline;
    // Streams the container finds while it is read come too, described as
    // the opened container's stream of the same id and kind.
    unsigned looked = 0;
    const auto known = [&](unsigned index) {
        for (; looked < again->nb_streams && looked <= index; ++looked) {
            const AVStream* found = again->streams[looked];
            for (unsigned j = 0; j < ctx->nb_streams; ++j) {
                const AVStream* model = ctx->streams[j];
                if (convertedStream(model) && model->id == found->id &&
                    model->codecpar->codec_type == found->codecpar->codec_type) {
                    timeline.AddStream(int(looked), TimelineStreamOf(model));
                    break;
                }
            }
        }
        return timeline.Knows(int(index));
    };
    // The part's stream's times on the conversion's clock at its first
    // packet in the part and at the one at the limit.
    std::optional<int64_t> partFirst, partLast;
    const auto place = [&](TTimelinePacket p) {
        const int64_t decoded = p.DecodeAt + timeline.Place(p);
        const AVStream* st = again->streams[p.Stream];
        if (part && st->id == part->Id && st->codecpar->codec_type == part->Type && p.Pos >= 0) {
            if (!partFirst && p.Pos >= part->From)
                partFirst = decoded;
            else if (partFirst && !part->ToEnd && p.Pos >= part->Limit && !partLast)
                partLast = decoded;
        }
    };
    TParsedOrder order;
    while (!partLast && ff::av_read_frame(again, packet.get()) >= 0) {
        const unsigned index = unsigned(packet->stream_index);
        if (part && !part->ToEnd && packet->pos >= 0 && packet->pos - part->Limit >= kOtherStreamsAhead) {
            ff::av_packet_unref(packet.get());
            break;
        }
        const bool timed = packet->dts != AV_NOPTS_VALUE || packet->pts != AV_NOPTS_VALUE;
        const std::optional<TTimelinePacket> p =
            known(index) && timed ? std::optional(TimelinePacketOf(again->streams[index], packet.get()))
                                  : std::nullopt;
        ff::av_packet_unref(packet.get());
        if (!p)
            continue;
        if (const std::optional<TTimelinePacket> now =
                order.Take(*p, again->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO))
            place(*now);
    }
    if (part && !part->ToEnd)
        return partFirst && partLast ? std::optional(*partLast - *partFirst) : std::nullopt;
    for (const TTimelinePacket& held : order.Rest())
        place(held);
    jumped = timeline.Jumped();
    const std::optional<int64_t> start = timeline.Start(), end = timeline.End();
    if (!start || !end || (part && !partFirst))
        return std::nullopt;
    return std::max<int64_t>(0, *end - (part ? *partFirst : *start));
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
    return passed >= 0 && passed <= 2.0 * expected + double(kRecordingsClockJump) && passed >= 0.75 * expected;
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

}  // namespace

int64_t ConvertedLengthOf(const AVFormatContext* ctx, int64_t fileSize, const AVIOInterruptCB& interrupt)
{
    return joinedClockLength(ctx, statedLengthOf(ctx), fileSize, interrupt);
}

TTimelineStream TimelineStreamOf(const AVStream* st)
{
    TTimelineStream stream;
    const AVCodecParameters* par = st->codecpar;
    const AVRational rate = streamFrameRate(st);
    stream.Picture = par->codec_type == AVMEDIA_TYPE_VIDEO;
    if (stream.Picture && rate.num > 0 && rate.den > 0)
        stream.Frame = ff::av_rescale_q(1, AVRational{rate.den, rate.num}, microseconds);
    else if (par->codec_type == AVMEDIA_TYPE_AUDIO && par->sample_rate > 0)
        stream.Frame = int64_t(1000000) * par->frame_size / par->sample_rate;
    stream.BitRate = par->bit_rate;
    return stream;
}

TTimelinePacket TimelinePacketOf(const AVStream* st, const AVPacket* packet)
{
    const AVRational tb = usableTimeBase(st->time_base);
    const int64_t decodeAt = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    const int64_t showAt = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    TTimelinePacket p;
    p.Stream = packet->stream_index;
    p.DecodeAt = boundedTime(ff::av_rescale_q(decodeAt, tb, microseconds));
    p.ShowAt = boundedTime(ff::av_rescale_q(showAt, tb, microseconds));
    p.Stated = packet->duration > 0 ? boundedTime(ff::av_rescale_q(packet->duration, tb, microseconds)) : 0;
    p.Size = packet->size;
    const AVCodecID codec = st->codecpar->codec_id;
    if (codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO)
        p.Frames = mpegVideoPictures(packet->data, packet->size);
    else if (codec == AV_CODEC_ID_MP1 || codec == AV_CODEC_ID_MP2 || codec == AV_CODEC_ID_MP3)
        p.Frames = mpegAudioFrames(packet->data, packet->size);
    else
        p.Frames = adtsFrames(packet->data, packet->size);
    p.Pos = packet->pos;
    return p;
}
