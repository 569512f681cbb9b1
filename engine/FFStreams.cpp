// Creating the streams of an output: the encoder chosen for each and the
// per-stream option values applied to it.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/AVCodecStubs.h"
#include "engine/AVFormatStubs.h"
#include "engine/AVUtilStubs.h"
#include "engine/FFmpeg.h"

using namespace FFTaskConsts;

// Builds the output streams of a target file, one creator per media type. Each creator first calls
// CreateOutputStream, which adds the stream to the muxer context, has PickEncoder choose between
// copying and encoding, allocates an encoder context, applies the options common to all types and
// stores the result in FTargetStreams. The creator then works on the stored element through the
// returned reference. Option values are looked up by MatchPerStreamOpt into variables preset to a
// default, and bad values end in RaiseError, which must not return because the following lines use
// the checked results.
uint32_t ParseCodecTag(const AnsiString& text);

// The local ost is filled completely before it is moved into FTargetStreams, so an error raised on
// the way leaves no half-built entry in that list, although the AVStream already belongs to oc.
TTargetStream& TCustomFFmpeg::CreateOutputStream(TFileOptions& o, AVFormatContext* oc, AVMediaType type)
{
    AVStream* st = ff::avformat_new_stream(oc, nullptr);
    if (!st)
        RaiseError(LoadResString(SCouldNotAllocStream));
    // avformat_new_stream has already raised nb_streams, so the new stream is the last one: with
    // three streams its index is 2. A StreamIdMap shorter than that leaves the id as the library
    // set it.
    const int index = int(oc->nb_streams) - 1;
    if (index < int(o.StreamIdMap.size()))
        st->id = o.StreamIdMap[size_t(index)];

    TTargetStream ost;
    ost.FileIndex = int(FTargetFiles.size());
    ost.Index = index;
    ost.Stream = st;
    // The type has to be set before PickEncoder, which reads it back from codecpar to search for
    // an encoder of the right kind.
    st->codecpar->codec_type = type;
    PickEncoder(o, oc, ost);
    if (ost.Codec)
        ost.EncoderOptions = FilterCodecOptions(FLibavOpts.CodecOpts, ost.Codec, oc, st);
    // A null Codec is accepted here and gives a context with generic defaults. Copied streams
    // therefore have an Encoder too, and the creators can take its pointer without a test.
    ost.Encoder.reset(ff::avcodec_alloc_context3(ost.Codec));
    if (!ost.Encoder)
        RaiseError(LoadResString(SCouldNotAllocStream));
    AVCodecContext* enc = ost.Encoder.get();
    enc->codec_type = type;

    MatchPerStreamOpt(o.MaxFrames, oc, st, ost.MaxFrames);

    AnsiString bsfs;
    MatchPerStreamOpt(o.BitstreamFilters, oc, st, bsfs);
    // Filters are added in the order written. Empty names are skipped, so "a,,b" gives two
    // filters.
    for (const AnsiString& name : bsfs.split(',')) {
        if (name.isEmpty())
            continue;
        const AVBitStreamFilter* filter = ff::av_bsf_get_by_name(name.constData());
        AVBSFContext* bsf = nullptr;
        if (!filter || ff::av_bsf_alloc(filter, &bsf) < 0)
            RaiseError(SUnknownBsf, {name});
        ost.BitstreamFilters.emplace_back(bsf);
    }

    AnsiString tag;
    MatchPerStreamOpt(o.CodecTags, oc, st, tag);
    if (!tag.isEmpty())
        enc->codec_tag = ParseCodecTag(tag);

    double qscale = -1;
    MatchPerStreamOpt(o.QScale, oc, st, qscale);
    if (qscale >= 0 || FSettings.SameQuant) {
        // The flag selects constant-quality encoding, and global_quality is expressed in lambda
        // units: with FF_QP2LAMBDA at 118, a qscale of 2.5 becomes 295.
        enc->flags |= AV_CODEC_FLAG_QSCALE;
        enc->global_quality = int(std::trunc(FF_QP2LAMBDA * qscale));
    }
    // Such containers keep codec headers once, in the stream's extradata, rather than in the
    // packets. The encoder must know this before it is opened.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // av_opt_get_int writes an int64_t, hence the wide local. Bicubic stays in force when there is
    // no scaler context or the lookup fails.
    int64_t swsFlags = SWS_BICUBIC;
    if (FLibavOpts.SwsOpts)
        ff::av_opt_get_int(FLibavOpts.SwsOpts, "sws_flags", 0, &swsFlags);
    ost.SwsFlags = int(swsFlags);

    FTargetStreams.push_back(std::move(ost));
    // ost is moved from by now, so the reference must come from the list. The creators' later
    // writes reach the stored stream this way.
    return FTargetStreams.back();
}

// Three outcomes: "copy" sets Copy and assigns neither codec nor codec id, another name selects
// that encoder, and no name falls back to what the container format suggests for this type.
void TCustomFFmpeg::PickEncoder(TFileOptions& o, AVFormatContext* oc, TTargetStream& ost)
{
    const AVMediaType type = ost.Stream->codecpar->codec_type;
    AnsiString name;
    MatchPerStreamOpt(o.CodecNames, oc, ost.Stream, name);
    if (name == "copy") {
        ost.Copy = true;
    } else if (!name.isEmpty()) {
        ost.Codec = FindCodecOrFail(name, type, true);
        ost.Stream->codecpar->codec_id = ost.Codec->id;
    } else {
        const AVCodecID id = ff::av_guess_codec(oc->oformat, nullptr, oc->url, nullptr, type);
        ost.Stream->codecpar->codec_id = id;
        // Codec may end up null here without an error, either because the format suggests nothing
        // or because no encoder for the id is built in.
        ost.Codec = id == AV_CODEC_ID_NONE ? nullptr : ff::avcodec_find_encoder(id);
    }
}

TTargetStream& TCustomFFmpeg::CreateVideoStream(TFileOptions& o, AVFormatContext* oc)
{
    TTargetStream& ost = CreateOutputStream(o, oc, AVMEDIA_TYPE_VIDEO);
    AVStream* st = ost.Stream;
    AVCodecContext* enc = ost.Encoder.get();
    int copyInitial = 0;
    // Read before the early return because it concerns copied streams; everything after the return
    // only configures encoding.
    MatchPerStreamOpt(o.CopyInitialNonKeyframes, oc, st, copyInitial);
    ost.CopyInitialNonKeyframes = copyInitial != 0;
    if (ost.Copy)
        return ost;

    AnsiString text;
    MatchPerStreamOpt(o.FrameRates, oc, st, text);
    if (!text.isEmpty() && ff::av_parse_video_rate(&ost.FrameRate, text.constData()) < 0)
        RaiseError(SInvalidFramerate, {text});
    // text is reused for each option and cleared first, so that an option without a match is seen
    // as empty and not as the previous value.
    text.clear();
    MatchPerStreamOpt(o.FrameSizes, oc, st, text);
    if (!text.isEmpty() && ff::av_parse_video_size(&enc->width, &enc->height, text.constData()) < 0)
        RaiseError(SInvalidFrameSize, {text});
    text.clear();
    MatchPerStreamOpt(o.FrameAspectRatios, oc, st, text);
    if (!text.isEmpty())
        ost.FrameAspect = float(ParseAspectRatio(text));
    enc->bits_per_raw_sample = FSettings.RawSampleBits;
    text.clear();
    MatchPerStreamOpt(o.FramePixFmts, oc, st, text);
    if (!text.isEmpty()) {
        enc->pix_fmt = ff::av_get_pix_fmt(text.constData());
        if (enc->pix_fmt == AV_PIX_FMT_NONE)
            RaiseError(SUnknownPixelFormat, {text});
    }
    st->sample_aspect_ratio = enc->sample_aspect_ratio;
    if (FSettings.IntraOnly)
        enc->gop_size = 0;

    text.clear();
    MatchPerStreamOpt(o.IntraMatrices, oc, st, text);
    if (!text.isEmpty()) {
        // The context takes ownership and libavcodec releases the table with its own allocator, so
        // it must come from av_mallocz, not new or malloc. The same holds for inter_matrix and
        // rc_override.
        enc->intra_matrix = static_cast<uint16_t*>(ff::av_mallocz(64 * sizeof(uint16_t)));
        if (!enc->intra_matrix)
            RaiseError(LoadResString(SIntraMatrixMemory));
        ReadQuantMatrix(enc->intra_matrix, text);
    }
    text.clear();
    MatchPerStreamOpt(o.InterMatrices, oc, st, text);
    if (!text.isEmpty()) {
        enc->inter_matrix = static_cast<uint16_t*>(ff::av_mallocz(64 * sizeof(uint16_t)));
        if (!enc->inter_matrix)
            RaiseError(LoadResString(SInterMatrixMemory));
        ReadQuantMatrix(enc->inter_matrix, text);
    }

    text.clear();
    MatchPerStreamOpt(o.RcOverrides, oc, st, text);
    if (!text.isEmpty()) {
        std::vector<RcOverride> items;
        for (const AnsiString& item : text.split('/')) {
            int start = 0, end = 0, q = 0;
            if (std::sscanf(item.constData(), "%d,%d,%d", &start, &end, &q) != 3)
                RaiseError(LoadResString(SRcOverrideError));
            RcOverride r{};
            r.start_frame = start;
            r.end_frame = end;
            // A positive q is a fixed quantizer, any other value a quality factor in percent:
            // "0,100,5" gives qscale 5 and factor 1.0, while "0,100,-50" gives qscale 0 and factor
            // 0.5.
            r.qscale = q > 0 ? q : 0;
            r.quality_factor = q > 0 ? 1.0f : float(-q) / 100.0f;
            items.push_back(r);
        }
        enc->rc_override = static_cast<RcOverride*>(ff::av_mallocz(items.size() * sizeof(RcOverride)));
        if (!enc->rc_override)
            RaiseError(LoadResString(SRcOverrideError));
        std::memcpy(enc->rc_override, items.data(), items.size() * sizeof(RcOverride));
        enc->rc_override_count = int(items.size());
    }
    // Zero counts as not set, and the buffer then starts three quarters full: a size of 1000 gives
    // 750.
    if (enc->rc_initial_buffer_occupancy == 0)
        enc->rc_initial_buffer_occupancy = enc->rc_buffer_size * 3 / 4;
    // The setting is in bits while the codec field counts from 8 bits: 8 becomes 0 and 10 becomes
    // 2.
    enc->intra_dc_precision = FSettings.IntraDCPrecision - 8;
    if (FSettings.PSNR)
        enc->flags |= AV_CODEC_FLAG_PSNR;
    // Pass is a bit mask, so 3 sets both flags: the run reads earlier statistics and writes new
    // ones.
    if (FSettings.Pass & 1)
        enc->flags |= AV_CODEC_FLAG_PASS1;
    if (FSettings.Pass & 2)
        enc->flags |= AV_CODEC_FLAG_PASS2;

    text.clear();
    MatchPerStreamOpt(o.ForcedKeyFrames, oc, st, text);
    if (!text.isEmpty())
        ReadKeyFrameTimes(text, ost);
    int forceFps = 0;
    MatchPerStreamOpt(o.ForceFps, oc, st, forceFps);
    ost.ForceFps = forceFps != 0;
    MatchPerStreamOpt(o.TopFieldFirst, oc, st, ost.TopFieldFirst);
    MatchPerStreamOpt(o.Filters, oc, st, ost.FilterChain);
    ost.ChainGiven = !ost.FilterChain.isEmpty();
    return ost;
}

void TCustomFFmpeg::ReadKeyFrameTimes(const AnsiString& text, TTargetStream& ost)
{
    ost.ForcedKeyFrames.clear();
    for (const AnsiString& item : text.split(','))
        ost.ForcedKeyFrames.push_back(ParseTimeOption("force_key_frames", item, true));
}

// Expects 64 comma-separated numbers and room for as many in matrix. strtol stops at the comma,
// and strchr then finds the next one. The loop leaves before looking for a comma after the last
// value, so exactly 63 are required. For "8,16" the search fails at i = 1, the index reported in
// the error.
void TCustomFFmpeg::ReadQuantMatrix(uint16_t* matrix, const AnsiString& text)
{
    const char* p = text.constData();
    for (int i = 0; i < 64; ++i) {
        matrix[i] = uint16_t(std::strtol(p, nullptr, 10));
        if (i == 63)
            break;
        p = std::strchr(p, ',');
        if (!p)
            RaiseError(SMatrixSyntax, {text, i});
        ++p;
    }
}

TTargetStream& TCustomFFmpeg::CreateAudioStream(TFileOptions& o, AVFormatContext* oc)
{
    TTargetStream& ost = CreateOutputStream(o, oc, AVMEDIA_TYPE_AUDIO);
    AVStream* st = ost.Stream;
    AVCodecContext* enc = ost.Encoder.get();
    if (!ost.Copy) {
        int channels = 0;
        MatchPerStreamOpt(o.AudioChannels, oc, st, channels);
        if (channels > 0) {
            // Releases whatever the old layout holds before it is overwritten. A count of 6, for
            // instance, then yields the library's default 5.1 layout; zero or less keeps the
            // context's own.
            ff::av_channel_layout_uninit(&enc->ch_layout);
            ff::av_channel_layout_default(&enc->ch_layout, channels);
        }
        MatchPerStreamOpt(o.AudioSampleRates, oc, st, enc->sample_rate);
        MatchPerStreamOpt(o.RematrixVolumes, oc, st, ost.RematrixVolume);
        AnsiString format;
        MatchPerStreamOpt(o.SampleFmts, oc, st, format);
        if (!format.isEmpty()) {
            enc->sample_fmt = ff::av_get_sample_fmt(format.constData());
            if (enc->sample_fmt == AV_SAMPLE_FMT_NONE)
                RaiseError(SInvalidSampleFormat, {format});
        }
    }
    int mapped = 0;
    // Channel maps are gathered for copied streams as well. An index of -1 matches any file or
    // stream: for stream 1 of file 0, the pair 0,-1 is taken and 0,2 is skipped.
    for (const TChannelMapEntry& m : o.AudioChannelMaps) {
        if (m.OFileIndex != -1 && m.OFileIndex != ost.FileIndex)
            continue;
        if (m.OStreamIndex != -1 && m.OStreamIndex != ost.Index)
            continue;
        // Counts only the matching entries; the sixteenth is still stored, the seventeenth raises
        // the error.
        if (++mapped > 16)
            RaiseError(SMaxChannelMapping, {ost.FileIndex, ost.Index});
        ost.ChannelMapEntries.push_back(m);
    }
    return ost;
}

TTargetStream& TCustomFFmpeg::CreateDataStream(TFileOptions& o, AVFormatContext* oc)
{
    TTargetStream& ost = CreateOutputStream(o, oc, AVMEDIA_TYPE_DATA);
    // Copy is known only after CreateOutputStream has run PickEncoder, so the test cannot come
    // earlier. Data streams thus need the codec name "copy".
    if (!ost.Copy)
        RaiseError(LoadResString(SDataEncoding));
    return ost;
}

TTargetStream& TCustomFFmpeg::CreateSubtitleStream(TFileOptions& o, AVFormatContext* oc)
{
    return CreateOutputStream(o, oc, AVMEDIA_TYPE_SUBTITLE);
}

TTargetStream& TCustomFFmpeg::CreateAttachmentStream(TFileOptions& o, AVFormatContext* oc)
{
    TTargetStream& ost = CreateOutputStream(o, oc, AVMEDIA_TYPE_ATTACHMENT);
    // Set whatever PickEncoder decided, so an attachment is treated as copied even without a codec
    // name.
    ost.Copy = true;
    return ost;
}
