/*
 * Sets up and tears down a conversion task, resets its settings and options, and records its
 * errors. Both constructors and the reset need the encoder libraries loaded first. Fatal errors go
 * through RaiseError, whose stored text later tells logFailure what has been logged; option errors
 * collect separately in FOptionError.
 */
#include "engine/FFmpeg.h"

#include "engine/AVFormatStubs.h"
#include "engine/AVUtilStubs.h"
#include "engine/FFLoad.h"
#include "engine/MyUtils.h"

using namespace FFmpegConsts;

void TAVInputContextDeleter::operator()(AVFormatContext* ctx) const
{
    // A description has no demuxer to shut down, so its context is only freed, not closed.
    if (ctx && IsDescriptionOnly(ctx) && ff::avformat_free_context)
        ff::avformat_free_context(ctx);
    else if (ctx && ff::avformat_close_input)
        ff::avformat_close_input(&ctx);
}

TCustomFFmpeg::TCustomFFmpeg()
{
    // The library passes the second member back as the opaque argument, which is how a static
    // callback reaches this task.
    FReadInterruptCB = AVIOInterruptCB{&TCustomFFmpeg::ReadInterrupt, this};
    FWriteInterruptCB = AVIOInterruptCB{&TCustomFFmpeg::WriteInterrupt, this};
    ResetDefaults();
}

TCustomFFmpeg::TCustomFFmpeg(TOpenedLater)
{
    FReadInterruptCB = AVIOInterruptCB{&TCustomFFmpeg::ReadInterrupt, this};
    FWriteInterruptCB = AVIOInterruptCB{&TCustomFFmpeg::WriteInterrupt, this};
    if (!FFLoader() || !FFLoader()->AreLoaded(EncoderLibraries))
        AssertionFailure();
    BuildOptionTable();
}

TCustomFFmpeg::~TCustomFFmpeg()
{
    // Set before the wake, so that a thread leaving the pause gate already finds the abort.
    FAbort.store(true);
    // The thread never waits for anyone, so it ends soon after the abort.
    FPauseGate.Wake();
    if (FThread.joinable())
        FThread.join();
    // Temporary files of a task that never ran go with it.
    if (FFLoader() && FFLoader()->AreLoaded(EncoderLibraries)) {
        // An exception leaving a destructor would end the process.
        try {
            Cleanup();
        } catch (const Exception&) {
        }
    }
}

void TCustomFFmpeg::ResetDefaults()
{
    if (!FFLoader() || !FFLoader()->AreLoaded(EncoderLibraries))
        AssertionFailure();
    FSettings = TFFmpegSettings{};
    BuildOptionTable();
    ResetOptionsContext(FOptions, false);
}

void TCustomFFmpeg::RaiseError(const String& text)
{
    FLastErrorText = text;
    GetLogger()->Log(this, llFatal, text);
    throw FFmpegException(text);
}

void TCustomFFmpeg::RaiseError(const TResStringRec& format, TVarRecs args)
{
    RaiseError(LoadResStringFmt(format, args));
}

void TCustomFFmpeg::BuildOptionTable()
{
    if (!FOptionTable)
        FOptionTable = OptionTableRows();
}

void TCustomFFmpeg::ResetOptionsContext(TFileOptions& o, bool isInput)
{
    BuildOptionTable();
    // Read before the assignment below wipes it: a time of 10000000 µs survives an input, but
    // returns to the default after an output.
    const int64_t recordingTime = o.RecordingTime;
    // A fresh value frees every list, the attachments included.
    o = TFileOptions{};
    if (isInput)
        o.RecordingTime = recordingTime;
    // These belong to the task, not to o, so they are set up again whichever context is passed.
    InitOpts(FLibavOpts, SWS_BICUBIC);
}

void TCustomFFmpeg::logText(TLogLevel level, const String& text)
{
    GetLogger()->Log(this, level, text);
}

void TCustomFFmpeg::logFailure(const String& text)
{
    // Equal text means RaiseError has already logged it.
    if (text != FLastErrorText)
        logText(llQuiet, text);
}

void TCustomFFmpeg::appendOptionError(const String& text)
{
    if (FOptionError.isEmpty())
        FOptionError = text;
    else
        FOptionError += QLatin1String("\r\n") + text;
}

// Replaces earlier option errors, where appendOptionError adds a line, and hands code back so that
// a caller can log and return in one statement.
int TCustomFFmpeg::failOption(const String& text, TLogLevel level, int code)
{
    FOptionError = text;
    logText(level, text);
    return code;
}
