// The audio path: decoded samples through the hook and the volume, kept in
// step with their time stamps, converted and framed for every encoder.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/AVCodecStubs.h"
#include "engine/AVUtilStubs.h"
#include "engine/FFmpeg.h"
#include "engine/SwResampleStubs.h"

using namespace FFTaskConsts;

namespace FFAudioConsts {
VORLANE_RESOURCESTRING(SDecoderBadResult, "the decoder \"%s\" return bad result.");
VORLANE_RESOURCESTRING(SVolumeNotSupported, "Audio volume adjustment on sample format %s is not supported.");
VORLANE_RESOURCESTRING(SBufferSizesTooLarge, "Buffer sizes too large in do_audio_out()");
VORLANE_RESOURCESTRING(SOutOfMemoryAudio, "Out of memory in do_audio_out()");
// The arguments are the file and stream index, then the old rate, format and channel count, then
// the new ones; the call in EncodeAudio must keep this order.
VORLANE_RESOURCESTRING(SFrameChanged,
                       "Input stream #%d:%d frame changed from rate:%d fmt:%s ch:%d to rate:%d fmt:%s ch:%d");
VORLANE_RESOURCESTRING(SSwrInitFailed, "swr_init() failed");
VORLANE_RESOURCESTRING(SCannotResample, "Can not resample %d channels @ %d Hz to %d channels @ %d Hz");
VORLANE_RESOURCESTRING(SFifoReallocFailed, "av_fifo_realloc2() failed");
VORLANE_RESOURCESTRING(SDiscarding, "discarding %d audio samples");
VORLANE_RESOURCESTRING(SAddingSilence, "adding %d audio samples of silence");
VORLANE_RESOURCESTRING(SCompensating, "compensating audio timestamp drift:%f compensation:%d in:%d");
}  // namespace FFAudioConsts

using namespace FFAudioConsts;

// The entry point is tested as well as the context, because the pointer can be null when the
// library is not bound. swr_free clears the pointer it is given, which here is only the local
// copy.
void TSwrDeleter::operator()(SwrContext* swr) const
{
    if (swr && ff::swr_free)
        ff::swr_free(&swr);
}

void TAudioFifoDeleter::operator()(AVAudioFifo* fifo) const
{
    if (fifo && ff::av_audio_fifo_free)
        ff::av_audio_fifo_free(fifo);
}

void TFileCloser::operator()(FILE* f) const
{
    if (f)
        std::fclose(f);
}

namespace {

// Scales in fixed point, where a volume of 256 leaves a sample as it is. The bias moves the
// midpoint of unsigned samples to zero first, and adding 128 rounds before the shift. A 16-bit
// 1000 at volume 128 gives 128128 >> 8 = 500. An 8-bit 200 at volume 512 gives 144 + 128 = 272,
// which is held at 255.
template <class T>
void scaleInts(uint8_t* plane, int count, int64_t volume, int64_t bias, int64_t lo, int64_t hi)
{
    T* p = reinterpret_cast<T*>(plane);
    for (int i = 0; i < count; ++i) {
        const int64_t v = ((int64_t(p[i]) - bias) * volume + 128) >> 8;
        p[i] = T(std::clamp(v + bias, lo, hi));
    }
}

// Floating-point samples are not clamped, so a factor above 1 may take them past the nominal
// range.
template <class T>
void scaleFloats(uint8_t* plane, int count, T factor)
{
    T* p = reinterpret_cast<T*>(plane);
    for (int i = 0; i < count; ++i)
        p[i] *= factor;
}

// Planes of a frame, and values per plane.
int planeCount(const AVFrame* frame)
{
    return ff::av_sample_fmt_is_planar(AVSampleFormat(frame->format)) ? frame->ch_layout.nb_channels : 1;
}

// A planar frame has one channel in each plane, a packed one has all channels in a single plane:
// 1024 stereo samples are 1024 values per plane or 2048.
int valuesPerPlane(const AVFrame* frame)
{
    return ff::av_sample_fmt_is_planar(AVSampleFormat(frame->format)) ? frame->nb_samples
                                                                       : frame->nb_samples * frame->ch_layout.nb_channels;
}

bool isUnsigned8(AVSampleFormat f)
{
    return f == AV_SAMPLE_FMT_U8 || f == AV_SAMPLE_FMT_U8P;
}

// Lays count samples of the format out in buffer (grown when too small).
std::vector<uint8_t*> layOut(std::vector<uint8_t>& buffer, AVSampleFormat format, int channels, int count)
{
    const bool planar = ff::av_sample_fmt_is_planar(format);
    const int planes = planar ? channels : 1;
    // For 1000 stereo samples of 16 bits this is 4000 bytes in one packed plane, or 2000 in each
    // of two planar ones.
    const size_t planeBytes =
        size_t(count) * size_t(ff::av_get_bytes_per_sample(format)) * size_t(planar ? 1 : channels);
    // The buffer never shrinks here, and growing it can move it, so pointers from an earlier call
    // on the same buffer must not be used after this. A failed growth throws std::bad_alloc.
    if (buffer.size() < planeBytes * size_t(planes))
        buffer.resize(planeBytes * size_t(planes));
    std::vector<uint8_t*> result(static_cast<size_t>(planes));
    for (int i = 0; i < planes; ++i)
        result[size_t(i)] = buffer.data() + planeBytes * size_t(i);
    return result;
}

}  // namespace

// Changes the samples in place, with 256 as the neutral volume. A format outside the listed ones
// gives false and leaves the samples untouched. The caller supplies the number of values in each
// plane, which for packed data includes all channels.
bool ScaleSamples(uint8_t* const* planes, int planes_, int values, AVSampleFormat format, int volume)
{
    // Returns true so that each case below can hand its result straight back.
    auto each = [&](auto&& scale) {
        for (int i = 0; i < planes_; ++i)
            scale(planes[i]);
        return true;
    };
    switch (format) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_U8P:
        return each([&](uint8_t* p) { scaleInts<uint8_t>(p, values, volume, 128, 0, 255); });
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P:
        return each([&](uint8_t* p) { scaleInts<int16_t>(p, values, volume, 0, INT16_MIN, INT16_MAX); });
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P:
        return each([&](uint8_t* p) { scaleInts<int32_t>(p, values, volume, 0, INT32_MIN, INT32_MAX); });
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP:
        return each([&](uint8_t* p) { scaleFloats<float>(p, values, float(volume) / 256.0f); });
    case AV_SAMPLE_FMT_DBL:
    case AV_SAMPLE_FMT_DBLP:
        return each([&](uint8_t* p) { scaleFloats<double>(p, values, double(volume) / 256.0); });
    default:
        return false;
    }
}

// Sends one packet, then takes every frame the decoder has ready, stamps it, runs it through the
// hook and the volume and passes it to each target stream that wants it. A null packet drains the
// decoder at the end. With a packet, a decoding error returns at once; while draining, drainErrors
// decides whether to go on, and the first error is the result.
int TCustomFFmpeg::DecodeAudio(int sourceIndex, const AVPacket* packet)
{
    TSourceStream& ist = FSourceStreams[size_t(sourceIndex)];
    AVCodecContext* dec = ist.DecoderContext.get();
    // Allocated on first use and kept in the source stream, so later packets reuse the same frame.
    if (!ist.DecodedFrame) {
        ist.DecodedFrame.reset(ff::av_frame_alloc());
        if (!ist.DecodedFrame)
            return AVERROR(ENOMEM);
    }
    AVFrame* frame = ist.DecodedFrame.get();
    // A gap between packets restarts the audio clock from the time stamps.
    if (packet && packet->duration > 0 && ist.PrevPacketPts != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE &&
        packet->pts - ist.PrevPacketPts > packet->duration)
        ist.AudioClockNext = AV_NOPTS_VALUE;
    // A packet without a time stamp stores AV_NOPTS_VALUE, which switches the gap test off for the
    // packet after it.
    if (packet)
        ist.PrevPacketPts = packet->pts;
    int ret = ff::avcodec_send_packet(dec, packet);
    if (ret < 0 && ret != AVERROR_EOF && ret != AVERROR(EAGAIN))
        return ret;
    TDrainErrors drainErrors;
    for (;;) {
        ret = ff::avcodec_receive_frame(dec, frame);
        // Neither code is a failure: the decoder wants more input, or it has been fully drained.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            break;
        if (ret < 0) {
            if (packet || !drainErrors.Take(ret))
                return ret;
            continue;
        }
        if (frame->nb_samples < 1 || frame->sample_rate <= 0)
            RaiseError(SDecoderBadResult, {dec->codec->name});
        // The decoding clock: the packet's time, counted on by the samples
        // of each frame it gives; a frame without a time stamp is at it.
        if (ist.NextTime != AV_NOPTS_VALUE)
            ist.Time = ist.NextTime;
        // Kept apart because ist.Time is replaced below by the frame's own time, while NextTime
        // has to go on from the decoding clock.
        const int64_t decodingClock = ist.Time;
        if (frame->best_effort_timestamp == AV_NOPTS_VALUE) {
            const AVRational sampleBase{1, frame->sample_rate};
            // The clock is turned into whole samples and back, so ist.Time falls on a sample
            // boundary. AudioClockNext is set as well, so that a later frame with a time stamp is
            // compared with the end of this one.
            const int64_t at = ff::av_rescale_q(decodingClock, AV_TIME_BASE_Q, sampleBase);
            ist.AudioClockNext = at + frame->nb_samples;
            ist.Time = ff::av_rescale_q(at, sampleBase, AV_TIME_BASE_Q);
        } else {
            // Containers round audio time stamps (to the millisecond in
            // Matroska): a stamp within its rounding of where the samples
            // before end is taken to be that place, as the tool does, so that
            // the output's audio runs on without jitter.
            const AVRational sampleBase{1, frame->sample_rate};
            // AudioClockNext goes in as the expected position and comes back as the end of this
            // frame. With 1024-sample frames at 48000 Hz stamped 0, 21 and 43 ms, plain conversion
            // gives 0, 1008 and 2064; this gives 0, 1024 and 2048. When AudioClockNext is
            // AV_NOPTS_VALUE, the stamp is converted directly and the count starts again from it.
            const int64_t at = ff::av_rescale_delta(ist.Stream->time_base, frame->best_effort_timestamp, sampleBase,
                                                    frame->nb_samples, &ist.AudioClockNext, sampleBase);
            ist.Time = ff::av_rescale_q(at, sampleBase, AV_TIME_BASE_Q);
        }
        // 1024 samples at 48000 Hz advance the clock by 21333 microseconds, the fraction being
        // dropped.
        ist.NextTime = decodingClock + int64_t(1000000) * frame->nb_samples / frame->sample_rate;

        const AVSampleFormat format = AVSampleFormat(frame->format);
        const int channels = frame->ch_layout.nb_channels;
        const int bytes = ff::av_get_bytes_per_sample(format);
        const int size = frame->nb_samples * channels * bytes;
        // The decoder may still refer to these buffers, for instance to predict later frames, so
        // the frame needs its own copy before the hook or the volume writes to it. When neither is
        // in use, the copy is spared.
        if ((AudioHookAssigned() || FSettings.Volume != 256) && ff::av_frame_make_writable(frame) < 0)
            RaiseError(LoadResString(SOutOfMemoryAudio));
        if (AudioHookAssigned()) {
            // The handler sees one buffer of interleaved samples whatever the
            // decoder's layout; what it changes goes back into the frame.
            if (ff::av_sample_fmt_is_planar(format) && channels > 1) {
                if (FHookBuffer.size() < size_t(size))
                    FHookBuffer.resize(size_t(size));
                // Sample s of channel c goes to byte (s * channels + c) * bytes: in 16-bit stereo,
                // sample 1 of channel 1 lands at byte 6. The loop after the call uses the same
                // formula to put the values back.
                for (int s = 0; s < frame->nb_samples; ++s)
                    for (int c = 0; c < channels; ++c)
                        std::memcpy(&FHookBuffer[size_t((s * channels + c) * bytes)],
                                    frame->extended_data[c] + s * bytes, size_t(bytes));
                CallAudioHook(FHookBuffer.data(), ist.Time, size, frame->sample_rate, channels,
                              ff::av_get_packed_sample_fmt(format));
                for (int s = 0; s < frame->nb_samples; ++s)
                    for (int c = 0; c < channels; ++c)
                        std::memcpy(frame->extended_data[c] + s * bytes,
                                    &FHookBuffer[size_t((s * channels + c) * bytes)], size_t(bytes));
            } else {
                // Packed samples are interleaved already, and a single planar channel looks the
                // same, so the handler works directly on the frame.
                CallAudioHook(frame->extended_data[0], ist.Time, size, frame->sample_rate, channels,
                              ff::av_get_packed_sample_fmt(format));
            }
        }
        // The volume comes after the hook, so the handler sees the samples at their decoded level
        // and its changes are scaled too.
        if (FSettings.Volume != 256 &&
            !ScaleSamples(frame->extended_data, planeCount(frame), valuesPerPlane(frame), format, FSettings.Volume))
            RaiseError(SVolumeNotSupported, {ff::av_get_sample_fmt_name(format)});

        WaitRateEmulation(sourceIndex);
        // EncodeAudio only reads the samples of the frame, so one decoded frame can serve several
        // targets, each with its own format and queue.
        for (TTargetStream& ost : FTargetStreams)
            if (ost.EncodingNeeded && ost.Opened && StreamWantsPacket(sourceIndex, ost))
                EncodeAudio(ost, sourceIndex, frame);
        // Gives up the sample buffers but keeps the frame itself for the next round.
        ff::av_frame_unref(frame);
    }
    return drainErrors.First;
}

// Takes one decoded frame to the encoder's queue: pick the channels, renew the resampler if the
// input changed, cut or pad for synchronisation, convert, queue, then encode what is ready. It
// relies on ist.Time being the time of this very frame, which DecodeAudio sets just before the
// call.
void TCustomFFmpeg::EncodeAudio(TTargetStream& ost, int sourceIndex, AVFrame* frame)
{
    TSourceStream& ist = FSourceStreams[size_t(sourceIndex)];
    AVCodecContext* enc = ost.Encoder.get();
    const TTargetFile& of = FTargetFiles[size_t(ost.FileIndex)];
    const AVSampleFormat ifmt = AVSampleFormat(frame->format);
    const int decoderChannels = frame->ch_layout.nb_channels;
    const int irate = frame->sample_rate;
    const int isize = ff::av_get_bytes_per_sample(ifmt);
    const int och = enc->ch_layout.nb_channels;
    const int orate = enc->sample_rate;
    const bool iplanar = ff::av_sample_fmt_is_planar(ifmt);

    // What goes on: the decoder's channels, or those the channel map picks
    // (in the decoder's format; a channel of -1 is silence).
    int ich = decoderChannels;
    // One pointer for each plane, leading into the frame or into one of the shared buffers. The
    // steps below move or replace these pointers rather than change the frame, so they hold for
    // this call only.
    std::vector<const uint8_t*> in;
    AVChannelLayout mappedLayout{};
    if (ost.ChannelMap.empty()) {
        for (int i = 0; i < (iplanar ? ich : 1); ++i)
            in.push_back(frame->extended_data[i]);
    } else {
        ich = int(ost.ChannelMap.size());
        ff::av_channel_layout_default(&mappedLayout, ich);
        // Unsigned 8-bit samples have their midpoint at 0x80; zero bytes would be the lowest
        // level, not silence.
        const uint8_t silence = isUnsigned8(ifmt) ? 0x80 : 0;
        const size_t planeBytes = size_t(frame->nb_samples) * size_t(isize);
        if (iplanar) {
            if (FChannelMapBuffer.size() < planeBytes)
                FChannelMapBuffer.resize(planeBytes);
            // One silent plane serves all the silent channels. For planar input nothing is copied:
            // a map of 1, 0, -1 on stereo gives the planes of channels 1 and 0 and then this one.
            std::memset(FChannelMapBuffer.data(), silence, planeBytes);
            for (int c : ost.ChannelMap)
                in.push_back(c >= 0 && c < decoderChannels ? frame->extended_data[c] : FChannelMapBuffer.data());
        } else {
            if (FChannelMapBuffer.size() < planeBytes * size_t(ich))
                FChannelMapBuffer.resize(planeBytes * size_t(ich));
            uint8_t* out = FChannelMapBuffer.data();
            // Packed samples have to be rebuilt one by one, because the channels of a sample lie
            // next to each other. In 16-bit stereo, channel 1 of sample 2 is read from byte (2 * 2
            // + 1) * 2 = 10.
            for (int s = 0; s < frame->nb_samples; ++s)
                for (int c : ost.ChannelMap) {
                    if (c >= 0 && c < decoderChannels)
                        std::memcpy(out, frame->extended_data[0] + (size_t(s) * decoderChannels + c) * isize,
                                    size_t(isize));
                    else
                        std::memset(out, silence, size_t(isize));
                    out += isize;
                }
            in.push_back(FChannelMapBuffer.data());
        }
    }
    // Has to describe the channels held in the plane pointers, since the resampler is set up from
    // it.
    AVChannelLayout* inLayout = ost.ChannelMap.empty() ? &frame->ch_layout : &mappedLayout;

    // Once set, the flag stays on for later frames until the check below finds that the formats
    // match again.
    if (och != ich || enc->sample_fmt != ifmt || orate != irate)
        ost.AudioResample = true;
    // Compared with the decoder's own channel count, not the mapped one, because that is what
    // ResampleChannels stores.
    const bool changed = ifmt != ost.ResampleSampleFmt || decoderChannels != ost.ResampleChannels ||
                         irate != ost.ResampleSampleRate;
    if ((ost.AudioResample && !ost.Resampler) || changed) {
        if (changed) {
            const char* oldName = ff::av_get_sample_fmt_name(AVSampleFormat(ost.ResampleSampleFmt));
            logText(llInfo, LoadResStringFmt(SFrameChanged, {ist.FileIndex, ist.Stream->index, ost.ResampleSampleRate,
                                                             oldName ? oldName : "none", ost.ResampleChannels, irate,
                                                             ff::av_get_sample_fmt_name(ifmt), decoderChannels}));
            ost.ResampleSampleFmt = ifmt;
            ost.ResampleChannels = decoderChannels;
            ost.ResampleSampleRate = irate;
            ost.Resampler.reset();
        }
        // Samples that match the encoder can go to the queue as they are. A channel map or an
        // AudioSync above 1 rules this out; the latter needs a resampler for the drift
        // compensation further down.
        if (FSettings.AudioSync <= 1 && ost.ChannelMap.empty() && ost.ResampleSampleFmt == enc->sample_fmt &&
            ost.ResampleChannels == och && ost.ResampleSampleRate == orate) {
            ost.AudioResample = false;
        } else {
            SwrContext* swr = nullptr;
            if (ff::swr_alloc_set_opts2(&swr, &enc->ch_layout, enc->sample_fmt, orate, inLayout, ifmt, irate, 0,
                                        nullptr) >= 0) {
                // Ownership passes before swr_init is tried, so the reset below also frees a
                // context that failed to start.
                ost.Resampler.reset(swr);
                // The defaults are the tool's: only a different value is set,
                // so the samples stay those of the tool's own resampler.
                if (ost.RematrixVolume != 1.0f)
                    ff::av_opt_set_double(swr, "rmvol", ost.RematrixVolume, 0);
                // Forces real resampling even when both rates are equal, which stretching or
                // squeezing the sound depends on.
                if (FSettings.AudioSync > 1)
                    ff::av_opt_set_int(swr, "flags", SWR_FLAG_RESAMPLE, 0);
                if (ff::swr_init(swr) < 0) {
                    logText(llFatal, LoadResString(SSwrInitFailed));
                    ost.Resampler.reset();
                }
            } else {
                ff::swr_free(&swr);
            }
            // Both failures above end here with an empty Resampler: the context could not be set
            // up, or it did not start.
            if (!ost.Resampler)
                RaiseError(SCannotResample, {ich, irate, och, orate});
            ost.AudioResample = true;
        }
    }

    // The input, after cutting or padding for synchronisation.
    const int sampleStride = iplanar ? isize : isize * ich;
    // Counts samples per channel and follows the cutting and padding below, while
    // frame->nb_samples keeps the decoded number.
    int inSamples = frame->nb_samples;

    AVAudioFifo* queue = ost.SampleQueue.get();
    // These samples wait for the encoder and are not yet part of OutputClock, so the comparison
    // below has to add them.
    const int queued = ff::av_audio_fifo_size(queue);
    if (FSettings.AudioSync != 0) {
        const double inputTime = double(ist.Time - of.StartTime) / 1000000.0;
        // The distance, in output samples, from the end of the sound so far to the start of this
        // frame: positive for a gap, negative for an overlap. A frame at 1 s and 48000 Hz, with
        // OutputClock at 46080 and 920 samples queued, gives 1000.
        const double delta = inputTime * orate - double(ost.OutputClock) - queued;
        // The same distance at the input rate, as cutting and padding happen before conversion:
        // 1000 samples at 48000 Hz become 918 at 44100 Hz.
        const int64_t idelta = int64_t(std::trunc(delta * irate / orate));
        // Differences of up to 50 output samples are left alone.
        if (std::fabs(delta) > 50) {
            // At the start of the stream, or beyond the threshold, the sound is cut or padded at
            // once. The threshold is in seconds, so 0.1 at 48000 Hz means 4800 samples. Smaller
            // drift is only spread out, and only with an AudioSync above 1.
            if (ist.AtStart || std::fabs(delta) > double(FSettings.AudioDriftThreshold) * orate) {
                if (idelta < 0) {
                    // At most this whole frame is dropped; if more has to go, the next frame is
                    // measured again.
                    const int skip = int(std::min<int64_t>(-idelta, inSamples));
                    for (const uint8_t*& p : in)
                        p += size_t(skip) * size_t(sampleStride);
                    inSamples -= skip;
                    logText(llVerbose, LoadResStringFmt(SDiscarding, {skip}));
                    // Nothing of the frame is left. AtStart is still set at this point, so a first
                    // frame that is dropped whole lets the next one be corrected at once too.
                    if (inSamples <= 0)
                        return;
                    ist.AtStart = false;
                } else {
                    // Keeps the value within int, with room left for adding the frame's own
                    // samples.
                    if (idelta > INT_MAX / 2)
                        RaiseError(LoadResString(SBufferSizesTooLarge));
                    const int pad = int(idelta);
                    ist.AtStart = false;
                    try {
                        // The silence and the frame's samples are joined in one buffer, so the
                        // conversion sees one unbroken input. Mapped channels lie in
                        // FChannelMapBuffer, a different buffer, so growing this one does not
                        // disturb them before they are copied.
                        std::vector<uint8_t*> planes = layOut(FSilenceBuffer, ifmt, ich, pad + inSamples);
                        const size_t padBytes = size_t(pad) * size_t(sampleStride);
                        for (size_t i = 0; i < planes.size(); ++i) {
                            std::memset(planes[i], isUnsigned8(ifmt) ? 0x80 : 0, padBytes);
                            std::memcpy(planes[i] + padBytes, in[i], size_t(inSamples) * size_t(sampleStride));
                            in[i] = planes[i];
                        }
                    } catch (const std::bad_alloc&) {
                        RaiseError(LoadResString(SOutOfMemoryAudio));
                    }
                    inSamples += pad;
                    logText(llVerbose, LoadResStringFmt(SAddingSilence, {int(idelta)}));
                }
            } else if (FSettings.AudioSync > 1 && ost.Resampler) {
                // AudioSync is the largest correction allowed, in samples: a drift of 1500 with a
                // limit of 1000 gives 1000.
                const int compensation =
                    int(std::clamp<int64_t>(int64_t(std::trunc(delta)), -FSettings.AudioSync, FSettings.AudioSync));
                logText(llVerbose, LoadResStringFmt(SCompensating, {delta, compensation, orate}));
                // The correction is spread over orate output samples, which is one second of
                // sound.
                ff::swr_set_compensation(ost.Resampler.get(), compensation, orate);
            }
        }
    }
    // Without synchronisation the samples keep the times of the frames they
    // came in: the first one written now is at the frame's time.
    int64_t runTime = AV_NOPTS_VALUE;
    // No samples are cut or padded in this mode; the time of the run is carried beside the queue
    // instead.
    if (FSettings.AudioSync == 0) {
        const double inputTime = double(ist.Time - of.StartTime) / 1000000.0;
        if (ost.AudioResample && ost.Resampler) {
            // The resampler holds samples back: the next one it gives is
            // that much earlier than the frame's time (the tool's rounding).
            const int64_t rates = int64_t(irate) * orate;
            // Counted in units of 1 / (irate * orate) seconds, where both rates are whole numbers.
            // The delay has to be read before swr_convert below adds this frame to what is held
            // back.
            const int64_t start = std::llround(inputTime * irate) * orate - ff::swr_get_delay(ost.Resampler.get(), rates);
            // Returns to output samples, rounding halves away from zero. At 44100 to 48000 Hz, a
            // frame at 1 s with 16 input samples held back starts at 47983 rather than 48000.
            runTime = (start >= 0 ? start + irate / 2 : start - irate / 2) / irate;
        } else {
            runTime = std::llround(orate * inputTime);
        }
    }

    int written = inSamples;
    std::vector<const uint8_t*> out = in;
    if (ost.AudioResample) {
        // Room as the tool reserves it, and never less than the resampler can give.
        int64_t room = (int64_t(inSamples) * orate + irate) / irate * 2 + 10000;
        // For 1024 samples from 44100 to 48000 Hz the formula gives 1115 * 2 + 10000 = 12230. The
        // other two values matter when the encoder frame is larger or the resampler has more
        // stored.
        room = std::max<int64_t>({room, enc->frame_size, ff::swr_get_out_samples(ost.Resampler.get(), inSamples)});
        // The room is passed on as an int, and the whole converted block has to stay within that
        // range in bytes too.
        if (room * ff::av_get_bytes_per_sample(enc->sample_fmt) * och > INT_MAX)
            RaiseError(LoadResString(SBufferSizesTooLarge));
        std::vector<uint8_t*> planes;
        try {
            planes = layOut(FAudioBuffer, enc->sample_fmt, och, int(room));
        } catch (const std::bad_alloc&) {
            RaiseError(LoadResString(SOutOfMemoryAudio));
        }
        // The result counts samples per channel and may be less than the room, or zero while the
        // resampler is still filling.
        written = ff::swr_convert(ost.Resampler.get(), planes.data(), int(room), in.data(), inSamples);
        if (written < 0)
            RaiseError(ErrorText(String::fromLatin1("swr_convert()"), written));
        out.assign(planes.begin(), planes.end());
    }
    // The queue grows by itself, so fewer samples written than asked for means that growing it
    // failed. The casts only satisfy the library's signature; writing to the queue reads from
    // these planes.
    if (written > 0 &&
        ff::av_audio_fifo_write(queue, reinterpret_cast<void**>(const_cast<uint8_t**>(out.data())), written) <
            written)
        RaiseError(LoadResString(SFifoReallocFailed));
    // The run has to count exactly the samples just queued, because encodeQueuedAudio uses up runs
    // and samples in step.
    if (written > 0 && runTime != AV_NOPTS_VALUE)
        ost.QueuedRuns.push_back({runTime, written});
    encodeQueuedAudio(ost, false);
}

// Whole frames of the encoder's size leave the queue; an encoder that takes
// any number of samples gets all of them. The last call also sends the rest.
void TCustomFFmpeg::encodeQueuedAudio(TTargetStream& ost, bool last)
{
    AVCodecContext* enc = ost.Encoder.get();
    AVAudioFifo* queue = ost.SampleQueue.get();
    // A frame size below 2 sets no useful limit, so such an encoder is treated like one that
    // declares variable sizes.
    const bool anySize = enc->frame_size < 2 || (enc->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    for (;;) {
        const int available = ff::av_audio_fifo_size(queue);
        int count = anySize ? available : std::min(available, enc->frame_size);
        // A remainder too short for a frame waits for the next call: of 2500 samples at a frame
        // size of 1024, two frames go out and 452 stay. Only the last call lets them through.
        if (count <= 0 || (!anySize && !last && count < enc->frame_size))
            return;
        // A new frame for each round, since the encoder may keep a reference to the one before.
        TFramePtr frame(ff::av_frame_alloc());
        if (!frame)
            RaiseError(LoadResString(SOutOfMemoryAudio));
        frame->nb_samples = count;
        frame->format = enc->sample_fmt;
        frame->sample_rate = enc->sample_rate;
        if (ff::av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout) < 0 ||
            ff::av_frame_get_buffer(frame.get(), 0) < 0)
            RaiseError(LoadResString(SOutOfMemoryAudio));
        if (ff::av_audio_fifo_read(queue, reinterpret_cast<void**>(frame->extended_data), count) < count)
            RaiseError(LoadResString(SAudioEncodingFailed));
        // An encoder frame starts where its first sample came in, as the
        // tool's frames do: a time rounded by the container moves only the
        // frames that begin in that input frame, never by a part of a frame.
        if (!ost.QueuedRuns.empty()) {
            // The front run always begins at the first sample still queued, as the loop below
            // removes used runs and moves a partly used one forward.
            ost.OutputClock = ost.QueuedRuns.front().Time;
            // With runs of 1000 samples at 0 and at 1010, a frame of 1024 starts at 0, uses up the
            // first run and takes 24 from the second, which becomes 976 samples at 1034.
            for (int64_t left = count; left > 0 && !ost.QueuedRuns.empty();) {
                TTargetStream::TQueuedRun& run = ost.QueuedRuns.front();
                if (run.Samples <= left) {
                    left -= run.Samples;
                    ost.QueuedRuns.pop_front();
                } else {
                    run.Time += left;
                    run.Samples -= left;
                    left = 0;
                }
            }
        }
        frame->pts = ost.OutputClock;
        // Without runs this count alone times the next frame; with them it is replaced by the time
        // of the next run.
        ost.OutputClock += count;
        encodeFrame(ost, frame.get());
    }
}

// Ends an audio stream in a fixed order: empty the resampler into the queue, encode the queue,
// then signal the end to the encoder. With last set, a remainder shorter than a frame is encoded
// too.
void TCustomFFmpeg::DrainAudio(TTargetStream& ost, bool last)
{
    AVCodecContext* enc = ost.Encoder.get();
    if (ost.AudioResample && ost.Resampler) {
        // What the resampler still holds back belongs to the end of the stream.
        const int och = enc->ch_layout.nb_channels;
        // Only the size of one round; the loop repeats until the resampler has nothing more to
        // give.
        const int room = std::max(4096, enc->frame_size);
        std::vector<uint8_t*> planes = layOut(FAudioBuffer, enc->sample_fmt, och, room);
        for (;;) {
            // A null input tells the resampler to release its stored samples.
            const int n = ff::swr_convert(ost.Resampler.get(), planes.data(), room, nullptr, 0);
            if (n <= 0)
                break;
            if (ff::av_audio_fifo_write(ost.SampleQueue.get(), reinterpret_cast<void**>(planes.data()), n) < n)
                RaiseError(LoadResString(SFifoReallocFailed));
            // What the resampler held back follows the samples before it.
            if (FSettings.AudioSync == 0) {
                // The tail starts where the last run ends, or at the output clock when no run is
                // left.
                const int64_t at = ost.QueuedRuns.empty()
                                       ? ost.OutputClock
                                       : ost.QueuedRuns.back().Time + ost.QueuedRuns.back().Samples;
                ost.QueuedRuns.push_back({at, n});
            }
        }
    }
    // The short last frame is padded with silence by the codec library when
    // the encoder needs whole frames.
    encodeQueuedAudio(ost, last);
    // A null frame means that no more input follows, so it has to come after the last samples.
    encodeFrame(ost, nullptr);
}

// Fills the stream with silence up to the given time in microseconds, but not past the end of the
// recording. Nothing happens when the sound already reaches that far.
void TCustomFFmpeg::addSilence(TTargetStream& ost, int64_t until)
{
    AVCodecContext* enc = ost.Encoder.get();
    // INT64_MAX stands for no limit and is tested first, because adding the start time to it could
    // overflow.
    const TTargetFile& of = FTargetFiles[size_t(ost.FileIndex)];
    if (of.RecordingTime != INT64_MAX)
        until = std::min(until, of.RecordingTime + of.StartTime);
    // On the encoder's clock, counted as the sound's own samples are.
    const int64_t target = std::llround(double(until - of.StartTime) * enc->sample_rate / 1000000.0);
    AVAudioFifo* queue = ost.SampleQueue.get();
    // The end of the sound already queued, taken from the last run if there is one, otherwise from
    // the clock plus the waiting samples.
    const int64_t end = ost.QueuedRuns.empty() ? ost.OutputClock + ff::av_audio_fifo_size(queue)
                                               : ost.QueuedRuns.back().Time + ost.QueuedRuns.back().Samples;
    int64_t left = target - end;
    if (left <= 0)
        return;
    // One run covers all the silence, although the samples follow in chunks; each encoded frame
    // takes only its own share of it.
    if (FSettings.AudioSync == 0)
        ost.QueuedRuns.push_back({end, left});
    // Limits the memory needed for a long gap, as the same silent chunk is written again and
    // again.
    const int chunk = int(std::min<int64_t>(left, 4096));
    const int channels = enc->ch_layout.nb_channels;
    std::vector<uint8_t*> planes = layOut(FSilenceBuffer, enc->sample_fmt, channels, chunk);
    // layOut places the planes one after another from the start of the buffer, so a single fill
    // covers packed and planar formats alike.
    std::memset(FSilenceBuffer.data(), isUnsigned8(enc->sample_fmt) ? 0x80 : 0,
                size_t(chunk) * size_t(ff::av_get_bytes_per_sample(enc->sample_fmt)) * size_t(channels));
    while (left > 0) {
        const int count = int(std::min<int64_t>(left, chunk));
        if (ff::av_audio_fifo_write(queue, reinterpret_cast<void**>(planes.data()), count) < count)
            RaiseError(LoadResString(SFifoReallocFailed));
        left -= count;
        // Encoding after each chunk keeps the queue short. A remainder below one frame stays
        // queued and is joined by whatever sound comes next.
        encodeQueuedAudio(ost, false);
    }
}
