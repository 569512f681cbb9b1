/*
 * Turns option strings into typed values, sorts options into libav's dictionaries, and supplies
 * the small stream, picture, file and time helpers that go with them. Options flow in two stages:
 * OptDefault checks a name against the codec, format and scaler classes and stores it in a
 * TLibavOptions, then FilterCodecOptions picks from the codec set what fits one stream, with
 * MatchStreamSpecifier judging the part after the colon. StreamInfoOptions runs that filter over
 * the streams of an input. InitOpts has to come before scaler options can be stored. Library calls
 * go through the ff:: entries, and the deleters test theirs for null before use.
 */
#include "engine/FFUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <locale.h>

#include "engine/AVCodecStubs.h"
#include "engine/AVFormatStubs.h"
#include "engine/AVUtilStubs.h"
#include "engine/SwScaleStubs.h"
#include "platform/rtl/SysUtils.h"

using namespace FFUtilsConsts;

// ---- value parsing ---------------------------------------------------------

namespace {

// Being noreturn, it lets the Parse functions return their value straight after the failure check;
// the exception carries both the option's name and the rejected text.
[[noreturn]] void raiseParseError(const TResStringRec& text, const AnsiString& name, const AnsiString& value)
{
    throw EFFOptionError(LoadResStringFmt(text, {name, value}));
}

// The runtime's float syntax: blanks, a sign, digits with an optional "."
// part, an optional exponent, blanks. Checked here so that the conversion
// below sees nothing it could read differently (hexadecimal, "inf", "nan").
bool parseDouble(const AnsiString& value, double& result)
{
    // The length comes from strlen, so the value ends at its first zero byte. Both ends are then
    // trimmed of spaces only; a tab stays and fails the final check.
    const char* p = value.constData();
    const char* end = p + std::strlen(p);
    while (p < end && *p == ' ')
        ++p;
    while (end > p && end[-1] == ' ')
        --end;
    const char* q = p;
    if (q < end && (*q == '+' || *q == '-'))
        ++q;
    // Digits before and after the point share one count, so "5." and ".5" pass while "." or a lone
    // sign fails.
    int digits = 0;
    while (q < end && *q >= '0' && *q <= '9')
        ++q, ++digits;
    if (q < end && *q == '.') {
        ++q;
        while (q < end && *q >= '0' && *q <= '9')
            ++q, ++digits;
    }
    if (digits == 0)
        return false;
    if (q < end && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        // An exponent needs digits of its own: "1e" and "1e+" are refused rather than read as 1.
        int expDigits = 0;
        while (q < end && *q >= '0' && *q <= '9')
            ++q, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    // Anything left over after the number, such as a unit or an inner blank, rejects the whole
    // value.
    if (q != end)
        return false;
    // The C locale's conversion: the process locale (a "," decimal
    // separator) must not change what an option string means. glibc hands
    // out its static C locale object here, nothing is allocated.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // The trimmed range may be followed by blanks in the original, so a terminated copy is made
    // for strtod_l.
    const std::string text(p, size_t(end - p));
    errno = 0;
    const double v = strtod_l(text.c_str(), nullptr, cLocale);
    // ERANGE is also set on underflow, so the infinity test keeps tiny values: "1e999" is refused,
    // "1e-400" is accepted as about zero.
    if (errno == ERANGE && std::isinf(v))
        return false;
    result = v;
    return true;
}

}  // namespace

// Returns only when the conversion succeeds; otherwise raiseParseError throws, so the initial 0 is
// not handed out as a result.
int ParseIntOption(const AnsiString& name, const AnsiString& value)
{
    int v = 0;
    if (!TryStrToInt(String::fromLatin1(value), v))
        raiseParseError(SExpectedInteger, name, value);
    return v;
}

int64_t ParseInt64Option(const AnsiString& name, const AnsiString& value)
{
    int64_t v = 0;
    if (!TryStrToInt64(String::fromLatin1(value), v))
        raiseParseError(SExpectedInt64, name, value);
    return v;
}

float ParseFloatOption(const AnsiString& name, const AnsiString& value)
{
    // A value beyond single precision would be stored as an infinity.
    double v = 0;
    // The text is read as a double first so that its size can be checked before narrowing: "1e39"
    // parses, exceeds the float maximum of about 3.4e38 and is refused.
    if (!parseDouble(value, v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
        raiseParseError(SExpectedFloat, name, value);
    return static_cast<float>(v);
}

double ParseDoubleOption(const AnsiString& name, const AnsiString& value)
{
    double v = 0;
    if (!parseDouble(value, v))
        raiseParseError(SExpectedDouble, name, value);
    return v;
}

// av_parse_time gives microseconds, as a length of time when isDuration is set and otherwise as a
// point in time counted from 1970. A negative return means unreadable text and becomes an
// EFFOptionError that says which of the two was expected.
int64_t ParseTimeOption(const AnsiString& name, const AnsiString& value, bool isDuration)
{
    int64_t us = 0;
    if (ff::av_parse_time(&us, value.constData(), isDuration ? 1 : 0) < 0)
        throw EFFOptionError(LoadResStringFmt(
            SInvalidTimeSpec, {isDuration ? String::fromLatin1("duration") : String::fromLatin1("date"), name, value}));
    return us;
}

// ---- the library option set ------------------------------------------------

void TAVDictionaryDeleter::operator()(AVDictionary* dict) const
{
    // av_dict_free clears only this local copy of the pointer, so a caller holding a raw pointer
    // must null its own, as UninitOpts does.
    if (ff::av_dict_free)
        ff::av_dict_free(&dict);
}

void TAVFreeDeleter::operator()(void* p) const
{
    if (ff::av_free)
        ff::av_free(p);
}

TLibavOptions::~TLibavOptions()
{
    UninitOpts(*this);
}

// Each pointer is nulled once freed, so repeated calls are harmless: InitOpts calls this on a set
// that may be empty, and the destructor calls it again at the end.
void UninitOpts(TLibavOptions& opts)
{
    if (opts.SwsOpts && ff::sws_freeContext)
        ff::sws_freeContext(opts.SwsOpts);
    opts.SwsOpts = nullptr;
    TAVDictionaryDeleter()(opts.FormatOpts);
    opts.FormatOpts = nullptr;
    TAVDictionaryDeleter()(opts.CodecOpts);
    opts.CodecOpts = nullptr;
}

void InitOpts(TLibavOptions& opts, int swsFlags)
{
    UninitOpts(opts);
    // The 16 by 16 context scales nothing here; it holds the flags and the scaler options that
    // OptDefault sets. If its creation fails, SwsOpts stays null and OptDefault answers scaler
    // options with EINVAL.
    opts.SwsOpts = ff::sws_getContext(16, 16, AV_PIX_FMT_YUV420P, 16, 16, AV_PIX_FMT_YUV420P, swsFlags, nullptr,
                                      nullptr, nullptr);
}

namespace {

int dictFlagsFor(const AVOption* o)
{
    // Flag options build up over repeated settings: "+a" followed by "+b" is stored as "+a+b". For
    // other types the later value replaces the earlier one.
    return o->type == AV_OPT_TYPE_FLAGS ? AV_DICT_APPEND : 0;
}

int optionFailure(const TResStringRec& text, const AnsiString& opt, int code, String& OptionError)
{
    OptionError = LoadResStringFmt(text, {opt});
    const AnsiString logLine = OptionError.toUtf8() + '\n';
    // The message goes through "%s" because it contains the caller's option name, in which a
    // percent sign would otherwise be read as a format.
    ff::av_log(nullptr, AV_LOG_ERROR, "%s", logLine.constData());
    return code;
}

}  // namespace

// Stores one option in each set whose class knows its name, so a name shared by codecs and formats
// lands in both. Returns 0 if at least one took it. A failed store returns its error at once,
// leaving earlier stores in place; a name nobody knows gives AVERROR_OPTION_NOT_FOUND. OptionError
// is written only on failure.
int OptDefault(TLibavOptions& opts, const AnsiString& opt, const AnsiString& arg, String& OptionError)
{
    const qsizetype colon = opt.indexOf(':');
    // Only the codec lookup drops the stream specifier, so "b:v" is looked up as "b", cut to 127
    // characters. The format and scaler lookups below use the full name.
    const AnsiString stripped = opt.left(std::min<qsizetype>(colon < 0 ? opt.size() : colon, 127));
    const AVClass* cc = ff::avcodec_get_class();
    const AVClass* fc = ff::avformat_get_class();
    const AVClass* sc = ff::sws_get_class();
    const int search = AV_OPT_SEARCH_CHILDREN | AV_OPT_SEARCH_FAKE_OBJ;

    // With the fake object flag, av_opt_find takes a pointer to a class pointer in place of a real
    // object, hence the address of the local cc.
    const AVOption* oc = ff::av_opt_find(&cc, stripped.constData(), nullptr, 0, search);
    // A name not found as it stands may carry a media letter: "vb" is tried again as "b".
    if (!oc && (opt.startsWith('v') || opt.startsWith('a') || opt.startsWith('s')))
        oc = ff::av_opt_find(&cc, opt.constData() + 1, nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ);
    if (oc) {
        // The key is stored whole, with letter and specifier, because FilterCodecOptions needs
        // both to decide which streams it is meant for.
        const int ret = ff::av_dict_set(&opts.CodecOpts, opt.constData(), arg.constData(), dictFlagsFor(oc));
        if (ret < 0)
            return optionFailure(SErrorSettingOption, opt, ret, OptionError);
    }

    const AVOption* of = ff::av_opt_find(&fc, opt.constData(), nullptr, 0, search);
    if (of) {
        const int ret = ff::av_dict_set(&opts.FormatOpts, opt.constData(), arg.constData(), dictFlagsFor(of));
        if (ret < 0)
            return optionFailure(SErrorSettingOption, opt, ret, OptionError);
    }

    const AVOption* os = ff::av_opt_find(&sc, opt.constData(), nullptr, 0, search);
    if (os) {
        // Without InitOpts there is no scaler context to hold the value.
        const int ret =
            opts.SwsOpts ? ff::av_opt_set(opts.SwsOpts, opt.constData(), arg.constData(), 0) : AVERROR(EINVAL);
        if (ret < 0)
            return optionFailure(SErrorSettingOption, opt, ret, OptionError);
    }
    if (oc || of || os)
        return 0;
    return optionFailure(SUnrecognizedOption, opt, AVERROR_OPTION_NOT_FOUND, OptionError);
}

// ---- streams -----------------------------------------------------------------

int MatchStreamSpecifier(AVFormatContext* s, AVStream* st, const char* specifier)
{
    // Results are 1 for a match, 0 for none and a negative error for a specifier of no known form.
    // A leading digit means a stream index; base 0 also reads prefixed numbers, so "010" is stream
    // 8.
    if (*specifier >= '0' && *specifier <= '9')
        return std::strtoll(specifier, nullptr, 0) == st->index ? 1 : 0;
    if (*specifier == 'v' || *specifier == 'a' || *specifier == 's' || *specifier == 'd' || *specifier == 't') {
        AVMediaType type = AVMEDIA_TYPE_VIDEO;
        switch (*specifier) {
        case 'a': type = AVMEDIA_TYPE_AUDIO; break;
        case 's': type = AVMEDIA_TYPE_SUBTITLE; break;
        case 'd': type = AVMEDIA_TYPE_DATA; break;
        case 't': type = AVMEDIA_TYPE_ATTACHMENT; break;
        default: break;
        }
        if (st->codecpar->codec_type != type)
            return 0;
        // A letter without a colon and number takes every stream of that type.
        if (specifier[1] != ':')
            return 1;
        long long n = std::strtoll(specifier + 2, nullptr, 0);
        // n counts down only on streams of the wanted type, because the type test comes first. For
        // "a:1" with streams video, audio, audio, stream 1 lowers n from 1 to 0 and stream 2 is
        // the match.
        for (unsigned i = 0; i < s->nb_streams; ++i)
            if (s->streams[i]->codecpar->codec_type == type && n-- == 0)
                return int(i) == st->index ? 1 : 0;
        return 0;
    }
    if (specifier[0] == 'p' && specifier[1] == ':') {
        char* endptr = nullptr;
        const long long id = std::strtoll(specifier + 2, &endptr, 0);
        for (unsigned i = 0; i < s->nb_programs; ++i) {
            const AVProgram* program = s->programs[i];
            if (program->id != id)
                continue;
            // endptr stands where the program id stopped. In "p:5:1" it is at the second colon,
            // and the 1 picks the second entry of program 5's stream list; in "p:5" the stream may
            // be anywhere in that list.
            if (*endptr == ':') {
                const long long k = std::strtoll(endptr + 1, nullptr, 0);
                return k >= 0 && k < program->nb_stream_indexes &&
                               program->stream_index[k] == unsigned(st->index)
                           ? 1
                           : 0;
            }
            for (unsigned j = 0; j < program->nb_stream_indexes; ++j)
                if (program->stream_index[j] == unsigned(st->index))
                    return 1;
        }
        return 0;
    }
    // An empty specifier, as in a key that ends in its colon, fits every stream.
    if (*specifier == 0)
        return 1;
    ff::av_log(s, AV_LOG_ERROR, "Invalid stream specifier: \"%s\"\n", specifier);
    return AVERROR(EINVAL);
}

// Builds a new dictionary, owned by the caller, of the options that this codec accepts for stream
// st. The result is null when there is no codec, when nothing fits, or when a specifier is
// malformed, which also discards what was gathered so far.
TAVDictionaryPtr FilterCodecOptions(const AVDictionary* opts, const AVCodec* codec, AVFormatContext* s,
                                    AVStream* st)
{
    if (!codec)
        return nullptr;
    // A context with an output format is being written, so its streams need encoder options;
    // otherwise decoder options. The media type's flag is added below to narrow the lookup
    // further.
    int flags = s->oformat ? AV_OPT_FLAG_ENCODING_PARAM : AV_OPT_FLAG_DECODING_PARAM;
    char prefix = 0;
    switch (codec->type) {
    case AVMEDIA_TYPE_VIDEO:
        prefix = 'v';
        flags |= AV_OPT_FLAG_VIDEO_PARAM;
        break;
    case AVMEDIA_TYPE_AUDIO:
        prefix = 'a';
        flags |= AV_OPT_FLAG_AUDIO_PARAM;
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        prefix = 's';
        flags |= AV_OPT_FLAG_SUBTITLE_PARAM;
        break;
    default:
        break;
    }
    const AVClass* cc = ff::avcodec_get_class();
    const AVClass* pc = codec->priv_class;
    TAVDictionaryPtr result;
    // av_dict_set may create the dictionary and change the pointer, so ownership is lent to a raw
    // pointer for the call and taken back afterwards.
    const auto add = [&result](const char* key, const char* value) {
        AVDictionary* d = result.release();
        ff::av_dict_set(&d, key, value, 0);
        result.reset(d);
    };
    const AVDictionaryEntry* t = nullptr;
    // An empty key with the ignore-suffix flag makes av_dict_get step through all the entries,
    // each call continuing from t.
    while ((t = ff::av_dict_get(opts, "", t, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        // Work on a copy: the caller's dictionary keeps its keys.
        AnsiString key(t->key);
        const qsizetype colon = key.indexOf(':');
        if (colon >= 0) {
            // The specifier is read from the original key, since the copy is cut at the colon
            // afterwards. "b:a:1" asks MatchStreamSpecifier about "a:1" and goes on as "b".
            const int match = MatchStreamSpecifier(s, st, t->key + colon + 1);
            if (match == 0)
                continue;
            if (match < 0)
                return nullptr;
            key.truncate(colon);
        }
        // The general codec options are tried first, then the codec's private ones if it has a
        // class. Only then is a leading media letter taken off, and only when it is the letter of
        // this codec's own type; the option is then stored without it.
        if (ff::av_opt_find(&cc, key.constData(), nullptr, flags, AV_OPT_SEARCH_FAKE_OBJ) ||
            (pc && ff::av_opt_find(&pc, key.constData(), nullptr, flags, AV_OPT_SEARCH_FAKE_OBJ)))
            add(key.constData(), t->value);
        else if (prefix && key.startsWith(prefix) &&
                 ff::av_opt_find(&cc, key.constData() + 1, nullptr, flags, AV_OPT_SEARCH_FAKE_OBJ))
            add(key.constData() + 1, t->value);
    }
    return result;
}

TStreamInfoOptions& TStreamInfoOptions::operator=(TStreamInfoOptions&& other) noexcept
{
    // Moving onto itself has to be skipped, as clear would free the very dictionaries about to be
    // moved.
    if (this != &other) {
        clear();
        FDicts = std::move(other.FDicts);
        // The source must end up empty, or both destructors would free the same dictionaries.
        other.FDicts.clear();
    }
    return *this;
}

TStreamInfoOptions::~TStreamInfoOptions()
{
    clear();
}

void TStreamInfoOptions::clear()
{
    for (AVDictionary* d : FDicts)
        TAVDictionaryDeleter()(d);
    FDicts.clear();
}

// Gives one dictionary pointer per stream, at the stream's own index. A stream without a decoder
// or without fitting options keeps its place with a null entry, so the positions stay in step with
// s->streams.
TStreamInfoOptions StreamInfoOptions(AVFormatContext* s, const AVDictionary* codecOpts)
{
    TStreamInfoOptions result;
    // Space is reserved first so that push_back does not have to allocate while it holds a pointer
    // already released from its owner.
    result.FDicts.reserve(s->nb_streams);
    for (unsigned i = 0; i < s->nb_streams; ++i) {
        AVStream* st = s->streams[i];
        result.FDicts.push_back(
            FilterCodecOptions(codecOpts, ff::avcodec_find_decoder(st->codecpar->codec_id), s, st).release());
    }
    return result;
}

// ---- the upright picture -------------------------------------------------------

std::vector<TDisplayTurn::TStep> TDisplayTurn::Steps() const
{
    // The order matters: Transpose is the index into this table, and DisplayTurnOf chooses its
    // numbers to match. A value outside 0 to 3 adds no transpose step.
    static const char* const directions[] = {"cclock_flip", "clock", "cclock", "clock_flip"};
    std::vector<TStep> steps;
    if (Transpose >= 0 && Transpose < 4)
        steps.push_back({"transpose", directions[Transpose]});
    if (HorizontalFlip)
        steps.push_back({"hflip", {}});
    if (VerticalFlip)
        steps.push_back({"vflip", {}});
    // The rotate filter takes radians, so 45 degrees is written as the expression "45*PI/180".
    if (Angle != 0.0)  // whole degrees, written the same in every locale
        steps.push_back({"rotate", AnsiString::number(std::lround(Angle)) + "*PI/180"});
    return steps;
}

TDisplayTurn DisplayTurnOf(const AVStream* st)
{
    TDisplayTurn turn;
    size_t size = 0;
    const auto* matrix = reinterpret_cast<const int32_t*>(
        ff::av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size));
    // A display matrix is nine 32-bit numbers; with fewer, the entries read below would lie
    // outside the data, and the picture counts as upright.
    if (!matrix || size < 9 * sizeof(int32_t))
        return turn;
    // The matrix turns counter-clockwise; the picture is turned back, in
    // whole degrees from 0 up to 360.
    const double rotation = ff::av_display_rotation_get(matrix);
    // The library answers NaN for a matrix from which no angle can be had.
    if (std::isnan(rotation))
        return turn;
    double theta = -std::round(rotation);
    // Brings theta into 0 to 359. It is whole by now, so adding 0.9 before the floor guards
    // against rounding without changing the result: a rotation of 90 gives -90, the floor is -1,
    // and theta becomes 270.
    theta -= 360.0 * std::floor(theta / 360.0 + 0.9 / 360.0);
    if (std::fabs(theta - 90.0) < 1.0) {
        // The angle alone does not show mirroring. At a quarter turn the sign of matrix[3] tells a
        // plain turn ("clock") from a mirrored one ("cclock_flip"); the 270 case reads the same
        // entry with the opposite sign.
        turn.Transpose = matrix[3] > 0 ? 0 : 1;
    } else if (std::fabs(theta - 180.0) < 1.0) {
        // A true half turn has both entries negative and yields both flips. With just one negative
        // the picture is only mirrored along that axis.
        turn.HorizontalFlip = matrix[0] < 0;
        turn.VerticalFlip = matrix[4] < 0;
    } else if (std::fabs(theta - 270.0) < 1.0) {
        turn.Transpose = matrix[3] < 0 ? 3 : 2;
    } else if (std::fabs(theta) > 1.0) {
        turn.Angle = theta;
    } else {
        // An angle of 0 can still hide a picture stored upside down, which shows only in the sign
        // of matrix[4].
        turn.VerticalFlip = matrix[4] < 0;
    }
    return turn;
}

// ---- memory and files --------------------------------------------------------

void* GrowArray(void* array, int elemSize, int& count, int newCount)
{
    // Dividing keeps the check itself from overflowing: with 8-byte elements, a newCount of
    // 268435455 or more is refused.
    if (elemSize <= 0 || newCount >= INT_MAX / elemSize)
        throw Exception(LoadResString(SArrayTooBig));
    if (count < newCount) {
        // When av_realloc fails the old block stays valid and still belongs to the caller, and
        // count is unchanged as the exception leaves.
        void* grown = ff::av_realloc(array, size_t(newCount) * size_t(elemSize));
        if (!grown)
            throw Exception(LoadResString(SCouldNotAllocBuffer));
        // Only the added tail is zeroed; the old elements keep their values. When no growth is
        // needed, the array is returned as it came.
        std::memset(static_cast<char*>(grown) + size_t(count) * size_t(elemSize), 0,
                    size_t(newCount - count) * size_t(elemSize));
        count = newCount;
        return grown;
    }
    return array;
}

// Reads the whole file and adds a zero byte, which size includes: a 5-byte file gives size 6. On
// any failure buffer stays empty and size 0, and the return is negative, because both are set only
// after a complete read.
int ReadFileContents(const AnsiString& fileName, TAVBufferPtr& buffer, int& size)
{
    buffer.reset();
    size = 0;
    std::FILE* f = std::fopen(fileName.constData(), "rb");
    if (!f) {
        ff::av_log(nullptr, AV_LOG_ERROR, "Cannot read file \"%s\"\n", fileName.constData());
        return -1;
    }
    int result = 0;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        length = std::ftell(f);
    if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        // Not a seekable file: its length cannot be known beforehand.
        ff::av_log(nullptr, AV_LOG_ERROR, "Error while reading file \"%s\"\n", fileName.constData());
        result = AVERROR(EIO);
    } else if (length >= INT_MAX) {
        // The length plus its closing zero has to fit the int in size, so INT_MAX itself is
        // already too long.
        ff::av_log(nullptr, AV_LOG_ERROR, "Could not allocate file buffer\n");
        result = AVERROR(ENOMEM);
    } else {
        TAVBufferPtr data(static_cast<uint8_t*>(ff::av_malloc(size_t(length) + 1)));
        if (!data) {
            ff::av_log(nullptr, AV_LOG_ERROR, "Could not allocate file buffer\n");
            result = AVERROR(ENOMEM);
        } else if (std::fread(data.get(), 1, size_t(length), f) < size_t(length)) {
            if (std::ferror(f)) {
                ff::av_log(nullptr, AV_LOG_ERROR, "Error while reading file \"%s\"\n", fileName.constData());
                result = AVERROR(EIO);
            } else {
                // A short read without a stream error means the file ended before the length
                // measured above.
                result = AVERROR_EOF;
            }
        } else {
            data.get()[length] = 0;
            size = int(length) + 1;
            buffer = std::move(data);
        }
    }
    std::fclose(f);
    return result;
}

// ---- names and times -----------------------------------------------------------

String CodecDescription(const AVCodecContext* ctx, bool encoder)
{
    // The codec is looked up by id, so the name is that of the library's default for this id. If
    // there is none, the descriptor's name is used, and last the codec tag.
    const AVCodec* codec =
        encoder ? ff::avcodec_find_encoder(ctx->codec_id) : ff::avcodec_find_decoder(ctx->codec_id);
    if (codec) {
        const String name = LibraryText(codec->name);
        const String longName = codec->long_name ? Trim(LibraryText(codec->long_name)) : String();
        return longName.isEmpty() ? name : name + u'(' + longName + u')';
    }
    if (ctx->codec_id == AV_CODEC_ID_MPEG2TS)
        return QStringLiteral("mpeg2ts");
    // The context no longer carries a codec name: the id's own name stands
    // in for it (an id the library does not describe has none).
    if (const AVCodecDescriptor* d = ff::avcodec_descriptor_get(ctx->codec_id)) {
        const String name = d->name ? Trim(LibraryText(d->name)) : String();
        if (!name.isEmpty())
            return name;
    }
    const unsigned tag = ctx->codec_tag;
    String chars;
    for (int i = 0; i < 4; ++i) {
        // The tag holds its characters lowest byte first: 0x34363248 reads "H264" and is shown as
        // "H264 / 0x34363248". One unprintable byte makes the whole tag appear as hexadecimal
        // only, so a zero tag is "0x0000".
        const unsigned c = (tag >> (8 * i)) & 0xFF;
        if (c < 32 || c > 126)
            return QStringLiteral("0x") + String::number(tag, 16).rightJustified(4, u'0');
        chars += QChar(char16_t(c));
    }
    return chars + QStringLiteral(" / 0x") + String::number(tag, 16).toUpper().rightJustified(4, u'0');
}

String MediaTypeName(int mediaType)
{
    switch (mediaType) {
    case 0: return QStringLiteral("Video");
    case 1: return QStringLiteral("Audio");
    case 2: return QStringLiteral("Data");
    case 3: return QStringLiteral("Subtitle");
    case 4: return QStringLiteral("Attachment");
    default: return QStringLiteral("Unknown");
    }
}

String PictureTypeName(int pictureType)
{
    switch (pictureType) {
    case 1: return QStringLiteral("Intra");
    case 2: return QStringLiteral("Predicted");
    case 3: return QStringLiteral("Bi-dir predicted");
    case 4: return QStringLiteral("S(GMC)-VOP MPEG4");
    case 5: return QStringLiteral("Switching Intra");
    case 6: return QStringLiteral("Switching Predicted");
    case 7: return QStringLiteral("BI type");
    default: return QStringLiteral("Unknown");
    }
}

String DictionaryValue(const AVDictionary* dict, const AnsiString& key, const String& defaultValue)
{
    // Without the ignore-suffix flag the key must match in full, and here in its case too.
    const AVDictionaryEntry* e = ff::av_dict_get(dict, key.constData(), nullptr, AV_DICT_MATCH_CASE);
    return e ? LibraryText(e->value) : defaultValue;
}

String MicrosecondsToText(int64_t t)
{
    if (t == AV_NOPTS_VALUE)
        return QStringLiteral("N/A");
    // The parts of a negative time are shown as one negative time, not as
    // a row of negative fields.
    const bool negative = t < 0;
    // Negating in unsigned arithmetic cannot overflow. For -3723004000 the parts come out as 1, 2,
    // 3 and 4, shown as "-01:02:03.004"; fractions of a millisecond are dropped.
    const uint64_t u = negative ? 0 - uint64_t(t) : uint64_t(t);
    return String::asprintf("%s%.2llu:%.2llu:%.2llu.%.3llu", negative ? "-" : "",
                            static_cast<unsigned long long>(u / 3600000000ULL),
                            static_cast<unsigned long long>(u / 60000000ULL % 60),
                            static_cast<unsigned long long>(u / 1000000ULL % 60),
                            static_cast<unsigned long long>(u % 1000000ULL / 1000));
}

int64_t FrameDurationOf(AVRational rate)
{
    // A rate with a zero in it would divide by zero or give no duration, so 40000 microseconds, 25
    // frames a second, stands in.
    if (rate.num == 0 || rate.den == 0)
        return 40000;
    // The product is formed in 64 bits and rounded down: 30000/1001 gives 33366 microseconds.
    return int64_t(1000000) * rate.den / rate.num;
}

double DisplayAspectOf(int Width, int Height, AVRational SampleAspect)
{
    if (Height <= 0)
        return 0.0;
    // An unset or invalid sample aspect counts as square pixels. For 720 by 576 with 16:15 the
    // result is 720 * 1.0667 / 576, about 1.333.
    const double pixel =
        SampleAspect.num > 0 && SampleAspect.den > 0 ? double(SampleAspect.num) / SampleAspect.den : 1.0;
    return Width * pixel / Height;
}

int ShownWidth(int Width, int Height, double DisplayAspect)
{
    // Written as a negation so that NaN also falls back to the stored width.
    if (!(DisplayAspect > 0.0) || !std::isfinite(DisplayAspect))
        return Width;
    // Height stays and width is adapted: 576 lines at 4:3 give 768. The lower limit of 1 keeps a
    // very narrow aspect from rounding to nothing.
    return std::max(1, int(std::lround(Height * DisplayAspect)));
}

namespace {

// Seconds east of UTC outside daylight saving: the offset now, or when now
// is in daylight saving, the offset on a day of this year that is not.
long standardGmtOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Zero means standard time and a negative value means unknown; in both cases the current
    // offset is taken.
    if (local.tm_isdst <= 0)
        return local.tm_gmtoff;
    // January and July lie in opposite seasons, so one of them is normally outside daylight saving
    // in either hemisphere.
    for (int month : {0, 6}) {
        std::tm probe{};
        probe.tm_year = local.tm_year;
        probe.tm_mon = month;
        probe.tm_mday = 1;
        probe.tm_hour = 12;
        // -1 makes mktime work out for itself whether daylight saving applies on that date.
        probe.tm_isdst = -1;
        const std::time_t t = std::mktime(&probe);
        std::tm at{};
        if (t != std::time_t(-1) && localtime_r(&t, &at) && at.tm_isdst == 0)
            return at.tm_gmtoff;
    }
    // Reached when neither probe gave a standard-time date; the current offset is the best left.
    return local.tm_gmtoff;
}

}  // namespace

String TimeZoneText()
{
    const long offsetMinutes = standardGmtOffset() / 60;
    if (offsetMinutes == 0)
        return QStringLiteral("UTC");
    // The sign is printed separately, so hours and minutes come from the absolute value: -12600
    // seconds is -210 minutes and reads "UTC-03:30".
    const long a = std::labs(offsetMinutes);
    return String::asprintf("UTC%c%.2ld:%.2ld", offsetMinutes > 0 ? '+' : '-', a / 60, a % 60);
}

TDateTime LocalTimeOffset()
{
    // TDateTime counts in days, so the seconds are divided by the 86400 in a day.
    return double(standardGmtOffset()) / 86400.0;
}

TDateTime UnixTimeToLocal(int64_t seconds)
{
    // 25569 is the TDateTime day number of 1 January 1970. The standard offset is added whatever
    // the date, so a time in summer is not moved by daylight saving.
    return double(seconds) / 86400.0 + 25569.0 + LocalTimeOffset();
}
