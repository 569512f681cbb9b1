// The video path: decoded pictures through the stream's filter graph, the
// frame-rate synchronisation that drops and duplicates, and the encoder.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/AVCodecStubs.h"
#include "engine/AVFilterStubs.h"
#include "engine/AVFormatStubs.h"
#include "engine/AVUtilStubs.h"
#include "engine/FFmpeg.h"

using namespace FFTaskConsts;

namespace {

struct TInOutDeleter {
    void operator()(AVFilterInOut* io) const { ff::avfilter_inout_free(&io); }
};
using TInOutPtr = std::unique_ptr<AVFilterInOut, TInOutDeleter>;

TInOutPtr inOut(const char* name, AVFilterContext* filter)
{
    TInOutPtr io(ff::avfilter_inout_alloc());
    if (io) {
        io->name = ff::av_strdup(name);
        io->filter_ctx = filter;
        io->pad_idx = 0;
        io->next = nullptr;
    }
    return io;
}

}  // namespace

TJoinGraphInput TCustomFFmpeg::joinGraphInput(int sourceIndex) const
{
    const TSourceStream& ist = FSourceStreams[size_t(sourceIndex)];
    const AVCodecParameters* ipar = ist.Stream->codecpar;
    TJoinGraphInput in;
    in.Width = ipar->width;
    in.Height = ipar->height;
    in.Format = ipar->format;
    const AVRational sar =
        ist.Stream->sample_aspect_ratio.num ? ist.Stream->sample_aspect_ratio : ipar->sample_aspect_ratio;
    if (sar.num && sar.den) {
        in.SarNum = sar.num;
        in.SarDen = sar.den;
    }
    const AVRational rate =
        ff::av_guess_frame_rate(FSourceFiles[size_t(ist.FileIndex)].Context.get(), ist.Stream, nullptr);
    in.RateNum = rate.num;
    in.RateDen = rate.den;
    in.Transpose = ist.Turn.Transpose;
    in.HorizontalFlip = ist.Turn.HorizontalFlip;
    in.VerticalFlip = ist.Turn.VerticalFlip;
    in.Angle = std::lround(ist.Turn.Angle);
    return in;
}

int TCustomFFmpeg::BuildVideoFilterGraph(int sourceIndex, TTargetStream& ost, bool laterGroup)
{
    const TSourceStream& ist = FSourceStreams[size_t(sourceIndex)];
    const TJoinGraphInput in = joinGraphInput(sourceIndex);
    AVCodecContext* enc = ost.Encoder.get();
    // Only a later group's graph without a chain of the user's goes on into
    // the next group: the user's filters may hold pictures from one to the
    // next, which the end of its input lets out.
    ost.GraphInput.reset();
    const bool mayGoOn = laterGroup && ost.FilterChain.isEmpty();
    ost.FilterGraph.reset(ff::avfilter_graph_alloc());
    AVFilterGraph* graph = ost.FilterGraph.get();
    if (!graph)
        return AVERROR(ENOMEM);
    // A stream's graph works with as many threads as its encoder was given,
    // so "-threads 1" keeps the scaler on one thread too. Without that, a
    // task among several at once keeps its graph to the task's share of the
    // cores, as its decoders: a pool of a thread per core in every task's
    // graph, started and ended with each file, costs more than it gains
    // while the other tasks keep the cores busy. The pictures are the same
    // with any number of threads.
    if (const AVDictionaryEntry* threads = ff::av_dict_get(ost.EncoderOptions.get(), "threads", nullptr, 0))
        ff::av_opt_set(graph, "threads", threads->value, 0);
    else if (FDecoderThreads > 0)
        ff::av_opt_set_int(graph, "threads", FDecoderThreads, 0);

    const AnsiString args = AnsiString("video_size=") + AnsiString::number(in.Width) + 'x' +
                            AnsiString::number(in.Height) + ":pix_fmt=" + AnsiString::number(in.Format) +
                            ":time_base=1/1000000:pixel_aspect=" + AnsiString::number(in.SarNum) + '/' +
                            AnsiString::number(in.SarDen);
    // The source's rate travels with the pictures: the synchronisation takes
    // from it how long a picture lasts.
    const AnsiString rateArgs = in.RateNum > 0 && in.RateDen > 0 ? AnsiString(":frame_rate=") +
                                                                       AnsiString::number(in.RateNum) + '/' +
                                                                       AnsiString::number(in.RateDen)
                                                                 : AnsiString();
    int ret = ff::avfilter_graph_create_filter(&ost.FilterSource, ff::avfilter_get_by_name("buffer"), "src",
                                               (args + rateArgs).constData(), nullptr, graph);
    if (ret < 0)
        return ret;
    ret = ff::avfilter_graph_create_filter(&ost.FilterSink, ff::avfilter_get_by_name("buffersink"), "out", nullptr,
                                           nullptr, graph);
    if (ret < 0)
        return ret;
    // The encoder's pixel format is asked for by a format filter in front
    // of the sink, as the tool does: the same conversion, the same bytes.
    // A chain with the engine's own filters runs its first segment here and
    // the rest after this graph's sink.
    AnsiString chain = ost.FilterChain;
    const AnsiString swsFlags = "flags=0x" + AnsiString::number(ost.SwsFlags, 16).toUpper();
    if (laterGroup) {
        // Last in the chain, so that it also follows the engine's own
        // filters: the first group's size and aspect, whatever the chain
        // made of this input.
        const AVRational sar = enc->sample_aspect_ratio.num > 0 && enc->sample_aspect_ratio.den > 0
                                   ? enc->sample_aspect_ratio
                                   : AVRational{0, 1};
        const AnsiString fit = "scale=" + AnsiString::number(enc->width) + ':' + AnsiString::number(enc->height) +
                               ':' + swsFlags + ",setsar=" + AnsiString::number(sar.num) + '/' +
                               AnsiString::number(sar.den);
        chain = chain.isEmpty() ? fit : chain + ',' + fit;
    }
    ost.OwnFilters = std::make_unique<TOwnFilterChain>();
    if ((ret = ost.OwnFilters->Parse(chain)) < 0)
        return ret;
    if (ret == 0)
        ost.OwnFilters.reset();
    else
        chain = ost.OwnFilters->FirstSegment();
    AVFilterContext* format = nullptr;
    ret = ff::avfilter_graph_create_filter(&format, ff::avfilter_get_by_name("format"), "format",
                                           ost.OwnFilters ? OwnFiltersConsts::SOwnFormats
                                                          : ff::av_get_pix_fmt_name(enc->pix_fmt),
                                           nullptr, graph);
    if (ret < 0)
        return ret;
    if ((ret = ff::avfilter_link(format, 0, ost.FilterSink, 0)) < 0)
        return ret;

    AVFilterContext* last = ost.FilterSource;
    // The stored picture is turned upright first, as the tool does ahead
    // of the user's filters: sizes and aspects from here on are the upright
    // picture's.
    for (const TDisplayTurn::TStep& step : ist.Turn.Steps()) {
        AVFilterContext* turn = nullptr;
        ret = ff::avfilter_graph_create_filter(&turn, ff::avfilter_get_by_name(step.Filter), nullptr,
                                               step.Args.isEmpty() ? nullptr : step.Args.constData(), nullptr, graph);
        if (ret < 0)
            return ret;
        if ((ret = ff::avfilter_link(last, 0, turn, 0)) < 0)
            return ret;
        last = turn;
    }
    const int uprightWidth = ist.Turn.SwapsSize() ? in.Height : in.Width;
    const int uprightHeight = ist.Turn.SwapsSize() ? in.Width : in.Height;
    if (!laterGroup && (enc->width != uprightWidth || enc->height != uprightHeight)) {
        AVFilterContext* scale = nullptr;
        const AnsiString scaleArgs =
            AnsiString::number(enc->width) + ':' + AnsiString::number(enc->height) + ':' + swsFlags;
        ret = ff::avfilter_graph_create_filter(&scale, ff::avfilter_get_by_name("scale"), nullptr,
                                               scaleArgs.constData(), nullptr, graph);
        if (ret < 0)
            return ret;
        if ((ret = ff::avfilter_link(last, 0, scale, 0)) < 0)
            return ret;
        last = scale;
    }
    graph->scale_sws_opts = ff::av_strdup(swsFlags.constData());

    if (!chain.isEmpty()) {
        TInOutPtr outputs = inOut("in", last);
        TInOutPtr inputs = inOut("out", format);
        if (!outputs || !inputs)
            return AVERROR(ENOMEM);
        AVFilterInOut* in = inputs.release();
        AVFilterInOut* out = outputs.release();
        ret = ff::avfilter_graph_parse_ptr(graph, chain.constData(), &in, &out, nullptr);
        ff::avfilter_inout_free(&in);
        ff::avfilter_inout_free(&out);
        ost.FilterChain.clear();
        if (ret < 0)
            return ret;
    } else if ((ret = ff::avfilter_link(last, 0, format, 0)) < 0) {
        return ret;
    }
    if ((ret = ff::avfilter_graph_config(graph, nullptr)) < 0)
        return ret;
    if (ost.OwnFilters && (ret = ost.OwnFilters->Configure(ost.FilterSink, enc->pix_fmt, ost.SwsFlags,
                                                            &ost.FilterSink)) < 0)
        return ret;
    if (laterGroup) {
        if (mayGoOn && !ost.OwnFilters)
            ost.GraphInput = in;
        return 0;
    }

    enc->width = ff::av_buffersink_get_w(ost.FilterSink);
    enc->height = ff::av_buffersink_get_h(ost.FilterSink);
    if (ost.FrameAspect != 0) {
        const double d = double(ost.FrameAspect) * enc->height / enc->width;
        const int k = std::max(0, int(std::lround(std::log10(std::fabs(d) + 1e-20) / std::log(2.0))));
        const int64_t scale = int64_t(1) << (29 - std::min(k, 28));
        ff::av_reduce(&enc->sample_aspect_ratio.num, &enc->sample_aspect_ratio.den,
                      int64_t(std::floor(d * double(scale) + 0.5)), scale, 255);
    } else {
        enc->sample_aspect_ratio = ff::av_buffersink_get_sample_aspect_ratio(ost.FilterSink);
    }
    ost.Stream->sample_aspect_ratio = enc->sample_aspect_ratio;
    return 0;
}

int TCustomFFmpeg::DecodeVideo(int sourceIndex, const AVPacket* packet)
{
    TSourceStream& ist = FSourceStreams[size_t(sourceIndex)];
    AVCodecContext* dec = ist.DecoderContext.get();
    if (!ist.DecodedFrame) {
        ist.DecodedFrame.reset(ff::av_frame_alloc());
        if (!ist.DecodedFrame)
            return AVERROR(ENOMEM);
    }
    AVFrame* frame = ist.DecodedFrame.get();
    int ret = ff::avcodec_send_packet(dec, packet);
    if (ret < 0 && ret != AVERROR_EOF && ret != AVERROR(EAGAIN))
        return ret;
    const AVStream* st = ist.Stream;
    const AVRational rate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
    TDrainErrors drainErrors;
    for (;;) {
        ret = ff::avcodec_receive_frame(dec, frame);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            break;
        if (ret < 0) {
            if (packet || !drainErrors.Take(ret))
                return ret;
            continue;
        }
        const float quality = FSettings.SameQuant ? float(frame->quality) : 0.0f;
        int64_t duration = 0;
        if (frame->pkt_duration > 0)
            duration = ff::av_rescale_q(frame->pkt_duration, st->time_base, AV_TIME_BASE_Q);
        else if (rate.num && rate.den)
            duration = ff::av_rescale_q(1, AVRational{rate.den, rate.num}, AV_TIME_BASE_Q);
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
            ist.Time = ist.NextTime = ff::av_rescale_q(frame->best_effort_timestamp, st->time_base, AV_TIME_BASE_Q);
        else
            ist.Time = ist.NextTime;
        ist.NextTime += duration;
        ++ist.FrameCounter;
        PrepareInputPicture(sourceIndex, frame);
        callVideoHooks(frame, ist.Time);

        for (TTargetStream& ost : FTargetStreams) {
            if (!ost.EncodingNeeded || !StreamWantsPacket(sourceIndex, ost))
                continue;
            // The container's aspect (a display size, an MP4 "pasp" box)
            // holds over the picture's own, as the tool takes it.
            if (st->sample_aspect_ratio.num)
                frame->sample_aspect_ratio = st->sample_aspect_ratio;
            frame->pts = ist.Time;
            if (ff::av_buffersrc_add_frame_flags(ost.FilterSource, frame, AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
                RaiseError(LoadResString(SInjectFrameFailed));
            flushFilteredFrames(sourceIndex, ost, quality);
        }
        WaitRateEmulation(sourceIndex);
        ff::av_frame_unref(frame);
    }
    if (!packet) {
        // The end of the input also ends what the graphs still hold.
        for (TTargetStream& ost : FTargetStreams) {
            if (ost.Source != sourceIndex || !ost.EncodingNeeded || !ost.FilterSource)
                continue;
            // A graph going on into the next input holds no picture: it
            // gave out each one as it took it.
            if (FJoinSeam && ost.GraphGoesOn)
                continue;
            if (ff::av_buffersrc_add_frame_flags(ost.FilterSource, nullptr, 0) >= 0)
                flushFilteredFrames(sourceIndex, ost, 0);
            // At a join seam the last picture stands until the next input's
            // first one, which fills any gap between them with it.
            if (!FJoinSeam)
                EncodeVideo(ost, nullptr, 0, sourceIndex);
        }
    }
    return drainErrors.First;
}

void TCustomFFmpeg::callVideoHooks(AVFrame* picture, int64_t time)
{
    // A bitmap input hook takes the plug-ins' place.
    if (!FVideoHookChain || FVideoHookChain->Empty() || OnVideoInputHook.Assigned())
        return;
    // The decoder may still refer to the picture's buffers.
    if (ff::av_frame_make_writable(picture) < 0) {
        logText(llError, LoadResString(FrameHookConsts::SInputHookBufMalloc));
        return;
    }
    VideoHookPicture planes{};
    for (int i = 0; i < 4; ++i) {
        planes.data[i] = picture->data[i];
        planes.linesize[i] = picture->linesize[i];
    }
    FVideoHookChain->CallHooks(&planes, picture->format, picture->width, picture->height, time);
}

void TCustomFFmpeg::flushFilteredFrames(int sourceIndex, TTargetStream& ost, float quality)
{
    TSourceStream& ist = FSourceStreams[size_t(sourceIndex)];
    if (!ist.FilteredFrame) {
        ist.FilteredFrame.reset(ff::av_frame_alloc());
        if (!ist.FilteredFrame)
            RaiseError(ErrorCodeText(AVERROR(ENOMEM)));
    }
    AVFrame* filtered = ist.FilteredFrame.get();
    AVCodecContext* enc = ost.Encoder.get();
    if (ost.OwnFilters && ost.OwnFilters->Pump() < 0)
        logText(llWarning, LoadResString(SSinkFailed));
    for (;;) {
        const int ret = ff::av_buffersink_get_frame(ost.FilterSink, filtered);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            break;
        if (ret < 0) {
            logText(llWarning, LoadResString(SSinkFailed));
            break;
        }
        if (filtered->pts != AV_NOPTS_VALUE)
            ist.Time = ff::av_rescale_q(filtered->pts, ff::av_buffersink_get_time_base(ost.FilterSink),
                                        AV_TIME_BASE_Q);
        if (ost.FrameAspect == 0 && filtered->sample_aspect_ratio.num)
            enc->sample_aspect_ratio = filtered->sample_aspect_ratio;
        EncodeVideo(ost, filtered, FSettings.SameQuant ? quality : float(enc->global_quality), sourceIndex);
        ff::av_frame_unref(filtered);
    }
}

namespace {

enum class TVideoSync { Passthrough, Constant, ConstantFromFirst, Variable };

// More repeats of one picture than this (an hour at 30 fps) are a broken
// time stamp, not a gap to fill.
constexpr int64_t kMaxDuplicates = 3600 * 30;

// The middle one of three.
int64_t median3(const int64_t (&v)[3])
{
    return std::max(std::min(v[0], v[1]), std::min(std::max(v[0], v[1]), v[2]));
}

}  // namespace

// Each picture out of the graph stands at the output times from the output
// clock up to its own time plus its duration: it is written once, left out
// when it comes too late for any, or written more than once when it lasts
// longer than an output picture. Where the source skips times, the skipped
// ones show the picture before the gap, the one the viewer saw there, not
// the next one early. The thresholds, roundings and counts are the ffmpeg
// tool's, so that a rate change or a gap places the same source picture at
// each output time. A null picture is the end of the stream: the last
// picture is repeated as often as the last ones repeated the one before them.
void TCustomFFmpeg::EncodeVideo(TTargetStream& ost, AVFrame* picture, float quality, int sourceIndex)
{
    // Pictures past the frame limit (the decoder's and the graph's last
    // ones) are neither written nor counted as duplicated or dropped.
    if (ost.FrameNumber >= ost.MaxFrames)
        return;
    const TSourceStream& ist = FSourceStreams[size_t(sourceIndex)];
    const AVStream* ist_st = ist.Stream;
    AVCodecContext* enc = ost.Encoder.get();
    const TTargetFile& of = FTargetFiles[size_t(ost.FileIndex)];
    const double encTb = av_q2d(enc->time_base);

    TVideoSync method = TVideoSync::Constant;
    switch (FSettings.VideoSync) {
    case 0:
        method = TVideoSync::Passthrough;
        break;
    case 2:
        method = TVideoSync::Variable;
        break;
    case -1: {
        const AVOutputFormat* format = of.Context->oformat;
        if (std::strcmp(format->name, "avi") == 0)
            method = TVideoSync::Variable;
        else if (format->flags & AVFMT_VARIABLE_FPS)
            method = (format->flags & AVFMT_NOTIMESTAMPS) ? TVideoSync::Passthrough : TVideoSync::Variable;
        // A lone stream, or copied time stamps, may start late: the first
        // picture then starts the output instead of being repeated.
        const TSourceFile& input = FSourceFiles[size_t(ist.FileIndex)];
        if (method == TVideoSync::Constant &&
            ((input.StreamCount == 1 && input.GivenTSOffset == 0) || FSettings.CopyTS))
            method = TVideoSync::ConstantFromFirst;
        break;
    }
    default:
        break;
    }

    // The picture's time in the encoder's time base, a little finer than
    // one tick, and nudged off the exact middle between two ticks.
    double syncTime = 0;
    double duration = 0;
    if (picture) {
        AVRational tb = enc->time_base;
        const int log2Den = std::max(0, int(std::bit_width(unsigned(tb.den))) - 1);
        const int extraBits = std::clamp(29 - log2Den, 0, 16);
        tb.den <<= extraBits;
        const int64_t at = picture->pts != AV_NOPTS_VALUE
                               ? ff::av_rescale_q(picture->pts, ff::av_buffersink_get_time_base(ost.FilterSink), tb)
                               : ff::av_rescale_q(ist.Time, AV_TIME_BASE_Q, tb);
        syncTime = double(at - ff::av_rescale_q(of.StartTime, AV_TIME_BASE_Q, tb)) / double(1 << extraBits);
        if (syncTime != 0)
            syncTime += (syncTime > 0 ? 1.0 : -1.0) / double(1 << 17);

        const AVRational sinkRate = ff::av_buffersink_get_frame_rate(ost.FilterSink);
        if (sinkRate.num > 0 && sinkRate.den > 0)
            duration = 1.0 / (av_q2d(sinkRate) * encTb);
        if (ist_st->start_time != AV_NOPTS_VALUE && ost.FrameRate.num && ost.FrameRate.den)
            duration = std::min(duration, 1.0 / (av_q2d(ost.FrameRate) * encTb));
        // Without a chain of the user's, which may change the rate, the
        // picture lasts as long as its packet says.
        if (!ost.ChainGiven) {
            const long packetDuration =
                std::lrintf(float(double(picture->pkt_duration) * av_q2d(ist_st->time_base) / encTb));
            if (packetDuration > 0)
                duration = double(packetDuration);
        }
    }

    int64_t repeats = 0;  // how often the last picture fills a gap first
    int64_t n = 1;        // pictures written, the repeats among them
    if (!picture) {
        repeats = n = median3(ost.LastRepeats);
    } else {
        double delta0 = syncTime - double(ost.OutputClock);
        double delta = delta0 + duration;
        // A picture a little late takes the next output time with what is
        // left of its duration.
        if (delta0 < 0 && delta > 0 && method != TVideoSync::Passthrough) {
            syncTime = double(ost.OutputClock);
            duration += delta0;
            delta0 = 0;
        }
        switch (method) {
        case TVideoSync::ConstantFromFirst:
            if (ost.FrameNumber == 0 && delta0 >= 0.5) {
                delta = duration;
                delta0 = 0;
                ost.OutputClock = std::llrint(syncTime);
            }
            [[fallthrough]];
        case TVideoSync::Constant:
            if (delta < -1.1) {
                n = 0;
            } else if (delta > 1.1) {
                n = std::lrintf(float(delta));
                if (delta0 > 1.1)
                    repeats = std::llrintf(float(delta0 - 0.6));
            }
            break;
        case TVideoSync::Variable:
            if (delta <= -0.6)
                n = 0;
            else if (delta > 0.6)
                ost.OutputClock = std::llrint(syncTime);
            break;
        case TVideoSync::Passthrough:
            ost.OutputClock = std::llrint(syncTime);
            break;
        }
    }
    n = std::min<int64_t>(n, ost.MaxFrames - ost.FrameNumber);
    repeats = std::min(repeats, n);
    ost.LastRepeats[2] = ost.LastRepeats[1];
    ost.LastRepeats[1] = ost.LastRepeats[0];
    ost.LastRepeats[0] = repeats;

    // A picture counts as dropped once the next one shows that it was
    // never written; a repeat of one that was not written is no duplicate.
    const int64_t shownLate = repeats && ost.LastDropped ? 1 : 0;
    if (repeats == 0 && ost.LastDropped) {
        ++FDropFrames;
        FDupOrDropChanged = true;
        logText(llVerbose, LoadResString(SDrop));
    }
    if (n > shownLate + (n > repeats ? 1 : 0)) {
        if (n > kMaxDuplicates) {
            logText(llError, LoadResStringFmt(SDuplicationTooLarge, {n - 1}));
            ++FDropFrames;
            FDupOrDropChanged = true;
            return;
        }
        FDupFrames += int(n - shownLate - (n > repeats ? 1 : 0));
        FDupOrDropChanged = true;
        logText(llVerbose, LoadResStringFmt(SDup, {int(n - 1)}));
    }
    ost.LastDropped = n == repeats && picture;

    const bool interlacedCoding = enc->flags & (AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME);
    for (int64_t k = 0; k < n && !FAbort.load(); ++k) {
        if (k > 0 && !PassPauseGate())
            break;
        AVFrame* in = k < repeats && ost.LastPicture && ost.LastPicture->buf[0] ? ost.LastPicture.get() : picture;
        if (!in)
            break;
        if (interlacedCoding && ost.TopFieldFirst >= 0)
            in->top_field_first = ost.TopFieldFirst;
        in->quality = int(std::lround(quality));
        in->pict_type = AV_PICTURE_TYPE_NONE;
        in->pts = ost.OutputClock;
        if (ost.NextForcedKeyFrame < int(ost.ForcedKeyFrames.size()) &&
            ost.OutputClock >= ost.ForcedKeyFrames[size_t(ost.NextForcedKeyFrame)]) {
            in->pict_type = AV_PICTURE_TYPE_I;
            ++ost.NextForcedKeyFrame;
        }
        encodeFrame(ost, PrepareOutputPicture(ost, in));
        ++ost.OutputClock;
        ++ost.FrameNumber;
    }

    if (!ost.LastPicture) {
        ost.LastPicture.reset(ff::av_frame_alloc());
        if (!ost.LastPicture)
            RaiseError(ErrorCodeText(AVERROR(ENOMEM)));
    }
    ff::av_frame_unref(ost.LastPicture.get());
    if (picture)
        ff::av_frame_move_ref(ost.LastPicture.get(), picture);
}

void TCustomFFmpeg::encodeFrame(TTargetStream& ost, AVFrame* frame)
{
    AVCodecContext* enc = ost.Encoder.get();
    const TResStringRec& failed =
        enc->codec_type == AVMEDIA_TYPE_AUDIO ? SAudioEncodingFailed : SVideoEncodingFailed;
    int ret = ff::avcodec_send_frame(enc, frame);
    if (ret < 0 && ret != AVERROR_EOF)
        RaiseError(LoadResString(failed));
    TPacketPtr packet(ff::av_packet_alloc());
    for (;;) {
        ret = ff::avcodec_receive_packet(enc, packet.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            break;
        if (ret < 0)
            RaiseError(LoadResString(failed));
        if (enc->codec_type == AVMEDIA_TYPE_VIDEO)
            FVideoBytes += packet->size;
        else
            FAudioBytes += packet->size;
        noteEncodedPacket(ost, packet.get(), ost.FrameNumber + (frame ? 1 : 0));
        ff::av_packet_rescale_ts(packet.get(), enc->time_base, ost.Stream->time_base);
        packet->stream_index = ost.Index;
        if (FJoinMode && packet->dts != AV_NOPTS_VALUE) {
            // A fresh encoder of a later group may start its packets a
            // little before the last one of the group before (its delay).
            if (ost.LastWrittenDts != AV_NOPTS_VALUE && packet->dts <= ost.LastWrittenDts) {
                packet->dts = ost.LastWrittenDts + 1;
                if (packet->pts != AV_NOPTS_VALUE && packet->pts < packet->dts)
                    packet->pts = packet->dts;
            }
            ost.LastWrittenDts = packet->dts;
        }
        WritePacket(ost, packet.get());
    }
}
