// FFmpeg.h - one conversion task: the command-line tool's settings, the
// options context option strings are parsed into, and its opened inputs.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include "engine/FFDecode.h"
#include "engine/FFLog.h"
#include "engine/FFOptions.h"
#include "engine/FFOwnFilters.h"
#include "engine/FFRecordingsTimeline.h"
#include "engine/FormatConverter.h"
#include "engine/OutputPlacement.h"
#include "engine/FrameHook.h"
#include "engine/Previewer.h"
#include "engine/VideoHookChain.h"
#include "engine/FFUtils.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ResString.h"
#include "platform/rtl/String.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/rtl/Thread.h"

namespace FFmpegConsts {
VORLANE_RESOURCESTRING(SParseOptions, "ParseOptions: %s");
VORLANE_RESOURCESTRING(SParsePresets, "ParsePresets: %s");
VORLANE_RESOURCESTRING(SMissingArgument, "Missing argument for option \"%s\"");
VORLANE_RESOURCESTRING(SFailedToSetValue, "Failed to set value \"%s\" for option \"%s\"");
VORLANE_RESOURCESTRING(SFailedToParseOptions, "Failed to parse options");
VORLANE_RESOURCESTRING(SFailedToParseOptionsOn, "Failed to parse options on %s");
VORLANE_RESOURCESTRING(SInvalidOptionIgnore, "Invalid option found while parsing options, ignore");
VORLANE_RESOURCESTRING(SInvalidSyntax, "Invalid syntax: \"%s\"");
VORLANE_RESOURCESTRING(SInvalidOptionOrArgument, "Invalid option or argument: \"%s\", parsed as \"%s\" = \"%s\"");
VORLANE_RESOURCESTRING(SPresetNotFound, "Preset file \"%s\" not found");
VORLANE_RESOURCESTRING(SPresetInvalidSyntax, "%s: Invalid syntax: \"%s\"");
VORLANE_RESOURCESTRING(SPresetInvalidOption, "%s: Invalid option or argument: \"%s\", parsed as \"%s\" = \"%s\"");
VORLANE_RESOURCESTRING(SNotSupportedIgnore, "options \"%s\" not supported, ignore");
VORLANE_RESOURCESTRING(SNotSupported, "options \"%s\" not supported");
VORLANE_RESOURCESTRING(SCropRemoved, "Option \"%s\" has been removed, use the crop filter instead");
VORLANE_RESOURCESTRING(SPadRemoved, "Option \"%s\" has been removed, use the pad filter instead");
VORLANE_RESOURCESTRING(SChannelDeprecated, "This option is deprecated, use -channel.");
VORLANE_RESOURCESTRING(SStandardDeprecated, "This option is deprecated, use -standard.");
VORLANE_RESOURCESTRING(SInvalidLogLevel, "Invalid loglevel \"%s\". Possible levels are numbers or:\r\n");
VORLANE_RESOURCESTRING(SBitrateAmbiguous, "Please use -b:a or -b:v, -b is ambiguous");
VORLANE_RESOURCESTRING(SMapMetaDataDeprecated,
                       "-map_meta_data is deprecated and will be removed soon. Use -map_metadata instead.");
VORLANE_RESOURCESTRING(STimestampDeprecated, "%s is deprecated, set the \"creation_time\" metadata tag instead.");
VORLANE_RESOURCESTRING(SInvalidSyncFileIndex, "Invalid sync file index: %d.");
VORLANE_RESOURCESTRING(SSyncStreamNoMatch, "Sync stream specification in map %s does not match any streams.");
VORLANE_RESOURCESTRING(SInvalidInputFileIndex, "Invalid input file index: %d.");
VORLANE_RESOURCESTRING(SStreamMapNoMatch, "Stream map \"%s\" matches no streams.");
VORLANE_RESOURCESTRING(SMapChanSyntax,
                       "Syntax error, mapchan usage: [file.stream.channel|-1][:syncfile:syncstream]");
VORLANE_RESOURCESTRING(SMapChanInputFile, "mapchan: invalid input file index: %d");
VORLANE_RESOURCESTRING(SMapChanInputStream, "mapchan: invalid input file stream index #%d.%d");
VORLANE_RESOURCESTRING(SMapChanNotAudio, "mapchan: stream #%d.%d is not an audio stream.");
VORLANE_RESOURCESTRING(SMapChanChannel, "mapchan: invalid audio channel #%d.%d.%d");
VORLANE_RESOURCESTRING(SInvalidMetadataType, "Invalid metadata type %s.");
VORLANE_RESOURCESTRING(SIncorrectAspect, "Incorrect aspect ratio specification.");
VORLANE_RESOURCESTRING(SInvalidCodecType, "Invalid %s type '%s'");
VORLANE_RESOURCESTRING(SUnknownCodec, "Unknown %s '%s'");
VORLANE_RESOURCESTRING(SInvalidBitsPixel, "Invalid BitsPixel %d");
VORLANE_RESOURCESTRING(SValueNotWithin, "The value for \"%s\" was \"%s\" which is not within %d - %d");
VORLANE_RESOURCESTRING(SStreamIdSyntax, "Invalid value \"%s\" for option \"%s\", required syntax is \"index:value\"");
VORLANE_RESOURCESTRING(SCheckStreamSpecifier, "check_stream_specifier");
VORLANE_RESOURCESTRING(SUnknownTarget, "Unknown target: %s");
VORLANE_RESOURCESTRING(SCouldNotDetermineNorm,
                       "Could not determine norm (PAL/NTSC/NTSC-Film) for target.\r\nPlease prefix target with "
                       "\"pal-\", \"ntsc-\" or \"film-\",\r\nor set a framerate with \"-r xxx\".");
VORLANE_RESOURCESTRING(SAssumingNorm, "Assuming %s for target.");
}  // namespace FFmpegConsts

#include "engine/FFTaskConsts.h"

// Every fatal error inside a task.
VORLANE_DECLARE_EXCEPTION(FFmpegException, Exception);

// Closes an input's format context while the format library is bound.
struct TAVInputContextDeleter {
    void operator()(AVFormatContext* ctx) const;
};
using TAVInputContextPtr = std::unique_ptr<AVFormatContext, TAVInputContextDeleter>;

// Whether the input context is only a copy of what probing described of a
// container (its streams, programs and metadata), made while the input waits
// its turn: no demuxer runs in it and nothing can be read from it.
bool IsDescriptionOnly(const AVFormatContext* ctx);

// Closes an output's file (when the container writes one) and frees its context.
struct TAVOutputContextDeleter {
    void operator()(AVFormatContext* ctx) const;
};
using TAVOutputContextPtr = std::unique_ptr<AVFormatContext, TAVOutputContextDeleter>;

struct TFilterGraphDeleter {
    void operator()(AVFilterGraph* graph) const;
};
using TFilterGraphPtr = std::unique_ptr<AVFilterGraph, TFilterGraphDeleter>;

struct TBSFDeleter {
    void operator()(AVBSFContext* bsf) const;
};
using TBSFPtr = std::unique_ptr<AVBSFContext, TBSFDeleter>;

// ---- audio path and statistics ----
struct TSwrDeleter {
    void operator()(SwrContext* swr) const;
};
using TSwrPtr = std::unique_ptr<SwrContext, TSwrDeleter>;

struct TAudioFifoDeleter {
    void operator()(AVAudioFifo* fifo) const;
};
using TAudioFifoPtr = std::unique_ptr<AVAudioFifo, TAudioFifoDeleter>;

struct TFileCloser {
    void operator()(FILE* f) const;
};
using TFilePtr = std::unique_ptr<FILE, TFileCloser>;

// Scales samples in place by volume / 256 with the tool's rounding and
// clipping; planes as the libraries lay them out (one plane of interleaved
// values for packed formats, one per channel for planar ones). False, with
// nothing changed, for a format it cannot scale.
bool ScaleSamples(uint8_t* const* planes, int planeCount, int valuesPerPlane, AVSampleFormat format, int volume);

// "size=... time=hh:mm:ss.hh bitrate=...kbits/s" of a status line: bytes
// written and the output time in µs; a time of 0 gives a bit rate of 0.
String StatusSizeText(int64_t bytesWritten, int64_t time, double* bitRate = nullptr);

// A decoder being drained at the end of its input may fail on one picture
// (a frame-threaded decoder reports a damaged packet this late) and still
// hold good ones behind it: the drain goes on past such errors, the first
// of them is kept for the report. Take is false once there were so many
// that the decoder is not getting anywhere.
struct TDrainErrors {
    int First = 0;
    int Count = 0;
    bool Take(int error)
    {
        if (!First)
            First = error;
        return ++Count <= 256;
    }
};

// What a stream is, as far as what is set up for it depends on it: its kind
// and codec, its picture size and its sound's rate and channels. A file
// changed since it was added is read as it now is while its streams keep
// these.
struct TStreamShape {
    AVMediaType Type = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID Codec = AV_CODEC_ID_NONE;
    int Width = 0, Height = 0, SampleRate = 0, Channels = 0;
    bool operator==(const TStreamShape&) const = default;
};
TStreamShape StreamShapeOf(const AVCodecParameters* par);
// The shapes of the context's first count streams (all: count < 0).
std::vector<TStreamShape> StreamShapesOf(const AVFormatContext* ic, int count = -1);

// How an input was opened and probed: what an input closed while it waits
// its turn is opened and probed again with, to the same state.
struct TInputRecipe {
    const AVInputFormat* Format = nullptr;  // as named, or nullptr: probed
    TAVDictionaryPtr FormatOptions;         // as handed to the open
    TAVDictionaryPtr CodecOptions;
    const AVCodec* VideoCodec = nullptr;
    const AVCodec* AudioCodec = nullptr;
    const AVCodec* SubtitleCodec = nullptr;
    std::vector<AVCodecID> CodecIds;  // the streams' codecs as probing began
    int64_t StartTime = 0;
    // The file as it was before its first opening (a regular file only):
    // found the same at its turn, what probing described of it then holds,
    // and it is opened again without being probed.
    bool Stamped = false;
    uint64_t Device = 0, Inode = 0;
    int64_t Size = 0, Modified = 0;
};

// One opened input.
struct TSourceFile {
    // The container; for an input waiting its turn, only a copy of what
    // probing described (IsDescriptionOnly), opened again by Recipe when its
    // reading begins.
    TAVInputContextPtr Context;
    std::unique_ptr<TInputRecipe> Recipe;
    // How an input held open was opened, until its first packet is read:
    // its file, touched or written to meanwhile, is then looked at again.
    std::unique_ptr<TInputRecipe> OpenedBy;
    String FileName;  // as the input was named
    bool EndReached = false;
    int FirstStream = 0;
    int64_t TSOffset = 0;  // microseconds, added to every packet time stamp
    int64_t GivenTSOffset = 0;  // µs, the input's "itsoffset"
    int StreamCount = 0;   // streams that appear later are ignored
    bool RateEmu = false;
    int64_t Duration = -1;  // µs after the start option; -1 unknown
    // What is added to a time on the file's own clock to place it on the
    // conversion's, µs, as the input was opened (later discontinuities move
    // TSOffset, not this).
    int64_t ClockShift = 0;
    // Where the reading begins, µs on the conversion's clock: the file's
    // start, or the place the start option names.
    int64_t ReadStart = 0;
    // The length its header states, µs from ReadStart, taken when its
    // reading ended; -1 when it states none.
    int64_t StatedLength = -1;
    // How far it was read, µs on the conversion's clock; NOPTS before the first packet.
    int64_t ReadTo = AV_NOPTS_VALUE;
    // The reading ended on an error, or what was read was damaged: a read
    // error, a packet marked corrupt, or a packet its decoder refused.
    bool Damaged = false;
    // The file is cut or broken: its reading ended on an error, its last
    // packet came short, its index or its container's size names data
    // past its end, or it shrank while it was read.
    bool Cut = false;
    bool LastPacketCorrupt = false;  // the last packet read came short or damaged
    // The file's size in bytes as the conversion began; 0 where unknown.
    int64_t SizeAtStart = 0;
    // Joining: where this input begins on the output's clock, and where
    // the packets read from it end (µs; NOPTS before the first).
    int64_t JoinStart = 0;
    int64_t JoinEnd = AV_NOPTS_VALUE;
    int64_t PicturesEnd = AV_NOPTS_VALUE;  // where its pictures' packets end, as JoinEnd
    // Its clock starts again part-way (recordings joined end to end): it
    // lasts longer than its container states.
    bool ClockStartsAgain = false;
    // Where its packets go on the conversion's clock, for a container whose
    // clock may start again part-way (recordings joined end to end); the
    // shift it gave last (µs, beside TSOffset).
    std::optional<TRecordingsTimeline> Timeline;
    int64_t TimelineShift = 0;
    // An input read after another let go of what probing buffered; before
    // its first packet its reading goes back where probing left its start,
    // the given time stamp sought as the open did (µs on the file's clock).
    bool Rewind = false;
    int64_t RewindTo = 0;
    int64_t RewindMax = INT64_MAX;
    // Reads the input's information once, when it is opened; it never
    // touches the context again, so the task may free it at any time.
    std::unique_ptr<TFFDecoder> Decoder;
    // The description an input waited as, while it is read: it stands for
    // the input again when its reading ends.
    TAVInputContextPtr WaitedAs;
};

// One stream of an opened input.
struct TSourceStream {
    int FileIndex = 0;
    AVStream* Stream = nullptr;
    bool Discard = true;
    bool DecodingNeeded = false;
    const AVCodec* Decoder = nullptr;
    TCodecContextPtr DecoderContext;  // opened by the set-up when decoding is needed
    TFramePtr DecodedFrame;
    TFramePtr FilteredFrame;
    int64_t Start = 0;     // clock at the start, for rate emulation
    int64_t NextTime = AV_NOPTS_VALUE;  // microseconds
    int64_t Time = 0;      // microseconds
    double TSScale = 1.0;
    TDisplayTurn Turn;  // what turns the pictures upright; none with "-noautorotate"
    bool AtStart = true;
    // The audio clock in samples: where the next decoded frame is expected,
    // and the time stamp of the packet before (NOPTS: none yet).
    int64_t AudioClockNext = AV_NOPTS_VALUE;
    int64_t PrevPacketPts = AV_NOPTS_VALUE;
    bool ShowedMultiFrameWarning = false;
    TAVDictionaryPtr Options;
    int FrameCounter = 0;
    bool Flushed = false;
    // Presentation and decoding times of the packet being decoded (µs).
    int64_t KeptPts = AV_NOPTS_VALUE;
    int64_t KeptDts = AV_NOPTS_VALUE;
};

// One output. Written under a temporary name next to FileName when the
// container writes one file; renamed over FileName when the task ends well.
struct TTargetFile {
    TAVOutputContextPtr Context;
    TAVDictionaryPtr Options;
    int FirstStream = 0;
    int64_t RecordingTime = INT64_MAX;
    int64_t StartTime = 0;
    int64_t LimitFileSize = INT64_MAX;
    String FileName;      // the name asked for
    String WritingName;   // the name written (FileName or the temporary one)
    // The temporary file written, when there is one.
    std::unique_ptr<TUnfinishedOutput> Part;
    // Where a kept output goes: FileName, or the file its symbolic link names.
    String TargetName;
    // Checked but not yet made: the file is made when the task starts.
    bool Deferred = false;
    bool HeaderWritten = false;
};

// What a later join group's video graph is made from, besides what every
// group shares (the encoder's settings, the flags and the thread count):
// two inputs that give the same make the same graph.
struct TJoinGraphInput {
    int Width = 0, Height = 0, Format = -1;
    int SarNum = 0, SarDen = 1, RateNum = 0, RateDen = 0;
    int Transpose = -1;
    bool HorizontalFlip = false, VerticalFlip = false;
    long Angle = 0;
    bool operator==(const TJoinGraphInput&) const = default;
};

// One output stream.
struct TTargetStream {
    int FileIndex = 0;
    int Index = 0;
    int Source = -1;       // TSourceStream index; -1 none
    AVStream* Stream = nullptr;
    TCodecContextPtr Encoder;  // the encoder context (also used for copied streams' parameters)
    bool EncodingNeeded = false;
    int FrameNumber = 0;
    int SyncSource = -1;
    int64_t OutputClock = 0;  // next output time in the encoder time base
    // The frame-rate synchronisation's memory: the last picture, kept to fill
    // a gap before the next; how often each of the last three pictures
    // repeated the one before it; whether the last one was left out.
    TFramePtr LastPicture;
    int64_t LastRepeats[3] = {};
    bool LastDropped = false;
    std::vector<TBSFPtr> BitstreamFilters;
    const AVCodec* Codec = nullptr;
    int64_t MaxFrames = INT64_MAX;
    bool VideoResample = false;
    int ResampleHeight = 0, ResampleWidth = 0, ResamplePixFmt = -1;
    AVRational FrameRate{0, 0};
    bool ForceFps = false;
    int TopFieldFirst = -1;
    float FrameAspect = 0;
    std::vector<int64_t> ForcedKeyFrames;
    int NextForcedKeyFrame = 0;
    TFilterGraphPtr FilterGraph;
    AVFilterContext* FilterSource = nullptr;
    AVFilterContext* FilterSink = nullptr;
    AnsiString FilterChain;
    bool ChainGiven = false;  // the user gave a filter chain
    TOwnFilterChainPtr OwnFilters;  // the chain's own filters and the graphs after them
    int SwsFlags = 0;
    TAVDictionaryPtr EncoderOptions;
    bool PastRecordingTime = false;
    bool Copy = false;
    AnsiString AttachmentFileName;
    bool CopyInitialNonKeyframes = false;
    bool Drained = false;
    int64_t LastWrittenDts = AV_NOPTS_VALUE;
    int64_t LastMuxDts = AV_NOPTS_VALUE;  // the last DTS handed to the muxer, in the stream's time base
    std::vector<uint16_t> IntraMatrix, InterMatrix;  // kept until the encoder is opened
    std::vector<RcOverride> RcOverrides;
    int LastQuality = -1;  // lambda of the last encoded picture, -1 none
    bool Opened = false;
    // ---- audio path ----
    bool AudioResample = false;
    int ResampleSampleFmt = -1, ResampleChannels = 0, ResampleSampleRate = 0;  // the decoder's, as last seen
    TSwrPtr Resampler;
    TAudioFifoPtr SampleQueue;  // encoder samples waiting for a whole frame
    // Where the queued samples came from: the output time of each run's first
    // sample and the run's length. An encoder frame takes the time of the
    // run its first sample is in, counted on within the run; empty when the
    // clock only counts samples (audio synchronisation on).
    struct TQueuedRun {
        int64_t Time;
        int64_t Samples;
    };
    std::deque<TQueuedRun> QueuedRuns;
    float RematrixVolume = 1.0f;
    std::vector<TChannelMapEntry> ChannelMapEntries;  // the "map_channel" entries naming this output stream
    std::vector<int> ChannelMap;  // source channel of each channel; -1 silent (set-up keeps those of its source)
    // ---- statistics of the last packet, two-pass files ----
    int LastPictType = 0;
    int64_t LastErrors[4] = {};
    TFilePtr PassLog;               // first pass: the encoder's statistics go here
    std::vector<char> PassStatsIn;  // second pass: what the encoder reads (kept here, never moved)
    // ---- joining ----
    // The source of this stream in each join group (the first is Source);
    // empty when the output joins nothing.
    std::vector<int> JoinSources;
    // The encoder's settings before it was first opened: every later group
    // gets a fresh encoder made from them.
    TCodecContextPtr EncoderTemplate;
    AnsiString JoinFilterChain;  // the filter chain of every group's graph
    // What the graph was made from, when it is a later group's graph whose
    // filters keep no picture from one to the next (no chain given): the
    // next group goes on with it where its input gives the same.
    std::optional<TJoinGraphInput> GraphInput;
    bool GraphGoesOn = false;  // at the seam being crossed
};

// The progress report: file index (-1 on the last), frame number, frames per
// second, quality, bit rate (kbit/s), bytes written, current and total duration (µs).
using TProgressEvent = TDelegate<void(TObject* Sender, int fileIndex, int frameNumber, int fps, float quality,
                                      float bitRate, int64_t bytesWritten, int64_t currentDuration,
                                      int64_t totalDuration)>;
using TTerminateEvent = TDelegate<void(TObject* Sender)>;

class TCustomFFmpeg : public TObject {
public:
    TCustomFFmpeg();
    // A task that opens nothing before it starts makes the libraries'
    // option holders as it starts (Reopen), not now.
    struct TOpenedLater {};
    explicit TCustomFFmpeg(TOpenedLater);
    ~TCustomFFmpeg() override;

    String ClassName() const override { return String::fromLatin1("TCustomFFmpeg"); }

    // Requires the libraries: every setting gets its default, the option
    // table is built and the options context reset.
    void ResetDefaults();

    // The text becomes the last error text, is logged at llFatal and raised.
    [[noreturn]] void RaiseError(const String& text);
    [[noreturn]] void RaiseError(const TResStringRec& format, TVarRecs args);

    // ---- option strings ----
    void ParseOptions(const AnsiString& text);
    void ParsePresets(const AnsiString& text);

    bool StrictOptions() const { return FStrictOptions; }
    void SetStrictOptions(bool value) { FStrictOptions = value; }
    const String& OptionError() const { return FOptionError; }
    const String& LastErrorText() const { return FLastErrorText; }

    const TFFmpegSettings& Settings() const { return FSettings; }
    TFileOptions& OptionsContext() { return FOptions; }
    const TFileOptions& OptionsContext() const { return FOptions; }
    const TLibavOptions& LibavOptions() const { return FLibavOpts; }
    const TOptionDef* OptionTable() const { return FOptionTable; }

    void BuildOptionTable();
    // Clears the context for the next file; after an input the recording
    // time stays (an input's -t applies to the output options that follow).
    void ResetOptionsContext(TFileOptions& o, bool isInput);

    // The last entry of list whose specifier selects the stream is stored
    // into var (var keeps its value when none does); an invalid specifier
    // is the task's fatal error.
    template <class T>
    void MatchPerStreamOpt(const TStreamValues& list, AVFormatContext* s, AVStream* st, T& var);

    // ---- the option parser's steps ----
    static const TOptionDef* FindOption(const TOptionDef* table, const AnsiString& name);
    int ParseOption(TFileOptions& o, const AnsiString& name, const AnsiString* value);
    int ParseOptionList(TFileOptions& o, const std::vector<AnsiString>& words, bool strict);
    static int LocateOption(const std::vector<AnsiString>& words, const TOptionDef* table, const AnsiString& name);

    // ---- routines used when files are opened ----
    double ParseAspectRatio(const AnsiString& text);
    const AVCodec* FindCodecOrFail(const AnsiString& name, AVMediaType type, bool encoder);
    const AVCodec* ChooseDecoder(TFileOptions& o, AVFormatContext* s, AVStream* st);

    int SourceFileCount() const { return int(FSourceFiles.size()); }
    int TargetFileCount() const { return int(FTargetFiles.size()); }
    const TSourceFile& SourceFile(int i) const { return FSourceFiles[size_t(i)]; }
    const TTargetFile& TargetFile(int i) const { return FTargetFiles[size_t(i)]; }
    int SourceStreamCount() const { return int(FSourceStreams.size()); }
    int TargetStreamCount() const { return int(FTargetStreams.size()); }
    const TTargetStream& TargetStream(int i) const { return FTargetStreams[size_t(i)]; }

    // ---- inputs ----
    // The new input's index, or a negative library code with the last error text.
    int OpenInput(TFileOptions* o, const String& fileName);
    void RegisterInputStreams(TFileOptions& o, AVFormatContext* ic, const AVCodec* const* decoders);
    void SaveAttachment(AVStream* st, const AnsiString& fileName);
    bool CheckOverwrite(const String& fileName);

    // ---- outputs ----
    // 0, or -1 with the last error text; no trace of the output is left on failure.
    // With join and several inputs the inputs are written one after another
    // into the one output (see Join).
    int OpenOutput(const String& fileName, bool join = false);
    // Join mode: whether the output joins the inputs, how many inputs it
    // joins (the groups), and the group being converted.
    bool JoinMode() const { return FJoinMode; }
    // Both may be read from any thread while the task runs.
    int JoinGroupCount() const { return FJoinGroupCount.load(); }
    int JoinGroup() const { return FJoinGroup.load(); }
    // The plug-ins of "-vhook" configured for this task now (none once a
    // conversion has ended and released them).
    int VideoHookCount() const { return FVideoHookCount.load(); }

    // ---- output streams ----
    TTargetStream& CreateOutputStream(TFileOptions& o, AVFormatContext* oc, AVMediaType type);
    TTargetStream& CreateVideoStream(TFileOptions& o, AVFormatContext* oc);
    TTargetStream& CreateAudioStream(TFileOptions& o, AVFormatContext* oc);
    TTargetStream& CreateDataStream(TFileOptions& o, AVFormatContext* oc);
    TTargetStream& CreateSubtitleStream(TFileOptions& o, AVFormatContext* oc);
    TTargetStream& CreateAttachmentStream(TFileOptions& o, AVFormatContext* oc);
    void PickEncoder(TFileOptions& o, AVFormatContext* oc, TTargetStream& ost);
    void ReadKeyFrameTimes(const AnsiString& text, TTargetStream& ost);
    // 64 coefficients; raises "Syntax error in matrix ..." when fewer are given.
    void ReadQuantMatrix(uint16_t* matrix, const AnsiString& text);

    // ---- queued tasks ----
    // A task waiting in a queue holds no file and little memory: its owner
    // records how it was built, step by step, and parks it (inputs closed,
    // outputs checked but not made); the task opens everything again, the
    // same way, when it starts.
    struct TBuildStep {
        bool Output = false;
        String FileName;
        bool HasOptions = false;  // whether the option and preset texts were applied
        AnsiString Options, Presets;
        bool Join = false;
        bool Strict = true;
        // An input file as it was probed; known for regular files only.
        bool Known = false;
        uint64_t Device = 0, Inode = 0;
        int64_t Size = 0, Modified = 0;  // bytes, ns
        std::vector<TStreamShape> Streams;  // as probed
    };
    // The identity of an input is taken now.
    void RecordBuildStep(TBuildStep step);
    // A step of a task that opens nothing before it starts: the task holds
    // no file, as a parked one, and its inputs are first opened and probed
    // when it starts, so no identity is taken of them.
    void RecordUnopenedStep(TBuildStep step)
    {
        FBuildSteps.push_back(std::move(step));
        FParked = true;
    }
    const std::vector<TBuildStep>& BuildSteps() const { return FBuildSteps; }
    // While set, OpenOutput checks a file output without making it; the
    // task makes it when it starts.
    bool DeferOutputFiles() const { return FDeferOutputFiles; }
    void SetDeferOutputFiles(bool value) { FDeferOutputFiles = value; }
    // Whether the task was built from recorded steps only and every input
    // is a regular file, which can be opened again.
    bool CanPark() const;
    bool Parked() const { return FParked; }
    // Closes the inputs and forgets the outputs' set-up; false, with
    // nothing changed, when the task cannot be parked.
    bool Park();
    // Builds the task again from its steps, checking that every input is
    // still the file that was probed; outputs are made when createOutputs
    // is set, else only checked. Raises FFmpegException with the reason.
    void Reopen(bool createOutputs);

    // ---- set-up ----
    int PrepareConversion();
    int OpenInputDecoder(int sourceIndex, String& error);
    void LogStreamMapping();
    void CheckUnusedOptions(const AVDictionary* dict);
    void RefuseExperimental(const AVCodecContext* ctx, bool isEncoder);
    void FitSampleFormat(AVCodecContext* enc, const AVCodec* codec);
    void FitSampleRate(AVCodecContext* enc, const AVCodec* codec);
    void FitPixelFormat(AVCodecContext* enc, const AVCodec* codec);

    // ---- the conversion ----
    void Transcode();
    int ProcessPacket(int sourceIndex, const AVPacket* packet);
    // Logs "Error while decoding ..." for the stream (or raises it with
    // exit-on-error) and marks its input damaged.
    void reportDecodeError(int sourceIndex);
    // The shift (µs, beside the input's TSOffset) that places the packet read
    // on the conversion's clock across the places where the input's clock
    // starts again; a damaged time of the packet becomes its other one.
    int64_t placeOnTimeline(TSourceFile& input, AVPacket* packet);
    bool StreamWantsPacket(int sourceIndex, TTargetStream& ost);
    void CopyPacket(int sourceIndex, TTargetStream& ost, const AVPacket* packet);
    void WaitRateEmulation(int sourceIndex);
    void DrainEncoders();
    void WritePacket(TTargetStream& ost, AVPacket* packet);
    void WarnShortInputs();
    int64_t statedLength(const TSourceFile& input) const;
    void FixMuxTimestamps(TTargetStream& ost, AVFormatContext* oc, AVPacket* packet);
    void ReportProgress(int64_t currentTime, int64_t timerStart, bool isLast, int fileIndex);
    // laterGroup: the graph of a later join group, whose encoder keeps the
    // first group's size and aspect; the chain runs on the new input as it
    // is and one scale after it fits its pictures to the encoder.
    int BuildVideoFilterGraph(int sourceIndex, TTargetStream& ost, bool laterGroup = false);
    int DecodeVideo(int sourceIndex, const AVPacket* packet);
    void EncodeVideo(TTargetStream& ost, AVFrame* picture, float quality, int sourceIndex);
    int DecodeAudio(int sourceIndex, const AVPacket* packet);
    void EncodeAudio(TTargetStream& ost, int sourceIndex, AVFrame* frame);
    // The resampler's and the queue's last samples, then the encoder's.
    // At a join seam (last false) only whole frames leave the queue: the
    // rest goes on in the next group's first frames, with no silence
    // between.
    void DrainAudio(TTargetStream& ost, bool last = true);
    void WriteVideoStats(TTargetStream& ost, int frameSize, int frameNumber);
    // Two-pass log of an encoded stream: 0, or a negative code with the last error text.
    int OpenPassLog(TTargetStream& ost, int streamIndex);

    // The audio hook: decoded samples (packed, whatever the decoder gives)
    // that the handler may change in place; by default OnAudioHook.
    virtual bool AudioHookAssigned() const { return OnAudioHook.Assigned(); }
    virtual void CallAudioHook(uint8_t* samples, int64_t time, int size, int sampleRate, int channels,
                               AVSampleFormat format)
    {
        if (OnAudioHook.Assigned())
            OnAudioHook(this, samples, time, size, sampleRate, channels, format);
    }

    // ---- frame hooks and preview (FrameHook.cpp) ----
    // Bound by the owner before the run; a hook whose handler asks to stop
    // is cleared by the task's thread.
    TAudioHookProc OnAudioHook;
    TVideoHookProc OnVideoInputHook;
    TVideoHookProc OnVideoOutputHook;
    TFrameHookProc OnFrameInputHook;
    TFrameHookProc OnFrameOutputHook;
    TPreviewBitmapProc OnPreviewBitmap;
    // Every decoded picture: deinterlacing and the input-side hooks; the
    // picture then carries what they made of it.
    void PrepareInputPicture(int sourceIndex, AVFrame* picture);
    // A picture about to be encoded, after the output-side hooks and the
    // preview: picture itself, or the task's hooked copy of it.
    AVFrame* PrepareOutputPicture(TTargetStream& ost, AVFrame* picture);
    // converted: whether the converter's bitmap shows the picture.
    void CallBitmapHook(TVideoHookProc& hook, TFormatConverter& converter, bool& converted, AVFrame* picture,
                        int64_t frameTime, int frameNumber);
    // pixelShape: the shape of the encoded pixels (the encoder's sample
    // aspect), which the preview window shows the picture at.
    void ShowPreview(AVFrame* picture, bool converted, int64_t frameTime, int frameNumber,
                     AVRational pixelShape);
    // The clock previews are timed by (µs); the library's by default.
    void SetPreviewClock(std::function<int64_t()> clock) { FPreviewClock = std::move(clock); }
    // The window previews of this task; the installed factory by default.
    void SetPreviewWindowFactory(TPreviewWindowFactory factory) { FPreviewWindowFactory = std::move(factory); }

    // ---- life cycle ----
    // Not threaded: runs the conversion in the calling thread and returns
    // after the terminate call. Threaded runs come with the thread.
    void Start();
    void Run();
    // Stops reading and opening; what was encoded is still written and the
    // output ends properly.
    void Stop(bool wait = false);
    void DeliverTerminate();
    void Cleanup();
    static int ReadInterrupt(void* opaque);
    static int WriteInterrupt(void* opaque);
    void SetPreviewFlags(uint8_t flags)
    {
        FPreviewFlags.store(flags);
        FPreviewChanged.store(true);
    }
    uint8_t PreviewFlags() const { return FPreviewFlags.load(); }

    // ---- threads ----
    // Runs the conversion in the task's own thread, owned and joined by the
    // task. The task counts as running from this call on. False when it is
    // running or has ended; a task without output or input still gets its
    // thread, which delivers the failure.
    bool StartThread(TThreadPriority priority = tpNormal);
    // Running: Stop(wait); ended: nothing; never started: the terminate call
    // now, in the calling thread.
    void Terminate(bool wait);
    // Cooperative: the conversion stops at its next packet or duplicated
    // frame; a task started while paused waits before its first packet.
    void Pause() { FPauseGate.Pause(); }
    void Resume() { FPauseGate.Resume(); }
    bool Paused() const { return FPauseGate.Paused(); }
    // True while the conversion waits at its pause gate.
    bool WaitingAtGate() const { return FPauseGate.WaitingCount() > 0; }
    // The conversion's pause point, where it holds no lock: waits while
    // paused; false once the task is stopped. The time spent waiting is
    // kept apart, so that the frame rate reported counts working time only.
    bool PassPauseGate();
    // Waits for the task's thread and joins it; keeps the main thread's
    // queue served meanwhile. Does nothing in the task's own thread.
    void WaitForThread();
    // Joins an ended thread without serving anything; for callers that know
    // the conversion no longer needs them.
    void JoinThread();
    bool ThreadDone() const { return FThreadDone.load(); }
    // The task whose thread is calling; nullptr outside the tasks' threads.
    static TCustomFFmpeg* CurrentThreadTask();

    bool Running() const { return FRunning; }
    bool Ended() const { return FEnded; }
    bool Finished() const { return FFinished; }
    bool Failed() const { return FFailed; }
    const String& ErrorMessage() const { return FErrorText; }
    // The first input that ended before its end (a cut file): where its
    // reading ended and the length its header states, µs from where its
    // reading began; -1 when every input was read whole, and for the
    // length when the header states none.
    int64_t InputEndedAt() const { return FInputEndedAt; }
    int64_t InputStatedLength() const { return FInputStatedLength; }
    // The outputs that were written beside a file found at their name.
    const std::vector<TOutputMove>& OutputsMoved() const { return FOutputsMoved; }
    // The first output kept, as it was when put in its place.
    const std::optional<TOutputMark>& PlacedOutput() const { return FPlacedOutput; }
    bool Aborted() const { return FAbort.load(); }
    int DupFrames() const { return FDupFrames; }
    int DropFrames() const { return FDropFrames; }
    int64_t TotalDuration() const { return FTotalDuration.load(); }
    int64_t ProgressInterval() const { return FProgressInterval; }
    void SetProgressInterval(int64_t microseconds) { FProgressInterval = microseconds; }
    // Threads each decoder, and each video filter graph, gets when the
    // options do not say: 0 lets them take every core. Set before the task
    // starts.
    int DecoderThreads() const { return FDecoderThreads; }
    void SetDecoderThreads(int count) { FDecoderThreads = count < 0 ? 0 : count; }
    // Other tasks of the run are running as this one starts: the pages the
    // allocator holds free go back once the run ends, not as this task opens
    // its files (every arena locked, the main thread's too, while they run).
    // Set before the task starts.
    void SetOthersRunning(bool Value) { FOthersRunning = Value; }
    int ReadTimeout() const { return FReadTimeout.load(); }
    void SetReadTimeout(int ms) { FReadTimeout.store(ms); }
    int WriteTimeout() const { return FWriteTimeout.load(); }
    void SetWriteTimeout(int ms) { FWriteTimeout.store(ms); }

    TProgressEvent OnProgress;
    TTerminateEvent OnTerminate;
    TBeforeFindStreamInfoEvent OnBeforeFindStreamInfo;

    // ---- handlers (name, value) ----
    int OptNotSupportedIgnore(const AnsiString& opt, const AnsiString& arg);
    int OptIgnore(const AnsiString& opt, const AnsiString& arg);
    int OptNotSupported(const AnsiString& opt, const AnsiString& arg);
    int OptCropRemoved(const AnsiString& opt, const AnsiString& arg);
    int OptPadRemoved(const AnsiString& opt, const AnsiString& arg);
    int OptVideoChannel(const AnsiString& opt, const AnsiString& arg);
    int OptVideoStandard(const AnsiString& opt, const AnsiString& arg);
    int OptVstatsFile(const AnsiString& opt, const AnsiString& arg);
    int OptVstats(const AnsiString& opt, const AnsiString& arg);
    int OptPassLogFile(const AnsiString& opt, const AnsiString& arg);
    int OptPass(const AnsiString& opt, const AnsiString& arg);
    int OptVideoHook(const AnsiString& opt, const AnsiString& arg);
    int OptVideoHookBitsPixel(const AnsiString& opt, const AnsiString& arg);
    int OptLogLevel(const AnsiString& opt, const AnsiString& arg);
    int OptDebug(const AnsiString& opt, const AnsiString& arg);
    int OptGeneric(const AnsiString& opt, const AnsiString& arg);

    // ---- handlers (context, name, value) ----
    int OptAudioCodec(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptVideoCodec(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptSubtitleCodec(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptDataCodec(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptVideoFrames(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptAudioFrames(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptDataFrames(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptVideoFilters(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptOldTag(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptBitrate(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptAttach(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptMap(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptMapChannel(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptMapMetadata(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptMapMetaData(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptRecordingTimestamp(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptAudioQuality(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptStreamId(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptPreset(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);
    int OptTarget(TFileOptions& o, const AnsiString& opt, const AnsiString& arg);

protected:
    // The encoder reaches the task through a subclass, and so do tests.
    std::vector<TSourceFile> FSourceFiles;
    std::vector<TSourceStream> FSourceStreams;
    std::vector<TTargetFile> FTargetFiles;
    std::vector<TTargetStream> FTargetStreams;
    // What the output of the index does with a file found at its name as
    // the task ends; nullptr: it replaces that file.
    virtual const TOutputPlacement* outputPlacement(int) const { return nullptr; }
    // Whether another output of the run is to be written to the name.
    virtual bool outputNameTaken(const String&) const { return false; }

private:
    void dropOutput(AVFormatContext* oc, TUnfinishedOutput* part, size_t streamsBefore);
    // Back to a task with no files and default settings.
    void resetBuild();
    bool hasDeferredOutputs() const;
    // OpenInput, with the input's container taken from `held` when it is
    // given: one this task opened and probed before for the same step.
    // A held context comes with the description made of it when it was
    // first opened, when there is one.
    int openInput(TFileOptions& o, const String& fileName, TAVInputContextPtr held,
                  std::unique_ptr<TFFDecoder> description = nullptr, std::unique_ptr<TInputRecipe> recipe = nullptr);
    TAVInputContextPtr openProbed(TFileOptions& o, const String& fileName, int& error, TInputRecipe& recipe);
    // The recipe's open and probe; beforeProbe sees the streams the open found.
    // Without probe, the container comes only opened (and sought).
    TAVInputContextPtr openByRecipe(const TInputRecipe& recipe, const String& fileName, AVDictionary** formatOptions,
                                    const std::function<void(AVFormatContext*)>& beforeProbe, int& error,
                                    bool probe = true);
    // Opens a waiting input whose container was let go, as it was first
    // opened, before its first packet is read; for one held open, looks at
    // its file again then. A file gone, or whose streams changed, fails.
    void openWaitingInput(TSourceFile& input);
    // Lets go of an input's container once its reading is over, keeping
    // its description where one can stand for it: the one it waited as, or
    // else a copy.
    void keepDescriptionOnly(TSourceFile& input);
    // Puts the description given, or else a copy of the context's, in the
    // context's place, the input's streams taken from it; false, the
    // context kept, where no copy can be made.
    bool letGo(TAVInputContextPtr& context, const TSourceFile& input, TAVInputContextPtr kept = nullptr);
    // Brings a released input back to where its reading began, before its
    // first packet is read.
    void rewindInput(TSourceFile& input);
    std::vector<TBuildStep> FBuildSteps;
    bool FDeferOutputFiles = false;
    bool FParked = false;
    // The source streams an output takes, in order, with their sync
    // sources; only those of one input when onlyInput is not negative.
    // False with the last error text for a map of an unsupported kind.
    struct TStreamChoice {
        int Source = -1;
        int SyncSource = -1;
    };
    bool chooseSources(TFileOptions& o, AVFormatContext* oc, int onlyInput, std::vector<TStreamChoice>& chosen);
    // Join mode: the output's streams get a source in every further input
    // (AddJoinOutput), the total duration becomes the sum of the inputs'.
    // 0, or -1 with the last error text.
    int Join(TFileOptions& o, AVFormatContext* oc, int firstStream);
    int AddJoinOutput(TFileOptions& o, AVFormatContext* oc, int firstStream, int input);
    // The end of a join group: what is left of it is encoded, and every
    // stream goes on with the next input and fresh encoders.
    void switchJoinGroup();
    // Queues silence for the encoder from where the stream's sound ends to
    // the time until (µs on the input clock) and encodes what fills frames.
    void addSilence(TTargetStream& ost, int64_t until);
    // The sound streams the current join group has no source for are
    // filled with silence up to until (µs on the input clock), but not past
    // the group's end.
    void keepJoinSilence(int64_t until);
    // The mapping log's lines of a joined stream's inputs from group from
    // on: each input's stream, or the silence that stands for it.
    void logJoinedInputs(const TTargetStream& ost, size_t from = 0);
    static bool sameDecoding(const TSourceStream& a, const TSourceStream& b);
    TJoinGraphInput joinGraphInput(int sourceIndex) const;
    bool joinsShortInputs() const;
    // How long an ended input of a join lasts on the output's clock (µs).
    int64_t joinLength(const TSourceFile& input) const;
    // Sets the total to where a join's read inputs end and the others
    // would: the one being read lasts at least as far as its packets reach,
    // those waiting what they say (one changed, what it says when opened).
    void followJoinTotal();
    // Opens the decoders of one input's streams that are decoded; an input
    // of a join gets them only while it is read. Raises on failure.
    void openInputDecoders(const TSourceFile& input);
    int openEncoder(TTargetStream& ost, bool firstGroup);
    // Loads and configures the "-vhook" plug-ins given since the last
    // output into pending, which joins the task's chain only when the
    // output is opened. 0, or -1 with the last error text.
    int loadVideoHooks(TVideoHookChain& pending);
    // A copied stream goes on with the next input's packets as they are:
    // they must be of the same kind. 0, or -1 with the last error text.
    int checkJoinedCopies(int firstStream);
    void callVideoHooks(AVFrame* picture, int64_t time);
    void finishTranscode();
    void encodeFrame(TTargetStream& ost, AVFrame* frame);
    void flushFilteredFrames(int sourceIndex, TTargetStream& ost, float quality);
    void pushCopyPicture(TTargetStream& ost);
    int chooseStreams(TFileOptions& o, AVFormatContext* oc, int onlyInput = -1);
    // Whether the options copy the sound stream made next for the output.
    bool copiesNextSound(TFileOptions& o, AVFormatContext* oc);
    int copyMetadata(TFileOptions& o, AVFormatContext* oc, int fileIndex);
    int prepareStream(TTargetStream& ost);
    int prepareAudioStream(TTargetStream& ost);
    void endOutputs(bool keep);
    void keepOutput(TTargetFile& of, int index, bool keep);
    void logInfo(TLogLevel level, const String& text) { logText(level, text); }
    void encodeQueuedAudio(TTargetStream& ost, bool last);
    void noteEncodedPacket(TTargetStream& ost, const AVPacket* packet, int frameNumber);

    // Join mode, set when the output is opened; the task's thread advances
    // the group.
    bool FJoinMode = false;
    std::atomic<int> FJoinGroupCount{0};
    std::atomic<int> FJoinGroup{0};
    // The decoders of an ended join group are being drained: the output
    // goes on with the next input, so its last picture is not repeated as
    // at the end of the output.
    bool FJoinSeam = false;
    // The current join group leaves a sound stream without a source.
    bool FJoinSilence = false;
    // The "-vhook" plug-ins, configured for this task; the count mirrors the
    // chain for readers on other threads.
    std::unique_ptr<TVideoHookChain> FVideoHookChain;
    size_t FVideoHooksLoaded = 0;
    std::atomic<int> FVideoHookCount{0};

    // Working state of a conversion.
    int64_t FVideoBytes = 0, FAudioBytes = 0, FHeaderBytes = 0;
    // The last error the reading or decoding of an input logged, the reason
    // given when nothing was written.
    String FLastInputError;
    int FDupFrames = 0, FDropFrames = 0;
    bool FDupOrDropChanged = false;
    int64_t FPausedTime = 0;  // µs this conversion waited at its pause gate (its thread's own)
    int FVideoBufferSize = 262144;
    int64_t FLongestInputDuration = -1;
    // Read while the conversion runs, when its inputs show a join lasts
    // longer or shorter than they said.
    std::atomic<int64_t> FTotalDuration{-1};
    int64_t FJoinRecordingTime = INT64_MAX;  // where the join's output ends at the latest (µs)
    // Audio path: reused for the whole conversion, they only grow.
    std::vector<uint8_t> FAudioBuffer, FSilenceBuffer, FHookBuffer, FChannelMapBuffer;
    // Statistics.
    int FQPHistogram[52] = {};
    TFilePtr FVStatsFile;

    // Run control. The flags are read by the encoder's thread while the
    // task's thread writes them.
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FAbort{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FEnded{false};
    std::atomic<bool> FFailed{false};
    std::thread FThread;
    std::mutex FThreadLock;  // two waiters must not join at once
    std::atomic<bool> FThreadDone{true};
    TPauseGate FPauseGate;
    bool refuseWithoutFiles();
    void threadMain(TThreadPriority priority);
    String FErrorText;
    int64_t FInputEndedAt = -1, FInputStatedLength = -1;
    std::vector<TOutputMove> FOutputsMoved;
    std::optional<TOutputMark> FPlacedOutput;
    AVIOInterruptCB FReadInterruptCB{};
    AVIOInterruptCB FWriteInterruptCB{};
    std::atomic<int64_t> FReadMark{INT64_MAX};
    std::atomic<int64_t> FWriteMark{INT64_MAX};
    std::atomic<int> FReadTimeout{30000};
    std::atomic<int> FWriteTimeout{30000};
    int64_t FProgressInterval = 500000;
    int FDecoderThreads = 0;
    bool FOthersRunning = false;
    std::atomic<uint8_t> FPreviewFlags{0};
    // Frame hooks and preview: used by the task's thread only, except the
    // changed flag, which the owner sets with the switches.
    std::atomic<bool> FPreviewChanged{true};
    std::unique_ptr<TFormatConverter> FInputConverter, FOutputConverter;
    TFramePtr FOutputHookFrame;
    std::unique_ptr<TPreviewer> FPreviewer;
    TPreviewWindowFactory FPreviewWindowFactory = PreviewWindowFactory();
    std::function<int64_t()> FPreviewClock;
    int64_t FLastPreview = INT64_MIN;
    void setReadMark();
    void setWriteMark();

    // Applies one key=value line of a presets text or file (the codec keys
    // go to their handlers, every other key to the library options).
    int applyPresetLine(const AnsiString& key, const AnsiString& value);
    void appendOptionError(const String& text);
    int failOption(const String& text, TLogLevel level, int code);
    void logText(TLogLevel level, const String& text);
    // The error that ended the task, logged once: a fatal error raised here
    // was logged as it was raised.
    void logFailure(const String& text);

    TFFmpegSettings FSettings;
    TFileOptions FOptions;
    TLibavOptions FLibavOpts;
    const TOptionDef* FOptionTable = nullptr;
    String FOptionError;
    String FLastErrorText;
    bool FStrictOptions = true;
};

template <class T>
void TCustomFFmpeg::MatchPerStreamOpt(const TStreamValues& list, AVFormatContext* s, AVStream* st, T& var)
{
    for (const TStreamValue& entry : list) {
        const int r = MatchStreamSpecifier(s, st, entry.Specifier.constData());
        if (r > 0)
            var = std::get<T>(entry.Value);
        else if (r < 0)
            RaiseError(ErrorText(LoadResString(FFmpegConsts::SCheckStreamSpecifier), r));
    }
}

// ---- same quantiser ----------------------------------------------------------------
// Decoders no longer report the quality of their frames, so "-sameq" keeps
// the source's quality through its bit rate: the source video stream's rate,
// never below a bit rate the line asks for, within the line's (or the
// target's) minimum and maximum rate. Without a source rate it is a fixed
// quantiser, unless a maximum rate is set: a fixed quantiser would ignore it.
// An explicit -q/-qscale for the stream wins over all of this.
inline constexpr int SameQuantFallbackQScale = 3;

struct TSameQuantRate {
    int64_t BitRate = 0;  // > 0: encode at this bit rate
    int QScale = 0;       // > 0: encode at this fixed quantiser instead
};

// Rates in bit/s; 0 = not given.
TSameQuantRate SameQuantRate(int64_t sourceBitRate, int64_t requestedBitRate, int64_t minRate, int64_t maxRate);

// Applies the stream's codec options (opts, filtered for the stream; what
// the encoder context does not know stays in opts for the encoder's open)
// and then the same-quantiser rate to an encoder not yet opened.
// 0 or a negative library code.
int ApplySameQuant(AVCodecContext* enc, AVDictionary** opts, int64_t sourceBitRate);

// A fresh, unopened encoder context with the settings a task gave src
// before src was opened (sizes, formats, rates, flags, matrices); empty
// when memory runs out.
TCodecContextPtr CloneEncoderSettings(const AVCodecContext* src, const AVCodec* codec);

// The settings, the options context and the library options of a task that
// differ from their defaults, one "name = value" per line: what the test
// driver prints after a parse.
String DescribeOptions(const TCustomFFmpeg& task);
