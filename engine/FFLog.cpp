/*
 * Turns messages of the engine and of the FFmpeg libraries into calls of the application's OnLog.
 * Engine messages enter by Log or LogFmt; library messages enter by LogCallback, which joins
 * pieces into whole lines, folds repeats and looks up the current logger. Both ways end in
 * dispatch, which calls the handler at once or queues it to the main thread. Threads share two
 * locked statics: the slot with the current logger and the state of the call-back. The utility
 * library must be bound before InstallLogCallback is called.
 */
#include "engine/FFLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/AVUtilStubs.h"
#include "engine/MyUtilStubs.h"
#include "engine/MyUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Thread.h"

namespace {

// The level the call-back filters by, kept equal to the logger's level.
std::atomic<int> engineAVLevel{AV_LOG_INFO};

// The global logger. Recursive: constructing a logger inside GetLogger, and
// freeing the one it replaces, come back here.
struct TLoggerSlot {
    std::recursive_mutex Lock;
    // Not owning: set by the constructor and cleared by the destructor of whichever logger is
    // current.
    TFFLogger* Logger = nullptr;
    // Owns only the logger made by getLogger. Declared last, so it is destroyed first, while the
    // Lock and Logger its destructor touches still exist.
    std::unique_ptr<TFFLogger> AutoLogger;
};

TLoggerSlot& loggerSlot()
{
    // Built on first use, so a logger constructed during static initialization already finds it.
    static TLoggerSlot slot;
    return slot;
}

// What the call-back keeps between calls: the partial line of each thread
// (bytes, decoded once whole so that a character split over two pieces
// survives) and the folding of repeated lines, shared by all threads.
struct TCallbackState {
    std::mutex Lock;
    // Keyed by thread id. A missing or empty entry means that the thread's next piece starts a
    // line.
    std::unordered_map<uint32_t, std::string> Pending;
    // The last piece taken in, with prefix and line feed, not the last line delivered.
    std::string LastLine;
    int RepeatCount = 0;

    void clear()
    {
        const std::lock_guard guard(Lock);
        Pending.clear();
        LastLine.clear();
        RepeatCount = 0;
    }
};

TCallbackState& callbackState()
{
    static TCallbackState state;
    return state;
}

using TSnprintf = decltype(&::snprintf);
using TVsnprintf = decltype(&::vsnprintf);

// The C library row may be unloaded while the utility library still logs.
TSnprintf cSnprintf()
{
    return ff::snprintf != nullptr ? ff::snprintf : &std::snprintf;
}

TVsnprintf cVsnprintf()
{
    return ff::vsnprintf != nullptr ? ff::vsnprintf : &std::vsnprintf;
}

// Uses the class's own naming function when it has one, else the class name; a null from either
// becomes the text "NULL", so "%s" never gets a null pointer.
const char* itemNameOf(const AVClass* cls, void* object)
{
    const char* name = cls->item_name != nullptr ? cls->item_name(object) : cls->class_name;
    return name != nullptr ? name : "NULL";
}

// Appends the result of one snprintf into buffer[used..size).
void advance(size_t& used, int written, size_t size)
{
    // snprintf returns the length it wanted, not what it wrote. With used 0, size 2048 and a
    // wanted length of 3000, used becomes 2047, the place of the terminating zero, so buffer +
    // used stays inside the buffer and the space left is at least 1.
    if (written > 0)
        used = std::min(used + static_cast<size_t>(written), size - 1);
}

// Formats one call of the library into bytes: the prefixes of the parent and of the object when a
// line starts, then the message. The caller's args is only copied here, never read directly,
// because it may be needed up to three times.
std::string buildPiece(void* avcl, bool lineStart, const char* format, va_list args)
{
    char buffer[2048] = {};
    size_t used = 0;
    if (avcl != nullptr && lineStart) {
        // By the library's convention a logging context begins with a pointer to its AVClass, so
        // the object is read as a pointer to that pointer.
        const AVClass* cls = *static_cast<const AVClass* const*>(avcl);
        if (cls != nullptr) {
            if (cls->parent_log_context_offset != 0) {
                // The offset is counted in bytes from the object and leads to a field that holds
                // the parent's address, not to the parent itself.
                void* parent = *reinterpret_cast<void* const*>(static_cast<const char*>(avcl)
                                                               + cls->parent_log_context_offset);
                const AVClass* parentClass = parent != nullptr ? *static_cast<const AVClass* const*>(parent) : nullptr;
                if (parentClass != nullptr)
                    advance(used,
                            cSnprintf()(buffer + used, sizeof buffer - used, "[%s @ %p] ",
                                        itemNameOf(parentClass, parent), parent),
                            sizeof buffer);
            }
            // A blank parts the prefix from the message, as between the two prefixes.
            advance(used,
                    cSnprintf()(buffer + used, sizeof buffer - used, "[%s @ %p] ", itemNameOf(cls, avcl), avcl),
                    sizeof buffer);
        }
    }
    std::string piece(buffer, used);
    if (format == nullptr)
        return piece;
    // Only the plain "%s" format is probed for a null argument; such a message keeps just its
    // prefix.
    if (std::strcmp(format, "%s") == 0) {
        va_list probe;
        va_copy(probe, args);
        const char* text = va_arg(probe, const char*);
        va_end(probe);
        if (text == nullptr)
            return piece;
    }
    const size_t space = sizeof buffer - used;
    va_list first;
    va_copy(first, args);
    const int length = cVsnprintf()(buffer + used, space, format, first);
    va_end(first);
    if (length < 0)  // the library could not format it: keep what it wrote
        return std::string(buffer, used + std::strlen(buffer + used));
    // Strictly less, since the terminating zero needs a byte too: with 100 bytes of space a
    // message of 99 fits, and one of 100 takes the second pass.
    if (static_cast<size_t>(length) < space)
        return piece.append(buffer + used, static_cast<size_t>(length));
    // Too long for the stack buffer: format again at the size it needs.
    std::string message(static_cast<size_t>(length) + 1, '\0');
    va_list second;
    va_copy(second, args);
    cVsnprintf()(message.data(), message.size(), format, second);
    va_end(second);
    // Drops the extra byte that was there for the terminating zero.
    message.resize(static_cast<size_t>(length));
    return piece + message;
}

bool inOtherThanMainThread()
{
    const uint32_t mainThread = TThread::MainThreadID();
    // Before start-up nobody would run a queued call: deliver at once.
    return mainThread != 0 && TThread::CurrentThreadID() != mainThread;
}

}  // namespace

struct TFFLoggerAccess {
    // In the queued branch the handler argument is not used: OnLog is read again when the call
    // runs, so a handler changed in the meantime gets the message. The info is moved into the
    // queued call, which therefore owns its text.
    static void dispatch(TFFLogger* logger, const std::shared_ptr<std::atomic<bool>>& alive, bool toMainThread,
                         const TLogEvent& handler, TLogInfo info)
    {
        if (toMainThread && inOtherThanMainThread()) {
            // Posted, never awaited: a library thread must not wait for a main
            // thread that may itself be waiting for that library.
            TThread::Queue(nullptr, [logger, alive, info = std::move(info)] {
                // The flag is shared, so it outlives the logger. It must be tested before logger
                // is touched, as the pointer may be stale by then.
                if (!alive->load())
                    return;
                const TLogEvent current = logger->OnLog;
                if (current.Assigned())
                    current(info.Sender, info.ThreadID, info.LogLevel, info.LogMsg);
            });
            return;
        }
        SafeCall([&] {
            if (handler.Assigned())
                handler(info.Sender, info.ThreadID, info.LogLevel, info.LogMsg);
        });
    }

    // Copies all that the delivery needs while the slot is locked and calls dispatch after the
    // lock is released, so a handler that takes long does not keep other threads from the slot.
    // The level is not tested here, as LogCallback has already filtered by it.
    static void deliverFromCallback(uint32_t threadID, TLogLevel level, const String& line)
    {
        TFFLogger* logger = nullptr;
        TLogEvent handler;
        bool toMainThread = true;
        std::shared_ptr<std::atomic<bool>> alive;
        {
            TLoggerSlot& slot = loggerSlot();
            const std::lock_guard guard(slot.Lock);
            logger = slot.Logger;
            if (logger == nullptr || !logger->OnLog.Assigned())
                return;
            handler = logger->OnLog;
            toMainThread = logger->TriggerEventInMainThread();
            alive = logger->FAlive;
        }
        dispatch(logger, alive, toMainThread, handler, TLogInfo{logger, threadID, level, line});
    }

    static TFFLogger* getLogger()
    {
        TLoggerSlot& slot = loggerSlot();
        const std::lock_guard guard(slot.Lock);
        if (slot.Logger == nullptr) {
            // The constructor registers the new object in slot.Logger itself; AutoLogger only
            // takes the ownership. The lock is held throughout, so no other thread sees the logger
            // before FAutoCreated is set.
            auto logger = std::make_unique<TFFLogger>(nullptr);
            logger->FAutoCreated = true;
            slot.AutoLogger = std::move(logger);
        }
        return slot.Logger;
    }
};

int LogLevelToAV(TLogLevel level)
{
    // For example llInfo, ordinal 5, gives 32, which is AV_LOG_INFO.
    return static_cast<int>(level) * 8 - 8;
}

TLogLevel AVToLogLevel(int level)
{
    // 32 gives 5, llInfo; 36 lies between two levels and also gives llInfo; 56 gives 8 and is
    // clamped to llDebug; -16 gives -1 and is clamped to llQuiet.
    const int t = level / 8 + 1;
    if (t < 0)
        return llQuiet;
    if (t >= 7)
        return llDebug;
    return static_cast<TLogLevel>(t);
}

int SeekFlagsToAV(TSeekFlags flags)
{
    return static_cast<int>(flags.Bits() & 0xF);
}

// ---- TFFBaseComponent ------------------------------------------------------

TFFBaseComponent::TFFBaseComponent(TComponent* AOwner)
    : TComponent(AOwner), FVersion(String::fromLatin1("2.3b"))
{
}

const TClassInfo& TFFBaseComponent::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TFFBaseComponent>("TFFBaseComponent", &TComponent::StaticClassInfo())
            .Str("About", &TFFBaseComponent::About, &TFFBaseComponent::SetAbout)
            .Str("Version", &TFFBaseComponent::Version)
            .Build();
    return info;
}

// ---- TFFLogger ---------------------------------------------------------------

TFFLogger::TFFLogger(TComponent* AOwner) : TFFBaseComponent(AOwner)
{
    // Freeing the on-demand logger runs its destructor, which clears slot.Logger, so the second
    // test then passes. If the exception is raised, the slot still names the earlier logger,
    // because the destructor of an object whose constructor failed does not run.
    TLoggerSlot& slot = loggerSlot();
    const std::lock_guard guard(slot.Lock);
    // An application's logger takes the place of the one made on demand.
    if (slot.Logger != nullptr && slot.Logger->FAutoCreated)
        slot.AutoLogger.reset();
    if (slot.Logger != nullptr)
        throw Exception(LoadResString(FFLogConsts::SOnlyOneLogger));
    FLogLevel.store(AVToLogLevel(engineAVLevel.load()));
    slot.Logger = this;
}

TFFLogger::~TFFLogger()
{
    // Cleared before the slot is left, so that calls still queued for this logger do nothing.
    FAlive->store(false);
    TLoggerSlot& slot = loggerSlot();
    const std::lock_guard guard(slot.Lock);
    if (slot.Logger == this)
        slot.Logger = nullptr;
}

const TClassInfo& TFFLogger::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TFFLogger>("TFFLogger", &TFFBaseComponent::StaticClassInfo())
            .Enum("LogLevel", LogLevelInfo, &TFFLogger::LogLevel, &TFFLogger::SetLogLevel)
            .Bool("TriggerEventInMainThread", &TFFLogger::TriggerEventInMainThread,
                  &TFFLogger::SetTriggerEventInMainThread, true)
            .Build();
    return info;
}

void TFFLogger::SetLogLevel(TLogLevel value)
{
    // The exchange stores the value even when the library is not bound; InstallLogCallback hands
    // it on later. An unchanged level does not reach the library again.
    if (FLogLevel.exchange(value) == value)
        return;
    if (ff::av_log_set_level != nullptr) {
        engineAVLevel.store(LogLevelToAV(value));
        ff::av_log_set_level(LogLevelToAV(value));
    }
}

void TFFLogger::InstallLogCallback()
{
    if (ff::av_log_set_callback == nullptr || ff::av_log_set_level == nullptr)
        AssertionFailure();
    ff::av_log_set_callback(&LogCallback);
    engineAVLevel.store(LogLevelToAV(LogLevel()));
    ff::av_log_set_level(LogLevelToAV(LogLevel()));
}

void TFFLogger::Log(TObject* Sender, TLogLevel level, const String& text)
{
    // A higher ordinal is more talkative: at llInfo (5) an llError (3) passes and an llVerbose (6)
    // is dropped.
    if (!OnLog.Assigned() || level > LogLevel())
        return;
    deliver(TLogInfo{Sender, TThread::CurrentThreadID(), level, text});
}

void TFFLogger::LogFmt(TObject* Sender, TLogLevel level, const String& format, TVarRecs args)
{
    if (!OnLog.Assigned() || level > LogLevel())
        return;
    deliver(TLogInfo{Sender, TThread::CurrentThreadID(), level, Format(format, args)});
}

void TFFLogger::deliver(TLogInfo info)
{
    TFFLoggerAccess::dispatch(this, FAlive, TriggerEventInMainThread(), OnLog, std::move(info));
}

TFFLogger* GetLogger()
{
    return TFFLoggerAccess::getLogger();
}

// ---- the call-back -----------------------------------------------------------

extern "C" void LogCallback(void* avcl, int level, const char* format, va_list args)
{
    // Tested before any lock is taken or text formatted, so that filtered messages cost little.
    if (level > engineAVLevel.load())
        return;
    // Nothing may unwind into the library's C frames.
    SafeCall([&] {
        const uint32_t threadID = TThread::CurrentThreadID();
        std::vector<String> lines;
        {
            TCallbackState& state = callbackState();
            const std::lock_guard guard(state.Lock);
            const auto found = state.Pending.find(threadID);
            const bool lineStart = found == state.Pending.end() || found->second.empty();
            std::string piece = buildPiece(avcl, lineStart, format, args);
            // Only a whole line folds: a piece that completes this thread's
            // partial line is kept even when another thread just sent the same.
            if (lineStart && !piece.empty() && piece.back() == '\n' && piece == state.LastLine) {
                // If "x" and a line feed come three times and then "y", the first "x" is
                // delivered, the next two raise the count to 2, and "y" delivers "Last message
                // repeated 2 times" before itself.
                ++state.RepeatCount;
                return;
            }
            if (state.RepeatCount > 1)
                lines.push_back(LoadResStringFmt(FFLogConsts::SLastMessageRepeated, {state.RepeatCount}));
            state.RepeatCount = 0;
            state.LastLine = piece;
            std::string& text = state.Pending[threadID];
            text += piece;
            // One piece may end several lines: with "ab" pending, a piece of "c", line feed, "d"
            // delivers "abc" and leaves "d" for the next call.
            for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n')) {
                lines.push_back(LibraryText(AnsiString(text.data(), static_cast<qsizetype>(end))));
                text.erase(0, end + 1);
            }
            // A thread that has no partial line needs no entry: ids of ended
            // threads do not pile up.
            if (text.empty())
                state.Pending.erase(threadID);
        }
        // The state lock is released by now. It is not recursive, so a handler that makes the
        // library log, and so comes back here, would block on it if delivery took place inside.
        const TLogLevel logLevel = AVToLogLevel(level);
        for (const String& line : lines)
            TFFLoggerAccess::deliverFromCallback(threadID, logLevel, line);
    });
}

void FFLogInitialization()
{
    engineAVLevel.store(AV_LOG_INFO);
    callbackState().clear();
}

void FFLogFinalization()
{
    // Taken out of the slot under the lock and freed after it. An application's logger is left
    // alone, as AutoLogger is empty then.
    std::unique_ptr<TFFLogger> automatic;
    {
        TLoggerSlot& slot = loggerSlot();
        const std::lock_guard guard(slot.Lock);
        automatic = std::move(slot.AutoLogger);
    }
    automatic.reset();
    callbackState().clear();
}
