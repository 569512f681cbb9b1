// The packet loop of a conversion: choosing the input, time stamps and
// discontinuities, decoding or copying, writing, draining and the trailer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <thread>

#include "engine/AVCodecStubs.h"
#include "engine/AVFilterStubs.h"
#include "engine/AVFormatStubs.h"
#include "engine/AVUtilStubs.h"
#include "engine/FFRecordingsLength.h"
#include "engine/FFTranscodeCut.h"
#include "engine/FFmpeg.h"
#include "engine/MyUtils.h"
#include "engine/SwResampleStubs.h"

using namespace FFTaskConsts;

namespace {

// Where the output stream is, in microseconds.
int64_t outputTime(const TTargetStream& ost)
{
    if (ost.EncodingNeeded)
        return ff::av_rescale_q(ost.OutputClock, ost.Encoder->time_base, AV_TIME_BASE_Q);
    if (ost.LastWrittenDts == AV_NOPTS_VALUE)
        return 0;
    return ff::av_rescale_q(ost.LastWrittenDts, ost.Stream->time_base, AV_TIME_BASE_Q);
}

// Whether the input's index, read from its header, places a packet beyond
// the end of the file: the file was cut after its header was written.
bool indexPastEnd(AVFormatContext* ic, int64_t size)
{
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        AVStream* st = ic->streams[i];
        const int count = ff::avformat_index_get_entries_count(st);
        if (count <= 0)
            continue;
        const AVIndexEntry* last = ff::avformat_index_get_entry(st, count - 1);
        if (last && last->pos + last->size > size)
            return true;
    }
    return false;
}

// The input's bytes for the container peeks.
TCutReadAt bytesOf(AVIOContext* pb)
{
    return [pb](int64_t pos, uint8_t* data, int count) {
        return ff::avio_seek(pb, pos, SEEK_SET) == pos && ff::avio_read(pb, data, count) == count;
    };
}

// The size of the input's file; 0 where it is unknown (the input cannot
// seek).
int64_t fileSizeOf(const AVFormatContext* ic)
{
    return ic->pb ? std::max<int64_t>(0, ff::avio_size(ic->pb)) : 0;
}

// Whether what the container says of itself places data past the file's
// end: the demuxers end such a file quietly.
bool endsCutShort(AVFormatContext* ic)
{
    const int64_t size = fileSizeOf(ic);
    if (size <= 0)
        return false;
    if (indexPastEnd(ic, size))
        return true;
    return containerPastEnd(ic->iformat->name, bytesOf(ic->pb), size);
}

}  // namespace

void TCustomFFmpeg::Transcode()
{
    // What each file holds as the conversion begins: one that holds less when
    // its reading ends was emptied or cut while it was read, wherever that
    // left its container's last packet.
    for (TSourceFile& input : FSourceFiles)
        input.SizeAtStart = input.Recipe ? std::max<int64_t>(0, FileSizeByName(input.FileName))
                            : input.Context ? fileSizeOf(input.Context.get())
                                            : 0;
    FLastErrorText.clear();
    FLastInputError.clear();
    const int ret = PrepareConversion();
    if (ret < 0)
        RaiseError(FLastErrorText.isEmpty() ? ErrorText(LoadResString(STranscodeInitError), ret) : FLastErrorText);
    if (FTotalDuration < 0)
        FTotalDuration = FLongestInputDuration;

    const int64_t timerStart = ff::av_gettime_relative();
    FPausedTime = 0;
    int64_t lastReport = timerStart;
    std::vector<bool> noPacket(FSourceFiles.size(), false);
    TPacketPtr packet(ff::av_packet_alloc());

    while (!FAbort.load()) {
        if (!PassPauseGate())
            break;
        double bestOutput = 1e100;
        int64_t bestInput = INT64_MAX;
        int file = -1;
        for (TTargetStream& ost : FTargetStreams) {
            if (ost.PastRecordingTime || ost.Source < 0)
                continue;
            const TSourceStream& ist = FSourceStreams[size_t(ost.Source)];
            if (noPacket[size_t(ist.FileIndex)])
                continue;
            const TTargetFile& of = FTargetFiles[size_t(ost.FileIndex)];
            AVIOContext* pb = of.Context->pb;
            if (pb && of.LimitFileSize != INT64_MAX && ff::avio_seek(pb, 0, SEEK_CUR) >= of.LimitFileSize)
                continue;
            const double out = double(outputTime(ost)) / 1000000.0;
            if (!FSourceFiles[size_t(ist.FileIndex)].EndReached) {
                if (ist.Time < bestInput) {
                    bestInput = ist.Time;
                    if (FSettings.InputSync)
                        file = ist.FileIndex;
                }
                if (out < bestOutput) {
                    bestOutput = out;
                    if (!FSettings.InputSync)
                        file = ist.FileIndex;
                }
            }
            if (ost.FrameNumber >= ost.MaxFrames)
                for (TTargetStream& other : FTargetStreams)
                    if (other.FileIndex == ost.FileIndex)
                        other.PastRecordingTime = true;
        }
        if (file < 0) {
            bool waiting = false;
            for (bool b : noPacket)
                waiting = waiting || b;
            if (!waiting)
                break;
            std::fill(noPacket.begin(), noPacket.end(), false);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }

        TSourceFile& input = FSourceFiles[size_t(file)];
        if (input.Recipe || input.OpenedBy)
            openWaitingInput(input);
        AVFormatContext* ic = input.Context.get();
        if (input.Rewind)
            rewindInput(input);
        setReadMark();
        const int r = ff::av_read_frame(ic, packet.get());
        if (r == AVERROR(EAGAIN)) {
            noPacket[size_t(file)] = true;
            continue;
        }
        if (r < 0) {
            input.EndReached = true;
            if (r != AVERROR_EOF && !FAbort.load()) {
                input.Damaged = input.Cut = true;
                const String text = ErrorText(input.FileName, r);
                if (FSettings.ExitOnError)
                    RaiseError(text);
                logText(llError, text);
                FLastInputError = text;
            }
            // Demuxers end a cut file quietly: its last packet came short,
            // its index or its container names data past the file's end, or
            // the file shrank under its reading.
            if ((ic->pb && ic->pb->error) || input.LastPacketCorrupt ||
                (!FAbort.load() && (fileSizeOf(ic) < input.SizeAtStart || endsCutShort(ic))))
                input.Damaged = input.Cut = true;
            input.StatedLength = statedLength(input);
            if (FJoinMode) {
                // Only the current group's input is read: its end is the
                // group's end, and the last group's end is the output's.
                if (file != FJoinGroup || FJoinGroup + 1 >= FJoinGroupCount)
                    break;
                switchJoinGroup();
                continue;
            }
            if (FSettings.Shortest)
                break;
            continue;
        }
        std::fill(noPacket.begin(), noPacket.end(), false);
        input.LastPacketCorrupt = packet->flags & AV_PKT_FLAG_CORRUPT;
        if (FSettings.PacketDump)
            ff::av_log(nullptr, AV_LOG_DEBUG, "packet stream %d size %d\n", packet->stream_index, packet->size);
        if (packet->stream_index >= input.StreamCount ||
            FSourceStreams[size_t(input.FirstStream + packet->stream_index)].Discard) {
            ff::av_packet_unref(packet.get());
            continue;
        }
        const int sourceIndex = input.FirstStream + packet->stream_index;
        TSourceStream& ist = FSourceStreams[size_t(sourceIndex)];
        if (input.LastPacketCorrupt)
            input.Damaged = true;
        const AVRational tb = ist.Stream->time_base;
        const int64_t offset = ff::av_rescale_q(input.TSOffset + placeOnTimeline(input, packet.get()), AV_TIME_BASE_Q, tb);
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts = std::llround(double(packet->dts + offset) * ist.TSScale);
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts = std::llround(double(packet->pts + offset) * ist.TSScale);

        if (FJoinMode) {
            const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (at != AV_NOPTS_VALUE) {
                const int64_t end = ff::av_rescale_q(at + std::max<int64_t>(0, packet->duration), tb, AV_TIME_BASE_Q);
                input.JoinEnd = input.JoinEnd == AV_NOPTS_VALUE ? end : std::max(input.JoinEnd, end);
                if (ist.Stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                    input.PicturesEnd =
                        input.PicturesEnd == AV_NOPTS_VALUE ? end : std::max(input.PicturesEnd, end);
            }
        }
        const int processed = ProcessPacket(sourceIndex, packet.get());
        // Silence keeps up with the pictures of an input without sound.
        if (FJoinSilence)
            keepJoinSilence(ist.Time);
        if (ist.NextTime != AV_NOPTS_VALUE)
            input.ReadTo = input.ReadTo == AV_NOPTS_VALUE ? ist.NextTime : std::max(input.ReadTo, ist.NextTime);
        if (processed < 0) {
            ff::av_packet_unref(packet.get());
            reportDecodeError(sourceIndex);
            continue;
        }
        ff::av_packet_unref(packet.get());
        const int64_t now = ff::av_gettime_relative();
        if (now - lastReport >= FProgressInterval) {
            lastReport = now;
            followJoinTotal();
            ReportProgress(now, timerStart, false, file);
        }
    }

    for (size_t i = 0; i < FSourceStreams.size(); ++i)
        if (FSourceStreams[i].DecoderContext && ProcessPacket(int(i), nullptr) < 0)
            reportDecodeError(int(i));
    if (FJoinSilence && !FAbort.load())
        keepJoinSilence(INT64_MAX);
    DrainEncoders();
    for (TTargetFile& of : FTargetFiles) {
        if (!of.HeaderWritten)
            continue;
        setWriteMark();
        const int r = ff::av_write_trailer(of.Context.get());
        of.HeaderWritten = false;
        if (r < 0)
            RaiseError(ErrorText(String::fromLatin1("av_write_trailer()"), r));
    }
    WarnShortInputs();
    ReportProgress(ff::av_gettime_relative(), timerStart, true, -1);
    // A run that wrote none of its pictures or sound did not convert
    // anything, whatever its reading ended on: it fails, with why.
    const bool media = std::any_of(FTargetStreams.begin(), FTargetStreams.end(), [](const TTargetStream& ost) {
        const AVMediaType type = ost.Stream->codecpar->codec_type;
        return type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO;
    });
    if (!FAbort.load() && media && FVideoBytes + FAudioBytes == 0)
        RaiseError(LoadResStringFmt(SNothingWritten, {FLastInputError.isEmpty() ? LoadResString(SOutputEmpty)
                                                                                : FLastInputError}));
    FFinished = !FAbort.load();
}

int64_t TCustomFFmpeg::placeOnTimeline(TSourceFile& input, AVPacket* packet)
{
    const AVFormatContext* ic = input.Context.get();
    if (FSettings.CopyTS || !(ic->iformat->flags & AVFMT_TS_DISCONT))
        return 0;
    if (!input.Timeline) {
        input.Timeline.emplace(int64_t(double(FSettings.DtsDeltaThreshold) * 1000000.0));
        for (int i = 0; i < input.StreamCount; ++i) {
            const AVStream* st = ic->streams[i];
            const AVMediaType type = st->codecpar->codec_type;
            if ((type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
                input.Timeline->AddStream(i, TimelineStreamOf(st));
        }
    }
    const int index = packet->stream_index;
    if (packet->dts == AV_NOPTS_VALUE && packet->pts == AV_NOPTS_VALUE)
        return input.Timeline->ShiftOf(index);
    const TTimelinePacket read = TimelinePacketOf(ic->streams[index], packet);
    TTimelinePacket placed = read;
    const int64_t shift = input.Timeline->Place(placed);
    // A damaged time is the other one.
    if (packet->dts != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE && placed.DecodeAt != read.DecodeAt)
        packet->dts = packet->pts;
    else if (packet->dts != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE && placed.ShowAt != read.ShowAt)
        packet->pts = packet->dts;
    if (shift != input.TimelineShift) {
        logText(llDebug, LoadResStringFmt(STimestampDiscontinuity, {input.TimelineShift - shift, input.TSOffset + shift}));
        input.TimelineShift = shift;
    }
    return shift;
}

void TCustomFFmpeg::reportDecodeError(int sourceIndex)
{
    const TSourceStream& ist = FSourceStreams[size_t(sourceIndex)];
    FSourceFiles[size_t(ist.FileIndex)].Damaged = true;
    const String text = LoadResStringFmt(SErrorWhileDecoding, {ist.FileIndex, ist.Stream->index,
                                                              MediaTypeName(ist.Stream->codecpar->codec_type)});
    if (FSettings.ExitOnError)
        RaiseError(text);
    logText(llError, text);
    FLastInputError = text;
}

namespace {

String clockText(int64_t us)
{
    const int64_t secs = us / 1000000;
    return String::asprintf("%02d:%02d:%02d.%02d", int(secs / 3600), int((secs / 60) % 60), int(secs % 60),
                            int((us % 1000000) / 10000));
}

}  // namespace

// The length the input's header states for the streams the conversion
// reads, µs from where the reading began; -1 where it states none (a
// length the libraries measured from the time stamps or guessed from the
// size).
int64_t TCustomFFmpeg::statedLength(const TSourceFile& input) const
{
    const AVFormatContext* ic = input.Context.get();
    if (!ic || ic->duration_estimation_method != AVFMT_DURATION_FROM_STREAM)
        return -1;
    // An MP4's sample table counts the pictures its edit list leaves out
    // too; its track lengths are the edited ones, and an MP4 cut after its
    // header keeps them.
    const bool countsEdited = std::string_view(ic->iformat->name).starts_with("mov,");
    // An MP4 written in fragments indexes each in its own header: its
    // track lengths are only as long as the fragments read.
    const int64_t size = countsEdited ? fileSizeOf(ic) : 0;
    if (size > 0 && mp4InFragments(bytesOf(ic->pb), size))
        return -1;
    int64_t end = AV_NOPTS_VALUE;
    bool allRead = true;
    for (int i = 0; i < input.StreamCount; ++i) {
        const TSourceStream& ist = FSourceStreams[size_t(input.FirstStream + i)];
        const AVStream* st = ist.Stream;
        if (st->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        if (ist.Discard) {
            allRead = false;
            continue;
        }
        int64_t length = st->duration == AV_NOPTS_VALUE ? AV_NOPTS_VALUE
                                                        : ff::av_rescale_q(st->duration, st->time_base, AV_TIME_BASE_Q);
        // The pictures the header counts: a file whose index is lost gets
        // its length from what is left of it, the count stays.
        const AVRational rate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && st->nb_frames > 0 && rate.num > 0 && rate.den > 0 &&
            !countsEdited)
            length = std::max(length, ff::av_rescale_q(st->nb_frames, AVRational{rate.den, rate.num}, AV_TIME_BASE_Q));
        if (length == AV_NOPTS_VALUE)
            continue;
        const int64_t start = st->start_time != AV_NOPTS_VALUE
                                  ? ff::av_rescale_q(st->start_time, st->time_base, AV_TIME_BASE_Q)
                                  : (ic->start_time != AV_NOPTS_VALUE ? ic->start_time : 0);
        end = end == AV_NOPTS_VALUE ? start + length : std::max(end, start + length);
    }
    // A container that states only its whole length counts it from its
    // clock's zero, where its time stamps count from too. That length is
    // its longest stream's: it says nothing of the streams read when one
    // is left out (sound that outlasts the pictures, converted without it).
    if (end == AV_NOPTS_VALUE && ic->duration != AV_NOPTS_VALUE && allRead)
        end = ic->duration;
    // On the conversion's clock, from where the reading began.
    return end == AV_NOPTS_VALUE ? -1 : std::max<int64_t>(0, end + input.ClockShift - input.ReadStart);
}

// A recording cut short or a download stopped half-way converts as far as
// it can be read; the user is told when the file is cut (its reading broke
// off, its last packet came short, its container names data past its end,
// or it shrank while it was read), and when less was read than its header
// states by more than a second. Reading more than the header states is no
// sign of a cut: files joined end to end state the first one's length.
void TCustomFFmpeg::WarnShortInputs()
{
    if (FAbort.load())
        return;
    for (const TSourceFile& input : FSourceFiles) {
        if (!input.EndReached || input.ReadTo == AV_NOPTS_VALUE)
            continue;
        // Both measured from where the reading began, not from the zero of
        // a clock that starts late.
        const int64_t converted = std::max<int64_t>(0, input.ReadTo - input.ReadStart);
        const int64_t stated = input.StatedLength;
        const int64_t missing = stated - converted;
        if (!(input.Cut || (stated >= 0 && missing > 1000000)))
            continue;
        if (stated >= 0 && missing > 0)
            logText(llWarning, LoadResStringFmt(SInputEndedEarly, {input.FileName, clockText(converted),
                                                                   clockText(stated)}));
        else
            logText(llWarning, LoadResStringFmt(SInputCutShort, {input.FileName, clockText(converted)}));
        if (FInputEndedAt < 0) {
            FInputEndedAt = converted;
            FInputStatedLength = stated >= 0 && missing > 0 ? stated : -1;
        }
    }
}

int TCustomFFmpeg::ProcessPacket(int sourceIndex, const AVPacket* packet)
{
    TSourceStream& ist = FSourceStreams[size_t(sourceIndex)];
    const AVStream* st = ist.Stream;
    const AVCodecParameters* par = st->codecpar;
    if (ist.NextTime == AV_NOPTS_VALUE)
        ist.NextTime = ist.Time;
    if (packet && packet->dts != AV_NOPTS_VALUE) {
        const int64_t dts = ff::av_rescale_q(packet->dts, st->time_base, AV_TIME_BASE_Q);
        if (par->codec_type != AVMEDIA_TYPE_VIDEO || !ist.DecodingNeeded)
            ist.Time = ist.NextTime = dts;
    }

    if (ist.DecodingNeeded) {
        if (ist.Flushed)
            return 0;
        int ret = -1;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO)
            ret = DecodeVideo(sourceIndex, packet);
        else if (par->codec_type == AVMEDIA_TYPE_AUDIO)
            ret = DecodeAudio(sourceIndex, packet);
        if (!packet)
            ist.Flushed = true;
        if (ret < 0)
            return ret;
    } else if (packet) {
        WaitRateEmulation(sourceIndex);
        ist.Time = ist.NextTime;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO && par->sample_rate > 0) {
            ist.NextTime += int64_t(1000000) * par->frame_size / par->sample_rate;
        } else if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (packet->duration > 0) {
                ist.NextTime += ff::av_rescale_q(packet->duration, st->time_base, AV_TIME_BASE_Q);
            } else {
                const AVRational rate = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
                if (rate.num && rate.den)
                    ist.NextTime += ff::av_rescale_q(1, AVRational{rate.den, rate.num}, AV_TIME_BASE_Q);
            }
        }
    }
    if (packet)
        for (TTargetStream& ost : FTargetStreams)
            if (!ost.EncodingNeeded && StreamWantsPacket(sourceIndex, ost))
                CopyPacket(sourceIndex, ost, packet);
    return 0;
}

bool TCustomFFmpeg::PassPauseGate()
{
    if (!FPauseGate.Paused())
        return FPauseGate.WaitWhilePaused(FAbort);
    const int64_t held = ff::av_gettime_relative();
    const bool go = FPauseGate.WaitWhilePaused(FAbort);
    FPausedTime += ff::av_gettime_relative() - held;
    return go;
}

bool TCustomFFmpeg::StreamWantsPacket(int sourceIndex, TTargetStream& ost)
{
    if (ost.Source != sourceIndex)
        return false;
    const TSourceStream& ist = FSourceStreams[size_t(sourceIndex)];
    const TTargetFile& of = FTargetFiles[size_t(ost.FileIndex)];
    if (of.StartTime && ist.Time < of.StartTime)
        return false;
    if (of.RecordingTime != INT64_MAX && ist.Time >= of.RecordingTime + of.StartTime) {
        ost.PastRecordingTime = true;
        return false;
    }
    return true;
}

void TCustomFFmpeg::CopyPacket(int sourceIndex, TTargetStream& ost, const AVPacket* packet)
{
    const TSourceStream& ist = FSourceStreams[size_t(sourceIndex)];
    const TTargetFile& of = FTargetFiles[size_t(ost.FileIndex)];
    const AVRational itb = ist.Stream->time_base;
    const AVRational otb = ost.Stream->time_base;
    const int64_t startOffset = ff::av_rescale_q(of.StartTime, AV_TIME_BASE_Q, otb);
    if (ost.FrameNumber == 0 && !(packet->flags & AV_PKT_FLAG_KEY) && !ost.CopyInitialNonKeyframes)
        return;
    const AVMediaType type = ist.Stream->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_AUDIO)
        FAudioBytes += packet->size;
    else if (type == AVMEDIA_TYPE_VIDEO) {
        FVideoBytes += packet->size;
        ++ost.OutputClock;
    }
    TPacketPtr out(ff::av_packet_alloc());
    if (!out || ff::av_packet_ref(out.get(), packet) < 0)
        RaiseError(ErrorCodeText(AVERROR(ENOMEM)));
    out->stream_index = ost.Index;
    out->pts = packet->pts != AV_NOPTS_VALUE ? ff::av_rescale_q(packet->pts, itb, otb) - startOffset : AV_NOPTS_VALUE;
    out->dts = (packet->dts == AV_NOPTS_VALUE ? ff::av_rescale_q(ist.Time, AV_TIME_BASE_Q, otb)
                                              : ff::av_rescale_q(packet->dts, itb, otb)) -
               startOffset;
    out->duration = ff::av_rescale_q(packet->duration, itb, otb);
    if (ost.LastWrittenDts != AV_NOPTS_VALUE && ost.LastWrittenDts >= out->dts)
        out->dts = ost.LastWrittenDts + 1;
    if (out->pts != AV_NOPTS_VALUE && out->pts < out->dts)
        out->pts = out->dts;
    ost.LastWrittenDts = out->dts;
    WritePacket(ost, out.get());
    ++ost.FrameNumber;
}

void TCustomFFmpeg::WaitRateEmulation(int sourceIndex)
{
    const TSourceStream& ist = FSourceStreams[size_t(sourceIndex)];
    if (!FSourceFiles[size_t(ist.FileIndex)].RateEmu)
        return;
    const int64_t elapsed = ff::av_gettime_relative() - ist.Start;
    if (elapsed + 1000 < ist.Time)
        std::this_thread::sleep_for(std::chrono::milliseconds((ist.Time - elapsed) / 1000));
}

void TCustomFFmpeg::DrainEncoders()
{
    for (TTargetStream& ost : FTargetStreams) {
        if (ost.Drained)
            continue;
        ost.Drained = true;
        if (ost.EncodingNeeded && ost.Opened && ost.Encoder->codec_type == AVMEDIA_TYPE_VIDEO)
            encodeFrame(ost, nullptr);
        else if (ost.EncodingNeeded && ost.Opened && ost.Encoder->codec_type == AVMEDIA_TYPE_AUDIO)
            DrainAudio(ost);
    }
}

// The muxers refuse a DTS that does not increase: a DTS after its PTS is
// replaced by a guess, and one that goes back (joined recordings, files cut
// and re-muxed) is raised to the last one plus one, so that the whole input
// is converted, with the same timestamps as the command-line tool writes.
void TCustomFFmpeg::FixMuxTimestamps(TTargetStream& ost, AVFormatContext* oc, AVPacket* packet)
{
    if (oc->oformat->flags & AVFMT_NOTIMESTAMPS)
        return;
    if (packet->dts != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE && packet->dts > packet->pts) {
        logText(llWarning, LoadResStringFmt(SInvalidDts, {packet->dts, packet->pts, ost.FileIndex, ost.Stream->index}));
        // The middle one of the two and the last DTS plus one.
        const int64_t next = ost.LastMuxDts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : ost.LastMuxDts + 1;
        const int64_t low = std::min(packet->pts, packet->dts), high = std::max(packet->pts, packet->dts);
        packet->pts = packet->dts = std::clamp(next, low, high);
    }
    const AVMediaType type = ost.Stream->codecpar->codec_type;
    if ((type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_SUBTITLE) &&
        packet->dts != AV_NOPTS_VALUE && ost.LastMuxDts != AV_NOPTS_VALUE) {
        const int64_t least = ost.LastMuxDts + ((oc->oformat->flags & AVFMT_TS_NONSTRICT) ? 0 : 1);
        if (packet->dts < least) {
            const String text = LoadResStringFmt(SNonMonotonousDts, {ost.FileIndex, ost.Stream->index, ost.LastMuxDts,
                                                                     packet->dts, least});
            if (FSettings.ExitOnError)
                RaiseError(text);
            // A step back of a tick or two in audio is rounding, not news.
            logText(least - packet->dts > 2 || type == AVMEDIA_TYPE_VIDEO ? llWarning : llDebug, text);
            if (packet->pts != AV_NOPTS_VALUE && packet->pts >= packet->dts)
                packet->pts = std::max(packet->pts, least);
            packet->dts = least;
        }
    }
    ost.LastMuxDts = packet->dts;
}

void TCustomFFmpeg::WritePacket(TTargetStream& ost, AVPacket* packet)
{
    AVFormatContext* oc = FTargetFiles[size_t(ost.FileIndex)].Context.get();
    auto write = [&](AVPacket* p) {
        FixMuxTimestamps(ost, oc, p);
        setWriteMark();
        const int ret = ff::av_interleaved_write_frame(oc, p);
        if (ret < 0)
            RaiseError(ErrorText(LoadResString(SWriteFrame), ret));
    };
    if (ost.BitstreamFilters.empty()) {
        write(packet);
        return;
    }
    // Each filter may turn one packet into none or several.
    std::vector<TPacketPtr> queue;
    queue.emplace_back(ff::av_packet_alloc());
    ff::av_packet_move_ref(queue.back().get(), packet);
    for (TBSFPtr& bsf : ost.BitstreamFilters) {
        std::vector<TPacketPtr> next;
        for (TPacketPtr& p : queue) {
            int ret = ff::av_bsf_send_packet(bsf.get(), p.get());
            while (ret >= 0) {
                TPacketPtr out(ff::av_packet_alloc());
                ret = ff::av_bsf_receive_packet(bsf.get(), out.get());
                if (ret >= 0)
                    next.push_back(std::move(out));
            }
            if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) {
                const String text = ErrorText(
                    LoadResStringFmt(SBsfFailed, {bsf->filter->name, ost.Index,
                                                  ost.Codec ? String::fromLatin1(ost.Codec->name)
                                                            : String::fromLatin1("copy")}),
                    ret);
                if (FSettings.ExitOnError)
                    RaiseError(text);
                logText(llError, text);
            }
        }
        queue = std::move(next);
    }
    for (TPacketPtr& p : queue)
        write(p.get());
}

namespace {

// Whether every entry of a is in b with the same value.
bool entriesWithin(const AVDictionary* a, const AVDictionary* b)
{
    const AVDictionaryEntry* e = nullptr;
    while ((e = ff::av_dict_get(a, "", e, AV_DICT_IGNORE_SUFFIX))) {
        const AVDictionaryEntry* other = ff::av_dict_get(b, e->key, nullptr, AV_DICT_MATCH_CASE);
        if (!other || std::strcmp(other->value, e->value) != 0)
            return false;
    }
    return true;
}

}  // namespace

// Whether a decoder opened for one stream decodes another just as a fresh
// one would: the same decoder, options, time base and parameters.
bool TCustomFFmpeg::sameDecoding(const TSourceStream& a, const TSourceStream& b)
{
    const AVCodecParameters* p = a.Stream->codecpar;
    const AVCodecParameters* q = b.Stream->codecpar;
    return a.Decoder == b.Decoder && p->codec_id == q->codec_id && p->codec_tag == q->codec_tag &&
           p->format == q->format && p->width == q->width && p->height == q->height &&
           p->sample_rate == q->sample_rate && !ff::av_channel_layout_compare(&p->ch_layout, &q->ch_layout) &&
           p->profile == q->profile && p->level == q->level && p->bits_per_coded_sample == q->bits_per_coded_sample &&
           p->block_align == q->block_align && p->extradata_size == q->extradata_size &&
           (p->extradata_size == 0 || std::memcmp(p->extradata, q->extradata, size_t(p->extradata_size)) == 0) &&
           a.Stream->time_base.num == b.Stream->time_base.num && a.Stream->time_base.den == b.Stream->time_base.den &&
           entriesWithin(a.Options.get(), b.Options.get()) && entriesWithin(b.Options.get(), a.Options.get());
}

int64_t TCustomFFmpeg::joinLength(const TSourceFile& input) const
{
    // As long as the container says, as a list of files played one after
    // another lasts; a cut file or one that does not say lasts as far as
    // its packets reach. One whose pictures reach further than it said when
    // it was added lasts until they end: one still being written then,
    // recordings joined end to end whose container states the first one's
    // length, or one replaced by a longer one. The next input starts after
    // them, or its first pictures would fall on this one's and be dropped.
    // (Its sound may end a little past what its container says, as the
    // list of files played one after another leaves it.)
    const auto since = [&input](int64_t end) {
        return end == AV_NOPTS_VALUE ? 0 : std::max<int64_t>(0, end - input.JoinStart);
    };
    if (input.Duration > 0 && !input.Cut)
        return std::max(input.Duration, since(input.PicturesEnd));
    return since(input.JoinEnd);
}

void TCustomFFmpeg::followJoinTotal()
{
    if (!FJoinMode || FJoinGroupCount <= 0 || FTotalDuration.load() < 0)
        return;
    const size_t group = size_t(FJoinGroup.load());
    const TSourceFile& current = FSourceFiles[group];
    int64_t total = current.JoinStart + std::max(current.Duration, joinLength(current));
    for (size_t i = group + 1; i < FSourceFiles.size(); ++i)
        total += std::max<int64_t>(0, FSourceFiles[i].Duration);
    total = std::min(total, FJoinRecordingTime);
    if (total > 0)
        FTotalDuration = total;
}

void TCustomFFmpeg::openInputDecoders(const TSourceFile& input)
{
    for (int i = 0; i < input.StreamCount; ++i) {
        String error;
        if (OpenInputDecoder(input.FirstStream + i, error) < 0)
            RaiseError(error);
    }
}

void TCustomFFmpeg::switchJoinGroup()
{
    const int group = FJoinGroup;
    const int next = group + 1;
    TSourceFile& ended = FSourceFiles[size_t(group)];
    // A graph going on into the next group is not ended at the seam: the
    // next input makes one just like it, and its buffers serve again
    // instead of being made anew for every input of a long list. Any other
    // is ended, and made anew where the next group has a source.
    for (TTargetStream& ost : FTargetStreams) {
        const int source = size_t(next) < ost.JoinSources.size() ? ost.JoinSources[size_t(next)] : -1;
        ost.GraphGoesOn = ost.EncodingNeeded && ost.GraphInput && source >= 0 &&
                          joinGraphInput(source) == *ost.GraphInput;
        if (!ost.GraphGoesOn)
            ost.GraphInput.reset();
    }
    // What the group's decoders and filter graphs still hold goes out; the
    // output goes on, so its last picture waits for the next input's first.
    FJoinSeam = true;
    for (int i = 0; i < ended.StreamCount; ++i) {
        const int source = ended.FirstStream + i;
        if (FSourceStreams[size_t(source)].DecoderContext && !FSourceStreams[size_t(source)].Flushed &&
            ProcessPacket(source, nullptr) < 0)
            reportDecodeError(source);
    }
    FJoinSeam = false;
    // A sound stream this input had no source for is silent to its end.
    if (FJoinSilence)
        keepJoinSilence(INT64_MAX);
    // Then what the encoders hold. The sound of a part frame stays queued
    // for the next group's encoder, which goes on with it without a pause.
    for (TTargetStream& ost : FTargetStreams) {
        if (!ost.EncodingNeeded || !ost.Opened || ost.JoinSources.empty())
            continue;
        if (ost.Encoder->codec_type == AVMEDIA_TYPE_AUDIO)
            DrainAudio(ost, false);
        else if (ost.Encoder->codec_type == AVMEDIA_TYPE_VIDEO)
            encodeFrame(ost, nullptr);
    }
    // The next input's stream goes on with the same decoder where it would
    // open one just like it: what the decoder holds was drained, and its
    // threads and buffers serve again instead of being made anew for every
    // input of a long list.
    for (TTargetStream& ost : FTargetStreams) {
        if (!ost.EncodingNeeded || size_t(next) >= ost.JoinSources.size() || ost.JoinSources[size_t(group)] < 0 ||
            ost.JoinSources[size_t(next)] < 0)
            continue;
        TSourceStream& from = FSourceStreams[size_t(ost.JoinSources[size_t(group)])];
        TSourceStream& to = FSourceStreams[size_t(ost.JoinSources[size_t(next)])];
        const bool goesOn =
            from.DecoderContext && !to.DecoderContext && to.DecodingNeeded && sameDecoding(from, to);
        // Sound from the same decoder goes on through the same resampler,
        // set back to its start as a new one would be: the filter it
        // computed serves again. Any other gets a resampler of its own.
        if (!goesOn || (ost.Resampler && ff::swr_init(ost.Resampler.get()) < 0))
            ost.Resampler.reset();
        if (!goesOn)
            continue;
        ff::avcodec_flush_buffers(from.DecoderContext.get());
        to.DecoderContext = std::move(from.DecoderContext);
    }
    // An input that is no longer read keeps no decoder, threads or pictures.
    // Its demuxer's parsers stay: freed here, their pages go back to the
    // system, and the next input's parsers, made on its first packet, would
    // touch fresh ones at every input of a long list.
    for (int i = 0; i < ended.StreamCount; ++i) {
        TSourceStream& ist = FSourceStreams[size_t(ended.FirstStream + i)];
        ist.DecoderContext.reset();
        ist.DecodedFrame.reset();
        ist.FilteredFrame.reset();
    }
    // Nor its demuxer and buffers, which a long list would otherwise pile
    // up: what it described stays for what is told of it at the end.
    keepDescriptionOnly(ended);

    // The next input starts where this one ends.
    TSourceFile& following = FSourceFiles[size_t(next)];
    following.JoinStart = ended.JoinStart + joinLength(ended);
    following.TSOffset += following.JoinStart;
    // What is read of it is measured from where its reading begins, on the
    // output's clock as its time stamps now are.
    following.ClockShift += following.JoinStart;
    following.ReadStart += following.JoinStart;
    openInputDecoders(following);

    FJoinSilence = false;
    for (TTargetStream& ost : FTargetStreams) {
        if (size_t(next) >= ost.JoinSources.size())
            continue;
        ost.Source = ost.SyncSource = ost.JoinSources[size_t(next)];
        ost.Drained = false;
        if (!ost.EncodingNeeded)
            continue;
        // A fresh encoder like the first group's: the same sizes, formats
        // and rates, whatever the new input has.
        ost.Encoder = CloneEncoderSettings(ost.EncoderTemplate.get(), ost.Codec);
        if (!ost.Encoder)
            RaiseError(ErrorCodeText(AVERROR(ENOMEM)));
        ost.Opened = false;
        AVCodecContext* enc = ost.Encoder.get();
        if (ost.Source < 0) {
            // Silence is made in the encoder's own format.
            FJoinSilence = true;
            ost.Resampler.reset();
            ost.AudioResample = false;
            if (openEncoder(ost, false) < 0)
                RaiseError(FLastErrorText);
            continue;
        }
        const AVCodecParameters* ipar = FSourceStreams[size_t(ost.Source)].Stream->codecpar;
        if (enc->codec_type == AVMEDIA_TYPE_VIDEO) {
            ost.ResampleWidth = ipar->width;
            ost.ResampleHeight = ipar->height;
            ost.ResamplePixFmt = ipar->format;
            if (ost.GraphGoesOn) {
                ost.GraphGoesOn = false;
            } else {
                ost.FilterChain = ost.JoinFilterChain;
                // The output stream was described when the header was
                // written: the fresh encoder keeps the first group's size
                // and aspect.
                FLastErrorText.clear();
                const int ret = BuildVideoFilterGraph(ost.Source, ost, true);
                if (ret < 0)
                    RaiseError(FLastErrorText.isEmpty()
                                   ? ErrorText(LoadResString(SErrorOpeningFilters), ret)
                                   : LoadResString(SErrorOpeningFiltersColon) + FLastErrorText);
            }
        } else if (enc->codec_type == AVMEDIA_TYPE_AUDIO) {
            ost.ResampleSampleFmt = ipar->format;
            ost.ResampleChannels = ipar->ch_layout.nb_channels;
            ost.ResampleSampleRate = ipar->sample_rate;
            ost.AudioResample = !ost.ChannelMap.empty() ||
                                !(enc->sample_rate == ipar->sample_rate && FSettings.AudioSync <= 1 &&
                                  enc->sample_fmt == ipar->format &&
                                  !ff::av_channel_layout_compare(&enc->ch_layout, &ipar->ch_layout));
        }
        if (openEncoder(ost, false) < 0)
            RaiseError(FLastErrorText);
    }
    FJoinGroup = next;
}

void TCustomFFmpeg::finishTranscode()
{
    // The plug-ins' contexts end with the conversion; their libraries stay.
    if (FVideoHookChain)
        FVideoHookChain->ReleaseHooks();
    FVideoHookCount = 0;
    for (TTargetStream& ost : FTargetStreams) {
        ost.FilterGraph.reset();
        ost.GraphInput.reset();
        ost.GraphGoesOn = false;
        ost.OwnFilters.reset();
        ost.FilterSource = ost.FilterSink = nullptr;
        ost.BitstreamFilters.clear();
        ost.Encoder.reset();
        ost.Opened = false;
        ost.PassLog.reset();
        ost.PassStatsIn.clear();
        ost.SampleQueue.reset();
        ost.QueuedRuns.clear();
        ost.Resampler.reset();
        ost.AudioResample = false;
    }
    FVStatsFile.reset();
    for (TSourceStream& ist : FSourceStreams) {
        ist.DecoderContext.reset();
        ist.DecodedFrame.reset();
        ist.FilteredFrame.reset();
    }
}

void TCustomFFmpeg::keepJoinSilence(int64_t until)
{
    const TSourceFile& input = FSourceFiles[size_t(FJoinGroup.load())];
    until = std::min(until, input.JoinStart + joinLength(input));
    for (TTargetStream& ost : FTargetStreams)
        if (ost.Source < 0 && !ost.JoinSources.empty() && ost.EncodingNeeded && ost.Opened)
            addSilence(ost, until);
}
