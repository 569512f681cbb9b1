// Opening the inputs of a task: the container, its stream information, the
// start position, and one source record per stream.
#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/stat.h>

#include "engine/AVCodecStubs.h"
#include "engine/FileIdentity.h"
#include "engine/AVFormatStubs.h"
#include "engine/AVUtilStubs.h"
#include "engine/FFmpeg.h"

using namespace FFTaskConsts;

namespace {

// Whether the input's demuxer reads its packets by the sample tables of its
// header, so that a seek to its first samples gives back exactly the
// packets a fresh open gives, whatever was read before.
bool readsBySampleTable(const AVFormatContext* ic)
{
    return ic->iformat && std::strcmp(ic->iformat->name, "mov,mp4,m4a,3gp,3g2,mj2") == 0 && ic->pb &&
           (ic->pb->seekable & AVIO_SEEKABLE_NORMAL);
}

// Inputs after the first that stay opened while they wait their turn: a few
// read together (a picture and a separate sound) cost nothing more; the
// inputs of a long join each hold their demuxer's buffers (a transport
// stream's about half a megabyte) until opened again at their turn.
constexpr int kInputsKeptOpen = 4;

// What marks a context as a description only (its `opaque`); never written.
constexpr char kDescriptionMark = 0;

TAVDictionaryPtr copyOf(const AVDictionary* dict)
{
    AVDictionary* copy = nullptr;
    ff::av_dict_copy(&copy, dict, 0);
    return TAVDictionaryPtr(copy);
}

// A context holding what probing described of ic, without its demuxer,
// its file or its buffers; nullptr where memory runs out.
TAVInputContextPtr descriptionOf(const AVFormatContext* ic)
{
    AVFormatContext* copy = ff::avformat_alloc_context();
    if (!copy)
        return nullptr;
    copy->opaque = const_cast<char*>(&kDescriptionMark);
    TAVInputContextPtr result(copy);
    copy->iformat = ic->iformat;
    copy->url = ff::av_strdup(ic->url ? ic->url : "");
    copy->start_time = ic->start_time;
    copy->duration = ic->duration;
    copy->bit_rate = ic->bit_rate;
    copy->flags = ic->flags;
    copy->ctx_flags = ic->ctx_flags;
    copy->probe_score = ic->probe_score;
    copy->duration_estimation_method = ic->duration_estimation_method;
    copy->interrupt_callback = ic->interrupt_callback;
    if (!copy->url || ff::av_dict_copy(&copy->metadata, ic->metadata, 0) < 0)
        return nullptr;
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        const AVStream* st = ic->streams[i];
        AVStream* to = ff::avformat_new_stream(copy, nullptr);
        if (!to || ff::avcodec_parameters_copy(to->codecpar, st->codecpar) < 0 ||
            ff::av_dict_copy(&to->metadata, st->metadata, 0) < 0)
            return nullptr;
        to->id = st->id;
        to->time_base = st->time_base;
        to->start_time = st->start_time;
        to->duration = st->duration;
        to->nb_frames = st->nb_frames;
        to->disposition = st->disposition;
        to->discard = st->discard;
        to->sample_aspect_ratio = st->sample_aspect_ratio;
        to->avg_frame_rate = st->avg_frame_rate;
        to->r_frame_rate = st->r_frame_rate;
        to->event_flags = st->event_flags;
        to->pts_wrap_bits = st->pts_wrap_bits;
        if (st->attached_pic.data && ff::av_packet_ref(&to->attached_pic, &st->attached_pic) < 0)
            return nullptr;
        for (int k = 0; k < st->nb_side_data; ++k) {
            const AVPacketSideData& side = st->side_data[k];
            uint8_t* data = ff::av_stream_new_side_data(to, side.type, side.size);
            if (!data)
                return nullptr;
            std::memcpy(data, side.data, side.size);
        }
    }
    for (unsigned p = 0; p < ic->nb_programs; ++p) {
        const AVProgram* program = ic->programs[p];
        AVProgram* to = ff::av_new_program(copy, program->id);
        if (!to || ff::av_dict_copy(&to->metadata, program->metadata, 0) < 0)
            return nullptr;
        to->flags = program->flags;
        to->discard = program->discard;
        to->program_num = program->program_num;
        to->pmt_pid = program->pmt_pid;
        to->pcr_pid = program->pcr_pid;
        to->pmt_version = program->pmt_version;
        for (unsigned k = 0; k < program->nb_stream_indexes; ++k)
            ff::av_program_add_stream_index(copy, program->id, program->stream_index[k]);
    }
    return result;
}

// Whether an input that waits its turn may be let go until then and opened
// again: it is read from a file by a demuxer that keeps buffers, and all it
// holds of its description can be copied (chapters cannot).
bool mayWaitClosed(const AVFormatContext* ic)
{
    return ic->iformat && ic->iformat->priv_data_size > 0 && !(ic->iformat->flags & AVFMT_NOFILE) && ic->pb &&
           (ic->pb->seekable & AVIO_SEEKABLE_NORMAL) && ic->nb_chapters == 0;
}


// Gives an input opened again without probing what probing described of it
// at its first opening.
bool takeDescription(AVFormatContext* ic, const AVFormatContext* description, int streams)
{
    ic->start_time = description->start_time;
    ic->duration = description->duration;
    ic->bit_rate = description->bit_rate;
    for (int i = 0; i < streams; ++i) {
        const AVStream* was = description->streams[i];
        AVStream* now = ic->streams[i];
        if (ff::avcodec_parameters_copy(now->codecpar, was->codecpar) < 0)
            return false;
        now->start_time = was->start_time;
        now->duration = was->duration;
        now->nb_frames = was->nb_frames;
        now->sample_aspect_ratio = was->sample_aspect_ratio;
        now->avg_frame_rate = was->avg_frame_rate;
        now->r_frame_rate = was->r_frame_rate;
    }
    return true;
}

AnsiString lastValueText(const TStreamValues& list)
{
    return std::visit(
        [](const auto& v) -> AnsiString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, AnsiString>)
                return v;
            else
                return AnsiString::number(v);
        },
        list.back().Value);
}

}  // namespace

bool IsDescriptionOnly(const AVFormatContext* ctx)
{
    return ctx && ctx->opaque == &kDescriptionMark;
}

// An integer in any base, else the first four characters as a code.
uint32_t ParseCodecTag(const AnsiString& text)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.constData(), &end, 0);
    if (end && *end == 0 && end != text.constData())
        return uint32_t(value);
    const AnsiString four = (text + AnsiString(4, '\0')).left(4);
    return uint32_t(uint8_t(four[0])) | uint32_t(uint8_t(four[1])) << 8 | uint32_t(uint8_t(four[2])) << 16 |
           uint32_t(uint8_t(four[3])) << 24;
}

TStreamShape StreamShapeOf(const AVCodecParameters* par)
{
    return {par->codec_type, par->codec_id, par->width, par->height, par->sample_rate, par->ch_layout.nb_channels};
}

std::vector<TStreamShape> StreamShapesOf(const AVFormatContext* ic, int count)
{
    std::vector<TStreamShape> shapes;
    for (unsigned i = 0; i < ic->nb_streams && (count < 0 || int(i) < count); ++i)
        shapes.push_back(StreamShapeOf(ic->streams[i]->codecpar));
    return shapes;
}

int TCustomFFmpeg::OpenInput(TFileOptions* po, const String& fileName)
{
    return openInput(po ? *po : FOptions, fileName, nullptr);
}

int TCustomFFmpeg::openInput(TFileOptions& o, const String& fileName, TAVInputContextPtr held,
                             std::unique_ptr<TFFDecoder> description, std::unique_ptr<TInputRecipe> recipe)
{
    int error = 0;
    if (!held) {
        description.reset();
        recipe = std::make_unique<TInputRecipe>();
    }
    TAVInputContextPtr input = held ? std::move(held) : openProbed(o, fileName, error, *recipe);
    if (!input)
        return error;
    AVFormatContext* ic = input.get();
    int64_t timestamp = o.StartTime;
    if (ic->start_time != AV_NOPTS_VALUE)
        timestamp += ic->start_time;

    // The decoders are chosen from what probing found: some containers find
    // streams only then (MPEG program streams), and in others a stream's
    // codec id changes then (MPEG-1 Layer II audio in a transport stream
    // starts out as Layer III).
    std::vector<const AVCodec*> decoders(ic->nb_streams);
    for (unsigned i = 0; i < ic->nb_streams; ++i)
        decoders[i] = ChooseDecoder(o, ic, ic->streams[i]);
    const int inputIndex = int(FSourceFiles.size());
    RegisterInputStreams(o, ic, decoders.data());
    ff::av_dump_format(ic, inputIndex, Utf8FileName(fileName).constData(), 0);

    TSourceFile file;
    file.StreamCount = int(ic->nb_streams);
    file.FirstStream = int(FSourceStreams.size()) - file.StreamCount;
    file.RateEmu = o.RateEmu != 0;
    if (ic->duration != AV_NOPTS_VALUE && ic->duration - o.StartTime > 0)
        file.Duration = ic->duration - o.StartTime;
    file.TSOffset = o.InputTSOffset - (FSettings.CopyTS ? 0 : timestamp);
    file.ClockShift = file.TSOffset;
    file.ReadStart = file.TSOffset + timestamp;
    file.GivenTSOffset = o.InputTSOffset;
    if (description) {
        file.Decoder = std::move(description);
    } else {
        file.Decoder = std::make_unique<TFFDecoder>(nullptr);
        file.Decoder->AttachFormatContext(ic);
    }
    // The progress counts towards how long the conversion runs, which the
    // file's information measured (a transport stream whose clock starts
    // again part-way runs past what its container states); the container's
    // length where that is unknown.
    TFileStreamInfo info;
    file.Decoder->GetFileStreamInfo(info);
    const int64_t runs = info.Length >= 0 ? info.Length : ic->duration;
    if (runs != AV_NOPTS_VALUE && runs - o.StartTime > FLongestInputDuration)
        FLongestInputDuration = runs - o.StartTime;
    // Recordings joined end to end last them all, in a join's total too,
    // not the first one's length that their container states.
    if (ic->iformat && (ic->iformat->flags & AVFMT_TS_DISCONT) && info.Length - o.StartTime > file.Duration) {
        file.Duration = info.Length - o.StartTime;
        file.ClockStartsAgain = true;
    }
    // An input after the first waits while those before it are read (a
    // join reads one at a time): the packets probing buffered for it and
    // its parsers are let go until its reading begins, so that a long list
    // holds no more than its streams' descriptions.
    // Past the first few, even that is too much for a long list (an MP4's
    // header and buffers, a transport stream's payload pools of about half
    // a megabyte): the input is let go altogether, a copy of its description
    // stands for it until its turn, when it is opened and probed again as
    // it was now.
    const bool described = IsDescriptionOnly(ic) ||
                           (inputIndex > kInputsKeptOpen && recipe && mayWaitClosed(ic) && letGo(input, file));
    ic = input.get();
    if (described) {
        file.Recipe = std::move(recipe);
    } else if (inputIndex > 0 && readsBySampleTable(ic)) {
        ff::avformat_flush(ic);
        file.Rewind = true;
        file.RewindTo = timestamp;
        file.RewindMax = o.StartTime != 0 ? INT64_MAX : timestamp;
    }
    if (!described)
        file.OpenedBy = std::move(recipe);
    file.Context = std::move(input);
    file.FileName = fileName;
    FSourceFiles.push_back(std::move(file));

    for (const TStreamValue& entry : o.DumpAttachment) {
        for (unsigned i = 0; i < ic->nb_streams; ++i) {
            const int r = MatchStreamSpecifier(ic, ic->streams[i], entry.Specifier.constData());
            if (r > 0)
                SaveAttachment(ic->streams[i], std::get<AnsiString>(entry.Value));
            else if (r < 0)
                RaiseError(ErrorText(LoadResString(FFmpegConsts::SCheckStreamSpecifier), r));
        }
    }
    ResetOptionsContext(o, true);
    return inputIndex;
}

// The input's container opened, its streams probed and the start option's
// place sought; nullptr with the error code and the last error text set.
// The recipe keeps what the opening took from the options.
TAVInputContextPtr TCustomFFmpeg::openProbed(TFileOptions& o, const String& fileName, int& error,
                                             TInputRecipe& recipe)
{
    if (!o.FormatName.isEmpty()) {
        recipe.Format = ff::av_find_input_format(o.FormatName.constData());
        if (!recipe.Format) {
            FLastErrorText = LoadResStringFmt(SUnknownInputFormat, {o.FormatName});
            logText(llFatal, FLastErrorText);
            error = AVERROR(EINVAL);
            return nullptr;
        }
    }
    if (!o.AudioSampleRates.empty())
        ff::av_dict_set(&FLibavOpts.FormatOpts, "sample_rate", lastValueText(o.AudioSampleRates).constData(), 0);
    if (!o.AudioChannels.empty())
        ff::av_dict_set(&FLibavOpts.FormatOpts, "channels", lastValueText(o.AudioChannels).constData(), 0);
    if (!o.FrameRates.empty())
        ff::av_dict_set(&FLibavOpts.FormatOpts, "framerate", lastValueText(o.FrameRates).constData(), 0);
    if (!o.FrameSizes.empty())
        ff::av_dict_set(&FLibavOpts.FormatOpts, "video_size", lastValueText(o.FrameSizes).constData(), 0);
    if (!o.FramePixFmts.empty())
        ff::av_dict_set(&FLibavOpts.FormatOpts, "pixel_format", lastValueText(o.FramePixFmts).constData(), 0);

    if (!FSettings.VideoCodecName.isEmpty())
        recipe.VideoCodec = FindCodecOrFail(FSettings.VideoCodecName, AVMEDIA_TYPE_VIDEO, false);
    if (!FSettings.AudioCodecName.isEmpty())
        recipe.AudioCodec = FindCodecOrFail(FSettings.AudioCodecName, AVMEDIA_TYPE_AUDIO, false);
    if (!FSettings.SubtitleCodecName.isEmpty())
        recipe.SubtitleCodec = FindCodecOrFail(FSettings.SubtitleCodecName, AVMEDIA_TYPE_SUBTITLE, false);
    if (FSettings.LoopInput != 0) {
        logText(llWarning, LoadResString(SLoopInputDeprecated));
        ff::av_dict_set_int(&FLibavOpts.FormatOpts, "loop", FSettings.LoopInput, 0);
    }
    recipe.FormatOptions = copyOf(FLibavOpts.FormatOpts);
    recipe.CodecOptions = copyOf(FLibavOpts.CodecOpts);
    recipe.StartTime = o.StartTime;
    recipe.Stamped = FileIdentity(fileName, recipe);
    return openByRecipe(
        recipe, fileName, &FLibavOpts.FormatOpts,
        [&](AVFormatContext* ic) {
            CheckUnusedOptions(FLibavOpts.FormatOpts);
            // Forced decoders set their codec ids before the streams are probed.
            for (unsigned i = 0; i < ic->nb_streams; ++i)
                ChooseDecoder(o, ic, ic->streams[i]);
            for (unsigned i = 0; i < ic->nb_streams; ++i)
                recipe.CodecIds.push_back(ic->streams[i]->codecpar->codec_id);
        },
        error);
}

TAVInputContextPtr TCustomFFmpeg::openByRecipe(const TInputRecipe& recipe, const String& fileName,
                                               AVDictionary** formatOptions,
                                               const std::function<void(AVFormatContext*)>& beforeProbe, int& error,
                                               bool probe)
{
    auto fail = [this, &error](const String& text, int code) {
        FLastErrorText = text;
        logText(llFatal, text);
        error = code;
        return TAVInputContextPtr();
    };

    AVFormatContext* ic = ff::avformat_alloc_context();
    if (!ic)
        return fail(LoadResString(SAllocContextFailed), AVERROR(ENOMEM));
    if (recipe.VideoCodec) {
        ic->video_codec = recipe.VideoCodec;
        ic->video_codec_id = recipe.VideoCodec->id;
    }
    if (recipe.AudioCodec) {
        ic->audio_codec = recipe.AudioCodec;
        ic->audio_codec_id = recipe.AudioCodec->id;
    }
    if (recipe.SubtitleCodec) {
        ic->subtitle_codec = recipe.SubtitleCodec;
        ic->subtitle_codec_id = recipe.SubtitleCodec->id;
    }
    ic->flags |= AVFMT_FLAG_NONBLOCK;
    ic->interrupt_callback = FReadInterruptCB;

    // Opened again, the input takes the options it was first given.
    TAVDictionaryPtr given = formatOptions ? nullptr : copyOf(recipe.FormatOptions.get());
    AVDictionary* givenRaw = given.release();
    AVDictionary** options = formatOptions ? formatOptions : &givenRaw;
    const AnsiString utf8 = Utf8FileName(fileName);
    setReadMark();
    // A failed open frees the context.
    const int opened = ff::avformat_open_input(&ic, utf8.constData(), recipe.Format, options);
    given.reset(givenRaw);
    if (opened < 0)
        return fail(ErrorText(fileName, opened), opened);
    TAVInputContextPtr input(ic);

    beforeProbe(ic);
    TStreamInfoOptions streamOpts = StreamInfoOptions(ic, recipe.CodecOptions.get());

    if (OnBeforeFindStreamInfo.Assigned())
        OnBeforeFindStreamInfo(this, ic);

    if (probe) {
        setReadMark();
        const int probed = ff::avformat_find_stream_info(ic, streamOpts.Data());
        if (probed < 0)
            return fail(LoadResStringFmt(SNoCodecParameters, {fileName}), probed);
    }

    if (recipe.StartTime != 0) {
        int64_t timestamp = recipe.StartTime;
        if (ic->start_time != AV_NOPTS_VALUE)
            timestamp += ic->start_time;
        setReadMark();
        if (ff::avformat_seek_file(ic, -1, INT64_MIN, timestamp, INT64_MAX, 0) < 0)
            logText(llWarning, LoadResStringFmt(SCouldNotSeek, {fileName, double(timestamp) / 1000000.0}));
    }
    return input;
}

void TCustomFFmpeg::openWaitingInput(TSourceFile& input)
{
    const bool waiting = input.Recipe != nullptr;
    TInputRecipe& recipe = waiting ? *input.Recipe : *input.OpenedBy;
    const AVFormatContext* description = input.Context.get();
    // A file found as it was first opened is described as it was then: the
    // second probe, a good part of a join of many short inputs, is spared.
    // One touched, copied over or written to since is probed again and read
    // as it now is, wherever it stands in the list, as long as its streams
    // are the ones described; one gone fails.
    TInputRecipe now;
    const bool found = FileIdentity(input.FileName, now);
    if (recipe.Stamped && !found)
        RaiseError(SInputChanged, {input.FileName});
    const bool unchanged = recipe.Stamped && now.Device == recipe.Device && now.Inode == recipe.Inode &&
                           now.Size == recipe.Size && now.Modified == recipe.Modified;
    if (!waiting) {
        // Held open, the input reads on from what it holds; its file is
        // probed again only to see that its streams are still the ones set
        // up for.
        if (recipe.Stamped && !unchanged) {
            int error = 0;
            const TAVInputContextPtr probed =
                openByRecipe(recipe, input.FileName, nullptr, [](AVFormatContext*) {}, error);
            if (!probed || probed->nb_programs != description->nb_programs ||
                int(probed->nb_streams) < input.StreamCount ||
                StreamShapesOf(probed.get(), input.StreamCount) != StreamShapesOf(description, input.StreamCount))
                RaiseError(SInputChanged, {input.FileName});
        }
        input.OpenedBy.reset();
        return;
    }
    // Unchanged, the file is read by the container found for it then,
    // without its contents being probed for one again; but for recordings
    // joined end to end, whose times, read without the probe's, go unstated
    // past the first place where their clock starts again.
    const bool described = unchanged && !input.ClockStartsAgain;
    if (described && !recipe.Format)
        recipe.Format = description->iformat;
    int error = 0;
    TAVInputContextPtr opened = openByRecipe(
        recipe, input.FileName, nullptr,
        [&recipe](AVFormatContext* ic) {
            for (unsigned i = 0; i < ic->nb_streams && i < recipe.CodecIds.size(); ++i)
                ic->streams[i]->codecpar->codec_id = recipe.CodecIds[i];
        },
        error, !described);
    if (!opened)
        RaiseError(FLastErrorText);
    // The streams must be the ones described, or what was set up for them
    // would not fit what is read. Unprobed, their sizes and rates are not
    // known yet, and their codecs are as the first probe began.
    AVFormatContext* ic = opened.get();
    bool same = int(ic->nb_streams) >= input.StreamCount && ic->nb_programs == description->nb_programs;
    for (int i = 0; same && i < input.StreamCount; ++i) {
        const AVCodecParameters* was = description->streams[i]->codecpar;
        const AVCodecParameters* now = ic->streams[i]->codecpar;
        if (described)
            same = was->codec_type == now->codec_type &&
                   now->codec_id == (size_t(i) < recipe.CodecIds.size() ? recipe.CodecIds[size_t(i)] : was->codec_id);
        else
            same = StreamShapeOf(was) == StreamShapeOf(now);
    }
    if (!same || (described && !takeDescription(ic, description, input.StreamCount)))
        RaiseError(SInputChanged, {input.FileName});
    // A file changed since it was added lasts as long as it now says: one
    // replaced by a shorter one leaves no stretch of its last picture
    // standing where the next one's were due (a longer one's pictures
    // are followed to their end as they are read).
    if (!unchanged)
        input.Duration = ic->duration != AV_NOPTS_VALUE && ic->duration - recipe.StartTime > 0
                             ? ic->duration - recipe.StartTime
                             : -1;
    // What the set-up chose for the described streams holds for the opened ones.
    for (int i = 0; i < input.StreamCount; ++i) {
        const AVStream* was = description->streams[i];
        AVStream* now = ic->streams[i];
        now->discard = was->discard;
        now->codecpar->codec_tag = was->codecpar->codec_tag;
        FSourceStreams[size_t(input.FirstStream + i)].Stream = now;
    }
    for (unsigned p = 0; p < ic->nb_programs; ++p)
        ic->programs[p]->discard = description->programs[p]->discard;
    // The description is kept to stand for the input again when its reading
    // ends. A copy made then would be taken between the buffers every input
    // of a long join takes and frees (its demuxer's, the encoders'), and
    // each such copy left among them holds the free room around it: 200
    // moving clips held about 7 MiB more at their peak.
    input.WaitedAs = std::exchange(input.Context, std::move(opened));
    input.Recipe.reset();
}

bool TCustomFFmpeg::letGo(TAVInputContextPtr& context, const TSourceFile& input, TAVInputContextPtr kept)
{
    if (!kept)
        kept = descriptionOf(context.get());
    if (!kept)
        return false;
    for (int i = 0; i < input.StreamCount; ++i)
        FSourceStreams[size_t(input.FirstStream + i)].Stream = kept->streams[i];
    context = std::move(kept);
    return true;
}

void TCustomFFmpeg::keepDescriptionOnly(TSourceFile& input)
{
    const AVFormatContext* ic = input.Context.get();
    if (ic && !IsDescriptionOnly(ic) && mayWaitClosed(ic) && letGo(input.Context, input, std::move(input.WaitedAs)))
        input.Rewind = false;
}

void TCustomFFmpeg::rewindInput(TSourceFile& input)
{
    input.Rewind = false;
    AVFormatContext* ic = input.Context.get();
    setReadMark();
    int r = 0;
    if (input.RewindMax == INT64_MAX) {
        // The start option's place, sought as the open sought it.
        r = ff::avformat_seek_file(ic, -1, INT64_MIN, input.RewindTo, INT64_MAX, 0);
    } else {
        // Every stream's first sample: the stream that starts first leads,
        // and the others go to the samples at or before its start, which
        // are their first ones too.
        int lead = -1;
        int64_t leadStart = INT64_MAX, leadTs = 0;
        for (unsigned i = 0; i < ic->nb_streams; ++i) {
            const AVIndexEntry* first = ff::avformat_index_get_entry(ic->streams[i], 0);
            if (!first)
                continue;
            const int64_t start = ff::av_rescale_q(first->timestamp, ic->streams[i]->time_base, AV_TIME_BASE_Q);
            if (start < leadStart) {
                leadStart = start;
                leadTs = first->timestamp;
                lead = int(i);
            }
        }
        r = lead < 0 ? AVERROR(EINVAL) : ff::av_seek_frame(ic, lead, leadTs - 1, AVSEEK_FLAG_BACKWARD);
    }
    if (r < 0) {
        // What probing had read of it is lost: what follows is read as it is.
        input.Damaged = true;
        logText(llWarning,
                LoadResStringFmt(SCouldNotSeek, {input.FileName, double(input.RewindTo) / 1000000.0}));
    }
}

void TCustomFFmpeg::RegisterInputStreams(TFileOptions& o, AVFormatContext* ic, const AVCodec* const* decoders)
{
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        AVStream* st = ic->streams[i];
        AVCodecParameters* par = st->codecpar;
        TSourceStream ist;
        ist.FileIndex = int(FSourceFiles.size());
        ist.Stream = st;
        ist.Decoder = decoders[i];
        ist.Options = FilterCodecOptions(FLibavOpts.CodecOpts, ist.Decoder, ic, st);
        MatchPerStreamOpt(o.TSScale, ic, st, ist.TSScale);
        // Pictures are turned upright as the stream's display matrix says,
        // unless "-noautorotate" keeps them as stored.
        int autoRotate = 1;
        MatchPerStreamOpt(o.AutoRotate, ic, st, autoRotate);
        if (autoRotate && par->codec_type == AVMEDIA_TYPE_VIDEO)
            ist.Turn = DisplayTurnOf(st);
        AnsiString tag;
        MatchPerStreamOpt(o.CodecTags, ic, st, tag);
        if (!tag.isEmpty())
            par->codec_tag = ParseCodecTag(tag);

        switch (par->codec_type) {
        case AVMEDIA_TYPE_VIDEO: {
            if (!ist.Decoder)
                ist.Decoder = ff::avcodec_find_decoder(par->codec_id);
            // The codec time base is no longer known; the stream's two rates
            // tell the same story.
            const AVRational r = st->r_frame_rate, a = st->avg_frame_rate;
            if (r.num && r.den && a.num && a.den && (r.num != a.num || r.den != a.den))
                logText(llInfo, LoadResStringFmt(SFrameRateDiffers, {int(i), av_q2d(a), a.num, a.den, av_q2d(r),
                                                                     r.num, r.den}));
            if (o.VideoDisable)
                st->discard = AVDISCARD_ALL;
            else if (FSettings.VideoDiscard)
                st->discard = AVDiscard(FSettings.VideoDiscard);
            break;
        }
        case AVMEDIA_TYPE_AUDIO:
            if (!ist.Decoder)
                ist.Decoder = ff::avcodec_find_decoder(par->codec_id);
            if (o.AudioDisable)
                st->discard = AVDISCARD_ALL;
            break;
        case AVMEDIA_TYPE_DATA:
            if (o.DataDisable)
                st->discard = AVDISCARD_ALL;
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            if (!ist.Decoder)
                ist.Decoder = ff::avcodec_find_decoder(par->codec_id);
            if (o.SubtitleDisable)
                st->discard = AVDISCARD_ALL;
            break;
        case AVMEDIA_TYPE_ATTACHMENT:
        case AVMEDIA_TYPE_UNKNOWN:
            break;
        default:
            RaiseError(LoadResString(SNeverOccur));
        }
        FSourceStreams.push_back(std::move(ist));
    }
}

void TCustomFFmpeg::SaveAttachment(AVStream* st, const AnsiString& name)
{
    const int inputIndex = int(FSourceFiles.size()) - 1;
    if (st->codecpar->extradata_size <= 0) {
        logText(llWarning, LoadResStringFmt(SNoExtradata, {inputIndex, st->index}));
        return;
    }
    AnsiString fileName = name;
    if (fileName.isEmpty()) {
        const AVDictionaryEntry* e = ff::av_dict_get(st->metadata, "filename", nullptr, AV_DICT_MATCH_CASE);
        if (!e)
            RaiseError(SNoFilenameTag, {inputIndex, st->index});
        fileName = e->value;
    }
    if (!CheckOverwrite(String::fromUtf8(fileName)))
        return;
    AVIOContext* out = nullptr;
    setWriteMark();
    if (ff::avio_open2(&out, fileName.constData(), AVIO_FLAG_WRITE, &FWriteInterruptCB, nullptr) < 0) {
        logText(llWarning, LoadResStringFmt(SCouldNotOpenForWriting, {String::fromUtf8(fileName)}));
        return;
    }
    setWriteMark();
    ff::avio_write(out, st->codecpar->extradata, st->codecpar->extradata_size);
    ff::avio_flush(out);
    ff::avio_closep(&out);
}

namespace {

// Whether the name starts with the name of a protocol of the libraries
// other than "file" and a colon ("a:b.mkv" is an ordinary file name).
bool isProtocolAddress(const AnsiString& name)
{
    const qsizetype colon = name.indexOf(':');
    if (colon <= 1)
        return false;
    const AnsiString prefix = name.left(colon);
    if (prefix == "file")
        return false;
    void* opaque = nullptr;
    while (const char* protocol = ff::avio_enum_protocols(&opaque, 1))
        if (prefix == protocol)
            return true;
    return false;
}

}  // namespace

bool TCustomFFmpeg::CheckOverwrite(const String& fileName)
{
    if (FSettings.Overwrite && !FSettings.NeverOverwrite)
        return true;
    const AnsiString utf8 = Utf8FileName(fileName);
    if (isProtocolAddress(utf8))
        return true;
    if (ff::avio_check(utf8.constData(), 0) < 0)
        return true;
    FLastErrorText = LoadResStringFmt(SFileExistsIgnore, {fileName});
    logText(llWarning, FLastErrorText);
    return false;
}
