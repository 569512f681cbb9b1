// Opening the output of a task: the container, the choice of streams, the
// attachments, chapters and metadata, and the file, which is written under a
// temporary name until the task has ended well.
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/AVCodecStubs.h"
#include "engine/AVFormatStubs.h"
#include "engine/AVUtilStubs.h"
#include "engine/FFmpeg.h"
#include "engine/MyUtils.h"

using namespace FFTaskConsts;

namespace {

bool isProtocolName(const AnsiString& name)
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

// The longest name the folder takes, in bytes.
size_t nameLimit(const String& folder)
{
    const long limit = pathconf(Utf8FileName(folder.isEmpty() ? String(QLatin1String(".")) : folder).constData(),
                                _PC_NAME_MAX);
    return limit > 0 ? size_t(limit) : 255;
}

// Why a new file cannot be made in the folder, as a library code: 0 when it
// can. The system says why (a read-only file system is no matter of
// permission), as it would when the file is made.
int folderRefusal(const String& folder)
{
    const QByteArray name = Utf8FileName(folder.isEmpty() ? String(QLatin1String(".")) : folder);
    if (::access(name.constData(), W_OK | X_OK) == 0)
        return 0;
    const int error = errno;
    return AVERROR(error ? error : EACCES);
}

// The first characters of text whose UTF-8 form takes at most bytes bytes.
String utf8Prefix(const String& text, size_t bytes)
{
    String kept;
    size_t used = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const size_t size = size_t(text.mid(i, step).toUtf8().size());
        if (used + size > bytes)
            break;
        kept += text.mid(i, step);
        used += size;
        i += step;
    }
    return kept;
}

// A name beside the final one, hidden, with the same extension; its base is
// shortened where the whole would not fit the folder's name limit.
String temporaryNameFor(const String& fileName)
{
    const QFileInfo info(fileName);
    const String suffix = info.suffix().isEmpty() ? String() : QLatin1Char('.') + info.suffix();
    const size_t limit = nameLimit(info.path());
    for (;;) {
        const String tail = QLatin1String(".part-") + String::number(QRandomGenerator::global()->generate(), 16) + suffix;
        const size_t fixed = size_t(1 + tail.toUtf8().size());
        const String base = fixed < limit ? utf8Prefix(info.completeBaseName(), limit - fixed) : String();
        const String name = info.path() + QLatin1String("/.") + base + tail;
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

// Where writing to the name ends up for a caller that gives no rule for a
// taken name (the command line, as the tool writes): a symbolic link is
// followed to the file it names (which may not exist yet), so that the link
// stays a link.
String resolvedOutputName(const String& fileName)
{
    namespace fs = std::filesystem;
    fs::path path(fileName.toStdU16String());
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec)))
            break;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return String::fromStdU16String(path.lexically_normal().u16string());
}

// Whether the output names the input's file: the same device and inode when
// both exist, the same canonical path when neither does.
bool sameFile(const String& output, const String& input)
{
    struct stat a {}, b {};
    const bool outputExists = ::stat(Utf8FileName(output).constData(), &a) == 0;
    const bool inputExists = ::stat(Utf8FileName(input).constData(), &b) == 0;
    if (outputExists && inputExists)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    if (outputExists || inputExists)
        return false;
    std::error_code ec1, ec2;
    const auto p1 = std::filesystem::weakly_canonical(std::filesystem::path(output.toStdU16String()), ec1);
    const auto p2 = std::filesystem::weakly_canonical(std::filesystem::path(input.toStdU16String()), ec2);
    return !ec1 && !ec2 && p1 == p2;
}

// A file name without the "file:" protocol prefix.
String plainFileName(const String& name)
{
    return name.startsWith(QLatin1String("file:")) ? name.mid(5) : name;
}

// metadata specifier: "g" (or empty), "s[:index]", "c[:index]", "p[:index]".
bool parseMetaSpecifier(const AnsiString& spec, char& type, int& index)
{
    type = spec.isEmpty() ? 'g' : spec[0];
    index = 0;
    if (spec.size() > 1) {
        if (spec[1] != ':')
            return false;
        bool ok = false;
        index = spec.mid(2).toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

bool TCustomFFmpeg::chooseSources(TFileOptions& o, AVFormatContext* oc, int onlyInput,
                                  std::vector<TStreamChoice>& chosen)
{
    chosen.clear();
    if (!o.StreamMaps.empty()) {
        for (const TStreamMapEntry& m : o.StreamMaps) {
            if (m.Disabled || (onlyInput >= 0 && m.FileIndex != onlyInput))
                continue;
            const int source = FSourceFiles[size_t(m.FileIndex)].FirstStream + m.StreamIndex;
            const AVMediaType type = FSourceStreams[size_t(source)].Stream->codecpar->codec_type;
            if ((type == AVMEDIA_TYPE_VIDEO && o.VideoDisable) || (type == AVMEDIA_TYPE_AUDIO && o.AudioDisable) ||
                (type == AVMEDIA_TYPE_SUBTITLE && o.SubtitleDisable) || (type == AVMEDIA_TYPE_DATA && o.DataDisable))
                continue;
            if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_DATA &&
                type != AVMEDIA_TYPE_SUBTITLE && type != AVMEDIA_TYPE_ATTACHMENT) {
                FLastErrorText = LoadResStringFmt(SCannotMapStream, {m.FileIndex, m.StreamIndex});
                return false;
            }
            chosen.push_back({source, FSourceFiles[size_t(m.SyncFileIndex)].FirstStream + m.SyncStreamIndex});
        }
        return true;
    }

    // The automatic choice is the one users know from the ffmpeg tool. In
    // each input the stream with the best score: the picture's area or the
    // channel count, far ahead a stream seen while the input was probed
    // and, within the input, one marked default. Between inputs the
    // default mark no longer counts (except where the input's last stream
    // is an attached picture, as the tool has it) and a later input wins
    // only with a strictly better score.
    const bool coverArtOnly = oc->oformat->video_codec != AV_CODEC_ID_NONE &&
                              ff::avformat_query_codec(oc->oformat, oc->oformat->video_codec, 0) ==
                                  int(MKTAG('A', 'P', 'I', 'C'));
    auto best = [&](AVMediaType type, auto measure) {
        int found = -1;
        int64_t bestScore = 0;
        for (size_t f = 0; f < FSourceFiles.size(); ++f) {
            if (onlyInput >= 0 && int(f) != onlyInput)
                continue;
            const TSourceFile& input = FSourceFiles[f];
            int fileBest = -1;
            int64_t fileScore = 0;
            const AVStream* last = nullptr;
            for (int i = 0; i < input.StreamCount; ++i) {
                const AVStream* st = FSourceStreams[size_t(input.FirstStream + i)].Stream;
                last = st;
                const bool cover = st->disposition & AV_DISPOSITION_ATTACHED_PIC;
                int64_t score = measure(st->codecpar) +
                                (st->event_flags & AVSTREAM_EVENT_FLAG_NEW_PACKETS ? 100000000 : 0) +
                                (st->disposition & AV_DISPOSITION_DEFAULT ? 5000000 : 0);
                if (type == AVMEDIA_TYPE_VIDEO && !coverArtOnly && cover)
                    score = 1;  // a cover is taken only when there is no picture
                if (st->codecpar->codec_type != type || score <= fileScore)
                    continue;
                if (type == AVMEDIA_TYPE_VIDEO && coverArtOnly && !cover)
                    continue;
                fileScore = score;
                fileBest = input.FirstStream + i;
            }
            if (fileBest < 0)
                continue;
            const bool keepDefault = type == AVMEDIA_TYPE_VIDEO && !coverArtOnly && last &&
                                     (last->disposition & AV_DISPOSITION_ATTACHED_PIC);
            if (!keepDefault && (FSourceStreams[size_t(fileBest)].Stream->disposition & AV_DISPOSITION_DEFAULT))
                fileScore -= 5000000;
            if (fileScore > bestScore) {
                bestScore = fileScore;
                found = fileBest;
            }
        }
        if (found >= 0)
            chosen.push_back({found, found});
    };
    if (!o.VideoDisable && oc->oformat->video_codec != AV_CODEC_ID_NONE)
        best(AVMEDIA_TYPE_VIDEO, [](const AVCodecParameters* p) { return int64_t(p->width) * p->height; });
    if (!o.AudioDisable && oc->oformat->audio_codec != AV_CODEC_ID_NONE)
        best(AVMEDIA_TYPE_AUDIO, [](const AVCodecParameters* p) { return int64_t(p->ch_layout.nb_channels); });
    // Subtitles: the first stream the container's encoder can take (text
    // to text, pictures to pictures), or the first one when the task names
    // its subtitle codec.
    const bool subtitleNamed = !FSettings.SubtitleCodecName.isEmpty();
    const AVCodec* subtitleEncoder = oc->oformat->subtitle_codec != AV_CODEC_ID_NONE
                                         ? ff::avcodec_find_encoder(oc->oformat->subtitle_codec)
                                         : nullptr;
    if (!o.SubtitleDisable && (subtitleEncoder || subtitleNamed)) {
        const int kinds = AV_CODEC_PROP_TEXT_SUB | AV_CODEC_PROP_BITMAP_SUB;
        const AVCodecDescriptor* out = subtitleEncoder ? ff::avcodec_descriptor_get(subtitleEncoder->id) : nullptr;
        for (size_t i = 0; i < FSourceStreams.size(); ++i) {
            const AVStream* st = FSourceStreams[i].Stream;
            if (st->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE ||
                (onlyInput >= 0 && FSourceStreams[i].FileIndex != onlyInput))
                continue;
            const AVCodecDescriptor* in = ff::avcodec_descriptor_get(st->codecpar->codec_id);
            // A stream or an encoder of no known kind (teletext) goes with any.
            const bool fits = in && out && ((in->props & out->props & kinds) || !in->props || !out->props);
            if (subtitleNamed || fits) {
                chosen.push_back({int(i), int(i)});
                break;
            }
        }
    }
    return true;
}

int TCustomFFmpeg::chooseStreams(TFileOptions& o, AVFormatContext* oc, int onlyInput)
{
    std::vector<TStreamChoice> chosen;
    if (!chooseSources(o, oc, onlyInput, chosen))
        return -1;
    // A join whose first input has no sound takes that of the first later
    // input that has: the output's sound starts in silence instead of the
    // sound of every input being lost. Copied sound cannot start in
    // silence: such a join has no sound, and the later inputs' sound stays
    // unmapped.
    const auto kind = [this](const TStreamChoice& c) {
        return FSourceStreams[size_t(c.Source)].Stream->codecpar->codec_type;
    };
    const auto isSound = [&](const TStreamChoice& c) { return kind(c) == AVMEDIA_TYPE_AUDIO; };
    if (onlyInput == 0 && o.StreamMaps.empty() && std::none_of(chosen.begin(), chosen.end(), isSound)) {
        for (int input = 1; input < SourceFileCount(); ++input) {
            std::vector<TStreamChoice> later;
            if (!chooseSources(o, oc, input, later))
                return -1;
            const auto sound = std::find_if(later.begin(), later.end(), isSound);
            if (sound == later.end())
                continue;
            // After the pictures, where the first input's sound would be.
            chosen.insert(std::find_if(chosen.begin(), chosen.end(),
                                       [&](const TStreamChoice& c) { return kind(c) != AVMEDIA_TYPE_VIDEO; }),
                          *sound);
            break;
        }
    }
    for (const TStreamChoice& c : chosen) {
        if (onlyInput >= 0 && FSourceStreams[size_t(c.Source)].FileIndex != onlyInput && copiesNextSound(o, oc))
            continue;
        const int created = int(FTargetStreams.size());
        switch (FSourceStreams[size_t(c.Source)].Stream->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO: CreateVideoStream(o, oc); break;
        case AVMEDIA_TYPE_AUDIO: CreateAudioStream(o, oc); break;
        case AVMEDIA_TYPE_DATA: CreateDataStream(o, oc); break;
        case AVMEDIA_TYPE_SUBTITLE: CreateSubtitleStream(o, oc); break;
        default: CreateAttachmentStream(o, oc); break;
        }
        FTargetStreams[size_t(created)].Source = c.Source;
        FTargetStreams[size_t(created)].SyncSource = c.SyncSource;
        FSourceStreams[size_t(c.Source)].Discard = false;
    }
    return 0;
}

bool TCustomFFmpeg::copiesNextSound(TFileOptions& o, AVFormatContext* oc)
{
    // The options match a stream by its kind and its place among the
    // output's streams: asked of a stand-in output holding the streams made
    // so far and the sound after them, they give the codec that sound
    // would get.
    TAVOutputContextPtr standIn(ff::avformat_alloc_context());
    if (!standIn)
        RaiseError(LoadResString(SCouldNotAllocStream));
    AVStream* sound = nullptr;
    for (unsigned i = 0; i <= oc->nb_streams; ++i) {
        sound = ff::avformat_new_stream(standIn.get(), nullptr);
        if (!sound)
            RaiseError(LoadResString(SCouldNotAllocStream));
        sound->codecpar->codec_type = i < oc->nb_streams ? oc->streams[i]->codecpar->codec_type : AVMEDIA_TYPE_AUDIO;
    }
    AnsiString name;
    MatchPerStreamOpt(o.CodecNames, standIn.get(), sound, name);
    return name == "copy";
}

int TCustomFFmpeg::AddJoinOutput(TFileOptions& o, AVFormatContext* oc, int firstStream, int input)
{
    std::vector<TStreamChoice> chosen;
    if (!chooseSources(o, oc, input, chosen))
        return -1;
    const size_t group = size_t(input);
    for (const TStreamChoice& c : chosen) {
        const AVMediaType type = FSourceStreams[size_t(c.Source)].Stream->codecpar->codec_type;
        for (size_t j = size_t(firstStream); j < FTargetStreams.size(); ++j) {
            TTargetStream& ost = FTargetStreams[j];
            if (ost.Source >= 0 && ost.JoinSources.size() == group && ost.Stream->codecpar->codec_type == type) {
                ost.JoinSources.push_back(c.Source);
                FSourceStreams[size_t(c.Source)].Discard = false;
                break;
            }
        }
    }
    // An input without sound carries silence in the encoded sound: the
    // sound after it stays in step with the pictures. Any other stream the
    // input cannot continue would be left without a source.
    for (size_t j = size_t(firstStream); j < FTargetStreams.size(); ++j) {
        TTargetStream& ost = FTargetStreams[j];
        if (ost.Source >= 0 && ost.JoinSources.size() == group && !ost.Copy &&
            ost.Stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            ost.JoinSources.push_back(-1);
        if (ost.Source >= 0 && ost.JoinSources.size() == group) {
            const AVFormatContext* ic = FSourceFiles[group].Context.get();
            FLastErrorText = LoadResStringFmt(
                SJoinMissingStream,
                {input, String::fromUtf8(ic->url), MediaTypeName(ost.Stream->codecpar->codec_type).toLower()});
            return -1;
        }
    }
    return input;
}

int TCustomFFmpeg::checkJoinedCopies(int firstStream)
{
    for (size_t j = size_t(firstStream); j < FTargetStreams.size(); ++j) {
        const TTargetStream& ost = FTargetStreams[j];
        if (!ost.Copy || ost.JoinSources.empty())
            continue;
        const AVCodecParameters* first = FSourceStreams[size_t(ost.JoinSources[0])].Stream->codecpar;
        for (size_t g = 1; g < ost.JoinSources.size(); ++g) {
            const TSourceStream& ist = FSourceStreams[size_t(ost.JoinSources[g])];
            const AVCodecParameters* p = ist.Stream->codecpar;
            String reason;
            if (p->codec_id != first->codec_id)
                reason = LoadResStringFmt(SJoinCopyCodec, {ff::avcodec_get_name(p->codec_id),
                                                           ff::avcodec_get_name(first->codec_id)});
            else if (p->codec_type == AVMEDIA_TYPE_VIDEO && (p->width != first->width || p->height != first->height))
                reason = LoadResStringFmt(SJoinCopySize, {p->width, p->height, first->width, first->height});
            else if (p->codec_type == AVMEDIA_TYPE_AUDIO && p->sample_rate != first->sample_rate)
                reason = LoadResStringFmt(SJoinCopySampleRate, {p->sample_rate, first->sample_rate});
            else if (p->codec_type == AVMEDIA_TYPE_AUDIO && p->ch_layout.nb_channels != first->ch_layout.nb_channels)
                reason = LoadResStringFmt(SJoinCopyChannels, {p->ch_layout.nb_channels, first->ch_layout.nb_channels});
            else if (p->extradata_size != first->extradata_size ||
                     (p->extradata_size > 0 && std::memcmp(p->extradata, first->extradata, size_t(p->extradata_size))))
                reason = LoadResString(SJoinCopyExtradata);
            if (reason.isEmpty())
                continue;
            const AVFormatContext* ic = FSourceFiles[size_t(ist.FileIndex)].Context.get();
            FLastErrorText = LoadResStringFmt(SJoinCopyDiffers, {ist.FileIndex, String::fromUtf8(ic->url),
                                                                 MediaTypeName(p->codec_type).toLower(), reason});
            return -1;
        }
    }
    return 0;
}

int TCustomFFmpeg::Join(TFileOptions& o, AVFormatContext* oc, int firstStream)
{
    for (size_t j = size_t(firstStream); j < FTargetStreams.size(); ++j) {
        TTargetStream& ost = FTargetStreams[j];
        if (ost.Source < 0)
            continue;
        // Sound taken from a later input is silence before it.
        const int from = FSourceStreams[size_t(ost.Source)].FileIndex;
        ost.JoinSources.assign(size_t(from), -1);
        ost.JoinSources.push_back(ost.Source);
    }
    for (int input = 1; input < SourceFileCount(); ++input)
        if (AddJoinOutput(o, oc, firstStream, input) < 0)
            return -1;
    if (checkJoinedCopies(firstStream) < 0)
        return -1;
    int64_t total = 0;
    for (const TSourceFile& file : FSourceFiles)
        if (file.Duration > 0)
            total += file.Duration;
    // A recording time shorter than the inputs ends the output earlier.
    FJoinRecordingTime = o.RecordingTime;
    if (total > FJoinRecordingTime)
        total = FJoinRecordingTime;
    FTotalDuration = total > 0 ? total : -1;
    FJoinGroupCount = SourceFileCount();
    FJoinGroup = 0;
    return 0;
}

int TCustomFFmpeg::loadVideoHooks(TVideoHookChain& pending)
{
    for (size_t i = FVideoHooksLoaded; i < FSettings.VideoHooks.size(); ++i) {
        const AnsiString value = FSettings.VideoHooks[i];
        if (pending.AddHook(SplitVideoHookValue(value)) != 0) {
            FLastErrorText = LoadResString(VideoHookConsts::SAddHookFailed) + LibraryText(value);
            logText(llFatal, FLastErrorText);
            return -1;
        }
    }
    return 0;
}

int TCustomFFmpeg::copyMetadata(TFileOptions& o, AVFormatContext* oc, int fileIndex)
{
    auto dictionaryOf = [&](AVFormatContext* ctx, const TMetadataMapEntry& e, bool input,
                            AVDictionary**& dict) -> bool {
        const int count = e.Type == 's' ? int(ctx->nb_streams)
                          : e.Type == 'c' ? int(ctx->nb_chapters)
                          : e.Type == 'p' ? int(ctx->nb_programs)
                                          : 1;
        if (e.Type != 'g' && e.Type != 's' && e.Type != 'c' && e.Type != 'p')
            RaiseError(LoadResString(SNeverOccurLower));
        if (e.Type != 'g' && (e.Index < 0 || e.Index >= count)) {
            const char* word = e.Type == 's' ? "stream" : e.Type == 'c' ? "chapter" : "program";
            FLastErrorText = LoadResStringFmt(SInvalidMetadataMapIndex, {word, e.Index});
            return false;
        }
        (void)input;
        dict = e.Type == 'g' ? &ctx->metadata
               : e.Type == 's' ? &ctx->streams[e.Index]->metadata
               : e.Type == 'c' ? &ctx->chapters[e.Index]->metadata
                               : &ctx->programs[e.Index]->metadata;
        return true;
    };
    for (const TMetadataMapPair& pair : o.MetaDataMaps) {
        if (pair.Input.FileIndex < 0)
            continue;
        if (pair.Input.FileIndex >= SourceFileCount()) {
            FLastErrorText = LoadResStringFmt(SInvalidMetadataMapIndex, {"input file", pair.Input.FileIndex});
            return -1;
        }
        AVDictionary** out = nullptr;
        AVDictionary** in = nullptr;
        if (!dictionaryOf(oc, pair.Output, false, out) ||
            !dictionaryOf(FSourceFiles[size_t(pair.Input.FileIndex)].Context.get(), pair.Input, true, in))
            return -1;
        ff::av_dict_copy(out, *in, AV_DICT_DONT_OVERWRITE);
    }
    if (!o.MetadataGlobalManual && !FSourceFiles.empty()) {
        ff::av_dict_copy(&oc->metadata, FSourceFiles[0].Context->metadata, AV_DICT_DONT_OVERWRITE);
        if (o.RecordingTime != INT64_MAX)
            ff::av_dict_set(&oc->metadata, "duration", nullptr, 0);
    }
    if (!o.MetadataStreamsManual) {
        for (size_t i = 0; i < FTargetStreams.size(); ++i) {
            const TTargetStream& ost = FTargetStreams[i];
            if (ost.FileIndex == fileIndex && ost.Source >= 0)
                ff::av_dict_copy(&ost.Stream->metadata, FSourceStreams[size_t(ost.Source)].Stream->metadata,
                                 AV_DICT_DONT_OVERWRITE);
        }
    }
    for (const TStreamValue& entry : o.Metadata) {
        const AnsiString text = std::get<AnsiString>(entry.Value);
        const qsizetype eq = text.indexOf('=');
        if (eq < 0) {
            FLastErrorText = LoadResStringFmt(SNoEqualInMetadata, {text});
            return -1;
        }
        char type = 'g';
        int index = 0;
        if (!parseMetaSpecifier(entry.Specifier, type, index)) {
            FLastErrorText = LoadResStringFmt(SInvalidMetadataSpecifier, {entry.Specifier});
            return -1;
        }
        AVDictionary** dict = nullptr;
        if (type == 'g') {
            dict = &oc->metadata;
        } else if (type == 's') {
            if (index < 0 || index >= int(oc->nb_streams)) {
                FLastErrorText = LoadResStringFmt(SInvalidMetadataStream, {index});
                return -1;
            }
            dict = &oc->streams[index]->metadata;
        } else if (type == 'c') {
            if (index < 0 || index >= int(oc->nb_chapters)) {
                FLastErrorText = LoadResStringFmt(SInvalidMetadataChapter, {index});
                return -1;
            }
            dict = &oc->chapters[index]->metadata;
        } else {
            FLastErrorText = LoadResStringFmt(SInvalidMetadataSpecifier, {entry.Specifier});
            return -1;
        }
        const AnsiString value = text.mid(eq + 1);
        ff::av_dict_set(dict, text.left(eq).constData(), value.isEmpty() ? nullptr : value.constData(), 0);
    }
    return 0;
}

void TCustomFFmpeg::dropOutput(AVFormatContext* oc, TUnfinishedOutput* part, size_t streamsBefore)
{
    FTargetStreams.resize(streamsBefore);
    if (oc) {
        const bool writesFile = !(oc->oformat->flags & AVFMT_NOFILE);
        if (writesFile && oc->pb)
            ff::avio_closep(&oc->pb);
        if (writesFile && part != nullptr && part->Size() == 0)
            part->Remove();
        ff::avformat_free_context(oc);
    }
    ResetOptionsContext(FOptions, false);
}

int TCustomFFmpeg::OpenOutput(const String& fileName, bool join)
{
    TFileOptions& o = FOptions;
    if (FJoinMode || (join && SourceFileCount() > 1 && !FTargetFiles.empty())) {
        FLastErrorText = LoadResString(SCannotJoin);
        logText(llError, FLastErrorText);
        return -1;
    }
    const bool joining = join && SourceFileCount() > 1;
    // Whatever this call changes of the task is undone unless the output
    // is opened: the plug-ins it configured, the values of its "-vhook"
    // options and the total duration.
    TVideoHookChain pendingHooks;
    struct TUndo {
        TCustomFFmpeg& Task;
        const int64_t TotalBefore;
        bool Opened = false;
        ~TUndo()
        {
            if (Opened)
                return;
            Task.FSettings.VideoHooks.resize(Task.FVideoHooksLoaded);
            Task.FTotalDuration = TotalBefore;
            Task.FJoinGroupCount = 0;
            Task.FJoinGroup = 0;
        }
    } undo{*this, FTotalDuration.load()};

    if (joining && FSettings.Pass != 0) {
        // Every group's fresh encoder would read the first pass's
        // statistics from the start.
        FLastErrorText = LoadResString(SJoinTwoPass);
        logText(llError, FLastErrorText);
        ResetOptionsContext(o, false);
        return -1;
    }
    if (loadVideoHooks(pendingHooks) < 0) {
        ResetOptionsContext(o, false);
        return -1;
    }
    const size_t streamsBefore = FTargetStreams.size();
    const AnsiString utf8 = Utf8FileName(fileName);
    AVFormatContext* oc = nullptr;
    int ret = ff::avformat_alloc_output_context2(&oc, nullptr, o.FormatName.isEmpty() ? nullptr : o.FormatName.constData(),
                                                 utf8.constData());
    if (ret < 0 || !oc) {
        FLastErrorText = ErrorText(fileName, ret < 0 ? ret : AVERROR(EINVAL));
        logText(llError, FLastErrorText);
        return -1;
    }
    String writingName;
    std::unique_ptr<TUnfinishedOutput> part;
    auto fail = [&](const String& text) {
        FLastErrorText = text;
        logText(llError, text);
        dropOutput(oc, part.get(), streamsBefore);
        return -1;
    };
    oc->interrupt_callback = FWriteInterruptCB;
    if (o.RecordingTime != INT64_MAX && o.RecordingTime > FTotalDuration)
        FTotalDuration = o.RecordingTime;

    try {
        if (chooseStreams(o, oc, joining ? 0 : -1) < 0)
            return fail(FLastErrorText);
        for (const AnsiString& attachment : o.Attachments) {
            TAVBufferPtr data;
            int size = 0;
            setReadMark();
            if (ReadFileContents(attachment, data, size) < 0)
                return fail(LoadResStringFmt(SCouldNotOpenAttachment, {attachment}));
            if (size <= 1)
                return fail(LoadResStringFmt(SAttachmentSize, {attachment}));
            TTargetStream& ost = CreateAttachmentStream(o, oc);
            ost.AttachmentFileName = attachment;
            AVCodecParameters* par = ost.Stream->codecpar;
            par->extradata = data.release();
            par->extradata_size = size - 1;
            qsizetype slash = attachment.lastIndexOf('/');
            if (slash < 0)
                slash = attachment.lastIndexOf('\\');
            ff::av_dict_set(&ost.Stream->metadata, "filename", attachment.mid(slash + 1).constData(),
                            AV_DICT_DONT_OVERWRITE);
        }
        // Joining is settled before a file is made for it.
        if (joining && Join(o, oc, int(streamsBefore)) < 0)
            return fail(FLastErrorText);
    } catch (...) {
        dropOutput(oc, part.get(), streamsBefore);
        throw;
    }

    if ((oc->oformat->flags & AVFMT_NEEDNUMBER) && !ff::av_filename_number_test(utf8.constData()))
        return fail(ErrorText(fileName, AVERROR(EINVAL)));

    AVDictionary* options = nullptr;
    ff::av_dict_copy(&options, FLibavOpts.FormatOpts, 0);
    TAVDictionaryPtr recordOptions(options);
    bool deferred = false;
    String targetName;
    if (!(oc->oformat->flags & AVFMT_NOFILE)) {
        const bool isFile = !isProtocolName(utf8);
        // Converting a file onto itself would destroy the input.
        if (isFile) {
            for (const TSourceFile& input : FSourceFiles)
                if (!input.FileName.isEmpty() && sameFile(plainFileName(fileName), plainFileName(input.FileName)))
                    return fail(LoadResStringFmt(SOutputIsInput, {fileName, input.FileName}));
        }
        if (isFile && FSettings.NeverOverwrite && QFileInfo::exists(fileName))
            return fail(LoadResStringFmt(SOutputExists, {fileName}));
        // A folder of the name would be found only when the finished output
        // is put in its place: refused now, as opening it for writing is.
        // An output that takes a numbered name when its own is taken takes
        // one for a folder there as for a file.
        // The program's window (which gives that rule) never writes through
        // a link at the name: the link is replaced, or the output numbered.
        const TOutputPlacement* placement = outputPlacement(int(FTargetFiles.size()));
        const bool numbered = placement && placement->NumberedName;
        const String at = numbered ? plainFileName(fileName) : resolvedOutputName(plainFileName(fileName));
        if (isFile && !(numbered && !placement->Overwrite) && QFileInfo(at).isDir() && !QFileInfo(at).isSymLink())
            return fail(ErrorText(fileName, AVERROR(EISDIR)));
        if (isFile && FDeferOutputFiles) {
            // The file is made when the task starts; its folder must take it.
            const QFileInfo target(at);
            const QFileInfo folder(target.path());
            if (!folder.isDir())
                return fail(ErrorText(fileName, AVERROR(ENOENT)));
            if (const int refusal = folderRefusal(target.path()); refusal < 0)
                return fail(ErrorText(fileName, refusal));
            if (size_t(target.fileName().toUtf8().size()) > nameLimit(target.path()))
                return fail(ErrorText(fileName, AVERROR(ENAMETOOLONG)));
            deferred = true;
        }
    }
    if (!(oc->oformat->flags & AVFMT_NOFILE) && !deferred) {
        const bool isFile = !isProtocolName(utf8);
        const TOutputPlacement* placement = outputPlacement(int(FTargetFiles.size()));
        const bool numbered = placement && placement->NumberedName;
        targetName = !isFile ? fileName : numbered ? plainFileName(fileName) : resolvedOutputName(plainFileName(fileName));
        writingName = fileName;
        if (isFile) {
            // Made in the folder opened now, and written through its own
            // descriptor: the output keeps to that folder whatever it is
            // called by the time the output is kept. For the program's
            // window a link at the name is never written through: the
            // output takes the name in the folder, and the file the link
            // leads to stays as it is.
            int error = 0;
            bool folderGone = false;
            part = TUnfinishedOutput::Make(targetName, [&targetName] { return temporaryNameFor(targetName); }, error,
                                           &folderGone);
            if (!part && folderGone)
                return fail(LoadResStringFmt(SOutputFolderGoneBefore, {plainFileName(fileName)}));
            if (!part)
                return fail(ErrorText(fileName, AVERROR(error != 0 ? error : EIO)));
            writingName = part->Name();
        }
        setWriteMark();
        ret = ff::avio_open2(&oc->pb, Utf8FileName(part ? part->WritePath() : writingName).constData(), AVIO_FLAG_WRITE,
                             &oc->interrupt_callback, &options);
        recordOptions.release();
        recordOptions.reset(options);
        if (ret < 0) {
            const String text = ErrorText(fileName, ret);
            if (part)
                part->Remove();
            part.reset();
            writingName.clear();
            return fail(text);
        }
    }
    if (o.MuxPreload != 0.0f) {
        ff::av_dict_set_int(&options, "preload", int64_t(o.MuxPreload * 1000000), 0);
        recordOptions.release();
        recordOptions.reset(options);
    }
    oc->max_delay = int(o.MuxMaxDelay * 1000000);
    if (FSettings.LoopOutput >= 0) {
        logText(llWarning, LoadResString(SLoopOutputDeprecated));
        ff::av_dict_set_int(&options, "loop", FSettings.LoopOutput, 0);
        recordOptions.release();
        recordOptions.reset(options);
    }
    if (o.ChaptersInputFile != INT_MAX && o.ChaptersInputFile >= SourceFileCount())
        return fail(LoadResStringFmt(SInvalidChapterInput, {o.ChaptersInputFile}));
    if (copyMetadata(o, oc, int(FTargetFiles.size())) < 0)
        return fail(FLastErrorText);

    TTargetFile of;
    of.Context.reset(oc);
    of.Options = std::move(recordOptions);
    of.FirstStream = int(FTargetStreams.size()) - int(oc->nb_streams);
    of.RecordingTime = o.RecordingTime;
    of.StartTime = o.StartTime;
    of.LimitFileSize = o.LimitFileSize;
    of.FileName = fileName;
    of.WritingName = writingName;
    of.Part = std::move(part);
    of.TargetName = targetName.isEmpty() ? fileName : targetName;
    of.Deferred = deferred;
    FTargetFiles.push_back(std::move(of));
    FJoinMode = joining;
    if (!FVideoHookChain)
        FVideoHookChain = std::make_unique<TVideoHookChain>();
    FVideoHookChain->Append(pendingHooks);
    FVideoHooksLoaded = FSettings.VideoHooks.size();
    FVideoHookCount = FVideoHookChain->Count();
    undo.Opened = true;
    ResetOptionsContext(o, false);
    return int(FTargetFiles.size()) - 1;
}
